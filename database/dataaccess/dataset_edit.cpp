/*
 * Turns the dataset's in-memory edits into SQL statements and keeps the fetched rows in step with
 * the server. Edit and Insert fill a buffer and one changed flag per field; Post writes that
 * buffer first and copies it into the row store only once the server has accepted it. Every write
 * and re-read finds its row through updateInfoFor, which maps fields to columns of one table, and
 * whereClause, which builds the condition from the values as they were read. A lock taken by Edit
 * lives in its own transaction, which Post commits and Cancel rolls back. Bound values travel in
 * one vector whose indexes become the marker numbers, so text and values must be built in the same
 * order.
 */
#include "database/dataaccess/dataset.h"

#include <algorithm>

#include <QUuid>

#include "database/dataaccess/dataset_private.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "foundation/exceptions.h"

namespace zv {

namespace {

// Runs a write of the dataset; an engine error goes to the handler, which decides: fail (the
// error passes on), abort (EAbort) or retry (the write runs again).
template <typename Write>
void writeWithErrorEvent(TDataSet& dataSet, const TDataSet::TPostErrorEvent& onError, Write write)
{
    // There is no retry limit: the loop runs as long as the handler keeps answering daRetry. The
    // write must therefore build its statement and values afresh on each pass, as the callers'
    // lambdas do.
    for (;;) {
        try {
            write();
            return;
        } catch (EDatabaseError& e) {
            // daFail is preset, so without a handler, or with one that leaves the action alone,
            // the error passes on.
            TDataAction action = daFail;
            if (onError)
                onError(dataSet, e, action);
            if (action == daRetry)
                continue;
            if (action == daAbort)
                throw EAbort();
            // A bare throw passes on the same exception object, including what the handler may
            // have changed in it through its reference.
            throw;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- states

void TDataSet::Private::setState(TDataSetState s)
{
    // Links hear of real changes only. Cancel relies on this test when it puts dsInsert back
    // before its last call here.
    if (state == s)
        return;
    state = s;
    notify(TDataLink::Event::StateChanged);
}

void TDataSet::CheckBrowseMode()
{
    // A failed Post leaves by exception with the record still being edited, so a caller such as
    // beginNewRecord stops before it touches the buffer.
    checkActive();
    if (d->state == dsEdit || d->state == dsInsert)
        Post();
}

bool TDataSet::Modified() const
{
    if (d->state != dsEdit && d->state != dsInsert)
        return false;
    return std::find(d->changed.begin(), d->changed.end(), 1) != d->changed.end();
}

void TDataSet::Edit()
{
    checkActive();
    if (d->state == dsEdit || d->state == dsInsert)
        return;
    // With no row to edit, Edit becomes Insert. BeforeInsert and AfterInsert run then, not the
    // edit events, and the read-only check is the one in beginNewRecord.
    if (d->viewCount() == 0) {
        Insert();
        return;
    }
    if (d->update.ReadOnly)
        raise(LoadResString(rsDaReadOnly).arg(d->name));
    if (BeforeEdit)
        BeforeEdit(*this);
    // The position is taken after BeforeEdit, so a handler that moves the dataset decides which
    // row is edited.
    const int pos = d->curPos();
    d->lockRecord(pos);
    // The row is resolved before it is copied, so the buffer starts from the same values the store
    // holds afterwards.
    d->resolveRow(pos);
    d->editPos = pos;
    // The buffer is a copy. The row in the store keeps the values as read until Post, and the
    // WHERE of the UPDATE is built from them.
    d->buf = d->rows.values(pos);
    d->changed.assign(static_cast<size_t>(d->cols), 0);
    d->setState(dsEdit);
    if (AfterEdit)
        AfterEdit(*this);
}

// Locks the row on the server when the options ask for an immediate pessimistic lock.
void TDataSet::Private::lockRecord(int pos)
{
    // An option set on the dataset wins; an unset one falls back to the connection's value. The
    // lock point and LockWait are chosen in the same way.
    const TFDLockMode lockMode = update.LockMode.value_or(connection->UpdateOptions().LockMode);
    const TFDLockPoint lockPoint = update.LockPoint.value_or(connection->UpdateOptions().LockPoint);
    // A deferred pessimistic lock takes no step of its own: the row is locked by the UPDATE or
    // DELETE that writes it (SQLite's write lock, the server's row lock), held until the write's
    // transaction ends, and a row changed since it was read fails that write by its WHERE.
    if (lockMode != lmPessimistic || lockPoint != lpImmediate)
        return;
    const TDataSetUpdateInfo& ui = updateInfoFor();
    if (ui.table.isEmpty())
        q.raise(LoadResString(rsDaNotUpdatable).arg(name));
    const TFDEngine engine = connection->Engine();
    const bool wait = update.LockWait.value_or(connection->UpdateOptions().LockWait);
    try {
        // A transaction is begun, and lockHeld set, only when none is running. Inside a
        // transaction of the caller the lock belongs to that transaction, and releaseLock will
        // leave it alone.
        if (!connection->InTransaction()) {
            connection->BeginDataSetLock(engine == TFDEngine::SQLite ? xiSnapshot : connection->TxOptions().Isolation);
            lockHeld = true;
        }
        std::vector<QVariant> values;
        const QString where = whereClause(values, rows.values(pos), false);
        QString sql;
        // Each engine asks for a row lock in its own syntax. With the table docs, the key docid
        // and no waiting, MySQL gets "SELECT 1 FROM docs WHERE docid = :zvp0 FOR UPDATE NOWAIT".
        switch (engine) {
        case TFDEngine::MySQL:
            sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 FOR UPDATE%3")
                      .arg(ui.table, where, wait ? QString() : QStringLiteral(" NOWAIT"));
            break;
        case TFDEngine::Firebird:
            sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 WITH LOCK").arg(ui.table, where);
            break;
        case TFDEngine::MSSQL:
            sql = QStringLiteral("SELECT 1 FROM %1 WITH (UPDLOCK, ROWLOCK%3) WHERE %2")
                      .arg(ui.table, where, wait ? QString() : QStringLiteral(", NOWAIT"));
            break;
        case TFDEngine::SQLite: case TFDEngine::MSAccess: case TFDEngine::Unknown:
            // The immediate transaction holds the file's write lock.
            sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(ui.table, where);
            break;
        }
        connection->Execute(sql, [&values](const QString& n) { return BoundValue(values, n); }, nullptr);
    } catch (const EDatabaseError& e) {
        // Rolls back only a transaction begun above. The engine's own text is preferred as the
        // reason in the new error, whose kind LockFailed lets callers tell it from other failures.
        releaseLock(false);
        const QString why = e.EngineMessage().isEmpty() ? e.message() : e.EngineMessage();
        throw EDatabaseError(LoadResString(rsDaLockFailed).arg(ui.table, why),
                             EDatabaseError::Kind::LockFailed, e.nativeError());
    }
}

void TDataSet::Insert()
{
    d->beginNewRecord(false);
}

void TDataSet::Append()
{
    d->beginNewRecord(true);
}

void TDataSet::Private::beginNewRecord(bool append)
{
    q.checkActive();
    // A pending edit or insert is posted first, because the buffer and the flags below are reused
    // for the new record.
    q.CheckBrowseMode();
    if (update.ReadOnly)
        q.raise(LoadResString(rsDaReadOnly).arg(name));
    if (q.BeforeInsert)
        q.BeforeInsert(q);
    // The new row takes the place of the current one, or goes to the end for Append and when there
    // is no current row. With five rows and cur 2, Insert gives 2 and Append gives 5. The value
    // counts visible rows, not store positions, and cur itself stays as it is so that Cancel can
    // return to it.
    insertAt = append || cur < 0 ? viewCount() : cur;
    editPos = -1;
    buf.assign(static_cast<size_t>(cols), QVariant());
    changed.assign(static_cast<size_t>(cols), 0);
    // Views get the new row first, then the state that shows it being edited, then the move to
    // it: the new record is the current one now.
    notifyRowsAboutToBeInserted(insertAt, 1);
    // Assigned directly, not through setState, which would send StateChanged before the links
    // heard that the row is in.
    state = dsInsert;
    notifyRowsInserted(insertAt, 1);
    notify(TDataLink::Event::StateChanged);
    notify(TDataLink::Event::Scrolled);
    // The state is already dsInsert here, so the handler can set default values through the
    // fields.
    if (q.OnNewRecord)
        q.OnNewRecord(q);
    if (q.AfterInsert)
        q.AfterInsert(q);
}

void TDataSet::Post()
{
    checkActive();
    if (d->state != dsEdit && d->state != dsInsert)
        return;
    if (BeforePost)
        BeforePost(*this);
    // A handler may have cancelled the record.
    if (d->state != dsEdit && d->state != dsInsert)
        return;
    // Nothing in memory has changed up to this point. If the write fails or is aborted, the
    // exception leaves the state, the buffer and the lock as they were, and the user can correct
    // the record and post again.
    writeWithErrorEvent(*this, OnPostError, [this] { d->writeRecord(); });
    int row = d->cur;
    if (d->state == dsInsert) {
        // Translates the visible index into a store position: the position of the row now shown
        // there, or the end of the store when the new row goes last.
        const int storeAt = d->insertAt < d->viewCount() ? d->posOf(d->insertAt) : d->rows.count();
        d->rows.beginRow();
        for (int c = 0; c < d->cols; ++c)
            d->rows.setValue(c, d->buf[static_cast<size_t>(c)]);
        d->rows.insertRow(storeAt);
        // The view lists store positions, so those from storeAt on move up by one before the new
        // one goes in. With view 0, 3, 5 and insertAt 1, storeAt is 3; the shift gives 0, 4, 6 and
        // the insert gives 0, 3, 4, 6.
        if (d->filteredView) {
            // The new row shows where it was inserted, filter or not.
            for (int& p : d->view)
                if (p >= storeAt)
                    ++p;
            d->view.insert(d->view.begin() + d->insertAt, storeAt);
        }
        // Runs once the row is in the store and after the view is adjusted, since it works on a
        // store position.
        d->calcRow(storeAt);
        d->rowPosted(storeAt);
        // A negative total is no count and is left alone.
        if (d->totalCount >= 0)
            ++d->totalCount;
        d->cur = d->insertAt;
        row = d->insertAt;
    } else {
        // The row keeps its position, so the view needs no change. The old values are lost here,
        // which is why the UPDATE had to be built before.
        d->rows.replaceRow(d->editPos, d->buf);
        d->calcRow(d->editPos);
        d->rowPosted(d->editPos);
    }
    // Commits only the transaction lockRecord began. Without one the call does nothing, and a
    // transaction of the caller stays open.
    d->releaseLock(true);
    d->editPos = -1;
    d->bof = d->eof = false;
    d->setState(dsBrowse);
    // An inserted row is reported as changed, not as inserted: links were told of it when the
    // insert began.
    d->notifyRowChanged(row);
    if (AfterPost)
        AfterPost(*this);
}

void TDataSet::Cancel()
{
    if (d->state != dsEdit && d->state != dsInsert)
        return;
    if (BeforeCancel)
        BeforeCancel(*this);
    // Remembered now, because the state changes several times below.
    const bool inserting = d->state == dsInsert;
    d->releaseLock(false);
    if (inserting) {
        // The extra row goes before views ask for the state.
        d->notifyRowAboutToBeRemoved(d->insertAt);
        // The state leaves dsInsert quietly so that the extra row is no longer counted when links
        // are told that it went.
        d->state = dsBrowse;
        d->buf.clear();
        d->notifyRowRemoved(d->insertAt);
        // Puts the state back so that setState below sees a change; otherwise it would return
        // early and links would miss StateChanged.
        d->state = dsInsert;
    }
    d->editPos = -1;
    d->buf.clear();
    d->changed.clear();
    d->setState(dsBrowse);
    // A cancelled insert leaves the record current that was current before it.
    if (inserting)
        d->notify(TDataLink::Event::Scrolled);
    else
        d->notifyRowChanged(d->cur);
    if (AfterCancel)
        AfterCancel(*this);
}

void TDataSet::Delete()
{
    checkActive();
    // A record being inserted is not on the server yet, so deleting it only drops it. The delete
    // events do not run.
    if (d->state == dsInsert) {
        Cancel();
        return;
    }
    // Drops the unposted values, clears the changed flags and ends a lock transaction, so the
    // delete starts from the row as read.
    if (d->state == dsEdit)
        Cancel();
    if (d->viewCount() == 0)
        raise(LoadResString(rsDaEmpty).arg(d->name));
    if (d->update.ReadOnly)
        raise(LoadResString(rsDaReadOnly).arg(d->name));
    if (BeforeDelete)
        BeforeDelete(*this);
    const int pos = d->curPos();
    // The statement is rebuilt on each retry, with fresh values and markers starting at :zvp0.
    writeWithErrorEvent(*this, OnDeleteError, [&] {
        const TDataSetUpdateInfo& ui = d->updateInfoFor();
        if (ui.table.isEmpty())
            raise(LoadResString(rsDaNotUpdatable).arg(d->name));
        std::vector<QVariant> values;
        const QString where = d->whereClause(values, d->rows.values(pos), true);
        const auto outcome = d->connection->Execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(ui.table, where),
                                                    [&values](const QString& n) { return BoundValue(values, n); },
                                                    nullptr, ui.table);
        // No error from the engine but no row hit means that the condition no longer matches: the
        // row was changed or deleted since it was read. The exception also goes through
        // OnDeleteError.
        if (outcome.rowsAffected == 0)
            throw EDatabaseError(LoadResString(rsDaRecordChanged).arg(ui.table),
                                 EDatabaseError::Kind::RecordChanged);
    });
    // Reached only when the server accepted the delete; failing and aborting both leave by
    // exception with the row still in memory.
    if (d->cursor)
        d->cursor->rowDeleted();
    const int removed = d->cur;
    if (d->totalCount > 0)
        --d->totalCount;
    d->notifyRowAboutToBeRemoved(removed);
    d->rows.removeRow(pos);
    d->viewRemoved(pos);
    d->notifyRowRemoved(removed);
    // The row after the deleted one becomes current; after the last fetched row of an
    // on-demand dataset the next row set comes in for it.
    if (d->cur >= d->viewCount() && !d->fetchUpTo(d->cur))
        d->cur = d->viewCount() - 1;
    // The index stays and the rows move up. Deleting index 2 of five makes the former row 3
    // current; deleting index 4 with nothing left to fetch steps back to 3. Deleting the only row
    // gives -1, with bof and eof both true.
    d->bof = d->cur <= 0;
    d->eof = d->viewCount() == 0;
    if (AfterDelete)
        AfterDelete(*this);
    d->doAfterScroll();
}

void TDataSet::RefreshRecord()
{
    checkActive();
    const int pos = d->curPos();
    if (d->state == dsInsert || pos < 0)
        return;
    const TDataSetUpdateInfo& ui = d->updateInfoFor();
    if (ui.table.isEmpty())
        raise(LoadResString(rsDaNotUpdatable).arg(d->name));
    // Starts from the row as held, so fields that have no column in the update table, such as
    // those of a joined table, keep their values.
    std::vector<QVariant> row = d->rows.values(pos);
    std::vector<QVariant> values;
    const QString where = d->whereClause(values, row, false);
    da::TFirstRowSink sink;
    d->connection->Execute(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(ui.table, where),
                           [&values](const QString& n) { return BoundValue(values, n); }, &sink, ui.table);
    if (!sink.hasRow)
        raise(LoadResString(rsDaRecordGone).arg(ui.table));
    // Columns are matched by name without case, because SELECT * returns them in the table's
    // order, not the dataset's. Two fields on the same column both get the new value.
    for (size_t c = 0; c < sink.columns.size(); ++c)
        for (size_t f = 0; f < ui.column.size(); ++f)
            if (!ui.column[f].isEmpty() && ui.column[f].compare(sink.columns[c].name, Qt::CaseInsensitive) == 0)
                row[f] = da::StoredValue(sink.value(static_cast<int>(c)), d->fields[f]->DataType());
    d->rows.replaceRow(pos, row);
    // Calculated fields may depend on the values just read, so they are filled again.
    d->calcRow(pos);
    if (d->state == dsEdit)
        d->buf = d->rows.values(pos);
    d->notify(TDataLink::Event::RecordChanged);
    d->notifyRowChanged(d->cur);
}

void TDataSet::Private::releaseLock(bool commit)
{
    // lockHeld is set only by lockRecord for a transaction it began, so this never ends a
    // transaction the caller started.
    if (!lockHeld)
        return;
    // Cleared before the commit or rollback, so an error raised there does not lead to a second
    // attempt on the same transaction.
    lockHeld = false;
    if (!connection || !connection->Connected())
        return;
    if (commit)
        connection->Commit();
    else
        connection->Rollback();
}

// ---------------------------------------------------------------- write-back

const TDataSetUpdateInfo& TDataSet::Private::updateInfoFor()
{
    // The mapping is built once and kept until updateInfo is reset, so later changes to the update
    // options have no effect before that.
    if (updateInfo)
        return *updateInfo;
    auto ui = std::make_unique<TDataSetUpdateInfo>();
    ui->column.assign(fields.size(), QString());
    // The table is looked for in order: the option, the origin of the first data field that has
    // one, the table the subclass names, and last the table found in the SELECT text.
    QString table = update.UpdateTableName;
    if (table.isEmpty()) {
        for (const auto& f : fields)
            if (f->FieldKind() == fkData && !f->m_originTable.isEmpty()) {
                table = f->m_originTable;
                break;
            }
    }
    if (table.isEmpty())
        table = q.defaultUpdateTable();
    if (table.isEmpty())
        table = SingleSelectTable(q.selectSql());
    if (!table.isEmpty() && connection && connection->Connected()) {
        std::vector<da::TColumnDesc> cols;
        // An error while reading the columns is not passed on. The table name then stays empty,
        // and the callers report the dataset as not updatable.
        try {
            cols = connection->TableColumns(table);
        } catch (const EDatabaseError&) {
        }
        if (!cols.empty()) {
            ui->table = table;
            QStringList pk;
            for (const auto& c : cols)
                if (c.primaryKey)
                    pk << c.name;
            for (size_t i = 0; i < fields.size(); ++i) {
                const TField& f = *fields[i];
                if (f.FieldKind() != fkData)
                    continue;
                QString col;
                // In a join, a field from another table gets no column and is left out of writes.
                // A field without an origin is matched to a column by its name.
                if (!f.m_originTable.isEmpty()) {
                    if (f.m_originTable.compare(table, Qt::CaseInsensitive) == 0)
                        col = f.m_originColumn;
                } else {
                    for (const auto& c : cols)
                        if (c.name.compare(f.FieldName(), Qt::CaseInsensitive) == 0)
                            col = c.name;
                }
                ui->column[i] = col;
                if (col.isEmpty())
                    continue;
                for (const auto& c : cols)
                    if (c.name.compare(col, Qt::CaseInsensitive) == 0 && (c.autoInc || c.type == ftAutoInc))
                        ui->autoInc = static_cast<int>(i);
            }
            // SQLite numbers a lone INTEGER PRIMARY KEY itself (it is the row id).
            if (ui->autoInc < 0 && pk.size() == 1 && connection->Engine() == TFDEngine::SQLite) {
                for (size_t i = 0; i < fields.size(); ++i)
                    if (ui->column[i].compare(pk[0], Qt::CaseInsensitive) == 0 &&
                        IsIntegerType(fields[i]->DataType()))
                        ui->autoInc = static_cast<int>(i);
            }
            // Names from the options are trimmed and empty parts dropped, so "docid; rev;" gives
            // docid and rev. Each may be a column name or a field name.
            const QStringList keyNames = update.KeyFields.isEmpty()
                                             ? pk
                                             : update.KeyFields.split(u';', Qt::SkipEmptyParts);
            for (const QString& k : keyNames) {
                int found = -1;
                for (size_t i = 0; i < fields.size(); ++i)
                    if (!ui->column[i].isEmpty() &&
                        (ui->column[i].compare(k.trimmed(), Qt::CaseInsensitive) == 0 ||
                         fields[i]->FieldName().compare(k.trimmed(), Qt::CaseInsensitive) == 0))
                        found = static_cast<int>(i);
                if (found < 0) {
                    // A key field the options name must be there; without every column of the
                    // primary key the row cannot be found by key.
                    if (!update.KeyFields.isEmpty())
                        throw EDeveloperError(LoadResString(rsDaKeyFieldUnknown).arg(k.trimmed(), name));
                    // Part of a key could match several rows. With the key docid, rev and only
                    // docid selected, the list is emptied and whereClause compares every
                    // comparable column instead.
                    ui->keys.clear();
                    break;
                }
                ui->keys.push_back(found);
            }
            for (auto& f : fields)
                f->m_key = false;
            for (int k : ui->keys)
                fields[static_cast<size_t>(k)]->m_key = true;
        }
    }
    updateInfo = std::move(ui);
    return *updateInfo;
}

// Builds "col = :zvN AND ..." for the row as it was read. Key fields always; with no key, or
// in the modes that protect other users' changes, the compared columns too.
QString TDataSet::Private::whereClause(std::vector<QVariant>& values, const std::vector<QVariant>& row, bool allChanged,
                                       bool keyOnly)
{
    const TDataSetUpdateInfo& ui = updateInfoFor();
    const TFDEngine engine = connection->Engine();
    TUpdateMode mode = keyOnly ? upWhereKeyOnly : q.EffectiveUpdateMode();
    // Without a key this overrides every other mode, even a request for the key only.
    if (ui.keys.empty())
        mode = upWhereAll;
    QStringList parts;
    auto add = [&](size_t i) {
        const TField& f = *fields[i];
        const QVariant& v = row[i];
        const QString& col = ui.column[i];
        // In SQL a comparison with NULL by "=" is never true, so a null value needs IS NULL and
        // binds nothing.
        if (v.isNull()) {
            parts << col + QStringLiteral(" IS NULL");
            return;
        }
        // The number is the index the value is about to get in the shared vector. After a SET with
        // two values the first marker here is :zvp2.
        const QString marker = QStringLiteral(":zvp") + QString::number(values.size());
        QVariant bound = v;
        if (f.DataType() == ftGuid)
            bound = QUuid(v.toString());
        values.push_back(bound);
        // SQLite has no date type of its own. Comparing by julianday makes two spellings of the
        // same moment equal, such as one with a "T" and one with a space between date and time.
        if (engine == TFDEngine::SQLite && IsDateTimeType(f.DataType()))
            parts << QStringLiteral("julianday(%1) = julianday(%2)").arg(col, marker);
        else
            parts << col + QStringLiteral(" = ") + marker;
    };
    auto comparable = [&](size_t i) {
        const TFieldType t = fields[i]->DataType();
        // Floating-point values may not come back bit for bit, and long texts and blobs are not
        // suited to "=", so none of them is compared unless it is a key.
        return !ui.column[i].isEmpty() && !IsMemoType(t) && !IsBlobType(t) && !IsFloatType(t);
    };
    for (int k : ui.keys)
        add(static_cast<size_t>(k));
    if (mode != upWhereKeyOnly) {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (std::find(ui.keys.begin(), ui.keys.end(), static_cast<int>(i)) != ui.keys.end() || !comparable(i))
                continue;
            // The flags can be empty, since Cancel clears them, so that is tested before the index
            // is used.
            const bool isChanged = !changed.empty() && changed[i];
            // In upWhereChanged, changing the title from A to B for a row with the key docid gives
            // "docid = :zvp1 AND title = :zvp2", with A bound as the second value. If someone else
            // has changed the title, no row matches and the write is refused.
            if (mode == upWhereAll || isChanged || (allChanged && mode == upWhereChanged && ui.keys.empty()))
                add(i);
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

void TDataSet::Private::writeRecord()
{
    const TDataSetUpdateInfo& ui = updateInfoFor();
    if (ui.table.isEmpty())
        q.raise(LoadResString(rsDaNotUpdatable).arg(name));
    const bool inserting = state == dsInsert;
    // Text that is too long is refused before any statement is sent. The error names the field and
    // both lengths, and OnPostError can shorten the value and retry. On an edit only the fields
    // that were set are checked.
    for (size_t i = 0; i < fields.size(); ++i) {
        const TField& f = *fields[i];
        if (ui.column[i].isEmpty() || !IsStringType(f.DataType()) || IsMemoType(f.DataType()) || f.Size() <= 0)
            continue;
        if (!inserting && !changed[i])
            continue;
        const qsizetype len = buf[i].toString().size();
        if (len > f.Size())
            throw EDatabaseError(LoadResString(rsDaValueTooLong).arg(f.FieldName()).arg(len).arg(f.Size()),
                                 EDatabaseError::Kind::ValueTooLong);
    }
    const TFDEngine engine = connection->Engine();
    std::vector<QVariant> values;
    auto bindOf = [&](size_t i) {
        QVariant v = buf[i];
        // GUIDs are kept as text in the buffer but bound as QUuid, as in whereClause; a null stays
        // null.
        if (fields[i]->DataType() == ftGuid && v.typeId() == QMetaType::QString)
            v = QUuid(v.toString());
        return v;
    };
    // Holds the vector by reference, so it also finds the values that are added later, including
    // those of the WHERE.
    auto lookup = [&values](const QString& n) { return BoundValue(values, n); };
    if (inserting) {
        QStringList cols, markers;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (ui.column[i].isEmpty())
                continue;
            // An untouched null field is left out so that the server's default applies. A field
            // explicitly set to null is flagged and written as NULL.
            if (!changed[i] && buf[i].isNull())
                continue;
            if (static_cast<int>(i) == ui.autoInc && buf[i].isNull())
                continue;
            cols << ui.column[i];
            markers << QStringLiteral(":zvp") + QString::number(values.size());
            values.push_back(bindOf(i));
        }
        // The new number is asked for only when the record has none; a value set by the caller is
        // written as it is. With docid numbered by the server and title set, the text is "INSERT
        // INTO docs (title) VALUES (:zvp0)".
        const bool wantId = ui.autoInc >= 0 && buf[static_cast<size_t>(ui.autoInc)].isNull();
        const QString idCol = wantId ? ui.column[static_cast<size_t>(ui.autoInc)] : QString();
        QString sql;
        if (cols.isEmpty())
            sql = engine == TFDEngine::MySQL ? QStringLiteral("INSERT INTO %1 () VALUES ()").arg(ui.table)
                                             : QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(ui.table);
        else if (engine == TFDEngine::MSSQL && wantId)
            sql = QStringLiteral("INSERT INTO %1 (%2) OUTPUT INSERTED.%3 VALUES (%4)")
                      .arg(ui.table, cols.join(u','), idCol, markers.join(u','));
        else
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(ui.table, cols.join(u','), markers.join(u','));
        // SQL Server needs OUTPUT before DEFAULT VALUES, so this replaces the plain text chosen
        // above.
        if (engine == TFDEngine::MSSQL && wantId && cols.isEmpty())
            sql = QStringLiteral("INSERT INTO %1 OUTPUT INSERTED.%2 DEFAULT VALUES").arg(ui.table, idCol);
        if (engine == TFDEngine::Firebird && wantId)
            sql += QStringLiteral(" RETURNING ") + idCol;
        da::TFirstRowSink idSink;
        const auto outcome = connection->Execute(sql, lookup, &idSink, ui.table);
        // SQL Server and Firebird return the number as a row; for the others it comes from
        // lastInsertId. It goes into the buffer, which Post then copies into the store, so that a
        // later edit or delete finds the row by its key.
        if (wantId) {
            const QVariant id = idSink.hasRow ? idSink.first() : outcome.lastInsertId;
            if (id.isValid())
                buf[static_cast<size_t>(ui.autoInc)] = da::StoredValue(id, ftLargeint);
        }
        return;
    }
    QStringList sets;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (ui.column[i].isEmpty() || !changed[i])
            continue;
        sets << ui.column[i] + QStringLiteral(" = :zvp") + QString::number(values.size());
        values.push_back(bindOf(i));
    }
    // Nothing was set, so no statement is sent. Post still ends the edit normally and runs
    // AfterPost.
    if (sets.isEmpty())
        return;
    // Built from the stored row, not the buffer, so a row whose key was edited is still found by
    // its old key: "SET docid = :zvp0 WHERE docid = :zvp1". It must follow the SET loop, because
    // the markers continue its numbering.
    const QString where = whereClause(values, rows.values(editPos), false);
    const auto outcome = connection->Execute(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(ui.table, sets.join(QStringLiteral(", ")), where), lookup,
        nullptr, ui.table);
    if (outcome.rowsAffected == 0)
        throw EDatabaseError(LoadResString(rsDaRecordChanged).arg(ui.table), EDatabaseError::Kind::RecordChanged);
}

}  // namespace zv
