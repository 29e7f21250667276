// Unit: form_customize_pick_lists (the pick-list editor over an SQLite archive).
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include "archive/contact_db.h"
#include "archive/retention_periods.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/recognition_phrases.h"
#include "forms/form_customize_pick_lists.h"
#include "forms/ze_tree_view.h"
#include "foundation/colour_text.h"
#include "foundation/text_helpers.h"
#include "tests/archive/contact_support.h"

namespace zv {
namespace {

// What the item dialog is given while the editor runs it.
struct ItemAnswer {
    QString text;
    QString phrases = {};  // typed into the phrase memo when not empty
    // -1 means the period page is left alone, so that 0 stays a usable number of years.
    int years = -1;        // chosen on the period page when 0 or more
};

// Runs the real editor over a new SQLite archive. Message boxes take the answers queued with
// place.ui.answer, file dialogs take paths from chosenFiles, and the item dialog is filled in by
// runItemDialog. Queue answers before the action that asks. Tests then compare the tree's lines,
// the field's list in memory and, after a reload, what the database holds.
class FormCustomizePickLists : public ::testing::Test {
protected:
    FormCustomizePickLists()
    {
        // The default locale is global to the process, so the destructor sets it to C again.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        place.config.RetentionPeriod = true;
        archive = place.archive();
        EXPECT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        place.openApplDB();
        // The contact database is created but not opened; the test of the list tree relies on
        // that.
        contactDB = contacts.contactDB();  // closed
        previousChooser = TFormCustomizePickLists::InstallFileChooser(
            [this](QWidget*, bool, const QString& folder) {
                // The folder is recorded even when no path is queued. An empty queue answers like
                // a cancelled dialog.
                chooserFolders << folder;
                return chosenFiles.isEmpty() ? QString() : chosenFiles.takeFirst();
            });
    }
    ~FormCustomizePickLists() override
    {
        // The form goes first, while the databases it points to and the chooser still exist.
        form.reset();
        // The installed chooser captures this fixture and must not outlive it.
        TFormCustomizePickLists::InstallFileChooser(previousChooser);
        QLocale::setDefault(QLocale(QLocale::C));
    }

    // The name must exist, as the result is dereferenced at once.
    TFieldAttr& field(const QString& name) { return *archive->FieldAttrs()->GetDBFieldByName(name); }

    // Shows the editor on the archive's list of the field.
    void open(const QString& fieldName)
    {
        // The new form is built before the old one is destroyed, so a test may open the editor
        // repeatedly. The form gets plain pointers, which the fixture's members must outlive, and
        // all are set before show().
        form = std::make_unique<TFormCustomizePickLists>();
        form->ArchiveDB = archive.get();
        form->ContactDB = contactDB.get();
        form->ApplDB = &place.applDB;
        form->SelectList_FieldName = fieldName;
        form->SelectList_Source = zedsDoc;
        form->show();
    }
    TZeTreeView& items() { return *form->ItemsTree(); }
    QStringList lines() { return items().OriItems.Texts(); }
    void select(const QString& path)
    {
        // An empty path means no selection, which makes a new item a top-level one. ASSERT leaves
        // only this helper on failure, not the calling test.
        if (path.isEmpty())
            items().clearSelection();
        else
            ASSERT_TRUE(items().SelectItem(path, true, false)) << path.toStdString();
    }

