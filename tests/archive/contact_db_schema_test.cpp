// Units: contact_db_schema (a new contact database on every engine, seed and sample contacts,
// import), the contact tables' statements of archive_schema, contact_owner_data.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <QFile>
#include <QFileInfo>

#include "archive/archive_schema.h"
#include "archive/contact_db.h"
#include "archive/contact_owner_data.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "foundation/ixa_types.h"
#include "tests/archive/archive_support.h"
#include "tests/archive/contact_support.h"

namespace zv {
namespace {

using test::ContactPlace;
using test::Engine;

const QUuid kOwnGuid{QStringLiteral("{AAAA0A04-C901-4000-8940-4255F888512F}")};
const QUuid kSupplierGuid{QStringLiteral("{24BF2FE9-CEFD-473B-AD3C-196FEFA155D9}")};

// ---------------------------------------------------------------- statements

// SQL Server has no server here: its statements are checked as text, whole.
TEST(ContactSchemaText, SqlServerTables)
{
    EXPECT_EQ(ContactTableSql(dbdMSSQL),
              QStringLiteral(
                  "CREATE TABLE dbo.contact (contactguid UNIQUEIDENTIFIER NOT NULL,matchcode VARCHAR(40) NOT NULL,"
                  "createdate DATETIME NULL,lastname VARCHAR(40) NULL,middlename VARCHAR(20) NULL,"
                  "firstname VARCHAR(20) NULL,salut VARCHAR(10) NULL,honorific VARCHAR(10) NULL,"
                  "category VARCHAR(40) NULL,company VARCHAR(50) NULL,companyex VARCHAR(50) NULL,"
                  "department VARCHAR(40) NULL,url VARCHAR(60) NULL,country VARCHAR(30) NULL,region VARCHAR(30) "
                  "NULL,"
                  "street VARCHAR(40) NULL,zip VARCHAR(10) NULL,city VARCHAR(30) NULL,email VARCHAR(80) NULL,"
                  "phone VARCHAR(20) NULL,phonemobile VARCHAR(20) NULL,fax VARCHAR(20) NULL,"
                  "lastremark VARCHAR(150) NULL,recognition TEXT NULL,notes TEXT NULL,PRIMARY KEY (contactguid))"));
    EXPECT_EQ(RecognitionTableSql(dbdMSSQL),
              QStringLiteral("CREATE TABLE dbo.recognition (phrase VARCHAR(64) NOT NULL,"
                             "contactguid UNIQUEIDENTIFIER NOT NULL,PRIMARY KEY (phrase))"));
}

// Only SQLite gets the collation, and only on the columns that compare without case.
TEST(ContactSchemaText, CollationOnSQLiteOnly)
{
    EXPECT_EQ(ContactTableSql(dbdSQLite),
              QStringLiteral(
                  "CREATE TABLE contact (contactguid GUID NOT NULL,matchcode TEXT(40) NOT NULL COLLATE NOCASE,"
                  "createdate DATETIME NULL,lastname TEXT(40) NULL COLLATE NOCASE,"
                  "middlename TEXT(20) NULL COLLATE NOCASE,firstname TEXT(20) NULL COLLATE NOCASE,"
                  "salut TEXT(10) NULL,honorific TEXT(10) NULL,category TEXT(40) NULL COLLATE NOCASE,"
                  "company TEXT(50) NULL COLLATE NOCASE,companyex TEXT(50) NULL COLLATE NOCASE,"
                  "department TEXT(40) NULL COLLATE NOCASE,url TEXT(60) NULL COLLATE NOCASE,"
                  "country TEXT(30) NULL COLLATE NOCASE,region TEXT(30) NULL COLLATE NOCASE,"
                  "street TEXT(40) NULL COLLATE NOCASE,zip TEXT(10) NULL,city TEXT(30) NULL COLLATE NOCASE,"
                  "email TEXT(80) NULL COLLATE NOCASE,phone TEXT(20) NULL,phonemobile TEXT(20) NULL,"
                  "fax TEXT(20) NULL,lastremark TEXT(150) NULL,recognition TEXT NULL,notes TEXT NULL,"
                  "PRIMARY KEY (contactguid))"));
    EXPECT_EQ(RecognitionTableSql(dbdSQLite),
              QStringLiteral("CREATE TABLE recognition (phrase TEXT(64) NOT NULL COLLATE NOCASE,"
                             "contactguid GUID NOT NULL,PRIMARY KEY (phrase))"));
    for (TDBDriver driver : {dbdMySQL, dbdFBSrv, dbdMSSQL})
        EXPECT_FALSE((ContactTableSql(driver) + RecognitionTableSql(driver)).contains(QLatin1String("COLLATE")));
}

// A template's columns in its order after the key, its own columns kept, only the match code
// required, no collation; a column that is no plain SQL name never reaches the statement.
TEST(ContactSchemaText, TableCopiedFromATemplateDataset)
{
    QTemporaryDir dir;
    TFDConnection connection;
    connection.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    connection.Params().SetValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("t.crmsl")));
    connection.Params().SetValue(QStringLiteral("OpenMode"), QStringLiteral("Create"));
    connection.Open();
    connection.ExecSQL(
        QStringLiteral("CREATE TABLE t (matchcode TEXT(40) NOT NULL,ContactGuid GUID NOT NULL,"
                       "kundennr TEXT(12) NULL,notes TEXT NULL)"));
    TFDQuery query(&connection);
    query.Open(QStringLiteral("SELECT * FROM t"));
    EXPECT_EQ(ContactTableSqlFromTemplate(query, dbdMSSQL),
              QStringLiteral("CREATE TABLE dbo.contact (contactguid UNIQUEIDENTIFIER NOT NULL,"
                             "matchcode VARCHAR(40) NOT NULL,kundennr VARCHAR(12) NULL,notes TEXT NULL,"
                             "PRIMARY KEY (contactguid))"));
    EXPECT_EQ(ContactTableSqlFromTemplate(query, dbdSQLite),
              QStringLiteral("CREATE TABLE contact (contactguid GUID NOT NULL,matchcode TEXT(40) NOT NULL,"
                             "kundennr TEXT(12) NULL,notes TEXT NULL,PRIMARY KEY (contactguid))"));

