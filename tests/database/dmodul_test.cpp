// Creating and destroying the central data module on a temporary home: local.ini and the
// registry keys, the open-dialog filter, the databases and their wiring, the data sources, the
// run's globals, the spell checker and the spelling options written at shutdown.

#include <gtest/gtest.h>

#include <QFileInfo>

#include "database/application/appl_database.h"
#include "database/dmodul.h"
#include "database/spell_checker.h"
#include "foundation/settings/cfg_params.h"
#include "foundation/settings/configuration.h"
#include "foundation/files/file_security.h"
#include "foundation/ui/image_lists.h"
#include "foundation/settings/ini_file.h"
#include "tests/database/dmodul_support.h"

namespace zv {
namespace {

using test::ModuleEnvironment;

// The second and third rows of the test tell apart a local.ini that lacks the key and one that
// sets it; only the latter may move the root.
struct RegistryCase {
    const char* name;
    const char* localIni;  // null: no local.ini
    const char* root;
};

// The suffixes are joined to the root exactly as it stands. The built-in root ends in a backslash,
// the one from the third row does not, and none is added: a root "A\B" gives "A\BSettings" and
// "A\BApplications\".
TEST(DModulCreate, LocalIniMovesTheRegistryRootAndTheDerivedKeys)
{
    const RegistryCase cases[] = {
        {"no local.ini", nullptr, "SOFTWARE\\Brevant\\Zevara Ixa\\"},
        {"no key", "[Options]\r\nOther=1\r\n", "SOFTWARE\\Brevant\\Zevara Ixa\\"},
        {"key as written", "[Options]\r\nRegistryPath=SOFTWARE\\Kunde\\Zevara\r\n", "SOFTWARE\\Kunde\\Zevara"},
    };
    for (const RegistryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new environment for each row keeps the local.ini of one row from being found by the
        // next.
        ModuleEnvironment env;
        if (c.localIni)
            ModuleEnvironment::writeFile(env.programFolder + "local.ini", c.localIni);
        // The file has to be in place by now, because the root is settled while the module is
        // created.
        const auto module = env.create();
        const QString root = QString::fromUtf8(c.root);
        EXPECT_EQ(RegistryRoot, root);
        EXPECT_EQ(SettingsKey, root + "Settings");
        EXPECT_EQ(ComponentSettingsKey, root + "Component Settings\\");
        EXPECT_EQ(ArchiveStatusKey, root + "ArchiveStatus\\");
        EXPECT_EQ(ApplicationsKey, root + "Applications\\");
    }
}

// The inner block bounds the module's life, so the checks after it see what its destruction leaves
// behind, while the environment still exists.
TEST(DModulCreate, SetsTheRunsGlobalsAndClearsThemAtShutdown)
{
    ModuleEnvironment env;
    {
        const auto module = env.create();
        // Captions and pattern lists alternate, separated by "|". The last group joins the
        // patterns of the three before it, 4 + 4 + 3 = 11, so an extension added to one group has
        // to be added there too.
        EXPECT_EQ(DatabaseFileFilter,
                  "Dokumentarchive|*.rir;*.zesl;*.zeen;*.zecs|Kontaktdatenbanken|*.crmac;*.crmsl;*.crmen;*.crmcs|"
                  "Anwendungsdatenbanken|*.apl;*.aplsl;*.aplcs|Datenbanken|*.rir;*.zesl;*.zeen;*.zecs;*.crmac;"
                  "*.crmsl;*.crmen;*.crmcs;*.apl;*.aplsl;*.aplcs");
        EXPECT_EQ(OpenDialogOptions, TOpenOptions({TOpenOption::ofHideReadOnly, TOpenOption::ofEnableSizing}));
        // This stops the test on null, since the next line dereferences the pointer.
        ASSERT_NE(Configuration(), nullptr);
        EXPECT_EQ(Configuration()->CommonFilesPath, env.commonFiles);
        ASSERT_NE(FileSecurity(), nullptr);
        ASSERT_NE(CfgParams(), nullptr);
        // The resource gives grey; creation makes read-only columns look like the others.
        EXPECT_EQ(module->GridReadonlyColumn.TextColor, clWindowText);
        // Nothing is opened.
        EXPECT_FALSE(module->ApplDatabase().GetConnected());
        // Created without an argument, the module has neither an archive nor a contact database;
        // the wiring test passes true to get both.
        EXPECT_EQ(module->DocArchive(), nullptr);
        EXPECT_EQ(module->ContactDB(), nullptr);
    }
    EXPECT_EQ(Configuration(), nullptr);
    EXPECT_EQ(FileSecurity(), nullptr);
    EXPECT_EQ(CfgParams(), nullptr);
    EXPECT_EQ(ProgressStep, 4099);
}

// Passing true gives the module an archive and a contact database. Both are asserted first because
// everything below reaches through them.
TEST(DModulCreate, WiresEveryEventOfTheTableAndBindsTheDataSources)
{
    ModuleEnvironment env;
    const auto module = env.create(true);
    ASSERT_NE(env.archive(), nullptr);
    ASSERT_NE(env.contact(), nullptr);

    TApplDatabase& appl = module->ApplDatabase();
    EXPECT_TRUE(appl.BeforeExecuteQuery && appl.AfterExecuteQuery && appl.OnGetActionProtect &&
                appl.OnExecuteCommand && appl.OnConvertCmdStr && appl.OnConvertDataStr && appl.OnSetPrivVar &&
                appl.OnShowHintPopup && appl.OnTableApplModified);
    // The main window assigns these itself.
    EXPECT_FALSE(appl.AfterConnect || appl.AfterCloseConnection || appl.OnWriteStatusBar);

    TAdaptableDatabase& contact = env.contact()->db;
    EXPECT_TRUE(contact.OnExecuteCommand && contact.BeforeExecuteQuery && contact.AfterExecuteQuery &&
                contact.AfterPickListChanged);
    // Of the twelve events checked on the archive below, the contact database gets the four above,
    // and these eight must stay unassigned.
    EXPECT_FALSE(contact.AfterConnect || contact.AfterCloseConnection || contact.OnConvertCmdStr ||
                 contact.OnConvertDataStr || contact.OnSetPrivVar || contact.OnGetActionProtect ||
                 contact.OnWriteStatusBar || contact.OnShowHintPopup);
    EXPECT_NE(contact.ApplDatabase(), nullptr);

    TAdaptableDatabase& archive = env.archive()->db;
    // The archive gets all twelve, including the connect, close and status bar events that
    // creation leaves empty on the application database.
    EXPECT_TRUE(archive.AfterCloseConnection && archive.AfterConnect && archive.AfterExecuteQuery &&
                archive.AfterPickListChanged && archive.BeforeExecuteQuery && archive.OnConvertCmdStr &&
                archive.OnConvertDataStr && archive.OnSetPrivVar && archive.OnExecuteCommand &&
                archive.OnGetActionProtect && archive.OnShowHintPopup && archive.OnWriteStatusBar);
    EXPECT_NE(archive.ApplDatabase(), nullptr);
    // The application database refers to the archive twice: through its application side here and
    // through its database object below. Both must belong to the same archive.
    EXPECT_EQ(appl.DocArchive(), &env.archive()->appl);
    // To-dos added by macro take the GUIDs of these two databases.
    EXPECT_EQ(appl.DocArchiveDB(), &archive);
    EXPECT_EQ(appl.ContactDB(), &contact);

    // The pairs are compared by address, so a source bound to another data set of the same kind
    // would fail. The data sets come from three owners: archive, application database and contact
    // database.
    const std::pair<const TDataSource*, const TDataSet*> bound[] = {
        {&module->DataSourceDoc, &env.archive()->QueryDoc()},
        {&module->DataSourceDocVers, &env.archive()->QueryDocVers()},
        {&module->DataSourceAppl, &appl.TableAppl()},
        {&module->DataSourceFileExt, &appl.TableFileExt()},
        {&module->DataSourceApplCmd, &appl.TableCmd()},
        {&module->DataSourceTemplate, &appl.TableTemplate()},
        {&module->DataSourceScheduler, &appl.QueryScheduler()},
        {&module->DataSourceResource, &appl.QueryResource()},
        {&module->DataSourceContact, &env.contact()->QueryContact()},
    };
    for (const auto& [source, dataSet] : bound)
        EXPECT_EQ(source->DataSet(), dataSet);
    EXPECT_TRUE(module->DataSourceDoc.OnDataChange);
}

TEST(DModulCreate, AFailureWhileCreatingLeavesNoGlobalsBehind)
{
    ModuleEnvironment env;
    // The return type is spelled out because the body only throws; a deduced type would be void
    // and would not fit the factory.
    InstallModuleContactDBFactory([](TDModul&) -> std::unique_ptr<IModuleContactDB> {
        throw EZeError(QStringLiteral("Kontaktdatenbank fehlt"));
    });
    // A try block instead of EXPECT_THROW lets the message be compared, which shows that the
    // exception reaches the caller unchanged. ADD_FAILURE covers the case that nothing is thrown.
    try {
        env.create();
        ADD_FAILURE() << "no exception";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "Kontaktdatenbank fehlt");
    }
    // A failed creation hands out no module whose destruction could clear these pointers, so the
    // creation itself has to leave them null.
    EXPECT_EQ(Configuration(), nullptr);
    EXPECT_EQ(FileSecurity(), nullptr);
    EXPECT_EQ(CfgParams(), nullptr);
}

TEST(DModulCreate, AnUnreadableDocumentImageIsLoggedAndCreationGoesOn)
{
    ModuleEnvironment env;
    ModuleEnvironment::writeFile(env.commonFiles + "DocImages/kaputt.svg", "kein Bild");
    // The images are declared before the module and so outlive it, which matters because the
    // module's application database keeps a pointer to one of these lists.
    TDModImages images;
    // Taken before the creation as the baseline: the broken file must add no entry.
    const int builtIn = images.DocImagesSvg().Count();
    TDModImages* previous = SetDModImages(&images);
    std::unique_ptr<TDModul> module;
    EXPECT_NO_THROW(module = env.create());
    // Put back before the first ASSERT, which could leave the test early with the global still
    // pointing at a local object.
    SetDModImages(previous);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(images.DocImagesSvg().Count(), builtIn);
    EXPECT_EQ(module->ApplDatabase().DocImages(), &images.DocImagesSvg());
    const QString log = QString::fromUtf8(ModuleEnvironment::readFile(env.commonFiles + "Logs/Error.log"));
    EXPECT_TRUE(log.contains("DModImages.Create: Die Grafik \"" + env.commonFiles + "DocImages/kaputt.svg\""))
        << log.toStdString();
}

// ---------------------------------------------------------------- spell checker

struct SpellCase {
    const char* name;
    // The [GUI] switch written to the user's Settings.ini. When off, no dictionary may load even
    // if both exist.
    bool spellCheck;
    const char* language;    // three-letter language text
    bool ownDictionary;      // in the common files folder
    bool systemDictionary;   // in the system's folder
    const char* loadedFrom;  // "own", "system" or "" (none)
};

// The dictionary in the common files wins over the system's one. A language other than German
// takes the English dictionary, as the Polish row shows, and with no dictionary at all the checker
// stays unloaded without an error.
TEST(DModulCreate, SpellCheckerTakesTheCommonFilesDictionaryThenTheSystemsOne)
{
    const SpellCase cases[] = {
        {"German, own first", true, "DEU", true, true, "own"},
        {"German, system", true, "DEU", false, true, "system"},
        {"no dictionaries", true, "DEU", false, false, ""},
        {"English", true, "ENU", true, false, "own"},
        {"Polish takes English", true, "PLK", false, true, "system"},
        {"switched off", false, "DEU", true, true, ""},
    };
    for (const SpellCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleEnvironment env;
        const bool german = QLatin1String(c.language) == QLatin1String("DEU");
        // The name keeps its trailing dot because the extension is appended to it. For "PLK" it is
        // "en_US.", so the system's dictionary is expected at the system folder plus "en_US.dic".
        const QString name = german ? "de_DE_frami." : "en_US.";
        const QString own = env.commonFiles + "SpellCheck/" + (german ? "de_DE/" : "en_US/") + name;
        if (c.ownDictionary)
            test::writeTinyDictionary(own);
        if (c.systemDictionary)
            test::writeTinyDictionary(env.systemDictionaries + name);
        // IgnoreUrls=0 differs from the value 1 that the shutdown test gets without setting it, so
        // reading it back as false proves that the file was used. IgnoreEmails is left out on
        // purpose and has to keep its default, true.
        ModuleEnvironment::writeFile(env.userFolder() + "Settings.ini",
                                     QByteArray("[GUI]\r\nSpellCheck=") + (c.spellCheck ? "1" : "0") +
                                         "\r\n[SpellCheck]\r\nIgnoreRepeatedWords=1\r\nIgnoreUrls=0\r\n");
        // The language texts are shared by the whole process, so they are replaced just for the
        // creation and emptied right after it.
        SetLanguageTexts({{"rsLanguageExt", QString::fromLatin1(c.language)}});
        const auto module = env.create();
        SetLanguageTexts({});

        const TSpellChecker& checker = module->SpellChecker();
        const QString from = QString::fromLatin1(c.loadedFrom);
        EXPECT_EQ(checker.Loaded(), !from.isEmpty());
        EXPECT_EQ(checker.CheckAsYouType, !from.isEmpty());
        if (from == "own") {
            EXPECT_EQ(checker.LanguageDicFile(), own + "dic");
        } else if (from == "system") {
            EXPECT_EQ(checker.LanguageDicFile(), env.systemDictionaries + name + "dic");
        }
        // The condition is the switch, not whether a dictionary was loaded: in the row without
        // dictionaries the user dictionaries and the options must be set all the same.
        if (c.spellCheck) {
            EXPECT_EQ(checker.UserDictionaryFiles(),
                      QStringList({env.userFolder() + "SpellCheck.txt", env.commonFiles + "SpellCheck/Macro.txt"}));
            EXPECT_TRUE(checker.Options.IgnoreRepeatedWords);
            EXPECT_FALSE(checker.Options.IgnoreUrls);
            EXPECT_TRUE(checker.Options.IgnoreEmails);
        } else {
            EXPECT_TRUE(checker.UserDictionaryFiles().isEmpty());
        }
    }
}

TEST(DModulCreate, ShutdownWritesTheSpellingOptionsEvenWhenSpellCheckingIsOff)
{
    ModuleEnvironment env;
    const QString settings = env.userFolder() + "Settings.ini";
    // The file starts without a [SpellCheck] section, so the one found later can only come from
    // the shutdown.
    ModuleEnvironment::writeFile(settings, "[GUI]\r\nSpellCheck=0\r\n");
    {
        const auto module = env.create();
        // Just this option is set by hand; the other five written below carry the values they had
        // after creation.
        module->SpellChecker().Options.IgnoreRepeatedWords = true;
    }
    const QString text = QString::fromUtf8(ModuleEnvironment::readFile(settings));
    const qsizetype section = text.indexOf("[SpellCheck]");
    // indexOf gives -1 when the section is missing, and the text cut out below would then mean
    // nothing.
    ASSERT_GE(section, 0) << text.toStdString();
    // The cut runs to the end of the file, so the test also requires that the section comes last
    // and its keys stand in this order. Skipping empty parts drops the piece after the final line
    // break.
    EXPECT_EQ(text.mid(section).split("\r\n", Qt::SkipEmptyParts),
              QStringList({"[SpellCheck]", "IgnoreEmails=1", "IgnoreMixedCaseWords=1", "IgnoreRepeatedWords=1",
                           "IgnoreUpperCaseWords=1", "IgnoreUrls=1", "IgnoreWordsWithNumbers=1"}));
}

TEST(DModulCreate, TheUsersWordsAreSavedAtShutdownTheMacroWordsNever)
{
    ModuleEnvironment env;
    test::writeTinyDictionary(env.commonFiles + "SpellCheck/de_DE/de_DE_frami.");
    // The section names are what counts as commands; [PrintDoc] has no keys and still has to
    // become a word.
    ModuleEnvironment::writeFile(env.programFolder + "zeapi.ini", "[OpenDoc]\r\nParams=1\r\n[PrintDoc]\r\n");
    const QString macro = env.commonFiles + "SpellCheck/Macro.txt";
    // Declared outside the block so that the bytes read after creation can be compared once the
    // module is gone.
    QByteArray macroWords;
    {
        const auto module = env.create();
        // The macro commands of the program folder become words of the second user dictionary.
        macroWords = ModuleEnvironment::readFile(macro);
        TSpellChecker& checker = module->SpellChecker();
        EXPECT_TRUE(checker.IsWordCorrect("OpenDoc"));
        EXPECT_TRUE(checker.IsWordCorrect("PrintDoc"));
        // Checked before adding, so that the later success can only be due to AddWord.
        EXPECT_FALSE(checker.IsWordCorrect("Zevarawort"));
        checker.AddWord("Zevarawort");
        EXPECT_TRUE(checker.IsWordCorrect("Zevarawort"));
    }
    // Exactly the added word and a line feed: macro words must not leak into the user's own file.
    EXPECT_EQ(ModuleEnvironment::readFile(env.userFolder() + "SpellCheck.txt"), "Zevarawort\n");
    EXPECT_EQ(ModuleEnvironment::readFile(macro), macroWords);
}

}  // namespace
}  // namespace zv
