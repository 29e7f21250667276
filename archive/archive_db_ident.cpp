// The named counters of "identno": drawing the next value, setting a counter under its row lock,
// and repairing the archive's two counters from the data.

#include <algorithm>

#include <QLocale>
#include <QThread>

#include "archive/archive_db.h"
#include "database/dataaccess/fd_connection.h"
#include "database/record_routines.h"
#include "foundation/confirmations.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

ZV_RESTEXT(rsIdentEditRetry, "Fehler beim 1. Versuch, die ID für \"%s\" zu ändern.");

namespace {

const QString kIdentTable = QStringLiteral("identno");
const QString kIdName = QStringLiteral("idname");
const QString kNextID = QStringLiteral("nextid");

// Milliseconds between two attempts to lock a counter row.
constexpr unsigned long kLockRetryMs = 150;
// The failure of the edit at which the user is asked, counted from the last question.
constexpr int kAskAtFailure = 10;

void appendCounter(TFDTable& table, const QString& name, int value)
{
    table.Append();
    table.FieldByName(kIdName).SetAsString(name);
    table.FieldByName(kNextID).SetAsInteger(value);
}

// Puts the located counter row into edit with its new value. Waits while another writer holds
// the row, until the edit succeeds or the user gives up (the edit's error is raised again).
void editLockedCounter(TFDTable& table, const QString& name, int value)
{
    int failures = 0;
    while (table.State() != dsEdit) {
        try {
            table.Edit();
        } catch (const EZeError& e) {
            if (failures == 1) {
                WriteErrorLog(SafeFormat(LoadResString(rsIdentEditRetry), {name}));
            } else if (failures == kAskAtFailure) {
                if (ShowKeyValueNotFound(name, e.message()) != mrRetry)
                    throw;
                failures = 0;
            }
            ++failures;
            QThread::msleep(kLockRetryMs);
        }
    }
    // Only a failing lock is retried: a value the row cannot take is no stored counter.
    table.FieldByName(kNextID).SetAsInteger(value);
}

// Leaves edit or insert state, giving back the row lock.
void cancelCounterEdit(TFDTable& table)
{
    if (table.State() == dsEdit || table.State() == dsInsert)
        table.Cancel();
}

}  // namespace

int TArchiveDB::GetNextIdent(const QString& idName)
{
    return GetNextIdentValue(idName, DBDriver(), Connection());
}

bool TArchiveDB::WriteIdentValue(const QString& idName, int value)
{
    const QString name = QLocale().toLower(idName);
    TFDTable& table = *m_tableID;
    bool stored = false;
    try {
        if (table.Active())
            table.Refresh();
        else
            table.Open();
        if (table.Locate(kIdName, name, loCaseInsensitive))
            editLockedCounter(table, name, value);
        else
            appendCounter(table, name, value);
        try {
            table.Post();
            stored = true;
        } catch (const EZeError& e) {
            // The lock goes before the message waits for the user.
            table.Cancel();
            ShowErrorMessage(SafeFormat(LoadResString(rsIdentSaveFailed), {name, kIdentTable}) +
                             QStringLiteral("(Pos 6):\r\n") + e.message());
        }
    } catch (...) {
        // An error that is not the program's own passes on at once; the change goes with it,
        // and so does the row lock.
        try {
            cancelCounterEdit(table);
        } catch (const std::exception&) {
            // The first error is the one to report.
        }
        throw;
    }
    return stored;
}

void TArchiveDB::UpdateIdentTable()
{
    TFDConnection& connection = Connection();
    int maxDoc = 0;
    for (const char* docTable : {"document", "docarch", "doctrash"})
        maxDoc = std::max(maxDoc, GetMaxFieldValue(connection, FullyQualifiedTableName(QString::fromLatin1(docTable)),
                                                   QStringLiteral("docid"), {}));
    const int maxWord =
        GetMaxFieldValue(connection, FullyQualifiedTableName(QStringLiteral("ftiword")), QStringLiteral("wordid"), {});

    // Not TableID: nothing here waits for or takes a row lock.
    const std::unique_ptr<TFDTable> table = CreateFDTable(kIdentTable);
    const auto setCounter = [&table](const QString& name, int value) {
        if (table->Locate(kIdName, name, loCaseInsensitive)) {
            table->Edit();
            table->FieldByName(kNextID).SetAsInteger(value);
        } else {
            appendCounter(*table, name, value);
        }
        table->Post();
    };
    table->Open();
    setCounter(QStringLiteral("docid"), maxDoc + 1);
    setCounter(QStringLiteral("ftiwordid"), maxWord + 1);
    table->Close();
}

}  // namespace zv
