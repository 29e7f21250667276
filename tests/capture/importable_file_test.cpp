#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QMap>
#include <QPixmap>
#include <QThread>

#include "capture/import/importable_file.h"
#include "database/application/appl_database.h"
#include "database/auto_registration.h"
#include "foundation/ui/image_lists.h"
#include "tests/capture/capture_support.h"

namespace zv {
namespace {

const QString kPdfList = QStringLiteral(".pdf.docx.");

class ImportableFileTest : public test::CaptureTest {
protected:
    // A registrar that records each call as "ext|default type" and registers `registers`.
    void recordRegistrations(const QString& registers)
    {
        m_previous = InstallImportFileTypeRegistrar([this, registers](const QString& ext, const QString& defaultAppl) {
            calls << ext + u'|' + defaultAppl;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            return ext == registers;
        });
    }
    void TearDown() override { InstallImportFileTypeRegistrar(m_previous); }

    QStringList calls;
    bool onMainThread = false;

private:
    TImportFileTypeRegistrar m_previous;
};

// Each refusal with its reason, in the order of the tests: shortcut and filter, hidden file
// (also one that is gone), hidden folder (only the one that holds the file), owner, filter,
// document type.
TEST_F(ImportableFileTest, RefusalReasonsInTheirOrder)
{
    struct Case {
        const char* file;
        bool create;
        bool checkOwner;
        const char* reason;
    };
    const Case cases[] = {
        {"ok/bild.PDF", true, false, ""},
        {"ok/link.url", true, false, ""},
        {".ordner/unten/x.pdf", true, false, ""},
        {"ok/.versteckt.pdf", true, true, "Verborgene Datei"},
        {"ok/weg.pdf", false, false, "Verborgene Datei"},
        {".ordner/.x.pdf", true, false, "Verborgene Datei"},
        {".ordner/x.pdf", true, true, "Verborgenes Verzeichnis"},
        {"ok/bild.pdf", true, true, "Anderer Dateieigentümer"},
        {"ok/~temp.xyz", true, false, "Importieren | Filter"},
        {"ok/Backup Brief.pdf", true, false, "Importieren | Filter"},
        {"ok/Sicherungskopie von Brief.LNK", true, false, ".lnk in Importieren | Filter"},
        // A shortcut's target cannot be read here, so it counts as gone.
        {"ok/Brief.lnk", true, false, "Verborgene Datei"},
        {"ok/datei.xyz", true, false, "Unbekannter Dokumenttyp"},
        {"ok/ohne", true, false, "Unbekannter Dokumenttyp"},
    };
    for (const Case& c : cases) {
        const QString file = c.create ? makeFile(QLatin1String(c.file)) : path(QLatin1String(c.file));
        QString ignored;
        QString reason = QStringLiteral("alt");
        const bool passed = IsImportableFile(config, file, kPdfList, c.checkOwner, ignored, reason);
        EXPECT_EQ(reason, QString::fromUtf8(c.reason)) << c.file;
        EXPECT_EQ(passed, reason.isEmpty()) << c.file;
    }
    // The owner passes the owner test.
    const QString own = path(QStringLiteral("ok/bild.pdf"));
    setIdentity(QFileInfo(own).owner(), QStringLiteral("BUERO-PC"));
    QString ignored, reason;
    EXPECT_TRUE(IsImportableFile(config, own, kPdfList, true, ignored, reason));
}

// An unregistered extension is offered for registration once, only when the configuration
// allows it; the failed ones are kept newest first and refused at once afterwards.
TEST_F(ImportableFileTest, UnregisteredExtensionsAreTriedOnce)
{
    recordRegistrations(QStringLiteral(".abc"));
    config.ImpDefaultAppl = QStringLiteral("Allgemein");
    QString ignored, reason;
    for (const char* file : {"a.xyz", "b.xyz"})
        EXPECT_FALSE(IsImportableFile(config, makeFile(QLatin1String(file)), kPdfList, false, ignored, reason));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(ignored, QStringLiteral(".xyz."));

    config.ImpRegApplInAutoImp = true;
    ignored.clear();
    struct Case {
        const char* file;
        bool passes;
    };
    const Case cases[] = {{"a.xyz", false}, {"b.xyz", false}, {"c.abc", true}, {"d.qqq", false}, {"e", false}, {"f.XYZ", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsImportableFile(config, makeFile(QLatin1String(c.file)), kPdfList, false, ignored, reason), c.passes)
            << c.file;
    EXPECT_EQ(calls, (QStringList{".xyz|Allgemein", ".abc|Allgemein", ".qqq|Allgemein", ".|Allgemein"}));
    EXPECT_EQ(ignored, QStringLiteral("..qqq.xyz."));
    EXPECT_EQ(reason, QStringLiteral("Unbekannter Dokumenttyp"));
}

// Called on a worker thread, the test has the registration made on the main thread and waits
// for its result.
TEST_F(ImportableFileTest, RegistrationOfAWorkerRunsOnTheMainThread)
{
    recordRegistrations(QStringLiteral(".abc"));
    config.ImpRegApplInAutoImp = true;
    const QString file = makeFile(QStringLiteral("c.abc"));
    bool passed = false;
    QString ignored, reason;
    QThread* worker = QThread::create([&] { passed = IsImportableFile(config, file, kPdfList, false, ignored, reason); });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
    EXPECT_TRUE(passed);
    EXPECT_EQ(calls, QStringList{QStringLiteral(".abc|")});
    EXPECT_TRUE(onMainThread);
}

// The desktop's file types as the test sets them.
class FakeFileTypes : public TFileTypeProvider {
public:
    QString FriendlyTypeName(const QString& ext) const override { return names.value(ext); }
    QString AssociatedProgram(const QString&) const override { return {}; }
    bool KnowsExtension(const QString& ext) const override { return names.contains(ext); }
    QPixmap TypeIcon(const QString&) const override { return {}; }

    QMap<QString, QString> names;
};

// Registration takes what the desktop knows of the extension, else adds it to the configured
// default type when that exists.
TEST_F(ImportableFileTest, RegisterImportFileTypeFallsBackToTheDefaultType)
{
    TSvgImageList images{16};
    for (int i = 0; i < 100; ++i)
        images.Add(QIcon(QPixmap(16, 16)));
    auto provider = std::make_unique<FakeFileTypes>();
    provider->names.insert(QStringLiteral("pdf"), QStringLiteral("PDF-Dokument"));
    provider->names.insert(QStringLiteral("abc"), QStringLiteral("ABC-Datei"));
    TApplDatabase db;
    db.SetFileTypeProvider(std::move(provider));
    db.SetDocImages(&images);
    db.SetDBFileName(path(QStringLiteral("appl.aplsl")));
    ASSERT_TRUE(db.CreateNewDatabase(false));
    db.Open();
    ASSERT_TRUE(RegisterImportFileType(db, QStringLiteral(".pdf"), QString()));

    EXPECT_FALSE(RegisterImportFileType(db, QStringLiteral(".xyz"), QString()));
    EXPECT_FALSE(RegisterImportFileType(db, QStringLiteral(".xyz"), QStringLiteral("Fehlt")));
    EXPECT_TRUE(RegisterImportFileType(db, QStringLiteral(".xyz"), QStringLiteral("PDF-Dokument")));
    EXPECT_EQ(db.GetApplNameForExt(QStringLiteral("xyz")), QStringLiteral("PDF-Dokument"));
    EXPECT_TRUE(RegisterImportFileType(db, QStringLiteral(".abc"), QStringLiteral("PDF-Dokument")));
    EXPECT_EQ(db.GetApplNameForExt(QStringLiteral("abc")), QStringLiteral("ABC-Datei"));
    db.Close();
}

}  // namespace
}  // namespace zv
