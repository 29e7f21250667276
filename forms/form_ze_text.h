#pragma once

// The internal text editor: the window in which a note (a document without a file of its own)
// is edited. Its text is the rich text of the field "rtftext" of the archive's document query.
// The window opens modally for every command of a note; the command "print" prints the note
// without showing it; the send-to command exports a note to a file without showing it. In
// audit-proof mode the text is read-only and a signed remark may be inserted at the caret.
//
// The application menu "Datei" holds save, export, print, close and the help items; the tab
// "Start" is the row of the tool bars of its groups "Zwischenablage", "Format" and "Hilfe"; the
// quick-access tool bar stands above them.
//
// Thread rule: main thread only; the window is modal.

#include <functional>
#include <memory>
#include <optional>

#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QString>
#include <QTextEdit>

#include "forms/edit_query.h"

class QAction;
class QComboBox;
class QFontComboBox;
class QFrame;
class QMenu;
class QToolBar;

namespace zv {

class TBarManager;
class TDataSet;
class TNoteTextLink;

// The editor control: a rich-text edit that hands dropped files to its window instead of
// inserting their names, and tells when it puts text on the clipboard itself. Pasting inserts
// the text on the clipboard or nothing, never a file copied in a file manager. It answers the
// edit actions itself: copying with a selection, cutting and pasting only while writable.
class TZeRichEdit : public QTextEdit, public IEditQuery {
    Q_OBJECT
public:
    explicit TZeRichEdit(QWidget* parent = nullptr);

    bool CanCopy() const override;
    bool CanCut() const override;
    // The clipboard holds text and the control is writable.
    bool CanPaste() const override;
    bool CanSelectAll() const override;
    // Copy and cut mark the clipboard change as the control's own (CopyToClipboard).
    void Copy() override;
    void Cut() override;
    void Paste() override;
    // Inserts the clipboard's text without its formatting.
    void PasteSpecial() override;
    void SelectAll() override;

    // True while the control itself copies or cuts to the clipboard.
    bool SettingClipboard() const { return m_settingClipboard; }
    // Copy and cut that mark the clipboard change as the control's own.
    void CopyToClipboard();
    void CutToClipboard();

    // A paste of files copied in a file manager inserts only the text that comes with them.
    void insertFromMimeData(const QMimeData* source) override;

signals:
    // Local files were dropped on the (writable) control.
    void filesDropped(const QStringList& fileNames);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Dropped local files go to filesDropped (nothing on a read-only control); anything else is
    // dropped as the text edit drops it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool m_settingClipboard = false;
};

// The ruler above the editor: tick marks at the default tab stops and three draggable markers
// for the first-line, left and right indent of the current paragraph.
class TZeRuler : public QWidget {
    Q_OBJECT
public:
    explicit TZeRuler(QWidget* parent = nullptr);

    QLabel* FirstInd = nullptr;
    QLabel* LeftInd = nullptr;
    QLabel* RightInd = nullptr;
    QFrame* RulerLine = nullptr;
    // The distance of the tick marks (the editor's tab stops).
    void SetTickDistance(int pixels);

signals:
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_tickDistance = 48;
};

class TFormZeText : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormZeText(QWidget* owner = nullptr);
    ~TFormZeText() override;

    // Opens the note of the document query's current record: "print" (any case) prints it on
    // the default printer without a window, the job named after the field "name"; any other
    // command shows the window modally, read-only when readOnly or goBDMode. The remark link
    // shows only with goBDMode and not readOnly. Edits are left in the query (in edit state)
    // for the caller to post, unless Save or closing posted them.
    static void OpenInternalTextDocument(TDataSet& queryDoc, const QString& command, bool readOnly, bool goBDMode);

    // Binds the editor to the dataset's field "rtftext" and reads the current record.
    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const;

    // Saves the text: ".rtf" (any case) as rich text, any other extension as Windows-1252 plain
    // text, replacing an existing file. Raises EZeError naming the file when it cannot be
    // written.
    void SaveAsTextFile(const QString& fileName);

