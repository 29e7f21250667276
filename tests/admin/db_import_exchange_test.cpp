#include <memory>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "admin/import/db_import_exchange.h"
#include "admin/import/db_import_map.h"
#include "archive/archive_db.h"
#include "capture/import/importer.h"
#include "capture/install_points.h"
#include "database/dataaccess/saved_dataset.h"
#include "foundation/addresses.h"
#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "tests/capture/import_support.h"
#include "tests/database/dataaccess_support.h"

namespace zv {
namespace {

using test::Engine;

// The import place installs the importer's hooks.
const bool kCapturePointsRegistered = (RegisterCaptureInstallPoints(), true);

// One entry of a hand-made package: a file with its bytes, or a symbolic link to `link`.
struct Entry {
    QString name;
    QByteArray bytes;
    QString link;
};

// Writes a ZIP package with the entries exactly as named.
void writePackage(const QString& fileName, const std::vector<Entry>& entries)
{
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    ASSERT_EQ(archive_write_open_filename(writer, QFile::encodeName(fileName).constData()), ARCHIVE_OK);
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, e.name.toUtf8().constData());
        if (!e.link.isEmpty()) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink_utf8(entry, e.link.toUtf8().constData());
            archive_entry_set_perm(entry, 0777);
            archive_write_header(writer, entry);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, e.bytes.size());
            archive_write_header(writer, entry);
            archive_write_data(writer, e.bytes.constData(), size_t(e.bytes.size()));
        }
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

// The bytes of a "Document.adb" with the rows (docid, name, doctype, filename); web links have
// the type "Link".
QByteArray documentTable(const QList<QStringList>& rows)
{
    QTemporaryDir dir;
    TFDConnection connection;
    EXPECT_TRUE(test::setUpConnection(Engine::SQLite, dir, connection));
    connection.Open();
    connection.ExecSQL(QStringLiteral(
        "CREATE TABLE document (docid INTEGER, name VARCHAR(50), doctype VARCHAR(1), filename VARCHAR(254), "
        "combincnt INTEGER, applname VARCHAR(50))"));
    for (const QStringList& r : rows)
        connection.ExecSQL(
            QStringLiteral("INSERT INTO document VALUES (:parID, :parName, :parType, :parFile, 3, :parAppl)"),
            {r[0].toInt(), r[1], r[2], r[3], r[2] == QLatin1String("W") ? QVariant(QStringLiteral("Link")) : QVariant()});
    TFDQuery query(&connection);
    query.Open(QStringLiteral("SELECT * FROM document"));
    const QString file = dir.filePath(QStringLiteral("Document.adb"));
    SaveDataSetToFile(query, file);
    query.Close();
    return test::bytesOf(file);
}

class ExchangeImport : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(p.ready());
        InstallDesktopUrlOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override
    {
        SetImporter(nullptr);
        InstallDesktopUrlOpener({});
    }

    // Opens the package as the dialog does: the index entries into a new temporary folder,
    // "Document.adb" loaded, the same-name mapping of the archive's fields.
    TExchangeImportRequest open(const QString& package)
    {
        TExchangeImportRequest r;
        r.FileName = package;
        r.TmpPath = CreateExchangeTempFolder();
        ExtractExchangeEntries(package, r.TmpPath, true);
        source.LoadFromFile(r.TmpPath + QStringLiteral("Document.adb"));
        TDbImportMapModel model;
        model.FillDestinationFields(p.archive->QueryDoc(), QStringLiteral("docid"), p.archive->Caption());
        model.FillSourceFields(sftZeExc, &source, {}, package);
        model.ApplyDefaultMapping(sftZeExc, dbcatDocument);
        r.Mappings = model.CollectMappings();
        r.Source = &source;
        r.Destination = p.archive.get();
        r.Importer = p.importer.get();
        return r;
    }
    QStringList dbProtocol()
    {
        p.archive->SelectProtocol(QUuid());
        QStringList lines;
        TFDQuery& h = p.archive->QueryHistory();
        for (h.First(); !h.Eof(); h.Next())
            lines << h.FieldByName(QStringLiteral("protocol")).AsString();
        return lines;
    }
    QList<int> newDocuments(const QList<int>& before)
    {
        QList<int> docs;
        for (int doc : p.documents())
            if (!before.contains(doc))
                docs << doc;
        return docs;
    }

    test::ImportPlace p{Engine::SQLite};
    TFDMemTable source;
    QStringList opened;
};

