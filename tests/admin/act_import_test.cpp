/*
 * Checks the contact import by running it for real: a temporary SQLite file plays the source
 * server, a fresh contact database is the destination, and the tests then read back contact
 * fields, protocol entries and scheduler rows. Smaller tests before that pin the rules the import
 * rests on: reading the ".pad" file, confirming the connection, the mapping of history kinds and
 * colours, and the SQL texts. ActStandIn builds the source data, the fixture ActImport joins it to
 * the destination in run(), and its protocol helpers turn the stored history into comparable
 * values. The time zone is set to Berlin while the fixture lives, because the stored times are UTC
 * and a mix-up with local time would not show on a machine that runs in UTC.
 */
#include <ctime>
#include <memory>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "admin/import/act_import.h"
#include "admin/import/db_import_map.h"
#include "archive/contact_db.h"
#include "capture/install_points.h"
#include "database/application/appl_scheduler.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "tests/archive/contact_support.h"
#include "tests/capture/import_support.h"

namespace zv {
namespace {

using test::Engine;

// The comma expression runs the registration during static initialisation, so it has happened
// before the first test body starts; the bool exists only to give the call a place at namespace
// scope.
const bool kCapturePointsRegistered = (RegisterCaptureInstallPoints(), true);

// Opening with WriteOnly truncates, so a test may write the same name again and again. The file is
// closed when f goes out of scope, after the path has been copied for the return. The check is
// EXPECT and not ASSERT because ASSERT can only be used in functions that return void.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// ---------------------------------------------------------------- the ".pad" file

TEST(ActPadFile, ServerAndDatabase)
{
    QTemporaryDir dir;
    // The file really exists and holds a recognisable word, so a reader that resolved the external
    // entity in the last case would put that word into Database, where the loop looks for it.
    const QString secret = writeFile(dir, QStringLiteral("geheim.txt"), "GEHEIM");
    struct Case {
        const char* name;
        QByteArray xml;
        bool read;
        const char* server;
        const char* database;
    };
    // In the second case both the element name and the order of the attributes differ from the
    // first. The fourth has the right element, but nested, so only the top-level one may count.
    // Rejected input expects empty texts along with read == false, not leftovers of a partial
    // parse.
    const Case cases[] = {
        {"local host", "<?xml version=\"1.0\"?><ACTDatabase name=\"Kunden\" host=\".\"/>", true, "localhost",
         "Kunden"},
        {"any case, with a DTD", "<!DOCTYPE x [<!ELEMENT x ANY>]><actdatabase host=\"srv\\ACT\" name=\"K\"></actdatabase>",
         true, "srv\\ACT", "K"},
        {"no XML", "x", false, "", ""},
        {"other top-level element", "<Other><ACTDatabase name=\"K\" host=\"h\"/></Other>", false, "", ""},
        {"external entity", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file://" + QFile::encodeName(secret) +
                                "\">]><ACTDatabase name=\"&e;\" host=\"h\"/>",
         false, "", ""},
    };
    for (const Case& c : cases) {
        // Puts the case name into the failure message; the cases share one loop body and would
        // otherwise look alike.
        SCOPED_TRACE(c.name);
        const TActPadInfo info = ReadActPadFile(writeFile(dir, QStringLiteral("a.pad"), c.xml));
        EXPECT_EQ(info.Read, c.read);
        EXPECT_EQ(info.Server, QString::fromLatin1(c.server));
        EXPECT_EQ(info.Database, QString::fromLatin1(c.database));
        EXPECT_FALSE(info.Database.contains(QStringLiteral("GEHEIM")));
    }
}

// The user confirms what the file names; a file that is not XML is warned about and asked for
// with empty values; cancel leaves the connection as it was.
TEST(ActPadFile, ConnectionConfirmedByTheUser)
{
    QTemporaryDir dir;
    test::ScriptedSeams ui;
    struct Asked {
        QString caption, serverLabel, databaseLabel, server, database;
    };
    std::vector<Asked> asked;
    bool confirm = true;
    // Takes the place of the dialog. It works on the two values by reference, as the user would
    // edit them, and its return value stands for OK or cancel. The query installed before is kept
    // for the end of the test, since this lambda refers to local variables.
    const TActConnectionQuery previous = InstallActConnectionQuery(
        [&](const QString& caption, const QString& serverLabel, const QString& databaseLabel, QString& server,
            QString& database) {
            // Recorded before the change in the next statement: asked holds what was offered
            // ("Kunden"), while the connection must later hold what came back ("Kunden2"). That
            // difference proves that the edited value is used and not the one from the file.
            asked.push_back({caption, serverLabel, databaseLabel, server, database});
            database += QStringLiteral("2");
            return confirm;
        });

    TFDConnection connection;
    ASSERT_TRUE(PrepareActConnection(
        connection, writeFile(dir, QStringLiteral("a.pad"), "<ACTDatabase name=\"Kunden\" host=\".\"/>"), nullptr));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("ACT! Kontaktdatenbank"));
    EXPECT_EQ(asked[0].serverLabel, QStringLiteral("Server"));
    EXPECT_EQ(asked[0].databaseLabel, QStringLiteral("Datenbank"));
    EXPECT_EQ(asked[0].server, QStringLiteral("localhost"));
    EXPECT_EQ(asked[0].database, QStringLiteral("Kunden"));
    EXPECT_TRUE(ui.dialogs().empty());
    const TFDConnectionParams& p = connection.Params();
    EXPECT_EQ(p.Value(QStringLiteral("DriverID")), QStringLiteral("MSSQL"));
    EXPECT_EQ(p.Value(QStringLiteral("Server")), QStringLiteral("localhost"));
    EXPECT_EQ(p.Value(QStringLiteral("Database")), QStringLiteral("Kunden2"));
    EXPECT_EQ(p.Value(QStringLiteral("MetaDefSchema")), QStringLiteral("dbo"));
    EXPECT_EQ(p.Value(QStringLiteral("OSAuthent")), QStringLiteral("Yes"));
    EXPECT_EQ(p.Value(QStringLiteral("MARS")), QStringLiteral("Yes"));
    // User name and password stay empty because the connection signs in with the operating
    // system's account (OSAuthent).
    EXPECT_TRUE(p.Value(QStringLiteral("User_Name")).isEmpty());
    EXPECT_TRUE(p.Value(QStringLiteral("Password")).isEmpty());

