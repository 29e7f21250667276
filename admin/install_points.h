#pragma once

// The administration folder's install points (see foundation/install_points.h).
//
// Thread rule: main thread only, while no worker reads the points (between tests).

#include <functional>
#include <memory>

#include <QString>

#include "foundation/install_points.h"

class QWidget;

namespace zv {

// ---------------------------------------------------------------- the main window

// The captions that menu-path hints of the administration dialogs quote.
enum class TAdminMenuCaption {
    ApplicationMenu,        // the ribbon's application menu
    BackstageTabDatabase,   // the backstage page of the databases
    BackstgDBRepair,        // its maintenance button
    ActFileDbCheckFiles,    // the file check command
    ActOptionsApplication,  // the document types command
};

// The layout files the main window keeps while it runs.
enum class TAdminLayoutFile {
    BarLayout,       // the bar layout file last loaded into the bar manager
    DocumentGrid,    // the grid layout file of the document view
    ContactGrid,     // the grid layout file of the contact view
    Scheduler,       // the scheduler's layout file (empty until set)
};

// The main window as the administration dialogs see it: the main window lies above this
// folder, so it installs itself through this interface at start-up. While none is installed the
// free functions below give empty texts and do nothing. Main thread only.
class IAdminMainWindow {
public:
    virtual ~IAdminMainWindow() = default;

    // Table name and caption of the main grid's current data source.
    virtual QString CurrTableviewTablename() const = 0;
    virtual QString CurrTableviewCaption() const = 0;
    // The display caption of the current main data source.
    virtual QString GetCurrTableviewCaption() const = 0;
    // Sets the search description of the grid information line and rebuilds the line.
    virtual void SetSearchInfoDoc(const QString& text) = 0;
    virtual void UpdateMainGridInfo() = 0;
    // Repaints the window at once (before a long statement runs).
    virtual void Repaint() = 0;
    // Runs the administrator login command.
    virtual void ExecuteAdminLogin() = 0;
    // Shows the about box with the owner as its parent.
    virtual void ShowAbout(QWidget* owner) = 0;
    virtual QString MenuCaption(TAdminMenuCaption item) const = 0;
    virtual QString LayoutFileName(TAdminLayoutFile file) const = 0;
    // The duration in milliseconds of the last search command.
    virtual quint32 StatisticActSearchExecuteTime() const = 0;
};

// The installed main window, or null.
IAdminMainWindow* AdminMainWindow();
// Installs the main window (not owned; null uninstalls) and returns the previous one.
IAdminMainWindow* InstallAdminMainWindow(IAdminMainWindow* window);

// The calls the dialogs make; without a main window: empty texts, 0 and nothing done.
QString AdminCurrTableviewTablename();
QString AdminCurrTableviewCaption();
QString AdminGetCurrTableviewCaption();
void AdminSetSearchInfoDoc(const QString& text);
void AdminRepaintMainWindow();
void AdminExecuteAdminLogin();
void AdminShowAbout(QWidget* owner);
// ---------------------------------------------------------------- the visibility dialog

// The shared visibility dialog in its item form, as the field editor uses it. The dialog lies
// above this folder (with the options), so the user interface installs its factory at start-up.
class ISecureUserRightsItemForm {
public:
    virtual ~ISecureUserRightsItemForm() = default;

    // Shows the dialog modally for one item: the word that begins each choice, the item's name,
    // and its current setting in display form; returns when the dialog closed.
    virtual void ShowForm(const QString& captionShort, const QString& captionLong, const QString& secureSetting) = 0;
    // The modal result of the last showing (mrOk for OK).
    virtual int ModalResult() const = 0;
    // The chosen setting in display form ("für jeden", "nur für ZE-Administrator", "für
    // niemanden" or the accounts' comma text).
    virtual QString GetSecureSetting() const = 0;
};

// Makes the dialog with the window it pops up over.
using SecureUserRightsItemFormFactory =
    std::function<std::unique_ptr<ISecureUserRightsItemForm>(QWidget* popupParent)>;

// Installs the factory and returns the previous one; empty: no dialog.
SecureUserRightsItemFormFactory InstallSecureUserRightsItemFormFactory(SecureUserRightsItemFormFactory factory);
// Whether a factory is installed.
bool SecureUserRightsItemFormAvailable();
// The dialog made by the installed factory; null while none is installed.
std::unique_ptr<ISecureUserRightsItemForm> CreateSecureUserRightsItemForm(QWidget* popupParent);

// ---------------------------------------------------------------- the folder's table

// The folder's table.
TInstallPointTable AdminInstallPoints();

// Adds the table, and those of the folders below, to the registry (once; a second call does
// nothing).
void RegisterAdminInstallPoints();

}  // namespace zv
