/*
 * Turns tables of image names into icons from the installed Adwaita theme and supplies the screen
 * tips and descriptions around them. The TDModImages constructor walks the tables in order, so a
 * table position serves as the image index; names resolve through themeIndex, which is built once
 * from the theme folders. AppendCustomDocImages extends the document images, and
 * AddDocImagesToCobox offers them with texts from DocImageDescription. Those texts come from a
 * range table of their own, which has to stay in step with kDocImages. SetDModImages registers one
 * module as the shared instance without owning it.
 */
#include "foundation/ui/image_lists.h"

#include <array>

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QStandardPaths>
#include <QSvgRenderer>

#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

// The images of the command lists, by index. The indexes the forms name: 5 modified tab,
// 12 trash, 13 delete, 16 revision, 24 reset filter, 28 hint, 29 not found, 36 to-dos, 37 link,
// 50 file, 57 clear, 61 unlink, 72 to 74 search, 77 import, 85 camera, 90 protected,
// 91 signature, 92 archived documents, 94 add, 97 OK, 98 cancel, 100 violation, 101 contact
// import, 118 contacts, 124 new link, 161 attachment, 170 database.
constexpr std::array<const char*, TDModImages::kCommandImageCount> kCommandImages{{
    "text-x-generic", "action-unavailable", "address-book-new", "application-exit",
    "appointment-new", "document-edit", "bookmark-new", "camera-switch",
    "chat-message-new", "color-select", "document-open-recent", "document-page-setup",
    "user-trash", "edit-delete", "document-print-preview", "document-print",
    "security-high", "document-properties", "document-revert", "document-save-as",
    "document-save", "document-send", "edit-copy", "edit-cut",
    "edit-clear", "edit-find-replace", "edit-paste", "edit-redo",
    "dialog-information", "edit-find", "edit-select-all", "edit-select",
    "edit-undo", "error-correct", "find-location", "folder-new",
    "task-due", "insert-link", "font-select", "format-indent-less",
    "format-indent-more", "format-justify-center", "format-justify-fill", "format-justify-left",
    "format-justify-right", "format-text-bold", "format-text-direction-ltr", "format-text-direction",
    "format-text-italic", "format-text-plaintext", "text-x-generic", "format-text-rich",
    "format-text-strikethrough", "format-text-underline", "go-bottom", "go-down",
    "go-first", "edit-clear-all", "go-home", "go-jump",
    "go-last", "list-remove", "go-next", "go-previous",
    "go-top", "go-up", "help-about", "insert-image",
    "insert-object", "insert-text", "list-remove-all", "mail-forward",
    "system-search", "system-search", "system-search", "mail-mark-important",
    "mail-mark-junk", "document-open", "mail-mark-notjunk", "mail-message-new",
    "mail-reply-all", "mail-reply-sender", "mail-send-receive", "mail-send",
    "mark-location", "camera-photo", "media-eject", "media-playback-pause",
    "media-playback-start", "media-playback-stop", "changes-prevent", "security-high",
    "package-x-generic", "media-record", "list-add", "media-seek-backward",
    "media-seek-forward", "emblem-ok", "process-stop", "media-skip-backward",
    "dialog-error", "contact-new", "media-skip-forward", "media-view-subtitles",
    "object-flip-horizontal", "object-flip-vertical", "object-rotate-left", "object-rotate-right",
    "object-select", "open-menu", "selection-mode", "send-to",
    "sidebar-show-right", "sidebar-show", "star-new", "system-log-out",
    "system-reboot", "system-run", "x-office-address-book", "system-shutdown",
    "system-switch-user", "tab-new", "tools-check-spelling", "value-decrease",
    "document-new", "value-increase", "view-app-grid", "view-conceal",
    "view-continuous", "view-dual", "view-fullscreen", "view-grid",
    "view-list-bullet", "view-list-ordered", "view-list", "view-mirror",
    "view-more-horizontal", "view-more", "view-paged", "view-pin",
    "view-refresh", "view-restore", "view-reveal", "view-sort-ascending",
    "view-sort-descending", "zoom-fit-best", "zoom-in", "zoom-original",
    "zoom-out", "application-certificate", "application-rss+xml", "application-x-addon",
    "application-x-appliance", "application-x-executable", "application-x-firmware", "audio-x-generic",
    "font-x-generic", "image-x-generic", "inode-directory", "video-x-generic",
    "x-office-calendar", "mail-attachment", "x-office-document", "x-office-drawing",
    "x-office-presentation", "x-office-spreadsheet", "folder-documents", "folder-download",
    "folder-music", "folder-pictures", "drive-harddisk", "folder-publicshare",
    "folder-remote", "folder-saved-search", "folder", "folder-templates",
    "folder-videos", "network-server", "network-workgroup", "start-here",
    "user-bookmarks", "user-desktop", "user-home", "ac-adapter",
    "audio-card", "audio-headphones", "audio-headset", "audio-input-microphone",
    "audio-speakers", "auth-face", "auth-fingerprint", "auth-smartcard",
    "camera-video", "camera-web", "colorimeter-colorhug", "computer-apple-ipad",
    "computer", "display-projector", "drive-harddisk-ieee1394", "drive-harddisk-solidstate",
    "drive-harddisk-system", "drive-harddisk-usb", "drive-multidisk", "drive-optical",
    "drive-removable-media", "media-flash", "media-floppy", "media-optical-bd",
    "media-optical-cd-audio", "media-optical-cd", "media-optical-dvd", "media-optical",
    "media-removable", "media-tape", "media-zip", "modem",
    "multimedia-player-apple-ipod-touch", "multimedia-player", "pda", "phone-apple-iphone",
    "phone-old", "phone", "printer-network", "printer",
    "scanner", "tablet", "tv", "uninterruptible-power-supply",
}};

