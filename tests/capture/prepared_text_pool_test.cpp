// Unit: prepared_text_pool (text extracted ahead on worker threads, and its use by the import)

#include <gtest/gtest.h>

#include <future>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include "capture/text/file_converter.h"
#include "capture/text/prepared_text_pool.h"
#include "capture/text/text_hooks.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/files/zip_archive.h"
#include "foundation/platform/shell_ops.h"
#include "tests/capture/import_support.h"
#include "tests/capture/office_test_files.h"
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
        // Refused by the Word parser: read by the word processor, on the worker with a profile of its own.
        {"alt.doc", bytes("kein Word"), true},
        {"geheim.zip",
         [this](const QString& file) {
             ZipFiles(file, {makeFile(QStringLiteral("zipquelle/geheim.txt"), "vertraulich")}, 0, true,
                      QStringLiteral("Kennwort1"));
         },
         false},  // the main thread asks for the password
        {"notiz.rtf", bytes("{\\rtf1 Hallo}"), true},
        {"probe.docx", test::writeOfficeSample, true},
        {"probe.xlsx", test::writeOfficeSample, true},
        {"probe.pptx", test::writeOfficeSample, true},
        {"probe.odt", test::writeOfficeSample, true},
        {"probe.ods", test::writeOfficeSample, true},
        {"probe.xps", test::writeOfficeSample, true},
        {"probe.epub", test::writeOfficeSample, true},
        {"probe.wpd", test::writeOfficeSample, true},
        {"probe.doc", test::writeOfficeSample, true},
        {"probe.rtf", test::writeOfficeSample, true},
        {"probe.xls", test::writeOfficeSample, true},
    };
    TPreparedTextPool pool(2);
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.file);
        const QString source = path(QStringLiteral("Quelle/") + QLatin1String(c.file));
        const QString placed = path(QStringLiteral("Ablage/") + QLatin1String(c.file));
        QDir().mkpath(QFileInfo(source).absolutePath());
        QDir().mkpath(QFileInfo(placed).absolutePath());
        c.make(source);
        ASSERT_TRUE(ShellCopyFile(source, placed, false, false));  // as the import copies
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

