#include "capture/pdf/pdf_protection.h"

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string>

#include <QFileInfo>
#include <QRegularExpression>

#include <qpdf/Constants.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include "capture/pdf/pdf_files.h"
#include "capture/pdf/read_only_lift.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_kinds.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/pdf_owner_password.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "scanning/ocr/ocr_pdf_text_layer.h"
#include "scanning/scanners/scansnap_sdk.h"

namespace zv {

namespace {

// ---------------------------------------------------------------- result texts

// How a result's text is finished after its pattern was filled.
enum class Finish { AsFilled, DropEmptyQuotes, DropQuotes, NameLibrary };

struct ResultText {
    int code;
    const ResText* pattern;
    const ResText* first;  // the pattern's first argument; none: the pattern stands alone
    const char* second;    // its second argument; none when it has one argument
    Finish finish;
};

// The text for the format codes fills the pattern with an empty name and takes out the empty
// quotes; the one for "not a PDF file" names the document and takes out the quotes around it.
constexpr ResultText kResultTexts[] = {
    {kPdfResultAlreadyEncrypted, &rsPdfAlreadyEncrypted, &rsPdfResultFile, nullptr, Finish::AsFilled},
    {kPdfResultIoError, &rsPdfIoError, nullptr, nullptr, Finish::NameLibrary},
    {kPdfResultFormatNotSupported, &rsPdfFormatNotSupported, nullptr, "", Finish::DropEmptyQuotes},
    {kPdfResultFileNotFound, &rsOcrNotFound, &rsPdfResultFile, nullptr, Finish::AsFilled},
    {kPdfResultNotPdf, &rsNoValidFileOfKind, &rsPdfResultDocument, "PDF", Finish::DropQuotes},
    {kPdfResultVersionNotEncryptable, &rsPdfFormatNotSupported, nullptr, "", Finish::DropEmptyQuotes},
    {kPdfResultCancelled, &rserrUserCancel, nullptr, nullptr, Finish::AsFilled},
    {kPdfResultSigned, &rsPdfIsSigned, &rsPdfResultFile, nullptr, Finish::AsFilled},
};

// ---------------------------------------------------------------- permissions

// The permissions in the order of the parameter list's items 4 to 11.
enum Permission { pmPrint, pmCopy, pmChange, pmAddNotes, pmFillFields, pmAccessibility, pmAssemble, pmPrintFull };
using Permissions = std::array<bool, 8>;

// The default protection: print, copy, copy for accessibility and print in full quality allowed.
constexpr Permissions kDefaultPermissions{true, true, false, false, false, true, false, true};

// The parameter list: item 2 the owner password, 3 the user password, 4 the first permission.
constexpr int kOwnerPasswordItem = 2;
constexpr int kUserPasswordItem = 3;
constexpr int kFirstPermissionItem = 4;

// What qpdf encrypts a document with.
struct Encryption {
    TPdfEncryption strength = TPdfEncryption::AES_128;
    Permissions permissions = kDefaultPermissions;
    std::string ownerPassword;
    std::string userPassword;

