/*
 * Answers questions about the document on which the archive's query currently stands, reading the
 * row afresh on each call, so moving the query's cursor changes what the next call returns. File
 * checks start from the row's file name; clone, task and to-do counts are passed on to the archive
 * or the application database. The retention methods build on one another: one computes the end
 * date, and the other two compare it with a clock or turn it into a sentence. The only state they
 * share beyond the row is the last time server answer, which is kept outside the object.
 */
#include "archive/archive_document.h"

#include <QFileInfo>

#include "archive/archive_db.h"
#include "database/application/appl_database.h"
#include "database/doc_file_attributes.h"
#include "database/field_attrs.h"
#include "database/letter_codes.h"
#include "database/query_document.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_paths.h"
#include "foundation/date_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/web_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsDocInfoEllipsis, "...");
ZV_RESTEXT(rsDocEnterInputField, "Machen Sie bitte Angaben im Eingabefeld \"%s\".");
ZV_RESTEXT(rsRetentionUnlimited, "Unbefristete Aufbewahrung");
ZV_RESTEXT(rsRetentionEndsOn, "Die Aufbewahrungsfrist endet mit dem %s");
// Unlike the other two retention texts, this one contains markup: the words "die Daten" form an
// anchor with an empty target.
ZV_RESTEXT(rsRetentionEnded,
           "Die Aufbewahrungsfrist ist, sofern <a href=\"\">die Daten</a> korrekt hinterlegt sind, beendet.");

namespace {

const QString kReceiptDate = QStringLiteral("receiptdate");

// Sets "name=value" in a name=value list: the first line of that name (without case) is
// replaced, else the entry is appended. Returns the line's index.
qsizetype setListValue(QStringList& list, const QString& name, const QString& value)
{
    // The "=" belongs to the search prefix, so setting "name" replaces "Name=x" but leaves
    // "name2=x" alone.
    const QString prefix = name + u'=';
    const QString line = prefix + value;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).startsWith(prefix, Qt::CaseInsensitive)) {
            list[i] = line;
            return i;
        }
    }
    list.append(line);
    return list.size() - 1;
}

}  // namespace

// Both arguments are kept as references, so the archive and its query must outlive this object.
TArchiveDocument::TArchiveDocument(TArchiveDB& owner, TFDQueryDocument& query)
    : m_owner(owner)
    , m_query(query)
{
}

int TArchiveDocument::DocID() const
{
    return m_query.FieldByName(QStringLiteral("docid")).AsInteger();
}

TDocStoreMode TArchiveDocument::StoreMode() const
{
    return StoreModeFromChar(FirstLetterOrBlank(m_query.FieldByName(QStringLiteral("storemode")).AsString()));
}

TDocType TArchiveDocument::DocType() const
{
    return DocTypeFromField(&m_query.FieldByName(QStringLiteral("doctype")));
}

QString TArchiveDocument::FileName() const
{
    return GetFieldValue(QStringLiteral("filename"));
}

