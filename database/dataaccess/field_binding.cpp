/*
 * Keeps one input widget and one data set field in step, in both directions. Data set events reach
 * dataEvent() and lead to load(), which shows the field in the widget. The widget's change signal
 * reaches edited(), which puts a browsing data set into edit mode and stores the widget's value.
 * Both directions set m_loading, so that neither answers changes the other causes. Functions given
 * to setFieldAccess replace the built-in handling by widget class.
 */
#include "database/dataaccess/field_binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace zv {

namespace {

// The widget's property that points back to its binding.
constexpr char kBindingProperty[] = "zvFieldBinding";

}  // namespace

TFieldBinding::TFieldBinding(TDataSet* dataSet, const QString& fieldName, QWidget* widget, QObject* parent)
    : QObject(parent), m_ds(dataSet), m_fieldName(fieldName), m_widget(widget)
{
    m_ds->AddDataLink(this);
    // Lets bindingOf() find the binding from the widget alone. A later binding on the same widget
    // overwrites the entry.
    widget->setProperty(kBindingProperty, QVariant::fromValue<QObject*>(this));
    // textEdited reports only the user's typing. The signals used for the other widgets also fire
    // when load() sets a value, and edited() drops those because m_loading is set.
    if (auto* w = qobject_cast<QLineEdit*>(widget))
        connect(w, &QLineEdit::textEdited, this, &TFieldBinding::edited);
    else if (auto* w = qobject_cast<QPlainTextEdit*>(widget))
        connect(w, &QPlainTextEdit::textChanged, this, &TFieldBinding::edited);
    else if (auto* w = qobject_cast<QTextEdit*>(widget))
        connect(w, &QTextEdit::textChanged, this, &TFieldBinding::edited);
    else if (auto* w = qobject_cast<QCheckBox*>(widget))
        connect(w, &QCheckBox::toggled, this, &TFieldBinding::edited);
    else if (auto* w = qobject_cast<QSpinBox*>(widget))
        connect(w, &QSpinBox::valueChanged, this, &TFieldBinding::edited);
    else if (auto* w = qobject_cast<QDateTimeEdit*>(widget))
        connect(w, &QDateTimeEdit::dateTimeChanged, this, &TFieldBinding::edited);
    else if (auto* w = qobject_cast<QComboBox*>(widget))
        connect(w, &QComboBox::currentTextChanged, this, &TFieldBinding::edited);
    load();
}

TFieldBinding::~TFieldBinding()
{
    if (m_ds)
        m_ds->RemoveDataLink(this);
    // Another binding may have taken the widget over, so the property is cleared only while it
    // still points here.
    if (m_widget && m_widget->property(kBindingProperty).value<QObject*>() == this)
        m_widget->setProperty(kBindingProperty, QVariant());
}

TFieldBinding* TFieldBinding::bindingOf(const QWidget* widget)
{
    return widget ? qobject_cast<TFieldBinding*>(widget->property(kBindingProperty).value<QObject*>()) : nullptr;
}

void TFieldBinding::clearField()
{
    TField* f = field();
    if (!f)
        return;
    // Only an edit started here is cancelled on failure. One that was already open keeps the
    // user's other changes.
    const bool startsEdit = f->DataSet().State() == dsBrowse;
    if (startsEdit)
        f->DataSet().Edit();
    try {
        f->Clear();
    } catch (...) {
        // A refused clear leaves the dataset as it found it.
        if (startsEdit)
            f->DataSet().Cancel();
        throw;
    }
}

TField* TFieldBinding::field() const
{
    // Looked up on each call instead of being kept, so no field pointer is carried over when the
    // data set closes and reopens.
    return m_ds && m_ds->Active() ? m_ds->FindField(m_fieldName) : nullptr;
}

void TFieldBinding::dataSetDestroyed()
{
    // Must come before load(): with no data set, field() returns null and the widget is emptied
    // without calls to the object being destroyed. The destructor then skips RemoveDataLink as
    // well.
    m_ds = nullptr;
    load();
}