// A package the archive wrote of a file, a note and a web link comes back as three documents
// with their values and the file's content; the protocol counts them.
TEST_F(ExchangeImport, PackageOfTheArchiveComesBack)
{
    ASSERT_EQ(p.importFile(p.sourceFile(QStringLiteral("brief.txt"), "Inhalt des Briefs")), 1);
    TFDConnection& c = p.archive->Connection();
    c.ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, doctype, name, filename) VALUES "
                             "(900, 'Notiz', 'O', 'Eine Notiz', NULL)"));
    c.ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, doctype, name, filename) VALUES "
                             "(901, 'Link', 'W', 'Ein Link', 'https://example.com/seite')"));
    p.archive->SearchDocuments(QString());
    const QString package = p.place.dir.filePath(QStringLiteral("paket.zeexc"));
    p.archive->CreateArchiveExchange(package, QStringLiteral("Für die Kanzlei"));
    c.ExecSQL(QStringLiteral("DELETE FROM document"));
    p.archive->SearchDocuments(QString());

    // Without an importer of its own the run goes through the program's.
    TExchangeImportRequest r = open(package);
    r.Importer = nullptr;
    SetImporter(std::move(p.importer));
    p.place.ui.answer(mrYes);
    const TExchangeImportResult result = ImportArchiveExchange(r);
    EXPECT_EQ(Importer().ExecutedCount(), 3);
    const TaskDialogRequest& question = p.place.ui.dialogs().back();
    EXPECT_EQ(question.title, QStringLiteral("Archiv mit Dokumentdateien"));
    EXPECT_EQ(question.text, QStringLiteral("Möchten Sie jetzt die 3 Datensätze aus \"%1\" importieren?\n"
                                            "Kommentar: Für die Kanzlei")
                                 .arg(package));
    EXPECT_TRUE(question.expandedText.contains(QStringLiteral("Archiv.zesl, Tabelle document")))
        << question.expandedText.toStdString();
    EXPECT_FALSE(question.expandedText.contains(QStringLiteral("unvollständig")));
    EXPECT_EQ(result.HandedOver, 3);
    EXPECT_EQ(result.Imported, 3);
    EXPECT_EQ(result.Errors, 0);
    EXPECT_FALSE(p.archive->DBImportRunning());

    QStringList docs;
    for (int doc : p.documents()) {
        const QString file = p.stored(doc, QStringLiteral("filename"));
        docs << p.stored(doc, QStringLiteral("name")) + u'|' + p.stored(doc, QStringLiteral("doctype")) + u'|' +
                    (QFileInfo(file).isFile() ? QString::fromUtf8(test::bytesOf(file)) : file);
    }
    docs.sort();
    EXPECT_EQ(docs, (QStringList{"Ein Link|W|https://example.com/seite", "Eine Notiz|O|(internes Dokument)", "brief|D|Inhalt des Briefs"}));
    EXPECT_TRUE(dbProtocol().contains(
        QStringLiteral("Datenbankimport aus \"%1\", 3 Dokumente, 0 Fehler, übersprungen 0").arg(package)))
        << dbProtocol().join(u'\n').toStdString();
}

