// Units: archive_db_locks (locked states, the unlock permission, the synchronised-copy option)

#include <gtest/gtest.h>

#include "archive/archive_db.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/platform/accounts.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

// An open SQLite archive with locked states: "Geprüft" locks the state, "Freigegeben" the
// attributes and the file, "Erledigt" only deleting.
class ArchiveLocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        place.config.LockedDocuments = {QStringLiteral("geprüft=.acthiddendoceditstate."),
                                        QStringLiteral("freigegeben=.acthiddendoceditatt.acthiddendoceditfile."),
                                        QStringLiteral("erledigt=.actdocdelete.")};
    }

    void TearDown() override { AdminActive = m_adminActive; }

    void addRow(const char* table, int docID, const QString& state, const QString& userName)
    {
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO %1 (docid, applname, state, username) VALUES (:parDocID, 'Datei', :parState, "
                           ":parUserName)")
                .arg(QLatin1String(table)),
            {docID, state, userName});
    }

    // Shows the table and stands on the row of the docid.
    void show(TDocTableSource source, int docID) { test::showDocumentRow(*archive, source, docID); }

    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();

private:
    bool m_adminActive = AdminActive;
};

TEST_F(ArchiveLocks, StateLockedForActions)
{
    struct Case {
        QStringList actions;
        QString state;
        bool locked;
    };
    const Case cases[] = {
        {{"ActHiddenDocEditState"}, "Geprüft", true},
        {{"acthiddendoceditstate"}, "GEPRÜFT", true},
        {{"ActDocDelete"}, "Geprüft", false},
        {{"ActDocDelete", "ActHiddenDocEditState"}, "Geprüft", true},
        {{"ActHiddenDocEditFile"}, "Freigegeben", true},
        // Whole names only: a name that begins another one, or a state that begins another one.
        {{"ActHiddenDocEdit"}, "Geprüft", false},
        {{"ActHiddenDocEditState"}, "Geprüft2", false},
        {{"ActHiddenDocEditState"}, "Gepr", false},
        {{"ActDocDelete"}, "", false},
        {{}, "Erledigt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.actions.join(u',') + u'@' + c.state).toStdString());
        EXPECT_EQ(archive->DocStateLockedFor(c.actions, c.state), c.locked);
    }
    place.config.LockedDocuments.clear();
    EXPECT_FALSE(archive->DocStateLockedFor({QStringLiteral("ActHiddenDocEditState")}, QStringLiteral("Geprüft")));
}

// Who may change a document's state: the read-only mode and the archived view refuse everyone,
// the administrator mode allows the rest, an unlocked state allows everyone, and a locked one
// its owner while owners may unlock.
TEST_F(ArchiveLocks, UnlockPermission)
{
    const QString me = GetWinUserName();
    ASSERT_FALSE(me.isEmpty());
    addRow("document", 1, QStringLiteral("Geprüft"), me.toUpper());
    addRow("document", 2, QStringLiteral("Geprüft"), QStringLiteral("jemand"));
    addRow("document", 3, QStringLiteral("Freigegeben"), QStringLiteral("jemand"));
    addRow("document", 4, QStringLiteral("Erledigt"), QStringLiteral("jemand"));
    addRow("document", 5, QString(), QStringLiteral("jemand"));
    addRow("docarch", 6, QString(), me);

    struct Case {
        const char* label;
        TDocTableSource source;
        int docID;
        bool admin;
        bool allowOwner;
        bool allowed;
    };
    const Case cases[] = {
        {"archived view, administrator", dtsDocArchive, 6, true, true, false},
        {"administrator, locked, another's", dtsDocument, 2, true, false, true},
        {"state not locked", dtsDocument, 5, false, false, true},
        {"state locked only for deleting", dtsDocument, 4, false, false, true},
        {"own document, locked, owners may unlock", dtsDocument, 1, false, true, true},
        {"own document, locked, owners may not", dtsDocument, 1, false, false, false},
        {"another's, locked state", dtsDocument, 2, false, true, false},
        {"another's, locked attributes", dtsDocument, 3, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AdminActive = c.admin;
        place.config.AllowOwnerToUnlock = c.allowOwner;
        show(c.source, c.docID);
        EXPECT_EQ(archive->AllowUserToUnlockCurrDoc(), c.allowed);
    }

    // The read-only mode refuses even the administrator.
    archive->WriteOption(QStringLiteral("ReadOnly"), QStringLiteral("T"));
    archive->Close();
    archive->Open();
    ASSERT_TRUE(archive->ReadOnlyMode());
    AdminActive = true;
    show(dtsDocument, 5);
    EXPECT_FALSE(archive->AllowUserToUnlockCurrDoc());
}

// A synchronised copy names its main archive in its options; a closed archive is none.
TEST_F(ArchiveLocks, SynchronisedCopy)
{
    EXPECT_EQ(archive->SyncSource(), QString());
    EXPECT_FALSE(archive->IsSynchronArchive());
    const QString main = place.dir.filePath(QStringLiteral("Haupt.zesl"));
    archive->WriteOption(QStringLiteral("SyncSource"), main);
    EXPECT_EQ(archive->SyncSource(), main);
    EXPECT_TRUE(archive->IsSynchronArchive());
    archive->Close();
    EXPECT_EQ(archive->SyncSource(), QString());
    EXPECT_FALSE(archive->IsSynchronArchive());
}

}  // namespace
}  // namespace zv
