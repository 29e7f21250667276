// Units: form_options, form_options_pages

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QToolButton>

#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTest>

#include "archive/archive_db.h"
#include "capture/import/import_profiles.h"
#include "capture/import/importer.h"
#include "foundation/addresses.h"
#include "foundation/form_environment.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/context_help.h"
#include "options/form_options.h"
#include "options/form_options_widgets.h"
#include "options/import_pages_rules.h"
#include "options/option_table.h"
#include "tests/archive/archive_support.h"
#include "tests/options/options_test_support.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// The comma expression discards the call's result and yields true, so the registration runs during
// static initialization, before any test starts. That also covers the archive test at the end,
// which does not use the fixture.
const bool kPointsRegistered = (RegisterOptionsInstallPoints(), true);

// Keeps what a save writes outside admin.ini (the machine file, the user's folders) inside the
// run's folder.
struct WritesInside {
    // Qt's standard paths on Unix look at these variables, so an instance has to exist before the
    // first save of a test and stay in scope until its last one. The tests that press OK or Apply
    // on a storable configuration therefore declare it first.
    explicit WritesInside(const QTemporaryDir& dir)
        : configHome{"XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config"))},
          configDirs{"XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("etc"))}, home{"HOME", dir.path()}
    {
    }
    test::ScopedEnv configHome;
    test::ScopedEnv configDirs;
    test::ScopedEnv home;
};

// Clicks along the middle of a one-line label until a click on its link has done what
// `arrived` tells; false when no click did.
bool clickLinkOf(QLabel* label, const std::function<bool()>& arrived)
{
    // Where the link lies depends on the font and the caption, so no fixed point is used. A label
    // 10 pixels wide is clicked at x = 1, 4 and 7; one of width 0 or 1 gets no click and the
    // result is false. The label must be laid out already, as its width and height are read here.
    for (int x = 1; x < label->width(); x += 3) {
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(x, label->height() / 2));
        // Asking after each click ends the sweep at the first hit, so the link is not followed a
        // second time by the clicks further right.
        if (arrived())
            return true;
    }
    return false;
}

// Renders the icon of a marker button at a fixed 16 by 16 so that two markers can be compared
// pixel by pixel. The conversion to QImage is needed because QPixmap has no comparison of
// contents. The name must belong to an existing QToolButton, as the pointer is used at once.
QImage markerImage(const QWidget* form, const char* marker)
{
    return form->findChild<QToolButton*>(QLatin1String(marker))->icon().pixmap(16, 16).toImage();
}

// Fixture for the tests that run without an open archive. It supplies the configuration, the form
// environment, a recording main window and scripted dialogs, and the helpers below build forms on
// top of them.
class FormOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no form is built without the
        // registered points.
        ASSERT_TRUE(kPointsRegistered);
        // Only some tests queue answers with ui.answer; others, such as the fax restart test,
        // raise dialogs without having scripted one.
        ui.allowUnscripted();
    }

    // Builds a form without a parent, owned by the caller. The context only points at the
    // configuration and the profiles, so both must outlive the form; tests that pass profiles
    // declare them before it. The archive is left unset, which is what the test of the hidden
    // archive sub-pages relies on.
    std::unique_ptr<TFormOptions> newForm(TImportProfiles* profiles = nullptr)
    {
        TOptionContext context;
        context.config = &run.config;
        context.importProfiles = profiles;
        return std::make_unique<TFormOptions>(nullptr, context);
    }

    // A configuration that OK stores without a refusal: a common files folder and the three
    // default databases exist.
    void storableConfiguration()
    {
        // The folder is stored with its trailing slash, unlike the database entries below, which
        // are full file names.
        run.config.CommonFilesPath = run.dir.path() + QStringLiteral("/");
        // Each pair ties a configuration member to its file name, so one pass both fills the
        // member and creates the file it names.
        for (const auto& [field, name] : {std::pair{&run.config.DefaultApplDatabase, "Anwendungen.aplsl"},
                                          std::pair{&run.config.DefaultDocDatabase, "Archiv.zesl"},
                                          std::pair{&run.config.DefaultContactDB, "Kontakte.crmsl"}}) {
            *field = run.dir.filePath(QLatin1String(name));
            // The files stay empty: for the store it is enough that they exist.
            test::writeBytes(*field, {});
        }
    }

    QString formIni() const { return run.dir.filePath(QStringLiteral("FormOptions.ini")); }
    // Plants a page index where the form looks for its last page. It has to run before the form is
    // shown, because that is when the start page is chosen.
    void remember(int index)
    {
        TMemIniFile ini(formIni());
        ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("PageControlOpt.PageIndex"), index);
        // The written value sits in memory until UpdateFile puts it on disk, where the form finds
        // it.
        ini.UpdateFile();
    }
    // Reads the file anew on each call, so it sees what a form has written in the meantime. An
    // absent entry gives -1, which is no page index and so cannot pass for a remembered page.
    int remembered() const
    {
        return TMemIniFile(formIni()).ReadInteger(QStringLiteral("Options"), QStringLiteral("PageControlOpt.PageIndex"), -1);
    }

    // The order matters: the environment is built from the run configuration, so run must be
    // constructed before it and is destroyed after it.
    test::RunConfiguration run;
    test::RunFormEnvironment environment{run};
    test::RecordingOptionsMainWindow window;
    test::ScriptedSeams ui;
};

