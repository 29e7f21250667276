#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QWidget;

#include "database/custom_ze_database.h"
#include "database/dataaccess/data_source.h"
#include "database/letter_codes.h"
#include "database/module_links.h"
#include "foundation/colour_text.h"
#include "foundation/enum_set.h"
#include "foundation/res_text.h"
#include "foundation/ui_seams.h"

namespace zv {

class TAdaptableDatabase;
class TApplDatabase;
class TCfgParams;
class TConfiguration;
class TCustomCreateDocSetting;
class TDModul;
class TFieldAttr;
class TFileSecurity;
class TSpellChecker;
class TZeApplication;

ZV_RESTEXT(rsDocArchiveFilter, "Dokumentarchive|*.rir;*.zesl;*.zeen;*.zecs");
ZV_RESTEXT(rsContactDBFilter, "Kontaktdatenbanken|*.crmac;*.crmsl;*.crmen;*.crmcs");
ZV_RESTEXT(rsApplDBFilter, "Anwendungsdatenbanken|*.apl;*.aplsl;*.aplcs");
ZV_RESTEXT(rsDatabases, "Datenbanken");
ZV_RESTEXT(rsTodos, "Aufgaben");
ZV_RESTEXT(rsSearchingDatabase, "Datenbank wird durchsucht");
ZV_RESTEXT(rsTaskDlgDeleteTodoTitle, "Aufgabe erledigen");
ZV_RESTEXT(rsTaskDlgTodoDone, "&Erledigt");
ZV_RESTEXT(rsTaskDlgTodoNotDone, "&Nicht erledigt");

// Options of the program's file-open dialogs.
enum class TOpenOption { ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofFileMustExist, ofEnableSizing };
using TOpenOptions = EnumSet<TOpenOption>;
// The standard options of the file-open dialogs (hide read-only, resizable from start-up on);
// forms add "file must exist" where they need it.
extern TOpenOptions OpenDialogOptions;

// A style of the grids: background and text colour (clDefault: the grid's own).
struct TGridStyle {
    TColor Color = clDefault;
    TColor TextColor = clDefault;
};

// The to-do completion dialog the main window shows: its settings, and what its buttons and its
// verification box do.
struct TTaskDlgDeleteTodo {
    static constexpr int kHelpContext = 7013;
    // Caption "Bestätigen", title "Aufgabe erledigen", "&Ja" (default), "&Nein", "&Abbrechen"
    // (cancel) and "&Hilfe".
    TaskDialogRequest Request() const;
    // The radio buttons, the first one the default.
    QStringList RadioButtons() const;
    // A button click: Help (mrHelp) shows the dialog's help topic and keeps the dialog open
    // (false); every other button closes it (true).
    bool ButtonClicked(int modalResult) const;
    // Whether the first button ("&Ja") is enabled for the state of the verification box.
    bool FirstButtonEnabled(bool verificationChecked) const { return verificationChecked; }
};

// How the module is made; the defaults are those of the program's run.
struct TDModulSetup {
    // The command line after the program path; unset: the application's arguments.
    std::optional<QStringList> arguments;
    // The program folder with trailing "/"; empty: the program file's folder.
    QString programFolder;
    // Where the system's Hunspell dictionaries lie, with trailing "/".
    QString systemDictionaryFolder = QStringLiteral("/usr/share/hunspell/");
};

// Create the archive and the contact database objects of the user interface; the archive
// subsystem installs them. The archive's factory also wires the archive's own events
// (AfterAddDocsToSearch, AfterImportDocuments, AfterFileCreate, DirWatchAddIgnoredFile,
// OnCaptionChange, OnChangeDocTableSource, OnCreateNewDocument, OnGridSelectFocusedRow,
// BeforePostDocument) to the module's handlers of the same names, after setting the archive's
// synchronisation defaults (no backup, the main database's data first, files by user dialog).
using TModuleArchiveFactory = std::function<std::unique_ptr<IModuleArchive>(TDModul& module)>;
using TModuleContactDBFactory = std::function<std::unique_ptr<IModuleContactDB>(TDModul& module)>;
TModuleArchiveFactory InstallModuleArchiveFactory(TModuleArchiveFactory factory);
TModuleContactDBFactory InstallModuleContactDBFactory(TModuleContactDBFactory factory);

// Checks that the loaded language texts belong to this program; asks the application to end
// when they do not. The language resource check installs it; without one nothing is checked.
using TLanguageResourceValidator = std::function<void()>;
TLanguageResourceValidator InstallLanguageResourceValidator(TLanguageResourceValidator validator);

// The central data module: one per run, made by the program's entry after the image module and
// before the main window. It reads the command line, local.ini and the configuration, makes the
// file security on access.ini, creates and links the three databases of the user interface
// (closed), wires their events to its handlers, binds the data sources, makes the runner of
// document-type commands and the spell checker. The destructor closes the application
// database, saves the spelling options and frees what the constructor made. Main thread only.
class TDModul {
public:
    // Runs the creation steps. Raises what the configuration raises (EProgramTerminated when
    // there is no common files folder) and any other failure of creation.
    explicit TDModul(const TDModulSetup& setup = {});
    ~TDModul();
    TDModul(const TDModul&) = delete;
    TDModul& operator=(const TDModul&) = delete;

