#pragma once

// The rules of the view, grid and database pages of the options dialog that need no widgets:
// the default databases proposed for a common files folder, and storing the main window's
// layouts into the global layout.
//
// Thread rule: main thread only.

#include <array>

#include <QString>
#include <QStringList>

namespace zv {

// The three default databases in the order application database, document archive, contact
// database.
using TDefaultDatabases = std::array<QString, 3>;

// The databases proposed for a common files folder: each in the folder's subfolder "Archive",
// with the file name (name and extension) of the database named now.
TDefaultDatabases ProposeDefaultDatabases(const QString& commonFilesFolder, const TDefaultDatabases& current);

// Whether an edit's text, without leading and trailing blanks, already names the proposed
// database (without regard to case), so that the proposal leaves it alone.
bool NamesProposedDatabase(const QString& text, const QString& proposal);

// The database file and layout file a layout is stored for; empty while that database is not
// open.
struct TLayoutDatabase {
    QString dbFileName;
    QString layoutFileName;
};

// Stores the layouts of the main window into the global layout: the document grid view for the
// archive and the contact grid view for the contact database, each only while it shows data,
// then the scheduler for the archive. The layout files written, in that order (none without a
// main window).
QStringList StoreGlobalGridLayouts(const TLayoutDatabase& archive, const TLayoutDatabase& contacts);

// The text of the message that tells which layout files were written: "Tabelleneinstellungen
// gespeichert:" and the file names, one per line.
QString GridLayoutsStoredText(const QStringList& fileNames);

}  // namespace zv
