#pragma once

// The import of a Rack2-Filer Smart storage, without widgets. A storage is a tree of folders
// described by XML files: the storage list names storages, each storage its cabinets
// ("rk_lib.xml"), each cabinet its boards ("rk_cab.xml"), each board its binders
// ("rk_bdr.xml"), and each binder its source files and scanned pages ("rk_pg.xml"). The walk
// makes one document per source file and one per register (tab sheet) of scanned pages, keeps a
// protocol of what it read, and fills a memory table with one row per document for the
// mapped-table import.
//
// The XML files come from outside: they are read without a document type declaration, so no
// entity outside the file is ever resolved. Paths in them are Windows paths: "\" is read as "/",
// and a drive path names nothing here.
//
// Thread rule: main thread only (the run asks questions and shows a progress window).

#include <functional>
#include <memory>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QXmlStreamAttributes>

#include "foundation/res_text.h"

class QWidget;

namespace zv {

class IProgressWindow;
class TDataSet;
class TFDMemTable;

ZV_RESTEXT(rsR2FTitle, "Rack2-Filer");
ZV_RESTEXT(rsR2FStep1, "Schritt 1: Zu importierende Dateien ermitteln.");
ZV_RESTEXT(rsR2FStorage, "Storage %d/%d");
ZV_RESTEXT(rsR2FCabinet, "Cabinet %d/%d");
ZV_RESTEXT(rsR2FBoard, "Board %d/%d");
ZV_RESTEXT(rsR2FBinder, "Binder %d/%d");
ZV_RESTEXT(rsR2FLog, "Log");
ZV_RESTEXT(rsR2FDocument, "Dokument");
ZV_RESTEXT(rsR2FFilesFound, "%d Dateien gefunden");
ZV_RESTEXT(rsR2FCannotOpen, "%s konnte nicht geöffnet werden.");
ZV_RESTEXT(rsR2FFileNotFound, "Datei nicht gefunden: ");
ZV_RESTEXT(rsR2FBinderError, "Fehler beim Lesen des Binder");
ZV_RESTEXT(rsR2FRegistersFailed, "Registerkarten für Quelldateien konnten nicht ermittelt werden.");
ZV_RESTEXT(rsR2FSeveralParts, "*** ACHTUNG: Mehrere Parts enthalten. Das wird nicht berücksichtigt. ***");
ZV_RESTEXT(rsR2FPageIgnored, "Page %s mit Type %s ignoriert");
ZV_RESTEXT(rsR2FNewSection, "Neues Kapitel/Sektion: ");
ZV_RESTEXT(rsR2FRegister, "Register ");
ZV_RESTEXT(rsR2FInvalidPath, "Ungültige Zeichen im Pfad");
ZV_RESTEXT(rsR2FOutsideBinder, "Die Datei \"%s\" liegt nicht im Ordner \"%s\" und wird nicht übernommen.");
ZV_RESTEXT(rsR2FProjectTooShort,
           "Die Gesamtstruktur (RegalFachOrdnerRegister) wird von %d Zeichen auf die Länge des Projektfeldes mit %d "
           "Zeichen gekürzt.");
ZV_RESTEXT(rsR2FProjectHint,
           "Sie können den Vorgang jetzt auch abbrechen und die Länge des Projektfeldes auf bis zu 254 Zeichen "
           "verlängern (siehe Hilfe).");
ZV_RESTEXT(rsR2FBrokenLinks, "%d fehlerhafte Dateiverknüpfung(en)");

// The help contexts of the run's questions.
inline constexpr int kR2FHelpStart = 5001;
inline constexpr int kR2FHelpProjectLength = 8000;
inline constexpr int kR2FHelpBrokenLinks = 506;

// The file names of a storage.
inline constexpr char kR2FProtocolFile[] = "Datenerfassung.log";

// ---------------------------------------------------------------- the element tree

// One element of an XML file: its local name, attributes, text (all text below it, in order) and
// child elements in document order.
struct TR2FXmlNode {
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    std::vector<std::unique_ptr<TR2FXmlNode>> children;

