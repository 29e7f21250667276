/*
 * Shows the note held in the rtftext field of a dataset in a rich-text window and writes it back.
 * A TNoteTextLink joins the record to the editor's document; commands that change the text or its
 * format through the form's helpers first call ensureEditing and give up if it fails. Document
 * signals run editorChanged, which keeps the changed mark and the save and undo items, while
 * cursor and selection signals run UpdateControls, which copies the format at the cursor to
 * buttons, combo boxes and ruler. Callers enter through OpenInternalTextDocument or
 * SendNoteToFile: the dataset is set first, then the note is printed, shown or exported. Closing
 * the window posts an open edit and ends the modal loop.
 */
#include "forms/form_ze_text.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <QWidgetAction>

#include "database/dataaccess/dataset.h"
#include "database/dmodul.h"
#include "database/dmodul_services.h"
#include "forms/note_text_link.h"
#include "forms/rtf_reader.h"
#include "forms/ze_text_logic.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/text_encoding.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/ini_file.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/ui/printer_setup.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rsZeTextCaption, "Zevara Textverarbeitung");
ZV_RESTEXT(rsZeTextPostFailed, "Daten konnten nicht gespeichert werden! Fenster trotzdem schließen?");
// The two href values are not wording: linkActivated compares them in code. "add" starts a remark
// while the GoBD mode is on, and other values open the help, so a new wording or translation has
// to keep them.
ZV_RESTEXT(rsZeTextAuditProof,
           "GoBD-Modus aktiv, Text ist schreibgeschützt. <a href=\"add\">Klicken Sie hier</a>, um einen Hinweis an der "
           "Cursor-Position hinzuzufügen. <a href=\"help\">Hilfe öffnen</a>.");
ZV_RESTEXT(rsZeTextAppButton, "Datei");
ZV_RESTEXT(rsZeTextQuickAccess, "Symbolleiste für den Schnellzugriff");
ZV_RESTEXT(rsZeTextGroupClipboard, "Zwischenablage");
ZV_RESTEXT(rsZeTextGroupFormat, "Format");
ZV_RESTEXT(rsZeTextGroupHelp, "Hilfe");
ZV_RESTEXT(rsZeTextChanged, "geändert");
ZV_RESTEXT(rsZeTextSaveTitle, "Speichern");
ZV_RESTEXT(rsZeTextSaveAsDefault, "%s als Vorgabe-Einstellung speichern?");
ZV_RESTEXT(rsZeTextFont, "Schriftart");
// The place holder takes rsZeTextText, so insertRemark asks under the heading "Text hinzufügen".
ZV_RESTEXT(rsZeTextAddPattern, "%s hinzufügen");
ZV_RESTEXT(rsZeTextText, "Text");
ZV_RESTEXT(rsZeTextHelpTopic, "Textverarbeitung");

ZV_RESTEXT(rsZeTextFilePost, "&Speichern");
ZV_RESTEXT(rsZeTextFilePostHint, "Speichern|Änderungen in Datenbank speichern");
ZV_RESTEXT(rsZeTextSaveAs, "&Exportieren...");
ZV_RESTEXT(rsZeTextSaveAsHint, "Text in Datei speichern");
ZV_RESTEXT(rsZeTextPrint, "&Drucken...");
ZV_RESTEXT(rsZeTextPrintHint, "Text drucken");
ZV_RESTEXT(rsZeTextExit, "&Schließen");
ZV_RESTEXT(rsZeTextExitHint, "Fenster schließen");
ZV_RESTEXT(rsZeTextUndo, "&Rückgängig");
ZV_RESTEXT(rsZeTextUndoHint, "Rückgängig|Letzte Änderung widerrufen");
ZV_RESTEXT(rsZeTextUndoAll, "Alles rück&gängig");
ZV_RESTEXT(rsZeTextUndoAllHint, "Alle Änderungen widerrufen");
ZV_RESTEXT(rsZeTextCut, "&Ausschneiden");
ZV_RESTEXT(rsZeTextCutHint, "Ausschneiden|Verschiebt den markierten Text in die Zwischenablage");
ZV_RESTEXT(rsZeTextCopy, "&Kopieren");
ZV_RESTEXT(rsZeTextCopyHint, "Kopieren|Kopiert den markierten Text in die Zwischenablage");
ZV_RESTEXT(rsZeTextPaste, "&Einfügen");
ZV_RESTEXT(rsZeTextPasteHint, "Einfügen|Fügt den Inhalt der Zwischenablage ein");
ZV_RESTEXT(rsZeTextWatch, "Überwachen");
ZV_RESTEXT(rsZeTextDelete, "&Löschen");
ZV_RESTEXT(rsZeTextDeleteHint, "Löscht den markierten Text");
ZV_RESTEXT(rsZeTextSelectAll, "&Alles markieren");
ZV_RESTEXT(rsZeTextSelectAllHint, "Alles markieren|Markiert den gesamten Text");
ZV_RESTEXT(rsZeTextBold, "Fett");
ZV_RESTEXT(rsZeTextItalic, "Kursiv");
ZV_RESTEXT(rsZeTextUnderline, "Unterstrichen");
ZV_RESTEXT(rsZeTextLeft, "Linksbündig");
ZV_RESTEXT(rsZeTextCenter, "Zentriert");
ZV_RESTEXT(rsZeTextRight, "Rechtsbündig");
ZV_RESTEXT(rsZeTextBullets, "Absatzmarke");
ZV_RESTEXT(rsZeTextFormatFont, "&Schriftart ändern...");
ZV_RESTEXT(rsZeTextFormatFontHint, "Schriftart ändern");
ZV_RESTEXT(rsZeTextSaveFont, "Schriftart speichern...");
ZV_RESTEXT(rsZeTextSaveFontHint, "Die aktuelle Schriftart als Standard-Einstellung merken");
ZV_RESTEXT(rsZeTextFontName, "Schriftart:");
ZV_RESTEXT(rsZeTextFontNameHint, "Schriftart|Schriftart wählen");
ZV_RESTEXT(rsZeTextFontSize, "Schriftgrad:");
ZV_RESTEXT(rsZeTextFontSizeHint, "Schriftgrad|Schriftgrad (Größe) wählen");
ZV_RESTEXT(rsZeTextHelp, "&Hilfe");
ZV_RESTEXT(rsZeTextHelpHint, "Hilfethema \"%s\"");
ZV_RESTEXT(rsZeTextContextHelp, "&Direkthilfe");
ZV_RESTEXT(rsZeTextContextHelpHint, "Direkthilfe");

// Screen tips: shown as the description of their items in the status bar.
ZV_RESTEXT(rsZeTextExitTip, "Änderungen speichern und die Textverarbeitung verlassen.");
ZV_RESTEXT(rsZeTextFilePostTip, "Änderungen in die Archivdatenbank speichern.");
ZV_RESTEXT(rsZeTextWatchTip,
           "Fügt Text, den Sie in einer anderen Anwendung mit Strg+C in die Zwischenablage kopieren, automatisch in "
           "den Editor ein");
ZV_RESTEXT(rsZeTextHelpTip, "Das Hilfethema \"%s\" zeigen.");

const QString kFieldRtfText = QStringLiteral("rtftext");
const QString kFieldName = QStringLiteral("name");
// Section and key are read in applyDefaultFont and written in saveFontSettings. A new name here
// leaves fonts that users have already stored unread.
const QString kFontSection = QStringLiteral("Options");
const QString kFontKey = QStringLiteral("Editor.Font");
const QString kDefaultFontFamily = QStringLiteral("Calibri");

// Kept as text because they go straight into the combo box. The box is editable, so other sizes
// can be typed; connectActions looks a typed size up in this list to decide whether Enter still
// has to apply it.
constexpr const char* kFontSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18",
                                      "20", "22", "24", "26", "28", "36", "48", "72"};
// Alignment tags of the buttons, as the rich-edit alignment numbers them.
constexpr int kAlignLeft = 0;
constexpr int kAlignRight = 1;
constexpr int kAlignCenter = 2;
// The text stands 6 pixels inside the editor on both sides.
constexpr int kTextMargin = 6;
// Room left of a bullet paragraph's first line for the bullet itself (pixels).
constexpr double kBulletRoom = 24;
constexpr int kMarkerWidth = 11;
// Halved into two rows of 13 pixels: the first-line marker stands in the upper row, the left and
// right markers in the lower one, and the line runs between them at y = 13.
constexpr int kRulerHeight = 26;
constexpr QRgb kRemarkColour = qRgb(128, 0, 0);
constexpr int kZeTextHelpContext = 6000;
constexpr int kRemarkHelpContext = 6005;
constexpr int kSaveFontHelpContext = 6033;

