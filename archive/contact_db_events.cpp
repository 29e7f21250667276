// The handlers of the contact query: the snapshots at the start of editing, the completion of a
// record before it is written, and the protocol, phrase index and lookup list after writing and
// around deleting.

#include <QDateTime>
#include <QLocale>

#include "archive/contact_db.h"
#include "database/application/appl_database.h"
#include "foundation/common_helpers.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/web_helpers.h"

namespace zv {

namespace {

// The text between the last `open` and the first `close` after it; the text unchanged when it
// lacks either or has no `close` after its last `open`.
QString textBetweenLast(const QString& text, QChar open, QChar close)
{
    if (!text.contains(open) || !text.contains(close))
        return text;
    const qsizetype from = text.lastIndexOf(open);
    const qsizetype to = text.indexOf(close, from + 1);
    return to < 0 ? text : text.mid(from + 1, to - from - 1);
}

// What remains of a stored e-mail value that is no valid address: nothing without "@" or ".",
// else the address out of "Name <address>" and then out of "(address)".
QString cleanedEmail(const QString& value)
{
    if (!value.contains(u'@') || !value.contains(u'.'))
        return {};
    return textBetweenLast(textBetweenLast(value, u'<', u'>'), u'(', u')');
}

}  // namespace

void TContactDB::QueryContactAfterInsert(TDataSet& dataSet)
{
    Q_UNUSED(dataSet);
    m_recognitionPhrasesAfterEdit.clear();
    m_lastRemarkAfterEdit.clear();
    m_contactIsNewRecord = true;
}

void TContactDB::QueryContactAfterEdit(TDataSet& dataSet)
{
    m_recognitionPhrasesAfterEdit = GetContactRecognitionText(CurrContactGuid());
    m_lastRemarkAfterEdit = dataSet.FieldByName(QStringLiteral("lastremark")).AsString();
    m_contactIsNewRecord = false;
}

void TContactDB::QueryContactBeforePost(TDataSet& dataSet)
{
    TField& guid = dataSet.FieldByName(QStringLiteral("contactguid"));
    if (guid.IsNull() || guid.AsString().isEmpty())
        guid.SetAsString(NewGuidText(false));

    NormalizeRecordValues(dataSet, true, true);

    TField& email = dataSet.FieldByName(QStringLiteral("email"));
    const QString oldEmail = email.AsString();
    if (!IsValidEmailAddress(oldEmail)) {
        const QString newEmail = cleanedEmail(oldEmail);
        if (newEmail != oldEmail) {
            if (!DBImportRunning()) {
                const QString eMail = LoadResString(rsContactEMail);
                MessageDlgShowAgain(nullptr, QStringLiteral("TContactDB.QueryContactBeforePost-EMail"), eMail,
                                    SafeFormat(LoadResString(rsContactEMailCorrected), {eMail, oldEmail, newEmail}),
                                    QString(), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, mrOk, 0, true);
            }
            email.SetAsString(newEmail);
        }
    }

    TField& recognition = dataSet.FieldByName(QStringLiteral("recognition"));
    // Lower case as the phrase index has it; written only when it changes, so that a NULL column
    // without phrases stays NULL.
    const QString phrases = QLocale().toLower(recognition.AsString().trimmed()).remove(u' ');
    if (phrases != recognition.AsString())
        recognition.SetAsString(phrases);

    // Written also when it stays empty: a NULL match code becomes the empty text that its NOT NULL
    // column takes.
    TField& matchcode = dataSet.FieldByName(QStringLiteral("matchcode"));
    if (matchcode.AsString().isEmpty())
        matchcode.SetAsString(JoinNonEmpty(QStringLiteral(", "),
                                           {dataSet.FieldByName(QStringLiteral("company")).AsString(),
                                            dataSet.FieldByName(QStringLiteral("lastname")).AsString(),
                                            dataSet.FieldByName(QStringLiteral("firstname")).AsString()}));

    TField& createDate = dataSet.FieldByName(QStringLiteral("createdate"));
    if (createDate.IsNull())
        createDate.SetAsDateTime(QDateTime::currentDateTime());

    UpdatePickListsFromRecord(dataSet);
}

void TContactDB::QueryContactAfterPost(TDataSet& dataSet)
{
    const QUuid guid = CurrContactGuid();
    if (m_contactIsNewRecord && !DBImportRunning())
        WriteProtocol(guid, LoadResString(rsContactCreated), jtCreated, true);
    const QString remark = dataSet.FieldByName(QStringLiteral("lastremark")).AsString();
    if (!DBImportRunning() && remark != m_lastRemarkAfterEdit && !remark.isEmpty())
        WriteProtocol(guid, LoadResString(rsContactLastEvents) + QStringLiteral(": ") + remark, jtComment, true);
    if (GetContactRecognitionText(guid) != m_recognitionPhrasesAfterEdit) {
        if (!m_contactIsNewRecord)
            DeleteRecognitionIndex(guid);
        AddRecognitionIndex(guid, nullptr);
    }
    if (!DBImportRunning() && m_queryContactLookup->Active())
        m_queryContactLookup->Refresh();
}

// The protocol, the phrases and the row go in one transaction: it begins here, AfterDelete
// commits it, and a failing delete rolls it back (QueryContactDeleteError), so the contact is
// either gone with all of it or untouched.
void TContactDB::QueryContactBeforeDelete(TDataSet& dataSet)
{
    const QUuid guid = dataSet.FieldByName(QStringLiteral("contactguid")).AsGuid();
    m_deleteTransaction.emplace(Connection(), QStringLiteral("TContactDB.QueryContactBeforeDelete"));
    try {
        HistoryWriter().DeleteProtocol(guid);
        WriteProtocol(guid, LoadResString(rsContactErased), jtErased, true);
        DeleteRecognitionIndex(guid);
    } catch (...) {
        m_deleteTransaction.reset();
        throw;
    }
    m_deletedContactGuid = guid;
}

void TContactDB::QueryContactDeleteError()
{
    m_deleteTransaction.reset();
}

void TContactDB::QueryContactAfterDelete(TDataSet& dataSet)
{
    Q_UNUSED(dataSet);
    if (m_deleteTransaction) {
        try {
            m_deleteTransaction->Commit();
        } catch (...) {
            m_deleteTransaction.reset();
            throw;
        }
        m_deleteTransaction.reset();
    }
    // The to-dos live in the application database: they go only once the contact is gone.
    if (m_applDB && m_applDB->GetConnected())
        m_applDB->DeleteTodos(DBGuid(), m_deletedContactGuid);
    if (!DBImportRunning() && m_queryContactLookup->Active())
        m_queryContactLookup->Refresh();
}

}  // namespace zv
