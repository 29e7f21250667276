#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "cad/forms/form_megacad.h"
#include "database/application/appl_database.h"
#include "tests/cad/cad_setup_support.h"

namespace zv {
namespace {

class FormMegaCADTest : public test::CadSetupTest {
protected:
    FormMegaCADTest()
    {
        exe = file(QStringLiteral("MegaCAD/megacad.exe"));
        plot = file(QStringLiteral("MegaCAD/plot/wplot32.exe"));
    }
    // The DDE test without DDE: the user's answers decide; nothing is started.
    void scriptDde(TFormMegaCAD& form)
    {
        form.DdeTest.tryService = [](const QString&) { return false; };
        form.DdeTest.startProgram = [this](const QString& program) { started << program; };
        form.DdeTest.startWaitMs = 0;
    }

    QString exe;
    QString plot;
    QStringList started;
};

// The welcome page reports the ".prt" program; a found program fills both program fields.
TEST_F(FormMegaCADTest, ShowingReportsTheProgram)
{
    {
        TFormMegaCAD form;
        form.show();
        EXPECT_EQ(form.LabelApi->text(), QStringLiteral("Auf Ihrem System wurde kein MegaCAD gefunden."));
        EXPECT_TRUE(form.EditApplExe->text().isEmpty());
        EXPECT_EQ(form.ComboDoctypePrt->currentText(), QStringLiteral("MegaCAD Zeichnung"));
        EXPECT_EQ(form.ComboDoctypeMac->currentText(), QStringLiteral("MegaCAD Zeichnungsbauteil"));
        EXPECT_EQ(form.MegaDdeAppl, QStringLiteral("MegaCAD"));
    }
    programs[QStringLiteral(".prt")] = exe;
    place.applDB.Connection().ExecSQL(QStringLiteral("INSERT INTO appl (applname, fileext) VALUES ('Haustechnik', 'PRT')"));
    place.applDB.TableAppl().Refresh();
    TFormMegaCAD form;
    form.show();
    EXPECT_EQ(form.LabelApi->text(), QStringLiteral("Auf Ihrem System wurde eine gültig MegaCAD-Installation gefunden:\n") + exe);
    EXPECT_EQ(form.EditApplExe->text(), exe);
    EXPECT_EQ(form.EditPlotExe->text(), plot);
    EXPECT_EQ(form.MegaPath, QFileInfo(exe).absolutePath() + u'/');
    EXPECT_EQ(form.ComboDoctypePrt->currentText(), QStringLiteral("Haustechnik"));
}

// Leaving the programs page runs the DDE test: Cancel stays, Yes goes on with the 2D service;
// finishing writes the types with it.
TEST_F(FormMegaCADTest, ProgramsPageAndFinish)
{
    programs[QStringLiteral(".prt")] = exe;
    TFormMegaCAD form;
    scriptDde(form);
    form.show();
    form.BtnNextPage->click();
    form.BtnNextPage->click();
    ASSERT_EQ(form.PageControl->currentWidget(), form.TabShApplExe);
    EXPECT_TRUE(form.BtnNextPage->isEnabled());

    form.EditPlotExe->setText(QStringLiteral("/fehlt/plot"));
    form.EditPlotExe->setModified(true);
    place.ui.answer(mrOk);
    form.EditPlotExeExit();
    EXPECT_FALSE(form.BtnNextPage->isEnabled());
    form.EditPlotExe->setText(plot);
    form.EditPlotExe->setModified(true);
    form.EditPlotExeExit();
    EXPECT_TRUE(form.BtnNextPage->isEnabled());

    place.ui.answer(mrOk);
    place.ui.answer(mrCancel);
    form.BtnNextPage->click();
    EXPECT_EQ(form.PageControl->currentWidget(), form.TabShApplExe) << "Cancel keeps the user on the page";
    EXPECT_EQ(started, QStringList{exe});

    place.ui.answer(mrOk);
    place.ui.answer(mrNo);
    place.ui.answer(mrOk);
    form.BtnNextPage->click();
    ASSERT_EQ(form.PageControl->currentWidget(), form.TabShOptions);
    EXPECT_EQ(form.MegaDdeAppl, QStringLiteral("MegaCAD_3D"));
    EXPECT_FALSE(form.BtnOK->isHidden());
    form.BtnOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(commands(QStringLiteral("MegaCAD Zeichnung"), {"cmdname", "zemacro"})
                    .filter(QStringLiteral("cmdname=open"))
                    .value(0)
                    .contains(QStringLiteral("{DDEOpenLink:MegaCAD_3D,System,Synchron}")));
}

// The automatic set-up writes at once when both programs are there (the version description
// answers empty here: 3D); with the plot program missing it shows the wizard and ends with
// "Fertig".
TEST_F(FormMegaCADTest, AutomaticSetup)
{
    {
        TFormMegaCAD form;
        form.ExecutedFromSetupAssist = true;
        place.ui.answer(mrYes);
        form.AutomaticCreateMegaCADDocTypes(exe);
        ASSERT_EQ(place.ui.dialogs().size(), 1u);
        EXPECT_EQ(place.ui.dialogs().at(0).helpContext, 3006);
        EXPECT_TRUE(place.ui.dialogs().at(0).text.endsWith(QStringLiteral("\r- Export von DXF- und DWG-Dateien")));
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM appl ORDER BY applname"), {"applname"}),
                  (QStringList{QStringLiteral("applname=MegaCAD Zeichnung"), QStringLiteral("applname=MegaCAD Zeichnungsbauteil")}));
        EXPECT_TRUE(commands(QStringLiteral("MegaCAD Zeichnung"), {"zemacro"}).join(QString()).contains(QStringLiteral("MegaCAD_3D,System")));
        EXPECT_TRUE(place.config.MegaCAD);
        EXPECT_FALSE(QFileInfo::exists(place.dir.filePath(QStringLiteral("Konfiguration/Brevant/Zevara/registry-machine.ini"))));
    }
    QFile::remove(plot);
    TFormMegaCAD form;
    place.ui.answer(mrYes);
    place.ui.answer(mrOk);
    QTimer::singleShot(0, &form, [&form] { form.BtnCancel->click(); });
    form.AutomaticCreateMegaCADDocTypes(exe);
    ASSERT_EQ(place.ui.dialogs().size(), 3u);
    EXPECT_EQ(place.ui.dialogs().at(2).title, QStringLiteral("Fertig"));
    EXPECT_TRUE(place.ui.dialogs().at(2).text.startsWith(QStringLiteral("Die MegaCAD-Einrichtung ist abgeschlossen.")));
}

}  // namespace
}  // namespace zv
