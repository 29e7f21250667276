#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "database/dataaccess/dataset.h"

namespace zv {

// Keeps one widget and one field of a dataset in step for forms: the widget shows the field of
// the current record, and a change in the widget puts the dataset into edit state and sets the
// field. Works with QLineEdit, QPlainTextEdit, QTextEdit (plain text), QCheckBox (Boolean),
// QSpinBox (integer), QDateTimeEdit/QDateEdit/QTimeEdit (date-time; the editor's minimum stands
// for an empty field both ways, so it is what a special value text shows) and QComboBox (text);
// any other widget through setFieldAccess.
class TFieldBinding : public QObject, private TDataLink {
    Q_OBJECT
public:
    // When the dataset is destroyed first, the widget is emptied and the binding does nothing more.
    TFieldBinding(TDataSet* dataSet, const QString& fieldName, QWidget* widget, QObject* parent = nullptr);
    ~TFieldBinding() override;

    // Shows the field's value of the current record (empty while the dataset is closed).
    void load();
    // The message of the last value the field refused (the widget keeps what the user typed).
    const QString& lastError() const { return m_lastError; }
    // The bound dataset; null once it was destroyed.
    TDataSet* dataSet() const { return m_ds; }
    const QString& fieldName() const { return m_fieldName; }
    // The bound field of the open dataset; null while the dataset is closed.
    TField* field() const;

    // Empties the field of the current record (the dataset goes into edit state first) and so
    // the widget; nothing while the dataset is closed or has no such field. Raises
    // EDatabaseError when the dataset or the field refuses.
    void clearField();

    // The binding of a widget; null for a widget that is not bound.
    static TFieldBinding* bindingOf(const QWidget* widget);

    // For a line edit that decides its read-only state itself (a box that lets the user only
    // pick a value): called after every load with the field (null while the dataset is closed),
    // and the binding leaves the line edit's read-only state alone. Called once when set.
    void setFieldShownHandler(std::function<void(TField* field)> handler);

    // For a widget whose value is not what its class shows (a label or picture of a field, a
    // list that shows another column than the key it stands for): `show` replaces the class's
    // own showing on every load, with the field (null while the dataset is closed); `store`
    // replaces the class's own storing after the widget signalled a change, with the field of
    // the record, which is in edit state. Either may be empty: a widget without `store` is
    // never stored. Shows the field at once.
    void setFieldAccess(std::function<void(TField* field)> show, std::function<void(TField& field)> store);

private:
    void dataEvent(Event event) override;
    void dataSetDestroyed() override;
    void edited();

    TDataSet* m_ds;
    QString m_fieldName;
    QPointer<QWidget> m_widget;
    bool m_loading = false;
    QString m_lastError;
    std::function<void(TField* field)> m_fieldShown;
    bool m_customAccess = false;
    std::function<void(TField* field)> m_show;
    std::function<void(TField& field)> m_store;
};

}  // namespace zv
