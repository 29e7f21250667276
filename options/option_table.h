#pragma once

// The fixed item lists of the options dialog's OCR page, shared by the form and the loading.

#include <QStringList>

namespace zv {

// The captions of the OCR graphic formats, in list order ("Adobe Acrobat (*.pdf)", ...).
QStringList OcrValidFormatCaptions();
// The extension of each caption, with its dot (".pdf", ...), in the same order.
QStringList OcrValidFormatExtensions();
// The entries of the OCR execution time: "Während dem Scannen", "Im Hintergrund", then one per
// hour from 0 to 23 ("Ab 5:00 Uhr"), 26 in all.
QStringList OcrExecuteTimeItems();

}  // namespace zv
