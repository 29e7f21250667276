/*
 * Runs the disc dialog: it lists the recorders, tells whether the inserted medium can be burned or
 * erased, and starts burning, erasing and ejecting. Medium changes come from the monitor through
 * DeviceChanged(), are posted to the dialog as an event and end in UpdateControls(), which asks
 * the drive and sets the buttons. A burn runs inside BtnExecuteClick() and reports back through
 * the view methods near the end. Both long operations rely on ProcessMessages() to keep the window
 * alive, so slots can run in the middle of them; IsBusy() is what holds those slots back.
 */
#include "output/forms/form_send_to_cdr.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "archive/archive_db.h"
#include "archive/cached_documents.h"
#include "database/dmodul.h"
#include "foundation/common_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/file_types.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/info_form.h"
#include "foundation/ui_seams.h"
#include "output/disc/disc_index_page.h"
#include "output/disc/media_change_monitor.h"

namespace zv {

// Has no accelerator mark because the same text serves as tool tip and message prefix; SetTexts()
// puts the '&' in front for the label.
ZV_RESTEXT(rsSendCdrRecorder, "Rekorder");
ZV_RESTEXT(rsSendCdrDiscName, "Datenträgerbezeichnung");
ZV_RESTEXT(rsSendCdrName, "Name");
ZV_RESTEXT(rsSendCdrProtocol, "Protokoll");
ZV_RESTEXT(rsSendCdrIndexHint, "Rechtsklick für weitere Optionen");
ZV_RESTEXT(rsSendCdrEjectAfter, "Au&tomatisch auswerfen");
ZV_RESTEXT(rsSendCdrCancel, "&Abbrechen");
ZV_RESTEXT(rsSendCdrDelete, "%s löschen");
ZV_RESTEXT(rsSendCdrDisc, "Datenträger");
ZV_RESTEXT(rsSendCdrEraseFast, "Schnelles Löschen");
ZV_RESTEXT(rsSendCdrEraseFastHint, "Schnelles Löschen, Daten werden nicht zuverlässig vernichtet");
ZV_RESTEXT(rsSendCdrEraseFull, "Vollstäniges Löschen");
ZV_RESTEXT(rsSendCdrEraseFullHint, "Sicheres Löschen, überschreibt die Daten (langsam)");
ZV_RESTEXT(rsSendCdrEject, "Aus&werfen");
ZV_RESTEXT(rsSendCdrInfoHint, "Rekorderinfo");
ZV_RESTEXT(rsSendCdrFileListHint, "Dateiliste");
ZV_RESTEXT(rsSendCdrClose, "&Schließen");
ZV_RESTEXT(rsSendCdrCloseHint, "Fenster schließen");
ZV_RESTEXT(rsSendCdrHelp, "&Hilfe");
ZV_RESTEXT(rsSendCdrHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsSendCdrEditTemplate, "Layout bearbeiten");
ZV_RESTEXT(rsSendCdrPreview, "Vorschau");
ZV_RESTEXT(rsSendCdrEraseQuestion, "%s wirklich löschen?");
ZV_RESTEXT(rsSendCdrErasing, "lösche %s");
ZV_RESTEXT(rsSendCdrType, "Typ");
ZV_RESTEXT(rsSendCdrBlank, "leer");
ZV_RESTEXT(rsSendCdrUsable, "verwendbar");

namespace {

const QString kOptions = QStringLiteral("Options");
// Used twice: SetTexts() shows it first, and readSettings() falls back to it when no name is
// stored.
const QString kDefaultDiscName = QStringLiteral("Zevara");

// The medium-change notice, posted by the dialog to itself.
class TMediaChangedEvent : public QEvent {
public:
    // The function-local static registers the type once per process; registering on each call
    // would give a new number each time, and event() would no longer recognise a posted notice.
    static QEvent::Type eventType()
    {
        static const int type = QEvent::registerEventType();
        return static_cast<QEvent::Type>(type);
    }
    explicit TMediaChangedEvent(int code) : QEvent(eventType()), code(code) {}
    // Compared with kSendCdrMediaChangedCode in event(); a notice with another code is swallowed
    // without effect.
    const int code;
};

}  // namespace

// The order matters: the controls exist before SetTexts() fills them, the recorder list is filled
// before readSettings() checks the stored index against it, and the monitor exists before
// CoboxRecorderChange() gives it a node to watch.
TFormSendToCDR::TFormSendToCDR(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSendToCDR"));
    PrepareForm(this);

    PanelMain = new QFrame(this);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    LabelRecorder = new QLabel(PanelMain);
    CoboxRecorder = new QComboBox(PanelMain);
    LabelDiscName = new QLabel(PanelMain);
    EditDiscName = new QLineEdit(PanelMain);
    // The limit also cuts text set by code, so a longer name from the settings file is shortened
    // to 15 characters when readSettings() sets it.
    EditDiscName->setMaxLength(15);
    LabelJournal = new QLabel(PanelMain);
    CoboxJournal = new QComboBox(PanelMain);
    CBCreateIndex = new QCheckBox(PanelMain);
    CBCreateIndex->setContextMenuPolicy(Qt::CustomContextMenu);
    CBEjectAfter = new QCheckBox(PanelMain);
    LabelFileInfo = new QLabel(PanelMain);
    ProgressImage = new QProgressBar(PanelMain);
    ProgressBurn = new QProgressBar(PanelMain);
    for (QProgressBar* bar : {ProgressImage, ProgressBurn}) {
        bar->setRange(0, 1000);
        bar->setTextVisible(false);
    }
    ListBoxMessages = new QListWidget(PanelMain);
    BtnExecute = new QPushButton(PanelMain);
    BtnCancel = new QPushButton(PanelMain);
    BtnEraseCD = new QToolButton(PanelMain);
    // Splits the button: a click on its face emits clicked and starts the fast erase, while the
    // arrow opens the menu with both kinds.
    BtnEraseCD->setPopupMode(QToolButton::MenuButtonPopup);
    auto* eraseMenu = new QMenu(BtnEraseCD);
    MPopupEraseFast = eraseMenu->addAction(QString());
    MPopupEraseFull = eraseMenu->addAction(QString());
    eraseMenu->setDefaultAction(MPopupEraseFast);
    eraseMenu->setToolTipsVisible(true);
    BtnEraseCD->setMenu(eraseMenu);
    BtnEject = new QPushButton(PanelMain);
    BtnCDInfo = new QToolButton(PanelMain);
    BtnCDInfo->setText(QStringLiteral("i"));
    BtnFileInfo = new QToolButton(PanelMain);
    BtnFileInfo->setText(QStringLiteral("..."));
    BtnClose = new QPushButton(this);
    BtnHelp = new QPushButton(this);
    PopupMenuCBDocIndex = new QMenu(this);
    PopupMenuCBDocIndex->setToolTipsVisible(true);
    MPopupIndexEditTmpl = PopupMenuCBDocIndex->addAction(QString());
    MPopupIndexOpenTmpl = PopupMenuCBDocIndex->addAction(QString());
    MPopupIndexHelp = PopupMenuCBDocIndex->addAction(QString());
    const QList<std::pair<QWidget*, const char*>> names = {
        {CoboxRecorder, "CoboxRecorder"}, {EditDiscName, "EditDiscName"},   {CoboxJournal, "CoboxJournal"},
        {CBCreateIndex, "CBCreateIndex"}, {CBEjectAfter, "CBEjectAfter"},   {LabelFileInfo, "LabelFileInfo"},
        {ProgressImage, "ProgressImage"}, {ProgressBurn, "ProgressBurn"},   {ListBoxMessages, "ListBoxMessages"},
        {BtnExecute, "BtnExecute"},       {BtnCancel, "BtnCancel"},         {BtnEraseCD, "BtnEraseCD"},
        {BtnEject, "BtnEject"},           {BtnCDInfo, "BtnCDInfo"},         {BtnFileInfo, "BtnFileInfo"},
        {BtnClose, "BtnClose"},           {BtnHelp, "BtnHelp"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));
    // The buddies make the '&' accelerators of the labels, added in SetTexts(), move the focus to
    // the input beside them.
    LabelRecorder->setBuddy(CoboxRecorder);
    LabelDiscName->setBuddy(EditDiscName);
    LabelJournal->setBuddy(CoboxJournal);

    auto* grid = new QGridLayout(PanelMain);
    grid->addWidget(LabelRecorder, 0, 0);
    grid->addWidget(CoboxRecorder, 0, 1, 1, 3);
    grid->addWidget(BtnCDInfo, 0, 4);
    grid->addWidget(LabelDiscName, 1, 0);
    grid->addWidget(EditDiscName, 1, 1);
    grid->addWidget(CBCreateIndex, 1, 2);
    grid->addWidget(CBEjectAfter, 1, 3);
    grid->addWidget(LabelJournal, 2, 0);
    grid->addWidget(CoboxJournal, 2, 1, 1, 3);
    grid->addWidget(LabelFileInfo, 3, 0, 1, 4);
    grid->addWidget(BtnFileInfo, 3, 4);
    grid->addWidget(ProgressImage, 4, 0, 1, 5);
    grid->addWidget(ProgressBurn, 5, 0, 1, 5);
    grid->addWidget(ListBoxMessages, 6, 0, 1, 5);
    auto* actions = new QHBoxLayout;
    for (QWidget* button : std::initializer_list<QWidget*>{BtnExecute, BtnCancel, BtnEraseCD, BtnEject})
        actions->addWidget(button);
    actions->addStretch(1);
    grid->addLayout(actions, 7, 0, 1, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnHelp);
    buttons->addWidget(BtnClose);
    auto* main = new QVBoxLayout(this);
    main->addWidget(PanelMain, 1);
    main->addLayout(buttons);

    SetTexts();

    // activated fires for a choice by the user only, not for setCurrentIndex(). That is why the
    // constructor calls CoboxRecorderChange() itself at its end.
    connect(CoboxRecorder, &QComboBox::activated, this, CaughtSlot([this] { CoboxRecorderChange(); }));
    // Connected without CaughtSlot, like the erase actions below, because these methods catch and
    // show the exceptions of their drive work after putting the dialog's state back.
    connect(BtnExecute, &QPushButton::clicked, this, [this] { BtnExecuteClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, CaughtSlot([this] { BtnCancelClick(); }));
    connect(BtnEraseCD, &QToolButton::clicked, this, [this] { BtnEraseCDClick(false); });
    connect(MPopupEraseFast, &QAction::triggered, this, [this] { BtnEraseCDClick(false); });
    connect(MPopupEraseFull, &QAction::triggered, this, [this] { BtnEraseCDClick(true); });
    connect(BtnEject, &QPushButton::clicked, this, CaughtSlot([this] { BtnEjectClick(); }));
    connect(BtnCDInfo, &QToolButton::clicked, this, CaughtSlot([this] {
                MessageDlgText(this, GetRecorderInfo().join(u'\n'), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            }));
    connect(BtnFileInfo, &QToolButton::clicked, this, CaughtSlot([this] {
                QStringList lines{LabelFileInfo->text() + u':'};
                // The list is read at the moment of the click; without documents the window shows
                // the heading line alone.
                if (DocList)
                    for (int i = 0; i < DocList->Count(); ++i)
                        lines << DocList->Get(i)->FileName;
                ShowStringsInInfoForm(lines, true, QString());
            }));
    // Calls done() directly because reject() is overridden here to mean cancelling a burn, so it
    // would not close the dialog.
    connect(BtnClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kSendCdrHelpContext); });
    connect(ListBoxMessages, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        MessageDlgText(this, item->text(), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    });
    connect(CBCreateIndex, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenuCBDocIndex->popup(CBCreateIndex->mapToGlobal(pos)); });
    connect(MPopupIndexEditTmpl, &QAction::triggered, this, CaughtSlot([] {
                // The desktop's program for plain text edits the page's template.
                const QString editor = QueryAssociation(QStringLiteral("text/plain"), TAssocKind::Executable);
                ShellExecuteShowError(QStringLiteral("open"), editor, QuoteIfBlanks(GetIndexTemplateFileName()), 1, true);
            }));
    connect(MPopupIndexOpenTmpl, &QAction::triggered, this, CaughtSlot([] {
                // Opened with the desktop's program for its type; the file itself is never started.
                ShellOpenFile(GetIndexTemplateFileName(), true);
            }));
    connect(MPopupIndexHelp, &QAction::triggered, this, [] { ShowHelpContext(kDiscIndexHelpContext); });

