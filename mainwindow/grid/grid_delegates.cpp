/*
 * Edits and paints the cells of a grid column and carries edited values back to the model.
 * CreateGridEditDelegate picks the delegate class by the column's editor kind; a class with an
 * editor widget builds it, fills it in loadEditor and reads it in editorValue. The common part
 * reads the editor once after loading and again on committing, and writes through CommitValue only
 * when the two differ. Check boxes have no editor widget and call CommitValue from their events.
 * Delegates refer to the column without owning it, so it must outlive them.
 */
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

#include "database/dataaccess/dataset.h"
#include "database/dataaccess/dataset_model.h"
#include "database/dataaccess/sql_preprocessor.h"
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
    // The bound keeps the cast within qint64 and lets infinities fall through. 1234.0 gives
    // "1234", while 1234.5 gives "1.234,5" in a German locale.
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QLocale().toString(value, 'g', 15);
}

// The day of a time without date, as the archive stores times.
const QDate kTimeBaseDate(1899, 12, 30);

// Editor properties: the value the editor held when it was loaded, and whether it held a choice.
constexpr const char* kLoadedValue = "zvLoadedValue";
constexpr const char* kLoadedChoice = "zvLoadedChoice";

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

void TGridEditDelegate::loadEditor(QWidget* editor, const QModelIndex& index) const
{
    QStyledItemDelegate::setEditorData(editor, index);
}

// Reads the widget's user property, which for a QLineEdit is its text, and falls back to "text"
// for a widget that declares none. An empty optional means that there is nothing to write; this
// version always returns a value.
std::optional<QVariant> TGridEditDelegate::editorValue(QWidget* editor, const QModelIndex&) const
{
    QByteArray name = editor->metaObject()->userProperty().name();
    if (name.isEmpty())
        name = "text";
    QVariant value = editor->property(name.constData());
    // Only strings get the letter case, because converting other values here would turn them into
    // text.
    if (props() && value.typeId() == QMetaType::QString)
        value = ApplyCharCase(value.toString(), props()->CharCase);
    return value;
}

void TGridEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* view = dynamic_cast<const IGridCustomDrawSource*>(option.widget);
    // A missing widget or one without the interface gives null here, so below this test
    // option.widget is known to be set.
    if (!view || !view->CustomDrawCell()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // A copy: the handler may detach itself from the view.
    const TGridCustomDrawCell handler = view->CustomDrawCell();
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Pen, brush or clip changes made by the handler must not reach the next cell.
    painter->save();
    const bool drawn = handler(*painter, opt, index);
    painter->restore();
    if (drawn)
        return;
    // The cell is drawn from the option the handler was given; calling the base paint would build
    // a new one from the index.
    const QStyle* style = option.widget->style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, option.widget);
}

void TGridEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    loadEditor(editor, index);
    // The starting value is read back from the editor and not taken from the model, so the
    // editor's own formatting does not count as an edit. A currency cell holding 12.346 loads as
    // 12.35 and reads back as 12.35; closing it untouched writes nothing and the stored 12.346
    // stays.
    const std::optional<QVariant> loaded = editorValue(editor, index);
    editor->setProperty(kLoadedValue, loaded ? *loaded : QVariant());
    // The flag tells "no choice" from a chosen entry whose stored value is itself invalid. Without
    // it, picking such an entry would look unchanged and not be written.
    editor->setProperty(kLoadedChoice, loaded.has_value());
}

void TGridEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const std::optional<QVariant> value = editorValue(editor, index);
    // With no entry chosen the cell keeps its value, even one that the list does not contain.
    if (!value)
        return;
    if (editor->property(kLoadedChoice).toBool() && editor->property(kLoadedValue) == *value)
        return;
    CommitValue(model, index, *value);
}

// Validates and then writes one value; true only when the model took it. The column's handler runs
// first, so a refused value never reaches the model, and the user sees the handler's error text.
// Editors reach this through setModelData, check boxes directly.
bool TGridEditDelegate::CommitValue(QAbstractItemModel* model, const QModelIndex& index, const QVariant& value) const
{
    // The dialogs belong to the delegate's parent, or to no window when that parent is not a
    // widget.
    QWidget* owner = qobject_cast<QWidget*>(parent());
    // With any other model the proxy is null: the handler then gets record -1, and a failed write
    // shows no message.
    const auto* proxy = qobject_cast<const TGridGroupingProxy*>(model);
    // The validation may show a dialog, during which the rows may be arranged anew.
    const QPersistentModelIndex cell(index);
    if (m_column.OnValidate) {
        QString errorText;
        bool error = false;
        m_column.OnValidate(proxy ? proxy->RecordIndex(index) : -1, value, errorText, error);
        if (error) {
            MessageDlgText(owner, errorText, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
            return false;
        }
    }
    // The persistent index follows its cell when rows move and turns invalid when the row is gone;
    // the value is then dropped without a message.
    if (!cell.isValid())
        return false;
    if (model->setData(cell, value, Qt::EditRole))
        return true;
    // Read directly after the failed write, and shown only when the source model left a text.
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
            // textEdited fires for typing but not for setText, so the handler does not call
            // itself. setText moves the cursor to the end, hence saving and restoring it;
            // otherwise typing in the middle of a word would jump.
            connect(edit, &QLineEdit::textEdited, edit, [edit, charCase](const QString& text) {
                const int cursor = edit->cursorPosition();
                edit->setText(ApplyCharCase(text, charCase));
                edit->setCursorPosition(cursor);
            });
        }
        return edit;
    }
    void loadEditor(QWidget* editor, const QModelIndex& index) const override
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
    void loadEditor(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        static_cast<QLineEdit*>(editor)->setText(v.isNull() ? QString() : numberText(v.toDouble()));
    }

