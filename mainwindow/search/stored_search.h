#pragma once

// The search history of the main window: one entry per document search, with what it needs to
// be run again (the condition, the description, the focused document, the data source) and the
// search panel's field values and navigator text at the time.
//
// Thread rule: main thread only.

#include <QString>
#include <QStringList>
#include <QUuid>

#include "foundation/ixa_types.h"

namespace zv {

// One search of the history.
struct TStoredSearch {
    QString DBFileName;
    QString SearchInfo;
    QString Description;
    QString SqlWhere;
    QUuid SelectedGuid;  // the document focused before the search (DocIDToGuid)
    TZeMainDatasource Datasource = zedsNone;
    QStringList FieldValues;  // GetLayoutPanelValues of the document search panel
    QString NavigatorText;
};

class TStoredSearchList {
public:
    // Adds a search unless it repeats the current entry. Returns the new entry, null when none
    // was made. Until the history keeps its entries, none is made.
    TStoredSearch* AddSearch(const QString& dbFileName, const QString& searchInfo, const QString& description,
                             const QString& sqlWhere, const QUuid& selectedGuid, TZeMainDatasource datasource);
};

// The run's search history.
TStoredSearchList& StoredSearchList();

}  // namespace zv
