/*
 * Builds a diagnostic report for the selected tree node and shows it at a chosen zoom. A selection
 * is turned into a depth-first index, and ShowPage picks the page builder by that number, so the
 * order in which the constructor creates the nodes must match the case labels. Builders write into
 * one report document that is not shown itself; the memo gets a scaled clone after each page and
 * each zoom change. The first show restores the stored zoom and then selects the first node, which
 * builds the first page; closing stores the zoom again.
 */
#include "admin/form_sys_info.h"

#include <iterator>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QSplitter>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "admin/sys_info_archive_page.h"
#include "admin/sys_info_environment_pages.h"
#include "admin/sys_info_general_page.h"
#include "admin/sys_info_report.h"
#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "capture/import/import_profiles.h"
#include "capture/import/importer.h"
#include "foundation/settings/configuration.h"
#include "database/dmodul.h"
#include "database/dmodul_services.h"
#include "database/module_links.h"
#include "database/adaptable_database.h"
#include "database/application/appl_database.h"
#include "foundation/exceptions.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/wait_cursor.h"

namespace zv {

namespace {

// The settings file keeps a position in this list, not a percentage, so inserting or reordering
// entries changes what a stored number means: 3 now selects 120%.
const char* const kZoomItems[] = {"70%", "90%", "100%", "120%", "150%", "200%", "300%"};
constexpr int kDefaultZoomIndex = 2;
// The index of the node that AddDeveloperNode appends. The fixed nodes take 0, then 1 with
// children 2 to 8, then 9, 10 with child 11, and 12. Another fixed node would shift this value and
// the case labels in ShowPage.
constexpr int kDeveloperIndex = 13;

QString optionsSection()
{
    return QStringLiteral("Options");
}

QString zoomKey()
{
    return QStringLiteral("ZoomItmIdx");
}

QToolButton* barButton(QToolBar* bar, const QString& caption, const QString& hint)
{
    auto* button = new QToolButton(bar);
    button->setText(caption);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    bar->addWidget(button);
    return button;
}

}  // namespace

// Signals are connected last, so filling the combo box and the tree runs no handler, and the
// report that the handlers dereference already exists. No page is built here; that waits for the
// first show.
TFormZeSysInfo::TFormZeSysInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormZeSysInfo"));
    setWindowTitle(QStringLiteral("System-Informationen"));
    PrepareForm(this);

    // The tab stop of every report line: the width of 24 letters "x" in the form's font.
    m_firstTabPos = QLabel(QString(24, QLatin1Char('x')), this).fontMetrics().horizontalAdvance(QString(24, QLatin1Char('x')));

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(QStringLiteral("Allgemein"), this);
    dxBarBtnSave = barButton(bar, QStringLiteral("Speichern unter..."), QStringLiteral("In Datei speichern"));
    dxBarBtnPrint = barButton(bar, QStringLiteral("&Drucken..."), QStringLiteral("Drucken"));
    dxBarBtnContextHelp = barButton(bar, QStringLiteral("&Direkthilfe"), QStringLiteral("Direkthilfe"));
    dxBarBtnClose = barButton(bar, QStringLiteral("&Schließen"), QStringLiteral("Fenster schließen"));
    bar->addWidget(new QLabel(QStringLiteral("Zoom"), bar));
    dxBarComboRtfZoom = new QComboBox(bar);
    dxBarComboRtfZoom->setEditable(true);
    // A typed zoom is applied but never joins the list of fixed zooms.
    dxBarComboRtfZoom->setInsertPolicy(QComboBox::NoInsert);
    for (const char* item : kZoomItems)
        dxBarComboRtfZoom->addItem(QString::fromLatin1(item));
    dxBarComboRtfZoom->setCurrentIndex(kDefaultZoomIndex);
    bar->addWidget(dxBarComboRtfZoom);
    layout->addWidget(bar);

    auto* splitter = new QSplitter(this);
    TreeViewCategory = new QTreeWidget(splitter);
    TreeViewCategory->setHeaderHidden(true);
    TreeViewCategory->installEventFilter(this);
    auto* pane = new QWidget(splitter);
    auto* stack = new QStackedLayout(pane);
    // Both layers stay visible, the memo above the label, so hiding the memo in beginPage is
    // enough to uncover the waiting text.
    stack->setStackingMode(QStackedLayout::StackAll);
    PanelMain = new QLabel(QStringLiteral("bitte warten") + QStringLiteral("..."), pane);
    PanelMain->setAlignment(Qt::AlignCenter);
    InfoMemo = new QTextEdit(pane);
    InfoMemo->setReadOnly(true);
    // The report's font: Calibri where the system has it, else the application's font, at the
    // application's size.
    QFont font = QApplication::font();
    if (QFontDatabase::hasFamily(QStringLiteral("Calibri")))
        font.setFamily(QStringLiteral("Calibri"));
    m_reportDocument = new QTextDocument(this);
    m_reportDocument->setDefaultFont(font);
    stack->addWidget(PanelMain);
    stack->addWidget(InfoMemo);
    InfoMemo->raise();
    splitter->addWidget(TreeViewCategory);
    splitter->addWidget(pane);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    m_report = std::make_unique<TSysInfoReport>(m_reportDocument, font.pointSize(), m_firstTabPos);

