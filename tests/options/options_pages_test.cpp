// Units: options_pages, options_main_window

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>

#include <QDir>
#include <QFile>

#include "foundation/settings/admin_mode.h"
#include "foundation/settings/ini_file.h"
#include "options/options_pages.h"
#include "tests/options/options_test_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// The comma operator runs the registration while the program's statics are initialised and then
// yields true. SetUp reads the flag, so the constant is also used.
const bool kPointsRegistered = (RegisterOptionsInstallPoints(), true);

// ---------------------------------------------------------------- the page table

TEST(OptionsPages, TableGivesNamesParentsAndCaptions)
{
    // One expected table row. parent is itself a page index, with -1 for a top-level node: page 5
    // has parent 4, so it hangs below the page at index 4.
    struct Case {
        int index;
        const char* name;
        int parent;
        const char* caption;  // as the tree shows it
    };
    const Case cases[] = {
        {0, "TabSh1View", -1, "Ansicht"},
        {1, "TabSh1bGrids", 0, "Tabellen"},
        {2, "TabSh2Optimize", -1, "Optimieren"},
        {5, "TabSh4Audit", 4, "Revision"},
        {7, "TabSh4aDocArch", 4, "Archivieren"},
        {10, "TabSh7Scanner", -1, "Scannen"},
        {12, "TabSh7bPageFormats", 10, "Papierformate"},
        {16, "TabSh8aDirectories", 15, "Profile"},
        {21, "TabSh9aDirWatchNT", 20, "Erweitert"},
        {22, "TabSh10Admin", -1, "Sicherheit"},
        {26, "TabSh10dFileSecure", 22, "Dokumente"},
        {27, "TabSh11Link", -1, "Verknüpfungen"},
    };
    // Stops the test on a wrong size, because the loop and the checks after it index the table
    // directly.
    ASSERT_EQ(OptionsPages().size(), std::size_t(kOptionsPageCount));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TOptionsPageDef& def = OptionsPages()[c.index];
        EXPECT_STREQ(def.name, c.name);
        EXPECT_EQ(def.parent, c.parent);
        EXPECT_EQ(OptionsPageCaption(c.index), QString::fromUtf8(c.caption));
        EXPECT_TRUE(def.hasNode);
        // Found in any letter case.
        EXPECT_EQ(FindPageIndex(QString::fromLatin1(c.name).toLower()), c.index);
        EXPECT_EQ(FindPageIndex(QString::fromLatin1(c.name).toUpper()), c.index);
    }
    // The page at index 28 has no tree node but can still be found by its name. Unknown and null
    // names both give -1.
    EXPECT_FALSE(OptionsPages()[28].hasNode);
    EXPECT_EQ(FindPageIndex(QStringLiteral("TabSh13Update")), 28);
    EXPECT_EQ(FindPageIndex(QStringLiteral("TabSh99Nothing")), -1);
    EXPECT_EQ(FindPageIndex(QString()), -1);
}

TEST(OptionsPages, TableOrderIsTheTreeOrder)
{
    // A node's absolute index in the tree is its page's index: walking the tree from the top,
    // children right after their parent, must meet the pages in table order.
    std::vector<int> order;
    // Visits depth first by scanning the whole table for children of the given parent. walk(-1)
    // meets page 0 and descends at once, walk(0) adds page 1, and back at the top level page 2
    // follows. It is a std::function because the lambda has to call itself.
    std::function<void(int)> walk = [&](int parent) {
        for (int i = 0; i < kOptionsPageCount; ++i) {
            if (OptionsPages()[i].hasNode && OptionsPages()[i].parent == parent) {
                order.push_back(i);
                walk(i);
            }
        }
    };
    walk(-1);
    // One less than the page count, since the page without a node is skipped. The size is asserted
    // first so that a short walk cannot pass the loop below.
    ASSERT_EQ(order.size(), std::size_t(kOptionsPageCount - 1));
    for (int i = 0; i < int(order.size()); ++i)
        EXPECT_EQ(order[i], i);
}