TEST_F(FormOptionsTest, EveryOptionControlIsAWidgetOfItsName)
{
    auto form = newForm();
    // The form and its model exchange values by control name, so a row of the table without a
    // widget of that name would have nothing to copy from or to. The failing name is printed, and
    // the loop goes on to show all such rows at once.
    for (const TOptionDef& def : OptionTable())
        EXPECT_NE(form->findChild<QWidget*>(QLatin1String(def.control)), nullptr) << def.control;
    // The shields are numbered from 1, not 0. ASSERT stops the test at a gap, because the pointer
    // is used on the next line.
    for (int i = 1; i <= 8; ++i) {
        auto* shield = form->findChild<QLabel*>(QStringLiteral("ImageShield%1").arg(i));
        ASSERT_NE(shield, nullptr) << i;
        EXPECT_EQ(shield->toolTip(), QStringLiteral("Windows-Administratorrechte erforderlich."));
    }
    EXPECT_EQ(form->OpenDialogContactDB.defaultSuffix, QStringLiteral("crmsl"));
    EXPECT_EQ(form->OpenDialogContactDB.filter, QStringLiteral("Kontaktdatenbanken|*.crmac;*.crmsl;*.crmen;*.crmcs"));
    EXPECT_EQ(form->OpenDialogApplDB.defaultSuffix, QStringLiteral("aplsl"));
    auto* marker = form->findChild<QWidget*>(QStringLiteral("Btn10cSecureRules"));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->toolTip(), QStringLiteral("Globale Einstellung"));

    // The four marker kinds have four images; markers of one kind share theirs.
    const QImage user = markerImage(form.get(), "Btn1UserOpt");
    const QImage local = markerImage(form.get(), "Btn3LocalOpt");
    const QImage global = markerImage(form.get(), "Btn1GlobalOpt");
    const QImage archive = markerImage(form.get(), "Btn4aArchOpt");
    // Four images make six pairs: three are compared in this loop and the other three below it.
    for (const QImage* other : {&local, &global, &archive})
        EXPECT_NE(user, *other);
    EXPECT_NE(local, global);
    EXPECT_NE(local, archive);
    EXPECT_NE(global, archive);
    EXPECT_EQ(markerImage(form.get(), "BtnPaperFormatOpt"), global);
}

