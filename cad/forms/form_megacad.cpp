#include "cad/forms/form_megacad.h"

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
#include "cad/setup/acad_setup.h"
#include "cad/setup/cad_setup_texts.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dmodul_services.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_errors.h"
#include "foundation/platform/file_types.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kMegaCAD = QStringLiteral("MegaCAD");

QLabel* wrappedLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, bool checked, int helpContext)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    SetHelpContext(box, helpContext);
    return box;
}

bool isFile(const QString& name)
{
    return !name.isEmpty() && QFileInfo(name).isFile();
}

}  // namespace

TFormMegaCAD::TFormMegaCAD(QWidget* parent, const QString& commandCaption, bool commandAllowed)
    : QDialog(parent),
      m_context(CurrentCadSetupContext()),
      m_commandCaption(commandCaption.isEmpty() ? LoadResString(rsMegaSetupCommand) : commandCaption),
      m_commandAllowed(commandAllowed)
{
    setObjectName(QStringLiteral("FormMegaCAD"));
    buildControls();
    FormCreate();
    InstallContextHelp(this);
}

TFormMegaCAD::~TFormMegaCAD()
{
    SaveFormSettings(this);
}

void TFormMegaCAD::buildControls()
{
    setWindowTitle(LoadResString(rsMegaSetupCaption));
    SetHelpContext(this, 3006);
    resize(431, 301);
    auto* top = new QVBoxLayout(this);
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    top->addWidget(PageControl);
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
                              QStringLiteral("Einrichtungsassistent für die erweiterte MegaCAD- Unterstützung: "
                                             "Zeichnungen plotten, Bauteile einfügen, Import und Export von "
                                             "DXF/DWG-Dateien."));
        Label6 = wrappedLabel(TabShWelcome, "Label6",
                              QStringLiteral("Der Assistent ist für MegaCAD ab evolution II optimiert.\nStellen Sie "
                                             "bitte sicher, dass MegaCAD noch nicht gestartet ist."));
        LabelApi = wrappedLabel(TabShWelcome, "LabelApi", QString());
        layout->addWidget(IconImage, 0, 0, Qt::AlignTop);
        layout->addWidget(Label1, 0, 1);
        layout->addWidget(Label6, 1, 1);
        layout->addWidget(LabelApi, 2, 1);
        layout->setRowStretch(3, 1);
    }

    TabShApplName = page("TabShApplName");
    {
        auto* layout = new QGridLayout(TabShApplName);
        Label3 = wrappedLabel(TabShApplName, "Label3",
                              QStringLiteral("MegaCAD-Dokumenttypen: Geben Sie die Bezeichnungen für die neuen "
                                             "MegaCAD-Dokumenttypen ein. Sie können auch einen bestehenden Dokumenttyp "
                                             "aus der Liste wählen, um diesen zu ändern."));
        CBDoctypePRT = checkBox(TabShApplName, "CBDoctypePRT", QStringLiteral("Dokumenttyp für &Zeichnungen einrichten"),
                                true, 3051);
        LabelPrtBez = new QLabel(TabShApplName);
        LabelPrtBez->setObjectName(QStringLiteral("LabelPrtBez"));
        ComboDoctypePrt = new QComboBox(TabShApplName);
        ComboDoctypePrt->setObjectName(QStringLiteral("ComboDoctypePrt"));
        ComboDoctypePrt->setEditable(true);
        CBDoctypeMAC = checkBox(TabShApplName, "CBDoctypeMAC", QStringLiteral("Dokumenttyp für &Bauteile einrichten"),
                                true, 3053);
        LabelMacBez = new QLabel(TabShApplName);
        LabelMacBez->setObjectName(QStringLiteral("LabelMacBez"));
        ComboDoctypeMac = new QComboBox(TabShApplName);
        ComboDoctypeMac->setObjectName(QStringLiteral("ComboDoctypeMac"));
        ComboDoctypeMac->setEditable(true);
        LabelPrtBez->setBuddy(ComboDoctypePrt);
        LabelMacBez->setBuddy(ComboDoctypeMac);
        for (QWidget* w : {static_cast<QWidget*>(LabelPrtBez), static_cast<QWidget*>(ComboDoctypePrt)}) {
            SetWizardHint(w, QStringLiteral("Bezeichnung|Dokumenttyp-Bezeichnung für Zeichnungen"));
            SetHelpContext(w, 3052);
        }
        for (QWidget* w : {static_cast<QWidget*>(LabelMacBez), static_cast<QWidget*>(ComboDoctypeMac)}) {
            SetWizardHint(w, QStringLiteral("Bezeichnung|Dokumenttyp-Bezeichnung für Bauteile"));
            SetHelpContext(w, 3054);
        }
        ImagePrt = new QLabel(TabShApplName);
        ImagePrt->setObjectName(QStringLiteral("ImagePrt"));
        ImagePrt->setPixmap(WizardTypePicture(false));
        ImagePrt->setToolTip(QStringLiteral("Symbol für Zeichnungen"));
        ImagePrt->hide();
        ImageMac = new QLabel(TabShApplName);
        ImageMac->setObjectName(QStringLiteral("ImageMac"));
        ImageMac->setPixmap(WizardTypePicture(true));
        ImageMac->setToolTip(QStringLiteral("Symbol für Bauteile"));
        ImageMac->hide();
        layout->addWidget(Label3, 0, 0, 1, 2);
        layout->addWidget(CBDoctypePRT, 1, 0, 1, 2);
        layout->addWidget(LabelPrtBez, 2, 0);
        layout->addWidget(ComboDoctypePrt, 2, 1);
        layout->addWidget(CBDoctypeMAC, 3, 0, 1, 2);
        layout->addWidget(LabelMacBez, 4, 0);
        layout->addWidget(ComboDoctypeMac, 4, 1);
        layout->setRowStretch(5, 1);
    }

    TabShApplExe = page("TabShApplExe");
    {
        auto* layout = new QGridLayout(TabShApplExe);
        Label4 = wrappedLabel(TabShApplExe, "Label4",
                              QStringLiteral("Wählen Sie bitte die MegaCAD-Programmdateien. Die Eingabefelder sind ggf. "
                                             "mit dem Eintrag aus der Windows-Registrierungsdatenbank oder den "
                                             "Zevara-Dokumenttypen vorbelegt."));
        LabelApplExe = new QLabel(QStringLiteral("&MegaCAD Programm"), TabShApplExe);
        LabelApplExe->setObjectName(QStringLiteral("LabelApplExe"));
        EditApplExe = MakeBrowseEdit(TabShApplExe, "EditApplExe", EditApplExeButton);
        LabelApplExe->setBuddy(EditApplExe);
        LabelPlotExe = new QLabel(QStringLiteral("&Plotprogramm"), TabShApplExe);
        LabelPlotExe->setObjectName(QStringLiteral("LabelPlotExe"));
        EditPlotExe = MakeBrowseEdit(TabShApplExe, "EditPlotExe", EditPlotExeButton);
        LabelPlotExe->setBuddy(EditPlotExe);
        for (QWidget* w : {static_cast<QWidget*>(LabelApplExe), static_cast<QWidget*>(EditApplExe)}) {
            SetWizardHint(w, LoadResString(rsCadSetupExeHint));
            SetHelpContext(w, 3055);
        }
        for (QWidget* w : {static_cast<QWidget*>(LabelPlotExe), static_cast<QWidget*>(EditPlotExe)}) {
            SetWizardHint(w, LoadResString(rsCadSetupExeHint));
            SetHelpContext(w, 3056);
        }
        layout->addWidget(Label4, 0, 0);
        layout->addWidget(LabelApplExe, 1, 0);
        layout->addWidget(EditApplExe->parentWidget(), 2, 0);
        layout->addWidget(LabelPlotExe, 3, 0);
        layout->addWidget(EditPlotExe->parentWidget(), 4, 0);
        layout->setRowStretch(5, 1);
    }

    TabShOptions = page("TabShOptions");
    {
        auto* layout = new QVBoxLayout(TabShOptions);
        LabelOptCreateFrame = wrappedLabel(
            TabShOptions, "LabelOptCreateFrame",
            QStringLiteral("Schriftkopf für neue Zeichnungen erstellen; \nwenn diese Option markiert ist, fügt der "
                           "Zevara einen Schriftkopf in neue Zeichnungen ein. Attribute wie der Zeichnungsname werden "
                           "dabei automatisch ausgefüllt."));
        SetHelpContext(LabelOptCreateFrame, 3061);
        CBCreateFrame = checkBox(TabShOptions, "CBCreateFrame", QStringLiteral("&Schriftkopf erstellen"), true, 3061);
        LabelOpenNewWindow = wrappedLabel(
            TabShOptions, "LabelOpenNewWindow",
            QStringLiteral("Neues MegaCAD-Fenster öffnen:\nwenn diese Option markiert ist, wird beim Öffnen von "
                           "Zeichnungen immer eine neue MegaCAD-Instanz gestartet. Ist die Option nicht markiert, "
                           "werden Zeichnungen in ein bereits geöffnetes MegaCAD-Fenster geladen."));
        SetHelpContext(LabelOpenNewWindow, 3062);
        CBOpenNewWindow =
            checkBox(TabShOptions, "CBOpenNewWindow", QStringLiteral("&Neues MegaCAD-Fenster öffnen"), false, 3062);
        for (QWidget* w : {static_cast<QWidget*>(LabelOptCreateFrame), static_cast<QWidget*>(CBCreateFrame),
                           static_cast<QWidget*>(LabelOpenNewWindow), static_cast<QWidget*>(CBOpenNewWindow)})
            layout->addWidget(w);
        layout->addStretch(1);
    }

    const TWizardButtons buttons = MakeWizardButtons(this);
    BtnPrevPage = buttons.prev;
    BtnNextPage = buttons.next;
    BtnOK = buttons.finish;
    BtnCancel = buttons.cancel;
    BtnHelp = buttons.help;
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : {BtnPrevPage, BtnNextPage, BtnOK, BtnCancel, BtnHelp})
        row->addWidget(b);
    top->addLayout(row);

    connect(PageControl, &QStackedWidget::currentChanged, this, [this](int index) { PageControlPageChanged(index); });
    connect(BtnPrevPage, &QPushButton::clicked, this, [this] { BtnPrevPageClick(); });
    connect(BtnNextPage, &QPushButton::clicked, this, [this] { BtnNextPageClick(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(3006); });
    connect(CBDoctypePRT, &QCheckBox::clicked, this, [this] { CBDoctypePRTClick(); });
    connect(CBDoctypeMAC, &QCheckBox::clicked, this, [this] { CBDoctypeMACClick(); });
    connect(ComboDoctypePrt, &QComboBox::editTextChanged, this, [this] { UpdateNamesPageButtons(); });
    connect(ComboDoctypeMac, &QComboBox::editTextChanged, this, [this] { UpdateNamesPageButtons(); });
    connect(EditApplExe, &QLineEdit::editingFinished, this, [this] { EditApplExeExit(); });
    connect(EditPlotExe, &QLineEdit::editingFinished, this, [this] { EditPlotExeExit(); });
    connect(EditApplExeButton, &QToolButton::clicked, this, [this] { EditApplExePropertiesButtonClick(); });
    connect(EditPlotExeButton, &QToolButton::clicked, this, [this] { EditPlotExePropertiesButtonClick(); });
}

