#include <gtest/gtest.h>

#include "database/application/appl_scheduler.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "foundation/common_helpers.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

// The same moment as the text "02.03.2026 10:00" in the parameter lists below; both must be
// changed together.
const QDateTime kStart(QDate(2026, 3, 2), QTime(10, 0));

TEST(ApplTodoRow, DerivedColumnValues)
{
    TTodoArgs args;
    // 104 characters: trimming leaves 100, cutting leaves 80. The order counts, since cutting
    // first would keep the two leading spaces and leave only 78 letters.
    args.caption = QStringLiteral("  ") + QString(100, QLatin1Char('x')) + QStringLiteral("  ");
    args.labelColor = -1;
    args.start = kStart;
    args.duration = 30;
    args.reminderDate = QDateTime(QDate(2026, 3, 2), QTime(9, 45));
    args.reminder = true;
    TTodoRowValues row = TodoRowValues(args);
    EXPECT_EQ(row.caption, QString(80, QLatin1Char('x')));
    EXPECT_TRUE(row.labelColor.isNull());
    EXPECT_TRUE(row.message.isNull());
    EXPECT_EQ(row.finish, QDateTime(QDate(2026, 3, 2), QTime(10, 30)));
    EXPECT_EQ(row.options, 4);
    EXPECT_EQ(row.reminderMinutes, 15);

    // 0 is a real colour and is stored; only -1 becomes null.
    args.labelColor = 0;
    args.message = QString(300, QLatin1Char('m'));
    // Without the reminder the option is 0, but the minutes are still worked out.
    args.reminder = false;
    args.reminderDate = kStart.addSecs(90 * 60 + 59);  // after the start: still counted, whole minutes
    row = TodoRowValues(args);
    EXPECT_EQ(row.labelColor, QVariant(0));
    EXPECT_EQ(row.message.toString().size(), 250);
    EXPECT_EQ(row.options, 0);
    // The distance is 5459 seconds, which is 90 full minutes and 59 seconds; the rest is dropped,
    // not rounded up.
    EXPECT_EQ(row.reminderMinutes, 90);
}

TEST(ApplTodoRow, ResourceIdIsTheBracedGuidText)
{
    const QUuid guid = QUuid::createUuid();
    const QByteArray stored = ResourceIdToStored(guid);
    // 32 hex digits, 4 hyphens and 2 braces, in upper case and one byte each.
    EXPECT_EQ(stored.size(), 38);
    EXPECT_EQ(stored, guid.toString(QUuid::WithBraces).toUpper().toUtf8());
    EXPECT_EQ(ResourceIdFromStored(stored), guid);
    // Bytes that are no GUID give a null GUID instead of an error.
    EXPECT_TRUE(ResourceIdFromStored(QByteArray("kein")).isNull());
}

class ApplTodoParams : public ::testing::Test {
protected:
    void SetUp() override
    {
        context.archiveGuid = archive;
        context.contactGuid = contacts;
        // A fixed time, so that defaults taken from the current time can be compared exactly.
        context.now = QDateTime(QDate(2026, 1, 5), QTime(8, 0));
        // Stands in for the list of databases and returns the category as text. An empty text
        // means that the GUID is not registered, which is different from "0", a registered
        // database without a record category.
        context.registeredCategory = [this](const QUuid& guid) {
            if (guid == archive)
                return QStringLiteral("2");
            if (guid == contacts)
                return QStringLiteral("3");
            if (guid == other)
                return QStringLiteral("0");
            return QString();
        };
    }

    TTodoArgs parse(const QStringList& params) { return ParseTodoParams(params, context); }

    // Expects an EZeError whose message contains the given part. If nothing is raised, the
    // parameters are reported and the test goes on with its next case; another kind of exception
    // is not caught here.
    void expectError(const QStringList& params, const QString& part)
    {
        try {
            parse(params);
            ADD_FAILURE() << params.join(QLatin1Char('|')).toStdString();
        } catch (const EZeError& e) {
            EXPECT_TRUE(e.message().contains(part)) << e.message().toStdString();
        }
    }

    QUuid archive = QUuid::createUuid();
    QUuid contacts = QUuid::createUuid();
    QUuid other = QUuid::createUuid();
    TTodoParamContext context;
};

