// Units: form_options_security, protected_commands_rules

#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "database/secure_setting_text.h"
#include "forms/ze_action.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_password.h"
#include "options/form_options.h"
#include "options/option_model.h"
#include "options/form_secure_user_rights.h"
#include "options/options_pages.h"
#include "options/protected_commands_rules.h"
#include "tests/options/options_test_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// Checks who may see a command: first the rule functions on plain values, then the options page
// that edits these visibilities, and last the administrator page with its error log and password
// buttons. The page shows a general and an archive list, each a tree with categories on top and
// commands below. A visibility is shown as interface text, such as "für niemanden", and stored as
// a line with a token, such as ActFileDelete=(Nobody). Edits change the row's text and the
// modified flag of their own list; storing turns the texts back into lines.
const bool kPointsRegistered = (RegisterOptionsInstallPoints(), true);

// Stands in front of a copied visibility on the clipboard. Pasting accepts only text that begins
// with it, so ordinary text can't end up as a visibility.
const QString kMarker = QStringLiteral("{Zevara by Brevant: SECURITYSETTING}");

// ---------------------------------------------------------------- rules

TEST(ProtectedCommandsRules, RowsTakeEachCommandOnceUnderItsCategory)
{
    // The action lives on the test's stack without a parent, and the rows only point to it, so it
    // has to outlive them.
    TZeAction open(QStringLiteral("&Öffnen"), nullptr);
    open.setObjectName(QStringLiteral("ActFileOpen"));
    TZeAction del(QStringLiteral("&Löschen"), nullptr);
    del.setObjectName(QStringLiteral("ActFileDelete"));
    // Four items give two rows: the separator has no action, and the toolbar entry repeats a
    // command already listed under category 0. Index 7 lies beyond the two categories passed
    // below.
    const QList<TOptionsBarItem> items{{QStringLiteral("&Öffnen"), 0, &open},
                                       {QStringLiteral("Trenner"), 0, nullptr},
                                       {QStringLiteral("Ö&ffnen (Symbolleiste)"), 1, &open},
                                       {QStringLiteral("&Löschen"), 7, &del}};
    const QList<TProtectedCommandRow> rows =
        ProtectedCommandRows(items, {QStringLiteral("Datei"), QStringLiteral("Symbole")},
                             {QStringLiteral("ActFileDelete=(zeAdmin)"), QStringLiteral("ActFileOpenX=(Nobody)")});
    // Fatal, as the checks below index both rows.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].category, QStringLiteral("Datei"));
    EXPECT_EQ(rows[0].caption, QStringLiteral("Öffnen"));
    EXPECT_EQ(rows[0].action, &open);
    // The stored line names ActFileOpenX. Command names are compared whole, so it doesn't apply to
    // ActFileOpen, which stays visible to everyone.
    EXPECT_EQ(rows[0].visibility, QStringLiteral("für jeden"));
    // A category index outside the list files the command under "andere".
    EXPECT_EQ(rows[1].category, QStringLiteral("andere"));
    EXPECT_EQ(rows[1].visibility, QStringLiteral("nur für ZE-Administrator"));
}

TEST(ProtectedCommandsRules, StoredLinesHoldTokensAndNoneForEveryone)
{
    // Covers each kind of visibility: the three fixed texts, a list of accounts and blanks only.
    const QList<std::pair<QString, QString>> rows{{QStringLiteral("ActA"), QStringLiteral("für jeden")},
                                                  {QStringLiteral("ActB"), QStringLiteral("nur für ZE-Administrator")},
                                                  {QStringLiteral("ActC"), QStringLiteral("für niemanden")},
                                                  {QStringLiteral("ActD"), QStringLiteral("PC\\anna,PC\\Buchhaltung")},
                                                  {QStringLiteral("ActE"), QStringLiteral("  ")}};
    // "für jeden" is the default and needs no line, and blanks count the same. Fixed texts become
    // tokens in parentheses, while accounts are written unchanged, including the comma between
    // them.
    EXPECT_EQ(ProtectedActionLines(rows), (QStringList{QStringLiteral("ActB=(zeAdmin)"), QStringLiteral("ActC=(Nobody)"),
                                                       QStringLiteral("ActD=PC\\anna,PC\\Buchhaltung")}));
}

