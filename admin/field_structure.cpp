#include "admin/field_structure.h"

#include <memory>
#include <utility>

#include <QThread>

#include "database/adaptable_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/column_types.h"
#include "database/custom_ze_database.h"
#include "database/query_document.h"
#include "database/sql_helpers.h"
#include "database/sqlite_table_rebuild.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

constexpr int kStepPause = 200;

// The SQLite driver's locking parameter.
const QString kLockingMode = QStringLiteral("LockingMode");

}  // namespace

QStringList AddColumnStatements(const QStringList& tables, const QString& name, const QString& columnType)
{
    QStringList statements;
    for (const QString& table : tables)
        statements << SqlAlterTableAdd(table, name, columnType);
    return statements;
}

QStringList FullTextAddStatements(const QString& name)
{
    QStringList statements;
    for (const char* table : {"document", "docarch"})
        statements << SafeFormat(QStringLiteral("ALTER FULLTEXT INDEX ON %s ADD (%s)"), {QLatin1String(table), name});
    return statements;
}

QStringList ChangeColumnStatements(TDBDriver driver, const QString& table, const QString& oldName,
                                   const QString& newName, const QString& columnType)
{
    if (oldName.compare(newName, Qt::CaseInsensitive) == 0)
        return {SqlAlterColumnType(table, oldName, columnType, driver)};
    return {SqlAlterTableAdd(table, newName, columnType), SqlCopyColumnValues(table, oldName, newName),
            SqlAlterTableDrop(table, oldName, driver)};
}

void RequireFieldName(const QString& name)
{
    if (!IsValidSqlName(name))
        throw EZeError(SafeFormat(LoadResString(rsStoreFieldBadName), {name}));
}

TFieldStructureChanger::TFieldStructureChanger(TAdaptableDatabase& database, TFDQuery& mainQuery, QStringList tables)
    : m_database(database), m_mainQuery(mainQuery), m_tables(std::move(tables)), m_saveSQL(mainQuery.SQL())
{
}