    query.Open(QStringLiteral("SELECT matchcode AS \"x) ; DROP TABLE t --\" FROM t"));
    EXPECT_THROW(ContactTableSqlFromTemplate(query, dbdSQLite), EDeveloperError);
}

// ---------------------------------------------------------------- helpers

// A contact database object on another file of the place.
std::unique_ptr<TContactDB> contactDBAt(ContactPlace& cp, const QString& fileName)
{
    auto db = cp.contactDB();
    db->SetDBFileName(cp.place.dir.filePath(fileName));
    return db;
}

// Creates the database, giving the key of an encrypted file when its connect asks for it.
bool create(ContactPlace& cp, TContactDB& db, TContactDB* templateDB, bool examples)
{
    if (db.IsEncrypted())
        cp.place.ui.answerPassword(test::kPlaceKey);
    return db.CreateNewDatabase(templateDB, examples);
}

// The rows of a query, each its columns joined by "|".
QStringList rows(TContactDB& db, const QString& sql)
{
    QStringList result;
    const auto query = db.CreateFDQuery();
    query->Open(sql);
    for (; !query->Eof(); query->Next()) {
        QStringList values;
        for (int i = 0; i < query->FieldCount(); ++i)
            values << query->Fields(i).AsString();
        result << values.join(u'|');
    }
    return result;
}

