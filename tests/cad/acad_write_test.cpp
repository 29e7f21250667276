#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "cad/acad_attributes_write.h"
#include "database/module_links.h"
#include "foundation/ansi_codec.h"
#include "tests/cad/cad_support.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

// A frame "RAHMEN" with number, title, receipt date, project, an unmapped scale and a tag mapped
// to a field the archive lacks.
class AcadWrite : public test::CadTest {
protected:
    AcadWrite()
    {
        dwg->blocks = {QStringLiteral("RAHMEN")};
        dwg->entities = {test::BlockRef(QStringLiteral("RAHMEN"), {{QStringLiteral("ZEICHNR"), QStringLiteral("alt")},
                                                                   {QStringLiteral("TITEL"), QStringLiteral("alt")},
                                                                   {QStringLiteral("DATUM"), QStringLiteral("alt")},
                                                                   {QStringLiteral("PROJEKT"), QStringLiteral("alt")},
                                                                   {QStringLiteral("MASSSTAB"), QStringLiteral("1:5")},
                                                                   {QStringLiteral("PRUEFER"), QStringLiteral("alt")}})};
        touch(dwgFile, QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6)));
    }
    void ini(const QStringList& options, const QStringList& more = {})
    {
        acadIni(QStringList{QStringLiteral("[Options]")} + options + more +
                QStringList{QStringLiteral("[Attribute2Field]"), QStringLiteral("ZEICHNR=docno"), QStringLiteral("TITEL=name"),
                            QStringLiteral("DATUM=receiptdate"), QStringLiteral("PROJEKT=project"),
                            QStringLiteral("PRUEFER=checker")});
    }
    void write() { AcadUpdateDwgFromFields(*archive, QString(), QString()); }
    QString texts() const { return dwg->attributeTexts().join(QLatin1Char('|')); }
    const QDateTime kFileTime{QDate(2024, 2, 3), QTime(4, 5, 6)};
};

// Mapped fields reach their attributes, a date as date text, an empty field as one blank unless
// SetIgnoreEmpty; unmapped tags and tags of missing fields keep their texts. The drawing that the
// writing opened is saved and closed, and the document stamped.
TEST_F(AcadWrite, WritesTheFrame)
{
    const struct {
        bool ignoreEmpty;
        const char* texts;
    } cases[] = {
        {false, "ZEICHNR=Z-100|TITEL=Welle|DATUM=3.04.2025|PROJEKT= |MASSSTAB=1:5|PRUEFER=alt"},
        {true, "ZEICHNR=Z-100|TITEL=Welle|DATUM=3.04.2025|PROJEKT=alt|MASSSTAB=1:5|PRUEFER=alt"},
    };
    for (const auto& c : cases) {
        for (const test::Attr& a : dwg->entities[0]->attributes)
            if (a->tag != QLatin1String("MASSSTAB"))
                a->text = QStringLiteral("alt");
        update(QStringLiteral("ftiupdate=NULL"));
        dwg->saves = 0;
        ini({QStringLiteral("BlockName=Rahmen"), QStringLiteral("SetIgnoreEmpty=%1").arg(int(c.ignoreEmpty))});
        write();
        EXPECT_EQ(texts().toStdString(), c.texts) << c.ignoreEmpty;
        EXPECT_EQ(dwg->saves, 1);
        EXPECT_EQ(dwg->closes, c.ignoreEmpty ? 2 : 1);
        EXPECT_EQ(stored("ftiupdate").toDateTime(), QFileInfo(dwgFile).lastModified()) << "the saved file's time";
        EXPECT_NE(stored("ftiupdate").toDateTime(), kFileTime);
    }
    EXPECT_TRUE(trace.contains(QStringLiteral("mpSpace set attr \"TITEL\" (DB field \"name\") from value \"alt\" to \"Welle\"")));
}

// A space search writes the attribute definitions of that space whatever EntityName says; a drawing
// open in the running program is changed there and not saved, and the stamp is the file's.
TEST_F(AcadWrite, PaperSpaceOfAnOpenDrawing)
{
    dwg->entities = {test::AttDef(QStringLiteral("TITEL"), QStringLiteral("alt"), false),
                     test::AttDef(QStringLiteral("ZEICHNR"), QStringLiteral("alt"), true)};
    const test::App running = world.run({dwg});
    ini({QStringLiteral("BlockName=*PAPER_SPACE"), QStringLiteral("EntityName=AcDbBlockReference"),
         QStringLiteral("ShowProgressBar=1")});
    write();
    ASSERT_EQ(place.ui.progressWindows().size(), 1u);
    EXPECT_EQ(place.ui.progressWindows()[0]->request.topText, QStringLiteral("Attribute in Zeichnung speichern"));
    EXPECT_TRUE(place.ui.progressWindows()[0]->closed);
    EXPECT_EQ(dwg->entities[0]->text, QStringLiteral("Welle"));
    EXPECT_EQ(dwg->entities[1]->text, QStringLiteral("alt"));
    EXPECT_EQ(dwg->saves, 0);
    EXPECT_TRUE(running->open.contains(dwg));
    EXPECT_EQ(stored("ftiupdate").toDateTime(), kFileTime);
}

