// Units: pdf_protection, pdf_hooks (the OCR task and the page writer protecting through them)

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <optional>
#include <utility>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "archive/ocr_hooks.h"
#include "archive/systask.h"
#include "capture/pdf/pdf_api.h"
#include "capture/pdf/pdf_files.h"
#include "capture/pdf/pdf_hooks.h"
#include "capture/pdf/pdf_protection.h"
#include "database/doc_file_attributes.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/pdf_owner_password.h"
#include "scanning/frames/frame_install_points.h"
#include "scanning/frames/page_writer.h"
#include "scanning/ocr/ocr_page_pool.h"
#include "tests/archive/systask_support.h"
#include "tests/capture/pdf_test_files.h"
#include "tests/foundation/ini_test_util.h"
#include "tests/scanning/page_images.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

const bool kFramePointsRegistered = (RegisterFrameInstallPoints(), true);

// Rewrites the PDF in place with the version in its header.
void setPdfVersion(const QString& fileName, const std::string& version)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(fileName).constData());
    const QString written = fileName + QStringLiteral(".neu");
    {
        QPDFWriter writer(pdf, QFile::encodeName(written).constData());
        writer.forcePDFVersion(version);
        writer.write();
    }
    ASSERT_TRUE(QFile::remove(fileName));
    ASSERT_TRUE(QFile::rename(written, fileName));
}

// What qpdf reads of a file's encryption, opened with the password.
struct EncryptionFacts {
    bool opens = false;
    bool encrypted = false;
    int revision = 0;
    int keyBits = 0;
    bool aes = false;
    bool ownerMatched = false;
    bool userMatched = false;
    // The permissions in the order of the protection's parameter list (print, copy, change, add
    // notes, fill fields, copy for accessibility, assemble, print in full quality), "1" or "0".
    std::string permissions;
};

EncryptionFacts encryptionOf(const QString& fileName, const char* password = "")
{
    EncryptionFacts facts;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(fileName).constData(), password);
        facts.opens = true;
        int permissions = 0;
        int version = 0;
        QPDF::encryption_method_e stream = QPDF::e_none;
        QPDF::encryption_method_e string = QPDF::e_none;
        QPDF::encryption_method_e file = QPDF::e_none;
        facts.encrypted = pdf.isEncrypted(facts.revision, permissions, version, stream, string, file);
        if (!facts.encrypted)
            return facts;
        QPDFObjectHandle encrypt = pdf.getTrailer().getKey("/Encrypt");
        facts.keyBits = encrypt.getKey("/Length").isInteger() ? int(encrypt.getKey("/Length").getIntValue()) : 40;
        facts.aes = stream == QPDF::e_aes;
        facts.ownerMatched = pdf.ownerPasswordMatched();
        facts.userMatched = pdf.userPasswordMatched();
        // Bits 3 print, 5 copy, 4 change, 6 add notes, 9 fill fields, 10 accessibility, 11 assemble,
        // 12 print in full quality; the 40-bit handler has only the first four.
        const int bits[] = {3, 5, 4, 6, 9, 10, 11, 12};
        for (int k = 0; k < (facts.revision == 2 ? 4 : 8); ++k)
            facts.permissions += (permissions >> (bits[k] - 1)) & 1 ? '1' : '0';
    } catch (const std::exception&) {
        facts.opens = false;
    }
    return facts;
}

