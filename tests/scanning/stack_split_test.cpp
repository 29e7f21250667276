// Units: stack_split

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QBuffer>
#include <QFileInfo>
#include <QListView>
#include <QPushButton>

#include <poppler/qt6/poppler-qt6.h>

#include "database/module_links.h"
#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"
#include "scanning/frames/frame_install_points.h"
#include "scanning/frames/form_image_stack.h"
#include "scanning/frames/stack_split.h"
#include "scanning/ocr/ocr_page_pool.h"
#include "scanning/pages/image_list_item.h"
#include "scanning/scanners/scan_profile.h"
#include "tests/scanning/page_images.h"
#include "tests/support/error_message.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

const bool kFramePointsRegistered = (RegisterFrameInstallPoints(), true);

// Five pages 601 to 605 pixels wide; a profile "Scan" (read from no file) writing PDF files; the
// macro expander answers "{Seite}" with the tested page's width and "{Nr}" with StackScanPageNo,
// every other text as it stands, and raises for "{Fehler}".
class StackSplitTest : public test::PageTest {
protected:
    StackSplitTest() : profile(path(QStringLiteral("scan.ini")), QStringLiteral("Scan"))
    {
        m_previous = SetConfiguration(&config());
        config().OcrExecuteTime = 255;
        profile.ImageFormat = QStringLiteral(".jpg");
        freshStack(5);
        InstallMacroLineExpander([this](const QString& line) {
            if (line == QLatin1String("{Fehler}"))
                throw EZeError(QStringLiteral("Makro kaputt"));
            if (line == QLatin1String("{Seite}"))
                return QString::number(StackScanImage() ? StackScanImage()->ImgWidth : 0);
            if (line == QLatin1String("{Nr}"))
                return QString::number(StackScanPageNo());
            return line;
        });
        InstallOcrPageRecognizer([](TImageListItem& page) { return QStringLiteral("Text%1").arg(page.ImgWidth); });
    }
    ~StackSplitTest() override { SetConfiguration(m_previous); }

    // An empty work folder, no file written, and the pages 601 to 600 + count pixels wide.
    void freshStack(int count)
    {
        files.clear();
        QDir(path(QStringLiteral("Arbeit"))).removeRecursively();
        QDir().mkpath(path(QStringLiteral("Arbeit")));
        pages.clear();
        for (int width = 601; width <= 600 + count; ++width)
            pages.push_back(test::textPageItem(width, 200, "png"));
    }

    bool split()
    {
        return SplitPagesIntoDocuments(path(QStringLiteral("Arbeit")), QStringLiteral(".pdf"), files, pages, profile,
                                       nullptr);
    }

    // Each written file as "<name>: <texts of its pages>" (the pages' widths through the OCR
    // double when it ran, else their count).
    QStringList documents() const
    {
        QStringList result;
        for (const QString& file : files) {
            const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(file);
            QStringList texts;
            for (int i = 0; document && i < document->numPages(); ++i)
                texts << document->page(i)->text(QRectF()).trimmed();
            result << QFileInfo(file).fileName() + QStringLiteral(": ") + texts.join(u' ');
        }
        return result;
    }

    TScanProfile profile;
    TImageItemList pages;
    QStringList files;
    test::ScriptedSeams ui;

private:
    TConfiguration* m_previous = nullptr;
    test::RestoreInstallPoints m_points{"MacroLineExpander", "OcrPageRecognizer"};
};

