// Unit: prepared_text_pool (text extracted ahead on worker threads, and its use by the import)

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include "capture/text/file_converter.h"
#include "capture/text/prepared_text_pool.h"
#include "capture/text/text_hooks.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/files/zip_archive.h"
#include "tests/capture/import_support.h"
#include "tests/capture/pdf_test_files.h"
#include "tests/capture/text_support.h"

namespace zv {
namespace {

using test::Engine;
using test::ImportPlace;

class PreparedTextTest : public test::TextTest { };

struct KindCase {
    const char* file;
    // Writes the source file.
    std::function<void(const QString& fileName)> make;
    // Whether the worker's text serves: false where the main thread must read the file itself.
    bool served;
};

// The text handed over from a worker's extraction of the source is the text, the log lines and
// the word count that the main thread gets from the file placed in the archive; where the worker
// could not read the file as the main thread would, nothing is served.
TEST_F(PreparedTextTest, HandedOverTextIsTheMainThreadsText)
{
    ui.answerEveryPassword(QStringLiteral("Kennwort1"));
    SetConvertedFileSaveWordCount(true);
    const auto bytes = [](const QByteArray& content) {
        return [content](const QString& file) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        };
    };
    const KindCase cases[] = {
        {"brief.txt", bytes("Sehr geehrte Frau M\xC3\xBCller,\r\nanbei die Rechnung 4711."), true},
        {"bericht.pdf",
         [](const QString& file) {
             test::writePdf(file, {QStringLiteral("Die offenen Posten"), QStringLiteral("Zweite Seite mit Grüßen")},
                            QStringLiteral("Buchhaltung"), QStringLiteral("Bericht"));
         },
         true},
        {"seite.html", bytes("<html><body><p>Angebot &uuml;ber <b>Stra&szlig;enbau</b></p></body></html>"), true},
        {"daten.xml", bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><kunde><name>G\xC3\xB6tz</name></kunde>"),
         true},
        {"paket.zip",
         [this](const QString& file) {
             ZipFiles(file, {makeFile(QStringLiteral("zipquelle/innen.txt"), "Lieferschein 815")}, 0, false, {});
         },
         true},
        {"alt.doc", bytes("kein Word"), true},  // not read: the same log line, the same empty text
        {"geheim.zip",
         [this](const QString& file) {
             ZipFiles(file, {makeFile(QStringLiteral("zipquelle/geheim.txt"), "vertraulich")}, 0, true,
                      QStringLiteral("Kennwort1"));
         },
         false},  // the main thread asks for the password
        {"notiz.rtf", bytes("{\\rtf1 Hallo}"), false},  // the RTF route needs the main thread
    };
    TPreparedTextPool pool(2);
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.file);
        const QString source = path(QStringLiteral("Quelle/") + QLatin1String(c.file));
        const QString placed = path(QStringLiteral("Ablage/") + QLatin1String(c.file));
        QDir().mkpath(QFileInfo(source).absolutePath());
        QDir().mkpath(QFileInfo(placed).absolutePath());
        c.make(source);
        ASSERT_TRUE(QFile::copy(source, placed));
        pool.Prepare(source, config.Snapshot());

        int logged = int(ui.errorLogLines().size());
        QString expected;
        GetDocumentFileText(placed, expected, true);
        const QStringList expectedLines = ui.errorLogLines().mid(logged);
        const TConvertedFileInfo expectedInfo = ConvertedFileInfo();
        SetConvertedFileInfo({true, QString(), -1});

        logged = int(ui.errorLogLines().size());
        const std::shared_ptr<TPreparedTextEntry> entry = pool.Claim(source);
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(pool.Contains(source)) << "a prepared text serves once";
        QString text;
        bool served = false;
        {
            const TPreparedTextHandover handover(placed, entry);
            EXPECT_FALSE(TakeHandedOverText(source, text)) << "only the file it was handed over for";
            served = TakeHandedOverText(placed, text);
            EXPECT_FALSE(TakeHandedOverText(placed, text)) << "served once";
        }
        EXPECT_EQ(served, c.served);
        if (!served)
            continue;
        EXPECT_EQ(text, expected);
        EXPECT_EQ(ui.errorLogLines().mid(logged), expectedLines);
        EXPECT_EQ(ConvertedFileInfo().FileName, placed);
        EXPECT_EQ(ConvertedFileInfo().WordCount, expectedInfo.WordCount);
    }
    EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
    SetConvertedFileInfo({});
}

