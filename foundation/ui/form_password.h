#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {

// The password prompt: a label and a masked field, OK (default, result mrOk) and Cancel
// (answers Esc, result mrCancel). Each showing starts with an empty field that has the focus.
// Other forms create it, set the label and read the field when the result is mrOk.
class TFormPassword : public QDialog {
    Q_OBJECT

public:
    explicit TFormPassword(QWidget* owner = nullptr);
    ~TFormPassword() override;

    QFrame* PanelMain = nullptr;
    QLabel* LabelPW = nullptr;
    QLineEdit* EditPW = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool FFirstShow = true;
};

// The real password handler: asks with the form; empty when cancelled.
QString ExecPasswordDialog(const QString& caption, const QString& prompt);

}  // namespace zv