TEST_F(StackSplitTest, ModesCutTheStack)
{
    struct Case {
        const char* name;
        TStackScan mode;
        int pageCount;
        const char* macro;
        const char* macroRes;
        QStringList documents;
    };
    const Case cases[] = {
        {"one document", stscNone, 2, "", "", {"Scan.pdf: Text601 Text602 Text603 Text604 Text605"}},
        {"page count 2", stscPageCount, 2, "", "",
         {"Scan.pdf: Text601 Text602", "Scan1.pdf: Text603 Text604", "Scan2.pdf: Text605"}},
        // A count below 1 counts as 1.
        {"page count 0", stscPageCount, 0, "", "",
         {"Scan.pdf: Text601", "Scan1.pdf: Text602", "Scan2.pdf: Text603", "Scan3.pdf: Text604", "Scan4.pdf: Text605"}},
        {"macro always", stscMacro, 0, "ja", "J*",
         {"Scan.pdf: Text601", "Scan1.pdf: Text602", "Scan2.pdf: Text603", "Scan3.pdf: Text604", "Scan4.pdf: Text605"}},
        {"macro never", stscMacro, 0, "ja", "nein", {"Scan.pdf: Text601 Text602 Text603 Text604 Text605"}},
        // The tested page is the one that would come next: a new document begins with it.
        {"macro by page", stscMacro, 0, "{Seite}", "60[35]", {"Scan.pdf: Text601 Text602", "Scan1.pdf: Text603 Text604", "Scan2.pdf: Text605"}},
        {"macro by count", stscMacro, 0, "{Nr}", "??", {"Scan.pdf: Text601 Text602 Text603 Text604 Text605"}},
        {"macro by set", stscMacro, 0, "{Nr}", "[!2-4]", {"Scan.pdf: Text601", "Scan1.pdf: Text602 Text603 Text604 Text605"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshStack(5);
        profile.StackScan.Mode = c.mode;
        profile.StackScan.PageCount = c.pageCount;
        profile.StackScan.Macro = QString::fromLatin1(c.macro);
        profile.StackScan.MacroRes = QString::fromLatin1(c.macroRes);
        EXPECT_TRUE(split());
        EXPECT_EQ(documents(), c.documents);
        EXPECT_TRUE(pages.empty());
        EXPECT_EQ(StackScanPageNo(), -1);
        EXPECT_EQ(StackScanImage(), nullptr);
    }
    EXPECT_TRUE(ui.dialogs().empty());
}

// A comma in the profile's name goes, the blank after it stays; names are numbered in the work
// folder while taken.
TEST_F(StackSplitTest, DocumentFileNames)
{
    TScanProfile comma(path(QStringLiteral("scan.ini")), QStringLiteral("Scan, Rechnungen"));
    EXPECT_EQ(StackDocumentFileName(comma, QStringLiteral(".pdf")), WorkFolder + QStringLiteral("Scan Rechnungen.pdf"));
    QDir().mkpath(WorkFolder);
    QFile(WorkFolder + QStringLiteral("Scan.tif")).open(QIODevice::WriteOnly);
    EXPECT_EQ(StackDocumentFileName(profile, QStringLiteral(".tif")), WorkFolder + QStringLiteral("Scan1.tif"));
}

// An extension that is empty or could lead out of the folder is refused before any page is
// touched.
TEST_F(StackSplitTest, BadExtensionIsRefused)
{
    for (const char* ext : {"", "/../Scan.pdf", ".pdf/x", "..pdf"}) {
        SCOPED_TRACE(ext);
        freshStack(2);
        const QString extension = QString::fromLatin1(ext);
        const QString message = "Die Dateiendung \"" + extension + "\" ist ungültig.";
        try {
            StackDocumentFileName(profile, extension, path(QStringLiteral("Arbeit")));
            ADD_FAILURE() << "no error";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), message);
        }
        try {
            SplitPagesIntoDocuments(path(QStringLiteral("Arbeit")), extension, files, pages, profile, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), message);
        }
        EXPECT_EQ(pages.size(), 2u);
        EXPECT_TRUE(files.isEmpty());
        EXPECT_TRUE(QDir(path(QStringLiteral("Arbeit"))).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Scan.pdf"))));
    }
}

// The profile's OCR time decides the OCR while writing.
TEST_F(StackSplitTest, OcrWhileWritingOnlyWhenDirect)
{
    config().OcrExecuteTime = 254;
    profile.StackScan.Mode = stscNone;
    EXPECT_TRUE(split());
    EXPECT_EQ(documents(), QStringList{"Scan.pdf:     "});
}

