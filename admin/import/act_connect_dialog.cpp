/*
 * Runs a modal form on the stack whose fields start with the caller's strings, and copies the
 * edited texts back only after OK.
 */
#include "admin/import/act_connect_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace zv {

bool ActConnectionDialog(QWidget* owner, const QString& caption, const QString& serverLabel,
                         const QString& databaseLabel, QString& server, QString& database)
{
    QDialog dialog(owner);
    dialog.setWindowTitle(caption);
    // The dialog is the parent and frees the fields when it goes out of scope, so their texts are
    // read before the return.
    auto* editServer = new QLineEdit(server, &dialog);
    auto* editDatabase = new QLineEdit(database, &dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* layout = new QFormLayout(&dialog);
    layout->addRow(serverLabel, editServer);
    layout->addRow(databaseLabel, editDatabase);
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The texts are taken as typed, without trimming; an emptied field yields an empty string.
    server = editServer->text();
    database = editDatabase->text();
    return true;
}

}  // namespace zv
