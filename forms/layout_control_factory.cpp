#include "forms/layout_panel.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeEdit>

#include "database/dataaccess/dataset.h"
#include "database/dataaccess/field_binding.h"
#include "forms/checked_date_edit.h"
#include "forms/layout_context_menus.h"
#include "forms/layout_control_rules.h"
#include "forms/layout_controls.h"
#include "forms/layout_line.h"
#include "forms/layout_widgets.h"
#include "forms/search_values.h"
#include "forms/tree_combo_box.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// Holds the lcw bits of a control as one number, so code outside the factory can ask through
// LayoutControlWiring which events the control takes part in.
constexpr char kWiringProperty[] = "zvLayoutWiring";

// Adds to the bits already there. A search memo, for example, first gets lcwNoReturn and keeps it
// when wireEvents adds lcwExit and lcwKeys.
void addWiring(QWidget* control, int bits)
{
    control->setProperty(kWiringProperty, LayoutControlWiring(control) | bits);
}

// Relies on the line tags being one unbroken range from kTagFrame to kTagRightLine, both included.
bool isLineTag(int tag)
{
    return tag >= kTagFrame && tag <= kTagRightLine;
}

// The file of a picture: the named file, else its name in the layout folder; empty when found
// nowhere.
QString findPictureFile(const QString& fileName, const QString& layoutPath)
{
    // The name as written wins over the layout folder.
    if (QFileInfo(fileName).isFile())
        return fileName;
    // Backslashes become slashes first, so that a Windows path is cut correctly on any platform:
    // "C:\Bilder\logo.png" gives "logo.png", which is then looked for in the layout folder.
    const QString name = QFileInfo(QString(fileName).replace(u'\\', u'/')).fileName();
    // The name is empty for an empty text or one that ends in a separator. Without this test the
    // folder itself would be looked up.
    if (name.isEmpty() || layoutPath.isEmpty())
        return {};
    const QString inLayoutPath = QDir(layoutPath).filePath(name);
    return QFileInfo(inLayoutPath).isFile() ? inLayoutPath : QString();
}

// A picture from a file that sizes itself to its image.
QLabel* createPicture(QWidget* parent, const QString& fileName, bool transparent)
{
    auto* picture = new TImage(parent);
    SetLayoutControlKind(picture, TLayoutControlKind::Picture);
    // An unreadable file gives a null pixmap of size 0 x 0, and place later gives the control that
    // size.
    picture->setPixmap(QPixmap(fileName));
    SetTransparent(picture, transparent);
    // The help keyword serves as storage for the file name on a picture, as it does for the macro
    // on a button.
    SetHelpKeyword(picture, fileName);
    // Puts the picture behind the controls that already exist, so it acts as a background and does
    // not cover them.
    picture->lower();
    return picture;
}

QLabel* createLabel(QWidget* parent, const QString& text, TLayoutControlKind kind)
{
    auto* label = new QLabel(text, parent);
    SetLayoutControlKind(label, kind);
    // Unwrapped text lets adjustSize in place measure the label by its full line width.
    label->setWordWrap(false);
    return label;
}

// Shows a field's picture (no picture for an empty or unreadable value).
void showFieldPicture(QLabel* view, TField* field)
{
    // Starts as a null pixmap, which clears the view. The picture of the previous record therefore
    // does not remain when the new value is empty or cannot be decoded.
    QPixmap pixmap;
    if (field && !field->IsNull())
        pixmap.loadFromData(field->AsBytes());
    view->setPixmap(pixmap);
}

}  // namespace

int LayoutControlWiring(const QWidget* control)
{
    // A control without the property reads as 0, that is, without any wiring.
    return control ? control->property(kWiringProperty).toInt() : 0;
}

// Wraps the handlers that Qt signals and picker events start, because an exception must not leave
// a slot. The handler runs before this returns, so callers may pass lambdas that capture by
// reference.
void RunControlHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        // An EZeError's what() is its German message.
        ShowErrorMessage(QString::fromUtf8(e.what()));
    }
}

// Makes the controls of one description for its panel; a friend of the panel.
class TLayoutControlFactory {
public:
    // Keeps references only; description and panel must outlive the call that uses the factory.
    TLayoutControlFactory(TZeLayControl& description, TLayoutPanel& panel) : d(description), panel(panel) {}

