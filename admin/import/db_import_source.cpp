/*
 * Works out what kind of import source a chosen file is and opens it as a dataset.
 * DetermineSourceFileType derives the kind from name, file filter and, for .mdb files, the tables
 * inside; the small predicates then say whether a destination takes that kind and whether its
 * fields map by name alone. TDbImportSource carries one source through Reset, PrepareSource,
 * OpenSourceDatabase and OpenSourceTable, in that order, with the kind set before PrepareSource.
 * These steps share FSrcFileType, FUseADO and FSrcDataset, which decide whether records come from
 * one of two queries or from a table held in memory. PrepareSource already opens the database
 * itself for the kinds sftAccess, sftELO and sftACT.
 */
#include "admin/import/db_import_source.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "admin/import/act_import.h"
#include "admin/import/csv_source.h"
#include "admin/import/db_import_exchange.h"
#include "admin/import/db_import_map.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/saved_dataset.h"
#include "database/custom_ze_database.h"
#include "database/sql_helpers.h"
#include "foundation/exceptions.h"
#include "foundation/files/ciphers.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kDriverID = QStringLiteral("DriverID");
const QString kDatabase = QStringLiteral("Database");
// The table PrepareSource sets for sftRIR, sftZESL, sftZEEN, sftZECS and sftQDR; the user is not
// asked for a table there.
const QString kDocumentTable = QStringLiteral("document");

ZV_RESTEXT(rsDbImpBadTableName, "Die Tabelle \"%s\" kann nicht gelesen werden: ihr Name enthält \"]\".");

// The kinds whose fields are mapped by name alone.
constexpr TzeimpSourceFileType kAutomaticKinds[] = {sftZeExc, sftADB, sftRIR, sftZESL, sftZEEN, sftZECS, sftQDR};

// What each destination's import button takes.
constexpr TzeimpSourceFileType kDocumentKinds[] = {sftZeExc, sftADB, sftRIR,   sftZESL,  sftZEEN, sftZECS,
                                                   sftAccess, sftELO, sftR2F,  sftAdoCSV, sftZeCSV, sftQDR};
// sftACT is taken by contacts only, while sftELO and sftR2F are taken by documents only. A new
// kind has to be entered here or in kDocumentKinds, or DestinationAcceptsKind refuses it.
constexpr TzeimpSourceFileType kContactKinds[] = {sftAccess, sftAdoCSV, sftZeCSV, sftACT};

// The tables that make an ELOoffice archive.
const char* const kEloQuickTables[] = {"objekte", "objkeys"};
// Contains both names of kEloQuickTables, so a database that passes the full table test passes the
// quick one too.
const char* const kEloFullTables[] = {"activity", "actopt", "alerts", "destman", "dochistory",
                                      "elocolor", "objekte", "objkeys", "relation", "swl"};

// N is deduced from the array, so a kind list can grow without a count to keep in step.
template <size_t N> bool contains(const TzeimpSourceFileType (&kinds)[N], TzeimpSourceFileType kind)
{
    for (TzeimpSourceFileType k : kinds)
        if (k == kind)
            return true;
    return false;
}

// An MS Access file read as an import source: read-only through the system's Access driver.
void setAccessParams(TFDConnection& connection, const QString& fileName)
{
    // The connection object is reused from source to source. Without the clearing, a value of an
    // earlier one, such as the Encrypt value of sftZEEN, would still be there for this file.
    connection.Params().Clear();
    connection.Params().SetValue(kDriverID, QStringLiteral("MSAcc"));
    connection.Params().SetValue(kDatabase, fileName);
    connection.Params().SetValue(QStringLiteral("OpenMode"), QStringLiteral("ReadOnly"));
}

// A SQLite archive read as an import source: its file must exist, and is only read.
void setSqliteParams(TFDConnection& connection, const QString& fileName)
{
    connection.Params().Clear();
    connection.Params().SetValue(kDriverID, QStringLiteral("SQLite"));
    connection.Params().SetValue(kDatabase, fileName);
    connection.Params().SetValue(QStringLiteral("OpenMode"), QStringLiteral("ReadOnly"));
}

