#include "forms/sql_query_window.h"

#include "foundation/ui_seams.h"

namespace zv {
namespace {

TSqlQueryWindow& sqlQueryWindow()
{
    static TSqlQueryWindow window;
    return window;
}

}  // namespace

TSqlQueryWindow InstallSqlQueryWindow(TSqlQueryWindow window)
{
    TSqlQueryWindow previous = std::move(sqlQueryWindow());
    sqlQueryWindow() = std::move(window);
    return previous;
}

bool SqlQueryWindowInstalled()
{
    return static_cast<bool>(sqlQueryWindow());
}

int ShowSqlQueryWindow(QWidget* owner, const QStringList& lines)
{
    const TSqlQueryWindow& window = sqlQueryWindow();
    return window ? window(owner, lines) : mrCancel;
}

}  // namespace zv
