#pragma once

#include <functional>

#include <QStringList>

#include "admin/install_points.h"

class QWidget;

namespace zv::test {

// A main window that records what the administration dialogs ask of it. Installed while it
// lives; the previous one is put back afterwards.
class RecordingAdminMainWindow : public IAdminMainWindow {
public:
    RecordingAdminMainWindow();
    ~RecordingAdminMainWindow() override;

    QString tableName = QStringLiteral("document");
    QString caption = QStringLiteral("Dokumente");
    // What the login command does.
    std::function<void()> onAdminLogin;
    // Every call, in order: "SearchInfoDoc:<text>", "UpdateMainGridInfo", "Repaint",
    // "AdminLogin", "About".
    QStringList calls;

    QString CurrTableviewTablename() const override { return tableName; }
    QString CurrTableviewCaption() const override { return caption; }
    QString GetCurrTableviewCaption() const override { return caption; }
    void SetSearchInfoDoc(const QString& text) override { calls << QStringLiteral("SearchInfoDoc:") + text; }
    void UpdateMainGridInfo() override { calls << QStringLiteral("UpdateMainGridInfo"); }
    void Repaint() override { calls << QStringLiteral("Repaint"); }
    void ExecuteAdminLogin() override;
    void ShowAbout(QWidget*) override { calls << QStringLiteral("About"); }
    QString MenuCaption(TAdminMenuCaption) const override { return {}; }
    QString LayoutFileName(TAdminLayoutFile) const override { return {}; }
    quint32 StatisticActSearchExecuteTime() const override { return 0; }

private:
    IAdminMainWindow* m_previous = nullptr;
};

// Runs `act` once the next modal window shows (after the event loop starts).
void whenShown(std::function<void()> act);

}  // namespace zv::test