// One bar item of the editor.
struct ItemDef {
    // A pointer to the form's member, through which createActions stores the new action. A further
    // item needs its member, a row in kItems and a place in createBars.
    QAction* TFormZeText::*member;
    const char* name;
    const ResText* caption;
    const ResText* hint;  // null: the caption without accelerator
    // An empty string means no shortcut. It must not be null, because createActions looks at its
    // first character.
    const char* shortcut;
    int helpContext;
    bool checkable;
    const char* icon;     // the desktop theme's icon name
};

// Walked once for each window by createActions. The captions and hints are addresses of resource
// texts, loaded only during that walk. The order of the rows does not matter to the user:
// createBars decides where an item stands.
const ItemDef kItems[] = {
    {&TFormZeText::FilePost, "FilePost", &rsZeTextFilePost, &rsZeTextFilePostHint, "", 104, false, "document-save"},
    {&TFormZeText::FileSaveAsItem, "FileSaveAsItem", &rsZeTextSaveAs, &rsZeTextSaveAsHint, "", 6002, false,
     "document-save-as"},
    {&TFormZeText::PrintButton, "PrintButton", &rsZeTextPrint, &rsZeTextPrintHint, "Ctrl+P", 6003, false,
     "document-print"},
    {&TFormZeText::FileExitItem, "FileExitItem", &rsZeTextExit, &rsZeTextExitHint, "", 103, false, "window-close"},
    {&TFormZeText::UndoBtn, "UndoBtn", &rsZeTextUndo, &rsZeTextUndoHint, "Ctrl+Z", 6010, false, "edit-undo"},
    {&TFormZeText::EditAllUndo, "EditAllUndo", &rsZeTextUndoAll, &rsZeTextUndoAllHint, "", 6011, false,
     "document-revert"},
    {&TFormZeText::CutBtn, "CutBtn", &rsZeTextCut, &rsZeTextCutHint, "Ctrl+X", 303, false, "edit-cut"},
    {&TFormZeText::CopyBtn, "CopyBtn", &rsZeTextCopy, &rsZeTextCopyHint, "Ctrl+C", 302, false, "edit-copy"},
    {&TFormZeText::PasteBtn, "PasteBtn", &rsZeTextPaste, &rsZeTextPasteHint, "Ctrl+V", 6013, false, "edit-paste"},
    {&TFormZeText::ClipboardWatch, "ClipboardWatch", &rsZeTextWatch, nullptr, "", 6038, true, "view-refresh"},
    {&TFormZeText::DelBtn, "DelBtn", &rsZeTextDelete, &rsZeTextDeleteHint, "", 6012, false, "edit-delete"},
    {&TFormZeText::SelectAllBtn, "SelectAllBtn", &rsZeTextSelectAll, &rsZeTextSelectAllHint, "", 305, false,
     "edit-select-all"},
    {&TFormZeText::BoldButton, "BoldButton", &rsZeTextBold, &rsZeTextBold, "Ctrl+Shift+F", 6035, true,
     "format-text-bold"},
    {&TFormZeText::ItalicButton, "ItalicButton", &rsZeTextItalic, &rsZeTextItalic, "Ctrl+Shift+K", 6036, true,
     "format-text-italic"},
    {&TFormZeText::UnderlineButton, "UnderlineButton", &rsZeTextUnderline, &rsZeTextUnderline, "Ctrl+Shift+U", 6037,
     true, "format-text-underline"},
    {&TFormZeText::LeftAlign, "LeftAlign", &rsZeTextLeft, &rsZeTextLeft, "", 6041, true, "format-justify-left"},
    {&TFormZeText::CenterAlign, "CenterAlign", &rsZeTextCenter, &rsZeTextCenter, "", 6042, true,
     "format-justify-center"},
    {&TFormZeText::RightAlign, "RightAlign", &rsZeTextRight, &rsZeTextRight, "", 6043, true, "format-justify-right"},
    {&TFormZeText::BulletsButton, "BulletsButton", &rsZeTextBullets, &rsZeTextBullets, "", 6045, true,
     "format-list-unordered"},
    {&TFormZeText::FormatFont, "FormatFont", &rsZeTextFormatFont, &rsZeTextFormatFontHint, "", 6030, false,
     "preferences-desktop-font"},
    {&TFormZeText::SaveFontSettings, "SaveFontSettings", &rsZeTextSaveFont, &rsZeTextSaveFontHint, "", 6033, false,
     "document-properties"},
    {&TFormZeText::HelpToRTF, "HelpToRTF", &rsZeTextHelp, nullptr, "", 6001, false, "help-contents"},
    {&TFormZeText::HelpContextPopup, "HelpContextPopup", &rsZeTextContextHelp, &rsZeTextContextHelpHint, "", 6001,
     false, "help-whatsthis"},
};

// The owner becomes the action's parent and deletes it, so the form's members are plain pointers
// that need no clean-up.
QAction* newItem(QWidget* owner, const char* name, const QString& caption)
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// A caption and a control side by side, as a bar shows a combo box with its caption.
QWidgetAction* captionedItem(QWidget* owner, const char* name, const QString& caption, QWidget* control)
{
    auto* box = new QWidget(owner);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(caption, box));
    control->setParent(box);
    layout->addWidget(control);
    auto* action = new QWidgetAction(owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setText(caption);
    // The action takes ownership of the box, and the control goes with it as the box's child. A
    // default widget can be in one place at a time, so an item built here can be shown in one bar
    // only; a second bar would need a control of its own.
    action->setDefaultWidget(box);
    return action;
}

// Numbered lists count as no bullets, so the bullet button stays up in them and a click turns such
// a paragraph into a bullet paragraph.
bool isBulletParagraph(const QTextBlock& block)
{
    const QTextList* list = block.textList();
    if (!list)
        return false;
    const QTextListFormat::Style style = list->format().style();
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare;
}

// The paragraphs a selection touches, first to last.
template <typename F>
void forEachSelectedBlock(const QTextCursor& cursor, F&& f)
{
    const QTextDocument* document = cursor.document();
    QTextBlock block = document->findBlock(cursor.selectionStart());
    // Without a selection both ends are the cursor, and just its own paragraph is visited. A
    // selection that ends at the very start of a paragraph includes that paragraph too, as its end
    // position already lies there.
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    while (block.isValid()) {
        // Fetched before the callback runs, because the callback may change the block's format or
        // its list.
        const QTextBlock next = block.next();
        f(block);
        if (block == last)
            break;
        block = next;
    }
}

// The default for the form's FontChooser member. An empty result means that the user cancelled,
// which differs from choosing the initial font again.
std::optional<QFont> chooseFontInDialog(const QFont& initial, QWidget* parent)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parent);
    return ok ? std::optional<QFont>(font) : std::nullopt;
}

// A screen tip as the status bar shows it: its header and its description.
QString screenTip(const QString& header, const QString& description)
{
    return header + QLatin1String(": ") + description;
}

// The local files of dragged data whose first item is a local file; empty otherwise.
QStringList draggedFiles(const QMimeData* source)
{
    QStringList files;
    // The first item decides for the whole drag. A web address followed by two files gives an
    // empty list; a file followed by a web address gives just the file. Callers take an empty list
    // to mean that this is no file drag.
    if (!source->hasUrls() || source->urls().isEmpty() || !source->urls().constFirst().isLocalFile())
        return files;
    for (const QUrl& url : source->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

}  // namespace

// ---------------------------------------------------------------- TZeRichEdit

TZeRichEdit::TZeRichEdit(QWidget* parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("Editor"));
    // Tab belongs to the text here and must not move the focus to the next control.
    setTabChangesFocus(false);
    // With both scroll bars permanently shown, the width of the text area does not jump when the
    // note grows past one page.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The margin lies outside the viewport and so does not become part of the note's format. The
    // ruler's line starts at the same kTextMargin, which keeps ruler and text aligned.
    setViewportMargins(kTextMargin, 0, kTextMargin, 0);
}

