#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "cad/acad_drawings.h"
#include "tests/cad/cad_support.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

// The frame drawing "Rahmen.dwg" on disk, whose block "SCHRIFTKOPF" carries a title and a project.
class AcadNewDrawing : public test::CadTest {
protected:
    AcadNewDrawing()
    {
        frameFile = file(QStringLiteral("Rahmen.dwg"));
        world.drawing(frameFile)->entities = {test::BlockRef(
            QStringLiteral("SCHRIFTKOPF"), {{QStringLiteral("TITEL"), QStringLiteral("Rahmentitel")},
                                            {QStringLiteral("PROJEKT"), QStringLiteral("Rahmenprojekt")}})};
    }
    QString frameFile;
};

// A document without a file gets a new drawing saved under its name, the frame in the space of
// FrameDest (paper space when absent), the frame's attributes from the fields that have a value,
// and the stamp of the saved file; the program stays visible and running.
TEST_F(AcadNewDrawing, CreatesTheDrawing)
{
    const struct {
        const char* label;
        const char* frameDest;
        bool frameThere;
        const char* insert;
        const char* texts;
    } cases[] = {
        {"no FrameDest", nullptr, true, "InsertBlock paper %1 1,2,3 2,2,2 0", "TITEL=Welle|PROJEKT=Rahmenprojekt"},
        {"model space", "*model_space", true, "InsertBlock model %1 1,2,3 2,2,2 0", "TITEL=Welle|PROJEKT=Rahmenprojekt"},
        {"no frame file", "*MODEL_SPACE", false, nullptr, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString newFile = place.dir.filePath(QStringLiteral("Zeichnungen/Neu%1.dwg").arg(++n));
        update(QStringLiteral("filename='%1', ftiupdate=NULL").arg(newFile));
        QStringList options{QStringLiteral("[Options]"), QStringLiteral("BlockName=SCHRIFTKOPF")};
        if (c.frameDest)
            options << QStringLiteral("FrameDest=") + QString::fromUtf8(c.frameDest);
        acadIni(options + QStringList{QStringLiteral("[Attribute2Field]"), QStringLiteral("TITEL=name"),
                                      QStringLiteral("PROJEKT=project")});
        AcadComNewDwg(*archive, c.frameThere ? frameFile : place.dir.filePath(QStringLiteral("fehlt.dwg")), 1, 2, 3, 2,
                      QString());
        const test::Doc created = world.drawings.last();
        EXPECT_EQ(created->fullName, newFile) << c.label;
        EXPECT_EQ(created->log.filter(QStringLiteral("InsertBlock")).join(QString()).toStdString(),
                  (c.insert ? QString::fromUtf8(c.insert).arg(frameFile) : QString()).toStdString())
            << c.label;
        EXPECT_EQ(created->attributeTexts().join(QLatin1Char('|')), QString::fromUtf8(c.texts)) << c.label;
        EXPECT_TRUE(QFileInfo::exists(newFile)) << c.label;
        EXPECT_EQ(stored("ftiupdate").toDateTime(), QFileInfo(newFile).lastModified()) << c.label;
        const test::App app = world.started.last();
        EXPECT_TRUE(app->visible && !app->quit && app->open.contains(created)) << c.label;
        EXPECT_EQ(trace.mid(trace.size() - 2),
                  (QStringList{QStringLiteral("RevokeFilter..."), QStringLiteral("IOleMessageFilter.RevokeFilter...")}))
            << c.label;
    }
}

// A missing acad.ini is only logged; the frame then keeps its texts, since no tag is mapped.
TEST_F(AcadNewDrawing, MissingIniIsLogged)
{
    AcadComNewDwg(*archive, frameFile, 0, 0, 0, 1, QStringLiteral("fehlt.ini"));
    EXPECT_EQ(place.ui.errorLogLines(),
              QStringList{QStringLiteral("AcadSetAttributes: Die Datei \"%1fehlt.ini\" wurde nicht gefunden.").arg(common())});
    EXPECT_EQ(dwg->log.filter(QStringLiteral("InsertBlock")).size(), 1) << "the existing drawing was opened";
    EXPECT_EQ(dwg->attributeTexts().join(QLatin1Char('|')), QStringLiteral("TITEL=Rahmentitel|PROJEKT=Rahmenprojekt"));
    EXPECT_EQ(dwg->saves, 1);
}

// The layout names go into acadlay from an instance of its own, which is quit; a drawing open
// already is used in place; OpenDwgLayout activates a layout by name without case.
TEST_F(AcadNewDrawing, Layouts)
{
    dwg->layouts = {QStringLiteral("Model"), QStringLiteral(" Blatt 1"), QStringLiteral("Blatt 2 ")};
    const test::App running = world.run();
    AcadGetLayoutNames(*archive);
    EXPECT_EQ(stored("acadlay").toString(), QStringLiteral("Model\n Blatt 1\nBlatt 2"));
    ASSERT_EQ(world.started.size(), 1);
    EXPECT_TRUE(world.started[0]->quit);
    EXPECT_EQ(dwg->closes, 1);

    archive->QueryDoc().Edit();
    dwg->layouts = {QStringLiteral("Model")};
    AcadGetLayoutNames(*archive);
    EXPECT_EQ(archive->QueryDoc().State(), dsEdit) << "the edit in progress stays open";
    archive->QueryDoc().Post();
    EXPECT_EQ(stored("acadlay").toString(), QStringLiteral("Model"));

    dwg->layouts = {QStringLiteral("Model"), QStringLiteral("Blatt 1")};
    dwg->closes = 0;
    EXPECT_TRUE(AcadOpenDwgLayout(dwgFile, QStringLiteral("BLATT 1")));
    EXPECT_EQ(dwg->activeLayout, QStringLiteral("Blatt 1"));
    EXPECT_TRUE(running->open.contains(dwg) && running->visible && !running->quit);
    EXPECT_FALSE(AcadOpenDwgLayout(dwgFile, QStringLiteral("Blatt 9")));
    EXPECT_EQ(dwg->closes, 0) << "the drawing stays open";
}

// A drawing that does not open ends the command with its error, and the instance started for it
// is quit all the same; nothing is stored.
TEST_F(AcadNewDrawing, LayoutsOfADrawingThatDoesNotOpen)
{
    world.failOpen = true;
    EXPECT_EQ(test::errorOf([&] { AcadGetLayoutNames(*archive); }),
              QStringLiteral("Zeichnung nicht zu öffnen: ") + dwgFile);
    ASSERT_EQ(world.started.size(), 1);
    EXPECT_TRUE(world.started[0]->quit);
    EXPECT_TRUE(stored("acadlay").isNull());
}

class AcadNoLayoutField : public test::CadTest {
protected:
    AcadNoLayoutField() : CadTest(false) { }
};

TEST_F(AcadNoLayoutField, LayoutNamesDoNothing)
{
    AcadGetLayoutNames(*archive);
    EXPECT_TRUE(world.classNames.isEmpty());
    EXPECT_TRUE(trace.isEmpty());
}

// The walk reads the ".dwg" records whose file date does not match ftiupdate within 5 seconds or one
// hour plus or minus 5 seconds, and those without a stamp; other extensions and missing files are
// skipped.
class AcadArchiveWalk : public test::CadTest {
protected:
    void SetUp() override
    {
        const QDateTime fileTime(QDate(2024, 3, 1), QTime(12, 0));
        const struct {
            const char* file;
            const char* stamp;
        } records[] = {
            {"a.dwg", "'2024-03-01 12:00:04'"}, {"b.dwg", "'2024-03-01 12:00:06'"}, {"c.dwg", "'2024-03-01 13:00:00'"},
            {"d.dwg", "'2024-03-01 13:00:06'"}, {"e.dwg", "NULL"},                  {"f.dxf", "NULL"},
            {"g.dwg", "'2024-03-01 10:59:56'"}, {"h.DWG", "NULL"},
        };
        archive->Connection().ExecSQL(QStringLiteral("DELETE FROM document"));
        int id = 0;
        for (const auto& r : records) {
            const QString path = file(QStringLiteral("Walk/") + QString::fromUtf8(r.file));
            touch(path, fileTime);
            world.drawing(path)->entities = {test::AttDef(QStringLiteral("TITEL"), QStringLiteral("gelesen"))};
            archive->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, name, filename, ftiupdate) "
                                                         "VALUES (%1, 'AutoCAD', 'alt', :parFileName, %2)")
                                              .arg(++id)
                                              .arg(QLatin1String(r.stamp)),
                                          {path});
        }
        archive->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, name, filename) "
                                                     "VALUES (99, 'AutoCAD', 'alt', 'Walk/fehlt.dwg')"));
        archive->QueryDoc().Close();
        archive->QueryDoc().Open(QStringLiteral("SELECT * FROM document ORDER BY docid"));
    }
    void ini(const QStringList& more = {})
    {
        acadIni(QStringList{QStringLiteral("[Options]"), QStringLiteral("ValidExtGetAttributes=.dwg.dxf."),
                            QStringLiteral("BlockName=*MODEL_SPACE"), QStringLiteral("EntityName=AcDbAttributeDefinition"),
                            QStringLiteral("[Attribute2Field]"), QStringLiteral("TITEL=name")} +
                more);
    }
    QString names()
    {
        QStringList out;
        TFDQuery q(&archive->Connection());
        q.Open(QStringLiteral("SELECT name FROM document ORDER BY docid"));
        for (; !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("name")).AsString();
        return out.join(QLatin1Char(','));
    }
};

