#pragma once

// The hand-over to the tax accountant, without widgets: the choices kept in "accountant.ini",
// the condition that picks the documents not yet handed over, the summary shown before a run,
// and the run itself — a ZIP file, plain copies, copies in the folders of the DATEV document
// transfer or archive exchange files — with the marking of the handed-over documents by the date
// of the hand-over in the column "accountant". The dialog (output/forms/form_accountant.h) is its
// view.
//
// Thread rule: main thread only.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "database/letter_codes.h"
#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TArchiveDB;
class TFDQuery;

ZV_RESTEXT(rsAcctCaption, "An Steuerberater senden");
ZV_RESTEXT(rsAcctStart, "S&tarten...");
ZV_RESTEXT(rsAcctMethodZip, "&ZIP-Datei erstellen und z. B. per E-Mail senden");
ZV_RESTEXT(rsAcctMethodCopy, "In das Ausgabeverzeichnis &kopieren");
ZV_RESTEXT(rsAcctMethodDatev, "&DATEV Unternehmen online");
ZV_RESTEXT(rsAcctMethodExchange, "Archiv-Austauschdatei für den Import in &Zevara Ixa");
ZV_RESTEXT(rsAcctFieldMissing, "Das Datenbankfeld \"%s\" wurde nicht gefunden. Es wird jetzt neu erstellt.");
ZV_RESTEXT(rsAcctClickOn, "Klicken Sie bitte auf \"%s\".");
ZV_RESTEXT(rsAcctRestartNeeded, "Anschließend ist ein Programm-Neustart erforderlich.");
ZV_RESTEXT(rsAcctFieldCaption, "Steuerberater");
ZV_RESTEXT(rsAcctFirstSetup, "<a href=\"%s\">Erstkonfiguration</a> erforderlich");
ZV_RESTEXT(rsAcctFolder, "Verzeichnis");
ZV_RESTEXT(rsAcctMode, "Modus: ");
ZV_RESTEXT(rsAcctWillSend, "Folgende Dokumente werden gesendet:");
ZV_RESTEXT(rsAcctActiveCount, "%d aktive Dokumente");
ZV_RESTEXT(rsAcctArchivedCount, "%d archivierte Dokumente");
ZV_RESTEXT(rsAcctCountMayChange1, "Die Anzahl kann sich ändern, wenn beispielsweise an einem ");
ZV_RESTEXT(rsAcctCountMayChange2, "anderen Arbeitsplatz neue Daten hinzugefügt werden.");
ZV_RESTEXT(rsAcctDestFolder, "Das Zielverzeichnis \"%s\"");
ZV_RESTEXT(rsAcctDestEmpty, "ist leer.");
ZV_RESTEXT(rsAcctDestNotEmpty, "beinhaltet bereits Dateien oder Unterverzeichnisse.");
ZV_RESTEXT(rsAcctDestMissing, "ist noch nicht vorhanden.");
ZV_RESTEXT(rsAcctError, "Fehler");
ZV_RESTEXT(rsAcctConfirmTitle, "Bestätigen");
ZV_RESTEXT(rsAcctNoDestPath, "Bitte zuerst das Ausgabeverzeichnis und weitere Einstellungen festlegen.");
ZV_RESTEXT(rsAcctNoProject, "Es ist kein %s markiert");
ZV_RESTEXT(rsAcctDestNotEmptyWarning, "Das <a href=\"%s\">Zielverzeichnis</a> ist nicht leer.");
ZV_RESTEXT(rsAcctCreated, "%0:s \"%1:s\" erstellt.");
ZV_RESTEXT(rsAcctExchangeFiles, "Archiv-Austauschdatei(en) in");
ZV_RESTEXT(rsAcctZipFile, "ZIP-Datei");
ZV_RESTEXT(rsAcctCopyResult, "%0:d Dokumente kopiert, %1:d Fehler");
ZV_RESTEXT(rsAcctFilesCopied, "Die Dateien wurden nach \"%s\" kopiert.");
ZV_RESTEXT(rsAcctMarkQuestion, "Sollen die Dokumente jetzt als \"An Steuerberater übergeben\" markiert werden?");
ZV_RESTEXT(rsAcctCopyFailed, "\"%s\" konnte nicht kopiert werden.");
ZV_RESTEXT(rsAcctAttachmentGiven, "Dateianlage \"%s\" an Steuerberater gegeben");
ZV_RESTEXT(rsAcctDocumentGiven, "Dokument an Steuerberater gegeben");
ZV_RESTEXT(rsAcctWholeMail,
           "Die gesamte E-Mail \"%s\" wird weitergegeben, PDF konnte nicht automatisch extrahiert werden.");
ZV_RESTEXT(rsAcctExchangeName, "Steuerberater (%s)");
ZV_RESTEXT(rsAcctActiveDocuments, "Aktive Dokumente");
ZV_RESTEXT(rsAcctArchivedDocuments, "Archivierte Dokumente");
ZV_RESTEXT(rsAcctFilterNotSingle, "Der zusätzliche Filter muss eine einzelne SQL-Bedingung sein.");
ZV_RESTEXT(rsAcctAllCategories, "[alle]");