    // The lambda reads confirm by reference, so the next call is cancelled without installing
    // another query. It still appends "2" to the database name, so the empty DriverID checked
    // below also shows that values edited before a cancel are not applied.
    confirm = false;
    TFDConnection untouched;
    // The answer for the warning about the unreadable file; it is given in advance because
    // PrepareActConnection returns only when its dialogs are done.
    ui.answer(mrOk);
    EXPECT_FALSE(PrepareActConnection(untouched, writeFile(dir, QStringLiteral("b.pad"), "x"), nullptr));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[1].server.isEmpty());
    EXPECT_TRUE(asked[1].database.isEmpty());
    // The count covers both calls, and the first was checked to show no message, so this one
    // belongs to the unreadable file.
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("Unbekanntes Format. Geben Sie die Verbindungsdaten bitte manuell ein."));
    EXPECT_TRUE(untouched.Params().DriverID().isEmpty());
    InstallActConnectionQuery(previous);
}

// ---------------------------------------------------------------- rules

TEST(ActRules, HistoryKindsAndActivityColours)
{
    // Ids 3 and 56 come back in the import tests: ActStandIn stores "Anruf" with 3 and "Brief"
    // with 56, which is why their protocol entries are expected as jtDataModified and jtError. The
    // last pair takes an id that is not a valid kind and expects jtComment.
    const std::pair<int, TJournalType> kinds[] = {
        {0, jtTodo},         {2, jtTodo},         {3, jtDataModified}, {4, jtComment},     {5, jtFileSendTo},
        {6, jtTodo},         {9, jtTodo},         {10, jtComment},     {11, jtTodo},       {12, jtComment},
        {13, jtDataModified}, {14, jtDataModified}, {15, jtTodo},      {16, jtFileSendTo}, {17, jtTodo},
        {18, jtDataModified}, {19, jtComment},     {24, jtTodo},       {27, jtTodo},       {28, jtComment},
        {32, jtTodo},        {34, jtTodo},        {35, jtComment},     {37, jtTodo},       {38, jtComment},
        {39, jtTodo},        {50, jtFileSendTo},  {53, jtDataModified}, {54, jtTodo},      {55, jtTodo},
        {56, jtError},       {57, jtComment},     {62, jtFileSendTo},  {65, jtDataModified}, {100, jtComment},
        {101, jtFileSendTo}, {104, jtFileSendTo}, {105, jtComment},    {110, jtTodo},      {112, jtTodo},
        {113, jtComment},    {-1, jtComment},
    };
    for (const auto& [id, kind] : kinds)
        EXPECT_EQ(ActHistoryJournalType(id), kind) << id;

    struct Colour {
        int type, priority, colour;
    };
    // Type 0 has the same colour at both priorities, while type 2 has one at priority 0 and none
    // (-1) at priority 1. The import test relies on two of these rules: "Besuch" (type 0, priority
    // 1) gets 0x74E6FC and "Rückruf" (type 2, priority 0) gets 0x8496FC.
    const Colour colours[] = {{0, 0, 0x74E6FC}, {0, 2, 0x74E6FC}, {1, 1, 0x64DEA4},
                              {2, 0, 0x8496FC}, {2, 1, -1},       {5, 3, -1}};
    for (const Colour& c : colours)
        EXPECT_EQ(ActActivityColor(c.type, c.priority), c.colour) << c.type << '/' << c.priority;
}

