/*
 * Converts decoded pages to black and white or a small palette, drops out ink, rotates them and
 * measures their skew. The black-and-white modes and the skew search first reduce a page to a
 * GreyPlane; each mode then sets bits on an all-white 1-bit image, so pixels it does not touch
 * stay white. Palette reduction works on 32-bit colour and shares the Bayer matrix with the
 * ordered dithering. Skew detection hands a Leptonica bitmap of dark pixels or edges to a sweep,
 * and its result has the sign that RotateBitmap expects. Operations that build a new image copy
 * the resolution across before replacing the old one.
 */
#include "scanning/pages/image_processing.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include <QPainter>
#include <QTransform>

#include <leptonica/allheaders.h>

namespace zv {

namespace {

// ---- grey levels

struct GreyPlane {
    int width = 0;
    int height = 0;
    // Holds exactly width * height bytes without padding between rows, unlike the scan lines of a
    // QImage.
    std::vector<uchar> level;  // row by row

    // Does no bounds check; callers keep x and y inside the plane. The casts to size_t keep the
    // product from overflowing int on very large pages.
    uchar at(int x, int y) const { return level[size_t(y) * size_t(width) + size_t(x)]; }
};

// The grey level of every pixel, taken from its red, green and blue (qGray).
GreyPlane greyPlaneOf(const QImage& bitmap)
{
    // With 32 bits per pixel each scan line can be read as an array of QRgb, whatever format the
    // page came in.
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB32);
    GreyPlane plane{rgb.width(), rgb.height(), {}};
    plane.level.resize(size_t(plane.width) * size_t(plane.height));
    for (int y = 0; y < plane.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = plane.level.data() + size_t(y) * size_t(plane.width);
        for (int x = 0; x < plane.width; ++x)
            out[x] = uchar(qGray(line[x]));
    }
    return plane;
}

// A white 1-bit page of the size whose colour 1 is black.
QImage whiteMono(int width, int height)
{
    // The constructor leaves the pixel memory uninitialised, so the fill with index 0 is what
    // makes the page white.
    QImage mono(width, height, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(0);
    return mono;
}

// Format_Mono keeps the leftmost pixel in the highest bit of a byte: x = 10 lands in byte 1 with
// mask 0x20. Bits are only set, never cleared, so the image has to start out white.
void setBlack(QImage& mono, int x, int y)
{
    mono.scanLine(y)[x >> 3] |= uchar(0x80 >> (x & 7));
}

// ---- global levels

int meanLevel(const GreyPlane& grey)
{
    quint64 sum = 0;
    for (uchar v : grey.level)
        sum += v;
    // The division rounds down and thresholdAt compares strictly, so a page of one grey level
    // comes out all white.
    return grey.level.empty() ? 128 : int(sum / grey.level.size());
}

// Kapur's maximum entropy: the split t of the histogram that maximises the entropies of
// [0, t] and [t + 1, 255] together; pixels up to t are black, so the level is t + 1. A page of one
// grey level keeps it on its side of the middle.
int maximumEntropyLevel(const GreyPlane& grey)
{
    std::array<double, 256> p{};
    for (uchar v : grey.level)
        p[v] += 1.0;
    for (double& v : p)
        v /= double(grey.level.size());
    // With running sums of p and p * log p, the entropy of either side follows without adding up
    // the histogram again for each split.
    double cumP = 0, cumPLogP = 0, totalPLogP = 0;
    for (double v : p)
        totalPLogP += v > 0 ? v * std::log(v) : 0;
    int best = -1;
    double bestEntropy = 0;
    for (int t = 0; t < 255; ++t) {
        cumP += p[size_t(t)];
        cumPLogP += p[size_t(t)] > 0 ? p[size_t(t)] * std::log(p[size_t(t)]) : 0;
        const double upper = 1.0 - cumP;
        // A split with nothing on one side would take the logarithm of zero and divide by it. The
        // small tolerance absorbs the rounding left in 1.0 - cumP.
        if (cumP <= 1e-12 || upper <= 1e-12)
            continue;
        const double entropy = std::log(cumP) - cumPLogP / cumP + std::log(upper) - (totalPLogP - cumPLogP) / upper;
        // The strict comparison keeps the lowest of equally good splits. With half the pixels at
        // 50 and half at 200, every t from 50 to 199 scores 0, so t = 50 wins and the level is 51.
        if (best < 0 || entropy > bestEntropy) {
            best = t;
            bestEntropy = entropy;
        }
    }
    // No split is found when all pixels share one level; 128 then turns a page of level 40 black
    // and one of level 200 white.
    return best < 0 ? 128 : best + 1;
}

QImage thresholdAt(const GreyPlane& grey, int level)
{
    QImage mono = whiteMono(grey.width, grey.height);
    for (int y = 0; y < grey.height; ++y) {
        for (int x = 0; x < grey.width; ++x) {
            // Strictly darker than the level: level 0 leaves every pixel white and 256 makes every
            // pixel black.
            if (grey.at(x, y) < level)
                setBlack(mono, x, y);
        }
    }
    return mono;
}

// ---- local threshold

constexpr int kLocalWindow = 8;
constexpr int kLocalOffset = 4;

enum class LocalStatistic { MidRange, Median, Mean };

// The window of a pixel: from 4 before it to 3 after it, cut at the page's edges.
int windowStart(int i)
{
    // Pixel 10 has the window 6 to 13, pixel 0 only 0 to 3. The pixel itself is always inside, so
    // no window is empty.
    return std::max(0, i - kLocalWindow / 2);
}
int windowEnd(int i, int size)
{
    return std::min(size - 1, i + kLocalWindow / 2 - 1);
}

// Minimum, maximum or sum of every window, one axis after the other.
template <typename T, typename Combine>
std::vector<T> separableWindows(const GreyPlane& grey, Combine combine)
{
    // Minimum, maximum and sum may be built up in any order, so combining along rows and then
    // combining those results along columns equals visiting the full square, with about 16 steps a
    // pixel instead of 64. T has to hold the final value: a sum reaches 64 * 255 = 16320, which
    // needs int.
    const int w = grey.width, h = grey.height;
    std::vector<T> rows(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            T acc = grey.at(windowStart(x), y);
            for (int i = windowStart(x) + 1; i <= windowEnd(x, w); ++i)
                acc = combine(acc, T(grey.at(i, y)));
            rows[size_t(y) * size_t(w) + size_t(x)] = acc;
        }
    }
    // The second pass needs the row results of its neighbours unchanged, so it writes to a vector
    // of its own.
    std::vector<T> result(rows.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            T acc = rows[size_t(windowStart(y)) * size_t(w) + size_t(x)];
            for (int i = windowStart(y) + 1; i <= windowEnd(y, h); ++i)
                acc = combine(acc, rows[size_t(i) * size_t(w) + size_t(x)]);
            result[size_t(y) * size_t(w) + size_t(x)] = acc;
        }
    }
    return result;
}