TEST(ProtectedCommandsRules, LockoutGuards)
{
    // Plays the check whether an account entry covers the current user; here only PC\anna does.
    const auto allows = [](const QString& token) { return token == QStringLiteral("PC\\anna"); };
    const struct {
        const char* command;
        QString visibility;
        TAdminLockout expected;
    } cases[] = {
        {"ActAdminLogin", QStringLiteral("nur für ZE-Administrator"), TAdminLockout::LoginAdminOnly},
        {"ActAdminLogin", QStringLiteral("für niemanden"), TAdminLockout::None},
        {"ActAdminPreferences", QStringLiteral("für niemanden"), TAdminLockout::PreferencesLocked},
        {"ActAdminPreferences", QStringLiteral("PC\\Buchhaltung"), TAdminLockout::PreferencesLocked},
        {"ActAdminPreferences", QStringLiteral("PC\\anna"), TAdminLockout::None},
        {"ActAdminPreferences", QStringLiteral("nur für ZE-Administrator"), TAdminLockout::None},
        {"ActAdminPreferences", QStringLiteral("für jeden"), TAdminLockout::None},
        {"ActFileDelete", QStringLiteral("für niemanden"), TAdminLockout::None},
    };
    // The login command is refused only for administrators alone, since nobody could then log in
    // to become one. The settings command is locked if no one may see it or the accounts don't
    // cover the current user. "nur für ZE-Administrator" passes there although the callback would
    // answer no, so the result can't rest on the callback alone.
    for (const auto& c : cases)
        EXPECT_EQ(CheckAdminLockoutRule(QLatin1String(c.command), c.visibility, allows), c.expected)
            << c.command << " " << c.visibility.toStdString();
}

TEST(ProtectedCommandsRules, InfoTextUsesTheLongHintWithoutAccelerators)
{
    // Of a two-part hint only the text after the bar is shown. Accelerator marks go from the
    // caption and the hint, but the visibility is data and keeps its "A&B".
    EXPECT_EQ(ProtectedCommandInfoText(QStringLiteral("Datei"), QStringLiteral("&Löschen"),
                                       QStringLiteral("Löschen|Löscht das &markierte Dokument"), QStringLiteral("A&B")),
              QStringLiteral("Menü: Datei\nBezeichnung: Löschen\nHinweis: Löscht das markierte Dokument\nSichtbarkeit: A&B"));
    // A hint without a bar is used whole.
    EXPECT_EQ(ProtectedCommandInfoText(QStringLiteral("Datei"), QStringLiteral("X"), QStringLiteral("Nur kurz"),
                                       QStringLiteral("für jeden")),
              QStringLiteral("Menü: Datei\nBezeichnung: X\nHinweis: Nur kurz\nSichtbarkeit: für jeden"));
}

// ---------------------------------------------------------------- the page

class FormOptionsSecurityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kPointsRegistered);
        ui.allowUnscripted();
        for (const char* name : {"ActAdminLogin", "ActAdminPreferences", "ActFileDelete"}) {
            // The action's own text differs from the captions in the bar, so a test can tell which
            // of the two is shown.
            auto action = std::make_unique<TZeAction>(QLatin1String(name) + QStringLiteral(" &Text"), nullptr);
            action->setObjectName(QLatin1String(name));
            main.actions << action.get();
            // The vector owns the actions while the window keeps raw pointers. Moving the
            // unique_ptr doesn't move the action, so the pointer taken above stays valid.
            actions.push_back(std::move(action));
        }
        main.barCategories = {QStringLiteral("Administration"), QStringLiteral("Datei")};
        // ActFileDelete is entered twice, and the list has to show it once, under the first
        // caption.
        main.barItems = {{QStringLiteral("&Anmelden"), 0, main.actions[0]},
                         {QStringLiteral("&Optionen"), 0, main.actions[1]},
                         {QStringLiteral("&Löschen"), 1, main.actions[2]},
                         {QStringLiteral("Löschen (Menü)"), 1, main.actions[2]}};
        // Only the archive list starts with a stored line, so reading the wrong list shows at
        // once.
        run.config.archiveProtectedActions = {QStringLiteral("ActFileDelete=(Nobody)")};
    }
    void TearDown() override
    {
        // The options form goes before the visibility dialog, which the page uses for editing.
        form.reset();
        FreeFormSecureUserRights();
    }

    TFormOptions& shown()
    {
        // Opens the dialog directly on the command list. Tests of the administrator page set the
        // form themselves.
        form = test::ShownOptionsPage(run.config, "TabSh10bActions");
        return *form;
    }
    // The command row by its command's name, made the focused row of its list.
    static QTreeWidgetItem* focus(QTreeWidget* tree, const char* name)
    {
        // Only the second level is searched, because the top level holds the categories. The
        // command's name is kept in the user data of column 0, so the match doesn't depend on the
        // shown caption.
        for (int g = 0; g < tree->topLevelItemCount(); ++g)
            for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i) {
                QTreeWidgetItem* row = tree->topLevelItem(g)->child(i);
                if (row->data(0, Qt::UserRole).toString() == QLatin1String(name)) {
                    tree->setCurrentItem(row);
                    return row;
                }
            }
        // Marks the test as failed without ending it. Callers use the returned row directly, so
        // they must pass a name that is in the list.
        ADD_FAILURE() << name;
        return nullptr;
    }
    // Answers the visibility dialog with OK after `choose` set it.
    static std::function<void(QDialog&)> answerRights(std::function<void(TFormSecureUserRights&)> choose)
    {
        // Captures the function by value, because the returned handler is called long after this
        // helper has returned.
        return [choose](QDialog& dialog) {
            auto* rights = qobject_cast<TFormSecureUserRights*>(&dialog);
            ASSERT_NE(rights, nullptr);
            choose(*rights);
            // The click ends the modal dialog with OK, so the choice has to be made before it.
            rights->BtnOk->click();
        };
    }
    static void userGroup(TFormSecureUserRights& rights, const QString& account)
    {
        rights.RBVisibleForUserGroup->setChecked(true);
        // Emptied first, so the visibility consists of this one account and the row's text can be
        // compared exactly.
        rights.ListBoxUserGroup->clear();
        rights.ListBoxUserGroup->addItem(account);
    }

    test::ScriptedSeams ui;
    test::RunConfiguration run;
    test::RunFormEnvironment environment{run};
    test::RecordingOptionsMainWindow main;
    // Declared before the form, so the form is destroyed first and never points to deleted
    // actions.
    std::vector<std::unique_ptr<TZeAction>> actions;
    std::unique_ptr<TFormOptions> form;
};

TEST_F(FormOptionsSecurityTest, ListIsGroupedByCategoryWithEachCommandOnce)
{
    TFormOptions& f = shown();
    QTreeWidget* tree = f.tvActions;
    // Until a sub-tab is chosen, editing works on the general list.
    ASSERT_EQ(f.FtvaCurrView, tree);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Administration"));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
    const QTreeWidgetItem* file = tree->topLevelItem(1);
    ASSERT_EQ(file->childCount(), 1);
    // The caption of the first bar item, without its accelerator mark; the second entry for the
    // command is dropped.
    EXPECT_EQ(file->child(0)->text(0), QStringLiteral("Löschen"));
    // The archive's stored (Nobody) must not show up in the general list.
    EXPECT_EQ(file->child(0)->text(1), QStringLiteral("für jeden"));

    // The archive list reads its own stored lines.
    f.TabSh10bActions_SubTabShow(1);
    EXPECT_EQ(focus(f.tvActions_Archive, "ActFileDelete")->text(1), QStringLiteral("für niemanden"));
    // Only 0 for the general list and 1 for the archive list are valid.
    EXPECT_THROW(f.tvActions_SetActiveVariables(2), std::exception);
}

