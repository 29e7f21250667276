#include "output/forms/form_blockchain.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "capture/import/import_hooks.h"
#include "database/dataaccess/dataset.h"
#include "database/dmodul.h"
#include "database/field_attrs.h"
#include "database/letter_codes.h"
#include "foundation/common_helpers.h"
#include "foundation/date_text.h"
#include "foundation/exceptions.h"
#include "foundation/files/ciphers.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "output/blockchain/blockchain_document.h"
#include "output/blockchain/blockchain_proof.h"
#include "output/blockchain/blockchain_ready.h"
#include "output/blockchain/custom_wallet.h"
#include "output/blockchain/ledgeron.h"
#include "output/blockchain/wallet_web_api.h"

namespace zv {

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kUsePreview = QStringLiteral("UsePreview");
const QString kField = QStringLiteral("blockchain");
constexpr int kHelpStore = 2717;
constexpr int kHelpVerify = 2718;
constexpr int kProgressMinDocuments = 5;
constexpr int kProgressDelayMs = 5000;
constexpr int kScriptShowMs = 2000;

QString separatorLine() { return QString(60, u'_'); }

bool isHint(TAuditStatus status) { return status >= auditComprehens && status <= auditHint; }

TAuditStatus worse(TAuditStatus a, TAuditStatus b) { return std::max(a, b); }

QString withoutAccelerators(QString text) { return text.remove(u'&'); }

}  // namespace

QString CoinText(double coins)
{
    QString text = QLocale().toString(coins, 'f', 8);
    const QChar point = QLocale().decimalPoint().at(0);
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
    }
    return text;
}

TFormBlockchain::TFormBlockchain(TArchiveDB& archive, QWidget* parent) : QDialog(parent), FArchive(archive)
{
    setObjectName(QStringLiteral("FormBlockchain"));
    setWindowTitle(LoadResString(rsBcBlockchainWord));
    createControls();
    LoadBlockchainSettings();
    TMemIniFile ini(GetFormSettingsFileName(this));
    FUsePreview = ini.ReadBool(kOptions, kUsePreview, true);
    FWalletConfiguration.LoadConf();
    UpdateControls();
}

TFormBlockchain::~TFormBlockchain()
{
    if (FCalledFromScript)
        return;
    const QString fileName = GetFormSettingsFileName(this);
    if (fileName.isEmpty())
        return;
    try {
        TIniFile ini(fileName);
        ini.WriteBool(kOptions, kUsePreview, FUsePreview);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("TFormBlockchain.FormDestroy: ") + ErrorMessageOf(e));
    }
}

