/*
 * Builds and runs the program's settings dialog, with control names as the key that ties its parts
 * together. The page and option tables name the controls, buildPages creates widgets under these
 * object names, and the model keeps values and states under the same names. ModelToControls and
 * ControlsToModel copy between the two; after an edit controlEdited copies into the model, lets a
 * page handler adjust it and shows the resulting states. FormCreate runs once from the
 * constructor, while FormShow suspends the background import and loads the settings. FormClose
 * resumes the import, or FormDestroy does if the dialog was never closed.
 */
#include "options/form_options.h"

#include <algorithm>
#include <iterator>

#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "archive/archive_db.h"
#include "archive/fulltext_retrieval.h"
#include "capture/import/import_profiles.h"
#include "capture/import/importer.h"
#include "database/dataaccess/data_types.h"
#include "database/audit_types.h"
#include "database/dataaccess/dataset.h"
#include "database/db_driver.h"
#include "database/dmodul.h"
#include "database/module_links.h"
#include "foundation/colour_text.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_security.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/sql_quote_char.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_password.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"
#include "options/form_options_widgets.h"
#include "options/form_secure_user_rights.h"
#include "options/fulltext_page_rules.h"
#include "options/option_table.h"
#include "options/options_main_window.h"

namespace zv {

namespace {

ZV_RESTEXT(rsOptFormCaption, "Programmeinstellungen");
ZV_RESTEXT(rsOptUsingSynchronData, "Lokale Synchrondaten werden verwendet");
ZV_RESTEXT(rsOptBtnOk, "&OK");
ZV_RESTEXT(rsOptBtnOkHint, "Änderungen speichern und Fenster schließen");
ZV_RESTEXT(rsOptBtnApply, "&Übernehmen");
ZV_RESTEXT(rsOptBtnApplyHint, "Änderungen speichern ohne das Fenster zu schließen");
ZV_RESTEXT(rsOptBtnCancel, "&Abbrechen");
ZV_RESTEXT(rsOptBtnCancelHint, "Änderungen verwerfen und Fenster schließen");
ZV_RESTEXT(rsOptSearchHint, "%s suchen");
ZV_RESTEXT(rsOptSearchWhat, "Einstellung");
ZV_RESTEXT(rsOptGeneralTab, "A&llgemein");
ZV_RESTEXT(rsOptArchiveWord, "Archiv");
ZV_RESTEXT(rsOptArchiveLink, "Für \"%s\" sind <a href=\"%s\">archivspezifische Einstellungen</a> aktiviert");
ZV_RESTEXT(rsOptEditHint, "%s bearbeiten");
ZV_RESTEXT(rsOptArchiveOverride,
           "Allgemeine Einstellungen überschreiben. Die Optionen auf dieser Seite gelten nur für das Archiv \"%s\".");
ZV_RESTEXT(rsOptActivate, "%s aktivieren");
ZV_RESTEXT(rsOptActivateHint, "Wenn nicht markiert, dann gelten die Einstellungen auf Seite \"%s\"");
ZV_RESTEXT(rsOptShieldHint, "Windows-Administratorrechte erforderlich.");
ZV_RESTEXT(rsOptColumnSizeFailed, "FormOptions: Länge der Datenfelder in DBOPTION konnte nicht ermittelt werden.");
ZV_RESTEXT(rsOptImportProfiles, "Importprofile");
ZV_RESTEXT(rsOptSaveTitle, "%s speichern?");
ZV_RESTEXT(rsOptSaveImportDirs, "Änderungen der Import-Verzeichnisse speichern?");
ZV_RESTEXT(rsOptSaveImportDirsHow,
           "Klicken Sie bitte auf \"%0:s\", wenn Sie die Änderungen auf Seite \"Importieren | Profile\" speichern "
           "möchten oder auf \"%1:s\", um auch diese zu verwerfen.");
ZV_RESTEXT(rsOptApplDbFilter, "Anwendungsdatenbanken|*.apl;*.aplsl;*.aplcs");
ZV_RESTEXT(rsOptApplDbTitle, "Anwendungsdatenbank");
ZV_RESTEXT(rsOptArchiveFilter, "Dokumentarchive|*.rir;*.zesl;*.zeen;*.zecs");
ZV_RESTEXT(rsOptArchiveTitle, "Dokumentenarchiv");
ZV_RESTEXT(rsOptContactFilter, "Kontaktdatenbanken|*.crmac;*.crmsl;*.crmen;*.crmcs");
ZV_RESTEXT(rsOptContactTitle, "Kontaktdatenbank");
ZV_RESTEXT(rsOptColumnCommand, "Befehl");
ZV_RESTEXT(rsOptColumnVisibility, "Sichtbarkeit");

// The four pages with a general and an archive sub-page.
struct TSubPageFamily {
    // Index into OptionsPages(). It has to be a page for which buildPages makes a tab control,
    // since SetupOptionsCaptions works on that control directly.
    int page;
    const char* general;
    // Object name of the archive tab and the stem of two more names: "CBActive_" plus this name is
    // the box that activates the override, "LinkLabel" plus this name is the link on the general
    // tab.
    const char* archive;
    const char* overrideLabel;
    void (TFormOptions::*activeClick)();  // the handler of the override's check box
};
// One row here is what gives a page its two tabs: buildPages, the captions, the loading and
// controlEdited all walk or search this table. The names have to agree with those in the page
// tables, because the widgets are looked up by them.
constexpr TSubPageFamily kFamilies[] = {
    {4, "TabSh4DocumentGeneral", "TabSh4DocumentArchive", "Label4ArchiveOpt",
     &TFormOptions::CBActive_TabSh4DocumentArchiveClick},
    {7, "TabSh4aDocArchGeneral", "TabSh4aDocArchArchive", "Label4aArchiveOpt",
     &TFormOptions::CBActive_TabSh4aDocArchArchiveClick},
    {24, "TabSh10bActionsGeneral", "TabSh10bActionsArchive", "Label10bArchiveOpt",
     &TFormOptions::CBActive_TabSh10bActionsArchiveClick},
    {26, "TabSh10dFileSecureGeneral", "TabSh10dFileSecureArchive", "Label10dArchiveOpt",
     &TFormOptions::CBActive_TabSh10dFileSecureArchiveClick},
};

// Null tells the caller that the page has no sub-pages.
const TSubPageFamily* familyOf(int page)
{
    for (const TSubPageFamily& family : kFamilies) {
        if (family.page == page)
            return &family;
    }
    return nullptr;
}

// Decides by name alone on which of the two tabs buildPages puts a widget. The test for
// "Label4ArchiveOpt" is a prefix test so that "Label4ArchiveOpt2", the label of
// SetupRdxWormStateCaption, goes to the archive tab too. On pages without sub-pages the answer has
// no effect, as both targets are the page itself.
bool onArchiveSubPage(const QString& control)
{
    return control.endsWith(QLatin1String("_Archive")) || control.startsWith(QLatin1String("CBActive_")) ||
           control.startsWith(QLatin1String("Btn4ArchiveOpt")) ||
           control == QLatin1String("Btn4aArchiveOpt") || control == QLatin1String("Btn10bArchiveOpt") ||
           control == QLatin1String("Btn10dArchiveOpt") || control.startsWith(QLatin1String("Label4ArchiveOpt")) ||
           control == QLatin1String("Label4aArchiveOpt") || control == QLatin1String("Label10bArchiveOpt") ||
           control == QLatin1String("Label10dArchiveOpt");
}

QString withoutAccelerator(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The open archive's caption, or the word "Archiv" in parentheses.
QString archiveCaption(const TArchiveDB* archive)
{
    if (archive && archive->GetConnected() && !archive->Caption().isEmpty())
        return archive->Caption();
    return QLatin1Char('(') + LoadResString(rsOptArchiveWord) + QLatin1Char(')');
}

bool archiveOpen(const TArchiveDB* archive)
{
    return archive && archive->GetConnected();
}

// The header label beside a scope marker: "Groupheader1bGlobalOpt" for "Btn1bGlobalOpt".
QString headerNameOf(const QString& marker)
{
    // These two headers are not named after their marker. The general rule would make
    // "Groupheader4BChainGlobOpt" of the first one, and SetupOptionsCaptions, which sets the text
    // of "Groupheader4BChainOpt", would not find it.
    if (marker == QLatin1String("Btn4BChainGlobOpt"))
        return QStringLiteral("Groupheader4BChainOpt");
    if (marker == QLatin1String("Btn1GlobalOpt"))
        return QStringLiteral("GroupheaderErrorMessage");
    return QStringLiteral("Groupheader") + marker.mid(3);
}

// The label name of an option control: "LabelDocumentPath" for "EditDocumentPath".
QString labelNameOf(const QString& control)
{
    // Exceptions to the rule below, under which only "Edit" is cut off and other names are kept
    // whole: "CoboxOcrValidFormats" gives "LabelCoboxOcrValidFormats". Code that looks up one of
    // these labels has to use the name formed here.
    if (control == QLatin1String("CoBoxFtiCreateMode"))
        return QStringLiteral("LabelCreateIndex");
    if (control == QLatin1String("Cobox4BBlockchain"))
        return QStringLiteral("Label4BBlockchain");
    if (control == QLatin1String("CoboxScanSnapActiveProfile"))
        return QStringLiteral("LabelScanSnapActiveProfile");
    if (control.startsWith(QLatin1String("Edit")))
        return QStringLiteral("Label") + control.mid(4);
    return QStringLiteral("Label") + control;
}

// The end of the sentence that an edit stands in, shown right of it; empty for other edits.
QString trailingCaptionOf(const QString& control)
{
    if (control == QLatin1String("EditMaxDocRecords"))
        return QStringLiteral("Dokumente zurückgeben, wenn Admin nicht angemeldet");
    if (control == QLatin1String("EditMaxFileSize"))
        return QStringLiteral("MB der Datei indexieren");
    if (control == QLatin1String("EditDropdownCount"))
        return QStringLiteral("sichtbare Zeilen");
    return {};
}

QStringList checkedValues(const QComboBox* combo)
{
    QStringList values;
    // Another kind of model gives null and so an empty list. The values come in the order of the
    // items, not in the order in which they were ticked.
    const auto* model = qobject_cast<const QStandardItemModel*>(combo->model());
    for (int i = 0; model && i < model->rowCount(); ++i) {
        if (model->item(i)->checkState() == Qt::Checked)
            values << model->item(i)->data(Qt::UserRole).toString();
    }
    return values;
}

// The text of a check combo: its checked values run together (".pdf.tif").
void showCheckedValues(QComboBox* combo)
{
    combo->setEditText(checkedValues(combo).join(QString()));
}

// A check combo: the items can be checked; its value is the list of the checked items' data and
// its read-only text shows them.
QComboBox* newCheckCombo(const QStringList& captions, const QStringList& values, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    auto* model = new QStandardItemModel(combo);
    for (int i = 0; i < captions.size(); ++i) {
        auto* item = new QStandardItem(captions.at(i));
        // value(i) yields an empty string when there are fewer values than captions, so a short
        // list does not read past its end.
        item->setData(values.value(i), Qt::UserRole);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // An item shows a check box only when its check state role holds data, so the unchecked
        // state is set explicitly.
        item->setData(Qt::Unchecked, Qt::CheckStateRole);
        model->appendRow(item);
    }
    combo->setModel(model);
    // The combo is editable only so that its text can differ from the current item's caption; the
    // read-only line edit keeps the user from typing into it.
    combo->setEditable(true);
    combo->lineEdit()->setReadOnly(true);
    // ModelToControls and ControlsToModel recognise a check combo by this property and then
    // exchange a list. Without it the combo would be treated like any other and its text or index
    // would be copied.
    combo->setProperty("zvCheckCombo", true);
    QObject::connect(model, &QStandardItemModel::itemChanged, combo, [combo] { showCheckedValues(combo); });
    // Picking an item in the list puts its caption into the text: show the checked values again.
    QObject::connect(combo, &QComboBox::activated, combo, [combo] { showCheckedValues(combo); });
    showCheckedValues(combo);
    return combo;
}

void setCheckedValues(QComboBox* combo, const QStringList& values)
{
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    for (int i = 0; model && i < model->rowCount(); ++i) {
        QStandardItem* item = model->item(i);
        // Compared without case, so a stored ".PDF" ticks the item ".pdf". Items that are not
        // among the values lose their tick, which makes the call a replacement and not an
        // addition.
        item->setCheckState(values.contains(item->data(Qt::UserRole).toString(), Qt::CaseInsensitive) ? Qt::Checked
                                                                                                     : Qt::Unchecked);
    }
    // itemChanged is raised only for items whose state really changes; this call sets the text
    // also when nothing changed.
    showCheckedValues(combo);
}

// The image of a scope marker: a disc of the scope's own colour with its initial (Benutzer,
// Lokal, Global, Archiv), so that the four kinds tell apart at a glance.
QIcon scopeMarkerIcon(TOptionScopeMarker scope)
{
    struct Look {
        TOptionScopeMarker scope;
        QColor colour;
        char initial;
    };
    static const Look looks[] = {{TOptionScopeMarker::User, QColor(0x2e, 0x7d, 0x32), 'B'},
                                 {TOptionScopeMarker::Local, QColor(0x15, 0x65, 0xc0), 'L'},
                                 {TOptionScopeMarker::Global, QColor(0xef, 0x6c, 0x00), 'G'},
                                 {TOptionScopeMarker::Archive, QColor(0x6a, 0x1b, 0x9a), 'A'}};
    // Transparent to begin with, so a scope without an entry in the table, such as None, gives an
    // empty image instead of random pixels.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    for (const Look& look : looks) {
        if (look.scope != scope)
            continue;
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.colour);
        // A circle 15 pixels wide, moved in by half a pixel, stands centred in the 16 pixel image
        // and leaves room for its smoothed edge.
        painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QLatin1Char(look.initial)));
    }
    return QIcon(pixmap);
}

