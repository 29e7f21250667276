#pragma once

// The bar manager of a form: its tool bars and menus ("bars") and their named actions
// ("items"), the designed arrangement to return to, and the layout as INI sections.
//
// Layout sections, for a form "F" and a manager "M":
//   [F.M]        BarCount, MainWindowState (QMainWindow::saveState in Base64)
//   [F.M.<bar>]  Name, Caption, Visible (tool bars only), Items (item names in order, "-" for
//                a separator)
// A menu's own entry in its parent is the item named after the menu.
//
// Thread rule: main thread only.

#include <memory>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

class QAction;
class QWidget;

namespace zv {

class TCustomIniFile;

ZV_RESTEXT(rsBarLayoutInvalid, "Die gespeicherte Anordnung der Leisten ist ungültig.");

class TBarManager : public QObject {
    Q_OBJECT
public:
    // A manager for the bars of `form` (its parent); `name` names its layout sections.
    explicit TBarManager(QWidget* form, const QString& name = QStringLiteral("BarManager"));
    ~TBarManager() override;

    QWidget* Form() const;
    // The form's component name: its object name, else its class name without "zv::" and "T".
    static QString FormName(const QWidget* form);

    // Takes the bars as they are now as the designed arrangement. The form calls it once its
    // bars are built; resets return to it.
    void CaptureDesign();

    // Tool bars, then menus, with object names, in creation order.
    QList<QWidget*> Bars() const;
    // Named actions of the form and the entries of its menus.
    QList<QAction*> Items() const;
    QAction* FindItem(const QString& name) const;
    // An item's name: the action's object name, a menu's entry named after the menu, "-" for a
    // separator.
    static QString ItemName(const QAction* item);
    // The names of a bar's items in order; items without a name are left out.
    static QStringList ItemNames(const QWidget* bar);

    // Whether the user changed the arrangement since the flag was last cleared.
    bool Modified() const;
    void SetModified(bool modified);

    // Whether bars may be moved, floated, shown and hidden by the user.
    bool AllowCustomizing() const;
    void SetAllowCustomizing(bool allow);
    // Whether the user may return the bars to their design (the ribbon's reset command and any
    // customising dialog ask it before resetting). The program's own resets (the status bar at
    // start-up, loading a layout) do not depend on it.
    bool AllowReset() const;
    void SetAllowReset(bool allow);
    // Whether bars show hints, and shortcuts in them.
    bool ShowHint() const;
    bool ShowShortCutsInHint() const;
    void SetHintSettings(bool showHint, bool shortCutsInHint);

    // An item's hint ("short|long"; the short part is the tool tip).
    static QString ItemHint(const QAction* item);
    void SetItemHint(QAction* item, const QString& hint);

    // Returns the bar at `index` of Bars() to its designed items, caption and visibility.
    void ResetBar(int index);
    // Returns every bar to its design; a full reset also restores the bars' positions.
    void ResetAllBars(bool fullReset);

    // Writes the layout sections into the INI object.
    void SaveLayout(TCustomIniFile& ini) const;
    // Applies the layout sections; with fullReset a bar without a section returns to its
    // design. Raises EZeError (rsBarLayoutInvalid) for a layout that cannot be applied.
    void LoadLayout(const TCustomIniFile& ini, bool fullReset);

    // Every bar manager alive, in creation order.
    static QList<TBarManager*> AllManagers();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace zv
