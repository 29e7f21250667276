#pragma once

// The dialog "An Steuerberater senden": the documents not yet given to the tax accountant are
// handed over as a ZIP file, plain copies, copies in the DATEV folders or exchange files, and can
// then be marked with the date of the hand-over. Its choices live in "accountant.ini" of the
// common files folder; the work is TAccountantHandOver, the dialog is its view.
//
// Thread rule: main thread only.

#include <memory>

#include <QDialog>

#include "foundation/res_text.h"
#include "output/accountant/accountant_handover.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace zv {

class TArchiveDB;

ZV_RESTEXT(rsAcctTabMain, "A&llgemein");
ZV_RESTEXT(rsAcctTabOptions, "Optionen");
ZV_RESTEXT(rsAcctTabFilter, "&Filter");
ZV_RESTEXT(rsAcctDestPathLabel, "Ausgabe&verzeichnis");
ZV_RESTEXT(rsAcctBrowseHint, "Durchsuchen...");
ZV_RESTEXT(rsAcctFileNameLabel, "S&yntax der Dateinamen");
ZV_RESTEXT(rsAcctFileNameHint, "{Doc:docno}");
ZV_RESTEXT(rsAcctFileNameEmpty, "Standard");
ZV_RESTEXT(rsAcctFileExistsWarning, "&Warnen, wenn das Zielverzeichnis nicht leer ist");
ZV_RESTEXT(rsAcctExportMethod, "Export-Methode");
ZV_RESTEXT(rsAcctDatevSubFolders, "Standard-Unterverzeichnisse für DATEV-Belegtransfer");
ZV_RESTEXT(rsAcctDatevSubFoldersHint, "Z. B. Ausgangsrechnungen in Unterordner \"Rechnungsausgang\" kopieren");
ZV_RESTEXT(rsAcctTables, "Tabellen:");
ZV_RESTEXT(rsAcctSelectedProjects, "&Nur markierte Buchungsjahre bzw. Projekte");
ZV_RESTEXT(rsAcctCategories, "&Kategorien");
ZV_RESTEXT(rsAcctFilterEx, "&Zusätzlicher Filter (SQL-Syntax)");
ZV_RESTEXT(rsAcctClose, "&Schließen");
ZV_RESTEXT(rsAcctCloseHint, "Fenster schließen");
ZV_RESTEXT(rsAcctHelp, "&Hilfe");
ZV_RESTEXT(rsAcctHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsAcctAdminRights, "Zum Ändern dieser Einstellungen benötigen Sie Administrator-Rechte.");
ZV_RESTEXT(rsAcctAdminMenu, "siehe Menü \"Datei | Optionen | Administrator\"");
ZV_RESTEXT(rsAcctChooseFolder, "Zielverzeichnis wählen");

class TFormAccountant : public QDialog, private IAccountantView {
    Q_OBJECT
public:
    // The archive gives the documents (the central data module's archive when null); reads the
    // stored choices.
    explicit TFormAccountant(QWidget* parent = nullptr, TArchiveDB* archive = nullptr);
    // Stores the choices when one was changed and done() did not store them.
    ~TFormAccountant() override;

    // Nothing while the archive is not connected; else shows the dialog modally for the
    // condition of the marked projects (no "WHERE"; may be empty).
    static void ShowForm(QWidget* popupParent, const QString& prjSearch, TArchiveDB* archive = nullptr);

    TAccountantHandOver& HandOver() { return *m_handOver; }

    // The event handlers of the dialog's controls. FormShow runs the summary once at the first
    // showing and writes a failure to the log; PageControlChange counts again on the return to
    // the first page after a change and locks the other pages without the administrator.
    void FormShow();
    void PageControlChange(int index);
    void RadioGroupExportMethodClick();
    void OptionChange();
    void FilterChange();
    void EditDestPathExit();
    void EditDestPathPropertiesButtonClick();
    void LinkLabelDestPathLinkClick(const QString& link);
    void BtnExecuteClick();
    // "accountant.ini" read into the controls, and the controls written to it.
    void LoadOptions();
    void SaveOptions();
    // Closing stores the changed choices first and shows an error of storing them; nothing
    // closes the dialog while documents are being handed over.
    void done(int result) override;
    // Counts and shows the summary (see TAccountantHandOver::UpdateSummary) and the destination link.
    void UpdateSummary();

    bool FOptionModified = false;
    bool FFilterModified = false;

    QTabWidget* PageControl = nullptr;
    QWidget* TabShMain = nullptr;
    QWidget* TabShOptions = nullptr;
    QWidget* TabShFilter = nullptr;
    QLabel* GroupHeaderMain = nullptr;
    QLabel* ImageMain = nullptr;
    QLabel* LinkLabelDestPath = nullptr;
    QPushButton* BtnExecute = nullptr;
    QPlainTextEdit* MemoLog = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* LabelAdminOpt = nullptr;
    QWidget* PanelOption = nullptr;
    QLineEdit* EditDestPath = nullptr;
    QToolButton* BtnDestPath = nullptr;
    QLineEdit* EditFileNameSyntax = nullptr;
    QCheckBox* CBFileExistsWarning = nullptr;
    QGroupBox* RadioGroupExportMethod = nullptr;
    QButtonGroup* ExportMethodButtons = nullptr;
    QCheckBox* CBDatevSubFolders = nullptr;
    QLabel* LabelAdminFilter = nullptr;
    QWidget* PanelFilter = nullptr;
    QCheckBox* CBFilterDocument = nullptr;
    QCheckBox* CBFilterDocArch = nullptr;
    QCheckBox* CBFilterSelectedProjects = nullptr;
    QListWidget* ListboxFilterCategories = nullptr;
    QLineEdit* EditFilterEx = nullptr;
    QPushButton* BtnClose = nullptr;
    QPushButton* BtnHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void LocalizeControls();
    void fillCategoryList(const QStringList& categories);
    // The handed-over logic's options from the controls, and back.
    void controlsToOptions();
    void optionsToControls();
    void lockPage(QWidget* panel, QLabel* label);
    int checkedMethod() const;

    // IAccountantView
    void ClearLog() override;
    void AddLog(const QString& line) override;
    void SetExecuteEnabled(bool enabled) override;
    void SetProgress(int position, int maximum) override;
    void ProcessMessages() override;
    void SetRunning(bool running) override;
    QWidget* DialogOwner() override { return this; }

    std::unique_ptr<TAccountantHandOver> m_handOver;
    bool m_firstShow = true;
    bool m_loading = false;
    // Documents are being handed over: the other pages, the start and closing are locked.
    bool m_running = false;
};

}  // namespace zv
