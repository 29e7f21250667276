#include "capture/pdf/pdf_signing.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <podofo/podofo.h>
#include <qpdf/QPDF.hh>

#include "capture/pdf/pdf_protection.h"
#include "capture/pdf/read_only_lift.h"
#include "database/doc_file_attributes.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "scanning/frames/scan_frame_texts.h"
#include "scanning/ocr/ocr_pdf_text_layer.h"

namespace zv {

namespace {

// The room kept in the file for the CMS signature, in bytes (a certificate chain of a few
// certificates fits).
constexpr size_t kSignatureRoom = 16384;

struct OpenSslFree {
    void operator()(PKCS12* p) const { PKCS12_free(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
};
template <typename T> using Owned = std::unique_ptr<T, OpenSslFree>;

// OpenSSL's text of its last error, and its error queue emptied.
QString takeOpenSslError()
{
    const unsigned long code = ERR_peek_last_error();
    char text[256] = {};
    if (code != 0)
        ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return QString::fromLatin1(text);
}

// OpenSSL 3 keeps the ciphers of older PKCS#12 files (the certificate under 40-bit RC2, as older
// exports write it) in its legacy provider. Once a provider is loaded by name OpenSSL no longer
// loads the default one by itself, so both are loaded, once for the run, and stay.
void loadCertificateCiphers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OSSL_PROVIDER_load(nullptr, "default");
        // Without the legacy module only the files of the current ciphers open.
        OSSL_PROVIDER_load(nullptr, "legacy");
        ERR_clear_error();
    });
}

// The key, certificate and chain of a PKCS#12 file.
struct Certificate {
    Owned<EVP_PKEY> key;
    Owned<X509> cert;
    Owned<STACK_OF(X509)> chain;
};

// Opens the PKCS#12 file with its password; nothing when it cannot be read or the password does
// not open it, with one error-log line naming the file and OpenSSL's reason (never the password).
std::optional<Certificate> openCertificate(const QString& pfxFileName, const QString& password)
{
    const auto fail = [&pfxFileName](const QString& reason) {
        WriteErrorLog(SafeFormat(LoadResString(rsPdfCertificateNotOpened), {pfxFileName, reason}));
        return std::nullopt;
    };
    QFile file(pfxFileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QByteArray bytes = file.readAll();
    loadCertificateCiphers();
    const Owned<BIO> in(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
    const Owned<PKCS12> pfx(in ? d2i_PKCS12_bio(in.get(), nullptr) : nullptr);
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* chain = nullptr;
    QByteArray utf8 = password.toUtf8();
    const bool opened = pfx && PKCS12_parse(pfx.get(), utf8.constData(), &key, &cert, &chain) == 1;
    utf8.fill('\0');
    Certificate result{Owned<EVP_PKEY>(key), Owned<X509>(cert), Owned<STACK_OF(X509)>(chain)};
    const QString reason = takeOpenSslError();
    if (!opened || !result.key || !result.cert)
        return fail(reason.isEmpty() ? LoadResString(rsPdfCertificateWithoutKey) : reason);
    return result;
}

// The detached CMS signature of the data, DER-encoded; empty, with OpenSSL's reason, when it
// cannot make it.
std::string cmsSignature(const Certificate& certificate, const std::string& data, QString& reason)
{
    const Owned<BIO> in(BIO_new_mem_buf(data.data(), int(data.size())));
    const Owned<CMS_ContentInfo> cms(in ? CMS_sign(certificate.cert.get(), certificate.key.get(),
                                                   certificate.chain.get(), in.get(),
                                                   CMS_DETACHED | CMS_BINARY | CMS_NOSMIMECAP)
                                        : nullptr);
    std::string der;
    if (cms) {
        const int size = i2d_CMS_ContentInfo(cms.get(), nullptr);
        if (size > 0) {
            der.resize(size_t(size));
            auto* out = reinterpret_cast<unsigned char*>(der.data());
            if (i2d_CMS_ContentInfo(cms.get(), &out) != size)
                der.clear();
        }
    }
    reason = takeOpenSslError();
    return der;
}

PoDoFo::PdfString pdfText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return PoDoFo::PdfString(reinterpret_cast<const PoDoFo::pdf_utf8*>(utf8.constData()));
}

// The full titles of the document's form fields, opened with the open password; nothing when the
// file cannot be read.
std::optional<QStringList> formFieldTitles(const QByteArray& bytes, const QString& openPassword)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("sign", bytes.constData(), size_t(bytes.size()), PdfPasswordBytes(openPassword).c_str());
        QStringList titles;
        for (const TPdfFormField& field : PdfFormFields(pdf))
            titles << field.title;
        return titles;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// What PoDoFo writes in the signature's place: its byte ranges (a placeholder of fixed width)
// and its contents (the beacon, which PoDoFo puts between angle brackets, of two hexadecimal
// digits per byte of the room kept).
constexpr char kByteRangePlaceholder[] = "[ 0 1234567890 1234567890 1234567890]";

std::string contentsBeacon()
{
    static const std::string pattern = "###SIGNATURE###";
    std::string beacon(2 * kSignatureRoom, '#');
    for (size_t k = 0; k < beacon.size(); ++k)
        beacon[k] = pattern[k % pattern.size()];
    return beacon;
}

// The byte ranges "[0 <before> <after> <rest>]" padded with blanks to the placeholder's width.
std::string byteRanges(size_t contents, size_t after, size_t end)
{
    std::string ranges = QStringLiteral("[0 %1 %2 %3").arg(contents).arg(after).arg(end - after).toStdString();
    const size_t width = sizeof kByteRangePlaceholder - 1;
    if (ranges.size() + 1 < width)
        ranges.append(width - 1 - ranges.size(), ' ');
    return ranges + ']';
}

// The file signed in memory as an incremental update: the update written with the placeholders,
// its byte ranges filled in, the CMS signature over everything but the contents put in their place.
// Empty, with one error-log line naming the file, when the certificate makes no signature or it
// does not fit the room kept. Raises PoDoFo::PdfError.
std::string signedBytes(const QString& fileName, const QByteArray& bytes, const QString& openPassword,
                        const QString& fieldName, const TPdfSignOptions& options, const Certificate& certificate)
{
    PoDoFo::PdfMemDocument document;
    try {
        document.LoadFromBuffer(bytes.constData(), long(bytes.size()), true);
    } catch (const PoDoFo::PdfError& e) {
        if (e.GetError() != PoDoFo::ePdfError_InvalidPassword)
            throw;
        document.SetPassword(PdfPasswordBytes(openPassword));
    }
    PoDoFo::PdfAcroForm* form = document.GetAcroForm();
    form->GetObject()->GetDictionary().AddKey(PoDoFo::PdfName("SigFlags"),
                                              PoDoFo::PdfObject(static_cast<PoDoFo::pdf_int64>(3)));
    // An invisible signature: its widget has no area on the first page.
    PoDoFo::PdfSignatureField field(document.GetPage(0), PoDoFo::PdfRect(0, 0, 0, 0), &document);
    field.EnsureSignatureObject();
    field.SetFieldName(pdfText(fieldName));
    field.SetSignatureReason(pdfText(options.Reason));
    if (!options.Location.isEmpty())
        field.SetSignatureLocation(pdfText(options.Location));
    field.GetSignatureObject()->GetDictionary().AddKey(PoDoFo::PdfName("ContactInfo"), pdfText(options.ContactInfo));
    field.SetSignatureDate(PoDoFo::PdfDate());
    const std::string beacon = contentsBeacon();
    field.SetSignature(PoDoFo::PdfData(beacon.data(), beacon.size()));

    std::stringstream stream;
    PoDoFo::PdfOutputDevice device(&stream);
    document.WriteUpdate(&device, true);
    device.Flush();
    std::string out = stream.str();
    const size_t digits = out.rfind(beacon);
    const size_t ranges = digits == std::string::npos ? digits : out.rfind(kByteRangePlaceholder, digits);
    if (ranges == std::string::npos || digits == 0)
        PODOFO_RAISE_ERROR(PoDoFo::ePdfError_InternalLogic);
    // The signed ranges leave out the contents with their angle brackets.
    const size_t contents = digits - 1;
    const size_t after = digits + beacon.size() + 1;
    out.replace(ranges, sizeof kByteRangePlaceholder - 1, byteRanges(contents, after, out.size()));
    QString reason;
    const std::string signature = cmsSignature(certificate, out.substr(0, contents) + out.substr(after), reason);
    if (signature.empty()) {
        WriteErrorLog(SafeFormat(LoadResString(rsPdfSignatureNotMade), {fileName, reason}));
        return {};
    }
    if (2 * signature.size() > beacon.size()) {
        WriteErrorLog(SafeFormat(LoadResString(rsPdfSignatureTooLarge),
                                 {fileName, QString::number(signature.size()), QString::number(kSignatureRoom)}));
        return {};
    }
    std::string hex = QByteArray::fromStdString(signature).toHex().toUpper().toStdString();
    hex.resize(beacon.size(), '0');
    out.replace(digits, hex.size(), hex);
    return out;
}

// Writes the signed file with the mode, and as far as the process may give them the owner and the
// group, of the file it is to replace, and flushes it to the disk before it takes that file's name.
// False, with one error-log line naming the file and the system's reason, when it cannot.
bool writeSignedFile(const QString& signedFile, const QString& original, const std::string& bytes)
{
    QFile file(signedFile);
    const auto size = qint64(bytes.size());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes.data(), size) != size || !file.flush()) {
        WriteErrorLog(SafeFormat(LoadResString(rsPdfSignedFileNotWritten), {signedFile, file.errorString()}));
        return false;
    }
    const int fd = file.handle();
    int error = 0;
    struct stat status {};
    if (::stat(QFile::encodeName(original).constData(), &status) == 0) {
        // Only the superuser gives a file away, and a group only to its members: otherwise the
        // writer's stay. The owner goes first, since a change of owner clears set-id bits.
        [[maybe_unused]] const bool owned =
            ::fchown(fd, status.st_uid, status.st_gid) == 0 || ::fchown(fd, uid_t(-1), status.st_gid) == 0;
        if (::fchmod(fd, status.st_mode & 07777) != 0)
            error = errno;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (error == 0)
        return true;
    WriteErrorLog(SafeFormat(LoadResString(rsPdfSignedFileNotWritten), {signedFile, GetSystemErrorText(error)}));
    return false;
}

// The file's name with the infix before its extension, made unique.
QString derivedName(const QString& fileName, const QString& infix)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    QString name = info.path() + u'/' + info.completeBaseName() + infix + (suffix.isEmpty() ? QString() : u'.' + suffix);
    MakeFileNameUnique(name);
    return name;
}

