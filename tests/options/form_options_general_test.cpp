// Units: form_options_general, general_pages_rules

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "archive/archive_db.h"
#include "database/dmodul_services.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "options/form_options.h"
#include "options/general_pages_rules.h"
#include "options/options_pages.h"
#include "tests/archive/archive_support.h"
#include "tests/options/options_test_support.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// Drives the options dialog through its widgets and checks the rules of its view, grid,
// optimization and database pages, together with the storing of grid layouts and the proposal of
// default databases. The configuration feeds the dialog, a recording main window notes stored
// layouts and logins, and scripted seams answer the message boxes. A test sets the configuration
// first, opens a page, queues the answers and then clicks, because the boxes open inside the
// click. The comma expression runs the registration during static initialization and leaves the
// constant true.
const bool kPointsRegistered = (RegisterOptionsInstallPoints(), true);

class FormOptionsGeneralTest : public ::testing::Test {
protected:
    // This cannot fail, since the comma expression ends in true; it makes the fixture use the
    // constant whose initializer does the registering.
    void SetUp() override { ASSERT_TRUE(kPointsRegistered); }
    // The dialog goes while the configuration, main window and seams it works with still exist.
    // Member order would give the same result here, but this also runs before the members of a
    // derived fixture are destroyed.
    void TearDown() override { form.reset(); }

