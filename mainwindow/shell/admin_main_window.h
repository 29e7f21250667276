#pragma once

// The main window as the administration dialogs see it (admin/install_points.h): an adapter
// that forwards to the run's main window while one exists, and gives empty texts and does
// nothing while none does. The program installs one at start-up.
//
// Thread rule: main thread only.

#include "admin/install_points.h"

namespace zv {

class TAdminMainWindowAdapter : public IAdminMainWindow {
public:
    QString CurrTableviewTablename() const override;
    QString CurrTableviewCaption() const override;
    QString GetCurrTableviewCaption() const override;
    void SetSearchInfoDoc(const QString& text) override;
    void UpdateMainGridInfo() override;
    void Repaint() override;
    void ExecuteAdminLogin() override;
    void ShowAbout(QWidget* owner) override;
    QString MenuCaption(TAdminMenuCaption item) const override;
    QString LayoutFileName(TAdminLayoutFile file) const override;
    quint32 StatisticActSearchExecuteTime() const override;
};

// The program's adapter (one per run).
TAdminMainWindowAdapter& AdminMainWindowAdapter();

}  // namespace zv
