#pragma once

// The dialog "Blockchain": proves the selected documents on the Ledgeron blockchain, verifies
// them and their versions against the stored records with a verdict per document and for the
// whole selection, clears the stored ids, filters the grid on the documents that failed, shows
// the network information and opens the options page. The user's choice of the preview button
// is kept in its settings file ("FormBlockchain.ini", section "Options").
//
// Thread rule: main thread only.

#include <memory>

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "output/blockchain/wallet_ixa_core.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QLineEdit;
class QToolButton;

namespace zv {

class TArchiveDB;
class TLedgeron;

ZV_RESTEXT(rsBcfCheck, "%s prüfen");
ZV_RESTEXT(rsBcfDocument, "Dokument");
ZV_RESTEXT(rsBcfDocuments, "Dokumente");
ZV_RESTEXT(rsBcfPreview, "Vorschau");
ZV_RESTEXT(rsBcfStore, "Hinterlegen");
ZV_RESTEXT(rsBcfNoDocument, "Es ist kein Dokument markiert");
ZV_RESTEXT(rsBcfStored, "Dokumentinformationen wurden in der Blockchain hinterlegt.");
ZV_RESTEXT(rsBcfStoredOf, "%0:d von %1:d Dokumentinformationen wurden in der Blockchain hinterlegt.");
ZV_RESTEXT(rsBcfVerified, "%0:d von %1:d Dokumente überprüft: %2:d Hinweis(e) und %3:d Fehler");
ZV_RESTEXT(rsBcfClearSummary, "%s löschen");
ZV_RESTEXT(rsBcfRevision, "Blockchain-Revision");
ZV_RESTEXT(rsBcfDocLine, "%s %d, %s: %s");
ZV_RESTEXT(rsBcfSysTasksWaiting, "%d Systemaufgabe(n) in Warteschleife");
ZV_RESTEXT(rsBcfSysTasksAdvice,
           "Diese Funktion kann erst ausgeführt werden, wenn alle Systemaufgaben, wie z. B. OCR-Texterkennungen, "
           "abgeschlossen sind.");
ZV_RESTEXT(rsBcfAlreadyStored, "Ist bereits in Blockchain hinterlegt.");
ZV_RESTEXT(rsBcfNoTransaction, "Keine Blockchain-Transaktion hinterlegt.");
ZV_RESTEXT(rsBcfOtherChain, "Ist in anderer Blockchain hinterlegt.");
ZV_RESTEXT(rsBcfUrlNoRevision, "Für einen Internetlink (URL %s) ist keine Revision möglich.");
ZV_RESTEXT(rsBcfChangedRefused, "Dokumentenänderung erkannt. %s wurde wegen Verstoßes gegen Revisionssicherheit verweigert.");
ZV_RESTEXT(rsBcfMaintenanceAdvice,
           "Führen Sie bitte eine Datenaktualisierung durch: Menü \"Datei | Datenbank | Pflege | <a "
           "href=\"helpcontext:5500\">Datenbankpflege</a>\", markieren Sie \"Daten-Integrität sicherstellen\" und "
           "\"Dateiattribute aktualisieren\".");
ZV_RESTEXT(rsBcfInvalidTxid, "Ungültige Transaktions-ID \"%s\"");
ZV_RESTEXT(rsBcfInvalidValue, "Ungültiger Wert \"%s\".");
ZV_RESTEXT(rsBcfVersion, "Dokumentversion");
ZV_RESTEXT(rsBcfFile, "Datei");
ZV_RESTEXT(rsBcfCleared, "Blockchain-Revisionsinformation gelöscht");
ZV_RESTEXT(rsBcfStoreQuestion, "Dokumentchecksummen jetzt in der Blockchain speichern?");
ZV_RESTEXT(rsBcfCost, "Für die Transaktion werden %s Ixa-Coins vom Wallet-Guthaben abgezogen.");
ZV_RESTEXT(rsBcfYes, "&Ja");
ZV_RESTEXT(rsBcfYesFee, "%0:s (%1:s Ixa Gebühr)");
ZV_RESTEXT(rsBcfMinedFirst,
           "Eine Überprüfung des Dokuments ist erst möglich, nachdem die Transaktion bestätigt (gemined) wurde.");
ZV_RESTEXT(rsBcfClearTitle, "Löschen?");
ZV_RESTEXT(rsBcfClearQuestion,
           "Möchten Sie die Blockchain-Revisionsinformationen wirklich aus dem Archiv löschen? Das Datenfeld \"%s\" der "
           "markierten Dokumente wird dann geleert.");
ZV_RESTEXT(rsBcfClearCount, "Anzahl der betroffenen Dokumente: %d");
ZV_RESTEXT(rsBcfClearYes, "&Löschen");
ZV_RESTEXT(rsBcfClearNo, "&Nicht löschen");
ZV_RESTEXT(rsBcfSwitchChain,
           "Das markierte Dokument ist in einer anderen Blockchain hinterlegt. Für die Revision wird jetzt zu \"%s\" "
           "gewechselt.");
ZV_RESTEXT(rsBcfVersionChanged, "Abweichung, die Unveränderbarkeit kann nicht bestätigt werden.");
ZV_RESTEXT(rsBcfVersionsNotRead, "Fehler beim Abfragen der Dokumentversionen");

enum class TBlockchainMode { Preview, Store, Verify, Clear };

class TFormBlockchain : public QDialog {
    Q_OBJECT
public:
    TFormBlockchain(TArchiveDB& archive, QWidget* parent = nullptr);
    ~TFormBlockchain() override;

