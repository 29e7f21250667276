#pragma once

// The text side of the tree combo boxes, without widgets: the styles and their names, the text
// that a selection in the tree gives, the lines that a text marks when the tree opens, and the
// search of typed text in the list.

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace zv {

class TPickLines;

// How the text of a tree combo box is edited: csDropDown and csSimple take typed text and
// complete it from the list; csDropDownList only takes values of the list.
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

// How the drop-down tree selects: one row, several rows, or check boxes.
enum class TTreeSelectMode { Single, Rows, CheckBoxes };

// "tcsDropDown", "tcsSimple" or "tcsDropDownList".
QString TreeComboStyleName(TComboBoxStyle style);
// The style of one of the three names (exact letter case); nullopt for any other text.
std::optional<TComboBoxStyle> TreeComboStyleByName(const QString& name);

// The text of a selection: the lines joined by the separator, empty lines skipped. With a
// maximum length above 0 a line is appended only while the text stays within it; LeftOut counts
// the lines that did not fit (the box beeps once for each).
struct TSelectionText {
    QString Text;
    int LeftOut = 0;
};
TSelectionText JoinSelectionLines(const QStringList& lines, const QString& separator, int maxLength);

// The lines that a box's text marks when its tree opens. Check boxes: every line that equals one
// part of the text split at the separator (without case). Rows: the first line of each part that
// the list holds. Single: the first line equal to the whole text. Each line index once, ascending.
std::vector<int> LinesOfText(const TPickLines& lines, const QString& text, const QString& separator,
                             TTreeSelectMode mode);

// Where typed text found a line: the line, the box's new text and the part of it to select.
struct TAutoSelection {
    int Line = -1;
    QString Text;
    int SelStart = 0;
    int SelLength = 0;
};
// The first line that begins with the candidate (without case) and, with a maximum length above
// 0, is no longer than it: a line that would not fit in the box is left out. The box shows the
// whole line in csDropDownList; otherwise the candidate followed by the rest of the line, the rest
// selected so that typing on replaces it. nullopt when no such line is found.
std::optional<TAutoSelection> AutoSelectItem(const QString& candidate, const TPickLines& lines, TComboBoxStyle style,
                                             int maxLength = 0);

// The typed prefix of a box's search. csDropDown and csSimple search the box's text; csDropDownList
// searches the characters typed within a pause shorter than the delay, since its text is always a
// whole line.
class TTreeComboSearch {
public:
    // Milliseconds since some fixed moment.
    using Clock = std::function<quint32()>;
    static constexpr quint32 kAutoCompleteDelay = 500;

    // Without a clock the search reads the system's monotonic clock.
    explicit TTreeComboSearch(Clock clock = {});

    // The text to search for when the character is typed into a box with the text and the
    // selection [selStart, selEnd): the prefix, cut to the selection start when text is selected,
    // followed by the character. nullopt for Tab, Esc and no character (the character is then
    // typed normally). In csDropDownList the prefix starts afresh after the delay and the time
    // of the character is noted.
    std::optional<QString> Candidate(TComboBoxStyle style, const QString& boxText, int selStart, int selEnd, QChar ch);
    // A csDropDownList search found a line for the candidate: it becomes the prefix.
    void KeepPrefix(const QString& candidate) { m_filter = candidate; }
    const QString& Prefix() const { return m_filter; }

private:
    Clock m_clock;
    QString m_filter;
    quint32 m_lastTime = 0;
};

}  // namespace zv