// The table of a source in a select: as it stands when it is a plain SQL name, else in brackets,
// which both SQLite and the Access driver read (a table of an Access file may have blanks in
// its name). A name with "]" cannot be written so and is refused.
QString selectFrom(const QString& table)
{
    // For example, "document" gives SELECT * FROM document, and "Order Details" gives SELECT *
    // FROM [Order Details].
    if (IsValidSqlName(table))
        return QStringLiteral("SELECT * FROM ") + table;
    if (table.contains(u']'))
        throw EZeError(SafeFormat(LoadResString(rsDbImpBadTableName), {table}));
    return QStringLiteral("SELECT * FROM [") + table + u']';
}

// True when every listed name is among the database's tables, whatever the case; further tables do
// no harm. The count is passed along because the array arrives as a plain pointer.
bool hasTables(const QStringList& names, const char* const* tables, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!names.contains(QLatin1String(tables[i]), Qt::CaseInsensitive))
            return false;
    return true;
}

}  // namespace

// Finds the file beside fileName that has the same base name and the given extension. Only the
// last suffix is replaced: "a.b.mdb" with ".edc" looks for "a.b.edc". The result is empty when
// there is no such file.
QString CompanionFile(const QString& fileName, const QString& extension)
{
    const QFileInfo info(fileName);
    const QString wanted = info.completeBaseName() + extension;
    const QString exact = info.path() + u'/' + wanted;
    if (QFileInfo(exact).isFile())
        return exact;
    // On a file system that tells case apart, "Archiv.EDC" is missed by the exact test above, so
    // the folder is searched without case. The path returned has the spelling found on disk; of
    // several matches the first in name order wins.
    const QStringList names = QDir(info.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return info.path() + u'/' + name;
    return {};
}

// Builds the filter text as description|mask pairs and notes the positions of the entries whose
// choice changes the detected kind. DetermineSourceFileType needs the result for the same category
// as the dialog that supplied the filter index.
TDbImportFilter DbImportSourceFilter(TDatabaseCategory category)
{
    TDbImportFilter f;
    const QString allFiles = LoadResString(rsDbImpAllFiles);
    if (category == dbcatDocument) {
        const QString exc = QStringLiteral(".zeexc");
        f.Filter = LoadResString(rsDbImpSupportedFormats) + QStringLiteral("|*") + exc +
                   QStringLiteral(";*.adb;*.rir;*.zesl;*") + QStringLiteral(".zeen") +
                   QStringLiteral(";*.zecs;*.qdr;rk_storage.xml;*.mdb;*.accdb;*.csv;*.txt|") +
                   LoadResString(rsExcArchiveWithFiles) + SafeFormat(QStringLiteral(" (*%0:s)|*%0:s|"), {exc}) +
                   LoadResString(rsDbImpExchangeFiles) + QStringLiteral(" (*.adb)|*.adb|") +
                   LoadResString(rsDbImpDocArchives) + QStringLiteral("|") + LoadResString(rsDbImpQuendraFilter) +
                   QStringLiteral("|") + QStringLiteral("MS Access (*.mdb;*.accdb)|*.mdb;*.accdb|") +
                   QStringLiteral("ELOoffice") + QStringLiteral(" (*.mdb)|*.mdb|") +
                   QStringLiteral("Rack2-Filer Smart|rk_storage.xml|") +
                   QStringLiteral("Textdateien, Windows-Funktion (*.csv;*.txt)|*.csv;*.txt|") +
                   QStringLiteral("Textdateien, interne Funktion (*.csv;*.txt)|*.csv;*.txt|") + allFiles;
        // Positions count from 1 over the pairs above: 6 is MS Access, 7 ELOoffice, 8 Rack2-Filer
        // Smart, 9 the Windows text function and 10 the internal one. An entry inserted before
        // them shifts these numbers, which must then change too.
        f.IdxELO = 7;
        f.IdxR2F = 8;
        f.IdxAdoCSV = 9;
        return f;
    }
    f.Filter = LoadResString(rsDbImpSupportedFormats) + QStringLiteral("|*.adb;*.mdb;*.accdb;*.csv;*.txt;*.pad|") +
               LoadResString(rsDbImpExchangeFiles) + QStringLiteral(" (*.adb)|*.adb|") +
               QStringLiteral("MS Access (*.mdb;*.accdb)|*.mdb;*.accdb|") +
               QStringLiteral("Textdateien, Windows-Funktion (*.csv;*.txt)|*.csv;*.txt|") +
               QStringLiteral("Textdateien, interne Funktion (*.csv;*.txt)|*.csv;*.txt|") + QStringLiteral("ACT! ") +
               LoadResString(rsDbImpContacts) + QStringLiteral(" (*.pad)|*.pad|") + allFiles;
    // The contact list is shorter: supported formats, exchange files and MS Access come first, so
    // the Windows text function is entry 4 and the internal one entry 5.
    f.IdxAdoCSV = 4;
    return f;
}

bool HasAutomaticMapping(TzeimpSourceFileType kind)
{
    return contains(kAutomaticKinds, kind);
}

// A category other than document and contact accepts no kind at all.
bool DestinationAcceptsKind(TDatabaseCategory category, TzeimpSourceFileType kind)
{
    if (category == dbcatDocument)
        return contains(kDocumentKinds, kind);
    if (category == dbcatContact)
        return contains(kContactKinds, kind);
    return false;
}

QString UnknownFileTypeText()
{
    return LoadResString(rsDbImpSource) + QStringLiteral(": ") + LoadResString(rsDbImpUnknownFileType);
}

QString UnknownFormatText()
{
    return UpperFirstChar(LoadResString(rsDbImpUnknownFormat)) + QStringLiteral(". ") +
           LoadResString(rsDbImpNotPossible);
}

// The quick test looks only for the two tables of kEloQuickTables and leaves the extension to the
// caller. The full test wants an .mdb file, its three companion files and all ten tables; the file
// tests come first, so an ordinary Access file is mostly ruled out without opening it.
bool IsEloOfficeDatabase(const QString& fileName, bool quick)
{
    const QFileInfo info(fileName);
    if (!quick) {
        if (info.suffix().compare(u"mdb", Qt::CaseInsensitive) != 0)
            return false;
        for (const char* ext : {".edc", ".eky", ".ept"})
            if (CompanionFile(fileName, QLatin1String(ext)).isEmpty())
                return false;
    }
    QStringList tables;
    {
        // The block ends the wait cursor and the temporary connection before the names are
        // compared, so the file is no longer held open when the caller goes on to ask a question
        // or open it as a source.
        WaitCursor wait;
        TFDConnection connection;
        setAccessParams(connection, fileName);
        connection.Open();
        tables = connection.GetTableNames();
        connection.Close();
    }
    return quick ? hasTables(tables, kEloQuickTables, std::size(kEloQuickTables))
                 : hasTables(tables, kEloFullTables, std::size(kEloFullTables));
}

// The extension decides in nearly all cases; the filter index matters only for .mdb and for text
// files, and the category only for .pad. An empty eloCheck means IsEloOfficeDatabase. Only the
// .mdb branch may ask the user or raise an exception of its own.
TzeimpSourceFileType DetermineSourceFileType(const QString& fileName, int filterIndex, TDatabaseCategory category,
                                             const TDbImportFilter& filter, const TEloCheck& eloCheck, QWidget* owner)
{
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // The dot stays in the extension: "Kunden.2.MDB" gives ".mdb", "Kunden" gives an empty text
    // and "Kunden." gives ".". The last two end as sftNone, not as sftUnknown.
    const QString ext = dot < 0 ? QString() : name.mid(dot).toLower();
    const TEloCheck isElo = eloCheck ? eloCheck : TEloCheck(IsEloOfficeDatabase);

    if (ext.isEmpty() || ext == u".")
        return sftNone;
    if (ext == u".zeexc")
        return sftZeExc;
    // Compared by whole name, because any other .xml file has to end as sftUnknown.
    if (name.compare(u"rk_storage.xml", Qt::CaseInsensitive) == 0)
        return sftR2F;
    struct Plain {
        const char* ext;
        TzeimpSourceFileType kind;
    };
    static constexpr Plain kPlain[] = {{".adb", sftADB},   {".rir", sftRIR}, {".zesl", sftZESL},
                                       {".zeen", sftZEEN}, {".zecs", sftZECS}, {".qdr", sftQDR}};
    for (const Plain& p : kPlain)
        if (ext == QLatin1String(p.ext))
            return p.kind;
    if (ext == u".mdb") {
        // Choosing the ELOoffice filter already states the kind, so the quick test is enough and
        // no question follows; a file that fails it is an error, not a plain Access source.
        if (filterIndex == filter.IdxELO) {
            if (isElo(fileName, true))
                return sftELO;
            throw EZeError(SafeFormat(LoadResString(rsDbImpNoValidFile), {fileName, QStringLiteral("ELOoffice")}));
        }
        // Under any other filter the strict test runs, so that the question below appears only for
        // a database that has the whole ELOoffice structure.
        if (!isElo(fileName, false))
            return sftAccess;
        const QString question = FormatQuestion(LoadResString(rsDbImpCaption), {QStringLiteral("ELOoffice")});
        const int answer = MessageDlgText(
            owner, question, TMsgDlgType::mtInformation,
            TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp},
            DbImportHelpContext, TMsgDlgBtn::mbYes);
        if (answer == mrYes)
            return sftELO;
        if (answer == mrNo)
            return sftAccess;
        // Cancel, and any other answer than yes or no, ends the choice by exception, so no kind is
        // returned.
        throw EUserCancel();
    }
    if (ext == u".accdb")
        return sftAccess;
    if (ext == u".tks")
        return sftTKS;
    // Only the Windows text entry gives sftAdoCSV; the same file chosen under the supported
    // formats or all files is read by the internal function.
    if (ext == u".csv" || ext == u".txt")
        return filterIndex == filter.IdxAdoCSV ? sftAdoCSV : sftZeCSV;
    // With a document destination a .pad file falls through to sftUnknown.
    if (ext == u".pad" && category == dbcatContact)
        return sftACT;
    return sftUnknown;
}