    QWidget* RunTime(const QString& name, const QString& line, const TSearchValueReader* values);
    QWidget* Designer(const QString& line);

private:
    QWidget* createKind(bool search, bool readOnly, const TSearchValueReader* values, QString& extraHint);
    QWidget* createButton(bool search);
    QWidget* createTreeComboBox(bool bound, bool search, bool readOnly, const TSearchValueReader* values,
                                QString& extraHint);
    QWidget* createComboBox(bool bound, bool search, bool readOnly, const TSearchValueReader* values,
                            QString& extraHint);
    TLookupComboBox* createLookup(bool contacts, bool bound, bool readOnly);
    QWidget* createDatePicker(bool search, const TSearchValueReader* values, QString& extraHint);
    void place(QWidget* control, bool sizes);
    void applyReadOnlyLook(QWidget* control);
    void wireEvents(QWidget* control);
    void wireClickEvents(QAbstractButton* control);
    void assignEditMenu(QWidget* control);
    void addListHint(QString& extraHint);
    TSearchValue restored(TSearchValueKind kind, const TSearchValueReader* values) const;
    // Asks the owner for the field's pick list; false without OnGetPickList.
    bool askPickList(TPickLines& lines, bool& extended, const TSvgImageList*& images);
    // Binds through the field binding, with custom showing and storing where given.
    void bindField(QWidget* control, std::function<void(TField*)> show = {}, std::function<void(TField&)> store = {});

    // Filled by ParseLayoutLine at the start of RunTime and Designer; before that its values do
    // not belong to the line.
    TZeLayControl& d;
    TLayoutPanel& panel;
    // Set by RunTime before createKind, as restored passes it on as the component name of a search
    // value.
    QString m_name;
    // Set while the control is created and read by place, which then corrects the size from the
    // line. createKind and Designer reset both flags first.
    bool m_labelAutoSize = false;
    bool m_editAutoSize = false;
};

// Makes the working control of a line. It returns null for an empty line, a missing field, an
// unknown type or a control that this panel type leaves out.
QWidget* TLayoutControlFactory::RunTime(const QString& name, const QString& line, const TSearchValueReader* values)
{
    if (line.isEmpty())
        return nullptr;
    const bool search = panel.LayoutPanelType == lptSearchFields;
    QString extraHint;
    // Everything below reads the description, so parsing comes first.
    d.ParseLayoutLine(line);
    // A panel that only shows fields is read only throughout, while in an edit panel each line
    // decides for itself.
    const bool readOnly = panel.LayoutPanelType == lptShowFields
        || (panel.LayoutPanelType == lptEditFields && !d.AllowEdit());
    if (d.FieldMissing())
        return nullptr;

    // Must be set before createKind, where search controls already ask for their stored value
    // under this name.
    m_name = name;
    QWidget* control = createKind(search, readOnly, values, extraHint);
    if (!control)
        return nullptr;
    const int tag = d.CompoTypeNo();
    control->setObjectName(name);
    SetLayoutTag(control, tag);
    // A free text label on a panel with LabelAutoSize is only moved to its position; its size then
    // comes from its text.
    place(control, !(LayoutControlKind(control) == TLayoutControlKind::Label && panel.LabelAutoSize));
    SetLayoutAlign(control, d.Align());
    if (tag == kTagFreeText) {
        // Asked after place, when the label has its final position and size. A label that sits on
        // a bevel line is made opaque, so that the line does not run through its text.
        d.SetTransparent(!IsLabelOnBevelLine(control));
        SetTransparent(control, d.Transparent());
    }
    // A control made on a panel that shows already must be shown itself.
    control->setVisible(d.Visible());

    // A button brings its own hint from createButton. Tags below 200 belong to field controls and
    // always get the field's hint; the rest fall back to the text of the line.
    QString hint = control->toolTip();
    if (tag < 200)
        hint = FieldControlHint(search, d.DBFieldName(), d.Text());
    else if (hint.isEmpty())
        hint = d.Text();
    control->setToolTip(FinishControlHint(hint, extraHint));
    // A button has already decided in createButton whether its hint shows, so it is left out here.
    if (LayoutControlKind(control) != TLayoutControlKind::Button)
        SetShowsHint(control, false);
    // Comes last, so the panel receives a control with its name, tag, position and hint in place.
    panel.adoptControl(control);
    return control;
}

