#pragma once

// The program's shared images and screen tips: the command images in 16 and 32 pixels, the
// document-type images (the user's own appended at start), the images of the image combo boxes
// and the screen tips of the ribbon's commands.
//
// The images come from the Adwaita icon theme (package adwaita-icon-theme, CC-BY-SA 3.0 or
// LGPL 3), looked up by the name the index tables give. An image the theme does not have
// stays empty; the lists keep their count and order, which is what forms refer to.

#include <memory>
#include <vector>

#include <QIcon>
#include <QPixmap>
#include <QString>

#include "foundation/res_text.h"

class QComboBox;
class QLabel;

namespace zv {

ZV_RESTEXT(rserrImageNotLoaded, "Die Grafik \"%s\" kann nicht geladen werden.");

// Images of one size, referred to by index. Controls that show a list's images (buttons, pick
// lists, trees) refer to it by a plain pointer and never own it: a list outlives every control
// that shows it. The program's lists belong to TDModImages, made before the first window and
// freed after the last; a form's own list is a member of the form.
class TSvgImageList {
public:
    explicit TSvgImageList(int size) : m_size(size) {}

    int Size() const { return m_size; }
    int Count() const { return int(m_icons.size()); }
    void Add(const QIcon& icon) { m_icons.push_back(icon); }
    // The image at the index; a null icon outside the list.
    QIcon Icon(int index) const;
    // The image drawn at the list's size; a null pixmap outside the list or for an empty image.
    QPixmap Pixmap(int index) const;

private:
    int m_size;
    std::vector<QIcon> m_icons;
};

// One screen tip: header, description and footer, and whether the repository's standard
// footer follows.
struct TScreenTip {
    QString Name;
    QString Header;
    QString Description;
    QString Footer;
    bool StandardFooter = false;
};

// The shared images of the program; made once at start-up, before every other module.
class TDModImages {
public:
    // Number of images of the command lists and of the built-in document-type images.
    static constexpr int kCommandImageCount = 228;
    static constexpr int kBuiltInDocImageCount = 97;

    TDModImages();
    ~TDModImages();
    TDModImages(const TDModImages&) = delete;
    TDModImages& operator=(const TDModImages&) = delete;

    const TSvgImageList& CBImages() const { return m_cbImages; }
    const TSvgImageList& ImagesSvg32() const { return m_images32; }
    const TSvgImageList& ImagesSvg16() const { return m_images16; }
    const TSvgImageList& DocImagesSvg() const { return m_docImages; }

    // The screen tips in their fixed order.
    const std::vector<TScreenTip>& ScreenTips() const { return m_tips; }
    // The named tip (exact name); null when there is none.
    TScreenTip* ScreenTip(const QString& name);
    // The footer that tips marked StandardFooter show after their own.
    QString StandardFooter() const;

    // The administrator shield: the program never elevates, so these stay empty.
    QPixmap ShieldBmpSmall() const { return {}; }
    QPixmap ShieldBmpLarge() const { return {}; }
    QIcon ShieldIconSmall() const { return {}; }
    QIcon ShieldIconLarge() const { return {}; }

    // Shows the image of the list (null: ImagesSvg32) in the label, which becomes transparent,
    // unfocusable and without context menu. False, with the label's picture kept, when the
    // list has no such image.
    bool LoadImageFromSvgList(QLabel* image, int index, const TSvgImageList* list = nullptr) const;

    // Appends the folder's *.bmp files of exactly 16 x 16 pixels, then its *.svg files (names
    // without case, each group by name), to DocImagesSvg. Nothing for a missing folder. Raises
    // EZeError "Die Grafik "<file>" kann nicht geladen werden." for a file that cannot be
    // loaded; the images appended before it stay.
    void AppendCustomDocImages(const QString& path);

    // Appends one item per document-type image to the combo box: its image, its description
    // and its index as the item's data.
    void AddDocImagesToCobox(QComboBox* cobox) const;

private:
    TSvgImageList m_cbImages{16};
    TSvgImageList m_images32{32};
    TSvgImageList m_images16{16};
    TSvgImageList m_docImages{16};
    std::vector<TScreenTip> m_tips;
};

// The description of a document-type image index ("Dokument", "Brief", ...; "Grafik <i + 1>"
// beyond the built-in images), in the interface language.
QString DocImageDescription(int index);

// The path of the theme's image of that name, or empty when the theme has none.
QString ThemeImagePath(const QString& iconName);

// The run's image module, or null before start-up made it (not owned).
TDModImages* DModImages();
// Makes `images` the run's image module (not owned; null clears it); returns the previous one.
TDModImages* SetDModImages(TDModImages* images);

}  // namespace zv
