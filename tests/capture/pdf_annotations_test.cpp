#include "capture/pdf/pdf_annotations.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <podofo/podofo.h>
#include <poppler/qt6/poppler-form.h>
#include <poppler/qt6/poppler-qt6.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/accounts.h"
#include "tests/capture/capture_support.h"
#include "tests/capture/pdf_test_files.h"
#include "tests/foundation/ini_test_util.h"
#include "tests/scanning/pdf_pages.h"

namespace zv {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
const QSizeF kA4(595.28, 841.89);
const QSizeF kA5(419.53, 595.28);

// An annotation as PoDoFo reads it back from the file.
struct ReadAnnotation {
    PoDoFo::EPdfAnnotation type = PoDoFo::ePdfAnnotation_Unknown;
    PoDoFo::PdfReference reference;
    PoDoFo::PdfRect rect;
    std::string name;  // the icon or stamp name
    std::string title;
    std::string contents;
    std::vector<double> color;
    bool open = false;
    bool hasAppearance = false;
    PoDoFo::PdfReference popup;   // of a note
    PoDoFo::PdfReference parent;  // of a popup
};

PoDoFo::PdfReference referenceOf(const PoDoFo::PdfDictionary& dictionary, const char* key)
{
    const PoDoFo::PdfObject* value = dictionary.GetKey(PoDoFo::PdfName(key));
    return value && value->IsReference() ? value->GetReference() : PoDoFo::PdfReference();
}

// The annotations of every page, in the order of the pages and of their annotation lists.
std::vector<std::vector<ReadAnnotation>> annotationsOf(const QString& fileName)
{
    PoDoFo::PdfMemDocument document;
    document.Load(QFile::encodeName(fileName).constData());
    std::vector<std::vector<ReadAnnotation>> pages;
    for (int p = 0; p < document.GetPageCount(); ++p) {
        PoDoFo::PdfPage* page = document.GetPage(p);
        std::vector<ReadAnnotation>& list = pages.emplace_back();
        for (int i = 0; i < page->GetNumAnnots(); ++i) {
            PoDoFo::PdfAnnotation* annotation = page->GetAnnotation(i);
            const PoDoFo::PdfDictionary& dictionary = annotation->GetObject()->GetDictionary();
            ReadAnnotation& read = list.emplace_back();
            read.type = annotation->GetType();
            read.reference = annotation->GetObject()->Reference();
            read.rect = annotation->GetRect();
            if (const PoDoFo::PdfObject* name = dictionary.GetKey(PoDoFo::PdfName("Name")))
                read.name = name->GetName().GetName();
            if (dictionary.HasKey(PoDoFo::PdfName("T")))
                read.title = annotation->GetTitle().GetStringUtf8();
            if (dictionary.HasKey(PoDoFo::PdfName("Contents")))
                read.contents = annotation->GetContents().GetStringUtf8();
            for (const PoDoFo::PdfObject& part : annotation->GetColor())
                read.color.push_back(part.GetReal());
            read.open = annotation->GetOpen();
            read.hasAppearance = annotation->HasAppearanceStream();
            read.popup = referenceOf(dictionary, "Popup");
            read.parent = referenceOf(dictionary, "Parent");
        }
    }
    return pages;
}

// The rectangle in points whose top left corner lies the millimetres from the top left corner of
// a page of the height.
void expectRectFromTop(const PoDoFo::PdfRect& rect, double pageHeight, double leftMm, double topMm, double widthPt,
                       double heightPt, const std::string& label)
{
    EXPECT_NEAR(rect.GetLeft(), leftMm * kPointsPerMm, 0.01) << label;
    EXPECT_NEAR(rect.GetBottom() + rect.GetHeight(), pageHeight - topMm * kPointsPerMm, 0.01) << label;
    EXPECT_NEAR(rect.GetWidth(), widthPt, 0.01) << label;
    EXPECT_NEAR(rect.GetHeight(), heightPt, 0.01) << label;
}

QByteArray bytesOf(const QString& fileName)
{
    QByteArray bytes;
    ReadFileToAnsiString(fileName, bytes);
    return bytes;
}

// The ways a file is encrypted: each opens without a password but the last.
enum class Encryption { Rc4Bits40, Rc4Bits128, Aes128, Aes256, UserPassword };

void encrypt(const QString& fileName, Encryption kind)
{
    if (kind == Encryption::Aes256 || kind == Encryption::UserPassword) {
        test::encryptPdf(fileName, kind == Encryption::Aes256 ? QString() : QStringLiteral("geheim"));
        return;
    }
    const QString written = fileName + QStringLiteral(".neu");
    {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(fileName).constData());
        QPDFWriter writer(pdf, QFile::encodeName(written).constData());
        if (kind == Encryption::Rc4Bits40)
            writer.setR2EncryptionParametersInsecure("", "besitzer", true, false, true, false);
        else
            writer.setR4EncryptionParametersInsecure("", "besitzer", true, true, false, false, false, false,
                                                     qpdf_r3p_full, true, kind == Encryption::Aes128);
        writer.write();
    }
    ASSERT_TRUE(QFile::remove(fileName));
    ASSERT_TRUE(QFile::rename(written, fileName));
}