// A hand-made package: no "DocRecCnt", a placeholder in capitals, a second placeholder that
// stays, a name written with "\", a web link naming a file of the package, a missing file and
// an unknown type; names of files outside the package (absolute, climbing out, a web link naming
// a local file) are refused and those files stay where they are; entries that climb out, an
// absolute one and a link are skipped with a log line each and nothing is written outside the
// temporary folder.
TEST_F(ExchangeImport, HandMadePackageWithBadEntries)
{
    const QString local = p.sourceFile(QStringLiteral("lokal.txt"), "lokal");
    const QString outsideAbs = p.place.dir.filePath(QStringLiteral("absolut.txt"));
    const QByteArray table = documentTable({
        {"1", "Gross", "D", "{TEMPPATH}/eins.txt"},
        {"2", "Zweimal", "D", "{temppath}/zwei{temppath}.txt"},
        {"3", "Seite", "W", "{temppath}/seite.txt"},
        {"4", "Fehlt", "D", "{temppath}/fehlt.txt"},
        {"5", "Ohne", "", ""},
        {"6", "Windows", "D", "{TEMPPATH}\\Sub\\a.txt"},
        {"7", "Absolut", "D", local},
        {"8", "Hinaus", "D", "{temppath}/../../draussen.txt"},
        {"9", "Webverweis", "W", local},
    });
    const QString package = p.place.dir.filePath(QStringLiteral("hand.zeexc"));
    writePackage(package, {
                              {QStringLiteral("Document.adb"), table, {}},
                              {QStringLiteral("Export.ini"), "[Info]\r\nComment=\r\nCopyError=1\r\n", {}},
                              {QStringLiteral("Document/eins.txt"), "eins", {}},
                              {QStringLiteral("Document/zwei{temppath}.txt"), "zwei", {}},
                              {QStringLiteral("Document/seite.txt"), "seite", {}},
                              {QStringLiteral("Document/Sub/a.txt"), "a", {}},
                              {QStringLiteral("../outside.txt"), "raus", {}},
                              {QStringLiteral("Document/../../weit.txt"), "raus", {}},
                              {outsideAbs, "raus", {}},
                              {QStringLiteral("Document/verweis"), {}, QStringLiteral("/etc/passwd")},
                          });
    const QList<int> before = p.documents();
    TExchangeImportRequest r = open(package);
    const QString beyond = QDir::cleanPath(r.TmpPath + QStringLiteral("../draussen.txt"));
    {
        QFile f(beyond);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("draussen");
    }
    p.place.ui.answer(mrYes);
    p.place.ui.answer(mrNo);  // the log is not opened
    const TExchangeImportResult result = ImportArchiveExchange(r);

    EXPECT_TRUE(p.place.ui.dialogs().at(0).expandedText.contains(
        QStringLiteral("Die Austauschdatei ist unvollständig oder beinhaltet fehlerhafte Dateiverknüpfungen.")));
    EXPECT_EQ(result.HandedOver, 4);
    EXPECT_EQ(result.Imported, 4);
    EXPECT_EQ(result.Errors, 5);
    QStringList names;
    for (int doc : newDocuments(before))
        names << p.stored(doc, QStringLiteral("name")) + u'|' + p.stored(doc, QStringLiteral("doctype")) + u'|' +
                     p.stored(doc, QStringLiteral("applname")) + u'|' +
                     QString::fromUtf8(test::bytesOf(p.stored(doc, QStringLiteral("filename"))));
    names.sort();
    // The web link's file is stored as a file of its own type.
    EXPECT_EQ(names, (QStringList{"Gross|D|Text|eins", "Seite|D|Text|seite", "Windows|D|Text|a",
                                  "Zweimal|D|Text|zwei"}));
    for (int doc : newDocuments(before))
        EXPECT_TRUE(p.stored(doc, QStringLiteral("filename")).startsWith(p.documentFolder()))
            << p.stored(doc, QStringLiteral("filename")).toStdString();
    // The files outside the package are neither taken nor moved.
    EXPECT_EQ(test::bytesOf(local), QByteArray("lokal"));
    EXPECT_EQ(test::bytesOf(beyond), QByteArray("draussen"));
    QFile::remove(beyond);

    // Nothing beside the place's own files, nothing outside the temporary folder, no link.
    for (const char* name : {"../outside.txt", "../weit.txt"})
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(r.TmpPath).dir().filePath(QLatin1String(name)))) << name;
    EXPECT_FALSE(QFileInfo::exists(outsideAbs));
    EXPECT_EQ(test::filesBelow(r.TmpPath).filter(QStringLiteral("verweis")), QStringList());
    const QStringList log = p.place.ui.errorLogLines();
    for (const QString& entry : {QStringLiteral("../outside.txt"), QStringLiteral("Document/../../weit.txt"), outsideAbs})
        EXPECT_EQ(log.filter(QStringLiteral("Eintrag \"%1\"").arg(entry)).size(), 1) << entry.toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("Eintrag \"Document/verweis\"")).size(), 1);

    ASSERT_FALSE(result.LogFileName.isEmpty());
    EXPECT_EQ(QFileInfo(result.LogFileName).fileName().left(12), QStringLiteral("import-zeexc"));
    const QByteArray logBytes = test::bytesOf(result.LogFileName);
    EXPECT_TRUE(logBytes.startsWith(
        QStringLiteral("Datenbankimport aus \"%1\", 4 Dokumente, 5 Fehler:\r\n").arg(package).toLatin1()));
    EXPECT_TRUE(logBytes.contains("Die Dokumentdatei \"ID 4, Fehlt\" wurde nicht gefunden."));
    EXPECT_TRUE(logBytes.contains("Unbekannter DOCTYPE\r\nID 5, Ohne"));
    for (const QString& refused : {QStringLiteral("\"%1\" (ID 7, Absolut)").arg(local),
                                   QStringLiteral("\"%1Document/../../draussen.txt\" (ID 8, Hinaus)").arg(r.TmpPath),
                                   QStringLiteral("\"%1\" (ID 9, Webverweis)").arg(local)})
        EXPECT_TRUE(logBytes.contains(
            (QStringLiteral("Die Dokumentdatei ") + refused +
             QStringLiteral(" liegt nicht in der Austauschdatei und wird nicht übernommen."))
                .toLatin1()))
            << refused.toStdString();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(p.place.ui.dialogs().back().text,
              QStringLiteral("5 Fehler.\nMöchten Sie die Logdatei \"%1\" jetzt öffnen?").arg(result.LogFileName));
    EXPECT_TRUE(dbProtocol().contains(
        QStringLiteral("Datenbankimport aus \"%1\", 4 Dokumente, 5 Fehler, übersprungen 0").arg(package)));
}

