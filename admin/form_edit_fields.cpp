/*
 * Lets the user edit the field structure of a database in a fixed-size dialog whose decisions are
 * made by the TFieldEditor in m_editor. Widgets and editor meet in one structure, Controls():
 * takeEdits copies the widgets into it, an editor method works on it, and showState writes it
 * back. Most user actions go through run, which keeps this order and reports exceptions. While
 * showState writes, m_showing silences the signals its changes raise. The dialog can be closed by
 * the user or at the editor's request, and m_closed sees to it that the editor's FormClose is
 * called once.
 */
#include "admin/form_edit_fields.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "admin/field_structure.h"
#include "database/adaptable_database.h"
#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

// An ampersand marks the access key: "&Löschen" answers to Alt+L, "DB-L&ogin" to Alt+O. For labels
// the key works through the buddy that labelFor sets, so a new text needs a letter not yet used in
// the form.
ZV_RESTEXT(rsFeLabelFieldList, "&Datenbankfelder:");
ZV_RESTEXT(rsFeHintFieldList, "Liste der Datenbankfelder");
ZV_RESTEXT(rsFeFindNext, "Weitersuchen");
ZV_RESTEXT(rsFeHintNew, "Neues Feld erstellen");
ZV_RESTEXT(rsFeDelete, "&Löschen");
ZV_RESTEXT(rsFeHintDelete, "Markiertes Feld löschen");
ZV_RESTEXT(rsFeDoChanges, "&Übernehmen");
ZV_RESTEXT(rsFeHintDoChanges, "Datenbankänderung speichern");
ZV_RESTEXT(rsFeAbortChanges, "&Abbrechen");
ZV_RESTEXT(rsFeHintAbortChanges, "Datenbankänderung verwerfen");
ZV_RESTEXT(rsFeDbLogin, "DB-L&ogin");
ZV_RESTEXT(rsFeHintDbLogin, "Datenbank-Login");
ZV_RESTEXT(rsFePageView, "Ansi&cht");
ZV_RESTEXT(rsFeHintCaption, "Sichtbare Feldbezeichnung");
ZV_RESTEXT(rsFeLabelStyle, "Eingabe-&Stil");
ZV_RESTEXT(rsFeHintStyle, "Stil der Eingabefelder");
ZV_RESTEXT(rsFeMultiSelect, "Mehr&fachauswahl");
ZV_RESTEXT(rsFeHintMultiSelect, "Erlaubt mehrere Werte zu einem Dokument");
ZV_RESTEXT(rsFeUpdChoiceList, "L&iste automatisch erweitern");
ZV_RESTEXT(rsFeHintUpdChoiceList, "Neue Einträge der Auswahlliste hinzufügen");
ZV_RESTEXT(rsFeGlobalList, "&Globale Liste für alle Datenbanken");
ZV_RESTEXT(rsFeHintGlobalList, "Für alle Archive und Kontaktdatenbanken dieselbe Liste verwenden");
ZV_RESTEXT(rsFeSearchMenu, "Eintrag im &Menü \"Start | Suchen | Weitere\"");
ZV_RESTEXT(rsFeHintSearchMenu, "Eintrag im Menü Suchen");
ZV_RESTEXT(rsFeUniqueValue, "Ein&deutiger Wert");
ZV_RESTEXT(rsFeHintUniqueValue, "Die Daten in diesem Feld sollen nur einmal je Archiv oder Buchungsjahr vorkommen");
ZV_RESTEXT(rsFePageField, "&Eigenschaften");
ZV_RESTEXT(rsFeHintName, "Datenbankinterner Feldname");
ZV_RESTEXT(rsFeHintType, "Datentyp des Feldes");
ZV_RESTEXT(rsFeHintSize, "Zeichenanzahl für Typ Zeichenkette");
ZV_RESTEXT(rsFeInformation, "Information");
ZV_RESTEXT(rsFeLabelComment, "&Kommentar");
ZV_RESTEXT(rsFeHintComment, "Beliebige Hinweise");
ZV_RESTEXT(rsFePageValues, "Feld&werte");
ZV_RESTEXT(rsFeLabelValueNew, "&Vorgabewert für neue Dokumentdatensätze, wenn kein Wert eingegeben wurde");
ZV_RESTEXT(rsFeCantSetValues, "Hinweis: Für dieses Feld können keine Vorgabewerte definiert werden.");
ZV_RESTEXT(rsFeLabelVisible, "Feld ist sichtbar für");
ZV_RESTEXT(rsFeLabelEditable, "Berechtigung zum Bearbeiten (sofern sichtbar)");
ZV_RESTEXT(rsFeHintSecure, "Sicherheitseinstellung ändern");
ZV_RESTEXT(rsFeSeeAlso, "Siehe auch");
ZV_RESTEXT(rsFeSettings, "Einstellungen");
ZV_RESTEXT(rsFeDocument, "Dokument");
ZV_RESTEXT(rsFeClose, "&Schließen");
ZV_RESTEXT(rsFeHintClose, "Fenster schließen");
ZV_RESTEXT(rsFeDevFieldSize, "Info Feldlänge");