// Signs the file with a detached PKCS#7 signature of a self-signed certificate over the byte
// ranges of an incremental update that adds an invisible signature field to the first page.
void sign(const QString& fileName)
{
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    ASSERT_TRUE(key && certificate);
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Archiv"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    X509_set_pubkey(certificate.get(), key.get());
    ASSERT_GT(X509_sign(certificate.get(), key.get(), EVP_sha256()), 0);

    const QString signedName = fileName + QStringLiteral(".signiert");
    PoDoFo::PdfError::EnableLogging(false);
    PoDoFo::PdfError::EnableDebug(false);
    {
        PoDoFo::PdfMemDocument document;
        document.Load(QFile::encodeName(fileName).constData(), true);
        PoDoFo::PdfSignOutputDevice signer(QFile::encodeName(signedName).constData());
        signer.SetSignatureSize(8192);
        PoDoFo::PdfAcroForm* form = document.GetAcroForm(true, PoDoFo::ePdfAcroFormDefaultAppearance_None);
        form->GetObject()->GetDictionary().AddKey(PoDoFo::PdfName("SigFlags"), PoDoFo::PdfObject(PoDoFo::pdf_int64(3)));
        PoDoFo::PdfAnnotation* widget =
            document.GetPage(0)->CreateAnnotation(PoDoFo::ePdfAnnotation_Widget, PoDoFo::PdfRect(0, 0, 0, 0));
        widget->SetFlags(PoDoFo::ePdfAnnotationFlags_Invisible | PoDoFo::ePdfAnnotationFlags_Hidden);
        PoDoFo::PdfSignatureField field(widget, form, &document);
        field.SetFieldName(PoDoFo::PdfString("Unterschrift"));
        field.SetSignatureDate(PoDoFo::PdfDate());
        field.SetSignature(*signer.GetSignatureBeacon());
        document.WriteUpdate(&signer, true);
        ASSERT_TRUE(signer.HasSignaturePosition());
        signer.AdjustByteRange();
        signer.Seek(0);
        std::string signedBytes;
        char chunk[65536];
        for (size_t read; (read = signer.ReadForSignature(chunk, sizeof chunk)) > 0;)
            signedBytes.append(chunk, read);
        const std::unique_ptr<BIO, decltype(&BIO_free)> data(
            BIO_new_mem_buf(signedBytes.data(), int(signedBytes.size())), BIO_free);
        const std::unique_ptr<PKCS7, decltype(&PKCS7_free)> signature(
            PKCS7_sign(certificate.get(), key.get(), nullptr, data.get(), PKCS7_DETACHED | PKCS7_BINARY), PKCS7_free);
        ASSERT_TRUE(signature);
        unsigned char* der = nullptr;
        const int derLength = i2d_PKCS7(signature.get(), &der);
        ASSERT_GT(derLength, 0);
        signer.SetSignature(PoDoFo::PdfData(reinterpret_cast<const char*>(der), size_t(derLength)));
        OPENSSL_free(der);
        signer.Flush();
    }
    ASSERT_TRUE(QFile::remove(fileName));
    ASSERT_TRUE(QFile::rename(signedName, fileName));
}

// How poppler judges the file's only signature: its status and whether it covers the whole file.
struct SignatureCheck {
    Poppler::SignatureValidationInfo::SignatureStatus status = Poppler::SignatureValidationInfo::SignatureNotFound;
    bool wholeFile = false;
};

SignatureCheck checkSignature(const QString& fileName)
{
    SignatureCheck check;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(fileName);
    if (!document)
        return check;
    const auto signatures = document->signatures();
    if (signatures.size() != 1)
        return check;
    const Poppler::SignatureValidationInfo info =
        signatures[0]->validate(Poppler::FormFieldSignature::ValidateOptions(0));
    check.status = info.signatureStatus();
    check.wholeFile = info.signsTotalDocument();
    return check;
}

