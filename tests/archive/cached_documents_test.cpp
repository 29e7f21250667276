#include <gtest/gtest.h>

#include <memory>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/cached_documents.h"
#include "database/dataaccess/fd_connection.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

// An open SQLite archive with two documents whose flag columns hold T, F, nothing and X; the
// document query stands on the first.
class CachedDocumentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        TFDConnection& c = archive->Connection();
        c.ExecSQL(QStringLiteral("ALTER TABLE document ADD COLUMN geprueft CHAR(1)"));
        c.ExecSQL(QStringLiteral(
            "INSERT INTO document (docid, applname, docno, name, project, filename, category, state, favorite, geprueft) "
            "VALUES (4, 'Rechnung', 'R-17', 'Miete März', 'Haus\\Keller', '/daten/r17.pdf', '', 'T', 'T', 'F')"));
        c.ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, docno, favorite, geprueft) "
                                 "VALUES (9, 'Brief', 'B-2', NULL, 'X')"));
        openDocs(QStringLiteral("*"));
    }

    void openDocs(const QString& columns)
    {
        archive->QueryDoc().Open(QStringLiteral("SELECT %1 FROM document ORDER BY docid").arg(columns));
    }
    TArchiveDocument& doc() { return archive->CurrDocument(); }

    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

// The copy answers its own members by name without case, and the other columns from its lines.
TEST_F(CachedDocumentsTest, FieldValueByNameWithoutCase)
{
    const TCachedDocument stored(doc(), true, false);
    const TCachedDocument bare(doc(), false, false);
    EXPECT_EQ(bare.FieldValues(), nullptr);
    struct Case {
        const char* field;
        QString stored;
        QString bare;
    };
    const Case cases[] = {
        {"DOCNO", "R-17", "R-17"},
        {"FileName", "/daten/r17.pdf", "/daten/r17.pdf"},
        {"ApplName", "Rechnung", "Rechnung"},
        {"Name", "Miete März", "Miete März"},
        {"PROJECT", "Haus\\Keller", "Haus\\Keller"},
        {"DocID", "4", "4"},
        {"FAVORITE", "T", ""},
        {"geprueft", "F", ""},
        {"category", "", ""},  // an empty value gets no line
        {"unbekannt", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stored.FieldValue(QLatin1String(c.field)), c.stored) << c.field;
        EXPECT_EQ(bare.FieldValue(QLatin1String(c.field)), c.bare) << c.field;
    }
    ASSERT_NE(stored.FieldValues(), nullptr);
    const QStringList& lines = *stored.FieldValues();
    EXPECT_FALSE(lines.contains(QStringLiteral("category="))) << lines.join(u'|').toStdString();
    // Column order of the query.
    EXPECT_LT(lines.indexOf(QStringLiteral("docid=4")), lines.indexOf(QStringLiteral("applname=Rechnung")));
    EXPECT_LT(lines.indexOf(QStringLiteral("applname=Rechnung")), lines.indexOf(QStringLiteral("geprueft=F")));
}

// With boolToStr a flag column reads as a yes/no word; other text in it stays.
TEST_F(CachedDocumentsTest, FlagColumnsAsWords)
{
    struct Case {
        int row;
        const char* field;
        bool boolToStr;
        QString expected;
    };
    const Case cases[] = {
        {0, "favorite", true, "Ja"},     {0, "geprueft", true, "Nein"}, {1, "favorite", true, "Nein"},
        {1, "geprueft", true, "X"},      {0, "favorite", false, "T"},   {0, "geprueft", false, "F"},
        {1, "favorite", false, ""},      {1, "geprueft", false, "X"},
        // Only one-character text columns are flags: a wider one keeps its "T", and an empty
        // value still gets no line.
        {0, "docno", true, "R-17"},      {0, "state", true, "T"},       {0, "category", true, ""},
    };
    for (const Case& c : cases) {
        archive->QueryDoc().First();
        archive->QueryDoc().MoveBy(c.row);
        const TCachedDocument copy(doc(), true, c.boolToStr);
        EXPECT_EQ(copy.FieldValue(QLatin1String(c.field)), c.expected)
            << "row " << c.row << ' ' << c.field << " boolToStr " << c.boolToStr;
    }
}

// The four columns the copy takes by name must be in the query; the error is the data layer's.
TEST_F(CachedDocumentsTest, ViewWithoutAnIdentityColumnRaises)
{
    const QStringList identity = {"applname", "docno", "name", "project"};
    for (const QString& missing : identity) {
        QStringList columns = {QStringLiteral("docid"), QStringLiteral("filename")};
        for (const QString& column : identity)
            if (column != missing)
                columns << column;
        openDocs(columns.join(u','));
        try {
            TCachedDocument copy(doc(), false, false);
            ADD_FAILURE() << "no error without " << missing.toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Feld \"%1\" nicht gefunden.").arg(missing));
        }
    }
}

// Copies keep their texts after the query moved on and the archive closed; the list frees only
// what it is told to.
TEST_F(CachedDocumentsTest, ListKeepsDetachedCopies)
{
    TCachedDocument* kept = nullptr;
    TCachedDocument* replaced = nullptr;
    {
        TCachedDocuments list;
        EXPECT_FALSE(list.FreeObjectsOnDestroy);
        TCachedDocument* first = list.Add(doc(), true, true);
        archive->QueryDoc().Next();
        TCachedDocument* second = list.Add(doc(), false, false);
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.Get(0), first);
        EXPECT_EQ(list.Get(1)->DocID, 9);

        // A copy that fails adds nothing.
        openDocs(QStringLiteral("docid, applname"));
        EXPECT_THROW(list.Add(doc(), false, false), EDatabaseError);
        EXPECT_EQ(list.Count(), 2);
        archive->Close();

        // Deleting without freeing hands the copy to the caller.
        list.Delete(0, false);
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Get(0), second);
        kept = first;
        EXPECT_EQ(kept->FieldValue(QStringLiteral("favorite")), QStringLiteral("Ja"));

        // Put replaces the entry and leaves the old copy alone.
        replaced = list.Get(0);
        list.Put(0, kept);
        EXPECT_EQ(list.Get(0), kept);
        for (int bad : {-1, 1}) {
            try {
                list.Get(bad);
                ADD_FAILURE() << "no error for index " << bad;
            } catch (const EZeError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Listenindex überschreitet das Maximum (%1).").arg(bad));
            }
        }
        EXPECT_THROW(list.Delete(1, true), EZeError);
        EXPECT_THROW(list.Put(1, kept), EZeError);
    }
    // The list did not own its copies: both are still whole.
    EXPECT_EQ(kept->Number, QStringLiteral("R-17"));
    EXPECT_EQ(kept->Project, QStringLiteral("Haus\\Keller"));
    EXPECT_EQ(replaced->Number, QStringLiteral("B-2"));
    delete kept;
    delete replaced;
}

}  // namespace
}  // namespace zv