namespace {

constexpr int kHelpEditor = 8000;
constexpr int kHelpFileNameEditable = 1994;
constexpr int kHelpAutoFields = 222;
// How long the search's notice stays.
constexpr int kNotFoundMilliseconds = 2500;
// Counted in characters. The memo has no length limit of its own, so the form cuts at this length
// both while typing and in takeEdits.
constexpr int kMaxCommentLength = 254;
// The notes are as wide as the boxes they stand under.
constexpr int kInfoLabelWidth = 360;

// The label is made without a parent and gets one when a layout takes it in. The buddy receives
// the focus when the label's access key is pressed.
QLabel* labelFor(const ResText& caption, QWidget* buddy)
{
    auto* label = new QLabel(LoadResString(caption));
    label->setBuddy(buddy);
    return label;
}

// Setting the state by program does not raise clicked, the signal the form listens to, so no
// handler runs from here.
void setChecked(QCheckBox* box, const TCheckState& state)
{
    box->setChecked(state.checked);
    box->setEnabled(state.enabled);
}

// setText moves the cursor to the end. As the state is written back after each keystroke, typing
// in the middle of a text would otherwise jump to its end.
void setTextKeepCursor(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

}  // namespace

TFormEditFields::TFormEditFields(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormEditFields"));
    FormCreate();
}

TFormEditFields::~TFormEditFields()
{
    // The child widgets still exist here; they are deleted later, by the base class.
    SaveFormSettings(this);
}

// Blocks until the dialog is closed. The flag is cleared first, so the caller finds false if
// anything raises on the way, and it is set when either the layout or the document database has to
// be renewed.
void TFormEditFields::ShowForm(QWidget* popupParent, TAdaptableDatabase* database, bool& mustUpdate)
{
    mustUpdate = false;
    auto form = std::make_unique<TFormEditFields>(popupParent);
    form->SetDatabase(database);
    form->exec();
    // Must be read before the form goes, since the editor is a member of it.
    mustUpdate = form->m_editor.MustUpdateLayout() || form->m_editor.MustReloadDocDB();
}

void TFormEditFields::SetDatabase(TAdaptableDatabase* database)
{
    // The editor answers with the window title.
    setWindowTitle(m_editor.SetDatabase(database));
}

// Builds the widgets without texts, lays them out, has InitCaptions fill in the texts, and
// connects the widgets' signals last, so that filling the boxes here starts no handler. The
// database is not known yet, so nothing here may depend on it.
void TFormEditFields::FormCreate()
{
    LabelFieldList = new QLabel;
    ListBoxFields = new QListWidget;
    LabelFieldList->setBuddy(ListBoxFields);
    BtnSearchField = new QToolButton;
    BtnSearchField->setText(QStringLiteral("…"));
    BtnNew = new QToolButton;
    // The button has two parts: its face creates a new field directly, its arrow opens the menu
    // with the ready-made fields.
    BtnNew->setPopupMode(QToolButton::MenuButtonPopup);
    PopupMenuNewField = new QMenu(BtnNew);
    BtnNew->setMenu(PopupMenuNewField);
    BtnDelete = new QPushButton;
    BtnDoChanges = new QPushButton;
    BtnAbortChanges = new QPushButton;
    BtnDbLogin = new QPushButton;

    PageControl = new QTabWidget;
    TabShView = new QWidget;
    EditFieldCaption = new QLineEdit;
    EditFieldCaption->setMaxLength(30);
    ComboBoxStyle = new QComboBox;
    CBMultiSelect = new QCheckBox;
    CBUpdChoiceList = new QCheckBox;
    CBGlobalList = new QCheckBox;
    EditFormatEx = new QLineEdit;
    EditFormatEx->setMaxLength(200);
    CBSearchMenu = new QCheckBox;
    CBNotAllowEmpty = new QCheckBox;
    CBStyleEx = new QCheckBox;
    CBUniqueValue = new QCheckBox;
    auto* view = new QFormLayout(TabShView);
    view->addRow(labelFor(rsFeLabelCaption, EditFieldCaption), EditFieldCaption);
    LabelStyle = labelFor(rsFeLabelStyle, ComboBoxStyle);
    view->addRow(LabelStyle, ComboBoxStyle);
    view->addRow(CBMultiSelect);
    view->addRow(CBUpdChoiceList);
    view->addRow(CBGlobalList);
    LabelFormatEx = labelFor(rsFeLabelFormat, EditFormatEx);
    view->addRow(LabelFormatEx, EditFormatEx);
    view->addRow(CBSearchMenu);
    view->addRow(CBNotAllowEmpty);
    view->addRow(CBStyleEx);
    view->addRow(CBUniqueValue);

    TabShField = new QWidget;
    EditFieldName = new QLineEdit;
    EditFieldName->setMaxLength(30);
    ComboboxFieldType = new QComboBox;
    EditFieldSize = new QLineEdit;
    LabelFieldSize = labelFor(rsFeLabelSize, EditFieldSize);
    LabelInfoDefaultField = new QLabel;
    LabelInfoDefaultField->setWordWrap(true);
    MemoComment = new QPlainTextEdit;
    auto* field = new QFormLayout(TabShField);
    field->addRow(labelFor(rsFeLabelName, EditFieldName), EditFieldName);
    field->addRow(labelFor(rsFeLabelType, ComboboxFieldType), ComboboxFieldType);
    BtnFieldSizeInfo = new QToolButton;
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(EditFieldSize);
    sizeRow->addWidget(BtnFieldSizeInfo);
    field->addRow(LabelFieldSize, sizeRow);
    field->addRow(LabelInfoDefaultField);
    LabelComment = labelFor(rsFeLabelComment, MemoComment);
    field->addRow(LabelComment, MemoComment);

    TabShFieldValues = new QWidget;
    EditValueNew = new QLineEdit;
    EditValueNew->setMaxLength(254);
    EditValueEdit = new QLineEdit;
    EditValueEdit->setMaxLength(254);
    LabelInfoCantSetFieldValues = new QLabel;
    auto* values = new QVBoxLayout(TabShFieldValues);
    values->addWidget(labelFor(rsFeLabelValueNew, EditValueNew));
    values->addWidget(EditValueNew);
    values->addWidget(labelFor(rsFeLabelValueEdit, EditValueEdit));
    values->addWidget(EditValueEdit);
    values->addWidget(LabelInfoCantSetFieldValues);
    values->addStretch();

    TabShSecure = new QWidget;
    EditSecureVisible = new QLineEdit;
    // Read-only for typing. The value changes through the button beside it or by Ctrl+V, which
    // eventFilter handles.
    EditSecureVisible->setReadOnly(true);
    BtnSecureVisible = new QToolButton;
    EditSecureEditable = new QLineEdit;
    EditSecureEditable->setReadOnly(true);
    BtnSecureEditable = new QToolButton;
    LabelInfoCantSetSecurity = new QLabel;
    LabelInfoCantSetSecurity->setWordWrap(true);
    LinkLabelFileNameEditable = new QLabel;
    auto* secure = new QGridLayout(TabShSecure);
    LabelSecureVisible = labelFor(rsFeLabelVisible, EditSecureVisible);
    LabelSecureEditable = labelFor(rsFeLabelEditable, EditSecureEditable);
    secure->addWidget(LabelSecureVisible, 0, 0, 1, 2);
    secure->addWidget(EditSecureVisible, 1, 0);
    secure->addWidget(BtnSecureVisible, 1, 1);
    secure->addWidget(LabelSecureEditable, 2, 0, 1, 2);
    secure->addWidget(EditSecureEditable, 3, 0);
    secure->addWidget(BtnSecureEditable, 3, 1);
    secure->addWidget(LabelInfoCantSetSecurity, 4, 0, 1, 2);
    secure->addWidget(LinkLabelFileNameEditable, 5, 0, 1, 2);
    secure->setRowStretch(6, 1);

    // The order of the pages is fixed: InitCaptions names them by index 0 to 3, and takeEdits and
    // showState cast the index to and from TFieldEditorPage. Moving or inserting a page means
    // changing these places and the enumeration together.
    PageControl->addTab(TabShView, QString());
    PageControl->addTab(TabShField, QString());
    PageControl->addTab(TabShFieldValues, QString());
    PageControl->addTab(TabShSecure, QString());

    BtnClose = new QPushButton;
    BtnDevFieldSize = new QPushButton;
    BtnHelp = new QPushButton;

    auto* listHead = new QHBoxLayout;
    listHead->addWidget(LabelFieldList);
    listHead->addWidget(BtnSearchField);
    listHead->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(listHead);
    left->addWidget(ListBoxFields);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{BtnNew, BtnDelete, BtnDoChanges, BtnAbortChanges, BtnDbLogin})
        buttons->addWidget(w);
    auto* right = new QVBoxLayout;
    right->addLayout(buttons);
    right->addWidget(PageControl);
    auto* main = new QHBoxLayout;
    main->addLayout(left);
    main->addLayout(right, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BtnDevFieldSize);
    bottom->addStretch();
    bottom->addWidget(BtnHelp);
    bottom->addWidget(BtnClose);
    auto* all = new QVBoxLayout(this);
    all->addLayout(main);
    all->addLayout(bottom);
    // A dialog of fixed size, centred on the window it pops up over.
    all->setSizeConstraint(QLayout::SetFixedSize);

