// Units: form_options_import, import_pages_rules

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "capture/import/import_profiles.h"
#include "capture/import/importer.h"
#include "database/module_hooks.h"
#include "database/dmodul_services.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/folder_dialog.h"
#include "options/form_opt_imp_dir.h"
#include "options/form_options.h"
#include "options/import_pages_rules.h"
#include "options/options_pages.h"
#include "tests/options/options_test_support.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// Checks the import pages of the options dialog, first the rules that need no widgets, then the
// profile grid and the fax, sound and drop controls in a shown dialog. The fixture owns a profile
// list with the built-in entries and one called "Scanner" and lends it to the dialog. Tests
// replace the handlers for folder and file dialogs, event scripts and the importer, and scope
// guards put them back. A rule met repeatedly is that copying a profile and testing a drop are
// refused while the list has unsaved changes, so tests call UpdateINI in between to count as
// applied.
const bool kPointsRegistered = (RegisterOptionsInstallPoints(), true);

// ---------------------------------------------------------------- rules without widgets

TEST(ImportPagesRules, FaxModeEnablesItsControls)
{
    struct Case {
        int mode;
        bool panel, createTodo, user, allowCancel;
    };
    // A responsible user is needed once the import runs by itself. The mode without a dialog
    // stands apart: it alone can create a to-do, and it is the one active mode that does not offer
    // cancelling.
    const Case cases[] = {
        {fiiOff, false, false, false, false},
        {fiiManual, true, false, false, true},
        {fiiAuto, true, false, true, true},
        {fiiNoDialog, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const TFaxControlsEnabling e = FaxControlsEnabling(c.mode);
        EXPECT_EQ(e.panel, c.panel);
        EXPECT_EQ(e.createTodo, c.createTodo);
        EXPECT_EQ(e.user, c.user);
        EXPECT_EQ(e.allowCancel, c.allowCancel);
    }
}

TEST(ImportPagesRules, FaxCheckInItsSixCases)
{
    QTemporaryDir dir;
    const QString existing = dir.path() + QStringLiteral("/");
    // Lies inside an existing directory but is not created, so only the last part of the path is
    // missing.
    const QString missing = dir.path() + QStringLiteral("/Fax-Eingang/");
    struct Case {
        const char* what;
        int mode;
        bool applName;
        bool userEnabled;
        // Holds either a user name or a computer name; the rule compares it with both.
        const char* user;
        bool folderExists;
        TFaxCheckStep step;
    };
    // The checks run in a fixed order: mode, document type, user, folder. Each row passes those
    // before the one it is about. A missing folder is accepted for "Meier" in automatic mode,
    // because that names neither this user nor this computer, but must be confirmed in manual
    // mode, where the user field is disabled and its text ignored.
    const Case cases[] = {
        {"off", fiiOff, false, false, "", false, TFaxCheckStep::Accept},
        {"no document type", fiiAuto, false, true, "Meier", true, TFaxCheckStep::NeedApplName},
        {"no responsible user", fiiAuto, true, true, " ", true, TFaxCheckStep::NeedUser},
        {"inbox exists", fiiManual, true, false, "", true, TFaxCheckStep::Accept},
        {"other user's computer", fiiAuto, true, true, "Meier", false, TFaxCheckStep::Accept},
        {"manual, missing", fiiManual, true, false, "Meier", false, TFaxCheckStep::ConfirmMissingFolder},
        {"this user in other case", fiiAuto, true, true, "SCHULZ", false, TFaxCheckStep::ConfirmMissingFolder},
        {"this computer", fiiNoDialog, true, true, "buero-pc", false, TFaxCheckStep::ConfirmMissingFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFaxCheckInput input;
        input.mode = c.mode;
        input.applNameSelected = c.applName;
        input.userEnabled = c.userEnabled;
        input.userOrComputer = QString::fromUtf8(c.user);
        input.inboxFolder = c.folderExists ? existing : missing;
        // The rows spell these names as "SCHULZ" and "buero-pc", so they match only if case is
        // ignored.
        input.currentUserName = QStringLiteral("Schulz");
        input.computerName = QStringLiteral("BUERO-PC");
        EXPECT_EQ(CheckFaxImportStep(input), c.step);
    }
}

TEST(ImportPagesRules, InboxSplitsIntoFolderAndMask)
{
    const std::pair<const char*, std::pair<const char*, const char*>> cases[] = {
        {"/srv/fax/*.tif", {"/srv/fax/", "*.tif"}},
        {"/srv/fax/", {"/srv/fax/", "*.*"}},
        {"", {"", "*.*"}},
        {"*.tif", {"", "*.tif"}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const TFaxFileMask parts = SplitFaxFileMask(QString::fromUtf8(text));
        EXPECT_EQ(parts.folder, QString::fromUtf8(expected.first));
        EXPECT_EQ(parts.mask, QString::fromUtf8(expected.second));
    }
}

TEST(ImportPagesRules, DroppedLinkStandsForItsTarget)
{
    QTemporaryDir dir;
    // The blank in the name is percent-encoded in the link's URL, so the result matches only if
    // the target is decoded again.
    const QString pdf = dir.filePath(QStringLiteral("Rechnung 1.pdf"));
    test::writeBytes(pdf, "%PDF-1.4");
    const auto entry = [&dir](const char* name, const QByteArray& text) {
        const QString file = dir.filePath(QLatin1String(name));
        test::writeBytes(file, text);
        return file;
    };
    const QString link = entry("Rechnung.desktop", "[Desktop Entry]\nType=Link\nName=Rechnung\nURL=" +
                                                       QUrl::fromLocalFile(pdf).toEncoded() + "\n");
    const QString web = entry("Web.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.org/a.pdf\n");
    const QString program = entry("Programm.desktop", "[Desktop Entry]\nType=Application\nExec=true\n");
    EXPECT_EQ(DroppedFileTarget(link), pdf);
    // A link to the web has no local file, and the empty result says so. A desktop entry that is
    // no link stands for itself, like an ordinary file.
    EXPECT_EQ(DroppedFileTarget(web), QString());
    EXPECT_EQ(DroppedFileTarget(program), program);
    EXPECT_EQ(DroppedFileTarget(pdf), pdf);
}

// ---------------------------------------------------------------- the pages

class FormOptionsImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kPointsRegistered);
        ui.allowUnscripted();
        run.config.CommonFilesPath = run.dir.path() + QStringLiteral("/");
        profiles = std::make_unique<TImportProfiles>();
        profiles->Add(std::make_unique<TImportProfile>(QStringLiteral("Scanner")));
        // Saves the added profile so that tests start without unsaved changes; otherwise the first
        // copy or drop test would get the instruction to apply instead of its result.
        profiles->UpdateINI();
    }
    // The dialog holds a plain pointer to the profile list and has to go before it.
    void TearDown() override { form.reset(); }

    // The form shown on its profile page.
    TFormOptions& profilePage()
    {
        TOptionContext context;
        context.config = &run.config;
        // Ownership stays with the fixture, so the list also keeps its changes when a test opens
        // the dialog a second time.
        context.importProfiles = profiles.get();
        form = std::make_unique<TFormOptions>(nullptr, context);
        form->show();
        form->SelectPage(FindPageIndex(QStringLiteral("TabSh8aDirectories")));
        return *form;
    }
    // Makes the row with exactly this name current, which also updates the actions that depend on
    // the row. The name must occur once. A failing ASSERT leaves only this helper, not the calling
    // test.
    void focus(const QString& name)
    {
        QTableWidget* grid = form->tvImpDirSettings;
        const auto found = grid->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        grid->setCurrentItem(found.first());
    }
    QStringList gridNames() const
    {
        QStringList names;
        for (int row = 0; row < form->tvImpDirSettings->rowCount(); ++row)
            names << form->tvImpDirSettings->item(row, 0)->text();
        return names;
    }
    // Needs a current item. It returns the text of the current cell, which is the name as long as
    // the focus is in the name column.
    QString focusedName() const { return form->tvImpDirSettings->currentItem()->text(); }

    test::RunConfiguration run;
    test::RunFormEnvironment environment{run};
    test::RecordingOptionsMainWindow window;
    test::ScriptedSeams ui;
    // Declared before form, so it also outlives the dialog when members are destroyed.
    std::unique_ptr<TImportProfiles> profiles;
    std::unique_ptr<TFormOptions> form;
};

