#pragma once

// What the scanner frame and the camera frame need of the page list beside them, beyond the
// properties dialog's IImageFrame: taking pages over, the switches the frames pass on, its
// progress bar and the menu items of scanning. The page list implements this next to IImageFrame;
// a frame finds it from the IImageFrame it is given (a page list without it counts as none).
//
// Thread rule: main thread only.

#include "forms/form_db_edit_scan_frames.h"

#include <QPoint>
#include <memory>
#include <vector>

class QAction;
class QProgressBar;

namespace zv {

class TImageListItem;

class ICapturePageList {
public:
    virtual ~ICapturePageList() = default;

    // Takes the pages over at the list's insert position; `fromScanner` marks them as scanned
    // (the list's automatic deskew applies to them).
    virtual void AddImages(std::vector<std::unique_ptr<TImageListItem>> items, bool fromScanner) = 0;
    // Returns the new page's index.
    virtual int AddImage(std::unique_ptr<TImageListItem> item, bool fromScanner) = 0;
    // The progress bar the list shows its progress in (not owned; null: its own).
    virtual void SetExternalProgressBar(QProgressBar* bar) = 0;
    virtual void SetOcrActive(bool on) = 0;
    virtual void SetProtectPDF(bool on) = 0;
    // The scanning items of the list's menu: buffered memory transfer, the device's progress
    // window, and the cuts "Benutzerdefiniert" and "DIN A4" (check items).
    virtual QAction* XferMemItem() = 0;
    virtual QAction* DeviceProgressItem() = 0;
    virtual QAction* AutoCutCustomItem() = 0;
    virtual QAction* AutoCutA4Item() = 0;
    // The largest page in pixels of the cut "Benutzerdefiniert".
    virtual QPoint AutoCutCustom() const = 0;
};

// The page list's scanning face, or null when it has none.
inline ICapturePageList* CapturePageListOf(IImageFrame* frame)
{
    return dynamic_cast<ICapturePageList*>(frame);
}

} // namespace zv
