/*
 * Drives the AutoCAD set-up wizard through its real widgets, from the welcome page over type
 * names, program and folders to the finish page. Each test builds its own form and queues the
 * answers to message boxes before the step that raises them, then checks the boxes recorded by the
 * place. What the wizard did is read from the application database and from the calls recorded by
 * the main window. The state of the Next button shows whether a page accepts its input.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "cad/forms/form_autocad.h"
#include "database/application/appl_database.h"
#include "tests/cad/cad_setup_support.h"

namespace zv {
namespace {

class FormAutoCADTest : public test::CadSetupTest {
protected:
    FormAutoCADTest() { exe = file(QStringLiteral("acad/acad.exe")); }
    // A click on a disabled button does nothing in Qt, so a page that refuses its input stays
    // current. The checks of currentWidget() after a step catch that.
    static void next(TFormAutoCAD& form) { form.BtnNextPage->click(); }

    QString exe;
};

// The welcome page reports what the ".dwg" association gave; the name boxes show the existing
// types or the default names.
TEST_F(FormAutoCADTest, ShowingReportsTheProgram)
{
    const struct {
        const char* label;
        QString program;
        QString message;
        QString editText;
    } cases[] = {
        {"none", QString(), QStringLiteral("Auf Ihrem System wurde kein AutoCAD gefunden."), QString()},
        {"valid", exe, QStringLiteral("Auf Ihrem System wurde eine gültig AutoCAD-Installation gefunden:\n") + exe, exe},
        {"missing", QStringLiteral("/fehlt/acad.exe"),
         QStringLiteral("Auf Ihrem System wurde eine ungültig AutoCAD-Installation gefunden:\nDie Datei "
                        "\"/fehlt/acad.exe\" wurde nicht gefunden."),
         QString()},
    };
    for (const auto& c : cases) {
        // The fixture's lookup reads this map at the time of the call, so the entry has to be set
        // before the form is built and shown.
        programs[QStringLiteral(".dwg")] = c.program;
        TFormAutoCAD form;
        form.show();
        EXPECT_EQ(form.LabelApi->text(), c.message) << c.label;
        EXPECT_EQ(form.EditApplExe->text(), c.editText) << c.label;
        EXPECT_EQ(form.ComboDoctypeDwg->currentText(), QStringLiteral("AutoCAD Zeichnung")) << c.label;
        EXPECT_EQ(form.ComboDoctypeBlock->currentText(), QStringLiteral("AutoCAD Zeichnungsbauteil")) << c.label;
        // On the welcome page there is nothing to go back to, and the OK button stays hidden until
        // the finish page.
        EXPECT_TRUE(form.BtnNextPage->isEnabled() && !form.BtnPrevPage->isEnabled() && form.BtnOK->isHidden()) << c.label;
    }

    place.applDB.Connection().ExecSQL(
        QStringLiteral("INSERT INTO appl (applname, applintern, fileext) VALUES ('Konstruktion', 'AutoCAD.Drawing', 'dwg')"));
    // The row was inserted by direct SQL, past the open table, which shows it after a refresh. The
    // drawing box then takes the name "Konstruktion", while the block box, having no such row,
    // keeps its default.
    place.applDB.TableAppl().Refresh();
    TFormAutoCAD form;
    form.show();
    EXPECT_EQ(form.ComboDoctypeDwg->currentText(), QStringLiteral("Konstruktion"));
    EXPECT_EQ(form.ComboDoctypeBlock->currentText(), QStringLiteral("AutoCAD Zeichnungsbauteil"));
}

// A user the administrator locked out sees the lock message and cannot go on.
TEST_F(FormAutoCADTest, LockedUserCanOnlyCancel)
{
    // The lock message is already recorded when show() returns, so its answer must be queued
    // before the form is built.
    place.ui.answer(mrOk);
    TFormAutoCAD form(nullptr, QStringLiteral("AutoCAD &einrichten..."), false);
    form.show();
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs().at(0).helpContext, 16100);
    // The caption is passed with a menu accelerator, "&einrichten", and the message has to show it
    // without the ampersand.
    EXPECT_TRUE(place.ui.dialogs().at(0).text.contains(QStringLiteral("AutoCAD einrichten")));
    EXPECT_FALSE(form.BtnNextPage->isEnabled());
}

// Through the pages: the names rule, a typed program that does not exist (warning, Next off), a
// frame folder that does not exist; Finish runs the set-up and closing reloads the archive.
TEST_F(FormAutoCADTest, PagesAndFinish)
{
    TFormAutoCAD form;
    form.show();
    next(form);
    ASSERT_EQ(form.PageControl->currentWidget(), form.TabShApplName);
    // Both boxes start ticked, so these two clicks leave no type chosen and Next goes off. The
    // drawing type is ticked again below, the block type is not.
    form.CBDoctypeDwg->click();
    form.CBDoctypeBlock->click();
    EXPECT_FALSE(form.BtnNextPage->isEnabled());
    EXPECT_FALSE(form.ComboDoctypeDwg->isEnabled());
    form.CBDoctypeDwg->click();
    // A ticked type needs a name: the empty text keeps Next off, "Zeichnung" turns it on.
    form.ComboDoctypeDwg->setEditText(QString());
    EXPECT_FALSE(form.BtnNextPage->isEnabled());
    form.ComboDoctypeDwg->setEditText(QStringLiteral("Zeichnung"));
    EXPECT_TRUE(form.BtnNextPage->isEnabled());
    next(form);

    ASSERT_EQ(form.PageControl->currentWidget(), form.TabShApplExe);
    EXPECT_TRUE(form.BtnNextPage->isEnabled()) << "a new type name leaves Next as it is on arrival";
    form.EditApplExe->setText(QStringLiteral("/fehlt.exe"));
    // QLineEdit::setText() clears the modified flag, so it is set by hand to make the text count
    // as typed. The exit handler is then called directly, since no focus change takes place in the
    // test.
    form.EditApplExe->setModified(true);
    place.ui.answer(mrOk);
    form.EditApplExeExit();
    EXPECT_EQ(place.ui.dialogs().back().text, QStringLiteral("Die Datei \"/fehlt.exe\" wurde nicht gefunden."));
    EXPECT_EQ(place.ui.dialogs().back().type, TMsgDlgType::mtWarning);
    EXPECT_FALSE(form.BtnNextPage->isEnabled());
    // An existing program has to lift the block again, so that a wrong entry does not hold the
    // user on this page.
    form.EditApplExe->setText(exe);
    form.EditApplExe->setModified(true);
    form.EditApplExeExit();
    EXPECT_TRUE(form.BtnNextPage->isEnabled());
    next(form);

    ASSERT_EQ(form.PageControl->currentWidget(), form.TabShDocPath);
    // Unlike the program, the folder is checked as its text changes, without an exit handler. A
    // missing folder turns Next off, while an empty box is accepted.
    form.EditFramePath->setText(place.dir.filePath(QStringLiteral("fehlt")));
    EXPECT_FALSE(form.BtnNextPage->isEnabled());
    form.EditFramePath->clear();
    EXPECT_TRUE(form.BtnNextPage->isEnabled());
    next(form);

    ASSERT_EQ(form.PageControl->currentWidget(), form.TabShFinish);
    EXPECT_TRUE(form.BtnNextPage->isHidden());
    EXPECT_FALSE(form.BtnOK->isHidden());
    EXPECT_TRUE(form.LabelExeText->text().contains(QStringLiteral("acad")));
    form.BtnOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // One row is expected, because the block type was left unticked; with both ticked a second
    // type would be asked for.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM appl"), {"applname", "applintern"}),
              QStringList{QStringLiteral("applname=Zeichnung|applintern=AutoCAD.Drawing")});
    EXPECT_TRUE(window.calls.contains(QStringLiteral("ReloadDocumentDatabase"))) << "the set-up added fields";
}

// The program and template pages take what the chosen drawing type has, else the template and
// frame folder of the common files.
TEST_F(FormAutoCADTest, PagesTakeDefaults)
{
    // This file exists, so in the first pass, where no type supplies a template, the page offers
    // it and Next stays on.
    const QString defaultTemplate = file(QStringLiteral("Gemeinsam/Template/template.dwg"));
    QDir().mkpath(common() + QStringLiteral("Template/RodEdera"));
    // The order matters: the rows inserted in the second pass stay in the database, so the pass
    // without a type has to come first.
    for (const bool typeExists : {false, true}) {
        if (typeExists) {
            // The name equals the default in the drawing box, so the wizard finds this type
            // without a choice being made. Its template path does not exist, which is what turns
            // Next off in this pass.
            place.applDB.Connection().ExecSQL(QStringLiteral(
                "INSERT INTO appl (applname, applintern, doctype, fileext, shellnewdata) VALUES ('AutoCAD Zeichnung', 'AutoCAD.Drawing', 'D', 'dwg', '/alt/vorlage.dwg')"));
            place.applDB.Connection().ExecSQL(QStringLiteral(
                "INSERT INTO applcmd (applname, cmdname, cmdcaption, cmdtype, applexe) VALUES ('AutoCAD Zeichnung', 'open', 'Öffnen', 'C', :parExe)"),
                {exe});
            // Opened again, so that the type's commands are those the table shows.
            place.applDB.Close();
            place.applDB.Open();
        }
        TFormAutoCAD form;
        form.show();
        next(form);
        next(form);
        EXPECT_EQ(form.EditApplExe->text(), typeExists ? exe : QString()) << typeExists;
        EXPECT_EQ(form.BtnNextPage->isEnabled(), true) << typeExists;
        // Gives both passes the same existing program, so that the next page differs just by what
        // the type supplies.
        form.EditApplExe->setText(exe);
        next(form);
        ASSERT_EQ(form.PageControl->currentWidget(), form.TabShDocPath);
        EXPECT_EQ(form.EditTemplate->text(), typeExists ? QStringLiteral("/alt/vorlage.dwg") : defaultTemplate) << typeExists;
        // The type row holds no frame folder, so both passes expect the one below the common
        // files.
        EXPECT_EQ(form.EditFramePath->text(), common() + QStringLiteral("Template/RodEdera/")) << typeExists;
        EXPECT_EQ(form.BtnNextPage->isEnabled(), !typeExists) << "a template that does not exist holds Next";
    }
}

// Cancel writes nothing and reloads nothing.
TEST_F(FormAutoCADTest, CancelWritesNothing)
{
    TFormAutoCAD form;
    form.show();
    next(form);
    // Cancelled from the names page, after the wizard has moved on, to show that paging alone
    // stores nothing.
    form.BtnCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM appl"), {"applname"}).isEmpty());
    EXPECT_TRUE(window.calls.isEmpty());
}

// The automatic set-up presets the folders, asks, shows the wizard and ends with "Fertig" however
// the wizard was closed; No ends it at once.
TEST_F(FormAutoCADTest, AutomaticSetup)
{
    {
        TFormAutoCAD form;
        form.ExecutedFromSetupAssist = true;
        // The answers are used in order: Yes to the opening question, OK to the closing message.
        place.ui.answer(mrYes);
        place.ui.answer(mrOk);
        // The call below returns after the wizard is closed, so the click has to be queued
        // beforehand. It fires once the wizard's event loop runs.
        QTimer::singleShot(0, &form, [&form] { form.BtnCancel->click(); });
        form.AutomaticCreateAutoCADDocTypes(exe);
        ASSERT_EQ(place.ui.dialogs().size(), 2u);
        EXPECT_EQ(place.ui.dialogs().at(0).title, QStringLiteral("Assistent"));
        // The text is compared exactly, including its mix of "\r\n" and bare "\r".
        EXPECT_EQ(place.ui.dialogs().at(0).text,
                  QStringLiteral("Der Einrichtungs-Assistent hat AutoCAD lokalisiert.\r\nMöchten Sie jetzt die erweiterten "
                                 "Funktionen für AutoCAD einrichten?\r\n- Automatische Schriftkopf-Erzeugung\r- "
                                 "Volltextindexierung\r- Einfügen von Blöcken in Zeichnungen\r- und andere..."));
        EXPECT_EQ(place.ui.dialogs().at(0).helpContext, 3100);
        EXPECT_EQ(place.ui.dialogs().at(1).title, QStringLiteral("Fertig"));
        EXPECT_EQ(place.ui.dialogs().at(1).text,
                  QStringLiteral("Die AutoCAD-Einrichtung ist abgeschlossen.\r\nSie können zusätzliche AutoCAD-Funktionen "
                                 "definieren. Wählen Sie dazu im Hauptmenü \"Datei | Optionen\" den Befehl \"Dokumenttyp\"."));
        // This test creates neither the template nor the frame folder, so the presets are checked
        // as plain paths.
        EXPECT_EQ(form.EditTemplate->text(), common() + QStringLiteral("Template/template.dwg"));
        EXPECT_EQ(form.EditFramePath->text(), common() + QStringLiteral("Template/RodEdera/"));
        EXPECT_EQ(form.EditApplExe->text(), exe);
    }
    TFormAutoCAD form;
    place.ui.answer(mrNo);
    form.AutomaticCreateAutoCADDocTypes(exe);
    // The dialogs add up over both runs: two from the first and the question alone from this one.
    // A closing message after No would make four.
    EXPECT_EQ(place.ui.dialogs().size(), 3u);
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace zv
