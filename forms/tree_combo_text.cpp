/*
 * Converts between the box's text and the lines of its pick list, and searches the list for typed
 * text. JoinSelectionLines makes text of a selection, and LinesOfText finds the lines of a text
 * again. For typing, Candidate builds the prefix and AutoSelectItem looks it up; in csDropDownList
 * a successful candidate has to go back through KeepPrefix, or the next character would extend the
 * old prefix.
 */
#include "forms/tree_combo_text.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "forms/pick_tree_building.h"

namespace zv {

namespace {

struct StyleName {
    TComboBoxStyle style;
    const char16_t* name;
};

constexpr std::array<StyleName, 3> kStyleNames{{
    {csDropDown, u"tcsDropDown"},
    {csSimple, u"tcsSimple"},
    {csDropDownList, u"tcsDropDownList"},
}};

// Milliseconds since the system started, as the monotonic clock counts them.
quint32 systemMilliseconds()
{
    using namespace std::chrono;
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

QString TreeComboStyleName(TComboBoxStyle style)
{
    for (const StyleName& entry : kStyleNames) {
        if (entry.style == style)
            return QString::fromUtf16(entry.name);
    }
    return {};
}

std::optional<TComboBoxStyle> TreeComboStyleByName(const QString& name)
{
    for (const StyleName& entry : kStyleNames) {
        if (name == QStringView(entry.name))
            return entry.style;
    }
    return std::nullopt;
}

TSelectionText JoinSelectionLines(const QStringList& lines, const QString& separator, int maxLength)
{
    TSelectionText result;
    bool first = true;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        // A line left out doesn't end the loop: with a limit of 8 and ";", the lines "abcd",
        // "efgh", "xy" give "abcd;xy" and LeftOut 1, since "efgh" would need 9.
        const qsizetype length = result.Text.size() + (first ? 0 : separator.size()) + line.size();
        if (maxLength > 0 && length > maxLength) {
            ++result.LeftOut;
            continue;
        }
        if (!first)
            result.Text += separator;
        result.Text += line;
        first = false;
    }
    return result;
}

std::vector<int> LinesOfText(const TPickLines& lines, const QString& text, const QString& separator,
                             TTreeSelectMode mode)
{
    std::vector<int> marked;
    switch (mode) {
    case TTreeSelectMode::CheckBoxes: {
        const QStringList parts = text.split(separator);
        for (int i = 0; i < lines.Count(); ++i) {
            if (parts.contains(lines.Strings(i), Qt::CaseInsensitive))
                marked.push_back(i);
        }
        return marked;
    }
    case TTreeSelectMode::Rows:
        for (const QString& part : text.split(separator)) {
            const int line = lines.IndexOf(part);
            if (line >= 0)
                marked.push_back(line);
        }
        // Parts come in the order of the text and may repeat, as in 1, 0, 1; unique drops only
        // neighbours, so the sort must come first.
        std::sort(marked.begin(), marked.end());
        marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
        return marked;
    case TTreeSelectMode::Single:
        // The text isn't split here, so a line that itself holds the separator is still found.
        if (const int line = lines.IndexOf(text); line >= 0)
            marked.push_back(line);
        return marked;
    }
    return marked;
}

std::optional<TAutoSelection> AutoSelectItem(const QString& candidate, const TPickLines& lines, TComboBoxStyle style,
                                             int maxLength)
{
    for (int i = 0; i < lines.Count(); ++i) {
        const QString& line = lines.Strings(i);
        if (!line.startsWith(candidate, Qt::CaseInsensitive) || (maxLength > 0 && line.size() > maxLength))
            continue;
        if (style == csDropDownList)
            return TAutoSelection{i, line, 0, 0};
        // What was typed keeps its letter case: "be" against "Berlin" gives "berlin" with 4
        // characters selected from position 2.
        const int rest = int(line.size() - candidate.size());
        return TAutoSelection{i, candidate + line.right(rest), int(candidate.size()), rest};
    }
    return std::nullopt;
}

// Calling an empty std::function throws, so the system clock stands in for it.
TTreeComboSearch::TTreeComboSearch(Clock clock) : m_clock(clock ? std::move(clock) : Clock(systemMilliseconds)) {}

std::optional<QString> TTreeComboSearch::Candidate(TComboBoxStyle style, const QString& boxText, int selStart,
                                                   int selEnd, QChar ch)
{
    if (style == csDropDownList) {
        const quint32 now = m_clock();
        // Unsigned subtraction survives the wrap of the 32-bit count after about 49.7 days: 100 -
        // 4294967196 gives 200.
        if (now - m_lastTime >= kAutoCompleteDelay)
            m_filter.clear();
        // Noted before the test below, so Tab and Esc restart the pause too.
        m_lastTime = now;
    } else {
        m_filter = boxText;
    }
    if (ch.isNull() || ch == u'\t' || ch == QChar(0x1B))
        return std::nullopt;
    // The selected tail is the completion being typed over: "berlin" with 2 to 6 selected and "r"
    // typed gives "ber".
    if (selStart < selEnd)
        return m_filter.left(selStart) + ch;
    return m_filter + ch;
}

}  // namespace zv
