#include <memory>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "admin/import/db_import_map.h"
#include "archive/archive_db.h"
#include "capture/install_points.h"
#include "archive/contact_db.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/saved_dataset.h"
#include "database/module_hooks.h"
#include "foundation/addresses.h"
#include "foundation/exceptions.h"
#include "foundation/files/text_encoding.h"
#include "tests/archive/contact_support.h"
#include "tests/capture/import_support.h"
#include "tests/database/dataaccess_support.h"

namespace zv {
namespace {

using test::Engine;

// The import place installs the importer's hooks.
const bool kCapturePointsRegistered = (RegisterCaptureInstallPoints(), true);

// A source table in a saved-dataset file "quelle.adb", loaded into a memory table: text columns
// and their rows as given (an empty text is stored as NULL).
class SourceFile {
public:
    SourceFile(const QStringList& columns, const QList<QStringList>& rows)
    {
        TFDConnection connection;
        EXPECT_TRUE(test::setUpConnection(Engine::SQLite, dir, connection));
        connection.Open();
        QStringList defs;
        for (const QString& c : columns)
            defs << c + QStringLiteral(" VARCHAR(250)");
        connection.ExecSQL(QStringLiteral("CREATE TABLE quelle (") + defs.join(u',') + u')');
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral(":par%1").arg(i);
        for (const QStringList& row : rows) {
            QVariantList values;
            for (const QString& v : row)
                values << (v.isEmpty() ? QVariant() : QVariant(v));
            connection.ExecSQL(QStringLiteral("INSERT INTO quelle VALUES (") + marks.join(u',') + u')', values);
        }
        TFDQuery query(&connection);
        query.Open(QStringLiteral("SELECT * FROM quelle"));
        fileName = dir.filePath(QStringLiteral("quelle.adb"));
        SaveDataSetToFile(query, fileName);
        query.Close();
        table.LoadFromFile(fileName);
    }

