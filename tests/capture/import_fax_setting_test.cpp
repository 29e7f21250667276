#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "capture/import/import_profiles.h"
#include "foundation/settings/ini_file.h"
#include "tests/capture/capture_support.h"
#include "tests/foundation/ini_test_util.h"

namespace zv {
namespace {

const QString kTodo = QStringLiteral("{AddToDo:Neues Fax eingegangen,Erledigung,maria,0,{Doc:DocID},1}");
const QString kOcr = QStringLiteral("{AddSysTask:1100,{Doc:DocID},10}");

class ImportFaxSettingTest : public test::CaptureTest {
protected:
    void writeAdminIni(const QStringList& lines) { test::writeBytes(adminIni(), iniBytes(lines)); }
};

// Mode 1 is active for everyone; Modes 2 and 3 only for the named user or computer, compared
// by the locale's lower case; Mode 0 never.
TEST_F(ImportFaxSettingTest, IsActiveByModeAndUserOrComputer)
{
    struct Case {
        int mode;
        const char* userOrComputer;
        bool active;
    };
    const Case cases[] = {
        {0, "maria", false},      {1, "anderer", true}, {2, "ANDERER-PC", false}, {2, "buero-pc", true},
        {2, "Maria", true},       {3, "maria", true},   {2, "", false},
    };
    for (const Case& c : cases) {
        writeAdminIni({QStringLiteral("[ImportFax]"), QStringLiteral("Mode=%1").arg(c.mode),
                       QStringLiteral("UserOrComputer=") + QLatin1String(c.userOrComputer)});
        const TImportFaxSetting fax;
        EXPECT_EQ(fax.IsActive(QString(), true), c.active) << c.mode << ' ' << c.userOrComputer;
    }
}

// The settings of admin.ini: the mask split into folder and name, the default fields, the macro
// built from them, and the faxes waiting (hidden ones counted, folders not).
TEST_F(ImportFaxSettingTest, ReadsAdminIni)
{
    const QString folder = path(QStringLiteral("Fax/"));
    makeFile(QStringLiteral("Fax/1.tif"));
    makeFile(QStringLiteral("Fax/.2.tif"));
    makeFile(QStringLiteral("Fax/3.pdf"));
    QDir().mkpath(path(QStringLiteral("Fax/4.tif")));
    writeAdminIni({QStringLiteral("[ImportFax]"), QStringLiteral("Mode=2"), QStringLiteral("SourceFileMask=") + folder + "*.tif",
                   QStringLiteral("UserOrComputer=BUERO-PC"), QStringLiteral("CreateTodo=1"), QStringLiteral("ExecuteOCR=1"),
                   QStringLiteral("AllowCancel=1"), QString(), QStringLiteral("[Import]"), QStringLiteral("ShowDlgFax=0"),
                   QString(), QStringLiteral("[ImportFaxDefaultFields]"), QStringLiteral("project=Faxe"),
                   QStringLiteral("Status=neu")});
    const TImportProfiles profiles;
    const TImportFaxSetting& fax = profiles.FaxItem();
    EXPECT_EQ(fax.Name(), QStringLiteral("[Fax]"));
    EXPECT_EQ(fax.Mode(), imAuto);
    EXPECT_FALSE(fax.ShowDlg());
    EXPECT_TRUE(fax.AllowCancel());
    EXPECT_EQ(fax.PathList(), QStringList{folder});
    EXPECT_EQ(fax.FilterDefs(), QStringList{QStringLiteral("*.tif")});
    EXPECT_EQ(fax.FilterMode(), ifmInclude);
    EXPECT_EQ(fax.ImpFileMove(), ifoMove);
    EXPECT_EQ(fax.DefaultFields(), (QStringList{"project=Faxe", "Status=neu"}));
    EXPECT_EQ(fax.DialogCaption(), QStringLiteral("Eingegangenes Fax importieren"));
    EXPECT_EQ(fax.MacroAfterPost(), kTodo + kOcr);
    EXPECT_EQ(fax.NewFaxCount(), 2);
}

// Without admin.ini the setting stays off; a mask without folder part counts the current
// folder's files.
TEST_F(ImportFaxSettingTest, MissingFileAndMaskWithoutFolder)
{
    const TImportFaxSetting off;
    EXPECT_EQ(off.Mode(), imNone);
    EXPECT_FALSE(off.IsActive(QString(), false));
    EXPECT_TRUE(off.ShowDlg());
    EXPECT_TRUE(off.PathList().isEmpty());
    EXPECT_EQ(off.NewFaxCount(), 0);

    makeFile(QStringLiteral("Fax/1.tif"));
    writeAdminIni({QStringLiteral("[ImportFax]"), QStringLiteral("Mode=1"), QStringLiteral("SourceFileMask=*.tif")});
    const TImportFaxSetting fax;
    EXPECT_EQ(fax.PathList(), QStringList{QString()});
    EXPECT_EQ(fax.FilterDefs(), QStringList{QStringLiteral("*.tif")});
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path(QStringLiteral("Fax"))));
    EXPECT_EQ(fax.NewFaxCount(), 1);
    QDir::setCurrent(current);
}

