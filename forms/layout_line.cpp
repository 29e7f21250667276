#include "forms/layout_line.h"

#include <algorithm>
#include <array>

#include "foundation/comma_text.h"

namespace zv {

namespace {

// The tags of the control kinds outside the editor ranges, and the editor tags that create a
// control.
constexpr std::array kKnownTags{
    kTagOwnerComponent, kTagFieldLabel,
    10, 11, 20, 30, 31, 40, 41, 45, 50, 51, 70, 80, 90, 91,
    kTagFieldText,
    110, 111, 120, 130, 131, 140, 141, 145, 150, 151, 170, 180, 190, 191, 192,
    kTagGrid, kTagFreeText, 520, 521, 522, 523, kTagRightLine, kTagGroupBox, kTagPicture, kTagButton,
};

}  // namespace

bool IsEditorTag(int tag)
{
    return (tag >= 10 && tag <= 99) || (tag >= 110 && tag <= 199);
}

bool IsKnownLayoutTag(int tag)
{
    return std::find(kKnownTags.begin(), kKnownTags.end(), tag) != kKnownTags.end();
}

// A layout line follows the comma-text rules exactly; only the count of positions is its own.
QStringList SplitLayoutLine(const QString& line)
{
    return SplitCommaText(line).mid(0, kLayoutLinePositions);
}

QString JoinLayoutValues(const QStringList& values)
{
    return JoinCommaText(values);
}

}  // namespace zv
