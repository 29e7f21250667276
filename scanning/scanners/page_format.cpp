#include "scanning/scanners/page_format.h"

#include <QFileInfo>

#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/file_security.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "scanning/scanners/scan_profile.h"

namespace zv {

namespace {

ZV_RESTEXT(rsPageFormatFileNotCreated, "Fehler beim Erstellen der Datei \"%s\".");
ZV_RESTEXT(rsPageFormatNoAccessRights, "Vermutlich besitzen Sie nicht die erforderlichen Zugriffsrechte.");

constexpr int kPageFormatFileHelpTopic = 16302;
const QString kCodeStart = QStringLiteral("{resstr:");

struct BuiltInFormat {
    const ResText& caption;
    const char* hint;  // null: the resource text "Standard"
    TRect frame;
};

// The formats written when the file does not exist, in this order. The hints are texts of their
// own: two of them do not match their frames, and that is kept.
const BuiltInFormat kBuiltInFormats[] = {
    {rsPageFormatNone, nullptr, kNoImageFrame},
    {rsPageFormatA4left, "0, 0, 210, 297 mm", {0, 0, 210, 297}},
    {rsPageFormatA5cent, "31, 0, 179, 210 mm", {31, 0, 179, 210}},
    {rsPageFormatA5left, "0, 0, 148, 210 mm", {0, 0, 148, 210}},
    {rsPageFormatA5land, "0, 0, 210, 150 mm", {0, 0, 210, 150}},
    {rsPageFormatA6cent, "52, 0, 157, 148 mm", {52, 0, 157, 150}},
    {rsPageFormatA6left, "0, 0, 105, 148 mm", {0, 0, 105, 148}},
    {rsPageFormatThirdA4, "0, 0, 210, 110 mm", {0, 0, 210, 110}},
    {rsPageFormatSalesSlip, "60, 0, 90, 250 mm", {60, 0, 150, 250}},
};

QString codeOf(const ResText& text)
{
    return kCodeStart + QLatin1String(text.id) + u'}';
}

std::unique_ptr<TPageFormats>& globalPageFormats()
{
    static std::unique_ptr<TPageFormats> formats;
    return formats;
}

}  // namespace

// ---------------------------------------------------------------- TPageFormat

TPageFormat::TPageFormat(const QString& caption, const QString& hint, const TRect& frame)
    : m_caption(caption), m_hint(hint), m_frame(frame)
{
}

QString TPageFormat::Caption() const
{
    if (!m_caption.startsWith(kCodeStart))
        return m_caption;
    const QString name = m_caption.mid(kCodeStart.size(), m_caption.size() - kCodeStart.size() - 1);
    for (const BuiltInFormat& format : kBuiltInFormats) {
        if (name.compare(QLatin1String(format.caption.id), Qt::CaseInsensitive) == 0)
            return LoadResString(format.caption);
    }
    return m_caption;
}

void TPageFormat::SetCaption(const QString& caption)
{
    m_caption = EncodePageFormatCaption(caption);
}

bool TPageFormat::ReadOnly() const
{
    return m_caption.compare(codeOf(rsPageFormatNone), Qt::CaseInsensitive) == 0;
}

QString EncodePageFormatCaption(const QString& caption)
{
    for (const BuiltInFormat& format : kBuiltInFormats) {
        if (caption == LoadResString(format.caption))
            return codeOf(format.caption);
    }
    return caption;
}

// ---------------------------------------------------------------- TPageFormats

TPageFormats::TPageFormats()
{
    LoadFromFile();
}

TPageFormats::~TPageFormats() = default;

void TPageFormats::Clear()
{
    m_formats.clear();
}

int TPageFormats::Count() const
{
    return int(m_formats.size());
}

TPageFormat* TPageFormats::GetItem(int index) const
{
    return m_formats.at(size_t(index)).get();
}

TPageFormat* TPageFormats::ItemByName(const QString& caption) const
{
    for (const auto& format : m_formats) {
        if (format->Caption() == caption)
            return format.get();
    }
    return nullptr;
}

void TPageFormats::Delete(const QString& caption)
{
    for (auto it = m_formats.begin(); it != m_formats.end(); ++it) {
        if ((*it)->Caption() == caption) {
            m_formats.erase(it);
            break;
        }
    }
    SaveToFile();
}

QString TPageFormats::Duplicate(const QString& sourceName)
{
    const TPageFormat* source = ItemByName(sourceName);
    if (!source)
        throw EZeError(SafeFormat(LoadResString(rsNotFoundQuoted), {sourceName}));
    return CopyIniSection(FileName(), source->StoredCaption(), source->Caption(), QString());
}

QString TPageFormats::FileName()
{
    return CurrentCommonFilesPath() + QLatin1String(kPageSizeIniName);
}

void TPageFormats::LoadFromFile()
{
    Clear();
    const QString fileName = FileName();
    if (QFileInfo::exists(fileName)) {
        const TMemIniFile ini(fileName);
        for (const QString& section : ini.ReadSections()) {
            const TRect frame{ini.ReadInteger(section, QStringLiteral("Left"), -1),
                              ini.ReadInteger(section, QStringLiteral("Top"), -1),
                              ini.ReadInteger(section, QStringLiteral("Right"), -1),
                              ini.ReadInteger(section, QStringLiteral("Bottom"), -1)};
            m_formats.push_back(
                std::make_unique<TPageFormat>(section, ini.ReadString(section, QStringLiteral("Hint"), section), frame));
        }
        return;
    }
    for (const BuiltInFormat& format : kBuiltInFormats) {
        const QString hint = format.hint ? QString::fromUtf8(format.hint) : LoadResString(rsPageFormatDefaultHint);
        m_formats.push_back(std::make_unique<TPageFormat>(codeOf(format.caption), hint, format.frame));
    }
    SaveToFile();
}

void TPageFormats::SaveToFile()
{
    const QString fileName = FileName();
    try {
        TMemIniFile ini(fileName);
        ini.SetStrings({});
        for (const auto& format : m_formats) {
            const QString section = format->StoredCaption();
            const TRect frame = format->Frame();
            ini.WriteString(section, QStringLiteral("Hint"), format->Hint());
            ini.WriteInteger(section, QStringLiteral("Left"), frame.Left);
            ini.WriteInteger(section, QStringLiteral("Top"), frame.Top);
            ini.WriteInteger(section, QStringLiteral("Right"), frame.Right);
            ini.WriteInteger(section, QStringLiteral("Bottom"), frame.Bottom);
        }
        MakeTildeBackup(fileName, false);
        ini.UpdateFile();
    } catch (const EZeError&) {
        ShowErrorMessage(SafeFormat(LoadResString(rsPageFormatFileNotCreated), {fileName}) + u'\n'
                             + LoadResString(rsPageFormatNoAccessRights),
                         QLatin1String(kPageSizeIniName), kPageFormatFileHelpTopic);
    }
}

// ---------------------------------------------------------------- program-wide list

TPageFormats& PageFormats()
{
    auto& formats = globalPageFormats();
    if (!formats)
        formats = std::make_unique<TPageFormats>();
    return *formats;
}

void FreePageFormats()
{
    globalPageFormats().reset();
}

TRect GetPageFormatFrame(const QString& caption)
{
    if (caption.isEmpty())
        return kNoImageFrame;
    const TPageFormat* format = PageFormats().ItemByName(caption);
    return format ? format->Frame() : kNoImageFrame;
}

QString GetPageFormatCaption(const TRect& frame)
{
    if (frame != kNoImageFrame) {
        const TPageFormats& formats = PageFormats();
        for (int i = 0; i < formats.Count(); ++i) {
            if (formats.GetItem(i)->Frame() == frame)
                return formats.GetItem(i)->Caption();
        }
    }
    return LoadResString(rsPageFormatNone);
}

}  // namespace zv