protected:
    std::optional<QVariant> editorValue(QWidget* editor, const QModelIndex&) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        // Blank input counts as a value, the empty text, and not as "no choice", so clearing a
        // filled cell is written.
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
    void loadEditor(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        // Rounding to two decimals affects only the loaded text. An amount typed with more
        // decimals is written with them, since editorValue formats through numberText.
        static_cast<QLineEdit*>(editor)->setText(v.isNull() ? QString() : QLocale().toString(v.toDouble(), 'f', 2));
    }

protected:
    std::optional<QVariant> editorValue(QWidget* editor, const QModelIndex&) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
        // An emptied editor means "0" unless empty values are allowed. A null cell reads as "0"
        // both on loading and on committing, so opening and closing it leaves the null in place.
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
        // Only lsEditList takes free text; both other styles restrict the user to the list.
        combo->setEditable(props()->ListStyle == lsEditList);
        combo->setMaxVisibleItems(qMax(1, props()->DropDownRows));
        combo->addItems(props()->Items);
        return combo;
    }
    void loadEditor(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        // MatchFixedString ignores letter case, so a stored "abc" selects the entry "Abc". A text
        // outside the list stays visible in an editable box, while a fixed list shows no
        // selection.
        const int found = combo->findText(text, Qt::MatchFixedString);
        if (found >= 0)
            combo->setCurrentIndex(found);
        else if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(-1);
    }

protected:
    std::optional<QVariant> editorValue(QWidget* editor, const QModelIndex&) const override
    {
        const auto* combo = static_cast<QComboBox*>(editor);
        // A fixed list without a selection reports no choice, which keeps a stored text that is
        // missing from the list from being overwritten with an empty one.
        if (!combo->isEditable() && combo->currentIndex() < 0)
            return std::nullopt;
        return ApplyCharCase(combo->currentText(), props()->CharCase);
    }
};

class TCheckBoxDelegate : public TGridEditDelegate {
public:
    using TGridEditDelegate::TGridEditDelegate;
    // Without an editor widget, setEditorData and setModelData play no part here; editorEvent does
    // the whole edit.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // Cells that the model does not mark as checkable ignore clicks and keys.
        if (!index.flags().testFlag(Qt::ItemIsUserCheckable))
            return false;
        bool toggle = false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            QStyleOptionViewItem opt = option;
            // The style can place the indicator only after the option carries the cell's check
            // state, text and icon. Releasing the button elsewhere in the cell toggles nothing.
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
        // Only a fully checked cell becomes unchecked; an unchecked or a grey one becomes checked,
        // so toggling never stores the grey state.
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // The event counts as handled even when validation or the model refuses the value;
        // CommitValue has then shown any message.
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
    void loadEditor(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QPlainTextEdit*>(editor)->setPlainText(index.data(Qt::EditRole).toString());
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The editor grows downwards over the rows below: a cell 20 pixels high gets an editor of
        // 20 + 80 = 100 pixels.
        editor->setGeometry(option.rect.adjusted(0, 0, 0, option.rect.height() * 4));
    }

protected:
    std::optional<QVariant> editorValue(QWidget* editor, const QModelIndex&) const override
    {
        return ApplyCharCase(static_cast<QPlainTextEdit*>(editor)->toPlainText(), props()->CharCase);
    }
};

