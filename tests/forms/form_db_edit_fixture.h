#pragma once

// The document properties dialog over an open archive, with the main window and the importer
// as recording doubles.

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QAbstractItemModel>
#include <QList>
#include <QMap>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "forms/form_db_edit.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_main_window.h"
#include "forms/importer_access.h"
#include "foundation/addresses.h"
#include "tests/archive/archive_support.h"

namespace zv::test {

// The main window as the dialog asks it: the panels' field controls are answered from the
// archive's field definitions, actions from a table (unknown ones hidden); every other call is
// recorded as a line.
class MainWindowDouble : public IFormDBEditMainWindow {
public:
    void LayoutPanelGetControlProperties(TLayoutPanelCore& panel, TZeLayControl& control) override;
    void LayoutPanelGetPickList(TLayoutPanel&, const QString&, TPickLines&, bool&, const TSvgImageList*&) override {}
    void LayoutPanelExecuteMacro(TLayoutPanel&, const QString& macro, QString&, int&) override;
    void LayoutPanelEditList(TLayoutPanelAccess&, QWidget*, const QString& fieldName) override;
    void LayoutPanelRefreshList(TLayoutPanelAccess&, QWidget*, const QString& fieldName) override;
    TMainWindowActionInfo ActionInfo(const QString& actionName) override;
    void ExecuteAction(const QString& actionName) override;
    void LinkLabelHelpLinkClick(const QString& link) override;
    void SchedulerGridSetGridView(QAbstractItemView*) override;
    void SchedulerGridSetActive(bool on) override;
    void StoreGridLayout(QAbstractItemView* view, const QString& fileName) override;
    bool RestoreGridLayout(QAbstractItemView* view, const QString& fileName) override;
    TZeAction* DocVersAction(const QString& actionName) override { return versionActions.value(actionName); }
    void DocVersEnableActions() override { calls << QStringLiteral("enable version actions"); }
    int SelectedDocumentCount() const override { return selected.size(); }
    // Locates the docid in the archive's document query.
    bool LocateSelectedDocument(int index) override;

    TArchiveDB* archive = nullptr;
    // The docids of the grid's selected rows, in selection order.
    QList<int> selected;
    // The model the scheduler connection puts on the to-do view; none: the view stays as it is.
    QAbstractItemModel* todoModel = nullptr;
    QMap<QString, TZeAction*> versionActions;
    // What a stored grid layout does to the view; none: no layout stored.
    std::function<void(QAbstractItemView* view)> storedLayout;
    std::map<QString, TMainWindowActionInfo> actions;
    QStringList calls;
};

// The main window with its web-address dialog: records what the dialog was shown (address,
// example text) and answers as told.
class WebAddressWindow : public MainWindowDouble {
public:
    QString EditWebAddress(const QString& address, const QString& exampleText) override
    {
        shown << address << exampleText;
        return answer;
    }
    QString answer;
    QStringList shown;
};

// The dialog's extensions as they are, restored when it goes; `install` fills members meanwhile
// (made before the dialog, so that its creation runs what was installed).
class InstalledExtensions {
public:
    explicit InstalledExtensions(void (*install)()) : m_saved(FormDBEditExtensions()) { install(); }
    ~InstalledExtensions() { FormDBEditExtensions() = m_saved; }
    InstalledExtensions(const InstalledExtensions&) = delete;
    InstalledExtensions& operator=(const InstalledExtensions&) = delete;

private:
    TFormDBEditExtensions m_saved;
};

class ImporterDouble : public TImporterAccess {
public:
    int GetItemCount() const override { return count; }
    void GetItemList(QStringList& list, bool) const override { list = items; }
    QStringList& ModifiedFields() override { return modified; }
    void AddDirWatchIgnoreFile(const QString&) override {}
    TImportSettingFacts ImportSettingFacts(const TCustomImportSetting* setting) const override
    {
        return setting ? settingFacts : TImportSettingFacts{};
    }
    int PdfPageCount(const QString&) const override { return pages; }
    std::optional<TImpFileOperation> FileOperationForFile(const QString&) const override { return fileOperation; }

    int count = 0;
    QStringList items;
    QStringList modified;
    // What every setting shows; the page count of every PDF.
    TImportSettingFacts settingFacts;
    int pages = -1;
    // The profile's file operation for every file; none: no profile found.
    std::optional<TImpFileOperation> fileOperation;
};

// An open archive on the engine with two documents in "document":
//   1 "Brief" of type "Text", file "Akte/Brief.txt" (which exists), number "R-1", project
//     "2024", owner "meier", created on 5 March 2024;
//   2 "Notiz" of type "Notiz", number "R-2", project "2023";
// on an application database with the types "Text" (txt), "PDF" (pdf) and "Notiz" (notes).
// The dialog is made over them with the doubles installed and its data source bound to the
// archive's document query standing on document 1. Help topics opened are recorded.
class DBEditPlace {
public:
    explicit DBEditPlace(Engine engine = Engine::SQLite);
    ~DBEditPlace();
    DBEditPlace(const DBEditPlace&) = delete;
    DBEditPlace& operator=(const DBEditPlace&) = delete;

    bool ready() const { return m_ready; }
    // The document query stands on the document (and the dialog's controls show it).
    void showDocument(int docID);
    // Hides the dialog when shown, then shows it in the mode (the showing sets it up).
    void showIn(TDBEditMode mode);
    // The archive's definition of the field.
    TFieldAttr& definition(const char* fieldName);
    void exec(const QString& sql, const QVariantList& values = {});
    // The macro language's part in version file names: the tokens of the shipped version
    // file-name syntax filled from the current document and version rows.
    void expandVersionFileNames();

    // The buttons shown, from left to right, by name (help included).
    QStringList shownButtons() const;
    // The names of the tabs shown, in the page control's order.
    QStringList shownTabs() const;
    QString activeTab() const;
    // The texts of the message dialogs shown so far.
    QStringList dialogTexts() const;

    ArchivePlace place;
    std::unique_ptr<TArchiveDB> archive;
    MainWindowDouble mainWindow;
    ImporterDouble importer;
    std::unique_ptr<TFormDBEdit> form;
    QString file;
    QList<int> helpTopics;

private:
    bool m_ready = false;
    IFormDBEditMainWindow* m_previousMainWindow = nullptr;
    TImporterAccess* m_previousImporter = nullptr;
    HelpContextOpener m_previousHelp;
    QLocale m_previousLocale;
};

}  // namespace zv::test