// Shown instead of the wanted action while the profile list has unsaved changes; duplicating and
// the drop test share it.
const QString kSaveFirst = QStringLiteral(
    "Die Änderungen müssen zuvor gespeichert werden.\nKlicken Sie dazu im Fenster \"Programmeinstellungen\" bitte "
    "auf \"Übernehmen\"");

TEST_F(FormOptionsImportTest, GridListsTheProfilesAndGuardsTheBuiltInOnes)
{
    profilePage();
    EXPECT_EQ(form->tvImpDirSettings->horizontalHeaderItem(0)->text(), QStringLiteral("Bezeichnung"));
    for (const auto& [button, hint] : {std::pair{"BtnImpDirsNew", "Neues Importverzeichnis definieren"},
                                       std::pair{"BtnImpDirsEdit", "Markierten Eintrag bearbeiten"},
                                       std::pair{"BtnImpDirsDel", "Markierten Eintrag entfernen"}})
        EXPECT_EQ(form->findChild<QWidget*>(QLatin1String(button))->toolTip(), QString::fromUtf8(hint)) << button;
    EXPECT_EQ(gridNames().size(), profiles->Count());
    EXPECT_TRUE(gridNames().contains(QStringLiteral("[Standard]")));
    // No row is current right after opening, so there is nothing to edit yet.
    EXPECT_FALSE(form->ActImpDirsEdit->isEnabled());
    // Enter without a focused row edits nothing and does not reach the dialog's OK button.
    const QSignalSpy okClicks(form->BtnOk, &QPushButton::clicked);
    QTest::keyClick(form->tvImpDirSettings, Qt::Key_Return);
    EXPECT_EQ(okClicks.count(), 0);
    // Built-in entries can be edited and copied but not deleted; a profile the user added allows
    // all three.
    for (const auto& [name, deletable] : {std::pair{"[Standard]", false}, std::pair{"[E-Mail]", false},
                                          std::pair{"Scanner", true}}) {
        SCOPED_TRACE(name);
        focus(QLatin1String(name));
        EXPECT_TRUE(form->ActImpDirsEdit->isEnabled());
        EXPECT_TRUE(form->ActImpDirsDuplicate->isEnabled());
        EXPECT_EQ(form->ActImpDirsDel->isEnabled(), deletable);
        // Also after the dialog refreshed its controls' states on an edit elsewhere.
        form->findChild<QCheckBox*>(QStringLiteral("CBImpDlgCapture"))->toggle();
        // Looks at the button rather than the action: a general refresh of the controls must not
        // enable it again for a built-in entry.
        EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("BtnImpDirsDel"))->isEnabled(), deletable);
    }
    // Should the action be reached anyway, the list refuses and the row stays.
    focus(QStringLiteral("[E-Mail]"));
    // Yes to the question, so that the refusal can only come from the profile list.
    ui.answer(mrYes);
    try {
        // Called directly because triggering a disabled action does nothing. The list refuses by
        // throwing, and the line after it is reached only if it did not.
        form->ActImpDirsDelExecute();
        ADD_FAILURE() << "no refusal";
    } catch (const std::exception& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("[E-Mail] darf nicht gelöscht werden."));
    }
    EXPECT_TRUE(gridNames().contains(QStringLiteral("[E-Mail]")));
    // A refused deletion must not ask for a restart of the import threads, since no profile
    // changed.
    EXPECT_FALSE(form->Model().FMustRestartImportThreads);
}