// ---------------------------------------------------------------- TDbImportSource

struct TDbImportSource::Private {
    // The connections first, so that the datasets on them go before them.
    TFDConnection connectionFD;
    // A second connection of the same class. FUseADO merely selects this one with queryADO instead
    // of connectionFD with queryFD.
    TFDConnection connectionADO;
    TFDQuery queryFD;
    TFDQuery queryADO;
    TFDMemTable memTable;
    // Set anew by each OpenSourceDatabase call and handed to the connection before it opens: true
    // for sftZEEN, and for sftZECS as its file says.
    bool loginPrompt = false;

    Private() : queryFD(&connectionFD), queryADO(&connectionADO)
    {
        // The key of an encrypted archive is asked for like at every other login to a database.
        for (TFDConnection* c : {&connectionFD, &connectionADO})
            c->OnLogin = [](TFDConnection& connection, QString&, QString& password) {
                return AskDatabasePassword(connection.Params().Database(), password);
            };
    }
};

TDbImportSource::TDbImportSource() : d(std::make_unique<Private>()) {}

// The temporary folder goes last, after the datasets and connections are closed.
TDbImportSource::~TDbImportSource()
{
    d->memTable.Close();
    CloseConnections();
    DeleteTmpPath();
}

TFDConnection& TDbImportSource::SrcConnectionFD() { return d->connectionFD; }
TFDConnection& TDbImportSource::SrcConnectionADO() { return d->connectionADO; }
TFDQuery& TDbImportSource::SrcQueryFD() { return d->queryFD; }
TFDMemTable& TDbImportSource::SrcMemTableFD() { return d->memTable; }