TEST(OptionsPages, ScopeMarkersByName)
{
    struct Case {
        const char* name;
        TOptionScopeMarker scope;
        int topic;
    };
    // The number in a name does not decide the scope: Btn4aGlobOpt is global while Btn4aArchOpt
    // belongs to the archive. Two of the global names do not contain Glob at all. A name without a
    // scope gives None and topic 0.
    const Case cases[] = {
        {"Btn1UserOpt", TOptionScopeMarker::User, 1903},      {"Btn11UserOpt1", TOptionScopeMarker::User, 1903},
        {"Btn3LocalOpt", TOptionScopeMarker::Local, 1902},    {"Btn4aGlobOpt", TOptionScopeMarker::Global, 1901},
        {"BtnPaperFormatOpt", TOptionScopeMarker::Global, 1901}, {"Btn10cSecureRules", TOptionScopeMarker::Global, 1901},
        {"Btn4ArchiveOpt2", TOptionScopeMarker::Archive, 1908}, {"Btn4aArchOpt", TOptionScopeMarker::Archive, 1908},
        {"BtnPassword", TOptionScopeMarker::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScopeMarkerOf(QLatin1String(c.name)), c.scope);
        EXPECT_EQ(ScopeMarkerHelpTopic(c.scope), c.topic);
    }
    EXPECT_EQ(ScopeMarkerHint(TOptionScopeMarker::Archive), QStringLiteral("Archivspezifische Einstellung"));
}

// ---------------------------------------------------------------- the gate and the start page

class OptionsGate : public ::testing::Test {
protected:
    // Starts each gate test with a password set and, through run, nobody logged in. Tests that
    // want no gate clear the password again with an empty string.
    void SetUp() override
    {
        ASSERT_TRUE(kPointsRegistered);
        run.config.SetAdminPass(QStringLiteral("GEHEIM"));
    }

    // Replaces the whole file on each call, so one StartPage case leaves nothing behind for the
    // next. The local QFile closes on return, which flushes the text before the caller has the
    // name read. Empty content still creates a file, unlike the missing one tested further down.
    QString formIni(const QString& content)
    {
        const QString fileName = run.dir.filePath(QStringLiteral("FormOptions.ini"));
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.toUtf8());
        return fileName;
    }

    // Declared before window, so the window is uninstalled first and the previous configuration
    // and administrator mode come back after it.
    test::RunConfiguration run;
    test::RecordingOptionsMainWindow window;
};

TEST_F(OptionsGate, SecurityPagesNeedTheLoginWhileAPasswordIsSet)
{
    for (int index = kFirstSecurityPage; index <= kLastSecurityPage; ++index) {
        EXPECT_FALSE(PassSecurityGate(index)) << index;
        EXPECT_FALSE(PageChangeAllowed(index)) << index;
    }
    // Both functions were called for each security page, yet the logins equal the number of pages:
    // PassSecurityGate runs the login, PageChangeAllowed just answers. The neighbours 21 and 27
    // pass without one, so the range is 22 to 26, five pages.
    EXPECT_EQ(window.logins, kLastSecurityPage - kFirstSecurityPage + 1);
    EXPECT_TRUE(PassSecurityGate(21));
    EXPECT_TRUE(PassSecurityGate(27));
    EXPECT_EQ(window.logins, 5);

    // The login succeeds by switching administrator mode on, and the same PassSecurityGate call
    // must notice it and return true. The run configuration's destructor resets the flag for later
    // tests.
    window.onLogin = [] { AdminActive = true; };
    EXPECT_TRUE(PassSecurityGate(24));
    EXPECT_TRUE(PageChangeAllowed(24));
}

TEST_F(OptionsGate, WithoutMainWindowTheLoginRunsNothing)
{
    // Installing returns the window that was active, here the fixture's own. It is put back by
    // hand before the fixture's destructor restores the one before it.
    IOptionsMainWindow* installed = InstallOptionsMainWindow(nullptr);
    EXPECT_FALSE(PassSecurityGate(22));
    InstallOptionsMainWindow(installed);
    EXPECT_EQ(window.logins, 0);
}