// The widths of the pages left in the list.
std::vector<int> widths(const TImageItemList& pages)
{
    std::vector<int> result;
    for (const std::unique_ptr<TImageListItem>& page : pages)
        result.push_back(page->ImgWidth);
    return result;
}

// An error in a document is reported with its number; OK goes on and hands the failed
// document's pages back at the end, Cancel keeps the pages not written in the list.
TEST_F(StackSplitTest, ErrorInADocumentIsAnswered)
{
    profile.StackScan.Mode = stscMacro;
    profile.StackScan.Macro = QStringLiteral("{Fehler}");
    profile.StackScan.MacroRes = QStringLiteral("*");
    for (const int answer : {mrOk, mrCancel}) {
        SCOPED_TRACE(answer);
        freshStack(3);
        test::ScriptedSeams seams;
        seams.answer(answer);
        seams.answer(answer);
        // With OK the last page, which needs no test, is written.
        EXPECT_EQ(split(), answer == mrOk);
        ASSERT_GE(seams.dialogs().size(), 1u);
        EXPECT_EQ(seams.dialogs()[0].text, QStringLiteral("Dokument 1\r\nMakro kaputt"));
        EXPECT_TRUE(seams.errorLogLines().join(u'\n').contains(QStringLiteral("Dokument 1")));
        EXPECT_GE(seams.beeps(), 1);
        if (answer == mrCancel) {
            EXPECT_EQ(seams.dialogs().size(), 1u);
            ASSERT_EQ(pages.size(), 3u);
            EXPECT_EQ(pages[0]->ImgWidth, 601);
        } else {
            // Each document fails at its first test; the last page alone needs none.
            EXPECT_EQ(seams.dialogs().size(), 2u);
            EXPECT_EQ(seams.dialogs()[1].text, QStringLiteral("Dokument 2\r\nMakro kaputt"));
            EXPECT_EQ(widths(pages), (std::vector<int>{601, 602}));
            EXPECT_EQ(documents(), QStringList{"Scan.pdf: Text603"});
        }
    }
}

// Every document failing and answered with OK: nothing is written, and every page comes back
// in stack order.
TEST_F(StackSplitTest, FailedDocumentsComeBackInOrder)
{
    profile.StackScan.Mode = stscPageCount;
    profile.StackScan.PageCount = 2;
    QDir(path(QStringLiteral("Arbeit"))).removeRecursively();
    test::ScriptedSeams seams;
    for (int i = 0; i < 3; ++i)
        seams.answer(mrOk);
    EXPECT_FALSE(split());
    EXPECT_EQ(seams.dialogs().size(), 3u);
    EXPECT_TRUE(files.isEmpty());
    EXPECT_EQ(widths(pages), (std::vector<int>{601, 602, 603, 604, 605}));
}

// Cancel in the writer's page question ends the split; the document's pages go back to the
// front of the list.
TEST_F(StackSplitTest, CancelInThePageQuestionEndsTheSplit)
{
    profile.StackScan.Mode = stscPageCount;
    profile.StackScan.PageCount = 3;
    // The second page's bytes are no image any more.
    pages[1]->ClearStream();
    pages[1]->ImgFormat = QStringLiteral("png");
    test::ScriptedSeams seams;
    seams.answer(mrCancel);
    EXPECT_FALSE(split());
    ASSERT_EQ(seams.dialogs().size(), 1u);
    EXPECT_TRUE(seams.dialogs()[0].text.startsWith(QStringLiteral("Grafik 2 konnte nicht in PDF exportiert werden")));
    EXPECT_TRUE(files.isEmpty());
    EXPECT_EQ(widths(pages), (std::vector<int>{601, 602, 603, 604, 605}));
}

// What the page-stack window showed when it was run.
struct ShownWindow {
    std::vector<int> ids;
    std::vector<bool> checked;
    bool allowImport = false;
};

ShownWindow shownIn(TFormImageStack& form)
{
    ShownWindow shown;
    shown.allowImport = form.AllowImportImages();
    for (int row = 0; row < form.Thumbnails().Count(); ++row) {
        shown.ids.push_back(form.Thumbnails().Thumb(row).ImageID);
        shown.checked.push_back(form.Thumbnails().Thumb(row).Checked);
    }
    return shown;
}

