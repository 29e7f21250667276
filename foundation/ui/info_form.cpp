/*
 * Shows lines of text in a dialog where they can be read, edited, saved and printed. While
 * FileEditing is set, the enabled state of the Save action doubles as the mark for unsaved text:
 * showing the window clears it, a change in the memo sets it, a completed save clears it, and
 * closing reads it to decide whether to ask. Saving and printing both take the text from Lines and
 * get their target from a chooser held in a member. ShowAsMacroMonitor turns the same window into
 * a non-modal strip, and ShowStringsInInfoForm runs it modally and hands edited lines back.
 */
#include "foundation/ui/info_form.h"

#include <memory>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>

#include "foundation/addresses.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/confirmations.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/printer_setup.h"
#include "foundation/info_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// The tab stop a new window has: 40 dialog units, a dialog unit being a quarter of the
// average character width.
constexpr int kDefaultTabDialogUnits = 40;
constexpr int kMonitorWidth = 600;
constexpr int kMonitorHeight = 200;
constexpr int kMonitorBottomGap = 32;

QAction* makeAction(QWidget* owner, const char* name, const QString& caption, const QString& hint = {})
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        action->setToolTip(hint);
    return action;
}

// Returns an empty name when the dialog is cancelled, which Save takes as nothing to do. A name
// typed without extension gets the default suffix, so "notes" becomes "notes.txt".
QString defaultSaveFile(QWidget* parent)
{
    QFileDialog dialog(parent, LoadResString(rsInfoSaveCaption));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(LoadResString(rsInfoSaveFilter));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool defaultPrinterChoice(QPrinter& printer, QWidget* parent)
{
    return SetupPrinter(printer, parent, true);
}

}  // namespace

TInfoForm::TInfoForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("InfoForm"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
    setSizeGripEnabled(true);
    // Save and Print call these members instead of the dialogs directly, so assigning another
    // function replaces the dialog.
    SaveFileChooser = defaultSaveFile;
    PrinterChooser = defaultPrinterChoice;

    InfoMemo = new QPlainTextEdit(this);
    InfoMemo->setObjectName(QStringLiteral("InfoMemo"));
    InfoMemo->setReadOnly(true);
    InfoMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    InfoMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    InfoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("BarManagerBar1"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QString general = LoadResString(rsInfoGeneral);
    try {
        general = Capitalize(general);
    } catch (...) {
        // The caption stays as it is.
    }
    ToolBar->setWindowTitle(general);

    dxBarBtnSave = makeAction(this, "dxBarBtnSave", LoadResString(rsInfoSave) + QStringLiteral("..."));
    // The "&" in front makes the first letter the access key in the menu.
    dxBarBtnPrint = makeAction(this, "dxBarBtnPrint",
                               QStringLiteral("&") + Capitalize(LoadResString(rsInfoPrint)) + QStringLiteral("..."));
    dxBarBtnClear = makeAction(this, "dxBarBtnClear", LoadResString(rsInfoClear));
    dxBarBtnClose = makeAction(this, "dxBarBtnClose", LoadResString(rsInfoClose), LoadResString(rsInfoCloseHint));
    dxBarBtnHelp = makeAction(this, "dxBarBtnHelp", LoadResString(rsInfoHelp), LoadResString(rsInfoHelpHint));
    dxBarBtnSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    dxBarBtnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    dxBarBtnClear->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    dxBarBtnHelp->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    dxBarBtnPrint->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    ToolBar->addAction(dxBarBtnClose);
    ToolBar->addAction(dxBarBtnSave);
    ToolBar->addAction(dxBarBtnPrint);
    ToolBar->addAction(dxBarBtnHelp);
    dxBarBtnHelp->setVisible(false);

    PopupMemo = new QMenu(this);
    PopupMemo->setObjectName(QStringLiteral("PopupMemo"));
    // The menu holds the same action objects as the tool bar, so enabling or disabling Save takes
    // effect in both. Clear is offered only here.
    PopupMemo->addAction(dxBarBtnSave);
    PopupMemo->addAction(dxBarBtnPrint);
    PopupMemo->addAction(dxBarBtnClear);
    PopupMemo->addAction(dxBarBtnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(InfoMemo);

    // The bar manager and PrepareForm are given nothing but the form, so the bar, the menu and the
    // memo have to be its children by now.
    BarManager = new TBarManager(this);
    BarManager->CaptureDesign();
    PrepareForm(this);

    connect(dxBarBtnSave, &QAction::triggered, this, &TInfoForm::saveShowingErrors);
    connect(dxBarBtnPrint, &QAction::triggered, this, [this] { Print(); });
    connect(dxBarBtnClear, &QAction::triggered, InfoMemo, &QPlainTextEdit::clear);
    connect(dxBarBtnClose, &QAction::triggered, this, &QWidget::close);
    connect(dxBarBtnHelp, &QAction::triggered, this,
            [this] { OpenAddress(QStringLiteral("helpcontext:%1").arg(m_helpContext)); });
    // The memo asks for this menu only once it is shown as macro monitor, which hides the tool
    // bar and leaves the menu as the way to its commands.
    connect(InfoMemo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMemo->popup(InfoMemo->mapToGlobal(pos)); });
    // This also fires for text set by code and for Clear, not just for typing. Lines set before
    // the window is shown do not count as unsaved, because showEvent disables the button again.
    connect(InfoMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (FileEditing)
            dxBarBtnSave->setEnabled(true);
    });

    const int averageChar = InfoMemo->fontMetrics().averageCharWidth();
    // With an average character width of 7 pixels this gives 40 * 7 / 4 = 70 pixels, the width of
    // ten average characters.
    InfoMemo->setTabStopDistance(kDefaultTabDialogUnits * averageChar / 4.0);
    resize(640, 480);
}

