// Unit: pdf_signing

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <poppler/qt6/poppler-form.h>
#include <poppler/qt6/poppler-qt6.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "capture/pdf/pdf_protection.h"
#include "capture/pdf/pdf_signing.h"
#include "database/doc_file_attributes.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/pdf_owner_password.h"
#include "tests/capture/pdf_test_files.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

const char kPfxPassword[] = "Zert-Kennwort";

// A self-signed certificate with its key, in a PKCS#12 file protected by kPfxPassword: with
// OpenSSL 3's own ciphers, or (legacy) as older exports write it, the certificate under 40-bit
// RC2 and the key under triple DES. The legacy ciphers come from a library context of the test's
// own, so that the program under test finds none of it. False when this OpenSSL has no legacy
// ciphers.
bool writePkcs12(const QString& fileName, bool legacy = false)
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 365);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Archiv Prüfer"), -1,
                               -1, 0);
    X509_set_issuer_name(cert, name);
    EXPECT_GT(X509_sign(cert, key, EVP_sha256()), 0);
    OSSL_LIB_CTX* context = legacy ? OSSL_LIB_CTX_new() : nullptr;
    OSSL_PROVIDER* legacyCiphers = context ? OSSL_PROVIDER_load(context, "legacy") : nullptr;
    OSSL_PROVIDER* defaultCiphers = context ? OSSL_PROVIDER_load(context, "default") : nullptr;
    PKCS12* pfx = nullptr;
    if (!legacy)
        pfx = PKCS12_create(kPfxPassword, "Archiv", key, cert, nullptr, 0, 0, 0, 0, 0);
    else if (legacyCiphers && defaultCiphers)
        pfx = PKCS12_create_ex(kPfxPassword, "Archiv", key, cert, nullptr, NID_pbe_WithSHA1And3_Key_TripleDES_CBC,
                               NID_pbe_WithSHA1And40BitRC2_CBC, 0, 0, 0, context, nullptr);
    BIO* out = pfx ? BIO_new_file(QFile::encodeName(fileName).constData(), "wb") : nullptr;
    const bool written = out && i2d_PKCS12_bio(out, pfx) == 1;
    BIO_free(out);
    PKCS12_free(pfx);
    if (legacyCiphers)
        OSSL_PROVIDER_unload(legacyCiphers);
    if (defaultCiphers)
        OSSL_PROVIDER_unload(defaultCiphers);
    OSSL_LIB_CTX_free(context);
    X509_free(cert);
    EVP_PKEY_free(key);
    ERR_clear_error();
    return written;
}

// Rewrites the PDF in place with form text fields of the titles.
void addTextFields(const QString& fileName, const QStringList& titles)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(fileName).constData());
    QPDFObjectHandle fields = QPDFObjectHandle::newArray();
    for (const QString& title : titles) {
        QPDFObjectHandle field = QPDFObjectHandle::newDictionary();
        field.replaceKey("/FT", QPDFObjectHandle::newName("/Tx"));
        field.replaceKey("/T", QPDFObjectHandle::newUnicodeString(title.toStdString()));
        fields.appendItem(pdf.makeIndirectObject(field));
    }
    QPDFObjectHandle form = QPDFObjectHandle::newDictionary();
    form.replaceKey("/Fields", fields);
    pdf.getRoot().replaceKey("/AcroForm", pdf.makeIndirectObject(form));
    const QString written = fileName + QStringLiteral(".neu");
    {
        QPDFWriter writer(pdf, QFile::encodeName(written).constData());
        writer.write();
    }
    ASSERT_TRUE(QFile::remove(fileName));
    ASSERT_TRUE(QFile::rename(written, fileName));
}

// The form fields of the file as "<name> <type>", read with qpdf.
QStringList formFields(const QString& fileName)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(fileName).constData());
    QStringList fields;
    for (QPDFFormFieldObjectHelper& field : QPDFAcroFormDocumentHelper(pdf).getFormFields())
        fields << QString::fromStdString(field.getFullyQualifiedName() + ' ' + field.getFieldType());
    return fields;
}

// What poppler finds of the file's signature.
struct SignatureFacts {
    int count = 0;
    QString field;
    bool valid = false;
    bool wholeDocument = false;
    QString reason;
    QString signer;
};

SignatureFacts signatureOf(const QString& fileName)
{
    SignatureFacts facts;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(fileName);
    if (!document)
        return facts;
    const std::vector<std::unique_ptr<Poppler::FormFieldSignature>> signatures = document->signatures();
    facts.count = int(signatures.size());
    if (signatures.empty())
        return facts;
    const Poppler::FormFieldSignature& signature = *signatures.back();
    facts.field = signature.fullyQualifiedName();
    const Poppler::SignatureValidationInfo info = signature.validate(
        Poppler::FormFieldSignature::ValidateWithoutOCSPRevocationCheck, QDateTime::currentDateTime());
    facts.valid = info.signatureStatus() == Poppler::SignatureValidationInfo::SignatureValid;
    facts.wholeDocument = info.signsTotalDocument();
    facts.reason = info.reason();
    facts.signer = info.signerName();
    return facts;
}

