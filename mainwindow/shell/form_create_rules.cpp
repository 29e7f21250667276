/*
 * Turns configuration values into the main window's creation decisions. Each function works from
 * its arguments and the text resources alone; TFormZeMain::FormCreate applies the results to
 * ribbon, actions and dialogs.
 */
#include "mainwindow/shell/form_create_rules.h"

#include "database/file_extensions.h"
#include "foundation/common_helpers.h"
#include "foundation/text_helpers.h"

namespace zv {

TRibbonVisibility RibbonVisibilityFor(bool autoCAD, bool megaCAD, bool auditorMode)
{
    TRibbonVisibility visibility;
    visibility.cadTab = (autoCAD || megaCAD) && !auditorMode;
    visibility.todoGridTab = !auditorMode;
    visibility.adminDebugGroup = false;
    // The groups ignore auditor mode: with AutoCAD in auditor mode this is true while cadTab is
    // false.
    visibility.autoCADGroup = autoCAD;
    visibility.megaCADGroup = megaCAD;
    return visibility;
}

QString LanguageListEntry(const QString& currLanguage)
{
    const QString automatic = LoadResString(rsAutomatic);
    if (IsAutomaticMarker(currLanguage, false))
        return automatic;
    return LanguageNameFromCode(currLanguage, automatic);
}

QStringList ActionsBlockedAtCreation(const TCreationBlockInputs& inputs)
{
    // The names must equal the actions' object names, since FormCreate looks them up and passes
    // over unknown ones. The struct's defaults block just the two cloud sends.
    QStringList blocked;
    if (!inputs.manualExists)
        blocked << QStringLiteral("ActHelpUserManual");
    if (inputs.language == langPLK)
        blocked << QStringLiteral("ActHelpWebTeamviewer");
    if (!inputs.testCloud)
        blocked << QStringLiteral("ActDocSendToDropboxApp") << QStringLiteral("ActDocSendToAmazonWS");
    if (!inputs.germanResources)
        blocked << QStringLiteral("ActFileDBSyncDatev") << QStringLiteral("ActFileDBSyncLxBuchhalter");
    return blocked;
}

TFaxImportAdjustment FaxImportAdjustment(TImportMode mode, bool showDlg)
{
    return {mode != imManual, showDlg};
}

QString MacroOpenDialogFilter()
{
    // rsMainMacroFilter already holds a text and its pattern, so the join needs no further
    // separator inside it.
    return QStringList{QStringLiteral("%1|*.zeac;*.pas;*.zeacen;*.pasen").arg(LoadResString(rsMainScripts)),
                       LoadResString(rsMainMacroFilter), AllFilesDlgFilter()}
        .join(QLatin1Char('|'));
}

}  // namespace zv
