// Units: archive_db_upgrade, appl_upgrade

#include <gtest/gtest.h>

#include <QFileInfo>

#include "archive/archive_db.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/res_text.h"
#include "tests/archive/archive_support.h"
#include "tests/archive/old_archive_support.h"

namespace zv {
namespace {

using test::Engine;
using test::OldArchiveLayout;

// The hint that closes the error dialog of a tolerant step. The test compares it with endsWith
// after a blank line, so it has to match up to the closing bracket; the exception raised on Cancel
// carries the same message without it.
const QString kIncomplete = QStringLiteral(
    "(Ein bereits vorhandenes Feld deutet auf ein zuvor unvollständiges Datenbankupdate hin. Klicken Sie dann bitte "
    "auf \"Ignorieren\".)");

// An old archive on the engine with an application database, opened through the conversion.
class UpgradePlace {
public:
    // With withApplDB false the application database stays closed, which is how a test reaches the
    // refusal for an unconnected one. The other cases need it open, because the conversion moves
    // old to-dos into its scheduler table.
    explicit UpgradePlace(Engine engine, bool withApplDB = true) : place(engine)
    {
        if (withApplDB)
            place.openApplDB();
    }
    // False means the test must stop. A fatal assertion inside MakeOldArchive only leaves that
    // helper, so HasFatalFailure carries it out to the caller, where ASSERT_TRUE(p.make(...)) ends
    // the test before open() works on a half-made archive.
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
        // A second archive object on the same place, joined with Connect and not with Open,
        // because Open would start the conversion; this way a test can read or change the old
        // layout before it. The object dies when the call returns, so read has to hand back plain
        // values and nothing that still points into the connection or a query.
        const auto db = place.archive();
        db->Connect(true);
        return read(db->Connection());
    }
    // The names come back in lower case, whatever case the engine reports, so callers search with
    // lower-case literals and a plain contains. The order is kept, and two lists taken before and
    // after a failed run are equal only if no column came, went or moved.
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
    // A NULL and an empty text both end as an empty string, which equals QString(). Where the
    // difference between an empty value and no row at all matters, use texts(), which gives one
    // entry per row.
    QString value(const QString& sql)
    {
        return onDatabase([&sql](TFDConnection& c) { return c.ExecSQLScalar(sql).toString(); });
    }
    // The first column of every row, as stored.
    QStringList texts(const QString& sql)
    {
        return onDatabase([&sql](TFDConnection& c) {
            TFDQuery query(&c);
            QStringList values;
            for (query.Open(sql); !query.Eof(); query.Next())
                values << query.Fields(0).AsString();
            return values;
        });
    }
    // Gives -1 when the table has no such column, so a comparison with an expected width also
    // fails for an absent column.
    int columnSize(const char* table, const char* column)
    {
        return onDatabase([table, column](TFDConnection& c) {
            for (const TFDFieldDef& def : c.GetFieldDefs(QLatin1String(table))) {
                if (def.Name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                    return def.Size;
            }
            return -1;
        });
    }
    // The version written in the database, in contrast to DBVersion() of the archive object. After
    // a refused or failed run it shows what is really stored, and it can be read although the
    // archive itself is closed.
    QString storedVersion() { return value(QStringLiteral("SELECT optvalue FROM dboption WHERE optname='DBVersion'")); }
    // Changes the database behind the archive's back: before open() to prepare a broken or unusual
    // old state, or after Close() to try out the converted one.
    void exec(const QString& sql)
    {
        onDatabase([&sql](TFDConnection& c) { return c.ExecSQL(sql); });
    }

    // The order of these two members matters: archive is made by calling place.archive(), so place
    // has to be built first. Destruction runs the other way round, and the archive goes before the
    // place it came from.
    test::ArchivePlace place;
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

// ---------------------------------------------------------------- whole conversions

struct ConversionCase {
    Engine engine;
    OldArchiveLayout layout;
    // The expected maximum of the main progress bar. In the cases listed it depends on the
    // starting version alone, not on the engine or the extra columns: 13 gives 36 on SQLite and on
    // MariaDB. The difference between two neighbours is the share of one version, so 13 with 36
    // and 14 with 27 leave 9 for the step from 13 to 14. A step added to the conversion raises the
    // number of every older version.
    int maximum;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter of a
// failed case. A MariaDB case of version 13 with the blockchain flag prints the engine name
// followed by " version 13 with blockchain"; the flags show only where they differ from the usual
// layout.
void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << test::engineName(c.engine).toStdString() << " version " << c.layout.version;
    if (c.layout.blockchain)
        *os << " with blockchain";
    if (c.layout.rtfText)
        *os << " with rtftext";
    if (!c.layout.docArch)
        *os << " without docarch";
}

// The fixture holds no state; each case builds its own UpgradePlace, so no archive or queued
// answer passes from one case to the next.
class ArchiveConversion : public ::testing::TestWithParam<ConversionCase> {};

// Each version gets the layout of the current one, its documents the store mode by their type,
// its to-dos the scheduler, and the protocol says what happened; the option table of versions up
// to 8 is rebuilt, the key of docvers added where the engine can.
TEST_P(ArchiveConversion, ReachesTheCurrentLayout)
{
    const ConversionCase& c = GetParam();
    const int version = c.layout.version;
    UpgradePlace p(c.engine);
    ASSERT_TRUE(p.make(c.layout));
    // Answers are queued before open() and used up in the order in which the dialogs appear. The
    // first belongs to the question whether to convert, so the number queued has to fit the number
    // of dialogs the starting version brings.
    p.place.ui.answer(mrOk);
    if (version <= 10)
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
    if (version <= 10) {
        // Has to be fatal, because the lines below index the second dialog directly.
        ASSERT_EQ(ui.dialogs().size(), 2u);
        EXPECT_EQ(ui.dialogs()[1].title, QStringLiteral("Dateiattribute aktualisieren"));
        EXPECT_TRUE(ui.dialogs()[1].text.startsWith(QStringLiteral("Die Datei-Cheksumme ermöglicht")));
        EXPECT_TRUE(ui.dialogs()[1].text.contains(QStringLiteral("Indexierung.\n\nFühren Sie bitte")));
        EXPECT_EQ(ui.dialogs()[1].helpContext, 5500);
    } else {
        EXPECT_EQ(ui.dialogs().size(), 1u);
    }
    // Archives up to version 14 copy their old protocol with a window of its own.
    ASSERT_EQ(ui.progressWindows().size(), version <= 14 ? 2u : 1u);
    if (version <= 14) {
        // The main window opens first and has index 0, the copy window index 1. Its maximum of 2
        // fits the two old protocol rows that copiedRows finds in history further down.
        const auto& copy = *ui.progressWindows()[1];
        EXPECT_EQ(copy.request.topText, QStringLiteral("Protokoll verschieben"));
        EXPECT_EQ(copy.request.bottomText, QStringLiteral("docprtcl => history"));
        EXPECT_EQ(copy.maximum, 2);
    }
    const auto& progress = *ui.progressWindows()[0];
    EXPECT_EQ(progress.request.maximum, c.maximum);
    // The bar has to end exactly at its maximum, so the conversion must count a step even where it
    // has nothing to do; otherwise cases with the same version but different layouts could not
    // share one number.
    EXPECT_EQ(progress.positions.back(), c.maximum);
    EXPECT_EQ(progress.request.topText, QStringLiteral("Aktualisiere ") + QFileInfo(p.place.fileName).fileName());
    EXPECT_EQ(progress.captions, QStringList{QStringLiteral("Update: aktualisiere Archivdatenbank...")});
    // From here on the checks read through fresh connections, so they see what the conversion
    // stored and not what the archive object holds in memory. Anything asked of the open archive,
    // such as DBVersion(), comes before this line.
    p.archive->Close();

    // The 16 is written out here and in the history text below, while the check on the open
    // archive uses kArchiveDBVersion. When the version rises, the literals have to be changed by
    // hand.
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

    // True where docid ends up in the key of docvers: on the server engines for every starting
    // version, on SQLite only from version 12 on. SQLite with version 11 gives false, with 13
    // true; MariaDB with 5 gives true. The error log has to agree: a line about the key is
    // expected exactly when the key was not added, and the conversion finishes in either case.
    const bool keyAdded = c.engine != Engine::SQLite || version > 11;
    const QStringList key =
        p.onDatabase([](TFDConnection& db) { return db.GetKeyFieldNames(QStringLiteral("docvers")); });
    EXPECT_EQ(key.contains(QStringLiteral("docid"), Qt::CaseInsensitive), keyAdded);
    const bool keyLogged = !ui.errorLogLines().filter(QStringLiteral("DB-Update, docvers ADD PRIMERY KEY: ")).isEmpty();
    EXPECT_EQ(keyLogged, !keyAdded);

    // Counting instead of merely finding the row also catches an entry written twice. For version
    // 9 the text searched for ends in "DBVersion 9 -> 16".
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM history WHERE protocol='Neues Datenbankformat. DBVersion "
                                     "%1 -> 16'")
                          .arg(version)),
              QStringLiteral("1"));
    // The number of rows expected in docarch: one where the old layout had the table, none where
    // the conversion has to create it.
    const int archived = c.layout.docArch ? 1 : 0;
    if (version <= 12) {
        EXPECT_EQ(p.value(QStringLiteral("SELECT storemode FROM document WHERE docid=1")), QStringLiteral("D"));
        EXPECT_EQ(p.value(QStringLiteral("SELECT storemode FROM document WHERE docid=2")), QStringLiteral("L"));
        // QStringList(archived, "L") is a list of that many entries: {"L"} for one archived
        // document, and an empty list for a docarch the conversion created, which must not hold
        // rows.
        EXPECT_EQ(p.texts(QStringLiteral("SELECT storemode FROM docarch")), QStringList(archived, QStringLiteral("L")));
    }
    // Counts the rows whose receipt date was taken from the creation date. Up to version 10 these
    // are both documents and the archived one, if there is one. Later versions must give 0, so the
    // fill-in may not run for them.
    const QString receiptDates =
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE receiptdate IS NOT NULL AND receiptdate=createdate");
    EXPECT_EQ(p.value(receiptDates.arg(QStringLiteral("document"))), QString::number(version <= 10 ? 2 : 0));
    EXPECT_EQ(p.value(receiptDates.arg(QStringLiteral("docarch"))), QString::number(version <= 10 ? archived : 0));
    if (!archived) {
        // Made from the document columns of the time; on SQLite its full-text companion follows it.
        EXPECT_TRUE(p.columns("docarch").contains(QStringLiteral("applname")));
        if (c.engine == Engine::SQLite) {
            // The row goes into docarch alone. That MATCH then finds docid 4 in docarchfts proves
            // that the created table keeps its full-text companion up to date without a separate
            // write.
            p.exec(QStringLiteral("INSERT INTO docarch (docid, applname, name) VALUES (4, 'Word', 'Angebot')"));
            EXPECT_EQ(p.value(QStringLiteral("SELECT docid FROM docarchfts WHERE docarchfts MATCH 'Angebot'")),
                      QStringLiteral("4"));
        }
    }

