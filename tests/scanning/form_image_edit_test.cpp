#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "foundation/form_environment.h"
#include "foundation/ui/menu_layout.h"
#include "scanning/frames/form_image_edit.h"
#include "scanning/pages/image_io.h"
#include "scanning/pages/image_list_item.h"
#include "scanning/pages/image_processing.h"
#include "tests/scanning/page_images.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// The image as a GIF (a format read but not written): 8-bit grey palette, LZW codes of 9 bits with
// a clear code often enough that the code table never grows.
QByteArray gifOf(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray out("GIF89a");
    const auto word = [&out](int value) {
        out.append(char(value & 0xFF));
        out.append(char((value >> 8) & 0xFF));
    };
    word(grey.width());
    word(grey.height());
    out.append(char(0xF7));  // a global table of 256 colours
    out.append(2, '\0');
    for (int i = 0; i < 256; ++i)
        out.append(3, char(i));
    out.append(',');
    word(0);
    word(0);
    word(grey.width());
    word(grey.height());
    out.append('\0');
    out.append(char(8));
    QByteArray codes;
    quint32 pending = 0;
    int bits = 0;
    const auto put = [&](quint32 code) {
        pending |= code << bits;
        for (bits += 9; bits >= 8; bits -= 8, pending >>= 8)
            codes.append(char(pending & 0xFF));
    };
    int run = 0;
    put(256);
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            if (run == 254) {
                put(256);
                run = 0;
            }
            put(grey.constScanLine(y)[x]);
            ++run;
        }
    }
    put(257);
    if (bits > 0)
        codes.append(char(pending & 0xFF));
    for (qsizetype i = 0; i < codes.size(); i += 255) {
        const QByteArray block = codes.mid(i, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append('\0');
    out.append(';');
    return out;
}

// The page with its dark parts lightened to about 70 % white: no pixel below grey level 128.
QImage faint(const QImage& page)
{
    QImage light = page.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < light.height(); ++y) {
        uchar* line = light.scanLine(y);
        for (int x = 0; x < light.width(); ++x)
            line[x] = uchar(255 - (255 - line[x]) * 3 / 10);
    }
    return light;
}

// The label that shows the view's picture.
QLabel* picture(TFormImageEdit& form)
{
    auto* view = form.findChild<QScrollArea*>(QStringLiteral("ImageEnView"));
    return view ? qobject_cast<QLabel*>(view->widget()) : nullptr;
}

class FormImageEditTest : public test::PageTest {
protected:
    FormImageEditTest() : m_previousConfig(SetConfiguration(&config()))
    {
        config().CommonFilesPath = path("Gemeinsam/");
    }
    ~FormImageEditTest() override
    {
        SetConfiguration(m_previousConfig);
        DevActive = false;
    }

    // A page held as PNG.
    std::unique_ptr<TImageListItem> pngPage(const QImage& image)
    {
        auto item = std::make_unique<TImageListItem>(image, test::kPageDpi, kNoImageFrame, false);
        item->UseSettings(settings());
        item->ConvertTo(QStringLiteral("png"), false);
        return item;
    }
    static QByteArray bytesOf(TImageListItem& item)
    {
        item.ImgStream().seek(0);
        return item.ImgStream().readAll();
    }
    static QImage imageOf(TImageListItem& item)
    {
        QImage image;
        item.CopyToIEBitmap(image, false, 0);
        return image;
    }

    const QImage lines = test::textPage({"Sehr geehrte Damen und Herren,", "anbei die Rechnung Nr. 4711",
                                         "vom 3. Mai über 1.234,56 Euro.", "Mit freundlichen Grüßen"},
                                        1200, 500);
    TConfiguration* m_previousConfig;
    test::ScriptedSeams ui;
};

TEST_F(FormImageEditTest, StraightPageStaysUntouched)
{
    auto page = pngPage(lines);
    const QByteArray before = bytesOf(*page);
    TFormImageEdit form;
    form.SetCurrImage(page.get());
    ASSERT_TRUE(form.ImageLoaded());
    const QImage shown = form.Image();
    for (bool fast : {false, true}) {
        form.CorrectSkew(fast);
        EXPECT_FALSE(form.Modified());
        EXPECT_EQ(form.Image(), shown);
    }
    EXPECT_FALSE(form.ActFileSave->isEnabled());
    EXPECT_EQ(bytesOf(*page), before);
    EXPECT_EQ(form.windowTitle(), "Zevara Grafik-Editor");
    EXPECT_EQ(form.Toolbar_General->windowTitle(), "Allgemein");
    EXPECT_EQ(form.ActImgCorrectSkew->text(), "&Geraderücken");
}