// The built-in document-type images, by index.
constexpr std::array<const char*, TDModImages::kBuiltInDocImageCount> kDocImages{{
    "text-x-generic", "x-office-document", "document-new", "document-open",
    "document-properties", "document-edit", "document-page-setup", "emblem-documents",
    "mail-read", "x-office-drawing", "applications-graphics", "applications-engineering",
    "web-browser", "network-workgroup", "go-home", "insert-link",
    "mail-unread", "mail-send", "accessories-calculator", "mail-attachment",
    "accessories-text-editor", "text-editor", "edit-paste", "image-x-generic",
    "insert-image", "applications-graphics", "emblem-photos", "view-grid",
    "video-x-generic", "audio-x-generic", "find-location", "accessories-dictionary",
    "user-bookmarks", "accessories-calculator", "x-office-spreadsheet", "folder",
    "system-search", "media-floppy", "printer", "x-office-presentation",
    "view-paged", "x-office-spreadsheet", "x-office-presentation", "emblem-ok",
    "package-x-generic", "application-x-addon", "avatar-default", "x-office-calendar",
    "alarm", "starred", "mail-mark-important", "emblem-default",
    "view-grid", "document-edit", "phone", "help-contents",
    "dialog-information", "security-high", "accessories-calculator", "dialog-information",
    "dialog-question", "avatar-default", "user-info", "system-users",
    "face-smile", "dialog-warning", "security-low", "camera-photo",
    "printer-network", "folder-documents", "emblem-music", "audio-headphones",
    "view-sort-descending", "applications-utilities", "application-rss+xml", "system-help",
    "accessories-calculator", "channel-secure", "user-trash", "computer",
    "object-select", "bookmark-new", "dialog-error", "folder-templates",
    "chat-message-new", "drive-harddisk", "x-office-address-book", "x-office-document",
    "document-print-preview", "x-office-spreadsheet", "format-text-rich", "format-text-plaintext",
    "scanner", "document-page-setup", "image-x-generic", "scanner",
    "view-list",
}};