    // The field rows of the added columns, and the old data brought to the current rules.
    const QStringList fieldNames = p.texts(QStringLiteral("SELECT fieldname FROM docfld"));
    for (const char* field : {"combincnt", "filehashmd5", "receiptdate", "storemode", "contactguid", "blockchain"})
        EXPECT_TRUE(fieldNames.contains(QLatin1String(field))) << field;
    // Column and field name go into the SQL text in one arg call, since a column name cannot be a
    // bound parameter. Only fixed names from this test may be passed, as nothing is escaped.
    const auto fieldValue = [&p](const char* column, const char* field) {
        return p.value(QStringLiteral("SELECT %1 FROM docfld WHERE fieldname='%2'")
                           .arg(QLatin1String(column), QLatin1String(field)));
    };
    if (version <= 12) {
        // Here the case counts: texts() gives the names as stored, unlike columns(), and contains
        // compares exactly. "ApplName" has to be gone and "applname" there, so a row added beside
        // the old one would fail as well.
        EXPECT_TRUE(fieldNames.contains(QStringLiteral("applname")) && !fieldNames.contains(QStringLiteral("ApplName")))
            << fieldNames.join(u' ').toStdString();
        const QStringList idNames = p.texts(QStringLiteral("SELECT idname FROM identno"));
        EXPECT_TRUE(idNames.contains(QStringLiteral("docid")) && !idNames.contains(QStringLiteral("DocID")));
        EXPECT_EQ(p.texts(QStringLiteral("SELECT itmname FROM itemlists")), QStringList{QStringLiteral("ablage")});
    }
    if (version <= 10) {
        // Compared as stored, with the placeholder in braces still unresolved.
        EXPECT_EQ(fieldValue("caption", "lastremark"), QStringLiteral("{resstr:rsdfcFileHash}"));
        EXPECT_EQ(fieldValue("uniqueval", "name"), QStringLiteral("F"));
    }
    // Only the MariaDB case gets here, since SQLite fails on version 5 at the first dropped
    // column. An empty secvisible or seceditable is expected beside the "(Nobody)" of other
    // fields, which shows that the restriction is set for particular fields and not for the whole
    // table.
    if (version == 5) {
        for (const char* column : {"dbedittabsh", "accessrights", "visible"})
            EXPECT_FALSE(p.columns("docfld").contains(QLatin1String(column))) << column;
        EXPECT_EQ(fieldValue("zecase", "name"), QStringLiteral("0"));
        EXPECT_EQ(fieldValue("secvisible", "template"), QStringLiteral("(Nobody)"));
        EXPECT_EQ(fieldValue("secvisible", "name"), QString());
        EXPECT_EQ(fieldValue("seceditable", "docid"), QStringLiteral("(Nobody)"));
        EXPECT_EQ(fieldValue("seceditable", "name"), QString());
        const std::pair<const char*, const char*> templates[] = {
            {"SearchEx.Rechnungen", "SEARCHEX"}, {"ReplaceValues.Kunde", "REPLACE"}, {"Standard", "DOC"}, {"Eigene", ""}};
        // Comparing the whole list also proves that the template exists exactly once. For "Eigene"
        // the expected list holds one empty text; had the conversion lost the row, the list would
        // be empty and the check would fail, while value() could not tell the two apart.
        for (const auto& [name, type] : templates)
            EXPECT_EQ(p.texts(QStringLiteral("SELECT templatetype FROM fldtempl WHERE templatename='%1'").arg(QLatin1String(name))),
                      QStringList{QLatin1String(type)})
                << name;
        EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM fldtempl WHERE templatename='Default'")),
                  QStringLiteral("0"));
    }
    EXPECT_FALSE(p.hasTable("INDEXER"));
    // The old protocol table outlives the copying of its rows into history, and it too has to have
    // the later columns and widths.
    if (version <= 14) {
        for (const char* column : {"groupguid", "prtcltype", "ixavers", "filehashmd5", "revision"})
            EXPECT_TRUE(p.columns("docprtcl").contains(QLatin1String(column))) << column;
        EXPECT_EQ(p.columnSize("docprtcl", "username"), 60);
        EXPECT_EQ(p.columnSize("docprtcl", "protocol"), 254);
    }
    // The old protocol's rows with their users and dates.
    const QString copied = QStringLiteral("SELECT COUNT(*) FROM history WHERE (username='meier' AND createdate=:d1) "
                                          "OR (username='huber' AND createdate=:d2)");
    // The two dates are bound in the order of :d1 and :d2, the second one day after the first, so
    // no engine-specific date format is needed. Each user is paired with his own date, and a copy
    // that mixed up the rows would not reach 2.
    const int copiedRows = p.onDatabase([&copied](TFDConnection& db) {
        return db.ExecSQLScalar(copied, QVariantList{test::kOldCreateDate, test::kOldCreateDate.addDays(1)}).toInt();
    });
    EXPECT_EQ(copiedRows, version <= 14 ? 2 : 0);
    // The scheduler table lies in the application database, not in the archive, hence the other
    // connection. Up to version 14 the one old to-do has to arrive there; version 15 must add
    // nothing.
    const int todos = p.place.applDB.Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM scheduler")).toInt();
    EXPECT_EQ(todos, version <= 14 ? 1 : 0);
}

