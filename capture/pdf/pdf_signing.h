#pragma once

// The signature of PDF files: a new signature field carrying a detached CMS signature (OpenSSL)
// over the file's byte ranges, added with PoDoFo as an incremental update, with the certificate
// and key of a PKCS#12 file. The signed file takes the file's name; the unsigned one stays beside
// it as its "_Copy".
//
// Thread rule: any thread (the OCR task signs on its worker). On the main thread the copy and
// the move are the shell's, with their progress and error messages; a worker shows nothing.

#include <QString>
#include <QStringList>

namespace zv {

struct TPdfSignOptions;

// The name of the signature field unless the caller names one.
inline constexpr char kPdfSignatureFieldName[] = "ZevaraSignatureField";

// `name` when no title equals it, without regard to case; else the name with the lowest number
// from 1 appended that makes it free.
QString FreeSignatureFieldName(const QString& name, const QStringList& titles);

// Signs the PDF file in place with the PKCS#12 certificate file opened with its password: empty
// options take the defaults (field kPdfSignatureFieldName made free among the file's form fields,
// reason "Revisionssichere Archivierung", no location, the user's name as contact); the open
// password opens a file that needs one for reading its fields, but an encrypted file is not
// signed (PoDoFo writes no update of it). The signed file is written as "<file>_Sign<ext>" (made
// unique); then the unsigned file is copied to its "_Copy" name and, only when that copy exists,
// the signed file is moved onto the file's name. True when that move succeeded. False, with the
// file unchanged, when the file or the certificate file is missing, the file is not named ".pdf",
// cannot be read or is encrypted, or the certificate does not open with the password. A read-only file is
// writable for the change and read-only again on every path. The certificate's password is never
// logged or shown. Raises EZeError with the library's message when PoDoFo cannot handle the file.
bool SignPdfFile(const QString& fileName, const QString& pfxFileName, const QString& pfxPassword,
                 const TPdfSignOptions& options);

}  // namespace zv
