#pragma once

#include <QChar>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUuid>

#include "foundation/res_text.h"

class QWidget;

namespace zv {

// Time-span words understood by ParseTimeSpanMinutes.
ZV_RESTEXT(rsMinute, "Minute");
ZV_RESTEXT(rsMinutes, "Minuten");
ZV_RESTEXT(rsHour, "Stunde");
ZV_RESTEXT(rsHours, "Stunden");
ZV_RESTEXT(rsDay, "Tag");
ZV_RESTEXT(rsDays, "Tage");
ZV_RESTEXT(rsWeek, "Woche");
ZV_RESTEXT(rsWeeks, "Wochen");
ZV_RESTEXT(rserrInvalidTimeSpan, "\"%s\" ist keine gültige Zeitangabe.");

// True while Ctrl, Shift or Alt is held down.
bool IsCtrlKeyDown();
bool IsShiftKeyDown();
bool IsAltKeyDown();

// Remembers the current tick count and returns it.
quint32 StartDevStopwatch();

// Milliseconds since the last StartDevStopwatch; with `show` a plain message tells the seconds.
quint32 StopDevStopwatch(bool show);

// The application's main window, or null before it exists.
QWidget* MainFormHandle();

// Both texts lower-cased by the user's locale, then compared exactly.
bool SameTextLocale(const QString& a, const QString& b);

// "ja" / "nein"; with `capitalise` the first letter upper-cased.
QString YesNoText(bool value, bool capitalise = false);

// "aktiviert" / "deaktiviert"; with `capitalise` the first letter upper-cased.
QString ActivatedText(bool value, bool capitalise = false);

// The GUID of a document id: the id as first 32-bit part, every other part zero.
QUuid DocIDToGuid(qint32 docId);

// The first 32-bit part of a GUID.
qint32 GuidToDocID(const QUuid& guid);

// The text with `pad` appended until it has at least `length` characters.
QString PadRight(const QString& text, QChar pad, int length);

// The first / last character, or a blank for an empty text.
QChar FirstCharOrBlank(const QString& text);
QChar LastCharOrBlank(const QString& text);

// The item at `index`, or `defaultText` when the index lies outside the list.
QString ListItemOrDefault(const QStringList& list, int index, const QString& defaultText);

// The non-empty texts in order, separated by `separator`.
QString JoinNonEmpty(const QString& separator, const QStringList& texts);

// `left` := the part before the first `separator`, `right` := the rest after it; both empty when
// the separator does not occur.
void SplitAtChar(const QString& text, QChar separator, QString& left, QString& right);

// The parts between every `separator`; empty parts (also at either end) are kept unless
// `skipEmpty`.
QStringList SplitToStringList(const QString& text, QChar separator, bool skipEmpty);

// Sorts the texts in place, without case, by the user's locale.
void SortStrings(QStringList& list);

// Puts the text into a list sorted by SortStrings where that order places it (after the
// entries it sorts equal to), without sorting the list again; a text the list already holds
// (without case) is not added. True when the text was added.
bool InsertSortedString(QStringList& list, const QString& text);

// A control found by its dotted path "Form.Panel.Edit" (names compared without case, blanks
// separate too): the first top-level window of that name, then a direct child widget per further
// part. Null when a part is not found.
QWidget* FindControlByPath(const QString& path);

// A text made safe as an identifier: umlauts and "ß" spelled out, blanks to "-", everything but
// "-", "_", digits and ASCII letters removed, doubled separators folded once; "1" when empty.
QString MakeSafeIdentifier(const QString& text);

// True when the text calls a macro that reads and advances a number or a line
// ("{readidentno", "{readlnfile,+", "{readlnfile,-", "{readadminini,+", "{readadminini,-").
bool ContainsReadMacros(const QString& text);

// True when the text is the "[automatisch]" marker (in the interface language or one of its
// fixed spellings), or with `asPrefix` begins with one; without case.
bool IsAutomaticMarker(const QString& text, bool asPrefix);

// True when the text is the "(internes Dokument)" marker (in the interface language or one of
// its fixed spellings); without case.
bool IsInternalDocumentMarker(const QString& text);

// The size that fits (width, height) into the box keeping its aspect; a smaller size stays as
// it is unless `enlarge`. Halves round to even; a size that cannot be computed gives (0, 0).
QSize FitSizeKeepAspect(int boxWidth, int boxHeight, int width, int height, bool enlarge);

// Minutes of a time span such as "90", "2 Stunden", "3 Tage", "1 Woche", "15 min". Empty: 0.
// An unreadable text gives `defaultMinutes` when it is 1 or more, else raises EZeError
// ""<text>" ist keine gültige Zeitangabe.".
int ParseTimeSpanMinutes(const QString& text, int defaultMinutes);

}  // namespace zv
