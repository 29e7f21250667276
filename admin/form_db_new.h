#pragma once

// The new-database wizard ("Neue Datenbank"): kind, engine, file name, connection parameters
// and Finish. Its rules and the creation are in admin/db_new.h. The main window shows it
// modally and afterwards reads CreatedDBType and CreatedDBFile.
//
// Thread rule: main thread only.

#include <memory>

#include <QDialog>

#include "admin/db_new.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace zv {

class TFormDbNew : public QDialog {
    Q_OBJECT

public:
    // The open databases (not owned, may be null or closed) are templates and sources; the
    // application databases are those the new archives and contact databases open with.
    TFormDbNew(TArchiveDB* archive, TApplDatabase* applDB, TContactDB* contactDB, QWidget* parent = nullptr);
    ~TFormDbNew() override;

    void SetApplDatabases(IApplDatabase* applDatabase, TApplDatabase* applDB);

    TDBType CreatedDBType = dbtNone;
    QString CreatedDBFile;

    // The program's debug mode: the creation log of an archive is shown as well.
    bool DebugMode = false;
    // The folder that holds the MS Access template "Empty.mdb"; empty: the program's folder.
    QString ProgramFolder;

    QLabel* LabelDBType = nullptr;
    QListWidget* ListBoxType = nullptr;
    QLabel* LabelHint = nullptr;
    QStackedWidget* PageControl = nullptr;
    QLabel* LabelDBDriver = nullptr;
    QLabel* LabelServerName = nullptr;
    QLabel* LabelDatabase = nullptr;
    QLabel* LabelPort = nullptr;
    QLabel* LabelUser = nullptr;
    QLabel* LabelPassword = nullptr;
    QLabel* LabelDbFile = nullptr;
    QComboBox* CoboxDBDriver = nullptr;
    QLabel* LabelDriverInfo = nullptr;
    QComboBox* CoboxServerName = nullptr;
    QLineEdit* EditDatabase = nullptr;
    QComboBox* CoboxPort = nullptr;
    QCheckBox* CBOSAuthentication = nullptr;
    QLineEdit* EditUser = nullptr;
    QLineEdit* EditPassword = nullptr;
    QCheckBox* CBEncrypt = nullptr;
    QCheckBox* CBSqlServerFullTextIndex = nullptr;
    QPushButton* BtnDBTest = nullptr;
    QLabel* LabelDbCaption = nullptr;
    QLineEdit* EditDbCaption = nullptr;
    QLineEdit* EditDbFile = nullptr;
    QPushButton* BtnDbFileBrowse = nullptr;
    QCheckBox* CBEditParams = nullptr;
    QPlainTextEdit* MemoParams = nullptr;
    QPushButton* BtnParamsUndo = nullptr;
    QLabel* LabelInfoCreateDB = nullptr;
    QCheckBox* CBCopyData = nullptr;
    QLabel* LabelCopyData = nullptr;
    QCheckBox* CBTransferDBGuid = nullptr;
    QCheckBox* CBAuditActivate = nullptr;
    QCheckBox* CBCreateDesktopLnk = nullptr;
    QCheckBox* CBLoginDatabaseNew = nullptr;
    QPushButton* BtnFinish = nullptr;
    QPushButton* BtnPrev = nullptr;
    QPushButton* BtnNext = nullptr;
    QPushButton* BtnClose = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnHelp = nullptr;
    QLabel* LinkLabelSampleArchives = nullptr;
    QLabel* LinkLabelSupportURL = nullptr;

    // The web addresses of the two links: admin.ini [Maker] "SampleArchivesAddress" and
    // "SqlServerNotesAddress", else pages below the product's home page.
    static QString SampleArchivesAddress();
    static QString SqlServerNotesAddress();
    void LinkLabelSampleArchivesLinkClick();
    void LinkLabelSupportURLLinkClick();

    void BtnPrevClick();
    void BtnNextClick();
    void BtnHelpClick();
    void BtnFinishClick();
    void BtnParamsUndoClick();
    void ListBoxTypeClick();
    void CoboxDBDriverChange();
    void DatabaseControlChange() { UpdateDriverControls(); }
    void BtnDBTestClick();
    void CBCopyDataClick();
    void EditDbCaptionChange();
    void EditDbFilePropertiesButtonClick();
    void EditFileChange();

    // The driver ids the data-access layer lists are asked through this test seam when set.
    std::function<bool(int driverIndex)> DriverListed;

    // Opens a temporary connection with the parameters and the database; a missing driver is
    // reported and gives false, other errors pass on.
    bool TestConnection(const QString& database, bool loginPrompt);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    int kind() const;
    bool encrypted() const;
    void ShowPage(int page);
    void UpdateWizardButtons();
    void CheckTypePage();
    void CheckDriverPage();
    void CheckFilePage();
    void ApplyParamsPage();
    void LoadDriverList();
    void PrepareFilePage();
    void PrepareParamsPage();
    void PrepareFinishPage();
    void UpdateDriverControls();
    void BuildConnectionParams();
    void ResetForNextDatabase();
    TDbNewOptions creationOptions() const;
    // The MS Access template in the program folder.
    QString emptyMdbFile() const;

    TArchiveDB* m_archive;
    TApplDatabase* m_applDB;
    TContactDB* m_contactDB;
    IApplDatabase* m_applDatabaseForNew = nullptr;
    TApplDatabase* m_applDBForNew = nullptr;
    TDbNewPages m_pages;
    TFDConnectionParams FConDefParams;
    TDBDriver FDBDriver = dbdUnknown;
    QString m_saveInitialDir;
    bool FFirstShow = true;
    bool FCancelPageChange = false;
    bool FDocDBActive = false;
    bool FApplDBActive = false;
    bool FGobdMode = false;
    bool FCoboxDBDriverLoaded = false;
    bool m_fileBrowsed = false;
    bool m_memoModified = false;
    bool m_filling = false;
};

}  // namespace zv
