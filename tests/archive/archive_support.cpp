/*
 * Gives tests a disposable surrounding for archives: a temporary folder, a configuration and,
 * depending on the engine, a local file or a server database reached through an access file. The
 * constructor swaps process-wide state (TMPDIR and the installed configuration) and the destructor
 * swaps it back, so places must be nested, not interleaved. The chosen fileName flows through
 * attach() into the archive objects. openApplDB() has to come before addTodo() and
 * addDocumentType(), which write through applDB.
 */
#include "tests/archive/archive_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "database/application/appl_scheduler.h"
#include "database/dataaccess/fd_connection.h"
#include "database/db_engines.h"
#include "foundation/common_helpers.h"
#include "foundation/ze_error.h"
#include "tests/database/dbfiles_support.h"
#include "tests/support/server_settings.h"

namespace zv::test {

ArchivePlace::ArchivePlace(Engine e) : engine(e)
{
    // An unset variable and an empty one both read as empty bytes; the flag lets the destructor
    // tell them apart.
    m_hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
    m_previousTmpDir = qgetenv("TMPDIR");
    const QString tempFolder = dir.filePath(QStringLiteral("Temp"));
    QDir().mkpath(tempFolder);
    qputenv("TMPDIR", tempFolder.toLocal8Bit());
    // The trailing slash matters: admin.ini and the layout paths are appended by plain
    // concatenation.
    config.CommonFilesPath = dir.filePath(QStringLiteral("Gemeinsam")) + u'/';
    QDir().mkpath(config.CommonFilesPath + QStringLiteral("Layouts"));
    // admin.ini of the place's own common files, never the user's.
    config.CurrAdminIniFileName = config.CommonFilesPath + QStringLiteral("admin.ini");
    m_previousConfig = SetConfiguration(&config);
    // Leaving here keeps m_ready false and fileName empty, but the destructor still restores the
    // environment and configuration replaced above.
    if (!setUpConnection(engine, dir, m_server))
        return;
    if (engine == Engine::MariaDB || engine == Engine::Firebird) {
        // The archive's creation makes the Firebird file itself; MariaDB's database exists.
        TFDConnectionParams params;
        params.SetText(m_server.Params().Text());
        // Removed from the copy only; m_server keeps its own parameters.
        params.Remove(QStringLiteral("OpenMode"));
        fileName = dir.filePath(QStringLiteral("Archiv.zecs"));
        WriteAccessFile(fileName, QStringLiteral("Testarchiv"), false, params);
    } else if (engine == Engine::SQLiteEncrypted) {
        fileName = dir.filePath(QStringLiteral("Archiv.zeen"));
        ui.answerEveryPassword(kPlaceKey);
    } else {
        fileName = dir.filePath(QStringLiteral("Archiv.zesl"));
    }
    m_ready = true;
}

void ArchivePlace::keepProgramFoldersInside()
{
    WorkFolder = dir.filePath(QStringLiteral("Arbeit")) + u'/';
    QDir().mkpath(WorkFolder);
    // The configuration is already installed by address, so this change needs no second
    // SetConfiguration().
    config.generalDocumentPath =
        dir.filePath(QStringLiteral("Dokumente")) + QStringLiteral("/{Self:DocDB,Name}/{Doc:Project}/");
}

QList<int> DocIDsIn(TFDConnection& connection, const char* table)
{
    TFDQuery q(&connection);
    // A table name cannot be a bound parameter, so it is put into the text.
    q.Open(QStringLiteral("SELECT docid FROM %1 ORDER BY docid").arg(QLatin1String(table)));
    QList<int> ids;
    for (; !q.Eof(); q.Next())
        ids << q.Fields(0).AsInteger();
    return ids;
}

ArchivePlace::~ArchivePlace()
{
    // Without m_ready no database was set up, so there is nothing to drop.
    if (m_ready && engine == Engine::MariaDB) {
        m_server.Open();
        cleanUp(engine, m_server);
    } else if (m_ready && engine == Engine::Firebird) {
        cleanUp(engine, m_server);
    }
    // Must happen in the destructor's body: config is a member and is destroyed right after it.
    SetConfiguration(m_previousConfig);
    if (m_hadTmpDir)
        qputenv("TMPDIR", m_previousTmpDir);
    else
        qunsetenv("TMPDIR");
}

TDBDriver ArchivePlace::driver() const
{
    return driverOf(engine);
}

std::unique_ptr<TArchiveDB> ArchivePlace::archive()
{
    auto archive = std::make_unique<TArchiveDB>();
    attach(*archive);
    return archive;
}

// The archive receives addresses of this place's members, so the place has to outlive it.
void ArchivePlace::attach(TArchiveDB& archive)
{
    archive.SetDBFileName(fileName);
    archive.SetApplDatabase(&appl);
    archive.SetApplDB(&applDB);
}

void ArchivePlace::openApplDB()
{
    applDB.SetDBFileName(dir.filePath(QStringLiteral("Anwendung.aplsl")));
    // A failed ASSERT leaves only this function; the calling test runs on with applDB unopened.
    ASSERT_TRUE(applDB.CreateNewDatabase(false));
    applDB.Open();
}

void ArchivePlace::addTodo(const QUuid& archiveGuid, int docID)
{
    TTodoArgs todo;
    todo.dbGuid = archiveGuid;
    todo.fkGuid = DocIDToGuid(docID);
    todo.caption = QStringLiteral("Anrufen");
    todo.userName = QStringLiteral("meier");
    todo.start = QDateTime::currentDateTime();
    applDB.AddTodo(todo);
}

void ArchivePlace::addDocumentType(const QString& name, const QString& fileExt, const char* docTypeLetter)
{
    TFDQuery& t = applDB.TableAppl();
    t.Append();
    t.FieldByName(QStringLiteral("applname")).SetAsString(name);
    t.FieldByName(QStringLiteral("fileext")).SetAsString(fileExt);
    t.FieldByName(QStringLiteral("doctype")).SetAsString(QLatin1String(docTypeLetter));
    t.Post();
}

// Stays on SQLite whatever the place's engine, so a MariaDB place can still supply a SQLite
// template.
std::unique_ptr<TArchiveDB> ArchivePlace::sqliteArchive(const QString& name)
{
    auto archive = std::make_unique<TArchiveDB>();
    archive->SetDBFileName(dir.filePath(name));
    archive->SetApplDatabase(&appl);
    archive->SetApplDB(&applDB);
    return archive;
}

QString ArchivePlace::layoutFile(const QString& name) const
{
    return config.CommonFilesPath + QStringLiteral("Layouts/") + name;
}

QString ArchivePlace::readerAccessFile(TFDConnection& owner)
{
    TFDConnectionParams params;
    if (engine == Engine::SQLite || engine == Engine::SQLiteEncrypted) {
        params.SetText(owner.Params().Text());
        params.SetValue(QStringLiteral("OpenMode"), QStringLiteral("ReadOnly"));
    } else {
        const auto server = serverSettings(engine == Engine::MariaDB ? "MARIADB" : "FIREBIRD");
        // EXPECT does not stop the function, and ASSERT cannot be used where a value is returned;
        // hence the separate check with an empty result.
        EXPECT_TRUE(server && !server->readerUser.isEmpty())
            << "no reader account: start the servers with scripts/services.sh";
        if (!server || server->readerUser.isEmpty())
            return {};
        if (engine == Engine::MariaDB) {
            // One grant covers the whole database, whereas the Firebird branch grants table by
            // table and reaches only tables existing at the call.
            owner.ExecSQL(QStringLiteral("GRANT SELECT ON %1.* TO '%2'@'%3'")
                              .arg(owner.Params().Database(), server->readerUser, server->host));
        } else {
            TFDQuery tables(&owner);
            // Firebird pads relation names with blanks, hence TRIM; the conditions leave out
            // system tables and views.
            tables.Open(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) AS name FROM RDB$RELATIONS "
                                       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"));
            // Names are collected first so that the query is closed before the grants run on the
            // same connection.
            QStringList names;
            for (; !tables.Eof(); tables.Next())
                names << tables.Fields(0).AsString();
            tables.Close();
            for (const QString& name : names)
                owner.ExecSQL(QStringLiteral("GRANT SELECT ON %1 TO USER %2").arg(name, server->readerUser));
        }
        params.SetText(m_server.Params().Text());
        params.Remove(QStringLiteral("OpenMode"));
        params.SetValue(QStringLiteral("User_Name"), server->readerUser);
        params.SetValue(QStringLiteral("Password"), server->readerPassword);
    }
    const QString accessFile = dir.filePath(QStringLiteral("Leser.zecs"));
    // An encrypted file's key is not written down: the access file asks for it at login.
    WriteAccessFile(accessFile, QStringLiteral("Testarchiv, nur lesend"), engine == Engine::SQLiteEncrypted, params);
    return accessFile;
}

void showDocumentRow(TArchiveDB& archive, TDocTableSource source, int docID)
{
    archive.SetDocTableSource(source);
    TFDQueryDocument& query = archive.QueryDoc();
    // The query may still be open on another row or table. An unknown docid leaves it open but
    // empty.
    query.Close();
    query.Open(QStringLiteral("SELECT * FROM %1 WHERE docid=%2").arg(DocTableNameFromType(source)).arg(docID));
}

QByteArray bytesOf(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // Hidden files count too; folders without files leave no trace in the result.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // Directory iteration has no guaranteed order, so sorting makes lists comparable.
    files.sort();
    return files;
}

}  // namespace zv::test