// 64 in the interior but 4 * 4 = 16 in the top left corner of a larger page, so that means near
// the edges are divided by the true number of pixels.
int windowCount(int x, int y, const GreyPlane& grey)
{
    return (windowEnd(x, grey.width) - windowStart(x) + 1) * (windowEnd(y, grey.height) - windowStart(y) + 1);
}

// The median of every window, by a sliding histogram along each row.
std::vector<uchar> windowMedians(const GreyPlane& grey)
{
    // A median cannot be put together from row medians, hence the histogram. It is rebuilt for
    // each row, and from pixel to pixel at most one column leaves and one enters.
    const int w = grey.width, h = grey.height;
    std::vector<uchar> result(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const int y0 = windowStart(y), y1 = windowEnd(y, h);
        std::array<int, 256> histogram{};
        int count = 0;
        const auto addColumn = [&](int x, int delta) {
            for (int r = y0; r <= y1; ++r)
                histogram[grey.at(x, r)] += delta;
            count += delta * (y1 - y0 + 1);
        };
        // Invariant: `below` is the sum of histogram[0] up to histogram[median - 1]. Every change
        // to the histogram or to `median` has to keep it true.
        int median = 0, below = 0;  // below: how many values lie under `median`
        // Corrects `below` against the current median along with the histogram, which is why
        // columns go through here and not straight through addColumn.
        const auto changeColumn = [&](int x, int delta) {
            for (int r = y0; r <= y1; ++r) {
                if (grey.at(x, r) < median)
                    below += delta;
            }
            addColumn(x, delta);
        };
        // Loads the window of the first pixel, columns 0 to 3 on a wide enough page.
        for (int x = 0; x <= windowEnd(0, w); ++x)
            changeColumn(x, 1);
        for (int x = 0; x < w; ++x) {
            if (x > 0) {
                // The window start stays at 0 up to x = 4, so the first column to leave is column
                // 0 at x = 5. Likewise the end stops moving at the right edge and nothing is added
                // there.
                if (windowStart(x) > windowStart(x - 1))
                    changeColumn(windowStart(x - 1), -1);
                if (windowEnd(x, w) > windowEnd(x - 1, w))
                    changeColumn(windowEnd(x, w), 1);
            }
            // The median is the value at sorted index count / 2.
            const int k = count / 2;
            // Moves on from the previous pixel's median, down and then up, until below <= k <
            // below + histogram[median]. Both loops stay inside the histogram: `below` is 0 at
            // median 0, and k is less than the count. With 64 values k is 32, the upper of the two
            // middle ones.
            while (below > k)
                below -= histogram[size_t(--median)];
            while (below + histogram[size_t(median)] <= k)
                below += histogram[size_t(median++)];
            result[size_t(y) * size_t(w) + size_t(x)] = uchar(median);
        }
    }
    return result;
}