// Texts the form sets when it is made: (control, text, hint); an empty hint is not compared.
TEST_F(FormOptionsTest, CaptionsAndHints)
{
    auto form = newForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Programmeinstellungen"));
    struct Case {
        const char* control;
        const char* text;
        const char* hint;
    };
    // An empty text is skipped in the same way as an empty hint, so rows for edits and marker
    // buttons can check the hint alone.
    const Case cases[] = {
        {"BtnOk", "&OK", "Änderungen speichern und Fenster schließen"},
        {"BtnApply", "&Übernehmen", "Änderungen speichern ohne das Fenster zu schließen"},
        {"BtnCancel", "&Abbrechen", "Änderungen verwerfen und Fenster schließen"},
        {"Groupheader4BChainOpt", "Optionen", ""},
        {"Groupheader6aGlobalOpt", "Globale Einstellung", "OCR-Texterkennung"},
        {"Label4ArchiveOpt",
         "Allgemeine Einstellungen überschreiben. Die Optionen auf dieser Seite gelten nur für das Archiv \"(Archiv)\".",
         ""},
        {"CBActive_TabSh10bActionsArchive", "Archivspezifische Einstellung aktivieren",
         "Wenn nicht markiert, dann gelten die Einstellungen auf Seite \"Allgemein\""},
        {"Label4ArchiveOpt2",
         "Revisionssichere Archivierung mit Aufbewahrungsfristen im Archiv \"(Archiv)\". Ist derzeit deaktiviert.", ""},
        {"BtnSetDefaultDBs", "Automatisch", "An \"Gemeinsame Dateien\" anpassen"},
        {"BtnPassword", "&Passwort ändern", "Das Passwort für den Zevara-Administrator ändern"},
        {"LabelCreateIndex", "&Volltextindex", ""},
        {"LabelMaxFileSize2", "MB der Datei indexieren", ""},
        {"LabelDropdownCount1", "Kombinations&felder", ""},
        {"LabelDropdownCount2", "sichtbare Zeilen", ""},
        {"UpdLanCreateINF", "&Updates suchen und bereitstellen...", "Updates aus Internet laden und im LAN bereitstellen"},
        {"Label4BChainPublisher", "Besitzer/&Firma", ""},
        {"CBFaxExecuteOCR", "Volltextsuche e&rmöglichen", "OCR-Texterkennung"},
        {"EditFaxImpFileMask", "", "Eingangsordner. \nZum Beispiel: \"C:\\Fax-Inbox\\*.tif\""},
        {"Btn4aArchOpt", "", "Archivspezifische Einstellung"},
        {"Btn11UserOpt1", "", "Benutzerspezifische Einstellung"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        QWidget* widget = form->findChild<QWidget*>(QLatin1String(c.control));
        ASSERT_NE(widget, nullptr);
        if (*c.text) {
            // Reading the Qt property instead of calling a typed getter lets one loop serve
            // buttons, check boxes and labels alike. A widget without a text property yields an
            // empty string and fails the comparison.
            const QVariant text = widget->property("text");
            EXPECT_EQ(text.toString(), QString::fromUtf8(c.text));
        }
        if (*c.hint) {
            EXPECT_EQ(widget->toolTip(), QString::fromUtf8(c.hint));
        }
    }
    // The view page's global marker heads the error-message group: one header, not two.
    int globalHeaders = 0;
    // Each comparison adds 0 or 1, so the sum is the number of labels on page 0 with exactly this
    // caption.
    for (const QLabel* label : form->Pages[0]->findChildren<QLabel*>())
        globalHeaders += label->text() == QStringLiteral("Globale Einstellung");
    EXPECT_EQ(globalHeaders, 1);
    EXPECT_EQ(form->EditSearch->placeholderText(), QStringLiteral("Einstellung suchen"));
    EXPECT_EQ(HelpContextOf(form->findChild<QWidget*>(QStringLiteral("Btn7bLocalOpt"))), 1902);

    // On the local copy of the common files the caption says so and the folders stay as they are,
    // also after Apply has refreshed the controls.
    const WritesInside inside{run.dir};
    storableConfiguration();
    // The flag is set before the form is made, since the window title is already compared before
    // show.
    run.config.UsingSynchronFiles = true;
    auto synchron = newForm();
    EXPECT_EQ(synchron->windowTitle(), QStringLiteral("Programmeinstellungen (Lokale Synchrondaten werden verwendet)"));
    synchron->show();
    synchron->SelectPage(3);
    // The first round checks the freshly shown form, the second the same form after Apply. Passing
    // false to BtnOKClick means Apply, true means OK.
    for (const bool applied : {false, true}) {
        SCOPED_TRACE(applied);
        if (applied)
            synchron->BtnOKClick(false);
        // isVisible is true only when all parents are shown as well, so page 3 has to be the
        // current page before the checks, also when Apply has just run.
        synchron->SelectPage(3);
        EXPECT_TRUE(synchron->findChild<QWidget*>(QStringLiteral("LabelUsingLocalSynchronData"))->isVisible());
        for (const char* name : {"EditComFiles", "EditContactDatabase", "BtnDocDatabase"})
            EXPECT_FALSE(synchron->findChild<QWidget*>(QLatin1String(name))->isEnabled()) << name;
        EXPECT_FALSE(synchron->findChild<QWidget*>(QStringLiteral("Btn2LocalOpt"))->isVisible());
    }
    synchron->reject();
}

TEST_F(FormOptionsTest, TreeNodeIndexIsThePageIndex)
{
    auto form = newForm();
    int absolute = 0;
    // The iterator walks the tree from top to bottom, children directly after their parent, so the
    // counter is the row a node would have in a fully expanded tree.
    for (QTreeWidgetItemIterator it(form->TreeViewOpt); *it; ++it, ++absolute) {
        EXPECT_EQ((*it)->data(0, Qt::UserRole).toInt(), absolute);
        EXPECT_EQ((*it)->text(0), OptionsPageCaption(absolute));
        // The page is looked up inside the widget of the page control by its name, which ties the
        // order of the name table, the page control and the Pages array together.
        EXPECT_EQ(form->PageControlOpt->widget(absolute)->findChild<QWidget*>(QLatin1String(OptionsPages()[absolute].name)),
                  form->Pages[absolute]);
    }
    // Nodes exist for indexes 0 up to kOptionsPageCount - 2. The page without a node has to be the
    // last one, as a gap further up would shift the index of each node below it.
    EXPECT_EQ(absolute, kOptionsPageCount - 1);  // the update page has no node
    EXPECT_EQ(form->PageNode(28), nullptr);
    // A nested node counts like a top-level one: page 9 follows its parent, page 8, directly.
    EXPECT_EQ(form->PageNode(9)->parent(), form->PageNode(8));
}

TEST_F(FormOptionsTest, WithoutArchiveTheArchiveSubPagesAreHidden)
{
    auto form = newForm();
    // These four pages have a general and an archive sub-page; page 5 below stands for a page
    // without sub-pages, for which SubPageControl returns null.
    for (int page : {4, 7, 24, 26}) {
        SCOPED_TRACE(page);
        QTabWidget* tabs = form->SubPageControl(page);
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("A&llgemein"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("(Archiv)"));
        EXPECT_FALSE(tabs->isTabVisible(1));
        EXPECT_FALSE(tabs->isTabEnabled(1));
    }
    EXPECT_EQ(form->SubPageControl(5), nullptr);
    // The link to the archive sub-page has nowhere to go: a beep.
    const int beeps = ui.beeps();
    // This label belongs to page 7. Its current sub-page is checked afterwards, since a beep alone
    // would not show that the form stayed on the general one.
    form->LinkLabelArchiveOptionLinkClick(form->findChild<QLabel*>(QStringLiteral("LinkLabelTabSh4aDocArchArchive")));
    EXPECT_EQ(ui.beeps(), beeps + 1);
    EXPECT_EQ(form->SubPageControl(7)->currentIndex(), 0);
}

TEST_F(FormOptionsTest, OpensOnTheRememberedPageAndRemembersTheLast)
{
    remember(3);
    {
        auto form = newForm();
        std::array<int, kOptionsPageCount> shown{};
        // Counting handlers are put on all pages. The index is captured by value, since the loop
        // variable is gone by the time a handler runs.
        for (int i = 0; i < kOptionsPageCount; ++i)
            form->PageOnShow[i] = [&shown, i] { ++shown[i]; };
        form->show();
        EXPECT_EQ(form->ActivePageIndex(), 3);
        // Exactly 1 rules out both a restored page whose handler is skipped and one whose handler
        // runs twice.
        EXPECT_EQ(shown[3], 1);
        EXPECT_TRUE(form->PanelLeft->isVisible());
        form->SelectPage(9);
        EXPECT_EQ(form->ActivePageIndex(), 9);
        form->reject();
    }
    // Checked after the form has been closed and destroyed, so it sees the final state of the
    // file: 9, the page last selected, instead of the 3 planted at the start.
    EXPECT_EQ(remembered(), 9);

    // One fixed page: no tree, and the remembered page stays.
    {
        auto form = newForm();
        // Both members have to be set before show. The requested page 15 then wins over the
        // remembered 9, and with page changes switched off the file must still say 9 afterwards.
        form->FPageIndexToOpen = 15;
        form->FAllowPageChange = false;
        form->show();
        EXPECT_EQ(form->ActivePageIndex(), 15);
        EXPECT_FALSE(form->PanelLeft->isVisible());
        form->reject();
    }
    EXPECT_EQ(remembered(), 9);
}

TEST_F(FormOptionsTest, SecurityPagesStayClosedWhileThePasswordIsRequired)
{
    run.config.SetAdminPass(QStringLiteral("GEHEIM"));
    // Page 24 is one of the guarded pages. Opening on it would need a login, so the form falls
    // back to page 0 and does not ask, which the login count of 0 confirms.
    remember(24);
    auto form = newForm();
    form->show();
    EXPECT_EQ(form->ActivePageIndex(), 0);
    EXPECT_EQ(window.logins, 0);

    // Nothing sets AdminActive during this login, so it counts as failed. Page and tree selection
    // must both be back at 0; otherwise the tree would mark a page that is not shown.
    form->SelectPage(22);  // the login fails
    EXPECT_EQ(window.logins, 1);
    EXPECT_EQ(form->ActivePageIndex(), 0);
    EXPECT_EQ(form->TreeViewOpt->currentItem(), form->PageNode(0));

    // From here on a login succeeds, because the window's hook sets the global flag that the page
    // check goes by.
    window.onLogin = [] { AdminActive = true; };
    form->SelectPage(25);
    EXPECT_EQ(form->ActivePageIndex(), 25);
    EXPECT_EQ(window.logins, 2);
    // Logged in from inside the dialog: closing offers to leave administrator mode.
    form->reject();
    // The count is made up of the failed login for page 22, the successful one for page 25 and the
    // offer on closing, which goes through the same call of the main window.
    EXPECT_EQ(window.logins, 3);
}

TEST_F(FormOptionsTest, AlreadyActiveStartPageRunsItsShowHandlerOnce)
{
    auto form = newForm();
    int shown = 0;
    // Nothing was remembered, so the form starts on page 0, which is current already. No page
    // change takes place that could run the handler, yet it must run once on show.
    form->PageOnShow[0] = [&shown] { ++shown; };
    form->show();
    EXPECT_EQ(form->ActivePageIndex(), 0);
    EXPECT_EQ(shown, 1);
    form->reject();
}

TEST_F(FormOptionsTest, ModelAndWidgetsAreCopiedByName)
{
    auto form = newForm();
    // This is a reference to the form's own model. The values set here reach the widgets only
    // through ModelToControls, and edits in the widgets come back only through ControlsToModel.
    TOptionModel& model = form->Model();
    model.SetBool(QStringLiteral("CBSpellCheck"), true);
    model.SetInt(QStringLiteral("RBSecureEditDocs"), 1);
    model.SetInt(QStringLiteral("CoboxStoreGridMode"), 2);
    model.SetText(QStringLiteral("EditErrorMessage"), QStringLiteral("Bitte Tel. -22"));
    model.SetText(QStringLiteral("CoBoxFaxImpProject"), QStringLiteral("Eingang"));
    model.SetList(QStringLiteral("MemoImportFilter"), {QStringLiteral("*.tmp"), QStringLiteral("~*")});
    model.SetList(QStringLiteral("CoboxOcrValidFormats"), {QStringLiteral(".pdf"), QStringLiteral(".tif")});
    model.SetList(QStringLiteral("tvActions"), {QStringLiteral("ActFileDelete=(zeAdmin)")});
    form->ModelToControls();

    // The check combo's text is its checked extensions run together, also after a change.
    auto* formats = form->findChild<QComboBox*>(QStringLiteral("CoboxOcrValidFormats"));
    EXPECT_EQ(formats->currentText(), QStringLiteral(".pdf.tif"));
    // Row 1 of the list is .png. It was ticked last but appears in the middle, so the text follows
    // the order of the list and not the order of ticking.
    qobject_cast<QStandardItemModel*>(formats->model())->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(formats->currentText(), QStringLiteral(".pdf.png.tif"));
    // The tick is removed again so that the list read back below is the one stored at the start,
    // .pdf and .tif.
    qobject_cast<QStandardItemModel*>(formats->model())->item(1)->setCheckState(Qt::Unchecked);

    EXPECT_TRUE(form->findChild<QCheckBox*>(QStringLiteral("CBSpellCheck"))->isChecked());
    EXPECT_EQ(dynamic_cast<TOptionsRadioGroup*>(form->findChild<QWidget*>(QStringLiteral("RBSecureEditDocs")))->ItemIndex(), 1);
    EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("CoboxStoreGridMode"))->currentText(),
              QStringLiteral("Global für alle Benutzer im Layout hinterlegt"));
    EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("CoBoxFaxImpProject"))->currentText(), QStringLiteral("Eingang"));
    EXPECT_EQ(form->findChild<QPlainTextEdit*>(QStringLiteral("MemoImportFilter"))->toPlainText(), QStringLiteral("*.tmp\n~*"));
    // The command list's rows come from the main window's bar items, not from the stored lines,
    // which the model keeps as they were.
    EXPECT_EQ(form->findChild<QTreeWidget*>(QStringLiteral("tvActions"))->topLevelItemCount(), 0);

    // What the user changes comes back into the model.
    form->findChild<QCheckBox*>(QStringLiteral("CBSpellCheck"))->setChecked(false);
    form->findChild<QLineEdit*>(QStringLiteral("EditErrorMessage"))->setText(QStringLiteral("anders"));
    // Only two controls were changed. The checks after them show that the untouched values survive
    // the round trip through the widgets as well.
    form->ControlsToModel();
    EXPECT_FALSE(model.Bool(QStringLiteral("CBSpellCheck")));
    EXPECT_EQ(model.Text(QStringLiteral("EditErrorMessage")), QStringLiteral("anders"));
    EXPECT_EQ(model.Int(QStringLiteral("RBSecureEditDocs")), 1);
    EXPECT_EQ(model.Int(QStringLiteral("CoboxStoreGridMode")), 2);
    EXPECT_EQ(model.List(QStringLiteral("CoboxOcrValidFormats")), (QStringList{QStringLiteral(".pdf"), QStringLiteral(".tif")}));
    EXPECT_EQ(model.List(QStringLiteral("MemoImportFilter")), (QStringList{QStringLiteral("*.tmp"), QStringLiteral("~*")}));
    // The tree has no rows at this point, so reading it back as a list would have wiped the stored
    // line. It has to come through unchanged.
    EXPECT_EQ(model.List(QStringLiteral("tvActions")), (QStringList{QStringLiteral("ActFileDelete=(zeAdmin)")}));
}