// SQLite starts at version 7, because 5 and 6 cannot be converted on it; MariaDB and Firebird
// cover those two. A plain {7} sets only the version, and designated initializers name the flags
// that differ.
INSTANTIATE_TEST_SUITE_P(
    Versions, ArchiveConversion,
    ::testing::Values(ConversionCase{Engine::SQLite, {7}, 83}, ConversionCase{Engine::SQLite, {9}, 67},
                      ConversionCase{Engine::SQLite, {10}, 63}, ConversionCase{Engine::SQLite, {11}, 45},
                      ConversionCase{Engine::SQLite, {13}, 36}, ConversionCase{Engine::SQLite, {15}, 1},
                      ConversionCase{Engine::SQLite, {.version = 7, .docArch = false}, 83},
                      ConversionCase{Engine::SQLite, {.version = 12, .blockchain = true}, 42},
                      ConversionCase{Engine::SQLite, {.version = 12, .rtfText = true}, 42},
                      ConversionCase{Engine::MariaDB, {5}, 108}, ConversionCase{Engine::MariaDB, {8}, 74},
                      ConversionCase{Engine::MariaDB, {13}, 36},
                      ConversionCase{Engine::MariaDB, {.version = 13, .blockchain = true}, 36},
                      ConversionCase{Engine::MariaDB, {14}, 27}, ConversionCase{Engine::Firebird, {6}, 91},
                      ConversionCase{Engine::Firebird, {12}, 42}),
    // The engine in the name puts the server cases under the "server" label.
    [](const ::testing::TestParamInfo<ConversionCase>& info) {
        // GoogleTest requires unique names. The index provides that where engine and version
        // repeat: the two MariaDB cases of version 13 end in "_11" and "_12".
        return test::engineName(info.param.engine).toStdString() + "_" + std::to_string(info.index);
    });

