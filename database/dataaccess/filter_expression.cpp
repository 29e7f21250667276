#include "database/dataaccess/filter_expression.h"

#include <QRegularExpression>

#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "foundation/filter_literal.h"
#include "foundation/res_text.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDaFilterBadChar, "Ungültiges Zeichen \"%1\" im Filter \"%2\".");
ZV_RESTEXT(rsDaFilterSyntax, "Syntaxfehler im Filter \"%1\" bei \"%2\".");
ZV_RESTEXT(rsDaFilterUnknownField, "Feld \"%1\" im Filter \"%2\" nicht gefunden.");

enum class Tok { Ident, String, Number, Op, LParen, RParen, End };

struct Token {
    Tok kind;
    QString text;
    QVariant value;
};

bool isKeyword(const Token& t, const char16_t* word)
{
    return t.kind == Tok::Ident && t.text.compare(QStringView(word), Qt::CaseInsensitive) == 0;
}

}  // namespace

struct TFilterExpression::Node {
    enum class Kind { Or, And, Not, Compare, Like, IsNull };
    Kind kind;
    std::unique_ptr<Node> left, right;
    // comparisons
    QString op;
    int leftColumn = -1, rightColumn = -1;
    QVariant leftValue, rightValue;
    TFieldType leftType = ftUnknown, rightType = ftUnknown;
    bool negate = false;
    QRegularExpression like;
};

namespace {

class Parser {
public:
    Parser(const QString& text, const std::vector<TFilterExpression::Column>& columns, bool ci)
        : m_text(text), m_columns(columns), m_ci(ci)
    {
        tokenize();
    }

    std::unique_ptr<TFilterExpression::Node> parse()
    {
        auto node = parseOr();
        if (peek().kind != Tok::End)
            syntax();
        return node;
    }

private:
    using Node = TFilterExpression::Node;

    void tokenize()
    {
        const qsizetype n = m_text.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = m_text[i];
            if (c.isSpace()) {
                ++i;
            } else if (c == u'(') {
                m_tokens.push_back({Tok::LParen, QStringLiteral("("), {}});
                ++i;
            } else if (c == u')') {
                m_tokens.push_back({Tok::RParen, QStringLiteral(")"), {}});
                ++i;
            } else if (c == u'\'') {
                qsizetype end = i;
                const std::optional<QString> s = ReadFilterStringLiteral(m_text, i, end);
                if (!s)
                    throw EDatabaseError(LoadResString(rsDaFilterSyntax).arg(m_text, m_text.mid(i)));
                m_tokens.push_back({Tok::String, m_text.mid(i, end - i), *s});
                i = end;
            } else if (c.isDigit() || (c == u'-' && i + 1 < n && m_text[i + 1].isDigit())) {
                qsizetype j = i + 1;
                while (j < n && (m_text[j].isDigit() || m_text[j] == u'.'))
                    ++j;
                const QString num = m_text.mid(i, j - i);
                bool ok = false;
                QVariant v;
                if (num.contains(u'.'))
                    v = num.toDouble(&ok);
                else
                    v = num.toLongLong(&ok);
                if (!ok)
                    throw EDatabaseError(LoadResString(rsDaFilterBadChar).arg(num, m_text));
                m_tokens.push_back({Tok::Number, num, v});
                i = j;
            } else if (c.isLetter() || c == u'_') {
                qsizetype j = i;
                while (j < n && (m_text[j].isLetterOrNumber() || m_text[j] == u'_' || m_text[j] == u'.'))
                    ++j;
                m_tokens.push_back({Tok::Ident, m_text.mid(i, j - i), {}});
                i = j;
            } else if (c == u'[' || c == u'"') {
                const QChar close = c == u'[' ? u']' : u'"';
                const qsizetype j = m_text.indexOf(close, i + 1);
                if (j < 0)
                    throw EDatabaseError(LoadResString(rsDaFilterSyntax).arg(m_text, m_text.mid(i)));
                m_tokens.push_back({Tok::Ident, m_text.mid(i + 1, j - i - 1), QVariant(true)});
                i = j + 1;
            } else if (c == u'<' || c == u'>' || c == u'=' || c == u'!') {
                QString op(c);
                qsizetype len = 1;
                if (i + 1 < n && (m_text[i + 1] == u'=' || (c == u'<' && m_text[i + 1] == u'>'))) {
                    op += m_text[i + 1];
                    len = 2;
                }
                if (op == u"!" || op == u"==")
                    throw EDatabaseError(LoadResString(rsDaFilterBadChar).arg(op, m_text));
                if (op == u"!=")
                    op = QStringLiteral("<>");
                i += len;
                m_tokens.push_back({Tok::Op, op, {}});
            } else {
                throw EDatabaseError(LoadResString(rsDaFilterBadChar).arg(QString(c), m_text));
            }
        }
        m_tokens.push_back({Tok::End, QString(), {}});
    }

