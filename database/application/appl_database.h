#pragma once

#include <functional>
#include <memory>

#include <QStringList>
#include <QUuid>

#include "database/custom_ze_database.h"
#include "database/file_extensions.h"
#include "database/query_master.h"
#include "foundation/res_text.h"

class QImage;

namespace zv {

class IApplArchive;
class TAdaptableDatabase;
class TFileTypeProvider;
class TSvgImageList;
struct TTodoArgs;

ZV_RESTEXT(rsApplNotConverted, "%s wurde nicht vollständig konvertiert.");
ZV_RESTEXT(rsApplCreateTablesFailed, "Fehler beim Erstellen der Tabellen in \"%s\".");
ZV_RESTEXT(rsApplEnterName, "Geben Sie bitte eine Bezeichnung für %s %s ein.");
ZV_RESTEXT(rsApplEnterValue, "Geben Sie bitte %s %s ein.");
ZV_RESTEXT(rsApplArticleFem, "die");
ZV_RESTEXT(rsApplArticleMasc, "den");
ZV_RESTEXT(rsApplApplication, "Anwendung");
ZV_RESTEXT(rsApplFileExt, "Dateiendung");
ZV_RESTEXT(rsApplCommand, "Befehl");
ZV_RESTEXT(rsApplUnknownDocType, "unbekannter DOCTYPE");
ZV_RESTEXT(rsApplDeleteWithDocs,
           "Dem Dokumenttyp \"%0:s\" sind Dokumente zugeordnet (%1:d aktive und %2:d archivierte). Möchten Sie den "
           "Dokumenttyp wirklich löschen? Die Dokumente können dann eventuell nicht mehr geöffnet werden.");
ZV_RESTEXT(rsApplDocTypeDeleted, "Dokumenttyp %s gelöscht");
ZV_RESTEXT(rsApplBadFilterCmd, "ungültiger Befehl in TApplDatabase.FilterApplTableByCmd");
ZV_RESTEXT(rsApplCmdNotSaved, "Befehl \"%s\" konnte für \"%s\" nicht gespeichert werden.");
ZV_RESTEXT(rsApplCmdNew, "Neu...");
ZV_RESTEXT(rsApplCmdOpen, "Öffnen");
ZV_RESTEXT(rsApplCmdPrint, "Drucken...");
ZV_RESTEXT(rsApplChangeDirFailed, "Der Ordner \"%s\" kann nicht zum aktuellen Ordner werden.");

// The application database: document types with their commands, extensions and template files,
// the registered databases, the scheduler and its resources. One object lives for the whole run;
// the document-type queries show the current type (TableAppl's row) and its details. Main
// thread only.
class TApplDatabase : public TCustomZeDatabase {
public:
    using TDataSetNotifyEvent = TDataSet::TNotifyEvent;

    explicit TApplDatabase(QObject* owner = nullptr);
    ~TApplDatabase() override;

    // ---- links set by the data module
    IApplArchive* DocArchive() const { return m_archive; }
    void SetDocArchive(IApplArchive* archive) { m_archive = archive; }
    // The database objects of the open archive and contact database: their GUIDs are the
    // database GUIDs of to-dos added by macro ("2" and "3"). Not owned; null while none is open.
    TCustomZeDatabase* DocArchiveDB() const { return m_archiveDB; }
    void SetDocArchiveDB(TCustomZeDatabase* database) { m_archiveDB = database; }
    TCustomZeDatabase* ContactDB() const { return m_contactDB; }
    void SetContactDB(TCustomZeDatabase* database) { m_contactDB = database; }
    // The document image list: pictures of the built-in kinds and of types without an icon.
    // Not owned; without one such types get no picture.
    const TSvgImageList* DocImages() const { return m_docImages; }
    void SetDocImages(const TSvgImageList* images) { m_docImages = images; }
    // What the desktop knows about file types (the desktop's own answers unless replaced).
    TFileTypeProvider& FileTypes();
    void SetFileTypeProvider(std::unique_ptr<TFileTypeProvider> provider);
    // Raised with TableAppl after a document type was posted or deleted.
    TDataSetNotifyEvent OnTableApplModified;

    // ---- queries and lists
    TFDQuery& TableAppl() { return *m_tableAppl; }
    TFDQuery& TableCmd() { return *m_tableCmd; }
    TFDQuery& TableFileExt() { return *m_tableFileExt; }
    TFDQuery& TableTemplate() { return *m_tableTemplate; }
    TFDQuery& QueryResource() { return *m_queryResource; }
    // The to-dos of every record, shown by the scheduler view (SearchScheduler opens it).
    TFDQueryMaster& QueryScheduler() { return *m_queryScheduler; }
    const QStringList& ApplNameList() const { return m_applNames; }
    const QStringList& TemplateList() const { return m_templateNames; }
    const QStringList& UserNameList() const { return m_userNames; }
    const QUuid& CurrUserResourceGuid() const { return m_currUserResourceGuid; }

