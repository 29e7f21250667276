#pragma once

// What the main window reaches in parts of the program built after it, through hooks that the
// program's start-up installs: the folder import dialog's start from the command line, the audit
// dialog's end with its archive, the mail-merge templates' filter, the delete confirmation dialog,
// and the backstage pages that protect their own buttons. Without an installed hook each does
// what its comment says.
//
// Thread rule: main thread only.

#include <functional>
#include <memory>

#include <QString>

class QPixmap;
class QWidget;

namespace zv {

// ---------------------------------------------------------------- the folder import

// Opens the folder import dialog on the folder (with sub-folders, only new files) and starts
// its search.
using TImportPathFromCommandLineHook = std::function<void(const QString& folder)>;
TImportPathFromCommandLineHook InstallImportPathFromCommandLineHook(TImportPathFromCommandLineHook hook);
// Nothing without a hook.
void ImportPathFromCommandLine(const QString& folder);

// ---------------------------------------------------------------- the audit and mail-merge dialogs

// Frees the audit dialog when its archive closes.
using TAuditingArchiveClosedHook = std::function<void()>;
TAuditingArchiveClosedHook InstallAuditingArchiveClosedHook(TAuditingArchiveClosedHook hook);
// Nothing without a hook.
void AuditingArchiveClosed();

// The open-dialog filter of mail-merge templates, in the "text|*.ext" form.
using TMailMergeFilterHook = std::function<QString()>;
TMailMergeFilterHook InstallMailMergeFilterHook(TMailMergeFilterHook hook);
// Empty without a hook.
QString MailMergeOpenDialogFilter();

// ---------------------------------------------------------------- the delete dialog

// The confirmation dialog of deleting documents, created fifth by the program's entry.
class TFormDeleteFileDlg {
public:
    virtual ~TFormDeleteFileDlg() = default;

    // Asks for one document; the modal result, mrYes when confirmed.
    virtual int Execute(const QString& docName, const QString& fileName, const QString& source, bool canUseTrash,
                        bool allowDeletePermanently, const QPixmap* picture) = 0;
    // Asks for several documents.
    virtual int Execute(int docCount, const QString& source, bool canUseTrash, bool allowDeletePermanently) = 0;
    // Whether the documents go to the trash, and whether their files are deleted, as chosen.
    virtual bool UseTrash() const = 0;
    virtual bool DeleteFiles() const = 0;
};

// Creates the dialog over the main window.
using TFormDeleteFileDlgFactory = std::function<std::unique_ptr<TFormDeleteFileDlg>(QWidget* owner)>;
TFormDeleteFileDlgFactory InstallFormDeleteFileDlgFactory(TFormDeleteFileDlgFactory factory);
// Null without a factory: no dialog is created.
std::unique_ptr<TFormDeleteFileDlg> CreateFormDeleteFileDlg(QWidget* owner);

// ---------------------------------------------------------------- the backstage pages

// Tells the mobile service page whether it may change the service.
using TMobileServerFrameProtectHook = std::function<void(QWidget* frame, bool allowed)>;
TMobileServerFrameProtectHook InstallMobileServerFrameProtectHook(TMobileServerFrameProtectHook hook);
// Nothing without a hook.
void MobileServerFrameProtectActions(QWidget* frame, bool allowed);

// Lets the options page enable or hide its buttons by the protection of the window's actions.
using TOptionsFrameProtectHook = std::function<void(QWidget* frame)>;
TOptionsFrameProtectHook InstallOptionsFrameProtectHook(TOptionsFrameProtectHook hook);
// Nothing without a hook.
void OptionsFrameProtectActions(QWidget* frame);

}  // namespace zv