bool TArchiveDocument::FileExists() const
{
    const QString fileName = FileName();
    // A folder of that name does not count as an existing file.
    return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

bool TArchiveDocument::LinkOk() const
{
    return DocFileExists(FileName(), DocType());
}

bool TArchiveDocument::FileReadOnly() const
{
    return IsFileReadOnly(FileName());
}

void TArchiveDocument::SetFileReadOnly(bool value)
{
    m_owner.FileSetReadOnly(FileName(), value);
}

QString TArchiveDocument::FilePath() const
{
    const QString fileName = FileName();
    // Without a "/" lastIndexOf gives -1, so left(0) returns an empty text; for "a/b/c.pdf" the
    // index is 3 and left(4) keeps "a/b/".
    return fileName.left(fileName.lastIndexOf(u'/') + 1);
}

QString TArchiveDocument::FileExt() const
{
    return fileExtension(FileName());
}

QString TArchiveDocument::RealFileHash() const
{
    return GetDocContentHash(m_query, false);
}

bool TArchiveDocument::HasClone() const
{
    const TField* field = m_query.FindField(QStringLiteral("clonegrp"));
    if (!field || field->IsNull())
        return false;
    const QString value = field->AsString();
    bool numeric = false;
    const double number = value.toDouble(&numeric);
    // Zero is tested as a number, so "0" and "0.0" both mean no clone, while a group value that is
    // not numeric, such as "A17", counts as one.
    return !value.isEmpty() && !(numeric && number == 0);
}

int TArchiveDocument::CloneCount() const
{
    // Leaving early keeps rows without a clone group from being counted together under an empty or
    // zero value.
    if (!HasClone())
        return 0;
    int countDocument = 0;
    int countDocArch = 0;
    int countTrash = 0;
    m_owner.GetDocumentCount(QStringLiteral("clonegrp"), GetFieldValue(QStringLiteral("clonegrp")), countDocument,
                             countDocArch, countTrash, true, true, true, false);
    return countDocument + countDocArch + countTrash;
}

QString TArchiveDocument::Blockchain() const
{
    return GetFieldValue(QStringLiteral("blockchain"));
}

bool TArchiveDocument::HasSysTask() const
{
    return m_owner.SysTaskCount(DocID(), false) > 0;
}

bool TArchiveDocument::IsCombined() const
{
    return m_query.FieldByName(QStringLiteral("combincnt")).AsInteger() > 0;
}

int TArchiveDocument::ActiveTodoCount() const
{
    TApplDatabase* applDB = m_owner.ApplDB();
    return applDB ? applDB->GetActiveTodoCount(m_owner.DBGuid(), DocIDToGuid(DocID())) : 0;
}

TField& TArchiveDocument::GetField(const QString& fieldName) const
{
    return m_query.FieldByName(fieldName);
}

QString TArchiveDocument::GetFieldValue(const QString& fieldName) const
{
    const TField* field = m_query.FindField(fieldName);
    return field ? field->AsString() : QString();
}

void TArchiveDocument::GetFieldValueList(QStringList& fieldList, bool returnFieldCaptions) const
{
    const TFieldAttrs* attrs = returnFieldCaptions ? m_owner.FieldAttrs() : nullptr;
    for (int i = 0; i < m_query.FieldCount(); ++i) {
        const TField& field = m_query.Fields(i);
        if (field.IsNull())
            continue;
        const QString value = field.AsString();
        if (value.isEmpty())
            continue;
        // The entry is set under the field name first, so that an existing line of that name is
        // found and reused; only then is the line at the returned index rewritten with the
        // caption.
        const qsizetype line = setListValue(fieldList, field.FieldName(), value);
        if (returnFieldCaptions) {
            const QString caption = attrs ? attrs->GetDBFieldCaption(field.FieldName()) : field.FieldName();
            fieldList[line] = caption + u'=' + value;
        }
    }
}

QString TArchiveDocument::InfoDescription(int maxChar) const
{
    if (m_query.IsEmpty())
        return {};
    QString text = m_query.FieldByName(QStringLiteral("docid")).AsString() + QStringLiteral(" \"") +
                   m_query.FieldByName(QStringLiteral("name")).AsString();
    // The 4 characters held back are the three dots and the closing quote: with maxChar 20, a text
    // of 25 characters is cut to 16 and ends up at 20. The limit at 0 matters because left() with
    // a negative count would return the whole text.
    if (text.size() >= maxChar)
        text = text.left(std::max(maxChar - 4, 0)) + LoadResString(rsDocInfoEllipsis);
    return text + u'"';
}

QDateTime TArchiveDocument::GetRetentionDate() const
{
    const TField& receiptDate = m_query.FieldByName(kReceiptDate);
    if (receiptDate.IsNull()) {
        const TFieldAttrs* attrs = m_owner.FieldAttrs();
        // Without field attributes the message names the column itself.
        const QString caption = attrs ? attrs->GetDBFieldCaption(kReceiptDate) : kReceiptDate;
        throw EZeError(SafeFormat(LoadResString(rsDocEnterInputField), {caption}));
    }
    return m_owner.RetentionPeriods().CalculateRetentionDate(
        m_query.FieldByName(QStringLiteral("category")).AsString(), receiptDate.AsDateTime());
}

bool TArchiveDocument::RetentionPeriodExpired(bool confirmedTimeNeeded) const
{
    if (!m_owner.UseRetentionPeriods())
        return false;
    // Testing the receipt date here keeps GetRetentionDate from raising its input error below; a
    // document lacking either value is reported as not expired.
    if (m_query.FieldByName(kReceiptDate).IsNull() ||
        m_query.FieldByName(QStringLiteral("category")).AsString().isEmpty())
        return false;
    if (!confirmedTimeNeeded)
        return GetRetentionDate() < QDateTime::currentDateTime();
    // The time server is asked at most once a day while its answers fall on the current day.
    if (!LastSntpDateTime.isValid() || LastSntpDateTime.toLocalTime().date() != QDate::currentDate()) {
        // Without a configuration the built-in default server is asked.
        const TConfiguration* config = Configuration();
        GetSntpDateTimeFrom(config ? config->TimeServer : QString::fromLatin1(kDefaultTimeServer));
    }
    // The comparison reads the shared answer, not the local clock, so it has to follow the refresh
    // above. An end exactly equal to that time is not yet expired.
    return GetRetentionDate() < LastSntpDateTime;
}

QString TArchiveDocument::RetentionPeriodInfo() const
{
    QDateTime end;
    try {
        end = GetRetentionDate();
    } catch (const std::exception&) {
        // A missing receipt date raises in GetRetentionDate; here that simply means there is
        // nothing to tell the user.
        return {};
    }
    const QDateTime now = QDateTime::currentDateTime();
    // 12000 months are 1000 years: an end further away than that is shown as unlimited instead of
    // as a date. This test must precede the next one, which such an end would pass as well.
    if (end > now.addMonths(12000))
        return LoadResString(rsRetentionUnlimited);
    if (end > now)
        return SafeFormat(LoadResString(rsRetentionEndsOn), {DateToText(end.date())});
    return LoadResString(rsRetentionEnded);
}

}  // namespace zv
