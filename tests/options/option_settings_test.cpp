// Units: option_settings, option_table

#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>

#include "admin/install_points.h"
#include "archive/archive_db.h"
#include "capture/import/import_profiles.h"
#include "foundation/files/file_security.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/registry.h"
#include "options/option_model.h"
#include "tests/archive/archive_support.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

using test::Engine;

// Before main, so that the guard of the test program watches the points the archive installs.
const bool kPointsRegistered = (RegisterAdminInstallPoints(), true);

// A program as it runs after its first start: an open SQLite archive, the three default
// databases, every store written once and read back, and a private registry and home folder.
class OptionSettings : public ::testing::Test {
protected:
    // Order matters here: the process-wide values are remembered before they are replaced, the
    // user path is set before settingsIni() is used, and the database is created before it is
    // opened. TearDown puts back what this method replaced.
    void SetUp() override
    {
        ASSERT_TRUE(kPointsRegistered);
        ASSERT_TRUE(place.ready());
        QDir().mkpath(home.filePath("config"));
        QDir().mkpath(home.filePath("Documents"));
        // RegistryRoot and AdminActive outlive the test, so their old values are kept for
        // TearDown. Without that, the next test in the same process would start from this one's
        // values.
        m_root = RegistryRoot;
        SetRegistryRoot(kDefaultRegistryRoot);
        m_admin = AdminActive;
        AdminActive = false;
        // settingsIni() is built from this path at each call, and the path ends in a slash because
        // the file name is appended directly.
        config.FUserSettingsPath = config.CommonFilesPath + QStringLiteral("User/anna/");
        QDir().mkpath(config.FUserSettingsPath);
        place.keepProgramFoldersInside();
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        config.DefaultDocDatabase = place.fileName;
        config.DefaultApplDatabase = emptyFile("Anwendungen.aplsl");
        config.DefaultContactDB = emptyFile("Kontakte.crmsl");
        // SetFileSecurity returns the object that was in force until now. The fixture's own one is
        // a member, so the old pointer has to be put back before the fixture is destroyed.
        m_security = SetFileSecurity(&security);
        // Created here and not in the member list, so that the paths and the file security above
        // are already in place when the constructor runs.
        profiles = std::make_unique<TImportProfiles>();

        // The first save gives every store its content, the load takes it back into the
        // configuration, and the second save writes what the load made of it. A value that changes
        // form on the way has therefore settled before a test takes its first stores() reading.
        saveAll();
        loadAll();
        saveAll();
    }

    // Runs before the members are destroyed. The profiles go first, while the fixture's file
    // security is still installed, and the program-wide pointer is then turned away from it.
    void TearDown() override
    {
        profiles.reset();
        SetFileSecurity(m_security);
        AdminActive = m_admin;
        SetRegistryRoot(m_root);
    }

    // Opening for writing creates the file with length zero, or empties an existing one, and the
    // destructor closes it. EXPECT is used because ASSERT needs a function that returns void.
    QString emptyFile(const QString& name)
    {
        const QString fileName = place.dir.filePath(name);
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return fileName;
    }

    // Writes the four stores one after the other: user settings, machine registry, admin.ini and
    // the archive's dboption table. No dialog model takes part, so it shows the configuration's
    // own saving.
    void saveAll()
    {
        config.SaveUserSettings();
        config.SaveLocalCfgToRegistry();
        config.SaveGlobalCfgToIni();
        archive->SaveArchiveSpecificCfg();
    }

    // Reads the same four stores back over the configuration. Tests use it to drop values that
    // were changed in memory but never saved.
    void loadAll()
    {
        config.LoadLocalCfgFromRegistry();
        config.LoadGlobalCfgFromIni();
        config.LoadUserSettings();
        archive->LoadArchiveSpecificCfg();
    }

    // Builds a new context at each call, so a test can replace a pointer or hook in its copy
    // without affecting later calls. The pointers refer to fixture members, and the hook captures
    // this, so a context must not outlive the test.
    TOptionContext context()
    {
        TOptionContext c;
        c.config = &config;
        c.archive = archive.get();
        c.fileSecurity = &security;
        c.importProfiles = profiles.get();
        // Stands in for turning to a page: the page name of each refusal passed in is recorded in
        // shownPages.
        c.pages.SelectPage = [this](const TOptionRefusal& where) { shownPages << where.page; };
        return c;
    }

    // Shows the dialog's model as a showing does.
    void load()
    {
        // The reset comes first because tests load the same model many times. Refusals and flags
        // left by the previous round would otherwise be counted again, for example where exactly
        // one refusal is expected per case.
        ResetDialogState(model, context());
        LoadSettings(model, context());
    }

    QString settingsIni() const { return config.FUserSettingsPath + QStringLiteral("Settings.ini"); }
    QString adminIni() const { return config.CurrAdminIniFileName; }
    // Asked anew at each use, because the path follows XDG_CONFIG_HOME and one test changes that
    // variable halfway.
    static QString machineFile() { return TRegistry::UserFileName(HKEY_LOCAL_MACHINE); }
    QString registrySection(const QString& subkey) const
    {
        // No separator is inserted between the root and the subkey, so the two strings have to
        // bring the backslash between them. The hive prefix is part of the section name in the
        // machine file.
        return QStringLiteral("HKLM\\") + RegistryRoot + subkey;
    }

    // The rows of dboption as "name=value", sorted.
    QStringList dboptionRows()
    {
        auto query = archive->CreateFDQuery();
        // The query names no order, so the rows are sorted below; otherwise two equal tables could
        // compare as different. Duplicate rows are kept, which lets a test notice an option that
        // was written twice.
        query->Open(QStringLiteral("SELECT optname, optvalue FROM dboption"));
        QStringList rows;
        for (; !query->Eof(); query->Next())
            rows << query->FieldByName("optname").AsString() + u'=' + query->FieldByName("optvalue").AsString();
        rows.sort();
        return rows;
    }