void TFieldBinding::load()
{
    if (!m_widget)
        return;
    m_loading = true;
    TField* f = field();
    if (m_customAccess) {
        // `show` also runs when there is no field, so it must accept nullptr.
        if (m_show)
            m_show(f);
    } else if (auto* w = qobject_cast<QLineEdit*>(m_widget)) {
        w->setText(f ? f->DisplayText() : QString());
        // Once a field-shown handler is set, the read-only state is left to it.
        if (!m_fieldShown)
            w->setReadOnly(!f || f->ReadOnly());
    } else if (auto* w = qobject_cast<QPlainTextEdit*>(m_widget)) {
        w->setPlainText(f ? f->AsString() : QString());
    } else if (auto* w = qobject_cast<QTextEdit*>(m_widget)) {
        w->setPlainText(f ? f->AsString() : QString());
    } else if (auto* w = qobject_cast<QCheckBox*>(m_widget)) {
        w->setChecked(f && !f->IsNull() && f->AsBoolean());
    } else if (auto* w = qobject_cast<QSpinBox*>(m_widget)) {
        w->setValue(f ? f->AsInteger() : 0);
    } else if (auto* w = qobject_cast<QDateTimeEdit*>(m_widget)) {
        // The widget cannot be empty, so its minimum date stands for NULL; edited() turns that
        // date back into Clear().
        w->setDateTime(f && !f->IsNull() ? f->AsDateTime() : w->minimumDateTime());
    } else if (auto* w = qobject_cast<QComboBox*>(m_widget)) {
        w->setCurrentText(f ? f->AsString() : QString());
    }
    m_loading = false;
    // m_loading is already off here, so a handler that changes the widget's value can trigger
    // edited() and thus a store.
    if (m_fieldShown)
        m_fieldShown(f);
}

void TFieldBinding::setFieldShownHandler(std::function<void(TField* field)> handler)
{
    m_fieldShown = std::move(handler);
    if (m_fieldShown)
        m_fieldShown(field());
}

void TFieldBinding::setFieldAccess(std::function<void(TField* field)> show, std::function<void(TField& field)> store)
{
    // Stays set even when both functions are empty: without `show` the widget is not filled, and
    // without `store` edits are ignored.
    m_customAccess = true;
    m_show = std::move(show);
    m_store = std::move(store);
    load();
}

void TFieldBinding::edited()
{
    if (m_loading || !m_widget)
        return;
    m_lastError.clear();
    TField* f = field();
    if (!f || (m_customAccess && !m_store))
        return;
    // Events the data set sends during Edit() or the store would otherwise make dataEvent() reload
    // the widget while the user is typing.
    m_loading = true;
    try {
        if (f->DataSet().State() == dsBrowse)
            f->DataSet().Edit();
        if (m_customAccess)
            m_store(*f);
        else if (auto* w = qobject_cast<QLineEdit*>(m_widget))
            f->SetAsString(w->text());
        else if (auto* w = qobject_cast<QPlainTextEdit*>(m_widget))
            f->SetAsString(w->toPlainText());
        else if (auto* w = qobject_cast<QTextEdit*>(m_widget))
            f->SetAsString(w->toPlainText());
        else if (auto* w = qobject_cast<QCheckBox*>(m_widget))
            f->SetAsBoolean(w->isChecked());
        else if (auto* w = qobject_cast<QSpinBox*>(m_widget))
            f->SetAsInteger(w->value());
        else if (auto* w = qobject_cast<QDateTimeEdit*>(m_widget); w && w->dateTime() == w->minimumDateTime())
            f->Clear();
        else if (w)
            f->SetAsDateTime(w->dateTime());
        else if (auto* w = qobject_cast<QComboBox*>(m_widget))
            f->SetAsString(w->currentText());
    } catch (const EZeError& e) {
        // A Qt signal handler must not let an exception out; the form reads lastError.
        m_lastError = e.message();
    }
    m_loading = false;
}

void TFieldBinding::dataEvent(Event event)
{
    if (m_loading)
        return;
    switch (event) {
    case Event::ActiveChanged:
    case Event::DataSetChanged:
    case Event::RecordChanged:
    case Event::Scrolled:
        load();
        break;
    // A change of state alone leaves the shown value as it is, so nothing is reloaded.
    case Event::StateChanged:
        break;
    }
}

}  // namespace zv
