// Unit: search_layouts (an archive's layout file loaded into the main window) and its wiring in
// the window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QSplitter>
#include <QSplitterHandle>
#include <QToolBar>

#include "database/module_hooks.h"
#include "forms/form_db_edit.h"
#include "foundation/form_environment.h"
#include "forms/layout_panel.h"
#include "forms/search_values.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/ze_error.h"
#include "mainwindow/databases/search_layouts.h"
#include "tests/mainwindow/search_window_support.h"

namespace zv {
namespace {

using test::Engine;
using test::SearchFieldsSection;

// The dock is resized only for a lowest edge above 24 and below 400, and then to that edge plus
// 12: 25 gives 37, 399 gives 411. The site must also have room: an edge of 100 needs 112 pixels,
// which a site of 152 refuses and one of 153 allows, so in this case more than 40 pixels must
// remain.
TEST(SearchLayouts, DockClientHeightByLowestControl)
{
    const struct {
        int bottom;
        int site;
        int height;  // -1: unchanged
    } cases[] = {
        {0, 600, -1},  {24, 600, -1}, {25, 600, 37},   {100, 600, 112},
        {399, 600, 411}, {400, 600, -1}, {100, 151, -1}, {100, 152, -1}, {100, 153, 112},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchDockClientHeight(c.bottom, c.site), c.height) << c.bottom << " in " << c.site;
}

// Only a suffix after the last slash is replaced. The dot in the folder name /a.b is not taken for
// one, so a file without suffix gets .dck appended.
TEST(SearchLayouts, DockingLayoutNameBesideTheLayoutFile)
{
    EXPECT_EQ(DockingLayoutFileName(QStringLiteral("/a/Archiv.lay")), QStringLiteral("/a/Archiv.dck"));
    EXPECT_EQ(DockingLayoutFileName(QStringLiteral("/a.b/Archiv")), QStringLiteral("/a.b/Archiv.dck"));
}

// Fixture on SQLite. The fatal assertion in SetUp keeps a test body from running without the
// window and archive, which the bodies use unchecked.
class SearchLayoutWindow : public test::SearchWindowTest {
protected:
    SearchLayoutWindow() : SearchWindowTest(Engine::SQLite) {}
    void SetUp() override { ASSERT_TRUE(setUpWindow()); }

