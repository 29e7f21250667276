/*
 * Exercises TContactDB from the closed object up to its place in the central data module. The
 * first tests need no database; a parameterised fixture then runs the behaviour that depends on
 * SQL and transactions on four engines, and a plain fixture runs the rest on SQLite alone. Both
 * fixtures create the tables, make the contact database and open it, so a test starts with an open
 * database and no contacts. Contacts arrive either through insertContact, which leaves the lookup
 * list as it was, or through Append and Post on QueryContact, which set off the clean-up, protocol
 * and index work. Dialogs are scripted through the place's ui object, and an answer has to be
 * queued before the call that raises the dialog.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>

#include "archive/contact_db.h"
#include "archive/contact_db_module.h"
#include "database/application/appl_scheduler.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/dmodul.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/main_window_ops.h"
#include "foundation/platform/accounts.h"
#include "tests/archive/contact_support.h"
#include "tests/database/dmodul_support.h"

namespace zv {
namespace {

using test::ContactPlace;
using test::Engine;

// ---------------------------------------------------------------- without a database

TEST(ContactFieldClasses, AnswerByNameWithoutCase)
{
    struct Case {
        const char* name;
        bool standard, readonly, copyable;
    };
    // Read-only and copyable are independent: createdate is read-only and still copyable, while
    // contactguid is neither editable nor copyable. A name outside the standard list, such as
    // kundennr, counts as editable and copyable.
    const Case cases[] = {
        {"FAX", true, false, true},          {"contactguid", true, true, false},
        {"ContactGUID", true, true, false},  {"CreateDate", true, true, true},
        {"matchcode", true, false, true},    {"recognition", true, false, true},
        {"kundennr", false, false, true},    {"docid", false, false, true},
    };
    for (const Case& c : cases) {
        const QString name = QLatin1String(c.name);
        EXPECT_EQ(TContactDB::FieldClass::IsStandardField(name), c.standard) << c.name;
        EXPECT_EQ(TContactDB::FieldClass::IsReadonlyField(name), c.readonly) << c.name;
        EXPECT_EQ(TContactDB::FieldClass::IsCopyableField(name), c.copyable) << c.name;
        // Template fields share the copyable column because both answers agree for each name here;
        // a name on which they differ would need a column of its own.
        EXPECT_EQ(TContactDB::FieldClass::IsTemplateField(name), c.copyable) << c.name;
    }
    const QStringList standard = {"category", "city",       "company",    "companyex",   "contactguid",
                                  "country",  "createdate", "department", "email",       "firstname",
                                  "honorific", "lastname",  "lastremark", "matchcode",   "middlename",
                                  "notes",    "phone",      "phonemobile", "fax",        "recognition",
                                  "region",   "salut",      "street",     "url",         "zip"};
    // Guards the list itself: a name lost from it would otherwise just go unchecked in the loop
    // below.
    EXPECT_EQ(standard.size(), 25);
    for (const QString& name : standard)
        EXPECT_TRUE(TContactDB::FieldClass::IsStandardField(name.toUpper())) << name.toStdString();
}

TEST(ContactDBObject, IsMadeClosedOnAnEmptySearch)
{
    // No place and no connection here, so what is checked is what the constructor alone sets up.
    TContactDB db;
    EXPECT_FALSE(db.GetConnected());
    EXPECT_EQ(db.DatabaseCategory(), dbcatContact);
    EXPECT_EQ(db.FieldAttrsTableName(), QStringLiteral("contactfld"));
    EXPECT_EQ(db.ContentTypeCaption(), QStringLiteral("Kontakte"));
    // The condition 1=2 matches no row, so opening this query yields the columns of contact
    // without loading a contact. The text is compared exactly, down to the two blanks before
    // WHERE.
    EXPECT_EQ(db.QueryContact().SQL(), QStringLiteral("SELECT * FROM contact  WHERE (1=2)"));
    EXPECT_EQ(db.QueryContact().IDFieldName(), QStringLiteral("contactguid"));
    EXPECT_FALSE(db.QueryContact().Active());
    EXPECT_NE(db.DataSourceLookup().DataSet(), nullptr);
    EXPECT_TRUE(db.LookupFields().isEmpty());
    EXPECT_TRUE(db.CurrContactGuid().isNull());
    EXPECT_EQ(db.CurrentRecordDataSet(), &db.QueryContact());
}

// ---------------------------------------------------------------- on every engine

class ContactDBOnEngine : public ::testing::TestWithParam<Engine> {
public:
    // The order matters: the tables have to exist before the database opens on them. ASSERT_TRUE
    // leaves SetUp when the engine is not ready; googletest then skips the test body but still
    // runs TearDown, which copes with a db that was never made.
    void SetUp() override
    {
        place = std::make_unique<ContactPlace>(GetParam());
        ASSERT_TRUE(place->ready());
        place->createTables();
        db = place->contactDB();
        place->open(*db);
    }
    void TearDown() override
    {
        // The contact database goes first because it works on the connection and tables that the
        // place provides.
        db.reset();
        place.reset();
    }

    // Fetches the data set anew on each call, so a test never holds on to a reference across Close
    // and Open.
    TDataSet& lookup() { return *db->DataSourceLookup().DataSet(); }
    // The contact's protocol as "<type>:<text>" lines, sorted.
    QStringList protocol(const QUuid& contact)
    {
        // Loads the contact's entries into QueryHistory and walks them to the end, so the cursor
        // of that query is moved by every call.
        db->SelectProtocol(contact);
        QStringList lines;
        TFDQuery& h = db->QueryHistory();
        for (h.First(); !h.Eof(); h.Next())
            lines << entry(TJournalType(h.FieldByName(QStringLiteral("prtcltype")).AsInteger()),
                           h.FieldByName(QStringLiteral("protocol")).AsString());
        // Sorting makes the result independent of the order in which the engine returns the rows.
        // Expected lists therefore have to be written in the order of the type numbers, and by
        // text within one type.
        lines.sort();
        return lines;
    }
    // A to-do of the contact in the application database.
    void addTodo(const QUuid& contact)
    {
        // The to-do is tied to its contact by the pair of database GUID and contact GUID, the same
        // pair GetActiveTodoCount is asked with. The application database has to be open, so tests
        // call openApplDB before this.
        TTodoArgs todo;
        todo.dbGuid = db->DBGuid();
        todo.fkGuid = contact;
        todo.caption = QStringLiteral("Anrufen");
        todo.userName = QStringLiteral("meier");
        todo.start = QDateTime::currentDateTime();
        place->place.applDB.AddTodo(todo);
    }
    static QString entry(TJournalType type, const QString& text)
    {
        // The type is padded to two digits so that sorting as text follows the number: 5 becomes
        // "05" and comes before "12", whereas a bare "5" would come after it.
        return QStringLiteral("%1:%2").arg(int(type), 2, 10, QLatin1Char('0')).arg(text);
    }
    // Takes literals as UTF-8, which entries such as "Kontakt endgültig gelöscht" need for their
    // umlauts.
    static QString entry(TJournalType type, const char* text) { return entry(type, QString::fromUtf8(text)); }

    // Declared before db, so that db is destroyed first even without the explicit resets.
    std::unique_ptr<ContactPlace> place;
    std::unique_ptr<TContactDB> db;
};

TEST_P(ContactDBOnEngine, OpenShowsNoContactAndLooksUpAll)
{
    const QUuid meier = place->insertContact(*db, QStringLiteral("Meier"));
    place->insertContact(*db, QStringLiteral("Schulz"));
    // The lookup list was loaded by the Open in SetUp, before the two contacts existed. Only a new
    // Open brings them in.
    db->Close();
    EXPECT_FALSE(db->GetConnected());
    place->open(*db);

    EXPECT_EQ(db->DBVersion(), 1);
    EXPECT_TRUE(db->QueryContact().Active());
    EXPECT_TRUE(db->QueryContact().IsEmpty());
    EXPECT_TRUE(db->CurrContactGuid().isNull());
    ASSERT_NE(db->FieldAttrs(), nullptr);
    EXPECT_EQ(db->ContactCountTotal(), 2);
    ASSERT_TRUE(lookup().Active());
    EXPECT_EQ(lookup().RecordCount(), 2);
    // Lower-cased because engines differ in the case they report; Firebird gives unquoted column
    // names in capitals.
    EXPECT_EQ(lookup().FieldNames().join(u',').toLower(), QStringLiteral("contactguid,matchcode"));
    EXPECT_EQ(db->MatchCodeByGuid(meier), QStringLiteral("Meier"));
    // An unknown GUID is answered with an empty text, not with an exception.
    EXPECT_TRUE(db->MatchCodeByGuid(QUuid::createUuid()).isEmpty());
}

TEST_P(ContactDBOnEngine, FindingWidensOnlyAFilteredOrRequiredSearch)
{
    const QUuid meier = place->insertContact(*db, QStringLiteral("Meier"));
    const QUuid schulz = place->insertContact(*db, QStringLiteral("Schulz"));
    int queries = 0;
    // Counts the executed queries, which is how the test tells a widened search from a mere move
    // within the rows already loaded.
    db->BeforeExecuteQuery = [&](TCustomZeDatabase*, TDataSet*, TSqlExecuteMode) { ++queries; };

    // The empty search after Open counts as filtered: the contact joins it.
    EXPECT_TRUE(db->FindContactByGuid(meier, false));
    EXPECT_EQ(db->QueryContact().RecordCount(), 1);
    EXPECT_EQ(db->CurrContactGuid(), meier);
    EXPECT_EQ(queries, 1);

    // An empty condition loads all contacts, so from here on the search is unfiltered and a
    // contact missing from the rows cannot be gained by widening.
    db->SearchContacts(QString());
    EXPECT_EQ(db->QueryContact().RecordCount(), 2);
    EXPECT_TRUE(db->LocateContactByGuid(schulz));
    EXPECT_EQ(db->CurrContactGuid(), schulz);
    // Cleared so that the next check sees only what FindContactByGuid runs. With false as the
    // second argument, an unfiltered search is left alone: no query, and the two loaded contacts
    // stay.
    queries = 0;
    const QUuid unknown = QUuid::createUuid();
    EXPECT_FALSE(db->FindContactByGuid(unknown, false));
    EXPECT_EQ(queries, 0);
    // Without a condition of its own the search becomes the sought contact alone.
    EXPECT_FALSE(db->FindContactByGuid(unknown, true));
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(db->QueryContact().RecordCount(), 0);

    // A pinned contact stays in every search.
    db->QueryContact().AddFixedRecord(GuidToText(schulz));
    db->SearchContacts(QStringLiteral("WHERE matchcode='Meier'"));
    // One row comes from the condition, Meier, and one from the pin, Schulz, although his match
    // code does not fit the condition.
    EXPECT_EQ(db->QueryContact().RecordCount(), 2);
}

TEST_P(ContactDBOnEngine, PostingCompletesTheContactAndRecordsIt)
{
    TDataSet& q = db->QueryContact();
    q.Append();
    q.FieldByName(QStringLiteral("company")).SetAsString(QStringLiteral("Firma"));
    q.FieldByName(QStringLiteral("firstname")).SetAsString(QStringLiteral("Anna"));
    q.FieldByName(QStringLiteral("email")).SetAsString(QStringLiteral("Anna <anna@firma.de>"));
    q.FieldByName(QStringLiteral("recognition")).SetAsString(QStringLiteral(" Firma GmbH\nANNA Lena "));
    // Queued before Post because the notice about the changed e-mail comes up while Post is
    // running.
    place->place.ui.answer(mrOk);
    q.Post();

    const QUuid guid = db->CurrContactGuid();
    ASSERT_FALSE(guid.isNull());
    // The last name is empty and is left out together with its comma, so company and first name
    // give "Firma, Anna".
    EXPECT_EQ(q.FieldByName(QStringLiteral("matchcode")).AsString(), QStringLiteral("Firma, Anna"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("email")).AsString(), QStringLiteral("anna@firma.de"));
    // Each line is one phrase: blanks go, letters become small, the line break stays. " Firma
    // GmbH" becomes "firmagmbh" and "ANNA Lena " becomes "annalena".
    EXPECT_EQ(q.FieldByName(QStringLiteral("recognition")).AsString(), QStringLiteral("firmagmbh\nannalena"));
    EXPECT_FALSE(q.FieldByName(QStringLiteral("createdate")).IsNull());
    ASSERT_EQ(place->place.ui.dialogs().size(), 1u);
    const TaskDialogRequest& notice = place->place.ui.dialogs().front();
    EXPECT_EQ(notice.title, QStringLiteral("E-Mail"));
    EXPECT_EQ(notice.text,
              QStringLiteral("E-Mail wurde von \"Anna <anna@firma.de>\" in \"anna@firma.de\" korrigiert."));
    EXPECT_EQ(notice.dialogName, QStringLiteral("TContactDB.QueryContactBeforePost-EMail"));
    EXPECT_EQ(protocol(guid), QStringList({entry(jtCreated, "Kontakt erstellt")}));
    // Outside an import, Post also refreshes the lookup list, which was empty after SetUp.
    EXPECT_EQ(lookup().RecordCount(), 1);

    // A new last remark is recorded once.
    for (int i = 0; i < 2; ++i) {
        // The second round posts the text that is already stored. The protocol must not grow then,
        // so only a changed remark may write an entry.
        q.Edit();
        q.FieldByName(QStringLiteral("lastremark")).SetAsString(QStringLiteral("Angerufen"));
        q.Post();
    }
    EXPECT_EQ(protocol(guid),
              QStringList({entry(jtComment, "Letzte Ereignisse: Angerufen"), entry(jtCreated, "Kontakt erstellt")}));
}

TEST_P(ContactDBOnEngine, DeletingKeepsCreationAndImportEntriesAndDropsTheTodos)
{
    // Needed before addTodo and also for the delete to find the contact's to-dos.
    place->place.openApplDB();
    const QUuid guid = place->insertContact(*db, QStringLiteral("Meier"));
    db->WriteProtocol(guid, QStringLiteral("angelegt"), jtCreated, true);
    db->WriteProtocol(guid, QStringLiteral("importiert"), jtImportFrom, true);
    db->WriteProtocol(guid, QStringLiteral("Notiz"), jtComment, true);
    addTodo(guid);
    ASSERT_EQ(place->place.applDB.GetActiveTodoCount(db->DBGuid(), guid), 1);
    // Reloads the lookup list, which insertContact left without Meier. Without the count of 1
    // here, the 0 expected after the delete would prove nothing.
    db->SetLookupFields(QString());
    ASSERT_EQ(lookup().RecordCount(), 1);

    // Delete works on the current row, so the contact has to be made current first.
    ASSERT_TRUE(db->FindContactByGuid(guid, true));
    db->QueryContact().Delete();

    // Of the three entries written above, only the comment "Notiz" is gone, and the delete has
    // added its own entry.
    EXPECT_EQ(protocol(guid), QStringList({entry(jtCreated, "angelegt"), entry(jtImportFrom, "importiert"),
                                           entry(jtErased, "Kontakt endgültig gelöscht")}));
    EXPECT_EQ(place->place.applDB.GetActiveTodoCount(db->DBGuid(), guid), 0);
    EXPECT_EQ(db->ContactCountTotal(), 0);
    EXPECT_EQ(lookup().RecordCount(), 0);
}

TEST_P(ContactDBOnEngine, AFailingDeleteChangesNothing)
{
    place->place.openApplDB();
    const QUuid guid = place->insertContact(*db, QStringLiteral("Meier"), QStringLiteral("meier@firma.de"));
    // Fills the phrase index by hand for the inserted contact. The lookup right after it makes
    // sure there is an index entry that the failing delete could lose.
    db->AddRecognitionIndex(guid, nullptr);
    ASSERT_EQ(db->ContactFromRecognitionPhrase(QStringLiteral("meier@firma.de")), guid);
    db->WriteProtocol(guid, QStringLiteral("Notiz"), jtComment, true);
    addTodo(guid);
    // Makes the engine itself refuse the delete. Three texts serve the four engines, as both
    // SQLite variants take the first. SQLite and MariaDB raise an error outright; the Firebird
    // trigger provokes one by dividing by zero.
    db->Connection().ExecSQLRaw(test::sqlFor(
        GetParam(), {"CREATE TRIGGER contactkeep BEFORE DELETE ON contact BEGIN SELECT RAISE(ABORT, 'gesperrt'); END",
                     "CREATE TRIGGER contactkeep BEFORE DELETE ON contact FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'gesperrt'",
                     "CREATE TRIGGER contactkeep FOR contact BEFORE DELETE AS DECLARE VARIABLE x INTEGER; "
                     "BEGIN x = 1 / 0; END"}));

    ASSERT_TRUE(db->FindContactByGuid(guid, true));
    EXPECT_THROW(db->QueryContact().Delete(), EDatabaseError);

    // An open transaction would show that the failed delete was neither rolled back nor finished.
    // The checks below then cover the contact, its protocol, its phrases and its to-dos one by
    // one, so clearing any of them ahead of the refused delete would be noticed.
    EXPECT_FALSE(db->Connection().InTransaction());
    EXPECT_EQ(db->ContactCountTotal(), 1);
    // The contact is still the current row, which the second Delete further down relies on.
    EXPECT_EQ(db->CurrContactGuid(), guid);
    EXPECT_EQ(protocol(guid), QStringList({entry(jtComment, "Notiz")}));
    EXPECT_EQ(db->ContactFromRecognitionPhrase(QStringLiteral("meier@firma.de")), guid);
    EXPECT_EQ(place->place.applDB.GetActiveTodoCount(db->DBGuid(), guid), 1);

    // Once the delete may go through, it takes everything with it.
    db->Connection().ExecSQLRaw(QStringLiteral("DROP TRIGGER contactkeep"));
    db->QueryContact().Delete();
    EXPECT_EQ(db->ContactCountTotal(), 0);
    // This contact never had a creation or import entry, so the erased entry is all that remains.
    EXPECT_EQ(protocol(guid), QStringList({entry(jtErased, "Kontakt endgültig gelöscht")}));
    EXPECT_TRUE(db->ContactFromRecognitionPhrase(QStringLiteral("meier@firma.de")).isNull());
    EXPECT_EQ(place->place.applDB.GetActiveTodoCount(db->DBGuid(), guid), 0);
}

TEST_P(ContactDBOnEngine, AFailingSearchStillEndsItsBracket)
{
    QStringList events;
    // Records each end of the bracket with its arguments; sender and data set are written as 1
    // when they are the expected objects.
    db->BeforeExecuteQuery = [&](TCustomZeDatabase* sender, TDataSet* dataSet, TSqlExecuteMode mode) {
        events << QStringLiteral("before %1 %2 %3")
                      .arg(sender == db.get())
                      .arg(dataSet == &db->QueryContact())
                      .arg(int(mode));
    };
    db->AfterExecuteQuery = [&](TCustomZeDatabase* sender, TDataSet* dataSet, TSqlExecuteMode mode) {
        events << QStringLiteral("after %1 %2 %3 %4")
                      .arg(sender == db.get())
                      .arg(dataSet == &db->QueryContact())
                      .arg(int(mode))
                      .arg(dataSet->Active());
    };
    db->SearchContacts(QString());
    EXPECT_THROW(db->ExecuteQueryContact(QStringLiteral("SELECT * FROM gibtsnicht")), std::exception);
    // The mode is compared through its number taken from the enum, so the expected texts hold
    // whatever value semOpen has.
    const QString open = QString::number(int(semOpen));
    // Two complete pairs: the search that works ends with the data set open, 1, and the failing
    // one still calls AfterExecuteQuery, now with the data set closed, 0. A caller that starts
    // something in the before handler can thus rely on ending it in the after handler.
    EXPECT_EQ(events, QStringList({"before 1 1 " + open, "after 1 1 " + open + " 1", "before 1 1 " + open,
                                   "after 1 1 " + open + " 0"}));
    // The database stays usable.
    db->SearchContacts(QString());
    EXPECT_TRUE(db->QueryContact().Active());
}

// googletest accepts only letters, digits and underscores in these names and wants them unique, so
// engineName has to deliver such names.
INSTANTIATE_TEST_SUITE_P(Engines, ContactDBOnEngine,
                         ::testing::Values(Engine::SQLite, Engine::SQLiteEncrypted, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- on SQLite

class ContactDBTest : public ::testing::Test {
public:
    void SetUp() override
    {
        place.createTables();
        db = place.contactDB();
        place.open(*db);
    }

    // Appends and posts a contact; the e-mail notice, when one comes, is answered.
    void post(const QList<std::pair<const char*, QString>>& values)
    {
        // Leaves the new contact as the current row, which stored() and CurrContactGuid then read.
        TDataSet& q = db->QueryContact();
        q.Append();
        for (const auto& [name, value] : values)
            q.FieldByName(QLatin1String(name)).SetAsString(value);
        // Permits a dialog that was not scripted. A test that has to prove that no dialog comes
        // cannot use this helper for its post.
        ui().allowUnscripted();
        q.Post();
    }
    // Reads from the current row of QueryContact, so it reflects the last post only as long as the
    // cursor has not moved.
    QString stored(const char* column) { return db->QueryContact().FieldByName(QLatin1String(column)).AsString(); }
    test::ScriptedSeams& ui() { return place.place.ui; }
    TDataSet& lookup() { return *db->DataSourceLookup().DataSet(); }

    // Declared before db, so the contact database is destroyed while the place still exists; there
    // is no TearDown to do it.
    ContactPlace place{Engine::SQLite};
    std::unique_ptr<TContactDB> db;
};

TEST_F(ContactDBTest, EMailCleanUp)
{
    struct Case {
        const char* given;
        const char* stored;
    };
    // An address in angle brackets or parentheses is taken out of the text around it, and with two
    // pairs of angle brackets the last one counts. A text without an @ sign, or without a dot
    // after it as in "anna@firma", is replaced by an empty one.
    const Case cases[] = {
        {"anna@firma.de", "anna@firma.de"},
        {"Anna Muster <anna@firma.de>", "anna@firma.de"},
        {"<alt@x.de> Anna <anna@firma.de>", "anna@firma.de"},
        {"Anna (anna@firma.de)", "anna@firma.de"},
        {"Anna <anna (Büro) x@firma.de>", "Büro"},
        {"anna.firma.de", ""},
        {"anna@firma", ""},
        {"", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The dialog list grows over all cases, so each case looks at the difference.
        const size_t dialogsBefore = ui().dialogs().size();
        // The running number gives each contact a match code of its own, so none has to be made
        // from names.
        post({{"matchcode", QString::number(++n)}, {"email", QString::fromUtf8(c.given)}});
        EXPECT_EQ(stored("email"), QString::fromUtf8(c.stored)) << c.given;
        // A notice is due exactly when the stored text differs from the given one. That includes
        // emptying: "anna@firma" to "" brings one notice, "" to "" none.
        const bool changed = qstrcmp(c.given, c.stored) != 0;
        EXPECT_EQ(ui().dialogs().size() - dialogsBefore, changed ? 1u : 0u) << c.given;
    }
}

TEST_F(ContactDBTest, EmptyMatchCodeIsMadeFromTheNames)
{
    struct Case {
        const char *company, *lastname, *firstname, *matchcode, *expected;
    };
    // Company, last name and first name are joined in this order, each trimmed and empty ones
    // skipped, so "  Firma " alone gives "Firma" with no comma. A match code that was entered is
    // kept, whatever the names are.
    const Case cases[] = {
        {"Firma", "", "Anna", "", "Firma, Anna"},
        {"", "Meier", "", "", "Meier"},
        {"Firma", "Meier", "Anna", "", "Firma, Meier, Anna"},
        {"  Firma ", "", "", "", "Firma"},
        {"Firma", "Meier", "Anna", "Eigen", "Eigen"},
    };
    for (const Case& c : cases) {
        post({{"company", QLatin1String(c.company)},
              {"lastname", QLatin1String(c.lastname)},
              {"firstname", QLatin1String(c.firstname)},
              {"matchcode", QLatin1String(c.matchcode)}});
        EXPECT_EQ(stored("matchcode"), QLatin1String(c.expected)) << c.company << '|' << c.lastname;
    }
}

// The phrase index follows every post and delete, also during an import.
TEST_F(ContactDBTest, PostingAndDeletingKeepThePhraseIndex)
{
    // Reads the index table directly with a query of its own, so that neither the current contact
    // nor the rows of QueryContact influence the result.
    auto phrases = [&] {
        TFDQuery query(&db->Connection());
        query.Open(QStringLiteral("SELECT phrase FROM recognition ORDER BY phrase"));
        QStringList list;
        for (; !query.Eof(); query.Next())
            list << query.Fields(0).AsString();
        return list;
    };
    TDataSet& q = db->QueryContact();
    post({{"matchcode", QStringLiteral("Meier")},
          {"email", QStringLiteral("meier@firma.de")},
          {"recognition", QStringLiteral("Firma GmbH\nÄrzte Haus")}});
    const QUuid meier = db->CurrContactGuid();
    // Three phrases from two fields: each line of recognition gives one, with "Ärzte Haus" turned
    // into "aerztehaus", and the e-mail address gives the third.
    EXPECT_EQ(phrases(), QStringList({"aerztehaus", "firmagmbh", "meier@firma.de"}));
    EXPECT_EQ(db->ContactFromRecognitionPhrase(QStringLiteral("firmagmbh")), meier);

    q.Edit();
    q.FieldByName(QStringLiteral("recognition")).SetAsString(QStringLiteral("Firma GmbH\nLabor"));
    q.Post();
    // The index is brought into line with the new text, not merely extended: "aerztehaus"
    // disappears, "labor" is added and the address stays.
    EXPECT_EQ(phrases(), QStringList({"firmagmbh", "labor", "meier@firma.de"}));

    db->BeginDBImport();
    post({{"matchcode", QStringLiteral("Schulz")}, {"recognition", QStringLiteral("Schulz AG")}});
    const QUuid schulz = db->CurrContactGuid();
    db->EndDBImport();
    EXPECT_EQ(phrases(), QStringList({"firmagmbh", "labor", "meier@firma.de", "schulzag"}));
    EXPECT_EQ(db->ContactFromRecognitionPhrase(QStringLiteral("schulzag")), schulz);

    // Schulz is current after the last post, so Meier has to be located first or the wrong contact
    // would be deleted.
    ASSERT_TRUE(db->LocateContactByGuid(meier));
    q.Delete();
    // All three phrases of Meier go with him, and the one of Schulz stays.
    EXPECT_EQ(phrases(), QStringList({"schulzag"}));
}

// Without phrases the phrase column stays NULL through every post; the match code, a NOT NULL
// column, gets the empty text.
TEST_F(ContactDBTest, PostingLeavesANullPhraseColumnNull)
{
    // Neither names nor a match code are given, so there is nothing to make a match code from.
    post({{"city", QStringLiteral("Bonn")}});
    TDataSet& q = db->QueryContact();
    q.Edit();
    q.FieldByName(QStringLiteral("city")).SetAsString(QStringLiteral("Köln"));
    q.Post();
    // Asks the table itself, because AsString gives an empty text for NULL as well and could not
    // tell the two apart. The city in the condition proves that the second post arrived.
    EXPECT_EQ(db->Connection()
                  .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM contact WHERE recognition IS NULL AND "
                                                "matchcode = '' AND city = 'Köln'"))
                  .toInt(),
              1);
}

TEST_F(ContactDBTest, PostingAddsToThePickListsThatAskForThem)
{
    // Both fields get a pick list and differ only in UpdateList, so the different outcome below
    // can come from that setting alone.
    for (const auto& [name, updateList] : {std::pair{"category", true}, std::pair{"city", false}}) {
        TFieldDefValues values;
        values.FieldName = QLatin1String(name);
        values.EditStyle = dbesComboList;
        values.UpdateList = updateList;
        TFieldAttrs::WriteFieldDefRecord(db->Connection(), QStringLiteral("contactfld"), {}, values);
    }
    // The definitions were written straight to the table; opening again makes the contact database
    // work with them.
    db->Close();
    place.open(*db);
    post({{"matchcode", QStringLiteral("Meier")}, {"category", QStringLiteral("Kunde")},
          {"city", QStringLiteral("Bonn")}});
    bool extended = false;
    // Has to end the test on null, since the next line dereferences the result.
    ASSERT_NE(db->GetPickListItems(QStringLiteral("category"), extended), nullptr);
    EXPECT_EQ(db->GetPickListItems(QStringLiteral("category"), extended)->Texts(), QStringList{"Kunde"});
    EXPECT_TRUE(db->GetPickListItems(QStringLiteral("city"), extended)->IsEmpty());
}

TEST_F(ContactDBTest, AnImportSkipsNoticeProtocolAndRefreshesUntilItsEnd)
{
    // The fields are set here one by one instead of through post(), since that helper would let a
    // notice pass.
    db->BeginDBImport();
    TDataSet& q = db->QueryContact();
    q.Append();
    q.FieldByName(QStringLiteral("matchcode")).SetAsString(QStringLiteral("Meier"));
    q.FieldByName(QStringLiteral("email")).SetAsString(QStringLiteral("Meier <m@firma.de>"));
    q.FieldByName(QStringLiteral("lastremark")).SetAsString(QStringLiteral("Neu"));
    q.Post();  // an unscripted notice would fail the test
    // The e-mail is still corrected during an import; only the notice about it is left out.
    EXPECT_EQ(stored("email"), QStringLiteral("m@firma.de"));
    db->SelectProtocol(db->CurrContactGuid());
    // Neither the creation nor the new last remark has been recorded.
    EXPECT_TRUE(db->QueryHistory().IsEmpty());
    // The contact is stored already, but the lookup list is refreshed once by EndDBImport and not
    // after each post.
    EXPECT_EQ(lookup().RecordCount(), 0);
    db->EndDBImport();
    EXPECT_EQ(lookup().RecordCount(), 1);
}

TEST_F(ContactDBTest, LookupList)
{
    struct Case {
        const char* given;
        const char* used;  // null: refused with the error dialog
    };
    // The list is used as given if it contains the key in any letter case; otherwise contactguid
    // is put in front, so "city" becomes "contactguid,city". Lists with a semicolon, parentheses,
    // dashes, further words after a name, an empty last item or an unknown column are refused as a
    // whole.
    const Case cases[] = {
        {"", "contactguid,matchcode"},
        {"matchcode,ContactGUID,city", "matchcode,ContactGUID,city"},
        {"city", "contactguid,city"},
        // The key is found only between two commas without blanks.
        {"matchcode, contactguid", "contactguid,matchcode, contactguid"},
        {" matchcode , city ", "contactguid, matchcode , city "},
        {"matchcode;DROP TABLE contact", nullptr},
        {"matchcode,(SELECT 1)", nullptr},
        {"matchcode FROM contact --", nullptr},
        {"matchcode,city--", nullptr},
        {"matchcode,", nullptr},
        {"gibtsnicht", nullptr},
    };
    place.insertContact(*db, QStringLiteral("Meier"));
    for (const Case& c : cases) {
        const QString given = QLatin1String(c.given);
        // Starts each case from the same list with the lookup open. After a refused case it also
        // shows that a valid list opens the lookup again.
        db->SetLookupFields(QStringLiteral("matchcode"));
        ASSERT_TRUE(lookup().Active());
        const size_t dialogsBefore = ui().dialogs().size();
        // Only a refusal raises a dialog. Queuing an answer for the accepted cases too would leave
        // it over for a later dialog.
        if (!c.used)
            ui().answer(mrOk);
        db->SetLookupFields(given);
        if (c.used) {
            EXPECT_EQ(db->LookupFields(), QLatin1String(c.used)) << c.given;
            EXPECT_TRUE(lookup().Active()) << c.given;
            EXPECT_EQ(lookup().RecordCount(), 1) << c.given;
            EXPECT_EQ(ui().dialogs().size(), dialogsBefore) << c.given;
            continue;
        }
        // A refusal closes the lookup but keeps the name list from before, here the one made from
        // "matchcode" at the start of the round.
        EXPECT_FALSE(lookup().Active()) << c.given;
        EXPECT_EQ(db->LookupFields(), QStringLiteral("contactguid,matchcode")) << c.given;
        ASSERT_EQ(ui().dialogs().size(), dialogsBefore + 1) << c.given;
        const TaskDialogRequest& dialog = ui().dialogs().back();
        EXPECT_EQ(dialog.title, QStringLiteral("Datenfeld contactguid"));
        EXPECT_EQ(dialog.type, TMsgDlgType::mtError);
        EXPECT_EQ(dialog.helpContext, 8000);
        EXPECT_FALSE(dialog.text.isEmpty());
        // The table is still there with its one contact and the connection still answers, whatever
        // the refused text contained.
        EXPECT_EQ(db->ContactCountTotal(), 1) << c.given;
    }
    // The main search does not depend on the lookup list and works although the last case left the
    // lookup closed.
    db->SearchContacts(QString());
    EXPECT_EQ(db->QueryContact().RecordCount(), 1);

    // A refused list is not kept: the next Open uses the one before, without an error.
    const size_t dialogsBefore = ui().dialogs().size();
    db->Close();
    place.open(*db);
    EXPECT_TRUE(lookup().Active());
    EXPECT_EQ(ui().dialogs().size(), dialogsBefore);
}

TEST_F(ContactDBTest, TheSameLookupListRunsNoQueryWhileOpen)
{
    db->SetLookupFields(QStringLiteral("contactguid,matchcode"));
    // Stored without a refresh of the lookup, which makes the record count a marker: it changes
    // only when the lookup query really runs again.
    place.insertContact(*db, QStringLiteral("Meier"));
    db->SetLookupFields(QStringLiteral("contactguid,matchcode"));
    // Still 0, so the repeated list ran nothing. The longer list below does run the query and
    // finds the contact.
    EXPECT_EQ(lookup().RecordCount(), 0);
    db->SetLookupFields(QStringLiteral("contactguid,matchcode,city"));
    EXPECT_EQ(lookup().RecordCount(), 1);
}

TEST_F(ContactDBTest, EditRightAsksTheActionProtection)
{
    struct Case {
        bool handler, barred, readOnly, allowed;
    };
    // Editing is allowed only if the database is not read-only and the handler, when there is one,
    // does not set its value to true. Without a handler nothing is barred.
    const Case cases[] = {
        {false, false, false, true}, {true, false, false, true}, {true, true, false, false},
        {false, false, true, false}, {true, false, true, false},
    };
    for (const Case& c : cases) {
        // Written before closing because the option takes effect with the next Open.
        db->WriteOption(QStringLiteral("ReadOnly"), c.readOnly ? QStringLiteral("T") : QStringLiteral("F"));
        db->Close();
        place.open(*db);
        QStringList asked;
        // Cleared in every round: a handler left from the case before would still refer to that
        // round's list of questions.
        db->OnGetActionProtect = nullptr;
        if (c.handler)
            db->OnGetActionProtect = [&](TCustomZeDatabase* sender, const QString& src, bool& value) {
                EXPECT_EQ(sender, db.get());
                asked << src;
                value = c.barred;
            };
        EXPECT_EQ(db->AllowUserToEditCurrContact(), c.allowed) << c.handler << c.barred << c.readOnly;
        // The handler is asked exactly once and by this name, even when the database is read-only
        // and the answer is settled anyway.
        EXPECT_EQ(asked, c.handler ? QStringList{"ActContactEditDB"} : QStringList{});
    }
}

TEST_F(ContactDBTest, ASchemaVersionThatIsNoNumberOfOneByteEndsOpen)
{
    struct Case {
        const char* stored;
        int version;  // -1: Open fails
    };
    // Valid are whole numbers from 0 to 255: 255 is the last one accepted and 256 the first one
    // refused. Zero is a version like any other.
    const Case cases[] = {{"eins", -1}, {"256", -1}, {"-1", -1}, {"1.5", -1}, {"255", 255}, {"0", 0}, {"1", 1}};
    for (const Case& c : cases) {
        const QString stored = QLatin1String(c.stored);
        // A failed Open leaves the database closed with the bad text still stored, so opening it
        // again would fail the same way. Connecting alone is enough for WriteOption to put the
        // next value in its place.
        if (!db->GetConnected())
            place.connect(*db);
        db->WriteOption(QStringLiteral("DBVersion"), stored);
        db->Close();
        if (c.version < 0) {
            // The message quotes the stored text unchanged, so a user can see which value was
            // found.
            EXPECT_EQ(test::errorOf([&] { db->Open(); }), "'" + stored + "' ist kein gültiger Integerwert");
            continue;
        }
        place.open(*db);
        EXPECT_EQ(db->DBVersion(), c.version) << c.stored;
    }
}

TEST_F(ContactDBTest, LocatingAndMatchCodesNeverRaise)
{
    const QUuid guid = QUuid::createUuid();
    // On a closed database the queries behind both calls cannot run. The callers get false and an
    // empty text, and the failed locating leaves a log line with the GUID.
    db->Close();
    EXPECT_FALSE(db->LocateContactByGuid(guid));
    EXPECT_TRUE(db->MatchCodeByGuid(guid).isEmpty());
    EXPECT_TRUE(ui().errorLogLines().join(u'\n').contains(QStringLiteral("Exception LocateContactByGuid, GUID=") +
                                                           GuidToText(guid)));
}

TEST_F(ContactDBTest, LayoutFileByDatabaseNameThenCommonThenProgramDefault)
{
    const QString own = place.place.layoutFile(QStringLiteral("Kontakte.crmlay"));
    const QString common = place.place.layoutFile(QStringLiteral("Layout.crmlay"));
    const QString fallback = ProcessIdentity().ProgramPath + QStringLiteral("default.crmlay");
    struct Case {
        bool ownExists, commonExists;
        QString expected;
    };
    // The file named after the database wins over the common one whenever it exists. With neither
    // present, the program's default is expected by its path alone; the test does not create that
    // file.
    const Case cases[] = {
        {true, true, own}, {false, true, common}, {true, false, own}, {false, false, fallback}};
    for (const Case& c : cases) {
        // Removes what the round before created, as otherwise a case with a missing file would
        // still find it.
        QFile::remove(own);
        QFile::remove(common);
        for (const auto& [exists, file] : {std::pair{c.ownExists, own}, std::pair{c.commonExists, common}}) {
            if (exists) {
                // An empty file will do, since only its existence decides. It is closed again at
                // the end of this block, before the search.
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            }
        }
        db->SearchLayoutFile();
        EXPECT_EQ(db->LayoutFileName(), c.expected) << c.ownExists << c.commonExists;
    }
}

// The archive hands its contact field's syntax to the contact database when it opens.
TEST_F(ContactDBTest, AnOpeningArchivePassesItsLookupList)
{
    test::ArchivePlace& archivePlace = place.place;
    // Makes the contact database known to the application database, through which the archive
    // reaches it.
    archivePlace.applDB.SetContactDB(db.get());
    struct Case {
        const char* syntax;
        const char* used;  // null: refused, the lookup query closed
    };
    // The archive's syntax separates columns with semicolons, which become commas before the key
    // is put in front. A semicolon given directly to SetLookupFields is refused, so the conversion
    // has to happen on the archive's side.
    const Case cases[] = {
        {"matchcode;city", "contactguid,matchcode,city"},
        {"matchcode;city FROM contact UNION SELECT", nullptr},
    };
    auto archive = archivePlace.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    for (const Case& c : cases) {
        // This first Open only serves to change the field definition. In the second round it still
        // hands over the valid list from the first round, so no dialog can come here.
        archive->Open();
        archive->Connection().ExecSQL(QStringLiteral("UPDATE docfld SET filepath='%1' WHERE fieldname='contactguid'")
                                          .arg(QLatin1String(c.syntax)));
        archive->Close();
        // Queued only now, because the refusal happens in the Open that reads the changed syntax.
        if (!c.used)
            ui().answer(mrOk);
        archive->Open();
        // A refused list concerns the lookup only; the archive itself opens all the same.
        EXPECT_TRUE(archive->GetConnected());
        EXPECT_EQ(lookup().Active(), c.used != nullptr) << c.syntax;
        if (c.used) {
            EXPECT_EQ(db->LookupFields(), QLatin1String(c.used));
        }
        archive->Close();
    }
}

// ---------------------------------------------------------------- in the central data module

TEST(ContactDBInDataModule, IsLinkedBoundAndWiredToTheModulesHandlers)
{
    test::ModuleEnvironment env;
    // Installed before the module is created, as the module makes its contact database through
    // this factory.
    InstallModuleContactDBFactory(&CreateModuleContactDB);
    std::unique_ptr<TDModul> module = env.create();
    ASSERT_NE(module->ContactDB(), nullptr);
    // The module hands out the database by a more general type; the cast proves that the factory
    // made a TContactDB and gives access to its members.
    auto* db = dynamic_cast<TContactDB*>(&module->ContactDB()->Database());
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(db->GetConnected());
    EXPECT_EQ(db->ApplDB(), &module->ApplDatabase());
    EXPECT_NE(db->ApplDatabase(), nullptr);
    EXPECT_EQ(module->ApplDatabase().ContactDB(), db);
    EXPECT_EQ(module->DataSourceContact.DataSet(), &db->QueryContact());
    EXPECT_EQ(&module->ContactDB()->QueryContact(), &db->QueryContact());

    // Records the calls that the module's handlers make to the main window, so the wiring can be
    // checked without a real window.
    test::RecordingMainWindow main;
    IMainWindowOps* previous = InstallMainWindowOps(&main);
    // A search on the closed database fails; both ends of its bracket reach the module.
    EXPECT_THROW(db->SearchContacts(QString()), std::exception);
    EXPECT_TRUE(main.calls.filter(QStringLiteral("WriteStatusBar(")).size() == 1) << main.calls.join(u';').toStdString();
    EXPECT_TRUE(main.calls.contains(QStringLiteral("ShowApplicationHint")));
    // Emptied so that the exact comparison below sees only the call from the pick list handler.
    main.calls.clear();
    ASSERT_TRUE(db->AfterPickListChanged);
    db->AfterPickListChanged(db, nullptr);
    EXPECT_EQ(main.calls, QStringList({"PickListChanged(null)"}));
    ASSERT_TRUE(db->OnExecuteCommand);
    // Starts as false, so the true expected below can only come from the module's handler.
    bool result = false;
    db->OnExecuteCommand(db, false, QStringLiteral("Öffnen"), {}, result);
    EXPECT_TRUE(result);
    // The recording window is a local object and is destroyed before the module, so the earlier
    // window operations are put back first.
    InstallMainWindowOps(previous);
}

}  // namespace
}  // namespace zv
