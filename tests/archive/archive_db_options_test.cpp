// Units: archive_db_options

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "archive/archive_db.h"
#include "database/dataaccess/dataset.h"
#include "foundation/files/file_security.h"
#include "foundation/settings/configuration.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::Engine;

using Rows = std::vector<std::pair<QString, QString>>;

// An open new archive on the engine with a file-security object of the run.
class ArchiveOptions : public ::testing::TestWithParam<Engine> {
protected:
    // The file security is registered as a pointer to a member of the fixture, so it must not stay
    // registered beyond the test. TearDown runs even when an ASSERT here fails.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        SetFileSecurity(&security);
    }

    // The members are destroyed after this, the file security before the archive. Without the
    // reset the archive would be torn down while the global still points to a destroyed object.
    void TearDown() override { SetFileSecurity(nullptr); }

    // Writes straight to the option table, past the configuration, and replaces a row that already
    // has the name. The settings change only with the next load.
    void writeRows(const Rows& rows)
    {
        for (const auto& [name, value] : rows)
            archive->WriteOption(name, value);
    }

    // The "AS." and "FS." rows as "name=value", sorted.
    QStringList listRows()
    {
        // The dot in both patterns keeps the switches "AS-Opt" and "FS-Opt" out of the list. They
        // are checked through ReadOption instead.
        auto query = archive->CreateFDQuery();
        query->SetSQL(QStringLiteral("SELECT optname, optvalue FROM dboption WHERE optname LIKE 'AS.%' OR optname LIKE "
                                     "'FS.%'"));
        query->Open();
        QStringList rows;
        for (; !query->Eof(); query->Next())
            rows.append(query->FieldByName("optname").AsString() + u'=' + query->FieldByName("optvalue").AsString());
        // The query has no ORDER BY and the engines may return the rows in different orders.
        rows.sort();
        return rows;
    }

    QStringList archiveDefinitions() { return security.SaveToStrings_Archive(); }

    // The archive, the file security and the configuration reference all depend on the place, so
    // it has to be declared first.
    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    TFileSecurity security{place.dir.filePath(QStringLiteral("access.ini"))};
    TConfiguration& config = place.config;
};

TEST_P(ArchiveOptions, LoadsTheRowsIntoConfigurationAndFileSecurity)
{
    // The general values differ from the archive's rows, so each check below shows which of the
    // two is in effect.
    config.generalDocumentPath = QStringLiteral("/allgemein/dok/");
    config.generalArchFilePath = QStringLiteral("/allgemein/arch/");
    config.generalProtectedActions = {QStringLiteral("actPrint=0")};
    writeRows({{"Doc-Opt", "T"},
               {"Doc.DocFilePath", "/archiv/dok"},
               {"Doc.FileNameSyntax", "{Doc:Name}"},
               {"Doc.AllowEditFilename", "T"},
               {"Doc.DefForExistFile", "T"},
               {"DocArch-Opt", "T"},
               {"DocArch.ArchFilePath", "/archiv/arch/"},
               {"DocArch.FileCompress", "T"},
               {"DocArch.FileOperation", "1"},
               {"AS-Opt", "T"},
               {"AS.actDelete", "2"},
               {"AS.actEdit", "meier"},
               {"FS-Opt", "T"},
               {"FS.Lesen", "meier=R,schulze=RW"}});
    // Stored rows alone change nothing; they take effect only through a load.
    EXPECT_FALSE(archive->HasArchiveSpecificCfg());

    archive->LoadArchiveSpecificCfg();

    EXPECT_TRUE(archive->HasArchiveSpecificCfg());
    // The row holds "/archiv/dok" without a slash at the end, and the load adds it. The archive
    // folder below already has one and gets no second.
    EXPECT_EQ(config.DocumentPath(), "/archiv/dok/");
    EXPECT_EQ(config.FileNameSyntax(), "{Doc:Name}");
    EXPECT_TRUE(config.AllowEditFilename());
    EXPECT_TRUE(config.DefaultForExistingFile());
    EXPECT_EQ(config.ArchFilePath(), "/archiv/arch/");
    EXPECT_TRUE(config.ArchFileCompress());
    EXPECT_EQ(config.ArchFileOperation(), ifoMove);
    // Each "AS." row loses its prefix and becomes "name=value": "AS.actDelete" with "2" gives
    // "actDelete=2". The order of the rows is not fixed, hence the sort.
    QStringList actions = config.ProtectedActions();
    actions.sort();
    EXPECT_EQ(actions, QStringList({"actDelete=2", "actEdit=meier"}));
    EXPECT_TRUE(security.UseArchiveOpt());
    // The value has equal signs of its own, so only the first one in a line separates the
    // definition's name from its accounts.
    EXPECT_EQ(archiveDefinitions(), QStringList({"Lesen=meier=R,schulze=RW"}));

    // Closing gives the general values back.
    archive->Close();
    // The rows are still in the database; only the loaded settings are dropped, so they cannot
    // carry over to another archive.
    EXPECT_FALSE(archive->HasArchiveSpecificCfg());
    EXPECT_EQ(config.DocumentPath(), "/allgemein/dok/");
    EXPECT_EQ(config.ArchFilePath(), "/allgemein/arch/");
    EXPECT_EQ(config.ProtectedActions(), QStringList({"actPrint=0"}));

    // Opening loads them again.
    archive->Open();
    // No explicit load is called here, so opening the archive does it.
    EXPECT_TRUE(archive->HasArchiveSpecificCfg());
    EXPECT_EQ(config.DocumentPath(), "/archiv/dok/");
}

