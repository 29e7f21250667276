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

#include "foundation/res_text.h"
#include "scanning/pages/image_io.h"

namespace zv {

class TImageListItem;

ZV_RESTEXT(rsImageEditApplyFailed, "Die Änderung konnte nicht in die Seite übernommen werden.");

// The step in degrees of the normal deskew's fine search.
inline constexpr double kFineSkewStep = 0.1;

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
    // Empties the view and drops the change.
    void Clear();

    const QImage& Image() const { return m_image; }
    bool ImageLoaded = false;
    // The page was changed (a change applied) since IsModified was last cleared.
    bool IsModified = false;
    // The view holds changes not yet applied to the page.
    bool Modified() const { return FModified; }

    // Writes the view's image into the page in the page's format, sets IsModified and clears the
    // change; for a page whose format is unknown it only clears the change. Raises EZeError when
    // the format is not written or the image cannot be stored: the page, the change and
    // IsModified then stay as they were.
    void ApplyChangeToImageListItem();
    // Straightens the view's image (fast or normal detection) and cuts it back to its size.
    // True when it changed.
    bool CorrectSkew(bool fast);
    // Loads the page again, dropping every change not applied.
    void ReloadImage();
    // Writes the view's image to the file (SaveAsFileName) in the format its extension names and
    // returns the name written; the page stays. Raises EZeError when the format is not written
    // or the file cannot be written.
    QString SaveImageAs(const QString& fileName, const QString& filter = {}) const;
    // The name as chosen when its extension names a format that is written; otherwise with the
    // extension of the chosen dialog filter ("PNG (*.png)") added.
    static QString SaveAsFileName(const QString& fileName, const QString& filter);
    // The angle as the program writes numbers, followed by "°".
    static QString AngleText(double angle);
    // The file-dialog filters of the formats the view can be saved in, one a format.
    static QStringList SaveAsFilters();

private:
    TImageListItem* FCurrImage = nullptr;
    bool FModified = false;
    QImage m_image;
    TImageIO m_io;
};

}  // namespace zv
