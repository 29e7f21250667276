#include "foundation/ui/printer_setup.h"

#include <optional>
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

// The print dialog, offering what `options` enables or else the dialog's defaults; true for OK.
bool execDialog(QPrinter& printer, QWidget* parent, std::optional<QAbstractPrintDialog::PrintDialogOptions> options)
{
    QPrintDialog dialog(&printer, parent);
    if (options)
        dialog.setOptions(*options);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

bool SetupPrinter(QPrinter& printer, QWidget* parent, bool withDialog)
{
    if (const PrinterSetupHandler& h = handler())
        return h(printer, parent, withDialog);
    return !withDialog || execDialog(printer, parent, std::nullopt);
}

bool SetupPrinter(QPrinter& printer, QWidget* parent, QAbstractPrintDialog::PrintDialogOptions options)
{
    if (const PrinterSetupHandler& h = handler())
        return h(printer, parent, true);
    return execDialog(printer, parent, options);
}

PrinterSetupHandler InstallPrinterSetupHandler(PrinterSetupHandler next)
{
    return std::exchange(handler(), std::move(next));
}

}  // namespace zv
