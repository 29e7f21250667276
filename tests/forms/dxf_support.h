#pragma once

#include <QString>

namespace zv::test {

// A DXF drawing written with dxflib's writer: layer "ROT" in red; on it a line (0,0)-(100,0)
// in the layer's colour; a green circle at (50,50) with radius 10; a yellow arc; a closed
// magenta polyline; a text "Plan"; and the block "KASTEN" (one line in the colour of its
// insert) inserted in blue at (200,100). Then `filler` more lines and circles in cyan.
QString MakeDxf(const QString& fileName, int filler = 0);

}  // namespace zv::test
