// Units: dir_watch_rules, form_options_dir_watch

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "foundation/form_environment.h"
#include "foundation/ui/folder_dialog.h"
#include "options/dir_watch_rules.h"
#include "options/form_options.h"
#include "options/option_model.h"
#include "options/options_main_window.h"
#include "options/options_pages.h"
#include "tests/options/options_test_support.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// Scans/Alpha/{Sub1,Sub2}, Scans/Beta, a hidden folder and a file, with capital letters in the
// folder names, so that a lower-cased path would name no folder.
QString makeFolderTree(const QTemporaryDir& dir)
{
    // The closing slash is part of the value: the tests append names such as "Alpha/" directly to
    // it, and the entries of the folder list have the same form.
    const QString root = dir.path() + QStringLiteral("/Scans/");
    for (const char* sub : {"Alpha/Sub1", "Alpha/Sub2", "Beta", ".hidden"})
        QDir().mkpath(root + QLatin1String(sub));
    // A plain file, which the tree has to leave out and which the folder button has to turn down
    // although its path exists.
    test::writeBytes(root + QStringLiteral("note.txt"), "x");
    return root;
}

// Looks at the direct children only and returns null for a missing name. A null parent also gives
// null, so lookups can be chained and a missing step carries through to the end.
QStandardItem* childNamed(QStandardItem* parent, const QString& text)
{
    for (int row = 0; parent && row < parent->rowCount(); ++row) {
        if (parent->child(row)->text() == text)
            return parent->child(row);
    }
    return nullptr;
}

// Keeps the row order, so comparing the result checks the order of the folders as well as their
// names. The parent must not be null.
QStringList childTexts(const QStandardItem* parent)
{
    QStringList texts;
    for (int row = 0; row < parent->rowCount(); ++row)
        texts << parent->child(row)->text();
    return texts;
}

// ---------------------------------------------------------------- the tree without a window

class WatchedPathTreeTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with its own folder, an
    // empty model and an unfilled tree.
    void SetUp() override { root = makeFolderTree(dir); }

    // The starting states come from the model's folder list as it stands at this call, so a test
    // sets FDirWatchDirList first.
    QStandardItem* fill() { return tree.FillWatchedPathTree(root); }
    // Walks down from the top item by the texts of the items. "" has no parts and gives the top
    // item itself; "Alpha/Sub2" takes two steps and finds its item only after Alpha was expanded,
    // because until then Alpha holds just a placeholder.
    QStandardItem* node(const QString& relative)
    {
        QStandardItem* at = tree.Root();
        for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts))
            at = childNamed(at, part);
        return at;
    }
    TDirWatchNodeState state(const QString& relative) { return TWatchedPathTree::NodeState(node(relative)); }
    // Calls the handler for an expanding folder directly, so these tests can load subfolders
    // without a view.
    void expand(const QString& relative) { tree.TreeViewWatchedPathExpanding(node(relative)); }
    void toggle(const QString& relative) { tree.ToggleSelectedNode(node(relative)); }

    QTemporaryDir dir;
    QString root;
    // Declared before the tree, which works on this model's list and flags. Members are destroyed
    // in reverse order, so the model outlives the tree.
    TOptionModel model;
    TWatchedPathTree tree{model};
};