// The statements the SQL Server receives, as the ACT! schema wants them.
TEST(ActRules, StatementTexts)
{
    // The comparison is exact down to the blanks, such as the three before the last AND, so any
    // edit of a statement must be repeated here. The detail statements share the parameter
    // :parGUID, the id of the contact whose details are read.
    const std::pair<const char*, const char*> texts[] = {
        {kActSourceQuery,
         "SELECT cont.*,addr.LINE1,addr.LINE2,addr.LINE3,addr.CITY,addr.STATE,addr.POSTALCODE,addr.COUNTRYNAME FROM "
         "TBL_CONTACT AS cont,TBL_ADDRESS AS addr WHERE cont.CONTACTID=addr.CONTACTID AND cont.TYPENUM<>2"},
        {kActEmailQuery, "SELECT * FROM TBL_EMAIL WHERE CONTACTID=:parGUID"},
        {kActPhoneQuery, "SELECT * FROM TBL_PHONE WHERE CONTACTID=:parGUID"},
        {kActHistoryQuery,
         "SELECT hist.HISTORYID,hist.REGARDING,hist.DETAILS,hist.HISTORYTYPEID,hist.STARTTIME FROM TBL_CONTACT_HISTORY "
         "id, TBL_HISTORY hist WHERE (id.HISTORYID = hist.HISTORYID) AND (id.CONTACTID=:parGUID)"},
        {kActNoteQuery, "SELECT note.NOTEID,note.NOTETEXT,note.DISPLAYDATE FROM TBL_CONTACT_NOTE id, TBL_NOTE note "
                        "WHERE (id.NOTEID = note.NOTEID) AND (id.CONTACTID=:parGUID)"},
        {kActActivityQuery,
         "SELECT act.ACTIVITYID,act.REGARDING,act.DETAILS,act.STARTTIME,act.DURATION,act.ACTIVITYTYPEID,"
         "acc.ACCESSORID,acc.ACTIVITYPRIORITYID,acc.ISALARMED,acc.LEADMINUTES,usr.NAME FROM TBL_CONTACT_ACTIVITY id, "
         "TBL_ACTIVITY act, TBL_ACCESSOR_ACTIVITY acc, TBL_ACCESSOR usr WHERE id.ACTIVITYID = act.ACTIVITYID AND "
         "id.ACTIVITYID = acc.ACTIVITYID AND acc.ACCESSORID = usr.ACCESSORID AND id.CONTACTID=:parGUID AND ISDELETED "
         "<> 1   AND (act.ACTIVITYID NOT IN (SELECT clrd.ACTIVITYID FROM TBL_ACCESSOR_ACTIVITY_CLEARED clrd))"},
    };
    // Both sides are char pointers: STREQ compares the characters, where EXPECT_EQ would compare
    // addresses.
    for (const auto& [text, expected] : texts)
        EXPECT_STREQ(text, expected);
}

// ---------------------------------------------------------------- the import on a stand-in

