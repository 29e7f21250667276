#pragma once

#include <QString>
#include <QStringList>

namespace zv {

// A list as comma text: the items separated by ","; an item that holds a blank, a comma, a
// double quote or a control character is enclosed in double quotes, inner double quotes
// doubled.
QString JoinCommaText(const QStringList& items);

// The items of a comma text. Blanks and control characters around items are skipped, and a
// blank outside double quotes also ends an item; a quoted item ends at its closing quote
// ("" inside stands for one quote). A comma at the very end adds an empty item.
QStringList SplitCommaText(const QString& text);

// Where a double quote opens a quoted run of a strict comma text.
enum class TCommaQuotes {
    Anywhere,   // at any place of an item
    ItemStart,  // only as an item's first character; elsewhere it is a character of the item
};

// The items of a text separated by commas only: blanks belong to the items, and an item in
// double quotes may hold commas ("" in it stands for one quote). An empty text has no item; a
// comma at the end adds an empty one.
QStringList SplitStrictCommaText(const QString& text, TCommaQuotes quotes = TCommaQuotes::Anywhere);

}  // namespace zv