// The screen tips by name, in the order the constructor adds them to m_tips. ScreenTip compares
// names exactly, case included, so a spelling changed here must change in kKnownTips too;
// otherwise the known texts for that tip are silently left out. The array size has to equal the
// number of names: a larger one would leave null pointers at the end, a smaller one does not
// compile.
constexpr std::array<const char*, 237> kTipNames{{
    "stQucikAccessNew", "stQucikAccessSearch", "stQucikAccessOpen",
    "stSubitemAdmin", "stSubitemAdminDB", "stSubitemCadExecute",
    "stSubitemDocTemplate", "stSubitemHelpHowto", "stSubitemHelpWeb",
    "stSubItemMacro", "stSubitemDocRecognize", "stSubitemOpenLast",
    "stSubitemOpenWith", "stSubitemOptionsLayout", "stSubitemPrint",
    "stSubitemPrjNavNew", "stSubitemPrjNavOptions", "stSubitemScanProfile",
    "stSubitemSendTo", "stSubitemSearchMore", "stSubitemSearchOtherFields",
    "stSubitemSearchSQL", "stSubitemUserCmd", "stSubitemViewCustomize",
    "stActAdminInfoFTI", "stActAdminIniHelp", "stActAdminLogin",
    "stActAdminOpenCommonFiles", "stActAdminOpenIni", "stActAdminPreferences",
    "stActAdminReloadIni", "stActAdminShowErrorLog", "stActAutoCadExecuteAssist",
    "stActAutoCadExecuteCadPrg", "stActAutoCadNewBlock", "stActAutoCadNewDrawing",
    "stActAutoCadOpenIni", "stActContactDelete", "stActContactEditDB",
    "stActContactMailMerge", "stActContactNew", "stActContactSearchDocs",
    "stActDevImportRunning", "stActDocApiShowPropDlg", "stActDocArchiveDoc",
    "stActDocBlockchain", "stActDocDelete", "stActDocDeleteGoBDTrash",
    "stActDocDeleteDSGVO", "stActDocEditDB", "stActDocEditDB_Readonly",
    "stActDocExplorer", "stActDocExtractZIP", "stActDocInfoAssociatedFiles",
    "stActDocNewClone", "stActDocNewCopy", "stActDocNewDefault",
    "stActDocNewFaxImport", "stActDocNewScan", "stActDocNewScanSceye",
    "stActDocNewSearchPath", "stActDocNewToDo", "stActDocNewFromTemplate",
    "stActDocOCR", "stActDocOpen", "stActDocOpenAttachments",
    "stActDocOpenFolder", "stActDocPopupSystemMenu", "stActDocPreview",
    "stActDocPrint", "stActDocRecognize", "stActDocRecoverDoc",
    "stActDocRecoverFromTrash", "stActDocSendToCD", "stActDocSendTo",
    "stActShareContract", "stActDocSendToEMail", "stActDocSendToZIP",
    "stActDocShowFileAccessInfo", "stActDocVersNew", "stActEditCombineDocs",
    "stActEditCopy", "stActEditCut", "stActEditDelete",
    "stActEditPaste", "stActEditProtectDoc", "stActEditRedo",
    "stActEditSelectAll", "stActEditUndo", "stActEditUndoAll",
    "stActFileCheckAuditProof", "stActFileDbChangeFilePath", "stActFileDbCheckFiles",
    "stActFileDbClose", "stActFileDbExport", "stActFileDbExportHtml",
    "stActFileDBFields", "stActFileDbImport", "stActFileDbInfo",
    "stActFileDbMatch", "stActFileDBNew", "stActFileDbOpen",
    "stActFileDbProperties", "stActFileDbRepair", "stActFileDbReport",
    "stActFileSendToAccountant", "stActFileDBSyncDatev", "stActFileDBSyncLxBuchhalter",
    "stActFileExit", "stActHelpAbout", "stActHelpAdmin",
    "stActHelpAutoCAD", "stActHelpContents", "stActHelpContextHelp",
    "stActHelpDocTemplates", "stActHelpMegaCAD", "stActHelpOptionShowHint",
    "stActHelpOtherCmds", "stActHelpPrimarySearch", "stActHelpRSS",
    "stActHelpToScan", "stActHelpToSearch", "stActHelpUserManual",
    "stActHelpWebBlog", "stActHelpWebHome", "stActHelpWebLoadRSS",
    "stActHelpWebNewsletter", "stActHelpWebOrder", "stActHelpWebSupportMail",
    "stActHelpWebSupportPage", "stActHelpWebSupportSearch", "stActHelpWebTeamviewer",
    "stActHelpWebTwitter", "stActHelpWebUpdate", "stActMacroExecuteFile",
    "stActMegaCadExecuteAssist", "stActMegaCadExecuteCadPrg", "stActMegaCadExecutePlotPrg",
    "stActMegaCadExport", "stActMegaCadImport", "stActMegaCadNewDrawing",
    "stActMegaCadNewMacro", "stActOptDocTemplates", "stActOptionsApplication",
    "stActOptionsAssist", "stActOptionsChoiceLists", "stActOptionsExBarCustomizing",
    "stActOptionsExBarReset", "stActOptionsLayout_DBEditDefault", "stActOptionsLayout_DBEditDrawing",
    "stActOptionsLayout_DBEditEditing", "stActOptionsLayout_DBEditOther", "stActOptionsLayout_Preview",
    "stActOptionsLayout_SearchFields", "stActOptionsLoadAllRecords", "stActOptionsScanProfile",
    "stActOptionsScriptEditor", "stActOptionsUpdateLayoutFile", "stActProjectAutoExpand",
    "stActProjectContextHelp", "stActProjectEdit", "stActProjectExactSearchOpt",
    "stActProjectNavRefresh", "stActProjectNew", "stActProjectNewSub",
    "stActProjectSearchPrj", "stActSearchClearEdits", "stActSearchClone",
    "stActSearchCombine", "stActSearchDefineSQL", "stActSearchEmpty",
    "stActSearchExecute", "stActSearchForGridColumn", "stActSearchFulltextIndex",
    "stActSearchLastAdded", "stActSearchLock", "stActSearchNext",
    "stActSearchOthers", "stActSearchPaste", "stActSearchPrior",
    "stActSearchReset", "stActSearchSelection", "stActSearchSQLExecute",
    "stActSelectLinkedContacts", "stActSelectLinkedDocs", "stActTodoDelete",
    "stActTodoEditDB", "stActViewContact", "stActViewDtsDocArchive",
    "stActViewDtsDocument", "stActViewEndGrouping", "stActViewFullCollapse",
    "stActViewFullExpand", "stActViewGridColCustomiz", "stActViewGridEditing",
    "stActViewSelectLayout", "stActViewShowDbCombo", "stActViewShowGroupPanel",
    "stActViewDocking", "stActViewResetDocking", "stActViewToDo",
    "stStandardWindowClose", "stStandardSave", "stStandardFileOpen",
    "stStandardEditorFind", "stStandardEditorFindNext", "stStandardDBFirst",
    "stStandardDBLast", "stStandardDBNext", "stStandardDBPost",
    "stStandardDBPrior", "stStandardDBRefresh", "stRibbonTabApplication",
    "stDynamic", "stActViewSelectLanguage", "stActViewSelectStyle",
    "stActViewShowTrash", "stActScanSnapSimplex", "stActScanSnapDuplex",
    "stActScanSnapSeparate", "stActScanSnapManager", "stActScanSnapHMV",
    "stActSearchExecute_Todo", "stActSearchClearEdits_Todo", "stSubItemTodoCustomize",
    "stActTodoGoToday", "stActTodoGoToDate", "stActTodoNextSevenDays",
    "stActTodoViewDay", "stActTodoViewWorkWeek", "stActTodoViewWeek",
    "stActTodoViewMonth", "stActTodoViewTimeGrid", "stActTodoViewYear",
    "stActTodoViewGantt", "stActTodoViewAgenda", "stActTodoResourcesLayoutEditor",
}};

