#pragma once

// The rules of the import pages of the options dialog that need no widgets: which fax controls
// a fax mode enables, the check of the fax settings before they are stored, the inbox edit's
// folder and mask, and the file a dropped link stands for.

#include <QString>

namespace zv {

// The fax modes in the order of the mode box's items.
enum TFaxImportItem { fiiOff = 0, fiiManual = 1, fiiAuto = 2, fiiNoDialog = 3 };

// The enabled state of the fax page's controls for a mode.
struct TFaxControlsEnabling {
    bool panel = false;        // the panel, every control in it and the inbox edit's button
    bool createTodo = false;   // the to-do box
    bool user = false;         // the responsible user or computer and its label
    bool allowCancel = false;  // the box allowing the import to be cancelled
};
TFaxControlsEnabling FaxControlsEnabling(int mode);

// What the fax check sees.
struct TFaxCheckInput {
    int mode = fiiOff;
    bool applNameSelected = false;
    bool userEnabled = false;
    QString userOrComputer;
    QString inboxFolder;        // the folder part of the inbox edit
    QString currentUserName;
    QString computerName;
};

// The outcome: store, or the correction the user is asked for.
enum class TFaxCheckStep { Accept, NeedApplName, NeedUser, ConfirmMissingFolder };
TFaxCheckStep CheckFaxImportStep(const TFaxCheckInput& input);

// The inbox edit's text split into the folder (with its trailing delimiter, empty when the text
// has none) and the file mask ("*.*" when empty).
struct TFaxFileMask {
    QString folder;
    QString mask;
};
TFaxFileMask SplitFaxFileMask(const QString& text);

// The file a dropped file stands for: a shell link's (".lnk") or a desktop link's (".desktop" of
// type "Link" with a local "file:" address) target; any other file itself. A link without a
// target yields an empty name.
QString DroppedFileTarget(const QString& fileName);

}  // namespace zv
