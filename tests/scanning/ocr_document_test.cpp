// Units: ocr_document (the roads of a document file's OCR), ocr_pdf_text_layer, ocr_hot_folder,
// ocr_external, ocr_backup, ocr_setup, ocr_install_points

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTransform>

#include "archive/fulltext_retrieval.h"
#include "archive/systask.h"
#include "database/doc_file_attributes.h"
#include "database/module_hooks.h"
#include "foundation/files/file_contents.h"
#include "foundation/platform/app_event.h"
#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"
#include "scanning/ocr/ocr_backup.h"
#include "scanning/ocr/ocr_document.h"
#include "scanning/ocr/ocr_external.h"
#include "scanning/ocr/ocr_install_points.h"
#include "scanning/ocr/ocr_page_pool.h"
#include "scanning/ocr/ocr_pdf_text_layer.h"
#include "scanning/ocr/ocr_setup.h"
#include "scanning/pages/image_list_item.h"
#include "tests/archive/systask_support.h"
#include "tests/foundation/ini_test_util.h"
#include "tests/scanning/page_images.h"
#include "tests/scanning/pdf_pages.h"
#include "tests/support/app_event_recorder.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace zv {
namespace {

// Before main, so that the guard of test_main watches the OCR's points from the first test.
const bool kOcrPointsRegistered = (RegisterOcrInstallPoints(), true);

// Some of the expected messages break their lines with CR LF, others with a lone \r. The
// comparisons are exact, so the two must not be exchanged.
const QString kCrLf = QStringLiteral("\r\n");
const QString kCloseFile = QStringLiteral("Schließen Sie bitte die Datei, falls sie noch geöffnet ist.");

// What the recognizer double saw of one page.
struct SeenPage {
    // Size in pixels of the image handed to the recognizer. It tells the two roads of a PDF page
    // apart: 60 by 40 is a stored image read alone, 833 by 417 the whole page rendered.
    int width = 0;
    int height = 0;
    bool upright = false;
};

// Stands in for the engines: answers "Bild<width>x<height>" for each page and fails on pages of
// the widths it is told; records what it saw, from the pool's threads.
class RecognizerDouble {
public:
    // Several pool threads may call this at once. A page is recorded before it may fail, so seen()
    // also counts the pages that raised. The answer holds the page's size, so a text found in a
    // file can be traced to its page: a page of 11 by 8 pixels gives "Bild11x8".
    QString recognise(TImageListItem& page)
    {
        QImage image;
        page.CopyToIEBitmap(image, false, 0);
        // The wait stands before the lock. Held inside it, the lock would stop the other pages
        // too, and none could overtake the slow one.
        if (image.width() == slowWidth)
            QThread::msleep(40);
        {
            // The lock covers only the entry in the list. failWidths and slowWidth are read
            // without it, so a case must set them before it starts the OCR.
            const std::lock_guard lock(m_mutex);
            m_seen.push_back({image.width(), image.height(), test::isUpright(image)});
        }
        if (failWidths.count(image.width()))
            throw EZeError(QStringLiteral("Seite unlesbar"));
        return QStringLiteral("Bild%1x%2").arg(image.width()).arg(image.height());
    }

    // Returns a copy made under the lock. The entries stand in the order in which the threads
    // recorded them, which need not be the page order.
    std::vector<SeenPage> seen()
    {
        const std::lock_guard lock(m_mutex);
        return m_seen;
    }

    // Widths whose pages raise "Seite unlesbar". Pages are picked by width because the double is
    // not told a page number.
    std::set<int> failWidths;
    // A page of this width takes a little longer, so that the pages after it end first.
    int slowWidth = -1;

private:
    std::mutex m_mutex;
    std::vector<SeenPage> m_seen;
};

// One case's own world: a folder with "Akte/" for the documents, a work folder, a user's temporary
// folder of its own (so that the documents do not count as temporary), settings on Tesseract,
// the recognizer double, recorded pauses, dialogs, deferred messages and the error log.
class OcrScene {
public:
    // The body runs after all members are built, so m_savedWorkFolder already holds the old value
    // and m_points already guards the points when both are replaced here.
    OcrScene()
    {
        QDir().mkpath(path(QStringLiteral("Akte")));
        QDir().mkpath(path(QStringLiteral("tmp")));
        WorkFolder = path(QStringLiteral("Arbeit/"));
        config.OcrSoftware = ocrTesseract;
        ui.allowUnscripted();
        // The lambda keeps a pointer to this scene, so an OCR must have ended before the scene
        // goes. A case may install a recognizer of its own over this one.
        InstallOcrPageRecognizer([this](TImageListItem& page) { return recognizer.recognise(page); });
        // Pauses are noted in milliseconds and not waited for, so a case with a pause of 30000 ms
        // ends at once. The lock lets pauses be reported from any thread; the checks read the list
        // without it, after the run.
        InstallOcrPause([this](int ms) {
            const std::lock_guard lock(m_mutex);
            pauses.push_back(ms);
        });
    }
    // WorkFolder is a global that the points' guard does not cover, so it is put back by hand.
    // Otherwise the next scene would save the path of a deleted folder as the old one.
    ~OcrScene() { WorkFolder = m_savedWorkFolder; }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    QString doc(const char* name) const { return path(QStringLiteral("Akte/") + QString::fromUtf8(name)); }

    // Runs the OCR with the scene's own settings. In the cases below, 0 means carried out, 1
    // nothing done, 2 some pages failed, 3 a PDF that could not be opened or that gained text
    // meanwhile, and 4 not carried out or, with the hot folder, not finished yet.
    int ocr(const QString& fileName, const QString& program = {}, const QString& suffix = {}, const QString& guid = {})
    {
        return ocr::ExecuteOcrToFile(fileName, inThread, program, suffix, guid, &config);
    }

    // The message of the EZeError the OCR raises; empty when it raises none.
    QString ocrError(const QString& fileName, const QString& program = {}, const QString& guid = {})
    {
        // Only EZeError is turned into a text. Any other exception goes on to the test framework
        // and fails the test. The result code is dropped, so an empty text says only that nothing
        // was raised, not that the OCR succeeded.
        try {
            ocr(fileName, program, {}, guid);
        } catch (const EZeError& e) {
            return e.message();
        }
        return {};
    }

    // An executable shell script in the scene's folder.
    QString script(const char* name, const QString& body) const
    {
        const QString fileName = path(QString::fromUtf8(name));
        WriteAnsiStringToFile("#!/bin/sh\n" + body.toUtf8() + '\n', fileName, true);
        // The script is started as a program of its own, so its owner needs the right to execute
        // it; the other rights stay as they were written.
        QFile::setPermissions(fileName, QFile::permissions(fileName) | QFile::ExeOwner);
        return fileName;
    }

