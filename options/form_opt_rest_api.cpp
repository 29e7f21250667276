/*
 * A modal dialog edits a service address, a key and a flag. ShowFormOptRestApi builds it on the
 * stack, Prepare fills the controls, and after OK Values reads them back into the caller's
 * variables. The fields themselves are the only store while it is open, so copy and paste also
 * work on Values and not on a separate record. The block format on the clipboard belongs to the
 * OptRestApi functions; here their results are only moved into controls. A clipboard connection
 * lives from showing to hiding and keeps the paste button's state current.
 */
#include "options/form_opt_rest_api.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/addresses.h"
#include "foundation/exceptions.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"

namespace zv {

namespace {

ZV_RESTEXT(rsRestApiUrl, "A&PI-Adresse");
ZV_RESTEXT(rsRestApiKey, "&Schlüssel");
ZV_RESTEXT(rsRestApiShowResults, "Erkannte &Rohdaten zeigen (Entwicklermodus)");
ZV_RESTEXT(rsRestApiShowResultsHint, "Im Normalbetrieb nicht markieren");
ZV_RESTEXT(rsRestApiHomepage, "Homepage öffnen");
ZV_RESTEXT(rsRestApiCopyHint, "Daten kopieren");
ZV_RESTEXT(rsRestApiPasteHint, "Einfügen|Fügt den Inhalt der Zwischenablage ein");
ZV_RESTEXT(rsRestApiOk, "&OK");
ZV_RESTEXT(rsRestApiOkHint, "Änderungen speichern und Fenster schließen");
ZV_RESTEXT(rsRestApiCancel, "&Abbrechen");
ZV_RESTEXT(rsRestApiCancelHint, "Änderungen verwerfen und Fenster schließen");
ZV_RESTEXT(rsRestApiHelp, "&Hilfe");
ZV_RESTEXT(rsRestApiHelpHint, "Hilfeüberblick");

constexpr int kHelpContext = 28000;

QToolButton* newImageButton(QWidget* parent, const char* name, const char* icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    button->setToolTip(hint);
    return button;
}

}  // namespace

TFormOptRestApi::TFormOptRestApi(QWidget* popupParent) : QDialog(popupParent)
{
    setObjectName(QStringLiteral("FormOptRestApi"));
    PrepareForm(this);

    PanelMain = new QFrame(this);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    LabelApiUrl = new QLabel(PanelMain);
    EditApiUrl = new QLineEdit(PanelMain);
    EditApiUrl->setObjectName(QStringLiteral("EditApiUrl"));
    LabelApiKey = new QLabel(PanelMain);
    EditApiKey = new QLineEdit(PanelMain);
    EditApiKey->setObjectName(QStringLiteral("EditApiKey"));
    // Masks the display only: text() still returns the real key, so Values and BtnCopyClick work
    // with the full value.
    EditApiKey->setEchoMode(QLineEdit::Password);
    // The ampersand in a label's text acts as a shortcut only with a buddy: Alt+S in "&Schlüssel"
    // then moves the focus to the key field.
    LabelApiUrl->setBuddy(EditApiUrl);
    LabelApiKey->setBuddy(EditApiKey);
    CBShowResults = new QCheckBox(PanelMain);
    CBShowResults->setObjectName(QStringLiteral("CBShowResults"));
    LinkLabelInstructions = new QLabel(PanelMain);
    LinkLabelInstructions->setObjectName(QStringLiteral("LinkLabelInstructions"));
    LinkLabelInstructions->setTextFormat(Qt::RichText);
    LinkLabelInstructions->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The two buttons show only an icon, so the tooltip is the one place that names their action.
    BtnCopy = newImageButton(PanelMain, "BtnCopy", "edit-copy", LoadResString(rsRestApiCopyHint));
    // One resource holds both hints, divided by a bar: "Einfügen" becomes the tooltip and the
    // longer sentence the status tip.
    BtnPaste = newImageButton(PanelMain, "BtnPaste", "edit-paste", GetShortHint(LoadResString(rsRestApiPasteHint)));
    BtnPaste->setStatusTip(GetLongHint(LoadResString(rsRestApiPasteHint)));

    auto* fields = new QFormLayout;
    fields->addRow(LabelApiUrl, EditApiUrl);
    fields->addRow(LabelApiKey, EditApiKey);
    auto* clip = new QHBoxLayout;
    clip->addWidget(LinkLabelInstructions, 1);
    clip->addWidget(BtnCopy);
    clip->addWidget(BtnPaste);
    auto* panel = new QVBoxLayout(PanelMain);
    panel->addLayout(fields);
    panel->addWidget(CBShowResults);
    panel->addLayout(clip);

    QHBoxLayout* buttons = CreateOkCancelHelpRow(this, BtnOk, BtnCancel, BtnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PanelMain, 1);
    layout->addLayout(buttons);

    // FormCreate: captions and hints.
    LabelApiUrl->setText(LoadResString(rsRestApiUrl));
    LabelApiKey->setText(LoadResString(rsRestApiKey));
    CBShowResults->setText(LoadResString(rsRestApiShowResults));
    CBShowResults->setToolTip(LoadResString(rsRestApiShowResultsHint));
    BtnOk->setText(LoadResString(rsRestApiOk));
    BtnOk->setToolTip(LoadResString(rsRestApiOkHint));
    BtnCancel->setText(LoadResString(rsRestApiCancel));
    BtnCancel->setToolTip(LoadResString(rsRestApiCancelHint));
    BtnHelp->setText(LoadResString(rsRestApiHelp));
    BtnHelp->setToolTip(LoadResString(rsRestApiHelpHint));

    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
    connect(BtnCopy, &QToolButton::clicked, this, CaughtSlot([this] { BtnCopyClick(); }));
    connect(BtnPaste, &QToolButton::clicked, this, CaughtSlot([this] { BtnPasteClick(); }));
    connect(LinkLabelInstructions, &QLabel::linkActivated, this, [](const QString& link) { OpenAddress(link); });
}

TFormOptRestApi::~TFormOptRestApi()
{
    // The child widgets are destroyed only after this body has run, so the form is still complete
    // when its settings are saved.
    SaveFormSettings(this);
}

void TFormOptRestApi::Prepare(const QString& caption, const QString& link, const TOptRestApiValues& values,
                              bool canShowResults)
{
    // Both parts are escaped because the label renders rich text: an ampersand or quote in the
    // link would otherwise be read as markup or end the href attribute early.
    LinkLabelInstructions->setText(SafeFormat(QStringLiteral("<a href=\"%s\">%s</a>"),
                                              {link.toHtmlEscaped(), LoadResString(rsRestApiHomepage).toHtmlEscaped()}));
    EditApiUrl->setText(values.ApiUrl);
    EditApiKey->setText(values.ApiKey);
    // The flag is set even when its box is hidden, so Values still returns the caller's flag and
    // OK does not reset it to false.
    CBShowResults->setVisible(canShowResults);
    CBShowResults->setChecked(values.ShowResults);
    setWindowTitle(caption);
}

TOptRestApiValues TFormOptRestApi::Values() const
{
    return {EditApiUrl->text(), EditApiKey->text(), CBShowResults->isChecked()};
}

bool TFormOptRestApi::ShowFormOptRestApi(QWidget* popupParent, const QString& caption, const QString& link,
                                         QString& apiUrl, QString& apiKey, bool canShowResults, bool& showResults)
{
    TFormOptRestApi form(popupParent);
    // The dialog gets copies of the three values. The caller's references are written only after
    // exec has returned Accepted, so Cancel leaves them as they were.
    form.Prepare(caption, link, {apiUrl, apiKey, showResults}, canShowResults);
    if (form.exec() != QDialog::Accepted)
        return false;
    const TOptRestApiValues values = form.Values();
    apiUrl = values.ApiUrl;
    apiKey = values.ApiKey;
    showResults = values.ShowResults;
    return true;
}

void TFormOptRestApi::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, such as restoring a minimised window. The
    // one-time setup and the clipboard connection belong to showing by the program.
    if (event->spontaneous())
        return;
    if (FFirstShow) {
        FFirstShow = false;
        LoadFormSettingsSafe(this);
        AdjustPanelToStyle(this, PanelMain);
    }
    // Listening to the clipboard from showing to closing, in place of the window message.
    if (!m_clipboardListener)
        m_clipboardListener = connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
                                      [this] { UpdatePasteButton(); });
    // dataChanged reports later changes only, so the text that is already on the clipboard has to
    // be tested once here.
    UpdatePasteButton();
}

