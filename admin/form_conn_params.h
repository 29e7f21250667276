#pragma once

// The connection editor of the database properties: the parameters of a server database as
// name=value rows, the password in a masked field of its own so that it is never shown.
//
// Thread rule: main thread only.

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zv {

class TFormConnParams : public QDialog {
    Q_OBJECT

public:
    // Edits a copy of the name=value lines under the caption.
    TFormConnParams(const QStringList& params, const QString& caption, QWidget* parent = nullptr);

    // The lines as edited: rows with a name, in order, and the password as "Password=..." where
    // the list had one or one was typed; a non-empty password typed into a grid row replaces the
    // masked field's value.
    QStringList Params() const;

    QTableWidget* GridParams = nullptr;
    QLineEdit* EditPassword = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnDelete = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

private:
    QString m_passwordName;
    int m_passwordRow = -1;
};

}  // namespace zv