TEST_F(FormOptionsImportTest, DuplicateTwiceNumbersTheSecondCopy)
{
    profilePage();
    focus(QStringLiteral("Scanner"));
    ui.answer(mrYes);
    form->ActImpDirsDuplicate->trigger();
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("Kopie von \"Scanner\" erstellen?"));
    // The copy becomes the current row, which is why "Scanner" has to be focused again before the
    // next attempt.
    EXPECT_EQ(focusedName(), QStringLiteral("Kopie von Scanner"));
    EXPECT_TRUE(form->Model().FMustRestartImportThreads);

    // Unsaved: the instruction to apply first, and no copy.
    focus(QStringLiteral("Scanner"));
    const qsizetype rows = gridNames().size();
    form->ActImpDirsDuplicate->trigger();
    EXPECT_EQ(ui.dialogs().back().text, kSaveFirst);
    EXPECT_EQ(gridNames().size(), rows);

    // Counts as applying the changes. The focus is still on "Scanner", so this copy has the same
    // source and needs a number because the plain copy name is taken.
    profiles->UpdateINI();
    ui.answer(mrYes);
    form->ActImpDirsDuplicate->trigger();
    EXPECT_EQ(focusedName(), QStringLiteral("Kopie (2) von Scanner"));

    // No: nothing copied.
    profiles->UpdateINI();
    focus(QStringLiteral("Scanner"));
    ui.answer(mrNo);
    form->ActImpDirsDuplicate->trigger();
    // rows was counted with the first copy present. The second copy adds one and the declined
    // third adds none.
    EXPECT_EQ(gridNames().size(), rows + 1);
}

