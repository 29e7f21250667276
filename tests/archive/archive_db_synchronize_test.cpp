// Units: archive_db_synchronize (synchronising an archive with one of its synchronous copies).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/sync_file_choice.h"
#include "archive/sync_progress.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/date_text.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"
#include "tests/archive/archive_support.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

using test::bytesOf;
using test::Engine;

const QString kGuid1 = QStringLiteral("{11111111-1111-1111-1111-111111111111}");
const QString kGuid2 = QStringLiteral("{22222222-2222-2222-2222-222222222222}");
const QString kGuid3 = QStringLiteral("{33333333-3333-3333-3333-333333333333}");
const QString kGuid4 = QStringLiteral("{44444444-4444-4444-4444-444444444444}");

void writeFile(const QString& fileName, const QByteArray& bytes, const QDateTime& modified = {})
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    if (modified.isValid()) {
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

void setModified(const QString& fileName, const QDateTime& modified)
{
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

class Progress : public ISyncProgress {
public:
    int Maximum() const override { return maximum; }
    void SetMaximum(int value) override { maximum = value; }
    int Position() const override { return position; }
    void SetPosition(int value) override { position = value; }
    int maximum = -1;
    int position = -1;
};

// Answers the file choice from a list and counts the objects made and freed.
struct ChoiceScript {
    std::vector<quint8> answers;
    QStringList asked;
    int made = 0;
    int freed = 0;
};

class ScriptedChoice : public ISyncFileChoice {
public:
    explicit ScriptedChoice(ChoiceScript& script) : m_script(script) { ++m_script.made; }
    ~ScriptedChoice() override { ++m_script.freed; }
    quint8 Execute(const QString& fileOpenedDB, const QString& fileSyncDB) override
    {
        m_script.asked << QFileInfo(fileOpenedDB).fileName() + u'|' + QFileInfo(fileSyncDB).fileName();
        if (m_script.answers.empty())
            return 4;
        const quint8 answer = m_script.answers.front();
        m_script.answers.erase(m_script.answers.begin());
        return answer;
    }

private:
    ChoiceScript& m_script;
};

// A main archive on the engine with protocolling on and every user allowed to edit, a local
// copy of the common files of its own, and its synchronous copy "Kopie.zesl".
class SyncFixture {
protected:
    explicit SyncFixture(Engine engine) : place(engine)
    {
        previousChoice = InstallSyncFileChoiceFactory([this] { return std::make_unique<ScriptedChoice>(choice); });
    }
    ~SyncFixture() { InstallSyncFileChoiceFactory(previousChoice); }

    void open()
    {
        ASSERT_TRUE(place.ready());
        place.config.CreateProtocol = true;
        place.config.AllowEditAll = true;
        place.config.generalDocumentPath = place.dir.filePath(QStringLiteral("ablage")) + u'/';
        place.config.generalFileNameSyntax = QStringLiteral("Eingang");
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        withReceiptDate(*archive);
    }

    // The macro language's part: the receipt date's default value.
    static void withReceiptDate(TArchiveDB& db)
    {
        db.OnConvertCmdStr = [](TCustomZeDatabase*, const QString& src, QString& value) {
            value = src;
            value.replace(QLatin1String("{Doc:CreateDate}"), DateToText(QDate(2024, 3, 5)));
        };
    }

    // A document row of the main archive; file relative to the place's folder, no content: no file.
    void addDoc(const char* table, int docID, const QString& guid, const QString& project, const QString& file,
                const QByteArray& content = {})
    {
        const QString fileName = file.isEmpty() ? QString() : place.dir.filePath(file);
        if (!content.isNull())
            writeFile(fileName, content, stamp);
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO %1 (docid, docguid, applname, doctype, name, project, filename) "
                           "VALUES (:parID, :parGuid, 'Datei', :parType, :parName, :parProject, :parFile)")
                .arg(QLatin1String(table)),
            {docID, guid, file.isEmpty() ? QStringLiteral("O") : QStringLiteral("D"), QStringLiteral("Dokument %1").arg(docID), project, fileName});
    }

    void search(const QString& where = {})
    {
        archive->UpdateIdentTable();
        archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document ") + where + QStringLiteral(" ORDER BY docid"),
                                 semOpen);
    }

    // Makes the copy of the current search and opens it.
    void makeCopy()
    {
        ASSERT_EQ(archive->CreateSynchronArchive(copyName, false), 0);
        copy = place.sqliteArchive(QStringLiteral("Kopie.zesl"));
        copy->Open();
        withReceiptDate(*copy);
    }

    void run()
    {
        archive->Synchronize(*copy, &progress);
    }

    static QVariant valueOf(TArchiveDB& db, const QString& sql) { return db.Connection().ExecSQLScalar(sql); }
    static QString fieldOf(TArchiveDB& db, const char* table, const QString& guid, const char* field)
    {
        return db.Connection()
            .ExecSQLScalar(QStringLiteral("SELECT %1 FROM %2 WHERE docguid=:parGuid").arg(QLatin1String(field),
                                                                                       QLatin1String(table)),
                           {guid})
            .toString();
    }
    static int countOf(TArchiveDB& db, const char* table, const QString& guid)
    {
        return db.Connection()
            .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE docguid=:parGuid").arg(QLatin1String(table)),
                           {guid})
            .toInt();
    }
    void execCopy(const QString& sql, const QVariantList& values = {}) { copy->Connection().ExecSQL(sql, values); }
    void execMain(const QString& sql, const QVariantList& values = {}) { archive->Connection().ExecSQL(sql, values); }

    QString lastSync() { return archive->ReadOption(QStringLiteral("LastSyncDB-") + GetWinComputerName()); }

    test::ArchivePlace place;
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", place.dir.filePath(QStringLiteral("config"))};
    test::ScopedEnv configDirs{"XDG_CONFIG_DIRS", place.dir.filePath(QStringLiteral("etc"))};
    test::ScopedEnv dataHome{"XDG_DATA_HOME", place.dir.filePath(QStringLiteral("data"))};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    std::unique_ptr<TArchiveDB> copy;
    const QString copyName = place.dir.filePath(QStringLiteral("Kopie.zesl"));
    const QString docFolder = place.dir.filePath(QStringLiteral("data/Zevara Synchron/Dokumente/Kopie/"));
    const QDateTime stamp = QDateTime::currentDateTime().addDays(-2);
    Progress progress;
    ChoiceScript choice;
    TSyncFileChoiceFactory previousChoice;
};

