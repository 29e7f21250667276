// Units: archive_db_combinations (document combinations, automatic combinations, the search for
// duplicate files)

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>

#include "archive/archive_db.h"
#include "database/dataaccess/fd_connection.h"
#include "database/query_master.h"
#include "foundation/exceptions.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::Engine;

const QString kAllDocuments = QStringLiteral("SELECT * FROM document ORDER BY docid");

QString md5Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// `count` docids from `first` in steps of 2 (no run of consecutive ids).
QStringList evenIDs(int first, int count)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << QString::number(first + 2 * i);
    return ids;
}

// The docids of the document query's rows, ascending.
QList<int> shownDocIDs(TArchiveDB& archive)
{
    QList<int> ids;
    TFDQueryDocument& query = archive.QueryDoc();
    for (query.First(); !query.Eof(); query.Next())
        ids << query.FieldByName(QStringLiteral("docid")).AsInteger();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// An open archive on the engine with the notes 1 to 5 in "document", shown in order of docid.
class CombinationsOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        for (int docID = 1; docID <= 5; ++docID)
            addDocument("document", docID, QStringLiteral("n%1").arg(docID));
        archive->ExecuteQueryDoc(kAllDocuments, semOpen);
    }

    void exec(const QString& sql, const QVariantList& values = {}) { archive->Connection().ExecSQL(sql, values); }
    void addDocument(const char* table, int docID, const QVariant& name)
    {
        exec(QStringLiteral("INSERT INTO %1 (docid, applname, doctype, name, combincnt) "
                            "VALUES (:parID, 'Notiz', 'O', :parName, 0)")
                 .arg(QLatin1String(table)),
             {docID, name});
    }
    // "<docid>:<linkid>" of every combination row, sorted.
    QStringList combinations()
    {
        TFDQuery q(&archive->Connection());
        q.Open(QStringLiteral("SELECT docid, linkid FROM doccombin"));
        QStringList rows;
        for (; !q.Eof(); q.Next())
            rows << QStringLiteral("%1:%2").arg(q.Fields(0).AsInteger()).arg(q.Fields(1).AsString());
        rows.sort();
        return rows;
    }
    int combinCount(const char* table, int docID)
    {
        return archive->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT combincnt FROM %1 WHERE docid=%2").arg(QLatin1String(table)).arg(docID))
            .toInt();
    }

    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

