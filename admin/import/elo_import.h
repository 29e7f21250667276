#pragma once

// Reading an ELOoffice archive into the database import, without widgets: the folder tree and
// the documents of its database ("objekte", "objkeys"), each document's file found in the
// "UP" folders of the archive's document folder, the summary and the file-type warning; then
// the import of the documents whose file was found, through the importer with their mapped
// field values. The preview window (admin/import/form_elo_preview.h) shows the tree.
//
// The database is read through any connection that holds the two tables (the dialog's
// MS Access connection; tests use SQLite).
//
// Thread rule: main thread only.

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TApplDatabase;
class TArchiveDB;
class TFDConnection;
class TFDQuery;
class TImporter;

ZV_RESTEXT(rsEloFolder, "Ordner");
ZV_RESTEXT(rsEloNotDefined, "nicht definiert");
ZV_RESTEXT(rsEloNotFound, "nicht gefunden");
ZV_RESTEXT(rsEloFound, "gefunden");
ZV_RESTEXT(rsEloWithout, "%s ohne %s");
ZV_RESTEXT(rsEloDocument, "Dokument");
ZV_RESTEXT(rsEloDocumentsOpt, "Dokument(e)");
ZV_RESTEXT(rsEloDocuments, "Dokumente");
ZV_RESTEXT(rsEloFile, "Datei");
ZV_RESTEXT(rsEloFiles, "Dateien");
ZV_RESTEXT(rsEloNotPossibleInView, "Diese Funktion ist in der Tabellen-Ansicht \"%s\" nicht möglich.");
ZV_RESTEXT(rsEloDocFolder, "Dokumentenverzeichnis");
ZV_RESTEXT(rsEloFolderMissing, "Das Verzeichnis \"%s\" wurde nicht gefunden.");
ZV_RESTEXT(rsEloPrepare, "vorbereiten");
ZV_RESTEXT(rsEloOpenPattern, "%s öffnen");
ZV_RESTEXT(rsEloDatabase, "Datenbank");
ZV_RESTEXT(rsEloSearchFolder, "Verzeichnis durchsuchen");
ZV_RESTEXT(rsEloFilesFor, " Dateien für ");
ZV_RESTEXT(rsEloFoundEnd, " gefunden.");
ZV_RESTEXT(rsEloAbort, "Abbruch");
ZV_RESTEXT(rsEloImportFiles, "Dateien importieren");
ZV_RESTEXT(rsEloUnknownTypes, "Für folgende Dateitypen sind noch keine Anwendungen bekannt: ");
ZV_RESTEXT(rsEloRegisterBefore, "Sie sollten diese vor dem Import ");
ZV_RESTEXT(rsEloRegister, "registrieren");
ZV_RESTEXT(rsEloNoApplication, "Für den Dateityp \"%s\" ist keine Anwendung registriert.");
ZV_RESTEXT(rsEloOpenFileNow, "Möchten Sie die Datei jetzt öffnen?");
ZV_RESTEXT(rsEloFileVanished, "\"%s\" wurde nicht gefunden.");
ZV_RESTEXT(rsEloNotCopied, "\"%s\" konnte nicht kopiert werden.");

inline constexpr int kEloImageFound = 0;    // a document whose file was found: imported
inline constexpr int kEloImageMissing = 65; // a document without file, and the folders above it
inline constexpr int kEloHelpFileTypes = 1100;

class TEloDocument;

// One node of the preview tree: a folder (no document) or a document, which the node owns.
struct TEloNode {
    QString Text;
    int ImageIndex = -1;
    TEloNode* Parent = nullptr;
    std::vector<std::unique_ptr<TEloNode>> Children;
    std::unique_ptr<TEloDocument> Data;
};

// The preview tree: top-level nodes in order, each with its children.
class TEloTree {
public:
    TEloTree();
    ~TEloTree();
    TEloTree(const TEloTree&) = delete;
    TEloTree& operator=(const TEloTree&) = delete;

    // A new node at the end of the top level (atFront: before all others), or below `parent`.
    TEloNode* AddTop(const QString& text, bool atFront = false);
    TEloNode* AddChild(TEloNode* parent, const QString& text);
    // Frees every node and its document.
    void Clear();
    bool IsEmpty() const { return m_top.empty(); }
    const std::vector<std::unique_ptr<TEloNode>>& TopNodes() const { return m_top; }
    // Every node in index order: each node followed by its subtree.
    std::vector<TEloNode*> Nodes() const;

private:
    std::vector<std::unique_ptr<TEloNode>> m_top;
};

// One document of the archive as the tree shows it.
class TEloDocument {
public:
    // Sets the fields; Project joins the texts of the nodes above `node` (top first) with "\";
    // Props are the document's "objkeys" rows read through `objKeys` (closed again): name=value,
    // empty values left out, a later row of the same name replacing the earlier value.
    TEloDocument(int objID, const QString& caption, const QString& fileName, TEloNode* node, TFDQuery& objKeys);

