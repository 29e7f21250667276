#include "admin/form_change_doc_path.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "archive/archive_db.h"
#include "database/dmodul.h"
#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/folder_dialog.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

TArchiveDB& archiveOrModule(TArchiveDB* archive)
{
    if (!archive)
        if (TDModul* module = DModul())
            archive = dynamic_cast<TArchiveDB*>(module->DocArchive());
    if (!archive)
        throw EZeError(QStringLiteral("TFormChangeDocPath.Create: archive invalid"));
    return *archive;
}

}  // namespace

TFormChangeDocPath::TFormChangeDocPath(QWidget* parent, TArchiveDB* archive)
    : QDialog(parent), m_logic(std::make_unique<TChangeDocPath>(archiveOrModule(archive), static_cast<IChangeDocPathView*>(this)))
{
    setObjectName(QStringLiteral("FormChangeDocPath"));
    PrepareForm(this);
    setWindowTitle(LoadResString(rsChangeDocPathCaption));

    LabelInfo = new QLabel(this);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setWordWrap(true);
    LabelRecNo = new QLabel(this);
    LabelRecNo->setObjectName(QStringLiteral("LabelRecNo"));
    LabelRecNo->setVisible(false);

    const auto pathField = [this](const char* labelName, const char* editName, const ResText& caption,
                                  const ResText& hint, QLabel*& label, QLineEdit*& edit, QAction*& browse) {
        label = new QLabel(LoadResString(caption), this);
        label->setObjectName(QLatin1String(labelName));
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(editName));
        edit->setToolTip(LoadResString(hint));
        label->setBuddy(edit);
        browse = edit->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    };
    pathField("LabelOldPath", "EditOldPath", rsChangeDocPathOld, rsChangeDocPathOldHint, LabelOldPath, EditOldPath,
              m_oldBrowse);
    pathField("LabelNewPath", "EditNewPath", rsChangeDocPathNew, rsChangeDocPathNewHint, LabelNewPath, EditNewPath,
              m_newBrowse);
    LabelFileOperation = new QLabel(LoadResString(rsChangeDocPathFileOp), this);
    LabelFileOperation->setObjectName(QStringLiteral("LabelFileOperation"));
    ComboBoxFileOperation = new QComboBox(this);
    ComboBoxFileOperation->setObjectName(QStringLiteral("ComboBoxFileOperation"));
    ComboBoxFileOperation->addItems({LoadResString(rsChangeDocPathNoCopy), LoadResString(rsChangeDocPathCopy),
                                     LoadResString(rsChangeDocPathMove)});
    ComboBoxFileOperation->setToolTip(LoadResString(rsChangeDocPathFileOpHint));
    LabelFileOperation->setBuddy(ComboBoxFileOperation);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setToolTip(LoadResString(rsChangeDocPathProgressHint));
    ProgressBar->setTextVisible(false);

    // FormCreate: the buttons' captions and hints, the settings, the info text.
    BtnExecute = new QPushButton(LoadResString(rsChangeDocPathExecute), this);
    BtnExecute->setObjectName(QStringLiteral("BtnExecute"));
    BtnExecute->setToolTip(LoadResString(rsChangeDocPathExecuteHint));
    BtnClose = new QPushButton(LoadResString(rsChangeDocPathClose), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setToolTip(LoadResString(rsChangeDocPathCloseHint));
    BtnHelp = new QPushButton(LoadResString(rsChangeDocPathHelp), this);
    BtnHelp->setObjectName(QStringLiteral("BtnHelp"));
    BtnHelp->setToolTip(LoadResString(rsChangeDocPathHelpHint));
    LabelInfo->setText(SafeFormat(LoadResString(rsChangeDocPathInfo), {StripAccelerators(BtnHelp->text())}));

    auto* grid = new QGridLayout;
    grid->addWidget(LabelOldPath, 0, 0);
    grid->addWidget(EditOldPath, 0, 1);
    grid->addWidget(LabelNewPath, 1, 0);
    grid->addWidget(EditNewPath, 1, 1);
    grid->addWidget(LabelFileOperation, 2, 0);
    grid->addWidget(ComboBoxFileOperation, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LabelRecNo);
    buttons->addStretch();
    buttons->addWidget(BtnExecute);
    buttons->addWidget(BtnClose);
    buttons->addWidget(BtnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelInfo);
    layout->addLayout(grid);
    layout->addWidget(ProgressBar);
    layout->addLayout(buttons);
    resize(620, 280);

    m_logic->LoadSettings(GetFormSettingsFileName(this));
    EditOldPath->setText(m_logic->FOldPath);
    EditNewPath->setText(m_logic->FNewPath);
    ComboBoxFileOperation->setCurrentIndex(m_logic->FFileOperation);

    connect(EditOldPath, &QLineEdit::textChanged, this, [this] { UpdateControls(true); });
    connect(EditNewPath, &QLineEdit::textChanged, this, [this] { UpdateControls(true); });
    connect(m_oldBrowse, &QAction::triggered, this, &TFormChangeDocPath::EditOldPathPropertiesButtonClick);
    connect(m_newBrowse, &QAction::triggered, this, &TFormChangeDocPath::EditNewPathPropertiesButtonClick);
    connect(BtnExecute, &QPushButton::clicked, this, &TFormChangeDocPath::BtnExecuteClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kChangeDocPathHelpContext); });
    UpdateControls(true);
}

