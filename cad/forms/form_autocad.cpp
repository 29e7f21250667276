/*
 * Runs the AutoCAD set-up wizard, a dialog whose stacked pages collect the document types, the
 * program, the template and the title block folder. The constructor builds the widgets, and each
 * real showing goes through FormShow, which returns to the first page and fills in defaults.
 * Changing the page triggers PageControlageChanged, which fills empty fields and decides whether
 * Next is available. Finish gathers the fields into Choices() and hands them to TAcadSetup. A
 * reload of the archive requested by the setup is remembered in FMustReloadArchive and carried out
 * when the dialog closes.
 */
#include "cad/forms/form_autocad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "cad/forms/cad_wizard_parts.h"
#include "cad/setup/cad_setup_texts.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dmodul_services.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_errors.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/folder_dialog.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kAutoCAD = QStringLiteral("AutoCAD");

QLabel* wrappedLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

}  // namespace

// The context is taken once, at construction, and the page handlers and the setup all work with
// it. buildControls() must come before FormCreate(), which writes to labels created there. An
// empty caption is replaced by the default command name, which is needed for the message about a
// locked command.
TFormAutoCAD::TFormAutoCAD(QWidget* parent, const QString& commandCaption, bool commandAllowed)
    : QDialog(parent),
      m_context(CurrentCadSetupContext()),
      m_commandCaption(commandCaption.isEmpty() ? LoadResString(rsAcadSetupCommand) : commandCaption),
      m_commandAllowed(commandAllowed)
{
    setObjectName(QStringLiteral("FormAutoCAD"));
    buildControls();
    FormCreate();
    InstallContextHelp(this);
}

TFormAutoCAD::~TFormAutoCAD()
{
    // The child widgets still exist at this point, as QWidget's own destructor deletes them later,
    // so their state can still be saved.
    SaveFormSettings(this);
}

