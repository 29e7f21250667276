/*
 * Builds and runs the dialog that edits one import profile, together with the check-mark folder
 * tree it uses. The constructor creates and connects the controls; the first show event runs
 * FormShow, which finds or creates the profile and loads its values into the controls. While the
 * user edits, changes pass through PropertyChange to UpdateControls, which sets visibility and the
 * OK button from computed states. Nothing is written to the profile until BtnOkClick has checked
 * the name; it then applies Values() and updates the list. The tree model and the form share
 * FSelectedPaths, so chosen folders outlive any single model.
 */
#include "options/form_opt_imp_dir.h"

#include "archive/archive_db.h"
#include "database/dmodul_services.h"
#include "foundation/exceptions.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "options/form_secure_user_rights.h"
#include "options/frame_opt_default_fields.h"
#include "options/frame_opt_stack_scan.h"
#include "options/script_editor_hook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace zv {

namespace {

ZV_RESTEXT(rsImpDirPageDirectory, "&Verzeichnis");
ZV_RESTEXT(rsImpDirPageFilter, "&Filter");
ZV_RESTEXT(rsImpDirMode, "Mod&us");
ZV_RESTEXT(rsImpDirModeHint, "Importmodus");
ZV_RESTEXT(rsImpDirFileOperation, "&Dateioperation");
ZV_RESTEXT(rsImpDirInfoDFEF, "Dateien werden in das Dokumentenverzeichnis verschoben.");
ZV_RESTEXT(rsImpDirShowDialog, "&Eigenschaftendialog für neue Dokumente öffnen");
ZV_RESTEXT(rsImpDirDialogCaption, "Fenster&titel");
ZV_RESTEXT(rsImpDirHelpContextLabel, "&Hilfethema");
ZV_RESTEXT(rsImpDirOnlyNewFiles, "Nur &neue Dokumentdateien importieren");
ZV_RESTEXT(rsImpDirComputer, "Die Verzeichnisdefinition gilt nur auf folgendem &Computer");
ZV_RESTEXT(rsImpDirUsers, "Die Verzeichnisdefinition gilt nur für folgende &Benutzer");
ZV_RESTEXT(rsImpDirArchive, "Die Verzeichnisdefinition gilt nur für folgendes Arch&iv");
ZV_RESTEXT(rsImpDirOnlyOwnerFiles, "&Nur Dateien des angemeldeten Benutzers übernehmen");
ZV_RESTEXT(rsImpDirFilterLabel, "Dateifilter (Joker: '*' und '?'):");
ZV_RESTEXT(rsImpDirMacroEditor, "&Editor");
ZV_RESTEXT(rsImpDirMacroEditorHint, "Makro im integrierten Editor öffnen");
ZV_RESTEXT(rsImpDirAllFilesFilter, "Alle Dateien (*.*)|*.*");
ZV_RESTEXT(rsImpDirHelpFileEntry, "[Eine Datei als Hilfe öffnen]");
ZV_RESTEXT(rsImpDirProfileWord, "Importprofil");

// Applies to the name, the window title and the two plain macro edits; the combo boxes and memos
// have no such limit here. QLineEdit also cuts longer text that code sets, so loading a value is
// subject to it too.
constexpr int kMaxTextLength = 255;

QComboBox* newCombo(QWidget* parent, const char* name, bool editable)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(editable);
    return combo;
}

// The buddy makes the accelerator in the label's text move the focus to the field. A label whose
// field is swapped later needs its buddy changed as well, as UpdateControls does for
// LabelMacroAfterPost.
QLabel* newLabel(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

void setLineHint(QLabel* label, QWidget* field, const QString& hint)
{
    label->setToolTip(hint);
    field->setToolTip(hint);
}

// Shows the error instead of passing it on, because the callers are the catch blocks of the form's
// destructor. The step text tells which of the two clean-up actions failed.
void reportDestroyError(const std::exception& error, const char* step)
{
    ShowErrorMessage(QString::fromUtf8(error.what()) + QLatin1Char('\n')
        + QStringLiteral("TFormOptImpDir.FormDestroy ") + QLatin1String(step));
}

} // namespace

// ---------------------------------------------------------------- the folder tree

TImpDirFolderModel::TImpDirFolderModel(TSelectedPaths& selected, QObject* parent)
    : QFileSystemModel(parent)
    , m_selected(selected)
{
    // Without watching, folders created or deleted on disk later do not reach this model;
    // TabShDirectoryShow makes up for that by building a new one.
    setOption(QFileSystemModel::DontWatchForChanges);
    setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
    setReadOnly(true);
}

QString TImpDirFolderModel::FolderOf(const QModelIndex& index) const
{
    // Toggle and State both get the folder in this form, with the trailing delimiter. Another
    // spelling in one of the two places would let the check marks and the chosen folders drift
    // apart.
    return WithTrailingSlash(filePath(index));
}

bool TImpDirFolderModel::ToggleFolder(const QModelIndex& index)
{
    // A refused toggle returns before the refresh and the callback, so the form sees no change.
    // After an accepted one the states are refreshed first, then OnToggled lets the form enable or
    // disable its buttons.
    if (!index.isValid() || !m_selected.Toggle(FolderOf(index)))
        return false;
    RefreshStates();
    if (OnToggled)
        OnToggled();
    return true;
}

void TImpDirFolderModel::RefreshStates()
{
    // The states come from the chosen folders each time they are painted; a change over more
    // than one cell repaints the whole view.
    const int rows = rowCount(QModelIndex());
    // With no rows there is no valid last index to report. Otherwise the range spans the top
    // level: 3 rows and 4 columns give the cells (0,0) to (2,3). Deeper folders are not named, and
    // rely on the repaint of the whole view.
    if (rows > 0)
        emit dataChanged(index(0, 0, QModelIndex()),
            index(rows - 1, columnCount(QModelIndex()) - 1, QModelIndex()), { Qt::CheckStateRole });
}

Qt::ItemFlags TImpDirFolderModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QFileSystemModel::flags(index);
    // Without this flag the view would not pass a click on the check mark to setData. It is set
    // for column 0 alone, the same column for which data() supplies a state.
    if (index.isValid() && index.column() == 0)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant TImpDirFolderModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::CheckStateRole || index.column() != 0)
        return QFileSystemModel::data(index, role);
    // The state is looked up by path at each call and not stored per row. Choosing a subfolder
    // therefore shows its parents as partly checked without any bookkeeping in the model.
    switch (m_selected.State(FolderOf(index))) {
    case kFolderChosen:
        return Qt::Checked;
    case kFolderHoldsChosen:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}