// No leaves the row and requests no restart. Yes removes the profile from grid and list at once,
// but the list stays modified until the changes are applied.
TEST_F(FormOptionsImportTest, DeleteAsksAndRemovesTheRow)
{
    profilePage();
    focus(QStringLiteral("Scanner"));
    ui.answer(mrNo);
    form->ActImpDirsDel->trigger();
    const TaskDialogRequest& question = ui.dialogs().back();
    EXPECT_EQ(question.text, QStringLiteral("\"Scanner\" löschen?"));
    EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbYes);
    EXPECT_TRUE(gridNames().contains(QStringLiteral("Scanner")));
    EXPECT_FALSE(form->Model().FMustRestartImportThreads);

    ui.answer(mrYes);
    form->ActImpDirsDel->trigger();
    EXPECT_FALSE(gridNames().contains(QStringLiteral("Scanner")));
    EXPECT_FALSE(profiles->Exists(QStringLiteral("Scanner")));
    EXPECT_TRUE(profiles->Modified());
    EXPECT_TRUE(form->Model().FMustRestartImportThreads);
}

TEST_F(FormOptionsImportTest, EditorCancelledChangesNothing)
{
    profilePage();
    focus(QStringLiteral("Scanner"));
    // Closes each editor as cancelled as soon as it opens; without it the modal dialogs would
    // block the test.
    test::ModalAnswerer editor(test::kRejectModal);
    form->ActImpDirsEdit->trigger();
    QTest::keyClick(form->tvImpDirSettings, Qt::Key_Return);
    form->ActImpDirsNew->trigger();
    form->BtnEMailImportSettingsClick();
    // One each for the edit action, Enter in the grid, the action for a new profile and the e-mail
    // settings button.
    EXPECT_EQ(editor.opened, 4);
    EXPECT_EQ(form->ActivePageIndex(), FindPageIndex(QStringLiteral("TabSh8aDirectories")));
    // The e-mail button moves the focus to its profile before opening the editor, and cancelling
    // does not move it back.
    EXPECT_EQ(focusedName(), QStringLiteral("[E-Mail]"));
    EXPECT_FALSE(form->Model().FMustRestartImportThreads);
    EXPECT_FALSE(profiles->Modified());
}

// The editor's OK: its hint names the related option, the list is read again with the edited
// row, or the new last one, focused, and the import threads restart.
TEST_F(FormOptionsImportTest, EditorOkRefocusesTheRow)
{
    profilePage();
    const QString hint = QStringLiteral(
        "Siehe auch Option \"Vorgabe gilt auch für bestehende Dateien (bei Änderung verschieben)\" in den "
        "Programmeinstellungen auf Seite Dokument");
    // The new profile has to come first, because the second round renames "Scanner" and the row
    // could then no longer be found by that name.
    for (const bool isNew : {true, false}) {
        SCOPED_TRACE(isNew);
        // The first round leaves this set, which would hide a missing request in the second.
        form->Model().FMustRestartImportThreads = false;
        focus(QStringLiteral("Scanner"));
        const int scannerRow = form->tvImpDirSettings->currentRow();
        QString shownHint;
        // Runs while the editor is open, inside the call to trigger(), so the captured variables
        // are filled by the time trigger() returns. The cast relies on the editor being the only
        // dialog that opens.
        test::ModalAnswerer editor([&](QDialog& dialog) {
            auto& editorForm = static_cast<TFormOptImpDir&>(dialog);
            shownHint = editorForm.LabelInfoDFEFActive->toolTip();
            editorForm.EditName->setText(isNew ? QStringLiteral("Neu") : QStringLiteral("Scanner Büro"));
            editorForm.CoboxDirectoryType->setCurrentIndex(istCDROM);  // a source that needs no folder
            editorForm.BtnOk->click();
        });
        (isNew ? form->ActImpDirsNew : form->ActImpDirsEdit)->trigger();
        EXPECT_EQ(editor.opened, 1);
        EXPECT_EQ(shownHint, hint);
        EXPECT_EQ(focusedName(), isNew ? QStringLiteral("Neu") : QStringLiteral("Scanner Büro"));
        // A new profile is added at the end, while an edited one keeps its place even though its
        // name changed.
        EXPECT_EQ(form->tvImpDirSettings->currentRow(),
                  isNew ? form->tvImpDirSettings->rowCount() - 1 : scannerRow);
        EXPECT_TRUE(form->Model().FMustRestartImportThreads);
    }
}

