// Unit: pdf_signing

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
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
#include "foundation/settings/pdf_owner_password.h"
#include "tests/capture/pdf_test_files.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

const char kPfxPassword[] = "Zert-Kennwort";

// A self-signed certificate with its key, in a PKCS#12 file protected by kPfxPassword.
void writePkcs12(const QString& fileName)
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    ASSERT_TRUE(key);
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
    ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
    PKCS12* pfx = PKCS12_create(kPfxPassword, "Archiv", key, cert, nullptr, 0, 0, 0, 0, 0);
    ASSERT_TRUE(pfx);
    BIO* out = BIO_new_file(QFile::encodeName(fileName).constData(), "wb");
    ASSERT_TRUE(out);
    EXPECT_EQ(i2d_PKCS12_bio(out, pfx), 1);
    BIO_free(out);
    PKCS12_free(pfx);
    X509_free(cert);
    EVP_PKEY_free(key);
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

class PdfSigningTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_certificates = std::make_unique<QTemporaryDir>();
        writePkcs12(certificate());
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

// Location, contact and reason as given; the field name numbered past the titles that take it,
// without regard to case.
TEST_F(PdfSigningTest, FieldNameAndTexts)
{
    ui.allowUnscripted();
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

// A file the signature cannot take, or a certificate that does not open: false, the file as it was,
// no copy, and the certificate's password nowhere in the log.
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
    };
    const Case cases[] = {
        {plain, certificate(), QStringLiteral("falsch")},
        {plain, notCertificate, QString::fromLatin1(kPfxPassword)},
        {plain, path(QStringLiteral("fehlt.p12")), QString::fromLatin1(kPfxPassword)},
        {path(QStringLiteral("fehlt.pdf")), certificate(), QString::fromLatin1(kPfxPassword)},
        {text, certificate(), QString::fromLatin1(kPfxPassword)},
        {damaged, certificate(), QString::fromLatin1(kPfxPassword)},
        {locked, certificate(), QString::fromLatin1(kPfxPassword)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QFileInfo(c.file).fileName().toStdString() + " " + QFileInfo(c.certificate).fileName().toStdString());
        const QByteArray before = test::readBytes(c.file);
        EXPECT_FALSE(SignPdfFile(c.file, c.certificate, c.password, {}));
        EXPECT_EQ(test::readBytes(c.file), before);
    }
    for (const QString& name : files())
        EXPECT_FALSE(name.contains(QStringLiteral("_Copy")) || name.contains(QStringLiteral("_Sign"))) << name.toStdString();
    for (const QString& line : ui.errorLogLines())
        EXPECT_FALSE(line.contains(QString::fromLatin1(kPfxPassword)) || line.contains(QStringLiteral("falsch")));
    EXPECT_TRUE(ui.dialogs().empty());
}

// A read-only file is read-only again when signed, and when the signature is refused: an
// encrypted file is read with its open password but not signed (the library updates none).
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