TEST_F(OptionsGate, StartPage)
{
    struct Case {
        const char* content;
        int requested;
        bool password;
        int expected;
    };
    // A request of -1 leaves the choice to the remembered page, while 9 wins over a remembered 3.
    // With a password set, a security page falls back to page 0 whether it was remembered (24) or
    // requested (26); without one, 24 is accepted. Text that is no number, the page without a
    // node, an index past the table and a missing entry all end at 0.
    const Case cases[] = {
        {"[Options]\r\nPageControlOpt.PageIndex=3\r\n", -1, true, 3},
        {"[Options]\r\nPageControlOpt.PageIndex=3\r\n", 9, true, 9},
        {"[Options]\r\nPageControlOpt.PageIndex=24\r\n", -1, true, 0},   // remembered security page
        {"[Options]\r\nPageControlOpt.PageIndex=24\r\n", -1, false, 24},
        {"[Options]\r\nPageControlOpt.PageIndex=26\r\n", 26, true, 0},
        {"[Options]\r\nPageControlOpt.PageIndex=abc\r\n", -1, true, 0},
        {"[Options]\r\nPageControlOpt.PageIndex=28\r\n", -1, true, 0},   // the page without node
        {"[Options]\r\nPageControlOpt.PageIndex=99\r\n", -1, true, 0},
        {"", -1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.content) + " requested " + std::to_string(c.requested));
        run.config.SetAdminPass(c.password ? QStringLiteral("GEHEIM") : QString());
        EXPECT_EQ(StartPageIndex(c.requested, formIni(QString::fromLatin1(c.content))), c.expected);
    }
}

TEST_F(OptionsGate, UnreadableSettingsFileGivesPageZero)
{
    // A folder where the file should be cannot be read as one.
    const QString fileName = run.dir.filePath(QStringLiteral("Folder.ini"));
    ASSERT_TRUE(QDir().mkpath(fileName));
    EXPECT_EQ(ReadRememberedPage(fileName), 0);
    EXPECT_EQ(ReadRememberedPage(run.dir.filePath(QStringLiteral("missing.ini"))), 0);
}

TEST_F(OptionsGate, RememberedPageIsWrittenAndReadBack)
{
    const QString fileName = run.dir.filePath(QStringLiteral("FormOptions.ini"));
    WriteRememberedPage(fileName, 11);
    // Reads the raw key, so the section and key names are pinned as well as the round trip. The
    // default -1 keeps a missing key from passing.
    EXPECT_EQ(TMemIniFile(fileName).ReadInteger(QStringLiteral("Options"), QStringLiteral("PageControlOpt.PageIndex"), -1),
              11);
    EXPECT_EQ(ReadRememberedPage(fileName), 11);
}

// ---------------------------------------------------------------- opening

class OptionsOpening : public OptionsGate {
protected:
    // Runs the opening checks with a callback in place of the dialog, which notes the page it is
    // given. The result tells whether the dialog would have been shown. The callback gets -1 when
    // no known page was named.
    bool open(const QString& pageName, TZeAction* action = nullptr)
    {
        TOptionsDialogRequest request;
        request.pageName = pageName;
        request.action = action;
        return OpenOptionsDialog(request, [this](int page, const TOptionsDialogRequest&) { shown.push_back(page); });
    }

    test::ScriptedSeams ui;
    std::vector<int> shown;
};