    // Joins title and text with '|', so that one comparison covers both. A dialog without a title
    // gives a text that begins with '|', as in the case of the vanished document.
    QStringList dialogTexts() const
    {
        QStringList texts;
        for (const TaskDialogRequest& request : ui.dialogs())
            texts << request.title + u'|' + request.text;
        return texts;
    }

private:
    // Must stay the first member: tmp further down calls path() while it is being built and needs
    // this folder by then. Being first, it is also destroyed last, after everything that uses its
    // files.
    QTemporaryDir m_dir;
    // Reads the global while the members are built, before the constructor's body overwrites it.
    QString m_savedWorkFolder = WorkFolder;
    std::mutex m_mutex;
    // Names the points that the scene or one of its cases replaces. A case that installs a further
    // point must add its name here, or the replacement would outlive the scene and reach later
    // tests.
    test::RestoreInstallPoints m_points{"OcrPageRecognizer", "OcrPause", "OcrProgramWaitLimit", "MacroFileRunner",
                                        "MacroFileNameTest", "PublicMacroVariableSetter"};

public:
    // Built after m_dir, so the scene's folder itself still lies in the usual temporary folder,
    // and only what is made from here on sees the new TMPDIR. The folder it names is created a
    // little later, in the constructor's body.
    test::ScopedEnv tmp{"TMPDIR", path(QStringLiteral("tmp"))};
    TConfiguration config;
    test::ScriptedSeams ui;
    test::AppEventRecorder events;
    RecognizerDouble recognizer;
    // The requested pauses in milliseconds, in the order of the calls. The macro case, which
    // expects no pauses, uses the length of the list as a counter.
    std::vector<int> pauses;
    // A document's bytes before the OCR.
    QByteArray before;
    // Whether the OCR runs as on the task's thread: nothing may show a dialog then.
    bool inThread = false;
};

QByteArray bytesOf(const QString& fileName)
{
    QByteArray bytes;
    ReadFileToAnsiString(fileName, bytes);
    return bytes;
}

// A page image of the marked image turned so that a page of that rotation shows it upright.
test::PdfTestImage storedTurned(int rotation, test::PdfImageKind kind)
{
    // The image is stored turned against the page's rotation, so the two cancel out. With a
    // rotation of 90 the 60 by 40 image is stored 40 wide and 60 high, and must reach the
    // recognizer as 60 by 40 again.
    return {test::markedImage(60, 40).transformed(QTransform().rotate(-rotation)), kind};
}

// The page carries the same image `images` times and no text, so the OCR has work to do on it. A
// case that needs a page with text sets it afterwards.
test::PdfTestPage imagePage(int images, test::PdfImageKind kind, int rotation = 0)
{
    test::PdfTestPage page;
    page.rotation = rotation;
    for (int i = 0; i < images; ++i)
        page.images.push_back(storedTurned(rotation, kind));
    return page;
}

// A hot-folder scene: the document Brief.pdf of one image page, the folder's "Import/" and
// "Export/", and the exchange's two files.
struct HotFolder {
    // By the time the body runs, the initializers below have set the paths. A case that wants a
    // missing folder or a ready result changes the files after building this object and before the
    // first step().
    explicit HotFolder(OcrScene& s) : scene(s)
    {
        scene.config.OcrSoftware = ocrHotFolder;
        scene.config.OcrPathName = scene.path(QStringLiteral("Hot"));
        QDir().mkpath(scene.path(QStringLiteral("Hot/Import")));
        QDir().mkpath(scene.path(QStringLiteral("Hot/Export")));
        test::writeTestPdf(document, {imagePage(1, test::PdfImageKind::Grey)});
    }
    // One call of the OCR for the same document and GUID. An exchange takes several: 4 for as long
    // as the result is outstanding, 0 once it has replaced the document.
    int step() { return scene.ocr(document, {}, {}, guid); }