// The exchange file: "[section]" first, each mapping line with its field's current text (a date
// with its time, a missing field empty), in Windows-1252; no drawing program is asked; the macro
// line runs afterwards.
TEST_F(AcadWrite, ExchangeFile)
{
    update(QStringLiteral("name='Wälle Ø'"));
    QStringList macros;
    const TMacroLineExpander expander = InstallMacroLineExpander([&](const QString& line) {
        macros << line;
        return line;
    });
    ini({QStringLiteral("BlockName=RAHMEN")},
        {QStringLiteral("[SetAttributesToINI]"), QStringLiteral("UseINI=1"), QStringLiteral("FileName={DwgFileName}.ini"),
         QStringLiteral("SectionName=Kopf"), QStringLiteral("MacroAfterWrite={ShellExecute:x}")});
    write();
    InstallMacroLineExpander(expander);
    EXPECT_EQ(test::bytesOf(dwgFile + QStringLiteral(".ini")).toStdString(),
              QByteArray("[Kopf]\r\nZEICHNR=Z-100\r\nTITEL=W\xE4lle \xD8\r\nDATUM=3.04.2025 10:30:00\r\nPROJEKT=\r\n"
                         "PRUEFER=\r\n").toStdString());
    EXPECT_TRUE(world.classNames.isEmpty());
    EXPECT_EQ(texts().count(QStringLiteral("alt")), 5) << "the drawing is left";
    EXPECT_TRUE(macros.contains(QStringLiteral("{ShellExecute:x}")));
    EXPECT_EQ(stored("ftiupdate").toDateTime(), kFileTime);

    ini({}, {QStringLiteral("[SetAttributesToINI]"), QStringLiteral("UseINI=1"), QStringLiteral("UseAcadNames=0"),
             QStringLiteral("FileName=") + dwgFile + QStringLiteral(".ini"), QStringLiteral("SectionName=Felder")});
    write();
    const QByteArray fields = test::bytesOf(dwgFile + QStringLiteral(".ini"));
    EXPECT_TRUE(fields.startsWith("[Felder]\r\n"));
    EXPECT_TRUE(fields.contains("\r\nreceiptdate=3.04.2025\r\n")) << fields.toStdString();
    EXPECT_TRUE(fields.contains("\r\nproject=\r\n"));
}

// With OpenAndSaveDwgAfterWrite a drawing open in the program gets the message and is left alone;
// one that is not open is opened and saved. An exchange file that cannot be written ends the
// writing with the file error.
TEST_F(AcadWrite, OpenAndSaveAndUnwritableFile)
{
    const QStringList exchange{QStringLiteral("[SetAttributesToINI]"), QStringLiteral("UseINI=1"),
                               QStringLiteral("OpenAndSaveDwgAfterWrite=1"), QStringLiteral("FileName={DwgFileName}.ini")};
    ini({}, exchange);
    const test::App running = world.run({dwg});
    place.ui.answer(mrOk);
    write();
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text,
              QStringLiteral("Die Zeichnung ist im AutoCAD geöffnet. Bitte speichern, schließen und erneut öffnen, um "
                             "die Attribute zu aktualisieren.\n") +
                  dwgFile);
    EXPECT_EQ(dwg->saves, 0);

    running->Quit();
    write();
    EXPECT_EQ(dwg->saves, 1);
    EXPECT_EQ(texts().count(QStringLiteral("alt")), 5) << "only opened and saved";

    update(QStringLiteral("ftiupdate=NULL"));
    ini({}, {QStringLiteral("[SetAttributesToINI]"), QStringLiteral("UseINI=1"),
             QStringLiteral("FileName=") + place.dir.filePath(QStringLiteral("fehlt/x.ini"))});
    EXPECT_EQ(test::errorOf([&] { write(); }),
              QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(place.dir.filePath(QStringLiteral("fehlt/x.ini"))));
    EXPECT_TRUE(stored("ftiupdate").isNull());
}

// On this system the drawing program is not there: the writing logs it, and the document is not
// stamped.
TEST_F(AcadWrite, NotAvailable)
{
    const TCadApplicationFactory model = InstallCadApplicationFactory({});
    ini({QStringLiteral("BlockName=RAHMEN")});
    write();
    InstallCadApplicationFactory(model);
    const QString message = QStringLiteral("AutoCAD ist auf diesem System nicht verfügbar.");
    EXPECT_TRUE(trace.contains(QStringLiteral("AcadUpdateDwgFromFields Exception: ") + message));
    EXPECT_EQ(place.ui.errorLogLines(), QStringList{QStringLiteral("AcadUpdateDwgFromFields, Fehler: ") + message});
    EXPECT_TRUE(stored("ftiupdate").isNull());
}

}  // namespace
}  // namespace zv