// The automatic expansion of a tree: a click on an item opens or closes it, except a click on
// its check mark, which only toggles the mark. The click signal does not tell where the mouse
// was, so the filter on the tree's viewport notes where the left button was last released.
class TTreeClickExpander : public QObject {
public:
    explicit TTreeClickExpander(QTreeView* tree) : QObject(tree), m_tree(tree)
    {
        // Item views receive their mouse events on the viewport, not on the view itself. The
        // filter sees the release before the view handles it and emits `clicked`, so m_releasedAt
        // is current when the slot below runs.
        tree->viewport()->installEventFilter(this);
        connect(tree, &QTreeView::clicked, this, [this](const QModelIndex& index) {
            if (!onCheckMark(index))
                m_tree->setExpanded(index, !m_tree->isExpanded(index));
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            m_releasedAt = static_cast<QMouseEvent*>(event)->position().toPoint();
        return QObject::eventFilter(watched, event);
    }

private:
    bool onCheckMark(const QModelIndex& index) const
    {
        // An item that is not checkable, or has no check state, shows no box, so a click anywhere
        // on it opens or closes it.
        if (!(index.flags() & Qt::ItemIsUserCheckable) || !index.data(Qt::CheckStateRole).isValid())
            return false;
        // Asks the style where it draws the box for this row. visualRect gives viewport
        // coordinates, the same as the noted release position, so the two can be compared
        // directly.
        QStyleOptionViewItem option;
        option.initFrom(m_tree);
        option.rect = m_tree->visualRect(index);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return m_tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, m_tree).contains(m_releasedAt);
    }

    QTreeView* m_tree;
    // Lies outside any check box until the first release has been seen.
    QPoint m_releasedAt{-1, -1};
};

// The name under which SetTreeAutoExpand finds an expander it installed earlier; a tree carries at
// most one.
const QString kTreeClickExpander = QStringLiteral("TreeClickExpander");

}  // namespace

// Can be called repeatedly with the same value: switching on adds an expander only if the tree has
// none, since two would toggle the item twice and so undo the click. Deleting the expander also
// removes its event filter and its connection, and deleting null does nothing.
void SetTreeAutoExpand(QTreeView* tree, bool on)
{
    // With the single click in charge, the double click must not expand as well, or its extra
    // toggle would work against the clicks.
    tree->setExpandsOnDoubleClick(!on);
    QObject* expander = tree->findChild<QObject*>(kTreeClickExpander, Qt::FindDirectChildrenOnly);
    if (on && !expander)
        (new TTreeClickExpander(tree))->setObjectName(kTreeClickExpander);
    else if (!on)
        delete expander;
}

// ---------------------------------------------------------------- creation

TFormOptions::TFormOptions(QWidget* owner, const TOptionContext& context) : QDialog(owner), m_context(context)
{
    setObjectName(QStringLiteral("FormOptions"));
    PrepareForm(this);
    FormCreate();
}

TFormOptions::~TFormOptions()
{
    // An exception that left the destructor would end the program, so it is shown here instead.
    try {
        FormDestroy();
    } catch (const std::exception&) {
        ShowCaughtException();
    }
}

void TFormOptions::FormCreate()
{
    // 1.
    FFirstShow = true;
    m_model.FCfgLoading = false;
    FPageIndexToOpen = -1;
    // A caller may supply its own configuration and file security; the program's own step in only
    // for what was left null. The dialog works on its own copy of the context, so the caller's is
    // not changed.
    if (!m_context.config)
        m_context.config = Configuration();
    if (!m_context.fileSecurity)
        m_context.fileSecurity = FileSecurity();
    m_context.owner = this;
    // The option code reaches the dialog only through these callbacks. They capture `this`, so a
    // copy of the context must not be used after the dialog is gone.
    m_context.pages.CoBoxFtiCreateModeChange = [this] { CoBoxFtiCreateModeChange(); };
    m_context.pages.UpdateOcrControls = [this](bool ask) { UpdateOcrControls(ask); };
    m_context.pages.CoBoxFaxImportChange = [this] { CoBoxFaxImportChange(); };
    m_context.pages.DirWatchEnableControls = [this] { DirWatchEnableControls(); };
    m_context.pages.UpdateEnabledControls = [this] { UpdateEnabledControls(); };
    m_context.pages.EditImpSoundFilePropertiesChange = [this] { EditImpSoundFilePropertiesChange(); };
    m_context.pages.StoreProtectedActions = [this] { StoreProtectedActions(); };
    m_context.pages.CheckFaxImportSettings = [this] { return CheckFaxImportSettings(); };
    m_context.pages.CleanDirWatchList = [this] { CleanDirWatchList(); };
    m_context.pages.FillWatchedPathTree = [this] { FillWatchedPathTree(); };
    m_context.pages.SelectPage = [this](const TOptionRefusal& where) { selectRefusal(where); };
    m_context.mainWindow.SetDBGridOptions = [] { OptionsSetDBGridOptions(); };
    m_context.mainWindow.SetPrjNavOptions = [] { OptionsSetPrjNavOptions(); };
    // Without a main window there is no fax-import command whose state could call for a restart.
    if (OptionsMainWindow())
        m_context.mainWindow.FaxImportCommandBlocked = [] { return OptionsFaxImportCommandBlocked(); };

    // Comes first because it creates the pages and the widgets named in the tables, which the
    // later builders can then look up by name. Captions follow when all builders are done, as they
    // are set through lookups as well.
    buildPages();
    buildOcrPage();
    setupDirWatchPages();
    buildImportPages();
    buildScannerPages();
    buildSecurityPages();
    buildFilePages();
    buildGeneralPages();
    buildDocumentPages();
    buildFullTextPage();

    // 2.
    SetupOptionsCaptions();

    // 3.
    const TConfiguration& config = ConfigurationOrDefaults();
    QString caption = LoadResString(rsOptFormCaption);
    if (config.UsingSynchronFiles)
        caption += QStringLiteral(" (") + LoadResString(rsOptUsingSynchronData) + QLatin1Char(')');
    setWindowTitle(caption);

    // 4. The tree: one node per page in table order, so that a node's absolute index is its page.
    FAllowPageChange = true;
    TreeViewOpt->clear();
    std::array<QTreeWidgetItem*, kOptionsPageCount> nodes{};
    for (int i = 0; i < kOptionsPageCount; ++i) {
        const TOptionsPageDef& def = OptionsPages()[i];
        if (!def.hasNode)
            continue;
        // A child is attached to the node of its parent, which has to exist already: in the page
        // table a parent must stand before its children and must have a node itself.
        auto* node = def.parent < 0 ? new QTreeWidgetItem(TreeViewOpt) : new QTreeWidgetItem(nodes[def.parent]);
        node->setText(0, OptionsPageCaption(i));
        // The page index travels with the node. PageNode searches for it, and the handler of the
        // tree's current item reads it to know which page to show.
        node->setData(0, Qt::UserRole, i);
        nodes[i] = node;
    }
    TreeViewOpt->expandAll();

    // 5. The contact database's dialog defaults to "crmsl", the SQLite contact database.
    for (const auto& [dialog, filter, title, extension] :
         {std::tuple{&OpenDialogApplDB, rsOptApplDbFilter, rsOptApplDbTitle, "aplsl"},
          std::tuple{&OpenDialogDocDB, rsOptArchiveFilter, rsOptArchiveTitle, "zesl"},
          std::tuple{&OpenDialogContactDB, rsOptContactFilter, rsOptContactTitle, "crmsl"}}) {
        dialog->owner = this;
        dialog->filter = LoadResString(filter);
        dialog->title = LoadResString(title);
        dialog->defaultSuffix = QString::fromLatin1(extension);
        dialog->fileMustExist = true;
    }

    // 6.
    for (QComboBox* combo : findChildren<QComboBox*>())
        combo->setMaxVisibleItems(std::max(1, config.DropDownCount));
    // Has to follow the loop above, which would otherwise set this list back to the general
    // number; it shows all its entries without scrolling.
    if (auto* times = findChild<QComboBox*>(QStringLiteral("CoboxOcrExecuteTime")))
        times->setMaxVisibleItems(times->count());
    // QTreeWidget derives from QTreeView, so this reaches the page tree and the command trees
    // along with the tree of watched folders.
    for (QTreeView* tree : findChildren<QTreeView*>())
        SetTreeAutoExpand(tree, config.TreeAutoExpand);

    // 7.
    if (config.FtiUseSearchwords) {
        // In this mode the list holds the words to index instead of the words to ignore. The step
        // must come after SetupOptionsCaptions, which writes the usual text into the same label.
        if (auto* label = findChild<QLabel*>(QStringLiteral("LabelStopWords"))) {
            label->setText(QStringLiteral("Suchwortliste"));
            label->setToolTip(QStringLiteral("Wörter, die indiziert werden"));
        }
        if (auto* button = findChild<QPushButton*>(QStringLiteral("BtnStopWords")))
            SetHelpContext(button, 4525);
    }

    // 8. FDirWatchDirList lives in the model (sorted, without duplicates).
    m_model.FDirWatchDirList.clear();

    // 10.
    setupShields();

    // Connected last, so that values set while building, such as the preset radio group in
    // SetupOptionsCaptions, do not run controlEdited on a dialog that is only half built.
    connectControls();
    InstallContextHelp(this);
}

