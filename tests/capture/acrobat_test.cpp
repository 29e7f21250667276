#include "capture/pdf/acrobat.h"

#include <cstdlib>
#include <deque>
#include <map>
#include <memory>

#include <QFileInfo>
#include <QUrl>

#include "foundation/addresses.h"
#include "foundation/files/file_contents.h"
#include "foundation/ze_error.h"
#include "tests/capture/placed_text_pdf.h"
#include "tests/capture/text_support.h"
#include "tests/support/error_message.h"
#include "tests/support/fake_automation.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

using test::FakeAutomationObject;

const QString kNotAvailable = QStringLiteral("Acrobat ist auf diesem System nicht verfügbar.");

TRect lrbt(int left, int right, int bottom, int top)
{
    return TRect{left, top, right, bottom};
}

// Acrobat's objects for the text of a rectangle: a document of five pages of 200 x 300 points
// whose text selection holds two pieces.
struct TextObjects {
    TextObjects()
    {
        document->On(QStringLiteral("Open"), [this](const QVariantList&) { return opens; });
        document->OnValue(QStringLiteral("GetNumPages"), 5);
        document->On(QStringLiteral("AcquirePage"), [this](const QVariantList&) { return AutomationVariant(page); });
        page->On(QStringLiteral("GetSize"), [this](const QVariantList&) { return AutomationVariant(size); });
        size->OnValue(QStringLiteral("X"), 200);
        size->OnValue(QStringLiteral("Y"), 300);
        document->On(QStringLiteral("CreateTextSelect"), [this](const QVariantList&) {
            return selects ? AutomationVariant(selection) : QVariant();
        });
        selection->OnValue(QStringLiteral("GetNumText"), 2);
        selection->On(QStringLiteral("GetText"), [](const QVariantList& args) {
            return args.at(0).toInt() == 0 ? QStringLiteral(" Summe") : QStringLiteral(" 10 EUR ");
        });
    }

    TAutomationObject make(const QString& programId)
    {
        made << programId;
        if (programId == QLatin1String("AcroExch.App"))
            return app;
        if (programId == QLatin1String("AcroExch.PDDoc"))
            return document;
        if (programId == QLatin1String("AcroExch.Rect"))
            return rect;
        return nullptr;
    }

    bool opens = true;
    bool selects = true;
    QStringList made;
    std::shared_ptr<FakeAutomationObject> app = std::make_shared<FakeAutomationObject>(QStringLiteral("App"));
    std::shared_ptr<FakeAutomationObject> document = std::make_shared<FakeAutomationObject>(QStringLiteral("Doc"));
    std::shared_ptr<FakeAutomationObject> rect = std::make_shared<FakeAutomationObject>(QStringLiteral("Rect"));
    std::shared_ptr<FakeAutomationObject> page = std::make_shared<FakeAutomationObject>(QStringLiteral("Page"));
    std::shared_ptr<FakeAutomationObject> size = std::make_shared<FakeAutomationObject>(QStringLiteral("Size"));
    std::shared_ptr<FakeAutomationObject> selection = std::make_shared<FakeAutomationObject>(QStringLiteral("Sel"));
};

class AcrobatTest : public test::TextTest {
protected:
    test::RestoreInstallPoints points{"DesktopUrlOpener"};
};