int count(TContactDB& db, const QString& table)
{
    return rows(db, QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toInt();
}

// One field definition as the tests compare it: name, caption, style, the switches allow empty,
// search menu, unique, update list, global list, and who may edit it.
QString definitionText(const TFieldAttr& f)
{
    return QStringList{f.FieldName,
                       f.StoredCaption(),
                       QString::number(f.EditStyle),
                       QString::number(f.AllowEmpty),
                       QString::number(f.ShowInSearchMenu),
                       QString::number(f.UniqueVal),
                       QString::number(f.UpdateList),
                       QString::number(f.IsGlobalList),
                       f.SecureEditableValue(),
                       f.Syntax + f.StyleEx + f.ValNew + f.ValEdit + f.SecureVisibleValue() + f.Comment,
                       QString::number(f.MultiSelect)}
        .join(u'|');
}

std::map<QString, QString> definitions(const TContactDB& db)
{
    std::map<QString, QString> result;
    for (int i = 0; i < db.FieldAttrs()->Count(); ++i)
        result[db.FieldAttrs()->Items(i).FieldName] = definitionText(db.FieldAttrs()->Items(i));
    return result;
}

std::map<QString, QString> standardDefinitions()
{
    struct Row {
        const char* name;
        const char* caption;
        TDbEditStyle style;
        const char* switches;  // allow empty, search menu, unique, update list, global list
        const char* editable;
    };
    const Row table[] = {
        {"contactguid", "GUID", dbesEdit, "01100", "(Nobody)"},
        {"matchcode", "Matchcode", dbesEdit, "01100", ""},
        {"createdate", "{resstr:rsdfcCreateDate}", dbesDateTime, "10000", "(Nobody)"},
        {"lastname", "{resstr:rsdfcLastname}", dbesEdit, "11000", ""},
        {"middlename", "{resstr:rsdfcMiddlename}", dbesEdit, "10000", ""},
        {"firstname", "{resstr:rsdfcFirstname}", dbesEdit, "11000", ""},
        {"salut", "{resstr:rsdfcSalut}", dbesComboList, "10011", ""},
        {"honorific", "{resstr:rsdfcHonorific}", dbesComboList, "10011", ""},
        {"category", "{resstr:rsdfcCategory}", dbesComboList, "10010", ""},
        {"company", "{resstr:rsdfcCompany}", dbesEdit, "11000", ""},
        {"companyex", "{resstr:rsdfcCompanyEx}", dbesEdit, "10000", ""},
        {"department", "{resstr:rsdfcDepartment}", dbesEdit, "10000", ""},
        {"url", "Internet", dbesEdit, "10000", ""},
        {"country", "{resstr:rsdfcCountry}", dbesCombo, "10011", ""},
        {"region", "{resstr:rsdfcRegion}", dbesCombo, "10010", ""},
        {"street", "{resstr:rsdfcStreet}", dbesEdit, "10000", ""},
        {"zip", "{resstr:rsdfcZip}", dbesEdit, "11000", ""},
        {"city", "{resstr:rsdfcCity}", dbesEdit, "11000", ""},
        {"email", "{resstr:rsdfcEmail}", dbesEdit, "11000", ""},
        {"phone", "{resstr:rsdfcPhone}", dbesEdit, "10000", ""},
        {"phonemobile", "{resstr:rsdfcPhoneMobile}", dbesEdit, "10000", ""},
        {"fax", "{resstr:rsdfcFax}", dbesEdit, "10000", ""},
        {"lastremark", "{resstr:rsdfcLastRemark}", dbesEdit, "10000", ""},
        {"recognition", "Recognition", dbesMemo, "10000", ""},
        {"notes", "{resstr:rsdfcNotes}", dbesMemo, "10000", ""},
    };
    std::map<QString, QString> result;
    for (const Row& r : table) {
        QStringList parts{QLatin1String(r.name), QLatin1String(r.caption), QString::number(r.style)};
        for (const char* c = r.switches; *c; ++c)
            parts << QString(QLatin1Char(*c));
        parts << QLatin1String(r.editable) << QString() << QStringLiteral("0");
        result[QLatin1String(r.name)] = parts.join(u'|');
    }
    return result;
}

QStringList lowerSorted(QStringList names)
{
    for (QString& name : names)
        name = name.toLower();
    names.sort();
    return names;
}

const QString kContactColumns = QStringLiteral(
    "contactguid,matchcode,createdate,lastname,middlename,firstname,salut,honorific,category,company,"
    "companyex,"
    "department,url,country,region,street,zip,city,email,phone,phonemobile,fax,lastremark,recognition,notes");

// ---------------------------------------------------------------- on every engine

class NewContactDBOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    ContactPlace cp{GetParam()};
};

// A new database without examples: the six tables, the 25 standard definitions, DBVersion 1,
// the contact columns in order, no contact, the creation entry, and the database left
// disconnected.
TEST_P(NewContactDBOnEngine, TablesAndStandardDefinitions)
{
    ASSERT_TRUE(cp.ready());
    auto db = cp.contactDB();
    ASSERT_TRUE(create(cp, *db, nullptr, false));
    EXPECT_FALSE(db->GetConnected());
    EXPECT_TRUE(cp.place.ui.dialogs().empty());

    cp.open(*db);
    EXPECT_EQ(lowerSorted(db->GetTableNames()),
              (QStringList{"contact", "contactfld", "dboption", "history", "itemlists", "recognition"}));
    EXPECT_EQ(definitions(*db), standardDefinitions());
    EXPECT_EQ(db->ReadOption(QStringLiteral("DBVersion")), QStringLiteral("1"));
    QStringList columns;
    for (int i = 0; i < db->QueryContact().FieldCount(); ++i)
        columns << db->QueryContact().Fields(i).FieldName().toLower();
    EXPECT_EQ(columns.join(u','), kContactColumns);
    EXPECT_EQ(count(*db, QStringLiteral("contact")), 0);
    EXPECT_EQ(rows(*db, QStringLiteral("SELECT protocol, fkguid FROM history WHERE prtcltype=%1").arg(int(jtCreated))),
              QStringList{cp.fileName + u'|' + GuidToText(QUuid())});
    db->Close();
}