// A one-page PDF whose page holds /Annots with the value given and whose object 4 is `object4`.
QByteArray onePageWithAnnots(const QByteArray& annots, const QByteArray& object4)
{
    const QByteArray objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Annots " + annots + " >>",
        object4,
    };
    QByteArray pdf = "%PDF-1.4\n";
    QByteArray table = "xref\n0 5\n0000000000 65535 f \n";
    int number = 0;
    for (const QByteArray& object : objects) {
        table += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(++number) + " 0 obj\n" + object + "\nendobj\n";
    }
    const QByteArray start = QByteArray::number(pdf.size());
    return pdf + table + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + start + "\n%%EOF\n";
}

class PdfAnnotationsTest : public test::CaptureTest {
protected:
    // Three pages: A4, A4 and A5, so that a position from the top shows which page's height it
    // was taken from.
    QString threePages(const QString& name)
    {
        const QString fileName = path(name);
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        test::writeTestPdf(fileName, {{{}, QStringLiteral("eins"), 0, kA4},
                                      {{}, QStringLiteral("zwei"), 0, kA4},
                                      {{}, QStringLiteral("drei"), 0, kA5}});
        return fileName;
    }

    bool addComment(const QString& fileName, int page, int icon = 1, bool suffix = false, bool open = true,
                    const QString& contents = QStringLiteral("Bitte prüfen, danke"))
    {
        return AddPdfComment(fileName, QStringLiteral("Maria"), contents, page, icon, QPoint(15, 20),
                             TRect{30, 40, 110, 90}, 0x336699, suffix, open);
    }
};

// A note lands on the page counted from the front or the end, its icon's top left corner at the
// position below the page's top edge; its popup, icon, title, contents, colour and open state
// are those given, the suffix carrying the save stamp with the version.
TEST_F(PdfAnnotationsTest, NoteWithPopupLandsOnThePageCountedFromEitherEnd)
{
    const struct {
        int page;
        int icon;
        bool suffix;
        bool open;
        int landsOn;
        const char* iconName;
    } cases[] = {
        {-1, 1, true, true, 3, "Comment"},
        {1, 3, false, false, 1, "Note"},
        {2, 7, false, true, 2, "Insert"},
        {-3, 2, true, false, 1, "Key"},
    };
    const QString stampTail = QStringLiteral(" an BUERO-PC, ZE ") + ProcessIdentity().ProgramVersion + QStringLiteral("])");
    const QRegularExpression withSuffix(QStringLiteral("^Bitte prüfen, danke\r\n\r\n\\(Zevara Kommentar \\[[^\\]]+ maria")
                                        + QRegularExpression::escape(stampTail) + u'$');
    int n = 0;
    for (const auto& c : cases) {
        const std::string label = "page " + std::to_string(c.page);
        const QString file = threePages(QStringLiteral("notiz%1.pdf").arg(++n));
        ASSERT_TRUE(addComment(file, c.page, c.icon, c.suffix, c.open)) << label;
        const auto pages = annotationsOf(file);
        ASSERT_EQ(pages.size(), 3u);
        for (int p = 1; p <= 3; ++p)
            ASSERT_EQ(pages[size_t(p - 1)].size(), p == c.landsOn ? 2u : 0u) << label << " on " << p;
        const ReadAnnotation& note = pages[size_t(c.landsOn - 1)][0];
        const ReadAnnotation& popup = pages[size_t(c.landsOn - 1)][1];
        const double height = c.landsOn == 3 ? kA5.height() : kA4.height();

        EXPECT_EQ(note.type, PoDoFo::ePdfAnnotation_Text) << label;
        expectRectFromTop(note.rect, height, 15, 20, note.rect.GetWidth(), note.rect.GetHeight(), label);
        EXPECT_GT(note.rect.GetWidth(), 0) << label;
        EXPECT_EQ(note.name, c.iconName) << label;
        EXPECT_EQ(note.title, "Maria") << label;
        if (c.suffix)
            EXPECT_TRUE(withSuffix.match(QString::fromStdString(note.contents)).hasMatch()) << note.contents;
        else
            EXPECT_EQ(note.contents, "Bitte prüfen, danke") << label;
        ASSERT_EQ(note.color.size(), 3u) << label;
        EXPECT_NEAR(note.color[0], 0x99 / 255.0, 1e-6) << label;
        EXPECT_NEAR(note.color[1], 0x66 / 255.0, 1e-6) << label;
        EXPECT_NEAR(note.color[2], 0x33 / 255.0, 1e-6) << label;
        EXPECT_EQ(note.open, c.open) << label;

        EXPECT_EQ(popup.type, PoDoFo::ePdfAnnotation_Popup) << label;
        EXPECT_EQ(note.popup, popup.reference) << label;
        EXPECT_EQ(popup.parent, note.reference) << label;
        expectRectFromTop(popup.rect, height, 30, 40, 80 * kPointsPerMm, 50 * kPointsPerMm, label);
        EXPECT_EQ(popup.open, c.open) << label;
    }
}

