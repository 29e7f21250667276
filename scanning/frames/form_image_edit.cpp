/*
 * Puts a TImageEditor into a window: changes of the image are made by the editor and then drawn by
 * showImage, which also updates the actions. The scale is worked out apart from the drawing, so
 * fitToView has to run before showImage when another image or view size applies. Closing passes
 * through closeEvent, which can ask about a pending change and refuse. Only a completed close
 * empties the editor and emits closed, the signal that ends ShowModal. The window object survives
 * its closing and can be shown again.
 */
#include "scanning/frames/form_image_edit.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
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
    // Works on a copy, as remove changes the string in place: "Speichern &als..." gives "Speichern
    // als...".
    QString text = caption;
    return text.remove(u'&');
}

}  // namespace

TFormImageEdit::TFormImageEdit(QWidget* owner) : QMainWindow(owner, Qt::Dialog)
{
    setObjectName(QStringLiteral("FormImageEdit"));
    // Closing must not delete the window: ShowOCRResult keeps it on the stack, and ShowModal still
    // uses it after closed was emitted.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Zevara ") + LoadResString(rsImageEditCaption));

    ImageEnView = new QScrollArea(this);
    ImageEnView->setObjectName(QStringLiteral("ImageEnView"));
    ImageEnView->setBackgroundRole(QPalette::Button);
    ImageEnView->setAlignment(Qt::AlignCenter);
    m_picture = new QLabel(ImageEnView);
    ImageEnView->setWidget(m_picture);
    // showImage sizes the label to its pixmap; it is not stretched to the viewport, so a smaller
    // picture is centred by the alignment set above.
    ImageEnView->setWidgetResizable(false);
    setCentralWidget(ImageEnView);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    BarManager = new TBarManager(this, QStringLiteral("BarManager"));
    createActions();
    // Needs the finished actions and toolbar, and comes before LoadMenuSettings, which can change
    // them.
    BarManager->CaptureDesign();
    SetBarItemDescriptionsFromHints(*BarManager);
    try {
        LoadMenuSettings(*BarManager);
    } catch (const EZeError& e) {
        WriteErrorLog(QStringLiteral("FormImageEdit: ") + e.message());
    }
    // Loaded settings can leave the toolbar hidden, and with it the buttons for saving, closing
    // and deskewing, so it is forced back. isHidden is asked because isVisible is false for
    // everything in a window not yet shown.
    if (Toolbar_General->isHidden()) {
        Toolbar_General->show();
        WriteErrorLog(QStringLiteral("FormImageEdit: Hauptmenü war unsichtbar, Einstellung zurückgesetzt"));
    }
    SetHelpContext(this, kImageEditHelpContext);
    InstallContextHelp(this);
    // Held in a replaceable member, so another chooser can stand in for the desktop dialog. Qt
    // expects several filters as one string joined by ";;".
    SaveFileChooser = [](QWidget* parent, const QStringList& filters, QString* selectedFilter) {
        return QFileDialog::getSaveFileName(parent, QString(), QString(), filters.join(QStringLiteral(";;")),
                                            selectedFilter);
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
    // The main part of the button runs the normal deskew, and its arrow opens the menu with the
    // fast one. widgetForAction finds the button only after addAction has put the action into the
    // toolbar.
    if (auto* button = qobject_cast<QToolButton*>(Toolbar_General->widgetForAction(ActImgCorrectSkew)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    Toolbar_General->addAction(ActEditReloadImage);

    connect(ActFileSave, &QAction::triggered, this, [this] { ApplyChangeToImageListItem(); });
    connect(ActFileSaveAs, &QAction::triggered, this, [this] { saveAs(); });
    connect(ActFileClose, &QAction::triggered, this, [this] { close(); });
    connect(ActImgCorrectSkew, &QAction::triggered, this, [this] { CorrectSkew(false); });
    connect(ActImgCorrectSkewFast, &QAction::triggered, this, [this] { CorrectSkew(true); });
    connect(ActEditReloadImage, &QAction::triggered, this, [this] {
        // The reloaded image can differ in size from the deskewed one, so the scale is worked out
        // again before drawing.
        m_editor.ReloadImage();
        fitToView();
        showImage();
    });
    // The editor asks through this hook; any answer but OK gives false.
    m_editor.ConfirmAngle = [this](const QString& angleText) {
        return MessageDlgText(this, angleText, TMsgDlgType::mtConfirmation,
                              TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
            == mrOk;
    };
}

// Without a change there is nothing to save or undo. The actions do not follow the editor by
// themselves, so a path that alters its state has to end here, directly or through showImage.
void TFormImageEdit::updateActions()
{
    ActFileSave->setEnabled(m_editor.Modified());
    ActEditReloadImage->setEnabled(m_editor.Modified());
}

void TFormImageEdit::fitToView()
{
    // Reset first, so that the early returns below leave full size. The scale stays at 1 or less,
    // so small images are not enlarged.
    m_zoom = 1.0;
    const QSize image = m_editor.Image().size();
    if (image.isEmpty())
        return;
    // Before the first show the layout may not have been applied yet; activating it gives the
    // scroll area its real size now.
    if (QLayout* frame = layout())
        frame->activate();
    // The viewport's size without scroll bars, since a fitted image needs none.
    const QSize area = ImageEnView->maximumViewportSize();
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // The tighter side decides: 2480 x 3508 in an area of 780 x 540 gives the smaller of 0.3145
    // and 0.1539, so the picture is drawn at about 381 x 540.
    if (image.width() > area.width() || image.height() > area.height())
        m_zoom = std::min(double(area.width()) / image.width(), double(area.height()) / image.height());
}

void TFormImageEdit::showImage()
{
    const QImage& image = m_editor.Image();
    QPixmap pixmap;
    // A very long or narrow image could have a scaled side cut to 0, so at least 1 pixel is asked
    // for. A null image leaves the pixmap empty, which clears the view.
    if (!image.isNull()) {
        // Only the view is scaled; the image itself keeps its size for deskew and saving.
        pixmap = m_zoom < 1.0 ? QPixmap::fromImage(image.scaled(std::max(1, int(image.width() * m_zoom)),
                                                                std::max(1, int(image.height() * m_zoom)),
                                                                Qt::KeepAspectRatio, Qt::SmoothTransformation))
                              : QPixmap::fromImage(image);
    }
    m_picture->setPixmap(pixmap);
    m_picture->adjustSize();
    updateActions();
}

void TFormImageEdit::SetCurrImage(TImageListItem* item)
{
    m_editor.SetCurrImage(item);
    fitToView();
    showImage();
}

// closeEvent uses the result to keep the window open when the change could not be applied.
bool TFormImageEdit::ApplyChangeToImageListItem()
{
    bool applied = true;
    try {
        m_editor.ApplyChangeToImageListItem();
    } catch (const EZeError& e) {
        applied = false;
        MessageDlgText(this, e.message(), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    }
    updateActions();
    return applied;
}

void TFormImageEdit::CorrectSkew(bool fast)
{
    // The view is redrawn only when the editor returns true, and at the scale fitted earlier.
    if (m_editor.CorrectSkew(fast))
        showImage();
}

void TFormImageEdit::saveAs()
{
    QString filter;
    // An unset chooser acts like a cancelled dialog.
    const QString fileName = SaveFileChooser ? SaveFileChooser(this, TImageEditor::SaveAsFilters(), &filter) : QString();
    if (fileName.isEmpty())
        return;
    try {
        m_editor.SaveImageAs(fileName, filter);
    } catch (const EZeError& e) {
        MessageDlgText(this, e.message(), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    }
}

void TFormImageEdit::showEvent(QShowEvent* event)
{
    if (FFirstShow) {
        FFirstShow = false;
        // Centred over the owner first, so that a stored placement loaded next can override it.
        if (QWidget* owner = parentWidget())
            move(owner->frameGeometry().center() - rect().center());
        LoadFormSettingsSafe(this);
        // The stored size can differ from the one the image was fitted to.
        fitToView();
        showImage();
    }
    // Runs at every show, so the flag covers one showing; the question in closeEvent goes by
    // Modified() instead.
    m_editor.IsModified = false;
    QMainWindow::showEvent(event);
}

void TFormImageEdit::closeEvent(QCloseEvent* event)
{
    if (m_editor.Modified()) {
        const int answer = ConfirmSaveChanges();
        // Yes closes only when the change was applied, No drops the change, and any other answer
        // keeps the window open with the change still pending.
        if (answer == mrYes) {
            if (!ApplyChangeToImageListItem()) {
                event->ignore();
                return;
            }
        } else if (answer != mrNo) {
            event->ignore();
            return;
        }
    }
    // Emptied only once the close is certain, so a refused close still has its image and scale.
    m_editor.Clear();
    m_zoom = 1.0;
    showImage();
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
    // If the window was closed during show(), closed came before the loop ran and nothing would
    // end it, so the loop is entered only for a visible window.
    if (isVisible())
        loop.exec();
    disconnect(done);
}

void TFormImageEdit::ShowOCRResult(QWidget* parent, const QImage& bitmap, const QString& text)
{
    // Lives on the stack for the modal run: ShowModal returns after closing, and the window then
    // goes together with its label.
    TFormImageEdit form(parent);
    // The text stays while hints come and go, wrapped over the bar's height.
    auto* result = new QLabel(text, form.statusBar());
    result->setObjectName(QStringLiteral("OCRResult"));
    result->setWordWrap(true);
    result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form.statusBar()->addWidget(result, 1);
    form.statusBar()->setFixedHeight(kOcrResultStatusHeight);
    form.m_editor.SetImage(bitmap);
    form.fitToView();
    form.showImage();
    form.ShowModal();
}

}  // namespace zv