    // Opens a new dialog on the named page and drops the previous one. The new dialog exists
    // before the assignment destroys the old, so both live for a moment, and widget pointers
    // fetched earlier are invalid afterwards and must be looked up again.
    TFormOptions& page(const char* name)
    {
        form = test::ShownOptionsPage(run.config, name);
        return *form;
    }
    // Finds a child by object name and type, so a widget that has the name but another class
    // counts as not found. ASSERT_NE needs a function returning void; EXPECT_NE records the name,
    // and the caller then receives null.
    template <typename T = QWidget> T* widget(const QString& name) const
    {
        T* found = form->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QCheckBox* box(const char* name) const { return widget<QCheckBox>(QLatin1String(name)); }
    QLineEdit* edit(const char* name) const { return widget<QLineEdit>(QLatin1String(name)); }
    QPushButton* button(const char* name) const { return widget<QPushButton>(QLatin1String(name)); }
    // Creates the folder with its parents inside the run's directory; an existing one is fine. The
    // path comes back without a trailing slash, so callers that compare with the dialog's folder
    // texts append one.
    QString folder(const char* name) const
    {
        const QString path = run.dir.filePath(QLatin1String(name));
        QDir().mkpath(path);
        return path;
    }

    // Must stay ahead of environment, which is constructed from it.
    test::RunConfiguration run;
    test::RunFormEnvironment environment{run};
    // While a test runs this object is the installed main window, which
    // StoringWithoutMainWindowWritesNothing confirms when it swaps it out.
    test::RecordingOptionsMainWindow window;
    // Recorded dialogs add up over a whole test, so tests with several rounds take
    // dialogs().size() before a click and compare with that rather than with a fixed number.
    test::ScriptedSeams ui;
    std::unique_ptr<TFormOptions> form;
};

TEST_F(FormOptionsGeneralTest, DependentBoxesFollowTheBoxesTheyDependOn)
{
    // The values have to be in place before the page opens, because the boxes take their first
    // state from them.
    run.config.ShowDocCount = false;
    run.config.ProjectPreselect = true;
    run.config.AllowAllProjects = false;
    page("TabSh2Optimize");
    EXPECT_FALSE(box("CBShowRecordCountAll")->isEnabled());
    // Two clicks show the dependency in both directions: checking this box enables the other,
    // unchecking it disables it again.
    box("CBShowRecordCount")->click();
    EXPECT_TRUE(box("CBShowRecordCountAll")->isEnabled());
    box("CBShowRecordCount")->click();
    EXPECT_FALSE(box("CBShowRecordCountAll")->isEnabled());

    // Without preselected projects the query of all projects is allowed and cannot be barred;
    // preselecting again gives the choice back and leaves the box checked.
    QCheckBox* allowAll = box("CBOptimAllowAllProjects");
    EXPECT_TRUE(allowAll->isEnabled());
    EXPECT_FALSE(allowAll->isChecked());
    box("CBOptimPrjPreselect")->click();
    EXPECT_TRUE(allowAll->isChecked());
    EXPECT_FALSE(allowAll->isEnabled());
    box("CBOptimPrjPreselect")->click();
    EXPECT_TRUE(allowAll->isChecked());
    EXPECT_TRUE(allowAll->isEnabled());
    // Unchecked by hand so that the next click can prove something: with projects preselected,
    // running the rule again must neither check this box nor disable it.
    allowAll->click();
    // The start search's box runs the same rule.
    box("CBSearchAfterOpen")->click();
    EXPECT_FALSE(allowAll->isChecked());
    EXPECT_TRUE(allowAll->isEnabled());

    // OK stores what the boxes show.
    ui.allowUnscripted();
    // The project box was clicked twice and ends as it began, true. The other one went from false
    // to true by the rule and back to false by hand, so false is stored.
    form->BtnOKClick(false);
    EXPECT_TRUE(run.config.ProjectPreselect);
    EXPECT_FALSE(run.config.AllowAllProjects);
}

// The filtering option itself stays true in both rounds, so the enabled state can depend on
// nothing but LoadAllRecords.
TEST_F(FormOptionsGeneralTest, ColumnFilteringOnlyWithAllRecordsLoaded)
{
    run.config.AllowColumnFiltering = true;
    for (const bool allRecords : {false, true}) {
        SCOPED_TRACE(allRecords);
        run.config.LoadAllRecords = allRecords;
        page("TabSh1bGrids");
        EXPECT_EQ(box("CBGridColumnFiltering")->isEnabled(), allRecords);
    }
}

// A dialog given a configuration of its own reads that one, not the run's.
TEST_F(FormOptionsGeneralTest, PagesReadTheConfigurationTheyEdit)
{
    TConfiguration edited;
    edited.AllowColumnFiltering = true;
    edited.LoadAllRecords = true;
    edited.TerminalServerMode = true;
    // The run's values are the opposite of the edited ones, so a page that read the wrong
    // configuration would show a disabled or unchecked box.
    run.config.LoadAllRecords = false;
    run.config.TerminalServerMode = false;
    form = test::ShownOptionsPage(edited, "TabSh1bGrids");
    EXPECT_TRUE(box("CBGridColumnFiltering")->isEnabled());
    form->SelectPage(FindPageIndex(QStringLiteral("TabSh2Optimize")));
    QCheckBox* terminal = box("CBTerminalServerMode");
    ASSERT_TRUE(terminal->isChecked());
    ui.answer(mrNo);
    // Declining the login question puts the check back. The question comes only while AdminActive
    // is false.
    terminal->click();
    EXPECT_TRUE(terminal->isChecked());
}

TEST_F(FormOptionsGeneralTest, AutoExpansionIsPreviewedOnThePageTree)
{
    run.config.TreeAutoExpand = false;
    page("TabSh1View");
    QTreeWidget* tree = form->TreeViewOpt;
    QTreeWidgetItem* parent = form->PageNode(FindPageIndex(QStringLiteral("TabSh1View")));
    // A node without children has nothing to open, and the expansion checks below would mean
    // nothing.
    ASSERT_GT(parent->childCount(), 0);
    // Off means the usual tree behaviour, where a double click expands; the checks below show that
    // the two ways of expanding exclude each other.
    EXPECT_TRUE(tree->expandsOnDoubleClick());

    box("CBTreeAutoExpand")->click();
    EXPECT_FALSE(tree->expandsOnDoubleClick());
    // A single click on a node now opens and closes it.
    const bool expanded = parent->isExpanded();
    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the tree widget itself.
    const QRect rect = tree->visualItemRect(parent);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_NE(parent->isExpanded(), expanded);

    box("CBTreeAutoExpand")->click();
    EXPECT_TRUE(tree->expandsOnDoubleClick());
    const bool before = parent->isExpanded();
    // The rectangle is asked for again because opening or closing nodes can scroll the tree.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(parent).center());
    EXPECT_EQ(parent->isExpanded(), before);
}

// The save button depends on the mode alone, the hint on mode and language: it appears for the
// global layout unless the language code is EN.
TEST_F(FormOptionsGeneralTest, GlobalGridModeShowsTheSaveButtonAndTheGermanHint)
{
    struct Case {
        bool english;
        int mode;
        bool hint;
    };
    for (const Case& c : {Case{false, smgmGlobalLayout, true}, Case{true, smgmGlobalLayout, false},
                          Case{false, smgmUserDBSpec, false}}) {
        SCOPED_TRACE(testing::Message() << c.english << " " << c.mode);
        // SetLanguageTexts hands back the former table. The guard sits inside the loop, so the
        // texts are restored before the next round starts, also when an ASSERT leaves the test
        // early.
        const QHash<QString, QString> previous = SetLanguageTexts(
            c.english ? QHash<QString, QString>{{QStringLiteral("rsLanguageCode2"), QStringLiteral("EN")}}
                      : QHash<QString, QString>{});
        const auto restore = qScopeGuard([previous] { SetLanguageTexts(previous); });
        // The starting mode differs from those in the table. A combo box signals an index change
        // only if the index really changes, so starting at the tested mode would trigger nothing.
        run.config.StoreOptModeGrid = smgmUserSpec;
        page("TabSh1bGrids");
        // isVisibleTo asks whether the button would show if the dialog did, so the result does not
        // depend on the window being on screen.
        EXPECT_FALSE(button("BtnStoreGridInLayout")->isVisibleTo(form.get()));
        const std::size_t dialogs = ui.dialogs().size();
        if (c.hint)
            ui.answer(mrOk);
        // The mode constants serve directly as indexes into the combo box, so the order of its
        // entries must match their values.
        widget<QComboBox>(QStringLiteral("CoboxStoreGridMode"))->setCurrentIndex(c.mode);
        EXPECT_EQ(button("BtnStoreGridInLayout")->isVisibleTo(form.get()), c.mode == smgmGlobalLayout);
        // This has to be an ASSERT: without a new dialog, back() would return an older one or fail
        // on an empty list.
        ASSERT_EQ(ui.dialogs().size(), dialogs + (c.hint ? 1 : 0));
        if (c.hint) {
            const TaskDialogRequest& hint = ui.dialogs().back();
            EXPECT_EQ(hint.title, QStringLiteral("Hinweis"));
            EXPECT_EQ(hint.text, QStringLiteral("Beachten Sie bei <a href=\"helpcontext:1957\">dieser Option</a> bitte, "
                                                "dass die Tabellenanpassungen der Anwender nicht gespeichert werden.\n"
                                                "Gewünschte Änderungen speichern Sie bitte hier in den Einstellungen."));
            EXPECT_EQ(hint.helpContext, 1957);
            EXPECT_TRUE(hint.buttons.contains(TMsgDlgBtn::mbHelp));
        }
    }
}

// A full save from the button: which grids are stored, what the message lists, and that a
// successful save disables the button.
TEST_F(FormOptionsGeneralTest, StoringTheLayoutsListsTheFilesAndDisablesTheButton)
{
    run.config.StoreOptModeGrid = smgmGlobalLayout;
    // One grid with data and one without, so that the skipping of an empty grid shows in the
    // recorded list.
    window.documentHasData = true;
    window.contactHasData = false;
    page("TabSh1bGrids");
    QPushButton* store = button("BtnStoreGridInLayout");
    EXPECT_EQ(store->text(), QStringLiteral("Jetzt &speichern"));
    ASSERT_TRUE(store->isVisibleTo(form.get()));
    ASSERT_TRUE(store->isEnabled());
    ui.answer(mrOk);
    // Each recorded entry joins grid name, a number, database file and layout file with colons;
    // the two empty ends in "Document:2::" are the absent file names.
    store->click();
    // The contact grid without data is left out; the scheduler is always stored.
    // No database is open: the layouts are stored without database and layout file names.
    EXPECT_EQ(window.storedLayouts, (QStringList{QStringLiteral("Document:2::"), QStringLiteral("Scheduler:2::")}));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].title, QStringLiteral("Gespeichert"));
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("Tabelleneinstellungen gespeichert:\nDocument.grd\nScheduler.grd"));
    EXPECT_EQ(ui.dialogs()[0].helpContext, 1957);
    EXPECT_FALSE(store->isEnabled());
    // Apply refreshes the controls; the button stays disabled for this opening.
    ui.allowUnscripted();
    form->BtnOKClick(false);
    EXPECT_FALSE(store->isEnabled());
}