TEST_F(FormOptionsImportTest, DropTestNamesTheProfileOfTheLinkedFile)
{
    profilePage();
    const QString pdf = run.dir.filePath(QStringLiteral("Angebot.pdf"));
    test::writeBytes(pdf, "%PDF-1.4");
    const QString link = run.dir.filePath(QStringLiteral("Angebot.desktop"));
    test::writeBytes(link, "[Desktop Entry]\nType=Link\nURL=" + QUrl::fromLocalFile(pdf).toEncoded() + "\n");
    const size_t before = ui.dialogs().size();
    // Only the first item counts, and the message names the linked PDF rather than the link file.
    form->DnDImpSettingTestSetDataTarget({link, run.dir.filePath(QStringLiteral("andere.txt"))});
    ASSERT_EQ(ui.dialogs().size(), before + 1);
    EXPECT_EQ(ui.dialogs().back().text,
              QStringLiteral("Datei \"%1\"\nwürde mit den Einstellungen von\n\"[Standard]\" importiert.").arg(pdf));

    // A link without a local target beeps.
    const QString web = run.dir.filePath(QStringLiteral("Web.desktop"));
    test::writeBytes(web, "[Desktop Entry]\nType=Link\nURL=https://example.org/\n");
    const int beeps = ui.beeps();
    form->DnDImpSettingTestSetDataTarget({web});
    EXPECT_EQ(ui.beeps(), beeps + 1);
    EXPECT_EQ(ui.dialogs().size(), before + 1);

    // A drop counts its first item; a first item that is no local file beeps.
    const auto drop = [this](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // event() is protected in the widget class but public in QObject, so the cast makes the
        // call possible; being virtual, it still reaches the widget's own handling.
        static_cast<QObject*>(form->DnDImpSettingTest)->event(&event);  // as the drag manager delivers it
    };
    drop({QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(link)});
    EXPECT_EQ(ui.dialogs().size(), before + 2);
    EXPECT_EQ(ui.dialogs().back().type, TMsgDlgType::mtCustom);
    // The second item would be usable, but the first decides: it is no local file, so there is a
    // beep and no message.
    drop({QUrl(QStringLiteral("https://example.org/a.pdf")), QUrl::fromLocalFile(pdf)});
    EXPECT_EQ(ui.beeps(), beeps + 2);
    EXPECT_EQ(ui.dialogs().size(), before + 2);

    // Unsaved profile changes: the instruction instead.
    profiles->SetModified(true);
    // The same link was accepted above; the unsaved state alone changes the outcome.
    form->DnDImpSettingTestSetDataTarget({link});
    EXPECT_EQ(ui.dialogs().back().text, kSaveFirst);
}

