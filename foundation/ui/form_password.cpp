#include "foundation/ui/form_password.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/res_text.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

ZV_RESTEXT(rsPasswordCaption, "Administrator");
ZV_RESTEXT(rsPasswordLabel, "Passwort eingeben:");
ZV_RESTEXT(rsPasswordOK, "OK");
ZV_RESTEXT(rsPasswordCancel, "Abbrechen");

}  // namespace

TFormPassword::TFormPassword(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormPassword"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(LoadResString(rsPasswordCaption));

    PanelMain = new QFrame(this);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    PanelMain->setAutoFillBackground(true);
    QPalette panelPalette = PanelMain->palette();
    panelPalette.setColor(QPalette::Window, panelPalette.color(QPalette::Base));
    PanelMain->setPalette(panelPalette);

    LabelPW = new QLabel(u'&' + LoadResString(rsPasswordLabel), PanelMain);
    LabelPW->setObjectName(QStringLiteral("LabelPW"));
    EditPW = new QLineEdit(PanelMain);
    EditPW->setObjectName(QStringLiteral("EditPW"));
    EditPW->setEchoMode(QLineEdit::Password);
    LabelPW->setBuddy(EditPW);
    auto* panelLayout = new QVBoxLayout(PanelMain);
    panelLayout->addWidget(LabelPW);
    panelLayout->addWidget(EditPW);

    BtnOK = new QPushButton(u'&' + LoadResString(rsPasswordOK), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(u'&' + LoadResString(rsPasswordCancel), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    outer->addWidget(PanelMain);
    outer->addLayout(buttons);
    buttons->setContentsMargins(8, 0, 8, 0);
    setFixedWidth(320);
}

TFormPassword::~TFormPassword() = default;

void TFormPassword::reject()
{
    done(mrCancel);
}

void TFormPassword::showEvent(QShowEvent* event)
{
    FFirstShow = false;
    EditPW->clear();
    EditPW->setFocus();
    QDialog::showEvent(event);
}

QString ExecPasswordDialog(const QString& caption, const QString& prompt)
{
    TFormPassword form(QApplication::activeWindow());
    form.setWindowTitle(caption);
    form.LabelPW->setText(prompt);
    return form.exec() == mrOk ? form.EditPW->text() : QString();
}

}  // namespace zv
