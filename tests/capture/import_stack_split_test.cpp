// Unit: import_stack_split (PDF stacks split into parts queued as new import items), with the
// scanned-file item's split of ScanSnap stacks

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include "capture/import/import_item.h"
#include "capture/import/import_item_kinds.h"
#include "capture/import/import_scan_profile.h"
#include "capture/import/import_stack_split.h"
#include "capture/import/importer.h"
#include "capture/text/file_metadata.h"
#include "foundation/platform/app_event.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "scanning/scanners/scan_profile.h"
#include "tests/capture/import_support.h"
#include "tests/capture/pdf_test_files.h"
#include "tests/support/app_event_recorder.h"

namespace zv {
namespace {

using test::ImportPlace;

// Stands in for the four splitters and the pause while it lives: records each call as a line
// with the file name part of the source and answers with the parts named (written beside the
// source as one-page PDFs) or, with `success` false, with no part.
class RecordingSplitter : public TStackSplitServices {
public:
    RecordingSplitter() : m_previous(InstallStackSplitServices(this)) {}
    ~RecordingSplitter() override { InstallStackSplitServices(m_previous); }

    bool SplitPdfByPageCount(const QString& fileName, int pageCount, bool deleteSrc, QStringList& dstFiles) override
    {
        return answer(QStringLiteral("Seiten %1 %2").arg(pageCount).arg(deleteSrc), fileName, dstFiles);
    }
    bool SplitPdfByBarcode(const QString& fileName, const QString& barcodeType, const QString& barcodeText,
                           const TRect& r, int renderAlways, bool deleteSrc, QStringList& dstFiles) override
    {
        return answer(QStringLiteral("Barcode %1|%2 %3,%4,%5,%6 %7 %8")
                          .arg(barcodeType, barcodeText)
                          .arg(r.Left)
                          .arg(r.Top)
                          .arg(r.Right)
                          .arg(r.Bottom)
                          .arg(renderAlways)
                          .arg(deleteSrc),
                      fileName, dstFiles);
    }
    bool SplitPdfByMacroText(const QString& fileName, const QString& macroText, const QString& macroResult,
                             int renderAlways, bool deleteSrc, QStringList& dstFiles) override
    {
        return answer(QStringLiteral("Makro %1|%2 %3 %4").arg(macroText, macroResult).arg(renderAlways).arg(deleteSrc),
                      fileName, dstFiles);
    }
    bool SplitPdfManually(const QString& fileName, bool deleteSrc, bool pdfA, QStringList& dstFiles,
                          int minPageCount) override
    {
        return answer(QStringLiteral("Manuell %1 %2 %3").arg(deleteSrc).arg(pdfA).arg(minPageCount), fileName,
                      dstFiles);
    }
    void Pause(int ms) override
    {
        calls << QStringLiteral("Pause %1").arg(ms);
        if (whilePaused)
            whilePaused();
    }

    QStringList calls;
    QStringList parts{QStringLiteral("Teil1.pdf"), QStringLiteral("Teil2.pdf")};
    bool success = true;
    // Raised by every splitter when not empty.
    QString raises;
    std::function<void()> whilePaused;

private:
    bool answer(const QString& call, const QString& fileName, QStringList& dstFiles)
    {
        calls << QFileInfo(fileName).fileName() + u' ' + call;
        if (!raises.isEmpty())
            throw EZeError(raises);
        dstFiles.clear();
        // A part handed over again is not cut further, so that a run ends also then.
        if (!success || parts.contains(QFileInfo(fileName).fileName()))
            return false;
        for (const QString& part : parts) {
            const QString partFile = QFileInfo(fileName).absolutePath() + u'/' + part;
            test::writePdf(partFile, {part});
            dstFiles << partFile;
        }
        return true;
    }

