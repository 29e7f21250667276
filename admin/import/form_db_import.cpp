/*
 * Runs a modal dialog that takes a source file, pairs its fields with those of the open archive or
 * contact database, and starts the import for the recognised kind. Choosing a file goes through
 * SelectSourceFile, which resets the shared source object, determines the kind, opens the data and
 * then fills the grid. ImportExecute later reads that same source object and the grid's mappings,
 * so a file must have been selected before an import can run. ELOoffice archives take a side path
 * through the preview window, whose tree is what gets imported. showEvent changes two program
 * options for document imports, and done puts them back.
 */
#include "admin/import/form_db_import.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "admin/form_db_table_info.h"
#include "admin/import/act_import.h"
#include "admin/import/db_import_exchange.h"
#include "admin/import/db_import_map.h"
#include "admin/import/elo_import.h"
#include "admin/import/form_elo_preview.h"
#include "admin/import/mapping_grid.h"
#include "admin/import/rack2filer_import.h"
#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/saved_dataset.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ze_registry.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// Serves as the dialog's object name and as the end of its settings key. With another text the
// stored initial folder would no longer be found.
const QString kFormName = QStringLiteral("FormDBImport");
const QString kInitialDirValue = QStringLiteral("OpenDlgSrcFile.InitialDir");
// Positions in the 32-pixel image list, chosen by destination category in the constructor.
constexpr int kDocumentImage = 77;
constexpr int kContactImage = 101;

QString settingsKey()
{
    return ComponentSettingsKey + kFormName;
}

// Asked anew on each call, so the constructor and the destructor use the configuration that is
// valid at that moment.
QString userIniFile()
{
    return ConfigurationOrDefaults().GetRegistryIniFileName(QStringLiteral(".ini"));
}

// Builds a button that is no auto-default button: in a QDialog, Enter would otherwise click one of
// them. A help context of 0 means none is set; BtnHelp and BtnClose are made that way.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint, int helpContext)
{
    auto* btn = new QPushButton(caption, parent);
    btn->setObjectName(QLatin1String(name));
    btn->setToolTip(hint);
    btn->setAutoDefault(false);
    if (helpContext)
        SetHelpContext(btn, helpContext);
    return btn;
}

// The Rack2-Filer Smart storage of the user's data folder.
QString rack2FilerStorage()
{
    // The path is composed without looking at the disk; OpenDlgSrcFileTypeChange checks that the
    // file exists before it offers it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/PFU/Raku2Smart/rk_storage.xml");
}

}  // namespace

// The dialog lives on the stack, so it is destroyed, and its initial folder written, before this
// returns. The destination must outlive the call, because the dialog keeps a plain pointer to it
// and to its dataset.
void TFormDBImport::ShowForm(QWidget* popupParent, TDatabaseCategory category, TAdaptableDatabase* destDB)
{
    TFormDBImport form(popupParent, category, destDB);
    form.exec();
}