TEST_F(FormOptionsSecurityTest, LoginCommandNeverOnlyForTheAdministrator)
{
    TFormOptions& f = shown();
    QTreeWidgetItem* row = focus(f.tvActions, "ActAdminLogin");
    // Waits for the visibility dialog that the trigger opens, and picks administrators only.
    test::ModalAnswerer answer(answerRights([](TFormSecureUserRights& r) { r.RBVisibleForAdmin->setChecked(true); }));
    f.ActSecureCmdEdit->trigger();
    ASSERT_EQ(answer.opened, 1);
    ASSERT_FALSE(ui.dialogs().empty());
    const TaskDialogRequest& error = ui.dialogs().back();
    EXPECT_EQ(error.title, QStringLiteral("Nicht möglich"));
    EXPECT_EQ(error.text, QStringLiteral("Die Administrator-Anmeldung kann nicht die Sichtbarkeit \"nur für "
                                         "ZE-Administrator\" erhalten, da eine Anmeldung dann nicht möglich wäre."));
    EXPECT_EQ(error.helpContext, 16100);
    // The choice is refused, so the row keeps the visibility it had before the edit.
    EXPECT_EQ(row->text(1), QStringLiteral("für jeden"));
}

TEST_F(FormOptionsSecurityTest, SettingsCommandWarnsOnALockOutButKeepsIt)
{
    TFormOptions& f = shown();
    QTreeWidgetItem* row = focus(f.tvActions, "ActAdminPreferences");
    {
        // Each edit has its own answerer in its own block, so the first is gone before the second
        // edit opens the dialog.
        test::ModalAnswerer answer(answerRights([](TFormSecureUserRights& r) { r.RBVisibleForAdmin->setChecked(true); }));
        f.EditFocusedVisibility();
    }
    // Administrators only is no lockout for the settings command, so no warning appears.
    EXPECT_TRUE(ui.dialogs().empty());
    EXPECT_EQ(row->text(1), QStringLiteral("nur für ZE-Administrator"));
    {
        test::ModalAnswerer answer(
            answerRights([](TFormSecureUserRights& r) { userGroup(r, QStringLiteral("KEINDOMAENE\\niemand")); }));
        f.EditFocusedVisibility();
    }
    // The account is meant not to cover the current user, so exactly one warning follows.
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().back().title, QStringLiteral("Bitte beachten"));
    EXPECT_EQ(ui.dialogs().back().type, TMsgDlgType::mtWarning);
    EXPECT_EQ(ui.dialogs().back().helpContext, 16100);
    // Unlike the refusal for the login command, this is only a warning, and the new visibility
    // stays in the row.
    EXPECT_EQ(row->text(1), QStringLiteral("KEINDOMAENE\\niemand"));

    // Stored as tokens, the command for everyone without a line.
    EXPECT_TRUE(f.Model().FSecActModified);
    // Each list has its own flag, so an edit in one doesn't cause the other to be written.
    EXPECT_FALSE(f.Model().FSecActModified_Archive);
    f.StoreProtectedActions();
    // The other two commands are still visible to everyone and therefore have no line.
    EXPECT_EQ(f.Model().List(QStringLiteral("tvActions")),
              QStringList{QStringLiteral("ActAdminPreferences=KEINDOMAENE\\niemand")});
}

