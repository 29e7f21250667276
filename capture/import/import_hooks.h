#pragma once

// What the import reaches above itself or in parts built later, through interfaces and hooks
// that start-up installs: the main window (its grid selection, bringing it to the front, whether
// it is the active window, and what the folder import dialog asks of its grid and commands), the
// document properties dialog of an import item, the two choice menus of dropped folders and web
// addresses, the import sound, the automatic field capture of a file and the options dialog.
// Without an installed one, each does what its comment says: nothing, no dialog, no capture.
//
// Thread rule: main thread only.

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/ixa_types.h"

class QWidget;

namespace zv {

class TAdaptableDatabase;
class TArchiveDB;
class TCustomImportSetting;
class TDataSet;
class TDynamicPopupMenu;
class TFieldAttr;
class TImporterAccess;

// ---------------------------------------------------------------- the main window

// The main window as the import meets it. The main window implements it and the program's
// start-up installs it.
class TImportMainWindow {
public:
    virtual ~TImportMainWindow() = default;

    // Selects the focused row of the document grid, first clearing the selection when asked.
    virtual void SelectFocusedRecord(bool clearSelection) = 0;
    // Enables the window for a moment (its former enabled state restored) and brings it to
    // the front, so that a question or dialog of the import shows over it.
    virtual void BringToFront() = 0;
    // Whether the application's active window is the main window or the info window.
    virtual bool IsActiveForm() const = 0;
    // Whether the table shown lets the importer run its queue; a new importer starts with it.
    virtual bool MainFormReady() const = 0;

    // What the folder import dialog uses:
    // Runs the command that opens the desktop's file manager (ActDocExplorer).
    virtual void ActDocExplorer() = 0;
    // The caption of the command that loads all records into the document grid
    // (ActOptionsLoadAllRecords), accelerators included.
    virtual QString ActOptionsLoadAllRecordsCaption() const = 0;
    // Detaches the document grid (tvDocument) from its data while a long run changes it, or
    // attaches it again to the archive's document query.
    virtual void SetDocumentGridAttached(bool attached) = 0;
    // Switches the document grid between all records loaded (column filtering as given) and
    // grid mode (SetGridLoadAllRecords).
    virtual void SetGridLoadAllRecords(bool loadAll, bool columnFiltering) = 0;
    // The pick list of the field changed: the window refreshes what shows it.
    virtual void PickListChanged(TFieldAttr* field) = 0;
};

// The installed main window, or null.
TImportMainWindow* ImportMainWindow();
// Installs the main window (not owned; null uninstalls) and returns the previous one.
TImportMainWindow* InstallImportMainWindow(TImportMainWindow* mainWindow);

// ---------------------------------------------------------------- the properties dialog

// What the document properties dialog is given for one import item. The record stands in the
// archive's document query, appended and filled.
struct TImportDialogRequest {
    TDBEditMode mode = demImport;
    TImpSource importSource = ipsNone;
    QString importSourceFile;
    // The item's profile; null without one.
    TCustomImportSetting* importSetting = nullptr;
    // The archive's document query, which the dialog binds while it is shown.
    TDataSet* dataSet = nullptr;
    // The importer the dialog works with ("A&lle OK" stores the changed fields into its
    // ModifiedFields).
    TImporterAccess* importer = nullptr;
    // The file operation offered; the dialog's choice when it closes.
    TImpFileOperation fileOperation = ifoCopy;
};

// The document properties dialog as the import shows it.
class TImportDocumentDialog {
public:
    virtual ~TImportDocumentDialog() = default;