// OK runs the store and the saves; a refused entry keeps the dialog open on its page.
TEST_F(FormOptionsTest, RefusedEntryKeepsTheDialogOpenOnItsPage)
{
    const WritesInside inside{run.dir};
    storableConfiguration();
    auto form = newForm();
    form->show();
    // The empty document path is the entry that gets refused. The check box on the next line is a
    // valid change made along with it, used to see whether the rest is still stored.
    form->findChild<QLineEdit*>(QStringLiteral("EditDocumentPath"))->setText(QString());
    form->findChild<QCheckBox*>(QStringLiteral("CBCreateProtocol"))->setChecked(true);
    form->BtnOKClick(true);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ActivePageIndex(), FindPageIndex(QStringLiteral("TabSh4Document")));
    // Read from the file and not from the configuration object, which shows that the refusal did
    // not hold back the save of the other change.
    EXPECT_EQ(TMemIniFile(run.config.CurrAdminIniFileName).ReadString(QStringLiteral("DataBase"), QStringLiteral("Protocol"), {}),
              QStringLiteral("1"));

    // Apply keeps the dialog open and shows the values as stored, corrected ones included.
    form->findChild<QLineEdit*>(QStringLiteral("EditDocumentPath"))->setText(run.dir.filePath(QStringLiteral("Dokumente")) + QLatin1Char('/'));
    // 0 is not accepted as a row count and is stored as 8. Both the edit and the configuration
    // must show the 8, so Apply has to refresh the controls after storing.
    form->findChild<QLineEdit*>(QStringLiteral("EditDropdownCount"))->setText(QStringLiteral("0"));
    form->BtnOKClick(false);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("EditDropdownCount"))->text(), QStringLiteral("8"));
    EXPECT_EQ(run.config.DropDownCount, 8);

    form->BtnOKClick(true);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

