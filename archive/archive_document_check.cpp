// The audit check of the current document: its revision trail, the stored versions the trail
// names, and its file now, reported line by line.

#include <algorithm>
#include <exception>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariant>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/doc_file_attributes.h"
#include "database/history_writer.h"
#include "database/record_routines.h"
#include "database/sql_helpers.h"
#include "foundation/date_text.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_kinds.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

// Placeholders are filled through SafeFormat, so the number and kind of the %s and %d marks must
// match the argument lists in Auditing.
ZV_RESTEXT(rsAuditCheckUrl, "Für einen Internetlink (URL %s) ist keine Revision möglich.");
ZV_RESTEXT(rsAuditCheckNotLogged, "Das Dokument wurde im Revisions-Log nicht erfasst.");
ZV_RESTEXT(rsAuditCheckNotConfirmable,
           "GoBD-Test nicht möglich, die Unveränderbarkeit kann nicht bestätigt werden.");
ZV_RESTEXT(rsAuditCheckHeading, "Revision für Dokument %s");
ZV_RESTEXT(rsAuditCheckHistory, "Prüfe Dokumentenhistorie");
ZV_RESTEXT(rsAuditCheckRowNotAuthentic, "Authentizität des Logeintrags kann nicht bestätigt werden (%d).");
ZV_RESTEXT(rsAuditCheckUnchangedBefore, "Datei war vor Ausführung der Systemfunktion \"%s\" unverändert.");
ZV_RESTEXT(rsAuditCheckPrevHashMissing, "Datei-Hash vor Ausführung von \"%s\" wurde nicht gespeichert.");
// Appended directly to the text before it, which is why it begins with a blank.
ZV_RESTEXT(rsAuditCheckPrevHashUncheckable, " Es kann nicht geprüft werden, ob die Datei zuvor unverändert war.");
ZV_RESTEXT(rsAuditCheckPrevHashDiffers, "Datei-Hash stimmt nicht mit vorherigem Wert überein.");
ZV_RESTEXT(rsAuditCheckUnknownChangeBefore, "Unbekannte Dateiänderung vor Ausführung von \"%s\".");
// This text and the next three are fragments joined around a type caption and a quoted file name:
// caption, ". Unveränderte Version ist aber in ", the name, " archiviert." Leading dots and blanks
// are part of the sentence and must survive a change of wording.
ZV_RESTEXT(rsAuditCheckReplacedKept, ". Unveränderte Version ist aber in ");
ZV_RESTEXT(rsAuditCheckReplacedVersionChanged, ". Die archivierte Version in ");
ZV_RESTEXT(rsAuditCheckArchived, " archiviert.");
ZV_RESTEXT(rsAuditCheckAlsoChanged, " ist ebenfalls verändert.");
ZV_RESTEXT(rsAuditCheckOriginalMissing, ". Die ursprüngliche Datei ist auch nicht als Dokumentversion vorhanden.");
// The indexed placeholders let a translation reorder the values; the callers pass the kind of
// file, the hash computed now, and the recorded hash, in that order.
ZV_RESTEXT(rsAuditCheckChanged, "%0:s wurde verändert. Aktueller Hash: %1:s, letzter gültiger Hash %2:s");
ZV_RESTEXT(rsAuditCheckDocVersion, "Dokumentversion");
ZV_RESTEXT(rsAuditCheckDocFile, "Dokumentdatei");
ZV_RESTEXT(rsAuditCheckAttributesChanged, "Dokumentattribute wurden geändert.");
ZV_RESTEXT(rsAuditCheckInitialCaptures, "Es sind %d statt 1 initialen Dokumentenerfassung vorhanden.");
ZV_RESTEXT(rsAuditCheckIncomplete, "Das Log ist unvollständig");
ZV_RESTEXT(rsAuditCheckCurrent, "Prüfe aktuelles Dokument...");
ZV_RESTEXT(rsAuditCheckFileNotFound, "Die Dokumentdatei \"%s\" wurde nicht gefunden.");
ZV_RESTEXT(rsAuditCheckRowNotFound, "Der Datensatz mit Schlüsselnummer %d wurde nicht gefunden.");
ZV_RESTEXT(rsAuditCheckHashFromProtocol, "Hash aus Protokoll ");
ZV_RESTEXT(rsAuditCheckUnchangedSince, "Die Dokumentdatei wurde seit dem Ereignis \"%s\" vom %s nicht geändert.");
ZV_RESTEXT(rsAuditCheckJBig2, "Das JBIG2-Komprimierungsverfahren ist für die Dokumentenarchivierung ungeeignet.");
ZV_RESTEXT(rsAuditCheckBlockchain, "Blockchain-Transaktion hinterlegt, erweiterte Prüfung mit \"%s\" möglich.");
ZV_RESTEXT(rsAuditCheckBlockchainName, "Blockchain-Revision");
ZV_RESTEXT(rsAuditCheckVerdict, "Fertig. Prüfung mit %d Verstößen %s.");
ZV_RESTEXT(rsAuditCheckFailed, "fehlgeschlagen");
ZV_RESTEXT(rsAuditCheckPassed, "bestanden");