// Computes a reference level for each pixel from its window and blackens the pixels clearly darker
// than it. The three statistics differ only in how `level` is filled.
QImage localThreshold(const GreyPlane& grey, LocalStatistic statistic)
{
    std::vector<int> level(grey.level.size());
    switch (statistic) {
    case LocalStatistic::MidRange: {
        const auto low = separableWindows<uchar>(grey, [](uchar a, uchar b) { return std::min(a, b); });
        // Minimum and maximum fit in uchar, and their sum below is computed as int, so it cannot
        // wrap.
        const auto high = separableWindows<uchar>(grey, [](uchar a, uchar b) { return std::max(a, b); });
        for (size_t i = 0; i < level.size(); ++i)
            level[i] = (low[i] + high[i]) / 2;
        break;
    }
    case LocalStatistic::Median: {
        const auto medians = windowMedians(grey);
        std::copy(medians.begin(), medians.end(), level.begin());
        break;
    }
    case LocalStatistic::Mean: {
        const auto sums = separableWindows<int>(grey, [](int a, int b) { return a + b; });
        for (int y = 0; y < grey.height; ++y) {
            for (int x = 0; x < grey.width; ++x) {
                const size_t i = size_t(y) * size_t(grey.width) + size_t(x);
                level[i] = sums[i] / windowCount(x, y, grey);
            }
        }
        break;
    }
    }
    QImage mono = whiteMono(grey.width, grey.height);
    for (int y = 0; y < grey.height; ++y) {
        for (int x = 0; x < grey.width; ++x) {
            // The offset keeps slight unevenness white: at a level of 200 a pixel of 196 stays
            // white and one of 195 turns black. An area of uniform grey comes out white however
            // dark it is, as no pixel there is below its own window's level.
            if (grey.at(x, y) < level[size_t(y) * size_t(grey.width) + size_t(x)] - kLocalOffset)
                setBlack(mono, x, y);
        }
    }
    return mono;
}

// ---- dithering

// The 8 x 8 Bayer matrix, values 0 to 63.
int bayer(int x, int y)
{
    // The lowest bits of x and y end up in the highest bits of the value, which puts neighbouring
    // cells far apart in the order. The top left 2 x 2 cells are 0 and 32, then 48 and 16.
    int value = 0;
    for (int bit = 2; bit >= 0; --bit) {
        const int xb = (x >> (2 - bit)) & 1, yb = (y >> (2 - bit)) & 1;
        value |= ((xb ^ yb) << (2 * bit + 1)) | (yb << (2 * bit));
    }
    return value;
}

