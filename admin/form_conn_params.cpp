#include "admin/form_conn_params.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zv {

TFormConnParams::TFormConnParams(const QStringList& params, const QString& caption, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormConnParams"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    GridParams = new QTableWidget(0, 2, this);
    GridParams->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Wert")});
    GridParams->horizontalHeader()->setStretchLastSection(true);
    GridParams->verticalHeader()->hide();
    m_passwordName = QStringLiteral("Password");
    for (const QString& line : params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        if (name.compare(u"Password", Qt::CaseInsensitive) == 0) {
            // The password keeps its place in the list, but only the masked field holds it.
            m_passwordName = name;
            m_passwordRow = GridParams->rowCount() + 0;
            EditPassword = new QLineEdit(value, this);
            continue;
        }
        const int row = GridParams->rowCount();
        GridParams->insertRow(row);
        GridParams->setItem(row, 0, new QTableWidgetItem(name));
        GridParams->setItem(row, 1, new QTableWidgetItem(value));
    }
    if (!EditPassword)
        EditPassword = new QLineEdit(this);
    EditPassword->setEchoMode(QLineEdit::Password);
    layout->addWidget(GridParams, 1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Kennwort"), EditPassword);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    BtnAdd = new QPushButton(QStringLiteral("&Neu"), this);
    BtnDelete = new QPushButton(QStringLiteral("&Löschen"), this);
    BtnOk = new QPushButton(QStringLiteral("&OK"), this);
    BtnCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    BtnOk->setDefault(true);
    buttons->addWidget(BtnAdd);
    buttons->addWidget(BtnDelete);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);

    connect(BtnAdd, &QPushButton::clicked, this, [this] {
        const int row = GridParams->rowCount();
        GridParams->insertRow(row);
        GridParams->setItem(row, 0, new QTableWidgetItem);
        GridParams->setItem(row, 1, new QTableWidgetItem);
        GridParams->setCurrentCell(row, 0);
        GridParams->editItem(GridParams->item(row, 0));
    });
    connect(BtnDelete, &QPushButton::clicked, this, [this] {
        const int row = GridParams->currentRow();
        if (row < 0)
            return;
        GridParams->removeRow(row);
        if (m_passwordRow > row)
            --m_passwordRow;
    });
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QStringList TFormConnParams::Params() const
{
    QStringList lines;
    QString password = EditPassword->text();
    for (int row = 0; row < GridParams->rowCount(); ++row) {
        const QTableWidgetItem* name = GridParams->item(row, 0);
        if (!name || name->text().trimmed().isEmpty())
            continue;
        const QTableWidgetItem* value = GridParams->item(row, 1);
        const QString text = value ? value->text() : QString();
        // A password typed into the grid is the one the user gave last: it takes the masked
        // field's place, so that there is only one password line.
        if (name->text().trimmed().compare(u"Password", Qt::CaseInsensitive) == 0) {
            if (!text.isEmpty())
                password = text;
            continue;
        }
        lines << name->text().trimmed() + QLatin1Char('=') + text;
    }
    if (m_passwordRow >= 0 || !password.isEmpty()) {
        const QString line = m_passwordName + QLatin1Char('=') + password;
        lines.insert(qBound(0, m_passwordRow < 0 ? int(lines.size()) : m_passwordRow, int(lines.size())), line);
    }
    return lines;
}

}  // namespace zv
