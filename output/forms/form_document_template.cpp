/*
 * Edits one document template in a dialog of three pages: general data, default field values and
 * macro commands. The form only moves values between its controls and a TDocumentTemplateInput;
 * loading, checking and storing are left to m_logic. NewTemplate or OpenTemplate has to fill the
 * controls before the dialog is shown. From then on changes to the general data run through
 * PropertyChange, which decides whether OK is enabled, and BtnOkClick hands the collected input to
 * m_logic and closes only when it was stored. Help buttons carry their topic number in a dynamic
 * property, so one handler serves them all.
 */
#include "output/forms/form_document_template.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "output/templates/template_option_frames.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDocTplTabMain, "A&llgemein");
ZV_RESTEXT(rsDocTplName, "&Bezeichnung");
ZV_RESTEXT(rsDocTplNameHint, "Bezeichnung der Dokumentvorlage");
ZV_RESTEXT(rsDocTplDocType, "Dokumenttyp");
ZV_RESTEXT(rsDocTplTemplateFile, "&Vorlagedatei");
ZV_RESTEXT(rsDocTplBrowseHint, "Durchsuchen...");
ZV_RESTEXT(rsDocTplVisibility, "Sichtbarkeit");
ZV_RESTEXT(rsDocTplShowDialog, "Eigenschaftendialog öffnen");
ZV_RESTEXT(rsDocTplShowDialogHint, "Ermöglicht die Eingabe von Dokumentattributen (Name, Projekt u.a.)");
ZV_RESTEXT(rsDocTplTabFields, "&Feldwerte");
ZV_RESTEXT(rsDocTplFieldsHint, "Feste Werte oder Makrovariablen für Datenfelder");
ZV_RESTEXT(rsDocTplTabMacro, "Makros");
ZV_RESTEXT(rsDocTplMacros, "Optionale Makrobefehle");
ZV_RESTEXT(rsDocTplMacrosHint, "Makros ermöglichen automatisierte Bearbeitungen der importierten Dokumente");
ZV_RESTEXT(rsDocTplBeforeAppend, "Vor &Hinzufügen");
ZV_RESTEXT(rsDocTplBeforeAppendHint, "Ausführung, bevor der neue Datensatz hinzugefügt wird");
ZV_RESTEXT(rsDocTplAfterAppend, "Nach Hin&zufügen");
ZV_RESTEXT(rsDocTplAfterAppendHint, "Ausführung, nachdem der neue Datensatz hinzugefügt wird");
ZV_RESTEXT(rsDocTplBeforePost, "Vor &Speichern");
ZV_RESTEXT(rsDocTplBeforePostHint, "Ausführung, bevor der neue Datensatz gespeichert wird");
ZV_RESTEXT(rsDocTplAfterPost, "Nach S&peichern");
ZV_RESTEXT(rsDocTplAfterPostHint, "Ausführung nach dem Speichern des neuen Datensatzes");
ZV_RESTEXT(rsDocTplMacroHelp, "&Makro");
ZV_RESTEXT(rsDocTplMacroHelpHint, "Hilfe Makrovariablen");
ZV_RESTEXT(rsDocTplHelp, "&Hilfe");
ZV_RESTEXT(rsDocTplHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsDocTplOk, "&OK");
ZV_RESTEXT(rsDocTplOkHint, "Änderungen speichern und Fenster schließen");
ZV_RESTEXT(rsDocTplCancel, "&Abbrechen");
ZV_RESTEXT(rsDocTplCancelHint, "Änderungen verwerfen und Fenster schließen");

// Name of the dynamic property that holds a button's help topic; LocalizeControls and
// PageControlChange write it and Tag reads it.
const char* const kTag = "Tag";
// Limit that newEdit gives each edit; the constructor raises it again for the two read-only ones.
constexpr int kMaxTextLength = 255;
constexpr int kMacroHelp = 20201;
constexpr int kMacroOverviewHelp = 21009;
constexpr int kMacrosLabelHelp = 4718;

// The label and its edit of one macro, with the hint on both and the help topic.
struct MacroEdit {
    // Pointers to members let one static table serve every instance: the constructor stores the
    // new widgets through them and LocalizeControls reaches the same widgets again.
    QLabel* TFormDocumentTemplate::*label;
    QLineEdit* TFormDocumentTemplate::*edit;
    // Only a reference to the text resource is kept, and LoadResString resolves it when the labels
    // are set, not when the table is built.
    const ResText& caption;
    const ResText& hint;
    int helpContext;
};

