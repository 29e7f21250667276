/*
 * Decides which contact tabs show, fills the defaults of a new contact and carries replace mode
 * from entry to stored contacts. In replace mode the user's entries sit as text in a one-row
 * table. ReplaceContactValues lists them for confirmation, then walks the selected contacts and
 * lets TContactReplaceRow::Apply compare and set the fields of each one. Apply runs twice for a
 * contact that needs a change: first as a probe, then in edit state to write. Blank entries leave
 * a field alone, and a failure on one contact does not stop the others.
 */
#include "forms/form_contact_edit_rules.h"

#include <optional>

#include <QDateTime>
#include <QLocale>
#include <QScopeGuard>
#include <QWidget>

#include "archive/contact_db.h"
#include "database/dataaccess/data_types.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_import_rules.h"
#include "forms/form_db_edit_main_window.h"
#include "forms/form_db_edit_search.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "foundation/confirmations.h"
#include "foundation/date_text.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"

namespace zv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kReplaceTable = QStringLiteral("replacerow");
constexpr int kHelpReplace = 320;

// Makes a field name usable as an SQL identifier whatever characters it holds: the quotes inside
// are doubled, so a"b becomes "a""b".
QString quotedName(const QString& name)
{
    QString text = name;
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

struct TabRule {
    TContactEditTab tab;
    bool onlyOutsideModes;  // hidden in layout and replace mode
    bool needsEditing;      // only for an existing contact
    bool needsApplDB;       // only with the application database connected
};

// Indexed by the enum value in ContactTabVisible, so the rows must stand in the order of
// TContactEditTab.
constexpr TabRule kTabRules[kContactEditTabCount] = {
    {TContactEditTab::Address, false, false, false},  {TContactEditTab::Other, false, false, false},
    {TContactEditTab::Notes, true, false, false},     {TContactEditTab::Todo, true, true, true},
    {TContactEditTab::Protocol, true, true, false},   {TContactEditTab::Recognition, true, false, false},
};

// A truth value as text, as the fields read it; empty when the text is none.
std::optional<bool> truthOf(const QString& text)
{
    // Trimming and upper-casing come first, so " ja " is compared as JA and gives true, while a
    // word in neither list gives no value rather than false.
    const QString u = text.trimmed().toUpper();
    for (const char* yes : {"T", "TRUE", "1", "J", "JA", "Y", "YES"})
        if (u == QLatin1String(yes))
            return true;
    for (const char* no : {"F", "FALSE", "0", "N", "NEIN", "NO"})
        if (u == QLatin1String(no))
            return false;
    return std::nullopt;
}

// Whether the contact's field already holds the value. The replace row keeps every entry as
// text, and its date, number and check-box controls write their own text form, so a typed
// field also holds the value when it holds the date, number or truth value the text stands for.
bool holdsValue(const TField& target, const QString& value)
{
    if (target.AsString() == value)
        return true;
    // A null field equals only the empty text, which the comparison above has already accepted. A
    // blank entry is no date, number or truth value either.
    if (target.IsNull() || value.trimmed().isEmpty())
        return false;
    try {
        const TFieldType type = target.DataType();
        if (IsDateTimeType(type)) {
            // The SQL form is tried first and the user's date notation second. If neither reads
            // the text, the entry counts as different.
            QDateTime entered = ParseSqlDateTime(value.trimmed());
            if (!entered.isValid())
                entered = TryTextToDateTime(value.trimmed()).value_or(QDateTime());
            return entered.isValid() && entered == target.AsDateTime();
        }
        if (IsIntegerType(type) || IsFloatType(type)) {
            bool ok = false;
            // The user's locale goes before the plain form with a decimal point: under a German
            // locale "1,5" is 1.5 and "1.500" is 1500. Only text the locale rejects gets the
            // second reading.
            double entered = QLocale().toDouble(value.trimmed(), &ok);
            if (!ok)
                entered = value.trimmed().toDouble(&ok);
            return ok && entered == target.AsFloat();
        }
        if (type == ftBoolean) {
            const std::optional<bool> entered = truthOf(value);
            return entered && *entered == target.AsBoolean();
        }
    } catch (const std::exception&) {
        // A stored value that does not read as its type differs from any entry.
    }
    return false;
}

}  // namespace

