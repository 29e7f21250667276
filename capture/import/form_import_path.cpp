#include "capture/import/form_import_path.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "capture/import/import_hooks.h"
#include "capture/import/importer.h"
#include "forms/form_db_edit.h"
#include "forms/importer_access.h"
#include "foundation/exceptions.h"
#include "foundation/platform/app_event.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kOptionsPage = QStringLiteral("TabSh8aDirectories");
// The file managers' own format of copied files: "copy" or "cut", then one URL a line.
const QString kCopiedFilesFormat = QStringLiteral("x-special/gnome-copied-files");

void setHint(QWidget* control, const QString& hint)
{
    control->setToolTip(GetShortHint(hint));
    control->setStatusTip(GetLongHint(hint));
}

void setHint(QAction* action, const QString& hint)
{
    action->setToolTip(GetShortHint(hint));
    action->setStatusTip(GetLongHint(hint));
}

// A text with links, "&&" standing for one "&".
QString linkText(const QString& text)
{
    QString html = text;
    html.replace(QLatin1String("&&"), QLatin1String("&amp;"));
    return html;
}

QStringList localFiles(const QList<QUrl>& urls)
{
    QStringList files;
    for (const QUrl& url : urls)
        files << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    return files;
}

} // namespace

TFormImportPath::TFormImportPath(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormImportPath"));
    buildControls();
    setTexts();
    m_logic = std::make_unique<TImportPath>(GetFormSettingsFileName(this), this);
    // The properties dialog shown during this import works with the dialog's queue.
    if (TFormDBEdit* edit = FormDBEdit())
        edit->pImporter = &m_logic->Importer();
    refreshControls();
    refreshFiles();
    refreshMessages();
    refreshProgress();
    fitWidth();
}

TFormImportPath::~TFormImportPath()
{
    m_logic->EndDialog();
    if (TFormDBEdit* edit = FormDBEdit(); edit && edit->pImporter == &m_logic->Importer())
        edit->pImporter = ProgramImporterAccess();
    // A run from the command line leaves the settings file as it was.
    if (!m_logic->CmdLineExecute())
        SaveFormSettings(this);
    m_logic.reset();
}

