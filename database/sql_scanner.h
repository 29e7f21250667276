#pragma once

#include <QString>

namespace zv {

// The clauses of a SELECT statement that the scanner tells apart.
enum class TSqlClause { None, Select, From, Where, GroupBy, Having, Union, Plan, OrderBy, ForUpdate };

enum class TSqlTokenKind {
    End,        // the end of the text
    Clause,     // SELECT, FROM, WHERE, GROUP BY, HAVING, UNION, PLAN, ORDER BY, FOR UPDATE
    TableName,  // a word in a FROM clause, or a name directly followed by "."
    FieldName,  // any other word, or the name after a "."
    Value,      // a quoted text ('...', "...", `...`, [...]) with no dot next to it
    Number,
    Compare,    // a run of "<", "=" and ">"
    Comment,    // /* ... */, // ... or -- ... to the end of the line
    Null,
    IsNull,
    IsNotNull,
    And,
    Or,
    Like,
    Asc,
    Desc,
    Distinct,
    Symbol,     // any other single character: ")", "*", "+", ...
};

struct TSqlToken {
    TSqlTokenKind kind = TSqlTokenKind::End;
    TSqlClause clause = TSqlClause::None;  // kind Clause: which one
    QString text;                          // quotes removed; keywords as written
    qsizetype start = 0;                   // the token's place in the statement: [start, end)
    qsizetype end = 0;
    bool quoted = false;
    bool dotAfter = false;                 // a "." follows directly: the name is qualified
    bool afterComma = false;               // a "," stands between this token and the one before
    int depth = 0;                         // the "(" open before the token (a ")" is inside its own)
};

// How a text is read: as most engines read it, as MySQL reads it (a backslash inside '...' and
// "..." takes the next character as it stands, "#" starts a comment to the line end), or as
// Firebird reads it (q'<...>' quotes a text that may hold the quote character).
enum class TSqlDialect { Standard, MySQL, Firebird };

// Reads an SQL text one token at a time and keeps the clause it is in (the last clause keyword
// read), which decides whether a word is a table or a field name. Blanks, line ends, "(", ","
// and ";" separate tokens and are skipped. A doubled closing quote stands for itself inside a
// quoted text. The dialect decides the quoting and comment rules that differ between engines.
class TSqlScanner {
public:
    explicit TSqlScanner(const QString& sql, TSqlDialect dialect = TSqlDialect::Standard);

    // The next token, comments included.
    TSqlToken Next();
    // The next token that is not a comment.
    TSqlToken NextSignificant();
    // The clause of the last clause keyword read.
    TSqlClause Clause() const { return m_clause; }
    const QString& Text() const { return m_sql; }

    // Reads the rest of a name whose first part is `first` (parts joined with "."); `last`
    // receives the token of the last part.
    QString ReadQualifiedName(const TSqlToken& first, TSqlToken* last = nullptr);

private:
    void skipSeparators();
    QString peekWord(qsizetype& pos) const;
    void readQuoted(TSqlToken& token);
    bool readAlternativeQuoted(TSqlToken& token);
    void readWord(TSqlToken& token);
    bool readComment(TSqlToken& token);

    QString m_sql;
    TSqlDialect m_dialect;
    qsizetype m_pos = 0;
    int m_depth = 0;
    TSqlClause m_clause = TSqlClause::None;
    bool m_afterDot = false;
    bool m_commaSeen = false;
};

}  // namespace zv
