#include "tests/forms/dxf_support.h"

#include <memory>

#include <QFile>

#include <dl_attributes.h>
#include <dl_codes.h>
#include <dl_dxf.h>
#include <dl_entities.h>
#include <dl_writer_ascii.h>

namespace zv::test {

QString MakeDxf(const QString& fileName, int filler)
{
    DL_Dxf dxf;
    std::unique_ptr<DL_WriterA> dw(dxf.out(QFile::encodeName(fileName).constData(), DL_Codes::AC1015));
    if (!dw)
        return {};
    const DL_Attributes byLayer("ROT", 256, -1, "BYLAYER", 1.0);
    const auto colored = [](int color) { return DL_Attributes("0", color, -1, "BYLAYER", 1.0); };

    dxf.writeHeader(*dw);
    dw->sectionEnd();
    dw->sectionTables();
    dxf.writeVPort(*dw);
    dw->tableLinetypes(3);
    dxf.writeLinetype(*dw, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    dxf.writeLinetype(*dw, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    dxf.writeLinetype(*dw, DL_LinetypeData("CONTINUOUS", "Continuous", 0, 0, 0.0));
    dw->tableEnd();
    dw->tableLayers(2);
    dxf.writeLayer(*dw, DL_LayerData("0", 0), DL_Attributes("", 7, 100, "CONTINUOUS", 1.0));
    dxf.writeLayer(*dw, DL_LayerData("ROT", 0), DL_Attributes("", 1, 100, "CONTINUOUS", 1.0));
    dw->tableEnd();
    dxf.writeView(*dw);
    dxf.writeUcs(*dw);
    dw->tableAppid(1);
    dxf.writeAppid(*dw, "ACAD");
    dw->tableEnd();
    dxf.writeDimStyle(*dw, 2.5, 0.625, 0.625, 0.625, 2.5);
    dxf.writeBlockRecord(*dw);
    dxf.writeBlockRecord(*dw, "KASTEN");
    dw->tableEnd();
    dw->sectionEnd();

    dw->sectionBlocks();
    for (const char* name : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
        dxf.writeBlock(*dw, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(*dw, name);
    }
    dxf.writeBlock(*dw, DL_BlockData("KASTEN", 0, 0.0, 0.0, 0.0));
    dxf.writeLine(*dw, DL_LineData(0, 0, 0, 20, 0, 0), colored(0));
    dxf.writeEndBlock(*dw, "KASTEN");
    dw->sectionEnd();

    dw->sectionEntities();
    dxf.writeLine(*dw, DL_LineData(0, 0, 0, 100, 0, 0), byLayer);
    dxf.writeCircle(*dw, DL_CircleData(50, 50, 0, 10), colored(3));
    dxf.writeArc(*dw, DL_ArcData(50, 50, 0, 20, 0, 90), colored(2));
    dxf.writePolyline(*dw, DL_PolylineData(4, 0, 0, 1), colored(6));
    for (const auto& [x, y] : {std::pair{10.0, 10.0}, {30.0, 10.0}, {30.0, 30.0}, {10.0, 30.0}})
        dxf.writeVertex(*dw, DL_VertexData(x, y, 0, 0));
    dxf.writePolylineEnd(*dw);
    dxf.writeText(*dw, DL_TextData(0, 80, 0, 0, 80, 0, 5, 1, 0, 0, 0, "Plan", "STANDARD", 0), colored(7));
    dxf.writeInsert(*dw, DL_InsertData("KASTEN", 200, 100, 0, 1, 1, 1, 0, 1, 1, 0, 0), colored(5));
    for (int i = 0; i < filler; ++i) {
        const double x = (i % 1000) * 0.2;
        const double y = (i / 1000) * 0.2;
        if (i % 2 == 0)
            dxf.writeLine(*dw, DL_LineData(x, y, 0, x + 0.1, y + 0.1, 0), colored(4));
        else
            dxf.writeCircle(*dw, DL_CircleData(x, y, 0, 0.05), colored(4));
    }
    dw->sectionEnd();
    dxf.writeObjects(*dw);
    dxf.writeObjectsEnd(*dw);
    dw->dxfEOF();
    dw->close();
    return fileName;
}

QString MakeDxfText(const QString& fileName, const QByteArray& blocks, const QByteArray& entities)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
               "0\nENDSEC\n0\nEOF\n");
    return fileName;
}

}  // namespace zv::test
