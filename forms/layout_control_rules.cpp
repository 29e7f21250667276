/*
 * Supplies the texts, sizes and small decisions needed when layout lines become run-time controls
 * or designer placeholders. Nearly all functions are stateless: they take plain values or a line's
 * description and return a string, number or flag. Hints are built in stages, with a base text
 * first, then additions, then a clean-up of the joined result. Designer hints have a fixed line
 * order, on which the later in-place update relies. Calculation input goes through a
 * recursive-descent reader that yields a number or nothing, whereas a malformed button text raises
 * EZeError.
 */
#include "forms/layout_control_rules.h"

#include <cmath>

#include <QLocale>
#include <QStringList>

#include "database/adaptable_database.h"
#include "database/field_attr.h"
#include "forms/layout_line.h"
#include "forms/ze_lay_control.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

// The field name goes before the bar and the longer text after it: field "name" with text "Name"
// starts as "name|Name (".
ZV_RESTEXT(rsLayFieldHint, "%0:s|%1:s (%2:s %0:s)");
ZV_RESTEXT(rsLayPosition, "%0:s: %1:d, %2:s: %3:d");
ZV_RESTEXT(rsLayKindFieldCaption, "Textfeld mit der Bezeichnung eines Datenfeldes");
ZV_RESTEXT(rsLayKindEditor, "Datenbank-Eingabefeld");
ZV_RESTEXT(rsLayKindFieldText, "Datenbank-Textfeld");
ZV_RESTEXT(rsLayKindGrid, "DB Grid");
ZV_RESTEXT(rsLayKindFreeText, "Einfaches Textfeld");
ZV_RESTEXT(rsLayKindLine, "Linie");
ZV_RESTEXT(rsLayKindGroupBox, "Gruppen-Box");
ZV_RESTEXT(rsLayKindButton, "Maus-Schaltfläche");

namespace {

// Help macros of the help button that old search layouts carried.
const QString kOldHelpCaption = QStringLiteral("{115,Hilfethema ");
const QString kOldHelpMacros[] = {QStringLiteral("{HelpContext:FTIHelp}"), QStringLiteral("{HelpContext:1559}")};
constexpr int kLastBuildWithHelpButton = 567;

// The "label: value" form shared by the designer hints and the macro part of button hints.
QString labelled(const ResText& label, const QString& value)
{
    return LoadResString(label) + QStringLiteral(": ") + value;
}

// n * numerator / 100 rounded to the nearest integer, halves to the even neighbour.
int percentRoundedToEven(int numerator, int n)
{
    // Widened before multiplying, so that a large factor cannot overflow int.
    const qint64 product = qint64(numerator) * n;
    qint64 quotient = product / 100;
    const qint64 remainder = product % 100;
    // 15 at 110 gives 1650: quotient 16 is even, so the half is dropped and 16 stays. 22 at 125
    // gives 2750: quotient 27 is odd, so it becomes 28. This holds for non-negative input only, as
    // a negative remainder never reaches 50.
    if (remainder > 50 || (remainder == 50 && quotient % 2 != 0))
        ++quotient;
    return int(quotient);
}

// A small recursive-descent reader of sums, products, signs and parentheses.
class CalcReader {
public:
    // Text and locale are held by reference, so both must outlive the reader.
    CalcReader(const QString& text, const QLocale& locale) : m_text(text), m_locale(locale) {}