// The page counted from the end, the unit converted against the page size Acrobat gives (the
// page untouched for points), the selection's pieces joined as they are; nothing for a page the
// document lacks, a file Acrobat cannot open or an empty selection.
TEST_F(AcrobatTest, TextFromRectThroughTheTextSelection)
{
    const struct {
        const char* name;
        int page;
        TRect rect;
        int relative;
        bool opens;
        bool selects;
        QString text;
        QStringList documentLog;
        TRect selected;  // the rectangle object's edges
    } cases[] = {
        {"page -1 in points", -1, lrbt(10, 100, 20, 200), kRectPoints, true, true, " Summe 10 EUR ",
         {"call Doc.Open(a.pdf)", "call Doc.GetNumPages()", "call Doc.CreateTextSelect(4, <object>)"},
         lrbt(10, 100, 20, 200)},
        {"percent", 2, lrbt(10, 50, 0, 25), kRectPercent, true, true, " Summe 10 EUR ",
         {"call Doc.Open(a.pdf)", "call Doc.GetNumPages()", "call Doc.AcquirePage(1)",
          "call Doc.CreateTextSelect(1, <object>)"},
         lrbt(20, 100, 0, 75)},
        {"no selection", 5, lrbt(1, 2, 3, 4), 1, true, false, "",
         {"call Doc.Open(a.pdf)", "call Doc.GetNumPages()", "call Doc.AcquirePage(4)",
          "call Doc.CreateTextSelect(4, <object>)"},
         lrbt(1, 2, 3, 4)},
        {"page 6 of five", 6, lrbt(1, 2, 3, 4), kRectPoints, true, true, "",
         {"call Doc.Open(a.pdf)", "call Doc.GetNumPages()"}, {}},
        {"page -6 of five", -6, lrbt(1, 2, 3, 4), kRectPoints, true, true, "",
         {"call Doc.Open(a.pdf)", "call Doc.GetNumPages()"}, {}},
        {"not opened", 1, lrbt(1, 2, 3, 4), kRectPercent, false, true, "", {"call Doc.Open(a.pdf)"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextObjects acrobat;
        acrobat.opens = c.opens;
        acrobat.selects = c.selects;
        const test::ScopedAutomationFactory factory([&acrobat](const QString& id) { return acrobat.make(id); });
        EXPECT_EQ(AcroTextFromRect(QStringLiteral("a.pdf"), c.page, c.rect, c.relative, false), c.text);
        EXPECT_EQ(acrobat.made, (QStringList{"AcroExch.App", "AcroExch.PDDoc", "AcroExch.Rect"}));
        EXPECT_EQ(acrobat.document->log(), c.documentLog);
        EXPECT_TRUE(acrobat.app->log().isEmpty());
        const TRect selected{acrobat.rect->property(QStringLiteral("Left")).toInt(),
                             acrobat.rect->property(QStringLiteral("Top")).toInt(),
                             acrobat.rect->property(QStringLiteral("Right")).toInt(),
                             acrobat.rect->property(QStringLiteral("Bottom")).toInt()};
        EXPECT_EQ(selected, c.selected);
    }
}

// The macro command reads its parameters as the one of the PDF routines does; the check display
// shows the page Acrobat read with the rectangle converted to points against the size Acrobat
// gave; for a file it could not open, the page and the rectangle's numbers as given.
TEST_F(AcrobatTest, ParametersAndCheckDisplay)
{
    const QString pdf = path(QStringLiteral("fuenf.pdf"));
    std::vector<test::PlacedTextPage> pages(5);
    pages[1].texts = {{120, 150, QStringLiteral("Zwei")}};
    pages[4].texts = {{120, 150, QStringLiteral("Fuenf")}};
    test::writePlacedTextPdf(pdf, pages);
    std::vector<test::OpenedPdf> opened;
    InstallDesktopUrlOpener([&opened](const QUrl& url) {
        opened.push_back(test::readOpenedPdf(url.toLocalFile()));
        return QFileInfo::exists(url.toLocalFile());
    });
    const struct {
        bool opens;
        const char* page;
        QString text;
        const char* shownPage;  // its word
        QRect red;              // the outline at 72 dpi from the top left corner
    } cases[] = {
        {true, "-1", QStringLiteral(" Summe 10 EUR "), "Fuenf", QRect(QPoint(20, 225), QPoint(100, 270))},
        {false, "2", QString(), "Zwei", QRect(QPoint(10, 275), QPoint(50, 290))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opens);
        TextObjects acrobat;
        acrobat.opens = c.opens;
        const test::ScopedAutomationFactory factory([&acrobat](const QString& id) { return acrobat.make(id); });
        ui.answer(mrOk);
        opened.clear();
        const QString text = AcroTextFromRectParams(
            {"acroexchgettextfromrect", pdf, c.page, "10", "50", "10", "25", "1", "summe", "Total", "1"});
        EXPECT_EQ(text, c.text);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].fileName, work() + QStringLiteral("PdfGetTextFromRect.pdf"));
        EXPECT_EQ(opened[0].pages, 1);
        EXPECT_EQ(opened[0].text, QString::fromLatin1(c.shownPage));
        EXPECT_LE(std::abs(opened[0].red.left() - c.red.left()), 1) << opened[0].red.left();
        EXPECT_LE(std::abs(opened[0].red.right() - c.red.right()), 1) << opened[0].red.right();
        EXPECT_LE(std::abs(opened[0].red.top() - c.red.top()), 1) << opened[0].red.top();
        EXPECT_LE(std::abs(opened[0].red.bottom() - c.red.bottom()), 1) << opened[0].red.bottom();
        EXPECT_EQ(ui.dialogs().back().expandedText, text);
        EXPECT_TRUE(workLeftovers().isEmpty());
    }
    TextObjects acrobat;
    const test::ScopedAutomationFactory factory([&acrobat](const QString& id) { return acrobat.make(id); });
    EXPECT_EQ(AcroTextFromRectParams({"acroexchgettextfromrect", pdf, "3", "0", "50", "0", "25", "1", "summe", "Total"}),
              QStringLiteral(" Total 10 EUR "));
    EXPECT_EQ(ui.dialogs().size(), 2u);
}