// With examples: the own contact from the owner data and the maker's supplier contact with its
// phrases; sample contacts then add their rows and one shared phrase.
TEST_P(NewContactDBOnEngine, SeedAndSampleContacts)
{
    ASSERT_TRUE(cp.ready());
    test::RestoreInstallPoints points{"ContactOwnerDataSource"};
    InstallContactOwnerDataSource([] {
        TContactOwnerData owner;
        owner.Firm = QStringLiteral("Müller GmbH");
        owner.LastName = QStringLiteral("Müller");
        owner.FirstName = QStringLiteral("Anna");
        owner.Salutation = QStringLiteral("Frau");
        owner.Street = QStringLiteral("Hauptstraße 1");
        owner.PostCode = QStringLiteral("10115");
        owner.City = QStringLiteral("Berlin");
        owner.Country = QStringLiteral("Deutschland");
        owner.Phone = QStringLiteral("030 123");
        return owner;
    });
    cp.place.config.MakerWebAddress = QStringLiteral("https://hersteller.example");
    cp.place.config.MakerEmail = QStringLiteral("Info@Hersteller.example");
    cp.place.config.MakerPhone = QStringLiteral("0800 1");
    cp.place.config.MakerIban = QStringLiteral("DE02 1203 0000 0000 2020 51");

    auto db = cp.contactDB();
    ASSERT_TRUE(create(cp, *db, nullptr, true));
    EXPECT_FALSE(db->GetConnected());
    cp.open(*db);
    EXPECT_EQ(rows(*db, QStringLiteral("SELECT contactguid, matchcode, lastname, middlename, firstname, salut, "
                                       "honorific, company, url, country, region, street, zip, city, email, phone "
                                       "FROM contact ORDER BY matchcode")),
              (QStringList{GuidToText(kSupplierGuid)
                               + "|Brevant||||||Brevant|https://hersteller.example||||||"
                                 "Info@Hersteller.example|0800 1",
                           GuidToText(kOwnGuid)
                               + "|Eigener Kontakt|Müller||Anna|Frau||Müller GmbH||Deutschland||"
                                 "Hauptstraße 1|10115|Berlin||030 123"}));
    EXPECT_EQ(rows(*db, QStringLiteral("SELECT phrase, contactguid FROM recognition ORDER BY phrase")),
              (QStringList{"de02120300000000202051|" + GuidToText(kSupplierGuid),
                           "info@hersteller.example|" + GuidToText(kSupplierGuid)}));

    db->InsertTestData(0);
    db->InsertTestData(3);
    EXPECT_EQ(rows(*db, QStringLiteral("SELECT matchcode, lastname, middlename, firstname, salut, company, country, "
                                       "street, zip, city FROM contact WHERE matchcode LIKE 'Matchcode%' "
                                       "ORDER BY matchcode")),
              (QStringList{"Matchcode 1|Nachname 1|Middle 1|Vorname 1|Herr|Firma 1|Deutschland|Musterstraße 1|"
                           "12345|Musterhausen",
                           "Matchcode 2|Nachname 2|Middle 2|Vorname 2|Herr|Firma 2|Deutschland|Musterstraße 2|"
                           "12345|Musterhausen",
                           "Matchcode 3|Nachname 3|Middle 3|Vorname 3|Herr|Firma 3|Deutschland|Musterstraße 3|"
                           "12345|Musterhausen"}));
    EXPECT_EQ(count(*db, QStringLiteral("recognition")), 3);
    db->Close();
}

INSTANTIATE_TEST_SUITE_P(Engines, NewContactDBOnEngine,
                         ::testing::Values(Engine::SQLite, Engine::SQLiteEncrypted, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- on SQLite

class NewContactDB : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cp.ready()); }

    ContactPlace cp{Engine::SQLite};
};

