#pragma once

// The page format editor: one format of pagesize.ini (its caption, hint and the four edges of
// the frame in millimetres), edited in a modal dialog that writes the file itself on OK.
//
// Thread rule: main thread only.

#include <memory>

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {

class TMemIniFile;

class TFormPageFormat : public QDialog {
    Q_OBJECT

public:
    // Opens pagesize.ini of the common files folder (FIni, held until the form is freed).
    explicit TFormPageFormat(QWidget* popupParent = nullptr);
    ~TFormPageFormat() override;

    // Set by the caller: a new format is being added.
    bool CreateNew = false;

    // The showing: the form settings on the first one, then the format named in EditName.
    void FormShow();
    void EditNameChange();
    void BtnHelpClick();
    // The checks and the writing of OK; a refused entry raises its message (EZeError) with the
    // dialog left open on the offending field; a failed save raises what the file raises.
    void BtnOkClick();

    QFrame* PanelMain = nullptr;
    QLabel* GroupheaderSize = nullptr;
    QLabel* LabelName = nullptr;
    QLineEdit* EditName = nullptr;
    QLabel* LabelHint = nullptr;
    QLineEdit* EditHint = nullptr;
    QLabel* LabelLeft = nullptr;
    QLineEdit* EditLeft = nullptr;
    QLabel* LabelTop = nullptr;
    QLineEdit* EditTop = nullptr;
    QLabel* LabelRight = nullptr;
    QLineEdit* EditRight = nullptr;
    QLabel* LabelBottom = nullptr;
    QLineEdit* EditBottom = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<TMemIniFile> FIni;
    QString FOldName;
    bool FFirstShow = true;
};

// The calling protocol of the page formats page: the editor with the popup parent, `createNew`,
// the caption and the format's caption in EditName (empty for a new one), shown modally and
// freed. True when it closed with OK (pagesize.ini was written).
bool ShowPageFormatForm(QWidget* popupParent, const QString& caption, const QString& formatName, bool createNew);

}  // namespace zv
