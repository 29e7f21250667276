// Units: archive_db_upgrade, appl_upgrade

#include <gtest/gtest.h>

#include <QFileInfo>

#include "archive/archive_db.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/res_text.h"
#include "tests/archive/archive_support.h"
#include "tests/archive/old_archive_support.h"

namespace zv {
namespace {

using test::Engine;
using test::OldArchiveLayout;

const QString kIncomplete = QStringLiteral(
    "(Ein bereits vorhandenes Feld deutet auf ein zuvor unvollständiges Datenbankupdate hin. Klicken Sie dann bitte "
    "auf \"Ignorieren\".)");

// An old archive on the engine with an application database, opened through the conversion.
class UpgradePlace {
public:
    explicit UpgradePlace(Engine engine, bool withApplDB = true) : place(engine)
    {
        if (withApplDB)
            place.openApplDB();
    }
    bool make(const OldArchiveLayout& layout)
    {
        if (!place.ready())
            return false;
        test::MakeOldArchive(place, layout);
        return !::testing::Test::HasFatalFailure();
    }
    // Opens the archive; the error it raised, empty when it opened.
    QString open() { return test::errorOf([this] { archive->Open(); }); }

    // Reads from the archive's database while it is closed.
    template <typename F>
    auto onDatabase(F read)
    {
        const auto db = place.archive();
        db->Connect(true);
        return read(db->Connection());
    }
    QStringList columns(const char* table)
    {
        return onDatabase([table](TFDConnection& c) {
            QStringList names;
            for (const QString& name : c.GetFieldNames(QLatin1String(table)))
                names << name.toLower();
            return names;
        });
    }
    bool hasTable(const char* table)
    {
        return onDatabase([table](TFDConnection& c) {
            return c.GetTableNames().contains(QLatin1String(table), Qt::CaseInsensitive);
        });
    }
    QString value(const QString& sql)
    {
        return onDatabase([&sql](TFDConnection& c) { return c.ExecSQLScalar(sql).toString(); });
    }
    QString storedVersion() { return value(QStringLiteral("SELECT optvalue FROM dboption WHERE optname='DBVersion'")); }
    void exec(const QString& sql)
    {
        onDatabase([&sql](TFDConnection& c) { return c.ExecSQL(sql); });
    }

    test::ArchivePlace place;
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

// ---------------------------------------------------------------- whole conversions

struct ConversionCase {
    Engine engine;
    int version;
    int maximum;
};

void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << test::engineName(c.engine).toStdString() << " version " << c.version;
}

class ArchiveConversion : public ::testing::TestWithParam<ConversionCase> {};

// Each version gets the layout of the current one, its documents the store mode by their type,
// its to-dos the scheduler, and the protocol says what happened; the option table of versions up
// to 8 is rebuilt, the key of docvers added where the engine can.
TEST_P(ArchiveConversion, ReachesTheCurrentLayout)
{
    const ConversionCase& c = GetParam();
    UpgradePlace p(c.engine);
    ASSERT_TRUE(p.make({c.version}));
    p.place.ui.answer(mrOk);
    if (c.version <= 10)
        p.place.ui.answer(mrOk);  // the notice on file attributes
    ASSERT_EQ(p.open().toStdString(), "");

    EXPECT_EQ(p.archive->DBVersion(), kArchiveDBVersion);
    auto& ui = p.place.ui;
    const TaskDialogRequest& question = ui.dialogs().at(0);
    EXPECT_EQ(question.title, QStringLiteral("Neues Datenbankformat."));
    EXPECT_TRUE(question.text.startsWith(QStringLiteral("Die Archivdatenbank \"%1\" wird jetzt").arg(p.place.fileName)));
    EXPECT_EQ(question.type, TMsgDlgType::mtWarning);
    EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbCancel);
    EXPECT_EQ(question.helpContext, 501);
    EXPECT_EQ(question.customCaptions, QStringList{QStringLiteral("Update")});
    if (c.version <= 10) {
        ASSERT_EQ(ui.dialogs().size(), 2u);
        EXPECT_EQ(ui.dialogs()[1].title, QStringLiteral("Dateiattribute aktualisieren"));
        EXPECT_TRUE(ui.dialogs()[1].text.startsWith(QStringLiteral("Die Datei-Cheksumme ermöglicht")));
        EXPECT_TRUE(ui.dialogs()[1].text.contains(QStringLiteral("Indexierung.\n\nFühren Sie bitte")));
        EXPECT_EQ(ui.dialogs()[1].helpContext, 5500);
    } else {
        EXPECT_EQ(ui.dialogs().size(), 1u);
    }
    ASSERT_EQ(ui.progressWindows().size(), 1u);
    const auto& progress = *ui.progressWindows()[0];
    EXPECT_EQ(progress.request.maximum, c.maximum);
    EXPECT_EQ(progress.positions.back(), c.maximum);
    EXPECT_EQ(progress.request.topText, QStringLiteral("Aktualisiere ") + QFileInfo(p.place.fileName).fileName());
    EXPECT_EQ(progress.captions, QStringList{QStringLiteral("Update: aktualisiere Archivdatenbank...")});
    p.archive->Close();

