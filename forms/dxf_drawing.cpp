#include "forms/dxf_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>

#include <QFileInfo>
#include <QHash>

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include "foundation/common_helpers.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;
// Inserts nest at most this deep; deeper ones are left out (an insert that would make a block
// contain itself is dropped when the drawing is resolved).
constexpr int kMaxInsertDepth = 16;
// Points of a spline or a bulged polyline segment per span.
constexpr int kCurveSteps = 8;
// A spline of a higher degree, or with knots out of order, is drawn as its control polygon; a
// spline's curve has at most this many points.
constexpr int kMaxSplineDegree = 11;
constexpr int kMaxSplinePoints = 1 << 16;
// How often (in curve points) a spline's evaluation looks at the cancel flag.
constexpr int kSplineCancelEvery = 4096;
// dxflib reads lines into a buffer of this size; a longer line makes its stream reader loop
// forever.
constexpr qint64 kDxflibLineBuffer = 1024;
// dxflib allocates the vertices, knots and points an entity states before reading them; a
// stated count above this, or above what the file could hold, is refused.
constexpr long kMaxStatedItems = 1L << 22;
constexpr int kByBlock = 0;
constexpr int kByLayer = 256;
constexpr int kProgressEvery = 1024;

struct DxfCancelled {};

bool cancelRequested(const TDxfReadControl& control)
{
    return control.cancel && control.cancel->load(std::memory_order_relaxed);
}

// Whether dxflib may read the stream: no line as long as its line buffer, and no item count of
// an entity whose items dxflib allocates up front (LWPOLYLINE's vertices, SPLINE's knots,
// control and fit points, LEADER's vertices) above kMaxStatedItems or above one item per four
// bytes of the file (every item takes at least one group of a code and a value line). Reads
// the stream to its end; the caller rewinds it.
bool dxflibMayRead(std::istream& stream, qint64 fileSize)
{
    const long limit = std::min<long>(kMaxStatedItems, long(fileSize / 4) + 1);
    enum class Entity { Other, LwPolyline, Spline, Leader };
    Entity entity = Entity::Other;
    int code = 0;
    bool codeLine = true;
    std::string line;
    std::vector<char> buffer(size_t(1) << 16);
    const auto lineDone = [&]() -> bool {
        if (qint64(line.size()) >= kDxflibLineBuffer)
            return false;
        if (codeLine) {
            // As dxflib reads a group code: strtol, then int.
            code = int(std::strtol(line.c_str(), nullptr, 10));
        } else if (code == 0) {
            size_t from = line.find_first_not_of(" \t");
            size_t to = line.find_last_not_of(" \t\r");
            const std::string name = from == std::string::npos ? std::string() : line.substr(from, to - from + 1);
            const auto is = [&](const char* type) { return qstricmp(name.c_str(), type) == 0; };
            entity = is("LWPOLYLINE") ? Entity::LwPolyline
                     : is("SPLINE")   ? Entity::Spline
                     : is("LEADER")   ? Entity::Leader
                                      : Entity::Other;
        } else if ((entity == Entity::LwPolyline && code == 90) ||
                   (entity == Entity::Spline && (code == 72 || code == 73 || code == 74)) ||
                   (entity == Entity::Leader && code == 76)) {
            // dxflib takes the count as int(strtol); both must stay within the limit.
            const long count = std::strtol(line.c_str(), nullptr, 10);
            if (count > limit || int(count) > limit)
                return false;
        }
        codeLine = !codeLine;
        line.clear();
        return true;
    };
    while (stream) {
        stream.read(buffer.data(), std::streamsize(buffer.size()));
        const std::streamsize got = stream.gcount();
        const char* at = buffer.data();
        const char* const end = at + got;
        while (at < end) {
            const char* newline = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
            const char* stop = newline ? newline : end;
            line.append(at, size_t(stop - at));
            if (qint64(line.size()) >= kDxflibLineBuffer)
                return false;
            if (!newline)
                break;
            if (!lineDone())
                return false;
            at = newline + 1;
        }
    }
    return line.empty() || lineDone();
}

QPointF flipped(double x, double y)
{
    return {x, -y};
}

double normalizedSpan(double start, double end)
{
    double span = std::fmod(end - start, 360.0);
    if (span <= 0)
        span += 360.0;
    return span;
}

