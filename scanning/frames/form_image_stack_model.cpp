/*
 * Holds the ordered page thumbnails of a stack and works out where dragged ones land. Pictures
 * enter through AppendImage or AppendFiles, shrunk to the largest size the zoom allows. Appending,
 * deleting and moving enclose the edit between changing() and changed(), so the listener hears of
 * both ends; a check mark has its own notification and a new size has none. In a drag,
 * InsertionIndex turns a position into an index that InsertionLine can mark and MoveBefore
 * accepts. Documents finally cuts the list into documents at the checked pages.
 */
#include "scanning/frames/form_image_stack_model.h"

#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "scanning/pages/image_io.h"
#include "scanning/pages/image_list_item.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace zv {

namespace {

// The insertion mark stands this far inside the thumbnail's sides.
constexpr int kInsertionLineInset = 10;

// The width of an A4 page of the height.
int a4Width(int height)
{
    // Height 140 gives 98.99, so 99; the maximum of 800 gives 566.
    return qRound(height / 297.0 * 210.0);
}

// Whether every colour of the picture is a grey.
bool isGrey(const QImage& image)
{
    // Palette formats are judged by their colour table. Other formats count as coloured without a
    // look at their pixels, so a grey scan stored as RGB takes the colour path in reduced().
    switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return true;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return image.allGray();
    default:
        return false;
    }
}

// The picture no larger than the largest thumbnail shows it: a stack of scans kept whole would
// hold the stack's full pixels a second time. A grey picture (a black-and-white scan among them)
// stays one byte a pixel rather than four.
QImage reduced(const QImage& image)
{
    const QSize largest(a4Width(kImageStackMaxThumbHeight), kImageStackMaxThumbHeight);
    // A picture that already fits is never enlarged. A larger one keeps its proportions: a
    // landscape scan of 3508 x 2480 ends at 566 x 400.
    if (image.width() <= largest.width() && image.height() <= largest.height())
        return image;
    if (!isGrey(image))
        return image.scaled(largest, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8)
                      .scaled(largest, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Smooth scaling may hand back another pixel format, which would lose the saving of one byte a
    // pixel.
    if (grey.format() != QImage::Format_Grayscale8)
        grey.convertTo(QImage::Format_Grayscale8);
    return grey;
}

// The same format under both of its extensions.
QString formatOfExtension(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("jpeg"))
        return QStringLiteral("jpg");
    if (ext == QLatin1String("tiff"))
        return QStringLiteral("tif");
    return ext;
}

// The file's only picture; null when the file is missing, of a format not read, holds several
// pictures (a multi-page TIFF, an animation) or none, or its extension does not name the format
// of its content (a page is later read by its extension).
QImage singlePicture(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString format = ImageFormatOfContent(file);
    // The cheap tests stand first, so pages are counted only for a readable format that the
    // extension matches. A PNG named scan.tif stops at the comparison. The extension is also
    // tested as written, because formatOfExtension has folded "tiff" into "tif" and so says
    // nothing about the longer spelling.
    if (format.isEmpty() || !IsReadableImageFormat(format) || formatOfExtension(fileName) != format
        || !IsReadableImageFormat(QFileInfo(fileName).suffix().toLower()) || ImagePageCount(file, format) != 1)
        return {};
    TImageIO imgIO;
    QImage image;
    imgIO.Load(file, format, 0, image);
    return image;
}

} // namespace

void TImageStackModel::changing() const
{
    if (m_listener.ListChanging)
        m_listener.ListChanging();
}

void TImageStackModel::changed() const
{
    if (m_listener.ListChanged)
        m_listener.ListChanged();
}

void TImageStackModel::makeRoom()
{
    // Called before changing(), so that the push_back after it needs no new memory and cannot fail
    // between the two notifications. Doubling (16, 32, 64 and so on) keeps long stacks from being
    // moved at every page.
    if (m_thumbs.size() == m_thumbs.capacity())
        m_thumbs.reserve(std::max<size_t>(16, 2 * m_thumbs.size()));
}

int TImageStackModel::AppendImage(const QImage& image, int imageID, const QString& text)
{
    // Scaling can run out of memory, so the thumbnail is complete before the listener hears of a
    // change.
    TImageStackThumb thumb{ reduced(image), imageID, {}, text, false };
    makeRoom();
    changing();
    m_thumbs.push_back(std::move(thumb));
    changed();
    return Count() - 1;
}

QStringList TImageStackModel::AppendFiles(const QStringList& fileNames)
{
    QStringList refused;
    for (const QString& fileName : fileNames) {
        const QString name = QFileInfo(fileName).fileName();
        // A failure costs only the file concerned: its message joins the refused ones and the loop
        // goes on. Files added earlier stay in the list.
        try {
            const QImage image = QFileInfo(fileName).isFile() ? singlePicture(fileName) : QImage();
            if (image.isNull()) {
                refused << SafeFormat(LoadResString(rsImageFormatNotSupported), { name });
                continue;
            }
            // A page from a file carries the ID -1 and its full path; its text is the bare file
            // name.
            TImageStackThumb thumb{ reduced(image), -1, fileName, name, false };
            makeRoom();
            changing();
            m_thumbs.push_back(std::move(thumb));
            changed();
        } catch (const std::exception& e) {
            refused << ErrorMessageOf(e);
        }
    }
    return refused;
}

