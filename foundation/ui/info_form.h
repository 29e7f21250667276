#pragma once

// The program's plain-text viewer: a resizable window with a text field and a tool bar to save,
// print, clear and close; also the macro monitor that the macro language writes its trace into.
//
// Thread rule: main thread only.

#include <functional>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QToolBar;

namespace zv {

class TBarManager;

ZV_RESTEXT(rsInfoSaveCaption, "Datei speichern");
ZV_RESTEXT(rsInfoSaveFilter, "Textdatei (*.txt)");
ZV_RESTEXT(rsInfoGeneral, "allgemein");
ZV_RESTEXT(rsInfoSave, "&Speichern");
ZV_RESTEXT(rsInfoPrint, "drucken");
ZV_RESTEXT(rsInfoClear, "&Löschen");
ZV_RESTEXT(rsInfoClose, "&Schließen");
ZV_RESTEXT(rsInfoCloseHint, "Fenster schließen");
ZV_RESTEXT(rsInfoHelp, "&Hilfe");
ZV_RESTEXT(rsInfoHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsMacroMonitor, "Makro-Monitor");

class TInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TInfoForm(QWidget* owner = nullptr);
    ~TInfoForm() override;

    QPlainTextEdit* InfoMemo = nullptr;
    QToolBar* ToolBar = nullptr;
    TBarManager* BarManager = nullptr;
    QMenu* PopupMemo = nullptr;
    QAction* dxBarBtnClose = nullptr;
    QAction* dxBarBtnSave = nullptr;
    QAction* dxBarBtnPrint = nullptr;
    QAction* dxBarBtnClear = nullptr;
    QAction* dxBarBtnHelp = nullptr;

    // When not empty, saving writes here without asking.
    QString MemoFileName;
    // Set when the text was saved; cleared on every showing.
    bool FileModified = false;
    // The save button follows changes of the text.
    bool FileEditing = true;

    // Asks for the file to save to; empty for cancel. The default shows the save dialog.
    std::function<QString(QWidget* parent)> SaveFileChooser;
    // Lets the user choose and set up the printer; false for cancel. The default shows the
    // print dialog.
    std::function<bool(QPrinter& printer, QWidget* parent)> PrinterChooser;

    // The help context the help button opens; the button shows only for one above 0.
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int helpContext);

    // Whether closing asks about unsaved text.
    void SetCloseQuery(bool ask) { m_closeQuery = ask; }

    // The text's lines, and replacing them (the text counts as unchanged afterwards).
    QStringList Lines() const;
    void SetLines(const QStringList& lines);

    // Appends an empty line, a line of `count` "-" and another empty line.
    void AddSeparator(int count);
    // Sets the tab stop to the width of `count` "X" in the field's font; Tab is typed.
    void SetTabulator(int count);
    // Shows the window modeless as the macro monitor at the bottom left of the screen.
    void ShowAsMacroMonitor();

    // Writes the text to the file and disables the save button. Raises EZeError on failure.
    void SaveToFile(const QString& fileName);
    // Saves to MemoFileName, or to a file the user chooses; nothing when cancelled.
    void Save();
    // Prints the text after the user chose a printer; false when cancelled.
    bool Print();
    // Sends the lines as a plain text job titled with the caption, in the field's font.
    void PrintTo(QPrinter& printer);

protected:
    void showEvent(QShowEvent* event) override;
    // Closing by any way (Esc, the close button, the window's frame) asks about unsaved text.
    void reject() override;

private:
    void saveShowingErrors();

    bool m_firstShow = true;
    bool m_closeQuery = true;
    int m_helpContext = 0;
};

// Shows the lines modally in an info window with the caption; with readOnly false the user may
// edit them, and changed lines are copied back into the list.
void ShowStringsInInfoForm(QStringList& lines, bool readOnly, const QString& caption);

}  // namespace zv
