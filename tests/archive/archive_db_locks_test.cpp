// Units: archive_db_locks (locked states, the permissions on the current document, the
// synchronised-copy option)

#include <gtest/gtest.h>

#include "archive/archive_db.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/files/file_security.h"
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

    void TearDown() override
    {
        AdminActive = m_adminActive;
        SetFileSecurity(nullptr);
    }

    void addRow(const char* table, int docID, const QString& state, const QString& userName,
                const QString& accessRights = QString())
    {
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO %1 (docid, applname, state, username, accessrights) VALUES (:parDocID, 'Datei', "
                           ":parState, :parUserName, :parAccessRights)")
                .arg(QLatin1String(table)),
            {docID, state, userName, accessRights});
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

// The permissions on the current document. Rows of "document": 1 own, 2 another's, 3 own with
// locked attributes and file, 4 own with locked deleting, 5, 6 and 13 own with the row rights
// to read, to read and write, to read and delete, 9 own with an ended retention. "docarch": 7 own, 10 own with an
// ended retention, 11 another's, 12 own with locked attributes. "doctrash": 8 own.
class DocPermissions : public ArchiveLocks {
protected:
    enum Mode { normal, auditProof, readOnly };
    static constexpr int kBeingAdded = -1;  // a new row being inserted (docid 0)

    // Where the user stands and what is switched on.
    struct Situation {
        Mode mode;
        TDocTableSource source;
        int docID;
        bool admin;
        bool allowAll;  // AllowEditAll for editing and recovering, AllowDeleteAll for deleting
        bool rowRights;
        const char* protectedAction;  // null: no handler; "": a handler protecting nothing
    };

    void SetUp() override
    {
        ArchiveLocks::SetUp();
        me = GetWinUserName();
        ASSERT_FALSE(me.isEmpty());
        const QString other = QStringLiteral("jemand");
        addRow("document", 1, QString(), me.toUpper());
        addRow("document", 2, QString(), other);
        addRow("document", 3, QStringLiteral("Freigegeben"), me);
        addRow("document", 4, QStringLiteral("ERLEDIGT"), me);
        addRow("document", 5, QString(), me, QStringLiteral("Lesen"));
        addRow("document", 6, QString(), me, QStringLiteral("Schreiben"));
        addRow("document", 13, QString(), me, QStringLiteral("Löschen"));
        addRow("document", 9, QString(), me);
        addRow("docarch", 7, QString(), me);
        addRow("docarch", 10, QString(), me);
        addRow("docarch", 11, QString(), other);
        addRow("docarch", 12, QStringLiteral("Freigegeben"), me);
        addRow("doctrash", 8, QString(), me);
        for (const char* table : {"document", "docarch"})
            archive->Connection().ExecSQL(
                QStringLiteral("UPDATE %1 SET receiptdate=:parDate, category='Rechnung' WHERE docid IN (9, 10)")
                    .arg(QLatin1String(table)),
                {QDateTime(QDate(2000, 3, 1), QTime(0, 0))}, {ftDateTime});
        security.AddDefinition(QStringLiteral("Lesen"))->SetAccountLine(me + QStringLiteral("=R"));
        security.AddDefinition(QStringLiteral("Schreiben"))->SetAccountLine(me + QStringLiteral("=RP"));
        security.AddDefinition(QStringLiteral("Löschen"))->SetAccountLine(me + QStringLiteral("=RD"));
        SetFileSecurity(&security);
    }

    // Reopens the archive in the mode; the read-only mode is never left.
    void setMode(Mode mode)
    {
        if (mode == m_mode)
            return;
        ASSERT_NE(m_mode, readOnly);
        archive->WriteOption(QStringLiteral("WORM-Mode"), mode == auditProof ? QStringLiteral("AuditProof") : QString());
        if (mode == readOnly)
            archive->WriteOption(QStringLiteral("ReadOnly"), QStringLiteral("T"));
        archive->Close();
        archive->Open();
        ASSERT_EQ(archive->HasGoBDMode(), mode == auditProof);
        ASSERT_EQ(archive->ReadOnlyMode(), mode == readOnly);
        m_mode = mode;
    }

