#pragma once

// Scanning in the properties dialog: the page list with the scanner or camera frame on the
// Scan tab, the scan set-up of a showing, the image-format box and OK, which writes the pages
// into one file, posts the record, moves the file into place and queues the OCR.
// InstallFormDBEditScan fills the dialog's scan extensions; the dialog's creation calls it.
//
// Thread rule: main thread only.

#include <QString>

class QWidget;

namespace zv {

class IImageFrame;
class ITwainFrame;
class ISceyeFrame;
class TFormDBEdit;

// The dialog's frames; null where none was made.
IImageFrame* ScanPageList(const TFormDBEdit& form);
ITwainFrame* ScanScannerFrame(const TFormDBEdit& form);
ISceyeFrame* ScanCameraFrame(const TFormDBEdit& form);

// The scan part of the document-type rules: the image-format box, the frames' PDF-protection
// boxes and the format the type selects.
void ScanDocTypeChanged(TFormDBEdit& form);

// The extension of an image-format caption such as "TIFF (*.tif)", with its point; empty when
// none can be read or it would lead out of a folder.
QString ScanFormatExtension(const QString& caption);

// The type named by the document-type box owns the extension "pdf".
bool IsPdfDocType(TFormDBEdit& form);


}  // namespace zv