// The flag is up while Qt sets the clipboard. TFormZeText::clipboardChanged asks for it and skips
// the signal; without it, watching the clipboard would insert the editor's own copy into the note
// again. The rollback also restores the former value if the call is left early.
void TZeRichEdit::CopyToClipboard()
{
    const QScopedValueRollback<bool> own(m_settingClipboard, true);
    copy();
}

// Makes no read-only test of its own: Cut and the CutBtn handler make it before they call.
void TZeRichEdit::CutToClipboard()
{
    const QScopedValueRollback<bool> own(m_settingClipboard, true);
    cut();
}

bool TZeRichEdit::CanCopy() const
{
    return textCursor().hasSelection();
}

bool TZeRichEdit::CanCut() const
{
    return CanCopy() && !isReadOnly();
}

bool TZeRichEdit::CanPaste() const
{
    return !isReadOnly() && ClipboardHoldsText();
}

bool TZeRichEdit::CanSelectAll() const
{
    return !document()->isEmpty();
}

void TZeRichEdit::Copy()
{
    CopyToClipboard();
}

void TZeRichEdit::Cut()
{
    if (!isReadOnly())
        CutToClipboard();
}

void TZeRichEdit::Paste()
{
    if (!isReadOnly())
        paste();
}

void TZeRichEdit::PasteSpecial()
{
    // Inserts bare text, which takes on the format at the cursor, where Paste keeps the format
    // that the clipboard offers.
    if (!isReadOnly())
        insertPlainText(ClipboardText());
}

void TZeRichEdit::SelectAll()
{
    selectAll();
}

// Paste and the drops that Qt handles itself both arrive here. Copied files are refused if they
// bring neither HTML nor a text of their own, as their paths would otherwise land in the note.
void TZeRichEdit::insertFromMimeData(const QMimeData* source)
{
    // Without a text of their own, Qt offers the files' addresses as the text.
    if (!draggedFiles(source).isEmpty() && !source->hasHtml() && !HoldsOwnText(source))
        return;
    QTextEdit::insertFromMimeData(source);
}

// File drags are taken away from QTextEdit so that they reach dropEvent as files. Over a read-only
// editor they are not accepted, and other drags keep Qt's own behaviour.
void TZeRichEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (draggedFiles(event->mimeData()).isEmpty())
        QTextEdit::dragEnterEvent(event);
    else if (!isReadOnly())
        event->acceptProposedAction();
}

// Has to decide as dragEnterEvent does: Qt asks again while the pointer moves, and a different
// answer here would refuse a drag that was let in.
void TZeRichEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (draggedFiles(event->mimeData()).isEmpty())
        QTextEdit::dragMoveEvent(event);
    else if (!isReadOnly())
        event->acceptProposedAction();
}

void TZeRichEdit::dropEvent(QDropEvent* event)
{
    const QStringList files = draggedFiles(event->mimeData());
    if (files.isEmpty()) {
        QTextEdit::dropEvent(event);
        return;
    }
    if (isReadOnly())
        return;
    event->acceptProposedAction();
    // Passes on the whole list; the form loads the first file and leaves the others. The editor
    // itself cannot load one, because that needs the record to be in edit state.
    emit filesDropped(files);
}

void TZeRichEdit::keyPressEvent(QKeyEvent* event)
{
    const bool own = event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut);
    // Keys that QTextEdit handles itself do not pass through CopyToClipboard or CutToClipboard, so
    // the mark is set here as well. Joining it with the old value keeps a flag that is already up;
    // plain typing leaves it as it was.
    const QScopedValueRollback<bool> mark(m_settingClipboard, m_settingClipboard || own);
    QTextEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- TZeRuler

TZeRuler::TZeRuler(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ruler"));
    setFixedHeight(kRulerHeight);
    const auto marker = [this](const char* name, const QString& caption) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignCenter);
        label->setFixedSize(kMarkerWidth, kRulerHeight / 2);
        label->setCursor(Qt::SizeHorCursor);
        return label;
    };
    FirstInd = marker("FirstInd", QStringLiteral("↓"));
    LeftInd = marker("LeftInd", QStringLiteral("↑"));
    RightInd = marker("RightInd", QStringLiteral("↑"));
    // Only the rows are final here. The horizontal places come from updateRuler, which moves the
    // markers in x and keeps these y values.
    FirstInd->move(0, 0);
    LeftInd->move(0, kRulerHeight / 2);
    RightInd->move(0, kRulerHeight / 2);
    RulerLine = new QFrame(this);
    RulerLine->setObjectName(QStringLiteral("RulerLine"));
    RulerLine->setFrameShape(QFrame::HLine);
    // The width stays 0 until the first resizeEvent, which takes the line's x as the margin for
    // both sides.
    RulerLine->setGeometry(kTextMargin, kRulerHeight / 2, 0, 1);
}

void TZeRuler::SetTickDistance(int pixels)
{
    // paintEvent steps by this distance, so zero would keep its loop from ending and a negative
    // value would run it backwards. The lower limit turns 0 into 4, while 80 stays 80.
    m_tickDistance = qMax(4, pixels);
    update();
}

void TZeRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // Starts one full distance after the text margin, so that ticks stand at the tab stops and not
    // at the text's edge. With a distance of 80 and a width of 300 they fall on 86, 166 and 246.
    for (int x = kTextMargin + m_tickDistance; x < width(); x += m_tickDistance)
        painter.drawLine(x, kRulerHeight / 2 - 3, x, kRulerHeight / 2 + 3);
}

void TZeRuler::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Leaves the same margin on the right as on the left: a ruler 800 wide gets a line of 800 - 2
    // * 6 = 788 pixels. Below 12 pixels the result is held at 0.
    RulerLine->setFixedWidth(qMax(0, width() - 2 * RulerLine->x()));
    // The place of the right marker depends on the width, so the form has to put the markers anew
    // after a resize.
    emit resized();
}

// ---------------------------------------------------------------- TFormZeText

struct TFormZeText::Private {
    // Owned by the form as its QObject parent, not by this struct.
    TNoteTextLink* link = nullptr;
    // Cleared by the first showEvent. The destructor also reads it and stores settings only for a
    // window that has been shown, so printing or exporting through a hidden form leaves them
    // alone.
    bool firstShow = true;
    // True while UpdateControls writes to the controls. The apply methods return at once when it
    // is set, otherwise showing a format could write it back into the note.
    bool updating = false;
    // True between pressing and releasing a ruler marker; updateRuler leaves the markers alone
    // during that time.
    bool dragging = false;
    // Distance from a marker's left edge to its centre, in pixels. It is set when a drag starts
    // and used again in rulerDropped to turn marker places into indents.
    int dragOfs = 0;
    bool goBDMode = false;
    // Tells whether the clipboard's signal is connected. It prevents a second connection, which
    // would insert each copied text twice.
    bool inClipboardChain = false;
    QTextCharFormat defaultChars;  // the default attributes: new text of an empty note
};

TFormZeText::TFormZeText(QWidget* owner) : QMainWindow(owner), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("FormZeText"));
    setWindowTitle(LoadResString(rsZeTextCaption));
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    FontChooser = chooseFontInDialog;
    PrepareForm(this);

    Editor = new TZeRichEdit(this);
    SetHelpContext(Editor, kZeTextHelpContext);
    // Needs the editor's document, so the editor has to be created first. Later steps rely on this
    // document staying the same object: the link and the signal connections hold on to it.
    d->link = new TNoteTextLink(Editor->document(), kFieldRtfText, this);
    Ruler = new TZeRuler(this);
    LinkLabelAudiProof = new QLabel(LoadResString(rsZeTextAuditProof), this);
    LinkLabelAudiProof->setObjectName(QStringLiteral("LinkLabelAudiProof"));
    LinkLabelAudiProof->setTextFormat(Qt::RichText);
    LinkLabelAudiProof->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    LinkLabelAudiProof->setWordWrap(true);
    LinkLabelAudiProof->hide();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(LinkLabelAudiProof);
    layout->addWidget(Ruler);
    layout->addWidget(Editor, 1);
    setCentralWidget(central);

    StatusCaret = new QLabel(this);
    StatusCaret->setObjectName(QStringLiteral("StatusCaret"));
    StatusChanged = new QLabel(this);
    StatusChanged->setObjectName(QStringLiteral("StatusChanged"));
    statusBar()->setObjectName(QStringLiteral("RibbonStatusBar"));
    statusBar()->addWidget(StatusCaret, 1);
    statusBar()->addPermanentWidget(StatusChanged);

    BarManager = new TBarManager(this);
    // The next three calls depend on their order: createActions fills the members, createBars puts
    // them into menus and tool bars, and connectActions wires them.
    createActions();
    createBars();
    connectActions();
    // Runs when the built-in bars are complete and before the stored settings are applied to them.
    BarManager->CaptureDesign();
    // Damaged or unreadable menu settings must not keep the note from opening, so the error is
    // logged and the window goes on.
    try {
        LoadMenuSettings(*BarManager);
    } catch (const EZeError& e) {
        WriteErrorLog(QStringLiteral("FormZeText.InitRibbonMenu: ") + e.message());
    }
    applyDefaultFont();
    Ruler->SetTickDistance(int(Editor->tabStopDistance()));
    InstallContextHelp(this);
    resize(800, 600);
    UpdateControls();
}

