#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QVariant>

#include "database/dataaccess/data_types.h"

namespace zv {

// A client-side filter: column names, =, <>, <, >, <=, >=, LIKE (with % and _), IS [NOT] NULL,
// AND, OR, NOT, parentheses, quoted strings (written by FilterStringLiteral: quotes doubled
// inside, no backslash escape) and numbers.
// A NULL column value makes "<>" true and every other comparison false, so that
// "accessrights <> 'X'" keeps rows without a value.
class TFilterExpression {
public:
    struct Column {
        QString name;
        TFieldType type;
    };

    // Parses a filter text for these columns (names without case). Raises EDatabaseError
    // naming the unknown column or the bad token.
    static std::unique_ptr<TFilterExpression> Parse(const QString& text, const std::vector<Column>& columns,
                                                    bool caseInsensitive = false);
    ~TFilterExpression();

    // Whether a row (one value per column, in column order) passes.
    bool Matches(const QVariant* row) const;

    struct Node;

private:
    TFilterExpression() = default;
    std::unique_ptr<Node> m_root;
    bool m_caseInsensitive = false;
};

}  // namespace zv