    // A reading of all stores at one moment. The files are held as raw bytes, so even a changed
    // key order or line end makes two readings unequal.
    struct Stores {
        QByteArray settings, machine, admin;
        QStringList dboption;
        bool operator==(const Stores&) const = default;
    };
    Stores stores()
    {
        // The values are matched to the members by position: settings, machine, admin, dboption.
        // The first three have the same type, so a swap here would compile and only mislead
        // whoever reads a failure.
        return {test::bytesOf(settingsIni()), test::bytesOf(machineFile()), test::bytesOf(adminIni()), dboptionRows()};
    }

    // Members are initialised in the order of declaration. The folder must exist before the
    // variables point into it, the variables must be set before the place and its configuration
    // are built, and the last ones read from that place. Moving a line can let a test reach the
    // real home folder.
    QTemporaryDir home;
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", home.filePath("config")};
    test::ScopedEnv configDirs{"XDG_CONFIG_DIRS", home.filePath("etc")};
    test::ScopedEnv homeFolder{"HOME", home.path()};
    test::ArchivePlace place{Engine::SQLite};
    // A reference into place, so a change made through it is seen by the archive place as well; it
    // must stay below place.
    TConfiguration& config = place.config;
    std::unique_ptr<TArchiveDB> archive = place.archive();
    TFileSecurity security{place.config.CommonFilesPath + QStringLiteral("access.ini")};
    std::unique_ptr<TImportProfiles> profiles;
    TOptionModel model;
    QStringList shownPages;

private:
    QString m_root;
    bool m_admin = false;
    TFileSecurity* m_security = nullptr;
};

// Pressing OK without a change must not alter a single byte. The second half then walks the option
// table, so a new table row is covered without a new test.
TEST_F(OptionSettings, LoadAndStoreOfAFreshConfigurationLeaveEveryStoreAsItWas)
{
    const Stores before = stores();
    EXPECT_TRUE(LocalScopeWritable());
    load();
    EXPECT_FALSE(model.FCfgLoading);
    // True means that the dialog may close. The click runs the whole way from the model through
    // the configuration into the stores.
    EXPECT_TRUE(OptionsOkClick(model, context()));
    EXPECT_TRUE(place.ui.dialogs().empty());
    EXPECT_FALSE(model.FMustRestart);
    EXPECT_EQ(stores(), before);

    // Every setting of the table that its store keeps under a key is there as the
    // configuration holds it.
    const TMemIniFile settings(settingsIni());
    const TMemIniFile admin(adminIni());
    const TMemIniFile machine(machineFile());
    const QStringList rows = dboptionRows();
    for (const TOptionDef& def : OptionTable()) {
        const QString section = QString::fromLatin1(def.section);
        const QString key = QString::fromLatin1(def.key);
        SCOPED_TRACE(def.control);
        switch (def.scope) {
        case TOptionScope::User:
            EXPECT_TRUE(settings.ValueExists(section, key));
            break;
        case TOptionScope::Global:
            // A global row with an empty key has no single entry that could be looked up, so it is
            // passed over.
            if (!key.isEmpty()) {
                EXPECT_TRUE(admin.ValueExists(section, key));
            }
            break;
        case TOptionScope::Local:
            EXPECT_TRUE(machine.ValueExists(registrySection(section), key));
            break;
        case TOptionScope::Archive:
            // A key ending in a dot is only the beginning of a row name, so no row of exactly that
            // name is expected.
            if (!key.endsWith(u'.')) {
                // The key is escaped because names such as Doc.DocFilePath contain dots, which a
                // pattern would match with any character. The caret and the equals sign exclude
                // longer names, and a count of one also rules out duplicates.
                EXPECT_EQ(rows.filter(QRegularExpression(u'^' + QRegularExpression::escape(key) + u'=')).size(), 1);
            }
            break;
        case TOptionScope::Fax:
        case TOptionScope::Access:
        case TOptionScope::ScanSnap:
        case TOptionScope::None:
            break;
        }
        // For an inverted number the file holds 0 when the control shows 0 and 1 for any other
        // item: RBSecureEditDocs on item 1 belongs to DisallowEditAll=1.
        if (def.scope == TOptionScope::Global && def.inverted && def.kind == TOptionValueKind::Int) {
            EXPECT_EQ(admin.ReadString(section, key, {}), model.Int(def.control) == 0 ? "0" : "1");
        }
    }
}