// A date or time editor that can also hold no value: it shows nothing (the special text at its
// minimum) until a value is set; Delete empties it again.
class TNullableDateTimeEdit : public QDateTimeEdit {
public:
    explicit TNullableDateTimeEdit(QWidget* parent) : QDateTimeEdit(parent)
    {
        // Any change of the date or time, typed or set, ends the empty state. m_emptying holds
        // this back while SetValue moves to the minimum, which also emits the signal.
        connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
            if (!m_emptying)
                setEmpty(false);
        });
    }
    bool IsEmpty() const { return m_empty; }
    // Shows the value; an invalid one empties the editor.
    void SetValue(const QDateTime& value)
    {
        if (!value.isValid()) {
            m_emptying = true;
            // The special text appears only at the minimum, so emptying has to move there.
            setDateTime(minimumDateTime());
            m_emptying = false;
        } else {
            setDateTime(value);
        }
        // Set explicitly, because setDateTime emits no change when the value is already the
        // current one, and the empty state would then remain.
        setEmpty(!value.isValid());
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
            SetValue({});
            return;
        }
        QDateTimeEdit::keyPressEvent(event);
    }

private:
    void setEmpty(bool empty)
    {
        m_empty = empty;
        // The special text has to be a blank, as an empty one switches the feature off. It is
        // switched off for real values because one may equal the minimum: midnight in the time
        // editor must show as a time and not as nothing.
        setSpecialValueText(empty ? QStringLiteral(" ") : QString());
    }

    bool m_empty = false;
    bool m_emptying = false;
};

// The stored value of the entry chosen in a fixed list; none while no entry is chosen.
std::optional<QVariant> listChoice(const QComboBox* combo)
{
    // Index -1 is the only "no choice"; an entry chosen with empty data still yields a value.
    if (combo->currentIndex() < 0)
        return std::nullopt;
    return combo->currentData();
}

// The date-time a cell holds, or invalid for none.
QDateTime cellDateTime(const QModelIndex& index)
{
    const QVariant v = index.data(Qt::EditRole);
    if (v.isNull())
        return {};
    // A bare time needs a day to form a valid date-time, and a bare date gets midnight. Types
    // other than these and QDateTime are parsed from their text.
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(kTimeBaseDate, v.toTime());
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return ParseSqlDateTime(v.toString());
}

// The type of the field the cell shows; ftUnknown when not known.
TFieldType cellFieldType(const QModelIndex& index, const TGridColumn& column)
{
    // The type is found through the grouping proxy's dataset by the column's field name. Another
    // model, a closed dataset or an unbound column gives ftUnknown.
    const auto* proxy = qobject_cast<const TGridGroupingProxy*>(index.model());
    TDataSet* ds = proxy ? proxy->DataSet() : nullptr;
    const TField* field = ds && ds->Active() && !column.FieldName().isEmpty() ? ds->FindField(column.FieldName())
                                                                              : nullptr;
    return field ? field->DataType() : ftUnknown;
}

// Dates are written in the stored form the dataset reads back in every locale; an emptied
// editor writes the empty text (NULL).
class TDateEditDelegate : public TGridEditDelegate {
public:
    using TGridEditDelegate::TGridEditDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* edit = new TNullableDateTimeEdit(parent);
        const QLocale locale;
        QString format = locale.dateFormat(QLocale::ShortFormat);
        // Years are shown with four digits: "dd.MM.yy" becomes "dd.MM.yyyy". The test is needed
        // because replacing "yy" in a format that already has "yyyy" would double it to eight
        // letters.
        if (!format.contains(QStringLiteral("yyyy")))
            format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
        if (props()->ShowTime)
            format += u' ' + locale.timeFormat(QLocale::ShortFormat);
        edit->setDisplayFormat(format);
        // Must come before calendarWidget(), which returns null while the popup is off.
        edit->setCalendarPopup(true);
        edit->calendarWidget()->setVerticalHeaderFormat(props()->WeekNumbers ? QCalendarWidget::ISOWeekNumbers
                                                                             : QCalendarWidget::NoVerticalHeader);
        return edit;
    }
    void loadEditor(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<TNullableDateTimeEdit*>(editor)->SetValue(cellDateTime(index));
    }

protected:
    std::optional<QVariant> editorValue(QWidget* editor, const QModelIndex&) const override
    {
        const auto* edit = static_cast<TNullableDateTimeEdit*>(editor);
        if (edit->IsEmpty())
            return QString();
        const QDateTime value = edit->dateTime();
        // SaveTime alone decides what is written, whatever ShowTime displays. Without it the time
        // is left out on loading and committing alike, so a cell with a time is written only when
        // its day changes.
        return props()->SaveTime ? value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                 : value.date().toString(QStringLiteral("yyyy-MM-dd"));
    }
};

