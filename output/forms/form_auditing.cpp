/*
 * A modal dialog shows whether the documents of the current search are unchanged: a first page
 * runs the check over the whole search, a second one shows the verdict and audit log of a single
 * document. ShowFormAuditing keeps one dialog across showings and FormShow picks the page and
 * remembers the search in FSQL. RunAudit lets a TAuditRun call back into the labels and the
 * progress bar and leaves the result in FLastRun, from which a click on a result line builds a
 * narrower search for the document page. Events are processed during the run, so FRunning,
 * FCanceled and FFreeAfterRun decide what closing, cancelling and the archive's end may do
 * meanwhile.
 */
#include "output/forms/form_auditing.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "capture/import/import_hooks.h"
#include "database/dataaccess/dataset.h"
#include "database/dmodul.h"
#include "database/query_document.h"
#include "foundation/addresses.h"
#include "foundation/confirmations.h"
#include "foundation/date_text.h"
#include "foundation/exceptions.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "output/forms/form_blockchain.h"

namespace zv {

// Both tab captions and the blockchain caption stand here without an ampersand; LocalizeControls
// adds their accelerators when it sets the texts.
ZV_RESTEXT(rsAudTabOverview, "Revision");
ZV_RESTEXT(rsAudTabDocument, "Dokument");
ZV_RESTEXT(rsAudHeader, "Dokumentenrevision");
ZV_RESTEXT(rsAudExecute, "%s ausführen");
ZV_RESTEXT(rsAudCancel, "&Abbrechen");
ZV_RESTEXT(rsAudCancelHint, "Abbrechen");
ZV_RESTEXT(rsAudResultHint, "Klicken Sie hier, um Details zu diesen Dokumenten einzusehen");
ZV_RESTEXT(rsAudLogHeader, "Dokumentenverlauf");
ZV_RESTEXT(rsAudActivate, "&GoBD-Modus aktivieren...");
ZV_RESTEXT(rsAudBlockchain, "Blockchain-Revision");
ZV_RESTEXT(rsAudBlockchainHint, "Vergleicht das Dokument mit den in der Blockchain hinterlegten Daten.");
ZV_RESTEXT(rsAudClose, "&Schließen");
ZV_RESTEXT(rsAudCloseHint, "Fenster schließen");
ZV_RESTEXT(rsAudHelp, "&Hilfe");
ZV_RESTEXT(rsAudHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsAudPrev, "&Zurück");
ZV_RESTEXT(rsAudPrevHint, "Zum vorherigen Datensatz");
ZV_RESTEXT(rsAudNext, "&Weiter");
ZV_RESTEXT(rsAudNextHint, "Zum nächsten Datensatz");
ZV_RESTEXT(rsAudOverview, "Ü&bersicht");
ZV_RESTEXT(rsAudOverviewHint, "Zurück zur Prüfungs-Übersicht");
ZV_RESTEXT(rsAudDocumentWord, "Dokument");
ZV_RESTEXT(rsAudInfo1,
           "Bestätigung der Unveränderbarkeit und Nachvollziehbarkeit von zulässigen Dokumentenänderungen.");
ZV_RESTEXT(rsAudInfo2, "Diese Prüfungsfunktion berücksichtigt Vorschriften des BMF-Schreibens \"%0:s\" und der "
                       "BSI-Publikation \"%1:s\" zum ersetzenden Scannen.");
ZV_RESTEXT(rsAudInfo3, "Weitere Informationen finden Sie in der %0:s sowie den Suportseiten %1:s und %2:s.");
ZV_RESTEXT(rsAudInfoHelp, "Programmhilfe");
ZV_RESTEXT(rsAudInfoSupportAudit, "GoBD-Prüfung");
ZV_RESTEXT(rsAudInfoSupportReceipts, "Belegarchivierung");
ZV_RESTEXT(rsAudInfo5, "Klicken Sie bitte auf \"%s\", um die Revision der derzeit gesuchten Dokumente zu beginnen.");

namespace {

constexpr int kHelpDialog = 2300;
constexpr int kHelpGoBD = 2311;
constexpr int kHelpExecute = 2313;
constexpr int kHelpCancel = 2314;
constexpr int kHelpResults = 2315;
constexpr int kHelpOverview = 2316;
constexpr int kHelpDocVerdict = 2317;
constexpr int kHelpMemo = 2318;
constexpr int kHelpGrid = 2319;
constexpr int kHelpTrash = 2503;
constexpr int kHelpBlockchain = 2702;
constexpr int kPictureMain = 16;
// Milliseconds between two showings of the counts during a run.
constexpr qint64 kCountsInterval = 100;
// Dynamic property under which showPicture stores the picture number on the label and PictureOf
// reads it back; the loaded image itself would not tell its number.
const char* const kPictureProperty = "zvPicture";
// Marks a link in the information text as a help topic instead of an address; AuditInfoText writes
// it and WebLinkLabelLinkClick takes it off again.
const QString kHelpPrefix = QStringLiteral("helpcontext:");

// Owner of the one dialog, empty until the first showing. A static object would be destroyed after
// the application object, so the dialog has to be freed earlier through ArchiveClosed.
std::unique_ptr<TFormAuditing>& instance()
{
    static std::unique_ptr<TFormAuditing> form;
    return form;
}

// The number is stored even when no image list exists, so PictureOf still answers. Clearing first
// keeps an earlier picture from staying visible in that case.
void showPicture(QLabel* label, int picture)
{
    label->clear();
    label->setProperty(kPictureProperty, picture);
    if (const TDModImages* images = DModImages())
        images->LoadImageFromSvgList(label, picture);
}

// Both parts are escaped because they land in HTML: a quotation mark in the target would otherwise
// end the href attribute, and "a&b" becomes "a&amp;b".
QString link(const QString& target, const QString& text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped());
}

QPushButton* button(QWidget* parent, const char* name, const ResText& caption, const ResText* hint = nullptr)
{
    auto* b = new QPushButton(LoadResString(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Inside a QDialog a push button is an auto-default button unless told otherwise, and Enter
    // could then press whichever one has the focus.
    b->setAutoDefault(false);
    if (hint)
        b->setToolTip(LoadResString(*hint));
    return b;
}

QLabel* resultLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // The format is fixed instead of detected from the text, so these labels treat whatever they
    // are given as HTML and plain text must be escaped first.
    label->setTextFormat(Qt::RichText);
    return label;
}

}  // namespace

// The link targets come from the section "Auditing" of the administrator ini file, each with its
// default as the last argument. The file is opened anew at each call, and the dialog calls this
// once, while it is being created.
TAuditInfoLinks AuditInfoLinks()
{
    const QString adminIni = ConfigurationOrDefaults().CurrAdminIniFileName;
    const TMemIniFile ini(adminIni);
    const QString section = QStringLiteral("Auditing");
    return {ini.ReadString(section, QStringLiteral("LinkGoBD"), QStringLiteral("https://www.bundesfinanzministerium.de/")),
            ini.ReadString(section, QStringLiteral("LinkResiscan"), QStringLiteral("https://www.bsi.bund.de/")),
            ini.ReadString(section, QStringLiteral("LinkSupportAudit"), QString()),
            ini.ReadString(section, QStringLiteral("LinkSupportReceipts"), QString())};
}

// Gives the HTML of the information label, one line per array entry joined by line breaks; the
// empty entry makes the blank line before the last sentence. The caption is that of the start
// button, whose accelerator mark is removed because a label would show it as text.
QString AuditInfoText(const TAuditInfoLinks& links, const QString& executeCaption)
{
    // The order of escaping differs on purpose. Where links are filled in, the template is escaped
    // first, since escaping afterwards would show the anchor tags as text. The last line takes a
    // plain caption and is therefore escaped after filling.
    const QString lines[] = {
        LoadResString(rsAudInfo1).toHtmlEscaped(),
        SafeFormat(LoadResString(rsAudInfo2).toHtmlEscaped(),
                   {link(links.gobd, QStringLiteral("GoBD")), link(links.resiscan, QStringLiteral("RESISCAN"))}),
        SafeFormat(LoadResString(rsAudInfo3).toHtmlEscaped(),
                   {link(kHelpPrefix + QString::number(kHelpGoBD), LoadResString(rsAudInfoHelp)),
                    link(links.supportAudit, LoadResString(rsAudInfoSupportAudit)),
                    link(links.supportReceipts, LoadResString(rsAudInfoSupportReceipts))}),
        QString(),
        SafeFormat(LoadResString(rsAudInfo5), {StripAccelerators(executeCaption)}).toHtmlEscaped(),
    };
    QStringList text;
    for (const QString& line : lines)
        text << line;
    return text.join(QStringLiteral("<br>"));
}

// ---------------------------------------------------------------- creation

TFormAuditing::TFormAuditing(TArchiveDB& archive, QWidget* parent) : QDialog(parent), FArchive(archive)
{
    setObjectName(QStringLiteral("FormAuditing"));
    // The controls must exist before LocalizeControls writes their texts, and the settings of the
    // form are not read here but at the first showing.
    createControls();
    LocalizeControls();
    PrepareForm(this);
    // With the tabs hidden, the pages are changed by FormShow, BtnOverviewClick and the result
    // links, which also load the document the second page shows.
    PageControl->tabBar()->hide();
    SetHeaderFont(LabelLogHeader);
    showPicture(ImageMain, kPictureMain);
}

TFormAuditing::~TFormAuditing()
{
    // Closing the dialog merely hides it, so the settings are written when the object is freed,
    // not at each closing. FormShow reads them back for the next instance.
    SaveFormSettings(this);
}

void TFormAuditing::createControls()
{
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);