    // The recorders of the drive layer; a layer that cannot start leaves none.
    try {
        const QString library = DiscDrives().LibraryName();
        m_recorders = DiscDrives().Recorders();
        // One entry per recorder in list order: the combo box index is also the index into
        // m_recorders, which selectedRecorder() relies on. Sorting or filtering one of them alone
        // would send commands to the wrong drive.
        for (const TDiscRecorder& recorder : m_recorders)
            CoboxRecorder->addItem(recorder.DeviceNode + u' ' + recorder.VendorId + u' ' + recorder.ProductId);
        m_libraryExists = true;
        if (CoboxRecorder->count() > 0)
            CoboxRecorder->setCurrentIndex(0);
        AddMessage(library);
    } catch (const EZeError& e) {
        m_libraryExists = false;
        m_recorders.clear();
        CoboxRecorder->clear();
        // The driver's own message is shown in brackets as a detail, but left out when it equals
        // the main text, so the same sentence does not appear twice.
        const QString text = SafeFormat(LoadResString(rsDiscNoSystemLibrary), {"libburn"});
        MessageDlgFull(this, QStringLiteral("libburn"), text,
                       e.message() == text ? QString() : u'(' + e.message() + u')', ErrorFooterText(),
                       TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, TMsgDlgBtn::mbOK, 0);
    }

