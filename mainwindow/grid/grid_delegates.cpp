#include "mainwindow/grid/grid_delegates.h"

#include <cmath>

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimeEdit>

#include "database/dataaccess/dataset.h"
#include "database/dataaccess/dataset_model.h"
#include "forms/layout_control_rules.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"
#include "mainwindow/grid/grid_grouping_proxy.h"

namespace zv {

namespace {

// The text a number is written back as: a whole number plainly (integer fields take no
// separators), any other in the locale.
QString numberText(double value)
{
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QLocale().toString(value, 'g', 15);
}

}  // namespace

QString ApplyCharCase(const QString& text, TEditCharCase charCase)
{
    switch (charCase) {
    case ecUpperCase:
        return QLocale().toUpper(text);
    case ecLowerCase:
        return QLocale().toLower(text);
    case ecNormal:
        break;
    }
    return text;
}

// ---------------------------------------------------------------- the common part

TGridEditDelegate::TGridEditDelegate(const TGridColumn& column, QObject* parent)
    : QStyledItemDelegate(parent), m_column(column)
{
}

QVariant TGridEditDelegate::editorValue(QWidget* editor) const
{
    QByteArray name = editor->metaObject()->userProperty().name();
    if (name.isEmpty())
        name = "text";
    QVariant value = editor->property(name.constData());
    if (props() && value.typeId() == QMetaType::QString)
        value = ApplyCharCase(value.toString(), props()->CharCase);
    return value;
}

void TGridEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    CommitValue(model, index, editorValue(editor));
}

bool TGridEditDelegate::CommitValue(QAbstractItemModel* model, const QModelIndex& index, const QVariant& value) const
{
    QWidget* owner = qobject_cast<QWidget*>(parent());
    if (m_column.OnValidate) {
        QString errorText;
        bool error = false;
        m_column.OnValidate(value, errorText, error);
        if (error) {
            MessageDlgText(owner, errorText, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
            return false;
        }
    }
    if (model->setData(index, value, Qt::EditRole))
        return true;
    const auto* proxy = qobject_cast<const TGridGroupingProxy*>(model);
    if (proxy && !proxy->SourceModel()->lastError().isEmpty())
        MessageDlgText(owner, proxy->SourceModel()->lastError(), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    return false;
}

// ---------------------------------------------------------------- the editors

namespace {

class TTextEditDelegate : public TGridEditDelegate {
public:
    using TGridEditDelegate::TGridEditDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (props() && props()->CharCase != ecNormal) {
            const TEditCharCase charCase = props()->CharCase;
            connect(edit, &QLineEdit::textEdited, edit, [edit, charCase](const QString& text) {
                const int cursor = edit->cursorPosition();
                edit->setText(ApplyCharCase(text, charCase));
                edit->setCursorPosition(cursor);
            });
        }
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }
};

class TCalcEditDelegate : public TGridEditDelegate {
public:
    using TGridEditDelegate::TGridEditDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        static_cast<QLineEdit*>(editor)->setText(v.isNull() ? QString() : numberText(v.toDouble()));
    }

protected:
    QVariant editorValue(QWidget* editor) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        if (text.trimmed().isEmpty())
            return QString();
        const std::optional<double> v = EvaluateCalcText(text);
        // A text that is no expression goes to the field as it stands, which refuses it.
        return v ? numberText(*v) : text;
    }
};

class TCurrencyEditDelegate : public TGridEditDelegate {
public:
    using TGridEditDelegate::TGridEditDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignRight);
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        static_cast<QLineEdit*>(editor)->setText(v.isNull() ? QString() : QLocale().toString(v.toDouble(), 'f', 2));
    }

protected:
    QVariant editorValue(QWidget* editor) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
        if (text.isEmpty())
            return props() && props()->AllowEmptyValue ? QString() : QStringLiteral("0");
        const std::optional<double> v = EvaluateCalcText(text);
        return v ? numberText(*v) : text;
    }
};

