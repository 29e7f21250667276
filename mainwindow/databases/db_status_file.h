#pragma once

// The database status file "dbstatus.ini" in the user settings folder: one section per database
// file, named by the file name without its folder (two databases named alike in different folders
// share one). An archive's section keeps the current document, the navigator entry and the
// full-text box; a contact database's the current contact. The search panels write their field
// values into the same sections. Read and written in memory, one update of the file per write.
//
// The recently opened documents: two lists of entry texts, one for the archive's document table
// and one for its archive table, each at most 10 entries, oldest first.
//
// Thread rule: main thread only.

#include <QString>
#include <QStringList>
#include <QUuid>

#include "database/letter_codes.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace zv {

// The navigator's node is stored by its absolute index: all nodes in tree order, collapsed ones
// included. The node at that index, null when there is none; the index of the first selected
// node, 0 when none is selected.
QTreeWidgetItem* NavigatorNodeAt(QTreeWidget& tree, int index);
int FirstSelectedNavigatorIndex(QTreeWidget& tree);

inline constexpr char kDbStatusFileName[] = "dbstatus.ini";
inline constexpr int kLastOpenedDocsMax = 10;

// "dbstatus.ini" in the user settings folder of the run's configuration.
QString DbStatusFileName();
// The section of a database file: its name without folder, extension included.
QString DbStatusSection(const QString& dbFileName);

// What an archive's section holds.
struct TArchiveStatus {
    int CurrDocID = -1;
    int ProjectIndex = 0;
    QString FtiText;
    QStringList FtiLookupItems;
};

// Writes the archive's section: "CurrDocID", "ProjectIndex" and, with `withFti`, "EditFTI" and
// "EditFTI.LookupItems" (comma text); then one update of the file. Raises EIniFileError when
// the file cannot be written.
void WriteArchiveStatusFile(const QString& iniFileName, const QString& dbFileName, const TArchiveStatus& status,
                            bool withFti);
// Reads the archive's section; a missing file, section or key and a value that is no number
// give the defaults (-1, 0, empty).
TArchiveStatus ReadArchiveStatusFile(const QString& iniFileName, const QString& dbFileName);

// Writes "CurrContactID" of the contact database's section: the GUID with braces, empty for the
// null GUID; then one update of the file.
void WriteContactStatusFile(const QString& iniFileName, const QString& dbFileName, const QUuid& currContact);
// The contact stored for the contact database; the null GUID when none or not a GUID.
QUuid ReadContactStatusFile(const QString& iniFileName, const QString& dbFileName);

// The entry text of a recently opened document: the id, ": " and the name, or the file name
// without folder when the name is empty.
QString LastOpenedEntryText(int docID, const QString& name, const QString& fileName);

// The two lists of recently opened documents.
struct TLastOpenedDocs {
    QStringList Doc;   // opened while the archive showed its document table
    QStringList Arch;  // opened while it showed its archive table

    // Adds the entry to the list of the table source: an entry already there moves to the end,
    // else the oldest goes when the list is full. False for the trash (nothing recorded); raises
    // EZeError "Interner Fehler. AddToLastOpenedMenu" for any other source.
    bool Add(TDocTableSource source, const QString& entry);
    void Clear();
};

}  // namespace zv