TFormZeText::~TFormZeText()
{
    // The controls go after this part of the window: nothing they signal may reach it.
    Editor->disconnect(this);
    // The document sends signals of its own, which disconnecting the editor does not cover. The
    // slots use d, and d is gone by the time the child widgets are destroyed.
    Editor->document()->disconnect(this);
    d->link->disconnect(this);
    Ruler->disconnect(this);
    // The clipboard belongs to the application and outlives the window.
    watchClipboard(false);
    setAcceptDrops(false);
    // A window that was never shown has no position worth keeping.
    if (!d->firstShow) {
        SaveFormSettings(this);
        // An exception that leaves a destructor ends the program, so a failure to store the menu
        // is only logged.
        try {
            SaveMenuSettings(*BarManager, false);
        } catch (const EZeError& e) {
            WriteErrorLog(QStringLiteral("FormZeText.SaveRibbonMenu: ") + e.message());
        }
    }
}

void TFormZeText::createActions()
{
    for (const ItemDef& item : kItems) {
        QAction* action = newItem(this, item.name, LoadResString(*item.caption));
        this->*item.member = action;
        // Items without a hint show their caption. That concerns ClipboardWatch and HelpToRTF; the
        // latter gets its hint with the topic filled in after the loop.
        QString hint = item.hint ? LoadResString(*item.hint) : StripAccelerators(action->text());
        BarManager->SetItemHint(action, hint);
        if (*item.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
        SetHelpContext(action, item.helpContext);
        action->setCheckable(item.checkable);
        action->setIcon(QIcon::fromTheme(QString::fromLatin1(item.icon)));
    }
    // Done after the loop, so the hint has already been taken from the caption without an
    // accelerator.
    ClipboardWatch->setText(InsertAccelerator(LoadResString(rsZeTextWatch), QStringLiteral("w")));
    const QString topic = LoadResString(rsZeTextHelpTopic);
    BarManager->SetItemHint(HelpToRTF, SafeFormat(LoadResString(rsZeTextHelpHint), {topic}));
    const QString helpTip = screenTip(topic, SafeFormat(LoadResString(rsZeTextHelpTip), {topic}));
    FileExitItem->setStatusTip(screenTip(StripAccelerators(FileExitItem->text()), LoadResString(rsZeTextExitTip)));
    FilePost->setStatusTip(screenTip(StripAccelerators(FilePost->text()), LoadResString(rsZeTextFilePostTip)));
    ClipboardWatch->setStatusTip(screenTip(LoadResString(rsZeTextWatch), LoadResString(rsZeTextWatchTip)));
    HelpToRTF->setStatusTip(helpTip);
    HelpContextPopup->setStatusTip(helpTip);

    auto* alignment = new QActionGroup(this);
    // UpdateControls relies on this: it checks the one button that fits the paragraph, and the
    // group releases the other two.
    alignment->setExclusive(true);
    for (const auto& [button, tag] : {std::pair{LeftAlign, kAlignLeft}, std::pair{RightAlign, kAlignRight},
                                      std::pair{CenterAlign, kAlignCenter}}) {
        // applyAlignment reads the tag back from the button, so one handler serves all three.
        button->setData(tag);
        alignment->addAction(button);
    }

    FontName = new QFontComboBox(this);
    FontName->setObjectName(QStringLiteral("FontNameCombo"));
    FontName->setInsertPolicy(QComboBox::NoInsert);
    FontNameItem = captionedItem(this, "FontName", LoadResString(rsZeTextFontName), FontName);
    BarManager->SetItemHint(FontNameItem, LoadResString(rsZeTextFontNameHint));
    SetHelpContext(FontNameItem, 6031);
    SetHelpContext(FontName, 6031);

    FontSize = new QComboBox(this);
    FontSize->setObjectName(QStringLiteral("FontSizeCombo"));
    FontSize->setEditable(true);
    // Typed sizes must not join the list. The handler for Enter treats a size found in the list as
    // already applied, and one that had been added on its first use would wrongly count as such.
    FontSize->setInsertPolicy(QComboBox::NoInsert);
    for (const char* size : kFontSizes)
        FontSize->addItem(QString::fromLatin1(size));
    FontSizeItem = captionedItem(this, "FontSize", LoadResString(rsZeTextFontSize), FontSize);
    BarManager->SetItemHint(FontSizeItem, LoadResString(rsZeTextFontSizeHint));
    SetHelpContext(FontSizeItem, 6032);
    SetHelpContext(FontSize, 6032);
}

void TFormZeText::createBars()
{
    ApplicationMenu = menuBar()->addMenu(LoadResString(rsZeTextAppButton));
    ApplicationMenu->setObjectName(QStringLiteral("ApplicationMenu"));
    ApplicationMenu->addActions({FilePost, FileSaveAsItem, PrintButton});
    ApplicationMenu->addSeparator();
    ApplicationMenu->addActions({HelpToRTF, HelpContextPopup});
    ApplicationMenu->addSeparator();
    ApplicationMenu->addAction(FileExitItem);

    const auto bar = [this](const char* name, const QString& caption) {
        QToolBar* toolBar = addToolBar(caption);
        toolBar->setObjectName(QString::fromLatin1(name));
        return toolBar;
    };
    QuickAccessToolbar = bar("QuickAccessToolbar", LoadResString(rsZeTextQuickAccess));
    QuickAccessToolbar->setIconSize(QSize(16, 16));
    // The same action objects stand in several bars and menus. Enabling or checking one changes it
    // wherever it appears, so no code has to keep copies in step.
    QuickAccessToolbar->addActions({FileExitItem, FilePost, UndoBtn, EditAllUndo, HelpContextPopup});
    addToolBarBreak();
    // The tab "Start": one tool bar per group, as each group of a ribbon tab is a bar of its own.
    GroupClipboard = bar("RibbonTabStartClipboard", LoadResString(rsZeTextGroupClipboard));
    GroupClipboard->addActions({PasteBtn, CopyBtn, CutBtn, DelBtn, ClipboardWatch, SelectAllBtn, UndoBtn, EditAllUndo});
    GroupFormat = bar("RibbonTabStartFormat", LoadResString(rsZeTextGroupFormat));
    GroupFormat->addActions({FontNameItem, FontSizeItem, BoldButton, ItalicButton, UnderlineButton, LeftAlign,
                             CenterAlign, RightAlign, BulletsButton, FormatFont, SaveFontSettings});
    GroupHelp = bar("RibbonTabStartHelp", LoadResString(rsZeTextGroupHelp));
    GroupHelp->addActions({HelpToRTF, HelpContextPopup});

    PopupMenuEditor = new QMenu(this);
    PopupMenuEditor->setObjectName(QStringLiteral("PopupMenuEditor"));
    PopupMenuEditor->addAction(UndoBtn);
    PopupMenuEditor->addSeparator();
    PopupMenuEditor->addActions({CutBtn, CopyBtn, PasteBtn, DelBtn});
    PopupMenuEditor->addSeparator();
    PopupMenuEditor->addAction(SelectAllBtn);
    // Replaces Qt's standard editor menu by PopupMenuEditor, whose items carry the form's own
    // enabled states and checks. The position arrives in viewport coordinates and is mapped from
    // there.
    Editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Editor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenuEditor->popup(Editor->viewport()->mapToGlobal(pos)); });
}

