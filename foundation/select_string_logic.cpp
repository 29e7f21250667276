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
    const QLocale locale;
    const QString wanted = locale.toLower(filter);
    QStringList shown;
    for (const QString& entry : strings) {
        if (locale.toLower(entry).contains(wanted))
            shown.append(entry);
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