void TFormImportPath::buildControls()
{
    auto* top = new QHBoxLayout(this);

    PanelLeft = new QWidget(this);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    auto* left = new QVBoxLayout(PanelLeft);
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };

    GroupheaderSearchPath = named(new QLabel(PanelLeft), "GroupheaderSearchPath");
    left->addWidget(GroupheaderSearchPath);
    LabelPath = named(new QLabel(PanelLeft), "LabelPath");
    left->addWidget(LabelPath);
    auto* pathRow = new QHBoxLayout;
    EditPath = named(new QLineEdit(PanelLeft), "EditPath");
    EditPathButton = named(new QToolButton(PanelLeft), "EditPathButton");
    EditPathButton->setText(QStringLiteral("..."));
    pathRow->addWidget(EditPath);
    pathRow->addWidget(EditPathButton);
    left->addLayout(pathRow);
    LabelPath->setBuddy(EditPath);
    LabelMask = named(new QLabel(PanelLeft), "LabelMask");
    left->addWidget(LabelMask);
    EditMask = named(new QLineEdit(PanelLeft), "EditMask");
    left->addWidget(EditMask);
    LabelMask->setBuddy(EditMask);
    CBSubDirs = named(new QCheckBox(PanelLeft), "CBSubDirs");
    left->addWidget(CBSubDirs);
    auto* searchRow = new QHBoxLayout;
    BtnExecuteSearchpath = named(new QToolButton(PanelLeft), "BtnExecuteSearchpath");
    BtnExecuteSearchpath->setPopupMode(QToolButton::MenuButtonPopup);
    BtnCancelSearchpath = named(new QPushButton(PanelLeft), "BtnCancelSearchpath");
    searchRow->addWidget(BtnExecuteSearchpath);
    searchRow->addWidget(BtnCancelSearchpath);
    searchRow->addStretch();
    left->addLayout(searchRow);

    GroupheaderClipboardWatch = named(new QLabel(PanelLeft), "GroupheaderClipboardWatch");
    left->addWidget(GroupheaderClipboardWatch);
    LinkLabelClipboardWatchInfo = named(new QLabel(PanelLeft), "LinkLabelClipboardWatchInfo");
    LinkLabelClipboardWatchInfo->setWordWrap(true);
    LinkLabelClipboardWatchInfo->setTextFormat(Qt::RichText);
    left->addWidget(LinkLabelClipboardWatchInfo);
    CBClipboardWatch = named(new QCheckBox(PanelLeft), "CBClipboardWatch");
    left->addWidget(CBClipboardWatch);

    GroupheaderOptions = named(new QLabel(PanelLeft), "GroupheaderOptions");
    left->addWidget(GroupheaderOptions);
    CBOnlyNewFiles = named(new QCheckBox(PanelLeft), "CBOnlyNewFiles");
    left->addWidget(CBOnlyNewFiles);
    BtnDefaultFields = named(new QPushButton(PanelLeft), "BtnDefaultFields");
    left->addWidget(BtnDefaultFields);

    GroupheaderImport = named(new QLabel(PanelLeft), "GroupheaderImport");
    left->addWidget(GroupheaderImport);
    auto* importRow = new QHBoxLayout;
    BtnExecute = named(new QPushButton(PanelLeft), "BtnExecute");
    BtnCancel = named(new QPushButton(PanelLeft), "BtnCancel");
    ProgressBar = named(new QProgressBar(PanelLeft), "ProgressBar");
    importRow->addWidget(BtnExecute);
    importRow->addWidget(BtnCancel);
    importRow->addWidget(ProgressBar, 1);
    left->addLayout(importRow);

    MemoInfo = named(new QPlainTextEdit(PanelLeft), "MemoInfo");
    MemoInfo->setReadOnly(true);
    MemoInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    left->addWidget(MemoInfo, 1);
    LinkLabelImportTip = named(new QLabel(PanelLeft), "LinkLabelImportTip");
    LinkLabelImportTip->setWordWrap(true);
    LinkLabelImportTip->setTextFormat(Qt::RichText);
    left->addWidget(LinkLabelImportTip);
    auto* buttons = new QHBoxLayout;
    BtnHelp = named(new QPushButton(PanelLeft), "BtnHelp");
    BtnClose = named(new QPushButton(PanelLeft), "BtnClose");
    buttons->addWidget(BtnHelp);
    buttons->addStretch();
    buttons->addWidget(BtnClose);
    left->addLayout(buttons);
    top->addWidget(PanelLeft);

    PanelFiles = named(new QWidget(this), "PanelFiles");
    auto* right = new QVBoxLayout(PanelFiles);
    LabelFileList = named(new QLabel(PanelFiles), "LabelFileList");
    LabelFileList->setWordWrap(true);
    right->addWidget(LabelFileList);
    ListboxFiles = named(new QListWidget(PanelFiles), "ListboxFiles");
    ListboxFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    ListboxFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    right->addWidget(ListboxFiles, 1);
    top->addWidget(PanelFiles);
    PanelFiles->setVisible(false);

    PopupMenuBtnSearch = named(new QMenu(this), "PopupMenuBtnSearch");
    MPopupSearchNormal = named(PopupMenuBtnSearch->addAction(QString()), "MPopupSearchNormal");
    MPopupImportSilence = named(PopupMenuBtnSearch->addAction(QString()), "MPopupImportSilence");
    MPopupImportHelp = named(PopupMenuBtnSearch->addAction(QString()), "MPopupImportHelp");
    BtnExecuteSearchpath->setMenu(PopupMenuBtnSearch);
    PopupMenuPath = named(new QMenu(this), "PopupMenuPath");
    PopupBrowsePath = named(PopupMenuPath->addAction(QString()), "PopupBrowsePath");
    PopupDirWatch = named(PopupMenuPath->addAction(QString()), "PopupDirWatch");
    PopupMenuFilelist = named(new QMenu(this), "PopupMenuFilelist");
    PopupFilelistClear = named(PopupMenuFilelist->addAction(QString()), "PopupFilelistClear");
    PopupFilelistInfo = named(PopupMenuFilelist->addAction(QString()), "PopupFilelistInfo");
    PopupMenuFilelist->addSeparator();
    PopupFilelistSelectAll = named(PopupMenuFilelist->addAction(QString()), "PopupFilelistSelectAll");
    PopupFilelistUnselect = named(PopupMenuFilelist->addAction(QString()), "PopupFilelistUnselect");
    PopupMenuFilelist->addSeparator();
    PopupFilelistSorted = named(PopupMenuFilelist->addAction(QString()), "PopupFilelistSorted");
    PopupFilelistSorted->setCheckable(true);

    // ---- wiring
    connect(EditPathButton, &QToolButton::clicked, this, [this] { guarded([this] { EditPathButtonClick(); }); });
    connect(EditPath, &QLineEdit::textEdited, this, [this](const QString& text) { m_logic->SetEditPathText(text); });
    connect(EditMask, &QLineEdit::textEdited, this, [this](const QString& text) { m_logic->SetEditMask(text); });
    connect(CBSubDirs, &QCheckBox::toggled, this, [this](bool on) { m_logic->SetSubDirs(on); });
    connect(CBOnlyNewFiles, &QCheckBox::toggled, this, [this](bool on) { m_logic->SetOnlyNewFiles(on); });
    connect(BtnExecuteSearchpath, &QToolButton::clicked, this, [this] { BtnExecuteSearchpathClick(false); });
    connect(MPopupSearchNormal, &QAction::triggered, this, [this] { BtnExecuteSearchpathClick(false); });
    connect(MPopupImportSilence, &QAction::triggered, this, [this] { BtnExecuteSearchpathClick(true); });
    connect(MPopupImportHelp, &QAction::triggered, this, [] { ShowHelpContext(kImpPathHelp); });
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kImpPathHelp); });
    connect(BtnExecute, &QPushButton::clicked, this, [this] { guarded([this] { m_logic->ExecuteImport(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { m_logic->Cancel(true); });
    connect(BtnCancelSearchpath, &QPushButton::clicked, this, [this] { m_logic->Cancel(false); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(BtnDefaultFields, &QPushButton::clicked, this, CaughtSlot([this] { ShowOptionsDialog(this, kOptionsPage); }));
    connect(CBClipboardWatch, &QCheckBox::toggled, this, CaughtSlot([this](bool on) {
        m_logic->SetClipboardWatch(on);
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (on)
            connect(clipboard, &QClipboard::dataChanged, this, &TFormImportPath::ClipboardChanged, Qt::UniqueConnection);
        else
            disconnect(clipboard, &QClipboard::dataChanged, this, &TFormImportPath::ClipboardChanged);
    }));
    connect(LinkLabelClipboardWatchInfo, &QLabel::linkActivated, this, [](const QString&) {
        if (TImportMainWindow* main = ImportMainWindow())
            main->ActDocExplorer();
    });
    connect(LinkLabelImportTip, &QLabel::linkActivated, this,
            [](const QString& link) { ShowHelpContext(link.toInt()); });
    connect(PopupBrowsePath, &QAction::triggered, this, [this] { guarded([this] { m_logic->BrowsePath(); }); });
    connect(PopupDirWatch, &QAction::triggered, this, [this] { guarded([this] { m_logic->SelectDirWatchPath(); }); });
    connect(ListboxFiles, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_updatingList)
            m_logic->SetEntryChecked(ListboxFiles->row(item), item->checkState() == Qt::Checked);
    });
    connect(ListboxFiles, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_updatingList)
            m_logic->SetSelectedEntry(row);
    });
    connect(ListboxFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenuFilelistPopup();
        PopupMenuFilelist->popup(ListboxFiles->viewport()->mapToGlobal(at));
    });
    connect(PopupFilelistClear, &QAction::triggered, this, [this] { m_logic->ClearList(); });
    connect(PopupFilelistInfo, &QAction::triggered, this, [this] { m_logic->ShowListInfo(); });
    connect(PopupFilelistSelectAll, &QAction::triggered, this, [this] { m_logic->CheckAll(true); });
    connect(PopupFilelistUnselect, &QAction::triggered, this, [this] { m_logic->CheckAll(false); });
    connect(PopupFilelistSorted, &QAction::triggered, this, [this](bool on) { m_logic->SetSorted(on); });
}