// The points of a B-spline by de Boor's algorithm, or its control polygon when the knots do
// not fit the control points, are out of order or the degree is too high. The cancel flag stops
// a long evaluation.
QPolygonF splinePoints(int degree, const std::vector<QPointF>& control, const std::vector<double>& knots,
                       const TDxfReadControl& readControl)
{
    const int n = int(control.size());
    QPolygonF points;
    if (degree < 1 || degree > kMaxSplineDegree || n <= degree || qint64(knots.size()) != qint64(n) + degree + 1 ||
        !std::is_sorted(knots.begin(), knots.end())) {
        for (const QPointF& p : control)
            points << p;
        return points;
    }
    const double t0 = knots[size_t(degree)];
    const double t1 = knots[size_t(n)];
    const int steps = int(std::min<qint64>(qint64(n) * kCurveSteps, kMaxSplinePoints));
    points.reserve(steps + 1);
    std::vector<QPointF> d(size_t(degree) + 1);
    // The parameter only grows, and so does the knot span it lies in.
    int k = degree;
    for (int i = 0; i <= steps; ++i) {
        if (i % kSplineCancelEvery == kSplineCancelEvery - 1 && cancelRequested(readControl))
            throw DxfCancelled{};
        const double t = i == steps ? t1 : t0 + (t1 - t0) * i / steps;
        while (k < n - 1 && t >= knots[size_t(k) + 1])
            ++k;
        for (int j = 0; j <= degree; ++j)
            d[size_t(j)] = control[size_t(j + k - degree)];
        for (int r = 1; r <= degree; ++r) {
            for (int j = degree; j >= r; --j) {
                const double left = knots[size_t(j + k - degree)];
                const double right = knots[size_t(j + 1 + k - r)];
                const double alpha = right > left ? (t - left) / (right - left) : 0.0;
                d[size_t(j)] = (1.0 - alpha) * d[size_t(j) - 1] + alpha * d[size_t(j)];
            }
        }
        points << d[size_t(degree)];
    }
    return points;
}

// Appends the arc of a polyline segment with a bulge (the tangent of a quarter of its angle)
// from `from` (already in the polygon) to `to`, in the file's coordinates.
void appendBulge(QPolygonF& points, QPointF from, QPointF to, double bulge)
{
    const QPointF chord = to - from;
    const double length = std::hypot(chord.x(), chord.y());
    if (bulge == 0.0 || length == 0.0) {
        points << to;
        return;
    }
    const double angle = 4.0 * std::atan(bulge);
    const QPointF normal(-chord.y() / length, chord.x() / length);
    const double toCenter = length / 2.0 * (1.0 - bulge * bulge) / (2.0 * bulge);
    const QPointF center = (from + to) / 2.0 + normal * toCenter;
    const double radius = std::hypot(from.x() - center.x(), from.y() - center.y());
    const double start = std::atan2(from.y() - center.y(), from.x() - center.x());
    for (int i = 1; i < kCurveSteps; ++i) {
        const double a = start + angle * i / kCurveSteps;
        points << center + QPointF(std::cos(a), std::sin(a)) * radius;
    }
    points << to;
}

class Reader : public DL_CreationAdapter {
public:
    Reader(TDxfDrawing& drawing, const TDxfReadControl& control, std::istream& stream, qint64 size)
        : m_drawing(drawing)
        , m_control(control)
        , m_stream(stream)
        , m_size(size)
    {
    }

    bool sawSection = false;

    void endSection() override
    {
        flush();
        sawSection = true;
    }

    void addLayer(const DL_LayerData& data) override
    {
        const DL_Attributes attributes = getAttributes();
        const int index = std::abs(attributes.getColor());
        m_layers.insert(QString::fromStdString(data.name).toUpper(),
                        attributes.getColor24() >= 0 ? QRgb(0xff000000u | unsigned(attributes.getColor24()))
                                                     : DxfIndexColor(index));
    }

    void addBlock(const DL_BlockData& data) override
    {
        flush();
        TDxfBlock block;
        block.name = QString::fromStdString(data.name);
        m_drawing.blocks.push_back(std::move(block));
        m_block = int(m_drawing.blocks.size()) - 1;
        m_base = flipped(data.bpx, data.bpy);
    }

    void endBlock() override
    {
        flush();
        m_block = -1;
        m_base = {};
    }

    void addLine(const DL_LineData& data) override
    {
        TDxfShape shape = begin(TDxfShape::Kind::Polyline);
        shape.points << flipped(data.x1, data.y1) << flipped(data.x2, data.y2);
        add(std::move(shape));
    }

    void addArc(const DL_ArcData& data) override
    {
        TDxfShape shape = begin(TDxfShape::Kind::Ellipse);
        shape.center = flipped(data.cx, data.cy);
        shape.rx = shape.ry = data.radius;
        shape.start = data.angle1;
        shape.span = normalizedSpan(data.angle1, data.angle2);
        add(std::move(shape));
    }

