/*
 * Every printer request first looks for an installed handler and falls back to the print dialog,
 * or to the printer as passed in, when there is none. The handler is one shared slot that both
 * SetupPrinter overloads read.
 */
#include "foundation/ui/printer_setup.h"

#include <optional>
#include <utility>

#include <QPrintDialog>
#include <QPrinter>

#include "foundation/ui/context_help.h"

namespace zv {

namespace {

// A local static is built on first use, so a handler can be installed even during static
// initialisation.
PrinterSetupHandler& handler()
{
    static PrinterSetupHandler current;
    return current;
}

// The print dialog, offering what `options` enables or else the dialog's defaults, with context
// help on helpContext above 0; true for OK.
bool execDialog(QPrinter& printer, QWidget* parent, std::optional<QAbstractPrintDialog::PrintDialogOptions> options,
                int helpContext)
{
    QPrintDialog dialog(&printer, parent);
    // No value keeps the dialog's defaults, whereas an empty set of options would switch them all
    // off.
    if (options)
        dialog.setOptions(*options);
    if (helpContext > 0) {
        SetHelpContext(&dialog, helpContext);
        InstallContextHelp(&dialog);
    }
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

bool SetupPrinter(QPrinter& printer, QWidget* parent, bool withDialog)
{
    if (const PrinterSetupHandler& h = handler())
        return h(printer, parent, withDialog);
    return !withDialog || execDialog(printer, parent, std::nullopt, 0);
}

bool SetupPrinter(QPrinter& printer, QWidget* parent, QAbstractPrintDialog::PrintDialogOptions options,
                  int helpContext)
{
    // The handler gets neither the options nor the help context.
    if (const PrinterSetupHandler& h = handler())
        return h(printer, parent, true);
    return execDialog(printer, parent, options, helpContext);
}

PrinterSetupHandler InstallPrinterSetupHandler(PrinterSetupHandler next)
{
    return std::exchange(handler(), std::move(next));
}

}  // namespace zv
