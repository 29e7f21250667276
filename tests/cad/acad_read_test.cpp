#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "archive/fulltext_retrieval.h"
#include "cad/acad_attributes_read.h"
#include "database/doc_file_attributes.h"
#include "database/module_links.h"
#include "foundation/ansi_codec.h"
#include "foundation/date_text.h"
#include "tests/cad/cad_support.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

const QString kAvailable = QStringLiteral("AutoCAD ist auf diesem System nicht verfügbar.");

// A drawing with the frame block "RAHMEN" (number, title, creation date and an unmapped scale), a
// later block "RAHMEN-B" of a newer title and a head block "KOPF" with the project.
class AcadRead : public test::CadTest {
protected:
    AcadRead()
    {
        dwg->blocks = {QStringLiteral("KOPF"), QStringLiteral("RAHMEN"), QStringLiteral("RAHMEN-B")};
        dwg->entities = {test::BlockRef(QStringLiteral("RAHMEN"), {{QStringLiteral("ZEICHNR"), QStringLiteral("Z-200")},
                                                                   {QStringLiteral("TITEL"), QStringLiteral("Alt")},
                                                                   {QStringLiteral("ERSTELLT"), QStringLiteral("01.01.2020")},
                                                                   {QStringLiteral("MASSSTAB"), QStringLiteral("1:5")}}),
                         test::BlockRef(QStringLiteral("RAHMEN-B"), {{QStringLiteral("titel"), QStringLiteral("Neu")}}),
                         test::BlockRef(QStringLiteral("KOPF"), {{QStringLiteral("PROJEKT"), QStringLiteral("Kopfprojekt")}})};
        dwg->layouts = {QStringLiteral("Model"), QStringLiteral("Blatt 1"), QStringLiteral("Blatt 2")};
    }

    void ini(const QStringList& options, const QStringList& more = {})
    {
        acadIni(QStringList{QStringLiteral("[Options]")} + options + more +
                QStringList{QStringLiteral("[Attribute2Field]"), QStringLiteral("; Zeichnungskopf"),
                            QStringLiteral("ZEICHNR=docno"), QStringLiteral("Titel=name"),
                            QStringLiteral("ERSTELLT=createdate"), QStringLiteral("PROJEKT=project")});
    }
    void read() { AcadUpdateFieldsFromDwg(*archive, QString()); }
    // name, docno and project as stored ("-" for null).
    QString fields()
    {
        QStringList out;
        for (const char* c : {"name", "docno", "project"})
            out << (stored(c).isNull() ? QStringLiteral("-") : stored(c).toString());
        return out.join(QLatin1Char('|'));
    }
    bool traced(const QString& line) const { return trace.contains(line); }
};

// One exact name ends at the first matching definition; several names or masks read every match,
// later definitions winning; an unmapped tag and the creation date are never written.
TEST_F(AcadRead, BlockSearch)
{
    const struct {
        const char* label;
        QStringList options;
        const char* fields;
        bool earlyEnd;
    } cases[] = {
        {"one name", {QStringLiteral("BlockName=Rahmen")}, "Alt|Z-200|-", true},
        {"two masks", {QStringLiteral("BlockName=RAH*,KOPF?"), QStringLiteral("MatchesMask=1")}, "Neu|Z-200|-", false},
        {"two names, a blank between", {QStringLiteral("BlockName=Rahmen KOPF")}, "Alt|Z-200|Kopfprojekt", false},
        {"a quoted name", {QStringLiteral("BlockName=\"Kopf\"")}, "Welle|Z-100|Kopfprojekt", true},
        {"two names, a comma between", {QStringLiteral("BlockName=RAHMEN-B,Rahmen")}, "Neu|Z-200|-", false},
        {"no block of the name", {QStringLiteral("BlockName=Fuss")}, "Welle|Z-100|-", false},
    };
    for (const auto& c : cases) {
        update(QStringLiteral("name='Welle', docno='Z-100', project=NULL"));
        trace.clear();
        ini(c.options);
        read();
        EXPECT_EQ(fields(), QString::fromUtf8(c.fields)) << c.label;
        EXPECT_EQ(traced(QStringLiteral("Schleife durch ACAD-Blöcke verlassen, weil gefunden")), c.earlyEnd) << c.label;
        EXPECT_EQ(traced(QStringLiteral("RAHMEN-B")), !c.earlyEnd) << "the later definition was looked at: " << c.label;
        EXPECT_EQ(stored("createdate").toDateTime(), QDateTime(QDate(2025, 1, 1), QTime(8, 0))) << c.label;
    }
}