// The seed contacts follow the owner data: none without examples, the supplier alone without
// owner data, the own contact as well when there is a firm or a last name.
TEST_F(NewContactDB, SeedContactsFollowTheOwnerData)
{
    struct Case {
        bool examples;
        const char* firm;
        const char* lastName;
        const char* firstName;
        QStringList guids;
    };
    const Case cases[] = {
        {false, "Müller GmbH", "", "", {}},
        {true, "", "", "Anna", {GuidToText(kSupplierGuid)}},
        {true, "", "Müller", "", {GuidToText(kOwnGuid), GuidToText(kSupplierGuid)}},
        {true, "Müller GmbH", "", "", {GuidToText(kOwnGuid), GuidToText(kSupplierGuid)}},
    };
    test::RestoreInstallPoints points{"ContactOwnerDataSource"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        InstallContactOwnerDataSource([&c] {
            TContactOwnerData owner;
            owner.Firm = QString::fromUtf8(c.firm);
            owner.LastName = QString::fromUtf8(c.lastName);
            owner.FirstName = QString::fromUtf8(c.firstName);
            return owner;
        });
        auto db = contactDBAt(cp, QStringLiteral("Seed%1.crmsl").arg(++n));
        ASSERT_TRUE(db->CreateNewDatabase(nullptr, c.examples));
        db->Open();
        QStringList guids = rows(*db, QStringLiteral("SELECT contactguid FROM contact"));
        guids.sort();
        QStringList expected = c.guids;
        expected.sort();
        EXPECT_EQ(guids, expected);
        EXPECT_EQ(db->FieldAttrs()->Count(), 25);
        // Without the maker's mail address and bank account the supplier has no phrases.
        EXPECT_EQ(count(*db, QStringLiteral("recognition")), 0);
        db->Close();
    }
}

// A template's own column and its field definitions are carried over; no standard row is
// written beside them.
TEST_F(NewContactDB, TemplateGivesColumnsAndDefinitions)
{
    auto templateDB = contactDBAt(cp, QStringLiteral("Vorlage.crmsl"));
    ASSERT_TRUE(templateDB->CreateNewDatabase(nullptr, false));
    templateDB->Open();
    templateDB->Connection().ExecSQL(QStringLiteral("ALTER TABLE contact ADD kundennr TEXT(12) NULL"));
    templateDB->Connection().ExecSQL(QStringLiteral("DELETE FROM contactfld WHERE fieldname='fax'"));
    TFieldDefValues customer;
    customer.FieldName = QStringLiteral("kundennr");
    customer.Caption = QStringLiteral("Kundennummer");
    TFieldAttrs::WriteFieldDefRecord(templateDB->Connection(), QStringLiteral("contactfld"), {}, customer);
    templateDB->Close();
    templateDB->Open();
    const std::map<QString, QString> templateDefinitions = definitions(*templateDB);

    auto db = cp.contactDB();
    ASSERT_TRUE(db->CreateNewDatabase(templateDB.get(), false));
    db->Open();
    QStringList columns;
    for (int i = 0; i < db->QueryContact().FieldCount(); ++i)
        columns << db->QueryContact().Fields(i).FieldName().toLower();
    EXPECT_EQ(columns.join(u','), kContactColumns + QStringLiteral(",kundennr"));
    EXPECT_EQ(definitions(*db), templateDefinitions);
    EXPECT_EQ(db->FieldAttrs()->GetDBFieldByName(QStringLiteral("fax")), nullptr);
}

