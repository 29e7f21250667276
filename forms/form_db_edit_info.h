#pragma once

// The information tabs of the properties dialog: versions, links, to-dos and protocol of an
// existing document, each read only when it is shown and only once per showing, and the
// retention line's message on the File tab.
//
// Thread rule: main thread only.

#include <QSortFilterProxyModel>
#include <QString>

#include "foundation/res_text.h"

class QMenu;

namespace zv {

class TFormDBEdit;
class TFrameCombineGrid;

ZV_RESTEXT(rsInfoRetentionTitle, "Aufbewahrungsfrist");
ZV_RESTEXT(rsInfoReceiptDate, "Belegdatum");
ZV_RESTEXT(rsInfoCategory, "Kategorie");
ZV_RESTEXT(rsInfoRetentionPeriod, "Aufbewahrungsfrist");

// The to-dos of one document of one archive: rows whose column named "tvTodoColumndbguid" holds
// the archive's GUID and whose "tvTodoColumnfkguid" holds the document's, both compared without
// case. A column's name is its horizontal header's Qt::UserRole data. Until a filter is set on
// both columns no row passes.
class TTodoFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Filters on the two GUID texts; false (no row passes) when the source lacks a column.
    bool SetDocumentFilter(const QString& archiveGuid, const QString& documentGuid);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int m_dbGuidColumn = -1;
    int m_fkGuidColumn = -1;
    QString m_archiveGuid;
    QString m_documentGuid;
};

// The column of the model whose horizontal header names it (Qt::UserRole); -1 when none does.
int ModelColumnByName(const QAbstractItemModel& model, const QString& name);

// The dialog's combination frame; null before InitCombineFrame made it or without an archive.
TFrameCombineGrid* FormDBEditCombineFrame(TFormDBEdit& form);

// The version menu as it opens: the main window's version commands (those it has) in their
// order with separators, and the help item; DocVersEnableActions has run.
QMenu* PopupMenuDocVer(TFormDBEdit& form);

}  // namespace zv