// Builds the pages in the order in which the user walks through them: welcome 0, type names 1,
// program 2, template 3, finish 4. FormShow relies on the welcome page being index 0, and
// PageControlageChanged shows Finish on the last index, so a new page belongs between these two.
void TFormAutoCAD::buildControls()
{
    setWindowTitle(LoadResString(rsAcadSetupCaption));
    SetHelpContext(this, 3100);
    auto* top = new QVBoxLayout(this);
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    top->addWidget(PageControl);
    // Appends a page to the stack; the order of the calls therefore decides the page index.
    const auto page = [this](const char* name) {
        auto* widget = new QWidget(PageControl);
        widget->setObjectName(QLatin1String(name));
        PageControl->addWidget(widget);
        return widget;
    };

    TabShWelcome = page("TabShWelcome");
    {
        auto* layout = new QGridLayout(TabShWelcome);
        IconImage = new QLabel(TabShWelcome);
        IconImage->setObjectName(QStringLiteral("IconImage"));
        Label1 = wrappedLabel(TabShWelcome, "Label1",
                              QStringLiteral("Einrichtungsassistent für die erweiterte AutoCAD-Unterstützung: "
                                             "Schriftköpfe erzeugen, Bauteile (Blöcke) in Zeichnungen einfügen, u.a."));
        LabelApi = wrappedLabel(TabShWelcome, "LabelApi", QString());
        LabelDynamicInterface = wrappedLabel(
            TabShWelcome, "LabelDynamicInterface",
            QStringLiteral("Möchten Sie eine dynamische Schnittstelle einrichten? Die Änderungen der "
                           "Schriftkopf-Attribute werden dann automatisch aktualisiert."));
        CBDynamicInterface = new QCheckBox(QStringLiteral("&Dynamische AutoCAD-Anbindung aktivieren"), TabShWelcome);
        CBDynamicInterface->setObjectName(QStringLiteral("CBDynamicInterface"));
        SetHelpContext(CBDynamicInterface, 3060);
        SetHelpContext(LabelDynamicInterface, 3060);
        layout->addWidget(IconImage, 0, 0, Qt::AlignTop);
        layout->addWidget(Label1, 0, 1);
        layout->addWidget(LabelApi, 1, 1);
        layout->addWidget(LabelDynamicInterface, 2, 1);
        layout->addWidget(CBDynamicInterface, 3, 1);
        layout->setRowStretch(4, 1);
    }

    TabShApplName = page("TabShApplName");
    {
        auto* layout = new QGridLayout(TabShApplName);
        Label3 = wrappedLabel(TabShApplName, "Label3",
                              QStringLiteral("AutoCAD-Dokumenttypen: Geben Sie die Bezeichnungen für die neuen "
                                             "AutoCAD-Dokumenttypen ein. Sie können auch einen eventuell vorhandenen "
                                             "Dokumenttyp aus der Liste wählen, um diesen zu ändern."));
        CBDoctypeDwg = new QCheckBox(QStringLiteral("Dokumenttyp für &Zeichnungen einrichten"), TabShApplName);
        CBDoctypeDwg->setObjectName(QStringLiteral("CBDoctypeDwg"));
        // Both type boxes start ticked, which matches the name fields below being enabled; the
        // click handlers, which keep the two in step, run only on user clicks.
        CBDoctypeDwg->setChecked(true);
        LabelDwgBez = new QLabel(TabShApplName);
        LabelDwgBez->setObjectName(QStringLiteral("LabelDwgBez"));
        ComboDoctypeDwg = new QComboBox(TabShApplName);
        ComboDoctypeDwg->setObjectName(QStringLiteral("ComboDoctypeDwg"));
        ComboDoctypeDwg->setEditable(true);
        CBDoctypeBlock = new QCheckBox(QStringLiteral("Dokumenttyp für Bauteile (Bl&öcke) einrichten"), TabShApplName);
        CBDoctypeBlock->setObjectName(QStringLiteral("CBDoctypeBlock"));
        CBDoctypeBlock->setChecked(true);
        LabelBlockBez = new QLabel(TabShApplName);
        LabelBlockBez->setObjectName(QStringLiteral("LabelBlockBez"));
        ComboDoctypeBlock = new QComboBox(TabShApplName);
        ComboDoctypeBlock->setObjectName(QStringLiteral("ComboDoctypeBlock"));
        ComboDoctypeBlock->setEditable(true);
        // The buddy makes a label's accelerator move the focus to the combo box. The label texts
        // themselves are set in FormCreate.
        LabelDwgBez->setBuddy(ComboDoctypeDwg);
        LabelBlockBez->setBuddy(ComboDoctypeBlock);
        const QString dwgHint = QStringLiteral("Bezeichnung|Dokumenttyp-Bezeichnung für Zeichnungen");
        const QString blockHint = QStringLiteral("Bezeichnung|Dokumenttyp-Bezeichnung für Bauteile (Blöcke)");
        // The casts give the braced list one common element type; from a QLabel* and a QComboBox*
        // the compiler could not deduce one.
        for (QWidget* w : {static_cast<QWidget*>(LabelDwgBez), static_cast<QWidget*>(ComboDoctypeDwg)})
            SetWizardHint(w, dwgHint);
        for (QWidget* w : {static_cast<QWidget*>(LabelBlockBez), static_cast<QWidget*>(ComboDoctypeBlock)})
            SetWizardHint(w, blockHint);
        SetHelpContext(CBDoctypeDwg, 3051);
        SetHelpContext(LabelDwgBez, 3052);
        SetHelpContext(ComboDoctypeDwg, 3052);
        SetHelpContext(CBDoctypeBlock, 3053);
        SetHelpContext(LabelBlockBez, 3054);
        SetHelpContext(ComboDoctypeBlock, 3054);
        layout->addWidget(Label3, 0, 0, 1, 2);
        layout->addWidget(CBDoctypeDwg, 1, 0, 1, 2);
        layout->addWidget(LabelDwgBez, 2, 0);
        layout->addWidget(ComboDoctypeDwg, 2, 1);
        layout->addWidget(CBDoctypeBlock, 3, 0, 1, 2);
        layout->addWidget(LabelBlockBez, 4, 0);
        layout->addWidget(ComboDoctypeBlock, 4, 1);
        layout->setRowStretch(5, 1);
    }

    TabShApplExe = page("TabShApplExe");
    {
        auto* layout = new QGridLayout(TabShApplExe);
        Label4 = wrappedLabel(TabShApplExe, "Label4",
                              QStringLiteral("Wählen Sie bitte die AutoCAD-Programmdatei. Das Eingabefelder ist ggf. mit "
                                             "dem Eintrag der Windows-Registrierungsdatenbank oder dem "
                                             "Zevara-Dokumenttypen vorbelegt."));
        LabelApplExe = new QLabel(QStringLiteral("AutoCAD &Programm"), TabShApplExe);
        LabelApplExe->setObjectName(QStringLiteral("LabelApplExe"));
        EditApplExe = MakeBrowseEdit(TabShApplExe, "EditApplExe", EditApplExeButton);
        LabelApplExe->setBuddy(EditApplExe);
        for (QWidget* w : {static_cast<QWidget*>(LabelApplExe), static_cast<QWidget*>(EditApplExe)}) {
            SetWizardHint(w, LoadResString(rsCadSetupExeHint));
            SetHelpContext(w, 3055);
        }
        layout->addWidget(Label4, 0, 0);
        layout->addWidget(LabelApplExe, 1, 0);
        // The row widget goes into the layout, not the edit, because MakeBrowseEdit has already
        // placed the edit and its button inside that row.
        layout->addWidget(EditApplExe->parentWidget(), 2, 0);
        layout->setRowStretch(3, 1);
    }

    TabShDocPath = page("TabShDocPath");
    {
        auto* layout = new QGridLayout(TabShDocPath);
        Label8 = wrappedLabel(TabShDocPath, "Label8",
                              QStringLiteral("Vorlagedatei für neue Zeichnungen. Geben Sie bitte eine beliebige DWG-Datei "
                                             "an, die als Standard-Vorlage für neue Zeichnungen dient. Erstellen Sie ggf. "
                                             "eine neue leere Zeichnung mit AutoCAD."));
        LabelTemplate = new QLabel(QStringLiteral("Standard&vorlage"), TabShDocPath);
        LabelTemplate->setObjectName(QStringLiteral("LabelTemplate"));
        EditTemplate = MakeBrowseEdit(TabShDocPath, "EditTemplate", EditTemplateButton);
        LabelTemplate->setBuddy(EditTemplate);
        LabelFrameInfo = wrappedLabel(TabShDocPath, "LabelFrameInfo",
                                      QStringLiteral("Schriftköpfe. Geben Sie bitte das Verzeichnis mit den "
                                                     "Schriftkopf-Dateien ein, wenn Sie eine dynamische Verknüpfung "
                                                     "zwischen den Zeichnungs-Schriftköpfen und dem Archiv einrichten "
                                                     "möchten."));
        LabelFramePath = new QLabel(QStringLiteral("&Schriftkopfverzeichnis"), TabShDocPath);
        LabelFramePath->setObjectName(QStringLiteral("LabelFramePath"));
        EditFramePath = MakeBrowseEdit(TabShDocPath, "EditFramePath", EditFramePathButton);
        LabelFramePath->setBuddy(EditFramePath);
        SetHelpContext(EditTemplate, 1116);
        SetHelpContext(LabelTemplate, 1116);
        SetHelpContext(EditFramePath, 3064);
        SetHelpContext(LabelFramePath, 3064);
        layout->addWidget(Label8, 0, 0);
        layout->addWidget(LabelTemplate, 1, 0);
        layout->addWidget(EditTemplate->parentWidget(), 2, 0);
        layout->addWidget(LabelFrameInfo, 3, 0);
        layout->addWidget(LabelFramePath, 4, 0);
        layout->addWidget(EditFramePath->parentWidget(), 5, 0);
        layout->setRowStretch(6, 1);
    }

    TabShFinish = page("TabShFinish");
    {
        auto* layout = new QGridLayout(TabShFinish);
        LabelFinish = wrappedLabel(TabShFinish, "LabelFinish",
                                   QStringLiteral("Der Assistent hat alle Informationen erhalten. Klicken Sie auf "
                                                  "Fertigstellen, um AutoCAD einzurichten:"));
        LabelExe = new QLabel(TabShFinish);
        LabelExe->setObjectName(QStringLiteral("LabelExe"));
        // Stays empty until UpdateFinishPage, because the shortened path depends on the width the
        // label can have.
        LabelExeText = new QLabel(TabShFinish);
        LabelExeText->setObjectName(QStringLiteral("LabelExeText"));
        layout->addWidget(LabelFinish, 0, 0, 1, 2);
        layout->addWidget(LabelExe, 1, 0);
        layout->addWidget(LabelExeText, 1, 1);
        // Gives the spare width to the column with the program path.
        layout->setColumnStretch(1, 1);
        layout->setRowStretch(2, 1);
    }

    const TWizardButtons buttons = MakeWizardButtons(this);
    BtnPrevPage = buttons.prev;
    BtnNextPage = buttons.next;
    BtnOK = buttons.finish;
    BtnCancel = buttons.cancel;
    BtnHelp = buttons.help;
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // A hidden widget takes no room in the layout. Next and Finish are neighbours and are shown in
    // turn, so Finish appears where Next was.
    for (QPushButton* b : {BtnPrevPage, BtnNextPage, BtnOK, BtnCancel, BtnHelp})
        row->addWidget(b);
    top->addLayout(row);

    // Drawn once and kept; Choices() turns them into PNG bytes for the setup.
    ImageDwg = WizardTypePicture(false);
    ImageBlock = WizardTypePicture(true);

    // Adding the first page has already made it current, before this connection exists, so no page
    // handling runs while the widgets are still being built. FormShow makes up for it by calling
    // PageControlageChanged(0) itself.
    connect(PageControl, &QStackedWidget::currentChanged, this, [this](int index) { PageControlageChanged(index); });
    connect(BtnPrevPage, &QPushButton::clicked, this, [this] { BtnPrevPageClick(); });
    connect(BtnNextPage, &QPushButton::clicked, this, [this] { BtnNextPageClick(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(3100); });
    // clicked is sent only for a user's action and not for setChecked(), so a box set by code does
    // not open the help window.
    connect(CBDynamicInterface, &QCheckBox::clicked, this, [this] { CBDynamicInterfaceClick(); });
    connect(CBDoctypeDwg, &QCheckBox::clicked, this, [this] { CBDoctypeDwgClick(); });
    connect(CBDoctypeBlock, &QCheckBox::clicked, this, [this] { CBDoctypeBlockClick(); });
    // editTextChanged is also sent when code changes the text, so filling the combo boxes in
    // fillTypeNames evaluates Next as well, whichever page is showing.
    connect(ComboDoctypeDwg, &QComboBox::editTextChanged, this, [this] { UpdateNamesPageButtons(); });
    connect(ComboDoctypeBlock, &QComboBox::editTextChanged, this, [this] { UpdateNamesPageButtons(); });
    // editingFinished comes when the field is left or Enter is pressed, so the program file is not
    // checked on each keystroke.
    connect(EditApplExe, &QLineEdit::editingFinished, this, [this] { EditApplExeExit(); });
    connect(EditApplExeButton, &QToolButton::clicked, this, [this] { EditApplExePropertiesButtonClick(); });
    connect(EditTemplateButton, &QToolButton::clicked, this, [this] { EditTemplatePropertiesButtonClick(); });
    connect(EditFramePathButton, &QToolButton::clicked, this, [this] { EditFramePathPropertiesButtonClick(); });
    // textChanged reports changes made by code too. This is why the browse handlers of these two
    // fields need not update Next themselves, while that of the program field must.
    connect(EditTemplate, &QLineEdit::textChanged, this, [this] { UpdateTemplatePageButtons(); });
    connect(EditFramePath, &QLineEdit::textChanged, this, [this] { UpdateTemplatePageButtons(); });
}

void TFormAutoCAD::FormCreate()
{
    FFirstShow = true;
    ExecutedFromSetupAssist = false;
    FMustReloadArchive = false;
    // Both name labels show the same resource text. Only the first gets an accelerator, since the
    // same mark on the second would claim the same key.
    LabelDwgBez->setText(u'&' + LoadResString(rsCadSetupName));
    LabelBlockBez->setText(LoadResString(rsCadSetupName));
    LabelExe->setText(LoadResString(rsCadSetupProgramFile) + u':');
}

void TFormAutoCAD::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Handling them would throw the user back to the first page and refill the names.
    if (!event->spontaneous())
        FormShow();
}