// Local time is Central European while it lives, so that UTC and local time differ.
class BerlinTime {
public:
    // Both members read the environment before the body overwrites it. m_had is needed beside
    // m_previous because qgetenv gives an empty array for an unset variable as well as for an
    // empty one.
    BerlinTime() : m_previous(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", "Europe/Berlin");
        // The C library keeps the zone it has already read; tzset makes it take the new TZ value.
        tzset();
    }
    // Puts back the earlier state, including "not set at all", so that later tests in the same
    // process see the zone they would have had without this object.
    ~BerlinTime()
    {
        if (m_had)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_previous;
    bool m_had;
};

// With braces a GUID has 38 characters, the width of the CONTACTID columns below.
const QString kMeier = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
const QString kSchulz = QStringLiteral("{7A1B2C3D-0000-4000-8000-000000000002}");
const QString kFirma = QStringLiteral("{7A1B2C3D-0000-4000-8000-000000000003}");
const QString kOhneAdresse = QStringLiteral("{7A1B2C3D-0000-4000-8000-000000000004}");

// The result carries Qt's default local-time spec; only its clock reading counts as UTC. The
// import has to attach the zone itself: utc(8, 0) must arrive as 08:00 UTC, which is 09:00 in
// Berlin in January.
QDateTime utc(int h, int m)
{
    return QDateTime(QDate(2026, 1, 15), QTime(h, m));  // stored without zone, as ACT! does
}

// An SQLite file with the ACT! tables: Meier (salutation "Herrn", three e-mail addresses, two
// phone numbers, history with and without details, a note, four activities of which one is
// deleted and one cleared), Schulz (one address, no e-mail), a company of TYPENUM 2 and a
// contact without address.
class ActStandIn {
public:
    // Without notes the table TBL_NOTE is left out, so the note statement cannot run for any
    // contact. That gives a failure in the middle of a contact's details.
    explicit ActStandIn(bool withNotes = true)
    {
        connection.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        connection.Params().SetValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("act.sqlite")));
        connection.Open();
        // The column order matters: insert() names no columns, so its values must follow these
        // definitions. Only TBL_ACTIVITY has ISDELETED, which the activity statement uses without
        // a table alias.
        const char* const tables[] = {
            "TBL_CONTACT (CONTACTID VARCHAR(38), FULLNAME VARCHAR(80), LASTNAME VARCHAR(80), JOBTITLE VARCHAR(40), "
            "EMAIL VARCHAR(80), TYPENUM INTEGER)",
            "TBL_ADDRESS (CONTACTID VARCHAR(38), LINE1 VARCHAR(80), LINE2 VARCHAR(80), LINE3 VARCHAR(80), CITY "
            "VARCHAR(80), STATE VARCHAR(80), POSTALCODE VARCHAR(20), COUNTRYNAME VARCHAR(80))",
            "TBL_EMAIL (CONTACTID VARCHAR(38), ADDRESS VARCHAR(80))",
            "TBL_PHONE (CONTACTID VARCHAR(38), NUMBERDISPLAY VARCHAR(40))",
            "TBL_CONTACT_HISTORY (CONTACTID VARCHAR(38), HISTORYID INTEGER)",
            "TBL_HISTORY (HISTORYID INTEGER, REGARDING VARCHAR(80), DETAILS TEXT, HISTORYTYPEID INTEGER, STARTTIME "
            "DATETIME)",
            "TBL_CONTACT_NOTE (CONTACTID VARCHAR(38), NOTEID INTEGER)",
            "TBL_NOTE (NOTEID INTEGER, NOTETEXT TEXT, DISPLAYDATE DATETIME)",
            "TBL_CONTACT_ACTIVITY (CONTACTID VARCHAR(38), ACTIVITYID INTEGER)",
            "TBL_ACTIVITY (ACTIVITYID INTEGER, REGARDING VARCHAR(80), DETAILS TEXT, STARTTIME DATETIME, DURATION "
            "INTEGER, ACTIVITYTYPEID INTEGER, ISDELETED INTEGER)",
            "TBL_ACCESSOR_ACTIVITY (ACTIVITYID INTEGER, ACCESSORID INTEGER, ACTIVITYPRIORITYID INTEGER, ISALARMED "
            "INTEGER, LEADMINUTES INTEGER)",
            "TBL_ACCESSOR (ACCESSORID INTEGER, NAME VARCHAR(40))",
            "TBL_ACCESSOR_ACTIVITY_CLEARED (ACTIVITYID INTEGER)",
        };
        // "TBL_CONTACT_NOTE" does not begin with "TBL_NOTE", so it is created in either case and
        // only the table with the note texts is missing.
        for (const char* t : tables)
            if (withNotes || !QByteArray(t).startsWith("TBL_NOTE"))
                connection.ExecSQL(QStringLiteral("CREATE TABLE ") + QString::fromLatin1(t));
        // The EMAIL column holds an address that TBL_EMAIL does not contain. Since EMAIL is
        // mapped, the tests can tell whether the details replaced the mapped value.
        insert("TBL_CONTACT", {kMeier, "Meier", "Meier", "Herrn", "alt@example.de", 0});
        insert("TBL_CONTACT", {kSchulz, "Schulz", "Schulz", "Frau", "alt@example.de", 0});
        // TYPENUM 2 is the only thing that keeps this contact out, because it does have an address
        // below. The next contact is the reverse: its type is accepted and only the missing
        // address excludes it.
        insert("TBL_CONTACT", {kFirma, "Firma", "Firma", QVariant(), QVariant(), 2});
        insert("TBL_CONTACT", {kOhneAdresse, "Ohne", "Ohne", QVariant(), QVariant(), 0});
        insert("TBL_ADDRESS", {kMeier, "Hauptstr. 1", "", "", "Bonn", "NRW", "53111", "Deutschland"});
        insert("TBL_ADDRESS", {kSchulz, "Ring 2", "", "", "Köln", "NRW", "50667", "Deutschland"});
        insert("TBL_ADDRESS", {kFirma, "Weg 3", "", "", "Ulm", "BW", "89073", "Deutschland"});
        // The first address is expected in the contact's email field, the other two as lines of
        // recognition. The phone numbers below are split in the same way.
        for (const char* a : {"meier@example.de", "m2@example.de", "m3@example.de"})
            insert("TBL_EMAIL", {kMeier, a});
        insert("TBL_PHONE", {kMeier, "0228 1"});
        insert("TBL_PHONE", {kMeier, "0171 2"});
        insert("TBL_CONTACT_HISTORY", {kMeier, 1});
        insert("TBL_CONTACT_HISTORY", {kMeier, 2});
        // One entry without details and one with RTF details: the first must give the bare text
        // "Anruf", the second its title followed by the plain text of the RTF, one line per
        // paragraph.
        insert("TBL_HISTORY", {1, "Anruf", QVariant(), 3, utc(8, 0)});
        insert("TBL_HISTORY", {2, "Brief", "{\\rtf1\\ansi Zeile eins\\par Zeile zwei}", 56, utc(9, 0)});
        if (withNotes) {
            insert("TBL_CONTACT_NOTE", {kMeier, 7});
            // The text ends in a paragraph mark, yet the entry is expected as "Notiz" without a
            // line break at its end.
            insert("TBL_NOTE", {7, "{\\rtf1\\ansi Notiz\\par}", utc(12, 30)});
        }
        insert("TBL_ACCESSOR", {1, "Schmidt"});
        struct Activity {
            int id;
            const char* regarding;
            int type, priority, deleted;
        };
        // Activities 1 and 2 must arrive. Number 3 drops out through its deleted flag, number 4
        // only through the row in the cleared table below, so each of the two conditions is tested
        // alone.
        for (const Activity& a : {Activity{1, "Besuch", 0, 1, 0}, Activity{2, "Rückruf", 2, 0, 0},
                                  Activity{3, "Gelöscht", 0, 0, 1}, Activity{4, "Erledigt", 0, 0, 0}}) {
            insert("TBL_CONTACT_ACTIVITY", {kMeier, a.id});
            insert("TBL_ACTIVITY", {a.id, a.regarding, "{\\rtf1\\ansi Mitbringen\\par}", utc(10, 0), 30, a.type,
                                    a.deleted});
            // Only activity 1 is alarmed, but each has 15 lead minutes. Activity 2 therefore shows
            // that the alarm option follows the flag and not the lead time.
            insert("TBL_ACCESSOR_ACTIVITY", {a.id, 1, a.priority, a.id == 1 ? 1 : 0, 15});
        }
        insert("TBL_ACCESSOR_ACTIVITY_CLEARED", {4});
    }

    // Builds one marker per value, for two values "INSERT INTO t VALUES (:p0,:p1)", so a value
    // must be given for each column of the table, in table order. QVariant() stands for NULL. The
    // table name goes into the statement as text, the values are passed separately.
    void insert(const char* table, const QVariantList& values)
    {
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral(":p%1").arg(i);
        connection.ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(QLatin1String(table), marks.join(u',')),
                           values);
    }

    // Declared before connection and therefore destroyed after it: the database is closed before
    // its folder is removed.
    QTemporaryDir dir;
    TFDConnection connection;
};