TEST_F(FormOptionsGeneralTest, StoringWithoutMainWindowWritesNothing)
{
    // Installing returns the window that was there before, so the assertion below proves that the
    // fixture's own window had been in place. The guard is set first and thus restores it even if
    // that assertion ends the test.
    const IOptionsMainWindow* installed = InstallOptionsMainWindow(nullptr);
    const auto restore = qScopeGuard([this] { InstallOptionsMainWindow(&window); });
    ASSERT_EQ(installed, &window);
    EXPECT_TRUE(StoreGlobalGridLayouts({}, {}).isEmpty());
    // With no files, the text is just the heading line including its line break; file names would
    // follow it.
    EXPECT_EQ(GridLayoutsStoredText({}), QStringLiteral("Tabelleneinstellungen gespeichert:\n"));
}

// When no layout file was written the user is told so, not that it was saved, and may try again.
TEST_F(FormOptionsGeneralTest, StoringNothingKeepsTheButton)
{
    run.config.StoreOptModeGrid = smgmGlobalLayout;
    window.documentHasData = true;
    // Two ways to end up without a file: no main window at all, and a main window that is asked
    // but writes nothing. Both must lead to the same warning.
    for (const bool withWindow : {false, true}) {
        SCOPED_TRACE(withWindow ? "the main window stores nothing" : "no main window");
        window.storesNothing = withWindow;
        InstallOptionsMainWindow(withWindow ? &window : nullptr);
        const auto restore = qScopeGuard([this] { InstallOptionsMainWindow(&window); });
        page("TabSh1bGrids");
        QPushButton* store = button("BtnStoreGridInLayout");
        const std::size_t dialogs = ui.dialogs().size();
        ui.answer(mrOk);
        store->click();
        ASSERT_EQ(ui.dialogs().size(), dialogs + 1);
        // The exact title is left open; what matters is that it does not claim success.
        EXPECT_NE(ui.dialogs().back().title, QStringLiteral("Gespeichert"));
        EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("Es wurden keine Tabelleneinstellungen gespeichert."));
        EXPECT_EQ(ui.dialogs().back().type, TMsgDlgType::mtWarning);
        EXPECT_TRUE(store->isEnabled());
        // Closes the dialog before the guard reinstalls the window at the end of the round.
        form.reset();
    }
}