TEST_F(ApplTodoParams, CurrentLayoutForADocument)
{
    // The items after the command are database, record, caption, user, start, duration, message,
    // label colour and reminder. The database may be given as a category number: "2" leads to the
    // archive's GUID.
    const TTodoArgs a = parse({"addtodo", "2", "17", "Anrufen", "meier", "02.03.2026 10:00", "30", "Text", "255",
                               "02.03.2026 09:45"});
    EXPECT_EQ(a.dbGuid, archive);
    EXPECT_EQ(a.category, dbcatDocument);
    EXPECT_EQ(a.fkGuid, DocIDToGuid(17));
    EXPECT_EQ(a.caption, QStringLiteral("Anrufen"));
    EXPECT_EQ(a.userName, QStringLiteral("meier"));
    EXPECT_EQ(a.start, kStart);
    EXPECT_EQ(a.duration, 30);
    EXPECT_EQ(a.message, QStringLiteral("Text"));
    EXPECT_EQ(a.labelColor, 255);
    EXPECT_TRUE(a.reminder);
    EXPECT_EQ(a.reminderDate, QDateTime(QDate(2026, 3, 2), QTime(9, 45)));
    EXPECT_EQ(a.createDate, context.now);
}

TEST_F(ApplTodoParams, CurrentLayoutForAContactAndForAGuid)
{
    const QUuid contact = QUuid::createUuid();
    QString written = GuidToText(contact);
    // The braces of the GUID are written as words here; parsing must turn them back, or the record
    // would not be recognised as a GUID.
    written.replace(QLatin1Char('{'), QStringLiteral("ZIZedVarBraceBegin"));
    written.replace(QLatin1Char('}'), QStringLiteral("ZIZedVarBraceEnd"));
    TTodoArgs a = parse({"addtodo", "3", written, "Rückruf"});
    EXPECT_EQ(a.dbGuid, contacts);
    EXPECT_EQ(a.category, dbcatContact);
    EXPECT_EQ(a.fkGuid, contact);
    // Missing items take their defaults.
    EXPECT_EQ(a.start, context.now);
    // Left out, the duration is 10 minutes. The start defaults to the current time and the
    // reminder date to the start, with the reminder itself off.
    EXPECT_EQ(a.duration, 10);
    EXPECT_EQ(a.labelColor, -1);
    EXPECT_FALSE(a.reminder);
    EXPECT_EQ(a.reminderDate, a.start);

    // The database can also be given by its GUID; its registered category then decides how the
    // record is read, here as document number 4.
    a = parse({"addtodo", GuidToText(archive), "4"});
    EXPECT_EQ(a.dbGuid, archive);
    EXPECT_EQ(a.fkGuid, DocIDToGuid(4));

    // Category "0" has no records, so the "4" is ignored, while the caption is still read from its
    // usual place.
    a = parse({"addtodo", GuidToText(other), "4", "Ohne Datensatz"});
    EXPECT_EQ(a.category, dbcatNone);
    EXPECT_TRUE(a.fkGuid.isNull());
    EXPECT_EQ(a.caption, QStringLiteral("Ohne Datensatz"));
}

TEST_F(ApplTodoParams, OldLayout)
{
    // caption, -, user, -, document id, -, start, reminder, duration
    TTodoArgs a = parse({"addtodo", "Alte Aufgabe", "x", "schulz", "x", "23", "x", "02.03.2026 10:00", "-1", "45"});
    EXPECT_EQ(a.dbGuid, archive);
    EXPECT_EQ(a.fkGuid, DocIDToGuid(23));
    EXPECT_EQ(a.caption, QStringLiteral("Alte Aufgabe"));
    EXPECT_EQ(a.userName, QStringLiteral("schulz"));
    EXPECT_EQ(a.duration, 45);
    EXPECT_TRUE(a.message.isEmpty());
    EXPECT_EQ(a.labelColor, -1);
    // "-1" puts the reminder one day before the start, as in the current layout.
    EXPECT_EQ(a.reminderDate, kStart.addDays(-1));

    // Document number 0 means no document; the to-do then belongs to no database, although the
    // context knows an archive.
    a = parse({"addtodo", "Ohne Archiv", "", "", "", "0"});
    EXPECT_TRUE(a.dbGuid.isNull());
    EXPECT_EQ(a.category, dbcatNone);

    // "{" alone is no GUID: the old layout applies.
    a = parse({"addtodo", "{", "", "", "", "0"});
    EXPECT_TRUE(a.dbGuid.isNull());
    EXPECT_EQ(a.caption, QStringLiteral("{"));
}

