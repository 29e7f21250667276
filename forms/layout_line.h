#pragma once

// The text of one layout line: a comma text of up to 13 positions (class name, tag, left, top,
// width, height, text, source word, field, lookup source, lookup field, transparent, heading),
// and the type numbers ("tags") of the control kinds it describes.

#include <QString>
#include <QStringList>

namespace zv {

// Positions a layout line holds; further ones are read and ignored.
inline constexpr int kLayoutLinePositions = 13;

// Tags of the control kinds that the writer and the panel name; the editors are the ranges
// 10 to 99 (unbound, search panels) and 110 to 199 (bound to a field).
inline constexpr int kTagOwnerComponent = 0;
inline constexpr int kTagFieldLabel = 1;
inline constexpr int kTagFieldText = 101;
inline constexpr int kTagGrid = 201;
inline constexpr int kTagFreeText = 501;
inline constexpr int kTagFrame = 520;
inline constexpr int kTagRightLine = 524;
inline constexpr int kTagGroupBox = 540;
inline constexpr int kTagPicture = 550;
inline constexpr int kTagButton = 602;

// True for the editor tags 10 to 99 and 110 to 199.
bool IsEditorTag(int tag);
// True for a tag that stands for a control kind (0 included); a line with any other tag
// creates nothing.
bool IsKnownLayoutTag(int tag);

// The positions of a layout line, at most 13: blanks and control characters before and around
// commas are skipped, a position in double quotes runs to its closing quote ("" inside is one
// quote), an unquoted blank ends a position, two commas give an empty position. A comma at the
// very end gives an empty last position, which reads as an absent one.
QStringList SplitLayoutLine(const QString& line);

// The values joined by commas; a value holding a blank, a control character, a comma or a
// double quote is written in double quotes with its quotes doubled.
QString JoinLayoutValues(const QStringList& values);

}  // namespace zv
