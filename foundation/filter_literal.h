#pragma once

#include <optional>

#include <QString>
#include <QStringView>

namespace zv {

// String literals of client-side filter texts, the ones a dataset's filter reads
// (TFilterExpression) and the record-rights filter is written in: enclosed in apostrophes, an
// apostrophe inside doubled, every other character as it stands. There is no backslash
// escape, whatever the database engine: a filter text never reaches an engine as SQL.

// The literal of the text.
QString FilterStringLiteral(const QString& text);

// Reads the literal whose opening apostrophe stands at `start` in `text`: its value, with
// `end` set to the position after the closing apostrophe; nullopt when it is not closed.
std::optional<QString> ReadFilterStringLiteral(QStringView text, qsizetype start, qsizetype& end);

}  // namespace zv
