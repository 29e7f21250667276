// Converting an archive of an old schema version (5 to 15) to the current one when it is opened.

#include <memory>

#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_schema.h"
#include "database/application/appl_database.h"
#include "database/application/appl_upgrade.h"
#include "database/column_types.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attr.h"
#include "database/history_writer.h"
#include "database/letter_codes.h"
#include "database/recognition_phrases.h"
#include "database/sql_helpers.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsUpgradeIncompatible, "Inkompatibilität");
ZV_RESTEXT(rsUpgradeNoteDocuments,
           "Das Archiv beinhaltet %d Notiz-Dokumente, die in der Tabelle docblobs gespeichert sind.");
ZV_RESTEXT(rsUpgradeNoteTableUnsupported,
           "Diese Tabelle wird nicht mehr unterstützt. Die Daten müssen in die Haupttabelle übertragen werden.");
ZV_RESTEXT(rsUpgradeCallSupport, "Rufen Sie bitte den Support unter %s an.");
ZV_RESTEXT(rsUpgradeFieldTypeWrong,
           "Im Archiv ist bereits ein Datenfeld %0:s vorhanden. Dieses muss vom Typ \"%1:s\" sein.");
ZV_RESTEXT(rsUpgradeCorrectField, "Bitte korrigieren Sie das Feld.");
ZV_RESTEXT(rsUpgradeIncompleteBefore,
           "(Ein bereits vorhandenes Feld deutet auf ein zuvor unvollständiges Datenbankupdate hin. "
           "Klicken Sie dann bitte auf \"Ignorieren\".)");
ZV_RESTEXT(rsUpgradeFileAttributes, "Dateiattribute aktualisieren");
ZV_RESTEXT(rsUpgradeFileHashBenefit,
           "Die Datei-Cheksumme ermöglicht Ihnen die Suche nach mehrfach archivierten Dokumenten und verbessert "
           "die Volltext-Indexierung.");

namespace {

constexpr int kFirstConvertibleVersion = 5;
// The bar's maximum for old versions 5 to 15.
constexpr int kProgressMax[] = {105, 88, 80, 71, 67, 63, 45, 42, 36, 27, 1};
constexpr int kHelpNoteDocuments = 9;
constexpr int kHelpReceiptDateType = 8000;
constexpr int kHelpFileAttributes = 5500;

const QString kDocument = QStringLiteral("document");
const QString kDocArch = QStringLiteral("docarch");
const QString kDocTrash = QStringLiteral("doctrash");
const QString kFldTempl = QStringLiteral("fldtempl");
const QString kDocFld = QStringLiteral("docfld");
const QString kDocVers = QStringLiteral("docvers");
const QString kDocPrtcl = QStringLiteral("docprtcl");
const QString kNobody = QStringLiteral("(Nobody)");
const QString kEmptyDocumentRow = QStringLiteral("SELECT * FROM document WHERE docid=0");

int progressMaximum(int oldVersion, TDBDriver driver)
{
    if (oldVersion < kFirstConvertibleVersion || oldVersion >= kArchiveDBVersion)
        throw EZeError(QStringLiteral("TArchiveDB.ConvertOldDB invalid OldDBVersion"));
    int maximum = kProgressMax[oldVersion - kFirstConvertibleVersion];
    // The option table's own upgrade takes three statements more outside MS Access.
    if (oldVersion <= 8 && driver != dbdAccess)
        maximum += 3;
    return maximum;
}

// False when the user ends the conversion at the old note documents; an empty table is dropped.
bool noteDocumentsAccepted(TArchiveDB& db)
{
    if (!db.TableExists(QStringLiteral("docblobs")))
        return true;
    const int rows = GetTableRecordCount(QStringLiteral("docblobs"), QString(), db.Connection());
    if (rows == 0) {
        db.DropTable(QStringLiteral("docblobs"));
        return true;
    }
    const TConfiguration* config = Configuration();
    const QString phone = config ? config->MakerSupportPhone.trimmed() : QString();
    QString text = SafeFormat(LoadResString(rsUpgradeNoteDocuments), {rows}) + u'\n' +
                   LoadResString(rsUpgradeNoteTableUnsupported);
    // Without a support number the request to call has nothing to say.
    if (!phone.isEmpty())
        text += u'\n' + SafeFormat(LoadResString(rsUpgradeCallSupport), {phone});
    return MessageDlgTitled(nullptr, LoadResString(rsUpgradeIncompatible), text, TMsgDlgType::mtWarning,
                            TMsgDlgButtons{TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbIgnore, TMsgDlgBtn::mbHelp},
                            kHelpNoteDocuments, TMsgDlgBtn::mbCancel) == mrIgnore;
}

// What the document table held before the conversion.
struct DocumentColumnsProbe {
    bool rtfText = false;
    bool receiptDate = false;
    bool blockchain = false;
};

DocumentColumnsProbe probeDocumentColumns(TArchiveDB& db)
{
    const auto query = db.CreateFDQuery();
    query->Open(kEmptyDocumentRow);
    DocumentColumnsProbe probe;
    probe.rtfText = query->FindField(QStringLiteral("rtftext")) != nullptr;
    const TField* receiptDate = query->FindField(QStringLiteral("receiptdate"));
    probe.receiptDate = receiptDate != nullptr;
    probe.blockchain = query->FindField(QStringLiteral("blockchain")) != nullptr;
    if (receiptDate && !IsDateTimeField(*receiptDate)) {
        const QString text = SafeFormat(LoadResString(rsUpgradeFieldTypeWrong),
                                        {QStringLiteral("receiptdate"), EditStyleDescription(dbesDateTime)}) +
                             u'\n' + LoadResString(rsUpgradeCorrectField);
        MessageDlgTitled(nullptr, LoadResString(rsDbUpdate), text, TMsgDlgType::mtWarning,
                         TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpReceiptDateType);
    }
    query->Close();
    return probe;
}

// The steps of one conversion on the archive's connection, with the progress bar.
class SchemaUpgrade {
public:
    SchemaUpgrade(TArchiveDB& db, IProgressWindow& progress, int oldVersion)
        : m_db(db), m_progress(progress), m_oldVersion(oldVersion), m_driver(db.DBDriver())
    {
    }