// Ready-made texts for one tip of kTipNames, which the constructor copies over the empty tip of
// the same name.
struct KnownTip {
    const char* name;
    // The three texts are decoded as UTF-8 because of their umlauts, while the name is read as
    // Latin-1 and therefore has to stay plain ASCII.
    const char* header;
    const char* description;
    // The tip's own footer. An empty one does not imply the standard footer: stActDocEditDB has an
    // empty footer and standardFooter false.
    const char* footer;
    bool standardFooter;
};

// Tips not listed here keep an empty header, description and footer. The order is free, because
// each entry is matched by name; if a name were listed twice, the later texts would remain.
constexpr std::array<KnownTip, 14> kKnownTips{{
    {"stQucikAccessNew", "Erstellen", "Neue Dokumente erstellen, importieren oder scannen.", "", true},
    {"stQucikAccessSearch", "Suchen", "Das Archiv nach Dokumenten oder Aufgaben durchsuchen.", "", true},
    {"stQucikAccessOpen", "Öffnen und verwenden", "Markierte Dokumente öffnen, bearbeiten oder versenden.", "", true},
    {"stRibbonTabApplication", "Anwendungsmenü", "Beinhaltet Datei-Funktionen und Programmeinstellungen.", "", true},
    {"stStandardDBPost", "Speichern", "Änderungen in die Datenbank speichern.", "", true},
    {"stActSearchLastAdded", "Zuletzt hinzugefügt",
     "Fragt die dem Archiv zuletzt hinzugefügten Dokumente oder Aufgaben ab.", "Strg-Taste ermöglicht Eingabe der Anzahl",
     false},
    {"stActViewContact", "Kontakte", "Wechselt zur Tabellenseite der Kontakte.", "CRM - Customer Relationship Management",
     false},
    {"stDynamic", "Zevara", "Dokumentenmanagement und Archivierung.", "(muss im OnGetScreenTip gefüllt werden)", true},
    {"stActDocEditDB", "Dokument-Eigenschaften", "Die Beschreibung eines oder mehrerer markierter Dokumente ändern.", "",
     false},
    {"stActDocEditDB_Readonly", "Dokument-Eigenschaften", "Die Beschreibung des markierten Dokuments anzeigen.", "", false},
    {"stActTodoEditDB", "Eigenschaften", "Die markierte Tätigkeit bearbeiten oder zurückstellen.", "", false},
    {"stActContactEditDB", "Kontakt-Eigenschaften", "Den markierten Kontakt ändern.", "", false},
    {"stActDocDeleteGoBDTrash", "Löschen ist gesperrt",
     "Das endgültige Löschen ist im GoBD-Modus erst nach dem Ende der Aufbewahrungsfrist erlaubt.", "", false},
    {"stActDocDelete", "Dokumente löschen", "", "", false},
}};

ZV_RESTEXT(rsScreenTipStandardFooter, "Drücken Sie F1, um weitere Hilfe zu erhalten.");

