/*
 * Exercises TContactDB's contact side against real databases: salutation lines, the duplicate
 * check, storing a contact, and the recognition phrases kept beside it. The two plain tests need
 * little set-up, while the parameterised ones run on a fixture that creates, connects and finally
 * removes a contact database for the engine under test. Contacts go in through AddContact; the
 * results are read back by SQL or through the object's own lookups. User dialogs and the password
 * prompt are answered by scripted seams, so an answer has to be queued before the call that asks
 * for it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "archive/contact_db.h"
#include "database/column_types.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/db_engines.h"
#include "database/db_files.h"
#include "database/history_writer.h"
#include "database/recognition_phrases.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "tests/database/dataaccess_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using test::Engine;

// Fixed keys let a test name the contact it stores and compare what comes back.
const QUuid kFirstGuid = QUuid::fromString(QStringLiteral("{0F1D3C00-0000-4000-8000-000000000001}"));
const QUuid kSecondGuid = QUuid::fromString(QStringLiteral("{0F1D3C00-0000-4000-8000-000000000002}"));

// ---------------------------------------------------------------- salutations

TEST(ContactSalutation, GreetingAndNameLines)
{
    struct Case {
        const char* salut;
        const char* honorific;
        const char* firstName;
        const char* middleName;
        const char* lastName;
        bool greeting;
        bool withSalut;
        const char* expected;
    };
    // A greeting accepts "Herr" and "Frau" in whatever case, drops the first name and ignores
    // withSalut; other salutations, "Herrn" included, fall back to the neutral form. An address
    // line adds "n" to "Herr" but keeps the case as stored, so "herr" gives "herrn". It also
    // collapses blanks: "Hans  Peter", " " and "Meier " become "Hans Peter Meier", while the
    // greeting keeps both blanks in "Dr.  Meier".
    const Case cases[] = {
        {"herr", "Dr.", "Hans", "", "Meier", true, false, "Sehr geehrter Herr Dr. Meier"},
        {"HERR", "Dr.", "Hans", "", "Meier", true, true, "Sehr geehrter Herr Dr. Meier"},
        {"Frau", "", "Eva", "", "Schulz", true, false, "Sehr geehrte Frau Schulz"},
        {"Frau", "Prof.", "", "", "Lange", true, true, "Sehr geehrte Frau Prof. Lange"},
        // Only leading blanks go; double blanks inside stay.
        {"Herr", "Dr.", "", "", " Meier", true, false, "Sehr geehrter Herr Dr.  Meier"},
        {"Herr", "", "", "", "", true, false, "Sehr geehrter Herr "},
        {"Firma", "Dr.", "Hans", "", "Meier", true, false, "Sehr geehrte Damen und Herren"},
        {"Herrn", "", "Hans", "", "Meier", true, false, "Sehr geehrte Damen und Herren"},
        {"", "", "", "", "", true, true, "Sehr geehrte Damen und Herren"},
        {"Herr", "", "Hans", "", "Meier", false, true, "Herrn Hans Meier"},
        {"herr", "", "Hans", "", "Meier", false, true, "herrn Hans Meier"},
        {"Frau", "Dr.", "Eva", "Maria", "Schulz", false, true, "Frau Dr. Eva Maria Schulz"},
        {"Firma", "", "", "", "Meier", false, true, "Firma Meier"},
        {"Herr", "Dr.", "Hans", "", "Meier", false, false, "Dr. Hans Meier"},
        {"Herr", "", "Hans  Peter", " ", "Meier ", false, false, "Hans Peter Meier"},
        {"", "", "", "", "", false, false, ""},
        {"", "", "", "", "", false, true, ""},
    };
    QTemporaryDir dir;
    // Declared after the directory, so the connection is destroyed, and the database file
    // released, before the directory is removed.
    TFDConnection conn;
    ASSERT_TRUE(test::setUpConnection(Engine::SQLite, dir, conn));
    conn.Open();
    conn.ExecSQL(QStringLiteral("CREATE TABLE person (salut VARCHAR(10), honorific VARCHAR(10), firstname "
                                "VARCHAR(20), middlename VARCHAR(20), lastname VARCHAR(40))"));
    for (const Case& c : cases) {
        // The table is emptied for each case, so the later SELECT yields exactly one row and that
        // row is the current one FormatSalutation reads.
        conn.ExecSQL(QStringLiteral("DELETE FROM person"));
        TFDQuery insert(&conn);
        insert.SetSQL(QStringLiteral("INSERT INTO person VALUES (:parSalut,:parHonor,:parFirst,:parMiddle,:parLast)"));
        insert.ParamByName(QStringLiteral("parSalut")).SetAsWideString(QString::fromUtf8(c.salut));
        insert.ParamByName(QStringLiteral("parHonor")).SetAsWideString(QString::fromUtf8(c.honorific));
        insert.ParamByName(QStringLiteral("parFirst")).SetAsWideString(QString::fromUtf8(c.firstName));
        insert.ParamByName(QStringLiteral("parMiddle")).SetAsWideString(QString::fromUtf8(c.middleName));
        insert.ParamByName(QStringLiteral("parLast")).SetAsWideString(QString::fromUtf8(c.lastName));
        insert.ExecSQL();
        TFDQuery person(&conn);
        person.Open(QStringLiteral("SELECT * FROM person"));
        EXPECT_EQ(TContactDB::FormatSalutation(person, c.greeting, c.withSalut), QString::fromUtf8(c.expected))
            << c.salut << "|" << c.honorific << "|" << c.firstName << "|" << c.lastName << " greeting "
            << c.greeting << " withSalut " << c.withSalut;
    }
}

// ---------------------------------------------------------------- duplicate check

TEST(ContactDuplicates, NoConditionPassesWithoutAQuery)
{
    struct Case {
        const char* phone;
        const char* email;
        const char* company;
        const char* lastName;
        const char* zip;
        const char* city;
        const char* street;
    };
    // None of these is enough to search with: a city never is, a company needs a last name or post
    // code beside it, a last name needs the company, and a street needs the post code.
    const Case cases[] = {
        {"", "", "", "", "", "Berlin", ""},
        {"", "", "Firma", "", "", "Berlin", ""},
        {"", "", "", "Meier", "10115", "", ""},
        {"", "", "", "", "", "", "Hauptstr. 5"},
    };
    // Not connected: any query would fail.
    TContactDB db;
    test::ScriptedSeams ui;
    for (const Case& c : cases)
        EXPECT_TRUE(db.VerifyNewContact(c.phone, c.email, c.company, c.lastName, c.zip, c.city, c.street)) << c.city;
    // A true result alone could also come from a confirmed dialog; the empty list shows that
    // nobody was asked.
    EXPECT_TRUE(ui.dialogs().empty());
}

// A contact database on one engine, connected, with the tables that new contacts and their
// phrases are stored in and the protocol.
class ContactsOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    // The order matters: configuration first, then the server or file connection, then the
    // database under test, and last its tables. A failing ASSERT leaves this method early, but
    // TearDown still runs, so each stage has to leave a state that TearDown can handle.
    void SetUp() override
    {
        config.CommonFilesPath = dir.filePath(QStringLiteral("Gemeinsam")) + u'/';
        // The former configuration is kept because the setting is global and config dies with the
        // fixture.
        m_previousConfig = SetConfiguration(&config);
        ASSERT_TRUE(test::setUpConnection(GetParam(), dir, m_server));
        // Reached only if the engine could be set up; TearDown touches m_server only when this is
        // true.
        m_ready = true;
        // The file name's suffix goes with the kind of database: .crmsl for plain SQLite, .crmen
        // for encrypted SQLite, .crmcs for an access file that holds the parameters of a server
        // connection.
        switch (GetParam()) {
        case Engine::SQLite:
            db.SetDBFileName(dir.filePath(QStringLiteral("Kontakte.crmsl")));
            break;
        case Engine::SQLiteEncrypted:
            db.SetDBFileName(dir.filePath(QStringLiteral("Kontakte.crmen")));
            // Queued here because the creation and the connect below are what need the key.
            ui.answerPassword(QStringLiteral("geheim"));
            break;
        case Engine::MariaDB: case Engine::Firebird: {
            TFDConnectionParams params;
            // The parameters are copied as text, so removing OpenMode affects only what goes into
            // the access file and m_server keeps its own. Both connections then lead to the same
            // server database.
            params.SetText(m_server.Params().Text());
            params.Remove(QStringLiteral("OpenMode"));
            db.SetDBFileName(dir.filePath(QStringLiteral("Kontakte.crmcs")));
            WriteAccessFile(db.DBFileName(), QStringLiteral("Testkontakte"), false, params);
            break;
        }
        }
        ASSERT_TRUE(CreateEmptyDatabase(db));
        db.Connect(false);
        createTables();
    }

    // The database under test lets go first, so that the clean-up does not meet its open
    // connection. On MariaDB m_server is opened for the clean-up. The configuration is restored
    // outside the m_ready checks, because SetUp replaces it before anything there can fail.
    void TearDown() override
    {
        db.Disconnect();
        if (m_ready && GetParam() == Engine::MariaDB)
            m_server.Open();
        if (m_ready)
            test::cleanUp(GetParam(), m_server);
        SetConfiguration(m_previousConfig);
    }

    // "contact" with the standard columns at their widths, "recognition" and the protocol.
    void createTables()
    {
        // Column types differ by engine, so each definition is built for the driver of the
        // connected database; this is why SetUp connects before calling this method.
        const TDBDriver driver = db.DBDriver();
        // Builds the optional text columns; key and match code are written out separately because
        // they must not be NULL.
        auto text = [&](const char* name, int size) {
            return SqlColumnDefinition(QLatin1String(name), ftWideString, size, true, driver);
        };
        const QString contact =
            QStringLiteral("CREATE TABLE contact (") +
            SqlColumnDefinition(QStringLiteral("contactguid"), ftGuid, 0, false, driver) + u',' +
            SqlColumnDefinition(QStringLiteral("matchcode"), ftWideString, 40, false, driver) + u',' +
            SqlColumnDefinition(QStringLiteral("createdate"), ftDateTime, 0, true, driver) + u',' +
            QStringList{text("lastname", 40),   text("middlename", 20),  text("firstname", 20), text("salut", 10),
                        text("honorific", 10),  text("category", 40),    text("company", 50),   text("companyex", 50),
                        text("department", 40), text("url", 60),         text("country", 30),   text("region", 30),
                        text("street", 40),     text("zip", 10),         text("city", 30),      text("email", 80),
                        text("phone", 20),      text("phonemobile", 20), text("fax", 20),       text("lastremark", 150)}
                .join(u',') +
            u',' + SqlColumnDefinition(QStringLiteral("recognition"), ftWideMemo, 120, true, driver) + u',' +
            SqlColumnDefinition(QStringLiteral("notes"), ftWideMemo, 20, true, driver) +
            QStringLiteral(",PRIMARY KEY (contactguid))");
        db.Connection().ExecSQL(contact);
        // The phrase alone is the primary key, so one phrase can belong to only one contact. The
        // collation lets that rule ignore case where the driver offers it. The phrase tests depend
        // on both.
        db.Connection().ExecSQL(
            QStringLiteral("CREATE TABLE recognition (") +
            SqlColumnDefinition(QStringLiteral("phrase"), ftWideString, 64, false, driver) + SqlCollateNoCase(driver) +
            u',' + SqlColumnDefinition(QStringLiteral("contactguid"), ftGuid, 0, false, driver) +
            QStringLiteral(",PRIMARY KEY (phrase))"));
        db.HistoryWriter().CreateTable(db);
    }

    // A contact from the values that the duplicate check compares.
    QUuid addContact(const QString& company, const QString& lastName, const QString& street, const QString& zip,
                     const QString& city, const QString& phone, const QString& email)
    {
        // The arguments go by position; the empty ones are, in order, match code, middle name,
        // first name, salutation, honorific, then web address, country and region, and finally
        // notes, recognition text and key. With the key empty, AddContact makes a new one and
        // returns it.
        return db.AddContact({}, lastName, {}, {}, {}, {}, company, {}, {}, {}, street, zip, city, email, phone, {}, {},
                             {});
    }
    // A contact with a recognition text and an e-mail address.
    QUuid addPhrases(const QUuid& guid, const QString& recognition, const QString& email = {})
    {
        // The key comes last and as text, so the test chooses which contact is stored. Using the
        // same GUID twice is how a key conflict is provoked.
        return db.AddContact(QStringLiteral("Kontakt"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, email, {}, {},
                             recognition, GuidToText(guid));
    }

    // The rows the statement selects for the GUID, their columns joined by ":".
    QStringList rowsOf(const QString& sql, const QUuid& guid)
    {
        // The statement must contain :parGuid. Its type is set before the value because the type a
        // GUID is bound as depends on the engine, which db.GuidType() answers.
        TFDQuery query(&db.Connection());
        query.SetSQL(sql);
        query.ParamByName(QStringLiteral("parGuid")).SetDataType(db.GuidType());
        query.ParamByName(QStringLiteral("parGuid")).SetValue(GuidToText(guid));
        query.Open();
        QStringList result;
        for (; !query.Eof(); query.Next()) {
            QStringList columns;
            for (int i = 0; i < query.FieldCount(); ++i)
                columns << query.Fields(i).AsString();
            result << columns.join(u':');
        }
        return result;
    }
    // The phrases of the contact as stored, sorted.
    QStringList phrasesOf(const QUuid& guid)
    {
        // Sorted by the server, so the result can be compared with a list written in alphabetical
        // order.
        return rowsOf(QStringLiteral("SELECT phrase FROM recognition WHERE contactguid=:parGuid ORDER BY phrase"), guid);
    }
    // The protocol rows of the contact as "type:text".
    QStringList protocolOf(const QUuid& guid)
    {
        // No order is asked for, so comparing the content is only dependable while the contact has
        // a single entry, as in these tests.
        return rowsOf(QStringLiteral("SELECT prtcltype, protocol FROM history WHERE fkguid=:parGuid"), guid);
    }

    int contactCount()
    {
        TFDQuery query(&db.Connection());
        query.Open(QStringLiteral("SELECT COUNT(*) FROM contact"));
        return query.Fields(0).AsInteger();
    }

    // Members are destroyed in reverse order: the connections go before the configuration, the
    // scripted answers and, last, the directory that holds their files.
    QTemporaryDir dir;
    test::ScriptedSeams ui;
    TConfiguration config;
    TContactDB db;

private:
    TConfiguration* m_previousConfig = nullptr;
    TFDConnection m_server;
    bool m_ready = false;
};

// The stored contact matches by phone number alone; the e-mail address and city passed in differ
// from it, which shows that one fulfilled condition is enough.
TEST_P(ContactsOnEngine, DuplicateDialogDescribesTheFirstMatchAndAnswersAsTheUser)
{
    addContact(QStringLiteral("Müller & Söhne"), QStringLiteral("Müller"), QStringLiteral("Hauptstr. 5"),
               QStringLiteral("10115"), QStringLiteral("Berlin"), QStringLiteral("030 1234"),
               QStringLiteral("info@mueller.de"));
    const auto verify = [&] {
        return db.VerifyNewContact(QStringLiteral("030 1234"), QStringLiteral("neu@example.de"), {}, {}, {},
                                   QStringLiteral("Köln"), {});
    };
    // The same check runs twice with different answers: No makes it return false, Yes makes it
    // return true despite the duplicate.
    ui.answer(mrNo);
    EXPECT_FALSE(verify());
    ui.answer(mrYes);
    EXPECT_TRUE(verify());
    ASSERT_EQ(ui.dialogs().size(), 2u);
    // The reference points into the recorded list and is used only before the next dialog is added
    // to it.
    const TaskDialogRequest& dialog = ui.dialogs().at(0);
    EXPECT_EQ(dialog.title, QStringLiteral("Duplikat?"));
    EXPECT_EQ(dialog.text, QStringLiteral("1 mögliche Kontakt-Dublette(n) gefunden\r\nMöchten Sie trotzdem fortfahren?"));
    // The details list company, last name, street, post code with city, phone and e-mail, one per
    // line, and show the stored contact rather than the values passed in: the city is Berlin, not
    // Köln.
    EXPECT_EQ(dialog.expandedText,
              QStringLiteral("Müller & Söhne\r\nMüller\r\nHauptstr. 5\r\n10115 Berlin\r\n030 1234\r\ninfo@mueller.de"));
    EXPECT_EQ(dialog.type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(dialog.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));

    // Empty values leave blank lines, each doubled break made single once.
    addContact(QStringLiteral("Nur Firma"), {}, {}, QStringLiteral("99999"), QStringLiteral("Ort"), {}, {});
    ui.answer(mrNo);
    EXPECT_FALSE(db.VerifyNewContact({}, {}, QStringLiteral("Nur Firma"), {}, QStringLiteral("99999"), {}, {}));
    // Six lines are joined first: "Nur Firma", two empty ones, "99999 Ort", and two more empty
    // ones. That gives three breaks after the company and two at the end. One replacement pass
    // turns each pair into a single break, leaving two after the company and one at the end.
    EXPECT_EQ(ui.dialogs().back().expandedText, QStringLiteral("Nur Firma\r\n\r\n99999 Ort\r\n"));
}

TEST_P(ContactsOnEngine, DuplicateConditionsStreetsAndLikeValues)
{
    addContact(QStringLiteral("Müller & Söhne"), QStringLiteral("Müller"), QStringLiteral("Hauptstr. 5"),
               QStringLiteral("10115"), QStringLiteral("Berlin"), QStringLiteral("030 1234"),
               QStringLiteral("info@mueller.de"));
    addContact(QStringLiteral("O'Neill GmbH"), QStringLiteral("O'Neill"), QStringLiteral("Lindenstraße 7"),
               QStringLiteral("20095"), QStringLiteral("Hamburg"), QStringLiteral("040 999"),
               QStringLiteral("post@oneill.de"));
    // Has neither company, last name, phone nor e-mail, so it can be found by street and post
    // code, and it starts with "Str." to test the spelling at the beginning of a street.
    addContact({}, {}, QStringLiteral("Str. des 17. Juni 5"), QStringLiteral("10557"), QStringLiteral("Berlin"), {}, {});
    struct Case {
        const char* phone;
        const char* email;
        const char* company;
        const char* lastName;
        const char* zip;
        const char* street;
        int found;  // 0: passes without a dialog
        bool foundWithoutCaseOnly = false;  // Firebird's LIKE compares with case
    };
    // Conditions are joined by OR, the parts inside one by AND. For example, "030 1234" finds the
    // first contact by phone while "O'Neill GmbH" with 20095 finds the second, giving 2, although
    // the last name "Meier" fits neither. A contact met by several conditions still counts once,
    // as the row with every value shows. In the last row the third contact counts too, so its
    // empty company has to match "%".
    const Case cases[] = {
        {"040 999", "", "", "", "", "", 1},
        {"040 998", "", "", "", "", "", 0},
        {"", "post@oneill.de", "", "", "", "", 1},
        {"", "", "O'Neill GmbH", "O'Neill", "", "", 1},
        {"", "", "O'Neill GmbH", "Meier", "", "", 0},
        {"", "", "O'Neill GmbH", "", "20095", "", 1},
        {"", "", "O'Neill GmbH", "", "", "", 0},
        // Streets: "str." stored, spelled out new, and the other way round; the post code decides.
        {"", "", "", "", "10115", "Hauptstrasse 5", 1},
        {"", "", "", "", "10115", "Hauptstraße 5", 1},
        {"", "", "", "", "10115", "HauptSTRASSE 5", 1, true},
        {"", "", "", "", "10117", "Hauptstrasse 5", 0},
        {"", "", "", "", "20095", "Lindenstr. 7", 1},
        {"", "", "", "", "20095", "Lindenstr. 8", 0},
        {"", "", "", "", "", "Lindenstr. 7", 0},
        // The pattern keeps the letters' case for engines whose LIKE compares with case.
        {"", "", "", "", "10557", "Straße des 17. Juni 5", 1},
        {"", "", "", "", "10557", "Strasse des 17. Juni 5", 1},
        // Every value given: company and post code each take part in two conditions.
        {"040 999", "post@oneill.de", "O'Neill GmbH", "O'Neill", "20095", "Lindenstr. 7", 1},
        {"030 1234", "keiner@example.de", "O'Neill GmbH", "Meier", "20095", "Weg 1", 2},
        {"040 998", "keiner@example.de", "Keine AG", "Keiner", "99999", "Weg 1", 0},
        // Values keep their LIKE meaning.
        {"030%", "", "", "", "", "", 1},
        {"", "%@%", "", "", "", "", 2},
        {"", "", "%", "", "%", "", 3},
    };
    for (const Case& c : cases) {
        // "HauptSTRASSE 5" is the one case that depends on LIKE ignoring case, so on Firebird it
        // is expected to find nothing.
        const int found = c.foundWithoutCaseOnly && GetParam() == Engine::Firebird ? 0 : c.found;
        // The list of dialogs grows over all cases, so each case compares with the count before
        // it.
        const size_t before = ui.dialogs().size();
        if (found > 0) {
            // An answer is queued only if a dialog is expected; a leftover one would be taken by a
            // later case.
            ui.answer(mrNo);
        }
        // Every case passes the city Hamburg, yet contacts in Berlin are still found: the city
        // takes no part in the conditions.
        EXPECT_EQ(db.VerifyNewContact(QString::fromUtf8(c.phone), QString::fromUtf8(c.email),
                                      QString::fromUtf8(c.company), QString::fromUtf8(c.lastName),
                                      QString::fromUtf8(c.zip), QStringLiteral("Hamburg"), QString::fromUtf8(c.street)),
                  found == 0)
            << c.phone << c.email << c.company << c.lastName << c.zip << c.street;
        // Has to stop the test, since back() below would otherwise read an earlier case's dialog
        // or an empty list.
        ASSERT_EQ(ui.dialogs().size(), before + (found > 0 ? 1 : 0)) << c.street;
        if (found > 0) {
            // The blank after the number keeps an expected 1 from also accepting 10 or more.
            EXPECT_TRUE(ui.dialogs().back().text.startsWith(QString::number(found) + u' ')) << c.street;
        }
    }
}

// ---------------------------------------------------------------- storing a contact

TEST_P(ContactsOnEngine, AddContactTrimsAndCutsItsValues)
{
    struct Column {
        const char* name;
        int width;
    };
    // The e-mail column holds 80 characters; a contact from plain values keeps 40.
    const Column columns[] = {{"matchcode", 40}, {"lastname", 40}, {"middlename", 20}, {"firstname", 20},
                              {"salut", 10},     {"honorific", 10}, {"company", 50},    {"url", 60},
                              {"country", 30},   {"region", 30},    {"street", 40},     {"zip", 10},
                              {"city", 30},      {"email", 40},     {"phone", 20}};
    // Two blanks, ten characters more than fit, and one blank. For zip, with width 10, that is 20
    // letters z between blanks: trimming and then cutting stores 10 of them. Cutting first would
    // keep the two blanks and only 8 letters, so the test also fixes the order of the two steps.
    auto value = [](const Column& c) { return QStringLiteral("  ") + QString(c.width + 10, QLatin1Char(c.name[0])) + u' '; };
    // The columns above stand in the order of AddContact's first fifteen arguments, which lets the
    // call below use the indexes directly.
    QStringList v;
    for (const Column& c : columns)
        v << value(c);
    // Unlike the other values, notes have to come back unchanged, with their outer blanks and line
    // break.
    const QString notes = QStringLiteral("  Notiz über\r\nzwei Zeilen  ");
    const QUuid guid = db.AddContact(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                                     v[13], v[14], notes, QStringLiteral(" Bäcker Süd\r\nZWEITE Zeile "),
                                     GuidToText(kFirstGuid));
    EXPECT_EQ(guid, kFirstGuid);

    TFDQuery row(&db.Connection());
    row.Open(QStringLiteral("SELECT * FROM contact"));
    ASSERT_EQ(row.RecordCount(), 1);
    // Compared as a QUuid, so the way an engine writes the GUID as text does not matter.
    EXPECT_EQ(QUuid::fromString(row.FieldByName(QStringLiteral("contactguid")).AsString()), kFirstGuid);
    for (const Column& c : columns)
        EXPECT_EQ(row.FieldByName(QLatin1String(c.name)).AsString(), QString(c.width, QLatin1Char(c.name[0])))
            << c.name;
    EXPECT_EQ(row.FieldByName(QStringLiteral("notes")).AsString(), notes);
    // The text is normalised line by line: lower case, "ä" and "ü" spelled out as "ae" and "ue",
    // and blanks removed, so " Bäcker Süd" becomes "baeckersued". The line break stays because
    // each line is a phrase of its own.
    EXPECT_EQ(row.FieldByName(QStringLiteral("recognition")).AsString(), QStringLiteral("baeckersued\r\nzweitezeile"));
    EXPECT_FALSE(row.FieldByName(QStringLiteral("createdate")).IsNull());
    EXPECT_EQ(protocolOf(kFirstGuid), QStringList{QString::number(jtCreated) + QStringLiteral(":Kontakt erstellt")});
    // Besides the two lines of the text, the e-mail address is a phrase as well, taken in its
    // stored form, cut to 40 characters.
    EXPECT_EQ(phrasesOf(kFirstGuid),
              (QStringList{QStringLiteral("baeckersued"), QString(40, u'e'), QStringLiteral("zweitezeile")}));
}

TEST_P(ContactsOnEngine, AddContactKeysAndRefusals)
{
    // No GUID given: a new one; no match code given: stored empty.
    const QUuid fresh = db.AddContact({}, QStringLiteral("Meier"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                                      {}, {}, {});
    EXPECT_FALSE(fresh.isNull());
    TFDQuery row(&db.Connection());
    row.Open(QStringLiteral("SELECT matchcode FROM contact"));
    // The match code column does not allow NULL, so a missing one has to be written as an empty
    // string for the insert to succeed.
    EXPECT_EQ(row.Fields(0).AsString(), QString());

    // An existing key raises before the phrases and the protocol are touched.
    addPhrases(kFirstGuid, QStringLiteral("alpha"));
    // The second call uses the same key with another phrase; had the phrases been written first,
    // "beta" would show up in the check below.
    EXPECT_THROW(addPhrases(kFirstGuid, QStringLiteral("beta")), EZeError);
    EXPECT_EQ(phrasesOf(kFirstGuid), QStringList{QStringLiteral("alpha")});
    EXPECT_EQ(protocolOf(kFirstGuid).size(), 1);

    // A key that is no GUID, or the null GUID that means "no contact", stores nothing.
    for (const QString& key : {QStringLiteral("{kein-guid}"), GuidToText(QUuid())}) {
        EXPECT_THROW(db.AddContact({}, QStringLiteral("Schulz"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                                   {}, {}, key),
                     EZeError)
            << key.toStdString();
    }
    // Counts the contact with the generated key and the one under kFirstGuid; the three refused
    // calls left no row.
    EXPECT_EQ(contactCount(), 2);
}

TEST_P(ContactsOnEngine, AddContactRefreshesTheOpenLookupListOutsideImports)
{
    // Opens the lookup list while there are no contacts yet, so any row seen later comes from a
    // refresh.
    db.SetLookupFields(QString());
    ASSERT_TRUE(ui.dialogs().empty());
    addPhrases(kFirstGuid, {});
    ASSERT_TRUE(db.DataSourceLookup().DataSet());
    EXPECT_EQ(db.DataSourceLookup().DataSet()->RecordCount(), 1);
    // During an import a stored contact does not refresh the list: it still shows 1 row after the
    // second one is added. EndDBImport makes up for it, and the count becomes 2.
    db.BeginDBImport();
    addPhrases(kSecondGuid, {});
    EXPECT_EQ(db.DataSourceLookup().DataSet()->RecordCount(), 1);
    db.EndDBImport();
    EXPECT_EQ(db.DataSourceLookup().DataSet()->RecordCount(), 2);
}

// ---------------------------------------------------------------- phrases

TEST_P(ContactsOnEngine, RecognitionTextTakesUnpostedEditsOfTheCurrentRow)
{
    addPhrases(kFirstGuid, QStringLiteral("Alte Firma"), QStringLiteral(" Info@Example.DE "));
    addPhrases(kSecondGuid, QStringLiteral("zweite"));
    // The e-mail address follows the text as its last line, trimmed and in lower case. An unknown
    // GUID gives an empty text rather than an error.
    EXPECT_EQ(db.GetContactRecognitionText(kFirstGuid), QStringLiteral("altefirma\r\ninfo@example.de"));
    EXPECT_EQ(db.GetContactRecognitionText(QUuid::createUuid()), QString());

    db.ExecuteQueryContact(QStringLiteral("SELECT * FROM contact"));
    // The edits below apply to the current row, so the cursor has to stand on this contact first.
    ASSERT_TRUE(db.LocateContactByGuid(kFirstGuid));
    db.QueryContact().Edit();
    db.QueryContact().FieldByName(QStringLiteral("recognition")).SetAsString(QStringLiteral("Neue Firma"));
    db.QueryContact().FieldByName(QStringLiteral("email")).SetAsString(QString());
    // Nothing is posted yet, so the new text can only come from the edit buffer. The cleared
    // address adds no line, not even an empty one.
    EXPECT_EQ(db.GetContactRecognitionText(kFirstGuid), QStringLiteral("neuefirma"));
    // Another contact is read from its row.
    EXPECT_EQ(db.GetContactRecognitionText(kSecondGuid), QStringLiteral("zweite"));
    // Drops the edits, so that closing the database does not meet a row still being edited.
    db.QueryContact().Cancel();
}

TEST_P(ContactsOnEngine, RecognitionTextOfAnUnpostedNewRow)
{
    db.ExecuteQueryContact(QStringLiteral("SELECT * FROM contact"));
    db.QueryContact().Append();
    db.QueryContact().FieldByName(QStringLiteral("recognition")).SetAsString(QStringLiteral("Neue Firma"));
    db.QueryContact().FieldByName(QStringLiteral("email")).SetAsString(QStringLiteral("neu@example.de"));
    // Without its GUID the row is no contact, not even the null one.
    EXPECT_EQ(db.GetContactRecognitionText(QUuid()), QString());
    db.QueryContact().FieldByName(QStringLiteral("contactguid")).SetAsString(GuidToText(kFirstGuid));
    EXPECT_EQ(db.GetContactRecognitionText(kFirstGuid), QStringLiteral("neuefirma\r\nneu@example.de"));
    db.QueryContact().Cancel();
    // The row was never posted, so after the cancel neither the buffer nor the table knows this
    // contact.
    EXPECT_EQ(db.GetContactRecognitionText(kFirstGuid), QString());
}

TEST_P(ContactsOnEngine, PhrasesAreSortedDeduplicatedCutAndSkippedWhenShort)
{
    // Both lines are 67 characters long and differ only in the last three. Cut to the 64 that the
    // phrase column holds, they are identical.
    const QString longA = QString(64, u'a') + QStringLiteral("xyz");
    const QString longB = QString(64, u'a') + QStringLiteral("uvw");
    addPhrases(kFirstGuid, QStringLiteral("Müller GmbH\r\nab\r\nMÜLLER gmbh"));
    // Both spellings of the company normalise to the same phrase, which is stored once. "ab" is
    // left out for its length, while the three letters "abc" are accepted further down.
    EXPECT_EQ(phrasesOf(kFirstGuid), QStringList{QStringLiteral("muellergmbh")});

    // Two lines the same after the cut: one is stored, the other reported.
    addPhrases(kSecondGuid, longA + QStringLiteral("\n") + longB + QStringLiteral("\nabc"));
    EXPECT_EQ(phrasesOf(kSecondGuid), (QStringList{QString(64, u'a'), QStringLiteral("abc")}));
    // The index is removed but the contact's recognition text stays, so AddRecognitionIndex can
    // build the phrases again, this time with a list that receives those it could not store.
    db.DeleteRecognitionIndex(kSecondGuid);
    QStringList errors;
    db.AddRecognitionIndex(kSecondGuid, &errors);
    EXPECT_EQ(errors, QStringList{QString(64, u'a')});
    EXPECT_EQ(phrasesOf(kSecondGuid), (QStringList{QString(64, u'a'), QStringLiteral("abc")}));
}

TEST_P(ContactsOnEngine, PhraseOfAnotherContactIsReportedAndTheOthersStored)
{
    const QUuid third = QUuid::createUuid();
    addPhrases(kFirstGuid, QStringLiteral("gemeinsam\r\nerster"));
    addPhrases(kSecondGuid, QStringLiteral("zweiter"));
    // This list spans all contacts, and it has to follow each later change, as the second
    // comparison shows.
    EXPECT_EQ(RecognitionPhrases(db), (QStringList{QStringLiteral("erster"), QStringLiteral("gemeinsam"),
                                                   QStringLiteral("zweiter")}));

    // Stored without an error list, the taken phrase is left out silently.
    addPhrases(third, QStringLiteral("Gemeinsam\r\neigenes"), QStringLiteral("post@dritter.de"));
    // "Gemeinsam" normalises to "gemeinsam", which the first contact already owns. Only that
    // phrase is dropped; the contact itself and its other phrases are stored.
    EXPECT_EQ(phrasesOf(third), (QStringList{QStringLiteral("eigenes"), QStringLiteral("post@dritter.de")}));
    EXPECT_EQ(RecognitionPhrases(db), (QStringList{QStringLiteral("eigenes"), QStringLiteral("erster"),
                                                   QStringLiteral("gemeinsam"), QStringLiteral("post@dritter.de"),
                                                   QStringLiteral("zweiter")}));

    db.DeleteRecognitionIndex(third);
    EXPECT_TRUE(phrasesOf(third).isEmpty());
    // Deleting goes by contact, so "gemeinsam" stays with its owner although the third contact's
    // text names it too.
    EXPECT_EQ(phrasesOf(kFirstGuid), (QStringList{QStringLiteral("erster"), QStringLiteral("gemeinsam")}));
    // The entry already in the list shows that errors are appended and the caller's content is
    // kept.
    QStringList errors{QStringLiteral("vorher")};
    db.AddRecognitionIndex(third, &errors);
    EXPECT_EQ(errors, (QStringList{QStringLiteral("vorher"), QStringLiteral("gemeinsam")}));
    EXPECT_EQ(phrasesOf(third), (QStringList{QStringLiteral("eigenes"), QStringLiteral("post@dritter.de")}));

    // A phrase leads back to the contact that stored it first; one nobody owns gives the null
    // GUID.
    EXPECT_EQ(db.ContactFromRecognitionPhrase(QStringLiteral("gemeinsam")), kFirstGuid);
    EXPECT_EQ(db.ContactFromRecognitionPhrase(QStringLiteral("eigenes")), third);
    EXPECT_TRUE(db.ContactFromRecognitionPhrase(QStringLiteral("fehlt")).isNull());
}

// Each TEST_P above runs once for each of the four engines, and the engine's name becomes part of
// the test's name, so a failure shows where it happened.
INSTANTIATE_TEST_SUITE_P(Engines, ContactsOnEngine,
                         ::testing::Values(Engine::SQLite, Engine::SQLiteEncrypted, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