    TStackSplitServices* m_previous;
};

// A profile that splits every two pages.
std::unique_ptr<TImportProfile> splittingProfile(TStackScan mode = stscPageCount)
{
    auto profile = std::make_unique<TImportProfile>(QStringLiteral("Stapel"));
    profile->StackScan.Mode = mode;
    profile->StackScan.PageCount = 2;
    return profile;
}

// A PDF of two pages below the place's source folder.
QString stackPdf(ImportPlace& p, const QString& relative)
{
    const QString fileName = p.sourceFile(relative);
    test::writePdf(fileName, {QStringLiteral("eins"), QStringLiteral("zwei")});
    return fileName;
}

QStringList sourceNames(TImporter& importer)
{
    QStringList names;
    for (int i = 0; i < importer.ItemCount(); ++i)
        names << QFileInfo(importer.Items(i)->SourceName()).fileName();
    return names;
}

// Only an item that is no part, has a profile that splits and a PDF source is handed to a splitter;
// a splitter without success leaves the item to be imported whole.
TEST(ImportStackSplit, OnlyAPdfStackOfASplittingProfileIsSplit)
{
    ImportPlace p;
    ASSERT_TRUE(p.ready());
    const struct {
        const char* label;
        const char* file;
        bool withProfile;
        TStackScan mode;
        bool isPart;
        bool success;
        bool split;
        QStringList calls;
    } cases[] = {
        {"Stapel", "Stapel.pdf", true, stscPageCount, false, true, true, {"Stapel.pdf Seiten 2 1"}},
        {"Endung gross", "Stapel.PDF", true, stscPageCount, false, true, true, {"Stapel.PDF Seiten 2 1"}},
        {"Teil", "Teil.pdf", true, stscPageCount, true, true, false, {}},
        {"TIFF", "Stapel.tif", true, stscPageCount, false, true, false, {}},
        {"ohne Trennung", "Stapel.pdf", true, stscNone, false, true, false, {}},
        {"ohne Profil", "Stapel.pdf", false, stscPageCount, false, true, false, {}},
        {"nicht getrennt", "Stapel.pdf", true, stscPageCount, false, false, false, {"Stapel.pdf Seiten 2 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingSplitter splitter;
        splitter.success = c.success;
        const std::unique_ptr<TImportProfile> profile = splittingProfile(c.mode);
        TImportFile item(*p.importer, p.sourceFile(QString::fromUtf8(c.file)), ipsFilePaste,
                         c.withProfile ? profile.get() : nullptr, nullptr);
        item.SetIsSplitted(c.isPart);
        EXPECT_EQ(item.SplitByStackScan(), c.split);
        EXPECT_EQ(splitter.calls, c.calls);
        EXPECT_EQ(p.importer->ItemCount(), c.split ? 2 : 0);
        p.importer->ClearItemList();
    }
}

// Each mode calls its splitter with the profile's values; the source is deleted only outside the
// document folder, and PDF/A parts are asked for scanned files only. The split by hand, whose
// window waits for the user, lets the run's batch go first ("Warten").
TEST(ImportStackSplit, EachModeGetsItsArguments)
{
    ImportPlace p;
    ASSERT_TRUE(p.ready());
    QStringList* calls = nullptr;
    BeforeUserWaitHandler previous = InstallBeforeUserWait([&calls] {
        if (calls)
            *calls << QStringLiteral("Warten");
    });
    auto restore = qScopeGuard([&previous] { InstallBeforeUserWait(std::move(previous)); });
    const QString iniFile = p.place.dir.filePath(QStringLiteral("scan.ini"));
    const struct {
        const char* label;
        TStackScan mode;
        const char* barcode;
        bool scanned;
        bool createPdfA;
        bool inDocumentFolder;
        QString call;
        bool waits = false;
    } cases[] = {
        {"Seitenzahl", stscPageCount, "", false, false, false, "Seiten 3 1"},
        {"Seitenzahl in der Ablage", stscPageCount, "", false, false, true, "Seiten 3 0"},
        {"Barcode mit zwei Werten", stscBarcode, "Code128,TRENNER", false, false, false,
         "Barcode Code128|TRENNER 20,10,80,33 0 1"},
        {"Barcode mit drei Werten", stscBarcode, "Code 39,\"A,B\",1", false, false, false,
         "Barcode Code 39|A,B 20,10,80,33 1 1"},
        {"Makro", stscMacro, "", false, false, false, "Makro {Seite}|ENDE* 0 1"},
        {"Manuell", stscManually, "", false, true, false, "Manuell 1 0 3", true},
        {"Manuell gescannt", stscManually, "", true, false, false, "Manuell 1 0 3", true},
        {"Manuell gescannt PDF/A", stscManually, "", true, true, false, "Manuell 1 1 3", true},
        {"Manuell gescannt PDF/A in der Ablage", stscManually, "", true, true, true, "Manuell 0 1 3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        p.place.config.ScanCreatePDFA = c.createPdfA;
        const QString source = c.inDocumentFolder ? p.documentFolder() + QStringLiteral("Stapel.pdf")
                                                  : p.workFolder() + QStringLiteral("Stapel.pdf");
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        auto setStack = [&](TCustomImportSetting& s) {
            s.StackScan.Mode = c.mode;
            s.StackScan.PageCount = 3;
            s.StackScan.Barcode = QString::fromUtf8(c.barcode);
            s.StackScan.Macro = QStringLiteral("{Seite}");
            s.StackScan.MacroRes = QStringLiteral("ENDE*");
        };
        RecordingSplitter splitter;
        calls = &splitter.calls;
        std::unique_ptr<TImportProfile> profile = splittingProfile();
        std::unique_ptr<TCustomImportItem> item;
        if (c.scanned) {
            auto scanProfile = std::make_unique<TScanProfile>(iniFile, QStringLiteral("Scan"));
            setStack(*scanProfile);
            item = std::make_unique<TImportScanProfile>(*p.importer, source, nullptr, std::move(scanProfile));
        } else {
            setStack(*profile);
            item = std::make_unique<TImportFile>(*p.importer, source, ipsFilePaste, profile.get(), nullptr);
        }
        EXPECT_TRUE(item->SplitByStackScan());
        QStringList expected{QStringLiteral("Stapel.pdf ") + c.call};
        if (c.waits)
            expected.prepend(QStringLiteral("Warten"));
        EXPECT_EQ(splitter.calls, expected);
        calls = nullptr;
        p.importer->ClearItemList();
    }
}

// A Barcode setting of other than two or three values raises before any splitter runs.
TEST(ImportStackSplit, BarcodeSettingOfTheWrongLengthRaises)
{
    ImportPlace p;
    ASSERT_TRUE(p.ready());
    RecordingSplitter splitter;
    const std::unique_ptr<TImportProfile> profile = splittingProfile(stscBarcode);
    for (const char* barcode : {"Code128", "Code128,A,1,2", ""}) {
        SCOPED_TRACE(barcode);
        profile->StackScan.Barcode = QString::fromUtf8(barcode);
        TImportFile item(*p.importer, p.sourceFile(QStringLiteral("Stapel.pdf")), ipsFilePaste, profile.get(), nullptr);
        try {
            item.SplitByStackScan();
            ADD_FAILURE() << "no error";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Barcode-Trennung: Ungültige Parameteranzahl in Variable "
                                                  "\"Barcode\".\r\nSiehe auch \"Importprofile\"."));
        }
    }
    EXPECT_TRUE(splitter.calls.isEmpty());
    EXPECT_EQ(p.importer->ItemCount(), 0);
}

// The parts of a file item are file items of its source kind, document kind, field values and the
// same profile, marked as parts, so that they are not split again.
TEST(ImportStackSplit, PartsAreFileItemsLikeTheirStack)
{
    ImportPlace p;
    ASSERT_TRUE(p.ready());
    const std::unique_ptr<TImportProfile> profile = splittingProfile();
    const QStringList given{QStringLiteral("category=Stapel")};
    const struct {
        const char* label;
        std::function<std::unique_ptr<TCustomImportItem>(const QString&)> stack;
        TDocType docType;
    } cases[] = {
        {"file", [&](const QString& f) { return std::make_unique<TImportFile>(*p.importer, f, ipsDirWatch, profile.get(), &given); },
         dctFile},
        {"e-mail", [&](const QString& f) { return std::make_unique<TImportEMail>(*p.importer, f, ipsDirWatch, profile.get(), &given); },
         dctEMail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingSplitter splitter;
        const std::unique_ptr<TCustomImportItem> item = c.stack(p.sourceFile(QStringLiteral("Stapel.pdf")));
        ASSERT_EQ(item->DocType(), c.docType);
        ASSERT_TRUE(item->SplitByStackScan());
        ASSERT_EQ(sourceNames(*p.importer), (QStringList{QStringLiteral("Teil1.pdf"), QStringLiteral("Teil2.pdf")}));
        for (int i = 0; i < 2; ++i) {
            TCustomImportItem* part = p.importer->Items(i);
            EXPECT_NE(dynamic_cast<TImportFile*>(part), nullptr);
            EXPECT_TRUE(part->IsSplitted());
            EXPECT_EQ(part->ImpSource(), ipsDirWatch);
            EXPECT_EQ(part->DocType(), c.docType);
            EXPECT_EQ(part->ImpSetting(), profile.get());
            EXPECT_EQ(part->FieldValues(), given);
            EXPECT_FALSE(part->SplitByStackScan());
        }
        EXPECT_EQ(splitter.calls.size(), 1);
        p.importer->ClearItemList();
    }
}

// A splitter that fails reaches the run, which offers OK or Retry: the stack stays where it
// was, nothing is queued and nothing imported.
TEST(ImportStackSplit, FailingSplitterLeavesTheStack)
{
    ImportPlace p;
    ASSERT_TRUE(p.ready());
    RecordingSplitter splitter;
    splitter.raises = QStringLiteral("kaputt");
    p.addProfile(QStringLiteral("Stapel"), QStringLiteral("Quelle/Stapel")).StackScan = splittingProfile()->StackScan;
    const QString stack = stackPdf(p, QStringLiteral("Stapel/Stapel.pdf"));
    p.place.ui.answer(mrOk);
    p.importer->AddFile(stack, ipsFilePaste, nullptr);
    EXPECT_EQ(p.importer->Execute(nullptr, iomNever, iomNever, {}), 0);
    ASSERT_FALSE(p.place.ui.dialogs().empty());
    EXPECT_TRUE(p.place.ui.dialogs().back().text.contains(QStringLiteral("kaputt")));
    EXPECT_EQ(splitter.calls, QStringList{QStringLiteral("Stapel.pdf Seiten 2 1")});
    EXPECT_TRUE(QFileInfo::exists(stack));
    EXPECT_EQ(p.importer->ItemCount(), 0);
    EXPECT_TRUE(p.documents().isEmpty());
}

// In a run the parts come after the items queued behind the stack and carry the stack's field
// values; the stack itself is imported only when it was not split.
TEST(ImportStackSplit, PartsRunAfterTheItemsQueuedBefore)
{
    for (const bool success : {true, false}) {
        SCOPED_TRACE(success);
        ImportPlace p;
        ASSERT_TRUE(p.ready());
        RecordingSplitter splitter;
        splitter.success = success;
        p.addProfile(QStringLiteral("Stapel"), QStringLiteral("Quelle/Stapel")).StackScan = splittingProfile()->StackScan;
        const QStringList given{QStringLiteral("category=Stapel")};
        p.importer->AddFile(p.sourceFile(QStringLiteral("Vorher.txt")), ipsFilePaste, nullptr);
        p.importer->AddFile(stackPdf(p, QStringLiteral("Stapel/Stapel.pdf")), ipsFilePaste, &given);
        p.importer->AddFile(p.sourceFile(QStringLiteral("Danach.txt")), ipsFilePaste, nullptr);
        EXPECT_EQ(p.importer->Execute(nullptr, iomNever, iomNever, {}), success ? 4 : 3);

        QStringList names;
        QStringList categories;
        for (const int doc : p.documents()) {
            names << p.stored(doc, QStringLiteral("name"));
            categories << p.stored(doc, QStringLiteral("category"));
        }
        if (success) {
            EXPECT_EQ(names, (QStringList{"Vorher", "Danach", "Teil1", "Teil2"}));
            EXPECT_EQ(categories, (QStringList{"", "", "Stapel", "Stapel"}));
        } else {
            EXPECT_EQ(names, (QStringList{"Vorher", "Stapel", "Danach"}));
        }
        EXPECT_EQ(splitter.calls.size(), 1);
    }
}

// A stack another program holds open is tested again after the pause: still open, the balloon
// tells the user to close it and the file is imported whole; closed meanwhile, it is split. The
// run's batch, which holds the item before, is committed before the pause.
TEST(ImportStackSplit, LockedStackIsWaitedForOnce)
{
    for (const bool closedWhilePaused : {false, true}) {
        SCOPED_TRACE(closedWhilePaused);
        ImportPlace p;
        ASSERT_TRUE(p.ready());
        test::AppEventRecorder events;
        RecordingSplitter splitter;
        const QString stack = stackPdf(p, QStringLiteral("Stapel/Stapel.pdf"));
        p.addProfile(QStringLiteral("Stapel"), QStringLiteral("Quelle/Stapel")).StackScan = splittingProfile()->StackScan;

        QProcess holder;
        holder.start(QStringLiteral("tail"), {QStringLiteral("-f"), stack});
        ASSERT_TRUE(holder.waitForStarted());
        QElapsedTimer timer;
        timer.start();
        while (!IsFileLocked(stack, false) && timer.elapsed() < 10000)
            QThread::msleep(20);
        ASSERT_TRUE(IsFileLocked(stack, false));
        auto release = [&holder] {
            holder.kill();
            holder.waitForFinished();
        };
        splitter.whilePaused = [&] {
            if (p.archive->Connection().InTransaction())
                splitter.calls << QStringLiteral("in Transaktion");
            if (closedWhilePaused)
                release();
        };

        p.importer->AddFile(p.sourceFile(QStringLiteral("Vorher.txt")), ipsFilePaste, nullptr);
        p.importer->AddFile(stack, ipsFilePaste, nullptr);
        EXPECT_EQ(p.importer->Execute(nullptr, iomNever, iomNever, {}), closedWhilePaused ? 3 : 2);
        release();

        QStringList names;
        for (const int doc : p.documents())
            names << p.stored(doc, QStringLiteral("name"));
        if (closedWhilePaused) {
            EXPECT_EQ(splitter.calls, (QStringList{"Pause 3000", "Stapel.pdf Seiten 2 1"}));
            EXPECT_TRUE(events.texts(kAppMsgDeferredMessage).empty());
            EXPECT_EQ(names, (QStringList{"Vorher", "Teil1", "Teil2"}));
        } else {
            EXPECT_EQ(splitter.calls, QStringList{"Pause 3000"});
            EXPECT_EQ(events.texts(kAppMsgDeferredMessage),
                      std::vector<QString>{QStringLiteral(
                          "{title:Gesperrt}{icon:2}Das Dokument ist gesperrt, der Befehl darf derzeit nicht "
                          "ausgeführt werden.\r\nStapel.pdf\r\nSchließen Sie bitte die Datei, falls sie noch "
                          "geöffnet ist.")});
            EXPECT_EQ(names, (QStringList{"Vorher", "Stapel"}));
        }
    }
}

// A stack scanned with a ScanSnap profile that splits is imported as separate scanned files, each
// with a copy of the profile of its own read from the profile's file; a stack of another scanner
// arrives split already and is imported as it is.
TEST(ImportStackSplit, ScanSnapStackBecomesScannedFilesWithTheirOwnProfile)
{
    for (const char* source : {"ScanSnap direct", "Kodak i2400"}) {
        SCOPED_TRACE(source);
        ImportPlace p;
        ASSERT_TRUE(p.ready());
        const bool scanSnap = QString::fromUtf8(source).startsWith(QLatin1String("ScanSnap"));
        const QString iniFile = p.place.dir.filePath(QStringLiteral("scan.ini"));
        TScanProfile stored(iniFile, QStringLiteral("Eingang"));
        stored.SourceName = QString::fromUtf8(source);
        stored.StackScan.Mode = stscPageCount;
        stored.StackScan.PageCount = 1;
        stored.UpdateIni({}, false);
        const QString stack = p.workFolder() + QStringLiteral("Scan.pdf");
        test::writePdf(stack, {QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei")});

        auto profile = std::make_unique<TScanProfile>(iniFile, QStringLiteral("Eingang"));
        // Changed in memory only: the parts read their profile from the file.
        profile->Hint = QStringLiteral("nur im Speicher");
        const TCustomImportSetting* stackProfile = profile.get();
        const QStringList given{QStringLiteral("category=Scan")};
        TImportScanProfile item(*p.importer, stack, &given, std::move(profile));
        EXPECT_EQ(item.ImportDocument(), scanSnap ? 0 : 1);
        EXPECT_FALSE(QFileInfo::exists(stack));

        const int partCount = scanSnap ? 3 : 0;
        ASSERT_EQ(p.importer->ItemCount(), partCount);
        for (int i = 0; i < partCount; ++i) {
            const auto* part = dynamic_cast<const TImportScanProfile*>(p.importer->Items(i));
            ASSERT_NE(part, nullptr);
            EXPECT_TRUE(part->IsSplitted());
            EXPECT_TRUE(part->IsTempFile());
            const auto* partProfile = dynamic_cast<const TScanProfile*>(part->ImpSetting());
            ASSERT_NE(partProfile, nullptr);
            EXPECT_NE(partProfile, stackProfile);
            for (int j = 0; j < i; ++j)
                EXPECT_NE(partProfile, p.importer->Items(j)->ImpSetting());
            EXPECT_EQ(partProfile->ProfileName(), QStringLiteral("Eingang"));
            EXPECT_EQ(partProfile->SourceName, QStringLiteral("ScanSnap direct"));
            EXPECT_EQ(partProfile->Hint, QString());
            EXPECT_EQ(part->FieldValues(), given);
        }
        EXPECT_EQ(p.importer->Execute(nullptr, iomNever, iomItem, {}), partCount);

        const QList<int> documents = p.documents();
        ASSERT_EQ(documents.size(), scanSnap ? 3 : 1);
        for (const int doc : documents) {
            EXPECT_TRUE(p.history(doc).join(u'\n').contains(QStringLiteral("|Dokument gescannt (Eingang)|")));
            EXPECT_EQ(GetDocumentPageCount(p.stored(doc, QStringLiteral("filename"))), scanSnap ? 1 : 3);
        }
        EXPECT_TRUE(QDir(p.workFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
    }
}

}  // namespace
}  // namespace zv
