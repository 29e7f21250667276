/*
 * Turns what a user typed into a search field into an SQL condition for that field.
 * FormatSearchStrForField splits the text at the OR word and hands each alternative to
 * FormatSearchStrPart, which takes off the marker characters in a fixed order, handles the words
 * for empty and filled fields, and then builds the comparison by the field's type. An empty result
 * means "no condition" throughout, and callers must leave it out of the statement. Text that is no
 * number, or holds a NUL, is reported to the user and gives an empty result as well.
 */
#include "database/search_to_sql.h"

#include <algorithm>
#include <cmath>

#include <QLocale>
#include <QUuid>

#include "database/custom_ze_database.h"
#include "database/dataaccess/dataset.h"
#include "database/letter_codes.h"
#include "database/sql_helpers.h"
#include "foundation/settings/configuration.h"
#include "foundation/date_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// Memo types are kept apart because they get a plain substring search, without search mode or
// field size.
bool isPlainStringType(TFieldType type)
{
    return IsStringType(type) && !IsMemoType(type);
}

bool isFloatSearchType(TFieldType type)
{
    return type == ftFloat || type == ftSingle || type == ftExtended;
}

// How one alternative compares: the operators flip when the alternative is negated.
struct Comparison {
    bool negated = false;
    QString eq() const { return negated ? QStringLiteral(" != ") : QStringLiteral(" = "); }
    QString like() const { return negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE "); }
    // Negating "a OR b" gives "not a AND not b", so the connective has to flip together with the
    // operators.
    QString join() const { return negated ? QStringLiteral(" AND ") : QStringLiteral(" OR "); }
};

// A multi-select field holds "a; b; c": a value may stand first, inside or last.
QString multiSelectCondition(const QString& f, TSearchMode mode, bool wholeValue, const QString& plain,
                             const QString& pattern, const Comparison& cmp, TDBDriver driver)
{
    // Both texts arrive already escaped: plain for comparisons with "=", pattern for LIKE.
    const auto lit = [driver](const QString& s) { return QuotedSqlStr(s, driver); };
    QString first;
    QString other;
    switch (mode) {
    case smExact:
        first = f + cmp.eq() + lit(plain);
        other = f + cmp.like() + lit(QStringLiteral("%; ") + pattern);
        break;
    // For "ab" this gives LIKE 'ab%' for the first value and LIKE '%; ab%' for a later one, so
    // "abc; x" and "x; abc" match, but "xab" does not.
    case smBeginsWith:
        first = f + cmp.like() + lit(pattern + u'%');
        other = f + cmp.like() + lit(QStringLiteral("%; ") + pattern + u'%');
        break;
    case smContains:
        // A pattern open on both sides finds the value at each position, so one comparison is
        // enough and wholeValue changes nothing.
        return f + cmp.like() + lit(u'%' + pattern + u'%');
    case smEndsWith:
        // The first form finds the text at the end of the field, the other at the end of a value
        // that has a successor: "xab; c" matches '%ab; %'.
        first = f + cmp.like() + lit(u'%' + pattern);
        other = f + cmp.like() + lit(u'%' + pattern + QStringLiteral("; %"));
        break;
    }
    // The text is then compared with the field as a whole, without looking for it behind a
    // separator.
    if (wholeValue)
        return first;
    return u'(' + first + cmp.join() + other + u')';
}

QString stringCondition(const QString& f, TSearchMode mode, QString plain, QString pattern, const Comparison& cmp,
                        TDBDriver driver)
{
    QString column = f;
    if (driver == dbdFBSrv) {
        // Firebird compares with case; both sides go to upper case.
        const QLocale locale;
        plain = locale.toUpper(plain);
        pattern = locale.toUpper(pattern);
        column = QStringLiteral("UPPER(") + f + u')';
    }
    const auto lit = [driver](const QString& s) { return QuotedSqlStr(s, driver); };
    switch (mode) {
    case smExact:
        // "=" would take a wildcard literally, so an exact search with one needs LIKE; having no
        // open ends, the pattern must still cover the whole field.
        if (ContainsLikeWildcard(plain))
            return column + cmp.like() + lit(pattern);
        return column + cmp.eq() + lit(plain);
    case smBeginsWith:
        return column + cmp.like() + lit(pattern + u'%');
    case smContains:
        return column + cmp.like() + lit(u'%' + pattern + u'%');
    case smEndsWith:
        return column + cmp.like() + lit(u'%' + pattern);
    }
    return {};
}

// Only shows the message; the caller then returns an empty condition, and this alternative does
// not take part in the search.
void reportNoNumber(const QString& fieldName, const QString& text)
{
    ShowErrorMessage(SafeFormat(LoadResString(rsSearchNoNumber), {fieldName, text}));
}

// A GUID in text form, with or without braces; the all-zero GUID is one too.
bool isGuidText(const QString& text)
{
    // fromString gives the null GUID both for unreadable text and for the all-zero GUID, so the
    // latter is recognised by comparing its text. Braces are added first because toString writes
    // them.
    const QString braced = text.startsWith(u'{') ? text : u'{' + text + u'}';
    return !QUuid::fromString(braced).isNull() || braced == QUuid().toString();
}

}  // namespace