void TFormMegaCAD::FormCreate()
{
    FFirstShow = true;
    ExecutedFromSetupAssist = false;
    MegaDdeAppl = QString::fromLatin1(kMegaService2D);
    LabelPrtBez->setText(u'&' + LoadResString(rsCadSetupName));
    LabelMacBez->setText(LoadResString(rsCadSetupName));
}

void TFormMegaCAD::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormMegaCAD::FormShow()
{
    if (FFirstShow) {
        FFirstShow = false;
        LoadFormSettingsSafe(this);
    }
    if (PageControl->currentIndex() == 0)
        PageControlPageChanged(0);
    else
        PageControl->setCurrentIndex(0);
    MegaDdeAppl = QString::fromLatin1(kMegaService2D);
    ApiMegaCadExe = CadAssociatedProgram(QStringLiteral(".prt"));
    ComboDoctypePrt->clear();
    ComboDoctypeMac->clear();
    if (m_context.applDB) {
        ComboDoctypePrt->addItems(
            WizardTypeNames(*m_context.applDB, QStringLiteral("fileext"), QStringLiteral("prt"), Qt::CaseInsensitive));
        ComboDoctypeMac->addItems(
            WizardTypeNames(*m_context.applDB, QStringLiteral("fileext"), QStringLiteral("mac"), Qt::CaseInsensitive));
    }
    ComboDoctypePrt->setEditText(ComboDoctypePrt->count() > 0 ? ComboDoctypePrt->itemText(0)
                                                              : SafeFormat(LoadResString(rsCadSetupDrawingType), {kMegaCAD}));
    ComboDoctypeMac->setEditText(ComboDoctypeMac->count() > 0 ? ComboDoctypeMac->itemText(0)
                                                              : SafeFormat(LoadResString(rsCadSetupPartType), {kMegaCAD}));
    if (isFile(ApiMegaCadExe)) {
        EditApplExe->setText(ApiMegaCadExe);
        UpdateProgramPaths();
    }
    ShowProgramSearch(LabelApi, IconImage, kMegaCAD, ApiMegaCadExe, QStringLiteral("\n"));
    if (!m_commandAllowed) {
        ShowLockedByAdmin(m_commandCaption, 16100);
        BtnNextPage->setEnabled(false);
    }
}

