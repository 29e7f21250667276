#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "foundation/colour_text.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"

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

// The lines of a pick list, each with its item beside its text (null for a line without
// display properties). The items are shared: the field model's list (TPickItems, Item =
// TPickItemEx) reads, changes and replaces its items, while a control that shows the list keeps
// the items it was given (TPickLines, Item = const TPickItemEx) alive for as long as it shows
// them, whatever the field model did with its list meanwhile. Texts compare without case.
template <typename Item>
class TPickEntryList {
public:
    using ItemRef = std::shared_ptr<Item>;

    struct Entry {
        QString text;
        ItemRef item;
    };

    int Count() const { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    const QString& Strings(int index) const { return m_entries.at(static_cast<size_t>(index)).text; }
    // The line's item; null for a line without one.
    Item* Objects(int index) const { return m_entries.at(static_cast<size_t>(index)).item.get(); }
    // The line's item to keep beside the list; null for a line without one.
    const ItemRef& SharedItem(int index) const { return m_entries.at(static_cast<size_t>(index)).item; }
    void Clear() { m_entries.clear(); }
    // The first line equal to the text without case; -1 when there is none.
    int IndexOf(const QString& text) const
    {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].text.compare(text, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        }
        return -1;
    }
    // All texts in order.
    QStringList Texts() const
    {
        QStringList texts;
        texts.reserve(Count());
        for (const Entry& e : m_entries)
            texts.append(e.text);
        return texts;
    }

    std::vector<Entry>& entries() { return m_entries; }
    const std::vector<Entry>& entries() const { return m_entries; }

protected:
    // Sorts the lines in path order (a path right before its descendants), ascending or
    // descending; equal lines keep their order and every line keeps its item.
    void SortByPath(TStringListSortOrder order)
    {
        std::stable_sort(m_entries.begin(), m_entries.end(), [order](const Entry& a, const Entry& b) {
            return order == slsoAscend ? ComparePathTexts(a.text, b.text) < 0 : ComparePathTexts(b.text, a.text) < 0;
        });
    }

    std::vector<Entry> m_entries;
};

}  // namespace zv
