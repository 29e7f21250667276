#pragma once

#include <QDialog>
#include <QPointer>

#include "foundation/res_text.h"
#include "foundation/ui_seams.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace zv {

ZV_RESTEXT(rsPleaseWait, "bitte warten");

// The progress window of long operations: a bar (normal or busy), a text above and below it and
// an optional cancel button that asks before it cancels. The operation drives it from the main
// thread; each position change processes pending events, so the window stays responsive and the
// cancel button works. After a confirmed cancel the window stays open: the operation sees it at
// its next CheckUserCancel and stops.
//
// Scripts know the class as "TZeFormProgress" (unit "ProgressBar") with Max, Pos, Step and
// Canceled.
class TFormProgress : public QDialog, public BasicProgressWindow {
    Q_OBJECT
    Q_CLASSINFO("ScriptName", "TZeFormProgress")
    Q_CLASSINFO("ScriptUnit", "ProgressBar")
    Q_PROPERTY(int Max READ Maximum WRITE SetMaximum)
    Q_PROPERTY(int Pos READ Position WRITE SetPosition)
    Q_PROPERTY(bool Canceled READ UserCancel)

public:
    Q_INVOKABLE explicit TFormProgress(QWidget* owner = nullptr);
    ~TFormProgress() override;

    QProgressBar* ProgressBar = nullptr;
    QLabel* LabelTop = nullptr;
    QLabel* LabelBottom = nullptr;
    QPushButton* BtnCancel = nullptr;

    // The user confirmed cancelling.
    bool UserCancel() const { return FUserCancel; }
    // True while the bar shows the paused state (the cancel question is open).
    bool Paused() const { return FPaused; }

    void SetMaximum(int maximum) override;
    void SetPosition(int position) override;
    void SetMarqueeProgress() override;
    void SetLabelTop(const QString& text) override;
    void SetLabelBottom(const QString& text) override;
    void SetLabelBottomMinimize(const QString& fileName) override;
    void SetCaption(const QString& text) override;
    void Show() override;
    void MoveBy(int dx, int dy) override;
    int Height() const override;
    void Close() override;
    bool CheckUserCancel() override;
    void SetCancelEnabled(bool enabled) override;

    Q_INVOKABLE void Step(int by = 1) { BasicProgressWindow::Step(by); }

    // The cancel button's action: asks "Möchten Sie wirklich abbrechen?" with the bar paused
    // and sets UserCancel for yes.
    void CancelClicked();

    // The form the window is centred on when shown (not its Qt parent: the caller owns the window).
    void SetPopupParent(QWidget* owner) { FPopupParent = owner; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void arrange();
    void resetToBlank();

    QPointer<QWidget> FPopupParent;
    int FProgressBarWidth = -1;
    bool FUserCancel = false;
    bool FPaused = false;
};

// The real progress-window factory: a TFormProgress set up as the request asks.
std::unique_ptr<IProgressWindow> MakeFormProgress(const ProgressWindowRequest& request);

}  // namespace zv