void TFormMegaCAD::PageControlPageChanged(int index)
{
    const int last = PageControl->count() - 1;
    BtnPrevPage->setEnabled(index > 0);
    BtnNextPage->setEnabled(true);
    BtnNextPage->setVisible(index != last);
    BtnOK->setVisible(index == last);
    QWidget* page = PageControl->widget(index);
    if (page == TabShApplName) {
        UpdateNamesPageButtons();
    } else if (page == TabShApplExe) {
        if (EditApplExe->text().isEmpty() && m_context.applDB
            && m_context.applDB->LocateApplication(ComboDoctypePrt->currentText())) {
            EditApplExe->setText(m_context.applDB->CurrApplExe());
            UpdateProgramPaths();
        }
        UpdateProgramPageButtons();
    }
}

void TFormMegaCAD::BtnPrevPageClick()
{
    if (PageControl->currentIndex() > 0)
        PageControl->setCurrentIndex(PageControl->currentIndex() - 1);
}

void TFormMegaCAD::BtnNextPageClick()
{
    if (PageControl->currentWidget() == TabShApplExe && !TestMegaCADVersion())
        return;
    if (PageControl->currentIndex() < PageControl->count() - 1)
        PageControl->setCurrentIndex(PageControl->currentIndex() + 1);
}