void TFormZeText::connectActions()
{
    connect(FilePost, &QAction::triggered, this, &TFormZeText::save);
    connect(FileSaveAsItem, &QAction::triggered, this, &TFormZeText::exportShowingErrors);
    // Errors are shown here because PrintText passes them on, and an exception must not travel
    // through Qt's signal delivery.
    connect(PrintButton, &QAction::triggered, this, [this] {
        try {
            PrintText(LoadResString(rsZeTextCaption), true);
        } catch (const EZeError& e) {
            ShowErrorMessage(e.message());
        }
    });
    connect(FileExitItem, &QAction::triggered, this, &QWidget::close);
    connect(UndoBtn, &QAction::triggered, this, [this] {
        if (editable())
            Editor->undo();
    });
    connect(EditAllUndo, &QAction::triggered, this, &TFormZeText::undoAll);
    connect(CutBtn, &QAction::triggered, this, [this] {
        if (editable())
            Editor->CutToClipboard();
    });
    // Copying changes nothing in the note, so unlike the neighbouring commands it needs no test
    // for a read-only editor.
    connect(CopyBtn, &QAction::triggered, Editor, &TZeRichEdit::CopyToClipboard);
    connect(PasteBtn, &QAction::triggered, this, [this] {
        if (editable())
            Editor->paste();
    });
    connect(DelBtn, &QAction::triggered, this, [this] {
        if (editable())
            Editor->textCursor().removeSelectedText();
    });
    connect(SelectAllBtn, &QAction::triggered, Editor, &QTextEdit::selectAll);
    // Uses toggled, so that a change of the check mark made in code takes effect too. The format
    // buttons use triggered instead.
    connect(ClipboardWatch, &QAction::toggled, this, &TFormZeText::watchClipboard);
    // triggered comes from the user's click or shortcut and not from setChecked. UpdateControls
    // can therefore show the format at the cursor without applying it.
    connect(BoldButton, &QAction::triggered, this, [this](bool down) {
        QTextCharFormat f;
        f.setFontWeight(down ? QFont::Bold : QFont::Normal);
        applyCharFormat(f);
    });
    connect(ItalicButton, &QAction::triggered, this, [this](bool down) {
        QTextCharFormat f;
        f.setFontItalic(down);
        applyCharFormat(f);
    });
    connect(UnderlineButton, &QAction::triggered, this, [this](bool down) {
        QTextCharFormat f;
        f.setFontUnderline(down);
        applyCharFormat(f);
    });
    for (QAction* button : {LeftAlign, CenterAlign, RightAlign})
        connect(button, &QAction::triggered, this, [this, button] { applyAlignment(button); });
    connect(BulletsButton, &QAction::triggered, this, &TFormZeText::applyBullets);
    connect(FormatFont, &QAction::triggered, this, &TFormZeText::changeFont);
    connect(SaveFontSettings, &QAction::triggered, this, &TFormZeText::saveFontSettings);
    // textActivated reports a choice made by the user and stays silent when UpdateControls sets
    // the family in code.
    connect(FontName, &QComboBox::textActivated, this, [this](const QString& family) {
        QTextCharFormat f;
        f.setFontFamilies(QStringList{family});
        applyCharFormat(f);
    });
    connect(FontSize, &QComboBox::textActivated, this, &TFormZeText::applyFontSize);
    connect(FontSize->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // A listed size comes through textActivated as well.
        if (FontSize->findText(FontSize->currentText()) < 0)
            applyFontSize();
    });
    connect(HelpToRTF, &QAction::triggered, this, [] { ShowHelpContext(kZeTextHelpContext); });
    connect(HelpContextPopup, &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });

    connect(Editor, &QTextEdit::cursorPositionChanged, this, &TFormZeText::UpdateControls);
    connect(Editor, &QTextEdit::selectionChanged, this, &TFormZeText::UpdateControls);
    // The format for the next typed character can change while the cursor stands still, for
    // example when Bold is pressed without a selection, so the two cursor signals are not enough.
    connect(Editor, &QTextEdit::currentCharFormatChanged, this, &TFormZeText::UpdateControls);
    connect(Editor->document(), &QTextDocument::contentsChanged, this, &TFormZeText::editorChanged);
    connect(Editor->document(), &QTextDocument::modificationChanged, this, &TFormZeText::editorChanged);
    // editorChanged ignores what happens while the link loads. This call afterwards brings the
    // changed mark and the save and undo items up to date.
    connect(d->link, &TNoteTextLink::loaded, this, [this] {
        editorChanged();
        UpdateControls();
    });
    connect(Editor, &TZeRichEdit::filesDropped, this, [this](const QStringList& files) {
        if (!files.isEmpty())
            loadDroppedFile(files.constFirst());
    });
    connect(LinkLabelAudiProof, &QLabel::linkActivated, this, &TFormZeText::linkActivated);
    connect(Ruler, &TZeRuler::resized, this, &TFormZeText::UpdateControls);
    // The markers are plain labels without mouse handling of their own; eventFilter does the
    // dragging for them.
    for (QLabel* marker : {Ruler->FirstInd, Ruler->LeftInd, Ruler->RightInd})
        marker->installEventFilter(this);
}

void TFormZeText::applyDefaultFont()
{
    TZeFont font;
    font.Font = QFont(kDefaultFontFamily);
    // An application font sized in pixels reports -1 points, and then 9 is used. A font stored by
    // saveFontSettings replaces both family and size below.
    font.Font.setPointSizeF(QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF() : 9);
    const QString fileName = GetFormSettingsFileName(this);
    if (!fileName.isEmpty() && QFile::exists(fileName)) {
        // An unreadable file or a failing conversion is logged, and the window still opens with a
        // font.
        try {
            const QString stored = TMemIniFile(fileName).ReadString(kFontSection, kFontKey, QString());
            if (!stored.isEmpty())
                StringToFont(stored, font);
        } catch (const EZeError& e) {
            WriteErrorLog(QStringLiteral("FormZeText.Editor.Font: ") + e.message());
        }
    }
    // The default font supplies what a text's format leaves open. It is not enough for new text,
    // which also needs the colour, so the same font goes into defaultChars as explicit attributes.
    Editor->document()->setDefaultFont(font.Font);
    d->defaultChars = QTextCharFormat();
    d->defaultChars.setFont(font.Font);
    // The two system colours are not written into the format; the text then follows the palette,
    // for instance a dark one.
    if (font.Color != clWindowText && font.Color != clDefault)
        d->defaultChars.setForeground(ColorToQColor(font.Color, palette()));
    Editor->setCurrentCharFormat(d->defaultChars);
}

// ---------------------------------------------------------------- data

void TFormZeText::SetDataSet(TDataSet* dataSet)
{
    d->link->SetDataSet(dataSet);
    // An empty note has no text from which new typing could take its format, so the default
    // attributes are set again after loading. A note with text keeps its own.
    if (Editor->document()->isEmpty())
        Editor->setCurrentCharFormat(d->defaultChars);
    UpdateControls();
}

TDataSet* TFormZeText::DataSet() const
{
    return d->link->DataSet();
}

void TFormZeText::SetChangedIndicator(bool on)
{
    StatusChanged->setText(on ? UpperFirstChar(LoadResString(rsZeTextChanged)) : QString());
    // Raised here but not lowered when the mark goes off. After a save the flag therefore still
    // tells that the note was changed in this window.
    if (on)
        NoteTextModified = true;
}

bool TFormZeText::GoBDMode() const
{
    return d->goBDMode;
}

// Stores the mode and nothing more. Making the editor read-only and showing the notice with its
// links is done separately by OpenInternalTextDocument.
void TFormZeText::SetGoBDMode(bool on)
{
    d->goBDMode = on;
}

bool TFormZeText::editable() const
{
    // Asks the editor each time instead of keeping a copy, so the guards in the handlers follow
    // setReadOnly at once. Most items are greyed only when setReadOnlyControls runs, which happens
    // on showing.
    return !Editor->isReadOnly();
}

// Puts the record into edit state before the document is touched. On false the caller must leave
// the text alone, or it would change a note whose record is not being edited. An EAbort ends
// quietly, since it is caught ahead of the errors that bring a message.
bool TFormZeText::ensureEditing()
{
    try {
        d->link->Edit();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
        return false;
    }
}

