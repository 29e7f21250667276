// What the archive answers about its write-once modes.

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include <QScopeGuard>

#include "archive/archive_db.h"
#include "archive/archive_db_fields.h"
#include "archive/archive_document.h"
#include "archive/worm_texts.h"
#include "database/application/appl_upgrade.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attrs.h"
#include "database/sql_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/files/zip_archive.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

// Switches the archive between its write-once modes and answers which functions a mode forbids.
// The mode lives twice, as a stored option and as m_wormMode, and the activations check both,
// because the option can change while the member still holds the older value. RDX retention needs
// a date-time column in the document tables and can be switched off again. Audit-proof mode
// instead walks through the documents of both tables and writes an audit row for each. Both
// activations run their checks, questions and password prompt before they write the option.
ZV_RESTEXT(rsWormFunctionNotPossible, "Diese Funktion ist in einem %s-Archiv nicht möglich.");
ZV_RESTEXT(rsWormNotActive, "%s ist nicht aktiviert.");
ZV_RESTEXT(rsWormFieldExists, "Das Datenfeld \"%s\" ist bereits vorhanden.");
ZV_RESTEXT(rsWormArchivedUntil, "Archiviert bis");
ZV_RESTEXT(rsWormReactivation, "Das Deaktivieren und erneute Aktivieren ist nicht zulässig.");
ZV_RESTEXT(rsWormCannotRunNow, "Die Funktion \"%s\" kann jetzt nicht ausgeführt werden.");
ZV_RESTEXT(rsWormConfirmHelp, "Klicken Sie bitte auf <a href=\"helpcontext:%d\">Hilfe</a> und beachten Sie die "
                              "Funktionsweise für diesen Archivierungsmodus.");
ZV_RESTEXT(rsWormIrreversible, "Diese Funktion kann nicht rückgängig gemacht werden.");
ZV_RESTEXT(rsWormActivateForGood, "Unwiderruflich a&ktivieren");
ZV_RESTEXT(rsWormWriteOption, "Write option...");
ZV_RESTEXT(rsWormWriteProtocol, "Write Protocol...");
ZV_RESTEXT(rsWormOpening, "Öffnen");
ZV_RESTEXT(rsWormHashDiffers, "real file hash <> field %s (%s)");
ZV_RESTEXT(rsWormDocFileNotFound, "Die Dokumentdatei \"%s\" wurde nicht gefunden.");