    // The export dialog; on OK the file is written (the chosen filter's extension appended to a
    // name without one). Returns the name written, empty when cancelled. Raises as
    // SaveAsTextFile.
    QString ExportText();

    // Prints the text with the job title; with the print dialog when withDialog. False when the
    // user cancelled.
    bool PrintText(const QString& jobTitle, bool withDialog);

    // Shows the window modally until it is closed.
    void ShowModal();

    // Sets the tool bars, the ruler and the status bar from the selection.
    void UpdateControls();

    // Whether audit-proof remarks may be inserted.
    bool GoBDMode() const;
    void SetGoBDMode(bool on);

    // The changed indicator in the status bar; switching it on marks the note as changed for the
    // full-text index (NoteTextModified).
    void SetChangedIndicator(bool on);

    // The command the window was opened for; "SendTo" for exports.
    QString CommandString;

    // Lets the user choose a font, starting with `initial`; nothing when cancelled. The default
    // shows the font dialog.
    std::function<std::optional<QFont>(const QFont& initial, QWidget* parent)> FontChooser;

    TZeRichEdit* Editor = nullptr;
    TZeRuler* Ruler = nullptr;
    QLabel* LinkLabelAudiProof = nullptr;
    QLabel* StatusCaret = nullptr;
    QLabel* StatusChanged = nullptr;
    QMenu* ApplicationMenu = nullptr;
    QMenu* PopupMenuEditor = nullptr;
    QToolBar* QuickAccessToolbar = nullptr;
    QToolBar* GroupClipboard = nullptr;
    QToolBar* GroupFormat = nullptr;
    QToolBar* GroupHelp = nullptr;
    QFontComboBox* FontName = nullptr;
    QComboBox* FontSize = nullptr;
    TBarManager* BarManager = nullptr;

    QAction* FilePost = nullptr;
    QAction* FileSaveAsItem = nullptr;
    QAction* PrintButton = nullptr;
    QAction* FileExitItem = nullptr;
    QAction* UndoBtn = nullptr;
    QAction* EditAllUndo = nullptr;
    QAction* CutBtn = nullptr;
    QAction* CopyBtn = nullptr;
    QAction* PasteBtn = nullptr;
    QAction* ClipboardWatch = nullptr;
    QAction* DelBtn = nullptr;
    QAction* SelectAllBtn = nullptr;
    QAction* BoldButton = nullptr;
    QAction* ItalicButton = nullptr;
    QAction* UnderlineButton = nullptr;
    QAction* LeftAlign = nullptr;
    QAction* CenterAlign = nullptr;
    QAction* RightAlign = nullptr;
    QAction* BulletsButton = nullptr;
    QAction* FormatFont = nullptr;
    QAction* SaveFontSettings = nullptr;
    QAction* FontNameItem = nullptr;
    QAction* FontSizeItem = nullptr;
    QAction* HelpToRTF = nullptr;
    QAction* HelpContextPopup = nullptr;

signals:
    // The window was closed (its close was not refused).
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;

    void createActions();
    void createBars();
    void connectActions();
    void applyDefaultFont();
    bool editable() const;
    bool ensureEditing();
    void applyCharFormat(const QTextCharFormat& modifier);
    void applyFontSize();
    void applyAlignment(QAction* button);
    void applyBullets();
    void changeFont();
    void saveFontSettings();
    void save();
    void undoAll();
    void exportShowingErrors();
    void watchClipboard(bool on);
    void clipboardChanged();
    void loadDroppedFile(const QString& fileName);
    void linkActivated(const QString& link);
    void insertRemark();
    void editorChanged();
    void updateStatus();
    void updateRuler();
    void rulerDropped(QLabel* marker);
    void setReadOnlyControls();
};

// Exports the note of the dataset's current record without showing a window: with fileName
// empty through the export dialog (true and fileName set to the file written when confirmed,
// else false), otherwise to fileName (true when the file exists afterwards). Raises EZeError
// naming the file when it cannot be written.
bool SendNoteToFile(TDataSet& dataSet, QString& fileName);

}  // namespace zv
