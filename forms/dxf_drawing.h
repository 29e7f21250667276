#pragma once

// DXF drawings read with dxflib into what the vector and CAD views draw: lines, polylines,
// circles, arcs, ellipses, splines (as polylines), texts and inserted blocks, each in its own
// colour or its layer's. Coordinates are kept with the y axis pointing down (the file's y
// negated), so that the views draw them without flipping.
//
// Thread rule: a drawing is read on one thread and then only read; it may be drawn on another.

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <QColor>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsFormatNotSupported, "Format \"%s\" wird nicht unterstützt.");

// One shape of a drawing or of a block.
struct TDxfShape {
    enum class Kind { Polyline, Ellipse, Text, Insert };
    Kind kind = Kind::Polyline;
    QRgb color = 0;
    bool byBlock = false;  // takes the colour of the insert that places it
    // Polyline: the points; closed joins the last to the first.
    QPolygonF points;
    bool closed = false;
    // Ellipse (circles and arcs too): the centre, the half axes, the rotation of the major
    // axis in degrees (clockwise, as the views draw) and the start and span in degrees of
    // the ellipse's parameter (span 360 for a whole one).
    QPointF center;
    double rx = 0, ry = 0, rotation = 0, start = 0, span = 360;
    // Text: the text at `center`, `rx` its height, `rotation` its angle.
    QString text;
    // Insert: the block and where it goes.
    int block = -1;
    QTransform place;
};

struct TDxfBlock {
    QString name;
    std::vector<TDxfShape> shapes;
    QRectF bounds;
};

struct TDxfDrawing {
    std::vector<TDxfShape> shapes;  // the model's
    std::vector<TDxfBlock> blocks;
    QRectF bounds;                  // of everything drawn, inserts included
    int entityCount = 0;            // entities read, block contents included
    bool cancelled = false;         // the read was stopped; what was read is kept
};

// How a read reports and may be stopped: progress gets 0..100 as the file is read (from the
// reading thread), a set cancel flag stops the read at the next entity.
struct TDxfReadControl {
    std::function<void(int percent)> progress;
    std::shared_ptr<std::atomic<bool>> cancel;
};

// Whether the file name ends in ".dxf" (without case).
bool IsDxfFile(const QString& fileName);

// Reads the DXF file. Raises EZeError "Fehler beim Lesen der Datei "<file>"." when it cannot
// be opened, holds no DXF section or no entity, or is one the DXF library cannot read safely
// (a line of 1024 characters or more, or an entity stating more vertices, knots or points than
// the file could hold). Splines of a degree above 11 are kept as their control polygons, and a
// spline has at most 65,537 points. Any thread.
std::shared_ptr<TDxfDrawing> ReadDxfDrawing(const QString& fileName, const TDxfReadControl& control = {});

// The colour of an AutoCAD colour index (1..255; 7 is black, on the views' white).
QRgb DxfIndexColor(int index);

}  // namespace zv
