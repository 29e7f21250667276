/*
 * Drives TFrameZePreview as its host does and compares status text, visible view and preview kind,
 * and tests ReadDxfDrawing and TVectorView on their own. DoPreview picks a viewer and returns
 * while files are still being read on the thread pool; settle() waits for previewFinished before a
 * test looks at the result. Configuration, script caller, thumbnailer and similar hooks are
 * process-wide, so whoever installs one puts the previous one back. Files are generated in a
 * temporary folder, and web pages come from a local server.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include <QAction>
#include <QBuffer>
#include <QDateTime>
#include <QDockWidget>
#include <QPixmap>
#include <QTextDocument>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QWheelEvent>

#include <sys/stat.h>

#include "database/module_hooks.h"
#include "forms/dxf_drawing.h"
#include "forms/file_thumbnails.h"
#include "forms/html_preview.h"
#include "forms/pdf_page_view.h"
#include "forms/preview_cache.h"
#include "forms/preview_frame.h"
#include "forms/preview_image_view.h"
#include "forms/qrp_page_hook.h"
#include "forms/vector_view.h"
#include "foundation/addresses.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/ze_error.h"
#include "tests/forms/dxf_support.h"
#include "tests/forms/preview_support.h"
#include "tests/support/error_message.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/local_http_server.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

const QString kGuid = QStringLiteral("{C0FFEE00-1234-4000-8000-0000000000AB}");
const QString kPassword = QStringLiteral("geheim");
constexpr quint16 kStringResult = 256;
constexpr quint16 kIntegerResult = 3;

// One event script call as the fixture recorded it, so that a test can check name and parameters
// after the preview is done.
struct ScriptCall {
    QString name;
    QVariantList params;
};

// Installs its own configuration and script caller for one test. Tests steer the frame by changing
// config, scriptResult and currentDocument, which are read when they are needed and not copied at
// setup.
class PreviewFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Both replacements come before the frame is built, so the frame does not start with the
        // configuration or script caller of the surrounding process.
        m_previousConfig = SetConfiguration(&config);
        m_previousScripts = InstallEventScriptCaller([this](const QString& name, const QVariantList& params) {
            scriptCalls.append({name, params});
            return scriptResult;
        });
        frame = std::make_unique<TFrameZePreview>();
        frame->resize(600, 400);
        frame->show();
        frame->InitializeFrame();
        // The lambda reads the member at each call, so assigning currentDocument later is enough
        // to change the current document.
        frame->SetCurrentDocumentSource([this] { return currentDocument; });
        // Three pages that all contain the word Vertrag; the highlight, paging and password tests
        // build on this file.
        pdf = test::MakePdf(path("drei.pdf"), {"Seite eins Vertrag", "Seite zwei Vertrag", "Seite drei Vertrag"});
    }

    void TearDown() override
    {
        // The order matters: the frame goes first, the pool is drained next, and the old script
        // caller and configuration return last. Otherwise a late task of this test could run while
        // the next one's settings are in force.
        frame->FinalizeFrame();
        frame.reset();
        QThreadPool::globalInstance()->waitForDone();
        InstallEventScriptCaller(m_previousScripts);
        SetConfiguration(m_previousConfig);
    }

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Waits until the preview came to rest.
    void settle()
    {
        // A preview that finished within DoPreview sends no further signal, so waiting for one
        // would run into the ten second limit.
        if (!frame->IsBusy())
            return;
        QSignalSpy finished(frame.get(), &TFrameZePreview::previewFinished);
        // An ASSERT in a helper leaves just the helper. The test goes on after a timeout and
        // reports follow-up failures.
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_FALSE(frame->IsBusy());
    }

    // Starts a preview and waits for its end. The defaults suit an ordinary file; note that
    // DoPreview takes the permission before the highlight text, the other way round than here.
    void preview(const QString& file, TPreviewType type = pvtAuto, TDocType docType = dctFile,
                 const QString& highlight = {}, bool allow = true)
    {
        frame->DoPreview(file, type, docType, allow, highlight);
        settle();
    }

    // The views shown, by name.
    QStringList shown() const
    {
        // Looks at the message line, the image view and the PDF view alone. The vector, CAD and
        // HTML views are not in the list, so an empty result does not mean that the frame is
        // blank.
        QStringList names;
        for (QWidget* view : {static_cast<QWidget*>(frame->LabelError()), static_cast<QWidget*>(frame->ImageView()),
                              static_cast<QWidget*>(frame->PdfView())}) {
            if (view->isVisible())
                names << view->objectName();
        }
        return names;
    }

    QAction* menuItem(const char* name) const
    {
        // Finds an item by its object name. An unknown name gives a null pointer, which callers
        // use unchecked.
        return frame->PopupMenu()->findChild<QAction*>(QString::fromUtf8(name));
    }

    QTemporaryDir dir;
    TConfiguration config;
    test::ScriptedSeams ui;
    QList<ScriptCall> scriptCalls;
    TEventScriptResult scriptResult;
    TPreviewDocument currentDocument;
    std::unique_ptr<TFrameZePreview> frame;
    QString pdf;

private:
    TConfiguration* m_previousConfig = nullptr;
    TEventScriptCaller m_previousScripts;
};

// ---------------------------------------------------------------- the steps of DoPreview

TEST_F(PreviewFrameTest, APreviewNotAllowedOrOfAMissingFileShowsNoView)
{
    preview(pdf, pvtAuto, dctFile, {}, false);
    EXPECT_EQ(shown(), QStringList{"LabelError"});
    EXPECT_EQ(frame->LabelError()->text(), "Diese Funktion wurde vom Administrator gesperrt.");
    // Without the underline the message is plain text and not a link, unlike the password and help
    // messages.
    EXPECT_FALSE(frame->LabelError()->font().underline());

    preview(path("fehlt.png"));
    // A missing file is reported in the status alone, with neither message line nor icon.
    EXPECT_EQ(frame->StatusInfo(), "nicht gefunden");
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(frame->CurrPreviewType(), pvtAuto);  // no viewer was chosen
}

TEST_F(PreviewFrameTest, BetweenBeginAndEndUpdateNothingIsPreviewed)
{
    const QString png = test::MakePng(path("bild.png"), {40, 20});
    preview(png);
    ASSERT_EQ(shown(), QStringList{"ContainerImageEx"});
    frame->BeginUpdate();
    EXPECT_TRUE(shown().isEmpty());
    // The calls nest. The PDF asked for in between is dropped and not made up for later: after the
    // second EndUpdate the current file is still the picture, and nothing shows until the next
    // DoPreview.
    frame->BeginUpdate();
    preview(pdf);
    frame->EndUpdate();
    frame->EndUpdate();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(frame->CurrFileName(), png);
    preview(png);
    EXPECT_EQ(shown(), QStringList{"ContainerImageEx"});
}

TEST_F(PreviewFrameTest, KindsWithoutAViewerEndInTheFileIcon)
{
    const QString damagedDxf = test::MakeFile(path("plan.DXF"), "0\nSECTION\n");
    // The polyline claims 400000000 vertices and holds one. Believing the count would mean
    // reserving memory for all of them.
    const QString hugeCountDxf = test::MakeFile(
        path("zahl.dxf"), "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n400000000\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n");
    const QString unknown = test::MakeFile(path("notiz.xyz"), "kein Bild");
    struct Case {
        QString file;
        TPreviewType type;
        TDocType docType;
        // The kind the frame reports afterwards, which differs from the requested one when the
        // frame chooses for itself.
        TPreviewType inForce;
        const char* status;
    };
    // An automatic request for an unknown extension turns into the thumbnail kind, while a kind
    // asked for by name stays in force although its viewer fails. The web address is passed as a
    // file, so it is simply not found; it keeps the automatic kind and gets no icon.
    const Case cases[] = {
        {damagedDxf, pvtImage, dctFile, pvtImage, "Symbol"},  // the vector viewer fails
        {hugeCountDxf, pvtImage, dctFile, pvtImage, "Symbol"},
        {unknown, pvtAuto, dctFile, pvtThumbnail, "Symbol"},  // no thumbnail of it
        {unknown, pvtNone, dctFile, pvtNone, "Symbol"},
        {unknown, pvtUnknown, dctFile, pvtUnknown, "Symbol"},
        {unknown, pvtCOM, dctFile, pvtCOM, "Symbol"},  // no OLE objects here
        {unknown, pvtEMail, dctFile, pvtEMail, "Symbol"},
        {QStringLiteral("https://example.org/vertrag"), pvtAuto, dctFile, pvtAuto, "nicht gefunden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file.toStdString() << " " << c.type);
        preview(c.file, c.type, c.docType);
        EXPECT_EQ(frame->CurrPreviewType(), c.inForce);
        EXPECT_EQ(frame->StatusInfo(), c.status);
        if (QString::fromUtf8(c.status) == "Symbol") {
            EXPECT_EQ(shown(), QStringList{"ContainerImageEx"});
            EXPECT_FALSE(frame->ImageView()->Image().isNull());  // the file's icon
        }
    }
}

TEST_F(PreviewFrameTest, PicturesAreReadByTheirContent)
{
    struct Case {
        QString file;
        const char* status;
        QSize size;
    };
    // The first file is a PNG under the name .jpg and still loads at 40 x 20. The second has the
    // right extension but no picture in it and falls back to the icon.
    const Case cases[] = {
        {test::MakePng(path("foto.jpg"), {40, 20}), "Grafik-Viewer", {40, 20}},
        {test::MakeFile(path("kaputt.png"), "kein Bild"), "Symbol", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        frame->DoPreview(c.file, pvtAuto, dctFile, true, {});
        EXPECT_EQ(frame->StatusInfo(), "Grafik-Viewer");  // at once, before the picture is read
        settle();
        EXPECT_EQ(frame->StatusInfo(), c.status);
        EXPECT_EQ(shown(), QStringList{"ContainerImageEx"});
        // A default QSize is invalid and marks the case in which no picture is expected.
        if (c.size.isValid()) {
            EXPECT_EQ(frame->ImageView()->Image().size(), c.size);
        } else {
            EXPECT_FALSE(frame->ImageView()->Image().isNull());  // the file's icon
        }
    }
}

// ---------------------------------------------------------------- the cache

TEST_F(PreviewFrameTest, TheCacheServesOnlyTheCurrentDocumentsOwnFile)
{
    const QString cachePath = path("cache/");
    ASSERT_TRUE(QDir().mkpath(cachePath));
    config.PreviewCachePath = cachePath;
    const QString png = test::MakePng(path("foto.png"), {40, 20});
    const QString other = test::MakePng(path("anlage.png"), {10, 10});
    // Asks for the name with false. Creating the folders here would spoil the checks below that
    // the cache is still empty.
    const QString cacheFile = GetPreviewCacheFileName(cachePath, kGuid, false);
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Dates the picture file 60 seconds back, so that the preview stored later is newer than its
    // document.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    file.close();

    currentDocument = {kGuid.mid(1, 36), png};  // a GUID of 36 characters: no cache
    preview(png);
    EXPECT_TRUE(QDir(cachePath).isEmpty());

    // The GUID is valid now, but the previewed file is not the one that belongs to it. Storing
    // that picture would show an attachment in place of the document from then on.
    currentDocument = {kGuid, png};
    preview(other);  // not the document's own file
    EXPECT_TRUE(QDir(cachePath).isEmpty());

    // The first preview reads the picture and stores it; the second finds the stored one, as the
    // changed status tells.
    preview(png);
    EXPECT_EQ(frame->StatusInfo(), "Grafik-Viewer");
    ASSERT_TRUE(QFileInfo::exists(cacheFile));
    preview(png);
    EXPECT_EQ(frame->StatusInfo(), "Gecachete Vorschau");
    EXPECT_EQ(frame->ImageView()->Image().size(), QSize(40, 20));

    // The document changed after its picture was cached: the picture is made again.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // With the document now 60 seconds ahead the stored picture is stale. It is not served, and a
    // cache file exists again after the preview.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    preview(png);
    EXPECT_EQ(frame->StatusInfo(), "Grafik-Viewer");
    EXPECT_TRUE(QFileInfo::exists(cacheFile));

    // A cache file that cannot be read gives way to the viewer.
    QFile::remove(cacheFile);
    test::MakeFile(cacheFile, "kaputt");
    preview(png);
    EXPECT_EQ(frame->StatusInfo(), "Grafik-Viewer");
    EXPECT_EQ(frame->ImageView()->Image().size(), QSize(40, 20));
}

// ---------------------------------------------------------------- work on the worker

// A thumbnailer that waits until the test releases it.
class HeldThumbnailer {
public:
    HeldThumbnailer()
    {
        // Runs on a pool thread. The picture has half the requested size, so a test can tell it
        // from others: a frame of 600 x 400 yields 300 x 200.
        m_previous = InstallFileThumbnailer([this](const QString&, const QSize& size, QImage& image) {
            m_started.release();
            m_release.acquire();
            image = QImage(size.width() / 2, size.height() / 2, QImage::Format_RGB32);
            return true;
        });
    }
    // Puts the previous thumbnailer back but wakes nobody. A test has to call release() and let
    // the worker finish before this object goes, because the callback uses its semaphores.
    ~HeldThumbnailer() { InstallFileThumbnailer(m_previous); }

    // Gives up after five seconds, so that a request which never comes fails the test and does not
    // hang it.
    bool waitStarted() { return m_started.tryAcquire(1, 5000); }
    void release() { m_release.release(); }

private:
    QSemaphore m_started;
    QSemaphore m_release;
    FileThumbnailer m_previous;
};

TEST_F(PreviewFrameTest, DoPreviewReturnsBeforeTheThumbnailIsMade)
{
    const QString unknown = test::MakeFile(path("notiz.xyz"), "x");
    HeldThumbnailer thumbnailer;
    QSignalSpy finished(frame.get(), &TFrameZePreview::previewFinished);
    frame->DoPreview(unknown, pvtAuto, dctFile, true, {});
    // From here until release() the worker stands still inside the callback, so the checks that
    // follow see a preview that is certainly unfinished.
    ASSERT_TRUE(thumbnailer.waitStarted());
    EXPECT_EQ(frame->StatusInfo(), "Thumbnail (JTI)");
    EXPECT_TRUE(frame->IsBusy());
    EXPECT_EQ(frame->cursor().shape(), Qt::BusyCursor);
    EXPECT_TRUE(frame->ImageView()->Image().isNull());
    EXPECT_EQ(finished.count(), 0);

    thumbnailer.release();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(frame->StatusInfo(), "Thumbnail (JTI)");
    EXPECT_EQ(frame->ImageView()->Image().size(), QSize(300, 200));
    EXPECT_NE(frame->cursor().shape(), Qt::BusyCursor);
}

TEST_F(PreviewFrameTest, AResultOfAReplacedOrClearedPreviewIsDropped)
{
    const QString unknown = test::MakeFile(path("notiz.xyz"), "x");
    const QString png = test::MakePng(path("bild.png"), {40, 20});
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "replaced" : "cleared");
        HeldThumbnailer thumbnailer;
        frame->DoPreview(unknown, pvtAuto, dctFile, true, {});
        ASSERT_TRUE(thumbnailer.waitStarted());
        // Either another preview runs to its end while the thumbnail is held back, or the frame is
        // cleared. In both cases the late thumbnail must no longer have an effect.
        if (replaced)
            preview(png);
        else
            frame->ClearPreview();
        thumbnailer.release();
        QThreadPool::globalInstance()->waitForDone();
        // Delivers whatever the worker has queued for the frame. Without this the check would pass
        // merely because the result had not arrived yet.
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->ImageView()->Image().size(), replaced ? QSize(40, 20) : QSize(0, 0));
        // Clearing empties the picture but leaves the status text, so the old thumbnail status
        // remains.
        EXPECT_EQ(frame->StatusInfo(), replaced ? "Grafik-Viewer" : "Thumbnail (JTI)");
        EXPECT_FALSE(frame->IsBusy());
    }
}

TEST_F(PreviewFrameTest, AThumbnailInAWideLowPropertiesDialogIsShownFullSizeFromItsTop)
{
    // Listing the extension between dots switches this file to the other thumbnail route, which
    // shows in the status.
    config.PrevAltThumbnail = QStringLiteral(".xyz.");
    const QString unknown = test::MakeFile(path("notiz.xyz"), "x");
    QList<QSize> asked;
    const FileThumbnailer previous = InstallFileThumbnailer([&](const QString&, const QSize& size, QImage& image) {
        asked.append(size);
        image = QImage(size, QImage::Format_RGB32);
        return true;
    });
    frame->resize(600, 300);
    frame->SetIsOnFormDBEdit(true);
    preview(unknown);
    // preview() has waited for the worker, so the callback no longer writes to the local list when
    // it is taken out.
    InstallFileThumbnailer(previous);
    EXPECT_EQ(frame->StatusInfo(), "Thumbnail (Shell)");
    // One request of 600 x 450 for a frame of 600 x 300, three quarters of the width. At full size
    // the picture is higher than the frame, hence the scroll bar, which must stand at 0 to show
    // the top.
    EXPECT_EQ(asked, QList<QSize>{QSize(600, 450)});
    EXPECT_EQ(frame->ZoomMode(), zmFull);
    EXPECT_DOUBLE_EQ(frame->ImageView()->EffectiveZoom(), 100.0);
    EXPECT_TRUE(frame->ImageView()->HasVerticalScrollBar());
    EXPECT_EQ(frame->ImageView()->verticalScrollBar()->value(), 0);
}

// ---------------------------------------------------------------- PDF

TEST_F(PreviewFrameTest, ThePdfViewerHighlightsMatchesOnTheFirstTwoPages)
{
    preview(pdf, pvtAuto, dctFile, QStringLiteral("VERTRAG"));
    EXPECT_EQ(frame->CurrPreviewType(), pvtIntPDF);
    EXPECT_EQ(frame->StatusInfo(), "Express PDF-Viewer");
    EXPECT_EQ(shown(), QStringList{"ContainerPDF"});
    PdfPageView* view = frame->PdfView();
    ASSERT_TRUE(view->HasDocument());
    EXPECT_EQ(view->Document()->PageCount(), 3);
    EXPECT_TRUE(view->IsPageShown(0));
    // The highlights come from a search of their own that may end after previewFinished, so
    // settle() is not enough here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->Highlights().isEmpty(); }, 5000));
    QList<int> pages;
    for (const PdfPageRect& highlight : view->Highlights())
        pages << highlight.page;
    // The third page has the word as well but stays without a highlight. Searching in capitals
    // shows that case is ignored.
    EXPECT_EQ(pages, QList<int>({0, 1}));
    EXPECT_TRUE(view->HighlightsVisible());

    config.PreviewSelFtiSearch = false;
    preview(pdf, pvtAuto, dctFile, QStringLiteral("Vertrag"));
    // The list must stay empty because nothing was searched, not because a search is still
    // running. So the pool is drained and its queued results are delivered first.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->Highlights().isEmpty());
}

TEST_F(PreviewFrameTest, ThePdfViewerFollowsItsHostAndItsUser)
{
    preview(pdf);
    EXPECT_EQ(frame->PdfView()->CurrentFindPanelDisplay(), PdfPageView::FindPanelDisplay::Never);
    QDockWidget dock;
    // The dock becomes the frame's parent and would delete it at the end of the test, after which
    // the fixture would free it a second time. The setParent(nullptr) on the last line prevents
    // that.
    dock.setWidget(frame.get());
    dock.setFloating(true);
    dock.show();
    preview(pdf);
    // In a floating dock the find panel may be opened by the user; in the plain host above it is
    // kept closed.
    EXPECT_EQ(frame->PdfView()->CurrentFindPanelDisplay(), PdfPageView::FindPanelDisplay::Manual);

    // A zoom of the user's own counts as the original size and stays as he chose it.
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    // Taken before the wheel event, since the starting factor depends on how the page was fitted.
    // One notch down lowers it by 10.
    const int factor = frame->PdfView()->ZoomFactor();
    QCoreApplication::sendEvent(frame->PdfView()->viewport(), &event);
    // The mode reads as full size, yet the factor is not set to 100: it remains what the wheel
    // made it.
    EXPECT_EQ(frame->ZoomMode(), zmFull);
    EXPECT_TRUE(menuItem("MPopupZoomFull")->isChecked());
    EXPECT_EQ(frame->PdfView()->ZoomFactor(), factor - 10);
    frame->setParent(nullptr);  // the fixture frees the frame
}

TEST_F(PreviewFrameTest, APdfLinkGoesToTheAddressRoutine)
{
    const QString linked = test::MakePdf(path("link.pdf"), {"Mehr im Netz"}, QStringLiteral("https://example.org/agb"));
    QList<QUrl> opened;
    // Takes the place of the desktop's opener, so that no browser starts and the address can be
    // checked.
    const DesktopUrlOpener previous = InstallDesktopUrlOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    preview(linked);
    PdfPageView* view = frame->PdfView();
    const QPoint onPage = view->PageRect(0).center();
    // A click may come before the link is ready, so each poll clicks again until the opener is
    // called. More than one address can be recorded that way, and just the first is compared.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onPage);
            return !opened.isEmpty();
        },
        5000));
    InstallDesktopUrlOpener(previous);
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://example.org/agb")));
}

TEST_F(PreviewFrameTest, TheEventScriptMayGiveTheFirstPasswordRequestItsAnswer)
{
    const QString locked = test::EncryptPdf(pdf, path("geheim.pdf"), kPassword);
    struct Case {
        const char* name;
        bool scripting;
        QVariant result;
        quint16 resultType;
        bool loaded;
        // Counts how often the document asked for a password, whereas scriptCalls counts how often
        // the script was asked for one.
        int requests;
        int scriptCalls;
    };
    // An answer counts when it is non-empty and of the text type; the number 5 is ignored. With
    // the wrong password the document asks twice, but the script is called for the first request
    // alone, which keeps a script with a fixed answer from being asked for ever.
    const Case cases[] = {
        {"scripting off", false, kPassword, kStringResult, false, 1, 0},
        {"empty text", true, QString(), kStringResult, false, 1, 1},
        {"no text", true, 5, kIntegerResult, false, 1, 1},
        {"right password", true, kPassword, kStringResult, true, 1, 1},
        {"wrong password", true, QStringLiteral("falsch"), kStringResult, false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.AllowEventScripting = c.scripting;
        scriptResult = {true, c.result, c.resultType, false};
        // The list grows over the whole test, so each case starts with an empty one.
        scriptCalls.clear();
        preview(locked);
        EXPECT_EQ(frame->PdfView()->HasDocument(), c.loaded);
        EXPECT_EQ(frame->PasswordRequestCount(), c.requests);
        ASSERT_EQ(scriptCalls.size(), c.scriptCalls);
        if (c.scriptCalls > 0) {
            EXPECT_EQ(scriptCalls.first().name, "DocumentGetPassword");
            // The script receives the place of the request and the full path of the file.
            EXPECT_EQ(scriptCalls.first().params, QVariantList({QStringLiteral("Preview"), locked}));
        }
        if (c.loaded) {
            EXPECT_EQ(shown(), QStringList{"ContainerPDF"});
            // An opened document has no message line, so the checks below concern the locked
            // state.
            continue;
        }
        EXPECT_EQ(shown(), QStringList{"LabelError"});
        EXPECT_EQ(frame->LabelError()->text(), "Passwortgeschützt");
        EXPECT_EQ(frame->LabelError()->toolTip(), "Öffnen");
        EXPECT_EQ(frame->StatusInfo(), "Express PDF-Viewer");
    }
}

TEST_F(PreviewFrameTest, ClickingPasswortgeschuetztAsksTheUser)
{
    const QString locked = test::EncryptPdf(pdf, path("geheim.pdf"), kPassword);
    preview(locked);
    ASSERT_EQ(frame->LabelError()->text(), "Passwortgeschützt");

    // The scripted dialogs hand out their answers in the order in which they were queued.
    ui.answerPassword(QString());  // cancelled: the link stays
    QTest::mouseClick(frame->LabelError(), Qt::LeftButton);
    settle();
    EXPECT_EQ(shown(), QStringList{"LabelError"});

    ui.answerPassword(QStringLiteral("falsch"));  // asked again after a wrong one
    ui.answerPassword(kPassword);
    QTest::mouseClick(frame->LabelError(), Qt::LeftButton);
    settle();
    // The first wait may end with the attempt that used the wrong password, and this one then
    // covers the next attempt. It returns at once if nothing is running.
    settle();
    EXPECT_EQ(shown(), QStringList{"ContainerPDF"});
    EXPECT_TRUE(frame->PdfView()->HasDocument());
    // One cancelled prompt, one with the wrong password and one with the right one.
    ASSERT_EQ(ui.passwordPrompts().size(), 3u);
    EXPECT_EQ(ui.passwordPrompts().at(0).second, QStringLiteral("Passwort für \"%1\":").arg(locked));
}

TEST_F(PreviewFrameTest, APasswordTypedForOneFileIsNotTriedOnTheFilePreviewedMeanwhile)
{
    const QString locked = test::EncryptPdf(pdf, path("geheim.pdf"), kPassword);
    // Both files share the password on purpose. If the typed one were tried on this file it would
    // open, and HasDocument() below would give that away.
    const QString other = test::EncryptPdf(pdf, path("anderes.pdf"), kPassword);
    preview(locked);
    ASSERT_EQ(frame->LabelError()->text(), "Passwortgeschützt");

    // While the user types, the host previews another file.
    int prompts = 0;
    // Starts another preview from inside the prompt, so DoPreview runs while the click on the link
    // is still being handled.
    const PasswordHandler previous = InstallPasswordHandler([&](const QString&, const QString&) {
        ++prompts;
        frame->DoPreview(other, pvtAuto, dctFile, true, {});
        return kPassword;
    });
    QTest::mouseClick(frame->LabelError(), Qt::LeftButton);
    settle();
    settle();
    InstallPasswordHandler(previous);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(frame->CurrFileName(), other);
    EXPECT_FALSE(frame->PdfView()->HasDocument());
    EXPECT_EQ(shown(), QStringList{"LabelError"});
    EXPECT_EQ(frame->LabelError()->text(), "Passwortgeschützt");
    // The count starts anew with each preview: two would mean that the old file's request was
    // carried over or the password was tried here.
    EXPECT_EQ(frame->PasswordRequestCount(), 1);  // the other file's own request
}

TEST_F(PreviewFrameTest, TheAcrobatKindSaysThatThereIsNoAcrobat)
{
    preview(pdf, pvtAcroPDF);
    // The kind asked for is honoured: the frame explains what is lacking and does not switch to
    // its own PDF viewer or to the icon.
    EXPECT_EQ(frame->StatusInfo(), "Acrobat Reader 64 Bit wurde nicht gefunden.");
    EXPECT_EQ(shown(), QStringList{"LabelError"});
    EXPECT_EQ(frame->LabelError()->text(), "Adobe Acrobat oder Reader\n64 Bit nicht vorhanden");
}

TEST_F(PreviewFrameTest, ThePageRendererTurnsPagesWithinTheDocument)
{
    frame->DoPageDown();  // no renderer yet: page count 0, a beep
    EXPECT_EQ(frame->GetPdfPageCount(), 0);
    EXPECT_EQ(frame->CurrPage(), 1);
    EXPECT_EQ(ui.beeps(), 1);
    config.UseQuickPDF = true;
    config.QuickPdfDpi = 50;
    preview(pdf);
    EXPECT_EQ(frame->StatusInfo(), "QuickPDF...");
    EXPECT_EQ(frame->GetPdfPageCount(), 3);
    const QImage first = frame->ImageView()->Image();
    // 595 points * 50 / 72 = 413 pixels.
    EXPECT_EQ(first.width(), 413);  // A4 at 50 dots per inch

    // Without Ctrl the wheel turns pages. One notch is a delta of 120, negative when turned
    // towards the user.
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(frame->ImageView()->viewport(), &event);
    };
    struct Step {
        const char* name;
        std::function<void()> command;
        int page;
        int beeps;
    };
    // Only the two page commands beep at either end; keys, wheel and menu stay silent.
    const Step steps[] = {
        {"DoPageUp on the first page", [&] { frame->DoPageUp(); }, 1, 1},
        {"DoPageDown", [&] { frame->DoPageDown(); }, 2, 0},
        {"MovePdfPage beyond the end", [&] { EXPECT_TRUE(frame->MovePdfPage(5)); }, 3, 0},
        {"DoPageDown on the last page", [&] { frame->DoPageDown(); }, 3, 1},
        {"Page Down on the last page", [&] { QTest::keyRelease(frame->ImageView(), Qt::Key_PageDown); }, 3, 0},
        {"Page Up", [&] { QTest::keyRelease(frame->ImageView(), Qt::Key_PageUp); }, 2, 0},
        {"one notch down: the next page", [&] { wheel(-120); }, 3, 0},
        {"two notches up", [&] { wheel(240); }, 1, 0},
        {"a notch up on the first page", [&] { wheel(120); }, 1, 0},
        {"DoPageUp on the first page again", [&] { frame->DoPageUp(); }, 1, 1},
    };
    // The steps build on each other, each starting on the page where the last one ended, so their
    // order must not change. MovePdfPage(5) starts on page 2 and stops at 3, the last page, and
    // still returns true; two notches up then lead from 3 to 1.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The pages must fit the view for these steps, since with a scroll bar the wheel and the
        // keys could scroll instead of turning the page.
        ASSERT_FALSE(frame->ImageView()->HasVerticalScrollBar());
        const int beeps = ui.beeps();
        step.command();
        settle();
        EXPECT_EQ(frame->CurrPage(), step.page);
        EXPECT_EQ(ui.beeps() - beeps, step.beeps);
        // Compares pictures and not just page numbers: the picture must equal the first page's
        // exactly when page 1 is current.
        EXPECT_EQ(frame->ImageView()->Image() == first, step.page == 1);
    }
    // Unlike a page beyond the end, page 0 is refused outright.
    EXPECT_FALSE(frame->MovePdfPage(0));

    // The menu is not opened here, so its signals are sent by hand. The main menu decides whether
    // the page submenu is visible, and the submenu's own signal brings its items up to date.
    const auto pageMenu = [&] {
        emit frame->PopupMenu()->aboutToShow();
        EXPECT_TRUE(menuItem("MPopupPageSub")->isVisible());
        emit menuItem("MPopupPageSub")->menu()->aboutToShow();
        return menuItem("MPopupPageLast")->text();
    };
    EXPECT_EQ(pageMenu(), "Letzte (3)");
    // The last step ended on page 1, so one can go forward but not back.
    EXPECT_TRUE(menuItem("MPopupPageNext")->isEnabled());
    EXPECT_FALSE(menuItem("MPopupPagePrev")->isEnabled());
    EXPECT_FALSE(menuItem("MPopupPageFirst")->isEnabled());
    menuItem("MPopupPageLast")->trigger();
    settle();
    EXPECT_EQ(frame->CurrPage(), 3);

    // A file the renderer cannot load leaves no pages of the one before.
    preview(test::MakeFile(path("kaputt.pdf"), "%PDF-1.4 kaputt"));
    EXPECT_EQ(frame->StatusInfo(), "Symbol");
    // If the old count of 3 survived, the page commands would go on turning pages of a document
    // that is no longer shown.
    EXPECT_EQ(frame->GetPdfPageCount(), 0);
    const int beeps = ui.beeps();
    frame->DoPageDown();
    settle();
    EXPECT_EQ(frame->CurrPage(), 1);
    EXPECT_EQ(ui.beeps() - beeps, 1);
    EXPECT_EQ(frame->StatusInfo(), "Symbol");
    EXPECT_EQ(pageMenu(), "Letzte (0)");
    EXPECT_FALSE(menuItem("MPopupPageNext")->isEnabled());
}

TEST_F(PreviewFrameTest, AnUnreadablePdfEndsInItsIconWithEitherWayOfShowingIt)
{
    const QString broken = test::MakeFile(path("kaputt.pdf"), "%PDF-1.4 kaputt");
    // The configuration chooses between two ways of showing a PDF, and the fallback must be the
    // same for both.
    for (const bool quickPdf : {false, true}) {
        SCOPED_TRACE(quickPdf ? "page renderer" : "viewer");
        config.UseQuickPDF = quickPdf;
        preview(broken);
        EXPECT_EQ(frame->StatusInfo(), "Symbol");
        EXPECT_EQ(shown(), QStringList{"ContainerImageEx"});
        EXPECT_FALSE(frame->ImageView()->Image().isNull());  // the file's icon
        EXPECT_FALSE(frame->PdfView()->HasDocument());
    }
}

TEST_F(PreviewFrameTest, AWideLowPropertiesDialogOpensPdfPagesAtTheirWidthFromTheTop)
{
    struct Case {
        const char* name;
        bool quickPdf;
        bool onFormDBEdit;
        TZoomMode expected;
    };
    // On the database form, where the frame is wide and low, whole pages would be tiny. Both
    // viewers therefore switch from the scaled mode to page width; elsewhere the chosen mode is
    // kept.
    const Case cases[] = {
        {"page renderer in the dialog", true, true, zmWidth},
        {"viewer in the dialog", false, true, zmWidth},
        {"viewer elsewhere", false, false, zmScaled},
    };
    frame->resize(600, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.UseQuickPDF = c.quickPdf;
        frame->SetIsOnFormDBEdit(c.onFormDBEdit);
        // Sets the mode back, because an earlier case has changed it to page width.
        frame->SetZoomMode(zmScaled);
        preview(pdf);
        EXPECT_EQ(frame->ZoomMode(), c.expected);
        if (!c.quickPdf) {
            EXPECT_EQ(frame->PdfView()->CurrentZoom(),
                      c.expected == zmWidth ? PdfPageView::Zoom::PageWidth : PdfPageView::Zoom::WholePages);
            continue;
        }
        PreviewImageView* view = frame->ImageView();
        QCoreApplication::processEvents();  // the scroll bar takes its place
        const double zoom = view->EffectiveZoom();
        // The zoom is a percentage of the picture's own width, and the result has to fill the
        // viewport to within a pixel.
        EXPECT_NEAR(view->Image().width() * zoom / 100.0, view->viewport()->width(), 1.0);
        EXPECT_EQ(view->verticalScrollBar()->value(), 0);
        frame->DoPageDown();
        settle();
        EXPECT_EQ(frame->CurrPage(), 2);
        EXPECT_DOUBLE_EQ(view->EffectiveZoom(), zoom);  // paging keeps the zoom
    }
}

// ---------------------------------------------------------------- message line, zoom, menu

TEST_F(PreviewFrameTest, TheMessageLineIsALinkForPasswordsAndHelp)
{
    QList<int> helpOpened;
    const HelpContextOpener previous = InstallHelpContextOpener([&](int context) {
        helpOpened.append(context);
        return true;
    });
    struct Case {
        int helpContext;
        const char* hint;
        bool underlined;
        Qt::CursorShape cursor;
    };
    // The context number chooses the kind of line: -1 is the password link, a positive number a
    // help topic and 0 plain text.
    const Case cases[] = {
        {-1, "Öffnen", true, Qt::PointingHandCursor},
        {1120, "Hilfe", true, Qt::WhatsThisCursor},
        {0, "", false, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.helpContext);
        frame->ClearPreview(QStringLiteral("Meldung"), c.helpContext);
        QLabel* label = frame->LabelError();
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->toolTip(), c.hint);
        EXPECT_EQ(label->font().underline(), c.underlined);
        EXPECT_EQ(label->cursor().shape(), c.cursor);
        // Each of the three lines is clicked, but just the one with topic 1120 may reach the help
        // opener, as the list compared below shows.
        QTest::mouseClick(label, Qt::LeftButton);
    }
    InstallHelpContextOpener(previous);
    EXPECT_EQ(helpOpened, QList<int>{1120});
    frame->ClearPreview();
    EXPECT_FALSE(frame->LabelError()->isVisible());
}

TEST_F(PreviewFrameTest, EveryZoomModeRunsItsCommand)
{
    using Interaction = PreviewImageView::Interaction;
    struct Case {
        TZoomMode mode;
        TZoomMode expected;
        bool autoShrink;
        bool autoFit;
        Interaction interaction;
        PdfPageView::Zoom pdfZoom;
        TVectorView::Zoom vectorZoom;
        const char* checkedItem;
    };
    using Vector = TVectorView::Zoom;
    // The order of the rows matters. The last two expect the mouse item to be checked, which is
    // left over from the row before them, because the automatic mode does not touch the check
    // marks. zmUnknown is turned into zmAuto.
    const Case cases[] = {
        {zmFull, zmFull, false, false, Interaction::Scroll, PdfPageView::Zoom::None, Vector::Full, "MPopupZoomFull"},
        {zmScaled, zmScaled, false, true, Interaction::Scroll, PdfPageView::Zoom::WholePages, Vector::Fit, "MPopupZoomScaled"},
        {zmWidth, zmWidth, false, false, Interaction::Scroll, PdfPageView::Zoom::PageWidth, Vector::Width, "MPopupZoomWidth"},
        {zmMouse, zmMouse, false, false, Interaction::SelectZoom, PdfPageView::Zoom::PageWidth, Vector::Fit, "MPopupZoomMouse"},
        {zmUnknown, zmAuto, true, false, Interaction::Scroll, PdfPageView::Zoom::PageWidth, Vector::Fit, "MPopupZoomMouse"},
        {zmAuto, zmAuto, true, false, Interaction::Scroll, PdfPageView::Zoom::PageWidth, Vector::Fit, "MPopupZoomMouse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        frame->SetZoomMode(c.mode);
        EXPECT_EQ(frame->ZoomMode(), c.expected);
        EXPECT_EQ(frame->ImageView()->AutoShrink(), c.autoShrink);
        EXPECT_EQ(frame->ImageView()->AutoFit(), c.autoFit);
        EXPECT_EQ(frame->ImageView()->CurrentInteraction(), c.interaction);
        EXPECT_EQ(frame->PdfView()->CurrentZoom(), c.pdfZoom);
        EXPECT_EQ(frame->VectorView()->CurrentZoom(), c.vectorZoom);
        EXPECT_EQ(frame->VectorView()->RectangleZoom(), c.interaction == Interaction::SelectZoom);
        EXPECT_TRUE(menuItem(c.checkedItem)->isChecked());  // the automatic command checks nothing
    }
    // Triggering a checkable action sets its mark by itself, so here the item is checked although
    // the command behind it does not do so.
    menuItem("MPopupZoomAuto")->trigger();  // a click checks the item itself
    EXPECT_EQ(frame->ZoomMode(), zmAuto);
    EXPECT_TRUE(menuItem("MPopupZoomAuto")->isChecked());
}

TEST_F(PreviewFrameTest, TheContextMenuShowsWhatSuitsTheView)
{
    const QString png = test::MakePng(path("bild.png"), {40, 20});
    const QString dxf = test::MakeDxf(path("plan.dxf"));
    struct Case {
        QString file;
        TPreviewType type;
        bool directZoom;
        bool pageMenu;
    };
    // The drawing is opened as an image to reach the vector view; left to itself the frame would
    // use its CAD view.
    const Case cases[] = {{png, pvtAuto, true, false}, {pdf, pvtAuto, false, true}, {dxf, pvtImage, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        preview(c.file, c.type);
        // The items are shown and hidden when the menu is about to open, so without this signal
        // the checks would see the state of the previous case.
        emit frame->PopupMenu()->aboutToShow();
        EXPECT_EQ(menuItem("MPopupZoomMouse")->isVisible(), c.directZoom);
        EXPECT_EQ(menuItem("MPopupPageSub")->isVisible(), c.pageMenu);
        EXPECT_FALSE(menuItem("MPopupProperties")->isVisible());
        EXPECT_FALSE(menuItem("MPopupIcon")->isVisible());
        EXPECT_FALSE(menuItem("MPopupSartServer")->isVisible());
    }
    // A right click on the drawing opens the menu.
    ASSERT_TRUE(frame->VectorView()->isVisible());
    // Sent directly in place of a real right click, whose translation into this signal depends on
    // the platform.
    emit frame->VectorView()->customContextMenuRequested({10, 10});
    EXPECT_TRUE(frame->PopupMenu()->isVisible());
    frame->PopupMenu()->hide();

    // Index 0 puts the new item first. The menu is its parent and so also deletes it.
    QAction* added = frame->CreatePopupMenuItem(0);
    EXPECT_EQ(frame->PopupMenu()->actions().first(), added);
    EXPECT_EQ(added->parent(), frame->PopupMenu());
}

// ---------------------------------------------------------------- drawings, web pages, the rest

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget* widget) { widget->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        // The filter merely watches: returning true would keep the event from the widget.
        return false;
    }
};

bool hasColour(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The mask drops the alpha byte, so just red, green and blue have to match, and they
            // must match exactly. Blended edge pixels do not count.
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                return true;
        }
    }
    return false;
}

TEST(DxfDrawing, ReadsTheShapesInTheirColoursWithBlocksAndFitsThem)
{
    QTemporaryDir dir;
    const QString file = test::MakeDxf(dir.filePath("plan.dxf"));
    int lastPercent = -1;
    // The second argument carries the progress callback and the cancel flag; an empty flag means
    // that the read cannot be stopped.
    const auto drawing = ReadDxfDrawing(file, {[&](int percent) { lastPercent = percent; }, {}});
    EXPECT_EQ(lastPercent, 100);
    EXPECT_FALSE(drawing->cancelled);
    // Asking a map for a missing kind adds it with 0, so a kind that was not read fails the
    // comparison and does not throw.
    std::map<TDxfShape::Kind, int> kinds;
    for (const TDxfShape& shape : drawing->shapes)
        ++kinds[shape.kind];
    EXPECT_EQ(kinds[TDxfShape::Kind::Polyline], 2);  // the line and the polyline
    EXPECT_EQ(kinds[TDxfShape::Kind::Ellipse], 2);   // circle and arc
    EXPECT_EQ(kinds[TDxfShape::Kind::Text], 1);
    ASSERT_EQ(kinds[TDxfShape::Kind::Insert], 1);
    EXPECT_EQ(drawing->shapes.front().color, qRgb(255, 0, 0));  // the layer's red
    // The insert's block line reaches x = 220 at y = 100 (kept with y pointing down).
    EXPECT_NEAR(drawing->bounds.right(), 220.0, 1e-6);
    EXPECT_LE(drawing->bounds.top(), -100.0);
    EXPECT_NEAR(drawing->bounds.left(), 0.0, 1e-6);

    TVectorView view;
    view.resize(400, 300);
    view.SetDrawing(drawing);
    // Paints the view into a picture without putting it on the screen.
    const QImage image = view.grab().toImage();
    EXPECT_TRUE(hasColour(image, qRgb(255, 0, 0)));  // line on layer ROT
    EXPECT_TRUE(hasColour(image, qRgb(0, 255, 0)));  // circle
    EXPECT_TRUE(hasColour(image, qRgb(0, 0, 255)));  // the block's line takes its insert's blue
    // The corner stays white: the drawing is fitted with a margin and the background is plain.
    EXPECT_EQ(image.pixel(1, 1) & 0xffffff, 0xffffffu);

    // Text that is no DXF and an empty file give the same error, which names the file.
    for (const QByteArray& damaged : {QByteArray("kein DXF"), QByteArray()}) {
        const QString bad = test::MakeFile(dir.filePath("kaputt.dxf"), damaged);
        EXPECT_EQ(test::errorOf([&] { ReadDxfDrawing(bad); }),
                  QStringLiteral("Fehler beim Lesen der Datei \"%1\".").arg(bad));
    }
}

TEST(DxfDrawing, AReadStopsWhenCancelled)
{
    QTemporaryDir dir;
    const QString file = test::MakeDxf(dir.filePath("gross.dxf"), 5000);
    // The flag is already set when the read starts, so the result does not depend on timing. The
    // read ends early with a drawing marked as cancelled and not with an exception.
    auto cancel = std::make_shared<std::atomic<bool>>(true);
    const auto drawing = ReadDxfDrawing(file, {{}, cancel});
    EXPECT_TRUE(drawing->cancelled);
    EXPECT_LT(drawing->entityCount, 5000);
    // The same file read to its end: 5000 filler entities and the 7 others that MakeDxf writes.
    EXPECT_EQ(ReadDxfDrawing(file)->entityCount, 5000 + 7);
}

// A DXF file is a sequence of line pairs, a group code and its value. The shapes passed in must
// therefore be complete pairs ending in a line break, or everything after them is read out of
// step.
QByteArray dxfBlock(const QByteArray& name, const QByteArray& shapes)
{
    return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n" + shapes + "0\nENDBLK\n8\n0\n";
}

// Places the named block at (x, 0).
QByteArray dxfInsert(const QByteArray& name, double x = 0)
{
    return "0\nINSERT\n8\n0\n2\n" + name + "\n10\n" + QByteArray::number(x) + "\n20\n0\n";
}

// A vertical line from (x, 0) to (x, 1) in colour 3, green, which the tests look for in the
// painted picture.
QByteArray dxfLine(double x)
{
    const QByteArray at = QByteArray::number(x);
    return "0\nLINE\n8\n0\n62\n3\n10\n" + at + "\n20\n0\n11\n" + at + "\n21\n1\n";
}

QByteArray repeated(const QByteArray& part, int times)
{
    QByteArray all;
    for (int i = 0; i < times; ++i)
        all += part;
    return all;
}

TEST(DxfDrawing, BlocksInsertingThemselvesOrNestedWideAreDrawnAtOnce)
{
    QTemporaryDir dir;
    // Ten blocks, each inserting the next ten times: 10^9 lines when drawn in full.
    QByteArray wide;
    // Blocks W0 to W8 each insert their successor ten times and W9 holds a single line, which
    // makes nine multiplications by ten.
    for (int level = 0; level < 10; ++level) {
        const QByteArray next = "W" + QByteArray::number(level + 1);
        wide += dxfBlock("W" + QByteArray::number(level),
                         level == 9 ? dxfLine(0) : repeated(dxfInsert(next, level), 10));
    }
    struct Case {
        const char* name;
        QByteArray blocks;
        QByteArray model;
        // Inserts inside blocks that the reader must have cut off from their block to break a
        // circle.
        int droppedInserts;
    };
    // With A inserting itself four times, all four are cut. With A and B, the three inserts of B
    // in A stay and the three leading back to A are cut, so the drawing still shows both. The
    // lower-case "a" must find block A. The wide nesting has no circle, so nothing is cut and the
    // painting itself has to limit the work.
    const Case cases[] = {
        {"a block inserting itself", dxfBlock("A", dxfLine(0) + repeated(dxfInsert("A", 1), 4)), dxfInsert("A"), 4},
        {"two blocks inserting each other",
         dxfBlock("A", dxfLine(0) + repeated(dxfInsert("B", 1), 3)) + dxfBlock("B", dxfLine(2) + repeated(dxfInsert("a", 1), 3)),
         dxfInsert("A"), 3},
        {"wide nesting", wide, dxfInsert("W0"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto drawing = ReadDxfDrawing(test::MakeDxfText(dir.filePath("bloecke.dxf"), c.blocks, c.model));
        ASSERT_EQ(drawing->shapes.size(), 1u);
        EXPECT_GE(drawing->shapes.front().block, 0);  // the model's insert keeps its block
        int dropped = 0;
        for (const TDxfBlock& block : drawing->blocks) {
            for (const TDxfShape& shape : block.shapes)
                dropped += shape.kind == TDxfShape::Kind::Insert && shape.block < 0;
        }
        EXPECT_EQ(dropped, c.droppedInserts);
        TVectorView view;
        view.resize(200, 200);
        view.SetDrawing(drawing);
        // The time is taken around the painting alone, since that is where nested inserts would
        // multiply. Five seconds is generous for a few lines and far too short for 10^9.
        QElapsedTimer painting;
        painting.start();
        const QImage image = view.grab().toImage();
        EXPECT_LT(painting.elapsed(), 5000);
        EXPECT_TRUE(hasColour(image, qRgb(0, 255, 0)));  // the blocks' green lines are drawn
    }
}

TEST(DxfDrawing, CountsAndLinesTheFileCannotHoldAreRefusedBeforeReading)
{
    QTemporaryDir dir;
    // Two vertices, (0, 0) and (5, 5), shared by the entities whose announced counts are far
    // higher.
    const QByteArray vertices = "10\n0\n20\n0\n10\n5\n20\n5\n";
    // A spline of degree 1 over two control points, which needs 2 + 1 + 1 = 4 knots: 0, 0, 1, 1.
    const QByteArray spline = "70\n8\n71\n1\n10\n0\n20\n0\n10\n1\n20\n1\n40\n0\n40\n0\n40\n1\n40\n1\n";
    struct Case {
        const char* name;
        QByteArray entities;
    };
    // Each entity announces more than it holds. 1073741825 is 2^30 + 1, and four times that wraps
    // to 4 in 32 bits, so a buffer sized that way would be far too small; 400000000000 does not
    // fit an int at all. The text line has 1024 characters, one more than the line accepted below.
    const Case cases[] = {
        {"polyline vertices", "0\nLWPOLYLINE\n8\n0\n90\n5000000\n70\n0\n" + vertices},
        {"vertices overflowing dxflib's size", "0\nLWPOLYLINE\n8\n0\n90\n1073741825\n70\n0\n" + vertices},
        {"vertices beyond int", "0\nLWPOLYLINE\n8\n0\n90\n 400000000000\n70\n0\n" + vertices},
        {"spline knots", "0\nSPLINE\n8\n0\n72\n5000000\n73\n2\n74\n0\n" + spline},
        {"spline control points", "0\nSPLINE\n8\n0\n72\n4\n73\n5000000\n74\n0\n" + spline},
        {"spline fit points", "0\nSPLINE\n8\n0\n72\n4\n73\n2\n74\n5000000\n" + spline},
        {"leader vertices", "0\nLEADER\n8\n0\n76\n5000000\n" + vertices},
        {"a line longer than dxflib reads", "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n" + QByteArray(1024, 'x') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good line comes first, and still the whole file is refused: no part of the drawing is
        // returned.
        const QString file = test::MakeDxfText(dir.filePath("zahl.dxf"), {}, dxfLine(0) + c.entities);
        EXPECT_EQ(test::errorOf([&] { ReadDxfDrawing(file); }),
                  QStringLiteral("Fehler beim Lesen der Datei \"%1\".").arg(file));
    }
    // The same entities with counts they hold are read.
    const QString fine = test::MakeDxfText(dir.filePath("gut.dxf"), {},
                                           "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n" + vertices +
                                               "0\nSPLINE\n8\n0\n72\n4\n73\n2\n74\n0\n" + spline +
                                               "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n" +
                                               QByteArray(1023, 'x') + "\n");
    const auto drawing = ReadDxfDrawing(fine);
    ASSERT_EQ(drawing->shapes.size(), 3u);
    EXPECT_EQ(drawing->shapes[0].points.size(), 2);
    // Eight points for each of the two control points and one more for the end, 17 in all.
    EXPECT_EQ(drawing->shapes[1].points.size(), 2 * 8 + 1);  // a degree 1 spline over two points
    EXPECT_EQ(drawing->shapes[2].text.size(), 1023);
}

// A spline of the degree and number of control points, with clamped uniform knots.
QByteArray dxfSpline(int degree, int controlPoints)
{
    // The number of knots is the number of control points plus the degree plus one, and the header
    // must announce what the loops below write.
    QByteArray spline = "0\nSPLINE\n8\n0\n70\n8\n71\n" + QByteArray::number(degree) + "\n72\n" +
                        QByteArray::number(controlPoints + degree + 1) + "\n73\n" +
                        QByteArray::number(controlPoints) + "\n74\n0\n";
    const int inner = controlPoints - degree;
    // Clamping repeats the first and last knot so that the curve starts and ends on its outer
    // control points. Degree 3 with 4 control points gives 0, 0, 0, 0, 1, 1, 1, 1. The degree must
    // not exceed the number of control points, as std::clamp needs its lower limit to be the
    // smaller one.
    for (int i = 0; i < controlPoints + degree + 1; ++i)
        spline += "40\n" + QByteArray::number(std::clamp(i - degree, 0, inner)) + "\n";
    for (int i = 0; i < controlPoints; ++i)
        spline += "10\n" + QByteArray::number(i) + "\n20\n" + QByteArray::number(i % 2) + "\n";
    return spline;
}

TEST(DxfDrawing, SplinesAreBoundedInDegreeAndPointsAndStopWhenCancelled)
{
    QTemporaryDir dir;
    struct Case {
        int degree;
        int controlPoints;
        int points;
    };
    // Eight points per control point would give 160001 for the third case, but the limit leaves
    // 65537. The second case has as many points as it has control points, since they are taken
    // over unchanged.
    const Case cases[] = {
        {3, 4, 4 * 8 + 1},       // evaluated, eight points per control point
        {10000, 10001, 10001},   // too high a degree: the control polygon
        {3, 20000, 65536 + 1},   // the points of one spline are limited
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degree);
        const auto drawing = ReadDxfDrawing(test::MakeDxfText(dir.filePath("kurve.dxf"), {}, dxfSpline(c.degree, c.controlPoints)));
        ASSERT_EQ(drawing->shapes.size(), 1u);
        const QPolygonF& points = drawing->shapes.front().points;
        EXPECT_EQ(points.size(), c.points);
        EXPECT_EQ(points.front(), QPointF(0, 0));
        // The curve ends on the last control point, with y turned to point down. For 4 points that
        // is (3, -1); for 10001 the last index is even, so y is 0.
        EXPECT_EQ(points.back(), QPointF(c.controlPoints - 1, -((c.controlPoints - 1) % 2)));
    }
    // The only entity is a long spline: the cancel flag stops its evaluation.
    const QString file = test::MakeDxfText(dir.filePath("lang.dxf"), {}, dxfSpline(11, 20000));
    // With a single entity, a flag looked at just between entities would come too late. That no
    // shape is kept shows that the evaluation itself was stopped.
    const auto cancelled = ReadDxfDrawing(file, {{}, std::make_shared<std::atomic<bool>>(true)});
    EXPECT_TRUE(cancelled->cancelled);
    EXPECT_TRUE(cancelled->shapes.empty());
}

TEST_F(PreviewFrameTest, DxfDrawingsShowInTheVectorAndTheCadView)
{
    const QString dxf = test::MakeDxf(path("plan.dxf"));
    preview(dxf, pvtImage);
    EXPECT_EQ(frame->StatusInfo(), "Vektor-Viewer");
    EXPECT_TRUE(frame->VectorView()->isVisible());
    ASSERT_TRUE(frame->VectorView()->Drawing());
    // The drawing is visible all the same; shown() does not cover the vector view.
    EXPECT_TRUE(shown().isEmpty());

    // Installed before the preview starts, so that even a brief appearance of the bar is counted.
    ShowCounter bar(frame->ProgressBarLoad());
    preview(dxf);  // ".dxf" is a CAD file
    EXPECT_EQ(frame->CurrPreviewType(), pvtCAD);
    EXPECT_EQ(frame->StatusInfo(), "CAD-Viewer");
    ASSERT_TRUE(frame->CadView());
    EXPECT_TRUE(frame->CadView()->isVisible());
    EXPECT_TRUE(frame->CadView()->Drawing());
    EXPECT_FALSE(frame->VectorView()->isVisible());
    EXPECT_EQ(bar.shows, 0);  // a quick load never shows the bar
    EXPECT_FALSE(frame->CancelLoadRequested());

    // The bar sits at half the height, a third in and a third wide; a left click stops the read.
    frame->resize(600, 400);
    // In a frame of 600 x 400 the left edge is 600 / 3 = 200 and the top 400 / 2 = 200.
    EXPECT_EQ(frame->ProgressBarLoad()->geometry().topLeft(), QPoint(200, 200));
    EXPECT_EQ(frame->ProgressBarLoad()->width(), 200);
    EXPECT_EQ(frame->ProgressBarLoad()->height(), 12);
    QTest::mousePress(frame->ProgressBarLoad(), Qt::RightButton);
    // A right click must leave the read alone; just the left button asks for the stop.
    EXPECT_FALSE(frame->CancelLoadRequested());
    QTest::mousePress(frame->ProgressBarLoad(), Qt::LeftButton);
    EXPECT_TRUE(frame->CancelLoadRequested());
}

TEST_F(PreviewFrameTest, ASlowReadShowsTheBarAfterItsDelayAndStopsOnAClickOrWhenThePreviewMovesOn)
{
    // Large enough for the read to outlast the delay before the bar appears; on a faster machine
    // the number may have to grow.
    constexpr int kFiller = 150000;
    const QString dxf = test::MakeDxf(path("gross.dxf"), kFiller);
    QElapsedTimer since;
    // Started before DoPreview, so the time measured can only be longer than the bar's own delay.
    since.start();
    frame->DoPreview(dxf, pvtCAD, dctFile, true, {});
    QProgressBar* bar = frame->ProgressBarLoad();
    // settle() would wait until the read is over. This loop stops as soon as the bar is visible,
    // and also when the read ends or 30 seconds have passed.
    while (frame->IsBusy() && !bar->isVisible() && since.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(bar->isVisible()) << "read in " << since.elapsed() << " ms";
    EXPECT_GE(since.elapsed(), 700);
    // Below 100 the read is still under way, so the click that follows has something to stop.
    EXPECT_LT(bar->value(), 100);
    QTest::mousePress(bar, Qt::LeftButton);
    settle();
    EXPECT_FALSE(bar->isVisible());
    ASSERT_TRUE(frame->CadView()->Drawing());
    EXPECT_TRUE(frame->CadView()->Drawing()->cancelled);  // the part read is shown
    EXPECT_LT(frame->CadView()->Drawing()->entityCount, kFiller);
    EXPECT_TRUE(frame->CadView()->isVisible());

    // Another preview stops the read under way: the pool is free long before a whole read.
    for (TPreviewType type : {pvtCAD, pvtImage}) {
        SCOPED_TRACE(type);
        frame->DoPreview(dxf, type, dctFile, true, {});
        frame->ClearPreview();
        QElapsedTimer stopping;
        stopping.start();
        QThreadPool::globalInstance()->waitForDone();
        // The bar appeared after at least 700 ms of the same read, so a pool that is free within
        // 500 ms cannot have read the file to its end.
        EXPECT_LT(stopping.elapsed(), 500);
    }
}

TEST_F(PreviewFrameTest, CadFilesThatCannotBeReadShowTheErrorWithItsHelpLink)
{
    const QString dwg = test::MakeFile(path("plan.dwg"), "AC1015");
    const QString upperDwg = test::MakeFile(path("PLAN2.DWG"), "AC1015");
    const QString damaged = test::MakeFile(path("kaputt.dxf"), "kein DXF");
    const QString upperDamaged = test::MakeFile(path("plan.DXF"), "0\nSECTION\n");
    struct Case {
        QString file;
        TPreviewType type;
        QString message;
    };
    // Unlike the image kind, which ends in the icon for a damaged drawing, the CAD kind shows the
    // reason as a help link. The last case leaves the choice to the frame and gets the same
    // result, for an extension in capitals too.
    const Case cases[] = {
        {dwg, pvtCAD, QStringLiteral("Format \".dwg\" wird nicht unterstützt.")},
        {upperDwg, pvtCAD, QStringLiteral("Format \".DWG\" wird nicht unterstützt.")},  // as the name has it
        {damaged, pvtCAD, QStringLiteral("Fehler beim Lesen der Datei \"%1\".").arg(damaged)},
        {upperDamaged, pvtAuto, QStringLiteral("Fehler beim Lesen der Datei \"%1\".").arg(upperDamaged)},
    };
    for (const auto& [file, type, message] : cases) {
        SCOPED_TRACE(file.toStdString());
        preview(file, type);
        EXPECT_EQ(frame->CurrPreviewType(), pvtCAD);
        EXPECT_EQ(frame->StatusInfo(), "CAD-Viewer");
        EXPECT_EQ(shown(), QStringList{"LabelError"});  // no icon
        EXPECT_EQ(frame->LabelError()->text(), message);
        EXPECT_EQ(frame->LabelError()->toolTip(), "Hilfe");
    }
    preview(path("fehlt.dxf"), pvtCAD);
    // A file that does not exist gives no CAD error: the search for the file comes before the
    // choice of a viewer.
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(PreviewFrameTest, WebPagesShowWithoutScriptsAndLoadNothingFromTheNetwork)
{
    test::LocalHttpServer server;
    server.route("/bild.png", 200, "PNG", "image/png");
    const QByteArray remoteImage = server.url("/bild.png").toUtf8();
    test::MakePng(path("lokal.png"), {8, 8});
    // The script would add its text if it ran. One picture lies beside the page, the other is on
    // the server.
    const QString page = test::MakeFile(
        path("seite.html"),
        "<html><body><p>Rechnung Mai</p><script>document.write('SKRIPT LIEF')</script>"
        "<img src=\"lokal.png\"><img src=\"" + remoteImage + "\"></body></html>");
    preview(page);
    EXPECT_EQ(frame->CurrPreviewType(), pvtHtml);
    EXPECT_EQ(frame->StatusInfo(), "HTML-Viewer");
    ASSERT_TRUE(frame->HtmlView());
    EXPECT_TRUE(frame->HtmlView()->isVisible());
    const QString text = frame->HtmlView()->toPlainText();
    EXPECT_TRUE(text.contains("Rechnung Mai"));
    EXPECT_FALSE(text.contains("SKRIPT LIEF"));
    // The list holds just the remote picture; the local one was not refused.
    EXPECT_EQ(frame->HtmlView()->RefusedResources(), QList<QUrl>{QUrl(QString::fromUtf8(remoteImage))});
    // Gives a request that might have been started the chance to reach the server before the
    // server is asked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());

    // A web archive shows its HTML part with its own pictures.
    const QString mht = test::MakeFile(
        path("archiv.mht"),
        "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"GRENZE\"\r\n\r\n"
        "--GRENZE\r\nContent-Type: text/html; charset=utf-8\r\nContent-Location: http://example.org/seite.html\r\n\r\n"
        "<html><body><p>Gespeicherte Seite \xc3\xa4</p><img src=\"logo.png\"><img src=\"cid:bild1\"></body></html>\r\n"
        "--GRENZE\r\nContent-Type: image/png\r\nContent-Location: http://example.org/logo.png\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\niVBORw0KGgo=\r\n"
        "--GRENZE\r\nContent-Type: image/png\r\nContent-ID: <bild1>\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\niVBORw0KGgo=\r\n"
        "--GRENZE--\r\n");
    preview(mht, pvtHtml);
    EXPECT_EQ(frame->StatusInfo(), "HTML-Viewer");
    EXPECT_TRUE(frame->HtmlView()->toPlainText().contains(QString::fromUtf8("Gespeicherte Seite ä")));
    EXPECT_TRUE(frame->HtmlView()->RefusedResources().isEmpty());

    const QString txt = test::MakeFile(path("notiz.txt"), "<b>kein HTML</b>");
    preview(txt, pvtHtml);
    // The text file keeps its tags in the output, so it was not read as HTML although the HTML
    // kind was asked for.
    EXPECT_EQ(frame->HtmlView()->toPlainText(), "<b>kein HTML</b>");

    preview(pdf, pvtHtml);  // a PDF goes to the PDF viewer
    EXPECT_EQ(frame->StatusInfo(), "Express PDF-Viewer");
    EXPECT_EQ(shown(), QStringList{"ContainerPDF"});
    EXPECT_FALSE(frame->HtmlView()->isVisible());

    const QString damaged = test::MakeFile(path("kaputt.mhtml"), "");
    preview(damaged, pvtHtml);
    // An empty archive has no HTML part to show and ends in the icon.
    EXPECT_EQ(frame->StatusInfo(), "Symbol");
}

// Whether the page's view holds the resource's content.
bool resourceLoaded(THtmlPreview* view, const QUrl& name)
{
    // The document may hold a picture as an image, a pixmap or raw bytes, and each has its own
    // sign of being empty. A resource that is not there gives an invalid value, which ends as an
    // empty byte array and so as false.
    const QVariant value = view->document()->resource(QTextDocument::ImageResource, name);
    if (value.userType() == QMetaType::QImage)
        return !value.value<QImage>().isNull();
    if (value.userType() == QMetaType::QPixmap)
        return !value.value<QPixmap>().isNull();
    return !value.toByteArray().isEmpty();
}

TEST_F(PreviewFrameTest, APageShowsOnlyRegularFilesOfItsFolderAndAWebPageNoFileAtAll)
{
    QDir(dir.path()).mkpath("seite/unter");
    test::MakePng(path("seite/bild.png"), {8, 8});
    test::MakePng(path("seite/unter/tief.png"), {8, 8});
    const QString outside = test::MakePng(path("aussen.png"), {8, 8});
    const QString fifo = path("seite/rohr.png");
    // Opening a named pipe for reading blocks until someone writes to it. If the page's pictures
    // were opened without checking the kind of file, the preview would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray fifoUrl = QUrl::fromLocalFile(fifo).toEncoded();
    const QByteArray outsideUrl = QUrl::fromLocalFile(outside).toEncoded();
    const QString page = test::MakeFile(path("seite/seite.html"),
                                        "<html><body><p>Plan</p><img src=\"bild.png\"><img src=\"unter/tief.png\">"
                                        "<img src=\"../aussen.png\"><img src=\"" + fifoUrl + "\"></body></html>");
    QElapsedTimer showing;
    showing.start();
    preview(page);
    // The limit turns a blocked read into a failure that can be read from the log, provided the
    // preview returns at all.
    EXPECT_LT(showing.elapsed(), 5000);  // the pipe is never opened
    THtmlPreview* view = frame->HtmlView();
    ASSERT_TRUE(view);
    // Relative picture names are resolved against the page's own address, so the same is done here
    // to find them in the document.
    const QUrl base = QUrl::fromLocalFile(page);
    EXPECT_TRUE(resourceLoaded(view, base.resolved(QUrl("bild.png"))));
    EXPECT_TRUE(resourceLoaded(view, base.resolved(QUrl("unter/tief.png"))));
    EXPECT_FALSE(resourceLoaded(view, QUrl::fromLocalFile(outside)));
    // The refused addresses are listed in the order of the page: first the file one folder up,
    // then the pipe, although the pipe lies in the page's own folder.
    EXPECT_EQ(QUrl::toStringList(view->RefusedResources()),
              QUrl::toStringList({QUrl::fromLocalFile(outside), QUrl::fromLocalFile(fifo)}));

    // A fetched page and a web archive name local files: none is loaded.
    test::LocalHttpServer server;
    // Names a picture that really exists, so it is missing from the page because it was refused
    // and not because it could not be found.
    server.route("/seite", 200, "<html><body><p>Angebot</p><img src=\"" + outsideUrl + "\"></body></html>", "text/html");
    const QString mht = test::MakeFile(
        path("archiv.mht"),
        "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"GRENZE\"\r\n\r\n"
        "--GRENZE\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
        "<html><body><p>Gespeichert</p><img src=\"" + outsideUrl + "\"></body></html>\r\n--GRENZE--\r\n");
    struct Case {
        QString file;
        TDocType docType;
        const char* text;
    };
    // Neither page has a folder of its own whose files it could claim, so even an existing local
    // file has to appear among the refused ones.
    const Case cases[] = {{server.url("/seite"), dctUrl, "Angebot"}, {mht, dctFile, "Gespeichert"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        preview(c.file, pvtHtml, c.docType);
        ASSERT_TRUE(view->toPlainText().contains(c.text));
        EXPECT_FALSE(resourceLoaded(view, QUrl::fromLocalFile(outside)));
        EXPECT_EQ(QUrl::toStringList(view->RefusedResources()), QStringList{QUrl::fromLocalFile(outside).toString()});
    }
}

TEST_F(PreviewFrameTest, AnotherFileUnderTheHtmlKindShowsItsShortenedName)
{
    // With 120 letters the name is wider than the frame of 600 pixels, which forces the
    // shortening.
    const QString doc = test::MakeFile(path(QByteArray(120, 'a').append(".doc").constData()), "Word");
    const QString docx = test::MakeFile(path(QByteArray(120, 'b').append(".docx").constData()), "Word");
    const QString png = test::MakePng(path("bild.png"), {40, 20});
    struct Case {
        QString file;
        TPreviewType type;
        TDocType docType;
        const char* extension;
    };
    const Case cases[] = {{doc, pvtHtml, dctFile, ".doc"}, {docx, pvtAuto, dctUrl, ".docx"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        preview(png);  // the status of another viewer is not kept
        ASSERT_EQ(frame->StatusInfo(), "Grafik-Viewer");
        preview(c.file, c.type, c.docType);
        EXPECT_EQ(frame->CurrPreviewType(), pvtHtml);
        EXPECT_EQ(frame->StatusInfo(), "HTML-Viewer");
        EXPECT_EQ(shown(), QStringList{"LabelError"});  // no icon
        const QString text = frame->LabelError()->text();
        // Less than width + 1 means at most the full width.
        EXPECT_LT(QFontMetrics(frame->LabelError()->font()).horizontalAdvance(text), frame->width() + 1);
        EXPECT_TRUE(text.endsWith(c.extension));
        // The ellipsis stands before the extension, so the kind of file can still be read from the
        // shortened name.
        EXPECT_TRUE(text.contains(QChar(0x2026)));
        EXPECT_FALSE(frame->LabelError()->font().underline());
    }
}

TEST_F(PreviewFrameTest, AWebAddressIsFetchedOnceAsItsOwnContent)
{
    test::LocalHttpServer server;
    server.route("/bild.png", 200, "PNG", "image/png");
    // The byte e4 is an ä in ISO 8859-1 and not valid on its own in UTF-8, so the text comes out
    // right only if the charset of the header is used.
    server.route("/seite", 200,
                 "<html><body><p>Angebot \xe4</p><img src=\"/bild.png\"><script>x()</script></body></html>",
                 "text/html; charset=iso-8859-1");
    const QString address = server.url("/seite");
    preview(address, pvtAuto, dctUrl);
    EXPECT_EQ(frame->CurrPreviewType(), pvtHtml);
    EXPECT_EQ(frame->StatusInfo(), "HTML-Viewer");
    ASSERT_TRUE(frame->HtmlView());
    EXPECT_TRUE(frame->HtmlView()->toPlainText().contains(QString::fromUtf8("Angebot ä")));
    QCoreApplication::processEvents();
    // A single request: the page is not fetched a second time for display, and its picture is not
    // fetched at all.
    ASSERT_EQ(server.received().size(), 1);
    EXPECT_EQ(server.received().front().path, "/seite");
    EXPECT_EQ(frame->HtmlView()->RefusedResources().size(), 1);

    preview(server.url("/fehlt"), pvtAuto, dctUrl);
    EXPECT_EQ(frame->StatusInfo(), "nicht gefunden");  // the icon fallback of an address

    // Another kind of content, or a page larger than a web page may be, is not shown.
    server.route("/plan.pdf", 200, "%PDF-1.4 Vertrag", "application/pdf");
    // A body of more than five megabytes, with the right content type, so that its size is the
    // reason for the refusal.
    server.route("/gross", 200, "<html><body>" + QByteArray(5 * 1024 * 1024, 'x') + "</body></html>", "text/html");
    for (const char* page : {"/plan.pdf", "/gross"}) {
        SCOPED_TRACE(page);
        preview(server.url(QString::fromUtf8(page)), pvtAuto, dctUrl);
        EXPECT_EQ(frame->StatusInfo(), "nicht gefunden");
        // The view still exists from the first address and must be hidden, or it would go on
        // showing the earlier page.
        EXPECT_FALSE(frame->HtmlView()->isVisible());
    }
    // Plain text is shown as such.
    server.route("/notiz", 200, "<b>kein HTML</b>", "text/plain; charset=utf-8");
    preview(server.url("/notiz"), pvtAuto, dctUrl);
    EXPECT_EQ(frame->StatusInfo(), "HTML-Viewer");
    EXPECT_EQ(frame->HtmlView()->toPlainText(), "<b>kein HTML</b>");
}

TEST_F(PreviewFrameTest, TheShellPreviewNamesWhetherItShowedAPicture)
{
    const QString png = test::MakePng(path("bild.png"), {40, 20});
    const QString unknown = test::MakeFile(path("notiz.xyz"), "kein Bild");
    // The digit in the status tells the outcome: 0 with a picture and 1 without. In the second
    // case the image view stays empty and gets no file icon.
    preview(png, pvtJFP);
    EXPECT_EQ(frame->StatusInfo(), "Thumbnail (JFP 0)");
    EXPECT_FALSE(frame->ImageView()->Image().isNull());
    preview(unknown, pvtJFP);
    EXPECT_EQ(frame->StatusInfo(), "Thumbnail (JFP 1)");
    EXPECT_TRUE(frame->ImageView()->Image().isNull());
}

TEST_F(PreviewFrameTest, AReportPageNeedsItsReaderAndCannotBeDrawn)
{
    test::RestoreInstallPoints points{"WorkFolder"};
    const QString qrp = test::MakeFile(path("bericht.QRP"), "QRP");
    struct Case {
        const char* name;
        QrpPageReader reader;
        const char* status;
        bool icon;
    };
    // A reader that is absent or returns 0 has no page to offer, and the view stays empty. A
    // returned page that cannot be drawn and a reader that throws both end in the icon. The
    // damaged case needs its "-> int", since a lambda that just throws would otherwise return
    // void.
    const Case cases[] = {
        {"no reader", {}, "Grafik-Viewer", false},
        {"no page", [](const QString&, int, QBuffer*) { return 0; }, "Grafik-Viewer", false},
        {"a page", [](const QString&, int page, QBuffer* stream) {
             stream->write(QByteArray(64, '\1'));
             return page;
         }, "Symbol", true},
        {"damaged", [](const QString&, int, QBuffer*) -> int { throw EZeError("Invalid QRP header size"); },
         "Symbol", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QrpPageReader previous = InstallQrpPageReader(c.reader);
        preview(qrp);
        // Put back before the checks, so that the reader of one case is not left installed for the
        // next.
        InstallQrpPageReader(previous);
        EXPECT_EQ(frame->StatusInfo(), c.status);
        EXPECT_EQ(shown(), QStringList{"ContainerImageEx"});
        EXPECT_EQ(frame->ImageView()->Image().isNull(), !c.icon);
        // No temporary page file may remain, not even after the reader has thrown.
        EXPECT_TRUE(QDir(GetProgramTempDir()).entryList({"preview*.wmf"}).isEmpty());
    }
}

}  // namespace
}  // namespace zv