TInfoForm::~TInfoForm()
{
    // The child widgets still exist in the destructor's body, so their state can still be read
    // here.
    SaveFormSettings(this);
}

// Only a positive context shows the Help button; 120, for example, makes it open
// "helpcontext:120".
void TInfoForm::SetHelpContext(int helpContext)
{
    m_helpContext = helpContext;
    dxBarBtnHelp->setVisible(helpContext > 0);
}

QStringList TInfoForm::Lines() const
{
    return InfoTextLines(InfoMemo->toPlainText());
}

void TInfoForm::SetLines(const QStringList& lines)
{
    InfoMemo->setPlainText(lines.join(QLatin1Char('\n')));
    // ShowStringsInInfoForm relies on this starting point to tell edits by the user from the lines
    // it put in.
    InfoMemo->document()->setModified(false);
}

// Appends through a cursor on the document, which works in a read-only memo too. The line break in
// front is left out for an empty memo, which would otherwise start with a blank line.
void TInfoForm::AddSeparator(int count)
{
    QTextCursor cursor(InfoMemo->document());
    cursor.movePosition(QTextCursor::End);
    const QString separator = InfoSeparatorLines(count).join(QLatin1Char('\n'));
    cursor.insertText(InfoMemo->document()->isEmpty() ? separator : QLatin1Char('\n') + separator);
}

// Sets the tab stop to the width of `count` letters X in the memo's font, and makes the Tab key
// insert a tab instead of moving the focus.
void TInfoForm::SetTabulator(int count)
{
    const QFontMetrics metrics(InfoMemo->font());
    InfoMemo->setTabChangesFocus(false);
    InfoMemo->setTabStopDistance(metrics.horizontalAdvance(QString(count, QLatin1Char('X'))));
    InfoMemo->viewport()->update();
}

void TInfoForm::ShowAsMacroMonitor()
{
    setWindowTitle(LoadResString(rsMacroMonitor));
    m_closeQuery = false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // On a screen 1080 pixels high the top edge lands at 1080 - 200 - 32 = 848. Without a screen
    // the fallback height of 232 puts it at 0.
    const int screenHeight = screen ? screen->geometry().height() : kMonitorHeight + kMonitorBottomGap;
    setGeometry(0, screenHeight - kMonitorHeight - kMonitorBottomGap, kMonitorWidth, kMonitorHeight);
    InfoMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    ToolBar->hide();
    setModal(false);
    show();
}

