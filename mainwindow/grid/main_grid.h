#pragma once

// The main window's grid: the widget cxDBGridDoc that shows one of two table views at a time,
// tvDocument (the rows of the archive's document query, key "docid": documents, archived
// documents and the trash) and tvContact (the contact query, key "contactguid"), with the
// selection operations the window runs on whichever view it shows.
//
// Thread rule: main thread only.

#include <memory>

#include <QObject>
#include <QPointer>

class QStackedLayout;
class QWidget;

namespace zv {

class TGridTableView;

class TMainGrid : public QObject {
    Q_OBJECT
public:
    // `gridParent` is the widget that holds the grid (the window's grid dock), which then owns
    // it; without one the main grid owns it.
    explicit TMainGrid(QWidget* gridParent = nullptr);
    ~TMainGrid() override;

    // The grid widget, to be placed by the window.
    QWidget* cxDBGridDoc() const { return m_grid; }
    TGridTableView& tvDocument() const { return *m_tvDocument; }
    TGridTableView& tvContact() const { return *m_tvContact; }
    // The view the grid shows; null when it shows none (the scheduler is shown instead).
    TGridTableView* ActiveView() const { return m_active; }
    void SetActiveView(TGridTableView* view);

    // The docid remembered by RememberSelectedDocID; -1 until a document was focused.
    int LastSelectedDocID() const { return m_lastSelectedDocID; }
    void SetLastSelectedDocID(int docID) { m_lastSelectedDocID = docID; }
    // When the grid shows tvDocument: -1, then, with its dataset open, the integer key of the
    // focused row (a failure while reading leaves -1). Other views leave it unchanged.
    void RememberSelectedDocID();
    // Only when the grid shows tvDocument (-1 stands for the remembered id): an id above 0 that
    // the dataset finds (exact key) is focused and selected, otherwise the first row. Failures
    // are swallowed.
    void SelectDocumentByID(int docID);
    // On the shown view: clears the selection when asked, then selects the focused row.
    void SelectFocusedRecord(bool clearSelection);
    // On the shown view: selects the focused row when no row is selected.
    void SelectFocusedIfNone();

private:
    std::unique_ptr<QWidget> m_ownedGrid;
    QPointer<QWidget> m_grid;
    QStackedLayout* m_stack = nullptr;
    TGridTableView* m_tvDocument = nullptr;
    TGridTableView* m_tvContact = nullptr;
    TGridTableView* m_active = nullptr;
    int m_lastSelectedDocID = -1;
};

}  // namespace zv
