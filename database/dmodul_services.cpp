#include "database/dmodul_services.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "database/adaptable_database.h"
#include "database/application/appl_database.h"
#include "database/custom_create_doc_setting.h"
#include "database/dataaccess/dataset.h"
#include "foundation/platform/accounts.h"
#include "foundation/comma_text.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"

namespace zv {

namespace {

// ---------------------------------------------------------------- table ids

enum class TIdDatabase { Archive, Appl, Contact };

enum class TIdDataSet {
    ArchiveDoc,
    ArchiveDocVers,
    ArchiveHistory,
    ArchiveFldTempl,
    ApplTableAppl,
    ApplTableCmd,
    ApplTableFileExt,
    ApplTableTemplate,
    ApplQueryScheduler,
    ContactQueryContact,
    ContactHistory,
};

struct TDBIdEntry {
    const char* id;
    TIdDatabase database;
    TIdDataSet dataSet;
};

// In lookup order: an id that two databases know ("history") is the archive's unless only the
// contact database is searched.
constexpr TDBIdEntry kDBIds[] = {
    {"doc", TIdDatabase::Archive, TIdDataSet::ArchiveDoc},
    {"document", TIdDatabase::Archive, TIdDataSet::ArchiveDoc},
    {"docarch", TIdDatabase::Archive, TIdDataSet::ArchiveDoc},
    {"docvers", TIdDatabase::Archive, TIdDataSet::ArchiveDocVers},
    {"prtcl", TIdDatabase::Archive, TIdDataSet::ArchiveHistory},
    {"docprtcl", TIdDatabase::Archive, TIdDataSet::ArchiveHistory},
    {"history", TIdDatabase::Archive, TIdDataSet::ArchiveHistory},
    {"fldtempl", TIdDatabase::Archive, TIdDataSet::ArchiveFldTempl},
    {"appl", TIdDatabase::Appl, TIdDataSet::ApplTableAppl},
    {"applcmd", TIdDatabase::Appl, TIdDataSet::ApplTableCmd},
    {"fileext", TIdDatabase::Appl, TIdDataSet::ApplTableFileExt},
    {"template", TIdDatabase::Appl, TIdDataSet::ApplTableTemplate},
    {"scheduler", TIdDatabase::Appl, TIdDataSet::ApplQueryScheduler},
    {"contact", TIdDatabase::Contact, TIdDataSet::ContactQueryContact},
    {"history", TIdDatabase::Contact, TIdDataSet::ContactHistory},
};

TDataSet* dataSetOf(const TModuleDatabases& dbs, TIdDataSet dataSet)
{
    switch (dataSet) {
    case TIdDataSet::ArchiveDoc: return dbs.docArchive ? &dbs.docArchive->QueryDoc() : nullptr;
    case TIdDataSet::ArchiveDocVers: return dbs.docArchive ? &dbs.docArchive->QueryDocVers() : nullptr;
    case TIdDataSet::ArchiveHistory: return dbs.docArchive ? &dbs.docArchive->QueryHistory() : nullptr;
    case TIdDataSet::ArchiveFldTempl: return dbs.docArchive ? &dbs.docArchive->QueryFldTempl() : nullptr;
    case TIdDataSet::ApplTableAppl: return dbs.applDatabase ? &dbs.applDatabase->TableAppl() : nullptr;
    case TIdDataSet::ApplTableCmd: return dbs.applDatabase ? &dbs.applDatabase->TableCmd() : nullptr;
    case TIdDataSet::ApplTableFileExt: return dbs.applDatabase ? &dbs.applDatabase->TableFileExt() : nullptr;
    case TIdDataSet::ApplTableTemplate: return dbs.applDatabase ? &dbs.applDatabase->TableTemplate() : nullptr;
    case TIdDataSet::ApplQueryScheduler: return dbs.applDatabase ? &dbs.applDatabase->QueryScheduler() : nullptr;
    case TIdDataSet::ContactQueryContact: return dbs.contactDB ? &dbs.contactDB->QueryContact() : nullptr;
    case TIdDataSet::ContactHistory: return dbs.contactDB ? &dbs.contactDB->QueryHistory() : nullptr;
    }
    return nullptr;
}

TFDConnection* connectionOf(const TModuleDatabases& dbs, TIdDatabase database)
{
    switch (database) {
    case TIdDatabase::Archive: return dbs.docArchive ? &dbs.docArchive->Database().Connection() : nullptr;
    case TIdDatabase::Appl: return dbs.applDatabase ? &dbs.applDatabase->Connection() : nullptr;
    case TIdDatabase::Contact: return dbs.contactDB ? &dbs.contactDB->Database().Connection() : nullptr;
    }
    return nullptr;
}

const TDBIdEntry* findDBId(const QString& dbid, TIdDatabase database)
{
    const auto it = std::find_if(std::begin(kDBIds), std::end(kDBIds), [&](const TDBIdEntry& e) {
        return e.database == database && dbid.compare(QLatin1String(e.id), Qt::CaseInsensitive) == 0;
    });
    return it == std::end(kDBIds) ? nullptr : it;
}

// ---------------------------------------------------------------- file dialog

OpenFileDialogHandler& openFileDialogHandler()
{
    static OpenFileDialogHandler handler;
    return handler;
}

// The folder the program dialog starts in when no program is given.
const QString kProgramsFolder = QStringLiteral("/usr/bin/");

// ---------------------------------------------------------------- INI field values

// The field types whose value is written as text.
constexpr TFieldType kTextLikeTypes[] = {ftString,   ftInteger,     ftFloat,          ftDate,
                                         ftTime,     ftDateTime,    ftWideString,     ftTimeStamp,
                                         ftTimeStampOffset, ftSingle};

bool isTextLikeType(TFieldType type)
{
    return std::find(std::begin(kTextLikeTypes), std::end(kTextLikeTypes), type) != std::end(kTextLikeTypes);
}

QString expandedIf(const QString& text, bool expand)
{
    return expand ? ExecuteZeMacroLine(text) : text;
}

// Stored memo texts keep the line breaks of the database files.
const QString kMemoLineBreak = QStringLiteral("\r\n");

void writeWordList(const QString& fileName, const QString& programFolder)
{
    QString macroFile = programFolder + QLatin1String(kMacroFunctionFile);
    if (!QFileInfo::exists(macroFile))
        macroFile = ResolveLinkedFileName(macroFile + QStringLiteral(".lnk"));
    if (QFileInfo::exists(fileName) && !IsFileNewer(macroFile, fileName))
        return;
    const QStringList names = TMemIniFile(macroFile).ReadSections();
    if (!CreateFolderPath(QFileInfo(fileName).absolutePath()))
        return;
    QByteArray bytes;
    for (const QString& name : names)
        bytes += name.toUtf8() + '\n';
    WriteAnsiStringToFile(bytes, fileName, true);
}

}  // namespace

// ---------------------------------------------------------------- lookups by table id

TDataSet* GetDataSetForDBID(const TModuleDatabases& databases, const QString& dbid, bool inArchive, bool inApplDB,
                            bool inContactDB)
{
    const std::pair<bool, TIdDatabase> searches[] = {
        {inArchive, TIdDatabase::Archive},
        {inApplDB, TIdDatabase::Appl},
        {inContactDB, TIdDatabase::Contact},
    };
    for (const auto& [wanted, database] : searches) {
        if (!wanted)
            continue;
        if (const TDBIdEntry* entry = findDBId(dbid, database)) {
            if (TDataSet* dataSet = dataSetOf(databases, entry->dataSet))
                return dataSet;
        }
    }
    return nullptr;
}

TFDConnection* GetFDConnectionForDBID(const TModuleDatabases& databases, const QString& dbid)
{
    const auto it = std::find_if(std::begin(kDBIds), std::end(kDBIds), [&](const TDBIdEntry& e) {
        return dbid.compare(QLatin1String(e.id), Qt::CaseInsensitive) == 0;
    });
    return it == std::end(kDBIds) ? nullptr : connectionOf(databases, it->database);
}

// ---------------------------------------------------------------- create-document settings

QString GetDefaultAutoFileName(int defIndex)
{
    switch (defIndex) {
    case 1: return QStringLiteral("{Doc:DocNo}");
    case 2: return QStringLiteral("{Doc:DocNo}_{Doc:DocID}");
    case 3: return QStringLiteral("{Doc:Name}");
    default: return QStringLiteral("{Doc:DocID}");
    }
}

QString CreateDocMacro(const TCustomCreateDocSetting* setting, int macroNum)
{
    if (!setting)
        return {};
    const auto beforeFileOperation = [&] {
        return setting->MacroAfterPost().toLower().contains(QLatin1String(kMacroBeforeFileOperationMarker));
    };
    QString macro;
    switch (macroNum) {
    case 1: macro = setting->MacroBeforeAppend(); break;
    case 2: macro = setting->MacroAfterAppend(); break;
    case 3: macro = setting->MacroBeforePost(); break;
    case 4:
        if (beforeFileOperation())
            macro = setting->MacroAfterPost();
        break;
    case 5:
        if (!beforeFileOperation())
            macro = setting->MacroAfterPost();
        break;
    default: break;
    }
    return macro;
}

QString CreateDocExecuteMacro(const TCustomCreateDocSetting* setting, int macroNum)
{
    const QString macro = CreateDocMacro(setting, macroNum);
    return macro.isEmpty() ? macro : ExecuteZeMacroLine(macro);
}

// ---------------------------------------------------------------- file dialog

TFileDialogAnswer ExecuteFileDialog(const TOpenFileDialogRequest& request)
{
    const OpenFileDialogHandler& handler = openFileDialogHandler();
    return handler ? handler(request) : TFileDialogAnswer();
}

QString ExecuteOpenFileDialog(const TOpenFileDialogRequest& request)
{
    return ExecuteFileDialog(request).fileName;
}

OpenFileDialogHandler InstallOpenFileDialogHandler(OpenFileDialogHandler handler)
{
    return std::exchange(openFileDialogHandler(), std::move(handler));
}

bool OpenExeFile(const QString& exeFileName, QWidget* owner, QString& chosenFileName)
{
    TOpenFileDialogRequest request;
    request.owner = owner;
    request.title = LoadResString(rsOpenExeFileTitle);
    request.filter = LoadResString(rsOpenExeFileFilter);
    request.fileMustExist = true;
    const QFileInfo given(exeFileName);
    if (!exeFileName.isEmpty() && given.isFile()) {
        request.initialDir = given.absolutePath() + u'/';
        request.fileName = given.fileName();
    } else {
        request.initialDir = kProgramsFolder;
    }
    const QString chosen = ExecuteOpenFileDialog(request);
    if (chosen.isEmpty())
        return false;
    chosenFileName = chosen;
    return true;
}

// ---------------------------------------------------------------- free routines

void ReadIniFieldValue(const TCustomIniFile& ini, const QString& section, TField& field, bool expandMacros)
{
    const QString& name = field.FieldName();
    if (name.compare(QLatin1String("docid"), Qt::CaseInsensitive) == 0 || !ini.ValueExists(section, name))
        return;
    const TFieldType type = field.DataType();
    if (isTextLikeType(type)) {
        field.SetText(expandedIf(ini.ReadString(section, name, field.Text()), expandMacros));
    } else if (type == ftBoolean) {
        field.SetAsBoolean(ini.ReadBool(section, name, field.AsBoolean()));
    } else if (IsMemoType(type)) {
        const QStringList lines = SplitCommaText(ini.ReadString(section, name, field.Text()));
        field.SetText(expandedIf(lines.join(kMemoLineBreak), expandMacros));
    }
}

QList<TMenuFileItem> ReadMenuFile(const QString& fileName)
{
    CheckFileExists(fileName);
    QString text;
    if (!LoadTextFromFile(fileName, text))
        raiseFileError(sFileNotReadable, fileName);

    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    static const QString separator = QStringLiteral(" | ");
    QList<TMenuFileItem> items;
    for (const QString& line : text.split(lineBreak)) {
        if (line.trimmed().isEmpty() || line.startsWith(u';'))
            continue;
        const qsizetype pos = line.indexOf(separator);
        items.append(pos < 0 ? TMenuFileItem{line, {}} : TMenuFileItem{line.left(pos), line.mid(pos + separator.size())});
    }
    return items;
}

void WriteMacroWordList(const QString& fileName)
{
    WriteMacroWordList(fileName, ProcessIdentity().ProgramPath);
}

void WriteMacroWordList(const QString& fileName, const QString& programFolder)
{
    try {
        writeWordList(fileName, programFolder);
    } catch (...) {
        // Without a word list the spell checker only marks macro commands as unknown.
    }
}

}  // namespace zv
