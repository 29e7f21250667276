#include "tests/archive/archive_support.h"

#include <QDir>

#include "database/dataaccess/fd_connection.h"
#include "database/db_engines.h"
#include "foundation/ze_error.h"
#include "tests/database/dbfiles_support.h"

namespace zv::test {

ArchivePlace::ArchivePlace(Engine e) : engine(e)
{
    m_hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
    m_previousTmpDir = qgetenv("TMPDIR");
    const QString tempFolder = dir.filePath(QStringLiteral("Temp"));
    QDir().mkpath(tempFolder);
    qputenv("TMPDIR", tempFolder.toLocal8Bit());
    config.CommonFilesPath = dir.filePath(QStringLiteral("Gemeinsam")) + u'/';
    QDir().mkpath(config.CommonFilesPath + QStringLiteral("Layouts"));
    m_previousConfig = SetConfiguration(&config);
    if (!setUpConnection(engine, dir, m_server))
        return;
    if (engine == Engine::MariaDB || engine == Engine::Firebird) {
        // The archive's creation makes the Firebird file itself; MariaDB's database exists.
        TFDConnectionParams params;
        params.SetText(m_server.Params().Text());
        params.Remove(QStringLiteral("OpenMode"));
        fileName = dir.filePath(QStringLiteral("Archiv.zecs"));
        WriteAccessFile(fileName, QStringLiteral("Testarchiv"), false, params);
    } else {
        fileName = dir.filePath(QStringLiteral("Archiv.zesl"));
    }
    m_ready = true;
}

ArchivePlace::~ArchivePlace()
{
    if (m_ready && engine == Engine::MariaDB) {
        m_server.Open();
        cleanUp(engine, m_server);
    }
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
    archive->SetDBFileName(fileName);
    archive->SetApplDatabase(&appl);
    archive->SetApplDB(&applDB);
    return archive;
}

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

void showDocumentRow(TArchiveDB& archive, TDocTableSource source, int docID)
{
    archive.SetDocTableSource(source);
    TFDQueryDocument& query = archive.QueryDoc();
    query.Close();
    query.Open(QStringLiteral("SELECT * FROM %1 WHERE docid=%2").arg(DocTableNameFromType(source)).arg(docID));
}

QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EZeError& e) {
        return e.message();
    }
    return {};
}

}  // namespace zv::test