void TFormZeText::editorChanged()
{
    // Loading fills the document and so triggers the same signals as typing; without this test a
    // freshly opened note would count as changed.
    if (d->link->Loading())
        return;
    QTextDocument* document = Editor->document();
    SetChangedIndicator(document->isModified());
    const bool canUndo = document->isUndoAvailable();
    // A read-only editor takes back nothing, not even what it was given (a remark).
    UndoBtn->setEnabled(canUndo && editable());
    // Stays available on a read-only editor, where a remark just added can be thrown away as a
    // whole. After adding one there, UndoBtn is grey while this item and FilePost are enabled.
    EditAllUndo->setEnabled(canUndo);
    FilePost->setEnabled(canUndo);
}

void TFormZeText::save()
{
    try {
        d->link->Post();
        // Posting ends the edit state, so it is opened again at once and the user can go on
        // typing.
        d->link->Edit();
    } catch (const EAbort&) {
        return;
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
        return;
    }
    // Reached only after a successful post; on a failure the document keeps its changed state and
    // can be saved again.
    Editor->document()->setModified(false);
    // What is saved on a read-only editor (audit-proof remarks) stays.
    if (!editable())
        Editor->document()->clearUndoRedoStacks();
    // Must follow setModified: its signal runs editorChanged, which enables both items again as
    // long as typing can still be undone.
    EditAllUndo->setEnabled(false);
    FilePost->setEnabled(false);
    SetChangedIndicator(false);
}

void TFormZeText::undoAll()
{
    if (ConfirmDiscardChanges() != mrYes)
        return;
    try {
        TDataSet* ds = DataSet();
        switch (d->link->State()) {
        // Nothing is pending in the record, so loading the field again is enough to drop what
        // stands in the editor.
        case dsBrowse:
            d->link->Load();
            d->link->Edit();
            break;
        case dsEdit:
            // The field may already hold changed text. Cancel brings the stored values back first,
            // and only then does Load fetch the old note.
            ds->Cancel();
            d->link->Load();
            d->link->Edit();
            break;
        // A new record has no earlier text to return to. The field is emptied and loaded, which
        // clears the note; the record itself is not cancelled and stays in insert state.
        case dsInsert:
            ds->FieldByName(kFieldRtfText).Clear();
            d->link->Load();
            break;
        default:
            break;
        }
    } catch (const EAbort&) {
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
    }
    EditAllUndo->setEnabled(false);
    FilePost->setEnabled(false);
}

// ---------------------------------------------------------------- formatting

void TFormZeText::applyCharFormat(const QTextCharFormat& modifier)
{
    if (d->updating || !editable() || !ensureEditing())
        return;
    // Merging touches only the properties set in the modifier. A modifier holding just the weight
    // makes a selection of several fonts and colours bold and keeps all of those. Without a
    // selection it sets the format for the next typed text.
    Editor->mergeCurrentCharFormat(modifier);
}

void TFormZeText::applyFontSize()
{
    if (d->updating || !editable())
        return;
    int size = 0;
    try {
        // A text that cannot be read as a whole number ends in a message, and the note stays as it
        // is. Zero and negative numbers are passed over without one.
        size = StrToInt(FontSize->currentText());
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
        return;
    }
    if (size <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(size);
    applyCharFormat(f);
}

void TFormZeText::applyAlignment(QAction* button)
{
    if (d->updating || !editable() || !ensureEditing()) {
        // The click has already changed the button's check mark. If the change is refused, this
        // puts the buttons back to what the paragraph really has.
        UpdateControls();
        return;
    }
    switch (button->data().toInt()) {
    case kAlignRight: Editor->setAlignment(Qt::AlignRight); break;
    case kAlignCenter: Editor->setAlignment(Qt::AlignHCenter); break;
    default: Editor->setAlignment(Qt::AlignLeft); break;
    }
}

void TFormZeText::applyBullets()
{
    if (d->updating || !editable() || !ensureEditing()) {
        UpdateControls();
        return;
    }
    QTextCursor cursor = Editor->textCursor();
    // Creating the list and moving the margins become one step for Undo.
    cursor.beginEditBlock();
    // The click has already switched the button, so its state is what the user wants and not what
    // the paragraph has.
    if (BulletsButton->isChecked()) {
        if (!isBulletParagraph(cursor.block())) {
            QTextListFormat list;
            list.setStyle(QTextListFormat::ListDisc);
            // Indent 0 keeps Qt from shifting the list by whole levels; its place comes from the
            // paragraph margins alone, the same values that the ruler shows and sets.
            list.setIndent(0);
            cursor.createList(list);
        }
        // The bullet stands left of the first line: a paragraph too close to the edge moves
        // right by the room the bullet needs.
        forEachSelectedBlock(cursor, [](const QTextBlock& block) {
            QTextBlockFormat format = block.blockFormat();
            const double firstLine = format.leftMargin() + format.textIndent();
            if (firstLine < kBulletRoom) {
                // The missing room is added to the left margin, and the text indent stays. Margin
                // 30 with indent -20 puts the first line at 10, so the margin becomes 30 + 24 - 10
                // = 44 and the first line stands at 24. With 0 and 0 the margin becomes 24; a
                // first line at 24 or beyond is left alone.
                format.setLeftMargin(format.leftMargin() + kBulletRoom - firstLine);
                QTextCursor(block).setBlockFormat(format);
            }
        });
    } else {
        forEachSelectedBlock(cursor, [](const QTextBlock& block) {
            if (QTextList* list = block.textList())
                list->remove(block);
        });
    }
    cursor.endEditBlock();
    UpdateControls();
}

void TFormZeText::changeFont()
{
    if (!editable())
        return;
    // The format at the cursor may name only part of a font, such as its weight. resolve fills the
    // rest from the document's default, so the dialog starts with the font the user sees.
    const QFont initial = Editor->currentCharFormat().font().resolve(Editor->document()->defaultFont());
    if (const std::optional<QFont> chosen = FontChooser(initial, this)) {
        QTextCharFormat f;
        f.setFont(*chosen);
        applyCharFormat(f);
    }
    // Runs after cancelling too, so that typing goes on in the note.
    Editor->setFocus();
}

void TFormZeText::saveFontSettings()
{
    const int answer = MessageDlgTitled(
        this, LoadResString(rsZeTextSaveTitle),
        SafeFormat(LoadResString(rsZeTextSaveAsDefault), {LoadResString(rsZeTextFont)}), TMsgDlgType::mtConfirmation,
        TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, kSaveFontHelpContext,
        TMsgDlgBtn::mbYes);
    if (answer != mrYes)
        return;
    const QString fileName = GetFormSettingsFileName(this);
    if (fileName.isEmpty())
        return;
    const QTextCharFormat current = Editor->currentCharFormat();
    TZeFont font;
    // Stores a complete font: attributes that the text does not set itself are taken from the
    // document's default.
    font.Font = current.font().resolve(Editor->document()->defaultFont());
    // Only a colour set on the text is taken over. Without one font.Color keeps its initial value,
    // because an unset brush would report a colour that nobody chose.
    if (current.foreground().style() != Qt::NoBrush)
        font.Color = QColorToColor(current.foreground().color());
    try {
        TIniFile(fileName).WriteString(kFontSection, kFontKey, FontToString(font));
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
    }
}

// ---------------------------------------------------------------- controls from the selection

void TFormZeText::UpdateControls()
{
    // Restores the earlier value and does not simply clear it, so a call nested in another one
    // does not end the protection too soon.
    const QScopedValueRollback<bool> updating(d->updating, true);
    updateRuler();
    const QTextCursor cursor = Editor->textCursor();
    const QFont font = Editor->currentCharFormat().font().resolve(Editor->document()->defaultFont());
    BoldButton->setChecked(font.bold());
    ItalicButton->setChecked(font.italic());
    UnderlineButton->setChecked(font.underline());
    BulletsButton->setChecked(isBulletParagraph(cursor.block()));
    const double points = font.pointSizeF();
    // A font sized in pixels reports -1 points; the box is then left empty instead of showing a
    // meaningless number.
    FontSize->setEditText(points > 0 ? QString::number(points) : QString());
    FontName->setCurrentFont(font);
    // Set after setCurrentFont, so the box shows the family named in the text even if it is not in
    // the list.
    FontName->setEditText(font.family());
    // The mask removes the vertical bits. What is neither centred nor right, justified text
    // included, shows as left.
    const Qt::Alignment align = cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignHCenter)
        CenterAlign->setChecked(true);
    else if (align & (Qt::AlignRight | Qt::AlignTrailing))
        RightAlign->setChecked(true);
    else
        LeftAlign->setChecked(true);
    updateStatus();
}