// Checks the destination before any widget is made, so a wrong one raises without a half-built
// dialog. Nothing is read from the destination's tables here; the grid gets its destination fields
// in showEvent.
TFormDBImport::TFormDBImport(QWidget* popupParent, TDatabaseCategory category, TAdaptableDatabase* destDB)
    : QDialog(popupParent), m_source(std::make_unique<TDbImportSource>())
{
    FDatabaseCategory = category;
    FDestDB = destDB;
    switch (category) {
    case dbcatDocument: {
        auto* archive = dynamic_cast<TArchiveDB*>(destDB);
        if (!archive)
            throw EDeveloperError(QStringLiteral("TFormDBImport.ShowForm 1"));
        // Points into the archive's own query object, which the dialog does not own and must not
        // free. The key field set next goes to FillDestinationFields and to the exchange import.
        FDstDataset = &archive->DocumentQuery();
        FKeyFieldName = QStringLiteral("docid");
        break;
    }
    case dbcatContact: {
        auto* contacts = dynamic_cast<TContactDB*>(destDB);
        if (!contacts)
            throw EDeveloperError(QStringLiteral("TFormDBImport.ShowForm 2"));
        FDstDataset = &contacts->QueryContact();
        FKeyFieldName = QStringLiteral("contactguid");
        break;
    }
    default:
        throw EDeveloperError(QStringLiteral("TFormDBImport.ShowForm 3"));
    }

    setObjectName(kFormName);
    PrepareForm(this);
    setWindowTitle(SafeFormat(LoadResString(rsDbImpCaption), {destDB->ContentTypeCaption()}));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    SetHelpContext(this, kDbImportHelpSource);
    // Lets the source use this dialog as the owner of its own windows.
    m_source->Owner = this;

    ImageDB = new QLabel(this);
    ImageDB->setObjectName(QStringLiteral("ImageDB"));
    // Without the image module the label stays empty and the dialog still works.
    if (const TDModImages* images = DModImages())
        ImageDB->setPixmap(images->ImagesSvg32()
                               .Icon(category == dbcatDocument ? kDocumentImage : kContactImage)
                               .pixmap(32, 32));
    EditSrcFile = new QLineEdit(this);
    EditSrcFile->setObjectName(QStringLiteral("EditSrcFile"));
    // The path cannot be typed. It changes through the button's action, so the text shown has
    // always passed through SelectSourceFile.
    EditSrcFile->setReadOnly(true);
    EditSrcFile->setToolTip(LoadResString(rsDbImpFileHint));
    SetHelpContext(EditSrcFile, kDbImportHelpSourceEdit);
    EditSrcFileButton =
        EditSrcFile->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    EditSrcFileButton->setObjectName(QStringLiteral("EditSrcFileButton"));
    LabelFile = new QLabel(LoadResString(rsDbImpFileLabel), this);
    LabelFile->setObjectName(QStringLiteral("LabelFile"));
    LabelFile->setToolTip(LoadResString(rsDbImpFileHint));
    LabelFile->setBuddy(EditSrcFile);
    BevelTop = new QFrame(this);
    BevelTop->setObjectName(QStringLiteral("BevelTop"));
    BevelTop->setFrameShape(QFrame::HLine);
    BevelTop->setFrameShadow(QFrame::Sunken);

    cxGridMap = new TMappingGrid(this);
    cxGridMap->setObjectName(QStringLiteral("cxGridMap"));
    SetHelpContext(cxGridMap, kDbImportHelpGrid);
    cxGridMap->SetDropDownCount(ConfigurationOrDefaults().DropDownCount);

    BtnImportExecute = button(this, "BtnImportExecute", LoadResString(rsDbImpBtnImport),
                              LoadResString(rsDbImpBtnImportHint), kDbImportHelpImport);
    BtnMapLoad = button(this, "BtnMapLoad", LoadResString(rsDbImpBtnMapLoad), LoadResString(rsDbImpBtnMapLoadHint),
                        kDbImportHelpMapLoad);
    BtnMapSave = button(this, "BtnMapSave", LoadResString(rsDbImpBtnMapSave), LoadResString(rsDbImpBtnMapSaveHint),
                        kDbImportHelpMapSave);
    BtnHelp = button(this, "BtnHelp", LoadResString(rsDbImpBtnHelp), LoadResString(rsDbImpBtnHelpHint), 0);
    BtnClose = button(this, "BtnClose", LoadResString(rsDbImpBtnClose), LoadResString(rsDbImpBtnCloseHint), 0);
    // Disabled until UpdateControls finds a source file that exists. It first runs in showEvent.
    for (QPushButton* b : {BtnImportExecute, BtnMapLoad, BtnMapSave})
        b->setEnabled(false);

    auto* top = new QGridLayout;
    top->addWidget(ImageDB, 0, 0, 2, 1, Qt::AlignTop);
    top->addWidget(LabelFile, 0, 1);
    top->addWidget(EditSrcFile, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnMapLoad);
    buttons->addWidget(BtnMapSave);
    buttons->addStretch();
    buttons->addWidget(BtnImportExecute);
    buttons->addWidget(BtnHelp);
    buttons->addWidget(BtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(BevelTop);
    layout->addWidget(cxGridMap, 1);
    layout->addLayout(buttons);
    setSizeGripEnabled(false);
    setFixedSize(560, 480);

    // CaughtSlot takes the errors the handlers raise, such as the refusals of SelectSourceFile, so
    // that none travels through Qt's event loop and the dialog stays open.
    connect(EditSrcFileButton, &QAction::triggered, this, CaughtSlot([this] { EditSrcFilePropertiesButtonClick(); }));
    connect(BtnImportExecute, &QPushButton::clicked, this, CaughtSlot([this] { BtnImportExecuteClick(); }));
    connect(BtnMapLoad, &QPushButton::clicked, this, CaughtSlot([this] { BtnMapLoadClick(); }));
    connect(BtnMapSave, &QPushButton::clicked, this, CaughtSlot([this] { BtnMapSaveClick(); }));
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kDbImportHelpSource); });
    // reject ends in done, as Esc and the window's close button do, so the changed options are
    // restored on these ways out too.
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

    // The source dialog starts where the user last took a file from.
    try {
        // A failed read is ignored on purpose: FInitialDir then stays empty, and showEvent
        // replaces an empty or vanished folder with the user's documents folder.
        TZeRegistry reg(HKEY_CURRENT_USER, false, userIniFile());
        if (reg.OpenKeyReadOnly(settingsKey()))
            FInitialDir = reg.ReadString(kInitialDirValue, QString());
    } catch (const std::exception&) {
    }
}

