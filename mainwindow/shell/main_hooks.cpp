/*
 * Keeps one replaceable callback per service, plus the single delete dialog, and forwards calls to
 * them. Each slot is a static inside an accessor function, which the matching Install function and
 * the forwarding function share. Install swaps the slot's content and hands back the previous one;
 * a forwarder tests the slot first and does nothing, or returns an empty value, when it is unset.
 * Nothing here locks the slots against use from several threads.
 */
#include "mainwindow/shell/main_hooks.h"

#include <utility>

namespace zv {

namespace {

// The static is built on the first call, so a hook can be installed even during another unit's
// static initialisation. The other accessors work the same way.
TImportPathFromCommandLineHook& importPathHook()
{
    static TImportPathFromCommandLineHook hook;
    return hook;
}

TAuditingArchiveClosedHook& auditingClosedHook()
{
    static TAuditingArchiveClosedHook hook;
    return hook;
}

TMailMergeFilterHook& mailMergeFilterHook()
{
    static TMailMergeFilterHook hook;
    return hook;
}

TFormDeleteFileDlgFactory& deleteDlgFactory()
{
    static TFormDeleteFileDlgFactory factory;
    return factory;
}

// Owns the dialog. One still kept when main returns is destroyed with the other statics, so a
// dialog that must go earlier has to be replaced by null before that.
std::unique_ptr<TFormDeleteFileDlg>& deleteDlg()
{
    static std::unique_ptr<TFormDeleteFileDlg> dialog;
    return dialog;
}

TMobileServerFrameProtectHook& mobileServerHook()
{
    static TMobileServerFrameProtectHook hook;
    return hook;
}

TOptionsFrameProtectHook& optionsHook()
{
    static TOptionsFrameProtectHook hook;
    return hook;
}

TWriteUserMenuEntryHook& userMenuEntryHook()
{
    static TWriteUserMenuEntryHook hook;
    return hook;
}

TSceyeManualFileNameHook& sceyeManualHook()
{
    static TSceyeManualFileNameHook hook;
    return hook;
}

}  // namespace

TImportPathFromCommandLineHook InstallImportPathFromCommandLineHook(TImportPathFromCommandLineHook hook)
{
    // The caller gets the old hook back and can reinstall it later or call it from its own.
    // Passing an empty function uninstalls the hook.
    return std::exchange(importPathHook(), std::move(hook));
}

void ImportPathFromCommandLine(const QString& folder)
{
    // Calling an empty std::function throws std::bad_function_call, hence the test here and in the
    // other forwarders.
    if (importPathHook())
        importPathHook()(folder);
}

TAuditingArchiveClosedHook InstallAuditingArchiveClosedHook(TAuditingArchiveClosedHook hook)
{
    return std::exchange(auditingClosedHook(), std::move(hook));
}

void AuditingArchiveClosed()
{
    if (auditingClosedHook())
        auditingClosedHook()();
}

TMailMergeFilterHook InstallMailMergeFilterHook(TMailMergeFilterHook hook)
{
    return std::exchange(mailMergeFilterHook(), std::move(hook));
}

QString MailMergeOpenDialogFilter()
{
    return mailMergeFilterHook() ? mailMergeFilterHook()() : QString();
}

TFormDeleteFileDlgFactory InstallFormDeleteFileDlgFactory(TFormDeleteFileDlgFactory factory)
{
    return std::exchange(deleteDlgFactory(), std::move(factory));
}

std::unique_ptr<TFormDeleteFileDlg> CreateFormDeleteFileDlg(QWidget* owner)
{
    // The new dialog belongs to the caller and is not kept here; FormDeleteFileDlg finds it only
    // after SetFormDeleteFileDlg has received it.
    return deleteDlgFactory() ? deleteDlgFactory()(owner) : nullptr;
}

TFormDeleteFileDlg* FormDeleteFileDlg()
{
    // The pointer is only lent: it dangles once SetFormDeleteFileDlg replaces the dialog, so fetch
    // it anew for each use.
    return deleteDlg().get();
}

void SetFormDeleteFileDlg(std::unique_ptr<TFormDeleteFileDlg> dialog)
{
    deleteDlg() = std::move(dialog);
}

TMobileServerFrameProtectHook InstallMobileServerFrameProtectHook(TMobileServerFrameProtectHook hook)
{
    return std::exchange(mobileServerHook(), std::move(hook));
}

void MobileServerFrameProtectActions(QWidget* frame, bool allowed)
{
    if (mobileServerHook())
        mobileServerHook()(frame, allowed);
}

TOptionsFrameProtectHook InstallOptionsFrameProtectHook(TOptionsFrameProtectHook hook)
{
    return std::exchange(optionsHook(), std::move(hook));
}

void OptionsFrameProtectActions(QWidget* frame)
{
    if (optionsHook())
        optionsHook()(frame);
}

TWriteUserMenuEntryHook InstallWriteUserMenuEntryHook(TWriteUserMenuEntryHook hook)
{
    return std::exchange(userMenuEntryHook(), std::move(hook));
}

void WriteUserMenuEntry(const TUserMenuEntry& entry)
{
    if (userMenuEntryHook())
        userMenuEntryHook()(entry);
}

TSceyeManualFileNameHook InstallSceyeManualFileNameHook(TSceyeManualFileNameHook hook)
{
    return std::exchange(sceyeManualHook(), std::move(hook));
}

QString GetSceyeManualFileName()
{
    return sceyeManualHook() ? sceyeManualHook()() : QString();
}

}  // namespace zv