// Chooses the control for a type number. For most editors the bound form is the unbound number
// plus 100, such as 10 and 110 or 50 and 150, so one case serves both. Null means that the line
// makes no control here.
QWidget* TLayoutControlFactory::createKind(bool search, bool readOnly, const TSearchValueReader* values,
                                           QString& extraHint)
{
    const int tag = d.CompoTypeNo();
    m_labelAutoSize = false;
    m_editAutoSize = false;
    switch (tag) {
    case kTagFieldLabel: {
        QLabel* label = createLabel(&panel, d.Text(), TLayoutControlKind::FieldCaption);
        m_labelAutoSize = panel.LabelAutoSize;
        SetTransparent(label, true);
        return label;
    }
    case 10:
    case 11:
    case kTagGrid:
    case 110:
    case 111: {
        // The two choices are independent: 10 is a plain edit, 11 a calculating one, 110 a plain
        // bound one, and 111 is both calculating and bound. A grid tag ends as a plain unbound
        // edit.
        const bool calc = tag == 11 || tag == 111;
        const bool bound = tag == 110 || tag == 111;
        QLineEdit* edit = calc ? new TCalcEdit(&panel) : new QLineEdit(&panel);
        SetLayoutControlKind(edit, calc ? TLayoutControlKind::CalcEdit : TLayoutControlKind::TextEdit);
        m_editAutoSize = panel.EditAutoSize;
        // Wired before the value is set, so a restored search text that is not empty already
        // reports a change to OnEditChange.
        wireEvents(edit);
        assignEditMenu(edit);
        if (bound) {
            edit->setEnabled(!readOnly);
            bindField(edit);
        } else if (search) {
            edit->setText(restored(TSearchValueKind::Text, values).text);
        }
        return edit;
    }
    case 20:
    case 120: {
        auto* memo = new QPlainTextEdit(&panel);
        SetLayoutControlKind(memo, TLayoutControlKind::Memo);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        if (tag == 120) {
            memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // The memo is set read only, not disabled, so its text can still be scrolled and
            // selected.
            if (readOnly) {
                memo->setReadOnly(true);
                applyReadOnlyLook(memo);
            }
        } else if (search) {
            // Set for a search memo alone; the bound memo goes without this bit.
            addWiring(memo, lcwNoReturn);
        }
        wireEvents(memo);
        assignEditMenu(memo);
        if (tag == 120)
            bindField(memo);
        else if (search)
            memo->setPlainText(restored(TSearchValueKind::Text, values).text);
        return memo;
    }
    case 30:
    case 31:
    case 130:
    case 131:
        return createComboBox(tag >= 130, search, readOnly, values, extraHint);
    case 40:
    case 41:
    case 140:
    case 141: {
        TLookupComboBox* lookup = createLookup(false, tag >= 140, readOnly);
        // Only an unbound plain lookup gets the edit menu; the bound ones and the contact lookups
        // go without.
        if (tag < 140)
            assignEditMenu(lookup);
        return lookup;
    }
    case 45:
    case 145:
        return createLookup(true, tag == 145, readOnly);
    case 50:
    case 51:
    case 150:
    case 151:
        return createTreeComboBox(tag >= 150, search, readOnly, values, extraHint);
    case 70: {
        auto* box = new QCheckBox(CheckBoxCaption(search, d.DBFieldName(), d.Text()), &panel);
        SetLayoutControlKind(box, TLayoutControlKind::CheckBox);
        // Reacts to clicks, which setChecked does not raise, so the restored state below causes no
        // change event.
        wireClickEvents(box);
        if (search)
            box->setChecked(restored(TSearchValueKind::CheckBox, values).checked);
        return box;
    }
    case 90:
    case 91:
        return createDatePicker(search, values, extraHint);
    case kTagFieldText: {
        QLabel* label = createLabel(&panel, QString(), TLayoutControlKind::FieldText);
        m_labelAutoSize = panel.LabelAutoSize;
        SetTransparent(label, d.Transparent());
        // A local copy, because the function below is called after this factory is gone and must
        // not read its members.
        const bool autoSize = m_labelAutoSize;
        // Gives a way to show the field but none to store it, as a label has no input to write
        // back.
        bindField(label, [label, autoSize](TField* field) {
            label->setText(field ? field->DisplayText() : QString());
            if (autoSize)
                label->adjustSize();
        });
        return label;
    }
    case 170: {
        auto* box = new QCheckBox(d.Text(), &panel);
        SetLayoutControlKind(box, TLayoutControlKind::DBCheckBox);
        // Not disabled, which would grey the box out: mouse events pass through it and it takes no
        // focus, so the user cannot change it while it keeps its normal look.
        if (readOnly) {
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            box->setFocusPolicy(Qt::NoFocus);
            SetControlColors(box, clNone, panel.ReadOnlyFontColor);
        }
        bindField(box);
        wireClickEvents(box);
        return box;
    }
    case 180: {
        // A picture field offers nothing to search for, so a search panel gets no control for it.
        if (search)
            return nullptr;
        QLabel* view = createLabel(&panel, QString(), TLayoutControlKind::Image);
        // Stretches the picture to the size that the line gives the label.
        view->setScaledContents(true);
        bindField(view, [view](TField* field) { showFieldPicture(view, field); });
        return view;
    }
    case 190:
    case 191:
    case 192: {
        // 190 is a date, 191 a time and 192 both together; the last is marked as a date editor, so
        // it gets the calendar as well.
        QDateTimeEdit* editor = tag == 190 ? new QDateEdit(&panel)
            : tag == 191                   ? new QTimeEdit(&panel)
                                           : new QDateTimeEdit(&panel);
        SetLayoutControlKind(editor, tag == 191 ? TLayoutControlKind::TimeEdit : TLayoutControlKind::DateEdit);
        if (tag == 191) {
            addWiring(editor, lcwCtrlDelClears);
        } else {
            // The calendar must be switched on first: without it calendarWidget() returns null,
            // and the next call would fail.
            editor->setCalendarPopup(true);
            editor->calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
        }
        // The editor's minimum is an empty field: it shows blank.
        editor->setSpecialValueText(QStringLiteral(" "));
        editor->setEnabled(!readOnly);
        m_editAutoSize = panel.EditAutoSize;
        bindField(editor);
        wireEvents(editor);
        return editor;
    }
    case kTagFreeText: {
        QLabel* label = createLabel(&panel, d.Text(), TLayoutControlKind::Label);
        m_labelAutoSize = panel.LabelAutoSize;
        if (d.GroupHeader())
            SetHeadingStyle(label, true);
        return label;
    }
    case kTagGroupBox: {
        auto* box = new QGroupBox(d.Text(), &panel);
        SetLayoutControlKind(box, TLayoutControlKind::GroupBox);
        // A group box has no value, so the click is the one event it is wired for.
        addWiring(box, lcwClick);
        return box;
    }
    case kTagPicture: {
        // A terminal server session leaves pictures out altogether; the file is not even looked
        // for.
        if (panel.LastLoad().TerminalServer)
            return nullptr;
        const QString file = findPictureFile(d.Text(), panel.LastLoad().LayoutPath);
        if (file.isEmpty())
            return nullptr;
        // Stores the path that was found, so that the hint made later from the description's text
        // names the file really shown.
        d.SetText(file);
        return createPicture(&panel, file, d.Transparent());
    }
    case kTagButton:
        return createButton(search);
    default:
        // Line tags are a range rather than single values, so they are tested here instead of in
        // cases of their own. A bevel is lowered like a picture, to stay behind the fields.
        if (isLineTag(tag)) {
            auto* bevel = new TBevel(&panel);
            SetLayoutControlKind(bevel, TLayoutControlKind::Line);
            bevel->SetShape(BevelShapeOfTag(tag));
            bevel->lower();
            return bevel;
        }
        return nullptr;
    }
}

