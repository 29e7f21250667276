#pragma once

// The maintenance dialog ("Datenbankpflege"). The run is TDbRepair's (admin/db_repair.h). The
// main window's maintenance command shows it modally after SetDatabases; when it ends with OK
// the main window compacts the closed archive with ExecuteCompressAccess or
// ExecuteCompressSQLite and may show the dialog again.
//
// Thread rule: main thread only.

#include <memory>

#include <QDialog>

#include "admin/db_repair.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zv {

class TFormDbRepair : public QDialog, private IDbRepairView {
    Q_OBJECT

public:
    explicit TFormDbRepair(QWidget* parent = nullptr);
    ~TFormDbRepair() override;

    TDbRepair& Logic() { return *m_logic; }

    // Stores the three open databases (not owned) and updates the enabled states.
    void SetDatabases(TApplDatabase* applDatabase, TArchiveDB* docArchive, TContactDB* contactDB);
    // See TDbRepair.
    void ExecuteCompressAccess(const QString& dbFile) { m_logic->ExecuteCompressAccess(dbFile); }
    void ExecuteCompressSQLite(const QString& dbFile, const QString& password, bool isArchive)
    {
        m_logic->ExecuteCompressSQLite(dbFile, password, isArchive);
    }
    bool IsUserCancel() { return m_logic->IsUserCancel(); }
    void StepProgress(int delta) { m_logic->StepProgress(delta); }

    QCheckBox* CBCompress = nullptr;
    QCheckBox* CBIntegrity = nullptr;
    QCheckBox* CBUpdateFileAttributes = nullptr;
    QCheckBox* CBUpdateContactRecog = nullptr;
    QPushButton* BtnExecute = nullptr;
    QPushButton* BtnStop = nullptr;
    QPushButton* BtnClose = nullptr;
    QPushButton* BtnHelp = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* LabelProgress = nullptr;

    // The enabled states for the ticked options.
    void CBOptionsClick();
    // The run; errors go to the central error routine. Closes the dialog with OK when the run
    // requested the archive's compaction.
    void BtnExecuteClick();
    void BtnStopClick();
    void BtnHelpClick();
    // Close, Esc and the title bar's button do nothing while a run goes on.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SetRunning(bool running) override;
    void SetStopEnabled(bool enabled) override;
    void SetProgress(int position, int maximum) override;
    void SetProgressPaused(bool paused) override;
    void SetLabel(const QString& text) override;
    QString ShortenedFileName(const QString& fileName) override;
    void ProcessMessages() override;
    TDbRepairOptions options() const;

    std::unique_ptr<TDbRepair> m_logic;
    bool FFirstShow = true;
    bool m_running = false;
};

}  // namespace zv
