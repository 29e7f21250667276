/*
 * Shows the dialog for handing documents over to the accountant and keeps its controls, the
 * options in m_handOver and the ini file in step. LoadOptions fills the controls from the file,
 * controlsToOptions copies them back before work that reads the options, and SaveOptions writes
 * them when a changed form closes. The run itself belongs to m_handOver, which gets the form as
 * its view for log, progress and event processing. As events are handled during a run, m_running
 * has to block closing and a second start.
 */
#include "output/forms/form_accountant.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "archive/archive_db.h"
#include "database/dmodul.h"
#include "foundation/exceptions.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/folder_dialog.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

constexpr int kMainImage = 169;
const QString kHelpContextPrefix = QStringLiteral("helpcontext:");

// Uses the given archive, else the data module's. The cast gives null when the module's archive is
// of another type, and that ends in the same error as having no module.
TArchiveDB& archiveOrModule(TArchiveDB* archive)
{
    if (!archive)
        if (TDModul* module = DModul())
            archive = dynamic_cast<TArchiveDB*>(module->DocArchive());
    if (!archive)
        throw EZeError(QStringLiteral("TFormAccountant.Create: archive invalid"));
    return *archive;
}

}  // namespace

// The hand-over receives this form as its view before buildControls has made a single control, so
// its constructor must not call the view. The steps below depend on their order: the texts need
// the controls, and LoadOptions reads the category names from the filled list.
TFormAccountant::TFormAccountant(QWidget* parent, TArchiveDB* archive)
    : QDialog(parent), m_handOver(std::make_unique<TAccountantHandOver>(archiveOrModule(archive), static_cast<IAccountantView&>(*this)))
{
    setObjectName(QStringLiteral("FormAccountant"));
    buildControls();
    PageControl->setCurrentIndex(0);
    LocalizeControls();
    fillCategoryList(m_handOver->CategoryItems());
    LoadOptions();
    // Loading checks the method's button in code, which doesn't emit idClicked, so
    // RadioGroupExportMethodClick has not run and the visibility has to be set here.
    CBDatevSubFolders->setVisible(checkedMethod() == kAcctMethodDatev);
    FOptionModified = false;
    FFilterModified = false;
}

// Saves what done did not, for a form destroyed without being closed. The controls can still be
// read, since the child widgets are deleted after this body. An exception must not leave a
// destructor, so a failure goes to the error log.
TFormAccountant::~TFormAccountant()
{
    if (!FOptionModified && !FFilterModified)
        return;
    try {
        SaveOptions();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("TFormAccountant.FormDestroy: ") + ErrorMessageOf(e));
    }
}

void TFormAccountant::done(int result)
{
    // Escape and the window's close button also end up here, so disabling BtnClose alone would not
    // keep the form open during a run.
    if (m_running)
        return;
    if (FOptionModified || FFilterModified) {
        // Cleared before the save, so that the destructor doesn't try again after a failure that
        // the user has already been shown. The form closes in either case.
        FOptionModified = false;
        FFilterModified = false;
        try {
            SaveOptions();
        } catch (const std::exception&) {
            ShowCaughtException();
        }
    }
    QDialog::done(result);
}

void TFormAccountant::ShowForm(QWidget* popupParent, const QString& prjSearch, TArchiveDB* archive)
{
    TArchiveDB& db = archiveOrModule(archive);
    if (!db.GetConnected())
        return;
    TFormAccountant form(popupParent, &db);
    // Set between construction and exec, because the first summary is made when the form is shown.
    form.m_handOver->FPrjSearch = prjSearch;
    form.exec();
}