QImage orderedDither(const GreyPlane& grey)
{
    QImage mono = whiteMono(grey.width, grey.height);
    for (int y = 0; y < grey.height; ++y) {
        for (int x = 0; x < grey.width; ++x) {
            // Compares grey / 256 with (bayer + 0.5) / 64 in whole numbers. Grey 0 is black in
            // every cell, 255 in none, and 128 in the 32 cells with values from 32 up.
            if (grey.at(x, y) * 64 < bayer(x & 7, y & 7) * 256 + 128)
                setBlack(mono, x, y);
        }
    }
    return mono;
}

QImage floydSteinberg(const GreyPlane& grey)
{
    QImage mono = whiteMono(grey.width, grey.height);
    const int w = grey.width;
    // The error for pixel x sits at index x + 1. The margins let the first pixel pass error to its
    // lower left and the last one to its right without a bounds check.
    std::vector<int> current(size_t(w) + 2), next(size_t(w) + 2);  // errors * 16, one cell margin
    for (int y = 0; y < grey.height; ++y) {
        // After the swap at the end of a row, `next` still holds the errors already used, so it
        // has to be cleared before it collects new ones.
        std::fill(next.begin(), next.end(), 0);
        for (int x = 0; x < w; ++x) {
            const int value = grey.at(x, y) + current[size_t(x) + 1] / 16;
            const int output = value < 128 ? 0 : 255;
            if (output == 0)
                setBlack(mono, x, y);
            // The weights 7, 3, 5 and 1 add up to 16, so the whole error is passed on apart from
            // the margins and rounding. Grey 100 becomes black with error 100, and the pixel to
            // its right is raised by 700 / 16 = 43.
            const int error = value - output;
            current[size_t(x) + 2] += error * 7;
            next[size_t(x)] += error * 3;
            next[size_t(x) + 1] += error * 5;
            next[size_t(x) + 2] += error;
        }
        std::swap(current, next);
    }
    return mono;
}

// ---- palette reduction

// Median cut on a histogram of 5 bits per channel.
class MedianCut {
public:
    // Expects a 32-bit image, since it reads the lines as QRgb. The bins add up the full 8-bit
    // values, so palette colours are averages finer than the 5-bit cells.
    explicit MedianCut(const QImage& rgb)
    {
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                Bin& bin = m_bins[size_t(binOf(line[x]))];
                ++bin.count;
                bin.red += qRed(line[x]);
                bin.green += qGreen(line[x]);
                bin.blue += qBlue(line[x]);
            }
        }
    }

    QList<QRgb> palette(int colours)
    {
        std::vector<std::vector<int>> boxes(1);
        for (int i = 0; i < int(m_bins.size()); ++i) {
            if (m_bins[size_t(i)].count > 0)
                boxes[0].push_back(i);
        }
        while (int(boxes.size()) < colours) {
            // Split the box with the most pixels that holds more than one bin.
            int chosen = -1;
            quint64 most = 0;
            for (int b = 0; b < int(boxes.size()); ++b) {
                const quint64 pixels = pixelCount(boxes[size_t(b)]);
                // A box with a single bin cannot be divided, however many pixels it holds.
                if (boxes[size_t(b)].size() > 1 && pixels > most) {
                    most = pixels;
                    chosen = b;
                }
            }
            // With fewer occupied bins than wanted colours nothing is left to split, and the
            // palette comes out shorter than asked for.
            if (chosen < 0)
                break;
            std::vector<int>& box = boxes[size_t(chosen)];
            const int channel = widestChannel(box);
            std::sort(box.begin(), box.end(), [&](int a, int b) { return component(a, channel) < component(b, channel); });
            quint64 half = 0;
            size_t cut = 1;
            for (; cut < box.size(); ++cut) {
                half += m_bins[size_t(box[cut - 1])].count;
                // Cuts behind the bin at which half the pixels are reached: counts of 10, 70 and
                // 20 give a first box of two bins and a second of one.
                if (half * 2 >= most)
                    break;
            }
            // When the last bin alone outweighs the others, as with counts of 10 and 90, the loop
            // runs to the end; the clamp still leaves one bin on the far side.
            cut = std::clamp<size_t>(cut, 1, box.size() - 1);
            // Growing `boxes` may move its elements and leave `box` dangling, so the next line
            // looks the box up by index again.
            boxes.emplace_back(box.begin() + qsizetype(cut), box.end());
            boxes[size_t(chosen)].resize(cut);
        }
        QList<QRgb> result;
        for (const auto& box : boxes) {
            quint64 n = 0, r = 0, g = 0, b = 0;
            for (int i : box) {
                n += m_bins[size_t(i)].count;
                r += m_bins[size_t(i)].red;
                g += m_bins[size_t(i)].green;
                b += m_bins[size_t(i)].blue;
            }
            if (n > 0)
                result.append(qRgb(int(r / n), int(g / n), int(b / n)));
        }
        return result;
    }

    // Packs the top 5 bits of red, green and blue into 0 to 32767, the index range of m_bins and
    // of the lookup table in BitmapToPalette. Red 255, green 128, blue 8 gives 31744 + 512 + 1 =
    // 32257.
    static int binOf(QRgb c) { return ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3); }