    void enter(const Situation& s)
    {
        setMode(s.mode);
        AdminActive = s.admin;
        place.config.DBRowAccessRights = s.rowRights;
        security.InitDBRowAccessRights();
        if (s.protectedAction) {
            const QString action = QString::fromLatin1(s.protectedAction);
            archive->OnGetActionProtect = [action](TCustomZeDatabase*, const QString& src, bool& value) {
                if (src == action)
                    value = true;
            };
        } else {
            archive->OnGetActionProtect = nullptr;
        }
        show(s.source, s.docID == kBeingAdded ? 0 : s.docID);
        if (s.docID == kBeingAdded) {
            archive->QueryDoc().Insert();
            archive->QueryDoc().FieldByName(QStringLiteral("docid")).SetAsInteger(0);
        }
    }

    struct EditCase {
        const char* label;
        Situation at;
        bool allowed;
    };

    // Runs the cases of a permission that reads AllowEditAll (AllowDeleteAll stays on).
    template <size_t N>
    void checkEditRule(const EditCase (&cases)[N], bool (TArchiveDB::*permission)())
    {
        place.config.AllowDeleteAll = true;
        for (const EditCase& c : cases) {
            SCOPED_TRACE(c.label);
            place.config.AllowEditAll = c.at.allowAll;
            enter(c.at);
            EXPECT_EQ((archive.get()->*permission)(), c.allowed);
        }
    }

    QString me;
    TFileSecurity security{place.dir.filePath(QStringLiteral("access.ini"))};

private:
    Mode m_mode = normal;
};

const char* const kEditAtt = "ActHiddenDocEditAtt";
const char* const kEditFile = "ActHiddenDocEditFile";
const char* const kDelete = "ActDocDelete";

// Editing the attributes: only in the document view and a writable archive, not while the
// action is protected, only the own document unless everyone or the administrator may, never in
// a state that locks the attributes, and with row rights only with the write right.
TEST_F(DocPermissions, EditAttributes)
{
    const EditCase cases[] = {
        {"own document, no handler", {normal, dtsDocument, 1, false, false, false, nullptr}, true},
        {"attributes protected, administrator", {normal, dtsDocument, 1, true, true, false, kEditAtt}, false},
        {"only the file protected", {normal, dtsDocument, 1, false, false, false, kEditFile}, true},
        {"archived view, administrator", {normal, dtsDocArchive, 7, true, true, false, nullptr}, false},
        {"trash view, administrator", {normal, dtsDocTrash, 8, true, true, false, nullptr}, false},
        {"another's", {normal, dtsDocument, 2, false, false, false, nullptr}, false},
        {"another's, everyone may edit", {normal, dtsDocument, 2, false, true, false, nullptr}, true},
        {"another's, administrator", {normal, dtsDocument, 2, true, false, false, nullptr}, true},
        {"locked attributes, administrator", {normal, dtsDocument, 3, true, true, false, nullptr}, false},
        {"locked deleting only", {normal, dtsDocument, 4, false, false, false, nullptr}, true},
        {"row rights, read right only", {normal, dtsDocument, 5, false, false, true, nullptr}, false},
        {"row rights, write right", {normal, dtsDocument, 6, false, false, true, nullptr}, true},
        {"row rights, delete right", {normal, dtsDocument, 13, false, false, true, nullptr}, false},
        {"row rights, no access value", {normal, dtsDocument, 1, false, false, true, nullptr}, true},
        {"row rights, read right only, administrator", {normal, dtsDocument, 5, true, false, true, nullptr}, true},
        {"row rights off, read right only", {normal, dtsDocument, 5, false, false, false, nullptr}, true},
        {"audit-proof", {auditProof, dtsDocument, 1, false, false, false, nullptr}, true},
        {"read-only, administrator", {readOnly, dtsDocument, 1, true, true, false, nullptr}, false},
    };
    checkEditRule(cases, &TArchiveDB::AllowUserToEditCurrDocAttr);
}