class SynchronizeOnEngine : public SyncFixture, public ::testing::TestWithParam<Engine> {
protected:
    SynchronizeOnEngine() : SyncFixture(GetParam()) {}
    void SetUp() override { open(); }
};

// Changed data of a pair travel to the copy, a document of either side only is appended to the
// other through its document query (new docid, same GUID) with its file, and a complete run
// notes the copy as the last one synchronised.
TEST_P(SynchronizeOnEngine, DataAndNewDocumentsTravelBothWays)
{
    addDoc("document", 1, kGuid1, QString(), QStringLiteral("quellen/a.pdf"), "haupt");
    addDoc("document", 2, kGuid2, QString(), QString());
    search();
    ASSERT_NO_FATAL_FAILURE(makeCopy());
    execMain(QStringLiteral("UPDATE document SET name='Neu' WHERE docid=1"));
    addDoc("document", 3, kGuid3, QStringLiteral("Kunden"), QStringLiteral("quellen/c.pdf"), "neu im Haupt");
    writeFile(docFolder + QStringLiteral("d.pdf"), "neu in der Kopie", stamp);
    execCopy(QStringLiteral("INSERT INTO document (docid, docguid, applname, doctype, name, filename) "
                            "VALUES (7, :parGuid, 'Datei', 'D', 'Aus der Kopie', :parFile)"),
             {kGuid4, docFolder + QStringLiteral("d.pdf")});
    copy->UpdateIdentTable();
    search();

    run();

    EXPECT_EQ(fieldOf(*copy, "document", kGuid1, "name"), "Neu");
    const QString newCopyFile = docFolder + QStringLiteral("Kunden/3-c.pdf");
    EXPECT_EQ(fieldOf(*copy, "document", kGuid3, "filename"), newCopyFile);
    EXPECT_EQ(fieldOf(*copy, "document", kGuid3, "docid"), "8");
    EXPECT_EQ(bytesOf(newCopyFile), "neu im Haupt");
    const QString newMainFile = fieldOf(*archive, "document", kGuid4, "filename");
    EXPECT_EQ(fieldOf(*archive, "document", kGuid4, "docid"), "4");
    EXPECT_EQ(fieldOf(*archive, "document", kGuid4, "name"), "Aus der Kopie");
    EXPECT_EQ(newMainFile, place.dir.filePath(QStringLiteral("ablage/Eingang.pdf")));
    EXPECT_EQ(bytesOf(newMainFile), "neu in der Kopie");
    EXPECT_EQ(archive->SyncLog.join(u'\n').toStdString(),
              QStringList({kGuid1 + QStringLiteral(": Synchronisierung: Daten aus Hauptarchiv übernommen"),
                           // The copy holds the empty memo as text where the main archive holds
                           // NULL, and NULL counts as a value.
                           kGuid2 + QStringLiteral(": Synchronisierung: Daten aus Hauptarchiv übernommen"),
                           kGuid3 + QStringLiteral(": Datei \"") + place.dir.filePath(QStringLiteral("quellen/c.pdf")) +
                               QStringLiteral("\" nach \"") + newCopyFile + QStringLiteral("\" kopiert"),
                           kGuid3 + QStringLiteral(": Synchronisierung: neues Dokument aus Hauptarchiv übernommen"),
                           kGuid4 + QStringLiteral(": Datei \"") + docFolder + QStringLiteral("d.pdf\" nach \"") +
                               newMainFile + QStringLiteral("\" kopiert"),
                           kGuid4 + QStringLiteral(": Synchronisierung: neues Dokument aus Synchronarchiv übernommen")})
                  .join(u'\n')
                  .toStdString());
    EXPECT_EQ(valueOf(*copy, QStringLiteral("SELECT COUNT(*) FROM history WHERE protocol LIKE 'Synchronisierung:%'"))
                  .toInt(),
              3);
    EXPECT_EQ(valueOf(*archive, QStringLiteral("SELECT COUNT(*) FROM history WHERE protocol LIKE 'Synchronisierung:%'"))
                  .toInt(),
              1);
    EXPECT_EQ(lastSync(), copyName);
    EXPECT_EQ(progress.maximum, 3 + 3);
    EXPECT_EQ(progress.position, progress.maximum);
    EXPECT_EQ(choice.made, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, SynchronizeOnEngine, ::testing::Values(Engine::SQLite, Engine::MariaDB),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