private:
    struct Bin {
        quint64 count = 0, red = 0, green = 0, blue = 0;
    };

    // Undoes binOf for one channel: 0 is red, 1 green, 2 blue.
    static int component(int bin, int channel) { return (bin >> (10 - 5 * channel)) & 31; }

    quint64 pixelCount(const std::vector<int>& box) const
    {
        quint64 n = 0;
        for (int i : box)
            n += m_bins[size_t(i)].count;
        return n;
    }

    static int widestChannel(const std::vector<int>& box)
    {
        // Starting from -1 makes the first channel count even when its range is 0. On a tie the
        // earlier channel wins, red before green before blue.
        int best = 0, bestRange = -1;
        for (int channel = 0; channel < 3; ++channel) {
            int low = 31, high = 0;
            for (int i : box) {
                low = std::min(low, component(i, channel));
                high = std::max(high, component(i, channel));
            }
            if (high - low > bestRange) {
                bestRange = high - low;
                best = channel;
            }
        }
        return best;
    }

    // One entry for each value of binOf, about a megabyte in all, which a vector keeps off the
    // stack.
    std::vector<Bin> m_bins = std::vector<Bin>(32768);
};

// The two palette colours nearest to a colour, nearest first (the same twice for a palette of one).
std::pair<int, int> nearestTwo(const QList<QRgb>& palette, QRgb c)
{
    int first = 0, second = 0;
    int firstDistance = INT_MAX, secondDistance = INT_MAX;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]), db = qBlue(c) - qBlue(palette[i]);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < firstDistance) {
            // The former nearest colour moves down to second place before it is replaced.
            second = first;
            secondDistance = firstDistance;
            first = i;
            firstDistance = distance;
        } else if (distance < secondDistance) {
            second = i;
            secondDistance = distance;
        }
    }
    // With a single palette colour no real distance ever reaches second place, and INT_MAX marks
    // that.
    return {first, secondDistance == INT_MAX ? first : second};
}

// Where the colour lies on the way from palette colour a to b: 0 at a, 1 at b.
double shareTowards(QRgb c, QRgb a, QRgb b)
{
    // Projects c onto the line from a to b and ignores the distance from that line. From black to
    // (200, 0, 0), the colour (50, 30, 0) gives 10000 / 40000 = 0.25. Colours beyond either end
    // are clamped.
    const int vr = qRed(b) - qRed(a), vg = qGreen(b) - qGreen(a), vb = qBlue(b) - qBlue(a);
    const int length = vr * vr + vg * vg + vb * vb;
    if (length == 0)
        return 0;
    const int along = (qRed(c) - qRed(a)) * vr + (qGreen(c) - qGreen(a)) * vg + (qBlue(c) - qBlue(a)) * vb;
    return std::clamp(double(along) / length, 0.0, 1.0);
}

// ---- skew