// Editing the file: as the attributes with the file's own action and lock, without row rights.
TEST_F(DocPermissions, EditFile)
{
    const EditCase cases[] = {
        {"own document, no handler", {normal, dtsDocument, 1, false, false, false, nullptr}, true},
        {"file protected, administrator", {normal, dtsDocument, 1, true, true, false, kEditFile}, false},
        {"only the attributes protected", {normal, dtsDocument, 1, false, false, false, kEditAtt}, true},
        {"archived view, administrator", {normal, dtsDocArchive, 7, true, true, false, nullptr}, false},
        {"trash view, administrator", {normal, dtsDocTrash, 8, true, true, false, nullptr}, false},
        {"another's", {normal, dtsDocument, 2, false, false, false, nullptr}, false},
        {"another's, everyone may edit", {normal, dtsDocument, 2, false, true, false, nullptr}, true},
        {"another's, administrator", {normal, dtsDocument, 2, true, false, false, nullptr}, true},
        {"locked file, administrator", {normal, dtsDocument, 3, true, true, false, nullptr}, false},
        {"locked deleting only", {normal, dtsDocument, 4, false, false, false, nullptr}, true},
        {"row rights, read right only", {normal, dtsDocument, 5, false, false, true, nullptr}, true},
        {"read-only, administrator", {readOnly, dtsDocument, 1, true, true, false, nullptr}, false},
    };
    checkEditRule(cases, &TArchiveDB::AllowUserToEditCurrDocFile);
}

// Recovering from the archive: refused in audit-proof and read-only mode and while the attributes
// are protected; only the own document unless everyone or the administrator may; not in a state
// that locks the attributes. The shown table and the row rights do not count.
TEST_F(DocPermissions, Recover)
{
    const EditCase cases[] = {
        {"own document, no handler", {normal, dtsDocArchive, 7, false, false, false, nullptr}, true},
        {"own document, document view", {normal, dtsDocument, 1, false, false, false, nullptr}, true},
        {"attributes protected, administrator", {normal, dtsDocArchive, 7, true, true, false, kEditAtt}, false},
        {"only the file protected", {normal, dtsDocArchive, 7, false, false, false, kEditFile}, true},
        {"another's", {normal, dtsDocArchive, 11, false, false, false, nullptr}, false},
        {"another's, everyone may edit", {normal, dtsDocArchive, 11, false, true, false, nullptr}, true},
        {"another's, administrator", {normal, dtsDocArchive, 11, true, false, false, nullptr}, true},
        {"locked attributes, administrator", {normal, dtsDocArchive, 12, true, true, false, nullptr}, false},
        {"row rights, read right only", {normal, dtsDocument, 5, false, false, true, nullptr}, true},
        {"audit-proof, administrator", {auditProof, dtsDocArchive, 7, true, true, false, nullptr}, false},
        {"read-only, administrator", {readOnly, dtsDocArchive, 7, true, true, false, nullptr}, false},
    };
    checkEditRule(cases, &TArchiveDB::AllowUserToRecoverCurrDoc);
}

