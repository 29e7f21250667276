#pragma once

// Import items: one thing waiting in an importer's queue to become one archive document, and
// the file pipeline that every ordinary file walks (dropped, pasted, found in an import folder,
// watched, faxed or made by mail merge). The item knows where it came from, which import or
// scan profile applies and which field values its caller already knows; when the queue runs it,
// the item appends, fills and posts the document record, with or without the document
// properties dialog, copies or moves the file into the archive and reports a result code:
// 1 imported, 2 the user cancelled the whole run, 7 the user discarded the item, 12 imported and
// the rest of the run without dialog, 0 not imported.
//
// Thread rule: an item may be created on a background thread (creation only copies values and
// reads settings); everything else runs on the main thread inside its importer's Execute.

#include <exception>
#include <memory>

#include <QString>
#include <QStringList>

#include "forms/importer_access.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class TApplDatabase;
class TArchiveDB;
class TCustomImportItem;
class TCustomImportSetting;
class TImportBatch;
class TPreparedTextEntry;

ZV_RESTEXT(rsImpDuplicateMessageID, "Mail mit derselben Message-ID.");
ZV_RESTEXT(rsImpDuplicateQuestion,
    "Das Dokument \"%0:s\" ist bereits im Archiv enthalten (%1:d aktive, %2:d archivierte und %3:d "
    "Versionen).\r\nMöchten Sie das Dokument trotzdem importieren?");
ZV_RESTEXT(rsImpJBig2Title, "Ungeeignete Bildkompression");
ZV_RESTEXT(rsImpJBig2File, "Die Datei \"%s\" enthält JBIG2-komprimierte Bilder (Scans).");
ZV_RESTEXT(
    rsImpJBig2Unsuitable, "Das JBIG2-Komprimierungsverfahren ist für die Dokumentenarchivierung ungeeignet.");
ZV_RESTEXT(rsImpJBig2Continue, "Möchten Sie trotzdem fortfahren?");
ZV_RESTEXT(rsImpFieldValueFailed,
    "TCustomImportItem.PostDocument 1: Exception beim Versuch dem Datenfeld \"%s\" den Wert \"%s\" "
    "zuzuweisen.");
ZV_RESTEXT(rsImpDefaultValuesFailed, "Fehler beim Belegen der Import-Feldstandardwerte für ");
ZV_RESTEXT(rsImpNotImported, "\"%s\" konnte nicht importiert werden.");
ZV_RESTEXT(rsImpNoDocType, "Es ist kein geeigneter Dokumenttyp registriert.");
ZV_RESTEXT(rsImpRegisterExtension,
    "Dem Dokumenttyp \"%0:s\" sind keine Dateien mit der Endung \"%1:s\" zugeordnet. Soll der Dateityp "
    "\"%1:s\" jetzt für \"%0:s\" registriert werden?");
ZV_RESTEXT(rsImpFileImportedFrom, "Datei importiert von: %s");
ZV_RESTEXT(rsImpDocumentImported, "Dokument importiert");

// The name of the message about JBIG2 files that the user can switch off.
inline constexpr char kJBig2ImportWarning[] = "JBig2ImportWarning";
// The text of the macro before appending that stops an import (compared without case).
inline constexpr char kImportAbortToken[] = "{ImportAbort}";

// Whether the import treats the file as a temporary one: its name begins with "~", or it lies
// in the user's temporary folder or in the program's work folder (or below).
bool IsTemporaryImportFile(const QString& fileName);

// The dialog mode and the duplicate mode of a run. As a dialog mode: iomItem lets each item
// decide, iomAlways shows the properties dialog for every item, iomNever for none. As a
// duplicate mode: iomItem lets each item decide and asks about a duplicate, iomAlways checks
// every file item and skips duplicates without asking, iomNever checks nothing.
enum TImpOptionMode { iomItem, iomAlways, iomNever };

