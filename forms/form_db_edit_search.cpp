/*
 * Uses the dialog's template row as a set of values, either to build the text of a search or to
 * overwrite fields in the selected documents. Both ways read the row through forEachEnteredValue,
 * so they agree on what counts as entered. A replacement first gathers and confirms the values,
 * then walks the selection: ApplyReplaceValues runs once as a test and, if something would change,
 * again on the row in edit state. Scope guards put controls, document type and undo entry in order
 * however the run ends. InstallFormDBEditSearch hooks all of this to the dialog.
 */
#include "forms/form_db_edit_search.h"

#include <memory>
#include <optional>

#include <QScopeGuard>
#include <QWidget>

#include "archive/archive_db.h"
#include "archive/operation_undo.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/module_links.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_import_rules.h"
#include "forms/form_db_edit_main_window.h"
#include "foundation/confirmations.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"

namespace zv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kHelpFileName = 5400;
constexpr int kHelpReplace = 320;

// The fields of the template row that hold a value: not empty when trimmed, not template-only.
template <typename Visit>
void forEachEnteredValue(TDataSet& values, Visit visit)
{
    // Blank text means "not entered", which is why emptying a field needs a marker of its own. The
    // visitor gets the untrimmed text, so " A " arrives with its blanks. It cannot stop the walk;
    // a visitor that is finished has to ignore the remaining fields itself.
    for (int i = 0; i < values.FieldCount(); ++i) {
        TField& field = values.Fields(i);
        if (TArchiveDB::IsSpecialFieldInTemplateTable(field.FieldName()))
            continue;
        const QString text = field.AsString();
        if (text.trimmed().isEmpty())
            continue;
        visit(field, text);
    }
}

// Blanks around the marker and its case do not matter: " <<leer>> " counts as well.
bool isEmptyMarker(const QString& text)
{
    return text.trimmed().compare(LoadResString(rsImpLeer), Qt::CaseInsensitive) == 0;
}

// The access-rights value stays when the document type fixes its rights and the value differs,
// and when the document's type is not known.
bool accessRightsLocked(const TFieldValuesContext& context, const QString& text)
{
    // Without a connected application database there is no rule to ask, so the value may be
    // written.
    TApplDatabase* applDB = context.applDB;
    if (!applDB || !applDB->GetConnected())
        return false;
    if (!context.docTypeFound)
        return true;
    // Reads the type row that is current now; the caller must have moved the application database
    // to the document's type before.
    TDataSet& type = applDB->TableAppl();
    if (!type.Active() || type.IsEmpty())
        return false;
    if (type.FieldByName(QStringLiteral("editrights")).AsBoolean())
        return false;
    return text != type.FieldByName(QStringLiteral("accessrights")).AsString();
}

// The entered values as the lines of the confirmation, and whether one is revision-relevant;
// nullopt when the file-name question was declined or refused.
struct TChangeList {
    // One line for each value, such as "- title = Invoice"; the same text is shown again in the
    // question about revision fields.
    QStringList lines;
    // Set by any revision field; together with the archive's GoBD mode it makes the extra question
    // due.
    bool revisionField = false;
    // Tells the run that it has to look up the type of each document.
    bool accessRights = false;
};

