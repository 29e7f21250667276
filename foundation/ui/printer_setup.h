#pragma once

// The seam through which every print job gets its printer. The default lets the user choose and
// set up the printer in the print dialog, or takes the default printer as it is when no dialog is
// wanted; tests install a handler that sends the job to a PDF file.
//
// Thread rule: main thread only.

#include <functional>

#include <QAbstractPrintDialog>

class QPrinter;
class QWidget;

namespace zv {

// Sets the printer up for one job; false when the user cancelled. `withDialog` false: no dialog
// may be shown (a job printed without asking).
using PrinterSetupHandler = std::function<bool(QPrinter& printer, QWidget* parent, bool withDialog)>;

// Prepares the printer for a job through the installed handler: with the print dialog when
// withDialog (false when the user cancelled it), else the default printer without asking (true).
bool SetupPrinter(QPrinter& printer, QWidget* parent, bool withDialog);

// As SetupPrinter with the dialog, which offers only what `options` enables (printing to a file,
// a page range, collating, page setup ...), for a job that uses no more of the printer's
// settings; a helpContext above 0 gives the dialog context help on that topic. The installed
// handler is asked as for any dialog.
bool SetupPrinter(QPrinter& printer, QWidget* parent, QAbstractPrintDialog::PrintDialogOptions options,
                  int helpContext = 0);

// Installs the handler and returns the previous one; an empty handler restores the default.
PrinterSetupHandler InstallPrinterSetupHandler(PrinterSetupHandler handler);

}  // namespace zv
