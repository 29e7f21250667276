#include <gtest/gtest.h>

#include <filesystem>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QUrl>

#include "admin/import/db_import_map.h"
#include "admin/import/rack2filer_import.h"
#include "archive/archive_db.h"
#include "capture/install_points.h"
#include "capture/pdf/pdf_api.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/saved_dataset.h"
#include "foundation/addresses.h"
#include "foundation/date_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"
#include "tests/capture/import_support.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

const bool kCapturePointsRegistered = (RegisterCaptureInstallPoints(), true);

QString wrap(const QString& name, const QString& text) { return u'<' + name + u'>' + text + QStringLiteral("</") + name + u'>'; }

// A binder entry of "rk_bdr.xml".
struct BinderXml {
    QString path;
    QString title1;
    QString date;
    QString toXml() const
    {
        return QStringLiteral("<Bdr>") + wrap(QStringLiteral("Path"), path) +
               QStringLiteral("<Titles><Title Pos=\"1\"><Text>%1</Text></Title><Title Pos=\"2\"><Text>Zwei</Text></Title></Titles>"
                              "<MngInfo Pos=\"1\"><Text>R1</Text></MngInfo><MngInfo Pos=\"2\"><Text>R2</Text></MngInfo>"
                              "<MngInfo Pos=\"3\"><Text>%2</Text></MngInfo>"
                              "<Keywd Num=\"1\"><Text>Such1</Text></Keywd><Keywd Num=\"2\"><Text>Such2</Text></Keywd></Bdr>")
                   .arg(title1, date);
    }
};

// Pages of "rk_pg.xml".
QString registerPage(const QString& caption) { return QStringLiteral("<Page Type=\"11\" Num=\"0\">") + wrap("Caption", caption) + "</Page>"; }
QString scannedPage(const QString& image, const QString& extra = {})
{
    return QStringLiteral("<Page Type=\"1\" Num=\"0\"><Parts><Part Number=\"1\"><ImgName>%1</ImgName><SrcFile ID=\"\"/></Part>%2</Parts></Page>")
        .arg(image, extra);
}
QString sourcePage(const QString& id, const QString& caption)
{
    return QStringLiteral("<Page Type=\"1\" Num=\"0\"><Caption>%2</Caption><Parts><Part Number=\"1\"><SrcFile ID=\"%1\"/></Part></Parts></Page>")
        .arg(id, caption);
}
QString srcFile(const QString& id, const QString& name, const QString& orgName)
{
    return QStringLiteral("<SrcFile ID=\"%1\"><Name>%2</Name><OrgName>%3</OrgName></SrcFile>").arg(id, name, orgName);
}

// A storage tree in a temporary folder: storages "S1", "S2", ... each with the cabinet "Regal"
// and the board "Fach"; the binders are those of the first storage.
class StorageTree {
public:
    explicit StorageTree(int storages = 1, const QString& extraStorage = {})
    {
        QString list = QStringLiteral("<Storage><Strs>");
        for (int i = 1; i <= storages; ++i) {
            const QString folder = root(QStringLiteral("S%1").arg(i));
            list += QStringLiteral("<Str Name=\"S%1\"><Path>%2</Path></Str>").arg(i).arg(QString(folder).replace(u'/', u'\\'));
            write(QStringLiteral("S%1/rk_lib.xml").arg(i),
                  "<Lib><Libs><Lib Name=\"Regal\"><Path>Lib1</Path></Lib></Libs></Lib>");
            write(QStringLiteral("S%1/Lib1/rk_cab.xml").arg(i),
                  "<Cab><Cabs><Cab Name=\"Fach\"><Path>Cab1</Path></Cab></Cabs></Cab>");
        }
        if (!extraStorage.isEmpty())
            list += QStringLiteral("<Str Name=\"X\"><Path>%1</Path></Str>").arg(extraStorage);
        list += QStringLiteral("</Strs></Storage>");
        write(QStringLiteral("rk_storage.xml"), list.toUtf8());
    }