std::optional<TChangeList> collectChanges(const TFieldValuesContext& context)
{
    TChangeList changes;
    // The visitor cannot end the walk, so after a No this flag keeps later fields from asking or
    // adding anything.
    bool refused = false;
    forEachEnteredValue(context.values, [&](TField& field, const QString& text) {
        if (refused)
            return;
        // The engines spell column names differently; the list shows them as the field names are
        // known everywhere else, in lower case.
        const QString name = field.FieldName().toLower();
        // The comparison relies on the lower-case name made above. Both the Yes and administrator
        // rights are needed; failing either gives up the whole replacement, not just this field.
        if (name == QLatin1String("filename")) {
            const QString tip = LoadResString(rsReplaceFilePathTip);
            if (MessageDlgText(context.owner,
                               LoadResString(rsReplaceFileNameQuestion) + u' ' + LoadResString(rsReplaceContinueAnyway)
                                   + kCrLf + tip,
                               TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                               kHelpFileName, TMsgDlgBtn::mbNo)
                != mrYes) {
                refused = true;
                return;
            }
            if (!AdminActive) {
                MessageDlgTitled(context.owner, LoadResString(rsReplaceDeniedTitle),
                                 LoadResString(rsReplaceAdminNeeded) + kCrLf + tip, TMsgDlgType::mtError,
                                 {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpFileName);
                refused = true;
                return;
            }
        }
        changes.lines << QStringLiteral("- ") + name + QStringLiteral(" = ") + text;
        if (TArchiveDB::IsRevisionField(name))
            changes.revisionField = true;
        if (name == QLatin1String("accessrights"))
            changes.accessRights = true;
    });
    if (refused)
        return std::nullopt;
    return changes;
}

// The counts of one run.
struct TReplaceCounts {
    // Every document that got as far as a result, including those passed over or failed.
    int processed = 0;
    // Documents the user may not edit, or where the writing pass found nothing to change.
    int passedOver = 0;
    // Documents whose handling threw; the reason is in the error log.
    int failed = 0;
};

}  // namespace

QString SearchOthersCreateSqlWhere(TArchiveDB& archive, TDataSet& values)
{
    QString where = QStringLiteral("WHERE ");
    // Each condition brings its own trailing " AND ", so two of them give "WHERE a AND b AND " and
    // the last five characters are cut off below.
    forEachEnteredValue(values, [&](TField& field, const QString& text) {
        where += archive.CreateSearchStrForField(&field, text, true, true);
    });
    const QString andText = QStringLiteral(" AND ");
    if (where.endsWith(andText))
        where.chop(andText.size());
    // Still bare when no value gave a condition; the text then becomes empty rather than a WHERE
    // with nothing behind it.
    if (where.endsWith(QLatin1String("WHERE ")))
        where.chop(6);
    return where;
}

// Test and writing share this one path, so they apply the same rules for skipping a field. The
// comparison is made with the final value, after marker and macros, because a macro can give a
// different text for each document.
int ApplyReplaceValues(const TFieldValuesContext& context, bool checkOnly)
{
    TDataSet& document = context.archive.QueryDoc();
    int changed = 0;
    forEachEnteredValue(context.values, [&](TField& value, const QString& text) {
        // A template column that the document table lacks is skipped without an error.
        TField* target = document.FindField(value.FieldName());
        if (!target)
            return;
        if (value.FieldName().compare(QLatin1String("accessrights"), Qt::CaseInsensitive) == 0
            && accessRightsLocked(context, text))
            return;
        const QString newValue = isEmptyMarker(text) ? QString() : ExecuteZeMacroLine(text);
        if (newValue == target->AsString())
            return;
        ++changed;
        if (checkOnly)
            return;
        // An emptied field is cleared instead of being given an empty text.
        if (newValue.isEmpty())
            target->Clear();
        else
            target->SetAsString(newValue);
    });
    return changed;
}