// The texts of the file's last signature, read with qpdf; a missing text is empty.
struct SignatureTexts {
    QString location;
    QString contact;
    QString reason;
};

SignatureTexts signatureTexts(const QString& fileName)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(fileName).constData());
    SignatureTexts texts;
    for (QPDFFormFieldObjectHelper& field : QPDFAcroFormDocumentHelper(pdf).getFormFields()) {
        if (field.getFieldType() != "/Sig")
            continue;
        QPDFObjectHandle value = field.getValue();
        const auto text = [&value](const char* key) {
            QPDFObjectHandle item = value.getKey(key);
            return item.isString() ? QString::fromStdString(item.getUTF8Value()) : QString();
        };
        texts = {text("/Location"), text("/ContactInfo"), text("/Reason")};
    }
    return texts;
}

// The installation's signature location while it lives.
class ConfiguredLocation {
public:
    explicit ConfiguredLocation(const QString& location) : m_saved(InstallRunSignatureLocation(location)) {}
    ~ConfiguredLocation() { InstallRunSignatureLocation(m_saved); }
    ConfiguredLocation(const ConfiguredLocation&) = delete;
    ConfiguredLocation& operator=(const ConfiguredLocation&) = delete;

private:
    QString m_saved;
};

class PdfSigningTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_certificates = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(writePkcs12(certificate()));
    }
    static void TearDownTestSuite() { s_certificates.reset(); }
    static QString certificate() { return s_certificates->filePath(QStringLiteral("zert.p12")); }

    PdfSigningTest() { m_savedFile = InstallPdfOwnerPasswordFile(path(QStringLiteral("admin.ini"))); }
    ~PdfSigningTest() override { InstallPdfOwnerPasswordFile(m_savedFile); }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString pdf(const QString& name) const
    {
        const QString fileName = path(name);
        test::writePdf(fileName, {QStringLiteral("Vertrag"), QStringLiteral("Anlage")});
        return fileName;
    }
    bool sign(const QString& fileName, const QString& password = QString::fromLatin1(kPfxPassword),
              const TPdfSignOptions& options = {})
    {
        return SignPdfFile(fileName, certificate(), password, options);
    }
    // The files of the folder, without the certificate's.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    test::ScriptedSeams ui;

private:
    static inline std::unique_ptr<QTemporaryDir> s_certificates;
    QString m_savedFile;
};

