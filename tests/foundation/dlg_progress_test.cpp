// Units: form_progress (progress window), download_status_callback (download status).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMetaClassInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "foundation/download_status_callback.h"
#include "foundation/ui/form_progress.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

std::unique_ptr<TFormProgress> makeForm(const QString& top, const QString& bottom, int maximum, bool cancel)
{
    std::unique_ptr<IProgressWindow> window = MakeFormProgress({top, bottom, maximum, cancel, true, nullptr});
    return std::unique_ptr<TFormProgress>(static_cast<TFormProgress*>(window.release()));
}

TEST(FormProgressTest, LabelsShowOnlyWhenSetAndTheBarMakesRoomForTheCancelButton)
{
    auto plain = makeForm({}, {}, 10, false);
    EXPECT_TRUE(plain->isVisible());
    EXPECT_FALSE(plain->LabelTop->isVisible());
    EXPECT_FALSE(plain->LabelBottom->isVisible());
    EXPECT_FALSE(plain->BtnCancel->isVisible());
    EXPECT_EQ(plain->ProgressBar->maximum(), 10);
    const int fullRight = plain->ProgressBar->geometry().right();
    EXPECT_GT(fullRight, plain->width() - 20);

    auto withCancel = makeForm(QStringLiteral("Import"), QStringLiteral("x"), 10, true);
    EXPECT_TRUE(withCancel->LabelTop->isVisible());
    EXPECT_EQ(withCancel->LabelTop->text(), QStringLiteral("Import"));
    ASSERT_TRUE(withCancel->BtnCancel->isVisible());
    EXPECT_EQ(withCancel->BtnCancel->x() - (withCancel->ProgressBar->geometry().right() + 1), 6);
    EXPECT_EQ(withCancel->windowTitle(), QStringLiteral("Bitte warten"));
}

// A step of an operation shows its own progress window over the operation's: neither takes the
// activation back from the other, so stepping returns. A counter breaks a ping-pong by hiding
// both windows, so that the fault shows as a failure and not as a hang.
TEST(FormProgressTest, NestedProgressWindowsDoNotFightForActivation)
{
    auto outer = makeForm(QStringLiteral("Beispiel-Dokumente"), {}, 3, true);
    auto inner = makeForm(QStringLiteral("Dateien kopieren"), {}, 3, true);
    int activations = 0;
    struct Counter : QObject {
        int& count;
        QList<QWidget*> windows;
        Counter(int& c, QList<QWidget*> w) : count(c), windows(std::move(w)) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::ActivationChange && ++count > 100)
                for (QWidget* window : windows)
                    window->hide();
            return false;
        }
    } counter(activations, {outer.get(), inner.get()});
    outer->installEventFilter(&counter);
    inner->installEventFilter(&counter);
    outer->activateWindow();
    for (int i = 0; i < 3; ++i) {
        inner->Step();
        outer->Step();
    }
    EXPECT_LE(activations, 100);
    outer->removeEventFilter(&counter);
    inner->removeEventFilter(&counter);
}

TEST(FormProgressTest, CancelAsksAndOnlyYesCancelsWhileTheWindowStaysOpen)
{
    test::ScriptedSeams ui;
    auto form = makeForm(QStringLiteral("Kopieren"), {}, 5, true);

    ui.answer(mrNo);
    form->BtnCancel->click();
    EXPECT_FALSE(form->CheckUserCancel());
    EXPECT_FALSE(form->Paused());
    EXPECT_TRUE(form->ProgressBar->isEnabled());
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("Möchten Sie wirklich abbrechen?"));

    ui.answer(mrYes);
    QTest::keyClick(form.get(), Qt::Key_Escape);  // Esc answers the cancel button
    EXPECT_TRUE(form->CheckUserCancel());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->OnAbArchiveProgressEvent(42));
    EXPECT_EQ(form->LabelBottom->text(), QStringLiteral("42%"));
    EXPECT_TRUE(form->property("Canceled").toBool());
}

TEST(FormProgressTest, WithoutCancelButtonEscapeDoesNothing)
{
    test::ScriptedSeams ui;
    auto form = makeForm({}, {}, 5, false);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->CheckUserCancel());
    EXPECT_TRUE(ui.dialogs().empty());
}

// A disabled cancel button neither clicks nor answers Esc; the window shown again has it enabled.
TEST(FormProgressTest, ADisabledCancelButtonCancelsNothing)
{
    test::ScriptedSeams ui;
    auto form = makeForm({}, {}, 5, true);
    form->SetCancelEnabled(false);
    EXPECT_FALSE(form->BtnCancel->isEnabled());
    EXPECT_FALSE(form->CancelEnabled());
    form->BtnCancel->click();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->CheckUserCancel());
    EXPECT_TRUE(ui.dialogs().empty());

    form->Close();
    form->Show();
    EXPECT_TRUE(form->BtnCancel->isEnabled());
    EXPECT_TRUE(form->CancelEnabled());
}

