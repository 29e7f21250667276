// Units: archive_db_search (searches, widening a search by docids, imports, walking documents,
// moving rows between the document tables, existence tests), archive_db_query (macro expansion
// of ExecuteQueryDoc)

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>

#include "archive/archive_db.h"
#include "database/dataaccess/fd_connection.h"
#include "database/doc_file_attributes.h"
#include "database/query_master.h"
#include "foundation/date_text.h"
#include "foundation/exceptions.h"
#include "foundation/files/ciphers.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::Engine;

const QString kAllDocuments = QStringLiteral("SELECT * FROM document ORDER BY docid");

// The docids of the document query's rows in order (the query ends on its last row).
QList<int> shownDocIDs(TArchiveDB& archive)
{
    QList<int> ids;
    TFDQueryDocument& query = archive.QueryDoc();
    for (query.First(); !query.Eof(); query.Next())
        ids << query.FieldByName(QStringLiteral("docid")).AsInteger();
    return ids;
}

// A comma list of the ids from `first` in steps of `step`.
QString idList(int first, int count, int step = 1)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << QString::number(first + i * step);
    return ids.join(u',');
}

void writeFile(const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(name).path());
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An open SQLite archive with the documents 1 "a", 2 "b", 3 "a", 4 "c" in "document", 5 "a" in
// "docarch" and 6 "a" in "doctrash"; the types "Notiz" (note) and "Brief" in the application
// database; the docid counter at 20.
class DocumentSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        place.openApplDB();
        place.addDocumentType(QStringLiteral("Notiz"), QString(), "O");
        const std::pair<const char*, std::vector<std::pair<int, const char*>>> rows[] = {
            {"document", {{1, "a"}, {2, "b"}, {3, "a"}, {4, "c"}}},
            {"docarch", {{5, "a"}}},
            {"doctrash", {{6, "a"}}},
        };
        for (const auto& [table, docs] : rows)
            for (const auto& [docID, name] : docs)
                exec(QStringLiteral("INSERT INTO %1 (docid, applname, doctype, name) VALUES (:parID, 'Notiz', 'O', :parName)")
                         .arg(QLatin1String(table)),
                     {docID, QLatin1String(name)});
        exec(QStringLiteral("UPDATE identno SET nextid=20 WHERE idname='docid'"));
        archive->ExecuteQueryDoc(kAllDocuments, semOpen);
    }

    void exec(const QString& sql, const QVariantList& values = {}) { archive->Connection().ExecSQL(sql, values); }
    int count(const QString& sql) { return archive->Connection().ExecSQLScalar(sql).toInt(); }

    // Appends and posts a note; answers its docid.
    int postNewNote(const QString& name)
    {
        // The macro language's part: the receipt date's default value.
        archive->OnConvertCmdStr = [](TCustomZeDatabase*, const QString& src, QString& value) {
            value = src;
            value.replace(QLatin1String("{Doc:CreateDate}"), DateToText(QDate(2024, 3, 5)));
        };
        TFDQueryDocument& query = archive->QueryDoc();
        query.Append();
        query.FieldByName(QStringLiteral("applname")).SetAsString(QStringLiteral("Notiz"));
        query.FieldByName(QStringLiteral("name")).SetAsString(name);
        query.Post();
        return archive->NewDocID();
    }

    test::ArchivePlace place{Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

// A text holding "{" is expanded by the macro event before anything else; the mode of semAuto
// follows the expanded text.
TEST_F(DocumentSearch, ExecuteQueryDocExpandsMacroTokens)
{
    QStringList expanded;
    archive->OnConvertCmdStr = [&](TCustomZeDatabase*, const QString& src, QString& value) {
        expanded << src;
        value = src;
        value.replace(QLatin1String("{Name}"), QLatin1String("'b'"))
            .replace(QLatin1String("{Papierkorb}"), QLatin1String("6"))
            .replace(QLatin1String("{Alle}"), QLatin1String("SELECT * FROM document"));
    };
    struct Case {
        const char* label;
        const char* sql;
        TSqlExecuteMode mode;
        bool expands;
        const char* queryText;  // the query's SQL text afterwards
        QList<int> shown;
        int trashRows;
    };
    const Case cases[] = {
        {"search with a token", "SELECT * FROM document WHERE name={Name}", semOpen, true,
         "SELECT * FROM document WHERE name='b'", {2}, 1},
        {"statement decided after expansion", "{Alle}", semAuto, true, "SELECT * FROM document", {1, 2, 3, 4}, 1},
        {"statement on the trash executed, search reopened", "DELETE FROM doctrash WHERE docid={Papierkorb}", semAuto,
         true, "SELECT * FROM document", {1, 2, 3, 4}, 0},
        {"text without a token is not expanded", "SELECT * FROM document WHERE name='a'", semAuto, false,
         "SELECT * FROM document WHERE name='a'", {1, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expanded.clear();
        archive->ExecuteQueryDoc(QString::fromUtf8(c.sql), c.mode);
        EXPECT_EQ(expanded, c.expands ? QStringList{QString::fromUtf8(c.sql)} : QStringList{});
        EXPECT_EQ(archive->QueryDoc().SQL(), QString::fromUtf8(c.queryText));
        EXPECT_EQ(shownDocIDs(*archive), c.shown);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM doctrash")), c.trashRows);
    }
}

// The search takes the query's select list and the shown table and keeps the pinned documents.
TEST_F(DocumentSearch, SearchKeepsPinnedDocuments)
{
    archive->QueryDoc().AddFixedRecord(QStringLiteral("3"));
    const QString selectList = archive->QueryDoc().FieldNamesForSelect();
    ASSERT_NE(selectList, QStringLiteral("*")) << "the content text is left out";
    archive->SearchDocuments(QStringLiteral("WHERE name='b'"));
    EXPECT_EQ(archive->QueryDoc().SQL(), QStringLiteral("SELECT %1 FROM document WHERE name='b' OR docid=3").arg(selectList));
    EXPECT_EQ(shownDocIDs(*archive), (QList<int>{2, 3}));
    archive->SearchDocuments({});
    EXPECT_EQ(shownDocIDs(*archive).size(), 4);

    archive->SetDocTableSource(dtsDocTrash);
    archive->SearchDocuments(QStringLiteral("WHERE name='a'"));
    EXPECT_TRUE(archive->QueryDoc().SQL().startsWith(QLatin1String("SELECT deletedate,")));
    EXPECT_EQ(shownDocIDs(*archive), QList<int>{6});
}

// All columns are selected while the search runs; the flag is reset, also when the search fails.
TEST_F(DocumentSearch, SelectAllDocumentsAndFieldsResetsTheFlag)
{
    archive->SetDocTableSource(dtsDocArchive);
    QList<bool> required;
    archive->BeforeExecuteQuery = [&](TCustomZeDatabase*, TDataSet*, TSqlExecuteMode) {
        required << archive->QueryDoc().AllFieldsRequired();
    };
    archive->SelectAllDocumentsAndFields();
    EXPECT_EQ(archive->QueryDoc().SQL(), QStringLiteral("SELECT * FROM docarch"));
    EXPECT_EQ(shownDocIDs(*archive), QList<int>{5});
    EXPECT_FALSE(archive->QueryDoc().AllFieldsRequired());

    // Neither the search nor the last one can open any more.
    exec(QStringLiteral("DROP TABLE docarch"));
    place.ui.answer(mrOk);
    EXPECT_THROW(archive->SelectAllDocumentsAndFields(), EDatabaseError);
    EXPECT_FALSE(archive->QueryDoc().AllFieldsRequired());
    EXPECT_EQ(required, (QList<bool>{true, true}));
}

// LocateDocID answers for the current row at once, moves to another and never raises.
TEST_F(DocumentSearch, LocateDocID)
{
    EXPECT_TRUE(archive->LocateDocID(1));
    EXPECT_TRUE(archive->LocateDocID(3));
    EXPECT_EQ(archive->CurrDocID(), 3);
    EXPECT_FALSE(archive->LocateDocID(5));
    EXPECT_EQ(archive->CurrDocID(), 3);
    EXPECT_TRUE(place.ui.errorLogLines().isEmpty());

    archive->QueryDoc().Close();
    EXPECT_FALSE(archive->LocateDocID(2));
    EXPECT_EQ(place.ui.errorLogLines(), QStringList{QStringLiteral("Exception LocateDocID, ID=2")});
}

// FindDocByID in its steps: the current result, the widened one, the document alone.
TEST_F(DocumentSearch, FindDocByID)
{
    struct Case {
        const char* label;
        const char* search;
        int docID;
        bool required;
        bool found;
        int queriesRun;
        const char* queryText;  // afterwards
    };
    const Case cases[] = {
        {"in the result", "SELECT * FROM document WHERE name='a'", 3, true, true, 0,
         "SELECT * FROM document WHERE name='a'"},
        {"unfiltered, not required: no query", "SELECT * FROM document", 42, false, false, 0,
         "SELECT * FROM document"},
        {"filtered: widened", "SELECT * FROM document WHERE name='a' ORDER BY docid", 2, false, true, 1,
         "SELECT * FROM document WHERE name='a' OR docid=2 ORDER BY docid"},
        {"filtered, missing, not required", "SELECT * FROM document WHERE name='a'", 42, false, false, 1,
         "SELECT * FROM document WHERE name='a' OR docid=42"},
        {"required, missing: alone", "SELECT * FROM document WHERE name='a'", 42, true, false, 2,
         "SELECT * FROM document WHERE docid=42"},
        {"required, unfiltered: alone", "SELECT * FROM document", 5, true, false, 2,
         "SELECT * FROM document WHERE docid=5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        archive->ExecuteQueryDoc(QString::fromUtf8(c.search), semOpen);
        const int before = archive->SearchCount();
        EXPECT_EQ(archive->FindDocByID(c.docID, c.required), c.found);
        EXPECT_EQ(archive->SearchCount() - before, c.queriesRun);
        EXPECT_EQ(archive->QueryDoc().SQL(), QString::fromUtf8(c.queryText));
        if (c.found) {
            EXPECT_EQ(archive->CurrDocID(), c.docID);
        }
    }
}

// The docid condition: one id, a short list, a long run, a long list; an item that is no whole
// number never reaches the statement.
TEST_F(DocumentSearch, DocIDsToSqlCondition)
{
    const QString run = idList(1000, 21);  // 104 characters
    const QString short99 = idList(1000, 20);
    const QString gap = idList(1000, 10) + u',' + idList(1011, 11);
    ASSERT_EQ(short99.size(), 99);
    ASSERT_EQ(gap.size(), 104);
    const struct {
        const char* label;
        QString ids;
        QString condition;
    } cases[] = {
        {"one id", QStringLiteral("17"), QStringLiteral("docid=17")},
        {"99 characters", short99, QStringLiteral("docid IN (%1)").arg(short99)},
        {"consecutive run of 100 or more", run, QStringLiteral("((docid >= 1000) AND (docid <= 1020))")},
        {"run with a gap", gap, QStringLiteral("docid IN (%1)").arg(gap)},
        {"descending is no run", idList(1200, 21, -1), QStringLiteral("docid IN (%1)").arg(idList(1200, 21, -1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(archive->DocIDsToSqlCondition(c.ids), c.condition);
    }
    const struct {
        QString ids;
        QString item;
    } hostile[] = {
        {QStringLiteral("1,2) OR (1=1"), QStringLiteral("2) OR (1=1")},
        {QStringLiteral("17; DROP TABLE document"), QStringLiteral("17; DROP TABLE document")},
        {QStringLiteral("1,,2"), QString()},
        {QStringLiteral("0x10"), QStringLiteral("0x10")},
        {QStringLiteral("1,3000000000"), QStringLiteral("3000000000")},
    };
    for (const auto& h : hostile) {
        SCOPED_TRACE(h.ids.toStdString());
        EXPECT_EQ(test::errorOf([&] { archive->DocIDsToSqlCondition(h.ids); }),
                  QStringLiteral("Der Wert \"%1\" ist für das Feld \"docid\" keine gültige Zahl.").arg(h.item));
    }
}

// The WHERE part gains the docids; an empty list or a text without WHERE stays as it is.
TEST_F(DocumentSearch, AddDocIDToCurrentWhere)
{
    const struct {
        const char* sql;
        const char* ids;
        const char* expected;
    } cases[] = {
        {"SELECT * FROM document WHERE name='a' ORDER BY docid", "2,4",
         "SELECT * FROM document WHERE name='a' OR docid IN (2,4) ORDER BY docid"},
        {"SELECT * FROM document WHERE name='a' AND state IS NULL", "2",
         "SELECT * FROM document WHERE name='a' AND state IS NULL OR docid=2"},
        {"SELECT * FROM document WHERE name='a'", "", "SELECT * FROM document WHERE name='a'"},
        {"SELECT * FROM document ORDER BY docid", "2", "SELECT * FROM document ORDER BY docid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        archive->ExecuteQueryDoc(QString::fromUtf8(c.sql), semOpen);
        EXPECT_EQ(archive->AddDocIDToCurrentWhere(QString::fromUtf8(c.ids)), QString::fromUtf8(c.expected));
    }
}

// Widening the search by a list of docids, the option that only announces them, and a list
// that is refused.
TEST_F(DocumentSearch, AddDocsToCurrentSearch)
{
    QStringList announced;
    archive->AfterAddDocsToSearch = [&](TCustomZeDatabase*, const QString& ids) { announced << ids; };
    const QString search = QStringLiteral("SELECT * FROM document WHERE name='b' ORDER BY docid");

    archive->ExecuteQueryDoc(search, semOpen);
    archive->AddDocsToCurrentSearch(QStringLiteral("3,4,"));
    EXPECT_EQ(shownDocIDs(*archive), (QList<int>{2, 3, 4}));
    EXPECT_EQ(announced, QStringList{QStringLiteral("3,4")});

    announced.clear();
    archive->AddDocsToCurrentSearch(QStringLiteral(","));
    EXPECT_TRUE(announced.isEmpty());

    place.config.AddNewDocidToSqlWhere = false;
    archive->ExecuteQueryDoc(search, semOpen);
    archive->AddDocsToCurrentSearch(QStringLiteral("3,4,"));
    EXPECT_EQ(archive->QueryDoc().SQL(), search);
    EXPECT_EQ(announced, QStringList{QStringLiteral("3,4,")});

    place.config.AddNewDocidToSqlWhere = true;
    announced.clear();
    EXPECT_THROW(archive->AddDocsToCurrentSearch(QStringLiteral("3,4 OR 1=1")), EZeError);
    EXPECT_EQ(archive->QueryDoc().SQL(), search);
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_EQ(place.ui.errorLogLines(), QStringList{QStringLiteral("AddDocsToCurrentSearch: 3,4 OR 1=1")});
}

// A new document stays visible in a filtered search; one that is not the current row afterwards
// is reported.
TEST_F(DocumentSearch, AddNewDocIDToCurrentSearch)
{
    QStringList announced;
    archive->AfterAddDocsToSearch = [&](TCustomZeDatabase*, const QString& ids) { announced << ids; };
    const QString search = QStringLiteral("SELECT * FROM document WHERE name='a' ORDER BY docid");

    archive->ExecuteQueryDoc(search, semOpen);
    const int first = postNewNote(QStringLiteral("neu"));
    archive->AddNewDocIDToCurrentSearch();
    EXPECT_EQ(archive->QueryDoc().SQL(),
              QStringLiteral("SELECT * FROM document WHERE name='a' OR docid=%1 ORDER BY docid").arg(first));
    EXPECT_EQ(archive->CurrDocID(), first);
    EXPECT_EQ(announced, QStringList{QString::number(first)});

    // Without widening the search the new row must still be the current one.
    place.config.AddNewDocidToSqlWhere = false;
    archive->ExecuteQueryDoc(search, semOpen);
    const int second = postNewNote(QStringLiteral("neu"));
    archive->AddNewDocIDToCurrentSearch();
    EXPECT_EQ(archive->QueryDoc().SQL(), search);
    EXPECT_EQ(announced.last(), QString::number(second));
    archive->QueryDoc().First();
    EXPECT_EQ(test::errorOf([&] { archive->AddNewDocIDToCurrentSearch(); }),
              QStringLiteral("Das Dokument mit Schlüsselnummer %1 wurde nicht gefunden.").arg(second));

    // An unfiltered search shows every document anyway.
    announced.clear();
    archive->ExecuteQueryDoc(kAllDocuments, semOpen);
    archive->AddNewDocIDToCurrentSearch();
    EXPECT_TRUE(announced.isEmpty());
}

// Nested imports: the inner end does nothing visible, the outer one widens the filtered search
// by every new document and announces the end once; an end without a begin is logged only.
TEST_F(DocumentSearch, NestedDocumentImports)
{
    QStringList imports;
    archive->AfterImportDocuments = [&](TCustomZeDatabase*, const QString& ids) { imports << ids; };
    const QString search = QStringLiteral("SELECT * FROM document WHERE name='b' ORDER BY docid");
    archive->ExecuteQueryDoc(search, semOpen);

    archive->BeginDocImport();
    archive->BeginDocImport();
    const int first = postNewNote(QStringLiteral("importiert"));
    const int second = postNewNote(QStringLiteral("importiert"));
    archive->ExecuteQueryDoc(search, semOpen);
    archive->EndDocImport();
    EXPECT_TRUE(archive->DocImportRunning());
    EXPECT_EQ(archive->DocImpNewIDs(), QStringLiteral("%1,%2,").arg(first).arg(second));
    EXPECT_EQ(archive->QueryDoc().SQL(), search);
    EXPECT_TRUE(imports.isEmpty());

    archive->EndDocImport();
    EXPECT_FALSE(archive->DocImportRunning());
    EXPECT_TRUE(archive->DocImpNewIDs().isEmpty());
    EXPECT_EQ(shownDocIDs(*archive), (QList<int>{2, first, second}));
    EXPECT_EQ(imports, QStringList{QString()});

    archive->EndDocImport();
    EXPECT_EQ(place.ui.errorLogLines(),
              QStringList{QStringLiteral("BUG? in TArchiveDB.EndDocImport: FDocImportRunning = -1")});
    EXPECT_EQ(imports.size(), 1);
    // The count did not go below zero: the next import collects its documents again.
    archive->BeginDocImport();
    const int third = postNewNote(QStringLiteral("importiert"));
    EXPECT_EQ(archive->DocImpNewIDs(), QStringLiteral("%1,").arg(third));
    archive->EndDocImport();
}

// The documents of a condition in the asked tables, in the fixed order, switched without
// events; the search, the shown table and the controls come back, also after an error.
TEST_F(DocumentSearch, ProcessDocuments)
{
    using Visit = std::pair<TDocTableSource, int>;
    int switches = 0;
    archive->OnChangeDocTableSource = [&](TArchiveDB*, TDocTableSource) { ++switches; };
    struct Case {
        const char* label;
        TDocTableSources tables;
        int stopAt;   // the callback answers false on this docid
        int failAt;   // the callback raises on this docid
        std::vector<Visit> visits;
    };
    const Case cases[] = {
        {"every table", {dtsDocTrash, dtsDocument, dtsDocArchive}, 0, 0,
         {{dtsDocument, 1}, {dtsDocument, 3}, {dtsDocArchive, 5}, {dtsDocTrash, 6}}},
        {"false ends the table", {dtsDocument, dtsDocTrash}, 1, 0, {{dtsDocument, 1}, {dtsDocTrash, 6}}},
        {"an error ends the run", {dtsDocument, dtsDocTrash}, 0, 3, {{dtsDocument, 1}, {dtsDocument, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        archive->SetDocTableSource(dtsDocTrash);
        const QString saved = QStringLiteral("SELECT %1 FROM doctrash").arg(archive->QueryDoc().FieldNamesForSelect());
        archive->ExecuteQueryDoc(saved, semOpen);
        switches = 0;
        std::vector<Visit> visits;
        const auto call = [&] {
            archive->ProcessDocuments(QStringLiteral("WHERE name='a' ORDER BY docid"), c.tables,
                                      [&](TArchiveDB*, TDocTableSource table, TFDQuery* query) {
                                          EXPECT_TRUE(query->ControlsDisabled());
                                          const int docID = query->FieldByName(QStringLiteral("docid")).AsInteger();
                                          visits.emplace_back(table, docID);
                                          if (docID == c.failAt)
                                              throw EZeError(QStringLiteral("abgebrochen"));
                                          return docID != c.stopAt;
                                      });
        };
        EXPECT_EQ(test::errorOf(call), c.failAt ? QStringLiteral("abgebrochen") : QString());
        EXPECT_EQ(visits, c.visits);
        EXPECT_EQ(switches, 0);
        EXPECT_EQ(archive->DocTableSource(), dtsDocTrash);
        EXPECT_EQ(archive->QueryDoc().SQL(), saved);
        EXPECT_TRUE(archive->QueryDoc().Active());
        EXPECT_FALSE(archive->QueryDoc().ControlsDisabled());
    }
}

// Files stored already: by digest and bytes in documents, archive and versions, never in the
// trash; a mail by its Message-ID (cut to the column) when nothing else matched.
TEST_F(DocumentSearch, FileExistsInArchive)
{
    const QString file = place.dir.filePath(QStringLiteral("neu/rechnung.pdf"));
    writeFile(file, "Rechnung 4711");
    const QString hash = MD5HexOfFile(file);
    const QString same = place.dir.filePath(QStringLiteral("ablage/rechnung.pdf"));
    writeFile(same, "Rechnung 4711");
    const QString other = place.dir.filePath(QStringLiteral("ablage/andere.pdf"));
    writeFile(other, "Rechnung 4712");
    // Same digest, other bytes: only the bytes decide.
    const struct {
        const char* table;
        int docID;
        QString fileName;
    } rows[] = {
        {"document", 1, same}, {"document", 2, other}, {"docarch", 5, same}, {"doctrash", 6, same},
    };
    for (const auto& r : rows)
        exec(QStringLiteral("UPDATE %1 SET filename=:parFile, filehashmd5=:parHash WHERE docid=:parID")
                 .arg(QLatin1String(r.table)),
             {r.fileName, hash, r.docID});
    exec(QStringLiteral("INSERT INTO docvers (docid, docvers, filename, filehashmd5) VALUES (1, 1, :parFile, :parHash)"),
         {same, hash});

    int inDocument = -1, inDocArch = -1, inVersions = -1;
    bool onlyMessageID = true;
    EXPECT_TRUE(archive->FileExistsInArchive(file, inDocument, inDocArch, inVersions, onlyMessageID));
    EXPECT_EQ(std::tuple(inDocument, inDocArch, inVersions, onlyMessageID), std::tuple(1, 1, 1, false));
    EXPECT_FALSE(archive->FileExistsInArchive(place.dir.filePath(QStringLiteral("fehlt.pdf")), inDocument, inDocArch,
                                              inVersions, onlyMessageID));
    EXPECT_EQ(std::tuple(inDocument, inDocArch, inVersions), std::tuple(0, 0, 0));

    // Mails: the Message-ID column holds 12 characters.
    for (const char* table : {"document", "docarch"})
        exec(QStringLiteral("ALTER TABLE %1 ADD mailmsgid VARCHAR(12)").arg(QLatin1String(table)));
    exec(QStringLiteral("UPDATE document SET mailmsgid='<4711@firma.' WHERE docid IN (3, 4)"));
    exec(QStringLiteral("UPDATE docarch SET mailmsgid='<4711@firma.' WHERE docid=5"));
    const QString mail = place.dir.filePath(QStringLiteral("neu/antwort.eml"));
    writeFile(mail, "Subject: Antwort");
    QStringList properties{QStringLiteral("To=b@firma.de"), QStringLiteral("Message-ID=<4711@firma.de>")};
    struct Case {
        const char* label;
        bool hook;
        bool readMsgMail;
        QStringList properties;
        std::tuple<int, int, bool> counts;  // document, docarch, only the Message-ID
    };
    const Case cases[] = {
        {"Message-ID cut to the column", true, true, properties, {2, 1, true}},
        {"mail files not read", true, false, properties, {0, 0, false}},
        {"no reader installed", false, true, properties, {0, 0, false}},
        {"mail without Message-ID", true, true, {QStringLiteral("To=b@firma.de")}, {0, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        place.config.ReadMsgMail = c.readMsgMail;
        DocFileHooks().ReadMailFileProperties = nullptr;
        if (c.hook)
            DocFileHooks().ReadMailFileProperties = [&c](const QString&) { return c.properties; };
        const bool found = archive->FileExistsInArchive(mail, inDocument, inDocArch, inVersions, onlyMessageID);
        EXPECT_EQ(std::tuple(inDocument, inDocArch, onlyMessageID), c.counts);
        EXPECT_EQ(found, std::get<0>(c.counts) + std::get<1>(c.counts) > 0);
        EXPECT_EQ(inVersions, 0);
    }
}

// Rows that name the file by the given name or by its canonical path, in the tables asked for.
TEST_F(DocumentSearch, FileNameExistsInArchive)
{
    const QString folder = place.dir.filePath(QStringLiteral("ablage"));
    const QString file = folder + QStringLiteral("/vertrag.pdf");
    writeFile(file, "Vertrag");
    const QString link = place.dir.filePath(QStringLiteral("verknuepft"));
    ASSERT_TRUE(QFile::link(folder, link));
    const QString viaLink = link + QStringLiteral("/vertrag.pdf");
    const QString canonical = QFileInfo(file).canonicalFilePath();
    exec(QStringLiteral("UPDATE document SET filename=:parFile WHERE docid IN (1, 2)"), {canonical});
    exec(QStringLiteral("UPDATE document SET filename=:parFile WHERE docid=3"), {viaLink});
    exec(QStringLiteral("UPDATE docarch SET filename=:parFile WHERE docid=5"), {canonical});
    exec(QStringLiteral("UPDATE doctrash SET filename=:parFile WHERE docid=6"), {canonical});
    exec(QStringLiteral("INSERT INTO docvers (docid, docvers, filename) VALUES (4, 1, :parFile)"), {viaLink});

    struct Case {
        const char* label;
        QString name;
        std::array<bool, 4> asked;  // document, docarch, doctrash, docvers
        std::array<int, 4> counts;
    };
    const Case cases[] = {
        {"by its link: both names", viaLink, {true, true, true, true}, {3, 1, 1, 1}},
        {"by its canonical path", canonical, {true, true, true, true}, {2, 1, 1, 0}},
        {"only the tables asked", viaLink, {false, true, false, true}, {0, 1, 0, 1}},
        {"missing file", folder + QStringLiteral("/fehlt.pdf"), {true, true, true, true}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::array<int, 4> counts{-1, -1, -1, -1};
        const bool found = archive->FileNameExistsInArchive(c.name, counts[0], counts[1], counts[2], counts[3],
                                                            c.asked[0], c.asked[1], c.asked[2], c.asked[3]);
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(found, counts != (std::array<int, 4>{0, 0, 0, 0}));
    }

    // Without the trash only the trash's row would name it.
    exec(QStringLiteral("UPDATE document SET filename='x'"));
    exec(QStringLiteral("UPDATE docarch SET filename='x'"));
    exec(QStringLiteral("DELETE FROM docvers"));
    EXPECT_FALSE(archive->FileNameExistsInArchive(canonical, false));
    EXPECT_TRUE(archive->FileNameExistsInArchive(canonical, true));
}

// A value of an index field held by another document; document numbers only within a year
// project.
TEST_F(DocumentSearch, FieldValueExistsInArchive)
{
    const struct {
        const char* table;
        int docID;
        const char* docNo;
        const char* project;
    } rows[] = {
        {"document", 1, "R-1", "2023"}, {"document", 2, "R-1", "2024"},      {"document", 3, "R-1", "Kunde A"},
        {"document", 4, "R-3", "Kunde A"}, {"docarch", 5, "R-2", "2023"}, {"doctrash", 6, "R-4", "2023"},
    };
    for (const auto& r : rows)
        exec(QStringLiteral("UPDATE %1 SET docno=:parNo, project=:parPrj WHERE docid=:parID").arg(QLatin1String(r.table)),
             {QLatin1String(r.docNo), QString::fromUtf8(r.project), r.docID});
    struct Case {
        const char* label;
        const char* column;  // as the field names it
        int valueOf;         // the document whose value the field holds
        const char* project;
        int docID;
        bool exists;
    };
    const Case cases[] = {
        {"number within the year project", "docno", 1, "2023", 10, true},
        {"the document itself does not count", "docno", 1, "2023", 1, false},
        {"number of another year project", "docno", 1, "2025", 10, false},
        {"project name: whole archive", "docno", 1, "Kunde A", 1, true},
        {"short project: whole archive", "docno", 2, "202", 2, true},
        {"negative prefix: whole archive", "docno", 2, "-123 alt", 2, true},
        {"archived document counts", "docno", 5, "2023", 10, true},
        {"column name without case", "DOCNO", 1, "2025", 10, false},
        {"trash does not count", "docno", 6, "2023", 10, false},
        {"other field: whole archive", "name", 1, "2025", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TFDQuery source(&archive->Connection());
        const char* table = c.valueOf == 5 ? "docarch" : c.valueOf == 6 ? "doctrash" : "document";
        source.Open(QStringLiteral("SELECT %1 AS %2 FROM %3 WHERE docid=%4")
                        .arg(QString::fromUtf8(c.column).toLower(), QLatin1String(c.column), QLatin1String(table))
                        .arg(c.valueOf));
        const TField& field = source.Fields(0);
        ASSERT_EQ(field.FieldName(), QLatin1String(c.column));
        EXPECT_EQ(archive->FieldValueExistsInArchive(field, QString::fromUtf8(c.project), c.docID), c.exists);
    }
}

// The fetch limit reached, with its warning, and the columns of the open query.
TEST_F(DocumentSearch, LimitAndColumns)
{
    EXPECT_FALSE(archive->MaxLoadedDocRecordsReached(true));
    const struct {
        int limit;
        bool reached;
    } cases[] = {{4, true}, {5, false}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        place.config.DocMaxRecords = c.limit;
        archive->QueryDoc().Close();
        archive->ExecuteQueryDoc(kAllDocuments, semOpen);
        EXPECT_EQ(archive->MaxLoadedDocRecordsReached(false), c.reached);
    }
    place.ui.answer(mrOk);
    EXPECT_TRUE(archive->MaxLoadedDocRecordsReached(true));
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    const TaskDialogRequest& shown = place.ui.dialogs().front();
    EXPECT_EQ(shown.text, QStringLiteral("Die maximal zu ladende Datensatzanzahl wurde erreicht. Die Datenbank "
                                         "beinhaltet vermutlich noch mehr Datensätze."));
    EXPECT_EQ(shown.type, TMsgDlgType::mtWarning);
    EXPECT_EQ(shown.helpContext, 1927);
    EXPECT_TRUE(shown.buttons.contains(TMsgDlgBtn::mbHelp));

    EXPECT_TRUE(archive->HasDocField(QStringLiteral("name")));
    EXPECT_TRUE(archive->HasDocField(QStringLiteral("NAME")));
    EXPECT_FALSE(archive->HasDocField(QStringLiteral("nichtda")));
    archive->QueryDoc().Close();
    EXPECT_FALSE(archive->HasDocField(QStringLiteral("name")));
}

// ---------------------------------------------------------------- on every engine

// Documents 1 "a", 2 "b", 3 "c" in "document" on the engine, shown in order of docid.
class DocumentRowsOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        for (const auto& [docID, name] : {std::pair{1, "a"}, std::pair{2, "b"}, std::pair{3, "c"}})
            exec(QStringLiteral("INSERT INTO document (docid, applname, doctype, name) VALUES (:parID, 'Notiz', 'O', :parName)"),
                 {docID, QLatin1String(name)});
        archive->ExecuteQueryDoc(kAllDocuments, semOpen);
    }

    void exec(const QString& sql, const QVariantList& values = {}) { archive->Connection().ExecSQL(sql, values); }
    // Docids of a table, ascending.
    QList<int> idsIn(const char* table) { return test::DocIDsIn(archive->Connection(), table); }

    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

// The current row goes through the query, which moves on; another row by a statement; a failed
// delete takes the copy back; inside a caller's transaction nothing is committed.
TEST_P(DocumentRowsOnEngine, MoveDocumentRow)
{
    TFDQueryDocument& query = archive->QueryDoc();
    archive->MoveDocumentRow(1, dtsDocument, dtsDocTrash);
    EXPECT_EQ(archive->CurrDocID(), 2) << "the query stands on the next row";
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(idsIn("document"), (QList<int>{2, 3}));
    EXPECT_EQ(idsIn("doctrash"), QList<int>{1});
    EXPECT_TRUE(archive->Connection()
                    .ExecSQLScalar(QStringLiteral("SELECT deletedate FROM doctrash WHERE docid=1"))
                    .isNull());
    EXPECT_EQ(archive->Connection().ExecSQLScalar(QStringLiteral("SELECT name FROM doctrash WHERE docid=1")).toString(),
              QStringLiteral("a"));

    archive->MoveDocumentRow(3, dtsDocument, dtsDocArchive);
    EXPECT_EQ(archive->CurrDocID(), 2);
    EXPECT_EQ(idsIn("document"), QList<int>{2});
    EXPECT_EQ(idsIn("docarch"), QList<int>{3});
    EXPECT_FALSE(archive->Connection().InTransaction());

    // The delete of the current row fails after the copy was made.
    query.BeforeDelete = [](TDataSet&) { throw EZeError(QStringLiteral("gesperrt")); };
    EXPECT_EQ(test::errorOf([&] { archive->MoveDocumentRow(2, dtsDocument, dtsDocArchive); }),
              QStringLiteral("gesperrt"));
    query.BeforeDelete = nullptr;
    EXPECT_EQ(idsIn("document"), QList<int>{2});
    EXPECT_EQ(idsIn("docarch"), QList<int>{3});
    EXPECT_FALSE(archive->Connection().InTransaction());

    // A row that is there already in the target: the copy fails, nothing changes.
    exec(QStringLiteral("INSERT INTO doctrash (docid, applname, doctype, name) VALUES (3, 'Notiz', 'O', 'alt')"));
    EXPECT_THROW(archive->MoveDocumentRow(3, dtsDocArchive, dtsDocTrash), EDatabaseError);
    EXPECT_EQ(idsIn("docarch"), QList<int>{3});

    // The current row while it is being edited: moved by a statement, never in both tables.
    query.Edit();
    archive->MoveDocumentRow(2, dtsDocument, dtsDocArchive);
    query.Cancel();
    EXPECT_TRUE(idsIn("document").isEmpty());
    EXPECT_EQ(idsIn("docarch"), (QList<int>{2, 3}));
    archive->MoveDocumentRow(2, dtsDocArchive, dtsDocument);

    // In the caller's transaction.
    archive->Connection().StartTransaction();
    archive->MoveDocumentRow(3, dtsDocArchive, dtsDocument);
    EXPECT_TRUE(archive->Connection().InTransaction());
    archive->Connection().Rollback();
    EXPECT_EQ(idsIn("document"), QList<int>{2});
    EXPECT_EQ(idsIn("docarch"), QList<int>{3});
}

// The docid conditions run on the engine: a range, and an IN list above Firebird's limit of
// items, which Firebird gets in pieces.
TEST_P(DocumentRowsOnEngine, WideningByManyDocIDs)
{
    for (const int docID : {1000, 1020, 1021, 3002})
        exec(QStringLiteral("INSERT INTO document (docid, applname, doctype, name) VALUES (:parID, 'Notiz', 'O', 'x')"),
             {docID});
    const QString search = QStringLiteral("SELECT * FROM document WHERE name='b'");
    const bool firebird = GetParam() == Engine::Firebird;
    const QString evens = idList(2, kFirebirdMaxInListKeys + 1, 2);  // 2 ... 3002
    const struct {
        const char* label;
        QString ids;
        QString condition;
        QList<int> shown;
    } cases[] = {
        {"range", idList(1000, 21), QStringLiteral("((docid >= 1000) AND (docid <= 1020))"), {2, 1000, 1020}},
        {"long list", evens,
         firebird ? QStringLiteral("(docid IN (%1) OR docid IN (3002))").arg(idList(2, kFirebirdMaxInListKeys, 2))
                  : QStringLiteral("docid IN (%1)").arg(evens),
         {2, 1000, 1020, 3002}},
        {"list at the limit", idList(2, kFirebirdMaxInListKeys, 2),
         QStringLiteral("docid IN (%1)").arg(idList(2, kFirebirdMaxInListKeys, 2)), {2, 1000, 1020}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(archive->DocIDsToSqlCondition(c.ids), c.condition);
        archive->ExecuteQueryDoc(search, semOpen);
        archive->AddDocsToCurrentSearch(c.ids);
        EXPECT_EQ(archive->QueryDoc().SQL(), search + QStringLiteral(" OR ") + c.condition);
        QList<int> shown = shownDocIDs(*archive);
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.shown);
    }
    EXPECT_TRUE(place.ui.dialogs().empty()) << "no search failed";
}

INSTANTIATE_TEST_SUITE_P(Engines, DocumentRowsOnEngine,
                         ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