void TFormImportPath::setTexts()
{
    setWindowTitle(LoadResString(rsImpPathCaption));
    setHint(EditPath, LoadResString(rsImpPathEditPathHint));
    LabelMask->setText(LoadResString(rsImpPathMask));
    EditMask->setText(QStringLiteral("*.*"));
    CBSubDirs->setText(LoadResString(rsImpPathSubDirs));
    setHint(BtnExecuteSearchpath, LoadResString(rsImpPathSearchHint));
    setHint(BtnCancelSearchpath, LoadResString(rsImpPathCancelSearchHint));
    GroupheaderClipboardWatch->setText(LoadResString(rsImpPathClipboardGroup));
    LinkLabelClipboardWatchInfo->setText(linkText(LoadResString(rsImpPathClipboardInfo)));
    GroupheaderOptions->setText(LoadResString(rsImpPathOptionsGroup));
    CBOnlyNewFiles->setText(LoadResString(rsImpPathOnlyNew));
    setHint(CBOnlyNewFiles, LoadResString(rsImpPathOnlyNewHint));
    setHint(BtnDefaultFields, LoadResString(rsImpPathDefaultFieldsHint));
    setHint(BtnCancel, LoadResString(rsImpPathCancelSearchHint));
    setHint(ProgressBar, LoadResString(rsImpPathProgressHint));
    LinkLabelImportTip->setText(linkText(LoadResString(rsImpPathImportTip)));
    MPopupImportSilence->setText(LoadResString(rsImpPathImportSilence));

    // The texts set at creation.
    LabelPath->setText(u'&' + LoadResString(rsImpPathDirectory));
    BtnDefaultFields->setText(u'&' + LoadResString(rsImpPathOptions) + QStringLiteral("..."));
    BtnExecute->setText(u'&' + LoadResString(rsImpPathImport));
    setHint(BtnExecute, LoadResString(rsImpPathImportFiles));
    const QString search = InsertAccelerator(LoadResString(rsImpPathSearch), QStringLiteral("c"));
    BtnExecuteSearchpath->setText(search);
    MPopupSearchNormal->setText(search);
    setHint(MPopupSearchNormal, LoadResString(rsImpPathSearchHint));
    BtnCancel->setText(LoadResString(rsImpPathCancel));
    BtnCancelSearchpath->setText(LoadResString(rsImpPathCancel));
    BtnClose->setText(LoadResString(rsImpPathClose));
    setHint(BtnClose, LoadResString(rsImpPathCloseHint));
    BtnHelp->setText(LoadResString(rsImpPathHelp));
    MPopupImportHelp->setText(LoadResString(rsImpPathHelp));
    setHint(BtnHelp, LoadResString(rsImpPathHelpHint));
    setHint(MPopupImportHelp, LoadResString(rsImpPathHelpHint));
    PopupBrowsePath->setText(LoadResString(rsImpPathBrowse));
    setHint(PopupBrowsePath, LoadResString(rsImpPathBrowseHint));
    PopupDirWatch->setText(u'&' + Capitalize(LoadResString(rsImpPathWatched)));
    setHint(PopupDirWatch, LoadResString(rsImpPathWatchedHint));
    GroupheaderSearchPath->setText(QStringLiteral("1a. ") + LoadResString(rsImpPathSearchGroup));
    CBClipboardWatch->setText(u'&' + LoadResString(rsImpPathClipboardWatch));
    GroupheaderImport->setText(QStringLiteral("3. ") + LoadResString(rsImpPathImportFiles));
    setHint(LinkLabelClipboardWatchInfo,
            SafeFormat(LoadResString(rsImpPathRun), {LoadResString(rsImpPathExplorer)}));
    setHint(LinkLabelImportTip, LoadResString(rsImpPathHelpTopic));
    LabelFileList->setText(LoadResString(rsImpPathFileList) + u'\n' + LoadResString(rsImpPathRightMouse) + u'.');
    PopupFilelistClear->setText(LoadResString(rsImpPathClearList) + QStringLiteral("..."));
    setHint(PopupFilelistClear, StripAccelerators(PopupFilelistClear->text()));
    PopupFilelistInfo->setText(LoadResString(rsImpPathInformation));
    setHint(PopupFilelistInfo, LoadResString(rsImpPathFileCount));
    PopupFilelistSelectAll->setText(LoadResString(rsImpPathSelectAll));
    setHint(PopupFilelistSelectAll, StripAccelerators(PopupFilelistSelectAll->text()));
    PopupFilelistUnselect->setText(LoadResString(rsImpPathUnselect));
    setHint(PopupFilelistUnselect, StripAccelerators(PopupFilelistUnselect->text()));
    PopupFilelistSorted->setText(LoadResString(rsImpPathSorted));
    setHint(PopupFilelistSorted, LoadResString(rsImpPathSortedHint));
}