    // Shows the dialog modally for the item (unbinding the data source and resetting the
    // source kind afterwards, also on error) and returns its modal result: 1 OK, 12 "A&lle OK",
    // 7 "&Verwerfen", 2 the import's cancel. The chosen file operation is left in the request.
    virtual int ShowForImport(TImportDialogRequest& request) = 0;
    // The user chose to ignore required fields during a folder search run; kept from item to
    // item and cleared by the folder import before its run.
    virtual bool ImportPathIgnorePflichtfeld() const = 0;
    virtual void SetImportPathIgnorePflichtfeld(bool ignore) = 0;
};

// The installed dialog, or null.
TImportDocumentDialog* ImportDocumentDialog();
// Installs the dialog (not owned; null uninstalls) and returns the previous one.
TImportDocumentDialog* InstallImportDocumentDialog(TImportDocumentDialog* dialog);
// Shows the installed dialog, after NotifyBeforeUserWait. While none is installed no dialog
// shows: the record is taken as confirmed with OK (1) and the offered file operation stays.
int ShowImportDocumentDialog(TImportDialogRequest& request);

// ---------------------------------------------------------------- the choice menus

// Pops a choice menu up at the mouse position and returns the tag of the chosen entry, 0 when
// the menu closed without a choice.
using TImportChoiceMenuHandler = std::function<int(TDynamicPopupMenu& menu)>;
// Installs the handler and returns the previous one; without one the menu pops up at the
// cursor, pending events processed before and after.
TImportChoiceMenuHandler InstallImportChoiceMenuHandler(TImportChoiceMenuHandler handler);
int PopupImportChoiceMenu(TDynamicPopupMenu& menu);

// ---------------------------------------------------------------- the import sound

using TImportSoundPlayer = std::function<void(const QString& soundFile)>;
// Installs the player and returns the previous one; without one PlaySoundFile plays the file.
TImportSoundPlayer InstallImportSoundPlayer(TImportSoundPlayer player);
void PlayImportSound(const QString& soundFile);

// ---------------------------------------------------------------- automatic field capture

// What the import's extraction ahead has ready for a file: its text and the invoice XML its
// converter met, so that the capture need not extract the file again.
struct TCapturePreparedSource {
    QString Text;
    // Every invoice XML the extraction met, in order; empty without one.
    QList<QByteArray> InvoiceXmls;
    // Whether the extraction succeeded: the text of a failed one is not captured.
    bool Converted = true;
};

// What the capture of one file is made with.
struct TAutoCaptureRequest {
    QString fileName;
    TArchiveDB* archive = nullptr;
    TAdaptableDatabase* contactDB = nullptr;
    TAutoCaptureRecognizers recognizers;
    QString azureApiUrl;
    QString azureApiKey;
    bool showResults = false;
    int textLimit = 100000;
    // The file's text extracted ahead for its unchanged source; none: the capture extracts it.
    std::optional<TCapturePreparedSource> prepared;
};

// The automatic field capture of one file as the import meets it: the values it found for the
// new record.
class IAutoCapture {
public:
    virtual ~IAutoCapture() = default;

    // Adds the captured values as name=value lines. Raises when capturing fails.
    virtual void CaptDefault(QStringList& values) = 0;
};

// Makes the capture of a file (TCustomAutoCapture.CreateWithFile); null: nothing to capture.
// Raises when the capture cannot be made.
using TAutoCaptureFactory
    = std::function<std::unique_ptr<IAutoCapture>(const TAutoCaptureRequest& request)>;
// Installs the factory and returns the previous one; without one no capture is made.
TAutoCaptureFactory InstallAutoCaptureFactory(TAutoCaptureFactory factory);
std::unique_ptr<IAutoCapture> CreateAutoCapture(const TAutoCaptureRequest& request);

// The current capture object, whose results macro tokens read while an item's field values are
// prepared (or that a macro command made); null otherwise. The process holds one, which it owns.
IAutoCapture* CurrAutoCaptureDocument();
// Makes `capture` the current capture object and frees the one it replaces; null frees it.
// While a TCurrAutoCaptureInUse lives, the replaced object is freed only when the last one ends.
void SetCurrAutoCaptureDocument(std::unique_ptr<IAutoCapture> capture);

// Keeps the current capture object alive while it runs (its CaptDefault calls scripts, which may
// replace it): make one before calling into the current object, on the main thread.
class TCurrAutoCaptureInUse {
public:
    TCurrAutoCaptureInUse();
    ~TCurrAutoCaptureInUse();
    TCurrAutoCaptureInUse(const TCurrAutoCaptureInUse&) = delete;
    TCurrAutoCaptureInUse& operator=(const TCurrAutoCaptureInUse&) = delete;
};

// ---------------------------------------------------------------- the options dialog

// Opens the options dialog modally over the owner on the page whose tab sheet has the name
// ("TabSh8aDirectories": the import profiles).
using TShowOptionsDialogHook = std::function<void(QWidget* owner, const QString& pageName)>;
// Installs the hook and returns the previous one.
TShowOptionsDialogHook InstallShowOptionsDialogHook(TShowOptionsDialogHook hook);
// Nothing without a hook.
void ShowOptionsDialog(QWidget* owner, const QString& pageName);

} // namespace zv
