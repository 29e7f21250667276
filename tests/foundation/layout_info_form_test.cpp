// Units: info_form (info window), info_text (saved text).
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include "foundation/ui/info_form.h"
#include "foundation/info_text.h"
#include "foundation/ze_error.h"
#include "tests/foundation/ini_test_util.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// Runs `step` on the modal info window once it is shown.
void whenModalShown(std::function<void(TInfoForm&)> step)
{
    QTimer::singleShot(0, [step] {
        auto* form = qobject_cast<TInfoForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        step(*form);
    });
}

TEST(InfoFormTest, ShownStringsComeBackOnlyWhenEditedAndEditable)
{
    test::ScriptedSeams ui;
    const QStringList original{QStringLiteral("eins"), QStringLiteral("zwei")};

    QStringList lines = original;
    whenModalShown([](TInfoForm& f) {
        EXPECT_TRUE(f.InfoMemo->isReadOnly());
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Liste"));
        f.InfoMemo->appendPlainText(QStringLiteral("drei"));
        f.close();
    });
    ShowStringsInInfoForm(lines, true, QStringLiteral("Liste"));
    EXPECT_EQ(lines, original);

    whenModalShown([](TInfoForm& f) { f.close(); });
    ShowStringsInInfoForm(lines, false, QStringLiteral("Liste"));
    EXPECT_EQ(lines, original);

    // Edited text closes without a question and comes back.
    whenModalShown([](TInfoForm& f) {
        EXPECT_FALSE(f.InfoMemo->isReadOnly());
        f.InfoMemo->appendPlainText(QStringLiteral("drei"));
        f.close();
    });
    ShowStringsInInfoForm(lines, false, QStringLiteral("Liste"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei")}));
    EXPECT_TRUE(ui.dialogs().empty());
}

TEST(InfoFormTest, ClosingEditedTextAsksToSave)
{
    test::ScriptedSeams ui;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("liste.txt"));
    struct Case {
        const char* what;
        int answer;
        QString chosenFile;
        bool staysOpen;
        bool saved;
    } cases[] = {
        {"yes, save dialog cancelled", mrYes, QString(), true, false},
        {"cancel", mrCancel, QString(), true, false},
        {"no", mrNo, QString(), false, false},
        {"yes, file chosen", mrYes, target, false, true},
    };
    for (const Case& c : cases) {
        QFile::remove(target);
        TInfoForm form;
        form.SaveFileChooser = [&](QWidget*) { return c.chosenFile; };
        form.InfoMemo->setReadOnly(false);
        form.show();
        EXPECT_FALSE(form.dxBarBtnSave->isEnabled()) << c.what;
        form.InfoMemo->setPlainText(QStringLiteral("Zeile 1\nZeile ü"));
        EXPECT_TRUE(form.dxBarBtnSave->isEnabled()) << c.what;
        ui.answer(c.answer);
        form.close();
        EXPECT_EQ(form.isVisible(), c.staysOpen) << c.what;
        EXPECT_EQ(QFile::exists(target), c.saved) << c.what;
    }
    EXPECT_EQ(test::readBytes(target), QByteArray("Zeile 1\r\nZeile \xFC\r\n"));
}

TEST(InfoFormTest, SaveWritesToTheGivenFileWithoutAsking)
{
    test::ScriptedSeams ui;
    QTemporaryDir dir;
    TInfoForm form;
    form.MemoFileName = dir.filePath(QStringLiteral("log.txt"));
    form.SaveFileChooser = [](QWidget*) -> QString {
        ADD_FAILURE() << "no file dialog expected";
        return {};
    };
    form.show();
    form.InfoMemo->setPlainText(QStringLiteral("Text"));
    form.dxBarBtnSave->trigger();
    EXPECT_EQ(test::readBytes(form.MemoFileName), QByteArray("Text\r\n"));
    EXPECT_TRUE(form.FileModified);
    EXPECT_FALSE(form.dxBarBtnSave->isEnabled());

    // A failed save is shown and keeps the button enabled.
    form.MemoFileName = dir.filePath(QStringLiteral("fehlt/log.txt"));
    form.InfoMemo->appendPlainText(QStringLiteral("mehr"));
    ui.answer(mrOk);
    form.dxBarBtnSave->trigger();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_TRUE(ui.dialogs()[0].text.contains(QStringLiteral("konnte nicht geschrieben werden")));
    EXPECT_TRUE(form.dxBarBtnSave->isEnabled());
}

TEST(InfoFormTest, SeparatorsHelpButtonAndMacroMonitor)
{
    test::ScriptedSeams ui;
    TInfoForm form;
    form.AddSeparator(0);
    EXPECT_EQ(form.Lines(), (QStringList{QString(), QString(), QString()}));
    form.SetLines({QStringLiteral("a")});
    form.AddSeparator(3);
    EXPECT_EQ(form.Lines(), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("---"), QString()}));

    form.show();
    EXPECT_FALSE(form.dxBarBtnHelp->isVisible());
    form.hide();
    form.SetHelpContext(12);
    form.show();
    EXPECT_TRUE(form.dxBarBtnHelp->isVisible());
    form.hide();

    TInfoForm monitor;
    monitor.InfoMemo->setReadOnly(false);
    monitor.ShowAsMacroMonitor();
    monitor.InfoMemo->appendPlainText(QStringLiteral("trace"));
    EXPECT_EQ(monitor.windowTitle(), QStringLiteral("Makro-Monitor"));
    EXPECT_FALSE(monitor.isModal());
    EXPECT_TRUE(monitor.ToolBar->isHidden());
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    EXPECT_EQ(monitor.geometry(), QRect(0, screenHeight - 232, 600, 200));
    // Without the tool bar the right mouse button in the memo opens the menu with its commands,
    // also after the window was shown as monitor a second time.
    monitor.ShowAsMacroMonitor();
    QWidget* viewport = monitor.InfoMemo->viewport();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &rightClick);
    EXPECT_TRUE(monitor.PopupMemo->isVisible());
    EXPECT_TRUE(monitor.PopupMemo->actions().contains(monitor.dxBarBtnClear));
    monitor.PopupMemo->hide();
    monitor.close();  // no question about the trace
    EXPECT_FALSE(monitor.isVisible());
    EXPECT_TRUE(ui.dialogs().empty());
}