bool TImpDirFolderModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole)
        return QFileSystemModel::setData(index, value, role);
    // The view asks for the next state; the toggle rule decides it.
    return ToggleFolder(index);
}

// ---------------------------------------------------------------- the form

TFormOptImpDir::TFormOptImpDir(QWidget* popupParent, TImportProfiles& profiles, TArchiveDB* archive)
    : QDialog(popupParent)
    , m_profiles(profiles)
    , m_archive(archive)
{
    // The order counts: setCaptions and the code after it use pointers that buildControls sets.
    // The signals are connected by then too, so filling the lists below may already reach
    // PropertyChange. That works before a profile is known because currentMode accepts a null
    // FImpDirSetting.
    setObjectName(QStringLiteral("FormOptImpDir"));
    PrepareForm(this);
    buildControls();
    setCaptions();

    // FormCreate.
    PageControl->setCurrentIndex(0);
    FrameOptStackScan->InitializeFrame();
    // The frame reports its edits through the same gate as the form's own controls, since
    // SettingsComplete() is one of the inputs for the OK button.
    FrameOptStackScan->OnPropertyChange = [this](QObject*) { PropertyChange(); };
    FrameOptDefaultFields->InitializeFrame(odotImportProfile);
    CoBoxImpComputer->addItems(ProfileComputerItems(ProcessIdentity().WinComputerName));
    QStringList archives;
    ListDatabaseFiles(archives, true, true, false, false);
    CoBoxImpArchiveName->addItems(ProfileArchiveItems(archives));
    const TConfiguration& config = ConfigurationOrDefaults();
    // A configured count of 0 or less is raised to 1, so the drop-down lists show at least one
    // entry.
    for (QComboBox* combo : { CoBoxImpComputer, CoBoxImpArchiveName })
        combo->setMaxVisibleItems(std::max(1, config.DropDownCount));
    if (config.TreeAutoExpand) {
        // In this mode a single click opens or closes a branch. If double clicks expanded too, the
        // second reaction would undo what the click had just done.
        ShellTree->setExpandsOnDoubleClick(false);
        connect(ShellTree, &QTreeView::clicked, this, [this](const QModelIndex& index) {
            // A click on the check mark toggles the folder and leaves it as it is.
            if (m_clickToggled) {
                m_clickToggled = false;
                return;
            }
            ShellTree->setExpanded(index, !ShellTree->isExpanded(index));
        });
    }
    // The button depends on the installed editor, not on the profile, so it is set once here and
    // UpdateControls leaves it alone.
    BtnMacroEditor->setEnabled(ScriptEditorInstalled());
}

TFormOptImpDir::~TFormOptImpDir()
{
    // Each step has its own try block: an exception leaving a destructor would end the program,
    // and a failure while saving the form settings must not keep the shared rights dialog from
    // being released.
    try {
        SaveFormSettings(this);
    } catch (const std::exception& error) {
        reportDestroyError(error, "(1)");
    }
    try {
        FreeFormSecureUserRights();
    } catch (const std::exception& error) {
        reportDestroyError(error, "(2)");
    }
}

