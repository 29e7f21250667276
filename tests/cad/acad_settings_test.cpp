#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "archive/archive_document.h"
#include "cad/acad_settings.h"
#include "cad/cad_automation.h"
#include "foundation/ansi_codec.h"
#include "foundation/settings/ini_file.h"
#include "tests/cad/cad_support.h"
#include "tests/support/error_message.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

// An acad.ini of the lines in a folder of its own.
struct IniFile {
    explicit IniFile(const QStringList& lines)
    {
        QFile f(dir.filePath(QStringLiteral("acad.ini")));
        f.open(QIODevice::WriteOnly);
        f.write(toAnsi(lines.join(QStringLiteral("\r\n"))));
        f.close();
        ini = std::make_unique<TMemIniFile>(f.fileName());
    }
    QTemporaryDir dir;
    std::unique_ptr<TMemIniFile> ini;
};

// Every key takes its default when absent or no number; Booleans are integers; "#13" in a command
// becomes a carriage return; the mapping skips comment lines, trims its lines and finds tags
// without case.
TEST(AcadIni, KeysAndMapping)
{
    const IniFile file({QStringLiteral("[Options]"), QStringLiteral("MatchesMask=1"), QStringLiteral("UseMDI=ja"),
                        QStringLiteral("Visible=0"), QStringLiteral("GetIgnoreEmpty=0"), QStringLiteral("ShowProgressBar=-3"),
                        QStringLiteral("[SendCommand]"), QStringLiteral("BeforeGetAttributes=_ZOOM#13_E#13"),
                        QStringLiteral("[Attribute2Field]"), QStringLiteral(";ZEICHNR=name"),
                        QStringLiteral("  ZeichNr = docno  "), QStringLiteral("TITEL=name"), QStringLiteral("titel=project"),
                        QStringLiteral("LEER=")});
    const TMemIniFile& ini = *file.ini;
    const struct {
        const char* key;
        bool def;
        bool expected;
    } booleans[] = {
        {"MatchesMask", false, true},     {"UseMDI", false, false},   {"UseMDI", true, true},
        {"Visible", true, false},         {"GetIgnoreEmpty", true, false}, {"ShowProgressBar", false, true},
        {"SetIgnoreEmpty", false, false}, {"SetIgnoreEmpty", true, true},
    };
    for (const auto& c : booleans)
        EXPECT_EQ(AcadBool(ini, acadini::kOptions, c.key, c.def), c.expected) << c.key << " default " << c.def;
    EXPECT_EQ(AcadCommandText(ini, "BeforeGetAttributes"), QStringLiteral("_ZOOM\r_E\r"));
    EXPECT_EQ(AcadCommandText(ini, "AfterGetAttributes"), QString());
    EXPECT_EQ(AcadBlockName(ini), QStringLiteral("*MODEL_SPACE"));

    const TAttributeMap map(ini);
    EXPECT_EQ(map.FieldOf(QStringLiteral("ZEICHNR")), QStringLiteral("docno"));
    EXPECT_EQ(map.FieldOf(QStringLiteral("Titel")), QStringLiteral("name")) << "the first line of a tag counts";
    EXPECT_EQ(map.FieldOf(QStringLiteral("MASSSTAB")), QString());
    EXPECT_EQ(map.FieldOf(QStringLiteral("LEER")), QString());
    EXPECT_EQ(map.Lines().size(), 4) << "the comment line is no mapping";
}

