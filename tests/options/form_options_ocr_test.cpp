// Units: form_options_ocr, ocr_page_rules

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>

#include "database/dmodul_services.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/folder_dialog.h"
#include "foundation/ze_error.h"
#include "options/form_options.h"
#include "options/ocr_page_rules.h"
#include "options/option_model.h"
#include "options/options_pages.h"
#include "options/script_editor_hook.h"
#include "tests/options/options_test_support.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// The comma expression runs the registration while this test program's globals are initialised and
// then yields true. SetUp asserts the constant, so no form is built before the install points
// exist.
const bool kPointsRegistered = (RegisterOptionsInstallPoints(), true);

// ---------------------------------------------------------------- rules without widgets

TEST(OcrPageRules, ItemsAndValuesOfTheControls)
{
    // The array index is the item index in the combo box, so the order here is the contract. The
    // loop checks both directions, for example item 3 gives ocrTesseract and ocrTesseract gives
    // item 3.
    const TOcrSoftware items[] = {ocrNone,      ocrWinRT,   ocrOmniPage, ocrTesseract, ocrScan2Pdf,
                                  ocrHotFolder, ocrTransym, ocrAzure,    ocrExeName,   ocrMacro};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(OcrSoftwareOfItem(i), items[i]) << i;
        EXPECT_EQ(OcrItemOfSoftware(items[i]), i) << i;
    }
    // An index outside 0 to 9 falls back to ocrNone. That covers -1, which QComboBox reports when
    // nothing is selected.
    EXPECT_EQ(OcrSoftwareOfItem(10), ocrNone);
    EXPECT_EQ(OcrSoftwareOfItem(-1), ocrNone);
    // This value has no item of its own and lands on item 0. The way back from there gives
    // ocrNone, so the round trip does not hold for it.
    EXPECT_EQ(OcrItemOfSoftware(ocrUNUSED), 0);

    // The model is keyed by control names, which lets these rules be checked without creating a
    // widget.
    TOptionModel model;
    model.SetText(QStringLiteral("EditOcrExeName"), QStringLiteral("/opt/ocr/run"));
    model.SetText(QStringLiteral("EditOcrMacroName"), QStringLiteral("/srv/macro/ocr.zeac"));
    EXPECT_EQ(GetOcrProgramName(model, ocrMacro), QStringLiteral("/srv/macro/ocr.zeac"));
    EXPECT_EQ(GetOcrProgramName(model, ocrExeName), QStringLiteral("/opt/ocr/run"));
    // Item -1 (nothing selected) and item 0 both give 2048, item 1 gives 7 and item 2 gives 9. The
    // first entry spells out std::pair because it fixes the element type for the braced entries
    // after it.
    for (const auto& [item, id] : {std::pair{-1, 2048}, {0, 2048}, {1, 7}, {2, 9}}) {
        model.SetInt(QStringLiteral("CoboxOcrLanguage"), item);
        EXPECT_EQ(GetOcrLanguageId(model), id) << item;
    }
    model.SetList(QStringLiteral("CoboxOcrValidFormats"), {QStringLiteral(".pdf"), QStringLiteral(".tif")});
    // Each ticked extension brings its leading dot and one more dot closes the string: ".pdf" and
    // ".tif" become ".pdf.tif.". With a dot on both sides, a search for ".tif." does not hit
    // ".tiff.".
    EXPECT_EQ(GetOcrValidFormats(model, ocrExeName), QStringLiteral(".pdf.tif."));
    EXPECT_EQ(GetOcrValidFormats(model, ocrTesseract), QStringLiteral(".pdf.tif.tiff.bmp.jpg.jpeg.gif."))
        << "an engine's own list wins over the ticked formats";
    model.SetList(QStringLiteral("CoboxOcrValidFormats"), {});
    // With nothing ticked just the closing dot remains, so an empty selection is "." and not an
    // empty string.
    EXPECT_EQ(GetOcrValidFormats(model, ocrMacro), QStringLiteral("."));
    EXPECT_EQ(GetOcrValidFormats(model, ocrAzure), QStringLiteral(".pdf.jpg.jpeg.png.bmp.tif.tiff."))
        << "the cloud engine has its own list, whatever is ticked";
}