// Prepares the wizard for each showing: first page, the program found for drawings, the type names
// and the message about the search. Saved settings are loaded only the first time, so a later
// showing does not replace what has changed since.
void TFormAutoCAD::FormShow()
{
    if (FFirstShow) {
        FFirstShow = false;
        LoadFormSettingsSafe(this);
    }
    // Selecting the index that is already current sends no signal, so page 0 has to be handled by
    // a direct call. From any other page the change of index triggers the same handler.
    if (PageControl->currentIndex() == 0)
        PageControlageChanged(0);
    else
        PageControl->setCurrentIndex(0);
    FApiAutoCadExe = CadAssociatedProgram(QStringLiteral(".dwg"));
    fillTypeNames();
    // Only an existing file goes into the field. A path that leads nowhere is still passed to
    // ShowProgramSearch, which reports it as invalid.
    if (!FApiAutoCadExe.isEmpty() && QFileInfo(FApiAutoCadExe).isFile())
        EditApplExe->setText(FApiAutoCadExe);
    ShowProgramSearch(LabelApi, IconImage, kAutoCAD, FApiAutoCadExe, QStringLiteral("\n"));
    // This has to stay at the end, because the page handling and the filling of the names above
    // can both enable Next. With Next disabled the user cannot get past the welcome page.
    if (!m_commandAllowed) {
        ShowLockedByAdmin(m_commandCaption, 16100);
        BtnNextPage->setEnabled(false);
    }
}