void TFormImportPath::guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        if (!HandleApplicationException(e))
            ShowErrorMessage(ErrorMessageOf(e));
    }
}

// ---------------------------------------------------------------- showing and closing

void TFormImportPath::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    LoadFormSettingsSafe(this);
    // The saved width is usually that of the shown file panel; the rule fixes it, the saved
    // height and place stay.
    fitWidth();
    for (QWidget* header : {static_cast<QWidget*>(GroupheaderSearchPath), static_cast<QWidget*>(GroupheaderClipboardWatch),
                            static_cast<QWidget*>(GroupheaderOptions), static_cast<QWidget*>(GroupheaderImport)})
        SetHeaderFont(header);
    setAcceptDrops(true);
    m_logic->Show();
    refreshControls();
}

void TFormImportPath::closeEvent(QCloseEvent* event)
{
    // While a search or import runs the dialog stays.
    if (!BtnClose->isEnabled()) {
        event->ignore();
        return;
    }
    m_logic->EndDialog();
    QDialog::closeEvent(event);
}

void TFormImportPath::reject()
{
    if (!BtnClose->isEnabled())
        return;
    m_logic->EndDialog();
    QDialog::reject();
}

void TFormImportPath::ImportPathFromCommandLine(const QString& path)
{
    QPointer<TFormImportPath> form = new TFormImportPath(QApplication::activeWindow());
    form->show();
    form->guarded([&] { form->m_logic->RunFromCommandLine(path); });
    if (!form)
        return;
    QTimer::singleShot(1000, form, [form] {
        if (form)
            form->deleteLater();
    });
}