inline constexpr char kAccountantIniName[] = "accountant.ini";
inline constexpr char kAccountantField[] = "accountant";
inline constexpr char kAccountantZipName[] = "Steuerberater.zip";
inline constexpr int kAccountantHelpContext = 26000;
inline constexpr int kAccountantSetupHelpContext = 26001;
inline constexpr int kAccountantAddFieldHelpContext = 8000;
// The export methods, by their index in the dialog's radio group.
inline constexpr int kAcctMethodNone = -1;
inline constexpr int kAcctMethodZip = 0;
inline constexpr int kAcctMethodCopy = 1;
inline constexpr int kAcctMethodDatev = 2;
inline constexpr int kAcctMethodExchange = 3;

// The caption of an export method (with its accelerator); empty for none.
QString AccountantMethodCaption(int method);

// The sub-folder of the DATEV document transfer for a document's category (compared without case).
QString DatevSubFolder(const QString& category);

// Refuses an extra filter that is more than one condition: raises EZeError "Der zusätzliche Filter
// muss eine einzelne SQL-Bedingung sein." when, as any engine reads its quoted text ('...' and
// "..."; on MySQL with backslash escapes and `...`; on SQLite `...` and [...]; on SQL Server
// [...]), it holds ";", "--" or "/*" (on MySQL also "#") outside quotes, or its parentheses do
// not pair up.
void CheckSingleSqlCondition(const QString& condition);

// What the dialog keeps in "accountant.ini".
struct TAccountantOptions {
    int Method = kAcctMethodCopy;  // -1 none, else 0 .. 3
    QString DestPath;
    bool DatevSubFolders = false;
    bool FileExistsWarning = true;
    QString FileName;
    bool TableDocument = true;
    bool TableDocArch = true;
    bool SelectedProjects = true;
    QString SQLEx;
    // The category list: the first item "[alle]" and the category items in list order.
    bool AllCategories = true;
    QStringList Categories;
    QList<bool> CategoryChecked;  // one per item of Categories
};

// Reads the options; the category states for the given items. A method above 3 reads as 3, a
// negative one as none; "[alle]" is checked whenever no category is. Errors of reading pass on.
TAccountantOptions LoadAccountantOptions(const QString& iniFileName, const QStringList& categories);
// Writes the options in the file's key order with the state of the first item "[alle]" last in
// "Filter" (key "AllCategories"), then the section "FilterCategory" anew with every checked
// category that can be a key (one that cannot is left out with an error-log line). Errors of
// writing pass on.
void SaveAccountantOptions(const QString& iniFileName, const TAccountantOptions& options);

// What the hand-over shows while it runs.
class IAccountantView {
public:
    virtual ~IAccountantView() = default;
    virtual void ClearLog() = 0;
    virtual void AddLog(const QString& line) = 0;
    virtual void SetExecuteEnabled(bool enabled) = 0;
    // The progress bar: maximum, and the position (0 resets it).
    virtual void SetProgress(int position, int maximum) = 0;
    // Lets the window process pending events between two documents.
    virtual void ProcessMessages() {}
    // The documents are being handed over (true) or that is done (false): in between the view
    // lets nothing change the choices or start another run.
    virtual void SetRunning(bool /*running*/) {}
    // The owner of the questions asked (null: the active window).
    virtual QWidget* DialogOwner() { return nullptr; }
};

// One hand-over dialog's logic on an open archive.
class TAccountantHandOver {
public:
    // The archive and the view are the caller's and outlive the object.
    TAccountantHandOver(TArchiveDB& archive, IAccountantView& view);

    // The common files folder joined with "accountant.ini".
    QString FIniFileName;
    // The condition for the projects marked in the navigator (no "WHERE"); may be empty.
    QString FPrjSearch;
    TAccountantOptions Options;

    // Counted by UpdateSummary.
    int FCntDoc = 0;
    int FCntArch = 0;
    // Of the last run.
    int FSendOk = 0;
    int FSendErr = 0;
    QString FCurrDestPath;
    QString FCreatedZeexcFiles;
    QString LastZipPath;

    // The condition shared by counting, copying and marking, beginning "WHERE". Raises the
    // refusal of CheckSingleSqlCondition for an extra filter of more than one condition.
    QString BuildFilterWhere() const;
    // The output folder without its macro part (the text before the first "{").
    QString GetDestFolder() const;
    // Everything of the output folder from the first "{" on; empty without one.
    QString GetDestMacroPart() const;
    QString GetExportMethodCaption() const;
    // The pick-list items of the archive's field "category" (none without its definition).
    QStringList CategoryItems() const;
    bool HasAccountantField() const;

    // Counts the documents, fills the log with the summary and sets the start button; returns
    // whether the log asks for the missing column (nothing else is done then). Database errors
    // and the filter's refusal pass on.
    bool UpdateSummary();
    // The start button: the question, then ExecuteHandOver; or, without the column, the offer to
    // add it. What the run raises passes on.
    void BtnExecuteClick();
    // The whole run (see the dialog); errors pass on after the start button is enabled again.
    void ExecuteHandOver();

    // The documents of the table the last run handed over, ascending.
    QList<int> HandedOver(TDocTableSource table) const { return m_handedOver.value(table); }

private:
    bool SendFileToAccountant(TArchiveDB* archive, TDocTableSource source, TFDQuery* query);
    bool CreateExchangeFile(TArchiveDB* archive, TDocTableSource source, TFDQuery* query);
    void MarkHandedOver();
    void runDocuments(const QString& condition, TDocTableSources tables);

    TArchiveDB& m_archive;
    IAccountantView& m_view;
    QHash<int, QList<int>> m_handedOver;
};

}  // namespace zv
