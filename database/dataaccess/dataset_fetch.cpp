#include "database/dataaccess/dataset.h"

#include <algorithm>

#include "database/dataaccess/dataset_private.h"
#include "foundation/exceptions.h"

namespace zv {

// ---------------------------------------------------------------- fetching

// Receives the rows of the select into the dataset's store.
class TDataSet::Sink final : public da::TRowSink {
public:
    Sink(Private& d, int max) : m_d(d), m_max(max) {}

    void setColumns(std::vector<da::TColumnDesc> columns) override
    {
        m_got = true;
        m_d.setupFields(std::move(columns));
    }
    bool deferColumn(int column) const override
    {
        return m_d.hasDeferred && column < m_d.dataCols && deferred(column);
    }
    da::TRowStore& beginRow() override
    {
        m_d.rows.beginRow();
        return m_d.rows;
    }
    bool rowDone() override
    {
        m_d.rows.appendRow();
        if (m_d.skipHeldKeys)
            m_d.keepFetchedRow();
        return m_max <= 0 || m_d.rows.count() + m_d.freedVisible < m_max;
    }
    bool got() const { return m_got; }

private:
    bool deferred(int column) const
    {
        const TField& f = *m_d.fields[static_cast<size_t>(column)];
        return (IsMemoType(f.DataType()) || IsBlobType(f.DataType())) && !f.m_originTable.isEmpty();
    }