// Keeps the unsigned file as its "_Copy" and puts the signed one in its place: true when the
// signed file bears the name. The shell's copy and move show progress and errors, which only
// the main thread may; a worker copies and renames without them and writes its failure, with the
// file and the system's reason, to the error log.
bool replaceBySigned(const QString& fileName, const QString& signedFile)
{
    if (IsMainThread()) {
        const QString copy = CreateFileCopy(fileName, false);
        return !copy.isEmpty() && QFileInfo::exists(copy) && ShellMoveFile(signedFile, fileName, false, true, false);
    }
    const QString copy = derivedName(fileName, QStringLiteral("_Copy"));
    if (!CopyFileShowError(fileName, copy, false, false)) {
        WriteErrorLog(SafeFormat(LoadResString(rsPdfUnsignedCopyFailed),
                                 {copy, GetSystemErrorText(LastSystemErrorCode())}));
        return false;
    }
    if (!QFileInfo::exists(copy))
        return false;
    if (std::rename(QFile::encodeName(signedFile).constData(), QFile::encodeName(fileName).constData()) != 0) {
        WriteErrorLog(SafeFormat(LoadResString(rsPdfSignedFileNotMoved), {signedFile, fileName, GetSystemErrorText(errno)}));
        return false;
    }
    return true;
}

}  // namespace

