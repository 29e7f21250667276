#include "forms/frame_combine_grid.h"

#include <map>
#include <vector>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "archive/archive_db.h"
#include "database/dataaccess/dataset.h"
#include "database/sql_helpers.h"
#include "forms/layout_panel.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/registry_routines.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"

namespace zv {

namespace {

constexpr int kHelpAddToExisting = 2401;
constexpr int kDocNoWidth = 100;
// Where a document row keeps its key.
constexpr int kDocIDRole = Qt::UserRole + 1;
constexpr int kLinkIDRole = Qt::UserRole + 2;

int tabIndex(TCombineGridTab tab)
{
    return tab == TCombineGridTab::SelectedDocs ? 0 : 1;
}

}  // namespace

TFrameCombineGrid::TFrameCombineGrid(TArchiveDB& archive, QWidget* parent) : QWidget(parent), m_archive(archive)
{
    setObjectName(QStringLiteral("FrameCombineGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGridLinks"));
    layout->addWidget(m_grid);
    auto* gridLayout = new QVBoxLayout(m_grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabBar(m_grid);
    m_tabs->addTab(LoadResString(rsCombineTabSelDocs));
    m_tabs->addTab(LoadResString(rsCombineTabAllDocs));
    gridLayout->addWidget(m_tabs);
    const char* names[] = {"tvSelDocs", "tvAllDocs"};
    for (int i = 0; i < 2; ++i) {
        auto* view = new QTreeView(m_grid);
        view->setObjectName(QLatin1String(names[i]));
        auto* model = new QStandardItemModel(view);
        view->setModel(model);
        view->setHeaderHidden(true);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setAlternatingRowColors(true);
        view->setSortingEnabled(false);
        view->header()->setSectionsMovable(false);
        view->header()->setStretchLastSection(true);
        gridLayout->addWidget(view);
        view->setVisible(i == 0);
        m_views[i] = view;
        m_models[i] = model;
        const auto tab = i == 0 ? TCombineGridTab::SelectedDocs : TCombineGridTab::AllDocs;
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, tab](const QModelIndex& current) {
                    QModelIndex row = current.siblingAtColumn(0);
                    // A link-name row stands for its link: the dataset goes to its first document.
                    if (!row.data(kDocIDRole).isValid() && row.model() && row.model()->hasChildren(row))
                        row = row.model()->index(0, 0, row);
                    const QVariant docID = row.data(kDocIDRole);
                    TFDQuery* query = tab == TCombineGridTab::SelectedDocs ? m_selDocs.get() : m_allDocs.get();
                    if (!docID.isValid() || !query || !query->Active())
                        return;
                    query->Locate(m_fieldNameLinkID + u';' + m_fieldNameDocID,
                                  QVariantList{row.data(kLinkIDRole), docID});
                });
    }
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        for (int i = 0; i < 2; ++i)
            m_views[i]->setVisible(i == index);
        RunControlHandler([this] { cxGridLinksActiveTabChanged(); });
    });
}

TFrameCombineGrid::~TFrameCombineGrid() = default;

void TFrameCombineGrid::InitializeFrame()
{
    m_dataLoaded = false;
    m_mode = edcmNone;
    m_grid->hide();
    ChangeFrameVisibility = false;
    m_docIDs.clear();
    m_linkNamesSel.clear();
    m_selDocs = m_archive.CreateFDQuery();
    m_allDocs = m_archive.CreateFDQuery();
}

void TFrameCombineGrid::FinalizeFrame()
{
    for (std::unique_ptr<TFDQuery>* query : {&m_selDocs, &m_allDocs}) {
        if (*query)
            (*query)->Close();
        query->reset();
    }
    m_docIDs.clear();
    m_linkNamesSel.clear();
}

TFDQuery& TFrameCombineGrid::dataset(TCombineGridTab tab) const
{
    return tab == TCombineGridTab::SelectedDocs ? *m_selDocs : *m_allDocs;
}

