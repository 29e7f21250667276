// Creating an archive: its tables, the standard field definitions, the counter procedure and a
// whole new archive database.

#include <array>
#include <functional>

#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_schema.h"
#include "archive/server_statements.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/db_engines.h"
#include "database/db_files.h"
#include "database/field_attrs.h"
#include "database/history_writer.h"
#include "database/letter_codes.h"
#include "database/recognition_phrases.h"
#include "database/record_routines.h"
#include "database/sql_helpers.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

// Builds the tables, standard field definitions and counter procedures of an archive, either one
// by one or as a whole new database. CreateNewDatabase makes the empty database, connects, runs
// the table steps of CreateArchiveTables, installs the procedures and disconnects. An open
// template archive supplies the document columns and field definitions; otherwise the built-in
// ones are used. Helper functions deliver the statement text for the engine, while the methods
// here decide what runs and in which order. That order matters: the full-text tables read the
// columns of "document", and the procedures depend on how "ftiword" was made.
ZV_RESTEXT(rsArchiveStoredProcedures, "Stored procedure(s)");
ZV_RESTEXT(rsArchiveNoStoredProcedures, "In %s werden keine gespeicherten Prozeduren installiert.");

namespace {

// The field definitions of the standard columns of a new archive. Captions in "{resstr:...}" are
// shown with the standard column captions; "valnew" is a macro text expanded for each new record.
constexpr std::array<TStandardFieldDef, 29> kDefaultDocFields{{
    {"docid", "{resstr:rsdfcDocID}", dbesEdit, true, true, false, false, false, false, true},
    {"applname", "{resstr:rsdfcApplName}", dbesComboList, false, false, false, false, true, false, false},
    {"docno", "{resstr:rsdfcNumber}", dbesEdit, true, true, false, false, false, false, false, "{Doc:DocID}"},
    {"name", "{resstr:rsdfcName}", dbesEdit, false, true, false, false, false, false, false},
    {"project", "{resstr:rsdfcProject}", dbesTreeCombo, true, true, false, true, false, false, false},
    {"category", "{resstr:rsdfcCategory}", dbesCombo, true, false, false, true, false, false, false},
    {"state", "{resstr:rsdfcState}", dbesCombo, true, false, false, true, false, false, false},
    {"receiptdate", "{resstr:rsdfcReceiptDate}", dbesDate, true, false, false, true, false, false, false,
     "{Doc:CreateDate}"},
    {"username", "{resstr:rsdfcUserName}", dbesComboList, true, false, false, false, false, false, true},
    {"template", "{resstr:rsdfcTemplate}", dbesCombo, true, false, false, false, false, false, false},
    {"storemode", "{resstr:rsdfcStoreMode}", dbesEdit, true, false, false, false, false, true, true},
    {"filename", "{resstr:rsdfcFileName}", dbesEdit, true, true, false, false, false, false, false},
    {"favorite", "{resstr:rsdfcFavorite}", dbesCheckBox, true, false, false, false, false, false, false},
    {"doctype", "Typ", dbesEdit, true, false, false, false, false, true, true},
    {"accessrights", "{resstr:rsdfcAccessRights}", dbesComboList, true, false, false, false, false, false, false},
    {"combincnt", "{resstr:rsdfcCombinCnt}", dbesEdit, true, false, false, false, false, false, true},
    {"docguid", "GUID", dbesEdit, true, false, false, false, false, true, true},
    {"contactguid", "{resstr:rsdfcContact}", dbesContacts, true, false, false, false, false, false, false, "",
     "matchcode"},
    {"ftiwords", "{resstr:rsdfcKeyWords}", dbesEdit, true, false, false, false, false, false, false},
    {"fileprotected", "{resstr:rsdfcFileProtected}", dbesCheckBox, true, false, false, false, false, false, true},
    {"filepagecount", "{resstr:rsdfcFilePageCount}", dbesEdit, true, false, false, false, false, false, true},
    {"createdate", "{resstr:rsdfcCreateDate}", dbesDateTime, true, false, false, false, false, false, true},
    {"ftiupdate", "{resstr:rsdfcFtiUpdate}", dbesDateTime, true, false, false, false, false, true, false},
    {"filehashmd5", "{resstr:rsdfcFileHash}", dbesEdit, true, false, false, false, false, false, true},
    {"blockchain", "Blockchain", dbesEdit, true, false, false, false, false, false, true},
    {"lastremark", "{resstr:rsdfcLastRemark}", dbesEdit, true, false, false, false, false, false, false},
    {"notes", "{resstr:rsdfcNotes}", dbesMemo, true, false, false, false, false, false, false},
    {"rtftext", "{resstr:rsdfcRtfText}", dbesFmtMemo, true, false, false, false, false, false, false},
    {"contenttext", "{resstr:rsdfcContentText}", dbesMemo, true, false, false, false, false, true, true},
}};

bool ftiUseAutoInc()
{
    const TConfiguration* config = Configuration();
    // Without a configuration the option has its default, on.
    return config ? config->FtiUseAutoInc : true;
}

// "Fehler beim Erstellen der Tabelle "<step>".:" + line break + the error's message.
QString stepMessage(const QString& stepName, const EZeError& error)
{
    return SafeFormat(LoadResString(rsArchiveCreateTableFailed), {stepName}) + QStringLiteral(":\n") +
           error.message();
}


}  // namespace

