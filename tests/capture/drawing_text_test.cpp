#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include "capture/text/drawing_text.h"
#include "capture/text/file_converter.h"
#include "database/module_hooks.h"
#include "foundation/ze_error.h"
#include "tests/capture/text_support.h"
#include "tests/support/fake_automation.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

using test::FakeAutomationObject;
using FakeObject = std::shared_ptr<FakeAutomationObject>;

class DrawingTextTest : public test::TextTest {
protected:
    DrawingTextTest() { SetRememberedAcadComName({}); }
    ~DrawingTextTest() override { InstallInfoLogLineHook(m_previousInfoLog); }

    // Registers the drawing program's class names in the test's registry.
    void registerClasses(const QStringList& names)
    {
        QByteArray ini;
        for (const QString& name : names)
            ini += "[HKCR\\" + name.toUtf8() + "\\CLSID]\r\n@={00000000-0000-0000-0000-000000000001}\r\n";
        const QString file = path(QStringLiteral("config/Brevant/Zevara/registry-machine.ini"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        test::writeBytes(file, ini);
    }
    // The converter's result and text.
    bool convert(const QString& fileName, QString& text)
    {
        auto conv = converter(fileName);
        const bool read = conv->Execute(true, false);
        text = conv->DocumentText();
        return read;
    }

    QStringList infoLines;

private:
    test::RestoreInstallPoints m_points{"AcadComName"};
    test::ScopedEnv m_configHome{"XDG_CONFIG_HOME", path(QStringLiteral("config"))};
    test::ScopedEnv m_configDirs{"XDG_CONFIG_DIRS", path(QStringLiteral("etc"))};
    TInfoLogLineHook m_previousInfoLog =
        InstallInfoLogLineHook([this](const QString& line) { infoLines << line; });
};

// ---------------------------------------------------------------- DXF

// A text value's escapes are kept, its paragraph codes made blanks and its formatting codes
// removed, the innermost first; its bytes are UTF-8.
TEST_F(DrawingTextTest, DxfTextValues)
{
    const struct {
        const char* value;  // the line as read in Windows-1252, here in UTF-8
        QString text;
    } cases[] = {
        {"Erdgeschoss\\PRaum 1", QStringLiteral("Erdgeschoss Raum 1")},
        {"{\\fArial|b0|i0|c0|p34;Plan}", QStringLiteral("{Plan}")},
        {"Ma\xC3\x83\xC5\xB8 3\\4", QStringLiteral("Maß 3\\4")},  // a backslash without a later ";" stays
        {"\\H2.5x;\\C1;rot", QStringLiteral("rot")},
        {"{\\H0.7x;\\S1/2;}", QStringLiteral("{}")},
        {"a\\f\\b;c;d", QStringLiteral("ad")},  // the inner code first, then the outer one
        {"a\\\\b \\{x\\} {y}", QStringLiteral("a\\b {x} {y}")},
        {"\\lunter\\L \\Oueber\\o \\kdurch\\K", QStringLiteral(" unter   ueber   durch ")},
        {"x\\~y\\Xz", QStringLiteral("x y z")},
        {"A\\pxi-3;B", QStringLiteral("A -3;B")},  // made a blank before the codes are removed
        {"a\\pB", QStringLiteral("a\\pB")},        // "\P" with case
        {"\xC3\xA4", QString(QChar(0xFFFD))},      // the byte E4 is no UTF-8: what the decoding yields
    };
    for (const auto& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        EXPECT_EQ(DXFTextToText(value), c.text) << c.value;
    }
    // A long damaged value of codes without their ";" is read in one pass.
    const QString codes = QStringLiteral("\\a").repeated(500000);
    EXPECT_EQ(DXFTextToText(codes + QStringLiteral(";x")), codes.chopped(2) + u'x');
    EXPECT_TRUE(ui.errorLogLines().isEmpty());
}

// Group code 1 is looked for within 50 lines after a TEXT or MTEXT line; other entities are not
// read.
TEST_F(DrawingTextTest, DxfFileTexts)
{
    const auto filler = [](int lines) {
        QByteArray bytes;
        for (int i = 0; i < lines; ++i)
            bytes += i % 2 == 0 ? " 10\r\n" : "1.5\r\n";
        return bytes;
    };
    const QByteArray dxf = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
                           "  0\r\nTEXT\r\n  8\r\n0\r\n  1\r\nGr\xC3\xB6\xC3\x9F" "e\r\n"
                           "  0\r\nMTEXT\r\n" + filler(49) + "  1\r\nErdgeschoss\\PMitte\r\n"
                           "  0\r\nTEXT\r\n" + filler(50) + "  1\r\nzu weit\r\n"
                           "  0\r\nLINE\r\n  1\r\nkein Text\r\n"
                           "  0\r\nTEXT\r\n  1\n\\fArial;Ende\n  0\nENDSEC\n  0\nEOF\n";
    const QString file = makeFile(QStringLiteral("plan.dxf"), dxf);
    QString text;
    EXPECT_TRUE(convert(file, text));
    EXPECT_EQ(text, QStringLiteral(" Größe Erdgeschoss Mitte Ende"));

    EXPECT_FALSE(convert(path(QStringLiteral("fehlt.dxf")), text));
    EXPECT_EQ(ui.errorLogLines().size(), 1);
}

// ---------------------------------------------------------------- DWG

// A drawing program with a drawing: two selected texts, model space with both, an entity that
// raises, a line and an empty text, paper space with an entity that raises, two attributes and a
// viewport.
struct FakeDrawingProgram {
    FakeObject app = std::make_shared<FakeAutomationObject>(QStringLiteral("app"));
    FakeObject documents = std::make_shared<FakeAutomationObject>(QStringLiteral("Documents"));
    FakeObject drawing = std::make_shared<FakeAutomationObject>(QStringLiteral("drawing"));
    FakeObject sets = std::make_shared<FakeAutomationObject>(QStringLiteral("SelectionSets"));
    FakeObject selection = std::make_shared<FakeAutomationObject>(QStringLiteral("selection"));
    FakeObject model = std::make_shared<FakeAutomationObject>(QStringLiteral("ModelSpace"));
    FakeObject paper = std::make_shared<FakeAutomationObject>(QStringLiteral("PaperSpace"));
    QStringList selectFilters;

    static FakeObject entity(const QVariant& tag, const QVariant& text)
    {
        auto object = std::make_shared<FakeAutomationObject>();
        if (tag.isValid())
            object->OnValue(QStringLiteral("TagString"), tag);
        if (text.isValid())
            object->OnValue(QStringLiteral("TextString"), text);
        return object;
    }
    // An entity whose every answer raises, as a late-bound object does for a member it lacks.
    static FakeObject raising()
    {
        auto object = std::make_shared<FakeAutomationObject>();
        for (const QString& member : {QStringLiteral("TagString"), QStringLiteral("TextString")})
            object->On(member, [](const QVariantList&) -> QVariant { throw EZeError(QStringLiteral("Unbekannter Name")); });
        return object;
    }
    static void holds(const FakeObject& collection, const std::vector<FakeObject>& items)
    {
        collection->OnValue(QStringLiteral("Count"), int(items.size()));
        collection->On(QStringLiteral("Item"),
                       [items](const QVariantList& args) { return AutomationVariant(items.at(args.at(0).toInt())); });
    }

    FakeDrawingProgram()
    {
        app->OnValue(QStringLiteral("Documents"), AutomationVariant(documents));
        documents->OnValue(QStringLiteral("Open"), AutomationVariant(drawing));
        drawing->OnValue(QStringLiteral("SelectionSets"), AutomationVariant(sets));
        drawing->OnValue(QStringLiteral("ModelSpace"), AutomationVariant(model));
        drawing->OnValue(QStringLiteral("PaperSpace"), AutomationVariant(paper));
        sets->OnValue(QStringLiteral("Add"), AutomationVariant(selection));
        selection->On(QStringLiteral("Select"), [this](const QVariantList& args) {
            QStringList parts{args.at(0).toString()};
            for (const QVariant& list : {args.at(3), args.at(4)})
                parts << list.toStringList().join(u',');
            selectFilters << parts.join(u'|');
            return QVariant();
        });
        const FakeObject text = entity({}, QStringLiteral("Erdgeschoss\\PRaum 1"));
        const FakeObject mtext = entity({}, QStringLiteral("Plan\\pB"));
        holds(selection, {text, mtext});
        holds(model, {text, raising(), entity({}, {}), mtext, entity({}, QString())});
        holds(paper, {raising(), entity(QStringLiteral("ZEICHNUNGSNR"), QStringLiteral("Z-4711")), entity({}, {}),
                      entity(QStringLiteral("PRUEFER"), QString())});
    }
};

// The route over the drawing program: what it asks, what it logs, what text it gives, and that
// it closes the drawing and quits the program.
TEST_F(DrawingTextTest, DrawingReadThroughTheProgram)
{
    FakeDrawingProgram program;
    test::ScopedAutomationFactory factory(
        [&](const QString& id) -> TAutomationObject { return id == QLatin1String("AutoCAD.Application") ? program.app : nullptr; });
    const QString file = makeFile(QStringLiteral("plan.dwg"), "AC1032");
    QString text;
    EXPECT_TRUE(convert(file, text));
    const QString expected = QStringLiteral("Erdgeschoss Raum 1 Plan B Erdgeschoss\\PRaum 1 Plan\\pB Z-4711 ");
    EXPECT_EQ(text, expected);
    EXPECT_EQ(infoLines, (QStringList{
                             QStringLiteral("TFileConverter.ExtractTxtFromDwg, CreateOleObject: AutoCAD.Application"),
                             QStringLiteral("Open: ") + file,
                             QStringLiteral("Select TEXT"),
                             QStringLiteral("Select MTEXT"),
                             QStringLiteral("Selection.Count=2 Text:"),
                             QStringLiteral("  Erdgeschoss Raum 1"),
                             QStringLiteral("  Plan B"),
                             QStringLiteral("Attributes..."),
                             QStringLiteral("ModelSpace.Count 5"),
                             QStringLiteral("  Erdgeschoss\\PRaum 1"),
                             QStringLiteral("  Plan\\pB"),
                             QStringLiteral("PaperSpace.Count 4"),
                             QStringLiteral("  ZEICHNUNGSNR=Z-4711"),
                             QStringLiteral("  Z-4711"),
                             QStringLiteral("  PRUEFER="),
                             QStringLiteral("End Text, FDocumentText: ") + expected,
                             QStringLiteral("ok, finally..."),
                             QStringLiteral("TFileConverter.ExtractTxtFromDwg, ACAD.Quit"),
                         }));
    EXPECT_EQ(program.selectFilters, (QStringList{QStringLiteral("5|0,67|TEXT,0"), QStringLiteral("5|0,67|MTEXT,0")}));
    EXPECT_EQ(program.documents->log(), QStringList{QStringLiteral("call Documents.Open(") + file + u')'});
    EXPECT_EQ(program.sets->log(), QStringList{QStringLiteral("call SelectionSets.Add(RirTempTxtSel)")});
    EXPECT_EQ(program.drawing->log().last(), QStringLiteral("call drawing.Close(false)"));
    EXPECT_EQ(program.app->log().last(), QStringLiteral("call app.Quit()"));
    EXPECT_TRUE(ui.errorLogLines().isEmpty());
}

// Where the program cannot be made, as on this system, the route gives false after its first
// info-log line; without OLE use it gives false at once. A drawing that does not open logs
// "Exception" and quits the program; a failure while reading reaches the caller after the drawing
// is closed and the program quit.
TEST_F(DrawingTextTest, DrawingRouteFailures)
{
    const QString file = makeFile(QStringLiteral("plan.dwg"), "AC1032");
    const QString created = QStringLiteral("TFileConverter.ExtractTxtFromDwg, CreateOleObject: AutoCAD.Application");
    QString text;

    EXPECT_FALSE(convert(file, text));
    EXPECT_EQ(infoLines, QStringList{created});
    ASSERT_EQ(ui.errorLogLines().size(), 1);
    EXPECT_TRUE(ui.errorLogLines().at(0).contains(file + QStringLiteral(" konnte zur Indexierung nicht")));

    FakeDrawingProgram program;
    test::ScopedAutomationFactory factory([&](const QString&) -> TAutomationObject { return program.app; });
    infoLines.clear();
    config.FtiOleToTxt = false;
    EXPECT_FALSE(convert(file, text));
    EXPECT_TRUE(infoLines.isEmpty());
    EXPECT_TRUE(program.app->log().isEmpty());
    config.FtiOleToTxt = true;

    program.documents->On(QStringLiteral("Open"),
                          [](const QVariantList&) -> QVariant { throw EZeError(QStringLiteral("nicht lesbar")); });
    EXPECT_FALSE(convert(file, text));
    EXPECT_EQ(infoLines, (QStringList{created, QStringLiteral("Open: ") + file, QStringLiteral("Exception")}));
    EXPECT_EQ(program.app->log().last(), QStringLiteral("call app.Quit()"));

    program.documents->OnValue(QStringLiteral("Open"), AutomationVariant(program.drawing));
    program.selection->On(QStringLiteral("Select"),
                          [](const QVariantList&) -> QVariant { throw EZeError(QStringLiteral("Auswahl gescheitert")); });
    infoLines.clear();
    auto conv = converter(file);
    EXPECT_THROW(conv->Execute(true, false), EZeError);
    EXPECT_EQ(infoLines.last(), QStringLiteral("TFileConverter.ExtractTxtFromDwg, ACAD.Quit"));
    EXPECT_EQ(program.drawing->log().last(), QStringLiteral("call drawing.Close(false)"));
    EXPECT_EQ(program.app->log().last(), QStringLiteral("call app.Quit()"));
}

// An open drawing handed over is read and left open.
TEST_F(DrawingTextTest, OpenDrawingIsReadAndLeftOpen)
{
    FakeDrawingProgram program;
    QString text;
    int stepped = 0;
    EXPECT_TRUE(ExtractTxtFromDwg(QStringLiteral("plan.dwg"), program.drawing, text, [&](int by) { stepped += by; }));
    EXPECT_EQ(text, QStringLiteral("Erdgeschoss Raum 1 Plan B Erdgeschoss\\PRaum 1 Plan\\pB Z-4711 "));
    EXPECT_EQ(stepped, 300);
    EXPECT_FALSE(program.drawing->log().contains(QStringLiteral("call drawing.Close(false)")));
    EXPECT_TRUE(program.app->log().isEmpty());
}

// The version-independent name wins, then the highest version from 30 down to 11; the name is
// worked out once.
TEST_F(DrawingTextTest, DrawingProgramClassName)
{
    const struct {
        QStringList registered;
        const char* name;
    } cases[] = {
        {{}, "AutoCAD.Application"},
        {{QStringLiteral("AutoCAD.Application.24")}, "AutoCAD.Application.24"},
        {{QStringLiteral("AutoCAD.Application.24"), QStringLiteral("AutoCAD.Application")}, "AutoCAD.Application"},
        {{QStringLiteral("AutoCAD.Application.12"), QStringLiteral("AutoCAD.Application.24"),
          QStringLiteral("AutoCAD.Application.31")},
         "AutoCAD.Application.24"},
        {{QStringLiteral("AutoCAD.Application.11")}, "AutoCAD.Application.11"},
        {{QStringLiteral("AutoCAD.Application.10")}, "AutoCAD.Application"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registerClasses(c.registered);
        SetRememberedAcadComName({});
        EXPECT_EQ(GetAcadComName(), QLatin1String(c.name));
    }

    registerClasses({QStringLiteral("AutoCAD.Application.24")});
    SetRememberedAcadComName({});
    std::vector<QString> names(6);
    std::vector<std::thread> threads;
    for (QString& name : names)
        threads.emplace_back([&name] { name = GetAcadComName(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const QString& name : names)
        EXPECT_EQ(name, QStringLiteral("AutoCAD.Application.24"));
    registerClasses({QStringLiteral("AutoCAD.Application")});
    EXPECT_EQ(GetAcadComName(), QStringLiteral("AutoCAD.Application.24")) << "once per run";
    EXPECT_TRUE(ui.errorLogLines().isEmpty());
}

}  // namespace
}  // namespace zv