QWidget* TLayoutControlFactory::createComboBox(bool bound, bool search, bool readOnly,
                                               const TSearchValueReader* values, QString& extraHint)
{
    const int tag = d.CompoTypeNo();
    auto* box = new QComboBox(&panel);
    SetLayoutControlKind(box, TLayoutControlKind::ComboBox);
    // Tags 30 and 130 allow typing, 31 and 131 only a choice. This comes before the edit menu is
    // assigned, because it creates the inner line edit, which Assign must find to receive its
    // right clicks.
    box->setEditable(tag == 30 || tag == 130);
    // Keeps a typed text from being added to the list when the user presses Enter.
    box->setInsertPolicy(QComboBox::NoInsert);
    // Raises a count of 0 or less to 1, so the list shows at least one row.
    box->setMaxVisibleItems(qMax(1, panel.LastLoad().DropDownCount));
    if (bound)
        box->setEnabled(!readOnly);
    wireEvents(box);
    assignEditMenu(box);
    TPickLines lines;
    bool extended = false;
    const TSvgImageList* images = nullptr;
    // The list is filled before any value is set. A box without an edit can only select an entry
    // that it has, so a restored text would be lost on an empty list.
    if (askPickList(lines, extended, images))
        SetComboPickList(*box, lines, extended, images);
    if (bound)
        bindField(box);
    else if (search)
        box->setCurrentText(restored(TSearchValueKind::Text, values).text);
    addListHint(extraHint);
    return box;
}