    m_monitor = std::make_unique<TMediaChangeMonitor>(
        [this](const QString& node, bool inserted) { DeviceChanged(node, inserted); });
    // Runs after SetTexts(), which resets the disc name and the journal text and would otherwise
    // overwrite the stored values.
    readSettings();
    // Brings monitor, message list and buttons in line with the recorder that the settings just
    // selected.
    CoboxRecorderChange();
}

// An exception leaving a destructor would end the program, so a failure to write the options goes
// to the error log instead.
TFormSendToCDR::~TFormSendToCDR()
{
    SaveFormSettings(this);
    try {
        writeSettings();
    } catch (const std::exception& e) {
        WriteErrorLog(QString::fromUtf8(e.what()));
    }
}

// Sets more than captions: the disc name goes back to its default and the journal choices are
// rebuilt, so a call after readSettings() would discard what the user entered.
void TFormSendToCDR::SetTexts()
{
    const QString caption = LoadResString(rsSendCdrCaption);
    setWindowTitle(caption);
    const QString recorder = LoadResString(rsSendCdrRecorder);
    CoboxRecorder->setToolTip(recorder);
    LabelRecorder->setText(u'&' + recorder);
    EditDiscName->setText(kDefaultDiscName);
    EditDiscName->setToolTip(LoadResString(rsSendCdrDiscName));
    EditDiscName->setPlaceholderText(LoadResString(rsSendCdrDiscName));
    LabelDiscName->setText(u'&' + LoadResString(rsSendCdrName));
    CoboxJournal->clear();
    CoboxJournal->addItems({LoadResString(rsSendCdrJournalCopied), LoadResString(rsSendCdrJournalGoBD)});
    const TConfiguration* config = Configuration();
    // With CreateProtocol set the journal is a fixed choice starting at the first entry; otherwise
    // it is free text that starts empty and offers the two entries as suggestions.
    const bool pickOnly = config && config->CreateProtocol;
    // Must come before setEditText(), which has no effect on a combo box that is not editable.
    CoboxJournal->setEditable(!pickOnly);
    CoboxJournal->setCurrentIndex(pickOnly ? 0 : -1);
    if (!pickOnly)
        CoboxJournal->setEditText(QString());
    LabelJournal->setText(u'&' + LoadResString(rsSendCdrProtocol));
    CBCreateIndex->setText(LoadResString(rsDiscIndexCaption));
    CBCreateIndex->setToolTip(LoadResString(rsSendCdrIndexHint));
    CBEjectAfter->setText(LoadResString(rsSendCdrEjectAfter));
    ProgressImage->setToolTip(LoadResString(rsDiscImage));
    const QString burn = Capitalize(LoadResString(rsDiscBurnVerb));
    ProgressBurn->setToolTip(burn);
    BtnExecute->setText(u'&' + burn);
    BtnExecute->setToolTip(caption);
    BtnCancel->setText(LoadResString(rsSendCdrCancel));
    const QString deletePattern = LoadResString(rsSendCdrDelete);
    BtnEraseCD->setText(u'&' + SafeFormat(deletePattern, {LoadResString(rsSendCdrMedium)}));
    BtnEraseCD->setToolTip(SafeFormat(deletePattern, {LoadResString(rsSendCdrDisc)}));
    MPopupEraseFast->setText(LoadResString(rsSendCdrEraseFast));
    MPopupEraseFast->setToolTip(LoadResString(rsSendCdrEraseFastHint));
    MPopupEraseFull->setText(LoadResString(rsSendCdrEraseFull));
    MPopupEraseFull->setToolTip(LoadResString(rsSendCdrEraseFullHint));
    BtnEject->setText(LoadResString(rsSendCdrEject));
    BtnCDInfo->setToolTip(LoadResString(rsSendCdrInfoHint));
    BtnFileInfo->setToolTip(LoadResString(rsSendCdrFileListHint));
    BtnClose->setText(LoadResString(rsSendCdrClose));
    BtnClose->setToolTip(LoadResString(rsSendCdrCloseHint));
    BtnHelp->setText(LoadResString(rsSendCdrHelp));
    BtnHelp->setToolTip(LoadResString(rsSendCdrHelpHint));
    const QString templateFile = GetIndexTemplateFileName();
    MPopupIndexEditTmpl->setText(LoadResString(rsSendCdrEditTemplate));
    MPopupIndexEditTmpl->setToolTip(templateFile);
    MPopupIndexOpenTmpl->setText(LoadResString(rsSendCdrPreview));
    MPopupIndexOpenTmpl->setToolTip(templateFile);
    MPopupIndexHelp->setText(u'&' + StripAccelerators(LoadResString(rsSendCdrHelp)));
    MPopupIndexHelp->setToolTip(LoadResString(rsSendCdrHelpHint));
}

