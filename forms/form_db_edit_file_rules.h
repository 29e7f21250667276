#pragma once

// The rules of the File tab's file controls and attribute boxes, without widgets: what the
// dialog's mode, the document type's kind, the file and the archive make of the file-name edit,
// its caption, the search and properties commands, and the read-only and compression boxes.
//
// Thread rule: none (no state).

#include <optional>

#include <QDate>
#include <QString>

#include "database/audit_types.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class TApplDatabase;

ZV_RESTEXT(rsFileTabFileNameHint, "Dateiname des Dokuments");
ZV_RESTEXT(rsFileTabNoteHint, "Dokument ist in der Datenbank gespeichert");
ZV_RESTEXT(rsFileTabUrlHint, "Adresse der Internetseite oder lokalen HTML-Datei");
ZV_RESTEXT(rsFileTabFileNameCaption, "Dateiname");
ZV_RESTEXT(rsFileTabUrlCaption, "Adresse");
ZV_RESTEXT(rsFileTabAutomatic, "Automatisch");
ZV_RESTEXT(rsFileTabAutomaticHint, "Dateiname automatisch vergeben");
ZV_RESTEXT(rsFileTabReadOnly, "Schreibschutz");
ZV_RESTEXT(rsFileTabReadOnlyHint, "Schreibschutzattribut der Datei setzen");
ZV_RESTEXT(rsFileTabRetainedUntil, "Revisionssicher bis zum %s");
ZV_RESTEXT(rsFileTabCompressed, "Dokumentdatei &komprimieren");
ZV_RESTEXT(rsFileTabCompressedHint, "Komprimierungsattribut der Datei setzen");

inline constexpr int kHelpFileName = 1013;
inline constexpr int kHelpUrl = 1016;

// The name is not empty and names an existing file (no folder).
bool IsExistingFile(const QString& name);

// What the file controls depend on.
struct TFileControlsFacts {
    TDBEditMode mode = demEdit;
    TDocType docType = dctUnknown;
    bool fileExists = false;           // the file named in field "filename" exists
    bool goBDMode = false;
    bool okEnabled = true;             // the OK command is enabled
    bool fileNameIsAutoMarker = false; // the file name begins with the automatic-name marker
    bool cloneGroup = false;           // the record belongs to a clone group
    bool mayChangeFileName = false;    // the user may change file names
    TImpSource importSource = ipsNone;
    bool importFileTemporary = false;  // the import file is a temporary file
    bool editTextIsFile = false;       // the text of the file-name edit names an existing file
};

// What the file controls show. A member without a value leaves the control as it is.
struct TFileControlsState {
    bool captionVisible = false;        // the caption label
    bool editVisible = false;           // the file-name edit
    bool zeTextVisible = false;         // "(internes Dokument)" in place of the file name
    bool propertiesVisible = false;     // the file-properties command
    bool propertiesEnabled = false;
    bool fileOperationEnabled = false;  // the submenu "Dateioperation"
    std::optional<bool> editReadOnly;
    std::optional<QString> hint;        // the edit's hint, which the caption label takes too
    std::optional<int> helpContext;
    std::optional<QString> caption;
    std::optional<bool> searchEnabled;  // the search button
    std::optional<bool> templateEnabled;  // none: the document-type rules decide
    bool systemMenuVisible = false;     // the import file's system menu
    bool searchVisible = false;
};

// The file controls in their order (visibility, properties command, file-operation submenu,
// read-only edit, the document kind, system menu and search button). `currentReadOnly` is the
// edit's state before, for modes that leave it alone.
TFileControlsState FileControlsState(const TFileControlsFacts& facts, bool currentReadOnly);

// What the attribute boxes depend on.
struct TFileAttributeFacts {
    TDBEditMode mode = demEdit;
    bool fileExists = false;            // the document's file exists
    bool volumeSupportsCompression = false;
    bool compressed = false;
    bool readOnly = false;
    TWormMode wormMode = wormNone;
    QDate lastAccess;                   // the date of the file's last access, local time
};

// What the attribute boxes show; the read-only box's check, enabled state and caption count
// only while it is visible.
struct TFileAttributeState {
    bool compressedVisible = false;
    bool compressedEnabled = false;
    bool compressedChecked = false;
    bool readOnlyVisible = false;
    bool readOnlyChecked = false;
    bool readOnlyEnabled = false;
    QString readOnlyCaption;
};

// The two attribute boxes by mode, file state and write-once mode. `dateText` writes the
// retention date ("Revisionssicher bis zum %s").
TFileAttributeState FileAttributeState(const TFileAttributeFacts& facts, const QString& dateText);

// ---- the automatic name and the search button

// "Automatisch" is enabled: in the new-document, import and scan modes while the file name does
// not begin with the marker, in edit mode while the document's file exists.
bool FileSetToAutoEnabled(TDBEditMode mode, bool fileNameIsAutoMarker, bool fileExists);

// What the search button opens when it does not edit a web address.
enum class TFileSearchTarget { Menu, FileDialog };
TFileSearchTarget FileSearchTarget(TDBEditMode mode, bool fileNameIsAutoMarker, bool fileExists);

// Whether a changed web address is written to the protocol: it changed and the old one was
// neither empty nor the bare "https://www.".
bool WebAddressChangeLogged(const QString& oldAddress, const QString& newAddress);

// ---- the file dialog

// The filter, default extension and first entry of the file dialog outside the scan modes:
// the type's extension list followed by all files (all files alone without a type), the type's
// main extension as default; the extension of the former name, when it has one, as default,
// selecting the first entry whose masks hold it.
struct TDocumentFileFilter {
    QString filter;      // "text|*.ext|text|*.ext"
    QString defaultExt;  // without dot
    int filterIndex = 1;
};
TDocumentFileFilter DocumentFileFilter(bool hasType, const QString& typeExtList, const QString& typeMainExt,
                                       const QString& oldFileName);
// DocumentFileFilter for the document type applName of the type database (none: no type); the
// type table's current row stays where it stood.
TDocumentFileFilter DocumentTypeFileFilter(TApplDatabase* applDB, const QString& applName,
                                           const QString& oldFileName);

}  // namespace zv