// Creates the controls without their texts, which LocalizeControls adds. The order of the pages is
// fixed: 0 is the start page, 1 the options and 2 the filter, and PageControlChange, SetRunning
// and LocalizeControls use these numbers.
void TFormAccountant::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl);

    // ---- first page
    TabShMain = new QWidget;
    auto* main = new QVBoxLayout(TabShMain);
    auto* header = new QHBoxLayout;
    ImageMain = new QLabel(TabShMain);
    GroupHeaderMain = new QLabel(TabShMain);
    header->addWidget(ImageMain);
    header->addWidget(GroupHeaderMain, 1);
    main->addLayout(header);
    auto* start = new QHBoxLayout;
    LinkLabelDestPath = new QLabel(TabShMain);
    LinkLabelDestPath->setTextFormat(Qt::RichText);
    BtnExecute = new QPushButton(TabShMain);
    BtnExecute->setDefault(true);
    start->addWidget(LinkLabelDestPath, 1);
    start->addWidget(BtnExecute);
    main->addLayout(start);
    MemoLog = new QPlainTextEdit(TabShMain);
    MemoLog->setReadOnly(true);
    main->addWidget(MemoLog, 1);
    ProgressBar = new QProgressBar(TabShMain);
    ProgressBar->setTextVisible(false);
    ProgressBar->setValue(0);
    main->addWidget(ProgressBar);
    PageControl->addTab(TabShMain, QString());

    // ---- options page
    TabShOptions = new QWidget;
    auto* options = new QVBoxLayout(TabShOptions);
    LabelAdminOpt = new QLabel(TabShOptions);
    LabelAdminOpt->setVisible(false);
    options->addWidget(LabelAdminOpt);
    PanelOption = new QWidget(TabShOptions);
    auto* optionGrid = new QGridLayout(PanelOption);
    auto* destLabel = new QLabel(PanelOption);
    // Labels without a member are found again by this name in LocalizeControls, which uses the
    // result unchecked; a name changed in one place alone would lead to a null pointer.
    destLabel->setObjectName(QStringLiteral("LabelDestPath"));
    EditDestPath = new QLineEdit(PanelOption);
    destLabel->setBuddy(EditDestPath);
    BtnDestPath = new QToolButton(PanelOption);
    BtnDestPath->setText(QStringLiteral("…"));
    optionGrid->addWidget(destLabel, 0, 0);
    optionGrid->addWidget(EditDestPath, 0, 1);
    optionGrid->addWidget(BtnDestPath, 0, 2);
    auto* fileNameLabel = new QLabel(PanelOption);
    fileNameLabel->setObjectName(QStringLiteral("LabelFileNameSyntax"));
    EditFileNameSyntax = new QLineEdit(PanelOption);
    fileNameLabel->setBuddy(EditFileNameSyntax);
    optionGrid->addWidget(fileNameLabel, 1, 0);
    optionGrid->addWidget(EditFileNameSyntax, 1, 1, 1, 2);
    CBFileExistsWarning = new QCheckBox(PanelOption);
    optionGrid->addWidget(CBFileExistsWarning, 2, 1, 1, 2);
    RadioGroupExportMethod = new QGroupBox(PanelOption);
    auto* methods = new QVBoxLayout(RadioGroupExportMethod);
    ExportMethodButtons = new QButtonGroup(this);
    // The method constants serve as button ids, so checkedId is the method itself. The loop needs
    // them to be consecutive, from kAcctMethodZip to kAcctMethodExchange.
    for (int method = kAcctMethodZip; method <= kAcctMethodExchange; ++method) {
        auto* button = new QRadioButton(RadioGroupExportMethod);
        methods->addWidget(button);
        ExportMethodButtons->addButton(button, method);
    }
    optionGrid->addWidget(RadioGroupExportMethod, 3, 0, 1, 3);
    CBDatevSubFolders = new QCheckBox(PanelOption);
    optionGrid->addWidget(CBDatevSubFolders, 4, 0, 1, 3);
    options->addWidget(PanelOption, 1);
    PageControl->addTab(TabShOptions, QString());

    // ---- filter page
    TabShFilter = new QWidget;
    auto* filter = new QVBoxLayout(TabShFilter);
    LabelAdminFilter = new QLabel(TabShFilter);
    LabelAdminFilter->setVisible(false);
    filter->addWidget(LabelAdminFilter);
    PanelFilter = new QWidget(TabShFilter);
    auto* filterGrid = new QGridLayout(PanelFilter);
    auto* tablesLabel = new QLabel(PanelFilter);
    tablesLabel->setObjectName(QStringLiteral("LabelTables"));
    CBFilterDocument = new QCheckBox(PanelFilter);
    CBFilterDocArch = new QCheckBox(PanelFilter);
    filterGrid->addWidget(tablesLabel, 0, 0);
    filterGrid->addWidget(CBFilterDocument, 0, 1);
    filterGrid->addWidget(CBFilterDocArch, 1, 1);
    CBFilterSelectedProjects = new QCheckBox(PanelFilter);
    filterGrid->addWidget(CBFilterSelectedProjects, 2, 1);
    auto* categoriesLabel = new QLabel(PanelFilter);
    categoriesLabel->setObjectName(QStringLiteral("LabelCategories"));
    ListboxFilterCategories = new QListWidget(PanelFilter);
    categoriesLabel->setBuddy(ListboxFilterCategories);
    filterGrid->addWidget(categoriesLabel, 3, 0, Qt::AlignTop);
    filterGrid->addWidget(ListboxFilterCategories, 3, 1);
    auto* filterExLabel = new QLabel(PanelFilter);
    filterExLabel->setObjectName(QStringLiteral("LabelFilterEx"));
    EditFilterEx = new QLineEdit(PanelFilter);
    filterExLabel->setBuddy(EditFilterEx);
    filterGrid->addWidget(filterExLabel, 4, 0);
    filterGrid->addWidget(EditFilterEx, 4, 1);
    filter->addWidget(PanelFilter, 1);
    PageControl->addTab(TabShFilter, QString());

    // ---- buttons
    auto* buttons = new QHBoxLayout;
    BtnHelp = new QPushButton(this);
    BtnClose = new QPushButton(this);
    // Without auto-default neither button takes over the Enter key from BtnExecute when it has the
    // focus.
    BtnClose->setAutoDefault(false);
    BtnHelp->setAutoDefault(false);
    buttons->addWidget(BtnHelp);
    buttons->addStretch();
    buttons->addWidget(BtnClose);
    layout->addLayout(buttons);

    // Connected after the pages were added, since adding the first tab already emits
    // currentChanged and would call the slot while the form is incomplete.
    connect(PageControl, &QTabWidget::currentChanged, this, CaughtSlot([this](int index) { PageControlChange(index); }));
    // idClicked comes from the user's clicks and not from setChecked, so loading the options
    // doesn't run this slot.
    connect(ExportMethodButtons, &QButtonGroup::idClicked, this, [this] { RadioGroupExportMethodClick(); });
    connect(EditDestPath, &QLineEdit::textChanged, this, [this] { OptionChange(); });
    connect(EditDestPath, &QLineEdit::editingFinished, this, [this] { EditDestPathExit(); });
    connect(BtnDestPath, &QToolButton::clicked, this, CaughtSlot([this] { EditDestPathPropertiesButtonClick(); }));
    connect(EditFileNameSyntax, &QLineEdit::textChanged, this, [this] { OptionChange(); });
    for (QCheckBox* box : {CBFileExistsWarning, CBDatevSubFolders})
        connect(box, &QCheckBox::toggled, this, [this] { OptionChange(); });
    for (QCheckBox* box : {CBFilterDocument, CBFilterDocArch, CBFilterSelectedProjects})
        connect(box, &QCheckBox::toggled, this, [this] { FilterChange(); });
    connect(ListboxFilterCategories, &QListWidget::itemChanged, this, [this] { FilterChange(); });
    connect(EditFilterEx, &QLineEdit::textChanged, this, [this] { FilterChange(); });
    connect(LinkLabelDestPath, &QLabel::linkActivated, this,
            CaughtSlot([this](const QString& link) { LinkLabelDestPathLinkClick(link); }));
    connect(BtnExecute, &QPushButton::clicked, this, CaughtSlot([this] { BtnExecuteClick(); }));
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kAccountantHelpContext); });

    SetHelpContext(this, kAccountantHelpContext);
    // A control and its helper share a topic, as the folder field and its browse button do; the
    // form's own topic was set above.
    for (const auto& [control, topic] : std::initializer_list<std::pair<QObject*, int>>{
             {MemoLog, 26010}, {RadioGroupExportMethod, 26011}, {EditDestPath, 26012}, {BtnDestPath, 26012},
             {EditFileNameSyntax, 26013}, {CBFileExistsWarning, 26014}, {CBFilterDocument, 26015},
             {CBFilterDocArch, 26015}, {CBFilterSelectedProjects, 26016}, {ListboxFilterCategories, 26017},
             {EditFilterEx, 26018}, {CBDatevSubFolders, 26019}})
        SetHelpContext(control, topic);
    InstallContextHelp(this);
    resize(560, 460);
}