// Naming the template's own file raises before anything is made; the template stays as it was.
// So does a template column that is no plain SQL name.
TEST_F(NewContactDB, TemplateRefusedBeforeAnythingIsMade)
{
    auto templateDB = cp.contactDB();
    ASSERT_TRUE(templateDB->CreateNewDatabase(nullptr, false));
    templateDB->Open();
    cp.insertContact(*templateDB, QStringLiteral("A"));
    cp.insertContact(*templateDB, QStringLiteral("B"));
    const QByteArray before = [&] {
        QFile f(cp.fileName);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    auto same = contactDBAt(cp, QStringLiteral("./Kontakte.crmsl"));
    EXPECT_EQ(test::errorOf([&] { same->CreateNewDatabase(templateDB.get(), false); }),
              QStringLiteral("Datenbank %1 versucht sich selbst zu überschreiben.").arg(same->DBFileName()));
    EXPECT_FALSE(same->GetConnected());
    QFile f(cp.fileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(count(*templateDB, QStringLiteral("contact")), 2);

    templateDB->QueryContact().Close();
    templateDB->QueryContact().Open(QStringLiteral("SELECT contactguid, matchcode AS \"a;b\" FROM contact"));
    auto db = contactDBAt(cp, QStringLiteral("Neu.crmsl"));
    EXPECT_TRUE(test::errorOf([&] {
                    db->CreateNewDatabase(templateDB.get(), false);
                }).startsWith(QStringLiteral("Der Feldname \"a;b\" der Vorlage ")));
    EXPECT_FALSE(QFileInfo::exists(db->DBFileName()));
}

// A failing step is shown with its name and cause and gives false; the tables made before it
// stay, the creation entry is written and the database is disconnected.
TEST_F(NewContactDB, FailingStepIsShownAndStillLoggedAndDisconnected)
{
    {
        TFDConnection c;
        c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        c.Params().SetValue(QStringLiteral("Database"), cp.fileName);
        c.Params().SetValue(QStringLiteral("OpenMode"), QStringLiteral("Create"));
        c.Open();
        // A protocol table of an earlier attempt: the step "history" fails on it, and it takes
        // the creation entry.
        c.ExecSQL(
            QStringLiteral("CREATE TABLE history (fkguid GUID NOT NULL, rowguid GUID NOT NULL, "
                           "createdate DATETIME, username TEXT(60), protocol TEXT(254), prtcltype SMALLINT, "
                           "ixavers TEXT(20), hash TEXT(80), revision TEXT(80))"));
    }
    cp.place.ui.answer(mrOk);
    auto db = cp.contactDB();
    EXPECT_FALSE(db->CreateNewDatabase(nullptr, true));
    EXPECT_FALSE(db->GetConnected());
    ASSERT_EQ(cp.place.ui.dialogs().size(), 1u);
    const QString text = cp.place.ui.dialogs()[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Fehler beim Erstellen der Tabelle \"history\".:\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("history"), Qt::CaseInsensitive));
    EXPECT_GT(text.size(), QStringLiteral("Fehler beim Erstellen der Tabelle \"history\".:\n").size());

    db->Open();
    EXPECT_EQ(lowerSorted(db->GetTableNames()),
              (QStringList{"contact", "contactfld", "dboption", "history", "itemlists", "recognition"}));
    EXPECT_EQ(rows(*db, QStringLiteral("SELECT protocol, prtcltype FROM history")),
              QStringList{cp.fileName + u'|' + QString::number(jtCreated)});
    // The seed contacts come after the failed step.
    EXPECT_EQ(count(*db, QStringLiteral("contact")), 0);
}

// Owner data that cannot be read fail the step "Beispiele" after every table was made.
TEST_F(NewContactDB, FailingOwnerDataFailTheExamplesStep)
{
    test::RestoreInstallPoints points{"ContactOwnerDataSource"};
    InstallContactOwnerDataSource([]() -> TContactOwnerData { throw EZeError(QStringLiteral("Inhaberdaten fehlen")); });
    cp.place.ui.answer(mrOk);
    auto db = cp.contactDB();
    EXPECT_FALSE(db->CreateNewDatabase(nullptr, true));
    ASSERT_EQ(cp.place.ui.dialogs().size(), 1u);
    EXPECT_EQ(cp.place.ui.dialogs()[0].text,
              QStringLiteral("Fehler beim Erstellen der Tabelle \"Beispiele\".:\nInhaberdaten fehlen"));
    db->Open();
    EXPECT_EQ(db->FieldAttrs()->Count(), 25);
    EXPECT_EQ(count(*db, QStringLiteral("contact")), 0);
}

// An MS Access file cannot be made here: the message says so and no file comes into being.
// Without a file name nothing happens.
TEST_F(NewContactDB, AccessFileAndMissingNameCreateNothing)
{
    auto db = contactDBAt(cp, QStringLiteral("Kontakte.crmac"));
    EXPECT_EQ(test::errorOf([&] { db->CreateNewDatabase(nullptr, true); }),
              QStringLiteral("MS-Access-Datenbanken können auf diesem System nicht erstellt werden. Wählen Sie bitte "
                             "SQLite oder einen Datenbankserver."));
    EXPECT_FALSE(QFileInfo::exists(db->DBFileName()));

    TContactDB unnamed;
    EXPECT_FALSE(unnamed.CreateNewDatabase(nullptr, true));
    EXPECT_FALSE(unnamed.GetConnected());
}

// A template definition that the new field table refuses (a name longer than the server's
// column) fails the step "recognition": the database does not count as made with an empty field
// table.
TEST(NewContactDBOnServer, RefusedTemplateDefinitionFailsTheStep)
{
    ContactPlace cp{Engine::MariaDB};
    ASSERT_TRUE(cp.ready());
    auto templateDB = contactDBAt(cp, QStringLiteral("Vorlage.crmsl"));
    ASSERT_TRUE(templateDB->CreateNewDatabase(nullptr, false));
    templateDB->Open();
    TFieldDefValues tooLong;
    tooLong.FieldName = QStringLiteral("kundennummer_des_lieferanten_lang");
    templateDB->FieldAttrs()->AddDBField(tooLong, nullptr);

    cp.place.ui.answer(mrOk);
    auto db = cp.contactDB();
    EXPECT_FALSE(db->CreateNewDatabase(templateDB.get(), false));
    EXPECT_FALSE(db->GetConnected());
    ASSERT_EQ(cp.place.ui.dialogs().size(), 1u);
    const QString text = cp.place.ui.dialogs()[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Fehler beim Erstellen der Tabelle \"recognition\".:\nFehler beim "
                                               "Speichern von \"kundennummer_des_lieferanten_lang\" in Tabelle "
                                               "\"contactfld\".(Pos 1)\n")))
        << text.toStdString();
    cp.open(*db);
    EXPECT_EQ(count(*db, QStringLiteral("contactfld")), 0);
    db->Close();
}

// ---------------------------------------------------------------- import from SQLite into MariaDB

// A source with two contacts, a phrase, a local pick list, a contact's protocol entry, an option
// and a changed field definition of its own; a new, empty target on the server.
class ContactImportOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cp.ready());
        ASSERT_TRUE(source->CreateNewDatabase(nullptr, false));
        source->Open();
        alpha = cp.insertContact(*source, QStringLiteral("Alpha"));
        beta = cp.insertContact(*source, QStringLiteral("Beta"));
        {
            const auto phrases = source->CreateFDQuery();
            phrases->Open(QStringLiteral("SELECT * FROM recognition"));
            phrases->Append();
            phrases->FieldByName(QStringLiteral("phrase")).SetAsString(QStringLiteral("alpha@example.com"));
            phrases->FieldByName(QStringLiteral("contactguid")).SetAsGuid(alpha);
            phrases->Post();
        }
        source->Connection().ExecSQL(
            QStringLiteral("INSERT INTO itemlists (itmname, itmlist) VALUES ('salut', 'Herr\r\nFrau')"));
        source->WriteProtocol(alpha, QStringLiteral("Kontakt erstellt"), jtCreated, true);
        source->WriteOption(QStringLiteral("Quelle"), QStringLiteral("1"));
        source->Connection().ExecSQL(
            QStringLiteral("UPDATE contactfld SET caption='Name der Quelle' WHERE fieldname='lastname'"));

        ASSERT_TRUE(target->CreateNewDatabase(nullptr, false));
        target->Open();
        targetGuid = target->ReadOption(QStringLiteral("GUID"));
        tables = lowerSorted(target->GetTableNames());
        tables.removeAll(QStringLiteral("dboption"));
        tables.removeAll(QStringLiteral("contactfld"));
    }

    // The rows copied into the target: every row of the copied tables but its creation entry.
    int copiedRows()
    {
        int rowsInTarget = -1;
        for (const QString& table : tables)
            rowsInTarget += count(*target, table);
        return rowsInTarget;
    }

    ContactPlace cp{Engine::MariaDB};
    std::unique_ptr<TContactDB> source = contactDBAt(cp, QStringLiteral("Quelle.crmsl"));
    std::unique_ptr<TContactDB> target = cp.contactDB();
    QUuid alpha;
    QUuid beta;
    QString targetGuid;
    QStringList tables;
};

