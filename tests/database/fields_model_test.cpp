// Units: field_attrs (field table, list store, defaults), field_attr (rules, captions, styles).
#include <gtest/gtest.h>

#include <QFile>

#include "database/adaptable_database.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attrs.h"
#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"
#include "tests/database/fields_support.h"

namespace zv {
namespace {

using test::Engine;
using test::fieldValues;

// gtest builds a new fixture object for each test, so each one starts with its own temporary
// folder and empty tables. A test writes its rows first and then calls f.open(), which is the step
// that loads them.
class FieldsModel : public ::testing::Test {
protected:
    // A fatal failure here keeps gtest from running the test body. The bodies dereference f.db,
    // which stays null when the set-up breaks off.
    void SetUp() override { ASSERT_TRUE(f.ready()); }

    // Usable only after f.open(), since the definitions are created there. The pointer is asked
    // for on each call instead of being kept, so a test may close and reopen the database in
    // between.
    TFieldAttrs& fields() { return *f.db->FieldAttrs(); }

    test::FieldsFixture f{Engine::SQLite};
};

TEST_F(FieldsModel, DefinitionRulesAtCreation)
{
    // The members up to goBD are the input, those from expStyle on are what the finished
    // definition must report.
    struct Case {
        const char* name;
        TDbEditStyle style;
        const char* secVisible;
        const char* secEditable;
        bool archive;
        bool goBD;
        TDbEditStyle expStyle;
        bool visible;
        bool readOnly;
        bool readOnlyInGrid;
    };
    // The name can override the requested style: "Project" asked for as dbesCombo becomes
    // dbesTreeCombo, while dbesTreeComboList stays. Hiding and locking are separate, and
    // ReadOnlyInGrid can be true where ReadOnly is false: "receiptdate" in an archive is locked in
    // the grid with goBD set and free without it. "(zeAdmin)" hides "kunde" even though
    // AdminActive is true.
    const Case cases[] = {
        {"Project", dbesCombo, "", "", false, false, dbesTreeCombo, true, false, false},
        {"project", dbesTreeComboList, "", "", false, false, dbesTreeComboList, true, false, false},
        {"kunde", dbesEdit, "(zeAdmin)", "(ZEADMIN)", false, false, dbesEdit, false, true, true},
        {"kunde", dbesEdit, "(Nobody)", "", false, false, dbesEdit, false, false, false},
        // The archive shows its key and document type whatever the setting says.
        {"docid", dbesEdit, "(Nobody)", "", true, false, dbesEdit, true, false, false},
        {"applname", dbesEdit, "(Nobody)", "", false, false, dbesEdit, false, false, false},
        {"filename", dbesEdit, "", "", true, false, dbesEdit, true, false, true},
        {"receiptdate", dbesDate, "", "", true, true, dbesDate, true, false, true},
        {"receiptdate", dbesDate, "", "", true, false, dbesDate, true, false, false},
        // A read-only system column is not marked read-only by the editing setting.
        {"createdate", dbesDate, "", "(Nobody)", false, false, dbesDate, true, false, false},
        {"kunde", dbesEdit, "", "(Nobody)", false, false, dbesEdit, true, true, true},
    };
    // This flag outlives the test, so it is put back after the loop. The checks in between are
    // EXPECT, not ASSERT, because a fatal one would return early and leave it set for the tests
    // that follow.
    AdminActive = true;
    // The double lower-cases the name it is asked for and looks it up here, so entries have to be
    // in lower case.
    f.db->readOnlyFields = {QStringLiteral("createdate")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both switches are set before the definition is built and still hold while its getters
        // are read, so the expected values apply whichever of the two moments consults them.
        f.db->archive = c.archive;
        f.db->goBD = c.goBD;
        const TFieldAttr field(f.db.get(), 0, QString::fromUtf8(c.name), {}, {}, {}, true, false, false, false, false,
                               false, c.style, {}, {}, {}, QString::fromUtf8(c.secVisible),
                               QString::fromUtf8(c.secEditable), 0, slsoAscend);
        EXPECT_EQ(field.FieldName, QString::fromUtf8(c.name).toLower());
        // The component name is built from the lower-cased field name: "Project" gives
        // "ZeDBField_project".
        EXPECT_EQ(field.Name, QStringLiteral("ZeDBField_") + field.FieldName);
        EXPECT_EQ(field.EditStyle, c.expStyle);
        EXPECT_EQ(field.Visible(), c.visible);
        EXPECT_EQ(field.ReadOnly(), c.readOnly);
        EXPECT_EQ(field.ReadOnlyInGrid(), c.readOnlyInGrid);
    }
    AdminActive = false;

    // Of the six flags in a row, the third and fourth are true here and false in the loop above.
    // With both set, the definition comes out with UpdateList false.
    const TFieldAttr both(f.db.get(), 0, QStringLiteral("x"), {}, {}, {}, true, false, true, true, false, false,
                          dbesCombo, {}, {}, {}, {}, {}, 0, slsoAscend);
    EXPECT_FALSE(both.UpdateList);
}

TEST_F(FieldsModel, CaptionTokensBothWays)
{
    // The token name is matched without regard to letter case, but the token has to be the whole
    // caption: one leading blank is enough to leave it unresolved. An unknown name comes back as
    // the token itself, not as an empty caption.
    const struct {
        const char* stored;
        const char* shown;
    } shown[] = {
        {"{resstr:rsdfcReceiptDate}", "Belegdatum"},
        {"{resstr:RSDFCRECEIPTDATE}", "Belegdatum"},
        {"{resstr:rsdfcDocID}", "Schlüssel"},
        {"{resstr:rsDocManagement}", "Dokumentenmanagement"},
        {"{resstr:rsAnderes}", "{resstr:rsAnderes}"},
        {" {resstr:rsdfcDocID}", " {resstr:rsdfcDocID}"},
        {"Kundennummer", "Kundennummer"},
    };
    for (const auto& c : shown)
        EXPECT_EQ(ResolveResStrCaption(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown)) << c.stored;

    // The way back needs the exact caption. "Schlüssel" turns into its token, "Schlüssel " with a
    // trailing blank does not, and "Datei" is not taken for the start of "Dateibesitzer".
    const struct {
        const char* caption;
        const char* stored;
    } stored[] = {
        {"Schlüssel", "{resstr:rsdfcDocID}"},
        {"Dateibesitzer", "{resstr:rsdfcFileOwner}"},
        {"PLZ", "{resstr:rsdfcZip}"},
        {"Schlüssel ", "Schlüssel "},
        {"Datei", "Datei"},
        {"Abteilung", "Abteilung"},
    };
    for (const auto& c : stored)
        EXPECT_EQ(StandardCaptionToken(QString::fromUtf8(c.caption)), QString::fromUtf8(c.stored)) << c.caption;
}

TEST_F(FieldsModel, EditStylesAndMacroAttributes)
{
    EXPECT_EQ(EditStyleDescription(dbesTreeComboList), QStringLiteral("Nur Auswahl aus strukturierter Liste"));
    EXPECT_EQ(EditStyleDescription(dbesCalcEdit), QStringLiteral("Eingabefeld mit Rechner"));
    // One refused value is a named style, the other is the number just after the last style, so a
    // plain range check would not satisfy both.
    for (const int style : {int(dbesContactsEx), int(dbesCalcEdit) + 1}) {
        try {
            // Reaching the line after this call means nothing was thrown, which counts as a
            // failure. The try block is used instead of EXPECT_THROW because the message is
            // compared too.
            EditStyleDescription(static_cast<TDbEditStyle>(style));
            ADD_FAILURE() << style;
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Enwickler: Invalid TDbEditStyle in zelayout.GetEditStyleDescription"));
        }
    }
    // Walks every number from dbesEdit to dbesCalcEdit, so a style missing from the list below
    // must answer false. The two tree styles are also pick list styles.
    for (int s = dbesEdit; s <= dbesCalcEdit; ++s) {
        const auto style = static_cast<TDbEditStyle>(s);
        const bool pick = s == dbesCombo || s == dbesComboList || s == dbesTreeCombo || s == dbesTreeComboList
            || s == dbesMacroFileList || s == dbesOutlookContacts || s == dbesWinContacts;
        EXPECT_EQ(HasPickListStyle(style), pick) << s;
        EXPECT_EQ(HasPickListTreeStyle(style), s == dbesTreeCombo || s == dbesTreeComboList) << s;
    }

    // Only "kategorie" gets a list; "leer" has the same style and no row in "itemlists", which
    // gives the empty case below.
    f.addLocalList(QStringLiteral("kategorie"), QStringLiteral("A\r\nB"));
    f.addField(fieldValues(QStringLiteral("kategorie"), dbesCombo, QStringLiteral("Kategorie")));
    f.addField(fieldValues(QStringLiteral("leer"), dbesCombo));
    f.open();
    const TFieldAttr& kategorie = *fields().GetDBFieldByName(QStringLiteral("kategorie"));
    // The separator stands before the first item and after each one, so "A" and "B" give ";A;B;"
    // and an empty list still gives a single ";".
    EXPECT_EQ(kategorie.GetValueForZeAPI(QStringLiteral("pickitems"), QStringLiteral(";")), QStringLiteral(";A;B;"));
    EXPECT_EQ(fields().GetDBFieldByName(QStringLiteral("leer"))->GetValueForZeAPI(QStringLiteral("pickitems"),
                                                                                    QStringLiteral(";")),
              QStringLiteral(";"));
    EXPECT_EQ(kategorie.GetValueForZeAPI(QStringLiteral("caption"), {}), QStringLiteral("Kategorie"));
    // Attribute names are case-sensitive, unlike field names: "caption" answers, "Caption" gives
    // an empty string and no exception.
    EXPECT_EQ(kategorie.GetValueForZeAPI(QStringLiteral("Caption"), {}), QString());
    EXPECT_EQ(kategorie.GetValueForZeAPI(QStringLiteral("pickitemsfilename"), {}), QStringLiteral("ITMNAME"));
    // The stored caption was the standard caption: it reads back as its token.
    EXPECT_EQ(kategorie.StoredCaption(), QStringLiteral("{resstr:rsdfcCategory}"));
}

TEST_F(FieldsModel, LoadsTableAndLooksUpFields)
{
    // Two things matter in these rows: their order, which the indexes 0 to 2 below rely on, and
    // the caption "name" on "kunde", which clashes with the name of the first field.
    f.addField(fieldValues(QStringLiteral("name"), dbesEdit, QStringLiteral("Name")));
    f.addField(fieldValues(QStringLiteral("Project"), dbesCombo));
    f.addField(fieldValues(QStringLiteral("kunde"), dbesEdit, QStringLiteral("name")));
    // The row's name is stored as written; the definition lower-cases it.
    f.db->Connection().ExecSQL(QStringLiteral("UPDATE docfld SET fieldname='Project' WHERE fieldname='project'"));
    f.open();
    // Fatal, because the lines below index into the list and follow the project pointer.
    ASSERT_EQ(fields().Count(), 3);
    ASSERT_NE(fields().ProjectField(), nullptr);
    // Addresses are compared: the project field is the list's own entry, not a copy of it.
    EXPECT_EQ(fields().ProjectField(), &fields().Items(1));
    EXPECT_EQ(fields().ProjectField()->FieldName, QStringLiteral("project"));
    EXPECT_TRUE(fields().ProjectField()->HasPickListTreeStyle());
    // The lookup ignores letter case. An unknown name gives -1 from the index lookup, and the
    // caption lookup hands the name itself back.
    EXPECT_EQ(fields().GetDBFieldByName(QStringLiteral("KUNDE")), &fields().Items(2));
    EXPECT_EQ(fields().GetDBFieldIndex(QStringLiteral("fehlt")), -1);
    // A name wins over another field's caption; a caption shared by two gives the first.
    EXPECT_EQ(fields().GetDBFieldByNameOrCaption(QStringLiteral("name")), &fields().Items(0));
    EXPECT_EQ(fields().GetDBFieldByNameOrCaption(QStringLiteral("NAME")), &fields().Items(0));
    EXPECT_EQ(fields().GetDBFieldCaption(QStringLiteral("fehlt")), QStringLiteral("fehlt"));
    EXPECT_THROW(fields().Items(3), EZeError);

    QStringList list;
    // The first %s takes the name and the second the caption, so a field without a caption ends in
    // a bare "=".
    fields().GetFieldListFmt(list, QStringLiteral("%s=%s"), true);
    EXPECT_EQ(list, (QStringList{QStringLiteral("name=Name"), QStringLiteral("project="),
                                 QStringLiteral("kunde=name")}));
    fields().GetFieldListFmt(list, QStringLiteral("%s"), true);
    // Also shows that the list is refilled and not appended to: otherwise entry 1 would still be
    // "project=" from the call before.
    EXPECT_EQ(list.at(1), QStringLiteral("project"));
    EXPECT_THROW(fields().GetFieldListFmt(list, QStringLiteral("%s %s %s"), true), EZeError);
}

TEST_F(FieldsModel, FieldTableWithoutAColumnFailsTheOpen)
{
    // The fixture has already created a complete table, so it has to go before the narrow one can
    // take its name. The inserted row gives the loader a record to read; the open must then throw
    // instead of filling the absent columns with defaults.
    f.db->Connection().ExecSQL(QStringLiteral("DROP TABLE docfld"));
    f.db->Connection().ExecSQL(QStringLiteral("CREATE TABLE docfld (fieldname TEXT(30) NOT NULL, caption TEXT(30))"));
    f.db->Connection().ExecSQL(QStringLiteral("INSERT INTO docfld (fieldname) VALUES ('a')"));
    EXPECT_THROW(f.open(), EZeError);
}

TEST_F(FieldsModel, AddWritesOrUpdatesRowsAndCountsIds)
{
    for (const char* name : {"a", "b", "c", "d", "e"})
        f.addField(fieldValues(QString::fromLatin1(name)));
    f.open();
    TFDConnection& c = f.db->Connection();
    // Five fields are loaded, so the first new one gets ID 5. IDs are not reused: "f3" gets 7 and
    // is deleted, and "f4" gets 8, although only seven fields are left at that moment and a plain
    // count would give 7 again.
    EXPECT_EQ(fields().AddDBField(fieldValues(QStringLiteral("F1"), dbesEdit, QStringLiteral("Schlüssel")), &c).ID, 5);
    EXPECT_EQ(fields().AddDBField(fieldValues(QStringLiteral("f2")), nullptr).ID, 6);
    EXPECT_EQ(fields().AddDBField(fieldValues(QStringLiteral("f3")), nullptr).ID, 7);
    fields().DeleteDBField(QStringLiteral("f3"), false);
    EXPECT_EQ(fields().AddDBField(fieldValues(QStringLiteral("f4")), nullptr).ID, 8);

    // The standard caption is turned into its token both in the definition and in the written row,
    // and "F1" is stored as "f1".
    EXPECT_EQ(fields().GetDBFieldByName(QStringLiteral("f1"))->StoredCaption(), QStringLiteral("{resstr:rsdfcDocID}"));
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT caption FROM docfld WHERE fieldname='f1'")).toString(),
              QStringLiteral("{resstr:rsdfcDocID}"));
    // A row of the same name in another letter case is updated, not doubled.
    c.ExecSQL(QStringLiteral("UPDATE docfld SET fieldname='A' WHERE fieldname='a'"));
    // Style and AllowEmpty differ from the row's present values, so the queries below can tell an
    // updated row from an untouched one.
    TFieldDefValues again = fieldValues(QStringLiteral("a"), dbesMemo);
    again.AllowEmpty = false;
    fields().AddDBField(again, &c);
    // Comparing in lower case finds both "A" and "a", so a second row would raise the count to 2.
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docfld WHERE {lcase(fieldname)}='a'")).toInt(), 1);
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT editstyle FROM docfld WHERE {lcase(fieldname)}='a'")).toInt(),
              dbesMemo);
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT allowempty FROM docfld WHERE {lcase(fieldname)}='a'")).toString(),
              QStringLiteral("F"));
}