// ---------------------------------------------------------------- settings

void TFormSendToCDR::readSettings()
{
    // Without a settings file the defaults apply.
    const QString fileName = GetFormSettingsFileName(this);
    TMemIniFile ini(fileName);
    const int index = ini.ReadInteger(kOptions, QStringLiteral("RecorderIndex"), 0);
    // Guards against a recorder that has gone since the last run: a stored index of 2 with two
    // recorders left (0 and 1) is ignored, and the first one, selected in the constructor, stays.
    if (index >= 0 && index < CoboxRecorder->count())
        CoboxRecorder->setCurrentIndex(index);
    CBCreateIndex->setChecked(ini.ReadBool(kOptions, QStringLiteral("CBCreateIndex.Checked"), true));
    CBEjectAfter->setChecked(ini.ReadBool(kOptions, QStringLiteral("CBEjectAfter.Checked"), false));
    const TConfiguration* config = Configuration();
    // With a fixed choice the stored text is skipped, since the box then has no edit field to take
    // it.
    if (!(config && config->CreateProtocol))
        CoboxJournal->setEditText(ini.ReadString(kOptions, QStringLiteral("CoboxJournal.Text"), QString()));
    EditDiscName->setText(ini.ReadString(kOptions, QStringLiteral("EditDiscName.Text"), kDefaultDiscName));
}

