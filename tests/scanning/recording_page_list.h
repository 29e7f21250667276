/*
 * Stands in for the window's page list in scanning tests: it takes over the pages handed to it and
 * holds them, with their origin, in public fields a test can inspect. The setters for OCR, PDF
 * protection and the progress bar just store their value, and the remaining frame calls do nothing
 * or report failure.
 */
#pragma once

#include "forms/form_db_edit_scan_frames.h"
#include "scanning/frames/capture_page_list.h"
#include "scanning/pages/image_list_item.h"

#include <QAction>
#include <QWidget>
#include <memory>
#include <vector>

namespace zv::test {

// A page list that keeps the pages it is given, with the scanning menu items as check actions.
class RecordingPageList : public IImageFrame, public ICapturePageList {
public:
    RecordingPageList()
    {
        // Without this the actions would ignore setChecked and stay unchecked.
        for (QAction* a : { &xferMem, &deviceProgress, &cutCustom, &cutA4 })
            a->setCheckable(true);
    }

    QWidget* FrameWidget() override { return &widget; }
    void InitializeFrame() override { }
    void FinalizeFrame() override { }
    void ShowFrame() override { }
    void ClearFrame() override { }
    int GetImageCount() override { return int(pages.size()); }
    void GetValidImageFormats(QStringList&, QStringList&) override { }
    // Reports failure without writing anything, so code that relies on a created document takes
    // its failure path.
    bool CreateDocument(const QString&, const QString&) override { return false; }
    bool OcrActive() const override { return ocrActive; }
    bool ProtectPDF() const override { return protectPdf; }
    void SetGoBDMode(bool) override { }

    void AddImages(std::vector<std::unique_ptr<TImageListItem>> items, bool fromScanner) override
    {
        // Both add methods append to pages and scanned together, so the two vectors stay equally
        // long and share their index.
        for (auto& item : items) {
            pages.push_back(std::move(item));
            scanned.push_back(fromScanner);
        }
    }
    int AddImage(std::unique_ptr<TImageListItem> item, bool fromScanner) override
    {
        pages.push_back(std::move(item));
        scanned.push_back(fromScanner);
        // The index of the page just added: 0 for the first.
        return int(pages.size()) - 1;
    }
    void SetExternalProgressBar(QProgressBar* bar) override { progressBar = bar; }
    void SetOcrActive(bool on) override { ocrActive = on; }
    void SetProtectPDF(bool on) override { protectPdf = on; }
    // These four return pointers to members, so they stay owned by this object and are valid only
    // while it lives.
    QAction* XferMemItem() override { return &xferMem; }
    QAction* DeviceProgressItem() override { return &deviceProgress; }
    QAction* AutoCutCustomItem() override { return &cutCustom; }
    QAction* AutoCutA4Item() override { return &cutA4; }
    QPoint AutoCutCustom() const override { return autoCutCustom; }

    QWidget widget;
    std::vector<std::unique_ptr<TImageListItem>> pages;
    std::vector<bool> scanned; // per page: handed over as scanned
    // Borrowed: the bar is stored but never deleted here.
    QProgressBar* progressBar = nullptr;
    bool ocrActive = false;
    bool protectPdf = false;
    QAction xferMem;
    QAction deviceProgress;
    QAction cutCustom;
    QAction cutA4;
    QPoint autoCutCustom { -1, -1 };
};

} // namespace zv::test