TEST_F(FieldsModel, RenameUpdatesRowAndLayoutButNotTheStoredList)
{
    f.addField(fieldValues(QStringLiteral("kunde"), dbesCombo));
    f.addLocalList(QStringLiteral("kunde"), QStringLiteral("Meier"));
    // Items 1 and 3 name the field in different letter case and must change. Item 2 holds
    // "kundennr", which only begins with the old name and must survive, so a plain text
    // replacement would not do.
    const QByteArray layout = "[Panel]\r\nItem1=1,Doc,Kunde,10\r\nItem2=1,Doc,kundennr,10\r\nItem3=2,doc,KUNDE,5\r\n";
    test::writeBytes(f.db->layoutFile, layout);
    f.open();
    TFieldDefValues v = fieldValues(QStringLiteral("Klient"), dbesCombo);
    fields().EditDBField(0, v, &f.db->Connection());

    EXPECT_EQ(fields().Items(0).FieldName, QStringLiteral("klient"));
    EXPECT_EQ(fields().FieldNameList().at(0), QStringLiteral("klient"));
    EXPECT_EQ(f.db->Connection().ExecSQLScalar(QStringLiteral("SELECT fieldname FROM docfld")).toString(),
              QStringLiteral("klient"));
    // The file comes back with a UTF-8 byte order mark. The changed items are written in a uniform
    // form, so the "doc" of item 3 becomes "Doc", and item 2 keeps its text.
    EXPECT_EQ(test::readBytes(f.db->layoutFile),
              QByteArray("\xEF\xBB\xBF[Panel]\r\nItem1=1,Doc,klient,10\r\nItem2=1,Doc,kundennr,10\r\nItem3=2,Doc,klient,5\r\n"));
    // The layout as it was before the rename is kept next to the new one, byte for byte.
    EXPECT_EQ(test::readBytes(f.dir.filePath(QStringLiteral("Archiv.~lay"))), layout);
    // The list row stays under the old name, and none appears under the new one.
    EXPECT_EQ(f.localList(QStringLiteral("kunde")), QStringLiteral("Meier"));
    EXPECT_EQ(f.localList(QStringLiteral("klient")), QStringLiteral("<none>"));

    // A change of letter case only leaves the layout file alone.
    const QByteArray before = test::readBytes(f.db->layoutFile);
    // "KLIENT" becomes "klient" once lower-cased, which is the name the field already has, so
    // there is nothing to replace.
    fields().EditDBField(0, fieldValues(QStringLiteral("KLIENT"), dbesCombo), &f.db->Connection());
    EXPECT_EQ(test::readBytes(f.db->layoutFile), before);
}