// Each grid's layout goes with the files of its own database, the scheduler's with the archive's.
TEST_F(FormOptionsGeneralTest, LayoutsAreStoredForTheirDatabases)
{
    // Both grids have data, so all three layouts are expected. The paths are merely passed through
    // to the recording window and need not exist.
    window.documentHasData = true;
    window.contactHasData = true;
    const TLayoutDatabase archive{QStringLiteral("/a/Archiv.zesl"), QStringLiteral("/a/Archiv.lay")};
    const TLayoutDatabase contacts{QStringLiteral("/k/Kontakte.crmsl"), QStringLiteral("/k/Kontakte.lay")};
    const QStringList files = StoreGlobalGridLayouts(archive, contacts);
    EXPECT_EQ(window.storedLayouts, (QStringList{QStringLiteral("Document:2:/a/Archiv.zesl:/a/Archiv.lay"),
                                                 QStringLiteral("Contact:2:/k/Kontakte.crmsl:/k/Kontakte.lay"),
                                                 QStringLiteral("Scheduler:2:/a/Archiv.zesl:/a/Archiv.lay")}));
    EXPECT_EQ(files, (QStringList{QStringLiteral("Document.grd"), QStringLiteral("Contact.grd"),
                                  QStringLiteral("Scheduler.grd")}));
}