    // Runs every step group the old version needs; the statements kept for after the commit
    // are collected in Deferred.
    void Run(const DocumentColumnsProbe& probe);

    QStringList Deferred;

private:
    enum class Mode { Plain, Tolerant };

    bool upTo(int last) const { return m_oldVersion <= last; }
    void step(int by = 1) { m_progress.Step(by); }

    // A statement whose error ends the conversion.
    void exec(const QString& sql, const QVariantList& params = {})
    {
        m_db.Connection().ExecSQL(sql, params);
        step();
    }
    // Runs a step; a tolerant one that fails asks whether to go on without it.
    void run(Mode mode, const std::function<void()>& action)
    {
        if (mode == Mode::Plain) {
            action();
            return;
        }
        try {
            action();
        } catch (const EZeError& e) {
            // A column a broken earlier run added already is the usual cause.
            const int answer = MessageDlgText(
                nullptr, e.message() + QStringLiteral("\n\n") + LoadResString(rsUpgradeIncompleteBefore),
                TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbIgnore}, 0,
                TMsgDlgBtn::mbCancel);
            if (answer != mrIgnore)
                throw;
        }
    }
    void add(const QString& table, const char* column, int fieldType, int size = 0, Mode mode = Mode::Plain,
             bool barStep = true)
    {
        const QString sql =
            SqlAlterTableAdd(table, QLatin1String(column), SqlColumnType(fieldType, size, m_driver));
        run(mode, [this, &sql] { m_db.Connection().ExecSQL(sql); });
        if (barStep)
            step();
    }
    void addTolerant(const QString& table, const char* column, int fieldType, int size = 0, bool barStep = true)
    {
        add(table, column, fieldType, size, Mode::Tolerant, barStep);
    }
    // The column for the four document-shaped tables in turn, each tolerant.
    void addToDocumentTables(const char* column, int fieldType, int size, bool withTrash, bool barSteps = true)
    {
        for (const QString& table : {kDocument, kDocArch, kFldTempl, kDocTrash}) {
            if (table == kDocTrash && !withTrash)
                continue;
            addTolerant(table, column, fieldType, size, barSteps);
        }
    }
    void drop(const QString& table, const char* column)
    {
        m_db.Connection().ExecSQL(SqlAlterTableDrop(table, QLatin1String(column), m_driver));
        step();
    }
    void retype(const QString& table, const char* column, int fieldType, int size)
    {
        m_db.Connection().ExecSQL(
            SqlAlterColumnType(table, QLatin1String(column), SqlColumnType(fieldType, size, m_driver), m_driver));
        step();
    }
    void standardFieldRow(const char* fieldName)
    {
        m_db.CreateDefaultDocFields(QLatin1String(fieldName));
        step();
    }
    // A document-shaped table with the columns "document" has now.
    void createFromDocumentColumns(const QString& table)
    {
        const auto columns = m_db.CreateFDQuery();
        columns->Open(kEmptyDocumentRow);
        m_db.CreateDocumentTable(columns.get(), table);
        columns->Close();
    }