struct PixDeleter {
    // pixDestroy wants the address of the pointer and sets it to null; here that is the local
    // copy.
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixHandle = std::unique_ptr<PIX, PixDeleter>;

// The plane reduced to the width (at most its own), its height in the same proportion, each pixel
// the mean of the pixels it covers.
GreyPlane scaledDown(const GreyPlane& grey, int width)
{
    // Needs a width from 1 to the plane's own. The 64-bit product avoids overflow, and a very flat
    // page keeps at least one row.
    const int height = std::max(1, int(qint64(grey.height) * width / grey.width));
    GreyPlane scaled{width, height, std::vector<uchar>(size_t(width) * size_t(height))};
    for (int y = 0; y < height; ++y) {
        const int y0 = int(qint64(y) * grey.height / height), y1 = int(qint64(y + 1) * grey.height / height);
        for (int x = 0; x < width; ++x) {
            // Neighbouring blocks meet without gap or overlap: 10 columns reduced to 3 are split
            // as 0-3, 3-6 and 6-10. As the plane never grows, each block covers at least one pixel
            // and the division below is never by zero.
            const int x0 = int(qint64(x) * grey.width / width), x1 = int(qint64(x + 1) * grey.width / width);
            quint64 sum = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    sum += grey.at(sx, sy);
            scaled.level[size_t(y) * size_t(width) + size_t(x)] = uchar(sum / quint64((y1 - y0) * (x1 - x0)));
        }
    }
    return scaled;
}

// The dark pixels (grey below 128) as a Leptonica 1-bit image; null when there is none.
PixHandle darkPixels(const GreyPlane& grey)
{
    PixHandle pix(pixCreate(grey.width, grey.height, 1));
    if (!pix)
        return nullptr;
    l_uint32* data = pixGetData(pix.get());
    const int wordsPerLine = pixGetWpl(pix.get());
    bool any = false;
    for (int y = 0; y < grey.height; ++y) {
        l_uint32* line = data + size_t(y) * size_t(wordsPerLine);
        for (int x = 0; x < grey.width; ++x) {
            if (grey.at(x, y) < 128) {
                // Leptonica packs pixels into 32-bit words from the highest bit down, so x = 33 is
                // mask 0x40000000 in word 1. pixCreate clears the image, hence only dark pixels
                // need writing.
                line[x >> 5] |= 0x80000000u >> (x & 31);
                any = true;
            }
        }
    }
    return any ? std::move(pix) : nullptr;
}

// The edges of the plane (Sobel gradient in both directions of at least kEdgeThreshold) as a
// Leptonica 1-bit image; null when there is none.
PixHandle edgePixels(const GreyPlane& grey)
{
    // Leptonica's Sobel value is an eighth of the summed gradients: 24 is a step of about 48 grey
    // levels across one pixel, so faint text counts and paper grain does not.
    constexpr int kEdgeThreshold = 24;
    PixHandle plane(pixCreate(grey.width, grey.height, 8));
    if (!plane)
        return nullptr;
    l_uint32* data = pixGetData(plane.get());
    const int wordsPerLine = pixGetWpl(plane.get());
    for (int y = 0; y < grey.height; ++y) {
        l_uint32* line = data + size_t(y) * size_t(wordsPerLine);
        for (int x = 0; x < grey.width; ++x)
            SET_DATA_BYTE(line, x, grey.at(x, y));
    }
    const PixHandle edges(pixSobelEdgeFilter(plane.get(), L_ALL_EDGES));
    if (!edges)
        return nullptr;
    // The threshold marks what lies below it; the edges are the rest.
    PixHandle mask(pixThresholdToBinary(edges.get(), kEdgeThreshold));
    if (!mask)
        return nullptr;
    pixInvert(mask.get(), mask.get());
    // Starting at 1 lets a failed pixZero count as a mask without edges.
    l_int32 empty = 1;
    pixZero(mask.get(), &empty);
    return empty ? nullptr : std::move(mask);
}

}  // namespace

bool IsTrueColourBitmap(const QImage& bitmap)
{
    switch (bitmap.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return true;
    // ChangeTrueColourPixels takes a page through 8 bits per channel and back, which would cost a
    // 16-bit page precision.
    default:
        return false;
    }
}