TLookupComboBox* TLayoutControlFactory::createLookup(bool contacts, bool bound, bool readOnly)
{
    auto* lookup = new TLookupComboBox(&panel);
    SetLayoutControlKind(lookup, contacts ? TLayoutControlKind::ContactLookup : TLayoutControlKind::LookupComboBox);
    lookup->setMaxVisibleItems(qMax(1, panel.LastLoad().DropDownCount));
    if (contacts) {
        m_editAutoSize = panel.EditAutoSize;
        addWiring(lookup, lcwDelClears);
        // A contact lookup with any other edit style gets no list source and stays empty.
        if (d.EditStyle() == dbesContacts) {
            // Semicolon and comma both separate, and spaces around a name are dropped: "Name;
            // Ort,PLZ" gives Name, Ort and PLZ.
            const QStringList fields =
                d.ContactLookupFields().split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
            QStringList trimmed;
            for (const QString& field : fields)
                trimmed << field.trimmed();
            lookup->SetListSource(panel.ContactDataSource, d.DBFieldName(), trimmed, true);
        }
    } else {
        lookup->SetListSource(panel.GetDataSourceByName(d.LookupDB()), d.LookupField(), {}, false);
    }
    // A contact lookup is read only in a read-only panel whether bound or not.
    if (bound || contacts)
        lookup->setEnabled(!readOnly);
    // A lookup list tells its change when it closes up, a contact lookup at once.
    TLayoutPanel* owner = &panel;
    // Captures the panel and the lookup by value, so it stays valid after the factory is gone.
    // OnEditChange is read at each event, so an owner may set it after the control was made.
    const auto changed = [owner, lookup] {
        RunControlHandler([&] {
            if (owner->OnEditChange)
                owner->OnEditChange(lookup);
        });
    };
    if (contacts)
        QObject::connect(lookup, &QComboBox::currentIndexChanged, owner, changed);
    else
        QObject::connect(lookup, &QComboBox::activated, owner, changed);
    addWiring(lookup, lcwExit | lcwKeys);
    if (bound)
        bindField(
            lookup, [lookup](TField* field) { lookup->SetKeyValue(field ? field->AsString() : QString()); },
            [lookup](TField& field) {
                // An empty key means no choice. The field is then cleared instead of being given
                // an empty string, so it becomes null.
                const QString key = lookup->KeyValue();
                if (key.isEmpty())
                    field.Clear();
                else
                    field.SetAsString(key);
            });
    return lookup;
}

QWidget* TLayoutControlFactory::createTreeComboBox(bool bound, bool search, bool readOnly,
                                                   const TSearchValueReader* values, QString& extraHint)
{
    const int tag = d.CompoTypeNo();
    // Both branches are cast to the common base because the conditional operator needs one type.
    // The choice also decides whether the cast to TDBTreeComboBox further down is allowed.
    TCustomTreeComboBox* box = bound ? static_cast<TCustomTreeComboBox*>(new TDBTreeComboBox(&panel))
                                     : static_cast<TCustomTreeComboBox*>(new TTreeComboBox(&panel));
    SetLayoutControlKind(box, TLayoutControlKind::TreeComboBox);
    box->SetStyle(tag == 50 || tag == 150 ? csDropDown : csDropDownList);
    box->SetDropDownCount(panel.LastLoad().DropDownCount);
    // Without a field name the multiple choice settings are skipped and the box keeps its
    // defaults.
    if (!d.DBFieldName().isEmpty()) {
        box->SetMultiSelect(d.MultiSelectCombo());
        box->Tree()->SetMultiSelectCB(panel.LastLoad().MultiSelectCB);
        box->SetMultiSelectSeparator(MultiSelectSeparatorFor(search, panel.LastLoad().SearchOR));
    }
    // An unbound box is never made read only here, even on a panel that just shows fields.
    if (bound && readOnly) {
        box->SetReadOnly(true);
        applyReadOnlyLook(box);
    }
    wireEvents(box);
    if (!bound && search)
        box->setText(restored(TSearchValueKind::Text, values).text);
    bool extended = false;
    const TSvgImageList* images = nullptr;
    // The lines go straight into the tree's own list. When the panel has no OnGetPickList the tree
    // is left as it was created.
    if (askPickList(box->Tree()->OriItems, extended, images)) {
        box->Tree()->SetExtendedItems(extended);
        box->Tree()->ImagesEx = images;
        try {
            // Builds the tree from the lines, so the extended flag and the images have to be set
            // before it.
            box->Tree()->Reset();
        } catch (const std::exception&) {
            // A list the tree cannot show stays as far as it was built.
        }
    }
    if (bound) {
        // Copied for the function below, which the panel keeps and may call after the description
        // has moved on to another line.
        const QString field = d.DBFieldName();
        auto* dbBox = static_cast<TDBTreeComboBox*>(box);
        panel.bindControl(box, d.Table(), [dbBox, field](TDataSet* dataSet) -> std::unique_ptr<TFieldBinding> {
            // This box binds itself to the data set, null included. Null is returned because there
            // is no separate TFieldBinding for the panel to own.
            dbBox->SetDataField(dataSet, field);
            return nullptr;
        });
    }
    // Assigned late, so that the parts the box has created by now get the menu's filter too.
    assignEditMenu(box);
    addListHint(extraHint);
    return box;
}