    void version5FieldTable();
    void versions5To10FieldTable();
    void version5Templates();
    void versions5To6();
    void versions5To7();
    void versions5To11();
    void versions5To12(const DocumentColumnsProbe& probe);
    void versions5To14(const DocumentColumnsProbe& probe);

    TArchiveDB& m_db;
    IProgressWindow& m_progress;
    int m_oldVersion;
    TDBDriver m_driver;
};

void SchemaUpgrade::Run(const DocumentColumnsProbe& probe)
{
    if (m_oldVersion == 5)
        version5FieldTable();
    if (upTo(10))
        versions5To10FieldTable();
    if (m_oldVersion == 5)
        version5Templates();
    if (upTo(6))
        versions5To6();
    if (upTo(7))
        versions5To7();
    if (m_oldVersion == 7 || m_oldVersion == 8)
        addTolerant(QStringLiteral("tmpsystask"), "lockedby", ftWideString, 254);
    if (upTo(8)) {
        addTolerant(kDocPrtcl, "ixavers", ftWideString, 20);
        m_db.UpgradeOptionTable(&m_progress);
    }
    if (upTo(9)) {
        for (const QString& table : {kDocument, kDocArch, kFldTempl})
            addTolerant(table, "filehashmd5", ftWideString, 32);
        standardFieldRow("filehashmd5");
    }
    if (upTo(10)) {
        if (probe.receiptDate) {
            step(4);
        } else {
            for (const QString& table : {kDocument, kDocArch, kFldTempl})
                addTolerant(table, "receiptdate", ftDateTime);
            standardFieldRow("receiptdate");
            const QString pattern = QStringLiteral("UPDATE %0:s SET %1:s=%2:s WHERE %1:s IS NULL");
            for (const QString& table : {kDocument, kDocArch})
                Deferred << SafeFormat(pattern, {table, QStringLiteral("receiptdate"), QStringLiteral("createdate")});
        }
        addTolerant(kDocVers, "filehashmd5", ftWideString, 32);
    }
    if (upTo(11))
        versions5To11();
    if (upTo(12))
        versions5To12(probe);
    if (upTo(13)) {
        if (probe.blockchain)
            addTolerant(kDocVers, "blockchain", ftString, 80, false);
        step();
        if (m_oldVersion == 13)
            addTolerant(CompanionTableName(TArchiveCompanionTable::DocAudit), "attrchange", ftString, 250);
    }
    if (upTo(14))
        versions5To14(probe);
    CreateItemRecognitionTable(m_db);
    step();
    m_db.WriteDBInfoOptions(false);
}

void SchemaUpgrade::version5FieldTable()
{
    drop(kDocFld, "dbedittabsh");
    drop(kDocFld, "accessrights");
    add(kDocFld, "multiselect", ftBoolean);
    add(kDocFld, "zecase", ftSmallint);
    exec(QStringLiteral("UPDATE docfld SET zecase=0"));
    add(kDocFld, "valnew", ftWideString, 254);
    add(kDocFld, "valedit", ftWideString, 254);
    add(kDocFld, "seceditable", ftWideMemo, 240);
    add(kDocFld, "secvisible", ftWideMemo, 240);
    exec(QStringLiteral("UPDATE docfld SET secvisible=:parSecVis WHERE visible=:parVis"), {kNobody, QStringLiteral("F")});
    drop(kDocFld, "visible");
    exec(QStringLiteral("UPDATE docfld SET seceditable=:parSecEdit WHERE fieldname IN "
                        "(:parUserName,:parDocID,:parGUID,:parType,:parFtiUpt,:parClone,:parCreate)"),
         {kNobody, QStringLiteral("username"), QStringLiteral("docid"), QStringLiteral("docguid"),
          QStringLiteral("doctype"), QStringLiteral("ftiupdate"), QStringLiteral("clonegrp"),
          QStringLiteral("createdate")});
}