// A number names a standard stamp; any other text is a picture drawn over the stamp's rectangle.
TEST_F(PdfAnnotationsTest, StampByNumberOrPicture)
{
    const struct {
        const char* stamp;
        const char* name;
    } cases[] = {{"1", "Approved"}, {"3", "NotApproved"}, {"14", "ForPublicRelease"}};
    int n = 0;
    for (const auto& c : cases) {
        const QString file = threePages(QStringLiteral("stempel%1.pdf").arg(++n));
        ASSERT_TRUE(AddPdfStamp(file, QString::fromLatin1(c.stamp), QStringLiteral("Prüfung"),
                                QStringLiteral("Stempeltext"), 2, 20, 30, 60, 25, 0x0000FF))
            << c.stamp;
        const auto pages = annotationsOf(file);
        ASSERT_EQ(pages[1].size(), 1u) << c.stamp;
        const ReadAnnotation& stamp = pages[1][0];
        EXPECT_EQ(stamp.type, PoDoFo::ePdfAnnotation_Stamp);
        EXPECT_EQ(stamp.name, c.name);
        expectRectFromTop(stamp.rect, kA4.height(), 20, 30, 60 * kPointsPerMm, 25 * kPointsPerMm, c.stamp);
        EXPECT_EQ(stamp.title, "Prüfung");
        EXPECT_EQ(stamp.contents, "Stempeltext");
        EXPECT_EQ(stamp.color, (std::vector<double>{1, 0, 0}));
    }

    // A red picture, its right half transparent, over 60 x 30 mm at 20 mm from the left, 30 mm
    // from the top of the last page.
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 20; x < picture.width(); ++x)
            picture.setPixelColor(x, y, Qt::transparent);
    const QString pictureFile = path(QStringLiteral("stempel.png"));
    ASSERT_TRUE(picture.save(pictureFile));
    const QString file = threePages(QStringLiteral("bildstempel.pdf"));
    ASSERT_TRUE(AddPdfStamp(file, pictureFile, QStringLiteral("Prüfung"), {}, -1, 20, 30, 60, 30, 0));
    const auto pages = annotationsOf(file);
    ASSERT_EQ(pages[2].size(), 1u);
    EXPECT_EQ(pages[2][0].type, PoDoFo::ePdfAnnotation_Stamp);
    EXPECT_EQ(pages[2][0].name, "");
    EXPECT_TRUE(pages[2][0].hasAppearance);

    // At 72 dots per inch a pixel is a point: the picture's left half is red where the stamp lies,
    // its right half lets the white page show.
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(file);
    ASSERT_TRUE(document);
    const QImage page = document->page(2)->renderToImage(72, 72);
    const auto pixel = [&](double xMm, double yMm) {
        return page.pixelColor(int(xMm * kPointsPerMm), int(yMm * kPointsPerMm));
    };
    EXPECT_EQ(pixel(35, 45), QColor(Qt::red));
    EXPECT_EQ(pixel(65, 45), QColor(Qt::white));
    EXPECT_EQ(pixel(35, 65), QColor(Qt::white));
    EXPECT_EQ(pixel(10, 45), QColor(Qt::white));
}