namespace {

constexpr int kHelpGoBDLocked = 2310;
constexpr int kHelpQueuedSysTasks = 90015;
// Option, progress and open steps beyond the rows of the two tables.
constexpr int kAuditProofExtraSteps = 8;
// One step for the option, one for the protocol and three for opening each of the two tables make
// up the eight extra steps: 1 + 1 + 2 * 3.
constexpr int kOpenSteps = 3;

const QString kWormModeOption = QStringLiteral("WORM-Mode");
const QString kRdxRetention = QStringLiteral("RdxRetention");
const QString kAuditProof = QStringLiteral("AuditProof");
const QString kFileLastAccess = QStringLiteral("filelastaccess");
const QString kFileHash = QStringLiteral("filehashmd5");
const QString kNobody = QStringLiteral("(Nobody)");
const QString kCrLf = QStringLiteral("\r\n");

bool sameText(const QString& a, const QString& b)
{
    // Option values and field names are compared without regard to case, so "auditproof" counts as
    // "AuditProof".
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString adminFooter()
{
    // Without a configuration the dialogs simply get an empty footer.
    const TConfiguration* config = Configuration();
    return config ? config->ErrorMessageEx : QString();
}

// An information dialog on the state of a mode, with the administrator's footer.
void showModeState(const QString& title, const ResText& pattern, const QString& mode, int helpContext)
{
    MessageDlgFull(nullptr, title, SafeFormat(LoadResString(pattern), {mode}), {}, adminFooter(),
                   TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                   TMsgDlgBtn::mbOK, helpContext);
}

QString quotedRdxMode()
{
    return u'"' + LoadResString(rsWormRdxMode) + u'"';
}

// The definition "filelastaccess" gets under RDX WORM retention: everyone sees it, nobody edits it.
TFieldDefValues retentionEndDefinition()
{
    TFieldDefValues values;
    values.FieldName = kFileLastAccess;
    values.Caption = LoadResString(rsWormArchivedUntil);
    values.EditStyle = dbesDate;
    values.SecureEditable = kNobody;
    return values;
}

// The document-shaped tables that lack the date-time column. A column of the name that holds no
// date and time, in any of them, is refused.
QStringList tablesLackingDateTimeColumn(TFDConnection& connection, TDBDriver driver, const QString& columnName)
{
    QStringList lacking;
    for (const QString& table : DocumentColumnTables()) {
        TFDQuery query(&connection);
        // The condition 1=0 returns the columns without any row, so a large table costs no more
        // than an empty one.
        query.Open(SafeFormat(QStringLiteral("SELECT * FROM %s WHERE 1=0"), {FullyQualifiedTableName(table, driver)}));
        const TField* field = query.FindField(columnName);
        // Each table has three outcomes: a missing column puts it on the list, a date-time column
        // passes, and another type throws. The activation calls this before its transaction, so a
        // refusal leaves the tables as they were.
        if (!field)
            lacking << table;
        else if (!IsDateTimeField(*field))
            throw EZeError(SafeFormat(LoadResString(rsWormFieldExists), {columnName}));
    }
    return lacking;
}

}  // namespace

void TArchiveDB::readWormMode()
{
    // An empty or unknown option value counts as no mode.
    const QString mode = ReadOption(kWormModeOption);
    if (sameText(mode, kRdxRetention))
        m_wormMode = wormRdxRetention;
    else if (sameText(mode, kAuditProof))
        m_wormMode = wormAuditProof;
    else
        m_wormMode = wormNone;
}

bool TArchiveDB::HasGoBDMode(bool showMessage)
{
    // The overload without arguments decides; this one adds the message, and only when the answer
    // is yes.
    const bool result = HasGoBDMode();
    if (result && showMessage)
        MessageDlgTitled(nullptr, UpperFirstChar(LoadResString(rsLocked)),
                         SafeFormat(LoadResString(rsWormFunctionNotPossible), {LoadResString(rsWormGoBD)}),
                         TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                         kHelpGoBDLocked);
    return result;
}

bool TArchiveDB::UseRetentionPeriods() const
{
    // Either source is enough: the configuration switch or the RDX mode. Without a configuration
    // the mode alone decides.
    const TConfiguration* config = Configuration();
    return (config && config->RetentionPeriod) || m_wormMode == wormRdxRetention;
}

bool TArchiveDB::AllowDeleteField(const QString& fieldName)
{
    // A refusal by the base class is final. Beyond that, the column with the retention end cannot
    // be deleted while RDX retention is active.
    if (!TAdaptableDatabase::AllowDeleteField(fieldName))
        return false;
    return !(m_wormMode == wormRdxRetention && sameText(fieldName, kFileLastAccess));
}

// A return of false means that a check or a prompt ended the activation before the option or a
// column was written. Failures from the table check onwards reach the caller as exceptions.
bool TArchiveDB::ActivateRdxWormRetentionMode()
{
    const QString mode = ReadOption(kWormModeOption);
    // Audit-proof mode is for good: its option is never overwritten. Another workstation may have
    // switched it on since this one opened the archive.
    if (sameText(mode, kAuditProof))
        m_wormMode = wormAuditProof;
    if (HasGoBDMode(true))
        return false;
    if (sameText(mode, kRdxRetention)) {
        showModeState(LoadResString(rsWormRdxTitle), rsWormAlreadyActive, quotedRdxMode(), kHelpRdxWorm);
        return false;
    }
    // Pending edits have to be settled first, because the document query is closed further down.
    if (!QueryDocCheckBrowseState(dsoPost))
        return false;
    if (!CanClose()) {
        ShowFtiUpdateBusy(nullptr, false);
        return false;
    }
    if (AdminPasswordRequired() && !AskAdminPassword(QString(), true))
        return false;
    // The tables decide, not the query's select list, which may leave columns out.
    TFDConnection& connection = Connection();
    const QStringList lacking = tablesLackingDateTimeColumn(connection, DBDriver(), kFileLastAccess);
    // True as soon as one table has the column. With three tables, three lacking gives 3 < 3, so
    // the field is created; one lacking gives 1 < 3, so that single column is added; none lacking
    // adds nothing.
    const bool fieldExists = lacking.size() < DocumentColumnTables().size();

    const TFieldDefValues definition = retentionEndDefinition();
    TFieldAttrs* fieldList = FieldAttrs();
    // Remembered before AddDocumentField can extend the list, so that the error path removes a
    // definition added here but not one that existed before.
    const bool definedBefore = fieldList && fieldList->GetDBFieldByName(kFileLastAccess);
    // Declared outside the try block so that the handler can tell whether the transaction was
    // started at all; closing the query may already fail.
    std::optional<OwnTransaction> transaction;
    bool committed = false;
    try {
        m_queryDoc->Close();
        transaction.emplace(connection, QStringLiteral("TArchiveDB.ActivateRdxWormRetentionMode"));
        if (!fieldExists)
            AddDocumentField(kFileLastAccess, definition.Caption, ftDateTime, 0, definition.EditStyle,
                             definition.SecureVisible, definition.SecureEditable, definition.ShowInSearchMenu);
        else if (!lacking.isEmpty())
            // An earlier activation on MariaDB kept the columns it added before failing: the
            // rest of them now, the definition with the existing field below.
            AddDocumentColumns(connection, DBDriver(), lacking, kFileLastAccess, ftDateTime, 0);
        // The option is written in the same transaction as the columns, so a rollback takes the
        // option back as well.
        WriteOption(kWormModeOption, kRdxRetention);
        transaction->Commit();
        // From here on an error no longer undoes the activation: the option is stored, the member
        // follows, and the handler leaves the field definition in the list.
        committed = true;
        m_wormMode = wormRdxRetention;
        // A newly created column holds no dates and got its definition from AddDocumentField. A
        // column that existed is emptied and its definition replaced.
        if (fieldExists) {
            // Dates written before belong to no retention of this mode.
            for (const char* table : {"document", "docarch"})
                connection.ExecSQL(SafeFormat(QStringLiteral("UPDATE %s SET %s=NULL"),
                                              {QString::fromLatin1(table), kFileLastAccess}));
            // An index of -1 stands for two cases, no list at all or a list without this field.
            // The first writes the definition record directly to the table, the second adds it
            // through the list.
            const int index = fieldList ? fieldList->GetDBFieldIndex(kFileLastAccess) : -1;
            if (index >= 0)
                fieldList->EditDBField(index, definition, &connection);
            else if (fieldList)
                fieldList->AddDBField(definition, &connection);
            else
                TFieldAttrs::WriteFieldDefRecord(connection, FullyQualifiedTableName(FieldAttrsTableName()), {},
                                                 definition);
        }
        DBWriteProtocol(SafeFormat(LoadResString(rsWormActivated), {LoadResString(rsWormRdxProtocol)}), jtInfo);
        m_queryDoc->Open();
    } catch (...) {
        // Rolls back only a transaction begun here; one that was already running belongs to the
        // caller. After the commit InTransaction no longer reports this one, so nothing is rolled
        // back.
        if (transaction && transaction->Own() && connection.InTransaction())
            connection.Rollback();
        // A definition whose row went with the rollback does not stay in the list either.
        if (fieldList && !definedBefore && !committed)
            fieldList->DeleteDBField(kFileLastAccess, false);
        // The caller gets the first error.
        try {
            // The query was closed above, so it is opened again on the error path too. A second
            // failure goes to the log and does not replace the first.
            m_queryDoc->Open();
        } catch (const std::exception& error) {
            WriteErrorLog(QStringLiteral("TArchiveDB.ActivateRdxWormRetentionMode: ") + QString::fromUtf8(error.what()));
        }
        // The inner handler has ended by now, so this rethrows the error that led into the outer
        // one.
        throw;
    }
    return true;
}

bool TArchiveDB::DeactivateRdxWormRetentionMode()
{
    // The stored option decides here, not m_wormMode.
    if (!sameText(ReadOption(kWormModeOption), kRdxRetention)) {
        showModeState(LoadResString(rsWormRdxTitle), rsWormNotActive, quotedRdxMode(), kHelpRdxWorm);
        return false;
    }
    if (AdminPasswordRequired() && !AskAdminPassword(QString(), true))
        return false;
    // An empty value matches neither mode name in readWormMode and so means no mode. The column
    // and its dates stay; if they are still there at the next activation, it takes the path for an
    // existing field and clears the dates.
    WriteOption(kWormModeOption, QString());
    DBWriteProtocol(SafeFormat(LoadResString(rsWormDeactivated), {LoadResString(rsWormRdxProtocol)}), jtInfo);
    // Set last, so an exception from the two writes above leaves the member unchanged.
    m_wormMode = wormNone;
    return true;
}

bool TArchiveDB::ActivateAuditProofMode()
{
    TFDConnection& connection = Connection();
    // A single row in docaudit is enough to refuse, whatever the option says now. Activation
    // writes such rows for the documents, so they tell of an earlier one.
    if (connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docaudit")).toInt() > 0)
        throw EZeError(LoadResString(rsWormReactivation));
    if (m_wormMode != wormNone)
        throw EZeError(LoadResString(rsWormNotPossible));
    const QString goBDMode = LoadResString(rsWormGoBDMode);
    const int queued = SysTaskCount(0, false);
    if (queued >= 1) {
        MessageDlgText(nullptr,
                       SafeFormat(LoadResString(rsArchiveQueuedSysTasks), {queued}) + kCrLf +
                           SafeFormat(LoadResString(rsWormCannotRunNow), {goBDMode}),
                       TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                       kHelpQueuedSysTasks);
        return false;
    }
    // The member was already tested above. Reading the option also catches a mode that was stored
    // while m_wormMode here still said none.
    if (sameText(ReadOption(kWormModeOption), kAuditProof)) {
        showModeState(goBDMode, rsWormAlreadyActive, goBDMode, kHelpGoBDMode);
        return false;
    }
    const bool adminRequired = AdminPasswordRequired();
    if (adminRequired && !AskAdminPassword(QString(), true))
        return false;
    const QString question = SafeFormat(LoadResString(rsWormConfirmHelp), {kHelpGoBDMode}) + kCrLf +
                             LoadResString(rsWormIrreversible);
    const QString footer = adminRequired ? kCrLf + LoadResString(rsAdminRightsRequired) : QString();
    // Cancel is the default button, and any answer other than mrYes leaves the archive as it is.
    if (ShowTaskMessageDlg(nullptr, goBDMode, question, {}, footer, TMsgDlgType::mtConfirmation,
                           TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp},
                           {LoadResString(rsWormActivateForGood)}, TMsgDlgBtn::mbCancel, kHelpGoBDMode) != mrYes)
        return false;

    // Negative counts are taken as 0 so that they cannot shorten the progress range. With 120
    // documents and 30 archived ones the window gets 120 + 30 + 8 = 158 steps.
    const int documents = std::max(DocCountTotal(), 0);
    const int archived = std::max(DocArchCountTotal(), 0);
    // The walk below reuses the user's document query, so its SQL, table source, open state and
    // fetch limit setting are kept for the guard to put back.
    const QString keptSql = m_queryDoc->SQL();
    const TDocTableSource keptSource = m_docTableSource;
    const bool wasOpen = m_queryDoc->Active();
    const bool keptIgnoreMaxRecords = m_ignoreMaxRecords;
    // Once the option reads back as written the archive is audit-proof, whatever fails later.
    bool modeWritten = false;
    // The walk opens the query without the fetch limit and the row filter.
    bool walked = false;
    std::unique_ptr<IProgressWindow> progress =
        CreateProgressWindow(QString(), QString(), documents + archived + kAuditProofExtraSteps, false, false);
    progress->SetCaption(SafeFormat(LoadResString(rsWormActivateCaption), {goBDMode}));
    if (documents + archived > 0)
        progress->Show();
    // Controls bound to the query do not follow the walk from row to row. The guard enables them
    // again.
    m_queryDoc->DisableControls();
    // Runs on every way out from here: the early return, an exception and success. It captures by
    // reference, so it sees modeWritten and walked as they are at that moment.
    const auto restore = qScopeGuard([&] {
        if (modeWritten)
            m_wormMode = wormAuditProof;
        m_ignoreMaxRecords = keptIgnoreMaxRecords;
        m_queryDoc->EnableControls();
        progress.reset();
        // If the walk never opened the query and source and SQL are unchanged, the query is left
        // alone and keeps its rows and position.
        if (!walked && m_docTableSource == keptSource && m_queryDoc->SQL() == keptSql)
            return;
        // An exception that leaves a scope guard's destructor would end the program, so a failed
        // restore is logged instead.
        try {
            m_queryDoc->Close();
            ChangeDocTableSource(keptSource, false);
            m_queryDoc->SetSQL(keptSql);
            if (wasOpen && !keptSql.isEmpty())
                m_queryDoc->Open();
        } catch (const std::exception& error) {
            WriteErrorLog(QStringLiteral("TArchiveDB.ActivateAuditProofMode: ") + QString::fromUtf8(error.what()));
        }
    });

    progress->SetLabelTop(LoadResString(rsWormWriteOption));
    WriteOption(kWormModeOption, kAuditProof);
    progress->Step();
    // If the option does not read back as written, the activation stops before any document is
    // touched, and the guard leaves m_wormMode as it was.
    if (!sameText(ReadOption(kWormModeOption), kAuditProof))
        return false;
    modeWritten = true;
    progress->SetLabelTop(LoadResString(rsWormWriteProtocol));
    DBWriteProtocol(SafeFormat(LoadResString(rsWormActivated), {goBDMode}), jtInfo);
    progress->Step();

    for (const TDocTableSource source : {dtsDocument, dtsDocArchive}) {
        const QString table = DocTableNameFromType(source);
        const int count = source == dtsDocument ? documents : archived;
        progress->SetLabelTop(SafeFormat(LoadResString(rsWormUpdatingTable), {table}));
        progress->SetLabelBottom(LoadResString(rsWormOpening));
        m_queryDoc->Close();
        ChangeDocTableSource(source, false);
        m_queryDoc->SetSQL(SafeFormat(QStringLiteral("SELECT %s FROM %s"), {m_queryDoc->FieldNamesForSelect(), table}));
        // Every document gets its row: none is left out by the fetch limit or the user's row
        // access filter.
        m_ignoreMaxRecords = true;
        // Set before Open, so that a failing Open also leads to the full restore.
        walked = true;
        m_queryDoc->Open();
        m_queryDoc->SetFiltered(false);
        progress->Step(kOpenSteps);
        int row = 0;
        // CurrDocument in the method called below refers to the row this loop stands on, so the
        // query must not be moved elsewhere during the walk.
        for (m_queryDoc->First(); !m_queryDoc->Eof(); m_queryDoc->Next()) {
            progress->SetLabelBottom(SafeFormat(LoadResString(rsProgressCount), {++row, count}));
            ActivateAuditProofMode_CurrDoc();
            progress->Step();
        }
    }
    // Also covers an archive without documents, where the method for the single document never ran
    // and so never set the mode.
    m_wormMode = wormAuditProof;
    return true;
}

// Writes the audit row for the current document. A missing digest or a stored hash that differs
// does not stop the walk; it is noted in the comment of that row.
void TArchiveDB::ActivateAuditProofMode_CurrDoc()
{
    TArchiveDocument& doc = CurrDocument();
    // This one digest serves the update, the comparison and the audit row, so all three speak of
    // the same file content.
    const QString digest = doc.RealFileHash();
    QString comment;
    if (digest.isEmpty()) {
        // Without a digest the attributes are not updated, and the comment says that the hash is
        // empty. The file name is added if the link to the file is not in order.
        comment = SafeFormat(LoadResString(rsIsEmpty), {FieldCaption(QStringLiteral("filehash"))});
        if (!doc.LinkOk())
            comment += u' ' + SafeFormat(LoadResString(rsWormDocFileNotFound), {doc.FileName()});
    } else {
        // The update posts the row: outside audit-proof mode that post neither writes revision
        // rows nor meets the refusals of the mode. The mode comes back whatever happens.
        m_wormMode = wormNone;
        // The guard ends with this branch, so the mode is back before the audit row is written,
        // even if the update throws.
        const auto backToAuditProof = qScopeGuard([this] { m_wormMode = wormAuditProof; });
        doc.UpdateAttributesFromFile(QStringLiteral("ActivateAuditProofMode"), false, digest, true);
        // Read back from the document after the update: if the field still holds another value,
        // the comment names the field and that value, while the audit row carries the real digest.
        const QString stored = doc.GetFieldValue(kFileHash);
        if (stored != digest)
            comment = SafeFormat(LoadResString(rsWormHashDiffers), {kFileHash, stored});
    }
    // In the branch without a digest no guard has run; this line makes sure that audit-proof mode
    // is set when the audit row is written.
    m_wormMode = wormAuditProof;
    doc.WriteAuditLog(adlExisting, digest, {}, {}, comment, {});
}

}  // namespace zv