void TFormBlockchain::createControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(LoadResString(rsBcBlockchainWord), this);
    label->setObjectName(QStringLiteral("LabelBlockchain"));
    EditSelectedBlockchain = new QLineEdit(this);
    EditSelectedBlockchain->setObjectName(QStringLiteral("EditSelectedBlockchain"));
    EditSelectedBlockchain->setReadOnly(true);
    label->setBuddy(EditSelectedBlockchain);
    auto* chainMenu = new QMenu(this);
    chainMenu->setObjectName(QStringLiteral("PopupBlockchain"));
    chainMenu->setToolTipsVisible(true);
    QAction* options = chainMenu->addAction(u'&' + QStringLiteral("Einstellungen") + QStringLiteral("..."));
    options->setObjectName(QStringLiteral("MOptions"));
    options->setToolTip(QStringLiteral("Programmeinstellungen"));
    QAction* info = chainMenu->addAction(QStringLiteral("&Blockchain-Info..."));
    info->setObjectName(QStringLiteral("MBCInfo"));
    connect(options, &QAction::triggered, this, [this] { MOptionsClick(); });
    connect(info, &QAction::triggered, this, [this] { MBCInfoClick(); });
    auto* chainButton = new QToolButton(this);
    chainButton->setText(QStringLiteral("..."));
    connect(chainButton, &QToolButton::clicked, this, [chainMenu] { chainMenu->popup(QCursor::pos()); });
    LabelTestnet = new QLabel(QStringLiteral("Testnet - nur für Testzwecke"), this);
    LabelTestnet->setStyleSheet(QStringLiteral("background-color: yellow"));
    top->addWidget(label);
    top->addWidget(EditSelectedBlockchain, 1);
    top->addWidget(chainButton);
    top->addWidget(LabelTestnet);
    layout->addLayout(top);

    LinkLabelHint = new QLabel(
        QStringLiteral("Ledgeron ist eine dezentrale Blockchain für Dokumentenrevisionen. Checksummen der Dokumente "
                       "werden auf der Blockchain revisionssicher abgelegt, sodass Sie die Urheberschaft Ihres "
                       "Dokuments, Ihrer Erfindung oder Konstruktion <a href=\"helpcontext:2700\">nachweisen "
                       "können.</a>"),
        this);
    LinkLabelHint->setWordWrap(true);
    layout->addWidget(LinkLabelHint);

    MemoDoc = new QPlainTextEdit(this);
    MemoDoc->setObjectName(QStringLiteral("MemoDoc"));
    MemoDoc->setReadOnly(true);
    MemoDoc->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoDoc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoDoc->installEventFilter(this);
    layout->addWidget(MemoDoc, 1);

    // Preview, verify and the verdict picture stand in one row placed by UpdateControls; the
    // store button below the preview.
    auto* actions = new QWidget(this);
    BtnPreview = new QPushButton(QStringLiteral("&1. ") + LoadResString(rsBcfPreview), actions);
    BtnStoreDocInfo = new QPushButton(QStringLiteral("&2. ") + LoadResString(rsBcfStore) + QStringLiteral("..."), actions);
    BtnStoreDocInfo->setToolTip(QStringLiteral("Checksummen auf Blockchain speichern"));
    BtnAuditing = new QToolButton(actions);
    BtnAuditing->setPopupMode(QToolButton::MenuButtonPopup);
    BtnAuditing->setToolTip(QStringLiteral("Vergleicht das Dokument mit den in der Blockchain hinterlegten Daten."));
    auto* auditMenu = new QMenu(this);
    auditMenu->setObjectName(QStringLiteral("PopupAuditing"));
    auditMenu->setToolTipsVisible(true);
    PopupSearchInvalidDocuments = auditMenu->addAction(QStringLiteral("Fehlgeschlagene Dokumente suchen"));
    PopupSearchInvalidDocuments->setToolTip(
        QStringLiteral("Filtert die Dokumententabelle auf Dokumente, welche die Revision nicht bestanden haben"));
    PopupClearBCField = auditMenu->addAction(QStringLiteral("Revisionsinformationen löschen..."));
    PopupClearBCField->setToolTip(QStringLiteral("Leert das Datenfeld \"Blockchain\" der markierten Dokumente, es ist "
                                                 "dann keine Revision mehr möglich."));
    connect(auditMenu, &QMenu::aboutToShow, this,
            [this] { PopupSearchInvalidDocuments->setEnabled(!FAuditViolationDocIDs.isEmpty()); });
    connect(PopupSearchInvalidDocuments, &QAction::triggered, this, [this] { PopupSearchInvalidDocumentsClick(); });
    connect(PopupClearBCField, &QAction::triggered, this, [this] { PopupClearBCFieldClick(); });
    BtnAuditing->setMenu(auditMenu);
    ImageResult = new QLabel(actions);
    ImageResult->setObjectName(QStringLiteral("ImageResult"));
    ImageResult->setFixedSize(32, 32);
    BtnPreview->setFixedWidth(140);
    BtnStoreDocInfo->setFixedWidth(140);
    BtnAuditing->setFixedWidth(160);
    BtnPreview->move(0, 0);
    BtnStoreDocInfo->move(0, BtnPreview->sizeHint().height() + 8);
    actions->setFixedHeight(2 * BtnPreview->sizeHint().height() + 8);
    layout->addWidget(actions);
    connect(BtnPreview, &QPushButton::clicked, this, [this] { BtnPreviewClick(); });
    connect(BtnStoreDocInfo, &QPushButton::clicked, this, [this] { BtnStoreDocInfoClick(); });
    connect(BtnAuditing, &QToolButton::clicked, this, [this] { BtnAuditingClick(); });

    LinkLabelException = new QLabel(QStringLiteral("Ist \"Ixa Core\" gestartet und entsperrt?<br>Siehe <a "
                                                   "href=\"helpcontext:2730\">Lösungen für häufige Fehler</a>"),
                                    this);
    layout->addWidget(LinkLabelException);

    auto* bottom = new QHBoxLayout;
    LinkLabelCoinWebsite = new QLabel(QStringLiteral("<a href=\"https://www.ledgeron.org\">Ledgeron</a>"), this);
    LinkLabelCoinWebsite->setToolTip(QStringLiteral("Öffnet die Webseite"));
    BtnHelp = new QPushButton(QStringLiteral("&Hilfe"), this);
    BtnHelp->setToolTip(QStringLiteral("Hilfeüberblick"));
    BtnClose = new QPushButton(QStringLiteral("&Schließen"), this);
    BtnClose->setToolTip(QStringLiteral("Fenster schließen"));
    bottom->addWidget(LinkLabelCoinWebsite);
    bottom->addStretch();
    bottom->addWidget(BtnHelp);
    bottom->addWidget(BtnClose);
    layout->addLayout(bottom);
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(2700); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { reject(); });
    for (QLabel* link : {LinkLabelHint, LinkLabelException, LinkLabelCoinWebsite}) {
        link->setTextFormat(Qt::RichText);
        connect(link, &QLabel::linkActivated, this, [this](const QString& target) { LinkLabelLinkClick(target); });
    }

    ProgressBar = new QProgressBar(this);
    ProgressBar->setVisible(false);
    layout->addWidget(ProgressBar);

    for (const auto& [control, topic] : std::initializer_list<std::pair<QObject*, int>>{
             {label, 2712}, {EditSelectedBlockchain, 2712}, {BtnPreview, 2715}, {MemoDoc, 2716},
             {BtnStoreDocInfo, 2717}, {BtnAuditing, 2718}, {BtnHelp, 102}, {BtnClose, 103}, {ProgressBar, 107}})
        SetHelpContext(control, topic);
    InstallContextHelp(this);
    BtnClose->setAutoDefault(false);
    setFixedSize(620, 460);
}

