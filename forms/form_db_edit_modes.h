#pragma once

// What each mode of the document properties dialog shows: its buttons, whether OK is the
// default button, its caption and help topic, its tabs and the boxes on the File tab. Pure
// rules, without widgets; the dialog applies them.
//
// Thread rule: none (no state).

#include <optional>

#include "foundation/enum_set.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsDBEditCaptionEdit, "%0:s, erstellt am %1:s von %2:s");
ZV_RESTEXT(rsDBEditCaptionInsert, "Neues Dokument");
ZV_RESTEXT(rsDBEditCaptionTwainScan, "Dokument scannen");
ZV_RESTEXT(rsDBEditCaptionSceyeScan, "Scannen mit Sceye-Dokumentenkamera");
ZV_RESTEXT(rsDBEditCaptionReplaceValues, "Felder mehrerer Dokumente ersetzen");
ZV_RESTEXT(rsDBEditCaptionSearchEx, "Erweiterte Suche");
ZV_RESTEXT(rsDBEditCaptionLayDesign, "Layout bearbeiten");
ZV_RESTEXT(rsDBEditCaptionMailMerge, "Serienbrief");

// The buttons of the button panel that a mode shows or hides (help is always shown).
enum class TDBEditButton { Ok, Cancel, ImportNo, ImportAll, ImpCancelAll, ClearEdits, MakeSQL };
using TDBEditButtons = EnumSet<TDBEditButton>;

// The tab sheets, in the order of the page control.
enum class TDBEditTab { File, Scan, Preview, Drawing, Combine, DocVers, ToDo, Note, Protocol, Other };
using TDBEditTabs = EnumSet<TDBEditTab>;
inline constexpr int kDBEditTabCount = 10;

// Whether a mode makes OK the default button (Enter accepts), takes that away, or leaves it.
enum class TOkDefault { Yes, No, Unchanged };

// What a mode's tabs depend on.
struct TDBEditTabFacts {
    TDocType docType = dctUnknown;  // the kind of the document
    bool combined = false;          // the document is linked to others
    bool applDBConnected = false;
    bool docFileExists = false;     // the file of the record's "filename"
    bool importFileExists = false;
    bool drawingFilled = false;     // the panel of the Drawing tab holds controls
    bool otherFilled = false;       // the panel of the Other tab holds controls
};

// The fixed part of a mode's set-up.
struct TDBEditModeSetup {
    TOkDefault okDefault = TOkDefault::Unchanged;
    // The caption of the mode; null where the record (editing) or the import source decides.
    const ResText* caption = nullptr;
    // The help topic; 0 where the import source decides.
    int helpContext = 0;
    // The tab that becomes active; none: the active tab stays when it is shown.
    std::optional<TDBEditTab> activeTab;
    // The template box with its caption and menu button; none: left as it is.
    std::optional<bool> templateBoxVisible;
    bool acceptsDrops = false;
    // The Protocol tab shows its grid, not only the line of the last events.
    bool protocolGrid = true;
};

TDBEditModeSetup DBEditModeSetup(TDBEditMode mode);

// The buttons a mode shows: an import offers "A&lle OK" and "&Abbrechen" only with at least two
// items waiting; the extended search offers "&SQL-Abfrage" only when the user may define SQL
// searches.
TDBEditButtons DBEditModeButtons(TDBEditMode mode, int waitingImportItems, bool sqlSearchAllowed);

// The tabs a mode shows. The Notes tab is shown in every mode.
TDBEditTabs DBEditModeTabs(TDBEditMode mode, const TDBEditTabFacts& facts);

}  // namespace zv