TFormDBImport::~TFormDBImport()
{
    // A dialog that was never shown has no position or settings worth keeping and must not
    // overwrite the stored ones.
    if (!FFirstShow)
        SaveFormSettings(this);
    // An exception that left the destructor would end the program, so a failed write of the folder
    // is only logged.
    try {
        TZeRegistry reg(HKEY_CURRENT_USER, true, userIniFile());
        if (reg.OpenKey(settingsKey(), true))
            reg.WriteString(kInitialDirValue, FInitialDir);
    } catch (const std::exception& e) {
        WriteErrorLog(QString::fromUtf8(e.what()));
    }
}

// Prepares the dialog each time the program shows it. Spontaneous events come from the window
// system, for example on restoring a minimised window, and must not refill the grid or reset the
// map folder.
void TFormDBImport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (FFirstShow) {
        FFirstShow = false;
        LoadFormSettingsSafe(this);
    }
    // Saves both options once per showing. The flag keeps a second show event from saving the
    // values already changed here: with true and true before, false and false apply while the
    // dialog is open, and done writes true and true back. For contacts the options are saved but
    // left as they are.
    if (TConfiguration* config = Configuration(); config && !m_optionsSaved) {
        FDfefGen = config->generalDefaultForExistingFile;
        FDfefArch = config->archiveDefaultForExistingFile;
        m_optionsSaved = true;
        if (FDatabaseCategory == dbcatDocument) {
            config->generalDefaultForExistingFile = false;
            config->archiveDefaultForExistingFile = false;
        }
    }
    // An error in reading the destination fields is reported here instead of leaving a Qt event
    // handler, and the dialog opens all the same.
    try {
        cxGridMap->Model().FillDestinationFields(*FDstDataset, FKeyFieldName, FDestDB->Caption());
    } catch (const std::exception&) {
        ShowCaughtException();
    }
    FMapDir = ConfigurationOrDefaults().UserSettingsPath();
    if (FInitialDir.isEmpty() || !QFileInfo(FInitialDir).isDir())
        FInitialDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    FFilter = DbImportSourceFilter(FDatabaseCategory);
    UpdateControls();
}

// Restores the options before the source's connections are closed and the dialog ends. Clearing
// the flag lets a later showing save them afresh. The category test mirrors the one in showEvent,
// so for contacts nothing is written back.
void TFormDBImport::done(int result)
{
    if (TConfiguration* config = Configuration(); config && m_optionsSaved) {
        if (FDatabaseCategory == dbcatDocument) {
            config->generalDefaultForExistingFile = FDfefGen;
            config->archiveDefaultForExistingFile = FDfefArch;
        }
        m_optionsSaved = false;
    }
    m_source->CloseConnections();
    QDialog::done(result);
}