    auto root = [this](const char* text) {
        auto* item = new QTreeWidgetItem(TreeViewCategory, {QString::fromUtf8(text)});
        return item;
    };
    auto child = [](QTreeWidgetItem* parent, const char* text) { new QTreeWidgetItem(parent, {QString::fromUtf8(text)}); };
    // The order of creation fixes each index. For example, "Kontakte" is the sixth child of
    // "Datenbanken", which has index 1, so it gets 1 + 6 = 7 and is served by case 7 in ShowPage.
    root("Allgemein");
    QTreeWidgetItem* databases = root("Datenbanken");
    for (const char* text : {"Archiv", "Protokoll", "Volltextindex", "Schlüsselwerte", "Anwendung", "Kontakte", "System"})
        child(databases, text);
    root("Auswahllisten");
    child(root("Import"), "Warteliste");
    root("Betriebssystem");

    connect(TreeViewCategory, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item)
            return;
        if (m_treeAutoExpand)
            AutoExpandTreeItem(item);
        // Qt does not support exceptions that leave a slot, so a page's error is reported here. By
        // then the unwinding of ShowPage has brought the memo back.
        try {
            ShowPage(absoluteIndexOf(item));
        } catch (...) {
            ShowCaughtException();
        }
    });
    // This signal comes for a chosen entry and also for each edit of the text, so the view follows
    // while the user types.
    connect(dxBarComboRtfZoom, &QComboBox::currentTextChanged, this, [this] { dxBarComboRtfZoomChange(); });
    connect(dxBarBtnSave, &QToolButton::clicked, this, CaughtSlot([this] { SaveToolBtnClick(); }));
    connect(dxBarBtnPrint, &QToolButton::clicked, this, CaughtSlot([this] { PrintToolBtnClick(); }));
    connect(dxBarBtnContextHelp, &QToolButton::clicked, this, [] { QWhatsThis::enterWhatsThisMode(); });
    connect(dxBarBtnClose, &QToolButton::clicked, this, &QDialog::reject);
}

// Defined here because the header only declares TSysInfoReport, and the unique_ptr needs the
// complete type to delete it. The report goes before the document it writes to, since members are
// destroyed before the dialog's child objects.
TFormZeSysInfo::~TFormZeSysInfo() = default;

QTreeWidgetItem* TFormZeSysInfo::NodeAt(int absoluteIndex) const
{
    int index = 0;
    // The iterator also visits the children of collapsed nodes, so an index does not depend on
    // what is expanded.
    for (QTreeWidgetItemIterator it(TreeViewCategory); *it; ++it, ++index)
        if (index == absoluteIndex)
            return *it;
    return nullptr;
}

int TFormZeSysInfo::absoluteIndexOf(QTreeWidgetItem* item) const
{
    int index = 0;
    for (QTreeWidgetItemIterator it(TreeViewCategory); *it; ++it, ++index)
        if (*it == item)
            return index;
    return -1;
}

// The setup runs once; when the dialog is hidden and shown again, selection and zoom stay as they
// are.
void TFormZeSysInfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    LoadFormSettingsSafe(this);
    WaitCursor wait;
    NodeAt(1)->setExpanded(true);
    const QString settings = GetFormSettingsFileName(this);
    if (!settings.isEmpty() && QFileInfo::exists(settings)) {
        try {
            const int index = TMemIniFile(settings).ReadInteger(optionsSection(), zoomKey(), kDefaultZoomIndex);
            // A stored index outside the list, such as 7 with seven entries, is ignored, since
            // setCurrentIndex would clear the selection with it.
            if (index >= 0 && index < dxBarComboRtfZoom->count())
                dxBarComboRtfZoom->setCurrentIndex(index);
        } catch (...) {
            // An unreadable settings file keeps the default zoom.
        }
    }
    // This runs the currentItemChanged handler and so builds the first page. It comes after the
    // zoom is restored, so that the page appears at the right size at once.
    TreeViewCategory->setCurrentItem(NodeAt(0));
    // The opening selection keeps "Datenbanken" open; from now on the tree follows the user.
    m_treeAutoExpand = ConfigurationOrDefaults().TreeAutoExpand;
}

