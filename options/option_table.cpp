// The option table: every control of the options dialog that the loading and storing tie to a
// setting, with the store that keeps it.

#include <type_traits>

#include "foundation/ixa_types.h"
#include "foundation/settings/configuration.h"
#include "options/option_model.h"
#include "options/option_table.h"

namespace zv {

namespace {

// The field as the model holds it: Booleans as bool, numbers and enumerations as int, texts
// and lists as they are.
template <auto Member>
QVariant loadField(const TConfiguration& config)
{
    // Member is a pointer to a data member fixed at compile time, so each field gets its own
    // instance of this function, and the table can hold its address as a plain function pointer.
    // The reference avoids a copy of long texts and lists.
    const auto& value = config.*Member;
    using T = std::remove_cvref_t<decltype(value)>;
    // The type decides the branch, not the kind written in the table row. Reference and const must
    // be stripped first, since is_enum_v and is_same_v<T, bool> are false for a reference. The
    // order counts too: bool is itself an integral type, so after the integral test it would reach
    // the dialog as int 0 or 1 instead of a Boolean.
    if constexpr (std::is_enum_v<T>)
        return static_cast<int>(value);
    else if constexpr (std::is_same_v<T, bool>)
        return value;
    else if constexpr (std::is_integral_v<T>)
        return static_cast<int>(value);
    else
        return QVariant(value);
}

// Counterpart of loadField with the same order of type tests, so a value that loadField put into a
// QVariant finds its way back into the same field. A new field type needs a look at both
// functions. Nothing is returned: a caller can't tell whether an enumeration value was taken or
// ignored.
template <auto Member>
void storeField(TConfiguration& config, const QVariant& value)
{
    // This has to be a reference: plain auto would make a copy, and the assignments below would
    // never reach config.
    auto& field = config.*Member;
    using T = std::remove_cvref_t<decltype(field)>;
    // Only the branch for T is compiled. That is why toStringList and toString can stand side by
    // side here although a given field accepts just one of them.
    if constexpr (std::is_enum_v<T>) {
        // A combo box without a chosen item (-1) names no member: the field stays.
        const int index = value.toInt();
        // The upper bound protects against casting a number beyond the last member. With a count
        // of 3, the indexes 0, 1 and 2 are stored, while 3 and -1 leave the field as it was. The
        // check fits enumerations whose members are numbered from 0 without gaps, in the same
        // order as the items of the control.
        if (index >= 0 && index < EnumInfo<T>::count)
            field = static_cast<T>(index);
    } else if constexpr (std::is_same_v<T, bool>) {
        // toBool also reads texts: an empty text, "0" and "false" give false, other texts give
        // true.
        field = value.toBool();
    } else if constexpr (std::is_integral_v<T>) {
        // No range check here, unlike the enumerations: -1 is stored as it comes. toInt yields 0
        // for a text that is no number and for an empty QVariant, so such a value overwrites the
        // field with 0. A field narrower than int keeps only what fits after the cast.
        field = static_cast<T>(value.toInt());
    } else if constexpr (std::is_same_v<T, QStringList>) {
        // Needs its own branch ahead of the last one, because toString on a list with several
        // entries gives an empty text and the entries would be lost.
        field = value.toStringList();
    } else {
        // Last branch, for text fields. A field type that can't take a QString fails to compile
        // here, which shows that it needs a branch of its own above.
        field = value.toString();
    }
}

// Row for a control that maps straight onto one TConfiguration field. The field name is used three
// times: as text through #field and as the member for loadField and storeField, so a misspelt
// field doesn't compile. Name and key may differ: CBGridOddEven has the setting "GridOddEven" but
// the key "OddEven". The inverted flag is fixed to false, hence a control with the opposite sense
// needs ZV_OPT_SPECIAL. The initialisers go by position and must follow the order of the members
// of TOptionDef.
#define ZV_OPT(control, kind, field, scope, section, key, caption)                                               \
    TOptionDef                                                                                                     \
    {                                                                                                              \
        control, TOptionValueKind::kind, #field, TOptionScope::scope, section, key, false, caption,              \
            &loadField<&TConfiguration::field>, &storeField<&TConfiguration::field>                               \
    }
// A control whose loading or storing converts, checks or reaches another object.
#define ZV_OPT_SPECIAL(control, kind, setting, scope, section, key, inverted, caption)                 \
    TOptionDef                                                                                         \
    {                                                                                                  \
        control, TOptionValueKind::kind, setting, TOptionScope::scope, section, key, inverted, caption, \
            nullptr, nullptr                                                                           \
    }

// Captions of the controls, defined ahead of the table because its rows name them and, the table
// being constexpr, need them as constants. An ampersand marks the next letter as the keyboard
// shortcut, here F. When changing a caption, keep the shortcuts on one dialog page distinct.
ZV_RESTEXT(rsOptDropdownCount, "Kombinations&felder");
ZV_RESTEXT(rsOptTreeAutoExpand, "Baum&knoten automatisch erweitern");
ZV_RESTEXT(rsOptMouseWheel, "&Mausrad scrollt die Komponente unter der Maus");
ZV_RESTEXT(rsOptUsernameInTitle, "&Benutzername im Titel des Hauptfensters zeigen");
ZV_RESTEXT(rsOptMenuSearchBox, "Eingabefeld \"Was möchten Sie tun?\" im Hauptmenü");
ZV_RESTEXT(rsOptSpellCheck, "&Rechtschreibprüfung");
ZV_RESTEXT(rsOptErrorMessage, "&Zusatztext für Fehlermeldungen (globale Einstellung)");
ZV_RESTEXT(rsOptColumnFiltering, "&Filtern im Tabellenkopf");
ZV_RESTEXT(rsOptCellTextLineCount, "&Zeilenanzahl der Dokumenttabelle");
ZV_RESTEXT(rsOptRecCountInGroup, "&Datensatzanzahl in Gruppierung");
ZV_RESTEXT(rsOptGridOddEven, "&Wechselnde Hintergrundfarbe (Zebra-Tabelle)");
ZV_RESTEXT(rsOptGridPickItemsEx, "&Erweiterte Eigenschaften (Farbe, Schrift u. a.) darstellen");
ZV_RESTEXT(rsOptScrollbarModeHybrid, "&Moderne schmale Touch-Scrollbars");
ZV_RESTEXT(rsOptStoreGridMode, "Da&rstellungsanpassungen der Tabellen (Spaltenbreite u. ä.) speichern");
ZV_RESTEXT(rsOptShowIcon, "Programm&symbole darstellen");
ZV_RESTEXT(rsOptShowRecordCount, "&Anzeige der Dokumentanzahl");
ZV_RESTEXT(rsOptShowRecordCountAll, "A&nzahl beider Tabellen");
ZV_RESTEXT(rsOptPrjPreselect, "&Projekte vorselektieren");
ZV_RESTEXT(rsOptAllowAllProjects, "Abfrage 'alle Projekte' &zulassen");
ZV_RESTEXT(rsOptSearchAfterOpen, "&Beim Start alle Datensätze abrufen");
ZV_RESTEXT(rsOptMaxDocRecords, "&Maximal");
ZV_RESTEXT(rsOptTerminalServer, "Dieser Rechner ist ein &Terminalserver");
// This caption and the next three belong to rows in the Local scope that are built with
// ZV_OPT_SPECIAL, so they carry no load or store function although they are plain text edits.
ZV_RESTEXT(rsOptComFiles, "&Gemeinsame Dateien");
ZV_RESTEXT(rsOptApplDatabase, "Anwendungsdatenbank");
ZV_RESTEXT(rsOptDocDatabase, "Dokumentenarchiv");
ZV_RESTEXT(rsOptContactDatabase, "Kontaktdatenbank");
ZV_RESTEXT(rsOptOpenLastDB, "Beim Start die &zuletzt geöffneten Datenbanken laden");
ZV_RESTEXT(rsOptCreateProtocol, "Dokument-Bearbeitung &protokollieren");
// Shared by EditDocumentPath and EditDocumentPath_Archive; the three captions below are shared in
// the same way. A change of wording therefore shows up at the general control and at the one for
// the single archive.
ZV_RESTEXT(rsOptDocumentPath, "Dokumenten&verzeichnis");
ZV_RESTEXT(rsOptFileNameSyntax, "&Syntax der Dateinamen");
ZV_RESTEXT(rsOptAllowEditFileName, "&Änderungen der Dateinamen durch den Benutzer zulassen");
ZV_RESTEXT(rsOptDefaultForExistingFile, "Vorgabe gilt auch für &bestehende Dateien (bei Änderung verschieben)");
// Used by four check boxes, one for each group of settings that an archive can hold for itself.
// Their keys end in "-Opt" (Doc-Opt, DocArch-Opt, AS-Opt, FS-Opt), and the settings of the group
// use the same prefix with a dot, such as "Doc.FileNameSyntax".
ZV_RESTEXT(rsOptArchiveActive, "Archivspezifische Einstellung aktivieren");
ZV_RESTEXT(rsOptAuditJBig2Warning, "&Warnung für ungeeignete Kompressionsverfahren bei der Revision");
ZV_RESTEXT(rsOptPrivacyAdmin, "&Beauftragter");
ZV_RESTEXT(rsOptRetentionPeriod, "&Löschen nach Ablauf der Aufbewahrungspflicht zulassen");
ZV_RESTEXT(rsOptBlockchain, "&Blockchain");
ZV_RESTEXT(rsOptBlockchainWebAPI, "Web-Wallet verwenden");
ZV_RESTEXT(rsOptBlockchainWebAPIURL, "Webservice-Adresse");
ZV_RESTEXT(rsOptBlockchainWebAPIAccount, "Webservice-Konto");
ZV_RESTEXT(rsOptBlockchainPublisher, "Besitzer/&Firma");
ZV_RESTEXT(rsOptBlockchainAutoStore, "&Neue Dokumente automatisch hinterlegen");
ZV_RESTEXT(rsOptBlockchainShowRawdata, "Rohdaten zeigen");
// Serves the general radio group and its archive twin, as do the two captions below. The general
// rows use the section "ArchDoc", the archive rows keys that begin with "DocArch.": the two halves
// of the word are swapped, so a search for one spelling misses the other.
ZV_RESTEXT(rsOptArchFileOperation, "&Dokumentdateien beim Archivieren");
ZV_RESTEXT(rsOptArchFilePath, "Archiv&verzeichnis");
ZV_RESTEXT(rsOptArchFileCompress, "Dokumentdateien &komprimieren");
ZV_RESTEXT(rsOptFtiCreateMode, "&Volltextindex");
ZV_RESTEXT(rsOptFtiIgnoreDigits, "&Zahlen ignorieren");
ZV_RESTEXT(rsOptFtiIgnoreLength, "&Mindestanzahl der Zeichen je Wort");
ZV_RESTEXT(rsOptFtiMaxFileSize, "&Nur die ersten ");
ZV_RESTEXT(rsOptOcrSoftware, "&OCR-Software");
ZV_RESTEXT(rsOptOcrLanguage, "&Sprache");
// Two controls show this caption, EditOcrExeName and EditOcrMacroName, and both rows name the same
// setting and key, OcrExeName and "ExeName". Code that stores row by row must not let the edit
// that isn't in use overwrite the value of the other.
ZV_RESTEXT(rsOptOcrExeName, "&Dateiname");
ZV_RESTEXT(rsOptOcrPathName, "&Verzeichnis");
ZV_RESTEXT(rsOptOcrValidFormats, "&Grafikformate");
// The control speaks of the indirect mode, while setting and key speak of the direct one. Its row
// therefore has the inverted flag set: a ticked box goes with a direct mode that is off.
ZV_RESTEXT(rsOptOcrIndirectMode, "&Nur OCR (empfohlen)");
ZV_RESTEXT(rsOptOcrExecuteTime, "&Ausführungszeit");
ZV_RESTEXT(rsOptOcrOnComputer, "A&usführen auf");
ZV_RESTEXT(rsOptOcrAttachments, "T&exterkennung auch für Dateianlagen ausführen (zeitaufwendig)");
ZV_RESTEXT(rsOptScanCreatePDFA, "&Möglichst als PDF/A archivieren");
ZV_RESTEXT(rsOptScanSnapProfile, "Scanprofil der ScanSnap-&Taste");
ZV_RESTEXT(rsOptImpSoundFile, "Beim Dokumentimport im Hintergrund folgende &Sounddatei abspielen:");
ZV_RESTEXT(rsOptImpDlgCapture, "&Eigenschaftendialog beim Import von Internetadressen öffnen");
ZV_RESTEXT(rsOptImportInterval, "&Import-Intervall");
// The compiler joins the two literals into one text. The blank before the first closing quote
// keeps "werden" and "sollen" apart.
ZV_RESTEXT(rsOptImportFilter,
           "&Filter für automatisierten Dateiimport. Geben Sie in der Liste die Dateien ein, die nicht importiert werden "
           "sollen (Joker: '*' und '?'):");
// The fax captions belong to rows of the Fax scope, none of which has load or store functions.
// Document type, project and status use the section "ImportFaxDefaultFields", the other fax rows
// "ImportFax".
ZV_RESTEXT(rsOptFaxImport, "&Faximport");
ZV_RESTEXT(rsOptFaxFileMask, "&Eingangsordner");
ZV_RESTEXT(rsOptFaxUserOrComputer, "&Benutzer o. PC");
ZV_RESTEXT(rsOptFaxCreateTodo, "bei automatischem Import eine Tätigkeit erstellen");
ZV_RESTEXT(rsOptFaxExecuteOCR, "Volltextsuche e&rmöglichen");
ZV_RESTEXT(rsOptFaxAllowCancel, "&Import-Abbruch zulassen");
ZV_RESTEXT(rsOptFaxApplName, "&Dokumenttyp");
ZV_RESTEXT(rsOptFaxProject, "&Projekt");
ZV_RESTEXT(rsOptFaxStatus, "&Status");
ZV_RESTEXT(rsOptDirWatch, "Verzeichnis &überwachen und neue Dateien importieren");
// Two radio buttons share one Boolean, DwMyFiles with the key "PathPersonal". RBtnDWPathPersonal
// takes it as it is, RBtnDWPath has the inverted flag, so for a value of true the first is chosen
// and for false the second.
ZV_RESTEXT(rsOptDWPathPersonal, "Verzeichnis \"&Eigene Dateien\"");
// Appears twice in the table: at the radio button RBtnDWPath and at the edit EditDWPath that takes
// the path itself. The two rows have different settings, DwMyFiles and DwPathCmd.
ZV_RESTEXT(rsOptDWPath, "&Verzeichnis");
ZV_RESTEXT(rsOptDirwatchOnlyForMe, "&Nur Dateien des angemeldeten Benutzers übernehmen");
ZV_RESTEXT(rsOptWatchSubtrees, "&Unterverzeichnisse überwachen");
ZV_RESTEXT(rsOptWatchedPath, "");
ZV_RESTEXT(rsOptAllowEventScripting, "&Ereignisgesteuertes Scripting zulassen");
ZV_RESTEXT(rsOptAllowDangerousZeAPI, "Potenziell &gefährliche Makrofunktionen in ZeAPI zulassen");
ZV_RESTEXT(rsOptActions, "Befehl");
// For editing, deleting and deleting permanently, the setting says Allow while the key says
// Disallow, and the inverted flag of the three rows marks this. Whoever reads the keys directly
// has to turn the value round: a Disallow key of true means that the action isn't allowed to all.
ZV_RESTEXT(rsOptSecureEditDocs, "Dokumente &ändern");
ZV_RESTEXT(rsOptSecureDeleteDocs, "Dokumente &löschen");
// The group has no caption of its own: its two items say what it decides.
ZV_RESTEXT(rsOptSecureDeletePermanently, "");
ZV_RESTEXT(rsOptFileAccess, "");
ZV_RESTEXT(rsOptUsers, "&Registrierte Benutzer:");
// This radio button and the next one share wuLanUpdate in the way of the two directory buttons:
// the one for the internet is inverted, the one for the local network isn't. The automatic check
// has a field of its own, wuAutoCheck.
ZV_RESTEXT(rsOptUpdStandard, "&Client-Aktualisierung über das Internet");
ZV_RESTEXT(rsOptUpdLan, "&Automatisiert über das lokale Netzwerk");
ZV_RESTEXT(rsOptUpdAutoCheck, "Automatisch auf Updates prüfen (&monatlich)");

// One row per control, in the order of the dialog's subjects. Rows from ZV_OPT carry both function
// pointers, rows from ZV_OPT_SPECIAL hold nullptr in both, so code walking the table must test the
// pointers before calling them. A setting may occur in several rows, so a search by setting name
// can hit more than one; the control name is what identifies a row. The kind column is written by
// hand and isn't checked against the type of the field: keep the two in step when either changes.
constexpr TOptionDef kOptionTable[] = {
    // View and tables
    ZV_OPT_SPECIAL("EditDropdownCount", Text, "DropDownCount", User, "GUI", "DropDownCount", false, rsOptDropdownCount),
    ZV_OPT("CBTreeAutoExpand", Bool, TreeAutoExpand, User, "GUI", "TreeAutoExpand", rsOptTreeAutoExpand),
    ZV_OPT("CBMouseWheelPointedControl", Bool, MouseWheelPointedControl, User, "GUI", "MouseWheelPointedControl",
           rsOptMouseWheel),
    ZV_OPT("CBUsernameInTitle", Bool, UsernameInTitle, User, "GUI", "UsernameInTitle", rsOptUsernameInTitle),
    ZV_OPT("CBMenuSearchBox", Bool, MenuSearchBox, User, "GUI", "MenuSearchBox", rsOptMenuSearchBox),
    ZV_OPT_SPECIAL("CBSpellCheck", Bool, "SpellCheck", User, "GUI", "SpellCheck", false, rsOptSpellCheck),
    ZV_OPT("EditErrorMessage", Text, ErrorMessageEx, Global, "Admin", "ErrorMessage", rsOptErrorMessage),
    ZV_OPT_SPECIAL("CBGridColumnFiltering", Bool, "ColumnFiltering", User, "Grid", "ColumnFiltering", false,
                   rsOptColumnFiltering),
    ZV_OPT("SpinEditCellTextLineCount", Int, CellTextLineCount, User, "Grid", "CellTextLineCount",
           rsOptCellTextLineCount),
    ZV_OPT_SPECIAL("CBGridRecCountInGroup", Bool, "RecCountInGroup", User, "Grid", "RecCountInGroup", false,
                   rsOptRecCountInGroup),
    ZV_OPT("CBGridOddEven", Bool, GridOddEven, User, "Grid", "OddEven", rsOptGridOddEven),
    ZV_OPT("CBGridPickItemsEx", Bool, GridPickItemsEx, User, "Grid", "PickItemsEx", rsOptGridPickItemsEx),
    ZV_OPT("CBScrollbarModeHybrid", Bool, ScrollbarModeHybrid, User, "GUI", "ScrollbarModeHybrid",
           rsOptScrollbarModeHybrid),
    ZV_OPT("CoboxStoreGridMode", Int, StoreOptModeGrid, Global, "View", "StoreOptModeGrid", rsOptStoreGridMode),

    // Optimisation and database
    ZV_OPT("CBOptimShowIcon", Bool, OptimizeShowIcon, Global, "Optimize", "ShowIcon", rsOptShowIcon),
    ZV_OPT("CBShowRecordCount", Bool, ShowDocCount, Global, "DataBase", "ShowDocCount", rsOptShowRecordCount),
    ZV_OPT("CBShowRecordCountAll", Bool, ShowDocCountAll, Global, "DataBase", "ShowDocCountAll",
           rsOptShowRecordCountAll),
    ZV_OPT("CBOptimPrjPreselect", Bool, ProjectPreselect, Global, "Optimize", "PrjPreselect", rsOptPrjPreselect),
    ZV_OPT("CBOptimAllowAllProjects", Bool, AllowAllProjects, Global, "Optimize", "AllowAllProjects",
           rsOptAllowAllProjects),
    ZV_OPT("CBSearchAfterOpen", Bool, SearchAfterOpen, Global, "Optimize", "SearchAfterOpen", rsOptSearchAfterOpen),
    ZV_OPT_SPECIAL("EditMaxDocRecords", Text, "DocMaxRecords", Global, "Optimize", "DocMaxRecords", false,
                   rsOptMaxDocRecords),
    ZV_OPT("CBTerminalServerMode", Bool, TerminalServerMode, Local, "Settings", "TerminalServer", rsOptTerminalServer),
    ZV_OPT_SPECIAL("EditComFiles", Text, "CommonFilesPath", Local, "Settings", "CommonFilesPath", false, rsOptComFiles),
    ZV_OPT_SPECIAL("EditApplDatabase", Text, "DefaultApplDatabase", Local, "Settings", "ApplDataBase", false,
                   rsOptApplDatabase),
    ZV_OPT_SPECIAL("EditDocDatabase", Text, "DefaultDocDatabase", Local, "Settings", "DocDataBase", false,
                   rsOptDocDatabase),
    ZV_OPT_SPECIAL("EditContactDatabase", Text, "DefaultContactDB", Local, "Settings", "ContactDataBase", false,
                   rsOptContactDatabase),
    ZV_OPT("CBOpenLastDB", Bool, OpenLastDB, User, "Database", "OpenLastDB", rsOptOpenLastDB),
    ZV_OPT("CBCreateProtocol", Bool, CreateProtocol, Global, "DataBase", "Protocol", rsOptCreateProtocol),

    // Document, audit, blockchain and archiving
    ZV_OPT_SPECIAL("EditDocumentPath", Text, "generalDocumentPath", Global, "Document", "DefaultFilePath", false,
                   rsOptDocumentPath),
    ZV_OPT("EditFileNameSyntax", Text, generalFileNameSyntax, Global, "Document", "DefaultFileName",
           rsOptFileNameSyntax),
    ZV_OPT("CBAllowEditFileName", Bool, generalAllowEditFilename, Global, "Document", "AllowEditFilename",
           rsOptAllowEditFileName),
    ZV_OPT_SPECIAL("CBDefaultForExistingFile", Bool, "generalDefaultForExistingFile", Global, "Document",
                   "DefaultForExistingFile", false, rsOptDefaultForExistingFile),
    ZV_OPT("CBActive_TabSh4DocumentArchive", Bool, ArchiveOpt_Document, Archive, "", "Doc-Opt", rsOptArchiveActive),
    ZV_OPT("EditDocumentPath_Archive", Text, archiveDocumentPath, Archive, "", "Doc.DocFilePath", rsOptDocumentPath),
    ZV_OPT("EditFileNameSyntax_Archive", Text, archiveFileNameSyntax, Archive, "", "Doc.FileNameSyntax",
           rsOptFileNameSyntax),
    ZV_OPT("CBAllowEditFileName_Archive", Bool, archiveAllowEditFilename, Archive, "", "Doc.AllowEditFilename",
           rsOptAllowEditFileName),
    ZV_OPT("CBDefaultForExistingFile_Archive", Bool, archiveDefaultForExistingFile, Archive, "", "Doc.DefForExistFile",
           rsOptDefaultForExistingFile),
    ZV_OPT("CBAuditJBig2Warning", Bool, AuditJBig2Warning, Global, "Audit", "JBig2Warning", rsOptAuditJBig2Warning),
    ZV_OPT("EditPrivacyAdmin", Text, PrivacyAdmin, Global, "Privacy", "Admin", rsOptPrivacyAdmin),
    ZV_OPT("CBRetentionPeriod", Bool, RetentionPeriod, Global, "Document", "RetentionPeriod", rsOptRetentionPeriod),
    ZV_OPT("Cobox4BBlockchain", Int, Blockchain, Global, "Blockchain", "Network", rsOptBlockchain),
    ZV_OPT("CB4BWebAPI", Bool, BlockchainWebAPI, Global, "Blockchain", "WebAPI", rsOptBlockchainWebAPI),
    ZV_OPT("Edit4BWebAPIURL", Text, BlockchainWebAPIURL, Global, "Blockchain", "WebAPI.URL", rsOptBlockchainWebAPIURL),
    ZV_OPT("Edit4BWebAPIAccount", Text, BlockchainWebAPIAccount, Global, "Blockchain", "WebAPI.Account",
           rsOptBlockchainWebAPIAccount),
    ZV_OPT("Edit4BChainPublisher", Text, BlockchainPublisher, Global, "Blockchain", "Ixa.Publisher",
           rsOptBlockchainPublisher),
    ZV_OPT_SPECIAL("CB4BChainAutoStore", Bool, "BlockchainAutoStore", Global, "Blockchain", "AutoStore", false,
                   rsOptBlockchainAutoStore),
    ZV_OPT("CB4BChainShowRawdata", Bool, BlockchainShowRawdata, Global, "Blockchain", "ShowRawdata",
           rsOptBlockchainShowRawdata),
    ZV_OPT("RGArchFileOperation", Int, generalArchFileOperation, Global, "ArchDoc", "FileOperation",
           rsOptArchFileOperation),
    ZV_OPT_SPECIAL("EditArchFilePath", Text, "generalArchFilePath", Global, "ArchDoc", "FilePath", false,
                   rsOptArchFilePath),
    ZV_OPT("CBArchFileCompress", Bool, generalArchFileCompress, Global, "ArchDoc", "FileCompress",
           rsOptArchFileCompress),
    ZV_OPT("CBActive_TabSh4aDocArchArchive", Bool, ArchiveOpt_DocArch, Archive, "", "DocArch-Opt", rsOptArchiveActive),
    ZV_OPT("RGArchFileOperation_Archive", Int, archiveArchFileOperation, Archive, "", "DocArch.FileOperation",
           rsOptArchFileOperation),
    ZV_OPT_SPECIAL("EditArchFilePath_Archive", Text, "archiveArchFilePath", Archive, "", "DocArch.ArchFilePath", false,
                   rsOptArchFilePath),
    ZV_OPT("CBArchFileCompress_Archive", Bool, archiveArchFileCompress, Archive, "", "DocArch.FileCompress",
           rsOptArchFileCompress),

    // Full text and OCR
    ZV_OPT_SPECIAL("CoBoxFtiCreateMode", Int, "FtiMode", Global, "FullTextIndex", "CreateMode", false,
                   rsOptFtiCreateMode),
    ZV_OPT_SPECIAL("CBFtiIgnoreDigits", Bool, "FtiIgnoreDigits", Global, "FullTextIndex", "IgnoreDigits", false,
                   rsOptFtiIgnoreDigits),
    ZV_OPT_SPECIAL("EditIgnoreLength", Text, "FtiIgnoreLength", Global, "FullTextIndex", "IgnoreLength", false,
                   rsOptFtiIgnoreLength),
    ZV_OPT_SPECIAL("EditMaxFileSize", Text, "FtiMaxFileSize", Global, "FullTextIndex", "MaxFileSize", false,
                   rsOptFtiMaxFileSize),
    ZV_OPT_SPECIAL("CoboxOcrSoftware", Int, "OcrSoftware", Local, "OCR", "Software", false, rsOptOcrSoftware),
    ZV_OPT_SPECIAL("CoboxOcrLanguage", Int, "OcrLanguage", Local, "OCR", "Language", false, rsOptOcrLanguage),
    ZV_OPT_SPECIAL("EditOcrExeName", Text, "OcrExeName", Local, "OCR", "ExeName", false, rsOptOcrExeName),
    ZV_OPT_SPECIAL("EditOcrMacroName", Text, "OcrExeName", Local, "OCR", "ExeName", false, rsOptOcrExeName),
    ZV_OPT("EditOcrPathName", Text, OcrPathName, Local, "OCR", "PathName", rsOptOcrPathName),
    ZV_OPT_SPECIAL("CoboxOcrValidFormats", List, "OcrValidFormats", Local, "OCR", "ValidFormats", false,
                   rsOptOcrValidFormats),
    ZV_OPT_SPECIAL("CBOcrIndirectMode", Bool, "OcrPdfDirectMode", Local, "OCR", "PDFDirectMode", true,
                   rsOptOcrIndirectMode),
    ZV_OPT_SPECIAL("CoboxOcrExecuteTime", Int, "OcrExecuteTime", Global, "FullTextIndex", "OcrExecuteTime", false,
                   rsOptOcrExecuteTime),
    ZV_OPT_SPECIAL("EditOcrOnComputer", Text, "OcrTaskOwner", Global, "FullTextIndex", "OcrTaskOwner", false,
                   rsOptOcrOnComputer),
    ZV_OPT("CBOcrAttachments", Bool, OcrAttachments, Global, "FullTextIndex", "OcrAttachments", rsOptOcrAttachments),

    // Scanning and import
    ZV_OPT("CBScanCreatePDFA", Bool, ScanCreatePDFA, Global, "Document", "ScanCreatePDFA", rsOptScanCreatePDFA),
    ZV_OPT_SPECIAL("CoboxScanSnapActiveProfile", Int, "DefaultProfile", ScanSnap, "", "", false, rsOptScanSnapProfile),
    ZV_OPT("EditImpSoundFile", Text, ImpSoundFile, Global, "Import", "SoundFile", rsOptImpSoundFile),
    ZV_OPT("CBImpDlgCapture", Bool, ImpDlgCaptureUrl, Global, "Import", "ShowDlgCapture", rsOptImpDlgCapture),
    ZV_OPT_SPECIAL("EditImportInterval", Text, "ImpDirInterval", Global, "Import", "ImpDirTimerInterval", false,
                   rsOptImportInterval),
    ZV_OPT("MemoImportFilter", List, ImpFilter, Global, "ImportFilter", "", rsOptImportFilter),
    ZV_OPT_SPECIAL("CoBoxFaxImport", Int, "Mode", Fax, "ImportFax", "Mode", false, rsOptFaxImport),
    ZV_OPT_SPECIAL("EditFaxImpFileMask", Text, "FileMask", Fax, "ImportFax", "SourceFileMask", false,
                   rsOptFaxFileMask),
    ZV_OPT_SPECIAL("CoBoxFaxImpUserOrComputer", Text, "UserOrComputer", Fax, "ImportFax", "UserOrComputer", false,
                   rsOptFaxUserOrComputer),
    ZV_OPT_SPECIAL("CBFaxImpCreateTodo", Bool, "CreateToDo", Fax, "ImportFax", "CreateTodo", false,
                   rsOptFaxCreateTodo),
    ZV_OPT_SPECIAL("CBFaxExecuteOCR", Bool, "ExecuteOCR", Fax, "ImportFax", "ExecuteOCR", false, rsOptFaxExecuteOCR),
    ZV_OPT_SPECIAL("CBFaxAllowCancel", Bool, "AllowCancel", Fax, "ImportFax", "AllowCancel", false,
                   rsOptFaxAllowCancel),
    ZV_OPT_SPECIAL("CoBoxFaxImpApplName", Int, "applname", Fax, "ImportFaxDefaultFields", "applname", false,
                   rsOptFaxApplName),
    ZV_OPT_SPECIAL("CoBoxFaxImpProject", Text, "project", Fax, "ImportFaxDefaultFields", "project", false,
                   rsOptFaxProject),
    ZV_OPT_SPECIAL("CoBoxFaxImpStatus", Text, "state", Fax, "ImportFaxDefaultFields", "state", false, rsOptFaxStatus),

    // Directory watch
    ZV_OPT_SPECIAL("CBDirWatch", Bool, "DirWatch", Global, "DirWatch", "Watch", false, rsOptDirWatch),
    ZV_OPT_SPECIAL("RBtnDWPathPersonal", Bool, "DwMyFiles", Global, "DirWatch", "PathPersonal", false,
                   rsOptDWPathPersonal),
    ZV_OPT_SPECIAL("RBtnDWPath", Bool, "DwMyFiles", Global, "DirWatch", "PathPersonal", true, rsOptDWPath),
    ZV_OPT_SPECIAL("EditDWPath", Text, "DwPathCmd", Global, "DirWatch", "Path", false, rsOptDWPath),
    ZV_OPT("CBDirwatchOnlyForMe", Bool, DwOnlyOwnerFiles, Global, "DirWatch", "OnlyOwnerFiles",
           rsOptDirwatchOnlyForMe),
    ZV_OPT("CBWatchSubtrees", Bool, DwSubTrees, Global, "DirWatch", "WatchSubTrees", rsOptWatchSubtrees),
    ZV_OPT_SPECIAL("TreeViewWatchedPath", List, "DwDirList", Global, "DirWatchDirList", "", false, rsOptWatchedPath),

    // Security and update
    ZV_OPT("CBAllowEventScripting", Bool, AllowEventScripting, Global, "Secure", "AllowEventScripting",
           rsOptAllowEventScripting),
    ZV_OPT("CBAllowDangerousZeAPI", Bool, AllowDangerousZeAPI, Global, "Secure", "AllowDangerousZeAPI",
           rsOptAllowDangerousZeAPI),
    ZV_OPT_SPECIAL("tvActions", List, "generalProtectedActions", Global, "ProtectedActions", "", false, rsOptActions),
    ZV_OPT("CBActive_TabSh10bActionsArchive", Bool, ArchiveOpt_ProtectedActions, Archive, "", "AS-Opt",
           rsOptArchiveActive),
    ZV_OPT_SPECIAL("tvActions_Archive", List, "archiveProtectedActions", Archive, "", "AS.", false, rsOptActions),
    ZV_OPT_SPECIAL("RBSecureEditDocs", Int, "AllowEditAll", Global, "Secure", "DisallowEditAll", true,
                   rsOptSecureEditDocs),
    ZV_OPT_SPECIAL("RBSecureDeleteDocs", Int, "AllowDeleteAll", Global, "Secure", "DisallowDeleteAll", true,
                   rsOptSecureDeleteDocs),
    ZV_OPT_SPECIAL("RBSecureDeletePermanently", Int, "AllowDeletePermanently", Global, "Secure", "DisallowDeleteFile",
                   true, rsOptSecureDeletePermanently),
    ZV_OPT_SPECIAL("ListBoxFileAccess", Int, "AccessListGeneral", Access, "", "", false, rsOptFileAccess),
    ZV_OPT_SPECIAL("CBActive_TabSh10dFileSecureArchive", Bool, "FUseArchiveOpt", Archive, "", "FS-Opt", false,
                   rsOptArchiveActive),
    ZV_OPT_SPECIAL("ListBoxFileAccess_Archive", Int, "AccessListArchive", Archive, "", "FS.", false, rsOptFileAccess),
    ZV_OPT_SPECIAL("UsersMemo", List, "FUserNameList", None, "", "", false, rsOptUsers),
    ZV_OPT_SPECIAL("UpdRBStandard", Bool, "wuLanUpdate", Global, "WebUpdate", "LanUpdate", true, rsOptUpdStandard),
    ZV_OPT_SPECIAL("UpdRBLan", Bool, "wuLanUpdate", Global, "WebUpdate", "LanUpdate", false, rsOptUpdLan),
    ZV_OPT("UpdStandardCBAutoCheck", Bool, wuAutoCheck, Global, "WebUpdate", "AutoCheck", rsOptUpdAutoCheck),
};

#undef ZV_OPT
#undef ZV_OPT_SPECIAL

// In these captions the bracket at the end is data as well as text: OcrValidFormatExtensions cuts
// the extension out of it. A new caption has to contain "(*" followed by the extension and a
// closing bracket.
ZV_RESTEXT(rsOptOcrFmtPdf, "Adobe Acrobat (*.pdf)");
ZV_RESTEXT(rsOptOcrFmtPng, "Portable Network Graphic (*.png)");
ZV_RESTEXT(rsOptOcrFmtJpg, "JPEG-Grafikdatei (*.jpg)");
ZV_RESTEXT(rsOptOcrFmtJpeg, "JPEG-Grafikdatei (*.jpeg)");
ZV_RESTEXT(rsOptOcrFmtBmp, "Bitmaps (*.bmp)");
ZV_RESTEXT(rsOptOcrFmtTif, "TIFF-Datei (*.tif)");
ZV_RESTEXT(rsOptOcrFmtTiff, "TIFF-Datei (*.tiff)");
ZV_RESTEXT(rsOptOcrFmtEps, "Encapsulated postscript (*.eps)");
ZV_RESTEXT(rsOptOcrFmtPcc, "ZSoft PC Paintbrush (*.pcc)");
ZV_RESTEXT(rsOptOcrFmtPcx, "ZSoft PC Paintbrush (*.pcx)");
ZV_RESTEXT(rsOptOcrFmtDcx, "Mehrseitige PCX (*.dcx)");
ZV_RESTEXT(rsOptOcrFmtAfi, "Truevision Targa (*.afi)");
ZV_RESTEXT(rsOptOcrFmtVst, "Truevision Vista (*.vst)");
ZV_RESTEXT(rsOptOcrFmtTga, "Truevision Targa (*.tga)");
ZV_RESTEXT(rsOptOcrFmtPbm, "Portable Bitmap (*.pbm)");
ZV_RESTEXT(rsOptOcrFmtPgm, "Portable Greymap (*.pgm)");
ZV_RESTEXT(rsOptOcrFmtPpm, "Portable Pixelmap (*.ppm)");
ZV_RESTEXT(rsOptOcrFmtWmf, "Metadatei (*.wmf)");
ZV_RESTEXT(rsOptOcrFmtEmf, "Erweiterte Metadatei (*.emf)");
ZV_RESTEXT(rsOptOcrFmtIco, "Symbol (*.ico)");

// Order of the formats in the list. The captions and the extensions are both built by walking this
// array, so entry 5 is "TIFF-Datei (*.tif)" in one list and ".tif" in the other. A new format
// needs its text above and an entry here; without the entry it appears in neither list.
constexpr ResText kOcrFormatCaptions[] = {
    rsOptOcrFmtPdf, rsOptOcrFmtPng, rsOptOcrFmtJpg, rsOptOcrFmtJpeg, rsOptOcrFmtBmp, rsOptOcrFmtTif, rsOptOcrFmtTiff,
    rsOptOcrFmtEps, rsOptOcrFmtPcc, rsOptOcrFmtPcx, rsOptOcrFmtDcx, rsOptOcrFmtAfi, rsOptOcrFmtVst, rsOptOcrFmtTga,
    rsOptOcrFmtPbm, rsOptOcrFmtPgm, rsOptOcrFmtPpm, rsOptOcrFmtWmf, rsOptOcrFmtEmf, rsOptOcrFmtIco,
};

ZV_RESTEXT(rsOptOcrTimeScanning, "Während dem Scannen");
ZV_RESTEXT(rsOptOcrTimeBackground, "Im Hintergrund");
// The %d is replaced as text by OcrExecuteTimeItems, not by a printf function. A changed wording
// must keep it exactly once, or the 24 hour items would look alike or repeat the hour.
ZV_RESTEXT(rsOptOcrTimeFromHour, "Ab %d:00 Uhr");

}  // namespace

// Hands out a view, not a copy. The array lives as long as the program, so the span and pointers
// to its rows may be kept.
std::span<const TOptionDef> OptionTable()
{
    // The span takes its length from the array type; adding or removing a row needs no count to be
    // adjusted.
    return kOptionTable;
}

// Looks a control up by its exact name and returns a pointer into the table, which the caller
// doesn't own and must not delete. The result is nullptr for an unknown name, an empty one
// included, so test it before use.
const TOptionDef* FindOptionDef(const QString& control)
{
    for (const TOptionDef& def : kOptionTable) {
        // The comparison is case-sensitive: "CoBoxFaxImport" is found, "CoboxFaxImport" isn't, and
        // the table uses both spellings of the prefix. The first match wins, so a second row with
        // the same control name would never be returned. Control names must stay ASCII, as they
        // are read as Latin-1.
        if (control == QLatin1String(def.control))
            return &def;
    }
    return nullptr;
}

// Tries the name as a control first and as a label second, and gives an empty text when both fail.
// The caption comes back with its ampersand, so a caller that shows it where no shortcut applies
// has to remove that itself.
QString OptionCaption(const QString& control)
{
    if (const TOptionDef* def = FindOptionDef(control))
        return LoadResString(def->caption);
    // A label carries the caption of the edit beside it: "LabelDocumentPath" of "EditDocumentPath".
    if (control.startsWith(QLatin1String("Label"))) {
        // The 5 is the length of "Label" and must change together with that prefix. Only edits are
        // reached this way: "LabelOcrPathName" becomes "EditOcrPathName" and gives "&Verzeichnis",
        // but "LabelOcrLanguage" becomes "EditOcrLanguage", which has no row because that setting
        // sits in a combo box, and the result is empty. The suffix survives, so
        // "LabelDocumentPath_Archive" leads to the archive edit.
        if (const TOptionDef* def = FindOptionDef(QStringLiteral("Edit") + control.mid(5)))
            return LoadResString(def->caption);
    }
    return {};
}

// Display texts of the graphic formats, loaded afresh on each call. Entry i belongs to entry i of
// OcrValidFormatExtensions, so a caller that sorts or filters one list has to treat the other
// alike.
QStringList OcrValidFormatCaptions()
{
    QStringList captions;
    for (const ResText& text : kOcrFormatCaptions)
        captions << LoadResString(text);
    return captions;
}

// Derives the extensions from the captions, so that there is no second list to maintain. The
// results keep the dot and drop the asterisk: ".pdf", ".png" and so on.
QStringList OcrValidFormatExtensions()
{
    QStringList extensions;
    for (const ResText& text : kOcrFormatCaptions) {
        // Reads the text as written in the source instead of going through LoadResString. The
        // extensions thus don't depend on what LoadResString returns for a caption.
        const QString caption = QString::fromUtf8(text.text);
        // Searching for the bracket together with the asterisk passes over an ordinary bracket
        // earlier in a caption. There is no test for a missing match; the code relies on the
        // captions above containing the pattern.
        const qsizetype start = caption.indexOf(QLatin1String("(*"));
        // The search begins at the opening bracket, so a closing one before it can't be taken by
        // mistake and end is greater than start.
        const qsizetype end = caption.indexOf(u')', start);
        // Skips the two characters "(*" and takes the rest up to the bracket. For "TIFF-Datei
        // (*.tif)" start is 11 and end is 17, so mid(13, 4) gives ".tif".
        extensions << caption.mid(start + 2, end - start - 2);
    }
    return extensions;
}

// Items for the choice of the OCR time, 26 in all: two fixed ones, then one for each hour. The
// position carries the meaning: 0 is during scanning, 1 is in the background, and from 2 on the
// hour is the index minus 2, so index 24 reads "Ab 22:00 Uhr". Another fixed item at the front
// would shift the hours.
QStringList OcrExecuteTimeItems()
{
    QStringList items{LoadResString(rsOptOcrTimeScanning), LoadResString(rsOptOcrTimeBackground)};
    // The text is loaded anew for each hour because replace uses up the placeholder. Hours get no
    // leading zero: the first item is "Ab 0:00 Uhr", the last "Ab 23:00 Uhr".
    for (int hour = 0; hour <= 23; ++hour)
        items << LoadResString(rsOptOcrTimeFromHour).replace(QLatin1String("%d"), QString::number(hour));
    return items;
}

}  // namespace zv