// ---------------------------------------------------------------- handlers

void TFormImportPath::EditPathButtonClick()
{
    const TConfiguration* config = Configuration();
    if (config && config->DirWatch)
        PopupMenuPath->popup(QCursor::pos());
    else
        m_logic->BrowsePath();
}

void TFormImportPath::BtnExecuteSearchpathClick(bool silent)
{
    m_logic->SetEditMask(EditMask->text());
    guarded([&] { m_logic->ExecuteSearch(silent); });
}

void TFormImportPath::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormImportPath::dropEvent(QDropEvent* event)
{
    const QStringList files = localFiles(event->mimeData()->urls());
    event->acceptProposedAction();
    guarded([&] { m_logic->DropFiles(files); });
}

void TFormImportPath::ClipboardChanged()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    QStringList paths;
    if (data->hasFormat(kCopiedFilesFormat)) {
        const QStringList lines = QString::fromUtf8(data->data(kCopiedFilesFormat)).split(u'\n', Qt::SkipEmptyParts);
        QList<QUrl> urls;
        for (qsizetype i = 1; i < lines.size(); ++i)
            urls << QUrl(lines[i].trimmed());
        paths = localFiles(urls);
    } else if (data->hasUrls()) {
        paths = localFiles(data->urls());
    } else {
        return;
    }
    guarded([&] { m_logic->ClipboardFiles(paths); });
}

void TFormImportPath::PopupMenuFilelistPopup()
{
    const bool any = ListboxFiles->count() > 0;
    PopupFilelistClear->setEnabled(any);
    PopupFilelistSelectAll->setEnabled(any);
    PopupFilelistUnselect->setEnabled(any);
    PopupFilelistSorted->setChecked(m_logic->Sorted());
}

// ---------------------------------------------------------------- the view

void TFormImportPath::ImportPathChanged(TImportPathPart part)
{
    switch (part) {
    case TImportPathPart::Messages: refreshMessages(); break;
    case TImportPathPart::Files: refreshFiles(); break;
    case TImportPathPart::Progress: refreshProgress(); break;
    case TImportPathPart::Controls: refreshControls(); break;
    }
}