    void addCircle(const DL_CircleData& data) override
    {
        TDxfShape shape = begin(TDxfShape::Kind::Ellipse);
        shape.center = flipped(data.cx, data.cy);
        shape.rx = shape.ry = data.radius;
        add(std::move(shape));
    }

    void addEllipse(const DL_EllipseData& data) override
    {
        TDxfShape shape = begin(TDxfShape::Kind::Ellipse);
        shape.center = flipped(data.cx, data.cy);
        shape.rx = std::hypot(data.mx, data.my);
        shape.ry = shape.rx * data.ratio;
        shape.rotation = -std::atan2(data.my, data.mx) * kDegPerRad;
        shape.start = data.angle1 * kDegPerRad;
        const bool whole = std::abs(data.angle2 - data.angle1) >= 2 * std::numbers::pi - 1e-9;
        shape.span = whole ? 360.0 : normalizedSpan(shape.start, data.angle2 * kDegPerRad);
        add(std::move(shape));
    }

    void addPolyline(const DL_PolylineData& data) override
    {
        m_pending = begin(TDxfShape::Kind::Polyline);
        m_pending.closed = (data.flags & 1) != 0;
        m_pendingKind = Pending::Polyline;
        m_vertices.clear();
    }

    void addVertex(const DL_VertexData& data) override
    {
        if (m_pendingKind == Pending::Polyline)
            m_vertices.push_back({QPointF(data.x, data.y), data.bulge});
    }

    void addSpline(const DL_SplineData& data) override
    {
        m_pending = begin(TDxfShape::Kind::Polyline);
        m_pending.closed = false;
        m_pendingKind = Pending::Spline;
        m_degree = int(std::min(data.degree, unsigned(kMaxSplineDegree + 1)));
        m_controlPoints.clear();
        m_fit.clear();
        m_knots.clear();
    }

    void addControlPoint(const DL_ControlPointData& data) override
    {
        if (m_pendingKind == Pending::Spline)
            m_controlPoints.push_back(flipped(data.x, data.y));
    }

    void addFitPoint(const DL_FitPointData& data) override
    {
        if (m_pendingKind == Pending::Spline)
            m_fit.push_back(flipped(data.x, data.y));
    }

    void addKnot(const DL_KnotData& data) override
    {
        if (m_pendingKind == Pending::Spline)
            m_knots.push_back(data.k);
    }

    void addText(const DL_TextData& data) override
    {
        addTextShape(data.ipx, data.ipy, data.height, data.angle, QString::fromStdString(data.text));
    }

    void addMText(const DL_MTextData& data) override
    {
        QString text = QString::fromStdString(data.text);
        text.replace(QLatin1String("\\P"), QLatin1String(" "));
        addTextShape(data.ipx, data.ipy, data.height, data.angle, text);
    }

    void addInsert(const DL_InsertData& data) override
    {
        TDxfShape shape = begin(TDxfShape::Kind::Insert);
        shape.text = QString::fromStdString(data.name);
        const QPointF at = flipped(data.ipx, data.ipy);
        shape.place.translate(at.x(), at.y());
        shape.place.rotate(-data.angle);
        shape.place.scale(data.sx, data.sy);
        add(std::move(shape));
    }

    void endEntity() override { flush(); }
    void endSequence() override { flush(); }

    void finish() { flush(); }

private:
    enum class Pending { None, Polyline, Spline };
    struct Vertex {
        QPointF at;  // in the file's coordinates
        double bulge;
    };

    void addTextShape(double x, double y, double height, double angle, const QString& text)
    {
        TDxfShape shape = begin(TDxfShape::Kind::Text);
        shape.center = flipped(x, y);
        shape.rx = height;
        shape.rotation = -angle * kDegPerRad;
        shape.text = text;
        add(std::move(shape));
    }

    // A new entity: the one still open is finished first; the read may stop or report here.
    TDxfShape begin(TDxfShape::Kind kind)
    {
        flush();
        ++m_drawing.entityCount;
        if (m_drawing.entityCount % kProgressEvery == 0) {
            if (cancelRequested(m_control))
                throw DxfCancelled{};
            if (m_control.progress && m_size > 0) {
                const auto at = qint64(m_stream.tellg());
                const int percent = at < 0 ? m_percent : int(std::min<qint64>(100, at * 100 / m_size));
                if (percent != m_percent) {
                    m_percent = percent;
                    m_control.progress(percent);
                }
            }
        }
        TDxfShape shape;
        shape.kind = kind;
        const DL_Attributes attributes = getAttributes();
        const int color = attributes.getColor();
        if (attributes.getColor24() >= 0)
            shape.color = 0xff000000u | unsigned(attributes.getColor24());
        else if (color == kByBlock)
            shape.byBlock = true;
        else if (color == kByLayer || color < 0 || color > 255)
            shape.color = m_layers.value(QString::fromStdString(attributes.getLayer()).toUpper(), DxfIndexColor(7));
        else
            shape.color = DxfIndexColor(color);
        return shape;
    }