TEST(OcrPageRules, LayoutPerKind)
{
    // Holds the layout flags that are independent per kind. Flags that follow from others, such as
    // validFormatsLabel or shield7, have no column and are computed in the loop.
    struct Case {
        TOcrSoftware kind;
        bool combo, fixed, language, fileLabel, path, exe, macro, indirect, info, azure, common, timeEnabled, onComputer;
    };
    // With "Ab 0:00 Uhr" chosen as the execution time.
    const Case cases[] = {
        {ocrNone, false, false, false, false, false, false, false, false, false, false, false, true, false},
        {ocrWinRT, false, true, false, false, false, false, false, false, false, false, true, true, true},
        {ocrOmniPage, false, true, false, false, false, true, false, true, false, false, true, true, true},
        {ocrTesseract, false, true, true, false, false, false, false, false, true, false, true, true, true},
        {ocrScan2Pdf, false, true, false, true, false, true, false, false, false, false, true, true, true},
        {ocrHotFolder, false, true, false, false, true, false, false, false, false, false, true, false, false},
        {ocrTransym, false, true, false, false, false, false, false, false, false, false, true, true, true},
        {ocrAzure, false, true, false, false, false, false, false, false, false, true, true, true, true},
        {ocrExeName, true, false, false, true, false, true, false, false, false, false, true, true, true},
        {ocrMacro, true, false, false, true, false, false, true, false, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The second argument is the item index of the execution time. It stays at 2 for the whole
        // table because onComputer depends on it.
        const TOcrPageLayout l = OcrPageLayout(c.kind, 2);
        EXPECT_EQ(l.validFormatsCombo, c.combo);
        EXPECT_EQ(l.validFormatsFixed, c.fixed);
        // The label accompanies either form of the format list. For ocrNone both are false, so the
        // label is hidden too.
        EXPECT_EQ(l.validFormatsLabel, c.combo || c.fixed);
        EXPECT_EQ(l.language, c.language);
        EXPECT_EQ(l.fileLabel, c.fileLabel);
        EXPECT_EQ(l.pathName, c.path);
        EXPECT_EQ(l.exeNameButton, c.fileLabel || c.path);
        EXPECT_EQ(l.exeName, c.exe);
        EXPECT_EQ(l.macroName, c.macro);
        EXPECT_EQ(l.indirectMode, c.indirect);
        // One visible control of the three is enough: ocrTesseract gets it through the language,
        // ocrHotFolder through the path, and ocrWinRT has none of them and stays without.
        EXPECT_EQ(l.shield7, c.language || c.fileLabel || c.path);
        EXPECT_EQ(l.tesseractInfo, c.info);
        EXPECT_EQ(l.azureOptions, c.azure);
        EXPECT_EQ(l.common, c.common);
        EXPECT_EQ(l.executeTimeEnabled, c.timeEnabled);
        // -1 means that the user's choice stands. In this table ocrHotFolder alone has timeEnabled
        // false, so it is the one that forces item 1.
        EXPECT_EQ(l.forcedExecuteTime, c.timeEnabled ? -1 : 1);
        EXPECT_EQ(l.onComputer, c.onComputer);
    }
    // During scanning no other computer runs the recognition.
    EXPECT_FALSE(OcrPageLayout(ocrTesseract, 0).onComputer);
    // The kind is the same as in the check above, so the difference comes from the time alone:
    // item 0 hides the computer field, item 1 brings it back.
    EXPECT_TRUE(OcrPageLayout(ocrTesseract, 1).onComputer);
}

TEST(OcrPageRules, TestRunsOnlyWithAnEngineOfThisComputer)
{
    struct Case {
        TOcrSoftware kind;
        const char* onComputer;
        bool enabled;
    };
    // The rows are judged as user "meier" on "BUERO-PC". An empty field counts as this computer,
    // and "name@computer" must match in both halves regardless of case: "MEIER@Buero-PC" passes,
    // while "schulz@buero-pc" fails on the user although the computer fits. The last six rows show
    // that other kinds stay disabled even with an empty field.
    const Case cases[] = {
        {ocrTesseract, "", true},
        {ocrAzure, "", true},
        {ocrTesseract, "buero-pc", true},
        {ocrTesseract, "MEIER@Buero-PC", true},
        {ocrTesseract, "lager-pc", false},
        {ocrTesseract, "schulz@buero-pc", false},
        {ocrWinRT, "", false},
        {ocrOmniPage, "", false},
        {ocrTransym, "", false},
        {ocrExeName, "", false},
        {ocrHotFolder, "", false},
        {ocrNone, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.onComputer);
        EXPECT_EQ(OcrTestEnabled(c.kind, QString::fromUtf8(c.onComputer), QStringLiteral("BUERO-PC"),
                                 QStringLiteral("meier")),
                  c.enabled);
    }
}

TEST(OcrPageRules, OpenDialogPerKind)
{
    // One request object goes through all three calls, because the function changes it in place
    // and leaves alone what a kind does not set.
    TOpenFileDialogRequest dialog;
    SetupOcrOpenDialog(dialog, ocrMacro, QStringLiteral("/srv/zevara/"));
    EXPECT_EQ(dialog.initialDir, QStringLiteral("/srv/zevara/macro/"));
    EXPECT_EQ(dialog.title, QStringLiteral("Makrodatei"));
    EXPECT_EQ(dialog.defaultSuffix, QStringLiteral("zeac"));
    // The filter alternates label and pattern, separated by "|", and several patterns of one label
    // are separated by ";".
    EXPECT_EQ(dialog.filter, QStringLiteral("Skripte|*.zeac;*.pas;*.zeacen;*.pasen|Zevara-Makro (*.zeac)|*.zeac|"
                                            "Alle Dateien (*.*)|*.*"));
    SetupOcrOpenDialog(dialog, ocrExeName, QStringLiteral("/srv/zevara/"));
    EXPECT_EQ(dialog.initialDir, QStringLiteral("/usr/bin/"));
    EXPECT_EQ(dialog.title, QStringLiteral("OCR Programmdatei"));
    EXPECT_EQ(dialog.defaultSuffix, QString()) << "programs have no extension here";
    EXPECT_EQ(dialog.filter, QStringLiteral("Anwendungen (*)|*"));
    // Title and folder stay as the last kind set them.
    SetupOcrOpenDialog(dialog, ocrScan2Pdf, QStringLiteral("/srv/zevara/"));
    // This kind puts its own narrower entry in front of the general program filter.
    EXPECT_EQ(dialog.filter, QStringLiteral("Scan to PDF|scan*pdf*|Anwendungen (*)|*"));
    EXPECT_EQ(dialog.title, QStringLiteral("OCR Programmdatei"));
}

// ---------------------------------------------------------------- the page

class FormOptionsOcrTest : public ::testing::Test {
protected:
    // The configuration has to be filled before ocrPage() runs, because the form receives a
    // pointer to it and takes its initial control values from there.
    void SetUp() override
    {
        ASSERT_TRUE(kPointsRegistered);
        // Several tests raise dialogs for which they queue no answer, for example when a missing
        // engine is chosen. Those must not count as failures.
        ui.allowUnscripted();
        run.config.CommonFilesPath = run.dir.path() + QStringLiteral("/");
        // Qt emits no index change when the same item is set again. Starting at ocrNone makes the
        // first choose() of a test a real change.
        run.config.OcrSoftware = ocrNone;
        run.config.OcrExeName = QStringLiteral("/opt/ocr/run");
        run.config.OcrLanguage = 2048;
        run.config.OcrValidFormats = QStringLiteral(".pdf.");
    }
    // The form goes first, while the configuration it points to and the scripted dialogs are still
    // alive. Objects local to a test body are already gone by now.
    void TearDown() override { form.reset(); }

    // Builds the form on the fixture's configuration and opens the OCR page. Call it before
    // widget(), shown() or choose(), which all go through the form. A second call would replace
    // the form and leave earlier widget pointers dangling.
    TFormOptions& ocrPage()
    {
        TOptionContext context;
        context.config = &run.config;
        form = std::make_unique<TFormOptions>(nullptr, context);
        form->show();
        form->SelectPage(FindPageIndex(QStringLiteral("TabSh6aOCR")));
        return *form;
    }
    // Looks the control up by object name and by type W, so a name with the wrong widget class is
    // reported as missing too. The default QWidget is enough for checks such as isEnabled().
    template <typename W = QWidget> W* widget(const char* name) const
    {
        W* found = form->findChild<W*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // isHidden() reports the widget's own flag. isVisible() would also be false when a parent is
    // not on screen, which says nothing about the layout rules.
    bool shown(const char* name) const { return !widget(name)->isHidden(); }
    // Goes through the combo box, so the form reacts as it does to a user's choice. Choosing the
    // current kind again triggers nothing.
    void choose(TOcrSoftware kind) { widget<QComboBox>("CoboxOcrSoftware")->setCurrentIndex(OcrItemOfSoftware(kind)); }
    // The count grows over the whole test, so the tests take it before a step and compare the
    // difference.
    size_t dialogCount() const { return ui.dialogs().size(); }

    // Members are destroyed in reverse order of declaration. The environment refers to this object
    // and must come after it, and the form stands last.
    test::RunConfiguration run;
    test::RunFormEnvironment environment{run};
    test::RecordingOptionsMainWindow window;
    test::ScriptedSeams ui;
    std::unique_ptr<TFormOptions> form;
};

TEST_F(FormOptionsOcrTest, ChoosingAKindShowsItsControls)
{
    ocrPage();
    // With ocrNone the page has no engine to test or schedule, which matches the "common" column
    // of the layout table.
    EXPECT_FALSE(shown("BtnOcrTest"));
    EXPECT_FALSE(shown("CoboxOcrExecuteTime"));

    choose(ocrMacro);
    // These names follow from the ocrMacro row of the layout table: the format combo with its
    // label, the file label, the macro edit and the common controls.
    for (const char* name : {"EditOcrMacroName", "BtnOcrMacro", "CoboxOcrValidFormats", "LabelOcrValidFormats",
                             "LabelOcrFileName", "BtnOcrTest"})
        EXPECT_TRUE(shown(name)) << name;
    for (const char* name : {"EditOcrExeName", "CoboxOcrLanguage", "LabelOcrLanguage", "EditOcrValidFormatsDummy",
                             "EditOcrPathName", "LinkLabelOCR"})
        EXPECT_FALSE(shown(name)) << name;

    choose(ocrTesseract);
    EXPECT_TRUE(shown("CoboxOcrLanguage"));
    EXPECT_TRUE(shown("LinkLabelOCR"));
    EXPECT_TRUE(widget<QLabel>("LinkLabelOCR")->text().contains(QStringLiteral("Apache")));
    EXPECT_TRUE(shown("EditOcrValidFormatsDummy"));
    // The fixed list is shown in a separate edit. It replaces the ".pdf." from the configuration,
    // in line with the rule that an engine's own list wins.
    EXPECT_EQ(widget<QLineEdit>("EditOcrValidFormatsDummy")->text(), QStringLiteral(".pdf.tif.tiff.bmp.jpg.jpeg.gif."));
    EXPECT_FALSE(shown("CoboxOcrValidFormats"));
    EXPECT_FALSE(shown("LabelOcrFileName"));

    // Also after another control refreshed the dialog's states.
    widget<QCheckBox>("CBOcrAttachments")->toggle();
    EXPECT_TRUE(shown("LinkLabelOCR"));
    EXPECT_FALSE(shown("EditOcrMacroName"));
}

TEST_F(FormOptionsOcrTest, HotFolderRunsInTheBackgroundOnThisComputer)
{
    ocrPage();
    choose(ocrTesseract);
    // Any item other than 1 would do: the later check for 1 then proves that the hot folder moved
    // the choice.
    widget<QComboBox>("CoboxOcrExecuteTime")->setCurrentIndex(5);
    EXPECT_TRUE(shown("EditOcrOnComputer"));

    choose(ocrHotFolder);
    auto* times = widget<QComboBox>("CoboxOcrExecuteTime");
    EXPECT_EQ(times->currentIndex(), 1);
    EXPECT_FALSE(times->isEnabled());
    EXPECT_FALSE(shown("EditOcrOnComputer"));
    EXPECT_TRUE(shown("EditOcrPathName"));
    // The forced time has to reach the model as well as the combo box, since it is the model that
    // is read afterwards.
    form->ControlsToModel();
    EXPECT_EQ(form->Model().Int(QStringLiteral("CoboxOcrExecuteTime")), 1);

    // Leaving the hot folder lifts the lock. The index is not checked here, so whether the earlier
    // item 5 returns is left open.
    choose(ocrTesseract);
    EXPECT_TRUE(times->isEnabled());
}

TEST_F(FormOptionsOcrTest, SoftwareMissingHereSaysSoAndCannotBeTested)
{
    ocrPage();
    // The test expects that none of these four can be found on the machine it runs on. Each
    // differs from the one before, so each choose() is a real change.
    for (TOcrSoftware kind : {ocrWinRT, ocrOmniPage, ocrScan2Pdf, ocrTransym}) {
        SCOPED_TRACE(kind);
        const size_t before = dialogCount();
        choose(kind);
        ASSERT_EQ(dialogCount(), before + 1);
        // The entry is read before another dialog is raised, because recording one more may move
        // the stored entries.
        const TaskDialogRequest& shownDialog = ui.dialogs().back();
        EXPECT_EQ(shownDialog.title, QStringLiteral("Nicht gefunden"));
        EXPECT_EQ(shownDialog.text, widget<QComboBox>("CoboxOcrSoftware")->currentText() + QStringLiteral(" wurde nicht gefunden."));
        EXPECT_EQ(shownDialog.helpContext, 4550);
        EXPECT_EQ(shownDialog.type, kind == ocrScan2Pdf ? TMsgDlgType::mtWarning : TMsgDlgType::mtError);
        EXPECT_FALSE(form->ActOcrTest->isEnabled());
        EXPECT_FALSE(widget("BtnOcrTest")->isEnabled());
        // The stored value keeps its item.
        form->ControlsToModel();
        EXPECT_EQ(GetSelectedOcrSoftware(form->Model()), kind);
    }
    // The converter's edit is cleared, and a change of the execution time says it again.
    EXPECT_EQ(widget<QComboBox>("CoboxOcrSoftware")->currentText(), QStringLiteral("Transym OCR (www.transym.com)"));
    // The loop ended on ocrTransym, so this is a change again. The edit started as "/opt/ocr/run"
    // from SetUp, so an empty text proves the clearing.
    choose(ocrScan2Pdf);
    EXPECT_EQ(widget<QLineEdit>("EditOcrExeName")->text(), QString());
    const size_t before = dialogCount();
    widget<QComboBox>("CoboxOcrExecuteTime")->setCurrentIndex(3);
    EXPECT_EQ(dialogCount(), before + 1);
}

TEST_F(FormOptionsOcrTest, PdfAloneInTheFormatListGetsAHint)
{
    ocrPage();
    choose(ocrExeName);
    auto* formats = widget<QComboBox>("CoboxOcrValidFormats");
    // The combo box holds checkable items, and the extension itself sits in Qt::UserRole.
    auto* items = qobject_cast<QStandardItemModel*>(formats->model());
    // Sets the state of every item, so each call replaces the previous selection instead of adding
    // to it.
    const auto tick = [items](const QStringList& extensions) {
        for (int i = 0; i < items->rowCount(); ++i)
            items->item(i)->setCheckState(extensions.contains(items->item(i)->data(Qt::UserRole).toString()) ? Qt::Checked
                                                                                                             : Qt::Unchecked);
    };
    tick({QStringLiteral(".pdf")});
    // Counted after the ticking, so the one new dialog must come from opening and closing the
    // list.
    size_t before = dialogCount();
    formats->showPopup();
    formats->hidePopup();
    ASSERT_EQ(dialogCount(), before + 1);
    EXPECT_TRUE(ui.dialogs().back().text.startsWith(QStringLiteral("Sie haben PDF als Format der OCR-Software gewählt.")));

    tick({QStringLiteral(".pdf"), QStringLiteral(".tif")});
    before = dialogCount();
    formats->showPopup();
    formats->hidePopup();
    EXPECT_EQ(dialogCount(), before);
}

TEST_F(FormOptionsOcrTest, TestActionFollowsTheComputerField)
{
    ocrPage();
    choose(ocrTesseract);
    // The computer field belongs to recognition after scanning. With item 0 the layout hides it.
    widget<QComboBox>("CoboxOcrExecuteTime")->setCurrentIndex(1);
    auto* computer = widget<QLineEdit>("EditOcrOnComputer");
    // The real name is asked for so that the test passes on any host. Upper and lower case
    // together show that case does not matter.
    const QString thisComputer = GetWinComputerName();
    for (const auto& [text, enabled] : {std::pair{QStringLiteral("anderer-pc"), false}, {thisComputer.toUpper(), true},
                                        {thisComputer.toLower(), true}, {QString(), true}}) {
        SCOPED_TRACE(text.toStdString());
        computer->setText(text);
        // setText() emits textChanged but not textEdited, which Qt reserves for typing. It is
        // emitted by hand to stand for the user's input.
        emit computer->textEdited(text);
        EXPECT_EQ(form->ActOcrTest->isEnabled(), enabled);
        EXPECT_EQ(widget("BtnOcrTest")->isEnabled(), enabled);
    }
}

TEST_F(FormOptionsOcrTest, TesseractTestShowsWhatItReadAndLeavesTheConfigurationAlone)
{
    ocrPage();
    choose(ocrTesseract);
    // Item 1 stands for language 7, while the configuration holds 2048. The unchanged 2048 below
    // therefore proves that the test did not write its own settings back.
    widget<QComboBox>("CoboxOcrLanguage")->setCurrentIndex(1);
    ui.answer(mrOk);
    // trigger() does nothing on a disabled action, so reaching the result dialog also shows that
    // the action was enabled.
    form->ActOcrTest->trigger();
    ASSERT_FALSE(ui.dialogs().empty());
    const QString text = ui.dialogs().back().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Eine Grafik mit folgendem Inhalt wurde getestet:\n\"Zevara\n"
                                               "Dokumentenmanagement\nund Archivierung\"\n\nDie OCR-Software hat "
                                               "folgendes erkannt:\n\"")))
        << text.toStdString();
    // The message quotes the expected words before the recognised ones. The search starts at
    // "erkannt:", otherwise the quotation alone would satisfy it.
    EXPECT_TRUE(text.mid(text.indexOf(QStringLiteral("erkannt:"))).contains(QStringLiteral("Dokumentenmanagement"),
                                                                           Qt::CaseInsensitive))
        << text.toStdString();
    EXPECT_EQ(run.config.OcrSoftware, ocrNone);
    EXPECT_EQ(run.config.OcrLanguage, 2048);
    EXPECT_EQ(run.config.OcrValidFormats, QStringLiteral(".pdf."));
    EXPECT_EQ(run.config.OcrExeName, QStringLiteral("/opt/ocr/run"));

    // An engine that fails: the error goes to the caller, the edit keeps the program name the
    // test ran with, the configuration is unchanged.
    choose(ocrOmniPage);
    // Set after the kind was chosen, because choosing an engine that is not found can clear this
    // edit.
    widget<QLineEdit>("EditOcrExeName")->setText(QStringLiteral("OmniPage.Document"));
    QString engineMessage;
    try {
        // Called directly so that the exception arrives here. If nothing is thrown, the message
        // stays empty and the assertion below stops the test.
        form->ActOcrTestExecute();
    } catch (const EZeError& error) {
        engineMessage = error.message();
    }
    ASSERT_FALSE(engineMessage.isEmpty());
    EXPECT_EQ(widget<QLineEdit>("EditOcrExeName")->text(), QStringLiteral("OmniPage.Document"));
    // Through the action the user sees the engine's message as an error.
    const size_t before = dialogCount();
    // The action is disabled for this engine and trigger() would be ignored. Emitting the signal
    // reaches the connected handler all the same.
    emit form->ActOcrTest->triggered();
    ASSERT_EQ(dialogCount(), before + 1);
    EXPECT_EQ(ui.dialogs().back().type, TMsgDlgType::mtError);
    EXPECT_TRUE(ui.dialogs().back().text.contains(engineMessage)) << ui.dialogs().back().text.toStdString();
    EXPECT_EQ(run.config.OcrSoftware, ocrNone);
    EXPECT_EQ(run.config.OcrExeName, QStringLiteral("/opt/ocr/run"));
}