// Creates the pages from the tables: for each page the scope markers, labels, controls and
// buttons, in this order, below one another. The kind of a widget follows from the prefix of its
// name, its caption and value kind from the option table. The object names given here are what the
// rest of the dialog searches for, so renaming a control in a table changes which code finds it.
void TFormOptions::buildPages()
{
    setMinimumSize(634, 465);
    auto* main = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    main->addLayout(body, 1);

    PanelLeft = new QWidget(this);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    PanelLeft->setFixedWidth(153);
    auto* left = new QVBoxLayout(PanelLeft);
    left->setContentsMargins(0, 0, 0, 0);
    TreeViewOpt = new QTreeWidget(PanelLeft);
    TreeViewOpt->setObjectName(QStringLiteral("TreeViewOpt"));
    TreeViewOpt->setHeaderHidden(true);
    TreeViewOpt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetHelpContext(TreeViewOpt, kHelpOptionsTree);
    EditSearch = new QLineEdit(PanelLeft);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    SetHelpContext(EditSearch, kHelpOptionsSearch);
    left->addWidget(TreeViewOpt, 1);
    left->addWidget(EditSearch);
    body->addWidget(PanelLeft);

    PageControlOpt = new QStackedWidget(this);
    PageControlOpt->setObjectName(QStringLiteral("PageControlOpt"));
    body->addWidget(PageControlOpt, 1);

    for (int i = 0; i < kOptionsPageCount; ++i) {
        const TOptionsPageDef& def = OptionsPages()[i];
        auto* page = new QWidget;
        page->setObjectName(QLatin1String(def.name));
        Pages[i] = page;
        auto* pageLayout = new QVBoxLayout(page);
        // On a page without sub-pages both pointers stay on the page itself, so the code below can
        // place widgets without asking which kind of page it has.
        QWidget* general = page;
        QWidget* archive = page;
        if (const TSubPageFamily* family = familyOf(i)) {
            auto* tabs = new QTabWidget(page);
            // The first five characters of the page's name are replaced by "PageControl".
            // SubPageControl forms the same name to find the tabs again, so the two must change
            // together.
            tabs->setObjectName(QStringLiteral("PageControl") + QLatin1String(def.name).mid(5));
            general = new QWidget;
            general->setObjectName(QLatin1String(family->general));
            archive = new QWidget;
            archive->setObjectName(QLatin1String(family->archive));
            new QVBoxLayout(general);
            new QVBoxLayout(archive);
            // The general tab is index 0 and the archive tab index 1; the captions, the archive
            // link and the stored sub-page rely on this order. The texts come later from
            // SetupOptionsCaptions.
            tabs->addTab(general, QString());
            tabs->addTab(archive, QString());
            pageLayout->addWidget(tabs);
            auto* link = new QLabel(general);
            link->setObjectName(QStringLiteral("LinkLabel") + QLatin1String(family->archive));
            connect(link, &QLabel::linkActivated, this, CaughtSlot([this, link] { LinkLabelArchiveOptionLinkClick(link); }));
            general->layout()->addWidget(link);
        }
        const TOptionsPageContent content = OptionsPageContent(i);
        auto place = [&](const QString& name) -> QWidget* { return onArchiveSubPage(name) ? archive : general; };

        for (const char* markerName : content.markers) {
            const QString name = QLatin1String(markerName);
            QWidget* parent = place(name);
            auto* row = new QHBoxLayout;
            auto* marker = new QToolButton(parent);
            marker->setObjectName(name);
            marker->setAutoRaise(true);
            marker->setFocusPolicy(Qt::NoFocus);
            marker->setFixedWidth(25);
            marker->setIcon(scopeMarkerIcon(ScopeMarkerOf(name)));
            connect(marker, &QToolButton::clicked, this, CaughtSlot([] { ShowHelpContext(kHelpOptionsScopes); }));
            auto* header = new QLabel(parent);
            header->setObjectName(headerNameOf(name));
            row->addWidget(marker);
            row->addWidget(header, 1);
            // The cast holds because each page and sub-page received a QVBoxLayout above; another
            // layout class here would break the casts further down too.
            static_cast<QVBoxLayout*>(parent->layout())->addLayout(row);
        }
        for (const char* labelName : content.labels) {
            const QString name = QLatin1String(labelName);
            auto* label = new QLabel(place(name));
            label->setObjectName(name);
            label->setWordWrap(true);
            if (name.startsWith(QLatin1String("LinkLabel")))
                connect(label, &QLabel::linkActivated, this, CaughtSlot([](const QString& link) { LinkLabelLinkClick(link); }));
            place(name)->layout()->addWidget(label);
        }
        for (const char* controlName : content.controls) {
            const QString name = QLatin1String(controlName);
            // Null for a control that no option backs, such as "EditFileNameSyntaxExport". It then
            // gets an empty caption and counts as text.
            const TOptionDef* option = FindOptionDef(name);
            QWidget* parent = place(name);
            const QString caption = option ? LoadResString(option->caption) : QString();
            const TOptionValueKind kind = option ? option->kind : TOptionValueKind::Text;
            QWidget* widget = nullptr;
            bool withLabel = false;
            // The chain goes from the particular to the general: "CoboxOcrValidFormats" must be
            // tested before the prefix "Cobox", which would make an ordinary combo of it. The
            // tests respect case, so "CB" does not catch "Cobox" names, and both spellings "Cobox"
            // and "CoBox" need their own test. A name that matches nothing becomes a line edit.
            if (name.startsWith(QLatin1String("CB")) || name == QLatin1String("UpdStandardCBAutoCheck")) {
                widget = new QCheckBox(caption, parent);
            } else if (name.startsWith(QLatin1String("RBtn")) || name.startsWith(QLatin1String("UpdRB"))) {
                widget = new QRadioButton(caption, parent);
            } else if (name.startsWith(QLatin1String("RG")) || name.startsWith(QLatin1String("RBSecure"))) {
                widget = new TOptionsRadioGroup(caption, OptionsControlItems(name), parent);
            } else if (name == QLatin1String("CoboxOcrValidFormats")) {
                widget = newCheckCombo(OcrValidFormatCaptions(), OcrValidFormatExtensions(), parent);
                withLabel = true;
            } else if (name.startsWith(QLatin1String("Cobox")) || name.startsWith(QLatin1String("CoBox"))) {
                auto* combo = new QComboBox(parent);
                combo->addItems(OptionsControlItems(name));
                // Only a combo that stores text can be typed into. For the others the index is the
                // stored value, and a typed text would have none.
                combo->setEditable(kind == TOptionValueKind::Text);
                widget = combo;
                withLabel = true;
            } else if (name.startsWith(QLatin1String("SpinEdit"))) {
                auto* spin = new QSpinBox(parent);
                // Applies to all spin boxes of the dialog. QSpinBox limits what it is given, so a
                // stored 0 would show as 1 and 150 as 99, and ControlsToModel would then carry the
                // limited number back.
                spin->setRange(1, 99);
                widget = spin;
                withLabel = true;
            } else if (name.startsWith(QLatin1String("Memo")) || name == QLatin1String("UsersMemo")) {
                widget = new QPlainTextEdit(parent);
                withLabel = true;
            } else if (name.startsWith(QLatin1String("tvActions"))) {
                // Grouped by category; filled from the main window's bar items (buildSecurityPages).
                auto* tree = new QTreeWidget(parent);
                tree->setColumnCount(2);
                tree->setHeaderLabels({LoadResString(rsOptColumnCommand), LoadResString(rsOptColumnVisibility)});
                tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
                // A grid grouped by category: the option search reads no grids.
                tree->setProperty(kGroupedGridProperty, true);
                widget = tree;
            } else if (name == QLatin1String("TreeViewWatchedPath")) {
                // A view over the folder tree's own item model (setupDirWatchPages).
                auto* tree = new QTreeView(parent);
                tree->setHeaderHidden(true);
                widget = tree;
            } else if (name.startsWith(QLatin1String("ListBox"))) {
                widget = new QListWidget(parent);
            } else {
                widget = new QLineEdit(parent);
                // The watched folder's edit stands beside the radio button that names it.
                withLabel = name != QLatin1String("EditDWPath");
            }
            widget->setObjectName(name);
            if (const QString after = trailingCaptionOf(name); !after.isEmpty()) {
                // A number inside a sentence: label, edit and the sentence's end, 8 pixels apart.
                auto* row = new QHBoxLayout;
                row->setSpacing(8);
                auto* before = new QLabel(caption, parent);
                before->setObjectName(labelNameOf(name) + QLatin1Char('1'));
                // Both labels have the edit as their buddy, which is how applyControlStates hides
                // and shows the whole sentence with it.
                before->setBuddy(widget);
                auto* rest = new QLabel(after, parent);
                rest->setObjectName(labelNameOf(name) + QLatin1Char('2'));
                rest->setBuddy(widget);
                widget->setFixedWidth(60);
                row->addWidget(before);
                row->addWidget(widget);
                row->addWidget(rest, 1);
                static_cast<QVBoxLayout*>(parent->layout())->addLayout(row);
                // The widget already stands in the row; going on would add it a second time to the
                // page's layout and take it out of the sentence.
                continue;
            }
            if (withLabel) {
                auto* label = new QLabel(caption, parent);
                label->setObjectName(labelNameOf(name));
                label->setBuddy(widget);
                parent->layout()->addWidget(label);
            }
            parent->layout()->addWidget(widget);
        }
        for (const char* buttonName : content.buttons) {
            const QString name = QLatin1String(buttonName);
            auto* button = new QPushButton(place(name));
            button->setObjectName(name);
            place(name)->layout()->addWidget(button);
        }
        for (const auto& [help, topic] : {std::pair{"BtnDocScanHelpOverview", kHelpScanOverview},
                                          std::pair{"BtnScanSnapHelpOverview", kHelpScanSnapOverview}}) {
            // Searched on this page only, so the connection is made once, on the page that holds
            // the button. BtnHelpTagClick reads the topic back from the button.
            if (auto* button = page->findChild<QPushButton*>(QLatin1String(help))) {
                SetHelpContext(button, topic);
                connect(button, &QPushButton::clicked, this, CaughtSlot([button] { BtnHelpTagClick(button); }));
            }
        }
        // Takes up the free height, so that the controls stay together at the top of a tall page.
        // On a page without sub-pages the test below avoids a second stretch in the same layout.
        static_cast<QVBoxLayout*>(general->layout())->addStretch(1);
        if (archive != general)
            static_cast<QVBoxLayout*>(archive->layout())->addStretch(1);

        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        // Pages are added in table order, one per pass, so the index in PageControlOpt equals the
        // page index; ActivePageIndex and showPage depend on that. The stack holds the scroll
        // area, while Pages[i] holds the page inside it.
        PageControlOpt->addWidget(scroll);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOk = new QPushButton(this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnApply = new QPushButton(this);
    BtnApply->setObjectName(QStringLiteral("BtnApply"));
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnApply);
    main->addLayout(buttons);
    connect(BtnOk, &QPushButton::clicked, this, CaughtSlot([this] { BtnOKClick(true); }));
    connect(BtnApply, &QPushButton::clicked, this, CaughtSlot([this] { BtnOKClick(false); }));
    // reject() ends in done(), so cancelling runs FormClose just as OK does.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(TreeViewOpt, &QTreeWidget::currentItemChanged, this,
            CaughtSlot([this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                // The tree reports null when it has no current item, for example when it is
                // cleared; there is no page to show then.
                if (!current)
                    return;
                if (!TreeViewOptChanging(current->data(0, Qt::UserRole).toInt())) {
                    // A refused page puts the selection back to where it was. The tree's signals
                    // are blocked meanwhile, because otherwise the way back would run the security
                    // gate and the page change for the previous page.
                    const QSignalBlocker block(TreeViewOpt);
                    TreeViewOpt->setCurrentItem(previous);
                }
            }));
}

