#include "database/dataaccess/dataset.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <memory>
#include <typeinfo>

#include <cxxabi.h>

#include "database/dataaccess/dataset_private.h"
#include "foundation/exceptions.h"

namespace zv {

namespace {

quint64 newIdentity()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

// The object's own class without its namespaces, "TFDQueryDocument" for zv::TFDQueryDocument.
QString ownClassName(const std::type_info& type)
{
    int status = -1;
    const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                           std::free);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
    if (name.contains(QLatin1Char('<')))
        return name;
    const qsizetype scope = name.lastIndexOf(QStringLiteral("::"));
    return scope < 0 ? name : name.mid(scope + 2);
}

}  // namespace

TDataSet::Private::Private(TDataSet& owner) : q(owner), identity(newIdentity()) {}

// ---------------------------------------------------------------- TDataSet

TDataSet::TDataSet() : d(std::make_unique<Private>(*this)) {}

TDataSet::~TDataSet()
{
    // Views drop their pointer before anything of the dataset goes.
    for (TDataLink* link : std::vector<TDataLink*>(d->links))
        link->dataSetDestroyed();
    d->links.clear();
    d->cursor.reset();
    if (d->connection) {
        try {
            if (d->lockHeld)
                d->releaseLock(false);
        } catch (...) {
        }
        // Last, so that nothing the links or the lock did can publish this dataset again.
        da::RegistryRemoveDataSet(d->connection, this);
        d->connection->UnregisterDataSet(this);
    }
}

const QString& TDataSet::Name() const
{
    return d->name;
}

void TDataSet::SetName(const QString& name)
{
    d->name = name;
}

TFDConnection* TDataSet::Connection() const
{
    return d->connection;
}

TFDFetchOptions& TDataSet::FetchOptions()
{
    return d->fetch;
}

TFDDataSetUpdateOptions& TDataSet::UpdateOptions()
{
    return d->update;
}

const TFDDataSetUpdateOptions& TDataSet::UpdateOptions() const
{
    return d->update;
}

bool TDataSet::Active() const
{
    return d->state != dsInactive;
}

TDataSetState TDataSet::State() const
{
    return d->state;
}

bool TDataSet::Eof() const
{
    return d->eof;
}

bool TDataSet::Bof() const
{
    return d->bof;
}

bool TDataSet::IsEmpty() const
{
    return d->viewCount() == 0 && d->state != dsInsert;
}

void TDataSet::raise(const QString& message) const
{
    throw EDatabaseError(message);
}

void TDataSet::checkActive() const
{
    if (d->state == dsInactive)
        raise(LoadResString(rsDaClosed).arg(d->name));
}

void TDataSet::SetConnection(TFDConnection* connection)
{
    if (connection == d->connection)
        return;
    Close();
    // The new connection checks the thread before anything changes here.
    if (connection)
        connection->RegisterDataSet(this);
    if (d->connection) {
        da::RegistryRemoveDataSet(d->connection, this);
        d->connection->UnregisterDataSet(this);
    }
    d->connection = connection;
    publishRecord();
}

void TDataSet::connectionClosing()
{
    Close();
    d->cursor.reset();
}

void TDataSet::connectionDestroyed()
{
    d->cursor.reset();
    d->connection = nullptr;
    d->rows.clear();
    d->view.clear();
    d->fields.clear();
    d->lockHeld = false;
    const bool wasActive = Active();
    d->state = dsInactive;
    d->cur = -1;
    d->bof = d->eof = true;
    if (wasActive)
        d->notify(TDataLink::Event::ActiveChanged);
}

TUpdateMode TDataSet::EffectiveUpdateMode() const
{
    if (d->update.UpdateMode)
        return *d->update.UpdateMode;
    return d->connection ? d->connection->UpdateOptions().UpdateMode : upWhereKeyOnly;
}

QVariant TDataSet::paramValue(const QString&) const
{
    return {};
}

