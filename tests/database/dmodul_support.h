#pragma once

#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "database/application/appl_archive.h"
#include "database/dmodul.h"
#include "database/main_window_ops.h"
#include "database/module_hooks.h"
#include "tests/database/fields_support.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scripted_seams.h"

namespace zv::test {

// Sets an environment variable for the lifetime of the object.
class EnvScope {
public:
    EnvScope(const char* name, const QString& value);
    ~EnvScope();
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// The archive as the application database sees it; nothing is open.
class FakeApplArchive : public IApplArchive {
public:
    bool Connected() const override { return false; }
    QString CurrentDocApplName() override { return {}; }
    QString CurrentDocFileName() override { return currentFile; }
    void GetDocumentCount(const QString&, int& active, int& archived) override { active = archived = 0; }
    TFDQuery& DocumentQuery() override { return queryDoc; }
    void RefreshPickList(const QString&) override {}

    TFDQuery queryDoc;
    QString currentFile;
};

// An archive object whose document query the test may open on its own connection.
class FakeArchive : public IModuleArchive {
public:
    FakeArchive() { db.archive = true; }
    TAdaptableDatabase& Database() override { return db; }
    IApplArchive& ApplArchive() override { return appl; }
    TDataSet& QueryDoc() override { return appl.queryDoc; }
    TDataSet& QueryDocVers() override { return queryDocVers; }
    TDataSet& QueryFldTempl() override { return queryFldTempl; }
    TDataSet& QueryHistory() override { return db.QueryHistory(); }
    bool CanClose() override { return canClose; }

    TestAdaptableDb db{dbcatDocument};
    bool canClose = true;
    FakeApplArchive appl;
    TFDQuery queryDocVers;
    TFDQuery queryFldTempl;
};

class FakeContactDB : public IModuleContactDB {
public:
    TAdaptableDatabase& Database() override { return db; }
    TDataSet& QueryContact() override { return queryContact; }
    TDataSet& QueryHistory() override { return db.QueryHistory(); }

    TestAdaptableDb db{dbcatContact};
    TFDQuery queryContact;
};

// Records every call of the main window as one line, e.g. "WriteStatusBar(Fehler|log=0|important=1|pm=1)".
class RecordingMainWindow : public IMainWindowOps {
public:
    bool ActionIsProtected(const QString& actionName) override;
    void ShowHintPopup(const THintPopupRequest& request) override;
    void PickListChanged(TFieldAttr* field) override;
    void LoadApplCoboxItems() override;
    void WriteStatusBar(const QString& text, bool writeToErrorLog, bool important, bool processMessages) override;
    void ShowApplicationHint() override;
    void UpdateMainGridInfo(bool recount) override;
    TZeMainDatasource CurrentMainDataSource() const override { return mainDataSource; }
    void SetCachedContactCount(int count) override;
    void SelectDocumentNodes(const QString& docIds, bool clearSelection) override;
    void UpdatePreview(bool force) override;
    void SetMainFormCaption() override;
    void DocArchiveChangeDocTableSource(TCustomZeDatabase* sender, TDocTableSource newSource) override;
    void ClearDocGridSelection() override { calls << QStringLiteral("ClearDocGridSelection"); }
    void SelectFocusedRecord(bool clearSelection) override
    {
        calls << QStringLiteral("SelectFocusedRecord(%1)").arg(int(clearSelection));
    }
    void SqlSelectAllDocs() override { calls << QStringLiteral("SqlSelectAllDocs"); }

    QStringList calls;
    QStringList protectedActions;
    TZeMainDatasource mainDataSource = zedsDoc;
};

// A temporary home with a common files folder, a program folder and the registry files, the
// run's globals saved and restored, and scripted dialogs. Make the module with create().
class ModuleEnvironment {
public:
    ModuleEnvironment();
    ~ModuleEnvironment();

    // Makes the module; with fakes the archive and contact factories give FakeArchive and
    // FakeContactDB objects (reachable through archive() and contact()).
    std::unique_ptr<TDModul> create(bool fakes = false);

    FakeArchive* archive() const { return m_archive; }
    FakeContactDB* contact() const { return m_contact; }
    // The user settings folder the configuration will use.
    QString userFolder() const;
    static void writeFile(const QString& fileName, const QByteArray& bytes);
    static QByteArray readFile(const QString& fileName);

    QTemporaryDir dir;
    QString programFolder;
    QString commonFiles;
    QString systemDictionaries;

private:
    // Creating the module installs these for the run.
    RestoreInstallPoints m_runPoints{"ApplicationHintSettings", "ErrorLogFileNameProvider", "ErrorFooterProvider",
                                     "FormEnvironmentProvider", "PdfOwnerPasswordFile"};
    EnvScope m_home;
    EnvScope m_config;
    EnvScope m_configDirs;
    EnvScope m_data;
    EnvScope m_cache;
    QString m_registryRoot;
    QString m_workFolder;
    int m_progressStep = 0;
    TOpenOptions m_openOptions;
    FakeArchive* m_archive = nullptr;
    FakeContactDB* m_contact = nullptr;
    TModuleArchiveFactory m_archiveFactory;
    TModuleContactDBFactory m_contactFactory;

public:
    ScriptedSeams ui;
};

// A tiny Hunspell dictionary of our own (UTF-8): "Haus", "Baum", "Größe".
void writeTinyDictionary(const QString& base);

}  // namespace zv::test