// The order of the entries is the order of the rows on the macro page. A new entry gets its label,
// edit, texts and help topic from the loops, but still needs its object name, its line in
// showInput and its line in Input.
const MacroEdit kMacroEdits[] = {
    {&TFormDocumentTemplate::LabelMacroBeforeAppend, &TFormDocumentTemplate::EditMacroBeforeAppend,
     rsDocTplBeforeAppend, rsDocTplBeforeAppendHint, 17016},
    {&TFormDocumentTemplate::LabelMacroAfterAppend, &TFormDocumentTemplate::EditMacroAfterAppend,
     rsDocTplAfterAppend, rsDocTplAfterAppendHint, 21022},
    {&TFormDocumentTemplate::LabelMacroBeforePost, &TFormDocumentTemplate::EditMacroBeforePost,
     rsDocTplBeforePost, rsDocTplBeforePostHint, 21014},
    {&TFormDocumentTemplate::LabelMacroAfterPost, &TFormDocumentTemplate::EditMacroAfterPost,
     rsDocTplAfterPost, rsDocTplAfterPostHint, 21015},
};

QLineEdit* newEdit(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(kMaxTextLength);
    edit->setReadOnly(readOnly);
    return edit;
}

QToolButton* newBrowseButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QStringLiteral("..."));
    return button;
}

}  // namespace