// Can be called repeatedly: FTmpPath is emptied, so the next call returns at once.
void TDbImportSource::DeleteTmpPath()
{
    if (FTmpPath.isEmpty())
        return;
    if (QFileInfo(FTmpPath).isDir())
        QDir(FTmpPath).removeRecursively();
    FTmpPath.clear();
}

// Queries close before the connections they run on. FSrcDataset keeps its pointer here; Reset is
// what clears it.
void TDbImportSource::CloseConnections()
{
    d->queryFD.Close();
    d->queryADO.Close();
    d->connectionFD.Close();
    d->connectionADO.Close();
}

// Makes the object ready for another file. FSrcDataset becomes null, so OpenSourceTable returns
// false until OpenSourceDatabase has chosen a dataset again. FSrcFileType is not touched.
void TDbImportSource::Reset(const QString& fileName)
{
    DeleteTmpPath();
    QCoreApplication::processEvents();
    FFileName = fileName;
    CloseConnections();
    d->memTable.Close();
    FSrcDataset = nullptr;
    FEmptyFields.clear();
}

// Sets the database name, table name and FUseADO that the later steps read, according to
// FSrcFileType. False means that there is nothing to go on with: an unusable kind, a connection
// not made or no table chosen.
bool TDbImportSource::PrepareSource()
{
    FSrcTableName.clear();
    switch (FSrcFileType) {
    case sftZeExc: case sftADB:
        FUseADO = false;
        return true;
    case sftR2F:
        return true;
    case sftRIR: case sftZESL: case sftZEEN: case sftZECS: case sftQDR:
        FUseADO = false;
        FSrcDatabaseName = FFileName;
        FSrcTableName = kDocumentTable;
        return true;
    case sftAccess: {
        FUseADO = false;
        FSrcDatabaseName = FFileName;
        // The database has to be open first, because the table is chosen from this connection. An
        // empty table name, as when nothing is chosen, gives false.
        if (!OpenSourceDatabase())
            return false;
        FSrcTableName = ChooseTable ? ChooseTable(d->connectionFD) : SelectTableName(d->connectionFD);
        return !FSrcTableName.isEmpty();
    }
    case sftELO:
        FUseADO = true;
        FSrcDatabaseName = FFileName;
        FSrcTableName = QStringLiteral("objekte");
        OpenSourceDatabase();
        return true;
    case sftAdoCSV:
        FUseADO = true;
        // The folder plays the database and the file the table: "C:/data/kunden.csv" becomes
        // "C:/data" and "kunden.csv".
        FSrcDatabaseName = QFileInfo(FFileName).absolutePath();
        FSrcTableName = QFileInfo(FFileName).fileName();
        return true;
    case sftZeCSV:
        FUseADO = false;
        FSrcDatabaseName.clear();
        return true;
    case sftACT:
        FUseADO = false;
        FSrcDatabaseName = FFileName;
        FSrcTableName = QString::fromLatin1(kActContactTable);
        // Cancelling the connection dialog leaves the source unopened and the grid as it was.
        return OpenSourceDatabase();
    case sftNone: case sftTKS: case sftUnknown:
        return false;
    }
    return false;
}

