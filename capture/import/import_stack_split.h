#pragma once

// The split of a PDF stack on import: a file or scanned-file item whose profile asks for stack
// splitting hands its PDF file to one of the four splitters of pdf_stack_split.h, queues the
// parts it gets back as new items at the end of its importer's queue and is not imported itself.
// The parts are never split again.
//
// Thread rule: main thread only (inside the importer's run).

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"
#include "scanning/pages/image_list_item.h"

namespace zv {

class TCustomImportItem;

ZV_RESTEXT(rsImpStackBarcodeSplit, "Barcode-Trennung");
ZV_RESTEXT(rsImpStackParamCount, "Ungültige Parameteranzahl in Variable \"%s\".");
ZV_RESTEXT(rsImpStackSeeAlso, "Siehe auch \"%s\".");
ZV_RESTEXT(rsImpStackProfilesTopic, "Importprofile");

// How long a locked stack is waited for before it is imported whole, in milliseconds.
inline constexpr int kStackSplitLockWaitMs = 3000;
// Where separator barcodes are searched on a PDF page, in percent of its width and height.
inline constexpr TRect kStackSplitBarcodeRect{20, 10, 80, 33};

// What the split hands its work to: the four splitters (with the arguments of pdf_stack_split.h)
// and the pause while a locked source is waited for. The defaults call pdf_stack_split.h and
// pause with the windows repainting but taking no user input; tests install doubles.
class TStackSplitServices {
public:
    virtual ~TStackSplitServices() = default;

    virtual bool SplitPdfByPageCount(const QString& fileName, int pageCount, bool deleteSrc, QStringList& dstFiles);
    virtual bool SplitPdfByBarcode(const QString& fileName, const QString& barcodeType, const QString& barcodeText,
                                   const TRect& rectPercent, int renderAlways, bool deleteSrc, QStringList& dstFiles);
    virtual bool SplitPdfByMacroText(const QString& fileName, const QString& macroText, const QString& macroResult,
                                     int renderAlways, bool deleteSrc, QStringList& dstFiles);
    virtual bool SplitPdfManually(const QString& fileName, bool deleteSrc, bool pdfA, QStringList& dstFiles,
                                  int minPageCount);
    virtual void Pause(int ms);
};

// The installed services, or null while the defaults serve.
TStackSplitServices* InstalledStackSplitServices();
// Installs the services (not owned; null: the defaults) and returns the previous ones.
TStackSplitServices* InstallStackSplitServices(TStackSplitServices* services);

// Splits the item's source when the item is no part itself, has a profile whose stack mode is not
// stscNone and the source is a PDF file. A locked source is tested again after
// kStackSplitLockWaitMs (the run's open batch committed before the wait, as before the split by
// hand, whose window waits for the user); still locked, the deferred balloon "Gesperrt" tells the user to close
// the file and the result is false. The splitter deletes the source only when it does not lie
// under the document or archived-document path. After a successful split every part is appended
// to the item's importer, marked as a part, with the item's field values: a scanned-file item's
// part as a scanned-file item with a fresh copy of the scan profile read from its file, any other
// part as a file item with the item's source kind, document kind and (shared) profile; the result
// is true. False when the splitter reports no success (the whole file is imported). A Barcode
// setting of other than 2 or 3 values raises EZeError "Barcode-Trennung: Ungültige
// Parameteranzahl in Variable "Barcode"." + line break + "Siehe auch "Importprofile"."; what a
// splitter raises passes through. Nothing is queued when it raises.
bool SplitImportItemStack(TCustomImportItem& item);

}  // namespace zv