TEST_F(OptionsOpening, TerminalServerWarningWithoutPageName)
{
    // Without a password the security gate stays out of the way, so the terminal server question
    // is the one dialog to expect.
    run.config.SetAdminPass(QString());
    run.config.TerminalServerMode = true;
    // Answers are queued before the call that asks, because the dialog is answered while open is
    // still running.
    ui.answer(mrCancel);
    EXPECT_FALSE(open(QString()));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_TRUE(ui.dialogs()[0].text.startsWith(QStringLiteral("Auf diesem Rechner ist der Terminalserver-Modus aktiviert.\n")));
    EXPECT_EQ(ui.dialogs()[0].helpContext, 1926);
    EXPECT_EQ(ui.dialogs()[0].defaultButton, TMsgDlgBtn::mbCancel);
    EXPECT_TRUE(shown.empty());

    ui.answer(mrOk);
    EXPECT_TRUE(open(QString()));
    // With a page name nothing is asked.
    EXPECT_TRUE(open(QStringLiteral("TabSh1View")));
    EXPECT_EQ(ui.dialogs().size(), 2u);
    // The cancelled call left no entry. The call without a name added -1 and the named page added
    // its index 0.
    EXPECT_EQ(shown, (std::vector<int>{-1, 0}));
}

TEST_F(OptionsOpening, ActionForTheAdministratorOffersTheLogin)
{
    run.config.SetAdminPass(QString());
    TZeAction action(QStringLiteral("&Einstellungen"), nullptr);
    action.PermissionRules().AccessRights = QStringLiteral("(zeAdmin)");
    action.SetPermissionGranted(false);
    // No action is passed to open here, so the rights checked are those of the main window's
    // preferences action.
    window.preferences = &action;

    ui.answer(mrNo);  // log in as administrator? no
    EXPECT_FALSE(open(QString()));
    EXPECT_EQ(window.logins, 0);

    // The login itself grants the permission, so the opening must look at the action again
    // afterwards instead of relying on its first result.
    window.onLogin = [&action] { action.SetPermissionGranted(true); };
    ui.answer(mrYes);
    EXPECT_TRUE(open(QString()));
    EXPECT_EQ(window.logins, 1);
    EXPECT_EQ(shown, (std::vector<int>{-1}));
}