TEST_F(FieldsModel, SwitchingListStore)
{
    TFieldDefValues local = fieldValues(QStringLiteral("status"), dbesCombo);
    f.addField(local);
    f.addField(fieldValues(QStringLiteral("ort"), dbesCombo));
    f.addLocalList(QStringLiteral("status"), QStringLiteral("offen\r\nerledigt"));
    f.addLocalList(QStringLiteral("ort"), QStringLiteral("Berlin"));
    // For "ort" the two stores differ on purpose, Hamburg in the file and Berlin in the table, so
    // the result shows which one was read.
    test::writeBytes(f.commonFile(QStringLiteral("ort.itm")), "\xEF\xBB\xBFHamburg\r\n");
    f.open();

    // Missing file: the local list goes into the file, the row stays.
    TFieldDefValues global = local;
    global.GlobalList = true;
    // The list file is written although no connection is passed. It gets a byte order mark and a
    // final line break, neither of which the table text has.
    fields().EditDBField(0, global, nullptr);
    EXPECT_EQ(test::readBytes(f.commonFile(QStringLiteral("status.itm"))), QByteArray("\xEF\xBB\xBFoffen\r\nerledigt\r\n"));
    EXPECT_EQ(f.localList(QStringLiteral("status")), QStringLiteral("offen\r\nerledigt"));

    // A file with content wins.
    TFieldDefValues ort = fieldValues(QStringLiteral("ort"), dbesCombo);
    ort.GlobalList = true;
    fields().EditDBField(1, ort, nullptr);
    EXPECT_EQ(fields().Items(1).PickItems.Texts(), QStringList{QStringLiteral("Hamburg")});

    // Back to local: the row with content wins.
    ort.GlobalList = false;
    // Getting Berlin back also proves that the table row was not overwritten with Hamburg while
    // the file was in use.
    fields().EditDBField(1, ort, nullptr);
    EXPECT_EQ(fields().Items(1).PickItems.Texts(), QStringList{QStringLiteral("Berlin")});
}

