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

}  // namespace
}  // namespace zv