class TComboEditDelegate : public TGridEditDelegate {
public:
    using TGridEditDelegate::TGridEditDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        combo->setEditable(props()->ListStyle == lsEditList);
        combo->setMaxVisibleItems(qMax(1, props()->DropDownRows));
        combo->addItems(props()->Items);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        const int found = combo->findText(text, Qt::MatchFixedString);
        if (found >= 0)
            combo->setCurrentIndex(found);
        else if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(-1);
    }

protected:
    QVariant editorValue(QWidget* editor) const override
    {
        return ApplyCharCase(static_cast<QComboBox*>(editor)->currentText(), props()->CharCase);
    }
};

class TCheckBoxDelegate : public TGridEditDelegate {
public:
    using TGridEditDelegate::TGridEditDelegate;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (!index.flags().testFlag(Qt::ItemIsUserCheckable))
            return false;
        bool toggle = false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            const QWidget* widget = option.widget;
            const QStyle* style = widget ? widget->style() : QApplication::style();
            const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
            toggle = mouse->button() == Qt::LeftButton && box.contains(mouse->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            return true;  // the release of the second click toggles
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        }
        if (!toggle)
            return false;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        CommitValue(model, index, checked ? props()->ValueUnchecked : props()->ValueChecked);
        return true;
    }
};

class TMemoEditDelegate : public TGridEditDelegate {
public:
    using TGridEditDelegate::TGridEditDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return new QPlainTextEdit(parent);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QPlainTextEdit*>(editor)->setPlainText(index.data(Qt::EditRole).toString());
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect.adjusted(0, 0, 0, option.rect.height() * 4));
    }

protected:
    QVariant editorValue(QWidget* editor) const override
    {
        return ApplyCharCase(static_cast<QPlainTextEdit*>(editor)->toPlainText(), props()->CharCase);
    }
};

// Dates are written in the stored form the dataset reads back in every locale.
class TDateEditDelegate : public TGridEditDelegate {
public:
    using TGridEditDelegate::TGridEditDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* edit = new QDateTimeEdit(parent);
        const QLocale locale;
        QString format = locale.dateFormat(QLocale::ShortFormat);
        if (!format.contains(QStringLiteral("yyyy")))
            format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
        if (props()->ShowTime)
            format += u' ' + locale.timeFormat(QLocale::ShortFormat);
        edit->setDisplayFormat(format);
        edit->setCalendarPopup(true);
        edit->calendarWidget()->setVerticalHeaderFormat(props()->WeekNumbers ? QCalendarWidget::ISOWeekNumbers
                                                                             : QCalendarWidget::NoVerticalHeader);
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QDateTime value = index.data(Qt::EditRole).toDateTime();
        static_cast<QDateTimeEdit*>(editor)->setDateTime(value.isValid() ? value
                                                                         : QDateTime(QDate::currentDate(), QTime(0, 0)));
    }

protected:
    QVariant editorValue(QWidget* editor) const override
    {
        const QDateTime value = static_cast<QDateTimeEdit*>(editor)->dateTime();
        return props()->SaveTime ? value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                 : value.date().toString(QStringLiteral("yyyy-MM-dd"));
    }
};

class TTimeEditDelegate : public TGridEditDelegate {
public:
    using TGridEditDelegate::TGridEditDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* edit = new QTimeEdit(parent);
        edit->setDisplayFormat(QLocale().timeFormat(QLocale::LongFormat).remove(QStringLiteral(" t")));
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        const QTime time = v.typeId() == QMetaType::QTime ? v.toTime() : v.toDateTime().time();
        static_cast<QTimeEdit*>(editor)->setTime(time.isValid() ? time : QTime(0, 0));
    }

protected:
    QVariant editorValue(QWidget* editor) const override
    {
        return static_cast<QTimeEdit*>(editor)->time().toString(QStringLiteral("HH:mm:ss"));
    }
};