TSearchGrammar TSearchGrammar::Current()
{
    TSearchGrammar grammar;
    // Without a configuration the grammar keeps the values it was constructed with.
    if (const TConfiguration* cfg = Configuration()) {
        grammar.OrWord = cfg->SearchOR;
        grammar.ExactChar = cfg->SearchExactChar;
        grammar.DefaultMode = cfg->DefaultSearchMode;
    }
    return grammar;
}

TSearchTarget SearchTargetOf(const TCustomZeDatabase& database)
{
    TSearchTarget target;
    target.Driver = database.DBDriver();
    // Captures the database by reference, so the target must not be used after the database is
    // gone.
    target.GuidCondition = [&database](const QString& fieldName, const QString& guidText) {
        return database.FormatGuidSearchStr(fieldName, guidText);
    };
    return target;
}

QString FormatSearchStrPart(const TSearchTarget& target, const TField& field, const QString& text, bool multiSelect,
                            bool ignoreFalseBoolean, const TSearchGrammar& grammar)
{
    QString t = text;
    if (t.isEmpty())
        return {};
    const QString& f = field.FieldName();
    const TDBDriver driver = target.Driver;
    // A NUL would end the statement early in an engine's C interface.
    if (t.contains(QChar(0))) {
        ShowErrorMessage(SafeFormat(LoadResString(rsSearchBadChar), {f}));
        return {};
    }
    const TFieldType type = field.DataType();

    bool wholeValue = false;
    // In other fields "^" stays part of the text. It is removed before the exact character is
    // looked for, so that character has to follow it.
    if (multiSelect && t.startsWith(u'^')) {
        wholeValue = true;
        t.remove(0, 1);
    }

    // Each exact character closes one end of the pattern. Starting from smContains, one in front
    // gives smBeginsWith, one behind gives smEndsWith, and both lead through smBeginsWith to
    // smExact. Inside the text the character has no effect.
    TSearchMode mode = grammar.DefaultMode;
    const QChar x = grammar.ExactChar;
    if (t.contains(x)) {
        if (t.startsWith(x)) {
            t.remove(0, 1);
            if (mode == smContains)
                mode = smBeginsWith;
            else if (mode == smEndsWith)
                mode = smExact;
        }
        if (t.endsWith(x)) {
            t.chop(1);
            if (mode == smBeginsWith)
                mode = smExact;
            else if (mode == smContains)
                mode = smEndsWith;
        }
    }

    // The empty words are taken as typed: replacing special characters by wildcards would
    // turn their brackets into "_".
    const QString typed = t;
    // Special characters as wildcards suit texts only: a date, a number or a GUID would no
    // longer read.
    t = IsStringType(type) ? SearchTextToLikePattern(t) : WildcardsToLike(t);

    const QString emptyWord = LoadResString(rsSearchEmptyWord);
    const QString emptyLiteral = QuotedSqlStr(QString(), driver);
    const bool textField = IsTextField(field);
    // Tested while a leading "!" is still in place, since "!" before the empty word means "filled"
    // and "!%" means "empty". Taking the "!" off earlier would make the two cases
    // indistinguishable.
    if (t == u"%" || typed.compare(u'!' + emptyWord, Qt::CaseInsensitive) == 0) {
        // In text fields an empty string and NULL both count as empty, so both have to be excluded
        // here and both are accepted below; other types know only NULL.
        if (textField)
            return QStringLiteral("(NOT (%1 = %2) AND (%1 IS NOT NULL))").arg(f, emptyLiteral);
        return f + QStringLiteral(" IS NOT NULL");
    }
    if (t == u"!%" || typed.compare(emptyWord, Qt::CaseInsensitive) == 0) {
        if (textField)
            return QStringLiteral("(%1 = %2 OR %1 IS NULL)").arg(f, emptyLiteral);
        return f + QStringLiteral(" IS NULL");
    }

    Comparison cmp;
    if (t.startsWith(u'!')) {
        cmp.negated = true;
        t.remove(0, 1);
    }

    QString condition;
    // A field of one character is compared with "=" alone; search modes and wildcards do not
    // apply. With ignoreFalseBoolean an "F" gives no condition, so a false value does not narrow
    // the search.
    if (isPlainStringType(type) && field.Size() < 2) {
        if (ignoreFalseBoolean && t.compare(u"F", Qt::CaseInsensitive) == 0)
            return {};
        condition = f + cmp.eq() + QuotedSqlStr(t, driver);
    } else if (isPlainStringType(type)) {
        // A value compared with "=" and one inside a LIKE pattern are escaped differently (on
        // MySQL the backslash is LIKE's own escape character).
        QString plain = t;
        EscapeSqlLiteral(plain, false, driver);
        QString pattern = t;
        EscapeSqlLiteral(pattern, true, driver);
        condition = multiSelect ? multiSelectCondition(f, mode, wholeValue, plain, pattern, cmp, driver)
                                : stringCondition(f, mode, plain, pattern, cmp, driver);
    } else if (IsIntegerType(type)) {
        bool ok = false;
        // The number is written anew from its value, so "007" becomes 7 and no typed character
        // reaches the statement. A wildcard or a fraction fails the conversion and is reported.
        const qlonglong number = t.trimmed().toLongLong(&ok);
        if (!ok) {
            reportNoNumber(f, t);
            return {};
        }
        condition = f + cmp.eq() + QString::number(number);
    } else if (isFloatSearchType(type)) {
        const QLocale locale;
        const QString separator = locale.decimalPoint();
        QString s = t.trimmed();
        // Point and comma both serve as the decimal sign: with a German locale "3.5" becomes "3,5"
        // and reads as 3.5. Grouped digits are refused: "1.234,5" becomes "1,234,5", which does
        // not convert.
        if (const qsizetype dot = s.indexOf(u'.'); dot >= 0)
            s.replace(dot, 1, separator);
        if (const qsizetype comma = s.indexOf(u','); comma >= 0)
            s.replace(comma, 1, separator);
        bool ok = false;
        const double number = locale.toDouble(s, &ok);
        // "inf" and "nan" convert, but no engine reads them as numbers.
        if (!ok || !std::isfinite(number)) {
            reportNoNumber(f, t);
            return {};
        }
        // SQL wants a decimal point whatever the user's locale; the shortest form still reads back
        // as the same double.
        condition = f + cmp.eq() + QLocale::c().toString(number, 'g', QLocale::FloatingPointShortest);
    } else if (type == ftBoolean) {
        condition = f + QStringLiteral(" = ") +
                    QuotedSqlStr(field.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False"), driver);
    } else if (IsDateTimeType(type)) {
        // A half-open range finds each time of the day: 5 March gives at or after 5 March 00:00
        // and before 6 March 00:00. "=" would find midnight only.
        const QDate date = TextToDate(t);
        const QDate next = date.addDays(1);
        // The last day a date text can name has no following day to compare with.
        condition = next.year() > 9999
                        ? QStringLiteral("(%1>=%2)").arg(f, SqlDateLiteral(date.startOfDay()))
                        : QStringLiteral("(%1>=%2 AND %1<%3)")
                              .arg(f, SqlDateLiteral(date.startOfDay()), SqlDateLiteral(next.startOfDay()));
        // The range can consist of two comparisons, so it is negated as a whole instead of by
        // flipping operators.
        if (cmp.negated)
            condition = QStringLiteral("NOT ") + condition;
    } else if (IsMemoType(type)) {
        // Memo text is searched for the pattern at any position, whatever mode was worked out
        // above.
        QString pattern = t;
        EscapeSqlLiteral(pattern, true, driver);
        condition = f + cmp.like() + QuotedSqlStr(u'%' + pattern + u'%', driver);
    } else if (type == ftGuid) {
        // Text that is no GUID gives no condition and no message; the same holds when the target
        // has no function to build one.
        if (!isGuidText(t) || !target.GuidCondition)
            return {};
        condition = target.GuidCondition(f, t);
    } else {
        return {};
    }
    // The added wildcards can meet one that was typed: "%abc" in a contains search gives '%%abc%',
    // which becomes '%abc%'.
    condition.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return condition;
}

QString FormatSearchStrForField(const TSearchTarget& target, const TField& field, const QString& text,
                                bool multiSelect, bool ignoreFalseBoolean, const TSearchGrammar& grammar)
{
    // The blanks belong to the separator, so the OR word inside a longer word does not split the
    // text. The comparison is case-sensitive.
    const QString separator = u' ' + grammar.OrWord + u' ';
    if (!text.contains(separator))
        return FormatSearchStrPart(target, field, text, multiSelect, ignoreFalseBoolean, grammar);

    QString rest = text;
    QString result;
    qsizetype at;
    // With "OR" as the word, "a OR b" gives "((condition a) OR (condition b))". Markers apply per
    // alternative, so "!a OR b" negates only the first.
    while ((at = rest.indexOf(separator)) >= 0) {
        const QString condition =
            FormatSearchStrPart(target, field, rest.left(at), multiSelect, ignoreFalseBoolean, grammar);
        if (!condition.isEmpty())
            result += u'(' + condition + QStringLiteral(") OR ");
        rest.remove(0, at + separator.size());
    }
    const QString last = FormatSearchStrPart(target, field, rest, multiSelect, ignoreFalseBoolean, grammar);
    if (!last.isEmpty())
        result += u'(' + last + u')';
    // When the last alternative gave nothing, the connective of the one before it is left over;
    // its four characters are cut off.
    if (result.endsWith(QStringLiteral(" OR ")))
        result.chop(4);
    // The outer parentheses keep the ORs together when the caller joins the result with other
    // conditions. With no usable alternative it stays empty instead of becoming "()".
    if (!result.isEmpty())
        result = u'(' + result + u')';
    return result;
}

QString FormatSearchStrForField(const TCustomZeDatabase& database, const TField& field, const QString& text,
                                bool multiSelect, bool ignoreFalseBoolean)
{
    // The temporary target lives until this call returns, so its reference to the database stays
    // valid.
    return FormatSearchStrForField(SearchTargetOf(database), field, text, multiSelect, ignoreFalseBoolean);
}

}  // namespace zv