    // Shows the dialog modally for the comma-separated ids of the archive of the data module;
    // "Es ist kein Dokument markiert" without an id. A part that is no whole number raises the
    // conversion error naming it.
    static void ShowForm(QWidget* popupParent, const QString& docIDs);
    // The store of a script on the archive: no questions, "error" into the field of a document
    // that fails; the dialog shows the outcome for two seconds.
    static void SendToBlockchainUI(TArchiveDB& archive, TBlockchainNetwork network, const QString& docIDs);

    // Reads the comma-separated ids (duplicates stay).
    void SetDocIDs(const QString& docIDs);
    const QList<int>& DocIDs() const { return FDocIDs; }
    void SetCalledFromScript(bool on) { FCalledFromScript = on; }

    void LoadBlockchainSettings();
    void UpdateControls();
    bool ProcessSelection(QStringList& lines, TBlockchainMode mode);
    bool ProcessDocument(int docID, QStringList& lines, TBlockchainMode mode, TAuditStatus& verdict);
    TAuditStatus VerifyVersionFile(const QString& fileName, const QString& txid, QStringList& lines);

    void BtnPreviewClick();
    void BtnStoreDocInfoClick();
    void BtnAuditingClick();
    void PopupSearchInvalidDocumentsClick();
    void PopupClearBCFieldClick();
    void MOptionsClick();
    void MBCInfoClick();
    void LinkLabelLinkClick(const QString& link);

    TBlockchainNetwork SelectedBlockchain() const { return FSelectedBlockchain; }
    bool UseWebAPI() const { return FUseWebAPI; }
    TAuditStatus WorstAuditResult() const { return FWorstAuditResult; }
    const QStringList& AuditViolationDocIDs() const { return FAuditViolationDocIDs; }
    QString ReportText() const;

    QPushButton* BtnPreview = nullptr;
    QPushButton* BtnStoreDocInfo = nullptr;
    QToolButton* BtnAuditing = nullptr;
    QPushButton* BtnClose = nullptr;
    QPushButton* BtnHelp = nullptr;
    QLabel* LabelTestnet = nullptr;
    QLabel* LinkLabelHint = nullptr;
    QLabel* LinkLabelException = nullptr;
    QLabel* LinkLabelCoinWebsite = nullptr;
    QLabel* ImageResult = nullptr;
    QLineEdit* EditSelectedBlockchain = nullptr;
    QPlainTextEdit* MemoDoc = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QAction* PopupSearchInvalidDocuments = nullptr;
    QAction* PopupClearBCField = nullptr;

    // Shows the picture of the verdict in ImageResult.
    void ShowAuditResultImage(TAuditStatus status);
    // Ctrl+Shift+B in MemoDoc: unlocks the developer functions and lists special transactions.
    void MemoDocDeveloperListing();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void createControls();
    void showLines(const QStringList& lines, bool wordWrap);
    // A run whose lines go into MemoDoc, also when it fails; the form disabled meanwhile.
    void runInMemo(TBlockchainMode mode, bool wordWrap, bool disableForm);
    // Whether the document's field may still take a proof on the selected network.
    bool storableNow(int docID);

    TArchiveDB& FArchive;
    bool FDevLoggedOn = false;
    TBlockchainNetwork FSelectedBlockchain = bcnwIxaMainnet;
    bool FUseWebAPI = false;
    TWalletConfiguration FWalletConfiguration;
    bool FCalledFromScript = false;
    std::unique_ptr<TLedgeron> FDocChain;
    QList<int> FDocIDs;
    QStringList FAuditViolationDocIDs;
    TAuditStatus FWorstAuditResult = auditUnknown;
    bool FRecentlyStored = false;
    bool FUsePreview = true;
    bool FPreviewBtnClicked = false;
};

// The macro command "sendtoblockchain": 1 network number (a whole number, else the conversion
// error naming it), 2 the comma-separated document ids (optional). Stores on the network and
// with the access the configuration selects. Returns empty text.
QString SendToBlockchainCommand(TArchiveDB& archive, const QStringList& params);

// The comma-separated ids in order (duplicates stay). A part that is no whole number raises the
// conversion error naming it.
QList<int> ParseDocIDs(const QString& docIDs);

// The picture index of a verdict in the program's 32-pixel image list.
int AuditResultImageIndex(TAuditStatus status);
// The developer pass word: admin.ini [Blockchain] "DeveloperPassword", by default "XQR Lamp".
QString DeveloperPassword();

// The cost in coins written with up to 8 decimals and no trailing zeros, in the program's
// number format.
QString CoinText(double coins);

}  // namespace zv
