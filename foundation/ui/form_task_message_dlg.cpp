/*
 * Builds a message dialog from a layout and runs it. ExecTaskMessageDlg goes through
 * CreateTaskMessageDlg, which settles the owner and has the request turned into a TaskDlgLayout;
 * the constructor then makes the optional texts and the check box only where the layout has text
 * for them. A button other than Help, or Esc and the close box where cancelling is allowed, ends
 * Execute with a modal result, and the check box is read afterwards. m_buttons runs parallel to
 * the layout's button list, so an index means the same button in both.
 */
#include "foundation/ui/form_task_message_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

QIcon mainIcon(TTaskDlgIcon icon, const QStyle* style)
{
    switch (icon) {
    case TTaskDlgIcon::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case TTaskDlgIcon::Error:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case TTaskDlgIcon::Information:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case TTaskDlgIcon::Question:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case TTaskDlgIcon::Shield: {
        // The shield is a Windows icon; where the style has none, the warning icon takes its
        // place.
        const QIcon shield = style->standardIcon(QStyle::SP_VistaShield);
        return shield.isNull() ? style->standardIcon(QStyle::SP_MessageBoxWarning) : shield;
    }
    }
    return {};
}

// A label for message text: only links are markup, and they go to the dialog's link handling.
QLabel* messageLabel(const QString& text, bool hyperlinks, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(MessageTextToHtml(text, hyperlinks));
    label->setWordWrap(true);
    // QLabel emits linkActivated only while it does not open links itself; with true here,
    // ActivateDialogLink would not be called.
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(hyperlinks ? Qt::TextBrowserInteraction : Qt::TextSelectableByMouse);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString& target) { ActivateDialogLink(target); });
    return label;
}

}  // namespace

TZeTaskMessageDlg::TZeTaskMessageDlg(const TaskDlgLayout& layout, QWidget* owner)
    : QDialog(owner), m_layout(layout)
{
    setWindowTitle(layout.windowCaption);
    setModal(true);
    // CustomizeWindowHint gives up the default title-bar buttons, so that leaving out the close
    // button takes effect. reject and closeEvent hold back the other ways out.
    if (!layout.allowCancel)
        setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);

    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    auto* iconLabel = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    iconLabel->setPixmap(mainIcon(layout.icon, style()).pixmap(iconSize, iconSize));
    iconLabel->setAlignment(Qt::AlignTop);
    body->addWidget(iconLabel);

    auto* texts = new QVBoxLayout;
    if (!layout.title.isEmpty()) {
        auto* title = new QLabel(this);
        // As plain text, a title such as "a < b" is shown as typed and not read as markup.
        title->setTextFormat(Qt::PlainText);
        title->setText(layout.title);
        title->setWordWrap(true);
        QFont font = title->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.2);
        title->setFont(font);
        title->setObjectName(QStringLiteral("LabelTitle"));
        texts->addWidget(title);
    }
    if (!layout.text.isEmpty()) {
        QLabel* text = messageLabel(layout.text, layout.hyperlinks, this);
        text->setObjectName(QStringLiteral("LabelText"));
        texts->addWidget(text);
    }
    if (!layout.expandedText.isEmpty()) {
        m_expandButton = new QToolButton(this);
        m_expandButton->setText(layout.expandButtonCaption);
        m_expandButton->setCheckable(true);
        m_expandButton->setArrowType(Qt::RightArrow);
        m_expandButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_expandButton->setAutoRaise(true);
        m_expandedLabel = messageLabel(layout.expandedText, layout.hyperlinks, this);
        // The details start hidden; adjustSize in the toggle handler fits the dialog to them each
        // time they appear or go.
        m_expandedLabel->setVisible(false);
        connect(m_expandButton, &QToolButton::toggled, this, [this](bool on) {
            m_expandButton->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
            m_expandedLabel->setVisible(on);
            adjustSize();
        });
        texts->addWidget(m_expandButton, 0, Qt::AlignLeft);
        texts->addWidget(m_expandedLabel);
    }
    texts->addStretch();
    body->addLayout(texts, 1);
    outer->addLayout(body);

    auto* buttonRow = new QHBoxLayout;
    if (!layout.verificationText.isEmpty()) {
        m_verification = new QCheckBox(layout.verificationText, this);
        m_verification->setChecked(false);
        buttonRow->addWidget(m_verification);
    }
    buttonRow->addStretch();
    for (const TaskDlgButton& button : layout.buttons) {
        auto* push = new QPushButton(button.caption, this);
        // Push buttons in a QDialog are auto-default unless told otherwise, and the focused one
        // would then answer Enter. Switched off, Enter goes to the button the layout marks as
        // default.
        push->setAutoDefault(false);
        push->setDefault(button.isDefault);
        // The lambda copies the button: the loop reference points into the layout argument, which
        // may be a temporary that is gone once the constructor ends.
        connect(push, &QPushButton::clicked, this, [this, button] { buttonClicked(button); });
        buttonRow->addWidget(push);
        m_buttons.push_back(push);
    }
    outer->addLayout(buttonRow);

    if (!layout.footerText.isEmpty()) {
        QLabel* footer = messageLabel(layout.footerText, layout.hyperlinks, this);
        footer->setObjectName(QStringLiteral("LabelFooter"));
        outer->addWidget(footer);
    }

    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (layout.buttons[i].isDefault)
            m_buttons[i]->setFocus();
    }
}

// The raw widget pointers need no cleanup here: the dialog is the Qt parent of these widgets and
// deletes them.
TZeTaskMessageDlg::~TZeTaskMessageDlg() = default;

QPushButton* TZeTaskMessageDlg::Button(TMsgDlgBtn kind) const
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_layout.buttons[i].kind == kind)
            return m_buttons[i];
    }
    return nullptr;
}

bool TZeTaskMessageDlg::VerificationChecked() const
{
    return m_verification && m_verification->isChecked();
}

int TZeTaskMessageDlg::Execute()
{
    return exec();
}

// QDialog calls this for Esc. Doing nothing keeps the dialog open when one of its buttons has to
// be chosen.
void TZeTaskMessageDlg::reject()
{
    if (m_layout.allowCancel)
        done(mrCancel);
}

void TZeTaskMessageDlg::closeEvent(QCloseEvent* event)
{
    if (!m_layout.allowCancel) {
        event->ignore();
        return;
    }
    setResult(mrCancel);
    QDialog::closeEvent(event);
}

void TZeTaskMessageDlg::buttonClicked(const TaskDlgButton& button)
{
    if (button.modalResult == mrHelp) {
        ShowHelpContext(m_layout.helpContext);
        return;
    }
    done(button.modalResult);
}

// The owner is settled first, because the layout depends on whether there is one.
std::unique_ptr<TZeTaskMessageDlg> CreateTaskMessageDlg(const TaskDialogRequest& request)
{
    QWidget* owner = request.owner ? request.owner : QApplication::activeWindow();
    return std::make_unique<TZeTaskMessageDlg>(BuildTaskDlgLayout(request, owner != nullptr), owner);
}

TaskDialogAnswer ExecTaskMessageDlg(const TaskDialogRequest& request)
{
    const std::unique_ptr<TZeTaskMessageDlg> dialog = CreateTaskMessageDlg(request);
    TaskDialogAnswer answer;
    answer.modalResult = dialog->Execute();
    // Read while the dialog still exists; the answer carries the state of the box after a cancel
    // as well.
    answer.verificationChecked = dialog->VerificationChecked();
    return answer;
}

}  // namespace zv
