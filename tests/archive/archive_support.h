#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include "archive/archive_db.h"
#include "database/application/appl_database.h"
#include "database/db_driver.h"
#include "foundation/settings/configuration.h"
#include "tests/database/dataaccess_support.h"
#include "tests/database/fields_support.h"
#include "tests/support/error_message.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scripted_seams.h"

namespace zv::test {

// The key of every encrypted database file of a place.
inline const QString kPlaceKey = QStringLiteral("geheim");

// A place for new archives on one engine: a common files folder with its configuration, an
// application-database double and an application database that is not connected, and archive
// objects named by a SQLite file or by an access file of a fresh server database. On
// SQLiteEncrypted the file is an encrypted one and every login prompt is answered with kPlaceKey.
// Server databases are removed at the end; the rules an opened archive installs are put back.
// The docids of a table of the connection, ascending.
QList<int> DocIDsIn(TFDConnection& connection, const char* table);

class ArchivePlace {
public:
    explicit ArchivePlace(Engine engine);
    ~ArchivePlace();
    ArchivePlace(const ArchivePlace&) = delete;
    ArchivePlace& operator=(const ArchivePlace&) = delete;

    // Whether the engine's settings were found (a failure is reported by gtest).
    bool ready() const { return m_ready; }
    TDBDriver driver() const;
    // An archive object on the place's database file ("Archiv.zesl", "Archiv.zeen" or
    // "Archiv.zecs"), not connected.
    std::unique_ptr<TArchiveDB> archive();
    // An archive object on another SQLite file in the place's folder.
    std::unique_ptr<TArchiveDB> sqliteArchive(const QString& fileName);
    // Gives an archive object (of a test's own class) the place's database file and application
    // databases, as archive() does.
    void attach(TArchiveDB& archive);
    // Creates and opens applDB as a new SQLite application database in the place's folder.
    void openApplDB();
    // Adds a to-do "Anrufen" of the user "meier" for the document of the archive (its GUID) to the
    // opened applDB, starting now.
    void addTodo(const QUuid& archiveGuid, int docID);
    // Appends a document type to the opened applDB.
    void addDocumentType(const QString& name, const QString& fileExt, const char* docTypeLetter);
    // An access file "Leser.zecs" of the place's database for a user who may only read it: the
    // SQLite file opened read-only (with a login prompt for an encrypted one), or the server's
    // reader account, which is granted reading of every table through `owner` (a connection of
    // the database's owner).
    QString readerAccessFile(TFDConnection& owner);
    // The layouts folder of the common files, made on first use.
    QString layoutFile(const QString& name) const;
    // The program's temporary folder (WorkFolder, put back when the place goes) becomes "Arbeit/"
    // and the document folder "Dokumente/{Self:DocDB,Name}/{Doc:Project}/" inside the place, so
    // that tests running side by side never share them through the user's home.
    void keepProgramFoldersInside();

    Engine engine;
    QTemporaryDir dir;
    ScriptedSeams ui;
    TConfiguration config;
    ApplDouble appl;
    TApplDatabase applDB;
    QString fileName;

private:
    // The user's temporary folder is a folder of its own inside the place, so that the place's
    // document files do not count as temporary ones.
    QByteArray m_previousTmpDir;
    bool m_hadTmpDir = false;
    RestoreInstallPoints m_archiveRules{"TemplateFieldPredicate", "SpecialFieldHook", "DocFileHooks", "WorkFolder"};
    TConfiguration* m_previousConfig = nullptr;
    TFDConnection m_server;
    bool m_ready = false;
};

// Switches the archive to the table and opens its document query on the row of the docid.
void showDocumentRow(TArchiveDB& archive, TDocTableSource source, int docID);

// The bytes of the file; "<fehlt>" when it cannot be read.
QByteArray bytesOf(const QString& fileName);
// The files below the folder, relative to it, sorted.
QStringList filesBelow(const QString& folder);


}  // namespace zv::test