// ---------------------------------------------------------------- refusals and failures

// SQLite drops no column and changes no column type: version 5 fails at its first drop, version 6
// at the retype of the old protocol, after many columns were added; the transaction takes every
// step back and the archive stays closed.
TEST(ArchiveConversionOnSQLite, DropAndRetypeFailAndRollBack)
{
    struct Case {
        int version;
        const char* error;
    } const cases[] = {
        {5, "In SQLite können keine Felder gelöscht werden (SQL \"DROP COLUMN\")."},
        {6, "\"ALTER TABLE docprtcl ALTER COLUMN userna"},
    };
    for (const Case& c : cases) {
        UpgradePlace p(Engine::SQLite);
        ASSERT_TRUE(p.make({c.version}));
        // The three tables are recorded before the run and compared whole afterwards, so a column
        // left behind by the rollback shows up without being named here.
        const QStringList fieldsBefore = p.columns("docfld");
        const QStringList documentBefore = p.columns("document");
        const QStringList protocolBefore = p.columns("docprtcl");
        p.place.ui.answer(mrOk);
        const QString error = p.open();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        EXPECT_FALSE(p.archive->GetConnected());
        EXPECT_EQ(p.storedVersion(), QString::number(c.version));
        EXPECT_EQ(p.columns("docfld"), fieldsBefore);
        EXPECT_EQ(p.columns("document"), documentBefore);
        EXPECT_EQ(p.columns("docprtcl"), protocolBefore);
        // A finished conversion has both this table and the optvalueex column. Their absence shows
        // that tables created on the way are taken back as well as added columns.
        EXPECT_FALSE(p.hasTable("tmpsystask"));
        EXPECT_FALSE(p.columns("dboption").contains(QStringLiteral("optvalueex")));
    }
}

