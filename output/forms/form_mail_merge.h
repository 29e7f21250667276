#pragma once

// The serial-letter window: a template editor around a rich-text editor with the contacts of a
// search at its left, or (without contacts) a window showing a merged letter. Templates are kept
// in "Template/MailMerge/" of the common files; merge fields are anchors shown as «name».
//
// Thread rule: main thread only.

#include <memory>

#include <QMainWindow>
#include <QPair>

#include "foundation/res_text.h"
#include "output/mailmerge/mail_merge.h"
#include "output/mailmerge/mail_merge_files.h"

class QAction;
class QMenu;
class QPrinter;
class QTextEdit;
class QTreeWidget;

namespace zv {

class IProgressWindow;
class TArchiveDB;
class TContactDB;
class TFDQuery;
class TImportProfile;
class TImporter;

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
ZV_RESTEXT(rsMailMergeFileMenu, "Datei");
ZV_RESTEXT(rsMailMergeTabStart, "Start");
ZV_RESTEXT(rsMailMergeTabInsert, "Einfügen");
ZV_RESTEXT(rsMailMergeTabLayout, "Layout");
ZV_RESTEXT(rsMailMergeTabMailings, "Sendungen");
ZV_RESTEXT(rsMailMergeTabView, "Ansicht");
ZV_RESTEXT(rsMailMergeOpen, "Ö&ffnen...");
ZV_RESTEXT(rsMailMergeSave, "&Speichern");
ZV_RESTEXT(rsMailMergeSaveAs, "Speichern &unter...");
ZV_RESTEXT(rsMailMergePrint, "&Drucken...");
ZV_RESTEXT(rsMailMergeBold, "Fett");
ZV_RESTEXT(rsMailMergeItalic, "Kursiv");
ZV_RESTEXT(rsMailMergeUnderline, "Unterstrichen");
ZV_RESTEXT(rsMailMergeAlignLeft, "Linksbündig");
ZV_RESTEXT(rsMailMergeAlignCenter, "Zentriert");
ZV_RESTEXT(rsMailMergeAlignRight, "Rechtsbündig");
ZV_RESTEXT(rsMailMergeChangeCase, "Groß-/Kleinschreibung");
ZV_RESTEXT(rsMailMergeChangeCaseHint,
           "Den markierten Text in GROSSBUCHSTABEN, kleinbuchstaben oder andere gängige Schreibweisen ändern.");
ZV_RESTEXT(rsMailMergeUpperCase, "GROSSBUCHSTABEN");
ZV_RESTEXT(rsMailMergeLowerCase, "kleinbuchstaben");
ZV_RESTEXT(rsMailMergeBreaks, "Umbrüche");
ZV_RESTEXT(rsMailMergeBreaksHint, "Seiten- Abschnitts- und Spaltenumbrüche einfügen.");
ZV_RESTEXT(rsMailMergePageBreak, "Seitenumbruch");
ZV_RESTEXT(rsMailMergeMargins, "Seiten- ränder");
ZV_RESTEXT(rsMailMergeMarginsNormal, "Normal (2 cm)");
ZV_RESTEXT(rsMailMergeMarginsNarrow, "Schmal (1,27 cm)");
ZV_RESTEXT(rsMailMergeMarginsWide, "Breit (3 cm)");
ZV_RESTEXT(rsMailMergeFont, "Schriftart...");
ZV_RESTEXT(rsMailMergeFontHint, "Öffnet das Schriften-Dialogfenster.");
ZV_RESTEXT(rsMailMergeParagraph, "Absatz...");
ZV_RESTEXT(rsMailMergeParagraphHint, "Öffnet den Dialog für die Absatz-Optionen.");
ZV_RESTEXT(rsMailMergePageSetup, "Seite einrichten...");
ZV_RESTEXT(rsMailMergePageSetupHint, "Öffnet den Dialog für die Seiteneinrichtung.");
ZV_RESTEXT(rsMailMergeInsertField, "Seriendruckfeld einfügen");
ZV_RESTEXT(rsMailMergeToNewDocument, "In neues Dokument zusammenführen");
ZV_RESTEXT(rsMailMergeHelp, "Hilfe");
ZV_RESTEXT(rsMailMergeIndentLeft, "Einzug links (cm)");
ZV_RESTEXT(rsMailMergeSpaceBefore, "Abstand vor (pt)");
ZV_RESTEXT(rsMailMergeSpaceAfter, "Abstand nach (pt)");
ZV_RESTEXT(rsMailMergeLabelSalut, "Anrede (Frau/Herrn Dr.  Name)");
ZV_RESTEXT(rsMailMergeLabelSalutation, "Grußzeile (Sehr geehrte...)");
ZV_RESTEXT(rsMailMergeLabelDate, "Datum");
ZV_RESTEXT(rsMailMergeLabelAddress, "Adresszeile %d von 6");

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