// Clears both lists first, so showing the dialog again does not double the entries. The first
// existing type of each kind is preselected, and a suggested name appears only when there is none,
// which is also the case without an application database.
void TFormAutoCAD::fillTypeNames()
{
    ComboDoctypeDwg->clear();
    ComboDoctypeBlock->clear();
    if (m_context.applDB) {
        ComboDoctypeDwg->addItems(WizardTypeNames(*m_context.applDB, QStringLiteral("applintern"),
                                                  QLatin1String(kAcadDrawingIntern), Qt::CaseSensitive));
        ComboDoctypeBlock->addItems(WizardTypeNames(*m_context.applDB, QStringLiteral("applintern"),
                                                    QLatin1String(kAcadBlockIntern), Qt::CaseSensitive));
    }
    ComboDoctypeDwg->setEditText(ComboDoctypeDwg->count() > 0
                                     ? ComboDoctypeDwg->itemText(0)
                                     : SafeFormat(LoadResString(rsCadSetupDrawingType), {kAutoCAD}));
    ComboDoctypeBlock->setEditText(ComboDoctypeBlock->count() > 0
                                       ? ComboDoctypeBlock->itemText(0)
                                       : SafeFormat(LoadResString(rsCadSetupPartType), {kAutoCAD}));
}

// Accepting, rejecting and closing the dialog all end here, so a pending reload happens after a
// cancel too. That matters when a setup failed half-way, having already changed something, and the
// user then gave up.
void TFormAutoCAD::done(int result)
{
    // FormClose
    if (FMustReloadArchive) {
        // Cleared before the reload, so that a further call of done() while it runs, or a later
        // one, does not start it again.
        FMustReloadArchive = false;
        if (IMainWindowOps* window = MainWindowOps())
            window->ReloadDocumentDatabase();
    }
    QDialog::done(result);
}

