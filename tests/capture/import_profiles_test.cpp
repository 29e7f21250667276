#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QStringList>

#include "capture/import/import_profiles.h"
#include "database/module_hooks.h"
#include "database/module_links.h"
#include "foundation/ansi_codec.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/ini_file.h"
#include "tests/capture/capture_support.h"
#include "tests/foundation/ini_test_util.h"

namespace zv {
namespace {

const QString kScan = QStringLiteral("Scan");

// The values that reading decides, in one line: mode, file operation, source type, filter
// mode, fields from grouping, the folders, the folder texts and the masks.
QString describe(const TImportProfile& p)
{
    return QStringLiteral("mode=%1 op=%2 src=%3 fm=%4 grp=%5 paths=%6 macro=%7 masks=%8")
        .arg(int(p.Mode()))
        .arg(int(p.ImpFileMove()))
        .arg(int(p.ImportSourceType()))
        .arg(int(p.FilterMode()))
        .arg(int(p.FieldsFromGrouping()))
        .arg(p.PathList().join(u'|'), p.PathListMacro().join(u'|'), p.FilterDefs().join(u'|'));
}

// The keys of a new profile section, in the order they are written, with the values of a
// profile that was read from them unchanged.
QStringList sectionLines(const QString& header, const QString& caption, const QStringList& fields,
                         const QStringList& tail)
{
    QStringList lines{header,
                      QStringLiteral("ShowDlg=1"),
                      QStringLiteral("Users="),
                      QStringLiteral("Computer="),
                      QStringLiteral("Archive="),
                      QStringLiteral("MacroBeforeAppend="),
                      QStringLiteral("MacroAfterAppend="),
                      QStringLiteral("MacroBeforePost="),
                      QStringLiteral("MacroAfterPost="),
                      QStringLiteral("StackPageCount=0"),
                      QStringLiteral("StackScan=0"),
                      QStringLiteral("Barcode="),
                      QStringLiteral("StackMacro="),
                      QStringLiteral("StackMacroRes="),
                      QStringLiteral("Cloud.Azure.Url="),
                      QStringLiteral("Cloud.Azure.Key="),
                      QStringLiteral("AutoCaptShowResults=0"),
                      QStringLiteral("AutoCaptureRecognizers=IZ")};
    lines += fields;
    lines += {QStringLiteral("DialogCaption=") + caption, QStringLiteral("HelpContext=1000"),
              QStringLiteral("OnlyNewFiles=1"), QStringLiteral("OnlyOwnerFiles=0"), QStringLiteral("SourceType=0")};
    lines += tail;
    return lines;
}

const QStringList kStandardSection =
    sectionLines(QStringLiteral("[[Standard]]"), QStringLiteral("Dokumentdatei importieren"),
                 {QStringLiteral("Field_Name={Source:Name}"), QStringLiteral("Field_Project={SearchField:*ProjectNavigator}")},
                 {QStringLiteral("Mode=1"), QStringLiteral("FileOperation=0"), QStringLiteral("FieldsFromGrouping=0"),
                  QStringLiteral("FilterMode=0")});
const QStringList kEMailSection =
    sectionLines(QStringLiteral("[[E-Mail]]"), QStringLiteral("Eingefügte E-Mail importieren"),
                 {QStringLiteral("Field_project={SearchField:*ProjectNavigator}")},
                 {QStringLiteral("Mode=1"), QStringLiteral("FileOperation=1"), QStringLiteral("FieldsFromGrouping=0"),
                  QStringLiteral("FilterMode=0")});

class ImportProfilesTest : public test::CaptureTest {
protected:
    // Writes import.ini from sections of lines, one blank line between them.
    void writeImportIni(const QList<QStringList>& sections)
    {
        QStringList lines;
        for (const QStringList& section : sections)
            lines += (lines.isEmpty() ? QStringList() : QStringList{QString()}) + section;
        test::writeBytes(importIni(), iniBytes(lines));
    }
    QByteArray importIniBytes() const { return test::readBytes(importIni()); }
};

// A common files folder without import.ini gets the standard and the e-mail profile, written in
// this order and in the key order of a new profile.
TEST_F(ImportProfilesTest, MissingFileGetsStandardThenEMailWritten)
{
    const TImportProfiles profiles;
    ASSERT_EQ(profiles.Count(), 2);
    EXPECT_EQ(profiles.StandardItem(), &profiles.Items(0));
    EXPECT_EQ(profiles.EMailItem(), &profiles.Items(1));
    EXPECT_FALSE(profiles.Modified());
    EXPECT_EQ(importIniBytes(), "\xEF\xBB\xBF" + iniBytes(kStandardSection + QStringList{QString()} + kEMailSection));
    // Built-in profiles that are missing join an existing list: the standard one at the end, the
    // e-mail one at the second place.
    writeImportIni({{QStringLiteral("[A]"), QStringLiteral("Mode=1")}, {QStringLiteral("[B]"), QStringLiteral("Mode=1")}});
    TImportProfiles reread;
    QStringList names;
    for (int i = 0; i < reread.Count(); ++i)
        names << reread.Items(i).Name();
    EXPECT_EQ(names, (QStringList{"A", "[E-Mail]", "B", "[Standard]"}));
    // The full rewrite puts the built-in profiles first, the others in list order.
    reread.UpdateINI();
    EXPECT_EQ(TMemIniFile(importIni()).ReadSections(), (QStringList{"[Standard]", "[E-Mail]", "A", "B"}));
}

// A built-in profile that cannot be written still joins the list, and so does the other one.
TEST_F(ImportProfilesTest, BuiltInsJoinTheListWhenTheyCannotBeWritten)
{
    TImportProfiles profiles;
    writeImportIni({{QStringLiteral("[A]"), QStringLiteral("Mode=1")}});
    ui.allowUnscripted();  // the backup copy's failure is shown
    const QByteArray folder = QFile::encodeName(config.CommonFilesPath);
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(importIni()).constData(), 0444), 0);
    test::runWithFilePermissions([&] { EXPECT_THROW(profiles.Reload(), EIniFileError); });
    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    QStringList names;
    for (int i = 0; i < profiles.Count(); ++i)
        names << profiles.Items(i).Name();
    EXPECT_EQ(names, (QStringList{"A", "[E-Mail]", "[Standard]"}));
    EXPECT_EQ(profiles.StandardItem(), &profiles.Items(2));
    EXPECT_EQ(profiles.EMailItem(), &profiles.Items(1));
}