void TFrameCombineGrid::LoadData(const QStringList& selectedDocIDs)
{
    if (!m_selDocs)
        return;
    // 1.
    for (QTreeView* view : m_views)
        ApplyGridViewOptions(view, false);
    // Whatever fails below leaves both tabs empty.
    for (QStandardItemModel* model : m_models)
        model->clear();
    m_selDocs->Close();
    m_allDocs->Close();
    m_dataLoaded = false;
    // 2.
    m_docIDs = selectedDocIDs.isEmpty() ? QStringList{QString::number(m_archive.CurrDocID())} : selectedDocIDs;
    // 3.
    m_linkNamesSel.clear();
    m_archive.GetCombinationLinkNames(m_linkNamesSel, &m_docIDs);
    // 4., 5.
    m_allDocs->SetSQL(CombineGridAllLinksStatement().sql);
    const TCombineGridStatement selected = CombineGridSelectedLinksStatement(m_linkNamesSel);
    m_selDocs->SetSQL(selected.sql);
    for (int i = 0; i < selected.paramNames.size(); ++i)
        m_selDocs->ParamByName(selected.paramNames.at(i)).SetValue(selected.paramValues.at(i));
    // 6.
    m_selDocs->Open();
    m_dataLoaded = true;
    // 7. SQLite names the columns of a UNION as it likes: take them from the result.
    if (m_archive.DBDriver() == dbdSQLite && m_selDocs->FieldCount() >= 4) {
        m_fieldNameDocID = m_selDocs->Fields(0).FieldName();
        m_fieldNameLinkID = m_selDocs->Fields(3).FieldName();
    } else {
        m_fieldNameDocID = QStringLiteral("docid");
        m_fieldNameLinkID = QStringLiteral("linkid");
    }
    fillView(TCombineGridTab::SelectedDocs);
    UpdateCombinationView();
}

void TFrameCombineGrid::CloseData()
{
    for (std::unique_ptr<TFDQuery>* query : {&m_selDocs, &m_allDocs})
        if (*query)
            (*query)->Close();
    for (QStandardItemModel* model : m_models)
        model->clear();
    m_docIDs.clear();
    m_linkNamesSel.clear();
    m_dataLoaded = false;
}

void TFrameCombineGrid::fillView(TCombineGridTab tab)
{
    QStandardItemModel& model = *m_models[tabIndex(tab)];
    model.clear();
    model.setColumnCount(2);
    TFDQuery& query = dataset(tab);
    if (!query.Active() || query.FieldCount() < 4)
        return;
    // The groups in ascending order of their link names, the documents in the result's order.
    std::map<QString, QStandardItem*> groups;
    std::vector<std::pair<QString, QList<QStandardItem*>>> rows;
    const TBookmark position = query.GetBookmark();
    query.DisableControls();
    for (query.First(); !query.Eof(); query.Next()) {
        const QString link = query.Fields(3).AsString();
        auto* number = new QStandardItem(query.Fields(1).AsString());
        number->setData(query.Fields(0).AsInteger(), kDocIDRole);
        number->setData(link, kLinkIDRole);
        auto* name = new QStandardItem(query.Fields(2).AsString());
        name->setToolTip(name->text());
        rows.emplace_back(link, QList<QStandardItem*>{number, name});
        groups.emplace(link, nullptr);
    }
    if (query.BookmarkValid(position))
        query.GotoBookmark(position);
    query.EnableControls();
    for (auto& [link, group] : groups) {
        group = new QStandardItem(link);
        model.appendRow(QList<QStandardItem*>{group, new QStandardItem()});
    }
    for (auto& [link, items] : rows)
        groups.at(link)->appendRow(items);
    QTreeView* view = m_views[tabIndex(tab)];
    view->setColumnWidth(0, kDocNoWidth);
    view->expandAll();
    showDatasetRow(tab);
}

void TFrameCombineGrid::showDatasetRow(TCombineGridTab tab)
{
    TFDQuery& query = dataset(tab);
    if (!query.Active() || query.IsEmpty())
        return;
    const int docID = query.FieldByName(m_fieldNameDocID).AsInteger();
    const QString link = query.FieldByName(m_fieldNameLinkID).AsString();
    QStandardItemModel& model = *m_models[tabIndex(tab)];
    for (int g = 0; g < model.rowCount(); ++g) {
        QStandardItem* group = model.item(g);
        if (group->text() != link)
            continue;
        for (int r = 0; r < group->rowCount(); ++r) {
            if (group->child(r)->data(kDocIDRole).toInt() != docID)
                continue;
            QTreeView* view = m_views[tabIndex(tab)];
            const QSignalBlocker block(view->selectionModel());
            view->setCurrentIndex(group->child(r)->index());
            return;
        }
    }
}

TCombineGridTab TFrameCombineGrid::ActiveTab() const
{
    return m_tabs->currentIndex() == 1 ? TCombineGridTab::AllDocs : TCombineGridTab::SelectedDocs;
}

