#pragma once

// The default field values frame: a grid of the archive's fields with a default value each
// (text and macro tokens), the recognizers of automatic field capture, loading and saving the
// grid as a text file. Its owner (an import or scan profile editor, or the document-template
// editor) loads it from a name=value list and reads it back on OK. The rules live in
// frame_opt_default_fields_rules.h.
//
// Thread rule: main thread only.

#include "foundation/ixa_types.h"
#include "options/frame_opt_default_fields_rules.h"
#include "output/templates/template_option_frames.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QTableWidget;
class QToolButton;
class QAction;

namespace zv {

class TArchiveDB;

// Opens the cloud recognition settings dialog over popupParent with the caption, the product
// page link and the three values, which it replaces only on OK; returns whether OK closed it.
using OptRestApiDialogHook = std::function<bool(QWidget* popupParent, const QString& caption,
    const QString& link, QString& apiUrl, QString& apiKey, bool canShowResults, bool& showResults)>;
// Installs the dialog and returns the previous one; empty: the options button does nothing.
OptRestApiDialogHook InstallOptRestApiDialogHook(OptRestApiDialogHook hook);

class TFrameOptDefaultFields : public QWidget {
    Q_OBJECT
public:
    // The frame over the archive's document record (null: no archive, the grid stays empty).
    explicit TFrameOptDefaultFields(TArchiveDB* archive, QWidget* parent = nullptr);
    ~TFrameOptDefaultFields() override;

    // Prepares the frame for its owner kind; called once by the owner's creation.
    void InitializeFrame(TOptDefaultFieldsOwnerType ownerType);
    // Rebuilds the grid from the list (null: empty values). Raises what reading the archive's
    // fields raises.
    void LoadFieldsToGrid(const QStringList* defaultFields);
    // Merges the grid into the list: a value replaces or adds its line, an empty one deletes it.
    void GetFieldsFromGrid(QStringList& defaultFields) const;

    // The checked recognizers; setting one checks only enabled items.
    TAutoCaptureRecognizers AutoCaptureRecognizers() const;
    void SetAutoCaptureRecognizers(TAutoCaptureRecognizers recognizers);
    bool AddEMailVariables() const { return m_addEMailVariables; }
    void SetAddEMailVariables(bool on) { m_addEMailVariables = on; }

    // Held for the owner between loading and OK.
    QString AzureApiUrl;
    QString AzureApiKey;
    bool AzureShowResults = false;

    // The value entries offered for the focused row.
    QStringList CurrentValuePresets() const { return m_presets; }
    // Whether a recognizer item (0 to 2) is enabled.
    bool RecognizerEnabled(int item) const;
    bool RecognizerListVisible() const;

    // Handlers (public for the owners and the tests).
    void BtnSearchFieldClick();
    void BtnGridDefaultFieldsClick();
    void MGridLoadClick();
    void MGridSaveClick();
    void CoboxAutoCapturePropertiesCloseUp();
    void BtnOptRestApiClick();
    void tvDefaultFieldsFocusedRecordChanged();
    // Loads or saves the file without its dialog (the menu items ask for the name first).
    void LoadGridFromFile(const QString& fileName);
    void SaveGridToFile(const QString& fileName) const;
    // Looks for the text as the search button does after its input box; returns the found row or -1.
    int SearchField(const QString& text);

    QLabel* LabelImportDefaults = nullptr;
    QToolButton* BtnSearchField = nullptr;
    QTableWidget* cxGridDefaultFields = nullptr;
    QCheckBox* CBGetFieldsFromGrouping = nullptr;
    QToolButton* BtnGridDefaultFields = nullptr;
    QMenu* PopupGridDefaultFields = nullptr;
    QAction* MGridLoad = nullptr;
    QAction* MGridSave = nullptr;
    QLabel* LabelAutoCapture = nullptr;
    QComboBox* CoboxAutoCapture = nullptr;
    QPushButton* BtnOptRestApi = nullptr;

private:
    void readFields();
    TRecognizerChoice recognizerChoice() const;
    void applyRecognizerChoice(const TRecognizerChoice& choice);
    void updateOptionsButton();
    void updateCellHints();
    std::vector<TDefaultFieldRow> rows() const;

    TArchiveDB* m_archive;
    TOptDefaultFieldsOwnerType FOwnerType = odotImportProfile;
    QString FLastSearchForField;
    bool m_addEMailVariables = false;
    std::vector<TDefaultFieldDef> m_fields;
    QStringList m_presets;
    QStandardItemModel* m_recognizerModel = nullptr;
};

// The frame as the document-template editor sees it.
class TDefaultFieldsFrameAdapter : public IDefaultFieldsFrame {
public:
    TDefaultFieldsFrameAdapter(QWidget* parent, TArchiveDB& archive);

    QWidget* Widget() override;
    void InitializeFrame(TOptDefaultFieldsOwnerType ownerType) override;
    void LoadFieldsToGrid(const QStringList* fields) override;
    void GetFieldsFromGrid(QStringList& fields) override;
    void SetLabelHint(const QString& hint) override;
    void SetGroupingFieldsVisible(bool visible) override;

    TFrameOptDefaultFields* Frame() const { return m_frame; }

private:
    TFrameOptDefaultFields* m_frame; // owned by the parent
};

// The factory the document-template editor's hook takes.
std::unique_ptr<IDefaultFieldsFrame> CreateOptDefaultFieldsFrame(QWidget* parent, TArchiveDB& archive);

} // namespace zv