// Sets the buttons for the page and fills its empty fields. With five pages the last index is 4:
// there Next is hidden and Finish shown, and on index 0 only Previous is disabled.
void TFormAutoCAD::PageControlageChanged(int index)
{
    const int last = PageControl->count() - 1;
    BtnPrevPage->setEnabled(index > 0);
    // Next starts enabled on each page; the update calls below may disable it again, so they have
    // to come after this line.
    BtnNextPage->setEnabled(true);
    BtnNextPage->setVisible(index != last);
    BtnOK->setVisible(index == last);
    QWidget* page = PageControl->widget(index);
    if (page == TabShApplName) {
        UpdateNamesPageButtons();
    } else if (page == TabShApplExe) {
        // A new type name leaves Next as it is until the program field is left or browsed.
        if (m_context.applDB && m_context.applDB->LocateApplication(ComboDoctypeDwg->currentText())) {
            // LocateApplication has made the named type the current one, and its program is read
            // from there. A path already in the field is kept.
            if (EditApplExe->text().isEmpty())
                EditApplExe->setText(m_context.applDB->CurrApplExe());
            UpdateProgramPageButtons();
        }
    } else if (page == TabShDocPath) {
        // Without a configuration in the context the current common folder is used.
        const QString common = m_context.config ? m_context.config->CommonFilesPath : CurrentCommonFilesPath();
        // The template is looked for in two steps: first the one stored with the named document
        // type, then the default file if it exists. The second step applies only when the first
        // left the field empty, so a type's own template wins over the default, and text already
        // entered wins over both.
        if (EditTemplate->text().isEmpty() && m_context.applDB
            && m_context.applDB->LocateApplication(ComboDoctypeDwg->currentText()))
            EditTemplate->setText(m_context.applDB->TableAppl().FieldByName(QStringLiteral("shellnewdata")).AsString());
        if (EditTemplate->text().isEmpty() && QFileInfo::exists(common + QLatin1String(kAcadDefaultTemplate)))
            EditTemplate->setText(common + QLatin1String(kAcadDefaultTemplate));
        if (EditFramePath->text().isEmpty() && QFileInfo(common + QLatin1String(kAcadDefaultFramePath)).isDir())
            EditFramePath->setText(common + QLatin1String(kAcadDefaultFramePath));
        // Needed although textChanged is connected: when both fields already hold text, nothing
        // changes, no signal is sent, and Next would stay enabled without a check.
        UpdateTemplatePageButtons();
    } else if (page == TabShFinish) {
        UpdateFinishPage();
    }
}