// Descriptions of the document-type images, used through kDocImageTexts. Several images may share
// one text: rsDocImgDiagram serves 34 and 39, rsDocImgHint 56, 59 and 60, rsDocImgMusic 29, 70 and
// 71. A new wording therefore has to fit each image that uses it.
ZV_RESTEXT(rsDocImgDocument, "Dokument");
ZV_RESTEXT(rsDocImgDocuments, "Dokumente");
ZV_RESTEXT(rsDocImgLetter, "Brief");
ZV_RESTEXT(rsDocImgDrawing, "Zeichnung");
ZV_RESTEXT(rsDocImgComponent, "Bauteil");
ZV_RESTEXT(rsDocImgInternet, "Internet");
ZV_RESTEXT(rsDocImgHomepage, "Homepage");
ZV_RESTEXT(rsDocImgInternetShortcut, "Internetverknüpfung");
ZV_RESTEXT(rsDocImgEMail, "E-Mail");
// The entry for image 18 fills the %s with a percent sign, so that the German text reads
// "%-Zeichen". A translation has to keep the %s, or the fill has no place to go.
ZV_RESTEXT(rsDocImgCharacterFmt, "%s-Zeichen");
ZV_RESTEXT(rsDocImgAttachment, "Anlage");
ZV_RESTEXT(rsDocImgNote, "Notiz");
ZV_RESTEXT(rsDocImgClipboard, "Zwischenablage");
ZV_RESTEXT(rsDocImgGraphic, "Grafik");
ZV_RESTEXT(rsDocImgGeometry, "Geometrie");
ZV_RESTEXT(rsDocImgVideo, "Video");
ZV_RESTEXT(rsDocImgMusic, "Musik");
ZV_RESTEXT(rsDocImgMap, "Karte");
ZV_RESTEXT(rsDocImgBook, "Buch");
ZV_RESTEXT(rsDocImgDiagram, "Diagramm");
ZV_RESTEXT(rsDocImgFolder, "Ordner");
ZV_RESTEXT(rsDocImgMagnifier, "Lupe");
ZV_RESTEXT(rsDocImgFloppy, "Diskette");
ZV_RESTEXT(rsDocImgPrinter, "Drucker");
ZV_RESTEXT(rsDocImgBarcode, "Barcode");
ZV_RESTEXT(rsDocImgTable, "Tabelle");
ZV_RESTEXT(rsDocImgPresentation, "Präsentation");
ZV_RESTEXT(rsDocImgPackage, "Paket");
ZV_RESTEXT(rsDocImgDate, "Datum");
ZV_RESTEXT(rsDocImgTime, "Uhrzeit");
ZV_RESTEXT(rsDocImgFavorite, "Favorit");
ZV_RESTEXT(rsDocImgFlag, "Fahne");
// Begins in lower case; DocImageDescription passes this text alone through UpperFirstChar, so that
// image 52 reads "Gruppieren".
ZV_RESTEXT(rsDocImgGroup, "gruppieren");
ZV_RESTEXT(rsDocImgEdit, "Bearbeiten");
ZV_RESTEXT(rsDocImgHelp, "Hilfe");
ZV_RESTEXT(rsDocImgHint, "Hinweis");
ZV_RESTEXT(rsDocImgSecurity, "Sicherheit");
ZV_RESTEXT(rsDocImgFinance, "Finanzen");
ZV_RESTEXT(rsDocImgUser, "Benutzer");
ZV_RESTEXT(rsDocImgUserGroups, "Benutzergruppen");
ZV_RESTEXT(rsDocImgAssistant, "Assistent");
ZV_RESTEXT(rsDocImgWarning, "Warnung");
ZV_RESTEXT(rsDocImgQuarantine, "Quarantäne");
ZV_RESTEXT(rsDocImgCamera, "Kamera");
ZV_RESTEXT(rsDocImgFax, "Fax");
ZV_RESTEXT(rsDocImgTool, "Tool");
ZV_RESTEXT(rsDocImgNewspaper, "Zeitung");
ZV_RESTEXT(rsDocImgCalculation, "Berechnung");
ZV_RESTEXT(rsDocImgTrash, "Papierkorb");
ZV_RESTEXT(rsDocImgError, "Fehler");
ZV_RESTEXT(rsDocImgProject, "Projekt");
ZV_RESTEXT(rsDocImgComment, "Kommentar");
ZV_RESTEXT(rsDocImgDatabase, "Datenbank");
// Shared by images 86, 89, 90 and 91, whose entries supply the first part: "Excel" makes
// "Excel-Dokument".
ZV_RESTEXT(rsDocImgDocumentFmt, "%s-Dokument");
ZV_RESTEXT(rsDocImgPdfDocument, "PDF-Dokument");

// A range of document-type images and their description: a resource text (filled with
// `fill` when given), or a fixed text that no language changes.
struct DocImageText {
    // Both ends belong to the range: {23, 26} covers four images, and a single image has the same
    // number twice.
    int first;
    int last;
    // Null selects the fixed text. The address of the resource is stored and not its string, so
    // the text is loaded at each request; DocImageDescription also uses the address to recognise
    // rsDocImgGroup.
    const ResText* text;
    // Used only when text is null, so an entry needs one of the two. It is read as Latin-1, and
    // the entries keep to ASCII.
    const char* fixed;
    const char* fill;
};