TEST_F(ApplTodoParams, ReminderTexts)
{
    struct Case {
        const char* text;
        QDateTime expected;
    };
    // A text with a leading minus counts days back from the start, with point or comma: "-0,25" is
    // a quarter of 24 hours, so 6 hours. Other texts are read as a date, where the year 26 means
    // 2026.
    const Case cases[] = {
        {"", kStart},
        {"-1", kStart.addDays(-1)},
        {"-0.5", kStart.addSecs(-12 * 3600)},
        {"-0,25", kStart.addSecs(-6 * 3600)},
        {"1.3.26 18:30", QDateTime(QDate(2026, 3, 1), QTime(18, 30))},
    };
    for (const Case& c : cases) {
        const TTodoArgs a = parse({"addtodo", "2", "1", "", "", "02.03.2026 10:00", "30", "", "-1", c.text});
        EXPECT_EQ(a.reminderDate, c.expected) << c.text;
        // The first character is zero only for the empty text, so the reminder must be on in all
        // other cases.
        EXPECT_EQ(a.reminder, *c.text != 0) << c.text;
    }
}

TEST_F(ApplTodoParams, BadArgumentsRaise)
{
    // The message counts the items after the command. The first one selects the layout: "Nur
    // Titel" is taken as an old caption, where the document number in place 5 is required, while
    // "3" requires the record in place 2.
    expectError({"addtodo"}, QStringLiteral("Parameter 1 fehlt"));
    expectError({"addtodo", "Nur Titel"}, QStringLiteral("Parameter 5 fehlt"));
    expectError({"addtodo", "3"}, QStringLiteral("Parameter 2 fehlt"));
    // How the record is read depends on the database: documents need a number, contacts a GUID.
    expectError({"addtodo", "2", "abc"}, QStringLiteral("\"abc\""));
    expectError({"addtodo", "3", "{kein}"}, QStringLiteral("keine gültige GUID"));
    // Exchanges one item of a list that is otherwise valid, so an error can only come from that
    // item. The index counts the command as 0: 5 is the start, 6 the duration, 8 the label colour
    // and 9 the reminder.
    auto with = [](int index, const char* value) {
        QStringList params{"addtodo", "2", "1", "Titel", "user", "", "30", "", "-1", ""};
        params[index] = QString::fromUtf8(value);
        return params;
    };
    expectError(with(6, "zehn"), QStringLiteral("\"zehn\""));
    // An empty duration is an error, whereas a missing one takes the default of 10.
    expectError(with(6, ""), QStringLiteral("\"\""));
    expectError(with(8, "rot"), QStringLiteral("\"rot\""));
    expectError(with(9, "morgen"), QStringLiteral("Datum"));
    // The minus makes this a number of days, so the error quotes the text; "morgen" fails as a
    // date instead.
    expectError(with(9, "-x"), QStringLiteral("\"-x\""));
    // An unreadable start is accepted, unlike an unreadable reminder.
    EXPECT_NO_THROW(parse(with(5, "kein Datum")));
    // A database GUID missing in the list of databases.
    expectError({"addtodo", GuidToText(QUuid::createUuid()), "1"}, QStringLiteral("\"\""));
}

TEST(ApplTodoDates, ReadLocalDateTime)
{
    struct Case {
        const char* text;
        bool ok;
        QDateTime expected;
    };
    // Day, month and year in this order, with dots or slashes; time and seconds may be missing.
    // Impossible values are rejected and not carried over, so 31 February does not become a day in
    // March, and a wrong hour spoils a valid date.
    const Case cases[] = {
        {"2.3.2026", true, QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
        {"02.03.26 7:05", true, QDateTime(QDate(2026, 3, 2), QTime(7, 5))},
        {"31/12/1999 23:59:58", true, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58))},
        {"31.02.2026", false, {}},
        {"2026-03-02", false, {}},
        {"2.3.2026 25:00", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        QDateTime value;
        EXPECT_EQ(ReadLocalDateTime(QString::fromLatin1(c.text), value), c.ok) << c.text;
        // The value is compared only after success; for a rejected text the result alone counts.
        if (c.ok) {
            EXPECT_EQ(value, c.expected) << c.text;
        }
    }
}

}  // namespace
}  // namespace zv