// What is served for a placed file is always its text as it is now: a source moved away before
// the worker read it, or a placed copy that a macro rewrote, leaves the text to the main thread.
TEST_F(PreparedTextTest, ServedTextIsThePlacedFilesTextNow)
{
    QStringList pages;
    for (int i = 0; i < 400; ++i)
        pages << QStringLiteral("Seite %1 mit offenen Posten und viel Text").arg(i);
    const QString big = path(QStringLiteral("Quelle/gross.pdf"));
    QDir().mkpath(QFileInfo(big).absolutePath());
    test::writePdf(big, pages);
    QDir().mkpath(path(QStringLiteral("Ablage")));

    using Step = std::function<void(const QString& source, const QString& placed, const TPreparedTextEntry& entry)>;
    const auto copy = [](const QString& source, const QString& placed, const TPreparedTextEntry& entry) {
        entry.Wait();
        ASSERT_TRUE(ShellCopyFile(source, placed, false, false));
    };
    struct Case {
        const char* name;
        bool behindBigFile;
        Step place;
        bool served;  // whether the worker's text must serve
        const char* wordNow;
    };
    const Case cases[] = {
        {"moved before the worker read it", true,
         [](const QString& source, const QString& placed, const TPreparedTextEntry&) {
             ASSERT_TRUE(QFile::rename(source, placed));
         },
         false, "VG4711"},
        {"moved after the worker was waited for", true,
         [](const QString& source, const QString& placed, const TPreparedTextEntry& entry) {
             entry.WaitOrCancel();
             ASSERT_TRUE(QFile::rename(source, placed));
         },
         false, "VG4711"},
        {"copied unchanged", false, copy, true, "VG4711"},
        {"copy rewritten by a macro", false,
         [&copy](const QString& source, const QString& placed, const TPreparedTextEntry& entry) {
             copy(source, placed, entry);
             test::writePdf(placed, {QStringLiteral("Vom Makro ersetzt MK0815")});
         },
         false, "MK0815"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = path(QStringLiteral("Quelle/brief%1.pdf").arg(++n));
        test::writePdf(source, {QStringLiteral("Vorgangsnummer VG4711")});
        const QString placed = path(QStringLiteral("Ablage/brief%1.pdf").arg(n));
        TPreparedTextPool pool(1);
        if (c.behindBigFile)
            pool.Prepare(big, config.Snapshot());
        pool.Prepare(source, config.Snapshot());
        const std::shared_ptr<TPreparedTextEntry> entry = pool.Claim(source);
        ASSERT_NE(entry, nullptr);
        c.place(source, placed, *entry);
        const qsizetype logLines = ui.errorLogLines().size();
        QString text;
        bool served = false;
        {
            const TPreparedTextHandover handover(placed, entry);
            served = TakeHandedOverText(placed, text);
        }
        if (c.served) {
            EXPECT_TRUE(served);
        }
        if (served) {
            EXPECT_TRUE(text.contains(QLatin1String(c.wordNow))) << text.left(80).toStdString();
            EXPECT_EQ(ui.errorLogLines().size(), logLines) << ui.errorLogLines().join(u' ').toStdString();
        }
        pool.Clear();
    }
}

// A few extractions per thread run ahead; one not handed to a thread yet is not claimed, and one
// claimed before the pool is cleared ends without a text instead of waiting for ever.
TEST_F(PreparedTextTest, ExtractionsAheadAreBoundedAndEndOnClear)
{
    TPreparedTextPool pool(1);
    QStringList files;
    for (int i = 1; i <= 8; ++i) {
        files << makeFile(QStringLiteral("notiz%1.txt").arg(i), "Notiz " + QByteArray::number(i));
        pool.Prepare(files.last(), config.Snapshot());
    }
    EXPECT_EQ(pool.Claim(files.at(7)), nullptr) << "not yet ahead";
    EXPECT_NE(pool.Claim(files.at(0)), nullptr);
    EXPECT_NE(pool.Claim(files.at(3)), nullptr) << "started once the first was claimed";

    QStringList pages;
    for (int i = 0; i < 400; ++i)
        pages << QStringLiteral("Seite %1 mit offenen Posten und viel Text").arg(i);
    const QString big = path(QStringLiteral("gross.pdf"));
    test::writePdf(big, pages);
    TPreparedTextPool busy(1);
    busy.Prepare(big, config.Snapshot());
    busy.Prepare(files.at(6), config.Snapshot());
    const std::shared_ptr<TPreparedTextEntry> queued = busy.Claim(files.at(6));
    ASSERT_NE(queued, nullptr);
    busy.Clear();
    auto waited = std::async(std::launch::async, [queued] { return queued->Wait(); });
    ASSERT_EQ(waited.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(busy.PendingCount(), 0);
}

// Asked to, the extraction keeps every invoice XML the converter meets, as it stood, and the
// entry says whether it was asked; the result tells a failed extraction from a good one.
TEST_F(PreparedTextTest, InvoiceXmlKeptWhenAsked)
{
    config.testNewPDF = true;
    const QByteArray xml = "<rsm:CrossIndustryDocument xmlns:rsm=\"urn:r\"/>";
    const QString pdf = path(QStringLiteral("rechnung.pdf"));
    test::writePdf(pdf, {QStringLiteral("Rechnung")});
    test::addToPdf(pdf, {{QStringLiteral("ZUGFeRD-invoice.xml"), xml}});
    const QString broken = makeFile(QStringLiteral("kaputt.pdf"), "kein PDF");
    const struct {
        QString file;
        bool keep;
        bool converted;
    } cases[] = {{pdf, true, true}, {pdf, false, true}, {broken, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + (c.keep ? " keep" : ""));
        ASSERT_EQ(converter(c.file)->Execute(true, false), c.converted) << "the fixture";
        TPreparedTextPool pool(1);
        pool.Prepare(c.file, config.Snapshot(), c.keep);
        const QDeadlineTimer deadline(30000);
        while (pool.PendingCount() > 0 && !deadline.hasExpired())
            QThread::msleep(10);
        const std::shared_ptr<TPreparedTextEntry> entry = pool.Claim(c.file);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->KeptInvoiceXml(), c.keep);
        const std::optional<TPreparedText> text = entry->Wait();
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->Converted, c.converted);
        if (!c.converted)
            continue;
        EXPECT_TRUE(text->Text.contains(QStringLiteral("Rechnung")));
        EXPECT_EQ(text->InvoiceXmls, c.keep ? QList<QByteArray>{xml} : QList<QByteArray>{});
    }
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
