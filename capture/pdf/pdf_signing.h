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

#include "foundation/res_text.h"

namespace zv {

struct TPdfSignOptions;

ZV_RESTEXT(rsPdfCertificateNotOpened, "Das Zertifikat \"%0:s\" lässt sich nicht öffnen: %1:s");
ZV_RESTEXT(rsPdfCertificateWithoutKey, "Schlüssel oder Zertifikat fehlt");
ZV_RESTEXT(rsPdfSignatureNotMade, "Die Signatur von \"%0:s\" konnte nicht erstellt werden: %1:s");
ZV_RESTEXT(rsPdfSignatureTooLarge,
           "Die Signatur von \"%0:s\" ist mit %1:s Bytes größer als der Platz von %2:s Bytes.");
ZV_RESTEXT(rsPdfSignedFileNotWritten, "Die signierte Datei \"%0:s\" konnte nicht geschrieben werden: %1:s");
ZV_RESTEXT(rsPdfUnsignedCopyFailed, "Die Kopie \"%0:s\" der unsignierten Datei konnte nicht angelegt werden: %1:s");
ZV_RESTEXT(rsPdfSignedFileNotMoved, "Die signierte Datei \"%0:s\" konnte nicht an die Stelle von \"%1:s\" treten: %2:s");

// The name of the signature field unless the caller names one.
inline constexpr char kPdfSignatureFieldName[] = "ZevaraSignatureField";

// `name` when no title equals it, without regard to case; else the name with the lowest number
// from 1 appended that makes it free.
QString FreeSignatureFieldName(const QString& name, const QStringList& titles);

// Signs the PDF file in place with the PKCS#12 certificate file opened with its password (files of
// the older ciphers as well): empty options take the defaults (field kPdfSignatureFieldName made
// free among the file's form fields, reason "Revisionssichere Archivierung", the run's signature
// location, none when that is empty, the user's name as contact); the open password opens a file
// that needs one for reading its fields, but an encrypted file is not signed (PoDoFo writes no
// update of it). The signed file is written as "<file>_Sign<ext>" (made unique) with the file's
// mode, and the owner and group where the process may give them, and flushed to the disk; then
// the unsigned file is copied to its "_Copy" name and, only when that copy exists, the signed file
// is moved onto the file's name. True when that move succeeded. False, with the file unchanged,
// when the file or the certificate file is missing, the file is not named ".pdf", cannot be read
// or is encrypted, or the certificate does not open with the password (one error-log line naming
// the certificate file). A read-only file is writable for the change and read-only again on every
// path. The certificate's password is never logged or shown. Raises EZeError with the library's
// message when PoDoFo cannot handle the file.
bool SignPdfFile(const QString& fileName, const QString& pfxFileName, const QString& pfxPassword,
                 const TPdfSignOptions& options);

}  // namespace zv
