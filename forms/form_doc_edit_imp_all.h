#pragma once

// The question "import all remaining documents without further editing?" of an import through
// the properties dialog, with the values of the current document that are to be used for the
// remaining ones: one row per field, the rows to use ticked, their values editable. One
// instance lives from its first use to the end of the program; its check box and size stay as
// the previous use left them.
//
// Thread rule: main thread only.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;

namespace zv {

class TFormDocEditImpAll : public QDialog {
    Q_OBJECT
public:
    // Asks the question for `remainingCount` waiting files. Both lists hold "key=value" lines
    // whose key is the field's caption, " (", the field name and ")"; "<<LEER>>" stands for an
    // empty value. The modified fields are offered ticked, the fields with lists unticked. On
    // return `modifiedFields` holds "field name=value" of every ticked row (empty while the check
    // box is off), a later row of a field replacing an earlier one. True when the user answered
    // Yes. `parent` is not used.
    static bool Execute(QWidget* parent, int remainingCount, QStringList& modifiedFields,
                        const QStringList& fieldsWithList);

    QLabel* LabelMessage = nullptr;
    QFrame* Bevel = nullptr;
    QCheckBox* CBForceModifiedFields = nullptr;
    QTableWidget* GridFields = nullptr;
    QPushButton* BtnYes = nullptr;
    QPushButton* BtnNo = nullptr;
    QPushButton* BtnHelp = nullptr;

    // The heights with and without the grid; -1 until the first showing.
    int FFullHeight = -1;
    int FSmallHeight = -1;

    // The grid follows the check box: full height when shown and ticked, else small.
    void CBForceModifiedFieldsClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Esc answers No.
    void reject() override;

private:
    explicit TFormDocEditImpAll(QWidget* owner = nullptr);
    void FormShow();
    void fill(const QStringList& modifiedFields, const QStringList& fieldsWithList);
    QStringList chosenFields() const;
};

// The program's instance, or null before its first use.
TFormDocEditImpAll* FormDocEditImpAll();

}  // namespace zv