    // ---- databases
    TApplDatabase& ApplDatabase() { return *m_applDatabase; }
    // Null while the archive subsystem has installed no factory.
    IModuleArchive* DocArchive() const { return m_docArchive.get(); }
    IModuleContactDB* ContactDB() const { return m_contactDB.get(); }
    TModuleDatabases Databases() const;
    // Set when a document type was posted or deleted; the main window clears it.
    bool ApplTableModified = false;

    // ---- components
    TDataSource DataSourceDoc;
    TDataSource DataSourceAppl;
    TDataSource DataSourceApplCmd;
    TDataSource DataSourceFileExt;
    TDataSource DataSourceTemplate;
    TDataSource DataSourceDocVers;
    TDataSource DataSourceContact;
    TDataSource DataSourceScheduler;
    TDataSource DataSourceResource;

    TGridStyle GridInactiveHighlight{clHighlight, clHighlightText};
    TGridStyle GridGroupNodes{clWindow, clDefault};
    TGridStyle GridOdd{15790320, clDefault};
    TGridStyle GridNaviInfobox{clBtnFace, clDefault};
    TGridStyle GridStatusImportant{8034025, clDefault};
    TGridStyle GridStatusDisabled{clDefault, clInactiveCaption};
    TGridStyle GridReadonlyColumn{clDefault, clGrayText};

    TTaskDlgDeleteTodo TaskDlgDeleteTodo;
    TSpellChecker& SpellChecker() { return *m_spellChecker; }

    // ---- services on the module's databases (see dmodul_services.h)
    TDataSet* GetDataSetForDBID(const QString& dbid, bool inArchive, bool inApplDB, bool inContactDB) const;
    TFDConnection* GetFDConnectionForDBID(const QString& dbid) const;
    QString GetDefaultAutoFileName(int defIndex) const;
    QString CreateDocExecuteMacro(const TCustomCreateDocSetting* setting, int macroNum) const;
    bool OpenExeFile(const QString& exeFileName, QWidget* owner, QString& chosenFileName) const;

    // ---- demo and test documents (see dmodul_demo.h); they need an open archive and
    // application database
    QString GetDemoImportFileName() const;
    // Inserts the sample documents of the definition file into the archive.
    void InsertDemoData();
    // Shows the sample definitions in the table viewer and saves them (after a tilde backup)
    // when the user changed them and agrees.
    void ShowDemoData();
    // Creates docCount generated test documents in the archive.
    void InsertTestData(int docCount);

