#pragma once

#include <QByteArray>
#include <QString>

namespace zv::test {

// A DXF drawing written with dxflib's writer: layer "ROT" in red; on it a line (0,0)-(100,0)
// in the layer's colour; a green circle at (50,50) with radius 10; a yellow arc; a closed
// magenta polyline; a text "Plan"; and the block "KASTEN" (one line in the colour of its
// insert) inserted in blue at (200,100). Then `filler` more lines and circles in cyan.
QString MakeDxf(const QString& fileName, int filler = 0);

// A DXF file written as text: its BLOCKS section holding `blocks` and its ENTITIES section
// holding `entities`, both given as group code and value lines.
QString MakeDxfText(const QString& fileName, const QByteArray& blocks, const QByteArray& entities);

}  // namespace zv::test
