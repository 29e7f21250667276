#pragma once

// The MegaCAD set-up wizard ("MegaCAD-Einrichtung"): four pages without tabs collect the names of
// the drawing and part document types, the MegaCAD and plot programs and two options; leaving
// the programs page settles MegaCAD's DDE service; finishing writes the document types
// (cad/setup/mega_setup.h).
//
// The main window creates it with its set-up command's caption and whether the command is
// enabled for the user; the program's set-up uses the defaults.
//
// Thread rule: main thread only.

#include <QDialog>
#include <QPixmap>

#include "cad/setup/mega_setup.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace zv {

class TFormMegaCAD : public QDialog {
    Q_OBJECT
public:
    explicit TFormMegaCAD(QWidget* parent = nullptr, const QString& commandCaption = QString(),
                          bool commandAllowed = true);
    ~TFormMegaCAD() override;

    // The program of ".prt" files, found when the form is shown.
    QString ApiMegaCadExe;
    // The folder of the chosen MegaCAD program, with trailing "/".
    QString MegaPath;
    // The DDE service the command macros use.
    QString MegaDdeAppl;
    // Set by the program's set-up wizard when it runs this one.
    bool ExecutedFromSetupAssist = false;
    // The test of the programs page (its DDE client and the program start can be replaced).
    TMegaDdeTest DdeTest;

    // Writes the document types from the wizard's choices. Raises what the writing raises.
    void CreateMegaCADDocTypes();
    // With both programs present writes the document types at once (the service from the
    // program's version description); otherwise shows the wizard and then the closing message.
    // Nothing after No.
    void AutomaticCreateMegaCADDocTypes(const QString& mcadExe);

    // Routines of the form.
    void UpdateProgramPaths();
    void UpdateNamesPageButtons();
    void UpdateProgramPageButtons();
    bool TestMegaCADVersion();
    QString GetFrameTemplateName() const;

    // The handlers of the controls, as the form binds them.
    void PageControlPageChanged(int index);
    void BtnPrevPageClick();
    void BtnNextPageClick();
    void BtnOKClick();
    void CBDoctypePRTClick();
    void CBDoctypeMACClick();
    void EditApplExeExit();
    void EditApplExePropertiesButtonClick();
    void EditPlotExeExit();
    void EditPlotExePropertiesButtonClick();

    // What the pages collected.
    TMegaSetupChoices Choices() const;

    QStackedWidget* PageControl = nullptr;
    QWidget* TabShWelcome = nullptr;
    QWidget* TabShApplName = nullptr;
    QWidget* TabShApplExe = nullptr;
    QWidget* TabShOptions = nullptr;
    QLabel* IconImage = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* LabelApi = nullptr;
    QLabel* Label3 = nullptr;
    QCheckBox* CBDoctypePRT = nullptr;
    QLabel* LabelPrtBez = nullptr;
    QComboBox* ComboDoctypePrt = nullptr;
    QCheckBox* CBDoctypeMAC = nullptr;
    QLabel* LabelMacBez = nullptr;
    QComboBox* ComboDoctypeMac = nullptr;
    QLabel* ImagePrt = nullptr;
    QLabel* ImageMac = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* LabelApplExe = nullptr;
    QLineEdit* EditApplExe = nullptr;
    QToolButton* EditApplExeButton = nullptr;
    QLabel* LabelPlotExe = nullptr;
    QLineEdit* EditPlotExe = nullptr;
    QToolButton* EditPlotExeButton = nullptr;
    QLabel* LabelOptCreateFrame = nullptr;
    QCheckBox* CBCreateFrame = nullptr;
    QLabel* LabelOpenNewWindow = nullptr;
    QCheckBox* CBOpenNewWindow = nullptr;
    QPushButton* BtnPrevPage = nullptr;
    QPushButton* BtnNextPage = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void FormCreate();
    void FormShow();

    TCadSetupContext m_context;
    QString m_commandCaption;
    bool m_commandAllowed = true;
    bool FFirstShow = true;
};

}  // namespace zv
