#pragma once

// A recording main window for the options dialog's tests, a configuration made the run's one
// for a test's lifetime, and an answerer for the modal dialogs a test opens.

#include <functional>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>

#include "forms/ze_action.h"
#include "foundation/form_environment.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/folder_dialog.h"
#include "options/form_options.h"
#include "options/options_main_window.h"
#include "options/options_pages.h"

namespace zv::test {

// Installed while it lives; records the logins and runs what the test asks of them.
class RecordingOptionsMainWindow : public IOptionsMainWindow {
public:
    RecordingOptionsMainWindow() { m_previous = InstallOptionsMainWindow(this); }
    ~RecordingOptionsMainWindow() override { InstallOptionsMainWindow(m_previous); }

    int logins = 0;
    std::function<void()> onLogin;
    TZeAction* preferences = nullptr;

    void ExecuteAdminLogin() override
    {
        ++logins;
        if (onLogin)
            onLogin();
    }
    TZeAction* AdminPreferencesAction() override { return preferences; }
    void SetDBGridOptions() override {}
    void SetPrjNavOptions() override {}
    // The commands and the bar manager's items and categories the security pages list.
    QList<TZeAction*> actions;
    QList<TOptionsBarItem> barItems;
    QStringList barCategories;
    QList<TZeAction*> MainActions() override { return actions; }
    QList<TOptionsBarItem> BarItems() override { return barItems; }
    QStringList BarCategories() override { return barCategories; }
    QString BarItemCaption(const TZeAction*) override { return {}; }
    int errorLogShown = 0;
    void ShowErrorLog() override { ++errorLogShown; }
    // The grid views with data, and every layout stored as "<view>:<mode>:<database file>:<layout
    // file>" (Document, Contact, Scheduler); each returns the layout file name "<view>.grd", or
    // nothing while `storesNothing` is set.
    bool documentHasData = false;
    bool contactHasData = false;
    bool storesNothing = false;
    QStringList storedLayouts;
    bool GridViewHasData(TMainGridView view) override
    {
        return view == TMainGridView::Document ? documentHasData : contactHasData;
    }
    QString StoreGridLayout(TMainGridView view, TStoreMenuGridMode mode, const QString& dbFileName,
                            const QString& layoutFileName) override
    {
        return storeLayout(view == TMainGridView::Document ? "Document" : "Contact", mode, dbFileName, layoutFileName);
    }
    QString StoreSchedulerLayout(TStoreMenuGridMode mode, const QString& dbFileName,
                                 const QString& layoutFileName) override
    {
        return storeLayout("Scheduler", mode, dbFileName, layoutFileName);
    }
    bool FaxImportCommandBlocked() override { return false; }

private:
    QString storeLayout(const char* view, TStoreMenuGridMode mode, const QString& dbFileName,
                        const QString& layoutFileName)
    {
        if (storesNothing)
            return {};
        storedLayouts << QStringLiteral("%1:%2:%3:%4")
                             .arg(QLatin1String(view))
                             .arg(int(mode))
                             .arg(dbFileName, layoutFileName);
        return QLatin1String(view) + QStringLiteral(".grd");
    }

    IOptionsMainWindow* m_previous = nullptr;
};

// A configuration with its admin.ini in a temporary folder, the run's configuration while it
// lives, with administrator mode off.
class RunConfiguration {
public:
    RunConfiguration()
    {
        config.CurrAdminIniFileName = dir.filePath(QStringLiteral("admin.ini"));
        config.FUserSettingsPath = dir.path() + QLatin1Char('/');
        m_previous = SetConfiguration(&config);
        m_admin = AdminActive;
        AdminActive = false;
    }
    ~RunConfiguration()
    {
        AdminActive = m_admin;
        SetConfiguration(m_previous);
    }

    QTemporaryDir dir;
    TConfiguration config;

private:
    TConfiguration* m_previous = nullptr;
    bool m_admin = false;
};

// The form settings go into the user folder of the run's configuration while it lives.
class RunFormEnvironment {
public:
    explicit RunFormEnvironment(const RunConfiguration& run)
    {
        const TConfiguration* config = &run.config;
        m_previous = InstallFormEnvironmentProvider([config]() -> std::optional<TFormEnvironment> {
            TFormEnvironment env;
            env.userSettingsPath = config->FUserSettingsPath;
            return env;
        });
    }
    ~RunFormEnvironment() { InstallFormEnvironmentProvider(m_previous); }
    RunFormEnvironment(const RunFormEnvironment&) = delete;
    RunFormEnvironment& operator=(const RunFormEnvironment&) = delete;

private:
    FormEnvironmentProvider m_previous;
};

// While it lives, hands every modal dialog that opens to `act` and counts them; a dialog that
// `act` leaves open is rejected.
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<void(QDialog&)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            ++opened;
            m_act(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        m_timer.start(10);
    }
    int opened = 0;

private:
    QTimer m_timer;
    std::function<void(QDialog&)> m_act;
};

// The options dialog on the configuration, shown on the page with that component name.
inline std::unique_ptr<TFormOptions> ShownOptionsPage(TConfiguration& config, const char* pageName)
{
    TOptionContext context;
    context.config = &config;
    auto form = std::make_unique<TFormOptions>(nullptr, context);
    form->show();
    form->SelectPage(FindPageIndex(QLatin1String(pageName)));
    return form;
}

// While it lives, the folder dialog answers `answer` and notes its title and start folder.
class ScriptedFolderDialog {
public:
    explicit ScriptedFolderDialog(QString answer = {}) : answer(std::move(answer))
    {
        m_previous = InstallFolderDialogHandler([this](const QString& t, const QString& s) {
            title = t;
            start = s;
            return this->answer;
        });
    }
    ~ScriptedFolderDialog() { InstallFolderDialogHandler(m_previous); }
    ScriptedFolderDialog(const ScriptedFolderDialog&) = delete;
    ScriptedFolderDialog& operator=(const ScriptedFolderDialog&) = delete;

    QString answer;
    QString title;
    QString start;

private:
    FolderDialogHandler m_previous;
};

inline const auto kRejectModal = [](QDialog& dialog) { dialog.reject(); };

}  // namespace zv::test