// Every refused call answers false and leaves the file as it was, with nothing beside it.
TEST_F(PdfAnnotationsTest, RefusedCallsLeaveTheFileAsItWas)
{
    const QString pdf = threePages(QStringLiteral("ablage/akte.pdf"));
    const QString named = path(QStringLiteral("ablage/akte.txt"));
    ASSERT_TRUE(QFile::copy(pdf, named));
    const QString noPdf = makeFile(QStringLiteral("ablage/kaputt.pdf"), "%PDF-1.4\nkein PDF");
    const QString notPicture = makeFile(QStringLiteral("ablage/bild.png"), "kein Bild");
    const QString missing = path(QStringLiteral("ablage/fehlt.pdf"));
    const QString picture = path(QStringLiteral("ablage/fehlt.png"));
    const struct {
        const char* label;
        std::function<bool()> call;
    } cases[] = {
        {"missing file", [&] { return addComment(missing, 1); }},
        {"not named .pdf", [&] { return addComment(named, 1); }},
        {"no PDF", [&] { return addComment(noPdf, 1); }},
        {"empty contents", [&] { return addComment(pdf, 1, 1, true, true, {}); }},
        {"page 4 of 3", [&] { return addComment(pdf, 4); }},
        {"page -4 of 3", [&] { return addComment(pdf, -4); }},
        {"page 0", [&] { return addComment(pdf, 0); }},
        {"icon 0", [&] { return addComment(pdf, 1, 0); }},
        {"icon 8", [&] { return addComment(pdf, 1, 8); }},
        {"stamp 0", [&] { return AddPdfStamp(pdf, QStringLiteral("0"), {}, {}, 1, 10, 10, 20, 20, 0); }},
        {"stamp 15", [&] { return AddPdfStamp(pdf, QStringLiteral("15"), {}, {}, 1, 10, 10, 20, 20, 0); }},
        {"stamp -1", [&] { return AddPdfStamp(pdf, QStringLiteral("-1"), {}, {}, 1, 10, 10, 20, 20, 0); }},
        {"picture missing", [&] { return AddPdfStamp(pdf, picture, {}, {}, 1, 10, 10, 20, 20, 0); }},
        {"no picture", [&] { return AddPdfStamp(pdf, notPicture, {}, {}, 1, 10, 10, 20, 20, 0); }},
        {"stamp on page 4", [&] { return AddPdfStamp(pdf, QStringLiteral("1"), {}, {}, 4, 10, 10, 20, 20, 0); }},
        {"stamp on missing file", [&] { return AddPdfStamp(missing, QStringLiteral("1"), {}, {}, 1, 10, 10, 20, 20, 0); }},
    };
    const QStringList files = QDir(path(QStringLiteral("ablage"))).entryList(QDir::Files | QDir::Hidden);
    const QByteArray before = bytesOf(pdf);
    const QByteArray namedBefore = bytesOf(named);
    for (const auto& c : cases) {
        EXPECT_FALSE(c.call()) << c.label;
        EXPECT_EQ(bytesOf(pdf), before) << c.label;
    }
    EXPECT_EQ(bytesOf(named), namedBefore);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(QDir(path(QStringLiteral("ablage"))).entryList(QDir::Files | QDir::Hidden), files);
}