// The signature is valid over the whole signed file, in the field of the default name with the
// default reason and the certificate's signer; the unsigned file stays beside it as the copy. A
// signed file is state 3 and refuses encryption.
TEST_F(PdfSigningTest, SignedFileAndItsCopy)
{
    ui.allowUnscripted();
    const QString file = pdf(QStringLiteral("Vertrag.pdf"));
    const QByteArray unsigned_ = test::readBytes(file);
    ASSERT_TRUE(sign(file));

    const SignatureFacts facts = signatureOf(file);
    EXPECT_EQ(facts.count, 1);
    EXPECT_EQ(facts.field, QStringLiteral("ZevaraSignatureField"));
    EXPECT_TRUE(facts.valid);
    EXPECT_TRUE(facts.wholeDocument);
    EXPECT_EQ(facts.reason, QStringLiteral("Revisionssichere Archivierung"));
    EXPECT_EQ(facts.signer, QStringLiteral("Archiv Prüfer"));
    // An incremental update: the unsigned file is where the signed one begins.
    EXPECT_TRUE(test::readBytes(file).startsWith(unsigned_));
    EXPECT_EQ(files(), (QStringList{QStringLiteral("Vertrag.pdf"), QStringLiteral("Vertrag_Copy.pdf")}));
    EXPECT_EQ(test::readBytes(path(QStringLiteral("Vertrag_Copy.pdf"))), unsigned_);

    EXPECT_EQ(GetPdfProtectionState(file), kPdfStateSigned);
    const QByteArray signed_ = test::readBytes(file);
    EXPECT_EQ(ProtectPdfFile(file, {}, false), kPdfResultSigned);
    EXPECT_EQ(test::readBytes(file), signed_);
    const QStringList log = ui.errorLogLines();
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

// Location, contact and reason as given, the given location before the installation's; the field
// name numbered past the titles that take it, without regard to case.
TEST_F(PdfSigningTest, FieldNameAndTexts)
{
    ui.allowUnscripted();
    const ConfiguredLocation configured(QStringLiteral("Berlin"));
    const QString file = pdf(QStringLiteral("Formular.pdf"));
    addTextFields(file, {QStringLiteral("ZevaraSignatureField"), QStringLiteral("zevarasignaturefield1")});
    TPdfSignOptions options;
    options.Location = QStringLiteral("Köln, Deutschland");
    options.ContactInfo = QStringLiteral("archiv@example.com");
    options.Reason = QStringLiteral("Freigabe");
    ASSERT_TRUE(sign(file, QString::fromLatin1(kPfxPassword), options));
    EXPECT_TRUE(formFields(file).contains(QStringLiteral("ZevaraSignatureField2 /Sig")));
    const SignatureFacts facts = signatureOf(file);
    EXPECT_TRUE(facts.valid);
    EXPECT_EQ(facts.reason, QStringLiteral("Freigabe"));
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(file);
    ASSERT_TRUE(document);
    const Poppler::SignatureValidationInfo info =
        document->signatures().back()->validate(Poppler::FormFieldSignature::ValidateWithoutOCSPRevocationCheck,
                                                QDateTime::currentDateTime());
    EXPECT_EQ(info.location(), QStringLiteral("Köln, Deutschland"));
    EXPECT_EQ(signatureTexts(file).contact, QStringLiteral("archiv@example.com"));

    struct Case {
        const char* name;
        QStringList titles;
        const char* free;
    };
    const Case cases[] = {
        {"Feld", {}, "Feld"},
        {"Feld", {"feld"}, "Feld1"},
        {"Feld", {"Feld", "FELD1", "Feld3"}, "Feld2"},
        {"Feld", {"Feld1", "Kunde.Feld"}, "Feld"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreeSignatureFieldName(QString::fromLatin1(c.name), c.titles), QString::fromLatin1(c.free))
            << c.titles.join(',').toStdString();
}

// Empty texts take the defaults, on the OCR task's worker as well: the installation's signature
// location, the user's name as contact and the archiving reason. Without a configured location
// the signature names none.
TEST_F(PdfSigningTest, EmptyTextsTakeTheDefaults)
{
    ui.allowUnscripted();
    const QString file = pdf(QStringLiteral("Scan.pdf"));
    bool signedOnWorker = false;
    {
        const ConfiguredLocation configured(QStringLiteral("Köln, Deutschland"));
        std::thread worker([&] { signedOnWorker = sign(file); });
        worker.join();
    }
    ASSERT_TRUE(signedOnWorker);
    const SignatureTexts texts = signatureTexts(file);
    EXPECT_EQ(texts.location, QStringLiteral("Köln, Deutschland"));
    EXPECT_EQ(texts.contact, GetWinUserName());
    EXPECT_FALSE(texts.contact.isEmpty());
    EXPECT_EQ(texts.reason, QStringLiteral("Revisionssichere Archivierung"));

    const QString unplaced = pdf(QStringLiteral("Brief.pdf"));
    ASSERT_TRUE(sign(unplaced));
    EXPECT_EQ(signatureTexts(unplaced).location, QString());
}

// A certificate file of the older kind (the certificate under 40-bit RC2, the key under triple
// DES, as older exports write them) opens with its password as well.
TEST_F(PdfSigningTest, OlderCertificateFileOpens)
{
    ui.allowUnscripted();
    const QString older = path(QStringLiteral("alt.p12"));
    if (!writePkcs12(older, true))
        GTEST_SKIP() << "this OpenSSL has no legacy ciphers";
    const QString file = pdf(QStringLiteral("Alt.pdf"));
    EXPECT_TRUE(SignPdfFile(file, older, QString::fromLatin1(kPfxPassword), {}));
    EXPECT_TRUE(signatureOf(file).valid);
    const QStringList log = ui.errorLogLines();
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

// The signed file keeps the mode of the file it replaces, whatever the process's mask, on the main
// thread and on a worker.
TEST_F(PdfSigningTest, SignedFileKeepsTheMode)
{
    ui.allowUnscripted();
    struct Mask {
        mode_t saved = ::umask(077);
        ~Mask() { ::umask(saved); }
    } mask;
    for (const bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "worker" : "main thread");
        const QString file = pdf(onWorker ? QStringLiteral("Nebenlauf.pdf") : QStringLiteral("Hauptlauf.pdf"));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0664), 0);
        bool signedFile = false;
        if (onWorker) {
            std::thread worker([&] { signedFile = sign(file); });
            worker.join();
        } else {
            signedFile = sign(file);
        }
        ASSERT_TRUE(signedFile);
        ASSERT_TRUE(signatureOf(file).valid);
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode_t(0664));
    }
}