void SchemaUpgrade::versions5To10FieldTable()
{
    add(kDocFld, "uniqueval", ftBoolean, 0, Mode::Plain, false);
    exec(QStringLiteral("UPDATE docfld SET uniqueval=:par"), {QStringLiteral("F")});
    add(kDocFld, "styleex", ftWideString, 50);
    add(kDocFld, "comment", ftWideString, 254);
    exec(QStringLiteral("UPDATE docfld SET caption=:parNew WHERE caption=:parOld"),
         {QStringLiteral("{resstr:rsdfcFileHash}"), QStringLiteral("{resstr:rsdfcHashSum}")});
}

void SchemaUpgrade::version5Templates()
{
    add(kFldTempl, "templatetype", ftWideString, 10);
    add(kFldTempl, "secvisible", ftWideMemo, 240);
    add(kFldTempl, "showdlg", ftBoolean);
    const QString setType = QStringLiteral("UPDATE fldtempl SET templatetype=:parType WHERE templatename LIKE :parName");
    exec(setType, {QStringLiteral("SEARCHEX"), QStringLiteral("SearchEx.%")});
    exec(setType, {QStringLiteral("REPLACE"), QStringLiteral("ReplaceValues.%")});
    exec(QStringLiteral("UPDATE fldtempl SET templatetype={s DOC},templatename={s Standard} "
                        "WHERE templatename={s Default}"));
    add(kDocVers, "notes", ftWideMemo, 20);
}

void SchemaUpgrade::versions5To6()
{
    add(kDocPrtcl, "groupguid", ftWideString, 38);
    add(kDocPrtcl, "prtcltype", ftSmallint);
    retype(kDocPrtcl, "username", ftWideString, 60);
    retype(kDocPrtcl, "protocol", ftWideString, 254);
    add(kDocVers, "cmdusage", ftWideString, 30);
    m_db.CreateSysTaskTable();
    step();
    // The old index table is of no use any more; a failure to drop it does not matter.
    m_db.DropTable(QStringLiteral("INDEXER"));
    step();
}

void SchemaUpgrade::versions5To7()
{
    m_db.CreateCombinationTable();
    step();
    addTolerant(kDocument, "combincnt", ftInteger);
    standardFieldRow("combincnt");
    addTolerant(kFldTempl, "combincnt", ftInteger);
    if (m_db.TableExists(kDocArch))
        add(kDocArch, "combincnt", ftInteger);
    else {
        createFromDocumentColumns(kDocArch);
        step();
    }
    for (const char* column : {"mcbeforeappend", "mcafterappend", "mcbeforepost", "mcafterpost"})
        addTolerant(kFldTempl, column, ftWideString, 250);
}

void SchemaUpgrade::versions5To11()
{
    createFromDocumentColumns(kDocTrash);
    step(2);
    const QStringList key = m_db.Connection().GetKeyFieldNames(kDocVers);
    if (!key.contains(QStringLiteral("docid"), Qt::CaseInsensitive)) {
        try {
            m_db.Connection().ExecSQL(QStringLiteral("ALTER TABLE docvers ADD PRIMARY KEY(docid,docvers)"));
        } catch (const EZeError& e) {
            // Lookups by version still work without the key; SQLite cannot add one at all.
            WriteErrorLog(QStringLiteral("DB-Update, docvers ADD PRIMERY KEY: ") + e.message());
        }
    }
    step();
    addTolerant(kDocPrtcl, "filehashmd5", ftWideString, 32);
    addTolerant(kDocPrtcl, "revision", ftWideString, 32);
}

void SchemaUpgrade::versions5To12(const DocumentColumnsProbe& probe)
{
    if (!probe.rtfText)
        addToDocumentTables("rtftext", ftFmtMemo, 240, true, false);
    step();
    const QString noteLetter = DocTypeToChar(dctNote);
    const QString inDatabase =
        SafeFormat(QStringLiteral(" SET %s={s %s} WHERE %s={s %s}"),
                   {QStringLiteral("storemode"), QString(StoreModeToChar(dsmDB)), QStringLiteral("doctype"), noteLetter});
    const QString asLink =
        SafeFormat(QStringLiteral(" SET %s={s %s} WHERE %s<>{s %s}"),
                   {QStringLiteral("storemode"), QString(StoreModeToChar(dsmLink)), QStringLiteral("doctype"), noteLetter});
    for (const QString& table : {kDocument, kDocArch, kDocTrash}) {
        addTolerant(table, "storemode", ftWideString, 2);
        exec(QStringLiteral("UPDATE ") + table + inDatabase);
        exec(QStringLiteral("UPDATE ") + table + asLink);
    }
    addTolerant(kFldTempl, "storemode", ftWideString, 2);
    standardFieldRow("storemode");
    exec(QStringLiteral("UPDATE identno SET idname={lcase(idname)}"));
    exec(QStringLiteral("UPDATE docfld SET fieldname={lcase(fieldname)}"));
    exec(QStringLiteral("UPDATE itemlists SET itmname={lcase(itmname)}"));
    m_db.CreateAuditTable();
    step();
}