    QTemporaryDir dir;
    QString fileName;
    TFDMemTable table;
};

// ---------------------------------------------------------------- default mapping

TEST(DbImportDefaultMapping, KindRulesAndSameNames)
{
    const QStringList destinations{QString(),   QStringLiteral("category"), QStringLiteral("company"),
                                   QStringLiteral("Name"), QStringLiteral("notes"), QStringLiteral("project"),
                                   QStringLiteral("receiptdate"), QStringLiteral("salut"), QStringLiteral("ftiupdate"),
                                   QStringLiteral("url")};
    struct Case {
        TzeimpSourceFileType kind;
        TDatabaseCategory category;
        const char* source;
        const char* expected;
        bool keep;
    };
    const Case cases[] = {
        {sftZESL, dbcatDocument, "NAME", "Name", false},           // the destination's spelling
        {sftZESL, dbcatDocument, "FTIUPDATE", "", false},          // never by default
        {sftZESL, dbcatDocument, "docid", "", false},              // not in the list
        {sftZESL, dbcatDocument, "EDITDATE", "", false},           // Quendra rule only for Quendra
        {sftQDR, dbcatDocument, "EDITDATE", "receiptdate", false},
        {sftQDR, dbcatDocument, "editdate", "", false},            // compared exactly
        {sftQDR, dbcatDocument, "APPLNAME", "", true},             // left as it is
        {sftR2F, dbcatDocument, "RegalFachOrdnerRegister", "project", false},
        {sftR2F, dbcatDocument, "Registerblatt", "category", false},
        {sftR2F, dbcatDocument, "Suchbegriff1", "notes", false},
        {sftR2F, dbcatDocument, "Name", "Name", false},
        {sftELO, dbcatDocument, "[Ordner-Struktur]", "project", false},
        {sftELO, dbcatDocument, "[Beschreibung]", "Name", false},
        {sftELO, dbcatDocument, "[Alle Tags]", "notes", false},
        {sftZeCSV, dbcatDocument, "[Alle Tags]", "", false},
        {sftACT, dbcatContact, "jobtitle", "salut", false},        // ACT! names without case
        {sftACT, dbcatContact, "CompanyName", "company", false},
        {sftACT, dbcatContact, "CONTACTWEBADDRESS", "url", false},
        {sftACT, dbcatDocument, "JOBTITLE", "", false},            // only for contacts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        bool keep = false;
        EXPECT_EQ(DefaultDestination(c.kind, c.category, QString::fromUtf8(c.source), destinations, &keep),
                  QString::fromUtf8(c.expected));
        EXPECT_EQ(keep, c.keep);
    }
}

// ---------------------------------------------------------------- the model

// The destination list is sorted with the empty item first and without the key; the source rows
// leave out the columns empty in every row; the destination column takes only items of the list.
TEST(DbImportMapModel, RowsDestinationsAndEditing)
{
    SourceFile destination({"zeta", "docid", "Alpha", "mitte"}, {});
    SourceFile source({"Alpha", "leer", "ZETA", "andere"}, {{"a", "", "z", "x"}});
    TDbImportMapModel model;
    model.FillDestinationFields(destination.table, QStringLiteral("DOCID"), QStringLiteral("Archiv.zesl"));
    EXPECT_EQ(model.DestinationFields(), (QStringList{"", "Alpha", "mitte", "zeta"}));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Ziel: Archiv.zesl"));

    model.FillSourceFields(sftZeCSV, &source.table, {QStringLiteral("leer")}, QStringLiteral("/tmp/daten/quelle.csv"));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Quelle: quelle.csv"));
    model.ApplyDefaultMapping(sftZeCSV, dbcatDocument);
    EXPECT_EQ(model.CollectMappings(), (QStringList{"Alpha=Alpha", "ZETA=zeta"}));
    EXPECT_TRUE(model.IsDestinationMapped(QStringLiteral("zeta")));
    EXPECT_FALSE(model.IsDestinationMapped(QStringLiteral("ZETA")));

    EXPECT_FALSE(model.setData(model.index(2, 1), QStringLiteral("gibtsnicht"), Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(2, 0), QStringLiteral("mitte"), Qt::EditRole));
    EXPECT_TRUE(model.setData(model.index(2, 1), QStringLiteral("MITTE"), Qt::EditRole));
    EXPECT_EQ(model.Row(2).Destination, QStringLiteral("mitte"));
    EXPECT_TRUE(model.setData(model.index(0, 1), QString(), Qt::EditRole));
    EXPECT_EQ(model.CollectMappings(), (QStringList{"ZETA=zeta", "andere=mitte"}));
    model.SetEditable(false);
    EXPECT_FALSE(model.flags(model.index(1, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(1, 1), QStringLiteral("Alpha"), Qt::EditRole));

    // A loaded map sets every row, names the file lacks empty, values as written.
    model.ApplyMappings({QStringLiteral("ZETA=ziel=mit=gleich"), QStringLiteral("Alpha=fehlt")});
    EXPECT_EQ(model.CollectMappings(), (QStringList{"Alpha=fehlt", "ZETA=ziel=mit=gleich"}));

    model.FillSourceFields(sftR2F, nullptr, {}, QStringLiteral("rk_storage.xml"));
    EXPECT_EQ(model.rowCount(), 11);
    EXPECT_EQ(model.Row(0).Source, QStringLiteral("RegalFachOrdnerRegister"));
    model.FillSourceFields(sftELO, nullptr, {}, QStringLiteral("archiv.mdb"), {QStringLiteral("Betreff")});
    EXPECT_EQ(model.Row(0).Source, QStringLiteral("[Ordner-Struktur]"));
    EXPECT_EQ(model.Row(3).Source, QStringLiteral("Betreff"));
}

// ---------------------------------------------------------------- map files

TEST(DbImportMapFile, ReadByMarkWrittenAsUtf8WithMark)
{
    QTemporaryDir dir;
    struct Case {
        const char* label;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"UTF-8 mark", QByteArray("\xEF\xBB\xBF") + "Stra\xC3\x9F" "e=strasse\r\nNotiz=notes=x\r\n"},
        {"UTF-8 without mark", QByteArray("Stra\xC3\x9F" "e=strasse\nNotiz=notes=x\n\n")},
        {"Windows-1252", QByteArray("Stra\xDF" "e=strasse\r\nNotiz=notes=x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString name = dir.filePath(QStringLiteral("f.map"));
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(LoadMapFile(name), (QStringList{QStringLiteral("Straße=strasse"), QStringLiteral("Notiz=notes=x")}));
    }
    const QString saved = dir.filePath(QStringLiteral("neu.map"));
    SaveMapFile(saved, {QStringLiteral("Straße=strasse"), QStringLiteral("a=b")});
    EXPECT_EQ(test::bytesOf(saved), QByteArray("\xEF\xBB\xBF" "Stra\xC3\x9F" "e=strasse\r\na=b\r\n"));
    EXPECT_THROW(LoadMapFile(dir.filePath(QStringLiteral("fehlt.map"))), EZeError);
    EXPECT_THROW(SaveMapFile(dir.filePath(QStringLiteral("gibt/es/nicht.map")), {}), EZeError);
}

// ---------------------------------------------------------------- the import into an archive

// The source of the archive imports: three records, two notes columns for one memo, two name
// columns for one text field, a FTIUPDATE column and a column mapped to a field the archive
// lacks.
const QStringList kColumns{"name", "zweitname", "notiz1", "notiz2", "FTIUPDATE", "extra", "filename"};
const QList<QStringList> kRows{
    {"Erster", "Letzter", "Zeile A", "Zeile B", "2020-01-01", "x", "beleg.pdf"},
    {"Zweiter", "", "nur eine", "", "", "y", ""},
};

class MappedImport : public ::testing::TestWithParam<Engine> {
public:
    void SetUp() override
    {
        ASSERT_TRUE(p.ready());
        InstallDesktopUrlOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
        p.place.ui.allowUnscripted(false);
    }
    void TearDown() override { InstallDesktopUrlOpener({}); }

    TMappedImportRequest request(SourceFile& source, const QStringList& mappings)
    {
        TMappedImportRequest r;
        r.Kind = sftZeCSV;
        r.Source = &source.table;
        r.SourceFileName = source.fileName;
        r.SourceDatabaseName = QFileInfo(source.fileName).path();
        r.Destination = p.archive.get();
        r.DestinationDataSet = &p.archive->QueryDoc();
        r.Mappings = mappings;
        return r;
    }
    // The archive's protocol entries of the whole database.
    QStringList dbProtocol()
    {
        p.archive->SelectProtocol(QUuid());
        QStringList lines;
        TFDQuery& h = p.archive->QueryHistory();
        for (h.First(); !h.Eof(); h.Next())
            lines << h.FieldByName(QStringLiteral("protocol")).AsString();
        return lines;
    }
    QStringList importErrors()
    {
        QStringList lines;
        for (const QString& line : p.place.ui.errorLogLines())
            if (line.startsWith(QLatin1String("DB-Import Error: ")))
                lines << line;
        return lines;
    }

    test::ImportPlace p{GetParam()};
    QStringList opened;
};

// Default and hand-made mappings together: the memo collects both values one per line, a text
// field keeps the last, FTIUPDATE stays unmapped, the missing field is logged for every record,
// "applname" follows the extension or is "(unbekannt)", and the protocol names the count.
TEST_P(MappedImport, MapsCollectsAndProtocols)
{
    SourceFile source(kColumns, kRows);
    TDbImportMapModel model;
    model.FillDestinationFields(p.archive->QueryDoc(), QStringLiteral("docid"), p.archive->Caption());
    model.FillSourceFields(sftZeCSV, &source.table, {}, source.fileName);
    model.ApplyDefaultMapping(sftZeCSV, dbcatDocument);
    // In the destination's own spelling (Firebird names its columns in capitals).
    EXPECT_EQ(model.CollectMappings().join(u',').toLower(), QStringLiteral("name=name,filename=filename"));
    QStringList mappings = model.CollectMappings();
    mappings << QStringLiteral("zweitname=name") << QStringLiteral("notiz1=notes") << QStringLiteral("notiz2=notes")
             << QStringLiteral("extra=gibtsnicht");

    const QList<int> before = p.documents();
    p.place.ui.answer(mrYes);
    const TMappedImportResult result = ImportMappedTable(request(source, mappings));
    EXPECT_EQ(p.place.ui.dialogs().at(0).text,
              QStringLiteral("Möchten Sie jetzt die 2 Datensätze aus \"%1\" importieren?").arg(source.fileName));
    EXPECT_EQ(p.place.ui.dialogs().at(0).helpContext, 5001);
    EXPECT_EQ(result.Imported, 2);
    EXPECT_EQ(result.Errors, 0);
    EXPECT_TRUE(result.LogFileName.isEmpty());
    EXPECT_FALSE(p.archive->DBImportRunning());

    const QList<int> docs = p.documents();
    ASSERT_EQ(docs.size(), before.size() + 2);
    const int first = docs[docs.size() - 2];
    const int second = docs.last();
    EXPECT_EQ(p.stored(first, QStringLiteral("name")), QStringLiteral("Letzter"));
    EXPECT_EQ(p.stored(first, QStringLiteral("notes")), QStringLiteral("Zeile A\r\nZeile B"));
    EXPECT_EQ(p.stored(first, QStringLiteral("applname")), QStringLiteral("PDF"));
    EXPECT_EQ(p.stored(first, QStringLiteral("ftiupdate")), QString());
    // The last column mapped to a text field wins, also when it is empty.
    EXPECT_EQ(p.stored(second, QStringLiteral("name")), QString());
    EXPECT_EQ(p.stored(second, QStringLiteral("notes")), QStringLiteral("nur eine"));
    EXPECT_EQ(p.stored(second, QStringLiteral("applname")), QStringLiteral("(unbekannt)"));
    const QString missing =
        QStringLiteral("DB-Import Error: Ziel: Das Datenbankfeld \"gibtsnicht\" wurde nicht gefunden.");
    EXPECT_EQ(importErrors(), (QStringList{missing, missing}));
    EXPECT_TRUE(dbProtocol().contains(
        QStringLiteral("Datenbankimport aus \"%1\", 2 %2").arg(source.fileName, p.archive->ContentTypeCaption())));
}

INSTANTIATE_TEST_SUITE_P(Engines, MappedImport,
                         ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

class MappedImportSQLite : public MappedImport {};

// The refusals: an empty source and a mapping without destinations ask nothing further; No at
// the question ends the run before anything is written.
TEST_P(MappedImportSQLite, RefusalsAndNo)
{
    SourceFile empty(kColumns, {});
    p.place.ui.answer(mrOk);
    EXPECT_FALSE(ImportMappedTable(request(empty, {QStringLiteral("name=name")})).Started);
    EXPECT_EQ(p.place.ui.dialogs().back().text,
              QStringLiteral("Die Importdatei \"%1\" enthält keine Datensätze.").arg(empty.fileName));

    SourceFile source(kColumns, kRows);
    p.place.ui.answer(mrOk);
    EXPECT_FALSE(ImportMappedTable(request(source, {QStringLiteral("name= ")})).Started);
    EXPECT_EQ(p.place.ui.dialogs().back().text, QStringLiteral("Ordnen Sie bitte die Felder der Quell- und Zieldatenbank zu."));

    p.place.ui.answer(mrNo);
    const QList<int> before = p.documents();
    const QStringList protocolBefore = dbProtocol();
    EXPECT_FALSE(ImportMappedTable(request(source, {QStringLiteral("name=name")})).Started);
    EXPECT_EQ(p.documents(), before);
    EXPECT_EQ(dbProtocol(), protocolBefore);
}

// The "#" question: Yes/No decide one name, No to all and Yes to all every later one without
// asking, Cancel ends the run with nothing of the record; the protocol entry is written also
// when nothing was imported.
TEST_P(MappedImportSQLite, HashNamesAsked)
{
    struct Case {
        const char* label;
        std::vector<int> answers;
        QStringList expected;  // stored file names; empty: nothing imported
    };
    const Case cases[] = {
        {"no, then no to all", {mrNo, mrNoToAll}, {"#a.pdf#", "#b.pdf#", "#c.pdf#"}},
        {"yes, then yes to all", {mrYes, mrYesToAll}, {"a.pdf", "b.pdf", "c.pdf"}},
        {"cancel", {mrCancel}, {}},
    };
    SourceFile source({"name", "filename"}, {{"1", "#a.pdf#"}, {"2", "#b.pdf#"}, {"3", "#c.pdf#"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const qsizetype seen = p.place.ui.dialogs().size();
        const QList<int> before = p.documents();
        p.place.ui.answer(mrYes);
        for (int a : c.answers)
            p.place.ui.answer(a);
        const TMappedImportResult result =
            ImportMappedTable(request(source, {QStringLiteral("name=name"), QStringLiteral("filename=filename")}));
        EXPECT_EQ(p.place.ui.dialogs().size(), size_t(seen) + 1 + c.answers.size());
        EXPECT_EQ(p.place.ui.dialogs().at(size_t(seen) + 1).text,
                  QStringLiteral("Soll das führende und abschließende \"#\"-Zeichen aus dem Dateinamen entfernt werden?\n"
                                 "\"#a.pdf#\"\nändern in:\n\"a.pdf\""));
        QStringList stored;
        for (int doc : p.documents())
            if (!before.contains(doc))
                stored << p.stored(doc, QStringLiteral("filename"));
        EXPECT_EQ(stored, c.expected);
        EXPECT_EQ(result.Imported, c.expected.size());
        EXPECT_EQ(p.archive->QueryDoc().State(), TDataSetState::dsBrowse);
    }
    EXPECT_TRUE(dbProtocol().contains(
        QStringLiteral("Datenbankimport aus \"%1\", 0 %2").arg(source.fileName, p.archive->ContentTypeCaption())));
}

// A script that refuses every record: nothing is imported, the "DBImport" log lists the source,
// no errors and the skip count and is opened, and the protocol reports 0 records.
TEST_P(MappedImportSQLite, ScriptSkipsEveryRecord)
{
    SourceFile source(kColumns, kRows);
    p.refusingEvents << QStringLiteral("DBImportTableBeforeAppend");
    const QList<int> before = p.documents();
    p.place.ui.answer(mrYes);
    const TMappedImportRequest r = request(source, {QStringLiteral("name=name")});
    const TMappedImportResult result = ImportMappedTable(r);
    EXPECT_EQ(result.Imported, 0);
    EXPECT_EQ(result.Skipped, 2);
    EXPECT_EQ(p.documents(), before);
    EXPECT_EQ(p.events.filter(QStringLiteral("DBImportTableBeforeAppend")).size(), 2);
    EXPECT_TRUE(p.events.contains(
        QStringLiteral("DBImportTableBeforeAppend(2, %1, , )").arg(r.SourceDatabaseName)))
        << p.events.join(u'\n').toStdString();
    ASSERT_FALSE(result.LogFileName.isEmpty());
    EXPECT_EQ(QFileInfo(result.LogFileName).dir().dirName(), QStringLiteral("Logs"));
    EXPECT_EQ(test::bytesOf(result.LogFileName),
              "\xEF\xBB\xBF" + r.SourceDatabaseName.toUtf8() +
                  "\r\n0 Fehler\r\n2 Datensätze von EventScripting übersprungen\r\n");
    EXPECT_EQ(opened, QStringList{result.LogFileName});
    EXPECT_TRUE(dbProtocol().contains(
        QStringLiteral("Datenbankimport aus \"%1\", 0 %2").arg(source.fileName, p.archive->ContentTypeCaption())));

    // A second log does not overwrite the first.
    p.place.ui.answer(mrYes);
    const TMappedImportResult again = ImportMappedTable(r);
    EXPECT_NE(again.LogFileName, result.LogFileName);
    EXPECT_TRUE(QFileInfo::exists(result.LogFileName));
}

// A record that fails is cancelled, counted and logged, and the run goes on with the next.
TEST_P(MappedImportSQLite, FailingRecordIsCountedAndTheRunGoesOn)
{
    SourceFile source({"name"}, {{"eins"}, {"zwei"}, {"drei"}});
    int calls = 0;
    InstallEventScriptCaller([&](const QString& name, const QVariantList&) {
        TEventScriptResult result;
        if (name == QLatin1String("DBImportTableBeforeAppend") && ++calls == 2)
            throw EZeError(QStringLiteral("Skriptfehler"));
        return result;
    });
    const QList<int> before = p.documents();
    p.place.ui.answer(mrYes);
    const TMappedImportRequest r = request(source, {QStringLiteral("name=name")});
    const TMappedImportResult result = ImportMappedTable(r);
    EXPECT_EQ(result.Imported, 2);
    EXPECT_EQ(result.Errors, 1);
    QStringList names;
    for (int doc : p.documents())
        if (!before.contains(doc))
            names << p.stored(doc, QStringLiteral("name"));
    EXPECT_EQ(names, (QStringList{"eins", "drei"}));
    EXPECT_EQ(p.archive->QueryDoc().State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(p.archive->DBImportRunning());
    ASSERT_FALSE(result.LogFileName.isEmpty());
    EXPECT_EQ(test::bytesOf(result.LogFileName),
              "\xEF\xBB\xBF" + r.SourceDatabaseName.toUtf8() +
                  "\r\n1 Fehler\r\n0 Datensätze von EventScripting übersprungen\r\nSkriptfehler\r\n");
    ASSERT_FALSE(p.place.ui.progressWindows().empty());
    EXPECT_TRUE(p.place.ui.progressWindows().back()->bottomLabels.contains(QStringLiteral("1 Fehler")));
}

// When the "DBImport" log cannot be written the user is told its name and the error count; the
// records are imported all the same.
TEST_P(MappedImportSQLite, UnwritableLogIsReported)
{
    SourceFile source({"name"}, {{"eins"}, {"zwei"}});
    int calls = 0;
    InstallEventScriptCaller([&](const QString& name, const QVariantList&) {
        if (name == QLatin1String("DBImportTableBeforeAppend") && ++calls == 2)
            throw EZeError(QStringLiteral("Skriptfehler"));
        return TEventScriptResult();
    });
    // A file where the log folder belongs.
    {
        QFile blocker(p.place.config.CommonFilesPath + QStringLiteral("Logs"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    p.place.ui.answer(mrYes);
    p.place.ui.answer(mrOk);
    const TMappedImportResult result = ImportMappedTable(request(source, {QStringLiteral("name=name")}));
    EXPECT_EQ(result.Imported, 1);
    EXPECT_EQ(result.Errors, 1);
    EXPECT_TRUE(result.LogFileName.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    const TaskDialogRequest& error = p.place.ui.dialogs().back();
    EXPECT_EQ(error.type, TMsgDlgType::mtError);
    EXPECT_EQ(error.text, QStringLiteral("Die Logdatei \"%1Logs/DBImport.log\" kann nicht geschrieben werden.\n1 Fehler")
                              .arg(p.place.config.CommonFilesPath));
}

// The program ending during a run is no failing record: the run stops at once, the ending
// passes on, and the run is closed as after any other failure.
TEST_P(MappedImportSQLite, ProgramEndStopsTheRun)
{
    SourceFile source({"name"}, {{"eins"}, {"zwei"}, {"drei"}});
    int calls = 0;
    InstallEventScriptCaller([&](const QString& name, const QVariantList&) {
        if (name == QLatin1String("DBImportTableBeforeAppend") && ++calls == 2)
            throw EProgramTerminated();
        return TEventScriptResult();
    });
    p.place.ui.answer(mrYes);
    EXPECT_THROW(ImportMappedTable(request(source, {QStringLiteral("name=name")})), EProgramTerminated);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(p.archive->DBImportRunning());
    EXPECT_EQ(p.archive->QueryDoc().State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(dbProtocol().contains(
        QStringLiteral("Datenbankimport aus \"%1\", 1 %2").arg(source.fileName, p.archive->ContentTypeCaption())));
}

INSTANTIATE_TEST_SUITE_P(SQLite, MappedImportSQLite, ::testing::Values(Engine::SQLite),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- the import into contacts

// Every imported contact gets its GUID from the database and the protocol entry naming the
// source file; the memo collects both columns.
TEST(MappedImportContacts, NewContactsWithProtocol)
{
    test::ContactPlace contacts(Engine::SQLite);
    ASSERT_TRUE(contacts.ready());
    contacts.createTables();
    std::unique_ptr<TContactDB> db = contacts.contactDB();
    contacts.open(*db);
    SourceFile source({"matchcode", "firma", "n1", "n2"}, {{"Meier", "Meier GmbH", "a", "b"}, {"Schulz", "", "c", ""}});

    TMappedImportRequest r;
    r.Kind = sftZeCSV;
    r.Source = &source.table;
    r.SourceFileName = source.fileName;
    r.Destination = db.get();
    r.DestinationDataSet = &db->QueryContact();
    r.Mappings = {QStringLiteral("matchcode=matchcode"), QStringLiteral("firma=company"), QStringLiteral("n1=notes"),
                  QStringLiteral("n2=notes")};
    contacts.place.ui.answer(mrYes);
    const TMappedImportResult result = ImportMappedTable(r);
    EXPECT_EQ(result.Imported, 2);

    TFDQuery q(&db->Connection());
    q.Open(QStringLiteral("SELECT contactguid, matchcode, company, notes FROM contact ORDER BY matchcode"));
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("company")).AsString(), QStringLiteral("Meier GmbH"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("notes")).AsString(), QStringLiteral("a\r\nb"));
    const QUuid meier = q.FieldByName(QStringLiteral("contactguid")).AsGuid();
    q.Close();
    ASSERT_FALSE(meier.isNull());
    db->SelectProtocol(meier);
    TFDQuery& h = db->QueryHistory();
    ASSERT_EQ(h.RecordCount(), 1);
    EXPECT_EQ(h.FieldByName(QStringLiteral("protocol")).AsString(), QStringLiteral("Kontakt importiert von: quelle.adb"));
    EXPECT_EQ(h.FieldByName(QStringLiteral("prtcltype")).AsInteger(), int(jtCreated));
    EXPECT_FALSE(db->DBImportRunning());
}

}  // namespace
}  // namespace zv
