#pragma once

// The decisions the main window's creation takes from the configuration, apart from the window:
// which ribbon tabs and groups show, the one entry of the language list, which actions are
// blocked because this installation cannot serve them, and the filters of its file dialogs.
//
// Thread rule: any thread (pure functions of their arguments).

#include <QString>
#include <QStringList>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"

namespace zv {

ZV_RESTEXT(rsMainScripts, "Skripte");
ZV_RESTEXT(rsMainMacroFilter, "Zevara-Makro (*.zeac)|*.zeac");
ZV_RESTEXT(rsMainDialogEllipsis, "...");
ZV_RESTEXT(rsMainSendToTitle, "Dokument senden an");
ZV_RESTEXT(rsMainMacroTitle, "Makro ausführen");
ZV_RESTEXT(rsMainMailMergeTitle, "Serienbrief-Vorlage");

// Which parts of the ribbon and the grid the configuration shows.
struct TRibbonVisibility {
    bool cadTab = false;           // "CAD"
    bool todoGridTab = false;      // grid tab 3, the to-dos
    bool adminDebugGroup = false;  // "Administrator-Debug"
    bool autoCADGroup = false;     // "CAD-AutoCAD"
    bool megaCADGroup = false;     // "CAD-MegaCAD"

    bool operator==(const TRibbonVisibility&) const = default;
};

// The CAD tab needs one of the CAD programs and no auditor mode; the to-do tab needs no auditor
// mode; each CAD group follows its program alone; the debug group is always hidden.
TRibbonVisibility RibbonVisibilityFor(bool autoCAD, bool megaCAD, bool auditorMode);

// The one entry of the language list: "[automatisch]" for the automatic marker, else the
// language's display name (the same marker for an unknown code).
QString LanguageListEntry(const QString& currLanguage);

// What decides which actions the creation blocks.
struct TCreationBlockInputs {
    bool manualExists = true;           // the user manual's file exists
    TProgramLanguage language = langDEU;  // the user interface's language
    bool testCloud = false;
    bool germanResources = true;        // the texts in use are the German ones
};

// The names of the actions blocked at creation, apart from the fax import: the user manual
// without its file, remote maintenance in Polish, the cloud sends without testCloud, the two
// bookkeeping exports without German texts.
QStringList ActionsBlockedAtCreation(const TCreationBlockInputs& inputs);

// What the fax import profile makes of its action: blocked unless the profile imports on
// command; "..." after the caption when the profile shows the properties dialog.
struct TFaxImportAdjustment {
    bool blocked = false;
    bool captionEllipsis = false;
};
TFaxImportAdjustment FaxImportAdjustment(TImportMode mode, bool showDlg);

// The macro dialog's filter: scripts, macros and all files, in the "text|*.ext" form.
QString MacroOpenDialogFilter();

}  // namespace zv
