/*
 * Runs CheckBlockchainReady, the check made before proofs are stored, against archives that are
 * ready, lack wallet credentials or have a blockchain column that is too narrow. Answers to the
 * dialogs are queued before the call, and the dialogs shown are compared afterwards. The first
 * fixture covers credentials and the wallet's conf file, its subclass the repair of the column in
 * SQLite, and the parameterised suite the same repair on MariaDB and Firebird. QueryDoc is open on
 * the document table before each check, and its field size shows the width in use.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "archive/archive_db.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/column_types.h"
#include "database/sqlite_table_rebuild.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/registry_routines.h"
#include "output/blockchain/blockchain_ready.h"
#include "output/blockchain/wallet_ixa_core.h"
#include "tests/output/disc_support.h"
#include "tests/support/error_message.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

// An open SQLite archive and a registry of its own for the wallet program's settings.
class BlockchainReady : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(disc.ready()); }

    TArchiveDB& archive() { return *disc.archive; }
    // Scripted answers are used up in the order they were queued, one for each dialog.
    test::ScriptedSeams& ui() { return disc.place.ui; }
    TConfiguration& config() { return disc.place.config; }

    // The wallet program's data folder (made unless missing) with the file's text.
    QString walletFolder(bool exists, const QByteArray& conf = {})
    {
        const QString folder = registry.filePath(QStringLiteral("ixa"));
        if (exists) {
            QDir().mkpath(folder);
            // The file is closed at the end of this block, so its text is on disk before a test
            // calls LoadConf.
            QFile file(folder + QStringLiteral("/ixa.conf"));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(conf);
        }
        // The entry is written in both cases. With exists false it names a folder that is not
        // there, which is what the test without a data folder needs.
        RegistryWriteString(HKEY_CURRENT_USER, QString::fromLatin1(kIxaCoreSettingsKey), QStringLiteral("strDataDir"),
                            folder);
        return folder;
    }
    // Joins title, text and help context of each dialog. A dialog without a title therefore begins
    // with a bar, as in "|Ixa Core muss neu gestartet werden.|0".
    QStringList dialogTexts() const
    {
        QStringList texts;
        for (const TaskDialogRequest& r : disc.place.ui.dialogs())
            texts << r.title + u'|' + r.text + u'|' + QString::number(r.helpContext);
        return texts;
    }

    QTemporaryDir registry;
    // Must stand after registry, whose path it uses, and before disc, so that the archive and its
    // settings already see the temporary folder.
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", registry.path()};
    test::DiscPlace disc;
};

TEST_F(BlockchainReady, TheWebServiceOrKnownCredentialsNeedNoQuestion)
{
    archive().QueryDoc().Open(QStringLiteral("SELECT * FROM document"));
    TWalletConfiguration conf;
    // The web service is in use here, so the empty wallet credentials do not matter.
    EXPECT_TRUE(CheckBlockchainReady(archive(), conf));

    config().BlockchainWebAPI = false;
    conf.rpcuser = QStringLiteral("datei");
    conf.rpcpassword = QStringLiteral("pw");
    EXPECT_TRUE(CheckBlockchainReady(archive(), conf));
    // Empties the values of the wallet file, so that only the configuration can supply user and
    // password.
    conf = {};
    config().BlockchainRPCUser = QStringLiteral("u");
    config().BlockchainRPCPW = QStringLiteral("p");
    EXPECT_TRUE(CheckBlockchainReady(archive(), conf));
    EXPECT_TRUE(ui().dialogs().empty());

    // A user without a password counts as not configured and leads to the question. Answering No
    // ends the check with false, and no second dialog follows.
    config().BlockchainRPCPW.clear();
    ui().answer(mrNo);
    EXPECT_FALSE(CheckBlockchainReady(archive(), conf));
    EXPECT_EQ(dialogTexts(),
              QStringList{"Blockchain konfigurieren|Möchten Sie jetzt die erforderlichen Einstellungen vornehmen.|2721"});
}

TEST_F(BlockchainReady, AMissingPasswordIsWrittenAndTheUserKept)
{
    config().BlockchainWebAPI = false;
    // The file has a user but no password, and a port line that has nothing to do with the repair
    // and has to survive it.
    const QString folder = walletFolder(true, "rpcuser=alice\nrpcport=41420\n");
    TWalletConfiguration conf;
    conf.LoadConf();
    archive().QueryDoc().Open(QStringLiteral("SELECT * FROM document"));
    // Yes accepts the configuration, OK confirms the restart notice. Both must be queued now
    // because the check shows its dialogs before it returns.
    ui().answer(mrYes);
    ui().answer(mrOk);
    EXPECT_TRUE(CheckBlockchainReady(archive(), conf));
    EXPECT_EQ(conf.rpcuser, QStringLiteral("alice"));
    // The password is generated, so only its form can be checked: 32 upper-case hex digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(conf.rpcpassword).hasMatch())
        << conf.rpcpassword.toStdString();
    // A second object reads the file again, which proves that the password was saved and not just
    // set in conf.
    TWalletConfiguration reread;
    reread.LoadConf();
    EXPECT_EQ(reread.rpcuser, QStringLiteral("alice"));
    EXPECT_EQ(reread.rpcpassword, conf.rpcpassword);
    QFile file(folder + QStringLiteral("/ixa.conf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The rewritten file gains server=1 and keeps the lines it does not need to change.
    EXPECT_TRUE(text.contains(QStringLiteral("server=1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("rpcport=41420"))) << text.toStdString();
    // Fatal, because at(1) below needs the second entry.
    ASSERT_EQ(dialogTexts().size(), 2);
    EXPECT_EQ(dialogTexts().at(1), QStringLiteral("|Ixa Core muss neu gestartet werden.|0"));
}

TEST_F(BlockchainReady, WithoutTheDataFolderTheRunDoesNotStart)
{
    config().BlockchainWebAPI = false;
    walletFolder(false);
    TWalletConfiguration conf;
    archive().QueryDoc().Open(QStringLiteral("SELECT * FROM document"));
    ui().answer(mrYes);
    ui().answer(mrOk);
    // The user agreed to configure, but without the folder there is nowhere to write, so the
    // result is false even after both answers.
    EXPECT_FALSE(CheckBlockchainReady(archive(), conf));
    ASSERT_EQ(dialogTexts().size(), 2);
    EXPECT_EQ(dialogTexts().at(1),
              QStringLiteral("|Verzeichnis wurde nicht gefunden. Installieren Sie bitte \"Ixa Core\".|2720"));
    // The check must not create the conf file on its own.
    EXPECT_FALSE(QFileInfo::exists(registry.filePath(QStringLiteral("ixa/ixa.conf"))));
}

// The five tables narrowed to a field of 40 characters, each with a stored proof.
class BlockchainRepair : public BlockchainReady {
protected:
    void SetUp() override
    {
        // The base class asserts that the archive is ready; everything below works on it.
        BlockchainReady::SetUp();
        TFDConnection& c = archive().Connection();
        disc.addDocument(1, QStringLiteral("P"), QStringLiteral("a.txt"), "eins");
        disc.addDocument(2, QStringLiteral("P"), QStringLiteral("b.txt"), "zwei");
        // Leaves document 1 in document and document 2 in docarch. Together with the version row
        // each of these tables has one row with its own proof text, so a mix-up between tables
        // would show.
        c.ExecSQL(QStringLiteral("INSERT INTO docarch SELECT * FROM document WHERE docid=2"));
        c.ExecSQL(QStringLiteral("DELETE FROM document WHERE docid=2"));
        c.ExecSQL(QStringLiteral("INSERT INTO docvers (docid, docvers, blockchain) VALUES (1, 1, 'ixa:v1')"));
        c.ExecSQL(QStringLiteral("UPDATE document SET blockchain='ixa:d1'"));
        c.ExecSQL(QStringLiteral("UPDATE docarch SET blockchain='ixa:a2'"));
        for (const QString& table : BlockchainFieldTables()) {
            const QString definition = SQLiteTableDefinition(c, table);
            // SQLite cannot change the type of an existing column, so the table is rebuilt from
            // its own CREATE text with just this column's definition exchanged.
            RebuildSQLiteTable(c, table, ReplaceSQLiteColumnDefinition(definition, QStringLiteral("blockchain"),
                                                                       QStringLiteral("blockchain TEXT(40) NULL")),
                               {}, {});
        }
        // Created after the narrowing, so it is there when the check rebuilds the table. It lies
        // on the very column being replaced and shows whether the repair brings indexes back.
        c.ExecSQL(QStringLiteral("CREATE INDEX docarch_bc ON docarch (blockchain)"));
        archive().QueryDoc().Open(QStringLiteral("SELECT * FROM document"));
        // The tests mean nothing unless the dataset really reports the narrow width, so this stops
        // them otherwise.
        ASSERT_EQ(archive().QueryDoc().FieldByName(QStringLiteral("blockchain")).Size(), 40);
    }
    QString definitionOf(const QString& table) { return SQLiteTableDefinition(archive().Connection(), table); }
    QStringList dependents(const char* table)
    {
        TFDQuery q(&archive().Connection());
        // Indexes that SQLite makes itself for key constraints have no SQL text and are left out.
        // The fixed order lets two lists be compared directly.
        q.Open(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('index','trigger') AND sql IS NOT NULL "
                              "AND tbl_name='%1' ORDER BY name")
                   .arg(QLatin1String(table)));
        QStringList names;
        for (; !q.Eof(); q.Next())
            names << q.Fields(0).AsString();
        return names;
    }
};

TEST_F(BlockchainRepair, SQLiteTablesAreRebuiltWideKeepingTheProofs)
{
    const QStringList documentDependents = dependents("document");
    // Two empty lists would also be equal, so there must be something to lose.
    ASSERT_FALSE(documentDependents.isEmpty());
    ui().answer(mrOk);
    ui().answer(mrOk);
    TWalletConfiguration conf;
    // The result is false although the repair succeeds, since the user is asked to reopen the
    // archive first.
    EXPECT_FALSE(CheckBlockchainReady(archive(), conf));
    EXPECT_EQ(dialogTexts(), (QStringList{"|Der Datentyp des Feldes \"blockchain\" muss korrigiert werden.|0",
                                          "|Öffnen Sie das Archiv bitte neu oder starten Sie das Programm neu.|518"}));
    for (const QString& table : BlockchainFieldTables()) {
        SCOPED_TRACE(table.toStdString());
        // The wide column takes the old name, and the narrow one stays beside it as blockchainold.
        EXPECT_TRUE(definitionOf(table).contains(QStringLiteral("blockchain TEXT(80) NULL,blockchainold TEXT(40) NULL")))
            << definitionOf(table).toStdString();
    }
    TFDConnection& c = archive().Connection();
    // Joining with || yields NULL as soon as one side is NULL, so the pair matches only if the
    // proof is in both columns. It reads one value per table, which is enough with a single row
    // each.
    const auto pairOf = [&](const char* table) {
        return c.ExecSQLScalar(QStringLiteral("SELECT blockchain || '/' || blockchainold FROM %1").arg(QLatin1String(table)))
            .toString();
    };
    EXPECT_EQ(pairOf("document"), QStringLiteral("ixa:d1/ixa:d1"));
    EXPECT_EQ(pairOf("docarch"), QStringLiteral("ixa:a2/ixa:a2"));
    EXPECT_EQ(pairOf("docvers"), QStringLiteral("ixa:v1/ixa:v1"));
    EXPECT_EQ(dependents("document"), documentDependents);
    EXPECT_TRUE(dependents("docarch").contains(QStringLiteral("docarch_bc")));
    // The full-text triggers work on the new table.
    c.ExecSQL(QStringLiteral("UPDATE document SET name='neu' WHERE docid=1"));

    const auto definition = [&](const char* name) {
        // Without coalesce a single NULL among the security columns would turn the whole line into
        // NULL.
        return c.ExecSQLScalar(QStringLiteral("SELECT caption || '|' || showinsearchmenu || '|' || editstyle || '|' || "
                                              "coalesce(seceditable,'') || '|' || coalesce(secvisible,'') FROM docfld "
                                              "WHERE fieldname=:p"),
                               {QString::fromLatin1(name)})
            .toString();
    };
    // Section 1 is the second part, showinsearchmenu: the old column gets an entry in docfld but
    // is kept out of the search menu.
    EXPECT_TRUE(definition("blockchainold").section(u'|', 1, 1) == u"F") << definition("blockchainold").toStdString();
    EXPECT_EQ(definition("blockchain"), QStringLiteral("Blockchain|T|%1|(Nobody)|").arg(static_cast<int>(dbesEdit)));

    EXPECT_TRUE(archive().QueryDoc().Active());
    // The dataset was open before the repair and is open again with the new width, without the
    // test reopening it.
    EXPECT_EQ(archive().QueryDoc().FieldByName(QStringLiteral("blockchain")).Size(), 80);
    EXPECT_TRUE(archive().SysTaskThreadAllowExec());
}

// The last table already holds the old field's name: its rebuild fails, and the tables rebuilt
// before it are rolled back with it, so that the repair can be offered again.
TEST_F(BlockchainRepair, AFailedRepairChangesNothingAndAllowsTheTasksAgain)
{
    TFDConnection& c = archive().Connection();
    c.ExecSQL(QStringLiteral("ALTER TABLE docvers ADD COLUMN blockchainold TEXT(40) NULL"));
    QStringList before;
    // The full CREATE texts are kept, so any change left behind in one of the tables shows up in
    // the comparison.
    for (const QString& table : BlockchainFieldTables())
        before << definitionOf(table);
    // One answer is enough: the repair raises before the second dialog would appear.
    ui().answer(mrOk);
    TWalletConfiguration conf;
    const QString error = test::errorOf([&] { CheckBlockchainReady(archive(), conf); });
    EXPECT_TRUE(error.contains(QStringLiteral("blockchainold"))) << error.toStdString();
    QStringList after;
    for (const QString& table : BlockchainFieldTables())
        after << definitionOf(table);
    EXPECT_EQ(after, before);
    // The field definitions must not mention the old column either, since no table rebuilt by the
    // repair has it any more.
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT count(*) FROM docfld WHERE fieldname='blockchainold'")).toInt(), 0);
    EXPECT_TRUE(archive().QueryDoc().Active());
    // The dataset is open again and still 40 wide, so a later check finds the same state as this
    // one did.
    EXPECT_EQ(archive().QueryDoc().FieldByName(QStringLiteral("blockchain")).Size(), 40);
    EXPECT_TRUE(archive().SysTaskThreadAllowExec());
}

TEST_F(BlockchainRepair, CancelLeavesTheFieldAlone)
{
    // Cancelling is a regular outcome: the check returns false without raising and leaves the
    // column definition as it was.
    ui().answer(mrCancel);
    TWalletConfiguration conf;
    EXPECT_FALSE(CheckBlockchainReady(archive(), conf));
    EXPECT_TRUE(definitionOf(QStringLiteral("document")).contains(QStringLiteral("blockchain TEXT(40) NULL")));
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// The repair on a server engine changes the column's type in the five tables.
class BlockchainRepairOnEngine : public ::testing::TestWithParam<test::Engine> {};

TEST_P(BlockchainRepairOnEngine, TheColumnTypeIsWidened)
{
    QTemporaryDir registry;
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", registry.path()};
    test::ArchivePlace place(GetParam());
    // Stops here if the place for this engine is not ready, before a database is created.
    ASSERT_TRUE(place.ready());
    std::unique_ptr<TArchiveDB> archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    const TDBDriver driver = archive->DBDriver();
    // Firebird cannot narrow a column: the narrow field is made anew.
    const QString field = QStringLiteral("blockchain");
    for (const QString& table : BlockchainFieldTables()) {
        archive->Connection().ExecSQL(SqlAlterTableDrop(table, field, driver));
        // The type text depends on the driver, so it is built for 40 characters by the same helper
        // for both engines.
        archive->Connection().ExecSQL(SqlAlterTableAdd(table, field, SqlColumnType(ftWideString, 40, driver)));
    }
    // Inserted only after the column was made anew, because dropping it would have taken the proof
    // along.
    archive->Connection().ExecSQL(QStringLiteral("INSERT INTO docvers (docid, docvers, blockchain) VALUES (1, 1, 'ixa:v1')"));
    archive->QueryDoc().Open(QStringLiteral("SELECT * FROM document"));
    ASSERT_EQ(archive->QueryDoc().FieldByName(QStringLiteral("blockchain")).Size(), 40);

    // As with SQLite, one answer is for the correction and one for the request to reopen.
    place.ui.answer(mrOk);
    place.ui.answer(mrOk);
    TWalletConfiguration conf;
    EXPECT_FALSE(CheckBlockchainReady(*archive, conf));
    EXPECT_EQ(archive->QueryDoc().FieldByName(QStringLiteral("blockchain")).Size(), 80);
    for (const QString& table : BlockchainFieldTables()) {
        SCOPED_TRACE(table.toStdString());
        // A fresh query on each table reads the width from the server's own column data, which
        // works on empty tables too.
        TFDQuery q(&archive->Connection());
        q.Open(QStringLiteral("SELECT blockchain FROM %1").arg(table));
        EXPECT_EQ(q.FieldByName(QStringLiteral("blockchain")).Size(), 80);
    }
    // Widening must keep the stored proof; docvers holds just the one row inserted above.
    EXPECT_EQ(archive->Connection().ExecSQLScalar(QStringLiteral("SELECT blockchain FROM docvers")).toString(),
              QStringLiteral("ixa:v1"));
    archive->Close();
}

// The lambda turns the parameter into a readable test name ending in /MariaDB or /Firebird. It
// calls everything but MariaDB "Firebird", so another engine in the list needs a name of its own:
// GoogleTest does not accept duplicates.
INSTANTIATE_TEST_SUITE_P(Engines, BlockchainRepairOnEngine, ::testing::Values(test::Engine::MariaDB, test::Engine::Firebird),
                         [](const auto& info) { return info.param == test::Engine::MariaDB ? "MariaDB" : "Firebird"; });

}  // namespace
}  // namespace zv