    int ObjID = 0;
    QString Caption;
    QString Project;
    QString FileName;   // the file found, empty when none
    TEloNode* pNode = nullptr;
    QStringList Props;
};

// The folder that holds the "UP" folders as the ".ept" file beside the database (its name in
// any case) names it:
// its bytes from offset 282 as Windows-1252 text, trimmed, cut at the first NUL, "\" read as
// "/", a leading "@" standing for the database's folder; with trailing "/". Empty when the file
// is missing or names nothing.
QString EloFolderFromEptFile(const QString& databaseFile);

// The archive's document folder, with trailing "/": the ".ept" folder when it exists; else
// the parent of "<database without extension>/UP000000/" when that exists, or of the path the
// user confirms in the input box "Dokumentenverzeichnis" (proposed: that folder, or
// "<database without extension>_1/UP000000/" when only that one exists). Empty when the user
// cancels; raises EZeError "Das Verzeichnis "%s" wurde nicht gefunden." for a confirmed path
// that does not exist.
QString FindEloDocumentFolder(const QString& databaseFile);

// The file of the base name in the folders (searched in order for files "<base>.*"): the first
// file of the last folder that had one, empty when none. More than one file over all folders
// is shown as a warning ("<n> Dateien für <base> gefunden.", OK and Cancel); Cancel raises
// EZeError "Abbruch".
QString FindEloDocFile(const QStringList& folders, const QString& baseName, QWidget* owner = nullptr);

// What one reading found.
struct TEloLoadResult {
    bool Cancelled = false;  // the folder question was cancelled: nothing read
    bool Stopped = false;    // the user stopped the reading; the tree holds what was read
    int Folders = 0;
    int Found = 0;
    int NotFound = 0;
    int WithoutFile = 0;
    int UndefinedUses = 0;   // documents and folders put under the undefined-folder node
    QStringList Extensions;  // of the files found, lower case, sorted, no duplicates
    bool ShowImages = false; // some document has no file: the tree shows the document images
};

// Reads the archive into the emptied tree: the document folder, the folders level by level,
// the documents with their files and keys, under a progress window whose cancel stops the
// whole reading at once. Then, unless the tree is empty, the summary (a warning when a file was
// not found) and the warning about file types `applDB` knows no application for (none without
// an application database). Database errors pass on; so do the folder and "Abbruch" errors,
// after which the tree is empty.
TEloLoadResult LoadEloArchiveTree(TEloTree& tree, TFDConnection& connection, const QString& databaseFile,
                                  TApplDatabase* applDB, QWidget* owner = nullptr);

// The summary lines of a reading.
QString EloSummaryText(const TEloLoadResult& result);

// The destination field values of a document as field=value lines: [Ordner-Struktur] gives
// Project, [Beschreibung] Caption, [Alle Tags] the Props lines joined by "{Chr:13}", each key the
// value of its own name; in that order, a later value replacing an earlier one of the same
// field. `mappings` are source=destination lines; unmapped sources and empty values set nothing.
QStringList EloFieldValues(const TEloDocument& doc, const QStringList& mappings);

// The double click on a document: its caption, project, file and keys, with the question to open
// a file that exists; Yes copies it into "ELO-Import/" of the per-process temporary folder
// (an older copy replaced) and opens the copy, never the archive's own file. A copy the desktop
// does not open is named in an error message.
void ShowEloDocument(const TEloDocument& doc, QWidget* owner = nullptr);
// The copy of ShowEloDocument; returns its path. Raises EZeError "Verzeichnis "%s" konnte nicht
// erstellt werden." or ""%s" konnte nicht kopiert werden." when it cannot be made.
QString CopyEloFileForViewing(const QString& fileName);

// What the import needs.
struct TEloImportRequest {
    const TEloTree* Tree = nullptr;     // as the last reading left it; null: refused
    QString DatabaseFile;
    TArchiveDB* Destination = nullptr;
    QStringList Mappings;               // CollectMappings of the grid
    TImporter* Importer = nullptr;      // null: the program's importer
    QWidget* Owner = nullptr;
};

struct TEloImportResult {
    int HandedOver = 0;   // also the files the importer's admission event refused
    int Imported = 0;
};

// Hands every document node with image 0 to the importer (source ipsEloOffice, its field
// values), runs the importer and writes the protocol entry "ELOoffice Datenbankimport aus ...".
// The destination is in import mode for the run and leaves it whatever happens. A tree without
// documents imports nothing and writes no protocol entry. Raises
// "TreeView not assigned" without a tree and ""%s" wurde nicht gefunden." for a file that
// vanished since the reading (nothing imported then).
TEloImportResult ImportEloDocuments(const TEloImportRequest& request);

}  // namespace zv