    // ---- lifecycle

    // Opens the database, the document-type queries and the resources, fills the name lists,
    // converts an old database and makes a resource row for the current user. A failed or
    // refused conversion is shown and leaves the database closed. Connection errors pass on.
    void Open() override;
    // Clears the resource GUID and the name lists, then disconnects.
    void Close() override;
    // Creates an empty database at DBFileName with every table and the options; with
    // defaultTypes also the default document types. False without a file name or after an
    // error, which is shown.
    bool CreateNewDatabase(bool defaultTypes);
    // Appends every row of every table but dboption of the other (open) database. Raises.
    void ImportDatabase(TApplDatabase& other);
    // Fills the list with the column of every row of the table; with refreshPickList the
    // archive's field of that name reloads its pick list (errors only logged). Raises.
    void LoadListFromTable(const QString& tableName, const QString& columnName, QStringList& list,
                           bool refreshPickList);
    // Each creates its table. Raise EDatabaseError.
    void CreateTableAppl();
    void CreateTableApplCmd();
    void CreateTableFileExt();
    void CreateTableTemplate();
    void CreateTableDBList();
    void CreateTableScheduler();
    void CreateTableResource();

    // ---- document types

    QString CurrApplName();
    TDocType CurrDocType();
    TPreviewType CurrPreviewType();
    // Makes the named type current (names longer than the column are cut); false when missing.
    bool LocateApplication(const QString& applName);
    bool LocateApplicationByField(const QString& fieldName, const QString& value);
    bool LocateApplicationForCurrDoc();
    bool LocateApplicationByType(TDocType docType);
    // The kind of the named type; dctUnknown when missing or not one letter. Never raises.
    TDocType GetDocType(const QString& applName);
    // Writes one column of the current type without the checks of a post.
    void UpdateTableAppl(const QString& fieldName, const QString& value);
    // Moves commands, extensions, template files and the archive's documents to the new name;
    // the caller has renamed the appl row already. Raises.
    void UpdateNewApplName(const QString& oldName, const QString& newName);
    // The names of all types and, when images is given, their pictures.
    void GetApplCoboxItems(QStringList& values, QList<QImage>* images);
    bool ApplTableIsFiltered() const;
    void FilterApplTableByExt(const QString& extensions);
    // Raises EZeError for a command other than new, open or print.
    void FilterApplTableByCmd(TCommandName cmd, bool goBDMode);
    void FilterApplTableByType(TDocType docType);
    void ClearFilterApplTable();
    // The types that own one of the "."-separated extensions, as main or additional one.
    QStringList GetApplNamesForExt(const QString& extensions);

    // ---- file extensions

    TExtType CurrApplLocateExtension(const QString& fileExt);
    TExtType FindApplicationForExt(const QString& fileExt);
    TExtType ApplicationHasExtension(const QString& applName, const QString& ext);
    QString GetApplNameForExt(const QString& fileExt);
    TDocType GetDocTypeByExt(const QString& fileExt);
    QString GetApplExtList(const QString& applName, bool forOpenDlg);
    QString GetDefaultDlgFilter();
    QString GetSendtoDlgFilter(const QString& currFileName);
    // ".pdf.doc." of every registered extension; with strings also ".ext=type" entries.
    QString GetFileextApplnameList(QStringList* strings);

    // ---- commands

    bool LocateCmd(const QString& cmd);
    QStringList GetCurrCmdNames();
    TCommandName CurrCmdNameType();
    bool CmdIsVisible(TCommandName cmd, const QString& otherCmd);
    bool CurrApplCanExecute(TCommandName cmd, const QString& otherCmd);
    QString CurrApplExe();
    // Starts CurrApplExe with the parameters; true when it started. Raises EZeError when the
    // command's folder cannot become the working folder.
    bool ExecuteCurrApplication(const QString& param);
    QString GetCmdNameForExecEvent(const QString& applName, const QString& eventName);
    bool HasExecEvent(const QString& eventName);
    bool AddCmd(const QString& applName, const QString& cmdName, const QString& cmdCaption, const QString& exe,
                const QString& cmdType, bool visible, const QString& params, const QStringList* macro, bool wait);
    void AddDefaultCmds(const QString& exe);
    bool LocateApplicationByExe(const QString& applExe);
    void UpdateVisibleCmds();
    void UpdateHasExecEvent();

    // ---- template files and registered databases