void TFormAccountant::LocalizeControls()
{
    setWindowTitle(LoadResString(rsAcctCaption));
    PageControl->setTabText(0, LoadResString(rsAcctTabMain));
    PageControl->setTabText(1, InsertAccelerator(LoadResString(rsAcctTabOptions), QStringLiteral("p")));
    PageControl->setTabText(2, LoadResString(rsAcctTabFilter));
    GroupHeaderMain->setText(LoadResString(rsAcctCaption));
    SetHeaderFont(GroupHeaderMain);
    // Without the image module the label just stays empty.
    if (const TDModImages* images = DModImages())
        images->LoadImageFromSvgList(ImageMain, kMainImage);
    BtnExecute->setText(LoadResString(rsAcctStart));
    findChild<QLabel*>(QStringLiteral("LabelDestPath"))->setText(LoadResString(rsAcctDestPathLabel));
    BtnDestPath->setToolTip(LoadResString(rsAcctBrowseHint));
    findChild<QLabel*>(QStringLiteral("LabelFileNameSyntax"))->setText(LoadResString(rsAcctFileNameLabel));
    EditFileNameSyntax->setToolTip(LoadResString(rsAcctFileNameHint));
    EditFileNameSyntax->setPlaceholderText(LoadResString(rsAcctFileNameEmpty));
    CBFileExistsWarning->setText(LoadResString(rsAcctFileExistsWarning));
    RadioGroupExportMethod->setTitle(LoadResString(rsAcctExportMethod));
    for (int method = kAcctMethodZip; method <= kAcctMethodExchange; ++method)
        ExportMethodButtons->button(method)->setText(AccountantMethodCaption(method));
    CBDatevSubFolders->setText(LoadResString(rsAcctDatevSubFolders));
    CBDatevSubFolders->setToolTip(LoadResString(rsAcctDatevSubFoldersHint));
    findChild<QLabel*>(QStringLiteral("LabelTables"))->setText(LoadResString(rsAcctTables));
    CBFilterDocument->setText(InsertAccelerator(LoadResString(rsAcctActiveDocuments), QStringLiteral("v")));
    CBFilterDocArch->setText(InsertAccelerator(LoadResString(rsAcctArchivedDocuments), QStringLiteral("r")));
    CBFilterSelectedProjects->setText(LoadResString(rsAcctSelectedProjects));
    findChild<QLabel*>(QStringLiteral("LabelCategories"))->setText(LoadResString(rsAcctCategories));
    findChild<QLabel*>(QStringLiteral("LabelFilterEx"))->setText(LoadResString(rsAcctFilterEx));
    BtnClose->setText(LoadResString(rsAcctClose));
    BtnClose->setToolTip(LoadResString(rsAcctCloseHint));
    BtnHelp->setText(LoadResString(rsAcctHelp));
    BtnHelp->setToolTip(LoadResString(rsAcctHelpHint));
}

