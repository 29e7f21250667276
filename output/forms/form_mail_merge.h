#pragma once

// The serial-letter window: a template editor around a rich-text editor with the contacts of a
// search at its left, or (without contacts) a window showing a merged letter. Templates are kept
// in "Template/MailMerge/" of the common files; merge fields are anchors shown as «name».
//
// Thread rule: main thread only.

#include <QMainWindow>

#include "foundation/res_text.h"
#include "output/mailmerge/mail_merge.h"

class QAction;
class QListWidget;
class QTextEdit;

namespace zv {

class IProgressWindow;
class TArchiveDB;
class TFDQuery;

ZV_RESTEXT(rsMailMergeContacts, "Kontakte");
ZV_RESTEXT(rsMailMergeTemplateCaption, "Serienbrief-Vorlage");
ZV_RESTEXT(rsMailMergeResultCaption, "Fertiggestellter Serienbrief");
ZV_RESTEXT(rsMailMergeNewDocument, "Neues Dokument");
ZV_RESTEXT(rsMailMergeInsertAddress, "Adressblock einfügen");
ZV_RESTEXT(rsMailMergeInsertAddressHint, "Fügt die gesamte Anschrift ein, verhindert Leerzeilen im Adressblock.");
ZV_RESTEXT(rsMailMergeSaveAsPdf, "Als &PDF speichern");
ZV_RESTEXT(rsMailMergeSaveAsPdfHint, "Das Dokument in eine PDF-Datei exportieren");
ZV_RESTEXT(rsMailMergeToPdfs, "Fertigstellen und PDF archivieren");
ZV_RESTEXT(rsMailMergeToPdfsHint,
           "Für jeden Kontakt ein einzelnes PDF erstellen und die Dokumente in das Archiv imporetieren");
ZV_RESTEXT(rsMailMergeClose, "&Schließen");
ZV_RESTEXT(rsMailMergeCloseHint, "Fenster schließen");
ZV_RESTEXT(rsMailMergeQuestion, "%d Serienbriefe erstellen und als PDF in das Archiv importieren?");
ZV_RESTEXT(rsMailMergeSaveFirst, "Die Serienbriefvorlage (das geöffnete Dokument) wird zuvor gespeichert.");
ZV_RESTEXT(rsMailMergeImporting, "Importiere Dokumente...");
ZV_RESTEXT(rsMailMergeImportCanceled,
           "Der Import wird abgebrochen und das Dateiverzeichnis im Explorer geöffnet. Sie können die erzeugten "
           "Dateien jetzt verwenden und ev. manuell importieren.");
ZV_RESTEXT(rsMailMergeNoLibreOffice, "Dieses Dateiformat kann ohne LibreOffice nicht geöffnet werden.");

inline constexpr int kMailMergeHelpContext = 27500;
inline constexpr int kMailMergeItemHelpContext = 27501;
inline constexpr int kMailMergeQuestionHelpContext = 27511;

class TFormMailMerge : public QMainWindow {
    Q_OBJECT
public:
    // A template editor over the contact rows (with contacts) or a result window (without).
    TFormMailMerge(const QList<TMailMergeRow>* contacts, QWidget* parent = nullptr);
    ~TFormMailMerge() override;

    // Opens the window modally on the file (when it exists) over the query's contact rows.
    static void Execute(const QString& fileName, TFDQuery* queryContact);
    static QString GetOpenDlgFilter() { return MailMergeOpenDlgFilter(); }

    // The rows of a contact query with the calculated fields; the query's current row is moved.
    static QList<TMailMergeRow> ContactRows(TFDQuery& query);

    // Loads a template (".htm", ".html" as HTML, ".txt" as plain text); false for other kinds.
    bool LoadDocument(const QString& fileName);
    // Saves as HTML under the current file name (save-as when there is none); true when saved.
    bool SaveDocument();
    bool ExportToPdf(const QString& fileName, bool canShowDialog, bool openAfterExport);
    void UpdateDocumentName();
    void LocalizeControls();
    // The merge to PDF files in the work folder; false when not done.
    bool ActMergeToPDFsExecute();

    QString FFilePath;
    QString FileName;
    bool FMailMerge = false;
    QTextEdit* RichEditControl = nullptr;
    QListWidget* GridContacts = nullptr;
    QAction* ActMailMergeInsertAddress = nullptr;
    QAction* ActSaveAsPDF = nullptr;
    QAction* ActMergeToPDFs = nullptr;
    QAction* ActFileCloseWindow = nullptr;
    QString DocumentName;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Step of the merge to PDFs: the index fields of every letter through the document
    // properties dialog, then the import of the PDFs with their contacts; false when cancelled.
    bool ImportMailMergePdfs(TArchiveDB& archive, const QStringList& pdfs, IProgressWindow& progress);

    QList<TMailMergeRow> m_contacts;
};

}  // namespace zv