TEST_F(WatchedPathTreeTest, FillShowsTheSubfoldersWithPlaceholdersAndNothingForAMissingFolder)
{
    // Set beforehand, so that finding it false further down shows that a successful fill clears
    // it.
    model.TvwpMustUpdate = true;
    QStandardItem* top = fill();
    ASSERT_NE(top, nullptr);
    // The top item shows its whole path without the closing slash, while the items below it show
    // just their own names.
    EXPECT_EQ(top->text(), root.chopped(1));
    // The hidden folder and note.txt are left out.
    EXPECT_EQ(childTexts(top), (QStringList{"Alpha", "Beta"}));
    for (const char* name : {"Alpha", "Beta"}) {
        QStandardItem* child = node(QLatin1String(name));
        // A folder that was not expanded holds exactly one placeholder child. Beta has one too,
        // although it has no subfolders on disk: the fill does not tell the two cases apart.
        EXPECT_EQ(childTexts(child), QStringList{QLatin1String(kDirWatchPlaceholder)}) << name;
        EXPECT_TRUE(TWatchedPathTree::IsPlaceholder(child->child(0)));
    }
    // The path of an item ends with a slash again, whatever its text shows, and so can be compared
    // with list entries as it is.
    EXPECT_EQ(TWatchedPathTree::GetWatchedNodePath(top), root);
    EXPECT_EQ(TWatchedPathTree::GetWatchedNodePath(node("Alpha")), root + QStringLiteral("Alpha/"));
    EXPECT_FALSE(model.TvwpMustUpdate);

    // Expanding replaces the placeholder with the real subfolders.
    expand(QStringLiteral("Alpha"));
    EXPECT_EQ(childTexts(node("Alpha")), (QStringList{"Sub1", "Sub2"}));
    EXPECT_EQ(TWatchedPathTree::GetWatchedNodePath(node("Alpha/Sub2")), root + QStringLiteral("Alpha/Sub2/"));

    // A fill that fails returns null and empties the item model, but leaves the flag set, so the
    // update still counts as due.
    model.TvwpMustUpdate = true;
    EXPECT_EQ(tree.FillWatchedPathTree(dir.path() + QStringLiteral("/Missing/")), nullptr);
    EXPECT_EQ(tree.ItemModel()->rowCount(), 0);
    EXPECT_TRUE(model.TvwpMustUpdate);
}

// The states a fresh tree shows for a working list; Alpha is expanded, so that its children
// show what a folder below a checked or listed one starts with.
TEST_F(WatchedPathTreeTest, InitialStatesComeFromTheListComparedExactly)
{
    struct Case {
        QStringList list;  // below the tree's folder, "" for the folder itself
        TDirWatchNodeState top, alpha, beta, sub1, sub2;
    };
    // A listed folder is checked and passes that on to everything below it; a folder with a listed
    // one somewhere below it is partly checked. With "Alpha/Sub1/" listed, the root and Alpha are
    // partly checked, Sub1 is checked and Sub2 is not. In the last case the entries still lie
    // below the root, which makes it partly checked, but their letter case matches neither Alpha
    // nor Beta.
    const Case cases[] = {
        {{}, dwsUnchecked, dwsUnchecked, dwsUnchecked, dwsUnchecked, dwsUnchecked},
        {{""}, dwsChecked, dwsChecked, dwsChecked, dwsChecked, dwsChecked},
        {{"Alpha/"}, dwsPartly, dwsChecked, dwsUnchecked, dwsChecked, dwsChecked},
        {{"Alpha/Sub1/"}, dwsPartly, dwsPartly, dwsUnchecked, dwsChecked, dwsUnchecked},
        {{"alpha/", "BETA/"}, dwsPartly, dwsUnchecked, dwsUnchecked, dwsUnchecked, dwsUnchecked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.join(u',').toStdString());
        model.FDirWatchDirList.clear();
        for (const QString& entry : c.list)
            model.FDirWatchDirList << root + entry;
        model.FDirWatchDirList.sort();
        // Each case fills the same tree anew, which puts the placeholders back, so Alpha has to be
        // expanded again before its children can be looked up.
        fill();
        expand(QStringLiteral("Alpha"));
        EXPECT_EQ(state(""), c.top);
        EXPECT_EQ(state("Alpha"), c.alpha);
        EXPECT_EQ(state("Beta"), c.beta);
        EXPECT_EQ(state("Alpha/Sub1"), c.sub1);
        EXPECT_EQ(state("Alpha/Sub2"), c.sub2);
    }
}