TEST_F(FormOptionsImportTest, PendingImportMakesThePagesReadOnly)
{
    // Installed for this test only; the guard removes it again so that later tests find no
    // importer.
    SetImporter(std::make_unique<TImporter>());
    const auto uninstall = qScopeGuard([] { SetImporter(nullptr); });
    for (const bool pending : {true, false}) {
        SCOPED_TRACE(pending);
        auto& waiting = ExistingImporter()->ItemWaitList();
        if (pending) {
            // LockList hands out the list with its lock held, so UnlockList must follow before
            // anything else asks for the queue.
            waiting.LockList().push_back({QStringLiteral("/eingang/fax.tif"), nullptr});
            waiting.UnlockList();
        } else {
            waiting.Clear();
        }
        // Opened after the queue was set up, so that the new dialog meets the state this round is
        // about.
        profilePage();
        const auto page = [this](const char* name) {
            return form->findChild<QWidget*>(QLatin1String(name));
        };
        EXPECT_EQ(page("TabSh8aDirectories")->isEnabled(), !pending);
        // isHidden reads the widget's own flag and so works whether or not its page is the one
        // shown. The notice and the button for global options take turns.
        EXPECT_EQ(page("LabelImpDirSettingsReadonly")->isHidden(), !pending);
        EXPECT_EQ(page("Btn8aGlobalOpt")->isHidden(), pending);
        form->SelectPage(FindPageIndex(QStringLiteral("TabSh8eFax")));
        EXPECT_EQ(page("TabSh8eFax")->isEnabled(), !pending);
        EXPECT_EQ(page("LabelFaxOptReadonly")->isHidden(), !pending);
        EXPECT_EQ(page("BtnFaxGlobalOpt")->isHidden(), pending);
        // Read-only: the e-mail button opens no editor, and the stored fax settings, even
        // incomplete ones, do not block storing.
        test::ModalAnswerer editor(test::kRejectModal);
        form->BtnEMailImportSettingsClick();
        EXPECT_EQ(editor.opened, pending ? 0 : 1);
        // Automatic import without a document type is incomplete. On an editable page that blocks
        // storing; with an import pending the check is skipped and passes.
        form->Model().SetInt(QStringLiteral("CoBoxFaxImport"), fiiAuto);
        form->Model().SetInt(QStringLiteral("CoBoxFaxImpApplName"), -1);
        EXPECT_EQ(form->CheckFaxImportSettings(), pending);
        form->reject();
    }
}

TEST_F(FormOptionsImportTest, FaxSettingsAreCheckedBeforeStoring)
{
    profilePage();
    const int faxPage = FindPageIndex(QStringLiteral("TabSh8eFax"));
    form->SelectPage(faxPage);
    TOptionModel& model = form->Model();
    // The folder is never created, so each check that gets as far as the inbox finds it missing.
    const QString missing = run.dir.filePath(QStringLiteral("Fax-Eingang")) + QStringLiteral("/*.tif");

    // Manual checking: no responsible user, no to-do; a missing inbox is confirmed or corrected.
    form->findChild<QComboBox*>(QStringLiteral("CoBoxFaxImport"))->setCurrentIndex(fiiManual);
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("CoBoxFaxImpUserOrComputer"))->isEnabled());
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("CBFaxImpCreateTodo"))->isEnabled());
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("EditFaxImpFileMask"))->isEnabled());
    model.SetInt(QStringLiteral("CoBoxFaxImpApplName"), 0);
    model.SetText(QStringLiteral("EditFaxImpFileMask"), missing);
    // Leaves the fax page so that a return to it can be noticed. Ignore accepts the missing
    // folder, whereas OK means correcting it: the check fails and the dialog goes back to the fax
    // page.
    form->SelectPage(0);
    ui.answer(mrIgnore);
    EXPECT_TRUE(form->CheckFaxImportSettings());
    const TaskDialogRequest& warning = ui.dialogs().back();
    // The message shows the folder alone, with its slash and without the mask "*.tif".
    EXPECT_EQ(warning.text, QStringLiteral("Faxeingangsverzeichnis \"%1/\" wurde nicht gefunden.")
                                .arg(run.dir.filePath(QStringLiteral("Fax-Eingang"))));
    EXPECT_EQ(warning.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbIgnore}));
    ui.answer(mrOk);
    EXPECT_FALSE(form->CheckFaxImportSettings());
    EXPECT_EQ(form->ActivePageIndex(), faxPage);

    // Automatic import for another user whose computer holds the inbox: no question.
    form->findChild<QComboBox*>(QStringLiteral("CoBoxFaxImport"))->setCurrentIndex(fiiAuto);
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("CoBoxFaxImpUserOrComputer"))->isEnabled());
    model.SetInt(QStringLiteral("CoBoxFaxImpApplName"), 0);
    model.SetText(QStringLiteral("EditFaxImpFileMask"), missing);
    // The prefix makes the name differ from the current user's, whatever account runs the test.
    model.SetText(QStringLiteral("CoBoxFaxImpUserOrComputer"), QStringLiteral("Jemand-anderes-") + GetWinUserName());
    const size_t before = ui.dialogs().size();
    EXPECT_TRUE(form->CheckFaxImportSettings());
    EXPECT_EQ(ui.dialogs().size(), before);

    // The program's user named as responsible, in another case: the question.
    const TProcessIdentity identity = ProcessIdentity();
    const auto restore = qScopeGuard([identity] { SetProcessIdentity(identity); });
    TProcessIdentity programUser = identity;
    // The prefix contains lower-case letters, so the upper-case form below differs from it even if
    // the account name has no letters.
    programUser.WinUserName = QStringLiteral("Programm-Benutzer-") + GetWinUserName();
    SetProcessIdentity(programUser);
    // Regarded as the same user despite the case, so the missing inbox is this user's concern and
    // the question comes back.
    model.SetText(QStringLiteral("CoBoxFaxImpUserOrComputer"), programUser.WinUserName.toUpper());
    ui.answer(mrIgnore);
    EXPECT_TRUE(form->CheckFaxImportSettings());
    EXPECT_EQ(ui.dialogs().size(), before + 1);

    // No document type: the warning, and the dialog stays on the fax page.
    model.SetInt(QStringLiteral("CoBoxFaxImpApplName"), -1);
    // Away from the fax page again, since the preceding checks passed or ended there and the
    // switch back would not show.
    form->SelectPage(0);
    EXPECT_FALSE(form->CheckFaxImportSettings());
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("Wählen Sie bitte einen Dokumentypen für eingehende Faxe."));
    EXPECT_EQ(form->ActivePageIndex(), faxPage);
}

