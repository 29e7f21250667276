#pragma once

// The choices of the preview that need no window: which viewer suits a file, and how the
// preview fits what it shows into its frame.

#include <QString>

#include "foundation/ixa_types.h"

namespace zv {

// How the preview fits a picture or a PDF page into the frame: zmAuto shrinks what is larger
// than the frame, zmFull shows it at its own size, zmScaled fits it whole, zmWidth fits its
// width, zmMouse zooms to a rectangle the user draws. zmUnknown stands for no choice.
enum TZoomMode { zmUnknown, zmAuto, zmFull, zmScaled, zmWidth, zmMouse };

// The preview kind of a file, by its extension in lower case and the record kind, first rule
// that applies: CAD, plotter and vector files pvtCAD; the picture formats pvtImage; web pages
// and every web-address record pvtHtml; mails, texts, packed files and every mail record
// pvtEMail; PDF files pvtIntPDF; anything else, a name without extension included,
// pvtThumbnail.
TPreviewType GetPreviewTypeByExt(const QString& fileName, TDocType docType);

}  // namespace zv
