#include <gtest/gtest.h>

#include <memory>

#include "archive/archive_db.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attrs.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

// A new SQLite archive, closed.
class ArchiveOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    }

    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

// Opening a connected archive again changes nothing: no second registration, the same field
// list.
TEST_F(ArchiveOpen, OpenOnAConnectedArchiveKeepsItsState)
{
    archive->Open();
    ASSERT_TRUE(archive->GetConnected());
    const TFieldAttrs* fieldAttrs = archive->FieldAttrs();
    ASSERT_NE(fieldAttrs, nullptr);
    archive->Open();
    EXPECT_EQ(place.appl.registered, QStringList{QStringLiteral("Archiv.zesl")});
    EXPECT_EQ(archive->FieldAttrs(), fieldAttrs);
}

// When the field list cannot be read the error passes on and the archive is closed again.
TEST_F(ArchiveOpen, UnreadableFieldListClosesTheConnection)
{
    archive->Connect(true);
    archive->Connection().ExecSQL(QStringLiteral("DROP TABLE docfld"));
    archive->Disconnect();
    EXPECT_THROW(archive->Open(), EDatabaseError);
    EXPECT_FALSE(archive->GetConnected());
    EXPECT_EQ(archive->FieldAttrs(), nullptr);
}

// Preview suppression nests: only the last EnablePreview enables it again.
TEST(ArchivePreview, DisableAndEnableNest)
{
    TArchiveDB archive;
    EXPECT_TRUE(archive.PreviewEnabled());
    archive.DisablePreview();
    archive.DisablePreview();
    archive.EnablePreview();
    EXPECT_FALSE(archive.PreviewEnabled());
    archive.EnablePreview();
    EXPECT_TRUE(archive.PreviewEnabled());
    archive.EnablePreview();
    archive.DisablePreview();
    EXPECT_TRUE(archive.PreviewEnabled());
}

// Protocol entries of documents: none for a docid of 0 or less, the second text on its own line
// only when given.
TEST_F(ArchiveOpen, WriteProtocolOfADocument)
{
    archive->Open();
    const auto historyRows = [&] {
        return archive->Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM history")).toInt();
    };
    const int before = historyRows();
    archive->WriteProtocol(0, QStringLiteral("Null"), jtInfo, true, QStringLiteral("x"));
    archive->WriteProtocol(-4, QStringLiteral("Negativ"), jtInfo, true);
    EXPECT_EQ(historyRows(), before);

    archive->WriteProtocol(12, QStringLiteral("alt.pdf"), jtRenamedFrom, true, QStringLiteral("neu.pdf"));
    archive->WriteProtocol(12, QStringLiteral("Hinweis"), jtInfo, true, QString());
    archive->SelectProtocol(12);
    QStringList texts;
    TFDQuery& history = archive->QueryHistory();
    for (history.First(); !history.Eof(); history.Next())
        texts.append(history.FieldByName(QStringLiteral("protocol")).AsString());
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Hinweis"), QStringLiteral("alt.pdf\r\nneu.pdf")}));
}

}  // namespace
}  // namespace zv