// Returns false when the user cancels, leaving both arguments unused by the caller.
// ChooseSourceFile, when set, replaces the dialog completely, including the Rack2-Filer offer.
bool TFormDBImport::runChooseSourceFile(QString& fileName, int& filterIndex)
{
    if (ChooseSourceFile)
        return ChooseSourceFile(FInitialDir, fileName, filterIndex);
    QFileDialog dialog(this, LoadResString(rsDbImpChooseSource), FInitialDir);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!FLastFileName.isEmpty())
        dialog.selectFile(FLastFileName);
    const QStringList filters = toQtFileFilter(FFilter.Filter).split(QStringLiteral(";;"));
    dialog.setNameFilters(filters);
    // Entries count from 1 and the list from 0: entry 3 selects filters[2]. An index outside the
    // list leaves Qt's own preselection.
    if (FFilterIndex >= 1 && FFilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FFilterIndex - 1]);
    QString offered;
    // Switching the filter can itself choose a file. The dialog is then closed by reject, so the
    // file is carried out in `offered`. A filter text not in the list gives -1 + 1 = 0.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        const QString file = OpenDlgSrcFileTypeChange(int(filters.indexOf(filter)) + 1);
        if (!file.isEmpty()) {
            offered = file;
            dialog.reject();
        }
    });
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // Tested before `accepted`, because an offered file arrives with a rejected dialog and would
    // otherwise count as a cancel. It is reported under entry 1, whichever entry was switched to.
    if (!offered.isEmpty()) {
        fileName = offered;
        filterIndex = 1;
        return true;
    }
    if (!accepted)
        return false;
    fileName = dialog.selectedFiles().first();
    filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

void TFormDBImport::EditSrcFilePropertiesButtonClick()
{
    QString fileName;
    int filterIndex = FFilterIndex;
    if (!runChooseSourceFile(fileName, filterIndex))
        return;
    // Stored before the file is selected, because DetermineSourceFileType takes the filter entry
    // into account. A cancelled choice leaves the former entry.
    FFilterIndex = filterIndex;
    SelectSourceFile(fileName);
}

QString TFormDBImport::OpenDlgSrcFileTypeChange(int filterIndex)
{
    // A negative IdxR2F means the filter list has no such entry; the second test keeps a negative
    // filterIndex from matching it.
    if (filterIndex != FFilter.IdxR2F || FFilter.IdxR2F < 0)
        return {};
    const QString storage = rack2FilerStorage();
    if (!QFileInfo(storage).isFile())
        return {};
    const QString question = FormatQuestion(LoadResString(rsDbImpOpenNow), {storage});
    if (MessageDlgTitled(this, QStringLiteral("Rack2-Filer"), question, TMsgDlgType::mtConfirmation,
                         TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbYes) != mrYes)
        return {};
    return storage;
}

// Wraps the real work so that the buttons and the grid are brought up to date on a failure as
// well, then passes the error on unchanged.
void TFormDBImport::SelectSourceFile(const QString& fileName)
{
    try {
        selectSourceFile(fileName);
    } catch (...) {
        // The controls follow the file shown, also when it could not be opened.
        UpdateControls();
        throw;
    }
}