void TFormOptions::SetupRdxWormStateCaption()
{
    auto* label = findChild<QLabel*>(QStringLiteral("Label4ArchiveOpt2"));
    if (!label)
        return;
    // Without an open archive the state counts as not activated, so the archive is not asked for
    // its mode.
    const bool rdx = archiveOpen(m_context.archive) && m_context.archive->WormMode() == wormRdxRetention;
    label->setText(
        QStringLiteral("Revisionssichere Archivierung mit Aufbewahrungsfristen im Archiv \"%1\".")
            .arg(archiveCaption(m_context.archive)) +
        QLatin1Char(' ') +
        QStringLiteral("Ist derzeit %1.").arg(rdx ? QStringLiteral("aktiviert") : QStringLiteral("deaktiviert")));
}

void TFormOptions::SetupOptionsCaptions()
{
    // Tries a button first and then a label of that name; a name that no page has is passed over.
    // An empty hint leaves an existing tool tip as it is.
    const auto set = [this](const char* name, const QString& text, const QString& hint = {}) {
        if (auto* button = findChild<QAbstractButton*>(QLatin1String(name))) {
            button->setText(text);
            if (!hint.isEmpty())
                button->setToolTip(hint);
        } else if (auto* label = findChild<QLabel*>(QLatin1String(name))) {
            label->setText(text);
            if (!hint.isEmpty())
                label->setToolTip(hint);
        }
    };
    set("BtnOk", LoadResString(rsOptBtnOk), LoadResString(rsOptBtnOkHint));
    set("BtnApply", LoadResString(rsOptBtnApply), LoadResString(rsOptBtnApplyHint));
    set("BtnCancel", LoadResString(rsOptBtnCancel), LoadResString(rsOptBtnCancelHint));
    const QString search = SafeFormat(LoadResString(rsOptSearchHint), {LoadResString(rsOptSearchWhat)});
    EditSearch->setToolTip(search);
    EditSearch->setPlaceholderText(search);
    QAction* searchButton =
        EditSearch->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    searchButton->setToolTip(QStringLiteral("Suchen"));
    // Enter and the box's button search (Enter never reaches the default button).
    connect(searchButton, &QAction::triggered, this, CaughtSlot([this] { SearchOptions(EditSearch->text()); }));
    EditSearch->installEventFilter(this);
    auto* expand = new QAction(QStringLiteral("Knoten ö&ffnen"), TreeViewOpt);
    expand->setObjectName(QStringLiteral("ActTreeViewExpand"));
    expand->setToolTip(QStringLiteral("Alle Baumknoten öffnen"));
    auto* collapse = new QAction(QStringLiteral("Knoten &schließen"), TreeViewOpt);
    collapse->setObjectName(QStringLiteral("ActTreeViewCollapse"));
    collapse->setToolTip(QStringLiteral("Alle Baumknoten schließen"));
    // Like every action of the dialog, they pass the event script first.
    connect(expand, &QAction::triggered, this, CaughtSlot([this, expand] {
                // Through executeAction the expansion runs as a callback and not directly.
                // Scrolling to the current item afterwards keeps it in view, since the rows above
                // it have moved.
                executeAction(expand, [this] {
                    TreeViewOpt->expandAll();
                    TreeViewOpt->scrollToItem(TreeViewOpt->currentItem());
                });
            }));
    connect(collapse, &QAction::triggered, this, CaughtSlot([this, collapse] {
                executeAction(collapse, [this] {
                    TreeViewOpt->collapseAll();
                    TreeViewOpt->scrollToItem(TreeViewOpt->currentItem());
                });
            }));
    TreeViewOpt->addActions({expand, collapse});
    TreeViewOpt->setContextMenuPolicy(Qt::ActionsContextMenu);

    // Scope markers and their group headers.
    for (QToolButton* marker : findChildren<QToolButton*>()) {
        const TOptionScopeMarker scope = ScopeMarkerOf(marker->objectName());
        // The search brings all tool buttons of the dialog, including ones that are no scope
        // markers; these have no scope and are skipped.
        if (scope == TOptionScopeMarker::None)
            continue;
        marker->setToolTip(ScopeMarkerHint(scope));
        SetHelpContext(marker, ScopeMarkerHelpTopic(scope));
        if (auto* header = findChild<QLabel*>(headerNameOf(marker->objectName()))) {
            header->setToolTip(ScopeMarkerHint(scope));
            header->setText(ScopeMarkerHint(scope));
        }
    }
    // Has to follow the marker loop, which writes the scope hint into each header it finds. The
    // headers set from here on get their own text in its place.
    for (const auto& [name, text] : {std::pair{"Groupheader1bGlobalOpt", rsOptScopeGlobal},
                                     std::pair{"Groupheader6aGlobalOpt", rsOptScopeGlobal},
                                     std::pair{"Groupheader2UserOpt", rsOptScopeUser}})
        set(name, LoadResString(text));
    if (auto* header = findChild<QLabel*>(QStringLiteral("Groupheader6aGlobalOpt")))
        header->setToolTip(QStringLiteral("OCR-Texterkennung"));
    set("Groupheader4aGlobOpt", QStringLiteral("Optionen"));
    set("Groupheader4BChainOpt", QStringLiteral("Optionen"));
    set("Groupheader4aPrivacy", QStringLiteral("Datenschutz"));

    // The four archive families.
    const QString archive = archiveCaption(m_context.archive);
    const bool haveArchive = archiveOpen(m_context.archive);
    const QString general = LoadResString(rsOptGeneralTab);
    for (const TSubPageFamily& family : kFamilies) {
        QTabWidget* tabs = SubPageControl(family.page);
        tabs->setTabText(0, general);
        tabs->setTabText(1, archive);
        // Without an open archive the tab is disabled as well as hidden. The disabled state is
        // what ModelToControls and LinkLabelArchiveOptionLinkClick ask for before they switch to
        // it.
        tabs->setTabEnabled(1, haveArchive);
        tabs->setTabVisible(1, haveArchive);
        if (auto* link = findChild<QLabel*>(QStringLiteral("LinkLabel") + QLatin1String(family.archive))) {
            // The target only has to be non-empty for the label to report the click; the click
            // handler goes by the label, not by the target.
            link->setText(SafeFormat(LoadResString(rsOptArchiveLink), {archive, QLatin1String(family.archive)}));
            link->setToolTip(SafeFormat(LoadResString(rsOptEditHint), {LoadResString(rsOptScopeArchive)}));
        }
        set(family.overrideLabel, SafeFormat(LoadResString(rsOptArchiveOverride), {archive}));
        const QString active = QStringLiteral("CBActive_") + QLatin1String(family.archive);
        if (auto* box = findChild<QCheckBox*>(active)) {
            box->setText(SafeFormat(LoadResString(rsOptActivate), {LoadResString(rsOptScopeArchive)}));
            box->setToolTip(SafeFormat(LoadResString(rsOptActivateHint), {withoutAccelerator(general)}));
        }
    }
    // The archive twins take caption, hint and items of their general control.
    for (const TOptionDef& def : OptionTable()) {
        const QString name = QLatin1String(def.control);
        if (!name.endsWith(QLatin1String("_Archive")))
            continue;
        QWidget* twin = findChild<QWidget*>(name);
        // Cuts off the 8 characters of "_Archive": "RGArchFileOperation_Archive" leads to
        // "RGArchFileOperation".
        QWidget* original = findChild<QWidget*>(name.chopped(8));
        if (twin && original)
            twin->setToolTip(original->toolTip());
    }
    if (auto* group = dynamic_cast<TOptionsRadioGroup*>(findChild<QWidget*>(QStringLiteral("RGArchFileOperation_Archive"))))
        group->SetItemIndex(2);
    set("Label4aArchOpt",
        haveArchive ? QStringLiteral("Revisionssicherer Modus für das Archiv \"%1\"").arg(archive) : QString());
    set("Label4aAuditState", QString());
    SetupRdxWormStateCaption();

    // Database page.
    set("LabelDbPath", QStringLiteral("Standard-Datenbanken:"));
    set("LabelComFiles", QStringLiteral("&Gemeinsame Dateien"));
    for (const char* name : {"LabelApplDatabase", "LabelDocDatabase", "LabelContactDatabase"}) {
        if (auto* label = findChild<QLabel*>(QLatin1String(name)))
            label->setToolTip(QStringLiteral("Standard-Datenbanken:") + QLatin1Char(' ') + label->text());
    }
    set("LabelUsingLocalSynchronData", LoadResString(rsOptUsingSynchronData));
    set("BtnSetDefaultDBs", Capitalize(QStringLiteral("automatisch")),
        SafeFormat(QStringLiteral("An %s anpassen"), {QStringLiteral("\"Gemeinsame Dateien\"")}));
    for (const char* name : {"BtnComFiles", "BtnApplDatabase", "BtnDocDatabase", "BtnContactDatabase"})
        set(name, QStringLiteral("..."));
    // Grid page.
    set("BtnStoreGridInLayout", QStringLiteral("Jetzt &speichern"),
        SafeFormat(QStringLiteral("%s speichern"), {QStringLiteral("Tabelleneinstellungen")}));
    if (auto* box = findChild<QWidget*>(QStringLiteral("CBGridRecCountInGroup")))
        box->setToolTip(QStringLiteral("Diese Option erfordert einen Programmneustart."));
    // View page.
    const QString example = QStringLiteral("z.B. \"Bitte wenden Sie sich an Mustermann unter Tel. -22\"");
    set("GroupheaderErrorMessage", LoadResString(rsOptScopeGlobal), example);
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("EditErrorMessage"))) {
        // The example stands in the empty field as well as in the tool tip, so it can still be
        // read once a text has been entered.
        edit->setToolTip(example);
        edit->setPlaceholderText(example);
    }
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("EditMaxDocRecords")))
        edit->setPlaceholderText(QStringLiteral("0 = alle"));
    // Two edits that no setting backs: the export syntax (filled from the file-name menu) and
    // the wallet port.
    set("LabelFileNameSyntaxExport", QStringLiteral("Syntax für Datei-Export"));
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("EditFileNameSyntaxExport")))
        edit->setPlaceholderText(QStringLiteral("Leer lassen, um Dateinamen nicht zu ändern"));
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("Edit4BPort")))
        edit->setPlaceholderText(QStringLiteral("Wallet RPC"));
    // Full-text page.
    set("LabelStopWords", QStringLiteral("Liste der zu ignorierenden Wörter"));
    set("LabelFileExt", QStringLiteral("Liste der zu indexierenden Dateitypen"));
    set("BtnStopWords", QStringLiteral("&Öffnen"),
        SafeFormat(QStringLiteral("%s ändern"), {QStringLiteral("Liste der zu ignorierenden Wörter")}));
    set("BtnFileExt", QStringLiteral("Öffnen"),
        SafeFormat(QStringLiteral("%s ändern"), {QStringLiteral("Liste der zu indexierenden Dateitypen")}));
    set("BtnRewriteFullTextIndex", QStringLiteral("&Index neu erstellen..."));
    set("BtnSqlServerFullTextIndex", QStringLiteral("&SQL Server-Index aktivieren..."),
        QStringLiteral("Die Volltext-Engine des MS SQL-Servers verwenden"));
    set("LinkLabelBlogFTI", QStringLiteral("<a href=\"%1\">Wann neu erstellen?</a>").arg(ProductWebAddress()));
    // The article is in German only; the state is the model's, so that refreshing keeps it.
    m_model.SetVisible(QStringLiteral("LinkLabelBlogFTI"), TConfiguration::CurrUsingGermanResources());
    // OCR page.
    set("BtnOcrMacro", QStringLiteral("&Makro"), SafeFormat(QStringLiteral("%s öffnen"), {QStringLiteral("Makrodatei")}));
    set("BtnOcrAzureOpt", QStringLiteral("&Optionen..."), LoadResString(rsOptScopeGlobal) + QStringLiteral(": Azure OCR"));
    // Blockchain page.
    set("LinkLabel4BChainHint",
        QStringLiteral("Ledgeron ist eine dezentrale Blockchain für Dokumentenrevisionen. Checksummen der Dokumente "
                       "werden auf der Blockchain revisionssicher abgelegt, sodass Sie die Urheberschaft Ihres "
                       "Dokuments, Ihrer Erfindung oder Konstruktion <a href=\"helpcontext:2700\">nachweisen "
                       "können.</a>"));
    // Import pages.
    const QString readOnly = QStringLiteral(
        "Diese Optionen können z.Zt. nicht bearbeitet werden, weil noch Dokumente in der Importwarteschleife "
        "vorhanden sind.");
    for (const char* name : {"LabelImpDirSettingsReadonly", "LabelFaxOptReadonly", "LabelDwOptReadonly"}) {
        set(name, readOnly);
        // These labels start hidden. applyControlStates does not show a label without a buddy, so
        // they stay hidden until other code shows them for a reason of its own.
        if (auto* label = findChild<QWidget*>(QLatin1String(name)))
            label->hide();
    }
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("EditFaxImpFileMask")))
        edit->setToolTip(OptionCaption(edit->objectName()).remove(QLatin1Char('&')) + QStringLiteral(". \n") +
                         SafeFormat(QStringLiteral("Zum Beispiel: \"%s\""), {QStringLiteral("C:\\Fax-Inbox\\*.tif")}));
    if (auto* box = findChild<QWidget*>(QStringLiteral("CBFaxExecuteOCR")))
        box->setToolTip(QStringLiteral("OCR-Texterkennung"));
    // Security pages.
    set("LabelAdminPassword", QStringLiteral("Passwort ändern"));
    set("BtnPassword", QStringLiteral("&Passwort ändern"),
        SafeFormat(QStringLiteral("Das Passwort für den %s-Administrator ändern"), {QStringLiteral("Zevara")}));
    set("BtnOpenErrorLog", QStringLiteral("&Logdatei"), SafeFormat(QStringLiteral("%s öffnen"), {QStringLiteral("Logdatei")}));
    if (auto* box = findChild<QWidget*>(QStringLiteral("RBSecureDeletePermanently")))
        box->setToolTip(QStringLiteral("Papierkorb"));
    // Update page.
    set("UpdLanCreateINF", QStringLiteral("&Updates suchen und bereitstellen..."),
        QStringLiteral("Updates aus Internet laden und im LAN bereitstellen"));
    // Help buttons.
    set("BtnDocScanHelpOverview", QStringLiteral("&Funktionsweise"));
    set("BtnScanSnapHelpOverview", QStringLiteral("&Funktionsweise"),
        SafeFormat(QStringLiteral("Hilfethema \"%s\""), {QStringLiteral("ScanSnap")}));
    set("LabelUsingLocalSynchronData", LoadResString(rsOptUsingSynchronData));
    // Shown again by FormShow when the configuration says that the local synchron files are in
    // use.
    if (auto* label = findChild<QWidget*>(QStringLiteral("LabelUsingLocalSynchronData")))
        label->hide();
}

