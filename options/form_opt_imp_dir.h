#pragma once

// The import profile editor: one profile of the import profile list, edited in a modal dialog.

class QString;
class QWidget;

namespace zv {

class TImportProfiles;

// Opens the editor modally for the named profile of `profiles` (an empty name: a new profile),
// with `popupParent` as its popup parent and `infoHint` as the hint of its note on files moved
// into the document folder, and frees it afterwards. Returns true on OK: the edited profile was
// replaced in or added to `profiles`, which is marked modified.
bool ShowOptImpDirForm(QWidget* popupParent, TImportProfiles& profiles, const QString& profileName,
                       const QString& infoHint);

}  // namespace zv
