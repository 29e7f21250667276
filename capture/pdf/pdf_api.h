#pragma once

// The PDF document access: page counts, the document information entries, the text and the
// images of pages, the JBIG2 test, information entries set from a macro command's parameters,
// and the split of a scanned stack at separator pages that carry a barcode. Every function opens
// the file itself (qpdf for pages, information entries and writing, poppler for page text and
// rendering) and keeps nothing, so that they run on any thread; SplitDocument alone works on a
// loaded TPdfApiDocument and shows a progress window. (The archive reaches some of them through
// the hooks of database/doc_file_attributes.h, which capture installs.)
//
// Thread rule: any thread, except SplitDocument (main thread only).

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"
#include "scanning/pages/image_list_item.h"

namespace zv {

ZV_RESTEXT(rsSplitDocumentCaption, "Stapeltrennung");
ZV_RESTEXT(rsSplitDocumentPages, "Seite(n)");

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

// Splits the PDF file at separator pages: the pages whose barcode of the type (a name as
// BarcodeTypeFromStr reads it) equals barCodeText exactly, letter case counting, within the
// area given in percent of the page (kNoImageFrame: the whole page). A page is read from its
// only embedded image when renderDpi is 0, else rendered (at renderDpi, 300 for 0). The pages
// between separators become the parts "<source without extension>_Split_<page>.pdf" or
// "_Split_<first>-<last>.pdf", made unique, each with author and creator as every PDF of the
// program and the producer kSplitPartProducer; separator pages belong to no part, and no part
// is empty. dstFiles receives the parts; true when one was written, and then the source is
// deleted when deleteSrc. Without any separator: false, dstFiles empty, the source kept. With
// more than 9 pages a progress window "Stapeltrennung" shows; cancelling it deletes the parts
// written and gives false with the source as the only file. Raises EZeError "Split PDF:
// "BarCode Text" ist leer" for an empty barCodeText, "<file> konnte nicht geöffnet werden.",
// "Stapeltrennung, Seite <p>" CR LF "Die Datei "<image file>" wurde nicht gefunden." when a
// page image cannot be made, and "Fehler beim Speichern in "<part>"." when a part cannot be
// written (the parts before it stay).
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

private:
    friend bool SplitDocument(const QString&, const QString&, const QString&, const TRect&, int, bool, QStringList&);

    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace PdfApi

}  // namespace zv