    // The value of the attribute (empty when missing).
    QString Attribute(const QString& attrName) const;
    // The first child element of that name (exactly), or null.
    const TR2FXmlNode* Child(const QString& childName) const;
    // The text of the first child element of that name; empty without one.
    QString ChildValue(const QString& childName) const;
};

// Reads an XML file into its element tree; the document element is returned. Raises EZeError
// naming the file when it cannot be read or is not well-formed.
std::unique_ptr<TR2FXmlNode> LoadR2FXmlFile(const QString& fileName);

// Depth-first below `parent` (the parent itself not included; children in order, a child's
// subtree before the next child): the first element named `name` (without case) which, when
// `attrName` is given, has that attribute with the value `attrValue`. Null when there is none.
const TR2FXmlNode* FindXmlNode(const TR2FXmlNode* parent, const QString& name, const QString& attrName = {},
                               const QString& attrValue = {});

// The text of the first element "Text" below the element FindXmlNode finds; empty when either
// is missing.
QString GetXmlNodeText(const TR2FXmlNode* parent, const QString& name, const QString& attrName = {},
                       const QString& attrValue = {});

// ---------------------------------------------------------------- binders and documents

// Joins a path of an XML file to a folder: "\" read as "/", an absolute path (a drive path too)
// standing alone. Raises EZeError "Ungültige Zeichen im Pfad" for control characters and the
// characters Windows refuses in paths ("<", ">", "|", the double quote).
QString JoinR2FPath(const QString& folder, const QString& path);

// The date of a binder's date text: of its first ten characters, 1 to 4 the year, 6 to 7 the
// month, 9 to 10 the day; a null date (the -1 of the protocol) when empty or no valid date.
QDate R2FBinderDate(const QString& text);

struct TBinder {
    QString FilePath;   // the binder's folder with trailing "/"
    QString NamePath;   // the board's name with trailing "\"
    QString Title1;
    QString Title2;
    QString Ref1;
    QString Ref2;
    QString KeyWord1;
    QString KeyWord2;
    QDate BinderDate;   // null: none
};

struct TRackDocument {
    TRackDocument(const TBinder* ABinder, const QString& AFileName, const QString& AProject, const QString& ASheet,
                  const QString& ADocName);

    QString FileName;
    QString Project;    // the board's name (the binder's NamePath without its trailing "\")
    QString Sheet;      // the register caption
    QString DocName;
    const TBinder* pBinder;
};

// ---------------------------------------------------------------- the run

// The memory table's fields, in their order (each a wide string of 254 characters).
QStringList R2FMemTableFields();

// What the run needs from the import dialog.
struct TRack2FilerRequest {
    QString StorageFile;                 // the storage list "rk_storage.xml"
    TFDMemTable* MemTable = nullptr;     // filled with the documents; closed at the end
    TDataSet* Destination = nullptr;     // the destination's document table (its "project" size)
    QWidget* Owner = nullptr;            // parent of the questions
    // Set to the run's fresh temporary folder (trailing "/") as soon as it exists; the dialog
    // deletes that folder later.
    QString* TmpPath = nullptr;
    int StorageWaitMs = 400;             // the pause before each storage is read
    // The developer's view of the filled table (read-only); called in developer mode only.
    std::function<void(TDataSet& table)> ShowTable;
    // The mapped-table import of the filled table.
    std::function<void(TDataSet& table)> ImportTable;
};

struct TRack2FilerResult {
    bool Imported = false;          // the mapped-table import ran
    QStringList Protocol;           // the protocol lines, as saved
    QString ProtocolFile;           // the protocol saved, empty when none
    int Longest = 0;                // the longest structure text before cutting
    int BrokenLinks = 0;            // rows whose file is missing, and files refused as outside their binder
};

// The whole run: asks to start, walks the storage, saves and opens the protocol, fills the
// memory table, shows it in developer mode, warns of a short project field and of broken links,
// and hands the table to ImportTable. A cancel anywhere ends the run silently with nothing
// imported. Raises the errors that end the run (the storage list unreadable, a cabinet list
// answered with Cancel, a board or binder list unreadable, a failed PDF merge, the temporary
// folder not made); the memory table is closed and everything freed whatever happens.
TRack2FilerResult ImportRack2Filer(const TRack2FilerRequest& request);

}  // namespace zv