    InitCaptions();
    const TConfiguration* config = Configuration();
    // Without a configuration the lists drop down with 20 entries.
    const int dropDownCount = config ? config->DropDownCount : 20;
    ComboBoxStyle->setMaxVisibleItems(dropDownCount);
    ComboboxFieldType->setMaxVisibleItems(dropDownCount);
    // Filled before the signals are connected, because adding the first entry already changes the
    // current index. The position of an entry is the typeIndex the editor works with.
    ComboboxFieldType->addItems(TFieldEditor::TypeEntries());
    PageControl->setCurrentIndex(0);

    SetHelpContext(BtnHelp, kHelpEditor);
    InstallContextHelp(this);
    SetHelpContext(LinkLabelFileNameEditable, kHelpFileNameEditable);

    // Row -1 is reported when the list is emptied or nothing is chosen, and it selects no field.
    connect(ListBoxFields, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_showing && row >= 0)
            run([this, row] { m_editor.ListBoxFieldsClick(row); });
    });
    connect(ComboboxFieldType, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!m_showing)
            run([this] { m_editor.ComboboxFieldTypeChange(); });
    });
    // Makes the slot for one property. The outer lambda runs now and stores the property; the
    // inner one runs at each signal and passes it to the editor, unless showState is just writing.
    const auto prop = [this](TFieldProp which) {
        return [this, which] {
            if (!m_showing)
                run([this, which] { m_editor.FieldPropChange(which); });
        };
    };
    // textEdited is raised by typing and not by setText, unlike the index signal of the combo
    // boxes and textChanged of the memo, which depend on the m_showing test.
    connect(EditFieldCaption, &QLineEdit::textEdited, this, prop(TFieldProp::Caption));
    connect(ComboBoxStyle, qOverload<int>(&QComboBox::currentIndexChanged), this, prop(TFieldProp::Style));
    connect(CBMultiSelect, &QCheckBox::clicked, this, prop(TFieldProp::MultiSelect));
    // These four boxes need no treatment of their own, so they report the same property. The
    // editor finds the changed value in the structure that takeEdits filled.
    for (QCheckBox* box : {CBUpdChoiceList, CBGlobalList, CBSearchMenu, CBStyleEx})
        connect(box, &QCheckBox::clicked, this, prop(TFieldProp::Option));
    connect(CBNotAllowEmpty, &QCheckBox::clicked, this, [this] {
        if (!m_showing)
            run([this] { m_editor.CBNotAllowEmptyClick(); });
    });
    connect(CBUniqueValue, &QCheckBox::clicked, this, prop(TFieldProp::UniqueValue));
    connect(EditFormatEx, &QLineEdit::textEdited, this, prop(TFieldProp::Format));
    connect(EditFieldName, &QLineEdit::textEdited, this, prop(TFieldProp::Name));
    connect(EditFieldSize, &QLineEdit::textEdited, this, prop(TFieldProp::Size));
    connect(MemoComment, &QPlainTextEdit::textChanged, this, prop(TFieldProp::Comment));
    // Both default values report one property; which of them was changed can be seen from the
    // structure alone.
    connect(EditValueNew, &QLineEdit::textEdited, this, prop(TFieldProp::DefaultValue));
    connect(EditValueEdit, &QLineEdit::textEdited, this, prop(TFieldProp::DefaultValue));
    // Clicks on the buttons come from the user and not from showState, so no m_showing test is
    // needed.
    connect(BtnNew, &QToolButton::clicked, this, [this] { run([this] { m_editor.BtnNewClick(); }); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { run([this] { m_editor.BtnDeleteClick(); }); });
    connect(BtnDoChanges, &QPushButton::clicked, this, [this] { run([this] { m_editor.BtnDoChangesClick(); }); });
    connect(BtnAbortChanges, &QPushButton::clicked, this, [this] { run([this] { m_editor.BtnAbortChangesClick(); }); });
    // The visibility dialog pops up over this form even when its page was never shown.
    connect(BtnSecureVisible, &QToolButton::clicked, this, [this] {
        run([this] {
            m_editor.TabShSecureShow(this);
            m_editor.EditSecureVisibleButtonClick();
        });
    });
    connect(BtnSecureEditable, &QToolButton::clicked, this, [this] {
        run([this] {
            m_editor.TabShSecureShow(this);
            m_editor.EditSecureEditableButtonClick();
        });
    });
    // False starts a new search, true continues with the next match.
    connect(BtnSearchField, &QToolButton::clicked, this, [this] { run([this] { m_editor.SearchField(false); }); });
    // The shortcut works because the action is added to the form below, although it appears in no
    // menu.
    ActSearchField = new QAction(this);
    ActSearchField->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    ActSearchField->setShortcutContext(Qt::WindowShortcut);
    connect(ActSearchField, &QAction::triggered, this, [this] { run([this] { m_editor.SearchField(false); }); });
    ActSearchFieldNext = new QAction(this);
    ActSearchFieldNext->setShortcut(QKeySequence(Qt::Key_F3));
    ActSearchFieldNext->setShortcutContext(Qt::WindowShortcut);
    connect(ActSearchFieldNext, &QAction::triggered, this, [this] { run([this] { m_editor.SearchField(true); }); });
    addAction(ActSearchField);
    addAction(ActSearchFieldNext);
    connect(BtnDbLogin, &QPushButton::clicked, this, [this] { run([this] { m_editor.BtnDbLoginClick(); }); });
    connect(BtnDevFieldSize, &QPushButton::clicked, this, [this] { run([this] { m_editor.BtnDevFieldSizeClick(); }); });
    // Only the visibility dialog is made here: a full refresh would put the page back to the
    // one the logic last knew.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl->widget(index) != TabShSecure)
            return;
        // This slot bypasses run and therefore has to catch exceptions itself.
        try {
            m_editor.TabShSecureShow(this);
        } catch (const std::exception&) {
            ShowCaughtException();
        }
    });
    // A read-only line edit ignores pasting and copies only its selected text, so the form takes
    // Ctrl+C and Ctrl+V over.
    EditSecureVisible->installEventFilter(this);
    EditSecureEditable->installEventFilter(this);
    connect(PopupMenuNewField, &QMenu::aboutToShow, this, &TFormEditFields::PopupMenuNewFieldPopup);
    connect(BtnFieldSizeInfo, &QToolButton::clicked, this,
            [this] { run([this] { m_editor.ReportStoredLength(EditFieldName->text(), {}, -1); }); });
    // Cutting sets the text, which raises textChanged again. The second pass ends the chain: a
    // pasted text of 300 characters becomes 254, and 254 is not greater than the limit.
    connect(MemoComment, &QPlainTextEdit::textChanged, this, [this] {
        if (MemoComment->toPlainText().size() > kMaxCommentLength)
            MemoComment->setPlainText(MemoComment->toPlainText().left(kMaxCommentLength));
    });
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpEditor); });
    connect(LinkLabelFileNameEditable, &QLabel::linkActivated, this, [] { ShowHelpContext(kHelpFileNameEditable); });
    // Leads to this class's reject, the same method Escape calls, so both ask the editor before
    // closing.
    connect(BtnClose, &QPushButton::clicked, this, &TFormEditFields::reject);
}

