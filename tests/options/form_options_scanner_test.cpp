// Units: form_options_scanner

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "database/module_hooks.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "options/form_opt_scan_profile.h"
#include "options/form_options.h"
#include "options/form_page_format.h"
#include "options/options_pages.h"
#include "scanning/scanners/page_format.h"
#include "scanning/scanners/scansnap_sdk.h"
#include "tests/options/options_test_support.h"
#include "tests/scanning/sane_test_backend.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

const bool kPointsRegistered = (RegisterOptionsInstallPoints(), true);

class FormOptionsScannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(kPointsRegistered);
        ui.allowUnscripted();
        run.config.CommonFilesPath = run.dir.path() + QStringLiteral("/");
        // Called here and in TearDown, so that no ScanSnap state held outside the fixture passes
        // from one test to the next.
        ReleaseScanSnapSDK();
        // Farbe carries a shortcut and a hint, so a copy shows which values are taken over and
        // which are dropped. Neither source is a ScanSnap, which the combo test relies on.
        test::writeBytes(scanIni(), "[Farbe]\r\nSourceName=Canon DR\r\nShortCut=Umsch+Strg+F\r\nHint=farbig\r\n"
                                    "[Grau]\r\nSourceName=WIA: HP\r\n");
    }
    void TearDown() override
    {
        // The form goes first, so no page is alive when the ScanSnap object and the page formats
        // it may show are released.
        form.reset();
        ReleaseScanSnapSDK();
        FreePageFormats();
    }

    QString scanIni() const { return run.dir.filePath(QStringLiteral("scan.ini")); }
    TFormOptions& page(const char* name)
    {
        // The new dialog is built before the assignment destroys the old one. Loops that open one
        // page after another therefore call reject() at the end of each round.
        form = test::ShownOptionsPage(run.config, name);
        return *form;
    }
    // Reads column 0 from top to bottom, so comparisons also check the order. Each row needs an
    // item in that column, since the pointer is used unchecked.
    static QStringList names(const QTableWidget* grid)
    {
        QStringList result;
        for (int row = 0; row < grid->rowCount(); ++row)
            result << grid->item(row, 0)->text();
        return result;
    }
    static void focus(QTableWidget* grid, const QString& name)
    {
        // The search covers all cells of the table, so the text has to be unique across columns
        // too. A failed assertion leaves only this helper; the calling test goes on.
        const auto found = grid->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        grid->setCurrentItem(found.first());
    }
    static QString focused(const QTableWidget* grid)
    {
        // Without a current cell the result is an empty string, so a lost focus shows up as a
        // mismatch instead of a crash.
        return grid->currentItem() ? grid->currentItem()->text() : QString();
    }
    // Needs an open page. An unknown object name gives null, which the callers don't check.
    QWidget* widget(const char* name) const { return form->findChild<QWidget*>(QLatin1String(name)); }

    test::SaneTestBackend sane;
    test::RunConfiguration run;
    // Takes run in its constructor, so it has to be declared after it; it is then also destroyed
    // before it.
    test::RunFormEnvironment environment{run};
    test::RecordingOptionsMainWindow window;
    test::ScriptedSeams ui;
    std::unique_ptr<TFormOptions> form;
};

TEST_F(FormOptionsScannerTest, OverviewLinksSelectTheirPages)
{
    page("TabSh7Scanner");
    for (const auto& [label, target] : {std::pair{"LinkLabelScannerSetupOCR", "TabSh6aOCR"},
                                        std::pair{"LinkLabelPageFormates", "TabSh7bPageFormats"},
                                        std::pair{"LinkLabelScannerSetupScanSnap", "TabSh7dScanSnap"}}) {
        SCOPED_TRACE(label);
        // The previous round ended on the link's target, so each round starts again from the page
        // that holds the links.
        form->SelectPage(FindPageIndex(QStringLiteral("TabSh7Scanner")));
        auto* link = form->findChild<QLabel*>(QLatin1String(label));
        ASSERT_NE(link, nullptr);
        // The target's page name is the link address itself, for example href="TabSh6aOCR".
        EXPECT_TRUE(link->text().contains(QStringLiteral("href=\"%1\"").arg(QLatin1String(target))));
        // Emits what the label sends on a click, with the address from the href as its argument.
        emit link->linkActivated(QLatin1String(target));
        EXPECT_EQ(form->ActivePageIndex(), FindPageIndex(QLatin1String(target)));
    }
    // Without regard to case; a name without a page leaves the page as it is.
    form->LinkLabelScannerLinkClick(QStringLiteral("tabsh7ascanprofile"));
    EXPECT_EQ(form->ActivePageIndex(), FindPageIndex(QStringLiteral("TabSh7aScanprofile")));
    form->LinkLabelScannerLinkClick(QStringLiteral("TabSh99"));
    EXPECT_EQ(form->ActivePageIndex(), FindPageIndex(QStringLiteral("TabSh7aScanprofile")));
}