// One row per contact and address; companies and contacts without address are not in it.
TEST(ActSource, ContactsJoinedWithTheirAddresses)
{
    ActStandIn act;
    // A second address for the same contact must give a second row, not replace the first.
    act.insert("TBL_ADDRESS", {kMeier, "Postfach 9", "", "", "Bonn", "NRW", "53001", "Deutschland"});
    TFDQuery q(&act.connection);
    q.Open(QString::fromLatin1(kActSourceQuery));
    QStringList rows;
    for (; !q.Eof(); q.Next())
        rows << q.FieldByName(QStringLiteral("CONTACTID")).AsString() + u' ' + q.FieldByName(QStringLiteral("LINE1")).AsString();
    // The statement has no ORDER BY, so the rows are sorted here to make the comparison
    // independent of the order in which the database returns them.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{kMeier + QStringLiteral(" Hauptstr. 1"), kMeier + QStringLiteral(" Postfach 9"),
                                 kSchulz + QStringLiteral(" Ring 2")}));
}

// Gives each test its own destination and the common path through the import. Members are
// destroyed in reverse order: the source query first, then the contact database, then the place it
// lives in, and last the time zone, so the rest of the fixture works in Berlin time from start to
// end.
class ActImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs with db
        // still null.
        ASSERT_TRUE(contacts.ready());
        contacts.place.openApplDB();
        contacts.createTables();
        db = contacts.contactDB();
        contacts.open(*db);
    }

    // Runs the whole import from act into db and returns its counts. Rows a test needs beyond the
    // standard ones must be inserted into act before this call, since the source statement is
    // opened here.
    TMappedImportResult run(ActStandIn& act)
    {
        source.SetConnection(&act.connection);
        source.Open(QString::fromLatin1(kActSourceQuery));
        TMappedImportRequest r;
        r.Kind = sftACT;
        r.Source = &source;
        // Only the name matters: no such file is written. Its last part appears in the protocol
        // entry "Kontakt importiert von: kunden.pad".
        r.SourceFileName = act.dir.filePath(QStringLiteral("kunden.pad"));
        r.SourceDatabaseName = r.SourceFileName;
        r.Destination = db.get();
        r.DestinationDataSet = &db->QueryContact();
        // Each entry reads source column=destination field. The tests sort contacts by matchcode,
        // so FULLNAME decides which contact they meet first.
        r.Mappings = {QStringLiteral("FULLNAME=matchcode"), QStringLiteral("LASTNAME=lastname"),
                      QStringLiteral("JOBTITLE=salut"), QStringLiteral("EMAIL=email"), QStringLiteral("CITY=city")};
        // The mappings above reach only columns of the joined source statement. Phone numbers,
        // history, notes and activities lie in other tables, for which the connection is handed
        // over here.
        SetActContactDetails(r, act.connection);
        // Placed before the import, which asks while it runs and returns only when it has
        // finished.
        contacts.place.ui.answer(mrYes);
        return ImportMappedTable(r);
    }

    // "kind|text" of every protocol entry of the contact, sorted.
    QStringList protocol(const QString& guid)
    {
        // Makes the given contact the one whose entries QueryHistory holds; reading without it
        // would give the entries of whichever contact was selected last.
        db->SelectProtocol(QUuid(guid));
        QStringList entries;
        TFDQuery& h = db->QueryHistory();
        // The kind is padded to two digits so that sorting as text follows the numbers: without it
        // "10" would come before "2". entry() must build exactly the same form.
        for (h.First(); !h.Eof(); h.Next())
            entries << QString::number(h.FieldByName(QStringLiteral("prtcltype")).AsInteger()).rightJustified(2, u'0') + u'|' +
                           h.FieldByName(QStringLiteral("protocol")).AsString();
        entries.sort();
        return entries;
    }

    // Compares the complete protocol text, so an entry with details is found only by title and
    // details together. Without a match the result is a null QDateTime, which equals none of the
    // expected times and makes the test fail instead of passing silently.
    QDateTime protocolDate(const QString& guid, const QString& text)
    {
        db->SelectProtocol(QUuid(guid));
        TFDQuery& h = db->QueryHistory();
        for (h.First(); !h.Eof(); h.Next())
            if (h.FieldByName(QStringLiteral("protocol")).AsString() == text)
                return h.FieldByName(QStringLiteral("createdate")).AsDateTime();
        return {};
    }

    BerlinTime berlin;
    test::ContactPlace contacts{Engine::SQLite};
    std::unique_ptr<TContactDB> db;
    TFDQuery source;
};