// Deskew, undo all and save: the page comes back upright in its size and format; undoing brings
// the page as it was loaded and disables saving.
TEST_F(FormImageEditTest, SkewedPageIsStraightenedUndoneAndSaved)
{
    config().ImgSkewDetectWidth = 0;  // not valid; the fast search counts it as 1
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast);
        auto page = pngPage(test::turnedPage(lines, 3.0));
        const QByteArray before = bytesOf(*page);
        TFormImageEdit form;
        form.SetCurrImage(page.get());
        const QImage loaded = form.Image();
        fast ? form.ActImgCorrectSkewFast->trigger() : form.ActImgCorrectSkew->trigger();
        ASSERT_TRUE(form.Modified());
        EXPECT_TRUE(form.ActFileSave->isEnabled());
        EXPECT_NE(form.Image(), loaded);

        form.ActEditReloadImage->trigger();
        EXPECT_EQ(form.Image(), loaded);
        EXPECT_FALSE(form.ActFileSave->isEnabled());
        EXPECT_FALSE(form.ActEditReloadImage->isEnabled());

        form.ActImgCorrectSkew->trigger();
        form.ActFileSave->trigger();
        EXPECT_FALSE(form.Modified());
        EXPECT_TRUE(form.IsModified());
        EXPECT_NE(bytesOf(*page), before);
        EXPECT_EQ(page->ImgFormat, "png");
        const QImage saved = imageOf(*page);
        EXPECT_EQ(saved.size(), lines.size());
        EXPECT_NEAR(DetectSkewAngle(saved, false, 5, 1).value_or(99), 0.0, 0.25);
    }
}

// The stored bar layout comes back; a hidden tool bar is shown again with a line in the error log.
TEST_F(FormImageEditTest, HiddenToolbarIsShownAgain)
{
    const FormEnvironmentProvider previous = InstallFormEnvironmentProvider([this] {
        TFormEnvironment environment;
        environment.userSettingsPath = path("User/maria/");
        return std::optional<TFormEnvironment>(environment);
    });
    const auto restore = qScopeGuard([&] { InstallFormEnvironmentProvider(previous); });
    {
        TFormImageEdit form;
        const QString layout = GetMenuSettingsFileName(*form.BarManager);
        ASSERT_FALSE(layout.isEmpty());
        QDir().mkpath(QFileInfo(layout).path());
        form.Toolbar_General->hide();
    }
    TFormImageEdit again;
    EXPECT_FALSE(again.Toolbar_General->isHidden());
    EXPECT_EQ(ui.errorLogLines(), QStringList{"FormImageEdit: Hauptmenü war unsichtbar, Einstellung zurückgesetzt"});
}

// In developer mode the angle is asked first; Cancel leaves the view as it is.
TEST_F(FormImageEditTest, DeveloperModeAsksForTheAngle)
{
    DevActive = true;
    auto page = pngPage(test::turnedPage(lines, 3.0));
    TFormImageEdit form;
    form.SetCurrImage(page.get());
    const QImage loaded = form.Image();
    ui.answer(mrCancel);
    form.ActImgCorrectSkew->trigger();
    EXPECT_FALSE(form.Modified());
    EXPECT_EQ(form.Image(), loaded);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_TRUE(ui.dialogs()[0].text.endsWith(u'°'));
    EXPECT_NEAR(QLocale().toDouble(ui.dialogs()[0].text.chopped(1)), 3.0, 0.25);
    EXPECT_EQ(ui.dialogs()[0].buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}));
    ui.answer(mrOk);
    form.ActImgCorrectSkew->trigger();
    EXPECT_TRUE(form.Modified());
}

