#include "foundation/settings/config_key_table.h"

namespace zv::config_keys {

namespace {

void readPlain(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& k)
{
    switch (k.kind) {
    case KeyKind::Number: {
        const int def = k.fixedDefault ? k.fixedNumber : k.numberGet(config);
        if (!k.numberSet(config, ini.ReadInteger(k.Section(), k.Key(), def)))
            k.numberSet(config, def);
        return;
    }
    case KeyKind::Inverted:
        k.numberSet(config, ini.ReadBool(k.Section(), k.Key(), k.numberGet(config) == 0) ? 0 : 1);
        return;
    case KeyKind::Text:
        k.textSet(config, ini.ReadString(k.Section(), k.Key(), k.fixedDefault ? QString() : k.textGet(config)));
        return;
    case KeyKind::Special:
        return;
    }
}

void writePlain(TConfiguration& config, TCustomIniFile& ini, const KeyDef& k)
{
    switch (k.kind) {
    case KeyKind::Number:
        ini.WriteInteger(k.Section(), k.Key(), k.numberGet(config));
        return;
    case KeyKind::Inverted:
        ini.WriteBool(k.Section(), k.Key(), k.numberGet(config) == 0);
        return;
    case KeyKind::Text:
        ini.WriteString(k.Section(), k.Key(), k.textGet(config));
        return;
    case KeyKind::Special:
        return;
    }
}

}  // namespace

void ReadKey(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& key)
{
    if (key.read)
        key.read(config, ini, key);
    else
        readPlain(config, ini, key);
}

void WriteKey(TConfiguration& config, TCustomIniFile& ini, const KeyDef& key)
{
    if (key.write)
        key.write(config, ini, key);
    else
        writePlain(config, ini, key);
}

void ReadKeys(TConfiguration& config, const TCustomIniFile& ini, std::span<const KeyDef> keys)
{
    for (const KeyDef& key : keys)
        ReadKey(config, ini, key);
}

void WriteKeys(TConfiguration& config, TCustomIniFile& ini, std::span<const KeyDef> keys,
               std::span<const char* const> sectionOrder)
{
    for (const char* section : sectionOrder) {
        for (const KeyDef& key : keys) {
            if (key.written && qstrcmp(key.section, section) == 0)
                WriteKey(config, ini, key);
        }
    }
}

void ReadNothing(TConfiguration&, const TCustomIniFile&, const KeyDef&) {}

}  // namespace zv::config_keys
