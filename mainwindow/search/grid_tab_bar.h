#pragma once

// The tab row above the main grid: a tab bar whose tabs can be highlighted, with a handler that
// chooses the font and text colour of each tab as it is drawn.
//
// Thread rule: main thread only.

#include <functional>

#include <QColor>
#include <QFont>
#include <QTabBar>

class QStylePainter;

namespace zv {

class TGridTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TGridTabBar(QWidget* parent = nullptr);

    // Marks a tab as highlighted (repainted); nothing for an index out of range.
    void SetTabHighlighted(int index, bool highlighted);
    bool TabHighlighted(int index) const;

    // Called for every tab as it is drawn, with the bar's font and the tab's text colour; the
    // handler may change both.
    std::function<void(int index, QFont& font, QColor& color)> OnDrawTabEx;

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize tabSizeHint(int index) const override;

private:
    void drawBaseLine(QStylePainter& painter, int current);
    void drawTab(QStylePainter& painter, int index);
};

}  // namespace zv
