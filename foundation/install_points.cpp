#include "foundation/install_points.h"

#include <algorithm>
#include <memory>

#include <QHash>
#include <QStringList>

#include "foundation/platform/accounts.h"
#include "foundation/platform/app_event.h"
#include "foundation/platform/file_printing.h"
#include "foundation/addresses.h"
#include "foundation/exit_step.h"
#include "foundation/settings/cfg_params.h"
#include "foundation/files/ciphers.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/pdf_owner_password.h"
#include "foundation/files/file_security.h"
#include "foundation/ui/folder_dialog.h"
#include "foundation/form_environment.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/ui/printer_setup.h"
#include "foundation/res_text.h"
#include "foundation/sql_quote_char.h"
#include "foundation/platform/system_info.h"
#include "foundation/thread_string_list.h"
#include "foundation/ui_seams.h"
#include "foundation/settings/ze_registry.h"

namespace zv {

namespace {

struct Registry {
    std::vector<std::string> folders{"foundation"};
    TInstallPointTable points = FoundationInstallPoints();
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::string boolFingerprint(bool value)
{
    return value ? "1" : "0";
}

std::string identityFingerprint(const TProcessIdentity& id)
{
    const QStringList parts{id.ProgramPath,
                            id.WinComputerName,
                            id.WinUserName,
                            id.WinUserDomain,
                            id.ProgramVersion};
    return TextFingerprint(parts.join(QLatin1Char('|')));
}

std::string languageFingerprint(const QHash<QString, QString>& texts)
{
    QStringList lines;
    lines.reserve(texts.size());
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        lines.append(it.key() + QLatin1Char('=') + it.value());
    std::sort(lines.begin(), lines.end());
    return std::to_string(texts.size()) + ' ' + SecretFingerprint(lines.join(QLatin1Char('\n')));
}

std::string formPlatformFingerprint(const TFormPlatform& platform)
{
    return FunctionFingerprint(platform.keyboardModifiers) + '|' + FunctionFingerprint(platform.windowsPlaceThemselves) +
           '|' + FunctionFingerprint(platform.desktop);
}

// The installed service manager is owned by the seam, so it is watched by its address; a
// manager a test left behind is taken out again when none was installed before.
TInstallPoint serviceManagerPoint()
{
    auto current = [] {
        std::unique_ptr<IServiceManager> manager = InstallServiceManager(nullptr);
        const void* address = manager.get();
        InstallServiceManager(std::move(manager));
        return address;
    };
    return {"ServiceManager", [current] { return std::any(current()); },
            [](const std::any& saved) {
                if (!std::any_cast<const void*>(saved))
                    InstallServiceManager(nullptr);
            },
            [current] { return PointerFingerprint(current()); }};
}

}  // namespace

TInstallPointTable FoundationInstallPoints()
{
    const auto text = [](const QString& value) { return TextFingerprint(value); };
    const auto flag = [](bool value) { return boolFingerprint(value); };
    return {
        FunctionInstallPoint("TaskDialogHandler", &InstallTaskDialogHandler),
        FunctionInstallPoint("PasswordHandler", &InstallPasswordHandler),
        FunctionInstallPoint("InputBoxHandler", &InstallInputBoxHandler),
        FunctionInstallPoint("SelectStringHandler", &InstallSelectStringHandler),
        FunctionInstallPoint("ProgressWindowFactory", &InstallProgressWindowFactory),
        FunctionInstallPoint("DeferredMessageReceiver", &InstallDeferredMessageReceiver),
        FunctionInstallPoint("ErrorLogFileNameProvider", &InstallErrorLogFileNameProvider),
        FunctionInstallPoint("LogStampProvider", &InstallLogStampProvider),
        FunctionInstallPoint("ErrorFooterProvider", &InstallErrorFooterProvider),
        FunctionInstallPoint("BeepHandler", &InstallBeepHandler),
        FunctionInstallPoint("ApplicationExceptionHandler", &InstallApplicationExceptionHandler),
        FunctionInstallPoint("ExitStepWatcher", &InstallExitStepWatcher),
        FunctionInstallPoint("FolderDialogHandler", &InstallFolderDialogHandler),
        FunctionInstallPoint("PrinterSetupHandler", &InstallPrinterSetupHandler),
        FunctionInstallPoint("FilePrinter", &InstallFilePrinter),
        FunctionInstallPoint("DesktopUrlOpener", &InstallDesktopUrlOpener),
        FunctionInstallPoint("HelpContextOpener", &InstallHelpContextOpener),
        FunctionInstallPoint("FormEnvironmentProvider", &InstallFormEnvironmentProvider),
        FunctionInstallPoint("FormScriptEventHook", &InstallFormScriptEventHook),
        FunctionInstallPoint("AdminServerFactory", &SetAdminServerFactory),
        FunctionInstallPoint("ThreadStringListPause", &SetThreadStringListPauseForTesting),
        ExchangedInstallPoint<TFormPlatform>("FormPlatform", &InstallFormPlatform, &formPlatformFingerprint),
        serviceManagerPoint(),
        MakeInstallPoint<QString>("DefaultPassPhrase", &DefaultPassPhrase, &SetDefaultPassPhrase, &SecretFingerprint),
        ExchangedInstallPoint<QString>("MacroCipherPassPhrase", &SetMacroCipherPassPhraseSource, &SecretFingerprint),
        MakeInstallPoint<QString>("PdfOwnerPasswordFile", &PdfOwnerPasswordFile, &InstallPdfOwnerPasswordFile, text),
        MakeInstallPoint<QString>("SignatureLocation", &RunSignatureLocation, &InstallRunSignatureLocation, text),
        ExchangedInstallPoint<QHash<QString, QString>>("LanguageTexts", &SetLanguageTexts, &languageFingerprint),
        MakeInstallPoint<TProcessIdentity>("ProcessIdentity", &ProcessIdentity, &SetProcessIdentity,
                                           &identityFingerprint),
        MakeInstallPoint<std::pair<bool, bool>>(
            "ApplicationHintSettings",
            [] { return std::pair(ApplicationShowHint(), ApplicationShortCutsInHint()); },
            [](const std::pair<bool, bool>& hints) { SetApplicationHintSettings(hints.first, hints.second); },
            [](const std::pair<bool, bool>& hints) { return boolFingerprint(hints.first) + boolFingerprint(hints.second); }),
        PointerInstallPoint("AppEventTarget", &AppEventTarget, &SetAppEventTarget),
        PointerInstallPoint("Configuration", &Configuration, &SetConfiguration),
        PointerInstallPoint("CfgParams", &CfgParams, &SetCfgParams),
        PointerInstallPoint("FileSecurity", &FileSecurity, &SetFileSecurity),
        PointerInstallPoint("DModImages", &DModImages, &SetDModImages),
        MakeInstallPoint<QChar>("SqlQuoteChar", &SqlQuoteChar, &SetSqlQuoteChar,
                                [](QChar c) { return std::to_string(c.unicode()); }),
        MakeInstallPoint<bool>("RegistryDeveloperMode", &RegistryDeveloperMode, &SetRegistryDeveloperMode, flag),
        MakeInstallPoint<QString>("RegistryRoot", [] { return RegistryRoot; }, &SetRegistryRoot, text),
        VariableInstallPoint("WorkFolder", WorkFolder, text),
        VariableInstallPoint("AdminActive", AdminActive, flag),
        VariableInstallPoint("DevActive", DevActive, flag),
        VariableInstallPoint("DatabaseFileFilter", DatabaseFileFilter, text),
        VariableInstallPoint("ExitStep", ExitStep, [](int step) { return std::to_string(step); }),
    };
}

void RegisterInstallPoints(const std::string& folder, TInstallPointTable (*table)())
{
    Registry& r = registry();
    if (std::find(r.folders.begin(), r.folders.end(), folder) != r.folders.end())
        return;
    r.folders.push_back(folder);
    for (TInstallPoint& point : table())
        r.points.push_back(std::move(point));
}

const TInstallPointTable& InstallPoints()
{
    return registry().points;
}

std::string PointerFingerprint(const void* pointer)
{
    return std::to_string(reinterpret_cast<std::uintptr_t>(pointer));
}

std::string TextFingerprint(const QString& text)
{
    return text.toStdString();
}

std::string SecretFingerprint(const QString& text)
{
    return '#' + std::to_string(std::hash<std::u16string_view>{}(
                     std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()))));
}

}  // namespace zv