void TFormAutoCAD::BtnPrevPageClick()
{
    // Changing the index is enough, as the stack's signal brings the buttons and fields up to
    // date. The check keeps the index from falling below 0.
    if (PageControl->currentIndex() > 0)
        PageControl->setCurrentIndex(PageControl->currentIndex() - 1);
}

void TFormAutoCAD::BtnNextPageClick()
{
    if (PageControl->currentIndex() < PageControl->count() - 1)
        PageControl->setCurrentIndex(PageControl->currentIndex() + 1);
}

void TFormAutoCAD::BtnOKClick()
{
    try {
        ExecuteSetup();
    } catch (const std::exception& e) {
        // The wizard stays open with what was written so far; the user may finish again or cancel.
        ShowErrorMessage(ErrorMessageOf(e));
        return;
    }
    // Reached only when the setup ran to its end. accept() leads to done(), which carries out a
    // pending reload.
    accept();
}

// Runs the setup with a snapshot of the fields. The setup object exists only within this call, so
// its reload request is fetched on both ways out, before a failure is passed on to BtnOKClick.
void TFormAutoCAD::ExecuteSetup()
{
    TAcadSetup setup(m_context, Choices());
    try {
        setup.ExecuteSetup();
    } catch (...) {
        // The flag is combined and not overwritten. If a first attempt asks for a reload and
        // fails, and a second succeeds without asking, true || false still gives true and the
        // reload takes place.
        FMustReloadArchive = FMustReloadArchive || setup.MustReloadArchive();
        throw;
    }
    FMustReloadArchive = FMustReloadArchive || setup.MustReloadArchive();
}

