#pragma once

// The protection of PDF files against change, with qpdf as the one encryption engine: a file is
// encrypted with an owner password and a restricted permission set while its user password stays
// empty, so that everybody opens and reads it. The program's own protection uses the
// installation's owner password (foundation/settings/pdf_owner_password.h) and the default
// permission set; it is recognised by three answers of qpdf: the file is encrypted, it opens with
// the empty user password, and the installation's owner password opens it as owner. Also here:
// a file's protection state and the texts of the result codes.
//
// Every routine opens the file itself and keeps nothing but the run's owner password.
//
// Thread rule: any thread (the OCR task protects on its worker); PdfIsProtected shows its
// developer message on the main thread only.

#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

class QPDF;

namespace zv {

struct TQpdfFile;

ZV_RESTEXT(rsPdfAlreadyEncrypted, "%s ist bereits verschlüsselt.");
ZV_RESTEXT(rsPdfIoError, "I/O Fehler");
ZV_RESTEXT(rsPdfFormatNotSupported, "Format \"%s\" wird nicht unterstützt.");
ZV_RESTEXT(rsPdfIsSigned, "%s ist signiert.");
ZV_RESTEXT(rsPdfResultFile, "Datei");
ZV_RESTEXT(rsPdfResultDocument, "Dokument");

// Result codes of ProtectPdfFile, the default protection and the macro commands.
inline constexpr int kPdfResultProtected = 0;
inline constexpr int kPdfResultAlreadyEncrypted = 1;
inline constexpr int kPdfResultIoError = 2;
inline constexpr int kPdfResultFormatNotSupported = 3;
inline constexpr int kPdfResultFileNotFound = 4;
inline constexpr int kPdfResultNotPdf = 5;
inline constexpr int kPdfResultVersionNotEncryptable = 6;
inline constexpr int kPdfResultCancelled = 7;
inline constexpr int kPdfResultSigned = 8;

// Protection states of GetPdfProtectionState.
inline constexpr int kPdfStateNone = 0;
inline constexpr int kPdfStatePlain = 1;
inline constexpr int kPdfStateOwnProtection = 2;
inline constexpr int kPdfStateSigned = 3;

// The encryption a PDF version allows.
enum class TPdfEncryption { RC4_40, RC4_128, AES_128 };

// The encryption for the version text ("1.4"): 1.2 and 1.3 40-bit RC4, 1.4 and 1.5 128-bit RC4,
// 1.6 and later and every 2.x 128-bit AES; none for 1.0, 1.1 and a text that is not two numbers
// joined by a dot.
std::optional<TPdfEncryption> PdfEncryptionForVersion(const QString& version);

// A password typed as text in the encoding that the 40- and 128-bit handlers of PDF files expect
// (PDFDocEncoding; a character it lacks becomes "?").
std::string PdfPasswordBytes(const QString& password);

// The text of a result code: "Datei ist bereits verschlüsselt.", "I/O Fehler (QuickPDF)",
// "Format wird nicht unterstützt." (3 and 6), "Datei wurde nicht gefunden.", "Dokument ist keine
// gültige PDF-Datei.", "Abbruch durch Benutzer", "Datei ist signiert."; empty for 0 and every
// other code.
QString PdfResultText(int code);

// Whether the document, opened without a password, carries the program's own protection. False
// when the installation's owner password cannot be had (its error-log line is written then).
bool PdfIsEncryptedByProgram(const TQpdfFile& file);

// One field of a document's form: its full title (the titles of the fields above it and its own,
// joined by ".") and its field type ("/Sig", "/Tx", ...; inherited from above when it has none).
struct TPdfFormField {
    QString title;
    std::string type;
};

// Every field of the document's form, read from the form's field tree (so also fields without a
// widget), parents before their kids. Raises qpdf's exception for a damaged form.
std::vector<TPdfFormField> PdfFormFields(QPDF& pdf);

// Whether one of the document's form fields is a signature field. Raises qpdf's exception for a
// damaged form.
bool PdfHasSignatureField(QPDF& pdf);

// Whether the file carries the program's own protection; false for a missing file, a name
// without ".pdf" and a file that cannot be read. In developer mode it also shows
// "EncryptionStatus=<revision>, SecurityInfo(4)=<5 for the own protection, else 0>", a carriage
// return and the file name. Never raises.
bool PdfIsProtected(const QString& fileName);

// 0 for a missing file, a name without ".pdf" and a file that cannot be read; 2 for the own
// protection; else 3 for a file with a signature field; else 1. Never raises.
int GetPdfProtectionState(const QString& fileName);

// Protects the PDF file in place and returns its result code: 4 missing, 5 not named ".pdf", 2
// not readable, 1 already encrypted (by anyone), 8 with a signature field; with `setOpenAction`
// the file then opens on page 1 at 100 %. A parameter list of at least 3 items (item 0 the macro
// command, 1 the file, 2 the owner password, 3 the user password, 4 to 11 the permissions "1" or
// not, in the order print, copy, change, add notes, fill fields, copy for accessibility, assemble,
// print in full quality; missing items take "", 1, 1, 0, 0, 0, 1, 0, 1) protects with its
// passwords and permissions, a shorter one with the own protection (2 when the owner password
// cannot be had); 6 when the version allows no encryption. The file is written through a
// temporary file beside it only for 0 (2 when that fails) and stays as it was otherwise. A
// read-only file is writable for the change and read-only again on every path. Raises EZeError
// with the library's message for a document it cannot handle after loading.
int ProtectPdfFile(const QString& fileName, const QStringList& params, bool setOpenAction);

// The default protection of a saved file, in place: 1 already encrypted, 6 no usable version, 2
// when it cannot be read, the owner password cannot be had or the file cannot be written, else 0;
// written through a temporary file beside it. Raises EZeError with the library's message for a
// document it cannot handle after loading. (The page writer's ProtectPdfDefault once installed.)
int ProtectSavedPdf(const QString& fileName);

}  // namespace zv