// QDialog sends accept, reject, Esc and the window's close button through done, so this one place
// saves the settings for each way out.
void TFormZeSysInfo::done(int result)
{
    SaveFormSettings(this);
    const QString settings = GetFormSettingsFileName(this);
    if (!settings.isEmpty()) {
        try {
            TMemIniFile ini(settings);
            // Only a list position can be stored, so a typed 110% is not kept. With -1, no entry,
            // the stored value stays as it was.
            const int index = dxBarComboRtfZoom->currentIndex();
            if (index >= 0 && index < int(std::size(kZoomItems)))
                ini.WriteInteger(optionsSection(), zoomKey(), index);
            ini.UpdateFile();
        } catch (...) {
            // The zoom is a convenience; failing to keep it is not worth a message.
        }
    }
    QDialog::done(result);
}

bool TFormZeSysInfo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeViewCategory && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl only has to be among the modifiers, so Ctrl+Shift+B works too. Returning true keeps
        // the key from the tree.
        if (key->key() == Qt::Key_B && (key->modifiers() & Qt::ControlModifier)) {
            AddDeveloperNode();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Appending at the end gives the node the index kDeveloperIndex and leaves the other indexes
// unchanged. The node is not selected here; its page is built when the user selects it.
void TFormZeSysInfo::AddDeveloperNode()
{
    const QString developer = QStringLiteral("Entwickler");
    const int count = TreeViewCategory->topLevelItemCount();
    if (count > 0 && TreeViewCategory->topLevelItem(count - 1)->text(0) == developer)
        return;
    new QTreeWidgetItem(TreeViewCategory, {developer});
}

// Each call starts from the unscaled report, so zooms do not accumulate: 150% followed by 200%
// shows 10 point text at 20 points, not at 30.
void TFormZeSysInfo::dxBarComboRtfZoomChange()
{
    m_zoomPercent = SysInfoZoomPercent(dxBarComboRtfZoom->currentText());
    // The view shows a copy with every size and tab stop scaled, so that the report keeps its
    // own for printing and saving.
    QTextDocument* view = m_report->Document()->clone(InfoMemo);
    const qreal factor = m_zoomPercent / 100.0;
    QFont font = view->defaultFont();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    view->setDefaultFont(font);
    for (QTextBlock block = view->begin(); block.isValid(); block = block.next()) {
        QTextCursor blockCursor(block);
        QTextBlockFormat blockFormat = block.blockFormat();
        QList<QTextOption::Tab> tabs = blockFormat.tabPositions();
        if (!tabs.isEmpty()) {
            // The tab stops have to grow with the text, or the columns would no longer fit it: at
            // 150% a stop at 200 moves to 300.
            for (QTextOption::Tab& tab : tabs)
                tab.position *= factor;
            blockFormat.setTabPositions(tabs);
            blockCursor.setBlockFormat(blockFormat);
        }
        // An empty paragraph's height comes from its block's character format.
        QTextCharFormat blockChars = block.charFormat();
        if (blockChars.fontPointSize() > 0) {
            blockChars.setFontPointSize(blockChars.fontPointSize() * factor);
            blockCursor.setBlockCharFormat(blockChars);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A size of 0 means that the fragment sets none and follows the default font, which is
            // already scaled above.
            if (!fragment.isValid() || fragment.charFormat().fontPointSize() <= 0)
                continue;
            QTextCursor cursor(view);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            // The merged format holds nothing but the size, so the fragment's other properties,
            // such as bold or colour, survive.
            QTextCharFormat format;
            format.setFontPointSize(fragment.charFormat().fontPointSize() * factor);
            cursor.mergeCharFormat(format);
        }
    }
    // The editor deletes the copy it showed before, since it is the copy's parent.
    InfoMemo->setDocument(view);
}

// Hiding the memo uncovers the waiting label, and processEvents lets Qt paint it now, because the
// page is then built synchronously on the main thread.
void TFormZeSysInfo::beginPage()
{
    InfoMemo->hide();
    QApplication::processEvents();
    m_report->Clear();
}

// The builders change the report document only, so the memo needs a fresh clone before it is shown
// again.
void TFormZeSysInfo::endPage()
{
    dxBarComboRtfZoomChange();
    InfoMemo->show();
}

void TFormZeSysInfo::ShowPage(int absoluteIndex)
{
    // absoluteIndexOf gives -1 for an item it does not find. Returning before beginPage keeps the
    // page that is on view.
    if (absoluteIndex < 0 || absoluteIndex > kDeveloperIndex)
        return;
    WaitCursor wait;
    beginPage();
    // The view comes back also when a page fails; the error goes on to the caller.
    struct Shown {
        TFormZeSysInfo* form;
        ~Shown() { form->endPage(); }
    } shown{this};
    TDModul* module = DModul();
    // Both pointers may be null, without a module or without an open database. A dynamic_cast of
    // null is null again, so the casts below need no check before them.
    TCustomZeDatabase* archive = module && module->DocArchive() ? &module->DocArchive()->Database() : nullptr;
    TCustomZeDatabase* contacts = module && module->ContactDB() ? &module->ContactDB()->Database() : nullptr;
    switch (absoluteIndex) {
    case 0: {
        const auto* archiveDB = dynamic_cast<TArchiveDB*>(archive);
        ShowGeneralInfo(*m_report, ConfigurationOrDefaults(), archiveDB ? archiveDB->WormMode() : wormUnknown);
        break;
    }
    case 1:
        if (module)
            ShowOpenDatabases(*m_report, module->ApplDatabase(), archive, contacts);
        break;
    case 2:
        // The archive page needs a TArchiveDB. An open archive of another class gets the general
        // database page instead, and without an archive nothing is written.
        if (auto* archiveDB = dynamic_cast<TArchiveDB*>(archive))
            ShowArchiveInfo(*m_report, *archiveDB, ConfigurationOrDefaults());
        else if (archive)
            ShowDatabaseInfo(*m_report, *archive, QStringLiteral("geöffnetes Archiv"));
        break;
    case 3:
        if (archive)
            ShowProtocolInfo(*m_report, *archive);
        break;
    case 4:
        if (auto* archiveDB = dynamic_cast<TArchiveDB*>(archive))
            ShowFullTextInfo(*m_report, *archiveDB, ConfigurationOrDefaults());
        break;
    case 5:
        if (auto* archiveDB = dynamic_cast<TArchiveDB*>(archive))
            ShowKeyValues(*m_report, *archiveDB);
        break;
    case 6:
        if (module)
            ShowApplDatabaseInfo(*m_report, module->ApplDatabase());
        break;
    case 7:
        ShowContactDBInfo(*m_report, dynamic_cast<TContactDB*>(contacts));
        break;
    case 8:
        ShowDataAccessInfo(*m_report, dynamic_cast<TArchiveDB*>(archive), ConfigurationOrDefaults());
        break;
    case 9:
        ShowPickListInfo(*m_report, dynamic_cast<TAdaptableDatabase*>(archive), dynamic_cast<TAdaptableDatabase*>(contacts));
        break;
    case 10:
        ShowImportInfo(*m_report, ConfigurationOrDefaults(), ExistingImporter(), ImportProfiles(),
                       archive ? archive->DBFileName() : QString());
        break;
    case 11:
        ShowImportQueues(*m_report, ExistingImporter());
        break;
    case 12:
        ShowOperatingSystemInfo(*m_report, ConfigurationOrDefaults(), logicalDpiX());
        break;
    case 13: {
        TDeveloperInfoSources sources;
        sources.archive = dynamic_cast<TArchiveDB*>(archive);
        sources.contactDB = contacts;
        if (module) {
            sources.applDatabase = &module->ApplDatabase();
            sources.queryAppl = &module->ApplDatabase().TableAppl();
            sources.spellChecker = &module->SpellChecker();
            if (module->DocArchive())
                sources.queryDoc = &module->DocArchive()->QueryDoc();
        }
        // Lets the page become visible before it is finished: the callback clones what the report
        // holds so far and uncovers the memo. endPage repeats both steps at the end.
        sources.showView = [this] {
            dxBarComboRtfZoomChange();
            InfoMemo->show();
        };
        ShowDeveloperInfo(*m_report, sources);
        break;
    }
    default:
        break;
    }
}

void TFormZeSysInfo::SaveToolBtnClick()
{
    TOpenFileDialogRequest request;
    request.owner = this;
    request.title = QStringLiteral("Speichern");
    request.filter = QStringLiteral("Rich Text Format (*.rtf)|*.rtf");
    request.initialDir = GetSpecialFolder(CSIDL_PERSONAL);
    request.save = true;
    request.defaultSuffix = QStringLiteral("rtf");
    const QString fileName = ExecuteOpenFileDialog(request);
    if (fileName.isEmpty())
        return;
    SaveSysInfoRtf(*m_reportDocument, fileName, logicalDpiX());
}

void TFormZeSysInfo::PrintToolBtnClick()
{
    QPrinter printer;
    // The dialog works directly on this printer object, so the device and options chosen there
    // apply to the print call below.
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printer.setDocName(QApplication::applicationDisplayName());
    m_reportDocument->print(&printer);
}

void ShowSystemInfo(QWidget* popupParent)
{
    TFormZeSysInfo form(popupParent);
    form.exec();
}

}  // namespace zv
