#pragma once

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include "foundation/res_text.h"

namespace zv {

// Dates and date-times as text, one rule for every caller (INI values, dataset fields, search
// conditions, file and account stamps):
// - written in the locale's day/month/year order with a four-digit year, a time as 24-hour
//   "HH:mm:ss" after one blank;
// - read in the same order with one- or two-digit day and month, two- or four-digit years and an
//   optional time ("H:mm" or "H:mm:ss"); a two-digit year falls in the hundred years that begin
//   fifty years before the current one (in 2026: 1976 to 2075).
// Every function reads the default QLocale at the time of the call; safe on any thread.

ZV_RESTEXT(rsNoValidDate, "\"%s\" ist kein gültiges Datum.");

// The locale's short date format with its year widened to four digits ("dd.MM.yyyy" in German,
// "M/d/yyyy" in US English).
QString DateTextFormat();

// The date as text; empty for an invalid date.
QString DateToText(const QDate& date);
// The time as 24-hour "HH:mm:ss"; empty for an invalid time.
QString TimeToText(const QTime& time);
// The date, one blank and the time as "HH:mm:ss"; empty for an invalid date-time.
QString DateTimeToText(const QDateTime& value);

// The year a two-digit year stands for in `currentYear`: the one in the hundred years from
// `currentYear` - 50 on.
int ExpandTwoDigitYear(int twoDigits, int currentYear);

// Reads a date with an optional time (midnight without one); nullopt when the text is no date
// by the rule above, or names a day or time that does not exist.
std::optional<QDateTime> TryTextToDateTime(const QString& text);
// The date part of TryTextToDateTime.
std::optional<QDate> TryTextToDate(const QString& text);

// As the Try forms; raises EZeError "\"<text>\" ist kein gültiges Datum." when the text does not
// read, never gives a null date.
QDateTime TextToDateTime(const QString& text);
QDate TextToDate(const QString& text);

}  // namespace zv