// A date-time field keeps the date part it holds (the base date of times when it holds none);
// other fields take the time as text. An emptied editor writes the empty text (NULL).
class TTimeEditDelegate : public TGridEditDelegate {
public:
    using TGridEditDelegate::TGridEditDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* edit = new TNullableDateTimeEdit(parent);
        // Long formats may end in a time zone, which has no place in a plain time: "HH:mm:ss t"
        // becomes "HH:mm:ss".
        edit->setDisplayFormat(QLocale().timeFormat(QLocale::LongFormat).remove(QStringLiteral(" t")));
        return edit;
    }
    void loadEditor(QWidget* editor, const QModelIndex& index) const override
    {
        auto* edit = static_cast<TNullableDateTimeEdit*>(editor);
        const QDateTime value = cellDateTime(index);
        // The editor's day holds every time; the stored day is taken again on writing.
        edit->setDateTimeRange(QDateTime(kTimeBaseDate, QTime(0, 0)), QDateTime(kTimeBaseDate, QTime(23, 59, 59, 999)));
        // The range has to be set first, because SetValue empties the editor by moving to the
        // range's minimum, here midnight of the base date.
        edit->SetValue(value.isValid() ? QDateTime(kTimeBaseDate, value.time()) : QDateTime());
    }

protected:
    std::optional<QVariant> editorValue(QWidget* editor, const QModelIndex& index) const override
    {
        const auto* edit = static_cast<TNullableDateTimeEdit*>(editor);
        if (edit->IsEmpty())
            return QString();
        const QTime time = edit->time();
        // An unknown field type also takes this path and gets the time alone, such as "14:30:00".
        if (!IsDateTimeType(cellFieldType(index, Column())))
            return time.toString(QStringLiteral("HH:mm:ss"));
        // The day comes from the cell because the editor holds only the base date. With 2024-05-03
        // 08:00 stored, entering 14:30 writes "2024-05-03 14:30:00"; an empty cell gets
        // "1899-12-30 14:30:00".
        const QDateTime stored = cellDateTime(index);
        const QDate day = stored.isValid() ? stored.date() : kTimeBaseDate;
        return QDateTime(day, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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
        // With decoration and text removed, the style draws only the cell's background, selection
        // and focus state; the picture is then painted on top.
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        opt.icon = QIcon();
        opt.text.clear();
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        if (picture.isNull())
            return;
        painter->save();
        // An unstretched picture can be larger than its cell and would otherwise cover its
        // neighbours.
        painter->setClipRect(option.rect);
        // Stretching fills the whole cell and does not keep the picture's proportions.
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
        // The key field is looked up only in an open list, and the shown field only once the key
        // is found. If either is missing the box stays empty, so there is no choice and the cell
        // keeps its value.
        const TField* key = list && list->Active() ? list->FindField(props()->KeyFieldNames) : nullptr;
        const QString shownName = props()->ListFieldNames.value(props()->ListFieldIndex);
        const TField* shown = key && !shownName.isEmpty() ? list->FindField(shownName) : nullptr;
        if (!key || !shown)
            return combo;
        // Each entry shows the list field's text and carries the key as its data, which is what
        // gets stored. The rows are copied when the editor is made, so later changes to the list
        // do not appear in an open editor.
        for (int r = 0; r < list->ViewRowCount(); ++r)
            combo->addItem(list->RowDisplayText(r, shown->FieldNo() - 1), list->RowValue(r, key->FieldNo() - 1));
        return combo;
    }
    void loadEditor(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        const QString value = index.data(Qt::EditRole).toString();
        int found = -1;
        // Keys are compared without letter case, as lookupRow does for the displayed text, so the
        // editor selects the entry the cell shows. The first match ends the loop; -1 clears the
        // selection.
        for (int i = 0; i < combo->count() && found < 0; ++i)
            if (combo->itemData(i).toString().compare(value, Qt::CaseInsensitive) == 0)
                found = i;
        combo->setCurrentIndex(found);
    }

protected:
    std::optional<QVariant> editorValue(QWidget* editor, const QModelIndex&) const override
    {
        return listChoice(static_cast<QComboBox*>(editor));
    }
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
            // With descriptions off the entries show only their icons, but the stored value is
            // attached either way.
            combo->addItem(icon, props()->ShowDescriptions ? item.Description : QString(), item.Value);
        }
        return combo;
    }
    void loadEditor(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        // A value without an entry selects nothing, and leaving the editor that way writes
        // nothing.
        combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole).toString()));
    }

protected:
    std::optional<QVariant> editorValue(QWidget* editor, const QModelIndex&) const override
    {
        return listChoice(static_cast<QComboBox*>(editor));
    }
};

}  // namespace

std::unique_ptr<TGridEditDelegate> CreateGridEditDelegate(const TGridColumn& column, QObject* parent)
{
    // The kind is read once, so a later change of it needs a new delegate. Kinds other than None
    // imply that Properties is set, which the classes using props() without a null test depend on.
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
    // Both kinds share one class; ShowTime and SaveTime make the difference between them.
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
    // Reached only by a value outside the enumeration, which gets the plain text editor.
    return std::make_unique<TTextEditDelegate>(column, parent);
}

}  // namespace zv
