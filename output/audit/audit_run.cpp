/*
 * Walks an archive's document query, asks each document for its audit status and sorts it into one
 * of four classes. Execute hands every status to TAuditRunResult::Add, which goes through
 * AuditClassLinkOf to a link number and through classSlot to an array index; Count, IDs and
 * ArchiveStatus read the same arrays by that index. The kClasses table ties link numbers, slots
 * and counter texts together, so its order matters to all of them. The callbacks see the result
 * while it is still filling. The remaining functions turn statuses, link numbers and revision
 * types into texts, pictures, SQL and grid styling, and keep no state.
 */
#include "output/audit/audit_run.h"

#include <memory>

#include <QScopeGuard>
#include <QStringList>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/dataset.h"
#include "database/sql_helpers.h"
#include "foundation/date_text.h"
#include "foundation/text_helpers.h"

namespace zv {

ZV_RESTEXT(rsAudColRevID, "ID");
ZV_RESTEXT(rsAudColType, "Ereignis");
ZV_RESTEXT(rsAudColDate, "Datum");
ZV_RESTEXT(rsAudColUser, "Anwender");
ZV_RESTEXT(rsAudColComment, "Kommentar");
ZV_RESTEXT(rsAudColAttrChange, "Attributänderung");
ZV_RESTEXT(rsAudColFile, "Datei");
ZV_RESTEXT(rsAudColFileHash, "Datei-Hash");
ZV_RESTEXT(rsAudColFileHashPrev, "Datei-Hash vor Ausführung");
ZV_RESTEXT(rsAudColAttrHash, "Attribut-Hash");
ZV_RESTEXT(rsAudColAuditHash, "Hash");
ZV_RESTEXT(rsAudColDocVers, "Dokumentversion");
ZV_RESTEXT(rsAudColIxaVers, "Ixa");
ZV_RESTEXT(rsAudColDocID, "Schlüssel");

namespace {

// One result class: its link number and counter text.
struct ClassInfo {
    int link;
    const ResText* counter;
};
// The index in this table is also the index into m_counts and m_ids, which have four elements as
// well. ArchiveStatus takes the last class that has documents, so the entries must stay sorted
// from mildest to worst.
constexpr std::array<ClassInfo, 4> kClasses = {{{kAuditLinkComprehensible, &rsAudComprehensible},
                                                {kAuditLinkJBig2, &rsAudJBig2},
                                                {kAuditLinkHint, &rsAudHints},
                                                {kAuditLinkViolation, &rsAudViolations}}};

// The slot of a class link in the result's arrays; -1 for any other number.
int classSlot(int linkNumber)
{
    for (std::size_t i = 0; i < kClasses.size(); ++i)
        if (kClasses[i].link == linkNumber)
            return int(i);
    return -1;
}

const QString kWarningSign = QStringLiteral(" \u26A0");

}  // namespace

// An unknown status lands in the violation class and auditNone in the hint class, so neither
// disappears from the counters. The 0 for auditOk matches no entry of kClasses, which is how Add
// recognises a document that needs no class.
int AuditClassLinkOf(TAuditStatus status)
{
    switch (status) {
    case auditUnknown:
    case auditViolation:
        return kAuditLinkViolation;
    case auditNone:
    case auditHint:
        return kAuditLinkHint;
    case auditComprehens:
        return kAuditLinkComprehensible;
    case auditJBig2:
        return kAuditLinkJBig2;
    case auditOk:
        break;
    }
    return 0;
}

QString AuditCounterText(int linkNumber, int count, bool asLink)
{
    const int slot = classSlot(linkNumber);
    // The total has no slot of its own, so a slot of -1 is accepted for kAuditLinkAllDocs alone;
    // kAuditLinkNothing and 0 end here with an empty text.
    if (slot < 0 && linkNumber != kAuditLinkAllDocs)
        return {};
    const QString counter = LoadResString(slot < 0 ? rsAudAllDocs : *kClasses[std::size_t(slot)].counter);
    if (!asLink)
        return SafeFormat(counter, {count});
    // The link number fills the placeholder in the href and the count fills the one inside the
    // counter text, so the two values must stay in this order. The warning sign is appended after
    // the closing tag and is not part of the clickable text.
    QString text = SafeFormat(QStringLiteral("<a href=\"%d\">") + counter + QStringLiteral("</a>"), {linkNumber, count});
    if (linkNumber == kAuditLinkViolation)
        text += kWarningSign;
    return text;
}

TAuditVerdict AuditVerdict(TAuditStatus status, bool documentWording)
{
    switch (status) {
    case auditNone:
        return {LoadResString(rsAudNotActive), 0};
    case auditOk:
        return {LoadResString(rsAudOk), 97};
    case auditComprehens:
    case auditJBig2:
    case auditHint:
        return {LoadResString(rsAudOkWithHints), 28};
    case auditViolation:
        if (documentWording)
            return {LoadResString(rsAudFailed) + u' ' + LoadResString(rsAudViolationDetail), 100};
        return {LoadResString(rsAudWarnings) + u' ' + LoadResString(rsAudViolationDetail), 84};
    case auditUnknown:
        break;
    }
    // auditUnknown, and any value outside the enumeration, gets the failure text without the
    // detail sentence, whichever wording was asked for.
    return {LoadResString(rsAudFailed), 98};
}

QString AuditLogSql(int docID)
{
    // The id is an int and needs no quoting; 42 gives a condition of docid=42. The four-argument
    // form of arg replaces all markers in one pass.
    return QStringLiteral("SELECT * FROM %1 WHERE %2=%3 ORDER BY %4")
        .arg(QStringLiteral("docaudit"), QStringLiteral("docid"), QString::number(docID), QStringLiteral("revid"));
}

QString AuditDocumentCaption(const QString& docNo, const QDateTime& createDate, const QString& userName)
{
    return SafeFormat(LoadResString(rsAudDocCaption), {docNo, DateToText(createDate.date()), userName});
}

// ---------------------------------------------------------------- the result

int TAuditRunResult::Count(int linkNumber) const
{
    const int slot = classSlot(linkNumber);
    return slot < 0 ? 0 : m_counts[std::size_t(slot)];
}

QString TAuditRunResult::IDs(int linkNumber) const
{
    const int slot = classSlot(linkNumber);
    return slot < 0 ? QString() : m_ids[std::size_t(slot)];
}

TAuditStatus TAuditRunResult::ArchiveStatus() const
{
    // The classes stand in the order of their worsening; the last one with documents wins.
    TAuditStatus status = auditOk;
    // The cast back to TAuditStatus works because each class link is initialised from the
    // enumerator of the same status. With two comprehensible documents and one hint the loop first
    // sets auditComprehens and then overwrites it with auditHint. Since Add has already folded
    // auditUnknown and auditNone into other classes, neither can come out here.
    for (std::size_t i = 0; i < kClasses.size(); ++i)
        if (m_counts[i] > 0)
            status = TAuditStatus(kClasses[i].link);
    return status;
}

void TAuditRunResult::Add(int docID, TAuditStatus status)
{
    const int slot = classSlot(AuditClassLinkOf(status));
    if (slot < 0)
        return;
    ++m_counts[std::size_t(slot)];
    QString& ids = m_ids[std::size_t(slot)];
    // The comma goes in front of each id but the first, so ids 7 and 12 become "7,12" with nothing
    // trailing.
    if (!ids.isEmpty())
        ids += u',';
    ids += QString::number(docID);
}

// ---------------------------------------------------------------- the run

TAuditRun::TAuditRun(TArchiveDB& archive) : m_archive(archive) {}

TAuditRunResult TAuditRun::Execute()
{
    // The run works on the member through a reference, so Result() shows the progress even if an
    // exception prevents the return. Resetting it first keeps a second run from adding to the
    // counts of the previous one.
    m_result = TAuditRunResult();
    TAuditRunResult& result = m_result;
    TFDQueryDocument& queryDoc = m_archive.QueryDoc();
    queryDoc.DisableControls();
    // Set up right after DisableControls so that the early return for an empty search, a cancel
    // and an exception all enable the controls again.
    const auto enableControls = qScopeGuard([&queryDoc] { queryDoc.EnableControls(); });
    // The check's report lines are not shown by a run.
    QStringList scratch;
    // The trail is read through a second query because queryDoc has to keep its position in the
    // search while the loop runs.
    std::unique_ptr<TFDQuery> auditLog = m_archive.CreateFDQuery();

    queryDoc.First();
    result.recordCount = queryDoc.RecordCount();
    // Leaves before the trash is counted and before OnStarted, so an empty search triggers no
    // callback.
    if (result.recordCount == 0)
        return result;
    result.trashCount = GetTableRecordCount(QStringLiteral("doctrash"), QString(), m_archive.Connection());
    if (OnStarted)
        OnStarted(result);

    // The reference is fetched once, outside the loop; the loop relies on this object following
    // the query's current record, and DocID is therefore read anew in each pass.
    TArchiveDocument& doc = m_archive.CurrDocument();
    while (!queryDoc.Eof()) {
        const int docID = doc.DocID();
        auditLog->Close();
        auditLog->Open(AuditLogSql(docID));
        const TAuditStatus status = doc.Auditing(scratch, *auditLog);
        scratch.clear();
        result.Add(docID, status);
        queryDoc.Next();
        // The total shown counts a document once the query has moved past it: a run that an
        // exception ends keeps the total of the documents done.
        ++result.total;
        if (OnDocument)
            OnDocument(result, AuditClassLinkOf(status));
        // Asked after the document has been counted and reported, so a cancelled run still
        // includes the document it stopped on. Finished is then set as well; a caller must look at
        // cancelled to tell the two endings apart.
        if (ProcessMessages && ProcessMessages()) {
            result.cancelled = true;
            break;
        }
    }
    result.finished = true;
    return result;
}

// ---------------------------------------------------------------- the audit-log grid

const std::array<TAuditLogColumnInfo, 15>& AuditLogColumns()
{
    using C = TAuditLogColumn;
    // The rows stand in the order of TAuditLogColumn, so a column's ordinal is also its index
    // here; a new enumerator has to be inserted at the same place in both. FileName and FileInfo
    // share a caption, but FileName is hidden.
    static const std::array<TAuditLogColumnInfo, 15> columns = {{
        {C::RevID, "revid", &rsAudColRevID, true},
        {C::Type, "revtype", &rsAudColType, true},
        {C::Date, "createdate", &rsAudColDate, true},
        {C::User, "username", &rsAudColUser, true},
        {C::Comment, "comment", &rsAudColComment, true},
        {C::AttrChange, "attrchange", &rsAudColAttrChange, true},
        {C::FileName, "filename", &rsAudColFile, false},
        {C::FileInfo, "fileinfo", &rsAudColFile, true},
        {C::FileHash, "filehashmd5", &rsAudColFileHash, true},
        {C::FileHashPrev, "filehashprev", &rsAudColFileHashPrev, true},
        {C::AttrHash, "attrhashmd5", &rsAudColAttrHash, false},
        {C::AuditHash, "audithash", &rsAudColAuditHash, true},
        {C::DocVers, "docvers", &rsAudColDocVers, false},
        {C::IxaVers, "ixavers", &rsAudColIxaVers, true},
        {C::DocID, "docid", &rsAudColDocID, true},
    }};
    return columns;
}

TAuditLogCellStyle AuditLogCellStyle(TAuditLogColumn column, int revType)
{
    switch (column) {
    case TAuditLogColumn::Type:
        // The range test depends on the numeric order of the revision types: a type inserted
        // between adlNew and adlComment would be coloured Ok without further change. Any type
        // named in neither condition is shown as an error, including numbers unknown to this code.
        if ((revType >= adlNew && revType <= adlComment) || revType == adlVersArch)
            return TAuditLogCellStyle::Ok;
        if (revType == adlAttrMod || revType == adlFileReplaced || revType == adlVersDiff)
            return TAuditLogCellStyle::Warning;
        return TAuditLogCellStyle::Error;
    case TAuditLogColumn::Comment:
        return revType == adlFileReplaced ? TAuditLogCellStyle::Warning : TAuditLogCellStyle::Default;
    case TAuditLogColumn::AttrChange:
        return revType == adlAttrMod ? TAuditLogCellStyle::Warning : TAuditLogCellStyle::Default;
    // The unstyled columns are listed instead of using a default label, which lets a compiler warn
    // when a new column is not handled.
    case TAuditLogColumn::RevID:
    case TAuditLogColumn::Date:
    case TAuditLogColumn::User:
    case TAuditLogColumn::FileName:
    case TAuditLogColumn::FileInfo:
    case TAuditLogColumn::FileHash:
    case TAuditLogColumn::FileHashPrev:
    case TAuditLogColumn::AttrHash:
    case TAuditLogColumn::AuditHash:
    case TAuditLogColumn::DocVers:
    case TAuditLogColumn::IxaVers:
    case TAuditLogColumn::DocID:
        break;
    }
    return TAuditLogCellStyle::Default;
}

}  // namespace zv