bool ContactTabVisible(TContactEditTab tab, const TContactTabFacts& facts)
{
    // The rules are tested in turn and the first one broken hides the tab. The to-do tab, for
    // example, needs no layout or replace mode, then an existing contact, then the application
    // database.
    const TabRule& rule = kTabRules[int(tab)];
    if (rule.onlyOutsideModes && (facts.layoutMode || facts.replaceMode))
        return false;
    if (rule.needsEditing && !facts.contactEditing)
        return false;
    return !rule.needsApplDB || facts.applDBConnected;
}

void ApplyNewContactDefaults(TDataSet& contact, TContactDB& contactDB, const QStringList& defaultFields)
{
    for (const QString& entry : defaultFields) {
        // Splits at the first equals sign, so "note=a=b" sets note to "a=b". Entries without a
        // sign (-1) or without a name (0) are skipped.
        const qsizetype equals = entry.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString name = entry.left(equals);
        TField* field = contact.FindField(name);
        if (!field || !contactDB.IsCopyableField(name))
            continue;
        try {
            field->SetAsString(entry.mid(equals + 1));
        } catch (const std::exception&) {
            // A default that does not fit its field is left out; the others still apply.
        }
    }
    // Set after the defaults, so an entry for one of these two fields cannot override the creation
    // time or the GUID.
    contact.FieldByName(QStringLiteral("createdate")).SetAsDateTime(QDateTime::currentDateTime());
    contact.FieldByName(QStringLiteral("contactguid")).SetAsString(NewGuidText(false));
}

TReplaceValueKind ReplaceValueKindOf(const QString& entered)
{
    const QString trimmed = entered.trimmed();
    if (trimmed.isEmpty())
        return TReplaceValueKind::Ignored;
    // Only an entry that consists of the marker alone empties the field. The marker inside longer
    // text makes the entry an ordinary value to expand.
    if (trimmed.compare(LoadResString(rsImpLeer), Qt::CaseInsensitive) == 0)
        return TReplaceValueKind::Empty;
    return TReplaceValueKind::Expanded;
}

// ---------------------------------------------------------------- the replace row

TContactReplaceRow::TContactReplaceRow(TDataSet& contactQuery) : m_connection(std::make_unique<TFDConnection>())
{
    m_connection->Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    m_connection->Params().SetValue(QStringLiteral("Database"), QString());
    m_connection->Open();
    // The table takes its columns from the contact query, name by name, which is what later lets
    // Apply find the contact's field for each entry.
    QStringList columns;
    for (int i = 0; i < contactQuery.FieldCount(); ++i)
        columns << quotedName(contactQuery.Fields(i).FieldName()) + QStringLiteral(" TEXT");
    m_connection->ExecSQL(QStringLiteral("CREATE TABLE %1 (%2)").arg(kReplaceTable, columns.join(QStringLiteral(", "))));
    m_row = std::make_unique<TFDQuery>(m_connection.get());
    m_row->Open(QStringLiteral("SELECT * FROM ") + kReplaceTable);
    if (TField* matchcode = m_row->FindField(QStringLiteral("matchcode")))
        matchcode->SetReadOnly(true);
    // The row is appended but not posted here. ChangeLines and Apply read the entries straight
    // from its fields.
    m_row->Append();
}

TContactReplaceRow::~TContactReplaceRow()
{
    // The query was created with a raw pointer to the connection, so it has to go before the
    // connection does.
    m_row.reset();
}

TDataSet& TContactReplaceRow::Row()
{
    return *m_row;
}

QStringList TContactReplaceRow::ChangeLines()
{
    QStringList lines;
    for (int i = 0; i < m_row->FieldCount(); ++i) {
        const TField& field = m_row->Fields(i);
        const QString value = field.AsString();
        if (!value.trimmed().isEmpty())
            lines << QStringLiteral("- ") + field.FieldName() + QStringLiteral(" = ") + value;
    }
    return lines;
}