// Nothing is written before the confirmation. Documents posted before a cancel, a failure or a
// declined GoBD question keep their new values; they are not rolled back but can be taken back
// through the undo entry.
int ReplaceFieldValues(const TFieldValuesContext& context)
{
    TArchiveDB& archive = context.archive;
    // 1.
    const std::optional<TChangeList> changes = collectChanges(context);
    if (!changes)
        return mrNone;
    // 2.
    if (changes->lines.isEmpty()) {
        MessageDlgText(context.owner, LoadResString(rsReplaceNoChanges), TMsgDlgType::mtInformation,
                       {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpReplace);
        return mrOk;
    }
    // 3.
    IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow();
    // Without a main window the count is 0 and the loop body never runs, which is why the pointer
    // is not tested again there.
    const int count = mainWindow ? mainWindow->SelectedDocumentCount() : 0;
    const QString changeText = changes->lines.join(kCrLf);
    if (MessageDlgText(context.owner,
                       SafeFormat(LoadResString(rsReplaceConfirm), {count}) + kCrLf + changeText + kCrLf
                           + LoadResString(rsDBEditContinue),
                       TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                       kHelpReplace, TMsgDlgBtn::mbNo)
        != mrYes)
        return mrNone;
    // Due at most once in a run: the first document that needs it asks, and a Yes holds for the
    // rest.
    bool goBDQuestionDue = archive.HasGoBDMode() && changes->revisionField;

    // 4.
    auto undo = std::make_unique<TEditDatasetOperationUndo>();
    TReplaceCounts counts;
    bool endedByGoBD = false;
    // 9. made before the loop, so that the documents already changed can be undone whichever way
    // the run ends.
    const auto addUndo = qScopeGuard([&] {
        // No document was changed, so the undo list gets no entry.
        if (undo->IsEmpty())
            return;
        // A scope guard runs in a destructor, which an exception must not leave; a failure here
        // costs the undo entry and is logged.
        try {
            // Counts only changed documents: 10 processed, 2 passed over and 1 failed give 7.
            undo->SetCaption(SafeFormat(LoadResString(rsReplaceUndoCaption),
                                        {counts.processed - counts.passedOver - counts.failed}));
            TCustomOperationUndo::AddToList(std::move(undo), archive.OperationUndoList());
        } catch (const std::exception& e) {
            WriteErrorLog(QString::fromUtf8(e.what()));
        }
    });
    {
        // The block ends before the result message, so the progress window is gone and the dialog
        // enabled again by then. Guards run in reverse order: the document type is restored while
        // the controls are still disabled.
        std::unique_ptr<IProgressWindow> progress =
            CreateProgressWindow(QString(), QString(), count, true, true, context.owner);
        progress->SetCaption(LoadResString(rsReplaceProgressCaption) + QStringLiteral("..."));
        TDataSet& document = archive.QueryDoc();
        document.DisableControls();
        WaitCursor wait;
        if (context.owner)
            context.owner->setEnabled(false);
        // 6. runs on every way out of the loop.
        const auto restore = qScopeGuard([&] {
            if (context.owner)
                context.owner->setEnabled(true);
            document.EnableControls();
        });

        // An access-rights value moves the application database to each document's type, which
        // its rule asks; the type current before is current again afterwards.
        TApplDatabase* applDB =
            changes->accessRights && context.applDB && context.applDB->GetConnected() ? context.applDB : nullptr;
        const QString typeBefore = applDB ? applDB->CurrApplName() : QString();
        const auto restoreType = qScopeGuard([&] {
            if (applDB && !typeBefore.isEmpty())
                applDB->LocateApplication(typeBefore);
        });
        // A copy, because docTypeFound changes from document to document while the caller's
        // context is const.
        TFieldValuesContext docContext = context;

        // 5.
        for (int row = count - 1; row >= 0; --row) {
            if (!mainWindow->LocateSelectedDocument(row))
                continue;
            const int docID = archive.CurrDocID();
            try {
                // Must come before both passes of ApplyReplaceValues, whose access-rights rule
                // reads the type made current here.
                docContext.docTypeFound = !applDB || applDB->LocateApplicationForCurrDoc();
                // Asked before the test pass, so a document without edit rights counts as passed
                // over even if it already holds the values.
                const bool mayEdit = archive.AllowUserToEditCurrDocAttr();
                // A document that already holds every value is left out of every count.
                if (mayEdit && ApplyReplaceValues(docContext, true) == 0)
                    continue;
                if (!mayEdit) {
                    ++counts.passedOver;
                } else {
                    // Documents created since the archive was opened are exempt and leave the
                    // question due for the next older one.
                    if (goBDQuestionDue && !archive.NewDocIDsSinceOpen().contains(docID)) {
                        if (!ConfirmRevisionFieldChange(context.owner, changeText)) {
                            endedByGoBD = true;
                            break;
                        }
                        goBDQuestionDue = false;
                    }
                    // Outside the inner try: if the row cannot go into edit state, there is
                    // nothing to cancel and no undo record to remove.
                    document.Edit();
                    int changedFields = 0;
                    try {
                        changedFields = ApplyReplaceValues(docContext, false);
                        // Recorded while the row is still in edit state, before Post stores the
                        // new values.
                        if (changedFields > 0)
                            undo->AddDoc(docID, document);
                        else
                            ++counts.passedOver;
                        document.Post();
                    } catch (...) {
                        // The document never changed: its old values must not be written back by
                        // an undo.
                        if (document.State() == dsEdit)
                            document.Cancel();
                        undo->RemoveDoc(docID);
                        // The outer handlers log and count the failure, and the run goes on with
                        // the next document.
                        throw;
                    }
                    // The history tells of changes only once they are stored.
                    for (int i = 0; i < changedFields; ++i)
                        archive.WriteProtocol(docID, LoadResString(rsReplaceProtocol), jtDataModified, false);
                }
            } catch (const std::exception& e) {
                WriteErrorLog(QString::fromUtf8(e.what()));
                ++counts.failed;
            } catch (...) {
                WriteErrorLog(SafeFormat(LoadResString(rsReplaceUnknownError), {docID}));
                ++counts.failed;
            }
            // Reached after success, pass-over and failure alike, so the count includes all three.
            ++counts.processed;
            progress->SetLabelTop(SafeFormat(LoadResString(rsProgressCount), {counts.processed, count}));
            progress->Step();
            // A cancel takes effect between documents and still leads to the result message with
            // the counts so far.
            if (progress->CheckUserCancel())
                break;
        }
    }

    // No result message here, and the dialog stays open with its values.
    if (endedByGoBD)
        return mrNone;
    // 7.
    if (counts.passedOver == 0 && counts.failed == 0) {
        MessageDlgShowAgain(context.owner, QLatin1String(kReplaceResultDialog),
                            Capitalize(LoadResString(rsReplaceDoneTitle)),
                            SafeFormat(LoadResString(rsReplaceDone), {counts.processed}), QString(),
                            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, mrOk, 0, true);
    } else {
        ShowDocumentsNotChanged(counts.processed, counts.passedOver, counts.failed);
    }
    // 8.
    return mrOk;
}

void ClearEditValues(TArchiveDB& archive, QWidget* owner)
{
    if (MessageDlgText(owner, LoadResString(rsClearEditsQuestion), TMsgDlgType::mtConfirmation,
                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbYes)
        == mrNo)
        return;
    // Set after the question, so the wait cursor does not show while the user is answering.
    WaitCursor wait;
    archive.ClearFieldTemplate();
}

QStringList SqlQueryLines(TArchiveDB& archive, const QString& where)
{
    // With an empty WHERE text the query selects the whole document table.
    return {QStringLiteral("SELECT * FROM ") + archive.DocTableName(), where};
}

void InstallFormDBEditSearch()
{
    TFormDBEditExtensions& extensions = FormDBEditExtensions();
    // Built anew at each click, because it refers to the archive and data set the form has at that
    // moment; without either of them there is nothing to work on.
    const auto contextOf = [](TFormDBEdit& form) -> std::optional<TFieldValuesContext> {
        TDataSet* values = form.DBEditDataSource.DataSet();
        TArchiveDB* archive = form.Databases().archive;
        if (!values || !archive)
            return std::nullopt;
        return TFieldValuesContext{*archive, form.Databases().applDB, *values, &form};
    };
    extensions.ReplaceFieldValues = [contextOf](TFormDBEdit& form) {
        const std::optional<TFieldValuesContext> context = contextOf(form);
        // Without a context the answer is the same as for a declined question: the dialog stays
        // open.
        return context ? ReplaceFieldValues(*context) : int(mrNone);
    };
    extensions.Actions[QStringLiteral("BtnClearEditsClick")] = [](TFormDBEdit& form) {
        if (TArchiveDB* archive = form.Databases().archive)
            ClearEditValues(*archive, &form);
    };
    extensions.Actions[QStringLiteral("BtnMakeSQLClick")] = [contextOf](TFormDBEdit& form) {
        QStringList lines;
        // In other modes the query window still opens, but without lines.
        if (form.DBEditMode == demSearchEx) {
            if (const std::optional<TFieldValuesContext> context = contextOf(form))
                lines = SqlQueryLines(context->archive, SearchOthersCreateSqlWhere(context->archive, context->values));
        }
        if (ShowSqlQueryWindow(&form, lines) == mrOk)
            form.CloseWithResult(mrNone);
    };
}

}  // namespace zv
