#include <QFile>

#include <gtest/gtest.h>

#include "cad/cad_macro_commands.h"
#include "cad/title_block_frames.h"
#include "foundation/ansi_codec.h"
#include "foundation/version.h"
#include "tests/cad/cad_support.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

// Document 1 with the six-character number "Z-1000" and the name "Wälle"; the commands work on
// the test's archive.
class Frames : public test::CadTest {
protected:
    Frames()
    {
        update(QStringLiteral("docno='Z-1000', name='Wälle'"));
        m_previous = InstallCadArchiveProvider([this] { return archive.get(); });
    }
    ~Frames() override { InstallCadArchiveProvider(std::move(m_previous)); }

    QByteArray copyOf(const QString& templateFile) { return test::bytesOf(FrameCopyFileName(templateFile)); }
    static QByteArray crlf(const QStringList& lines) { return toAnsi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")); }

private:
    TCadArchiveProvider m_previous;
};

// A whole line "*DTM_" + name becomes the value (a date as date text, a missing field an empty
// line); the prefix after blanks, inside a line or in other case stays; the copy keeps the line
// count, and an empty template gives one empty line.
TEST_F(Frames, DxfLines)
{
    const QString dxf = file(QStringLiteral("Vorlagen/Kopf.dxf"),
                             "  1\r\n*DTM_docno\r\n  *DTM_docno\r\nNr *DTM_docno\r\n*dtm_docno\r\n*DTM_fehlt\r\n*DTM_receiptdate\n*DTM_name");
    DxfCreateFrame(archive.get(), dxf);
    EXPECT_EQ(copyOf(dxf), crlf({QStringLiteral("  1"), QStringLiteral("Z-1000"), QStringLiteral("  *DTM_docno"),
                                 QStringLiteral("Nr *DTM_docno"), QStringLiteral("*dtm_docno"), QString(),
                                 QStringLiteral("3.04.2025"), QStringLiteral("Wälle")}));
    const QString empty = file(QStringLiteral("Vorlagen/Leer.dxf"), QByteArray());
    DxfCreateFrame(archive.get(), empty);
    EXPECT_EQ(copyOf(empty), QByteArray("\r\n"));
}

// The CDL TEXT lines as one table: the length recomputed, placeholders replaced once each from
// left to right (a value holding "*DTM_" is not read again), the name ending at the first
// character outside letters, digits and "_", a placeholder outside the text leaving the line, and
// a length that is no number keeping it after the message.
TEST_F(Frames, CdlTextLines)
{
    const struct {
        const char* label;
        const char* in;
        const char* out;
    } cases[] = {
        {"length 14 becomes 10", "TEXT    10,20,0,3.5,14,Nr: *DTM_docno,0,1", "TEXT    10,20,0,3.5,10,Nr: Z-1000,0,1"},
        {"two placeholders, the name ends at /", "TEXT    0,0,0,2.5,20,*DTM_docno/*DTM_NAME,0",
         "TEXT    0,0,0,2.5,12,Z-1000/Wälle,0"},
        {"outside the text", "TEXT    0,0,0,2.5,4,abcd,*DTM_docno", "TEXT    0,0,0,2.5,4,abcd,*DTM_docno"},
        {"no TEXT", "LINE    0,0,*DTM_docno", "LINE    0,0,*DTM_docno"},
        {"a missing field", "TEXT    0,0,0,2.5,12,[*DTM_fehlt],0", "TEXT    0,0,0,2.5,2,[],0"},
    };
    QStringList in;
    QStringList out{QStringLiteral("REM     Zevara ") + ProgramVersionText()};
    for (const auto& c : cases) {
        in << QString::fromUtf8(c.in);
        out << QString::fromUtf8(c.out);
    }
    out << QStringLiteral("POS     0,0,0");
    const QString cdl = file(QStringLiteral("Vorlagen/Kopf.cdl"), crlf(in));
    MegaCreateFrame(archive.get(), cdl, false);
    EXPECT_EQ(copyOf(cdl).toStdString(), crlf(out).toStdString());

    update(QStringLiteral("name='*DTM_name'"));
    const QString loop = file(QStringLiteral("Vorlagen/Schleife.cdl"), "TEXT    0,0,0,2.5,9,*DTM_name,0\r\n");
    MegaCreateFrame(archive.get(), loop, false);
    EXPECT_TRUE(copyOf(loop).contains("TEXT    0,0,0,2.5,9,*DTM_name,0\r\n")) << "replaced once, not again";

    const QString bad = file(QStringLiteral("Vorlagen/Fehler.cdl"), "TEXT    0,0,0,2.5,xx,*DTM_docno,0\r\n");
    place.ui.answer(mrOk);
    MegaCreateFrame(archive.get(), bad, false);
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text, QStringLiteral("Fehler in CDL-Vorlage, Textlänge konnte nicht ermittelt werden."));
    EXPECT_TRUE(copyOf(bad).contains("TEXT    0,0,0,2.5,xx,*DTM_docno,0\r\n"));
}

