/*
 * Checks the dialog that confirms the deletion of documents: which question it shows, which boxes
 * are visible and what it answers. The tests prepare the dialog for one or several documents, show
 * it without blocking and read its widgets and results; the closing test runs it modally through
 * Execute. What it answers depends on the view, the permission and two check boxes whose state
 * outlives a single confirmation. The layout tests let pending events run before they compare
 * positions and widths.
 */
#include "output/forms/form_delete_file_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "tests/archive/archive_support.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

// A configuration whose user settings lie in a temporary place, and one existing document file.
class FormDeleteFileDlg : public ::testing::Test {
protected:
    // The file must really exist, because the dialog treats a document with a missing file
    // differently. It is closed, and so written, when f goes out of scope.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        file = place.dir.filePath(QStringLiteral("Brief.txt"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Brief");
    }

    test::ArchivePlace place{test::Engine::SQLite};
    QString file;
};

// One confirmation of a single document: the view, the permission, the boxes the user leaves
// checked and the configured default, and what the dialog then shows and answers.
struct RuleCase {
    // Shown by SCOPED_TRACE, so that a failure names its row.
    const char* name;
    bool canUseTrash;  // false: the trash view
    bool allowPermanently;
    bool permanentlyChecked;
    bool filesChecked;
    // The configured default, which can check the file box on top of what the user left.
    bool deleteFileDefault;
    const char* question;
    bool permanentlyVisible;
    bool filesVisible;
    bool useTrash;
    bool deleteFiles;
    // False where neither the trash nor permanent deletion is open to the user, so there is
    // nothing to confirm.
    bool yesEnabled;
    // Index of the picture beside the question: 12 goes with the trash question, 98 with the
    // permanent one.
    int warningImage;
};

const char* const kTrashQuestion = "Möchten Sie dieses Dokument in den Papierkorb verschieben?";
const char* const kPermanentQuestion = "Möchten Sie dieses Dokument unwiderruflich löschen?";

TEST_F(FormDeleteFileDlg, RuleTableOfOneDocument)
{
    // The trash is used when permission is lacking, or when the normal view leaves the permanent
    // box unchecked. Files go only with a permanent deletion and a checked file box. Row 2 has the
    // file box checked but uses the trash, so DeleteFiles() is false; row 3 differs only in the
    // permanent box and gives true.
    const RuleCase cases[] = {
        {"normal view, trash chosen", true, true, false, false, false, kTrashQuestion, true, false, true, false, true,
         12},
        // The file box stays checked while hidden: the files of trashed documents are kept.
        {"normal view, trash chosen, hidden file box checked", true, true, false, true, false, kTrashQuestion, true,
         false, true, false, true, 12},
        {"normal view, permanently with files", true, true, true, true, false, kPermanentQuestion, true, true, false,
         true, true, 98},
        {"normal view, permanently without files", true, true, true, false, false, kPermanentQuestion, true, true,
         false, false, true, 98},
        {"trash view", false, true, false, true, false, kPermanentQuestion, false, true, false, true, true, 98},
        {"normal view without permission", true, false, true, true, false, kTrashQuestion, false, false, true, false,
         true, 12},
        {"trash view without permission", false, false, false, false, false, kTrashQuestion, false, true, true, false,
         false, 12},
        {"default checks the file box", true, true, true, false, true, kPermanentQuestion, true, true, false, true,
         true, 98},
        {"default needs the permission", false, false, false, false, true, kTrashQuestion, false, true, true, false,
         false, 12},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The place outlives the rows, so the default is set anew for each one, before its dialog
        // is built.
        place.config.DeleteFileDefault = c.deleteFileDefault;
        TFormDeleteFileDialog dlg;
        // The boxes are set before the preparation to stand for the state left by an earlier
        // confirmation.
        dlg.CBDeletePermanently->setChecked(c.permanentlyChecked);
        dlg.CBDeleteFiles->setChecked(c.filesChecked);
        dlg.PrepareSingle(QStringLiteral("Brief an Meier"), file, zedsDoc, c.canUseTrash, c.allowPermanently, nullptr);
        // isVisible() is false for children of a hidden window, so the dialog has to be shown
        // before the boxes are checked.
        dlg.show();
        EXPECT_EQ(dlg.LabelMessage->text(), QString::fromUtf8(c.question));
        EXPECT_EQ(dlg.CBDeletePermanently->isVisible(), c.permanentlyVisible);
        EXPECT_EQ(dlg.CBDeleteFiles->isVisible(), c.filesVisible);
        EXPECT_EQ(dlg.UseTrash(), c.useTrash);
        EXPECT_EQ(dlg.DeleteFiles(), c.deleteFiles);
        EXPECT_EQ(dlg.BtnYes->isEnabled(), c.yesEnabled);
        EXPECT_EQ(dlg.WarningImageIndex(), c.warningImage);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Dokument löschen"));
        EXPECT_EQ(dlg.CBDeleteFiles->text(), QStringLiteral("Datei löschen"));
        EXPECT_TRUE(dlg.LabelDocDescription->text().startsWith(QStringLiteral("Brief an Meier")));
        // A line break means that the file's path stands below the name. It appears only when the
        // file would be deleted, so a box that is checked but hidden in the trash case must not
        // bring it up.
        EXPECT_EQ(dlg.LabelDocDescription->text().contains(u'\n'), !c.useTrash && dlg.CBDeleteFiles->isChecked());
    }
}