void TFieldStructureChanger::pause(int milliseconds)
{
    if (Pause)
        Pause(milliseconds);
    else
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void TFieldStructureChanger::SetExclusiveLocking()
{
    TFDConnection& connection = m_database.Connection();
    connection.Close();
    if (m_database.DBDriver() == dbdSQLite) {
        connection.Params().SetValue(kLockingMode, QStringLiteral("Exclusive"));
        m_switchedToExclusive = true;
    }
    m_database.Reconnect();
}

void TFieldStructureChanger::RestoreNormalLocking()
{
    if (!m_switchedToExclusive)
        return;
    m_database.Connection().Close();
    m_database.Connection().Params().SetValue(kLockingMode, QStringLiteral("Normal"));
    m_switchedToExclusive = false;
    m_database.Reconnect();
}

void TFieldStructureChanger::ReopenMainQuery()
{
    WaitCursor cursor;
    m_database.Connection().Close();
    m_database.Reconnect();
    if (m_mainQuery.Active())
        m_mainQuery.Close();
    m_mainQuery.SetSQL(m_saveSQL);
    m_mainQuery.Open();
}

void TFieldStructureChanger::AddDatabaseField(const QString& name, const QString& columnType, bool joinFullText)
{
    RequireFieldName(name);
    WaitCursor cursor;
    m_mainQuery.Close();
    SetExclusiveLocking();
    TFDConnection& connection = m_database.Connection();
    const bool transaction = m_database.DBDriver() != dbdFBSrv;
    if (transaction)
        connection.StartTransaction();
    try {
        for (const QString& statement : AddColumnStatements(m_tables, name, columnType))
            connection.ExecSQLRaw(statement);
        if (transaction)
            connection.Commit();
    } catch (...) {
        if (connection.InTransaction())
            connection.Rollback();
        throw;
    }
    if (!joinFullText)
        return;
    try {
        for (const QString& statement : FullTextAddStatements(name))
            connection.ExecSQLRaw(statement);
    } catch (const std::exception& e) {
        ShowErrorMessage(ErrorMessageOf(e));
    }
}

bool TFieldStructureChanger::AlterFieldInTables(const QString& oldName, const QString& newName,
                                                const QString& columnType)
{
    RequireFieldName(oldName);
    RequireFieldName(newName);
    std::unique_ptr<IProgressWindow> window =
        CreateProgressWindow(LoadResString(rsFeWait), LoadResString(rsFeProgressHint), 6, false, false);
    WaitCursor cursor;
    // On every way out the window goes and the main query opens again; after a failure the
    // failure is what the caller hears of, so a main query that cannot open is only logged then.
    const auto reopenQuery = [this] {
        if (m_mainQuery.Active())
            m_mainQuery.Close();
        m_mainQuery.SetSQL(m_saveSQL);
        m_mainQuery.Open();
    };
    TFDConnection& connection = m_database.Connection();
    const TDBDriver driver = m_database.DBDriver();
    const bool transaction = driver != dbdFBSrv;
    try {
        m_mainQuery.Close();
        SetExclusiveLocking();
        window->SetCaption(LoadResString(rsFeWait));
        window->Show();
        if (transaction)
            connection.StartTransaction();
        const int count = static_cast<int>(m_tables.size());
        for (int i = 0; i < count; ++i) {
            const QString& table = m_tables.at(i);
            window->SetCaption(SafeFormat(LoadResString(rsFeSqlUpdate), {i + 1, count}));
            if (driver == dbdSQLite) {
                RebuildSQLiteTable(connection, false, table, oldName, newName, columnType, window.get(), ShowScripts);
                continue;
            }
            const QStringList statements = ChangeColumnStatements(driver, table, oldName, newName, columnType);
            if (statements.size() == 1) {
                connection.ExecSQLRaw(statements.at(0));
                window->Step(2);
                continue;
            }
            for (int step = 0; step < statements.size(); ++step) {
                window->SetCaption(SafeFormat(LoadResString(rsFeSqlUpdate), {step + 1, 3}));
                if (step > 0) {
                    window->SetLabelTop(statements.at(step));
                    pause(kStepPause);
                }
                connection.ExecSQLRaw(statements.at(step));
                if (step < 2)
                    window->Step(1);
            }
        }
        window->SetCaption(UpperFirstChar(LoadResString(rsFeDone)));
        window->SetLabelTop(LoadResString(rsFeOpeningDatabase) + QStringLiteral("..."));
        pause(kStepPause);
        if (transaction)
            connection.Commit();
    } catch (...) {
        if (connection.InTransaction())
            connection.Rollback();
        window->Close();
        try {
            reopenQuery();
        } catch (const std::exception& e) {
            WriteErrorLog(ErrorMessageOf(e));
        }
        throw;
    }
    // The tables hold the change now, so a connection that does not open again cannot undo it:
    // its error is shown, and the change counts as made.
    bool reconnected = true;
    try {
        connection.Close();
        m_database.Reconnect();
    } catch (const std::exception& e) {
        reconnected = false;
        ShowErrorMessage(ErrorMessageOf(e));
    }
    window->Close();
    try {
        reopenQuery();
    } catch (const std::exception& e) {
        if (reconnected)
            throw;
        WriteErrorLog(ErrorMessageOf(e));
    }
    return true;
}

void TFieldStructureChanger::DropFieldColumn(const QString& table, const QString& name)
{
    if (m_database.DBDriver() == dbdSQLite) {
        RebuildSQLiteTable(m_database.Connection(), true, table, name, {}, {}, nullptr, ShowScripts);
        return;
    }
    m_database.Connection().ExecSQLRaw(SqlAlterTableDrop(table, name, m_database.DBDriver()));
}

void TFieldStructureChanger::DropFieldColumns(const QString& name)
{
    RequireFieldName(name);
    WaitCursor cursor;
    m_mainQuery.Close();
    SetExclusiveLocking();
    for (int i = 0; i < m_tables.size(); ++i) {
        try {
            DropFieldColumn(m_tables.at(i), name);
        } catch (const std::exception& e) {
            if (i == 0)
                throw;
            ShowErrorMessage(ErrorMessageOf(e) + QStringLiteral(":\n") + m_tables.at(i));
        }
    }
}

void TFieldStructureChanger::RebuildSQLiteTable(TFDConnection& connection, bool drop, const QString& table,
                                                const QString& oldName, const QString& newName,
                                                const QString& columnType, IProgressWindow* window, bool showScript)
{
    if (connection.Engine() != TFDEngine::SQLite)
        return;
    RequireFieldName(oldName);
    if (!drop)
        RequireFieldName(newName);
    const SQLiteTableSchema schema = ReadSQLiteTableSchema(connection, table);

    // Every column is copied out; coming back, a dropped column is left out.
    QStringList back;
    for (const QString& column : schema.columns)
        if (column.compare(oldName, Qt::CaseInsensitive) != 0)
            back << column;
    if (window)
        window->Step(1);

    // The column's definition reaches from the separator before its name up to the next comma
    // (or the end of the column list); brackets inside a type are stepped over.
    QString definition = schema.definition;
    definition.replace(QStringLiteral(", "), QStringLiteral(","));
    definition.replace(QStringLiteral(" ,"), QStringLiteral(","));
    const QString afterComma = u',' + oldName + u' ';
    qsizetype begin = definition.indexOf(afterComma);
    if (begin < 0)
        begin = definition.indexOf(u'(' + oldName + u' ');
    if (begin < 0)
        throw EZeError(SafeFormat(LoadResString(rsDbNotFound), {afterComma}));
    const QChar separator = definition.at(begin);
    qsizetype end = begin + 1;
    for (int depth = 0; end < definition.size(); ++end) {
        const QChar c = definition.at(end);
        if (c == u'(')
            ++depth;
        else if (c == u')' && depth-- == 0)
            break;
        else if (c == u',' && depth == 0)
            break;
    }
    if (drop && separator == u'(') {
        // A dropped first column takes its following comma with it.
        if (end < definition.size() && definition.at(end) == u',')
            ++end;
        definition.remove(begin + 1, end - begin - 1);
    } else if (drop) {
        definition.remove(begin, end - begin);
    } else {
        definition.replace(begin, end - begin, separator + newName + u' ' + columnType);
    }

    SQLiteRebuildPlan plan;
    plan.createStatement = definition;
    // A column that keeps its place needs no list: the rows go back by position.
    if (drop) {
        plan.sourceExpressions = back;
        plan.droppedColumn = oldName;
    }
    if (!drop && oldName.compare(newName, Qt::CaseInsensitive) != 0) {
        plan.renamedColumn = oldName;
        plan.renamedTo = newName;
    }
    const QStringList script = SQLiteRebuildScript(schema, plan);
    if (showScript) {
        QStringList lines;
        for (const QString& statement : script)
            lines << statement + u';';
        MessageDlgText(nullptr, lines.join(QStringLiteral("\r\n")), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    }
    RunSQLiteRebuildScript(connection, script);
    if (window)
        window->Step(1);
}

}  // namespace zv
