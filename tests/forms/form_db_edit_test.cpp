/*
 * Drives the document dialog TFormDBEdit through its widgets, actions and hooks, and checks what a
 * mode shows, how the dialog closes, and how its layout is loaded, designed and stored. The usual
 * path is to choose a record and a mode, show the dialog, act on a button, tab or action, and then
 * read back the widgets, the modal result and what the test doubles recorded. A reply to a message
 * box is prepared before the step that opens it. Extensions, script caller, start tab and layout
 * designer are program-wide state, so helpers and tests put them back. FormDBEditLayoutTest adds a
 * layout file and user settings on disk to the base fixture.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>

#include "database/custom_import_setting.h"
#include "database/module_hooks.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_doctype.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_scan_frames.h"
#include "forms/form_db_edit_install_points.h"
#include "forms/form_db_edit_search.h"
#include "forms/layout_controls.h"
#include "forms/layout_designer.h"
#include "forms/layout_panel.h"
#include "forms/preview_frame.h"
#include "foundation/exit_step.h"
#include "foundation/form_environment.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ze_error.h"
#include "tests/forms/form_db_edit_fixture.h"
#include "tests/support/install_point_guard.h"

namespace zv {
namespace {

// Before main, so that the guard of test_main watches the dialog's points from the first test.
const bool kPointsRegistered = (RegisterFormDBEditInstallPoints(), true);

using test::DBEditPlace;

// Script events raised while it lives: name and arguments; an event in `cancel` is refused.
class ScriptEvents {
public:
    // The installed caller captures this object, so it must stay alive and in place until the
    // destructor has put the former caller back.
    explicit ScriptEvents(TConfiguration& config) : m_config(config)
    {
        config.AllowEventScripting = true;
        m_previous = InstallEventScriptCaller([this](const QString& name, const QVariantList& params) {
            raised << name;
            // The parameter list goes in as one element and is not spliced, so arguments[i] always
            // belongs to raised[i].
            arguments << params;
            TEventScriptResult result;
            // A script function is reported for every event, so CancelAct alone tells a refused
            // event from an allowed one.
            result.FunctExists = true;
            // The list is read at the moment of the event, so a test can change it between two
            // steps and the next event follows the new list.
            result.CancelAct = cancel.contains(name);
            return result;
        });
    }
    // The caller goes back to the one found at construction, while the flag is set to false
    // whatever it was before. An object nested inside another would therefore end scripting for
    // the outer one too.
    ~ScriptEvents()
    {
        InstallEventScriptCaller(m_previous);
        m_config.AllowEventScripting = false;
    }

    QStringList raised;
    QList<QVariantList> arguments;
    QStringList cancel;

private:
    TConfiguration& m_config;
    TEventScriptCaller m_previous;
};

// The dialog's extensions replaced for one test.
class Extensions {
public:
    // The whole set is copied on entry and assigned back on exit, so a test overrides just the
    // hooks it needs and the others keep their values. The test body's locals go before the
    // fixture, so the fixture's own dialog is destroyed with the saved hooks back in place.
    Extensions() : m_saved(FormDBEditExtensions()) {}
    ~Extensions() { FormDBEditExtensions() = m_saved; }
    // Reaches the live set, not the saved copy, so an assignment through the arrow takes effect in
    // the program at once.
    TFormDBEditExtensions* operator->() { return &FormDBEditExtensions(); }

private:
    TFormDBEditExtensions m_saved;
};

// The captions of a grid's shown columns, from left to right.
QStringList shownColumns(const QTableView& grid)
{
    // The grid must have a model by now, because it is used without a check; callers load the
    // versions first.
    QStringList shown;
    for (int place = 0; place < grid.model()->columnCount(); ++place) {
        // The loop counts visual places, while the hidden flag and the caption are keyed by the
        // model's column. If columns A, B, C stand on screen as C, A, B, place 0 gives column 2
        // and C comes first in the result.
        const int column = grid.horizontalHeader()->logicalIndex(place);
        if (!grid.isColumnHidden(column))
            shown << grid.model()->headerData(column, Qt::Horizontal).toString();
    }
    return shown;
}

class FormDBEditTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the bodies can use the form
    // without checking for it first.
    void SetUp() override
    {
        // The comma expression behind the constant gives true once the registration has returned,
        // so this states the precondition of every test here.
        ASSERT_TRUE(kPointsRegistered);
        ASSERT_TRUE(f.ready());
    }

    TFormDBEdit& form() { return *f.form; }

    DBEditPlace f;
};

// ---------------------------------------------------------------- creation

TEST_F(FormDBEditTest, CreationTakesTheProgramsImporterTheHistoryQueryAndTheCaptions)
{
    // Addresses are compared, here and for the history query: the dialog must refer to the
    // program's own objects and not to copies.
    EXPECT_EQ(form().pImporter, &f.importer);
    EXPECT_EQ(form().ImportSource, ipsNone);
    EXPECT_EQ(form().DataSourceHistory.DataSet(), &f.archive->QueryHistory());
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Dokumenteigenschaften"));
    EXPECT_EQ(form().size(), QSize(620, 528));
    const QTabWidget& tabs = *form().PageControl;
    QStringList captions;
    // Hidden tabs count as well, so this list also fixes the index of each tab. Counted from 0,
    // the Notes tab is 7 and the Protocol tab is 8, which the start tab test relies on.
    for (int i = 0; i < tabs.count(); ++i)
        captions << tabs.tabText(i);
    EXPECT_EQ(captions, (QStringList{"&Datei", "S&cannen", "&Vorschau", "&Zeichnung", "Ver&knüpfungen", "Ve&rsionen",
                                     "Auf&gaben", "&Notizen", "&Protokoll", "&Weitere"}));
    EXPECT_EQ(form().ActOK->text(), QStringLiteral("&OK"));
    EXPECT_EQ(form().ActOK->toolTip(), QStringLiteral("Änderungen speichern und Fenster schließen"));
    EXPECT_EQ(form().BtnImpCancelAll->text(), QStringLiteral("&Abbrechen"));
    // The text before and after the bar both stay in the tooltip.
    EXPECT_EQ(form().ActTemplateEdit->toolTip(), QStringLiteral("Eigenschaften|Datensatz bearbeiten"));
    EXPECT_EQ(form().MTemplateHelp->toolTip(), QStringLiteral("Hilfethema \"Dokumentvorlagen\""));
    EXPECT_EQ(form().ActCoboxApplCopy->toolTip(), QStringLiteral("Kopieren"));
    EXPECT_EQ(form().EditZEText->text(), QStringLiteral("(internes Dokument)"));
    EXPECT_EQ(form().FieldCaptionLastRemark->text(), QStringLiteral("&Letzte Ereignisse"));
}

// The version grid shows its five columns under their captions, the history its file hash.
TEST_F(FormDBEditTest, GridColumnsCarryTheirCaptions)
{
    // The grid has no columns until versions are loaded, so the query has to run before the
    // captions are read.
    f.archive->SelectDocVersions(1, nullptr);
    EXPECT_EQ(shownColumns(*form().cxDBGridDocVers),
              (QStringList{"Version", "Name", "Erstellt", "Besitzer", "Datei"}));

    f.archive->SelectProtocol(1);
    const QAbstractItemModel& history = *form().cxDBGridDocPrtcl->model();
    QStringList headers;
    for (int column = 0; column < history.columnCount(); ++column)
        headers << history.headerData(column, Qt::Horizontal).toString();
    // Just the presence of the one caption is checked; if it is missing, the failure message lists
    // the headers that were found.
    EXPECT_TRUE(headers.contains(QStringLiteral("Datei-Hash"))) << headers.join(u',').toStdString();
}

// The document-type box lists the types and writes the chosen one into the record; a showing
// ends with a snapshot of every field.
TEST_F(FormDBEditTest, TheDocumentTypeBoxAndTheSnapshotOfTheFields)
{
    // The record must be in edit state before the showing, as the box writes the chosen type
    // straight into its field. The Cancel at the end of the test drops these changes.
    f.archive->QueryDoc().Edit();
    f.showIn(demEdit);
    QStringList types;
    for (int i = 0; i < form().CoboxApplName->count(); ++i)
        types << form().CoboxApplName->itemText(i);
    // Sorted, so that the test does not depend on the order in which the box lists the types.
    types.sort();
    EXPECT_EQ(types, (QStringList{"Notiz", "PDF", "Text"}));
    EXPECT_EQ(form().CoboxApplName->currentText(), QStringLiteral("Text"));
    // The snapshot holds entries of the form field=value. It is read before the box is changed
    // below, so it must still show the values from the showing.
    EXPECT_TRUE(form().State.FImpAllModifiedFields.contains(QStringLiteral("name=Brief")));
    EXPECT_TRUE(form().State.FImpAllModifiedFields.contains(QStringLiteral("applname=Text")));

    // findText gives -1 for a type the box does not list; that would clear the choice, and the
    // check of the field would fail.
    form().CoboxApplName->setCurrentIndex(form().CoboxApplName->findText(QStringLiteral("PDF")));
    EXPECT_EQ(f.archive->QueryDoc().FieldByName(QStringLiteral("applname")).AsString(), QStringLiteral("PDF"));

    // The mail merge takes the application database's current type.
    ASSERT_TRUE(f.place.applDB.LocateApplication(QStringLiteral("Notiz")));
    // The box still stands on PDF from the step before, so finding Notiz in both the field and the
    // box proves that the showing replaced the type.
    f.showIn(demMailMerge);
    EXPECT_EQ(f.archive->QueryDoc().FieldByName(QStringLiteral("applname")).AsString(), QStringLiteral("Notiz"));
    EXPECT_EQ(form().CoboxApplName->currentText(), QStringLiteral("Notiz"));
    f.archive->QueryDoc().Cancel();
}

// The commands are entered first and a second dialog is built afterwards, because the fixture's
// own dialog already exists by then and the captions are fetched on creation.
TEST_F(FormDBEditTest, CaptionsOfMainWindowCommandsComeFromTheMainWindow)
{
    // An entry holds a flag that says whether the command is available, then its caption, then its
    // hint.
    f.mainWindow.actions[QStringLiteral("ActDocApiShowPropDlg")] = {true, QStringLiteral("Datei-&Eigenschaften"),
                                                                    QStringLiteral("Eigenschaften|Der Datei")};
    f.mainWindow.actions[QStringLiteral("ActDocPopupSystemMenu")] = {true, QStringLiteral("System"),
                                                                     QStringLiteral("Kontextmenü|Des Systems")};
    TFormDBEdit other(TFormDBEditDatabases{f.archive.get(), &f.place.applDB, nullptr});
    EXPECT_EQ(other.ActFileProperties->text(), QStringLiteral("Datei-&Eigenschaften"));
    EXPECT_EQ(other.ActFileProperties->toolTip(), QStringLiteral("Eigenschaften|Der Datei"));
    EXPECT_EQ(other.ActImportSystemPopup->toolTip(), QStringLiteral("Kontextmenü|Des Systems"));
}

// ---------------------------------------------------------------- set-up per mode

TEST_F(FormDBEditTest, EachModeSetsUpButtonsDefaultCaptionHelpAndTabs)
{
    // The defaults describe the common case, so a row names just what differs from it. Designated
    // initialisers have to follow the order of declaration, so a new field must be placed where
    // the rows can still name it in that order.
    struct Case {
        const char* label;
        TDBEditMode mode;
        int docID = 1;
        int waiting = 0;             // import items waiting
        bool importFile = false;     // the import file exists
        bool sqlAllowed = false;     // the user may define SQL searches
        bool sqlWindow = true;       // the SQL window is installed
        QStringList buttons = {};     // help always comes last
        std::optional<bool> okDefault = {};  // none: left as it was
        QString caption = {};        // empty: left as it was
        int help = 0;                // 0: left as it was
        QStringList tabs = {};
        QString active = QStringLiteral("TabShFile");
        int templateBox = -1;        // -1: not looked at
    };
    Extensions extensions;
    std::optional<bool> scannerFrameEnabled;
    // The hook notes its last argument; an empty optional means that it was not called at all.
    extensions->SetScannerFrameEnabled = [&scannerFrameEnabled](TFormDBEdit&, bool enabled) {
        scannerFrameEnabled = enabled;
    };
    const QString editCaption = QStringLiteral("Bearbeite Datensatz R-1, erstellt am 05.03.2024 von meier");
    // The rows vary the inputs that decide between similar results. Document 2 has no file, so its
    // preview tab depends on the import file: "import of one" has none and shows two tabs, "import
    // of several" has one and shows the preview between them. The buttons for all items appear
    // with three items waiting but not with one. The SQL button needs both the right and an
    // installed window, which is why the search has three rows.
    const Case cases[] = {
        {.label = "edit", .mode = demEdit, .buttons = {"BtnOk", "BtnCancel"}, .okDefault = true, .caption = editCaption,
         .help = 1006,
         .tabs = {"TabShFile", "TabShPreview", "TabShDocVers", "TabShToDo", "TabShNote", "TabShProtocol"},
         .templateBox = 1},
        {.label = "edit a note", .mode = demEdit, .docID = 2, .buttons = {"BtnOk", "BtnCancel"}, .okDefault = true,
         .caption = QStringLiteral("Bearbeite Datensatz R-2, erstellt am 05.03.2024 von meier"), .help = 1006,
         .tabs = {"TabShFile", "TabShToDo", "TabShNote", "TabShProtocol"}},
        {.label = "insert", .mode = demInsert, .buttons = {"BtnOk", "BtnCancel"}, .okDefault = true,
         .caption = QStringLiteral("Neues Dokument"), .help = 1000, .tabs = {"TabShFile", "TabShNote"},
         .templateBox = 1},
        {.label = "import of one", .mode = demImport, .docID = 2, .waiting = 1, .buttons = {"BtnOk", "BtnImportNo"},
         .tabs = {"TabShFile", "TabShNote"}, .templateBox = 0},
        {.label = "import of several", .mode = demImport, .docID = 2, .waiting = 3, .importFile = true,
         .buttons = {"BtnOk", "BtnImportNo", "BtnImportAll", "BtnImpCancelAll"},
         .tabs = {"TabShFile", "TabShPreview", "TabShNote"}},
        {.label = "scanner", .mode = demTwainScan, .buttons = {"BtnOk", "BtnCancel"}, .okDefault = false,
         .caption = QStringLiteral("Dokument scannen"), .help = 1022, .tabs = {"TabShFile", "TabShScan", "TabShNote"},
         .active = QStringLiteral("TabShScan"), .templateBox = 0},
        {.label = "document camera", .mode = demSceyeScan, .buttons = {"BtnOk", "BtnCancel"}, .okDefault = false,
         .caption = QStringLiteral("Scannen mit Sceye-Dokumentenkamera"), .help = 9200,
         .tabs = {"TabShFile", "TabShScan", "TabShNote"}, .active = QStringLiteral("TabShScan")},
        {.label = "replace", .mode = demReplaceValues, .buttons = {"BtnOk", "BtnCancel", "BtnClearEdits"},
         .okDefault = true, .caption = QStringLiteral("Felder mehrerer Dokumente ersetzen"), .help = 320,
         .tabs = {"TabShFile", "TabShNote", "TabShProtocol"}, .templateBox = 1},
        {.label = "search", .mode = demSearchEx, .buttons = {"BtnOk", "BtnCancel", "BtnClearEdits"}, .okDefault = true,
         .caption = QStringLiteral("Erweiterte Suche"), .help = 1552,
         .tabs = {"TabShFile", "TabShNote", "TabShProtocol"}},
        {.label = "search with SQL", .mode = demSearchEx, .sqlAllowed = true,
         .buttons = {"BtnOk", "BtnCancel", "BtnClearEdits", "BtnMakeSQL"}, .okDefault = true,
         .caption = QStringLiteral("Erweiterte Suche"), .help = 1552,
         .tabs = {"TabShFile", "TabShNote", "TabShProtocol"}},
        {.label = "search with SQL but no SQL window", .mode = demSearchEx, .sqlAllowed = true, .sqlWindow = false,
         .buttons = {"BtnOk", "BtnCancel", "BtnClearEdits"}, .okDefault = true,
         .caption = QStringLiteral("Erweiterte Suche"), .help = 1552,
         .tabs = {"TabShFile", "TabShNote", "TabShProtocol"}},
        {.label = "mail merge", .mode = demMailMerge, .buttons = {"BtnOk", "BtnCancel"}, .okDefault = true,
         .caption = QStringLiteral("Serienbrief"), .help = 1000, .tabs = {"TabShFile", "TabShNote"}, .templateBox = 0},
    };
    // One dialog goes through all the rows in turn, so a row also fails when something of the
    // previous mode stays behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // From here to the showing the inputs are laid down; they have to be complete before
        // showIn, because the mode is set up from them during the showing.
        f.showDocument(c.docID);
        f.importer.count = c.waiting;
        form().ImportSourceFile = c.importFile ? f.file : QString();
        f.mainWindow.actions[QStringLiteral("ActSearchDefineSQL")] = {c.sqlAllowed, {}, {}};
        // The explicit TSqlQueryWindow gives both branches a common type, which a bare lambda and
        // nullptr do not have. An empty function stands for a window that is not installed.
        const TSqlQueryWindow previousSqlWindow = InstallSqlQueryWindow(
            c.sqlWindow ? TSqlQueryWindow([](QWidget*, const QStringList&) { return int(mrCancel); }) : nullptr);
        // The guard lives in the loop body, so the former window is back before the next row
        // installs its own.
        const auto restoreSqlWindow = qScopeGuard([&previousSqlWindow] { InstallSqlQueryWindow(previousSqlWindow); });
        // What a mode leaves alone must show the values from before.
        form().BtnOk->setDefault(c.okDefault ? !*c.okDefault : false);
        // An import changes neither caption nor help topic, so for its rows exactly these two
        // values must come back in the checks below. For the other rows they prove that the mode
        // replaced them.
        form().State.FFormCaption = QStringLiteral("vorher");
        form().State.FHelpContext = 4711;
        // The first tab is put in front, so the scan modes have to switch to TabShScan themselves
        // to pass.
        form().PageControl->setCurrentIndex(0);
        // Without this the value of the previous row would remain, and a showing that never calls
        // the hook could pass. An empty optional equals neither true nor false.
        scannerFrameEnabled.reset();
        f.showIn(c.mode);

        QStringList buttons = c.buttons;
        buttons << QStringLiteral("BtnHelp");
        EXPECT_EQ(f.shownButtons(), buttons);
        // The button started with the opposite of the expected value: a row with true began with
        // false, the scan rows with false began with true. A row without a value began with false
        // and must still have it.
        EXPECT_EQ(form().BtnOk->isDefault(), c.okDefault.value_or(false));
        // The hook must be called in every mode, with true for demTwainScan and with false for the
        // others, the document camera included.
        EXPECT_EQ(scannerFrameEnabled, std::optional<bool>(c.mode == demTwainScan));
        EXPECT_EQ(form().windowTitle(), c.caption.isEmpty() ? QStringLiteral("vorher") : c.caption);
        // Topics are collected over the whole test, so the list is emptied to leave just the one
        // from this click.
        f.helpTopics.clear();
        form().BtnHelp->click();
        EXPECT_EQ(f.helpTopics, QList<int>{c.help ? c.help : 4711});
        EXPECT_EQ(f.shownTabs(), c.tabs);
        EXPECT_EQ(f.activeTab(), c.active);
        if (c.templateBox >= 0) {
            EXPECT_EQ(!form().CoboxTemplate->isHidden(), c.templateBox == 1);
            EXPECT_EQ(!form().FieldCaptionTemplate->isHidden(), c.templateBox == 1);
        }
        EXPECT_EQ(!form().LabelFileImport->isHidden(), c.mode == demImport);
        // Both modes show the Protocol tab, but the history grid on it belongs to replacing; a
        // search hides the grid and keeps the tab.
        if (c.mode == demReplaceValues || c.mode == demSearchEx) {
            EXPECT_EQ(!form().cxDBGridDocPrtcl->isHidden(), c.mode == demReplaceValues);
        }
        EXPECT_TRUE(form().CoboxApplName->isEnabled());
        // Files can be dropped on the dialog just while a single document is edited or inserted.
        EXPECT_EQ(form().acceptDrops(), c.mode == demEdit || c.mode == demInsert);
    }
}

// Buttons stand from the left, 8 pixels apart; help at the right; a button in both lists shows.
TEST_F(FormDBEditTest, ArrangeButtons)
{
    f.showIn(demInsert);
    // The first list says what to show, the second what to hide. Cancel stands in the second alone
    // and goes; MakeSQL stands in both and stays, as showing wins.
    form().ArrangeButtons({TDBEditButton::Ok, TDBEditButton::ClearEdits, TDBEditButton::MakeSQL},
                          {TDBEditButton::Cancel, TDBEditButton::MakeSQL});
    EXPECT_EQ(f.shownButtons(), (QStringList{"BtnOk", "BtnClearEdits", "BtnMakeSQL", "BtnHelp"}));
    EXPECT_EQ(form().BtnOk->x(), 8);
    // Left margin, the width of the button before and the gap: with an OK button 75 pixels wide
    // this is 8 + 75 + 8 = 91.
    EXPECT_EQ(form().BtnClearEdits->x(), 8 + form().BtnOk->width() + 8);
    // QRect::right() is left + width - 1, so 1 is added to get the true edge. A button at 500 that
    // is 100 wide has right() 599 and ends at 600, which fits a panel 608 wide.
    EXPECT_EQ(form().BtnHelp->geometry().right() + 1, form().PanelButtons->contentsRect().width() - 8);
}

// A missing right does not keep the dialog from opening: OK is locked, a note with a help link
// appears and the caption changes to a bracketed view form. Showing the same dialog again with the
// right restored must undo the lock and the note.
TEST_F(FormDBEditTest, ADocumentTheUserMayNotEditIsOnlyShown)
{
    f.place.config.AllowEditAll = false;  // the document belongs to "meier"
    f.showIn(demEdit);
    EXPECT_FALSE(form().ActOK->isEnabled());
    EXPECT_FALSE(form().BtnOk->isEnabled());
    EXPECT_FALSE(form().LinkLabelReadOnly->isHidden());
    EXPECT_EQ(form().LinkLabelReadOnly->text(),
              QStringLiteral("Hinweis: Sie haben <a href=\"helpcontext:16901\">keine Berechtigung</a>, dieses Dokument "
                             "zu bearbeiten."));
    EXPECT_EQ(form().windowTitle(), QStringLiteral("[Ansicht Datensatz R-1, erstellt am 05.03.2024 von meier]"));
    // The signal is emitted directly in place of a click on the link; the main window must receive
    // the link text unchanged.
    emit form().LinkLabelReadOnly->linkActivated(QStringLiteral("helpcontext:16901"));
    EXPECT_EQ(f.mainWindow.calls, QStringList{"link helpcontext:16901"});

    f.place.config.AllowEditAll = true;
    f.showIn(demEdit);
    EXPECT_TRUE(form().ActOK->isEnabled());
    EXPECT_TRUE(form().LinkLabelReadOnly->isHidden());

    // Replacing values needs the document table, not the archive view.
    f.archive->SetDocTableSource(dtsDocArchive);
    // The user has the right to edit at this point, so the lock can come from the table source
    // alone.
    f.showIn(demReplaceValues);
    EXPECT_FALSE(form().ActOK->isEnabled());
    EXPECT_FALSE(form().LinkLabelReadOnly->isHidden());
    f.archive->SetDocTableSource(dtsDocument);
}

TEST_F(FormDBEditTest, AProtectedTabIsNeverShownAlsoNotAsStartTab)
{
    f.place.config.ProtectedControls = {QStringLiteral("FormDBEdit.PageControl.TabShNote=(zeAdmin)")};
    // The index counts all tabs from 0, hidden ones too. As 7 is protected, the dialog falls back
    // to the first tab, while 8 below is still found although fewer tabs are shown.
    SetDocEditTabIndex(7);  // the Notes tab
    f.showIn(demEdit);
    EXPECT_FALSE(f.shownTabs().contains(QStringLiteral("TabShNote")));
    EXPECT_EQ(f.activeTab(), QStringLiteral("TabShFile"));

    SetDocEditTabIndex(8);  // the Protocol tab
    f.showIn(demEdit);
    EXPECT_EQ(f.activeTab(), QStringLiteral("TabShProtocol"));
    // Help on the to-do tab is the to-do topic.
    form().PageControl->setCurrentWidget(form().TabShToDo);
    // Nothing was asked for help before in this test, so the list must hold this one topic.
    form().ActHelp->trigger();
    EXPECT_EQ(f.helpTopics, QList<int>{7000});
    // The start tab is program-wide; -1 is its value when none is chosen, and later tests expect
    // it.
    SetDocEditTabIndex(-1);
}

// An import profile whose help is a file: help opens that file, or topic 1000 when it is gone.
TEST_F(FormDBEditTest, HelpOfAnImportProfileIsItsFile)
{
    QStringList opened;
    const DesktopUrlOpener previous = InstallDesktopUrlOpener([&opened](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    f.showIn(demImport);
    // -1 sends the help to the file named beside it. The first trigger finds the file and opens
    // it; the second gets a path that does not exist and must fall back to the topic.
    form().State.FHelpContext = -1;
    form().State.FHelpContextFile = f.file;
    form().ActHelp->trigger();
    form().State.FHelpContextFile = f.file + QStringLiteral(".fehlt");
    form().ActHelp->trigger();
    // The opener holds a reference to the local list, so it has to be taken out before the list
    // goes.
    InstallDesktopUrlOpener(previous);
    EXPECT_EQ(opened, QStringList{f.file});
    EXPECT_EQ(f.helpTopics, QList<int>{1000});
}

// ---------------------------------------------------------------- preview tab

TEST_F(FormDBEditTest, PreviewTabHostsThePreviewOfTheRecordsFile)
{
    // Without this entry the command counts as locked, and the preview would show the lock text as
    // in the second half of the test.
    f.mainWindow.actions[QStringLiteral("ActDocPreview")] = {true, {}, {}};
    f.showIn(demEdit);
    EXPECT_FALSE(form().FrameZePreview->IsOnFormDBEdit()) << "initialised on the first showing of its tab";
    form().PageControl->setCurrentWidget(form().TabShPreview);
    EXPECT_TRUE(form().FrameZePreview->IsOnFormDBEdit());
    EXPECT_EQ(form().FrameZePreview->CurrFileName(), f.file);
    EXPECT_TRUE(form().FrameZePreview->LabelError()->isHidden());

    // An import shows the import file while the record has none; a hidden preview command locks it.
    f.mainWindow.actions.clear();
    f.showDocument(2);
    form().ImportSourceFile = f.file;
    f.showIn(demImport);
    form().PageControl->setCurrentWidget(form().TabShPreview);
    // The lock affects what is shown and not which file is chosen: the frame still knows the
    // import file's name while the label carries the message.
    EXPECT_EQ(form().FrameZePreview->CurrFileName(), f.file);
    EXPECT_EQ(form().FrameZePreview->LabelError()->text(),
              QStringLiteral("Diese Funktion wurde vom Administrator gesperrt."));
}

// ---------------------------------------------------------------- actions and closing

TEST_F(FormDBEditTest, EveryActionAsksTheScriptFirst)
{
    test::ScriptedSeams& ui = f.place.ui;
    ScriptEvents scripts(f.place.config);
    // Refuses the event for any action, so OK must stop before its own work and leave the dialog
    // open.
    scripts.cancel << QStringLiteral("OnExecuteAction");
    f.showIn(demSearchEx);
    form().ActOK->trigger();
    EXPECT_TRUE(form().isVisible()) << "the script cancelled OK";
    // The checks below read with value(), which gives an empty variant when an entry is missing,
    // so a script that was not asked leads to a failed check and not to a crash.
    ASSERT_EQ(scripts.raised.value(0), QStringLiteral("OnExecuteAction"));
    EXPECT_EQ(scripts.arguments.value(0).value(0).value<QObject*>(), &form());
    EXPECT_EQ(scripts.arguments.value(0).value(1).value<QObject*>(), form().ActOK);
    // A refused action must stay usable, as the next step triggers the same one again.
    EXPECT_TRUE(form().ActOK->isEnabled());

    scripts.cancel.clear();
    form().ActOK->trigger();
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(form().ModalResult(), mrOk);
    // The close query comes after the action's own event, and its single argument is the mode as
    // an int.
    EXPECT_EQ(scripts.raised.last(), QStringLiteral("FormDBEdit.OnCloseQuery"));
    EXPECT_EQ(scripts.arguments.last(), QVariantList{int(demSearchEx)});
    EXPECT_TRUE(ui.dialogs().empty());
}

// The buttons' and keys' results: Esc takes the visible cancel button, the window's close box
// gives mrCancel; a close-query script may refuse.
TEST_F(FormDBEditTest, ModalResultsOfButtonsKeysAndCloseBox)
{
    struct Case {
        // The action is kept as a function, so that clicks, Esc and the close box share one loop
        // although they take different ways into the dialog.
        const char* label;
        TDBEditMode mode;
        std::function<void(TFormDBEdit&)> close;
        int result;
    };
    // reject() stands for Esc. In an edit it finds the cancel button and gives mrCancel; in an
    // import the discard button stands in its place and it gives mrNo. close() does not look at
    // the buttons and gives mrCancel in an import as well.
    const Case cases[] = {
        {"cancel button", demEdit, [](TFormDBEdit& form) { form.BtnCancel->click(); }, mrCancel},
        {"discard button", demImport, [](TFormDBEdit& form) { form.BtnImportNo->click(); }, mrNo},
        {"Esc with a cancel button", demEdit, [](TFormDBEdit& form) { form.reject(); }, mrCancel},
        {"Esc in an import", demImport, [](TFormDBEdit& form) { form.reject(); }, mrNo},
        {"close box in an import", demImport, [](TFormDBEdit& form) { form.close(); }, mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The row before closed the dialog, so it has to be shown again each time.
        f.showIn(c.mode);
        c.close(form());
        EXPECT_FALSE(form().isVisible());
        EXPECT_EQ(form().ModalResult(), c.result);
    }

    // Created after the loop, so the rows above run without a script and the refusal touches just
    // this last showing.
    ScriptEvents scripts(f.place.config);
    scripts.cancel << QStringLiteral("FormDBEdit.OnCloseQuery");
    f.showIn(demMailMerge);
    form().close();
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(scripts.arguments.last(), QVariantList{int(demMailMerge)});
}

TEST_F(FormDBEditTest, ClosingAScanWithPagesAsksAndAScriptCannotOverrule)
{
    Extensions extensions;
    // A page count above zero is what makes closing a scan ask; the document camera test uses 1
    // and is asked as well.
    extensions->ScanPageCount = [](TFormDBEdit&) { return 2; };
    extensions->ScanOK = [](TFormDBEdit&) { return mrOk; };
    ScriptEvents scripts(f.place.config);
    f.showIn(demTwainScan);

    f.place.ui.answer(mrNo);
    form().close();
    EXPECT_TRUE(form().isVisible());
    // An ASSERT is needed here, because front() on an empty list is undefined.
    ASSERT_EQ(f.place.ui.dialogs().size(), 1u);
    const TaskDialogRequest& question = f.place.ui.dialogs().front();
    EXPECT_EQ(question.title, QStringLiteral("Verwerfen?"));
    EXPECT_EQ(question.text, QStringLiteral("Möchten Sie das Fenster schließen ohne die Änderungen zu speichern?"));
    EXPECT_EQ(question.dialogName, QStringLiteral("TFormDBEdit.FormCloseQuery Twain"));
    EXPECT_EQ(question.type, TMsgDlgType::mtWarning);
    EXPECT_EQ(scripts.raised, QStringList{"FormDBEdit.OnCloseQuery"}) << "raised also when refused";

    f.place.ui.answer(mrYes);
    form().close();
    EXPECT_FALSE(form().isVisible());
    // Discarding the pages gives mrCancel, although the reply to the question was mrYes.
    EXPECT_EQ(form().ModalResult(), mrCancel);

    // Accepting the scan asks nothing.
    f.showIn(demTwainScan);
    form().ActOK->trigger();
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(form().ModalResult(), mrOk);
    // The two questions are the ones answered with No and Yes above, so accepting the scan added
    // none.
    EXPECT_EQ(f.place.ui.dialogs().size(), 2u);
}

// Once the user switched the question off, closing a scan with pages discards them without it.
TEST_F(FormDBEditTest, ASwitchedOffDiscardQuestionLetsTheScanClose)
{
    Extensions extensions;
    extensions->ScanPageCount = [](TFormDBEdit&) { return 1; };
    // The user's choices go to the user's settings file of a terminal server.
    f.place.config.TerminalServerMode = true;
    f.place.config.FUserSettingsPath = f.place.dir.filePath(QStringLiteral("User")) + u'/';
    QDir().mkpath(f.place.config.FUserSettingsPath);
    const QString root = RegistryRoot;
    // The root is program-wide, so the former one is kept and set back at the end; the choice made
    // here is stored apart from the real settings.
    SetRegistryRoot(QStringLiteral("SOFTWARE\\Test\\Zevara\\"));

    f.showIn(demSceyeScan);
    // The second argument ticks the box that switches the question off. The reply itself is still
    // No, so this first close leaves the dialog open.
    f.place.ui.answer(mrNo, true);
    form().close();
    EXPECT_TRUE(form().isVisible());
    // No reply is prepared: the question must not come again, and the count below stays at one.
    form().close();
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(f.place.ui.dialogs().size(), 1u);
    SetRegistryRoot(root);
}

TEST_F(FormDBEditTest, FaxAndWatchedFolderImportsAskTheImportRules)
{
    Extensions extensions;
    QList<int> asked;
    // Returning false refuses the closing, and the noted result shows that the rules are told
    // which button was pressed.
    extensions->ImportCloseQuery = [&asked](TFormDBEdit&, int result) {
        asked << result;
        return false;
    };
    // Fax and watched folder are refused and leave the dialog open. A pasted file is not put to
    // the rules, so it closes, and just two results are noted.
    for (const TImpSource source : {ipsFax, ipsDirWatch, ipsFilePaste}) {
        form().ImportSource = source;
        f.showIn(demImport);
        form().BtnImportNo->click();
        EXPECT_EQ(form().isVisible(), source != ipsFilePaste);
    }
    EXPECT_EQ(asked, (QList<int>{mrNo, mrNo}));
}

TEST_F(FormDBEditTest, ClosingClearsTheImportSettingAndSwitchesTheSchedulerGridOff)
{
    // The profile lives on the stack and the dialog merely borrows its address, so closing must
    // clear the pointer without deleting the object.
    TCustomImportSetting profile;
    form().ImportSetting = &profile;
    f.showIn(demEdit);
    EXPECT_TRUE(form().CloseWithResult(mrCancel));
    EXPECT_EQ(form().ImportSetting, nullptr);
    EXPECT_TRUE(f.mainWindow.calls.contains(QStringLiteral("scheduler off")));
    // The value -1 means that no sequence of steps is running.
    EXPECT_EQ(ExitStep, -1) << "the steps of closing are left behind the closing";
}

TEST_F(FormDBEditTest, AnErrorWhileClosingIsShownAndTheDialogStillCloses)
{
    Extensions extensions;
    int stepSeen = 0;
    // The step is noted before the throw, so the test can tell at which checkpoint the closing was
    // when the error came.
    extensions->ClearScanFrames = [&stepSeen](TFormDBEdit&) {
        stepSeen = ExitStep;
        throw EZeError(QStringLiteral("Seitenliste kaputt"));
    };
    TCustomImportSetting profile;
    form().ImportSetting = &profile;
    f.showIn(demSceyeScan);
    // This reply is for the box that reports the error; closing the scan asks nothing here, as the
    // recorded texts confirm.
    f.place.ui.answer(mrOk);
    EXPECT_TRUE(form().CloseWithResult(mrCancel));
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(stepSeen, 2013);
    EXPECT_EQ(f.dialogTexts(), QStringList{"Seitenliste kaputt"});
    // Clearing the setting comes later in the sequence than the scan frames, so the pointer is
    // still there, unlike after an undisturbed closing.
    EXPECT_EQ(form().ImportSetting, &profile) << "the steps after the error are skipped";
    EXPECT_EQ(ExitStep, -1);
}

TEST_F(FormDBEditTest, ImportFileOperationIsTheCheckOfTheFileNameMenu)
{
    // Has to come first: once an operation has been set, one of the menu entries is ticked and the
    // getter no longer fails.
    EXPECT_EQ(test::errorOf([this] { form().GetImpFileOperation(); }),
              QStringLiteral("TFormDBEdit.GetImpFileOperation, FileOperation not set"));
    // The loop ends with ifoNone, so afterwards the Leave entry must be ticked and the tick of
    // Copy, set in the first round, must be gone.
    for (const TImpFileOperation operation : {ifoCopy, ifoMove, ifoNone}) {
        form().SetImpFileOperation(operation);
        EXPECT_EQ(form().GetImpFileOperation(), operation);
    }
    EXPECT_TRUE(form().PopupImpFileLeave->isChecked());
    EXPECT_FALSE(form().PopupImpFileCopy->isChecked());
    // The cast passes the compiler, so the setter itself has to refuse a value that it does not
    // know.
    EXPECT_EQ(test::errorOf([this] { form().SetImpFileOperation(TImpFileOperation(7)); }),
              QStringLiteral("TFormDBEdit.SetImpFileOperation, unknown FileOperation"));
}

// ---------------------------------------------------------------- layout

class FormDBEditLayoutTest : public FormDBEditTest {
protected:
    // Writes a layout file with controls for the main panel and the Other tab, and a user settings
    // file with a stored image format. Neither is loaded here: a test calls LoadLayout or lets a
    // first showing do it.
    void SetUp() override
    {
        FormDBEditTest::SetUp();
        // The trailing slash belongs to the path, because file names such as FormDBEdit.ini are
        // appended to it directly.
        userFolder = f.place.dir.filePath(QStringLiteral("User")) + u'/';
        QDir().mkpath(userFolder);
        // The provider captures this fixture and reads userFolder on each call, so a test sees the
        // folder's current value.
        m_previousEnvironment = InstallFormEnvironmentProvider([this]() -> std::optional<TFormEnvironment> {
            TFormEnvironment environment;
            environment.userSettingsPath = userFolder;
            environment.computerName = QStringLiteral("PC");
            return environment;
        });
        layoutFile = f.place.layoutFile(QStringLiteral("Archiv.lay"));
        // The values stay in memory until UpdateFile writes them, so that call must come before
        // any test loads the file.
        TMemIniFile layout(layoutFile);
        layout.WriteString(QStringLiteral("FormDBEdit.PanelMainFields"), QStringLiteral("ZeLayCompo_MainFields1"),
                           QStringLiteral("TLabel,1,8,40,80,17,,Doc,name"));
        layout.WriteString(QStringLiteral("FormDBEdit.PanelMainFields"), QStringLiteral("ZeLayCompo_MainFields2"),
                           QStringLiteral("TDBEdit,110,96,40,150,21,,Doc,name"));
        layout.WriteString(QStringLiteral("FormDBEdit.TabShOther"), QStringLiteral("ZeLayCompo_Other1"),
                           QStringLiteral("TDBEdit,110,8,8,150,21,,Doc,lastremark"));
        // The second value, 145, is the control's tag, by which a test finds the contact lookup
        // again on the built panel.
        layout.WriteString(QStringLiteral("FormDBEdit.TabShOther"), QStringLiteral("ZeLayCompo_Other2"),
                           QStringLiteral("TcxDBLookupComboBox,145,8,40,150,21,,Doc,contactguid"));
        // The size differs on purpose of the test from the 620 by 528 of a new dialog, so a loaded
        // layout can be told from an unloaded one.
        layout.WriteString(QStringLiteral("FormDBEdit"), QStringLiteral("Width"), QStringLiteral("700"));
        layout.WriteString(QStringLiteral("FormDBEdit"), QStringLiteral("Height"), QStringLiteral("560"));
        layout.WriteString(QStringLiteral("DesignedPixelsPerInch"), QStringLiteral("FormDBEdit"), QStringLiteral("96"));
        layout.UpdateFile();
        TMemIniFile settings(userFolder + QStringLiteral("FormDBEdit.ini"));
        settings.WriteString(QStringLiteral("Edit.Text"), QStringLiteral("CoBoxImageFormat.Text"),
                             QStringLiteral("TIFF (*.tif)"));
        settings.UpdateFile();
    }
    // The provider refers to this fixture, so it has to be taken out before the fixture is
    // destroyed.
    void TearDown() override { InstallFormEnvironmentProvider(m_previousEnvironment); }

    QString userFolder;
    QString layoutFile;

private:
    FormEnvironmentProvider m_previousEnvironment;
};

TEST_F(FormDBEditLayoutTest, LoadLayoutBuildsThePanelsAndReadsTheScanSettings)
{
    ScriptEvents scripts(f.place.config);
    form().LoadLayout(layoutFile);
    EXPECT_EQ(form().LayoutPanelMainFields->Controls().size(), 3) << "the two layout controls and the type box";
    EXPECT_TRUE(form().LayoutPanelDrawing->Controls().isEmpty());
    EXPECT_EQ(form().LayoutPanelOther->Controls().size(), 2);
    const int monitor = form().LayoutPanelMainFields->MonitorPixelsPerInch;
    // The stored size is scaled from the 96 pixels per inch of the design to the monitor's. At 96
    // it stays 700 by 560; at 144 it becomes 1050 by 840.
    EXPECT_EQ(form().size(), QSize(ScaleByPPI(700, monitor, 96), ScaleByPPI(560, monitor, 96)));
    EXPECT_EQ(form().State.FNormalFormSize.Width, form().width());
    EXPECT_EQ(form().State.FLastImageFormat, QStringLiteral("TIFF (*.tif)"));
    // The settings file has no entry for the scan type, so this value is the default and not a
    // stored one.
    EXPECT_EQ(form().State.FLastScanAppl, QStringLiteral("PDF")) << "the type registered for pdf";
    EXPECT_EQ(scripts.raised, QStringList{"FormDBEdit.AfterLoadLayout"});

    // A filled panel shows its tab; the mail merge keeps the contact lookups shut.
    f.showIn(demInsert);
    // The Drawing panel got no controls from the layout, so its tab stays hidden while the filled
    // Other tab appears.
    EXPECT_EQ(f.shownTabs(), (QStringList{"TabShFile", "TabShNote", "TabShOther"}));
    f.showIn(demMailMerge);
    QWidget* lookup = nullptr;
    // The panel is searched by tag, because the order of its controls is not promised by the test.
    for (QWidget* control : form().LayoutPanelOther->Controls())
        if (LayoutTag(control) == 145)
            lookup = control;
    ASSERT_NE(lookup, nullptr);
    EXPECT_FALSE(lookup->isEnabled());
    // Closing has to give the lookups back, or they would stay shut in the next mode.
    form().CloseWithResult(mrCancel);
    EXPECT_TRUE(lookup->isEnabled());

    // A showing starts from the size after the load.
    form().resize(800, 800);
    f.showIn(demInsert);
    EXPECT_EQ(form().width(), form().State.FNormalFormSize.Width);

    form().State.FLastScanAppl = QStringLiteral("Text");
    form().DestroyLayout();
    // Objects released with deleteLater go when their deferred-delete event is handled. No event
    // loop runs here, so the events are sent by hand before the panel is counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form().LayoutPanelOther->Controls().isEmpty());
    // Opened anew from disk, so the check proves that DestroyLayout wrote the file and did not
    // just change values in memory.
    const TMemIniFile settings(userFolder + QStringLiteral("FormDBEdit.ini"));
    EXPECT_EQ(settings.ReadString(QStringLiteral("Edit.Text"), QStringLiteral("ScanApplication"), {}),
              QStringLiteral("Text"));
    EXPECT_EQ(settings.ReadString(QStringLiteral("Edit.Text"), QStringLiteral("CoBoxImageFormat.Text"), {}),
              QStringLiteral("TIFF (*.tif)"));
}

TEST_F(FormDBEditLayoutTest, TheFirstShowingLoadsTheArchivesLayout)
{
    // The configuration names the file and SearchLayoutFile takes it over into the archive; both
    // must be done before the dialog's first showing looks for it.
    f.place.config.LayoutFile = layoutFile;
    f.archive->SearchLayoutFile();
    ASSERT_EQ(f.archive->LayoutFileName(), layoutFile);
    TFormDBEdit fresh(TFormDBEditDatabases{f.archive.get(), &f.place.applDB, nullptr});
    // Data set and mode must be in place before show(), which sets the dialog up from them.
    fresh.DBEditDataSource.SetDataSet(&f.archive->QueryDoc());
    fresh.DBEditMode = demInsert;
    fresh.show();
    EXPECT_EQ(fresh.LayoutPanelOther->Controls().size(), 2);
    EXPECT_FALSE(fresh.State.FFirstShow);
    EXPECT_EQ(fresh.State.FLastImageFormat, QStringLiteral("TIFF (*.tif)")) << "the stored settings survive";
    // The file is checked besides the dialog's state, since DestroyLayout writes the settings and
    // the blanks of a new dialog must not replace the stored values.
    const TMemIniFile settings(userFolder + QStringLiteral("FormDBEdit.ini"));
    EXPECT_EQ(settings.ReadString(QStringLiteral("Edit.Text"), QStringLiteral("CoBoxImageFormat.Text"), {}),
              QStringLiteral("TIFF (*.tif)"));
    fresh.CloseWithResult(mrCancel);
}

// A layout that fails on the first showing is reported, and the showing still sets the dialog up.
TEST_F(FormDBEditLayoutTest, ALayoutErrorOnTheFirstShowingLeavesTheSetUpComplete)
{
    f.place.config.LayoutFile = layoutFile;
    f.archive->SearchLayoutFile();
    Extensions extensions;
    // This hook runs while the layout is loaded, so throwing here breaks the first showing in the
    // middle of its work.
    extensions->HookExitEvents = [](TFormDBEdit&) { throw EZeError(QStringLiteral("Layout kaputt")); };
    ScriptEvents scripts(f.place.config);
    TFormDBEdit fresh(TFormDBEditDatabases{f.archive.get(), &f.place.applDB, nullptr});
    fresh.DBEditDataSource.SetDataSet(&f.archive->QueryDoc());
    fresh.DBEditMode = demInsert;
    f.place.ui.answer(mrOk);
    fresh.show();
    EXPECT_EQ(f.dialogTexts(), QStringList{"Layout kaputt"});
    // The first showing counts as done in spite of the error, and caption and buttons below show
    // that the set-up of the mode still ran.
    EXPECT_FALSE(fresh.State.FFirstShow);
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("Neues Dokument"));
    EXPECT_FALSE(fresh.BtnOk->isHidden());
    fresh.CloseWithResult(mrCancel);
}

// While the designer works on a panel, every other tab and the main panel are shut and the
// dialog cannot be closed, also when a close-query script allows it; ending the designer
// closes the dialog and gives everything back.
TEST_F(FormDBEditLayoutTest, LayoutDesignKeepsTheDialogOpenWhileTheDesignerWorks)
{
    form().LoadLayout(layoutFile);
    ScriptEvents scripts(f.place.config);
    // The panel has to be loaded and chosen before the showing, which opens the designer on it.
    form().LayoutDesignerPanel = form().LayoutPanelOther;
    // Puts the dialog at a known place to the right, so the check below can see that it was moved
    // left from 300.
    form().move(300, 0);
    f.showIn(demLayDesign);
    TFormLayoutDesigner* designer = FormLayoutDesigner();
    ASSERT_TRUE(designer && designer->isVisible());
    EXPECT_EQ(designer->CurrLayoutPanel, form().LayoutPanelOther);
    // In the middle of the screen's height, moved left to make room for the designer.
    const QRect space = form().screen()->availableGeometry();
    // Half of the free height goes above the window: with a screen space from 0 to 1040 and a
    // frame 600 high, the top is at (1040 - 600) / 2 = 220.
    EXPECT_EQ(form().frameGeometry().top(), space.top() + (space.height() - form().frameGeometry().height()) / 2);
    EXPECT_LT(form().frameGeometry().left(), 300);
    EXPECT_EQ(f.shownButtons(), QStringList{"BtnHelp"});
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Layout bearbeiten"));
    // The Drawing tab shows here although its panel is empty; in other modes an empty panel hides
    // its tab.
    EXPECT_EQ(f.shownTabs(), (QStringList{"TabShFile", "TabShDrawing", "TabShNote", "TabShOther"}));
    EXPECT_EQ(f.activeTab(), QStringLiteral("TabShOther"));
    EXPECT_TRUE(form().TabEnabled(TDBEditTab::Other));
    EXPECT_FALSE(form().TabEnabled(TDBEditTab::File));
    EXPECT_FALSE(form().LayoutPanelMainFields->isEnabled());
    EXPECT_TRUE(form().SplitterLayoutPanels->isHidden());

    f.place.ui.answer(mrOk);
    form().close();
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(f.dialogTexts(), QStringList{"Beenden Sie bitte den Layout-Designer, um das Fenster zu schließen."});
    EXPECT_EQ(f.place.ui.beeps(), 1);
    EXPECT_EQ(scripts.raised, QStringList{"FormDBEdit.OnCloseQuery"});

    // Ending the designer by its cancel button asks for confirmation, so the reply has to be ready
    // before the click.
    f.place.ui.answer(mrYes);
    designer->BtnCancelClick();
    EXPECT_FALSE(designer->isVisible());
    EXPECT_FALSE(form().isVisible());
    EXPECT_TRUE(form().TabEnabled(TDBEditTab::File));
    EXPECT_TRUE(form().LayoutPanelMainFields->isEnabled());

    // The main panel keeps its height in the layout: its splitter shows, every tab is shut.
    form().LayoutDesignerPanel = form().LayoutPanelMainFields;
    f.showIn(demLayDesign);
    EXPECT_FALSE(form().SplitterLayoutPanels->isHidden());
    EXPECT_FALSE(form().TabEnabled(TDBEditTab::Other));
    EXPECT_TRUE(form().LayoutPanelMainFields->isEnabled());
    f.place.ui.answer(mrYes);
    designer->BtnCancelClick();
    EXPECT_FALSE(form().isVisible());
    // The designer is one for the whole program, so it is freed here and does not reach the next
    // test.
    FreeFormLayoutDesigner();

    // The next mode hides the splitter and leaves no gap above the tabs.
    f.showIn(demInsert);
    EXPECT_TRUE(form().SplitterLayoutPanels->isHidden());
    // The tabs start exactly where the main panel ends, so the hidden splitter takes up no height.
    EXPECT_EQ(form().PageControl->y(), form().LayoutPanelMainFields->height());
}

TEST_F(FormDBEditLayoutTest, TheFormSizeAnswersThePanels)
{
    form().LoadLayout(layoutFile);
    bool resized = false;
    // The panel's callbacks are called directly, as the panel itself would; the answer comes back
    // through the reference parameter.
    form().LayoutPanelMainFields->OnGetIsFormResized(*form().LayoutPanelMainFields, resized);
    EXPECT_TRUE(resized) << "the layout's size differs from the designed one";
    form().LayoutPanelMainFields->OnResetFormSize(*form().LayoutPanelMainFields);
    EXPECT_EQ(form().size(), QSize(620, 528));
    // The variable still holds true from the first call, so the check below also proves that the
    // callback writes false and does not leave its argument alone.
    form().LayoutPanelMainFields->OnGetIsFormResized(*form().LayoutPanelMainFields, resized);
    EXPECT_FALSE(resized);
}

// The version grid takes its stored layout when its versions first load (before, it has no
// columns), keeps it on later loads and stores it when the dialog goes.
TEST_F(FormDBEditLayoutTest, TheVersionGridKeepsItsStoredLayout)
{
    // The stored layout hides "Name" and shows every other column.
    f.mainWindow.storedLayout = [](QAbstractItemView* view) {
        auto* grid = static_cast<QTableView*>(view);
        // A grid without a model has no columns to set.
        if (!grid->model())
            return;
        // Each column is set explicitly, shown or hidden, so columns that the caption set-up had
        // hidden come back as well.
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            grid->setColumnHidden(column, grid->model()->headerData(column, Qt::Horizontal).toString() == u"Name");
    };
    f.mainWindow.calls.clear();
    // Held by a pointer, so that the test decides when the dialog goes and can look at the calls
    // made by its destruction alone.
    auto other = std::make_unique<TFormDBEdit>(TFormDBEditDatabases{f.archive.get(), &f.place.applDB, nullptr});
    EXPECT_TRUE(f.mainWindow.calls.isEmpty()) << f.mainWindow.calls.join(u',').toStdString();
    for (const int docID : {1, 2}) {
        SCOPED_TRACE(docID);
        f.archive->SelectDocVersions(docID, nullptr);
        const QStringList shown = shownColumns(*other->cxDBGridDocVers);
        EXPECT_FALSE(shown.contains(QStringLiteral("Name")));
        EXPECT_TRUE(shown.contains(QStringLiteral("Version")));
        // The caption set-up alone shows five columns, which would be four without Name. More than
        // five proves that the stored layout has the last word.
        EXPECT_GT(shown.size(), 5) << "the columns the captions leave out show too";
    }
    // Two loads, but one restore: the second load keeps the columns as they are, so changes made
    // by the user between loads are not lost.
    EXPECT_EQ(f.mainWindow.calls, QStringList{"restore cxDBGridDocVers FormDBEdit-tvDBGridDocVers.grd"});
    f.mainWindow.calls.clear();
    other.reset();
    EXPECT_EQ(f.mainWindow.calls, (QStringList{"store cxDBGridToDo FormDBEdit-tvTodo.grd",
                                               "store cxDBGridDocVers FormDBEdit-tvDBGridDocVers.grd"}));
}

// A version grid that never held versions has no layout to store: its stored file stays.
TEST_F(FormDBEditLayoutTest, AVersionGridNeverLoadedLeavesItsStoredLayout)
{
    f.mainWindow.calls.clear();
    auto other = std::make_unique<TFormDBEdit>(TFormDBEditDatabases{f.archive.get(), &f.place.applDB, nullptr});
    other.reset();
    EXPECT_EQ(f.mainWindow.calls, QStringList{"store cxDBGridToDo FormDBEdit-tvTodo.grd"});
    // Destroying leaves the step counter at rest too, just as closing does.
    EXPECT_EQ(ExitStep, -1);
}

// Destroying walks its steps in order and frees the number menu the dialog owns.
TEST_F(FormDBEditTest, DestroyingPassesItsCheckpointsInOrder)
{
    QList<int> steps;
    const TExitStepWatcher previous = InstallExitStepWatcher([&steps](int step) { steps << step; });
    auto other = std::make_unique<TFormDBEdit>(TFormDBEditDatabases{f.archive.get(), &f.place.applDB, nullptr});
    // A QPointer turns null when its object is deleted, so the test can prove the deletion without
    // touching freed memory.
    QPointer<QMenu> numberMenu = new QMenu;
    other->State.PopupCreateDocNumber.reset(numberMenu);
    other.reset();
    // The watcher refers to the local list, so it is put back before the list goes out of scope.
    InstallExitStepWatcher(previous);
    EXPECT_EQ(steps, (QList<int>{2101, 2102, 2103, 2104, 2105, 2106, 2107, 2108, 2109, 2199}));
    EXPECT_TRUE(numberMenu.isNull());
}

// ---------------------------------------------------------------- the program's dialog

TEST_F(FormDBEditTest, TheProgramsDialogIsKnownUntilItGoes)
{
    // Creating the program's dialog fills in the extensions for the whole program; this object
    // takes them out again after the test.
    Extensions extensions;
    auto programs = CreateFormDBEdit();
    // FormDBEdit() hands out the address without owning it, and it must become null when the owner
    // deletes the dialog.
    EXPECT_EQ(FormDBEdit(), programs.get());
    EXPECT_TRUE(extensions->UpdateFieldControls && extensions->SetupImport) << "with its field rules and imports";
    programs.reset();
    EXPECT_EQ(FormDBEdit(), nullptr);
}

TEST(FormDBEditInstallPoints, RegisteredAndRoundTrip)
{
    ASSERT_TRUE(kPointsRegistered);
    test::ExpectInstallPointsRoundTrip();
    // An entry gives the name of a point, a step that changes it, and a check that it is back in
    // its untouched state: the start tab is set to 3 and must read -1 again. Where a point has no
    // getter, the check installs an empty value and looks at the former one it gets back. The main
    // window double is static, because its address is still installed after the lambda returns.
    test::ExpectGuardNamesAndRestores({
        {"FormDBEditExtensions", [] { FormDBEditExtensions().ScanOK = [](TFormDBEdit&) { return 1; }; },
         [] { return !FormDBEditExtensions().ScanOK; }},
        {"DocEditTabIndex", [] { SetDocEditTabIndex(3); }, [] { return DocEditTabIndex() == -1; }},
        {"TemplateEditDialog", [] { InstallTemplateEditDialog([](QWidget*, TApplDatabase&) { return 1; }); },
         [] { return !InstallTemplateEditDialog({}); }},
        {"ScanFrameFactories", [] { ScanFrameFactories().GetConfiguredOcrTime = [] { return QDateTime(); }; },
         [] { return !ScanFrameFactories().GetConfiguredOcrTime; }},
        {"FormDBEditMainWindow", [] { static test::MainWindowDouble window; InstallFormDBEditMainWindow(&window); },
         [] { return FormDBEditMainWindow() == nullptr; }},
    });
}

}  // namespace
}  // namespace zv