    // Must stay the first member, since the initializers of document, input and output below use
    // it and members are built in the order of their declaration.
    OcrScene& scene;
    // Written with braces, while the two exchange files below carry the same GUID without them.
    // The cases thereby also show that the braces are dropped for the file names.
    const QString guid = QStringLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    const QString document = scene.doc("Brief.pdf");
    const QString input = scene.path(QStringLiteral("Hot/Import/0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9.pdf"));
    const QString output = scene.path(QStringLiteral("Hot/Export/0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9.pdf"));
};

// One edge case: `run` makes the files, runs the OCR and returns its result (or what the case
// measures); `check` looks at what it left.
struct EdgeCase {
    // Shown with each failure of the case, so it says in words what is expected.
    const char* name;
    std::function<int(OcrScene&)> run;
    int expected;
    // Returns void, which the ASSERT_ macros inside need: a failed one leaves only this function.
    // It runs even when the result was not the expected one.
    std::function<void(OcrScene&)> check;
};

// The lambdas capture nothing and share no data but the scene they are given. What `run` wants to
// hand to `check` therefore goes through the scene's members, mostly `before`. The cases do not
// build on one another and may be reordered.
const EdgeCase kEdgeCases[] = {
    {"ein PDF, dessen Seiten alle Text tragen: nichts zu tun, keine Sicherung, unverändert",
     [](OcrScene& s) {
         // This page has an image as well as text. The image alone would call for recognition, so
         // the result 1 shows that the text decides.
         test::PdfTestPage first = imagePage(1, test::PdfImageKind::Grey);
         first.text = QStringLiteral("Rechnung");
         // The second page is turned: its text counts as well.
         test::writeTestPdf(s.doc("Text.pdf"), {first, {{}, QStringLiteral("Lieferschein"), 270}});
         s.before = bytesOf(s.doc("Text.pdf"));
         return s.ocr(s.doc("Text.pdf"));
     },
     1,
     [](OcrScene& s) {
         // Comparing the bytes also catches a file saved again with the same content, which a look
         // at its texts would miss. The backup's name puts a '~' before the extension: Text.pdf
         // gives Text.~pdf.
         EXPECT_EQ(bytesOf(s.doc("Text.pdf")), s.before);
         EXPECT_FALSE(QFile::exists(s.doc("Text.~pdf")));
         EXPECT_TRUE(s.recognizer.seen().empty());
         EXPECT_TRUE(s.ui.errorLogLines().isEmpty());
     }},
    {"ein PDF, das sich nicht öffnen lässt: 3, unverändert, die Zeile im Fehlerprotokoll",
     [](OcrScene& s) {
         // The start looks like a PDF but nothing usable follows, so the failure comes from
         // opening the file and not from its name or its first bytes.
         WriteAnsiStringToFile("%PDF-1.4 kaputt", s.doc("kaputt.pdf"), true);
         return s.ocr(s.doc("kaputt.pdf"));
     },
     3,
     [](OcrScene& s) {
         EXPECT_EQ(bytesOf(s.doc("kaputt.pdf")), QByteArray("%PDF-1.4 kaputt"));
         EXPECT_EQ(s.ui.errorLogLines(),
                   (QStringList{QStringLiteral("ExecuteOcrToFile: "),
                                s.doc("kaputt.pdf") + QStringLiteral(" konnte nicht geöffnet werden. (1)")}));
     }},
    {"vier Bilder auf einer Seite: die Seite wird einmal mit 300 dpi gerendert",
     [](OcrScene& s) {
         s.config.PdfOcrPrintDPI = 0;
         // Four images are one more than in the next case, where each image is read alone. Here
         // the recognizer must get one picture of the whole page instead of four.
         test::writeTestPdf(s.doc("Vier.pdf"), {imagePage(4, test::PdfImageKind::Grey)});
         s.before = bytesOf(s.doc("Vier.pdf"));
         return s.ocr(s.doc("Vier.pdf"));
     },
     0,
     [](OcrScene& s) {
         const std::vector<SeenPage> seen = s.recognizer.seen();
         ASSERT_EQ(seen.size(), 1u);
         // A point is 1/72 inch: 200 * 300 / 72 is 833.3 and gives 833, 100 * 300 / 72 is 416.7
         // and gives 417.
         EXPECT_EQ(seen[0].width, 833);  // 200 by 100 points at 300 dpi
         EXPECT_EQ(seen[0].height, 417);
         EXPECT_EQ(test::pdfPageTexts(s.doc("Vier.pdf")), QStringList{QStringLiteral("Bild833x417")});
         EXPECT_EQ(bytesOf(s.doc("Vier.~pdf")), s.before);
     }},
    {"drei Bilder je Seite: jedes für sich, um die Drehung der Seite zurückgedreht",
     [](OcrScene& s) {
         s.config.PdfOcrPrintDPI = 0;
         // The four pages cover each quarter turn and three ways of storing an image. Since the
         // images are stored turned, one handed over without turning it back would show as 40 by
         // 60 or as not upright.
         test::writeTestPdf(s.doc("Drei.pdf"), {imagePage(3, test::PdfImageKind::Jpeg, 0),
                                                 imagePage(3, test::PdfImageKind::Grey, 90),
                                                 imagePage(3, test::PdfImageKind::Mono, 180),
                                                 imagePage(3, test::PdfImageKind::Grey, 270)});
         return s.ocr(s.doc("Drei.pdf"));
     },
     0,
     [](OcrScene& s) {
         const std::vector<SeenPage> seen = s.recognizer.seen();
         // Four pages of three images. The loop asks the same of each entry, so the order in which
         // the threads came does not matter.
         ASSERT_EQ(seen.size(), 12u);
         for (const SeenPage& page : seen) {
             EXPECT_EQ(page.width, 60);
             EXPECT_EQ(page.height, 40);
             EXPECT_TRUE(page.upright);
         }
         // The texts of one page's images follow one another without a separator, and each page
         // keeps its own three.
         EXPECT_EQ(test::pdfPageTexts(s.doc("Drei.pdf")), QStringList(4, QStringLiteral("Bild60x40Bild60x40Bild60x40")));
     }},
    {"ein Bild, das qpdf nicht entschlüsseln kann: die Seite wird gerendert",
     [](OcrScene& s) {
         // A page with a single image would normally have that image read alone. The width of 833
         // instead of 60 below proves that the page was rendered when the image could not be
         // decoded.
         test::writeTestPdf(s.doc("Fax.pdf"), {imagePage(1, test::PdfImageKind::Undecodable)});
         return s.ocr(s.doc("Fax.pdf"));
     },
     0,
     [](OcrScene& s) {
         const std::vector<SeenPage> seen = s.recognizer.seen();
         ASSERT_EQ(seen.size(), 1u);
         EXPECT_EQ(seen[0].width, 833);
         EXPECT_EQ(test::pdfPageTexts(s.doc("Fax.pdf")), QStringList{QStringLiteral("Bild833x417")});
     }},
    {"eine TIFF-Datei, die sich nicht lesen lässt: nichts geschrieben",
     [](OcrScene& s) {
         WriteAnsiStringToFile("II*\0kaputt", s.doc("kaputt.tif"), true);
         return s.ocr(s.doc("kaputt.tif"));
     },
     1,
     [](OcrScene& s) {
         // Unlike the unreadable PDF above, which gives 3 and two lines in the log, an unreadable
         // TIFF gives 1, and neither a log line nor a companion file appears.
         EXPECT_TRUE(s.recognizer.seen().empty());
         EXPECT_FALSE(QFile::exists(s.doc("kaputt.tif.zefti")));
         EXPECT_TRUE(s.ui.errorLogLines().isEmpty());
     }},
    {"sechs TIFF-Seiten, die zweite und fünfte scheitern: die anderen in Seitenfolge im Text-Tag",
     [](OcrScene& s) {
         test::writeGreyTiffPages(s.doc("Stapel.tif"), 6);  // pages 11 to 16 pixels wide
         // With widths of 11 to 16, 12 is the second page and 15 the fifth.
         s.recognizer.failWidths = {12, 15};
         // The first page is held back, so pages after it can end before it. A text put together
         // in the order of completion would then not begin with Bild11x8.
         s.recognizer.slowWidth = 11;
         return s.ocr(s.doc("Stapel.tif"));
     },
     2,
     [](OcrScene& s) {
         // The four texts stand directly behind one another in page order, without a gap for pages
         // 2 and 5. The result 2 says that only a part was recognized.
         EXPECT_TRUE(FileContainsText(s.doc("Stapel.tif"), QStringLiteral("Bild11x8Bild13x8Bild14x8Bild16x8")));
         EXPECT_FALSE(QFile::exists(s.doc("Stapel.tif.zefti")));
         // All failures share one log entry. Pages are counted from 1 and separated by \r.
         EXPECT_EQ(s.ui.errorLogLines(),
                   QStringList{QStringLiteral("ExecuteOcrToFile: \rSeite 2: Seite unlesbar\rSeite 5: Seite unlesbar")});
     }},
    {"FtiTiffOcrTag 20: der Text geht als Wörter in die Beisatzdatei",
     [](OcrScene& s) {
         s.config.FtiTiffOcrTag = 20;
         test::writeGreyTiffPages(s.doc("Tag20.tif"), 1);
         s.before = bytesOf(s.doc("Tag20.tif"));
         return s.ocr(s.doc("Tag20.tif"));
     },
     0,
     [](OcrScene& s) {
         // The companion file takes words, not the plain text: "Bild11x8" becomes lower case with
         // a dot on either side. The TIFF itself must stay as it was, byte for byte.
         EXPECT_EQ(bytesOf(s.doc("Tag20.tif.zefti")), QByteArray(".bild11x8."));
         EXPECT_EQ(bytesOf(s.doc("Tag20.tif")), s.before);
     }},
    {"FtiTiffOcrTag 0: ebenso",
     [](OcrScene& s) {
         s.config.FtiTiffOcrTag = 0;
         test::writeGreyTiffPages(s.doc("Tag0.tif"), 1);
         return s.ocr(s.doc("Tag0.tif"));
     },
     0, [](OcrScene& s) { EXPECT_EQ(bytesOf(s.doc("Tag0.tif.zefti")), QByteArray(".bild11x8.")); }},
    {"ein Bild, dessen Textdatei nicht geschrieben werden kann: 4 und die Zeile, nicht 0",
     [](OcrScene& s) {
         s.config.FtiTiffOcrTag = 0;
         test::writeGreyTiffPages(s.doc("Tag0.tif"), 1);
         // A folder takes the companion file's name, so writing that file fails whatever rights
         // the user running the tests has.
         QDir().mkpath(s.doc("Tag0.tif.zefti"));
         return s.ocr(s.doc("Tag0.tif"));
     },
     4,
     [](OcrScene& s) {
         // The size is asserted first, because at(0) on an empty list would end the whole test
         // program and not just this case.
         ASSERT_EQ(s.ui.errorLogLines().size(), 1);
         EXPECT_TRUE(s.ui.errorLogLines().at(0).startsWith(QStringLiteral("ExecuteOcrToFile: ")));
     }},
    {"ein PDF, dessen Seite während der Erkennung Text bekommt: nichts darübergezeichnet, 3",
     [](OcrScene& s) {
         test::writeTestPdf(s.doc("Brief.pdf"), {imagePage(1, test::PdfImageKind::Grey)});
         // Replaces the scene's recognizer for this case. It runs between the moment the OCR has
         // read the page and the moment it would draw the text, which is just when the file has to
         // change. With one image on one page it is called once.
         InstallOcrPageRecognizer([&s](TImageListItem&) {
             // Another hand saves the page with its text meanwhile.
             test::PdfTestPage page = imagePage(1, test::PdfImageKind::Grey);
             page.text = QStringLiteral("Rechnung");
             test::writeTestPdf(s.doc("Brief.pdf"), {page});
             // Taken after the foreign save: this is the state that must survive, not the file the
             // OCR started with.
             s.before = bytesOf(s.doc("Brief.pdf"));
             return QStringLiteral("Erkannt");
         });
         return s.ocr(s.doc("Brief.pdf"));
     },
     3,
     [](OcrScene& s) {
         // Had the OCR written all the same, the page would hold both "Rechnung" and "Erkannt". No
         // backup is made either, as nothing is replaced.
         EXPECT_EQ(bytesOf(s.doc("Brief.pdf")), s.before);
         EXPECT_FALSE(QFile::exists(s.doc("Brief.~pdf")));
     }},
    {"Hot Folder: abgeben (4), der Server schreibt noch (4), übernehmen (0)",
     [](OcrScene& s) {
         HotFolder hot(s);
         EXPECT_EQ(hot.step(), 4);
         // Handing over copies the document. The original stays in place, so it can still be used
         // while the server works.
         EXPECT_EQ(bytesOf(hot.input), bytesOf(hot.document));
         // The server takes the input and writes its result, holding it open until it is done.
         QFile::remove(hot.input);
         test::writeTestPdf(hot.output, {{{}, QStringLiteral("Erkannt")}});
         QProcess writer;
         // The file becomes the standard input of a waiting process, which keeps it open from
         // outside the test program. The result is complete and readable by now, so the 4 below
         // can only come from its still being in use.
         writer.setStandardInputFile(hot.output);
         writer.start(QStringLiteral("sleep"), {QStringLiteral("30")});
         // Until the process has started, the file may not be open yet, and the next step could
         // take the result over too early.
         EXPECT_TRUE(writer.waitForStarted());
         EXPECT_EQ(hot.step(), 4);
         writer.kill();
         // The file is released only when the process has ended. Without this wait the last step
         // might still find it in use and return 4.
         writer.waitForFinished();
         s.before = bytesOf(hot.document);
         return hot.step();
     },
     0,
     [](OcrScene& s) {
         // Both folders must be empty after the exchange, so that no file stays behind under this
         // GUID.
         EXPECT_TRUE(QDir(s.path(QStringLiteral("Hot/Export"))).isEmpty());
         EXPECT_TRUE(QDir(s.path(QStringLiteral("Hot/Import"))).isEmpty());
         EXPECT_EQ(bytesOf(s.doc("Brief.~pdf")), s.before);
         EXPECT_EQ(test::pdfPageTexts(s.doc("Brief.pdf")), QStringList{QStringLiteral("Erkannt")});
     }},
    {"ein Programm, dessen Ergebnisdatei schon da ist: Meldung, 4, nicht gestartet",
     [](OcrScene& s) {
         s.config.OcrSoftware = ocrExeName;
         // $0 is the script's own path, so a run would leave "ocr.sh.lief" beside it. The check
         // looks for that file to show that the program was never started.
         s.config.OcrExeName = s.script("ocr.sh", QStringLiteral("touch \"$0.lief\""));
         WriteAnsiStringToFile("Brief", s.doc("Brief.pdf"), true);
         // A file from elsewhere already has the name the result would get. If the program ran,
         // nobody could tell afterwards whose file it is.
         WriteAnsiStringToFile("alt", s.doc("Brief_OCR.pdf"), true);
         return s.ocr(s.doc("Brief.pdf"), {}, QStringLiteral("_OCR"));
     },
     4,
     [](OcrScene& s) {
         EXPECT_FALSE(QFile::exists(s.path(QStringLiteral("ocr.sh.lief"))));
         EXPECT_EQ(s.dialogTexts(),
                   QStringList{QStringLiteral("OCR|\"") + s.doc("Brief_OCR.pdf")
                               + QStringLiteral("\" ist bereits vorhanden.\rOCR konnte nicht ausgeführt werden.")});
         EXPECT_EQ(bytesOf(s.doc("Brief.pdf")), QByteArray("Brief"));
     }},
    {"ein Programm mit Ergebnisdatei: sie ersetzt das Dokument und geht",
     [](OcrScene& s) {
         s.config.OcrSoftware = ocrExeName;
         // ${1%.pdf} cuts the extension from the document's path, so "Brief mit Blank.pdf" leads
         // to "Brief mit Blank_OCR.pdf". The blanks in both names would split the call into wrong
         // pieces if it were passed on as one unquoted command line.
         s.config.OcrExeName = s.script("ocr mit Blank.sh", QStringLiteral("printf erkannt > \"${1%.pdf}_OCR.pdf\""));
         WriteAnsiStringToFile("Brief", s.doc("Brief mit Blank.pdf"), true);
         return s.ocr(s.doc("Brief mit Blank.pdf"), {}, QStringLiteral("_OCR"));
     },
     0,
     [](OcrScene& s) {
         EXPECT_EQ(bytesOf(s.doc("Brief mit Blank.pdf")), QByteArray("erkannt"));
         EXPECT_FALSE(QFile::exists(s.doc("Brief mit Blank_OCR.pdf")));
         EXPECT_EQ(bytesOf(s.doc("Brief mit Blank.~pdf")), QByteArray("Brief"));
     }},
    {"ein Programm ohne Pfad im aktuellen Ordner: dieses läuft, nicht eines auf PATH",
     [](OcrScene& s) {
         s.config.OcrSoftware = ocrExeName;
         s.script("ocr-hier", QStringLiteral("printf erkannt > \"${1%.pdf}_OCR.pdf\""));
         // Only the bare name is configured. The script lies in the scene's folder, which becomes
         // the current one just for this call.
         s.config.OcrExeName = QStringLiteral("ocr-hier");
         WriteAnsiStringToFile("Brief", s.doc("Brief.pdf"), true);
         // The current folder belongs to the whole process. It is put back before the scene
         // deletes its folder, or later cases would start in one that is gone.
         const QString saved = QDir::currentPath();
         QDir::setCurrent(s.path({}));
         const int result = s.ocr(s.doc("Brief.pdf"), {}, QStringLiteral("_OCR"));
         QDir::setCurrent(saved);
         return result;
     },
     0, [](OcrScene& s) { EXPECT_EQ(bytesOf(s.doc("Brief.pdf")), QByteArray("erkannt")); }},
    {"das Dokument verschwindet, während das Programm läuft: vier Pieptöne und der Alarm",
     [](OcrScene& s) {
         s.config.OcrSoftware = ocrExeName;
         // $1 is the document, so the program ends normally but takes the file with it. No suffix
         // is passed, so no result file is expected that could replace it.
         s.config.OcrExeName = s.script("loescht.sh", QStringLiteral("rm \"$1\""));
         s.config.ErrorMessageEx = QStringLiteral("Bitte den Administrator rufen.");
         WriteAnsiStringToFile("Brief", s.doc("Brief.pdf"), true);
         return s.ocr(s.doc("Brief.pdf"));
     },
     0,
     [](OcrScene& s) {
         EXPECT_EQ(s.ui.beeps(), 4);
         // Three pauses lie between the four beeps. They are only recorded, so the case does not
         // wait for them.
         EXPECT_EQ(s.pauses, (std::vector<int>{200, 500, 200}));
         EXPECT_EQ(s.dialogTexts(),
                   QStringList{u'|' + QStringLiteral("Die Datei \"") + s.doc("Brief.pdf")
                               + QStringLiteral("\" wurde nicht gefunden.") + kCrLf
                               + QStringLiteral("ACHTUNG: Die Datei wurde vermutlich von der OCR-Texterkennung gelöscht!")
                               + kCrLf + QStringLiteral("Bitte den Administrator rufen.")});
     }},
    {"Hot Folder: ein leeres Ergebnis ersetzt das Dokument nicht",
     [](OcrScene& s) {
         HotFolder hot(s);
         s.before = bytesOf(hot.document);
         // The result lies in Export/ before the first step, so the call goes straight to the
         // takeover instead of handing the document in.
         WriteAnsiStringToFile({}, hot.output, true);
         return hot.step();
     },
     4,
     [](OcrScene& s) {
         EXPECT_EQ(bytesOf(s.doc("Brief.pdf")), s.before);
         EXPECT_FALSE(QFile::exists(s.doc("Brief.~pdf")));
         ASSERT_EQ(s.ui.errorLogLines().size(), 1);
         EXPECT_TRUE(s.ui.errorLogLines().at(0).contains(QStringLiteral("(leer)")));
     }},
    {"Hot Folder: ein Ergebnis, das kein PDF ist, ersetzt das Dokument nicht",
     [](OcrScene& s) {
         HotFolder hot(s);
         s.before = bytesOf(hot.document);
         WriteAnsiStringToFile("halb geschrieben", hot.output, true);
         return hot.step();
     },
     4,
     [](OcrScene& s) {
         EXPECT_EQ(bytesOf(s.doc("Brief.pdf")), s.before);
         // One log line gives the reason, and the result is 4 as for an exchange still running.
         // The caller cannot tell the two apart by the number.
         ASSERT_EQ(s.ui.errorLogLines().size(), 1);
         EXPECT_TRUE(s.ui.errorLogLines().at(0).contains(QStringLiteral("kein lesbares PDF")));
     }},
    {"Hot Folder: ein Ergebnis mit anderer Seitenzahl ersetzt das Dokument nicht",
     [](OcrScene& s) {
         HotFolder hot(s);
         s.before = bytesOf(hot.document);
         // This result is a readable PDF, so only the comparison of the page counts can turn it
         // down: two pages against the document's one.
         test::writeTestPdf(hot.output, {{{}, QStringLiteral("Eins")}, {{}, QStringLiteral("Zwei")}});
         return hot.step();
     },
     4,
     [](OcrScene& s) {
         EXPECT_EQ(bytesOf(s.doc("Brief.pdf")), s.before);
         ASSERT_EQ(s.ui.errorLogLines().size(), 1);
         EXPECT_TRUE(s.ui.errorLogLines().at(0).contains(QStringLiteral("2 statt 1 Seiten")));
     }},
    {"Hot Folder im Hintergrund, Import/ fehlt: keine Dialoge, die Meldung aufgeschoben",
     [](OcrScene& s) {
         HotFolder hot(s);
         s.inThread = true;
         // Without Import/ the document cannot be handed in. As the call runs as on the task's
         // thread, the message has to be deferred instead of shown.
         QDir(s.path(QStringLiteral("Hot/Import"))).removeRecursively();
         return hot.step();
     },
     4,
     [](OcrScene& s) {
         EXPECT_TRUE(s.ui.dialogs().empty());
         EXPECT_EQ(s.ui.deferredMessages().size(), 1);
     }},
    {"eine GUID, die keine ist, oder kein Ordner: nichts kopiert, eine Zeile im Fehlerprotokoll",
     [](OcrScene& s) {
         HotFolder hot(s);
         s.before = bytesOf(hot.document);
         // The result a crafted name would point at, and the document a crafted name would feed.
         test::writeTestPdf(s.path(QStringLiteral("x.pdf")), {{{}, QStringLiteral("Fremd")}});
         int failed = 0;
         // From Hot/Export, "../../x" would lead to x.pdf in the scene's folder, and so would the
         // second name once its braces are dropped. The third has a proper GUID but an empty root,
         // which would give paths such as "/Import". The list copies the root before the loop
         // changes it.
         for (const auto& [guid, root] : {std::pair{QStringLiteral("../../x"), s.config.OcrPathName},
                                          std::pair{QStringLiteral("{../../x}"), s.config.OcrPathName},
                                          std::pair{hot.guid, QString()}}) {
             s.config.OcrPathName = root;
             // The comparison binds tighter than +=, so each call that returns 4 adds one. All
             // three must do so to reach the expected 3.
             failed += s.ocr(hot.document, {}, {}, guid) == 4;
         }
         return failed;
     },
     3,
     [](OcrScene& s) {
         EXPECT_EQ(bytesOf(s.doc("Brief.pdf")), s.before);
         EXPECT_TRUE(QDir(s.path(QStringLiteral("Hot/Import"))).isEmpty());
         EXPECT_FALSE(QFile::exists(QStringLiteral("/Import")));
         EXPECT_EQ(s.ui.errorLogLines().size(), 3);
         EXPECT_TRUE(s.ui.dialogs().empty());
     }},
    {"Hot Folder ohne GUID: die Meldung",
     [](OcrScene& s) {
         s.config.OcrSoftware = ocrHotFolder;
         // Turns the comparison into 1 or 0 for the table. The document is never created: the
         // missing GUID has to be noticed without it.
         return int(s.ocrError(s.doc("Brief.pdf"))
                    == QStringLiteral("Fehler beim Ausführen von \"OCR Hot Folder\"\r\"GUID\" ist leer"));
     },
     1, [](OcrScene&) {}},
    {"weder das genannte Programm noch OcrExeName gibt es: die Meldung",
     [](OcrScene& s) {
         s.config.OcrSoftware = ocrExeName;
         s.config.OcrExeName = s.path(QStringLiteral("fehlt.sh"));
         // Neither program exists, and the message names the one from OcrExeName, not the one
         // passed in. The setting is thus what the OCR falls back to when the named program is
         // missing.
         return int(s.ocrError(s.doc("Brief.pdf"), s.path(QStringLiteral("auchnicht.sh")))
                    == QStringLiteral("Interpreterfehler bei Makro-Variable \"{ExecuteOCR..}\". Die Datei \"")
                           + s.path(QStringLiteral("fehlt.sh")) + QStringLiteral("\" wurde nicht gefunden."));
     },
     1, [](OcrScene&) {}},
    {"OmniPage für ein PDF: hier nicht verfügbar, 4",
     [](OcrScene& s) {
         s.config.OcrSoftware = ocrOmniPage;
         WriteAnsiStringToFile("Brief", s.doc("Brief.pdf"), true);
         return s.ocr(s.doc("Brief.pdf"));
     },
     4,
     [](OcrScene& s) {
         EXPECT_EQ(s.dialogTexts(), QStringList{QStringLiteral("OCR|OCR konnte nicht ausgeführt werden.\rOmniPage ist auf "
                                                               "diesem System nicht verfügbar.")});
         EXPECT_EQ(bytesOf(s.doc("Brief.pdf")), QByteArray("Brief"));
     }},
    {"ein Programm, das nicht endet: es wird beendet, 4",
     [](OcrScene& s) {
         s.config.OcrSoftware = ocrExeName;
         // exec lets sleep take over the shell's process, so the number written to the file stays
         // that of the program still running. Without it, sleep would be a child with another
         // number.
         s.config.OcrExeName = s.script("haengt.sh", QStringLiteral("echo $$ > \"$1.pid\"\nexec sleep 60"));
         // Half a second instead of the usual limit, far below the 60 seconds the script would
         // take. The scene's guard puts the limit back.
         SetOcrProgramWaitLimit(500);
         WriteAnsiStringToFile("Brief", s.doc("Brief.pdf"), true);
         return s.ocr(s.doc("Brief.pdf"));
     },
     4,
     [](OcrScene& s) {
         const pid_t pid = bytesOf(s.doc("Brief.pdf.pid")).trimmed().toInt();
         // A missing or empty file gives 0, and kill with 0 would address the test's own process
         // group instead of one process.
         ASSERT_GT(pid, 0);
         // Signal 0 delivers nothing and only asks whether the process exists. It also succeeds
         // for one that has ended but was not waited for, so this shows that the OCR collected the
         // program too.
         EXPECT_NE(::kill(pid, 0), 0) << "the program was ended";
         EXPECT_EQ(bytesOf(s.doc("Brief.pdf")), QByteArray("Brief"));
         ASSERT_EQ(s.ui.errorLogLines().size(), 1);
         EXPECT_TRUE(s.ui.errorLogLines().at(0).startsWith(QStringLiteral("RunExternalOcr: ")));
     }},
    {"eine Makrodatei: OcrCurrFileName als Wert gesetzt, danach gelöscht",
     [](OcrScene& s) {
         s.config.OcrSoftware = ocrMacro;
         s.config.OcrExeName = s.path(QStringLiteral("ocr.zeac"));
         WriteAnsiStringToFile("{beep}", s.config.OcrExeName, true);
         // The document's name looks like a macro expression. It must reach the variable
         // unchanged, as a value, and not be evaluated on the way.
         WriteAnsiStringToFile("Brief", s.doc("{Doc:DocID}.pdf"), true);
         InstallMacroFileNameTest([](const QString& fileName) { return fileName.endsWith(QLatin1String(".zeac")); });
         InstallPublicMacroVariableSetter([&s](const QString& name, const QString& value) {
             s.pauses.push_back(0);  // counts the settings
             s.before = (name + u'=' + value).toUtf8();
         });
         // Runs between the two settings of the variable, so it sees the value that the macro file
         // would see.
         InstallMacroFileRunner([&s](const QString& fileName, bool) {
             s.ui.allowUnscripted();
             EXPECT_EQ(QString::fromUtf8(s.before), QStringLiteral("OcrCurrFileName=") + s.doc("{Doc:DocID}.pdf"));
             EXPECT_EQ(fileName, s.config.OcrExeName);
             return QString();
         });
         return s.ocr(s.doc("{Doc:DocID}.pdf"));
     },
     0,
     [](OcrScene& s) {
         // The last setting leaves the value empty. Together with the count of 2 below, this means
         // set once and cleared once.
         EXPECT_EQ(QString::fromUtf8(s.before), QStringLiteral("OcrCurrFileName="));
         EXPECT_EQ(s.pauses.size(), 2u);
     }},
    {"eine Makrodatei, die scheitert: 4, OcrCurrFileName trotzdem gelöscht",
     [](OcrScene& s) {
         s.config.OcrSoftware = ocrMacro;
         s.config.OcrExeName = s.path(QStringLiteral("ocr.zeac"));
         WriteAnsiStringToFile("{fehler}", s.config.OcrExeName, true);
         WriteAnsiStringToFile("Brief", s.doc("Brief.pdf"), true);
         InstallMacroFileNameTest([](const QString&) { return true; });
         InstallPublicMacroVariableSetter(
             [&s](const QString& name, const QString& value) { s.before = (name + u'=' + value).toUtf8(); });
         // The return type must be written out, since a body that only throws would give void. The
         // error becomes the result 4 and is not passed on to the caller.
         InstallMacroFileRunner([](const QString&, bool) -> QString { throw EZeError(QStringLiteral("Makrofehler")); });
         // The setter overwrites `before` at each call, so what the check finds is the last
         // setting, the one made after the failure.
         return s.ocr(s.doc("Brief.pdf"));
     },
     4, [](OcrScene& s) { EXPECT_EQ(QString::fromUtf8(s.before), QStringLiteral("OcrCurrFileName=")); }},
    {"eine Sicherung, die zweimal nicht gelingt: die Meldung, die Datei unberührt",
     [](OcrScene& s) {
         test::writeTestPdf(s.doc("Brief.pdf"), {imagePage(1, test::PdfImageKind::Grey)});
         s.before = bytesOf(s.doc("Brief.pdf"));
         // Without the write right on the folder no new file can be created in it, so the backup
         // fails while the document can still be read.
         QFile::setPermissions(s.path(QStringLiteral("Akte")), QFile::ReadOwner | QFile::ExeOwner);
         QString message;
         test::runWithFilePermissions([&] { message = s.ocrError(s.doc("Brief.pdf")); });
         // Put back before anything else happens: the scene could not delete its folder's content
         // otherwise.
         QFile::setPermissions(s.path(QStringLiteral("Akte")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         return int(message == QStringLiteral("Sicherungskopie für \"") + s.doc("Brief.pdf")
                                   + QStringLiteral("\" konnte nicht erstellt werden."));
     },
     1,
     [](OcrScene& s) {
         EXPECT_EQ(bytesOf(s.doc("Brief.pdf")), s.before);
         EXPECT_FALSE(QFile::exists(s.doc("Brief.~pdf")));
         // The deferred message adds the request to close the file. The error that is raised at
         // the end carries the first sentence alone.
         EXPECT_TRUE(s.ui.deferredMessages().join(u'\n').contains(QStringLiteral("Sicherungskopie für \"")
                                                                   + s.doc("Brief.pdf") + QStringLiteral("\" konnte nicht erstellt werden.")
                                                                   + kCrLf + kCloseFile));
     }},
    {"eine Sicherung im Hintergrund, die nicht gelingt: kein Dialog",
     [](OcrScene& s) {
         s.inThread = true;
         test::writeTestPdf(s.doc("Brief.pdf"), {imagePage(1, test::PdfImageKind::Grey)});
         QFile::setPermissions(s.path(QStringLiteral("Akte")), QFile::ReadOwner | QFile::ExeOwner);
         QString message;
         test::runWithFilePermissions([&] { message = s.ocrError(s.doc("Brief.pdf")); });
         QFile::setPermissions(s.path(QStringLiteral("Akte")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         // Only that an error is raised matters here; the case before this one checks its wording.
         return int(!message.isEmpty());
     },
     1,
     [](OcrScene& s) {
         EXPECT_TRUE(s.ui.dialogs().empty());
         EXPECT_EQ(s.events.texts(kAppMsgDeferredMessage).size(), 1u);
     }},
    {"ein PDF, das zweimal nicht gespeichert werden kann: 4, unverändert",
     [](OcrScene& s) {
         // With a backup wanted, the protected folder would already stop the OCR there. Switched
         // off, the failure falls on saving the PDF itself.
         s.config.OcrCreateBackup = false;
         test::writeTestPdf(s.doc("Brief.pdf"), {imagePage(1, test::PdfImageKind::Grey)});
         s.before = bytesOf(s.doc("Brief.pdf"));
         QFile::setPermissions(s.path(QStringLiteral("Akte")), QFile::ReadOwner | QFile::ExeOwner);
         // -1 is no result of the OCR in these cases, so a call that never took place cannot pass
         // for one.
         int result = -1;
         test::runWithFilePermissions([&] { result = s.ocr(s.doc("Brief.pdf")); });
         QFile::setPermissions(s.path(QStringLiteral("Akte")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         return result;
     },
     4,
     [](OcrScene& s) {
         EXPECT_EQ(bytesOf(s.doc("Brief.pdf")), s.before);
         // Hidden files are listed too, so that a temporary file left over from the failed saving
         // would be noticed.
         EXPECT_EQ(QDir(s.path(QStringLiteral("Akte"))).entryList(QDir::Files | QDir::Hidden),
                   QStringList{QStringLiteral("Brief.pdf")});
         EXPECT_TRUE(s.ui.deferredMessages().join(u'\n').contains(QStringLiteral("Fehler beim Speichern in \"")
                                                                   + s.doc("Brief.pdf") + u'"'));
     }},
    {"eine Warnung im Hintergrund: Sprechblase, 30 Sekunden, Sprechblase zu",
     [](OcrScene& s) {
         // Calls the warning directly, as from the background. The number of pauses serves as the
         // result.
         ShowOcrWarning({}, QStringLiteral("Datei belegt"), true);
         return int(s.pauses.size());
     },
     1,
     [](OcrScene& s) {
         EXPECT_EQ(s.pauses, std::vector<int>{30000});
         EXPECT_EQ(s.events.texts(kAppMsgDeferredMessage),
                   std::vector<QString>{QStringLiteral("{title:OCR}{icon:2}Datei belegt") + kCrLf + kCloseFile});
         // The balloon is closed by exactly one event of its own. It would otherwise stay open
         // after the pause.
         EXPECT_EQ(s.events.values(kAppMsgHideBalloon).size(), 1u);
         EXPECT_TRUE(s.ui.dialogs().empty());
     }},
    {"DeleteTildeCopy löscht die Sicherung des Dokuments",
     [](OcrScene& s) {
         WriteAnsiStringToFile("alt", s.doc("Rechnung.~pdf"), true);
         WriteAnsiStringToFile("neu", s.doc("Rechnung.pdf"), true);
         ocr::DeleteTildeCopy(s.doc("Rechnung.pdf"));
         // The second call finds no backup any more and must pass quietly. The document itself has
         // to remain.
         ocr::DeleteTildeCopy(s.doc("Rechnung.pdf"));
         return int(QFile::exists(s.doc("Rechnung.~pdf")));
     },
     0, [](OcrScene& s) { EXPECT_TRUE(QFile::exists(s.doc("Rechnung.pdf"))); }},
    {"OcrExecuteTime 30: jetzt, mit der Zeile im Fehlerprotokoll",
     [](OcrScene& s) {
         s.config.OcrExecuteTime = 30;
         const QDateTime before = QDateTime::currentDateTime();
         const QDateTime due = GetConfiguredOcrTime(s.config);
         // The time cannot be known exactly, so it must lie between one reading taken before the
         // call and one after it. 30 and -1 only stand for yes and no here.
         return due >= before && due <= QDateTime::currentDateTime() ? 30 : -1;
     },
     30,
     [](OcrScene& s) {
         EXPECT_EQ(s.ui.errorLogLines(),
                   QStringList{QStringLiteral("TScanProfile.GetOcrExecuteTime: invalid Cfg.OcrExecuteTime")});
     }},
    {"OcrExecuteTime 5: heute um 5 Uhr",
     [](OcrScene& s) {
         s.config.OcrExecuteTime = 5;
         const QDateTime due = GetConfiguredOcrTime(s.config);
         // The date is today's even when five o'clock has passed, so the time returned may lie in
         // the past.
         return due.date() == QDate::currentDate() && due.time() == QTime(5, 0) ? 5 : -1;
     },
     5, [](OcrScene& s) { EXPECT_TRUE(s.ui.errorLogLines().isEmpty()); }},
    {"AutoSetupBestOCR ohne fremde OCR-Software: Tesseract",
     [](OcrScene& s) {
         // Starts from another engine and a program name, so that both settings have to change for
         // the check to hold.
         s.config.OcrSoftware = ocrOmniPage;
         s.config.OcrExeName = QStringLiteral("OmniPage19");
         AutoSetupBestOCR(s.config);
         return int(s.config.OcrSoftware);
     },
     int(ocrTesseract),
     [](OcrScene& s) {
         EXPECT_EQ(s.config.OcrExeName, QString());
         EXPECT_EQ(s.config.OcrValidFormats, QStringLiteral(".pdf.tif.tiff.bmp.jpg.jpeg.gif."));
         // States what the case rests on: the choice falls to Tesseract because no such program is
         // found on the machine running the test.
         EXPECT_EQ(FindScan2PdfExe(), QString());
     }},
};

TEST(OcrDocumentTest, EdgeCases)
{
    // The registration runs while the program's globals are being set up. Reading the flag here
    // also gives the constant a use.
    ASSERT_TRUE(kOcrPointsRegistered);
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case. It goes at the end of the loop's body, so files, settings,
        // TMPDIR and replaced points do not reach the next case.
        OcrScene scene;
        // EXPECT and not ASSERT, so that the check and the remaining cases still run after a wrong
        // result.
        EXPECT_EQ(c.run(scene), c.expected);
        c.check(scene);
    }
}

// A page that raises: the call raises only once every other page has ended, since they use the
// caller's data.
TEST(OcrDocumentTest, PagesEndBeforeFailureIsRaised)
{
    // Shared and captured by value, so the counter would still exist if a page ran on after the
    // call had returned. A mistake in the pool then shows as a wrong number instead of an access
    // to dead memory.
    const auto ended = std::make_shared<std::atomic<int>>(0);
    const auto work = [ended](int page) {
        if (page == 1)
            throw EZeError(QStringLiteral("Seite kaputt"));
        // The failing page ends at once and the others take 200 ms. Were the error raised without
        // waiting for them, the count would still be below 3 when it is read.
        QThread::msleep(200);
        return ++*ended;
    };
    EXPECT_ANY_THROW(MapPagesInParallel<int>(4, work));
    // Four pages less the one that raised. The counter is raised after the pause, so 3 means that
    // each of the others ran to its end.
    EXPECT_EQ(*ended, 3);
}

// The OCR's points are registered, read back alike and are put back by the guard.
TEST(OcrDocumentTest, InstallPointsRoundTrip)
{
    ASSERT_TRUE(kOcrPointsRegistered);
    test::ExpectInstallPointsRoundTrip();
    // Each entry names a point, changes it and tells whether it is back at its default: no
    // function for the first two, the constant limit for the third.
    test::ExpectGuardNamesAndRestores({
        {"OcrPageRecognizer", [] { InstallOcrPageRecognizer([](TImageListItem&) { return QString(); }); },
         [] {
             // Installing returns the function that was there before. Reading it therefore means
             // taking it out and putting it back at once.
             const TOcrPageRecognizer recognizer = InstallOcrPageRecognizer({});
             InstallOcrPageRecognizer(recognizer);
             return !recognizer;
         }},
        {"OcrPause", [] { InstallOcrPause([](int) {}); },
         [] {
             const TOcrPause pause = InstallOcrPause({});
             InstallOcrPause(pause);
             return !pause;
         }},
        {"OcrProgramWaitLimit", [] { SetOcrProgramWaitLimit(1); },
         [] { return OcrProgramWaitLimit() == kOcrProgramWaitLimitMs; }},
    });
}

// The archive's OCR task makes a scanned PDF of three pages searchable with Tesseract: each page
// gets its text, the file its backup and protocol entry, and the index the words.
TEST(OcrDocumentTest, TaskMakesScannedPdfSearchable)
{
    test::SysTaskPlace t{test::Engine::SQLite};
    ASSERT_TRUE(t.ready());
    // Built before InstallOcrHooks, so it keeps the state from before the hooks and restores that
    // at the end of the test.
    test::RestoreInstallPoints hooks{"DeleteTildeCopyHook"};
    InstallOcrHooks();
    const QStringList lines{QStringLiteral("Rechnung über die Lieferung"), QStringLiteral("Bitte überweisen Sie den Betrag"),
                            QStringLiteral("Mit freundlichen Grüßen")};
    // Scanned at 300 dpi: 1800 by 700 pixels are 432 by 168 points.
    std::vector<test::PdfTestPage> pages;
    // One page each in grey, JPEG and black and white, so a kind that cannot be read would leave
    // its own page without the expected word.
    const test::PdfImageKind kinds[] = {test::PdfImageKind::Grey, test::PdfImageKind::Jpeg, test::PdfImageKind::Mono};
    for (int i = 0; i < 3; ++i)
        pages.push_back({{{test::textPage({lines[i]}), kinds[i]}}, {}, 0, {432, 168}});
    const QString pdf = t.place.dir.filePath(QStringLiteral("Akte/Scan.pdf"));
    test::writeTestPdf(pdf, pages);
    // The bytes of the file before the OCR. The backup must equal them at the end.
    const QByteArray scanned = bytesOf(pdf);
    // The stored document 1 gets the path and hash of this file. The hash is compared again after
    // the task, when the file has changed and the record must have followed.
    t.archive->Connection().ExecSQL(
        QStringLiteral("UPDATE document SET filename=:parFileName, filehashmd5=:parHash WHERE docid=1"),
        {pdf, FileMD5Hex(pdf)});
    // The settings are changed first and refreshed afterwards, so that the task works with the new
    // engine.
    t.place.config.OcrSoftware = ocrTesseract;
    t.refreshSettings();
    // Gives the archive the file's text through the tests' own PDF reader, so contenttext depends
    // on what the OCR wrote into the pages. The text is appended to what the caller already has.
    DocFileHooks().GetDocumentFileText = [](const QString& fileName, QString& text, bool, const TConfigurationSnapshot&) {
        text += test::pdfPageTexts(fileName).join(u' ');
    };

    TOcrSysTask task(t.connection, *t.archive, &t.environment);
    task.SetDocID(1);
    // Runs the task's step for this one document directly. No recognizer double is installed here,
    // so Tesseract itself reads the pages.
    EXPECT_TRUE(task.ExecuteItem());

    const QStringList texts = test::pdfPageTexts(pdf);
    ASSERT_EQ(texts.size(), 3);
    // One telling word per page is enough. It also proves that each text landed on its own page,
    // since the three words are in different lines.
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Lieferung"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("Betrag"))) << texts[1].toStdString();
    EXPECT_TRUE(texts[2].contains(QStringLiteral("freundlichen"))) << texts[2].toStdString();
    // Drawn invisible (text mode 3) in six-point type.
    const QRegularExpression invisible(QStringLiteral("(^|\\s)3\\s+Tr\\b"));
    // The blank before the 6 keeps sizes such as 16 from matching, and the optional part accepts
    // 6.0 as well. The pattern above likewise takes a 3 only when it stands alone.
    const QRegularExpression sixPoint(QStringLiteral("\\s6(\\.0*)?\\s+Tf\\b"));
    const QList<QByteArray> contents = test::pdfPageContents(pdf);
    ASSERT_EQ(contents.size(), 3);
    for (const QByteArray& page : contents) {
        EXPECT_TRUE(invisible.match(QString::fromLatin1(page)).hasMatch()) << page.toStdString();
        EXPECT_TRUE(sixPoint.match(QString::fromLatin1(page)).hasMatch()) << page.toStdString();
    }
    EXPECT_EQ(bytesOf(t.place.dir.filePath(QStringLiteral("Akte/Scan.~pdf"))), scanned);
    EXPECT_TRUE(t.stored("contenttext").toString().contains(QStringLiteral("Lieferung")));
    // The file has been rewritten, so the hash stored before the task would no longer fit.
    EXPECT_EQ(t.stored("filehashmd5").toString(), FileMD5Hex(pdf));
    const std::vector<test::ProtocolEntry> protocol = t.protocol();
    // Looks for the entry anywhere in the protocol, so further entries and their order do not
    // matter.
    EXPECT_TRUE(std::any_of(protocol.begin(), protocol.end(), [](const test::ProtocolEntry& entry) {
        return entry.text == QStringLiteral("OCR ausgeführt (SysTask)");
    }));
}

}  // namespace
}  // namespace zv