    // Moves TableTemplate to the current type's template of that name (without case); false
    // when there is none or on any error.
    bool LocateTemplate(const QString& templateName);
    // Registers the type's files "*.<main extension>" of the folder: "Default.<ext>" becomes
    // the type's file for new documents when it has none that exists, every other file a
    // template row unless the type has one of that name or file. Nothing when the type, the
    // folder or the main extension is missing. Database errors pass on.
    void AutoRegistTemplates(const QString& applName, const QString& templatePath);
    // Adds or updates the row of an open archive or contact database in dblist. Errors are
    // shown, never raised.
    void RegisterDatabase(TAdaptableDatabase& database);
    // The text of one dblist column of the database with the GUID; empty when it has no row.
    QString GetRegisteredDBProperty(const QUuid& guid, const QString& resFieldName);

    // ---- scheduler, resources and to-dos

    // Reopens QueryScheduler on every entry, raising BeforeExecuteQuery and AfterExecuteQuery
    // (the latter also when opening fails). Nothing while disconnected.
    void SearchScheduler();
    // Reads QueryScheduler again when it is open.
    void RefreshScheduler();
    // The number of entries of one record, finished or not.
    int GetActiveTodoCount(const QUuid& dbGuid, const QUuid& fkGuid);
    // Deletes every entry of one record, then refreshes QueryScheduler.
    void DeleteTodos(const QUuid& dbGuid, const QUuid& fkGuid);
    // Inserts one entry for the user's resource row (made when missing). Raises.
    void AddTodo(const TTodoArgs& args);
    // Inserts the entry the macro command's arguments describe (item 0 the command name).
    // Raises EZeError for bad arguments, with nothing written.
    void AddTodo(const QStringList& params);
    // The GUID of the user's resource row (user names compared without case); with create a
    // missing row is made. Empty when missing and not created. Raises EDatabaseError.
    QUuid AddUserResource(const QString& userName, bool create);

    // ---- versions and upgrade

    // Converts a database of an old version (6 to 10) after the user agreed; an SQLite file
    // is first copied to "<name>.~aplsl". Raises "hat veraltetes Format" when the user
    // refuses, and the failure of any step.
    virtual void ConvertOldDB(quint8 version);
    // Copies the rows of state 1 of the old to-do table of the sender into the scheduler.
    void Upd_CopyTodoToScheduler(TCustomZeDatabase& sender);

    // ---- automatic registration of document types (false when the user may not change
    //      document types)

    // Gives the type the extension (one leading "." ignored); true when the type has it
    // afterwards.
    bool AutoRegistFileExt(const QString& ext, const QString& extName, const QString& applName, bool showInfo);
    // Registers the extension of a file name or extension from what the desktop knows of it:
    // to an existing type that runs its program, to the import default type, as the e-mail type
    // or as a new type. True when something was registered.
    virtual bool AutoRegistDocType(const QString& docFileOrExt, bool confirm, const QString& applName);
    // Creates the built-in type of notes, web addresses or e-mails; true when it is the current
    // type afterwards. Raises EDeveloperError for another kind.
    virtual bool AutoRegistSpecialDocType(TDocType docType, bool showInfoPopup, const QString& applName);
    // Makes the type of a document record current, creating it when allowed.
    TExtType LocateApplicationForDocument(TDataSet& docDataSet, bool allowCreate, bool showCreateInfo);

protected:
    quint8 ReadDBVersion() override;

private:
    bool actionProtected();
    bool docTypeExists(const QString& name);
    void addFileExtRow(const QString& applName, const QString& ext, const QString& extName);
    void postApplWithoutChecks();
    QByteArray docImage(int index) const;
    void tableTemplateAfterChange();
    void runUpgrade(quint8 version);
    void syncDetails();
    void createTable(const char* name);
    void tablePostError(TDataSet& dataSet, const QString& table, TDataAction& action);
    void tableApplAfterInsert();
    void tableApplBeforePost();
    void tableApplAfterPost();
    void deleteDocType();
    void tableCmdBeforePost();
    void renameDocuments(const QString& oldName, const QString& newName);
    void setApplFilterFromQuery(const QString& sql, const QVariantList& values);

    std::unique_ptr<TFDQuery> m_tableAppl;
    std::unique_ptr<TFDQuery> m_tableCmd;
    std::unique_ptr<TFDQuery> m_tableFileExt;
    std::unique_ptr<TFDQuery> m_tableTemplate;
    std::unique_ptr<TFDQuery> m_queryResource;
    std::unique_ptr<TFDQueryMaster> m_queryScheduler;
    IApplArchive* m_archive = nullptr;
    TCustomZeDatabase* m_archiveDB = nullptr;
    TCustomZeDatabase* m_contactDB = nullptr;
    const TSvgImageList* m_docImages = nullptr;
    std::unique_ptr<TFileTypeProvider> m_fileTypes;
    QStringList m_applNames;
    QStringList m_templateNames;
    QStringList m_userNames;
    QUuid m_currUserResourceGuid;
    bool m_applIsNewRecord = false;
    QString m_detailName;
};

}  // namespace zv