TEST_F(AcadArchiveWalk, ToleranceTable)
{
    ini();
    AcadArchiveUpdateAttributes(*archive, QString());
    EXPECT_EQ(names(), QStringLiteral("alt,gelesen,alt,gelesen,gelesen,alt,alt,gelesen,alt"));
}

// A drawing that cannot be opened is logged and the walk goes on; an error of the reading ends it.
TEST_F(AcadArchiveWalk, FailuresOfTheReading)
{
    ini();
    const TCadApplicationFactory model = InstallCadApplicationFactory({});
    AcadArchiveUpdateAttributes(*archive, QString());
    InstallCadApplicationFactory(model);
    EXPECT_EQ(place.ui.errorLogLines().size(), 4);
    EXPECT_EQ(names(), QStringLiteral("alt,alt,alt,alt,alt,alt,alt,alt,alt"));

    ini({QStringLiteral("[GetAttributesFromINI]"), QStringLiteral("UseINI=1"), QStringLiteral("FileName={DwgFileName}.ini"),
         QStringLiteral("SectionName=Kopf")});
    file(QStringLiteral("Walk/b.dwg.ini"), "[Kopf]\r\nTITEL=aus Datei\r\n");
    EXPECT_EQ(test::errorOf([&] { AcadArchiveUpdateAttributes(*archive, QString()); }),
              QStringLiteral("Die Datei \"%1.ini\" wurde nicht gefunden.").arg(place.dir.filePath(QStringLiteral("Walk/d.dwg"))));
    EXPECT_EQ(names(), QStringLiteral("alt,aus Datei,alt,alt,alt,alt,alt,alt,alt"));
}

}  // namespace
}  // namespace zv
