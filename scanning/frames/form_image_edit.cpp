#include "scanning/frames/form_image_edit.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "scanning/pages/image_list_item.h"

namespace zv {

namespace {

constexpr int kImageEditHelpContext = 536;
constexpr int kOcrResultStatusHeight = 150;

// The caption without its accelerator marks.
QString withoutAccelerators(const QString& caption)
{
    QString text = caption;
    return text.remove(u'&');
}

}  // namespace

TFormImageEdit::TFormImageEdit(QWidget* owner) : QMainWindow(owner, Qt::Dialog)
{
    setObjectName(QStringLiteral("FormImageEdit"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Zevara ") + LoadResString(rsImageEditCaption));

    ImageEnView = new QScrollArea(this);
    ImageEnView->setObjectName(QStringLiteral("ImageEnView"));
    ImageEnView->setBackgroundRole(QPalette::Button);
    ImageEnView->setAlignment(Qt::AlignCenter);
    m_picture = new QLabel(ImageEnView);
    ImageEnView->setWidget(m_picture);
    ImageEnView->setWidgetResizable(false);
    setCentralWidget(ImageEnView);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    BarManager = new TBarManager(this, QStringLiteral("BarManager"));
    createActions();
    BarManager->CaptureDesign();
    SetBarItemDescriptionsFromHints(*BarManager);
    try {
        LoadMenuSettings(*BarManager);
    } catch (const EZeError& e) {
        WriteErrorLog(QStringLiteral("FormImageEdit: ") + e.message());
    }
    if (Toolbar_General->isHidden()) {
        Toolbar_General->show();
        WriteErrorLog(QStringLiteral("FormImageEdit: Hauptmenü war unsichtbar, Einstellung zurückgesetzt"));
    }
    SetHelpContext(this, kImageEditHelpContext);
    InstallContextHelp(this);
    SaveFileChooser = [](QWidget* parent, const QStringList& filters) {
        return QFileDialog::getSaveFileName(parent, QString(), QString(), filters.join(QStringLiteral(";;")));
    };
    resize(800, 600);
    updateActions();
}

TFormImageEdit::~TFormImageEdit()
{
    SaveFormSettings(this);
    SaveMenuSettings(*BarManager, false);
}

void TFormImageEdit::createActions()
{
    const auto action = [this](const char* name, const QString& caption, const QString& hint, const QString& category) {
        auto* item = new QAction(caption, this);
        item->setObjectName(QString::fromLatin1(name));
        item->setProperty("category", category);
        BarManager->SetItemHint(item, hint);
        addAction(item);
        return item;
    };
    const QString file = LoadResString(rsImageEditFile);
    const QString edit = LoadResString(rsImageEditEdit);
    const QString skewHint = LoadResString(rsImageEditSkewHint);
    ActFileSave = action("ActFileSave", LoadResString(rsImageEditSave), withoutAccelerators(LoadResString(rsImageEditSave)), file);
    ActFileSaveAs = action("ActFileSaveAs", LoadResString(rsImageEditSaveAs),
                           withoutAccelerators(LoadResString(rsImageEditSaveAs)), file);
    ActFileClose = action("ActFileClose", LoadResString(rsImageEditClose), LoadResString(rsImageEditCloseHint), file);
    ActImgCorrectSkew = action("ActImgCorrectSkew", u'&' + Capitalize(LoadResString(rsCorrectSkew)), skewHint, edit);
    ActImgCorrectSkewFast = action("ActImgCorrectSkewFast", LoadResString(rsImageEditSkewFast), skewHint, edit);
    ActEditReloadImage = action("ActEditReloadImage", LoadResString(rsImageEditReload),
                                withoutAccelerators(LoadResString(rsImageEditReload)), edit);

    Toolbar_General = addToolBar(Capitalize(LoadResString(rsImageEditGeneral)));
    Toolbar_General->setObjectName(QStringLiteral("Toolbar_General"));
    Toolbar_General->addActions({ActFileClose, ActFileSave, ActFileSaveAs});
    Toolbar_General->addSeparator();
    auto* skewMenu = new QMenu(this);
    skewMenu->setObjectName(QStringLiteral("PopupMenuCorrectSkew"));
    skewMenu->addAction(ActImgCorrectSkewFast);
    ActImgCorrectSkew->setMenu(skewMenu);
    Toolbar_General->addAction(ActImgCorrectSkew);
    if (auto* button = qobject_cast<QToolButton*>(Toolbar_General->widgetForAction(ActImgCorrectSkew)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    Toolbar_General->addAction(ActEditReloadImage);

    connect(ActFileSave, &QAction::triggered, this, [this] { ApplyChangeToImageListItem(); });
    connect(ActFileSaveAs, &QAction::triggered, this, [this] { saveAs(); });
    connect(ActFileClose, &QAction::triggered, this, [this] { close(); });
    connect(ActImgCorrectSkew, &QAction::triggered, this, [this] { CorrectSkew(false); });
    connect(ActImgCorrectSkewFast, &QAction::triggered, this, [this] { CorrectSkew(true); });
    connect(ActEditReloadImage, &QAction::triggered, this, [this] {
        m_editor.ReloadImage();
        showImage();
    });
    m_editor.ConfirmAngle = [this](const QString& angleText) {
        return MessageDlgText(this, angleText, TMsgDlgType::mtConfirmation,
                              TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
            == mrOk;
    };
}

void TFormImageEdit::updateActions()
{
    ActFileSave->setEnabled(m_editor.Modified());
    ActEditReloadImage->setEnabled(m_editor.Modified());
}

void TFormImageEdit::showImage()
{
    m_picture->setPixmap(m_editor.Image().isNull() ? QPixmap() : QPixmap::fromImage(m_editor.Image()));
    m_picture->adjustSize();
    updateActions();
}

void TFormImageEdit::SetCurrImage(TImageListItem* item)
{
    m_editor.SetCurrImage(item);
    showImage();
}

void TFormImageEdit::ApplyChangeToImageListItem()
{
    m_editor.ApplyChangeToImageListItem();
    updateActions();
}

void TFormImageEdit::CorrectSkew(bool fast)
{
    if (m_editor.CorrectSkew(fast))
        showImage();
}

void TFormImageEdit::saveAs()
{
    const QString fileName = SaveFileChooser ? SaveFileChooser(this, TImageEditor::SaveAsFilters()) : QString();
    if (fileName.isEmpty())
        return;
    try {
        m_editor.SaveImageAs(fileName);
    } catch (const EZeError& e) {
        MessageDlgText(this, e.message(), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    }
}

void TFormImageEdit::showEvent(QShowEvent* event)
{
    if (FFirstShow) {
        FFirstShow = false;
        if (QWidget* owner = parentWidget())
            move(owner->frameGeometry().center() - rect().center());
        LoadFormSettingsSafe(this);
    }
    m_editor.IsModified = false;
    QMainWindow::showEvent(event);
}

void TFormImageEdit::closeEvent(QCloseEvent* event)
{
    if (m_editor.Modified()) {
        const int answer = ConfirmSaveChanges();
        if (answer == mrYes) {
            ApplyChangeToImageListItem();
        } else if (answer != mrNo) {
            event->ignore();
            return;
        }
    }
    m_editor.Clear();
    m_picture->setPixmap(QPixmap());
    event->accept();
    QMainWindow::closeEvent(event);
    emit closed();
}

void TFormImageEdit::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    const QMetaObject::Connection done = connect(this, &TFormImageEdit::closed, &loop, &QEventLoop::quit);
    show();
    if (isVisible())
        loop.exec();
    disconnect(done);
}

void TFormImageEdit::ShowOCRResult(QWidget* parent, const QImage& bitmap, const QString& text)
{
    TFormImageEdit form(parent);
    form.m_editor.SetImage(bitmap);
    form.showImage();
    form.statusBar()->setFixedHeight(kOcrResultStatusHeight);
    form.statusBar()->showMessage(text);
    form.ShowModal();
}

}  // namespace zv
