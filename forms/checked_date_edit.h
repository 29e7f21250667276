#pragma once

// The date picker of search panels: a date or time edit with a check box in front of it. The
// check mark tells whether the date takes part in the search; the picker keeps its date and
// time whether checked or not.
//
// Main thread only.

#include <functional>

#include <QDateTime>
#include <QWidget>

class QCheckBox;
class QDateTimeEdit;

namespace zv {

// Whether a picker edits the date or the time of its value.
enum TDateTimeKind { dtkDate, dtkTime };

class TDateTimePicker : public QWidget {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* sender)>;

    // A date picker showing today's date, without the check box.
    explicit TDateTimePicker(QWidget* parent = nullptr);
    ~TDateTimePicker() override;

    TDateTimeKind Kind() const { return m_kind; }
    // A date picker edits the date part of the value and drops down a calendar; a time picker
    // edits its time part with up and down buttons.
    void SetKind(TDateTimeKind kind);

    // The whole value, to the millisecond; the edit shows the part of its kind.
    const QDateTime& DateTime() const { return m_dateTime; }
    QDate Date() const { return m_dateTime.date(); }
    // Sets the value without raising OnChange.
    void SetDateTime(const QDateTime& value);
    // Sets the date part, keeping the time.
    void SetDate(const QDate& date);

    bool ShowCheckbox() const { return m_showCheckbox; }
    void SetShowCheckbox(bool on);
    // The check mark; sets it without raising OnChange.
    bool Checked() const;
    void SetChecked(bool on);

    // Raised when the user changes the value or the check mark. A change the user makes to the
    // value also sets the check mark, since the date then takes part.
    TNotifyEvent OnChange;
    // Raised when the calendar drops down.
    TNotifyEvent OnDropDown;

    // The inner edit and check box (for the tests and the menus' key handling).
    QDateTimeEdit* Edit() const { return m_edit; }
    QCheckBox* CheckBox() const { return m_checkBox; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showValue();
    void edited(const QDateTime& shown);
    void changed();

    QCheckBox* m_checkBox;
    QDateTimeEdit* m_edit;
    TDateTimeKind m_kind = dtkDate;
    QDateTime m_dateTime;
    bool m_showCheckbox = false;
    bool m_showing = false;  // the edit is being set from the value
};

}  // namespace zv