// Shows the stored picture at its own size (or fitted, when stretched), without focus frame.
class TImageDelegate : public TGridEditDelegate {
public:
    using TGridEditDelegate::TGridEditDelegate;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (!props()->ShowFocusRect)
            opt.state &= ~QStyle::State_HasFocus;
        const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        opt.icon = QIcon();
        opt.text.clear();
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        if (picture.isNull())
            return;
        painter->save();
        painter->setClipRect(option.rect);
        if (props()->Stretch)
            painter->drawPixmap(option.rect, picture);
        else
            painter->drawPixmap(option.rect.topLeft(), picture);
        painter->restore();
    }
};

class TLookupComboDelegate : public TGridEditDelegate {
public:
    using TGridEditDelegate::TGridEditDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->setMaxVisibleItems(qMax(1, props()->DropDownRows));
        TDataSet* list = props()->ListSource;
        const TField* key = list && list->Active() ? list->FindField(props()->KeyFieldNames) : nullptr;
        const QString shownName = props()->ListFieldNames.value(props()->ListFieldIndex);
        const TField* shown = key && !shownName.isEmpty() ? list->FindField(shownName) : nullptr;
        if (!key || !shown)
            return combo;
        for (int r = 0; r < list->ViewRowCount(); ++r)
            combo->addItem(list->RowDisplayText(r, shown->FieldNo() - 1), list->RowValue(r, key->FieldNo() - 1));
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        const QString value = index.data(Qt::EditRole).toString();
        int found = -1;
        for (int i = 0; i < combo->count() && found < 0; ++i)
            if (combo->itemData(i).toString().compare(value, Qt::CaseInsensitive) == 0)
                found = i;
        combo->setCurrentIndex(found);
    }

protected:
    QVariant editorValue(QWidget* editor) const override { return static_cast<QComboBox*>(editor)->currentData(); }
};

class TImageComboDelegate : public TGridEditDelegate {
public:
    using TGridEditDelegate::TGridEditDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->setMaxVisibleItems(qMax(1, props()->DropDownRows));
        for (const TImageComboItem& item : props()->ImageItems) {
            const QIcon icon = props()->Images ? props()->Images->Icon(item.ImageIndex) : QIcon();
            combo->addItem(icon, props()->ShowDescriptions ? item.Description : QString(), item.Value);
        }
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole).toString()));
    }

protected:
    QVariant editorValue(QWidget* editor) const override { return static_cast<QComboBox*>(editor)->currentData(); }
};

}  // namespace

std::unique_ptr<TGridEditDelegate> CreateGridEditDelegate(const TGridColumn& column, QObject* parent)
{
    const TGridEditorKind kind = column.Properties ? column.Properties->Kind : TGridEditorKind::None;
    switch (kind) {
    case TGridEditorKind::None:
    case TGridEditorKind::Text:
        return std::make_unique<TTextEditDelegate>(column, parent);
    case TGridEditorKind::Calc:
        return std::make_unique<TCalcEditDelegate>(column, parent);
    case TGridEditorKind::Currency:
        return std::make_unique<TCurrencyEditDelegate>(column, parent);
    case TGridEditorKind::Combo:
        return std::make_unique<TComboEditDelegate>(column, parent);
    case TGridEditorKind::CheckBox:
        return std::make_unique<TCheckBoxDelegate>(column, parent);
    case TGridEditorKind::Memo:
        return std::make_unique<TMemoEditDelegate>(column, parent);
    case TGridEditorKind::Date:
    case TGridEditorKind::DateTime:
        return std::make_unique<TDateEditDelegate>(column, parent);
    case TGridEditorKind::Time:
        return std::make_unique<TTimeEditDelegate>(column, parent);
    case TGridEditorKind::Image:
        return std::make_unique<TImageDelegate>(column, parent);
    case TGridEditorKind::LookupCombo:
        return std::make_unique<TLookupComboDelegate>(column, parent);
    case TGridEditorKind::ImageCombo:
        return std::make_unique<TImageComboDelegate>(column, parent);
    }
    return std::make_unique<TTextEditDelegate>(column, parent);
}

}  // namespace zv
