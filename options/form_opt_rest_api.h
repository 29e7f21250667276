#pragma once

// The settings dialog of a cloud recognition service: its web address, its subscription key and,
// where the caller allows it, the developers' flag that shows the raw results. Copy and paste
// carry the three values between the places the dialog is used.
//
// Thread rule: main thread only.

#include <QDialog>

#include "options/form_opt_rest_api_logic.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zv {

class TFormOptRestApi : public QDialog {
    Q_OBJECT

public:
    explicit TFormOptRestApi(QWidget* popupParent = nullptr);
    ~TFormOptRestApi() override;

    // Shows the dialog modally over the popup parent with the caption, the product page's
    // address as link and the values; only on OK are the values replaced, and the result is
    // true exactly then. The values are not checked.
    static bool ShowFormOptRestApi(QWidget* popupParent, const QString& caption, const QString& link,
                                   QString& apiUrl, QString& apiKey, bool canShowResults, bool& showResults);

    // Fills the dialog (ShowFormOptRestApi's steps before the showing).
    void Prepare(const QString& caption, const QString& link, const TOptRestApiValues& values, bool canShowResults);
    // The values as the fields hold them.
    TOptRestApiValues Values() const;

    void BtnCopyClick();
    // Raises the conversion error of an unreadable flag after address and key were taken over.
    void BtnPasteClick();
    // Enables the paste button exactly when the clipboard holds the dialog's block.
    void UpdatePasteButton();

    QFrame* PanelMain = nullptr;
    QLabel* LabelApiUrl = nullptr;
    QLineEdit* EditApiUrl = nullptr;
    QLabel* LabelApiKey = nullptr;
    QLineEdit* EditApiKey = nullptr;
    QCheckBox* CBShowResults = nullptr;
    QLabel* LinkLabelInstructions = nullptr;
    QToolButton* BtnCopy = nullptr;
    QToolButton* BtnPaste = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool FFirstShow = true;
    QMetaObject::Connection m_clipboardListener;
};

}  // namespace zv