void TFormSendToCDR::writeSettings()
{
    const QString fileName = GetFormSettingsFileName(this);
    // Without a file name there is nowhere to store the options, and they are dropped silently.
    if (fileName.isEmpty())
        return;
    TMemIniFile ini(fileName);
    ini.WriteInteger(kOptions, QStringLiteral("RecorderIndex"), CoboxRecorder->currentIndex());
    ini.WriteBool(kOptions, QStringLiteral("CBCreateIndex.Checked"), CBCreateIndex->isChecked());
    ini.WriteBool(kOptions, QStringLiteral("CBEjectAfter.Checked"), CBEjectAfter->isChecked());
    ini.WriteString(kOptions, QStringLiteral("CoboxJournal.Text"), CoboxJournal->currentText());
    ini.WriteString(kOptions, QStringLiteral("EditDiscName.Text"), EditDiscName->text());
    ini.UpdateFile();
}

// ---------------------------------------------------------------- showing

void TFormSendToCDR::showEvent(QShowEvent* event)
{
    // Geometry and style work is done once, on the first show; the flag is cleared first so that a
    // show event during this work does not repeat it.
    if (m_firstShow) {
        m_firstShow = false;
        LoadFormSettingsSafe(this);
        const int side = CoboxRecorder->sizeHint().height();
        BtnCDInfo->setFixedSize(side, side);
        BtnFileInfo->setFixedSize(side, side);
        AdjustPanelToStyle(this, PanelMain);
    }
    // Counted here and not in the constructor, which is given no document list. Each later show
    // counts again and adds another line to the messages.
    UpdateFileInfo();
    QDialog::showEvent(event);
}

void TFormSendToCDR::UpdateFileInfo()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_fullFilesSize = 0;
    const int count = DocList ? DocList->Count() : 0;
    // A negative size counts as 0 so that it cannot reduce the total, but the file still counts as
    // one: sizes of 500, -1 and 300 give 3 files and 800 bytes.
    for (int i = 0; i < count; ++i)
        m_fullFilesSize += std::max<qint64>(0, FileSizeOf(DocList->Get(i)->FileName));
    LabelFileInfo->setText(FileSizeText(count, m_fullFilesSize));
    AddMessage(LabelFileInfo->text());
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- recorder and medium

const TDiscRecorder* TFormSendToCDR::selectedRecorder() const
{
    const int index = CoboxRecorder->currentIndex();
    return index >= 0 && index < m_recorders.size() ? &m_recorders.at(index) : nullptr;
}

void TFormSendToCDR::CoboxRecorderChange()
{
    // Clears a pending insert or remove mark, so that MediaChanged() below does not report the
    // previous drive's change for the newly chosen one.
    m_tagDeviceChange = 0;
    AddMessage(LoadResString(rsSendCdrRecorder) + QStringLiteral(": ") + CoboxRecorder->currentText());
    if (m_monitor)
        m_monitor->SetWatchedNode(selectedRecorder() ? selectedRecorder()->DeviceNode : QString());
    MediaChanged();
}

// Asks the drive layer on each call and keeps no copy, so the answer fits the medium now in the
// drive. Without a recorder it gives a default-constructed result, which lets callers read the
// flags without a check.
TMediaInfo2 TFormSendToCDR::GetMediaInfo()
{
    const TDiscRecorder* recorder = selectedRecorder();
    if (!recorder)
        return {};
    TMediaInfo2 info = DiscDrives().MediaInfo(recorder->Address);
    ApplyMediaType(info);
    return info;
}