    // The overview page.
    TabShAuditing = new QWidget(PageControl);
    TabShAuditing->setObjectName(QStringLiteral("TabShAuditing"));
    auto* overview = new QGridLayout(TabShAuditing);
    ImageMain = new QLabel(TabShAuditing);
    ImageMain->setObjectName(QStringLiteral("ImageMain"));
    GroupHeader1 = new QLabel(TabShAuditing);
    GroupHeader1->setObjectName(QStringLiteral("GroupHeader1"));
    LinkLabelInfo = resultLabel(TabShAuditing, "LinkLabelInfo");
    LinkLabelInfo->setWordWrap(true);
    BtnExecute = button(TabShAuditing, "BtnExecute", rsAudExecute);
    BtnCancel = button(TabShAuditing, "BtnCancel", rsAudCancel, &rsAudCancelHint);
    ProgressAudit = new QProgressBar(TabShAuditing);
    ProgressAudit->setObjectName(QStringLiteral("ProgressAudit"));
    LinkLabelAllDocs = resultLabel(TabShAuditing, "LinkLabelAllDocs");
    LinkLabelComprehensible = resultLabel(TabShAuditing, "LinkLabelComprehensible");
    LinkLabelJBig2 = resultLabel(TabShAuditing, "LinkLabelJBig2");
    LinkLabelHint = resultLabel(TabShAuditing, "LinkLabelHint");
    LinkLabelViolation = resultLabel(TabShAuditing, "LinkLabelViolation");
    LinkLabelDocTrash = resultLabel(TabShAuditing, "LinkLabelDocTrash");
    LabelResArchive = new QLabel(TabShAuditing);
    LabelResArchive->setObjectName(QStringLiteral("LabelResArchive"));
    LabelResArchive->setWordWrap(true);
    ImageResArchive = new QLabel(TabShAuditing);
    ImageResArchive->setObjectName(QStringLiteral("ImageResArchive"));
    overview->addWidget(ImageMain, 0, 0, Qt::AlignTop);
    overview->addWidget(GroupHeader1, 0, 1);
    overview->addWidget(LinkLabelInfo, 1, 1);
    auto* run = new QHBoxLayout;
    run->addWidget(BtnExecute);
    run->addWidget(BtnCancel);
    run->addWidget(ProgressAudit, 1);
    overview->addLayout(run, 2, 1);
    // The six result labels take rows 3 to 8. The counter then stands at 9 for the archive's
    // verdict, and row 10 stays empty and takes the spare height, which keeps everything above it
    // together.
    int row = 3;
    for (QLabel* label : {LinkLabelAllDocs, LinkLabelComprehensible, LinkLabelJBig2, LinkLabelHint, LinkLabelViolation,
                          LinkLabelDocTrash})
        overview->addWidget(label, row++, 1);
    overview->addWidget(ImageResArchive, row, 0, Qt::AlignTop);
    overview->addWidget(LabelResArchive, row, 1);
    overview->setRowStretch(row + 1, 1);
    // The title is empty until LocalizeControls sets it by index: this page must be added first to
    // be index 0, the document page second to be index 1.
    PageControl->addTab(TabShAuditing, QString());