void TFormZeText::updateStatus()
{
    const QTextCursor cursor = Editor->textCursor();
    const QTextBlock block = cursor.block();
    const int inBlock = cursor.positionInBlock();
    // The paragraph number serves as the line until the text has been laid out, which it may not
    // be before the window is shown.
    int line = block.blockNumber();
    int column = inBlock;
    if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0 && block.firstLineNumber() >= 0) {
        const QTextLine textLine = layout->lineForTextPosition(inBlock);
        if (textLine.isValid()) {
            line = block.firstLineNumber() + textLine.lineNumber();
            column = inBlock - textLine.textStart();
        }
    }
    StatusCaret->setText(CaretStatusText(line + 1, column + 1));
    const bool selected = cursor.hasSelection();
    CopyBtn->setEnabled(selected);
    CutBtn->setEnabled(selected && editable());
    // Deleting has the same conditions as cutting: a selection and an editor that can be changed.
    DelBtn->setEnabled(CutBtn->isEnabled());
}

void TFormZeText::updateRuler()
{
    // A refresh during a drag would pull the marker from under the mouse back to the old indent.
    if (d->dragging)
        return;
    const TRulerMarkers markers =
        RulerMarkersFor(ParaIndentsOf(Editor->textCursor().blockFormat()), Ruler->width());
    Ruler->FirstInd->move(markers.FirstInd, Ruler->FirstInd->y());
    Ruler->LeftInd->move(markers.LeftInd, Ruler->LeftInd->y());
    Ruler->RightInd->move(markers.RightInd, Ruler->RightInd->y());
}

bool TFormZeText::eventFilter(QObject* watched, QEvent* event)
{
    auto* marker = qobject_cast<QLabel*>(watched);
    if (!marker || (marker != Ruler->FirstInd && marker != Ruler->LeftInd && marker != Ruler->RightInd))
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        d->dragOfs = marker->width() / 2;
        // The mouse position is relative to the marker, so the marker's own x is added. The offset
        // is 11 / 2 = 5: a marker at 40 pressed at 8 moves to 8 + 40 - 5 = 43, and its centre lies
        // under the pointer.
        marker->move(int(mouse->position().x()) + marker->x() - d->dragOfs, marker->y());
        d->dragging = true;
        // Consumes the event, as the label has no use for it; the moves that follow arrive here
        // because Qt sends them to the pressed widget.
        return true;
    }
    case QEvent::MouseMove:
        if (d->dragging) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            marker->move(int(mouse->position().x()) + marker->x() - d->dragOfs, marker->y());
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (d->dragging) {
            // Cleared before rulerDropped, which ends in UpdateControls: with the flag still set,
            // updateRuler would return and leave the markers where the mouse let go.
            d->dragging = false;
            rulerDropped(marker);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TFormZeText::rulerDropped(QLabel* marker)
{
    if (d->updating || !editable() || !ensureEditing()) {
        // Puts the dragged marker back to the paragraph's real indent when the change is refused.
        UpdateControls();
        return;
    }
    TParaIndents indents = ParaIndentsOf(Editor->textCursor().blockFormat());
    if (marker == Ruler->RightInd) {
        indents.RightIndent = RightIndentFromRuler(Ruler->width(), d->dragOfs, Ruler->RightInd->x());
    } else {
        if (marker == Ruler->FirstInd)
            indents.FirstIndent = FirstIndentFromRuler(Ruler->FirstInd->x(), d->dragOfs);
        // Computed for both left markers, because the left indent is derived from the first-line
        // indent. When FirstInd moves, the left indent has to be worked out again from the unmoved
        // LeftInd.
        indents.LeftIndent = LeftIndentFromRuler(Ruler->LeftInd->x(), d->dragOfs, indents.FirstIndent);
    }
    QTextBlockFormat all;
    SetParaIndents(all, indents);
    // Only what the marker stands for changes in the other selected paragraphs.
    QTextBlockFormat changed;
    if (marker == Ruler->RightInd) {
        changed.setRightMargin(all.rightMargin());
    } else {
        // Margin and first-line indent are set as a pair, since the first line's place is the sum
        // of the two.
        changed.setLeftMargin(all.leftMargin());
        changed.setTextIndent(all.textIndent());
    }
    // Merging writes just the properties set in changed. Dropping the right marker over two
    // paragraphs with different left margins gives both the same right margin and keeps their left
    // ones.
    Editor->textCursor().mergeBlockFormat(changed);
    UpdateControls();
}

// ---------------------------------------------------------------- showing and closing

void TFormZeText::showEvent(QShowEvent* event)
{
    if (d->firstShow) {
        d->firstShow = false;
        LoadFormSettingsSafe(this);
    }
    TDataSet* ds = DataSet();
    // The window may be shown without a dataset, with a closed one or with one that lacks a name
    // field; the title is then the plain caption.
    const TField* name = ds && ds->Active() ? ds->FindField(kFieldName) : nullptr;
    const QString caption = LoadResString(rsZeTextCaption);
    setWindowTitle(name && !name->AsString().isEmpty() ? name->AsString() + QLatin1String(" - ") + caption : caption);
    setAcceptDrops(true);
    // What loading and preparing did to the document is no change by the user, so the state is
    // cleared before editorChanged reads it.
    Editor->document()->setModified(false);
    editorChanged();
    // Reads the editor's read-only state, which therefore has to be set before the window is
    // shown.
    setReadOnlyControls();
    UpdateControls();
    Editor->setFocus();
    QMainWindow::showEvent(event);
}

void TFormZeText::setReadOnlyControls()
{
    const bool enabled = editable();
    // Cut, delete and the undo items are missing here on purpose: updateStatus and editorChanged
    // set them, as they also depend on the selection or the undo history.
    for (QAction* item : {ClipboardWatch, PasteBtn, FormatFont, BoldButton, ItalicButton, UnderlineButton, LeftAlign,
                          CenterAlign, RightAlign, BulletsButton, FontNameItem, FontSizeItem})
        item->setEnabled(enabled);
    // The combo boxes are switched as well as the items that hold them, so that both carry the
    // same state.
    FontName->setEnabled(enabled);
    FontSize->setEnabled(enabled);
}

void TFormZeText::closeEvent(QCloseEvent* event)
{
    const TDataSetState state = d->link->State();
    // In other states there is no edit to post, and the window closes without touching the record.
    if (state == dsEdit || state == dsInsert) {
        try {
            d->link->Post();
        } catch (const std::exception& e) {
            // An EZeError carries its message as a QString; other exceptions offer only the bytes
            // of what().
            const QString reason = dynamic_cast<const EZeError*>(&e) ? static_cast<const EZeError&>(e).message()
                                                                      : QString::fromUtf8(e.what());
            WriteErrorLog(QStringLiteral("FormZeText.Close: ") + reason);
            const int answer = MessageDlgFull(this, QString(), LoadResString(rsZeTextPostFailed), reason, QString(),
                                              TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                                              TMsgDlgBtn::mbYes, 0);
            // Any answer but Yes keeps the window open with the text in it. Yes closes it with the
            // record still in edit or insert state, and OpenInternalTextDocument then hands the
            // text to the record.
            if (answer != mrYes) {
                event->ignore();
                return;
            }
        }
    }
    watchClipboard(false);
    event->accept();
    // Sent only when the window really closes; ShowModal waits for it.
    emit closed();
}

void TFormZeText::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The right marker depends on the width, and so do the line and column in the status bar,
    // because the text wraps anew.
    UpdateControls();
}

void TFormZeText::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    if (const QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    // Holds the caller until the window closes, so code after ShowModal can rely on the editing
    // being finished. A refused close sends no closed signal, and the loop goes on.
    QEventLoop loop;
    const QMetaObject::Connection done = connect(this, &TFormZeText::closed, &loop, &QEventLoop::quit);
    show();
    loop.exec();
    disconnect(done);
    hide();
}

// ---------------------------------------------------------------- files, printing, clipboard

void TFormZeText::SaveAsTextFile(const QString& fileName)
{
    SaveDocumentAsTextFile(*Editor->document(), fileName);
}