void SchemaUpgrade::versions5To14(const DocumentColumnsProbe& probe)
{
    addToDocumentTables("contactguid", ftGuid, 0, true);
    standardFieldRow("contactguid");
    if (m_driver == dbdAccess) {
        for (const QString& table : {kDocument, kDocArch})
            run(Mode::Tolerant, [this, &table] { m_db.Connection().ExecSQL(AccessContactIndexSql(table)); });
    }
    if (!probe.blockchain) {
        addToDocumentTables("blockchain", ftWideString, 80, true);
        standardFieldRow("blockchain");
        addTolerant(kDocVers, "blockchain", ftWideString, 80);
    }
    try {
        m_db.HistoryWriter().CreateTable(m_db);
    } catch (const EZeError&) {
        // A protocol table of an earlier, broken run is used as it is.
    }
    step();
    m_db.CopyDocprtclToHistory(false);
    step(12);
    m_progress.SetLabelBottom(QString());
    TApplDatabase* applDB = m_db.ApplDB();
    applDB->Upd_CopyTodoToScheduler(m_db);
    step(2);
    applDB->RefreshScheduler();
}

}  // namespace

void TArchiveDB::ConvertOldDB(quint8 version)
{
    ConfirmConvertOldDB(LoadResString(rsArchiveDatabase), DBFileName());
    if (!m_applDB || !m_applDB->GetConnected() || m_applDB->DBVersion() < 10)
        throw EZeError(LoadResString(rsApplDatabase) + QStringLiteral(": ") + LoadResString(rsDatabaseNotConnected));
    if (!noteDocumentsAccepted(*this))
        return;

    const int maximum = progressMaximum(version, DBDriver());
    const std::unique_ptr<IProgressWindow> progress =
        CreateProgressWindow(LoadResString(rsUpdatingProgress) + u' ' + QFileInfo(DBFileName()).fileName(), QString(),
                             maximum, false, false);
    progress->SetCaption(SafeFormat(LoadResString(rsUpdatingCaption), {LoadResString(rsArchiveDatabase)}));
    progress->Show();
    WaitCursor wait;

    const DocumentColumnsProbe probe = probeDocumentColumns(*this);
    TFDConnection& connection = Connection();
    // Firebird cannot use a column in the transaction that added it; MS Access has no
    // transactions for schema changes. Both keep what a failed run did, which a second run passes.
    const bool transaction = DBDriver() != dbdAccess && DBDriver() != dbdFBSrv;
    if (transaction)
        connection.StartTransaction();
    SchemaUpgrade upgrade(*this, *progress, version);
    try {
        upgrade.Run(probe);
        if (transaction)
            connection.Commit();
    } catch (...) {
        if (connection.InTransaction()) {
            try {
                connection.Rollback();
            } catch (const EZeError& e) {
                // The step's error is the one to report.
                WriteErrorLog(QStringLiteral("TArchiveDB.ConvertOldDB: ") + e.message());
            }
        }
        throw;
    }

    DBWriteProtocol(LoadResString(rsConvertOldDBTitle) + QStringLiteral(" DBVersion") +
                        SafeFormat(QStringLiteral(" %d -> %d"), {int(version), kArchiveDBVersion}),
                    jtDataModified);
    for (const QString& sql : upgrade.Deferred) {
        try {
            connection.ExecSQL(sql);
        } catch (const EZeError& e) {
            ShowErrorMessage(sql + u'\n' + e.message());
            break;
        }
    }
    Reconnect();
    progress->SetPosition(maximum);
    if (version <= 10 && TConfiguration::CurrUsingGermanResources())
        MessageDlgTitled(nullptr, LoadResString(rsUpgradeFileAttributes),
                         LoadResString(rsUpgradeFileHashBenefit) + QStringLiteral("\n\n") +
                             LoadResString(rsRunDataMaintenance),
                         TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                         kHelpFileAttributes, TMsgDlgBtn::mbOK);
}

}  // namespace zv