void TDataSet::Open()
{
    if (Active())
        return;
    if (!d->connection)
        raise(LoadResString(rsDaNoConnection).arg(d->name));
    d->checkOptions();
    if (BeforeOpen)
        BeforeOpen(*this);
    d->openRows(d->fetch.Mode != fmManual);
    std::unique_ptr<TFilterExpression> filter;
    if (d->filtered && !d->filterText.trimmed().isEmpty()) {
        try {
            filter = TFilterExpression::Parse(d->filterText, d->filterColumns());
        } catch (...) {
            d->cursor.reset();
            d->rows.clear();
            d->fields.clear();
            throw;
        }
    }
    d->checkExactCount();
    if (!d->update.KeyFields.isEmpty()) {
        // Key fields named by the options must exist: checked now, not at the first write.
        try {
            d->updateInfoFor();
        } catch (...) {
            d->cursor.reset();
            d->rows.clear();
            d->fields.clear();
            d->updateInfo.reset();
            throw;
        }
    }
    d->filter = std::move(filter);
    ++d->openNo;
    d->state = dsBrowse;
    d->buildView();
    d->notify(TDataLink::Event::ActiveChanged);
    publishRecord();
    if (AfterOpen)
        AfterOpen(*this);
    d->doAfterScroll();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    if (d->state == dsEdit || d->state == dsInsert)
        Cancel();
    if (BeforeClose)
        BeforeClose(*this);
    if (d->lockHeld)
        d->releaseLock(false);
    d->cursor.reset();
    d->view.clear();
    d->filteredView = false;
    d->rows.clear();
    d->fields.clear();
    d->filter.reset();
    d->updateInfo.reset();
    d->cur = -1;
    d->bof = d->eof = true;
    d->state = dsInactive;
    d->notify(TDataLink::Event::ActiveChanged);
    publishRecord();
    if (AfterClose)
        AfterClose(*this);
}

void TDataSet::publishRecord() const
{
    if (!d->connection)
        return;
    TDataSetSnapshot snapshot;
    snapshot.active = Active();
    snapshot.className = ownClassName(typeid(*this));
    if (const auto* table = dynamic_cast<const TFDTable*>(this)) {
        snapshot.kind = TDataSetSnapshot::Table;
        snapshot.tableName = table->TableName();
    } else if (const auto* query = dynamic_cast<const TFDQuery*>(this)) {
        snapshot.kind = TDataSetSnapshot::Query;
        snapshot.sql = query->SQL();
    }
    da::RegistryPublishDataSet(d->connection, this, std::move(snapshot));
}

void TDataSet::FetchAll()
{
    checkActive();
    if (d->moreRows()) {
        CheckBrowseMode();
        d->fetchRest();
        return;
    }
    if (!d->rowsPending)
        return;
    CheckBrowseMode();
    d->openRows(true);
    d->buildView();
}

bool TDataSet::CanFetchMore() const
{
    return Active() && d->moreRows();
}

int TDataSet::FetchMore()
{
    checkActive();
    int added = 0;
    while (added == 0 && d->moreRows())
        added += d->fetchRowSet(false);
    return added;
}