// An import.ini that exists but cannot be read raises, naming the file, and the list keeps its
// profiles, so that a later full rewrite loses none.
TEST_F(ImportProfilesTest, UnreadableFileRaisesAndKeepsTheList)
{
    writeImportIni({kStandardSection, kEMailSection, {QStringLiteral("[Scan]"), QStringLiteral("Mode=1")}});
    TImportProfiles profiles;
    const QByteArray file = QFile::encodeName(importIni());
    ASSERT_EQ(::chmod(file.constData(), 0), 0);
    test::runWithFilePermissions([&] {
        try {
            profiles.Reload();
            ADD_FAILURE() << "Reload read an unreadable file";
        } catch (const EIniFileError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.").arg(importIni()));
        }
        EXPECT_THROW(TImportProfiles(), EIniFileError);
    });
    ASSERT_EQ(::chmod(file.constData(), 0644), 0);
    EXPECT_EQ(profiles.Count(), 3);
    profiles.UpdateINI();
    EXPECT_EQ(TMemIniFile(importIni()).ReadSections(), (QStringList{"[Standard]", "[E-Mail]", "Scan"}));
}

// The full rewrite writes the default field values held in memory: one removed there is gone
// from the file, the others stay.
TEST_F(ImportProfilesTest, FullRewriteLeavesOutARemovedDefaultField)
{
    writeImportIni({kStandardSection, kEMailSection,
                    {QStringLiteral("[Scan]"), QStringLiteral("Mode=1"), QStringLiteral("Field_Ort=Bonn"),
                     QStringLiteral("Field_Betrag=1")}});
    TImportProfiles profiles;
    profiles.Items(2).SetDefaultFieldValue(QStringLiteral("Ort"), QString());
    profiles.UpdateINI();
    const TMemIniFile ini(importIni());
    EXPECT_FALSE(ini.ValueExists(kScan, QStringLiteral("Field_Ort")));
    EXPECT_EQ(ini.ReadString(kScan, QStringLiteral("Field_Betrag"), {}), QStringLiteral("1"));
}