// The conversions between what a control shows and what is stored.
TEST_F(OptionSettings, ConversionsOfNumbersAndItems)
{
    // The import interval: seconds shown, milliseconds stored, at least one second.
    for (const auto& [typed, stored, shown] :
         {std::tuple{"0", 1000, "1"}, {"abc", 30000, "30"}, {"-5", 1000, "1"}, {"45", 45000, "45"},
          {"3000000", 2147483000, "2147483"}, {"99999999999", 2147483000, "2147483"}}) {
        // Loading in each round removes the text of the case before. "0" and "-5" are raised to
        // 1000 ms, and "abc" gives 30000. "3000000" would be 3000000000 ms, more than a signed
        // 32-bit number holds, so it ends at 2147483 full seconds, as does the longer number.
        load();
        model.SetText(QStringLiteral("EditImportInterval"), QString::fromLatin1(typed));
        StoreSettings(model, context());
        EXPECT_EQ(config.ImpDirInterval, stored) << typed;
        // A second load shows the user the corrected value and not the typed one: after "-5" the
        // edit reads 1.
        load();
        EXPECT_EQ(model.Text(QStringLiteral("EditImportInterval")), QString::fromLatin1(shown)) << typed;
    }

    // The OCR execution time: during scanning, in the background, from an hour on.
    for (const auto& [time, item] : {std::pair{254, 1}, {255, 0}, {5, 7}, {23, 25}, {0, 2}, {100, 0}}) {
        // Items 0 and 1 stand for 255 and 254, and the hours follow from item 2 on, so hour 5 is
        // item 7 and hour 23 is item 25. A stored 100 is no hour and falls back to item 0.
        config.OcrExecuteTime = quint8(time);
        load();
        EXPECT_EQ(model.Int(QStringLiteral("CoboxOcrExecuteTime")), item) << time;
    }
    // The way back takes 2 from the item: 25 becomes hour 23. With nothing chosen the item is -1,
    // which is stored as 255 like item 0.
    for (const auto& [item, time] : {std::pair{25, 23}, {1, 254}, {0, 255}, {7, 5}, {-1, 255}}) {
        load();
        model.SetInt(QStringLiteral("CoboxOcrExecuteTime"), item);
        StoreSettings(model, context());
        EXPECT_EQ(config.OcrExecuteTime, time) << item;
    }
    load();
    model.SetInt(QStringLiteral("CoboxOcrExecuteTime"), 7);
    // Item 7 alone would be stored as hour 5. Hiding the control has to win over the choice still
    // held in it.
    model.SetVisible(QStringLiteral("CoboxOcrExecuteTime"), false);
    StoreSettings(model, context());
    EXPECT_EQ(config.OcrExecuteTime, 255) << "a hidden choice means during scanning";

    // The OCR program list is ordered otherwise than the enumeration; a macro-driven engine
    // shows its macro file in its own edit and keeps it.
    config.OcrExeName = emptyFile(QStringLiteral("ocr.zem"));
    // Each engine is loaded and stored again, so a mistake in one direction of the mapping shows
    // up. The macro engine stands last on purpose: the two checks after the loop look at the state
    // it leaves. Its file exists, so storing does not switch it off.
    for (const auto& [software, item] :
         {std::pair{ocrNone, 0}, {ocrWinRT, 1}, {ocrTesseract, 3}, {ocrHotFolder, 5}, {ocrAzure, 7}, {ocrMacro, 9}}) {
        config.OcrSoftware = software;
        load();
        EXPECT_EQ(model.Int(QStringLiteral("CoboxOcrSoftware")), item) << software;
        StoreSettings(model, context());
        EXPECT_EQ(config.OcrSoftware, software);
    }
    EXPECT_EQ(model.Text(QStringLiteral("EditOcrMacroName")), config.OcrExeName);
    // Both edits are fed from OcrExeName, so the macro file must not appear in the program edit
    // too.
    EXPECT_EQ(model.Text(QStringLiteral("EditOcrExeName")), "");

    // A program-driven engine whose program is missing is switched off with a warning.
    load();
    model.SetInt(QStringLiteral("CoboxOcrSoftware"), 8);
    model.SetText(QStringLiteral("EditOcrExeName"), place.dir.filePath(QStringLiteral("fehlt")));
    // The answer is queued before the call, because the message appears while StoreSettings is
    // running.
    place.ui.answer(mrOk);
    StoreSettings(model, context());
    EXPECT_EQ(config.OcrSoftware, ocrNone);
    EXPECT_FALSE(model.ModalResultNone) << "the dialog closes all the same";
    // The list of dialogs grows over the whole test, so a count of one also proves that none of
    // the conversions above raised a message.
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].title, "Nicht gefunden");
    EXPECT_EQ(place.ui.dialogs()[0].text,
              "OCR-Software wurde nicht gefunden.\nOCR (s.a. Seite \"Volltextindex | OCR\") wird deaktiviert.");
    EXPECT_EQ(place.ui.dialogs()[0].helpContext, 4550);

    // The macro kind is judged by its macro file, the converter kind by its program.
    const QString existing = emptyFile(QStringLiteral("ocr2.zem"));
    // Item 9 looks at the macro edit and item 4 at the program edit. Both edits first get an
    // existing file, then the one that counts is pointed at a missing one. If the wrong edit were
    // judged, no warning would come.
    for (const auto& [item, edit] : {std::pair{9, "EditOcrMacroName"}, std::pair{4, "EditOcrExeName"}}) {
        SCOPED_TRACE(item);
        load();
        model.SetInt(QStringLiteral("CoboxOcrSoftware"), item);
        model.SetText(QStringLiteral("EditOcrExeName"), existing);
        model.SetText(QStringLiteral("EditOcrMacroName"), existing);
        model.SetText(QLatin1String(edit), place.dir.filePath(QStringLiteral("fehlt")));
        // Earlier rounds have left their dialogs in the list, so only the increase is compared.
        const size_t before = place.ui.dialogs().size();
        place.ui.answer(mrOk);
        StoreSettings(model, context());
        EXPECT_EQ(config.OcrSoftware, ocrNone);
        EXPECT_EQ(place.ui.dialogs().size(), before + 1);
    }

    // The cloud engine stores its own formats, also when none of the list's formats is ticked.
    config.OcrSoftware = ocrAzure;
    // A format that the expected result does not contain, so the check below can only pass if the
    // engine's own list replaces it.
    config.OcrValidFormats = QStringLiteral(".xyz.");
    load();
    StoreSettings(model, context());
    EXPECT_EQ(config.OcrSoftware, ocrAzure);
    EXPECT_EQ(config.OcrValidFormats, ".pdf.jpg.jpeg.png.bmp.tif.tiff.");
}

// A correction differs from a refusal: 0 becomes 8, the user gets a message, and OK still closes
// the dialog. The file is read as well, to show that 8 was saved and not the typed 0.
TEST_F(OptionSettings, DropDownCountBelowOneIsCorrectedWithAWarning)
{
    load();
    model.SetText(QStringLiteral("EditDropdownCount"), QStringLiteral("0"));
    place.ui.answer(mrOk);
    EXPECT_TRUE(OptionsOkClick(model, context())) << "a corrected value keeps nothing open";
    EXPECT_EQ(config.DropDownCount, 8);
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text, "Ungültiger Wert für Kombinationsfelder wurde auf 8 korrigiert.");
    EXPECT_EQ(TMemIniFile(settingsIni()).ReadString("GUI", "DropDownCount", {}), "8");
}