// The ranges join without gaps from 0 to 96 and describe the images of kDocImages at the same
// positions, which the compiler does not check. The first matching entry wins, so a range added
// here must not overlap its neighbours. An index above 96 belongs to no entry and gets a numbered
// text.
constexpr std::array<DocImageText, 76> kDocImageTexts{{
    {0, 6, &rsDocImgDocument, nullptr, nullptr},
    {7, 7, &rsDocImgDocuments, nullptr, nullptr},
    {8, 8, &rsDocImgLetter, nullptr, nullptr},
    {9, 10, &rsDocImgDrawing, nullptr, nullptr},
    {11, 11, &rsDocImgComponent, nullptr, nullptr},
    {12, 13, &rsDocImgInternet, nullptr, nullptr},
    {14, 14, &rsDocImgHomepage, nullptr, nullptr},
    {15, 15, &rsDocImgInternetShortcut, nullptr, nullptr},
    {16, 17, &rsDocImgEMail, nullptr, nullptr},
    {18, 18, &rsDocImgCharacterFmt, nullptr, "%"},
    {19, 19, &rsDocImgAttachment, nullptr, nullptr},
    {20, 21, &rsDocImgNote, nullptr, nullptr},
    {22, 22, &rsDocImgClipboard, nullptr, nullptr},
    {23, 26, &rsDocImgGraphic, nullptr, nullptr},
    {27, 27, &rsDocImgGeometry, nullptr, nullptr},
    {28, 28, &rsDocImgVideo, nullptr, nullptr},
    {29, 29, &rsDocImgMusic, nullptr, nullptr},
    {30, 30, &rsDocImgMap, nullptr, nullptr},
    {31, 32, &rsDocImgBook, nullptr, nullptr},
    {33, 33, nullptr, "Euro", nullptr},
    {34, 34, &rsDocImgDiagram, nullptr, nullptr},
    {35, 35, &rsDocImgFolder, nullptr, nullptr},
    {36, 36, &rsDocImgMagnifier, nullptr, nullptr},
    {37, 37, &rsDocImgFloppy, nullptr, nullptr},
    {38, 38, &rsDocImgPrinter, nullptr, nullptr},
    {39, 39, &rsDocImgDiagram, nullptr, nullptr},
    {40, 40, &rsDocImgBarcode, nullptr, nullptr},
    {41, 41, &rsDocImgTable, nullptr, nullptr},
    {42, 42, &rsDocImgPresentation, nullptr, nullptr},
    {43, 43, nullptr, "OK", nullptr},
    {44, 45, &rsDocImgPackage, nullptr, nullptr},
    {46, 46, nullptr, "Dr", nullptr},
    {47, 47, &rsDocImgDate, nullptr, nullptr},
    {48, 48, &rsDocImgTime, nullptr, nullptr},
    {49, 49, &rsDocImgFavorite, nullptr, nullptr},
    {50, 50, &rsDocImgFlag, nullptr, nullptr},
    {51, 51, nullptr, "OK", nullptr},
    {52, 52, &rsDocImgGroup, nullptr, nullptr},
    {53, 53, &rsDocImgEdit, nullptr, nullptr},
    {54, 54, nullptr, "Smartphone", nullptr},
    {55, 55, &rsDocImgHelp, nullptr, nullptr},
    {56, 56, &rsDocImgHint, nullptr, nullptr},
    {57, 57, &rsDocImgSecurity, nullptr, nullptr},
    {58, 58, &rsDocImgFinance, nullptr, nullptr},
    {59, 60, &rsDocImgHint, nullptr, nullptr},
    {61, 62, &rsDocImgUser, nullptr, nullptr},
    {63, 63, &rsDocImgUserGroups, nullptr, nullptr},
    {64, 64, &rsDocImgAssistant, nullptr, nullptr},
    {65, 65, &rsDocImgWarning, nullptr, nullptr},
    {66, 66, &rsDocImgQuarantine, nullptr, nullptr},
    {67, 67, &rsDocImgCamera, nullptr, nullptr},
    {68, 68, &rsDocImgFax, nullptr, nullptr},
    {69, 69, nullptr, "Zevara", nullptr},
    {70, 71, &rsDocImgMusic, nullptr, nullptr},
    {72, 72, nullptr, "Filter", nullptr},
    {73, 73, &rsDocImgTool, nullptr, nullptr},
    {74, 74, &rsDocImgNewspaper, nullptr, nullptr},
    {75, 75, &rsDocImgHelp, nullptr, nullptr},
    {76, 76, &rsDocImgCalculation, nullptr, nullptr},
    {77, 77, &rsDocImgSecurity, nullptr, nullptr},
    {78, 78, &rsDocImgTrash, nullptr, nullptr},
    {79, 79, nullptr, "PC", nullptr},
    {80, 80, nullptr, "OK", nullptr},
    {81, 81, nullptr, "Label", nullptr},
    {82, 82, &rsDocImgError, nullptr, nullptr},
    {83, 83, &rsDocImgProject, nullptr, nullptr},
    {84, 84, &rsDocImgComment, nullptr, nullptr},
    {85, 85, &rsDocImgDatabase, nullptr, nullptr},
    {86, 86, &rsDocImgDocumentFmt, nullptr, "Outlook"},
    {87, 88, &rsDocImgPdfDocument, nullptr, nullptr},
    {89, 89, &rsDocImgDocumentFmt, nullptr, "Excel"},
    {90, 90, &rsDocImgDocumentFmt, nullptr, "RTF"},
    {91, 91, &rsDocImgDocumentFmt, nullptr, "Text"},
    {92, 94, nullptr, "Scan", nullptr},
    {95, 95, nullptr, "ScanSnap", nullptr},
    {96, 96, nullptr, "Formular", nullptr},
}};