TEST_F(OptionsOpening, LockedActionIsRefusedWithItsHelpTopic)
{
    run.config.SetAdminPass(QString());
    TZeAction action(QStringLiteral("Scanprofile"), nullptr);
    // A right other than the administrator's: no login is offered, just one message whose help
    // topic is checked below.
    action.PermissionRules().AccessRights = QStringLiteral("(Nobody)");
    action.SetPermissionGranted(false);
    ui.answer(mrOk);
    EXPECT_FALSE(open(QStringLiteral("TabSh7aScanprofile"), &action));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].helpContext, 16100);
    EXPECT_EQ(window.logins, 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(OptionsOpening, SecurityPageAsksTheLoginFirst)
{
    // Password set, nobody logged in: a failed login shows nothing.
    EXPECT_FALSE(open(QStringLiteral("tabsh10dfilesecure")));
    EXPECT_EQ(window.logins, 1);
    EXPECT_TRUE(shown.empty());

    window.onLogin = [] { AdminActive = true; };
    EXPECT_TRUE(open(QStringLiteral("TABSH10DFILESECURE")));
    EXPECT_EQ(shown, (std::vector<int>{26}));
}

TEST_F(OptionsOpening, UnknownPageOpensTheRememberedPage)
{
    // An unknown name is passed on as -1, which is no security page, so no login is asked although
    // a password is set.
    EXPECT_TRUE(open(QStringLiteral("TabShNowhere")));
    EXPECT_EQ(shown, (std::vector<int>{-1}));
    EXPECT_EQ(window.logins, 0);
}

// ---------------------------------------------------------------- administrator password

class AdminPasswordChange : public ::testing::Test {
protected:
    // Runs the change with the entries; nothing queued means Cancel.
    void change(std::deque<std::optional<QString>> entries)
    {
        ChangeAdminPasswordWith(run.config, nullptr, [&](const QString& label) -> std::optional<QString> {
            labels << label;
            if (entries.empty())
                return std::nullopt;
            std::optional<QString> entry = entries.front();
            entries.pop_front();
            return entry;
        });
    }

    QString storedInIni() const
    {
        return TMemIniFile(run.config.CurrAdminIniFileName)
            .ReadString(QStringLiteral("Secure"), QStringLiteral("AdminPass"), QStringLiteral("<none>"));
    }

    test::RunConfiguration run;
    test::ScriptedSeams ui;
    QStringList labels;
};

TEST_F(AdminPasswordChange, LowerCasePasswordIsAcceptedInAnyCaseLater)
{
    ui.answer(mrOk);
    // No password exists yet, so there is no prompt for an old one, and the repeat may differ in
    // letter case.
    change({QStringLiteral("geheim"), QStringLiteral("GeHeim")});
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Neues Passwort eingeben:"), QStringLiteral("Neues Passwort wiederholen:")}));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("Das neue Passwort wurde gespeichert."));
    EXPECT_TRUE(run.config.CheckAdminPassword(QStringLiteral("GEHEIM")));
    EXPECT_TRUE(run.config.CheckAdminPassword(QStringLiteral("geheim")));
    EXPECT_TRUE(storedInIni().startsWith(QStringLiteral("pbkdf2-sha256$")));
    // The saved text must not contain the password in readable form; leaving out the first letter
    // and ignoring case catches any spelling of it.
    EXPECT_FALSE(storedInIni().contains(QStringLiteral("EHEIM"), Qt::CaseInsensitive));

    // Next time the old one is asked first, in any letter case.
    labels.clear();
    ui.answer(mrOk);
    change({QStringLiteral("gEhEiM"), QStringLiteral("neu"), QStringLiteral("neu")});
    EXPECT_EQ(labels.value(0), QStringLiteral("Altes Passwort eingeben:"));
    EXPECT_TRUE(run.config.CheckAdminPassword(QStringLiteral("NEU")));
}

TEST_F(AdminPasswordChange, WrongOldPasswordBeepsAndChangesNothing)
{
    run.config.SetAdminPass(QStringLiteral("ALT"));
    const QString before = run.config.AdminPass();
    change({QStringLiteral("falsch"), QStringLiteral("neu"), QStringLiteral("neu")});
    EXPECT_EQ(ui.beeps(), 1);
    // One label means the dialog stopped after the wrong old password and the two queued new
    // entries were not asked for.
    EXPECT_EQ(labels.size(), 1);
    EXPECT_EQ(run.config.AdminPass(), before);
    EXPECT_EQ(storedInIni(), QStringLiteral("<none>"));
}

TEST_F(AdminPasswordChange, UnequalRepeatOrCancelChangesNothing)
{
    run.config.SetAdminPass(QStringLiteral("ALT"));
    const QString before = run.config.AdminPass();
    ui.answer(mrOk);
    change({QStringLiteral("alt"), QStringLiteral("eins"), QStringLiteral("zwei")});
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("Passwortwiederholung ist ungültig."));
    EXPECT_EQ(ui.dialogs()[0].type, TMsgDlgType::mtError);
    // The queue runs dry at the third prompt, after a correct old password and one new entry.
    change({QStringLiteral("alt"), QStringLiteral("eins")});  // Cancel at the repeat
    change({});                                              // Cancel at once
    EXPECT_EQ(run.config.AdminPass(), before);
    EXPECT_EQ(storedInIni(), QStringLiteral("<none>"));
}

TEST_F(AdminPasswordChange, TwoEmptyEntriesRemoveThePassword)
{
    run.config.SetAdminPass(QStringLiteral("ALT"));
    ui.answer(mrOk);
    // Each QString() counts as a blank entry, not as Cancel, and "Alt" matches "ALT" because case
    // is ignored.
    change({QStringLiteral("Alt"), QString(), QString()});
    EXPECT_TRUE(run.config.AdminPass().isEmpty());
    EXPECT_TRUE(storedInIni().isEmpty());
    EXPECT_FALSE(AdminPasswordRequired());
}

}  // namespace
}  // namespace zv
