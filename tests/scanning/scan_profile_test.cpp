/*
 * Checks how TScanProfile reads a section of an INI file, writes it back, renames it and copies
 * it, and how it picks the time for text recognition and refuses the ScanSnap examples. Most tests
 * write a small file with writeIni(), build a profile from it, call one operation and then look at
 * the raw lines or at a second profile read from the same file. describe() turns a profile into a
 * map of strings, so that whole profiles can be compared and a failure names the value that
 * differs. The fixture gives each test its own folder and configuration and puts back the
 * process-wide state afterwards.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QMap>
#include <QTemporaryDir>

#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "scanning/scanners/scan_profile.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

const QString kName = QStringLiteral("Scan");

// The casts make a bool print as 0 or 1: flag(2, true) gives "2/1", and flag(false, true) gives
// "0/1", a switch that is off but held.
QString flag(int value, bool held)
{
    return QStringLiteral("%1/%2").arg(int(value)).arg(int(held));
}

// Every scanner-side value of a profile by name; a pair "value/flag" where the profile records
// whether it holds the value.
QMap<QString, QString> describe(const TScanProfile& p)
{
    const TScannerSettings& s = p.ScanSettings;
    const TRect& f = s.ImageFrameMM;
    // arg() formats without the default locale unless the place marker has an L, so a resolution
    // of 300.5 reads "300.5" here even while a test runs with German number formats.
    return {
        {"SourceName", p.SourceName},
        {"ShowProgress", QString::number(p.ShowProgress)},
        {"ExecuteOCR", QString::number(p.ExecuteOCR)},
        {"ImageFormat", p.ImageFormat},
        {"ScanSnapFormat", QString::number(p.ScanSnapFormat)},
        {"MenuImageIndex", QString::number(p.MenuImageIndex)},
        {"Hint", p.Hint},
        {"ShortCut", p.ShortCut},
        {"ProtectPDF", QString::number(p.ProtectPDF)},
        {"CorrectSkew", QString::number(p.CorrectSkew)},
        {"ConvertToBW", QString::number(p.ConvertToBW)},
        {"AutoCut", QStringLiteral("%1,%2").arg(p.AutoCut.x()).arg(p.AutoCut.y())},
        {"Resolution", QStringLiteral("%1,%2/%3").arg(s.XRes).arg(s.YRes).arg(int(s.SetResolution))},
        {"ResolutionFS", QString::number(s.ResolutionFS)},
        {"Frame", QStringLiteral("%1,%2,%3,%4").arg(f.Left).arg(f.Top).arg(f.Right).arg(f.Bottom)},
        {"ImageFrameFS", QString::number(s.ImageFrameFS)},
        {"PixelType", flag(s.PixelTypeInt, s.CanSetPixelType)},
        {"FeederEnabled", flag(s.FeederEnabled, s.CanSetFeederEnabled)},
        {"AutoFeed", flag(s.AutoFeed, s.CanSetAutoFeed)},
        {"Duplex", flag(s.Duplex, s.CanSetDuplex)},
        {"AutoRotate", QString::number(s.AutoRotate)},
        {"ContinueScan", QString::number(s.ContinueScan)},
        {"TransferMode", QString::number(s.TransferMode)},
        {"ShowUI", flag(p.ShowUI, s.CanScanWithoutUI)},
        {"Barcode", p.StackScan.Barcode},
        {"Recognizers", AutoCaptureRecognizersToString(p.AutoCaptureRecs())},
    };
}

// GoogleTest builds a new fixture for each test, so no file or setting passes from one test to the
// next. Only the configuration pointer and the default locale outlive the object, hence the work
// in SetUp() and TearDown().
class ScanProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Keeps the pointer that was set before, since m_config lives only as long as the fixture.
        m_previousConfig = SetConfiguration(&m_config);
        m_previousLocale = QLocale();
    }
    void TearDown() override
    {
        // Runs before the members are destroyed, so the global pointer never outlasts m_config.
        SetConfiguration(m_previousConfig);
        QLocale::setDefault(m_previousLocale);
    }

    // Only the path; the file does not exist until writeIni() is called.
    QString iniName() const { return m_dir.filePath(QStringLiteral("scan.ini")); }
    void writeIni(const QStringList& lines) { test::writeBytes(iniName(), (lines.join("\r\n") + "\r\n").toUtf8()); }
    QStringList iniLines() const
    {
        // Drops a byte order mark, which would otherwise stick to the first line and spoil
        // comparisons by index. Blank lines go too, so the positions tested below count only lines
        // with content.
        return QString::fromUtf8(test::readBytes(iniName())).remove(QChar(0xFEFF)).split("\r\n", Qt::SkipEmptyParts);
    }

    // Takes the place of the user: a test queues answers here, then reads the dialogs shown and
    // the error lines logged.
    test::ScriptedSeams ui;
    // The active configuration during a test; tests change its fields directly.
    TConfiguration m_config;
    QTemporaryDir m_dir;

private:
    TConfiguration* m_previousConfig = nullptr;
    QLocale m_previousLocale;
};

// One row of the reading test. `expected` may name just a few values, under the names that
// describe() uses.
struct ReadCase {
    const char* name;
    QStringList lines;                 // the section's lines below its header
    QMap<QString, QString> expected;   // the values that matter for the case
};

// The defaults, the values read from empty or -1 values and the older forms.
TEST_F(ScanProfileTest, ReadsKeysWithTheirDefaultsAndDerivedFlags)
{
    // The part after the slash tells a stored value from a default. Without a key the feeder reads
    // "1/0", on but not held; FeederEnabled=0 gives "0/1". PixelType=-1 stays -1 and is not held,
    // whereas 0 is a real value and gives "0/1". A horizontal resolution of 0 leaves the
    // resolution unset even with 300 beside it, and TransferMode=7 falls back to 1. BarcodeEndText
    // fills in for an empty Barcode only with StackScan=2.
    const ReadCase cases[] = {
        {"only the source",
         {"SourceName=test:0"},
         {{"ShowProgress", "1"},    {"ExecuteOCR", "1"},          {"ImageFormat", ".jpg"},
          {"ResolutionFS", "99"},   {"Frame", "-1,-1,-1,-1"},     {"AutoCut", "-1,-1"},
          {"PixelType", "0/0"},     {"FeederEnabled", "1/0"},     {"AutoFeed", "1/0"},
          {"Duplex", "0/0"},        {"AutoRotate", "1"},          {"TransferMode", "1"},
          {"Resolution", "-1,-1/0"}, {"ShowUI", "0/0"},           {"MenuImageIndex", "-1"},
          {"ScanSnapFormat", "1"},  {"ImageFrameFS", "0"},        {"ContinueScan", "0"}}},
        {"pixel type -1", {"PixelType=-1"}, {{"PixelType", "-1/0"}}},
        {"pixel type 0", {"PixelType=0"}, {{"PixelType", "0/1"}}},
        {"pixel type not a number", {"PixelType=grau"}, {{"PixelType", "0/0"}}},
        {"empty feeder value", {"FeederEnabled="}, {{"FeederEnabled", "1/0"}}},
        {"switches held", {"FeederEnabled=0", "AutoFeed=0", "Duplex=1"},
         {{"FeederEnabled", "0/1"}, {"AutoFeed", "0/1"}, {"Duplex", "1/1"}}},
        {"rotation 2", {"Rotation=2"}, {{"AutoRotate", "0"}}},
        {"resolution 0", {"ResolutionX=0", "ResolutionY=300"}, {{"Resolution", "0,300/0"}}},
        {"resolution set", {"ResolutionX=300", "ResolutionY=300"}, {{"Resolution", "300,300/1"}}},
        {"user interface switched off", {"ShowUserInterface=0"}, {{"ShowUI", "0/1"}}},
        {"transfer mode out of range", {"TransferMode=7"}, {{"TransferMode", "1"}}},
        {"transfer mode memory", {"TransferMode=2"}, {{"TransferMode", "2"}}},
        {"frame", {"ImgFrameLeftMM=0", "ImgFrameTopMM=5", "ImgFrameRightMM=210", "ImgFrameBottomMM=297"},
         {{"Frame", "0,5,210,297"}}},
        {"older barcode profile", {"StackScan=2", "Barcode=", "BarcodeEndText=ENDE"}, {{"Barcode", "Code39,ENDE"}}},
        {"barcode profile with a barcode", {"StackScan=2", "Barcode=EAN13,4711", "BarcodeEndText=ENDE"},
         {{"Barcode", "EAN13,4711"}}},
        {"separator text outside barcode mode", {"StackScan=1", "BarcodeEndText=ENDE"}, {{"Barcode", ""}}},
        {"invoice data never from scans", {"AutoCaptureRecognizers=IZA"}, {{"Recognizers", "IA"}}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The section in front holds PixelType=2, so a reader that strays out of its own section
        // fails the cases that expect "0/0".
        writeIni(QStringList{"[Anderes]", "PixelType=2", "[" + kName + "]"} + c.lines);
        const QMap<QString, QString> read = describe(TScanProfile(iniName(), kName));
        // Goes through the expected values only. Names must match those in describe(), as value()
        // returns an empty string for an unknown key.
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(read.value(it.key()), it.value()) << it.key().toStdString();
    }
}

// An absent file and a file without the section must give the same result, with no error and
// nothing taken from the neighbouring section.
TEST_F(ScanProfileTest, MissingFileOrSectionGivesTheDefaults)
{
    const auto defaults = describe(TScanProfile(m_dir.filePath(QStringLiteral("fehlt.ini")), kName));
    writeIni({"[Anderes]", "SourceName=test:1"});
    EXPECT_EQ(describe(TScanProfile(iniName(), kName)), defaults);
    EXPECT_EQ(defaults.value("SourceName"), "");
    EXPECT_EQ(defaults.value("Frame"), "-1,-1,-1,-1");
}

// Every value survives a write and a new read; the resolution is written in the user's number
// format, and the file keeps a backup of its former content.
TEST_F(ScanProfileTest, UpdateIniRoundTripsEveryValue)
{
    // German uses a decimal comma, which makes the number format visible in the file: 300.5 is
    // stored as "300,5". TearDown() restores the former locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // "Eigenes" is a key the profile does not know; writing must leave it alone.
    writeIni({"[" + kName + "]", "Eigenes=bleibt"});
    const QByteArray before = test::readBytes(iniName());

    TScanProfile p(iniName(), kName);
    p.SourceName = "Canon LiDE";
    p.Hint = "Rechnungen";
    p.ShortCut = "Umsch+Strg+D";
    p.MenuImageIndex = 95;
    p.ShowUI = true;
    p.ShowProgress = false;
    p.ImageFormat = ".tif";
    p.ScanSnapFormat = 2;
    p.ProtectPDF = true;
    p.CorrectSkew = 2;
    p.ConvertToBW = true;
    p.ExecuteOCR = false;
    p.AutoCut = {2480, 3508};
    // A reference, so the assignments below change the profile itself.
    TScannerSettings& s = p.ScanSettings;
    s.XRes = 300.5;
    s.YRes = 150;
    s.ResolutionFS = 3;
    s.ImageFrameMM = {0, 5, 210, 297};
    s.ImageFrameFS = 4;
    s.PixelTypeInt = 2;
    s.CanSetPixelType = true;
    s.FeederEnabled = false;
    s.CanSetFeederEnabled = true;
    s.AutoFeed = false;
    s.CanSetAutoFeed = true;
    s.Duplex = true;
    s.CanSetDuplex = true;
    s.AutoRotate = false;
    s.ContinueScan = true;
    s.TransferMode = sctmMemory;
    p.UpdateIni(QString(), false);

    // The backup is compared byte for byte with the content from before the update.
    EXPECT_EQ(test::readBytes(m_dir.filePath(QStringLiteral("scan.~ini"))), before);
    EXPECT_TRUE(iniLines().contains("ResolutionX=300,5"));
    EXPECT_TRUE(iniLines().contains("Eigenes=bleibt"));
    TScanProfile again(iniName(), kName);
    auto expected = describe(p);
    // Neither flag was set on p, because both are derived on reading: the resolution counts as set
    // once 300.5 and 150 are in the file, and CanScanWithoutUI follows from ShowUserInterface
    // having a value.
    expected["Resolution"] = "300.5,150/1";
    expected["ShowUI"] = "1/1";
    EXPECT_EQ(describe(again), expected);
}

// The four switches a profile may leave to the device: written with their value when held or
// when every option is stored, else as -1 or an empty value, in the order of the key table.
TEST_F(ScanProfileTest, UpdateIniWritesUnheldSwitchesInTheirEmptyForm)
{
    // `expected` has a fixed order, PixelType, FeederEnabled, AutoFeed, Duplex, and the checks
    // below pick its entries by index.
    struct Case {
        bool held;
        bool storeAll;
        QStringList expected;
    };
    const Case cases[] = {
        {false, false, {"PixelType=-1", "FeederEnabled=", "AutoFeed=", "Duplex="}},
        {false, true, {"PixelType=2", "FeederEnabled=0", "AutoFeed=1", "Duplex=1"}},
        {true, false, {"PixelType=2", "FeederEnabled=0", "AutoFeed=1", "Duplex=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held << c.storeAll);
        // Only FeederEnabled exists beforehand, which separates a key rewritten in place from keys
        // that are added.
        writeIni({"[" + kName + "]", "FeederEnabled="});
        TScanProfile p(iniName(), kName);
        p.ScanSettings.PixelTypeInt = 2;
        p.ScanSettings.FeederEnabled = false;
        p.ScanSettings.AutoFeed = true;
        p.ScanSettings.Duplex = true;
        // All four flags get the same value, so each row tests them together.
        p.ScanSettings.CanSetPixelType = p.ScanSettings.CanSetFeederEnabled = p.ScanSettings.CanSetAutoFeed =
            p.ScanSettings.CanSetDuplex = c.held;
        p.UpdateIni(QString(), c.storeAll);

        const QStringList lines = iniLines();
        const qsizetype first = lines.indexOf("MenuImageIndex=-1");
        // indexOf() gives -1 for a missing line, and the slice below would then start in the wrong
        // place, so the test stops here.
        ASSERT_GE(first, 0);
        // The existing FeederEnabled key keeps its place; the others follow the table's order.
        QStringList own = lines.mid(first);
        // Compares everything from MenuImageIndex to the end of the file, so an extra, missing or
        // misplaced key fails. FeederEnabled is absent from this list on purpose.
        EXPECT_EQ(own, (QStringList{"MenuImageIndex=-1", "Hint=", "ShortCut=", "SourceName=", "ProtectDoc=0",
                                    "ShowUserInterface=0", "ShowProgressbar=1", "ImageFormat=.jpg",
                                    "ScanSnapFormat=1", "CorrectSkew=0", "ConvertToBW=0", "ExecuteOCR=1",
                                    "FrameXp=-1", "FrameYp=-1", "ResolutionX=-1", "ResolutionY=-1",
                                    "ResolutionFS=99", "ImgFrameLeftMM=-1", "ImgFrameTopMM=-1",
                                    "ImgFrameRightMM=-1", "ImgFrameBottomMM=-1", "ImgFrameFS=0", c.expected[0]} +
                        QStringList{c.expected[2], c.expected[3], "Rotation=1", "ContinueScan=0",
                                    "TransferMode=1"}));
        // With storeAll, for example, "FeederEnabled=" has become "FeederEnabled=0" but still
        // stands above MenuImageIndex.
        EXPECT_TRUE(lines.mid(0, first).contains(c.expected[1]));
    }
}

// Renaming A to B when B exists: the old B goes, A's keys (also unknown ones) stand under the
// header of B at A's former place.
TEST_F(ScanProfileTest, RenameReplacesTheHeaderInPlace)
{
    // The header is "[a]" while the profile is opened as "A", so section names must match without
    // regard to case. The old B stands after it, with a further section behind to show where the
    // removal ends.
    writeIni({"; Scan-Profile", "[Erster]", "SourceName=x", "[a]", "SourceName=test:0", "Eigenes=1", "[B]",
              "SourceName=alt", "[Letzter]", "Hint=z"});
    TScanProfile p(iniName(), "A");
    p.UpdateIni("B", false);

    EXPECT_EQ(p.ProfileName(), "B");
    const QStringList lines = iniLines();
    // Six lines only: the keys that UpdateIni adds follow after "Eigenes" and do not matter here.
    EXPECT_EQ(lines.mid(0, 6), (QStringList{"; Scan-Profile", "[Erster]", "SourceName=x", "[B]",
                                             "SourceName=test:0", "Eigenes=1"}));
    EXPECT_FALSE(lines.contains("SourceName=alt"));
    EXPECT_EQ(lines.count("[B]"), 1);
    EXPECT_FALSE(TMemIniFile(iniName()).SectionExists("a"));
    // Removing the old B must stop at the next header.
    EXPECT_EQ(lines.mid(lines.indexOf("[Letzter]")), (QStringList{"[Letzter]", "Hint=z"}));
}

// The old header is found in every spelling the file reader takes for the profile's name.
TEST_F(ScanProfileTest, RenameFindsTheHeaderAsTheFileIsRead)
{
    // Blanks inside the brackets, blanks and a tab around them, and a lower-case name. If the
    // rename missed one of these, the old section would stay beside a new [B].
    for (const QString header : {"[ A ]", "  [a]\t", "[A ]"}) {
        SCOPED_TRACE(header.toStdString());
        writeIni({"[Erster]", header, "Eigenes=1", "[Letzter]"});
        TScanProfile p(iniName(), "A");
        p.UpdateIni("B", false);
        const QStringList lines = iniLines();
        EXPECT_EQ(lines.mid(0, 3), (QStringList{"[Erster]", "[B]", "Eigenes=1"}));
        EXPECT_EQ(lines.count("[B]"), 1);
        EXPECT_FALSE(TMemIniFile(iniName()).SectionExists("A"));
    }
}

// A value the file refuses leaves the profile's name and the file as they were.
TEST_F(ScanProfileTest, RefusedRenameKeepsTheName)
{
    writeIni({"[A]", "Hint=alt"});
    const QStringList before = iniLines();
    TScanProfile p(iniName(), "A");
    // An INI value ends with its line, so text with a line break cannot be stored and the write
    // throws. The new name may therefore be taken over only once writing has succeeded.
    p.Hint = "zwei\nZeilen";
    EXPECT_THROW(p.UpdateIni("B", false), EIniFileError);
    EXPECT_EQ(p.ProfileName(), "A");
    EXPECT_EQ(iniLines(), before);
}

// With no section to rename, the values are written straight under the new name, and the old name
// must not appear in the file.
TEST_F(ScanProfileTest, RenameWithoutAnOldSectionTakesTheNewName)
{
    writeIni({"[Anderes]", "Hint=z"});
    TScanProfile p(iniName(), "Neu");
    p.SourceName = "test:1";
    p.UpdateIni("Umbenannt", false);
    EXPECT_EQ(p.ProfileName(), "Umbenannt");
    EXPECT_EQ(TScanProfile(iniName(), "Umbenannt").SourceName, "test:1");
    EXPECT_FALSE(TScanProfile::ExistsInINI(iniName(), "Neu"));
}

// Copies get free names and lose their shortcut; the copied profile stays as it is.
TEST_F(ScanProfileTest, DuplicateCopiesUnderFreeNamesWithoutShortCut)
{
    writeIni({"[" + kName + "]", "SourceName=test:0", "ShortCut=Strg+H", "Eigenes=1"});
    const TScanProfile p(iniName(), kName);
    EXPECT_EQ(p.Duplicate(), "Kopie von Scan");
    // The first copy has taken the plain name, so the second gets a number, starting at 2.
    EXPECT_EQ(p.Duplicate(), "Kopie (2) von Scan");
    EXPECT_EQ(p.ProfileName(), kName);

    const TMemIniFile ini(iniName());
    for (const QString copy : {"Kopie von Scan", "Kopie (2) von Scan"}) {
        // Compares the full section: the unknown key is copied as well, the order is kept, and
        // ShortCut is gone.
        EXPECT_EQ(ini.ReadSectionValues(copy), (QStringList{"SourceName=test:0", "Eigenes=1"}));
    }
    EXPECT_EQ(ini.ReadString(kName, "ShortCut", ""), "Strg+H");
    // The new name is built from the third argument, not from the section copied. With no key
    // given as the last argument, ShortCut is copied along, unlike in Duplicate().
    EXPECT_EQ(CopyIniSection(iniName(), kName, "Vorlage", QString()), "Kopie von Vorlage");
    EXPECT_EQ(TMemIniFile(iniName()).ReadString("Kopie von Vorlage", "ShortCut", ""), "Strg+H");
}

// The lookup ignores case, so "scan" finds [Scan], and a missing file counts as "not there"
// instead of raising an error.
TEST_F(ScanProfileTest, ExistsInIni)
{
    writeIni({"[" + kName + "]", "SourceName=test:0"});
    EXPECT_TRUE(TScanProfile::ExistsInINI(iniName(), "scan"));
    EXPECT_FALSE(TScanProfile::ExistsInINI(iniName(), "Anderes"));
    EXPECT_FALSE(TScanProfile::ExistsInINI(iniName(), ""));
    EXPECT_FALSE(TScanProfile::ExistsInINI(m_dir.filePath("fehlt.ini"), kName));
}

TEST_F(ScanProfileTest, OcrExecuteTimeFollowsRecognizersAndHourCode)
{
    struct Case {
        bool executeOCR;
        TAutoCaptureRecognizers recognizers;
        quint8 hourCode;
        TOcrExecuteTimeMode mode;
        int hour;  // -1: now
    };
    // ExecuteOCR off gives oetmNone whatever the hour code says. acrInternal forces oetmDirect
    // even with code 7, while acrAzure leaves the code in charge. Codes 0, 7 and 23 give a system
    // task at that hour, with 0 and 23 as the limits; 254 gives a system task now, and 255 runs
    // directly. Code 100 also runs directly, but is logged as invalid.
    const Case cases[] = {
        {true, {acrAzure}, 7, oetmSysTask, 7},   {true, {}, 0, oetmSysTask, 0},
        {true, {}, 23, oetmSysTask, 23},         {true, {acrInternal}, 7, oetmDirect, -1},
        {false, {acrInternal}, 7, oetmNone, -1}, {true, {}, 254, oetmSysTask, -1},
        {true, {}, 255, oetmDirect, -1},         {true, {}, 100, oetmDirect, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.executeOCR << " " << int(c.hourCode));
        // The file does not exist, so the profile starts from defaults and only the fields set
        // below vary.
        TScanProfile p(m_dir.filePath("fehlt.ini"), kName);
        p.ExecuteOCR = c.executeOCR;
        p.SetAutoCaptureRecs(c.recognizers);
        m_config.OcrExecuteTime = c.hourCode;
        // Taken before the call, so that a result meaning "now" can be bracketed between two clock
        // readings.
        const QDateTime before = QDateTime::currentDateTime();
        QDateTime at;
        EXPECT_EQ(p.GetOcrExecuteTime(at), c.mode);
        EXPECT_EQ(p.GetOcrExecuteTime(), c.mode);
        if (c.hour >= 0) {
            // The date is today's even if the hour has already passed.
            EXPECT_EQ(at, QDateTime(QDate::currentDate(), QTime(c.hour, 0)));
        } else {
            EXPECT_GE(at, before);
            EXPECT_LE(at, QDateTime::currentDateTime());
        }
    }
    // Code 100 was asked for twice, with and without the time.
    const QString invalid = "TScanProfile.GetOcrExecuteTime: invalid Cfg.OcrExecuteTime";
    // The whole log is compared, so the valid codes, 254 and 255 among them, must not log
    // anything.
    EXPECT_EQ(ui.errorLogLines(), (QStringList{invalid, invalid}));
}

TEST_F(ScanProfileTest, ScanSnapExamplesNeedTheMissingScanSnapSoftware)
{
    // A registry without ScanSnap Manager's entry.
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", m_dir.filePath("config")};
    // The system-wide folders are redirected as well as the user's, so an entry installed on the
    // test machine cannot be found.
    test::ScopedEnv configDirs{"XDG_CONFIG_DIRS", m_dir.filePath("etc")};
    const QString warning = "Die Beispiel-Scanprofile werden nicht hinzugefügt, weil die Treibersoftware "
                            "\"ScanSnap\" noch nicht installiert ist.";
    for (const QString url : {"", "https://hilfe.example/scansnap"}) {
        SCOPED_TRACE(url.toStdString());
        m_config.MakerScanSnapArticleUrl = url;
        // The answer has to be queued before the call, which shows the dialog and needs the reply
        // at once.
        ui.answer(mrOk);
        EXPECT_FALSE(TScanProfile::AddDefaultScanSnapProfiles(true));
        // The list grows with each pass of the loop; the last entry belongs to this call.
        const TaskDialogRequest& dlg = ui.dialogs().back();
        EXPECT_EQ(dlg.title, "Scan-Profil");
        // The link sentence is added only when an address is configured; otherwise the warning
        // stands alone.
        EXPECT_EQ(dlg.text, url.isEmpty() ? warning
                                          : warning + " Siehe auch <a href=\"" + url +
                                                "\">Artikel im Hotline-Blog</a>");
        EXPECT_EQ(dlg.type, TMsgDlgType::mtWarning);
        EXPECT_EQ(dlg.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}));
        EXPECT_EQ(dlg.helpContext, 11506);
    }
}

}  // namespace
}  // namespace zv
