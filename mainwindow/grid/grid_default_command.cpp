/*
 * Maps the main grid's data source to an action name; Alt changes the result only for documents,
 * the archive and the trash, and other values give an empty name.
 */
#include "mainwindow/grid/grid_default_command.h"

namespace zv {

QString GridDefaultCommand(TZeMainDatasource source, bool alt)
{
    switch (source) {
    case zedsDoc:
    case zedsArch:
        return alt ? QStringLiteral("ActDocEditDB") : QStringLiteral("ActDocOpen");
    case zedsTrash:
        return alt ? QStringLiteral("ActDocEditDB") : QStringLiteral("ActDocRecoverFromTrash");
    case zedsTodo:
        return QStringLiteral("ActTodoEditDB");
    case zedsCont:
        return QStringLiteral("ActContactEditDB");
    case zedsNone:
        return {};
    }
    return {};
}

}  // namespace zv
