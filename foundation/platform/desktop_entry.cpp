#include "foundation/platform/desktop_entry.h"

#include <QRegularExpression>

namespace zv {

QString DesktopExecArgument(const QString& argument)
{
    static const QRegularExpression reserved(QStringLiteral("[\\s\"'\\\\><~|&;$*?#()`]"));
    QString text = argument;
    text.replace(QLatin1Char('%'), QLatin1String("%%"));
    if (!text.isEmpty() && !text.contains(reserved))
        return text;
    QString quoted;
    for (const QChar c : std::as_const(text)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString DesktopExecLine(const QStringList& arguments)
{
    QStringList parts;
    for (const QString& a : arguments)
        parts << DesktopExecArgument(a);
    return parts.join(QLatin1Char(' '));
}

QString DesktopExecToCommand(const QString& exec)
{
    QString out;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] != QLatin1Char('%') || i + 1 >= exec.size()) {
            out += exec[i];
            continue;
        }
        const QChar code = exec[++i];
        if (code == QLatin1Char('%'))
            out += QLatin1Char('%');
        else if (QStringLiteral("fFuU").contains(code))
            out += QStringLiteral("\"%1\"");
    }
    return out.simplified();
}

QString DesktopEntryValue(QString value)
{
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    value.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return value;
}

}  // namespace zv