TEST_F(FormOptionsSecurityTest, OverlongArchiveVisibilityIsReportedAndKept)
{
    TFormOptions& f = shown();
    // The account set below has 14 characters, four more than this limit.
    f.Model().FArchiveOptValueLength = 10;
    // Makes the archive list the current one, so the edit and its length check apply to it.
    f.TabSh10bActions_SubTabShow(1);
    QTreeWidgetItem* row = focus(f.tvActions_Archive, "ActFileDelete");
    test::ModalAnswerer answer(
        answerRights([](TFormSecureUserRights& r) { userGroup(r, QStringLiteral("PC\\Buchhaltung")); }));
    f.EditFocusedVisibility();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().back().title, QStringLiteral("Archivspezifische Einstellung"));
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("Sichtbarkeit kann nicht gespeichert werden. Das "
                                                       "Datenfeld optvalue kann maximal 10 Zeichen aufnehmen."));
    // The message only informs: the text stays in the row and counts as a change.
    EXPECT_EQ(row->text(1), QStringLiteral("PC\\Buchhaltung"));
    EXPECT_TRUE(f.Model().FSecActModified_Archive);
    EXPECT_FALSE(f.Model().FSecActModified);
    f.StoreProtectedActions();
    // The overlong value also reaches the model's list in full and is not cut to 10 characters.
    EXPECT_EQ(f.Model().List(QStringLiteral("tvActions_Archive")),
              QStringList{QStringLiteral("ActFileDelete=PC\\Buchhaltung")});
}

TEST_F(FormOptionsSecurityTest, CtrlCAndCtrlVCopyAVisibilityToAnotherCommand)
{
    TFormOptions& f = shown();
    QTreeWidget* tree = f.tvActions;
    // Set directly in the row, since copying takes the visibility from the shown text.
    focus(tree, "ActFileDelete")->setText(1, QStringLiteral("für niemanden"));
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    // The interface text is copied, not the stored token, with the marker in front of it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kMarker + QStringLiteral("für niemanden"));

    QTreeWidgetItem* target = focus(tree, "ActAdminPreferences");
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(target->text(1), QStringLiteral("für niemanden"));
    // A paste counts as an edit just like a choice in the dialog.
    EXPECT_TRUE(f.Model().FSecActModified);
    // The guard ran on the pasted visibility.
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().back().title, QStringLiteral("Bitte beachten"));
}

TEST_F(FormOptionsSecurityTest, PasteNeedsACommandRowAndTheMarker)
{
    TFormOptions& f = shown();
    QTreeWidget* tree = f.tvActions;
    QTreeWidgetItem* row = focus(tree, "ActFileDelete");
    // Pasting is possible only if both hold: the text starts with the marker, and a command row is
    // focused. Each of the last three cases breaks one of these.
    const struct {
        QString clipboard;
        bool onGroupRow;
        bool enabled;
    } cases[] = {
        {kMarker + QStringLiteral("für niemanden"), false, true},
        {kMarker + QStringLiteral("für niemanden"), true, false},
        {QStringLiteral("für niemanden"), false, false},
        {QString(), false, false},
    };
    for (const auto& c : cases) {
        QGuiApplication::clipboard()->setText(c.clipboard);
        // The parent is the category row, which has no visibility of its own.
        tree->setCurrentItem(c.onGroupRow ? row->parent() : row);
        // Called directly, because a new clipboard text alone changes neither the row nor its
        // focus.
        f.ActSecureVisiblePasteUpdate();
        EXPECT_EQ(f.ActSecureVisiblePaste->isEnabled(), c.enabled) << c.clipboard.toStdString() << c.onGroupRow;
    }
    // Ctrl+V with text without the marker changes nothing; text of more than one line after the
    // marker is refused with a beep.
    const struct {
        QString clipboard;
        int beeps;
    } refused[] = {
        {QStringLiteral("(Nobody)"), 0},
        {kMarker + QStringLiteral("für niemanden\nActAdminLogin=(zeAdmin)"), 1},
        {kMarker + QStringLiteral("für niemanden\r\n[Options]"), 1},
    };
    // The last case above ended on the command row already; setting it again keeps this part
    // independent of the table's order.
    tree->setCurrentItem(row);
    for (const auto& c : refused) {
        QGuiApplication::clipboard()->setText(c.clipboard);
        // The counter runs over the whole test, so each case compares with its value just before
        // the key press.
        const int beeps = ui.beeps();
        QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(ui.beeps() - beeps, c.beeps) << c.clipboard.toStdString();
        // A visibility is stored as one line, so a line break in it would add a second entry, such
        // as ActAdminLogin=(zeAdmin). The whole text is refused rather than cut after its first
        // line.
        EXPECT_EQ(row->text(1), QStringLiteral("für jeden")) << c.clipboard.toStdString();
        EXPECT_FALSE(f.Model().FSecActModified) << c.clipboard.toStdString();
    }
    // Info, edit and copy wait for a command row.
    tree->setCurrentItem(row->parent());
    // Moving the focus is enough to update the action in both directions, without calling its
    // update by hand.
    EXPECT_FALSE(f.ActSecureCmdEdit->isEnabled());
    tree->setCurrentItem(row);
    EXPECT_TRUE(f.ActSecureCmdEdit->isEnabled());
}