// Sets the texts and builds the menu of new fields. To be called once, after the pages were added:
// a second call would append the menu entries again, and setTabText has no effect on a page that
// does not exist.
void TFormEditFields::InitCaptions()
{
    LabelFieldList->setText(LoadResString(rsFeLabelFieldList));
    ListBoxFields->setToolTip(LoadResString(rsFeHintFieldList));
    BtnSearchField->setToolTip(SafeFormat(LoadResString(rsFeSearch), {LoadResString(rsFeDatabaseField)}) +
                               QStringLiteral(" Ctrl+F (") + LoadResString(rsFeFindNext) + QStringLiteral(" F3)"));
    BtnNew->setText(LoadResString(rsFeNew));
    BtnNew->setToolTip(LoadResString(rsFeHintNew));
    // The same action as a click on the button's face, offered again as the menu's default entry.
    QAction* newItem = PopupMenuNewField->addAction(LoadResString(rsFeNew));
    PopupMenuNewField->setDefaultAction(newItem);
    connect(newItem, &QAction::triggered, this, [this] { run([this] { m_editor.BtnNewClick(); }); });
    PopupMenuNewField->setToolTipsVisible(true);
    // Menus and entries are created in the order of the editor's groups and items.
    // PopupMenuNewFieldPopup later matches them by position, so this order must not be changed
    // here alone.
    for (const TAutoFieldGroup& group : TFieldEditor::AutoFieldGroups()) {
        QMenu* submenu = PopupMenuNewField->addMenu(LoadResString(*group.caption));
        submenu->setObjectName(QLatin1String(group.component));
        submenu->setToolTipsVisible(true);
        for (const TAutoFieldItem& item : group.items) {
            QAction* action = submenu->addAction(TFieldEditor::AutoFieldCaption(item));
            action->setObjectName(QLatin1String(item.component));
            // The editor recognises the chosen field by the caption of its entry, so the text of
            // the action must stay as AutoFieldCaption delivered it.
            connect(action, &QAction::triggered, this,
                    [this, action] { run([this, action] { m_editor.MNewAutoFieldClick(action->text()); }); });
        }
        // Separator and help follow the fields, which keeps entry i of the submenu equal to item i
        // of the group.
        if (group.helpItem) {
            submenu->addSeparator();
            QAction* help = submenu->addAction(LoadResString(rsFeHelp));
            help->setToolTip(LoadResString(rsFeHintHelp));
            connect(help, &QAction::triggered, this, [] { ShowHelpContext(kHelpAutoFields); });
        }
        AutoFieldMenus.push_back(submenu);
    }
    BtnDelete->setText(LoadResString(rsFeDelete) + QStringLiteral("..."));
    BtnDelete->setToolTip(LoadResString(rsFeHintDelete));
    BtnDoChanges->setText(LoadResString(rsFeDoChanges));
    BtnDoChanges->setToolTip(LoadResString(rsFeHintDoChanges));
    BtnAbortChanges->setText(LoadResString(rsFeAbortChanges));
    BtnAbortChanges->setToolTip(LoadResString(rsFeHintAbortChanges));
    BtnDbLogin->setText(LoadResString(rsFeDbLogin));
    BtnDbLogin->setToolTip(LoadResString(rsFeHintDbLogin));
    PageControl->setTabText(0, LoadResString(rsFePageView));
    EditFieldCaption->setToolTip(LoadResString(rsFeHintCaption));
    ComboBoxStyle->setToolTip(LoadResString(rsFeHintStyle));
    CBMultiSelect->setText(LoadResString(rsFeMultiSelect));
    CBMultiSelect->setToolTip(LoadResString(rsFeHintMultiSelect));
    CBUpdChoiceList->setText(LoadResString(rsFeUpdChoiceList));
    CBUpdChoiceList->setToolTip(LoadResString(rsFeHintUpdChoiceList));
    CBGlobalList->setText(LoadResString(rsFeGlobalList));
    CBGlobalList->setToolTip(LoadResString(rsFeHintGlobalList));
    CBSearchMenu->setText(LoadResString(rsFeSearchMenu));
    CBSearchMenu->setToolTip(LoadResString(rsFeHintSearchMenu));
    CBNotAllowEmpty->setText(LoadResString(rsFeNotAllowEmpty));
    CBUniqueValue->setText(LoadResString(rsFeUniqueValue));
    CBUniqueValue->setToolTip(LoadResString(rsFeHintUniqueValue));
    PageControl->setTabText(1, LoadResString(rsFePageField));
    EditFieldName->setToolTip(LoadResString(rsFeHintName));
    ComboboxFieldType->setToolTip(LoadResString(rsFeHintType));
    EditFieldSize->setToolTip(LoadResString(rsFeHintSize));
    BtnFieldSizeInfo->setText(QStringLiteral("i"));
    BtnFieldSizeInfo->setToolTip(LoadResString(rsFeInformation));
    MemoComment->setToolTip(LoadResString(rsFeHintComment));
    PageControl->setTabText(2, LoadResString(rsFePageValues));
    SetupInfoLabel(LabelInfoCantSetFieldValues, kInfoLabelWidth, LoadResString(rsFeCantSetValues));
    PageControl->setTabText(3, LoadResString(rsFePageSecure));
    BtnSecureVisible->setText(QStringLiteral("…"));
    BtnSecureVisible->setToolTip(LoadResString(rsFeHintSecure));
    BtnSecureEditable->setText(QStringLiteral("…"));
    BtnSecureEditable->setToolTip(LoadResString(rsFeHintSecure));
    // Gives "Siehe auch: Einstellungen | Dokument" with the part after the colon as a link. The
    // target "#" is a dummy: linkActivated opens the help page, whatever the target is.
    LinkLabelFileNameEditable->setText(SafeFormat(QStringLiteral("%s: <a href=\"#\">%s | %s</a>"),
                                                  {LoadResString(rsFeSeeAlso), LoadResString(rsFeSettings),
                                                   LoadResString(rsFeDocument)}));
    BtnClose->setText(LoadResString(rsFeClose));
    BtnClose->setToolTip(LoadResString(rsFeHintClose));
    BtnDevFieldSize->setText(LoadResString(rsFeDevFieldSize));
    BtnHelp->setText(LoadResString(rsFeHelp));
    BtnHelp->setToolTip(LoadResString(rsFeHintHelp));
}

