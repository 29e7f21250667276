#include "foundation/select_string_logic.h"

#include <QLocale>

namespace zv {
namespace {

bool isBlankOrBreak(QChar ch) { return ch.unicode() <= u' '; }

QString trimBlanksAndBreaks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankOrBreak(text.at(start)))
        ++start;
    while (end > start && isBlankOrBreak(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

}  // namespace

QStringList FilterStrings(const QStringList& strings, const QString& filter)
{
    if (filter.isEmpty())
        return strings;
    QStringList shown;
    for (int position : FilterPositions(strings, filter))
        shown.append(strings.at(position));
    return shown;
}

QList<int> FilterPositions(const QStringList& strings, const QString& filter)
{
    const QLocale locale;
    const QString wanted = locale.toLower(filter);
    QList<int> shown;
    for (int i = 0; i < strings.size(); ++i) {
        if (filter.isEmpty() || locale.toLower(strings.at(i)).contains(wanted))
            shown.append(i);
    }
    return shown;
}

QString ComposeSelection(const QStringList& selectedItems, bool multiSelect, bool freeTextOffered,
                         const QString& freeText)
{
    if (!multiSelect) {
        if (!selectedItems.isEmpty())
            return selectedItems.first();
        return freeTextOffered ? freeText : QString();
    }
    QString result;
    for (const QString& item : selectedItems)
        result += item + u'\n';
    // Clicking an item copies it into the free-text field; it must not come back twice.
    if (freeTextOffered && !freeText.isEmpty() && !selectedItems.contains(freeText, Qt::CaseInsensitive))
        result += freeText;
    return trimBlanksAndBreaks(result);
}

}  // namespace zv
