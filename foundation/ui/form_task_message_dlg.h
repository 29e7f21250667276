#pragma once

#include <memory>
#include <vector>

#include <QDialog>

#include "foundation/task_message_dlg.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace zv {

// The message and question dialog: main icon, title, text, expandable details, a "don't show
// again" box, one push button per button of the set and a footer line. A button closes the
// dialog with its modal result, except Help, which opens help on the dialog's topic and keeps it
// open. Esc and the close box close it with mrCancel only where the button set allows it.
class TZeTaskMessageDlg : public QDialog {
    Q_OBJECT

public:
    TZeTaskMessageDlg(const TaskDlgLayout& layout, QWidget* owner);
    ~TZeTaskMessageDlg() override;

    const TaskDlgLayout& Layout() const { return m_layout; }
    int HelpContext() const { return m_layout.helpContext; }

    // The push buttons, in the order shown.
    const std::vector<QPushButton*>& Buttons() const { return m_buttons; }
    // The button of a kind, or null.
    QPushButton* Button(TMsgDlgBtn kind) const;
    // The expand button (null without expanded text) and the details it shows.
    QToolButton* ExpandButton() const { return m_expandButton; }
    QLabel* ExpandedLabel() const { return m_expandedLabel; }
    // The "don't show again" box (null without verification text).
    QCheckBox* VerificationBox() const { return m_verification; }
    bool VerificationChecked() const;

    // Shows the dialog modally and returns the modal result of the button pressed.
    int Execute();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buttonClicked(const TaskDlgButton& button);

    TaskDlgLayout m_layout;
    std::vector<QPushButton*> m_buttons;
    QToolButton* m_expandButton = nullptr;
    QLabel* m_expandedLabel = nullptr;
    QCheckBox* m_verification = nullptr;
};

// Builds a dialog for `request`, not shown, owned by the caller. Without an owner the active
// window becomes the owner; without one either, the Help button is left out.
std::unique_ptr<TZeTaskMessageDlg> CreateTaskMessageDlg(const TaskDialogRequest& request);

// The real message-dialog handler: builds, shows modally and answers.
TaskDialogAnswer ExecTaskMessageDlg(const TaskDialogRequest& request);

}  // namespace zv
