#pragma once

// The project list of the pick-list benchmarks: 20,000 lines in path order (50 projects, 19
// sections each, 20 lots per section).

#include <QStringList>

#include "foundation/text_helpers.h"

namespace zv::bench {

inline QStringList ProjectLines()
{
    QStringList lines;
    for (int p = 1; p <= 50; ++p) {
        const QString project = QStringLiteral("Projekt %1").arg(p, 3, 10, QChar(u'0'));
        lines.append(project);
        for (int s = 1; s <= 19; ++s) {
            const QString section = project + QStringLiteral("\\Bauabschnitt %1").arg(s, 2, 10, QChar(u'0'));
            lines.append(section);
            for (int l = 1; l <= 20; ++l)
                lines.append(section + QStringLiteral("\\Los %1").arg(l, 2, 10, QChar(u'0')));
        }
    }
    SortPathItems(lines);
    return lines;
}

}  // namespace zv::bench