    // Runs the action with the item dialog answering as given (OK).
    void runItemDialog(QAction* action, const ItemAnswer& answer)
    {
        // Triggering a disabled action does nothing, and the timer below would then fire later,
        // with no dialog to answer.
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        // The dialog runs its own event loop inside trigger(), so the answer has to be queued
        // beforehand and fires within that loop. The lambda keeps its own copy of the answer.
        QTimer::singleShot(0, [answer] {
            QDialog* dialog = nullptr;
            // The test has no pointer to the dialog, so it is found by object name. The visibility
            // check passes over a closed one that still exists.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QLatin1String("FormEditPickItem") && widget->isVisible())
                    dialog = qobject_cast<QDialog*>(widget);
            ASSERT_TRUE(dialog) << "no item dialog";
            dialog->findChild<QLineEdit*>("EditCaption")->setText(answer.text);
            if (!answer.phrases.isEmpty()) {
                auto* memo = dialog->findChild<QPlainTextEdit*>("MemoRecognition");
                memo->setPlainText(answer.phrases);
                // Setting the text by code leaves the document unmodified, unlike typing, so the
                // flag is set by hand.
                memo->document()->setModified(true);
            }
            if (answer.years >= 0) {
                dialog->findChild<QRadioButton*>("RBPeriodYears")->setChecked(true);
                // A spin box clamps to its range, so a test's years must lie within it to arrive
                // unchanged.
                dialog->findChild<QSpinBox*>("EditPeriodYears")->setValue(answer.years);
            }
            dialog->findChild<QPushButton*>("BtnOk")->click();
            // An entry that is refused, such as a duplicate, can leave the dialog open. Without
            // this reject its event loop would never end and the test would hang.
            if (dialog->isVisible())
                dialog->reject();
        });
        action->trigger();
    }
    void add(const QString& under, TPickEditMode mode, const ItemAnswer& answer)
    {
        // The path is the parent for a new child, a sibling for a new item and the item itself for
        // a change.
        select(under);
        runItemDialog(mode == TPickEditMode::NewChildItem ? form->ActNewChildItem
                      : mode == TPickEditMode::Change     ? form->ActEditItem
                                                          : form->ActNewItem,
                      answer);
    }
    QString phrasesOf(const QString& item)
    {
        // The field is fixed, so this helper only serves tests on the project list.
        return GetItemRecognitionPhrasesForField(*archive, QStringLiteral("project"), item);
    }
    // The name is appended without a separator, so the configured path must end with one.
    QString commonFile(const QString& name) const { return place.config.CommonFilesPath + name; }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        // The file is opened without text mode, so byte order marks and line ends arrive as the
        // test wrote them. It is closed when the function returns.
        QFile out(commonFile(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // Stores the list of the field before the editor opens (it reloads the lists).
    void storeList(const QString& fieldName, const QStringList& storedLines)
    {
        TFieldAttr& list = field(fieldName);
        list.PickItems.Clear();
        list.ExtendedItems = false;
        for (const QString& line : storedLines) {
            // A line with properties, such as "Kunden=-1,clRed,clWindow,0,0,,0,0", is listed under
            // its path "Kunden" with the parsed item attached. One such line makes the whole list
            // extended.
            if (TPickItemEx::IsPickItemEx(line)) {
                auto item = std::make_shared<TPickItemEx>(line);
                list.PickItems.Add(item->FullPath, item);
                list.ExtendedItems = true;
            } else {
                list.PickItems.Add(line);
            }
        }
        list.SavePickItems();
    }
    // The category list stored, and a document of each category used.
    void categoriesListedAndUsed(const QStringList& listed, const QStringList& used)
    {
        storeList("category", listed);
        // The rows go straight into the table, and an empty category is allowed. Ids start at 1 on
        // each call, so call this once per test.
        for (int i = 0; i < used.size(); ++i)
            archive->Connection().ExecSQL(
                QStringLiteral("INSERT INTO document (docid, applname, doctype, name, category) VALUES "
                               "(:parID, 'Text', 'D', 'Brief', :parCategory)"),
                {i + 1, used[i]});
    }
    // A missing node counts as not expanded, so a false result alone does not prove that the node
    // is there.
    bool expanded(const QString& path) { return items().FindNode(path) && items().FindNode(path)->isExpanded(); }

    // The order of these members matters: place refers into contacts, and members are destroyed in
    // reverse, so both databases go before the place they live in.
    test::ContactPlace contacts{test::Engine::SQLite};
    test::ArchivePlace& place = contacts.place;
    std::unique_ptr<TArchiveDB> archive;
    std::unique_ptr<TContactDB> contactDB;
    std::unique_ptr<TFormCustomizePickLists> form;
    QStringList chosenFiles;
    QStringList chooserFolders;
    TPickListFileChooser previousChooser;
};

TEST_F(FormCustomizePickLists, ListTreeNamesTheClosedContactDatabaseAndTheEditableLists)
{
    open("project");
    auto* lists = form->findChild<QTreeWidget*>("TreeViewSelect");
    ASSERT_EQ(lists->topLevelItemCount(), 2);
    EXPECT_EQ(lists->topLevelItem(0)->text(0), "Dokumente");
    EXPECT_EQ(lists->topLevelItem(1)->text(0), "Kontakte (geschlossen)");
    // A closed database is named but offers no lists.
    EXPECT_EQ(lists->topLevelItem(1)->childCount(), 0);
    QStringList captions;
    for (int i = 0; i < lists->topLevelItem(0)->childCount(); ++i)
        captions << lists->topLevelItem(0)->child(i)->text(0);
    EXPECT_TRUE(captions.contains(field("project").GetCaption()));
    EXPECT_TRUE(captions.contains(field("category").GetCaption()));
    // The pointer is asserted first because the next line dereferences it.
    ASSERT_TRUE(form->SelectedList());
    EXPECT_EQ(form->SelectedList()->FieldName, "project");
    EXPECT_FALSE(form->ActShowRetentionPeriods->isVisible());
    EXPECT_EQ(form->windowTitle(), "Auswahllisten");
}

TEST_F(FormCustomizePickLists, SubItemsRenameInOtherCaseAndDuplicates)
{
    open("project");
    add({}, TPickEditMode::NewItem, {"Kunden"});
    add("Kunden", TPickEditMode::NewChildItem, {"Nord"});
    add("Kunden", TPickEditMode::NewChildItem, {"Süd"});
    add("Kunden\\Nord", TPickEditMode::NewChildItem, {"Hamburg"});
    // Hamburg was added last yet stands directly below its parent and before Süd, so the lines
    // follow the tree and not the order of entry.
    EXPECT_EQ(lines(), (QStringList{"Kunden", "Kunden\\Nord", "Kunden\\Nord\\Hamburg", "Kunden\\Süd"}));
    EXPECT_EQ(items().GetSelectedFullNodeText(), "Kunden\\Nord\\Hamburg");
    // The field's list in memory follows each change at once, before anything is saved.
    EXPECT_EQ(field("project").PickItems.Texts(), lines());

    // The new spelling differs only in case, so it is no duplicate. It must also reach the path of
    // each sub-item: "Kunden\Nord\Hamburg" becomes "Kunden\NORD\Hamburg".
    add("Kunden\\Nord", TPickEditMode::Change, {"NORD"});
    EXPECT_EQ(lines(), (QStringList{"Kunden", "Kunden\\NORD", "Kunden\\NORD\\Hamburg", "Kunden\\Süd"}));

    place.ui.answer(mrOk);
    // "nord" meets the sibling "NORD". The message quotes the path as typed, and the list stays
    // unchanged.
    add("Kunden\\Süd", TPickEditMode::Change, {"nord"});
    ASSERT_FALSE(place.ui.dialogs().empty());
    EXPECT_EQ(place.ui.dialogs().back().text, "\"Kunden\\nord\" ist bereits vorhanden.");
    EXPECT_EQ(lines(), (QStringList{"Kunden", "Kunden\\NORD", "Kunden\\NORD\\Hamburg", "Kunden\\Süd"}));
}

TEST_F(FormCustomizePickLists, DeleteTakesSubItemsAndTheirPhrases)
{
    open("project");
    add({}, TPickEditMode::NewItem, {"Kunden"});
    add("Kunden", TPickEditMode::NewChildItem, {"Nord", "nordkunden"});
    add("Kunden\\Nord", TPickEditMode::NewChildItem, {"Hamburg", "hamburgkunden"});
    add("Kunden", TPickEditMode::NewChildItem, {"West"});
    // Proves that the phrases were stored, otherwise the checks for emptiness after the delete
    // would say nothing.
    ASSERT_FALSE(phrasesOf("Kunden\\Nord\\Hamburg").isEmpty());

    select("Kunden\\Nord");
    // Everything is closed here so that the open branch at the end can only come from the delete.
    items().collapseAll();
    place.ui.answer(mrYes);
    form->ActDeleteItem->trigger();
    EXPECT_EQ(place.ui.dialogs().back().text, "\"Kunden\\Nord\" löschen?");
    EXPECT_EQ(lines(), (QStringList{"Kunden", "Kunden\\West"}));
    EXPECT_TRUE(phrasesOf("Kunden\\Nord").isEmpty());
    EXPECT_TRUE(phrasesOf("Kunden\\Nord\\Hamburg").isEmpty());
    // The node now at that position, current and shown.
    EXPECT_EQ(items().GetSelectedFullNodeText(), "Kunden\\West");
    // Selection and current item are separate in Qt, and keyboard moves start from the current
    // one, so both are checked.
    EXPECT_EQ(items().currentItem(), items().FindNode("Kunden\\West"));
    EXPECT_TRUE(expanded("Kunden"));
}

TEST_F(FormCustomizePickLists, DeletingACategoryAsksAgainForItsPeriod)
{
    storeList("category", {"Belege", "Rechnungen"});
    archive->RetentionPeriods().AddOrEditPeriod("Rechnungen", 12);
    // The period is stored before the editor opens, so that it is no pending change of the editor.
    archive->RetentionPeriods().SaveToIni();
    open("category");
    // The first question concerns the item, the second its period. No keeps the 12 years although
    // the item is deleted; Yes removes them too.
    for (const int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        select("Rechnungen");
        // The dialogs of both rounds pile up in one list, so only the growth by two is checked.
        const size_t asked = place.ui.dialogs().size();
        place.ui.answer(mrYes);
        place.ui.answer(answer);
        form->ActDeleteItem->trigger();
        ASSERT_EQ(place.ui.dialogs().size(), asked + 2);
        const TaskDialogRequest& second = place.ui.dialogs().back();
        EXPECT_EQ(second.text, "Aufbewahrungsfrist:\nRechnungen löschen");
        EXPECT_EQ(second.helpContext, 5917);
        EXPECT_EQ(second.defaultButton, TMsgDlgBtn::mbNo);
        EXPECT_EQ(archive->RetentionPeriods().PeriodValue("Rechnungen") == 12, answer == mrNo);
        if (answer == mrNo)
            add({}, TPickEditMode::NewItem, {"Rechnungen", {}, 12});  // back for the second round
    }
}

TEST_F(FormCustomizePickLists, SaveFormatsAndTheBackupBeforeLoading)
{
    open("project");
    add({}, TPickEditMode::NewItem, {"Kunden"});
    add("Kunden", TPickEditMode::NewChildItem, {"Süd"});

    // The paths are used up in order, one for each of the two saves below.
    chosenFiles = {commonFile("Export.tree.txt"), commonFile("Export.txt")};
    form->ActSaveToFile->trigger();
    form->ActSaveToFile->trigger();
    // The tree format indents with tabs and writes ü as the single byte FC, while the plain format
    // has full paths in UTF-8 with a byte order mark. The literals are split before "d" because it
    // is a hex digit and would be read as part of the escape.
    EXPECT_EQ(test::bytesOf(commonFile("Export.tree.txt")), QByteArray("Kunden\r\n\tS\xFC" "d\r\n"));
    EXPECT_EQ(test::bytesOf(commonFile("Export.txt")), QByteArray("\xEF\xBB\xBF" "Kunden\r\nKunden\\S\xC3\xBC" "d\r\n"));
    // value(0) gives an empty string when no folder was recorded, so the check fails instead of
    // crashing.
    EXPECT_EQ(chooserFolders.value(0), place.config.CommonFilesPath);

    QFile in(commonFile("Neu.txt"));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    // Out of order and with a repeat in other case, so loading has to sort the lines and keep one
    // "Alpha".
    in.write("Lieferanten\r\nAlpha\r\nalpha\r\n");
    in.close();
    chosenFiles = {in.fileName()};
    place.ui.answer(mrYes);
    form->ActLoadFromFile->trigger();
    EXPECT_EQ(place.ui.dialogs().back().text, "Soll die Liste mit den Einträgen aus der Datei überschrieben werden?");
    // The backup bears the field's name and holds the list from before the load, in the same bytes
    // as the plain export above.
    EXPECT_EQ(test::bytesOf(commonFile("project.bak")), QByteArray("\xEF\xBB\xBF" "Kunden\r\nKunden\\S\xC3\xBC" "d\r\n"));
    EXPECT_EQ(lines(), (QStringList{"Alpha", "Lieferanten"}));
    EXPECT_EQ(field("project").PickItems.Texts(), lines());
}

TEST_F(FormCustomizePickLists, NewCategoryIsRaisedToTheLegalMinimum)
{
    open("category");
    EXPECT_TRUE(form->ActShowRetentionPeriods->isVisible());
    const int minimum = TRetentionPeriods::GetMinimumPeriodYears("Rechnungen");
    // The 2 years entered below must lie under the minimum, or no message would appear.
    ASSERT_GT(minimum, 2);
    place.ui.answer(mrOk);
    add({}, TPickEditMode::NewItem, {"Rechnungen", {}, 2});
    EXPECT_EQ(place.ui.dialogs().back().text,
              SafeFormat("Die Mindestaufbewahrungsfrist für \"%s\" beträgt %d Jahre.", {"Rechnungen", minimum}));
    EXPECT_EQ(place.ui.dialogs().back().helpContext, 5917);
    EXPECT_EQ(archive->RetentionPeriods().PeriodValue("Rechnungen"), minimum);
    // The raised period is only pending here; nothing has been saved yet.
    EXPECT_TRUE(archive->RetentionPeriods().Modified());
}

TEST_F(FormCustomizePickLists, ChangesOutliveMinimisingAndOpenBranchesStayOpen)
{
    open("project");
    add({}, TPickEditMode::NewItem, {"Kunden"});
    add("Kunden", TPickEditMode::NewChildItem, {"Nord"});
    add({}, TPickEditMode::NewItem, {"Lieferanten"});
    add("Lieferanten", TPickEditMode::NewChildItem, {"Süd"});
    // Just one branch is opened again, so the test can tell kept branches from a tree that opens
    // or closes as a whole.
    items().collapseAll();
    items().FindNode("Kunden")->setExpanded(true);
    add("Kunden\\Nord", TPickEditMode::NewChildItem, {"Hamburg"});
    add("Kunden", TPickEditMode::Change, {"KUNDEN"});
    // The branch stays open although its path changed from "Kunden" to "KUNDEN".
    EXPECT_TRUE(expanded("KUNDEN"));
    EXPECT_FALSE(expanded("Lieferanten"));

    // Showing the window again must not reload the lists, which would drop the items not saved
    // yet.
    form->showMinimized();
    form->showNormal();
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(lines(), (QStringList{"KUNDEN", "KUNDEN\\Nord", "KUNDEN\\Nord\\Hamburg", "Lieferanten",
                                    "Lieferanten\\Süd"}));
    EXPECT_EQ(field("project").PickItems.Texts(), lines());
}

TEST_F(FormCustomizePickLists, TreeAutoExpandOpensEveryListAfterEachChange)
{
    place.config.TreeAutoExpand = true;
    storeList("project", {"Kunden", "Kunden\\Nord"});
    // Opening on another list first makes the switch to "project" the step that has to expand the
    // tree.
    open("category");
    ASSERT_TRUE(form->SelectList(sidsArchive, "project"));
    EXPECT_TRUE(expanded("Kunden"));
    items().collapseAll();
    // The new item has nothing to do with "Kunden", yet the whole tree opens again after the
    // change.
    add({}, TPickEditMode::NewItem, {"Lieferanten"});
    EXPECT_TRUE(expanded("Kunden"));
}

TEST_F(FormCustomizePickLists, ClosingSavesTheChangedList)
{
    open("project");
    add({}, TPickEditMode::NewItem, {"Kunden"});
    EXPECT_TRUE(form->ActSaveChanges->isEnabled());
    form->reject();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->IsModified());
    // The copy in memory is emptied first, so the lines checked below can only come from the
    // database.
    field("project").PickItems.Clear();
    field("project").LoadPickItems();
    EXPECT_EQ(field("project").PickItems.Texts(), QStringList{"Kunden"});
}

TEST_F(FormCustomizePickLists, AFailedSaveStoresThePeriodsAndAsksBeforeClosing)
{
    open("category");
    add({}, TPickEditMode::NewItem, {"Prospekte", {}, 12});
    archive->Connection().ExecSQL(QStringLiteral("DROP TABLE itemlists"));  // no list can be stored
    place.ui.answer(mrOk);
    form->ActSaveChanges->trigger();
    // The periods are stored although the list could not be, and the form still counts as
    // modified.
    EXPECT_FALSE(archive->RetentionPeriods().Modified());
    EXPECT_TRUE(form->IsModified());

    // Each attempt to close tries to save again and fails. No leaves the form open, which lets the
    // second round close the same form with Yes.
    for (const int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        const size_t asked = place.ui.dialogs().size();
        place.ui.answer(mrOk);
        place.ui.answer(answer);
        form->reject();
        ASSERT_EQ(place.ui.dialogs().size(), asked + 2);  // the error, then the question
        EXPECT_EQ(place.ui.dialogs().back().text,
                  "Die Änderungen konnten nicht gespeichert werden. Trotzdem schließen?");
        EXPECT_EQ(place.ui.dialogs().back().buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
        EXPECT_EQ(form->isVisible(), answer == mrNo);
    }
}

TEST_F(FormCustomizePickLists, FileDialogsStartInTheCommonFilesFolderWithoutAConfiguration)
{
    open("project");
    // SetConfiguration hands back the previous configuration, which is put back before the check
    // so that the teardown finds it again. No path is queued, so nothing is saved to a file.
    TConfiguration* config = SetConfiguration(nullptr);
    form->ActSaveToFile->trigger();
    SetConfiguration(config);
    EXPECT_EQ(chooserFolders, QStringList{DefaultCommonFilesPath()});
}

TEST_F(FormCustomizePickLists, AddingUsedValuesAlreadyListedCountsNone)
{
    // "rechnungen" and "Belege" are listed already, case ignored, and the empty value is skipped,
    // which leaves 0 to add.
    categoriesListedAndUsed({"Belege", "Rechnungen"}, {"rechnungen", "Belege", ""});
    open("category");
    place.ui.answer(mrOk);
    form->ActAddExistingValues->trigger();
    ASSERT_FALSE(place.ui.dialogs().empty());
    EXPECT_EQ(place.ui.dialogs().back().text, "0 neue Einträge hinzugefügt.");
    EXPECT_FALSE(form->IsModified());
}

TEST_F(FormCustomizePickLists, AddedUsedValuesTakeTheirPlaceInTheOrder)
{
    categoriesListedAndUsed({"Belege"}, {"Zahlungen", "Angebote", "Belege"});
    open("category");
    place.ui.answer(mrYes);
    form->ActAddExistingValues->trigger();
    // "Belege" is listed, so 2 of the 3 used values are offered, sorted. They then land on both
    // sides of it.
    EXPECT_EQ(place.ui.dialogs().back().text, "2:\nAngebote\nZahlungen hinzufügen");
    EXPECT_EQ(lines(), (QStringList{"Angebote", "Belege", "Zahlungen"}));
    EXPECT_EQ(field("category").PickItems.Texts(), lines());
}

TEST_F(FormCustomizePickLists, AListTheTreeCannotBuildIsReportedAndTheDialogStaysOpen)
{
    field("project").PickItems.Add("A");
    // The level "A\B" is missing, so the path jumps from the first to the third level and no tree
    // can be built.
    field("project").PickItems.Add("A\\B\\C");
    field("project").SavePickItems();
    // The test does not fix how many messages appear, so the whole list is searched for the
    // expected one.
    place.ui.allowUnscripted();
    open("project");
    bool reported = false;
    for (const TaskDialogRequest& request : place.ui.dialogs())
        reported = reported || request.text.contains("Invalid TreeNode Level");
    EXPECT_TRUE(reported);
    EXPECT_TRUE(form->isVisible());
    // No change may write the partly built tree back into the list.
    EXPECT_FALSE(items().isEnabled());
    for (QAction* action : {form->ActNewItem, form->ActEditItem, form->ActDeleteItem, form->ActLoadFromFile})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
}

TEST_F(FormCustomizePickLists, AFileThatCannotBeLoadedLeavesTheListAsItWas)
{
    struct Case {
        const char* file;
        // Null and empty differ here: {} gives a null array, and then no file is written.
        QByteArray bytes;  // null: the file is missing
        QString error;     // a part of the error shown
    };
    const Case cases[] = {
        {"Fehlt.txt", {}, "Fehlt.txt"},
        {"Fehlt.itm", {}, "Fehlt.itm"},
        {"Stufen.txt", "X\r\nX\\Y\\Z\r\n", "Invalid TreeNode Level"},
        {"Stufen.itm", "X\r\nX\\Y\\Z\r\n", "Invalid TreeNode Level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The red font is the property that must survive. Storing the list anew in each round also
        // removes what the round before left.
        storeList("project", {"Kunden=-1,clRed,clWindow,0,0,,0,0"});
        open("project");
        // The change is unsaved, so reloading from the database would not be enough to bring the
        // old list back.
        add({}, TPickEditMode::NewItem, {"Lieferanten"});  // a change not saved yet
        if (!c.bytes.isNull())
            writeFile(c.file, c.bytes);
        chosenFiles = {commonFile(c.file)};
        // Yes agrees to overwrite the list, OK closes the error that follows.
        place.ui.answer(mrYes);
        place.ui.answer(mrOk);
        form->ActLoadFromFile->trigger();
        EXPECT_TRUE(place.ui.dialogs().back().text.contains(c.error)) << place.ui.dialogs().back().text.toStdString();
        EXPECT_EQ(lines(), (QStringList{"Kunden", "Lieferanten"}));
        EXPECT_EQ(field("project").PickItems.Texts(), lines());
        // The properties must be kept as well as the lines, and the tree must stay usable after
        // the failure.
        EXPECT_TRUE(field("project").ExtendedItems);
        EXPECT_TRUE(items().ExtendedItems());
        EXPECT_TRUE(items().isEnabled());
        form->reject();  // saves the list with its properties
        // Reading the list back shows that the colour was really stored and not just left in
        // memory.
        field("project").LoadPickItems();
        ASSERT_TRUE(field("project").GetPickItemEx("Kunden"));
        EXPECT_EQ(field("project").GetPickItemEx("Kunden")->FontColor, clRed);
        EXPECT_EQ(field("project").PickItems.Texts(), (QStringList{"Kunden", "Lieferanten"}));
    }
}

TEST_F(FormCustomizePickLists, InsertAddsTheFilesLinesWithTheirParents)
{
    open("project");
    add({}, TPickEditMode::NewItem, {"Kunden"});
    QFile in(commonFile("Mehr.txt"));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    // "kunden" is listed already in other case. "Lieferanten\Süd" has no parent in the list, so
    // "Lieferanten" is added too, but the message counts only the 1 line from the file.
    in.write("\xEF\xBB\xBFkunden\r\nLieferanten\\S\xC3\xBC" "d=-1,clRed,clWindow,0,0,,0,0\r\n");
    in.close();
    chosenFiles = {in.fileName()};
    place.ui.answer(mrOk);
    form->ActInsertFromFile->trigger();
    EXPECT_EQ(place.ui.dialogs().back().text, "1 neue Einträge hinzugefügt.");
    EXPECT_EQ(lines(), (QStringList{"Kunden", "Lieferanten", "Lieferanten\\Süd"}));
    ASSERT_TRUE(field("project").GetPickItemEx("Lieferanten\\Süd"));
    EXPECT_EQ(field("project").GetPickItemEx("Lieferanten\\Süd")->FontColor, clRed);
}

TEST_F(FormCustomizePickLists, EnterEditsAndTheNewButtonFollowsTheListKind)
{
    open("category");
    bool asked = false;
    // runItemDialog would confirm the dialog. Here only the title is of interest, and the dialog
    // is cancelled so that the list stays empty.
    QTimer::singleShot(0, [&asked] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("FormEditPickItem") && widget->isVisible()) {
                asked = widget->windowTitle() == QLatin1String("Neuer Eintrag");
                qobject_cast<QDialog*>(widget)->reject();
            }
    });
    form->findChild<QPushButton*>("BtnNew")->click();  // a flat list: a new item at once
    EXPECT_TRUE(asked);
    EXPECT_TRUE(lines().isEmpty());

    place.ui.answer(mrOk);
    add({}, TPickEditMode::NewItem, {"Rechnungen", {}, 10});
    select("Rechnungen");
    ASSERT_TRUE(form->ActEditItem->isEnabled()) << lines().join(",").toStdString();
    // Cleared so that the result of the first dialog cannot pass for the second.
    asked = false;
    QTimer::singleShot(0, [&asked] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("FormEditPickItem") && widget->isVisible()) {
                asked = widget->windowTitle() == QStringLiteral("Eintrag ändern");
                qobject_cast<QDialog*>(widget)->reject();
            }
    });
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes straight to the tree, so the test does not depend on which widget has the
    // focus.
    QApplication::sendEvent(&items(), &enter);
    EXPECT_TRUE(asked);

