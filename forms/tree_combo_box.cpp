#include "forms/tree_combo_box.h"

#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTreeWidgetItemIterator>
#include <QValidator>
#include <QWheelEvent>

#include "database/dataaccess/dataset.h"
#include "database/dataaccess/field_binding.h"
#include "forms/pick_tree_items.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

using enum TTreeComboButtonState;

// The field name that the layout panels put before the first "|" of a control's hint.
QString shortHint(const QWidget& widget)
{
    return widget.toolTip().section(u'|', 0, 0);
}

void collapseAll(QTreeWidgetItem* node)
{
    node->setExpanded(false);
    for (int i = 0; i < node->childCount(); ++i)
        collapseAll(node->child(i));
}

}  // namespace

// ---------------------------------------------------------------- TTreeComboButton

TTreeComboButton::TTreeComboButton(QWidget* box) : QAbstractButton(box)
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 17, 17);
}

void TTreeComboButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_Raised);
    if (m_states.contains(bsDisabled)) {
        option.state &= ~QStyle::State_Enabled;
    } else if (m_states.contains(bsHot)) {
        option.state |= QStyle::State_MouseOver;
        // Held down while the mouse is outside shows the button up.
        option.state |= m_states.contains(bsPressed) ? QStyle::State_Sunken : QStyle::State_Raised;
    } else {
        option.state |= QStyle::State_Raised;
    }
    painter.drawPrimitive(QStyle::PE_PanelButtonCommand, option);
    const int inset = width() / 4;
    option.rect = rect().adjusted(inset, inset, -inset, -inset);
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, option);
}

void TTreeComboButton::enterEvent(QEnterEvent* event)
{
    if (isEnabled()) {
        const bool pressed = m_states.contains(bsPressed);
        m_states = {bsHot};
        if (pressed)
            m_states.insert(bsPressed);
        update();
    }
    QAbstractButton::enterEvent(event);
}

void TTreeComboButton::leaveEvent(QEvent* event)
{
    m_states = isEnabled() ? TTreeComboButtonStates{bsNormal} : TTreeComboButtonStates{bsDisabled};
    update();
    QAbstractButton::leaveEvent(event);
}

void TTreeComboButton::mousePressEvent(QMouseEvent* event)
{
    if (isEnabled() && event->button() == Qt::LeftButton)
        m_states.insert(bsPressed);
    update();
    QAbstractButton::mousePressEvent(event);
}

void TTreeComboButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_states.remove(bsPressed);
    if (m_states.isEmpty())
        m_states.insert(bsNormal);
    update();
    QAbstractButton::mouseReleaseEvent(event);
}

void TTreeComboButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            m_states.insert(bsNormal).remove(bsDisabled);
        else
            m_states.insert(bsDisabled).remove(bsNormal).remove(bsPressed);
        update();
    }
    QAbstractButton::changeEvent(event);
}

// ---------------------------------------------------------------- TCustomTreeComboBox

// Refuses an edit of the user (typing, pasting, dropping) that makes the text longer than the
// box's maximum length, and notes the refusal so that a key can beep for it. The line edit asks
// it about the text the program sets too, but keeps that text whole.
class TCustomTreeComboBox::LengthValidator : public QValidator {
public:
    explicit LengthValidator(TCustomTreeComboBox* box) : QValidator(box), m_box(box) {}

    State validate(QString& input, int&) const override
    {
        const int maxLength = m_box->MaxLength();
        if (maxLength <= 0 || input.size() <= maxLength)
            return Acceptable;
        m_refused = true;
        return Invalid;
    }

    // Whether an edit was refused since the last call.
    bool TakeRefusal() { return std::exchange(m_refused, false); }

private:
    TCustomTreeComboBox* m_box;
    mutable bool m_refused = false;
};

TCustomTreeComboBox::TCustomTreeComboBox(QWidget* parent)
    : QLineEdit(parent),
      m_btn(new TTreeComboButton(this)),
      m_tree(new TDropDownTree(this)),
      m_lengthValidator(new LengthValidator(this))
{
    resize(216, 21);
    setValidator(m_lengthValidator);
    connect(m_btn, &QAbstractButton::clicked, this, &TCustomTreeComboBox::ToggleTree);
}