// A file that changed after it was queued is not served from the pool, and neither is one whose
// extraction was dropped.
TEST_F(PreparedTextTest, ChangedOrDroppedFileIsNotServed)
{
    TPreparedTextPool pool(1);
    const QString changed = makeFile(QStringLiteral("geaendert.txt"), "vorher");
    const QString dropped = makeFile(QStringLiteral("entfernt.txt"), "weg");
    pool.Prepare(changed, config.Snapshot());
    pool.Prepare(dropped, config.Snapshot());
    pool.Prepare(dropped, config.Snapshot());  // a second item of the same file
    makeFile(QStringLiteral("geaendert.txt"), "nachher, länger");
    EXPECT_EQ(pool.Claim(changed), nullptr);
    pool.Drop(dropped);
    EXPECT_TRUE(pool.Contains(dropped)) << "the other item still wants it";
    pool.Drop(dropped);
    EXPECT_FALSE(pool.Contains(dropped));
    EXPECT_EQ(pool.Claim(dropped), nullptr);
    pool.Clear();
    EXPECT_EQ(pool.PendingCount(), 0);
}

// The text of a queued file is extracted ahead; the index of the imported document finds what
// the file holds when it is imported, ligatures as the letters a user types.
TEST(PreparedTextImport, IndexHoldsTheFilesTextAtImport)
{
    const test::RestoreInstallPoints hooks{"DocFileHooks"};
    ImportPlace p(Engine::SQLite);
    ASSERT_TRUE(p.ready());
    InstallTextExtractionHooks();
    const QString ligatures = p.sourceFile(QStringLiteral("Posten.pdf"));
    test::writePdf(ligatures, {QStringLiteral("Die offenen Posten des Profis")});
    const QString rewritten = p.sourceFile(QStringLiteral("Notiz.txt"), "vorher geschrieben");
    p.importer->AddFile(ligatures, ipsFilePaste, nullptr);
    p.importer->AddFile(rewritten, ipsFilePaste, nullptr);
    ASSERT_NE(p.importer->PreparedTexts(), nullptr);
    EXPECT_TRUE(p.importer->PreparedTexts()->Contains(ligatures));
    const QDeadlineTimer deadline(30000);
    while (p.importer->PreparedTexts()->PendingCount() > 0 && !deadline.hasExpired())
        QThread::msleep(10);
    p.sourceFile(QStringLiteral("Notiz.txt"), "nachher umgeschrieben");

    EXPECT_EQ(p.importer->Execute(nullptr, iomNever, iomNever, {}), 2);
    EXPECT_FALSE(p.importer->PreparedTexts()->Contains(ligatures)) << "taken by the index";
    const auto found = [&p](const char* word) {
        TFDQuery q(&p.archive->Connection());
        q.SetSQL(QStringLiteral("SELECT d.name FROM documentfts f JOIN document d ON d.docid=f.docid "
                                "WHERE documentfts MATCH :parWord ORDER BY d.name"));
        q.ParamByName(QStringLiteral("parWord")).SetAsString(QString::fromLatin1(word));
        q.Open();
        QStringList names;
        for (; !q.Eof(); q.Next())
            names << q.Fields(0).AsString();
        return names;
    };
    EXPECT_EQ(found("offenen"), QStringList{QStringLiteral("Posten")});
    EXPECT_EQ(found("Profis"), QStringList{QStringLiteral("Posten")});
    EXPECT_EQ(found("umgeschrieben"), QStringList{QStringLiteral("Notiz")});
    EXPECT_TRUE(found("vorher").isEmpty());
}

// A run the user cancels in the properties dialog empties the queue and leaves no extraction
// running.
TEST(PreparedTextImport, CancelledRunLeavesNoPendingExtraction)
{
    ImportPlace p(Engine::SQLite);
    ASSERT_TRUE(p.ready());
    QStringList texts;
    for (int page = 1; page <= 30; ++page)
        texts << QStringLiteral("Seite %1 des Stapels mit offenen Posten").arg(page);
    for (int i = 1; i <= 12; ++i) {
        const QString file = p.sourceFile(QStringLiteral("Stapel%1.pdf").arg(i));
        test::writePdf(file, texts);
        p.importer->AddFile(file, ipsFilePaste, nullptr);
    }
    p.dialog.answers = {2};
    EXPECT_EQ(p.importer->Execute(nullptr, iomAlways, iomNever, {}), 0);
    EXPECT_EQ(p.importer->ItemCount(), 0);
    EXPECT_EQ(p.importer->PreparedTexts()->PendingCount(), 0);
}

}  // namespace
}  // namespace zv