void TFormAccountant::fillCategoryList(const QStringList& categories)
{
    // The itemChanged connection exists by now and m_loading is not set, so setting the check
    // states would otherwise mark the filter as modified.
    const QSignalBlocker blocker(ListboxFilterCategories);
    ListboxFilterCategories->clear();
    // Row 0 is the entry for all categories, so category i of the list stands in row i + 1. The
    // code that reads or sets the rows relies on this shift.
    for (const QString& text : QStringList{LoadResString(rsAcctAllCategories)} + categories) {
        auto* item = new QListWidgetItem(text, ListboxFilterCategories);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

int TFormAccountant::checkedMethod() const { return ExportMethodButtons->checkedId(); }

// Must run before the hand-over is asked for something that depends on the options, as it sees
// m_handOver->Options and not the controls. With no method checked, Method becomes -1.
void TFormAccountant::controlsToOptions()
{
    TAccountantOptions& o = m_handOver->Options;
    o.Method = checkedMethod();
    o.DestPath = EditDestPath->text();
    o.DatevSubFolders = CBDatevSubFolders->isChecked();
    o.FileExistsWarning = CBFileExistsWarning->isChecked();
    o.FileName = EditFileNameSyntax->text();
    o.TableDocument = CBFilterDocument->isChecked();
    o.TableDocArch = CBFilterDocArch->isChecked();
    o.SelectedProjects = CBFilterSelectedProjects->isChecked();
    o.SQLEx = EditFilterEx->text();
    // Both lists are rebuilt together, so that CategoryChecked at index i belongs to Categories at
    // index i.
    o.Categories.clear();
    o.CategoryChecked.clear();
    o.AllCategories = ListboxFilterCategories->count() > 0 &&
                      ListboxFilterCategories->item(0)->checkState() == Qt::Checked;
    for (int i = 1; i < ListboxFilterCategories->count(); ++i) {
        o.Categories << ListboxFilterCategories->item(i)->text();
        o.CategoryChecked << (ListboxFilterCategories->item(i)->checkState() == Qt::Checked);
    }
}

void TFormAccountant::optionsToControls()
{
    // Setting the controls emits the same signals as the user's edits; while this is set,
    // OptionChange and FilterChange ignore them.
    m_loading = true;
    const TAccountantOptions& o = m_handOver->Options;
    if (QAbstractButton* button = ExportMethodButtons->button(o.Method)) {
        button->setChecked(true);
    } else {
        // No method chosen: a run then copies like the plain copy.
        ExportMethodButtons->setExclusive(false);
        // An exclusive group doesn't let its checked button be unchecked, so the rule is lifted
        // for the loop and then restored.
        for (QAbstractButton* each : ExportMethodButtons->buttons())
            each->setChecked(false);
        ExportMethodButtons->setExclusive(true);
    }
    EditDestPath->setText(o.DestPath);
    CBDatevSubFolders->setChecked(o.DatevSubFolders);
    CBFileExistsWarning->setChecked(o.FileExistsWarning);
    EditFileNameSyntax->setText(o.FileName);
    CBFilterDocument->setChecked(o.TableDocument);
    CBFilterDocArch->setChecked(o.TableDocArch);
    CBFilterSelectedProjects->setChecked(o.SelectedProjects);
    EditFilterEx->setText(o.SQLEx);
    if (ListboxFilterCategories->count() > 0)
        ListboxFilterCategories->item(0)->setCheckState(o.AllCategories ? Qt::Checked : Qt::Unchecked);
    // Bounded by both lists: with 5 rows and 3 stored checks, rows 1 to 3 are set and row 4 keeps
    // its state.
    for (int i = 1; i < ListboxFilterCategories->count() && i - 1 < o.CategoryChecked.size(); ++i)
        ListboxFilterCategories->item(i)->setCheckState(o.CategoryChecked.at(i - 1) ? Qt::Checked : Qt::Unchecked);
    m_loading = false;
}

void TFormAccountant::LoadOptions()
{
    // The names come from the list itself, starting at row 1, so the loaded checks follow the
    // order of the rows that optionsToControls fills.
    QStringList categories;
    for (int i = 1; i < ListboxFilterCategories->count(); ++i)
        categories << ListboxFilterCategories->item(i)->text();
    m_handOver->Options = LoadAccountantOptions(m_handOver->FIniFileName, categories);
    optionsToControls();
}

void TFormAccountant::SaveOptions()
{
    controlsToOptions();
    SaveAccountantOptions(m_handOver->FIniFileName, m_handOver->Options);
}

void TFormAccountant::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can get further show events, for example after being hidden; the first summary is
    // made once.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    FormShow();
}

void TFormAccountant::FormShow()
{
    try {
        // An abort ends the summary without a word. Other errors go into the log on the first
        // page, so the form still opens and its options can be corrected.
        UpdateSummary();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        AddLog(LoadResString(rsAcctError));
        AddLog(ErrorMessageOf(e));
    }
}

// Copies the controls first, so that the summary and the folder link follow edits that have not
// been saved yet.
void TFormAccountant::UpdateSummary()
{
    controlsToOptions();
    // Without the column "accountant" the summary only asks for it.
    if (m_handOver->UpdateSummary())
        return;
    const QString fixed = m_handOver->GetDestFolder();
    if (fixed.isEmpty()) {
        // The link carries the topic number behind the prefix, and LinkLabelDestPathLinkClick cuts
        // it out again.
        LinkLabelDestPath->setText(SafeFormat(LoadResString(rsAcctFirstSetup),
                                              {kHelpContextPrefix + QString::number(kAccountantSetupHelpContext)}));
    } else {
        const QString shortened =
            QFontMetrics(LinkLabelDestPath->font()).elidedText(fixed, Qt::ElideMiddle, std::max(40, TabShMain->width() / 2));
        // The link's own target is not used: a click opens the output folder.
        LinkLabelDestPath->setText(LoadResString(rsAcctFolder) + QStringLiteral(": <a href=\"folder\">") +
                                   shortened.toHtmlEscaped() + QStringLiteral("</a>"));
    }
}

void TFormAccountant::PageControlChange(int index)
{
    // UpdateSummary would copy the controls into the options that the run is working with.
    if (m_running)
        return;
    if (index == 0) {
        // The flags stay set until the form closes, so after one edit each return to this page
        // makes the summary anew.
        if (FOptionModified || FFilterModified)
            UpdateSummary();
    } else if (index == 1) {
        lockPage(PanelOption, LabelAdminOpt);
    } else if (index == 2) {
        lockPage(PanelFilter, LabelAdminFilter);
    }
}

void TFormAccountant::lockPage(QWidget* panel, QLabel* label)
{
    if (AdminPasswordRequired()) {
        // Disables the panel and not the tab, so the settings can still be read. The label lies
        // outside the panel and is not greyed with it.
        panel->setEnabled(false);
        SetupInfoLabel(label, -1,
                       LoadResString(rsAcctAdminRights) + u'\n' + Capitalize(LoadResString(rsAcctAdminMenu)) + u'.');
    } else {
        label->setVisible(false);
    }
}

void TFormAccountant::RadioGroupExportMethodClick()
{
    CBDatevSubFolders->setVisible(checkedMethod() == kAcctMethodDatev);
    OptionChange();
}

void TFormAccountant::OptionChange()
{
    if (!m_loading)
        FOptionModified = true;
}

void TFormAccountant::FilterChange()
{
    if (!m_loading)
        FFilterModified = true;
}

void TFormAccountant::EditDestPathExit()
{
    const QString text = EditDestPath->text();
    // Adds the missing slash when the field is left. The new text emits textChanged, so this also
    // counts as a change of the options.
    if (!text.isEmpty() && !text.endsWith(u'/'))
        EditDestPath->setText(text + u'/');
}

void TFormAccountant::EditDestPathPropertiesButtonClick()
{
    // GetDestFolder and GetDestMacroPart below go by the options, so a path just typed has to be
    // copied there first.
    controlsToOptions();
    QString start = m_handOver->GetDestFolder();
    // An empty field has no folder of its own to start from, so the dialog opens in the user's
    // documents.
    if (EditDestPath->text().isEmpty())
        start = WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    const QString chosen = SelectFolder(LoadResString(rsAcctChooseFolder), start);
    // An empty result means that no folder was chosen; the field then keeps its text.
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir())
        return;
    // The choice replaces the fixed folder, while the macro part from the options is put behind it
    // again. The slash is needed to keep the two apart.
    EditDestPath->setText(WithTrailingSlash(chosen) + m_handOver->GetDestMacroPart());
}