TCustomTreeComboBox::~TCustomTreeComboBox() = default;

void TCustomTreeComboBox::SetStyle(TComboBoxStyle style)
{
    m_style = style;
    applyReadOnly();
}

void TCustomTreeComboBox::SetReadOnly(bool on)
{
    m_readOnly = on;
    applyReadOnly();
}

void TCustomTreeComboBox::applyReadOnly()
{
    setReadOnly(m_readOnly || m_style == csDropDownList || fieldRefuses());
}

bool TCustomTreeComboBox::RefusesPick()
{
    if (!fieldRefuses())
        return false;
    Beep();
    return true;
}

void TCustomTreeComboBox::SetStyleByName(const QString& styleName)
{
    if (const auto style = TreeComboStyleByName(styleName))
        SetStyle(*style);
}

QString TCustomTreeComboBox::GetStyleName() const
{
    return TreeComboStyleName(m_style);
}

int TCustomTreeComboBox::TreeHeight() const
{
    return m_tree->height();
}

void TCustomTreeComboBox::SetTreeHeight(int height)
{
    m_tree->resize(m_tree->width(), height);
}

void TCustomTreeComboBox::SetSearchClock(TTreeComboSearch::Clock clock)
{
    m_search = TTreeComboSearch(std::move(clock));
}

void TCustomTreeComboBox::ToggleTree()
{
    if (!hasFocus() && focusPolicy() != Qt::NoFocus && isEnabled() && isVisible())
        setFocus(Qt::OtherFocusReason);
    if (IsTreeOpen()) {
        CloseTree();
        return;
    }
    m_tree->Open();
    m_tree->MarkLinesOfText(text());
    expandBookkeeping();
    m_tree->raise();
}

void TCustomTreeComboBox::CloseTree()
{
    if (IsTreeOpen())
        m_tree->Close();
}

void TCustomTreeComboBox::expandBookkeeping()
{
    if (shortHint(*this).compare(u"category", Qt::CaseInsensitive) != 0)
        return;
    QTreeWidgetItem* node = m_tree->NodeOfLine(m_tree->OriItems.IndexOf(QStringLiteral("Buchhaltung")));
    if (node && node->childCount() > 0 && !node->isExpanded())
        node->setExpanded(true);
}

bool TCustomTreeComboBox::setEditedText(const QString& text)
{
    setText(text);
    emit textEdited(this->text());
    return true;
}

void TCustomTreeComboBox::takeLines(const QStringList& lines, QTreeWidgetItem* node, QObject* sender)
{
    const TSelectionText selection = JoinSelectionLines(lines, MultiSelectSeparator(), m_maxLength);
    for (int i = 0; i < selection.LeftOut; ++i)
        Beep();
    if (selection.LeftOut > 0 && selection.Text.isEmpty())
        return;
    if (!setEditedText(selection.Text))
        return;
    if (const TPickTreeItem* picked = TPickTreeItem::Of(node))
        m_imageIndex = picked->ImageIndex();
    if (OnItemChange)
        OnItemChange(sender, text());
}

void TCustomTreeComboBox::pick(QTreeWidgetItem* node, QObject* sender)
{
    if (RefusesPick())
        return;
    takeLines(m_tree->SelectionLines(), node, sender);
}

void TCustomTreeComboBox::pickNode(QTreeWidgetItem* node, QObject* sender)
{
    if (RefusesPick())
        return;
    m_tree->setCurrentItem(node);
    m_tree->scrollToItem(node);
    takeLines(m_tree->SelectionLines(), node, sender);
}

QTreeWidgetItem* TCustomTreeComboBox::selectedNode() const
{
    QTreeWidgetItem* node = m_tree->currentItem();
    return node && node->isSelected() ? node : nullptr;
}

QTreeWidgetItem* TCustomTreeComboBox::previousItem() const
{
    QTreeWidgetItem* first = m_tree->topLevelItem(0);
    QTreeWidgetItem* selected = selectedNode();
    if (!first || !selected || selected == first)
        return first;
    if (text().isEmpty())
        return selected;
    return m_tree->itemAbove(selected);
}

