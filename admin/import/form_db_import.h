#pragma once

// The database import dialog: the user chooses a source file; its kind is recognised, the
// source opened and its fields paired with the destination's in the mapping grid; the import
// button runs the import of that kind into the open document archive or contact database.
//
// Thread rule: main thread only.

#include <functional>
#include <memory>

#include <QDialog>

#include "admin/import/db_import_source.h"
#include "foundation/ixa_types.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {

class TAdaptableDatabase;
class TDataSet;
class TFormEloPreview;
class TMappingGrid;

// The help contexts of the dialog.
inline constexpr int kDbImportHelpSource = 5001;
inline constexpr int kDbImportHelpSourceEdit = 5002;
inline constexpr int kDbImportHelpGrid = 5003;
inline constexpr int kDbImportHelpImport = 5004;
inline constexpr int kDbImportHelpMapLoad = 5005;
inline constexpr int kDbImportHelpMapSave = 5006;

ZV_RESTEXT(rsDbImpFileLabel, "&Quelldatei");
ZV_RESTEXT(rsDbImpFileHint, "Quell-Datenbank");
ZV_RESTEXT(rsDbImpChooseSource, "Import-Quelle wählen");
ZV_RESTEXT(rsDbImpBtnImport, "&Importieren...");
ZV_RESTEXT(rsDbImpBtnImportHint, "Daten importieren");
ZV_RESTEXT(rsDbImpBtnMapLoad, "Map &laden...");
ZV_RESTEXT(rsDbImpBtnMapLoadHint, "Feldzuordnungen aus Datei laden");
ZV_RESTEXT(rsDbImpBtnMapSave, "&Speichern");
ZV_RESTEXT(rsDbImpBtnMapSaveHint, "Feldzuordnungen in Datei speichern");
ZV_RESTEXT(rsDbImpBtnHelp, "&Hilfe");
ZV_RESTEXT(rsDbImpBtnHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsDbImpBtnClose, "&Schließen");
ZV_RESTEXT(rsDbImpBtnCloseHint, "Fenster schließen");
ZV_RESTEXT(rsDbImpMapFilter, "Feldzuordnungen (*.map)|*.map");
ZV_RESTEXT(rsDbImpMapLoadTitle, "Map-Datei laden");
ZV_RESTEXT(rsDbImpMapSaveTitle, "Map-Datei speichern");
ZV_RESTEXT(rsDbImpSourceNotOpen, "Die Quelle \"%s\" ist nicht geöffnet. Bitte wählen Sie sie erneut.");

class TFormDBImport : public QDialog {
    Q_OBJECT

public:
    // Creates the dialog for the destination, shows it modally and frees it. Raises
    // EZeError "Entwickler: TFormDBImport.ShowForm 1" when a document destination is no
    // archive, "... 2" when a contact destination is no contact database, "... 3" for any other
    // category.
    static void ShowForm(QWidget* popupParent, TDatabaseCategory category, TAdaptableDatabase* destDB);

    // The dialog without showing it; raises as ShowForm does.
    TFormDBImport(QWidget* popupParent, TDatabaseCategory category, TAdaptableDatabase* destDB);
    ~TFormDBImport() override;

    QLabel* LabelFile = nullptr;
    QLineEdit* EditSrcFile = nullptr;
    QAction* EditSrcFileButton = nullptr;
    TMappingGrid* cxGridMap = nullptr;
    QPushButton* BtnImportExecute = nullptr;
    QPushButton* BtnMapLoad = nullptr;
    QPushButton* BtnMapSave = nullptr;
    QPushButton* BtnHelp = nullptr;
    QPushButton* BtnClose = nullptr;
    QLabel* ImageDB = nullptr;
    QFrame* BevelTop = nullptr;

    // How the source file is chosen: gets the initial folder, returns false when cancelled,
    // else the file and the filter entry (from 1) it was chosen under. Empty: the open dialog.
    std::function<bool(const QString& initialDir, QString& fileName, int& filterIndex)> ChooseSourceFile;
    // How an ELOoffice archive is recognised (empty: IsEloOfficeDatabase).
    TEloCheck EloCheck;
    // How a map file is chosen for loading (save false) or saving; empty result: cancelled.
    // Empty function: the file dialogs.
    std::function<QString(bool save, const QString& initialDir)> ChooseMapFile;

    TDatabaseCategory FDatabaseCategory = dbcatNone;
    QString FKeyFieldName;
    TAdaptableDatabase* FDestDB = nullptr;
    TDataSet* FDstDataset = nullptr;
    TDbImportFilter FFilter;
    QString FInitialDir;      // the source dialog's initial folder
    QString FMapDir;          // the map dialogs' folder
    int FFilterIndex = 1;     // the source dialog's filter entry, from 1
    QString FLastFileName;    // the file last chosen, preselected in the source dialog

    TDbImportSource& Source() { return *m_source; }

    // Handlers of the controls; errors reach the central error routine and the dialog stays.
    void EditSrcFilePropertiesButtonClick();
    void BtnImportExecuteClick();
    void BtnMapLoadClick();
    void BtnMapSaveClick();

    // Takes a chosen file as the new source: refuses the destination itself (the former source
    // stays), empties the ELOoffice preview tree of the former source, recognises the kind, opens the source, fills the grid and applies the default
    // mapping; raises the refusals and the errors of opening.
    void SelectSourceFile(const QString& fileName);
    // The source dialog switched to the filter entry: for the Rack2-Filer Smart entry the
    // storage of the user's data folder is offered; returns the file to take (empty: none).
    QString OpenDlgSrcFileTypeChange(int filterIndex);
    // The import of the kind; raises the unknown-format refusal for a kind the destination does
    // not take.
    void ImportExecute();
    // The import of a Rack2-Filer Smart storage: its documents collected into the memory table,
    // then the mapped-table import of that table. Raises the errors that end the run.
    void ImportRack2Filer();
    void UpdateControls();

    // The ELOoffice archive chosen as the source: its tree read into the preview window, which
    // is shown (refused for a destination that is no archive); and its import.
    void LoadEloArchive();
    void ImportEloArchive();
    // The preview window, made on first use and kept with the dialog, and how it is shown
    // (empty: modally).
    TFormEloPreview* FEloPreviewForm = nullptr;
    std::function<void(TFormEloPreview&)> ShowEloPreview;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void selectSourceFile(const QString& fileName);
    void fillGrid();
    bool runChooseSourceFile(QString& fileName, int& filterIndex);
    // Whether the source dataset is open for the import. Else reports an empty source (false),
    // or raises the text-driver refusal or that the source did not open.
    bool sourceReady();
    // The map file to load or save, through ChooseMapFile or the file dialog; empty when
    // cancelled. A chosen file's folder becomes the next start folder.
    QString chooseMapFileName(bool save);

    std::unique_ptr<TDbImportSource> m_source;
    bool FFirstShow = true;
    bool FDfefGen = false;
    bool FDfefArch = false;
    bool m_optionsSaved = false;
    bool m_sourceRead = false;  // the chosen source was opened and read without error
};

}  // namespace zv
