#pragma once

// The text extraction of document files: TFileConverter turns one file of any supported kind into
// plain text for the full-text index, the OCR task, automatic field capture and the macro
// commands. It recognises the kind, runs the kind's routine, converts the files found inside the
// source (archive members, files embedded in a PDF, attachments) with converters of their own,
// appends their text, and cuts and cleans the result.
//
// Thread rule: a converter is used by the thread that made it. On the main thread it may show a
// progress window and process pending events; on a worker thread it shows nothing and processes
// no events. ConvertedFileInfo is guarded by a lock and may be read and written on any thread.

#include <memory>

#include <QString>

#include "database/doc_file_attributes.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"

namespace zv {

class IProgressWindow;
class TZugferdDocument;
struct TConverterState;

ZV_RESTEXT(rsNotConvertedForIndex, "%s konnte zur Indexierung nicht in Textdatei konvertiert werden");
ZV_RESTEXT(rsConvAttachment, "Anlage");
ZV_RESTEXT(rsReadingDocumentText, "Lese Dokumententext für Volltextindex...");
ZV_RESTEXT(rsNestingTooDeep, "%0:s: Anlagen in mehr als %1:d Ebenen werden nicht gelesen (%2:s).");
ZV_RESTEXT(rsUnpackLimitReached, "%0:s: Mehr als %1:d MB entpackt, die übrigen Anlagen werden nicht gelesen.");
ZV_RESTEXT(rsPdfExtractorTimedOut,
           "%0:s: Das Programm \"%1:s\" wurde nach %2:d Sekunden beendet; der Text wird selbst gelesen.");

// Bounds and outside programs of one conversion; nested converters take their parent's.
struct TConverterSetup {
    // The program folder (with trailing "/"): "pdftotext" and "pdftotext.ini" beside the program.
    // Without a "pdftotext" there, the one on the search path is used.
    QString ProgramFolder;
    // The longest wait for the outside PDF text extractor, in milliseconds.
    int ExtractorTimeoutMs = 300 * 1000;
    // The longest wait for the word processor or spreadsheet program run headless and for the
    // document parsers of Word and WordPerfect files, in milliseconds.
    int OfficeTimeoutMs = 300 * 1000;
    // Nested converters more levels below the top-level one are not run: containers inside
    // containers could otherwise go on without end.
    int MaxNestingDepth = 5;
    // The most one top-level conversion unpacks from its archives, nested ones included.
    qint64 MaxUnpackedBytes = 256LL * 1024 * 1024;
    // The folder (with trailing "/") for temporary files and conversion folders; empty: the work
    // folder. Conversions running side by side each get their own, so that their names never meet.
    QString WorkFolder;
};

class TFileConverter {
public:
    // A converter on the source file, with an optional progress window (not owned) and the
    // settings it reads (not owned; null: the run's configuration on the main thread, the
    // built-in defaults on a worker thread, which must not read the run's configuration).
    TFileConverter(const QString& srcFile, IProgressWindow* formPrgrs, const TConfiguration* settings = nullptr);
    ~TFileConverter();
    TFileConverter(const TFileConverter&) = delete;
    TFileConverter& operator=(const TFileConverter&) = delete;

    // Whether the file's kind has a routine: false without an extension; true for the listed
    // extensions and the text, OpenXML, OpenDocument, HTML, MHT, JPEG and winmail.dat files.
    static bool Supports(const QString& fileName);

    // The name of the kind routine Execute chooses for the file, in the order of its tests; empty
    // for a name without extension, which no routine reads.
    static QString RoutineName(const QString& fileName);

    // Whether the routine of the file's kind needs the main thread (it uses a window control).
    // A converter on a worker that reaches such a routine abandons the work of its thread's
    // TWorkAheadScope.
    static bool NeedsMainThread(const QString& fileName);

    // Converts the source: true when its text could be read (an empty file counts as read).
    // onlySupported refuses, silently, kinds that Supports rejects; isAttachmentConverter marks a
    // converter of a nested file (its text is not cut). A false result writes one line to the
    // error log. Raises what a routine lets through (an outside program that cannot be started:
    // EAppExecWinExec); the closing steps are skipped then.
    bool Execute(bool onlySupported, bool isAttachmentConverter);

    // Execute(true, false), then DocumentText written to the file in ANSI, replacing it. Raises
    // EZeError "TFileConverter.Execute" when the text could not be read.
    void Macro_ExtractDocumentText(const QString& dstFileName);

    // The text of the last Execute.
    const QString& DocumentText() const;
    // CountTextWords of DocumentText.
    int WordCount() const;

    // The invoice reader the PDF routine hands an embedded "ZUGFeRD-invoice.xml" to; not owned,
    // null for none. Nested converters receive it.
    TZugferdDocument* pZugferdDocument = nullptr;
    // The program's own folder, 300 seconds, 5 levels and 256 MiB unless changed.
    TConverterSetup Setup;

private:
    friend struct TConverterState;
    std::unique_ptr<TConverterState> d;
};

// Appends the text of the file to `text` (a converter with onlySupported). Above 1,000,000 bytes a
// progress window shows, unless noProgress or on a worker thread. When the record's SaveWordCount
// is set, remembers the file and its word count in it. What Execute raises reaches the caller,
// after the window is closed. `settings` as for TFileConverter.
void GetDocumentFileText(const QString& fileName, QString& text, bool noProgress,
                         const TConfiguration* settings = nullptr);

// Whether the two configurations give every file the same text: the settings the converter reads
// are equal.
bool SameTextSettings(const TConfiguration& a, const TConfiguration& b);

// The number of maximal runs of letters and digits (Unicode categories) in the text.
int CountTextWords(const QString& text);

// The text composed (NFC), and every character that Windows-1252 lacks replaced by its
// compatibility form (NFKC), so that ligatures, full-width and other compatibility characters
// become the plain letters a user types; characters Windows-1252 holds stay as they are.
QString ComposeExtractedText(const QString& text);

// What GetDocumentFileText remembers of the file it read: when the record's SaveWordCount is
// set, the file and its word count.
void NoteConvertedFile(const QString& fileName, int wordCount);

// A copy of the record of the last file GetDocumentFileText read.
TConvertedFileInfo ConvertedFileInfo();
// Replaces the record (start-up and tests).
void SetConvertedFileInfo(const TConvertedFileInfo& info);
// Sets the record's SaveWordCount (the archive, when it opens).
void SetConvertedFileSaveWordCount(bool saveWordCount);

}  // namespace zv