TEST_F(FormOptionsOcrTest, HotFolderButtonOffersTheFolderAndItsSubfolders)
{
    ocrPage();
    choose(ocrHotFolder);
    const QString folder = run.dir.filePath(QStringLiteral("Hotfolder"));
    // The handler returns the path at once instead of opening a dialog. Installing hands back the
    // previous handler, which the guard restores even when an ASSERT leaves the test early.
    const FolderDialogHandler previous =
        InstallFolderDialogHandler([&folder](const QString&, const QString&) { return folder; });
    const auto restore = qScopeGuard([previous] { InstallFolderDialogHandler(previous); });
    // Yes to the folder and to "Import", no to "Export"; then the information.
    ui.answer(mrYes);
    ui.answer(mrYes);
    ui.answer(mrNo);
    ui.answer(mrOk);
    const size_t before = dialogCount();
    form->findChild<QAction*>(QStringLiteral("EditOcrPathNameButton"))->trigger();
    EXPECT_TRUE(QDir(folder + QStringLiteral("/Import")).exists());
    EXPECT_FALSE(QDir(folder + QStringLiteral("/Export")).exists());
    // The edit receives the path with a closing slash, although the dialog returned it without
    // one.
    EXPECT_EQ(widget<QLineEdit>("EditOcrPathName")->text(), folder + u'/') << "set although a folder was declined";
    // Three questions (folder, "Import", "Export") and the closing information.
    ASSERT_EQ(dialogCount(), before + 4);
    const TaskDialogRequest& info = ui.dialogs().back();
    EXPECT_EQ(info.title, QStringLiteral("ABBYY Hot Folder, OmniPage Agent, ReadIRIS u.ä."));
    // The information names both subfolders, including "Export", which was declined and does not
    // exist.
    EXPECT_EQ(info.text, QStringLiteral("Verzeichnisse\nImport: %1/Import\nExport: %1/Export\n").arg(folder));
    EXPECT_EQ(info.helpContext, 4564);

    // A declined folder is not made by a yes to its subfolder: that subfolder cannot be made.
    const QString declined = run.dir.filePath(QStringLiteral("Abgelehnt"));
    const FolderDialogHandler first =
        InstallFolderDialogHandler([&declined](const QString&, const QString&) { return declined; });
    // Guards run in reverse order: this one puts the first handler back, then the earlier one
    // restores what was there before the test. The captured path is declared above the guard and
    // so outlives the handler's use.
    const auto restoreFirst = qScopeGuard([first] { InstallFolderDialogHandler(first); });
    ui.answer(mrNo);
    ui.answer(mrYes);
    // The order of answers is: no to the folder, yes to "Import", OK to the failure message, no to
    // "Export", OK to the information.
    ui.answer(mrOk);
    ui.answer(mrNo);
    ui.answer(mrOk);
    // From here on this local count hides the fixture's shown() function.
    const size_t shown = dialogCount();
    form->findChild<QAction*>(QStringLiteral("EditOcrPathNameButton"))->trigger();
    EXPECT_FALSE(QDir(declined).exists());
    ASSERT_EQ(dialogCount(), shown + 5);
    // Index shown + 2 is the third new dialog, after the questions for the folder and for
    // "Import".
    EXPECT_EQ(ui.dialogs()[shown + 2].text,
              QStringLiteral("Verzeichnis \"%1/Import\" konnte nicht erstellt werden.").arg(declined));
}