void TFormBlockchain::reject()
{
    // Esc and the close button end the dialog with the result Close.
    done(mrClose);
}

QList<int> ParseDocIDs(const QString& docIDs)
{
    QList<int> ids;
    for (const QString& part : docIDs.split(u',', Qt::SkipEmptyParts))
        ids << StrToInt(part);
    return ids;
}

void TFormBlockchain::SetDocIDs(const QString& docIDs) { FDocIDs = ParseDocIDs(docIDs); }

void TFormBlockchain::LoadBlockchainSettings()
{
    const TConfiguration& config = ConfigurationOrDefaults();
    FUseWebAPI = config.BlockchainWebAPI;
    FSelectedBlockchain = config.Blockchain == bcnwNone ? bcnwIxaMainnet : config.Blockchain;
    ApplyDocumentFee();
}

void TFormBlockchain::UpdateControls()
{
    LinkLabelException->setVisible(false);
    EditSelectedBlockchain->setText(BlockchainApiCaption(FSelectedBlockchain, FUseWebAPI));
    LabelTestnet->setVisible(FSelectedBlockchain == bcnwIxaTestnet);
    BtnAuditing->setVisible(CurrDocBlockchain(FArchive) != bcnwNone);
    const bool canStore = CanStoreProof(BlockchainPrefix(FSelectedBlockchain), FArchive.CurrDocument().Blockchain());
    BtnPreview->setVisible(canStore);
    BtnStoreDocInfo->setVisible(canStore);
    // Verify 16 pixels right of the preview when that shows, else in its place; the picture
    // 16 pixels right of verify, hidden until a verdict.
    const int auditLeft = canStore ? BtnPreview->x() + BtnPreview->width() + 16 : BtnPreview->x();
    BtnAuditing->move(auditLeft, BtnPreview->y());
    ImageResult->move(BtnAuditing->x() + BtnAuditing->width() + 16, BtnPreview->y());
    ImageResult->setVisible(false);
    QString caption = FDocIDs.size() == 1
                          ? SafeFormat(LoadResString(rsBcfCheck), {LoadResString(rsBcfDocument)})
                          : QString::number(FDocIDs.size()) + u' ' +
                                SafeFormat(LoadResString(rsBcfCheck), {LoadResString(rsBcfDocuments)});
    const qsizetype p = caption.indexOf(u'p');
    if (p >= 0)
        caption.insert(p, u'&');
    BtnAuditing->setText(caption);
}