// The script is asked before an action runs and can stop it. With the veto neither the question
// nor the tree change takes place; without it the action goes on as usual.
TEST_F(FormOptionsImportTest, EventScriptCanVetoAnyAction)
{
    struct Call {
        QString event;
        QObject* dialog;
        QObject* action;
    };
    std::vector<Call> calls;
    bool cancel = true;
    // Records each event with its two parameters, the dialog and the action. cancel is read by
    // reference, so the test can change the script's verdict between clicks.
    const TEventScriptCaller previous = InstallEventScriptCaller([&](const QString& name, const QVariantList& params) {
        calls.push_back({name, params.value(0).value<QObject*>(), params.value(1).value<QObject*>()});
        TEventScriptResult result;
        result.FunctExists = true;
        result.CancelAct = cancel;
        return result;
    });
    const auto restore = qScopeGuard([previous] { InstallEventScriptCaller(previous); });
    profilePage();
    focus(QStringLiteral("Scanner"));

    // Without event scripting nothing is raised.
    ui.answer(mrNo);
    form->ActImpDirsDel->trigger();
    EXPECT_TRUE(calls.empty());

    // Changed while the dialog is open and effective at the next click, so the setting is looked
    // up at the time of the action.
    run.config.AllowEventScripting = true;
    size_t before = ui.dialogs().size();
    form->ActImpDirsDel->trigger();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].event, QStringLiteral("OnExecuteAction"));
    EXPECT_EQ(calls[0].dialog, form.get());
    EXPECT_EQ(calls[0].action, form->ActImpDirsDel);
    // before was taken ahead of the vetoed click, and the same value serves again below, where the
    // permitted click adds one question.
    EXPECT_EQ(ui.dialogs().size(), before);  // vetoed: no question

    cancel = false;
    ui.answer(mrNo);
    form->ActImpDirsDel->trigger();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(ui.dialogs().size(), before + 1);

    // The page tree's actions pass the script too.
    auto* collapse = form->findChild<QAction*>(QStringLiteral("ActTreeViewCollapse"));
    ASSERT_NE(collapse, nullptr);
    cancel = true;
    collapse->trigger();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].action, collapse);
    // The node began expanded, and the veto keeps it so; the same action collapses it once
    // permitted.
    EXPECT_TRUE(form->TreeViewOpt->topLevelItem(0)->isExpanded());
    cancel = false;
    collapse->trigger();
    EXPECT_FALSE(form->TreeViewOpt->topLevelItem(0)->isExpanded());
}