// A missing fax inbox is asked about on OK: OK keeps the dialog open on the fax page with the
// fax settings as they were and the other changes stored; Ignore stores the fax settings too.
TEST_F(FormOptionsTest, MissingFaxInboxIsAnsweredBeforeTheFaxSettingsAreStored)
{
    const WritesInside inside{run.dir};
    storableConfiguration();
    TImportProfiles profiles;
    auto form = newForm(&profiles);
    form->show();
    const int faxPage = FindPageIndex(QStringLiteral("TabSh8eFax"));
    form->SelectPage(faxPage);
    // The test never creates this folder, which is what triggers the question.
    const QString missing = run.dir.filePath(QStringLiteral("Fax-Eingang")) + QStringLiteral("/*.tif");
    form->findChild<QComboBox*>(QStringLiteral("CoBoxFaxImport"))->setCurrentIndex(fiiManual);
    auto* applName = form->findChild<QComboBox*>(QStringLiteral("CoBoxFaxImpApplName"));
    // addItem appends, so selecting index 0 picks this entry only as long as the list was empty
    // before.
    applName->addItem(QStringLiteral("Rechnung"));
    applName->setCurrentIndex(0);
    form->findChild<QLineEdit*>(QStringLiteral("EditFaxImpFileMask"))->setText(missing);
    form->findChild<QCheckBox*>(QStringLiteral("CBCreateProtocol"))->setChecked(true);
    // Opens the file again on each call, so each check sees the latest save. A key that was never
    // written reads as an empty string.
    const auto stored = [this](const char* section, const char* key) {
        return TMemIniFile(run.config.CurrAdminIniFileName).ReadString(QLatin1String(section), QLatin1String(key), {});
    };

    // Leaving the fax page first makes the jump back to it visible: without this the page check
    // after OK would pass even if the form never changed pages.
    form->SelectPage(0);
    // The answer is queued before the click, because the dialog is asked and answered inside
    // BtnOKClick.
    ui.answer(mrOk);
    form->BtnOKClick(true);
    EXPECT_TRUE(ui.dialogs().back().text.endsWith(QStringLiteral("wurde nicht gefunden.")));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ActivePageIndex(), faxPage);
    EXPECT_EQ(stored("ImportFax", "SourceFileMask"), QString());
    EXPECT_EQ(stored("DataBase", "Protocol"), QStringLiteral("1"));
    // The rejected mask stays in the edit. The second OK below therefore asks about the same
    // folder again without anything being typed.
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("EditFaxImpFileMask"))->text(), missing);

    ui.answer(mrIgnore);
    form->BtnOKClick(true);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stored("ImportFax", "SourceFileMask"), missing);
}