    const Token& peek() const { return m_tokens[m_pos]; }
    const Token& take() { return m_tokens[m_pos++]; }

    [[noreturn]] void syntax() const
    {
        const QString at = peek().kind == Tok::End ? QStringLiteral("Ende") : peek().text;
        throw EDatabaseError(LoadResString(rsDaFilterSyntax).arg(m_text, at));
    }

    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (isKeyword(peek(), u"OR")) {
            take();
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::Or;
            node->left = std::move(left);
            node->right = parseAnd();
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (isKeyword(peek(), u"AND")) {
            take();
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::And;
            node->left = std::move(left);
            node->right = parseNot();
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Node> parseNot()
    {
        if (isKeyword(peek(), u"NOT")) {
            take();
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::Not;
            node->left = parseNot();
            return node;
        }
        if (peek().kind == Tok::LParen) {
            take();
            auto inner = parseOr();
            if (peek().kind != Tok::RParen)
                syntax();
            take();
            return inner;
        }
        return parseComparison();
    }

    // Reads a column name or a literal.
    void operand(int& column, QVariant& value, TFieldType& type)
    {
        const Token& t = peek();
        if (t.kind == Tok::String || t.kind == Tok::Number) {
            value = t.value;
            take();
            return;
        }
        if (t.kind == Tok::Ident && !isKeyword(t, u"AND") && !isKeyword(t, u"OR") && !isKeyword(t, u"NOT") &&
            !isKeyword(t, u"LIKE") && !isKeyword(t, u"IS")) {
            if (isKeyword(t, u"NULL") && !t.value.isValid()) {
                take();
                return;
            }
            for (size_t i = 0; i < m_columns.size(); ++i)
                if (m_columns[i].name.compare(t.text, Qt::CaseInsensitive) == 0) {
                    column = static_cast<int>(i);
                    type = m_columns[i].type;
                    take();
                    return;
                }
            throw EDatabaseError(LoadResString(rsDaFilterUnknownField).arg(t.text, m_text));
        }
        syntax();
    }

    std::unique_ptr<Node> parseComparison()
    {
        auto node = std::make_unique<Node>();
        operand(node->leftColumn, node->leftValue, node->leftType);
        if (isKeyword(peek(), u"IS")) {
            take();
            node->kind = Node::Kind::IsNull;
            if (isKeyword(peek(), u"NOT")) {
                take();
                node->negate = true;
            }
            if (!isKeyword(peek(), u"NULL"))
                syntax();
            take();
            return node;
        }
        if (isKeyword(peek(), u"NOT")) {
            take();
            node->negate = true;
            if (!isKeyword(peek(), u"LIKE"))
                syntax();
        }
        if (isKeyword(peek(), u"LIKE")) {
            take();
            node->kind = Node::Kind::Like;
            if (peek().kind != Tok::String)
                syntax();
            QString re;
            for (const QChar ch : take().value.toString()) {
                if (ch == u'%')
                    re += QStringLiteral(".*");
                else if (ch == u'_')
                    re += u'.';
                else
                    re += QRegularExpression::escape(QString(ch));
            }
            node->like = QRegularExpression(
                QRegularExpression::anchoredPattern(re),
                (m_ci ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption) |
                    QRegularExpression::DotMatchesEverythingOption);
            return node;
        }
        if (peek().kind != Tok::Op)
            syntax();
        node->kind = Node::Kind::Compare;
        node->op = take().text;
        operand(node->rightColumn, node->rightValue, node->rightType);
        return node;
    }

    QString m_text;
    const std::vector<TFilterExpression::Column>& m_columns;
    bool m_ci;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

bool isNumber(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::Double;
}

// -1, 0, 1 for two non-NULL values, comparing numbers as numbers and dates as dates.
int compareValues(const QVariant& a, const QVariant& b, bool ci)
{
    if (isNumber(a) || isNumber(b)) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA);
        const double y = b.toDouble(&okB);
        if (okA && okB)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.typeId() == QMetaType::QDateTime ? a.toDateTime() : ParseSqlDateTime(a.toString());
        const QDateTime y = b.typeId() == QMetaType::QDateTime ? b.toDateTime() : ParseSqlDateTime(b.toString());
        if (x.isValid() && y.isValid())
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool) {
        auto truth = [](const QVariant& v) {
            if (v.typeId() == QMetaType::Bool)
                return v.toBool();
            const QString s = v.toString().trimmed().toUpper();
            return s == u"T" || s == u"TRUE" || s == u"1" || s == u"J" || s == u"Y";
        };
        return int(truth(a)) - int(truth(b));
    }
    const int c = a.toString().compare(b.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool evaluate(const TFilterExpression::Node& n, const QVariant* row, bool ci)
{
    using Kind = TFilterExpression::Node::Kind;
    auto valueOf = [row](int column, const QVariant& literal) -> const QVariant& {
        return column >= 0 ? row[column] : literal;
    };
    switch (n.kind) {
    case Kind::Or: return evaluate(*n.left, row, ci) || evaluate(*n.right, row, ci);
    case Kind::And: return evaluate(*n.left, row, ci) && evaluate(*n.right, row, ci);
    case Kind::Not: return !evaluate(*n.left, row, ci);
    case Kind::IsNull: return valueOf(n.leftColumn, n.leftValue).isNull() != n.negate;
    case Kind::Like: {
        const QVariant& v = valueOf(n.leftColumn, n.leftValue);
        if (v.isNull())
            return false;
        return n.like.match(v.toString()).hasMatch() != n.negate;
    }
    case Kind::Compare: {
        const QVariant& a = valueOf(n.leftColumn, n.leftValue);
        const QVariant& b = valueOf(n.rightColumn, n.rightValue);
        if (a.isNull() || b.isNull())
            return n.op == u"<>" && a.isNull() != b.isNull();
        const int c = compareValues(a, b, ci);
        if (n.op == u"=") return c == 0;
        if (n.op == u"<>") return c != 0;
        if (n.op == u"<") return c < 0;
        if (n.op == u">") return c > 0;
        if (n.op == u"<=") return c <= 0;
        return c >= 0;
    }
    }
    return false;
}

}  // namespace

TFilterExpression::~TFilterExpression() = default;

std::unique_ptr<TFilterExpression> TFilterExpression::Parse(const QString& text, const std::vector<Column>& columns,
                                                            bool caseInsensitive)
{
    std::unique_ptr<TFilterExpression> expr(new TFilterExpression);
    expr->m_caseInsensitive = caseInsensitive;
    expr->m_root = Parser(text, columns, caseInsensitive).parse();
    return expr;
}

bool TFilterExpression::Matches(const QVariant* row) const
{
    return evaluate(*m_root, row, m_caseInsensitive);
}

}  // namespace zv