    Private& m_d;
    int m_max;
    bool m_got = false;
};

void TDataSet::Private::setupFields(std::vector<da::TColumnDesc> columns)
{
    // A refresh with the same columns keeps the field objects, so references stay valid.
    bool same = fields.size() == columns.size() + calcDefs.size();
    for (size_t c = 0; same && c < columns.size(); ++c)
        same = fields[c]->FieldName() == columns[c].name && fields[c]->DataType() == columns[c].type;
    if (!same) {
        fields.clear();
        int i = 0;
        for (const auto& c : columns)
            fields.push_back(std::make_unique<TField>(&q, i++, c.name, c.type, c.size, fkData));
        for (const CalcDef& cd : calcDefs)
            fields.push_back(std::make_unique<TField>(&q, i++, cd.name, cd.type, cd.size, fkCalculated));
    }
    hasDeferred = false;
    for (size_t c = 0; c < columns.size(); ++c) {
        TField& f = *fields[c];
        f.m_size = columns[c].size;
        f.m_required = columns[c].required;
        f.m_key = columns[c].primaryKey;
        f.m_autoInc = columns[c].autoInc || columns[c].type == ftAutoInc;
        f.m_originTable = columns[c].table;
        f.m_originColumn = columns[c].origin;
        if (!fetch.Blobs && (IsMemoType(columns[c].type) || IsBlobType(columns[c].type)) && !columns[c].table.isEmpty())
            hasDeferred = true;
    }
    dataCols = static_cast<int>(columns.size());
    cols = static_cast<int>(fields.size());
    rows.reset(cols);
    view.clear();
    freedVisible = 0;
}

void TDataSet::Private::checkOptions() const
{
    auto refuse = [this](const char* option) {
        throw EDeveloperError(LoadResString(rsDaOptionRefused).arg(QString::fromLatin1(option), name));
    };
    if (fetch.RowsetSize < 1)
        refuse("FetchOptions.RowsetSize");
    if (fetch.Mode == fmExactRecsMax && fetch.RecsMax < 0)
        refuse("FetchOptions.Mode = fmExactRecsMax ohne RecsMax");
    if (fetch.Unidirectional && fetch.Mode != fmOnDemand)
        refuse("FetchOptions.Unidirectional ohne fmOnDemand");
    if (fetch.Unidirectional && filtered && !filterText.trimmed().isEmpty())
        refuse("FetchOptions.Unidirectional mit Filter");
    // cmFetched already counts the fetched rows that pass the filter, as the callers expect;
    // a mode that counted them differently has no counting of its own here.
    if (fetch.RecordCountMode == cmVisible)
        refuse("FetchOptions.RecordCountMode = cmVisible");
    // Optimistic locking is the update mode's comparison of the read values, not a lock mode.
    const TFDLockMode lockMode = update.LockMode.value_or(connection->UpdateOptions().LockMode);
    if (lockMode == lmOptimistic)
        refuse("UpdateOptions.LockMode = lmOptimistic");
    // A lock that fails at once instead of waiting: SQLite's write lock waits for the busy
    // time-out and Firebird's WITH LOCK for the transaction's wait mode, neither of which a
    // dataset can switch off for its own lock.
    const TFDEngine engine = connection->Engine();
    if (lockMode == lmPessimistic && !update.LockWait.value_or(connection->UpdateOptions().LockWait) &&
        (engine == TFDEngine::SQLite || engine == TFDEngine::Firebird))
        refuse("UpdateOptions.LockWait = False");
}

void TDataSet::Private::checkExactCount()
{
    if (fetch.Mode != fmExactRecsMax || rows.count() == fetch.RecsMax)
        return;
    const int got = rows.count();
    q.Close();
    cursor.reset();
    rows.clear();
    fields.clear();
    q.raise(LoadResString(rsDaExactRecsMax).arg(name).arg(got).arg(fetch.RecsMax));
}

void TDataSet::Private::openRows(bool withRows)
{
    if (!connection)
        q.raise(LoadResString(rsDaNoConnection).arg(name));
    if (!connection->Connected())
        connection->Open();
    cursor.reset();
    totalCount = -1;
    skipHeldKeys = false;
    heldKeys.clear();
    ++generation;
    // An exact count is checked with one row more than it allows.
    Sink sink(*this, fetch.Mode == fmExactRecsMax ? fetch.RecsMax + 1 : fetch.RecsMax);
    const auto params = [this](const QString& n) { return q.paramValue(n); };
    if (withRows && fetch.Mode == fmOnDemand) {
        cursor = connection->OpenCursor(q.selectSql(), params, sink);
        if (!sink.got())
            q.raise(LoadResString(rsDaNoResult).arg(name));
        rowsPending = false;
        updateInfo.reset();
        if (cursor && !cursor->fetch(fetch.RowsetSize, sink))
            cursor.reset();
        if (fetch.RecsMax > 0 && rows.count() >= fetch.RecsMax)
            cursor.reset();
        afterRowsAppended(0);
        return;
    }
    if (withRows) {
        connection->Execute(q.selectSql(), params, &sink);
    } else {
        // The field list only: the first row is read and dropped.
        struct ColumnsOnly final : da::TRowSink {
            explicit ColumnsOnly(Sink& s) : inner(s) {}
            void setColumns(std::vector<da::TColumnDesc> c) override
            {
                store.reset(static_cast<int>(c.size()));
                inner.setColumns(std::move(c));
            }
            da::TRowStore& beginRow() override
            {
                store.beginRow();
                return store;
            }
            bool rowDone() override { return false; }
            Sink& inner;
            da::TRowStore store;
        } columnsOnly(sink);
        connection->Execute(q.selectSql(), params, &columnsOnly);
    }
    if (!sink.got())
        q.raise(LoadResString(rsDaNoResult).arg(name));
    rowsPending = !withRows;
    updateInfo.reset();
    afterRowsAppended(0);
}

// Calculated fields of the rows from firstPos on.
void TDataSet::Private::afterRowsAppended(int firstPos)
{
    if (q.OnCalcFields && !calcDefs.empty())
        for (int p = firstPos; p < rows.count(); ++p)
            calcRow(p);
}

QString TDataSet::Private::keyText(int pos) const
{
    QString text;
    for (int k : updateInfo->keys) {
        const da::TCellView v = rows.cell(pos, k);
        // NULL and an empty text differ; GUIDs compare without case.
        text += v.isNull() ? QStringLiteral("\x1e") : fields[static_cast<size_t>(k)]->DataType() == ftGuid
                                                          ? v.toVariant().toString().toUpper()
                                                          : v.toVariant().toString();
        text += u'\x1f';
    }
    return text;
}

void TDataSet::Private::rowPosted(int pos)
{
    if (!moreRows() || !updateInfo || updateInfo->keys.empty())
        return;
    if (!skipHeldKeys) {
        heldKeys.reserve(rows.count());
        for (int p = 0; p < rows.count(); ++p)
            heldKeys.insert(keyText(p));
        skipHeldKeys = true;
    }
    heldKeys.insert(keyText(pos));
}

bool TDataSet::Private::keepFetchedRow()
{
    const int last = rows.count() - 1;
    const QString key = keyText(last);
    if (heldKeys.contains(key)) {
        rows.removeRow(last);
        return false;
    }
    heldKeys.insert(key);
    return true;
}

int TDataSet::Private::fetchRowSet(bool all)
{
    if (!cursor)
        return 0;
    if (fetch.Unidirectional)
        freePassedRows();
    const int firstPos = rows.count();
    const int visibleBefore = viewCount();
    // The new rows show only once views have been told of them (below).
    if (!filteredView)
        shownRows = visibleBefore;
    int added = 0;
    // Tells views of the rows read (also of those read before an error) and shows them.
    const auto show = [&] {
        std::vector<int> passing;
        if (filteredView) {
            for (int p = firstPos; p < rows.count(); ++p)
                if (passes(p))
                    passing.push_back(p);
        }
        added = filteredView ? static_cast<int>(passing.size()) : rows.count() - firstPos;
        if (added == 0) {
            shownRows = -1;
            return;
        }
        // While a record is inserted the new rows come before an appended record, which stays
        // the last row, and after the extra row of a record inserted among the rows.
        const bool inserting = state == dsInsert;
        const int at = inserting && insertAt < visibleBefore ? visibleBefore + 1 : visibleBefore;
        notifyRowsAboutToBeInserted(at, added);
        shownRows = -1;
        view.insert(view.end(), passing.begin(), passing.end());
        if (inserting && insertAt >= visibleBefore)
            insertAt += added;
        notifyRowsInserted(at, added);
    };
    try {
        Sink sink(*this, fetch.RecsMax);
        // The sink sets the columns only when a cursor opens; here rows only.
        bool more = cursor->fetch(all ? 0 : fetch.RowsetSize, sink);
        if (fetch.RecsMax > 0 && rows.count() + freedVisible >= fetch.RecsMax)
            more = false;
        if (!more)
            cursor.reset();
        afterRowsAppended(firstPos);
    } catch (...) {
        show();
        throw;
    }
    show();
    // The current row was the last one: there is a next one now.
    if (added > 0 && cur >= 0 && eof && state == dsBrowse)
        eof = false;
    return added;
}

void TDataSet::Private::freePassedRows()
{
    const int pos = curPos();
    if (pos <= 0)
        return;
    int visibleFreed = 0;
    if (filteredView) {
        auto firstKept = std::lower_bound(view.begin(), view.end(), pos);
        visibleFreed = static_cast<int>(firstKept - view.begin());
        view.erase(view.begin(), firstKept);
        for (int& v : view)
            v -= pos;
    } else {
        visibleFreed = pos;
    }
    rows.freeBefore(pos);
    freedVisible += visibleFreed;
    cur -= visibleFreed;
    // A record being edited or inserted keeps its place: the edited row is the current one,
    // kept; the new row stands at or after it.
    if (editPos >= 0)
        editPos -= pos;
    if (state == dsInsert)
        insertAt = std::max(0, insertAt - visibleFreed);
    if (visibleFreed > 0) {
        // Views show the rows still held.
        notify(TDataLink::Event::DataSetChanged);
    }
}

bool TDataSet::Private::fetchUpTo(int viewIndex)
{
    while (viewIndex >= viewCount() && moreRows())
        fetchRowSet(false);
    return viewIndex < viewCount();
}

void TDataSet::Private::fetchRest()
{
    if (fetch.Unidirectional) {
        // Row set by row set, each passed at once: one row set stays in memory.
        while (moreRows()) {
            fetchRowSet(false);
            cur = viewCount() - 1;
        }
        return;
    }
    fetchRowSet(true);
}

bool TDataSet::Private::passes(int pos)
{
    if (!filter)
        return true;
    resolveRow(pos);
    const std::vector<QVariant> values = rows.values(pos);
    return filter->Matches(values.data());
}

void TDataSet::Private::buildView()
{
    view.clear();
    filteredView = filter != nullptr;
    if (filteredView) {
        view.reserve(static_cast<size_t>(rows.count()));
        for (int p = 0; p < rows.count(); ++p)
            if (passes(p))
                view.push_back(p);
        // A filter on an on-demand dataset shows at least one row when the result has one. The
        // reset below tells views of these rows.
        const bool pending = pendingNotify;
        ++controlsDisabled;
        try {
            while (view.empty() && moreRows())
                fetchRowSet(false);
        } catch (...) {
            --controlsDisabled;
            pendingNotify = pending;
            throw;
        }
        --controlsDisabled;
        pendingNotify = pending;
    }
    cur = viewCount() == 0 ? -1 : 0;
    bof = true;
    eof = viewCount() == 0;
    notify(TDataLink::Event::DataSetChanged);
}

int TDataSet::Private::viewIndexOf(int pos) const
{
    if (pos < 0)
        return -1;
    if (!filteredView)
        return pos < rows.count() ? pos : -1;
    const auto it = std::lower_bound(view.begin(), view.end(), pos);
    return it != view.end() && *it == pos ? static_cast<int>(it - view.begin()) : -1;
}

int TDataSet::Private::viewInserted(int pos)
{
    if (!filteredView)
        return pos;
    auto it = std::lower_bound(view.begin(), view.end(), pos);
    for (auto j = it; j != view.end(); ++j)
        ++*j;
    if (!passes(pos))
        return -1;
    it = view.insert(it, pos);
    return static_cast<int>(it - view.begin());
}

void TDataSet::Private::viewRemoved(int pos)
{
    if (!filteredView)
        return;
    auto it = std::lower_bound(view.begin(), view.end(), pos);
    if (it != view.end() && *it == pos)
        it = view.erase(it);
    for (auto j = it; j != view.end(); ++j)
        --*j;
}

std::vector<TFilterExpression::Column> TDataSet::Private::filterColumns() const
{
    std::vector<TFilterExpression::Column> out;
    for (const auto& f : fields)
        out.push_back({f->FieldName(), f->DataType()});
    return out;
}

}  // namespace zv
