#pragma once

// The OCR page's rules without widgets: the software list's items, the values the page's
// controls stand for, which controls each kind of OCR software shows, the file dialog each kind
// opens, and when the recognition test can run.
//
// Thread rule: main thread only, like the dialog's model.

#include <QString>
#include <QStringList>

#include "database/dmodul_services.h"
#include "foundation/ixa_types.h"

namespace zv {

class TOptionModel;

// ---- the software list: item index and OCR software (the list's order is its own)

// The software of an item; an index outside the list gives ocrNone.
TOcrSoftware OcrSoftwareOfItem(int item);
// The item of a software; software the list does not hold gives item 0 ("keine").
int OcrItemOfSoftware(TOcrSoftware software);

// ---- the values of the page's controls in the model

// The software of the chosen CoboxOcrSoftware item.
TOcrSoftware GetSelectedOcrSoftware(const TOptionModel& model);
// EditOcrMacroName for ocrMacro, otherwise EditOcrExeName.
QString GetOcrProgramName(const TOptionModel& model, TOcrSoftware kind);
// CoboxOcrLanguage: "Deutsch" 7, "Englisch" 9, "Standard" and no choice 2048.
int GetOcrLanguageId(const TOptionModel& model);
// The fixed extension list of the kind; for a kind without one, the ticked extensions of
// CoboxOcrValidFormats run together, followed by ".".
QString GetOcrValidFormats(const TOptionModel& model, TOcrSoftware kind);

// ---- which controls the kind shows

struct TOcrPageLayout {
    bool validFormatsCombo = false;   // CoboxOcrValidFormats, ImageShield6
    bool validFormatsFixed = false;   // EditOcrValidFormatsDummy
    bool validFormatsLabel = false;   // LabelOcrValidFormats
    bool language = false;            // LabelOcrLanguage, CoboxOcrLanguage
    bool fileLabel = false;           // LabelOcrFileName
    bool pathName = false;            // LabelOcrPathName, EditOcrPathName
    bool exeNameButton = false;       // the button of EditOcrExeName
    bool exeName = false;             // EditOcrExeName
    bool macroName = false;           // EditOcrMacroName, BtnOcrMacro
    bool indirectMode = false;        // CBOcrIndirectMode (EditOcrExeName then half as wide)
    bool shield7 = false;             // ImageShield7
    bool tesseractInfo = false;       // LinkLabelOCR with the engine's licence line
    bool azureOptions = false;        // BtnOcrAzureOpt
    bool common = false;              // global part, execution time, attachments, test button
    bool executeTimeEnabled = true;   // CoboxOcrExecuteTime
    int forcedExecuteTime = -1;       // the execution time item the kind forces; -1: none
    bool onComputer = false;          // LabelOcrOnComputer, EditOcrOnComputer
};

// The layout for the kind with the execution time item chosen.
TOcrPageLayout OcrPageLayout(TOcrSoftware kind, int executeTimeItem);

// Copies the layout into the model's states (visible, enabled) of the option controls and their
// buttons, forces the execution time the kind forces, and selects "Standard" in a language list
// without a choice.
void ApplyOcrPageLayout(TOptionModel& model, const TOcrPageLayout& layout);

// ---- the file dialog and the folder buttons

// OpenDlgOcrFileName prepared for the kind: the filter always; for ocrMacro and ocrExeName also
// title, start folder and default extension. Programs here have no extension, so the program
// filters offer every file. commonFilesPath ends with "/".
void SetupOcrOpenDialog(TOpenFileDialogRequest& dialog, TOcrSoftware kind, const QString& commonFilesPath);

// The hot folder's subfolders, each below the hot folder.
QStringList OcrHotFolderSubfolders();
// The message that names the hot folder's subfolders; folder ends with "/".
QString OcrHotFolderMessage(const QString& folder);

// ---- the recognition test

// Whether the test can run: the kind is an engine that runs on this system (Tesseract, the cloud
// service) and the computer field is empty, names this computer or this user at this computer
// (compared without case by the user's locale).
bool OcrTestEnabled(TOcrSoftware kind, const QString& onComputer, const QString& computerName,
                    const QString& userName);

// Kinds whose engine or converter does not exist on this system: choosing one says so.
bool OcrSoftwareMissingHere(TOcrSoftware kind);

// The hint due when the format list is closed with PDF alone ticked.
bool OcrPdfAloneChosen(const QString& formatsText);

}  // namespace zv
