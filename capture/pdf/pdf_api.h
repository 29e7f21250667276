#pragma once

// The PDF document access: page counts, the document information entries, the text and the
// images of pages, the JBIG2 test, information entries set from a macro command's parameters,
// and the split of a scanned stack at separator pages that carry a barcode. Every function opens
// the file itself (qpdf for pages, information entries and writing, poppler for page text and
// rendering) and keeps nothing, so that they run on any thread; the splits alone work on a
// loaded TPdfApiDocument and show a progress window. (The archive reaches some of them through
// the hooks of database/doc_file_attributes.h, which capture installs.)
//
// Thread rule: any thread, except SplitAtSeparatorPages and SplitDocument (main thread only).

#include <functional>
#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"
#include "scanning/pages/image_list_item.h"

class QPDF;
class QPDFPageObjectHelper;

namespace Poppler {
class Page;
}  // namespace Poppler

namespace zv {

class IProgressWindow;

ZV_RESTEXT(rsSplitDocumentCaption, "Stapeltrennung");
ZV_RESTEXT(rsSplitDocumentPages, "Seite(n)");
ZV_RESTEXT(rsSplitFileNotDeleted, "\"%s\" konnte nicht gelöscht werden.");

// The producer entry of the parts of a split.
inline constexpr char kSplitPartProducer[] = "Zevara Ixa (dx)";

namespace PdfApi {

// The number of pages; -1 when the file cannot be opened or read for any reason (missing,
// damaged, protected by a password). Never raises.
int GetPageCount(const QString& fileName);

// True when the file exists and holds the text "/JBIG2Decode" anywhere.
bool ContainsJBig2Image(const QString& pdfFileName);

// One entry of the document information by its name, without regard to case: "application"
// (the creator), "author", "keywords" (line feeds as blanks, carriage returns removed),
// "producer", "subject", "title" as stored; "creationdate" and "modificationdate" in the user's
// date and time format (empty when the file holds none that reads); "filename" the name as
// given; "filesize" the size in bytes; "version" the PDF version ("1.4"). Empty for any other
// name and when the file cannot be read. Never raises.
QString GetDocumentProperty(const QString& fileName, const QString& propertyName);

// Adds four lines to the list: "Author=", "Title=", "Subject=" and "Keywords=" with their values
// as GetDocumentProperty gives them; with onlyValues the values alone. Nothing is added when the
// file cannot be read. Never raises.
void GetDocumentProperties(const QString& fileName, QStringList& strings, bool onlyValues);

// Sets information entries from a macro command's parameter lines: every line from the second
// on that holds "=" names an entry (the part before the first "=", lower-cased) and its value
// (the rest); "application" (the creator), "author", "keywords", "producer", "subject" and
// "title" are set, other names ignored. The file is saved in place only when an entry was set;
// returns whether one was. Raises EZeError "<file> konnte nicht geöffnet werden." when the
// file cannot be read, "Fehler beim Speichern in "<file>"." when it cannot be written (the file
// stays as it was), and qpdf's message for a document it cannot handle.
bool SetDocumentPropertiesZeAPI(const QString& fileName, const QStringList& apiCmds);

// The text of the listed pages (from 1), each followed by CR LF; an empty list stands for every
// page in order. Raises EZeError "<file> konnte nicht geöffnet werden." when the file cannot be
// read and "Listenindex überschreitet das Maximum (<index>)." for a page the file lacks.
QString ExtractDocumentText(const QString& fileName, const QList<int>& pageNums);

// Saves the images of the page (from 1; 0: of every page) as Windows bitmaps into the folder,
// named "~pdfimg<page, 5 digits>_<image of the page, 3 digits>.bmp" and made unique, only the
// first of each page with onlyFirstImg. Images that cannot be decoded are passed over and not
// counted. Returns the names written, joined by CR LF; empty when none. Raises EZeError
// "<file> konnte nicht geöffnet werden.", the file error of an image that cannot be written, and
// qpdf's message for a page it cannot read.
QString ExtractImages(const QString& fileName, const QString& destPath, int pageNum, bool onlyFirstImg);

class TPdfApiDocument;

// "<first>" when first and last are the same page, else "<first>-<last>".
QString PageRangeText(int first, int last);

// The name of a part of a split: the source without extension, "_Split_", the range, ".pdf",
// made unique (raises what MakeFileNameUnique raises).
QString SplitPartFileName(const QString& srcFileName, const QString& range);

// The progress window of a split of more than 9 pages ("Stapeltrennung", the source's name below,
// the page count as maximum, a cancel button); none for fewer.
std::unique_ptr<IProgressWindow> CreateSplitProgressWindow(const QString& srcFileName, int pageCount);

// Advances the split's progress window (none: nothing) and tells whether the user cancelled.
bool StepSplitProgress(IProgressWindow* progress);

// Raises the error of a split whose page image is missing: EZeError "Stapeltrennung, Seite <p>"
// CR LF "Die Datei "<expected>" wurde nicht gefunden.".
[[noreturn]] void RaiseSplitPageImageMissing(int pageNum, const QString& expected);

// Raises the error of a split whose page image file cannot be read as a picture: EZeError
// "Stapeltrennung, Seite <p>" CR LF "Die Datei "<file>" konnte nicht gelesen werden.".
[[noreturn]] void RaiseSplitPageImageUnreadable(int pageNum, const QString& fileName);

// Deletes a file of a split (a page image, a part, the source); a file that stays is noted in
// the error log as ""<file>" konnte nicht gelöscht werden.". False when it stays.
bool DeleteSplitFile(const QString& fileName);

// Notes a part that could not be written in the error log: "Fehler beim Speichern in "<part>".".
void NoteSplitPartNotWritten(const QString& partFile);

// The end of a split that was not stopped: without parts the source as the only file and false;
// otherwise true, and the source deleted when deleteSrc.
bool FinishSplit(const QString& srcFileName, bool deleteSrc, QStringList& dstFiles);

// Deletes the parts of a split that raises and empties the list.
void DiscardSplitParts(QStringList& dstFiles);

// Where the splits at separator pages differ.
struct TSeparatorSplitWays {
    // The image file of the page (from 1) in the work folder, which the split reads and deletes;
    // empty when none was written. `expected` receives the name the file was to have.
    std::function<QString(TPdfApiDocument& document, int pageNum, QString& expected)> PageImage;
    // Sets up each part before it is written (information entries); empty: the part gets none
    // of its own.
    std::function<void(QPDF& part)> PreparePart;
};

// Splits the PDF file at separator pages: the pages whose barcode of the type (a name as
// BarcodeTypeFromStr reads it) equals barCodeText exactly, letter case counting, within the
// area given in percent of the page image (kNoImageFrame: the whole image; left and top from the
// rectangle's, width and height its right less left and bottom less top, each truncated), read
// from the page image that ways.PageImage writes. The pages between separators become the parts
// named by SplitPartFileName ("<first>" or "<first>-<last>"), each a new document of those pages
// prepared by ways.PreparePart; separator pages belong to no part, and no part is empty. A part
// that cannot be written is noted in the error log ("Fehler beim Speichern in "<part>".") and
// left out, and the split goes on. dstFiles (cleared first) receives the parts written; true when
// one was, and then the source is deleted when deleteSrc and no part was left out. Without any
// separator: false, dstFiles empty, the source kept. Without a part: false, the source as the
// only file. With more than 9 pages a progress window "Stapeltrennung" shows the source's name
// and each part's "Seite(n): <range>"; cancelling it deletes the parts written and gives false
// with the source as the only file. Raises EZeError "Split PDF: "BarCode Text" ist leer" for an
// empty barCodeText, "<file> konnte nicht geöffnet werden.", "Stapeltrennung, Seite <p>" CR LF
// "Die Datei "<expected>" wurde nicht gefunden." when a page image is missing, the same first
// line with "Die Datei "<file>" konnte nicht gelesen werden." when it holds no picture that can
// be read, and what the barcode reader raises; a split that raises deletes the parts it wrote
// (dstFiles empty) and keeps the source. Each page image file is deleted once read, also when
// reading it raises.
bool SplitAtSeparatorPages(const QString& srcFileName, const QString& barCodeType, const QString& barCodeText,
                           const TRect& rectPercent, const TSeparatorSplitWays& ways, bool deleteSrc,
                           QStringList& dstFiles);

// SplitAtSeparatorPages with the page read from its only embedded image when renderDpi is 0,
// else rendered (at renderDpi, 300 for 0), as the Windows bitmap "InternalSplitDocument<page>.bmp"
// or, rendered, "InternalSplitDocumentRP<page>.bmp" in the work folder, made unique; each part
// carries author and creator as every PDF of the program and the producer kSplitPartProducer.
bool SplitDocument(const QString& srcFileName, const QString& barCodeType, const QString& barCodeText,
                   const TRect& rectPercent, int renderDpi, bool deleteSrc, QStringList& dstFiles);

// One PDF document loaded for the page work of a split.
class TPdfApiDocument {
public:
    TPdfApiDocument();
    ~TPdfApiDocument();
    TPdfApiDocument(const TPdfApiDocument&) = delete;
    TPdfApiDocument& operator=(const TPdfApiDocument&) = delete;

    // Loads the file in place of the document loaded before. Raises EZeError "<file> konnte
    // nicht geöffnet werden." when it cannot be read; nothing is loaded then.
    void LoadFromFile(const QString& fileName);
    // Frees the loaded document.
    void Close();
    // The number of pages of the loaded document; 0 when none is loaded.
    int PageCount() const;

    // The page (from 1 to PageCount) of the loaded document as qpdf reads it.
    QPDFPageObjectHelper& QpdfPage(int pageNum);
    // The page (from 1 to PageCount) as poppler renders it; null when poppler cannot make it.
    std::unique_ptr<Poppler::Page> PopplerPage(int pageNum) const;
    // Writes a new document of the pages first to last (from 1) as the file, set up by prepare
    // (when given) before it is written; false when it cannot be written. Raises what qpdf
    // raises for pages it cannot copy.
    bool WritePages(int first, int last, const QString& fileName, const std::function<void(QPDF&)>& prepare = {});

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace PdfApi

}  // namespace zv