namespace {

const QString kAuditTable = QStringLiteral("docaudit");
// The version table contains a column of the same name, which holds the version number;
// versionFileByNumber uses both.
const QString kVersionTable = QStringLiteral("docvers");
const QString kDocID = QStringLiteral("docid");
const QString kRevID = QStringLiteral("revid");
const QString kFileHash = QStringLiteral("filehashmd5");
const QString kFileName = QStringLiteral("filename");
// The marker in the common files folder that lets the check repair archived documents.
const QString kRepairMarker = QStringLiteral("repairgobd.fix");
// The texts of the archiving entry in the protocol, in either language of the program.
const QString kArchivedEntries[] = {QStringLiteral("Dokument archiviert"), QStringLiteral("Document stored")};

const QChar kCheckMark(0x2714);
const QChar kWarningSign(0x26A0);
const QChar kInfoSign(0x24D8);

QString fileNameOnly(const QString& fileName)
{
    return QFileInfo(fileName).fileName();
}

QString fieldText(TDataSet& dataSet, const QString& name)
{
    return dataSet.FieldByName(name).AsString();
}

// The report and the state of one check.
class AuditReport {
public:
    // Lines are appended to the caller's list as they arise, so whatever was reported before an
    // exception stays there. The list must outlive the report.
    explicit AuditReport(QStringList& output) : m_output(output) {}

    TAuditStatus status() const { return m_status; }
    int violations() const { return m_violations; }

    // A finding: its symbol, a blank and the text; the status rises to the line's.
    void add(TAuditStatus lineStatus, const QString& text)
    {
        // Hints and the other intermediate states keep the info sign and leave the violation
        // counter alone; auditUnknown and auditViolation are what raise the counter.
        QChar symbol = kInfoSign;
        if (lineStatus == auditUnknown || lineStatus == auditViolation) {
            symbol = kWarningSign;
            ++m_violations;
        } else if (lineStatus == auditNone || lineStatus == auditOk) {
            symbol = kCheckMark;
        }
        m_output << symbol + QStringLiteral(" ") + text;
        raise(lineStatus);
    }
    void violation(const QString& text) { add(auditViolation, text); }
    // A good state: a check mark, the status stays.
    void confirm(const QString& text) { m_output << kCheckMark + QStringLiteral(" ") + text; }
    // A line without symbol.
    void plain(const QString& text) { m_output << text; }
    // Taking the maximum means a later good line cannot lower the status again. It relies on the
    // enumerators of TAuditStatus being declared in rising order of severity.
    void raise(TAuditStatus atLeast) { m_status = std::max(m_status, atLeast); }

