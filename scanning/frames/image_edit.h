#pragma once

// The work of the page image editor without its window: one captured page (not owned) loaded
// into the view's image, the deskew, undoing every change since loading, applying the change to
// the page and saving a copy under another name. The window (form_image_edit.h) shows the image
// and runs the commands.
//
// Thread rule: main thread only.

#include <functional>

#include <QImage>
#include <QString>
#include <QStringList>

#include "scanning/pages/image_io.h"

namespace zv {

class TImageListItem;

class TImageEditor {
public:
    // Asks whether to turn the page by the detected angle (only in developer mode); the text is
    // the angle followed by "°". True goes on.
    std::function<bool(const QString& angleText)> ConfirmAngle;

    TImageListItem* CurrImage() const { return FCurrImage; }
    // Remembers the page and loads its image into the view when its format is known; clears
    // the change. ImageLoaded tells whether it was loaded.
    void SetCurrImage(TImageListItem* item);
    // Shows a picture without a page (ImageLoaded set).
    void SetImage(const QImage& image);
    // Empties the view.
    void Clear();

    const QImage& Image() const { return m_image; }
    bool ImageLoaded = false;
    // The page was changed (a change applied) since IsModified was last cleared.
    bool IsModified = false;
    // The view holds changes not yet applied to the page.
    bool Modified() const { return FModified; }

    // Writes the view's image into the page in the page's format and sets IsModified; nothing
    // for a page whose format is unknown. Clears the change.
    void ApplyChangeToImageListItem();
    // Straightens the view's image (fast or normal detection) and cuts it back to its size.
    // True when it changed.
    bool CorrectSkew(bool fast);
    // Loads the page again, dropping every change not applied.
    void ReloadImage();
    // Writes the view's image to the file in the format its extension names; the page stays.
    // Raises EZeError when the format is not written or the file cannot be written.
    void SaveImageAs(const QString& fileName) const;
    // The file-dialog filters of the formats the view can be saved in, one a format.
    static QStringList SaveAsFilters();

private:
    TImageListItem* FCurrImage = nullptr;
    bool FModified = false;
    QImage m_image;
    TImageIO m_io;
};

}  // namespace zv