void TFormAccountant::LinkLabelDestPathLinkClick(const QString& link)
{
    // The label shows two kinds of link, the help link while there is no folder and the folder
    // link otherwise; the prefix tells them apart.
    if (link.startsWith(kHelpContextPrefix)) {
        bool ok = false;
        const int topic = link.mid(kHelpContextPrefix.size()).toInt(&ok);
        // A number that can't be read leads to topic 10 instead of an error.
        ShowHelpContext(ok ? topic : 10);
        return;
    }
    controlsToOptions();
    ShellOpenFile(m_handOver->GetDestFolder(), true);
}

void TFormAccountant::BtnExecuteClick()
{
    // ProcessMessages delivers clicks in the middle of a run, so a second click could otherwise
    // start a run inside the first.
    if (m_running)
        return;
    controlsToOptions();
    m_handOver->BtnExecuteClick();
}

void TFormAccountant::ClearLog() { MemoLog->clear(); }

void TFormAccountant::AddLog(const QString& line) { MemoLog->appendPlainText(line); }

void TFormAccountant::SetExecuteEnabled(bool enabled) { BtnExecute->setEnabled(enabled); }

void TFormAccountant::SetProgress(int position, int maximum)
{
    // A range from 0 to 0 would turn the bar into a busy indicator, so an empty run gets a maximum
    // of 1. The maximum is set before the value because the bar ignores a value outside its range.
    ProgressBar->setMaximum(std::max(maximum, 1));
    ProgressBar->setValue(position);
}

// Lets the log and the bar repaint during a run. Clicks and close requests arrive here as well,
// which is why the slots that could disturb the run test m_running.
void TFormAccountant::ProcessMessages() { QCoreApplication::processEvents(); }

void TFormAccountant::SetRunning(bool running)
{
    // Set before the controls change, as disabling a tab can switch pages and so call
    // PageControlChange, which must already see the run.
    m_running = running;
    PageControl->setTabEnabled(1, !running);
    PageControl->setTabEnabled(2, !running);
    BtnClose->setEnabled(!running);
}

}  // namespace zv