// A record count that differs from "DocRecCnt" refuses the package before anything changes;
// cancelling the unpacking ends the run with the user-cancel text and import mode off.
TEST_F(ExchangeImport, CountMismatchAndCancel)
{
    const QByteArray table = documentTable({{"1", "Notiz", "O", ""}});
    const QString wrong = p.place.dir.filePath(QStringLiteral("falsch.zeexc"));
    writePackage(wrong, {{QStringLiteral("Document.adb"), table, {}},
                         {QStringLiteral("Export.ini"), "[Info]\r\nDocRecCnt=7\r\n", {}}});
    const QList<int> before = p.documents();
    TExchangeImportRequest r = open(wrong);
    EXPECT_EQ(test::errorOf([&] { ImportArchiveExchange(r); }), QStringLiteral("Ungültige Datensatzanzahl (1)"));
    EXPECT_TRUE(p.place.ui.dialogs().empty());

    const QString right = p.place.dir.filePath(QStringLiteral("richtig.zeexc"));
    writePackage(right, {{QStringLiteral("Document.adb"), table, {}},
                         {QStringLiteral("Export.ini"), "[Info]\r\nDocRecCnt=1\r\n", {}},
                         {QStringLiteral("Document/gross.bin"), QByteArray(200000, 'x'), {}}});
    r = open(right);
    p.place.ui.answer(mrYes);
    p.place.ui.cancelProgressAtCheck(1);
    // The user is told, like after any other failure.
    p.place.ui.answer(mrOk);
    try {
        ImportArchiveExchange(r);
        ADD_FAILURE() << "not cancelled";
    } catch (const std::exception&) {
        ShowCaughtException();
    }
    EXPECT_EQ(p.place.ui.dialogs().back().text, QStringLiteral("Abbruch durch Benutzer"));
    EXPECT_FALSE(p.archive->DBImportRunning());
    EXPECT_EQ(p.documents(), before);
    EXPECT_EQ(p.importer->ItemCount(), 0);
}

// When the "import-zeexc" log cannot be written, the user is told its name and the error count,
// and the documents that could be handed over are imported all the same.
TEST_F(ExchangeImport, UnwritableLogIsReported)
{
    const QByteArray table = documentTable({{"1", "Notiz", "O", ""}, {"2", "Fehlt", "D", "{temppath}/fehlt.txt"}});
    const QString package = p.place.dir.filePath(QStringLiteral("log.zeexc"));
    writePackage(package, {{QStringLiteral("Document.adb"), table, {}}, {QStringLiteral("Export.ini"), "[Info]\r\n", {}}});
    TExchangeImportRequest r = open(package);
    // A file where the log folder belongs.
    const QString logs = QFileInfo(Configuration()->GetUserLogFileName(QStringLiteral("probe"), false)).path();
    ASSERT_TRUE(QDir(logs).removeRecursively());
    {
        QFile blocker(logs);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const QList<int> before = p.documents();
    p.place.ui.answer(mrYes);
    p.place.ui.answer(mrOk);
    const TExchangeImportResult result = ImportArchiveExchange(r);
    EXPECT_TRUE(result.LogFileName.isEmpty());
    EXPECT_EQ(result.Errors, 1);
    const TaskDialogRequest& error = p.place.ui.dialogs().back();
    EXPECT_EQ(error.type, TMsgDlgType::mtError);
    EXPECT_EQ(error.text, QStringLiteral("Die Logdatei \"%1/import-zeexc.log\" kann nicht geschrieben werden.\n1 Fehler")
                              .arg(logs));
    EXPECT_EQ(newDocuments(before).size(), 1);
}

}  // namespace
}  // namespace zv