    // The rows of a contact query (opened again on its connection with its text, so that the
    // query itself keeps its row) with the calculated fields; `fields` receives the merge fields
    // in list order as name and label ("caption (name)", the calculated ones by their labels).
    static QList<TMailMergeRow> ContactRows(TFDQuery& query, QList<QPair<QString, QString>>* fields = nullptr);
    // The import profiles ("tmpmailmerge", caption "Serienbrief", help "1000", files moved, no
    // field capture) with the template's default fields: one that takes the contact from the
    // file name ("contactguid" = "{Source:Name}"), one without it for letters of rows without a
    // contact GUID.
    struct TMailMergeProfiles {
        std::shared_ptr<TImportProfile> withContact;
        std::shared_ptr<TImportProfile> withoutContact;
    };
    static TMailMergeProfiles MailMergeImportProfiles(const QStringList& defaultFields);
    // Queues each PDF with the profile its name asks for.
    static void QueueMailMergePdfs(TImporter& importer, const QStringList& pdfs, const TMailMergeProfiles& profiles);
    // The file the save dialog proposes for a template: its name with its own kind (HTML for a
    // kind that cannot hold fields), in the templates folder when it lies outside it.
    static QString SaveProposal(const QString& fileName, const QString& templatesFolder);

    // Loads a template; an error naming the file is shown and false returned when it cannot.
    bool LoadDocument(const QString& fileName);
    // The open command: the save question for a modified document, then the open dialog; true
    // when a file was loaded.
    bool OpenDocument();
    // Saves under the current file name in its kind (save-as when there is none or the kind
    // holds no fields); an error naming the file is shown when it fails; true when saved.
    bool SaveDocument();
    // The save dialog (proposing the templates folder); a name of a kind that holds no fields
    // gets the extension of the chosen filter entry, asking before it replaces a file.
    bool SaveDocumentAs();
    // Inserts the address block at the caret; typing goes on in plain text after it.
    void InsertAddressAtCaret();
    // Inserts the merge field at the caret; typing goes on in plain text after it.
    void InsertFieldAtCaret(const QString& name);
    // A result window (owned by this one, shown without waiting) holding the template merged with
    // every contact row, a page per contact.
    TFormMailMerge* MergeToNewDocument();
    bool ExportToPdf(const QString& fileName, bool canShowDialog, bool openAfterExport);
    void UpdateDocumentName();
    void LocalizeControls();
    // The merge to PDF files in the work folder; false when not done.
    bool ActMergeToPDFsExecute();

    QString FFilePath;
    QString FileName;
    bool FMailMerge = false;
    QTextEdit* RichEditControl = nullptr;
    QTreeWidget* GridContacts = nullptr;
    // Name and label of each merge field the picker offers.
    QList<QPair<QString, QString>> MergeFields;
    QAction* ActFileOpen = nullptr;
    QAction* ActFileSave = nullptr;
    QAction* ActFileSaveAs = nullptr;
    QAction* ActFilePrint = nullptr;
    QAction* ActInsertMergeField = nullptr;
    QAction* ActMergeToNewDocument = nullptr;
    QAction* ActFontDialog = nullptr;
    QAction* ActParagraphDialog = nullptr;
    QAction* ActPageSetupDialog = nullptr;
    QAction* ActChangeCase = nullptr;
    QAction* ActBreaks = nullptr;
    QAction* ActMargins = nullptr;
    QAction* ActMailMergeInsertAddress = nullptr;
    QAction* ActSaveAsPDF = nullptr;
    QAction* ActMergeToPDFs = nullptr;
    QAction* ActFileCloseWindow = nullptr;
    QMenu* FileMenu = nullptr;
    // The archive the letters are imported into and the contact database their protocol entries
    // go to: the data module's when the window is made.
    TArchiveDB* DocArchive = nullptr;
    TContactDB* ContactDB = nullptr;
    QString DocumentName;

protected:
    // Closes the result windows first (each may refuse), then asks the save question.
    void closeEvent(QCloseEvent* event) override;

private:
    // Step of the merge to PDFs: the index fields of every letter through the document
    // properties dialog, then the import of the PDFs with their contacts; false when cancelled.
    // Raises the errors of the archive; the template row's pending change is cancelled, the
    // dialog detached and the template query closed first.
    bool ImportMailMergePdfs(TArchiveDB& archive, const QStringList& pdfs, IProgressWindow& progress);

    // The save question before the document is closed or replaced: false when it stays (Cancel,
    // or a save that did not succeed).
    bool confirmDocumentClosing();
    void createActions();
    void updateTitle();
    void showFontDialog();
    void showParagraphDialog();
    void showPageSetupDialog();
    void printDocument();

    QList<TMailMergeRow> m_contacts;
    std::unique_ptr<QPrinter> m_printer;
};

}  // namespace zv