    // The number before the underscore of the key returns as the second entry of the line; the
    // next four are left, top, width and height. Thus 10_1 at top 56 with height 21 ends at 77.
    // The last entry names the field: project occurs in a label and in a combo box, and nofield
    // has no definition.
    const QList<std::pair<const char*, const char*>> kSearchLines = {
        {"1_1", "TLabel,1,8,8,80,17,,Doc,project"},
        {"50_1", "TTreeComboBox,50,96,8,150,21,,Doc,project"},
        {"30_1", "TComboBox,30,96,32,150,21,,Doc,category"},
        {"10_1", "TEdit,10,96,56,150,21,,Doc,name"},
        {"10_2", "TEdit,10,96,80,150,21,,Doc,nofield"},
    };
};

// The panels' settings after a load, the project control, the preview with its splitter, the
// layout hint and the script event.
TEST_F(SearchLayoutWindow, LoadSetsThePanelsUp)
{
    archivePlace.config.AllowEventScripting = true;
    QStringList events;
    const TEventScriptCaller previous = InstallEventScriptCaller([&](const QString& name, const QVariantList& args) {
        events << name + QStringLiteral("/%1").arg(args.size());
        return TEventScriptResult{};
    });
    // Declared after events, so the previous caller is back before the list the lambda refers to
    // is destroyed.
    const auto restore = qScopeGuard([&] { InstallEventScriptCaller(previous); });

    // The pass without preview comes first, so the second one has to bring the panel and its
    // splitter handle back.
    for (const bool withPreview : {false, true}) {
        SCOPED_TRACE(withPreview);
        events.clear();
        QList<test::LayoutSectionLines> sections{SearchFieldsSection(kSearchLines)};
        sections << test::LayoutSectionLines{
            QStringLiteral("FormPreview.LayoutPanelPreview"),
            withPreview ? QList<std::pair<QString, QString>>{{QStringLiteral("ZeLayCompo_Preview_101_1"),
                                                              QStringLiteral("TDBText,101,8,8,150,17,,Doc,name")}}
                        : QList<std::pair<QString, QString>>{}};
        const QString file = writeLayout(sections);
        window->LoadLayout(file);

        TLayoutPanel& search = *window->LayoutPanelSearchFields;
        EXPECT_EQ(search.IniSection, QStringLiteral("FormMain.PanelSearchFields"));
        EXPECT_EQ(search.LayoutPanelType, lptSearchFields);
        EXPECT_EQ(search.LayoutDataSource, ldsDocument);
        EXPECT_EQ(HelpContextOf(&search), 1550);
        EXPECT_EQ(search.toolTip(),
                  QStringLiteral("Geben Sie Daten in die Suchfelder ein, um die Dokumenttabelle zu filtern"));
        EXPECT_EQ(search.LayoutFileName, file);
        EXPECT_EQ(search.ArchivstatusIniName, path(QStringLiteral("User/maria/dbstatus.ini")));
        EXPECT_TRUE(search.RegistryPath.endsWith(QStringLiteral("Edit.Text\\FormZeMain\\SearchFields")));
        EXPECT_EQ(search.LastLoad().DBFileName, archive->DBFileName());
        EXPECT_EQ(search.LastLoad().SearchOR, archivePlace.config.SearchOR);
        EXPECT_EQ(search.LastLoad().DropDownCount, archivePlace.config.DropDownCount);
        ASSERT_NE(control("50_1"), nullptr);
        // Label 1_1 also names the project field; the control that takes input is the one
        // expected.
        EXPECT_EQ(window->ProjectSearchField(), control("50_1"));
        EXPECT_EQ(control("10_2"), nullptr) << "a field without definition makes no control";

        TLayoutPanel& preview = *window->LayoutPanelPreview;
        EXPECT_EQ(preview.IniSection, QStringLiteral("FormPreview.LayoutPanelPreview"));
        EXPECT_EQ(preview.LayoutPanelType, lptShowFields);
        EXPECT_TRUE(preview.UnvisibleIfEmpty);
        EXPECT_TRUE(preview.AutoAlign);
        EXPECT_TRUE(preview.StorePanelHeight);
        EXPECT_EQ(preview.isHidden(), !withPreview);
        // Handle 0 of a QSplitter is always hidden; handle 1 is the one between the first two
        // widgets.
        EXPECT_EQ(window->SplitterPreview->handle(1)->isHidden(), !withPreview);

        EXPECT_EQ(window->MViewSelectLayout->toolTip(), QStringLiteral("Layout wählen|Layout wählen, aktuell: ") + file);
        // The whole list is compared, so a second event in one load would fail; the 0 is the
        // argument count.
        EXPECT_EQ(events, QStringList{QStringLiteral("FormZeMain.AfterLoadLayout/0")});
    }

    // A layout without project control leaves none; a missing layout file reaches the caller.
    window->LoadLayout(writeLayout({SearchFieldsSection({{"10_1", "TEdit,10,96,56,150,21,,Doc,name"}})}));
    // The earlier project control 50_1 belonged to the replaced layout, so the window must not go
    // on returning it.
    EXPECT_EQ(window->ProjectSearchField(), nullptr);
    const QString missing = path(QStringLiteral("Fehlt.lay"));
    try {
        window->LoadLayout(missing);
        // Reached only if the load returns. The error is caught here, not just expected, because
        // its message must name the missing file.
        ADD_FAILURE() << "no error";
    } catch (const EZeError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(missing));
    }
    EXPECT_NE(control("10_1"), nullptr) << "the shown controls stay";
}

// The bar layout beside the layout file is loaded unless the program runs for an auditor; the
// docking layout beside it always.
TEST_F(SearchLayoutWindow, BarAndDockingLayoutsBesideTheFile)
{
    const FormEnvironmentProvider previous = InstallFormEnvironmentProvider([this] {
        TFormEnvironment environment;
        environment.userSettingsPath = path(QStringLiteral("User/maria/"));
        return std::optional<TFormEnvironment>(environment);
    });
    const auto restore = qScopeGuard([&] { InstallFormEnvironmentProvider(previous); });
    const QString file = writeLayout({SearchFieldsSection(kSearchLines)});
    const QString barFile = path(QStringLiteral("Archiv.dxb"));
    // The bar file has to exist before the loop; only then does an empty name in the auditor pass
    // show that the file was passed over and not merely absent.
    ASSERT_FALSE(SaveMenuSettings(*window->BarManager, false, barFile).isEmpty());
    ASSERT_TRUE(QFile::exists(barFile));

    // The auditor pass runs first, so the arguments are empty again for the docking checks below.
    for (const bool auditor : {true, false}) {
        SCOPED_TRACE(auditor);
        setArguments(auditor ? QStringList{QStringLiteral("/audit")} : QStringList{});
        // MenuSettingsFileName outlives a load, so a name left from before would hide that nothing
        // was loaded.
        MenuSettingsFileName.clear();
        window->LoadLayout(file);
        EXPECT_EQ(MenuSettingsFileName, auditor ? QString() : barFile);
    }

    // The docking layout: the preview dock hidden when it was saved comes back hidden.
    window->DockPanelPreview->hide();
    {
        TMemIniFile dock(path(QStringLiteral("Archiv.dck")));
        dock.WriteString(QStringLiteral("Docking"), QStringLiteral("State"),
                         QString::fromLatin1(window->DockSiteMain->saveState().toBase64()));
        dock.UpdateFile();
    }
    // Shown again before the load, so the hidden state can come only from the file.
    window->DockPanelPreview->show();
    window->LoadLayout(file);
    EXPECT_TRUE(window->DockPanelPreview->isHidden());

    // A broken docking layout goes to the error log; the panels still load.
    TMemIniFile broken(path(QStringLiteral("Archiv.dck")));
    broken.WriteString(QStringLiteral("Docking"), QStringLiteral("State"), QStringLiteral("kein Zustand"));
    broken.UpdateFile();
    // Earlier lines in the log are skipped by count, leaving what this one load adds.
    const qsizetype logged = archivePlace.ui.errorLogLines().size();
    window->LoadLayout(writeLayout({SearchFieldsSection({{"10_1", "TEdit,10,96,56,150,21,,Doc,name"}})}));
    const QStringList log = archivePlace.ui.errorLogLines().mid(logged);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.at(0).contains(path(QStringLiteral("Archiv.dck")))) << log.at(0).toStdString();
    EXPECT_NE(control("10_1"), nullptr);
    // 30_1 belonged to the previous layout; its absence shows that the new one took effect despite
    // the error.
    EXPECT_EQ(control("30_1"), nullptr);
}

