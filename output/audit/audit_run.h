#pragma once

// The audit run over the documents of an archive's current search, without widgets: it checks
// every document's audit trail, sorts the documents into result classes with their docid lists,
// and gives the verdict over the archive. Beside it the tables the audit dialog shows: the result
// links' texts, the verdict texts with their pictures, the columns of the audit-log grid and the
// colouring of its cells.
//
// Thread rule: main thread only (the archive's connection is used).

#include <array>
#include <functional>

#include <QDateTime>
#include <QString>

#include "database/audit_types.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class TArchiveDB;

ZV_RESTEXT(rsAudViolations, "%d Fehler oder nicht nachvollziehbare Bearbeitungen");
ZV_RESTEXT(rsAudHints, "%d Hinweise");
ZV_RESTEXT(rsAudComprehensible, "%d nachvollziehbare Bearbeitungen");
ZV_RESTEXT(rsAudJBig2, "%d Dokumente mit ungeeigneter Kompression");
ZV_RESTEXT(rsAudAllDocs, "%d Dokumente überprüft");
ZV_RESTEXT(rsAudTrash, "Der Archiv-Papierkorb beinhaltet insgesamt %d Dokumente");
ZV_RESTEXT(rsAudTrashHint, "%d Dokumente im Papierkorb");
ZV_RESTEXT(rsAudNotActive, "GoBD-Modus nicht aktiviert.");
ZV_RESTEXT(rsAudOk, "GoBD-Test erfolgreich. Es liegen keine Dokumentveränderungen vor.");
ZV_RESTEXT(rsAudOkWithHints, "GoBD-Test erfolgreich. Es liegen nachvollziehbare Änderungen oder andere Hinweise vor.");
ZV_RESTEXT(rsAudFailed, "GoBD-Test fehlgeschlagen.");
ZV_RESTEXT(rsAudWarnings, "GoBD-Test mit Warnungen.");
ZV_RESTEXT(rsAudViolationDetail, "Fehler oder nicht nachvollziehbare Dokumentenänderungen vorhanden.");
ZV_RESTEXT(rsAudSummary, "Prüfungsdurchlauf vom %s für %d Dokumente.");
ZV_RESTEXT(rsAudDocCaption, "%0:s, erstellt am %1:s von %2:s");

// The link numbers of the result links: the total, a link that does nothing, and the four
// classes, whose numbers are the ordinals of their worst status.
inline constexpr int kAuditLinkAllDocs = -1;
inline constexpr int kAuditLinkNothing = -2;
inline constexpr int kAuditLinkComprehensible = auditComprehens;
inline constexpr int kAuditLinkJBig2 = auditJBig2;
inline constexpr int kAuditLinkHint = auditHint;
inline constexpr int kAuditLinkViolation = auditViolation;
// The four class links in the order the dialog lists them.
inline constexpr std::array<int, 4> kAuditClassLinks = {kAuditLinkComprehensible, kAuditLinkJBig2, kAuditLinkHint,
                                                         kAuditLinkViolation};

// The link number of the class a document with this status falls into; 0 for auditOk, which
// is only counted in the total.
int AuditClassLinkOf(TAuditStatus status);

// The counter text of a link number (-1 the total, 3 to 6 a class) with the count: plain, or
// as a link "<a href="n">...</a>", the violations link then followed by " ⚠". Empty for any
// other number.
QString AuditCounterText(int linkNumber, int count, bool asLink);

// A verdict's text and the number of its picture in the shared 32-pixel image list.
struct TAuditVerdict {
    QString text;
    int picture = 0;
};
// The verdict of a status, worded for one document or for the archive (they differ only for
// auditViolation).
TAuditVerdict AuditVerdict(TAuditStatus status, bool documentWording);

// The statement that opens a document's audit trail, ordered by revid.
QString AuditLogSql(int docID);

// The dialog's caption part of one document: "<docno>, erstellt am <date> von <user>".
QString AuditDocumentCaption(const QString& docNo, const QDateTime& createDate, const QString& userName);

// What one run found. The docid lists are decimal and comma-separated without blanks.
struct TAuditRunResult {
    int total = 0;
    // The result's record count when the run began.
    int recordCount = 0;
    int trashCount = 0;
    // The loop ran to its end or was cancelled (not for an empty result or an exception).
    bool finished = false;
    bool cancelled = false;

    // The count and docid list of a class link (3 to 6); 0 and empty for any other number.
    int Count(int linkNumber) const;
    QString IDs(int linkNumber) const;
    // The verdict over the archive: the worst class with documents, auditOk when none has.
    TAuditStatus ArchiveStatus() const;

    // Counts the document into the class of its status.
    void Add(int docID, TAuditStatus status);

private:
    std::array<int, 4> m_counts{};
    std::array<QString, 4> m_ids;
};

// Runs the audit check over the archive's document query from its first record on, with a
// work query of its own on the archive's connection. The query's controls are disabled for the
// run and enabled again afterwards, also when an exception leaves it. A document whose check
// fails counts as auditUnknown (a violation); an exception outside the check (the work query,
// the trash count) leaves the run and passes on, with the result as far as it got.
class TAuditRun {
public:
    explicit TAuditRun(TArchiveDB& archive);

    // Called once the record count is known and the trash counted (not for an empty result).
    std::function<void(const TAuditRunResult& result)> OnStarted;
    // Called after each document with the class link it fell into (0 for auditOk), once the
    // query moved on.
    std::function<void(const TAuditRunResult& result, int classLink)> OnDocument;
    // Called after each document; true stops the run (cancelled).
    std::function<bool()> ProcessMessages;

    // Runs the check; returns the result (finished false for an empty search).
    TAuditRunResult Execute();
    // The result as far as the run got, also after an exception left it.
    const TAuditRunResult& Result() const { return m_result; }

private:
    TArchiveDB& m_archive;
    TAuditRunResult m_result;
};

// ---------------------------------------------------------------- the audit-log grid

// The cell colouring of the audit-log grid.
enum class TAuditLogCellStyle { Default, Ok, Warning, Error };

// The columns of the audit-log grid, in their order.
enum class TAuditLogColumn {
    RevID,
    Type,
    Date,
    User,
    Comment,
    AttrChange,
    FileName,
    FileInfo,
    FileHash,
    FileHashPrev,
    AttrHash,
    AuditHash,
    DocVers,
    IxaVers,
    DocID,
};

struct TAuditLogColumnInfo {
    TAuditLogColumn column;
    const char* field;
    const ResText* caption;
    bool visible;
};
// The fifteen columns with their fields, captions and visibility, in grid order.
const std::array<TAuditLogColumnInfo, 15>& AuditLogColumns();

// The style of a cell of the column in a row of this revtype.
TAuditLogCellStyle AuditLogCellStyle(TAuditLogColumn column, int revType);

// The number of items of the event column (revtype 0 to 21).
inline constexpr int kAuditLogTypeCount = 22;

}  // namespace zv