// A file the signature cannot take, or a certificate that does not open: false, the file as it was,
// no copy, and the certificate's password nowhere in the log. A certificate that does not open
// leaves one error-log line naming its file.
TEST_F(PdfSigningTest, RefusedSignatureLeavesTheFile)
{
    ui.allowUnscripted();
    const QString plain = pdf(QStringLiteral("Brief.pdf"));
    const QString text = path(QStringLiteral("Notiz.txt"));
    test::writeBytes(text, "kein PDF");
    const QString damaged = path(QStringLiteral("kaputt.pdf"));
    test::writeBytes(damaged, "%PDF-1.4 kaputt");
    const QString locked = pdf(QStringLiteral("Kennwort.pdf"));
    test::encryptPdf(locked, QStringLiteral("geheim"));
    const QString notCertificate = path(QStringLiteral("kein.p12"));
    test::writeBytes(notCertificate, "kein Zertifikat");
    struct Case {
        QString file;
        QString certificate;
        QString password;
        bool logged;
    };
    const Case cases[] = {
        {plain, certificate(), QStringLiteral("falsch"), true},
        {plain, notCertificate, QString::fromLatin1(kPfxPassword), true},
        {plain, path(QStringLiteral("fehlt.p12")), QString::fromLatin1(kPfxPassword), false},
        {path(QStringLiteral("fehlt.pdf")), certificate(), QString::fromLatin1(kPfxPassword), false},
        {text, certificate(), QString::fromLatin1(kPfxPassword), false},
        {damaged, certificate(), QString::fromLatin1(kPfxPassword), false},
        {locked, certificate(), QString::fromLatin1(kPfxPassword), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QFileInfo(c.file).fileName().toStdString() + " " + QFileInfo(c.certificate).fileName().toStdString());
        const QByteArray before = test::readBytes(c.file);
        const qsizetype linesBefore = ui.errorLogLines().size();
        EXPECT_FALSE(SignPdfFile(c.file, c.certificate, c.password, {}));
        EXPECT_EQ(test::readBytes(c.file), before);
        const QStringList lines = ui.errorLogLines().mid(linesBefore);
        ASSERT_EQ(lines.size(), c.logged ? 1 : 0) << lines.join('\n').toStdString();
        if (c.logged) {
            EXPECT_TRUE(lines.front().contains(c.certificate)) << lines.front().toStdString();
        }
    }
    for (const QString& name : files())
        EXPECT_FALSE(name.contains(QStringLiteral("_Copy")) || name.contains(QStringLiteral("_Sign"))) << name.toStdString();
    for (const QString& line : ui.errorLogLines())
        EXPECT_FALSE(line.contains(QString::fromLatin1(kPfxPassword)) || line.contains(QStringLiteral("falsch")));
    EXPECT_TRUE(ui.dialogs().empty());
}

// A read-only file is read-only again when signed, and when the signature is refused: an
// encrypted file is refused even with its open password (the library updates none) and stays as
// it was.
TEST_F(PdfSigningTest, ReadOnlyAndEncryptedFiles)
{
    ui.allowUnscripted();
    const QString file = pdf(QStringLiteral("Akte.pdf"));
    SetFileReadOnly(file, true, false);
    EXPECT_TRUE(sign(file));
    EXPECT_TRUE(IsFileReadOnly(file));
    EXPECT_TRUE(signatureOf(file).valid);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Akte_Copy.pdf"))));
    SetFileReadOnly(file, false, false);

    const QString encrypted = pdf(QStringLiteral("Geheim.pdf"));
    test::encryptPdf(encrypted, QStringLiteral("offen"));
    SetFileReadOnly(encrypted, true, false);
    const QByteArray before = test::readBytes(encrypted);
    TPdfSignOptions options;
    options.OpenPassword = QStringLiteral("offen");
    EXPECT_FALSE(sign(encrypted, QString::fromLatin1(kPfxPassword), options));
    EXPECT_TRUE(IsFileReadOnly(encrypted));
    EXPECT_EQ(test::readBytes(encrypted), before);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Geheim_Copy.pdf"))));
    SetFileReadOnly(encrypted, false, false);
}

// The OCR task signs on its worker: the copy and the move happen without the shell's progress
// window and messages, which only the main thread may show; on the main thread they show.
TEST_F(PdfSigningTest, WorkerSignsWithoutWindows)
{
    ui.allowUnscripted();
    const QString file = pdf(QStringLiteral("Scan.pdf"));
    bool signedOnWorker = false;
    std::thread worker([&] { signedOnWorker = sign(file); });
    worker.join();
    ASSERT_TRUE(signedOnWorker);
    EXPECT_TRUE(ui.progressWindows().empty());
    EXPECT_TRUE(signatureOf(file).valid);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("Scan.pdf"), QStringLiteral("Scan_Copy.pdf")}));

    ASSERT_TRUE(sign(file));
    EXPECT_FALSE(ui.progressWindows().empty());
    EXPECT_EQ(signatureOf(file).count, 2);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Scan_Copy1.pdf"))));
}

}  // namespace
}  // namespace zv