// Reports a change only when m_tagDeviceChange says which one it was; with 0, as after a change of
// recorder, it just refreshes the controls.
void TFormSendToCDR::MediaChanged()
{
    if (selectedRecorder()) {
        if (m_tagDeviceChange == 1)
            AddMessage(SafeFormat(LoadResString(rsSendCdrMediumInserted), {LoadResString(rsSendCdrMedium)}));
        else if (m_tagDeviceChange == 2)
            AddMessage(SafeFormat(LoadResString(rsSendCdrMediumRemoved), {LoadResString(rsSendCdrMedium)}));
    }
    UpdateControls();
    ListBoxMessages->scrollToBottom();
}

// Called by the monitor. Changes during a burn or an erase and those of other drives are ignored;
// for the selected one it only notes the kind and posts a notice, so the drive is queried later
// from event() and not inside the monitor's callback.
void TFormSendToCDR::DeviceChanged(const QString& deviceNode, bool inserted)
{
    if (IsBusy())
        return;
    const TDiscRecorder* recorder = selectedRecorder();
    if (!recorder || recorder->DeviceNode != deviceNode)
        return;
    // Holds the latest change only: if a disc is inserted and removed before the first notice is
    // handled, the mark is 2 and a removal is reported.
    m_tagDeviceChange = inserted ? 1 : 2;
    // Qt deletes the event after delivery, so it must be allocated with new and not touched again.
    QCoreApplication::postEvent(this, new TMediaChangedEvent(kSendCdrMediaChangedCode));
}

bool TFormSendToCDR::event(QEvent* event)
{
    if (event->type() != TMediaChangedEvent::eventType())
        return QDialog::event(event);
    // A notice posted just before a burn or an erase began is dropped: the drive is in use.
    if (IsBusy()) {
        m_tagDeviceChange = 0;
        return true;
    }
    if (static_cast<TMediaChangedEvent*>(event)->code == kSendCdrMediaChangedCode &&
        (m_tagDeviceChange == 1 || m_tagDeviceChange == 2)) {
        // Caught here because Qt does not support exceptions passing through its event delivery.
        try {
            MediaChanged();
        } catch (...) {
            ShowCaughtException();
        }
        m_tagDeviceChange = 0;
    }
    return true;
}

bool TFormSendToCDR::IsBusy() const
{
    // m_burn is set only while BtnExecuteClick() runs, and m_isErasing only during
    // BtnEraseCDClick(). A new long operation must be added here too, or the dialog could be
    // closed and the drive queried in the middle of it.
    return (m_burn && m_burn->IsBurning()) || m_isErasing;
}

// Asks the drive for its medium and ends by handling pending events, so other slots may run before
// it returns. Callers therefore set m_burn or m_isErasing to the new state before they call it.
void TFormSendToCDR::UpdateControls()
{
    const bool busy = IsBusy();
    if (CoboxRecorder->count() > 0 && CoboxRecorder->currentIndex() >= 0) {
        for (QWidget* control : std::initializer_list<QWidget*>{CoboxRecorder, BtnCDInfo, BtnFileInfo, CBEjectAfter,
                                                                CBCreateIndex, CoboxJournal, EditDiscName})
            control->setEnabled(!busy);
        if (m_libraryExists) {
            const TMediaInfo2 info = GetMediaInfo();
            // Burning needs a blank medium and erasing a rewritable one with content. A blank
            // CD-RW thus enables only burning, a written CD-RW only erasing, and a written CD-R
            // neither.
            BtnExecute->setEnabled(info.IsPresent && info.IsBlank && !busy);
            BtnEraseCD->setEnabled(info.IsRW && !info.IsBlank && !busy);
            LabelFileInfo->setAutoFillBackground(false);
            LabelFileInfo->setPalette(QPalette());
        } else {
            BtnExecute->setEnabled(false);
            BtnEraseCD->setEnabled(false);
            QPalette red = LabelFileInfo->palette();
            red.setColor(QPalette::WindowText, Qt::red);
            red.setColor(QPalette::Window, red.color(QPalette::ToolTipBase));
            LabelFileInfo->setAutoFillBackground(true);
            LabelFileInfo->setPalette(red);
        }
        // Only a burn can be cancelled; during an erase the button stays off, and with it the
        // Escape key (see reject()).
        BtnCancel->setEnabled(m_burn && m_burn->IsBurning());
        BtnEject->setEnabled(!busy);
        BtnClose->setEnabled(!busy);
    } else {
        AddMessage(LoadResString(rsSendCdrNoRecorder));
        // Reaches the controls inside PanelMain only. The close and help buttons belong to the
        // dialog itself and stay usable without a recorder.
        for (QWidget* control : PanelMain->findChildren<QWidget*>())
            if (!qobject_cast<QLabel*>(control))
                control->setEnabled(false);
        // The blanket loop above switched these two off as well; the file list does not depend on
        // a drive.
        CoboxRecorder->setEnabled(true);
        BtnFileInfo->setEnabled(true);
    }
    ProcessMessages();
}

