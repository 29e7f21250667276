/*
 * Checks PdfPageView first through the static ScaleFor and then as a shown widget fed with
 * generated PDFs. The fixture loads a document with PdfDocument::Load and the tests hand it to the
 * view through SetContent. Page sizes, search hits and the first shown page come in later, so the
 * tests poll with qWaitFor or watch signals rather than read at once. TearDown clears the view and
 * then drains the thread pool, before view and folder are destroyed.
 */
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QWheelEvent>

#include "forms/pdf_document.h"
#include "forms/pdf_page_view.h"
#include "tests/forms/preview_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

const QSizeF kA4(595, 842);

TEST(PdfPageView, ScaleFollowsTheZoom)
{
    using Zoom = PdfPageView::Zoom;
    struct Case {
        const char* name;
        Zoom zoom;
        QSize area;
        int pages;
        double expected;
    };
    // The expected values take 12 pixels off the area, so 600 leaves 588, and 14 more for a scroll
    // bar when the pages are higher than the area. Whole pages at 300 x 1000: three pages of 842 *
    // 274 / 595 = 388 pixels need 1163, so the bar counts; at 3000 they fit and the full 288 is
    // used.
    const Case cases[] = {
        {"page width, one page that fits", Zoom::PageWidth, {600, 1000}, 1, 588.0 / 595},
        {"page width, pages below each other", Zoom::PageWidth, {600, 1000}, 3, (588.0 - 14) / 595},
        {"whole page", Zoom::WholePages, {600, 400}, 1, 388.0 / 842},
        {"whole pages, narrow", Zoom::WholePages, {300, 1000}, 3, (288.0 - 14) / 595},
        {"whole pages, narrow and high", Zoom::WholePages, {300, 3000}, 3, 288.0 / 595},
        {"factor 150", Zoom::None, {600, 400}, 3, 1.5 * 96 / 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfPageView::ZoomInput input;
        input.zoom = c.zoom;
        // Set for each case, though just Zoom::None uses it: 1.5 * 96 / 72 gives 2 pixels per
        // point.
        input.factor = 150;
        input.area = c.area;
        input.scrollBarExtent = 14;
        input.screenDpi = 96;
        EXPECT_NEAR(PdfPageView::ScaleFor(input, QList<QSizeF>(c.pages, kA4)), c.expected, 1e-9);
    }
}

class PdfPageViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        view.resize(500, 700);
        view.show();
    }
    void TearDown() override
    {
        view.Clear();
        QThreadPool::globalInstance()->waitForDone();
    }

    std::shared_ptr<PdfDocument> load(const QString& file)
    {
        PdfDocument::LoadResult result;
        std::shared_ptr<PdfDocument> document = PdfDocument::Load(file, {}, result);
        EXPECT_EQ(result, PdfDocument::LoadResult::Loaded);
        return document;
    }

    // Declared before the view, so the folder is removed after the view is gone.
    QTemporaryDir dir;
    PdfPageView view;
};

TEST_F(PdfPageViewTest, PagesOfOtherSizesAreLaidOutOnceTheirSizesAreRead)
{
    const QSizeF a3Landscape(1191, 842);
    const auto document = load(test::MakePdf(dir.filePath(QStringLiteral("gemischt.pdf")), {"Eins", "Zwei"}, {},
                                             {kA4, a3Landscape}));
    view.SetZoom(PdfPageView::Zoom::None);
    QSignalSpy shown(&view, &PdfPageView::PageShown);
    // Both pages are announced as A4 although the second is 1191 points wide. The layout starts
    // with equal widths and is corrected once the real sizes are read.
    view.SetContent({document, {kA4, kA4}, false, {}, 0.0});
    const double scale = view.Scale();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.PageRect(1).width() > view.PageRect(0).width(); }, 5000));
    EXPECT_NEAR(view.PageRect(1).width(), a3Landscape.width() * scale, 1.0);
    EXPECT_NEAR(view.PageRect(1).height(), a3Landscape.height() * scale, 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
    EXPECT_EQ(shown.first().first().toInt(), 0);
}

TEST_F(PdfPageViewTest, FindGoesFromPlaceToPlaceRoundTheEnd)
{
    const auto document =
        load(test::MakePdf(dir.filePath(QStringLiteral("drei.pdf")), {"Vertrag eins", "nichts", "Vertrag zwei Vertrag"}));
    view.SetContent({document, QList<QSizeF>(3, kA4), true, {}, 0.0});
    // Waits until the match differs from the one before, so it suits only searches that move. The
    // failing search below waits for the beep instead.
    const auto find = [&](bool backwards) {
        const PdfPageRect before = view.FindMatch();
        view.FindText(QStringLiteral("vertrag"), backwards);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !(view.FindMatch() == before); }, 5000));
        return view.FindMatch();
    };
    const PdfPageRect first = find(false);
    EXPECT_EQ(first.page, 0);
    const PdfPageRect second = find(false);
    EXPECT_EQ(second.page, 2);
    const PdfPageRect third = find(false);
    EXPECT_EQ(third.page, 2);
    EXPECT_GT(third.rect.left(), second.rect.left());
    EXPECT_EQ(find(false), first);  // round the end
    EXPECT_EQ(find(true), third);
    EXPECT_GT(view.verticalScrollBar()->value(), 0);  // the place found is scrolled into view
    test::ScriptedSeams ui;
    view.FindText(QStringLiteral("Rechnung"), false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui.beeps() == 1; }, 5000));  // not in the document
    EXPECT_EQ(view.FindMatch(), third);

    // With Never, ShowFindPanel opens nothing and the match is reset; with Manual, Ctrl+F opens
    // the panel and Escape closes it.
    view.SetFindPanelDisplay(PdfPageView::FindPanelDisplay::Never);
    view.ShowFindPanel();
    EXPECT_FALSE(view.FindPanelVisible());
    EXPECT_EQ(view.FindMatch(), PdfPageRect{});  // closing clears the search
    view.SetFindPanelDisplay(PdfPageView::FindPanelDisplay::Manual);
    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(view.FindPanelVisible());
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.FindPanelVisible());
}

TEST_F(PdfPageViewTest, CtrlAndTheWheelChooseAFactorOfTheUsersOwn)
{
    view.SetContent({load(test::MakePdf(dir.filePath(QStringLiteral("eins.pdf")), {"Eins"})), {kA4}, true, {}, 0.0});
    view.SetZoomFactor(100);
    QSignalSpy chosen(&view, &PdfPageView::UserZoomChanged);
    // A delta of 240 is two notches of 120, ten percent each: 100 becomes 120, with one signal for
    // the whole event.
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, 240), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &event);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(view.CurrentZoom(), PdfPageView::Zoom::None);
    EXPECT_EQ(view.ZoomFactor(), 120);
}

}  // namespace
}  // namespace zv
