// Covers mainwindow/selection/start_panel and the window's start panel and archive-change guard:
// the picture by the logo files and the window's size, the links, the guard's refusals.

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>

#include "foundation/exceptions.h"
#include "mainwindow/selection/start_panel.h"
#include "mainwindow/shell/form_ze_main.h"
#include "tests/mainwindow/mainwindow_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// Each row builds a folder with the listed logo files, asks ChooseStartPanelPicture() for that
// folder and window size, and compares kind, icon size and hint. The files are created empty, so
// the expected kinds depend on which file names exist, not on readable image data.
TEST(StartPanel, PictureByLogoFilesAndWindowSize)
{
    // The rows sit on both sides of the size limits: 550 wide or 450 high still gives the 48 icon,
    // while 551x451 gives 256, so both limits must be exceeded. A logo file wins even at 300x300
    // and leaves iconSize at 0; with both files present, logo.png is preferred over the animation.
    struct Case {
        bool logo, gif;
        int width, height;
        TStartPanelPicture::Kind kind;
        int iconSize;
    } const cases[] = {
        {false, false, 550, 600, TStartPanelPicture::ProgramIcon, 48},
        {false, false, 800, 600, TStartPanelPicture::ProgramIcon, 256},
        {false, false, 800, 450, TStartPanelPicture::ProgramIcon, 48},
        {false, false, 551, 451, TStartPanelPicture::ProgramIcon, 256},
        {false, true, 300, 300, TStartPanelPicture::AnimatedLogo, 0},
        {true, true, 300, 300, TStartPanelPicture::Logo, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.logo << c.gif << ' ' << c.width << 'x' << c.height);
        // A fresh folder per row keeps a logo file of one case from deciding the next.
        QTemporaryDir dir;
        for (const auto& [present, name] : {std::pair{c.logo, "logo.png"}, std::pair{c.gif, "zelogoani.gif"}})
            if (present) {
                // Opening for writing is enough to create the file; the QFile closes at the end of
                // this block, before the picture is chosen.
                QFile file(dir.filePath(QString::fromLatin1(name)));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            }
        const TStartPanelPicture picture = ChooseStartPanelPicture(dir.path(), c.width, c.height);
        EXPECT_EQ(picture.kind, c.kind);
        EXPECT_EQ(picture.iconSize, c.iconSize);
        if (c.kind == TStartPanelPicture::ProgramIcon) {
            EXPECT_EQ(picture.hint, QStringLiteral("Dokumentenmanagement und Archivierung"));
        } else {
            // For a logo file the hint is its bare name without the folder, and the next check
            // ties the full name to this row's folder.
            EXPECT_EQ(picture.hint, QFileInfo(picture.fileName).fileName());
            EXPECT_EQ(QFileInfo(picture.fileName).dir(), QDir(dir.path()));
        }
    }
}

// The whole HTML is compared, so a changed line break, link scheme or escape fails here. The "&"
// in the address must become "&amp;" both in the href and in the visible text.
TEST(StartPanel, LinkTexts)
{
    EXPECT_EQ(StartPanelText(nullptr, QStringLiteral("ActFileDbOpen"), QStringLiteral("ActFileDBNew"),
                             QStringLiteral("https://www.example.com/?a=1&b=2")),
              QStringLiteral("Es ist kein Archiv geöffnet<br><br>"
                             "<a href=\"action:ActFileDbOpen\">Archiv öffnen</a><br>"
                             "<a href=\"action:ActFileDBNew\">Neues Archiv erstellen</a><br>"
                             "Hilfethema \"<a href=\"helpcontext:518\">Archiv öffnen</a>\"<br><br>"
                             "<a href=\"https://www.example.com/?a=1&amp;b=2\">https://www.example.com/?a=1&amp;b=2</a>"));
    // Without the maker's address the text ends with the help topic.
    EXPECT_TRUE(StartPanelText(nullptr, QStringLiteral("A"), QStringLiteral("B"), QString())
                    .endsWith(QStringLiteral("Archiv öffnen</a>\"")));

    // The quote in the support address has to arrive as "&quot;", otherwise it would end the href
    // attribute early. The expected text holds neither the message nor the library name given
    // here, nor the action links.
    const EDBDriverMissing missing(nullptr, QStringLiteral("Treiber fehlt"), QStringLiteral("libfb"),
                                   QStringLiteral("https://support.example.com/\"x"));
    EXPECT_EQ(StartPanelText(&missing, QStringLiteral("ActFileDbOpen"), QStringLiteral("ActFileDBNew"),
                             QStringLiteral("https://www.example.com")),
              QStringLiteral("Fehlender Treiber<br>"
                             "<a href=\"https://support.example.com/&quot;x\">Zur Download- und Supportseite</a>"));
}