// An archive without the rows switches every override off and clears the access definitions
// another archive left.
TEST_P(ArchiveOptions, WithoutRowsEverythingIsOffAndTheDefinitionsAreCleared)
{
    // Everything is set to a value that differs from the expected result. A load that merely
    // skipped missing rows would leave these in place and fail.
    config.ArchiveOpt_Document = config.ArchiveOpt_DocArch = config.ArchiveOpt_ProtectedActions = true;
    config.archiveDocumentPath = config.archiveArchFilePath = QStringLiteral("/anderes/");
    config.archiveArchFileOperation = ifoCopy;
    config.archiveProtectedActions = {QStringLiteral("actDelete=2")};
    security.SetUseArchiveOpt(true);
    security.LoadFromStrings_Archive({QStringLiteral("Lesen=meier=R")});

    archive->LoadArchiveSpecificCfg();

    // One switch left on would make this true, so it covers the three in the configuration and the
    // one in the file security.
    EXPECT_FALSE(archive->HasArchiveSpecificCfg());
    EXPECT_EQ(config.archiveDocumentPath, "") << "no folder is no root folder";
    EXPECT_EQ(config.archiveArchFilePath, "");
    // A missing row ends as ifoNone, not as ifoCopy, which is stored as "0". An absent text must
    // not be read as the number zero.
    EXPECT_EQ(config.archiveArchFileOperation, ifoNone);
    EXPECT_TRUE(config.archiveProtectedActions.isEmpty());
    EXPECT_TRUE(security.AccessListArchive().empty());
}