// Contacts, phrases, pick lists and the protocol are copied; the target keeps its options and
// field definitions; the progress counts the source's rows and names each table.
TEST_F(ContactImportOnServer, CopiesDataAndKeepsTargetOptionsAndDefinitions)
{
    int sourceRows = 0;
    for (const QString& table : tables)
        sourceRows += count(*source, table);
    target->SetRecognitionPhrasesLoaded(true);
    target->ImportDatabase(*source);
    EXPECT_FALSE(target->DBImportRunning());
    // The phrases written past the cache are read again when next needed.
    EXPECT_FALSE(target->RecognitionPhrasesLoaded());
    EXPECT_TRUE(cp.place.ui.dialogs().empty());

    EXPECT_EQ(rows(*target, QStringLiteral("SELECT contactguid, matchcode FROM contact ORDER BY matchcode")),
              (QStringList{GuidToText(alpha) + "|Alpha", GuidToText(beta) + "|Beta"}));
    EXPECT_EQ(rows(*target, QStringLiteral("SELECT phrase, contactguid FROM recognition")),
              QStringList{"alpha@example.com|" + GuidToText(alpha)});
    EXPECT_EQ(rows(*target, QStringLiteral("SELECT itmname, itmlist FROM itemlists")),
              QStringList{QStringLiteral("salut|Herr\r\nFrau")});
    QStringList protocol = rows(*target, QStringLiteral("SELECT protocol, fkguid FROM history"));
    protocol.sort();
    EXPECT_EQ(protocol,
              (QStringList{cp.fileName + u'|' + GuidToText(QUuid()), source->DBFileName() + u'|' + GuidToText(QUuid()),
                           "Kontakt erstellt|" + GuidToText(alpha)}));

    EXPECT_EQ(target->ReadOption(QStringLiteral("GUID")), targetGuid);
    EXPECT_EQ(target->ReadOption(QStringLiteral("Quelle")), QString());
    EXPECT_EQ(rows(*target, QStringLiteral("SELECT caption FROM contactfld WHERE fieldname='lastname'")),
              QStringList{QStringLiteral("{resstr:rsdfcLastname}")});
    EXPECT_EQ(count(*target, QStringLiteral("contactfld")), 25);

    ASSERT_EQ(cp.place.ui.progressWindows().size(), 1u);
    const test::ProgressRecord& progress = *cp.place.ui.progressWindows()[0];
    EXPECT_EQ(progress.request.topText, QStringLiteral("Ermittle Datensatzanzahl der Quelle..."));
    EXPECT_TRUE(progress.request.showCancelButton);
    EXPECT_EQ(progress.maximum, sourceRows);
    EXPECT_EQ(progress.topLabels, (QStringList{QStringLiteral("Ermittle Datensatzanzahl der Quelle..."),
                                               QStringLiteral("Daten kopieren")}));
    QStringList expectedBottom;
    for (const QString& table : tables)
        expectedBottom << QStringLiteral("Tabelle: ") + table;
    EXPECT_EQ(lowerSorted(progress.bottomLabels), lowerSorted(expectedBottom));
}

