/*
 * Drives a modal file-choice dialog from inside its own event loop: the helpers queue a zero-delay
 * timer, call Execute, and the timer's callback operates the shown dialog. Execute's return value
 * then tells what the dialog decided: 1 to 4 for a checked radio button, 255 when none is checked,
 * 0 when the dialog ends without a choice. Questions the dialog raises go to test::ScriptedSeams,
 * which takes its replies from answers queued beforehand and keeps the requests for inspection. An
 * answer therefore has to be queued before the click that needs it.
 */
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "admin/db_match_confirm_file.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui_seams.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using Form = TFormDBMatchConfirmFile;
using Action = std::function<void(Form&)>;

const QString kCancelQuestion = QStringLiteral("Datensynchronisierung abbrechen?");
const QString kAllQuestion =
    QStringLiteral("Soll die Auswahl für alle zu synchronisierenden Dateien übernommen werden?");

// Runs Execute with `act` done on the shown dialog; `act` must close it. A dialog left open
// fails the test and is closed with OK.
quint8 executeWith(Form& form, const Action& act, const QString& opened = QStringLiteral("/a/datei.pdf"),
                   const QString& sync = QStringLiteral("/b/datei.pdf"))
{
    // Queued before Execute, because Execute returns only once the dialog is closed. With the form
    // as context object, Qt drops the callback if the form is destroyed first.
    QTimer::singleShot(0, &form, [&form, act] {
        if (!form.isVisible()) {
            ADD_FAILURE() << "the dialog is not shown";
            return;
        }
        act(form);
        if (form.isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            // The qualified call goes straight to the base class, so no override of done in the
            // form takes part in this emergency close.
            form.QDialog::done(mrOk);
        }
    });
    return form.Execute(opened, sync);
}

