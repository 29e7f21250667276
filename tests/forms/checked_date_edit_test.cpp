#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QTest>

#include "forms/checked_date_edit.h"

namespace zv {
namespace {

class DateTimePicker : public ::testing::Test {
protected:
    DateTimePicker()
    {
        picker.SetShowCheckbox(true);
        picker.SetDateTime(kValue);
        picker.OnChange = [this](QObject* sender) { changes.push_back(sender); };
        picker.show();
    }

    const QDateTime kValue{QDate(2024, 5, 15), QTime(23, 59, 59, 999)};
    TDateTimePicker picker;
    std::vector<QObject*> changes;
};

TEST_F(DateTimePicker, SettingValueOrCheckMarkKeepsTheWholeValueAndRaisesNoChange)
{
    EXPECT_EQ(picker.DateTime(), kValue);
    EXPECT_EQ(picker.Edit()->date(), QDate(2024, 5, 15));
    EXPECT_TRUE(picker.Edit()->calendarPopup());
    picker.SetChecked(true);
    picker.SetDate(QDate(2024, 1, 2));
    EXPECT_EQ(picker.DateTime(), QDateTime(QDate(2024, 1, 2), QTime(23, 59, 59, 999)));
    EXPECT_TRUE(picker.Checked());

    picker.SetKind(dtkTime);
    EXPECT_EQ(picker.Edit()->time().toString(QStringLiteral("HH:mm:ss")), QStringLiteral("23:59:59"));
    EXPECT_EQ(picker.DateTime(), QDateTime(QDate(2024, 1, 2), QTime(23, 59, 59, 999)));
    EXPECT_TRUE(changes.empty());
}

TEST_F(DateTimePicker, TheUsersChangeOfItsPartSetsTheCheckMarkAndRaisesOnChange)
{
    struct Case {
        TDateTimeKind kind;
        QDateTimeEdit::Section section;
        QDateTime start;
        QDateTime expected;  // the other part kept to the millisecond
    };
    const Case cases[] = {
        {dtkDate, QDateTimeEdit::DaySection, kValue, {QDate(2024, 5, 16), QTime(23, 59, 59, 999)}},
        {dtkTime, QDateTimeEdit::HourSection, {QDate(2024, 5, 15), QTime(9, 30)}, {QDate(2024, 5, 15), QTime(10, 30)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        picker.SetKind(c.kind);
        picker.SetDateTime(c.start);
        picker.SetChecked(false);
        changes.clear();
        picker.Edit()->setCurrentSection(c.section);
        QTest::keyClick(picker.Edit(), Qt::Key_Up);
        EXPECT_EQ(picker.DateTime(), c.expected);
        EXPECT_TRUE(picker.Checked());
        EXPECT_EQ(changes, std::vector<QObject*>{&picker});
    }
}

TEST_F(DateTimePicker, ClickingTheCheckBoxRaisesOnChangeAndTheCalendarRaisesOnDropDown)
{
    QTest::mouseClick(picker.CheckBox(), Qt::LeftButton, {}, QPoint(5, picker.CheckBox()->height() / 2));
    EXPECT_TRUE(picker.Checked());
    EXPECT_EQ(changes, std::vector<QObject*>{&picker});

    int dropDowns = 0;
    picker.OnDropDown = [&](QObject* sender) { dropDowns += sender == &picker; };
    picker.Edit()->calendarWidget()->window()->show();
    EXPECT_EQ(dropDowns, 1);
    picker.Edit()->calendarWidget()->window()->hide();

    picker.SetShowCheckbox(false);
    EXPECT_FALSE(picker.CheckBox()->isVisible());
}

}  // namespace
}  // namespace zv