TEST_F(FormOptionsScannerTest, ProfileCopyHasNoShortcutAndIsWrittenAtOnce)
{
    page("TabSh7aScanprofile");
    EXPECT_EQ(names(form->tvScanProfile), (QStringList{QStringLiteral("Farbe"), QStringLiteral("Grau")}));
    // No entry is focused yet. Copying and deleting need one, while creating a profile does not.
    EXPECT_FALSE(form->ActScanProfileDuplicate->isEnabled());
    EXPECT_FALSE(widget("BtnScanProfileDelete")->isEnabled());
    EXPECT_TRUE(form->ActScanProfileNew->isEnabled());

    focus(form->tvScanProfile, QStringLiteral("Farbe"));
    EXPECT_TRUE(widget("BtnScanProfileDelete")->isEnabled());
    // The first run answers No and must leave both profiles as they are; the second, with Yes,
    // makes the copy.
    ui.answer(mrNo);
    form->ActScanProfileDuplicate->trigger();
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("Kopie von \"Farbe\" erstellen?"));
    EXPECT_EQ(names(form->tvScanProfile).size(), 2);

    ui.answer(mrYes);
    form->ActScanProfileDuplicate->trigger();
    EXPECT_EQ(focused(form->tvScanProfile), QStringLiteral("Kopie von Farbe"));
    // Cancelling the dialog before reading the file shows that the copy doesn't wait for OK.
    form->reject();
    const TMemIniFile ini(scanIni());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Kopie von Farbe"), QStringLiteral("Hint"), {}), QStringLiteral("farbig"));
    // The hint is copied, but Umsch+Strg+F stays with Farbe alone, so one key combination doesn't
    // belong to two profiles.
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Kopie von Farbe"), QStringLiteral("ShortCut")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Farbe"), QStringLiteral("ShortCut")));
}

// The editor's OK: the list is read again, with a new profile last and focused, an edited one
// focused at its place.
TEST_F(FormOptionsScannerTest, ProfileEditorOkRefillsTheListAndFocuses)
{
    page("TabSh7aScanprofile");
    struct Case {
        bool isNew;
        const char* focus;
        const char* name;
        int row;
        const char* caption;
    };
    // Both cases run on the same open page and in this order. Brief becomes the third profile at
    // row 2, after Farbe and Grau; editing Farbe then keeps it at row 0 and the count at 3.
    for (const Case& c : {Case{true, "Grau", "Brief", 2, "Scan-Profil hinzufügen"},
                          Case{false, "Farbe", "Farbe", 0, "Scan-Profil bearbeiten"}}) {
        SCOPED_TRACE(c.name);
        // For the new profile the focus starts on Grau, so ending on Brief proves that it moved.
        focus(form->tvScanProfile, QLatin1String(c.focus));
        const QString name = QLatin1String(c.name);
        QString caption;
        // Has to exist before the trigger, which returns only after the editor is closed.
        test::ModalAnswerer editor([&](QDialog& dialog) {
            auto* profileForm = qobject_cast<TFormOptScanProfile*>(&dialog);
            ASSERT_NE(profileForm, nullptr);
            caption = profileForm->windowTitle();
            profileForm->EditName->setText(name);
            // findText gives -1 if the source isn't offered, which would leave the combo without a
            // selection.
            profileForm->CoboxSource->setCurrentIndex(profileForm->CoboxSource->findText(QStringLiteral("test:0")));
            profileForm->CBExecuteOCR->setChecked(false);
            profileForm->EditHint->setText(QStringLiteral("geändert"));
            profileForm->BtnOkClick();
        });
        (c.isNew ? form->ActScanProfileNew : form->ActScanProfileEdit)->trigger();
        EXPECT_EQ(editor.opened, 1);
        // The caption holds umlauts in UTF-8, which QLatin1String would turn into wrong
        // characters.
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        // Reads the file afresh while the options dialog is still open, so the editor's OK alone
        // must have written it.
        EXPECT_EQ(TMemIniFile(scanIni()).ReadString(name, QStringLiteral("Hint"), {}), QStringLiteral("geändert"));
        EXPECT_EQ(names(form->tvScanProfile).size(), 3);
        EXPECT_EQ(focused(form->tvScanProfile), name);
        EXPECT_EQ(form->tvScanProfile->currentRow(), c.row);
    }
}

