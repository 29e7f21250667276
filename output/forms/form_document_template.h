#pragma once

// The editor of one document template ("Dokumentvorlage bearbeiten" / "hinzufügen"): name,
// document type, template file, visibility and the properties-dialog switch on the first page,
// the default field values on the second (the options' default-field frame, or without it the
// template's lines read-only), the four macros on the third. The list dialog keeps one instance
// and prepares it by NewTemplate or OpenTemplate before each showing; OK stores through the
// archive's template list. The rules are TDocumentTemplateEditor's.
//
// Thread rule: main thread only.

#include <memory>

#include <QDialog>
#include <QImage>
#include <QList>

#include "foundation/res_text.h"
#include "output/templates/document_template_editor.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace zv {

class IDefaultFieldsFrame;
class ISecureUserRightsForm;
class TArchiveDB;

class TFormDocumentTemplate : public QDialog {
    Q_OBJECT
public:
    // The editor for the templates of the open archive; the list dialog is its parent.
    TFormDocumentTemplate(TArchiveDB& archive, QWidget* parent = nullptr);
    // Stores the placement; frees the visibility dialog.
    ~TFormDocumentTemplate() override;

    // Prepares the editor for a new template.
    void NewTemplate();
    // Loads the named template. Raises EZeError "Die Dokumentvorlage "<name>" wurde nicht
    // gefunden." when the archive lists none of that name; the editor is then not to be shown.
    void OpenTemplate(const QString& name);

    // OK is enabled by the rule of TDocumentTemplateEditor::OkEnabled.
    void PropertyChange();
    // The template file follows the kind of the chosen document type; then PropertyChange.
    void ImageComboxApplnamePropertiesChange();
    // Checks the name and stores; closes with OK when stored. A refused name is shown and the
    // editor stays open with the input.
    void BtnOkClick();
    // The help button's topic follows the page.
    void PageControlChange();
    // Opens the help topic of the button's tag.
    void BtnHelpTagClick(QAbstractButton* button);
    // Opens the visibility dialog (when one is installed) and takes its choice on OK.
    void EditSecureVisiblePropertiesButtonClick();
    // Lets the user choose the template file.
    void EditTemplateFilePropertiesButtonClick();

    // The controls' values as the rules see them.
    TDocumentTemplateInput Input() const;
    // The help topic in a button's tag.
    static int Tag(const QAbstractButton* button);

    QTabWidget* PageControl = nullptr;
    QWidget* TabShMain = nullptr;
    QWidget* TabShDefaultFields = nullptr;
    QWidget* TabShMacro = nullptr;
    QLabel* LabelName = nullptr;
    QLineEdit* EditName = nullptr;
    QLabel* LabelApplname = nullptr;
    QComboBox* ImageComboxApplname = nullptr;
    QLabel* LabelTemplateFile = nullptr;
    // Read-only: the browse button fills it, the Del key empties it.
    QLineEdit* EditTemplateFile = nullptr;
    QToolButton* BtnTemplateFile = nullptr;
    QLabel* LabelSecureVisible = nullptr;
    QLineEdit* EditSecureVisible = nullptr;
    QToolButton* BtnSecureVisible = nullptr;
    QCheckBox* CBShowDialog = nullptr;
    // Without the default-field frame: the template's lines, read-only.
    QListWidget* ListDefaultFields = nullptr;
    QLabel* LabelMacros = nullptr;
    QLabel* LabelMacroBeforeAppend = nullptr;
    QLineEdit* EditMacroBeforeAppend = nullptr;
    QLabel* LabelMacroAfterAppend = nullptr;
    QLineEdit* EditMacroAfterAppend = nullptr;
    QLabel* LabelMacroBeforePost = nullptr;
    QLineEdit* EditMacroBeforePost = nullptr;
    QLabel* LabelMacroAfterPost = nullptr;
    QLineEdit* EditMacroAfterPost = nullptr;
    QPushButton* BtnImpMakroHelp = nullptr;
    QPushButton* BtnHelpMacroOverview = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnHelp = nullptr;
    // The pictures of the document types, in the combo box's order.
    QList<QImage> ImageListAppl;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillDocTypes();
    void LocalizeControls();
    // Puts the input into the controls.
    void showInput(const TDocumentTemplateInput& input);
    QStringList fieldsFromGrid() const;

    TDocumentTemplateEditor m_logic;
    std::unique_ptr<IDefaultFieldsFrame> m_frame;
    std::unique_ptr<ISecureUserRightsForm> m_secureUserRights;
    QStringList m_loadedFields;
    bool FFirstShow = true;
};

}  // namespace zv
