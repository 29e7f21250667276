#include <gtest/gtest.h>

#include "archive/archive_db.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attrs.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::ArchivePlace;
using test::Engine;

// Opening a connected archive again changes nothing: no second registration, the same field
// list.
TEST(ArchiveOpen, OpenOnAConnectedArchiveKeepsItsState)
{
    ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    ASSERT_TRUE(archive->GetConnected());
    const TFieldAttrs* fieldAttrs = archive->FieldAttrs();
    ASSERT_NE(fieldAttrs, nullptr);
    archive->Open();
    EXPECT_EQ(place.appl.registered, QStringList{QStringLiteral("Archiv.zesl")});
    EXPECT_EQ(archive->FieldAttrs(), fieldAttrs);
}

// When the field list cannot be read the error passes on and the archive is closed again.
TEST(ArchiveOpen, UnreadableFieldListClosesTheConnection)
{
    ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Connect(true);
    archive->Connection().ExecSQL(QStringLiteral("DROP TABLE docfld"));
    archive->Disconnect();
    EXPECT_THROW(archive->Open(), EDatabaseError);
    EXPECT_FALSE(archive->GetConnected());
    EXPECT_EQ(archive->FieldAttrs(), nullptr);
}

}  // namespace
}  // namespace zv
