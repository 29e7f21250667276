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
ZV_RESTEXT(rsApplValueCut, "Wert gekürzt: %s.%s = \"%s\"");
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
    using TDataSetNotifyEvent = std::function<void(TDataSet&)>;

    explicit TApplDatabase(QObject* owner = nullptr);
    ~TApplDatabase() override;

    // ---- links set by the data module
    IApplArchive* DocArchive() const { return m_archive; }
    void SetDocArchive(IApplArchive* archive) { m_archive = archive; }
    // The default picture of a new document type (the first of the document image list).
    void SetDefaultDocImage(const QByteArray& image) { m_defaultImage = image; }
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

    // ---- resources

    // The GUID of the user's resource row (user names compared without case); with create a
    // missing row is made. Empty when missing and not created. Raises EDatabaseError.
    QUuid AddUserResource(const QString& userName, bool create);

    // ---- completed with the upgrade and the automatic registration of types
    virtual void ConvertOldDB(quint8 version);
    virtual bool AutoRegistDocType(const QString& fileExt, const QString& applName);
    virtual bool AutoRegistSpecialDocType(TDocType docType);
    virtual void AutoRegistTemplates();

protected:
    quint8 ReadDBVersion() override;

private:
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
    QByteArray m_defaultImage;
    QStringList m_applNames;
    QStringList m_templateNames;
    QStringList m_userNames;
    QUuid m_currUserResourceGuid;
    bool m_applIsNewRecord = false;
    QString m_detailName;
};

}  // namespace zv
