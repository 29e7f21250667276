/*
 * Exercises an adaptable database through FieldsFixture, which supplies the database f.db, its
 * application database f.appl and the scripted dialogs f.ui. The tests prepare field rows and pick
 * lists first, then open the database and read the results back through FieldAttrs, the pick list
 * calls and direct SQL on its connection. Open/close behaviour, pick lists and search conditions
 * run on SQLite. Storage round trips and the protocol run on SQLite, MariaDB and Firebird. What
 * FieldAttrs returns belongs to one open session and has to be fetched again after Close.
 */
#include <gtest/gtest.h>

#include "database/adaptable_database.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attrs.h"
#include "database/search_to_sql.h"
#include "foundation/common_helpers.h"
#include "foundation/exceptions.h"
#include "foundation/ze_error.h"
#include "tests/database/fields_support.h"

namespace zv {
namespace {

using test::Engine;
using test::fieldValues;

// A fixture that is not ready fails the assertion in SetUp, and GoogleTest then skips the test
// body, so the tests can use f without checking it again.
class AdaptableDatabase : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(f.ready()); }

    test::FieldsFixture f{Engine::SQLite};
};

TEST_F(AdaptableDatabase, OpenAndClose)
{
    // Open has to throw before it sets a caption or registers anything. ADD_FAILURE covers the
    // case where nothing is thrown, which the catch block alone would let pass.
    f.db->SetApplDatabase(nullptr);
    try {
        f.db->Open();
        ADD_FAILURE() << "opened without application database";
    } catch (const EDeveloperError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Entwickler: Anwendungsdatenbank ist nicht zugewiesen"));
    }
    EXPECT_TRUE(f.db->Caption().isEmpty());
    EXPECT_TRUE(f.appl.registered.isEmpty());

    f.addField(fieldValues(QStringLiteral("kunde")));
    f.db->SetApplDatabase(&f.appl);
    f.open();
    EXPECT_EQ(f.db->Caption(), QStringLiteral("Archiv.zesl"));
    // The list holds exactly one entry, so the refused Open above left no registration behind.
    EXPECT_EQ(f.appl.registered, QStringList{QStringLiteral("Archiv.zesl")});
    EXPECT_EQ(f.db->LayoutFileName(), f.db->layoutFile);
    ASSERT_NE(f.db->FieldAttrs(), nullptr);
    // The cache and the flag are filled by hand to tell apart what Close and Open do. Close
    // empties the cache but leaves the flag true, and the next open sets it back to false.
    f.db->RecognitionPhrasesCache() = QStringList{QStringLiteral("Rechnung")};
    f.db->SetRecognitionPhrasesLoaded(true);

    f.db->Close();
    EXPECT_TRUE(f.db->Caption().isEmpty());
    // After Close there are no field attributes, so a pointer or reference taken earlier must not
    // be used any more.
    EXPECT_EQ(f.db->FieldAttrs(), nullptr);
    EXPECT_TRUE(f.db->RecognitionPhrasesCache().isEmpty());
    EXPECT_TRUE(f.db->RecognitionPhrasesLoaded());

    // A failed registration is reported and the database opens all the same.
    f.appl.failRegister = true;
    // The failed registration shows its dialog while open is running, so the answer has to be
    // queued beforehand.
    f.ui.answer(mrOk);
    f.open();
    EXPECT_FALSE(f.db->RecognitionPhrasesLoaded());
    ASSERT_NE(f.db->FieldAttrs(), nullptr);
    ASSERT_EQ(f.ui.dialogs().size(), 1u);
    EXPECT_EQ(f.ui.dialogs().at(0).text, QStringLiteral("TApplDatabase.RegisterDatabase\ndblist ist gesperrt"));
}

