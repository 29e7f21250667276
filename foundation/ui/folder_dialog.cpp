/*
 * Routes each folder request through one replaceable handler, so calling code needs no dialog of
 * its own. Without a handler the request is logged and answered with an empty text.
 */
#include "foundation/ui/folder_dialog.h"

#include <QFileDialog>

#include "foundation/ui_seams.h"

namespace zv {

namespace {

ZV_RESTEXT(rsHeadlessFolderDialog, "Verzeichnisauswahl ohne Dialog abgebrochen: %s");

FolderDialogHandler& handler()
{
    // Created on first use, so a handler can be installed at any point of the start-up.
    static FolderDialogHandler current;
    return current;
}

}  // namespace

QString SelectFolder(const QString& title, const QString& startFolder)
{
    if (const FolderDialogHandler& h = handler())
        return h(title, startFolder);
    WriteErrorLogFmt(LoadResString(rsHeadlessFolderDialog), {title});
    return {};
}

FolderDialogHandler InstallFolderDialogHandler(FolderDialogHandler next)
{
    // The old handler has to be moved out before the next line overwrites it; putting the returned
    // one back undoes the installation.
    FolderDialogHandler previous = std::move(handler());
    handler() = std::move(next);
    return previous;
}

void InstallFolderDialog()
{
    InstallFolderDialogHandler([](const QString& title, const QString& startFolder) {
        return QFileDialog::getExistingDirectory(nullptr, title, startFolder);
    });
}

}  // namespace zv