void TFormOptions::setupShields()
{
    // The program never elevates: the shields tell that the machine file cannot be written.
    const bool show = !LocalScopeWritable();
    // The image list can be missing or have no such icon; the style's warning sign then takes its
    // place.
    QIcon icon = DModImages() ? DModImages()->ShieldIconSmall() : QIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (int i = 1; i <= 8; ++i) {
        auto* image = findChild<QLabel*>(QStringLiteral("ImageShield%1").arg(i));
        // Numbers 1 to 8 are tried by name, and a number without a label is skipped.
        if (!image)
            continue;
        try {
            image->setPixmap(icon.pixmap(16, 16));
            image->setToolTip(LoadResString(rsOptShieldHint));
            image->setVisible(show);
        } catch (...) {
            // The image stays as it was.
        }
    }
}

// ---------------------------------------------------------------- pages

QTreeWidgetItem* TFormOptions::PageNode(int index) const
{
    // Goes through the nodes from top to bottom and compares the page index stored with each. Null
    // means that the page has no node in the tree, and SelectPage then does nothing.
    QTreeWidgetItemIterator it(TreeViewOpt);
    while (*it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == index)
            return *it;
        ++it;
    }
    return nullptr;
}

QTabWidget* TFormOptions::SubPageControl(int index) const
{
    // The range is tested before the page table and Pages are read, so a caller may pass any
    // index. Null stands for a page without sub-pages as well.
    if (index < 0 || index >= kOptionsPageCount || !familyOf(index))
        return nullptr;
    return Pages[index]->findChild<QTabWidget*>(QStringLiteral("PageControl") +
                                                QLatin1String(OptionsPages()[index].name).mid(5));
}