    std::optional<double> read()
    {
        std::optional<double> value = sum();
        skipBlanks();
        // The whole text has to be used up: "2 3" stops after the 2 and gives no value. Results
        // that overflowed to infinity or became NaN are refused as well.
        if (!value || m_pos != m_text.size() || !std::isfinite(*value))
            return std::nullopt;
        return value;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    // Consumes c if it is the next non-blank character. Blanks are skipped even when the answer is
    // false, which does no harm because every caller ignores them anyway.
    bool take(QChar c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Looping instead of recursing on the right keeps subtraction left-associative: 10-4-3 gives
    // 3, not 9. A failed operand empties the value, which ends the loop and is passed up.
    std::optional<double> sum()
    {
        std::optional<double> value = product();
        while (value) {
            if (take(u'+')) {
                const std::optional<double> next = product();
                value = next ? std::optional<double>(*value + *next) : std::nullopt;
            } else if (take(u'-')) {
                const std::optional<double> next = product();
                value = next ? std::optional<double>(*value - *next) : std::nullopt;
            } else {
                break;
            }
        }
        return value;
    }

    // Binds tighter than sum() because sum() takes whole products as operands; 12/4*3 gives 9,
    // from left to right.
    std::optional<double> product()
    {
        std::optional<double> value = factor();
        while (value) {
            if (take(u'*')) {
                const std::optional<double> next = factor();
                value = next ? std::optional<double>(*value * *next) : std::nullopt;
            } else if (take(u'/')) {
                const std::optional<double> next = factor();
                // Division by zero counts as a failure of the whole expression.
                value = next && *next != 0 ? std::optional<double>(*value / *next) : std::nullopt;
            } else {
                break;
            }
        }
        return value;
    }

    // Signs recurse into factor(), so they may be repeated or follow an operator: "--2" is 2 and
    // "2*-3" is -6.
    std::optional<double> factor()
    {
        if (take(u'-')) {
            const std::optional<double> value = factor();
            return value ? std::optional<double>(-*value) : std::nullopt;
        }
        if (take(u'+'))
            return factor();
        if (take(u'(')) {
            const std::optional<double> value = sum();
            // A missing closing parenthesis fails the expression instead of being assumed at the
            // end.
            return value && take(u')') ? value : std::nullopt;
        }
        return number();
    }

    // Collects digits and the locale's separators, then lets the locale judge the whole run. With
    // German settings "1.234,5" gives 1234.5. Exponents are not collected: "1e3" stops at the e,
    // and read() then refuses the rest.
    std::optional<double> number()
    {
        skipBlanks();
        const qsizetype start = m_pos;
        const QChar decimal = m_locale.decimalPoint().at(0);
        const QChar group = m_locale.groupSeparator().at(0);
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (!c.isDigit() && c != decimal && c != group)
                break;
            ++m_pos;
        }
        if (m_pos == start)
            return std::nullopt;
        bool ok = false;
        const double value = m_locale.toDouble(m_text.mid(start, m_pos - start), &ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }

    const QString& m_text;
    const QLocale& m_locale;
    qsizetype m_pos = 0;
};

}  // namespace

QString FieldControlHint(bool searchPanel, const QString& fieldName, const QString& text)
{
    if (searchPanel)
        return fieldName + u'|' + SafeFormat(LoadResString(rsLaySearchFor), {text});
    return SafeFormat(LoadResString(rsLayFieldHint), {fieldName, text, LoadResString(rsLayDataField)});
}

// Joins the two parts and drops one dot where a sentence end meets an addition that starts with a
// dot, as LocalMenuHint() does: "Name." and ". Menu" become "Name. Menu". Only the first double
// dot in the joined text is shortened.
QString FinishControlHint(const QString& hint, const QString& extraHint)
{
    QString result = hint + extraHint;
    const qsizetype at = result.indexOf(QLatin1String(".."));
    if (at >= 0)
        result.remove(at, 1);
    return result;
}

QString LocalMenuHint()
{
    return QStringLiteral(". ") + LoadResString(rsLayLocalMenu);
}

QString CheckBoxCaption(bool searchPanel, const QString& fieldName, const QString& text)
{
    // The standard captions of "usernamecb" and "favoritecb" are the check boxes' captions.
    if (searchPanel && (fieldName == u"username" || fieldName == u"favorite"))
        return FieldCaption(fieldName + QStringLiteral("cb"));
    return text;
}

// In search panels the operator word itself separates the values, with a blank on both sides: "or"
// gives "a or b".
QString MultiSelectSeparatorFor(bool searchPanel, const QString& searchOR)
{
    return searchPanel ? u' ' + searchOR + u' ' : QStringLiteral("; ");
}

// Splits "{12,Save all}Save" into image index 12, hint text "Save all" and caption "Save". Text
// without a leading brace is caption only and leaves the other members at their defaults.
TLayoutButtonText ParseButtonText(const QString& text)
{
    TLayoutButtonText result;
    if (!text.startsWith(u'{')) {
        result.caption = text;
        return result;
    }
    const qsizetype close = text.indexOf(u'}');
    // Without a closing brace everything after the opening one is the image part and the caption
    // stays empty.
    const QString imagePart = close < 0 ? text.mid(1) : text.mid(1, close - 1);
    result.caption = close < 0 ? QString() : text.mid(close + 1);
    // Only the first comma separates, so the hint text may contain more of them.
    const qsizetype comma = imagePart.indexOf(u',');
    const QString indexText = comma < 0 ? imagePart : imagePart.left(comma);
    if (comma >= 0)
        result.hintText = imagePart.mid(comma + 1);
    bool ok = false;
    result.imageIndex = indexText.toInt(&ok);
    // An empty index, as in "{}" or "{,Hint}", raises too.
    if (!ok)
        throw EZeError(SafeFormat(LoadResString(rsNoInteger), {indexText}));
    return result;
}

// The caption must be the raw text, not yet split by ParseButtonText(), because the compared
// prefix includes the opening brace. Build 567 itself still counts as old.
bool IsOldSearchHelpButton(int buildNumber, const QString& caption, const QString& macro)
{
    return buildNumber <= kLastBuildWithHelpButton && caption.startsWith(kOldHelpCaption)
        && (macro == kOldHelpMacros[0] || macro == kOldHelpMacros[1]);
}

QString ButtonHint(const QString& macro, const QString& hintText, bool showHints)
{
    const QString macroHint = labelled(rsLayMacro, macro);
    if (!hintText.isEmpty() && showHints)
        return hintText + u'|' + macroHint;
    return macroHint;
}

QString DesignerKindText(int tag)
{
    if (tag == kTagFieldLabel)
        return LoadResString(rsLayKindFieldCaption);
    if (IsEditorTag(tag))
        return LoadResString(rsLayKindEditor);
    // A range test, so it depends on the numeric order of the tag constants; a tag numbered
    // between these two is described as a line.
    if (tag >= kTagFrame && tag <= kTagRightLine)
        return LoadResString(rsLayKindLine);
    switch (tag) {
    case kTagFieldText:
        return LoadResString(rsLayKindFieldText);
    case kTagGrid:
        return LoadResString(rsLayKindGrid);
    case kTagFreeText:
        return LoadResString(rsLayKindFreeText);
    case kTagGroupBox:
        return LoadResString(rsLayKindGroupBox);
    case kTagButton:
        return LoadResString(rsLayKindButton);
    default:
        return {};
    }
}

bool IsFieldPlaceholderTag(int tag)
{
    return tag == kTagFieldLabel || tag == kTagFieldText || IsEditorTag(tag);
}

// The first four lines have fixed places: type, position, text, field. UpdatedDesignerShortHint()
// replaces them by index, so a change of order here has to be made there too. Messages about
// hidden or missing fields come after them.
QString DesignerHint(const TZeLayControl& d, bool showsField)
{
    QStringList lines;
    lines << labelled(rsLayType, d.CompoType());
    lines << Capitalize(LoadResString(rsLayLeft)) + QStringLiteral(": ") + QString::number(d.Left()) + QStringLiteral(", ")
            + labelled(rsLayTop, QString::number(d.Top()));
    lines << labelled(rsLayText, d.Text());
    if (showsField) {
        lines << labelled(rsLayDBField, d.Table() + u'.' + d.DBFieldName());
        if (!d.Visible())
            lines << SafeFormat(LoadResString(rsLayFieldHidden), {d.DBFieldName()});
        // The "choose a field" entry stands for no field yet, so it is not reported as missing.
        if (d.FieldMissing() && d.DBFieldName().compare(LoadResString(rsLayChooseField), Qt::CaseInsensitive) != 0)
            lines << SafeFormat(LoadResString(rsDbFieldNotFound), {d.DBFieldName()});
    }
    return lines.join(kHintLineBreak);
}

QString UpdatedDesignerShortHint(const QString& shortHint, int left, int top, const QString& fieldName,
                                 const QString& text, const std::optional<TDesignerFieldInfo>& field)
{
    // The pair is replaced before the single carriage return; otherwise each Windows line break
    // would count as two and shift the indexes below.
    QStringList lines = QString(shortHint).replace(QLatin1String("\r\n"), QStringLiteral("\n"))
                            .replace(u'\r', u'\n')
                            .split(u'\n');
    // Guarantees that indexes 1 and 2 exist, even for an empty hint.
    while (lines.size() < 3)
        lines << QString();
    lines[1] = SafeFormat(LoadResString(rsLayPosition), {Capitalize(LoadResString(rsLayLeft)), left,
                                                        Capitalize(LoadResString(rsLayTop)), top});
    if (!text.isEmpty())
        lines[2] = labelled(rsLayText, text);
    if (!fieldName.isEmpty()) {
        // At least three lines exist by now, so one more is enough for index 3.
        if (lines.size() < 4)
            lines << QString();
        lines[3] = labelled(rsLayDBField, QStringLiteral("DOC.") + fieldName);
        // Known field data takes precedence: the field's caption replaces the text line set above.
        if (field) {
            lines[2] = labelled(rsLayCaption, field->caption);
            lines[0] = labelled(rsLayType, EditStyleDescription(field->editStyle));
        }
    }
    return lines.join(kHintLineBreak).trimmed();
}

// Text and input heights scale with the resolution: at 96 pixels per inch 15 becomes 14 and 22
// becomes 21. Frames, group boxes and pictures start at a fixed 150.
int NewDesignerControlHeight(int tag, int monitorPixelsPerInch)
{
    if (tag == kTagFieldLabel || tag == kTagFieldText || tag == kTagFreeText)
        return percentRoundedToEven(15, monitorPixelsPerInch);
    if (tag == kTagFrame || tag == kTagGroupBox || tag == kTagPicture)
        return 150;
    return percentRoundedToEven(22, monitorPixelsPerInch);
}

std::optional<double> EvaluateCalcText(const QString& text)
{
    // A named local, because the reader keeps only a reference to it. As the default locale, it
    // decides which decimal and group separators are accepted.
    const QLocale locale;
    return CalcReader(text, locale).read();
}

}  // namespace zv
