#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

#include "database/dataaccess/row_store.h"

namespace zv::da {
namespace {

// Fills one row of a one-column store with a value.
quint64 addRow(TRowStore& store, const QVariant& value)
{
    store.beginRow();
    store.setValue(0, value);
    return store.appendRow();
}

TEST(RowStore, EveryKindOfValueComesBackAsItWasSet)
{
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 10));
    const QByteArray bytes("\x00\x01\xfe\xff", 4);
    struct Case {
        QVariant value;
        TCellKind kind;
    };
    const Case cases[] = {
        {QVariant(), TCellKind::Null},
        {qint64(-42), TCellKind::Integer},
        {2.5, TCellKind::Float},
        {true, TCellKind::Boolean},
        {QStringLiteral("Grüße {6F9619FF-8B86-D011-B42D-00C04FC964FF}"), TCellKind::Text},
        {QString(), TCellKind::Text},
        {bytes, TCellKind::Bytes},
        {when, TCellKind::DateTime},
        {QDate(2024, 3, 1), TCellKind::Other},
        {DeferredValue(), TCellKind::Deferred},
    };
    TRowStore store(1);
    for (const Case& c : cases)
        addRow(store, c.value);
    for (int i = 0; i < store.count(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(store.cell(i, 0).kind, c.kind);
        if (c.kind == TCellKind::Deferred)
            EXPECT_TRUE(IsDeferred(store.value(i, 0)));
        else
            EXPECT_EQ(store.value(i, 0), c.value.isValid() ? c.value : QVariant());
    }
}

TEST(RowStore, TextsFromUtf8AreDecodedValueByValue)
{
    TRowStore store(3);
    store.beginRow();
    store.setTextUtf8(0, "Gr\xc3\xbc\xc3\x9f" "e", 7);
    // A broken sequence at the end of one value stays in that value.
    store.setTextUtf8(1, "A\xc3", 2);
    store.setTextUtf8(2, "\xc3\xa4" "b", 3);
    store.appendRow();
    EXPECT_EQ(store.value(0, 0).toString(), QStringLiteral("Grüße"));
    EXPECT_EQ(store.value(0, 1).toString(), QStringLiteral("A\uFFFD"));
    EXPECT_EQ(store.value(0, 2).toString(), QStringLiteral("äb"));
}

TEST(RowStore, ValuesTakenOutSurviveClear)
{
    TRowStore store(2);
    store.beginRow();
    store.setText(0, QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    store.setDateTime(1, QDateTime(QDate(2024, 1, 2), QTime(10, 0)));
    store.appendRow();
    const QVariant key = store.value(0, 0);
    const QString copied = store.cell(0, 0).text.toString();
    const std::vector<QVariant> all = store.values(0);
    store.clear();
    // New rows reuse what the old ones freed; the copies must not see them.
    for (int i = 0; i < 100; ++i) {
        store.beginRow();
        store.setText(0, QStringLiteral("{99999999-8888-7777-6666-%1}").arg(i, 12, 10, QLatin1Char('0')));
        store.appendRow();
    }
    EXPECT_EQ(key.toString(), QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    EXPECT_EQ(copied, QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    EXPECT_EQ(all[0].toString(), QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    EXPECT_EQ(all[1].toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(10, 0)));
}

TEST(RowStore, SerialsFindRowsAcrossInsertsRemovesAndFreeing)
{
    TRowStore store(1);
    std::vector<quint64> serials;
    for (int i = 0; i < 6; ++i)
        serials.push_back(addRow(store, QStringLiteral("r%1").arg(i)));

    // An inserted row gets a new serial; the others keep theirs at their new places.
    store.beginRow();
    store.setText(0, u"neu");
    const quint64 inserted = store.insertRow(2);
    EXPECT_EQ(store.rowOfSerial(inserted), 2);
    EXPECT_EQ(store.rowOfSerial(serials[2]), 3);
    EXPECT_EQ(store.value(3, 0).toString(), QStringLiteral("r2"));

    // Replacing keeps the serial, removing forgets it, and no later row gets it again.
    store.replaceRow(3, {QStringLiteral("r2 geändert")});
    EXPECT_EQ(store.serialOf(3), serials[2]);
    EXPECT_EQ(store.value(3, 0).toString(), QStringLiteral("r2 geändert"));
    store.removeRow(store.rowOfSerial(serials[4]));
    EXPECT_EQ(store.rowOfSerial(serials[4]), -1);
    const quint64 later = addRow(store, QStringLiteral("später"));
    EXPECT_NE(later, serials[4]);
    EXPECT_EQ(store.rowOfSerial(later), store.count() - 1);

    // Freeing the rows before the fourth: the rest move to the front.
    store.freeBefore(3);
    EXPECT_EQ(store.count(), 4);
    EXPECT_EQ(store.rowOfSerial(serials[0]), -1);
    EXPECT_EQ(store.rowOfSerial(inserted), -1);
    EXPECT_EQ(store.rowOfSerial(serials[2]), 0);
    EXPECT_EQ(store.value(0, 0).toString(), QStringLiteral("r2 geändert"));
    EXPECT_EQ(store.value(1, 0).toString(), QStringLiteral("r3"));
}

TEST(RowStore, RowsKeepTheirValuesWhileRowsAroundThemComeAndGo)
{
    // Enough rows for many blocks of memory, one row larger than a block, and date-times (objects
    // the store must destroy exactly once) in every row.
    const QDateTime base(QDate(2024, 1, 1), QTime(8, 0));
    const auto text = [](int i) { return i == 7 ? QString(70000, u'x') : QStringLiteral("Zeile %1 äö").arg(i); };
    TRowStore store(2);
    std::vector<quint64> serials;
    for (int i = 0; i < 3000; ++i) {
        store.beginRow();
        store.setText(0, text(i));
        store.setDateTime(1, base.addSecs(i));
        serials.push_back(store.appendRow());
    }
    for (int i = 2999; i >= 0; i -= 2)
        store.removeRow(i);
    store.replaceRow(0, {QStringLiteral("neu"), base});
    store.freeBefore(500);
    for (int row = 0; row < store.count(); ++row) {
        const int i = 2 * (row + 500);
        ASSERT_EQ(store.rowOfSerial(serials[static_cast<size_t>(i)]), row);
        EXPECT_EQ(store.cell(row, 0).text, text(i));
        EXPECT_EQ(*store.cell(row, 1).dateTime, base.addSecs(i));
    }
    // Emptied and filled again: the new rows read as set.
    store.clear();
    for (int i = 0; i < 3; ++i) {
        store.beginRow();
        store.setText(0, text(i));
        store.appendRow();
    }
    EXPECT_EQ(store.value(2, 0).toString(), text(2));
    EXPECT_TRUE(store.cell(2, 1).isNull());
}

}  // namespace
}  // namespace zv::da
