/*
 * Lists the replaceable hooks, pointers and state variables of the database folder as one table of
 * named install points. Each entry ties a name to the means of exchanging the value, and where the
 * value is not a plain function or pointer, to a function that turns it into a comparable text,
 * its fingerprint. RegisterDatabaseInstallPoints hands the table function to the registry under
 * the folder's name.
 */
#include "database/install_points.h"

#include "database/adaptable_database.h"
#include "database/contacts_source.h"
#include "database/db_engines.h"
#include "database/dmodul.h"
#include "database/dmodul_services.h"
#include "database/doc_file_attributes.h"
#include "database/history_writer.h"
#include "database/letter_codes.h"
#include "database/main_window_ops.h"
#include "database/module_hooks.h"
#include "database/module_links.h"
#include "database/record_routines.h"

namespace zv {

namespace {

// Joins the fingerprints of the single hooks into one text for the whole structure. The members
// are listed by hand: a hook added to TDocFileHooks has to be added here too, otherwise replacing
// it leaves the fingerprint unchanged.
std::string docFileHooksFingerprint(const TDocFileHooks& hooks)
{
    const std::string parts[] = {FunctionFingerprint(hooks.GetDocumentPageCount),
                                 FunctionFingerprint(hooks.GetOlePropertyValue),
                                 FunctionFingerprint(hooks.ReadMailFileProperties),
                                 FunctionFingerprint(hooks.GetPdfProtectionState),
                                 FunctionFingerprint(hooks.CountTextWords),
                                 FunctionFingerprint(hooks.RtfToPlainTextList),
                                 FunctionFingerprint(hooks.ConvertedFileInfo),
                                 FunctionFingerprint(hooks.DocumentContentText),
                                 FunctionFingerprint(hooks.SetSaveWordCount),
                                 FunctionFingerprint(hooks.GetDocumentFileText),
                                 FunctionFingerprint(hooks.GetOlePropertyList),
                                 FunctionFingerprint(hooks.PdfIsProtected),
                                 FunctionFingerprint(hooks.ProtectPdfFile),
                                 FunctionFingerprint(hooks.SignPdfFile),
                                 FunctionFingerprint(hooks.PdfApi.ContainsJBig2Image),
                                 FunctionFingerprint(hooks.PdfApi.GetDocumentProperties)};
    // The separator after each part keeps the parts apart, and the fixed order ties each one to
    // its hook. Moving a function from one hook to another therefore changes the text, even though
    // the same functions are installed.
    std::string text;
    for (const std::string& part : parts)
        text += part + '|';
    return text;
}

}  // namespace

TInstallPointTable DatabaseInstallPoints()
{
    // Shared fingerprint functions for the plain text and bool variables below; types without a
    // ready text form bring their own lambda.
    const auto text = [](const QString& value) { return TextFingerprint(value); };
    const auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    // Functions and pointers are exchanged through their install or set function, variables
    // directly. Some fingerprints cover a chosen part or form of the value: MacroSource is
    // compared by its file name, so a change to another member does not show, and DocExecutedTime
    // by its text down to the millisecond. MacroLocalVars is joined with a null character so that
    // the lists "a", "b" and "ab" differ. DocFileHooks is read and written back as a whole copy,
    // which covers every member of the structure, whether or not the fingerprint names it.
    return {
        FunctionInstallPoint("EventScriptCaller", &InstallEventScriptCaller),
        FunctionInstallPoint("DirWatchIgnoreFileHook", &InstallDirWatchIgnoreFileHook),
        FunctionInstallPoint("InfoLogLineHook", &InstallInfoLogLineHook),
        FunctionInstallPoint("ZeApplicationFactory", &InstallZeApplicationFactory),
        PointerInstallPoint("ZeApplication", &ZeApplication, &SetZeApplication),
        VariableInstallPoint("DocExecuted", DocExecuted, flag),
        VariableInstallPoint("DocExecutedTime", DocExecutedTime,
                             [](const QDateTime& time) { return TextFingerprint(time.toString(Qt::ISODateWithMs)); }),
        FunctionInstallPoint("MacroLinesPreparer", &InstallMacroLinesPreparer),
        FunctionInstallPoint("PascalMacroRunner", &InstallPascalMacroRunner),
        FunctionInstallPoint("MacroFileRunner", &InstallMacroFileRunner),
        FunctionInstallPoint("MacroFileNameTest", &InstallMacroFileNameTest),
        FunctionInstallPoint("PublicMacroVariableSetter", &InstallPublicMacroVariableSetter),
        FunctionInstallPoint("ScriptHostUnavailableReporter", &InstallScriptHostUnavailableReporter),
        VariableInstallPoint("MacroFailed", MacroFailed, flag),
        VariableInstallPoint("MacroAppAlreadyRunning", MacroAppAlreadyRunning, flag),
        VariableInstallPoint("MacroCurrFileName", MacroCurrFileName, text),
        VariableInstallPoint("MacroSource", MacroSource,
                             [](const TSourceRec& source) { return TextFingerprint(source.FileName); }),
        VariableInstallPoint("MacroStepMode", MacroStepMode, flag),
        VariableInstallPoint("MacroLocalVars", MacroLocalVars,
                             [](const QStringList& lines) { return TextFingerprint(lines.join(QChar(0))); }),
        VariableInstallPoint("DdeExeParam", DdeExeParam, text),
        PointerInstallPoint("MainWindowOps", &MainWindowOps, &InstallMainWindowOps),
        FunctionInstallPoint("TemplateFieldPredicate", &InstallTemplateFieldPredicate),
        FunctionInstallPoint("SpecialFieldHook", &InstallSpecialFieldHook),
        FunctionInstallPoint("ModuleArchiveFactory", &InstallModuleArchiveFactory),
        FunctionInstallPoint("ModuleContactDBFactory", &InstallModuleContactDBFactory),
        FunctionInstallPoint("LanguageResourceValidator", &InstallLanguageResourceValidator),
        PointerInstallPoint("DModul", &DModul, &SetDModul),
        FunctionInstallPoint("DBConnectSettingsProvider", &InstallDBConnectSettingsProvider),
        FunctionInstallPoint("MacroLineExpander", &InstallMacroLineExpander),
        FunctionInstallPoint("DataLineExpander", &InstallDataLineExpander),
        FunctionInstallPoint("PrivateVariableSetter", &InstallPrivateVariableSetter),
        FunctionInstallPoint("RowClock", &InstallRowClock),
        FunctionInstallPoint("OpenFileDialogHandler", &InstallOpenFileDialogHandler),
        FunctionInstallPoint("ContactListSource", &InstallContactListSource),
        ExchangedInstallPoint<QString>("ContactsFolder", &SetContactsFolder,
                                       [](const QString& folder) { return TextFingerprint(folder); }),
        MakeInstallPoint<TDocFileHooks>(
            "DocFileHooks", [] { return DocFileHooks(); }, [](const TDocFileHooks& hooks) { DocFileHooks() = hooks; },
            &docFileHooksFingerprint),
        VariableInstallPoint("OpenDialogOptions", OpenDialogOptions,
                             [](const TOpenOptions& options) { return std::to_string(options.bits()); }),
    };
}

void RegisterDatabaseInstallPoints()
{
    // Passes the function, not a finished table, so building the entries is left to the registry.
    // The name "database" identifies this folder's table there.
    RegisterInstallPoints("database", &DatabaseInstallPoints);
}

}  // namespace zv