bool BitmapConvertToBW(QImage& bitmap, int mode)
{
    if (bitmap.isNull())
        return false;
    // Returned with its own colour table, so which colour index is black remains the page's
    // affair.
    if (bitmap.depth() == 1)
        return true;
    const GreyPlane grey = greyPlaneOf(bitmap);
    QImage mono;
    switch (mode) {
    case -22:
        mono = localThreshold(grey, LocalStatistic::MidRange);
        break;
    case -21:
        mono = localThreshold(grey, LocalStatistic::Median);
        break;
    case -20:
        mono = localThreshold(grey, LocalStatistic::Mean);
        break;
    case -11:
        mono = orderedDither(grey);
        break;
    case -10:
        mono = floydSteinberg(grey);
        break;
    case -2:
        mono = thresholdAt(grey, maximumEntropyLevel(grey));
        break;
    case -1:
        mono = thresholdAt(grey, meanLevel(grey));
        break;
    default:
        // Numbers above 256 act as 256, all black. Negative numbers without a case above act as 0,
        // all white; kConfiguredBWMode is one of them and has to be resolved before the call.
        mono = thresholdAt(grey, std::clamp(mode, 0, 256));
        break;
    }
    // A new QImage does not know the page's resolution, so it is copied while `bitmap` is still
    // the old page.
    mono.setDotsPerMeterX(bitmap.dotsPerMeterX());
    mono.setDotsPerMeterY(bitmap.dotsPerMeterY());
    bitmap = mono;
    return true;
}

bool BitmapToPalette(QImage& bitmap, int colours)
{
    if (bitmap.isNull() || colours < 2)
        return false;
    // Format_Indexed8 stores one byte per pixel, which limits the table to 256 colours.
    colours = std::min(colours, 256);
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB32);
    const QList<QRgb> palette = MedianCut(rgb).palette(colours);
    // Ordered dithering between the two palette colours nearest to a pixel's colour: the second
    // where the pixel's share of it exceeds the Bayer threshold. The pair is looked up once per
    // cell of 5 bits a channel.
    std::vector<std::pair<qint16, qint16>> nearest(32768, {-1, -1});
    QImage indexed(rgb.width(), rgb.height(), QImage::Format_Indexed8);
    indexed.setColorTable(palette);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = line[x];
            auto& pair = nearest[size_t(MedianCut::binOf(c))];
            // -1 marks a cell not looked up yet. The first pixel met in a cell fixes the colour
            // pair for the whole cell, while the share between the two is still computed for each
            // pixel.
            if (pair.first < 0) {
                const auto [first, second] = nearestTwo(palette, c);
                pair = {qint16(first), qint16(second)};
            }
            // Thresholds run from 0.5 / 64 to 63.5 / 64: a share of 0 never takes the second
            // colour, a share of 1 always does, and 0.25 takes it in 16 of 64 cells.
            const double threshold = (bayer(x & 7, y & 7) + 0.5) / 64.0;
            const bool second = shareTowards(c, palette[pair.first], palette[pair.second]) > threshold;
            out[x] = uchar(second ? pair.second : pair.first);
        }
    }
    indexed.setDotsPerMeterX(bitmap.dotsPerMeterX());
    indexed.setDotsPerMeterY(bitmap.dotsPerMeterY());
    bitmap = indexed;
    return true;
}

bool BitmapDropOutInk(QImage& bitmap, bool red, bool /*green*/, bool /*blue*/)
{
    if (bitmap.isNull())
        return false;
    if (red) {
        // Green is not tested: (220, 90, 100) turns white, while (220, 90, 40) stays because its
        // blue is below 70. Alpha is kept.
        ChangeTrueColourPixels(bitmap, [](QRgb& c) {
            if (qRed(c) >= 150 && qBlue(c) >= 70)
                c = qRgba(255, 255, 255, qAlpha(c));
        });
    }
    return true;
}