QTreeWidgetItem* TCustomTreeComboBox::nextItem() const
{
    QTreeWidgetItem* first = m_tree->topLevelItem(0);
    QTreeWidgetItem* selected = selectedNode();
    if (!first || !selected)
        return first;
    QTreeWidgetItem* following = *++QTreeWidgetItemIterator(selected);
    QTreeWidgetItem* followingVisible = m_tree->itemBelow(selected);
    if (!following || !followingVisible)
        return nullptr;
    if (text().isEmpty())
        return selected;
    return selected->isExpanded() || !m_tree->IsOpen() ? following : followingVisible;
}

void TCustomTreeComboBox::runCommand(TTreeComboCommand command)
{
    QTreeWidgetItem* selected = selectedNode();
    switch (command) {
    case TTreeComboCommand::None:
        return;
    case TTreeComboCommand::ToggleTree:
        ToggleTree();
        return;
    case TTreeComboCommand::CloseTree:
        CloseTree();
        return;
    case TTreeComboCommand::CloseAndPick:
        CloseTree();
        if (selected)
            pick(selected, this);
        return;
    case TTreeComboCommand::ToggleCheckAndPick:
        if (!selected || RefusesPick())
            return;
        selected->setCheckState(0, selected->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        takeLines(m_tree->SelectionLines(), selected, this);
        return;
    case TTreeComboCommand::CollapseOrParent:
        if (!selected)
            return;
        if (selected->isExpanded())
            collapseAll(selected);
        else if (selected->parent())
            pickNode(selected->parent(), this);
        return;
    case TTreeComboCommand::ExpandOrFirstChild:
        if (!selected || selected->childCount() == 0)
            return;
        if (!selected->isExpanded())
            selected->setExpanded(true);
        else
            pickNode(selected->child(0), this);
        return;
    case TTreeComboCommand::PickPrevious:
        if (QTreeWidgetItem* node = previousItem())
            pickNode(node, this);
        return;
    case TTreeComboCommand::PickNext:
        if (QTreeWidgetItem* node = nextItem())
            pickNode(node, this);
        return;
    }
}

void TCustomTreeComboBox::keyPressEvent(QKeyEvent* event)
{
    try {
        const QTreeWidgetItem* selected = selectedNode();
        const TTreeComboKeyResult result = TreeComboKeyCommand(
            {event->key(), event->modifiers(), IsTreeOpen(), m_tree->Mode(), selected && selected->childCount() > 0});
        if (result.Route == TKeyRoute::Consumed) {
            event->accept();
            runCommand(result.Command);
            return;
        }
        if (result.Route == TKeyRoute::Platform && OnKeyDown) {
            int key = event->key();
            OnKeyDown(key, event->modifiers());
            if (key == 0) {
                event->accept();
                return;
            }
        }
        if (typed(event)) {
            event->accept();
            return;
        }
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
        return;
    }
    m_lengthValidator->TakeRefusal();
    const QString before = text();
    QLineEdit::keyPressEvent(event);
    if (m_lengthValidator->TakeRefusal() && text() == before)
        Beep();
}

bool TCustomTreeComboBox::typed(QKeyEvent* event)
{
    const QString typedText = event->text();
    if (typedText.size() != 1 || !m_autoComplete)
        return false;
    const QChar ch = typedText.at(0);
    // Enter is no character to search for.
    if (ch == u'\r' || ch == u'\n')
        return false;
    if (MultiSelect() && !MultiSelectSeparator().isEmpty() && text().contains(MultiSelectSeparator()))
        return false;
    const std::optional<QString> candidate = m_search.Candidate(m_style, text(), selectionStart(), selectionEnd(), ch);
    if (!candidate)
        return false;
    if (RefusesPick())
        return true;
    // No line fits a candidate that is too long itself: typing refuses the character.
    if (m_maxLength > 0 && candidate->size() > m_maxLength)
        return false;
    if (m_style != csDropDownList)
        m_tree->clearSelection();
    const std::optional<TAutoSelection> found = AutoSelectItem(*candidate, m_tree->OriItems, m_style, m_maxLength);
    if (!found) {
        // Lines begin with it, but none fits: the character is typed as it is.
        if (m_maxLength > 0 && AutoSelectItem(*candidate, m_tree->OriItems, m_style))
            Beep();
        return false;
    }
    if (QTreeWidgetItem* node = m_tree->NodeOfLine(found->Line)) {
        m_tree->scrollToItem(node);
        m_tree->setCurrentItem(node);
    }
    if (!setEditedText(found->Text))
        return true;
    if (m_style == csDropDownList)
        m_search.KeepPrefix(*candidate);
    else
        setSelection(found->SelStart, found->SelLength);
    return true;
}

void TCustomTreeComboBox::wheelEvent(QWheelEvent* event)
{
    event->accept();
    try {
        QTreeWidgetItem* node = nullptr;
        switch (m_wheel.Turn(event->angleDelta().y(), MultiSelect(), text(), MultiSelectSeparator())) {
        case TWheelStep::None:
            return;
        case TWheelStep::Beep:
            Beep();
            return;
        case TWheelStep::PickNext:
            node = nextItem();
            break;
        case TWheelStep::PickPrevious:
            node = previousItem();
            break;
        }
        if (!node || RefusesPick())
            return;
        m_tree->setCurrentItem(node);
        m_tree->scrollToItem(node);
        // The item's own line, also when check boxes hold other lines.
        takeLines({m_tree->LineOf(node)}, node, this);
    } catch (...) {
        // A wheel turn is a convenience; what fails in it is passed over.
    }
}

void TCustomTreeComboBox::focusOutEvent(QFocusEvent* event)
{
    if (QApplication::activeWindow() != m_tree)
        CloseTree();
    QLineEdit::focusOutEvent(event);
}

void TCustomTreeComboBox::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    layoutButton();
}

