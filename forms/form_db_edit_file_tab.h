#pragma once

// The document file on the File tab of the properties dialog: the file controls by mode and
// document kind, the file's read-only and compression boxes and applying them after OK. The
// rules are in form_db_edit_file_rules.h.
//
// Thread rule: main thread only.

namespace zv {

class TFormDBEdit;

// Shows, hides, enables and labels the file controls, then the attribute boxes.
void UpdateFileControls(TFormDBEdit& form);
// The read-only and compression boxes from the document's file.
void UpdateFileAttributeControls(TFormDBEdit& form);
// After an accepted OK while the document's file exists: the boxes' states to the file. A failed
// change of the read-only state resets the dialog's result, shows the file's real state in the
// box and passes the error on.
void ApplyFileAttributes(TFormDBEdit& form);

}  // namespace zv