TEST_P(ArchiveOptions, SavingRewritesTheRowsAndLoadsBackTheSame)
{
    config.ArchiveOpt_Document = true;
    config.archiveDocumentPath = QStringLiteral("/archiv/dok/");
    config.archiveFileNameSyntax = QStringLiteral("{Doc:Name}_{Doc:ID}");
    config.archiveAllowEditFilename = false;
    config.archiveDefaultForExistingFile = true;
    // This group is switched off but still has values. They must be saved all the same, so that
    // switching it on later brings them back.
    config.ArchiveOpt_DocArch = false;
    config.archiveArchFilePath = QString();
    config.archiveArchFileCompress = true;
    config.archiveArchFileOperation = ifoCopy;
    config.ArchiveOpt_ProtectedActions = true;
    config.archiveProtectedActions = {QStringLiteral("actDelete=2"), QStringLiteral("actEdit=meier"),
                                      QStringLiteral("actPrint=")};
    security.SetUseArchiveOpt(true);
    security.LoadFromStrings_Archive({QStringLiteral("Lesen=meier=R"), QStringLiteral("Schreiben=meier=RW")});
    // Rows of an earlier save that the lists no longer hold.
    writeRows({{"AS.actOld", "1"}, {"FS.Alt", "meier=R"}});

    // Overwriting by name would not be enough: the rows of names no longer in the lists have to be
    // removed too.
    archive->SaveArchiveSpecificCfg();

    // Switches are stored as "T" or "F" and ifoCopy as "0". The empty folder stays empty and does
    // not turn into "/".
    const Rows expected = {{"Doc-Opt", "T"},
                           {"Doc.DocFilePath", "/archiv/dok/"},
                           {"Doc.FileNameSyntax", "{Doc:Name}_{Doc:ID}"},
                           {"Doc.AllowEditFilename", "F"},
                           {"Doc.DefForExistFile", "T"},
                           {"DocArch-Opt", "F"},
                           {"DocArch.ArchFilePath", ""},
                           {"DocArch.FileCompress", "T"},
                           {"DocArch.FileOperation", "0"},
                           {"AS-Opt", "T"},
                           {"FS-Opt", "T"}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(archive->ReadOption(name), value) << name.toStdString();
    // "AS.actPrint=" shows that an action without a value keeps its row, while actOld and Alt are
    // gone.
    EXPECT_EQ(listRows(), QStringList({"AS.actDelete=2", "AS.actEdit=meier", "AS.actPrint=", "FS.Lesen=meier=R",
                                       "FS.Schreiben=meier=RW"}));

    // Loading gives back what was saved.
    const TArchiveSettings saved = config;
    // Resets only the part of the configuration that belongs to the archive and leaves the general
    // settings alone. The copy above has to be taken first, as it is what the loaded values are
    // compared with.
    static_cast<TArchiveSettings&>(config) = TArchiveSettings{};
    security.SetUseArchiveOpt(false);
    // With these arguments the archive's access lists are emptied; the last save of this test
    // shows it by leaving no "FS." row.
    security.ClearAccessLists(false, true);
    archive->LoadArchiveSpecificCfg();
    EXPECT_EQ(config.ArchiveOpt_Document, saved.ArchiveOpt_Document);
    EXPECT_EQ(config.archiveDocumentPath, saved.archiveDocumentPath);
    EXPECT_EQ(config.archiveFileNameSyntax, saved.archiveFileNameSyntax);
    EXPECT_EQ(config.archiveAllowEditFilename, saved.archiveAllowEditFilename);
    EXPECT_EQ(config.archiveDefaultForExistingFile, saved.archiveDefaultForExistingFile);
    EXPECT_EQ(config.ArchiveOpt_DocArch, saved.ArchiveOpt_DocArch);
    EXPECT_EQ(config.archiveArchFilePath, saved.archiveArchFilePath);
    EXPECT_EQ(config.archiveArchFileCompress, saved.archiveArchFileCompress);
    EXPECT_EQ(config.archiveArchFileOperation, saved.archiveArchFileOperation);
    EXPECT_EQ(config.ArchiveOpt_ProtectedActions, saved.ArchiveOpt_ProtectedActions);
    // Rows may come back in another order. The saved list was written in sorted order, so sorting
    // this one is enough.
    QStringList actions = config.archiveProtectedActions;
    actions.sort();
    EXPECT_EQ(actions, saved.archiveProtectedActions);
    EXPECT_TRUE(security.UseArchiveOpt());
    EXPECT_EQ(archiveDefinitions(), QStringList({"Lesen=meier=R", "Schreiben=meier=RW"}));

    // A second save with an action and a definition fewer leaves exactly the others, and no
    // definition at all leaves no "FS." row.
    config.archiveProtectedActions.removeAll(QStringLiteral("actEdit=meier"));
    // Loading replaces the archive's definitions and does not add to them, so "Lesen" is gone
    // after this.
    security.LoadFromStrings_Archive({QStringLiteral("Schreiben=meier=RW")});
    archive->SaveArchiveSpecificCfg();
    EXPECT_EQ(listRows(), QStringList({"AS.actDelete=2", "AS.actPrint=", "FS.Schreiben=meier=RW"}));
    security.ClearAccessLists(false, true);
    security.SetUseArchiveOpt(false);
    archive->SaveArchiveSpecificCfg();
    EXPECT_EQ(listRows(), QStringList({"AS.actDelete=2", "AS.actPrint="}));
    // A switch that is off keeps its row with "F", unlike an entry removed from a list, whose row
    // disappears.
    EXPECT_EQ(archive->ReadOption(QStringLiteral("FS-Opt")), "F");
}

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveOptions, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- SQLite only

class ArchiveOptionValues : public ArchiveOptions {};

// How the stored texts read: a switch only for "T", the file operation only for 0, 1 and 2, a
// folder with its trailing "/" and an empty one as it is.
TEST_P(ArchiveOptionValues, StoredTextsReadAsTheirValues)
{
    // One stored text is read in three ways at once: as a switch, as a file operation and as a
    // folder.
    struct Case {
        const char* stored;
        bool switchOn;
        TImpFileOperation operation;
        const char* folder;
    };
    // Only the exact "T" switches on; "t" and "True" do not. As an operation "0" is ifoCopy and
    // "1" is ifoMove, while "2" and whatever is no known number give ifoNone. A folder that
    // already ends in "/" stays as it is.
    const Case cases[] = {
        {"T", true, ifoNone, "T/"},
        {"t", false, ifoNone, "t/"},
        {"F", false, ifoNone, "F/"},
        {"True", false, ifoNone, "True/"},
        {"", false, ifoNone, ""},
        {"0", false, ifoCopy, "0/"},
        {"1", false, ifoMove, "1/"},
        {"2", false, ifoNone, "2/"},
        {"3", false, ifoNone, "3/"},
        {"-1", false, ifoNone, "-1/"},
        {"/srv/dok/", false, ifoNone, "/srv/dok/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const QString stored = QString::fromUtf8(c.stored);
        // The same text goes into ten rows, so each case sets every option the checks below read
        // and nothing remains from the case before.
        writeRows({{"Doc-Opt", stored},
                   {"Doc.AllowEditFilename", stored},
                   {"Doc.DefForExistFile", stored},
                   {"DocArch-Opt", stored},
                   {"DocArch.FileCompress", stored},
                   {"AS-Opt", stored},
                   {"FS-Opt", stored},
                   {"DocArch.FileOperation", stored},
                   {"Doc.DocFilePath", stored},
                   {"DocArch.ArchFilePath", stored}});
        archive->LoadArchiveSpecificCfg();
        for (const bool value : {config.ArchiveOpt_Document, config.archiveAllowEditFilename,
                                 config.archiveDefaultForExistingFile, config.ArchiveOpt_DocArch,
                                 config.archiveArchFileCompress, config.ArchiveOpt_ProtectedActions,
                                 security.UseArchiveOpt()})
            EXPECT_EQ(value, c.switchOn);
        // The four switches hold the same text in each case, so they are on or off together.
        EXPECT_EQ(archive->HasArchiveSpecificCfg(), c.switchOn);
        EXPECT_EQ(config.archiveArchFileOperation, c.operation);
        EXPECT_EQ(config.archiveDocumentPath, c.folder);
        EXPECT_EQ(config.archiveArchFilePath, c.folder);
    }
}

// Any one of the four switches makes the archive's settings count.
TEST_P(ArchiveOptionValues, AnyOneSwitchCounts)
{
    // Three switches belong to the configuration, the fourth to the file security. The lambdas
    // delay the setting until the loop has cleared the others.
    const std::vector<std::function<void()>> switches = {
        [&] { config.ArchiveOpt_Document = true; },
        [&] { config.ArchiveOpt_DocArch = true; },
        [&] { config.ArchiveOpt_ProtectedActions = true; },
        [&] { security.SetUseArchiveOpt(true); },
    };
    for (size_t i = 0; i < switches.size(); ++i) {
        // The configuration's reset does not reach the file security, so its switch needs the
        // separate call. Without it the fourth could hide a failure after it had once been set.
        config.ResetArchiveSettings();
        security.SetUseArchiveOpt(false);
        EXPECT_FALSE(archive->HasArchiveSpecificCfg());
        switches[i]();
        EXPECT_TRUE(archive->HasArchiveSpecificCfg()) << i;
    }
}

TEST_P(ArchiveOptionValues, NotConnectedRaisesAndChangesNothing)
{
    // A row that would switch the document settings on if a load went through, so the check at the
    // end can tell that none did.
    writeRows({{"Doc-Opt", "T"}});
    archive->Close();
    // Set after Close, because closing itself takes the archive's settings back and could wipe the
    // value.
    config.archiveDocumentPath = QStringLiteral("/bleibt/");
    EXPECT_EQ(test::errorOf([&] { archive->LoadArchiveSpecificCfg(); }),
              "Archivspezifische Einstellung konnte nicht ermittelt werden. Die Datenbank ist nicht verbunden.");
    EXPECT_EQ(test::errorOf([&] { archive->SaveArchiveSpecificCfg(); }),
              "Archivspezifische Einstellung kann nicht gespeichert werden. Die Datenbank ist nicht verbunden.");
    // Both calls must raise before they touch the configuration; a load that first cleared the
    // settings would lose the folder.
    EXPECT_FALSE(config.ArchiveOpt_Document);
    EXPECT_EQ(config.archiveDocumentPath, "/bleibt/");
}

// A save that fails part way leaves the rows as they were.
TEST_P(ArchiveOptionValues, AFailedSaveWritesNothing)
{
    writeRows({{"Doc-Opt", "F"}, {"AS.actOld", "1"}});
    // The trigger refuses only "FS." rows, so the other options could still be written. That makes
    // the save fail in the middle and not at the start.
    archive->Connection().ExecSQL(QStringLiteral(
        "CREATE TRIGGER refuse_fs BEFORE INSERT ON dboption WHEN NEW.optname LIKE 'FS.%' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    config.ArchiveOpt_Document = true;
    config.archiveProtectedActions = {QStringLiteral("actDelete=2")};
    // At least one definition is needed, otherwise no "FS." row is inserted and the trigger never
    // fires.
    security.LoadFromStrings_Archive({QStringLiteral("Lesen=meier=R")});

    // Only the failure counts here, not its kind or text, which comes from the database.
    EXPECT_ANY_THROW(archive->SaveArchiveSpecificCfg());

    EXPECT_EQ(archive->ReadOption(QStringLiteral("Doc-Opt")), "F");
    // Neither the removal of actOld nor the new actDelete row may remain: the save takes effect as
    // a whole or not at all.
    EXPECT_EQ(listRows(), QStringList({"AS.actOld=1"}));
}

// An access definition longer than an option value would be stored cut short (and with it the
// rights of the accounts at its end): the save is refused and the rows stay as they were.
TEST_P(ArchiveOptionValues, AValueTooLongForItsRowWritesNothing)
{
    writeRows({{"Doc-Opt", "F"}, {"AS.actOld", "1"}});
    config.ArchiveOpt_Document = true;
    QStringList accounts;
    // Ten entries of 12 characters, thirty of 13 and 39 commas make 549 characters, well over the
    // 254 the field takes.
    for (int i = 0; i < 40; ++i)
        accounts << QStringLiteral("benutzer%1=RW").arg(i);
    security.LoadFromStrings_Archive({QStringLiteral("Lesen=") + accounts.join(u',')});

    // If nothing is raised, ADD_FAILURE reports it. An exception of another type is not caught
    // here and fails the test as well.
    try {
        archive->SaveArchiveSpecificCfg();
        ADD_FAILURE() << "saved";
    } catch (const EZeError& e) {
        // The message names the full row including its "FS." prefix, and the limit, so the user
        // can find the definition that is too long.
        EXPECT_EQ(e.message(), QStringLiteral("\"FS.Lesen\" kann nicht gespeichert werden. "
                                              "Das Datenfeld optvalue kann maximal 254 Zeichen aufnehmen."));
    }
    // The configuration has this switch on, so "F" shows that no value was written ahead of the
    // refusal.
    EXPECT_EQ(archive->ReadOption(QStringLiteral("Doc-Opt")), "F");
    EXPECT_EQ(listRows(), QStringList({"AS.actOld=1"}));
}

// These tests run on SQLite alone: the failing save uses a trigger in SQLite's own syntax, with
// WHEN and RAISE(ABORT).
INSTANTIATE_TEST_SUITE_P(SQLite, ArchiveOptionValues, ::testing::Values(Engine::SQLite),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