// A page's annotation list that is null, also through a reference to no object, becomes one for
// the note; an array, also one of its own object, takes it; any other value refuses the page and
// leaves the file as it was.
TEST_F(PdfAnnotationsTest, PageAnnotationListOfAnyValue)
{
    const struct {
        const char* annots;
        const char* object4;
        bool added;
    } cases[] = {
        {"[]", "null", true},
        {"4 0 R", "[]", true},
        {"null", "null", true},
        {"4 0 R", "null", true},
        {"99 0 R", "null", true},
        {"5", "null", false},
        {"4 0 R", "<< /Type /Annot >>", false},
        {"(Notiz)", "null", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string label = std::string("/Annots ") + c.annots + ", 4 0 obj " + c.object4;
        const QString file =
            makeFile(QStringLiteral("liste%1.pdf").arg(++n), onePageWithAnnots(c.annots, c.object4));
        const QByteArray before = bytesOf(file);
        EXPECT_EQ(addComment(file, 1), c.added) << label;
        EXPECT_EQ(AddPdfStamp(file, QStringLiteral("1"), {}, {}, 1, 10, 10, 20, 20, 0), c.added) << label;
        if (!c.added) {
            EXPECT_EQ(bytesOf(file), before) << label;
            continue;
        }
        const auto pages = annotationsOf(file);
        ASSERT_EQ(pages.size(), 1u) << label;
        ASSERT_EQ(pages[0].size(), 3u) << label;
        EXPECT_EQ(pages[0][0].type, PoDoFo::ePdfAnnotation_Text) << label;
        EXPECT_EQ(pages[0][2].type, PoDoFo::ePdfAnnotation_Stamp) << label;
    }
}

// A signed file gets the note and the stamp after the bytes the signature covers, which stay as
// they were, so the signature still verifies; so does a file whose objects lie in object streams.
TEST_F(PdfAnnotationsTest, AnnotationsFollowTheFileAsAnUpdate)
{
    const QString signedFile = threePages(QStringLiteral("signiert.pdf"));
    ASSERT_NO_FATAL_FAILURE(sign(signedFile));
    ASSERT_EQ(checkSignature(signedFile).status, Poppler::SignatureValidationInfo::SignatureValid);
    ASSERT_TRUE(checkSignature(signedFile).wholeFile);

    const QString packed = threePages(QStringLiteral("gepackt.pdf"));
    {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(packed).constData());
        QPDFWriter writer(pdf, QFile::encodeName(packed + QStringLiteral(".neu")).constData());
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
    }
    ASSERT_TRUE(QFile::remove(packed));
    ASSERT_TRUE(QFile::rename(packed + QStringLiteral(".neu"), packed));

    for (const QString& file : {signedFile, packed}) {
        const std::string label = QFileInfo(file).fileName().toStdString();
        const QByteArray before = bytesOf(file);
        const size_t annotationsBefore = annotationsOf(file)[0].size();
        ASSERT_TRUE(addComment(file, 1)) << label;
        ASSERT_TRUE(AddPdfStamp(file, QStringLiteral("3"), {}, {}, 1, 10, 10, 20, 20, 0)) << label;
        EXPECT_TRUE(bytesOf(file).startsWith(before)) << label;
        const auto pages = annotationsOf(file);
        ASSERT_EQ(pages[0].size(), annotationsBefore + 3) << label;
        EXPECT_EQ(pages[0][annotationsBefore].type, PoDoFo::ePdfAnnotation_Text) << label;
        EXPECT_EQ(pages[0][annotationsBefore + 2].type, PoDoFo::ePdfAnnotation_Stamp) << label;
        // qpdf reads every object through the file's cross-reference sections without a repair.
        QPDF pdf;
        pdf.processFile(QFile::encodeName(file).constData());
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.write();
        EXPECT_EQ(pdf.getAllPages().size(), 3u) << label;
        EXPECT_TRUE(pdf.getWarnings().empty()) << label;
    }
    EXPECT_EQ(checkSignature(signedFile).status, Poppler::SignatureValidationInfo::SignatureValid);
    EXPECT_FALSE(checkSignature(signedFile).wholeFile);
}

// An encrypted file is refused whether or not it opens without a password.
TEST_F(PdfAnnotationsTest, EncryptedFilesAreNeverChanged)
{
    const Encryption kinds[] = {Encryption::Rc4Bits40, Encryption::Rc4Bits128, Encryption::Aes128, Encryption::Aes256,
                                Encryption::UserPassword};
    for (const Encryption kind : kinds) {
        const QString file = threePages(QStringLiteral("geschuetzt%1.pdf").arg(int(kind)));
        encrypt(file, kind);
        const QByteArray before = bytesOf(file);
        EXPECT_FALSE(addComment(file, 1)) << int(kind);
        EXPECT_FALSE(AddPdfStamp(file, QStringLiteral("3"), {}, {}, 1, 10, 10, 20, 20, 0)) << int(kind);
        EXPECT_EQ(bytesOf(file), before) << int(kind);
    }
}

// A read-only file gets the annotation and is read-only again; so it stays after a refusal and
// after a save that its folder does not allow.
TEST_F(PdfAnnotationsTest, ReadOnlyFileStaysReadOnly)
{
    const QString file = threePages(QStringLiteral("schreibgeschuetzt/akte.pdf"));
    SetFileReadOnly(file, true, false);
    ASSERT_TRUE(addComment(file, 2));
    ASSERT_TRUE(AddPdfStamp(file, QStringLiteral("3"), {}, {}, 2, 10, 10, 20, 20, 0));
    EXPECT_TRUE(IsFileReadOnly(file));
    EXPECT_EQ(annotationsOf(file)[1].size(), 3u);

    EXPECT_FALSE(addComment(file, 9));
    EXPECT_TRUE(IsFileReadOnly(file));

    const QString folder = QFileInfo(file).absolutePath();
    const QByteArray before = bytesOf(file);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    test::runWithFilePermissions([&] {
        EXPECT_FALSE(addComment(file, 1));
        EXPECT_FALSE(AddPdfStamp(file, QStringLiteral("1"), {}, {}, 1, 10, 10, 20, 20, 0));
    });
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_TRUE(IsFileReadOnly(file));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("akte.pdf")});
}

}  // namespace
}  // namespace zv