// The result says whether a field differs, with or without writing. Called with apply off it
// touches nothing, so the caller can find out whether the contact needs editing at all.
bool TContactReplaceRow::Apply(TDataSet& contact, bool apply, const TContactMacroExpander& expand)
{
    bool changed = false;
    for (int i = 0; i < m_row->FieldCount(); ++i) {
        const TField& entry = m_row->Fields(i);
        const QString entered = entry.AsString();
        const TReplaceValueKind kind = ReplaceValueKindOf(entered);
        if (kind == TReplaceValueKind::Ignored)
            continue;
        TField* target = contact.FindField(entry.FieldName());
        if (!target)
            continue;
        // The marker stands for an empty value and is not sent through the macro expander. Other
        // entries are expanded anew for each contact, so the result may differ from one to the
        // next.
        const QString value = kind == TReplaceValueKind::Empty ? QString() : expand(entered);
        if (kind == TReplaceValueKind::Empty ? target->AsString().isEmpty() : holdsValue(*target, value))
            continue;
        changed = true;
        if (!apply)
            continue;
        // An expansion can also come out empty. The field is then cleared, just as with the
        // marker, instead of being given an empty text.
        if (value.isEmpty())
            target->Clear();
        else
            target->SetAsString(value);
    }
    return changed;
}

// ---------------------------------------------------------------- changing the selected contacts

void ReplaceContactValues(TContactReplaceRow& replaceRow, TDataSet& contacts, IFormDBEditMainWindow* mainWindow,
                          QWidget* owner, const TContactMacroExpander& expand)
{
    // 1.
    const QStringList lines = replaceRow.ChangeLines();
    // 2.
    if (lines.isEmpty()) {
        MessageDlgText(owner, LoadResString(rsReplaceNoChanges), TMsgDlgType::mtInformation,
                       {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpReplace);
        return;
    }
    // 3.
    const int count = mainWindow ? mainWindow->SelectedContactCount() : 0;
    if (MessageDlgText(owner,
                       SafeFormat(LoadResString(rsReplaceConfirm), {count}) + kCrLf + lines.join(kCrLf) + kCrLf
                           + LoadResString(rsDBEditContinue),
                       TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                       kHelpReplace, TMsgDlgBtn::mbNo)
        != mrYes)
        return;

    // 4.
    int processed = 0;
    int unchanged = 0;
    int failed = 0;
    {
        // Declared before the cursor and the scope guard, so it is destroyed after them: the owner
        // is enabled again and the controls are reconnected before the progress window goes.
        std::unique_ptr<IProgressWindow> progress =
            CreateProgressWindow(QString(), QString(), count, true, true, owner);
        progress->SetCaption(LoadResString(rsReplaceProgressCaption) + QStringLiteral("..."));
        contacts.DisableControls();
        WaitCursor wait;
        if (owner)
            owner->setEnabled(false);
        const auto restore = qScopeGuard([&] {
            if (owner)
                owner->setEnabled(true);
            contacts.EnableControls();
        });
        // 5.
        for (int row = count - 1; row >= 0; --row) {
            if (!mainWindow->LocateSelectedContact(row))
                continue;
            try {
                // Probe without writing: a contact that already holds the entered values is
                // neither put into edit state nor counted as processed.
                if (!replaceRow.Apply(contacts, false, expand))
                    continue;
                contacts.Edit();
                try {
                    if (!replaceRow.Apply(contacts, true, expand))
                        ++unchanged;
                    contacts.Post();
                } catch (...) {
                    // Post may have left edit state before the error arrived, so Cancel is called
                    // only while the contact is still being edited. The rethrow hands the error to
                    // the handlers below, which log and count it.
                    if (contacts.State() == dsEdit)
                        contacts.Cancel();
                    throw;
                }
            } catch (const std::exception& e) {
                WriteErrorLog(QString::fromUtf8(e.what()));
                ++failed;
            } catch (...) {
                WriteErrorLog(QStringLiteral("TFormContactEdit.ReplaceContactValues"));
                ++failed;
            }
            // Failed contacts are included here too, so the final figures show them both as
            // processed and as failed.
            ++processed;
            progress->SetLabelTop(SafeFormat(LoadResString(rsProgressCount), {processed, count}));
            progress->Step();
            if (progress->CheckUserCancel())
                break;
        }
    }
    // 6.
    if (unchanged == 0 && failed == 0)
        MessageDlgShowAgain(owner, QLatin1String(kReplaceResultDialog), Capitalize(LoadResString(rsReplaceDoneTitle)),
                            SafeFormat(LoadResString(rsReplaceDone), {processed}), QString(),
                            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, mrOk, 0, true);
    else
        ShowDocumentsNotChanged(processed, unchanged, failed);
}

}  // namespace zv