TEST(InfoFormTest, PrintingStartsWithAnEmptyLine)
{
    test::ScriptedSeams ui;
    QTemporaryDir dir;
    EXPECT_EQ(InfoPrintLines({QStringLiteral("a"), QStringLiteral("b")}),
              (QStringList{QString(), QStringLiteral("a"), QStringLiteral("b")}));

    TInfoForm form;
    form.setWindowTitle(QStringLiteral("Bericht"));
    form.SetLines({QStringLiteral("Zeile")});
    form.PrinterChooser = [](QPrinter&, QWidget*) { return false; };
    EXPECT_FALSE(form.Print());

    const QString pdf = dir.filePath(QStringLiteral("druck.pdf"));
    form.PrinterChooser = [&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    EXPECT_TRUE(form.Print());
    EXPECT_TRUE(test::readBytes(pdf).startsWith("%PDF"));
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST(InfoTextTest, SavedTextKeepsEveryCharacter)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.txt"));
    struct Case {
        QStringList lines;
        QByteArray bytes;
    } cases[] = {
        {{}, ""},
        {{QStringLiteral("Größe"), QString()}, "Gr\xF6\xDF" "e\r\n\r\n"},
        {{QStringLiteral("€ und ✓")}, "\xEF\xBB\xBF\xE2\x82\xAC und \xE2\x9C\x93\r\n"},
    };
    for (const Case& c : cases) {
        SaveInfoLines(file, c.lines);
        EXPECT_EQ(test::readBytes(file), c.bytes);
    }
    EXPECT_THROW(SaveInfoLines(dir.filePath(QStringLiteral("fehlt/x.txt")), {QStringLiteral("x")}), EZeError);
}

}  // namespace
}  // namespace zv