// A space search reads the attribute definitions of that space whose object name is EntityName.
TEST_F(AcadRead, SpaceSearch)
{
    dwg->entities = {test::AttDef(QStringLiteral("TITEL"), QStringLiteral("Papier"), false),
                     test::AttDef(QStringLiteral("ZEICHNR"), QStringLiteral("Z-M"), true),
                     test::BlockRef(QStringLiteral("RAHMEN"), {{QStringLiteral("PROJEKT"), QStringLiteral("P")}}, false)};
    ini({QStringLiteral("BlockName=*paper_space"), QStringLiteral("EntityName=AcDbAttributeDefinition"),
         QStringLiteral("ShowProgressBar=1")});
    read();
    EXPECT_EQ(fields(), QStringLiteral("Papier|Z-100|-"));
    ASSERT_EQ(place.ui.progressWindows().size(), 1u);
    EXPECT_EQ(place.ui.progressWindows()[0]->request.topText, QStringLiteral("Attribute aus Zeichnung lesen"));
    EXPECT_TRUE(place.ui.progressWindows()[0]->closed);
    EXPECT_TRUE(traced(QStringLiteral("ModelSpace/PaperSpace, ItemCount=2")));
}

// An empty attribute text is passed over by default and clears its field with GetIgnoreEmpty 0.
TEST_F(AcadRead, EmptyTexts)
{
    dwg->entities[0]->attributes[1]->text.clear();
    for (const bool ignore : {true, false}) {
        update(QStringLiteral("name='Welle'"));
        ini({QStringLiteral("BlockName=RAHMEN"), QStringLiteral("GetIgnoreEmpty=%1").arg(int(ignore))});
        read();
        EXPECT_EQ(stored("name").toString(), ignore ? QStringLiteral("Welle") : QString()) << ignore;
        EXPECT_EQ(stored("docno").toString(), QStringLiteral("Z-200"));
    }
}

// Reading stamps ftiupdate, stores the layout names and writes the word file from every attribute
// (mapped or not) and the texts of model space, "\P" a blank, in Windows-1252 while every word
// fits it.
TEST_F(AcadRead, StampLayoutsAndWordFile)
{
    touch(dwgFile, QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6)));
    place.config.FtiFileTypes = QStringLiteral(".pdf.dwg.");
    dwg->entities << test::Text(QStringLiteral("Welle\\pgehärtet")) << test::Text(QStringLiteral("Papiertext"), false);
    ini({QStringLiteral("BlockName=RAHMEN")});
    read();
    EXPECT_EQ(stored("ftiupdate").toDateTime(), QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6)));
    EXPECT_EQ(stored("acadlay").toString(), QStringLiteral("Model\nBlatt 1\nBlatt 2"));

    QString words = QStringLiteral(".");
    for (const char* text : {"Z-200", "Alt", "01.01.2020", "1:5", "Welle gehärtet"})
        TFullTextRetrieval::GetKeyWordsFromString(QString::fromUtf8(text), words, kwuUpdate);
    EXPECT_EQ(test::bytesOf(ExtractedTextFileName(dwgFile, false)), toAnsi(words));

    // A word outside Windows-1252 turns the whole file into UTF-8 with its mark, so no word is lost.
    dwg->entities << test::Text(QStringLiteral("Łódź"));
    read();
    TFullTextRetrieval::GetKeyWordsFromString(QStringLiteral("Łódź"), words, kwuUpdate);
    EXPECT_EQ(test::bytesOf(ExtractedTextFileName(dwgFile, false)), QByteArray("\xEF\xBB\xBF") + words.toUtf8());
}

// A document that was left meanwhile gets nothing, and the message says so.
TEST_F(AcadRead, RecordChangedMeanwhile)
{
    archive->Connection().ExecSQL(
        QStringLiteral("INSERT INTO document (docid, applname, name, filename) VALUES (2, 'AutoCAD', 'Zwei', 'x.dwg')"));
    world.onOpen = [this] { test::showDocumentRow(*archive, dtsDocument, 2); };
    ini({QStringLiteral("BlockName=RAHMEN")});
    place.ui.answer(mrOk);
    read();
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text, QStringLiteral("Der Dokumentdatensatz wurde zwischenzeitlich gewechselt."));
    EXPECT_EQ(fields(), QStringLiteral("Welle|Z-100|-"));
    EXPECT_EQ(archive->Connection().ExecSQLScalar(QStringLiteral("SELECT name FROM document WHERE docid=2")).toString(),
              QStringLiteral("Zwei"));
}

// On this system the drawing program is not there: the reading logs it and changes no field.
TEST_F(AcadRead, NotAvailableChangesNothing)
{
    const TCadApplicationFactory model = InstallCadApplicationFactory({});
    ini({QStringLiteral("BlockName=RAHMEN")});
    read();
    InstallCadApplicationFactory(model);
    EXPECT_EQ(fields(), QStringLiteral("Welle|Z-100|-"));
    EXPECT_TRUE(stored("ftiupdate").isNull());
    EXPECT_TRUE(stored("acadlay").isNull());
    EXPECT_TRUE(traced(QStringLiteral("Exception: ") + kAvailable));
    EXPECT_EQ(place.ui.errorLogLines(), QStringList{QStringLiteral("AcadUpdateFieldsFromDwg, Fehler: ") + kAvailable});
}