// Works in two stages: the switch prepares the parameters of the kind, then the part below selects
// FSrcDataset and opens the matching connection. Kinds read into memTable open no connection.
bool TDbImportSource::OpenSourceDatabase()
{
    d->loginPrompt = false;
    TFDConnection& fd = d->connectionFD;
    switch (FSrcFileType) {
    case sftZeExc:
        // FTmpPath is stored before the extraction, so a folder left by a failed extraction is
        // still removed by DeleteTmpPath.
        FTmpPath = CreateExchangeTempFolder();
        ExtractExchangeEntries(FFileName, FTmpPath, true);
        break;
    case sftADB: case sftZeCSV:
        break;
    case sftR2F: case sftNone: case sftTKS: case sftUnknown:
        return false;
    case sftRIR: case sftAccess: case sftQDR:
        setAccessParams(fd, FSrcDatabaseName);
        break;
    case sftZESL:
        setSqliteParams(fd, FSrcDatabaseName);
        break;
    case sftZEEN:
        setSqliteParams(fd, FSrcDatabaseName);
        // Must follow setSqliteParams, which clears all parameters. The key itself comes through
        // OnLogin, hence the login prompt.
        fd.Params().SetValue(QStringLiteral("Encrypt"), QStringLiteral("aes-256"));
        d->loginPrompt = true;
        break;
    case sftZECS: {
        // A .zecs file is no database but an ini file describing a connection, so the parameters
        // are taken from it as a whole, engine included.
        const TMemIniFile ini(FSrcDatabaseName);
        if (!ini.SectionExists(QStringLiteral("ConnectionParams"))) {
            const QString format = QStringLiteral(".zecs ") + LoadResString(rsDbImpArchive) + u' ' +
                                   LoadResString(rsDbImpUpTo) + QStringLiteral(" V 13.0");
            throw EZeError(SafeFormat(LoadResString(rsDbImpFormatUnsupported), {format}));
        }
        fd.Params().Clear();
        fd.Params().SetText(ini.ReadSectionValues(QStringLiteral("ConnectionParams")));
        // Access files keep the password enciphered, as the archive writes them.
        if (fd.Params().Contains(QStringLiteral("Password")))
            fd.Params().SetValue(QStringLiteral("Password"),
                                 DecryptSetting(fd.Params().Password(), FSrcDatabaseName, QStringLiteral("Password")));
        d->loginPrompt = ini.ReadBool(QStringLiteral("ConnectionOptions"), QStringLiteral("LoginPrompt"), false);
        // The database the file names is only read and never created: a SQLite file opens
        // read-only, and no engine creates a missing database, whatever open mode the file gives.
        fd.Params().SetValue(QStringLiteral("OpenMode"), QStringLiteral("ReadOnly"));
        break;
    }
    case sftELO:
        setAccessParams(d->connectionADO, FSrcDatabaseName);
        break;
    case sftAdoCSV:
        // The system text driver of the other platform has no counterpart here; the program's own
        // reader takes the same files.
        throw EZeError(SafeFormat(LoadResString(rsDbImpTextDriverMissing), {FFileName}));
    case sftACT:
        // On false the method leaves before FSrcDataset is assigned.
        if (!PrepareActConnection(fd, FFileName, Owner))
            return false;
        break;
    }

    if (FUseADO) {
        // Assigned before the connection opens: FSrcDataset tells which dataset belongs to the
        // source, not that it already has records. OpenSourceTable fills it.
        FSrcDataset = &d->queryADO;
        TFDConnection& ado = d->connectionADO;
        // The connection may still be open, as PrepareSource opens sftELO itself; closing it first
        // lets Open work with the parameters just set.
        ado.Close();
        ado.SetLoginPrompt(d->loginPrompt);
        WaitCursor wait;
        ado.Open();
        return ado.Connected();
    }
    if (FSrcFileType == sftZeExc || FSrcFileType == sftADB || FSrcFileType == sftZeCSV) {
        FSrcDataset = &d->memTable;
        return true;
    }
    FSrcDataset = &d->queryFD;
    fd.Close();
    fd.SetLoginPrompt(d->loginPrompt);
    WaitCursor wait;
    fd.Open();
    return fd.Connected();
}