// Reading a section: the defaults of the file against those of a new profile, the modes that
// force a file operation, the masks that decide the filter mode, folders in file order.
TEST_F(ImportProfilesTest, ReadingASection)
{
    const TMacroLineExpander expander = InstallMacroLineExpander([](const QString& line) {
        return QString(line).replace(QLatin1String("{Ordner}"), QLatin1String("/srv/scan")).remove(QLatin1String("{Leer}"));
    });
    struct Case {
        QStringList lines;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "mode=0 op=0 src=0 fm=0 grp=0 paths= macro= masks="},
        {{"Mode=2", "FileOperation=0"}, "mode=2 op=1 src=0 fm=0 grp=0 paths= macro= masks="},
        {{"SourceType=1", "Mode=1", "FileOperation=1"}, "mode=1 op=0 src=1 fm=0 grp=0 paths= macro= masks="},
        {{"SourceType=1", "Mode=2"}, "mode=2 op=0 src=1 fm=0 grp=0 paths= macro= masks="},
        {{"Mode=1", "FilterMode=2"}, "mode=1 op=0 src=0 fm=0 grp=0 paths= macro= masks="},
        {{"Mode=1", "FilterMode=2", "Filter_4=*.PDF", "filter_1=Scan??.tif"},
         "mode=1 op=0 src=0 fm=2 grp=0 paths= macro= masks=*.pdf|scan??.tif"},
        {{"Mode=1", "FieldsFromGrouping=1"}, "mode=1 op=0 src=0 fm=0 grp=0 paths= macro= masks="},
        {{"Mode=3", "FieldsFromGrouping=1"}, "mode=3 op=0 src=0 fm=0 grp=1 paths= macro= masks="},
        {{"Mode=1", "path_9=/srv/b", "Path_1=/srv/a/", "Path_2=", "Path_3=/"},
         "mode=1 op=0 src=0 fm=0 grp=0 paths=/srv/b/|/srv/a/ macro= masks="},
        {{"Mode=zwei", "SourceType=9", "FileOperation=x", "FilterMode=-1", "Filter_1=a*"},
         "mode=0 op=0 src=0 fm=1 grp=0 paths= macro= masks=a*"},
        {{"Mode=1", "SourceType=3", "Path_1={Ordner}/Eingang", "Path_2={Leer}"},
         "mode=1 op=0 src=3 fm=0 grp=0 paths=/srv/scan/Eingang/ macro={Ordner}/Eingang|{Leer} masks="},
    };
    for (const Case& c : cases) {
        TMemIniFile ini(QString{});
        ini.SetStrings(QStringList{QStringLiteral("[Scan]")} + c.lines);
        const TImportProfile profile(kScan, &ini);
        EXPECT_EQ(describe(profile), QLatin1String(c.expected)) << qPrintable(c.lines.join(u' '));
    }
    InstallMacroLineExpander(expander);

    // An empty section keeps the defaults of a new profile where the file has none.
    TMemIniFile ini(QString{});
    ini.SetStrings({QStringLiteral("[Scan]")});
    const TImportProfile profile(kScan, &ini);
    EXPECT_EQ(profile.DialogCaption(), QStringLiteral("Dokumentdatei \"{Source:FileName}\" importieren"));
    EXPECT_EQ(profile.HelpContext(), QStringLiteral("1000"));
    EXPECT_TRUE(profile.OnlyNewFiles());
    EXPECT_FALSE(profile.OnlyOwnerFiles());
    EXPECT_EQ(TImportProfile(kScan).Mode(), imManual);
}

