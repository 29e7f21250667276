/*
 * Keeps the one set of hooks through which the import reaches the main window, the dialogs, the
 * menus, the sound and the field capture. Each installer swaps its slot and hands back the former
 * content, so a caller can put it back later; the calling functions look the slot up on each call
 * and have their own fallback for an empty one. The current capture object is owned here as well,
 * with a count of running uses that delays the freeing of replaced objects.
 */
#include "capture/import/import_hooks.h"

#include <utility>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QCursor>

#include "foundation/platform/automation.h"
#include "foundation/ui/dynamic_popup_menu.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// The window and the dialog are plain pointers that others own and must uninstall before they die;
// the capture objects are owned.
struct Hooks {
    TImportMainWindow* mainWindow = nullptr;
    TImportDocumentDialog* dialog = nullptr;
    TImportChoiceMenuHandler choiceMenu;
    TImportSoundPlayer soundPlayer;
    TAutoCaptureFactory autoCapture;
    std::unique_ptr<IAutoCapture> currAutoCapture;
    // The uses of the current object running, and the objects replaced meanwhile.
    int currAutoCaptureUses = 0;
    std::vector<std::unique_ptr<IAutoCapture>> replacedAutoCaptures;
    TShowOptionsDialogHook showOptionsDialog;
};

// Built on the first call, so an installer that runs early still finds it ready.
Hooks& hooks()
{
    static Hooks h;
    return h;
}

} // namespace

TImportMainWindow* ImportMainWindow()
{
    return hooks().mainWindow;
}

TImportMainWindow* InstallImportMainWindow(TImportMainWindow* mainWindow)
{
    return std::exchange(hooks().mainWindow, mainWindow);
}

TImportDocumentDialog* ImportDocumentDialog()
{
    return hooks().dialog;
}

TImportDocumentDialog* InstallImportDocumentDialog(TImportDocumentDialog* dialog)
{
    return std::exchange(hooks().dialog, dialog);
}

int ShowImportDocumentDialog(TImportDialogRequest& request)
{
    // Until the properties dialog is installed the import runs as if every record was
    // confirmed unchanged.
    TImportDocumentDialog* dialog = hooks().dialog;
    if (!dialog)
        return 1;
    NotifyBeforeUserWait();
    return dialog->ShowForImport(request);
}

TImportChoiceMenuHandler InstallImportChoiceMenuHandler(TImportChoiceMenuHandler handler)
{
    return std::exchange(hooks().choiceMenu, std::move(handler));
}

int PopupImportChoiceMenu(TDynamicPopupMenu& menu)
{
    NotifyBeforeUserWait();
    if (const TImportChoiceMenuHandler& handler = hooks().choiceMenu)
        return handler(menu);
    QCoreApplication::processEvents();
    const QAction* chosen = menu.exec(QCursor::pos());
    QCoreApplication::processEvents();
    // An entry whose data is 0 or no number cannot be told from a menu closed without a choice, so
    // entries need a tag other than 0.
    return chosen ? chosen->data().toInt() : 0;
}

TImportSoundPlayer InstallImportSoundPlayer(TImportSoundPlayer player)
{
    return std::exchange(hooks().soundPlayer, std::move(player));
}

void PlayImportSound(const QString& soundFile)
{
    if (const TImportSoundPlayer& player = hooks().soundPlayer)
        player(soundFile);
    else
        PlaySoundFile(soundFile);
}

TAutoCaptureFactory InstallAutoCaptureFactory(TAutoCaptureFactory factory)
{
    return std::exchange(hooks().autoCapture, std::move(factory));
}

std::unique_ptr<IAutoCapture> CreateAutoCapture(const TAutoCaptureRequest& request)
{
    const TAutoCaptureFactory& factory = hooks().autoCapture;
    return factory ? factory(request) : nullptr;
}

IAutoCapture* CurrAutoCaptureDocument()
{
    return hooks().currAutoCapture.get();
}

void SetCurrAutoCaptureDocument(std::unique_ptr<IAutoCapture> capture)
{
    // The new object is in place before the old one goes, so that the old one's destructor
    // never meets itself as the current object.
    std::unique_ptr<IAutoCapture> previous = std::exchange(hooks().currAutoCapture, std::move(capture));
    // The count belongs to no particular object: while any use runs, each replaced object is set
    // aside, even one that was never called.
    if (previous && hooks().currAutoCaptureUses > 0)
        hooks().replacedAutoCaptures.push_back(std::move(previous));
    previous.reset();
}

TCurrAutoCaptureInUse::TCurrAutoCaptureInUse()
{
    ++hooks().currAutoCaptureUses;
}

TCurrAutoCaptureInUse::~TCurrAutoCaptureInUse()
{
    // With two nested uses the count goes 2, 1, 0, and only the last step frees the objects set
    // aside.
    if (--hooks().currAutoCaptureUses == 0) {
        // Freed after the list is emptied: a destructor may set the current object again.
        std::vector<std::unique_ptr<IAutoCapture>> replaced = std::move(hooks().replacedAutoCaptures);
        // A vector that was moved from has no guaranteed content, so it is emptied explicitly. The
        // count is already 0 when the objects die, so a replacement made by their destructors
        // frees at once.
        hooks().replacedAutoCaptures.clear();
    }
}

TShowOptionsDialogHook InstallShowOptionsDialogHook(TShowOptionsDialogHook hook)
{
    return std::exchange(hooks().showOptionsDialog, std::move(hook));
}

void ShowOptionsDialog(QWidget* owner, const QString& pageName)
{
    if (const TShowOptionsDialogHook& hook = hooks().showOptionsDialog)
        hook(owner, pageName);
}

} // namespace zv