// With CharToOem a changed line carries the OEM byte of its umlaut; other lines keep their ANSI
// bytes. The encoding of a template with byte-order mark is kept.
TEST_F(Frames, CharToOemAndEncoding)
{
    const QString cdl = file(QStringLiteral("Vorlagen/Oem.cdl"), "REM Gr\xF6\xDF" "e\r\nTEXT    0,0,0,2.5,9,*DTM_name,0\r\n");
    MegaCreateFrame(archive.get(), cdl, true);
    const QByteArray copy = copyOf(cdl);
    EXPECT_TRUE(copy.contains("\r\nREM Gr\xF6\xDF" "e\r\n")) << copy.toStdString();
    EXPECT_TRUE(copy.contains("\r\nTEXT    0,0,0,2.5,5,W\x84lle,0\r\n")) << copy.toStdString();
    MegaCreateFrame(archive.get(), cdl, false);
    EXPECT_TRUE(copyOf(cdl).contains("\r\nTEXT    0,0,0,2.5,5,W\xE4lle,0\r\n"));

    const QString marked = file(QStringLiteral("Vorlagen/Utf8.cdl"), "\xEF\xBB\xBFTEXT    0,0,0,2.5,9,*DTM_name,0\r\n");
    MegaCreateFrame(archive.get(), marked, false);
    EXPECT_EQ(copyOf(marked), QByteArray("\xEF\xBB\xBFREM     Zevara ") + ProgramVersionText().toUtf8() +
                                  "\r\nTEXT    0,0,0,2.5,5,W\xC3\xA4lle,0\r\nPOS     0,0,0\r\n");
}

