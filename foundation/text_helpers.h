#pragma once

#include <concepts>
#include <vector>

#include <QChar>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

// Markers of the text set. A language file carries them too: the validation marker is the same
// in every language, the codes name the language of the set.
ZV_RESTEXT(rsResourceValidate, "untResStrResourceValidate");
ZV_RESTEXT(rsLanguageCode2, "DE");
ZV_RESTEXT(rsLanguageExt, "DEU");
// A text that should have been a whole number.
ZV_RESTEXT(rsNoInteger, "'%s' ist kein gültiger Integerwert");
// A text that should have been a number with or without decimals.
ZV_RESTEXT(rsNoFloat, "'%s' ist kein gültiger Gleitkommawert");
// A command that needs an archive while none is open.
ZV_RESTEXT(rsNoArchiveOpen, "Es ist kein Archiv geöffnet");
ZV_RESTEXT(rsManualFileName, "Handbuch.pdf");
ZV_RESTEXT(rsOcrEngineCredit,
           "Texterkennung mit <a href=\"https://github.com/tesseract-ocr/tesseract\">Tesseract OCR</a> "
           "(<a href=\"https://www.apache.org/licenses/LICENSE-2.0\">Apache-Lizenz 2.0</a>)");

// General words used by the helpers.
ZV_RESTEXT(rsYes, "ja");
ZV_RESTEXT(rsNo, "nein");
ZV_RESTEXT(rsActivated, "aktiviert");
ZV_RESTEXT(rsDeactivated, "deaktiviert");
ZV_RESTEXT(rsUnknown, "unbekannt");
ZV_RESTEXT(rsQuestionMark, "?");
ZV_RESTEXT(rsAutomatic, "[automatisch]");
ZV_RESTEXT(rsInternalDocument, "(internes Dokument)");

// The languages of the user interface; the current one follows from the loaded three-letter
// code ("DEU", "ENU", "PLK").
enum TProgramLanguage { langUnknown, langDEU, langENU, langPLK };

// Sort direction of path-like lists.
enum TStringListSortOrder { slsoAscend, slsoDescend };

// One argument of SafeFormat: an integer, a floating-point number or a text, as the format
// grammar distinguishes them. "%d", "%u" and "%x" take integers; "%e", "%f", "%g", "%n" and "%m"
// take floating-point numbers (an integer there is a misfit, pass double(n)); "%s" takes texts.
class FormatArg {
public:
    enum class Kind { Integer, Float, Text };

    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    FormatArg(T value) : m_kind(Kind::Integer), m_int(static_cast<qint64>(value)), m_wide(sizeof(T) > 4)
    {
    }
    FormatArg(bool) = delete;  // the grammar has no place for a Boolean: use YesNoText
    FormatArg(double value) : m_kind(Kind::Float), m_float(value) {}
    FormatArg(float value) : m_kind(Kind::Float), m_float(value) {}
    FormatArg(const QString& value) : m_kind(Kind::Text), m_text(value) {}
    FormatArg(QStringView value) : m_kind(Kind::Text), m_text(value.toString()) {}
    FormatArg(QLatin1StringView value) : m_kind(Kind::Text), m_text(value) {}
    FormatArg(const char* utf8) : m_kind(Kind::Text), m_text(QString::fromUtf8(utf8)) {}
    FormatArg(QChar value) : m_kind(Kind::Text), m_text(value) {}
    FormatArg(char value) : m_kind(Kind::Text), m_text(QChar::fromLatin1(value)) {}

    Kind kind() const { return m_kind; }
    qint64 integer() const { return m_int; }
    // True for 64-bit integers: "%x" and "%u" show negative values in 64 bits, not 32.
    bool isWide() const { return m_wide; }
    double floating() const { return m_float; }
    const QString& text() const { return m_text; }

private:
    Kind m_kind;
    qint64 m_int = 0;
    bool m_wide = false;
    double m_float = 0;
    QString m_text;
};

using FormatArgs = std::vector<FormatArg>;