void TFrameCombineGrid::SetActiveTab(TCombineGridTab tab)
{
    m_tabs->setCurrentIndex(tabIndex(tab));
}

bool TFrameCombineGrid::TabsVisible() const
{
    return !m_tabs->isHidden();
}

bool TFrameCombineGrid::GridVisible() const
{
    return !m_grid->isHidden();
}

QTreeView* TFrameCombineGrid::View(TCombineGridTab tab) const
{
    return m_views[tabIndex(tab)];
}

QString TFrameCombineGrid::registryKey() const
{
    const QString host = m_hostFormName.isEmpty() ? window()->objectName() : m_hostFormName;
    return ComponentSettingsKey + host;
}

void TFrameCombineGrid::cxGridLinksActiveTabChanged()
{
    if (!m_allDocs || !m_dataLoaded || !isEnabled() || ActiveTab() != TCombineGridTab::AllDocs || m_allDocs->Active())
        return;
    {
        WaitCursor wait;
        m_allDocs->Open();
    }
    const QString last = RegistryReadString(HKEY_CURRENT_USER, registryKey(), QLatin1String(kLastSelDocIDAll),
                                            QString(), ConfigurationOrDefaults().GetRegistryIniFileName(QStringLiteral(".ini")));
    if (!last.isEmpty())
        m_allDocs->Locate(m_fieldNameLinkID, last);
    fillView(TCombineGridTab::AllDocs);
}

QString TFrameCombineGrid::SelectedLinkName()
{
    const TCombineGridTab tab = ActiveTab();
    TFDQuery* query = tab == TCombineGridTab::SelectedDocs ? m_selDocs.get() : m_allDocs.get();
    if (!query || !query->Active() || query->IsEmpty())
        return {};
    const QString link = query->FieldByName(m_fieldNameLinkID).AsString();
    if (tab == TCombineGridTab::AllDocs)
        RegistryWriteString(HKEY_CURRENT_USER, registryKey(), QLatin1String(kLastSelDocIDAll), link,
                            ConfigurationOrDefaults().GetRegistryIniFileName(QStringLiteral(".ini")));
    return link;
}

void TFrameCombineGrid::SetCombinationMode(TEditDocCombinationMode mode)
{
    m_mode = mode;
    UpdateCombinationView();
}

void TFrameCombineGrid::UpdateCombinationView()
{
    const TCombineGridView view = CombineGridViewFor(m_mode, m_docIDs.size(), m_linkNamesSel.size());
    m_grid->setVisible(view.gridVisible);
    if (view.tabsVisible)
        m_tabs->setVisible(*view.tabsVisible);
    if (view.activeTab) {
        // Either way an error opening the all-links query goes to the error routine, as it must
        // inside the tab bar's signal.
        if (ActiveTab() != *view.activeTab)
            SetActiveTab(*view.activeTab);
        else
            RunControlHandler([this] { cxGridLinksActiveTabChanged(); });
    }
    if (ChangeFrameVisibility)
        setVisible(view.gridVisible);
}

bool TFrameCombineGrid::LocateCombination(const QString& linkNamePart, bool startAtFirst)
{
    if (!m_dataLoaded)
        return false;
    const TCombineGridTab tab = ActiveTab();
    const bool found = LocateCombinationIn(dataset(tab), m_fieldNameLinkID, m_fieldNameDocID, linkNamePart, startAtFirst);
    showDatasetRow(tab);
    return found;
}

bool TFrameCombineGrid::ExecuteCombineTogether(const QString& linkName, const QString& msgAddToExisting)
{
    if (m_mode == edcmNone)
        return false;
    bool combine = true;
    if (m_mode == edcmAddToNew
        && CountRecordsByKey(m_archive.Connection(), QStringLiteral("doccombin"), {QStringLiteral("linkid")},
                             {linkName})
               >= 1) {
        combine = MessageDlgText(this,
                                 SafeFormat(LoadResString(rsCombineAlreadyThere), {linkName}) + QStringLiteral("\r\n")
                                     + msgAddToExisting,
                                 TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                                 kHelpAddToExisting)
            == mrYes;
    }
    if (combine)
        m_archive.CombineDocumentsTogether(m_docIDs, linkName);
    return combine;
}

void TFrameCombineGrid::ExecuteUncombine(const QString& linkName)
{
    if (m_mode != edcmNone)
        m_archive.UncombineDocuments(m_docIDs, linkName, false);
}

}  // namespace zv