    QString root(const QString& relative = {}) const { return dir.path() + u'/' + relative; }
    QString storageFile() const { return root(QStringLiteral("rk_storage.xml")); }
    QString board() const { return QStringLiteral("S1/Lib1/Cab1/"); }
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(root(relative)).path());
        QFile file(root(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void binders(const QList<BinderXml>& list) const
    {
        QString xml = QStringLiteral("<Bdr><Bdrs>");
        for (const BinderXml& b : list)
            xml += b.toXml();
        write(board() + QStringLiteral("rk_bdr.xml"), (xml + QStringLiteral("</Bdrs></Bdr>")).toUtf8());
    }
    void pages(const QString& binder, const QString& srcFiles, const QString& pages) const
    {
        write(board() + binder + QStringLiteral("/rk_pg.xml"),
              (QStringLiteral("<Pg><SrcFiles>") + srcFiles + QStringLiteral("</SrcFiles><Pages>") + pages +
               QStringLiteral("</Pages></Pg>"))
                  .toUtf8());
    }
    // A PDF of one page below the board.
    void pdf(const QString& relative) const
    {
        QDir().mkpath(QFileInfo(root(board() + relative)).path());
        QPdfWriter writer(root(board() + relative));
        writer.setPageSize(QPageSize(QPageSize::A6));
        QPainter painter(&writer);
        painter.drawText(20, 20, relative);
    }
    QString file(const QString& relative) const { return root(board() + relative); }

    QTemporaryDir dir;
};

// One run through the walk: every dialog answered OK, the filled table's rows kept.
struct Outcome {
    TRack2FilerResult result;
    std::vector<QStringList> rows;
    QString tmpPath;
    bool imported = false;
    bool shown = false;
};

class Rack2FilerImport : public ::testing::Test {
public:
    void SetUp() override
    {
        WorkFolder = work.path() + u'/';
        ui.allowUnscripted(true);
        InstallDesktopUrlOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override
    {
        InstallDesktopUrlOpener({});
        if (!tmpPath.isEmpty())
            QDir(tmpPath).removeRecursively();
    }

    TRack2FilerRequest request(const StorageTree& tree, Outcome& run)
    {
        if (!tmpPath.isEmpty())
            QDir(tmpPath).removeRecursively();
        tmpPath.clear();
        TRack2FilerRequest r;
        r.StorageFile = tree.storageFile();
        r.MemTable = &table;
        r.Destination = destination.Active() ? &destination : nullptr;
        r.TmpPath = &tmpPath;
        r.StorageWaitMs = 0;
        r.ShowTable = [&run](TDataSet&) { run.shown = true; };
        r.ImportTable = [&run](TDataSet& t) {
            run.imported = true;
            for (t.First(); !t.Eof(); t.Next()) {
                QStringList row;
                for (const QString& name : R2FMemTableFields())
                    row << t.FieldByName(name).AsString();
                run.rows.push_back(row);
            }
        };
        return r;
    }
    Outcome run(const StorageTree& tree)
    {
        Outcome r;
        r.result = ImportRack2Filer(request(tree, r));
        r.tmpPath = tmpPath;
        EXPECT_FALSE(table.Active());
        return r;
    }

    test::RestoreInstallPoints workFolder{"WorkFolder"};
    QTemporaryDir work;
    test::ScriptedSeams ui;
    TFDMemTable table;
    TFDMemTable destination;
    QString tmpPath;
    QStringList opened;
};

// Cabinet names carry the storage name only when the list names more than one storage; a drive
// path names no storage here and is logged as not found.
TEST_F(Rack2FilerImport, StorageNamesAndDrivePath)
{
    struct Case {
        int storages;
        QString extra;
        QString project;
    } cases[] = {
        {1, {}, "Regal\\Fach"},
        {2, "C:\\Rack\\Weg", "S1\\Regal\\Fach"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storages);
        StorageTree tree(c.storages, c.extra);
        tree.binders({{"B1", "Ordner", "2015-03-27"}});
        tree.pdf("B1/FILES/a.pdf");
        tree.pages("B1", srcFile("7", "a.pdf", "Brief.pdf"), {});
        const Outcome r = run(tree);
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0][2], c.project);
        EXPECT_EQ(r.rows[0][0], c.project + "\\Ordner");
        EXPECT_EQ(r.result.Protocol.contains("Datei nicht gefunden: C:/Rack/Weg/rk_lib.xml"), !c.extra.isEmpty());
        QDir(tmpPath).removeRecursively();
    }
}