// The frame around an editor method: widgets into the structure, the method, an error message if
// it raised, closing if the editor asks for it, and the structure back into the widgets. A new
// handler that reads or changes Controls() should be started through it, or it works on old values
// and its result stays invisible.
template <typename F>
void TFormEditFields::run(F handler)
{
    // Before the handler, so that it sees what is on the screen, including edits that raised no
    // signal of their own.
    takeEdits();
    // The destructor writes the state back on every way out of run, after the error message and
    // after a close. Even a failed action thus leaves the widgets showing what the editor holds.
    struct Show {
        TFormEditFields* form;
        ~Show() { form->showState(); }
    } show{this};
    try {
        handler();
    } catch (const std::exception&) {
        ShowCaughtException();
    }
    // The editor can demand the end of the dialog, for instance while the form is just being
    // shown. m_closed is set before done, so a close event that follows is accepted without a
    // question and without a second FormClose.
    if (m_editor.CloseRequested() && !m_closed) {
        m_closed = true;
        m_editor.FormClose();
        done(QDialog::Rejected);
    }
}

// Takes values only. Whether a control is enabled or visible is the editor's decision and is left
// alone, which is why just the checked part of the box states is written.
void TFormEditFields::takeEdits()
{
    TFieldEditorControls& c = m_editor.Controls();
    c.caption = EditFieldCaption->text();
    c.styleIndex = ComboBoxStyle->currentIndex();
    c.multiSelect.checked = CBMultiSelect->isChecked();
    c.updChoiceList.checked = CBUpdChoiceList->isChecked();
    c.globalList.checked = CBGlobalList->isChecked();
    c.format = EditFormatEx->text();
    c.searchMenu.checked = CBSearchMenu->isChecked();
    c.notAllowEmpty.checked = CBNotAllowEmpty->isChecked();
    c.styleEx.checked = CBStyleEx->isChecked();
    c.uniqueValue.checked = CBUniqueValue->isChecked();
    c.name = EditFieldName->text();
    c.typeIndex = ComboboxFieldType->currentIndex();
    c.size = EditFieldSize->text();
    // Cut here too, because this can run before the slot that shortens the memo.
    c.comment = MemoComment->toPlainText().left(kMaxCommentLength);
    c.valNew = EditValueNew->text();
    c.valEdit = EditValueEdit->text();
    // Is -1 when no field is chosen; the index of an empty combo box is -1 as well.
    c.listIndex = ListBoxFields->currentRow();
    c.page = static_cast<TFieldEditorPage>(PageControl->currentIndex());
}

