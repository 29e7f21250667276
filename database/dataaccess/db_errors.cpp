#include "database/dataaccess/db_errors.h"

#include "foundation/res_text.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDaTableError, "Fehler beim Zugriff auf die Tabelle \"%s\": %s");
ZV_RESTEXT(rsDaStatementError, "Fehler beim Ausführen von \"%s…\": %s");

constexpr int kHeadLength = 40;

}  // namespace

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
    const QString text = table.isEmpty()
                             ? SafeFormat(LoadResString(rsDaStatementError), {StatementHead(statement), m_engineMessage})
                             : SafeFormat(LoadResString(rsDaTableError), {table, m_engineMessage});
    EDatabaseError e(text, m_kind, m_nativeError);
    e.m_engineMessage = m_engineMessage;
    e.m_described = true;
    return e;
}

}  // namespace zv