TEST(Rack2FilerBinderDate, DateFromItsFirstTenCharacters)
{
    struct Case {
        const char* text;
        QDate date;
    } cases[] = {
        {"2015-03-27", QDate(2015, 3, 27)},
        {"2015-03-27T10:00:00", QDate(2015, 3, 27)},
        {"", QDate()},
        {"2015-02-30", QDate()},
        {"27.03.2015", QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R2FBinderDate(QString::fromLatin1(c.text)), c.date) << c.text;
}

// Source files and registers of scanned pages: pages before the first register page form
// "Register 0", one page is the document itself, three pages with one missing are merged into
// a two-page "Register.pdf", an empty caption is named by its number, and pages after the last
// register page make a document although the last page is left out. A source file takes its
// register and page name from the pages of its own binder only; a missing file is still a row
// and a broken link, and so is a register of a single missing page. Names are protocolled as
// they stand, "%2" included.
TEST_F(Rack2FilerImport, SourceFilesAndRegisters)
{
    StorageTree tree;
    tree.binders({{"B1", "Ordner", "2015-03-27"}, {"B2", "", ""}, {"B3", "", ""}});
    for (const char* f : {"B1/FILES/a.pdf", "B1/CONTENTS/p0.pdf", "B1/CONTENTS/p1.pdf", "B1/CONTENTS/p3.pdf",
                          "B1/CONTENTS/p4.pdf", "B2/FILES/b.pdf"})
        tree.pdf(QString::fromLatin1(f));
    tree.pages("B1", srcFile("7", "a.pdf", "Brief.pdf") + srcFile("8", "fehlt.pdf", "Fehlt.pdf"),
               scannedPage("p0.pdf") + registerPage("Rechnungen") + sourcePage("7", "Seite Rechnung") +
                   scannedPage("p1.pdf", "<Part Number=\"2\"/>") + scannedPage("p2.pdf") + scannedPage("p3.pdf") +
                   "<Page Type=\"5\" Num=\"9\"/>" + registerPage("") + scannedPage("p4.pdf") +
                   sourcePage("8", ""));
    tree.pages("B2", srcFile("7", "b.pdf", "Zweiter %2.pdf"), scannedPage("weg.pdf"));

    const Outcome r = run(tree);
    ASSERT_TRUE(r.imported);
    // Name, register and file of each row.
    QStringList rows;
    for (const QStringList& row : r.rows)
        rows << row[6] + u'|' + row[5] + u'|' + QFileInfo(row[11]).fileName();
    EXPECT_EQ(rows, (QStringList{"Seite Rechnung|Rechnungen|a.pdf", "Fehlt.pdf||fehlt.pdf", "Register 0|Register 0|p0.pdf",
                                 "Rechnungen|Rechnungen|Register.pdf", "Register 2|Register 2|p4.pdf",
                                 "Zweiter %2.pdf||b.pdf", "Register 0|Register 0|weg.pdf"}));
    EXPECT_EQ(PdfApi::GetPageCount(r.rows[3][11]), 2);
    EXPECT_TRUE(r.rows[3][11].startsWith(r.tmpPath));
    EXPECT_EQ(r.rows[0], (QStringList{"Regal\\Fach\\Ordner\\Rechnungen", "Regal\\Fach\\Ordner", "Regal\\Fach",
                                      "Ordner", "Zwei", "Rechnungen", "Seite Rechnung", "R1", "R2", "Such1", "Such2",
                                      tree.file("B1/FILES/a.pdf")}));
    EXPECT_EQ(r.result.BrokenLinks, 2);
    EXPECT_EQ(ui.dialogs().back().text, "2 fehlerhafte Dateiverknüpfung(en)");
    EXPECT_EQ(ui.dialogs().back().helpContext, 506);

    const QStringList& log = r.result.Protocol;
    for (const QString& line :
         {QStringLiteral("*** ACHTUNG: Mehrere Parts enthalten. Das wird nicht berücksichtigt. ***"),
          QStringLiteral("Page 9 mit Type 5 ignoriert"), QStringLiteral("Neues Kapitel/Sektion: Register 2"),
          QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(tree.file("B1/CONTENTS/p2.pdf")),
          QStringLiteral("Datei nicht gefunden: ") + tree.file("B3/rk_pg.xml"),
          QStringLiteral("Seite Rechnung | %1 | Regal\\Fach\\ | Ordner | Zwei | R1 | R2 | Such1 | Such2 | %2")
              .arg(tree.file("B1/FILES/a.pdf"), DateToText(QDate(2015, 3, 27))),
          QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(tree.file("B2/CONTENTS/weg.pdf")),
          "Zweiter %2.pdf | " + tree.file("B2/FILES/b.pdf") + " | Regal\\Fach\\ |  | Zwei | R1 | R2 | Such1 | Such2 | " +
              DateToText(QDate(1899, 12, 29))})
        EXPECT_TRUE(log.contains(line)) << line.toStdString();
    EXPECT_EQ(log.first(), "Storages...");
    EXPECT_TRUE(log.contains("Erfasste Daten..."));
    EXPECT_EQ(opened, QStringList{r.tmpPath + "Datenerfassung.log"});
    EXPECT_TRUE(QFileInfo::exists(r.tmpPath + "Datenerfassung.log"));
    EXPECT_FALSE(r.shown);  // not in developer mode
}

// A name that leads out of its binder's folder, by ".." or through a symbolic link, is refused
// with a protocol line and counted as a broken link: no row, no merge. A link within the binder
// is taken. A file name longer than the field is a broken link, as the stored name is cut.
TEST_F(Rack2FilerImport, NamesOutsideTheBinderRefused)
{
    StorageTree tree;
    tree.binders({{"B1", "Ordner", ""}});
    tree.pdf("../geheim.pdf");
    const QString secret = QFileInfo(tree.file("../geheim.pdf")).canonicalFilePath();
    ASSERT_FALSE(secret.isEmpty());
    for (const char* f : {"B1/FILES/a.pdf", "B1/CONTENTS/p1.pdf", "B1/CONTENTS/p2.pdf"})
        tree.pdf(QString::fromLatin1(f));
    const QString longName = QString(230, u'l') + ".pdf";
    tree.pdf("B1/FILES/" + longName);
    std::filesystem::create_symlink(secret.toStdString(), tree.file("B1/FILES/raus.pdf").toStdString());
    std::filesystem::create_symlink("a.pdf", tree.file("B1/FILES/innen.pdf").toStdString());
    const QString escape = QStringLiteral("..\\..\\..\\geheim.pdf");
    tree.pages("B1",
               srcFile("1", escape, "Geheim") + srcFile("2", "raus.pdf", "Raus") + srcFile("3", "innen.pdf", "Innen") +
                   srcFile("4", longName, "Lang"),
               scannedPage("p1.pdf") + scannedPage(escape) + scannedPage("p2.pdf"));

    const Outcome r = run(tree);
    ASSERT_TRUE(r.imported);
    QStringList names;
    for (const QStringList& row : r.rows)
        names << row[6];
    EXPECT_EQ(names, (QStringList{"Innen", "Lang", "Register 0"}));
    EXPECT_EQ(r.rows[0][11], tree.file("B1/FILES/innen.pdf"));
    EXPECT_EQ(PdfApi::GetPageCount(r.rows[2][11]), 2);
    EXPECT_EQ(r.result.BrokenLinks, 4);
    const QString binder = tree.file("B1/");
    for (const QString& name : QStringList{"FILES/../../../geheim.pdf", "FILES/raus.pdf", "CONTENTS/../../../geheim.pdf"})
        EXPECT_TRUE(r.result.Protocol.contains(
            QStringLiteral("Die Datei \"%1\" liegt nicht im Ordner \"%2\" und wird nicht übernommen.").arg(binder + name, binder)))
            << name.toStdString();
    for (const QString& line : r.result.Protocol)
        EXPECT_FALSE(line.contains("=Geheim") || line.contains("=Raus")) << line.toStdString();
}

// The structure text longer than the project field: the warning names both lengths and, for a
// field of up to 249 characters, the hint; Cancel imports nothing.
TEST_F(Rack2FilerImport, ProjectLengthWarning)
{
    const QString title(260 - QStringLiteral("Regal\\Fach\\").size(), u'T');
    struct Case {
        int size;
        bool hint;
    } cases[] = {{100, true}, {250, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        StorageTree tree;
        tree.binders({{"B1", title, ""}});
        tree.pdf("B1/FILES/a.pdf");
        tree.pages("B1", srcFile("7", "a.pdf", "Brief.pdf"), {});
        destination.CreateDataSet({{"project", ftWideString, c.size}});
        ui.answer(mrOk);
        ui.answer(mrCancel);
        const Outcome r = run(tree);
        EXPECT_FALSE(r.imported);
        const TaskDialogRequest& warning = ui.dialogs().back();
        QString expected = QStringLiteral("Die Gesamtstruktur (RegalFachOrdnerRegister) wird von 260 Zeichen auf die Länge "
                                          "des Projektfeldes mit %1 Zeichen gekürzt.")
                               .arg(c.size);
        if (c.hint)
            expected += "\nSie können den Vorgang jetzt auch abbrechen und die Länge des Projektfeldes auf bis zu 254 "
                        "Zeichen verlängern (siehe Hilfe).";
        EXPECT_EQ(warning.text, expected);
        EXPECT_EQ(warning.helpContext, 8000);
        QDir(tmpPath).removeRecursively();
    }
}

// What ends a run: No at the start, a cancel in the progress window, an unreadable storage
// list, a failed merge. Nothing is imported and the table is closed.
TEST_F(Rack2FilerImport, RunsThatEnd)
{
    StorageTree tree;
    tree.binders({{"B1", "Ordner", ""}});
    tree.pdf("B1/CONTENTS/p1.pdf");
    tree.write(tree.board() + "B1/CONTENTS/p2.pdf", "kein PDF");
    tree.pages("B1", {}, scannedPage("p1.pdf") + scannedPage("p2.pdf"));
    Outcome r;

    ui.answer(mrCancel);
    EXPECT_FALSE(ImportRack2Filer(request(tree, r)).Imported);
    EXPECT_TRUE(tmpPath.isEmpty());

    ui.cancelProgressAtCheck(1);
    EXPECT_FALSE(ImportRack2Filer(request(tree, r)).Imported);
    EXPECT_TRUE(opened.isEmpty());
    ui.cancelProgressAtCheck(0);

    try {
        ImportRack2Filer(request(tree, r));
        ADD_FAILURE() << "the merge did not fail";
    } catch (const EZeError& e) {
        EXPECT_TRUE(e.message().startsWith("Fehler beim Speichern in")) << e.message().toStdString();
    }
    EXPECT_FALSE(table.Active());

    tree.write("rk_storage.xml", "<Storage><Strs>");
    EXPECT_THROW(ImportRack2Filer(request(tree, r)), EZeError);
    EXPECT_FALSE(r.imported);
    EXPECT_FALSE(table.Active());
}

// A cabinet list that cannot be read is asked about: Ignore goes on with the next storage,
// Cancel ends the run with the error. In developer mode the filled table is shown first.
TEST_F(Rack2FilerImport, CabinetListErrorAndDeveloperView)
{
    struct Case {
        int answer;
        bool imported;
    } cases[] = {{mrIgnore, true}, {mrCancel, false}};
    const bool developer = DevActive;
    DevActive = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        StorageTree tree(2);
        tree.write("S2/rk_lib.xml", "<Lib>");
        tree.binders({{"B1", "Ordner", ""}});
        tree.pdf("B1/FILES/a.pdf");
        tree.pages("B1", srcFile("7", "a.pdf", "Brief.pdf"), {});
        ui.answer(mrOk);
        ui.answer(c.answer);
        Outcome r;
        if (c.imported) {
            r.result = ImportRack2Filer(request(tree, r));
        } else {
            EXPECT_THROW(ImportRack2Filer(request(tree, r)), EZeError);
        }
        EXPECT_EQ(r.imported, c.imported);
        EXPECT_EQ(r.shown, c.imported);
        EXPECT_EQ(r.rows.size(), c.imported ? 1u : 0u);
        EXPECT_TRUE(ui.dialogs().back().text.startsWith(tree.root("S2/rk_lib.xml") + " konnte nicht geöffnet werden.\n"));
    }
    DevActive = developer;
}

// The whole road into an archive: the default mapping, each file copied to the archive's
// default name made unique, the missing one counted as a failed record.
TEST(Rack2FilerIntoArchive, FilesCopiedToUniqueDefaultNames)
{
    test::ImportPlace p;
    ASSERT_TRUE(p.ready());
    p.place.ui.allowUnscripted(true);
    QStringList opened;
    InstallDesktopUrlOpener([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    StorageTree tree;
    tree.binders({{"B1", "Ordner", ""}});
    tree.pdf("B1/FILES/a.pdf");
    tree.pdf("B1/FILES/b.pdf");
    std::filesystem::create_symlink("a.pdf", tree.file("B1/FILES/c.pdf").toStdString());
    tree.pages("B1", srcFile("1", "a.pdf", "Rechnung") + srcFile("2", "b.pdf", "Rechnung") +
                         srcFile("3", "weg.pdf", "Rechnung") + srcFile("4", "c.pdf", "Rechnung"),
               {});

    TDbImportMapModel model;
    model.FillDestinationFields(p.archive->QueryDoc(), QStringLiteral("docid"), p.archive->Caption());
    model.FillSourceFields(sftR2F, nullptr, {}, tree.storageFile());
    model.ApplyDefaultMapping(sftR2F, dbcatDocument);
    QString tmpPath;
    TFDMemTable table;
    TMappedImportResult mapped;
    TRack2FilerRequest r;
    r.StorageFile = tree.storageFile();
    r.MemTable = &table;
    r.Destination = &p.archive->QueryDoc();
    r.TmpPath = &tmpPath;
    r.StorageWaitMs = 0;
    r.ImportTable = [&](TDataSet& source) {
        TMappedImportRequest m;
        m.Kind = sftR2F;
        m.Source = &source;
        m.SourceFileName = tree.storageFile();
        m.SourceDatabaseName = tree.storageFile();
        m.Destination = p.archive.get();
        m.DestinationDataSet = &p.archive->QueryDoc();
        m.Mappings = model.CollectMappings();
        mapped = ImportMappedTable(m);
    };
    const QList<int> before = p.documents();
    ImportRack2Filer(r);
    InstallDesktopUrlOpener({});
    QDir(tmpPath).removeRecursively();

    EXPECT_EQ(mapped.Imported, 3);
    EXPECT_EQ(mapped.Errors, 1);
    const QList<int> docs = p.documents();
    ASSERT_EQ(docs.size(), before.size() + 3);
    const QString first = p.stored(docs[docs.size() - 3], QStringLiteral("filename"));
    const QString second = p.stored(docs[docs.size() - 2], QStringLiteral("filename"));
    // A symbolic link in the storage is copied as the file it points to.
    const QString linked = p.stored(docs.last(), QStringLiteral("filename"));
    EXPECT_EQ(linked, p.documentFolder() + "Rechnung2.pdf");
    EXPECT_FALSE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(PdfApi::GetPageCount(linked), 1);
    EXPECT_EQ(first, p.documentFolder() + "Rechnung.pdf");
    EXPECT_EQ(second, p.documentFolder() + "Rechnung1.pdf");
    EXPECT_EQ(p.stored(docs.last(), QStringLiteral("project")), "Regal\\Fach\\Ordner");
    EXPECT_EQ(PdfApi::GetPageCount(first), 1);
    EXPECT_TRUE(QFileInfo(tree.file("B1/FILES/b.pdf")).isFile());  // copied, not moved
    EXPECT_FALSE(QFileInfo::exists(p.documentFolder() + "Rechnung3.pdf"));
}

}  // namespace
}  // namespace zv