// UseMDI 0 starts an instance of its own (its default drawing closed) and quits it; UseMDI 1 opens
// the drawing in the running one and closes it there; a drawing open already stays open.
TEST_F(AcadRead, AttachOrStart)
{
    const struct {
        const char* label;
        bool useMdi;
        bool openInRunning;
        int started;
        bool runningKeepsDrawing;
    } cases[] = {
        {"own instance", false, false, 1, false},
        {"running instance", true, false, 0, false},
        {"open already", false, true, 0, true},
    };
    for (const auto& c : cases) {
        world.started.clear();
        const test::App running = world.run(c.openInRunning ? QList<test::Doc>{dwg} : QList<test::Doc>{});
        dwg->closes = 0;
        ini({QStringLiteral("BlockName=RAHMEN"), QStringLiteral("UseMDI=%1").arg(int(c.useMdi))});
        update(QStringLiteral("name='Welle'"));
        read();
        EXPECT_EQ(stored("name").toString(), QStringLiteral("Alt")) << c.label;
        ASSERT_EQ(world.started.size(), c.started) << c.label;
        if (c.started) {
            EXPECT_TRUE(world.started[0]->quit) << c.label;
            EXPECT_TRUE(world.started[0]->open.isEmpty()) << "the default drawing was closed too: " << c.label;
        }
        EXPECT_FALSE(running->quit) << c.label;
        EXPECT_EQ(running->open.contains(dwg), c.runningKeepsDrawing) << c.label;
        EXPECT_EQ(dwg->closes, c.runningKeepsDrawing ? 0 : 1) << c.label;
        EXPECT_EQ(dwg->saves, 0) << c.label;
    }
}

// The exchange file as source, by UseINI; tags translated unless UseAcadNames is 0; braces in the
// drawing's folder never run as macro tokens.
TEST_F(AcadRead, ExchangeFileSources)
{
    dwgFile = file(QStringLiteral("Zeichnungen/{Ablage}/Plan.dwg"));
    dwg->fullName = dwgFile;
    update(QStringLiteral("filename='%1'").arg(dwgFile));
    const QString exchange = dwgFile + QStringLiteral(".ini");
    const TMacroLineExpander expander = InstallMacroLineExpander([](QString line) {
        return line.replace(QStringLiteral("{Ablage}"), QStringLiteral("LAUF")).replace(QStringLiteral("{Self:Ext}"), QStringLiteral("ini"));
    });
    const struct {
        const char* label;
        int useIni;
        bool acadNames;
        bool fileThere;
        const char* fields;
        const char* error;
    } cases[] = {
        {"0: the drawing", 0, true, true, "Alt|Z-200|-", nullptr},
        {"1: the file", 1, true, true, "Aus Datei|Z-300|-", nullptr},
        {"1: no file", 1, true, false, "Welle|Z-100|-", "Die Datei \"%1\" wurde nicht gefunden."},
        {"2: the file", 2, true, true, "Aus Datei|Z-300|-", nullptr},
        {"2: no file", 2, true, false, "Welle|Z-100|-", nullptr},
        {"3: the file", 3, true, true, "Aus Datei|Z-300|-", nullptr},
        {"3: no file, the drawing", 3, true, false, "Alt|Z-200|-", nullptr},
        {"1: field names", 1, false, true, "Feldname|Z-100|-", nullptr},
        {"4", 4, true, true, "Welle|Z-100|-",
         "Ungültige oder unvollständige Angabe in der Option \"GetAttributesFromINI: UseINI\"."},
    };
    for (const auto& c : cases) {
        update(QStringLiteral("name='Welle', docno='Z-100', project=NULL"));
        world.classNames.clear();
        QFile::remove(exchange);
        if (c.fileThere)
            file(QStringLiteral("Zeichnungen/{Ablage}/Plan.dwg.ini"),
                 toAnsi(QStringLiteral("[Titel Plan.dwg]\r\nTITEL=Aus Datei\r\nZEICHNR=Z-300\r\nFREMD=x\r\n"
                                       "name=Feldname\r\nERSTELLT=01.01.1999\r\n")));
        ini({QStringLiteral("BlockName=RAHMEN")},
            {QStringLiteral("[GetAttributesFromINI]"), QStringLiteral("UseINI=%1").arg(c.useIni),
             QStringLiteral("UseAcadNames=%1").arg(int(c.acadNames)), QStringLiteral("FileName={dwgfilename}.{Self:Ext}"),
             QStringLiteral("SectionName=Titel Plan.dwg")});
        EXPECT_EQ(test::errorOf([&] { read(); }), c.error ? QString::fromUtf8(c.error).arg(exchange) : QString()) << c.label;
        EXPECT_EQ(fields(), QString::fromUtf8(c.fields)) << c.label;
        EXPECT_EQ(stored("createdate").toDateTime(), QDateTime(QDate(2025, 1, 1), QTime(8, 0))) << c.label;
        if (c.useIni == 2 && !c.fileThere) {
            EXPECT_TRUE(world.classNames.isEmpty()) << "no drawing program was asked";
        }
    }
    InstallMacroLineExpander(expander);
}

}  // namespace
}  // namespace zv
