#pragma once

// What the main window reaches in parts of the program built after it, through hooks that the
// program's start-up installs: the folder import dialog's start from the command line, the audit
// dialog's end with its archive, the mail-merge templates' filter, the delete confirmation dialog
// and its one instance,
// the backstage pages that protect their own buttons, and the user menu entry and camera manual
// of the first-run set-up. Without an installed hook each does
// what its comment says.
//
// Thread rule: main thread only.

#include <functional>
#include <memory>

#include <QString>

#include "foundation/ixa_types.h"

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

    // Asks for one document; the modal result, mrYes when confirmed. `source` is the main
    // grid's data source the documents come from.
    virtual int Execute(const QString& docName, const QString& fileName, TZeMainDatasource source, bool canUseTrash,
                        bool allowDeletePermanently, const QPixmap* picture) = 0;
    // Asks for several documents.
    virtual int Execute(int docCount, TZeMainDatasource source, bool canUseTrash, bool allowDeletePermanently) = 0;
    // Whether the documents go to the trash, and whether their files are deleted, as chosen.
    virtual bool UseTrash() const = 0;
    virtual bool DeleteFiles() const = 0;
};

// Creates the dialog over the main window.
using TFormDeleteFileDlgFactory = std::function<std::unique_ptr<TFormDeleteFileDlg>(QWidget* owner)>;
TFormDeleteFileDlgFactory InstallFormDeleteFileDlgFactory(TFormDeleteFileDlgFactory factory);
// Null without a factory: no dialog is created.
std::unique_ptr<TFormDeleteFileDlg> CreateFormDeleteFileDlg(QWidget* owner);

// The one dialog of the run, which the program's start-up makes through the factory and keeps
// here until the program ends: every confirmation uses it, so that its check boxes keep their
// state from one use to the next. Null before the start-up made it, after the end, and when no
// factory is installed.
TFormDeleteFileDlg* FormDeleteFileDlg();
// Keeps the dialog, freeing the one kept before.
void SetFormDeleteFileDlg(std::unique_ptr<TFormDeleteFileDlg> dialog);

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

// ---------------------------------------------------------------- the first-run set-up

// A user menu entry as the macro language writes it into usermenu.ini.
struct TUserMenuEntry {
    QString Section;
    QString FileMustExists;
    QString RibbonBar;
    QString Caption;
    QString Hint;
    QString MacroCmd;
    int Position = 0;
    int Glyph = 0;
    int HelpContext = 0;
    bool BeginGroupOnBar = false;
};

// Writes the entry and rebuilds the user menu; the macro language installs it. Returns the
// previous one.
using TWriteUserMenuEntryHook = std::function<void(const TUserMenuEntry& entry)>;
TWriteUserMenuEntryHook InstallWriteUserMenuEntryHook(TWriteUserMenuEntryHook hook);
// Nothing without a hook.
void WriteUserMenuEntry(const TUserMenuEntry& entry);

// The manual of the document camera; the camera's scanning support installs it. Returns the
// previous one.
using TSceyeManualFileNameHook = std::function<QString()>;
TSceyeManualFileNameHook InstallSceyeManualFileNameHook(TSceyeManualFileNameHook hook);
// Empty without a hook.
QString GetSceyeManualFileName();

}  // namespace zv