// A switch the user flips enables or disables the controls that depend on it:
// (control, value set, governed control, enabled afterwards), in this order on one form.
TEST_F(FormOptionsTest, SwitchesGovernTheirControls)
{
    auto form = newForm();
    form->show();
    struct Case {
        const char* control;
        int value;  // check state, or item index of a combo
        const char* governed;
        bool enabled;
    };
    // The rows build on one another, as the state left by one is the start of the next. The combo
    // goes through 2, 2, 3 and 0, and a repeated index changes nothing, so the second row for 2
    // only looks at another governed control.
    const Case cases[] = {
        {"CB4BWebAPI", 0, "Edit4BWebAPIURL", false},
        {"CB4BWebAPI", 0, "Edit4BWebAPIAccount", false},
        {"CB4BWebAPI", 1, "Edit4BWebAPIAccount", true},
        {"UpdRBLan", 1, "UpdLanCreateINF", true},
        {"UpdRBLan", 1, "UpdStandardCBAutoCheck", false},
        {"UpdRBStandard", 1, "UpdLanCreateINF", false},
        {"UpdRBStandard", 1, "UpdStandardCBAutoCheck", true},
        {"CoBoxFtiCreateMode", 2, "EditIgnoreLength", true},
        {"CoBoxFtiCreateMode", 2, "EditMaxFileSize", false},
        {"CoBoxFtiCreateMode", 3, "EditMaxFileSize", true},
        {"CoBoxFtiCreateMode", 0, "EditIgnoreLength", false},
        {"CBDirWatch", 0, "CBWatchSubtrees", false},
        {"CBDirWatch", 1, "CBWatchSubtrees", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.value) + " " + c.governed);
        QWidget* control = form->findChild<QWidget*>(QLatin1String(c.control));
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // Setting an index or a check state from code emits currentIndexChanged or toggled,
            // but not activated or clicked. The dependencies are therefore tested through the
            // change of state and not through a user's click.
            combo->setCurrentIndex(c.value);
        } else {
            auto* button = qobject_cast<QAbstractButton*>(control);
            ASSERT_NE(button, nullptr);
            // From the other state, so that the switch really flips.
            button->setChecked(!c.value);
            button->setChecked(c.value);
        }
        EXPECT_EQ(form->findChild<QWidget*>(QLatin1String(c.governed))->isEnabled(), c.enabled);
    }
    form->reject();
}

// Without a main window there is no fax-import command, so the fax mode asks for no restart;
// with one whose command state differs from the new mode it does.
TEST_F(FormOptionsTest, FaxModeAsksForARestartOnlyAgainstAMainWindow)
{
    const WritesInside inside{run.dir};
    storableConfiguration();
    TImportProfiles profiles;
    for (const bool withMainWindow : {false, true}) {
        SCOPED_TRACE(withMainWindow);
        // The call returns the window installed so far, and the guard puts it back at the end of
        // each round. Being declared before the form, the guard acts after the form is gone, so
        // the form has the same main window for its whole life.
        IOptionsMainWindow* installed = InstallOptionsMainWindow(withMainWindow ? &window : nullptr);
        const auto restore = qScopeGuard([installed] { InstallOptionsMainWindow(installed); });
        auto form = newForm(&profiles);
        form->show();
        form->findChild<QComboBox*>(QStringLiteral("CoBoxFaxImport"))->setCurrentIndex(0);
        // The list of dialogs keeps growing over both rounds. Starting at its present size keeps
        // the second round from counting what the first one showed.
        const size_t before = ui.dialogs().size();
        form->BtnOKClick(true);
        EXPECT_EQ(form->result(), QDialog::Accepted);
        bool restartAsked = false;
        for (size_t i = before; i < ui.dialogs().size(); ++i)
            restartAsked |= ui.dialogs()[i].text == QStringLiteral("Starten Sie das Programm bitte neu.");
        EXPECT_EQ(restartAsked, withMainWindow);
    }
}

