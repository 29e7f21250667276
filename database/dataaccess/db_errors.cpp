#include "database/dataaccess/db_errors.h"

#include <QRegularExpression>

#include "foundation/res_text.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDaTableError, "Fehler beim Zugriff auf die Tabelle \"%s\": %s");
ZV_RESTEXT(rsDaStatementError, "Fehler beim Ausführen von \"%s…\": %s");

constexpr int kHeadLength = 40;

}  // namespace

QString EngineTextWithoutStatement(const QString& engineText)
{
    // The parts where engines quote the statement from the point of an error onward, which may
    // hold a literal (a key, a password): MySQL "near '…' at line n", SQLite "near "…": syntax
    // error" and "unrecognized token: "…"".
    static const QRegularExpression quoted[] = {
        QRegularExpression(QStringLiteral("(near )'.*'( at line \\d+)"), QRegularExpression::DotMatchesEverythingOption),
        QRegularExpression(QStringLiteral("(near )\".*\"(: syntax error)"), QRegularExpression::DotMatchesEverythingOption),
        QRegularExpression(QStringLiteral("(unrecognized token: )\".*\"()"), QRegularExpression::DotMatchesEverythingOption),
    };
    QString text = engineText;
    for (const QRegularExpression& re : quoted)
        text.replace(re, QStringLiteral("\\1…\\2"));
    return text;
}

QString StatementHead(const QString& statement)
{
    QString head;
    bool blank = false;
    for (qsizetype i = 0; i < statement.size() && head.size() < kHeadLength; ++i) {
        const QChar c = statement[i];
        // A literal, a marker, an escape that holds one, or a comment that may quote one.
        if (c == u'\'' || c == u'"' || c == u'?' || c == u':' || c == u'{' || c == u'#' ||
            (c == u'-' && statement.mid(i, 2) == u"--") || (c == u'/' && statement.mid(i, 2) == u"/*"))
            break;
        // A number that begins here, not a digit inside a name.
        const QChar before = i > 0 ? statement[i - 1] : QChar(u' ');
        if (c.isDigit() && !before.isLetterOrNumber() && before != u'_' && before != u'$')
            break;
        if (c.isSpace()) {
            blank = !head.isEmpty();
            continue;
        }
        if (blank)
            head += u' ';
        blank = false;
        head += c;
    }
    return head.left(kHeadLength).trimmed();
}

EDatabaseError EDatabaseError::Described(const QString& table, const QString& statement) const
{
    const QString engineText = EngineTextWithoutStatement(m_engineMessage);
    const QString text = table.isEmpty()
                             ? SafeFormat(LoadResString(rsDaStatementError), {StatementHead(statement), engineText})
                             : SafeFormat(LoadResString(rsDaTableError), {table, engineText});
    EDatabaseError e = WithMessage(text);
    e.m_described = true;
    return e;
}

}  // namespace zv