void TFormBlockchain::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    LoadBlockchainSettings();
    FPreviewBtnClicked = false;
    FRecentlyStored = false;
    FWorstAuditResult = auditUnknown;
    if (FArchive.QueryDoc().State() == dsBrowse)
        FArchive.QueryDoc().RefreshRecord();
    UpdateControls();
    if (FUsePreview && BtnPreview->isVisible())
        BtnPreview->setFocus();
    else if (!FUsePreview && BtnStoreDocInfo->isVisible())
        BtnStoreDocInfo->setFocus();
    else if (BtnAuditing->isVisible())
        BtnAuditing->setFocus();
}

QString TFormBlockchain::ReportText() const { return MemoDoc->toPlainText(); }

void TFormBlockchain::showLines(const QStringList& lines, bool wordWrap)
{
    MemoDoc->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    MemoDoc->setPlainText(lines.join(u'\n'));
}

void TFormBlockchain::runInMemo(TBlockchainMode mode, bool wordWrap, bool disableForm)
{
    QStringList lines;
    if (disableForm)
        setEnabled(false);
    const auto show = qScopeGuard([&] {
        setEnabled(true);
        showLines(lines, wordWrap);
    });
    ProcessSelection(lines, mode);
}

bool TFormBlockchain::ProcessSelection(QStringList& lines, TBlockchainMode mode)
{
    ProgressBar->setValue(0);
    ProgressBar->setMaximum(static_cast<int>(FDocIDs.size()));
    if (mode == TBlockchainMode::Verify)
        FWorstAuditResult = auditNone;
    if (!CheckBlockchainReady(FArchive, FWalletConfiguration))
        return false;
    const TBlockchainNetwork currentChain = CurrDocBlockchain(FArchive);
    lines.clear();
    FAuditViolationDocIDs.clear();
    int processed = 0;
    int hints = 0;
    int errors = 0;
    QElapsedTimer started;
    started.start();

    if (mode == TBlockchainMode::Verify && currentChain != bcnwNone && currentChain != FSelectedBlockchain) {
        if (MessageDlgTitled(this, withoutAccelerators(BtnAuditing->text()),
                             SafeFormat(LoadResString(rsBcfSwitchChain), {BlockchainApiCaption(currentChain, true)}),
                             TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp},
                             kHelpStore) == mrOk) {
            FSelectedBlockchain = currentChain;
            FUseWebAPI = true;
            UpdateControls();
        }
    }

    bool result = true;
    FDocChain = std::make_unique<TLedgeron>(nullptr, FUseWebAPI, FSelectedBlockchain == bcnwIxaTestnet,
                                            ConfigurationOrDefaults().BlockchainWebAPIAccount,
                                            GetRPCURL(FSelectedBlockchain == bcnwIxaTestnet),
                                            GetRPCUser(FWalletConfiguration), GetRPCPassword(FWalletConfiguration));
    const auto finish = [this] {
        FDocChain.reset();
        ProgressBar->setVisible(false);
    };
    try {
        for (int docID : std::as_const(FDocIDs)) {
            TAuditStatus verdict = auditUnknown;
            if (ProcessDocument(docID, lines, mode, verdict)) {
                ++processed;
                if (mode == TBlockchainMode::Verify) {
                    if (verdict == auditViolation) {
                        ++errors;
                        FAuditViolationDocIDs << QString::number(docID);
                    } else if (isHint(verdict)) {
                        ++hints;
                    }
                }
            } else {
                result = false;
                // A stored proof is never overwritten by the mark.
                if (FCalledFromScript && mode == TBlockchainMode::Store && storableNow(docID))
                    StoreTransactionField(MainThreadBlockchainArchive(FArchive), docID, QStringLiteral("error"), false);
            }
            ProgressBar->setValue(ProgressBar->value() + 1);
            if (!ProgressBar->isVisible() && ProgressBar->maximum() >= kProgressMinDocuments &&
                started.elapsed() > kProgressDelayMs)
                ProgressBar->setVisible(true);
            QCoreApplication::processEvents();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();

    const int count = static_cast<int>(FDocIDs.size());
    switch (mode) {
    case TBlockchainMode::Preview:
        lines.insert(0, LoadResString(rsBcfPreview));
        break;
    case TBlockchainMode::Store:
        lines.insert(0, result && count == 1 ? LoadResString(rsBcfStored)
                                             : SafeFormat(LoadResString(rsBcfStoredOf), {processed, count}));
        break;
    case TBlockchainMode::Verify:
        lines.insert(0, SafeFormat(LoadResString(rsBcfVerified), {processed, count, hints, errors}));
        ShowAuditResultImage(FWorstAuditResult);
        break;
    case TBlockchainMode::Clear:
        lines.insert(0, SafeFormat(LoadResString(rsBcfClearSummary), {LoadResString(rsBcfRevision)}));
        break;
    }
    return result;
}

bool TFormBlockchain::storableNow(int docID)
{
    const QVariant value = FArchive.Connection().ExecSQLScalar(
        QStringLiteral("SELECT blockchain FROM %1 WHERE docid=:parDocID").arg(DocTableNameFromType(FArchive.DocTableSource())),
        {docID});
    return CanStoreProof(BlockchainPrefix(FSelectedBlockchain), value.toString());
}

bool TFormBlockchain::ProcessDocument(int docID, QStringList& lines, TBlockchainMode mode, TAuditStatus& verdict)
{
    lines << separatorLine() << QString()
          << SafeFormat(LoadResString(rsBcfDocLine), {LoadResString(rsBcfDocument), docID, LoadResString(rsBcBlockchainWord),
                                                      BlockchainCaption(FSelectedBlockchain)});
    verdict = auditUnknown;
    const bool storing = mode == TBlockchainMode::Preview || mode == TBlockchainMode::Store;
    if (storing) {
        const int waiting = FArchive.SysTaskCount(docID, false);
        if (waiting > 0) {
            lines << SafeFormat(LoadResString(rsBcfSysTasksWaiting), {waiting}) + u' ' + LoadResString(rsBcfSysTasksAdvice);
            return false;
        }
    }
    TFDQuery row(&FArchive.Connection());
    row.SetSQL(QStringLiteral("SELECT * FROM %1 WHERE docid=:parDocID").arg(DocTableNameFromType(FArchive.DocTableSource())));
    row.ParamByName(QStringLiteral("parDocID")).SetValue(docID);
    row.Open();
    if (row.Eof())
        return false;
    const QString prefix = BlockchainPrefix(FSelectedBlockchain);
    const QString field = row.FieldByName(kField).AsString();
    if (storing && !CanStoreProof(prefix, field)) {
        lines << LoadResString(rsBcfAlreadyStored);
        return false;
    }
    if (mode == TBlockchainMode::Verify && !field.startsWith(prefix + u':')) {
        lines << LoadResString(field.isEmpty() ? rsBcfNoTransaction : rsBcfOtherChain);
        return false;
    }
    const QString fileName = row.FieldByName(QStringLiteral("filename")).AsString();
    if (DocTypeFromField(row.FindField(QStringLiteral("doctype"))) == dctUrl && !QFileInfo::exists(fileName)) {
        lines << SafeFormat(LoadResString(rsBcfUrlNoRevision), {fileName});
        return false;
    }
    const TBlockchainDocument record = DocumentRecordOfRow(row);
    if (mode != TBlockchainMode::Clear) {
        const TField* stored = row.FindField(QStringLiteral("filehashmd5"));
        if (stored && record.FFileHashMD5.compare(stored->AsString(), Qt::CaseInsensitive) != 0) {
            QString advice = LoadResString(rsBcfMaintenanceAdvice);
            RemoveLinkTags(advice);
            lines << SafeFormat(LoadResString(rsBcfChangedRefused), {LoadResString(rsBcfStore)}) + u' ' + advice;
            if (storing)
                return false;
        }
    }
    const bool rawData = ConfigurationOrDefaults().BlockchainShowRawdata;
    switch (mode) {
    case TBlockchainMode::Preview:
        record.GetPublishInfo(lines, rawData);
        return true;
    case TBlockchainMode::Store: {
        QString txid;
        try {
            txid = FDocChain->StoreDocumentInfo(record);
        } catch (const std::exception& e) {
            if (!FUseWebAPI)
                LinkLabelException->setVisible(true);
            lines << ErrorMessageOf(e);
            throw;
        }
        if (!TLedgeron::ValidTransactionID(txid)) {
            lines << SafeFormat(LoadResString(rsBcfInvalidTxid), {txid});
            return false;
        }
        lines << LoadResString(rsBcfStored);
        record.GetPublishInfo(lines, rawData);
        WriteStoredProof(MainThreadBlockchainArchive(FArchive), docID, prefix, txid, record.FFileHashMD5, fileName);
        return true;
    }
    case TBlockchainMode::Verify: {
        const QString txid = field.mid(field.indexOf(u':') + 1);
        if (txid.size() != 64)
            throw EZeError(SafeFormat(LoadResString(rsBcfInvalidValue), {txid}));
        TBlockchainDocument stored;
        try {
            stored = FDocChain->GetDocument(txid);
        } catch (const EUserCancel&) {
            // The user's cancel (of the wallet's passphrase) ends the run.
            throw;
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            verdict = auditNone;
            lines << ErrorMessageOf(e);
            return false;
        }
        verdict = CompareDocuments(record, stored, &lines, FDocIDs.size() > 1);
        TFDQuery versions(&FArchive.Connection());
        FArchive.SelectDocVersions(docID, &versions);
        // Versions that could not be read are not checked: the run ends instead of passing them.
        if (!versions.Active())
            throw EZeError(LoadResString(rsBcfVersionsNotRead));
        for (; !versions.Eof(); versions.Next()) {
            const QString versionFile = versions.FieldByName(QStringLiteral("filename")).AsString();
            lines << QString() << LoadResString(rsBcfVersion) + QStringLiteral(": ") + QFileInfo(versionFile).fileName();
            const QString versionField = versions.FieldByName(kField).AsString();
            if (versionField.startsWith(prefix + u':')) {
                const QString versionTxid = versionField.mid(prefix.size() + 1);
                if (versionTxid.size() != 64)
                    throw EZeError(SafeFormat(LoadResString(rsBcfInvalidValue), {versionTxid}));
                verdict = worse(verdict, VerifyVersionFile(versionFile, versionTxid, lines));
            } else {
                lines << LoadResString(versionField.isEmpty() ? rsBcfNoTransaction : rsBcfOtherChain);
            }
        }
        FWorstAuditResult = worse(FWorstAuditResult, verdict);
        return true;
    }
    case TBlockchainMode::Clear:
        if (field.isEmpty()) {
            lines << LoadResString(rsBcfNoTransaction);
            return true;
        }
        StoreTransactionField(MainThreadBlockchainArchive(FArchive), docID, QString(), true);
        lines << LoadResString(rsBcfCleared);
        FArchive.WriteProtocol(docID, LoadResString(rsBcfCleared), jtBlockchain, true, {}, record.FFileHashMD5);
        return true;
    }
    return false;
}

int AuditResultImageIndex(TAuditStatus status)
{
    switch (status) {
    case auditNone:
        return 0;
    case auditOk:
        return 97;
    case auditComprehens:
    case auditJBig2:
    case auditHint:
        return 28;
    case auditViolation:
        return 100;
    case auditUnknown:
        break;
    }
    return 98;
}

void TFormBlockchain::ShowAuditResultImage(TAuditStatus status)
{
    if (const TDModImages* images = DModImages())
        images->LoadImageFromSvgList(ImageResult, AuditResultImageIndex(status));
    ImageResult->setVisible(true);
}

QString DeveloperPassword()
{
    const QString adminIni = ConfigurationOrDefaults().CurrAdminIniFileName;
    if (adminIni.isEmpty())
        return QStringLiteral("XQR Lamp");
    return TMemIniFile(adminIni).ReadString(QStringLiteral("Blockchain"), QStringLiteral("DeveloperPassword"),
                                            QStringLiteral("XQR Lamp"));
}

bool TFormBlockchain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MemoDoc && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_B && (key->modifiers() & Qt::ControlModifier) && IsShiftKeyDown()) {
            MemoDocDeveloperListing();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormBlockchain::MemoDocDeveloperListing()
{
    static const QString caption = QStringLiteral("Search special tx");
    if (!FDevLoggedOn) {
        if (MessageDlgText(this, QStringLiteral("Entwicklerfunktionen aktiveren?"), TMsgDlgType::mtConfirmation,
                           {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbYes) != mrYes)
            return;
        // The pass word is typed into a masked field.
        if (InputPassword(QStringLiteral("Nur für Entwicklertests"), QStringLiteral("Kennwort")) != DeveloperPassword())
            return;
        FDevLoggedOn = true;
    }
    QString function = QStringLiteral("special tx");
    QString url = QStringLiteral("http://127.0.0.1:41420");
    QString user = GetRPCUser(FWalletConfiguration);
    QString blocks = QStringLiteral("5");
    if (!InputQuery(caption, QStringLiteral("Function"), function) || !InputQuery(caption, QStringLiteral("URL"), url) ||
        !InputQuery(caption, QStringLiteral("RPCUser"), user))
        return;
    // Masked; an empty answer is a cancel.
    const QString password = InputPassword(caption, QStringLiteral("Password"));
    if (password.isEmpty() || !InputQuery(caption, QStringLiteral("Blocks"), blocks) || function != u"special tx")
        return;
    TWalletIxaCore wallet(url, user, password);
    QStringList listing;
    wallet.GetSpecialTxes(StrToInt(blocks), listing);
    MemoDoc->appendPlainText(listing.join(u'\n'));
}

TAuditStatus TFormBlockchain::VerifyVersionFile(const QString& fileName, const QString& txid, QStringList& lines)
{
    if (!QFileInfo::exists(fileName)) {
        lines << SafeFormat(LoadResString(rsBcNotFound), {LoadResString(rsBcfFile)});
        return auditViolation;
    }
    const TBlockchainDocument stored = FDocChain->GetDocument(txid);
    if (MD5HexOfFile(fileName) != stored.FFileHashMD5.toUpper()) {
        lines << LoadResString(rsBcfVersionChanged);
        return auditViolation;
    }
    lines << SafeFormat(LoadResString(rsBcVerdictHint), {DateTimeToText(stored.FBlockTimeUTC) + QStringLiteral(" UTC")});
    return auditOk;
}

void TFormBlockchain::BtnPreviewClick()
{
    FPreviewBtnClicked = true;
    runInMemo(TBlockchainMode::Preview, false, false);
    BtnStoreDocInfo->setEnabled(true);
    BtnStoreDocInfo->setFocus();
}

void TFormBlockchain::BtnStoreDocInfoClick()
{
    LinkLabelException->setVisible(false);
    FUsePreview = FPreviewBtnClicked;
    if (!CheckBlockchainReady(FArchive, FWalletConfiguration))
        return;
    const double cost = static_cast<double>(FDocIDs.size()) * DocumentFee() / 100000000.0;
    if (!FCalledFromScript) {
        const bool freeOfCharge = FSelectedBlockchain == bcnwIxaTestnet && FUseWebAPI;
        TaskDialogRequest request;
        request.owner = this;
        request.title = LoadResString(rsBcfStore);
        request.text = LoadResString(rsBcfStoreQuestion) + u' ' +
                       (freeOfCharge ? QString() : SafeFormat(LoadResString(rsBcfCost), {CoinText(cost)}));
        request.type = TMsgDlgType::mtConfirmation;
        request.buttons = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp};
        request.defaultButton = TMsgDlgBtn::mbYes;
        request.helpContext = kHelpStore;
        request.customCaptions = {FSelectedBlockchain == bcnwIxaTestnet
                                      ? LoadResString(rsBcfYes)
                                      : SafeFormat(LoadResString(rsBcfYesFee), {LoadResString(rsBcfYes), CoinText(cost)})};
        if (ShowTaskDialog(request).modalResult != mrYes)
            return;
    }
    // Also after a run that failed part-way: documents stored before the failure must be mined
    // before they can be verified.
    try {
        runInMemo(TBlockchainMode::Store, false, false);
    } catch (...) {
        FRecentlyStored = true;
        try {
            FArchive.QueryDoc().Refresh();
            UpdateControls();
        } catch (...) {
        }
        throw;
    }
    FArchive.QueryDoc().Refresh();
    FRecentlyStored = true;
    UpdateControls();
    BtnClose->setFocus();
}

void TFormBlockchain::BtnAuditingClick()
{
    if (FRecentlyStored &&
        MessageDlgText(this, LoadResString(rsBcfMinedFirst), TMsgDlgType::mtInformation,
                       {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp}, kHelpVerify) != mrOk)
        return;
    runInMemo(TBlockchainMode::Verify, true, true);
    BtnClose->setFocus();
}

void TFormBlockchain::PopupSearchInvalidDocumentsClick()
{
    if (FAuditViolationDocIDs.isEmpty())
        return;
    const QString ids = FAuditViolationDocIDs.join(u',');
    FArchive.SearchDocuments(QStringLiteral("WHERE docid IN (") + ids + u')');
    SetDocIDs(ids);
    UpdateControls();
}

void TFormBlockchain::PopupClearBCFieldClick()
{
    const TFieldAttrs* attrs = FArchive.FieldAttrs();
    const QString caption = attrs ? attrs->GetDBFieldCaption(kField) : kField;
    TaskDialogRequest request;
    request.owner = this;
    request.title = LoadResString(rsBcfClearTitle);
    request.text = SafeFormat(LoadResString(rsBcfClearQuestion), {caption}) + u'\n' +
                   SafeFormat(LoadResString(rsBcfClearCount), {static_cast<int>(FDocIDs.size())});
    request.type = TMsgDlgType::mtWarning;
    request.buttons = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp};
    request.defaultButton = TMsgDlgBtn::mbNo;
    request.helpContext = kHelpVerify;
    request.customCaptions = {LoadResString(rsBcfClearYes), LoadResString(rsBcfClearNo)};
    if (ShowTaskDialog(request).modalResult != mrYes)
        return;
    if (AdminPasswordRequired() && !AskAdminPassword(QString(), true))
        return;
    runInMemo(TBlockchainMode::Clear, false, true);
    FArchive.QueryDoc().Refresh();
    UpdateControls();
    BtnClose->setFocus();
}