void TImageStackModel::SetChecked(int index, bool checked)
{
    // An unchanged mark sends no notification, so a listener that writes the same state back does
    // not start a loop.
    if (index < 0 || index >= Count() || m_thumbs[size_t(index)].Checked == checked)
        return;
    m_thumbs[size_t(index)].Checked = checked;
    if (m_listener.CheckChanged)
        m_listener.CheckChanged(index);
}

void TImageStackModel::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    changing();
    m_thumbs.erase(m_thumbs.begin() + index);
    changed();
}

// Moves the selected thumbnails, in list order, before insertIndex, which counts positions as they
// are before the move. Returns their new indexes, or nothing when no valid index was selected.
// With A B C D E, selection {3, 1} and insertIndex 3, A and C stay ahead of the target, so the
// result is A C B D E and {2, 3}.
std::vector<int> TImageStackModel::MoveBefore(std::vector<int> selection, int insertIndex)
{
    // Sorted and free of duplicates, the selection has as many entries as thumbnails will move,
    // which the reserve for moved and the returned indexes rely on.
    std::sort(selection.begin(), selection.end());
    selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
    std::erase_if(selection, [this](int index) { return index < 0 || index >= Count(); });
    if (selection.empty())
        return {};
    std::vector<bool> selected(m_thumbs.size(), false);
    for (const int index : selection)
        selected[size_t(index)] = true;
    int target = std::clamp(insertIndex, 0, Count());
    while (target < Count() && selected[size_t(target)])
        ++target;

    // Nothing below allocates once the view is told of the change, which it must hear the end of.
    std::vector<TImageStackThumb> moved;
    std::vector<TImageStackThumb> rest;
    moved.reserve(selection.size());
    rest.reserve(m_thumbs.size());
    changing();
    int restBeforeTarget = 0;
    for (int index = 0; index < Count(); ++index) {
        if (selected[size_t(index)]) {
            moved.push_back(std::move(m_thumbs[size_t(index)]));
        } else {
            rest.push_back(std::move(m_thumbs[size_t(index)]));
            if (index < target)
                ++restBeforeTarget;
        }
    }
    // rest was reserved for the whole list, so this insertion does not reallocate. The moved-from
    // elements stay in moved, whose size still counts them below.
    rest.insert(rest.begin() + restBeforeTarget, std::make_move_iterator(moved.begin()),
        std::make_move_iterator(moved.end()));
    m_thumbs = std::move(rest);
    changed();
    std::vector<int> placed;
    for (int k = 0; k < int(moved.size()); ++k)
        placed.push_back(restBeforeTarget + k);
    return placed;
}

std::vector<std::vector<int>> TImageStackModel::Documents() const
{
    std::vector<std::vector<int>> documents;
    for (int index = 0; index < Count(); ++index) {
        // The first page opens a document even when unchecked. Five pages with marks on 2 and 3
        // give {0, 1}, {2} and {3, 4}; an empty list gives no documents.
        if (documents.empty() || m_thumbs[size_t(index)].Checked)
            documents.emplace_back();
        documents.back().push_back(index);
    }
    return documents;
}

bool TImageStackModel::SetThumbnailHeight(int height)
{
    const bool taken = height >= kImageStackMinThumbHeight && height <= kImageStackMaxThumbHeight;
    if (taken)
        m_thumbHeight = height;
    // Recomputed for a refused height too: at 140, a request for 40 returns false, keeps 140 and
    // still sets the width to 99.
    m_thumbWidth = a4Width(m_thumbHeight);
    return taken;
}

TImageStackPopupState TImageStackModel::PopupState(int selected) const
{
    // Takes the -1 of an absent selection as well and answers with the default state.
    if (selected < 0 || selected >= Count())
        return {};
    return { true, true, m_thumbs[size_t(selected)].Checked };
}

int TImageStackModel::InsertionIndex(const std::vector<QRect>& thumbRects, const QPoint& position)
{
    const int count = int(thumbRects.size());
    for (int index = 0; index < count; ++index) {
        const QRect& rect = thumbRects[size_t(index)];
        // The left half means before this thumbnail, the right half after it. For a thumbnail
        // spanning x 0 to 99 the centre is 49, so 48 gives index and 49 gives index + 1.
        if (rect.contains(position))
            return position.x() < rect.center().x() ? index : index + 1;
    }
    // Between thumbnails, the first one further on in reading order is taken, which requires the
    // rectangles in shown order. With rows of three, a position right of the first row's last
    // thumbnail gives 3, the start of the second row.
    for (int index = 0; index < count; ++index) {
        const QRect& rect = thumbRects[size_t(index)];
        const bool sameRow = position.y() >= rect.top() && position.y() <= rect.bottom();
        if (rect.top() > position.y() || (sameRow && rect.left() > position.x()))
            return index;
    }
    return count;
}

std::optional<QLine> TImageStackModel::InsertionLine(const std::vector<QRect>& thumbRects, int insertIndex)
{
    const int count = int(thumbRects.size());
    if (count == 0 || insertIndex < 0 || insertIndex > count)
        return std::nullopt;
    // No thumbnail stands at index count, so the line goes directly below the last one. For a
    // single thumbnail of 100 x 140 at the origin, index 0 gives a line from x 10 to 89 at y 0,
    // and index 1 the same at y 140.
    const bool pastEnd = insertIndex == count;
    const QRect& rect = thumbRects[size_t(pastEnd ? count - 1 : insertIndex)];
    const int y = pastEnd ? rect.bottom() + 1 : rect.top();
    return QLine(rect.left() + kInsertionLineInset, y, rect.right() - kInsertionLineInset, y);
}

} // namespace zv
