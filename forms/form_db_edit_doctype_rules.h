#pragma once

// The rules of the document type, its templates and access rights in the properties dialog,
// and of the scan formats, without widgets: what the type makes of the record's access rights
// and the access box, of the template list and the template and type menus, of an automatic
// file name, and which image format a type selects.
//
// Thread rule: none (no state).

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsDocTypeOr, "oder");
ZV_RESTEXT(rsTemplateOther, "[Andere...]");
ZV_RESTEXT(rsTemplateHelpItem, "[Hilfe]");
ZV_RESTEXT(rsWebAddressStart, "https://www.");
ZV_RESTEXT(rsDocTypeBoxHint, "Anwendung, mit der dieses Dokument bearbeitet wird");
ZV_RESTEXT(rsDocTypeClear, "&Löschen");
ZV_RESTEXT(rsDocTypeClearHint, "Die Auswahlbox \"Dokumenttyp\" löschen");
ZV_RESTEXT(rsTemplateBoxHint, "Dokumentvorlage");
ZV_RESTEXT(rsTemplateCaptionHint, "Vorlagedateien, die für das neue Dokument verwendet wird");
ZV_RESTEXT(rsTemplateMenuHint, "Vorlage-Menü");
ZV_RESTEXT(rsTemplateDialogTitle, "Vorlagedatei wählen");
ZV_RESTEXT(rsTemplateClear, "&Keine Vorlage");
ZV_RESTEXT(rsTemplateClearHint, "Dokument ohne Vorlage erstellen");
ZV_RESTEXT(rsTemplateNew, "Neue &Vorlage...");
ZV_RESTEXT(rsTemplateNewHint, "Eine neue Vorlagedatei für diesen Dokumenttyp definieren");
ZV_RESTEXT(rsTemplateOpen, "Vorlagedatei ö&ffnen");
ZV_RESTEXT(rsTemplateOpenHint, "Die Vorlagedatei öffnen und bearbeiten");
ZV_RESTEXT(rsTemplateOtherCmd, "&Andere...");
ZV_RESTEXT(rsTemplateOtherHint, "Andere Vorlagedatei wählen");
ZV_RESTEXT(rsAccessCaption, "&Zugriffsrechte");
ZV_RESTEXT(rsAccessHint, "Legt die Berechtigungen der Benutzer und Benutzergruppen für dieses Dokument fest");
ZV_RESTEXT(rsImageFormatHint, "Grafikformat für das gescannte Dokument");

inline constexpr int kHelpAccessRights = 16301;
inline constexpr int kHelpTemplates = 1109;
inline constexpr int kHelpImageFormat = 9030;

// ---- access rights

// What the access rules of a type change depend on.
struct TAccessRightsFacts {
    TDBEditMode mode = demEdit;
    bool applDBConnected = true;
    // The record's "accessrights" is missing, NULL, empty or zero.
    bool recordRightsEmpty = true;
    QString recordRights;
    QString typeRights;                // the type's "accessrights"
    bool typeFound = true;             // the type's "applname" is not empty
    bool editRights = false;           // the type's "editrights": users may choose other rights
    bool setByUserOrDefault = false;   // FAccessRightsSetByUserOrDefaultfield
    bool okEnabled = true;
    TDocType docType = dctUnknown;
    bool docFileExists = false;
};

struct TAccessRightsOutcome {
    std::optional<QString> newRights;  // the record's "accessrights" becomes this
    bool warningShown = false;          // the warning picture with its hint
    bool boxEnabled = false;            // the access box and its label
};

TAccessRightsOutcome AccessRightsRules(const TAccessRightsFacts& facts);

// The warning picture's hint "short|long": "Nicht definiert." LF "Oder" LF <not set> (lines as a
// tooltip breaks them) and "Nicht definiert. Oder: <not set>".
QString AccessRightsWarningHint();

// FAccessRightsSetByUserOrDefaultfield at the set-up of the access box: in the new-document,
// import and scan modes whether the record holds rights already, else true.
bool AccessRightsSetAtSetup(TDBEditMode mode, bool recordRightsEmpty);

// ---- the automatic file name

// The file name a type change writes, in edit and new-document mode only, while the edit reads
// "https://www." or begins with the automatic marker: "[automatisch]" for files and e-mails,
// "https://www." for web addresses; none: unchanged.
std::optional<QString> FileNameForDocType(TDBEditMode mode, const QString& editText, TDocType docType);

// ---- the template box

// The template names, an empty item, "[Andere...]" and "[Hilfe]".
QStringList TemplateListItems(const QStringList& templateNames);

// Keeping the template across a type change: `kept` is field "template" before, `items` the
// refilled list (changed in place).
struct TTemplateKeepFacts {
    QString kept;
    bool extensionBelongsToType = true;  // the kept file's extension is one of the type's
    bool templateRowExists = false;      // the type has a template row of that name
};
struct TTemplateKeepResult {
    QString fieldValue;  // field "template" afterwards
    int selected = -1;   // the item the box selects; -1: left alone
};
TTemplateKeepResult KeepTemplate(const TTemplateKeepFacts& facts, QStringList& items);

// The template box is enabled for a set type of files outside edit mode.
bool TemplateBoxEnabled(bool typeSet, TDocType docType, TDBEditMode mode);

// The template menu's items.
struct TTemplateMenuFacts {
    bool templateSet = false;
    bool applSet = false;
    bool templateRowExists = false;   // a template row named by field "template"
    bool dialogInstalled = false;     // the template dialog is linked in
    bool typesCommandVisible = false; // the main window's document-type command is visible
};
struct TTemplateMenuState {
    bool clearEnabled = false;
    bool newVisible = false;  // New, Edit and Open alike
    bool newEnabled = false;
    bool editEnabled = false;
    bool openEnabled = false;
    bool otherEnabled = false;
};
TTemplateMenuState TemplateMenuState(const TTemplateMenuFacts& facts);

// The filter of "Vorlagedatei wählen": the type's filter + "|" + all files.
QString TemplateFileFilter(const QString& typeFilter);

// ---- the document-type box menu

struct TDocTypeMenuState {
    bool copyEnabled = false;
    bool clearEnabled = false;
    bool showAllEnabled = false;
};
TDocTypeMenuState DocTypeMenuState(bool applSet, TDBEditMode mode, bool showAllChecked, bool listFiltered);

// ---- image formats of the scan modes

// The item a type selects among the format captions: the current one while its extension is
// the type's, else the first whose caption holds "(*." + main extension + ")" (without case),
// else the first whose extension the type owns; -1 for none. `extensionOf` gives an item's
// extension, `typeOwns` whether the type owns an extension.
int ImageFormatForType(const QStringList& captions, int current, const QString& mainExtension,
                       const std::function<QString(const QString& caption)>& extensionOf,
                       const std::function<bool(const QString& extension)>& typeOwns);

// The target of the page writer: ".pdf" with an empty format for a PDF type, else the item's
// extension (with a leading dot) as extension and format; none when there is no extension.
struct TScanTarget {
    QString extension;
    QString format;
};
std::optional<TScanTarget> ScanTarget(bool pdfType, const QString& itemExtension);

}  // namespace zv