// With an archive open, its database file and layout file reach the main window.
TEST(FormOptionsGridLayouts, StoredForTheOpenArchive)
{
    // There is no fixture here to use the constant, so the test does it itself.
    ASSERT_TRUE(kPointsRegistered);
    test::ArchivePlace place{test::Engine::SQLite};
    ASSERT_TRUE(place.ready());
    place.keepProgramFoldersInside();
    place.config.FUserSettingsPath = place.dir.path() + QLatin1Char('/');
    place.config.StoreOptModeGrid = smgmGlobalLayout;
    std::unique_ptr<TArchiveDB> archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    // An empty name would make the expected entries look like those of a run without a database,
    // and the comparison below would prove little.
    ASSERT_FALSE(archive->LayoutFileName().isEmpty());
    // Declaration order matters from here on: the dialog comes last and is destroyed first, before
    // the context, window and archive it refers to.
    test::RecordingOptionsMainWindow window;
    window.documentHasData = true;
    TOptionContext context;
    context.config = &place.config;
    context.archive = archive.get();
    TFormOptions form(nullptr, context);
    form.show();
    form.SelectPage(FindPageIndex(QStringLiteral("TabSh1bGrids")));
    place.ui.answer(mrOk);
    form.findChild<QPushButton*>(QStringLiteral("BtnStoreGridInLayout"))->click();
    const QString files = archive->DBFileName() + QLatin1Char(':') + archive->LayoutFileName();
    // The contact grid was given no data and does not appear; document and scheduler both carry
    // the archive's two file names.
    EXPECT_EQ(window.storedLayouts,
              (QStringList{QStringLiteral("Document:2:") + files, QStringLiteral("Scheduler:2:") + files}));
}

// Switching the mode on and switching it off both need the administrator. A refused click is
// undone, and after a Yes the login result decides.
TEST_F(FormOptionsGeneralTest, TerminalServerModeNeedsTheAdministrator)
{
    struct Case {
        const char* name;
        bool adminBefore;
        int answer;          // mrNone: no question expected
        bool loginSucceeds;
        bool stands;         // the click stands
    };
    const Case cases[] = {
        {"administrator mode on", true, mrNone, false, true},
        {"login declined", false, mrNo, false, false},
        {"login failed", false, mrYes, false, false},
        {"login succeeded", false, mrYes, true, true},
    };
    bool loginSucceeds = false;
    // The callback reads the flag by reference, so it is installed once and follows whatever the
    // current case sets. A successful login consists of setting the global AdminActive.
    window.onLogin = [&loginSucceeds] {
        if (loginSucceeds)
            AdminActive = true;
    };
    // Four cases for two starting states give eight rounds. With the box stored as checked and the
    // login declined, the click unchecks it and the handler checks it again.
    for (const bool stored : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", stored " << stored);
            AdminActive = c.adminBefore;
            loginSucceeds = c.loginSucceeds;
            run.config.TerminalServerMode = stored;
            page("TabSh2Optimize");
            QCheckBox* terminal = box("CBTerminalServerMode");
            ASSERT_EQ(terminal->isChecked(), stored);
            QSignalSpy toggled(terminal, &QCheckBox::toggled);
            const std::size_t dialogs = ui.dialogs().size();
            const int logins = window.logins;
            if (c.answer != mrNone)
                ui.answer(c.answer);
            terminal->click();
            EXPECT_EQ(terminal->isChecked(), c.stands ? !stored : stored);
            // One signal per click, also for a refused one: the check goes back without a second
            // toggled signal, which listeners would take for another change.
            EXPECT_EQ(toggled.count(), 1);
            EXPECT_EQ(window.logins - logins, c.answer == mrYes ? 1 : 0);
            ASSERT_EQ(ui.dialogs().size(), dialogs + (c.answer != mrNone ? 1 : 0));
            if (c.answer != mrNone) {
                const TaskDialogRequest& question = ui.dialogs().back();
                EXPECT_EQ(question.text, QStringLiteral("Zum Ändern dieser Einstellungen benötigen Sie "
                                                        "Administrator-Rechte.\nMöchten Sie sich als Administrator "
                                                        "anmelden?"));
                EXPECT_EQ(question.helpContext, 1926);
                EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbYes);
            }
            // The next click asks again (the handler is attached again).
            if (!c.stands) {
                // The first question plus this one make two more dialogs than before the round.
                ui.answer(mrNo);
                terminal->click();
                EXPECT_EQ(ui.dialogs().size(), dialogs + 2);
            }
            form.reset();
        }
    }
    // AdminActive is global and the last case leaves it true, which would let later tests change
    // the setting without being asked.
    AdminActive = false;
}

