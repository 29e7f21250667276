#pragma once

// A ribbon made of plain widgets: a row of tabs (some of them contextual, shown only while their
// context is active), each tab a row of groups, each group a QToolBar whose window title is the
// caption shown under it. The groups, the quick-access bar and the tab-area bars are tool bars
// below the ribbon's window, so the window's bar manager saves and loads them like any other
// tool bar; hiding a group hides its tool bar. A button before the tabs opens the backstage view
// (the application menu) over the window, and the tab area holds the command search box.
//
// Thread rule: main thread only.

#include <functional>
#include <memory>

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QWidget>

#include "foundation/res_text.h"

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace zv {

ZV_RESTEXT(rsRibbonSearchPlaceholder, "Befehle suchen");
ZV_RESTEXT(rsRibbonApplicationButton, "Datei");

class TBackstageView;

// One page of the ribbon: a row of groups.
class TRibbonTab : public QWidget {
    Q_OBJECT
public:
    TRibbonTab(const QString& caption, bool contextual, QWidget* parent = nullptr);
    ~TRibbonTab() override;

    QString Caption() const;
    bool Contextual() const;

    // Appends a group. The tool bar (named by the caller, e.g. "Start-Suchen") moves into the
    // tab; its window title is the caption shown under it, and the group shows exactly while the
    // tool bar is not hidden.
    void AddGroup(QToolBar* group);
    // The groups in order.
    QList<QToolBar*> Groups() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The command search box: typing lists the commands whose caption holds the text (without case
// and accelerators) in a menu below the box; choosing an entry runs the command itself.
class TRibbonSearchBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TRibbonSearchBox(QWidget* parent = nullptr);
    ~TRibbonSearchBox() override;

    // The most results the menu lists (default 8; below 1 counts as 1).
    void SetDropDownCount(int count);
    int DropDownCount() const;

    // Where the box searches: called at each search for the commands to consider. Separators,
    // hidden commands and commands without a caption are never listed; a command that holds a
    // menu is listed as that menu.
    void SetActions(std::function<QList<QAction*>()> source);

    // Called with the filled result menu before it is cut to DropDownCount and shown; the owner
    // may remove entries.
    std::function<void(QMenu* results, const QString& text)> OnPopulate;

    // Fills the result menu for `text` and shows it below the box when the box is visible and
    // anything was found (an empty text clears it). Typing calls it.
    void Search(const QString& text);
    // The result menu of the last search.
    QMenu* ResultMenu() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

class TRibbon : public QWidget {
    Q_OBJECT
public:
    explicit TRibbon(QWidget* parent);
    ~TRibbon() override;

    // Appends a tab. A contextual tab starts hidden. The first tab shown becomes the active one.
    TRibbonTab* AddTab(const QString& objectName, const QString& caption, bool contextual = false);
    TRibbonTab* Tab(const QString& objectName) const;
    QList<TRibbonTab*> Tabs() const;

    // Shows or hides a tab's button (ordinary tabs too: the window hides those it does not
    // serve); hiding the active tab activates another shown one.
    void SetContextualTabVisible(TRibbonTab* tab, bool visible);
    bool IsTabShown(TRibbonTab* tab) const;
    void HideContextualTabs();

    // Makes a shown tab the active one; a hidden tab or null is ignored.
    void SetActiveTab(TRibbonTab* tab);
    TRibbonTab* ActiveTab() const;

    QToolBar* QuickAccessToolBar() const;    // "Toolbar_QuickAccess_Ribbon"
    QToolBar* TabAreaToolBar() const;        // "ToolbarTabArea"
    QToolBar* TabAreaSearchToolBar() const;  // "ToolbarTabAreaSearch", holds SearchBox()
    TRibbonSearchBox* SearchBox() const;     // "MTabAreaSearch"

    // The application menu and the button before the tabs that opens it.
    TBackstageView* Backstage() const;
    QToolButton* ApplicationButton() const;
    // Shows the backstage view over the whole window and gives it the focus; Escape or the
    // application button closes it again.
    void ShowBackstage();
    void HideBackstage();
    bool IsBackstageShown() const;

signals:
    void ActiveTabChanged(zv::TRibbonTab* tab);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace zv
