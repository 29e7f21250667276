#include "foundation/ui/printer_setup.h"

#include <utility>

#include <QPrintDialog>
#include <QPrinter>

namespace zv {

namespace {

PrinterSetupHandler& handler()
{
    static PrinterSetupHandler current;
    return current;
}

}  // namespace

bool SetupPrinter(QPrinter& printer, QWidget* parent, bool withDialog)
{
    if (const PrinterSetupHandler& h = handler())
        return h(printer, parent, withDialog);
    if (!withDialog)
        return true;
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

PrinterSetupHandler InstallPrinterSetupHandler(PrinterSetupHandler next)
{
    return std::exchange(handler(), std::move(next));
}

}  // namespace zv