// A bare template name is found in "Template" of the common files folder for MegaCAD only; a
// missing template shows its message (help 90004) and writes nothing, while the command still
// expands to the would-be path.
TEST_F(Frames, TemplatePlacesAndMacroCommands)
{
    file(QStringLiteral("Gemeinsam/Template/Kopf.cdl"), "TEXT    0,0,0,2.5,10,*DTM_docno,0\r\n");
    ASSERT_TRUE(QFile::exists(common() + QStringLiteral("Template/Kopf.cdl")));
    QStringList formats;
    const TMacroValueFormatter formatter = InstallMacroValueFormatter([&](const QString& value, const QString& format) {
        formats << format;
        return QStringLiteral("[%1]").arg(value);
    });

    EXPECT_EQ(MacroMegaCreateFrame({QStringLiteral("Kopf.cdl"), QStringLiteral("chartooem")}, QStringLiteral("chartooem")),
              FrameCopyFileName(QStringLiteral("Kopf.cdl")));
    EXPECT_TRUE(copyOf(QStringLiteral("Kopf.cdl")).contains("TEXT    0,0,0,2.5,6,Z-1000,0"));
    EXPECT_EQ(trace.last(), QStringLiteral("MegaCAD CDL-Schriftkopf \"Kopf.cdl\" erzeugt"));

    place.ui.answer(mrOk);
    EXPECT_EQ(MacroDxfCreateFrame({QStringLiteral("Kopf.cdl")}, QStringLiteral("Kopf.cdl")),
              FrameCopyFileName(QStringLiteral("Kopf.cdl")))
        << "no format without a comma";
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text, QStringLiteral("Schriftkopf-Vorlagedatei \"Kopf.cdl\" nicht gefunden!"));
    EXPECT_EQ(place.ui.dialogs()[0].helpContext, 90004);
    EXPECT_TRUE(formats.isEmpty());

    const QString dxf = file(QStringLiteral("Vor,lagen/Kopf.dxf"), "*DTM_docno\r\n");
    EXPECT_EQ(MacroDxfCreateFrame({place.dir.filePath(QStringLiteral("Vor")), QString(), QStringLiteral("lagen/Kopf.dxf"),
                                   QStringLiteral("Quote")},
                                  QStringLiteral("Quote")),
              QStringLiteral("[%1]").arg(FrameCopyFileName(dxf)));
    EXPECT_EQ(formats, QStringList{QStringLiteral("Quote")});
    EXPECT_EQ(copyOf(dxf), QByteArray("Z-1000\r\n"));
    EXPECT_EQ(trace.last(), QStringLiteral("DXF-Schriftkopf \"%1\" erzeugt").arg(dxf));

    const QString missing = place.dir.filePath(QStringLiteral("fehlt.cdl"));
    QFile::remove(FrameCopyFileName(missing));
    place.ui.answer(mrOk);
    EXPECT_EQ(MacroMegaCreateFrame({missing}, missing), FrameCopyFileName(missing));
    EXPECT_FALSE(QFile::exists(FrameCopyFileName(missing)));
    InstallMacroValueFormatter(formatter);
}

// "acadcomnewdwg" takes numbers in the program's format; the drawing commands need an archive.
TEST_F(Frames, DrawingCommandParameters)
{
    EXPECT_EQ(test::errorOf([] {
                  MacroAcadComNewDwg({QStringLiteral("r.dwg"), QStringLiteral("0"), QStringLiteral("x1"), QStringLiteral("0"),
                                      QStringLiteral("1")},
                                     QStringLiteral("1"));
              }),
              QStringLiteral("'x1' ist kein gültiger Gleitkommawert"));
    EXPECT_TRUE(world.classNames.isEmpty());
    const TCadArchiveProvider mine = InstallCadArchiveProvider([] { return nullptr; });
    EXPECT_EQ(test::errorOf([] { MacroAcadGetAttributes({}, QString()); }), QStringLiteral("Es ist kein Archiv geöffnet."));
    InstallCadArchiveProvider(mine);

    QStringList names;
    for (const TCadMacroCommand& command : CadMacroCommands())
        names << QString::fromLatin1(command.name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("acadgetattributes"), QStringLiteral("acadsetattributes"),
                                  QStringLiteral("acadarchiveupdateattributes"), QStringLiteral("acadcomnewdwg"),
                                  QStringLiteral("acadgetlayoutnames"), QStringLiteral("dxfcreateframe"),
                                  QStringLiteral("megacreateframe")}));
    acadIni({QStringLiteral("[Options]"), QStringLiteral("BlockName=RAHMEN"), QStringLiteral("[Attribute2Field]"),
             QStringLiteral("TITEL=name")});
    dwg->blocks = {QStringLiteral("RAHMEN")};
    dwg->entities = {test::BlockRef(QStringLiteral("RAHMEN"), {{QStringLiteral("TITEL"), QStringLiteral("alt")}})};
    EXPECT_EQ(MacroAcadSetAttributes({}, QString()), QString());
    EXPECT_EQ(dwg->attributeTexts(), QStringList{QStringLiteral("TITEL=Wälle")});
}

}  // namespace
}  // namespace zv
