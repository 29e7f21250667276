#pragma once

// What the document-template editor uses of the options subsystem, which lies above this
// folder: the default-field frame and the visibility dialog. Both are reached through factory
// hooks that the start-up code installs; while none is installed the factory gives nothing and
// the editor does without (see form_document_template.h).
//
// Thread rule: main thread only.

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

class QWidget;

namespace zv {

class TArchiveDB;

// Who owns the default fields the frame edits.
enum TOptDefaultFieldsOwnerType { odotImportProfile, odotScanProfile, odotDocTemplate };

// The default-field frame: a grid of field name and value (a fixed text or macro variables).
class IDefaultFieldsFrame {
public:
    virtual ~IDefaultFieldsFrame() = default;

    // The frame's widget, owned by the frame's parent.
    virtual QWidget* Widget() = 0;
    // Prepares the captions for the owner kind; for a document template the recognition
    // controls are hidden.
    virtual void InitializeFrame(TOptDefaultFieldsOwnerType ownerType) = 0;
    // One row per field of the archive's document query that may take a default value, with the
    // value of the list's line of that name (empty without a list).
    virtual void LoadFieldsToGrid(const QStringList* fields) = 0;
    // Writes each row into the list as a name=value line; an empty value removes the name.
    virtual void GetFieldsFromGrid(QStringList& fields) = 0;
    // The hint of the frame's label.
    virtual void SetLabelHint(const QString& hint) = 0;
    // Shows or hides the check box that offers the fields of the grouping.
    virtual void SetGroupingFieldsVisible(bool visible) = 0;
};

// Makes the frame as a child of parent for the archive's fields.
using DefaultFieldsFrameFactory = std::function<std::unique_ptr<IDefaultFieldsFrame>(QWidget* parent, TArchiveDB& archive)>;

// Installs the factory and returns the previous one; empty: no frame.
DefaultFieldsFrameFactory InstallDefaultFieldsFrameFactory(DefaultFieldsFrameFactory factory);
// The frame made by the installed factory; null while none is installed.
std::unique_ptr<IDefaultFieldsFrame> CreateDefaultFieldsFrame(QWidget* parent, TArchiveDB& archive);

// The visibility dialog in its document-template form.
class ISecureUserRightsForm {
public:
    virtual ~ISecureUserRightsForm() = default;

    // Shows the dialog modally for the template (its name and current setting as display text)
    // and returns when it closed.
    virtual void ShowForm(const QString& templateName, const QString& secureSetting) = 0;
    // The modal result of the last showing (1 for OK).
    virtual int ModalResult() const = 0;
    // The chosen setting as display text ("für jeden", "für niemanden" or the accounts' comma
    // text).
    virtual QString GetSecureSetting() const = 0;
};

// Makes the dialog with the window it pops up over.
using SecureUserRightsFormFactory = std::function<std::unique_ptr<ISecureUserRightsForm>(QWidget* popupParent)>;

// Installs the factory and returns the previous one; empty: no dialog.
SecureUserRightsFormFactory InstallSecureUserRightsFormFactory(SecureUserRightsFormFactory factory);
// Whether a factory is installed.
bool SecureUserRightsFormAvailable();
// The dialog made by the installed factory; null while none is installed.
std::unique_ptr<ISecureUserRightsForm> CreateSecureUserRightsForm(QWidget* popupParent);

}  // namespace zv