// Rows the target refuses and tables whose names are no plain SQL names are skipped; the rest
// is copied, and one message names both, the skipped rows by their first value.
TEST_F(ContactImportOnServer, SkippedRowsAndTablesAreReportedOnce)
{
    {
        TFDQuery query(&target->Connection());
        query.SetSQL(QStringLiteral("INSERT INTO contact (contactguid,matchcode) VALUES (:parGuid,'Vorhanden')"));
        query.ParamByName(QStringLiteral("parGuid")).SetDataType(target->GuidType());
        query.ParamByName(QStringLiteral("parGuid")).SetValue(GuidToText(alpha));
        query.ExecSQL();
    }
    target->Connection().ExecSQL(QStringLiteral("CREATE TABLE `zu satz` (id INT)"));
    cp.place.ui.answer(mrOk);
    target->ImportDatabase(*source);

    EXPECT_EQ(rows(*target, QStringLiteral("SELECT contactguid, matchcode FROM contact ORDER BY matchcode")),
              (QStringList{GuidToText(beta) + "|Beta", GuidToText(alpha) + "|Vorhanden"}));
    EXPECT_EQ(count(*target, QStringLiteral("recognition")), 1);
    const QString expected = QStringLiteral("Der Import war nicht vollständig:\n"
                                            "Tabelle \"zu satz\" übersprungen: kein gültiger Tabellenname\n"
                                            "Tabelle \"contact\": übersprungene Datensätze: 1 (%1)")
                                 .arg(GuidToText(alpha));
    ASSERT_EQ(cp.place.ui.dialogs().size(), 1u);
    EXPECT_EQ(cp.place.ui.dialogs()[0].text, expected);
    EXPECT_TRUE(cp.place.ui.errorLogLines().join(u'\n').contains(GuidToText(alpha)));
}

// A cancel during the first table stops before the next one.
TEST_F(ContactImportOnServer, CancelStopsBeforeTheNextTable)
{
    cp.place.ui.cancelProgressAtCheck(1);
    target->ImportDatabase(*source);
    EXPECT_FALSE(target->DBImportRunning());
    ASSERT_EQ(cp.place.ui.progressWindows().size(), 1u);
    EXPECT_EQ(cp.place.ui.progressWindows()[0]->bottomLabels.size(), 1);
    EXPECT_EQ(copiedRows(), 1);
}

// A table of the target that the source lacks ends the import with the copy's error; the import
// is over all the same.
TEST_F(ContactImportOnServer, TargetTableTheSourceLacksEndsTheImport)
{
    target->Connection().ExecSQL(QStringLiteral("CREATE TABLE zusatz (id INT)"));
    EXPECT_THROW(target->ImportDatabase(*source), EDatabaseError);
    EXPECT_FALSE(target->DBImportRunning());
    // The other tables come before it in the list and were copied.
    EXPECT_EQ(count(*target, QStringLiteral("contact")), 2);
}

}  // namespace
}  // namespace zv