// A folder is taken if it exists and either holds admin.ini or the user insists. The five cases
// cover each way out, with the cancelled dialog standing as an empty path.
TEST_F(FormOptionsGeneralTest, CommonFilesFolderAsksWithoutAdminIni)
{
    const QString withIni = folder("with");
    test::writeBytes(withIni + QStringLiteral("/admin.ini"), "[Settings]\r\n");
    const QString withoutIni = folder("without");
    struct Case {
        const char* name;
        QString chosen;
        int answer;  // mrNone: no question expected
        bool taken;
    };
    const Case cases[] = {
        {"cancelled", QString(), mrNone, false},
        {"folder gone", run.dir.filePath(QStringLiteral("gone")), mrNone, false},
        {"with admin.ini", withIni, mrNone, true},
        {"without, no", withoutIni, mrNo, false},
        {"without, yes", withoutIni, mrYes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScriptedFolderDialog folderDialog(c.chosen);
        // The dialog must open at this folder, and an unchanged edit must still show it.
        run.config.CommonFilesPath = run.dir.path() + QStringLiteral("/");
        page("TabSh3Database");
        EXPECT_FALSE(button("BtnSetDefaultDBs")->isVisibleTo(form.get()));
        const std::size_t dialogs = ui.dialogs().size();
        if (c.answer != mrNone)
            ui.answer(c.answer);
        button("BtnComFiles")->click();
        EXPECT_EQ(folderDialog.title, QStringLiteral("Gemeinsame Dateien wählen"));
        EXPECT_EQ(folderDialog.start, run.config.CommonFilesPath);
        ASSERT_EQ(ui.dialogs().size(), dialogs + (c.answer != mrNone ? 1 : 0));
        if (c.answer != mrNone) {
            const TaskDialogRequest& question = ui.dialogs().back();
            EXPECT_EQ(question.title, QStringLiteral("Gemeinsame Dateien"));
            EXPECT_EQ(question.text, QStringLiteral("\"admin.ini\" wurde nicht gefunden.\nMöchten Sie trotzdem fortfahren?"));
            EXPECT_EQ(question.helpContext, 263);
            EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbNo);
        }
        // A taken folder is entered with a trailing slash although the folder dialog returned it
        // without one. A refused or cancelled choice leaves the text, the modified mark and the
        // hidden button as they were.
        EXPECT_EQ(edit("EditComFiles")->text(), c.taken ? c.chosen + QStringLiteral("/") : run.config.CommonFilesPath);
        EXPECT_EQ(form->Model().Modified(QStringLiteral("EditComFiles")), c.taken);
        EXPECT_EQ(button("BtnSetDefaultDBs")->isVisibleTo(form.get()), c.taken);
    }
}

TEST_F(FormOptionsGeneralTest, TypingTheCommonFilesFolderShowsTheDefaultDatabaseButton)
{
    page("TabSh3Database");
    QLineEdit* comFiles = edit("EditComFiles");
    comFiles->setFocus();
    // Key events count as user input and emit textEdited; setText would emit only textChanged.
    QTest::keyClicks(comFiles, QStringLiteral("x"));
    EXPECT_TRUE(button("BtnSetDefaultDBs")->isVisibleTo(form.get()));
    // It stays shown when Apply refreshes the controls.
    ui.allowUnscripted();
    form->BtnOKClick(false);
    EXPECT_TRUE(button("BtnSetDefaultDBs")->isVisibleTo(form.get()));
}

// Sets up a common folder whose Archive subfolder holds docs.zesl and nothing else. The proposal
// for an edit is that subfolder plus the file name already in the edit, so "/elsewhere/docs.zesl"
// leads to an existing file and any other name to a missing one. Opening the last databases starts
// switched on, so tests can see when accepting a proposal switches it off.
class DefaultDatabasesTest : public FormOptionsGeneralTest {
protected:
    void SetUp() override
    {
        FormOptionsGeneralTest::SetUp();
        comFiles = folder("common") + QStringLiteral("/");
        archive = folder("common/Archive") + QStringLiteral("/");
        test::writeBytes(archive + QStringLiteral("docs.zesl"), "x");
        run.config.CommonFilesPath = comFiles;
        run.config.OpenLastDB = true;
    }
    // Opens a fresh dialog, which discards edits from an earlier fill. Texts set this way do not
    // count as modified, and the tests rely on that to tell which edits the proposal touched.
    void fill(const QString& appl, const QString& doc, const QString& contact)
    {
        page("TabSh3Database");
        for (const auto& [name, text] : {std::pair{"EditApplDatabase", appl}, std::pair{"EditDocDatabase", doc},
                                         std::pair{"EditContactDatabase", contact}})
            edit(name)->setText(text);
    }
    QStringList texts() const
    {
        return {edit("EditApplDatabase")->text(), edit("EditDocDatabase")->text(), edit("EditContactDatabase")->text()};
    }