// Writes the whole structure into the widgets, whatever was changed. Texts and lists are replaced
// only where they differ, which spares the cursor and the scroll position. Focus and search notice
// are requests that are carried out once and then cleared.
void TFormEditFields::showState()
{
    m_showing = true;
    const TFieldEditorControls& c = m_editor.Controls();
    // The rows are compared only when the counts agree, so item(i) exists for each i. An unchanged
    // list is not rebuilt, as that would lose its scroll position.
    if (ListBoxFields->count() != c.fieldList.size() ||
        [&] {
            for (int i = 0; i < c.fieldList.size(); ++i)
                if (ListBoxFields->item(i)->text() != c.fieldList.at(i))
                    return true;
            return false;
        }()) {
        ListBoxFields->clear();
        ListBoxFields->addItems(c.fieldList);
    }
    // Comes after the rebuild, which drops the current row. m_showing keeps this from being taken
    // as a click of the user.
    ListBoxFields->setCurrentRow(c.listIndex);
    if (c.listIndex < 0)
        ListBoxFields->clearSelection();

    setTextKeepCursor(EditFieldCaption, c.caption);
    // The offered styles can change with the state of the editor, so the entries on screen are
    // compared with the wanted ones and replaced as a whole.
    QStringList shown;
    for (int i = 0; i < ComboBoxStyle->count(); ++i)
        shown << ComboBoxStyle->itemText(i);
    if (shown != c.styles) {
        ComboBoxStyle->clear();
        ComboBoxStyle->addItems(c.styles);
    }
    // Only now, since clear() has reset the index and the new index refers to the new entries.
    ComboBoxStyle->setCurrentIndex(c.styleIndex);
    SetHelpContext(ComboBoxStyle, c.styleHelpContext);
    SetHelpContext(LabelStyle, c.styleHelpContext);
    setChecked(CBMultiSelect, c.multiSelect);
    setChecked(CBUpdChoiceList, c.updChoiceList);
    setChecked(CBGlobalList, c.globalList);
    setChecked(CBSearchMenu, c.searchMenu);
    setChecked(CBNotAllowEmpty, c.notAllowEmpty);
    setChecked(CBStyleEx, c.styleEx);
    CBStyleEx->setText(c.styleExCaption);
    CBStyleEx->setToolTip(c.styleExHint);
    setChecked(CBUniqueValue, c.uniqueValue);
    setTextKeepCursor(EditFormatEx, c.format);
    EditFormatEx->setEnabled(c.formatEnabled);
    LabelFormatEx->setEnabled(c.formatEnabled);
    EditFormatEx->setToolTip(c.formatHint);
    LabelFormatEx->setToolTip(c.formatHint);
    SetHelpContext(EditFormatEx, c.formatHelpContext);
    SetHelpContext(LabelFormatEx, c.formatHelpContext);

    // The comment, its label and the size (which follows the type) stay as they are.
    for (QWidget* w : TabShField->findChildren<QWidget*>())
        if (w != MemoComment && w != LabelComment && w != EditFieldSize && w != LabelFieldSize &&
            w != BtnFieldSizeInfo && w != LabelInfoDefaultField)
            w->setEnabled(c.propertiesEnabled);
    setTextKeepCursor(EditFieldName, c.name);
    ComboboxFieldType->setCurrentIndex(c.typeIndex);
    setTextKeepCursor(EditFieldSize, c.size);
    // The size has a flag of its own, so it can be locked while the other properties are open. Its
    // label and info button follow it.
    EditFieldSize->setEnabled(c.sizeEnabled);
    LabelFieldSize->setEnabled(c.sizeEnabled);
    BtnFieldSizeInfo->setEnabled(c.sizeEnabled);
    // setPlainText puts the cursor at the start and empties the undo history, so an equal text is
    // not set again.
    if (MemoComment->toPlainText() != c.comment)
        MemoComment->setPlainText(c.comment);
    // The note is set up anew only when it changed; blanks around the text on the label do not
    // count as a change.
    if (LabelInfoDefaultField->text().trimmed() != c.infoDefaultField)
        SetupInfoLabel(LabelInfoDefaultField, kInfoLabelWidth, c.infoDefaultField);

    setTextKeepCursor(EditValueNew, c.valNew);
    setTextKeepCursor(EditValueEdit, c.valEdit);
    EditValueNew->setEnabled(c.defaultsEnabled);
    EditValueEdit->setEnabled(c.defaultsEnabled);
    LabelInfoCantSetFieldValues->setVisible(c.cantSetFieldValuesVisible);

    // Nobody types in these read-only boxes, so there is no cursor to keep.
    EditSecureVisible->setText(c.secureVisible);
    EditSecureEditable->setText(c.secureEditable);
    BtnSecureVisible->setEnabled(c.secureVisibleEnabled);
    BtnSecureEditable->setEnabled(c.secureEditableEnabled);
    // The labels follow the settable flags and the buttons the enabled flags, so a label can
    // differ from its button.
    LabelSecureVisible->setEnabled(c.secureVisibleSettable);
    LabelSecureEditable->setEnabled(c.secureEditableSettable);
    if (LabelInfoCantSetSecurity->text().trimmed() != c.infoCantSetSecurity)
        SetupInfoLabel(LabelInfoCantSetSecurity, kInfoLabelWidth, c.infoCantSetSecurity);
    LinkLabelFileNameEditable->setVisible(c.linkFileNameEditableVisible);

    BtnDelete->setEnabled(c.deleteEnabled);
    // Saving and discarding are possible exactly while changes are pending, and searching exactly
    // while none are. The two actions are switched along with the search button, as Ctrl+F and F3
    // would still work otherwise.
    BtnDoChanges->setEnabled(c.changesPending);
    BtnAbortChanges->setEnabled(c.changesPending);
    BtnSearchField->setEnabled(!c.changesPending);
    ActSearchField->setEnabled(!c.changesPending);
    ActSearchFieldNext->setEnabled(!c.changesPending);
    BtnDbLogin->setVisible(c.dbLoginVisible);
    BtnDevFieldSize->setVisible(c.devFieldSizeVisible);

    // A change of page raises currentChanged, whose slot does not look at m_showing. If the editor
    // leads to the security page, its preparation therefore runs from here.
    PageControl->setCurrentIndex(static_cast<int>(c.page));
    QLineEdit* focus = nullptr;
    switch (c.focus) {
    case TFieldEditorControl::None: break;
    case TFieldEditorControl::Caption: focus = EditFieldCaption; break;
    case TFieldEditorControl::Name: focus = EditFieldName; break;
    case TFieldEditorControl::Size: focus = EditFieldSize; break;
    case TFieldEditorControl::ValueEdit: focus = EditValueEdit; break;
    case TFieldEditorControl::Format: focus = EditFormatEx; break;
    // A combo box has no text to mark, so it gets the focus directly and leaves the pointer null.
    case TFieldEditorControl::Type: ComboboxFieldType->setFocus(); break;
    }
    if (focus) {
        // The whole text is marked, so that typing replaces the value the editor objects to or
        // expects.
        focus->setFocus();
        focus->selectAll();
    }
    // Cleared at once, or each later refresh would pull the focus back to this box.
    m_editor.Controls().focus = TFieldEditorControl::None;
    if (!c.searchNotFound.isEmpty()) {
        // A notice at the search button's lower right corner.
        QToolTip::showText(BtnSearchField->mapToGlobal(BtnSearchField->rect().bottomRight()), c.searchNotFound,
                           BtnSearchField, {}, kNotFoundMilliseconds);
        // Shown once; the next refresh would otherwise bring the notice up again.
        m_editor.Controls().searchNotFound.clear();
    }
    m_showing = false;
}