void TFormMegaCAD::BtnOKClick()
{
    try {
        CreateMegaCADDocTypes();
    } catch (const std::exception& e) {
        // The wizard stays open with what was written so far; the user may cancel.
        ShowErrorMessage(ErrorMessageOf(e));
        return;
    }
    accept();
}

TMegaSetupChoices TFormMegaCAD::Choices() const
{
    TMegaSetupChoices c;
    c.createDrawingType = CBDoctypePRT->isChecked();
    c.drawingTypeName = ComboDoctypePrt->currentText();
    c.createPartType = CBDoctypeMAC->isChecked();
    c.partTypeName = ComboDoctypeMac->currentText();
    c.programFile = EditApplExe->text();
    c.plotFile = EditPlotExe->text();
    c.createFrame = CBCreateFrame->isChecked();
    c.openNewWindow = CBOpenNewWindow->isChecked();
    c.ddeService = MegaDdeAppl;
    c.executedFromSetupAssist = ExecutedFromSetupAssist;
    c.drawingImage = WizardPictureBytes(ImagePrt->pixmap());
    c.partImage = WizardPictureBytes(ImageMac->pixmap());
    return c;
}

void TFormMegaCAD::CreateMegaCADDocTypes()
{
    zv::CreateMegaCADDocTypes(m_context, Choices());
}

void TFormMegaCAD::UpdateNamesPageButtons()
{
    BtnNextPage->setEnabled(MegaNamesPageNext(CBDoctypePRT->isChecked(), ComboDoctypePrt->currentText(),
                                              CBDoctypeMAC->isChecked(), ComboDoctypeMac->currentText()));
}

void TFormMegaCAD::UpdateProgramPageButtons()
{
    BtnNextPage->setEnabled(MegaProgramPageNext(EditApplExe->text(), EditPlotExe->text()));
}

void TFormMegaCAD::UpdateProgramPaths()
{
    MegaPath = MegaProgramFolder(EditApplExe->text());
    const QString plot = MegaPlotProgramFor(EditApplExe->text(), EditPlotExe->text());
    if (plot != EditPlotExe->text())
        EditPlotExe->setText(plot);
}