QImage RotateBitmap(const QImage& bitmap, double degrees, bool smooth)
{
    // Qt turns clockwise for a positive angle, the y axis pointing down.
    QTransform turn;
    turn.rotate(-degrees);
    const double quarter = degrees / 90.0;
    // Multiples of 90 degrees, 0 included, only rearrange pixels, so they skip the painting and
    // resampling below.
    if (quarter == std::floor(quarter))
        return bitmap.transformed(turn, Qt::FastTransformation);

    // A page of 100 x 50 turned by 30 degrees needs 111.6 x 93.3, rounded to 112 x 93.
    const QRectF box = turn.mapRect(QRectF(0, 0, bitmap.width(), bitmap.height()));
    QImage::Format work = bitmap.format();
    // QPainter cannot paint on Format_Indexed8, and interpolation needs levels between black and
    // white, so 1-bit and palette pages are turned in a richer format and converted back
    // afterwards.
    if (bitmap.depth() == 1)
        work = QImage::Format_Grayscale8;
    else if (bitmap.format() == QImage::Format_Indexed8)
        work = bitmap.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    QImage turned(qRound(box.width()), qRound(box.height()), work);
    turned.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels of `turned` are read or converted.
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        // The origin moves to the middle of the new image and the page is drawn centred on it, so
        // the turn is about the page's centre.
        painter.translate(turned.width() / 2.0, turned.height() / 2.0);
        painter.rotate(-degrees);
        painter.drawImage(QPointF(-bitmap.width() / 2.0, -bitmap.height() / 2.0), bitmap.convertToFormat(work));
    }
    if (bitmap.depth() == 1) {
        QImage mono = whiteMono(turned.width(), turned.height());
        for (int y = 0; y < turned.height(); ++y) {
            const uchar* line = turned.constScanLine(y);
            for (int x = 0; x < turned.width(); ++x) {
                if (line[x] < 128)
                    setBlack(mono, x, y);
            }
        }
        turned = mono;
    } else if (bitmap.format() == QImage::Format_Indexed8) {
        // Passing the old colour table maps the turned pixels back to the page's own palette.
        turned = turned.convertToFormat(QImage::Format_Indexed8, bitmap.colorTable());
    }
    turned.setDotsPerMeterX(bitmap.dotsPerMeterX());
    turned.setDotsPerMeterY(bitmap.dotsPerMeterY());
    return turned;
}

QImage DeskewBitmap(const QImage& bitmap, double degrees, bool smooth)
{
    const QImage turned = RotateBitmap(bitmap, degrees, smooth);
    // A page of 1000 x 1400 turned by 2 degrees grows to 1048 x 1434 and is cut from (24, 17).
    // Whatever was turned past the former size is lost.
    const int left = (turned.width() - bitmap.width()) / 2;
    const int top = (turned.height() - bitmap.height()) / 2;
    return turned.copy(left, top, bitmap.width(), bitmap.height());
}

std::optional<double> DetectSkewAngle(const QImage& bitmap, bool fast, int angleRange, int widthDivisor,
                                      bool edgeDetection, double fineStep)
{
    static std::once_flag quiet;
    // The severity is a setting of the whole process, so it is made once, even with several
    // threads arriving here together.
    std::call_once(quiet, [] { setMsgSeverity(L_SEVERITY_NONE); });
    if (bitmap.isNull())
        return std::nullopt;
    if (angleRange <= 0)
        return 0.0;
    GreyPlane grey = greyPlaneOf(bitmap);
    // Equal scaling of both sides leaves angles unchanged: a width of 2480 with divisor 4 is
    // searched at 620.
    if (fast && widthDivisor > 1)
        grey = scaledDown(grey, std::max(1, grey.width / widthDivisor));
    const PixHandle pix = edgeDetection ? edgePixels(grey) : darkPixels(grey);
    // Nothing to measure counts as a straight page, not as a failed search.
    if (!pix)
        return 0.0;
    l_float32 angle = 0, confidence = 0;
    const l_float32 step = fineStep > 0 ? l_float32(fineStep) : 0.5f;
    // The fast search sweeps at a quarter of the scale in 1 degree steps and refines at half scale
    // down to 0.1. The other sweeps at half scale and refines at full scale, down to 0.05 degrees
    // or half a step if that is smaller. The confidence is not consulted.
    const l_ok failed = fast ? pixFindSkewSweepAndSearch(pix.get(), &angle, &confidence, 4, 2, l_float32(angleRange),
                                                         1.0f, 0.1f)
                             : pixFindSkewSweepAndSearchScore(pix.get(), &angle, &confidence, nullptr, 2, 1, 0.0f,
                                                              l_float32(angleRange), step, std::min(0.05f, step / 2));
    if (failed)
        return std::nullopt;
    // Leptonica's angle turns clockwise; ours counter-clockwise.
    const double tenths = std::round(-double(angle) * 10.0);
    // Rounding a small positive angle such as 0.03 gives negative zero; the test turns it into
    // plain 0.
    return tenths == 0 ? 0.0 : tenths / 10.0;
}

}  // namespace zv
