/*
 * Holds the acad.ini lookups, name tests and record stamping that the drawing operations share.
 * LocateAcadIni picks the file, the small readers and TAttributeMap turn its keys into texts,
 * flags and tag lookups, and the callers pass the opened ini object in each time. Nothing is
 * cached between calls, so a changed acad.ini counts as soon as a caller opens it again.
 * StoreDwgFileDate is the one routine here that writes to the database, and it leaves the query's
 * handlers as it found them.
 */
#include "cad/acad_settings.h"

#include "archive/archive_db.h"
#include "database/module_hooks.h"
#include "database/module_links.h"
#include "foundation/comma_text.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ze_error.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace zv {

QString LocateAcadIni(const QString& iniFileName)
{
    // Names are appended directly, so CommonFilesPath must end with its separator: "/srv/common/"
    // gives "/srv/common/acad.ini". Without a configuration the bare name remains and resolves
    // against the working directory.
    const QString common = Configuration() ? Configuration()->CommonFilesPath : QString();
    if (iniFileName.isEmpty())
        return common + QStringLiteral("acad.ini");
    if (!iniFileName.contains(QLatin1Char('/')))
        return common + iniFileName;
    return iniFileName;
}

bool AcadBool(const TCustomIniFile& ini, const char* section, const char* key, bool def)
{
    return ini.ReadBool(QLatin1String(section), QLatin1String(key), def);
}

QString AcadText(const TCustomIniFile& ini, const char* section, const char* key, const QString& def)
{
    return ini.ReadString(QLatin1String(section), QLatin1String(key), def);
}

QString AcadCommandText(const TCustomIniFile& ini, const char* key)
{
    QString text = AcadText(ini, acadini::kSendCommand, key);
    // The replacement is plain text: "_QSAVE#13" ends in a carriage return, and "#130" becomes a
    // carriage return followed by "0".
    text.replace(QStringLiteral("#13"), QStringLiteral("\r"));
    return text;
}

QString AcadBlockName(const TCustomIniFile& ini)
{
    QString name = AcadText(ini, acadini::kOptions, "BlockName", QLatin1String(acadini::kModelSpace));
    if (name.contains(QLatin1Char('{')))
        name = ExecuteZeMacroLine(name);
    return name;
}

TAttributeMap::TAttributeMap(const TCustomIniFile& ini)
{
    for (const QString& raw : ini.ReadSectionValues(QLatin1String(acadini::kAttribute2Field))) {
        const QString line = raw.trimmed();
        // Only the first "=" splits, so "NAME = a=b" maps the tag "NAME" to the field "a=b". Lines
        // without "=" are dropped from both containers.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString tag = line.left(eq).trimmed();
        const QString field = line.mid(eq + 1).trimmed();
        m_lines.append({tag, field});
        // Keys are lower-cased here and in FieldOf; both must fold alike or lookups miss. With
        // "Name=a" followed by "NAME=b", FieldOf gives "a" while Lines still holds both pairs.
        const QString key = tag.toLower();
        if (!m_byTag.contains(key))
            m_byTag.insert(key, field);
    }
}

QString TAttributeMap::FieldOf(const QString& tag) const
{
    return m_byTag.value(tag.trimmed().toLower());
}

bool PassesExtensionGate(const QString& fileName, const QString& validExtensions)
{
    for (const QChar c : fileName)
        if (c.unicode() < 0x20)
            throw EZeError(LoadResString(rsCadInvalidFileNameChars));
    // The closing dot makes the match cover a whole extension: "A.DWG" becomes ".dwg.", which is
    // found in ".dwg.dxf.", while ".dw." is not. Since the search respects case, validExtensions
    // has to be written in lower case with a dot after each entry.
    const QString extension = fileExtension(fileName).toLower() + QLatin1Char('.');
    return validExtensions.contains(extension, Qt::CaseSensitive);
}

bool IsModelSpaceName(const QString& blockName)
{
    return blockName.compare(QLatin1String(acadini::kModelSpace), Qt::CaseInsensitive) == 0;
}

bool IsSpaceBlockName(const QString& blockName)
{
    return IsModelSpaceName(blockName) ||
           blockName.compare(QLatin1String(acadini::kPaperSpace), Qt::CaseInsensitive) == 0;
}

QStringList SplitBlockNames(const QString& blockName)
{
    return SplitCommaText(blockName);
}

bool BlockNameMatches(const QString& block, const QString& listName, bool matchesMask)
{
    return matchesMask ? MatchesWildcard(block, listName, false) : SameTextLocale(block, listName);
}

// For the text "{DwgFileName}.txt" and the path "/a/{x}.dwg", the macro pass sees only the marker,
// and the result is "/a/{x}.dwg.txt" with the folder's braces untouched.
QString ExpandExchangeText(const QString& text, const QString& dwgFileName)
{
    // Private-use characters: no macro token reads or makes them.
    const QString marker = QString(QChar(0xE000)) + QStringLiteral("DwgFileName") + QChar(0xE001);
    QString marked = text;
    marked.replace(QStringLiteral("{DwgFileName}"), marker, Qt::CaseInsensitive);
    QString expanded = ExecuteZeMacroLine(marked);
    expanded.replace(marker, dwgFileName);
    return expanded;
}

QString AcadLayoutNames(const TCadDocument& document)
{
    QString names;
    const int count = document->LayoutCount();
    for (int i = 0; i < count; ++i)
        names += document->LayoutName(i) + QLatin1Char('\n');
    // Removes the last line break, so the layouts "Model" and "A4" give two lines with none after
    // them; a drawing without layouts gives an empty text.
    return names.trimmed();
}

TCadProgress::TCadProgress(bool show, const QString& topText, const QString& fileName)
{
    // Without a window m_window stays empty, which the destructor tests, so callers can create the
    // object unconditionally.
    if (!show)
        return;
    m_window = CreateProgressWindow(topText, QString(), 0, false, true);
    m_window->SetLabelBottomMinimize(fileName);
    m_window->SetMarqueeProgress();
}

TCadProgress::~TCadProgress()
{
    if (m_window)
        m_window->Close();
}

void CadProcessMessages()
{
    QCoreApplication::processEvents();
}

void StoreDwgFileDate(TArchiveDB& archive)
{
    TDataSet& query = archive.QueryDoc();
    TDataSet::TNotifyEvent beforePost = std::move(query.BeforePost);
    TDataSet::TNotifyEvent afterPost = std::move(query.AfterPost);
    // A moved-from std::function has an unspecified value, so both handlers are cleared explicitly
    // before Edit and Post can call them.
    query.BeforePost = nullptr;
    query.AfterPost = nullptr;
    // Refers to the two saved handlers, so it must be declared after them: it is then destroyed
    // first and moves them back while they still exist, also when Edit or Post raises.
    struct PutBack {
        TDataSet& query;
        TDataSet::TNotifyEvent& before;
        TDataSet::TNotifyEvent& after;
        ~PutBack()
        {
            query.BeforePost = std::move(before);
            query.AfterPost = std::move(after);
        }
    } putBack{query, beforePost, afterPost};

    // Remembers whether this call began the edit. If the caller was already editing, the stamp
    // joins that edit, and the later Post runs with the handlers attached again.
    const bool opened = query.State() != dsEdit && query.State() != dsInsert;
    if (opened)
        query.Edit();
    const QFileInfo file(query.FieldByName(QStringLiteral("filename")).AsString());
    if (file.exists())
        query.FieldByName(QStringLiteral("ftiupdate")).SetAsDateTime(file.lastModified());
    if (opened)
        query.Post();
}

}  // namespace zv
