#pragma once

// The questions and notices many modules need in the same words. Each shows one message dialog
// with fixed texts, buttons, default and help topic; main thread only.

#include <QString>

#include "foundation/res_text.h"
#include "foundation/ui_seams.h"

class QWidget;

namespace zv {

// The title word of the notices of locked functions.
ZV_RESTEXT(rsLocked, "gesperrt");
// The closing question of warnings and the hint to close a file that is in use.
ZV_RESTEXT(rsContinueQuestion, "Möchten Sie fortfahren?");
ZV_RESTEXT(rsCloseFileIfOpen, "Schließen Sie bitte die Datei, falls sie noch geöffnet ist.");
// A command refused because the document is locked.
ZV_RESTEXT(rsDocLockedText, "Das Dokument ist gesperrt, der Befehl darf derzeit nicht ausgeführt werden.");
// The full-text index is still being updated in the background.
ZV_RESTEXT(rsFtiUpdateRunning, "Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund.");
// The refusal of a function in the archived documents' view; the macro language and the SQL
// command task refuse a DROP with it too.
ZV_RESTEXT(rsNotAllowedInArchiveView,
           "Diese Funktion ist in der Ansicht \"Archivierte Dokumente\" nicht erlaubt.");
// The refusal to edit a document the user has no right to.
ZV_RESTEXT(rsNoEditPermission, "Sie haben keine Berechtigung, dieses Dokument zu bearbeiten.");

// ---------------------------------------------------------------- questions

// "Speichern?" with Save / Don't save / Cancel; `details` as expanded text. Returns mrYes (save),
// mrNo (don't save) or mrCancel.
int ConfirmSaveChanges(const QString& details = {});

// Asks whether to delete; titled "Löschen?" when `text` is longer than 50 characters. Buttons
// Delete / Don't delete, plus Help when `helpContext` is not 0. True when the answer is delete.
bool ConfirmDelete(QWidget* owner, const QString& text, TMsgDlgType type, int helpContext, bool deleteByDefault);

// "Möchten Sie wirklich abbrechen?" with yes and no; mrYes or mrNo.
int ConfirmCancel();

// "Änderungen verwerfen?" with yes and no; mrYes or mrNo.
int ConfirmDiscardChanges();

// The import queue still holds documents: import now? mrYes, mrNo or mrCancel.
int ConfirmImportQueue(QWidget* owner);

// Files of this extension are not registered for the document type: manage it anyway?
// mrYes or mrNo.
int ConfirmUnregisteredFileType(const QString& fileName, const QString& documentType);

// Make a copy of `name`? mrYes or mrNo.
int ConfirmCopy(const QString& name);

// The folder does not exist: create it? True for yes.
bool ConfirmCreateFolder(const QString& folder);

// Overwrite the file? Default no. mrYes or mrNo.
int ConfirmOverwrite(const QString& fileName);

// Opening `count` documents at once may take long: continue? Default no. mrYes or mrNo.
int ConfirmOpenManyDocuments(int count);

// Administrator rights are needed: log in as administrator? True for yes.
bool AskAdminLogin();

// ---------------------------------------------------------------- notices

// The full-text index is still being updated; with `offerIgnore` an Ignore button; a non-empty
// `nextLine` follows the text on a line of its own. mrOk or mrIgnore (Esc counts as OK).
int ShowFtiUpdateBusy(QWidget* owner, bool offerIgnore, const QString& nextLine = {});

// The key value for `name` could not be found; Retry (default) or Cancel. mrRetry or mrCancel.
int ShowKeyValueNotFound(const QString& name, const QString& details = {});

// The file was not found.
void ShowFileNotFound(const QString& fileName);

// `name` could not be copied or moved (close it if still open); OK or Cancel. mrOk or mrCancel.
int ShowCopyMoveFailed(const QString& name);

// The function `name` (or, when empty, this function) was locked by the administrator; the text
// links to `helpContext`.
void ShowLockedByAdmin(const QString& name, int helpContext);

// The function is not allowed in the view of archived documents, after `leadingText`.
void ShowNotAllowedInArchiveView(const QString& leadingText = {});

// The macro function is locked.
void ShowMacroFunctionLocked(const QString& macroName);

// `subject` (or "Funktion") is not available in the 64-bit version.
void ShowNotIn64Bit(QWidget* owner, const QString& subject = {});

// No permission to edit this document.
void ShowNoEditPermission();

// Renaming document files is locked.
void ShowRenameLocked();

// "<n> von <total> Dokumente wurde(n) nicht geändert." (%0:d, %1:d).
ZV_RESTEXT(rsNotChangedOther, "%0:d von %1:d Dokumente wurde(n) nicht geändert.");

// A bulk change skipped documents: `withoutRights` for missing rights, `other` for other reasons,
// of `total`; `details` as expanded text.
void ShowDocumentsNotChanged(int total, int withoutRights, int other, const QString& details = {});

}  // namespace zv