    QString comFiles;
    QString archive;
};

TEST_F(DefaultDatabasesTest, ProposalReplacesTheOtherDatabasesAndTellsWhichAreMissing)
{
    // The application database already names its proposal, in other letters.
    const QString appl = archive.toUpper() + QStringLiteral("APPL.APLSL");
    fill(appl, QStringLiteral("/elsewhere/docs.zesl"), QStringLiteral("/elsewhere/Kontakte.crmsl"));
    // The answers are used in the order queued: Yes for the proposal, then OK for the message
    // about missing files.
    ui.answer(mrYes);
    ui.answer(mrOk);
    button("BtnSetDefaultDBs")->click();
    ASSERT_EQ(ui.dialogs().size(), 2u);
    const TaskDialogRequest& question = ui.dialogs()[0];
    EXPECT_EQ(question.title, QStringLiteral("Datenbanken ändern"));
    EXPECT_EQ(question.text, QStringLiteral("Anwendungsdatenbank: %1APPL.APLSL\nDokumentenarchiv: %1docs.zesl\n"
                                            "Kontaktdatenbank: %1Kontakte.crmsl")
                                 .arg(archive));
    EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbYes);
    EXPECT_EQ(question.helpContext, 0);
    // Only the missing contact database is reported.
    EXPECT_EQ(ui.dialogs()[1].text, QStringLiteral("Kontaktdatenbank wurde nicht gefunden."));
    EXPECT_EQ(ui.dialogs()[1].type, TMsgDlgType::mtCustom);
    // The first edit keeps its upper-case path, since the comparison ignores case and finds
    // nothing to change. For the same reason it is neither marked as modified nor reported,
    // although no such file was created.
    EXPECT_EQ(texts(), (QStringList{appl, archive + QStringLiteral("docs.zesl"), archive + QStringLiteral("Kontakte.crmsl")}));
    EXPECT_FALSE(box("CBOpenLastDB")->isChecked());
    const TOptionModel& model = form->Model();
    EXPECT_FALSE(model.Modified(QStringLiteral("EditApplDatabase")));
    EXPECT_TRUE(model.Modified(QStringLiteral("EditDocDatabase")));
    EXPECT_TRUE(model.Modified(QStringLiteral("EditContactDatabase")));
}

// Three ways to leave everything as it is. Each begins with a new fill, so none depends on the one
// before.
TEST_F(DefaultDatabasesTest, NothingChangesWhenDeclinedAlreadyProposedOrTheFolderIsMissing)
{
    const QString doc = archive + QStringLiteral("docs.zesl");
    const QString other = QStringLiteral("/elsewhere/docs.zesl");
    // Declined.
    fill(other, other, other);
    ui.answer(mrNo);
    button("BtnSetDefaultDBs")->click();
    EXPECT_EQ(texts(), (QStringList{other, other, other}));
    EXPECT_TRUE(box("CBOpenLastDB")->isChecked());
    // Every database already proposed: no message and the last databases still open.
    fill(doc, doc, doc);
    ui.answer(mrYes);
    const std::size_t dialogs = ui.dialogs().size();
    button("BtnSetDefaultDBs")->click();
    // Just the question was added. Accepting it changes no text, so the box for opening the last
    // databases keeps its check.
    EXPECT_EQ(ui.dialogs().size(), dialogs + 1);
    EXPECT_TRUE(box("CBOpenLastDB")->isChecked());
    // The folder typed is missing: the error, and no question.
    fill(other, other, other);
    // The button goes by the text in the edit, not by the stored path, which still names an
    // existing folder.
    edit("EditComFiles")->setText(run.dir.filePath(QStringLiteral("gone")));
    ui.answer(mrOk);
    button("BtnSetDefaultDBs")->click();
    EXPECT_EQ(ui.dialogs().back().text,
              QStringLiteral("Das Verzeichnis \"%1\" wurde nicht gefunden.").arg(run.dir.filePath(QStringLiteral("gone"))));
    EXPECT_EQ(ui.dialogs().back().type, TMsgDlgType::mtError);
    EXPECT_EQ(texts(), (QStringList{other, other, other}));
    EXPECT_TRUE(box("CBOpenLastDB")->isChecked());
}