TEST_F(FormOptionsTest, ScannerHelpButtonsOpenTheirTopics)
{
    QList<int> opened;
    // The opener records the topic instead of showing help. It holds a reference to the list, so
    // the guard below, declared after the list, removes it before the list is destroyed.
    const HelpContextOpener previous = InstallHelpContextOpener([&opened](int topic) {
        opened << topic;
        return true;
    });
    const auto restore = qScopeGuard([previous] { InstallHelpContextOpener(previous); });
    auto form = newForm();
    form->findChild<QPushButton*>(QStringLiteral("BtnDocScanHelpOverview"))->click();
    form->findChild<QPushButton*>(QStringLiteral("BtnScanSnapHelpOverview"))->click();
    EXPECT_EQ(opened, (QList<int>{1022, 1940}));
}

// Enter in the search box searches; it never reaches OK.
TEST_F(FormOptionsTest, EnterInTheSearchBoxKeepsTheDialogOpen)
{
    auto form = newForm();
    form->show();
    form->EditSearch->setFocus();
    form->EditSearch->setText(QStringLiteral("Zeilen"));
    // A QDialog passes an unhandled Return on to its default button, so the search box has to
    // consume the key itself.
    QTest::keyClick(form->EditSearch, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    // Rejected is also the result a QDialog starts with, so this shows that the dialog was not
    // accepted on the way.
    EXPECT_EQ(form->result(), QDialog::Rejected);
    form->reject();
}

// Changed import profiles after Cancel: the question names the Yes and No buttons; Yes writes
// import.ini, No reads it again.
TEST_F(FormOptionsTest, ChangedImportProfilesAreOfferedForSavingOnCancel)
{
    run.config.CommonFilesPath = run.dir.path() + QStringLiteral("/");
    TImportProfiles profiles;
    // The common folder has to be set before the profiles are made, since their file is already
    // expected on disk here. The file gives No something to read back.
    ASSERT_TRUE(QFile::exists(profiles.IniFileName()));
    const int builtIn = profiles.Count();
    // No comes first on purpose: the final count then shows whether its profile really was
    // dropped, or slipped into the file with the save of the Yes round.
    for (const int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        profiles.Add(std::make_unique<TImportProfile>(QStringLiteral("Neu %1").arg(answer)));
        auto form = newForm(&profiles);
        form->show();
        const size_t before = ui.dialogs().size();
        ui.answer(answer);
        form->reject();
        // ASSERT is used because the request is taken from the end of the list next; without a new
        // question that would be an older one or none at all.
        ASSERT_EQ(ui.dialogs().size(), before + 1);
        const TaskDialogRequest& question = ui.dialogs().back();
        EXPECT_EQ(question.title, QStringLiteral("Importprofile speichern?"));
        EXPECT_TRUE(question.text.startsWith(QStringLiteral("Änderungen der Import-Verzeichnisse speichern?\n")));
        EXPECT_TRUE(question.text.contains(QStringLiteral("auf \"Ja\", wenn"))) << question.text.toStdString();
        EXPECT_TRUE(question.text.contains(QStringLiteral("auf \"Nein\", um"))) << question.text.toStdString();
        EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbYes);
        // Both answers end in an unmodified list, No by reading the file again and Yes by writing
        // it. The second round thus starts clean.
        EXPECT_FALSE(profiles.Modified());
    }
    // No dropped the first new profile, Yes kept the second.
    profiles.Reload();
    EXPECT_EQ(profiles.Count(), builtIn + 1);

    // Unchanged profiles: no question.
    auto form = newForm(&profiles);
    form->show();
    const size_t before = ui.dialogs().size();
    form->reject();
    EXPECT_EQ(ui.dialogs().size(), before);
}

// The importer's queues are counted once per showing.
TEST_F(FormOptionsTest, ImportListsAreCountedOncePerShowing)
{
    run.config.CommonFilesPath = run.dir.path() + QStringLiteral("/");
    // The importer is global, so the guard removes it on every way out of the test. The form is
    // declared later and is destroyed while the importer still exists.
    SetImporter(std::make_unique<TImporter>());
    const auto uninstall = qScopeGuard([] { SetImporter(nullptr); });
    auto& waiting = ExistingImporter()->ItemWaitList();
    // The entry is added while the list is locked, and the lock is given back before the form
    // counts or Clear is called.
    waiting.LockList().push_back({QStringLiteral("/eingang/fax.tif"), nullptr});
    waiting.UnlockList();
    auto form = newForm();
    form->show();
    EXPECT_FALSE(form->ImportListsEmpty());
    waiting.Clear();
    // The queue is empty by now, but the form still answers with the count it took when it was
    // shown. Only hiding and showing it again takes a new one.
    EXPECT_FALSE(form->ImportListsEmpty());
    form->hide();
    form->show();
    EXPECT_TRUE(form->ImportListsEmpty());
    form->reject();
}