TEST_F(WatchedPathTreeTest, CheckingTheRootChecksTheLoadedFoldersAndTheCleanListKeepsTheRoot)
{
    fill();
    expand(QStringLiteral("Alpha"));
    // Cleared after the fill and the expansion, so that a true value below can come from the
    // toggle alone.
    model.TvwpModified = false;
    toggle(QString());
    for (const char* name : {"", "Alpha", "Beta", "Alpha/Sub1", "Alpha/Sub2"})
        EXPECT_EQ(state(QLatin1String(name)), dwsChecked) << name;
    EXPECT_TRUE(model.TvwpModified);
    // The five entries are the root, Alpha, Beta, Sub1 and Sub2: every loaded folder gets its own
    // entry, placeholders get none. The entries below the root are redundant, and cleaning reduces
    // the list to the root.
    EXPECT_EQ(model.FDirWatchDirList.size(), 5);
    EXPECT_TRUE(model.FDirWatchDirList.contains(root + QStringLiteral("Alpha/Sub2/")));
    CleanWatchedFolderList(model.FDirWatchDirList, root);
    EXPECT_EQ(model.FDirWatchDirList, QStringList{root});

    // The items are still checked although the list now holds just the root. Unchecking must
    // therefore cope with folders that no longer have an entry of their own.
    toggle(QString());
    for (const char* name : {"", "Alpha", "Beta", "Alpha/Sub1"})
        EXPECT_EQ(state(QLatin1String(name)), dwsUnchecked) << name;
    EXPECT_TRUE(model.FDirWatchDirList.isEmpty());
}

