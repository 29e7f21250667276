#include "foundation/comma_text.h"

namespace zv {

namespace {

bool isBlank(QChar ch)
{
    return ch.unicode() >= 1 && ch.unicode() <= ' ';
}

bool needsQuotes(const QString& item)
{
    for (const QChar ch : item) {
        if (ch.unicode() <= ' ' || ch == QLatin1Char(',') || ch == QLatin1Char('"'))
            return true;
    }
    return false;
}

}  // namespace

QString JoinCommaText(const QStringList& items)
{
    QStringList parts;
    parts.reserve(items.size());
    for (const QString& item : items) {
        if (!needsQuotes(item)) {
            parts.append(item);
            continue;
        }
        QString quoted = item;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        parts.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
    }
    return parts.join(QLatin1Char(','));
}

QStringList SplitCommaText(const QString& text)
{
    QStringList items;
    // A NUL ends the text, as it ends the stored string.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    const qsizetype n = nul < 0 ? text.size() : nul;
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isBlank(text.at(i)))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            const qsizetype start = i;
            while (i < n && text.at(i).unicode() > ' ' && text.at(i) != QLatin1Char(','))
                ++i;
            item = text.mid(start, i - start);
        }
        items.append(item);
        skipBlanks();
        if (i < n && text.at(i) == QLatin1Char(',')) {
            if (i + 1 == n)
                items.append(QString());
            ++i;
            skipBlanks();
        }
    }
    return items;
}

QStringList SplitStrictCommaText(const QString& text, TCommaQuotes quotes)
{
    QStringList items;
    QString item;
    bool quoted = false;
    bool itemStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != u'"')
                item += c;
            else if (i + 1 < text.size() && text[i + 1] == u'"')
                item += text[++i];
            else
                quoted = false;
        } else if (c == u'"' && (itemStart || quotes == TCommaQuotes::Anywhere)) {
            quoted = true;
        } else if (c == u',') {
            items << item;
            item.clear();
            itemStart = true;
            continue;
        } else {
            item += c;
        }
        itemStart = false;
    }
    if (!text.isEmpty())
        items << item;
    return items;
}

}  // namespace zv