// Nothing changes when the user declines, enters a wrong administrator password or no
// application database of version 10 or higher is connected; a version below 5 is refused after
// the checks, the empty note table dropped by then.
TEST(ArchiveConversionRefused, BeforeAnyStep)
{
    {
        UpgradePlace p(Engine::SQLite);
        ASSERT_TRUE(p.make({13}));
        p.place.ui.answer(mrCancel);
        EXPECT_EQ(p.open(), QStringLiteral("Datenbank \"%1\" hat veraltetes Format.").arg(p.place.fileName));
        EXPECT_EQ(p.storedVersion(), QStringLiteral("13"));
        // No progress window means that the refusal came before the first step, not after a
        // rollback.
        EXPECT_TRUE(p.place.ui.progressWindows().empty());
    }
    {
        UpgradePlace p(Engine::SQLite);
        ASSERT_TRUE(p.make({13}));
        p.place.config.SetAdminPass(QStringLiteral("Chef1"));
        // Three dialogs take part, in this order: the question is accepted, the password entered,
        // the refusal confirmed. A set administrator password also changes the question itself:
        // its type becomes mtCustom and its text ends with the line on administrator rights. The
        // error is the same as after declining.
        p.place.ui.answer(mrOk);
        p.place.ui.answerPassword(QStringLiteral("falsch"));
        p.place.ui.answer(mrOk);  // access denied
        EXPECT_EQ(p.open(), QStringLiteral("Datenbank \"%1\" hat veraltetes Format.").arg(p.place.fileName));
        const TaskDialogRequest& question = p.place.ui.dialogs().at(0);
        EXPECT_EQ(question.type, TMsgDlgType::mtCustom);
        EXPECT_TRUE(question.text.endsWith(QStringLiteral("\nFür diese Funktion benötigen Sie Administrator-Rechte.")));
        EXPECT_EQ(p.storedVersion(), QStringLiteral("13"));
        EXPECT_TRUE(p.hasTable("docprtcl"));

        // The right password, compared without case, lets the conversion run.
        p.place.ui.answer(mrOk);
        // The same archive object is opened a second time, so a refusal must leave it in a state
        // from which Open can start again.
        p.place.ui.answerPassword(QStringLiteral("chef1"));
        EXPECT_EQ(p.open(), QString());
        EXPECT_EQ(p.archive->DBVersion(), kArchiveDBVersion);
    }
    {
        UpgradePlace p(Engine::SQLite, false);
        ASSERT_TRUE(p.make({13}));
        // Still needed although the run is refused: the question comes before the check of the
        // application database.
        p.place.ui.answer(mrOk);
        EXPECT_EQ(p.open(), QStringLiteral("Anwendungsdatenbank: Die Datenbank ist nicht verbunden."));
        EXPECT_EQ(p.storedVersion(), QStringLiteral("13"));
    }
    {
        UpgradePlace p(Engine::SQLite);
        // The last value is the number of note documents; 0 makes a docblobs table without rows,
        // which is dropped without a warning. That drop stays even though the version is refused
        // afterwards, which is why the checks below look at the columns of document and the stored
        // version for an unchanged archive.
        ASSERT_TRUE(p.make({4, false, false, 0}));
        const QStringList documentBefore = p.columns("document");
        p.place.ui.answer(mrOk);
        EXPECT_EQ(p.open(), QStringLiteral("TArchiveDB.ConvertOldDB invalid OldDBVersion"));
        EXPECT_FALSE(p.hasTable("docblobs"));
        EXPECT_EQ(p.columns("document"), documentBefore);
        EXPECT_EQ(p.storedVersion(), QStringLiteral("4"));
    }
}

