#pragma once

// The list dialog "Liste "<name>" bearbeiten". In its document-template mode
// (EditDocumentTemplates) it lists the templates of an archive with the commands new, edit,
// delete and import from another archive, edits one template in the editor
// TFormDocumentTemplate, and closes with "&Schließen"; every change is written at once. The
// rules are TDocumentTemplateList's.
//
// Thread rule: main thread only.

#include <memory>

#include <QDialog>

#include "foundation/res_text.h"

class QAction;
class QLabel;
class QListWidget;
class QPushButton;

namespace zv {

class TArchiveDB;
class TFormDocumentTemplate;

class TFormListEditor : public QDialog {
    Q_OBJECT
public:
    explicit TFormListEditor(QWidget* parent = nullptr);
    // Stores the placement.
    ~TFormListEditor() override;

    // Shows the archive's document templates modally: every template for a user who needs no
    // administrator password, else his own with a notice; afterwards (also after a failure)
    // the archive lists only the user's own templates again.
    void EditDocumentTemplates(TArchiveDB& archive);

    // Fills the list with the archive's template names and selects the same row again (the last
    // one when the list became shorter).
    void RefreshList();
    // The commands; each is one step of the dialog.
    void ActNewItemExecute();
    void ActEditItemExecute();
    void ActDeleteItemExecute();
    void ActImportItemExecute();
    // Edit and delete need a selected name.
    void ActUpdateItemSelected();
    void BtnHelpClick();

    // The editor of one template while the dialog shows in template mode.
    TFormDocumentTemplate* Editor() const { return m_editor.get(); }

    // The help topic of BtnHelp; 0 disables it.
    int HelpOverviewContext = 0;

    QLabel* LabelInfo = nullptr;
    QListWidget* ListBoxItems = nullptr;
    QAction* ActNewItem = nullptr;
    QAction* ActEditItem = nullptr;
    QAction* ActDeleteItem = nullptr;
    QAction* ActImportItem = nullptr;
    QPushButton* BtnNew = nullptr;
    QPushButton* BtnEdit = nullptr;
    QPushButton* BtnDelete = nullptr;
    QPushButton* BtnImportItem = nullptr;
    QPushButton* BtnClose = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TArchiveDB* FArchive = nullptr;
    bool FFirstShow = true;
    std::unique_ptr<TFormDocumentTemplate> m_editor;
};

}  // namespace zv