// Execute when the dialog must not be shown: a dialog shown anyway fails the test and is closed.
quint8 executeUnshown(Form& form)
{
    bool shown = false;
    // The callback writes to the local `shown`, so it must have run before this function returns.
    // If Execute comes back without an event loop, the timer is still pending and the
    // processEvents call below delivers it.
    QTimer::singleShot(0, &form, [&form, &shown] {
        if (form.isVisible()) {
            shown = true;
            form.QDialog::done(mrOk);
        }
    });
    const quint8 result = form.Execute(QStringLiteral("/a/x.pdf"), QStringLiteral("/b/x.pdf"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    return result;
}

TEST(DBMatchConfirmFileTest, CaptionsHintsAndHelpContexts)
{
    Form form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Gültige Datei festlegen"));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(form.LabelConfirm->text(), QStringLiteral("Welche Datei möchten Sie übernehmen?"));
    EXPECT_FALSE(form.OkForAll());
    EXPECT_TRUE(form.RBOpenedDB->isChecked());
    EXPECT_TRUE(form.BtnOk->isDefault());
    EXPECT_FALSE(form.EditOpenedDB->isEnabled());
    EXPECT_FALSE(form.EditSyncDB->isEnabled());

    // The two line edits leave `text` empty; it is compared only for controls that are buttons.
    struct Case {
        QWidget* control;
        QString text;  // of buttons
        QString hint;
        int helpContext;
    };
    const Case cases[] = {
        {form.RBOpenedDB, QStringLiteral("Datei des ge&öffneten Archivs:"), {}, 5685},
        {form.EditOpenedDB, {}, {}, 5685},
        {form.RBSyncDB, QStringLiteral("Datei des &Synchronarchivs:"), {}, 5686},
        {form.EditSyncDB, {}, {}, 5686},
        {form.RBDontCopy, QStringLiteral("Datei nich&t synchronisieren"), {}, 5688},
        {form.RBNewFile, QStringLiteral("Die &neuere Datei"), {}, 5687},
        {form.BtnOk, QStringLiteral("&OK"), QStringLiteral("Markierte Datei übernehmen"), 5681},
        {form.BtnAll, QStringLiteral("&Alle"), QStringLiteral("Alle übernehmen"), 5682},
        {form.BtnCancel, QStringLiteral("&Abbrechen"), QStringLiteral("Synchronisierung abbrechen"), 5683},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        // The cast succeeds for radio buttons and push buttons alike and gives null for the line
        // edits, which skips the caption check for them.
        if (auto* button = qobject_cast<QAbstractButton*>(c.control)) {
            EXPECT_EQ(button->text(), c.text);
        }
        EXPECT_EQ(c.control->toolTip(), c.hint);
        EXPECT_EQ(HelpContextOf(c.control), c.helpContext);
    }

    // The radio buttons stand in this order, each file's box below its button.
    form.show();
    // y() counts from the parent widget's top, and the positions are read after show() so that the
    // layout has placed the controls. Neighbours are compared pairwise, which gives five
    // comparisons for six controls.
    const QWidget* order[] = {form.RBOpenedDB, form.EditOpenedDB, form.RBSyncDB, form.EditSyncDB,
                              form.RBDontCopy, form.RBNewFile};
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(order[i - 1]->y(), order[i]->y()) << order[i]->objectName().toStdString();
}

TEST(DBMatchConfirmFileTest, LongNamesAreShortenedToTheBoxesShortOnesShownWhole)
{
    test::ScriptedSeams ui;
    Form form;
    // The 120 letters in the middle make the path too wide for the box, while its recognisable
    // start and end remain to be checked.
    const QString longName = QStringLiteral("/home/benutzer/Dokumente/Archiv/") + QString(120, u'x') +
                             QStringLiteral("/Rechnung 2026.pdf");
    const QString shortName = QStringLiteral("/b/x.pdf");
    const quint8 result = executeWith(
        form,
        [&](Form& f) {
            const QString shown = f.EditOpenedDB->text();
            EXPECT_NE(shown, longName);
            // U+2026 is the single ellipsis character. Together with the checks on "/home" and
            // ".pdf" it shows that the cut is made in the middle of the path.
            EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(shown.startsWith(QStringLiteral("/home"))) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(QStringLiteral(".pdf"))) << shown.toStdString();
            // The width is measured with the box's own font, since the number of characters that
            // fit depends on it. The full path stays reachable through the tooltip.
            EXPECT_LE(f.EditOpenedDB->fontMetrics().horizontalAdvance(shown), f.EditOpenedDB->width());
            EXPECT_EQ(f.EditOpenedDB->toolTip(), longName);
            EXPECT_EQ(f.EditSyncDB->text(), shortName);
            EXPECT_EQ(f.EditSyncDB->toolTip(), shortName);
            f.BtnOk->click();
        },
        longName, shortName);
    EXPECT_EQ(result, 1);

    // The next conflict shows its own names.
    executeWith(form, [&](Form& f) {
        EXPECT_EQ(f.EditOpenedDB->toolTip(), QStringLiteral("/c/y.pdf"));
        EXPECT_EQ(f.EditOpenedDB->text(), QStringLiteral("/c/y.pdf"));
        f.BtnOk->click();
    }, QStringLiteral("/c/y.pdf"), shortName);
}

TEST(DBMatchConfirmFileTest, OkReturnsTheCheckedChoice)
{
    test::ScriptedSeams ui;  // no question may come
    struct Case {
        // A pointer to member lets the table name a button before any form exists; each case then
        // applies it to a fresh form.
        QRadioButton* Form::*button;  // null: none checked
        quint8 expected;
    };
    // The results do not follow the order on the form: the newer file gives 3 and not
    // synchronising gives 4, although the latter's button stands higher.
    const Case cases[] = {
        {&Form::RBOpenedDB, 1}, {&Form::RBSyncDB, 2}, {&Form::RBNewFile, 3}, {&Form::RBDontCopy, 4}, {nullptr, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Form form;
        const quint8 result = executeWith(form, [&](Form& f) {
            if (c.button) {
                (f.*c.button)->click();
            } else {
                // Qt does not let the checked button of an auto-exclusive group be unchecked, so
                // the exclusiveness is switched off first. Only then can OK meet a form with no
                // choice, which gives 255.
                f.RBOpenedDB->setAutoExclusive(false);
                f.RBOpenedDB->setChecked(false);
            }
            f.BtnOk->click();
        });
        EXPECT_EQ(result, c.expected);
        EXPECT_TRUE(ui.dialogs().empty());
    }
}

// A dialog that ends without an answer (closed with the session) copies nothing, now or later.
TEST(DBMatchConfirmFileTest, EndedWithoutAnswerIsNoChoice)
{
    test::ScriptedSeams ui;  // no question may come
    Form form;
    // The synchronous file is checked first, so a result of 0 instead of 2 shows that the checked
    // button does not count without OK. The second call on the same form shows that nothing was
    // kept from the first.
    const quint8 result = executeWith(form, [](Form& f) {
        f.RBSyncDB->click();
        f.done(QDialog::Rejected);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(executeWith(form, [](Form& f) { f.done(QDialog::Rejected); }), 0);
    EXPECT_TRUE(ui.dialogs().empty());
}

TEST(DBMatchConfirmFileTest, AllWithYesKeepsTheChoiceForTheRestOfTheRun)
{
    test::ScriptedSeams ui;
    Form form;
    ui.answer(mrYes);
    EXPECT_EQ(executeWith(form,
                          [](Form& f) {
                              f.RBNewFile->click();
                              f.BtnAll->click();
                          }),
              3);
    // Fatal on a wrong count, because the next lines index the first request.
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, kAllQuestion);
    EXPECT_EQ(ui.dialogs()[0].defaultButton, TMsgDlgBtn::mbYes);
    EXPECT_TRUE(form.OkForAll());
    // Both later calls return the kept 3 without showing the dialog, and the number of questions
    // stays at one.
    EXPECT_EQ(executeUnshown(form), 3);
    EXPECT_EQ(executeUnshown(form), 3);
    EXPECT_EQ(ui.dialogs().size(), 1u);
}

TEST(DBMatchConfirmFileTest, AllWithNoKeepsTheDialogOpen)
{
    test::ScriptedSeams ui;
    Form form;
    ui.answer(mrNo);
    EXPECT_EQ(executeWith(form,
                          [](Form& f) {
                              f.RBSyncDB->click();
                              f.BtnAll->click();
                              // The No must leave the dialog usable: the OK click that follows is
                              // what ends it, with the choice made earlier.
                              EXPECT_TRUE(f.isVisible());
                              f.BtnOk->click();
                          }),
              2);
    EXPECT_EQ(ui.dialogs().size(), 1u);
    EXPECT_FALSE(form.OkForAll());
    // The next conflict asks again.
    EXPECT_EQ(executeWith(form, [](Form& f) { f.BtnOk->click(); }), 2);
}

TEST(DBMatchConfirmFileTest, CancellingAsksAndClosesOnlyOnYes)
{
    struct Case {
        const char* name;
        Action cancel;
    };
    const Case ways[] = {
        {"close button", [](Form& f) { f.close(); }},
        {"Abbrechen", [](Form& f) { f.BtnCancel->click(); }},
        {"Escape", [](Form& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
    };
    for (const Case& way : ways) {
        SCOPED_TRACE(way.name);
        // Fresh seams and a fresh form for each way, so the count of two questions belongs to this
        // way alone. The answers are used in order: No for the first attempt, Yes for the second.
        test::ScriptedSeams ui;
        Form form;
        ui.answer(mrNo);
        ui.answer(mrYes);
        const quint8 result = executeWith(form, [&](Form& f) {
            f.RBSyncDB->click();
            way.cancel(f);
            EXPECT_TRUE(f.isVisible());  // No keeps it open
            way.cancel(f);
        });
        EXPECT_EQ(result, 0);
        ASSERT_EQ(ui.dialogs().size(), 2u);
        for (const TaskDialogRequest& question : ui.dialogs()) {
            EXPECT_EQ(question.text, kCancelQuestion);
            EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbYes);
            EXPECT_EQ(question.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
        }
    }
}

}  // namespace
}  // namespace zv