// Builds the text in two parts: the recorder's data, left out when none is selected, and the
// medium's data, replaced by a single line when the drive holds no disc.
QStringList TFormSendToCDR::GetRecorderInfo()
{
    QStringList lines;
    const TDiscRecorder* recorder = selectedRecorder();
    if (m_libraryExists && recorder) {
        const QString rec = LoadResString(rsSendCdrRecorder);
        lines << rec + QStringLiteral(": ") + CoboxRecorder->currentText() << rec + QStringLiteral(" ID: ") + recorder->Address
              << QStringLiteral("Vendor: ") + recorder->VendorId << QStringLiteral("ProductId: ") + recorder->ProductId
              << QStringLiteral("Revision: ") + recorder->ProductRevision
              << QStringLiteral("DosDevice: ") + recorder->DeviceNode
              << QStringLiteral("VolumeName: ") + recorder->DeviceNode;
    }
    const TMediaInfo2 info = GetMediaInfo();
    if (!info.IsPresent) {
        lines << LoadResString(rsSendCdrNoMedium);
        return lines;
    }
    lines << QString() << LoadResString(rsSendCdrMedium) << LoadResString(rsSendCdrType) + QStringLiteral(": ") + info.MedTypeStr
          << Capitalize(LoadResString(rsSendCdrBlank)) + QStringLiteral(": ") + YesNoText(info.IsBlank)
          << Capitalize(LoadResString(rsSendCdrUsable)) + QStringLiteral(": ") + YesNoText(info.IsSupported)
          << QStringLiteral("Rewriteable: ") + YesNoText(info.IsRW);
    return lines;
}

// ---------------------------------------------------------------- burn, erase, eject

void TFormSendToCDR::BtnExecuteClick()
{
    if (!DocList)
        return;
    TDiscBurnOptions options;
    // Without a usable recorder the address keeps its initial value, and the burn is still
    // started.
    if (const TDiscRecorder* recorder = selectedRecorder(); recorder && m_libraryExists)
        options.recorderAddress = recorder->Address;
    options.createIndex = CBCreateIndex->isChecked();
    options.ejectAfter = CBEjectAfter->isChecked();
    options.discName = EditDiscName->text();
    options.journalText = CoboxJournal->currentText();
    // The cast gives null when the data module is absent or its archive is of another type, so the
    // burn may be handed no archive.
    TDiscBurn burn(*this, *DocList, [] {
        TDModul* module = DModul();
        return module ? dynamic_cast<TArchiveDB*>(module->DocArchive()) : nullptr;
    }());
    // Points to a local object. It makes IsBusy() true and gives BtnCancelClick() its target while
    // Execute() runs, and must be null again on each way out, before the object goes.
    m_burn = &burn;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        burn.Execute(options);
    } catch (...) {
        // Cursor, pointer and controls are restored before the error is shown; otherwise the
        // message would appear under a wait cursor over a dialog that still counts as busy.
        QApplication::restoreOverrideCursor();
        m_burn = nullptr;
        UpdateControls();
        ShowCaughtException();
        return;
    }
    QApplication::restoreOverrideCursor();
    m_burn = nullptr;
    UpdateControls();
}

// Runs while Execute() is still on the call stack, from a click handled in between. Both bars are
// greyed during the question, and the answer is passed on either way: No sets the cancel flag to
// false.
void TFormSendToCDR::BtnCancelClick()
{
    if (!m_burn)
        return;
    // The burn may already have greyed this bar through SetImageProgressPaused(), so its state is
    // remembered: a paused bar stays grey after the question, a running one is enabled again.
    const bool imageWasPaused = !ProgressImage->isEnabled();
    ProgressImage->setEnabled(false);
    ProgressBurn->setEnabled(false);
    m_burn->SetCancel(ConfirmCancel() == mrYes);
    ProgressImage->setEnabled(!imageWasPaused);
    ProgressBurn->setEnabled(true);
}