// The stack cut by hand in the page-stack window, run by a recording stand-in for its modal loop
// that works the window as the user would: a deleted page goes, a dropped picture comes in, a
// ticked page begins a document. A window not closed with OK writes nothing and empties the list;
// a stack smaller than the profile's page count is one document without the window.
TEST_F(StackSplitTest, ManualSplitByThePageStackWindow)
{
    test::RestoreInstallPoints points{"ImageStackModalRunner"};
    const QString dropped = path(QStringLiteral("Abgelegt.png"));
    QImage(900, 200, QImage::Format_Grayscale8).save(dropped);
    const QString mislabelled = path(QStringLiteral("Falsch.jpg"));
    QImage(900, 200, QImage::Format_Grayscale8).save(mislabelled, "PNG");
    profile.StackScan.Mode = stscManually;
    profile.StackScan.PageCount = 4;
    struct Case {
        const char* name;
        int pages;
        std::function<void(TFormImageStack&)> user;  // empty: the window must not be shown
        std::vector<int> answers;
        bool written;
        QStringList documents;
        QString logged = {};  // the error log's text, when not empty
    };
    const Case cases[] = {
        {"cut", 5,
         [&](TFormImageStack& form) {
             QAbstractItemModel& items = *form.ImageEnMView->model();
             form.ImageEnMView->setCurrentIndex(items.index(2, 0));
             form.MPopupDelete->trigger();
             form.FilesDropped({dropped});
             items.setData(items.index(2, 0), Qt::Checked, Qt::CheckStateRole);
             form.BtnOk->click();
         },
         {mrYes}, true, {"Scan.pdf: Text601 Text602", "Scan1.pdf: Text604 Text605 Text900"}},
        // The documents follow the order the user gave the thumbnails; a picture whose
        // extension names another format is refused at the drop (one error message).
        {"reordered", 5,
         [&](TFormImageStack& form) {
             form.Thumbnails().MoveBefore({3, 4}, 0);
             form.FilesDropped({mislabelled});
             form.BtnOk->click();
         },
         {mrOk}, true, {"Scan.pdf: Text604 Text605", "Scan1.pdf: Text601 Text602 Text603"},
         QStringLiteral("Grafikformat \"Falsch.jpg\" wird nicht unterstützt.")},
        {"cancelled", 5, [](TFormImageStack& form) { form.BtnCancel->click(); }, {mrYes}, false, {}},
        // No to the question keeps the window open.
        {"cancel taken back", 5,
         [](TFormImageStack& form) {
             form.BtnCancel->click();
             form.BtnOk->click();
         },
         {mrNo}, true, {"Scan.pdf: Text601 Text602 Text603 Text604 Text605"}},
        {"fewer pages than the page count", 3, {}, {}, true, {"Scan.pdf: Text601 Text602 Text603"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshStack(c.pages);
        test::ScriptedSeams seams;
        for (const int answer : c.answers)
            seams.answer(answer);
        std::optional<ShownWindow> shown;
        InstallImageStackModalRunner([&](TFormImageStack& form) {
            shown = shownIn(form);
            if (c.user)
                c.user(form);
        });
        EXPECT_EQ(split(), c.written);
        EXPECT_EQ(documents(), c.documents);
        EXPECT_TRUE(pages.empty());
        EXPECT_EQ(shown.has_value(), bool(c.user));
        if (shown) {
            EXPECT_EQ(shown->ids, (std::vector<int>{0, 1, 2, 3, 4}));
            EXPECT_EQ(shown->checked, (std::vector<bool>{true, false, false, false, false}));
            EXPECT_TRUE(shown->allowImport);
        }
        EXPECT_EQ(seams.dialogs().size(), c.answers.size());
        if (c.logged.isEmpty()) {
            EXPECT_TRUE(seams.errorLogLines().isEmpty());
        } else {
            EXPECT_TRUE(seams.errorLogLines().join(u'\n').contains(c.logged)) << seams.errorLogLines().join(u'\n').toStdString();
        }
    }
}

// A page that cannot be shown is reported and left out of the documents.
TEST_F(StackSplitTest, ManualSplitLeavesOutAPageItCannotShow)
{
    test::RestoreInstallPoints points{"ImageStackModalRunner"};
    profile.StackScan.Mode = stscManually;
    profile.StackScan.PageCount = 1;
    freshStack(3);
    pages[1]->ClearStream();
    std::optional<ShownWindow> shown;
    InstallImageStackModalRunner([&](TFormImageStack& form) {
        shown = shownIn(form);
        form.BtnOk->click();
    });
    test::ScriptedSeams seams;
    seams.answer(mrOk);
    EXPECT_TRUE(split());
    ASSERT_EQ(seams.dialogs().size(), 1u);
    EXPECT_EQ(seams.dialogs()[0].text, QStringLiteral("Seite 2 konnte nicht in die Vorschau übernommen werden."));
    EXPECT_EQ(seams.dialogs()[0].type, TMsgDlgType::mtError);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->ids, (std::vector<int>{0, 2}));
    EXPECT_EQ(documents(), QStringList{"Scan.pdf: Text601 Text603"});
    EXPECT_TRUE(pages.empty());
}

// A separator sheet 1000 pixels wide ("Text1000" in the documents) with a Code 39 barcode in
// the zone where separators are read.
std::unique_ptr<TImageListItem> separatorSheet(const QString& value)
{
    QImage sheet(1000, 1400, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    test::drawBarcode(sheet, "Code39", value, QRect(100, 170, 650, 260));
    QByteArray bytes = test::encoded(sheet, "png");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return std::make_unique<TImageListItem>(buffer, QStringLiteral("png"), test::kPageDpi, kNoImageFrame, false);
}

TEST_F(StackSplitTest, BarcodeSeparatorsCutTheStack)
{
    struct Case {
        const char* name;
        const char* stack;  // P: the next text page, S: a separator sheet
        const char* barcode;
        bool delBarcodePage;
        QStringList documents;
    };
    const Case cases[] = {
        {"separators dropped", "PSPPSP", "Code39,trenn", true,
         {"Scan.pdf: Text601", "Scan1.pdf: Text602 Text603", "Scan2.pdf: Text604"}},
        {"separators kept", "PSPPSP", "Code39,TRENN", false,
         {"Scan.pdf: Text601 Text1000", "Scan1.pdf: Text602 Text603 Text1000", "Scan2.pdf: Text604"}},
        {"a stack that starts with a separator", "SPSP", "Code39,TRENN", true,
         {"Scan.pdf: Text601", "Scan1.pdf: Text602"}},
        {"another barcode type finds no separator", "PSP", "Code128,TRENN", true,
         {"Scan.pdf: Text601 Text1000 Text602"}},
        {"an empty separator value: pages without barcode separate", "PSP", "Code39,", true,
         {"Scan.pdf: Text1000"}},
        {"a value in quotes", "PSP", "Code39,\"TRENN\"", true, {"Scan.pdf: Text601", "Scan1.pdf: Text602"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshStack(0);
        int width = 601;
        for (const char* k = c.stack; *k; ++k)
            pages.push_back(*k == 'S' ? separatorSheet("TRENN") : test::textPageItem(width++, 200, "png"));
        profile.StackScan.Mode = stscBarcode;
        profile.StackScan.Barcode = QString::fromLatin1(c.barcode);
        profile.StackScan.DelBarcodePage = c.delBarcodePage;
        EXPECT_TRUE(split());
        EXPECT_EQ(documents(), c.documents);
        EXPECT_TRUE(pages.empty());
    }
    EXPECT_TRUE(ui.dialogs().empty());

    freshStack(2);
    profile.StackScan.Barcode = QStringLiteral("Code39");
    EXPECT_EQ(test::errorOf([&] { split(); }), "Listenindex überschreitet das Maximum (1).");
    EXPECT_EQ(pages.size(), 2u);
    EXPECT_TRUE(files.isEmpty());
}

}  // namespace
}  // namespace zv
