/*
 * Turns a pick list entry into its stored line and back, and splits tree paths at the last
 * delimiter. The values of a line are known by position alone, so the line constructor and
 * GetStoredProperties have to keep the same order.
 */
#include "database/pick_item_ex.h"

#include <QStringList>

#include "foundation/comma_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

TPickItemEx::TPickItemEx(const QString& storedProperties)
{
    // The first "=" ends the path; a later one, such as in the hint, stays in the properties.
    const qsizetype eq = storedProperties.indexOf(u'=');
    if (eq < 0) {
        FullPath = storedProperties;
        return;
    }
    FullPath = storedProperties.left(eq);
    const QString properties = storedProperties.mid(eq + 1);
    // An empty property part has no values at all, not one empty value.
    const QStringList values = properties.isEmpty() ? QStringList() : SplitCommaText(properties);
    // The seventh and eighth values may be missing: StrikeOut then stays false and Status 0.
    if (values.size() < 6)
        throw EZeError(SafeFormat(LoadResString(rsPickItemNoProperties), {FullPath}));
    Hint = values.at(5);
    FontColor = StringToColor(values.at(1));
    BackColor = StringToColor(values.at(2));
    Bold = values.at(3) == u"1";
    Italic = values.at(4) == u"1";
    if (values.size() >= 7)
        StrikeOut = values.at(6) == u"1";
    bool ok = false;
    ImageIndex = values.at(0).toInt(&ok);
    if (!ok)
        throw EZeError(SafeFormat(LoadResString(rsPickItemBadImageIndex), {values.at(0)}));
    if (values.size() > 7) {
        // An unreadable status counts as 0, while an unreadable image index raises.
        Status = values.at(7).toInt(&ok);
        if (!ok)
            Status = 0;
    }
}

TPickItemEx::TPickItemEx(const TPickItemEx* copyFrom)
{
    if (copyFrom)
        Assign(*copyFrom);
}

bool TPickItemEx::IsPickItemEx(const QString& storedProperties)
{
    return storedProperties.contains(u'=');
}

bool TPickItemEx::HasExtendedProperties() const
{
    return !Hint.isEmpty() || Bold || Italic || StrikeOut || FontColor != clWindowText || BackColor != clWindow
        || ImageIndex >= 0 || Status > 0;
}

void TPickItemEx::Assign(const TPickItemEx& source)
{
    *this = source;
}

QString TPickItemEx::GetStoredProperties()
{
    // A "=" left in the path would end it too early on reading: "A=B" is stored as "AB".
    FullPath.remove(u'=');
    if (!HasExtendedProperties())
        return FullPath;
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return FullPath + u'='
        + JoinCommaText({QString::number(ImageIndex), ColorToString(FontColor), ColorToString(BackColor), flag(Bold),
                         flag(Italic), Hint, flag(StrikeOut), QString::number(Status)});
}

QString TPickItemEx::Text() const
{
    // Without a delimiter lastIndexOf gives -1, so the text starts at 0; "Kunden\Meier" has it at
    // 6 and gives "Meier".
    return FullPath.mid(FullPath.lastIndexOf(kTreeDelimiter) + 1);
}

void TPickItemEx::SetText(const QString& text)
{
    FullPath = TreePathParent(FullPath) + text;
}

QString TreePathParent(const QString& path)
{
    return path.left(path.lastIndexOf(kTreeDelimiter) + 1);
}

}  // namespace zv