// Note documents of the old table are no longer supported: only Ignore goes on (the table
// stays), any other answer leaves the archive unconverted and closed. The request to call the
// support is left out while no number is set.
TEST(ArchiveConversionNoteDocuments, OnlyIgnoreGoesOn)
{
    struct Case {
        int answer;
        const char* phone;
        const char* request;
    } const cases[] = {
        {mrCancel, "+49 30 1234567", "\nRufen Sie bitte den Support unter +49 30 1234567 an."},
        {mrIgnore, "", ""},
    };
    for (const auto& [answer, phone, request] : cases) {
        UpgradePlace p(Engine::SQLite);
        ASSERT_TRUE(p.make({15, false, false, 2}));
        p.place.config.MakerSupportPhone = QString::fromUtf8(phone);
        p.place.ui.answer(mrOk);
        // Goes to the warning about the note documents, the second dialog after the conversion
        // question; hence at(1) below.
        p.place.ui.answer(answer);
        const QString error = p.open();
        const TaskDialogRequest& warning = p.place.ui.dialogs().at(1);
        EXPECT_EQ(warning.title, QStringLiteral("Inkompatibilität"));
        // The 2 in the text is the count given to make. The request is appended directly and
        // brings its own line break, so without a phone number the text ends at the sentence
        // before it.
        EXPECT_EQ(warning.text,
                  QStringLiteral("Das Archiv beinhaltet 2 Notiz-Dokumente, die in der Tabelle docblobs gespeichert "
                                 "sind.\nDiese Tabelle wird nicht mehr unterstützt. Die Daten müssen in die "
                                 "Haupttabelle übertragen werden.") +
                      QString::fromUtf8(request));
        EXPECT_EQ(warning.type, TMsgDlgType::mtWarning);
        EXPECT_EQ(warning.defaultButton, TMsgDlgBtn::mbCancel);
        EXPECT_EQ(warning.helpContext, 9);
        EXPECT_TRUE(p.hasTable("docblobs"));
        if (answer == mrIgnore) {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(p.archive->DBVersion(), kArchiveDBVersion);
        } else {
            // Differs from the message for a declined question, although here too no step was
            // begun: no progress window opened and the version stays 15.
            EXPECT_EQ(error, QStringLiteral("Archivdatenbank wurde nicht vollständig konvertiert."));
            EXPECT_TRUE(p.place.ui.progressWindows().empty());
            EXPECT_EQ(p.storedVersion(), QStringLiteral("15"));
        }
    }
}

// An archive whose users had made a date column "receiptdate" keeps it: no column is added and
// no receipt date filled in, while the bar still ends at its maximum.
TEST(ArchiveConversionReceiptDate, ExistingColumnIsLeftAsItIs)
{
    UpgradePlace p(Engine::SQLite);
    ASSERT_TRUE(p.make({10, true}));
    p.place.ui.answer(mrOk);
    p.place.ui.answer(mrOk);
    ASSERT_EQ(p.open(), QString());
    EXPECT_EQ(p.place.ui.dialogs().size(), 2u);
    // The same 63 as for a version 10 archive without the column: steps that are left out still
    // move the bar.
    EXPECT_EQ(p.place.ui.progressWindows().at(0)->positions.back(), 63);
    p.archive->Close();
    // Both documents and the archived one keep NULL. In the ordinary version 10 case the same
    // three rows receive their creation date, so this proves that the fill-in was skipped and not
    // just the adding of the column.
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM document WHERE receiptdate IS NULL")), QStringLiteral("2"));
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM docarch WHERE receiptdate IS NULL")), QStringLiteral("1"));
}