TEST_F(FormOptionsOcrTest, FileButtonsFillTheEditOfTheKind)
{
    ocrPage();
    const QString macro = run.dir.filePath(QStringLiteral("macro/ocr.zeac"));
    QDir().mkpath(run.dir.filePath(QStringLiteral("macro")));
    // The file exists but is not executable. It serves first as a valid macro and at the end as a
    // program that must be refused.
    test::writeBytes(macro, "begin end.");
    QList<TOpenFileDialogRequest> requests;
    QString answer = macro;
    // Both locals are captured by reference: a later assignment to "answer" decides what the next
    // dialog returns, and each request is kept for inspection.
    const OpenFileDialogHandler previous = InstallOpenFileDialogHandler([&](const TOpenFileDialogRequest& request) {
        requests << request;
        return TFileDialogAnswer(answer);
    });
    const auto restore = qScopeGuard([previous] { InstallOpenFileDialogHandler(previous); });

    choose(ocrMacro);
    form->findChild<QAction*>(QStringLiteral("EditOcrMacroNameButton"))->trigger();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, QStringLiteral("Makrodatei"));
    EXPECT_EQ(requests[0].initialDir, run.config.CommonFilesPath + QStringLiteral("macro/"));
    EXPECT_TRUE(requests[0].fileMustExist);
    EXPECT_EQ(widget<QLineEdit>("EditOcrMacroName")->text(), macro);

    // A second time the chosen file is preselected; cancelling keeps the edit.
    answer.clear();
    form->findChild<QAction*>(QStringLiteral("EditOcrMacroNameButton"))->trigger();
    ASSERT_EQ(requests.size(), 2);
    // The preselection carries the bare file name without its folder.
    EXPECT_EQ(requests[1].fileName, QStringLiteral("ocr.zeac"));
    EXPECT_EQ(widget<QLineEdit>("EditOcrMacroName")->text(), macro);

    choose(ocrExeName);
    // Has to be a file that can really be run, since the button checks the chosen program.
    answer = QStringLiteral("/usr/bin/true");
    form->findChild<QAction*>(QStringLiteral("EditOcrExeNameButton"))->trigger();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[2].filter, QStringLiteral("Anwendungen (*)|*"));
    EXPECT_EQ(widget<QLineEdit>("EditOcrExeName")->text(), QStringLiteral("/usr/bin/true"));
    EXPECT_EQ(widget<QLineEdit>("EditOcrMacroName")->text(), macro);

    // A program that cannot be run is refused with a warning; the edit stays as it was.
    for (TOcrSoftware kind : {ocrExeName, ocrScan2Pdf}) {
        SCOPED_TRACE(kind);
        choose(kind);
        // Read after choose(), because choosing ocrScan2Pdf may itself clear the edit. The
        // comparison is about the file button alone.
        const QString before = widget<QLineEdit>("EditOcrExeName")->text();
        answer = macro;
        // Also counted after choose(), which raises its own dialog when the converter is missing.
        const size_t shownBefore = dialogCount();
        form->findChild<QAction*>(QStringLiteral("EditOcrExeNameButton"))->trigger();
        ASSERT_EQ(dialogCount(), shownBefore + 1);
        EXPECT_EQ(ui.dialogs().back().type, TMsgDlgType::mtWarning);
        EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("\"%1\" ist keine ausführbare Programmdatei.").arg(macro));
        EXPECT_EQ(widget<QLineEdit>("EditOcrExeName")->text(), before);
    }
}