// Brings the menu up to date just before it opens. Groups and entries are matched by position with
// those InitCaptions made, and the loops end at the shorter side, so a difference in number cannot
// reach beyond either list.
void TFormEditFields::PopupMenuNewFieldPopup()
{
    const std::vector<TAutoFieldGroupState> states = m_editor.PopupMenuNewFieldPopup();
    for (size_t g = 0; g < states.size() && g < AutoFieldMenus.size(); ++g) {
        QMenu* submenu = AutoFieldMenus.at(g);
        // A submenu is switched as a whole through the action that represents it in the parent
        // menu.
        submenu->menuAction()->setEnabled(states.at(g).enabled);
        const QList<QAction*> actions = submenu->actions();
        // Ends with the items, so separator and help are left alone: with three items, actions 0
        // to 2 are updated, while 3 is the separator and 4 the help.
        for (size_t i = 0; i < states.at(g).items.size() && i < static_cast<size_t>(actions.size()); ++i) {
            QAction* action = actions.at(static_cast<qsizetype>(i));
            action->setEnabled(states.at(g).items.at(i).enabled);
            action->setToolTip(states.at(g).items.at(i).hint);
            action->setStatusTip(states.at(g).items.at(i).hint);
        }
    }
}

bool TFormEditFields::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == EditSecureVisible || watched == EditSecureEditable) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool visibility = watched == EditSecureVisible;
        // The modifiers must be Ctrl alone; Ctrl+Shift+C, for example, goes on to the box.
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_C) {
            // The editor supplies the text for the clipboard, in place of the characters marked in
            // the box. Nothing on the form changes, so run is not needed.
            QGuiApplication::clipboard()->setText(m_editor.SecureSettingClipboardText(visibility));
            return true;
        }
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_V) {
            const QString text = QGuiApplication::clipboard()->text();
            // The clipboard is read before the editor starts, and the lambda keeps its own copy.
            // Through run, a text the editor refuses with an exception ends in a message, and an
            // accepted one appears in the box.
            run([this, visibility, text] { m_editor.PasteSecureSetting(visibility, text); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormEditFields::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown several times, for example after being minimised. Loading settings and
    // fields again would throw away the user's place and unsaved input.
    if (m_firstShow) {
        m_firstShow = false;
        LoadFormSettingsSafe(this);
        m_closed = false;
        // Goes through run, so the first state of the editor reaches the widgets, and a request to
        // close made at this point is obeyed at once.
        run([this] { m_editor.FormShow(); });
    }
}

// Asks the editor whether the dialog may close, and tells it when it does. It repeats the steps of
// run instead of using it, because the answer is needed here and the caller does the closing.
bool TFormEditFields::closeQuery()
{
    takeEdits();
    // Stays false when the editor raises, so a failed save keeps the dialog open with the input in
    // it.
    bool mayClose = false;
    try {
        mayClose = m_editor.FormCloseQuery();
    } catch (const std::exception& e) {
        ShowErrorMessage(ErrorMessageOf(e));
    }
    // The question may have saved, discarded or complained, so the widgets are refreshed whatever
    // the answer was.
    showState();
    if (mayClose && !m_closed) {
        m_closed = true;
        m_editor.FormClose();
    }
    return mayClose;
}

// Reached by the window's close button. A dialog already closed by another way is accepted without
// asking again. The base class is not called, as its version would go through reject and ask a
// second time.
void TFormEditFields::closeEvent(QCloseEvent* event)
{
    if (m_closed || closeQuery())
        event->accept();
    else
        event->ignore();
}

void TFormEditFields::reject()
{
    // No question is asked when the dialog is closed already or the editor itself wants the end.
    // In the second case FormClose is still due and is made up for here.
    if (m_closed || m_editor.CloseRequested()) {
        if (!m_closed) {
            m_closed = true;
            m_editor.FormClose();
        }
        QDialog::reject();
        return;
    }
    // closeQuery has called FormClose and set m_closed by the time it returns true, so only the
    // dialog itself is left to close. On false the dialog stays open.
    if (closeQuery())
        QDialog::reject();
}

}  // namespace zv