// One list item stands for two stored values, the mode and whether a dialog is shown. Item 3 is
// Mode=2 with ShowDlgFax=0, while item 1 is the manual mode with the dialog.
TEST_F(OptionSettings, FaxModeTwoWithoutDialogIsItsOwnItem)
{
    TImportFaxSetting& fax = profiles->FaxItem();
    fax.UpdateINI(imAuto, false, true, false, true, QStringLiteral("/fax/*.tif"), QStringLiteral("meier"), {}, {}, {});
    load();
    EXPECT_EQ(model.Int(QStringLiteral("CoBoxFaxImport")), 3);
    EXPECT_EQ(model.Text(QStringLiteral("CoBoxFaxImpUserOrComputer")), "meier");

    // The detour over item 1 turns the dialog flag on, so the 0 found at the end must have been
    // written by storing item 3 and cannot be left over from the start.
    model.SetInt(QStringLiteral("CoBoxFaxImport"), 1);
    StoreSettings(model, context());
    EXPECT_EQ(fax.Mode(), imManual);
    EXPECT_TRUE(fax.ShowDlg());
    model.SetInt(QStringLiteral("CoBoxFaxImport"), 3);
    StoreSettings(model, context());
    // Opened only after the second store, so that it reads what that store wrote.
    const TMemIniFile admin(adminIni());
    EXPECT_EQ(admin.ReadString("ImportFax", "Mode", {}), "2");
    EXPECT_EQ(admin.ReadString("Import", "ShowDlgFax", {}), "0");
    EXPECT_TRUE(place.ui.dialogs().empty()) << "no dialog for the fax mode";
}

// A limit of 0 means none. Going from 1000 to 0 needs a restart, going from 0 to 1000 does not,
// and an unreadable "x" counts as 0 and so lifts the limit too.
TEST_F(OptionSettings, LiftingTheRecordLimitAsksForARestart)
{
    for (const auto& [before, typed, restart] : {std::tuple{1000, "0", true}, {0, "1000", false}, {1000, "x", true}}) {
        config.DocMaxRecords = before;
        // A model of its own for each case, so that FMustRestart cannot be carried over from the
        // case before.
        TOptionModel fresh;
        ResetDialogState(fresh, context());
        LoadSettings(fresh, context());
        fresh.SetText(QStringLiteral("EditMaxDocRecords"), QString::fromLatin1(typed));
        // An answer is queued just for the cases that show a message, so none is left waiting for
        // a later dialog.
        if (restart)
            place.ui.answer(mrOk);
        const size_t shown = place.ui.dialogs().size();
        OptionsOkClick(fresh, context());
        EXPECT_EQ(fresh.FMustRestart, restart) << before << " -> " << typed;
        ASSERT_EQ(place.ui.dialogs().size(), shown + (restart ? 1 : 0));
        if (restart) {
            EXPECT_EQ(place.ui.dialogs().back().text, "Starten Sie das Programm bitte neu.");
        }
    }
    // The last case typed "x", so this shows what an unreadable entry leaves in the configuration.
    EXPECT_EQ(config.DocMaxRecords, 0);
}

// A refusal concerns one setting. The click returns false and the old folder stays, yet the two
// other changes reach their files in the same click.
TEST_F(OptionSettings, AnEmptyDocumentFolderKeepsItsPageButTheRestIsSaved)
{
    load();
    const QString folder = config.generalDocumentPath;
    model.SetText(QStringLiteral("EditDocumentPath"), QString());
    model.SetBool(QStringLiteral("CBCreateProtocol"), true);
    model.SetBool(QStringLiteral("CBTreeAutoExpand"), true);
    place.ui.answer(mrOk);
    EXPECT_FALSE(OptionsOkClick(model, context()));
    EXPECT_TRUE(model.ModalResultNone);
    ASSERT_EQ(model.Refusals.size(), 1);
    EXPECT_EQ(model.Refusals[0].page, "TabSh4Document");
    // Sub-page 0 holds the general settings; the archive's own twin of this edit is refused with
    // sub-page 1.
    EXPECT_EQ(model.Refusals[0].subPage, 0);
    EXPECT_EQ(model.Refusals[0].focus, "EditDocumentPath");
    // The click not only notes the refusal but also calls the SelectPage hook with its page.
    EXPECT_EQ(shownPages, QStringList{"TabSh4Document"});
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text, "Ungültige oder unvollständige Angabe in der Option \"Dokumentenverzeichnis\".");
    EXPECT_EQ(config.generalDocumentPath, folder);
    // Read from the files, because the configuration in memory alone would not show that saving
    // went on after the refusal.
    EXPECT_EQ(TMemIniFile(adminIni()).ReadString("DataBase", "Protocol", {}), "1");
    EXPECT_EQ(TMemIniFile(settingsIni()).ReadString("GUI", "TreeAutoExpand", {}), "1");
}

// Copying or moving into the archive folder needs one; a refused folder keeps the previous one.
TEST_F(OptionSettings, ArchiveFolderIsNeededOnlyWhenFilesGoThere)
{
    struct Case {
        int operation;
        bool refused;
    };
    // Operations 1 and 0 put files into the folder and need it; operation 2 does not, and then the
    // empty text is stored as it is. The first element names its type, and the list takes the type
    // of the other braces from it.
    for (const auto& [operation, refused] : {Case{1, true}, {0, true}, {2, false}}) {
        // Set before each load, so that a kept folder can be told from an emptied one: after a
        // refusal it is still /vorher/.
        config.generalArchFilePath = QStringLiteral("/vorher/");
        load();
        model.SetInt(QStringLiteral("RGArchFileOperation"), operation);
        model.SetText(QStringLiteral("EditArchFilePath"), QString());
        if (refused)
            place.ui.answer(mrOk);
        StoreSettings(model, context());
        EXPECT_EQ(model.ModalResultNone, refused) << operation;
        EXPECT_EQ(config.generalArchFilePath, refused ? "/vorher/" : "") << operation;
        if (refused) {
            EXPECT_EQ(model.Refusals.back().page, "TabSh4aDocArch");
            EXPECT_EQ(model.Refusals.back().focus, "EditArchFilePath");
        }
    }
}