    ~Encryption() { ownerPassword.assign(ownerPassword.size(), '\0'); }
};

// The printing of the 128-bit handlers: full quality only together with printing itself.
qpdf_r3_print_e printOf(const Permissions& p)
{
    if (!p[pmPrint])
        return qpdf_r3p_none;
    return p[pmPrintFull] ? qpdf_r3p_full : qpdf_r3p_low;
}

// The 40-bit handler has only the print, change, copy and add-notes switches; printing in full
// quality follows printing, copying for accessibility follows copying, assembling follows
// changing and filling fields follows adding notes, as in that handler's own rules.
void encrypt(QPDFWriter& writer, const Encryption& e)
{
    const Permissions& p = e.permissions;
    const char* user = e.userPassword.c_str();
    const char* owner = e.ownerPassword.c_str();
    switch (e.strength) {
    case TPdfEncryption::RC4_40:
        writer.setR2EncryptionParametersInsecure(user, owner, p[pmPrint], p[pmChange], p[pmCopy], p[pmAddNotes]);
        break;
    case TPdfEncryption::RC4_128:
        writer.setR3EncryptionParametersInsecure(user, owner, p[pmAccessibility], p[pmCopy], p[pmAssemble],
                                                 p[pmAddNotes], p[pmFillFields], p[pmChange], printOf(p));
        break;
    case TPdfEncryption::AES_128:
        writer.setR4EncryptionParametersInsecure(user, owner, p[pmAccessibility], p[pmCopy], p[pmAssemble],
                                                 p[pmAddNotes], p[pmFillFields], p[pmChange], printOf(p), true, true);
        break;
    }
}

// The parameter list's encryption: the passwords of items 2 and 3 and the permissions of items 4
// to 11, missing items taking the defaults; later items are not read.
void setFromParams(Encryption& e, const QStringList& params, TPdfEncryption strength)
{
    e.strength = strength;
    e.ownerPassword = PdfPasswordBytes(params.value(kOwnerPasswordItem));
    e.userPassword = PdfPasswordBytes(params.value(kUserPasswordItem));
    for (int k = 0; k < int(e.permissions.size()); ++k) {
        const int item = kFirstPermissionItem + k;
        if (item < params.size())
            e.permissions[size_t(k)] = params[item].trimmed() == QLatin1String("1");
    }
}

// Steps 1 and 2 of the default protection on a loaded document: 0 with `e` set up, else the
// result code.
int defaultEncryption(QPDF& pdf, Encryption& e)
{
    if (pdf.isEncrypted())
        return kPdfResultAlreadyEncrypted;
    const std::optional<TPdfEncryption> strength =
        PdfEncryptionForVersion(QString::fromStdString(pdf.getPDFVersion()));
    if (!strength)
        return kPdfResultVersionNotEncryptable;
    std::optional<QByteArray> password = PdfOwnerPassword();
    if (!password)
        return kPdfResultIoError;
    e.strength = *strength;
    e.permissions = kDefaultPermissions;
    e.ownerPassword.assign(password->constData(), size_t(password->size()));
    password->fill('\0');
    return kPdfResultProtected;
}

int saveEncrypted(QPDF& pdf, const QString& fileName, const Encryption& e)
{
    return SaveQpdfFile(pdf, fileName, [&e](QPDFWriter& writer) { encrypt(writer, e); }) ? kPdfResultProtected
                                                                                          : kPdfResultIoError;
}

// The document opens on its first page at 100 %.
void openOnFirstPage(QPDF& pdf)
{
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (pages.empty())
        return;
    pdf.getRoot().replaceKey("/OpenAction",
                             QPDFObjectHandle::newArray({pages.front().getObjectHandle(), QPDFObjectHandle::newName("/XYZ"),
                                                         QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull(),
                                                         QPDFObjectHandle::newInteger(1)}));
}

// Runs the protection work on the PDF file, read without a password: 2 when it cannot be read,
// else the work's result. A library's exception passes on as EZeError with its message.
template <typename Work> int protectLoaded(const QString& fileName, Work work)
{
    TQpdfFile file;
    try {
        file = OpenQpdfFile(fileName);
    } catch (const EZeError&) {
        return kPdfResultIoError;
    }
    int result = kPdfResultIoError;
    RaiseLibraryErrorsAsZeError([&] { result = work(*file.pdf); });
    return result;
}

// What `read` finds in the PDF file, opened without a password; `none` for a missing file, a name
// without ".pdf", a file that cannot be read and any exception.
template <typename T, typename Read> T readPdf(const QString& fileName, T none, Read read)
{
    if (!QFileInfo::exists(fileName) || !IsPdfFile(fileName))
        return none;
    try {
        return read(OpenQpdfFile(fileName));
    } catch (const std::exception&) {
        return none;
    }
}

}  // namespace

std::string PdfPasswordBytes(const QString& password)
{
    std::string encoded;
    QUtil::utf8_to_pdf_doc(password.toStdString(), encoded, '?');
    return encoded;
}

std::optional<TPdfEncryption> PdfEncryptionForVersion(const QString& version)
{
    static const QRegularExpression twoNumbers(QStringLiteral("^(\\d+)\\.(\\d+)$"));
    const QRegularExpressionMatch match = twoNumbers.match(version);
    if (!match.hasMatch())
        return std::nullopt;
    bool majorOk = false;
    bool minorOk = false;
    const int major = match.captured(1).toInt(&majorOk);
    const int minor = match.captured(2).toInt(&minorOk);
    if (!majorOk || !minorOk || major < 1)
        return std::nullopt;
    if (major >= 2 || minor >= 6)
        return TPdfEncryption::AES_128;
    if (minor >= 4)
        return TPdfEncryption::RC4_128;
    if (minor >= 2)
        return TPdfEncryption::RC4_40;
    return std::nullopt;
}

QString PdfResultText(int code)
{
    for (const ResultText& row : kResultTexts) {
        if (row.code != code)
            continue;
        FormatArgs args;
        if (row.first)
            args.emplace_back(LoadResString(*row.first));
        if (row.second)
            args.emplace_back(QString::fromUtf8(row.second));
        QString text = args.empty() ? LoadResString(*row.pattern) : SafeFormat(LoadResString(*row.pattern), args);
        switch (row.finish) {
        case Finish::AsFilled:
            break;
        case Finish::DropEmptyQuotes:
            text.replace(QStringLiteral("\"\" "), QString());
            break;
        case Finish::DropQuotes:
            text.remove(u'"');
            break;
        case Finish::NameLibrary:
            text += QStringLiteral(" (QuickPDF)");
            break;
        }
        return text;
    }
    return {};
}

bool PdfIsEncryptedByProgram(const TQpdfFile& file)
{
    if (!file.pdf || !file.pdf->isEncrypted() || !file.pdf->userPasswordMatched())
        return false;
    std::optional<QByteArray> password = PdfOwnerPassword();
    if (!password)
        return false;
    bool owner = false;
    try {
        QPDF asOwner;
        asOwner.setSuppressWarnings(true);
        asOwner.processMemoryFile("owner", file.bytes.constData(), size_t(file.bytes.size()), password->constData());
        owner = asOwner.ownerPasswordMatched();
    } catch (const std::exception&) {
        // Another owner password: qpdf refuses to open the file with it.
    }
    password->fill('\0');
    return owner;
}

std::vector<TPdfFormField> PdfFormFields(QPDF& pdf)
{
    std::vector<TPdfFormField> fields;
    std::set<QPDFObjGen> seen;
    // A damaged tree may loop or nest without end; a form is never that deep.
    constexpr int kMaxDepth = 32;
    const std::function<void(QPDFObjectHandle, const TPdfFormField&, int)> visit =
        [&](QPDFObjectHandle node, const TPdfFormField& parent, int depth) {
            if (!node.isDictionary() || depth > kMaxDepth || (node.isIndirect() && !seen.insert(node.getObjGen()).second))
                return;
            TPdfFormField field = parent;
            if (QPDFObjectHandle type = node.getKey("/FT"); type.isName())
                field.type = type.getName();
            if (QPDFObjectHandle title = node.getKey("/T"); title.isString()) {
                const QString own = QString::fromStdString(title.getUTF8Value());
                field.title = parent.title.isEmpty() ? own : parent.title + u'.' + own;
                fields.push_back(field);
            }
            if (QPDFObjectHandle kids = node.getKey("/Kids"); kids.isArray()) {
                for (QPDFObjectHandle& kid : kids.getArrayAsVector())
                    visit(kid, field, depth + 1);
            }
        };
    QPDFObjectHandle roots = pdf.getRoot().getKey("/AcroForm").getKey("/Fields");
    if (roots.isArray()) {
        for (QPDFObjectHandle& root : roots.getArrayAsVector())
            visit(root, TPdfFormField(), 0);
    }
    return fields;
}

bool PdfHasSignatureField(QPDF& pdf)
{
    const std::vector<TPdfFormField> fields = PdfFormFields(pdf);
    return std::any_of(fields.begin(), fields.end(), [](const TPdfFormField& field) { return field.type == "/Sig"; });
}

bool PdfIsProtected(const QString& fileName)
{
    return readPdf(fileName, false, [&fileName](const TQpdfFile& file) {
        const bool own = PdfIsEncryptedByProgram(file);
        if (DevActive && IsMainThread()) {
            int revision = 0;
            int permissions = 0;
            file.pdf->isEncrypted(revision, permissions);
            MessageDlgText(nullptr,
                           QStringLiteral("EncryptionStatus=%1, SecurityInfo(4)=%2").arg(revision).arg(own ? 5 : 0) +
                               u'\r' + fileName,
                           TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        }
        return own;
    });
}

int GetPdfProtectionState(const QString& fileName)
{
    return readPdf(fileName, kPdfStateNone, [](const TQpdfFile& file) {
        if (PdfIsEncryptedByProgram(file))
            return kPdfStateOwnProtection;
        return PdfHasSignatureField(*file.pdf) ? kPdfStateSigned : kPdfStatePlain;
    });
}

int ProtectPdfFile(const QString& fileName, const QStringList& params, bool setOpenAction)
{
    if (!QFileInfo::exists(fileName))
        return kPdfResultFileNotFound;
    if (!IsPdfFile(fileName))
        return kPdfResultNotPdf;
    const TReadOnlyLift writable(fileName);
    return protectLoaded(fileName, [&](QPDF& pdf) {
        if (pdf.isEncrypted())
            return kPdfResultAlreadyEncrypted;
        if (PdfHasSignatureField(pdf))
            return kPdfResultSigned;
        if (setOpenAction)
            openOnFirstPage(pdf);
        Encryption e;
        // A list with the file and the owner password at least names its own protection.
        if (params.size() > kOwnerPasswordItem) {
            const std::optional<TPdfEncryption> strength =
                PdfEncryptionForVersion(QString::fromStdString(pdf.getPDFVersion()));
            if (!strength)
                return kPdfResultVersionNotEncryptable;
            setFromParams(e, params, *strength);
        } else if (const int result = defaultEncryption(pdf, e); result != kPdfResultProtected) {
            return result;
        }
        return saveEncrypted(pdf, fileName, e);
    });
}

int ProtectSavedPdf(const QString& fileName)
{
    return protectLoaded(fileName, [&fileName](QPDF& pdf) {
        Encryption e;
        const int result = defaultEncryption(pdf, e);
        return result == kPdfResultProtected ? saveEncrypted(pdf, fileName, e) : result;
    });
}

}  // namespace zv
