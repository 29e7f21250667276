#pragma once

// The AutoCAD set-up wizard ("AutoCAD-Einrichtung"): five pages without tabs collect the names of
// the drawing and block document types, the AutoCAD program, the template drawing, the frame
// folder and the dynamic interface; finishing runs the set-up (cad/setup/acad_setup.h). Closing
// the wizard reloads the archive when the set-up added a field to it.
//
// The main window creates it with its set-up command's caption and whether the user may run the
// command; the program's set-up and the document-type editor use the defaults.
//
// Thread rule: main thread only.

#include <QDialog>
#include <QPixmap>

#include "cad/setup/acad_setup.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace zv {

class TFormAutoCAD : public QDialog {
    Q_OBJECT
public:
    explicit TFormAutoCAD(QWidget* parent = nullptr, const QString& commandCaption = QString(),
                          bool commandAllowed = true);
    ~TFormAutoCAD() override;

    // Set by the program's set-up wizard when it runs this one.
    bool ExecutedFromSetupAssist = false;

    // Presets the program and the two folders, asks the user, shows the wizard and finally the
    // closing message (also when the wizard was cancelled). Nothing after No.
    void AutomaticCreateAutoCADDocTypes(const QString& acadExe);

    // The four set-up steps on the wizard's choices. Raises what a step raises.
    void ExecuteSetup();

    // The page checks.
    void UpdateNamesPageButtons();
    void UpdateProgramPageButtons();
    void UpdateTemplatePageButtons();
    void UpdateFinishPage();

    // The handlers of the controls, as the form binds them.
    void PageControlageChanged(int index);
    void BtnPrevPageClick();
    void BtnNextPageClick();
    void BtnOKClick();
    void CBDoctypeDwgClick();
    void CBDoctypeBlockClick();
    void CBDynamicInterfaceClick();
    void EditApplExeExit();
    void EditApplExePropertiesButtonClick();
    void EditTemplatePropertiesButtonClick();
    void EditFramePathPropertiesButtonClick();

    // What the pages collected.
    TAcadSetupChoices Choices() const;
    // The program associated with ".dwg", found at the last showing.
    const QString& ApiAutoCadExe() const { return FApiAutoCadExe; }
    bool MustReloadArchive() const { return FMustReloadArchive; }

    QStackedWidget* PageControl = nullptr;
    QWidget* TabShWelcome = nullptr;
    QWidget* TabShApplName = nullptr;
    QWidget* TabShApplExe = nullptr;
    QWidget* TabShDocPath = nullptr;
    QWidget* TabShFinish = nullptr;
    QLabel* IconImage = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* LabelApi = nullptr;
    QLabel* LabelDynamicInterface = nullptr;
    QCheckBox* CBDynamicInterface = nullptr;
    QLabel* Label3 = nullptr;
    QCheckBox* CBDoctypeDwg = nullptr;
    QLabel* LabelDwgBez = nullptr;
    QComboBox* ComboDoctypeDwg = nullptr;
    QCheckBox* CBDoctypeBlock = nullptr;
    QLabel* LabelBlockBez = nullptr;
    QComboBox* ComboDoctypeBlock = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* LabelApplExe = nullptr;
    QLineEdit* EditApplExe = nullptr;
    QToolButton* EditApplExeButton = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* LabelTemplate = nullptr;
    QLineEdit* EditTemplate = nullptr;
    QToolButton* EditTemplateButton = nullptr;
    QLabel* LabelFrameInfo = nullptr;
    QLabel* LabelFramePath = nullptr;
    QLineEdit* EditFramePath = nullptr;
    QToolButton* EditFramePathButton = nullptr;
    QLabel* LabelFinish = nullptr;
    QLabel* LabelExe = nullptr;
    QLabel* LabelExeText = nullptr;
    QPushButton* BtnPrevPage = nullptr;
    QPushButton* BtnNextPage = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnHelp = nullptr;
    // The pictures of the drawing type and of the block type.
    QPixmap ImageDwg;
    QPixmap ImageBlock;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void buildControls();
    void FormCreate();
    void FormShow();
    void fillTypeNames();

    TCadSetupContext m_context;
    QString m_commandCaption;
    bool m_commandAllowed = true;
    bool FFirstShow = true;
    QString FApiAutoCadExe;
    bool FMustReloadArchive = false;
};

}  // namespace zv
