/*
 * Checks the archive from two sides: through the narrow interface it offers the application
 * database, and as the part of the central data module that raises events. The first fixture opens
 * a real SQLite archive and fills it with four rows, so that counts, current document and pick
 * list can be compared with known data. The second lets the data module create the archive and
 * replaces the main window and the folder watch with recorders. Events raised on the archive then
 * show up as recorded call texts, which are compared with the expected ones.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "archive/archive_db.h"
#include "archive/archive_db_module.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attrs.h"
#include "database/module_hooks.h"
#include "tests/archive/archive_support.h"
#include "tests/database/dmodul_support.h"

namespace zv {
namespace {

// ---------------------------------------------------------------- the application database's view

// An open SQLite archive with documents of two types in the active and the archived table.
class ArchiveApplView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        // Only the table name is put in as text, because SQL cannot bind an identifier as a
        // parameter; the values are all bound.
        const QString insert = QStringLiteral(
            "INSERT INTO %1 (docid, applname, filename) VALUES (:parDocID, :parAppl, :parFile)");
        TFDConnection& c = archive->Connection();
        c.ExecSQL(insert.arg("document"), {1, QStringLiteral("Rechnung"), QStringLiteral("/daten/r1.pdf")});
        // The empty QVariant stores NULL as the file name, which the current document test expects
        // to read back as an empty string.
        c.ExecSQL(insert.arg("document"), {2, QStringLiteral("Rechnung"), QVariant()});
        c.ExecSQL(insert.arg("document"), {3, QStringLiteral("Brief"), QStringLiteral("/daten/b3.odt")});
        c.ExecSQL(insert.arg("docarch"), {4, QStringLiteral("Rechnung"), QStringLiteral("/daten/r4.pdf")});
    }

    // Must stay declared before the archive, which is initialised from it and, by the reverse
    // order of destruction, goes first.
    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

TEST_F(ArchiveApplView, CountsTheDocumentsOfATypeInTheActiveAndArchivedTables)
{
    struct Case {
        const char* applName;
        int active;
        int archived;
    };
    // The last name holds quotes on purpose. Pasted into a condition as text it would read
    // 'Rechnung' OR 'a'='a', which is true for every row and would count 3 and 1; the expected 0
    // and 0 show that it is compared as a plain value.
    const Case cases[] = {
        {"Rechnung", 2, 1}, {"Brief", 1, 0}, {"Notiz", 0, 0}, {"Rechnung' OR 'a'='a", 0, 0}};
    IApplArchive& appl = archive->ApplArchive();
    for (const Case& c : cases) {
        // No count can be -1, so a result of 0 proves that the call wrote the variable.
        int active = -1;
        int archived = -1;
        appl.GetDocumentCount(QString::fromUtf8(c.applName), active, archived);
        EXPECT_EQ(active, c.active) << c.applName;
        EXPECT_EQ(archived, c.archived) << c.applName;
    }
}

// The current document's type and file follow the query; without a row, or closed, both are empty.
TEST_F(ArchiveApplView, CurrentDocumentFollowsTheQuery)
{
    IApplArchive& appl = archive->ApplArchive();
    struct Case {
        const char* sql;  // null: the archive is closed
        QString applName;
        QString fileName;
    };
    // The third query selects docid alone, so the row exists but lacks both fields, and the result
    // must be empty rather than an error. The closed case has to stay last, because the loop never
    // opens the archive again.
    const Case cases[] = {
        {"SELECT * FROM document WHERE docid=1", "Rechnung", "/daten/r1.pdf"},
        {"SELECT * FROM document WHERE docid=2", "Rechnung", ""},
        {"SELECT docid FROM document WHERE docid=3", "", ""},
        {"SELECT * FROM document WHERE docid=99", "", ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        if (c.sql)
            archive->QueryDoc().Open(QString::fromUtf8(c.sql));
        else
            archive->Close();
        EXPECT_EQ(appl.Connected(), c.sql != nullptr);
        EXPECT_EQ(appl.CurrentDocApplName(), c.applName) << (c.sql ? c.sql : "closed");
        EXPECT_EQ(appl.CurrentDocFileName(), c.fileName) << (c.sql ? c.sql : "closed");
    }
}

TEST_F(ArchiveApplView, RefreshPickListReloadsTheFieldAndTellsTheOwner)
{
    QStringList changed;
    archive->AfterPickListChanged = [&](TAdaptableDatabase* sender, TFieldAttr* field) {
        EXPECT_EQ(sender, archive.get());
        changed << (field ? field->FieldName : QStringLiteral("null"));
    };
    TFieldAttr* applName = archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("applname"));
    ASSERT_NE(applName, nullptr);
    // Emptied first, so that the texts compared below can only come from the refresh.
    applName->PickItems.Clear();
    // Asked for in mixed case, while the handler must report the definition's own spelling,
    // "applname".
    archive->ApplArchive().RefreshPickList(QStringLiteral("ApplName"));
    EXPECT_EQ(changed, QStringList({QStringLiteral("applname")}));
    EXPECT_EQ(applName->PickItems.Texts(), place.appl.ApplNameList());

    // Forgets the successful refresh, so that the last check shows that the failing one told the
    // owner nothing.
    changed.clear();
    try {
        archive->ApplArchive().RefreshPickList(QStringLiteral("unbekannt"));
        ADD_FAILURE() << "no error for a field without definition";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Das Datenbankfeld \"unbekannt\" wurde nicht gefunden."));
    }
    EXPECT_TRUE(changed.isEmpty());
}

// ---------------------------------------------------------------- in the central data module

// The data module made with the program's archive factory, a recording main window and folder
// watch.
class ArchiveInDataModule : public ::testing::Test {
public:
    void SetUp() override
    {
        // Has to precede env.create(), since the archive is expected to exist as soon as the
        // module does.
        InstallModuleArchiveFactory(&CreateModuleArchive);
        m_ignore = InstallDirWatchIgnoreFileHook(
            [this](const QString& file) { main.calls << "IgnoreFile(" + file + ")"; });
        module = env.create();
        ASSERT_NE(module->DocArchive(), nullptr);
        // The module hands out a base class reference; the cast gives null if the factory made
        // another type, and the assertion then stops the test.
        archive = dynamic_cast<TArchiveDB*>(&module->DocArchive()->Database());
        ASSERT_NE(archive, nullptr);
        m_previousMain = InstallMainWindowOps(&main);
    }
    void TearDown() override
    {
        // The recorder is taken out while the module still exists, so nothing the module does on
        // destruction reaches it. The folder watch hook, which captures this fixture, is put back
        // only afterwards.
        InstallMainWindowOps(m_previousMain);
        module.reset();
        InstallDirWatchIgnoreFileHook(m_ignore);
    }

    test::ModuleEnvironment env;
    std::unique_ptr<TDModul> module;
    // Borrowed from the module, so not to be used after module.reset().
    TArchiveDB* archive = nullptr;
    test::RecordingMainWindow main;

private:
    TDirWatchIgnoreFileHook m_ignore;
    IMainWindowOps* m_previousMain = nullptr;
};

TEST_F(ArchiveInDataModule, IsMadeClosedOnTheModulesApplicationDatabase)
{
    EXPECT_FALSE(archive->GetConnected());
    // This and the later DocArchiveDB() check cover the link in both directions: archive to
    // application database and back.
    EXPECT_EQ(archive->ApplDB(), &module->ApplDatabase());
    ASSERT_NE(archive->ApplDatabase(), nullptr);
    EXPECT_TRUE(archive->ApplDatabase()->ApplNameList() == module->ApplDatabase().ApplNameList());
    EXPECT_EQ(module->ApplDatabase().DocArchiveDB(), archive);
    EXPECT_EQ(module->ApplDatabase().DocArchive(), &archive->ApplArchive());
    EXPECT_FALSE(archive->SyncCreateBackup);
    EXPECT_EQ(archive->SyncDataPriority, sdpMainDB);
    EXPECT_EQ(archive->SyncFilePriority, sfpUserDlg);
    EXPECT_EQ(module->DataSourceDoc.DataSet(), &archive->QueryDoc());
    EXPECT_EQ(module->DataSourceDocVers.DataSet(), &archive->QueryDocVers());
}

// Each event of the archive, raised by the archive, ends in the module's handler of its name: the
// handlers' effects on the main window show it; those that do nothing yet must still be set.
TEST_F(ArchiveInDataModule, EventsReachTheModulesHandlers)
{
    struct Case {
        const char* event;
        std::function<bool(TArchiveDB&)> raise;  // false: the event is not set
        // The recorded calls in their order; an empty list demands that the event is set but
        // leaves no recording.
        QStringList effects;
    };
    // The arguments are taken by value, which is why the query below is passed through std::ref:
    // the handler then gets that very object and no copy.
    const auto raised = [](const auto& event, auto... args) {
        if (!event)
            return false;
        event(args...);
        return true;
    };
    TFDQuery rows;
    const Case cases[] = {
        {"AfterAddDocsToSearch",
         [&](TArchiveDB& a) { return raised(a.AfterAddDocsToSearch, &a, QStringLiteral("3,5")); },
         {"SelectDocumentNodes(3,5|1)"}},
        {"AfterImportDocuments", [&](TArchiveDB& a) { return raised(a.AfterImportDocuments, &a, QString()); },
         {"UpdatePreview(0)", "UpdateMainGridInfo(1)"}},
        {"AfterFileCreate",
         [&](TArchiveDB& a) { return raised(a.AfterFileCreate, &a, QStringLiteral("/d/a.pdf")); },
         {"UpdatePreview(0)"}},
        {"DirWatchAddIgnoredFile",
         [&](TArchiveDB& a) { return raised(a.DirWatchAddIgnoredFile, &a, QStringLiteral("/d/neu.pdf")); },
         {"IgnoreFile(/d/neu.pdf)"}},
        {"OnCaptionChange", [&](TArchiveDB& a) { return raised(a.OnCaptionChange, &a); },
         {"SetMainFormCaption"}},
        {"OnChangeDocTableSource",
         [&](TArchiveDB& a) { return raised(a.OnChangeDocTableSource, &a, dtsDocArchive); },
         {"DocArchiveChangeDocTableSource(sender|docarch)"}},
        {"OnCreateNewDocument", [&](TArchiveDB& a) { return raised(a.OnCreateNewDocument, &a); }, {}},
        {"OnGridSelectFocusedRow",
         [&](TArchiveDB& a) { return raised(a.OnGridSelectFocusedRow, &a, true); }, {}},
        {"BeforePostDocument",
         [&](TArchiveDB& a) { return raised(a.BeforePostDocument, std::ref(rows)); }, {}},
        // One of the base classes' events, which the module wires itself.
        {"OnWriteStatusBar",
         [&](TArchiveDB& a) { return raised(a.OnWriteStatusBar, &a, QStringLiteral("!Halt")); },
         {"WriteStatusBar(Halt|log=0|important=1|pm=1)"}},
    };
    for (const Case& c : cases) {
        // Each case is compared with the whole list, so calls left from SetUp or the previous
        // event would spoil it.
        main.calls.clear();
        EXPECT_TRUE(c.raise(*archive)) << c.event << " is not set";
        EXPECT_EQ(main.calls, c.effects) << c.event;
    }
}

}  // namespace
}  // namespace zv
