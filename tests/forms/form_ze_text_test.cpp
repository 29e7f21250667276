/*
 * Drives the rich-text note window through its widgets, and checks what reaches the database, the
 * clipboard, printed output and exported files. A fixture puts one note record in a temporary
 * SQLite table. Tests either open the window over the fixture's query or let
 * OpenInternalTextDocument show it itself. In the first case they act directly on a window that
 * the fixture owns. In the second the call does not return until the window is closed, so a
 * zero-delay timer queued beforehand does the checking and closes it. Replaced handlers for help,
 * settings environment, printer and file dialogs are global, so each one is put back after use.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "database/dataaccess/fd_connection.h"
#include "database/dmodul.h"
#include "database/dmodul_services.h"
#include "forms/form_ze_text.h"
#include "forms/pdf_document.h"
#include "forms/rtf_reader.h"
#include "foundation/addresses.h"
#include "foundation/form_environment.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/printer_setup.h"
#include "tests/database/dataaccess_support.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// The expected values of many tests follow from this text: \fs20 counts half-points, so the font
// is 10 point Arial, and only "fett" is bold. The closing \par ends the second paragraph without
// starting a third, so the plain text is "Erste Zeile\nfett zweite Zeile".
const char* const kNote = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs20 Erste Zeile\par {\b fett} zweite Zeile\par})";

// A note (docid 5, "Brief an Meier") in a table of its own on SQLite, shown by a query; the
// help pages opened are recorded, the user settings folder is a temporary folder.
class FormZeTextTest : public ::testing::Test {
protected:
    // The order matters: the row has to exist before the query opens on it, and the query has to
    // be open before a test hands it to a window. A fatal failure in here keeps the test body from
    // running.
    void SetUp() override
    {
        ASSERT_TRUE(test::setUpConnection(test::Engine::SQLite, dir, connection));
        connection.Open();
        connection.ExecSQL(QStringLiteral("CREATE TABLE document (docid INTEGER PRIMARY KEY, name VARCHAR(60), rtftext TEXT)"));
        // The rich text goes in as a parameter, so its backslashes and braces need no SQL quoting
        // and stored() can later be compared with kNote character for character.
        connection.ExecSQL(QStringLiteral("INSERT INTO document VALUES (5, 'Brief an Meier', :parText)"),
                           {QString::fromLatin1(kNote)});
        query.SetConnection(&connection);
        query.Open(QStringLiteral("SELECT * FROM document WHERE docid=5"));
        // This flag is global to the process, so it is cleared before and after each test;
        // otherwise one test's edit would show up in the next test's expectation.
        NoteTextModified = false;
        // The replaced opener is kept for TearDown. The lambda captures the fixture, so it must
        // not stay installed once the fixture is gone.
        m_previousHelp = InstallHelpContextOpener([this](int context) {
            helpOpened.push_back(context);
            return true;
        });
        // The trailing slash makes the path a folder prefix: the font test later finds
        // FormZeText.ini directly inside dir.
        env.userSettingsPath = dir.path() + u'/';
        env.computerName = QStringLiteral("PC1");
        // The provider builds a fresh copy of env on each call, so a test that changes env after
        // SetUp would still be heard.
        m_previousEnv = InstallFormEnvironmentProvider([this] { return std::optional<TFormEnvironment>(env); });
    }

    // The window goes first, while the query it shows and the installed handlers still exist. Only
    // then are the previous handlers put back.
    void TearDown() override
    {
        form.reset();
        InstallHelpContextOpener(m_previousHelp);
        InstallFormEnvironmentProvider(m_previousEnv);
        NoteTextModified = false;
    }

    // The editor window on the note, shown.
    TFormZeText& openForm()
    {
        // The new window is built before the assignment destroys an earlier one, so for a moment
        // both exist on the same query. A test that needs the old one gone first resets form
        // itself.
        form = std::make_unique<TFormZeText>();
        form->SetDataSet(&query);
        form->show();
        // Waiting for exposure lets the window system finish showing the window, since key clicks,
        // focus and marker positions are tested right afterwards.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }

    // Reads the column through a separate statement on the connection, not through the query, so
    // it shows what was really posted and not what sits in the query's edit buffer.
    QString stored()
    {
        return connection.ExecSQLScalar(QStringLiteral("SELECT rtftext FROM document WHERE docid=5")).toString();
    }

    // Needs an open form. The reference belongs to the current editor, so it must not be kept
    // across a second openForm().
    QTextDocument& text() { return *form->Editor->document(); }

    // Selects the first occurrence of the word in the editor.
    void select(const QString& word)
    {
        // The assertion leaves only this helper, not the calling test, which then goes on with the
        // old selection. The match becomes the editor's selection, with the caret at its end.
        QTextCursor cursor = text().find(word);
        ASSERT_FALSE(cursor.isNull()) << word.toStdString();
        form->Editor->setTextCursor(cursor);
    }

    // Drags the files onto the target (the window when none) and drops them.
    void dropFiles(const QStringList& files, QWidget* target = nullptr)
    {
        // The editor receives drops on its viewport, as scroll areas do in Qt, so a test that
        // wants the editor's own drop path passes the viewport as target.
        if (!target)
            target = form.get();
        // The events only point at this object. It may live on the stack because sendEvent
        // delivers synchronously and each event is finished before the function returns.
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        mime.setUrls(urls);
        // Enter, move and drop are sent in the order of a real drag, because a target decides on
        // the first two whether it wants the data.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

    // The word has to occur in the document; for a repeated word the first occurrence counts.
    QTextCharFormat formatOf(const QString& word)
    {
        const QTextCursor found = text().find(word);
        QTextCursor at(&text());
        // QTextCursor::charFormat describes the character before the position, hence the step by
        // one. "Zeile" starts at 6, so position 7 gives the format of its "Z", while 6 would give
        // that of the blank in front.
        at.setPosition(found.selectionStart() + 1);
        return at.charFormat();
    }

    // Members are destroyed in reverse order: the window before the query, the query before its
    // connection, and the connection before the temporary folder is deleted. Keep this order when
    // adding members.
    test::ScriptedSeams ui;
    QTemporaryDir dir;
    TFDConnection connection;
    TFDQuery query;
    TFormEnvironment env;
    std::unique_ptr<TFormZeText> form;
    std::vector<int> helpOpened;

private:
    HelpContextOpener m_previousHelp;
    FormEnvironmentProvider m_previousEnv;
};

// Pins the user-visible wording and help numbers of the commands. Actions are looked up by object
// name, so renaming one breaks this test even when the window looks the same.
TEST_F(FormZeTextTest, BarItemsKeepCaptionHintShortcutAndHelp)
{
    openForm();
    struct Item {
        const char* name;
        const char* caption;
        const char* hint;
        const char* shortcut;
        int help;
    };
    // An empty shortcut means that the action has none. In hints with a bar, the short and the
    // long text are compared together as one string.
    const Item items[] = {
        {"FilePost", "&Speichern", "Speichern|Änderungen in Datenbank speichern", "", 104},
        {"FileSaveAsItem", "&Exportieren...", "Text in Datei speichern", "", 6002},
        {"PrintButton", "&Drucken...", "Text drucken", "Ctrl+P", 6003},
        {"FileExitItem", "&Schließen", "Fenster schließen", "", 103},
        {"UndoBtn", "&Rückgängig", "Rückgängig|Letzte Änderung widerrufen", "Ctrl+Z", 6010},
        {"EditAllUndo", "Alles rück&gängig", "Alle Änderungen widerrufen", "", 6011},
        {"CutBtn", "&Ausschneiden", "Ausschneiden|Verschiebt den markierten Text in die Zwischenablage", "Ctrl+X", 303},
        {"CopyBtn", "&Kopieren", "Kopieren|Kopiert den markierten Text in die Zwischenablage", "Ctrl+C", 302},
        {"PasteBtn", "&Einfügen", "Einfügen|Fügt den Inhalt der Zwischenablage ein", "Ctrl+V", 6013},
        {"ClipboardWatch", "Über&wachen", "Überwachen", "", 6038},
        {"DelBtn", "&Löschen", "Löscht den markierten Text", "", 6012},
        {"SelectAllBtn", "&Alles markieren", "Alles markieren|Markiert den gesamten Text", "", 305},
        {"BoldButton", "Fett", "Fett", "Ctrl+Shift+F", 6035},
        {"ItalicButton", "Kursiv", "Kursiv", "Ctrl+Shift+K", 6036},
        {"UnderlineButton", "Unterstrichen", "Unterstrichen", "Ctrl+Shift+U", 6037},
        {"LeftAlign", "Linksbündig", "Linksbündig", "", 6041},
        {"CenterAlign", "Zentriert", "Zentriert", "", 6042},
        {"RightAlign", "Rechtsbündig", "Rechtsbündig", "", 6043},
        {"BulletsButton", "Absatzmarke", "Absatzmarke", "", 6045},
        {"FormatFont", "&Schriftart ändern...", "Schriftart ändern", "", 6030},
        {"SaveFontSettings", "Schriftart speichern...", "Die aktuelle Schriftart als Standard-Einstellung merken", "",
         6033},
        {"FontName", "Schriftart:", "Schriftart|Schriftart wählen", "", 6031},
        {"FontSize", "Schriftgrad:", "Schriftgrad|Schriftgrad (Größe) wählen", "", 6032},
        {"HelpToRTF", "&Hilfe", "Hilfethema \"Textverarbeitung\"", "", 6001},
        {"HelpContextPopup", "&Direkthilfe", "Direkthilfe", "", 6001},
    };
    // A missing action ends the test, since the checks below would dereference it; a wrong
    // property is only recorded, and the trace names the item.
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        QAction* action = form->BarManager->FindItem(QString::fromLatin1(item.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(item.caption));
        EXPECT_EQ(TBarManager::ItemHint(action), QString::fromUtf8(item.hint));
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(item.shortcut));
        EXPECT_EQ(HelpContextOf(action), item.help);
    }
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Brief an Meier - Zevara Textverarbeitung"));
    EXPECT_EQ(form->ApplicationMenu->title(), QStringLiteral("Datei"));
    QStringList menu;
    // Separators have no useful name, so they become "-"; this way the comparison covers the
    // grouping of the menu as well as its order.
    for (const QAction* action : form->ApplicationMenu->actions())
        menu << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    EXPECT_EQ(menu, QStringList({"FilePost", "FileSaveAsItem", "PrintButton", "-", "HelpToRTF", "HelpContextPopup",
                                 "-", "FileExitItem"}));
    EXPECT_EQ(form->QuickAccessToolbar->windowTitle(), QStringLiteral("Symbolleiste für den Schnellzugriff"));
    EXPECT_EQ(form->GroupClipboard->windowTitle(), QStringLiteral("Zwischenablage"));
    EXPECT_EQ(form->GroupFormat->windowTitle(), QStringLiteral("Format"));
    EXPECT_EQ(form->GroupHelp->windowTitle(), QStringLiteral("Hilfe"));
    QStringList sizes;
    for (int i = 0; i < form->FontSize->count(); ++i)
        sizes << form->FontSize->itemText(i);
    EXPECT_EQ(sizes, QStringList({"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36",
                                  "48", "72"}));

    // The action itself carries help number 6001, but triggering it opens 6000. The two are
    // separate values and both are fixed here.
    form->HelpToRTF->trigger();
    EXPECT_EQ(helpOpened, std::vector<int>{6000});
}

TEST_F(FormZeTextTest, ControlsAndStatusFollowTheSelection)
{
    openForm();
    EXPECT_EQ(text().toPlainText(), QStringLiteral("Erste Zeile\nfett zweite Zeile"));
    EXPECT_EQ(form->StatusChanged->text(), QString());
    EXPECT_FALSE(form->FilePost->isEnabled());

    // Two characters into the second block means offset 2, which the status line counts from one:
    // "Zeile: 2  Spalte: 3". The caret then stands inside "fett", so Bold is checked, and \fs20
    // shows as size 10. Without a selection there is nothing to copy or cut.
    QTextCursor cursor(text().findBlockByNumber(1));
    cursor.setPosition(cursor.position() + 2);
    form->Editor->setTextCursor(cursor);
    EXPECT_EQ(form->StatusCaret->text(), QStringLiteral("Zeile: 2  Spalte: 3"));
    EXPECT_TRUE(form->BoldButton->isChecked());
    EXPECT_EQ(form->FontSize->currentText(), QStringLiteral("10"));
    EXPECT_EQ(form->FontName->currentText(), QStringLiteral("Arial"));
    EXPECT_FALSE(form->CopyBtn->isEnabled());
    EXPECT_FALSE(form->CutBtn->isEnabled());

    // "Erste" is not bold, so Bold must go off again: the button follows the caret and does not
    // keep its last state.
    select(QStringLiteral("Erste"));
    EXPECT_FALSE(form->BoldButton->isChecked());
    EXPECT_TRUE(form->CopyBtn->isEnabled());
    EXPECT_TRUE(form->CutBtn->isEnabled());
    EXPECT_TRUE(form->DelBtn->isEnabled());
}

TEST_F(FormZeTextTest, TypingEditsTheRecordAndSaveWritesRichText)
{
    openForm();
    form->Editor->moveCursor(QTextCursor::End);
    // The blanks and plain letters go through real key events. The Polish word is inserted as text
    // because QTest::keyClicks sends characters by their Latin-1 value, and "Ł" has none.
    QTest::keyClicks(form->Editor, QStringLiteral(" und "));
    form->Editor->insertPlainText(QStringLiteral("Łódź"));
    EXPECT_EQ(query.State(), dsEdit);
    EXPECT_EQ(form->StatusChanged->text(), QStringLiteral("Geändert"));
    EXPECT_TRUE(NoteTextModified);
    EXPECT_TRUE(form->FilePost->isEnabled());
    EXPECT_TRUE(form->EditAllUndo->isEnabled());
    // Typing puts the record into edit state but writes nothing; the table still holds the
    // original until the save command runs.
    EXPECT_EQ(stored(), QString::fromLatin1(kNote));

    form->FilePost->trigger();
    // The record is in edit state again after the save although the row has been written, so the
    // state alone does not tell whether changes are pending. The status text and the enabled
    // commands do.
    EXPECT_EQ(query.State(), dsEdit);
    EXPECT_TRUE(IsRtfText(stored()));
    // The comparison goes through plain text because the writer need not reproduce the original
    // markup. The Polish letters show that characters outside Windows-1252 survive the round trip.
    EXPECT_EQ(RtfToPlainText(stored()), QStringLiteral("Erste Zeile\nfett zweite Zeile und Łódź"));
    EXPECT_EQ(form->StatusChanged->text(), QString());
    EXPECT_FALSE(form->FilePost->isEnabled());
    EXPECT_FALSE(form->EditAllUndo->isEnabled());
}

TEST_F(FormZeTextTest, FormattingCommandsOnTheSelection)
{
    openForm();
    select(QStringLiteral("Erste"));
    form->BoldButton->trigger();
    // "Zeile" stands in the same paragraph and stays normal, which shows that the command formats
    // the selection and not the whole block.
    EXPECT_EQ(formatOf(QStringLiteral("Erste")).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(QStringLiteral("Zeile")).fontWeight(), QFont::Normal);
    EXPECT_EQ(query.State(), dsEdit);

    form->FontSize->setEditText(QStringLiteral("zwölf"));
    // The answer has to be queued before the key press, because the error dialog is asked for
    // while the key is being handled. The rejected entry leaves the size at 10.
    ui.answer(mrOk);
    QTest::keyClick(form->FontSize, Qt::Key_Return);
    ASSERT_EQ(ui.dialogs().size(), 1U);
    EXPECT_EQ(ui.dialogs().at(0).text, QStringLiteral("'zwölf' ist kein gültiger Integerwert"));
    EXPECT_EQ(formatOf(QStringLiteral("Erste")).fontPointSize(), 10.0);
    // 13 is not among the listed sizes, which go from 12 to 14, so this shows that a typed size
    // need not come from the list.
    form->FontSize->setEditText(QStringLiteral("13"));
    QTest::keyClick(form->FontSize, Qt::Key_Return);
    EXPECT_EQ(formatOf(QStringLiteral("Erste")).fontPointSize(), 13.0);
    // Setting the index in code does not emit textActivated, which Qt reserves for a choice by the
    // user, so the signal is sent by hand.
    form->FontSize->setCurrentIndex(form->FontSize->findText(QStringLiteral("14")));
    emit form->FontSize->textActivated(QStringLiteral("14"));
    EXPECT_EQ(formatOf(QStringLiteral("Erste")).fontPointSize(), 14.0);

    form->RightAlign->trigger();
    // The mask drops the vertical part of the alignment flags, which would otherwise disturb the
    // comparison.
    EXPECT_EQ(text().findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The button toggles: the first click puts only the selected paragraph into a list, the second
    // takes it out again.
    form->BulletsButton->trigger();
    ASSERT_NE(text().findBlockByNumber(0).textList(), nullptr);
    EXPECT_EQ(text().findBlockByNumber(1).textList(), nullptr);
    form->BulletsButton->trigger();
    EXPECT_EQ(text().findBlockByNumber(0).textList(), nullptr);

    std::optional<QFont> chosen = QFont(QStringLiteral("Liberation Serif"), 20);
    // Stands in for the font dialog and answers at once. An empty optional would stand for a
    // cancelled dialog, which is why the result is optional.
    form->FontChooser = [&chosen](const QFont&, QWidget*) { return chosen; };
    select(QStringLiteral("zweite"));
    form->FormatFont->trigger();
    EXPECT_EQ(formatOf(QStringLiteral("zweite")).font().family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(formatOf(QStringLiteral("zweite")).fontPointSize(), 20.0);
}

// Formatting, pasting, cutting, deleting, the font dialog and dropping change nothing on a
// read-only editor, and the record stays as it is.
TEST_F(FormZeTextTest, ReadOnlyEditorChangesNothing)
{
    openForm();
    form->Editor->setReadOnly(true);
    // HTML is compared instead of plain text because it also carries fonts, alignment and lists.
    // The selection made afterwards is not part of it.
    const QString before = text().toHtml();
    select(QStringLiteral("Erste"));
    bool chooserAsked = false;
    form->FontChooser = [&chooserAsked](const QFont&, QWidget*) {
        chooserAsked = true;
        return std::optional<QFont>();
    };
    QGuiApplication::clipboard()->setText(QStringLiteral("eingefügt"));
    for (QAction* command : {form->BoldButton, form->ItalicButton, form->UnderlineButton, form->CenterAlign,
                             form->BulletsButton, form->CutBtn, form->PasteBtn, form->DelBtn, form->FormatFont})
        command->trigger();
    // The signal is emitted directly, so the size handler runs even if the box itself would not
    // let a user choose.
    emit form->FontSize->textActivated(QStringLiteral("20"));
    const QString dropped = dir.filePath(QStringLiteral("neu.txt"));
    test::writeBytes(dropped, "anderer Text");
    dropFiles({dropped});

    EXPECT_EQ(text().toHtml(), before);
    EXPECT_FALSE(chooserAsked);
    EXPECT_EQ(query.State(), dsBrowse);
    // Closing normally posts pending edits, so the stored text is checked after it: a change that
    // had slipped into the record would be written here.
    form->close();
    EXPECT_EQ(stored(), QString::fromLatin1(kNote));
    EXPECT_FALSE(NoteTextModified);
}

TEST_F(FormZeTextTest, ClosingPostsAndAsksWhenPostingFails)
{
    openForm();
    form->Editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->Editor, QStringLiteral("!"));
    // An exception from BeforePost makes each post fail before anything reaches the table, which
    // is the case in which closing has to ask.
    query.BeforePost = [](TDataSet&) { throw EZeError(QStringLiteral("Datensatz gesperrt")); };
    ui.answer(mrNo);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(ui.dialogs().size(), 1U);
    EXPECT_EQ(ui.dialogs().at(0).text, QStringLiteral("Daten konnten nicht gespeichert werden! Fenster trotzdem schließen?"));
    EXPECT_EQ(ui.dialogs().at(0).type, TMsgDlgType::mtError);
    EXPECT_EQ(ui.dialogs().at(0).buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));

    // With Yes the window closes but the record keeps its unposted edit: the state stays dsEdit
    // and the table is unchanged. The "!" is not lost, as the next step shows.
    ui.answer(mrYes);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(query.State(), dsEdit);
    EXPECT_EQ(stored(), QString::fromLatin1(kNote));

    // With the obstacle removed, a new window on the same query still finds the pending "!" and
    // posts it on closing, this time without a question.
    query.BeforePost = nullptr;
    openForm();
    EXPECT_TRUE(form->close());
    EXPECT_EQ(query.State(), dsBrowse);
    EXPECT_EQ(RtfToPlainText(stored()), QStringLiteral("Erste Zeile\nfett zweite Zeile!"));
}

TEST_F(FormZeTextTest, UndoAllActsByTheRecordsState)
{
    openForm();
    form->Editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->Editor, QStringLiteral(" weg"));
    // No keeps the typed text. The answer is queued before the trigger because the question is
    // asked inside it.
    ui.answer(mrNo);
    form->EditAllUndo->trigger();
    EXPECT_TRUE(text().toPlainText().endsWith(QStringLiteral(" weg")));

    ui.answer(mrYes);
    form->EditAllUndo->trigger();
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("Änderungen verwerfen?"));
    EXPECT_EQ(text().toPlainText(), QStringLiteral("Erste Zeile\nfett zweite Zeile"));
    // Discarding restores the text but does not leave edit state, so "nothing to undo" has to be
    // read from the disabled commands and the empty status text.
    EXPECT_EQ(query.State(), dsEdit);
    EXPECT_FALSE(form->EditAllUndo->isEnabled());
    EXPECT_FALSE(form->FilePost->isEnabled());
    EXPECT_EQ(form->StatusChanged->text(), QString());

    // A record being inserted loses its text.
    query.Cancel();
    // Append starts from a record without a stored text, so there is no earlier value to return
    // to. The value set in code appears in the editor at once; after the undo the field is null
    // and not merely "neu" again.
    query.Append();
    query.FieldByName(QStringLiteral("rtftext")).SetAsString(QStringLiteral("neu"));
    EXPECT_EQ(text().toPlainText(), QStringLiteral("neu"));
    QTest::keyClicks(form->Editor, QStringLiteral("x"));
    ui.answer(mrYes);
    form->EditAllUndo->trigger();
    EXPECT_EQ(query.State(), dsInsert);
    EXPECT_TRUE(query.FieldByName(QStringLiteral("rtftext")).IsNull());
    EXPECT_EQ(text().toPlainText(), QString());
    query.Cancel();
}

// The markers stand for the paragraph's indents; a dropped marker sets what it stands for.
TEST_F(FormZeTextTest, RulerMarkersSetTheIndents)
{
    openForm();
    form->Editor->moveCursor(QTextCursor::Start);
    QTextBlockFormat indented;
    // A left margin of 48 with an indent of -24 is a hanging first line starting at 24. The
    // markers sit two pixels further right: 48 - 24 + 2 = 26 for the first line and 48 + 2 = 50
    // for the left indent.
    indented.setLeftMargin(48);
    indented.setTextIndent(-24);
    form->Editor->textCursor().mergeBlockFormat(indented);
    // The format was merged through the document, not by a command of the window, so the ruler is
    // told to read it again.
    form->UpdateControls();
    QLabel* first = form->Ruler->FirstInd;
    QLabel* left = form->Ruler->LeftInd;
    QLabel* right = form->Ruler->RightInd;
    EXPECT_EQ(first->x(), 26);
    EXPECT_EQ(left->x(), 50);
    EXPECT_EQ(right->x(), form->Ruler->width() - 14);

    // The move event is built by hand so that it carries the pressed left button and both local
    // and global positions; a marker can tell from the button that it is a drag.
    const auto drag = [](QLabel* marker, int by) {
        const QPoint grip(marker->width() / 2, 3);
        QTest::mousePress(marker, Qt::LeftButton, Qt::NoModifier, grip);
        QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(by, 0)), marker->mapToGlobal(QPointF(grip + QPoint(by, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(marker, &move);
        QTest::mouseRelease(marker, Qt::LeftButton, Qt::NoModifier, grip);
    };
    const auto block = [this] { return text().findBlockByNumber(0).blockFormat(); };

    // Dragging the right marker 40 pixels to the left widens the right margin from 0 to 40 pixels,
    // which is 40 * 72 / 96 = 30 points. The other two indents must stay as they are.
    drag(right, -40);
    EXPECT_EQ(block().rightMargin(), 40.0);  // 30 points
    EXPECT_EQ(block().leftMargin(), 48.0);
    EXPECT_EQ(block().textIndent(), -24.0);
    EXPECT_EQ(query.State(), dsEdit);

    // The first-line marker moves from 26 to 50 and now lies on the left marker. The left margin
    // stays 48, so the indent relative to it is 48 - 48 = 0.
    drag(first, 24);
    EXPECT_EQ(left->x(), 50);
    EXPECT_EQ(first->x(), 50);
    EXPECT_EQ(block().leftMargin(), 48.0);
    EXPECT_EQ(block().textIndent(), 0.0);
    EXPECT_EQ(block().rightMargin(), 40.0);
}

TEST_F(FormZeTextTest, ClipboardWatchPastesTextOfOthers)
{
    openForm();
    QClipboard* clipboard = QGuiApplication::clipboard();
    form->Editor->moveCursor(QTextCursor::End);
    // This text is on the clipboard before watching starts and must not be pasted: only changes
    // made while the command is checked count, so " vorher" is missing from the expected text.
    clipboard->setText(QStringLiteral(" vorher"));
    form->ClipboardWatch->trigger();
    ASSERT_TRUE(form->ClipboardWatch->isChecked());
    clipboard->setText(QStringLiteral(" fremd"));
    EXPECT_EQ(text().toPlainText(), QStringLiteral("Erste Zeile\nfett zweite Zeile fremd"));
    EXPECT_EQ(query.State(), dsEdit);

    // A file copied in a file manager offers no text.
    auto* copiedFile = new QMimeData;
    copiedFile->setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("brief.pdf")))});
    clipboard->setMimeData(copiedFile);
    EXPECT_EQ(text().toPlainText(), QStringLiteral("Erste Zeile\nfett zweite Zeile fremd"));

    // The editor's own copy is not pasted back.
    select(QStringLiteral("Erste"));
    // The copy changes the clipboard while watching is on. If the window did not recognise its own
    // copy, "Erste" would be pasted straight back over the selection.
    form->CopyBtn->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("Erste"));
    EXPECT_EQ(text().toPlainText(), QStringLiteral("Erste Zeile\nfett zweite Zeile fremd"));

    form->ClipboardWatch->trigger();
    clipboard->setText(QStringLiteral(" nicht mehr"));
    EXPECT_EQ(text().toPlainText(), QStringLiteral("Erste Zeile\nfett zweite Zeile fremd"));
}

TEST_F(FormZeTextTest, DroppedFileReplacesTheText)
{
    openForm();
    const QString rtfFile = dir.filePath(QStringLiteral("brief.rtf"));
    // The escapes \'fc and \'df are "ü" and "ß" in Windows-1252, so the text reads "Grüße aus der
    // Datei".
    test::writeBytes(rtfFile, R"({\rtf1\ansi {\i Gr\'fc\'dfe} aus der Datei\par})");
    const QString other = dir.filePath(QStringLiteral("zweite.txt"));
    test::writeBytes(other, "zweite");
    // Two files are dropped in one go and only the first one is used; the text of the second does
    // not appear.
    dropFiles({rtfFile, other});
    EXPECT_EQ(text().toPlainText(), QStringLiteral("Grüße aus der Datei"));
    EXPECT_TRUE(formatOf(QStringLiteral("Grüße")).fontItalic());
    EXPECT_EQ(form->StatusChanged->text(), QStringLiteral("Geändert"));
    EXPECT_EQ(query.State(), dsEdit);

    EXPECT_TRUE(form->FilePost->isEnabled());

    // A plain-text file dropped on the editor is one step to save or undo.
    const QString plain = dir.filePath(QStringLiteral("notiz.txt"));
    // The literal is split before "e" because a hex escape takes in each hex digit that follows,
    // and "\xdfe" would be read as a single value. The line break \r\n arrives in the editor as
    // one paragraph break.
    test::writeBytes(plain, "Gr\xfc\xdf" "e\r\nzwei");
    dropFiles({plain}, form->Editor->viewport());
    EXPECT_EQ(text().toPlainText(), QStringLiteral("Grüße\nzwei"));
    EXPECT_EQ(form->StatusChanged->text(), QStringLiteral("Geändert"));
    EXPECT_TRUE(form->FilePost->isEnabled());
    ASSERT_TRUE(form->UndoBtn->isEnabled());
    // One undo brings back the complete earlier text, so the replacement must be a single step in
    // the editor's undo history and not a deletion followed by an insertion.
    form->UndoBtn->trigger();
    EXPECT_EQ(text().toPlainText(), QStringLiteral("Grüße aus der Datei"));

    // A file copied in a file manager and pasted is no drop: the text stays.
    auto* copied = new QMimeData;
    // The clipboard now offers only a file address and no text. Both the command and the editor's
    // own Ctrl+V have to ignore it, because they reach the editor by different ways.
    copied->setUrls({QUrl::fromLocalFile(plain)});
    QGuiApplication::clipboard()->setMimeData(copied);
    form->PasteBtn->trigger();
    form->Editor->setFocus();
    QTest::keyClick(form->Editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text().toPlainText(), QStringLiteral("Grüße aus der Datei"));
}

// A value that is not rich text shows as plain text, and what nobody changed is not written.
TEST_F(FormZeTextTest, PlainValueShownAndNothingWrittenUnchanged)
{
    // The braces look like rich text but there is no \rtf header, so they must be shown literally.
    // The query was opened in SetUp and has to be refreshed to see the changed row.
    connection.ExecSQL(QStringLiteral("UPDATE document SET rtftext='Nur {Text}' WHERE docid=5"));
    query.Refresh();
    openForm();
    EXPECT_EQ(text().toPlainText(), QStringLiteral("Nur {Text}"));
    EXPECT_TRUE(form->close());
    EXPECT_EQ(query.State(), dsBrowse);
    EXPECT_EQ(stored(), QStringLiteral("Nur {Text}"));
}

using OpenInternalTextDocumentTest = FormZeTextTest;

// The window that OpenInternalTextDocument shows, once it is up; null when none is.
TFormZeText* openWindow()
{
    // Hidden windows are passed over, so a closed window counts as gone even if its object still
    // exists. The first visible match wins, so a test must not keep its own form open while it
    // looks for another.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TFormZeText*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

TEST_F(OpenInternalTextDocumentTest, ReadOnlyAndAuditProofMode)
{
    struct Case {
        bool readOnly;
        bool goBDMode;
        bool linkShown;
    };
    // Either flag makes the editor read-only, so only the first case is editable. The remark link
    // appears only in the third case: audit-proof mode on a record that is not read-only
    // otherwise.
    for (const Case c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, true},
                         Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.readOnly << c.goBDMode);
        bool seen = false;
        // Queued before the call below, which blocks until the window closes; the timer fires
        // inside the modal event loop. An assertion in the lambda leaves only the lambda, so seen
        // tells the test whether the checks were reached.
        QTimer::singleShot(0, [&] {
            TFormZeText* window = openWindow();
            ASSERT_NE(window, nullptr);
            seen = true;
            EXPECT_TRUE(window->isModal() || window->windowModality() == Qt::ApplicationModal);
            EXPECT_EQ(window->LinkLabelAudiProof->isVisible(), c.linkShown);
            const bool readOnly = c.readOnly || c.goBDMode;
            EXPECT_EQ(window->Editor->isReadOnly(), readOnly);
            for (QAction* item : {window->ClipboardWatch, window->PasteBtn, window->FormatFont, window->BoldButton,
                                  window->ItalicButton, window->UnderlineButton, window->LeftAlign,
                                  window->CenterAlign, window->RightAlign, window->BulletsButton,
                                  window->FontNameItem, window->FontSizeItem})
                EXPECT_EQ(item->isEnabled(), !readOnly) << item->objectName().toStdString();
            window->close();
        });
        TFormZeText::OpenInternalTextDocument(query, QStringLiteral("open"), c.readOnly, c.goBDMode);
        EXPECT_TRUE(seen);
        EXPECT_EQ(openWindow(), nullptr);
        EXPECT_EQ(query.State(), dsBrowse);
    }
    EXPECT_EQ(stored(), QString::fromLatin1(kNote));
}

// In audit-proof mode a remark goes in at the caret, maroon and underlined, and is posted on
// closing; the other link, and the remark link outside audit-proof mode, open help.
TEST_F(OpenInternalTextDocumentTest, RemarkInAuditProofMode)
{
    const TProcessIdentity previous = ProcessIdentity();
    TProcessIdentity identity = previous;
    // The remark carries the user and computer name of the process identity, so both are fixed
    // here to make the text predictable: "meier an PC1".
    identity.WinUserName = QStringLiteral("meier");
    identity.WinComputerName = QStringLiteral("PC1");
    SetProcessIdentity(identity);
    ui.answerInput(QStringLiteral("geprüft"));
    QTimer::singleShot(0, [&] {
        TFormZeText* window = openWindow();
        ASSERT_NE(window, nullptr);
        // The caret goes in front of "Zeile" with no selection, so the place where the remark
        // lands can be told from the final text.
        QTextCursor caret = window->Editor->document()->find(QStringLiteral("Zeile"));
        caret.setPosition(caret.selectionStart());
        window->Editor->setTextCursor(caret);
        // Typing has no effect on the read-only editor, whereas the remark link right after it
        // still inserts. The anchored pattern below would fail if "getippt" had got in.
        QTest::keyClicks(window->Editor, QStringLiteral("getippt"));
        emit window->LinkLabelAudiProof->linkActivated(QStringLiteral("add"));
        emit window->LinkLabelAudiProof->linkActivated(QStringLiteral("help"));
        window->close();
    });
    TFormZeText::OpenInternalTextDocument(query, QStringLiteral("open"), false, true);
    // Restored before the first assertion, which could end the test early and leave the changed
    // identity to later tests.
    SetProcessIdentity(previous);

    ASSERT_EQ(ui.inputRequests().size(), 1U);
    EXPECT_EQ(ui.inputRequests().at(0).caption, QStringLiteral("Text hinzufügen"));
    EXPECT_EQ(ui.inputRequests().at(0).prompt, QStringLiteral("Text"));
    EXPECT_EQ(ui.inputRequests().at(0).text, QString());
    EXPECT_EQ(helpOpened, std::vector<int>{6005});
    EXPECT_EQ(query.State(), dsBrowse);

    QTextDocument note;
    ReadRtf(stored(), note);
    // The remark brings a blank on either side: "Erste " plus " [... meier an PC1: geprüft] " plus
    // "Zeile", hence two blanks before the bracket. The part before the user name may be anything
    // without a closing bracket.
    const QRegularExpression remark(QStringLiteral(
        R"(^Erste  \[[^\]]+ meier an PC1: geprüft\] Zeile\nfett zweite Zeile$)"));
    EXPECT_TRUE(remark.match(note.toPlainText()).hasMatch()) << note.toPlainText().toStdString();
    QTextCursor inRemark = note.find(QStringLiteral("geprüft"));
    const QTextCharFormat format = inRemark.charFormat();
    EXPECT_EQ(format.foreground().color(), QColor(128, 0, 0));
    EXPECT_TRUE(format.fontUnderline());

    // Outside audit-proof mode the same "add" link only opens the help page, which gives a second
    // 6005. No input is scripted for it, as none is asked for.
    openForm();
    emit form->LinkLabelAudiProof->linkActivated(QStringLiteral("add"));
    EXPECT_EQ(helpOpened, (std::vector<int>{6005, 6005}));
}

// In audit-proof mode a saved remark stays: Undo is off on the read-only editor, by button and
// by Ctrl+Z alike.
TEST_F(OpenInternalTextDocumentTest, SavedRemarkCannotBeUndone)
{
    ui.answerInput(QStringLiteral("geprüft"));
    QTimer::singleShot(0, [&] {
        TFormZeText* window = openWindow();
        ASSERT_NE(window, nullptr);
        emit window->LinkLabelAudiProof->linkActivated(QStringLiteral("add"));
        EXPECT_FALSE(window->UndoBtn->isEnabled());
        // Saving must not bring Undo back, so the button is checked before and after it, and the
        // document's own history has to be empty as well.
        window->FilePost->trigger();
        EXPECT_FALSE(window->UndoBtn->isEnabled());
        EXPECT_FALSE(window->Editor->document()->isUndoAvailable());
        // Triggering a disabled action does nothing in Qt, and Ctrl+Z goes to the editor itself.
        // Closing afterwards would post a text without the remark if either had removed it.
        window->UndoBtn->trigger();
        window->Editor->setFocus();
        QTest::keyClick(window->Editor, Qt::Key_Z, Qt::ControlModifier);
        window->close();
    });
    TFormZeText::OpenInternalTextDocument(query, QStringLiteral("open"), false, true);
    EXPECT_TRUE(RtfToPlainText(stored()).contains(QStringLiteral("geprüft")));
}

TEST_F(OpenInternalTextDocumentTest, PrintCommandPrintsWithoutWindow)
{
    const QString pdf = dir.filePath(QStringLiteral("druck.pdf"));
    QString jobName;
    // These two start with the wrong value, so the expectations below also fail if the handler is
    // never called.
    bool windowShown = true;
    bool dialogAsked = true;
    const PrinterSetupHandler previous =
        InstallPrinterSetupHandler([&](QPrinter& printer, QWidget*, bool withDialog) {
            jobName = printer.docName();
            dialogAsked = withDialog;
            windowShown = openWindow() != nullptr;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
    // The command is given in capitals here and still prints. No timer is needed because no window
    // opens and nothing blocks.
    TFormZeText::OpenInternalTextDocument(query, QStringLiteral("PRINT"), false, false);
    InstallPrinterSetupHandler(previous);

    EXPECT_EQ(jobName, QStringLiteral("Brief an Meier"));
    EXPECT_FALSE(dialogAsked);
    EXPECT_FALSE(windowShown);
    PdfDocument::LoadResult result;
    const auto document = PdfDocument::Load(pdf, {}, result);
    ASSERT_EQ(result, PdfDocument::LoadResult::Loaded);
    EXPECT_FALSE(document->Search(0, QStringLiteral("zweite Zeile")).isEmpty());
    EXPECT_EQ(query.State(), dsBrowse);
}

TEST_F(FormZeTextTest, PrintButtonAsksForThePrinter)
{
    openForm();
    QString jobName;
    // Returns false when a dialog is asked for, as the button should do, and true otherwise. The
    // job name is the program's here, whereas the print command without a window uses the record's
    // name.
    const PrinterSetupHandler previous = InstallPrinterSetupHandler([&](QPrinter& printer, QWidget*, bool withDialog) {
        jobName = printer.docName();
        return !withDialog;
    });
    form->PrintButton->trigger();
    InstallPrinterSetupHandler(previous);
    EXPECT_EQ(jobName, QStringLiteral("Zevara Textverarbeitung"));
}

// The export writes rich text for ".rtf" and Windows-1252 text for any other extension; a name
// without extension gets the chosen filter's.
TEST_F(FormZeTextTest, SendNoteToFileByDialogAndByName)
{
    connection.ExecSQL(QStringLiteral("UPDATE document SET rtftext=:parText WHERE docid=5"),
                       {QStringLiteral(R"({\rtf1\ansi Gr\'fc\'dfe\par zwei\par})")});
    query.Refresh();
    struct Case {
        const char* chosen;
        int filterIndex;
        const char* written;
        bool rtf;
    };
    // The extension in the chosen name wins over the filter: "anders.rtf" with the text filter is
    // still rich text, and "notiz.TXT" keeps its capitals. Only "brief" gets one added, .rtf for
    // filter 1 and .txt for filter 2.
    const Case cases[] = {
        {"brief", 1, "brief.rtf", true},
        {"brief", 2, "brief.txt", false},
        {"anders.rtf", 2, "anders.rtf", true},
        {"notiz.TXT", 1, "notiz.TXT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        std::vector<TOpenFileDialogRequest> requests;
        const OpenFileDialogHandler previous = InstallOpenFileDialogHandler([&](const TOpenFileDialogRequest& r) {
            requests.push_back(r);
            EXPECT_EQ(openWindow(), nullptr);
            return TFileDialogAnswer(dir.filePath(QString::fromLatin1(c.chosen)), c.filterIndex);
        });
        // An empty name makes the export ask by dialog, and the name finally written comes back
        // through the same variable.
        QString fileName;
        EXPECT_TRUE(SendNoteToFile(query, fileName));
        InstallOpenFileDialogHandler(previous);
        EXPECT_EQ(fileName, dir.filePath(QString::fromLatin1(c.written)));
        ASSERT_EQ(requests.size(), 1U);
        EXPECT_EQ(requests[0].title, QStringLiteral("Exportieren"));
        EXPECT_EQ(requests[0].filter, QStringLiteral("Rich Text Format (*.rtf)|*.rtf|Text (*.txt)|*.txt"));
        EXPECT_EQ(requests[0].initialDir, GetSpecialFolder(CSIDL_PERSONAL));
        EXPECT_TRUE(requests[0].save);
        const QByteArray bytes = test::readBytes(fileName);
        if (c.rtf)
            EXPECT_EQ(RtfToPlainText(QByteArrayView(bytes)), QStringLiteral("Grüße\nzwei"));
        else
            EXPECT_EQ(bytes, QByteArray("Gr\xfc\xdf" "e\r\nzwei"));
    }

    // An empty answer stands for a cancelled dialog: the result is false and the name stays empty.
    const OpenFileDialogHandler previous =
        InstallOpenFileDialogHandler([](const TOpenFileDialogRequest&) { return TFileDialogAnswer(); });
    QString cancelled;
    EXPECT_FALSE(SendNoteToFile(query, cancelled));
    InstallOpenFileDialogHandler(previous);
    EXPECT_EQ(cancelled, QString());

    // With a name given the file is written straight away and the name comes back unchanged.
    QString named = dir.filePath(QStringLiteral("direkt.rtf"));
    EXPECT_TRUE(SendNoteToFile(query, named));
    EXPECT_EQ(named, dir.filePath(QStringLiteral("direkt.rtf")));
    EXPECT_TRUE(IsRtfText(QByteArrayView(test::readBytes(named))));
    QString unwritable = dir.filePath(QStringLiteral("ordner.txt"));
    // A folder of that name makes opening the file for writing fail on any platform, without
    // relying on access rights.
    ASSERT_TRUE(QDir().mkpath(unwritable));
    EXPECT_THROW(SendNoteToFile(query, unwritable), EZeError);
    EXPECT_EQ(query.State(), dsBrowse);
}

// "Schriftart speichern..." stores the current font; a new window takes it as its default,
// which is otherwise Calibri at the application font's size.
TEST_F(FormZeTextTest, SavedFontBecomesTheDefault)
{
    openForm();
    EXPECT_EQ(text().defaultFont().family(), QStringLiteral("Calibri"));
    EXPECT_EQ(text().defaultFont().pointSizeF(), QApplication::font().pointSizeF());
    // The selection gives the font to be saved: "Zeile" is Arial 10 from the note, which differs
    // from the default of Calibri, so the two cannot be confused.
    select(QStringLiteral("Zeile"));
    ui.answer(mrNo);
    form->SaveFontSettings->trigger();
    const QString settings = dir.filePath(QStringLiteral("FormZeText.ini"));
    // After No the entry must be absent. Each check builds a new TMemIniFile, so it reads the file
    // as it is now and not an earlier copy.
    EXPECT_EQ(TMemIniFile(settings).ReadString(QStringLiteral("Options"), QStringLiteral("Editor.Font"), {}), QString());
    ui.answer(mrYes);
    form->SaveFontSettings->trigger();
    EXPECT_EQ(ui.dialogs().back().title, QStringLiteral("Speichern"));
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("Schriftart als Vorgabe-Einstellung speichern?"));
    EXPECT_EQ(ui.dialogs().back().helpContext, 6033);
    EXPECT_EQ(ui.dialogs().back().defaultButton, TMsgDlgBtn::mbYes);
    const QString stored = TMemIniFile(settings).ReadString(QStringLiteral("Options"), QStringLiteral("Editor.Font"), {});
    // Only the start of the value is compared, family and point size; the fields after it are left
    // open.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("Arial,10,"))) << stored.toStdString();

    // The old window is destroyed first, so the new one can have its default font only from the
    // saved settings.
    form.reset();
    openForm();
    EXPECT_EQ(text().defaultFont().family(), QStringLiteral("Arial"));
    EXPECT_EQ(text().defaultFont().pointSizeF(), 10.0);
}

}  // namespace
}  // namespace zv
