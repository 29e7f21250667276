#include "foundation/filter_literal.h"

namespace zv {

QString FilterStringLiteral(const QString& text)
{
    QString inner = text;
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

std::optional<QString> ReadFilterStringLiteral(QStringView text, qsizetype start, qsizetype& end)
{
    QString value;
    const qsizetype n = text.size();
    qsizetype i = start + 1;
    while (i < n) {
        if (text[i] != u'\'') {
            value += text[i++];
            continue;
        }
        if (i + 1 < n && text[i + 1] == u'\'') {
            value += u'\'';
            i += 2;
            continue;
        }
        end = i + 1;
        return value;
    }
    return std::nullopt;
}

}  // namespace zv