// In this mode without administrator rights, which SetUp has switched off, OK still succeeds, but
// admin.ini and the machine file must stay the same byte for byte. The changes made below
// therefore reach into several scopes at once.
TEST_F(OptionSettings, TerminalServerWithoutAdministratorWritesOnlyUserAndArchiveScopes)
{
    config.TerminalServerMode = true;
    const QByteArray admin = test::bytesOf(adminIni());
    const QByteArray machine = test::bytesOf(machineFile());
    load();
    model.SetBool(QStringLiteral("CBTreeAutoExpand"), true);
    model.SetBool(QStringLiteral("CBCreateProtocol"), true);
    model.SetText(QStringLiteral("EditOcrPathName"), QStringLiteral("/ocr/"));
    model.SetBool(QStringLiteral("CBActive_TabSh4DocumentArchive"), true);
    model.SetText(QStringLiteral("EditDocumentPath_Archive"), QStringLiteral("/archiv/"));
    model.SetInt(QStringLiteral("CoBoxFaxImport"), 1);
    TOptionContext c = context();
    // A blocked command together with the manual mode would normally ask for a restart. Here the
    // mode is not stored and stays imNone, so the flag must stay off even with this hook.
    c.mainWindow.FaxImportCommandBlocked = [] { return true; };
    place.ui.answer(mrOk);
    EXPECT_TRUE(OptionsOkClick(model, c));
    // The fax setting lives in admin.ini: its change is dropped with a note, and no restart is
    // asked for it.
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_TRUE(place.ui.dialogs()[0].text.startsWith("Die Einstellungen des Faximports wurden nicht gespeichert."));
    EXPECT_EQ(profiles->FaxItem().Mode(), imNone);
    EXPECT_FALSE(model.FMustRestart);
    EXPECT_EQ(TMemIniFile(settingsIni()).ReadString("GUI", "TreeAutoExpand", {}), "1");
    // The archive's options live in its database and not in a machine-wide file, so they are still
    // written.
    EXPECT_TRUE(dboptionRows().contains("Doc-Opt=T"));
    EXPECT_TRUE(dboptionRows().contains("Doc.DocFilePath=/archiv/"));
    EXPECT_EQ(test::bytesOf(adminIni()), admin);
    EXPECT_EQ(test::bytesOf(machineFile()), machine);
    EXPECT_TRUE(QFileInfo(config.CommonFilesPath + "TerminalServer").isDir());
}

// The manual fax command's blocked state must follow the stored fax mode, else a restart is asked.
TEST_F(OptionSettings, FaxCommandRestartFollowsTheStoredMode)
{
    struct Case {
        bool withFaxSetting;
        bool blocked;
        int item;
        bool restart;
    };
    // Manual mode with a blocked command asks for a restart; with an open command it does not.
    // With item 0 the blocked state already fits. In the last case there is no fax setting at all,
    // so even an open command asks for nothing.
    for (const auto& [withFaxSetting, blocked, item, restart] :
         {Case{true, true, 1, true}, {true, false, 1, false}, {true, true, 0, false}, {false, false, 0, false}}) {
        TOptionModel fresh;
        TOptionContext c = context();
        // A context without import profiles is allowed, and loading and storing have to cope with
        // the null pointer.
        if (!withFaxSetting)
            c.importProfiles = nullptr;
        c.mainWindow.FaxImportCommandBlocked = [blocked] { return blocked; };
        ResetDialogState(fresh, c);
        LoadSettings(fresh, c);
        fresh.SetInt(QStringLiteral("CoBoxFaxImport"), item);
        StoreSettings(fresh, c);
        EXPECT_EQ(fresh.FMustRestart, restart) << withFaxSetting << blocked << item;
    }
}

// The switch decides whether the archive's values apply, not whether they are kept. With Doc-Opt=F
// the folder is stored all the same, so it is there again when the switch is turned on. The table
// holds T and F where the ini files hold 1 and 0.
TEST_F(OptionSettings, ArchiveTwinsAreWrittenWhileTheirOverrideIsOff)
{
    load();
    model.SetBool(QStringLiteral("CBActive_TabSh4DocumentArchive"), false);
    model.SetText(QStringLiteral("EditDocumentPath_Archive"), QStringLiteral("/eigen/"));
    model.SetBool(QStringLiteral("CBArchFileCompress_Archive"), true);
    EXPECT_TRUE(OptionsOkClick(model, context()));
    const QStringList rows = dboptionRows();
    EXPECT_TRUE(rows.contains("Doc-Opt=F"));
    EXPECT_TRUE(rows.contains("Doc.DocFilePath=/eigen/"));
    EXPECT_TRUE(rows.contains("DocArch.FileCompress=T"));
}

TEST_F(OptionSettings, NoOpenArchiveWritesNoArchiveOption)
{
    // Closed before loading, so both loading and storing meet an archive that is set but not open.
    // The click still succeeds and shows no message.
    archive->Close();
    load();
    model.SetBool(QStringLiteral("CBActive_TabSh4DocumentArchive"), true);
    model.SetText(QStringLiteral("EditDocumentPath_Archive"), QStringLiteral("/archiv/"));
    EXPECT_TRUE(OptionsOkClick(model, context()));
    EXPECT_TRUE(place.ui.dialogs().empty());
    // The option can be read only through an open archive. An empty result shows that the value
    // was dropped and not held back for later.
    archive->Open();
    EXPECT_EQ(archive->ReadOption(QStringLiteral("Doc.DocFilePath")), "");
}