// The owner password of the program's protection comes from an admin.ini of the test's own; the
// hooks go back as they were.
class PdfProtectionTest : public ::testing::Test {
protected:
    PdfProtectionTest()
    {
        m_savedFile = InstallPdfOwnerPasswordFile(adminIni());
        InstallPdfProtectionHooks();
    }
    ~PdfProtectionTest() override
    {
        DocFileHooks() = m_savedHooks;
        InstallPdfOwnerPasswordFile(m_savedFile);
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString adminIni() const { return path(QStringLiteral("admin.ini")); }
    // A PDF of two pages with the version in its header.
    QString pdf(const QString& name, const std::string& version = "1.7") const
    {
        const QString fileName = path(name);
        test::writePdf(fileName, {QStringLiteral("Seite eins"), QStringLiteral("Seite zwei")});
        setPdfVersion(fileName, version);
        return fileName;
    }

    QTemporaryDir dir;
    test::ScriptedSeams ui;

private:
    TDocFileHooks m_savedHooks = DocFileHooks();
    QString m_savedFile;
    test::RestoreInstallPoints m_points{"ProtectPdfDefault"};
};

// The version decides the encryption: none below 1.2, 40-bit RC4 to 1.3, 128-bit RC4 to 1.5, 128-bit
// AES from 1.6 and in 2.x; a version that allows none leaves the file as it was. The own protection
// keeps the user password empty and grants print, copy, copy for accessibility and print in full
// quality.
TEST_F(PdfProtectionTest, EncryptionByVersion)
{
    struct Case {
        std::string version;
        int result;
        int revision;
        int keyBits;
        bool aes;
        std::string permissions;
    };
    const Case cases[] = {
        {"1.1", kPdfResultVersionNotEncryptable, 0, 0, false, ""},
        {"1.3", kPdfResultProtected, 2, 40, false, "1100"},
        {"1.5", kPdfResultProtected, 3, 128, false, "11000101"},
        {"1.7", kPdfResultProtected, 4, 128, true, "11000101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const QString file = pdf(QString::fromStdString(c.version) + QStringLiteral(".pdf"), c.version);
        const QByteArray before = test::readBytes(file);
        EXPECT_EQ(ProtectPdfFile(file, {}, false), c.result);
        const EncryptionFacts facts = encryptionOf(file);
        ASSERT_TRUE(facts.opens);
        if (c.result != kPdfResultProtected) {
            EXPECT_EQ(ProtectSavedPdf(file), c.result);
            EXPECT_EQ(test::readBytes(file), before);
            EXPECT_EQ(GetPdfProtectionState(file), kPdfStatePlain);
            continue;
        }
        EXPECT_TRUE(facts.userMatched);
        EXPECT_EQ(facts.revision, c.revision);
        EXPECT_EQ(facts.keyBits, c.keyBits);
        EXPECT_EQ(facts.aes, c.aes);
        EXPECT_EQ(facts.permissions, c.permissions);
        EXPECT_EQ(GetPdfProtectionState(file), kPdfStateOwnProtection);
        EXPECT_TRUE(PdfIsProtected(file));
    }

    struct Version {
        const char* text;
        std::optional<TPdfEncryption> encryption;
    };
    const Version versions[] = {
        {"1.0", std::nullopt},         {"1.2", TPdfEncryption::RC4_40},   {"1.4", TPdfEncryption::RC4_128},
        {"1.6", TPdfEncryption::AES_128}, {"1.10", TPdfEncryption::AES_128}, {"2.0", TPdfEncryption::AES_128},
        {"0.9", std::nullopt},         {"1", std::nullopt},               {"1.4.1", std::nullopt},
        {" 1.4", std::nullopt},        {"1.x", std::nullopt},             {"", std::nullopt},
    };
    for (const Version& v : versions)
        EXPECT_EQ(PdfEncryptionForVersion(QString::fromLatin1(v.text)), v.encryption) << v.text;
}

// Any encryption is never encrypted again and a signature field never encrypted; a file that is no
// PDF by name, is missing or cannot be read gets its code. None of them is touched. The states tell
// the own protection from a foreign one.
TEST_F(PdfProtectionTest, FilesThatAreNotProtected)
{
    const QString own = pdf(QStringLiteral("eigen.pdf"));
    ASSERT_EQ(ProtectPdfFile(own, {}, false), kPdfResultProtected);
    const QString foreign = pdf(QStringLiteral("fremd.pdf"));
    test::encryptPdf(foreign, QString());
    const QString locked = pdf(QStringLiteral("kennwort.pdf"));
    test::encryptPdf(locked, QStringLiteral("geheim"));
    const QString text = path(QStringLiteral("notiz.txt"));
    test::writeBytes(text, "kein PDF");
    const QString damaged = path(QStringLiteral("kaputt.pdf"));
    test::writeBytes(damaged, "%PDF-1.4 kaputt");
    const QString plain = pdf(QStringLiteral("offen.pdf"));

    struct Case {
        QString file;
        int result;
        int state;
        int savedFileResult;  // of the page writer's protection, which reads no name
    };
    const Case cases[] = {
        {own, kPdfResultAlreadyEncrypted, kPdfStateOwnProtection, kPdfResultAlreadyEncrypted},
        {foreign, kPdfResultAlreadyEncrypted, kPdfStatePlain, kPdfResultAlreadyEncrypted},
        {locked, kPdfResultIoError, kPdfStateNone, kPdfResultIoError},
        {text, kPdfResultNotPdf, kPdfStateNone, kPdfResultIoError},
        {damaged, kPdfResultIoError, kPdfStateNone, kPdfResultIoError},
        {path(QStringLiteral("fehlt.pdf")), kPdfResultFileNotFound, kPdfStateNone, kPdfResultIoError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QFileInfo(c.file).fileName().toStdString());
        const QByteArray before = test::readBytes(c.file);
        EXPECT_EQ(ProtectPdfFile(c.file, {}, false), c.result);
        EXPECT_EQ(ProtectPdfFile(c.file, {QStringLiteral("pdfprotectdocument"), c.file, QStringLiteral("x")}, false),
                  c.result);
        EXPECT_EQ(ProtectSavedPdf(c.file), c.savedFileResult);
        EXPECT_EQ(test::readBytes(c.file), before);
        EXPECT_EQ(GetPdfProtectionState(c.file), c.state);
        EXPECT_EQ(PdfIsProtected(c.file), c.state == kPdfStateOwnProtection);
    }
    EXPECT_EQ(GetPdfProtectionState(plain), kPdfStatePlain);
    EXPECT_FALSE(PdfIsProtected(plain));
    EXPECT_TRUE(ui.errorLogLines().isEmpty());
}

// A list with at least the file and an owner password protects with its own passwords and
// permissions (missing items the defaults, items beyond the twelfth unread); a shorter list is the
// own protection. The 40-bit handler takes print, copy, change and add notes from their items.
TEST_F(PdfProtectionTest, ParameterList)
{
    struct Case {
        const char* name;
        std::string version;
        QStringList params;  // after the command and the file
        const char* userPassword;
        int state;
        std::string permissions;
    };
    const Case cases[] = {
        {"nur Eigner", "1.7", {QStringLiteral("Eigner")}, "", kPdfStatePlain, "11000101"},
        {"nur Datei", "1.7", {}, "", kPdfStateOwnProtection, "11000101"},
        {"alles", "1.5",
         QStringList{"Eigner", "Leser", "0", "1", "1", "1", "1", "0", "1", "0", "1"},
         "Leser", kPdfStateNone, "01111010"},
        {"40 Bit", "1.3", QStringList{"Eigner", "", "1", "0", "1", "0", "1", "1", "0", "0"}, "", kPdfStatePlain, "1010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = pdf(QString::fromLatin1(c.name) + QStringLiteral(".pdf"), c.version);
        EXPECT_EQ(ProtectPdfFile(file, QStringList{QStringLiteral("pdfprotectdocument"), file} + c.params, false),
                  kPdfResultProtected);
        const EncryptionFacts facts = encryptionOf(file, c.userPassword);
        ASSERT_TRUE(facts.opens);
        EXPECT_TRUE(facts.encrypted);
        EXPECT_EQ(facts.permissions, c.permissions);
        EXPECT_EQ(GetPdfProtectionState(file), c.state);
        if (!c.params.isEmpty()) {
            EXPECT_TRUE(encryptionOf(file, "Eigner").ownerMatched);
            EXPECT_EQ(encryptionOf(file).opens, *c.userPassword == '\0');
        }
    }
}

// A read-only file is protected and read-only again, also when it is refused; the open action takes
// the reader to page 1 at 100 %.
TEST_F(PdfProtectionTest, ReadOnlyFileAndOpenAction)
{
    const QString file = pdf(QStringLiteral("schreibgeschützt.pdf"));
    SetFileReadOnly(file, true, false);
    ASSERT_TRUE(IsFileReadOnly(file));
    EXPECT_EQ(ProtectPdfFile(file, {}, true), kPdfResultProtected);
    EXPECT_TRUE(IsFileReadOnly(file));
    EXPECT_EQ(GetPdfProtectionState(file), kPdfStateOwnProtection);
    EXPECT_EQ(ProtectPdfFile(file, {}, true), kPdfResultAlreadyEncrypted);
    EXPECT_TRUE(IsFileReadOnly(file));

    const TQpdfFile read = OpenQpdfFile(file);
    QPDFObjectHandle action = read.pdf->getRoot().getKey("/OpenAction");
    ASSERT_TRUE(action.isArray());
    ASSERT_EQ(action.getArrayNItems(), 5);
    EXPECT_EQ(action.getArrayItem(0).getObjGen(), read.pdf->getAllPages().front().getObjGen());
    EXPECT_EQ(action.getArrayItem(1).getName(), "/XYZ");
    EXPECT_EQ(action.getArrayItem(4).getNumericValue(), 1.0);
    SetFileReadOnly(file, false, false);
}

// The texts of the codes, one table; 3 and 6 say the same, unknown codes nothing.
TEST_F(PdfProtectionTest, ResultTexts)
{
    const std::pair<int, QString> texts[] = {
        {0, QString()},
        {1, QStringLiteral("Datei ist bereits verschlüsselt.")},
        {2, QStringLiteral("I/O Fehler (QuickPDF)")},
        {3, QStringLiteral("Format wird nicht unterstützt.")},
        {4, QStringLiteral("Datei wurde nicht gefunden.")},
        {5, QStringLiteral("Dokument ist keine gültige PDF-Datei.")},
        {6, QStringLiteral("Format wird nicht unterstützt.")},
        {7, QStringLiteral("Abbruch durch Benutzer")},
        {8, QStringLiteral("Datei ist signiert.")},
        {9, QString()},
        {-1, QString()},
    };
    for (const auto& [code, text] : texts)
        EXPECT_EQ(PdfResultText(code), text) << code;
}

// In developer mode the recognition shows what it found: the revision and 5 for the own protection.
TEST_F(PdfProtectionTest, DeveloperModeShowsTheRecognition)
{
    const QString own = pdf(QStringLiteral("eigen.pdf"));
    ASSERT_EQ(ProtectPdfFile(own, {}, false), kPdfResultProtected);
    const QString plain = pdf(QStringLiteral("offen.pdf"));
    const bool saved = std::exchange(DevActive, true);
    ui.answer(mrOk);
    ui.answer(mrOk);
    EXPECT_TRUE(PdfIsProtected(own));
    EXPECT_FALSE(PdfIsProtected(plain));
    DevActive = saved;
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("EncryptionStatus=4, SecurityInfo(4)=5\r") + own);
    EXPECT_EQ(ui.dialogs()[1].text, QStringLiteral("EncryptionStatus=0, SecurityInfo(4)=0\r") + plain);
}

// The owner password missing from admin.ini and asked for by two protections at once: both files
// carry the own protection under the one value the file then holds, so that another computer of
// the installation (a copy of its admin.ini) recognises both; another installation does not.
TEST_F(PdfProtectionTest, OwnerPasswordMadeOnceForThreadsAtOnce)
{
    const QString files[] = {pdf(QStringLiteral("a.pdf")), pdf(QStringLiteral("b.pdf"))};
    std::array<int, 2> results{-1, -1};
    std::thread first([&] { results[0] = ProtectPdfFile(files[0], {}, false); });
    std::thread second([&] { results[1] = ProtectPdfFile(files[1], {}, false); });
    first.join();
    second.join();
    EXPECT_EQ(results, (std::array<int, 2>{kPdfResultProtected, kPdfResultProtected}));
    EXPECT_EQ(TMemIniFile(adminIni()).ReadSection(QStringLiteral("Secure")), QStringList{kPdfOwnerPasswordKey});

    const QString otherComputer = path(QStringLiteral("anderer/admin.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(otherComputer).path()));
    ASSERT_TRUE(QFile::copy(adminIni(), otherComputer));
    InstallPdfOwnerPasswordFile(otherComputer);
    for (const QString& file : files)
        EXPECT_EQ(GetPdfProtectionState(file), kPdfStateOwnProtection);
    InstallPdfOwnerPasswordFile(path(QStringLiteral("neu.ini")));
    for (const QString& file : files)
        EXPECT_EQ(GetPdfProtectionState(file), kPdfStatePlain);
}

// An admin.ini that cannot be written (read-only in a read-only folder): nothing is protected under
// a password nobody keeps, however often asked; the error log names the file once.
TEST_F(PdfProtectionTest, UnwritableAdminIniProtectsNothing)
{
    const QString folder = path(QStringLiteral("Gemeinsam"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString readOnly = folder + QStringLiteral("/admin.ini");
    const QByteArray settings = "[Secure]\r\nAllowEventScripting=1\r\n";
    test::writeBytes(readOnly, settings);
    InstallPdfOwnerPasswordFile(readOnly);
    const QString file = pdf(QStringLiteral("scan.pdf"));
    const QByteArray before = test::readBytes(file);
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    int result = -1;
    int again = -1;
    test::runWithFilePermissions([&] {
        result = ProtectPdfFile(file, {}, false);
        again = ProtectPdfFile(file, {}, false);
    });
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_EQ(result, kPdfResultIoError);
    EXPECT_EQ(again, kPdfResultIoError);
    EXPECT_EQ(test::readBytes(file), before);
    EXPECT_EQ(test::readBytes(readOnly), settings);
    ASSERT_EQ(ui.errorLogLines().size(), 1);
    EXPECT_TRUE(ui.errorLogLines().front().contains(readOnly)) << ui.errorLogLines().front().toStdString();
}

// The archive's OCR task with encryption protects the recognised file through the installed hook,
// and the document's row knows it as protected.
TEST_F(PdfProtectionTest, OcrTaskProtectsThroughTheHook)
{
    test::SysTaskPlace t{test::Engine::SQLite};
    ASSERT_TRUE(t.ready());
    const QString file = t.place.dir.filePath(QStringLiteral("Akte/Scan.pdf"));
    test::writePdf(file, {QStringLiteral("Rechnung")});
    t.archive->Connection().ExecSQL(
        QStringLiteral("UPDATE document SET filename=:parFileName, filehashmd5=:parHash WHERE docid=1"),
        {file, FileMD5Hex(file)});
    InstallExecuteOcrToFileHook(
        [](const QString&, bool, const QString&, const QString&, const QString&, const TConfiguration*) {
            return kOcrDone;
        });
    TOcrSysTask task(t.connection, *t.archive, &t.environment);
    task.SetDocID(1);
    task.SetDocumentProtection(dpmEncrypt, QString(), QString());
    EXPECT_TRUE(task.ExecuteItem());
    EXPECT_EQ(GetPdfProtectionState(file), kPdfStateOwnProtection);
    EXPECT_EQ(t.stored("fileprotected").toString(), QStringLiteral("T"));
    EXPECT_EQ(t.stored("filehashmd5").toString(), FileMD5Hex(file));
}

// The page writer with the default protection saves the new PDF and protects it through the
// installed hook.
class PageWriterProtection : public test::PageTest {
protected:
    PageWriterProtection()
    {
        config().FtiMode = fcmDbFile;
        config().FtiFileTypes = QStringLiteral(".pdf.");
        m_previous = SetConfiguration(&config());
        m_savedFile = InstallPdfOwnerPasswordFile(path(QStringLiteral("admin.ini")));
        InstallPdfProtectionHooks();
        InstallOcrPageRecognizer([](TImageListItem&) { return QStringLiteral("Erkannt"); });
    }
    ~PageWriterProtection() override
    {
        DocFileHooks() = m_savedHooks;
        InstallPdfOwnerPasswordFile(m_savedFile);
        SetConfiguration(m_previous);
    }

    test::ScriptedSeams ui;

private:
    TDocFileHooks m_savedHooks = DocFileHooks();
    TConfiguration* m_previous = nullptr;
    QString m_savedFile;
    test::RestoreInstallPoints m_points{"OcrPageRecognizer", "ProtectPdfDefault"};
};

TEST_F(PageWriterProtection, WrittenPdfIsProtected)
{
    TImageItemList pages;
    pages.push_back(test::textPageItem(600, 800, "png"));
    pages.push_back(test::textPageItem(600, 800, "jpg"));
    const QString file = path(QStringLiteral("Scan.pdf"));
    ASSERT_TRUE(CreateDocumentFromPages(file, QStringLiteral("jpg"), pages, true, true, 0, {}, true));
    EXPECT_EQ(GetPdfProtectionState(file), kPdfStateOwnProtection);
    EXPECT_EQ(PdfApi::GetPageCount(file), 2);
    EXPECT_TRUE(ui.errorLogLines().isEmpty());
}

}  // namespace
}  // namespace zv