// The order matters: refuse the destination, drop everything of the former source, determine the
// kind, open, fill the grid, then map. An error at any step leaves m_sourceRead false once the
// reset is done, and sourceReady relies on that.
void TFormDBImport::selectSourceFile(const QString& fileName)
{
    // Remembered before any check, so even a refused file sets the folder and the preselection of
    // the next source dialog.
    FLastFileName = fileName;
    FInitialDir = QFileInfo(fileName).absolutePath();
    // The destination itself is refused before anything of the former source changes: the
    // source shown stays the one the import button takes.
    if (auto* db = dynamic_cast<TCustomZeDatabase*>(FDestDB); db && SamePath(fileName, db->DBFileName())) {
        MessageDlgText(this, SafeFormat(LoadResString(rsDbImpIntoItself), {fileName}), TMsgDlgType::mtError,
                       TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    m_source->Reset(fileName);
    m_sourceRead = false;
    // The archive read before goes with its source: an import after a new file that did not
    // open must not take the former documents under the new file's name.
    if (FEloPreviewForm)
        FEloPreviewForm->Clear();
    EditSrcFile->setText(fileName);
    // Should recognising the kind raise, the kind stays sftNone, and ImportExecute refuses that
    // instead of treating the new file as the former kind.
    m_source->FSrcFileType = sftNone;
    const TzeimpSourceFileType kind =
        DetermineSourceFileType(fileName, FFilterIndex, FDatabaseCategory, FFilter, EloCheck, this);
    m_source->FSrcFileType = kind;
    if (kind == sftNone || kind == sftTKS || kind == sftUnknown)
        throw EZeError(UnknownFileTypeText());
    // False ends the selection without an error. The source then counts as not read, and an import
    // that needs its dataset reports it as not open.
    if (!m_source->PrepareSource()) {
        UpdateControls();
        return;
    }
    // These two kinds have no single source table to open. The ELOoffice tree is read just below,
    // and the Rack2-Filer table is filled only when the import runs.
    if (kind != sftELO && kind != sftR2F) {
        if (!m_source->IsSourceConnected())
            m_source->OpenSourceDatabase();
        m_source->OpenSourceTable();
    }
    if (kind == sftELO)
        LoadEloArchive();
    m_sourceRead = true;
    // The default mapping works on the rows of the grid, so the source fields must be in place
    // first.
    fillGrid();
    cxGridMap->Model().ApplyDefaultMapping(kind, FDatabaseCategory);
    UpdateControls();
    if (BtnImportExecute->isEnabled() && BtnImportExecute->isVisible())
        BtnImportExecute->setFocus();
}

// Passes the source's fields to the grid model. A dataset that is missing or closed goes in as
// null, so its fields are never read in that state.
void TFormDBImport::fillGrid()
{
    const TDbImportSource& src = *m_source;
    TDataSet* dataset = src.FSrcDataset && src.FSrcDataset->Active() ? src.FSrcDataset : nullptr;
    QStringList eloKeys;
    if (src.FSrcFileType == sftELO) {
        // The ELOoffice fields include the key names found in the archive's database, read through
        // the connection and not from a dataset. Without a connection the key list stays empty.
        dataset = nullptr;
        if (m_source->SrcConnectionADO().Connected())
            eloKeys = EloKeyNames(m_source->SrcConnectionADO());
    }
    if (src.FSrcFileType == sftR2F)
        dataset = nullptr;
    cxGridMap->Model().FillSourceFields(src.FSrcFileType, dataset, src.FEmptyFields, src.FFileName, eloKeys);
}

// Derives the state from the file shown and its kind. No existing file: all disabled. Automatic
// mapping: import enabled, but the grid locked with a note and the map buttons off. Otherwise: all
// enabled. Whether the source opened plays no part, so the imports that need its dataset ask
// sourceReady first.
void TFormDBImport::UpdateControls()
{
    const bool exists = !EditSrcFile->text().isEmpty() && QFileInfo::exists(EditSrcFile->text());
    const bool editable = exists && !HasAutomaticMapping(m_source->FSrcFileType);
    BtnMapLoad->setEnabled(editable);
    BtnMapSave->setEnabled(editable);
    cxGridMap->SetEditable(editable);
    cxGridMap->SetEmptyText(!editable && exists ? u'<' + LoadResString(rsDbImpAutomatic) + u'>' : QString());
    BtnImportExecute->setEnabled(exists);
}

void TFormDBImport::BtnImportExecuteClick()
{
    ImportExecute();
}

// Chooses the import by the kind found at selection, without examining the file again. Mappings
// are collected from the grid at this moment, so the user's last changes count.
void TFormDBImport::ImportExecute()
{
    TDbImportSource& src = *m_source;
    const TzeimpSourceFileType kind = src.FSrcFileType;
    if (!DestinationAcceptsKind(FDatabaseCategory, kind))
        throw EZeError(UnknownFormatText());
    // Null for a contact database. A kind whose branch uses `archive` must therefore be accepted
    // by DestinationAcceptsKind for documents only.
    auto* archive = dynamic_cast<TArchiveDB*>(FDestDB);
    switch (kind) {
    case sftZeExc: {
        if (!sourceReady())
            return;
        TExchangeImportRequest request;
        request.FileName = src.FFileName;
        request.TmpPath = src.FTmpPath;
        request.Source = src.FSrcDataset;
        request.Destination = archive;
        request.Mappings = cxGridMap->Model().CollectMappings();
        request.KeyFieldName = FKeyFieldName;
        request.Owner = this;
        ImportArchiveExchange(request);
        return;
    }
    case sftADB:
        archive->ImportDataFile(src.FFileName);
        return;
    case sftR2F:
        ImportRack2Filer();
        return;
    case sftELO:
        ImportEloArchive();
        return;
    case sftRIR: case sftZESL: case sftZEEN: case sftZECS: case sftAccess: case sftAdoCSV: case sftZeCSV:
    case sftQDR: case sftACT: {
        if (!sourceReady())
            return;
        TMappedImportRequest request;
        request.Kind = kind;
        request.Source = src.FSrcDataset;
        request.SourceFileName = src.FFileName;
        request.SourceDatabaseName = src.FSrcDatabaseName;
        request.Destination = FDestDB;
        request.DestinationDataSet = FDstDataset;
        request.Mappings = cxGridMap->Model().CollectMappings();
        request.Owner = this;
        // For this kind the contact details come from the source's connection in addition to the
        // dataset.
        if (kind == sftACT)
            SetActContactDetails(request, src.SrcConnectionFD());
        ImportMappedTable(request);
        return;
    }
    // These kinds have no import and fall through to the same refusal as a kind the destination
    // does not take.
    case sftNone: case sftTKS: case sftUnknown:
        break;
    }
    throw EZeError(UnknownFormatText());
}

// Builds a request whose callbacks return to this dialog: ImportRack2Filer hands over the filled
// memory table, and ImportTable sends it through the same mapped import as the other table
// sources.
void TFormDBImport::ImportRack2Filer()
{
    TDbImportSource& src = *m_source;
    // A folder of an earlier run goes before the new one is made.
    src.DeleteTmpPath();
    TRack2FilerRequest request;
    request.StorageFile = EditSrcFile->text();
    request.MemTable = &src.SrcMemTableFD();
    request.Destination = FDstDataset;
    request.Owner = this;
    request.TmpPath = &src.FTmpPath;
    request.ShowTable = [this](TDataSet& table) { ShowDataSetInfo(table, LoadResString(rsR2FTitle), this, true); };
    // The mapping is collected when the table is handed over, not when the request is built. The
    // source dataset points to the table only for the duration of the run.
    request.ImportTable = [this, &src](TDataSet& table) {
        src.FSrcDataset = &table;
        TMappedImportRequest mapped;
        mapped.Kind = sftR2F;
        mapped.Source = &table;
        mapped.SourceFileName = src.FFileName;
        // Falls back to the file name, so the mapped import has a database name in either case.
        mapped.SourceDatabaseName = src.FSrcDatabaseName.isEmpty() ? src.FFileName : src.FSrcDatabaseName;
        mapped.Destination = FDestDB;
        mapped.DestinationDataSet = FDstDataset;
        mapped.Mappings = cxGridMap->Model().CollectMappings();
        mapped.Owner = this;
        ImportMappedTable(mapped);
    };
    try {
        // The zv:: is needed: inside the class the plain name means this method, which takes no
        // argument.
        zv::ImportRack2Filer(request);
    } catch (...) {
        // Reset on success and on failure alike, so nothing later takes the run's memory table for
        // an open source.
        src.FSrcDataset = nullptr;
        throw;
    }
    src.FSrcDataset = nullptr;
}

void TFormDBImport::LoadEloArchive()
{
    if (FDatabaseCategory != dbcatDocument)
        throw EZeError(SafeFormat(LoadResString(rsEloNotPossibleInView), {FDestDB->ContentTypeCaption()}));
    // Made once and owned by this dialog as its Qt parent, which frees it. Later archives reuse
    // the window and its tree.
    if (!FEloPreviewForm)
        FEloPreviewForm = new TFormEloPreview(this);
    FEloPreviewForm->Clear();
    auto* archive = dynamic_cast<TArchiveDB*>(FDestDB);
    // Without an application database the check for unknown file types is left out. Errors pass on
    // to SelectSourceFile, which updates the controls.
    const TEloLoadResult result = LoadEloArchiveTree(FEloPreviewForm->Tree(), m_source->SrcConnectionADO(),
                                                     m_source->FSrcDatabaseName, archive ? archive->ApplDB() : nullptr,
                                                     this);
    FEloPreviewForm->Refresh(result.ShowImages);
    // A cancelled folder question or an archive without nodes leaves the tree empty, and the
    // window is then not shown.
    if (FEloPreviewForm->Tree().IsEmpty())
        return;
    if (ShowEloPreview)
        ShowEloPreview(*FEloPreviewForm);
    else
        FEloPreviewForm->exec();
}

// Imports the tree as the preview left it, without reading the archive again. If no archive was
// ever loaded the tree is null, which ImportEloDocuments refuses with an error.
void TFormDBImport::ImportEloArchive()
{
    TEloImportRequest request;
    request.Tree = FEloPreviewForm ? &FEloPreviewForm->Tree() : nullptr;
    request.DatabaseFile = m_source->FSrcDatabaseName;
    request.Destination = dynamic_cast<TArchiveDB*>(FDestDB);
    request.Mappings = cxGridMap->Model().CollectMappings();
    request.Owner = this;
    ImportEloDocuments(request);
}

// Separates three cases: an active dataset returns true; a source read without error but lacking
// one is reported as empty and returns false; a source whose opening failed raises. For example,
// an empty text file gives the message, while a file that could not be opened gives the error.
bool TFormDBImport::sourceReady()
{
    const TDbImportSource& src = *m_source;
    if (src.FSrcDataset && src.FSrcDataset->Active())
        return true;
    // Read without error but nothing to show (an empty text file): an empty source, reported as
    // the import reports one.
    if (m_sourceRead) {
        MessageDlgText(this, SafeFormat(LoadResString(rsDbImpNoRecords), {src.FFileName}), TMsgDlgType::mtInformation,
                       TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    }
    if (src.FSrcFileType == sftAdoCSV)
        throw EZeError(SafeFormat(LoadResString(rsDbImpTextDriverMissing), {src.FFileName}));
    throw EZeError(SafeFormat(LoadResString(rsDbImpSourceNotOpen), {src.FFileName}));
}

// Serves loading and saving with one start folder, which showEvent sets to the user's settings
// folder and a chosen file then moves. Cancelling keeps it.
QString TFormDBImport::chooseMapFileName(bool save)
{
    QString fileName;
    if (ChooseMapFile) {
        fileName = ChooseMapFile(save, FMapDir);
    } else {
        QFileDialog dialog(this, LoadResString(save ? rsDbImpMapSaveTitle : rsDbImpMapLoadTitle), FMapDir,
                           toQtFileFilter(LoadResString(rsDbImpMapFilter)));
        if (save)
            dialog.setAcceptMode(QFileDialog::AcceptSave);
        else
            dialog.setFileMode(QFileDialog::ExistingFile);
        // Adds the extension to a name typed without one: "felder" becomes "felder.map".
        dialog.setDefaultSuffix(QStringLiteral("map"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            fileName = dialog.selectedFiles().first();
    }
    if (!fileName.isEmpty())
        FMapDir = QFileInfo(fileName).absolutePath();
    return fileName;
}

// Puts the pairs of the file into the grid. They are applied to the fields of the current source,
// so the button is enabled only while a source file with an editable mapping is shown.
void TFormDBImport::BtnMapLoadClick()
{
    const QString fileName = chooseMapFileName(false);
    if (!fileName.isEmpty())
        cxGridMap->Model().ApplyMappings(LoadMapFile(fileName));
}

// Writes the pairs as CollectMappings gives them, the same list an import started now would use.
void TFormDBImport::BtnMapSaveClick()
{
    const QString fileName = chooseMapFileName(true);
    if (!fileName.isEmpty())
        SaveMapFile(fileName, cxGridMap->Model().CollectMappings());
}

}  // namespace zv
