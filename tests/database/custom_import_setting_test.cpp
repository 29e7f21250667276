/*
 * Drives TCustomImportSetting through INI files held in memory: lines go in, ReadFromIni fills a
 * setting, and its values, the lines WriteToIni leaves behind and the error log are compared with
 * the expected ones, mostly from tables of cases. Whole settings are compared as text through
 * describe(), or through summary() where only a few values matter. The fixture saves the process
 * identity and the admin flag, which all tests share, and restores them after each test. The last
 * test needs no file and checks for which computer, user and archive a setting is active.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include "database/custom_import_setting.h"
#include "foundation/files/ciphers.h"
#include "foundation/files/file_security.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

const QString kSection = QStringLiteral("Eingang");

// Every value of a setting, one "name=value" per line, so that whole states compare at once.
QStringList describe(const TCustomImportSetting& s)
{
    // The expected lists follow this order. A value that is not listed here is not compared, so a
    // new value of the setting has to be added both here and in the expectations. Default fields
    // are joined with "|" to keep them on one line.
    return {
        QStringLiteral("ShowDlg=%1").arg(s.ShowDlg()),
        QStringLiteral("Users=") + s.Users(),
        QStringLiteral("Computer=") + s.Computer(),
        QStringLiteral("Archive=") + s.Archive(),
        QStringLiteral("MacroBeforeAppend=") + s.MacroBeforeAppend(),
        QStringLiteral("MacroAfterAppend=") + s.MacroAfterAppend(),
        QStringLiteral("MacroBeforePost=") + s.MacroBeforePost(),
        QStringLiteral("MacroAfterPost=") + s.MacroAfterPost(),
        QStringLiteral("AzureApiUrl=") + s.AzureApiUrl(),
        QStringLiteral("AzureApiKey=") + s.AzureApiKey(),
        QStringLiteral("AutoCaptShowResults=%1").arg(s.AutoCaptShowResults()),
        QStringLiteral("AutoCaptureRecs=") + AutoCaptureRecognizersToString(s.AutoCaptureRecs()),
        QStringLiteral("Mode=%1").arg(int(s.StackScan.Mode)),
        QStringLiteral("PageCount=%1").arg(s.StackScan.PageCount),
        QStringLiteral("Barcode=") + s.StackScan.Barcode,
        QStringLiteral("DelBarcodePage=%1").arg(s.StackScan.DelBarcodePage),
        QStringLiteral("Macro=") + s.StackScan.Macro,
        QStringLiteral("MacroRes=") + s.StackScan.MacroRes,
        QStringLiteral("DefaultFields=") + s.DefaultFields().join(u'|'),
    };
}

// The few values that unreadable input can touch:
// "ShowDlg StackPageCount StackScan DelBarcodePage AutoCaptShowResults recognizers".
QString summary(const TCustomImportSetting& s)
{
    // arg() fills the lowest marker first, so the order of the calls is the order of the values.
    // The recognizer letters come last, and a set without recognizers leaves a trailing blank, as
    // in "1 2 0 1 0 ".
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(s.ShowDlg())
        .arg(s.StackScan.PageCount)
        .arg(int(s.StackScan.Mode))
        .arg(s.StackScan.DelBarcodePage)
        .arg(s.AutoCaptShowResults())
        .arg(AutoCaptureRecognizersToString(s.AutoCaptureRecs()));
}

class CustomImportSetting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Both values are shared by the whole process and the activation test changes them.
        // Starting with the admin flag off keeps the results independent of what ran before.
        m_savedIdentity = ProcessIdentity();
        m_savedAdmin = AdminActive;
        AdminActive = false;
    }
    // GoogleTest also calls this after a failed ASSERT in SetUp or in a test body, so the shared
    // values are put back on that path too.
    void TearDown() override
    {
        SetProcessIdentity(m_savedIdentity);
        AdminActive = m_savedAdmin;
    }

    // An import.ini in memory holding the lines, and the setting read from its section.
    std::unique_ptr<TMemIniFile> iniOf(const QStringList& lines)
    {
        // The tests put no file at this path, so the content comes from SetStrings alone. The path
        // still matters, because the expected log messages quote it.
        auto ini = std::make_unique<TMemIniFile>(fileName());
        ini->SetStrings(lines);
        return ini;
    }
    // Starts from a new setting, whose values differ from those of an empty section: the page
    // count is 0 before reading and 2 after, and the internal recognizer is on before and off
    // after.
    TCustomImportSetting read(const TCustomIniFile& ini)
    {
        TCustomImportSetting setting;
        setting.ReadFromIni(ini, kSection);
        return setting;
    }
    QString fileName() const { return m_dir.filePath(QStringLiteral("import.ini")); }

    // Its error log grows during a test, so the loops below compare the number of lines before and
    // after each case.
    test::ScriptedSeams ui;
    QTemporaryDir m_dir;
    TProcessIdentity m_savedIdentity;
    bool m_savedAdmin = false;
};

// A section of the current form: every key read, written back in place with the unknown keys,
// comments and the read-only DelBarcodePage left standing, and written in the key order into an
// empty file.
TEST_F(CustomImportSetting, EveryKeyReadAndWrittenBack)
{
    const QString storedKey = QStringLiteral("ENC:") + EncryptText(QStringLiteral("0123abcd"));
    // Scanner, Resolution and the comment line belong to no value of the setting and must survive
    // writing. The second section repeats a field key with another value: its 0 must neither reach
    // the default fields nor be changed when [Eingang] is written.
    const QStringList section = {
        QStringLiteral("[Eingang]"),
        QStringLiteral("Scanner=Fujitsu fi-7160"),
        QStringLiteral("ShowDlg=0"),
        QStringLiteral("Users=buchhaltung,\"Max Muster\""),
        QStringLiteral("Computer=SCAN-PC"),
        QStringLiteral("Archive=Rechnungen.zesl"),
        QStringLiteral("MacroBeforeAppend={Doc:Keywords=Eingang}"),
        QStringLiteral("MacroAfterAppend={Log:angelegt}"),
        QStringLiteral("MacroBeforePost={Doc:Project=Neubau}"),
        QStringLiteral("MacroAfterPost={executebeforefileoperartion}{FileCopy}"),
        QStringLiteral("StackPageCount=3"),
        QStringLiteral("StackScan=2"),
        QStringLiteral("Barcode=Code25Int,092401,300"),
        QStringLiteral("StackMacro={ImgReadBarcode:StackScanImg,1,BarType}"),
        QStringLiteral("StackMacroRes=092401"),
        QStringLiteral("Cloud.Azure.Url=https://formular.example/analyze"),
        QStringLiteral("Cloud.Azure.Key=") + storedKey,
        QStringLiteral("AutoCaptShowResults=1"),
        QStringLiteral("AutoCaptureRecognizers=IA"),
        QStringLiteral("DelBarcodePage=0"),
        QStringLiteral("Field_Betrag=12,50"),
        QStringLiteral("Field_Projekt={Macro:Projekt}"),
        QStringLiteral("; von Hand"),
        QStringLiteral("Resolution=300"),
        QStringLiteral("[Fax]"),
        QStringLiteral("Field_Betrag=0"),
    };
    auto ini = iniOf(section);
    TCustomImportSetting setting = read(*ini);
    // The key comes out in clear, without its marker, and the field keys lose their prefix. Values
    // that contain commas, quotes or nested braces are taken over whole.
    EXPECT_EQ(describe(setting), (QStringList{
                                     "ShowDlg=0",
                                     "Users=buchhaltung,\"Max Muster\"",
                                     "Computer=SCAN-PC",
                                     "Archive=Rechnungen.zesl",
                                     "MacroBeforeAppend={Doc:Keywords=Eingang}",
                                     "MacroAfterAppend={Log:angelegt}",
                                     "MacroBeforePost={Doc:Project=Neubau}",
                                     "MacroAfterPost={executebeforefileoperartion}{FileCopy}",
                                     "AzureApiUrl=https://formular.example/analyze",
                                     "AzureApiKey=0123abcd",
                                     "AutoCaptShowResults=1",
                                     "AutoCaptureRecs=IA",
                                     "Mode=2",
                                     "PageCount=3",
                                     "Barcode=Code25Int,092401,300",
                                     "DelBarcodePage=0",
                                     "Macro={ImgReadBarcode:StackScanImg,1,BarType}",
                                     "MacroRes=092401",
                                     "DefaultFields=Betrag=12,50|Projekt={Macro:Projekt}",
                                 }));

    // Writes into the file just read, so lines that are already there must keep their places,
    // apart from the field keys.
    setting.WriteToIni(*ini, kSection);
    // The field keys are written anew at the section's end.
    QStringList rewritten = section;
    const QStringList fieldKeys = {"Field_Betrag=12,50", "Field_Projekt={Macro:Projekt}"};
    // Looks for the whole line, so "Field_Betrag=0" of the other section is not hit.
    for (const QString& line : fieldKeys)
        rewritten.removeOne(line);
    // Resolution=300 is the last line of [Eingang]. The offset i puts the first field right behind
    // it and the second behind the first, so their order holds and [Fax] still follows.
    for (qsizetype i = 0; i < fieldKeys.size(); ++i)
        rewritten.insert(rewritten.indexOf("Resolution=300") + 1 + i, fieldKeys.at(i));
    EXPECT_EQ(ini->GetStrings(), rewritten);

    // An empty target shows which keys the setting writes of its own accord: neither the unknown
    // ones nor DelBarcodePage appear.
    TMemIniFile fresh{QString()};
    setting.WriteToIni(fresh, kSection);
    EXPECT_EQ(fresh.GetStrings(), (QStringList{
                                      "[Eingang]",
                                      "ShowDlg=0",
                                      "Users=buchhaltung,\"Max Muster\"",
                                      "Computer=SCAN-PC",
                                      "Archive=Rechnungen.zesl",
                                      "MacroBeforeAppend={Doc:Keywords=Eingang}",
                                      "MacroAfterAppend={Log:angelegt}",
                                      "MacroBeforePost={Doc:Project=Neubau}",
                                      "MacroAfterPost={executebeforefileoperartion}{FileCopy}",
                                      "StackPageCount=3",
                                      "StackScan=2",
                                      "Barcode=Code25Int,092401,300",
                                      "StackMacro={ImgReadBarcode:StackScanImg,1,BarType}",
                                      "StackMacroRes=092401",
                                      "Cloud.Azure.Url=https://formular.example/analyze",
                                      "Cloud.Azure.Key=" + storedKey,
                                      "AutoCaptShowResults=1",
                                      "AutoCaptureRecognizers=IA",
                                      "Field_Betrag=12,50",
                                      "Field_Projekt={Macro:Projekt}",
                                  }));
    // DelBarcodePage is only ever set by hand.
    TCustomImportSetting written = setting;
    // The fresh file has no such key, so reading it gives the default, true, where the first file
    // said 0. All other values must survive the round trip.
    written.StackScan.DelBarcodePage = true;
    EXPECT_EQ(describe(read(fresh)), describe(written));
    // Neither of the two reads nor of the two writes may report anything.
    EXPECT_TRUE(ui.errorLogLines().isEmpty());
}

// Missing and unreadable values give the defaults; letters other than I, Z and A are skipped.
TEST_F(CustomImportSetting, UnreadableValuesReadTheDefaults)
{
    // A new setting runs the internal recognizer; a section without either recognizer key none.
    EXPECT_EQ(summary(TCustomImportSetting()), QStringLiteral("1 0 0 1 0 I"));

    // "$10" is read as hexadecimal and gives 16 pages, "$0" and "0x0" are false, and -1 is true.
    // Text that is no integer, such as "1.5" or "ja", counts like a missing key and is not logged.
    // An integer outside 0 to 4 for StackScan turns splitting off and logs one line. AutoCapture=1
    // gives "IZ", but only while AutoCaptureRecognizers is missing; that key decides even when it
    // is empty.
    const struct {
        const char* name;
        QStringList keys;
        const char* expected;  // as summary() gives it
        int logLines;
    } cases[] = {
        {"no keys", {}, "1 2 0 1 0 ", 0},
        {"stored values", {"ShowDlg=0", "StackPageCount=5", "StackScan=4", "DelBarcodePage=0", "AutoCaptShowResults=1"},
         "0 5 4 0 1 ", 0},
        {"integers in any form, non-zero true",
         {"ShowDlg=0x0", "StackPageCount=$10", "DelBarcodePage=$0", "AutoCaptShowResults=-1"}, "0 16 0 0 1 ", 0},
        {"words and fractions",
         {"ShowDlg=nein", "StackPageCount=zwei", "StackScan=1.5", "DelBarcodePage=falsch", "AutoCaptShowResults=ja"},
         "1 2 0 1 0 ", 0},
        {"empty values", {"ShowDlg=", "StackPageCount=", "StackScan=", "DelBarcodePage="}, "1 2 0 1 0 ", 0},
        {"splitting mode above the range", {"StackScan=5"}, "1 2 0 1 0 ", 1},
        {"splitting mode below the range", {"StackScan=-1"}, "1 2 0 1 0 ", 1},
        {"older capture switched on", {"AutoCapture=1"}, "1 2 0 1 0 IZ", 0},
        {"older capture switched off", {"AutoCapture=0"}, "1 2 0 1 0 ", 0},
        {"older capture unreadable", {"AutoCapture=ja"}, "1 2 0 1 0 ", 0},
        {"letters in any order", {"AutoCaptureRecognizers=AZI"}, "1 2 0 1 0 IZA", 0},
        {"lower-case letters", {"AutoCaptureRecognizers=zi"}, "1 2 0 1 0 ", 0},
        {"other characters skipped", {"AutoCaptureRecognizers=I x,A?"}, "1 2 0 1 0 IA", 0},
        {"empty letters win over older capture", {"AutoCaptureRecognizers=", "AutoCapture=1"}, "1 2 0 1 0 ", 0},
    };
    for (const auto& c : cases) {
        const int logBefore = int(ui.errorLogLines().size());
        const auto ini = iniOf(QStringList{"[Eingang]"} + c.keys);
        // Recognizers come out as I, Z, A whatever their order in the file, so "AZI" gives "IZA".
        // Lower-case letters select nothing.
        EXPECT_EQ(summary(read(*ini)), QString::fromLatin1(c.expected)) << c.name;
        EXPECT_EQ(ui.errorLogLines().size() - logBefore, c.logLines) << c.name;
    }
    // Index 0 is the line of the StackScan=5 case, the first in the table that logs. With an empty
    // log, value() gives an empty string, so the check fails without an access out of range.
    EXPECT_EQ(ui.errorLogLines().value(0),
              "Der Wert 5 von \"StackScan\" im Abschnitt [Eingang] von \"" + fileName()
                  + "\" liegt außerhalb von 0 bis 4; der Stapel wird nicht getrennt.");
}

// Older profiles: the former Code 39 name, the capture macros that the recognizer set replaced,
// and AutoCapture, which is read but never written.
TEST_F(CustomImportSetting, OlderFormsBroughtUpToDate)
{
    const struct {
        const char* name;
        QStringList keys;
        const char* barcode;
        const char* beforeAppend;
        const char* beforePost;
        const char* recognizers;
    } cases[] = {
        {"older Code 39 name", {"Barcode=code39fast,092401"}, "Code39,092401", "", "", ""},
        {"only the first older name",
         {"Barcode=CODE39FAST,A,Code39Fast,B"}, "Code39,A,Code39Fast,B", "", "", ""},
        {"older name not at the start", {"Barcode=EAN13,Code39Fast,1"}, "EAN13,Code39,1", "", "", ""},
        {"older name without comma", {"Barcode=Code39Fast"}, "Code39Fast", "", "", ""},
        {"capture created by macro",
         {"MacroBeforeAppend={autocaptcreate:{source}}{Doc:X}{AUTOCAPTCREATE:{SOURCE}}", "AutoCaptureRecognizers=A"},
         "", "{Doc:X}", "", "IZA"},
        {"capture freed by macro",
         {"MacroBeforeAppend={AutoCaptDestroy}", "MacroBeforePost={Doc:Y}{AutoCaptDestroy}"}, "",
         "{AutoCaptDestroy}", "{Doc:Y}", ""},
        {"creation only counts before appending",
         {"MacroBeforePost={AutoCaptCreate:{Source}}", "AutoCapture=0"}, "", "", "{AutoCaptCreate:{Source}}", ""},
    };
    for (const auto& c : cases) {
        const auto ini = iniOf(QStringList{"[Eingang]"} + c.keys);
        const TCustomImportSetting s = read(*ini);
        EXPECT_EQ(s.StackScan.Barcode, QString::fromLatin1(c.barcode)) << c.name;
        EXPECT_EQ(s.MacroBeforeAppend(), QString::fromLatin1(c.beforeAppend)) << c.name;
        EXPECT_EQ(s.MacroBeforePost(), QString::fromLatin1(c.beforePost)) << c.name;
        EXPECT_EQ(AutoCaptureRecognizersToString(s.AutoCaptureRecs()), QString::fromLatin1(c.recognizers)) << c.name;
    }

    const auto ini = iniOf({"[Eingang]", "AutoCapture=1", "DelBarcodePage=1"});
    read(*ini).WriteToIni(*ini, kSection);
    EXPECT_EQ(ini->ReadString(kSection, "AutoCaptureRecognizers", "?"), "IZ");
    EXPECT_EQ(ini->ReadString(kSection, "AutoCapture", "?"), "1");
    TCustomImportSetting none;
    none.SetAutoCaptureRecs({});
    none.WriteToIni(*ini, kSection);
    // The default "?" tells a key stored empty from one that is missing.
    EXPECT_EQ(ini->ReadString(kSection, "AutoCaptureRecognizers", "?"), "");
    // Two writes have neither changed nor doubled this line.
    EXPECT_EQ(ini->GetStrings().filter("DelBarcodePage"), QStringList{"DelBarcodePage=1"});
}

// "Field_" keys in any case become default fields (a later key of the same name wins, an empty
// one adds nothing); writing replaces all of them and nothing else.
TEST_F(CustomImportSetting, FieldKeys)
{
    // "Fieldx" lacks the underscore and is no field key. The last two Betrag keys differ only in
    // case and make one field, which takes both the spelling and the value of the later one:
    // "betrag=2".
    const auto ini = iniOf({
        "[Eingang]",
        "FIELD_Amount=10",
        "Fieldx=1",
        "field_Project=Neubau",
        "Field_Leer=",
        "Field_BETRAG=1",
        "field_betrag=2",
        "Scanner=WIA",
    });
    TCustomImportSetting s = read(*ini);
    EXPECT_EQ(s.DefaultFields(), (QStringList{"Amount=10", "Project=Neubau", "betrag=2"}));

    // An empty value removes the field, while an unknown name adds one at the end of the list.
    s.SetDefaultFieldValue("Project", QString());
    s.SetDefaultFieldValue("Datum", "{Date}");
    s.WriteToIni(*ini, kSection);
    const QStringList lines = ini->GetStrings();
    // The pattern also catches Fieldx, to show that it kept its place before Scanner. The five
    // former field keys are gone, the empty Field_Leer among them, and the three remaining fields
    // follow at the end, with the prefix spelled "Field_" whatever it was before.
    EXPECT_EQ(lines.filter(QRegularExpression("^(Field|Scanner)", QRegularExpression::CaseInsensitiveOption)),
              (QStringList{"Fieldx=1", "Scanner=WIA", "Field_Amount=10", "Field_betrag=2", "Field_Datum={Date}"}));

    // A value the file cannot hold is refused before anything is written: the stored default
    // fields stay.
    const QStringList before = ini->GetStrings();
    // The line break would spread the value over two lines of the file.
    s.SetDefaultFieldValue("Notiz", "zwei\nZeilen");
    // A change that could be stored goes along with the one that cannot. It must not reach the
    // file either, so all values have to be checked before the first line changes.
    s.SetMacroAfterPost("{Other}");
    EXPECT_THROW(s.WriteToIni(*ini, kSection), EIniFileError);
    EXPECT_EQ(ini->GetStrings(), before);
}

// The service key is stored enciphered behind its marker; a clear key of an older file is read
// and enciphered on the next write; a key that does not decipher is reported without its value
// and kept.
TEST_F(CustomImportSetting, ServiceKeyStoredEnciphered)
{
    // The case with the clear key expects exactly this text after writing, so EncryptText has to
    // give the same result for the same input on each call.
    const QString marked = QStringLiteral("ENC:") + EncryptText(QStringLiteral("0123abcd"));
    // Well formed, but enciphered with a pass phrase other than the default one, so that reading
    // it fails at deciphering.
    const QString foreign = QStringLiteral("ENC:") + EncryptText(QStringLiteral("0123abcd"), QStringLiteral("{0D}"));
    // For the last two cases the setting shows an empty key, yet writing puts the stored text back
    // unchanged. A key that cannot be read on one occasion is thus not lost by saving the setting.
    // An empty key is written empty, without the marker.
    const struct {
        const char* name;
        QString stored;
        const char* key;
        QString written;
        int logLines;
    } cases[] = {
        {"enciphered", marked, "0123abcd", marked, 0},
        {"clear, of an older file", QStringLiteral("0123abcd"), "0123abcd", marked, 0},
        {"empty", QString(), "", QString(), 0},
        {"damaged", QStringLiteral("ENC:QUJD"), "", QStringLiteral("ENC:QUJD"), 1},
        {"under another pass phrase", foreign, "", foreign, 1},
    };
    for (const auto& c : cases) {
        const int logBefore = int(ui.errorLogLines().size());
        const auto ini = iniOf({"[Eingang]", "Cloud.Azure.Key=" + c.stored});
        const TCustomImportSetting s = read(*ini);
        EXPECT_EQ(s.AzureApiKey(), QString::fromLatin1(c.key)) << c.name;
        s.WriteToIni(*ini, kSection);
        EXPECT_EQ(ini->ReadString(kSection, "Cloud.Azure.Key", "?"), c.written) << c.name;
        // Counted after the write, so the single line of a failing case covers both steps: putting
        // the kept text back reports nothing more.
        EXPECT_EQ(ui.errorLogLines().size() - logBefore, c.logLines) << c.name;
    }
    const QStringList log = ui.errorLogLines();
    for (const QString& line : log) {
        // mid(4) drops "ENC:", leaving the enciphered part alone. Not even that may appear in the
        // log; the section, key and file name have to be enough to find the entry.
        EXPECT_FALSE(line.contains("QUJD") || line.contains(foreign.mid(4))) << line.toStdString();
        EXPECT_TRUE(line.contains("\"[Eingang] Cloud.Azure.Key\" in \"" + fileName() + "\"")) << line.toStdString();
    }

    // A new key replaces the one that did not decipher.
    const auto ini = iniOf({"[Eingang]", "Cloud.Azure.Key=ENC:QUJD"});
    TCustomImportSetting s = read(*ini);
    // Setting a key must also drop the kept text, or the write would put the old entry back.
    s.SetAzureApiKey("neu-4567");
    s.WriteToIni(*ini, kSection);
    EXPECT_EQ(ini->ReadString(kSection, "Cloud.Azure.Key", "?"), "ENC:" + EncryptText("neu-4567"));
}

// Computer, then users, then (when asked) the archive's file name decide.
TEST_F(CustomImportSetting, ShouldBeActive)
{
    // The user stays the real one of the process, because the groups are looked up on the system.
    // Only the computer name is replaced, so that the rows below can rely on SCAN-PC.
    const QString user = m_savedIdentity.WinUserName;
    ASSERT_FALSE(user.isEmpty());
    SetProcessIdentity(MakeProcessIdentity(m_savedIdentity.ProgramPath, "SCAN-PC", user, QString(),
                                           m_savedIdentity.ProgramVersionNumbers));
    const QString group = GetUserGroups().value(0);
    ASSERT_FALSE(group.isEmpty()) << "the process user belongs to no group";
    // Only the last part of this path is compared, without regard to case: "RECHNUNGEN.ZESL"
    // matches, the folder name "daten" does not.
    const QString archive = QStringLiteral("/daten/Rechnungen.zesl");

    // An empty entry restricts nothing, and all entries that are filled must match. "(Nobody)"
    // refuses even an administrator, and "(zeadmin)" depends on the admin flag alone. Names are
    // separated by commas or blanks, so one with a blank needs quotes. A given archive does not
    // match an empty opened path, unless the archive check is switched off.
    const struct {
        const char* users;  // "{user}" and "{group}" stand for the process user and one of its groups
        const char* computer;
        const char* archive;
        QString opened;
        bool checkArchive;
        bool admin;
        bool expected;
    } cases[] = {
        {"", "", "", QString(), true, false, true},
        {"(Nobody)", "", "", archive, true, false, false},
        {"(NOBODY)", "", "", archive, true, true, false},
        {"(zeadmin)", "", "", archive, true, false, false},
        {"(ZEADMIN)", "", "", archive, true, true, true},
        {"{user}", "", "", archive, true, false, true},
        {"{USER}", "", "", archive, true, false, true},
        {"Fremder {user}", "", "", archive, true, false, true},
        {"\"Max Muster\",{group}", "", "", archive, true, false, true},
        {"Fremder,\"Max Muster\"", "", "", archive, true, false, false},
        {"", "scan-pc", "", archive, true, false, true},
        {"", "ANDERER-PC", "", archive, true, false, false},
        {"(zeAdmin)", "ANDERER-PC", "", archive, true, true, false},
        {"{user}", "Scan-PC", "RECHNUNGEN.ZESL", archive, true, false, true},
        {"", "", "Andere.zesl", archive, true, false, false},
        {"", "", "Andere.zesl", archive, false, false, true},
        {"", "", "Rechnungen.zesl", QString(), true, false, false},
        {"", "", "daten", archive, true, false, false},
        {"(Nobody)", "", "Rechnungen.zesl", archive, true, false, false},
    };
    for (const auto& c : cases) {
        AdminActive = c.admin;
        // replace() heeds case here, so "{USER}" passes the first call untouched and receives the
        // name in capitals. That row shows that user names are compared without regard to case.
        const QString users = QString::fromLatin1(c.users)
                                  .replace("{user}", user)
                                  .replace("{USER}", user.toUpper())
                                  .replace("{group}", group);
        TCustomImportSetting setting;
        setting.SetUsers(users);
        setting.SetComputer(c.computer);
        setting.SetArchive(c.archive);
        const std::string label = users.toStdString() + " | " + c.computer + " | " + c.archive;
        // The static function and the member are given the same values and must agree in each row.
        EXPECT_EQ(TCustomImportSetting::ShouldBeActive(users, c.computer, c.archive, c.opened, c.checkArchive),
                  c.expected)
            << label;
        EXPECT_EQ(setting.IsActive(c.opened, c.checkArchive), c.expected) << label;
    }
}

}  // namespace
}  // namespace zv