// The key forbids while the control offers a choice: item 0 is stored as 0 and item 1 as 1. The
// test starts from the file to check reading, then sets both controls to check writing.
TEST_F(OptionSettings, InvertedDisallowKeys)
{
    TMemIniFile ini(adminIni());
    ini.WriteString("Secure", "DisallowEditAll", "1");
    // The change exists only in memory until this call, so it must come before the configuration
    // reads the file again.
    ini.UpdateFile();
    config.LoadGlobalCfgFromIni();
    load();
    EXPECT_EQ(model.Int(QStringLiteral("RBSecureEditDocs")), 1) << "only own documents";
    EXPECT_EQ(model.Int(QStringLiteral("RBSecureDeleteDocs")), 0);
    // One key goes from 1 to 0 and the other to 1, so neither result can be a value that simply
    // stayed.
    model.SetInt(QStringLiteral("RBSecureEditDocs"), 0);
    model.SetInt(QStringLiteral("RBSecureDeletePermanently"), 1);
    EXPECT_TRUE(OptionsOkClick(model, context()));
    const TMemIniFile saved(adminIni());
    EXPECT_EQ(saved.ReadString("Secure", "DisallowEditAll", {}), "0");
    EXPECT_EQ(saved.ReadString("Secure", "DisallowDeleteFile", {}), "1");
}

// The dialog saves the configuration it was given, the archive rows included.
TEST_F(OptionSettings, TheArchiveRowsComeFromTheGivenConfiguration)
{
    load();
    model.SetText(QStringLiteral("EditDocumentPath_Archive"), QStringLiteral("/eigen/"));
    TConfiguration other;
    // Another configuration becomes the program-wide one during the click, while the context still
    // names the fixture's. If the rows were taken from the program-wide one, /eigen/ would not be
    // found.
    TConfiguration* const program = SetConfiguration(&other);
    const bool saved = OptionsOkClick(model, context());
    // Put back before the first check, because the replacement is a local object and the program
    // must not keep a pointer to it after this test.
    SetConfiguration(program);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(dboptionRows().contains("Doc.DocFilePath=/eigen/"));
}

// A machine file whose folders are still missing can be written when they can be made.
TEST_F(OptionSettings, LocalScopeIsWritableWhereItsFoldersCanBeMade)
{
    // Three levels are missing below the home folder, so a check of the direct parent alone would
    // not be enough.
    const test::ScopedEnv fresh{"XDG_CONFIG_HOME", home.filePath("neu/konto/config")};
    // Makes sure the starting point is right: were the folder already there, the next line would
    // prove nothing.
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(machineFile()).absolutePath()));
    EXPECT_TRUE(LocalScopeWritable());
}

