#pragma once

// The stack split: a scanned stack cut into documents by the stack-scan rule of its scan profile
// (all pages, so many pages each, a separator barcode, by hand, or a macro asked at every page),
// each document written by the page writer into the work folder.
//
// Thread rule: main thread only; one split at a time (the macro language reads its values).

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"
#include "scanning/frames/page_writer.h"

namespace zv {

class IProgressWindow;
class TImageListItem;
class TScanProfile;

ZV_RESTEXT(rsStackDocument, "Dokument");
ZV_RESTEXT(rsStackExtensionInvalid, "Die Dateiendung \"%s\" ist ungültig.");
ZV_RESTEXT(rsStackPageNotPreviewed, "Seite %d konnte nicht in die Vorschau übernommen werden.");

// The page that image macro commands address as "StackScanImg" while a macro split tests it;
// null otherwise.
TImageListItem* StackScanImage();
// Sets the page (null: none); the caller clears it before the page is freed.
void SetStackScanImage(TImageListItem* image);
// The macro page token "StackScanPage" while a macro split tests a page; -1 outside a split. Its
// meaning depends on the split: the split of captured pages sets the number of pages tested so
// far (1 when the stack's second page is tested), the split of a PDF file the number of the page
// tested (2 for the second page).
int StackScanPageNo();
// Sets the value (for the install points).
int SetStackScanPageNo(int pageNo);

// Whether the whole text matches the file-name mask: "*" any run of characters, "?" one
// character, "[...]" one of a set ("[!...]" none of it), without regard to case.
bool MatchesFileNameMask(const QString& text, const QString& mask);

// The next free file name for a document of the profile: the folder (default: the work folder)
// + the profile's name cleaned as a file name with every "," removed + ext (with its dot),
// numbered 1, 2, ... before the extension while the name is taken. An extension that is empty
// or holds "/" or ".." raises "Die Dateiendung "<ext>" ist ungültig.". Raises what
// MakeFileNameUnique raises.
QString StackDocumentFileName(const TScanProfile& profile, const QString& ext, const QString& folder = {});

// Cuts the pages into documents by the profile's stack-scan mode and writes each into the
// folder as "<profile name><n>.<ext>" (OCR while writing when the profile's OCR time is direct;
// protected when the profile asks and the OCR is not left to a task; pages turned black and
// white first when the profile asks). The names written are appended to files. The pages are
// consumed as their files are saved. An error while a document is collected or written, in
// every mode but one document, beeps, goes to the error log as "Dokument <n>" and the message,
// and is shown with OK (go on with the next document; that document's pages come back to the
// list, in stack order (the manual mode: in the window's order), when the split ends, so no
// scanned page is lost) and Cancel (stop; the
// pages not written stay in the list); with all pages as one document the error passes to the
// caller. Cancel in the writer's page question stops the split the same way. A bad extension
// (see StackDocumentFileName) raises before any page is touched. A page count below 1 counts as 1. The
// manual mode loads the pages into the page-stack window (form_image_stack.h; a page that cannot
// be shown is reported with "Seite <n> konnte nicht in die Vorschau übernommen werden." and
// left out), shows it when the stack has at least PageCount pages, and cuts the stack where the
// user ticked thumbnails, with the files dropped in as pages; pages deleted in the window are
// freed, and the pages not written come back in the window's order (with those made of dropped
// files that belonged to a failed or cancelled document); a window not closed with OK writes
// nothing and empties the list. The barcode mode reads the profile's
// Barcode setting as "<type name>,<separator value>" and ends a document at each page whose
// barcode (page 1, 5 to 80 percent across, 10 to 33 percent down) equals the separator value
// without regard to case; the separator page is dropped with DelBarcodePage, else it ends its
// document. A setting of fewer than two items raises "Listenindex überschreitet das Maximum
// (<n>)." before any page is touched. Returns true when at least one file was written.
bool SplitPagesIntoDocuments(const QString& folder, const QString& ext, QStringList& files, TImageItemList& pages,
                             const TScanProfile& profile, IProgressWindow* progress);

}  // namespace zv
