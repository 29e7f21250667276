#pragma once

// What the pick-a-string dialog computes, apart from its window.

#include <QList>
#include <QString>
#include <QStringList>

namespace zv {

// The entries whose lower-case form (user's locale) contains the lower-case filter, in their
// order; all entries for an empty filter.
QStringList FilterStrings(const QStringList& strings, const QString& filter);
// The positions of the entries FilterStrings keeps, in their order.
QList<int> FilterPositions(const QStringList& strings, const QString& filter);

// The text the dialog hands back. With multiple selection: each selected item followed by a
// line break, then the free text when the field is offered, not empty and not one of the
// selected items; the whole trimmed of blanks and line breaks at both ends. Otherwise: the
// selected item, else the free text (empty when the field is not offered).
QString ComposeSelection(const QStringList& selectedItems, bool multiSelect, bool freeTextOffered,
                         const QString& freeText);

}  // namespace zv