TFormDocumentTemplate::TFormDocumentTemplate(TArchiveDB& archive, QWidget* parent)
    : QDialog(parent), m_logic(archive)
{
    setObjectName(QStringLiteral("FormDocumentTemplate"));
    FFirstShow = true;
    PrepareForm(this);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabShMain = new QWidget(PageControl);
    TabShMain->setObjectName(QStringLiteral("TabShMain"));
    TabShDefaultFields = new QWidget(PageControl);
    TabShDefaultFields->setObjectName(QStringLiteral("TabShDefaultFields"));
    TabShMacro = new QWidget(PageControl);
    TabShMacro->setObjectName(QStringLiteral("TabShMacro"));
    // The page order is fixed by position: LocalizeControls sets the titles by the indexes 0 to 2,
    // and showEvent returns to index 0. The titles stay empty until LocalizeControls runs.
    PageControl->addTab(TabShMain, QString());
    PageControl->addTab(TabShDefaultFields, QString());
    PageControl->addTab(TabShMacro, QString());

    LabelName = new QLabel(TabShMain);
    EditName = newEdit(TabShMain, "EditName");
    LabelApplname = new QLabel(TabShMain);
    ImageComboxApplname = new QComboBox(TabShMain);
    ImageComboxApplname->setObjectName(QStringLiteral("ImageComboxApplname"));
    // The filter lets the Delete key remove the selection, which a box that is not editable offers
    // no other way to do.
    ImageComboxApplname->installEventFilter(this);
    LabelTemplateFile = new QLabel(TabShMain);
    LabelTemplateFile->setObjectName(QStringLiteral("LabelTemplateFile"));
    // Read-only, so the path changes only through the browse button or the Delete key handled in
    // eventFilter.
    EditTemplateFile = newEdit(TabShMain, "EditTemplateFile", true);
    // QLineEdit cuts text to its maximum length even when code sets it. With the 255 from newEdit
    // a longer path would be shortened on loading and then stored that way.
    EditTemplateFile->setMaxLength(32767);
    EditTemplateFile->installEventFilter(this);
    BtnTemplateFile = newBrowseButton(TabShMain, "BtnTemplateFile");
    LabelSecureVisible = new QLabel(TabShMain);
    EditSecureVisible = newEdit(TabShMain, "EditSecureVisible", true);
    // The same limit is lifted here, because a visibility setting of more than 255 characters
    // would otherwise lose its end.
    EditSecureVisible->setMaxLength(32767);
    BtnSecureVisible = newBrowseButton(TabShMain, "BtnSecureVisible");
    CBShowDialog = new QCheckBox(TabShMain);
    CBShowDialog->setObjectName(QStringLiteral("CBShowDialog"));
    // The buddy receives the focus when the accelerator in the label's text is pressed.
    LabelName->setBuddy(EditName);
    LabelApplname->setBuddy(ImageComboxApplname);
    LabelTemplateFile->setBuddy(EditTemplateFile);
    LabelSecureVisible->setBuddy(EditSecureVisible);
    auto* main = new QGridLayout(TabShMain);
    main->addWidget(LabelName, 0, 0);
    main->addWidget(EditName, 0, 1, 1, 2);
    main->addWidget(LabelApplname, 1, 0);
    main->addWidget(ImageComboxApplname, 1, 1, 1, 2);
    main->addWidget(LabelTemplateFile, 2, 0);
    main->addWidget(EditTemplateFile, 2, 1);
    main->addWidget(BtnTemplateFile, 2, 2);
    main->addWidget(LabelSecureVisible, 3, 0);
    main->addWidget(EditSecureVisible, 3, 1);
    main->addWidget(BtnSecureVisible, 3, 2);
    main->addWidget(CBShowDialog, 4, 1, 1, 2);
    main->setRowStretch(5, 1);

    auto* fields = new QVBoxLayout(TabShDefaultFields);
    // The factory may return no frame. Then a plain list shows the fields without editing, and the
    // methods that touch the fields test m_frame to choose between the two.
    m_frame = CreateDefaultFieldsFrame(TabShDefaultFields, archive);
    if (m_frame) {
        fields->addWidget(m_frame->Widget());
    } else {
        ListDefaultFields = new QListWidget(TabShDefaultFields);
        ListDefaultFields->setObjectName(QStringLiteral("ListDefaultFields"));
        ListDefaultFields->setSelectionMode(QAbstractItemView::NoSelection);
        fields->addWidget(ListDefaultFields);
    }

    LabelMacros = new QLabel(TabShMacro);
    LabelMacros->setObjectName(QStringLiteral("LabelMacros"));
    auto* macros = new QGridLayout(TabShMacro);
    macros->addWidget(LabelMacros, 0, 0, 1, 2);
    // Row 0 holds the heading, so the macros start at 1. After the four entries row is 5, which
    // takes the help buttons, and row 6 takes the spare height.
    int row = 1;
    for (const MacroEdit& m : kMacroEdits) {
        QLabel* label = new QLabel(TabShMacro);
        // The table holds no object names, so the edits are created with an empty one and named
        // after the loop.
        QLineEdit* edit = newEdit(TabShMacro, "");
        this->*m.label = label;
        this->*m.edit = edit;
        label->setBuddy(edit);
        macros->addWidget(label, row, 0);
        macros->addWidget(edit, row, 1);
        ++row;
    }
    EditMacroBeforeAppend->setObjectName(QStringLiteral("EditMacroBeforeAppend"));
    EditMacroAfterAppend->setObjectName(QStringLiteral("EditMacroAfterAppend"));
    EditMacroBeforePost->setObjectName(QStringLiteral("EditMacroBeforePost"));
    EditMacroAfterPost->setObjectName(QStringLiteral("EditMacroAfterPost"));
    BtnImpMakroHelp = new QPushButton(TabShMacro);
    BtnImpMakroHelp->setObjectName(QStringLiteral("BtnImpMakroHelp"));
    BtnHelpMacroOverview = new QPushButton(TabShMacro);
    BtnHelpMacroOverview->setObjectName(QStringLiteral("BtnHelpMacroOverview"));
    auto* macroButtons = new QHBoxLayout;
    macroButtons->addStretch(1);
    macroButtons->addWidget(BtnImpMakroHelp);
    macroButtons->addWidget(BtnHelpMacroOverview);
    macros->addLayout(macroButtons, row, 0, 1, 2);
    macros->setRowStretch(row + 1, 1);

    BtnOk = new QPushButton(this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    // OK stays off until PropertyChange has judged the first input.
    BtnOk->setEnabled(false);
    BtnCancel = new QPushButton(this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnHelp = new QPushButton(this);
    BtnHelp->setObjectName(QStringLiteral("BtnHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnHelp);
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);

    LocalizeControls();
    const TConfiguration* config = Configuration();
    // Without a configuration the list shows up to 20 entries before it scrolls.
    ImageComboxApplname->setMaxVisibleItems(config ? config->DropDownCount : 20);
    // Filled before the signals are connected, so building the list does not run the change
    // handlers.
    FillDocTypes();

    // The macro edits are not connected: typing there does not evaluate OK again, and their text
    // is picked up the next time Input is called.
    connect(EditName, &QLineEdit::textChanged, this, [this] { PropertyChange(); });
    connect(EditTemplateFile, &QLineEdit::textChanged, this, [this] { PropertyChange(); });
    connect(EditSecureVisible, &QLineEdit::textChanged, this, [this] { PropertyChange(); });
    connect(CBShowDialog, &QCheckBox::toggled, this, [this] { PropertyChange(); });
    connect(ImageComboxApplname, &QComboBox::currentIndexChanged, this,
            CaughtSlot([this] { ImageComboxApplnamePropertiesChange(); }));
    connect(BtnTemplateFile, &QToolButton::clicked, this, CaughtSlot([this] { EditTemplateFilePropertiesButtonClick(); }));
    connect(BtnSecureVisible, &QToolButton::clicked, this, CaughtSlot([this] { EditSecureVisiblePropertiesButtonClick(); }));
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The button is captured by value, so each click passes its own button and the topic is looked
    // up at that moment. This matters for BtnHelp, whose topic changes with the page.
    for (QPushButton* button : {BtnHelp, BtnImpMakroHelp, BtnHelpMacroOverview})
        connect(button, &QPushButton::clicked, this, [this, button] { BtnHelpTagClick(button); });
}

TFormDocumentTemplate::~TFormDocumentTemplate()
{
    SaveFormSettings(this);
    // Released explicitly while this form is still whole, before the base class destroys its child
    // widgets.
    m_secureUserRights.reset();
}

// Sets the texts, hints and help topics of controls that already exist, so it has to run after
// they are created. The frame and the plain list are each tested, since only one of them is built.
void TFormDocumentTemplate::LocalizeControls()
{
    if (m_frame) {
        m_frame->InitializeFrame(odotDocTemplate);
        m_frame->SetLabelHint(LoadResString(rsDocTplFieldsHint));
        m_frame->SetGroupingFieldsVisible(false);
    }
    PageControl->setTabText(0, LoadResString(rsDocTplTabMain));
    PageControl->setTabText(1, LoadResString(rsDocTplTabFields));
    // This resource text has no accelerator of its own, so the mark is put in front: "Makros"
    // becomes "&Makros". The document type, visibility and dialog texts below are treated alike.
    PageControl->setTabText(2, u'&' + LoadResString(rsDocTplTabMacro));
    LabelName->setText(LoadResString(rsDocTplName));
    LabelName->setToolTip(LoadResString(rsDocTplNameHint));
    EditName->setToolTip(LoadResString(rsDocTplNameHint));
    LabelApplname->setText(u'&' + LoadResString(rsDocTplDocType));
    LabelTemplateFile->setText(LoadResString(rsDocTplTemplateFile));
    BtnTemplateFile->setToolTip(LoadResString(rsDocTplBrowseHint));
    LabelSecureVisible->setText(u'&' + LoadResString(rsDocTplVisibility));
    CBShowDialog->setText(u'&' + LoadResString(rsDocTplShowDialog));
    CBShowDialog->setToolTip(LoadResString(rsDocTplShowDialogHint));
    if (ListDefaultFields)
        ListDefaultFields->setToolTip(LoadResString(rsDocTplFieldsHint));
    LabelMacros->setText(LoadResString(rsDocTplMacros));
    LabelMacros->setToolTip(LoadResString(rsDocTplMacrosHint));
    SetHelpContext(LabelMacros, kMacrosLabelHelp);
    for (const MacroEdit& m : kMacroEdits) {
        (this->*m.label)->setText(LoadResString(m.caption));
        (this->*m.label)->setToolTip(LoadResString(m.hint));
        (this->*m.edit)->setToolTip(LoadResString(m.hint));
        SetHelpContext(this->*m.edit, m.helpContext);
    }
    BtnImpMakroHelp->setText(LoadResString(rsDocTplMacroHelp));
    BtnImpMakroHelp->setToolTip(LoadResString(rsDocTplMacroHelpHint));
    BtnImpMakroHelp->setProperty(kTag, kMacroHelp);
    BtnHelpMacroOverview->setText(LoadResString(rsDocTplHelp));
    BtnHelpMacroOverview->setToolTip(LoadResString(rsDocTplHelpHint));
    BtnHelpMacroOverview->setProperty(kTag, kMacroOverviewHelp);
    BtnOk->setText(LoadResString(rsDocTplOk));
    BtnOk->setToolTip(LoadResString(rsDocTplOkHint));
    BtnCancel->setText(LoadResString(rsDocTplCancel));
    BtnCancel->setToolTip(LoadResString(rsDocTplCancelHint));
    BtnHelp->setText(LoadResString(rsDocTplHelp));
    BtnHelp->setToolTip(LoadResString(rsDocTplHelpHint));
    // This is the topic for the general page; PageControlChange replaces it when the user moves to
    // the field page.
    BtnHelp->setProperty(kTag, kDocTemplateHelp);
    // Without the visibility dialog the stored setting stays as it is.
    BtnSecureVisible->setEnabled(SecureUserRightsFormAvailable());
}

void TFormDocumentTemplate::FillDocTypes()
{
    ImageComboxApplname->clear();
    QStringList names;
    m_logic.FillDocTypes(names, &ImageListAppl);
    for (int i = 0; i < names.size(); ++i) {
        // Pictures belong to the names by position. The list may be shorter than the names or hold
        // null images, and such a type is added without an icon.
        const QImage picture = i < ImageListAppl.size() ? ImageListAppl.at(i) : QImage();
        ImageComboxApplname->addItem(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)), names.at(i),
                                     names.at(i));
    }
    // Adding the first item to an empty box selects it, so the selection is taken back; otherwise
    // a new template would start with a type nobody chose.
    ImageComboxApplname->setCurrentIndex(-1);
}

void TFormDocumentTemplate::showInput(const TDocumentTemplateInput& input)
{
    // The input was produced by m_logic before this call, so the caption already belongs to the
    // template being shown.
    setWindowTitle(m_logic.Caption());
    EditName->setText(input.Name);
    // The match is exact and case-sensitive. A type missing from the list gives -1, which leaves
    // the box without a selection, and Input then reports an empty type.
    ImageComboxApplname->setCurrentIndex(input.ApplName.isEmpty() ? -1 : ImageComboxApplname->findText(input.ApplName, Qt::MatchExactly | Qt::MatchCaseSensitive));
    EditTemplateFile->setText(input.TemplateFile);
    CBShowDialog->setChecked(input.ShowDialog);
    EditSecureVisible->setText(input.SecureVisible);
    EditMacroBeforeAppend->setText(input.MacroBeforeAppend);
    EditMacroAfterAppend->setText(input.MacroAfterAppend);
    EditMacroBeforePost->setText(input.MacroBeforePost);
    EditMacroAfterPost->setText(input.MacroAfterPost);
    // The loaded fields are kept as a member because the frame gets their address and because
    // Input and fieldsFromGrid start from them later.
    m_loadedFields = input.DefaultFields;
    if (m_frame) {
        m_frame->LoadFieldsToGrid(&m_loadedFields);
    } else {
        ListDefaultFields->clear();
        ListDefaultFields->addItems(m_loadedFields);
    }
    // Called directly because currentIndexChanged stays silent when the index does not change, for
    // example when two templates of the same type are opened in turn. The call also evaluates OK
    // for the new input.
    ImageComboxApplnamePropertiesChange();
}

void TFormDocumentTemplate::NewTemplate()
{
    showInput(m_logic.NewTemplate());
}

void TFormDocumentTemplate::OpenTemplate(const QString& name)
{
    // The types on offer are read back from the box, so m_logic works with exactly the names that
    // can be selected here.
    QStringList docTypes;
    for (int i = 0; i < ImageComboxApplname->count(); ++i)
        docTypes << ImageComboxApplname->itemText(i);
    showInput(m_logic.OpenTemplate(name, docTypes));
}

// Collects the current state of the controls. It runs at every change of the general data, so it
// does not query the field grid: DefaultFields holds the fields as loaded, and BtnOkClick gets the
// edited ones from fieldsFromGrid.
TDocumentTemplateInput TFormDocumentTemplate::Input() const
{
    TDocumentTemplateInput input;
    input.Name = EditName->text();
    input.ApplName = ImageComboxApplname->currentIndex() < 0 ? QString() : ImageComboxApplname->currentText();
    input.TemplateFile = EditTemplateFile->text();
    input.SecureVisible = EditSecureVisible->text();
    input.ShowDialog = CBShowDialog->isChecked();
    input.MacroBeforeAppend = EditMacroBeforeAppend->text();
    input.MacroAfterAppend = EditMacroAfterAppend->text();
    input.MacroBeforePost = EditMacroBeforePost->text();
    input.MacroAfterPost = EditMacroAfterPost->text();
    input.DefaultFields = m_loadedFields;
    return input;
}

QStringList TFormDocumentTemplate::fieldsFromGrid() const
{
    // Works on a copy, so a failed or refused OK leaves the loaded fields untouched. Without a
    // frame the copy is returned as it is, and storing the template keeps its fields.
    QStringList fields = m_loadedFields;
    if (m_frame)
        m_frame->GetFieldsFromGrid(fields);
    return fields;
}

void TFormDocumentTemplate::PropertyChange()
{
    BtnOk->setEnabled(TDocumentTemplateEditor::OkEnabled(Input()));
}

void TFormDocumentTemplate::ImageComboxApplnamePropertiesChange()
{
    // A type that takes no template file only disables the three controls; the path stays in the
    // edit and returns to use when the type is changed back.
    const bool enabled = m_logic.TemplateFileEnabled(Input().ApplName);
    EditTemplateFile->setEnabled(enabled);
    LabelTemplateFile->setEnabled(enabled);
    BtnTemplateFile->setEnabled(enabled);
    PropertyChange();
}

void TFormDocumentTemplate::EditTemplateFilePropertiesButtonClick()
{
    TDocumentTemplateInput input = Input();
    // The choice is made on a local copy. When it is declined the form keeps its old path, and on
    // success only the path is taken over, not the other values of the copy.
    if (!m_logic.ChooseTemplateFile(input, this))
        return;
    EditTemplateFile->setText(input.TemplateFile);
    PropertyChange();
}

void TFormDocumentTemplate::EditSecureVisiblePropertiesButtonClick()
{
    // The visibility dialog is created at the first click and then reused until this form is
    // destroyed.
    if (!m_secureUserRights)
        m_secureUserRights = CreateSecureUserRightsForm(this);
    // The factory may still return nothing, and the click then has no effect.
    if (!m_secureUserRights)
        return;
    m_secureUserRights->ShowForm(EditName->text(), EditSecureVisible->text());
    // Any result other than mrOk keeps the present setting.
    if (m_secureUserRights->ModalResult() != mrOk)
        return;
    PropertyChange();
    EditSecureVisible->setText(m_secureUserRights->GetSecureSetting());
}

void TFormDocumentTemplate::BtnOkClick()
{
    TDocumentTemplateInput input = Input();
    bool stored = false;
    try {
        // Accept works on the local input and may change its name, which is why the name is
        // written back to the edit on both paths below. The edited fields are passed separately,
        // since the input holds only the loaded ones.
        stored = m_logic.Accept(input, fieldsFromGrid(), LabelName->text(), this);
    } catch (const std::exception&) {
        EditName->setText(input.Name);
        ShowCaughtException();
        // After an exception the dialog stays open with all entries, so the user can correct them
        // and press OK again.
        return;
    }
    EditName->setText(input.Name);
    // A result of false also keeps the dialog open; only a stored template closes it as accepted.
    if (stored)
        accept();
}

void TFormDocumentTemplate::PageControlChange()
{
    // Only the field page has a topic of its own; the general and the macro page share the other
    // one.
    BtnHelp->setProperty(kTag, PageControl->currentWidget() == TabShDefaultFields ? kDocTemplateFieldsHelp
                                                                                   : kDocTemplateHelp);
}

int TFormDocumentTemplate::Tag(const QAbstractButton* button)
{
    // A missing button, or one without the property, gives 0, because an invalid QVariant converts
    // to 0.
    return button ? button->property(kTag).toInt() : 0;
}

void TFormDocumentTemplate::BtnHelpTagClick(QAbstractButton* button)
{
    ShowHelpContext(Tag(button));
}

void TFormDocumentTemplate::showEvent(QShowEvent* event)
{
    if (FFirstShow) {
        FFirstShow = false;
        LoadFormSettingsSafe(this);
    }
    // Each showing starts on the general page. If another page was open, the change of index also
    // runs PageControlChange, which sets the topic of BtnHelp back.
    PageControl->setCurrentIndex(0);
    // The name edit can be disabled, and the focus is then left where Qt puts it.
    if (EditName->isEnabled())
        EditName->setFocus();
    QDialog::showEvent(event);
}

bool TFormDocumentTemplate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (watched == ImageComboxApplname) {
            // Clearing the selection emits currentIndexChanged, so the template file controls and
            // OK follow without a further call.
            ImageComboxApplname->setCurrentIndex(-1);
            // Returning true ends the event here, so the widget does not handle the key a second
            // time.
            return true;
        }
        // A template file that is gone or no longer wanted can be taken away.
        if (watched == EditTemplateFile) {
            // A read-only edit ignores the Delete key itself, so it is emptied in code;
            // textChanged then evaluates OK again. The visibility edit has no filter and changes
            // only through its dialog.
            EditTemplateFile->clear();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace zv
