#pragma once

// The work of the document properties dialog that its frame leaves to other units: the field
// editors' rules, the File tab, the document type with its templates and access rights, imports,
// scanning, the extended search and field replacement, and the information tabs. The frame
// calls each at its place in showing, accepting and closing; a unit fills in its members when it
// is linked in, and an empty member does nothing (or gives the answer its comment names).
//
// Thread rule: main thread only.

#include <functional>
#include <map>
#include <string>

#include <QString>
#include <QStringList>

class QWidget;

namespace zv {

class TFormDBEdit;

struct TFormDBEditExtensions {
    using TFormEvent = std::function<void(TFormDBEdit& form)>;

    // ---- the field editors

    // Once, at the first showing: the menu that generates document numbers.
    TFormEvent BuildDocNumberMenu;
    // At every showing, before the mode set-up: editors read-only as their fields are.
    TFormEvent SyncReadOnlyFromFields;
    // At every showing but in layout design: the read-only and enabled rules of the editors.
    TFormEvent UpdateFieldControls;
    // After each layout load while event scripting is allowed: the editors' exit events.
    TFormEvent HookExitEvents;
    // In the set-up for editing: the colour marker of the record.
    TFormEvent UpdateHighlightColor;

    // ---- the File tab

    // The file controls, run by the document-type rules and after an unlock (and at every
    // showing but in layout design while no document-type rules are installed).
    TFormEvent UpdateFileControls;
    // After an accepted showing whose document file exists: the file's attributes.
    TFormEvent ApplyFileAttributes;
    // Files dropped on the dialog while it accepts drops.
    std::function<void(TFormDBEdit& form, const QStringList& fileNames, QWidget* target)> DropFiles;

    // ---- document type, templates and access rights

    // At every showing: restricts the list of document types.
    TFormEvent FilterDocTypeList;
    // The image formats the page list can write: their captions (for the image-format box)
    // and their extensions. Empty: none.
    std::function<void(TFormDBEdit& form, QStringList& captions, QStringList& extensions)> GetValidImageFormats;
    // At every showing: the access-rights box.
    TFormEvent SetupAccessCombo;
    // At every showing but in layout design, and in the mail-merge set-up: the document-type
    // rules.
    TFormEvent DocTypeChanged;

    // ---- imports

    // The import set-up after the buttons: captions and help by source, the import line.
    TFormEvent SetupImport;
    // The close query of fax and watched-folder imports with the result the dialog closes
    // with; false refuses. Empty: allowed.
    std::function<bool(TFormDBEdit& form, int modalResult)> ImportCloseQuery;

    // ---- scanning

    // At creation: the page list and the scanner frame.
    TFormEvent InitScanFrames;
    // At a showing for the document camera: its frame, made on first use.
    TFormEvent CreateSceyeFrame;
    // At every showing: whether the archive runs in audit-proof mode.
    std::function<void(TFormDBEdit& form, bool goBDMode)> SetPageListGoBDMode;
    // At every mode set-up: the scanner frame is enabled only for a scan with the scanner.
    std::function<void(TFormDBEdit& form, bool enabled)> SetScannerFrameEnabled;
    // The scan set-up after the buttons and tabs: frames, document type, camera size.
    TFormEvent SetupScan;
    // After every mode set-up: the image-format box.
    TFormEvent UpdateImageFormatVisible;
    // The pages captured so far. Empty: none.
    std::function<int(TFormDBEdit& form)> ScanPageCount;
    // OK in a scan mode: writes the pages and posts; the modal result to close with, 0 to stay
    // open. Empty: stays open.
    std::function<int(TFormDBEdit& form)> ScanOK;
    // At the end of a showing for the scanner: its scan button takes the focus.
    TFormEvent FocusScanButton;
    // The Scan tab is shown.
    TFormEvent TabShScanShow;
    // Closing a scan: the page list and the active frame are emptied.
    TFormEvent ClearScanFrames;
    // Destroying the dialog: the page list with the scanner frame, and the camera frame.
    TFormEvent FinalizeScanFrames;
    TFormEvent FinalizeSceyeFrame;

    // ---- extended search and field replacement

    // OK in field replacement, while the full-text worker is held back: the modal result to
    // close with, 0 to stay open. Empty: stays open.
    std::function<int(TFormDBEdit& form)> ReplaceFieldValues;

    // ---- the information tabs

    // At creation: the combination grid frame, and the version grid's menu and double click.
    TFormEvent InitCombineFrame;
    // The Versions, Links, To-dos or Protocol tab is shown.
    std::function<void(TFormDBEdit& form, QWidget* tab)> InfoTabShow;
    // Closing: the combination grid's data when it was loaded.
    TFormEvent CloseCombineData;
    // Destroying the dialog: the combination grid frame.
    TFormEvent FinalizeCombineFrame;
    // The link of the retention line on the File tab.
    TFormEvent RetentionInfoLinkClick;

    // ---- actions of the dialog that other units carry out, by action name

    std::map<QString, TFormEvent> Actions;
};

// The program's extensions of the dialog, which units fill in (and tests replace for a while).
TFormDBEditExtensions& FormDBEditExtensions();

// Fill the field editors' members (BuildDocNumberMenu, SyncReadOnlyFromFields,
// UpdateFieldControls, HookExitEvents, UpdateHighlightColor; form_db_edit_fields.cpp) and the
// import members (SetupImport, ImportCloseQuery, FilterDocTypeList and the import commands;
// form_db_edit_import.cpp) and the File tab's (UpdateFileControls, ApplyFileAttributes;
// form_db_edit_file_tab.cpp). The dialog's creation calls all three, and those of the document
// type (form_db_edit_doctype.cpp), of scanning (form_db_edit_scan.cpp), of search and
// replacement (form_db_edit_search.cpp: ReplaceFieldValues, "&Löschen", "&SQL-Abfrage") and of the
// information tabs (form_db_edit_info.cpp).
void InstallFormDBEditFieldControls();
void InstallFormDBEditImport();
void InstallFormDBEditFileTab();
void InstallFormDBEditDocType();
void InstallFormDBEditScan();
void InstallFormDBEditSearch();
void InstallFormDBEditInfo();

// A picture of the members that are set, for the install-point guard.
std::string FormDBEditExtensionsFingerprint(const TFormDBEditExtensions& extensions);

}  // namespace zv