    void add(TDxfShape shape)
    {
        if (m_block >= 0) {
            // A block's shapes are kept relative to its base point.
            shape.points.translate(-m_base);
            shape.center -= m_base;
            if (shape.kind == TDxfShape::Kind::Insert) {
                QTransform toBase;
                toBase.translate(-m_base.x(), -m_base.y());
                shape.place = shape.place * toBase;
            }
            m_drawing.blocks[size_t(m_block)].shapes.push_back(std::move(shape));
        } else {
            m_drawing.shapes.push_back(std::move(shape));
        }
    }

    void flush()
    {
        const Pending kind = m_pendingKind;
        m_pendingKind = Pending::None;
        if (kind == Pending::Polyline) {
            if (m_vertices.empty())
                return;
            QPolygonF points;
            points << m_vertices.front().at;
            for (size_t i = 1; i < m_vertices.size(); ++i)
                appendBulge(points, m_vertices[i - 1].at, m_vertices[i].at, m_vertices[i - 1].bulge);
            if (m_pending.closed && m_vertices.size() > 2 && m_vertices.back().bulge != 0.0) {
                appendBulge(points, m_vertices.back().at, m_vertices.front().at, m_vertices.back().bulge);
                m_pending.closed = false;
            }
            for (QPointF& p : points)
                p.setY(-p.y());
            m_pending.points = std::move(points);
            add(std::move(m_pending));
        } else if (kind == Pending::Spline) {
            m_pending.points = m_controlPoints.empty() ? QPolygonF(QList<QPointF>(m_fit.begin(), m_fit.end()))
                                                 : splinePoints(m_degree, m_controlPoints, m_knots, m_control);
            if (!m_pending.points.isEmpty())
                add(std::move(m_pending));
        }
    }

    TDxfDrawing& m_drawing;
    const TDxfReadControl& m_control;
    std::istream& m_stream;
    qint64 m_size = 0;
    int m_percent = -1;
    QHash<QString, QRgb> m_layers;
    int m_block = -1;
    QPointF m_base;
    Pending m_pendingKind = Pending::None;
    TDxfShape m_pending;
    std::vector<Vertex> m_vertices;
    int m_degree = 0;
    std::vector<QPointF> m_controlPoints;
    std::vector<QPointF> m_fit;
    std::vector<double> m_knots;
};

QRectF shapeBounds(const TDxfShape& shape, const std::vector<QRectF>& blockBounds)
{
    switch (shape.kind) {
    case TDxfShape::Kind::Polyline:
        return shape.points.boundingRect();
    case TDxfShape::Kind::Ellipse: {
        const double r = std::max(shape.rx, shape.ry);
        return {shape.center.x() - r, shape.center.y() - r, 2 * r, 2 * r};
    }
    case TDxfShape::Kind::Text:
        return {shape.center.x(), shape.center.y() - shape.rx, shape.rx * 0.6 * double(shape.text.size()), shape.rx};
    case TDxfShape::Kind::Insert:
        if (shape.block < 0 || blockBounds[size_t(shape.block)].isNull())
            return {};
        return shape.place.mapRect(blockBounds[size_t(shape.block)]);
    }
    return {};
}

QRectF unite(const QRectF& a, const QRectF& b)
{
    if (a.isNull())
        return b;
    if (b.isNull())
        return a;
    return a.united(b);
}

// Drops every insert that would make a block contain itself, directly or through other blocks:
// the inserts leading back to a block still open in a depth-first walk over the blocks.
void dropCyclicInserts(TDxfDrawing& drawing)
{
    enum : char { Unseen, Open, Done };
    std::vector<char> state(drawing.blocks.size(), Unseen);
    struct Step {
        size_t block;
        size_t next;  // the block's next shape to look at
    };
    std::vector<Step> stack;
    for (size_t root = 0; root < drawing.blocks.size(); ++root) {
        if (state[root] != Unseen)
            continue;
        state[root] = Open;
        stack.push_back({root, 0});
        while (!stack.empty()) {
            const size_t block = stack.back().block;
            std::vector<TDxfShape>& shapes = drawing.blocks[block].shapes;
            if (stack.back().next == shapes.size()) {
                state[block] = Done;
                stack.pop_back();
                continue;
            }
            TDxfShape& shape = shapes[stack.back().next++];
            if (shape.kind != TDxfShape::Kind::Insert || shape.block < 0)
                continue;
            const auto target = size_t(shape.block);
            if (state[target] == Open) {
                shape.block = -1;
            } else if (state[target] == Unseen) {
                state[target] = Open;
                stack.push_back({target, 0});
            }
        }
    }
}