bool TFormMegaCAD::TestMegaCADVersion()
{
    MegaDdeAppl.clear();
    const std::optional<QString> service = DdeTest.Run(EditApplExe->text());
    if (service)
        MegaDdeAppl = *service;
    return service.has_value();
}

QString TFormMegaCAD::GetFrameTemplateName() const
{
    return MegaFrameTemplateName(m_context.config ? m_context.config->CommonFilesPath : CurrentCommonFilesPath());
}

void TFormMegaCAD::CBDoctypePRTClick()
{
    LabelPrtBez->setEnabled(CBDoctypePRT->isChecked());
    ComboDoctypePrt->setEnabled(CBDoctypePRT->isChecked());
    UpdateNamesPageButtons();
}

void TFormMegaCAD::CBDoctypeMACClick()
{
    LabelMacBez->setEnabled(CBDoctypeMAC->isChecked());
    ComboDoctypeMac->setEnabled(CBDoctypeMAC->isChecked());
    UpdateNamesPageButtons();
}

void TFormMegaCAD::EditApplExeExit()
{
    if (!EditApplExe->isModified())
        return;
    EditApplExe->setModified(false);
    const QString text = EditApplExe->text();
    if (isFile(text))
        UpdateProgramPaths();
    else if (!text.isEmpty())
        MessageDlgText(this, SafeFormat(LoadResString(rsFileNotFound), {text}), TMsgDlgType::mtWarning,
                       {TMsgDlgBtn::mbOK});
    UpdateProgramPageButtons();
}

void TFormMegaCAD::EditPlotExeExit()
{
    if (!EditPlotExe->isModified())
        return;
    EditPlotExe->setModified(false);
    const QString text = EditPlotExe->text();
    if (!text.isEmpty() && !isFile(text))
        MessageDlgText(this, SafeFormat(LoadResString(rsFileNotFound), {text}), TMsgDlgType::mtWarning,
                       {TMsgDlgBtn::mbOK});
    UpdateProgramPageButtons();
}

void TFormMegaCAD::EditApplExePropertiesButtonClick()
{
    QString chosen;
    if (OpenExeFile(EditApplExe->text(), this, chosen)) {
        EditApplExe->setText(chosen);
        UpdateProgramPaths();
    }
    UpdateProgramPageButtons();
}

void TFormMegaCAD::EditPlotExePropertiesButtonClick()
{
    QString chosen;
    if (OpenExeFile(EditPlotExe->text(), this, chosen))
        EditPlotExe->setText(chosen);
    UpdateProgramPageButtons();
}

void TFormMegaCAD::AutomaticCreateMegaCADDocTypes(const QString& mcadExe)
{
    CBDoctypePRT->setChecked(true);
    ComboDoctypePrt->setEditText(SafeFormat(LoadResString(rsCadSetupDrawingType), {kMegaCAD}));
    CBDoctypeMAC->setChecked(true);
    ComboDoctypeMac->setEditText(SafeFormat(LoadResString(rsCadSetupPartType), {kMegaCAD}));
    EditApplExe->setText(mcadExe);
    UpdateProgramPaths();
    if (MessageDlgText(this, MegaAutomaticSetupQuestion(), TMsgDlgType::mtConfirmation,
                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, 3006, TMsgDlgBtn::mbYes)
        != mrYes)
        return;
    const auto postAppl = [this] {
        if (m_context.applDB && m_context.applDB->TableAppl().Active())
            m_context.applDB->TableAppl().CheckBrowseMode();
    };
    if (MegaProgramPageNext(EditApplExe->text(), EditPlotExe->text())) {
        // The version description has no counterpart on this system and answers empty: 3D.
        MegaDdeAppl = MegaServiceFromDescription(GetFileVersionInfoValue(EditApplExe->text(), QStringLiteral("FileDescription")));
        postAppl();
        CreateMegaCADDocTypes();
        return;
    }
    postAppl();
    exec();
    MessageDlgTitled(this, LoadResString(rsCadSetupDone), CadSetupDoneText(kMegaCAD), TMsgDlgType::mtInformation,
                     {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, 1100, TMsgDlgBtn::mbOK);
}

}  // namespace zv
