// Units: form_image_stack, form_image_stack_model

#include "foundation/addresses.h"
#include "foundation/form_environment.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/context_help.h"
#include "scanning/frames/form_image_stack.h"
#include "scanning/frames/form_image_stack_model.h"
#include "tests/scanning/page_images.h"
#include "tests/support/scripted_seams.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QUrl>
#include <gtest/gtest.h>

namespace zv {
namespace {

// A small picture, its size telling the thumbnails apart.
QImage picture(int width)
{
    // The height stays at 80, so only the width tells pictures apart. Both stay far below the
    // largest thumbnail height of 800, so the model has no reason to shrink them.
    QImage image(width, 80, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return image;
}

// The ids of the thumbnails in shown order, as letters from "A" for 0 ("-" for none).
QString order(const TImageStackModel& thumbs)
{
    QString letters;
    for (int row = 0; row < thumbs.Count(); ++row) {
        // Thumbnails made from dropped files carry the id -1, which is why a negative id needs a
        // letter of its own. Ids above 25 would run past "Z" into other characters.
        const int id = thumbs.Thumb(row).ImageID;
        letters += id < 0 ? QChar(u'-') : QChar(u'A' + id);
    }
    return letters;
}

// On an empty model the ids equal the rows, so five thumbnails start as "ABCDE" and each letter
// keeps telling the row its thumbnail came from after moves and deletions.
void fill(TImageStackModel& thumbs, int count)
{
    for (int id = 0; id < count; ++id)
        thumbs.AppendImage(picture(40 + id), id);
}

// ---------------------------------------------------------------- the list without a window

TEST(ImageStackModelTest, SelectionMovesBeforeTheInsertionIndex)
{
    // insertIndex counts positions in the list as it stands before the move, while placed holds
    // the rows the moved thumbnails have afterwards.
    struct Case {
        const char* name;
        std::vector<int> selection;
        int insertIndex;
        const char* order;
        std::vector<int> placed;
    };
    // Moved thumbnails keep their list order, not the order given. With { 3, 1 } and index 5,
    // taking out B and D leaves A C E, and both go to the end as B D: "ACEBD", rows 3 and 4. With
    // { 1, 2 } and index 2, C is itself selected, so the target becomes D, the next unselected
    // one, and nothing changes. Indices outside the list are dropped, leaving an empty result.
    const Case cases[] = {
        { "one to the front", { 3 }, 0, "DABCE", { 0 } },
        { "two given unsorted, to the end", { 3, 1 }, 5, "ACEBD", { 3, 4 } },
        { "around an unselected one", { 1, 3 }, 2, "ABDCE", { 1, 2 } },
        { "onto a selected one: before the next unselected", { 1, 2 }, 2, "ABCDE", { 1, 2 } },
        { "the last one back", { 4 }, 1, "AEBCD", { 1 } },
        { "an index past the end", { 0 }, 9, "BCDEA", { 4 } },
        { "indices outside the list", { -1, 7 }, 0, "ABCDE", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A move reorders the model for good, so each case needs a new one.
        TImageStackModel thumbs;
        fill(thumbs, 5);
        // The move happens inside this expectation; the order can only be compared after it.
        EXPECT_EQ(thumbs.MoveBefore(c.selection, c.insertIndex), c.placed);
        EXPECT_EQ(order(thumbs), QString::fromLatin1(c.order));
    }
}

// Heights from 50 to 800 are taken, both ends included; anything else is refused and the height
// stays.
TEST(ImageStackModelTest, ThumbnailHeightWithinTheZoomRange)
{
    struct Case {
        int height;
        bool taken;
        int expectedHeight;
        int expectedWidth;
    };
    // The width follows the height at a ratio of about 0.707, rounded to the nearest pixel: 300
    // gives 212, 800 gives 566. A refused height still leaves a width of 99 instead of the initial
    // 100, because the width is worked out again from the kept height of 140.
    const Case cases[] = {
        { 300, true, 300, 212 },
        { 50, true, 50, 35 },
        { 800, true, 800, 566 },
        { 820, false, 140, 99 },
        { 49, false, 140, 99 },
        { 140, true, 140, 99 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        TImageStackModel thumbs;
        // The starting size is 100 x 140, one pixel wider than the 99 that the ratio gives for the
        // same height. Code comparing sizes must not assume the two are equal.
        EXPECT_EQ(thumbs.ThumbnailWidth(), 100);
        EXPECT_EQ(thumbs.ThumbnailHeight(), 140);
        EXPECT_EQ(thumbs.SetThumbnailHeight(c.height), c.taken);
        EXPECT_EQ(thumbs.ThumbnailHeight(), c.expectedHeight);
        EXPECT_EQ(thumbs.ThumbnailWidth(), c.expectedWidth);
    }
}

TEST(ImageStackModelTest, PopupStateAndDocuments)
{
    TImageStackModel thumbs;
    EXPECT_TRUE(thumbs.Documents().empty());
    fill(thumbs, 5);
    thumbs.SetChecked(2, true);
    thumbs.SetChecked(3, true);
    // Index 9 is past the five thumbnails and has no effect; the documents listed further down
    // show no trace of it.
    thumbs.SetChecked(9, true);
    // -1 stands for no selection and 5 is one past the last row. Both must switch everything off
    // instead of reading outside the list.
    for (const int selected : { -1, 5 }) {
        const TImageStackPopupState none = thumbs.PopupState(selected);
        EXPECT_FALSE(none.DeleteEnabled || none.NewDocEnabled || none.NewDocChecked) << selected;
    }
    const TImageStackPopupState unchecked = thumbs.PopupState(1);
    EXPECT_TRUE(unchecked.DeleteEnabled && unchecked.NewDocEnabled);
    EXPECT_FALSE(unchecked.NewDocChecked);
    EXPECT_TRUE(thumbs.PopupState(2).NewDocChecked);

    // The first thumbnail begins a document with or without its mark.
    EXPECT_EQ(thumbs.Documents(), (std::vector<std::vector<int>> { { 0, 1 }, { 2 }, { 3, 4 } }));
    // Marking the first thumbnail changes nothing, since it must not put an empty document in
    // front. Taking the mark from row 2 joins it to the document before, which leaves { 0, 1, 2 }
    // and { 3, 4 }.
    thumbs.SetChecked(0, true);
    thumbs.SetChecked(2, false);
    EXPECT_EQ(thumbs.Documents(), (std::vector<std::vector<int>> { { 0, 1, 2 }, { 3, 4 } }));
    // Row 3 goes together with its mark, so E, now moved up to row 3, falls into the first
    // document. Documents() lists rows, not ids: E still has the id 4 but appears as 3.
    thumbs.Delete(3);
    // Only four thumbnails are left, so row 7 does not exist and the call is ignored.
    thumbs.Delete(7);
    EXPECT_EQ(thumbs.Documents(), (std::vector<std::vector<int>> { { 0, 1, 2, 3 } }));
    EXPECT_EQ(order(thumbs), QStringLiteral("ABCE"));
}

// Two rows of 100 x 150 pixel thumbnails, 10 pixels apart: 0 1 2 / 3 4.
TEST(ImageStackModelTest, InsertionIndexAndLine)
{
    std::vector<QRect> rects;
    // The left edges are at 10, 120 and 230, the top edges at 10 and 170. Thumbnail 4, the last
    // one, covers x 120 to 219 and y 170 to 319.
    for (int k = 0; k < 5; ++k)
        rects.emplace_back(10 + (k % 3) * 110, 10 + (k / 3) * 160, 100, 150);
    struct Case {
        const char* name;
        QPoint position;
        int index;
    };
    // The half of the thumbnail under the pointer decides: (200, 200) lies in thumbnail 4, right
    // of its middle at about 170, so the index is 5, behind it. Beside a row the index is the one
    // after that row's last thumbnail, so the first row gives 3, which is also the place before
    // the first thumbnail of the second row.
    const Case cases[] = {
        { "left half of the first", { 30, 50 }, 0 },
        { "right half of the first", { 90, 50 }, 1 },
        { "right half of the last", { 200, 200 }, 5 },
        { "between two in a row", { 115, 50 }, 1 },
        { "above all", { 50, 2 }, 0 },
        { "right of the first row", { 400, 50 }, 3 },
        { "right of the last row", { 400, 200 }, 5 },
        { "below all", { 50, 500 }, 5 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TImageStackModel::InsertionIndex(rects, c.position), c.index) << c.name;
    // An empty list still has one place to insert at, index 0, even though no line can be drawn
    // for it.
    EXPECT_EQ(TImageStackModel::InsertionIndex({}, { 5, 5 }), 0);

    // The line runs along the top edge of the thumbnail that would be pushed back, 10 pixels in
    // from each side: thumbnail 1 spans x 120 to 219, so the line goes from 130 to 209.
    EXPECT_EQ(TImageStackModel::InsertionLine(rects, 1), QLine(130, 10, 209, 10));
    // Past the end: just below the last thumbnail.
    EXPECT_EQ(TImageStackModel::InsertionLine(rects, 5), QLine(130, 320, 209, 320));
    // Valid indices run from 0 to the number of thumbnails. Outside that range, and for an empty
    // list at any rate, the result is empty, so callers have to test it before using the line.
    EXPECT_FALSE(TImageStackModel::InsertionLine(rects, -1));
    EXPECT_FALSE(TImageStackModel::InsertionLine(rects, 6));
    EXPECT_FALSE(TImageStackModel::InsertionLine({}, 0));
}

// Pictures dropped in: one picture per file, told by the content; everything else is named.
class ImageStackFilesTest : public test::PageTest {
protected:
    ImageStackFilesTest()
    {
        // Only the size matters here: 1700 pixels is taller than the largest thumbnail, so this
        // file shows the scaling.
        QImage(1200, 1700, QImage::Format_RGB32).save(path(QStringLiteral("Foto.jpg")));
        test::writeGreyTiffPages(path(QStringLiteral("Stapel.tif")), 3);
        test::writeGreyTiffPages(path(QStringLiteral("Einzeln.tif")), 1);
        // A picture under an extension that does not name its format: later read by its
        // extension as a page, it is refused here.
        picture(30).save(path(QStringLiteral("Bild.dat")), "PNG");
        // Content and extension each name a picture format but disagree, which is enough for a
        // refusal.
        picture(30).save(path(QStringLiteral("Falsch.jpg")), "PNG");
        // Content and extension agree here; the extension in capitals must not get in the way.
        picture(40).save(path(QStringLiteral("Klein.JPEG")), "JPEG");
        // The text reaches the disk at the latest when this object is destroyed at the end of the
        // constructor, before the test body reads the folder.
        QFile text(path(QStringLiteral("Notiz.txt")));
        text.open(QIODevice::WriteOnly);
        text.write("keine Grafik");
        QDir().mkpath(path(QStringLiteral("Ordner")));
    }
};

TEST_F(ImageStackFilesTest, OnePictureEachBecomesAThumbnail)
{
    // One thumbnail is there beforehand, to show that files are appended behind it and leave it
    // alone.
    TImageStackModel thumbs;
    fill(thumbs, 1);
    // Good and bad files are mixed on purpose: a refused file must not stop the ones after it. The
    // result holds finished messages, in the order the files were given, with the bare file name
    // and no folder.
    const QStringList refused = thumbs.AppendFiles({ path(QStringLiteral("Foto.jpg")),
        path(QStringLiteral("Stapel.tif")), path(QStringLiteral("fehlt.png")),
        path(QStringLiteral("Notiz.txt")), path(QStringLiteral("Einzeln.tif")),
        path(QStringLiteral("Bild.dat")), path(QStringLiteral("Ordner")), path(QStringLiteral("Falsch.jpg")),
        path(QStringLiteral("Klein.JPEG")) });
    EXPECT_EQ(refused,
        (QStringList { "Grafikformat \"Stapel.tif\" wird nicht unterstützt.",
            "Grafikformat \"fehlt.png\" wird nicht unterstützt.",
            "Grafikformat \"Notiz.txt\" wird nicht unterstützt.",
            "Grafikformat \"Bild.dat\" wird nicht unterstützt.",
            "Grafikformat \"Ordner\" wird nicht unterstützt.",
            "Grafikformat \"Falsch.jpg\" wird nicht unterstützt." }));
    // One thumbnail from before plus three accepted files. The test stops here on a wrong count,
    // since rows 1 to 3 are read next.
    ASSERT_EQ(thumbs.Count(), 4);
    EXPECT_EQ(order(thumbs), QStringLiteral("A---"));
    const TImageStackThumb& photo = thumbs.Thumb(1);
    // FileName keeps the full path, while Text, the caption shown, has only the name.
    EXPECT_EQ(photo.FileName, path(QStringLiteral("Foto.jpg")));
    EXPECT_EQ(photo.Text, QStringLiteral("Foto.jpg"));
    EXPECT_FALSE(photo.Checked);
    // Kept no larger than the largest thumbnail.
    EXPECT_EQ(photo.Image.height(), 800);
    // At a height of 800 the 1200 x 1700 picture is about 565 wide, which stays inside the largest
    // thumbnail of 566 x 800.
    EXPECT_LE(photo.Image.width(), 566);
    // A TIFF is not refused as such: this one has a single page, whereas the three pages of
    // "Stapel.tif" do not fit the rule of one picture per file.
    EXPECT_EQ(thumbs.Thumb(2).Text, QStringLiteral("Einzeln.tif"));
    EXPECT_EQ(thumbs.Thumb(3).Text, QStringLiteral("Klein.JPEG"));
    // Smaller pictures are not enlarged, so the width of 40 survives.
    EXPECT_EQ(thumbs.Thumb(3).Image.width(), 40);
}

// A black-and-white or grey scan is kept as 8-bit grey, a colour one in colour.
TEST(ImageStackModelTest, GreyScansStayGrey)
{
    TImageStackModel thumbs;
    QImage mono(1700, 2400, QImage::Format_Mono);
    // The colour table makes index 1 black. The grey value 0 expected below therefore shows that
    // the table was followed, not the bare bit value.
    mono.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    mono.fill(1);
    QImage colour(1700, 2400, QImage::Format_RGB32);
    colour.fill(Qt::red);
    thumbs.AppendImage(mono, 0);
    thumbs.AppendImage(colour, 1);
    EXPECT_EQ(thumbs.Thumb(0).Image.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(thumbs.Thumb(0).Image.height(), 800);
    EXPECT_EQ(qGray(thumbs.Thumb(0).Image.pixel(10, 10)), 0);
    EXPECT_EQ(thumbs.Thumb(1).Image.pixel(10, 10), QColor(Qt::red).rgb());
    EXPECT_EQ(thumbs.Thumb(1).Image.height(), 800);
}

// ---------------------------------------------------------------- the window

// A window with a form settings folder of its own.
class ImageStackWindowTest : public test::PageTest {
protected:
    ImageStackWindowTest()
    {
        // The folder has to exist before a window stores its settings there.
        QDir().mkpath(path(QStringLiteral("User")));
        // The provider captures this fixture, so it may be called only while the fixture lives.
        // The one it replaces is kept for the destructor.
        m_previous = InstallFormEnvironmentProvider([this] {
            TFormEnvironment env;
            env.userSettingsPath = path(QStringLiteral("User/"));
            return std::optional<TFormEnvironment>(env);
        });
    }
    // Without this, later tests would call a provider that points to a destroyed fixture.
    ~ImageStackWindowTest() override { InstallFormEnvironmentProvider(m_previous); }

    QString settingsFile() const { return path(QStringLiteral("User/FormImageStack.ini")); }
    // Reads the file afresh on every call, so it sees what a window has just written. The result
    // is -1 when nothing is stored, which no valid height from 50 to 800 can be mistaken for.
    int storedHeight() const
    {
        return TMemIniFile(settingsFile())
            .ReadInteger(QStringLiteral("Options"), QStringLiteral("Thumbnail.Height"), -1);
    }

    // Answers are queued before the action that asks, and are used up in that order. dialogs()
    // keeps every question of the test, across windows too, so the counts below add up.
    test::ScriptedSeams ui;

private:
    FormEnvironmentProvider m_previous;
};

// Drops the files onto the window's thumbnails as the desktop does: enter, move, drop.
void dropOn(TFormImageStack& form, const QStringList& files)
{
    // The events only point to this data, so it has to live until the last one has been delivered.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    // geometry() is relative to the view's parent, and the events go to the form, not to the view.
    const QPoint position = form.ImageEnMView->geometry().center();
    QDragEnterEvent enter(position, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the event has been handled, so the result can be checked as soon as
    // this helper ends. A message raised by the drop needs its answer queued before the helper is
    // called.
    QCoreApplication::sendEvent(&form, &enter);
    QDragMoveEvent move(position, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &move);
    QDropEvent drop(QPointF(position), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
}

// setCurrentIndex moves the current item as well as the selection, as a click on the thumbnail
// would.
void select(TFormImageStack& form, int row)
{
    form.ImageEnMView->setCurrentIndex(form.ImageEnMView->model()->index(row, 0));
}

TEST_F(ImageStackWindowTest, ControlsAsDesigned)
{
    TFormImageStack form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Manuelle Stapeltrennung"));
    EXPECT_EQ(form.LabelHint->text(),
        QStringLiteral(
            "Markieren Sie die Checkboxen der Seiten, mit denen jeweils ein neues Dokument beginnt."));
    struct ButtonCase {
        QPushButton* button;
        const char* caption;
        const char* hint;
    };
    // The captions contain umlauts, so they are read as UTF-8; Latin-1 would garble them.
    for (const ButtonCase& c :
        { ButtonCase { form.BtnOk, "&OK", "Änderungen speichern und Fenster schließen" },
            ButtonCase { form.BtnCancel, "&Abbrechen", "Änderungen verwerfen und Fenster schließen" },
            ButtonCase { form.BtnHelp, "&Hilfe", "Hilfeüberblick" } }) {
        EXPECT_EQ(c.button->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.button->toolTip(), QString::fromUtf8(c.hint));
    }
    EXPECT_TRUE(form.BtnOk->isDefault());
    struct ItemCase {
        QAction* item;
        const char* caption;
        QKeySequence key;
    };
    // An empty key means that the item has no shortcut. The plus and minus keys carry the keypad
    // modifier, which is part of the sequence: the same signs on the main keyboard make a
    // different one.
    for (const ItemCase& c : { ItemCase { form.MPopupNewDoc, "Hier neues Dokument beginnen", {} },
             ItemCase { form.MPopupDelete, "&Löschen...", QKeySequence(Qt::Key_Delete) },
             ItemCase { form.MPopupZoomIn, "Vergrößern",
                 QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)) },
             ItemCase { form.MPopupZoomOut, "Verkleinern",
                 QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus)) },
             ItemCase { form.MPopupZoomDefault, "Normalgröße", QKeySequence(Qt::CTRL | Qt::Key_0) } }) {
        EXPECT_EQ(c.item->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.item->shortcut(), c.key) << c.caption;
        EXPECT_TRUE(form.PopupMenuImages->actions().contains(c.item)) << c.caption;
    }
    EXPECT_TRUE(form.MPopupNewDoc->isCheckable());
    EXPECT_EQ(form.MPopupDelete->toolTip(), QStringLiteral("Seite löschen"));
    EXPECT_EQ(form.ZoomTrackBar->toolTip(), QStringLiteral("Zoom"));
    EXPECT_EQ(form.ZoomTrackBar->minimum(), 50);
    EXPECT_EQ(form.ZoomTrackBar->maximum(), 800);
    // The bar's step equals that of the zoom commands, which go from 800 to 780.
    EXPECT_EQ(form.ZoomTrackBar->singleStep(), 20);
    EXPECT_EQ(form.ZoomTrackBar->value(), 140);
    // No height has been set yet, so the width is the initial 100, not 99.
    EXPECT_EQ(form.ImageEnMView->iconSize(), QSize(100, 140));
    EXPECT_EQ(HelpContextOf(form.ImageEnMView), 19027);
    EXPECT_EQ(HelpContextOf(form.ZoomTrackBar), 19028);
    // Importing pictures is off until the owner of the window allows it, and the form then does
    // not take drops either.
    EXPECT_FALSE(form.AllowImportImages());
    EXPECT_FALSE(form.acceptDrops());

    std::vector<int> topics;
    // The opener writes to a local list by reference, so the previous one has to be put back
    // before this test ends. Returning true reports the topic as opened.
    const HelpContextOpener previous = InstallHelpContextOpener([&](int topic) {
        topics.push_back(topic);
        return true;
    });
    form.BtnHelp->click();
    InstallHelpContextOpener(previous);
    EXPECT_EQ(topics, std::vector<int> { 19030 });

    // A thumbnail shows its check box.
    form.Thumbnails().AppendImage(picture(50), 0);
    form.Thumbnails().SetChecked(0, true);
    // The index is fetched after the thumbnail was added and marked, as a model index is only good
    // until the model changes.
    const QModelIndex first = form.ImageEnMView->model()->index(0, 0);
    EXPECT_TRUE(first.flags().testFlag(Qt::ItemIsUserCheckable));
    EXPECT_EQ(first.data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST_F(ImageStackWindowTest, ZoomStaysWithinItsRange)
{
    TFormImageStack form;
    // With true the bar is moved along with the height; with false, as at the end of this test, it
    // is left alone.
    form.SetThumbnailHeight(800, true);
    EXPECT_EQ(form.ZoomTrackBar->value(), 800);
    // One step up would be 820, outside the range, so height, bar and icons all stay at 800.
    form.MPopupZoomIn->trigger();
    EXPECT_EQ(form.Thumbnails().ThumbnailHeight(), 800);
    EXPECT_EQ(form.ZoomTrackBar->value(), 800);
    EXPECT_EQ(form.ImageEnMView->iconSize(), QSize(566, 800));
    form.MPopupZoomOut->trigger();
    EXPECT_EQ(form.Thumbnails().ThumbnailHeight(), 780);
    EXPECT_EQ(form.ZoomTrackBar->value(), 780);
    EXPECT_EQ(form.ImageEnMView->iconSize(), QSize(552, 780));
    // The default height is the initial 140, but the width now comes from the ratio: 99 instead of
    // 100.
    form.MPopupZoomDefault->trigger();
    EXPECT_EQ(form.ImageEnMView->iconSize(), QSize(99, 140));
    EXPECT_EQ(form.ZoomTrackBar->value(), 140);
    // The bar's own change sizes the thumbnails.
    form.ZoomTrackBar->setValue(300);
    EXPECT_EQ(form.ImageEnMView->iconSize(), QSize(212, 300));
    // Outside the range the height stays, the bar is not moved.
    form.SetThumbnailHeight(30, false);
    // 30 is below the minimum of 50, so the 300 set through the bar remains.
    EXPECT_EQ(form.Thumbnails().ThumbnailHeight(), 300);
    EXPECT_EQ(form.ZoomTrackBar->value(), 300);
}

TEST_F(ImageStackWindowTest, PopupFollowsTheSelection)
{
    TFormImageStack form;
    fill(form.Thumbnails(), 3);
    // Called directly, this sets the items as they would be when the menu opens. With nothing
    // selected both are off.
    form.PopupMenuImagesPopup();
    EXPECT_FALSE(form.MPopupDelete->isEnabled());
    EXPECT_FALSE(form.MPopupNewDoc->isEnabled());
    // The handler is called directly, because triggering a disabled action does nothing. It must
    // return without asking: no answer is queued, and the count of two dialogs at the end leaves
    // no room for another.
    form.MPopupDeleteClick();
    EXPECT_EQ(form.Thumbnails().Count(), 3);

    select(form, 1);
    form.PopupMenuImagesPopup();
    EXPECT_TRUE(form.MPopupDelete->isEnabled());
    EXPECT_TRUE(form.MPopupNewDoc->isEnabled());
    EXPECT_FALSE(form.MPopupNewDoc->isChecked());
    // Triggering a checkable action flips it first, so the thumbnail takes over the new state,
    // here on.
    form.MPopupNewDoc->trigger();
    EXPECT_TRUE(form.Thumbnails().Thumb(1).Checked);
    EXPECT_EQ(form.ImageEnMView->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // Going to an unmarked thumbnail and back shows that the tick is read from the selected
    // thumbnail each time and not left over from the last click.
    select(form, 0);
    form.PopupMenuImagesPopup();
    EXPECT_FALSE(form.MPopupNewDoc->isChecked());
    select(form, 1);
    form.PopupMenuImagesPopup();
    EXPECT_TRUE(form.MPopupNewDoc->isChecked());
    form.MPopupNewDoc->trigger();
    EXPECT_FALSE(form.Thumbnails().Thumb(1).Checked);

    // The first deletion is declined and the second confirmed. The selection stays on B in
    // between, so both questions are about the same thumbnail.
    ui.answer(mrNo);
    ui.answer(mrYes);
    form.MPopupDelete->trigger();
    EXPECT_EQ(order(form.Thumbnails()), QStringLiteral("ABC"));
    form.MPopupDelete->trigger();
    EXPECT_EQ(order(form.Thumbnails()), QStringLiteral("AC"));
    ASSERT_EQ(ui.dialogs().size(), 2u);
    // The user sees numbers from 1, so row 1 is "Grafik 2".
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("Grafik 2 löschen?"));
    EXPECT_EQ(ui.dialogs()[0].buttons, (TMsgDlgButtons { TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo }));
    EXPECT_EQ(ui.dialogs()[0].type, TMsgDlgType::mtConfirmation);
}

// Whether a pixel of the insertion line's colour lies on the row between the two columns.
bool lineDrawn(const QImage& shot, const QLine& line)
{
    // Both ends are included, and one pixel of exactly this colour is enough. The grey test
    // pictures cannot be taken for it.
    for (int x = line.x1(); x <= line.x2(); ++x) {
        if (shot.pixelColor(x, line.y1()) == QColor(250, 46, 102))
            return true;
    }
    return false;
}

TEST_F(ImageStackWindowTest, DraggingMovesTheSelection)
{
    TFormImageStack form;
    fill(form.Thumbnails(), 5);
    // The rectangles and the grabbed picture depend on the layout, which is only settled once the
    // window is shown and its events are processed.
    form.show();
    QCoreApplication::processEvents();
    const std::vector<QRect> rects = form.ThumbnailRects();
    ASSERT_EQ(rects.size(), 5u);
    // Two pixels in from the left edge lies in the left half of the first thumbnail, which means
    // index 0.
    const QPoint onFirst = rects[0].topLeft() + QPoint(2, rects[0].height() / 2);

    // A drag from outside the view marks nothing.
    form.ImageEnMViewDragOver(onFirst, false);
    EXPECT_EQ(form.DragInsertPos(), -1);
    // Five pixels right of the middle of thumbnail 2 is its right half, so the mark goes behind
    // it, to 3.
    form.ImageEnMViewDragOver(rects[2].center() + QPoint(5, 0), true);
    EXPECT_EQ(form.DragInsertPos(), 3);
    // Index 3 is within the five thumbnails, so there is a line to dereference.
    const QLine line = *TImageStackModel::InsertionLine(rects, 3);
    EXPECT_TRUE(lineDrawn(form.ImageEnMView->viewport()->grab().toImage(), line));

    // Select adds to the selection without clearing it. Row 3 comes before row 1 to show that the
    // order of selecting does not matter.
    form.ImageEnMView->selectionModel()->select(
        form.ImageEnMView->model()->index(3, 0), QItemSelectionModel::Select);
    form.ImageEnMView->selectionModel()->select(
        form.ImageEnMView->model()->index(1, 0), QItemSelectionModel::Select);
    // B and D move to the front in list order, and the selection goes with them to rows 0 and 1.
    form.ImageEnMViewDragDrop(onFirst);
    EXPECT_EQ(order(form.Thumbnails()), QStringLiteral("BDACE"));
    std::vector<int> selected;
    for (const QModelIndex& index : form.ImageEnMView->selectionModel()->selectedIndexes())
        selected.push_back(index.row());
    // selectedIndexes() promises no order, so the rows are sorted before comparing.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<int> { 0, 1 }));

    // Ending the drag resets the mark to -1 and must also repaint the view, or the old line would
    // stay visible.
    form.ImageEnMViewEndDrag();
    EXPECT_EQ(form.DragInsertPos(), -1);
    EXPECT_FALSE(lineDrawn(form.ImageEnMView->viewport()->grab().toImage(), line));
}

TEST_F(ImageStackWindowTest, DroppedFilesOnlyWhileAllowed)
{
    QImage(120, 170, QImage::Format_RGB32).save(path(QStringLiteral("Foto.jpg")));
    test::writeGreyTiffPages(path(QStringLiteral("Stapel.tif")), 3);
    TFormImageStack form;
    fill(form.Thumbnails(), 1);
    // No answer is queued, since a drop that is not allowed is ignored without a message.
    dropOn(form, { path(QStringLiteral("Foto.jpg")) });
    EXPECT_EQ(form.Thumbnails().Count(), 1);

    form.SetAllowImportImages(true);
    EXPECT_TRUE(form.acceptDrops());
    // The refused three-page file raises a message during the drop, so its answer has to be ready
    // now.
    ui.answer(mrOk);
    dropOn(form, { path(QStringLiteral("Stapel.tif")), path(QStringLiteral("Foto.jpg")) });
    // The refused file does not hold back the good one behind it: one thumbnail from before plus
    // "Foto.jpg".
    ASSERT_EQ(form.Thumbnails().Count(), 2);
    EXPECT_EQ(form.Thumbnails().Thumb(1).Text, QStringLiteral("Foto.jpg"));
    EXPECT_EQ(form.Thumbnails().Thumb(1).ImageID, -1);
    EXPECT_EQ(
        form.ImageEnMView->model()->index(1, 0).data(Qt::DisplayRole).toString(), QStringLiteral("Foto.jpg"));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("Grafikformat \"Stapel.tif\" wird nicht unterstützt."));
    EXPECT_EQ(ui.dialogs()[0].type, TMsgDlgType::mtError);

    // Several refused files make one message.
    ui.answer(mrOk);
    dropOn(form, { path(QStringLiteral("Stapel.tif")), path(QStringLiteral("fehlt.jpg")) });
    EXPECT_EQ(form.Thumbnails().Count(), 2);
    // The first message is still in the record, so this one is the second, at index 1. A missing
    // file is reported in the same words as an unsupported one.
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs()[1].text,
        QStringLiteral("Grafikformat \"Stapel.tif\" wird nicht unterstützt.\r\n"
                       "Grafikformat \"fehlt.jpg\" wird nicht unterstützt."));
}

// Closing other than with OK asks while thumbnails exist, whether or not anything changed.
TEST_F(ImageStackWindowTest, ClosingWithoutOkAsks)
{
    {
        // Without thumbnails there is nothing to lose, so the window closes unasked.
        TFormImageStack empty;
        empty.show();
        empty.BtnCancel->click();
        EXPECT_FALSE(empty.isVisible());
        EXPECT_TRUE(ui.dialogs().empty());
    }
    TFormImageStack form;
    fill(form.Thumbnails(), 2);
    form.show();
    // No keeps the window open, with its thumbnails.
    ui.answer(mrNo);
    form.BtnCancel->click();
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(ui.dialogs().size(), 1u);
    // The fields are all compared before the next question is raised, as the record grows then.
    const TaskDialogRequest& question = ui.dialogs()[0];
    EXPECT_EQ(question.title, QStringLiteral("Verwerfen?"));
    EXPECT_EQ(
        question.text, QStringLiteral("Möchten Sie das Fenster schließen ohne die Änderungen zu speichern?"));
    EXPECT_EQ(question.dialogName, QStringLiteral("TFormImageStack.FormCloseQuery"));
    EXPECT_TRUE(question.persistent);
    // Switched off, the question counts as yes.
    EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbYes);

    // Closing the window directly leads to the same question as the button, and counts as
    // cancelled.
    ui.answer(mrYes);
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);

    // The thumbnails are still there, yet OK closes without asking: the number of dialogs stays at
    // two.
    form.show();
    form.BtnOk->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(ui.dialogs().size(), 2u);
}

// The height chosen last comes back when the window is next shown; a window never shown keeps
// what is stored.
TEST_F(ImageStackWindowTest, ThumbnailHeightIsRestored)
{
    {
        TFormImageStack form;
        form.show();
        EXPECT_EQ(form.Thumbnails().ThumbnailHeight(), 140);
        // No button is pressed: the height has to be in the file once the window is destroyed at
        // the end of this block.
        form.ZoomTrackBar->setValue(300);
    }
    EXPECT_EQ(storedHeight(), 300);
    {
        TFormImageStack unseen;
        // 500 is a valid height, so only the fact that the window was never shown keeps it out of
        // the file.
        unseen.SetThumbnailHeight(500, true);
    }
    EXPECT_EQ(storedHeight(), 300);
    TFormImageStack form;
    // Creating the window does not load the stored height; showing it does. Until then the initial
    // 140 applies.
    EXPECT_EQ(form.Thumbnails().ThumbnailHeight(), 140);
    form.show();
    EXPECT_EQ(form.Thumbnails().ThumbnailHeight(), 300);
    EXPECT_EQ(form.ZoomTrackBar->value(), 300);
    EXPECT_EQ(form.ImageEnMView->iconSize(), QSize(212, 300));
}

} // namespace
} // namespace zv