    ASSERT_TRUE(form->SelectList(sidsArchive, "project"));
    form->findChild<QPushButton*>("BtnNew")->click();  // a tree list: the menu of both kinds
    QMenu* menu = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(widget); m && m->isVisible())
            menu = m;
    // The click has returned while the menu is still showing, so it can be examined here without a
    // timer.
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions(), (QList<QAction*>{form->ActNewItem, form->ActNewChildItem}));
    // An open popup would otherwise be left over when the test ends.
    menu->close();
}

TEST_F(FormCustomizePickLists, CategoriesNeedTheAdministratorWhenAPasswordIsSet)
{
    place.config.SetAdminPass("geheim");
    place.config.PrivacyAdmin = "Frau Weber";
    open("category");
    place.ui.answer(mrOk);
    // Triggered directly, because runItemDialog would demand an item dialog, and the notice has to
    // appear in its place.
    form->ActNewItem->trigger();
    // Exactly one message, and the form is unmodified at the end: the action stops at the notice.
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    const TaskDialogRequest& notice = place.ui.dialogs()[0];
    EXPECT_EQ(notice.title, "Aufbewahrungsfristen");
    EXPECT_EQ(notice.text, "Zum Ändern dieser Einstellungen benötigen Sie Administrator-Rechte.\n"
                           "Siehe Menü \"Datei | Optionen | Administrator\"\nDatenschutzbeauftragter: Frau Weber");
    EXPECT_EQ(notice.helpContext, 5916);
    EXPECT_FALSE(form->IsModified());
}

}  // namespace
}  // namespace zv
