/*
 * Holds the dialog's decisions as free functions that work on plain values. VerifyEntry and
 * PickItemCloseCheck judge a text, may trim it in place and put their questions through
 * MessageDlgText. The other functions come in pairs or compare: PeriodPageOf and PeriodValueOf
 * convert a retention number to the page and back, HintToMemoText and HintFromMemoText do the same
 * for a hint, and PickItemPropertiesDiffer tells whether an item needs writing.
 */
#include "forms/form_edit_pick_item_rules.h"

#include "archive/retention_periods.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// Covers the space (32) and everything below it, such as tab and line feed. A no-break space (160)
// does not count.
bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 32;
}

void showError(const QString& text)
{
    MessageDlgText(nullptr, text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

// Anything but Yes counts as a refusal, and No is the default button.
bool askContinue(const ResText& question, int helpContext)
{
    const QString text = LoadResString(question) + u'\n' + LoadResString(rsPickItemContinueAnyway);
    return MessageDlgText(nullptr, text, TMsgDlgType::mtWarning,
                          {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, helpContext, TMsgDlgBtn::mbNo)
           == mrYes;
}

}  // namespace

bool VerifyEntry(const QString&, const QString& path, QString& entry, int fieldSize, bool extended)
{
    if (!entry.isEmpty() && (isBlankOrControl(entry.front()) || isBlankOrControl(entry.back()))) {
        MessageDlgText(nullptr, LoadResString(rsPickItemTrimmed), TMsgDlgType::mtInformation,
                       {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpPickItemGeneral);
        // For "  ab" and a tab, start stops at 2 and end at 4, which leaves "ab". For blanks alone
        // start reaches end and the result is empty. Trimming comes first so that the checks
        // below, including the length, see the final text.
        qsizetype start = 0;
        qsizetype end = entry.size();
        while (start < end && isBlankOrControl(entry[start]))
            ++start;
        while (end > start && isBlankOrControl(entry[end - 1]))
            --end;
        entry = entry.mid(start, end - start);
    }
    if (entry.contains(kTreeDelimiter)) {
        showError(SafeFormat(LoadResString(rsPickItemInvalidChar), {QStringLiteral("\\")}));
        return false;
    }
    if ((entry.contains(u'{') || entry.contains(u'}')) && !askContinue(rsPickItemCurlyBraces, kHelpPickItemGeneral))
        return false;
    if (entry.contains(QStringLiteral("; ")) && !askContinue(rsPickItemMultiSeparator, kHelpPickItemMultiSeparator))
        return false;
    if (extended && entry.contains(u'=')) {
        showError(SafeFormat(LoadResString(rsPickItemInvalidChar), {QStringLiteral("=")}));
        return false;
    }
    if (entry.startsWith(QStringLiteral("(*"))) {
        showError(SafeFormat(LoadResString(rsPickItemInvalidChar), {QStringLiteral("(*")}));
        return false;
    }
    // With a field of 50 and a path of 4 characters, a text of 46 passes and one of 47 is refused.
    // A size of 0 or less turns the check off.
    if (fieldSize > 0 && entry.size() + path.size() > fieldSize) {
        showError(SafeFormat(LoadResString(rsPickItemTooLong), {fieldSize}));
        return false;
    }
    return true;
}

bool PickItemCloseCheck(const QString& fieldName, const QString& parentPath, QString& text, int fieldSize)
{
    if (!VerifyEntry(fieldName, parentPath, text, fieldSize, true))
        return false;
    // Returns at the first placeholder found, so a text with several of them brings up the warning
    // once.
    for (const QChar c : QStringLiteral("_%?*")) {
        if (text.contains(c)) {
            return MessageDlgText(nullptr, LoadResString(rsPickItemWildcards), TMsgDlgType::mtWarning,
                                  {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbIgnore}, 0, TMsgDlgBtn::mbCancel)
                   == mrIgnore;
        }
    }
    return true;
}

TPeriodPage PeriodPageOf(int value, bool periods)
{
    TPeriodPage page;
    if (!periods || value == 10)
        return page;
    // The two special values are tested before the sign, so they are not read as counts. Otherwise
    // negative numbers are days and the rest years: -90 shows 90 days.
    if (value == TRetentionPeriods::kUnlimited)
        page.Checked = TPeriodPage::PeriodInfinity;
    else if (value == TRetentionPeriods::kNoRetention)
        page.Checked = TPeriodPage::PeriodNone;
    else if (value < 0) {
        page.Checked = TPeriodPage::PeriodDays;
        page.Days = -value;
    } else {
        page.Years = value;
    }
    return page;
}

int PeriodValueOf(const TPeriodPage& page, bool periods)
{
    if (!periods)
        return 10;
    switch (page.Checked) {
    case TPeriodPage::PeriodNone:
        return TRetentionPeriods::kNoRetention;
    case TPeriodPage::PeriodDays:
        return -page.Days;
    case TPeriodPage::PeriodYears:
        return page.Years;
    case TPeriodPage::PeriodInfinity:
        return TRetentionPeriods::kUnlimited;
    }
    // Reached only if Checked holds none of the enum's values.
    return 10;
}

QString HintToMemoText(const QString& hint)
{
    return QString(hint).replace(QStringLiteral("#10"), QStringLiteral("\n")).replace(QStringLiteral("#13"), QStringLiteral("\r"));
}

QString HintFromMemoText(const QString& memoText)
{
    // Without this return, the split would give one empty line and the hint would become "#13#10".
    if (memoText.isEmpty())
        return {};
    QStringList lines = memoText.split(u'\n');
    // A final line break ends the last line; it starts no empty one.
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    QString hint;
    for (QString line : lines) {
        // A CR at the end of a line belongs to its line break and is dropped, as the full "#13#10"
        // is added below. A CR inside the line is kept as "#13".
        if (line.endsWith(u'\r'))
            line.chop(1);
        hint += line.replace(u'\r', QStringLiteral("#13")) + QStringLiteral("#13#10");
    }
    return hint;
}

// Compares the status with `warning` because run leaves edited.Status unset. The item's text is
// not compared here; run does that itself.
bool PickItemPropertiesDiffer(const TPickItemEx& item, const TPickItemEx& edited, bool warning)
{
    return item.FontColor != edited.FontColor || item.BackColor != edited.BackColor || item.Bold != edited.Bold
           || item.Italic != edited.Italic || item.StrikeOut != edited.StrikeOut
           || item.ImageIndex != edited.ImageIndex || item.Status != (warning ? 1 : 0) || item.Hint != edited.Hint;
}

}  // namespace zv