// Small files in Windows-1252 with CRLF and in UTF-8 without mark with LF, in the layout of a full
// rewrite: read and written back they keep their bytes, keys this program does not know
// included; the file before each write is kept as import.~ini.
TEST_F(ImportProfilesTest, AnsiAndUtf8FilesRoundTripByteExact)
{
    const QStringList scan =
        sectionLines(QStringLiteral("[Scan]"), QStringLiteral("Gebühren \"{Source:FileName}\""),
                     {QStringLiteral("Field_Betrag=0,00 €")},
                     {QStringLiteral("Mode=2"), QStringLiteral("FileOperation=1"), QStringLiteral("FieldsFromGrouping=1"),
                      QStringLiteral("Path_1=/srv/scan/"), QStringLiteral("FilterMode=1"), QStringLiteral("Filter_1=*.pdf"),
                      QStringLiteral("Scanner=fi-7160"), QStringLiteral("DelBarcodePage=0")});
    const QString text = (kStandardSection + QStringList{QString()} + kEMailSection + QStringList{QString()} + scan)
                             .join(QStringLiteral("\r\n")) +
                         QStringLiteral("\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"ANSI", toAnsi(text)},
        {"UTF-8", QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeBytes(importIni(), c.bytes);
        TImportProfiles profiles;
        ASSERT_EQ(profiles.Count(), 3);
        EXPECT_EQ(profiles.Items(2).DialogCaption(), QStringLiteral("Gebühren \"{Source:FileName}\""));
        EXPECT_FALSE(profiles.Items(2).StackScan.DelBarcodePage);
        profiles.SetModified(true);
        profiles.UpdateINI();
        EXPECT_EQ(importIniBytes(), c.bytes);
        EXPECT_FALSE(profiles.Modified());
        EXPECT_EQ(test::readBytes(config.CommonFilesPath + QStringLiteral("import.~ini")), c.bytes);
    }
}

// Writing one section updates it in place: folders numbered anew in their order, masks after the
// filter mode, "SplitBarCode" gone, a comment and the other sections left as they were.
TEST_F(ImportProfilesTest, WritingOneSectionInPlace)
{
    const QStringList other{QStringLiteral("[Anderes]"), QStringLiteral("Mode=1"), QStringLiteral("Path_1=/srv/x/")};
    writeImportIni({kStandardSection, kEMailSection,
                    {QStringLiteral("[Scan]"), QStringLiteral("; Eingang der Buchhaltung"), QStringLiteral("Scanner=fi-7160"),
                     QStringLiteral("Mode=1"), QStringLiteral("SplitBarCode=1"), QStringLiteral("path_9=/srv/b"),
                     QStringLiteral("Path_1=/srv/a/"), QStringLiteral("Filter_1=*.PDF")},
                    other});
    TImportProfiles profiles;
    TImportProfile& scan = profiles.Items(profiles.IndexOfName(kScan));
    scan.SetDialogCaption(QStringLiteral("Eingang"));
    profiles.UpdateINI(&scan);

    const TMemIniFile ini(importIni());
    const QStringList keys = ini.ReadSection(kScan);
    EXPECT_EQ(keys.mid(0, 3), (QStringList{"Scanner", "Mode", "ShowDlg"}));
    EXPECT_FALSE(keys.contains(QStringLiteral("SplitBarCode")));
    EXPECT_EQ(ini.ReadSectionValues(kScan).mid(keys.size() - 4),
              (QStringList{"Path_1=/srv/b/", "Path_2=/srv/a/", "FilterMode=1", "Filter_1=*.pdf"}));
    EXPECT_EQ(ini.ReadString(kScan, QStringLiteral("DialogCaption"), {}), QStringLiteral("Eingang"));
    EXPECT_TRUE(importIniBytes().contains("\r\n; Eingang der Buchhaltung\r\n"));
    EXPECT_TRUE(importIniBytes().endsWith(iniBytes(other)));
}

// A renamed profile takes its former section away when it is written, unless only the case
// changed or another profile still bears the former name.
TEST_F(ImportProfilesTest, RenameErasesTheFormerSection)
{
    struct Case {
        const char* newName;
        bool otherBearsFormerName;
        bool formerSectionStays;
    };
    const Case cases[] = {{"Eingang", false, false}, {"SCAN", false, true}, {"Eingang", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        writeImportIni({{QStringLiteral("[Scan]"), QStringLiteral("Mode=1")}});
        TImportProfiles profiles;
        TImportProfile& scan = profiles.Items(profiles.IndexOfName(kScan));
        scan.SetName(QLatin1String(c.newName));
        if (c.otherBearsFormerName)
            profiles.Add(std::make_unique<TImportProfile>(kScan));
        profiles.UpdateINI(&scan);
        const TMemIniFile ini(importIni());
        EXPECT_EQ(ini.SectionExists(kScan), c.formerSectionStays);
        EXPECT_TRUE(ini.SectionExists(QLatin1String(c.newName)));
        EXPECT_EQ(ini.ReadInteger(QLatin1String(c.newName), QStringLiteral("Mode"), -1), 1);
    }
}

// A file that cannot be written raises to the caller; the list keeps its profiles and the file
// its bytes, and a renamed profile still takes its former section away at the next write.
TEST_F(ImportProfilesTest, UnwritableFileRaisesAndKeepsTheList)
{
    writeImportIni({kStandardSection, kEMailSection, {QStringLiteral("[Scan]"), QStringLiteral("Mode=1")}});
    const QByteArray before = importIniBytes();
    TImportProfiles profiles;
    TImportProfile& scan = profiles.Items(2);
    scan.SetName(QStringLiteral("Eingang"));
    profiles.Add(std::make_unique<TImportProfile>(QStringLiteral("Neu")));

    // The backup copy cannot be made either: its failure is shown and the write goes on.
    ui.allowUnscripted();
    const QByteArray folder = QFile::encodeName(config.CommonFilesPath);
    const QByteArray file = QFile::encodeName(importIni());
    ASSERT_EQ(::chmod(file.constData(), 0444), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    test::runWithFilePermissions([&] {
        EXPECT_THROW(profiles.UpdateINI(&scan), EIniFileError);
        EXPECT_THROW(profiles.UpdateINI(), EIniFileError);
    });
    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    ASSERT_EQ(::chmod(file.constData(), 0644), 0);
    EXPECT_EQ(profiles.Count(), 4);
    EXPECT_TRUE(profiles.Modified());
    EXPECT_EQ(importIniBytes(), before);

    profiles.UpdateINI(&scan);
    EXPECT_FALSE(TMemIniFile(importIni()).SectionExists(kScan));
}

// The profile for a file over a folder tree: the deepest claiming folder first, a refusing
// profile passing the file to the folder above, the standard and switched-off profiles never
// claiming by folder, e-mail files from temporary places, CD and removable drives.
TEST_F(ImportProfilesTest, FindItemForFileOverAFolderTree)
{
    const QString root = dir.path();
    writeImportIni({{QStringLiteral("[[Standard]]"), QStringLiteral("Mode=1"), QStringLiteral("Path_1=") + root + QStringLiteral("/In/Std")},
                    {QStringLiteral("[[E-Mail]]"), QStringLiteral("Mode=1")},
                    {QStringLiteral("[Eingang]"), QStringLiteral("Mode=1"), QStringLiteral("Path_1=") + root + QStringLiteral("/In")},
                    {QStringLiteral("[Unterordner]"), QStringLiteral("Mode=1"), QStringLiteral("Path_1=") + root + QStringLiteral("/In/Sub/"),
                     QStringLiteral("Filter_1=*.pdf")},
                    {QStringLiteral("[Aus]"), QStringLiteral("Path_1=") + root + QStringLiteral("/Aus/")},
                    {QStringLiteral("[Eigene]"), QStringLiteral("Mode=1"), QStringLiteral("OnlyOwnerFiles=1"),
                     QStringLiteral("Path_1=") + root + QStringLiteral("/Eigene/")},
                    {QStringLiteral("[CD]"), QStringLiteral("SourceType=1")},
                    {QStringLiteral("[Wechsel]"), QStringLiteral("Mode=1"), QStringLiteral("SourceType=2")}});
    TImportProfiles profiles;
    int driveType = DRIVE_FIXED;
    const TImportDriveTypeProbe probe = InstallImportDriveTypeProbe([&](const QString&) { return driveType; });
    struct Case {
        const char* file;
        int driveType;
        const char* expected;
    };
    const Case cases[] = {
        {"In/Sub/X/a.pdf", DRIVE_FIXED, "Unterordner"},
        {"In/Sub/X/a.txt", DRIVE_FIXED, "Eingang"},
        {"In/Std/e.pdf", DRIVE_FIXED, "Eingang"},
        {"In/b.pdf", DRIVE_FIXED, "Eingang"},
        {"Aus/c.pdf", DRIVE_FIXED, "[Standard]"},
        {"Eigene/g.pdf", DRIVE_FIXED, "[Standard]"},
        {"In/Sub/~nachricht.msg", DRIVE_FIXED, "[E-Mail]"},
        {"tmp/n.eml", DRIVE_FIXED, "[E-Mail]"},
        {"daten/Mail/n.nws", DRIVE_FIXED, "[E-Mail]"},
        {"In/mail.eml", DRIVE_FIXED, "Eingang"},
        {"Aus/c.pdf", DRIVE_CDROM, "CD"},
        {"In/b.pdf", DRIVE_CDROM, "Eingang"},
        {"Aus/c.pdf", DRIVE_REMOVABLE, "Wechsel"},
    };
    for (const Case& c : cases) {
        driveType = c.driveType;
        const TImportProfile* found = profiles.FindItemForFile(makeFile(QLatin1String(c.file)));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->Name(), QLatin1String(c.expected)) << c.file << " drive " << c.driveType;
    }
    // Without a CD profile a file on a CD goes to the standard profile.
    profiles.Delete(QStringLiteral("CD"));
    driveType = DRIVE_CDROM;
    EXPECT_EQ(profiles.FindItemForFile(path(QStringLiteral("Aus/c.pdf"))), profiles.StandardItem());
    InstallImportDriveTypeProbe(probe);

    // The trace walks the sorted folders from the last: In/Sub, In/Std, In (the claiming one).
    QStringList trace;
    const TInfoLogLineHook hook = InstallInfoLogLineHook([&](const QString& line) { trace << line; });
    profiles.FindItemForFile(path(QStringLiteral("In/b.pdf")));
    profiles.FindItemForFile(path(QStringLiteral("tmp/n.eml")));
    InstallInfoLogLineHook(hook);
    const QString t = QStringLiteral("TImportProfiles.FindItemForFile ");
    EXPECT_EQ(trace, (QStringList{t + "begin", t + "2", t + "3, i=4", t + "3, i=3", t + "3, i=2", t + "4", t + "5", t + "6",
                                  t + "end", t + "begin", t + "2", t + "4", t + "5", t + "6", t + "end"}));
}

// Duplicating copies the section as it stands on disk under a free name; deleting refuses the
// built-in and absent profiles with the list unchanged.
TEST_F(ImportProfilesTest, DuplicateAndDelete)
{
    // The file spells the standard profile in lower case; refusals name it as it is built in.
    QStringList standard = kStandardSection;
    standard[0] = QStringLiteral("[[standard]]");
    writeImportIni({standard, kEMailSection,
                    {QStringLiteral("[Scan]"), QStringLiteral("Mode=2"), QStringLiteral("DialogCaption=Vom Scanner"),
                     QStringLiteral("Scanner=fi-7160")}});
    const QByteArray before = importIniBytes();
    TImportProfiles profiles;
    profiles.Items(2).SetDialogCaption(QStringLiteral("nicht gespeichert"));
    const TImportProfile& first = profiles.Duplicate(kScan);
    const TImportProfile& second = profiles.Duplicate(kScan);
    EXPECT_EQ(first.Name(), QStringLiteral("Kopie von Scan"));
    EXPECT_EQ(second.Name(), QStringLiteral("Kopie (2) von Scan"));
    EXPECT_EQ(first.DialogCaption(), QStringLiteral("Vom Scanner"));
    EXPECT_EQ(first.Mode(), imAuto);
    EXPECT_TRUE(profiles.Modified());
    EXPECT_EQ(importIniBytes(), before);

    struct Case {
        const char* name;
        const char* message;
    };
    const Case refused[] = {
        {"[Standard]", "[Standard] darf nicht gelöscht werden."},
        {"[e-mail]", "[E-Mail] darf nicht gelöscht werden."},
        {"Fehlt", "\"Fehlt\" konnte nicht gelöscht werden. (nicht vorhanden)"},
    };
    for (const Case& c : refused) {
        try {
            profiles.Delete(QString::fromUtf8(c.name));
            ADD_FAILURE() << c.name;
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(profiles.Count(), 5);
    }

    profiles.SetModified(false);
    profiles.Delete(kScan);
    EXPECT_EQ(profiles.Count(), 4);
    EXPECT_TRUE(profiles.Modified());
    EXPECT_TRUE(TMemIniFile(importIni()).SectionExists(kScan));
    profiles.UpdateINI();
    const TMemIniFile ini(importIni());
    EXPECT_EQ(ini.ReadSections(), (QStringList{"[standard]", "[E-Mail]", "Kopie von Scan", "Kopie (2) von Scan"}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Kopie von Scan"), QStringLiteral("Scanner"), {}), QStringLiteral("fi-7160"));
}

// A section the file still holds under the copy's name (left by Delete or a rename) takes no
// part in the copy.
TEST_F(ImportProfilesTest, DuplicateIgnoresALeftoverSection)
{
    const QString copyName = QStringLiteral("Kopie von Scan");
    writeImportIni({kStandardSection, kEMailSection, {QStringLiteral("[Scan]"), QStringLiteral("Mode=2")},
                    {QStringLiteral("[Kopie von Scan]"), QStringLiteral("Users=Buchhaltung"), QStringLiteral("Alt=1")}});
    TImportProfiles profiles;
    profiles.Delete(copyName);
    const TImportProfile& copy = profiles.Duplicate(kScan);
    EXPECT_EQ(copy.Name(), copyName);
    EXPECT_EQ(copy.Users(), QString());
    EXPECT_EQ(copy.Mode(), imAuto);
    profiles.UpdateINI();
    EXPECT_FALSE(TMemIniFile(importIni()).ValueExists(copyName, QStringLiteral("Alt")));
}

// The checksum counts the file operations and sums the text of import.ini as a wrapping signed
// 32-bit number.
TEST_F(ImportProfilesTest, ChecksumInfo)
{
    TImportProfiles profiles;  // the standard profile copies, the e-mail profile moves
    profiles.Add(std::make_unique<TImportProfile>(kScan));
    ASSERT_TRUE(QFile::remove(importIni()));
    EXPECT_EQ(profiles.GetChecksumInfo(), QStringLiteral("2-1-0-0-0"));

    profiles.Items(2).SetImpFileMove(ifoNone);
    struct Case {
        QByteArray bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"[A]\r\nx=\xE4\r\n", "1-1-1-704-2C0"},
        {"\xEF\xBB\xBF[A]\r\nx=\xC3\xA4\r\n", "1-1-1-704-2C0"},
        {QString(40000, QChar(0xFFFD)).toUtf8(), "1-1-1--1673647296-9C3E2B40"},
    };
    for (const Case& c : cases) {
        test::writeBytes(importIni(), c.bytes);
        EXPECT_EQ(profiles.GetChecksumInfo(), QLatin1String(c.expected));
    }
}

// Automatic folders count only when their profile is active here; default field values are
// counted without case.
TEST_F(ImportProfilesTest, AutoImportDirsAndDefaultFieldUses)
{
    writeImportIni({kStandardSection, kEMailSection,
                    {QStringLiteral("[Scan]"), QStringLiteral("Mode=2"), QStringLiteral("Users=(Nobody)"),
                     QStringLiteral("Field_Zugriff=Buchhaltung")},
                    {QStringLiteral("[Post]"), QStringLiteral("Mode=1"), QStringLiteral("Field_zugriff=BUCHHALTUNG")}});
    TImportProfiles profiles;
    EXPECT_FALSE(profiles.AutoImportDirsExists());
    profiles.Items(2).SetUsers(QString());
    EXPECT_TRUE(profiles.AutoImportDirsExists());
    EXPECT_EQ(profiles.CountDefaultFieldUsesValue(QStringLiteral("ZUGRIFF"), QStringLiteral("buchhaltung")), 2);
}

}  // namespace
}  // namespace zv