void TFormOptRestApi::hideEvent(QHideEvent* event)
{
    // Minimising hides the window spontaneously and keeps the connection. On a real hide the
    // handle is also reset to an empty one, so that the test in showEvent connects again at the
    // next showing and does not connect twice.
    if (!event->spontaneous() && m_clipboardListener) {
        disconnect(m_clipboardListener);
        m_clipboardListener = {};
    }
    QDialog::hideEvent(event);
}

void TFormOptRestApi::UpdatePasteButton()
{
    BtnPaste->setEnabled(OptRestApiPasteEnabled(QApplication::clipboard()->text()));
}

void TFormOptRestApi::BtnCopyClick()
{
    QApplication::clipboard()->setText(OptRestApiCopyText(Values()));
}

void TFormOptRestApi::BtnPasteClick()
{
    // Works on a local copy, so a clipboard text that is not the dialog's block leaves the
    // controls as they are.
    TOptRestApiValues values = Values();
    try {
        if (!OptRestApiPaste(QApplication::clipboard()->text(), values))
            return;
    } catch (...) {
        // Address and key were taken over before the flag could not be read.
        EditApiUrl->setText(values.ApiUrl);
        EditApiKey->setText(values.ApiKey);
        // The checkbox keeps its old state here, and the error goes on to the caller after the two
        // fields have been updated.
        throw;
    }
    EditApiUrl->setText(values.ApiUrl);
    EditApiKey->setText(values.ApiKey);
    CBShowResults->setChecked(values.ShowResults);
}

}  // namespace zv