// The to-do goes with the automatic import, the OCR task with every mode.
TEST_F(ImportFaxSettingTest, MacroAfterPostByModeAndSwitches)
{
    struct Case {
        TImportMode mode;
        bool createTodo;
        bool executeOCR;
        QString macro;
    };
    const Case cases[] = {
        {imAuto, true, false, kTodo}, {imManual, true, false, QString()}, {imDirWatch, true, true, kOcr},
        {imNone, false, true, kOcr},  {imAuto, true, true, kTodo + kOcr},
    };
    TImportFaxSetting fax;
    for (const Case& c : cases) {
        fax.UpdateINI(c.mode, true, c.createTodo, c.executeOCR, false, {}, {}, {}, {}, {});
        EXPECT_EQ(fax.MacroAfterPost(), c.macro) << c.mode << c.createTodo << c.executeOCR;
    }
}

// Saving writes the keys in their order, leaves the rest of admin.ini alone, and an empty field
// value takes that field out of the file, so that the next read does not bring it back.
TEST_F(ImportFaxSettingTest, UpdateIniWritesTheKeysAndTheDefaultFields)
{
    writeAdminIni({QStringLiteral("[Secure]"), QStringLiteral("CipherPassPhrase=x"), QString(),
                   QStringLiteral("[ImportFaxDefaultFields]"), QStringLiteral("project=Alt"), QStringLiteral("Kunde=Meier")});
    TImportFaxSetting fax;
    fax.UpdateINI(imAuto, false, true, false, true, QStringLiteral("/srv/fax/*.tif"), QStringLiteral("BUERO-PC"), QString(),
                  QStringLiteral("neu"), QStringLiteral("Fax"));
    EXPECT_EQ(test::readBytes(adminIni()),
              iniBytes({"[Secure]", "CipherPassPhrase=x", "", "[ImportFaxDefaultFields]", "Kunde=Meier", "state=neu",
                        "applname=Fax", "", "[ImportFax]", "Mode=2", "SourceFileMask=/srv/fax/*.tif",
                        "UserOrComputer=BUERO-PC", "CreateTodo=1", "ExecuteOCR=0", "AllowCancel=1", "", "[Import]",
                        "ShowDlgFax=0"}));
    const TImportFaxSetting reread;
    EXPECT_EQ(reread.DefaultFields(), (QStringList{"Kunde=Meier", "state=neu", "applname=Fax"}));
    EXPECT_EQ(reread.Mode(), imAuto);
    EXPECT_FALSE(reread.ShowDlg());
}

// A text admin.ini cannot hold is refused before anything is written; a file that cannot be
// saved raises with the object holding the new values.
TEST_F(ImportFaxSettingTest, FailedSaveRaises)
{
    writeAdminIni({QStringLiteral("[ImportFax]"), QStringLiteral("Mode=1")});
    const QByteArray before = test::readBytes(adminIni());
    TImportFaxSetting fax;
    EXPECT_THROW(fax.UpdateINI(imAuto, true, false, false, false, QStringLiteral("/srv/fax\n/*.tif"), {}, {}, {}, {}),
                 EIniFileError);
    EXPECT_EQ(test::readBytes(adminIni()), before);

    const QByteArray file = QFile::encodeName(adminIni());
    const QByteArray folder = QFile::encodeName(config.CommonFilesPath);
    ASSERT_EQ(::chmod(file.constData(), 0444), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    test::runWithFilePermissions([&] {
        EXPECT_THROW(fax.UpdateINI(imAuto, true, false, true, false, QStringLiteral("/srv/fax/*.tif"), {}, {}, {}, {}),
                     EIniFileError);
    });
    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    ASSERT_EQ(::chmod(file.constData(), 0644), 0);
    EXPECT_EQ(test::readBytes(adminIni()), before);
    EXPECT_EQ(fax.Mode(), imAuto);
    EXPECT_EQ(fax.MacroAfterPost(), kOcr);
}

// The fax setting is never read from import.ini.
TEST_F(ImportFaxSettingTest, ReadFromIniRaises)
{
    TImportFaxSetting fax;
    TMemIniFile ini(QString{});
    try {
        fax.ReadFromIni(ini);
        ADD_FAILURE();
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Interner Fehler. TImportFaxSetting kann nicht aus INI geladen werden"));
    }
}

}  // namespace
}  // namespace zv
