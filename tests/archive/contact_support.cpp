/*
 * Gives tests a contact database on one of four engines, built around an ArchivePlace that
 * supplies the folder, the application objects and, for server engines, the database. The
 * constructor settles the file name, and every TContactDB is pointed at that file through attach.
 * Tables come from createTables, which uses a connection of its own and drops it, so a test then
 * attaches and connects its own object before insertContact can add rows.
 */
#include "tests/archive/contact_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/db_files.h"
#include "tests/database/dbfiles_support.h"

namespace zv::test {

ContactPlace::ContactPlace(Engine engine) : place(engine)
{
    // When the place is not ready, fileName stays empty, so check ready() before using any other
    // method.
    if (!place.ready())
        return;
    switch (engine) {
    case Engine::SQLite: fileName = place.dir.filePath(QStringLiteral("Kontakte.crmsl")); break;
    case Engine::SQLiteEncrypted: {
        fileName = place.dir.filePath(QStringLiteral("Kontakte.crmen"));
        // The key has to be among the parameters before Open, because SQLite creates the file on
        // opening and this connection is meant to be an encrypted one.
        TFDConnection c;
        c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        c.Params().SetValue(QStringLiteral("Database"), fileName);
        c.Params().SetValue(QStringLiteral("Encrypt"), QStringLiteral("aes-256"));
        c.Params().SetValue(QStringLiteral("Password"), kPlaceKey);
        c.Open();
        c.Close();
        break;
    }
    case Engine::MariaDB:
    case Engine::Firebird:
        fileName = place.dir.filePath(QStringLiteral("Kontakte.crmcs"));
        // The copy is a second access file for the same server database, so contact tables land
        // beside whatever the place already holds there. EXPECT is used because ASSERT macros
        // contain a return statement that a constructor cannot compile.
        EXPECT_TRUE(QFile::copy(place.fileName, fileName));
        break;
    }
}

std::unique_ptr<TContactDB> ContactPlace::contactDB()
{
    auto contactDB = std::make_unique<TContactDB>();
    attach(*contactDB);
    return contactDB;
}

void ContactPlace::attach(TContactDB& contactDB)
{
    contactDB.SetDBFileName(fileName);
    // Both application objects are passed by address and belong to place, so this ContactPlace
    // must outlive the use of contactDB.
    contactDB.SetApplDatabase(&place.appl);
    contactDB.SetApplDB(&place.applDB);
}

void ContactPlace::connect(TContactDB& contactDB)
{
    contactDB.Connect(false);
}

void ContactPlace::open(TContactDB& contactDB)
{
    contactDB.Open();
}

void ContactPlace::createTables()
{
    TContactDB db;
    attach(db);
    // A failure here leaves only createTables; the calling test runs on unless it checks
    // HasFatalFailure().
    ASSERT_TRUE(CreateEmptyDatabase(db));
    connect(db);
    const TDBDriver driver = db.DBDriver();
    db.CreateOptionTable(true);
    db.CreateFieldAttrsTable();
    TFDConnection& c = db.Connection();
    // Only contactguid and matchcode carry false as their last flag, and insertContact fills both.
    createTable(c, driver, QStringLiteral("contact"),
                {{"contactguid", ftGuid, 0, false},      {"matchcode", ftWideString, 40, false},
                 {"createdate", ftDateTime, 0, true},    {"lastname", ftWideString, 40, true},
                 {"middlename", ftWideString, 20, true}, {"firstname", ftWideString, 20, true},
                 {"salut", ftWideString, 10, true},      {"honorific", ftWideString, 10, true},
                 {"category", ftWideString, 40, true},   {"company", ftWideString, 50, true},
                 {"companyex", ftWideString, 50, true},  {"department", ftWideString, 40, true},
                 {"url", ftWideString, 60, true},        {"country", ftWideString, 30, true},
                 {"region", ftWideString, 30, true},     {"street", ftWideString, 40, true},
                 {"zip", ftWideString, 10, true},        {"city", ftWideString, 30, true},
                 {"email", ftWideString, 80, true},      {"phone", ftWideString, 20, true},
                 {"phonemobile", ftWideString, 20, true}, {"fax", ftWideString, 20, true},
                 {"lastremark", ftWideString, 150, true}, {"recognition", ftWideMemo, 120, true},
                 {"notes", ftWideMemo, 20, true}},
                QStringLiteral("contactguid"));
    createTable(c, driver, QStringLiteral("recognition"),
                {{"phrase", ftWideString, 64, false}, {"contactguid", ftGuid, 0, false}}, QStringLiteral("phrase"));
    db.CreateItemListsTable();
    db.HistoryWriter().CreateTable(db);
    db.Disconnect();
}

QUuid ContactPlace::insertContact(TContactDB& contactDB, const QString& matchcode, const QString& email)
{
    // The GUID is made here, not by the database, so it can be returned without reading the row
    // back.
    const QUuid guid = QUuid::createUuid();
    TFDQuery query(&contactDB.Connection());
    query.SetSQL(QStringLiteral("INSERT INTO contact (contactguid,matchcode,email) VALUES (:parGuid,:parMatch,:parMail)"));
    // The parameter type comes from the connected database, while the value is passed as text on
    // every engine.
    query.ParamByName(QStringLiteral("parGuid")).SetDataType(contactDB.GuidType());
    query.ParamByName(QStringLiteral("parGuid")).SetValue(GuidToText(guid));
    query.ParamByName(QStringLiteral("parMatch")).SetAsWideString(matchcode);
    query.ParamByName(QStringLiteral("parMail")).SetAsWideString(email);
    query.ExecSQL();
    return guid;
}

}  // namespace zv::test