// Fills a format pattern in the grammar the program's texts use:
//   "%" [index ":"] ["-"] [width] ["." precision] type, and "%%" for a percent sign;
//   index, width and precision may be "*" (taken from the next integer argument);
//   types d (precision = minimum digits), u, x (upper-case hex), e, f, g, n (with thousands
//   separators), m (currency), s (precision = maximum characters), case-insensitive.
// An index sets the argument for this and all following placeholders ("%d %d %0:d" of 10, 20
// gives "10 20 10"). Decimal and thousands separators are those of the default QLocale.
// Returns the pattern unchanged when a placeholder is malformed, does not fit its argument or
// lacks one; never throws.
QString SafeFormat(const QString& pattern, const FormatArgs& args = {});

// Like SafeFormat, but reports whether the pattern could be filled; on false `result` is
// untouched.
bool TryFormat(const QString& pattern, const FormatArgs& args, QString& result);

// A question from a pattern: the pattern itself when args is empty (a "%" stays as it is), else
// SafeFormat of it; first letter upper-cased (UpperFirstChar); the text "?" appended unless the
// text is empty or already ends with it.
QString FormatQuestion(const QString& pattern, const FormatArgs& args = {});

// The text with its first character upper-cased; when it starts with "(" or "[" and is longer
// than one character, the second character instead.
QString UpperFirstChar(const QString& text);

// The same as UpperFirstChar.
QString Capitalize(const QString& text);

// Every character with code 0 in the text becomes the given character (extracted texts of
// binary files carry them, and text columns and the word index must not).
void ReplaceNullChars(QString& text, QChar replacement);

// A caption without accelerators: blanks and control characters trimmed at both ends, every
// "&" removed, then the first "..." removed.
QString StripAccelerators(const QString& caption);

// The short part of a "short|long" hint: up to the first "|", or the whole hint without one.
QString GetShortHint(const QString& hint);
// The long part of a "short|long" hint: after the first "|", or the whole hint without one.
QString GetLongHint(const QString& hint);

// The caption with "&" in front of the first occurrence of key (case-sensitive), or in front of
// the whole caption when key does not occur.
QString InsertAccelerator(const QString& caption, const QString& key);

// "<count> <noun>": the singular noun for 1 and -1, the plural noun for every other count.
QString CountWithNoun(int count, const QString& singular, const QString& plural);

// The whole number of a text, as the program reads numbers the user typed: blanks around it
// ignored, an optional sign, then decimal digits. Raises EZeError "'<text>' ist kein gültiger
// Integerwert" for anything else, also for a number beyond the range of int.
int StrToInt(const QString& text);

// The number with the locale's thousands separators and no decimals ("1.234.567").
QString FormatThousands(qint64 value);

// The singular pattern filled with count for 1 and -1, otherwise the plural pattern; counts
// beyond +-999 show thousands separators when the plural's first placeholder is a plain "%d".
QString FormatCountText(qint64 count, const QString& singularPattern, const QString& pluralPattern);

// The caption of a standard column of the document and contact tables (compared without case),
// else the lower-cased name with its first letter upper-cased.
QString FieldCaption(const QString& columnName);

// Compare results for sorting path-like items ("Projekte", "Projekte\2023", "Projekte alt"):
// each item gets a trailing "\" when it has none, then the two are compared case-insensitively
// by the user's locale, so that a parent sorts right before its children.
int ComparePathItemsAscend(const QStringList& list, int index1, int index2);
int ComparePathItemsDescend(const QStringList& list, int index1, int index2);
// The same comparison of two texts (ascending).
int ComparePathTexts(const QString& a, const QString& b);

// Sorts a list of path-like items in place by the comparisons above.
void SortPathItems(QStringList& list, TStringListSortOrder order = slsoAscend);

// The language of a three-letter code: "DEU" langDEU, "ENU" langENU, "PLK" langPLK, else
// langUnknown.
TProgramLanguage ProgramLanguageFromCode(const QString& code);

// The display name of a language code: two-letter codes "DE", "EN", "PL" (exact case) stand for
// "DEU", "ENU", "PLK"; the three-letter codes compare without case. Unknown: `defaultName`.
QString LanguageNameFromCode(const QString& code, const QString& defaultName);

}  // namespace zv