TEST_F(FormOptionsTest, IniSectionsFillOneGridColumnInFileOrder)
{
    const QString fileName = run.dir.filePath(QStringLiteral("scan.ini"));
    // The section names are not in alphabetical order, so sorting would be noticed, and Alpha has
    // no keys, so an empty section must be listed too.
    test::writeBytes(fileName, "[Zeta]\nA=1\n[Alpha]\n[Mitte]\nB=2\n");
    // The grid starts with more rows than there are sections and an old entry in the last one.
    // Filling it has to cut the rows from 5 to 3, which also removes that entry.
    QTableWidget grid(5, 2);
    grid.setItem(4, 1, new QTableWidgetItem(QStringLiteral("alt")));
    TFormOptions::LoadIniSectionsToGrid(&grid, 1, fileName);
    ASSERT_EQ(grid.rowCount(), 3);
    QStringList names;
    for (int row = 0; row < 3; ++row)
        names << grid.item(row, 1)->text();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Zeta"), QStringLiteral("Alpha"), QStringLiteral("Mitte")}));
    // Column 0 was never given an item, and filling column 1 must not create any there.
    EXPECT_EQ(grid.item(0, 0), nullptr);
}

// With an archive open its sub-pages carry its caption and the column sizes of dboption are
// read; without the table the sizes stay unknown and the error log says so.
TEST(FormOptionsArchive, SubPagesAndColumnSizesOfTheOpenArchive)
{
    // This test has no fixture, so the place supplies the configuration, folders and scripted
    // dialogs that the other tests get from theirs.
    test::ArchivePlace place{test::Engine::SQLite};
    ASSERT_TRUE(place.ready());
    place.ui.allowUnscripted();
    place.keepProgramFoldersInside();
    const WritesInside inside{place.dir};
    place.config.FUserSettingsPath = place.dir.path() + QLatin1Char('/');
    std::unique_ptr<TArchiveDB> archive = place.archive();
    // The database has to be created before it can be opened, and opened before a form is given
    // the archive, since the form reads the column sizes from it.
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    TOptionContext context;
    context.config = &place.config;
    context.archive = archive.get();
    {
        TFormOptions form(nullptr, context);
        form.show();
        for (int page : {4, 7, 24, 26}) {
            QTabWidget* tabs = form.SubPageControl(page);
            EXPECT_TRUE(tabs->isTabEnabled(1)) << page;
            EXPECT_EQ(tabs->tabText(1), archive->Caption()) << page;
        }
        // The link to the archive sub-page and the archive's own values show while the override
        // is ticked; a click on the link leads there.
        auto* link = form.findChild<QLabel*>(QStringLiteral("LinkLabelTabSh4DocumentArchive"));
        auto* path = form.findChild<QWidget*>(QStringLiteral("EditDocumentPath_Archive"));
        auto* pathLabel = form.findChild<QWidget*>(QStringLiteral("LabelDocumentPath_Archive"));
        form.SelectPage(4);
        // The link sits on the general sub-page, so that one must be current for isVisible to say
        // anything about the link itself.
        form.SubPageControl(4)->setCurrentIndex(0);
        EXPECT_FALSE(link->isVisible());
        form.findChild<QCheckBox*>(QStringLiteral("CBActive_TabSh4DocumentArchive"))->setChecked(true);
        EXPECT_TRUE(link->isVisible());
        // The click must switch page 4 to sub-page 1. The path controls checked next live there
        // and could not be visible without that switch.
        EXPECT_TRUE(clickLinkOf(link, [&form] { return form.SubPageControl(4)->currentIndex() == 1; }));
        EXPECT_TRUE(path->isVisible());
        EXPECT_TRUE(pathLabel->isVisible());
        form.findChild<QCheckBox*>(QStringLiteral("CBActive_TabSh4DocumentArchive"))->setChecked(false);
        EXPECT_FALSE(path->isVisible());
        EXPECT_FALSE(pathLabel->isVisible());

        // A SQLite archive has no SQL Server full-text index, also after Apply.
        auto* sqlServer = form.findChild<QWidget*>(QStringLiteral("BtnSqlServerFullTextIndex"));
        EXPECT_FALSE(sqlServer->isEnabled());
        // Apply refreshes the controls, which could enable the button again, so the state is
        // checked once more afterwards.
        form.BtnOKClick(false);
        EXPECT_FALSE(sqlServer->isEnabled());
        EXPECT_GT(form.Model().FArchiveOptNameLength, 0);
        EXPECT_GT(form.Model().FArchiveOptValueLength, 0);
        form.reject();
    }
    // The first form is already destroyed by the end of its block. The table is dropped on the
    // open archive, so the second form fails only at reading the sizes.
    archive->CreateFDQuery()->ExecSQL(QStringLiteral("DROP TABLE dboption"));
    TFormOptions form(nullptr, context);
    form.show();
    // The value -1 marks a size as unknown, whereas sizes that were read are above 0. The form
    // must still open and close normally in this state.
    EXPECT_EQ(form.Model().FArchiveOptNameLength, -1);
    EXPECT_EQ(form.Model().FArchiveOptValueLength, -1);
    EXPECT_TRUE(place.ui.errorLogLines().contains(
        QStringLiteral("FormOptions: Länge der Datenfelder in DBOPTION konnte nicht ermittelt werden.")))
        << place.ui.errorLogLines().join(u'\n').toStdString();
    form.reject();
}

}  // namespace
}  // namespace zv