// What an item needs of the importer that runs it: the target databases and the state of the
// running Execute. The importer implements it.
class TImportItemOwner : public TImporterAccess {
public:
    virtual TArchiveDB* Archive() const = 0;
    virtual TApplDatabase* ApplDatabase() const = 0;
    // The items ask no duplicate question and show no JBIG2 or field-capture error.
    virtual bool Silent() const = 0;
    // The number of queued items.
    virtual int ItemCount() const = 0;
    // The number of the current item in the running Execute, from 1.
    virtual quint32 ExecItemNum() const = 0;
    virtual TImpOptionMode ShowDlgMode() const = 0;
    virtual TImpOptionMode OnlyNewFilesMode() const = 0;
    virtual void SetOnlyNewFilesMode(TImpOptionMode mode) = 0;
    // Hides the running Execute's progress window while a dialog shows, and shows it again.
    virtual void SetProgressVisible(bool visible) = 0;
    // The open batch of the running Execute, whose files are journalled before they are placed;
    // null while none is open: what an item writes is stored at once.
    virtual TImportBatch* OpenBatch() { return nullptr; }
    // Commits the open batch now. False when the commit failed: the batch is rolled back, its
    // placed files are gone, the engine's message was shown and the run stops.
    virtual bool CommitBatch() { return true; }
    // Opens the batch again when a commit in the middle of an item closed it, so that the item's
    // remaining writes are batched as well.
    virtual void ResumeBatch() {}
    // The text of the file extracted ahead while it waited, taken out of the owner's pool (it
    // serves once); null when there is none or the file changed since.
    virtual std::shared_ptr<TPreparedTextEntry> ClaimPreparedText(const QString& /*fileName*/) { return nullptr; }
    // Appends an item made while the queue runs (the parts of a split stack) at the end of the
    // queue, without the admission test, and returns it.
    virtual TCustomImportItem* AppendItem(std::unique_ptr<TCustomImportItem> item) = 0;
    // Splits the item's PDF stack into parts appended to the queue (SplitImportItemStack of
    // import_stack_split.h); true when the file was split.
    virtual bool SplitItemStack(TCustomImportItem& item) = 0;
};

// The base of every import item: the shared steps of the pipelines.
class TCustomImportItem {
public:
    // The item of `owner` for the source. `setting`: the profile (null for none), whose
    // show-dialog switch becomes ShowDlg (true without one); a profile held in shared ownership
    // (a profile list's) is shared by the item, so that it stays valid as long as the item
    // needs it, any other is only referred to. `fieldValues`: the
    // name=value lines given (copied; null for none).
    TCustomImportItem(TImportItemOwner& owner, const QString& sourceName, TImpSource impSource, TDocType docType,
        TCustomImportSetting* setting, const QStringList* fieldValues);
    virtual ~TCustomImportItem();
    TCustomImportItem(const TCustomImportItem&) = delete;
    TCustomImportItem& operator=(const TCustomImportItem&) = delete;

    TImportItemOwner& Owner() const { return m_owner; }
    // The file name, web address or note text the item imports.
    const QString& SourceName() const { return m_sourceName; }
    // The source is a temporary file that the runner may delete.
    bool IsTempFile() const { return m_isTempFile; }
    void SetIsTempFile(bool temp) { m_isTempFile = temp; }
    // The item is a part cut from a PDF stack and is never split again.
    bool IsSplitted() const { return m_isSplitted; }
    void SetIsSplitted(bool splitted) { m_isSplitted = splitted; }
    TDocType DocType() const { return m_docType; }
    // The profile asks for the document properties dialog.
    bool ShowDlg() const { return m_showDlg; }
    TImpSource ImpSource() const { return m_impSource; }
    // The profile, or null.
    TCustomImportSetting* ImpSetting() const { return m_setting; }
    // Replaces the profile, shared or referred to as the constructor does.
    void SetImpSetting(TCustomImportSetting* setting);
    // Replaces the profile by one the item owns from now on.
    void TakeImpSetting(std::unique_ptr<TCustomImportSetting> setting);
    // The field values of the new record as name=value lines.
    QStringList& FieldValues() { return m_fieldValues; }
    const QStringList& FieldValues() const { return m_fieldValues; }
    // The file the runner deletes when the item is dropped: the item's source when its temp flag
    // is set, it exists and IsTemporaryImportFile holds; empty otherwise.
    QString DeletableTempFile() const;

    // Whether the source may be imported: it exists (a web address always does), it is no
    // duplicate the user or the configuration refuses, and no JBIG2 warning was answered No.
    bool ShouldImportFile();
    // Runs the profile's macro before appending; true when its expanded text holds
    // kImportAbortToken. False without a profile and when the macro raises.
    bool ImportAborted();
    // Builds the final field values from the captured values, the profile's default values, the
    // given values and the default "name". A failure after the capture was made is logged
    // ("Fehler beim Belegen der Import-Feldstandardwerte für " and the source) and leaves the
    // values as they were; a capture that cannot be made raises.
    void PrepareFieldValues();
    // Whether the document properties dialog is shown for the item in the running Execute.
    bool ShowDialogForItem() const;
    // Appends the document record, fills it, shows the dialog when asked and posts it (unless the
    // dialog was left without OK). `modalResult` receives the dialog's result (0 without one).
    // True when the record was posted. Errors raise, with the new record cancelled.
    bool PostDocument(bool showDlg, int& modalResult);
    // Puts the source file in the place of the posted document's file, asking again while it
    // fails; when the user gives up, the record refers to the source where it lies. Nothing
    // for ifoNone. In an open batch the placed file is journalled first, and a moved source is
    // placed beside itself (linked or copied) and removed only once the batch is committed,
    // which a move does at once; a commit that fails raises EImportBatchFailed.
    void CopyOrMoveSourceFile(TImpFileOperation operation);
    // Splits a PDF stack into parts queued at the end of the owner's queue (the owner's
    // SplitItemStack); true when the file was split and the item is not to be imported.
    bool SplitByStackScan();