// The callbacks log their names, which pins down the order of the checks as well as the answer.
// The first row has all three conditions true but expects only "locked" to be asked: the first
// refusal ends the checks and shows the one message.
TEST(StartPanel, ArchiveChangeGuardRefusals)
{
    struct Case {
        bool locked, busy, designer;
        const char* message;  // nullptr: allowed
        QStringList asked;
    } const cases[] = {
        {true, true, true, "\"Archiv öffnen\" wurde vom Administrator", {"locked"}},
        {false, true, true, "Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund.", {"locked", "busy"}},
        {false, false, true, "Diese Funktion ist bei geöffnetem Layout-Designer nicht möglich.",
         {"locked", "busy", "designer"}},
        {false, false, false, nullptr, {"locked", "busy", "designer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locked << c.busy << c.designer);
        test::ScriptedSeams ui;
        // An answer is scripted only for rows that expect a dialog; the allowed row must get by
        // without one.
        if (c.message)
            ui.answer(mrOk);
        QStringList asked;
        TArchiveChangeChecks checks;
        // The mnemonic "&" and the trailing dots must be gone in the message, which quotes this
        // caption as "Archiv öffnen".
        checks.openCommandCaption = QStringLiteral("Archiv ö&ffnen...");
        checks.openCommandLocked = [&] { asked << "locked"; return c.locked; };
        checks.archiveBusy = [&] { asked << "busy"; return c.busy; };
        checks.layoutDesignerOpen = [&] { asked << "designer"; return c.designer; };
        EXPECT_EQ(CanChangeArchive(checks, nullptr), c.message == nullptr);
        EXPECT_EQ(asked, c.asked);
        // This has to be an ASSERT, because the text check below reads the first dialog.
        ASSERT_EQ(ui.dialogs().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_TRUE(ui.dialogs()[0].text.startsWith(QString::fromUtf8(c.message))) << qPrintable(ui.dialogs()[0].text);
        }
    }
}

// Adds nothing to the base fixture, which supplies config, ui and createWindow(); it only gives
// these tests their own suite name.
class StartPanelWindow : public test::MainWindowTest {};

// The calls build on each other: the text filled in by one ShowStartPanel() call is what later
// checks expect to find, so their order matters.
TEST_F(StartPanelWindow, FilledPanelAndWorkArea)
{
    config.MakerWebAddress = QStringLiteral("https://www.example.com");
    const std::unique_ptr<TFormZeMain> window = createWindow();
    // At height 600 only the width decides, and the second pass shows that filling again after a
    // resize replaces the 48 icon with the 256 one.
    for (const auto& [width, size] : {std::pair{550, 48}, std::pair{800, 256}}) {
        window->resize(width, 600);
        window->ShowStartPanel(false, true);
        EXPECT_EQ(window->ImageEmptyBackground->size(), QSize(size, size)) << width;
        EXPECT_EQ(window->ImageEmptyBackground->toolTip(), QStringLiteral("Dokumentenmanagement und Archivierung"));
    }
    // isHidden() reads the widget's own state, so the check does not depend on the window being on
    // screen.
    EXPECT_FALSE(window->LinkLabelEmptyBackground->isHidden());
    EXPECT_TRUE(window->LinkLabelEmptyBackground->text().contains(QStringLiteral("action:ActFileDbOpen")));
    EXPECT_TRUE(window->LinkLabelEmptyBackground->text().contains(QStringLiteral("https://www.example.com")));
    EXPECT_EQ(window->WorkArea->currentWidget(), window->PanelEmptyBackground);

    // A missing driver leaves only its support link.
    const EDBDriverMissing missing(nullptr, QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("https://s.example"));
    window->ShowStartPanel(false, true, &missing);
    EXPECT_TRUE(window->LinkLabelEmptyBackground->text().startsWith(QStringLiteral("Fehlender Treiber<br>")));
    EXPECT_FALSE(window->LinkLabelEmptyBackground->text().contains(QStringLiteral("action:")));

    // Showing the working area does not fill the panel; hiding it again without fill keeps the text.
    window->ShowStartPanel(true, true);
    EXPECT_FALSE(window->PanelMain->isHidden());
    EXPECT_TRUE(window->PanelEmptyBackground->isHidden());
    EXPECT_EQ(window->WorkArea->currentWidget(), window->PanelMain);
    // No driver error is passed this time, so a refill would bring back the archive links; the
    // surviving driver text proves that nothing was filled.
    window->ShowStartPanel(false, false);
    EXPECT_TRUE(window->PanelMain->isHidden());
    EXPECT_TRUE(window->LinkLabelEmptyBackground->text().startsWith(QStringLiteral("Fehlender Treiber")));
}

// The same guard through a real window. The first call must pass without a dialog, so the single
// dialog counted later belongs to the refusal.
TEST_F(StartPanelWindow, GuardRefusesLockedOpenCommand)
{
    const std::unique_ptr<TFormZeMain> window = createWindow();
    EXPECT_TRUE(window->CanChangeArchive());
    EXPECT_TRUE(ui.dialogs().empty());

    config.generalProtectedActions = {QStringLiteral("ActFileDbOpen=(Nobody)")};
    // The window already exists when the protected list changes, so the list is applied to its
    // actions before the guard is asked again.
    window->ProtectActions();
    ui.answer(mrOk);
    EXPECT_FALSE(window->CanChangeArchive());
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_TRUE(ui.dialogs()[0].text.startsWith(QStringLiteral("\"Archiv öffnen\" wurde vom Administrator")));
    EXPECT_TRUE(ui.dialogs()[0].text.contains(QStringLiteral("helpcontext:16100")));
}

}  // namespace
}  // namespace zv
