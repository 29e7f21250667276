/*
 * Sets up a working archive with one document, a second connection and a task runner for the
 * system-task tests, and reads back what a run left in the database. The constructor builds these
 * in order and sets the ready flag last, so a test has to check ready() before touching the
 * runner. Tasks are queued through the archive, while the runner and the row readers use the
 * place's own connection. The readers query afresh on each call, so their results are copies that
 * later runs do not update.
 */
#include "tests/archive/systask_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QCoreApplication>
#include <QFile>

#include "archive/systask_thread.h"
#include "database/history_writer.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_contents.h"

namespace zv::test {

SysTaskPlace::SysTaskPlace(Engine engine) : place(engine)
{
    // Leaves without recording a failure here; the caller's check of ready() reports it.
    if (!place.ready())
        return;
    archive = place.archive();
    if (!archive->CreateNewDatabase(nullptr)) {
        ADD_FAILURE() << "the archive was not created";
        return;
    }
    archive->Close();
    archive->Open();
    QDir().mkpath(place.dir.filePath(QStringLiteral("Akte")));
    file = place.dir.filePath(QStringLiteral("Akte/scan.txt"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "no document file";
        return;
    }
    f.write("eins");
    // Closing writes out the buffered bytes; the hash below is taken from the file by name and has
    // to cover them.
    f.close();
    archive->Connection().ExecSQL(
        QStringLiteral("INSERT INTO document (docid, applname, name, doctype, filename, docno, filehashmd5) VALUES "
                       "(1, 'Datei', 'Scan', 'D', :parFileName, 'R-1', :parHash)"),
        {file, FileMD5Hex(file)});
    InstallSysTaskQueueWriter(&WriteSysTaskRow);

    connection.CopyFrom(archive->Connection());
    connection.Open();
    documentQuery = std::make_unique<TFDQueryDocument>(archive.get());
    documentQuery->SetConnection(&connection);
    environment = SysTaskEnvironmentOf(*archive, clock);
    environment.DocumentQuery = documentQuery.get();
    query.SetConnection(&connection);
    query.FetchOptions().Mode = fmAll;
    // Later changes to environment still reach the runner, which tests use when they clear
    // DocumentQuery or set FtiEngine after setup.
    runner = std::make_unique<TSysTaskRunner>(*archive, connection, query, environment,
                                              [this](const QString& text) { trace << text; });
    m_ready = true;
}

SysTaskPlace::~SysTaskPlace()
{
    // Queued calls of the runner reach the archive before it goes.
    QCoreApplication::processEvents();
}

void SysTaskPlace::makeAuditProof()
{
    archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
    archive->Close();
    archive->Open();
    // A failed ASSERT leaves only this function: no audit row is written and the calling test goes
    // on.
    ASSERT_EQ(archive->WormMode(), wormAuditProof);
    THistoryWriter::WriteDocAuditRecord(archive->Connection(), wormAuditProof, 1, adlNew, file, FileMD5Hex(file),
                                        QString(), QString(), QString(), QString(), 0);
}

void SysTaskPlace::refreshSettings()
{
    environment.Settings = place.config.Snapshot();
}

QString SysTaskPlace::addTask(int type, const QString& value1, int docID, const QString& owner, const QDateTime& due)
{
    QStringList before;
    for (const SysTaskRow& row : rows())
        before << row.guid;
    // With the clock at 10:00:00 the default due time is 09:59:00, so the next look finds the row
    // without moving the clock.
    archive->AddSysTask(type, docID, due.isValid() ? due : clock.now.addSecs(-60), value1, 0, owner);
    // The new row is the one whose GUID was not there before: {A} before and {A, B} after gives B.
    for (const SysTaskRow& row : rows())
        if (!before.contains(row.guid))
            return row.guid;
    ADD_FAILURE() << "no task row was written";
    return {};
}

std::optional<SysTaskRow> SysTaskPlace::row(const QString& guid)
{
    for (const SysTaskRow& row : rows())
        if (row.guid == guid)
            return row;
    return std::nullopt;
}

std::vector<SysTaskRow> SysTaskPlace::rows()
{
    TFDQuery q(&connection);
    // Rows of one document come in GUID order, not in the order they were queued.
    q.Open(QStringLiteral("SELECT * FROM tmpsystask ORDER BY docid, tblguid"));
    std::vector<SysTaskRow> result;
    for (; !q.Eof(); q.Next()) {
        const auto text = [&q](const char* name) { return q.FieldByName(QString::fromLatin1(name)).AsString(); };
        const auto number = [&q](const char* name) { return q.FieldByName(QString::fromLatin1(name)).AsInteger(); };
        result.push_back({text("tblguid"), number("docid"), number("tasktype"),
                          q.FieldByName(QStringLiteral("taskdate")).AsDateTime(), text("value1"), number("trycount"),
                          text("ownername"), text("lockedby")});
    }
    return result;
}

QVariant SysTaskPlace::stored(const char* column, int docID)
{
    // A column name cannot be a bound parameter, so it is put into the text; only the document
    // number is bound.
    return connection.ExecSQLScalar(
        QStringLiteral("SELECT %1 FROM document WHERE docid=:parDocID").arg(QLatin1String(column)), {docID});
}

std::vector<ProtocolEntry> SysTaskPlace::protocol(int docID)
{
    TFDQuery q(&connection);
    // Entries with an equal createdate have no fixed order among themselves.
    q.SetSQL(QStringLiteral("SELECT prtcltype, protocol, hash FROM history WHERE fkguid=:parKey ORDER BY createdate"));
    q.ParamByName(QStringLiteral("parKey")).SetValue(DocIDToGuid(docID));
    q.ParamByName(QStringLiteral("parKey")).SetDataType(archive->GuidType());
    q.Open();
    std::vector<ProtocolEntry> entries;
    for (; !q.Eof(); q.Next())
        entries.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsString(), q.Fields(2).AsString()});
    return entries;
}

std::vector<std::tuple<int, QString, QString>> SysTaskPlace::auditRows(int docID)
{
    TFDQuery q(&connection);
    // Tests take the last element as the newest audit row, which rests on this order.
    q.Open(QStringLiteral("SELECT revtype, filehashmd5, filehashprev FROM docaudit WHERE docid=%1 ORDER BY revid")
               .arg(docID));
    std::vector<std::tuple<int, QString, QString>> result;
    for (; !q.Eof(); q.Next())
        result.emplace_back(q.Fields(0).AsInteger(), q.Fields(1).AsString(), q.Fields(2).AsString());
    return result;
}

}  // namespace zv::test