// The theme folders that may hold the images, the user's data folders first.
QStringList themeFolders()
{
    // The order is a precedence: themeIndex keeps the first file found for a name, so a user's own
    // icon replaces the system's.
    QStringList folders;
    for (const QString& base : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(base + QStringLiteral("/icons/Adwaita/scalable"));
    // Covers a system whose data locations do not name /usr/share. When they do, removeDuplicates
    // drops this later entry and leaves the order as it was.
    folders.append(QStringLiteral("/usr/share/icons/Adwaita/scalable"));
    folders.removeDuplicates();
    return folders;
}

// Image name -> file, built once from the theme's folders.
const QHash<QString, QString>& themeIndex()
{
    // The lambda runs on the first call only, so icons installed afterwards are not seen until the
    // program starts again. Later calls are plain hash lookups, which matters because the
    // constructor asks once for each image name.
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> files;
        // Only symbolic images count. The suffix serves both as the file filter and as the part to
        // cut off: edit-copy-symbolic.svg is stored under edit-copy, the form used in the tables.
        const QString suffix = QStringLiteral("-symbolic.svg");
        for (const QString& folder : themeFolders()) {
            // Subfolders are searched too, because the theme sorts its images into them by kind;
            // the subfolder does not become part of the key. A folder that does not exist yields
            // no files.
            QDirIterator it(folder, {QLatin1Char('*') + suffix}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo file(it.next());
                const QString name = file.fileName().chopped(suffix.size());
                // QHash::insert replaces the value of an existing key, so without this test the
                // last folder would win instead of the first.
                if (!files.contains(name))
                    files.insert(name, file.filePath());
            }
        }
        return files;
    }();
    return index;
}

// An unknown name gives an empty icon and no error, so an image missing from the theme does not
// stop the constructor, which passes the empty icon on to keep the place in the list.
QIcon themeIcon(const char* name)
{
    const QString path = ThemeImagePath(QString::fromLatin1(name));
    return path.isEmpty() ? QIcon() : QIcon(path);
}

// The files of the folder matching the extension without case, by name.
QStringList filesWithExtension(const QDir& folder, const QString& extension)
{
    QStringList names;
    // Sorting by name makes the numbers of custom images repeatable from run to run, which plain
    // directory order would not. Hidden and system files are taken in as well.
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (file.suffix().compare(extension, Qt::CaseInsensitive) == 0)
            names.append(file.filePath());
    }
    return names;
}

// Ends in a throw each time, so callers go on after their check without an else. The message
// carries the name of the file that failed.
[[noreturn]] void raiseNotLoaded(const QString& fileName)
{
    throw EZeError(SafeFormat(LoadResString(rserrImageNotLoaded), {fileName}));
}

// Returns a reference to the pointer, so that callers can both read and replace it. It is null
// until SetDModImages registers a module, and it does not own that module.
TDModImages*& moduleInstance()
{
    static TDModImages* instance = nullptr;
    return instance;
}

}  // namespace

// Any index is accepted: one below 0, or from Count() on, gives an empty icon. The test against 0
// has to come before the cast, which would turn a negative number into a huge position.
QIcon TSvgImageList::Icon(int index) const
{
    return index >= 0 && index < Count() ? m_icons[size_t(index)] : QIcon();
}

// An index without an image gives a null pixmap, by which LoadImageFromSvgList recognises the
// failure.
QPixmap TSvgImageList::Pixmap(int index) const
{
    const QIcon icon = Icon(index);
    return icon.isNull() ? QPixmap() : icon.pixmap(m_size, m_size);
}

// Fills the image lists and then the tips. The tips take two passes, all names first, because the
// second pass looks them up by name.
TDModImages::TDModImages()
{
    for (const char* name : kCommandImages) {
        // The same icon goes into both lists, so one command index is valid in either.
        const QIcon icon = themeIcon(name);
        m_images32.Add(icon);
        m_images16.Add(icon);
    }
    for (const char* name : kDocImages)
        m_docImages.Add(themeIcon(name));
    m_tips.reserve(kTipNames.size());
    for (const char* name : kTipNames)
        m_tips.push_back({QString::fromLatin1(name), {}, {}, {}, false});
    for (const KnownTip& known : kKnownTips) {
        // A known name missing from kTipNames is passed over. For a match, the right side is built
        // whole before it is assigned, so the tip keeps its own name.
        if (TScreenTip* tip = ScreenTip(QString::fromLatin1(known.name)))
            *tip = {tip->Name, QString::fromUtf8(known.header), QString::fromUtf8(known.description),
                    QString::fromUtf8(known.footer), known.standardFooter};
    }
}

