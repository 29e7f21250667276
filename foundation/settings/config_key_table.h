#pragma once

// Tables that map the keys of the configuration's INI files to the fields of TConfiguration.
// One row per key, in the order in which the file is read: a plain row reads with the field's
// current value as default (or the fixed default of the row) and writes the field as it
// stands; a row with its own functions handles the special steps of its key.

#include <limits>
#include <span>
#include <type_traits>

#include <QString>

#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"

namespace zv::config_keys {

struct KeyDef;

using NumberGet = int (*)(const TConfiguration&);
using NumberSet = bool (*)(TConfiguration&, int);
using TextGet = QString (*)(const TConfiguration&);
using TextSet = void (*)(TConfiguration&, const QString&);
using KeyRead = void (*)(TConfiguration&, const TCustomIniFile&, const KeyDef&);
using KeyWrite = void (*)(TConfiguration&, TCustomIniFile&, const KeyDef&);

enum class KeyKind {
    Number,    // Boolean, integer, byte, 16-bit or enumeration ordinal
    Inverted,  // Boolean stored as its negation ("Disallow..." for an "Allow..." field)
    Text,
    Special,   // read and written by its own functions only
};

struct KeyDef {
    const char* section;
    const char* key;
    KeyKind kind;
    NumberGet numberGet;
    NumberSet numberSet;
    TextGet textGet;
    TextSet textSet;
    bool fixedDefault;  // the default is fixedNumber (numbers) or empty (texts), not the field
    int fixedNumber;
    bool written;
    KeyRead read;       // replaces the plain read when set (Special: the only read)
    KeyWrite write;     // replaces the plain write when set

    QString Section() const { return QString::fromLatin1(section); }
    QString Key() const { return QString::fromLatin1(key); }
};

// Field access for one member, whatever its type. A number outside the member's range (an
// ordinal that names no enumeration member, a byte above 255) is refused.
template <auto Member>
int numberGet(const TConfiguration& config)
{
    return static_cast<int>(config.*Member);
}

template <auto Member>
bool numberSet(TConfiguration& config, int value)
{
    using T = std::remove_cvref_t<decltype(config.*Member)>;
    if constexpr (std::is_enum_v<T>) {
        if (value < 0 || value >= EnumInfo<T>::count)
            return false;
    } else if constexpr (!std::is_same_v<T, bool> && sizeof(T) < sizeof(int)) {
        if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
            return false;
    }
    config.*Member = static_cast<T>(value);
    return true;
}

template <auto Member>
QString textGet(const TConfiguration& config)
{
    return config.*Member;
}

template <auto Member>
void textSet(TConfiguration& config, const QString& value)
{
    config.*Member = value;
}

#define ZV_KEY_NUM_EX(sec, key, field, fixed, fixedValue, w, readFn, writeFn)                               \
    ::zv::config_keys::KeyDef                                                                              \
    {                                                                                                      \
        sec, key, ::zv::config_keys::KeyKind::Number,                                                     \
            &::zv::config_keys::numberGet<&TConfiguration::field>,                                        \
            &::zv::config_keys::numberSet<&TConfiguration::field>, nullptr, nullptr, fixed, fixedValue, w, \
            readFn, writeFn                                                                                \
    }
#define ZV_KEY_NUM(sec, key, field, w) ZV_KEY_NUM_EX(sec, key, field, false, 0, w, nullptr, nullptr)
#define ZV_KEY_NUM_FIXED(sec, key, field, fixedValue, w) \
    ZV_KEY_NUM_EX(sec, key, field, true, fixedValue, w, nullptr, nullptr)
#define ZV_KEY_INVERTED(sec, key, field)                                                                        \
    ::zv::config_keys::KeyDef                                                                                   \
    {                                                                                                           \
        sec, key, ::zv::config_keys::KeyKind::Inverted, &::zv::config_keys::numberGet<&TConfiguration::field>, \
            &::zv::config_keys::numberSet<&TConfiguration::field>, nullptr, nullptr, false, 0, true, nullptr,  \
            nullptr                                                                                             \
    }
#define ZV_KEY_TEXT_EX(sec, key, field, fixedEmpty, w, readFn, writeFn)                                                \
    ::zv::config_keys::KeyDef                                                                                         \
    {                                                                                                                 \
        sec, key, ::zv::config_keys::KeyKind::Text, nullptr, nullptr,                                                \
            &::zv::config_keys::textGet<&TConfiguration::field>, &::zv::config_keys::textSet<&TConfiguration::field>, \
            fixedEmpty, 0, w, readFn, writeFn                                                                         \
    }
#define ZV_KEY_TEXT(sec, key, field, w) ZV_KEY_TEXT_EX(sec, key, field, false, w, nullptr, nullptr)
#define ZV_KEY_SPECIAL(sec, key, w, readFn, writeFn)                                                          \
    ::zv::config_keys::KeyDef                                                                                 \
    {                                                                                                         \
        sec, key, ::zv::config_keys::KeyKind::Special, nullptr, nullptr, nullptr, nullptr, false, 0, w, readFn, \
            writeFn                                                                                           \
    }

// Reads one row: its own read function, else the plain read of its kind.
void ReadKey(TConfiguration& config, const TCustomIniFile& ini, const KeyDef& key);
// Writes one row: its own write function, else the plain write of its kind.
void WriteKey(TConfiguration& config, TCustomIniFile& ini, const KeyDef& key);

// Reads every row in table order.
void ReadKeys(TConfiguration& config, const TCustomIniFile& ini, std::span<const KeyDef> keys);
// Writes the rows marked as written, section by section in the given order (which becomes the
// order of a new file), each section's rows in table order.
void WriteKeys(TConfiguration& config, TCustomIniFile& ini, std::span<const KeyDef> keys,
               std::span<const char* const> sectionOrder);

// A row that reads or writes nothing (its key is handled by another row).
void ReadNothing(TConfiguration&, const TCustomIniFile&, const KeyDef&);

}  // namespace zv::config_keys
