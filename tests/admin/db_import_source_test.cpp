/*
 * Checks how a file picked for import becomes an open, read-only dataset. The first tests take the
 * free functions that build the file filter and derive a source kind from file name, filter
 * position and destination. The later ones drive TDbImportSource with that kind in a fixed order:
 * Reset, FSrcFileType, PrepareSource, OpenSourceDatabase, OpenSourceTable, after which FSrcDataset
 * holds the rows. Dialogs and password prompts are answered by scripted seams, so answers have to
 * be queued before the call that asks. Source files are written into temporary folders, and the
 * last test builds real archives, one per engine.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "admin/import/db_import_source.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/saved_dataset.h"
#include "foundation/exceptions.h"
#include "foundation/ui_seams.h"
#include "archive/archive_db.h"
#include "tests/archive/archive_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// The entries of a filter text: description and masks in turn.
QStringList entries(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Stepping by two keeps the descriptions and skips the masks: "A|*.a|B|*.b" gives A and B. The
    // bound i + 1 drops a last description that has no mask after it, so a broken pair shows up as
    // a wrong count in the tests.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i];
    return out;
}

TEST(DbImportFilter, EntriesAndTheirPositions)
{
    const TDbImportFilter doc = DbImportSourceFilter(dbcatDocument);
    const QStringList d = entries(doc.Filter);
    // The size is asserted fatally because the lines below index into the list.
    ASSERT_EQ(d.size(), 11);
    EXPECT_EQ(d[1], QStringLiteral("Archiv mit Dokumentdateien (*.zeexc)"));
    // The Idx fields count entries from 1, like the filter index handed to
    // DetermineSourceFileType, while the list counts from 0; hence the - 1.
    EXPECT_EQ(d[doc.IdxELO - 1], QStringLiteral("ELOoffice (*.mdb)"));
    EXPECT_EQ(d[doc.IdxR2F - 1], QStringLiteral("Rack2-Filer Smart"));
    EXPECT_EQ(d[doc.IdxAdoCSV - 1], QStringLiteral("Textdateien, Windows-Funktion (*.csv;*.txt)"));
    // Part 1 of the split text is the mask list of the first entry, which gathers the masks of the
    // known formats in one choice.
    EXPECT_EQ(doc.Filter.split(u'|').at(1),
              QStringLiteral("*.zeexc;*.adb;*.rir;*.zesl;*.zeen;*.zecs;*.qdr;rk_storage.xml;*.mdb;*.accdb;*.csv;*.txt"));

    const TDbImportFilter contact = DbImportSourceFilter(dbcatContact);
    const QStringList c = entries(contact.Filter);
    ASSERT_EQ(c.size(), 7);
    // An entry that a destination does not offer has position -1, which must not be used as an
    // index into the list.
    EXPECT_EQ(contact.IdxELO, -1);
    EXPECT_EQ(contact.IdxR2F, -1);
    EXPECT_EQ(c[contact.IdxAdoCSV - 1], QStringLiteral("Textdateien, Windows-Funktion (*.csv;*.txt)"));
    EXPECT_EQ(c[5], QStringLiteral("ACT! Kontakte (*.pad)"));
    EXPECT_EQ(c[6], QStringLiteral("Alle Dateien (*.*)"));
}

TEST(DbImportKinds, AcceptedByDestinationAndAutomaticMapping)
{
    const QString docKinds = QStringLiteral("ZeExc ADB RIR ZESL ZEEN ZECS Access ELO R2F AdoCSV ZeCSV QDR");
    const QString contactKinds = QStringLiteral("Access AdoCSV ZeCSV ACT");
    // The names are indexed by the numeric value of the kind, so they must stand in enum order
    // from sftNone to sftUnknown. A kind added to the enum needs its name at the same place here,
    // or the loop below pairs kinds with wrong names or reads past the end.
    const char* const names[] = {"None",  "ZeExc", "ADB",    "RIR",   "ZESL", "ZEEN", "ZECS", "Access",
                                 "TKS",   "ELO",   "R2F",    "AdoCSV", "ZeCSV", "QDR", "ACT",  "Unknown"};
    QStringList doc, contact, automatic;
    for (int k = sftNone; k <= sftUnknown; ++k) {
        const auto kind = TzeimpSourceFileType(k);
        if (DestinationAcceptsKind(dbcatDocument, kind))
            doc << QLatin1String(names[k]);
        if (DestinationAcceptsKind(dbcatContact, kind))
            contact << QLatin1String(names[k]);
        if (HasAutomaticMapping(kind))
            automatic << QLatin1String(names[k]);
    }
    // Joining the accepted names compares the whole set at once, so a kind accepted by mistake
    // fails as surely as a missing one. None, TKS and Unknown are in neither list.
    EXPECT_EQ(doc.join(u' '), docKinds);
    EXPECT_EQ(contact.join(u' '), contactKinds);
    EXPECT_EQ(automatic.join(u' '), QStringLiteral("ZeExc ADB RIR ZESL ZEEN ZECS QDR"));
    EXPECT_EQ(UnknownFormatText(), QStringLiteral("Unbekanntes Datenformat. Import nicht möglich."));
    EXPECT_EQ(UnknownFileTypeText(), QStringLiteral("Quelle: unbekannter Dateityp"));
}

TEST(DbImportKinds, DetermineSourceFileType)
{
    const TDbImportFilter doc = DbImportSourceFilter(dbcatDocument);
    const TDbImportFilter contact = DbImportSourceFilter(dbcatContact);
    struct Case {
        const char* file;
        bool contactDest;
        int filterIndex;
        bool isElo;
        int answer;  // to the ELOoffice question, mrNone when none is asked
        TzeimpSourceFileType expected;
    };
    // The table shows what decides the kind. Extensions match in any case, and rk_storage.xml
    // counts only as the whole file name, so a further ".bak" makes it unknown. Text files depend
    // on the filter position: a.CSV is sftAdoCSV at IdxAdoCSV but sftZeCSV at 10. The destination
    // matters for ".pad", which is ACT only for contacts; a.adb is still recognised for contacts,
    // because acceptance is the separate question of DestinationAcceptsKind. An ".mdb" that passes
    // the check is taken as ELO without a question at IdxELO; elsewhere the user's answer picks
    // sftELO or sftAccess.
    const Case cases[] = {
        {"/q/ohne", false, 1, false, mrNone, sftNone},
        {"/q/paket.ZEEXC", false, 1, false, mrNone, sftZeExc},
        {"/q/RK_STORAGE.XML", false, 1, false, mrNone, sftR2F},
        {"/q/rk_storage.xml.bak", false, 1, false, mrNone, sftUnknown},
        {"/q/a.adb", true, 1, false, mrNone, sftADB},
        {"/q/a.rir", false, 1, false, mrNone, sftRIR},
        {"/q/a.zesl", false, 1, false, mrNone, sftZESL},
        {"/q/a.zeen", false, 1, false, mrNone, sftZEEN},
        {"/q/a.zecs", false, 1, false, mrNone, sftZECS},
        {"/q/a.qdr", false, 1, false, mrNone, sftQDR},
        {"/q/a.accdb", false, 1, false, mrNone, sftAccess},
        {"/q/a.tks", false, 1, false, mrNone, sftTKS},
        {"/q/a.CSV", false, doc.IdxAdoCSV, false, mrNone, sftAdoCSV},
        {"/q/a.CSV", false, 10, false, mrNone, sftZeCSV},
        {"/q/a.txt", true, contact.IdxAdoCSV, false, mrNone, sftAdoCSV},
        {"/q/a.txt", true, 5, false, mrNone, sftZeCSV},
        {"/q/a.pad", true, 1, false, mrNone, sftACT},
        {"/q/a.pad", false, 1, false, mrNone, sftUnknown},
        {"/q/a.mdb", false, doc.IdxELO, true, mrNone, sftELO},
        {"/q/a.mdb", false, 1, false, mrNone, sftAccess},
        {"/q/a.mdb", false, 1, true, mrYes, sftELO},
        {"/q/a.mdb", false, 6, true, mrNo, sftAccess},
        {"/q/a.mdb", true, 3, true, mrYes, sftELO},
        {"/q/a.doc", false, 1, false, mrNone, sftUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 (%2)").arg(QLatin1String(c.file)).arg(c.filterIndex).toStdString());
        // Fresh seams for each case keep the dialog count below from including questions of
        // earlier cases.
        test::ScriptedSeams ui;
        if (c.answer != mrNone)
            ui.answer(c.answer);
        QList<bool> checks;
        const TEloCheck check = [&](const QString&, bool quick) {
            checks << quick;
            return c.isElo;
        };
        const TzeimpSourceFileType kind =
            DetermineSourceFileType(QLatin1String(c.file), c.filterIndex, c.contactDest ? dbcatContact : dbcatDocument,
                                    c.contactDest ? contact : doc, check);
        EXPECT_EQ(kind, c.expected);
        // The comparison is case-sensitive, so the ".mdb" names in the table have to stay in lower
        // case to be covered here.
        if (QLatin1String(c.file).endsWith(u".mdb")) {
            // Only the ELOoffice entry of a document archive takes the quick check.
            ASSERT_EQ(checks.size(), 1);
            // A contact case must expect the full check even if its index happened to equal the
            // position in the document filter, hence the test of contactDest first.
            EXPECT_EQ(checks[0], !c.contactDest && c.filterIndex == doc.IdxELO);
        }
        if (c.answer != mrNone) {
            ASSERT_EQ(ui.dialogs().size(), 1u);
            EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("ELOoffice importieren?"));
            EXPECT_EQ(ui.dialogs()[0].helpContext, 5001);
            EXPECT_EQ(ui.dialogs()[0].defaultButton, TMsgDlgBtn::mbYes);
        }
    }
}

TEST(DbImportKinds, EloRefusalsAndCancel)
{
    const TDbImportFilter doc = DbImportSourceFilter(dbcatDocument);
    const TEloCheck no = [](const QString&, bool) { return false; };
    const TEloCheck yes = [](const QString&, bool) { return true; };
    try {
        // At the ELOoffice position the user has already named the format, so a failed check is an
        // error; at other positions the same result just means a plain Access file.
        DetermineSourceFileType(QStringLiteral("/q/a.mdb"), doc.IdxELO, dbcatDocument, doc, no);
        ADD_FAILURE() << "no refusal";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"/q/a.mdb\" ist keine gültige ELOoffice-Datei."));
    }
    test::ScriptedSeams ui;
    ui.answer(mrCancel);
    // Cancelling the question leaves by exception, so no kind is returned that a caller could go
    // on with.
    EXPECT_THROW(DetermineSourceFileType(QStringLiteral("/q/a.mdb"), 1, dbcatDocument, doc, yes), EUserCancel);
}

// The full check looks for the three companion files before it opens anything.
TEST(DbImportKinds, EloFullCheckWantsTheCompanionFiles)
{
    QTemporaryDir dir;
    const QString mdb = dir.filePath(QStringLiteral("archiv.mdb"));
    for (const char* ext : {".mdb", ".edc", ".eky"}) {
        // The file object ends with each pass of the loop, which closes it and writes out the
        // buffered bytes before the check looks at the folder.
        QFile f(dir.filePath(QStringLiteral("archiv") + QLatin1String(ext)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no access file at all");
    }
    // The ".ept" file is still absent. The contents are junk that would raise EDatabaseError when
    // opened, as the last expectation shows, so a plain false proves that the check stopped before
    // opening.
    EXPECT_FALSE(IsEloOfficeDatabase(mdb, false));
    EXPECT_FALSE(IsEloOfficeDatabase(dir.filePath(QStringLiteral("archiv.accdb")), false));

    // Companion files in capitals count: the check goes on to open the file, which is no
    // Access file here.
    QFile f(dir.filePath(QStringLiteral("ARCHIV.EPT")));
    // Opening for writing is enough to create the empty file; only its presence counts.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_THROW(IsEloOfficeDatabase(mdb, false), EDatabaseError);
}

// A SQLite database with a "document" table in a folder of its own.
class ImportSource : public ::testing::Test {
public:
    void SetUp() override
    {
        db = dir.filePath(QStringLiteral("quelle.zesl"));
        // This connection is local to SetUp, so the tests reach the file through the connection of
        // source and not through this one.
        TFDConnection c;
        c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        c.Params().SetValue(QStringLiteral("Database"), db);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE document (docid INTEGER PRIMARY KEY, name VARCHAR(80))"));
        c.ExecSQL(QStringLiteral("INSERT INTO document VALUES (1, 'Brief')"));
    }

    QString write(const char* name, const QByteArray& bytes)
    {
        const QString fileName = dir.filePath(QLatin1String(name));
        QFile f(fileName);
        // A fatal ASSERT returns without a value and cannot be used in a function that returns a
        // QString, so this one only records the failure.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return fileName;
    }

    // Opens the file as the kind, the way the dialog does.
    void open(const QString& fileName, TzeimpSourceFileType kind)
    {
        source.Reset(fileName);
        source.FSrcFileType = kind;
        // A failed ASSERT in this helper leaves only the helper; the calling test runs on with the
        // next line.
        ASSERT_TRUE(source.PrepareSource());
        // PrepareSource can already connect, as it does for Access files, and then the database
        // must not be opened a second time.
        if (!source.IsSourceConnected()) {
            ASSERT_TRUE(source.OpenSourceDatabase());
        }
        ASSERT_TRUE(source.OpenSourceTable());
    }

    // Members are destroyed in reverse order, so source is gone before dir removes the folder with
    // the files it read.
    QTemporaryDir dir;
    QString db;
    TDbImportSource source;
    test::ScriptedSeams ui;
};

TEST_F(ImportSource, OwnArchiveAndServerAccessFile)
{
    open(db, sftZESL);
    EXPECT_EQ(source.FSrcTableName, QStringLiteral("document"));
    // The dataset is compared by address, to show that the rows come through the query and not
    // through the in-memory table used for text files.
    ASSERT_EQ(source.FSrcDataset, static_cast<TDataSet*>(&source.SrcQueryFD()));
    EXPECT_EQ(source.FSrcDataset->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Brief"));

    // An access file names its connection; its login prompt follows [ConnectionOptions].
    const QString zecs = write("server.zecs", "[ConnectionParams]\r\nDriverID=SQLite\r\nDatabase=" + db.toUtf8() +
                                                  "\r\n[ConnectionOptions]\r\nLoginPrompt=0\r\n");
    // The same source object is used again without an explicit close. The access file points to
    // the database from SetUp, so the one row there is found again.
    open(zecs, sftZECS);
    EXPECT_EQ(source.FSrcDataset->RecordCount(), 1);
    EXPECT_FALSE(source.SrcConnectionFD().LoginPrompt());
}

TEST_F(ImportSource, RefusedSourcesSayWhy)
{
    struct Case {
        const char* file;
        QByteArray bytes;
        TzeimpSourceFileType kind;
        QString message;
    };
    const Case cases[] = {
        {"alt.zecs", "[Database]\r\nFile=x\r\n", sftZECS, "Format \".zecs Archiv bis V 13.0\" wird nicht unterstützt."},
        {"liste.csv", "a;b\r\n1;2\r\n", sftAdoCSV, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString fileName = write(c.file, c.bytes);
        source.Reset(fileName);
        source.FSrcFileType = c.kind;
        // Preparing succeeds for both files; the refusal comes only when the database is opened.
        ASSERT_TRUE(source.PrepareSource());
        try {
            source.OpenSourceDatabase();
            ADD_FAILURE() << "no refusal";
        } catch (const EZeError& e) {
            // The text file case carries no full message and is checked only for naming the filter
            // entry that the user should pick instead.
            if (!c.message.isEmpty()) {
                EXPECT_EQ(e.message(), c.message);
            } else {
                EXPECT_TRUE(e.message().contains(QStringLiteral("Textdateien, interne Funktion (*.csv;*.txt)")))
                    << e.message().toStdString();
            }
        }
        // After a refusal the source must not be left half connected.
        EXPECT_FALSE(source.IsSourceConnected());
    }
}

// A source is only read: a SQLite file that is missing is an error, never a new empty file.
TEST_F(ImportSource, MissingSqliteSourcesAreNotCreated)
{
    const QString missing = dir.filePath(QStringLiteral("weg.zesl"));
    // The access file asks for OpenMode=Create itself, and even that must not bring the missing
    // database into being.
    const QString zecs = write("weg.zecs", "[ConnectionParams]\r\nDriverID=SQLite\r\nOpenMode=Create\r\nDatabase=" +
                                               missing.toUtf8() + "\r\n");
    const struct {
        QString file;
        TzeimpSourceFileType kind;
    } cases[] = {{missing, sftZESL}, {dir.filePath(QStringLiteral("weg.zeen")), sftZEEN}, {zecs, sftZECS}};
    ui.answerEveryPassword(QStringLiteral("geheim"));  // the key of the ".zeen" is asked first
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        source.Reset(c.file);
        source.FSrcFileType = c.kind;
        ASSERT_TRUE(source.PrepareSource());
        EXPECT_THROW(source.OpenSourceDatabase(), EDatabaseError);
        EXPECT_FALSE(source.IsSourceConnected());
    }
    // This covers two cases, since both the direct ".zesl" and the ".zecs" lead to the same path.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("weg.zeen"))));
}

TEST_F(ImportSource, TextFileThroughTheInternalReaderAndEmptyColumns)
{
    ui.answer(mrOk);
    open(write("liste.csv", "Name;Leer;Ort\r\nMeier;;Bonn\r\n"), sftZeCSV);
    EXPECT_EQ(source.FSrcDataset, static_cast<TDataSet*>(&source.SrcMemTableFD()));
    // Leer is in the heading, but the only data row, "Meier;;Bonn", has nothing between its
    // semicolons, so the column counts as empty.
    EXPECT_EQ(source.FEmptyFields, QStringList{QStringLiteral("Leer")});
    // Another source starts without the former source's empty columns.
    source.Reset(db);
    EXPECT_TRUE(source.FEmptyFields.isEmpty());
}

// MS Access files are read through the system's ODBC driver, and only read.
TEST_F(ImportSource, AccessFilesAreOpenedReadOnlyThroughTheDriver)
{
    const QString mdb = write("kein.mdb", "no access file at all");
    TFDConnection c;
    c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("MSAcc"));
    c.Params().SetValue(QStringLiteral("Database"), mdb);
    // Without the read-only mode the layer refuses Access files outright.
    try {
        c.Open();
        ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("können auf diesem System nicht geöffnet werden")));
    }
    // With mdbtools' driver registered (scripts/deps.sh installs it) a broken file is the
    // driver's error; without it the error names the package to install.
    QProcess odbcinst;
    odbcinst.start(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-d")});
    // The driver list prints names in brackets. If odbcinst cannot be started, waitForFinished
    // returns false and the driver counts as not registered.
    const bool registered = odbcinst.waitForFinished() && odbcinst.readAllStandardOutput().contains("[MDBTools]");
    source.Reset(mdb);
    source.FSrcFileType = sftAccess;
    try {
        // For Access files the connection is already tried here, so the error is expected before
        // OpenSourceDatabase would be called. C++ takes the first handler that fits, which is why
        // the missing driver is caught ahead of the general database error.
        source.PrepareSource();
        ADD_FAILURE() << "opened";
    } catch (const EDriverMissing& e) {
        // Either error is acceptable, but only the one that matches the system: each handler
        // compares its case with what odbcinst reported.
        EXPECT_FALSE(registered) << e.message().toStdString();
        EXPECT_EQ(e.message(), QStringLiteral("Der Datenbanktreiber für Microsoft Access (odbc-mdbtools) ist nicht "
                                              "vorhanden. Bitte installieren Sie ihn."));
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(registered) << e.message().toStdString();
    }
    EXPECT_FALSE(source.IsSourceConnected());
}

// Own archives on every engine open as sources by their file: ".zesl" directly, ".zeen" with the
// login prompt for the key, ".zecs" through the connection its access file names.
class OwnArchiveSource : public ::testing::TestWithParam<test::Engine> {};

TEST_P(OwnArchiveSource, DocumentTableIsRead)
{
    test::ArchivePlace place(GetParam());
    ASSERT_TRUE(place.ready());
    place.openApplDB();
    std::unique_ptr<TArchiveDB> archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    archive->Connection().ExecSQL(
        QStringLiteral("INSERT INTO document (docid, applname, doctype, name) VALUES (7, 'Notiz', 'O', 'Quelle')"));
    // The archive is closed before the import side opens the same file, so the row is read back
    // through a separate connection.
    archive->Close();

    // Filter position 1 leaves the decision to the file name that the archive place chose for its
    // engine.
    const TzeimpSourceFileType kind =
        DetermineSourceFileType(place.fileName, 1, dbcatDocument, DbImportSourceFilter(dbcatDocument));
    // The server engines, MariaDB and Firebird, share the ".zecs" access file; the two SQLite
    // forms have extensions of their own.
    const TzeimpSourceFileType expected = GetParam() == test::Engine::SQLite            ? sftZESL
                                          : GetParam() == test::Engine::SQLiteEncrypted ? sftZEEN
                                                                                        : sftZECS;
    ASSERT_EQ(kind, expected);
    // Creating and opening the archive may have prompted already, so only the difference from this
    // count is attributed to the source.
    const size_t prompts = place.ui.passwordPrompts().size();
    TDbImportSource source;
    source.Reset(place.fileName);
    source.FSrcFileType = kind;
    ASSERT_TRUE(source.PrepareSource());
    ASSERT_TRUE(source.OpenSourceDatabase());
    ASSERT_TRUE(source.OpenSourceTable());
    EXPECT_EQ(source.SrcConnectionFD().LoginPrompt(), kind == sftZEEN);
    EXPECT_EQ(place.ui.passwordPrompts().size() - prompts, kind == sftZEEN ? 1u : 0u);
    // Exactly one record also shows that a newly created archive has no documents besides the
    // inserted one.
    ASSERT_EQ(source.FSrcDataset->RecordCount(), 1);
    EXPECT_EQ(source.FSrcDataset->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Quelle"));
    source.CloseConnections();
}

// The engine name becomes part of the test name, so it has to be unique and made up of letters,
// digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Engines, OwnArchiveSource,
                         ::testing::Values(test::Engine::SQLite, test::Engine::SQLiteEncrypted, test::Engine::MariaDB,
                                           test::Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