    // Hash the document's file must have now, as far as the trail has been accepted. It differs
    // from previousHash after a replacement whose original could not be proven: previousHash moves
    // on, this one stays.
    QString lastValidHash;
    // The trail row that lastValidHash came from; -1 until a row has been accepted. The check of
    // the current file looks this row up again.
    int lastValidRevID = -1;
    // Hash in the latest row that describes the document's own file and has one; the next system
    // function's "before" hash is compared with it.
    QString previousHash;
    int initialCaptures = 0;
    // Keeps repeated attribute changes down to a single line in the report.
    bool attributeLineWritten = false;

private:
    QStringList& m_output;
    TAuditStatus m_status = auditOk;
    int m_violations = 0;
};

// The file of a stored version of the document whose row carries the hash; empty when none does.
QString versionFileByHash(TFDConnection& connection, int docID, const QString& hash)
{
    // Table and column names are formatted into the statement, while docid and hash travel as
    // parameters. A query without a result yields a null value, which toString turns into an empty
    // text.
    return connection
        .ExecSQLScalar(SafeFormat(QStringLiteral("SELECT %s FROM %s WHERE %s=:parDocID AND %s=:parHash"),
                                  {kFileName, kVersionTable, kDocID, kFileHash}),
                       {docID, hash})
        .toString();
}

QString versionFileByNumber(TFDConnection& connection, int docID, int version)
{
    return connection
        .ExecSQLScalar(SafeFormat(QStringLiteral("SELECT %s FROM %s WHERE %s=:parDocID AND %s=:parVersion"),
                                  {kFileName, kVersionTable, kDocID, QStringLiteral("docvers")}),
                       {docID, version})
        .toString();
}

// The caption of a stored row type; a number outside the known types gets the caption of an
// undefined type.
QString typeCaption(int revType)
{
    return AuditLogTypeCaption(revType >= adlNone && revType <= adlVersDiff ? TAuditLogType(revType) : adlNone);
}

// A folder of that name counts as missing too, because isFile is false for it.
bool fileIsThere(const QString& fileName)
{
    return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

// The row's seal computed again from its stored values, as the audit writer made it.
bool rowAuthentic(TDataSet& row, int docID)
{
    // The order of the joined values and the cut to 30 characters must match the writer's, or
    // intact rows would be reported as not authentic. The cut applies to the joined text: with
    // revid 12, two characters go to the number and 28 remain for fileinfo and attrchange.
    const QString seal = THistoryWriter::ComputeAuditHash(
        row.FieldByName(QStringLiteral("createdate")).AsDateTime(), QString::number(docID),
        fieldText(row, kFileHash) + fieldText(row, QStringLiteral("filehashprev")) +
            fieldText(row, QStringLiteral("attrhashmd5")),
        fieldText(row, QStringLiteral("username")),
        (fieldText(row, kRevID) + fieldText(row, QStringLiteral("fileinfo")) +
         fieldText(row, QStringLiteral("attrchange")))
            .left(30),
        row.FieldByName(QStringLiteral("revtype")).AsInteger(), true);
    return seal == fieldText(row, QStringLiteral("audithash"));
}

}  // namespace

// Expects auditLog to hold this document's trail from oldest to newest, since each row is judged
// by the state the rows before it left. The cursor is moved and not restored, and the repair
// branch may write a new trail row. Returns auditNone where no audit applies, auditViolation for
// an empty trail, auditUnknown after an exception, and otherwise the highest status reached.
TAuditStatus TArchiveDocument::Auditing(QStringList& output, TFDQuery& auditLog)
{
    AuditReport report(output);
    if (!m_owner.HasGoBDMode()) {
        report.plain(LoadResString(rsAuditCheckNoGoBD));
        return auditNone;
    }
    const QString fileName = FileName();
    if (IsWebUrl(fileName)) {
        report.plain(SafeFormat(LoadResString(rsAuditCheckUrl), {fileName}));
        return auditNone;
    }
    try {
        // Without a single row there is nothing to compare the file with, so the check ends here,
        // before the heading and without a verdict line.
        if (auditLog.IsEmpty()) {
            report.violation(LoadResString(rsAuditCheckNotLogged) + u' ' + LoadResString(rsAuditCheckNotConfirmable));
            return auditViolation;
        }
        const int docID = DocID();
        TFDConnection& connection = m_owner.Connection();

        report.plain(SafeFormat(LoadResString(rsAuditCheckHeading), {fileName}));
        report.plain(QString());
        report.plain(LoadResString(rsAuditCheckHistory) + QStringLiteral("..."));

        // One pass carries the expected hashes forward in the report. A row whose seal fails is
        // reported and still evaluated, so the findings of later rows are not lost.
        for (auditLog.First(); !auditLog.Eof(); auditLog.Next()) {
            const int revID = auditLog.FieldByName(kRevID).AsInteger();
            const int revType = auditLog.FieldByName(QStringLiteral("revtype")).AsInteger();
            const QString caption = typeCaption(revType);
            const QString rowHash = fieldText(auditLog, kFileHash);
            const QString rowPrevHash = fieldText(auditLog, QStringLiteral("filehashprev"));
            if (!rowAuthentic(auditLog, docID))
                report.violation(SafeFormat(LoadResString(rsAuditCheckRowNotAuthentic), {revID}));

            // A range test on the enumerators: the types from adlNew to adlComment set the hash
            // the file is expected to have afterwards. Inserting a type into TAuditLogType inside
            // this range changes what is accepted here.
            if (revType >= adlNew && revType <= adlComment) {
                report.lastValidHash = rowHash;
                report.lastValidRevID = revID;
                if (revType == adlNew || revType == adlExisting)
                    ++report.initialCaptures;
                // Types from adlOCR on also record the hash found before the function ran. If the
                // row before ended with hash A, a recorded A confirms the file, an empty value
                // gives a hint, and any other value means the file changed between the two events.
                if (revType >= adlOCR) {
                    if (rowPrevHash == report.previousHash)
                        report.confirm(SafeFormat(LoadResString(rsAuditCheckUnchangedBefore), {caption}));
                    else if (rowPrevHash.isEmpty())
                        report.add(auditHint, SafeFormat(LoadResString(rsAuditCheckPrevHashMissing), {caption}) +
                                                  LoadResString(rsAuditCheckPrevHashUncheckable));
                    else
                        report.violation(LoadResString(rsAuditCheckPrevHashDiffers) + u' ' +
                                         SafeFormat(LoadResString(rsAuditCheckUnknownChangeBefore), {caption}));
                }
            } else if (revType == adlFileReplaced && !report.lastValidHash.isEmpty()) {
                // A replacement is acceptable if the content it displaced survives as a stored
                // version, so the search uses the last valid hash and not the row's own. When no
                // valid hash is known yet, the row falls through to the last branch and just
                // raises the status to a hint.
                const QString versionFile = versionFileByHash(connection, docID, report.lastValidHash);
                const QString quotedName = u'"' + fileNameOnly(versionFile) + u'"';
                if (!fileIsThere(versionFile)) {
                    report.violation(caption + LoadResString(rsAuditCheckOriginalMissing));
                } else if (FileMD5Hex(versionFile) == report.lastValidHash) {
                    report.add(auditComprehens, caption + LoadResString(rsAuditCheckReplacedKept) + quotedName +
                                                    LoadResString(rsAuditCheckArchived));
                    // The new file becomes the valid one in this case alone. With last valid hash
                    // A and row hash B, an intact version A moves the expectation to B; in the
                    // other two cases it stays A, and a current file with hash B is reported as
                    // changed unless a later row resets it.
                    report.lastValidHash = rowHash;
                    report.lastValidRevID = revID;
                } else {
                    report.violation(caption + LoadResString(rsAuditCheckReplacedVersionChanged) + quotedName +
                                     LoadResString(rsAuditCheckAlsoChanged));
                }
            } else if (revType == adlVersArch || revType == adlVersDiff) {
                // The version file whose content the row recorded: by the row's hash, else by
                // the version number the row carries. A row without a hash goes by the number
                // at once: an empty hash would find any version stored without one.
                QString versionFile = rowHash.isEmpty() ? QString() : versionFileByHash(connection, docID, rowHash);
                // Also reached when the row has a hash but no version row carries it.
                if (versionFile.isEmpty())
                    versionFile = versionFileByNumber(connection, docID,
                                                      auditLog.FieldByName(QStringLiteral("docvers")).AsInteger());
                if (fileIsThere(versionFile)) {
                    // The version's file is hashed anew, because the stored values say what it
                    // contained when recorded, not what it contains now.
                    const QString versionHash = FileMD5Hex(versionFile);
                    if (versionHash != rowHash)
                        report.violation(SafeFormat(LoadResString(rsAuditCheckChanged),
                                                    {LoadResString(rsAuditCheckDocVersion), versionHash, rowHash}));
                } else {
                    // Without a version row the row's own file name tells which file is missing.
                    const QString missing = versionFile.isEmpty() ? fieldText(auditLog, kFileName) : versionFile;
                    report.violation(LoadResString(rsAuditCheckDocVersion) + QStringLiteral(". ") +
                                     SafeFormat(LoadResString(rsFileNotFound), {fileNameOnly(missing)}));
                }
            } else if (revType == adlAttrMod) {
                // Five attribute changes in the trail give one line; the first has already raised
                // the status to a hint.
                if (!report.attributeLineWritten)
                    report.add(auditHint, LoadResString(rsAuditCheckAttributesChanged));
                report.attributeLineWritten = true;
            } else {
                // Remaining types leave no line of their own but still keep the result from being
                // a plain auditOk.
                report.raise(auditHint);
            }
            // A version row records the version's file, not the document's: the document's
            // file is the same before and after it.
            if (!rowHash.isEmpty() && revType != adlVersArch && revType != adlVersDiff)
                report.previousHash = rowHash;
        }

        // Both none and several are violations: a trail with one adlNew and one adlExisting row
        // reports 2 instead of 1.
        if (report.initialCaptures != 1)
            report.violation(SafeFormat(LoadResString(rsAuditCheckInitialCaptures), {report.initialCaptures}));
        // The revision numbers of a document run from 1 without gaps, so the count must equal the
        // highest number. With rows 1, 2 and 4 the count is 3 and the maximum 4, and the log is
        // reported as incomplete. Both values come from the table, not from the rows in auditLog.
        const int rowCount = CountRecordsByKey(connection, kAuditTable, {kDocID}, {docID});
        const int highestRevID = GetMaxFieldValue(connection, kAuditTable, kRevID,
                                                  SafeFormat(QStringLiteral("WHERE %s=%d"), {kDocID, docID}));
        if (rowCount != highestRevID)
            report.violation(LoadResString(rsAuditCheckIncomplete));

        report.plain(QString());
        report.plain(LoadResString(rsAuditCheckCurrent));
        const TConfiguration* config = Configuration();
        if (!LinkOk()) {
            report.violation(SafeFormat(LoadResString(rsAuditCheckFileNotFound), {fileNameOnly(fileName)}));
        } else if (FileExists() || DocType() == dctNote) {
            // Notes get here without a file as well; RealFileHash supplies the value for both
            // cases.
            QString currentHash = RealFileHash();
            // Besides finding the row, Locate places the cursor on it, and the lines below read
            // hash, type and date from that position. If no row was ever accepted, the number is
            // still -1 and the failed search ends the check through the exception.
            if (!auditLog.Locate(kRevID, report.lastValidRevID))
                throw EZeError(SafeFormat(LoadResString(rsAuditCheckRowNotFound), {report.lastValidRevID}));
            report.lastValidHash = fieldText(auditLog, kFileHash);

            // Asking the PDF for its protection reads the file: only when a repair is in question.
            if (currentHash != report.lastValidHash && m_owner.DocTableSource() == dtsDocArchive &&
                ((config && QFileInfo::exists(config->CommonFilesPath + kRepairMarker)) ||
                 (IsPdfFile(fileName) && DocFileHooks().PdfIsProtected(fileName)))) {
                // The document's protocol serves as a second witness: its archiving entry carries
                // a hash that can be set against the last valid one of the trail.
                m_owner.SelectProtocol(docID);
                TFDQuery& protocol = m_owner.QueryHistory();
                for (protocol.First(); !protocol.Eof(); protocol.Next()) {
                    const QString text = fieldText(protocol, QStringLiteral("protocol"));
                    // Skips everything but information entries whose text is exactly one of the
                    // two archiving texts.
                    if (protocol.FieldByName(QStringLiteral("prtcltype")).AsInteger() != jtInfo ||
                        std::find(std::begin(kArchivedEntries), std::end(kArchivedEntries), text) ==
                            std::end(kArchivedEntries))
                        continue;
                    // Only a match leads to a repair. With last valid hash A, current hash B and A
                    // in the entry, an adlCrypt row from A to B is added, and the comparison
                    // further down then succeeds with B.
                    if (fieldText(protocol, QStringLiteral("hash")) == report.lastValidHash) {
                        WriteAuditLog(adlCrypt, currentHash, report.lastValidHash, {},
                                      LoadResString(rsAuditCheckHashFromProtocol) +
                                          DateTimeToText(protocol.FieldByName(QStringLiteral("createdate")).AsDateTime()),
                                      {});
                        report.lastValidHash = currentHash;
                        // Brings the row just written into the dataset and moves onto it, so that
                        // the confirmation names this event and its date instead of the older
                        // row's.
                        auditLog.Refresh();
                        auditLog.Last();
                    }
                    // The first archiving entry decides, whether its hash matched or not; later
                    // ones are not consulted.
                    break;
                }
            }

            if (currentHash != report.lastValidHash) {
                report.violation(SafeFormat(LoadResString(rsAuditCheckChanged),
                                            {LoadResString(rsAuditCheckDocFile), currentHash, report.lastValidHash}));
            } else {
                // The cursor still stands on the located row, or on the repair row if one was
                // written; moving it in between would put the wrong event into the confirmation.
                const int standingType = auditLog.FieldByName(QStringLiteral("revtype")).AsInteger();
                report.confirm(SafeFormat(
                    LoadResString(rsAuditCheckUnchangedSince),
                    {typeCaption(standingType),
                     DateTimeToText(auditLog.FieldByName(QStringLiteral("createdate")).AsDateTime())}));
            }
            // Independent of the hash result. The setting is tested first, so PDF files are not
            // searched for images when the warning is off.
            if (config && config->AuditJBig2Warning &&
                (IsJbig2File(fileName) ||
                 (IsPdfFile(fileName) && DocFileHooks().PdfApi.ContainsJBig2Image(fileName))))
                report.add(auditJBig2, LoadResString(rsAuditCheckJBig2));
        } else {
            // Reached when the link is fine but the file is absent and the document is not a note.
            report.violation(SafeFormat(LoadResString(rsAuditCheckFileNotFound), {fileNameOnly(fileName)}));
        }

        // Purely informative: neither the status nor the violation count changes.
        if (!Blockchain().isEmpty())
            report.plain(SafeFormat(LoadResString(rsAuditCheckBlockchain), {LoadResString(rsAuditCheckBlockchainName)}));

        const TAuditStatus result = report.status();
        report.plain(QString());
        // Anything other than auditViolation reads as passed, so a check that found only hints
        // ends with "Fertig. Prüfung mit 0 Verstößen bestanden."
        report.plain(SafeFormat(LoadResString(rsAuditCheckVerdict),
                                {report.violations(), LoadResString(result == auditViolation ? rsAuditCheckFailed
                                                                                             : rsAuditCheckPassed)}));
        return result;
    } catch (const std::exception& error) {
        // The message joins the lines already written, and no verdict follows. The returned
        // auditUnknown replaces the status collected so far, since an interrupted check can give
        // no result.
        report.violation(QString::fromUtf8(error.what()));
        return auditUnknown;
    }
}

}  // namespace zv