TEST_F(FormOptionsSecurityTest, StoringWritesAnEditedListOnly)
{
    // Gives the general list a stored line that has to disappear once its command is visible to
    // everyone again.
    run.config.generalProtectedActions = {QStringLiteral("ActAdminPreferences=(zeAdmin)")};
    TFormOptions& f = shown();
    f.TabSh10bActions_SubTabShow(0);
    // trigger() does nothing on a disabled action, so the marked text and the command row are both
    // in place before it.
    QGuiApplication::clipboard()->setText(kMarker + QStringLiteral("für niemanden"));
    focus(f.tvActions, "ActFileDelete");
    f.ActSecureVisiblePaste->trigger();
    // Changes only the text. The paste before it has already marked the list as modified, and
    // storing reads the rows as they stand.
    focus(f.tvActions, "ActAdminPreferences")->setText(1, QStringLiteral("für jeden"));
    StoreSettings(f.Model(), f.Context());
    // The pasted row gains a line and the reset one loses its own, so the list is replaced as a
    // whole and not added to.
    EXPECT_EQ(run.config.generalProtectedActions, QStringList{QStringLiteral("ActFileDelete=(Nobody)")});
    // Still the line from SetUp, because nothing was edited in the archive list.
    EXPECT_EQ(run.config.archiveProtectedActions, QStringList{QStringLiteral("ActFileDelete=(Nobody)")});
    // Storing clears the flag, so a second store finds nothing to write.
    EXPECT_FALSE(f.Model().FSecActModified);
}

TEST_F(FormOptionsSecurityTest, InformationOffersHelpOnlyWithAHelpContext)
{
    // The main window's bar manager keeps the whole hint; the tool tip shows only its short part.
    QWidget window;
    TBarManager bars(&window);
    // Both parts are given, so the "Hinweis: Lang" below shows that the long one is taken.
    bars.SetItemHint(main.actions[2], QStringLiteral("Kurz|Lang"));
    TFormOptions& f = shown();
    focus(f.tvActions, "ActFileDelete");
    f.ActSecureCmdInfo->trigger();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    // Without a help context the button would have no topic to open, so it is left out.
    EXPECT_FALSE(ui.dialogs().back().buttons.contains(TMsgDlgBtn::mbHelp));
    // The name comes from the action's text "ActFileDelete &Text" without its mark, not from the
    // bar caption "Löschen".
    EXPECT_EQ(ui.dialogs().back().text,
              QStringLiteral("Menü: Datei\nBezeichnung: ActFileDelete Text\nHinweis: Lang\n"
                             "Sichtbarkeit: für jeden"));

    // Set while the page is open; the context is read when the information is shown, not when the
    // list is filled.
    SetHelpContext(main.actions[2], 4711);
    f.ActSecureCmdInfo->trigger();
    ASSERT_EQ(ui.dialogs().size(), 2u);
    // Taken anew after the second dialog, as the first record is no longer the last.
    const TaskDialogRequest& info = ui.dialogs().back();
    EXPECT_EQ(info.title, QStringLiteral("Information"));
    EXPECT_TRUE(info.buttons.contains(TMsgDlgBtn::mbHelp));
    // The dialog passes on the command's own context, so its help button leads to that command.
    EXPECT_EQ(info.helpContext, 4711);
    EXPECT_TRUE(info.text.endsWith(
        QStringLiteral("\n\nKlicken Sie auf \"Hilfe\", um die Hilfe dieser Funktion zu öffnen.")));
}