// Returns the name of the written file, or an empty string if the user cancelled. Errors in
// writing pass to the caller: exportShowingErrors shows them, SendNoteToFile passes them on.
QString TFormZeText::ExportText()
{
    TOpenFileDialogRequest request;
    request.owner = this;
    request.title = StripAccelerators(FileSaveAsItem->text());
    request.filter = ZeTextExportFilter();
    request.initialDir = GetSpecialFolder(CSIDL_PERSONAL);
    request.save = true;
    request.filterIndex = 1;
    const TFileDialogAnswer answer = ExecuteFileDialog(request);
    if (answer.fileName.isEmpty())
        return {};
    const WaitCursor wait;
    // The name is worked out from the answer and the chosen filter, so the returned name can
    // differ from what was typed.
    const QString fileName = ExportFileName(answer.fileName, request.filter, answer.filterIndex);
    SaveAsTextFile(fileName);
    return fileName;
}

void TFormZeText::exportShowingErrors()
{
    try {
        ExportText();
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
    }
}

bool TFormZeText::PrintText(const QString& jobTitle, bool withDialog)
{
    QPrinter printer;
    printer.setDocName(jobTitle);
    // False means that the printer setup was not completed and nothing was printed. Without the
    // dialog, as for the print command, the setup is called all the same.
    if (!SetupPrinter(printer, this, withDialog))
        return false;
    const WaitCursor wait;
    Editor->print(&printer);
    return true;
}

// The clipboard's change signal stands in for the viewer chain. Under Wayland the compositor
// tells only the focused window of clipboard changes, so text copied elsewhere arrives when the
// editor has the focus again.
void TFormZeText::watchClipboard(bool on)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A request to watch is honoured only on an editor that can be changed; otherwise an existing
    // connection is ended. Calls to switch off may repeat, since the flag lets just the first one
    // disconnect.
    if (on && editable()) {
        if (!d->inClipboardChain)
            connect(clipboard, &QClipboard::dataChanged, this, &TFormZeText::clipboardChanged);
        d->inClipboardChain = true;
    } else if (d->inClipboardChain) {
        disconnect(clipboard, &QClipboard::dataChanged, this, &TFormZeText::clipboardChanged);
        d->inClipboardChain = false;
    }
}

void TFormZeText::clipboardChanged()
{
    // The editor's own copies may be announced only after the copy call, on X11 and Wayland.
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Two tests are needed to recognise own copies: the flag covers a signal sent during the copy
    // call, ownsClipboard one that arrives after the flag has gone down again.
    if (!editable() || Editor->SettingClipboard() || clipboard->ownsClipboard())
        return;
    const QMimeData* mime = clipboard->mimeData();
    // The order counts: a copied picture or file must not put the record into edit state, so the
    // content is tested first.
    if (!HoldsOwnText(mime) || !ensureEditing())
        return;
    Editor->insertPlainText(mime->text());
}

void TFormZeText::dragEnterEvent(QDragEnterEvent* event)
{
    // Covers drops on the bars, the ruler and the rest of the window; the editor handles its own.
    // Any address is let in here, and dropEvent then asks for a local file.
    if (editable() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormZeText::dropEvent(QDropEvent* event)
{
    const QStringList files = draggedFiles(event->mimeData());
    if (!editable() || files.isEmpty())
        return;
    event->acceptProposedAction();
    loadDroppedFile(files.constFirst());
}

void TFormZeText::loadDroppedFile(const QString& fileName)
{
    if (!editable())
        return;
    QByteArray bytes;
    // Read before ensureEditing, so a file that cannot be read leaves both record and note as they
    // were.
    if (!ReadFileToAnsiString(fileName, bytes)) {
        ShowErrorMessage(SafeFormat(LoadResString(rsFileReadError), {fileName}));
        return;
    }
    if (!ensureEditing())
        return;
    // The content decides, not the file extension: RTF in a file named .txt is still read with its
    // formats.
    if (IsRtfText(QByteArrayView(bytes))) {
        ReadRtf(QByteArrayView(bytes), *Editor->document());
    } else {
        // One step to undo, so that Save and Undo follow as after typing.
        QTextCursor cursor(Editor->document());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        // Removing the text leaves the last paragraph's alignment, margins and list behind;
        // without the reset the new text would take them over.
        cursor.setBlockFormat(QTextBlockFormat());
        cursor.setBlockCharFormat(d->defaultChars);
        // insertText starts a new paragraph at each line feed. The pair of carriage return and
        // line feed is reduced first, so that "a" and "b" on two lines become two paragraphs with
        // no stray character between them.
        cursor.insertText(DecodeTextFile(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n")), d->defaultChars);
        cursor.endEditBlock();
    }
    Editor->setFocus();
    Editor->document()->setModified(true);
    SetChangedIndicator(true);
}

// ---------------------------------------------------------------- audit-proof remarks

void TFormZeText::linkActivated(const QString& link)
{
    // Outside the GoBD mode the "add" link opens the help as well, so a remark cannot be added
    // there.
    if (link == QLatin1String("add") && d->goBDMode)
        insertRemark();
    else
        ShowHelpContext(kRemarkHelpContext);
}

void TFormZeText::insertRemark()
{
    const QString word = LoadResString(rsZeTextText);
    QString text;
    if (!InputQuery(SafeFormat(LoadResString(rsZeTextAddPattern), {word}), word, text))
        return;
    // Remembered before the edit state is opened, so the remark goes to the place the user chose,
    // whatever that step does to the cursor.
    const int position = Editor->textCursor().position();
    if (!ensureEditing())
        return;
    // A cursor on the document can insert although the editor is read-only, since that state
    // restricts only input through the widget. This is how a remark gets into a protected note.
    QTextCursor cursor(Editor->document());
    cursor.setPosition(position);
    // Starts from the format at the place of insertion, so the remark keeps font and size there
    // and differs only in colour and underline.
    QTextCharFormat format = cursor.charFormat();
    format.setForeground(QColor(kRemarkColour));
    format.setFontUnderline(true);
    cursor.insertText(RemarkText(GetSaveStamp(false), text), format);
    Editor->setTextCursor(cursor);
    Editor->document()->setModified(true);
    SetChangedIndicator(true);
    EditAllUndo->setEnabled(true);
}

// ---------------------------------------------------------------- class operations

void TFormZeText::OpenInternalTextDocument(TDataSet& queryDoc, const QString& command, bool readOnly, bool goBDMode)
{
    TFormZeText form(QApplication::activeWindow());
    // Comes before the indicator is cleared and the read-only state is set, as loading the note
    // needs neither and may touch the changed mark.
    form.SetDataSet(&queryDoc);
    form.SetChangedIndicator(false);
    form.CommandString = command;
    form.d->goBDMode = goBDMode;
    // The notice offers to add remarks, so it stays hidden for a note that may not be changed at
    // all, even in GoBD mode.
    form.LinkLabelAudiProof->setVisible(goBDMode && !readOnly);
    if (command.compare(QLatin1String("print"), Qt::CaseInsensitive) == 0) {
        const TField* name = queryDoc.FindField(kFieldName);
        // Prints without a dialog and without showing the window. As showEvent never runs, the
        // destructor stores no window settings either.
        form.PrintText(name ? name->AsString() : QString(), false);
        return;
    }
    // Set before ShowModal, because showEvent derives the enabled items from it. The GoBD mode
    // locks the editor as well; remarks then enter only through the link.
    form.Editor->setReadOnly(readOnly || goBDMode);
    form.ShowModal();
    form.Editor->setReadOnly(false);
    // Edits the window did not post stay in the record for the caller.
    try {
        if (form.d->link->State() == dsEdit || form.d->link->State() == dsInsert)
            form.d->link->UpdateRecord();
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
    }
}

// fileName works in both directions. If it is empty, the user is asked and the chosen name is
// handed back, with false meaning cancelled. If it is given, the note goes there without a
// question. Errors in writing reach the caller as exceptions.
bool SendNoteToFile(TDataSet& dataSet, QString& fileName)
{
    TFormZeText form(QApplication::activeWindow());
    form.SetDataSet(&dataSet);
    form.SetChangedIndicator(false);
    form.CommandString = QStringLiteral("SendTo");
    if (fileName.isEmpty()) {
        const QString written = form.ExportText();
        if (written.isEmpty())
            return false;
        fileName = written;
        return true;
    }
    form.SaveAsTextFile(fileName);
    // Answers from the disk, so true means that a file of this name is really there after the
    // call.
    return QFileInfo::exists(fileName);
}

}  // namespace zv
