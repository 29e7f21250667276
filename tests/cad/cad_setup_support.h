#pragma once

#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

#include "archive/archive_db.h"
#include "cad/setup/cad_setup_rows.h"
#include "database/main_window_ops.h"
#include "tests/archive/archive_support.h"
#include "tests/support/scoped_env.h"

// Readable failure messages for the texts and lists these tests compare.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace zv::test {

// The main window as the set-up tells it: every call recorded as one line.
class SetupMainWindow : public IMainWindowOps {
public:
    bool ActionIsProtected(const QString&) override { return false; }
    void ShowHintPopup(const THintPopupRequest&) override {}
    void PickListChanged(TFieldAttr* field) override;
    void LoadApplCoboxItems() override {}
    void WriteStatusBar(const QString&, bool, bool, bool) override {}
    void ShowApplicationHint() override {}
    void UpdateMainGridInfo(bool) override {}
    TZeMainDatasource CurrentMainDataSource() const override { return zedsDoc; }
    void SetCachedContactCount(int) override {}
    void SelectDocumentNodes(const QString&, bool) override {}
    void UpdatePreview(bool) override {}
    void SetMainFormCaption() override {}
    void DocArchiveChangeDocTableSource(TCustomZeDatabase*, TDocTableSource) override {}
    void ReloadDocumentDatabase() override { calls << QStringLiteral("ReloadDocumentDatabase"); }
    void ShowCadToolbar(TCadToolbar toolbar) override;

    QStringList calls;
};

// An open SQLite archive with document 1 shown (the document query open, so that its fields
// count), an open SQLite application database, the configuration and the registry inside the
// place, the desktop's programs of extensions from `programs`, the main window recorded, and the
// layout lines the properties dialog would get recorded as "key=line".
class CadSetupTest : public ::testing::Test {
protected:
    CadSetupTest();
    ~CadSetupTest() override;

    // Writes a file below the place (its folders made) and returns its path.
    QString file(const QString& relative, const QByteArray& bytes = "x");
    // The rows of the application database's query, each as "column=value|..." of the columns
    // (Booleans as "T"/"F", NULL as empty).
    QStringList rows(const QString& sql, const QStringList& columns);
    // The command rows of a type, ordered by name: the columns given.
    QStringList commands(const QString& applName, const QStringList& columns);
    QString common() const { return place.config.CommonFilesPath; }

    ArchivePlace place{Engine::SQLite};
    ScopedEnv configHome;
    std::unique_ptr<TArchiveDB> archive = place.archive();
    TCadSetupContext context;
    SetupMainWindow window;
    QMap<QString, QString> programs;
    QStringList layoutLines;

private:
    RestoreInstallPoints m_points{"AcadComName", "MainWindowOps", "AssociatedProgramLookup", "DrawingLayoutInserter",
                                  "CadArchiveProvider", "CadApplDatabaseProvider"};
};

}  // namespace zv::test
