#include <gtest/gtest.h>

#include <memory>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/fd_connection.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

// An open SQLite archive with documents whose file names are addresses, local paths or empty.
class ArchiveDocumentView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        const QString insert = QStringLiteral(
            "INSERT INTO document (docid, applname, filename) VALUES (:parDocID, 'Datei', :parFileName)");
        TFDConnection& c = archive->Connection();
        c.ExecSQL(insert, {3, QStringLiteral("HTTPS://example.org/a")});
        c.ExecSQL(insert, {5, QStringLiteral("ftp://host/b.pdf")});
        c.ExecSQL(insert, {7, QStringLiteral("/home/u/http://c.pdf")});
        c.ExecSQL(insert, {9, QVariant()});
    }

    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

// The view follows the query's current row: key, file name and whether that name is an address.
TEST_F(ArchiveDocumentView, ReadsTheCurrentRow)
{
    struct Row {
        int docID;
        QString fileName;
        bool isURL;
    };
    const Row expected[] = {{3, QStringLiteral("HTTPS://example.org/a"), true},
                            {5, QStringLiteral("ftp://host/b.pdf"), true},
                            {7, QStringLiteral("/home/u/http://c.pdf"), false},
                            {9, QString(), false}};
    TFDQueryDocument& query = archive->QueryDoc();
    query.Open(QStringLiteral("SELECT docid, filename FROM document ORDER BY docid"));
    TArchiveDocument& doc = archive->CurrDocument();
    EXPECT_EQ(&doc.Owner(), archive.get());
    for (const Row& row : expected) {
        ASSERT_FALSE(query.Eof());
        EXPECT_EQ(doc.DocID(), row.docID);
        EXPECT_EQ(doc.FileName(), row.fileName) << row.docID;
        EXPECT_EQ(archive->CurrDocFileIsURL(), row.isURL) << row.docID;
        query.Next();
    }
}

// Without a "filename" column the name is empty and no address.
TEST_F(ArchiveDocumentView, QueryWithoutFileNameColumn)
{
    archive->QueryDoc().Open(QStringLiteral("SELECT docid FROM document WHERE docid=3"));
    EXPECT_EQ(archive->CurrDocument().DocID(), 3);
    EXPECT_EQ(archive->CurrDocument().FileName(), QString());
    EXPECT_FALSE(archive->CurrDocFileIsURL());
}

}  // namespace
}  // namespace zv
