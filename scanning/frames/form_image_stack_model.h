#pragma once

// The thumbnail list of the page-stack window (form_image_stack.h), without widgets: the
// pictures in their shown order, each with the caller's id, the name of a file dropped in, the
// text under it and its check mark (a document begins there); the size of the thumbnails; and
// the rules of the window's moving, deleting, dropping and popup menu.
//
// Thread rule: main thread only (the pictures are shared with the window's view).

#include <QImage>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace zv {

// The thumbnail sizes the zoom offers, in pixels, and its step.
inline constexpr int kImageStackMinThumbHeight = 50;
inline constexpr int kImageStackMaxThumbHeight = 800;
inline constexpr int kImageStackZoomStep = 20;
// The size of the window's design.
inline constexpr int kImageStackDefaultThumbWidth = 100;
inline constexpr int kImageStackDefaultThumbHeight = 140;

// One thumbnail.
struct TImageStackThumb {
    // The picture, reduced to fit the largest thumbnail (grey pictures as 8-bit grey).
    QImage Image;
    // The caller's id (a page's index); -1 for a file dropped into the window.
    int ImageID = -1;
    // The full name of a file dropped in; empty otherwise.
    QString FileName;
    // The text under the thumbnail (a dropped file's name without folder).
    QString Text;
    // A document begins with this thumbnail.
    bool Checked = false;
};

// What the popup menu offers for the selected thumbnail.
struct TImageStackPopupState {
    bool DeleteEnabled = false;
    bool NewDocEnabled = false;
    // The check mark of "Hier neues Dokument beginnen": the selected thumbnail's.
    bool NewDocChecked = false;
};

// Told of the list's changes, for a view over it.
struct TImageStackListener {
    // Before and after a change of the list's order or length.
    std::function<void()> ListChanging;
    std::function<void()> ListChanged;
    // After a thumbnail's check mark changed.
    std::function<void(int index)> CheckChanged;
};

class TImageStackModel {
public:
    void SetListener(TImageStackListener listener) { m_listener = std::move(listener); }

    int Count() const { return int(m_thumbs.size()); }
    // The thumbnail at the index (0 to Count() - 1).
    const TImageStackThumb& Thumb(int index) const { return m_thumbs.at(size_t(index)); }

    // Appends a thumbnail of the picture with the caller's id and the text under it; returns
    // its index.
    int AppendImage(const QImage& image, int imageID, const QString& text = {});
    // Appends every file that exists and holds exactly one picture of a format the program reads
    // (told by its content, which its extension must name: jpg and jpeg, tif and tiff alike) as a
    // thumbnail without id, its text the file name without folder.
    // Returns one line for each file refused: "Grafikformat "<name without folder>" wird nicht
    // unterstützt.", or the message of an error while it was appended.
    QStringList AppendFiles(const QStringList& fileNames);

    // Sets the check mark; nothing for an index outside the list.
    void SetChecked(int index, bool checked);
    // Removes the thumbnail; nothing for an index outside the list.
    void Delete(int index);
    // Moves the thumbnails of the selection (indices in any order; those outside the list
    // ignored), in their order, before the thumbnail at insertIndex (Count(): to the end); when
    // that one is selected itself, before the first one after it that is not. Returns the
    // indices of the moved thumbnails afterwards, ascending.
    std::vector<int> MoveBefore(std::vector<int> selection, int insertIndex);

    // The thumbnails of every document in shown order: a document begins with the first
    // thumbnail and with every further one that carries a check mark.
    std::vector<std::vector<int>> Documents() const;

    int ThumbnailWidth() const { return m_thumbWidth; }
    int ThumbnailHeight() const { return m_thumbHeight; }
    // Takes the height when it lies within 50 to 800; in any case the width becomes the height's
    // A4 width, round(height / 297 * 210). Returns whether the height was taken.
    bool SetThumbnailHeight(int height);

    // The popup menu for the selected thumbnail (-1: none).
    TImageStackPopupState PopupState(int selected) const;

    // The index before which dragged thumbnails land for the position, given the thumbnails'
    // rectangles in shown order: on a thumbnail's left half that thumbnail, on its right half the
    // next; beside the thumbnails the first one that follows the position in reading order (a
    // later row, or further right in the same row); after the last one the count.
    static int InsertionIndex(const std::vector<QRect>& thumbRects, const QPoint& position);
    // Where the insertion mark is drawn for the index: across the top of that thumbnail, or just
    // below the last one for the count, 10 pixels in from either side. None without thumbnails
    // or for an index outside 0 to the count.
    static std::optional<QLine> InsertionLine(const std::vector<QRect>& thumbRects, int insertIndex);

private:
    // Between these the list neither allocates nor throws, so the view always hears the end of a
    // change it was told of.
    void changing() const;
    void changed() const;
    // Room for one more thumbnail, made before a change begins.
    void makeRoom();

    std::vector<TImageStackThumb> m_thumbs;
    int m_thumbWidth = kImageStackDefaultThumbWidth;
    int m_thumbHeight = kImageStackDefaultThumbHeight;
    TImageStackListener m_listener;
};

} // namespace zv