// Deleting: protected without a handler; refused in a state that locks it, for another's
// document and without the delete right; an ended retention allows it for good in any view;
// else by the view and the audit-proof mode, and for good only when allowed or as administrator.
TEST_F(DocPermissions, Delete)
{
    struct Case {
        const char* label;
        Situation at;
        bool permanently;  // AllowDeletePermanently
        bool retention;    // RetentionPeriod
        TDocDeleteMode mode;
    };
    const Case cases[] = {
        {"no handler", {normal, dtsDocument, 1, true, true, false, nullptr}, true, false, ddmNone},
        {"a handler protecting nothing", {normal, dtsDocument, 1, false, false, false, ""}, true, false, ddmPermanently},
        {"deleting protected, administrator", {normal, dtsDocument, 1, true, true, false, kDelete}, true, false, ddmNone},
        {"only the attributes protected", {normal, dtsDocument, 1, false, false, false, kEditAtt}, true, false,
         ddmPermanently},
        {"locked deleting, administrator", {normal, dtsDocument, 4, true, true, false, ""}, true, false, ddmNone},
        {"locked attributes", {normal, dtsDocument, 3, false, false, false, ""}, true, false, ddmPermanently},
        {"another's", {normal, dtsDocument, 2, false, false, false, ""}, true, false, ddmNone},
        {"another's, everyone may delete", {normal, dtsDocument, 2, false, true, false, ""}, true, false,
         ddmPermanently},
        {"another's, administrator, not for good", {normal, dtsDocument, 2, true, false, false, ""}, false, false,
         ddmPermanently},
        {"own, not for good", {normal, dtsDocument, 1, false, false, false, ""}, false, false, ddmMoveToTrash},
        {"row rights, read right only", {normal, dtsDocument, 5, false, false, true, ""}, true, false, ddmNone},
        {"row rights, write right", {normal, dtsDocument, 6, false, false, true, ""}, true, false, ddmNone},
        {"row rights, delete right", {normal, dtsDocument, 13, false, false, true, ""}, true, false, ddmPermanently},
        {"archived", {normal, dtsDocArchive, 7, true, true, false, ""}, true, false, ddmNone},
        {"archived, retention ended", {normal, dtsDocArchive, 10, false, false, false, ""}, true, true,
         ddmPermanently},
        {"archived, retention ended, not for good", {normal, dtsDocArchive, 10, false, false, false, ""}, false, true,
         ddmMoveToTrash},
        {"archived, retention periods off", {normal, dtsDocArchive, 10, false, false, false, ""}, true, false,
         ddmNone},
        {"trash", {normal, dtsDocTrash, 8, false, false, false, ""}, true, false, ddmPermanently},
        {"audit-proof, older", {auditProof, dtsDocument, 1, false, false, false, ""}, true, false, ddmMoveToTrash},
        {"audit-proof, being added", {auditProof, dtsDocument, kBeingAdded, false, true, false, ""}, true,
         false, ddmPermanently},
        {"audit-proof, being added, not for good",
         {auditProof, dtsDocument, kBeingAdded, false, true, false, ""}, false, false, ddmMoveToTrash},
        {"audit-proof, older in the trash", {auditProof, dtsDocTrash, 8, true, true, false, ""}, true, false, ddmNone},
        {"audit-proof, being added, in the trash",
         {auditProof, dtsDocTrash, kBeingAdded, false, true, false, ""}, true, false, ddmPermanently},
        {"audit-proof, retention ended", {auditProof, dtsDocument, 9, false, false, false, ""}, true, true,
         ddmPermanently},
        {"read-only, administrator", {readOnly, dtsDocument, 1, true, true, false, ""}, true, false, ddmNone},
    };
    place.config.AllowEditAll = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        place.config.AllowDeleteAll = c.at.allowAll;
        place.config.AllowDeletePermanently = c.permanently;
        place.config.RetentionPeriod = c.retention;
        enter(c.at);
        EXPECT_EQ(archive->AllowUserToDeleteCurrDoc(false), c.mode);
    }
}

// Changing the file name: never in audit-proof or read-only mode, always for the administrator,
// else the archive's own setting when it overrides the document options, otherwise the
// installation's.
TEST_F(DocPermissions, ChangeFileName)
{
    struct Case {
        const char* label;
        Mode mode;
        bool admin;
        bool general;
        bool archiveOverrides;
        bool archiveOwn;
        bool allowed;
    };
    const Case cases[] = {
        {"installation allows", normal, false, true, false, false, true},
        {"installation refuses", normal, false, false, false, true, false},
        {"installation refuses, administrator", normal, true, false, false, false, true},
        {"archive allows", normal, false, false, true, true, true},
        {"archive refuses", normal, false, true, true, false, false},
        {"audit-proof, administrator", auditProof, true, true, false, false, false},
        {"read-only, administrator", readOnly, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        setMode(c.mode);
        AdminActive = c.admin;
        place.config.generalAllowEditFilename = c.general;
        place.config.ArchiveOpt_Document = c.archiveOverrides;
        place.config.archiveAllowEditFilename = c.archiveOwn;
        EXPECT_EQ(archive->AllowUserToChangeFileName(), c.allowed);
    }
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
