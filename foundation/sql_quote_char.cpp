#include "foundation/sql_quote_char.h"

#include <atomic>

namespace zv {

namespace {
std::atomic<char16_t> g_sqlQuoteChar{u'\''};
}  // namespace

QChar SqlQuoteChar()
{
    return QChar(g_sqlQuoteChar.load(std::memory_order_relaxed));
}

void SetSqlQuoteChar(QChar quoteChar)
{
    g_sqlQuoteChar.store(quoteChar.unicode(), std::memory_order_relaxed);
}

}  // namespace zv
