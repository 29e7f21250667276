#pragma once

// The document file on the File tab of the properties dialog: the file controls by mode and
// document kind, the file's read-only and compression boxes and applying them after OK. The
// rules are in form_db_edit_file_rules.h.
//
// Thread rule: main thread only.

#include <QStringList>

#include "foundation/ixa_types.h"

class QWidget;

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

// The kind of the record's document type; dctUnknown without one.
TDocType DocumentKind(const TFormDBEdit& form);

// Whether the user may give the document another file now; with showMessage a refusal says why.
bool CanChangeFile(TFormDBEdit& form, bool showMessage);
// The file dialog "Dokumentdatei": the chosen file becomes the document's file (linked, moved
// or only named, by the mode).
void ChooseDocumentFile(TFormDBEdit& form);
// Offers to move the document's file from oldFile to the name now in the field; the record is
// posted and put into edit state again. The field keeps oldFile whenever the file was not moved.
// True when it was moved.
bool MoveFileAfterRename(TFormDBEdit& form, const QString& oldFile);
// The search button: the web-address dialog for an address, else the file-name menu or the
// file dialog.
void FileSearchBtnExecute(TFormDBEdit& form);
// "Automatisch": the marker outside edit mode; in edit mode the archive's name for the
// document, made unique, and the file moved to it when the user agrees.
void FileSetToAutoExecute(TFormDBEdit& form);

// Files dropped on the dialog (which accepts drops only in edit and new-document mode): one
// file links the document to it (edit) or becomes its file name (new document); files dropped
// onto the version grid of the Versions tab become versions, one each, through the version
// dialog (when the user may create versions).
void DropFiles(TFormDBEdit& form, const QStringList& fileNames, QWidget* target);

// The file name's text changed: the properties command, the type list and the preview follow.
void EditFileNameChange(TFormDBEdit& form);

// The File tab's command handlers (form_db_edit_file_commands.cpp), which the File tab's
// installation sets among the dialog's actions.
void InstallFormDBEditFileCommands();

}  // namespace zv