int TFormOptions::ActivePageIndex() const
{
    return PageControlOpt->currentIndex();
}

void TFormOptions::SelectPage(int index)
{
    QTreeWidgetItem* node = PageNode(index);
    if (!node)
        return;
    // Setting the item that is already current would raise no signal, so the page is changed
    // directly here if another one is showing. Node and page can differ because showPage may
    // refuse a page after the selection has moved to its node. For any other node the tree's
    // signal leads to TreeViewOptChanging, and so through the same gate.
    if (TreeViewOpt->currentItem() == node) {
        if (ActivePageIndex() != index && TreeViewOptChanging(index))
            return;
        return;
    }
    TreeViewOpt->setCurrentItem(node);
}

// False means that the security gate refused the page, and the caller puts the tree selection
// back. A refusal in showPage for missing admin rights shows a message and still returns true; the
// selection then stays on the new node.
bool TFormOptions::TreeViewOptChanging(int newIndex)
{
    if (!PassSecurityGate(newIndex))
        return false;
    showPage(newIndex);
    return true;
}

void TFormOptions::showPage(int index)
{
    if (!PageChangeAllowed(index)) {
        MessageDlgText(this, LoadResString(rsOptAdminRightsRequired), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    const bool changed = PageControlOpt->currentIndex() != index;
    PageControlOpt->setCurrentIndex(index);
    // The page's own handler runs only on a real change of page. For a start page that is already
    // showing, FormShow calls it itself.
    if (changed && PageOnShow[index])
        PageOnShow[index]();
}

void TFormOptions::selectRefusal(const TOptionRefusal& where)
{
    const int index = FindPageIndex(where.page);
    if (index < 0)
        return;
    // The page has to come to the front before the sub-page and the focus are set, since a control
    // on a hidden page cannot take the focus at once.
    SelectPage(index);
    if (QTabWidget* tabs = SubPageControl(index); tabs && where.subPage >= 0) {
        tabs->setCurrentIndex(where.subPage);
        // The model must learn the sub-page too. After a refused OK, BtnOKClick calls
        // ModelToControls, which sets the tabs from the model; without this line it would switch
        // back to the tab that was open before.
        m_model.SetSubPage(QLatin1String(OptionsPages()[index].name), where.subPage);
    }
    if (!where.focus.isEmpty()) {
        if (QWidget* control = findChild<QWidget*>(where.focus); control && control->isEnabled())
            control->setFocus();
    }
}

bool TFormOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditSearch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Exceptions must not travel through Qt's event handling, so they are shown here. The
            // key counts as handled even when the search fails.
            try {
                SearchOptions(EditSearch->text());
            } catch (const std::exception&) {
                ShowCaughtException();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormOptions::BtnHelpTagClick(const QObject* sender)
{
    ShowHelpContext(HelpContextOf(sender));
}

void TFormOptions::LinkLabelLinkClick(const QString& link)
{
    ActivateDialogLink(link);
}

void TFormOptions::LinkLabelArchiveOptionLinkClick(QWidget* linkLabel)
{
    // Climbs from the link to the nearest tab control around it, which is the one holding the
    // link's own general tab. If the archive tab is disabled, or no tab control is found, the
    // click ends in a beep.
    for (QWidget* parent = linkLabel ? linkLabel->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(parent)) {
            if (tabs->isTabEnabled(1)) {
                tabs->setCurrentIndex(1);
                return;
            }
            break;
        }
    }
    Beep();
}

// ---------------------------------------------------------------- model and widgets

void TFormOptions::ModelToControls()
{
    // Setting a control must not copy the half-set controls back into the model.
    const QScopedValueRollback<bool> copying(m_copying, true);
    const QSignalBlocker blockTree(TreeViewOpt);
    for (const TOptionDef& def : OptionTable()) {
        const QString name = QLatin1String(def.control);
        QWidget* widget = findChild<QWidget*>(name);
        // An option without a widget, or one the model holds no value for, is passed over and
        // keeps what it shows.
        if (!widget || !m_model.Contains(name))
            continue;
        // Keeps the widget's own signals back. This does not reach the buttons inside a radio
        // group, or a radio button that goes off because its neighbour goes on; for those
        // m_copying makes controlEdited return at once.
        const QSignalBlocker block(widget);
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            box->setChecked(m_model.Bool(name));
        } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            radio->setChecked(m_model.Bool(name));
        } else if (auto* group = dynamic_cast<TOptionsRadioGroup*>(widget)) {
            group->SetItemIndex(m_model.Int(name));
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            if (combo->property("zvCheckCombo").toBool()) {
                setCheckedValues(combo, m_model.List(name));
            } else {
                const QStringList items = m_model.Items(name);
                // An empty list means that the model has nothing to offer, and the combo keeps the
                // items from buildPages. New items must be in place before the value is set below,
                // because clearing the combo drops its selection.
                if (!items.isEmpty()) {
                    combo->clear();
                    combo->addItems(items);
                }
                if (def.kind == TOptionValueKind::Text)
                    combo->setCurrentText(m_model.Text(name));
                else
                    combo->setCurrentIndex(m_model.Int(name));
            }
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            spin->setValue(m_model.Int(name));
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
            memo->setPlainText(m_model.List(name).join(QLatin1Char('\n')));
        } else if (auto* grid = qobject_cast<QTableWidget*>(widget)) {
            const QStringList rows = m_model.List(name);
            grid->setRowCount(int(rows.size()));
            for (int row = 0; row < rows.size(); ++row) {
                // Split at the first "=", so a value may contain that sign itself: "Open=a=b"
                // gives "Open" and "a=b". A row without "=" goes whole into the first column and
                // leaves the second empty.
                const qsizetype eq = rows.at(row).indexOf(QLatin1Char('='));
                grid->setItem(row, 0, new QTableWidgetItem(eq < 0 ? rows.at(row) : rows.at(row).left(eq)));
                grid->setItem(row, 1, new QTableWidgetItem(eq < 0 ? QString() : rows.at(row).mid(eq + 1)));
            }
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            list->clear();
            list->addItems(m_model.Items(name));
            list->setCurrentRow(m_model.Int(name));
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            edit->setText(m_model.Text(name));
            edit->setModified(false);
        }
    }
    for (const TSubPageFamily& family : kFamilies) {
        QTabWidget* tabs = SubPageControl(family.page);
        const int index = m_model.SubPage(QLatin1String(OptionsPages()[family.page].name));
        // A remembered archive tab is not opened when no archive is open, since the tab is
        // disabled then; the general tab stays in front.
        if (tabs && tabs->isTabEnabled(index))
            tabs->setCurrentIndex(index);
    }
    applyControlStates();
}

void TFormOptions::applyControlStates()
{
    // The states the loading and the page handlers keep in the model: of the option controls,
    // the buttons and the labels (never of the pages and sub-pages, whose states are the frame's).
    // A label beside an edit shows and hides with it; other labels are shown by the form itself.
    for (QWidget* widget : findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        const bool stateful = FindOptionDef(name) || name.startsWith(QLatin1String("Btn")) ||
                              name.startsWith(QLatin1String("Label")) || name.startsWith(QLatin1String("LinkLabel")) ||
                              name.startsWith(QLatin1String("Upd"));
        // OK, Cancel and Apply match the prefix "Btn" but belong to the dialog, so the model's
        // states do not touch them.
        if (!stateful || name == QLatin1String("BtnOk") || name == QLatin1String("BtnCancel") ||
            name == QLatin1String("BtnApply"))
            continue;
        const auto* label = qobject_cast<const QLabel*>(widget);
        const QWidget* buddy = label ? label->buddy() : nullptr;
        // A label with a buddy needs both names to be visible: "LabelMaxDocRecords1" disappears
        // when either it or "EditMaxDocRecords" is hidden in the model. A link's name begins with
        // "LinkLabel" and not with "Label", so the branch below shows it again like a control.
        const bool visible = m_model.Visible(name) && (!buddy || m_model.Visible(buddy->objectName()));
        if (!visible)
            widget->setVisible(false);
        else if (!name.startsWith(QLatin1String("Label")) || buddy)
            widget->setVisible(true);
        widget->setEnabled(m_model.Enabled(name));
    }
}

// Reads all option controls, not just the one that was edited, because ticking one radio button
// changes others and some widgets report no edit at all. For combos and list boxes only the choice
// is taken over; the items offered stay as the model has them.
void TFormOptions::ControlsToModel()
{
    for (const TSubPageFamily& family : kFamilies) {
        if (QTabWidget* tabs = SubPageControl(family.page))
            m_model.SetSubPage(QLatin1String(OptionsPages()[family.page].name), tabs->currentIndex());
    }
    for (const TOptionDef& def : OptionTable()) {
        const QString name = QLatin1String(def.control);
        QWidget* widget = findChild<QWidget*>(name);
        if (!widget)
            continue;
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            m_model.SetBool(name, box->isChecked());
        } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            m_model.SetBool(name, radio->isChecked());
        } else if (auto* group = dynamic_cast<TOptionsRadioGroup*>(widget)) {
            m_model.SetInt(name, group->ItemIndex());
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            if (combo->property("zvCheckCombo").toBool())
                m_model.SetList(name, checkedValues(combo));
            else if (def.kind == TOptionValueKind::Text)
                m_model.SetText(name, combo->currentText());
            else
                m_model.SetInt(name, combo->currentIndex());
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            m_model.SetInt(name, spin->value());
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
            const QString text = memo->toPlainText();
            // Splitting an empty text would give a list with one empty line, so an empty memo is
            // turned into an empty list explicitly.
            m_model.SetList(name, text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
        } else if (auto* grid = qobject_cast<QTableWidget*>(widget)) {
            QStringList rows;
            for (int row = 0; row < grid->rowCount(); ++row) {
                // A cell that was never filled has no item and reads as empty. The "=" is written
                // in any case, so the split in ModelToControls finds its place again.
                const QString command = grid->item(row, 0) ? grid->item(row, 0)->text() : QString();
                const QString value = grid->item(row, 1) ? grid->item(row, 1)->text() : QString();
                rows << command + QLatin1Char('=') + value;
            }
            m_model.SetList(name, rows);
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            m_model.SetInt(name, list->currentRow());
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            m_model.SetText(name, edit->text());
            // The mark is only set here, not taken back: an edit left alone does not erase a
            // modification the model already knows of.
            if (edit->isModified())
                m_model.SetModified(name, true);
        }
    }
}

