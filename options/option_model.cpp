/*
 * Keeps the dialog's working state in hash tables keyed by control or page name, hidden behind a
 * private struct. Setters insert or replace an entry; getters look the name up and fall back to a
 * default when it is missing. The four typed getters convert what lies in one shared table of
 * QVariant values, so writing a control with one type replaces what another type stored there.
 * Names are not checked here, and no change is announced to anyone.
 */
#include "options/option_model.h"

#include "foundation/files/file_security.h"

namespace zv {

struct TOptionModel::Private {
    QHash<QString, QVariant> values;
    QHash<QString, bool> visible;
    QHash<QString, bool> enabled;
    QHash<QString, bool> modified;
    QHash<QString, QStringList> items;
    QHash<QString, int> subPages;
};

TOptionModel::TOptionModel()
    : d(std::make_unique<Private>())
{
}

// Defined here and not in the header, which only forward-declares Private and TFileSecurity: the
// unique_ptr members need both types complete to delete them.
TOptionModel::~TOptionModel() = default;

bool TOptionModel::Bool(const QString& control) const
{
    return d->values.value(control).toBool();
}

int TOptionModel::Int(const QString& control) const
{
    // A stored text is converted by QVariant: "12" gives 12, a text that is no number gives 0.
    return d->values.value(control).toInt();
}

QString TOptionModel::Text(const QString& control) const
{
    return d->values.value(control).toString();
}

QStringList TOptionModel::List(const QString& control) const
{
    return d->values.value(control).toStringList();
}

void TOptionModel::SetBool(const QString& control, bool value)
{
    d->values.insert(control, value);
}

void TOptionModel::SetInt(const QString& control, int value)
{
    d->values.insert(control, value);
}

void TOptionModel::SetText(const QString& control, const QString& value)
{
    d->values.insert(control, value);
}

void TOptionModel::SetList(const QString& control, const QStringList& value)
{
    d->values.insert(control, value);
}

bool TOptionModel::Contains(const QString& control) const
{
    // Also true for a stored false, 0 or empty text, which the typed getters cannot tell from a
    // missing value.
    return d->values.contains(control);
}

QVariant TOptionModel::Value(const QString& control) const
{
    return d->values.value(control);
}

void TOptionModel::SetValue(const QString& control, const QVariant& value)
{
    d->values.insert(control, value);
}

bool TOptionModel::Visible(const QString& control) const
{
    return d->visible.value(control, true);
}

void TOptionModel::SetVisible(const QString& control, bool visible)
{
    d->visible.insert(control, visible);
}

bool TOptionModel::Enabled(const QString& control) const
{
    return d->enabled.value(control, true);
}

void TOptionModel::SetEnabled(const QString& control, bool enabled)
{
    d->enabled.insert(control, enabled);
}

bool TOptionModel::Modified(const QString& control) const
{
    return d->modified.value(control, false);
}

void TOptionModel::SetModified(const QString& control, bool modified)
{
    d->modified.insert(control, modified);
}

QStringList TOptionModel::Items(const QString& control) const
{
    return d->items.value(control);
}

void TOptionModel::SetItems(const QString& control, const QStringList& items)
{
    d->items.insert(control, items);
}

int TOptionModel::SubPage(const QString& page) const
{
    return d->subPages.value(page, 0);
}

void TOptionModel::SetSubPage(const QString& page, int index)
{
    d->subPages.insert(page, index);
}

}  // namespace zv