TEST_F(FieldsModel, DeleteAsksBeforeDroppingTheLocalList)
{
    f.addField(fieldValues(QStringLiteral("a"), dbesCombo));
    f.addField(fieldValues(QStringLiteral("b"), dbesCombo));
    f.addLocalList(QStringLiteral("a"), QStringLiteral("x"));
    f.addLocalList(QStringLiteral("b"), QStringLiteral("y"));
    f.open();
    // With false, only the loaded definition goes: the count drops to 1 while both rows stay in
    // the table. "A" finds "a".
    fields().DeleteDBField(QStringLiteral("A"), false);
    EXPECT_EQ(fields().Count(), 1);
    EXPECT_EQ(f.db->Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docfld")).toInt(), 2);

    // The answer has to be scripted before the call that opens the dialog. Answering No spares the
    // list only; the field's row is deleted all the same.
    f.ui.answer(mrNo);
    fields().DeleteDBField(QStringLiteral("b"), true);
    EXPECT_EQ(f.db->Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docfld")).toInt(), 1);
    EXPECT_EQ(f.localList(QStringLiteral("b")), QStringLiteral("y"));
    // Exactly one dialog so far, so the first deletion asked nothing.
    ASSERT_EQ(f.ui.dialogs().size(), 1u);
    EXPECT_EQ(f.ui.dialogs().at(0).text, QStringLiteral("Soll auch die Auswahlliste gelöscht werden?"));

    f.ui.answer(mrYes);
    // "a" left the loaded definitions with the first call, yet its list row is still found and
    // removed here.
    fields().DeleteDBField(QStringLiteral("a"), true);
    EXPECT_EQ(f.localList(QStringLiteral("a")), QStringLiteral("<none>"));
}

TEST_F(FieldsModel, SaveToTableRollsBackAsAWhole)
{
    for (const char* name : {"eins", "zwei", "drei"})
        f.addField(fieldValues(QString::fromLatin1(name)));
    f.open();
    TFDConnection& c = f.db->Connection();
    // Marks the rows behind the back of the loaded definitions, whose comment is empty. A row
    // written by SaveToDBTable therefore has an empty comment, and an untouched one still has
    // "alt".
    c.ExecSQL(QStringLiteral("UPDATE docfld SET comment='alt'"));
    // Only the last of the three inserts is refused, so the failure comes after "eins" and "zwei"
    // have been written and there is something to undo.
    c.ExecSQL(QStringLiteral("CREATE TRIGGER nodrei BEFORE INSERT ON docfld WHEN NEW.fieldname='drei' "
                             "BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END"));
    f.ui.answer(mrOk);
    fields().SaveToDBTable(c);
    // All three marks are back, so the rows already replaced were restored along with the refused
    // one.
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docfld WHERE comment='alt'")).toInt(), 3);
    ASSERT_EQ(f.ui.dialogs().size(), 1u);
    // Only the beginning is compared, as the text after the line break comes from the database.
    EXPECT_TRUE(f.ui.dialogs().at(0).text.startsWith(
        QStringLiteral("Fehler beim Speichern von \"drei\" in Tabelle \"docfld\".(Pos 1)\n")))
        << f.ui.dialogs().at(0).text.toStdString();

    // The second save uses the same connection, so it also shows that the failed one left no open
    // transaction in its way.
    c.ExecSQL(QStringLiteral("DROP TRIGGER nodrei"));
    fields().SaveToDBTable(c);
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docfld WHERE comment=''")).toInt(), 3);
}

TEST_F(FieldsModel, DefaultValuesOnRecords)
{
    // The fields cover different cases: a token with upper case, a value in ValEdit only, a date
    // written day first with a two-digit year, and two names that have no column in "doc".
    TFieldDefValues kunde = fieldValues(QStringLiteral("kunde"));
    kunde.ValNew = QStringLiteral("{user}");
    kunde.CharCase = ecUpperCase;
    TFieldDefValues ort = fieldValues(QStringLiteral("ort"));
    ort.ValEdit = QStringLiteral("Berlin");
    TFieldDefValues datum = fieldValues(QStringLiteral("datum"), dbesDateTime);
    datum.ValNew = QStringLiteral("5.3.24");
    for (const auto& v : {kunde, ort, datum, fieldValues(QStringLiteral("contenttext")), fieldValues(QStringLiteral("fehlt"))})
        f.addField(v);
    f.open();
    TFDConnection& c = f.db->Connection();
    c.ExecSQL(QStringLiteral("CREATE TABLE doc (id INTEGER PRIMARY KEY, kunde VARCHAR(40), ort VARCHAR(40), datum TIMESTAMP)"));
    c.ExecSQL(QStringLiteral("INSERT INTO doc (id, kunde) VALUES (1, 'meier')"));
    TFDQuery q(&c);
    q.Open(QStringLiteral("SELECT * FROM doc"));

    // New record without macro handler: the token stays; with one it is expanded.
    q.Append();
    q.FieldByName(QStringLiteral("id")).SetAsInteger(2);
    fields().SetDefaultValues(q, true);
    // The letter case is applied last. Without a handler the token itself is upper-cased; with
    // one, "{user}" first becomes "anna" and then "ANNA". Upper-casing first would hide the token
    // from the handler, which compares with the lower-case form.
    EXPECT_EQ(q.FieldByName(QStringLiteral("kunde")).AsString(), QStringLiteral("{USER}"));
    // ValEdit also fills a new record when ValNew is empty.
    EXPECT_EQ(q.FieldByName(QStringLiteral("ort")).AsString(), QStringLiteral("Berlin"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("datum")).AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    // Each appended record is thrown away, so the table keeps just the row with id 1 for the edit
    // below.
    q.Cancel();
    f.db->OnConvertCmdStr = [](TCustomZeDatabase*, const QString& src, QString& value) {
        value = src == u"{user}" ? QStringLiteral("anna") : src;
    };
    q.Append();
    fields().SetDefaultValues(q, true);
    EXPECT_EQ(q.FieldByName(QStringLiteral("kunde")).AsString(), QStringLiteral("ANNA"));
    q.Cancel();

    // A changed record keeps its value but gets the letter case.
    q.First();
    q.Edit();
    fields().SetDefaultValues(q, false);
    EXPECT_EQ(q.FieldByName(QStringLiteral("kunde")).AsString(), QStringLiteral("MEIER"));
    // ValNew is for new records only, so the empty date of an edited one stays null.
    EXPECT_TRUE(q.FieldByName(QStringLiteral("datum")).IsNull());
    q.Cancel();

    // The bytes of a new record's picture are its only value: they stay as they are.
    c.ExecSQL(QStringLiteral("ALTER TABLE doc ADD COLUMN bild BLOB"));
    f.addField(fieldValues(QStringLiteral("bild"), dbesImage));
    // addField writes to the table only. The database has to be closed and opened again before the
    // loaded definitions include "bild", and the query is reopened to get the new column.
    f.db->Close();
    f.open();
    q.Open(QStringLiteral("SELECT * FROM doc"));
    // The bytes are not valid UTF-8, so a detour through QString would change them. Hex text is
    // compared to keep a failure readable.
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a00ff80c3");
    q.Append();
    q.FieldByName(QStringLiteral("bild")).SetAsBytes(png);
    fields().SetDefaultValues(q, true);
    EXPECT_EQ(q.FieldByName(QStringLiteral("bild")).AsBytes().toHex().toStdString(), png.toHex().toStdString());
    q.Cancel();
    // Nor does the expander see them when they hold "{" and bytes that are no UTF-8, even one
    // that would change the text.
    f.db->OnConvertCmdStr = [](TCustomZeDatabase*, const QString& src, QString& value) {
        value = src;
        value.replace(QStringLiteral("{user}"), QStringLiteral("anna"));
    };
    const QByteArray braces = QByteArray::fromHex("89504e47") + "{user}" + QByteArray::fromHex("ff80c37b00fe");
    q.Append();
    q.FieldByName(QStringLiteral("bild")).SetAsBytes(braces);
    fields().SetDefaultValues(q, true);
    EXPECT_EQ(q.FieldByName(QStringLiteral("bild")).AsBytes().toHex().toStdString(), braces.toHex().toStdString());
    // The handler was at work in this very call, as "kunde" was expanded, so the unchanged picture
    // is not due to an idle handler.
    EXPECT_EQ(q.FieldByName(QStringLiteral("kunde")).AsString(), QStringLiteral("ANNA"));
    q.Cancel();

    // One log line per call for the missing column, none for "contenttext".
    const QStringList log = f.ui.errorLogLines();
    // SetDefaultValues has run five times by now: three times before the picture column was added
    // and twice after.
    EXPECT_EQ(log.count(QStringLiteral("TFieldAttrs.SetDefaultValues: Eintrag \"docfld.fehlt\" in document nicht gefunden.")), 5);
    EXPECT_EQ(log.filter(QStringLiteral("contenttext")).size(), 0);
}

}  // namespace
}  // namespace zv
