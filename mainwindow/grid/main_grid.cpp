/*
 * Builds a widget that stacks two table views and runs the selection operations on the one
 * recorded in m_active. SetActiveView sets that pointer, and the operations test it before they
 * act. A document search calls RememberSelectedDocID before it replaces the rows and
 * SelectDocumentByID afterwards; m_lastSelectedDocID carries the id between the two.
 */
#include "mainwindow/grid/main_grid.h"

#include <QStackedLayout>
#include <QWidget>

#include "database/dataaccess/dataset.h"
#include "foundation/exceptions.h"
#include "mainwindow/grid/grid_grouping_proxy.h"
#include "mainwindow/grid/grid_table_view.h"

namespace zv {

TMainGrid::TMainGrid(QWidget* gridParent)
{
    auto* grid = new QWidget(gridParent);
    // With no Qt parent to delete the widget, the unique_ptr takes it; with a parent it stays
    // empty, so there is one owner.
    if (!gridParent)
        m_ownedGrid.reset(grid);
    m_grid = grid;
    grid->setObjectName(QStringLiteral("cxDBGridDoc"));
    m_stack = new QStackedLayout(grid);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_tvDocument = new TGridTableView(QStringLiteral("tvDocument"), grid);
    m_tvContact = new TGridTableView(QStringLiteral("tvContact"), grid);
    m_tvDocument->SetKeyFieldNames(QStringLiteral("docid"));
    m_tvContact->SetKeyFieldNames(QStringLiteral("contactguid"));
    m_stack->addWidget(m_tvDocument);
    m_stack->addWidget(m_tvContact);
    SetActiveView(m_tvDocument);
}

TMainGrid::~TMainGrid() = default;

void TMainGrid::SetActiveView(TGridTableView* view)
{
    // A null view turns the selection operations off, while the stack keeps its last page.
    m_active = view;
    if (view)
        m_stack->setCurrentWidget(view);
}

void TMainGrid::RememberSelectedDocID()
{
    if (m_active != m_tvDocument)
        return;
    // Reset before the dataset check, so a closed dataset leaves -1 and not an earlier row's id.
    m_lastSelectedDocID = -1;
    TDataSet* ds = m_tvDocument->DataSet();
    if (!ds || !ds->Active())
        return;
    try {
        const QVariant key = m_tvDocument->FocusedRow().Key;
        bool ok = false;
        const int id = key.toInt(&ok);
        if (ok)
            m_lastSelectedDocID = id;
    } catch (const EZeError&) {
        m_lastSelectedDocID = -1;
    }
}

void TMainGrid::SelectDocumentByID(int docID)
{
    if (m_active != m_tvDocument)
        return;
    if (docID == -1)
        docID = m_lastSelectedDocID;
    TDataSet* ds = m_tvDocument->DataSet();
    if (!ds || !ds->Active())
        return;
    try {
        // RecNo counts from 1 and the proxy's records from 0: a hit at RecNo 5 asks for record 4.
        // If nothing was remembered, docID is still -1 here and the first row is taken.
        if (docID > 0 && ds->Locate(m_tvDocument->KeyFieldNames(), docID))
            m_tvDocument->SetFocusedRow(m_tvDocument->Proxy()->IndexOfRecord(ds->RecNo() - 1));
        else  // the first row as the view shows them, sorted or grouped
            m_tvDocument->SetFocusedRow(m_tvDocument->FirstDataRow());
        m_tvDocument->SelectFocusedRecord(true);
    } catch (const EZeError&) {
        // Selecting the remembered document never fails the search that asked for it.
    }
}

void TMainGrid::SelectFocusedRecord(bool clearSelection)
{
    if (m_active)
        m_active->SelectFocusedRecord(clearSelection);
}

void TMainGrid::SelectFocusedIfNone()
{
    if (m_active)
        m_active->SelectFocusedIfNone();
}

}  // namespace zv