// Nothing is touched until the user answers Yes. The kind of erase is passed through to the drive
// layer, and only the full one is named in the message list.
void TFormSendToCDR::BtnEraseCDClick(bool full)
{
    try {
        if (MessageDlgText(this, SafeFormat(LoadResString(rsSendCdrEraseQuestion), {LoadResString(rsSendCdrDisc)}),
                           TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != mrYes)
            return;
    } catch (...) {
        ShowCaughtException();
        return;
    }
    ProgressImage->setValue(0);
    // Kept because the progress callback overwrites the title with the remaining time.
    const QString caption = windowTitle();
    AddSeparator();
    QString line = SafeFormat(LoadResString(rsSendCdrErasing), {LoadResString(rsSendCdrMedium)}) + QStringLiteral("...");
    if (full)
        line += QStringLiteral(" (") + StripAccelerators(MPopupEraseFull->text()) + u')';
    AddMessage(line);
    // Set before UpdateControls(), which reads it through IsBusy() and handles events: the buttons
    // must be off before another click can get through.
    m_isErasing = true;
    UpdateControls();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Shared by the normal and the failing exit, so that neither leaves the wait cursor or the
    // busy mark behind. It runs before an error is shown.
    auto end = [&] {
        setWindowTitle(caption);
        AddMessage(Capitalize(LoadResString(rsDiscDone)));
        QApplication::restoreOverrideCursor();
        // Cleared before UpdateControls() so that the controls come back on and the buttons follow
        // the medium's state after the erase.
        m_isErasing = false;
        UpdateControls();
        SetProgress(TDiscProgressKind::Reset, 0, 0);
    };
    try {
        if (const TDiscRecorder* recorder = selectedRecorder())
            DiscDrives().Erase(recorder->Address, full, [this](int elapsed, int expected) {
                // The erase goes on in libburn's thread, so a failing report must not leave it.
                try {
                    // The title shows expected minus elapsed: 45 of 120 leaves 75.
                    setWindowTitle(SafeFormat(LoadResString(rsDiscRemaining), {expected - elapsed}));
                    SetProgress(TDiscProgressKind::Erase, elapsed, expected);
                    // Keeps the window painted during the erase. Events handled here meet a busy
                    // dialog, so closing is refused and medium changes are ignored.
                    ProcessMessages();
                } catch (...) {
                }
            });
    } catch (...) {
        end();
        ShowCaughtException();
        return;
    }
    end();
}

void TFormSendToCDR::BtnEjectClick()
{
    if (const TDiscRecorder* recorder = selectedRecorder())
        DiscDrives().Eject(recorder->Address);
}

// ---------------------------------------------------------------- the burn's view

void TFormSendToCDR::AddMessage(const QString& text)
{
    ListBoxMessages->addItem(text);
    ListBoxMessages->scrollToBottom();
}

void TFormSendToCDR::AddSeparator()
{
    // Divides one operation from the one before, so an empty list gets no line.
    if (ListBoxMessages->count() > 0)
        AddMessage(QString(80, u'-'));
}

// Copies the state of both bars into a plain structure, lets ApplyDiscProgress() work out the new
// values for this kind of step, and writes all of them back.
void TFormSendToCDR::SetProgress(TDiscProgressKind kind, int position, int maximum)
{
    TDiscBars bars{ProgressImage->value(), ProgressImage->maximum(), ProgressBurn->value(), ProgressBurn->maximum()};
    ApplyDiscProgress(bars, kind, position, maximum);
    // The maximum is kept at 1 or more because Qt shows a 0 to 0 range as an endless busy bar. The
    // range is set before the value since QProgressBar ignores a value outside it: 3000 would be
    // lost while the maximum is still 1000.
    ProgressImage->setRange(0, std::max(1, bars.imageMax));
    ProgressImage->setValue(bars.imagePos);
    ProgressBurn->setRange(0, std::max(1, bars.burnMax));
    ProgressBurn->setValue(bars.burnPos);
}

void TFormSendToCDR::SetImageProgressPaused(bool paused)
{
    // A bar has no paused look of its own; a greyed bar shows that it stands still.
    ProgressImage->setEnabled(!paused);
}

QString TFormSendToCDR::Caption() const
{
    return windowTitle();
}

void TFormSendToCDR::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
}

// Also decides whether Escape can cancel, as reject() looks at this button.
void TFormSendToCDR::SetCancelEnabled(bool enabled)
{
    BtnCancel->setEnabled(enabled);
}

void TFormSendToCDR::ProcessMessages()
{
    // Runs whatever is waiting, including clicks and medium notices. Code that calls this must
    // expect the dialog's state to have changed when it returns.
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- closing

void TFormSendToCDR::closeEvent(QCloseEvent* event)
{
    // Refused while the drive is in use: the running burn or erase still works with this dialog
    // further up the call stack.
    if (IsBusy()) {
        event->ignore();
        return;
    }
    event->accept();
    // QDialog's own handler would call reject(), which here cancels a burn and does not close, so
    // the dialog is ended directly.
    done(QDialog::Rejected);
}

// Reached by Escape. It asks to cancel while the cancel button is enabled and otherwise does
// nothing, so Escape does not close this dialog.
void TFormSendToCDR::reject()
{
    if (BtnCancel->isEnabled())
        BtnCancelClick();
}

}  // namespace zv
