#pragma once

#include <QChar>

namespace zv {

// The character that encloses SQL string literals, process-wide; initially the apostrophe.
// Written on the main thread only (configuration load, scripts); read from every thread.
QChar SqlQuoteChar();

// Replaces the SQL quote character; every literal built afterwards uses it.
void SetSqlQuoteChar(QChar quoteChar);

}  // namespace zv
