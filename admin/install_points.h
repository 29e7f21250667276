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
