#pragma once

// The private parts of TDataSet, shared by the files that implement it (dataset.cpp: opening,
// navigation, bookmarks, Locate, filter and links; dataset_fetch.cpp: reading rows into the
// store, row sets of on-demand fetches and the visible rows; dataset_edit.cpp: editing and
// write-back; field.cpp: TField).

#include <memory>
#include <vector>

#include <QSet>
#include <QString>
#include <QVariant>

#include "database/dataaccess/dataset.h"
#include "database/dataaccess/engine_backend.h"
#include "database/dataaccess/filter_expression.h"
#include "database/dataaccess/row_store.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsDaFieldNotFound, "Feld \"%1\" nicht gefunden.");
ZV_RESTEXT(rsDaNotEditing, "Die Datenmenge \"%1\" ist nicht im Bearbeitungs- oder Einfügemodus.");
ZV_RESTEXT(rsDaFieldReadOnly, "Das Feld \"%1\" kann nicht geändert werden.");
ZV_RESTEXT(rsDaClosed, "Die Datenmenge \"%1\" ist geschlossen.");
ZV_RESTEXT(rsDaNoConnection, "Die Datenmenge \"%1\" hat keine Datenbankverbindung.");
ZV_RESTEXT(rsDaNoResult, "Der SQL-Befehl der Datenmenge \"%1\" liefert keine Datensätze.");
ZV_RESTEXT(rsDaEmpty, "Die Datenmenge \"%1\" enthält keine Datensätze.");
ZV_RESTEXT(rsDaReadOnly, "Die Datenmenge \"%1\" kann nicht geändert werden.");
ZV_RESTEXT(rsDaNotUpdatable,
           "Die Datenmenge \"%1\" kann nicht gespeichert werden: die Tabelle zum Schreiben ist nicht bekannt.");
ZV_RESTEXT(rsDaValueTooLong, "Der Wert des Feldes \"%1\" ist zu lang (%2 Zeichen, erlaubt sind %3).");
ZV_RESTEXT(rsDaRecordChanged,
           "Der Datensatz in Tabelle \"%1\" wurde seit dem Lesen von einem anderen Benutzer geändert oder "
           "gelöscht. Ihre Änderungen wurden nicht gespeichert.");
ZV_RESTEXT(rsDaRecordGone, "Der Datensatz in Tabelle \"%1\" ist nicht mehr vorhanden.");
ZV_RESTEXT(rsDaLockFailed, "Der Datensatz in Tabelle \"%1\" ist von einem anderen Benutzer gesperrt: %2");
ZV_RESTEXT(rsDaBookmark, "Der gemerkte Datensatz ist nicht mehr vorhanden.");
ZV_RESTEXT(rsDaCalcWhileOpen, "Berechnete Felder können nur bei geschlossener Datenmenge hinzugefügt werden.");
ZV_RESTEXT(rsDaLocateValues, "Locate: die Anzahl der Werte passt nicht zu den Feldern \"%1\".");
ZV_RESTEXT(rsDaUnidirectional, "Entwickler: die Datenmenge \"%1\" liest nur vorwärts (Unidirectional) und kann nicht "
                               "zurückgehen.");
ZV_RESTEXT(rsDaOptionRefused, "Entwickler: die Option %1 der Datenmenge \"%2\" wird nicht unterstützt.");
ZV_RESTEXT(rsDaKeyFieldUnknown, "Entwickler: das Schlüsselfeld \"%1\" (UpdateOptions.KeyFields) gibt es in der "
                                "Datenmenge \"%2\" nicht.");
ZV_RESTEXT(rsDaExactRecsMax, "Die Datenmenge \"%1\" liefert %2 Datensätze statt genau %3.");

// Where a dataset writes its rows: the table, the base column of each field, the key.
struct TDataSetUpdateInfo {
    QString table;
    std::vector<QString> column;  // per field: base column, empty when not written
    std::vector<int> keys;
    int autoInc = -1;
};

struct TDataSet::Private {
    explicit Private(TDataSet& owner);

    TDataSet& q;  // the dataset these parts belong to
    // Who made a bookmark, and when: the dataset (a number no other dataset of the process
    // has), its open and its fetch generation.
    const quint64 identity;
    quint64 openNo = 0;
    quint64 generation = 0;

    QString name;
    TFDConnection* connection = nullptr;
    TFDFetchOptions fetch;
    TFDDataSetUpdateOptions update;
    TDataSetState state = dsInactive;

    std::vector<std::unique_ptr<TField>> fields;
    struct CalcDef {
        QString name;
        TFieldType type;
        int size;
    };
    std::vector<CalcDef> calcDefs;
    int dataCols = 0;
    int cols = 0;
    bool hasDeferred = false;