// An unchecked folder watches nothing below it: the entries under its subfolders go too, also
// under those never expanded (Alpha is not).
TEST_F(WatchedPathTreeTest, UncheckingAFolderDropsEveryEntryBelowIt)
{
    struct Case {
        const char* name;
        QStringList list;  // below the tree's folder
        QString toggled;   // toggled twice: checked, then unchecked
        QStringList expected;
    };
    // In the second case Alpha starts partly checked because of Sub1. The first toggle checks it,
    // the second unchecks it and takes the Sub1 entry along, while Beta, which lies beside Alpha,
    // keeps its entry.
    const Case cases[] = {
        {"the root", {"Alpha/Sub1/"}, "", {}},
        {"a child", {"Alpha/Sub1/", "Beta/"}, "Alpha", {"Beta/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.FDirWatchDirList.clear();
        for (const QString& entry : c.list)
            model.FDirWatchDirList << root + entry;
        // Alpha is deliberately not expanded, so Sub1 has no item in the tree and its entry can be
        // found only by its path.
        fill();
        // A partly checked start is needed here: it makes the first toggle check the folder and
        // the second one uncheck it.
        ASSERT_EQ(state(c.toggled), dwsPartly);
        toggle(c.toggled);
        ASSERT_EQ(state(c.toggled), dwsChecked);
        toggle(c.toggled);
        EXPECT_EQ(state(c.toggled), dwsUnchecked);
        QStringList expected;
        for (const QString& entry : c.expected)
            expected << root + entry;
        EXPECT_EQ(model.FDirWatchDirList, expected);
    }
}

TEST_F(WatchedPathTreeTest, AChildsStateCarriesUpToItsAncestors)
{
    fill();
    toggle(QStringLiteral("Alpha"));
    // One of two children is checked, so the root is partly checked, and a partly checked folder
    // has no list entry.
    EXPECT_EQ(state(""), dwsPartly);
    EXPECT_EQ(model.FDirWatchDirList, QStringList{root + QStringLiteral("Alpha/")});

    toggle(QStringLiteral("Beta"));
    // With Alpha and Beta both checked nothing is left out, so the root becomes checked and gets
    // an entry too. The comparison below also fixes the order of the entries.
    EXPECT_EQ(state(""), dwsChecked);
    EXPECT_EQ(model.FDirWatchDirList,
              (QStringList{root, root + QStringLiteral("Alpha/"), root + QStringLiteral("Beta/")}));

    // Unchecking one of the two leaves the root partly checked and out of the list.
    toggle(QStringLiteral("Beta"));
    EXPECT_EQ(state(""), dwsPartly);
    EXPECT_EQ(model.FDirWatchDirList, QStringList{root + QStringLiteral("Alpha/")});

    // Expanding a checked folder shows its subfolders checked; unchecking one of them leaves
    // its parent and the root partly checked, with the other one still listed.
    expand(QStringLiteral("Alpha"));
    // Only Alpha is in the list at this point; the subfolders take their state from it when they
    // are loaded.
    EXPECT_EQ(state("Alpha/Sub1"), dwsChecked);
    EXPECT_EQ(state("Alpha/Sub2"), dwsChecked);
    toggle(QStringLiteral("Alpha/Sub1"));
    EXPECT_EQ(state("Alpha"), dwsPartly);
    EXPECT_EQ(state(""), dwsPartly);
    // The entry for Alpha would cover Sub1 as well, so it has to go, and Sub2 needs an entry of
    // its own to stay watched.
    EXPECT_EQ(model.FDirWatchDirList, QStringList{root + QStringLiteral("Alpha/Sub2/")});
}

// The view proposes the state its check box would take; the tree toggles by its own rule (a
// partly checked folder becomes checked, not unchecked).
TEST_F(WatchedPathTreeTest, AViewsCheckMarkToggleRunsTheTreesToggle)
{
    model.FDirWatchDirList = {root + QStringLiteral("Alpha/")};
    fill();
    ASSERT_EQ(state(""), dwsPartly);
    QStandardItemModel* items = tree.ItemModel();
    // The call asks for Unchecked, yet the partly checked root ends up checked, and Beta with it.
    // The true result says that the change was handled, not that the proposed state was taken.
    EXPECT_TRUE(items->setData(tree.Root()->index(), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(state(""), dwsChecked);
    EXPECT_EQ(state("Beta"), dwsChecked);
    expand(QStringLiteral("Alpha"));
    // Beta was never expanded, so its first child is the placeholder. It stands for no folder and
    // refuses a check mark.
    EXPECT_FALSE(items->setData(node("Beta")->child(0)->index(), Qt::Checked, Qt::CheckStateRole));
}

// ---------------------------------------------------------------- cleaning the list

TEST(CleanWatchedFolderList, RemovesWhatLiesOutsideTheFolderAndWhatIsBelowAListedFolder)
{
    struct Case {
        const char* name;
        QStringList list;
        QString watched;
        QStringList expected;
    };
    // Entries are compared from their first character and with their letter case. "/mnt/w/A/"
    // contains "/w/" but does not begin with it, so it goes. The closing slash keeps "/w/AB/" from
    // counting as a folder below "/w/A/". An empty watched folder empties the whole list.
    const Case cases[] = {
        {"below a listed folder", {"/w/A/", "/w/A/b/", "/w/A/b/c/", "/w/C/"}, "/w/", {"/w/A/", "/w/C/"}},
        {"the folder itself", {"/w/", "/w/A/", "/w/C/d/"}, "/w/", {"/w/"}},
        {"outside", {"/other/x/", "/w/A/"}, "/w/", {"/w/A/"}},
        {"the folder inside another path", {"/mnt/w/A/", "/w/A/"}, "/w/", {"/w/A/"}},
        {"letter case", {"/W/a/", "/w/A/", "/w/a/"}, "/w/", {"/w/A/", "/w/a/"}},
        {"a name that starts like another", {"/w/A/", "/w/AB/"}, "/w/", {"/w/A/", "/w/AB/"}},
        {"no watched folder", {"/w/A/"}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cleaning changes the list in place, so it works on a copy of the constant case.
        QStringList list = c.list;
        CleanWatchedFolderList(list, c.watched);
        EXPECT_EQ(list, c.expected);
    }
}

TEST(CleanWatchedFolderList, ShowsItsProgressFromFiftyOneEntries)
{
    // The two counts lie on either side of the limit: 50 entries show no progress window, 51 do.
    for (const int count : {50, 51}) {
        SCOPED_TRACE(count);
        // Created anew for each count, so that the recorded windows belong to this pass alone.
        test::ScriptedSeams ui;
        // One of the entries lies below another one and goes unhandled.
        QStringList list{QStringLiteral("/w/d00/below/")};
        // Together with the entry above this makes exactly count entries. For 51 they run from
        // "/w/d00/" to "/w/d49/", padded to two digits, and sorting puts "/w/d00/" directly before
        // "/w/d00/below/".
        for (int i = 0; i < count - 1; ++i)
            list << QStringLiteral("/w/d%1/").arg(i, 2, 10, QLatin1Char('0'));
        list.sort();
        CleanWatchedFolderList(list, QStringLiteral("/w/"));
        EXPECT_EQ(list.size(), count - 1);
        EXPECT_FALSE(list.contains(QStringLiteral("/w/d00/below/")));
        if (count < kDirWatchCleanProgressFrom) {
            EXPECT_TRUE(ui.progressWindows().empty());
            continue;
        }
        ASSERT_EQ(ui.progressWindows().size(), 1u);
        const test::ProgressRecord& progress = *ui.progressWindows().front();
        EXPECT_EQ(progress.request.topText, QStringLiteral("Bereinige Liste für Verzeichnis-Überwachung..."));
        // The maximum is the number of entries before the cleaning, here 51.
        EXPECT_EQ(progress.request.maximum, count);
        EXPECT_FALSE(progress.request.showCancelButton);
        ASSERT_FALSE(progress.positions.empty());
        // The dropped entry takes no step of its own, so the last position is 50 of 51. The window
        // must therefore be closed explicitly and cannot count on reaching its maximum.
        EXPECT_EQ(progress.positions.back(), count - 1);
        EXPECT_TRUE(progress.closed);
    }
}

// A folder relative to the working folder is no watched folder, also where it exists.
TEST(UseWatchedPathTree, NeedsAnExistingFolderFromTheRoot)
{
    // A template without a path creates the folder in the current working folder, which gives it a
    // short relative name that really exists.
    const QTemporaryDir relative(QStringLiteral("watched-XXXXXX"));
    ASSERT_TRUE(relative.isValid());
    const QString absolute = QFileInfo(relative.path()).absoluteFilePath();
    // Both passes name the same folder, first with its absolute and then with its relative path.
    for (const auto& [folder, used] : {std::pair{absolute, true}, std::pair{QDir::current().relativeFilePath(absolute), false}}) {
        SCOPED_TRACE(folder.toStdString());
        // Shows that the folder is found under either spelling, so a refusal below can come only
        // from the path being relative.
        ASSERT_TRUE(QFileInfo(folder).isDir());
        TOptionModel model;
        // The other conditions for using the tree are switched on, which leaves the folder text to
        // decide.
        for (const char* box : {"CBDirWatch", "RBtnDWPath", "CBWatchSubtrees"})
            model.SetBool(QLatin1String(box), true);
        model.SetText(QStringLiteral("EditDWPath"), folder);
        EXPECT_EQ(UseWatchedPathTree(model), used);
    }
}

// ---------------------------------------------------------------- the pages of the dialog

class DirWatchPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterOptionsInstallPoints();
        // The provider installed until now is returned and kept for TearDown. The new one captures
        // this fixture and reads run.config whenever it is asked.
        m_environment = InstallFormEnvironmentProvider([this]() -> std::optional<TFormEnvironment> {
            TFormEnvironment env;
            env.userSettingsPath = run.config.FUserSettingsPath;
            return env;
        });
        ui.allowUnscripted();
        root = makeFolderTree(run.dir);
        // What OK needs besides the watch: the common files folder and the default databases.
        run.config.CommonFilesPath = run.dir.path() + QLatin1Char('/');
        run.config.DefaultApplDatabase = run.dir.filePath(QStringLiteral("Anwendungen.aplsl"));
        run.config.DefaultDocDatabase = run.dir.filePath(QStringLiteral("Archiv.zesl"));
        run.config.DefaultContactDB = run.dir.filePath(QStringLiteral("Kontakte.crmsl"));
        // Empty files are enough here, as the databases just have to exist at their paths.
        for (const QString& file : {run.config.DefaultApplDatabase, run.config.DefaultDocDatabase,
                                    run.config.DefaultContactDB})
            test::writeBytes(file, {});
        // These four values together bring the tree into use: the watch is on, it does not watch
        // the documents folder, its folder exists, and subfolders are included. Tests that need
        // another state change them before they open the form.
        run.config.DirWatch = true;
        run.config.DwMyFiles = false;
        run.config.DwPathCmd = root;
        run.config.DwSubTrees = true;
    }
    // Puts the former provider back before the fixture goes away, since the installed one refers
    // to it.
    void TearDown() override { InstallFormEnvironmentProvider(m_environment); }

    // The form works directly on run.config. Settings have to be in place before this call, and a
    // test reads there what OK has stored.
    std::unique_ptr<TFormOptions> shownForm()
    {
        TOptionContext context;
        context.config = &run.config;
        auto form = std::make_unique<TFormOptions>(nullptr, context);
        form->show();
        return form;
    }
    static void showPage(TFormOptions& form, const char* page) { form.SelectPage(FindPageIndex(QLatin1String(page))); }
    static QTreeView* view(TFormOptions& form) { return form.findChild<QTreeView*>(QStringLiteral("TreeViewWatchedPath")); }

    // Must stay ahead of the environment variables below, whose values are built from run.dir.
    // They point the home and configuration folders into the temporary folder, so the user's own
    // settings stay out of the test.
    test::RunConfiguration run;
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", run.dir.filePath(QStringLiteral("config"))};
    test::ScopedEnv configDirs{"XDG_CONFIG_DIRS", run.dir.filePath(QStringLiteral("etc"))};
    test::ScopedEnv home{"HOME", run.dir.path()};
    test::RecordingOptionsMainWindow window;
    test::ScriptedSeams ui;
    QString root;

private:
    FormEnvironmentProvider m_environment;
};

// A folder checked with the space key is stored with its letter case, also after the pages were
// switched; the entry outside the folder is dropped.
TEST_F(DirWatchPagesTest, TheCheckedFolderIsStoredWithItsCase)
{
    run.config.DwDirList = {QStringLiteral("/elsewhere/X/")};
    auto form = shownForm();
    showPage(*form, "TabSh9aDirWatchNT");
    QTreeView* tree = view(*form);
    ASSERT_FALSE(tree->isHidden());
    QStandardItem* top = form->WatchedPathTree().Root();
    ASSERT_NE(top, nullptr);
    // The top item is opened without any action by the user, so its subfolders are visible at
    // once.
    EXPECT_TRUE(tree->isExpanded(top->index()));
    QStandardItem* alpha = childNamed(top, QStringLiteral("Alpha"));
    ASSERT_NE(alpha, nullptr);
    // The space key acts on the view's current item, so Alpha has to be made current first.
    tree->setCurrentIndex(alpha->index());
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(TWatchedPathTree::NodeState(alpha), dwsChecked);
    EXPECT_EQ(TWatchedPathTree::NodeState(top), dwsPartly);
    // Sub1 gets its item only when the view expands Alpha, and it then takes over the checked
    // state.
    tree->expand(alpha->index());
    EXPECT_EQ(TWatchedPathTree::NodeState(childNamed(alpha, QStringLiteral("Sub1"))), dwsChecked);

    // Leaving the page and coming back must not lose the check mark or turn it back to what the
    // configuration holds.
    showPage(*form, "TabSh9DirWatch");
    showPage(*form, "TabSh9aDirWatchNT");
    form->BtnOKClick(false);
    // OK can refuse to store; an empty list here shows that the comparison below looks at a stored
    // result.
    EXPECT_TRUE(form->Model().Refusals.isEmpty());
    // Sub1 was shown checked as well, but Alpha covers it, so a single entry is stored.
    EXPECT_EQ(run.config.DwDirList, QStringList{root + QStringLiteral("Alpha/")});
    form->reject();
}

// The running watch takes its folder list and its subfolder switch when it starts; OK asks for
// its restart when either changed, also with the same watched folder.
TEST_F(DirWatchPagesTest, AChangedFolderListOrSubfolderSwitchRestartsTheWatch)
{
    struct Case {
        const char* name;
        std::function<void(TFormOptions&)> change;
        bool restart;
    };
    // The first case just visits the page: building the tree from an unchanged list must not count
    // as a change. The last one never opens the tree page and alters the switch alone.
    const Case cases[] = {
        {"nothing changed", [](TFormOptions& form) { showPage(form, "TabSh9aDirWatchNT"); }, false},
        {"another subfolder checked",
         [](TFormOptions& form) {
             showPage(form, "TabSh9aDirWatchNT");
             QTreeView* tree = view(form);
             // Alpha is listed already, so checking Beta completes the root, and the working list
             // grows from one entry to the root, Alpha and Beta.
             tree->setCurrentIndex(childNamed(form.WatchedPathTree().Root(), QStringLiteral("Beta"))->index());
             QTest::keyClick(tree, Qt::Key_Space);
         },
         true},
        {"subfolders switched off",
         [](TFormOptions& form) { form.findChild<QCheckBox*>(QStringLiteral("CBWatchSubtrees"))->setChecked(false); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // OK writes into the same configuration, so each case sets its starting values again and
        // does not inherit the result of the one before.
        run.config.DwSubTrees = true;
        run.config.DwDirList = {root + QStringLiteral("Alpha/")};
        auto form = shownForm();
        c.change(*form);
        form->BtnOKClick(false);
        EXPECT_TRUE(form->Model().Refusals.isEmpty());
        EXPECT_EQ(form->Model().FMustRestartImportThreads, c.restart);
        form->reject();
    }
}

// With the automatic expansion of trees a click on a folder opens it, a click on its check mark
// only checks it.
TEST_F(DirWatchPagesTest, AClickOnTheCheckMarkDoesNotExpandTheFolder)
{
    run.config.TreeAutoExpand = true;
    auto form = shownForm();
    showPage(*form, "TabSh9aDirWatchNT");
    QTreeView* tree = view(*form);
    QStandardItem* alpha = childNamed(form->WatchedPathTree().Root(), QStringLiteral("Alpha"));
    ASSERT_NE(alpha, nullptr);
    // The rectangle is in the coordinates of the viewport, which is why the clicks below go to the
    // viewport and not to the tree widget.
    const QRect item = tree->visualRect(alpha->index());
    ASSERT_FALSE(item.isEmpty());
    // The position of the check mark depends on the style, so the style is asked for it. Without
    // the check indicator feature the option would describe an item that has no mark.
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = item;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect mark = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, mark.center());
    EXPECT_EQ(TWatchedPathTree::NodeState(alpha), dwsChecked);
    EXPECT_FALSE(tree->isExpanded(alpha->index()));

    // Thirty pixels right of the mark, in the same row, the click hits the folder but not its
    // check mark. It opens the folder and leaves the check state alone.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(mark.right() + 30, item.center().y()));
    EXPECT_TRUE(tree->isExpanded(alpha->index()));
    EXPECT_EQ(TWatchedPathTree::NodeState(alpha), dwsChecked);
    form->reject();
}

TEST_F(DirWatchPagesTest, TheTreeShowsOnlyWhileItIsInUse)
{
    struct Case {
        const char* name;
        bool personal;
        bool subtrees;
        bool folderExists;
        bool shown;
    };
    // The first case meets every condition; each of the others breaks exactly one of them.
    const Case cases[] = {
        {"another folder with subfolders", false, true, true, true},
        {"the documents folder", true, true, true, false},
        {"without subfolders", false, false, true, false},
        {"a missing folder", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.config.DwMyFiles = c.personal;
        run.config.DwSubTrees = c.subtrees;
        run.config.DwPathCmd = c.folderExists ? root : root + QStringLiteral("Missing/");
        auto form = shownForm();
        showPage(*form, "TabSh9aDirWatchNT");
        // isHidden() reports whether the widget itself was hidden, whatever the state of its
        // parents, unlike isVisible().
        EXPECT_EQ(!view(*form)->isHidden(), c.shown);
        // Out of use the tree is not just hidden but has no items, so callers must expect a null
        // root.
        EXPECT_EQ(form->WatchedPathTree().Root() != nullptr, c.shown);
        form->reject();
    }
}

TEST_F(DirWatchPagesTest, TickingTheSubfolderBoxBuildsAndShowsTheTree)
{
    run.config.DwSubTrees = false;
    auto form = shownForm();
    showPage(*form, "TabSh9aDirWatchNT");
    ASSERT_TRUE(view(*form)->isHidden());
    // setChecked() sends the toggled signal like a click would, so the tree is filled and shown at
    // once, without another page change.
    form->findChild<QCheckBox*>(QStringLiteral("CBWatchSubtrees"))->setChecked(true);
    EXPECT_FALSE(view(*form)->isHidden());
    ASSERT_NE(form->WatchedPathTree().Root(), nullptr);
    EXPECT_EQ(childTexts(form->WatchedPathTree().Root()), (QStringList{"Alpha", "Beta"}));
    form->findChild<QCheckBox*>(QStringLiteral("CBWatchSubtrees"))->setChecked(false);
    EXPECT_TRUE(view(*form)->isHidden());
    form->reject();
}

TEST_F(DirWatchPagesTest, TheWatchPageIsReadOnlyWhileTheImporterHoldsDocuments)
{
    for (const int waiting : {0, 2}) {
        SCOPED_TRACE(waiting);
        auto form = shownForm();
        // Set on the open form before the page changes, because the watch page takes its state
        // from the count when it is selected.
        form->FImporterListsCount = waiting;
        // From another page, since the dialog may open on the watch page it showed last.
        showPage(*form, "TabSh9aDirWatchNT");
        showPage(*form, "TabSh9DirWatch");
        const bool editable = waiting == 0;
        // The page can still be opened with two documents waiting, but it is disabled. The
        // read-only label then takes the place of the global options button and its header.
        EXPECT_EQ(form->Pages[FindPageIndex(QStringLiteral("TabSh9DirWatch"))]->isEnabled(), editable);
        EXPECT_EQ(!form->findChild<QWidget*>(QStringLiteral("LabelDwOptReadonly"))->isHidden(), !editable);
        EXPECT_EQ(!form->findChild<QWidget*>(QStringLiteral("Btn9GlobalOpt"))->isHidden(), editable);
        EXPECT_EQ(!form->findChild<QWidget*>(QStringLiteral("Groupheader9GlobalOpt"))->isHidden(), editable);
        form->reject();
    }
}

TEST_F(DirWatchPagesTest, TheFolderButtonTakesAnExistingFolderWithItsSlash)
{
    struct Case {
        const char* name;
        QString answer;
        QString expected;  // the edit's text afterwards
    };
    // A chosen folder arrives without a slash and gets one. A null answer stands for a cancelled
    // dialog, and like the path of a file it leaves the old text in place.
    const Case cases[] = {
        {"chosen", root + QStringLiteral("Beta"), root + QStringLiteral("Beta/")},
        {"cancelled", QString(), root},
        {"not a folder", root + QStringLiteral("note.txt"), root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Supplies the answer for this pass and records the title and the start folder the dialog
        // was asked to use.
        const test::ScriptedFolderDialog folderDialog(c.answer);
        auto form = shownForm();
        showPage(*form, "TabSh9DirWatch");
        // Cleared after the page is shown, so that the check at the end sees just what the button
        // did.
        form->Model().TvwpMustUpdate = false;
        auto* edit = form->findChild<QLineEdit*>(QStringLiteral("EditDWPath"));
        ASSERT_TRUE(edit->isEnabled());
        // The button is an action inside the edit field, and trigger() runs its connected code
        // without a mouse click.
        edit->findChild<QAction*>(QStringLiteral("EditDWPathButton"))->trigger();
        EXPECT_EQ(folderDialog.title, QStringLiteral("Überwachtes Verzeichnis wählen"));
        EXPECT_EQ(folderDialog.start, root);
        EXPECT_EQ(edit->text(), c.expected);
        // The tree is due for an update only if the folder really changed; a cancelled or refused
        // choice must not cause one.
        EXPECT_EQ(form->Model().TvwpMustUpdate, c.expected != root);
        form->reject();
    }
}

}  // namespace
}  // namespace zv