void TFormOptions::connectControls()
{
    for (const TOptionDef& def : OptionTable()) {
        const QString name = QLatin1String(def.control);
        QWidget* widget = findChild<QWidget*>(name);
        if (!widget)
            continue;
        // The name is copied into the handler, which outlives this pass of the loop.
        const auto edited = CaughtSlot([this, name] { controlEdited(name); });
        // Covers check boxes and radio buttons alike. A change between two radio buttons raises
        // the signal for both, so controlEdited runs twice for it. Spin boxes, memos, grids and
        // trees are not connected; ControlsToModel reads those it knows at the next edit elsewhere
        // or on OK. Line edits report textEdited, which comes from typing and not from setText.
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            connect(button, &QAbstractButton::toggled, this, edited);
        else if (auto* group = dynamic_cast<TOptionsRadioGroup*>(widget))
            connect(group->Buttons(), &QButtonGroup::idToggled, this, edited);
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            connect(combo, &QComboBox::currentIndexChanged, this, edited);
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            connect(edit, &QLineEdit::textEdited, this, edited);
    }
}

// Runs after an edit by the user, in a fixed order: the controls go into the model, one handler
// adjusts the model, and applyControlStates brings the new states to the widgets. The handlers
// read the model, so the copying has to come first. While settings are loading or controls are
// being filled it does nothing.
void TFormOptions::controlEdited(const QString& name)
{
    if (m_model.FCfgLoading || m_copying)
        return;
    ControlsToModel();
    // The document pages are asked first and can claim the control; the chain below is not reached
    // then.
    if (documentControlEdited(name)) {
        applyControlStates();
        return;
    }
    // The first match wins, so the order counts. The test for "Ocr" takes any name that contains
    // it and respects case: "CoboxOcrExecuteTime" goes to the OCR handler, "CBFaxExecuteOCR" does
    // not.
    if (name == QLatin1String("CoBoxFtiCreateMode"))
        CoBoxFtiCreateModeChange();
    else if (name.contains(QLatin1String("Ocr")))
        ocrControlEdited(name);
    else if (name == QLatin1String("CoBoxFaxImport"))
        CoBoxFaxImportChange();
    else if (name == QLatin1String("CBDirWatch") || name.startsWith(QLatin1String("RBtnDW")) ||
             name == QLatin1String("CBDirwatchOnlyForMe"))
        DirWatchEnableControls();
    else if (name == QLatin1String("CBWatchSubtrees"))
        CBWatchSubtreesClick();
    else if (name == QLatin1String("EditDWPath"))
        EditDWPathChange();
    else if (name.startsWith(QLatin1String("UpdRB")))
        UpdateEnabledControls();
    else if (name == QLatin1String("EditImpSoundFile"))
        EditImpSoundFilePropertiesChange();
    else if (isGeneralPageControl(name))
        generalControlEdited(name);
    else if (name == QLatin1String("CB4BWebAPI")) {
        // The web wallet's address and account apply only while the web wallet is used.
        for (const char* edit : {"Edit4BWebAPIURL", "Edit4BWebAPIAccount"})
            m_model.SetEnabled(QLatin1String(edit), m_model.Bool(name));
    } else {
        // What is left may be the box that activates an archive override. A control that no
        // handler knows returns without refreshing the states, as nothing in them has changed.
        const auto family = std::find_if(std::begin(kFamilies), std::end(kFamilies), [&name](const TSubPageFamily& f) {
            return name == QStringLiteral("CBActive_") + QLatin1String(f.archive);
        });
        if (family == std::end(kFamilies))
            return;
        (this->*family->activeClick)();
    }
    applyControlStates();
}

// The page handlers below keep the controls consistent with each other; what the pages do
// beyond that comes with the pages themselves.

void TFormOptions::CBActive_TabSh4DocumentArchiveClick()
{
    // The number passed here, as in the handlers below, is the page of the matching row in
    // kFamilies; showArchiveOverride needs a page that has one.
    showArchiveOverride(4);
}

void TFormOptions::CBActive_TabSh4aDocArchArchiveClick()
{
    showArchiveOverride(7);
}

void TFormOptions::CBActive_TabSh10bActionsArchiveClick()
{
    showArchiveOverride(24);
    // The archive list's buttons go with the list.
    const bool active = m_model.Bool(QStringLiteral("CBActive_TabSh10bActionsArchive"));
    for (const char* button : {"BtnActionInfo_Archive", "BtnActionEdit_Archive"})
        m_model.SetVisible(QLatin1String(button), active);
}

void TFormOptions::CBActive_TabSh10dFileSecureArchiveClick()
{
    showArchiveOverride(26);
}

void TFormOptions::showArchiveOverride(int page)
{
    // The archive sub-page's own values and the link to them show while the override is ticked.
    const QString archive = QLatin1String(familyOf(page)->archive);
    // Works on the model only. The widgets follow when the caller is done, through
    // applyControlStates after an edit or through ModelToControls when the dialog is shown. Labels
    // of the archive controls need no line of their own, because they follow their buddy.
    const bool active = m_model.Bool(QStringLiteral("CBActive_") + archive);
    m_model.SetVisible(QStringLiteral("LinkLabel") + archive, active);
    for (const char* name : OptionsPageContent(page).controls) {
        const QString control = QLatin1String(name);
        if (control.endsWith(QLatin1String("_Archive")))
            m_model.SetVisible(control, active);
    }
}

// ---------------------------------------------------------------- helpers of the pages

bool TFormOptions::ImportListsEmpty()
{
    // -1 stands for "not counted yet". The lists are counted on the first question and the number
    // is kept until FormShow sets it back, so the answer stays the same during one showing.
    // Without an importer there is nothing waiting and the lists count as empty.
    if (FImporterListsCount == -1) {
        const TImporter* importer = ExistingImporter();
        FImporterListsCount = importer ? importer->GetItemCount() + importer->WaitListCount() : 0;
    }
    return FImporterListsCount == 0;
}

void TFormOptions::LoadIniSectionsToGrid(QTableWidget* view, int column, const QString& iniFileName)
{
    // Going down to 0 first throws away the old rows with all their columns; otherwise cells
    // beside `column` would stay and stand next to other sections.
    view->setRowCount(0);
    const QStringList sections = TMemIniFile(iniFileName).ReadSections();
    view->setRowCount(int(sections.size()));
    for (int row = 0; row < sections.size(); ++row)
        view->setItem(row, column, new QTableWidgetItem(sections.at(row)));
}

// ---------------------------------------------------------------- showing, OK, closing

void TFormOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window shown again by the window system (restored from an icon) is no new showing.
    if (event->spontaneous())
        return;
    // Loading can throw, and the exception must not pass through Qt's event handling. The dialog
    // then stays open with what was filled up to that point.
    try {
        FormShow();
    } catch (const std::exception&) {
        ShowCaughtException();
    }
}

// Brings the dialog up to date for one showing: it suspends the background import, loads the
// settings into the model, lets the override handlers adjust the model, and only then fills the
// controls and opens the start page.
void TFormOptions::FormShow()
{
    const TConfiguration& config = ConfigurationOrDefaults();
    // 1.
    if (FFirstShow) {
        // Form settings, header fonts and label colours are needed once in the life of the dialog;
        // the rest of this method runs each time it is shown.
        FFirstShow = false;
        LoadFormSettingsSafe(this);
        SetupFirstShow();
    }
    // 2.
    if (TImporter* importer = ExistingImporter(); importer && !m_importSuspended) {
        try {
            importer->BackgrdImpSuspend();
            // Set only after the suspension succeeded, and tested above, so that one suspension is
            // matched by one resumption even if the dialog is shown again before it closes.
            m_importSuspended = true;
        } catch (const std::exception&) {
            ShowCaughtException();
        }
    }
    // 3.
    m_model.FMustRestartImportThreads = false;
    FImporterListsCount = -1;
    // 4.
    if (auto* button = findChild<QPushButton*>(QStringLiteral("BtnFileExt")))
        button->setToolTip(FtiFileTypesHint(config.FtiFileTypes));
    // 5.
    PanelLeft->setVisible(FAllowPageChange);
    // 6.
    m_model.FArchiveOptNameLength = -1;
    // -1 means that the length is unknown, which remains the case without an open archive.
    m_model.FArchiveOptValueLength = -1;
    if (archiveOpen(m_context.archive)) {
        try {
            std::unique_ptr<TFDQuery> query = m_context.archive->CreateFDQuery();
            const QChar quote = SqlQuoteChar();
            // The query is opened for the definitions of its two columns; no row is read from it.
            // The single argument replaces both placeholders, which gives an opening and a closing
            // quote.
            query->Open(QStringLiteral("SELECT * FROM dboption WHERE optname = %1%1").arg(quote));
            const TField& name = query->FieldByName(QStringLiteral("optname"));
            const TField& value = query->FieldByName(QStringLiteral("optvalue"));
            m_model.FArchiveOptNameLength = name.Size();
            // Memo and blob columns get the fixed length 10000 in place of the size reported for
            // the field.
            m_model.FArchiveOptValueLength =
                IsMemoType(value.DataType()) || IsBlobType(value.DataType()) ? 10000 : value.Size();
        } catch (const std::exception&) {
            WriteErrorLog(LoadResString(rsOptColumnSizeFailed));
            // The name's length may already have been stored when the second step failed, so both
            // go back to unknown together.
            m_model.FArchiveOptNameLength = -1;
            m_model.FArchiveOptValueLength = -1;
        }
    }
    // 7. and 8. The override boxes just loaded show or hide what they govern.
    ResetDialogState(m_model, m_context);
    // Loading must come before the handlers, which read the override boxes from the model. They
    // change visibility in the model only, and the later ModelToControls shows values and states
    // in one go.
    LoadSettings(m_model, m_context);
    for (const TSubPageFamily& family : kFamilies)
        (this->*family.activeClick)();
    documentPagesLoaded();
    // 9. and 10. go into the model, so that refreshing the controls after Apply keeps them.
    m_model.SetEnabled(QStringLiteral("BtnSqlServerFullTextIndex"),
                       archiveOpen(m_context.archive) && m_context.archive->DBDriver() == dbdMSSQL);
    const bool synchron = config.UsingSynchronFiles;
    // The label and the header are set directly: applyControlStates does not show a label without
    // a buddy and does not deal with "Groupheader" names. The marker button below has to go
    // through the model, because applyControlStates would otherwise overwrite its state.
    if (auto* label = findChild<QWidget*>(QStringLiteral("LabelUsingLocalSynchronData")))
        label->setVisible(synchron);
    if (auto* header = findChild<QWidget*>(QStringLiteral("Groupheader2LocalOpt")))
        header->setVisible(!synchron);
    m_model.SetVisible(QStringLiteral("Btn2LocalOpt"), !synchron);
    // While the local synchron files are in use, the paths and their buttons can be seen but not
    // changed.
    for (const char* name : {"EditComFiles", "EditApplDatabase", "EditDocDatabase", "EditContactDatabase",
                             "BtnComFiles", "BtnApplDatabase", "BtnDocDatabase", "BtnContactDatabase"})
        m_model.SetEnabled(QLatin1String(name), !synchron);
    ModelToControls();
    // 11. is part of ResetDialogState.
    // 12.
    const int start = StartPageIndex(FPageIndexToOpen, GetFormSettingsFileName(this));
    // Must be read before SelectPage, after which the start page is normally active in both cases.
    // If it was active before, showPage sees no change and does not run the page's handler, so it
    // is called here.
    const bool alreadyActive = ActivePageIndex() == start;
    SelectPage(start);
    if (alreadyActive && PageOnShow[start])
        PageOnShow[start]();
}