TEST_F(AdaptableDatabase, PickListsOfTheFields)
{
    // The three combo fields differ on purpose: status has a list but does not collect values,
    // kunde has a list and collects, ort has neither a list nor UpdateList.
    f.addField(fieldValues(QStringLiteral("status"), dbesCombo));
    TFieldDefValues kunde = fieldValues(QStringLiteral("kunde"), dbesCombo);
    kunde.UpdateList = true;
    f.addField(kunde);
    f.addField(fieldValues(QStringLiteral("ort"), dbesCombo));
    // The third value of an entry is the colour and the last one the status that the checks below
    // expect: neu gives clYellow and 2, Meier gives clRed and 5. The entry alt has no attributes
    // at all.
    f.addLocalList(QStringLiteral("status"), QStringLiteral("neu=-1,clWindowText,clYellow,0,0,,0,2\r\nalt"));
    f.addLocalList(QStringLiteral("kunde"), QStringLiteral("Meier=-1,clWindowText,clRed,0,0,,0,5"));
    f.open();
    f.db->standardFields = {QStringLiteral("status")};
    // Asked for as "Status" but listed as "status": field names match without regard to case, here
    // and in the "STATUS" lookup below.
    EXPECT_FALSE(f.db->AllowDeleteField(QStringLiteral("Status")));
    EXPECT_TRUE(f.db->AllowDeleteField(QStringLiteral("kunde")));

    bool extended = false;
    TPickItems* items = f.db->GetPickListItems(QStringLiteral("STATUS"), extended);
    ASSERT_NE(items, nullptr);
    EXPECT_TRUE(extended);
    EXPECT_EQ(items->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        // Set to true before the call, so that false afterwards proves a failed lookup clears it.
        // The loop runs twice because the log must hold two lines: a missing field is reported on
        // each call, not once per name.
        extended = true;
        EXPECT_EQ(f.db->GetPickListItems(QStringLiteral("fehlt"), extended), nullptr);
        EXPECT_FALSE(extended);
    }
    EXPECT_EQ(f.ui.errorLogLines().count(QStringLiteral(
                  "TAdaptableDatabase.GetPickListItems: Das Datenbankfeld \"fehlt\" wurde nicht gefunden.")),
              2);

    TFDConnection& c = f.db->Connection();
    c.ExecSQL(QStringLiteral("CREATE TABLE doc (id INTEGER PRIMARY KEY, status VARCHAR(20), kunde VARCHAR(20), ort VARCHAR(20))"));
    c.ExecSQL(QStringLiteral("INSERT INTO doc VALUES (1, 'neu', 'Meier', 'Bonn')"));
    c.ExecSQL(QStringLiteral("INSERT INTO doc VALUES (2, 'alt', 'meier', '')"));
    c.ExecSQL(QStringLiteral("INSERT INTO doc VALUES (3, 'alt', '', 'Ulm')"));
    TFDQuery record(&c);
    record.Open(QStringLiteral("SELECT * FROM doc ORDER BY id"));
    TColor color = clNone;
    // Without a current record the result is 0 and no field is looked at.
    EXPECT_EQ(f.db->CurrRecordHighestPickItemExStatus(color), 0);
    // Record 1 matches neu with status 2 and Meier with status 5. As status was added before
    // kunde, the result is 2 with yellow, although 5 is higher.
    f.db->record = &record;
    // The first field in definition order decides, not the highest status.
    EXPECT_EQ(f.db->CurrRecordHighestPickItemExStatus(color), 2);
    EXPECT_EQ(color, clYellow);
    record.Next();
    // In record 2 the entry alt carries no status, so the search goes on to kunde, where "meier"
    // matches the entry Meier despite its case and gives 5 with red.
    EXPECT_EQ(f.db->CurrRecordHighestPickItemExStatus(color), 5);
    EXPECT_EQ(color, clRed);
    record.Next();
    // Reset so that the red of the previous record cannot be taken for a result. Record 3 has alt
    // without a status and an empty kunde, so nothing decides.
    color = clNone;
    EXPECT_EQ(f.db->CurrRecordHighestPickItemExStatus(color), 0);
    EXPECT_EQ(color, clNone);

    // Only fields that collect their values, only new values, never empty ones.
    record.First();
    record.Next();
    // Record 2 brings nothing new: "meier" already counts as Meier, and ort is empty.
    EXPECT_FALSE(f.db->UpdatePickListsFromRecord(record));
    record.Next();
    // Record 3 has the unlisted value Ulm, but ort does not collect values, and the collecting
    // field kunde is empty here.
    EXPECT_FALSE(f.db->UpdatePickListsFromRecord(record));
    c.ExecSQL(QStringLiteral("UPDATE doc SET kunde='Schulz' WHERE id=3"));
    // The open query still holds the row as it was fetched. Without Refresh it would show the old
    // empty kunde and Schulz would not be seen.
    record.Refresh();
    record.Last();
    EXPECT_TRUE(f.db->UpdatePickListsFromRecord(record));
    // The new value is appended as bare text, and the existing entry keeps its colour and status.
    EXPECT_EQ(f.localList(QStringLiteral("kunde")),
              QStringLiteral("Meier=-1,clWindowText,clRed,0,0,,0,5\r\nSchulz"));
    EXPECT_EQ(f.localList(QStringLiteral("ort")), QStringLiteral("<none>"));
}