QString FreeSignatureFieldName(const QString& name, const QStringList& titles)
{
    const auto taken = [&titles](const QString& candidate) { return titles.contains(candidate, Qt::CaseInsensitive); };
    if (!taken(name))
        return name;
    int number = 1;
    while (taken(name + QString::number(number)))
        ++number;
    return name + QString::number(number);
}

bool SignPdfFile(const QString& fileName, const QString& pfxFileName, const QString& pfxPassword,
                 const TPdfSignOptions& given)
{
    if (!QFileInfo(fileName).isFile() || !QFileInfo(pfxFileName).isFile() || !IsPdfFile(fileName))
        return false;
    TPdfSignOptions options = given;
    if (options.Reason.isEmpty())
        options.Reason = LoadResString(rsScanFrameProtectHint);
    if (options.Location.isEmpty())
        options.Location = RunSignatureLocation();
    if (options.ContactInfo.isEmpty())
        options.ContactInfo = GetWinUserName();
    if (options.FieldName.isEmpty())
        options.FieldName = QString::fromLatin1(kPdfSignatureFieldName);

    QByteArray bytes;
    if (!ReadFileToAnsiString(fileName, bytes))
        return false;
    const std::optional<QStringList> titles = formFieldTitles(bytes, options.OpenPassword);
    if (!titles)
        return false;
    const QString fieldName = FreeSignatureFieldName(options.FieldName, *titles);

    const TReadOnlyLift writable(fileName);
    const QString signedFile = derivedName(fileName, QStringLiteral("_Sign"));
    const std::optional<Certificate> certificate = openCertificate(pfxFileName, pfxPassword);
    if (!certificate)
        return false;
    QuietPoDoFo();
    std::string signedPdf;
    try {
        signedPdf = signedBytes(fileName, bytes, options.OpenPassword, fieldName, options, *certificate);
    } catch (const PoDoFo::PdfError& e) {
        // The library writes no update of an encrypted file: it cannot sign one.
        if (e.GetError() == PoDoFo::ePdfError_CannotEncryptedForUpdate)
            return false;
        const char* name = PoDoFo::PdfError::ErrorName(e.GetError());
        throw EZeError(QStringLiteral("PDF: ") + QString::fromLatin1(name ? name : "error"));
    }
    if (signedPdf.empty() || !writeSignedFile(signedFile, fileName, signedPdf))
        return false;
    return replaceBySigned(fileName, signedFile);
}

}  // namespace zv