// Enter in a list edits its focused entry; without one it does nothing and never reaches the
// dialog's OK button.
TEST_F(FormOptionsScannerTest, EnterInAListEditsOnlyAFocusedEntry)
{
    struct Case {
        const char* page;
        // A pointer to member, because each round opens a new form and the grid has to be taken
        // from that one.
        QTableWidget* TFormOptions::*grid;
        const char* entry;
    };
    for (const Case& c : {Case{"TabSh7aScanprofile", &TFormOptions::tvScanProfile, "Grau"},
                          Case{"TabSh7bPageFormats", &TFormOptions::tvPageFormat, "A4"}}) {
        SCOPED_TRACE(c.page);
        page(c.page);
        QTableWidget* grid = (*form).*c.grid;
        // In a dialog, an Enter key that the focused widget doesn't consume clicks the default
        // button. The spy counts over all three key presses of the round.
        const QSignalSpy okClicks(form->BtnOk, &QPushButton::clicked);
        test::ModalAnswerer editor(test::kRejectModal);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(grid, key);
        // With no entry focused, neither Return nor the keypad's Enter opens an editor.
        EXPECT_EQ(editor.opened, 0);
        focus(grid, QLatin1String(c.entry));
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(editor.opened, 1);
        EXPECT_EQ(okClicks.count(), 0);
        form->reject();
    }
}

TEST_F(FormOptionsScannerTest, ProfileDeleteAsksAndStaysDeletedAfterCancel)
{
    page("TabSh7aScanprofile");
    focus(form->tvScanProfile, QStringLiteral("Grau"));
    ui.answer(mrNo);
    form->ActScanProfileDelete->trigger();
    // The reference is used up before the next trigger, because recording another dialog may move
    // the stored ones.
    const TaskDialogRequest& question = ui.dialogs().back();
    EXPECT_EQ(question.text, QStringLiteral("\"Grau\" löschen?\n(Diese Änderung wird sofort gespeichert.)"));
    EXPECT_EQ(question.helpContext, 0);
    EXPECT_TRUE(TMemIniFile(scanIni()).SectionExists(QStringLiteral("Grau")));

    ui.answer(mrYes);
    form->ActScanProfileDelete->trigger();
    EXPECT_EQ(names(form->tvScanProfile), QStringList{QStringLiteral("Farbe")});
    // Rejecting the dialog must not bring the section back, just as the question's text announces.
    form->reject();
    EXPECT_EQ(TMemIniFile(scanIni()).ReadSections(), QStringList{QStringLiteral("Farbe")});
}