void TFormBlockchain::MOptionsClick()
{
    ShowOptionsDialog(this, QStringLiteral("TabSh4Blockchain"));
    LoadBlockchainSettings();
    UpdateControls();
}

void TFormBlockchain::MBCInfoClick()
{
    std::unique_ptr<TCustomWallet> wallet;
    const TConfiguration& config = ConfigurationOrDefaults();
    if (FUseWebAPI)
        wallet = std::make_unique<TWalletWebAPI>(config.BlockchainWebAPIURL, config.BlockchainWebAPIAccount,
                                                 FSelectedBlockchain == bcnwIxaTestnet);
    else
        wallet = std::make_unique<TWalletIxaCore>(GetRPCURL(FSelectedBlockchain == bcnwIxaTestnet),
                                                  GetRPCUser(FWalletConfiguration), GetRPCPassword(FWalletConfiguration));
    QStringList lines;
    wallet->GetInfo(lines);
    lines.insert(0, QString());
    lines.insert(0, wallet->URL());
    lines.insert(0, EditSelectedBlockchain->text());
    MessageDlgText(this, lines.join(u'\n'), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void TFormBlockchain::LinkLabelLinkClick(const QString& link)
{
    static const QString helpPrefix = QStringLiteral("helpcontext:");
    if (link.startsWith(helpPrefix)) {
        bool ok = false;
        const int topic = link.mid(helpPrefix.size()).toInt(&ok);
        ShowHelpContext(ok ? topic : 10);
        return;
    }
    ShellOpenDefault(link);
}

void TFormBlockchain::ShowForm(QWidget* popupParent, const QString& docIDs)
{
    if (ParseDocIDs(docIDs).isEmpty()) {
        MessageDlgText(popupParent, LoadResString(rsBcfNoDocument), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    TDModul* module = DModul();
    auto* archive = module ? dynamic_cast<TArchiveDB*>(module->DocArchive()) : nullptr;
    if (!archive)
        return;
    TFormBlockchain form(*archive, popupParent);
    form.SetDocIDs(docIDs);
    form.exec();
}

void TFormBlockchain::SendToBlockchainUI(TArchiveDB& archive, TBlockchainNetwork /*network*/, const QString& docIDs)
{
    auto form = std::make_unique<TFormBlockchain>(archive);
    form->SetCalledFromScript(true);
    form->SetDocIDs(docIDs);
    if (form->DocIDs().isEmpty()) {
        TFDQuery& query = archive.QueryDoc();
        if (!query.Active() || query.RecordCount() == 0)
            return;
        form->FDocIDs << archive.CurrDocument().DocID();
    }
    form->show();
    form->UpdateControls();
    const auto close = qScopeGuard([&form] {
        QCoreApplication::processEvents();
        QEventLoop wait;
        QTimer::singleShot(kScriptShowMs, &wait, &QEventLoop::quit);
        wait.exec();
        form->close();
    });
    if (form->BtnStoreDocInfo->isVisible())
        form->BtnStoreDocInfoClick();
}

QString SendToBlockchainCommand(TArchiveDB& archive, const QStringList& params)
{
    const int network = StrToInt(params.value(0));
    TFormBlockchain::SendToBlockchainUI(archive, static_cast<TBlockchainNetwork>(network), params.value(1));
    return {};
}

}  // namespace zv