// Opens nothing: records the file and, when asked to, saves the macro under another name.
class RecordingScriptEditor : public IScriptEditor {
public:
    // The editor is active exactly as long as the object lives: the constructor keeps the one
    // installed before, and the destructor puts it back.
    RecordingScriptEditor() { m_previous = InstallScriptEditor(this); }
    ~RecordingScriptEditor() override { InstallScriptEditor(m_previous); }
    void EditHeldText(const TScriptEditorHeldText&) override {}
    // Returns the name under which the macro was last saved, from which the page decides whether
    // to fill its edit.
    QString EditFile(QWidget*, const QString& fileName) override
    {
        opened << fileName;
        // An empty saveAs plays the user who keeps the file name.
        if (saveAs.isEmpty())
            return fileName;
        test::writeBytes(saveAs, "begin end.");
        return saveAs;
    }
    QStringList opened;
    QString saveAs;

private:
    IScriptEditor* m_previous = nullptr;
};

TEST_F(FormOptionsOcrTest, MacroButtonOpensTheMacroAndTakesANewlySavedOne)
{
    ocrPage();
    choose(ocrMacro);
    EXPECT_FALSE(widget("BtnOcrMacro")->isEnabled()) << "no editor installed";

    RecordingScriptEditor editor;
    // Installing an editor does not by itself refresh the page. Switching to another kind and back
    // makes the form evaluate the button again; choosing ocrMacro directly would be no change.
    choose(ocrExeName);
    choose(ocrMacro);
    auto* button = widget<QPushButton>("BtnOcrMacro");
    ASSERT_TRUE(button->isEnabled());
    auto* edit = widget<QLineEdit>("EditOcrMacroName");
    // A new macro saved from an empty edit.
    editor.saveAs = run.dir.filePath(QStringLiteral("neu.zeac"));
    button->click();
    ASSERT_EQ(editor.opened.size(), 1);
    // With an empty edit the editor is opened without a file name, which starts a new macro.
    EXPECT_EQ(editor.opened[0], QString());
    EXPECT_EQ(edit->text(), editor.saveAs);

    // An existing macro saved under another name: the edit keeps its own.
    const QString existing = editor.saveAs;
    // The earlier name was copied beforehand, so the expected edit text does not move along with
    // this assignment.
    editor.saveAs = run.dir.filePath(QStringLiteral("kopie.zeac"));
    button->click();
    ASSERT_EQ(editor.opened.size(), 2);
    EXPECT_EQ(editor.opened[1], existing);
    EXPECT_EQ(edit->text(), existing);
}

