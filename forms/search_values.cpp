#include "forms/search_values.h"

#include <QFileInfo>

#include "forms/ze_lay_control.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/ze_registry.h"

namespace zv {

namespace {

const QString kCheckedSuffix = QStringLiteral(".Checked");

// Runs one write; a value that cannot be written is left out and the others still go.
template <typename Write>
void tryWrite(Write write)
{
    try {
        write();
    } catch (const std::exception&) {
    }
}

void storeInFile(const TSearchValueLocation& location, const std::vector<TSearchValue>& values)
{
    TMemIniFile ini(location.iniFileName);
    const QString section = QFileInfo(location.dbFileName).fileName();
    // Last control first, as the panel hands its children over while it frees them.
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        if (!IsLayoutComponent(it->componentName))
            continue;
        const QString key = StoredValueKey(it->fieldName, it->componentName);
        tryWrite([&] {
            switch (it->kind) {
            case TSearchValueKind::DatePicker:
                ini.WriteDate(section, key, it->date);
                ini.WriteBool(section, key + kCheckedSuffix, it->checked);
                return;
            case TSearchValueKind::CheckBox:
                ini.WriteBool(section, key, it->checked);
                return;
            case TSearchValueKind::Text:
                if (it->text.isEmpty())
                    ini.DeleteKey(section, key);
                else
                    ini.WriteString(section, key, it->text);
                return;
            }
        });
    }
    if (ini.Encoding() != TIniEncoding::Utf8 && ini.Encoding() != TIniEncoding::Utf8NoMark)
        ini.SetEncoding(TIniEncoding::Utf8);
    ini.UpdateFile();
}

void storeInRegistry(const TSearchValueLocation& location, const std::vector<TSearchValue>& values)
{
    TZeRegistry reg(HKEY_CURRENT_USER, true);
    if (!reg.OpenKey(location.registryPath, true))
        return;
    // Last control first, as the panel hands its children over while it frees them.
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        if (!IsLayoutComponent(it->componentName))
            continue;
        const QString name = StoredValueKey(it->fieldName, it->componentName);
        tryWrite([&] {
            switch (it->kind) {
            case TSearchValueKind::DatePicker:
                reg.WriteDate(name, QDateTime(it->date, QTime(0, 0)));
                reg.WriteBool(name + kCheckedSuffix, it->checked);
                return;
            case TSearchValueKind::CheckBox:
                reg.WriteBool(name, it->checked);
                return;
            case TSearchValueKind::Text:
                reg.WriteString(name, it->text);
                return;
            }
        });
    }
    reg.CloseKey();
}

bool usesRegistry(const TSearchValueLocation& location)
{
    return !location.registryPath.isEmpty() && !location.terminalServer;
}

}  // namespace

QString StoredValueKey(const QString& fieldName, const QString& componentName)
{
    return fieldName + QLatin1Char('_') + componentName.mid(11);
}

void StoreSearchValues(const TSearchValueLocation& location, const std::vector<TSearchValue>& values)
{
    try {
        if (!location.iniFileName.isEmpty() && !location.dbFileName.isEmpty())
            storeInFile(location, values);
        else if (usesRegistry(location))
            storeInRegistry(location, values);
    } catch (const std::exception&) {
        // Remembering search values never stands in the way of closing the layout.
    }
}

struct TSearchValueReader::Private {
    std::unique_ptr<TMemIniFile> ini;
    QString section;
    std::unique_ptr<TZeRegistry> reg;
};

TSearchValueReader::TSearchValueReader(const TSearchValueLocation& location) : d(std::make_unique<Private>())
{
    try {
        if (!location.iniFileName.isEmpty()) {
            d->ini = std::make_unique<TMemIniFile>(location.iniFileName);
            d->section = QFileInfo(location.dbFileName).fileName();
        } else if (usesRegistry(location)) {
            auto reg = std::make_unique<TZeRegistry>(HKEY_CURRENT_USER, false);
            if (reg->OpenKeyReadOnly(location.registryPath))
                d->reg = std::move(reg);
        }
    } catch (const std::exception&) {
        d->ini.reset();
        d->reg.reset();
    }
}

TSearchValueReader::~TSearchValueReader() = default;

void TSearchValueReader::Restore(TSearchValue& value) const
{
    const QDate today = QDate::currentDate();
    value.text.clear();
    value.checked = false;
    value.date = today;
    const QString key = StoredValueKey(value.fieldName, value.componentName);
    try {
        switch (value.kind) {
        case TSearchValueKind::DatePicker:
            if (d->ini) {
                value.date = d->ini->ReadDate(d->section, key, today);
                value.checked = d->ini->ReadBool(d->section, key + kCheckedSuffix, false);
            } else if (d->reg) {
                value.date = d->reg->ReadDate(key, QDateTime(today, QTime(0, 0))).date();
                value.checked = d->reg->ReadBool(key + kCheckedSuffix, false);
            }
            return;
        case TSearchValueKind::CheckBox:
            if (d->ini)
                value.checked = d->ini->ReadBool(d->section, key, false);
            else if (d->reg)
                value.checked = d->reg->ReadBool(key, false);
            return;
        case TSearchValueKind::Text:
            if (d->ini)
                value.text = d->ini->ReadString(d->section, key, QString());
            else if (d->reg)
                value.text = d->reg->ReadString(key, QString());
            return;
        }
    } catch (const std::exception&) {
        value.text.clear();
        value.checked = false;
        value.date = today;
    }
}

}  // namespace zv