// Loads or selects the records into the dataset that OpenSourceDatabase chose; calling it earlier
// gives false. Kinds with FUseADO set are finished in the first branch, the in-memory kinds and
// sftACT in the switch, and the remaining database kinds reach the select at the end.
bool TDbImportSource::OpenSourceTable()
{
    if (!FSrcDataset)
        return false;
    if (FUseADO) {
        WaitCursor wait;
        d->queryADO.Close();
        d->queryADO.Open(selectFrom(FSrcTableName));
        return d->queryADO.Active();
    }
    switch (FSrcFileType) {
    case sftZeExc: {
        WaitCursor wait;
        // The file name is appended without a separator, so FTmpPath has to end with one.
        d->memTable.LoadFromFile(FTmpPath + QStringLiteral("Document.adb"));
        return d->memTable.Active();
    }
    case sftADB: {
        WaitCursor wait;
        d->memTable.LoadFromFile(FFileName);
        return d->memTable.Active();
    }
    case sftZeCSV:
        ReadCsvInfo(d->memTable, FFileName, FEmptyFields, Owner);
        return d->memTable.Active();
    case sftACT: {
        WaitCursor wait;
        d->queryFD.Close();
        // ACT! sources use their own fixed query; FSrcTableName plays no part in this select.
        d->queryFD.Open(QString::fromLatin1(kActSourceQuery));
        return d->queryFD.Active();
    }
    case sftRIR: case sftZESL: case sftZEEN: case sftZECS: case sftAccess: case sftQDR: case sftELO:
    case sftAdoCSV:
        break;
    case sftNone: case sftTKS: case sftR2F: case sftUnknown:
        return false;
    }
    WaitCursor wait;
    d->queryFD.Close();
    d->queryFD.Open(selectFrom(FSrcTableName));
    return d->queryFD.Active();
}

// Tells about the connection, not the records: for sftZeExc, sftADB and sftZeCSV no connection is
// opened, so loaded records in memTable do not make this true.
bool TDbImportSource::IsSourceConnected() const
{
    return FUseADO ? d->connectionADO.Connected() : d->connectionFD.Connected();
}

}  // namespace zv