TEST(FormProgressTest, CountMarqueeMinimizedNamesAndReuseAfterClose)
{
    auto form = makeForm(QStringLiteral("oben"), {}, 10, true);
    UpdateFormProgress(form.get(), 3, true, QStringLiteral("Seite"));
    EXPECT_EQ(form->ProgressBar->value(), 3);
    EXPECT_EQ(form->LabelTop->text(), QStringLiteral("Seite"));
    EXPECT_EQ(form->LabelBottom->text(), QStringLiteral("3 von 10"));

    form->SetMarqueeProgress();
    EXPECT_EQ(form->ProgressBar->maximum(), 0);  // Qt's busy bar
    EXPECT_EQ(form->Maximum(), 100);
    form->SetNormalProgress(4, 8);
    EXPECT_EQ(form->ProgressBar->maximum(), 8);
    EXPECT_EQ(form->ProgressBar->value(), 4);

    const QString longName = QStringLiteral("/home/anna/Dokumente/") + QString(200, u'a') + QStringLiteral("/Ende.pdf");
    form->SetLabelBottomMinimize(longName);
    EXPECT_NE(form->LabelBottom->text(), longName);
    EXPECT_LE(form->LabelBottom->fontMetrics().horizontalAdvance(form->LabelBottom->text()),
              form->width() - form->LabelBottom->x());
    EXPECT_EQ(form->LabelBottom->toolTip(), longName);
    form->SetCaption(QStringLiteral("Update: aktualisiere Archiv..."));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Update: aktualisiere Archiv..."));

    form->Close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Bitte warten"));
    EXPECT_TRUE(form->Caption().isEmpty());
    EXPECT_TRUE(form->LabelTop->text().isEmpty());
    EXPECT_FALSE(form->BtnCancel->isVisibleTo(form.get()));
    form->Show();
    EXPECT_FALSE(form->LabelTop->isVisible());
    EXPECT_EQ(form->ProgressBar->value(), 0);
    EXPECT_GT(form->ProgressBar->geometry().right(), form->width() - 20);  // full width again

    const QPoint shownAt = form->pos();
    form->MoveBy(10, form->Height() + 10);
    EXPECT_EQ(form->pos(), shownAt + QPoint(10, form->frameGeometry().height() + 10));
}

TEST(FormProgressTest, ScriptsReachMaxPosStepAndCanceled)
{
    const QMetaObject& meta = TFormProgress::staticMetaObject;
    EXPECT_STREQ(meta.classInfo(meta.indexOfClassInfo("ScriptName")).value(), "TZeFormProgress");
    EXPECT_STREQ(meta.classInfo(meta.indexOfClassInfo("ScriptUnit")).value(), "ProgressBar");
    QWidget owner;
    QObject* object = meta.newInstance(Q_ARG(QWidget*, &owner));  // the owner frees it
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->parent(), &owner);
    EXPECT_TRUE(object->setProperty("Max", 20));
    EXPECT_TRUE(object->setProperty("Pos", 5));
    EXPECT_TRUE(QMetaObject::invokeMethod(object, "Step", Q_ARG(int, 3)));
    EXPECT_EQ(object->property("Pos").toInt(), 8);
    EXPECT_EQ(object->property("Max").toInt(), 20);
    EXPECT_FALSE(object->property("Canceled").toBool());
    EXPECT_FALSE(object->setProperty("Canceled", true));  // read only
}

TEST(DownloadStatusCallbackTest, ShowsStatusTextsThenBytesThenDoneAndStopsOnCancel)
{
    test::ScriptedSeams ui;
    ui.cancelProgressAtCheck(4);
    TDownloadStatusCallback callback(QStringLiteral("Lade herunter"));
    ASSERT_EQ(ui.progressWindows().size(), 1u);
    const auto& record = ui.progressWindows()[0];
    EXPECT_EQ(record->request.topText, QStringLiteral("Lade herunter"));
    EXPECT_EQ(record->request.bottomText, QStringLiteral(" "));
    EXPECT_TRUE(record->request.showCancelButton);

    EXPECT_TRUE(callback.OnProgress(0, 0, 1, QStringLiteral("Suche Server")));
    EXPECT_TRUE(callback.OnProgress(512, 2048, BINDSTATUS_DOWNLOADINGDATA, {}));
    EXPECT_TRUE(callback.OnProgress(2048, 2048, BINDSTATUS_ENDDOWNLOADDATA, {}));
    EXPECT_EQ(record->bottomLabels,
              (QStringList{QStringLiteral(" "), QStringLiteral("Suche Server"), QStringLiteral("512"),
                           QStringLiteral("Fertig")}));
    EXPECT_EQ(callback.Window()->Maximum(), 2048);
    EXPECT_EQ(callback.Window()->Position(), 512);

    // Beyond the bar's int range the bar scales, the label keeps the exact byte count.
    EXPECT_FALSE(callback.OnProgress(6'000'000'000LL, 8'000'000'000LL, BINDSTATUS_DOWNLOADINGDATA, {}));
    EXPECT_EQ(record->bottomLabels.last(), QStringLiteral("6000000000"));
    EXPECT_GT(callback.Window()->Maximum(), 0);
    EXPECT_EQ(qint64(callback.Window()->Position()) * 4, qint64(callback.Window()->Maximum()) * 3);
}

}  // namespace
}  // namespace zv
