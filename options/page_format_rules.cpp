#include "options/page_format_rules.h"

#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "scanning/scanners/page_format.h"

namespace zv {

namespace {

// The number a failed conversion gives; a typed -99999 is refused like text.
constexpr int kNotConverted = -99999;

bool isWholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value != kNotConverted;
}

}  // namespace

TPageFormatEntry ReadPageFormatEntry(const TCustomIniFile& ini, const QString& caption)
{
    const QString section = EncodePageFormatCaption(caption);
    TPageFormatEntry entry;
    entry.Name = caption;
    entry.Hint = ini.ReadString(section, QStringLiteral("Hint"), QString());
    entry.Left = ini.ReadString(section, QStringLiteral("Left"), QStringLiteral("0"));
    entry.Top = ini.ReadString(section, QStringLiteral("Top"), QStringLiteral("0"));
    entry.Right = ini.ReadString(section, QStringLiteral("Right"), QStringLiteral("210"));
    entry.Bottom = ini.ReadString(section, QStringLiteral("Bottom"), QStringLiteral("297"));
    return entry;
}

TPageFormatCheck CheckPageFormatEntry(const TCustomIniFile& ini, const TPageFormatEntry& entry, const QString& oldName,
                                      bool createNew, const QString (&edgeCaptions)[4])
{
    const QString section = EncodePageFormatCaption(entry.Name);
    if ((createNew || entry.Name != oldName) && ini.SectionExists(section))
        return {TPageFormatField::Name, SafeFormat(LoadResString(rsPageFormatExists), {entry.Name})};
    const std::pair<const QString*, TPageFormatField> edges[] = {{&entry.Left, TPageFormatField::Left},
                                                                 {&entry.Top, TPageFormatField::Top},
                                                                 {&entry.Right, TPageFormatField::Right},
                                                                 {&entry.Bottom, TPageFormatField::Bottom}};
    for (int i = 0; i < 4; ++i) {
        if (!isWholeNumber(*edges[i].first))
            return {edges[i].second, SafeFormat(LoadResString(rsPageFormatInvalidEdge), {edgeCaptions[i]})};
    }
    return {};
}

void WritePageFormatEntry(TCustomIniFile& ini, const TPageFormatEntry& entry, const QString& oldName, bool createNew)
{
    const QString section = EncodePageFormatCaption(entry.Name);
    if (!createNew && !oldName.isEmpty() && entry.Name != oldName)
        ini.EraseSection(EncodePageFormatCaption(oldName));
    ini.WriteString(section, QStringLiteral("Hint"), entry.Hint);
    ini.WriteString(section, QStringLiteral("Left"), entry.Left);
    ini.WriteString(section, QStringLiteral("Top"), entry.Top);
    ini.WriteString(section, QStringLiteral("Right"), entry.Right);
    ini.WriteString(section, QStringLiteral("Bottom"), entry.Bottom);
}

}  // namespace zv