    // Tells the user that no document type fits the source.
    virtual void ShowNoDocTypeError();
    // Whether the duplicate test applies. False here.
    virtual bool IsOnlyNewFiles() const;
    // The name shown in the progress: the source name here.
    virtual QString ItemDisplayName() const;
    // Makes the document type for the item current in the application database, starting from
    // the name given in `applName`, which receives the type's name. Not zero when found.
    virtual int FindApplication(QString& applName) = 0;
    // Walks the item's pipeline and returns its result code.
    virtual int ImportDocument() = 0;

protected:
    // The archive and application database of the owner's run.
    TArchiveDB& archive() const;
    TApplDatabase& applDatabase() const;
    // The document title given when none is: the file name without folder and extension.
    virtual QString DefaultDocumentName(const QString& fileName) const;
    // The tail of the web-address and note pipelines: the document type (none: the message of
    // ShowNoDocTypeError and 0), then within the item's own import bracket the field values, the
    // dialog, posting with "filename" = the source, the macro after posting and the history
    // entry "Dokument importiert". Returns the result code.
    int importWithoutFile();

    // The file operation offered to the dialog and, after it, the one chosen there.
    TImpFileOperation m_fileOperation = ifoNone;
    // The source's text extracted ahead, taken before the field values are prepared so that the
    // field capture reads it; it serves the index afterwards.
    std::shared_ptr<TPreparedTextEntry> m_preparedText;

    void setImpSource(TImpSource impSource) { m_impSource = impSource; }
    void setShowDlg(bool show) { m_showDlg = show; }

private:
    void runMacro(int macroNum);
    bool askDuplicate(bool onlySameMessageID, int countDocument, int countDocArch, int countVersion);

    TImportItemOwner& m_owner;
    QString m_sourceName;
    bool m_isTempFile = false;
    bool m_isSplitted = false;
    TDocType m_docType;
    bool m_showDlg = true;
    TImpSource m_impSource;
    TCustomImportSetting* m_setting = nullptr;
    // The profile's ownership, when the item shares or owns it.
    std::shared_ptr<TCustomImportSetting> m_heldSetting;
    QStringList m_fieldValues;
};

// The pipeline of a file item.
class TCustomImportFile : public TCustomImportItem {
public:
    using TCustomImportItem::TCustomImportItem;

    // The file operation for the source: none for a missing file; move for scanned files, faxes
    // and archive exchanges; copy for another archive's files; for a temporary file move when it
    // lies in the work folder, else copy; otherwise, with an import profile, move when the
    // configuration's DefaultForExistingFile is on, else the profile's own; none without an
    // import profile. A move of a read-only file on a CD becomes a copy.
    TImpFileOperation ChooseFileOperation() const;

    bool IsOnlyNewFiles() const override;
    // The file name part of the source.
    QString ItemDisplayName() const override;
    // The file pipeline: tests, before-append macro, stack split, field values, document type,
    // file operation, posting, copying or moving, the macro after it, the new file's processing,
    // the history entry "Datei importiert von: %s" with the file's hash, the import sound.
    int ImportDocument() override;
};

// An ordinary file; its document type comes from its extension.
class TImportFile : public TCustomImportFile {
public:
    // `docType`: the document kind of the item it was cut from, for a part of a split stack.
    TImportFile(TImportItemOwner& owner, const QString& sourceName, TImpSource impSource,
        TCustomImportSetting* setting, const QStringList* fieldValues, TDocType docType = dctFile);

    // The named type when it has the file's extension (or the file has none); otherwise the
    // type of the extension, one registered for it after a question, or the named type after
    // the user's Ignore or Yes (which registers the extension). The result is a TExtType.
    int FindApplication(QString& applName) override;
};

} // namespace zv
