#pragma once

// The dialog "GoBD-Prüfung": runs the audit check over every document of the archive's current
// search, counts the documents by result class, opens the documents of one class in the main
// grid, and shows one document's audit trail with the check's report. One instance exists at
// most: made by the first ShowFormAuditing, shown again by later calls, freed when the archive
// closes.
//
// Thread rule: main thread only.

#include <memory>

#include <QDialog>
#include <QString>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "output/audit/audit_run.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QWidget;

namespace zv {

class TArchiveDB;
class TFDQuery;

ZV_RESTEXT(rsAudCaption, "GoBD-Prüfung");
ZV_RESTEXT(rsAudNoBlockchainData, "Für das Dokument sind keine Blockchain-Daten bekannt.");
ZV_RESTEXT(rsAudActivateTitle, "GoBD-Modus");
ZV_RESTEXT(rsAudActivateQuestion, "Möchten Sie das Dokument jetzt im Revisions-Log erfassen?");

class TFormAuditing : public QDialog {
    Q_OBJECT
public:
    TFormAuditing(TArchiveDB& archive, QWidget* parent = nullptr);
    // Stores the form's position and size.
    ~TFormAuditing() override;

    // Shows the dialog modally over the search of the data module's archive: nothing for an
    // empty search; the one instance is made when missing and kept. Only while the archive is
    // in audit-proof mode does the main window call it.
    static void ShowFormAuditing(QWidget* popupParent);
    // The same for the archive given.
    static void ShowFormAuditing(TArchiveDB& archive, QWidget* popupParent);
    // Frees the instance, if there is one. During a run the reference is cleared at once, the run
    // is cancelled, and the dialog goes once the run has returned.
    static void ArchiveClosed();
    // The instance; null when none is made.
    static TFormAuditing* Instance();

    // Single-document mode: the search holds exactly one document.
    void SetSingleDocMode(bool on) { FSingleDocMode = on; }
    bool SingleDocMode() const { return FSingleDocMode; }

    // The handlers; exceptions pass on to the caller (the buttons give them to the central error
    // routine).
    void RunAudit();
    void BtnExecuteClick();
    void BtnCancelClick();
    void BtnHelpClick();
    void BtnOverviewClick();
    void BtnPrevDocClick();
    void BtnNextDocClick();
    // Raises "Für das Dokument sind keine Blockchain-Daten bekannt." without blockchain data.
    void BtnBlockchainClick();
    void BtnDocActivateAuditProofClick();
    // The link text is read as a whole number; any other raises the conversion error naming it.
    void LinkLabelResultLinkClick(const QString& link);
    void WebLinkLabelLinkClick(const QString& link);

    void ShowDocumentAudit();
    void UpdateCaption();
    void UpdateNavigation();

    // What the last run found, the search it keeps, and whether the user cancelled.
    const TAuditRunResult& LastRun() const { return FLastRun; }
    const QString& StoredSQL() const { return FSQL; }
    bool Canceled() const { return FCanceled; }
    // The status of the document shown on the document page.
    TAuditStatus DocumentStatus() const { return FDocumentStatus; }
    // The picture number an image label shows; -1 when it shows none.
    static int PictureOf(const QLabel* image);
    // The model of the audit-log grid.
    QStandardItemModel* AuditLogModel() const { return FAuditLogModel; }

    QTabWidget* PageControl = nullptr;
    QWidget* TabShAuditing = nullptr;
    QWidget* TabShDoc = nullptr;
    QLabel* GroupHeader1 = nullptr;
    QLabel* ImageMain = nullptr;
    QLabel* LinkLabelInfo = nullptr;
    QPushButton* BtnExecute = nullptr;
    QPushButton* BtnCancel = nullptr;
    QProgressBar* ProgressAudit = nullptr;
    QLabel* LinkLabelAllDocs = nullptr;
    QLabel* LinkLabelComprehensible = nullptr;
    QLabel* LinkLabelJBig2 = nullptr;
    QLabel* LinkLabelHint = nullptr;
    QLabel* LinkLabelViolation = nullptr;
    QLabel* LinkLabelDocTrash = nullptr;
    QLabel* LabelResArchive = nullptr;
    QLabel* ImageResArchive = nullptr;
    QPlainTextEdit* MemoAuditing = nullptr;
    QLabel* LabelResultDoc = nullptr;
    QLabel* ImageResultDoc = nullptr;
    QLabel* LabelLogHeader = nullptr;
    QPushButton* BtnDocActivateAuditProof = nullptr;
    QPushButton* BtnBlockchain = nullptr;
    QTableView* tvAuditLog = nullptr;
    QPushButton* BtnClose = nullptr;
    QPushButton* BtnHelp = nullptr;
    QPushButton* BtnPrevDoc = nullptr;
    QPushButton* BtnNextDoc = nullptr;
    QPushButton* BtnOverview = nullptr;

    // Closes the dialog; during a run, Esc and the window's close cancel the run instead, as
    // the cancel button does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    // What a showing does; exceptions pass on to showEvent, which reports them.
    void FormShow();
    void LocalizeControls();
    void ResetResultLinks();
    void ShowAuditResult(TAuditStatus status, bool documentWording, QLabel* label, QLabel* image);
    // The link label of a class link (3 to 6).
    QLabel* classLabel(int linkNumber) const;
    void fillAuditLogModel();
    // Runs the stored search again when the document query holds another text; true when it did.
    bool restoreStoredSearch();

    TArchiveDB& FArchive;
    bool FFirstShow = true;
    bool FSingleDocMode = false;
    bool FCanceled = false;
    // A run is going; the archive closed during it, so the dialog goes once the run has returned.
    bool FRunning = false;
    bool FFreeAfterRun = false;
    QString FSQL;
    TAuditRunResult FLastRun;
    TAuditStatus FDocumentStatus = auditUnknown;
    std::unique_ptr<TFDQuery> QueryAuditLog;
    QStandardItemModel* FAuditLogModel = nullptr;
};

// The web addresses behind the info text's links "GoBD", "RESISCAN", "GoBD-Prüfung" and
// "Belegarchivierung": admin.ini [Auditing] "LinkGoBD", "LinkResiscan", "LinkSupportAudit" and
// "LinkSupportReceipts"; the first two default to the publishers' sites, the support pages to
// nothing (the link then opens nothing).
struct TAuditInfoLinks {
    QString gobd;
    QString resiscan;
    QString supportAudit;
    QString supportReceipts;
};
TAuditInfoLinks AuditInfoLinks();
// The info text of the overview page with its links.
QString AuditInfoText(const TAuditInfoLinks& links, const QString& executeCaption);

}  // namespace zv