void TInfoForm::SaveToFile(const QString& fileName)
{
    // Has to come first: if it throws, the button stays enabled and the text still counts as
    // unsaved.
    SaveInfoLines(fileName, Lines());
    FileModified = true;
    dxBarBtnSave->setEnabled(false);
}

void TInfoForm::Save()
{
    const QString fileName = MemoFileName.isEmpty() ? SaveFileChooser(this) : MemoFileName;
    if (!fileName.isEmpty())
        SaveToFile(fileName);
}

// Used by the Save action and by reject. It reports an EZeError here, while callers of Save
// receive it themselves.
void TInfoForm::saveShowingErrors()
{
    try {
        Save();
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
    }
}

bool TInfoForm::Print()
{
    QPrinter printer;
    if (!PrinterChooser(printer, this))
        return false;
    // Paints the window at once, since no paint events are handled while the printing below blocks
    // the event loop.
    repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back even when PrintTo throws.
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    PrintTo(printer);
    return true;
}

void TInfoForm::PrintTo(QPrinter& printer)
{
    // The document name must be set before the painter starts the print job.
    printer.setDocName(windowTitle());
    QPainter painter(&printer);
    painter.setFont(InfoMemo->font());
    // Measured for the printer, whose resolution differs from the screen's.
    const QFontMetrics metrics(painter.font(), &printer);
    const QRect page = painter.viewport();
    int y = 0;
    for (const QString& line : InfoPrintLines(Lines())) {
        // With a page height of 1000, a font height of 30 and a spacing of 32, the line at 960
        // still fits (990), while the next at 992 would reach 1022 and starts a new page. The test
        // for y > 0 prevents an empty page before a line taller than the page.
        if (y + metrics.height() > page.height() && y > 0) {
            printer.newPage();
            y = 0;
        }
        // drawText expects the baseline, hence the ascent added to the top of the line.
        painter.drawText(0, y + metrics.ascent(), line);
        y += metrics.lineSpacing();
    }
}

void TInfoForm::showEvent(QShowEvent* event)
{
    // Settings are loaded on the first show only, so showing the window again keeps its current
    // state.
    if (m_firstShow) {
        m_firstShow = false;
        LoadFormSettingsSafe(this);
    }
    if (FileEditing)
        dxBarBtnSave->setEnabled(false);
    // SaveToFile sets this, so after closing it tells whether the text was saved since the window
    // was shown.
    FileModified = false;
    dxBarBtnHelp->setVisible(m_helpContext > 0);
    QDialog::showEvent(event);
}

// Escape and closing the window both end up here; returning without calling the base class keeps
// the window open.
void TInfoForm::reject()
{
    if (m_closeQuery && FileEditing && dxBarBtnSave->isEnabled()) {
        switch (ConfirmSaveChanges()) {
        case mrYes:
            saveShowingErrors();
            // A cancelled or failed save leaves the button enabled: the window stays open.
            if (dxBarBtnSave->isEnabled())
                return;
            break;
        case mrNo:
            break;
        default:
            return;
        }
    }
    QDialog::reject();
}

void ShowStringsInInfoForm(QStringList& lines, bool readOnly, const QString& caption)
{
    TInfoForm form(QApplication::activeWindow());
    form.InfoMemo->setReadOnly(readOnly);
    form.SetCloseQuery(false);
    form.SetLines(lines);
    form.setWindowTitle(caption);
    form.exec();
    // The result of exec is not looked at: edits are taken over however the window was closed.
    // Read-only or unedited text leaves the caller's lines untouched.
    if (!readOnly && form.InfoMemo->document()->isModified())
        lines = form.Lines();
}

}  // namespace zv