// The lower-cased extension and a full stop must be part of the key's text, case-sensitively.
TEST(AcadIni, ExtensionGate)
{
    const struct {
        const char* file;
        const char* valid;
        bool passes;
    } cases[] = {
        {"/z/Plan.DWG", ".dwg.", true},        {"/z/Plan.dwg", ".DWG.", false},
        {"/z/Plan.dxf", ".dwg.", false},       {"/z/Plan.dxf", ".dwg.dxf.", true},
        {"/z/Plan", ".dwg.", true},            {"/z/Plan", "dwg", false},
        {"/z/Plan.dw", ".dwg.", false},        {"/z/Plan.dwg", ".dwg.dxf.", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PassesExtensionGate(QString::fromUtf8(c.file), QString::fromUtf8(c.valid)), c.passes)
            << c.file << " against " << c.valid;
    EXPECT_EQ(test::errorOf([] { PassesExtensionGate(QStringLiteral("/z/Pl\nan.dwg"), QStringLiteral(".dwg.")); }),
              QStringLiteral("Ungültige Zeichen im Dateinamen"));
}

// Without an installed drawing program, attaching and starting fail with the system's message; the
// search for an open drawing answers false with its exception line; the filter only writes its lines.
TEST(AcadAutomation, NotAvailableOnThisSystem)
{
    const test::RestoreInstallPoints points{"AcadComName"};
    QStringList trace;
    const TInfoLogLineHook previous = InstallInfoLogLineHook([&](const QString& line) { trace << line; });
    const TCadApplicationFactory factory = InstallCadApplicationFactory({});
    const QString message = QStringLiteral("AutoCAD ist auf diesem System nicht verfügbar.");

    TCadDocument document;
    EXPECT_FALSE(AcadDrawingAlreadyOpened(QStringLiteral("/z/Plan.dwg"), document));
    EXPECT_EQ(trace.last(), QStringLiteral("function AcadDrawingAlreadyOpened, Exception: ") + message);
    trace.clear();
    {
        TMsgFilter filter(false);
        bool created = true;
        EXPECT_EQ(test::errorOf([&] { GetOrCreateAcadOleObject(filter, created, false, false); }), message);
        EXPECT_FALSE(created);
        EXPECT_TRUE(filter.IsRegistered());
    }
    EXPECT_EQ(trace, (QStringList{QStringLiteral("IOleMessageFilter.Create..."),
                                  QStringLiteral("function GetOrCreateAcadOleObject..."),
                                  QStringLiteral("IOleMessageFilter.RegisterFilter..."),
                                  QStringLiteral("Create new ACAD AutoCAD.Application"),
                                  QStringLiteral("function CreateAcadOleObject..."),
                                  QStringLiteral("IOleMessageFilter.RevokeFilter...")}));
    InstallCadApplicationFactory(factory);
    InstallInfoLogLineHook(previous);
}

class AcadPlace : public test::CadTest { };

// Empty gives acad.ini of the common files folder, a bare name is taken there, a path as it is.
TEST_F(AcadPlace, LocatesTheIniFile)
{
    EXPECT_EQ(LocateAcadIni(QString()), common() + QStringLiteral("acad.ini"));
    EXPECT_EQ(LocateAcadIni(QStringLiteral("plot.ini")), common() + QStringLiteral("plot.ini"));
    EXPECT_EQ(LocateAcadIni(QStringLiteral("cad/plot.ini")), QStringLiteral("cad/plot.ini"));
    EXPECT_EQ(LocateAcadIni(QStringLiteral("/etc/plot.ini")), QStringLiteral("/etc/plot.ini"));
}

// The stamp is the file's time; the query's post handlers do not run and are back afterwards, also
// after a failure; an edit in progress is left to its owner.
TEST_F(AcadPlace, StoreDwgFileDateStampsTheRecord)
{
    touch(dwgFile, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    int posts = 0;
    TDataSet& query = archive->QueryDoc();
    query.BeforePost = [&](TDataSet&) { ++posts; };
    query.AfterPost = [&](TDataSet&) { posts += 10; };
    StoreDwgFileDate(*archive);
    EXPECT_EQ(stored("ftiupdate").toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(bool(query.BeforePost) && bool(query.AfterPost));

    query.Close();
    EXPECT_FALSE(test::errorOf([&] { StoreDwgFileDate(*archive); }).isEmpty());
    EXPECT_TRUE(bool(query.BeforePost) && bool(query.AfterPost)) << "put back after the failure";
    query.BeforePost = nullptr;
    query.AfterPost = nullptr;
    show();

    touch(dwgFile, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    query.Edit();
    StoreDwgFileDate(*archive);
    EXPECT_EQ(query.State(), dsEdit) << "the edit of someone else is not posted";
    query.Post();
    EXPECT_EQ(stored("ftiupdate").toDateTime(), QDateTime(QDate(2024, 6, 1), QTime(12, 0)));

    QFile::remove(dwgFile);
    StoreDwgFileDate(*archive);
    EXPECT_EQ(stored("ftiupdate").toDateTime(), QDateTime(QDate(2024, 6, 1), QTime(12, 0))) << "no file, no stamp";
}

}  // namespace
}  // namespace zv
