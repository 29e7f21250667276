#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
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
    EXPECT_NEAR(ui.dialogs()[0].text.chopped(1).toDouble(), 3.0, 0.25);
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
    form.SaveFileChooser = [&](QWidget*, const QStringList& filters) {
        offered = filters;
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