void TCustomTreeComboBox::layoutButton()
{
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const QRect client = rect().adjusted(frame, frame, -frame, -frame);
    const int side = client.height();
    m_btn->setGeometry(client.right() + 1 - side, client.top(), side, side);
    setTextMargins(0, 0, side + 2, 0);
}

// ---------------------------------------------------------------- TTreeComboBox

TTreeComboBox::TTreeComboBox(QWidget* parent) : TCustomTreeComboBox(parent) {}

// ---------------------------------------------------------------- TDBTreeComboBox

TDBTreeComboBox::TDBTreeComboBox(QWidget* parent) : TCustomTreeComboBox(parent)
{
    applyReadOnly();
}

TDBTreeComboBox::~TDBTreeComboBox() = default;

void TDBTreeComboBox::SetDataField(TDataSet* dataSet, const QString& fieldName)
{
    m_binding.reset();
    m_fieldName = fieldName;
    if (dataSet) {
        m_binding = std::make_unique<TFieldBinding>(dataSet, fieldName, this);
        m_binding->setFieldShownHandler([this](TField* field) {
            SetMaxLength(field ? field->Size() : 0);
            applyReadOnly();
        });
        // After the binding's own handler, which stores the text in the field.
        connect(this, &QLineEdit::textEdited, m_binding.get(), [this] { checkStored(); });
    }
    applyReadOnly();
}

TDataSet* TDBTreeComboBox::DataSet() const
{
    return m_binding ? m_binding->dataSet() : nullptr;
}

TField* TDBTreeComboBox::Field() const
{
    return m_binding ? m_binding->field() : nullptr;
}

bool TDBTreeComboBox::fieldRefuses() const
{
    const TField* field = Field();
    return !field || field->ReadOnly();
}

bool TDBTreeComboBox::setEditedText(const QString& text)
{
    TCustomTreeComboBox::setEditedText(text);
    return m_binding && m_binding->lastError().isEmpty();
}

void TDBTreeComboBox::checkStored()
{
    const QString error = m_binding->lastError();
    if (error.isEmpty())
        return;
    ShowErrorMessage(error);
    m_binding->load();
}

void TDBTreeComboBox::ClearField()
{
    clear();
    if (m_binding)
        m_binding->clearField();
}

}  // namespace zv
