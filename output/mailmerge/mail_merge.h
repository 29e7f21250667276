#pragma once

// Serial letters over a rich-text document: a merge field is an anchor whose target is
// "mergefield:" + the field name, shown as «name» in a template; merging one contact row puts
// the row's values in place of the fields. The letters of a contact list are written one per
// contact and turned into PDF files (A4) in a work folder.
//
// Thread rule: main thread only.

#include <functional>

#include <QHash>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "foundation/res_text.h"

class QPagedPaintDevice;
class QTextCursor;
class QTextDocument;

namespace zv {

class IProgressWindow;

ZV_RESTEXT(rsMailMergeSupported, "Unterstütze Formate");
ZV_RESTEXT(rsMailMergeDocument, "%s-Dokument");
ZV_RESTEXT(rsMailMergeFile, "%s-Datei");
ZV_RESTEXT(rsMailMergeAllFiles, "Alle Dateien (*.*)|*.*");
ZV_RESTEXT(rsMailMergeCaption, "Serienbrief");
ZV_RESTEXT(rsMailMergeProtocol, "Serienbrief erstellt mit Vorlage \"%s\"");
ZV_RESTEXT(rsMailMergeCreating, "Erstelle %s...");
ZV_RESTEXT(rsMailMergeDeleting, "%s löschen");
ZV_RESTEXT(rsMailMergeTempFiles, "Temporäre Dateien");
ZV_RESTEXT(rsMailMergeNotWritten, "Die Datei \"%s\" konnte nicht geschrieben werden: %s");
ZV_RESTEXT(rsMailMergeNotDeleted, "Die Datei \"%s\" konnte nicht gelöscht werden: %s");

// The name of the letter of a contact row without a valid GUID, followed by the row number.
inline constexpr char kMailMergeNoContactPrefix[] = "ohne-Kontakt-";

inline constexpr char kMergeFieldScheme[] = "mergefield:";

// The filter of the template open dialog.
QString MailMergeOpenDlgFilter();

// Inserts a merge field at the cursor, shown as «name».
void InsertMergeField(QTextCursor& cursor, const QString& name);
// The six address fields "calcADDRESS1" to "calcADDRESS6", each of the first five followed by a
// paragraph break.
void InsertAddressBlock(QTextCursor& cursor);
// The names of the merge fields in document order (repeats kept).
QStringList MergeFieldNames(const QTextDocument& document);
// Replaces every merge field by its value (the field's text, anchor removed).
void MergeRecord(QTextDocument& document, const std::function<QString(const QString& name)>& value);
// Turns every text «name» into a merge field again (after a document came back from a
// conversion that kept only the text).
void RestoreMergeFields(QTextDocument& document);
// A4 portrait with margins of 20 mm: the page of letters until the user sets up another.
QPageLayout MailMergeDefaultPageLayout();
// Prints the document on the device's pages, within the device's margins only.
void PrintMailMergeDocument(const QTextDocument& document, QPagedPaintDevice& device);
// Writes the document to a PDF file on the page, replacing the file only by a complete one;
// false (with the system's message in `error`) when the file cannot be written.
bool ExportDocumentToPdf(const QTextDocument& document, const QString& fileName, QString* error = nullptr,
                         const QPageLayout& layout = MailMergeDefaultPageLayout());
// True for a contact GUID that may name a letter file: a GUID in its text form (with or without
// braces, any case) and nothing else.
bool IsMailMergeContactGuid(const QString& text);

// One contact row: field names (lower case) to their texts.
using TMailMergeRow = QHash<QString, QString>;

// What a merge to PDF files works on.
struct TMailMergeRun {
    QString templateFileName;   // named in the protocol entries, without its folder
    QString templateHtml;       // the template document
    QUrl baseUrl;               // where its relative addresses point (the template's folder)
    QList<TMailMergeRow> rows;
    QString workFolder;
    QPageLayout pageLayout = MailMergeDefaultPageLayout();
    // Writes the contact protocol entry of one letter.
    std::function<void(const QString& contactGuid, const QString& text)> writeProtocol;
};

// The letters and PDF phases: per row "<workFolder>/<contactguid>.htm" merged and protocolled
// (progress 1..N, the row's "matchcode" as the top text), then each turned into
// "<contactguid>.pdf" and its intermediate file deleted (progress N+1..2N, top text "Erstelle
// PDF..."). A row without a valid GUID gets "ohne-Kontakt-<row>" and no protocol entry. The PDF
// files in row order; on a cancel every file made is deleted, `canceled` is set and the list is
// empty. A letter or PDF that cannot be written, or a file that cannot be deleted, raises
// EZeError naming the file with the system's message (the files made are deleted first).
QStringList MergeToPdfFiles(const TMailMergeRun& run, IProgressWindow& progress, bool& canceled);

}  // namespace zv