void TFormOptImpDir::buildControls()
{
    // Creates the controls page by page, then the tabs, and connects the signals last. Filling the
    // lists before the connections exist means that no handler runs on a half-built form.
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto page = [this](const char* name) {
        auto* widget = new QWidget(PageControl);
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    TabShGeneral = page("TabShGeneral");
    TabShDirectory = page("TabShDirectory");
    TabShValidity = page("TabShValidity");
    TabShFilter = page("TabShFilter");
    TabShStackScan = page("TabShStackScan");
    TabShDefaultFields = page("TabShDefaultFields");
    TabShMacros = page("TabShMacros");

    // General.
    EditName = new QLineEdit(TabShGeneral);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setMaxLength(kMaxTextLength);
    CoBoxImportMode = newCombo(TabShGeneral, "CoBoxImportMode", false);
    // The form and TImpDirValues exchange list indexes, not texts, so the order of these entries
    // has to agree with ImportModeOfListIndex. The other fixed lists, for file operation, source
    // type and filter mode, are read by index in the same way.
    CoBoxImportMode->addItems(ImportModeTexts());
    LabelImportModeInfo = new QLabel(TabShGeneral);
    LabelImportModeInfo->setObjectName(QStringLiteral("LabelImportModeInfo"));
    LabelImportModeInfo->setWordWrap(true);
    CoboxImpFileMove = newCombo(TabShGeneral, "CoboxImpFileMove", false);
    CoboxImpFileMove->addItems(ImpFileOperationTexts());
    LabelImpFileMove = newLabel(TabShGeneral, LoadResString(rsImpDirFileOperation), CoboxImpFileMove);
    LabelInfoDFEFActive = new QLabel(LoadResString(rsImpDirInfoDFEF), TabShGeneral);
    LabelInfoDFEFActive->setObjectName(QStringLiteral("LabelInfoDFEFActive"));
    CBShowDialog = new QCheckBox(LoadResString(rsImpDirShowDialog), TabShGeneral);
    CBShowDialog->setObjectName(QStringLiteral("CBShowDialog"));
    EditDialogCaption = new QLineEdit(TabShGeneral);
    EditDialogCaption->setObjectName(QStringLiteral("EditDialogCaption"));
    EditDialogCaption->setMaxLength(kMaxTextLength);
    LabelDialogCaption = newLabel(TabShGeneral, LoadResString(rsImpDirDialogCaption), EditDialogCaption);
    EditHelpContext = new QLineEdit(TabShGeneral);
    EditHelpContext->setObjectName(QStringLiteral("EditHelpContext"));
    // The field is filled through the popup alone and holds either a topic number or the full path
    // of a help file.
    EditHelpContext->setReadOnly(true);
    BtnHelpContext = new QToolButton(TabShGeneral);
    BtnHelpContext->setObjectName(QStringLiteral("BtnHelpContext"));
    BtnHelpContext->setText(QStringLiteral("..."));
    LabelHelpContext = newLabel(TabShGeneral, LoadResString(rsImpDirHelpContextLabel), EditHelpContext);
    PopupMenuHelpContext = new QMenu(this);
    // The actions are added in the order of kImpDirHelpTopics, because PopupMenuHelpContextClick
    // uses the action's position as the index into that table. An entry or separator placed in
    // between would shift the topics.
    for (const TImpDirHelpTopic& topic : kImpDirHelpTopics)
        PopupMenuHelpContext->addAction(
            QStringLiteral("%1: \"%2\"").arg(topic.context).arg(QString::fromUtf8(topic.title)));
    // This entry has to stay behind the topics: its position equals the size of the table, which
    // the click handler takes as the request to choose a file.
    PopupMenuHelpContext->addAction(LoadResString(rsImpDirHelpFileEntry));
    CBOnlyNewFiles = new QCheckBox(LoadResString(rsImpDirOnlyNewFiles), TabShGeneral);
    CBOnlyNewFiles->setObjectName(QStringLiteral("CBOnlyNewFiles"));
    auto* helpRow = new QHBoxLayout;
    helpRow->addWidget(EditHelpContext, 1);
    helpRow->addWidget(BtnHelpContext);
    auto* general = new QFormLayout(TabShGeneral);
    general->addRow(newLabel(TabShGeneral, LoadResString(rsProfileName), EditName), EditName);
    auto* modeLabel = newLabel(TabShGeneral, LoadResString(rsImpDirMode), CoBoxImportMode);
    setLineHint(modeLabel, CoBoxImportMode, LoadResString(rsImpDirModeHint));
    general->addRow(modeLabel, CoBoxImportMode);
    general->addRow(QString(), LabelImportModeInfo);
    general->addRow(LabelImpFileMove, CoboxImpFileMove);
    general->addRow(QString(), LabelInfoDFEFActive);
    general->addRow(CBShowDialog);
    general->addRow(LabelDialogCaption, EditDialogCaption);
    general->addRow(LabelHelpContext, helpRow);
    general->addRow(CBOnlyNewFiles);

    // Directory.
    CoboxDirectoryType = newCombo(TabShDirectory, "CoboxDirectoryType", false);
    CoboxDirectoryType->addItems(ImportSourceTypeTexts());
    PanelShellTree = new QWidget(TabShDirectory);
    PanelShellTree->setObjectName(QStringLiteral("PanelShellTree"));
    ShellTree = new QTreeView(PanelShellTree);
    ShellTree->setObjectName(QStringLiteral("ShellTree"));
    ShellTree->setHeaderHidden(true);
    // The tree view must exist at this point, since newFolderModel sets the model on it and hides
    // columns. No root path is set yet; that waits until the page is first shown.
    newFolderModel();
    (new QVBoxLayout(PanelShellTree))->addWidget(ShellTree);
    PanelDirectoryMacro = new QWidget(TabShDirectory);
    PanelDirectoryMacro->setObjectName(QStringLiteral("PanelDirectoryMacro"));
    MemoDirectoryMacro = new QPlainTextEdit(PanelDirectoryMacro);
    MemoDirectoryMacro->setObjectName(QStringLiteral("MemoDirectoryMacro"));
    BtnHelpMacroPath = new QPushButton(LoadResString(rsProfileMacroHelp), PanelDirectoryMacro);
    BtnHelpMacroPath->setObjectName(QStringLiteral("BtnHelpMacroPath"));
    BtnHelpMacroPath->setToolTip(LoadResString(rsProfileMacroHelpHint));
    BtnMacroEditor = new QPushButton(LoadResString(rsImpDirMacroEditor), PanelDirectoryMacro);
    BtnMacroEditor->setObjectName(QStringLiteral("BtnMacroEditor"));
    BtnMacroEditor->setToolTip(LoadResString(rsImpDirMacroEditorHint));
    auto* macroButtons = new QHBoxLayout;
    macroButtons->addWidget(BtnHelpMacroPath);
    macroButtons->addWidget(BtnMacroEditor);
    macroButtons->addStretch();
    auto* macroPanel = new QVBoxLayout(PanelDirectoryMacro);
    macroPanel->addWidget(MemoDirectoryMacro, 1);
    macroPanel->addLayout(macroButtons);
    auto* directory = new QVBoxLayout(TabShDirectory);
    directory->addWidget(CoboxDirectoryType);
    // Both panels have the same stretch. A hidden widget takes no room in a layout, so a panel
    // shown alone by UpdateControls fills the page.
    directory->addWidget(PanelShellTree, 1);
    directory->addWidget(PanelDirectoryMacro, 1);

    // Validity.
    CoBoxImpComputer = newCombo(TabShValidity, "CoBoxImpComputer", true);
    EditImpUsers = new QLineEdit(TabShValidity);
    EditImpUsers->setObjectName(QStringLiteral("EditImpUsers"));
    // The text is not typed but comes from the user rights dialog, whose setting string is stored
    // here as it is returned and handed back when the dialog opens again.
    EditImpUsers->setReadOnly(true);
    BtnImpUsers = new QToolButton(TabShValidity);
    BtnImpUsers->setObjectName(QStringLiteral("BtnImpUsers"));
    BtnImpUsers->setText(QStringLiteral("..."));
    CoBoxImpArchiveName = newCombo(TabShValidity, "CoBoxImpArchiveName", true);
    CBOnlyOwnerFiles = new QCheckBox(LoadResString(rsImpDirOnlyOwnerFiles), TabShValidity);
    CBOnlyOwnerFiles->setObjectName(QStringLiteral("CBOnlyOwnerFiles"));
    // It belongs to the directory watch mode, which the mode list does not offer.
    CBOnlyOwnerFiles->setVisible(false);
    auto* usersRow = new QHBoxLayout;
    usersRow->addWidget(EditImpUsers, 1);
    usersRow->addWidget(BtnImpUsers);
    auto* validity = new QVBoxLayout(TabShValidity);
    validity->addWidget(newLabel(TabShValidity, LoadResString(rsImpDirComputer), CoBoxImpComputer));
    validity->addWidget(CoBoxImpComputer);
    validity->addWidget(newLabel(TabShValidity, LoadResString(rsImpDirUsers), EditImpUsers));
    validity->addLayout(usersRow);
    validity->addWidget(newLabel(TabShValidity, LoadResString(rsImpDirArchive), CoBoxImpArchiveName));
    validity->addWidget(CoBoxImpArchiveName);
    validity->addWidget(CBOnlyOwnerFiles);
    validity->addStretch();

    // Filter.
    CoboxFiltermode = newCombo(TabShFilter, "CoboxFiltermode", false);
    CoboxFiltermode->addItems(ImportFilterModeTexts());
    MemoFilter = new QPlainTextEdit(TabShFilter);
    MemoFilter->setObjectName(QStringLiteral("MemoFilter"));
    BtnHelpDwFilter = new QToolButton(TabShFilter);
    BtnHelpDwFilter->setObjectName(QStringLiteral("BtnHelpDwFilter"));
    BtnHelpDwFilter->setIcon(QIcon::fromTheme(QStringLiteral("help-contents")));
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(CoboxFiltermode, 1);
    filterRow->addWidget(BtnHelpDwFilter);
    auto* filter = new QVBoxLayout(TabShFilter);
    filter->addWidget(newLabel(TabShFilter, LoadResString(rsImpDirFilterLabel), CoboxFiltermode));
    filter->addLayout(filterRow);
    filter->addWidget(MemoFilter, 1);

    // Stack.
    auto* stackInfo = new QLabel(TabShStackScan);
    stackInfo->setObjectName(QStringLiteral("LabelStackInfo"));
    stackInfo->setWordWrap(true);
    SetupInfoLabel(stackInfo, -1, LoadResString(rsProfileStackInfo));
    FrameOptStackScan = new TFrameOptStackScan(TabShStackScan);
    auto* stack = new QVBoxLayout(TabShStackScan);
    stack->addWidget(stackInfo);
    stack->addWidget(FrameOptStackScan, 1);

    // Field values.
    FrameOptDefaultFields = new TFrameOptDefaultFields(m_archive, TabShDefaultFields);
    (new QVBoxLayout(TabShDefaultFields))->addWidget(FrameOptDefaultFields);

    // Macros.
    auto* header = new QLabel(LoadResString(rsProfileMacroHeader), TabShMacros);
    header->setObjectName(QStringLiteral("LabelMacroHeader"));
    header->setToolTip(LoadResString(rsProfileMacroHeaderHint));
    SetHeaderFont(header);
    CoboxMacroBeforeAppend = newCombo(TabShMacros, "CoboxMacroBeforeAppend", true);
    EditMacroAfterAppend = new QLineEdit(TabShMacros);
    EditMacroAfterAppend->setObjectName(QStringLiteral("EditMacroAfterAppend"));
    EditMacroAfterAppend->setMaxLength(kMaxTextLength);
    CoboxMacroBeforePost = newCombo(TabShMacros, "CoboxMacroBeforePost", true);
    CoboxMacroAfterPost = newCombo(TabShMacros, "CoboxMacroAfterPost", true);
    EditMacroAfterPost = new QLineEdit(TabShMacros);
    EditMacroAfterPost->setObjectName(QStringLiteral("EditMacroAfterPost"));
    EditMacroAfterPost->setMaxLength(kMaxTextLength);
    // The list is the field shown at first. UpdateControls exchanges the two when the profile
    // calls for plain text, and Values() reads whichever is not hidden.
    EditMacroAfterPost->setVisible(false);
    // The drop-down list and, for the e-mail profile, the plain text field share the row.
    auto* afterPost = new QWidget(TabShMacros);
    auto* afterPostRow = new QHBoxLayout(afterPost);
    afterPostRow->setContentsMargins(0, 0, 0, 0);
    afterPostRow->addWidget(CoboxMacroAfterPost);
    afterPostRow->addWidget(EditMacroAfterPost);
    BtnHelpMacro = new QPushButton(LoadResString(rsProfileMacroHelp), TabShMacros);
    BtnHelpMacro->setObjectName(QStringLiteral("BtnHelpMacro"));
    BtnHelpMacro->setToolTip(LoadResString(rsProfileMacroHelpHint));
    auto* macros = new QFormLayout;
    // The order has to match kProfileMacroRows, as caption and hint are taken by position: index 1
    // gives EditMacroAfterAppend the second row. A field added here needs a row at the same place
    // in that table.
    QWidget* const fields[]
        = { CoboxMacroBeforeAppend, EditMacroAfterAppend, CoboxMacroBeforePost, afterPost };
    for (int i = 0; i < int(std::size(fields)); ++i) {
        const TProfileMacroRow& row = kProfileMacroRows[i];
        QLabel* label = newLabel(TabShMacros, LoadResString(*row.caption), fields[i]);
        setLineHint(label, fields[i], LoadResString(*row.hint));
        // The last row holds a container with two fields, so the buddy is moved from the container
        // to the list and both inner fields get the hint. The label is kept because UpdateControls
        // has to point its buddy at the visible field.
        if (fields[i] == afterPost) {
            label->setBuddy(CoboxMacroAfterPost);
            setLineHint(label, CoboxMacroAfterPost, LoadResString(*row.hint));
            setLineHint(label, EditMacroAfterPost, LoadResString(*row.hint));
            LabelMacroAfterPost = label;
        }
        macros->addRow(label, fields[i]);
    }
    auto* macroPage = new QVBoxLayout(TabShMacros);
    macroPage->addWidget(header);
    macroPage->addLayout(macros);
    auto* macroHelpRow = new QHBoxLayout;
    macroHelpRow->addWidget(BtnHelpMacro);
    macroHelpRow->addStretch();
    macroPage->addLayout(macroHelpRow);
    macroPage->addStretch();

    // CurrentPage translates the tab index through a table in this same order, so a page inserted
    // or moved here must be moved there too. Other code finds the pages by their widget and does
    // not depend on the position.
    PageControl->addTab(TabShGeneral, LoadResString(rsProfilePageGeneral));
    PageControl->addTab(TabShDirectory, LoadResString(rsImpDirPageDirectory));
    PageControl->addTab(TabShValidity, LoadResString(rsProfilePageValidity));
    PageControl->addTab(TabShFilter, LoadResString(rsImpDirPageFilter));
    PageControl->addTab(TabShStackScan, LoadResString(rsProfilePageStack));
    PageControl->addTab(TabShDefaultFields, LoadResString(rsProfilePageFields));
    PageControl->addTab(TabShMacros, LoadResString(rsProfilePageMacros));

    QHBoxLayout* buttons = CreateOkCancelHelpRow(this, BtnOk, BtnCancel, BtnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);

    // One handler serves the controls whose edits need no reaction of their own. CBOnlyNewFiles,
    // MemoFilter and the macro fields are not connected; UpdateControls reads none of them.
    const auto change = [this] { PropertyChange(); };
    connect(EditName, &QLineEdit::textChanged, this, change);
    connect(CoboxImpFileMove, &QComboBox::currentIndexChanged, this, change);
    connect(CBShowDialog, &QCheckBox::toggled, this, change);
    connect(EditDialogCaption, &QLineEdit::textChanged, this, change);
    connect(EditHelpContext, &QLineEdit::textChanged, this, change);
    connect(CoBoxImpComputer, &QComboBox::currentTextChanged, this, change);
    connect(CoBoxImpArchiveName, &QComboBox::currentTextChanged, this, change);
    connect(EditImpUsers, &QLineEdit::textChanged, this, change);
    connect(CoboxFiltermode, &QComboBox::currentIndexChanged, this, change);
    connect(MemoDirectoryMacro, &QPlainTextEdit::textChanged, this, change);
    connect(CoBoxImportMode, &QComboBox::currentIndexChanged, this,
        CaughtSlot([this] { CoBoxImportModeChange(); }));
    connect(CoboxDirectoryType, &QComboBox::currentIndexChanged, this,
        CaughtSlot([this] { CoboxDirectoryTypeChange(); }));
    connect(PageControl, &QTabWidget::currentChanged, this, CaughtSlot([this] { PageControlChange(); }));
    connect(BtnHelpContext, &QToolButton::clicked, this,
        CaughtSlot([this] { EditHelpContextPropertiesButtonClick(); }));
    connect(PopupMenuHelpContext, &QMenu::triggered, this, CaughtSlot([this](QAction* action) {
        // The position in the menu is the argument, not the text, so the handler can index the
        // topic table directly.
        PopupMenuHelpContextClick(int(PopupMenuHelpContext->actions().indexOf(action)));
    }));
    connect(BtnImpUsers, &QToolButton::clicked, this,
        CaughtSlot([this] { EditImpUsersPropertiesButtonClick(); }));
    connect(BtnMacroEditor, &QPushButton::clicked, this, CaughtSlot([this] { BtnMacroEditorClick(); }));
    connect(BtnHelpMacroPath, &QPushButton::clicked, this, [] { ShowHelpContext(kImpDirHelpMacroPath); });
    connect(BtnHelpDwFilter, &QToolButton::clicked, this, [] { ShowHelpContext(kImpDirHelpFilter); });
    connect(BtnHelpMacro, &QPushButton::clicked, this, [] { ShowHelpContext(kImpDirHelpMacro); });
    connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    connect(BtnOk, &QPushButton::clicked, this, CaughtSlot([this] { BtnOkClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormOptImpDir::setCaptions()
{
    setWindowTitle(LoadResString(rsImpDirCaption));
    BtnOk->setText(LoadResString(rsProfileOk));
    BtnOk->setToolTip(LoadResString(rsProfileOkHint));
    BtnCancel->setText(LoadResString(rsProfileCancel));
    BtnCancel->setToolTip(LoadResString(rsProfileCancelHint));
    BtnHelp->setText(LoadResString(rsProfileHelp));
    BtnHelp->setToolTip(LoadResString(rsProfileHelpHint));
    // Adding the first entry to the empty list also makes it the current text. It stands there
    // until loadValues puts the profile's macro in its place.
    CoboxMacroAfterPost->addItem(LoadResString(rsImpDirOcrMacro));
}

TImpDirPage TFormOptImpDir::CurrentPage() const
{
    static constexpr TImpDirPage kPages[]
        = { TImpDirPage::General, TImpDirPage::Directory, TImpDirPage::Validity, TImpDirPage::Filter,
              TImpDirPage::StackScan, TImpDirPage::DefaultFields, TImpDirPage::Macros };
    // Pages hidden for standard items keep their index, so the table holds for them as well. With
    // no current page the index is -1 and General is returned.
    const int index = PageControl->currentIndex();
    return index >= 0 && index < int(std::size(kPages)) ? kPages[index] : TImpDirPage::General;
}

void TFormOptImpDir::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Loading on those, or on a second show, would overwrite what the user has already
    // entered.
    if (!event->spontaneous() && !m_loaded)
        FormShow();
}

void TFormOptImpDir::FormShow()
{
    m_loaded = true;
    // While this flag is set PropertyChange does nothing and CoboxDirectoryTypeChange returns at
    // once. The many setters below would otherwise update the controls from half-loaded values and
    // could even bring up the copy question.
    FIsShowing = true;
    // 1.
    if (FFirstShow) {
        FFirstShow = false;
        LoadFormSettingsSafe(this);
    }
    // 2.
    FOldName = EditName->text();
    if (IsImpDirEMailItem(FOldName)) {
        setWindowTitle(LoadResString(rsImpDirEMailCaption));
        FrameOptDefaultFields->SetAddEMailVariables(true);
    }
    // The name as it was at opening decides this, before the user can edit it. For a standard item
    // the name and mode are fixed and three pages are hidden; hiding instead of removing them
    // keeps the other tab indexes valid.
    FIsAnStandardItem = IsImpDirStandardItem(FOldName);
    if (FIsAnStandardItem) {
        EditName->setEnabled(false);
        CoBoxImportMode->setEnabled(false);
        for (QWidget* tab : { TabShDirectory, TabShFilter, TabShValidity })
            PageControl->setTabVisible(PageControl->indexOf(tab), false);
    }
    // 3.
    const int index = m_profiles.IndexOfName(FOldName);
    if (index >= 0) {
        // A known name yields a pointer into the list, so the list must not drop or replace this
        // entry while the dialog is open.
        FImpDirSetting = &m_profiles.Items(index);
    } else {
        // An unknown name yields a profile that the form owns and that is not in the list yet.
        // Cancel destroys it together with the form; OK moves it into the list.
        m_newProfile = std::make_unique<TImportProfile>(FOldName);
        m_newProfile->SetDefaultProperties();
        FImpDirSetting = m_newProfile.get();
    }
    TImportProfile& profile = *FImpDirSetting;
    // 4., 5. and the filter of 7.
    loadValues(ImpDirValuesOf(profile));
    // The frame holds these settings while the dialog is open, and BtnOkClick copies the same four
    // back. A setting added to one side has to be added to the other.
    FrameOptDefaultFields->SetAutoCaptureRecognizers(profile.AutoCaptureRecs());
    FrameOptDefaultFields->AzureApiUrl = profile.AzureApiUrl();
    FrameOptDefaultFields->AzureApiKey = profile.AzureApiKey();
    FrameOptDefaultFields->AzureShowResults = profile.AutoCaptShowResults();
    // 6.
    FrameOptStackScan->LoadFromProfile(profile);
    // Without an open archive the grid is not loaded. BtnOkClick tests the same condition before
    // reading it, so an empty grid does not overwrite the profile's default fields.
    if (m_archive)
        FrameOptDefaultFields->LoadFieldsToGrid(&profile.DefaultFields());
    // 7.
    if (EditName->isEnabled())
        EditName->setFocus();
    // Set directly because the combo box sends no change signal when the loaded mode index equals
    // the one it already had.
    LabelImportModeInfo->setText(ImportModeInfoDisplay(CoBoxImportMode->currentIndex()));
    FIsShowing = false;
    // One update after loading replaces the ones that were held back by FIsShowing.
    UpdateControls();
}

void TFormOptImpDir::loadValues(const TImpDirValues& v)
{
    // Counterpart of Values(): a value added to TImpDirValues must be handled in both, or OK would
    // save a default in its place. The name is missing here on purpose of the flow: it is already
    // in EditName when FormShow looks up the profile.
    CoBoxImportMode->setCurrentIndex(v.modeIndex);
    EditDialogCaption->setText(v.dialogCaption);
    EditHelpContext->setText(v.helpContext);
    CBOnlyNewFiles->setChecked(v.onlyNewFiles);
    CBOnlyOwnerFiles->setChecked(v.onlyOwnerFiles);
    EditImpUsers->setText(v.usersText);
    // Both boxes are editable, so a computer or archive that is not in the list still appears as
    // text.
    CoBoxImpComputer->setCurrentText(v.computerText);
    CoBoxImpArchiveName->setCurrentText(v.archiveText);
    CBShowDialog->setChecked(v.showDlg);
    CoboxImpFileMove->setCurrentIndex(v.fileOperationIndex);
    CoboxMacroBeforeAppend->setCurrentText(v.macroBeforeAppend);
    EditMacroAfterAppend->setText(v.macroAfterAppend);
    CoboxMacroBeforePost->setCurrentText(v.macroBeforePost);
    CoboxMacroAfterPost->setCurrentText(v.macroAfterPost);
    // Both versions of the field get the value, so it does not matter which one UpdateControls
    // shows afterwards.
    EditMacroAfterPost->setText(v.macroAfterPost);
    FrameOptDefaultFields->CBGetFieldsFromGrouping->setChecked(v.fieldsFromGrouping);
    CoboxDirectoryType->setCurrentIndex(v.sourceKindIndex);
    // The model keeps no copy of the chosen folders and does not notice the assignment, so its
    // states have to be refreshed by hand.
    FSelectedPaths.Assign(v.selectedPaths);
    m_folderModel->RefreshStates();
    // For the other source types the memo is left as it is, normally empty.
    // CoboxDirectoryTypeChange needs that: it offers to copy the folders only into an empty memo.
    if (v.sourceKindIndex == istMacroPathList)
        MemoDirectoryMacro->setPlainText(v.macroLines.join(QLatin1Char('\n')));
    CoboxFiltermode->setCurrentIndex(v.filterModeIndex);
    MemoFilter->setPlainText(v.filterMasks.join(QLatin1Char('\n')));
}

TImpDirValues TFormOptImpDir::Values() const
{
    TImpDirValues v;
    v.name = EditName->text();
    v.modeIndex = CoBoxImportMode->currentIndex();
    v.fileOperationIndex = CoboxImpFileMove->currentIndex();
    v.showDlg = CBShowDialog->isChecked();
    v.dialogCaption = EditDialogCaption->text();
    v.helpContext = EditHelpContext->text();
    v.onlyNewFiles = CBOnlyNewFiles->isChecked();
    v.onlyOwnerFiles = CBOnlyOwnerFiles->isChecked();
    v.usersText = EditImpUsers->text();
    v.computerText = CoBoxImpComputer->currentText();
    v.archiveText = CoBoxImpArchiveName->currentText();
    v.macroBeforeAppend = CoboxMacroBeforeAppend->currentText();
    v.macroAfterAppend = EditMacroAfterAppend->text();
    v.macroBeforePost = CoboxMacroBeforePost->currentText();
    // isHidden() tells whether the field itself was hidden. isVisible() would also be false
    // whenever another page is open, and the value would then be read from the wrong field.
    v.macroAfterPost
        = !EditMacroAfterPost->isHidden() ? EditMacroAfterPost->text() : CoboxMacroAfterPost->currentText();
    v.fieldsFromGrouping = FrameOptDefaultFields->CBGetFieldsFromGrouping->isChecked();
    v.sourceKindIndex = CoboxDirectoryType->currentIndex();
    v.selectedPaths = FSelectedPaths.List();
    v.macroLines = MemoLines(MemoDirectoryMacro->toPlainText());
    v.filterModeIndex = CoboxFiltermode->currentIndex();
    v.filterMasks = MemoLines(MemoFilter->toPlainText());
    return v;
}

TImportMode TFormOptImpDir::currentMode() const
{
    // The profile's stored mode goes along with the index because the list does not offer every
    // mode; directory watch is missing from it. Before FormShow has chosen a profile, imManual
    // stands in.
    return ImportModeOfListIndex(
        CoBoxImportMode->currentIndex(), FImpDirSetting ? FImpDirSetting->Mode() : imManual);
}

void TFormOptImpDir::PropertyChange()
{
    // Handlers that change what the controls show go through here rather than calling
    // UpdateControls directly, so that loading stays quiet.
    if (!FIsShowing)
        UpdateControls();
}

void TFormOptImpDir::UpdateControls()
{
    // Tested against the name at opening, so typing a different name does not change the kind of
    // profile halfway through.
    const bool eMail = IsImpDirEMailItem(FOldName);
    // OK is recomputed from the current inputs on each call. That is why toggling a folder and
    // editing the macro text must both lead here, although neither changes a visible option.
    BtnOk->setEnabled(
        ImpDirOkEnabled({ EditName->text(), FrameOptStackScan->SettingsComplete(), FIsAnStandardItem,
            CoboxDirectoryType->currentIndex(), FSelectedPaths.Count(), MemoDirectoryMacro->toPlainText() }));
    const TImpDirControlStates s
        = ImpDirControlStates({ ConfigurationOrDefaults().DefaultForExistingFile(), eMail, currentMode(),
            CBShowDialog->isChecked(), CoboxDirectoryType->currentIndex(), CoboxFiltermode->currentIndex() });
    LabelImpFileMove->setVisible(s.fileOperationVisible);
    CoboxImpFileMove->setVisible(s.fileOperationVisible);
    LabelInfoDFEFActive->setVisible(s.infoDFEFVisible);
    LabelDialogCaption->setVisible(s.dialogCaptionVisible);
    EditDialogCaption->setVisible(s.dialogCaptionVisible);
    EditDialogCaption->setEnabled(s.dialogCaptionEnabled);
    LabelHelpContext->setVisible(s.helpContextVisible);
    EditHelpContext->setVisible(s.helpContextVisible);
    BtnHelpContext->setVisible(s.helpContextVisible);
    PanelShellTree->setVisible(s.shellTreeVisible);
    PanelDirectoryMacro->setVisible(s.macroPathVisible);
    MemoFilter->setEnabled(s.filterMasksEnabled);
    // The e-mail profile's after-save macro is a plain text field without entries to pick.
    if (CoboxMacroAfterPost->isHidden() == s.macroAfterPostList) {
        // Reached only when the display differs from what is wanted: list hidden but wanted (true
        // == true), or shown but not wanted (false == false). Otherwise both fields are left
        // alone. The text is not carried over from one field to the other.
        CoboxMacroAfterPost->setVisible(s.macroAfterPostList);
        EditMacroAfterPost->setVisible(!s.macroAfterPostList);
        LabelMacroAfterPost->setBuddy(s.macroAfterPostList ? static_cast<QWidget*>(CoboxMacroAfterPost)
                                                           : EditMacroAfterPost);
    }
    // With the dialog visible and another page in front, the check box keeps its state;
    // TabShDefaultFieldsShow sets it when its page is opened.
    if (PageControl->currentWidget() == TabShDefaultFields || !isVisible())
        FrameOptDefaultFields->CBGetFieldsFromGrouping->setVisible(s.groupingVisible);
}

void TFormOptImpDir::CoBoxImportModeChange()
{
    // The info text follows the index even during loading; only the update of the other controls
    // is held back by the gate in PropertyChange.
    LabelImportModeInfo->setText(ImportModeInfoDisplay(CoBoxImportMode->currentIndex()));
    PropertyChange();
}

void TFormOptImpDir::CoboxDirectoryTypeChange()
{
    if (FIsShowing)
        return;
    // The question comes only when folders are chosen and the memo is empty, so macro text that is
    // already there is not overwritten. The copy puts one folder on each line, the form in which
    // loadValues also fills the memo.
    if (MemoDirectoryMacro->toPlainText().isEmpty() && FSelectedPaths.Count() > 0) {
        const QStringList kinds = ImportSourceTypeTexts();
        const QString question
            = FormatQuestion(LoadResString(rsImpDirCopyQuestion), { kinds.first(), kinds.last() });
        if (MessageDlgText(this, question, TMsgDlgType::mtConfirmation,
                { TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo }, 0, TMsgDlgBtn::mbYes)
            == mrYes)
            MemoDirectoryMacro->setPlainText(FSelectedPaths.List().join(QLatin1Char('\n')));
    }
    UpdateControls();
}

void TFormOptImpDir::newFolderModel()
{
    // The old model is kept until the view has the new one, and is then deleted through the event
    // loop. Deleting it first would pull it away from the view and from signals still being
    // handled.
    TImpDirFolderModel* previous = m_folderModel;
    m_folderModel = new TImpDirFolderModel(FSelectedPaths, this);
    m_folderModel->OnToggled = [this] {
        // The view reports the click that toggled a check mark right after this.
        m_clickToggled = true;
        // The flag is meant for the one click signal that follows a toggle. A toggle by keyboard
        // sends none, so without this reset the next ordinary click on a folder would be ignored.
        QTimer::singleShot(0, this, [this] { m_clickToggled = false; });
        UpdateControls();
    };
    ShellTree->setModel(m_folderModel);
    // Column 0 carries the name and the check mark; size, type and date are hidden. This is
    // repeated for each new model because it brings its own columns.
    for (int column = 1; column < m_folderModel->columnCount(); ++column)
        ShellTree->hideColumn(column);
    // Opening a branch brings new rows into view whose states must be painted. The model is the
    // receiver, so these connections end with it and do not pile up when it is replaced.
    connect(ShellTree, &QTreeView::expanded, m_folderModel, &TImpDirFolderModel::RefreshStates);
    connect(ShellTree, &QTreeView::collapsed, m_folderModel, &TImpDirFolderModel::RefreshStates);
    if (previous)
        previous->deleteLater();
}

void TFormOptImpDir::TabShDirectoryShow()
{
    // The model does not watch the disk: each later showing reads the folders anew.
    if (m_treeShown)
        newFolderModel();
    // The first showing uses the model made in buildControls; from the second on, a new one is
    // built. Open branches are lost with the old model, but the chosen folders remain because they
    // live in FSelectedPaths.
    m_treeShown = true;
    // Setting the root makes the model start reading folders, so a dialog whose directory page is
    // never opened does not read the disk for the tree.
    m_folderModel->setRootPath(QStringLiteral("/"));
    // The first top-level entry is opened so that the tree does not start fully closed. The index
    // is invalid if there is no entry, and the step is then skipped.
    const QModelIndex first = m_folderModel->index(0, 0, QModelIndex());
    if (first.isValid() && !ShellTree->isExpanded(first))
        ShellTree->expand(first);
    m_folderModel->RefreshStates();
}

void TFormOptImpDir::TabShDefaultFieldsShow()
{
    // Decided again each time the page opens, because the mode may have changed on the General
    // page while UpdateControls was leaving this check box alone.
    FrameOptDefaultFields->CBGetFieldsFromGrouping->setVisible(
        currentMode() == imAuto || currentMode() == imDirWatch);
}

void TFormOptImpDir::PageControlChange()
{
    // Comparing widgets instead of indexes keeps this independent of the tab order. The remaining
    // pages need no work when they are shown.
    if (PageControl->currentWidget() == TabShDirectory)
        TabShDirectoryShow();
    else if (PageControl->currentWidget() == TabShDefaultFields)
        TabShDefaultFieldsShow();
}

void TFormOptImpDir::BtnHelpClick()
{
    ShowHelpContext(ImpDirHelpContext(CurrentPage()));
}

void TFormOptImpDir::EditHelpContextPropertiesButtonClick()
{
    PopupMenuHelpContext->popup(QCursor::pos());
}

void TFormOptImpDir::PopupMenuHelpContextClick(int item)
{
    // A position inside the table stores that topic's number and ends here. Any other value goes
    // on to the file dialog, in particular the last menu entry, whose position equals the table
    // size.
    if (item >= 0 && item < int(std::size(kImpDirHelpTopics))) {
        EditHelpContext->setText(QString::number(kImpDirHelpTopics[item].context));
        return;
    }
    TOpenFileDialogRequest request;
    request.owner = this;
    request.title = SafeFormat(LoadResString(rsProfileChooseFmt), { LoadResString(rsProfileHelpWord) });
    request.filter = LoadResString(rsImpDirAllFilesFilter);
    request.fileMustExist = true;
    const QFileInfo current(EditHelpContext->text());
    // The field may hold a topic number instead of a path. Folder and file name are preset only if
    // the text names an existing file; otherwise the dialog opens without them.
    if (!EditHelpContext->text().isEmpty() && current.isFile()) {
        request.initialDir = WithTrailingSlash(current.absolutePath());
        request.fileName = current.fileName();
    }
    const QString chosen = ExecuteOpenFileDialog(request);
    // An empty result means that no file was chosen, and the old value stays. A chosen file is
    // stored with its absolute path, so it does not depend on the current folder.
    if (!chosen.isEmpty())
        EditHelpContext->setText(QFileInfo(chosen).absoluteFilePath());
}

void TFormOptImpDir::EditImpUsersPropertiesButtonClick()
{
    // The dialog is a shared object, so its setting is read right after it closes with OK and
    // before anything else can open it. On any other result the field keeps its text.
    TFormSecureUserRights& dialog = SharedFormSecureUserRights();
    const QString captionLong
        = LoadResString(rsImpDirProfileWord) + QStringLiteral(" \"") + EditName->text() + QLatin1Char('"');
    if (dialog.ShowForm(UpperFirstChar(LoadResString(rsProfileValid)), captionLong, EditImpUsers->text(), this)
        != mrOk)
        return;
    UpdateControls();
    EditImpUsers->setText(dialog.GetSecureSetting());
}

void TFormOptImpDir::BtnMacroEditorClick()
{
    // The button is already disabled when no editor is installed, but the pointer is tested as
    // well because it is used directly below.
    IScriptEditor* editor = ScriptEditor();
    if (!editor)
        return;
    TScriptEditorHeldText request;
    request.owner = this;
    request.title = CoboxDirectoryType->currentText();
    request.displayName = request.title;
    request.language = QStringLiteral("ZeAPI");
    request.languageChangeable = false;
    request.text = MemoDirectoryMacro->toPlainText();
    // Saving in the editor replaces the memo's text, which in turn updates the OK button through
    // the memo's change signal. The callback refers to this form, so it may only run while the
    // form exists.
    request.onSave = [this](const QString& text, const QString&) { MemoDirectoryMacro->setPlainText(text); };
    editor->EditHeldText(request);
}

void TFormOptImpDir::BtnOkClick()
{
    if (!FImpDirSetting)
        return;
    // 1.
    const QString name = EditName->text().trimmed();
    // The trimmed name goes back into the edit because Values() reads it from there later: " Scan
    // " is stored as "Scan". A name of blanks becomes empty and is refused below.
    EditName->setText(name);
    if (name.isEmpty()) {
        PageControl->setCurrentWidget(TabShGeneral);
        EditName->setFocus();
        return;
    }
    // 2.
    if (ImpDirNameTaken(m_profiles, FImpDirSetting->Name(), name)) {
        // Both name checks return before the first write, so a refusal leaves the profile
        // untouched and the dialog open. The comparison uses the profile's name as it was before
        // the values are applied.
        MessageDlgText(this, SafeFormat(LoadResString(rsProfileExists), { name }), TMsgDlgType::mtError,
            { TMsgDlgBtn::mbOK });
        PageControl->setCurrentWidget(TabShGeneral);
        EditName->setFocus();
        return;
    }
    TImportProfile& profile = *FImpDirSetting;
    // 3. to 5., 7., 8. and the filter of 9.
    ApplyImpDirValues(Values(), profile);
    // 6.
    if (m_archive)
        FrameOptDefaultFields->GetFieldsFromGrid(profile.DefaultFields());
    profile.SetAutoCaptureRecs(FrameOptDefaultFields->AutoCaptureRecognizers());
    profile.SetAzureApiUrl(FrameOptDefaultFields->AzureApiUrl);
    profile.SetAzureApiKey(FrameOptDefaultFields->AzureApiKey);
    profile.SetAutoCaptShowResults(FrameOptDefaultFields->AzureShowResults);
    // 9.
    FrameOptStackScan->UpdateProfile(profile);
    // 10.
    if (m_newProfile) {
        // The index is looked up under the applied name and before the pointer is moved. If an
        // entry with that name exists, the new profile takes its place; otherwise it is appended.
        // In both cases the list owns it from here on.
        const int index = m_profiles.IndexOfName(profile.Name());
        if (index >= 0)
            m_profiles.SetItems(index, std::move(m_newProfile));
        else
            m_profiles.Add(std::move(m_newProfile));
    } else {
        // The entry is found by its address, not by its name, because the name may just have been
        // changed. The object was edited in place, so the list has to be told through ItemChanged.
        for (int i = 0; i < m_profiles.Count(); ++i) {
            if (&m_profiles.Items(i) == &profile) {
                m_profiles.ItemChanged(i);
                break;
            }
        }
    }
    // Set before the dialog closes and only on this path, so cancelling does not mark the list as
    // changed.
    m_profiles.SetModified(true);
    accept();
}

// Runs the dialog modally and returns true only after OK.
bool ShowOptImpDirForm(
    QWidget* popupParent, TImportProfiles& profiles, const QString& profileName, const QString& infoHint)
{
    TFormOptImpDir form(popupParent, profiles, OpenProfileArchive());
    form.LabelInfoDFEFActive->setToolTip(infoHint);
    // The name must be in the edit before exec(), since FormShow takes it from there to find the
    // profile or to start a new one.
    form.EditName->setText(profileName);
    return form.exec() == QDialog::Accepted;
}

} // namespace zv