// The expected counterpart of one item of protocol(). The lists in the tests are written in the
// order of the TJournalType numbers, so renumbering that type changes their order too.
QString entry(TJournalType kind, const QString& text)
{
    return QString::number(int(kind)).rightJustified(2, u'0') + u'|' + text;
}

TEST_F(ActImport, ContactsWithTheirDetails)
{
    ActStandIn act;
    const TMappedImportResult result = run(act);
    // Two of the four contacts: the source statement already drops the company and the contact
    // without address, so they count neither as imported nor as errors.
    EXPECT_EQ(result.Imported, 2);
    EXPECT_EQ(result.Errors, 0);

    TFDQuery q(&db->Connection());
    q.Open(QStringLiteral("SELECT contactguid, salut, email, phone, recognition, city FROM contact ORDER BY matchcode"));
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("contactguid")).AsGuid(), QUuid(kMeier));
    // The source has "Herrn", the form used in a postal address; the import turns it into "Herr",
    // while "Frau" below stays as it is.
    EXPECT_EQ(q.FieldByName(QStringLiteral("salut")).AsString(), QStringLiteral("Herr"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("email")).AsString(), QStringLiteral("meier@example.de"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("phone")).AsString(), QStringLiteral("0228 1"));
    // The further addresses and numbers one per line, as the contact database keeps recognition
    // texts (blanks and the last line break dropped on post).
    EXPECT_EQ(q.FieldByName(QStringLiteral("recognition")).AsString(),
              QStringLiteral("m2@example.de\r\nm3@example.de\r\n01712"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("city")).AsString(), QStringLiteral("Bonn"));
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("contactguid")).AsGuid(), QUuid(kSchulz));
    EXPECT_EQ(q.FieldByName(QStringLiteral("salut")).AsString(), QStringLiteral("Frau"));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("email")).AsString().isEmpty()) << "the mapped address is replaced";
    EXPECT_TRUE(q.FieldByName(QStringLiteral("phone")).AsString().isEmpty());
    q.Close();

    EXPECT_EQ(protocol(kMeier), (QStringList{entry(jtError, QStringLiteral("Brief\r\nZeile eins\r\nZeile zwei")),
                                             entry(jtComment, QStringLiteral("Notiz")),
                                             entry(jtCreated, QStringLiteral("Kontakt importiert von: kunden.pad")),
                                             entry(jtDataModified, QStringLiteral("Anruf"))}));
    // QDateTime compares moments, so this check alone would also accept a value expressed in
    // another zone. The next one looks at the clock reading and so fixes that the value comes back
    // in local time, 08:00 UTC as 09:00.
    EXPECT_EQ(protocolDate(kMeier, QStringLiteral("Anruf")),
              QDateTime(QDate(2026, 1, 15), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(protocolDate(kMeier, QStringLiteral("Anruf")).time(), QTime(9, 0)) << "shown in local time";
    EXPECT_EQ(protocol(kSchulz), QStringList{entry(jtCreated, QStringLiteral("Kontakt importiert von: kunden.pad"))});

    // The open activities: the deleted and the cleared one are left out.
    TApplDatabase& appl = contacts.place.applDB;
    EXPECT_EQ(appl.GetActiveTodoCount(db->DBGuid(), QUuid(kMeier)), 2);
    TFDQuery t(&appl.Connection());
    t.Open(QStringLiteral("SELECT caption, message, labelcolor, starttime, finish, reminderdate, reminderminbs, options, "
                          "dbcategory, resourceguid FROM scheduler ORDER BY caption"));
    ASSERT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.FieldByName(QStringLiteral("caption")).AsString(), QStringLiteral("Besuch"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("message")).AsString(), QStringLiteral("Mitbringen"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("labelcolor")).AsInteger(), 0x74E6FC);
    EXPECT_EQ(t.FieldByName(QStringLiteral("dbcategory")).AsInteger(), int(dbcatContact));
    const QDateTime start = t.FieldByName(QStringLiteral("starttime")).AsDateTime();
    EXPECT_EQ(start, QDateTime(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(start.time(), QTime(11, 0)) << "shown in local time";
    // The duration of 30 in the source is in minutes, hence the factor 60.
    EXPECT_EQ(t.FieldByName(QStringLiteral("finish")).AsDateTime(), start.addSecs(30 * 60));
    // 10:00 UTC less the 15 lead minutes.
    EXPECT_EQ(t.FieldByName(QStringLiteral("reminderdate")).AsDateTime(),
              QDateTime(QDate(2026, 1, 15), QTime(9, 45), Qt::UTC));
    EXPECT_EQ(t.FieldByName(QStringLiteral("reminderminbs")).AsInteger(), 15);
    EXPECT_EQ(t.FieldByName(QStringLiteral("options")).AsInteger(), 4) << "alarmed";
    t.Next();
    EXPECT_EQ(t.FieldByName(QStringLiteral("caption")).AsString(), QStringLiteral("Rückruf"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("labelcolor")).AsInteger(), 0x8496FC);
    EXPECT_EQ(t.FieldByName(QStringLiteral("options")).AsInteger(), 0);
    // Asks for the resource by the name stored in TBL_ACCESSOR, after the import. The loop below
    // then holds only if this gives the id the import has already used and not a new one.
    const QUuid schmidt = appl.AddUserResource(QStringLiteral("Schmidt"), false);
    ASSERT_FALSE(schmidt.isNull());
    // The query stands on its second row after the checks above, so it has to go back to the
    // first.
    for (t.First(); !t.Eof(); t.Next())
        EXPECT_EQ(ResourceIdFromStored(t.FieldByName(QStringLiteral("resourceguid")).AsBytes()), schmidt)
            << t.FieldByName(QStringLiteral("caption")).AsString().toStdString();
}

// ACT! times are UTC wall-clock times: on the night of the spring clock change in Berlin
// (01:00 UTC) a stored time between 02:00 and 03:00 does not exist as a local time, and the lead
// minutes are taken off the UTC time, not off the local one.
TEST_F(ActImport, TimesOnTheNightOfTheClockChange)
{
    ActStandIn act;
    // The contact has no history or activities of its own, and ids 3, 5 and 6 are not used in the
    // tables they go into, so the joins find exactly these rows.
    act.insert("TBL_CONTACT_HISTORY", {kSchulz, 3});
    // The time is given as text on purpose: a QDateTime with local spec cannot hold 02:15 on this
    // date in Berlin, and Qt would move it before it was ever stored.
    act.insert("TBL_HISTORY", {3, "Nachtanruf", QVariant(), 3, "2026-03-29 02:15:00"});
    struct Activity {
        int id;
        const char* regarding;
        const char* start;
        int lead;
        QTime startUtc, reminderUtc;
    };
    // 02:30 less 45 minutes is 01:45, and 03:10 less 15 is 02:55. The first start and the second
    // reminder have clock readings inside the missing local hour, so treating either as local time
    // on the way would shift it.
    const Activity activities[] = {
        {5, "Im Sprung", "2026-03-29 02:30:00", 45, QTime(2, 30), QTime(1, 45)},
        {6, "Nach dem Sprung", "2026-03-29 03:10:00", 15, QTime(3, 10), QTime(2, 55)},
    };
    for (const Activity& a : activities) {
        act.insert("TBL_CONTACT_ACTIVITY", {kSchulz, a.id});
        act.insert("TBL_ACTIVITY", {a.id, a.regarding, QVariant(), a.start, 30, 0, 0});
        act.insert("TBL_ACCESSOR_ACTIVITY", {a.id, 1, 1, 1, a.lead});
    }
    const TMappedImportResult result = run(act);
    EXPECT_EQ(result.Errors, 0);
    EXPECT_EQ(protocolDate(kSchulz, QStringLiteral("Nachtanruf")), QDateTime(QDate(2026, 3, 29), QTime(2, 15), Qt::UTC));

    TFDQuery t(&contacts.place.applDB.Connection());
    // The pattern leaves out the activities of the other contact. Sorted by caption, "Im Sprung"
    // comes before "Nach dem Sprung", the order of the array, which lets the loop below advance
    // both together.
    t.Open(QStringLiteral("SELECT caption, starttime, reminderdate FROM scheduler WHERE caption LIKE '%Sprung' "
                          "ORDER BY caption"));
    ASSERT_EQ(t.RecordCount(), 2);
    for (const Activity& a : activities) {
        EXPECT_EQ(t.FieldByName(QStringLiteral("caption")).AsString(), QString::fromUtf8(a.regarding));
        EXPECT_EQ(t.FieldByName(QStringLiteral("starttime")).AsDateTime(),
                  QDateTime(QDate(2026, 3, 29), a.startUtc, Qt::UTC))
            << a.regarding;
        EXPECT_EQ(t.FieldByName(QStringLiteral("reminderdate")).AsDateTime(),
                  QDateTime(QDate(2026, 3, 29), a.reminderUtc, Qt::UTC))
            << a.regarding;
        t.Next();
    }
}

// A contact whose details fail after its post stays with what was taken over; the run goes on.
TEST_F(ActImport, FailureAfterThePostKeepsTheContact)
{
    ActStandIn act(false);
    const TMappedImportResult result = run(act);
    // The missing table makes the note statement fail for both contacts, even for the one that has
    // no notes. Each counts as an error and not as imported, although both rows are in the
    // database.
    EXPECT_EQ(result.Imported, 0);
    EXPECT_EQ(result.Errors, 2);
    TFDQuery q(&db->Connection());
    q.Open(QStringLiteral("SELECT email FROM contact ORDER BY matchcode"));
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("email")).AsString(), QStringLiteral("meier@example.de"));
    q.Close();
    // Shows how far the details came: the history is there, but there is neither a note nor the
    // "Kontakt importiert von" entry of a completed contact. The check below finds no activities
    // either, so the steps after the failure were not run.
    EXPECT_EQ(protocol(kMeier), (QStringList{entry(jtError, QStringLiteral("Brief\r\nZeile eins\r\nZeile zwei")),
                                             entry(jtDataModified, QStringLiteral("Anruf"))}));
    EXPECT_EQ(contacts.place.applDB.GetActiveTodoCount(db->DBGuid(), QUuid(kMeier)), 0);
    EXPECT_FALSE(result.LogFileName.isEmpty());
}

}  // namespace
}  // namespace zv