// Combining skips members already there; separating dissolves a combination left with one member
// (recounted in whichever table holds it); an empty link id removes every combination of the
// documents and dissolves nothing; the deletion leaves the counters alone.
TEST_P(CombinationsOnEngine, CombineAndSeparate)
{
    archive->CombineDocumentsTogether({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                                      QStringLiteral("Akte O'Brien"));
    EXPECT_EQ(combinCount("document", 1), 1);
    // A member already there is skipped and its counter stays as it stands.
    exec(QStringLiteral("UPDATE document SET combincnt=99 WHERE docid=1"));
    archive->CombineDocumentsTogether({QStringLiteral("1"), QStringLiteral("4")}, QStringLiteral("Akte O'Brien"));
    EXPECT_EQ(combinCount("document", 1), 99);
    EXPECT_EQ(combinCount("document", 4), 1);
    archive->CombineDocumentsTogether({QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("B"));
    EXPECT_EQ(combinCount("document", 1), 2) << "recounted when it joins another combination";
    EXPECT_EQ(combinations(), (QStringList{"1:Akte O'Brien", "1:B", "2:Akte O'Brien", "2:B", "3:Akte O'Brien",
                                           "4:Akte O'Brien"}));

    QStringList names{QStringLiteral("alt")};
    archive->GetCombinationLinkNames(names, nullptr);
    EXPECT_EQ(names, (QStringList{"alt", "Akte O'Brien", "B"}) ) << "every link id, the list's content kept";
    const struct {
        QStringList docIDs;
        QStringList names;
    } linkCases[] = {{{}, {}}, {{"4"}, {"Akte O'Brien"}}, {{"3", "2"}, {"Akte O'Brien", "B"}}};
    for (const auto& c : linkCases) {
        QStringList found;
        archive->GetCombinationLinkNames(found, &c.docIDs);
        found.sort();
        EXPECT_EQ(found, c.names) << c.docIDs.join(u',').toStdString();
    }

    // Separating 2 from B leaves 1 alone in it: B is dissolved and 1 recounted.
    archive->UncombineDocuments({QStringLiteral("2")}, QStringLiteral("B"), false);
    EXPECT_EQ(combinations(), (QStringList{"1:Akte O'Brien", "2:Akte O'Brien", "3:Akte O'Brien", "4:Akte O'Brien"}));
    EXPECT_EQ(combinCount("document", 1), 1);
    EXPECT_EQ(combinCount("document", 2), 1);

    // The member left over lies in the archive: its row there is recounted.
    addDocument("docarch", 6, QStringLiteral("n6"));
    archive->CombineDocumentsTogether({QStringLiteral("5"), QStringLiteral("6")}, QStringLiteral("C"));
    exec(QStringLiteral("UPDATE docarch SET combincnt=7 WHERE docid=6"));
    archive->UncombineDocuments({QStringLiteral("5")}, QStringLiteral("C"), false);
    EXPECT_EQ(combinCount("docarch", 6), 0);
    EXPECT_EQ(combinCount("document", 5), 0);

    // Without a link id: every combination of 1 and 3 goes; D keeps its single member 5.
    archive->CombineDocumentsTogether({QStringLiteral("3"), QStringLiteral("5")}, QStringLiteral("D"));
    archive->UncombineDocuments({QStringLiteral("1"), QStringLiteral("3")}, QString(), false);
    EXPECT_EQ(combinations(), (QStringList{"2:Akte O'Brien", "4:Akte O'Brien", "5:D"}));
    EXPECT_EQ(combinCount("document", 1), 0);
    EXPECT_EQ(combinCount("document", 3), 0);
    EXPECT_EQ(combinCount("document", 5), 1);

    // Documents about to be deleted: rows go, counters stay.
    archive->UncombineDocuments({QStringLiteral("2"), QStringLiteral("4")}, QString(), true);
    EXPECT_EQ(combinations(), QStringList{"5:D"});
    EXPECT_EQ(combinCount("document", 2), 1);
    archive->UncombineDocuments({}, QStringLiteral("D"), false);
    archive->CombineDocumentsTogether({}, QStringLiteral("D"));
    EXPECT_EQ(combinations(), QStringList{"5:D"});
    EXPECT_FALSE(archive->Connection().InTransaction());
}

// The documents combined with one, alone or joined to the current search. The link ids hold the
// quote and the backslash (MariaDB's escape character) and fill the column.
TEST_P(CombinationsOnEngine, SearchCombinedDocuments)
{
    const QString quoted = QStringLiteral("C:\\Akten\\it's\\");
    const QString fullWidth(38, u'\u00DF');
    archive->CombineDocumentsTogether({QStringLiteral("1"), QStringLiteral("2")}, quoted);
    archive->CombineDocumentsTogether({QStringLiteral("2"), QStringLiteral("4")}, fullWidth);
    QStringList names;
    archive->GetCombinationLinkNames(names, nullptr);
    names.sort();
    EXPECT_EQ(names, (QStringList{quoted, fullWidth})) << "stored whole";
    const QString nameIs5 = QStringLiteral("SELECT * FROM document WHERE name='n5'");
    const struct {
        const char* label;
        QString current;
        int docID;
        bool add;
        QList<int> shown;
    } cases[] = {
        {"without combinations: the document alone", kAllDocuments, 3, false, {3}},
        {"every combination of the document", kAllDocuments, 2, false, {1, 2, 4}},
        {"one combination", kAllDocuments, 1, false, {1, 2}},
        {"joined to the current search", nameIs5, 1, true, {1, 2, 5}},
        {"current search without condition", QStringLiteral("SELECT * FROM document"), 3, true, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        archive->ExecuteQueryDoc(c.current, semOpen);
        EXPECT_TRUE(archive->SearchCombinedDocuments(c.docID, c.add));
        EXPECT_EQ(shownDocIDs(*archive), c.shown);
    }
    EXPECT_TRUE(place.ui.dialogs().empty()) << "no search failed";
}

// Documents sharing a value are combined under the MD5 digest of the value's Windows-1252 bytes;
// the empty text is a value like any other, NULL none; members already there are not added twice.
TEST_P(CombinationsOnEngine, AutoCreateDocCombinations)
{
    exec(QStringLiteral("UPDATE document SET name='a' WHERE docid IN (1, 3)"));
    exec(QStringLiteral("UPDATE document SET name='' WHERE docid IN (2, 4)"));
    exec(QStringLiteral("UPDATE document SET name=NULL WHERE docid=5"));
    addDocument("document", 6, QVariant());
    addDocument("document", 7, QStringLiteral("Größe"));
    addDocument("document", 8, QStringLiteral("Größe"));
    addDocument("document", 9, QStringLiteral("allein"));
    const QString linkA = QStringLiteral("0cc175b9c0f1b6a831c399e269772661");
    const QString linkEmpty = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    const QString linkSize = md5Hex(QByteArray("Gr\xF6\xDF" "e"));
    archive->CombineDocumentsTogether({QStringLiteral("1")}, linkA);

    archive->AutoCreateDocCombinations(QStringLiteral("NAME"), QString());
    EXPECT_EQ(combinations(), (QStringList{"1:" + linkA, "2:" + linkEmpty, "3:" + linkA, "4:" + linkEmpty,
                                           "7:" + linkSize, "8:" + linkSize}));
    ASSERT_EQ(place.ui.progressWindows().size(), 1u);
    const test::ProgressRecord& progress = *place.ui.progressWindows().front();
    EXPECT_TRUE(progress.request.showCancelButton);
    EXPECT_EQ(progress.captions, QStringList{"Interne Dokumentverknüpfungen..."});
    EXPECT_EQ(progress.positions.back(), 4) << "one step per value, NULL not among them";

    // A restriction: 8 is left out, so "Größe" has one document; it is joined to the value's
    // condition, not put in its place.
    exec(QStringLiteral("DELETE FROM doccombin"));
    archive->AutoCreateDocCombinations(QStringLiteral("name"), QStringLiteral("where docid<>8 AND docid<>4"));
    EXPECT_EQ(combinations(), (QStringList{"1:" + linkA, "3:" + linkA}));
}

// Values of a date and of a number column are matched as what they are, not as their text.
TEST_P(CombinationsOnEngine, AutoCreateOverDateAndNumber)
{
    const QDateTime leapDay(QDate(2024, 2, 29), QTime(10, 30));
    const QDateTime newYearsEve(QDate(2023, 12, 31), QTime(0, 0));
    const struct {
        const char* field;
        QVariantList values;  // of the documents 1 to 5
        QList<QList<int>> combined;
    } cases[] = {
        {"receiptdate", {leapDay, newYearsEve, leapDay, newYearsEve, QVariant()}, {{1, 3}, {2, 4}}},
        {"filepagecount", {7, 7, 12, 1234567, 1234567}, {{1, 2}, {4, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        exec(QStringLiteral("DELETE FROM doccombin"));
        for (int docID = 1; docID <= 5; ++docID)
            exec(QStringLiteral("UPDATE document SET %1=:parValue WHERE docid=:parID").arg(QLatin1String(c.field)),
                 {c.values[docID - 1], docID});
        archive->AutoCreateDocCombinations(QLatin1String(c.field), QString());
        QMap<QString, QList<int>> byLink;
        for (const QString& row : combinations())
            byLink[row.section(u':', 1)] << row.section(u':', 0, 0).toInt();
        QList<QList<int>> groups = byLink.values();
        for (QList<int>& group : groups)
            std::sort(group.begin(), group.end());
        std::sort(groups.begin(), groups.end());
        EXPECT_EQ(groups, c.combined);
    }
}

// The docid lists go to Firebird as IN lists of at most its limit of items; the other engines take
// them whole.
TEST_P(CombinationsOnEngine, ManyDocIDs)
{
    const QStringList many = evenIDs(2, kFirebirdMaxInListKeys + 1);  // 2 ... 3002
    archive->Connection().StartTransaction();
    for (const QString& id : many)
        exec(QStringLiteral("INSERT INTO doccombin (docid, linkid) VALUES (:parID, 'viele')"), {id.toInt()});
    exec(QStringLiteral("INSERT INTO doccombin (docid, linkid) VALUES (3002, 'letzte')"));
    archive->Connection().Commit();

    QStringList names;
    archive->GetCombinationLinkNames(names, &many);
    names.sort();
    EXPECT_EQ(names, (QStringList{"letzte", "viele"}));

    archive->SearchCombinedDocuments(3002, false);
    EXPECT_EQ(shownDocIDs(*archive), (QList<int>{2, 4}));
    EXPECT_EQ(archive->QueryDoc().SQL().contains(QLatin1String(" OR docid IN (3002)")),
              GetParam() == Engine::Firebird);

    archive->UncombineDocuments(many, QString(), true);
    EXPECT_TRUE(combinations().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, CombinationsOnEngine,
                         ::testing::Values(Engine::SQLite, Engine::SQLiteEncrypted, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- on SQLite

class Combinations : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        for (int docID = 1; docID <= 4; ++docID)
            exec(QStringLiteral("INSERT INTO document (docid, applname, doctype, name, project, combincnt) "
                                "VALUES (:parID, 'Notiz', 'O', :parName, :parPrj, 0)"),
                 {docID, QStringLiteral("n%1").arg(docID), docID <= 2 ? QStringLiteral("p1") : QStringLiteral("p2")});
        archive->ExecuteQueryDoc(kAllDocuments, semOpen);
    }

    void exec(const QString& sql, const QVariantList& values = {}) { archive->Connection().ExecSQL(sql, values); }
    int rows(const char* table)
    {
        return archive->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
            .toInt();
    }

    test::ArchivePlace place{Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

// Bad input is refused with its German message before anything is written.
TEST_F(Combinations, BadInputChangesNothing)
{
    const QStringList withText{QStringLiteral("1"), QStringLiteral("2) OR (1=1")};
    const struct {
        const char* label;
        std::function<void()> call;
        QString message;
    } cases[] = {
        {"empty link id", [&] { archive->CombineDocumentsTogether({QStringLiteral("1")}, QString()); },
         QStringLiteral("Interner Fehler. LinkDocumentsTogether: ALinkName=\"\"")},
        {"docid text to combine", [&] { archive->CombineDocumentsTogether(withText, QStringLiteral("A")); },
         QStringLiteral("Der Wert \"2) OR (1=1\" ist für das Feld \"docid\" keine gültige Zahl.")},
        {"docid text to separate", [&] { archive->UncombineDocuments(withText, QString(), false); },
         QStringLiteral("Der Wert \"2) OR (1=1\" ist für das Feld \"docid\" keine gültige Zahl.")},
        {"docid text for link ids",
         [&] {
             QStringList names;
             archive->GetCombinationLinkNames(names, &withText);
         },
         QStringLiteral("Der Wert \"2) OR (1=1\" ist für das Feld \"docid\" keine gültige Zahl.")},
        {"docid beyond the int range",
         [&] { archive->CombineDocumentsTogether({QStringLiteral("1"), QStringLiteral("3000000000")}, QStringLiteral("A")); },
         QStringLiteral("Der Wert \"3000000000\" ist für das Feld \"docid\" keine gültige Zahl.")},
        {"link id longer than its column",
         [&] { archive->CombineDocumentsTogether({QStringLiteral("1"), QStringLiteral("2")}, QString(39, u'x')); },
         QStringLiteral("\"%1\" kann nicht gespeichert werden. Das Datenfeld linkid kann maximal 38 Zeichen aufnehmen.")
             .arg(QString(39, u'x'))},
        {"field that is no column", [&] { archive->AutoCreateDocCombinations(QStringLiteral("name=name"), {}); },
         QStringLiteral("Das Datenbankfeld \"name=name\" wurde nicht gefunden.")},
        {"second statement in the restriction",
         [&] { archive->AutoCreateDocCombinations(QStringLiteral("project"), QStringLiteral("WHERE 1=1; DELETE FROM doccombin")); },
         QStringLiteral("Mehrere SQL-Anweisungen in einem Text sind nicht zulässig.")},
    };
    archive->CombineDocumentsTogether({QStringLiteral("3"), QStringLiteral("4")}, QStringLiteral("B"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(test::errorOf(c.call), c.message);
        EXPECT_EQ(rows("doccombin"), 2);
    }
    EXPECT_TRUE(place.ui.progressWindows().empty());
}

// Cancelling keeps the combinations made so far: while the values are read nothing is made,
// after the first value only its combination.
TEST_F(Combinations, CancelledAutomaticCombinations)
{
    const struct {
        int cancelAtCheck;  // the values p1 and p2 are read with a check each, then one per value
        int combinationRows;
        QStringList counts;  // the progress texts of the values combined, sorted
    } cases[] = {{1, 0, {}}, {3, 2, {"0 von 2"}}, {0, 4, {"0 von 2", "1 von 2"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cancelAtCheck);
        exec(QStringLiteral("DELETE FROM doccombin"));
        place.ui.cancelProgressAtCheck(c.cancelAtCheck);
        archive->AutoCreateDocCombinations(QStringLiteral("project"), QString());
        EXPECT_EQ(rows("doccombin"), c.combinationRows);
        QStringList counts = place.ui.progressWindows().back()->bottomLabels;
        counts.sort();
        EXPECT_EQ(counts, c.counts);
    }
}

// ---------------------------------------------------------------- duplicate files

// Document files in the place's folder: 1 and 2 hold "X", 3 and 4 are clones of one file "Y"
// (when the archive has clone groups), 5 holds "Y" too, 6 names a missing file with the digest of
// "X", 7 has a digest of its own, 8 and 9 none.
class DuplicatesOnEngine : public ::testing::TestWithParam<std::pair<Engine, bool>> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        if (cloneGroups) {
            archive->Connect(true);
            exec(QStringLiteral("ALTER TABLE document ADD clonegrp INTEGER"));
            archive->Disconnect();
        }
        archive->Open();
        const QString x = hashOf("X");
        const QString y = hashOf("Y");
        const struct {
            int docID;
            const char* file;
            const char* content;  // null: no file
            QString hash;
            int cloneGroup;
        } docs[] = {{1, "a.txt", "X", x, 0}, {2, "b.txt", "X", x, 0},  {3, "c.txt", "Y", y, 1},
                    {4, "c.txt", "Y", y, 1}, {5, "e.txt", "Y", y, 0},  {6, "weg.txt", nullptr, x, 0},
                    {7, "g.txt", "Z", hashOf("Z"), 0}, {8, "h.txt", "X", QString(), 0},
                    {9, "i.txt", "X", QString(), 0}};
        for (const auto& d : docs) {
            const QString fileName = place.dir.filePath(QLatin1String(d.file));
            if (d.content)
                writeFile(fileName, d.content);
            exec(QStringLiteral("INSERT INTO document (docid, applname, doctype, name, filename, filehashmd5) "
                                "VALUES (:parID, 'Text', 'D', 'n', :parFile, :parHash)"),
                 {d.docID, fileName, d.hash});
            if (cloneGroups && d.cloneGroup)
                exec(QStringLiteral("UPDATE document SET clonegrp=:parGrp WHERE docid=:parID"), {d.cloneGroup, d.docID});
        }
        archive->ExecuteQueryDoc(kAllDocuments, semOpen);
    }

    static QString hashOf(const char* content) { return md5Hex(QByteArray(content)).toUpper(); }
    void writeFile(const QString& fileName, const char* content)
    {
        QFile f(fileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    void exec(const QString& sql, const QVariantList& values = {}) { archive->Connection().ExecSQL(sql, values); }

    test::ArchivePlace place{GetParam().first};
    bool cloneGroups = GetParam().second;
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

// Clones are no duplicates of each other, a missing file is counted and still shown.
TEST_P(DuplicatesOnEngine, DuplicatesShown)
{
    place.ui.answer(mrOk);
    EXPECT_TRUE(archive->SearchDuplicateFiles());
    EXPECT_EQ(shownDocIDs(*archive), cloneGroups ? (QList<int>{1, 2, 5, 6}) : (QList<int>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text, QStringLiteral("1 fehlerhafte Dateiverknüpfung(en)"));
    EXPECT_EQ(place.ui.dialogs()[0].helpContext, 5720);
    ASSERT_EQ(place.ui.progressWindows().size(), 1u);
    const test::ProgressRecord& progress = *place.ui.progressWindows().front();
    EXPECT_EQ(progress.captions, QStringList{"Aktuelle Datei-Checksummen ermitteln..."});
    EXPECT_EQ(progress.request.bottomText,
              cloneGroups ? QStringLiteral("4 Dokument-Dublette(n) gefunden") : QStringLiteral("6 Dokument-Dublette(n) gefunden"));
    EXPECT_TRUE(progress.request.showCancelButton);
}

// A stored digest that no longer fits its present file stops the search and sends the user to the
// maintenance; nothing found and a cancel end it too. The search shown stays.
TEST_P(DuplicatesOnEngine, StaleDigestNothingFoundAndCancel)
{
    writeFile(place.dir.filePath(QStringLiteral("b.txt")), "X2");
    place.ui.answer(mrOk);
    EXPECT_FALSE(archive->SearchDuplicateFiles());
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    const TaskDialogRequest& stale = place.ui.dialogs()[0];
    EXPECT_EQ(stale.text, QStringLiteral("Der Datenbankwert von \"filehashmd5\" ist veraltet.\nFühren Sie bitte eine "
                                         "Datenaktualisierung durch: Menü \"Datei | Datenbank | Pflege | <a "
                                         "href=\"helpcontext:5500\">Datenbankpflege</a>\", markieren Sie "
                                         "\"Daten-Integrität sicherstellen\" und \"Dateiattribute aktualisieren\"."));
    EXPECT_EQ(stale.type, TMsgDlgType::mtWarning);
    EXPECT_EQ(stale.helpContext, 5720);
    EXPECT_EQ(archive->QueryDoc().SQL(), kAllDocuments);

    place.ui.cancelProgressAtCheck(1);
    EXPECT_THROW(archive->SearchDuplicateFiles(), EUserCancel);
    place.ui.cancelProgressAtCheck(0);

    exec(QStringLiteral("UPDATE document SET filehashmd5=NULL WHERE docid<>7"));
    place.ui.answer(mrOk);
    EXPECT_FALSE(archive->SearchDuplicateFiles());
    ASSERT_EQ(place.ui.dialogs().size(), 2u);
    EXPECT_EQ(place.ui.dialogs()[1].title, QStringLiteral("Fertig"));
    EXPECT_EQ(place.ui.dialogs()[1].text, QStringLiteral("0 Dokument-Dublette(n) gefunden"));
    EXPECT_EQ(place.ui.dialogs()[1].helpContext, 5720);
    EXPECT_TRUE(place.ui.dialogs()[1].buttons.contains(TMsgDlgBtn::mbHelp));
    EXPECT_EQ(archive->QueryDoc().SQL(), kAllDocuments);
}

INSTANTIATE_TEST_SUITE_P(Engines, DuplicatesOnEngine,
                         ::testing::Values(std::pair{Engine::SQLite, true}, std::pair{Engine::SQLite, false},
                                           std::pair{Engine::SQLiteEncrypted, true}, std::pair{Engine::MariaDB, true},
                                           std::pair{Engine::Firebird, true}),
                         [](const auto& info) {
                             return test::engineName(info.param.first).toStdString() +
                                    (info.param.second ? "" : "WithoutCloneGroups");
                         });

}  // namespace
}  // namespace zv