TEST_F(AdaptableDatabase, SearchConditionFollowsTheMultiSelectDefinition)
{
    TFieldDefValues tags = fieldValues(QStringLiteral("tags"), dbesCombo);
    // Only tags has a field definition. The column ort exists in the table alone, which makes it
    // the case of a field without a definition.
    tags.MultiSelect = true;
    f.addField(tags);
    f.open();
    TFDConnection& c = f.db->Connection();
    c.ExecSQL(QStringLiteral("CREATE TABLE doc (id INTEGER PRIMARY KEY, tags VARCHAR(40), ort VARCHAR(40))"));
    TFDQuery q(&c);
    q.Open(QStringLiteral("SELECT * FROM doc"));
    const TField& tagField = q.FieldByName(QStringLiteral("tags"));
    const TField& ortField = q.FieldByName(QStringLiteral("ort"));
    const QString multi = FormatSearchStrForField(*f.db, tagField, QStringLiteral("rot"), true, false);
    // If both forms gave the same text, the next check could not tell which one was chosen, so the
    // test stops here in that case.
    ASSERT_NE(multi, FormatSearchStrForField(*f.db, tagField, QStringLiteral("rot"), false, false));
    // CreateSearchStrForField is not told about multi-select and has to take it from the
    // definition of the field. Its last argument appends " AND ", so conditions can be chained.
    EXPECT_EQ(f.db->CreateSearchStrForField(&tagField, QStringLiteral("rot"), false, true), multi + QStringLiteral(" AND "));
    EXPECT_EQ(f.db->CreateSearchStrForField(&ortField, QStringLiteral("Bonn"), false, false),
              FormatSearchStrForField(*f.db, ortField, QStringLiteral("Bonn"), false, false));
    // An empty search text or a null field yields an empty string, without a stray " AND " that
    // would spoil a chained condition.
    EXPECT_EQ(f.db->CreateSearchStrForField(&ortField, QString(), false, true), QString());
    EXPECT_EQ(f.db->CreateSearchStrForField(nullptr, QStringLiteral("x"), false, true), QString());
}

// The tables, the field rows and the local pick lists on every engine.
class AdaptableOnEngines : public ::testing::TestWithParam<Engine> {};