// Acrobat's documents for a merge: the target counts the pages inserted into it and saves the
// names of the files they came from; each source answers with the pages of its file.
struct MergeObjects {
    MergeObjects()
    {
        target->OnValue(QStringLiteral("Create"), true);
        target->On(QStringLiteral("GetNumPages"), [this](const QVariantList&) { return pages; });
        target->On(QStringLiteral("InsertPages"), [this](const QVariantList& args) {
            if (insertError)
                throw EZeError(QStringLiteral("InsertPages: Zugriff verweigert"));
            pages += args.at(3).toInt();
            inserted << current;
            return true;
        });
        target->On(QStringLiteral("Save"), [this](const QVariantList& args) {
            WriteAnsiStringToFile(inserted.join(u',').toUtf8(), args.at(1).toString(), true);
            return saves;
        });
        source->On(QStringLiteral("Open"), [this](const QVariantList& args) {
            current = QFileInfo(args.at(0).toString()).fileName();
            return current != refused;
        });
        source->On(QStringLiteral("GetNumPages"), [this](const QVariantList&) { return sourcePages.at(current); });
    }

    TAutomationObject make(const QString& programId)
    {
        if (programId != QLatin1String("AcroExch.PDDoc") || documents.empty())
            return nullptr;
        TAutomationObject next = documents.front();
        documents.pop_front();
        return next;
    }

    int pages = 0;
    QString current;
    QStringList inserted;
    QString refused;
    bool saves = true;
    bool insertError = false;
    std::map<QString, int> sourcePages{{"a.pdf", 2}, {"b.pdf", 1}, {"c.pdf", 3}};
    std::shared_ptr<FakeAutomationObject> target = std::make_shared<FakeAutomationObject>(QStringLiteral("Ziel"));
    std::shared_ptr<FakeAutomationObject> source = std::make_shared<FakeAutomationObject>(QStringLiteral("Quelle"));
    std::deque<TAutomationObject> documents{target, source};
};