// Clears the shared pointer only when it points to this object: another module registered in the
// meantime stays in place, and DModImages does not go on returning this one.
TDModImages::~TDModImages()
{
    if (moduleInstance() == this)
        moduleInstance() = nullptr;
}

// Searches from the start and returns null for an unknown name. The pointer leads into m_tips, so
// the caller can change the tip through it; it holds only while this module lives and nothing is
// added to m_tips.
TScreenTip* TDModImages::ScreenTip(const QString& name)
{
    for (TScreenTip& tip : m_tips) {
        if (tip.Name == name)
            return &tip;
    }
    return nullptr;
}

QString TDModImages::StandardFooter() const { return LoadResString(rsScreenTipStandardFooter); }

// A null list stands for m_images32. The result is false without a label or without an image at
// the index; in the second case the label keeps the picture it had, though its background, focus
// and menu settings are already changed.
bool TDModImages::LoadImageFromSvgList(QLabel* image, int index, const TSvgImageList* list) const
{
    if (!image)
        return false;
    image->setAutoFillBackground(false);
    image->setAttribute(Qt::WA_TranslucentBackground);
    image->setFocusPolicy(Qt::NoFocus);
    image->setContextMenuPolicy(Qt::NoContextMenu);
    const QPixmap pixmap = (list ? list : &m_images32)->Pixmap(index);
    if (pixmap.isNull())
        return false;
    image->setPixmap(pixmap);
    return true;
}

// Adds the folder's images behind those already in the list, BMP files first and SVG files after
// them, each group by name; this order decides their indexes. A second call for the same folder
// adds them again. A file that cannot be read throws, and the images added before it stay in the
// list.
void TDModImages::AppendCustomDocImages(const QString& path)
{
    const QDir folder(path);
    // An empty path needs its own test: QDir takes it as the current directory, and the images
    // lying there would be picked up.
    if (path.isEmpty() || !folder.exists())
        return;
    for (const QString& fileName : filesWithExtension(folder, QStringLiteral("bmp"))) {
        QImage bitmap;
        if (!bitmap.load(fileName, "BMP"))
            raiseNotLoaded(fileName);
        // A bitmap of another size, say 32 x 32, is passed over without an error; only a file that
        // cannot be read raises one.
        if (bitmap.width() == 16 && bitmap.height() == 16)
            m_docImages.Add(QIcon(QPixmap::fromImage(bitmap)));
    }
    for (const QString& fileName : filesWithExtension(folder, QStringLiteral("svg"))) {
        // The renderer serves only to check the file: QIcon reports no failure for a broken SVG,
        // which would then show up as a blank entry. There is no size test as for bitmaps, because
        // the drawing scales.
        QSvgRenderer renderer(fileName);
        if (!renderer.isValid())
            raiseNotLoaded(fileName);
        m_docImages.Add(QIcon(fileName));
    }
}

// Appends to what the box already holds without clearing it, so a second call doubles the entries.
void TDModImages::AddDocImagesToCobox(QComboBox* cobox) const
{
    if (!cobox)
        return;
    cobox->setIconSize(QSize(m_docImages.Size(), m_docImages.Size()));
    // The image index is stored as item data, because the row differs from it when the box had
    // entries before. Read the choice from the data and not from the row.
    for (int i = 0; i < m_docImages.Count(); ++i)
        cobox->addItem(m_docImages.Icon(i), DocImageDescription(i), i);
}

// Takes the first entry whose range holds the index. With the German texts, 24 falls in {23, 26}
// and gives "Grafik", 43 gives the fixed "OK", and 89 fills "%s-Dokument" to "Excel-Dokument".
QString DocImageDescription(int index)
{
    for (const DocImageText& entry : kDocImageTexts) {
        if (index < entry.first || index > entry.last)
            continue;
        if (!entry.text)
            return QString::fromLatin1(entry.fixed);
        const QString text = LoadResString(*entry.text);
        if (entry.fill)
            return SafeFormat(text, {entry.fill});
        return entry.text == &rsDocImgGroup ? UpperFirstChar(text) : text;
    }
    // Images past the table, such as custom ones, have no text of their own and are numbered from
    // one: index 97 becomes "Grafik 98".
    return LoadResString(rsDocImgGraphic) + u' ' + QString::number(index + 1);
}

// Takes the name without "-symbolic.svg". A name the theme lacks gives an empty string, which
// themeIcon tests for. The first call builds the index and so takes longer.
QString ThemeImagePath(const QString& iconName) { return themeIndex().value(iconName); }

// Null until a module is registered, and again after the registered one is destroyed, so callers
// have to test it.
TDModImages* DModImages() { return moduleInstance(); }

// Registers the module and hands back the previous one, which may be null. Neither is deleted
// here: their owners keep them alive, and the returned pointer lets a caller put the earlier one
// back.
TDModImages* SetDModImages(TDModImages* images) { return std::exchange(moduleInstance(), images); }

}  // namespace zv