    EXPECT_EQ(p.storedVersion(), QStringLiteral("16"));
    const QStringList document = p.columns("document");
    for (const char* column : {"combincnt", "filehashmd5", "receiptdate", "rtftext", "storemode", "contactguid",
                               "blockchain"}) {
        EXPECT_TRUE(document.contains(QLatin1String(column))) << column;
        EXPECT_TRUE(p.columns("docarch").contains(QLatin1String(column))) << column;
        EXPECT_TRUE(p.columns("doctrash").contains(QLatin1String(column))) << column;
    }
    EXPECT_TRUE(p.columns("doctrash").contains(QStringLiteral("deletedate")));
    for (const char* column : {"combincnt", "mcafterpost", "filehashmd5", "receiptdate", "storemode", "contactguid",
                               "blockchain", "rtftext"})
        EXPECT_TRUE(p.columns("fldtempl").contains(QLatin1String(column))) << column;
    for (const char* column : {"uniqueval", "styleex", "comment", "multiselect", "seceditable"})
        EXPECT_TRUE(p.columns("docfld").contains(QLatin1String(column))) << column;
    for (const char* column : {"notes", "cmdusage", "filehashmd5", "blockchain"})
        EXPECT_TRUE(p.columns("docvers").contains(QLatin1String(column))) << column;
    EXPECT_TRUE(p.columns("docaudit").contains(QStringLiteral("attrchange")));
    EXPECT_TRUE(p.columns("tmpsystask").contains(QStringLiteral("lockedby")));
    EXPECT_TRUE(p.columns("dboption").contains(QStringLiteral("optvalueex")));
    for (const char* table : {"doccombin", "history", "itemrecognition"})
        EXPECT_TRUE(p.hasTable(table)) << table;

    const bool keyAdded = c.engine != Engine::SQLite || c.version > 11;
    const QStringList key =
        p.onDatabase([](TFDConnection& db) { return db.GetKeyFieldNames(QStringLiteral("docvers")); });
    EXPECT_EQ(key.contains(QStringLiteral("docid"), Qt::CaseInsensitive), keyAdded);
    const bool keyLogged = !ui.errorLogLines().filter(QStringLiteral("DB-Update, docvers ADD PRIMERY KEY: ")).isEmpty();
    EXPECT_EQ(keyLogged, !keyAdded);

    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM history WHERE protocol='Neues Datenbankformat. DBVersion "
                                     "%1 -> 16'")
                          .arg(c.version)),
              QStringLiteral("1"));
    if (c.version <= 12) {
        EXPECT_EQ(p.value(QStringLiteral("SELECT storemode FROM document WHERE docid=1")), QStringLiteral("D"));
        EXPECT_EQ(p.value(QStringLiteral("SELECT storemode FROM document WHERE docid=2")), QStringLiteral("L"));
        EXPECT_EQ(p.value(QStringLiteral("SELECT storemode FROM docarch WHERE docid=3")), QStringLiteral("L"));
    }
    const QString receiptDates =
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE receiptdate IS NOT NULL AND receiptdate=createdate");
    const QString filled = c.version <= 10 ? QStringLiteral("2") : QStringLiteral("0");
    EXPECT_EQ(p.value(receiptDates.arg(QStringLiteral("document"))), filled);
    EXPECT_EQ(p.value(receiptDates.arg(QStringLiteral("docarch"))), c.version <= 10 ? QStringLiteral("1") : QString("0"));
    const int todos = p.place.applDB.Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM scheduler")).toInt();
    EXPECT_EQ(todos, c.version <= 14 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, ArchiveConversion,
    ::testing::Values(ConversionCase{Engine::SQLite, 7, 83}, ConversionCase{Engine::SQLite, 11, 45},
                      ConversionCase{Engine::SQLite, 13, 36}, ConversionCase{Engine::SQLite, 15, 1},
                      ConversionCase{Engine::MariaDB, 5, 108}, ConversionCase{Engine::MariaDB, 8, 74},
                      ConversionCase{Engine::MariaDB, 13, 36}, ConversionCase{Engine::Firebird, 6, 91},
                      ConversionCase{Engine::Firebird, 12, 42}));

}  // namespace
}  // namespace zv