    // ---- event handlers of the databases
    void ZeDBConvertCmdStr(TCustomZeDatabase* sender, const QString& src, QString& value);
    void ZeDBConvertDataStr(TCustomZeDatabase* sender, const QString& src, QString& value);
    void ZeDBSetPrivVar(TCustomZeDatabase* sender, const QString& name, const QString& value, bool& stored);
    void ZeDBExecuteCommand(TCustomZeDatabase* sender, bool isEventScripting, const QString& eventOrCmd,
                            const QVariantList& params, bool& scriptResult);
    void GetActionProtect(TCustomZeDatabase* sender, const QString& src, bool& value);
    void ZeDBShowHintPopup(TCustomZeDatabase* sender, const QString& param);
    void AdaptableDBAfterPickListChanged(TAdaptableDatabase* sender, TFieldAttr* field);
    void ApplDatabaseTableApplModified(TDataSet& dataSet);
    void ApplDatabaseBeforeExecuteQuery(TCustomZeDatabase* sender, TDataSet* dataSet, TSqlExecuteMode execMode);
    void ApplDatabaseAfterExecuteQuery(TCustomZeDatabase* sender, TDataSet* dataSet, TSqlExecuteMode execMode);
    void ContactDBBeforeExecuteQuery(TCustomZeDatabase* sender, TDataSet* dataSet, TSqlExecuteMode execMode);
    void ContactDBAfterExecuteQuery(TCustomZeDatabase* sender, TDataSet* dataSet, TSqlExecuteMode execMode);
    void DocArchiveBeforeExecuteQuery(TCustomZeDatabase* sender, TDataSet* dataSet, TSqlExecuteMode execMode);
    void DocArchiveAfterExecuteQuery(TCustomZeDatabase* sender, TDataSet* dataSet, TSqlExecuteMode execMode);
    void DocArchiveAfterAddDocsToSearch(TCustomZeDatabase* sender, const QString& param);
    void DocArchiveAfterImportDocuments(TCustomZeDatabase* sender, const QString& param);
    void DocArchiveAfterFileCreate(TCustomZeDatabase* sender, const QString& param);
    void DocArchiveCaptionChange(TCustomZeDatabase* sender);
    void DocArchiveChangeDocTableSource(TCustomZeDatabase* sender, TDocTableSource newDocTableSource);
    void DocArchiveDirWatchAddIgnoredFile(TCustomZeDatabase* sender, const QString& param);
    void DocArchiveWriteStatusBar(TCustomZeDatabase* sender, const QString& param);
    // Assigned so that the archive's events are never unassigned; they do nothing.
    void DocArchiveAfterConnect(TCustomZeDatabase* sender);
    void DocArchiveAfterCloseConnection(TCustomZeDatabase* sender);
    void DocArchiveBeforePostDocument(TDataSet& dataSet);
    void DocArchiveCreateNewDocument(TCustomZeDatabase* sender);
    void DocArchiveGridSelectFocusedRow(TCustomZeDatabase* sender, bool clearSelection);

    // ---- event handlers of the module's components
    // A whole-record change (no field) clears NoteTextModified; a field change leaves it.
    void DataSourceDocDataChange(TDataSource& sender, TField* field);

private:
    void create(const TDModulSetup& setup);
    void destroy();
    void CreateDatabases();
    void bindDataSources();
    void createSpellChecker(const QString& programFolder, const QString& systemDictionaryFolder);
    void writeSearchStatus(const QString& text);
    void setBusyCursor(bool busy);
    void attachDocDataChange();

    std::unique_ptr<TCfgParams> m_cfgParams;
    std::unique_ptr<TConfiguration> m_configuration;
    std::unique_ptr<TFileSecurity> m_fileSecurity;
    std::unique_ptr<IApplDatabase> m_applLink;
    std::unique_ptr<TApplDatabase> m_applDatabase;
    std::unique_ptr<IModuleContactDB> m_contactDB;
    std::unique_ptr<IModuleArchive> m_docArchive;
    std::unique_ptr<TZeApplication> m_zeApplication;
    std::unique_ptr<TSpellChecker> m_spellChecker;
    bool m_busyCursor = false;
};

// The run's module, or null before the program's entry made it (not owned).
TDModul* DModul();
// Makes `module` the run's one (not owned; null clears it); returns the previous one.
TDModul* SetDModul(TDModul* module);

// True while the text of the current internal note was changed in the internal text editor;
// the full-text update re-indexes the note then. The document data source clears it.
extern bool NoteTextModified;

// Builds the filter of the open dialogs for database files: the three kinds, then every
// database extension at once.
QString BuildDatabaseFileFilter();

}  // namespace zv