// Each save runs on its own: a scope that cannot be written is reported and the others are saved.
TEST_F(OptionSettings, AFailingSaveIsReportedAndTheNextOneRuns)
{
    load();
    model.SetBool(QStringLiteral("CBTreeAutoExpand"), true);
    model.SetBool(QStringLiteral("CBCreateProtocol"), true);
    model.SetText(QStringLiteral("EditOcrPathName"), QStringLiteral("/ocr/"));
    // A folder is put where each file should be, since a folder cannot be opened for writing,
    // whatever rights the account has. The file has to go first because mkpath fails when a file
    // already bears the name.
    QFile::remove(settingsIni());
    QDir().mkpath(settingsIni());
    QFile::remove(machineFile());
    QDir().mkpath(machineFile());
    EXPECT_FALSE(LocalScopeWritable());
    // One answer for each of the two stores that fail. The user settings are reported first and
    // the registry second.
    place.ui.answer(mrOk);
    place.ui.answer(mrOk);
    // A failed save is no refusal: the entries were valid, so the dialog closes.
    EXPECT_TRUE(OptionsOkClick(model, context()));
    ASSERT_EQ(place.ui.dialogs().size(), 2u);
    EXPECT_TRUE(place.ui.dialogs()[0].text.startsWith("Benutzerspezifische Einstellung konnte nicht gespeichert werden.\n"))
        << place.ui.dialogs()[0].text.toStdString();
    EXPECT_TRUE(place.ui.dialogs()[1].text.startsWith("Fehler beim Speichern in Registrierdatenbank (" + machineFile() +
                                                      ")."))
        << place.ui.dialogs()[1].text.toStdString();
    EXPECT_EQ(TMemIniFile(adminIni()).ReadString("DataBase", "Protocol", {}), "1");
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// Every refused entry: its message, the page, sub-page and control the dialog stays on.
TEST_F(OptionSettings, RefusalsNameTheirPageAndControl)
{
    // One refused entry and everything the dialog should report about it. A subPage of -1 means
    // that the refusal names none, and name is only there to mark the case in a failure.
    struct Case {
        const char* name;
        // Applied after loading, so it starts from valid values and spoils a single setting.
        std::function<void(TOptionModel&)> change;
        QString page;
        int subPage;
        QString focus;
        QString title;
        QString message;
    };
    const QString missing = place.dir.filePath(QStringLiteral("fehlt"));
    const std::vector<Case> cases = {
        {"archive document folder",
         [](TOptionModel& m) {
             m.SetBool(QStringLiteral("CBActive_TabSh4DocumentArchive"), true);
             m.SetText(QStringLiteral("EditDocumentPath_Archive"), QStringLiteral("/"));
         },
         "TabSh4Document", 1, "EditDocumentPath_Archive", "",
         "Ungültige oder unvollständige Angabe in der Option \"Dokumentenverzeichnis\"."},
        {"archive's own archive folder",
         [](TOptionModel& m) {
             // The override has to be on and the operation has to need a folder, here 0; only then
             // is the empty edit an error.
             m.SetBool(QStringLiteral("CBActive_TabSh4aDocArchArchive"), true);
             m.SetInt(QStringLiteral("RGArchFileOperation_Archive"), 0);
             m.SetText(QStringLiteral("EditArchFilePath_Archive"), QString());
         },
         "TabSh4aDocArch", 1, "EditArchFilePath_Archive", "",
         "Ungültige oder unvollständige Angabe in der Option \"Archivverzeichnis\"."},
        {"watched folder without a root or macro",
         [](TOptionModel& m) {
             // With the personal folder switched off, the typed path counts. It is relative and
             // has no macro in front, so it has no fixed place.
             m.SetBool(QStringLiteral("RBtnDWPathPersonal"), false);
             m.SetText(QStringLiteral("EditDWPath"), QStringLiteral("relativ/ordner"));
         },
         "TabSh9DirWatch", -1, "EditDWPath", "Fehlende Daten",
         "Ungültige oder unvollständige Angabe in der Option \"überwachtes Verzeichnis\"."},
        {"common files folder that does not exist",
         [missing](TOptionModel& m) {
             m.SetText(QStringLiteral("EditComFiles"), missing);
             m.SetModified(QStringLiteral("EditComFiles"), true);
         },
         "TabSh3Database", -1, "EditComFiles", "", "Das Verzeichnis \"Gemeinsame Dateien\" ist nicht vorhanden."},
        {"default contact database",
         [missing](TOptionModel& m) { m.SetText(QStringLiteral("EditContactDatabase"), missing); },
         "TabSh3Database", -1, "EditContactDatabase", "", "Kontaktdatenbank wurde nicht gefunden."},
        {"default application database left empty",
         [](TOptionModel& m) { m.SetText(QStringLiteral("EditApplDatabase"), QString()); },
         "TabSh3Database", -1, "EditApplDatabase", "", "Anwendungsdatenbank wurde nicht gefunden."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadAll();  // what the case before stored is forgotten
        // A copy taken before the store, so its values do not follow the configuration when that
        // changes.
        const TConfigurationSnapshot before = config.Snapshot();
        load();
        c.change(model);
        place.ui.answer(mrOk);
        const size_t shown = place.ui.dialogs().size();
        StoreSettings(model, context());
        ASSERT_EQ(place.ui.dialogs().size(), shown + 1);
        const TaskDialogRequest& dialog = place.ui.dialogs().back();
        EXPECT_EQ(dialog.text, c.message);
        EXPECT_EQ(dialog.title, c.title);
        EXPECT_TRUE(model.ModalResultNone);
        ASSERT_EQ(model.Refusals.size(), 1);
        EXPECT_EQ(model.Refusals[0].page, c.page);
        EXPECT_EQ(model.Refusals[0].subPage, c.subPage);
        EXPECT_EQ(model.Refusals[0].focus, c.focus);
        // All six settings are compared in every case, not just the refused one, so a refusal that
        // spoils a neighbouring setting is noticed too.
        EXPECT_EQ(config.CommonFilesPath, before->CommonFilesPath);
        EXPECT_EQ(config.DefaultContactDB, before->DefaultContactDB);
        EXPECT_EQ(config.DefaultApplDatabase, before->DefaultApplDatabase);
        EXPECT_EQ(config.DwPathCmd, before->DwPathCmd);
        EXPECT_EQ(config.archiveDocumentPath, before->archiveDocumentPath);
        EXPECT_EQ(config.ArchiveOpt_Document, before->ArchiveOpt_Document);
        EXPECT_EQ(config.archiveArchFilePath, before->archiveArchFilePath);
    }
    // Index 2 is the watched folder, the third case. This works because each case adds exactly one
    // dialog; a case inserted before it moves the index.
    EXPECT_EQ(place.ui.dialogs()[2].helpContext, 4000);
}

// The option stays off in the configuration with either answer. OK unticks the box and lets the
// dialog close, while Cancel leaves the tick in place and keeps the dialog open for a correction.
TEST_F(OptionSettings, MovingFilesOfExistingDocumentsCannotFollowANumberingMacro)
{
    for (const int answer : {mrOk, mrCancel}) {
        config.generalDefaultForExistingFile = false;
        load();
        model.SetText(QStringLiteral("EditFileNameSyntax"), QStringLiteral("{ReadIdentNo,Rechnung}"));
        model.SetBool(QStringLiteral("CBDefaultForExistingFile"), true);
        place.ui.answer(answer);
        StoreSettings(model, context());
        EXPECT_TRUE(place.ui.dialogs().back().text.startsWith(
            "Die Option \"Vorgabe gilt auch für bestehende Dateien (bei Änderung verschieben)\" kann nicht aktiviert"));
        EXPECT_FALSE(config.generalDefaultForExistingFile);
        EXPECT_EQ(model.ModalResultNone, answer == mrCancel);
        EXPECT_EQ(model.Bool(QStringLiteral("CBDefaultForExistingFile")), answer == mrCancel);
    }
}

TEST_F(OptionSettings, FullTextSettingsMarkTheirChangeAndReachTheAccessFile)
{
    load();
    // Storing what was just loaded must not count as a change. Only then does the flag tell
    // something after the edits below.
    StoreFtiSettings(model, context(), false);
    EXPECT_FALSE(model.FFtiOptModified);
    // Neither text is a number, so the stored values are the fallbacks 4 and 2 checked below. The
    // creation mode in the next lines is a valid choice.
    model.SetText(QStringLiteral("EditIgnoreLength"), QStringLiteral("viele"));
    model.SetText(QStringLiteral("EditMaxFileSize"), QStringLiteral("?"));
    model.SetInt(QStringLiteral("CoBoxFtiCreateMode"), 2);
    StoreFtiSettings(model, context(), false);
    EXPECT_TRUE(model.FFtiOptModified);
    EXPECT_EQ(config.FtiIgnoreLength, 4);
    EXPECT_EQ(config.FtiMaxFileSize, 2);
    EXPECT_EQ(config.FtiMode, fcmDbAttr);

    // An archive reached through an access file keeps the creation mode there too.
    const QString accessFile = place.dir.filePath(QStringLiteral("Server.zecs"));
    {
        TMemIniFile ini(accessFile);
        ini.WriteString("Connection", "Server", "db");
        ini.UpdateFile();
    }
    // This archive only gets its file name and is never opened, so the creation mode must reach
    // the access file without a connection.
    TArchiveDB server;
    server.SetDBFileName(accessFile);
    TOptionContext c = context();
    c.archive = &server;
    // The calls before passed false and were checked in memory only; after this one both files are
    // read.
    StoreFtiSettings(model, c, true);
    EXPECT_EQ(TMemIniFile(accessFile).ReadString("FullTextIndex", "CreateMode", {}), QString::number(fcmDbAttr));
    EXPECT_EQ(TMemIniFile(adminIni()).ReadString("FullTextIndex", "IgnoreLength", {}), "4");

    place.ui.answer(mrYes);
    EXPECT_TRUE(AskRebuildFullTextIndex(nullptr));
    EXPECT_EQ(place.ui.dialogs().back().helpContext, 4528);
    // The default button is No, so confirming the message by habit does not start a rebuild.
    EXPECT_EQ(place.ui.dialogs().back().defaultButton, TMsgDlgBtn::mbNo);
    EXPECT_TRUE(place.ui.dialogs().back().text.startsWith("Möchten Sie den Volltextindex jetzt neu erstellen?\n"));
}

TEST_F(OptionSettings, ANewCommonFilesFolderGetsTheFolderIconFile)
{
    // The path is kept now, because storing replaces CommonFilesPath and the old place could not
    // be found afterwards.
    const QString oldIni = config.CommonFilesPath + QStringLiteral("desktop.ini");
    {
        QFile file(oldIni);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString folder = place.dir.filePath(QStringLiteral("Neu"));
    // The folder must exist beforehand, otherwise the entry is refused and nothing moves.
    QDir().mkpath(folder);
    load();
    model.SetText(QStringLiteral("EditComFiles"), folder);
    model.SetModified(QStringLiteral("EditComFiles"), true);
    StoreSettings(model, context());
    EXPECT_FALSE(model.ModalResultNone);
    // The edit holds the folder without a slash at its end; the configuration keeps it with one,
    // since file names are appended directly to it.
    EXPECT_EQ(config.CommonFilesPath, folder + u'/');
    EXPECT_FALSE(QFileInfo::exists(oldIni));
    const TMemIniFile ini(folder + QStringLiteral("/desktop.ini"));
    EXPECT_EQ(ini.ReadString(".ShellClassInfo", "InfoTip", {}), "Zevara: Gemeinsame Dateien");
    // Only the end is compared, so the check does not depend on the folder in which the icon lies.
    EXPECT_TRUE(ini.ReadString(".ShellClassInfo", "IconFile", {}).endsWith("/ixaFolder.ico"));
    EXPECT_EQ(ini.ReadString(".ShellClassInfo", "IconIndex", {}), "0");
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// The document type list comes from the application database, which the usual context lacks. So
// the test resets and loads with its own context and does not use load().
TEST_F(OptionSettings, FaxDocumentTypeIsChosenFromTheApplicationDatabase)
{
    place.openApplDB();
    place.addDocumentType(QStringLiteral("Rechnung"), QStringLiteral("pdf"), "D");
    TImportFaxSetting& fax = profiles->FaxItem();
    TOptionContext c = context();
    c.applDB = &place.applDB;
    for (const auto& [applName, shown] : {std::pair{"Rechnung", true}, {"Unbekannt", false}}) {
        fax.UpdateINI(imManual, true, false, false, false, {}, {}, {}, {}, QString::fromLatin1(applName));
        ResetDialogState(model, c);
        LoadSettings(model, c);
        const QStringList items = model.Items(QStringLiteral("CoBoxFaxImpApplName"));
        EXPECT_TRUE(items.contains("Rechnung"));
        // A stored name that the database does not know leaves nothing chosen, -1, although the
        // list itself is filled.
        EXPECT_EQ(model.Int(QStringLiteral("CoBoxFaxImpApplName")), shown ? items.indexOf("Rechnung") : -1) << applName;
    }
    // The position is looked up by name, so the test does not rely on how the list is ordered. The
    // loop ended with the unknown name, so the stored name must come from this choice.
    model.SetInt(QStringLiteral("CoBoxFaxImpApplName"), int(model.Items(QStringLiteral("CoBoxFaxImpApplName")).indexOf("Rechnung")));
    StoreSettings(model, c);
    EXPECT_EQ(TMemIniFile(adminIni()).ReadString("ImportFaxDefaultFields", "applname", {}), "Rechnung");
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

TEST_F(OptionSettings, BlockchainWebServiceSettingsFollowTheWebWalletSwitch)
{
    // Set before loading, because the enabled state checked next is worked out from the loaded
    // switch.
    config.BlockchainWebAPI = false;
    load();
    EXPECT_FALSE(model.Enabled(QStringLiteral("Edit4BWebAPIURL")));
    EXPECT_FALSE(model.Enabled(QStringLiteral("Edit4BWebAPIAccount")));
    model.SetBool(QStringLiteral("CB4BWebAPI"), true);
    model.SetText(QStringLiteral("Edit4BWebAPIURL"), QStringLiteral("https://wallet.example/api"));
    model.SetText(QStringLiteral("Edit4BWebAPIAccount"), QStringLiteral("kanzlei-7"));
    EXPECT_TRUE(OptionsOkClick(model, context()));
    const TMemIniFile admin(adminIni());
    EXPECT_EQ(admin.ReadString("Blockchain", "WebAPI", {}), "1");
    EXPECT_EQ(admin.ReadString("Blockchain", "WebAPI.URL", {}), "https://wallet.example/api");
    EXPECT_EQ(admin.ReadString("Blockchain", "WebAPI.Account", {}), "kanzlei-7");
    // After a new load the edit is open, which shows that its state follows the saved switch and
    // not just the click in the dialog.
    load();
    EXPECT_TRUE(model.Enabled(QStringLiteral("Edit4BWebAPIURL")));
}

}  // namespace
}  // namespace zv