// Each panel is listed once, also those of the properties dialog, which is a child of the window.
TEST_F(SearchLayoutWindow, LayoutPanelsListedOnce)
{
    TFormDBEdit dialog(TFormDBEditDatabases{archive.get(), nullptr, nullptr}, window.get());
    TFormDBEdit* const previous = SetFormDBEdit(&dialog);
    // Runs before the dialog is destroyed, so the registered pointer does not outlive it.
    const auto restore = qScopeGuard([&] { SetFormDBEdit(previous); });
    const QList<TLayoutPanel*> panels = window->GetLayoutPanels({ldsDocument, ldsContact});
    // A set drops duplicates, so equal sizes mean no panel occurs twice.
    EXPECT_EQ(QSet<TLayoutPanel*>(panels.begin(), panels.end()).size(), panels.size());
    const QList<TLayoutPanel*> own = {window->LayoutPanelSearchFields, window->LayoutPanelSearchContact,
                                      window->LayoutPanelPreview};
    for (TLayoutPanel* panel : own)
        EXPECT_TRUE(panels.contains(panel));
    const QList<TLayoutPanel*> dialogPanels = dialog.findChildren<TLayoutPanel*>();
    ASSERT_FALSE(dialogPanels.isEmpty());
    // The window's panels come first, then the dialog's.
    ASSERT_GT(panels.size(), dialogPanels.size());
    for (TLayoutPanel* panel : panels.mid(panels.size() - dialogPanels.size()))
        EXPECT_EQ(panel->window(), &dialog);
}

// With PanelAutoSize the search dock's client takes the lowest control's edge plus 12 pixels;
// a panel ending at 24 pixels leaves it.
TEST_F(SearchLayoutWindow, SearchDockHeightFollowsThePanel)
{
    window->resize(1200, 900);
    window->ShowStartPanel(true, false);
    window->show();
    // The height rule depends on the room in the site, so the window gets a real size and its
    // pending events are processed before the first measurement.
    QCoreApplication::processEvents();
    // Top plus height gives the edge: 79 + 21 = 100 makes the client 112 high, while 3 + 21 = 24
    // is not above the limit. The order helps: the second case starts from 112, so a wrong resize
    // to 36 would show.
    const struct {
        const char* line;
        bool resized;
    } cases[] = {
        {"TEdit,10,8,79,150,21,,Doc,name", true},
        {"TEdit,10,8,3,150,21,,Doc,name", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        QWidget* client = window->DockPanelSearchFields->widget();
        const int before = client->height();
        window->LoadLayout(writeLayout({SearchFieldsSection({{"10_1", c.line}})}));
        // Heights are read only after the queued resize events have been handled.
        QCoreApplication::processEvents();
        const int bottom = LowestControlBottom(*window->LayoutPanelSearchFields);
        if (c.resized) {
            EXPECT_EQ(bottom, 100);
            EXPECT_EQ(client->height(), 112);
        } else {
            EXPECT_EQ(bottom, 24);
            EXPECT_EQ(client->height(), before);
        }
    }
}

}  // namespace
}  // namespace zv