TEST_F(FormImageEditTest, SaveAsWritesTheChangedImageOnly)
{
    auto page = pngPage(test::turnedPage(lines, 3.0));
    const QByteArray before = bytesOf(*page);
    TFormImageEdit form;
    QString chosen;
    QStringList offered;
    QString chosenFilter;
    form.SaveFileChooser = [&](QWidget*, const QStringList& filters, QString* selectedFilter) {
        offered = filters;
        *selectedFilter = chosenFilter;
        return chosen;
    };
    form.SetCurrImage(page.get());
    form.ActImgCorrectSkew->trigger();

    form.ActFileSaveAs->trigger();  // cancelled
    EXPECT_TRUE(offered.contains("TIF (*.tif)"));
    EXPECT_TRUE(offered.contains("PNG (*.png)"));

    chosen = path("Kopie.tif");
    form.ActFileSaveAs->trigger();
    EXPECT_EQ(QDir(path("")).entryList({"Kopie*"}), QStringList{"Kopie.tif"});
    TImageIO io;
    QImage copy;
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(io.Load(file, "tif", 0, copy));
    EXPECT_EQ(copy.convertToFormat(form.Image().format()), form.Image());
    EXPECT_EQ(bytesOf(*page), before);
    EXPECT_TRUE(form.Modified());

    // A name without an extension, or with one that is no written format, takes the chosen
    // filter's.
    chosenFilter = "PNG (*.png)";
    for (const char* name : {"Seite", "Seite.v2"}) {
        chosen = path(name);
        form.ActFileSaveAs->trigger();
        ASSERT_TRUE(QFileInfo::exists(chosen + ".png")) << name;
        EXPECT_EQ(QImage(chosen + ".png").convertToFormat(form.Image().format()), form.Image());
    }
    EXPECT_TRUE(ui.dialogs().empty());
}

// A page in a format that is read but not written keeps its bytes when the change cannot be
// applied: the error is shown, the change stays and the close query's Save keeps the window open.
TEST_F(FormImageEditTest, ChangeThatCannotBeAppliedKeepsThePage)
{
    auto page = pngPage(lines);
    const QString gif = path("Seite.gif");
    test::writeBytes(gif, gifOf(test::turnedPage(lines, 3.0)));
    page->LoadFromFile(gif);
    ASSERT_TRUE(page->ReadImageFormatFromStream());
    ASSERT_EQ(page->ImgFormat, "gif");
    const QByteArray before = bytesOf(*page);
    TFormImageEdit form;
    form.SetCurrImage(page.get());
    ASSERT_TRUE(form.ImageLoaded());
    form.show();
    form.ActImgCorrectSkew->trigger();
    ASSERT_TRUE(form.Modified());

    ui.answer(mrOk);
    form.ActFileSave->trigger();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, "Grafikformat \"gif\" wird nicht unterstützt.");
    EXPECT_EQ(ui.dialogs()[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(bytesOf(*page), before);
    EXPECT_TRUE(form.Modified());
    EXPECT_FALSE(form.IsModified());
    EXPECT_TRUE(form.ActFileSave->isEnabled());

    ui.answer(mrYes);
    ui.answer(mrOk);
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(bytesOf(*page), before);
    EXPECT_FALSE(form.IsModified());
    ui.answer(mrNo);
    EXPECT_TRUE(form.close());
}

// A JPEG page whose quality the decoder cannot tell is stored with the configured quality.
TEST_F(FormImageEditTest, JpegPageIsStoredWithTheConfiguredQuality)
{
    config().ImgJPegQuality = 20;
    auto page = std::make_unique<TImageListItem>(test::turnedPage(lines, 3.0), test::kPageDpi, kNoImageFrame, false);
    page->UseSettings(settings());
    page->ConvertTo(QStringLiteral("jpg"), false);
    TFormImageEdit form;
    form.SetCurrImage(page.get());
    form.ActImgCorrectSkew->trigger();
    ASSERT_TRUE(form.Modified());
    ASSERT_TRUE(form.ApplyChangeToImageListItem());
    const qsizetype stored = bytesOf(*page).size();
    const qsizetype atConfigured = test::encoded(form.Image(), "jpg", 20).size();
    const qsizetype atDefault = test::encoded(form.Image(), "jpg").size();
    ASSERT_LT(atConfigured, atDefault);
    EXPECT_LT(std::abs(stored - atConfigured), std::abs(stored - atDefault)) << stored;
}

// The normal deskew finds the skew on the page's edges: faint text without any dark pixel is
// straightened, where the search on dark pixels (the fast deskew) sees nothing.
TEST_F(FormImageEditTest, NormalDeskewFindsFaintText)
{
    auto page = pngPage(faint(test::turnedPage(lines, 3.0)));
    TFormImageEdit form;
    form.SetCurrImage(page.get());
    const QImage loaded = form.Image();
    form.ActImgCorrectSkewFast->trigger();
    EXPECT_FALSE(form.Modified());
    form.ActImgCorrectSkew->trigger();
    ASSERT_TRUE(form.Modified());
    EXPECT_EQ(form.Image().size(), loaded.size());
    EXPECT_NEAR(DetectSkewAngle(form.Image(), false, 5, 1, true, 0.1).value_or(99), 0.0, 0.25);
}

// The angle is written as the program writes numbers.
TEST_F(FormImageEditTest, AngleTextUsesTheProgramsNumberFormat)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    EXPECT_EQ(TImageEditor::AngleText(-2.9), "-2,9°");
    EXPECT_EQ(TImageEditor::AngleText(3), "3°");
}