// ---------------------------------------------------------------- tables

QString TArchiveDB::CreateDocumentTableSql(const QString& tableName) const
{
    return DocumentTableSql(tableName, DBDriver());
}

// In developer mode the statement is shown before it runs, so its text has been seen even if the
// engine then refuses it.
void TArchiveDB::execSchemaStatement(const QString& sql)
{
    if (DevActive)
        MessageDlgText(nullptr, sql, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    Connection().ExecSQL(sql);
}

void TArchiveDB::CreateDocumentTable(TDataSet* columnTemplate, const QString& tableName)
{
    // The name goes into the statement: only the four document tables are made here.
    if (!IsDocumentShapedTable(tableName))
        throw EDeveloperError(SafeFormat(QStringLiteral("TArchiveDB.CreateDocumentTable: invalid table name \"%s\""),
                                         {tableName}));
    // The comparisons below are with lower-case names, and the lower-case form is also the one
    // written into the statements.
    const QString name = tableName.toLower();
    const bool isTrash = name == u"doctrash";
    // A template counts only while its query is open, because a closed one has no columns to copy;
    // otherwise the standard columns are used.
    const QString sql = columnTemplate && columnTemplate->Active()
                            ? DocumentTableSqlFromTemplate(*columnTemplate, name, DBDriver())
                            : CreateDocumentTableSql(name);
    execSchemaStatement(sql);
    // On Access the contact index is a statement of its own after the table, and the trash goes
    // without it.
    if (DBDriver() == dbdAccess && !isTrash) {
        try {
            Connection().ExecSQL(AccessContactIndexSql(name));
        } catch (const EZeError&) {
            // The index only speeds up contact lookups; the table is usable without it.
        }
    }
    // Only these two tables get a full-text companion. For "docarch" the table "document" must
    // already exist, since createFullTextTable reads its columns.
    if (DBDriver() == dbdSQLite && (name == u"document" || name == u"docarch"))
        createFullTextTable(name);
}

void TArchiveDB::createFullTextTable(const QString& tableName)
{
    // The companion indexes the text columns "document" has now; docarch shares them.
    QStringList columns;
    const auto query = CreateFDQuery();
    // Only the column list is wanted, so the condition asks for docid 0, which lies below the
    // first number, 1, set by CreateIdentTable.
    query->Open(QStringLiteral("SELECT * FROM document WHERE docid=0"));
    for (int i = 0; i < query->FieldCount(); ++i) {
        if (IsFullTextField(query->Fields(i)))
            columns << query->Fields(i).FieldName().toLower();
    }
    // The reading ends before the script changes the schema.
    query->Close();
    execSchemaStatement(FullTextTableScript(tableName, columns));
}

// The single path for the companion tables below: table, engine and the auto-increment option
// select the statement. Errors pass on to the caller.
void TArchiveDB::createCompanionTable(TArchiveCompanionTable table)
{
    Connection().ExecSQL(CompanionTableSql(table, DBDriver(), ftiUseAutoInc()));
}

void TArchiveDB::CreateVersionTable()
{
    createCompanionTable(TArchiveCompanionTable::DocVers);
}

void TArchiveDB::CreateAuditTable()
{
    createCompanionTable(TArchiveCompanionTable::DocAudit);
}

// Both tables must be there before CreateOrAlterStoredProcedures runs, which reads the columns of
// "ftiword".
void TArchiveDB::CreateFtiTables()
{
    createCompanionTable(TArchiveCompanionTable::FtiWord);
    createCompanionTable(TArchiveCompanionTable::FtiWid);
}

void TArchiveDB::CreateSysTaskTable()
{
    createCompanionTable(TArchiveCompanionTable::SysTask);
}

void TArchiveDB::CreateCombinationTable()
{
    createCompanionTable(TArchiveCompanionTable::DocCombin);
}

void TArchiveDB::CreateLayoutTable()
{
    createCompanionTable(TArchiveCompanionTable::Layout);
}

// Creates the counter table and its first row. A database error while creating is logged and ends
// the method without an exception, so CreateArchiveTables goes on with its next step.
void TArchiveDB::CreateIdentTable()
{
    try {
        createCompanionTable(TArchiveCompanionTable::IdentNo);
    } catch (const EDatabaseError&) {
        // An existing table keeps its counters.
        WriteErrorLog(SafeFormat(LoadResString(rsArchiveCreateTableFailed), {QStringLiteral("identno")}));
        // Leaving here also skips the insert below, which would otherwise add a second "docid" row
        // with the start value 1 beside the running counter.
        return;
    }
    // The counter for document numbers starts at 1.
    Connection().ExecSQL(QStringLiteral("INSERT INTO %1 (idname,nextid) VALUES (%2,1)")
                             .arg(FullyQualifiedTableName(QStringLiteral("identno")),
                                  QuotedSqlStr(QStringLiteral("docid"), DBDriver())));
}

// ---------------------------------------------------------------- procedures

void TArchiveDB::CreateOrAlterStoredProcedures(bool showMessage)
{
    // A connection is needed from the start, because the procedure text depends on a column of the
    // existing table.
    if (!GetConnected())
        throw EZeError(QStringLiteral("CreateOrAlterStoredProcedures: Archive not connected"));
    const std::unique_ptr<IServerStatements> server = CreateServerStatements(Connection(), DBDriver());
    const TDBDriver driver = server->Driver();

    // Stays false when the column is not found, and the procedure is then written for ids that the
    // engine does not assign.
    bool wordIdAutoInc = false;
    // The table itself is asked, not the configuration: the option may have changed since the
    // table was made, and the procedure has to fit the column as it is. The condition on wordid 0
    // is there only to get at the column descriptions.
    for (const TFDFieldDef& column : server->Columns(QStringLiteral("SELECT * FROM ftiword WHERE wordid=0"))) {
        if (column.Name.compare(QLatin1String("wordid"), Qt::CaseInsensitive) == 0)
            wordIdAutoInc = column.DataType == ftAutoInc;
    }
    // Kept in the object so that it matches the procedure written below.
    m_ftiWordIdAutoInc = wordIdAutoInc;

    // Counts executed statements, not procedures; the message below only tells zero from more.
    int written = 0;
    // Each text goes to the engine as written: its local variables carry ":" on Firebird, and
    // a procedure body is one statement whatever ";" it holds.
    const auto write = [&](const QString& name, const std::function<QStringList(bool)>& texts) {
        // SQL Server: an existing procedure is altered, a missing one created.
        const bool exists = driver == dbdMSSQL &&
                            !server->Scalar(QStringLiteral("SELECT OBJECT_ID('dbo.%1', 'p')").arg(name)).isNull();
        // An engine without stored procedures gets an empty list: nothing runs and the counter
        // stays 0.
        for (const QString& sql : texts(exists)) {
            server->Execute(sql);
            ++written;
        }
    };
    // Both procedures go through the same lambda, so the choice between creating and altering is
    // made for each of them separately; one may exist while the other is missing.
    write(QStringLiteral("procGetNextIdent"), [driver](bool alter) { return GetNextIdentProcedureSql(driver, alter); });
    write(QStringLiteral("procFtiAddWord"),
          [driver, wordIdAutoInc](bool alter) { return FtiAddWordProcedureSql(driver, wordIdAutoInc, alter); });

    // CreateNewDatabase passes false here, so making a new archive is not interrupted by this
    // message.
    if (showMessage) {
        const QString engine = FriendlyDriverName(driver, false);
        MessageDlgText(nullptr,
                       written > 0 ? SafeFormat(LoadResString(rsArchiveProceduresCreated),
                                                {LoadResString(rsArchiveStoredProcedures), engine})
                                   : SafeFormat(LoadResString(rsArchiveNoStoredProcedures), {engine}),
                       TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    }
    // Written even when the engine received no procedures, but not when a statement failed,
    // because the exception leaves before this line.
    WriteOption(QStringLiteral("StoredProzedureVersion"), QStringLiteral("1"));
}

// ---------------------------------------------------------------- new archive

void TArchiveDB::CreateDefaultDocFields(const QString& fieldName)
{
    // An empty fieldName writes the standard definitions as a set, a name writes just that one,
    // and an unknown name writes nothing.
    const bool contentTextNamed = fieldName.compare(QLatin1String("contenttext"), Qt::CaseInsensitive) == 0;
    for (const TStandardFieldDef& row : kDefaultDocFields) {
        const QString name = QLatin1String(row.fieldName);
        // The comparison ignores case, so "ContentText" selects the row "contenttext".
        if (!fieldName.isEmpty() && fieldName.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // In a full run this row is written on SQLite only: 29 definitions there, 28 on the other
        // engines. Asking for it by name writes it on any engine.
        if (name == u"contenttext" && DBDriver() != dbdSQLite && !contentTextNamed)
            continue;
        TFieldAttrs::WriteFieldDefRecord(Connection(), FullyQualifiedTableName(FieldAttrsTableName()), {},
                                         StandardFieldDefValues(row));
    }
}

// Gives null both for a missing template and for one whose query is closed, so callers have a
// single test for "use the standard columns".
TFDQuery* TArchiveDB::columnTemplateOf(TArchiveDB* templateDB)
{
    return templateDB && templateDB->QueryDoc().Active() ? &templateDB->QueryDoc() : nullptr;
}

// Looks at all template columns before a statement is built from them. The first unusable name
// raises an error that also tells the template's file; without an open template there is nothing
// to check.
void TArchiveDB::checkTemplateColumnNames(TArchiveDB* templateDB)
{
    // The template's column names go into the new archive's statements as they stand.
    TFDQuery* columnTemplate = columnTemplateOf(templateDB);
    if (!columnTemplate)
        return;
    for (int i = 0; i < columnTemplate->FieldCount(); ++i) {
        const QString& name = columnTemplate->Fields(i).FieldName();
        if (!IsValidSqlName(name))
            throw EZeError(
                SafeFormat(LoadResString(rsArchiveTemplateBadFieldName), {name, templateDB->DBFileName()}));
    }
}

// Creates the tables in a fixed order and returns true when all steps have run. If "document"
// already exists, it shows a message, creates nothing and returns true as well.
bool TArchiveDB::CreateArchiveTables(TArchiveDB* templateDB)
{
    // Repeated here although CreateNewDatabase checks too, because this method can also be called
    // on its own.
    checkTemplateColumnNames(templateDB);
    if (TableExists(QStringLiteral("document"))) {
        MessageDlgText(nullptr, LoadResString(rsArchiveHasDocumentTable), TMsgDlgType::mtInformation,
                       TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return true;
    }
    TFDQuery* columnTemplate = columnTemplateOf(templateDB);
    // Run after the field definition table was created. It copies the template's definitions or
    // writes the standard ones.
    const auto fieldRows = [this, templateDB, columnTemplate] {
        if (columnTemplate) {
            // The template may not have loaded its definitions yet; they are then created in the
            // template object, which keeps them.
            if (!templateDB->FieldAttrs())
                templateDB->CreateFieldAttrs();
            templateDB->FieldAttrs()->SaveToDBTable(Connection());
            // A template on another engine need not have a definition for this column, as the
            // standard set leaves it out there, so on SQLite it is written by name.
            if (DBDriver() == dbdSQLite)
                CreateDefaultDocFields(QStringLiteral("contenttext"));
        } else {
            CreateDefaultDocFields();
        }
    };
    // Returns a function that runs only later, in the loop below. The inner lambda therefore
    // copies columnTemplate and name; a reference to the parameter name would be dead by then.
    const auto documentTable = [this, columnTemplate](const char* name) {
        return [this, columnTemplate, name] { CreateDocumentTable(columnTemplate, QLatin1String(name)); };
    };

    // The name serves only the error message, so one step may cover two tables, as "ftiword,
    // ftiwid" does.
    struct Step {
        QString name;
        std::function<void()> run;
    };
    // Keep "document" ahead of "docarch": on SQLite the full-text table of "docarch" takes its
    // columns from "document".
    const Step steps[] = {
        {QStringLiteral("document"), documentTable("document")},
        {QStringLiteral("fldtempl"), documentTable("fldtempl")},
        {QStringLiteral("docarch"), documentTable("docarch")},
        {QStringLiteral("doctrash"), documentTable("doctrash")},
        {FieldAttrsTableName(),
         [this, &fieldRows] {
             // The table has to exist before fieldRows inserts into it.
             CreateFieldAttrsTable();
             fieldRows();
         }},
        {QStringLiteral("ftiword, ftiwid"), [this] { CreateFtiTables(); }},
        {QStringLiteral("tmpsystask"), [this] { CreateSysTaskTable(); }},
        {QStringLiteral("layout"), [this] { CreateLayoutTable(); }},
        {QStringLiteral("itemlists"), [this] { CreateItemListsTable(); }},
        {QStringLiteral("itemrecognition"), [this] { CreateItemRecognitionTable(*this); }},
        {QStringLiteral("identno"), [this] { CreateIdentTable(); }},
        {QStringLiteral("doccombin"), [this] { CreateCombinationTable(); }},
        {QStringLiteral("docvers"), [this] { CreateVersionTable(); }},
        {QStringLiteral("docaudit"), [this] { CreateAuditTable(); }},
        {QStringLiteral("history"), [this] { HistoryWriter().CreateTable(*this); }},
        {QStringLiteral("dboption"), [this] { CreateOptionTable(true); }},
    };
    // The first failing step ends the loop. Nothing is dropped here, so tables from earlier steps
    // are not removed by this method.
    for (const Step& step : steps) {
        try {
            step.run();
        } catch (const EDatabaseError& e) {
            // EDatabaseError is itself an EZeError, so its handler must come first; behind the
            // other one it would never be reached. For a failure in "layout" the message names
            // that step and then repeats the engine's own text.
            throw e.WithMessage(stepMessage(step.name, e));
        } catch (const EZeError& e) {
            throw EZeError(stepMessage(step.name, e));
        }
    }
    return true;
}

// Returns false when no file name is set or the empty database was not made; other failures raise.
// On success the archive is left disconnected.
bool TArchiveDB::CreateNewDatabase(TArchiveDB* templateDB)
{
    if (DBFileName().isEmpty())
        return false;
    // No multi-user settings while the archive is made; an object that opens it later gets them.
    SetForceExclusive(true);
    bool result = false;
    // From here on each way out has to switch the exclusive mode off again: the early return, the
    // exception handler and the normal end all do so.
    try {
        // Has to come before CreateEmptyDatabase, since a template under the same path would be
        // replaced by the new file while its columns are still needed.
        if (templateDB && SamePath(templateDB->DBFileName(), DBFileName()))
            throw EZeError(SafeFormat(LoadResString(rsArchiveOverwritesItself), {DBFileName()}));
        // Checked before the database is made, so that a bad column name does not leave an empty
        // archive behind.
        checkTemplateColumnNames(templateDB);
        if (!CreateEmptyDatabase(*this)) {
            SetForceExclusive(false);
            return false;
        }
        Connect(!IsSQLiteDatabase());
        result = CreateArchiveTables(templateDB);
        // Follows the tables because it reads "ftiword"; the false suppresses its closing message.
        CreateOrAlterStoredProcedures(false);
        DBWriteProtocol(DBFileName(), jtCreated);
        Disconnect();
    } catch (...) {
        SetForceExclusive(false);
        // The error passes on unchanged after the mode was reset, and the layout file below is not
        // copied.
        throw;
    }
    SetForceExclusive(false);
    // Applies to any template, even one whose query is closed and which therefore supplied no
    // columns.
    if (templateDB) {
        const QString source = layoutFileOf(templateDB->DBFileName());
        const QString target = layoutFileOf(DBFileName());
        // A layout file that already lies beside the new archive is kept, and a template without
        // one is simply passed over.
        if (QFileInfo::exists(source) && !QFileInfo::exists(target))
            ShellCopyFile(source, target, false, true);
    }
    return result;
}

}  // namespace zv