void TFormImportPath::refreshControls()
{
    if (!m_logic)
        return;
    const TImportPath& logic = *m_logic;
    const bool enabled = logic.ControlsEnabled();
    const bool watched = logic.SearchDirWatchPath();
    if (EditPath->text() != logic.EditPathText())
        EditPath->setText(logic.EditPathText());
    EditPath->setReadOnly(watched);
    if (EditMask->text() != logic.EditMask())
        EditMask->setText(logic.EditMask());
    const QSignalBlocker blockSub(CBSubDirs);
    const QSignalBlocker blockNew(CBOnlyNewFiles);
    CBSubDirs->setChecked(logic.SubDirs());
    CBOnlyNewFiles->setChecked(logic.OnlyNewFiles());

    for (QWidget* control : PanelLeft->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        control->setEnabled(enabled);
    BtnHelp->setEnabled(true);
    BtnCancel->setEnabled(true);
    BtnCancelSearchpath->setEnabled(true);
    MemoInfo->setEnabled(true);
    ProgressBar->setEnabled(true);
    LinkLabelClipboardWatchInfo->setVisible(enabled);
    CBOnlyNewFiles->setEnabled(enabled && !watched);
    BtnExecuteSearchpath->setEnabled(enabled && logic.SearchEnabled());
    BtnExecute->setEnabled(enabled && logic.ExecuteEnabled());

    const TImportPath::TRunState state = logic.RunState();
    BtnExecuteSearchpath->setVisible(state != TImportPath::TRunState::Searching);
    BtnCancelSearchpath->setVisible(state == TImportPath::TRunState::Searching);
    BtnExecute->setVisible(state != TImportPath::TRunState::Importing);
    BtnCancel->setVisible(state == TImportPath::TRunState::Importing);
    GroupheaderImport->setText(logic.ImportHeader());
}

void TFormImportPath::refreshMessages()
{
    if (!m_logic)
        return;
    const QStringList& lines = m_logic->Messages();
    MemoInfo->setPlainText(lines.join(u'\n'));
    MemoInfo->verticalScrollBar()->setValue(MemoInfo->verticalScrollBar()->maximum());
    MemoInfo->setVisible(m_logic->MessagesVisible());
    LinkLabelImportTip->setVisible(!m_logic->MessagesVisible());
}

void TFormImportPath::refreshProgress()
{
    if (!m_logic)
        return;
    if (m_logic->ProgressMarquee()) {
        ProgressBar->setRange(0, 0);
        return;
    }
    ProgressBar->setRange(0, m_logic->ProgressMaximum());
    ProgressBar->setValue(m_logic->ProgressPosition());
}

void TFormImportPath::fillItem(int index)
{
    QListWidgetItem* item = ListboxFiles->item(index);
    const TImportPathEntry& entry = m_logic->Entries()[std::size_t(index)];
    item->setText(entry.fileName);
    Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
    if (entry.enabled)
        flags |= Qt::ItemIsEnabled;
    item->setFlags(flags);
    item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
}

void TFormImportPath::FileEntryAdded(int index)
{
    m_updatingList = true;
    ListboxFiles->insertItem(index, new QListWidgetItem);
    fillItem(index);
    m_updatingList = false;
}

void TFormImportPath::FileEntryChanged(int index)
{
    if (index < 0 || index >= ListboxFiles->count())
        return;
    m_updatingList = true;
    fillItem(index);
    m_updatingList = false;
}

void TFormImportPath::refreshFiles()
{
    if (!m_logic)
        return;
    m_updatingList = true;
    const int count = int(m_logic->Entries().size());
    while (ListboxFiles->count() > count)
        delete ListboxFiles->takeItem(ListboxFiles->count() - 1);
    while (ListboxFiles->count() < count)
        ListboxFiles->addItem(new QListWidgetItem);
    for (int i = 0; i < count; ++i)
        fillItem(i);
    ListboxFiles->setCurrentRow(m_logic->SelectedEntry());
    m_updatingList = false;
    if (m_panelShown != m_logic->PanelVisible()) {
        m_panelShown = m_logic->PanelVisible();
        PanelFiles->setVisible(m_panelShown);
        fitWidth();
    }
}

void TFormImportPath::fitWidth()
{
    // The file panel takes as much room as the control panel beside it.
    const int panel = PanelLeft->sizeHint().width();
    PanelLeft->setFixedWidth(panel);
    PanelFiles->setFixedWidth(panel);
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    const int spacing = m_panelShown ? layout()->spacing() : 0;
    resize((m_panelShown ? 2 * panel + spacing : panel) + margins.left() + margins.right(), height());
}

}  // namespace zv