void TDataSet::Refresh()
{
    checkActive();
    CheckBrowseMode();
    // The fetch builds the update information anew: the key's fields are copied.
    const std::vector<int> keyFields = d->updateInfoFor().keys;
    const int pos = d->curPos();
    // The key to return to is copied out of the rows before they go.
    std::vector<QVariant> key = pos >= 0 ? d->keyValuesOf(pos) : std::vector<QVariant>();
    const int recNo = RecNo();
    DisableControls();
    try {
        d->openRows(true);
        d->checkExactCount();
        d->buildView();
        int found = -1;
        if (!key.empty())
            found = d->find(keyFields, key, {});
        if (found >= 0)
            d->moveTo(found);
        else if (key.empty() && recNo > 0 && d->fetchUpTo(recNo - 1))
            d->moveTo(recNo - 1);
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

std::vector<QVariant> TDataSet::Private::keyValuesOf(int pos)
{
    std::vector<QVariant> key;
    const TDataSetUpdateInfo& ui = updateInfoFor();
    for (int k : ui.keys)
        key.push_back(rows.value(pos, k));
    return key;
}

// ---------------------------------------------------------------- fields

int TDataSet::FieldCount() const
{
    return static_cast<int>(d->fields.size());
}

TField& TDataSet::Fields(int index)
{
    return *d->fields[static_cast<size_t>(index)];
}

TField& TDataSet::FieldByName(const QString& name)
{
    if (TField* f = FindField(name))
        return *f;
    throw EDatabaseError(LoadResString(rsDaFieldNotFound).arg(name));
}

TField* TDataSet::FindField(const QString& name)
{
    for (auto& f : d->fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

QStringList TDataSet::FieldNames() const
{
    QStringList out;
    for (const auto& f : d->fields)
        out << f->FieldName();
    return out;
}

void TDataSet::AddCalcField(const QString& name, TFieldType type, int size)
{
    if (Active())
        raise(LoadResString(rsDaCalcWhileOpen));
    d->calcDefs.push_back({name, type, size});
}

da::TCellView TDataSet::currentCell(int index) const
{
    if (d->calcTarget)
        return da::CellViewOf((*d->calcTarget)[static_cast<size_t>(index)]);
    if (d->state == dsEdit || d->state == dsInsert)
        return da::CellViewOf(d->buf[static_cast<size_t>(index)]);
    const int pos = d->curPos();
    if (pos < 0)
        return {};
    da::TCellView v = d->rows.cell(pos, index);
    if (v.kind == da::TCellKind::Deferred) {
        d->resolve(pos, index);
        v = d->rows.cell(pos, index);
    }
    return v;
}

// Reads a memo or blob value that the fetch left out, by the row's key.
void TDataSet::Private::resolve(int pos, int index)
{
    const TDataSetUpdateInfo& ui = updateInfoFor();
    if (ui.table.isEmpty() || ui.keys.empty() || ui.column[static_cast<size_t>(index)].isEmpty()) {
        rows.replaceValue(pos, index, QVariant());
        return;
    }
    std::vector<QVariant> values;
    const QString where = whereClause(values, rows.values(pos), false, true);
    da::TFirstRowSink sink;
    connection->Execute(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                            .arg(ui.column[static_cast<size_t>(index)], ui.table, where),
                        [&values](const QString& n) { return BoundValue(values, n); }, &sink);
    rows.replaceValue(pos, index, da::StoredValue(sink.first(), fields[static_cast<size_t>(index)]->DataType()));
}

void TDataSet::Private::resolveRow(int pos)
{
    if (!hasDeferred)
        return;
    for (int c = 0; c < dataCols; ++c)
        if (rows.cell(pos, c).kind == da::TCellKind::Deferred)
            resolve(pos, c);
}

void TDataSet::Private::calcRow(int pos)
{
    if (!q.OnCalcFields || calcDefs.empty())
        return;
    std::vector<QVariant> target = rows.values(pos);
    std::vector<QVariant>* saved = calcTarget;
    calcTarget = &target;
    try {
        q.OnCalcFields(q);
    } catch (...) {
        calcTarget = saved;
        throw;
    }
    calcTarget = saved;
    rows.replaceRow(pos, target);
}

int TDataSet::ViewRowCount() const
{
    if (!Active())
        return 0;
    return d->viewCount() + (d->state == dsInsert ? 1 : 0);
}

QVariant TDataSet::RowValue(int row, int fieldIndex) const
{
    return rowCell(row, fieldIndex).toVariant();
}

QString TDataSet::RowDisplayText(int row, int fieldIndex) const
{
    const da::TCellView v = rowCell(row, fieldIndex);
    return v.isNull() ? QString() : d->fields[static_cast<size_t>(fieldIndex)]->displayText(v);
}

da::TCellView TDataSet::rowCell(int row, int fieldIndex) const
{
    if (!Active() || fieldIndex < 0 || fieldIndex >= d->cols)
        return {};
    if ((d->state == dsEdit && row == d->cur) || (d->state == dsInsert && row == d->insertAt))
        return da::CellViewOf(d->buf[static_cast<size_t>(fieldIndex)]);
    if (d->state == dsInsert && row > d->insertAt)
        --row;
    if (row < 0 || row >= d->viewCount())
        return {};
    const int pos = d->posOf(row);
    const da::TCellView v = d->rows.cell(pos, fieldIndex);
    if (v.kind != da::TCellKind::Deferred)
        return v;
    d->resolve(pos, fieldIndex);
    return d->rows.cell(pos, fieldIndex);
}

QVariant TDataSet::oldValue(int index) const
{
    if (d->state == dsInsert)
        return {};
    if (d->state == dsEdit && d->editPos >= 0)
        return d->rows.value(d->editPos, index);
    return currentCell(index).toVariant();
}

void TDataSet::setFieldValue(TField& field, const QVariant& value)
{
    if (d->calcTarget && field.FieldKind() != fkData) {
        (*d->calcTarget)[static_cast<size_t>(field.m_index)] = value;
        return;
    }
    if (d->state != dsEdit && d->state != dsInsert)
        raise(LoadResString(rsDaNotEditing).arg(d->name));
    if (field.ReadOnly())
        raise(LoadResString(rsDaFieldReadOnly).arg(field.FieldName()));
    d->buf[static_cast<size_t>(field.m_index)] = value;
    d->changed[static_cast<size_t>(field.m_index)] = 1;
    d->notify(TDataLink::Event::RecordChanged, &field);
}

// ---------------------------------------------------------------- navigation

void TDataSet::Private::doBeforeScroll()
{
    if (q.BeforeScroll)
        q.BeforeScroll(q);
}

void TDataSet::Private::doAfterScroll()
{
    notify(TDataLink::Event::Scrolled);
    if (q.AfterScroll)
        q.AfterScroll(q);
}

void TDataSet::Private::moveTo(int viewIndex)
{
    doBeforeScroll();
    cur = viewIndex;
    bof = eof = false;
    doAfterScroll();
}

void TDataSet::First()
{
    checkActive();
    CheckBrowseMode();
    if (d->fetch.Unidirectional && d->freedVisible > 0)
        throw EDeveloperError(LoadResString(rsDaUnidirectional).arg(d->name));
    d->doBeforeScroll();
    d->cur = d->viewCount() == 0 ? -1 : 0;
    d->bof = true;
    d->eof = d->viewCount() == 0;
    d->doAfterScroll();
}

void TDataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    d->doBeforeScroll();
    d->fetchRest();
    d->cur = d->viewCount() - 1;
    d->eof = true;
    d->bof = d->viewCount() == 0;
    d->doAfterScroll();
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    if (distance < 0 && d->fetch.Unidirectional)
        throw EDeveloperError(LoadResString(rsDaUnidirectional).arg(d->name));
    if (distance == 0 || (distance > 0 && d->eof) || (distance < 0 && d->bof))
        return 0;
    d->doBeforeScroll();
    const int old = d->cur + d->freedVisible;
    // In 64 bits: a distance up to INT_MAX from any row must not wrap round.
    if (distance > 0)
        d->fetchUpTo(static_cast<int>(std::min<qint64>(qint64(d->cur) + distance, std::numeric_limits<int>::max())));
    // A unidirectional fetch may have freed rows before the current one.
    const qint64 target = qint64(d->cur) + distance;
    const int size = d->viewCount();
    if (target >= size) {
        d->cur = size - 1;
        d->eof = true;
        d->bof = size == 0;
    } else if (target < 0) {
        d->cur = size == 0 ? -1 : 0;
        d->bof = true;
        d->eof = size == 0;
    } else {
        d->cur = static_cast<int>(target);
        d->bof = d->eof = false;
    }
    d->doAfterScroll();
    return d->cur + d->freedVisible - old;
}

int TDataSet::RecordCount() const
{
    if (!Active())
        return 0;
    if (d->fetch.RecordCountMode == cmTotal && d->moreRows()) {
        if (d->filter) {
            d->fetchRest();
        } else {
            if (d->totalCount < 0) {
                da::TFirstRowSink count;
                d->connection->Execute(QStringLiteral("SELECT COUNT(*) FROM (\n%1\n) zvcount").arg(selectSql()),
                                       [this](const QString& n) { return paramValue(n); }, &count);
                d->totalCount = count.first().toLongLong();
            }
            qint64 total = d->totalCount;
            if (d->fetch.RecsMax > 0)
                total = std::min<qint64>(total, d->fetch.RecsMax);
            return static_cast<int>(total);
        }
    }
    return d->viewCount() + d->freedVisible;
}

int TDataSet::RecNo() const
{
    if (d->state == dsInsert)
        return d->insertAt + 1 + d->freedVisible;
    return d->cur < 0 ? 0 : d->cur + 1 + d->freedVisible;
}

void TDataSet::SetRecNo(int recNo)
{
    checkActive();
    CheckBrowseMode();
    const int index = recNo - 1 - d->freedVisible;
    if (d->fetch.Unidirectional && index < d->cur && recNo > 0)
        throw EDeveloperError(LoadResString(rsDaUnidirectional).arg(d->name));
    if (index < 0 || index == d->cur)
        return;
    if (!d->fetchUpTo(index))
        return;
    d->moveTo(index);
}

TBookmark TDataSet::GetBookmark() const
{
    const int pos = d->curPos();
    if (!Active() || pos < 0)
        return {};
    TBookmark b;
    b.DataSet = d->identity;
    b.Open = d->openNo;
    b.Generation = d->generation;
    b.Serial = d->rows.serialOf(pos);
    for (const QVariant& v : d->keyValuesOf(pos))
        b.Key << v;
    return b;
}

int TDataSet::Private::findBookmark(const TBookmark& b)
{
    if (state == dsInactive || b.IsNull() || b.DataSet != identity || b.Open != openNo)
        return -1;
    if (b.Generation == generation)
        return viewIndexOf(rows.rowOfSerial(b.Serial));
    // An older generation: only the key finds the row again.
    const TDataSetUpdateInfo& ui = updateInfoFor();
    if (b.Key.isEmpty() || ui.keys.size() != static_cast<size_t>(b.Key.size()))
        return -1;
    return find(ui.keys, std::vector<QVariant>(b.Key.begin(), b.Key.end()), {});
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const
{
    return d->findBookmark(bookmark) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    checkActive();
    CheckBrowseMode();
    const int i = d->findBookmark(bookmark);
    if (i < 0)
        raise(LoadResString(rsDaBookmark));
    if (d->fetch.Unidirectional && i < d->cur)
        throw EDeveloperError(LoadResString(rsDaUnidirectional).arg(d->name));
    d->moveTo(i);
}

int TDataSet::Private::find(const std::vector<int>& fieldIndexes, const std::vector<QVariant>& wanted,
                            TLocateOptions options)
{
    const bool ci = options.testFlag(loCaseInsensitive);
    const bool partial = options.testFlag(loPartialKey);
    auto matches = [&](int pos) {
        for (size_t k = 0; k < fieldIndexes.size(); ++k) {
            const int index = fieldIndexes[k];
            const TField& field = *fields[static_cast<size_t>(index)];
            if (rows.cell(pos, index).kind == da::TCellKind::Deferred)
                resolve(pos, index);
            const da::TCellView have = rows.cell(pos, index);
            const QVariant& want = wanted[k];
            if (want.isNull() || have.isNull()) {
                if (want.isNull() != have.isNull())
                    return false;
                continue;
            }
            if (have.kind == da::TCellKind::Text || want.typeId() == QMetaType::QString) {
                const QString w = want.typeId() == QMetaType::QDateTime ? field.DisplayTextOf(want) : want.toString();
                const Qt::CaseSensitivity cs = ci || field.DataType() == ftGuid ? Qt::CaseInsensitive : Qt::CaseSensitive;
                if (have.kind == da::TCellKind::Text) {
                    if (partial ? !have.text.startsWith(w, cs) : have.text.compare(w, cs) != 0)
                        return false;
                    continue;
                }
                const QString h = field.DisplayTextOf(have.toVariant());
                if (partial ? !h.startsWith(w, cs) : h.compare(w, cs) != 0)
                    return false;
                continue;
            }
            if (have.kind == da::TCellKind::Float || want.typeId() == QMetaType::Double) {
                if (have.toVariant().toDouble() != want.toDouble())
                    return false;
                continue;
            }
            if (have.toVariant() != want)
                return false;
        }
        return true;
    };
    for (int i = 0;; ++i) {
        if (i >= viewCount() && !fetchUpTo(i))
            return -1;
        if (matches(posOf(i)))
            return i;
    }
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    std::vector<int> indexes;
    for (const QString& n : keyFields.split(u';', Qt::SkipEmptyParts))
        indexes.push_back(FieldByName(n.trimmed()).m_index);
    QVariantList values;
    if (indexes.size() > 1 || keyValues.typeId() == QMetaType::QVariantList)
        values = keyValues.toList();
    else
        values << keyValues;
    if (values.size() != static_cast<qsizetype>(indexes.size()))
        raise(LoadResString(rsDaLocateValues).arg(keyFields));
    std::vector<QVariant> wanted;
    for (size_t k = 0; k < indexes.size(); ++k) {
        const TFieldType type = d->fields[static_cast<size_t>(indexes[k])]->DataType();
        wanted.push_back(IsStringType(type) || values[k].isNull() ? values[k] : da::StoredValue(values[k], type));
    }
    const int i = d->find(indexes, wanted, options);
    if (i < 0)
        return false;
    if (d->fetch.Unidirectional && i < d->cur)
        throw EDeveloperError(LoadResString(rsDaUnidirectional).arg(d->name));
    d->moveTo(i);
    return true;
}

// ---------------------------------------------------------------- filter and controls

QString TDataSet::Filter() const
{
    return d->filterText;
}

bool TDataSet::Filtered() const
{
    return d->filtered;
}

void TDataSet::SetFilter(const QString& text)
{
    if (text == d->filterText)
        return;
    d->filterText = text;
    if (d->filtered && Active())
        SetFiltered(true);
}

void TDataSet::SetFiltered(bool on)
{
    if (!Active()) {
        d->filtered = on;
        return;
    }
    CheckBrowseMode();
    std::unique_ptr<TFilterExpression> filter;
    if (on && !d->filterText.trimmed().isEmpty()) {
        if (d->fetch.Unidirectional)
            throw EDeveloperError(LoadResString(rsDaOptionRefused)
                                      .arg(QStringLiteral("FetchOptions.Unidirectional mit Filter"), d->name));
        filter = TFilterExpression::Parse(d->filterText, d->filterColumns());
    }
    d->filtered = on;
    d->filter = std::move(filter);
    d->buildView();
    d->doAfterScroll();
}

void TDataSet::DisableControls()
{
    ++d->controlsDisabled;
}

void TDataSet::EnableControls()
{
    if (d->controlsDisabled > 0 && --d->controlsDisabled == 0 && d->pendingNotify) {
        d->pendingNotify = false;
        d->notify(TDataLink::Event::DataSetChanged);
    }
}

bool TDataSet::ControlsDisabled() const
{
    return d->controlsDisabled > 0;
}

void TDataSet::AddDataLink(TDataLink* link)
{
    if (std::find(d->links.begin(), d->links.end(), link) == d->links.end())
        d->links.push_back(link);
}

void TDataSet::RemoveDataLink(TDataLink* link)
{
    std::erase(d->links, link);
}

template <class F>
void TDataSet::Private::tellLinks(F&& tell)
{
    if (links.empty())
        return;
    // While controls are disabled one whole-dataset event follows at EnableControls.
    if (controlsDisabled > 0) {
        pendingNotify = true;
        return;
    }
    for (TDataLink* link : std::vector<TDataLink*>(links))
        tell(*link);
}

void TDataSet::Private::notify(TDataLink::Event event, TField* field)
{
    tellLinks([&](TDataLink& link) {
        if (event == TDataLink::Event::RecordChanged)
            link.recordChanged(field);
        else
            link.dataEvent(event);
    });
}

void TDataSet::Private::notifyRowsAboutToBeInserted(int row, int count)
{
    tellLinks([&](TDataLink& link) { link.rowsAboutToBeInserted(row, count); });
}

void TDataSet::Private::notifyRowAboutToBeRemoved(int row)
{
    tellLinks([&](TDataLink& link) { link.rowAboutToBeRemoved(row); });
}

void TDataSet::Private::notifyRowsInserted(int row, int count)
{
    tellLinks([&](TDataLink& link) { link.rowsInserted(row, count); });
}

void TDataSet::Private::notifyRowRemoved(int row)
{
    tellLinks([&](TDataLink& link) { link.rowRemoved(row); });
}

void TDataSet::Private::notifyRowChanged(int row)
{
    tellLinks([&](TDataLink& link) { link.rowChanged(row); });
}

}  // namespace zv
