#include "foundation/ui/form_progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "foundation/confirmations.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

ZV_RESTEXT(rsProgressCancel, "&Abbrechen");

// Client size and control places at 96 dots per inch.
constexpr int kClientWidth = 358;
constexpr int kClientHeight = 89;
constexpr int kMargin = 8;
constexpr int kLabelHeight = 17;
constexpr int kBarTop = 30;
constexpr int kBarHeight = 20;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 25;
// Room between the bar's end and the cancel button.
constexpr int kBarButtonGap = 6;
// The window is slightly transparent: alpha 230 of 255.
constexpr double kOpacity = 230.0 / 255.0;

}  // namespace

TFormProgress::TFormProgress(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormProgress"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(UpperFirstChar(LoadResString(rsPleaseWait)));
    setFixedSize(kClientWidth, kClientHeight);
    setWindowOpacity(kOpacity);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    LabelTop = new QLabel(this);
    LabelTop->setObjectName(QStringLiteral("LabelTop"));
    LabelTop->setGeometry(kMargin, 6, kClientWidth - 2 * kMargin, kLabelHeight);
    LabelTop->hide();

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(kMargin, kBarTop, kClientWidth - 2 * kMargin, kBarHeight);
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, Maximum());

    LabelBottom = new QLabel(this);
    LabelBottom->setObjectName(QStringLiteral("LabelBottom"));
    LabelBottom->setGeometry(kMargin, kBarTop + kBarHeight + 6, kClientWidth - 2 * kMargin, kLabelHeight);
    LabelBottom->hide();

    BtnCancel = new QPushButton(LoadResString(rsProgressCancel), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(StripAccelerators(LoadResString(rsProgressCancel)));
    BtnCancel->setFocusPolicy(Qt::NoFocus);
    BtnCancel->setAutoDefault(false);
    BtnCancel->setGeometry(kClientWidth - kMargin - kButtonWidth, kBarTop + (kBarHeight - kButtonHeight) / 2,
                           kButtonWidth, kButtonHeight);
    BtnCancel->hide();
    connect(BtnCancel, &QPushButton::clicked, this, &TFormProgress::CancelClicked);
}

TFormProgress::~TFormProgress() = default;

void TFormProgress::SetMaximum(int maximum)
{
    BasicProgressWindow::SetMaximum(maximum);
    if (!IsMarquee())
        ProgressBar->setMaximum(maximum);
}

void TFormProgress::SetPosition(int position)
{
    BasicProgressWindow::SetPosition(position);
    if (!IsMarquee())
        ProgressBar->setValue(position);
    QCoreApplication::processEvents();
}

void TFormProgress::SetMarqueeProgress()
{
    BasicProgressWindow::SetMarqueeProgress();
    // A range of 0..0 is Qt's busy bar.
    ProgressBar->setRange(0, 0);
}

void TFormProgress::SetLabelTop(const QString& text)
{
    BasicProgressWindow::SetLabelTop(text);
    LabelTop->setText(text);
    LabelTop->show();
    repaint();
}

void TFormProgress::SetLabelBottom(const QString& text)
{
    BasicProgressWindow::SetLabelBottom(text);
    LabelBottom->setToolTip({});
    LabelBottom->setText(text);
    LabelBottom->show();
    repaint();
}

void TFormProgress::SetLabelBottomMinimize(const QString& fileName)
{
    const int room = width() - LabelBottom->x();
    const QString shown = LabelBottom->fontMetrics().elidedText(fileName, Qt::ElideMiddle, room);
    SetLabelBottom(shown);
    if (shown != fileName)
        LabelBottom->setToolTip(fileName);
}

void TFormProgress::Show()
{
    BasicProgressWindow::Show();
    show();
}

void TFormProgress::MoveBy(int dx, int dy)
{
    move(pos() + QPoint(dx, dy));
}

int TFormProgress::Height() const
{
    return frameGeometry().height();
}

void TFormProgress::SetCaption(const QString& text)
{
    BasicProgressWindow::SetCaption(text);
    setWindowTitle(text.isEmpty() ? UpperFirstChar(LoadResString(rsPleaseWait)) : text);
}

void TFormProgress::Close()
{
    BasicProgressWindow::Close();
    hide();
    resetToBlank();
}

bool TFormProgress::CheckUserCancel()
{
    QCoreApplication::processEvents();
    return FUserCancel;
}

void TFormProgress::SetCancelEnabled(bool enabled)
{
    BasicProgressWindow::SetCancelEnabled(enabled);
    BtnCancel->setEnabled(enabled);
}

void TFormProgress::CancelClicked()
{
    FPaused = true;
    ProgressBar->setEnabled(false);
    QCoreApplication::processEvents();
    const bool cancel = ConfirmCancel() == mrYes;
    if (cancel)
        FUserCancel = true;
    FPaused = false;
    ProgressBar->setEnabled(true);
}

void TFormProgress::reject()
{
    // Esc answers the cancel button when it is there; the window never closes by itself.
    if (BtnCancel->isVisible() && BtnCancel->isEnabled() && !FPaused)
        CancelClicked();
}

void TFormProgress::showEvent(QShowEvent* event)
{
    FUserCancel = false;
    BasicProgressWindow::SetPosition(0);
    if (!IsMarquee())
        ProgressBar->setValue(0);
    SetCancelEnabled(true);
    if (FProgressBarWidth < 0)
        FProgressBarWidth = ProgressBar->width();
    SetCancelButtonVisible(BtnCancel->isVisibleTo(this));
    arrange();
    if (FPopupParent)
        move(FPopupParent->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TFormProgress::closeEvent(QCloseEvent* event)
{
    resetToBlank();
    QDialog::closeEvent(event);
}

void TFormProgress::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isVisible() || isActiveWindow() || FPaused)
        return;
    // Stay in front of the owner, but never take the focus from a modal window of the operation,
    // nor from the progress window of a step inside it (two that took it back from each other
    // would never let the event queue drain).
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this)
        return;
    if (qobject_cast<const TFormProgress*>(QApplication::activeWindow()))
        return;
    activateWindow();
}

void TFormProgress::arrange()
{
    QRect bar = ProgressBar->geometry();
    if (BtnCancel->isVisibleTo(this))
        bar.setRight(BtnCancel->x() - kBarButtonGap - 1);
    else
        bar.setWidth(FProgressBarWidth);
    ProgressBar->setGeometry(bar);
}

void TFormProgress::resetToBlank()
{
    LabelTop->clear();
    LabelTop->hide();
    LabelBottom->clear();
    LabelBottom->setToolTip({});
    LabelBottom->hide();
    BtnCancel->hide();
    SetCancelButtonVisible(false);
    setWindowTitle(UpperFirstChar(LoadResString(rsPleaseWait)));
}

std::unique_ptr<IProgressWindow> MakeFormProgress(const ProgressWindowRequest& request)
{
    // Not a Qt child of the owner: the caller owns the window and may outlive the owner.
    auto form = std::make_unique<TFormProgress>();
    QWidget* owner = request.popupParent ? request.popupParent : QApplication::activeWindow();
    form->SetPopupParent(owner);
    form->SetMaximum(request.maximum);
    if (!request.topText.isEmpty())
        form->SetLabelTop(request.topText);
    if (!request.bottomText.isEmpty())
        form->SetLabelBottom(request.bottomText);
    form->BtnCancel->setVisible(request.showCancelButton);
    form->SetCancelButtonVisible(request.showCancelButton);
    if (request.showNow)
        form->Show();
    return form;
}

}  // namespace zv
