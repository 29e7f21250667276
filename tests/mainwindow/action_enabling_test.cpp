// Unit: action_enabling (the update rules, the delete and grid-editing rules, the document-type
// commands)
#include <gtest/gtest.h>

#include <stdexcept>

#include <QAction>

#include "mainwindow/selection/action_enabling.h"

namespace zv {
namespace {

// A state the rules read; every field as a test sets it.
struct FakeInputs : IEnablingInputs {
    // The defaults describe a connected, writable archive that can be closed, with the document
    // table as source and one selected document, so a case changes only the fields it is about.
    TZeMainDatasource source = zedsDoc;
    bool archive = true, appl = true, contacts = true, gobd = false, canClose = true;
    bool docQuery = true, contactQuery = true, schedulerQuery = true, queryRaises = false;
    // DocumentSelected and SelectedDocumentCount are both derived from this number, so their
    // answers cannot contradict each other. shownSelected is separate and stays true when this is
    // set to 0.
    int selected = 1;
    bool shownSelected = true, fileExists = true, fileRaises = false, canAppend = true;
    bool deleteHidden = false;
    TDocDeleteMode deleteMode = ddmMoveToTrash;
    bool retention = false, allowPermanently = false, admin = false, mayEdit = true;
    bool todoEdit = true, contactEdit = true, readOnly = false, undo = false;