    // The document page.
    TabShDoc = new QWidget(PageControl);
    TabShDoc->setObjectName(QStringLiteral("TabShDoc"));
    auto* doc = new QGridLayout(TabShDoc);
    ImageResultDoc = new QLabel(TabShDoc);
    ImageResultDoc->setObjectName(QStringLiteral("ImageResultDoc"));
    LabelResultDoc = new QLabel(TabShDoc);
    LabelResultDoc->setObjectName(QStringLiteral("LabelResultDoc"));
    LabelResultDoc->setWordWrap(true);
    MemoAuditing = new QPlainTextEdit(TabShDoc);
    MemoAuditing->setObjectName(QStringLiteral("MemoAuditing"));
    MemoAuditing->setReadOnly(true);
    LabelLogHeader = new QLabel(TabShDoc);
    LabelLogHeader->setObjectName(QStringLiteral("LabelLogHeader"));
    BtnDocActivateAuditProof = button(TabShDoc, "BtnDocActivateAuditProof", rsAudActivate);
    BtnBlockchain = button(TabShDoc, "BtnBlockchain", rsAudBlockchain, &rsAudBlockchainHint);
    tvAuditLog = new QTableView(TabShDoc);
    tvAuditLog->setObjectName(QStringLiteral("tvAuditLog"));
    tvAuditLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvAuditLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The dialog owns the model, because a view does not take ownership of the model it is given.
    FAuditLogModel = new QStandardItemModel(this);
    tvAuditLog->setModel(FAuditLogModel);
    auto* verdict = new QHBoxLayout;
    verdict->addWidget(ImageResultDoc);
    verdict->addWidget(LabelResultDoc, 1);
    verdict->addWidget(BtnDocActivateAuditProof);
    verdict->addWidget(BtnBlockchain);
    doc->addLayout(verdict, 0, 0);
    doc->addWidget(MemoAuditing, 1, 0);
    doc->addWidget(LabelLogHeader, 2, 0);
    doc->addWidget(tvAuditLog, 3, 0);
    doc->setRowStretch(3, 1);
    PageControl->addTab(TabShDoc, QString());