// A page larger than the view is shown whole, shrunk to fit; the image itself keeps its size.
// The OCR result shows its text on all lines of a status bar 150 pixels high, also while a hint
// passes.
TEST_F(FormImageEditTest, LargePageIsShrunkToTheViewAndOcrTextStays)
{
    const QImage large = test::textPage({"Seite"}, 2480, 3508);
    auto page = pngPage(large);
    {
        TFormImageEdit form;
        form.SetCurrImage(page.get());
        form.show();
        const QSize area = form.findChild<QScrollArea*>(QStringLiteral("ImageEnView"))->maximumViewportSize();
        const QSize shown = picture(form)->pixmap().size();
        EXPECT_LE(shown.width(), area.width());
        EXPECT_LE(shown.height(), area.height());
        EXPECT_NEAR(double(shown.width()) / shown.height(), 2480.0 / 3508, 0.01);
        EXPECT_EQ(form.Image().size(), large.size());
        form.close();
    }

    const QString text = "Erste Zeile\nZweite Zeile";
    bool checked = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<TFormImageEdit*>(window);
            if (!form || !form->isVisible())
                continue;
            form->statusBar()->showMessage("Ein Hinweis");
            form->statusBar()->clearMessage();
            auto* result = form->statusBar()->findChild<QLabel*>(QStringLiteral("OCRResult"));
            EXPECT_NE(result, nullptr);
            if (result) {
                EXPECT_EQ(result->text(), text);
                EXPECT_TRUE(result->wordWrap());
                EXPECT_TRUE(result->isVisible());
            }
            EXPECT_EQ(form->statusBar()->height(), 150);
            EXPECT_LT(picture(*form)->pixmap().height(), 3508);
            checked = true;
            form->close();
        }
    });
    TFormImageEdit::ShowOCRResult(nullptr, large, text);
    EXPECT_TRUE(checked);
}

TEST_F(FormImageEditTest, CloseQueryAnswers)
{
    auto page = pngPage(test::turnedPage(lines, 3.0));
    const QByteArray before = bytesOf(*page);
    TFormImageEdit form;
    form.SetCurrImage(page.get());
    form.show();
    EXPECT_FALSE(form.IsModified());
    form.ActImgCorrectSkew->trigger();

    ui.answer(mrCancel);
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Modified());

    ui.answer(mrNo);
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.ImageLoaded());
    EXPECT_EQ(bytesOf(*page), before);
    EXPECT_FALSE(form.IsModified());
    // Closed without saving: nothing is left to save, and closing again asks nothing.
    EXPECT_FALSE(form.Modified());
    EXPECT_FALSE(form.ActFileSave->isEnabled());
    EXPECT_TRUE(form.close());
    EXPECT_EQ(ui.dialogs().size(), 2u);

    form.SetCurrImage(page.get());
    form.show();
    form.ActImgCorrectSkew->trigger();
    ui.answer(mrYes);
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(form.IsModified());
    EXPECT_NE(bytesOf(*page), before);
    EXPECT_EQ(ui.dialogs().size(), 3u);
    EXPECT_EQ(ui.dialogs().back().buttons,
              (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}));

    // A new showing clears IsModified.
    form.show();
    EXPECT_FALSE(form.IsModified());
    form.close();
}

}  // namespace
}  // namespace zv