// Three files merged in order into a document saved beside the target and moved over it; a merge
// that fails leaves the target as it was and nothing beside it.
TEST_F(AcrobatTest, MergeReplacesTheTargetOnlyWhenComplete)
{
    const QStringList sources{path(QStringLiteral("a.pdf")), path(QStringLiteral("b.pdf")), path(QStringLiteral("c.pdf"))};
    {
        const QString target = makeFile(QStringLiteral("ziel.pdf"), "alt");
        MergeObjects acrobat;
        const test::ScopedAutomationFactory factory([&acrobat](const QString& id) { return acrobat.make(id); });
        AcroMergePdfFiles(target, sources);
        EXPECT_EQ(test::readBytes(target), QByteArray("a.pdf,b.pdf,c.pdf"));
        const QString beside = path(QStringLiteral("ziel1.pdf"));
        EXPECT_EQ(acrobat.target->log(),
                  (QStringList{"call Ziel.Create()", "call Ziel.GetNumPages()",
                               "call Ziel.InsertPages(-1, <object>, 0, 2, false)", "call Ziel.GetNumPages()",
                               "call Ziel.InsertPages(1, <object>, 0, 1, false)", "call Ziel.GetNumPages()",
                               "call Ziel.InsertPages(2, <object>, 0, 3, false)", "call Ziel.Save(1, " + beside + ")",
                               "call Ziel.Close()"}));
        EXPECT_EQ(acrobat.source->log(),
                  (QStringList{"call Quelle.Open(" + sources[0] + ")", "call Quelle.GetNumPages()",
                               "call Quelle.Close()", "call Quelle.Open(" + sources[1] + ")",
                               "call Quelle.GetNumPages()", "call Quelle.Close()",
                               "call Quelle.Open(" + sources[2] + ")", "call Quelle.GetNumPages()",
                               "call Quelle.Close()"}));
        EXPECT_FALSE(QFileInfo::exists(beside));
    }
    {
        const QString target = path(QStringLiteral("neu.pdf"));
        MergeObjects acrobat;
        const test::ScopedAutomationFactory factory([&acrobat](const QString& id) { return acrobat.make(id); });
        AcroMergePdfFiles(target, sources.mid(1));
        EXPECT_EQ(test::readBytes(target), QByteArray("b.pdf,c.pdf"));
        EXPECT_TRUE(acrobat.target->log().contains("call Ziel.Save(1, " + target + ")"));
    }

    const QString target = makeFile(QStringLiteral("bleibt.pdf"), "alt");
    const QString notSaved = QStringLiteral("Fehler beim Speichern in \"") + target + QStringLiteral("\".");
    const struct {
        const char* name;
        QString refused;
        bool saves;
        bool insertError;
        QString error;
    } failures[] = {
        {"source not opened", QStringLiteral("b.pdf"), true, false,
         sources[1] + QStringLiteral(" konnte nicht geöffnet werden.")},
        {"save refused", {}, false, false, notSaved},
        {"insert fails", {}, true, true, QStringLiteral("InsertPages: Zugriff verweigert")},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        MergeObjects acrobat;
        acrobat.refused = f.refused;
        acrobat.saves = f.saves;
        acrobat.insertError = f.insertError;
        const test::ScopedAutomationFactory factory([&acrobat](const QString& id) { return acrobat.make(id); });
        EXPECT_EQ(test::errorOf([&] { AcroMergePdfFiles(target, sources); }), f.error);
        EXPECT_EQ(test::readBytes(target), QByteArray("alt"));
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("bleibt1.pdf"))));
    }
}

// This system has no Acrobat: every command stops with the automation's message, and nothing
// else happens.
TEST_F(AcrobatTest, WithoutAcrobatEveryCommandIsRefused)
{
    const QString target = makeFile(QStringLiteral("ziel.pdf"), "alt");
    EXPECT_EQ(test::errorOf([] { AcroTextFromRect(QStringLiteral("a.pdf"), 1, {}, kRectPoints, true); }),
              kNotAvailable);
    EXPECT_EQ(test::errorOf([] {
                  AcroTextFromRectParams({"acroexchgettextfromrect", "a.pdf", "1", "0", "1", "0", "1", "0", "", "", "1"});
              }),
              kNotAvailable);
    EXPECT_EQ(test::errorOf([&target] { AcroMergePdfFiles(target, {target}); }), kNotAvailable);
    EXPECT_EQ(test::readBytes(target), QByteArray("alt"));
    EXPECT_TRUE(ui.dialogs().empty());
    EXPECT_TRUE(workLeftovers().isEmpty());
}

}  // namespace
}  // namespace zv