// Copies the state of the widgets into a plain structure, so the setup does not depend on the
// dialog. The type names are passed even when their box is not ticked; the two create flags tell
// the difference.
TAcadSetupChoices TFormAutoCAD::Choices() const
{
    TAcadSetupChoices c;
    c.createDrawingType = CBDoctypeDwg->isChecked();
    c.drawingTypeName = ComboDoctypeDwg->currentText();
    c.createBlockType = CBDoctypeBlock->isChecked();
    c.blockTypeName = ComboDoctypeBlock->currentText();
    c.programFile = EditApplExe->text();
    c.templateFile = EditTemplate->text();
    c.framePath = EditFramePath->text();
    c.dynamicInterface = CBDynamicInterface->isChecked();
    c.executedFromSetupAssist = ExecutedFromSetupAssist;
    c.drawingImage = WizardPictureBytes(ImageDwg);
    c.blockImage = WizardPictureBytes(ImageBlock);
    return c;
}

void TFormAutoCAD::UpdateNamesPageButtons()
{
    BtnNextPage->setEnabled(AcadNamesPageNext(CBDoctypeDwg->isChecked(), ComboDoctypeDwg->currentText(),
                                              CBDoctypeBlock->isChecked(), ComboDoctypeBlock->currentText()));
}

// Called on entering the page with a known type, on leaving the edited field and after browsing,
// but not while the user types.
void TFormAutoCAD::UpdateProgramPageButtons()
{
    BtnNextPage->setEnabled(AcadProgramPageNext(EditApplExe->text()));
}

void TFormAutoCAD::UpdateTemplatePageButtons()
{
    BtnNextPage->setEnabled(AcadTemplatePageNext(EditFramePath->text(), EditTemplate->text()));
}

void TFormAutoCAD::UpdateFinishPage()
{
    // The room left of the page's width beyond the label's start, less a margin of 8 pixels: a
    // page 400 wide with the label at 120 leaves 272. SetElidedLabel treats a negative result as
    // 0.
    SetElidedLabel(LabelExeText, EditApplExe->text(), TabShFinish->width() - LabelExeText->x() - 8);
}

// Disables the name along with its box but keeps the text, so ticking the box again brings it
// back. Next is evaluated anew because the box takes part in that decision.
void TFormAutoCAD::CBDoctypeDwgClick()
{
    LabelDwgBez->setEnabled(CBDoctypeDwg->isChecked());
    ComboDoctypeDwg->setEnabled(CBDoctypeDwg->isChecked());
    UpdateNamesPageButtons();
}

void TFormAutoCAD::CBDoctypeBlockClick()
{
    LabelBlockBez->setEnabled(CBDoctypeBlock->isChecked());
    ComboDoctypeBlock->setEnabled(CBDoctypeBlock->isChecked());
    UpdateNamesPageButtons();
}

void TFormAutoCAD::CBDynamicInterfaceClick()
{
    if (CBDynamicInterface->isChecked())
        ShowHelpContext(3060);
}

