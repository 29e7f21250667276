#pragma once

// What the properties dialog needs of the scanning frames, which stand above the forms: the
// page list of captured images, the scanner frame (TWAIN, WIA and ScanSnap sources) and the
// document-camera frame, each as an interface with a factory the program installs, the reading
// of a file-dialog filter caption's extension, and the due time of a deferred OCR.
//
// Ownership: a frame's widget (FrameWidget) is placed into the dialog, which owns it from then
// on; the interface object lives as long as its widget (it usually is the widget). A frame that
// fails while it is set up is deleted through its interface, then its widget unless that went
// with it.
//
// With no factory installed the Scan tab stays empty, the page list counts no pages, and the
// camera frame cannot be created ("Kein Kameramodul verfügbar.").
//
// Thread rule: main thread only.

#include <functional>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

class QAbstractButton;
class QCheckBox;
class QWidget;

namespace zv {

ZV_RESTEXT(rsScanNoCameraModule, "Kein Kameramodul verfügbar.");

// The page list: the images captured so far.
class IImageFrame {
public:
    virtual ~IImageFrame() = default;
    virtual QWidget* FrameWidget() = 0;
    virtual void InitializeFrame() = 0;
    virtual void FinalizeFrame() = 0;
    virtual void ShowFrame() = 0;
    virtual void ClearFrame() = 0;
    virtual int GetImageCount() = 0;
    // The image formats the list can write: their extensions and the filter captions to offer.
    virtual void GetValidImageFormats(QStringList& extensions, QStringList& items) = 0;
    // Writes all pages into one file in the format (empty: PDF); true on success. Failures are
    // reported by the list.
    virtual bool CreateDocument(const QString& fileName, const QString& format) = 0;
    // The list's options: recognise text afterwards, protect the PDF.
    virtual bool OcrActive() const = 0;
    virtual bool ProtectPDF() const = 0;
    virtual void SetGoBDMode(bool on) = 0;
    // Raised when the formats the list can write changed.
    std::function<void()> OnUpdateDocumentTypes;
};

// What the scanner frame and the camera frame have in common.
class IScanSourceFrame {
public:
    virtual ~IScanSourceFrame() = default;
    virtual QWidget* FrameWidget() = 0;
    virtual void InitializeFrame() = 0;
    virtual void FinalizeFrame() = 0;
    virtual void ShowFrame() = 0;
    virtual void ClearFrame() = 0;
    // The page list the frame writes its captures into (not owned).
    virtual void SetFrameImageEdit(IImageFrame* pageList) = 0;
    virtual IImageFrame* FrameImageEdit() const = 0;
    // The frame's "protect the PDF" box; null when it has none.
    virtual QCheckBox* CBProtectPDF() = 0;
    // Raised when the image formats offered changed.
    std::function<void()> OnUpdateDocumentTypes;
};

// The scanner frame.
class ITwainFrame : public IScanSourceFrame {
public:
    virtual QAbstractButton* BtnExecuteScan() = 0;
};

// The document-camera frame.
class ISceyeFrame : public IScanSourceFrame {
public:
    // Sizes the frame and the form to fit the camera picture within the host panel.
    virtual void InitializeSize(QWidget* hostPanel, QWidget* form) = 0;
};

struct TScanFrameFactories {
    // Each makes a frame with the parent given; errors pass on as exceptions.
    std::function<IImageFrame*(QWidget* parent)> ImageFrame;
    std::function<ITwainFrame*(QWidget* parent)> TwainFrame;
    std::function<ISceyeFrame*(QWidget* parent)> SceyeFrame;
    // The extension inside a file-dialog filter caption ("TIFF (*.tif)" -> ".tif"); empty when
    // none. Not installed: none.
    std::function<QString(const QString& caption)> ExtFromFilterCaption;
    // When a deferred OCR of a new document is due. Not installed: now.
    std::function<QDateTime()> GetConfiguredOcrTime;
};

// The program's factories (tests replace them for a while).
TScanFrameFactories& ScanFrameFactories();

}  // namespace zv