TEST_F(FormOptionsScannerTest, EventScriptCanVetoTheListActions)
{
    QStringList actions;
    // The call hands back the caller installed before, which is kept for restoring.
    const TEventScriptCaller previous = InstallEventScriptCaller([&](const QString& name, const QVariantList& params) {
        EXPECT_EQ(name, QStringLiteral("OnExecuteAction"));
        // The second parameter carries the action as a QObject; its object name tells which
        // command asked.
        actions << params.value(1).value<QObject*>()->objectName();
        TEventScriptResult result;
        result.FunctExists = true;
        // The veto takes effect together with FunctExists, which reports that the script has a
        // handler at all.
        result.CancelAct = true;
        return result;
    });
    // Runs on an early return from a failed assertion too. The installed lambda refers to the
    // local list, so it must not stay installed after the test.
    const auto restore = qScopeGuard([previous] { InstallEventScriptCaller(previous); });
    run.config.AllowEventScripting = true;
    page("TabSh7aScanprofile");
    focus(form->tvScanProfile, QStringLiteral("Grau"));
    const size_t before = ui.dialogs().size();
    form->ActScanProfileDelete->trigger();
    form->SelectPage(FindPageIndex(QStringLiteral("TabSh7bPageFormats")));
    focus(form->tvPageFormat, QStringLiteral("A4"));
    form->ActPaperDuplicate->trigger();
    EXPECT_EQ(actions, (QStringList{QStringLiteral("ActScanProfileDelete"), QStringLiteral("ActPaperDuplicate")}));
    // An unchanged count shows that the script is asked before the confirmation question, so a
    // vetoed action shows no dialog.
    EXPECT_EQ(ui.dialogs().size(), before);
    EXPECT_TRUE(TMemIniFile(scanIni()).SectionExists(QStringLiteral("Grau")));
}

TEST_F(FormOptionsScannerTest, PageFormatsListCaptionsAndChangeTheFile)
{
    page("TabSh7bPageFormats");
    // Without pagesize.ini the built-in formats, by their interface texts.
    const QStringList builtIn = names(form->tvPageFormat);
    ASSERT_EQ(builtIn.size(), 9);
    EXPECT_EQ(builtIn.at(1), QStringLiteral("A4"));
    EXPECT_FALSE(form->ActPaperEdit->isEnabled());

    focus(form->tvPageFormat, QStringLiteral("A4"));
    ui.answer(mrYes);
    form->ActPaperDuplicate->trigger();
    EXPECT_EQ(focused(form->tvPageFormat), QStringLiteral("Kopie von A4"));
    // A copy has no built-in text key, so its section bears the shown name.
    EXPECT_TRUE(TMemIniFile(TPageFormats::FileName()).SectionExists(QStringLiteral("Kopie von A4")));

    focus(form->tvPageFormat, QStringLiteral("Kassenbon"));
    ui.answer(mrYes);
    form->ActPaperDelete->trigger();
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("\"Kassenbon\" löschen?\n(Diese Änderung wird sofort gespeichert.)"));
    EXPECT_FALSE(names(form->tvPageFormat).contains(QStringLiteral("Kassenbon")));
    // A built-in format is listed by its interface text but stored under a resource key. Looking
    // for the section "Kassenbon" would succeed even if nothing had been deleted.
    EXPECT_FALSE(TMemIniFile(TPageFormats::FileName()).SectionExists(QStringLiteral("{resstr:rsPageFormatSalesSlip}")));

    // A new format through the editor is listed last and focused.
    QTimer::singleShot(0, [] {
        // The timer fires inside the event loop of the editor that the trigger below opens, so by
        // then the editor is the active modal window.
        auto* editor = qobject_cast<TFormPageFormat*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->CreateNew);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Papierformat hinzufügen"));
        editor->EditName->setText(QStringLiteral("Streifen"));
        editor->BtnOk->click();
    });
    form->ActPaperNew->trigger();
    EXPECT_EQ(focused(form->tvPageFormat), QStringLiteral("Streifen"));
    EXPECT_EQ(names(form->tvPageFormat).last(), QStringLiteral("Streifen"));
}