// The sound file's buttons: the dialog starts at the named file, else at its folder, else in the
// documents folder; the chosen file goes into the edit and can be played.
TEST_F(FormOptionsImportTest, SoundFileDialogStartsWhereTheNameLeads)
{
    const QString sound = run.dir.filePath(QStringLiteral("ping.wav"));
    test::writeBytes(sound, "RIFF");
    std::vector<TOpenFileDialogRequest> requests;
    QString answer;
    // Returns an empty answer, which means cancelled, until answer is set to the sound file near
    // the end.
    const OpenFileDialogHandler previous = InstallOpenFileDialogHandler([&](const TOpenFileDialogRequest& request) {
        requests.push_back(request);
        return TFileDialogAnswer(answer);
    });
    const auto restore = qScopeGuard([previous] { InstallOpenFileDialogHandler(previous); });
    profilePage();
    auto* edit = form->findChild<QLineEdit*>(QStringLiteral("EditImpSoundFile"));
    // The edit carries its buttons as child actions. This one plays the file; the one with index
    // 0, used below, opens the dialog.
    auto* play = edit->findChild<QAction*>(QStringLiteral("EditImpSoundFileButton1"));
    struct Case {
        QString text;
        QString initialDir;
        QString fileName;
    };
    // Four steps of falling back: an existing file gives folder and name, a missing file in an
    // existing folder gives the folder alone, and a missing folder or a name without one leads to
    // the documents folder.
    const Case cases[] = {
        {sound, run.dir.path() + QStringLiteral("/"), QStringLiteral("ping.wav")},
        {run.dir.filePath(QStringLiteral("fehlt.wav")), run.dir.path() + QStringLiteral("/"), QString()},
        {QStringLiteral("/gibt/es/nicht/ping.wav"),
         WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)), QString()},
        {QStringLiteral("fehlt.wav"),
         WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        edit->setText(c.text);
        form->EditImpSoundFilePropertiesButtonClick(0);
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().initialDir, c.initialDir);
        EXPECT_EQ(requests.back().fileName, c.fileName);
        EXPECT_EQ(requests.back().title, QStringLiteral("Sounddatei öffnen"));
        EXPECT_EQ(requests.back().filter, QStringLiteral("Wavesound (*.wav)|*.wav"));
        EXPECT_TRUE(requests.back().fileMustExist);
        EXPECT_EQ(edit->text(), c.text);  // cancelled: unchanged
    }
    // The last text was "fehlt.wav", which names no existing file, so there is nothing to play.
    EXPECT_FALSE(play->isEnabled());
    answer = sound;
    form->EditImpSoundFilePropertiesButtonClick(0);
    EXPECT_EQ(edit->text(), sound);
    // The choice reaches the model as well as the edit, so it is stored with the other options.
    EXPECT_EQ(form->Model().Text(QStringLiteral("EditImpSoundFile")), sound);
    EXPECT_TRUE(play->isEnabled());
}

// The inbox button keeps the mask and takes the chosen folder.
TEST_F(FormOptionsImportTest, InboxButtonKeepsTheMask)
{
    const QString inbox = run.dir.filePath(QStringLiteral("Faxe"));
    QDir(run.dir.path()).mkdir(QStringLiteral("Faxe"));
    std::vector<std::pair<QString, QString>> asked;
    // The handler reads this by reference, so changing it later changes the next answer.
    QString answer = inbox;
    const FolderDialogHandler previous = InstallFolderDialogHandler([&](const QString& title, const QString& start) {
        asked.emplace_back(title, start);
        return answer;
    });
    const auto restore = qScopeGuard([previous] { InstallFolderDialogHandler(previous); });
    profilePage();
    form->SelectPage(FindPageIndex(QStringLiteral("TabSh8eFax")));
    auto* edit = form->findChild<QLineEdit*>(QStringLiteral("EditFaxImpFileMask"));
    edit->setText(QStringLiteral("/srv/alt/*.tif"));
    form->EditFaxImpFileMaskPropertiesButtonClick();
    ASSERT_EQ(asked.size(), 1u);
    // The dialog starts at the folder part of the text, without the mask.
    EXPECT_EQ(asked[0], std::pair(QStringLiteral("Faxeingangsverzeichnis wählen"), QStringLiteral("/srv/alt/")));
    EXPECT_EQ(edit->text(), inbox + QStringLiteral("/*.tif"));
    // A folder that does not exist leaves the edit as it was.
    answer = run.dir.filePath(QStringLiteral("fehlt"));
    form->EditFaxImpFileMaskPropertiesButtonClick();
    EXPECT_EQ(edit->text(), inbox + QStringLiteral("/*.tif"));
}

}  // namespace
}  // namespace zv