TFormChangeDocPath::~TFormChangeDocPath()
{
    takeInputs();
    try {
        m_logic->SaveSettings(GetFormSettingsFileName(this));
    } catch (const std::exception&) {
        ShowCaughtException();
    }
    SaveFormSettings(this);
}

void TFormChangeDocPath::takeInputs()
{
    m_logic->FOldPath = EditOldPath->text();
    m_logic->FNewPath = EditNewPath->text();
    m_logic->FFileOperation = ComboBoxFileOperation->currentIndex();
}

void TFormChangeDocPath::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (m_firstShow) {
        m_firstShow = false;
        LoadFormSettingsSafe(this);
    }
    LabelRecNo->clear();
    UpdateControls(true);
}

void TFormChangeDocPath::UpdateControls(bool enable)
{
    EditOldPath->setEnabled(enable);
    EditNewPath->setEnabled(enable);
    m_oldBrowse->setEnabled(enable);
    m_newBrowse->setEnabled(enable);
    ComboBoxFileOperation->setEnabled(enable);
    BtnExecute->setEnabled(TChangeDocPath::ExecuteEnabled(EditOldPath->text(), EditNewPath->text()));
}

void TFormChangeDocPath::pickFolder(QLineEdit* edit, const QString& title)
{
    const QString folder = SelectFolder(title, edit->text());
    if (!folder.isEmpty() && QDir(folder).exists())
        edit->setText(WithTrailingSlash(folder));
}

void TFormChangeDocPath::EditOldPathPropertiesButtonClick()
{
    pickFolder(EditOldPath, LoadResString(rsChangeDocPathPickOld));
}

void TFormChangeDocPath::EditNewPathPropertiesButtonClick()
{
    pickFolder(EditNewPath, LoadResString(rsChangeDocPathPickNew));
}

void TFormChangeDocPath::BtnExecuteClick()
{
    takeInputs();
    m_logic->FCaption = windowTitle();
    try {
        m_logic->Execute();
    } catch (const std::exception&) {
        ShowCaughtException();
    }
}

void TFormChangeDocPath::SetRunning(bool running)
{
    if (running)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    LabelRecNo->setVisible(running);
    BtnClose->setEnabled(!running);
    BtnClose->repaint();
    if (running)
        BtnExecute->setEnabled(false);
    else
        BtnExecute->setEnabled(TChangeDocPath::ExecuteEnabled(EditOldPath->text(), EditNewPath->text()));
}

void TFormChangeDocPath::SetProgress(int position, int maximum)
{
    ProgressBar->setMaximum(qMax(0, maximum));
    ProgressBar->setValue(position);
}

void TFormChangeDocPath::SetProgressPaused(bool paused)
{
    // The bar shows the pause by its look; there is no taskbar progress here.
    ProgressBar->setProperty("paused", paused);
    ProgressBar->setEnabled(!paused);
}

void TFormChangeDocPath::SetRecNoText(const QString& text)
{
    LabelRecNo->setText(text);
}

void TFormChangeDocPath::ProcessMessages()
{
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormChangeDocPath::FileOperationChanged(int operation)
{
    ComboBoxFileOperation->setCurrentIndex(operation);
}

}  // namespace zv