// A "receiptdate" that holds no date and time is pointed out; the conversion goes on around it.
TEST(ArchiveConversionReceiptDateOnServer, ColumnOfAnotherTypeIsPointedOut)
{
    UpgradePlace p(Engine::MariaDB);
    ASSERT_TRUE(p.make({10, true}));
    // Needs a server engine, since SQLite cannot change the type of a column. The three answers
    // below go to the question, the warning about this column and the notice on file attributes,
    // in that order.
    p.exec(QStringLiteral("ALTER TABLE document MODIFY receiptdate VARCHAR(20)"));
    p.place.ui.answer(mrOk);
    p.place.ui.answer(mrOk);
    p.place.ui.answer(mrOk);
    ASSERT_EQ(p.open(), QString());
    ASSERT_EQ(p.place.ui.dialogs().size(), 3u);
    const TaskDialogRequest& warning = p.place.ui.dialogs()[1];
    EXPECT_EQ(warning.title, QStringLiteral("Update"));
    EXPECT_EQ(warning.text, QStringLiteral("Im Archiv ist bereits ein Datenfeld receiptdate vorhanden. Dieses muss vom "
                                           "Typ \"Datum und Zeit\" sein.\nBitte korrigieren Sie das Feld."));
    EXPECT_EQ(warning.type, TMsgDlgType::mtWarning);
    EXPECT_EQ(warning.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}));
    EXPECT_EQ(warning.helpContext, 8000);
    EXPECT_EQ(p.archive->DBVersion(), kArchiveDBVersion);
}

// A column an earlier, broken run added makes its tolerant step fail: the error dialog offers
// Cancel, which takes the SQLite transaction back, and Ignore, which goes on without the step.
TEST(ArchiveConversionTolerantSteps, CancelRollsBackIgnoreGoesOn)
{
    for (const int answer : {mrCancel, mrIgnore}) {
        UpgradePlace p(Engine::SQLite);
        ASSERT_TRUE(p.make({13}));
        // Placed in the middle of the run on purpose: docaudit.attrchange and the contactguid of
        // document and docarch are added before this step, that of doctrash after it. Cancel
        // therefore has earlier columns to take back, and Ignore has a later one to reach.
        p.exec(QStringLiteral("ALTER TABLE fldtempl ADD contactguid VARCHAR(38)"));
        p.place.ui.answer(mrOk);
        p.place.ui.answer(answer);
        const QString error = p.open();
        const TaskDialogRequest& dialog = p.place.ui.dialogs().at(1);
        EXPECT_TRUE(dialog.text.startsWith(QStringLiteral("Fehler beim Ausführen von \"ALTER TABLE fldtempl ADD")));
        EXPECT_TRUE(dialog.text.endsWith(QStringLiteral("\n\n") + kIncomplete));
        EXPECT_EQ(dialog.type, TMsgDlgType::mtError);
        EXPECT_EQ(dialog.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbIgnore}));
        if (answer == mrCancel) {
            // The exception carries only the part before the first blank line; the hint about
            // Ignore belongs to the dialog and would make no sense once the run has ended.
            EXPECT_EQ(error, dialog.text.left(dialog.text.indexOf(QStringLiteral("\n\n"))));
            EXPECT_EQ(p.storedVersion(), QStringLiteral("13"));
            EXPECT_FALSE(p.columns("document").contains(QStringLiteral("contactguid")));
            EXPECT_FALSE(p.columns("docaudit").contains(QStringLiteral("attrchange")));
        } else {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(p.storedVersion(), QStringLiteral("16"));
            EXPECT_TRUE(p.columns("doctrash").contains(QStringLiteral("contactguid")));
        }
    }
}

// MariaDB commits each schema statement: a run cancelled at a tolerant step keeps the columns
// added before it, and the next run passes those with Ignore.
TEST(ArchiveConversionTolerantSteps, MariaDBSecondRunPassesWithIgnore)
{
    UpgradePlace p(Engine::MariaDB);
    ASSERT_TRUE(p.make({13}));
    p.exec(QStringLiteral("ALTER TABLE fldtempl ADD contactguid CHAR(38)"));
    p.place.ui.answer(mrOk);
    p.place.ui.answer(mrCancel);
    EXPECT_NE(p.open(), QString());
    EXPECT_EQ(p.storedVersion(), QStringLiteral("13"));
    // The opposite of the SQLite case above: both columns survive the cancelled run although the
    // version is still 13. The next run therefore starts at 13 again and trips over them.
    EXPECT_TRUE(p.columns("document").contains(QStringLiteral("contactguid")));
    EXPECT_TRUE(p.columns("docaudit").contains(QStringLiteral("attrchange")));

    p.place.ui.answer(mrOk);
    for (int i = 0; i < 4; ++i)  // docaudit.attrchange, then contactguid of document, docarch, fldtempl
        p.place.ui.answer(mrIgnore);
    EXPECT_EQ(p.open(), QString());
    // Two dialogs from the first run (question and error) plus five from the second (question and
    // four errors) make 7. A further failing step would raise the count.
    EXPECT_EQ(p.place.ui.dialogs().size(), 7u);
    EXPECT_EQ(p.archive->DBVersion(), kArchiveDBVersion);
    p.archive->Close();
    EXPECT_TRUE(p.columns("doctrash").contains(QStringLiteral("contactguid")));
}