void TFormAutoCAD::EditApplExeExit()
{
    // Only typing sets the modified flag, and setText() clears it. Paths filled in by code or by
    // browsing therefore raise no warning here.
    if (!EditApplExe->isModified())
        return;
    // Must be reset before the message box opens: the box takes the focus, which can send
    // editingFinished a second time, and the warning would then appear twice.
    EditApplExe->setModified(false);
    const QString text = EditApplExe->text();
    // The warning does not clear or reject the path; whether the user can go on is decided by
    // UpdateProgramPageButtons alone. An empty field gives no warning.
    if (!text.isEmpty() && !QFileInfo(text).isFile())
        MessageDlgText(this, SafeFormat(LoadResString(rsFileNotFound), {text}), TMsgDlgType::mtWarning,
                       {TMsgDlgBtn::mbOK});
    UpdateProgramPageButtons();
}

void TFormAutoCAD::EditApplExePropertiesButtonClick()
{
    QString chosen;
    if (OpenExeFile(EditApplExe->text(), this, chosen))
        EditApplExe->setText(chosen);
    // Called here because setText() clears the modified flag, so EditApplExeExit would return
    // early for a chosen file. It also runs when no file was chosen, where it evaluates the
    // unchanged text.
    UpdateProgramPageButtons();
}

void TFormAutoCAD::EditTemplatePropertiesButtonClick()
{
    const QString common = m_context.config ? m_context.config->CommonFilesPath : CurrentCommonFilesPath();
    TOpenFileDialogRequest request;
    request.owner = this;
    // The label doubles as the name in the dialog's title, so its accelerator mark has to be
    // removed first.
    request.title = SafeFormat(LoadResString(rsCadSetupChooseFmt), {StripAccelerators(LabelTemplate->text())});
    request.filter = LoadResString(rsAcadSetupTemplateFilter) + u'|' + LoadResString(rsAcadSetupAllFilesFilter);
    request.initialDir = common + QStringLiteral("Template/");
    request.fileName = EditTemplate->text();
    request.fileMustExist = true;
    const QString chosen = ExecuteOpenFileDialog(request);
    // An empty result means that nothing was chosen, and the old entry stays. Otherwise
    // textChanged updates Next.
    if (!chosen.isEmpty())
        EditTemplate->setText(chosen);
}

void TFormAutoCAD::EditFramePathPropertiesButtonClick()
{
    const QString chosen = SelectFolder(LoadResString(rsCadSetupChooseFolder), EditFramePath->text());
    // The folder must exist to be taken over; a cancelled choice leaves the field alone.
    if (!chosen.isEmpty() && QFileInfo(chosen).isDir())
        EditFramePath->setText(WithTrailingSlash(chosen));
}

// Entry for a program that has already been found: fills in the paths, asks, and runs the wizard
// on Yes. The template and the title block folder are set without checking that they exist, and
// the template page leaves them as they are because it fills only empty fields.
void TFormAutoCAD::AutomaticCreateAutoCADDocTypes(const QString& acadExe)
{
    const QString common = m_context.config ? m_context.config->CommonFilesPath : CurrentCommonFilesPath();
    EditApplExe->setText(acadExe);
    EditTemplate->setText(common + QLatin1String(kAcadDefaultTemplate));
    EditFramePath->setText(common + QLatin1String(kAcadDefaultFramePath));
    // Only Yes goes on; any other result ends here before the wizard is shown, with just the
    // fields filled in.
    if (MessageDlgTitled(this, LoadResString(rsCadSetupAssistant), AcadAutomaticSetupQuestion(),
                         TMsgDlgType::mtInformation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, 3100,
                         TMsgDlgBtn::mbYes)
        != mrYes)
        return;
    // The wizard moves the current row of this same table while it looks up types and lists names,
    // so the table is checked before it opens. A table that is not active is left alone.
    if (m_context.applDB && m_context.applDB->TableAppl().Active())
        m_context.applDB->TableAppl().CheckBrowseMode();
    exec();
    MessageDlgTitled(this, LoadResString(rsCadSetupDone), CadSetupDoneText(kAutoCAD), TMsgDlgType::mtInformation,
                     {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, 1100, TMsgDlgBtn::mbOK);
}

}  // namespace zv