    TZeMainDatasource Source() const override { return source; }
    bool ArchiveConnected() const override { return archive; }
    bool ApplConnected() const override { return appl; }
    bool ContactConnected() const override { return contacts; }
    bool GobdMode() const override { return gobd; }
    bool ArchiveCanClose() const override { return canClose; }
    bool DocQueryActive() const override
    {
        // Throws before docQuery is read, so the failure does not depend on its value; the contact
        // and scheduler queries do not throw. CurrQueryActive runs into this as well while the
        // source is zedsDoc.
        if (queryRaises)
            throw std::runtime_error("Abfrage kaputt");
        return docQuery;
    }
    bool ContactQueryActive() const override { return contactQuery; }
    bool SchedulerQueryActive() const override { return schedulerQuery; }
    bool DocumentSelected() const override { return selected > 0; }
    int SelectedDocumentCount() const override { return selected; }
    bool ShownViewHasSelectedDataRow() const override { return shownSelected; }
    bool CurrDocFileExists() const override
    {
        if (fileRaises)
            throw std::runtime_error("kaputt");
        return fileExists;
    }
    bool CanAppendNewDocument() const override { return canAppend; }
    bool DeleteActionHidden() const override { return deleteHidden; }
    TDocDeleteMode CurrDocDeleteMode() const override { return deleteMode; }
    bool RetentionPeriod() const override { return retention; }
    bool AllowDeletePermanently() const override { return allowPermanently; }
    bool AdminLoggedIn() const override { return admin; }
    bool MayEditCurrDocAttr() const override { return mayEdit; }
    bool TodoEditVisible() const override { return todoEdit; }
    bool ContactEditVisible() const override { return contactEdit; }
    bool ArchiveReadOnly() const override { return readOnly; }
    bool UndoAvailable() const override { return undo; }
};

// Unchanged stands for an empty optional: the rule gives no answer and the action keeps its state,
// which is not the same as Off.
enum Expect { Off, On, Unchanged };

// The handlers' rules as one table: a state and what the rule makes of it; the delete rule's
// cases included (the trash with one document, several archived documents without retention).
TEST(ActionEnabling, UpdateRules)
{
    using R = TUpdateRule;
    // The delete rows show how the count changes the question: one document follows deleteMode, so
    // ddmNone disables it, whereas three in the document table stay deletable with the same
    // ddmNone. Three archived ones need retention, and three in the trash are enabled for an
    // administrator, but not with allowPermanently under gobd without retention.
    const struct {
        const char* what;
        R rule;
        void (*state)(FakeInputs&);
        // The rows for CurrQueryActive show that the source picks the query: zedsTodo stays On
        // with docQuery false because schedulerQuery is still true, zedsCont goes Off with
        // contactQuery, and zedsNone has no query and gives no answer.
        Expect expected;
    } cases[] = {
        {"no archive: archive commands off", R::DocDBConnected, [](FakeInputs& s) { s.archive = false; }, Off},
        {"no archive: appl commands follow the appl db", R::ApplDBConnected, [](FakeInputs& s) { s.archive = false; }, On},
        {"no appl db", R::ApplDBConnected, [](FakeInputs& s) { s.appl = false; }, Off},
        {"gobd", R::GobdMode, [](FakeInputs& s) { s.gobd = true; }, On},
        {"no gobd", R::GobdMode, [](FakeInputs&) {}, Off},
        {"document source", R::MainDatasourceDocument, [](FakeInputs& s) { s.source = zedsTrash; }, On},
        {"contacts are no document source", R::MainDatasourceDocument, [](FakeInputs& s) { s.source = zedsCont; }, Off},
        {"contacts connected", R::MainDatasourceDocumentOrContact,
         [](FakeInputs& s) { s.source = zedsCont; s.archive = false; }, On},
        {"contacts not connected", R::MainDatasourceDocumentOrContact,
         [](FakeInputs& s) { s.source = zedsCont; s.contacts = false; }, Off},
        {"archive busy", R::ArchiveCanClose, [](FakeInputs& s) { s.canClose = false; }, Off},
        {"current query of no source: as it was", R::CurrQueryActive, [](FakeInputs& s) { s.source = zedsNone; }, Unchanged},
        {"current query of contacts", R::CurrQueryActive,
         [](FakeInputs& s) { s.source = zedsCont; s.contactQuery = false; }, Off},
        {"current query of to-dos", R::CurrQueryActive, [](FakeInputs& s) { s.source = zedsTodo; s.docQuery = false; }, On},
        {"document query closed", R::DocQueryActive, [](FakeInputs& s) { s.docQuery = false; }, Off},
        {"duplicates only in the document table", R::DocQueryActiveDtsDocument,
         [](FakeInputs& s) { s.source = zedsArch; }, Off},
        {"nothing selected", R::DocumentSelected, [](FakeInputs& s) { s.selected = 0; }, Off},
        {"shown view without selection", R::GridRecordSelected, [](FakeInputs& s) { s.shownSelected = false; }, Off},
        {"preview follows the shown view", R::DocPreview, [](FakeInputs&) {}, On},
        {"file missing", R::CurrDocFileExists, [](FakeInputs& s) { s.fileExists = false; }, Off},
        {"new only in the document table", R::DocNew, [](FakeInputs& s) { s.source = zedsArch; }, Off},
        {"new refused by the archive", R::DocNew, [](FakeInputs& s) { s.canAppend = false; }, Off},
        {"delete hidden", R::DocDelete, [](FakeInputs& s) { s.deleteHidden = true; }, Off},
        {"delete, none selected", R::DocDelete, [](FakeInputs& s) { s.selected = 0; }, Off},
        {"delete one to the trash", R::DocDelete, [](FakeInputs&) {}, On},
        {"trash, one, only to the trash", R::DocDelete, [](FakeInputs& s) { s.source = zedsTrash; }, Off},
        {"trash, one, for good", R::DocDelete,
         [](FakeInputs& s) { s.source = zedsTrash; s.deleteMode = ddmPermanently; }, On},
        {"one the archive refuses", R::DocDelete, [](FakeInputs& s) { s.deleteMode = ddmNone; }, Off},
        {"several in the document table", R::DocDelete, [](FakeInputs& s) { s.selected = 3; s.deleteMode = ddmNone; }, On},
        {"several archived, no retention", R::DocDelete, [](FakeInputs& s) { s.source = zedsArch; s.selected = 3; }, Off},
        {"several archived, retention", R::DocDelete,
         [](FakeInputs& s) { s.source = zedsArch; s.selected = 3; s.retention = true; }, On},
        {"several in the trash, not allowed", R::DocDelete, [](FakeInputs& s) { s.source = zedsTrash; s.selected = 3; }, Off},
        {"several in the trash, administrator", R::DocDelete,
         [](FakeInputs& s) { s.source = zedsTrash; s.selected = 3; s.admin = true; }, On},
        {"several in the trash, gobd without retention", R::DocDelete,
         [](FakeInputs& s) { s.source = zedsTrash; s.selected = 3; s.allowPermanently = true; s.gobd = true; }, Off},
        {"several contacts", R::DocDelete, [](FakeInputs& s) { s.source = zedsCont; s.selected = 3; }, Off},
        {"properties of several active documents", R::DocEditDB, [](FakeInputs& s) { s.selected = 3; }, On},
        {"properties, none selected", R::DocEditDB, [](FakeInputs& s) { s.selected = 0; }, Off},
        {"properties of several in the trash", R::DocEditDB,
         [](FakeInputs& s) { s.source = zedsTrash; s.selected = 2; }, Off},
        {"properties of several archived", R::DocEditDB, [](FakeInputs& s) { s.source = zedsArch; s.selected = 2; }, Off},
        {"properties of one archived", R::DocEditDB, [](FakeInputs& s) { s.source = zedsArch; }, On},
        {"properties of several, read-only archive", R::DocEditDB,
         [](FakeInputs& s) { s.readOnly = true; s.selected = 2; }, Off},
        {"undo without entries", R::EditUndo, [](FakeInputs&) {}, Off},
        {"undo with an entry", R::EditUndo, [](FakeInputs& s) { s.undo = true; }, On},
    };
    for (const auto& c : cases) {
        FakeInputs in;
        c.state(in);
        const std::optional<bool> enabled = UpdateRuleEnabled(c.rule, in);
        if (c.expected == Unchanged)
            EXPECT_FALSE(enabled.has_value()) << c.what;
        else
            EXPECT_EQ(enabled, std::optional<bool>(c.expected == On)) << c.what;
    }

    // The file check raises; its handler has no error name, so the frame disables the action.
    FakeInputs raising;
    raising.fileRaises = true;
    // The rule lets the exception through instead of turning it into false; catching it and
    // settling the state of the action is left to ApplyUpdateHandler, as the next test shows.
    EXPECT_THROW(UpdateRuleEnabled(R::CurrDocFileExists, raising), std::runtime_error);
    ASSERT_NE(FindUpdateHandler(QStringLiteral("ActDocCurrDocFileExistsUpdate")), nullptr);
    EXPECT_STREQ(FindUpdateHandler(QStringLiteral("ActDocCurrDocFileExistsUpdate"))->errorName, "");
    // The error name is a text of its own, not built from the handler name: here the final e is
    // absent, and the two lines below expect different names altogether. Aligning the spellings in
    // the table would break these checks.
    EXPECT_STREQ(FindUpdateHandler(QStringLiteral("ActCurrQueryActiveUpdate"))->errorName, "ActCurrQueryActiveUpdat");
    EXPECT_STREQ(FindUpdateHandler(QStringLiteral("ActDocumentSelectedUpdate"))->errorName, "ActDocDbSelectedUpdate");
    EXPECT_STREQ(FindUpdateHandler(QStringLiteral("ActViewGridEditingUpdate"))->errorName, "ActEditingAllowedUpdate");
    EXPECT_STREQ(FindUpdateHandler(QStringLiteral("ActEditUndoUpdate"))->errorName, "ActEditUndoUpdate");
}

// A failing rule is reported under the handler's error name (as spelled) and leaves the action
// as it was; the file check, which has no error name, disables its action instead.
TEST(ActionEnabling, FailingHandlerKeepsTheStateOrDisables)
{
    QStringList reports;
    const TUpdateErrorReport report = [&reports](const QString& name, const std::exception&) { reports << name; };
    const struct {
        const char* handler;
        bool fileRaises;
        // The first two rows start from opposite states, so an outcome that forced either value
        // would fail one of them. The file-check row starts enabled, as only then can the
        // disabling be seen.
        bool before;
        bool after;
        const char* reported;
    } cases[] = {
        {"ActDocQueryActiveUpdate", false, true, true, "ActDocQueryActiveUpdate"},
        {"ActCurrQueryActiveUpdate", false, false, false, "ActCurrQueryActiveUpdat"},
        {"ActDocCurrDocFileExistsUpdate", true, true, false, nullptr},
    };
    for (const auto& c : cases) {
        reports.clear();
        FakeInputs in;
        // Exactly one of the two failures is armed per row, so the file check runs with a working
        // query and the query rules with a working file check.
        in.queryRaises = !c.fileRaises;
        in.fileRaises = c.fileRaises;
        QAction action;
        action.setEnabled(c.before);
        const TUpdateHandlerInfo* info = FindUpdateHandler(QString::fromLatin1(c.handler));
        ASSERT_NE(info, nullptr) << c.handler;
        ApplyUpdateHandler(*info, action, in, report, {});
        EXPECT_EQ(action.isEnabled(), c.after) << c.handler;
        // A null reported stands for an empty list: the row without an error name must disable the
        // action silently.
        EXPECT_EQ(reports, c.reported ? QStringList{QString::fromLatin1(c.reported)} : QStringList()) << c.handler;
    }
}

TEST(ActionEnabling, GridEditingRuleAndHint)
{
    const QString own = QStringLiteral("Editieren im Raster");
    const struct {
        const char* what;
        TZeMainDatasource source;
        bool mayEdit;
        bool checked;
        // The editing mode of the view as the caller passes it; the to-do row passes nullopt, and
        // then the result says nothing about the mark either.
        std::optional<bool> viewEditing;
        // Editing can be switched off even where it cannot be switched on: documents with mayEdit
        // false are disabled while viewEditing is false, but enabled while it is true. The trash
        // does the same although mayEdit is true, and archived documents are disabled despite
        // mayEdit while editing is off.
        std::optional<bool> enabled;
        // While editing is off, the source decides the text; while it is on, or viewEditing is
        // empty, the action's own text comes back. Null means that the hint is not touched.
        const char* hint;
    } cases[] = {
        {"documents, may edit", zedsDoc, true, false, false, true, "Suchergebnis, Doppelklick öffnet das Dokument"},
        {"documents, may not", zedsDoc, false, false, false, false, "Suchergebnis, Doppelklick öffnet das Dokument"},
        {"documents, editing on", zedsDoc, false, false, true, true, "Editieren im Raster"},
        {"archived: only off", zedsArch, true, false, false, false, "Suchergebnis, Doppelklick öffnet das Dokument"},
        {"trash while on", zedsTrash, true, false, true, true, "Editieren im Raster"},
        {"trash", zedsTrash, true, false, false, false, "Doppelklick stellt Dokument wieder her"},
        {"to-dos keep their mark", zedsTodo, true, true, std::nullopt, true, "Editieren im Raster"},
        {"contacts", zedsCont, true, false, false, true, "Suchergebnis, Doppelklick zum Bearbeiten des Kontakts"},
        {"none: unchanged", zedsNone, true, false, false, std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        FakeInputs in;
        in.source = c.source;
        in.mayEdit = c.mayEdit;
        const TGridEditingState state = GridEditingRule(in, c.checked, c.viewEditing, own);
        EXPECT_EQ(state.enabled, c.enabled) << c.what;
        // The returned mark mirrors viewEditing and not the checked argument. This holds for the
        // row without a source too: it yields false here although enabled and hint stay empty.
        EXPECT_EQ(state.checked, c.viewEditing) << c.what;
        // fromUtf8 is needed because some expected texts contain an umlaut, which fromLatin1 would
        // turn into two wrong characters.
        EXPECT_EQ(state.hint, c.hint ? std::optional(QString::fromUtf8(c.hint)) : std::nullopt) << c.what;
    }
    FakeInputs closed;
    closed.archive = false;
    // The closed archive outranks the view: although editing is passed as on, enabled is a firm
    // false, and the mark and the hint are left alone.
    const TGridEditingState state = GridEditingRule(closed, true, true, own);
    EXPECT_EQ(state.enabled, std::optional<bool>(false));
    EXPECT_FALSE(state.checked.has_value());
    EXPECT_FALSE(state.hint.has_value());
}

// Source x type rule x selection x kind -> the eight commands (open, print, open with, folder,
// detail files, open attachments, extract attachments, protect), "-" for open left alone.
TEST(ActionEnabling, DocTypeCommands)
{
    const auto states = [](const TDocTypeCommandStates& s) {
        QString text = s.open ? QString::number(*s.open) : QStringLiteral("-");
        // The order of this list fixes what each digit of the expected texts means; moving a
        // member shifts the meaning of every row.
        for (bool b : {s.print, s.openWith, s.folder, s.associated, s.openAttachments, s.extractAttachments, s.protect})
            text += QString::number(b);
        return text;
    };
    TDocTypeCommandInputs pdf;
    pdf.source = zedsDoc;
    pdf.typeRule = pdf.selected = pdf.focusedSelected = true;
    pdf.selectedCount = 1;
    pdf.canOpen = pdf.canPrint = pdf.associatedAlwaysVisible = pdf.visibleCmdsL = pdf.pdf = true;
    pdf.docType = dctFile;
    const struct {
        const char* what;
        void (*change)(TDocTypeCommandInputs&);
        // Read from left to right: 11111001 has open, print, open with, folder and detail files
        // on, both attachment commands off and protect on. Taking away focusedSelected clears just
        // the last digit, so protect needs the focused document to be selected.
        const char* expected;
    } cases[] = {
        {"one PDF, focused and selected", [](TDocTypeCommandInputs&) {}, "11111001"},
        {"the PDF focused but not selected",
         [](TDocTypeCommandInputs& in) { in.focusedSelected = false; }, "11111000"},
        {"an e-mail container", [](TDocTypeCommandInputs& in) {
             // The container turns on digits six and seven, and protect drops out now that the
             // document is no PDF.
             in.docType = dctEMail; in.pdf = false; in.container = true; }, "11111110"},
        {"a note: no open with, no folder", [](TDocTypeCommandInputs& in) { in.docType = dctNote; }, "11001001"},
        {"the type cannot print, no L", [](TDocTypeCommandInputs& in) {
             // Each change costs one digit: print, the second, and detail files, the fifth, which
             // goes off although associatedAlwaysVisible is still true.
             in.canPrint = false; in.visibleCmdsL = false; }, "10110001"},
        {"archived documents: no protect", [](TDocTypeCommandInputs& in) { in.source = zedsArch; }, "11111000"},
        {"two types: no type rule", [](TDocTypeCommandInputs& in) {
             // Without a type rule, container and pdf no longer count: both are true here, yet the
             // last four digits are 0, while open, print, open with and folder remain.
             in.typeRule = false; in.selectedCount = 2; in.container = true; }, "11110000"},
        {"nothing selected", [](TDocTypeCommandInputs& in) {
             // The three selection fields go down together to describe one consistent empty
             // selection. Open becomes a firm 0 here and without a source, whereas the trash and
             // contacts leave it alone.
             in.typeRule = false; in.selected = false; in.selectedCount = 0; }, "00000000"},
        {"the trash", [](TDocTypeCommandInputs& in) { in.source = zedsTrash; }, "-0000000"},
        {"contacts", [](TDocTypeCommandInputs& in) { in.source = zedsCont; }, "-0000000"},
        {"no source", [](TDocTypeCommandInputs& in) { in.source = zedsNone; }, "00000000"},
    };
    for (const auto& c : cases) {
        TDocTypeCommandInputs in = pdf;
        c.change(in);
        EXPECT_EQ(states(DocTypeCommandStates(in)), QString::fromLatin1(c.expected)) << c.what;
    }
}

}  // namespace
}  // namespace zv