// An edit naming its proposal with blanks around is left alone; an empty edit is proposed as the
// folder "Archive/", which is no database file and so is reported missing.
TEST_F(DefaultDatabasesTest, ProposalComparesTheTrimmedTextAndLooksForFiles)
{
    const QString doc = archive + QStringLiteral("docs.zesl");
    // Three inputs with three outcomes: the padded path equals its proposal once trimmed and stays
    // padded, the empty text becomes the bare folder, and the foreign path becomes the existing
    // docs.zesl.
    fill(QStringLiteral(" ") + doc + QStringLiteral(" "), QString(), QStringLiteral("/elsewhere/docs.zesl"));
    ui.answer(mrYes);
    ui.answer(mrOk);
    button("BtnSetDefaultDBs")->click();
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs()[1].text, QStringLiteral("Dokumentenarchiv wurde nicht gefunden."));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral(" ") + doc + QStringLiteral(" "), archive, doc}));
    EXPECT_FALSE(form->Model().Modified(QStringLiteral("EditApplDatabase")));
}

TEST_F(DefaultDatabasesTest, FileButtonsStartAtTheNamedFile)
{
    std::vector<TOpenFileDialogRequest> requests;
    QString chosen;
    // An empty answer stands for a cancelled dialog. The handler reads chosen by reference, so the
    // same one can first cancel and later deliver a file.
    const OpenFileDialogHandler previous = InstallOpenFileDialogHandler([&](const TOpenFileDialogRequest& request) {
        requests.push_back(request);
        return TFileDialogAnswer(chosen);
    });
    const auto restore = qScopeGuard([previous] { InstallOpenFileDialogHandler(previous); });
    const QString doc = archive + QStringLiteral("docs.zesl");
    // The edits cover the three starting points: no text, an existing file, and a missing file in
    // an existing folder.
    fill(QString(), doc, archive + QStringLiteral("missing.crmsl"));
    struct Case {
        const char* button;
        const char* edit;
        QString initialDir;
        QString fileName;
        QString suffix;
    };
    const Case cases[] = {
        {"BtnDocDatabase", "EditDocDatabase", archive, QStringLiteral("docs.zesl"), QStringLiteral("zesl")},
        {"BtnContactDatabase", "EditContactDatabase", archive, QString(), QStringLiteral("crmsl")},
        {"BtnApplDatabase", "EditApplDatabase", QString(), QString(), QStringLiteral("aplsl")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const QString before = edit(c.edit)->text();
        chosen.clear();
        button(c.button)->click();
        ASSERT_FALSE(requests.empty());
        // An empty initialDir in the table means that the exact folder is left open; the next
        // check still demands that some folder is given.
        if (!c.initialDir.isEmpty())
            EXPECT_EQ(requests.back().initialDir, c.initialDir);
        EXPECT_FALSE(requests.back().initialDir.isEmpty());
        EXPECT_EQ(requests.back().fileName, c.fileName);
        EXPECT_EQ(requests.back().defaultSuffix, c.suffix);
        EXPECT_TRUE(requests.back().fileMustExist);
        // Cancelled: unchanged.
        EXPECT_EQ(edit(c.edit)->text(), before);
        EXPECT_FALSE(form->Model().Modified(QLatin1String(c.edit)));
        // The chosen file is taken as it is: the contact and application edits accept a .zesl path
        // too, since the suffix is only a default for the dialog.
        chosen = doc;
        button(c.button)->click();
        EXPECT_EQ(edit(c.edit)->text(), doc);
        EXPECT_TRUE(form->Model().Modified(QLatin1String(c.edit)));
    }
}

}  // namespace
}  // namespace zv
