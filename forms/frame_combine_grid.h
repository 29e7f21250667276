#pragma once

// The combination grid frame: the links ("doccombin") of given documents, or all links of the
// archive, in a grid with two tabs, rows grouped by link name; and combining or uncombining the
// documents for its host. The properties dialog shows the current document's links in it; the
// main window's combination dialog switches its modes.
//
// Set-up: InitializeFrame after the host is made, FinalizeFrame before it goes. Thread rule:
// main thread only.

#include <memory>

#include <QString>
#include <QStringList>
#include <QWidget>

#include "forms/frame_combine_grid_rules.h"
#include "foundation/res_text.h"

class QTabBar;
class QTreeView;
class QStandardItemModel;

namespace zv {

class TArchiveDB;
class TFDQuery;

ZV_RESTEXT(rsCombineTabSelDocs, "Verknüpfungen der markierten Dokumente");
ZV_RESTEXT(rsCombineTabAllDocs, "Alle Verknüpfungen");
ZV_RESTEXT(rsCombineLinkColumn, "Verknüpfung");
ZV_RESTEXT(rsCombineAlreadyThere, "\"%s\" ist bereits vorhanden.");

// The name of the remembered link of the all-links tab.
inline constexpr char kLastSelDocIDAll[] = "FrameCombineGrid.LastSelDocIDAll";

class TFrameCombineGrid : public QWidget {
    Q_OBJECT
public:
    // The frame on the archive's connection (not owned; the archive outlives the frame).
    TFrameCombineGrid(TArchiveDB& archive, QWidget* parent = nullptr);
    ~TFrameCombineGrid() override;

    // Not loaded, mode edcmNone, grid hidden, ChangeFrameVisibility off; makes the two queries.
    void InitializeFrame();
    // Closes and frees both queries.
    void FinalizeFrame();

    // Loads the links of the documents (decimal docids; none: the archive's current document)
    // and opens the query of the selected documents' links. Database errors pass on, the grid
    // then stays empty.
    void LoadData(const QStringList& selectedDocIDs = {});
    // Both queries closed, the lists emptied.
    void CloseData();

    // The next row whose link name contains the text (without case); see LocateCombinationIn.
    // False without loaded data.
    bool LocateCombination(const QString& linkNamePart, bool startAtFirst);
    // Combines the documents under the link name. In edcmNone nothing (false). In edcmAddToNew
    // a name that exists already needs the user's Yes to the question ""<name>" ist bereits
    // vorhanden." + line break + msgAddToExisting; No: nothing combined, false. Database errors
    // of the combining pass on.
    bool ExecuteCombineTogether(const QString& linkName, const QString& msgAddToExisting);
    // Takes the documents out of the link (unless edcmNone); no document is deleted.
    void ExecuteUncombine(const QString& linkName);

    // The link name of the focused row of the active tab; on the all-links tab it is also
    // remembered for the next opening of that tab.
    QString SelectedLinkName();

    TEditDocCombinationMode CombinationMode() const { return m_mode; }
    // Sets the mode and shows the grid as the mode wants it (an error opening the all-links
    // query goes to the error routine).
    void SetCombinationMode(TEditDocCombinationMode mode);
    const QStringList& DocIDs() const { return m_docIDs; }
    const QStringList& LinkNamesSel() const { return m_linkNamesSel; }
    bool DataLoaded() const { return m_dataLoaded; }
    // The name of the form whose component settings keep the remembered link; by default the
    // top-level window's object name.
    void SetHostFormName(const QString& name) { m_hostFormName = name; }

    // With it set, the mode shows or hides the frame itself as well as the grid.
    bool ChangeFrameVisibility = false;

    // The tab shown; the all-links query opens on its first activation.
    TCombineGridTab ActiveTab() const;
    void SetActiveTab(TCombineGridTab tab);
    bool TabsVisible() const;
    bool GridVisible() const;
    TFDQuery* DatasetSelDocs() const { return m_selDocs.get(); }
    TFDQuery* DatasetAllDocs() const { return m_allDocs.get(); }
    QString FieldNameDocID() const { return m_fieldNameDocID; }
    QString FieldNameLinkID() const { return m_fieldNameLinkID; }
    // The grid of a tab (rows: link names, below them number and name of each document).
    QTreeView* View(TCombineGridTab tab) const;

    // The active tab changed: opens the all-links query when it comes up for the first time.
    // Database errors pass on; when the frame itself calls it (the tab bar, a mode), they go to
    // the error routine and the tab stays empty.
    void cxGridLinksActiveTabChanged();

private:
    void UpdateCombinationView();
    TFDQuery& dataset(TCombineGridTab tab) const;
    void fillView(TCombineGridTab tab);
    void showDatasetRow(TCombineGridTab tab);
    QString registryKey() const;

    TArchiveDB& m_archive;
    TEditDocCombinationMode m_mode = edcmNone;
    QStringList m_docIDs;
    QStringList m_linkNamesSel;
    QString m_fieldNameDocID = QStringLiteral("docid");
    QString m_fieldNameLinkID = QStringLiteral("linkid");
    std::unique_ptr<TFDQuery> m_selDocs;
    std::unique_ptr<TFDQuery> m_allDocs;
    bool m_dataLoaded = false;
    QString m_hostFormName;
    QWidget* m_grid = nullptr;
    QTabBar* m_tabs = nullptr;
    QTreeView* m_views[2] = {nullptr, nullptr};
    QStandardItemModel* m_models[2] = {nullptr, nullptr};
};

}  // namespace zv