QWidget* TLayoutControlFactory::createDatePicker(bool search, const TSearchValueReader* values, QString& extraHint)
{
    auto* picker = new TDateTimePicker(&panel);
    SetLayoutControlKind(picker, TLayoutControlKind::DatePicker);
    picker->SetKind(d.CompoTypeNo() == 91 ? dtkTime : dtkDate);
    if (search) {
        // The check box tells whether the date takes part in the search; outside a search panel
        // the picker has neither it nor the date menu.
        picker->SetShowCheckbox(true);
        const TSearchValue value = restored(TSearchValueKind::DatePicker, values);
        picker->SetDate(value.date);
        picker->SetChecked(value.checked);
        // The menu looks for a second picker with the same short hint, so it opens only once the
        // partner is on the panel as well.
        panel.m_dateSearchEditContextMenu->Assign(picker);
        extraHint += LocalMenuHint();
    }
    // The picker outlives this factory: its handlers hold the panel.
    TLayoutPanel* owner = &panel;
    // Set after the stored date and check state, so restoring them does not report a change.
    picker->OnChange = [owner](QObject* sender) {
        RunControlHandler([&] {
            if (owner->OnEditChange)
                owner->OnEditChange(sender);
        });
    };
    picker->OnDropDown = [owner](QObject* sender) {
        RunControlHandler([&] {
            if (owner->OnDatePickerDropDown)
                owner->OnDatePickerDropDown(sender);
        });
    };
    addWiring(picker, lcwExit | lcwKeys);
    return picker;
}

QWidget* TLayoutControlFactory::createButton(bool search)
{
    // For a button the table part of the line holds the macro that it runs.
    const QString macro = d.Table();
    if (search && IsOldSearchHelpButton(panel.VersionCompile, d.Text(), macro))
        return nullptr;
    const TLayoutButtonText text = ParseButtonText(d.Text());
    auto* button = new QPushButton(text.caption, &panel);
    SetLayoutControlKind(button, TLayoutControlKind::Button);
    button->setFlat(d.Transparent());
    // Both tests are needed: the text may name no image, and the panel may have no image list.
    if (text.imageIndex >= 0 && panel.ButtonImages())
        button->setIcon(panel.ButtonImages()->Icon(text.imageIndex));
    // The click handler reads the macro from here, not from the description, which may describe
    // another control by then.
    SetHelpKeyword(button, macro);
    // Shown only when the line has a hint text and the application shows hints at all.
    const bool showHint = !text.hintText.isEmpty() && ApplicationShowHint();
    SetShowsHint(button, showHint);
    button->setToolTip(ButtonHint(macro, text.hintText, showHint));
    TLayoutPanel* owner = &panel;
    QObject::connect(button, &QPushButton::clicked, owner, [owner, button] {
        // LayoutButtonClick: the owner runs the macro; what it leaves in the variables is not used.
        RunControlHandler([&] {
            if (!owner->OnExecuteMacro)
                return;
            QString text;
            int number = 0;
            owner->OnExecuteMacro(*owner, HelpKeyword(button), text, number);
        });
    });
    return button;
}