    // The bottom row.
    BtnClose = button(this, "BtnClose", rsAudClose, &rsAudCloseHint);
    BtnHelp = button(this, "BtnHelp", rsAudHelp, &rsAudHelpHint);
    BtnPrevDoc = button(this, "BtnPrevDoc", rsAudPrev, &rsAudPrevHint);
    BtnNextDoc = button(this, "BtnNextDoc", rsAudNext, &rsAudNextHint);
    BtnOverview = button(this, "BtnOverview", rsAudOverview, &rsAudOverviewHint);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BtnPrevDoc);
    bottom->addWidget(BtnNextDoc);
    bottom->addWidget(BtnOverview);
    bottom->addStretch();
    bottom->addWidget(BtnClose);
    bottom->addWidget(BtnHelp);
    layout->addLayout(bottom);

    // Connected after the pages and the bottom buttons exist: adding the first page already
    // changes the current index, and UpdateNavigation would then use buttons not yet created.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { UpdateNavigation(); });
    // The handlers can throw, as BtnBlockchainClick does with EZeError, and Qt does not support an
    // exception leaving a slot. Hence they are connected through CaughtSlot instead of directly.
    connect(BtnExecute, &QPushButton::clicked, this, CaughtSlot([this] { BtnExecuteClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, CaughtSlot([this] { BtnCancelClick(); }));
    connect(BtnHelp, &QPushButton::clicked, this, CaughtSlot([this] { BtnHelpClick(); }));
    connect(BtnOverview, &QPushButton::clicked, this, CaughtSlot([this] { BtnOverviewClick(); }));
    connect(BtnPrevDoc, &QPushButton::clicked, this, CaughtSlot([this] { BtnPrevDocClick(); }));
    connect(BtnNextDoc, &QPushButton::clicked, this, CaughtSlot([this] { BtnNextDocClick(); }));
    connect(BtnBlockchain, &QPushButton::clicked, this, CaughtSlot([this] { BtnBlockchainClick(); }));
    connect(BtnDocActivateAuditProof, &QPushButton::clicked, this,
            CaughtSlot([this] { BtnDocActivateAuditProofClick(); }));
    // Since reject is virtual, this reaches the override below, as do Escape and the window's
    // close button; the check for a running audit therefore sits in one place.
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(LinkLabelInfo, &QLabel::linkActivated, this,
            CaughtSlot([this](const QString& target) { WebLinkLabelLinkClick(target); }));
    for (QLabel* label : {LinkLabelAllDocs, LinkLabelComprehensible, LinkLabelJBig2, LinkLabelHint, LinkLabelViolation,
                          LinkLabelDocTrash})
        connect(label, &QLabel::linkActivated, this,
                CaughtSlot([this](const QString& target) { LinkLabelResultLinkClick(target); }));

    SetHelpContext(this, kHelpDialog);
    SetHelpContext(BtnExecute, kHelpExecute);
    SetHelpContext(BtnCancel, kHelpCancel);
    for (QWidget* w : {static_cast<QWidget*>(LabelResArchive), static_cast<QWidget*>(ImageResArchive),
                       static_cast<QWidget*>(LinkLabelAllDocs), static_cast<QWidget*>(LinkLabelComprehensible),
                       static_cast<QWidget*>(LinkLabelJBig2), static_cast<QWidget*>(LinkLabelHint),
                       static_cast<QWidget*>(LinkLabelViolation)})
        SetHelpContext(w, kHelpResults);
    SetHelpContext(BtnOverview, kHelpOverview);
    SetHelpContext(LabelResultDoc, kHelpDocVerdict);
    SetHelpContext(ImageResultDoc, kHelpDocVerdict);
    SetHelpContext(MemoAuditing, kHelpMemo);
    SetHelpContext(tvAuditLog, kHelpGrid);
    SetHelpContext(LabelLogHeader, kHelpGrid);
    SetHelpContext(LinkLabelDocTrash, kHelpTrash);
    SetHelpContext(BtnBlockchain, kHelpBlockchain);
    InstallContextHelp(this);
}

void TFormAuditing::LocalizeControls()
{
    setWindowTitle(LoadResString(rsAudCaption));
    PageControl->setTabText(0, u'&' + LoadResString(rsAudTabOverview));
    PageControl->setTabText(1, u'&' + LoadResString(rsAudTabDocument));
    GroupHeader1->setText(LoadResString(rsAudHeader));
    SetHeaderFont(GroupHeader1);
    // The caption must be set before the information text further down, which quotes this button's
    // text.
    BtnExecute->setText(u'&' + SafeFormat(LoadResString(rsAudExecute), {LoadResString(rsAudCaption)}));
    LabelLogHeader->setText(LoadResString(rsAudLogHeader));
    BtnBlockchain->setText(InsertAccelerator(LoadResString(rsAudBlockchain), QStringLiteral("c")) +
                           QStringLiteral("..."));
    LinkLabelInfo->setText(AuditInfoText(AuditInfoLinks(), BtnExecute->text()));
    ResetResultLinks();
    // The cancel button, the bar and the counts stay hidden until RunAudit shows them; the button
    // for activating the audit-proof mode is decided per document in ShowDocumentAudit.
    BtnCancel->setVisible(false);
    ProgressAudit->setVisible(false);
    for (QLabel* label : {LinkLabelAllDocs, LinkLabelComprehensible, LinkLabelJBig2, LinkLabelHint, LinkLabelViolation})
        label->setVisible(false);
    BtnDocActivateAuditProof->setVisible(false);

    // The audit-log grid's columns.
    const auto& columns = AuditLogColumns();
    // The columns have to exist before headers and hiding are set, as a view ignores the hiding of
    // a section it does not have. The model's column index equals the position in AuditLogColumns,
    // and fillAuditLogModel appends its cells in that same order.
    FAuditLogModel->setColumnCount(int(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i)
        FAuditLogModel->setHeaderData(int(i), Qt::Horizontal, LoadResString(*columns[i].caption));
    // Hidden columns stay in the model with their data, so the indexes do not shift.
    for (std::size_t i = 0; i < columns.size(); ++i)
        tvAuditLog->setColumnHidden(int(i), !columns[i].visible);
    tvAuditLog->setToolTipDuration(-1);
}

// Puts the result lines back to zero and hides the trash line, which RunAudit shows again if the
// run reports trashed documents. The visibility of the other lines is left alone, and so is
// FLastRun.
void TFormAuditing::ResetResultLinks()
{
    const QString hint = LoadResString(rsAudResultHint);
    LinkLabelAllDocs->setText(AuditCounterText(kAuditLinkAllDocs, 0, false));
    LinkLabelAllDocs->setToolTip(hint);
    for (int number : kAuditClassLinks) {
        classLabel(number)->setText(AuditCounterText(number, 0, false));
        classLabel(number)->setToolTip(hint);
    }
    LinkLabelDocTrash->setText(SafeFormat(LoadResString(rsAudTrash), {0}));
    LinkLabelDocTrash->setToolTip(SafeFormat(LoadResString(rsAudTrashHint), {0}));
    LinkLabelDocTrash->setVisible(false);
}

// Maps a class number to its label. Any number without its own case lands on the violation label,
// so a new class in kAuditClassLinks needs a case here or it would overwrite the violation count.
QLabel* TFormAuditing::classLabel(int linkNumber) const
{
    switch (linkNumber) {
    case kAuditLinkComprehensible:
        return LinkLabelComprehensible;
    case kAuditLinkJBig2:
        return LinkLabelJBig2;
    case kAuditLinkHint:
        return LinkLabelHint;
    default:
        return LinkLabelViolation;
    }
}

// Gives -1 for a label that never went through showPicture.
int TFormAuditing::PictureOf(const QLabel* image)
{
    const QVariant picture = image->property(kPictureProperty);
    return picture.isValid() ? picture.toInt() : -1;
}

// ---------------------------------------------------------------- showing

void TFormAuditing::ShowFormAuditing(QWidget* popupParent)
{
    // Without a data module, or with an archive of another type, nothing is shown and no message
    // appears.
    TDModul* module = DModul();
    auto* archive = module ? dynamic_cast<TArchiveDB*>(module->DocArchive()) : nullptr;
    if (archive)
        ShowFormAuditing(*archive, popupParent);
}

void TFormAuditing::ShowFormAuditing(TArchiveDB& archive, QWidget* popupParent)
{
    // The number of documents found decides the mode: 0 shows nothing, 1 opens straight on the
    // document page without navigation, and 2 or more start on the overview.
    const int count = archive.DocRecordCount();
    if (count == 0)
        return;
    std::unique_ptr<TFormAuditing>& form = instance();
    // An existing dialog is shown again with the archive it was created for; the argument counts
    // at creation only. ArchiveClosed must therefore have freed it before another archive is
    // shown. The static in this branch is initialised once per process, so later dialogs do not
    // connect to the quit signal a second time.
    if (!form) {
        form = std::make_unique<TFormAuditing>(archive);
        // A dialog must not outlive the application object.
        static const bool freedOnQuit =
            bool(QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { ArchiveClosed(); }));
        (void)freedOnQuit;
    }
    // The dialog stays over its popup parent without becoming its child: the archive's closing
    // frees it, not the parent.
    if (popupParent) {
        // Asking for the window id creates the native window; before the first showing there would
        // be no window handle to set the transient parent on.
        form->winId();
        if (QWindow* window = form->windowHandle())
            window->setTransientParent(popupParent->window()->windowHandle());
    }
    // The mode must be set before exec, because the show event reads it in FormShow.
    form->SetSingleDocMode(count == 1);
    NotifyBeforeUserWait();
    // The reference must not be used after this call: the archive may close while the dialog is
    // open, and ArchiveClosed then empties the pointer.
    form->exec();
}

// Frees the dialog at once when it is idle, and does nothing when there is none. During a run,
// ownership leaves the static pointer, so Instance gives null and a later showing creates a new
// dialog while the old one is still unwinding.
void TFormAuditing::ArchiveClosed()
{
    std::unique_ptr<TFormAuditing>& form = instance();
    if (form && form->FRunning) {
        // The run still stands on the stack: it stops after the document it checks, and frees
        // the dialog once it has returned.
        TFormAuditing* running = form.release();
        // Set directly, without the question that BtnCancelClick asks, since the archive is going
        // away in any case.
        running->FCanceled = true;
        running->FFreeAfterRun = true;
        return;
    }
    form.reset();
}

TFormAuditing* TFormAuditing::Instance()
{
    return instance().get();
}

void TFormAuditing::showEvent(QShowEvent* event)
{
    // An exception must not leave a Qt event handler. It is shown here, and the base class still
    // gets its event, so the dialog appears even when its content could not be loaded.
    try {
        FormShow();
    } catch (const std::exception&) {
        ShowCaughtException();
    }
    QDialog::showEvent(event);
}

void TFormAuditing::FormShow()
{
    // The dialog object survives its closing, so the stored settings are applied once per object;
    // at later showings it keeps the size and place it had.
    if (FFirstShow) {
        FFirstShow = false;
        LoadFormSettingsSafe(this);
    }
    if (FSingleDocMode) {
        PageControl->setCurrentWidget(TabShDoc);
        ShowDocumentAudit();
    } else {
        PageControl->setCurrentWidget(TabShAuditing);
    }
    // Remembers the search as it was at this showing. A click on a result line replaces the query,
    // and restoreStoredSearch uses this text to get back.
    FSQL = FArchive.QueryDoc().SQL();
    UpdateCaption();
    // Called explicitly because setCurrentWidget sends no signal when the page was already the
    // current one, as it can be when the dialog is shown again.
    UpdateNavigation();
    if (FArchive.HasGoBDMode()) {
        BtnExecute->setEnabled(true);
        // A verdict left from an earlier showing is hidden, as it need not fit the documents found
        // now.
        LabelResArchive->setVisible(false);
        ImageResArchive->setVisible(false);
    } else {
        // Without the GoBD mode a run cannot be started, and the verdict for auditNone stands in
        // the place of a result.
        BtnExecute->setEnabled(false);
        ShowAuditResult(auditNone, false, LabelResArchive, ImageResArchive);
    }
}

void TFormAuditing::reject()
{
    // During a run a request to close becomes a request to cancel. The dialog stays open even if
    // the user confirms; once the run has returned, it can be closed normally.
    if (!FRunning) {
        QDialog::reject();
        return;
    }
    try {
        BtnCancelClick();
    } catch (const std::exception&) {
        ShowCaughtException();
    }
}

void TFormAuditing::UpdateCaption()
{
    if (!FSingleDocMode) {
        setWindowTitle(LoadResString(rsAudCaption));
        return;
    }
    TArchiveDocument& doc = FArchive.CurrDocument();
    // The field may be missing from the query; the caption is then built with an invalid date
    // instead of failing.
    TField* created = FArchive.QueryDoc().FindField(QStringLiteral("createdate"));
    const QString part = AuditDocumentCaption(doc.GetFieldValue(QStringLiteral("docno")),
                                              created ? created->AsDateTime() : QDateTime(),
                                              doc.GetFieldValue(QStringLiteral("username")));
    setWindowTitle(LoadResString(rsAudCaption) + QStringLiteral(": ") + LoadResString(rsAudDocumentWord) + u' ' + part);
}

void TFormAuditing::UpdateNavigation()
{
    const bool onDocPage = PageControl->currentWidget() == TabShDoc;
    const bool navigation = !FSingleDocMode && onDocPage;
    for (QPushButton* b : {BtnPrevDoc, BtnNextDoc, BtnOverview})
        b->setVisible(navigation);
    TFDQueryDocument& query = FArchive.QueryDoc();
    if (navigation) {
        BtnPrevDoc->setEnabled(query.Active() && !query.Bof());
        BtnNextDoc->setEnabled(query.Active() && !query.Eof());
    }
    // The current document is asked for its blockchain data just when the query is open. The
    // stored text "error" hides the button in the same way as no data at all.
    const QString blockchain = query.Active() ? FArchive.CurrDocument().Blockchain() : QString();
    BtnBlockchain->setVisible(onDocPage && !blockchain.isEmpty() && blockchain != QStringLiteral("error"));
}

// ---------------------------------------------------------------- the document page

void TFormAuditing::ShowDocumentAudit()
{
    MemoAuditing->clear();
    // One query object is created at the first need and reused for each document; it has to be
    // closed before it is opened with the next document's statement.
    if (!QueryAuditLog)
        QueryAuditLog = FArchive.CreateFDQuery();
    QueryAuditLog->Close();
    QueryAuditLog->Open(AuditLogSql(FArchive.CurrDocument().DocID()));
    // Fills the grid before the check, so the log is visible whatever the check reports, and
    // leaves the query on its first row for Auditing, which reads the same query below.
    fillAuditLogModel();
    tvAuditLog->resizeColumnsToContents();

    TAuditStatus status = auditNone;
    switch (FArchive.WormMode()) {
    case wormUnknown:
        status = auditUnknown;
        break;
    case wormAuditProof: {
        QStringList lines;
        // Among the modes this is the one in which the document itself is checked. The others set
        // a fixed status and leave the memo empty.
        status = FArchive.CurrDocument().Auditing(lines, *QueryAuditLog);
        MemoAuditing->setPlainText(lines.join(u'\n'));
        break;
    }
    case wormNone:
    case wormRdxRetention:
        status = auditNone;
        break;
    }
    FDocumentStatus = status;
    ShowAuditResult(status, true, LabelResultDoc, ImageResultDoc);
    // Activation is offered for a violation in GoBD mode when the document has no audit-log row at
    // all. With, say, 3 rows and a violation the button stays hidden, because a new baseline would
    // then cover up a recorded history.
    BtnDocActivateAuditProof->setVisible(status == auditViolation && FArchive.HasGoBDMode() &&
                                         QueryAuditLog->RecordCount() == 0);
}

void TFormAuditing::fillAuditLogModel()
{
    const auto& columns = AuditLogColumns();
    // Removing the rows keeps the columns and their headers; clearing the model would drop what
    // LocalizeControls set up once.
    FAuditLogModel->removeRows(0, FAuditLogModel->rowCount());
    const QColor warning = QApplication::palette().color(QPalette::ToolTipBase);
    const QColor error(233, 150, 122);
    TFDQuery& log = *QueryAuditLog;
    TField* typeField = log.FindField(QStringLiteral("revtype"));
    for (log.First(); !log.Eof(); log.Next()) {
        // A missing type field gives -1 for each row, which then goes into the caption and the
        // choice of style like any other type number.
        const int revType = typeField ? typeField->AsInteger() : -1;
        QList<QStandardItem*> row;
        for (const TAuditLogColumnInfo& info : columns) {
            auto* item = new QStandardItem;
            TField* field = log.FindField(QString::fromLatin1(info.field));
            const QString text = field ? field->AsString() : QString();
            // The type column shows a caption instead of the stored number; the number itself is
            // kept under the user role. A field missing from the query leaves its cell empty, so
            // the columns stay aligned.
            if (info.column == TAuditLogColumn::Type) {
                item->setText(AuditLogTypeCaption(TAuditLogType(revType)));
                item->setData(revType, Qt::UserRole);
            } else {
                item->setText(text);
            }
            item->setToolTip(item->text());
            // A failure while choosing leaves the default style: the choice cannot fail here.
            switch (AuditLogCellStyle(info.column, revType)) {
            case TAuditLogCellStyle::Warning:
                item->setBackground(warning);
                break;
            case TAuditLogCellStyle::Error:
                item->setBackground(error);
                break;
            case TAuditLogCellStyle::Ok:
            case TAuditLogCellStyle::Default:
                break;
            }
            row << item;
        }
        // The model takes ownership of the items and deletes them when the rows are removed.
        FAuditLogModel->appendRow(row);
    }
    // The loop ends behind the last row, and ShowDocumentAudit hands this query to the check next.
    if (log.Active())
        log.First();
}

// Serves both pages: the flag chooses between the wording for one document and that for the
// archive. Label and picture are made visible here because FormShow and RunAudit hide them.
void TFormAuditing::ShowAuditResult(TAuditStatus status, bool documentWording, QLabel* label, QLabel* image)
{
    image->clear();
    const TAuditVerdict verdict = AuditVerdict(status, documentWording);
    label->setText(verdict.text);
    showPicture(image, verdict.picture);
    label->setVisible(true);
    image->setVisible(true);
}

// ---------------------------------------------------------------- the run

void TFormAuditing::RunAudit()
{
    // A dialog whose archive closed during the run goes once the run has returned.
    const auto freeWhenClosed = qScopeGuard([this] {
        // This guard is declared first and so runs last, after the controls are restored. The
        // deletion is deferred to the event loop, because this method and the slot that called it
        // still stand on the stack of the object; hiding ends the modal loop.
        if (!FFreeAfterRun)
            return;
        hide();
        deleteLater();
    });
    ResetResultLinks();
    LinkLabelAllDocs->setVisible(true);
    LinkLabelComprehensible->setVisible(true);
    LinkLabelHint->setVisible(true);
    LinkLabelViolation->setVisible(true);
    // The line for JBig2 appears if the configuration asks for that warning; its count is kept up
    // to date even while hidden.
    LinkLabelJBig2->setVisible(ConfigurationOrDefaults().AuditJBig2Warning);
    // The former result is dropped at the start, so its document ids cannot be opened while new
    // counts are being built.
    FLastRun = TAuditRunResult();
    FCanceled = false;
    BtnExecute->setEnabled(false);
    BtnCancel->setVisible(true);
    ProgressAudit->setVisible(true);
    LabelResArchive->setVisible(false);
    ImageResArchive->setVisible(false);

    TAuditRun run(FArchive);
    // Called with the number of documents known, which becomes the bar's maximum. The trash line
    // is shown only when there is something to report.
    run.OnStarted = [this](const TAuditRunResult& result) {
        ProgressAudit->setMaximum(result.recordCount);
        ProgressAudit->setValue(0);
        if (result.trashCount > 0) {
            LinkLabelDocTrash->setText(SafeFormat(LoadResString(rsAudTrash), {result.trashCount}));
            LinkLabelDocTrash->setToolTip(SafeFormat(LoadResString(rsAudTrashHint), {result.trashCount}));
            LinkLabelDocTrash->setVisible(true);
        }
    };
    // The labels and the bar show the counts at most every tenth of a second: drawing them after
    // every document would cost more than the checks themselves.
    QElapsedTimer shown;
    shown.start();
    const auto showCounts = [this](const TAuditRunResult& result) {
        for (int number : kAuditClassLinks)
            classLabel(number)->setText(AuditCounterText(number, result.Count(number), false));
        ProgressAudit->setValue(result.total);
        // Until a document is checked the total keeps the text it was reset to.
        if (result.total > 0)
            LinkLabelAllDocs->setText(AuditCounterText(kAuditLinkAllDocs, result.total, false) + u':');
    };
    run.OnDocument = [&](const TAuditRunResult& result, int /*classLink*/) {
        // With 50 ms since the last showing and 7 of 200 documents done, the counts are skipped.
        // At 200 of 200 the second condition fails, so the last document is shown whatever the
        // clock says.
        if (shown.elapsed() < kCountsInterval && result.total < result.recordCount)
            return;
        shown.restart();
        showCounts(result);
    };

    // Handling events here lets a click on cancel or the closing of the archive set FCanceled, and
    // the returned value tells the run to stop. It would equally let through a second start, hence
    // the start button is disabled before and the close button too.
    run.ProcessMessages = [this] {
        QCoreApplication::processEvents();
        return FCanceled;
    };
    // Override cursors form a stack, so this call needs exactly one restore, which the guard below
    // does on every way out.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    FRunning = true;
    BtnClose->setEnabled(false);
    {
        // Also when an exception leaves the run, the counts show as far as it got.
        const auto cleanUp = qScopeGuard([&] {
            FRunning = false;
            // The result is taken over for finished, cancelled and failed runs alike, and shown
            // once more because the time limit may have skipped the latest counts.
            FLastRun = run.Result();
            showCounts(FLastRun);
            BtnClose->setEnabled(true);
            BtnExecute->setEnabled(true);
            BtnCancel->setVisible(false);
            ProgressAudit->setVisible(false);
            QApplication::restoreOverrideCursor();
        });
        // The inner block ends right after this call, so the guard has filled FLastRun before it
        // is tested below.
        run.Execute();
    }
    // A cancelled run keeps its counts on the screen but gives no verdict on the archive, since
    // part of the documents was not checked.
    if (!FLastRun.finished)
        return;

    LinkLabelAllDocs->setText(AuditCounterText(kAuditLinkAllDocs, FLastRun.total, true));
    for (int number : kAuditClassLinks) {
        const int count = FLastRun.Count(number);
        // The flag is set for classes that have documents: a count of 3 passes true, a count of 0
        // passes false.
        classLabel(number)->setText(AuditCounterText(number, count, count > 0));
    }
    const TAuditStatus status = FLastRun.ArchiveStatus();
    ShowAuditResult(status, false, LabelResArchive, ImageResArchive);
    // The summary with time and number of documents goes in front of the verdict, so it must
    // follow ShowAuditResult, which replaces the label's text.
    LabelResArchive->setText(SafeFormat(LoadResString(rsAudSummary),
                                        {DateTimeToText(QDateTime::currentDateTime()), FLastRun.recordCount}) +
                             u'\n' + LabelResArchive->text());
}

// Returns true when the query had been replaced and was run again, false when it still holds the
// remembered search. In the second case the query keeps its position, which a caller has to reset
// itself if it needs the first document.
bool TFormAuditing::restoreStoredSearch()
{
    if (FArchive.QueryDoc().SQL() == FSQL)
        return false;
    FArchive.ExecuteQueryDoc(FSQL, semOpen);
    return true;
}

void TFormAuditing::BtnExecuteClick()
{
    // A result line may have narrowed the query to a few documents; without this step the run
    // would check just those instead of the whole search.
    restoreStoredSearch();
    RunAudit();
}

void TFormAuditing::BtnCancelClick()
{
    // The run stands still while the question is open, because this click is handled inside its
    // event processing. A yes merely sets the flag, which the run reads as soon as that processing
    // returns.
    if (ConfirmCancel() == mrYes)
        FCanceled = true;
}

void TFormAuditing::BtnHelpClick()
{
    ShowHelpContext(FArchive.HasGoBDMode() ? kHelpGoBD : kHelpDialog);
}

void TFormAuditing::BtnOverviewClick()
{
    PageControl->setCurrentWidget(TabShAuditing);
}

void TFormAuditing::BtnPrevDocClick()
{
    // The query moves first, since the buttons, the main window and the audit all read its current
    // record. The main window may be absent, and the dialog then moves on alone.
    FArchive.QueryDoc().Prior();
    UpdateNavigation();
    if (TImportMainWindow* mainWindow = ImportMainWindow())
        mainWindow->SelectFocusedRecord(true);
    ShowDocumentAudit();
}

void TFormAuditing::BtnNextDocClick()
{
    FArchive.QueryDoc().Next();
    UpdateNavigation();
    if (TImportMainWindow* mainWindow = ImportMainWindow())
        mainWindow->SelectFocusedRecord(true);
    ShowDocumentAudit();
}

void TFormAuditing::BtnBlockchainClick()
{
    TArchiveDocument& doc = FArchive.CurrDocument();
    // The button is hidden for documents without blockchain data, but the data is tested again
    // because the handler does not depend on the button's state.
    if (doc.Blockchain().isEmpty())
        throw EZeError(LoadResString(rsAudNoBlockchainData));
    TFormBlockchain::ShowForm(this, QString::number(doc.DocID()));
}

void TFormAuditing::BtnDocActivateAuditProofClick()
{
    // Both the question here and, where required, the password below must be answered before the
    // archive is changed; leaving either one ends the handler with nothing written.
    if (MessageDlgTitled(this, LoadResString(rsAudActivateTitle), LoadResString(rsAudActivateQuestion),
                         TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                         kHelpDialog, TMsgDlgBtn::mbYes) != mrYes)
        return;
    // The initial row makes the document's present state its baseline: only an administrator
    // may set it where an administrator password guards the archive.
    if (AdminPasswordRequired() && !AskAdminPassword(QString(), true))
        return;
    FArchive.ActivateAuditProofMode_CurrDoc();
    // Reads the log and checks the document anew, so the verdict and the visibility of the
    // activation button follow from the changed state.
    ShowDocumentAudit();
}

void TFormAuditing::LinkLabelResultLinkClick(const QString& link)
{
    // The link target is the number of the result line, not an address.
    const int number = StrToInt(link);
    if (number == kAuditLinkNothing)
        return;
    if (number == kAuditLinkAllDocs) {
        // For all documents the remembered search is used from its first record; running it again
        // needs no separate positioning.
        if (!restoreStoredSearch())
            FArchive.QueryDoc().First();
        PageControl->setCurrentWidget(TabShDoc);
    } else {
        const QString ids = FLastRun.IDs(number);
        if (ids.isEmpty())
            return;
        // The ids of the chosen class become the new search, so the previous and next buttons move
        // within that class. FSQL is not touched, which lets the next run or the line for all
        // documents return to the full search.
        FArchive.SearchDocuments(QStringLiteral("WHERE docid IN (") + ids + u')');
    }
    ShowDocumentAudit();
    PageControl->setCurrentWidget(TabShDoc);
    // When the document page was already current, changing to it sent no signal, and the buttons
    // must follow the new query.
    UpdateNavigation();
}

void TFormAuditing::WebLinkLabelLinkClick(const QString& link)
{
    if (link.startsWith(kHelpPrefix)) {
        bool ok = false;
        // For "helpcontext:2311" the 12 characters of the prefix are cut off and 2311 is the
        // topic; a rest that is not a number opens topic 10.
        const int context = link.mid(kHelpPrefix.size()).toInt(&ok);
        ShowHelpContext(ok ? context : 10);
        return;
    }
    if (link.isEmpty())
        return;
    // Any other target that is not empty is handed to the shell.
    ShellOpenFile(link, true);
}

}  // namespace zv