// After the commit the protocol entry is written and the receipt dates are filled in: an entry
// the database refuses is logged and the fill-in goes on; a fill-in statement it refuses is
// shown with its text, the next one is skipped and the archive stays converted.
TEST(ArchiveConversionAfterCommit, FailuresAreReportedAndTheVersionStays)
{
    UpgradePlace p(Engine::SQLite);
    ASSERT_TRUE(p.make({10}));
    {
        // A protocol table of an earlier run, which the conversion keeps.
        const auto db = p.place.archive();
        db->Connect(true);
        // The history table has to exist already, or the trigger below could not be created on it.
        // Since the conversion keeps the table, the trigger is still there when the entry is
        // written. The block ends the connection before open() starts.
        db->HistoryWriter().CreateTable(*db);
    }
    // The WHEN condition limits the refusal to the entry about the new format, so rows copied from
    // the old protocol still go in and the conversion reaches its commit.
    p.exec(QStringLiteral("CREATE TRIGGER history_refused BEFORE INSERT ON history WHEN NEW.protocol LIKE "
                          "'Neues Datenbankformat.%' BEGIN SELECT RAISE(ABORT, 'Protokoll gesperrt'); END"));
    // SQLite looks up NEW.receiptdate only when the trigger fires, so it can be created before the
    // conversion adds the column. Updates of docarch that leave the date NULL pass; only the
    // fill-in is stopped.
    p.exec(QStringLiteral("CREATE TRIGGER docarch_receipt BEFORE UPDATE ON docarch WHEN NEW.receiptdate IS NOT NULL "
                          "BEGIN SELECT RAISE(ABORT, 'Eingangsdatum gesperrt'); END"));
    p.place.ui.answer(mrOk);
    p.place.ui.answer(mrOk);  // the error
    p.place.ui.answer(mrOk);  // the notice
    ASSERT_EQ(p.open(), QString());
    ASSERT_EQ(p.place.ui.dialogs().size(), 3u);
    const QString shown = p.place.ui.dialogs()[1].text;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("UPDATE docarch SET receiptdate=createdate WHERE receiptdate IS NULL\n")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Eingangsdatum gesperrt")));
    const QStringList refused =
        p.place.ui.errorLogLines().filter(QStringLiteral("Text=Neues Datenbankformat. DBVersion 10 -> 16"));
    // The refused entry appears in the log alone, exactly once. It brings no dialog: the three
    // counted above are the question, the error of the fill-in and the notice.
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains(QStringLiteral("Protokoll gesperrt")));
    EXPECT_EQ(p.archive->DBVersion(), kArchiveDBVersion);
    p.archive->Close();
    EXPECT_EQ(p.storedVersion(), QStringLiteral("16"));
    // The documents are filled and the archived one is not: the statement for document ran before
    // the refused one and its result is kept.
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM document WHERE receiptdate IS NULL")), QStringLiteral("0"));
    EXPECT_EQ(p.value(QStringLiteral("SELECT COUNT(*) FROM docarch WHERE receiptdate IS NULL")), QStringLiteral("1"));
}

// The notice on file attributes is German only.
TEST(ArchiveConversionNotice, OnlyWithGermanTexts)
{
    UpgradePlace p(Engine::SQLite);
    ASSERT_TRUE(p.make({9}));
    // The language texts are global to the process. They are set only after the last fatal
    // assertion and reset before the first check, with open() returning an error as text instead
    // of throwing, so later tests do not run with "EN".
    SetLanguageTexts({{QStringLiteral("rsLanguageCode2"), QStringLiteral("EN")}});
    p.place.ui.answer(mrOk);
    const QString error = p.open();
    SetLanguageTexts({});
    EXPECT_EQ(error, QString());
    // With German texts version 9 brings two dialogs. Here only the conversion question remains,
    // so one queued answer is enough.
    EXPECT_EQ(p.place.ui.dialogs().size(), 1u);
}

}  // namespace
}  // namespace zv