TEST_F(FormOptionsOcrTest, IndirectModeAndAttachmentsWarn)
{
    ocrPage();
    choose(ocrOmniPage);
    auto* indirect = widget<QCheckBox>("CBOcrIndirectMode");
    // Ticked first so that clearing it is a change in any case. A check box emits nothing when its
    // state stays the same.
    indirect->setChecked(true);
    // No: the box is ticked again.
    ui.answer(mrNo);
    indirect->setChecked(false);
    const TaskDialogRequest& question = ui.dialogs().back();
    EXPECT_EQ(question.title, QStringLiteral("Wichtig"));
    EXPECT_TRUE(question.text.startsWith(QStringLiteral("Für OmniPage ist die Einstellung \"Nur OCR\" empfohlen.")));
    EXPECT_TRUE(question.text.endsWith(QStringLiteral("\nMöchten Sie trotzdem fortfahren?")));
    EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbNo);
    EXPECT_TRUE(indirect->isChecked());
    // The restored tick must also be what the model receives, not just what the box shows.
    form->ControlsToModel();
    EXPECT_TRUE(form->Model().Bool(QStringLiteral("CBOcrIndirectMode")));
    ui.answer(mrYes);
    indirect->setChecked(false);
    EXPECT_FALSE(indirect->isChecked());

    auto* attachments = widget<QCheckBox>("CBOcrAttachments");
    // Brings the box into a known state before counting, so that ticking it below is a change and
    // any dialog from this line is left out.
    attachments->setChecked(false);
    size_t before = dialogCount();
    ui.answer(mrOk);
    attachments->setChecked(true);
    ASSERT_EQ(dialogCount(), before + 1);
    EXPECT_EQ(ui.dialogs().back().title, QStringLiteral("Bitte beachten"));
    EXPECT_TRUE(ui.dialogs().back().text.contains(QStringLiteral("<a href=\"helpcontext:4566\">diese Option</a>")));
    EXPECT_TRUE(attachments->isChecked());
    before = dialogCount();
    attachments->setChecked(false);
    // The notice belongs to switching the option on; switching it off stays silent.
    EXPECT_EQ(dialogCount(), before);
}

}  // namespace
}  // namespace zv