    // The fetched rows, and which of them are visible: with a filter the store positions of
    // the rows that pass; without one every row, and `view` stays empty.
    da::TRowStore rows;
    bool filteredView = false;
    std::vector<int> view;
    int cur = -1;  // view index of the current row
    // Without a filter: while a row set is read, the rows shown (the ones before it), so that
    // views are told of the new rows before they show; -1 otherwise.
    int shownRows = -1;
    bool bof = true;
    bool eof = true;
    bool rowsPending = false;  // a manual open left the rows out
    // An on-demand fetch that has rows left; null once the result has ended.
    std::unique_ptr<da::TEngineCursor> cursor;
    // Visible rows a unidirectional dataset has freed (RecNo counts on from them).
    int freedVisible = 0;
    // The count of the whole result from the server (cmTotal), -1 until asked.
    mutable qint64 totalCount = -1;
    // Once the dataset has posted a row while its cursor has rows left, the cursor may read
    // that row again (it sorts after the rows read) or a row read before (a posted row moved
    // the rows after it on): from then on the keys of the rows held are kept here, and a
    // fetched row whose key is among them is dropped. Off for a dataset without key fields.
    bool skipHeldKeys = false;
    QSet<QString> heldKeys;

    // The record being edited or inserted.
    std::vector<QVariant> buf;
    std::vector<char> changed;
    int editPos = -1;  // store position of the row being edited
    int insertAt = 0;  // view index where the new row shows
    std::vector<QVariant>* calcTarget = nullptr;
    bool lockHeld = false;

    QString filterText;
    bool filtered = false;
    std::unique_ptr<TFilterExpression> filter;

    int controlsDisabled = 0;
    bool pendingNotify = false;
    std::vector<TDataLink*> links;
    std::unique_ptr<TDataSetUpdateInfo> updateInfo;

    // ---- rows and the view (dataset.cpp) ----
    int viewCount() const
    {
        return filteredView ? static_cast<int>(view.size()) : shownRows >= 0 ? shownRows : rows.count();
    }
    int posOf(int viewIndex) const { return filteredView ? view[static_cast<size_t>(viewIndex)] : viewIndex; }
    // The view index of a store position; -1 when the row is not visible.
    int viewIndexOf(int pos) const;
    // Store position of the current row; -1 when there is none.
    int curPos() const { return cur >= 0 && cur < viewCount() ? posOf(cur) : -1; }
    bool passes(int pos);
    // Rebuilds the view from the rows after a filter change or a fetch.
    void buildView();
    // Shifts the view for a row inserted at store position pos; returns its view index or -1.
    int viewInserted(int pos);
    void viewRemoved(int pos);
    // Reads the next row set (all remaining rows when all); returns the visible rows added.
    int fetchRowSet(bool all);
    // Fetches row sets until the view has more than `viewIndex` rows or the result ended.
    bool fetchUpTo(int viewIndex);
    // Fetches the rest of an on-demand result.
    void fetchRest();
    bool moreRows() const { return cursor != nullptr; }
    void afterRowsAppended(int firstPos);
    // The key of a row as one text (held keys).
    QString keyText(int pos) const;
    // A row was posted at store position pos; see skipHeldKeys.
    void rowPosted(int pos);
    // Drops the row just fetched to the end of the store when its key is held; false then.
    bool keepFetchedRow();
    void freePassedRows();
    // The view index of the first row whose fields have the wanted values, fetching on while
    // the dataset has rows left; -1 when none.
    int find(const std::vector<int>& fieldIndexes, const std::vector<QVariant>& wanted, TLocateOptions options);
    int findBookmark(const TBookmark& bookmark);
    void moveTo(int viewIndex);
    // Opens the select: the columns, and the rows as the fetch mode says.
    void openRows(bool withRows);
    void setupFields(std::vector<da::TColumnDesc> columns);
    void checkOptions() const;
    // Closes the dataset and raises when fmExactRecsMax got another number of rows.
    void checkExactCount();
    std::vector<TFilterExpression::Column> filterColumns() const;
    void closeCursor() { cursor.reset(); }

    // ---- values ----
    void resolve(int pos, int index);
    void resolveRow(int pos);
    void calcRow(int pos);
    std::vector<QVariant> keyValuesOf(int pos);

    // ---- links ----
    template <class F>
    void tellLinks(F&& tell);
    void notify(TDataLink::Event event, TField* field = nullptr);
    void notifyRowsAboutToBeInserted(int row, int count);
    void notifyRowsInserted(int row, int count);
    void notifyRowAboutToBeRemoved(int row);
    void notifyRowRemoved(int row);
    void notifyRowChanged(int row);
    void setState(TDataSetState state);
    void doBeforeScroll();
    void doAfterScroll();

    // ---- write-back (dataset_edit.cpp) ----
    const TDataSetUpdateInfo& updateInfoFor();
    QString whereClause(std::vector<QVariant>& values, const std::vector<QVariant>& row, bool allChanged,
                        bool keyOnly = false);
    void writeRecord();
    void releaseLock(bool commit);
    void beginNewRecord(bool append);
    void lockRecord(int pos);
};

// A statement's values by marker name ":zvp<n>" for the statements write-back builds.
inline QVariant BoundValue(const std::vector<QVariant>& values, const QString& name)
{
    return values[static_cast<size_t>(name.mid(3).toInt())];
}

}  // namespace zv