// Gives the control its place and size from the line; sizes is false for a label that is only
// moved. The later steps override that size where the content decides it, so their order after the
// geometry matters.
void TLayoutControlFactory::place(QWidget* control, bool sizes)
{
    if (sizes)
        control->setGeometry(d.Left(), d.Top(), d.Width(), d.Height());
    else
        control->move(d.Left(), d.Top());
    if (auto* label = qobject_cast<QLabel*>(control); label && m_labelAutoSize)
        label->adjustSize();
    // A picture takes the size of its image and ignores width and height of the line.
    if (LayoutControlKind(control) == TLayoutControlKind::Picture)
        control->resize(qobject_cast<QLabel*>(control)->pixmap().size());
    // Only the height follows the font and style. With 120 x 30 in the line and a preferred height
    // of 22, the edit ends at 120 x 22.
    if (m_editAutoSize)
        control->resize(control->width(), control->sizeHint().height());
}

void TLayoutControlFactory::applyReadOnlyLook(QWidget* control)
{
    SetControlColors(control, panel.ReadOnlyColor, panel.ReadOnlyFontColor);
}

// The handlers of a control's signals run in the panel's context: they go with the panel, and
// the panel cuts them when it removes the control (DestroyLayout).
void TLayoutControlFactory::wireEvents(QWidget* control)
{
    TLayoutPanel* owner = &panel;
    const auto changed = [owner, control] {
        RunControlHandler([&] {
            if (owner->OnEditChange)
                owner->OnEditChange(control);
        });
    };
    // The branches follow the widget's base class. A tree combo box is a line edit and so reports
    // through textChanged, while an ordinary combo box reports its current text.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        QObject::connect(edit, &QLineEdit::textChanged, owner, changed);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        QObject::connect(memo, &QPlainTextEdit::textChanged, owner, changed);
    else if (auto* box = qobject_cast<QComboBox*>(control))
        QObject::connect(box, &QComboBox::currentTextChanged, owner, changed);
    else if (auto* editor = qobject_cast<QDateTimeEdit*>(control))
        QObject::connect(editor, &QDateTimeEdit::dateTimeChanged, owner, changed);
    addWiring(control, lcwExit | lcwKeys);
}

void TLayoutControlFactory::wireClickEvents(QAbstractButton* control)
{
    TLayoutPanel* owner = &panel;
    // The clicked signal comes from the user's action, not from setChecked, so showing another
    // record causes no change event.
    QObject::connect(control, &QAbstractButton::clicked, owner, [owner, control] {
        RunControlHandler([&] {
            if (owner->OnEditChange)
                owner->OnEditChange(control);
        });
    });
    addWiring(control, lcwKeys);
}

void TLayoutControlFactory::assignEditMenu(QWidget* control)
{
    panel.m_editContextMenu->Assign(control);
}

void TLayoutControlFactory::addListHint(QString& extraHint)
{
    // Every control that shows a pick list carries the edit menu with its list commands.
    if (d.HasEditablePickList())
        extraHint += LocalMenuHint();
}

// Prepares a search value with the control's name and field and lets the reader replace its
// contents. Without a reader the defaults stay, with today as the date.
TSearchValue TLayoutControlFactory::restored(TSearchValueKind kind, const TSearchValueReader* values) const
{
    TSearchValue value;
    value.kind = kind;
    value.componentName = m_name;
    value.fieldName = d.DBFieldName();
    value.date = QDate::currentDate();
    if (values)
        values->Restore(value);
    return value;
}

// The out parameters are untouched when it returns false, so callers must give them starting
// values.
bool TLayoutControlFactory::askPickList(TPickLines& lines, bool& extended, const TSvgImageList*& images)
{
    if (!panel.OnGetPickList)
        return false;
    // Emptied first, so the owner's handler adds to a clean list.
    lines.Clear();
    panel.OnGetPickList(panel, d.DBFieldName(), lines, extended, images);
    return true;
}

void TLayoutControlFactory::bindField(QWidget* control, std::function<void(TField*)> show,
                                      std::function<void(TField&)> store)
{
    // A line without a field name leaves the control unbound; that is no error.
    if (d.DBFieldName().isEmpty())
        return;
    // The panel keeps the function below and calls it with a data set, so everything it needs is
    // captured by value.
    const QString field = d.DBFieldName();
    const bool custom = bool(show) || bool(store);
    panel.bindControl(control, d.Table(),
                      [control, field, custom, show, store](TDataSet* dataSet) -> std::unique_ptr<TFieldBinding> {
                          // Without a data set there is nothing to bind to, and the control gets
                          // no binding.
                          if (!dataSet)
                              return nullptr;
                          auto binding = std::make_unique<TFieldBinding>(dataSet, field, control);
                          // Either function is enough to replace the binding's default access. A
                          // label gives only the first, a lookup both.
                          if (custom)
                              binding->setFieldAccess(show, store);
                          return binding;
                      });
}

