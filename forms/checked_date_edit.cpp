#include "forms/checked_date_edit.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QHBoxLayout>

#include "foundation/date_text.h"

namespace zv {

TDateTimePicker::TDateTimePicker(QWidget* parent)
    : QWidget(parent),
      m_checkBox(new QCheckBox(this)),
      m_edit(new QDateTimeEdit(this)),
      m_dateTime(QDate::currentDate(), QTime(0, 0))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_checkBox);
    layout->addWidget(m_edit, 1);
    m_checkBox->setVisible(false);
    m_edit->setMinimumDateTime(QDateTime(QDate(100, 1, 1), QTime(0, 0)));
    setFocusProxy(m_edit);
    SetKind(dtkDate);

    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, &TDateTimePicker::edited);
    connect(m_checkBox, &QCheckBox::clicked, this, &TDateTimePicker::changed);
}

TDateTimePicker::~TDateTimePicker() = default;

void TDateTimePicker::SetKind(TDateTimeKind kind)
{
    m_kind = kind;
    m_showing = true;
    switch (kind) {
    case dtkDate:
        m_edit->setDisplayFormat(DateTextFormat());
        m_edit->setCalendarPopup(true);
        m_edit->calendarWidget()->installEventFilter(this);
        break;
    case dtkTime:
        m_edit->setCalendarPopup(false);
        m_edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        break;
    }
    m_showing = false;
    showValue();
}

void TDateTimePicker::SetDateTime(const QDateTime& value)
{
    m_dateTime = value;
    showValue();
}

void TDateTimePicker::SetDate(const QDate& date)
{
    SetDateTime(QDateTime(date, m_dateTime.time()));
}

void TDateTimePicker::SetShowCheckbox(bool on)
{
    m_showCheckbox = on;
    m_checkBox->setVisible(on);
}

bool TDateTimePicker::Checked() const
{
    return m_checkBox->isChecked();
}

void TDateTimePicker::SetChecked(bool on)
{
    m_checkBox->setChecked(on);
}

bool TDateTimePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && m_kind == dtkDate && watched == m_edit->calendarWidget() && OnDropDown)
        OnDropDown(this);
    return QWidget::eventFilter(watched, event);
}

void TDateTimePicker::showValue()
{
    m_showing = true;
    m_edit->setDateTime(m_dateTime);
    m_showing = false;
}

void TDateTimePicker::edited(const QDateTime& shown)
{
    if (m_showing)
        return;
    switch (m_kind) {
    case dtkDate:
        m_dateTime = QDateTime(shown.date(), m_dateTime.time());
        break;
    case dtkTime:
        m_dateTime = QDateTime(m_dateTime.date(), shown.time());
        break;
    }
    m_checkBox->setChecked(true);
    changed();
}

void TDateTimePicker::changed()
{
    if (OnChange)
        OnChange(this);
}

}  // namespace zv
