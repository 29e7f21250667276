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
    const QString utf8 = file(QStringLiteral("Vorlagen/Utf8.dxf"), "Gr\xC3\xB6\xC3\x9F" "e\n*DTM_name\n");
    DxfCreateFrame(archive.get(), utf8);
    EXPECT_EQ(copyOf(utf8), QByteArray("Gr\xC3\xB6\xC3\x9F" "e\r\nW\xC3\xA4lle\r\n")) << "a UTF-8 template stays UTF-8";
    const QString empty = file(QStringLiteral("Vorlagen/Leer.dxf"), QByteArray());
    DxfCreateFrame(archive.get(), empty);
    EXPECT_EQ(copyOf(empty), QByteArray("\r\n"));
}

// The CDL TEXT lines as one table: the length recomputed, placeholders replaced once each from
// left to right (a value holding "*DTM_" is not read again), the name ending at the first
// character outside letters, digits and "_", names taken only after "*DTM_" in that case (and then
// replaced in any case), a placeholder outside the text leaving the line, and a length that is no
// number or missing keeping it after the message.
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
        {"a name only after *DTM_ in that case", "TEXT    0,0,0,2.5,20,*DTM_docno/*dtm_name,0",
         "TEXT    0,0,0,2.5,16,Z-1000/*dtm_name,0"},
        {"a name found is replaced in any case", "TEXT    0,0,0,2.5,21,*dtm_docno/*DTM_DOCNO,0",
         "TEXT    0,0,0,2.5,13,Z-1000/Z-1000,0"},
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

    update(QStringLiteral("name='x*DTM_name'"));
    const QString loop = file(QStringLiteral("Vorlagen/Schleife.cdl"), "TEXT    0,0,0,2.5,9,*DTM_name,0\r\n");
    MegaCreateFrame(archive.get(), loop, false);
    EXPECT_TRUE(copyOf(loop).contains("TEXT    0,0,0,2.5,10,x*DTM_name,0\r\n")) << "replaced once, not again";

    const QString bad = file(QStringLiteral("Vorlagen/Fehler.cdl"),
                             "TEXT    0,0,0,2.5,xx,*DTM_docno,0\r\nTEXT    0,0,*DTM_docno\r\n");
    place.ui.answer(mrOk);
    place.ui.answer(mrOk);
    MegaCreateFrame(archive.get(), bad, false);
    ASSERT_EQ(place.ui.dialogs().size(), 2u);
    for (const auto& dialog : place.ui.dialogs())
        EXPECT_EQ(dialog.text, QStringLiteral("Fehler in CDL-Vorlage, Textlänge konnte nicht ermittelt werden."));
    EXPECT_TRUE(copyOf(bad).contains("\r\nTEXT    0,0,0,2.5,xx,*DTM_docno,0\r\nTEXT    0,0,*DTM_docno\r\n"));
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

// The OEM bytes follow the configured code page; one the system does not know counts as 850.
TEST_F(Frames, OemCodePages)
{
    const QString text = QStringLiteral("Wäße Ø ł");
    const struct {
        int codePage;
        const char* bytes;
    } cases[] = {
        {850, "W\x84\xE1" "e \x9D ?"},
        {437, "W\x84\xE1" "e ? ?"},
        {852, "W\x84\xE1" "e ? \x88"},
        {99999, "W\x84\xE1" "e \x9D ?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toAnsi(CharToOemAnsi(text, c.codePage)), QByteArray(c.bytes)) << c.codePage;

    EXPECT_EQ(FrameOemCodePage(), 850);
    place.config.OemCodePage = 437;
    update(QStringLiteral("name='Ø'"));
    const QString cdl = file(QStringLiteral("Vorlagen/Oem437.cdl"), "TEXT    0,0,0,2.5,9,*DTM_name,0\r\n");
    MegaCreateFrame(archive.get(), cdl, true);
    EXPECT_TRUE(copyOf(cdl).contains("\r\nTEXT    0,0,0,2.5,1,?,0\r\n")) << copyOf(cdl).toStdString();
    place.config.OemCodePage = 0;
    EXPECT_EQ(FrameOemCodePage(), 850);
}

// A bare template name is found in "Template" of the common files folder for MegaCAD only; a
// missing template shows its message (help 90004) and writes nothing, while the command still
// expands to the would-be path.
TEST_F(Frames, TemplatePlacesAndMacroCommands)
{
    file(QStringLiteral("Gemeinsam/Template/Kopf.cdl"), "TEXT    0,0,0,2.5,10,*DTM_docno,0\r\nTEXT    0,0,0,2.5,9,*DTM_name,0\r\n");
    ASSERT_TRUE(QFile::exists(common() + QStringLiteral("Template/Kopf.cdl")));
    QStringList formats;
    const TMacroValueFormatter formatter = InstallMacroValueFormatter([&](const QString& value, const QString& format) {
        formats << format;
        return QStringLiteral("[%1]").arg(value);
    });

    EXPECT_EQ(MacroMegaCreateFrame({QStringLiteral("Kopf.cdl"), QStringLiteral("chartooem")}, QStringLiteral("chartooem")),
              FrameCopyFileName(QStringLiteral("Kopf.cdl")));
    EXPECT_TRUE(copyOf(QStringLiteral("Kopf.cdl")).contains("TEXT    0,0,0,2.5,6,Z-1000,0\r\nTEXT    0,0,0,2.5,5,W\x84lle,0"));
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
    EXPECT_EQ(test::errorOf([] { MacroAcadGetAttributes({}, QString()); }), QStringLiteral("Es ist kein Archiv geöffnet"));
    InstallCadArchiveProvider(mine);

    QStringList names;
    for (const TCadMacroCommand& command : CadMacroCommands())
        names << QString::fromLatin1(command.name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("acadgetattributes"), QStringLiteral("acadsetattributes"),
                                  QStringLiteral("acadarchiveupdateattributes"), QStringLiteral("acadcomnewdwg"),
                                  QStringLiteral("acadgetlayoutnames"), QStringLiteral("dxfcreateframe"),
                                  QStringLiteral("megacreateframe"), QStringLiteral("inventoriproperty")}));
    acadIni({QStringLiteral("[Options]"), QStringLiteral("BlockName=RAHMEN"), QStringLiteral("[Attribute2Field]"),
             QStringLiteral("TITEL=name")});
    dwg->blocks = {QStringLiteral("RAHMEN")};
    dwg->entities = {test::BlockRef(QStringLiteral("RAHMEN"), {{QStringLiteral("TITEL"), QStringLiteral("alt")}})};
    EXPECT_EQ(MacroAcadSetAttributes({}, QString()), QString());
    EXPECT_EQ(dwg->attributeTexts(), QStringList{QStringLiteral("TITEL=Wälle")});
}

}  // namespace
}  // namespace zv