void TFormOptions::SetupFirstShow()
{
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->objectName().startsWith(QLatin1String("Groupheader"), Qt::CaseInsensitive))
            SetHeaderFont(label);
    }
    // The info labels and the links to the archive sub-pages stand on the info background.
    QStringList infoLabels{QStringLiteral("LabelUsingLocalSynchronData"), QStringLiteral("LabelFtiSqlEngine"),
                           QStringLiteral("LabelImpDirSettingsReadonly"), QStringLiteral("LabelFaxOptReadonly"),
                           QStringLiteral("LabelDwOptReadonly")};
    for (const TSubPageFamily& family : kFamilies)
        infoLabels << QStringLiteral("LinkLabel") + QLatin1String(family.archive);
    for (const QString& name : infoLabels) {
        auto* label = findChild<QLabel*>(name);
        if (!label)
            continue;
        // A label does not paint a background by default; without this call the window colour set
        // in the palette below would not show.
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, ColorToQColor(InfoLabelColor(), palette));
        label->setPalette(palette);
    }
}

void TFormOptions::BtnOKClick(bool closeAfter)
{
    // Copies once more before storing, which also brings in the widgets that are not connected to
    // controlEdited, such as spin boxes and memos.
    ControlsToModel();
    const bool stored = OptionsOkClick(m_model, m_context);
    if (closeAfter && stored) {
        // Has to be set before accept(), which leads through done() to FormClose, where it
        // separates closing with OK from cancelling.
        m_closedWithOk = true;
        accept();
        return;
    }
    // The dialog stays open with the values as stored (corrected ones included).
    ModelToControls();
}

// OK, Cancel and closing the window all end here, so FormClose runs on each of these ways. A
// failure in it is shown and the dialog closes all the same.
void TFormOptions::done(int result)
{
    try {
        FormClose();
    } catch (const std::exception&) {
        ShowCaughtException();
    }
    QDialog::done(result);
}

// Finishes the work that waits for the dialog to close: a rebuild of the full-text index, the
// admin login, unsaved import profiles and, last, the import itself. The import resumes only after
// the profiles are saved or reloaded, so it does not start again in the middle of that change.
void TFormOptions::FormClose()
{
    TImporter* importer = ExistingImporter();
    try {
        // 1.
        const TConfiguration& config = ConfigurationOrDefaults();
        if (config.FtiMode != fcmNone && m_model.FFtiOptModified) {
            if (AskRebuildFullTextIndex(this) && archiveOpen(m_context.archive))
                m_context.archive->FullTextRetrieval().RebuildIndex();
            // Cleared whatever the answer was, so the same change does not bring the question up
            // again.
            m_model.FFtiOptModified = false;
        }
        // 2.
        if (AdminActive && !m_model.FAdminWasActive)
            OptionsExecuteAdminLogin();
        // 3.
        TImportProfiles* profiles = m_context.importProfiles ? m_context.importProfiles : ExistingImportProfiles();
        // Asks only when the dialog was left without OK, changed profiles are still in memory and
        // their file exists.
        if (profiles && profiles->Modified() && !m_closedWithOk && QFile::exists(profiles->IniFileName())) {
            const QString yes = withoutAccelerator(LoadResString(rsMsgDlgYes));
            const QString no = withoutAccelerator(LoadResString(rsMsgDlgNo));
            const QString text = LoadResString(rsOptSaveImportDirs) + QLatin1Char('\n') +
                                 SafeFormat(LoadResString(rsOptSaveImportDirsHow), {yes, no});
            const int answer = MessageDlgTitled(this, SafeFormat(LoadResString(rsOptSaveTitle), {LoadResString(rsOptImportProfiles)}),
                                                text, TMsgDlgType::mtConfirmation,
                                                {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbYes);
            if (answer == mrYes) {
                // Yes writes the profiles and tells the importer about them. No reads them in
                // again, which drops the changes held in memory.
                profiles->UpdateINI();
                if (importer)
                    importer->ConfigurationChanged(true);
            } else {
                profiles->Reload();
            }
        }
        // 4.
        if (importer && m_importSuspended) {
            // Cleared before the call, so that if the resumption itself throws, the handler below
            // does not resume a second time.
            m_importSuspended = false;
            importer->BackgrdImpResume();
        }
        // After OK the importer takes over the new settings, and the flag collected during the
        // dialog tells it whether its threads have to restart.
        if (importer && m_closedWithOk)
            importer->ConfigurationChanged(m_model.FMustRestartImportThreads);
    } catch (const std::exception&) {
        // 5.
        ShowCaughtException();
        // A failure in one of the earlier steps must not leave the import suspended. An exception
        // from this second attempt is swallowed, as the first one has already been shown.
        if (importer && m_importSuspended) {
            m_importSuspended = false;
            try {
                importer->BackgrdImpResume();
            } catch (...) {
            }
        }
    }
}

void TFormOptions::FormDestroy()
{
    SaveFormSettings(this);
    // A dialog opened for one fixed page, without the tree, does not change which page is
    // remembered for the next normal opening.
    if (FAllowPageChange) {
        const QString fileName = GetFormSettingsFileName(this);
        if (!fileName.isEmpty())
            WriteRememberedPage(fileName, ActivePageIndex());
    }
    // The security pages' visibility dialog is freed with the dialog that opened it.
    FreeFormSecureUserRights();
    if (m_importSuspended) {
        // A dialog destroyed without closing still lets the import go on.
        m_importSuspended = false;
        if (TImporter* importer = ExistingImporter())
            importer->BackgrdImpResume();
    }
}

// ---------------------------------------------------------------- password and opening

void TFormOptions::ChangeAdminPassword(QWidget* owner)
{
    // Without a configuration there is no place for the password, so nothing is asked.
    TConfiguration* config = Configuration();
    if (!config)
        return;
    TFormPassword form(owner);
    // The one form serves all prompts, each under its own label. A cancelled prompt gives no value
    // at all, which keeps it apart from an empty password confirmed with OK.
    const auto prompt = [&form](const QString& label) -> std::optional<QString> {
        form.LabelPW->setText(label);
        if (form.exec() != mrOk)
            return std::nullopt;
        return form.EditPW->text();
    };
    ChangeAdminPasswordWith(*config, owner, prompt);
    form.LabelPW->setText(LoadResString(rsOptPasswordPrompt));
}

bool ShowOptionsDialog(QWidget* owner, const QString& pageName, bool allowPageChange, TZeAction* action)
{
    TOptionsDialogRequest request;
    request.owner = owner;
    request.pageName = pageName;
    request.allowPageChange = allowPageChange;
    request.action = action;
    return OpenOptionsDialog(request, [](int pageIndexToOpen, const TOptionsDialogRequest& shown) {
        // Runs with the page index that OpenOptionsDialog worked out. Databases that are missing
        // or not connected stay null in the context, and the dialog's helpers treat a null archive
        // like a closed one.
        TOptionContext context;
        context.config = Configuration();
        context.fileSecurity = FileSecurity();
        context.importProfiles = &ImportProfiles();
        if (TDModul* module = DModul()) {
            context.applDB = &module->ApplDatabase();
            if (IModuleArchive* archive = module->DocArchive()) {
                auto* db = dynamic_cast<TArchiveDB*>(&archive->Database());
                context.archive = db && db->GetConnected() ? db : nullptr;
            }
            if (IModuleContactDB* contacts = module->ContactDB())
                context.contactDB = contacts->Database().GetConnected() ? &contacts->Database() : nullptr;
        }
        TFormOptions form(shown.owner, context);
        // These two must be set between construction and exec(): the constructor runs FormCreate,
        // which resets them to -1 and true, and exec() leads to FormShow, which reads them.
        form.FPageIndexToOpen = pageIndexToOpen;
        form.FAllowPageChange = shown.allowPageChange;
        form.exec();
    });
}

}  // namespace zv