TEST_F(FormOptionsSecurityTest, ErrorLogButtonOpensTheLogAndFollowsTheFile)
{
    run.config.CommonFilesPath = run.dir.path() + QStringLiteral("/");
    form = test::ShownOptionsPage(run.config, "TabSh10Admin");
    auto* button = form->findChild<QPushButton*>(QStringLiteral("BtnOpenErrorLog"));
    // Without a log file the main window is still asked to show the log; only afterwards is the
    // button switched off.
    form->BtnOpenErrorLogClick();
    EXPECT_EQ(main.errorLogShown, 1);
    EXPECT_FALSE(button->isEnabled());

    ASSERT_TRUE(QDir().mkpath(run.dir.filePath(QStringLiteral("Logs"))));
    // An empty file is enough, because the button depends on whether the file exists.
    QFile log(run.dir.filePath(QStringLiteral("Logs/Error.log")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    // Called directly, since a click on the disabled button would do nothing.
    form->BtnOpenErrorLogClick();
    EXPECT_EQ(main.errorLogShown, 2);
    // The state is worked out again after each call, so a log that has appeared since enables the
    // button.
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(FormOptionsSecurityTest, PasswordButtonSetsTheAdministratorPassword)
{
    form = test::ShownOptionsPage(run.config, "TabSh10Admin");
    QStringList prompts;
    // One handler serves both password dialogs, which open one after the other. It gives the same
    // text each time, so the repetition matches.
    test::ModalAnswerer answer([&prompts](QDialog& dialog) {
        auto* password = qobject_cast<TFormPassword*>(&dialog);
        ASSERT_NE(password, nullptr);
        prompts << password->LabelPW->text();
        password->EditPW->setText(QStringLiteral("geheim"));
        password->BtnOK->click();
    });
    // Returns only after both dialogs are closed, so the prompts are complete on the next line.
    form->findChild<QPushButton*>(QStringLiteral("BtnPassword"))->click();
    EXPECT_EQ(prompts, (QStringList{QStringLiteral("Neues Passwort eingeben:"),
                                    QStringLiteral("Neues Passwort wiederholen:")}));
    // Set as "geheim" and checked as "GEHEIM": the comparison ignores case.
    EXPECT_TRUE(run.config.CheckAdminPassword(QStringLiteral("GEHEIM")));
}

TEST_F(FormOptionsSecurityTest, CommandActionsStartDisabledUntilACommandRowIsFocused)
{
    // Opens another page than the command list, so no command row has been focused yet and the
    // actions show their initial state.
    form = test::ShownOptionsPage(run.config, "TabSh10Admin");
    for (const QAction* action : {form->ActSecureCmdInfo, form->ActSecureCmdEdit, form->ActSecureVisibleCopy})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    // The button has to follow the edit action's state, not just the action itself.
    EXPECT_FALSE(form->findChild<QPushButton*>(QStringLiteral("BtnActionEdit"))->isEnabled());
}

}  // namespace
}  // namespace zv