// Lets the layouts place what a change of visibility moved.
void settle()
{
    // Handling a layout request can post another one; the second call takes up what the first left
    // behind.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST_F(FormDeleteFileDlg, CheckingPermanentlySwitchesQuestionAndPlacesTheFileBox)
{
    TFormDeleteFileDialog dlg;
    dlg.PrepareSingle(QStringLiteral("Brief"), file, zedsDoc, true, true, nullptr);
    dlg.show();
    dlg.CBDeletePermanently->click();
    settle();
    EXPECT_EQ(dlg.LabelMessage->text(), QString::fromUtf8(kPermanentQuestion));
    EXPECT_EQ(dlg.WarningImageIndex(), 98);
    EXPECT_TRUE(dlg.CBDeleteFiles->isVisible());
    // Beside and not overlapping: the left edge lies beyond the right edge of the other box.
    EXPECT_GT(dlg.CBDeleteFiles->x(), dlg.CBDeletePermanently->geometry().right());
    dlg.CBDeleteFiles->click();
    // The file's path follows the name, shortened to the label.
    const QString description = dlg.LabelDocDescription->text();
    EXPECT_TRUE(description.startsWith(QStringLiteral("Brief\n"))) << description.toStdString();
    EXPECT_TRUE(description.endsWith(QStringLiteral("Brief.txt"))) << description.toStdString();
    // Hidden first, so that the same dialog can be prepared again as for a new confirmation.
    dlg.hide();

    // In the trash view the file box takes the other box's place.
    dlg.PrepareSingle(QStringLiteral("Brief"), file, zedsTrash, false, true, nullptr);
    dlg.show();
    settle();
    EXPECT_FALSE(dlg.CBDeletePermanently->isVisible());
    EXPECT_EQ(dlg.CBDeleteFiles->x(), dlg.CBDeletePermanently->x());
    // Both boxes kept their state from the first confirmation.
    EXPECT_TRUE(dlg.CBDeletePermanently->isChecked());
    // The file box was checked in the first confirmation and nobody touched it since, so the trash
    // view starts with the files included.
    EXPECT_TRUE(dlg.DeleteFiles());
}

// The file box stands beside "Endgültig löschen" however wide that one's text is drawn.
TEST_F(FormDeleteFileDlg, FileBoxBesideThePermanentBoxAtAnyFontSize)
{
    // 0 keeps the font of the platform; 9 and 24 give a narrow and a very wide text.
    for (const int pointSize : {0, 9, 24}) {
        SCOPED_TRACE(pointSize);
        TFormDeleteFileDialog dlg;
        if (pointSize > 0) {
            QFont font = dlg.font();
            font.setPointSize(pointSize);
            // The font is set before the dialog is prepared and shown, so its first layout already
            // uses the larger text.
            dlg.setFont(font);
        }
        dlg.CBDeletePermanently->setChecked(true);
        dlg.PrepareSingle(QStringLiteral("Brief"), file, zedsDoc, true, true, nullptr);
        dlg.show();
        settle();
        ASSERT_TRUE(dlg.CBDeleteFiles->isVisible());
        EXPECT_GT(dlg.CBDeleteFiles->x(), dlg.CBDeletePermanently->geometry().right());
        // At least the size hint, so the text of the box is not cut off to make room for its
        // neighbour.
        EXPECT_GE(dlg.CBDeletePermanently->width(), dlg.CBDeletePermanently->sizeHint().width());
    }
}

// The file's path under the name is shortened to the width the label has, also after the
// dialog is made wider.
TEST_F(FormDeleteFileDlg, FilePathShortenedToTheLabelsWidth)
{
    // Two folder names of 70 characters make a path that cannot fit the label, while each name
    // stays within the usual limit of 255.
    const QString folder = place.dir.filePath(QString(70, u'a') + u'/' + QString(70, u'b'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString deepFile = folder + QStringLiteral("/Brief.txt");
    // An empty file is enough, but it has to exist: without it the path line would not appear.
    QFile f(deepFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    TFormDeleteFileDialog dlg;
    dlg.CBDeletePermanently->setChecked(true);
    dlg.CBDeleteFiles->setChecked(true);
    dlg.PrepareSingle(QStringLiteral("Brief"), deepFile, zedsDoc, true, true, nullptr);
    dlg.show();
    settle();
    // Takes what follows the first line break, read anew at each call because resizing changes the
    // text.
    const auto pathLine = [&] { return dlg.LabelDocDescription->text().section(u'\n', 1); };
    const QFontMetrics metrics(dlg.LabelDocDescription->font());
    const QString narrow = pathLine();
    // The shortening must keep the file name, the part by which the user recognises the file.
    EXPECT_TRUE(narrow.endsWith(QStringLiteral("Brief.txt"))) << narrow.toStdString();
    EXPECT_LT(narrow.size(), deepFile.size());
    EXPECT_LE(metrics.horizontalAdvance(narrow), dlg.LabelDocDescription->width());

    dlg.resize(dlg.width() + 300, dlg.height());
    settle();
    const QString wide = pathLine();
    // The longer text shows that the path is shortened from the full one again and not from the
    // already shortened line.
    EXPECT_GT(wide.size(), narrow.size()) << wide.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(wide), dlg.LabelDocDescription->width());
    EXPECT_TRUE(dlg.LabelDocDescription->text().startsWith(QStringLiteral("Brief\n")));
}

TEST_F(FormDeleteFileDlg, SeveralDocumentsAndAMissingFile)
{
    TFormDeleteFileDialog dlg;
    dlg.PrepareSeveral(3, zedsDoc, true, true);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Dokumente löschen"));
    EXPECT_EQ(dlg.CBDeleteFiles->text(), QStringLiteral("Dateien löschen"));
    EXPECT_EQ(dlg.LabelMessage->text(), QStringLiteral("Möchten Sie diese 3 Dokumente in den Papierkorb verschieben?"));
    EXPECT_EQ(dlg.LabelDocDescription->text(), QStringLiteral("3 Dokumente"));
    dlg.CBDeletePermanently->click();
    EXPECT_EQ(dlg.LabelMessage->text(), QStringLiteral("Möchten Sie diese 3 Dokumente unwiderruflich löschen?"));
    // For several documents the label would only repeat the count that the question already gives.
    EXPECT_FALSE(dlg.LabelDocDescription->isVisible());
    // Set through the box and not the preparation, so that the next confirmation inherits the
    // check.
    dlg.CBDeleteFiles->setChecked(true);
    dlg.hide();

    // A document without its file: the box is disabled but keeps its state, and so does the answer.
    dlg.PrepareSingle(QStringLiteral("Weg"), place.dir.filePath(QStringLiteral("fehlt.txt")), zedsDoc, true, true,
                      nullptr);
    dlg.show();
    EXPECT_FALSE(dlg.CBDeleteFiles->isEnabled());
    EXPECT_TRUE(dlg.CBDeleteFiles->isChecked());
    // The answer follows the box's state and not whether it is enabled, so it is true although
    // there is no file.
    EXPECT_TRUE(dlg.DeleteFiles());
    EXPECT_EQ(dlg.LabelDocDescription->text(), QStringLiteral("Weg"));
}

TEST_F(FormDeleteFileDlg, OnlyTheDeleteButtonAnswersYes)
{
    // One dialog serves all the cases, so a result left over from an earlier round would show up
    // in the next. The only case with mrYes comes last.
    TFormDeleteFileDialog dlg;
    const struct {
        const char* name;
        std::function<void()> close;
        int result;
    } cases[] = {
        {"Enter",
         [&] {
             // Sent directly to the delete button, the place where Return would be most likely to
             // confirm by accident.
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QCoreApplication::sendEvent(dlg.BtnYes, &key);
         },
         mrNo},
        {"Esc",
         [&] {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&dlg, &key);
         },
         mrNo},
        {"closing", [&] { dlg.close(); }, mrNo},
        {"no button", [&] { dlg.BtnNo->click(); }, mrNo},
        {"delete button", [&] { dlg.BtnYes->click(); }, mrYes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Execute blocks in its own event loop, so the closing action is queued beforehand and
        // runs inside that loop. Capturing c by reference holds because Execute returns before the
        // loop moves on to the next case.
        QTimer::singleShot(0, &dlg, [&] {
            // Enter is sent while the delete button has the focus: it still answers No.
            dlg.BtnYes->setFocus();
            c.close();
        });
        EXPECT_EQ(dlg.Execute(QStringLiteral("Brief"), file, zedsDoc, true, true, nullptr), c.result);
    }
}

TEST_F(FormDeleteFileDlg, CountBelowOneIsAnInternalError)
{
    TFormDeleteFileDialog dlg;
    // The preparation itself accepts the count of 0; the error comes when the label is set.
    dlg.PrepareSeveral(0, zedsDoc, true, true);
    EXPECT_EQ(test::errorOf([&] { dlg.SetLabel(); }),
              QStringLiteral("Interner Fehler. (TFormDeleteFileDlg.SetLabel)"));
    // Through Execute the error reaches its caller before anything shows.
    EXPECT_EQ(test::errorOf([&] { dlg.Execute(0, zedsDoc, true, true); }),
              QStringLiteral("Interner Fehler. (TFormDeleteFileDlg.SetLabel)"));
    // If the dialog did show, Execute would wait for an answer that nobody gives here.
    EXPECT_FALSE(dlg.isVisible());
}

}  // namespace
}  // namespace zv