TEST_P(AdaptableOnEngines, FieldTableAndLocalListsRoundTrip)
{
    test::FieldsFixture f(GetParam());
    ASSERT_TRUE(f.ready());
    if (GetParam() == Engine::SQLite) {
        // SQLite keeps the text of the CREATE TABLE statement in sqlite_master, so column types
        // and the primary key can be compared as text there.
        const QString sql = f.db->Connection()
                                .ExecSQLScalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='docfld'"))
                                .toString();
        EXPECT_TRUE(sql.contains(QStringLiteral("fieldname TEXT(30) NOT NULL,"))) << sql.toStdString();
        EXPECT_TRUE(sql.contains(QStringLiteral("seceditable TEXT NULL,"))) << sql.toStdString();
        EXPECT_TRUE(sql.endsWith(QStringLiteral("PRIMARY KEY(fieldname) )"))) << sql.toStdString();
    }
    f.open();
    TFDConnection& c = f.db->Connection();
    TFieldAttrs& fields = *f.db->FieldAttrs();
    TFieldDefValues v = fieldValues(QStringLiteral("Kategorie"), dbesTreeCombo, QStringLiteral("Kategorie"));
    v.AllowEmpty = false;
    v.UniqueVal = true;
    v.StyleEx = QStringLiteral("Currency:");
    v.SecureVisible = QStringLiteral("anna, bernd");
    v.CharCase = ecLowerCase;
    // A quote, a comment mark and a semicolon would break a statement if the value were pasted
    // into its text. It must come back character for character.
    v.ValNew = QStringLiteral("O'Brien -- ;");
    fields.AddDBField(v, &c);
    fields.AddDBField(fieldValues(QStringLiteral("ort"), dbesCombo), &c);
    // Adding a path to a tree list also adds its parent: the stored list read further down holds
    // Rechnung as well as Rechnung\Eingang.
    ASSERT_TRUE(fields.Items(0).PickListAddItem(QStringLiteral("Rechnung\\Eingang"), true, nullptr, false));
    ASSERT_TRUE(fields.Items(1).PickListAddItem(QStringLiteral("Köln"), true, nullptr, false));
    v.FieldName = QStringLiteral("gruppe");
    // Index 0 is the field Kategorie, which is renamed to gruppe while the other values in v stay
    // as they were added.
    fields.EditDBField(0, v, &c);
    // Adding and editing fields must end their own transactions; one left open would still be
    // pending when the database closes.
    EXPECT_FALSE(c.InTransaction());

    // Reopening makes the checks read what was stored, not what is in memory. From here on the
    // reference fields is stale and again takes its place.
    f.db->Close();
    f.open();
    TFieldAttrs& again = *f.db->FieldAttrs();
    ASSERT_EQ(again.Count(), 2);
    const TFieldAttr* gruppe = again.GetDBFieldByName(QStringLiteral("gruppe"));
    ASSERT_NE(gruppe, nullptr);
    EXPECT_FALSE(gruppe->AllowEmpty);
    EXPECT_TRUE(gruppe->UniqueVal);
    EXPECT_FALSE(gruppe->MultiSelect);
    EXPECT_EQ(gruppe->EditStyle, dbesTreeCombo);
    EXPECT_EQ(gruppe->CharCase(), ecLowerCase);
    EXPECT_EQ(gruppe->StyleEx, QStringLiteral("Currency:"));
    EXPECT_EQ(gruppe->SecureVisibleValue(), QStringLiteral("anna, bernd"));
    EXPECT_EQ(gruppe->ValNew, QStringLiteral("O'Brien -- ;"));
    // The caption is stored as a reference to a resource string, not as the plain word Kategorie.
    EXPECT_EQ(gruppe->StoredCaption(), QStringLiteral("{resstr:rsdfcCategory}"));
    // The stored list still carries the old name; the new name starts empty.
    EXPECT_EQ(gruppe->PickItems.Count(), 0);
    EXPECT_EQ(f.localList(QStringLiteral("kategorie")), QStringLiteral("Rechnung\r\nRechnung\\Eingang"));
    EXPECT_EQ(again.GetDBFieldByName(QStringLiteral("ort"))->PickItems.Texts(), QStringList{QStringLiteral("Köln")});

    // The protocol: database entries under the all-zero key, a record's entries newest first,
    // the key bound as the engine stores GUIDs.
    f.db->HistoryWriter().CreateTable(*f.db);
    f.db->DBWriteProtocol(QStringLiteral("Archiv geprüft"), jtInfo);
    THistoryWriter& writer = f.db->HistoryWriter();
    // The explicit times lie a month apart, so the order does not depend on how fast the rows are
    // written. The older entry goes in first but must come out second.
    writer.WriteProtocol(DocIDToGuid(25), QStringLiteral("alt"), jtInfo, true, {}, QDateTime(QDate(2024, 1, 5), QTime(9, 0)));
    writer.WriteProtocol(DocIDToGuid(25), QStringLiteral("neu"), jtInfo, true, {}, QDateTime(QDate(2024, 2, 5), QTime(9, 0)));
    writer.WriteProtocol(DocIDToGuid(26), QStringLiteral("anderer"), jtInfo, true);
    // The number 25 has to lead to the rows written under DocIDToGuid(25); the entry of document
    // 26 must stay out.
    f.db->SelectProtocol(25);
    QStringList texts;
    for (f.db->QueryHistory().First(); !f.db->QueryHistory().Eof(); f.db->QueryHistory().Next())
        texts.append(f.db->QueryHistory().FieldByName(QStringLiteral("protocol")).AsString());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("neu"), QStringLiteral("alt")}));
    // A null QUuid selects the database's own entries: one of the four rows written above.
    f.db->SelectProtocol(QUuid());
    ASSERT_EQ(f.db->QueryHistory().RecordCount(), 1);
    EXPECT_EQ(f.db->QueryHistory().FieldByName(QStringLiteral("protocol")).AsString(), QStringLiteral("Archiv geprüft"));

    c.ExecSQL(QStringLiteral("CREATE TABLE nummern (nr INTEGER NOT NULL, PRIMARY KEY(nr))"));
    c.ExecSQL(QStringLiteral("INSERT INTO nummern (nr) VALUES (1)"));
    c.ExecSQL(QStringLiteral("INSERT INTO nummern (nr) VALUES (2)"));
    // Of the keys 1 and 2 one row must remain. The count would be 0 if the key were ignored and 2
    // if nothing were deleted.
    f.db->DeleteRowsByIntKey(QStringLiteral("nummern"), QStringLiteral("nr"), 2);
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM nummern")).toInt(), 1);
    f.db->Close();
}

// Creating an archive makes its "history" table before its options exist, so the protocol
// must work on a connection made by Connect alone.
TEST_P(AdaptableOnEngines, ProtocolAfterConnectAlone)
{
    test::FieldsFixture f(GetParam());
    ASSERT_TRUE(f.ready());
    f.db->Connect(true);
    // The writer must already know how this engine stores GUIDs, because the calls below write and
    // select by a GUID key without Open having run.
    EXPECT_EQ(f.db->HistoryWriter().GuidType(), f.db->GuidType());
    f.db->HistoryWriter().CreateTable(*f.db);
    f.db->DBWriteProtocol(QStringLiteral("Archiv angelegt"), jtInfo);
    f.db->SelectProtocol(QUuid());
    ASSERT_EQ(f.db->QueryHistory().RecordCount(), 1);
    EXPECT_EQ(f.db->QueryHistory().FieldByName(QStringLiteral("protocol")).AsString(), QStringLiteral("Archiv angelegt"));
    f.db->Close();
}

// The name generator puts the engine's name into the test name instead of an index, so a failure
// shows at once which engine it concerns.
INSTANTIATE_TEST_SUITE_P(Engines, AdaptableOnEngines, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
