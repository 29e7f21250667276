// Unit: import_scan_profile (the scanned-file item), with the stack split and page writer of a
// scanned stack before it

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "capture/import/import_scan_profile.h"
#include "capture/import/importer.h"
#include "capture/text/file_converter.h"
#include "capture/text/file_metadata.h"
#include "database/dataaccess/fd_connection.h"
#include "database/module_hooks.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ze_error.h"
#include "scanning/frames/frame_install_points.h"
#include "scanning/frames/stack_split.h"
#include "scanning/ocr/ocr_page_pool.h"
#include "scanning/pages/image_list_item.h"
#include "scanning/scanners/custom_scanner.h"
#include "scanning/scanners/scan_profile.h"
#include "scanning/scanners/scansnap_sdk.h"
#include "tests/capture/import_support.h"
#include "tests/scanning/sane_test_backend.h"

namespace zv {
namespace {

using test::ImportPlace;

const bool kFramePointsRegistered = (RegisterFrameInstallPoints(), true);

// A scan profile "<name>" read from no file: pages written as PDF, OCR as the configuration's
// OcrExecuteTime says.
std::unique_ptr<TScanProfile> scanProfile(ImportPlace& p, const QString& name)
{
    auto profile = std::make_unique<TScanProfile>(p.place.dir.filePath(QStringLiteral("scan.ini")), name);
    profile->ImageFormat = QStringLiteral(".jpg");
    return profile;
}

// A one-page PDF in the work folder, written by the page writer.
QString scannedFile(ImportPlace& p, const QString& name)
{
    TImageItemList pages;
    pages.push_back(std::make_unique<TImageListItem>(QImage(200, 100, QImage::Format_Grayscale8), 150, kNoImageFrame, false));
    const QString fileName = p.workFolder() + name;
    EXPECT_TRUE(CreateDocumentFromPages(fileName, {}, pages, false, false, 0, {}, true));
    return fileName;
}

int ocrTasks(ImportPlace& p, int docID)
{
    TFDQuery q(&p.archive->Connection());
    q.Open(QStringLiteral("SELECT COUNT(*) FROM tmpsystask WHERE docid=%1 AND tasktype=1100").arg(docID));
    return q.Fields(0).AsInteger();
}

// The item takes over its profile's OCR time, name and protection; it is named after the profile,
// or "Scan " and the file without one.
TEST(ImportScanProfile, TakesOverItsProfile)
{
    ImportPlace p;
    ASSERT_TRUE(p.ready());
    struct Case {
        int ocrExecuteTime;
        bool withProfile;
        bool protect;
        TOcrExecuteTimeMode mode;
        QString displayName;
    };
    const Case cases[] = {
        {255, true, true, oetmDirect, "Rechnungen, Eingang"},
        {254, true, false, oetmSysTask, "Rechnungen, Eingang"},
        {254, false, false, oetmDirect, "Scan Scan.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayName.toStdString() + std::to_string(c.ocrExecuteTime));
        p.place.config.OcrExecuteTime = quint8(c.ocrExecuteTime);
        std::unique_ptr<TScanProfile> profile;
        if (c.withProfile) {
            profile = scanProfile(p, QStringLiteral("Rechnungen, Eingang"));
            profile->ProtectPDF = c.protect;
        }
        TImportScanProfile item(*p.importer, p.workFolder() + QStringLiteral("Scan.pdf"), nullptr, std::move(profile));
        EXPECT_EQ(item.OcrExecTimeMode(), c.mode);
        EXPECT_EQ(item.ProtectPDF(), c.protect);
        EXPECT_EQ(item.ItemDisplayName(), c.displayName);
        EXPECT_EQ(item.ProfileName(), c.withProfile ? c.displayName : QString());
        EXPECT_EQ(item.ImpSource(), ipsScanProfile);
        EXPECT_TRUE(item.IsTempFile());
    }
}

// A type named in "applname" that is not registered raises; the file stays in the work folder.
TEST(ImportScanProfile, UnknownDocumentTypeRaises)
{
    ImportPlace p;
    ASSERT_TRUE(p.ready());
    const QString file = scannedFile(p, QStringLiteral("Scan.pdf"));
    const QStringList given{QStringLiteral("applname=Fehlt")};
    TImportScanProfile item(*p.importer, file, &given, scanProfile(p, QStringLiteral("Eingang")));
    try {
        item.ImportDocument();
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Fehler beim Scannen mit Profil \"Eingang\".\r\n"
                                              "Der Dokumenttyp \"Fehlt\" ist nicht registriert."));
    }
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(p.documents().isEmpty());
}

// What closing the archive's import raises reaches the caller (the document stays imported).
TEST(ImportScanProfile, ErrorClosingTheImportReachesTheCaller)
{
    ImportPlace p;
    ASSERT_TRUE(p.ready());
    p.archive->AfterImportDocuments = [](TCustomZeDatabase*, const QString&) {
        throw EZeError(QStringLiteral("Suche kaputt"));
    };
    const QString file = scannedFile(p, QStringLiteral("Scan.pdf"));
    TImportScanProfile item(*p.importer, file, nullptr, scanProfile(p, QStringLiteral("Eingang")));
    try {
        item.ImportDocument();
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Suche kaputt"));
    }
    p.archive->AfterImportDocuments = nullptr;
    EXPECT_EQ(p.documents().size(), 1);
}

// With deferred OCR the task is due at the profile's OCR time, belongs to the configured owner
// and protects the PDF as the profile asks: encrypted, or signed with the certificate.
TEST(ImportScanProfile, DeferredOcrTaskCarriesTimeOwnerAndProtection)
{
    struct Case {
        bool protect;
        bool sign;
        int taskType;
        QString value1;
    };
    const Case cases[] = {
        {false, true, 1100, ""},
        {true, false, 1101, ""},
        {true, true, 1102, "/pfad/zert.pfx,geheim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taskType);
        ImportPlace p;
        ASSERT_TRUE(p.ready());
        p.place.config.OcrExecuteTime = 254;
        p.place.config.OcrTaskOwner = QStringLiteral("Nachtlauf");
        p.place.config.UserSignatureOptions.Enabled = c.sign;
        p.place.config.UserSignatureOptions.PfxFileName = QStringLiteral("/pfad/zert.pfx");
        p.place.config.UserSignatureOptions.PfxPwEncr = QStringLiteral("geheim");
        std::unique_ptr<TScanProfile> profile = scanProfile(p, QStringLiteral("Eingang"));
        profile->ProtectPDF = c.protect;
        TImportScanProfile item(*p.importer, scannedFile(p, QStringLiteral("Scan.pdf")), nullptr, std::move(profile));
        ASSERT_EQ(item.ImportDocument(), 1);
        const QList<int> documents = p.documents();
        ASSERT_EQ(documents.size(), 1);
        TFDQuery q(&p.archive->Connection());
        q.Open(QStringLiteral("SELECT tasktype, taskdate, ownername, value1 FROM tmpsystask WHERE docid=%1").arg(documents[0]));
        ASSERT_FALSE(q.IsEmpty());
        EXPECT_EQ(q.Fields(0).AsInteger(), c.taskType);
        EXPECT_EQ(q.Fields(1).AsDateTime().toSecsSinceEpoch(), item.OcrExecTime().toSecsSinceEpoch());
        EXPECT_EQ(q.Fields(2).AsString(), QStringLiteral("Nachtlauf"));
        EXPECT_EQ(q.Fields(3).AsString(), c.value1);
    }
}

// With the OCR while writing, the text the page writer drew into the PDF is the document's text
// for capture's extraction.
TEST(ImportScanProfile, TextWrittenWithThePagesIsRead)
{
    ImportPlace p;
    ASSERT_TRUE(p.ready());
    test::RestoreInstallPoints points{"OcrPageRecognizer"};
    InstallOcrPageRecognizer([](TImageListItem& page) { return QStringLiteral("Lieferschein %1").arg(page.ImgWidth); });
    p.place.config.OcrExecuteTime = 255;
    p.place.config.OcrSoftware = ocrTesseract;
    std::unique_ptr<TScanProfile> profile = scanProfile(p, QStringLiteral("Lieferungen"));
    profile->StackScan.Mode = stscNone;
    TImageItemList pages;
    for (const int width : {300, 400})
        pages.push_back(std::make_unique<TImageListItem>(QImage(width, 100, QImage::Format_Grayscale8), 150, kNoImageFrame, false));
    QStringList files;
    ASSERT_TRUE(SplitPagesIntoDocuments(p.workFolder(), QStringLiteral(".pdf"), files, pages, *profile, nullptr));
    ASSERT_EQ(files, QStringList{p.workFolder() + QStringLiteral("Lieferungen.pdf")});
    QString text;
    GetDocumentFileText(files[0], text, true);
    EXPECT_TRUE(text.contains(QStringLiteral("Lieferschein 300"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Lieferschein 400"))) << text.toStdString();
}

// End to end: SANE's test scanner reads a feeder stack of ten pages, a page-count profile cuts it
// into documents of four, the files are queued and imported: three documents with their history
// entry, the files moved out of the work folder, and with deferred OCR one OCR task each.
TEST(ImportScanProfile, ScannedStackBecomesDocuments)
{
    const test::SaneTestBackend backend;
    ImportPlace p;
    ASSERT_TRUE(p.ready());
    p.place.config.OcrExecuteTime = 254;
    std::unique_ptr<TCustomScanner> scanner = TCustomScanner::CreateScanner(QStringLiteral("test:0"), {});
    ASSERT_TRUE(scanner);
    TScannerSettings settings;
    settings.CanSetFeederEnabled = true;
    settings.FeederEnabled = true;
    scanner->SetupScanner(false, settings, nullptr);
    ASSERT_TRUE(scanner->ExecuteScan());
    TImageItemList pages = static_cast<TCustomImageEnScanner*>(scanner.get())->TakeScannedImages();
    ASSERT_EQ(pages.size(), 10u);

    std::unique_ptr<TScanProfile> profile = scanProfile(p, QStringLiteral("Stapel"));
    profile->StackScan.Mode = stscPageCount;
    profile->StackScan.PageCount = 4;
    QStringList files;
    ASSERT_TRUE(SplitPagesIntoDocuments(p.workFolder(), QStringLiteral(".pdf"), files, pages, *profile, nullptr));
    EXPECT_TRUE(pages.empty());
    ASSERT_EQ(files.size(), 3);
    for (const QString& file : files)
        EXPECT_NE(p.importer->AddScanProfile(file, ipsNone, nullptr, scanProfile(p, QStringLiteral("Stapel"))), nullptr);
    EXPECT_EQ(p.importer->Execute(nullptr, iomNever, iomItem, {}), 3);

    const QList<int> documents = p.documents();
    ASSERT_EQ(documents.size(), 3);
    const QList<int> pageCounts{4, 4, 2};
    for (int i = 0; i < 3; ++i) {
        const int doc = documents[i];
        SCOPED_TRACE(doc);
        EXPECT_FALSE(QFileInfo::exists(files[i]));
        const QString stored = p.stored(doc, QStringLiteral("filename"));
        EXPECT_TRUE(stored.startsWith(p.documentFolder())) << stored.toStdString();
        EXPECT_TRUE(QFileInfo::exists(stored));
        EXPECT_EQ(p.stored(doc, QStringLiteral("applname")), QStringLiteral("PDF"));
        EXPECT_TRUE(p.history(doc).join(u'\n').contains(QStringLiteral("|Dokument gescannt (Stapel)|")))
            << p.history(doc).join(u'\n').toStdString();
        EXPECT_EQ(ocrTasks(p, doc), 1);
        EXPECT_EQ(GetDocumentPageCount(stored), pageCounts[i]);
    }
    EXPECT_TRUE(QDir(p.workFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
}

// A ScanSnap Manager file list queues its scanned files with fresh copies of the profile last
// activated for ScanSnap and is deleted; files outside the ScanSnap folders are skipped.
TEST(ImportScanProfile, ScanSnapFileListIsImported)
{
    ImportPlace p;
    ASSERT_TRUE(p.ready());
    ReleaseScanSnapSDK();
    p.place.config.OcrExecuteTime = 254;
    const QString common = p.place.config.CommonFilesPath;
    test::writeBytes(common + QStringLiteral("scan.ini"), "[ScanSnap Eingang]\r\nSourceName=ScanSnap direct\r\n");
    test::writeBytes(TScanSnapSDK::ConfigurationFileName(), "[Info]\r\nZevaraScanProfile=ScanSnap Eingang\r\n");
    QDir().mkpath(TScanSnapSDK::DestinationPath(true));
    const QStringList scanned{scannedFile(p, QStringLiteral("ScanSnap/eins.pdf")),
                              scannedFile(p, QStringLiteral("ScanSnap/zwei.pdf"))};
    const QString foreign = p.sourceFile(QStringLiteral("privat.pdf"));
    // File3 is absent: an empty name, skipped without a log line.
    const QByteArray listText = ("[INFO]\r\nFileDesc=PFUFILELISTFORMAT\r\n[FILES]\r\nFileCount=4\r\nFile1=" + scanned[0]
        + "\r\nFile2=" + foreign + "\r\nFile4=" + scanned[1] + "\r\n").toUtf8();

    // When queueing raises part-way, the list stays, so that its files can still be imported.
    const QString kept = p.sourceFile(QStringLiteral("Abgebrochen.ini"), listText);
    const TEventScriptCaller previous = InstallEventScriptCaller([&](const QString& name, const QVariantList& params) {
        if (name == QStringLiteral("OnImporterAddItem") && params.value(0).toString() == scanned[1])
            throw EZeError(QStringLiteral("Skript fehlerhaft"));
        TEventScriptResult result;
        result.FunctExists = true;
        return result;
    });
    EXPECT_THROW(p.importer->AddScanSnapProfile(kept, ipsDirWatch, nullptr), EZeError);
    InstallEventScriptCaller(previous);
    EXPECT_TRUE(QFileInfo::exists(kept));
    p.importer->ClearItemList();
    const qsizetype logged = p.place.ui.errorLogLines().size();

    const QString list = p.sourceFile(QStringLiteral("Liste.INI"), listText);

    QStringList names{list};
    p.importer->AddItems(names, ipsDirWatch, nullptr, {});
    ASSERT_EQ(p.importer->ItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* item = dynamic_cast<TImportScanProfile*>(p.importer->Items(i));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ProfileName(), QStringLiteral("ScanSnap Eingang"));
    }
    EXPECT_FALSE(QFileInfo::exists(list));
    EXPECT_EQ(p.place.ui.errorLogLines().mid(logged),
              QStringList{"TImporter.AddScanSnapProfile: Datei außerhalb des ScanSnap-Ordners übergangen: " + foreign});

    EXPECT_EQ(p.importer->Execute(nullptr, iomNever, iomItem, {}), 2);
    ASSERT_EQ(p.documents().size(), 2);
    for (const QString& file : scanned)
        EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(foreign));

    // A ".ini" file that is no file list raises and queues nothing; it stays.
    const QString wrong = p.sourceFile(QStringLiteral("falsch.ini"), "[INFO]\r\nFileDesc=ANDERS\r\n");
    try {
        p.importer->AddScanSnapProfile(wrong, ipsNone, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "\"" + wrong + "\" ist keine gültige PFUFileListFormat-Datei.");
    }
    EXPECT_EQ(p.importer->ItemCount(), 0);
    EXPECT_TRUE(QFileInfo::exists(wrong));
    ReleaseScanSnapSDK();
}

}  // namespace
}  // namespace zv
