#include "admin/form_db_repair.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "foundation/exceptions.h"
#include "foundation/task_message_dlg.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_settings.h"

namespace zv {

namespace {

QCheckBox* optionBox(QWidget* parent, const char* name, const ResText& caption, const ResText& hint, int helpContext)
{
    auto* box = new QCheckBox(LoadResString(caption), parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(LoadResString(hint));
    SetHelpContext(box, helpContext);
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const ResText& caption, const ResText& hint)
{
    auto* btn = new QPushButton(LoadResString(caption), parent);
    btn->setObjectName(QLatin1String(name));
    btn->setToolTip(LoadResString(hint));
    btn->setAutoDefault(false);
    return btn;
}

}  // namespace

TFormDbRepair::TFormDbRepair(QWidget* parent)
    : QDialog(parent), m_logic(std::make_unique<TDbRepair>(static_cast<IDbRepairView*>(this)))
{
    setObjectName(QStringLiteral("FormDbRepair"));
    PrepareForm(this);
    setWindowTitle(LoadResString(rsDbRepairCaption));
    SetHelpContext(this, kDbRepairHelpContext);

    CBCompress = optionBox(this, "CBCompress", rsDbRepairCompress, rsDbRepairCompressHint, kDbRepairCompressHelpContext);
    CBIntegrity =
        optionBox(this, "CBIntegrity", rsDbRepairIntegrity, rsDbRepairIntegrityHint, kDbRepairIntegrityHelpContext);
    CBUpdateFileAttributes = optionBox(this, "CBUpdateFileAttributes", rsDbRepairUpdateFileAttributes,
                                       rsDbRepairUpdateFileAttributesHint, kDbRepairFileAttributesHelpContext);
    CBUpdateContactRecog = optionBox(this, "CBUpdateContactRecog", rsDbRepairUpdateContactRecog,
                                     rsDbRepairUpdateContactRecogHint, kDbRepairContactRecogHelpContext);
    BtnExecute = button(this, "BtnExecute", rsDbRepairExecute, rsDbRepairExecuteHint);
    BtnStop = button(this, "BtnStop", rsDbRepairStop, rsDbRepairStopHint);
    BtnStop->setVisible(false);
    BtnClose = button(this, "BtnClose", rsDbRepairClose, rsDbRepairCloseHint);
    BtnHelp = button(this, "BtnHelp", rsDbRepairHelp, rsDbRepairHelpHint);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setToolTip(LoadResString(rsDbRepairProgressHint));
    ProgressBar->setTextVisible(false);
    // An empty range would show the busy animation.
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    LabelProgress = new QLabel(this);
    LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
    // Two lines: the step and a file name; the fixed dialog keeps their room while hidden.
    LabelProgress->setMinimumHeight(2 * LabelProgress->fontMetrics().lineSpacing());
    QSizePolicy labelPolicy = LabelProgress->sizePolicy();
    labelPolicy.setRetainSizeWhenHidden(true);
    LabelProgress->setSizePolicy(labelPolicy);
    LabelProgress->setVisible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnExecute);
    buttons->addWidget(BtnStop);
    buttons->addWidget(BtnClose);
    buttons->addWidget(BtnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CBCompress);
    layout->addWidget(CBIntegrity);
    layout->addWidget(CBUpdateFileAttributes);
    layout->addWidget(CBUpdateContactRecog);
    layout->addWidget(ProgressBar);
    layout->addWidget(LabelProgress);
    layout->addLayout(buttons);
    setFixedSize(qMax(460, sizeHint().width()), sizeHint().height());

    for (QCheckBox* box : {CBCompress, CBIntegrity, CBUpdateFileAttributes, CBUpdateContactRecog})
        connect(box, &QCheckBox::toggled, this, CaughtSlot([this] { CBOptionsClick(); }));
    connect(BtnExecute, &QPushButton::clicked, this, [this] { BtnExecuteClick(); });
    connect(BtnStop, &QPushButton::clicked, this, CaughtSlot([this] { BtnStopClick(); }));
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    CBOptionsClick();
}

TFormDbRepair::~TFormDbRepair()
{
    m_logic->EndShow();
    SaveFormSettings(this);
}

void TFormDbRepair::SetDatabases(TApplDatabase* applDatabase, TArchiveDB* docArchive, TContactDB* contactDB)
{
    m_logic->SetDatabases(applDatabase, docArchive, contactDB);
    CBOptionsClick();
}

TDbRepairOptions TFormDbRepair::options() const
{
    return {CBCompress->isChecked(), CBIntegrity->isChecked(), CBUpdateFileAttributes->isChecked(),
            CBUpdateContactRecog->isChecked()};
}

void TFormDbRepair::CBOptionsClick()
{
    const TDbRepairEnabled e = m_logic->EnabledStates(options());
    BtnExecute->setEnabled(e.execute);
    CBCompress->setEnabled(e.compress);
    CBIntegrity->setEnabled(e.integrity);
    CBUpdateFileAttributes->setEnabled(e.fileAttributes);
    CBUpdateContactRecog->setEnabled(e.contactRecog);
}

void TFormDbRepair::BtnExecuteClick()
{
    bool compactArchive = false;
    try {
        compactArchive = m_logic->Execute(options());
    } catch (const std::exception&) {
        ShowCaughtException();
    }
    CBOptionsClick();
    if (compactArchive)
        accept();
}

void TFormDbRepair::BtnStopClick()
{
    m_logic->Stop();
}

void TFormDbRepair::reject()
{
    if (!m_running)
        QDialog::reject();
}

void TFormDbRepair::BtnHelpClick()
{
    ShowHelpContext(kDbRepairHelpContext);
}

void TFormDbRepair::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (FFirstShow) {
        FFirstShow = false;
        LoadFormSettingsSafe(this);
    }
    m_logic->BeginShow();
    CBOptionsClick();
}

void TFormDbRepair::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        m_logic->EndShow();
}

void TFormDbRepair::SetRunning(bool running)
{
    m_running = running;
    if (running) {
        LabelProgress->clear();
        LabelProgress->setVisible(true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
    BtnClose->setEnabled(!running);
    BtnStop->setVisible(running);
    BtnStop->setEnabled(false);
    BtnExecute->setVisible(!running);
    for (QCheckBox* box : {CBCompress, CBIntegrity, CBUpdateFileAttributes, CBUpdateContactRecog})
        box->setEnabled(!running && box->isEnabled());
    if (!running)
        CBOptionsClick();
}

void TFormDbRepair::SetStopEnabled(bool enabled)
{
    BtnStop->setEnabled(enabled);
}

void TFormDbRepair::SetProgress(int position, int maximum)
{
    ProgressBar->setMaximum(qMax(1, maximum));
    ProgressBar->setValue(qMin(position, ProgressBar->maximum()));
}

void TFormDbRepair::SetProgressPaused(bool paused)
{
    // There is no taskbar progress here; the bar shows the pause by its look.
    ProgressBar->setProperty("paused", paused);
    ProgressBar->setEnabled(!paused);
}

void TFormDbRepair::SetLabel(const QString& text)
{
    LabelProgress->setText(text);
}

QString TFormDbRepair::ShortenedFileName(const QString& fileName)
{
    return LabelProgress->fontMetrics().elidedText(fileName, Qt::ElideMiddle, qMax(LabelProgress->width(), 200));
}

void TFormDbRepair::ProcessMessages()
{
    QApplication::processEvents();
}

}  // namespace zv