// Inserts find their blocks by name (without case); the bounds of blocks and drawing follow.
void resolve(TDxfDrawing& drawing)
{
    QHash<QString, int> byName;
    for (size_t i = 0; i < drawing.blocks.size(); ++i)
        byName.insert(drawing.blocks[i].name.toUpper(), int(i));
    const auto link = [&](std::vector<TDxfShape>& shapes) {
        for (TDxfShape& shape : shapes) {
            if (shape.kind == TDxfShape::Kind::Insert)
                shape.block = byName.value(shape.text.toUpper(), -1);
        }
    };
    link(drawing.shapes);
    for (TDxfBlock& block : drawing.blocks)
        link(block.shapes);
    dropCyclicInserts(drawing);
    // Block bounds by rounds: a block nested n deep has its bounds after n rounds.
    std::vector<QRectF> bounds(drawing.blocks.size());
    for (int round = 0; round < kMaxInsertDepth; ++round) {
        bool changed = false;
        for (size_t i = 0; i < drawing.blocks.size(); ++i) {
            QRectF rect;
            for (const TDxfShape& shape : drawing.blocks[i].shapes)
                rect = unite(rect, shapeBounds(shape, bounds));
            if (rect != bounds[i]) {
                bounds[i] = rect;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    for (size_t i = 0; i < drawing.blocks.size(); ++i)
        drawing.blocks[i].bounds = bounds[i];
    QRectF rect;
    for (const TDxfShape& shape : drawing.shapes)
        rect = unite(rect, shapeBounds(shape, bounds));
    drawing.bounds = rect;
}

}  // namespace

bool IsDxfFile(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".dxf"), Qt::CaseInsensitive);
}

QRgb DxfIndexColor(int index)
{
    static const QRgb kBasic[] = {qRgb(0, 0, 0),       qRgb(255, 0, 0),     qRgb(255, 255, 0),
                                  qRgb(0, 255, 0),     qRgb(0, 255, 255),   qRgb(0, 0, 255),
                                  qRgb(255, 0, 255),   qRgb(0, 0, 0),       qRgb(128, 128, 128),
                                  qRgb(192, 192, 192)};
    if (index >= 0 && index < 10)
        return kBasic[index];
    if (index >= 250 && index <= 255)
        return qRgb(51 + (index - 250) * 40, 51 + (index - 250) * 40, 51 + (index - 250) * 40);
    if (index < 10 || index > 255)
        return kBasic[7];
    // 10..249: 24 hues of 15 degrees, each in five shades, full and pale.
    static const double kValues[] = {1.0, 0.8, 0.6, 0.5, 0.3};
    const int hue = (index - 10) / 10 * 15;
    const int shade = index % 10;
    const double value = kValues[shade / 2];
    const double saturation = shade % 2 == 0 ? 1.0 : 0.5;
    return QColor::fromHsvF(float(hue) / 360.0f, float(saturation), float(value)).rgb();
}

std::shared_ptr<TDxfDrawing> ReadDxfDrawing(const QString& fileName, const TDxfReadControl& control)
{
    const auto fail = [&] { return EZeError(SafeFormat(LoadResString(rsFileReadError), {fileName})); };
    std::ifstream stream(QFile::encodeName(fileName).toStdString(), std::ios::in | std::ios::binary);
    if (!stream)
        throw fail();
    const qint64 size = QFileInfo(fileName).size();
    if (!dxflibMayRead(stream, size))
        throw fail();
    stream.clear();
    stream.seekg(0);
    auto drawing = std::make_shared<TDxfDrawing>();
    Reader reader(*drawing, control, stream, size);
    DL_Dxf dxf;
    try {
        if (!dxf.in(stream, &reader))
            throw fail();
        reader.finish();
    } catch (const DxfCancelled&) {
        drawing->cancelled = true;
    } catch (const std::exception&) {
        throw fail();
    }
    if ((!reader.sawSection || drawing->entityCount == 0) && !drawing->cancelled)
        throw fail();
    resolve(*drawing);
    if (control.progress && !drawing->cancelled)
        control.progress(100);
    return drawing;
}

}  // namespace zv
