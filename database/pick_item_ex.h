#pragma once

#include <QString>

#include "foundation/colour_text.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsPickItemNoProperties, "Die Eigenschaften des Listeneintrags \"%s\" sind unvollständig.");
ZV_RESTEXT(rsPickItemBadImageIndex, "\"%s\" ist keine gültige Bildnummer.");

// The tree delimiter of pick lists: a level separator inside the stored data, never a path of
// the file system.
inline constexpr QChar kTreeDelimiter = u'\\';

// One entry of a pick list with its display properties: image, colours, font styles, hint and
// status. Stored as one line, "path=ImageIndex,FontColor,BackColor,Bold,Italic,Hint,StrikeOut,
// Status", or the path alone when the entry has no properties.
class TPickItemEx {
public:
    QString FullPath;
    QString Hint;  // line breaks kept as the text "#13#10"
    TColor FontColor = clWindowText;
    TColor BackColor = clWindow;
    bool Bold = false;
    bool Italic = false;
    bool StrikeOut = false;
    int ImageIndex = -1;
    int Status = 0;

    // An item with the defaults.
    TPickItemEx() = default;
    // The item of a stored line. Raises EZeError for a line whose property part lacks one of
    // its first six values or holds an unreadable image index or colour.
    explicit TPickItemEx(const QString& storedProperties);
    // A copy of the item, or the defaults for none.
    explicit TPickItemEx(const TPickItemEx* copyFrom);

    // Whether the line is to be read as an item with properties: it contains "=".
    static bool IsPickItemEx(const QString& storedProperties);

    // Any property differs from its default.
    bool HasExtendedProperties() const;
    // Copies all nine fields.
    void Assign(const TPickItemEx& source);
    // The stored line. Removes every "=" from FullPath first (the item keeps the changed path).
    QString GetStoredProperties();

    // The last level of FullPath (all of it without a delimiter).
    QString Text() const;
    // Replaces the last level and keeps the parent part.
    void SetText(const QString& text);
};

// The part of a path up to and including its last "\"; empty without one.
QString TreePathParent(const QString& path);

}  // namespace zv