QWidget* TLayoutControlFactory::Designer(const QString& line)
{
    if (line.isEmpty())
        return nullptr;
    d.ParseLayoutLine(line);
    const int tag = d.CompoTypeNo();
    m_labelAutoSize = false;
    m_editAutoSize = false;
    QString kindText = DesignerKindText(tag);
    QWidget* control = nullptr;
    if (tag == kTagFieldLabel || tag == kTagFreeText || tag == kTagFieldText) {
        // A free text shows its own words; the other two show the field name, as there is no
        // record to take a value from. All three get the kind Label, so with LabelAutoSize place
        // only moves them.
        QLabel* label = createLabel(&panel, tag == kTagFreeText ? d.Text() : d.DBFieldName(), TLayoutControlKind::Label);
        SetTransparent(label, tag == kTagFieldText && d.Transparent());
        if (tag != kTagFieldText && d.GroupHeader())
            SetHeadingStyle(label, true);
        m_labelAutoSize = panel.LabelAutoSize;
        control = label;
    } else if (IsEditorTag(tag) || tag == kTagGrid) {
        // One read-only line edit stands for every kind of editor and shows the field name; a grid
        // shows a fixed text instead.
        auto* edit = new QLineEdit(tag == kTagGrid ? QStringLiteral("(DB Grid)") : d.DBFieldName(), &panel);
        SetLayoutControlKind(edit, TLayoutControlKind::Edit);
        edit->setReadOnly(true);
        control = edit;
    } else if (isLineTag(tag)) {
        auto* bevel = new TBevel(&panel);
        SetLayoutControlKind(bevel, TLayoutControlKind::Line);
        bevel->SetShape(BevelShapeOfTag(tag));
        bevel->lower();
        control = bevel;
    } else if (tag == kTagGroupBox) {
        auto* box = new QGroupBox(d.Text(), &panel);
        SetLayoutControlKind(box, TLayoutControlKind::GroupBox);
        control = box;
    } else if (tag == kTagPicture) {
        // Unlike at run time, the picture is looked for in a terminal server session too.
        const QString file = findPictureFile(d.Text(), panel.LastLoad().LayoutPath);
        if (file.isEmpty())
            return nullptr;
        d.SetText(file);
        // The long part of the hint then names the file instead of the control type.
        kindText = file;
        control = createPicture(&panel, file, d.Transparent());
    } else if (tag == kTagButton) {
        // Shows the text exactly as the line has it. It is not parsed for caption, image and hint,
        // so the designer sees all its parts.
        auto* button = new QPushButton(d.Text(), &panel);
        SetLayoutControlKind(button, TLayoutControlKind::Button);
        button->setFlat(d.Transparent());
        SetHelpKeyword(button, d.Table());
        control = button;
    } else {
        return nullptr;
    }

    // Must come before the hint is made below, which reads this flag back.
    d.SetAssignedToField(IsFieldPlaceholderTag(tag));
    TLayoutPanel* owner = &panel;
    // The line brings no name for the designer, so one is made from the panel's name and the tag,
    // and tested against the components that the panel's owner already has.
    control->setObjectName(UniqueLayoutName(panel.objectName(), tag,
                                            [owner](const QString& name) { return owner->ownerComponent(name); }));
    SetLayoutTag(control, tag);
    place(control, !(LayoutControlKind(control) == TLayoutControlKind::Label && panel.LabelAutoSize));
    SetLayoutAlign(control, d.Align());
    SetShowsHint(control, true);
    // Shown regardless of the visible setting in the line, so that a hidden control can still be
    // selected and edited.
    control->show();
    PaintDesignerControl(control, true, false, d.InactiveInDesigner());
    // Short and long hint in one text, divided by the bar: the description of the control first,
    // then its kind or picture file.
    control->setToolTip(DesignerHint(d, d.AssignedToField()) + u'|' + kindText);
    panel.adoptControl(control);
    return control;
}

QWidget* CreateLayoutControl(TZeLayControl& description, const QString& name, const QString& line,
                             TLayoutPanel& panel, const TSearchValueReader* values)
{
    // The factory is a temporary that ends with this statement. The description stays with the
    // caller and holds the parsed line afterwards, even when null is returned.
    return TLayoutControlFactory(description, panel).RunTime(name, line, values);
}

QWidget* CreateDesignerControl(TZeLayControl& description, const QString& line, TLayoutPanel& panel)
{
    return TLayoutControlFactory(description, panel).Designer(line);
}

}  // namespace zv