TEST_F(FormOptionsScannerTest, ScanSnapComboNeedsTheConfigurationFile)
{
    struct Case {
        const char* what;
        bool scanSnapExists;
        bool configFile;
        const char* scanSnapProfile;  // a profile with source "ScanSnap direct", or none
        // An empty list stands for a disabled combo; otherwise it holds the exact entries in
        // order.
        QStringList items;
        const char* info = "";        // the [Info] lines of the configuration file
        int selected = 0;
    };
    const QString lastUsed = QStringLiteral("[zuletzt verwendetes Profil]");
    // scan.ini is kept between the cases, so those without a ScanSnap profile have to come before
    // the first that writes Taste. With ZevaraUseLastProfile=0 the named profile is selected:
    // Taste is entry 1, while Alt is not in the list and gives -1.
    const Case cases[] = {
        {"no configuration file", true, false, nullptr, {}},
        {"no ScanSnap software", false, true, nullptr, {}},
        {"only other scanners", true, true, nullptr, {lastUsed}},
        {"one ScanSnap profile", true, true, "Taste", {lastUsed, QStringLiteral("Taste")}},
        {"the default profile named", true, true, "Taste", {lastUsed, QStringLiteral("Taste")},
         "ZevaraUseLastProfile=0\r\nZevaraScanProfile=Taste\r\n", 1},
        {"the default profile gone", true, true, "Taste", {lastUsed, QStringLiteral("Taste")},
         "ZevaraUseLastProfile=0\r\nZevaraScanProfile=Alt\r\n", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run.config.ScanSnapExists = c.scanSnapExists;
        const QString config = TScanSnapSDK::ConfigurationFileName();
        // The file of the previous case would otherwise still be there in a case that needs it
        // absent.
        QFile::remove(config);
        if (c.configFile)
            test::writeBytes(config, QByteArray("[Info]\r\n") + c.info);
        if (c.scanSnapProfile) {
            // The object loads the existing file first, so writing it back keeps Farbe and Grau
            // beside the added profile.
            TMemIniFile ini(scanIni());
            ini.WriteString(QLatin1String(c.scanSnapProfile), QStringLiteral("SourceName"), QStringLiteral("ScanSnap direct"));
            ini.UpdateFile();
        }
        // Placed between writing the files and opening the page, so the page doesn't work with
        // ScanSnap state from the case before.
        ReleaseScanSnapSDK();
        page("TabSh7dScanSnap");
        const bool enabled = !c.items.isEmpty();
        EXPECT_EQ(widget("CoboxScanSnapActiveProfile")->isEnabled(), enabled);
        EXPECT_EQ(widget("LabelScanSnapActiveProfile")->isEnabled(), enabled);
        // The setup button doesn't depend on the combo and stays enabled in each case.
        EXPECT_TRUE(widget("BtnDocScanSetup")->isEnabled());
        if (enabled) {
            auto* combo = form->findChild<QComboBox*>(QStringLiteral("CoboxScanSnapActiveProfile"));
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
            EXPECT_EQ(shown, c.items);
            EXPECT_EQ(combo->currentIndex(), c.selected);
            // Filling and preselecting the combo must not count as a change by the user.
            EXPECT_FALSE(form->Model().FScanSnapOptModified);
            combo->setCurrentIndex(0);
            // Qt reports an index change only if the index differs. From 0 to 0 nothing is marked
            // as modified; from 1 or -1 to 0 it is.
            EXPECT_EQ(form->Model().FScanSnapOptModified, c.selected != 0);
        }
        form->reject();
    }
}

TEST_F(FormOptionsScannerTest, ScanSnapSetupWithoutDriverTellsSo)
{
    page("TabSh7dScanSnap");
    const size_t before = ui.dialogs().size();
    form->BtnDocScanSetup->click();
    // Fatal, because the lines below read the dialog that was added last.
    ASSERT_EQ(ui.dialogs().size(), before + 1);
    const TaskDialogRequest& error = ui.dialogs().back();
    EXPECT_EQ(error.title, QStringLiteral("Treiber"));
    EXPECT_EQ(error.text, QStringLiteral("ScanSnap-Treiber ist nicht installiert."));
    EXPECT_EQ(error.type, TMsgDlgType::mtError);
    EXPECT_EQ(error.helpContext, 11506);
    // A setup that could not start must not ask for a restart.
    EXPECT_FALSE(form->Model().FMustRestart);
}

}  // namespace
}  // namespace zv
