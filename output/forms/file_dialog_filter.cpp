/*
 * Walks the "|" parts in pairs of description and patterns, so a last part without a partner is
 * dropped.
 */
#include "output/forms/file_dialog_filter.h"

#include <QStringList>

namespace zv {

QString QtFileDialogFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
    return filters.join(QStringLiteral(";;"));
}

}  // namespace zv
