// Units: archive_db_worm (switching the write-once modes), archive_db_fields (adding an index
// field)

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QUuid>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/systask_thread.h"
#include "database/column_types.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/field_attrs.h"
#include "database/sql_helpers.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_contents.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/ze_error.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::Engine;

const QString kRdxAlreadyActive = QStringLiteral("\"RDX WORM-Mode\" ist bereits aktiviert.");
const QString kRdxNotActive = QStringLiteral("\"RDX WORM-Mode\" ist nicht aktiviert.");
const QString kFieldExists = QStringLiteral("Das Datenfeld \"filelastaccess\" ist bereits vorhanden.");
const QString kReactivation = QStringLiteral("Das Deaktivieren und erneute Aktivieren ist nicht zulässig.");

// A new, open archive with its document query open on no row; the administrator's footer set.
class Worm : public ::testing::TestWithParam<Engine> {
public:
    // Runs before each test on its own archive. The protocol is read last, so entries written
    // while the archive was created and opened belong to the baseline and do not show up in
    // protocol().
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        place.config.ErrorMessageEx = QStringLiteral("Fragen Sie Frau Berger.");
        documents = place.dir.filePath(QStringLiteral("Dokumente"));
        ASSERT_TRUE(QDir().mkpath(documents));
        m_protocolBefore = allProtocol();
    }

    // AdminActive outlives the fixture and some tests clear it. The value saved when the fixture
    // was constructed is put back here, so the next test starts unaffected.
    void TearDown() override { AdminActive = m_adminActive; }

    TFDConnection& connection() { return archive->Connection(); }
    void exec(const QString& sql, const QVariantList& values = {}) { connection().ExecSQL(sql, values); }
    QString option() { return archive->ReadOption(QStringLiteral("WORM-Mode")); }

    // The archive's own protocol entries written since SetUp, sorted (entries of one second have no
    // order).
    QStringList protocol()
    {
        // Takes away one entry for each entry of the baseline, not all entries of the same text.
        // With "A" in the baseline and "A", "A" now, one "A" remains, so a repeated message is
        // still counted.
        QStringList entries = allProtocol();
        for (const QString& before : m_protocolBefore)
            entries.removeOne(before);
        entries.sort();
        return entries;
    }

    QStringList allProtocol()
    {
        // The selection goes into the archive's shared history query, so calling this or
        // protocol() replaces whatever that query held.
        archive->SelectProtocol(QUuid());
        QStringList entries;
        TFDQuery& history = archive->QueryHistory();
        for (history.First(); !history.Eof(); history.Next())
            entries << history.FieldByName(QStringLiteral("protocol")).AsString();
        return entries;
    }

    // The type of the column in the table; ftUnknown when it has none.
    TFieldType columnType(const char* table, const char* column)
    {
        TFDQuery q(&connection());
        // The condition is false for each row, so nothing is fetched, but the result still carries
        // the table's columns. This works the same way on the three engines.
        q.Open(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(QLatin1String(table)));
        const TField* field = q.FindField(QLatin1String(column));
        return field ? field->DataType() : ftUnknown;
    }

    // "editstyle|secvisible|seceditable|showinsearchmenu" of the field table's row; empty without
    // one.
    QString definitionRow(const char* fieldName)
    {
        TFDQuery q(&connection());
        q.SetSQL(QStringLiteral("SELECT editstyle, secvisible, seceditable, showinsearchmenu FROM docfld "
                                "WHERE fieldname=:parName"));
        q.ParamByName(QStringLiteral("parName")).SetValue(QString::fromLatin1(fieldName));
        q.Open();
        // Without a row the result is an empty string, while a row of four empty values would give
        // "|||". Comparing with "" therefore proves that the definition is missing, not just
        // blank.
        if (q.Eof())
            return {};
        QStringList parts;
        for (int i = 0; i < 4; ++i)
            parts << q.Fields(i).AsString();
        return parts.join(u'|');
    }

    // The caption the field list gives the field after loading the field table again.
    QString storedCaption(const char* fieldName)
    {
        // A new list is built from the field table instead of asking archive->FieldAttrs(), which
        // is the list in memory. Tests that compare both notice when only one of them was brought
        // up to date.
        TFieldAttrs reread(archive.get());
        return reread.GetDBFieldCaption(QString::fromLatin1(fieldName));
    }

    // The digest is stored as given and not compared with the file, so a test can plant a stale or
    // empty one. The table name is put into the text because a parameter cannot stand for it; the
    // values are bound.
    void addDocument(const char* table, int docID, const QString& fileName, const QString& storedHash)
    {
        exec(QStringLiteral("INSERT INTO %1 (docid, applname, doctype, name, filename, filehashmd5) VALUES "
                            "(:parDocID, 'Brief', 'D', 'Brief', :parFileName, :parHash)")
                 .arg(QLatin1String(table)),
             {docID, fileName, storedHash});
    }

    // EXPECT is used because ASSERT needs a function returning void. The QFile is closed when it
    // goes out of scope, so the bytes are written out before the caller computes a digest of the
    // file.
    QString writeFile(const char* name, const QByteArray& bytes)
    {
        const QString fileName = documents + u'/' + QLatin1String(name);
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return fileName;
    }

    // "docid revtype filehashmd5 comment" of every audit row.
    QStringList auditRows()
    {
        // The four values are joined by single blanks, so empty ones remain visible: an empty
        // digest leaves two blanks before the comment, and an empty comment leaves one blank at
        // the end of the row. The expected strings below rely on both.
        TFDQuery q(&connection());
        q.Open(QStringLiteral("SELECT docid, revtype, filehashmd5, comment FROM docaudit ORDER BY docid"));
        QStringList rows;
        for (; !q.Eof(); q.Next())
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                             q.Fields(3).AsString());
        return rows;
    }

    // Has to stay before the archive, which is created from it and must be destroyed first.
    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    QString documents;

private:
    bool m_adminActive = AdminActive;
    QStringList m_protocolBefore;
};

// The three subclasses add nothing of their own. They give the groups separate suite names, so
// that each can be instantiated with its own list of engines.
class RdxWorm : public Worm {};
class AuditProof : public Worm {};
class DocumentField : public Worm {};

// ---------------------------------------------------------------- RDX WORM retention

// Switching on adds "filelastaccess" with its definition, writes the option and the protocol
// entry; the field may then not be deleted. Switching off keeps the field; switching on again
// finds it and clears the dates written meanwhile. Each switch to the state the archive already
// has is a dialog.
TEST_P(RdxWorm, ActivateDeactivateAndActivateAgain)
{
    ASSERT_EQ(archive->WormMode(), wormNone);
    ASSERT_TRUE(archive->AllowDeleteField(QStringLiteral("FileLastAccess")));
    EXPECT_TRUE(archive->ActivateRdxWormRetentionMode());

    EXPECT_EQ(archive->WormMode(), wormRdxRetention);
    EXPECT_EQ(option(), "RdxRetention");
    for (const char* table : {"document", "fldtempl", "docarch", "doctrash"})
        EXPECT_TRUE(IsDateTimeType(columnType(table, "filelastaccess"))) << table;
    // The parts are edit style, visibility, editability and the search menu flag: visible to
    // everybody by an empty entry, editable by "(Nobody)", and "F" for not shown in the search
    // menu.
    const QString definition = QStringLiteral("%1||(Nobody)|F").arg(int(dbesDate));
    EXPECT_EQ(definitionRow("filelastaccess"), definition);
    EXPECT_EQ(storedCaption("filelastaccess"), "Archiviert bis");
    // The list in memory has to know the field as well, without the archive being opened again.
    const TFieldAttr* attr = archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("filelastaccess"));
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(attr->EditStyle, dbesDate);
    EXPECT_EQ(protocol(), QStringList{"RDX-WORM wurde aktiviert."});
    // The columns were added while the document query was open. It has to be open again afterwards
    // and deliver the new column, otherwise the caller would go on with an outdated row layout.
    EXPECT_TRUE(archive->QueryDoc().Active());
    EXPECT_TRUE(archive->QueryDoc().FindField(QStringLiteral("filelastaccess")));
    // The column is named in lower case, yet the mixed spelling is refused too: the protection
    // does not depend on the case of the name.
    EXPECT_FALSE(archive->AllowDeleteField(QStringLiteral("FileLastAccess")));
    EXPECT_FALSE(archive->AllowDeleteField(QStringLiteral("docid"))) << "a standard field stays";
    EXPECT_TRUE(archive->UseRetentionPeriods());

    // Answers are queued before the call that shows the dialog, since the call returns only after
    // the dialog was answered.
    place.ui.answer(mrOk);
    EXPECT_FALSE(archive->ActivateRdxWormRetentionMode());
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    const TaskDialogRequest& already = place.ui.dialogs()[0];
    EXPECT_EQ(already.title, "RDX WORM");
    EXPECT_EQ(already.text, kRdxAlreadyActive);
    EXPECT_EQ(already.footerText, "Fragen Sie Frau Berger.");
    EXPECT_EQ(already.helpContext, 1999);
    EXPECT_EQ(already.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}));

    EXPECT_TRUE(archive->DeactivateRdxWormRetentionMode());
    EXPECT_EQ(archive->WormMode(), wormNone);
    EXPECT_EQ(option(), "");
    EXPECT_TRUE(IsDateTimeType(columnType("document", "filelastaccess"))) << "the field stays";
    EXPECT_TRUE(archive->AllowDeleteField(QStringLiteral("filelastaccess")));
    // Counted instead of compared as a whole list, because the entry of the activation above is
    // still part of the protocol.
    EXPECT_EQ(protocol().count(QStringLiteral("RDX-WORM wurde deaktiviert.")), 1);

    place.ui.answer(mrOk);
    EXPECT_FALSE(archive->DeactivateRdxWormRetentionMode());
    ASSERT_EQ(place.ui.dialogs().size(), 2u);
    EXPECT_EQ(place.ui.dialogs()[1].text, kRdxNotActive);
    EXPECT_EQ(place.ui.dialogs()[1].helpContext, 1999);

    // Dates and a changed definition from before are not taken over.
    addDocument("document", 1, QStringLiteral("/nirgends/a.txt"), {});
    addDocument("docarch", 2, QStringLiteral("/nirgends/b.txt"), {});
    for (const char* table : {"document", "docarch"})
        exec(QStringLiteral("UPDATE %1 SET filelastaccess=:parDate").arg(QLatin1String(table)),
             {QDateTime(QDate(2030, 1, 1), QTime(0, 0))});
    // Changes a caption and a right of the kept definition. The activation has to overwrite both,
    // or users could go on editing the retention date because of an old setting.
    exec(QStringLiteral("UPDATE docfld SET caption='Aufbewahrung', seceditable='' WHERE fieldname='filelastaccess'"));
    // Searches without a condition, so the query now holds document 1. Its count of 1 at the end
    // shows that the activation ran this search again; document 2 lies in "docarch" and is not
    // part of it.
    archive->SearchDocuments({});

    EXPECT_TRUE(archive->ActivateRdxWormRetentionMode());
    EXPECT_EQ(archive->WormMode(), wormRdxRetention);
    for (const char* table : {"document", "docarch"})
        EXPECT_EQ(connection().ExecSQLScalar(
                      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE filelastaccess IS NOT NULL").arg(QLatin1String(table)))
                      .toInt(),
                  0)
            << table;
    // The definition has to equal the one of the first activation, with "(Nobody)" back in place
    // of the emptied right.
    EXPECT_EQ(definitionRow("filelastaccess"), definition);
    EXPECT_EQ(storedCaption("filelastaccess"), "Archiviert bis");
    // The caption is checked in the field table and in the list in memory, since the change above
    // was made by plain SQL behind the list's back.
    EXPECT_EQ(archive->FieldAttrs()->GetDBFieldCaption(QStringLiteral("filelastaccess")), "Archiviert bis");
    EXPECT_EQ(protocol().count(QStringLiteral("RDX-WORM wurde aktiviert.")), 2);
    EXPECT_EQ(archive->QueryDoc().RecordCount(), 1) << "the query opens again on its search";
}

// Refusals before any change: a wrong or cancelled administrator password, and a text column of
// the name (raised before the transaction).
TEST_P(RdxWorm, RefusalsChangeNothing)
{
    struct Case {
        const char* label;
        std::function<void(Worm&)> arrange;
        QString error;  // empty: false is answered
        bool columnAfter;  // "document" has the column afterwards
    };
    // The cases run in this order on one archive and build on each other: the third clears the
    // password set by the first two, and the fourth needs the "docarch" column of the third.
    // Moving a case changes what the later ones find.
    const Case cases[] = {
        {"wrong password",
         [](Worm& t) {
             t.place.config.SetAdminPass(QStringLiteral("Geheim"));
             t.place.ui.answerPassword(QStringLiteral("falsch"));
             t.place.ui.answer(mrOk);  // "Zugriff auf die Administrator-Ebene verweigert!"
         },
         {}, false},
        {"cancelled password",
         [](Worm& t) {
             t.place.config.SetAdminPass(QStringLiteral("Geheim"));
             t.place.ui.answerPassword(QString());
         },
         {}, false},
        {"text column in docarch only",
         [](Worm& t) {
             t.place.config.SetAdminPass(QString());
             t.exec(SqlAlterTableAdd(QStringLiteral("docarch"), QStringLiteral("filelastaccess"),
                                     SqlColumnType(ftString, 20, t.archive->DBDriver())));
         },
         kFieldExists, false},
        {"text field",
         [](Worm& t) {
             // "docarch" has it from the case before.
             for (const char* table : {"document", "fldtempl", "doctrash"})
                 t.exec(SqlAlterTableAdd(QString::fromLatin1(table), QStringLiteral("filelastaccess"),
                                         SqlColumnType(ftString, 20, t.archive->DBDriver())));
         },
         kFieldExists, true},
    };
    // Without active administrator rights the password is asked for, which the first two cases
    // depend on. TearDown restores the flag.
    AdminActive = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.arrange(*this);
        if (c.error.isEmpty())
            EXPECT_FALSE(archive->ActivateRdxWormRetentionMode());
        else
            EXPECT_EQ(test::errorOf([&] { archive->ActivateRdxWormRetentionMode(); }), c.error);
        EXPECT_EQ(archive->WormMode(), wormNone);
        EXPECT_EQ(option(), "");
        EXPECT_TRUE(protocol().isEmpty());
        EXPECT_EQ(definitionRow("filelastaccess"), "");
        // In the third case the text column exists in "docarch" alone, and "document" must still
        // be without one. That proves that the tables are examined before the first column is
        // added. In the fourth case the column is there because the case itself created it.
        EXPECT_EQ(columnType("document", "filelastaccess") != ftUnknown, c.columnAfter);
        EXPECT_TRUE(archive->QueryDoc().Active());
    }
}

// A step after the columns fails (the option cannot be written): the columns stay only on MariaDB,
// whose ALTER TABLE commits by itself; the definition and the option are rolled back everywhere.
// Once the option can be written, a second activation completes the work.
TEST_P(RdxWorm, FailureAfterTheColumnsThenSecondActivation)
{
    // QString::arg replaces each %1 of the statement, the one in the trigger's name included, so
    // "INSERT" and "UPDATE" give two triggers with different names that can be dropped one by one.
    const test::EngineSql lock{
        "CREATE TRIGGER zvlock%1 BEFORE %1 ON dboption BEGIN SELECT RAISE(ABORT, 'gesperrt'); END",
        "CREATE TRIGGER zvlock%1 BEFORE %1 ON dboption FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
        "'gesperrt'",
        "CREATE TRIGGER zvlock%1 FOR dboption ACTIVE BEFORE %1 AS BEGIN EXCEPTION zvlocked; END"};
    // Firebird raises a named exception, which has to exist before a trigger can refer to it.
    if (GetParam() == Engine::Firebird)
        exec(QStringLiteral("CREATE EXCEPTION zvlocked 'gesperrt'"));
    // Both kinds of write are blocked, so the test does not depend on whether the option's row
    // exists already and is updated or has to be inserted.
    for (const char* kind : {"INSERT", "UPDATE"})
        exec(test::sqlFor(GetParam(), lock).arg(QLatin1String(kind)));

    // The type is kept general because the error comes from three different engines.
    EXPECT_THROW(archive->ActivateRdxWormRetentionMode(), std::exception);
    // On SQLite and Firebird the ALTER TABLE statements are part of the transaction and disappear
    // with the rollback.
    const bool keepsColumns = GetParam() == Engine::MariaDB;
    for (const char* table : {"document", "fldtempl", "docarch", "doctrash"})
        EXPECT_EQ(columnType(table, "filelastaccess") != ftUnknown, keepsColumns) << table;
    EXPECT_EQ(definitionRow("filelastaccess"), "");
    // The list in memory must not keep a field whose definition was rolled back, or it would
    // describe something the field table does not contain.
    EXPECT_EQ(archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("filelastaccess")), nullptr);
    EXPECT_EQ(option(), "");
    EXPECT_EQ(archive->WormMode(), wormNone);
    EXPECT_TRUE(protocol().isEmpty());
    EXPECT_TRUE(archive->QueryDoc().Active()) << "opened again after the failure";
    // A transaction left open here would swallow the statements that follow, the dropping of the
    // triggers and the second activation among them.
    EXPECT_FALSE(connection().InTransaction());

    for (const char* kind : {"INSERT", "UPDATE"})
        exec(QStringLiteral("DROP TRIGGER zvlock%1").arg(QLatin1String(kind)));
    // On MariaDB the columns exist already at this point, on the other engines they are created
    // anew. The result has to be the same in both situations.
    EXPECT_TRUE(archive->ActivateRdxWormRetentionMode());
    EXPECT_EQ(option(), "RdxRetention");
    EXPECT_EQ(definitionRow("filelastaccess"), QStringLiteral("%1||(Nobody)|F").arg(int(dbesDate)));
    EXPECT_NE(archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("filelastaccess")), nullptr);
    for (const char* table : {"document", "fldtempl", "docarch", "doctrash"})
        EXPECT_TRUE(IsDateTimeType(columnType(table, "filelastaccess"))) << table;
}

// A task worker that is always busy with a task.
class BusyTaskWorker : public TSysTaskThread {
public:
    void Wake() override {}
    void Terminate() override {}
    // Answers at once, as no real thread stands behind this worker. Closing the archive therefore
    // does not hang although ExecutingTask always answers true.
    bool WaitFor(int) override { return true; }
    bool ExecutingTask() const override { return true; }
};

// The archive cannot be changed now: the document query is closed or its pending edit fails to
// post, or a system task is running. Nothing is changed.
TEST_P(RdxWorm, NotNowChangesNothing)
{
    const QString busy = QStringLiteral("Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund.");
    // Receives the factory that the third case replaces. It is declared out here because the
    // case's lambda and the guard below both refer to it.
    TSysTaskThreadFactory previous;
    struct Case {
        const char* label;
        std::function<void(Worm&)> arrange;
        QString error;       // raised; empty: false is answered
        QString dialogText;  // the one dialog shown; empty: none
    };
    // The cases share one archive. A closed query is answered with a plain false, a failing post
    // passes its error on, and a running task shows a dialog and answers false.
    const Case cases[] = {
        {"query closed", [](Worm& t) { t.archive->QueryDoc().Close(); }, {}, {}},
        {"edit fails to post",
         [](Worm& t) {
             t.addDocument("document", 1, QStringLiteral("/nirgends/a.txt"), {});
             test::showDocumentRow(*t.archive, dtsDocument, 1);
             // The edit is left pending on purpose: the activation has to post it before it
             // changes the table, and the hook below makes exactly this post fail.
             t.archive->QueryDoc().Edit();
             t.archive->QueryDoc().FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("geändert"));
             t.archive->BeforePostDocument = [](TDataSet&) { throw EZeError(QStringLiteral("gesperrt")); };
         },
         QStringLiteral("gesperrt"), {}},
        {"task running",
         [&previous](Worm& t) {
             // Undoes the case before: with the hook still set or the edit still pending, the post
             // would fail again and hide the refusal meant here.
             t.archive->BeforePostDocument = nullptr;
             t.archive->QueryDoc().Cancel();
             t.archive->Close();
             // Installed between Close and Open, so that the archive takes its worker from this
             // factory when it opens again.
             previous = InstallSysTaskThreadFactory([](TArchiveDB&) { return std::make_unique<BusyTaskWorker>(); });
             t.archive->Open();
             t.place.ui.answer(mrOk);
         },
         {}, busy},
    };
    // Runs on each way out of the test, also when an ASSERT returns early, since the factory is
    // installed for the whole process and would otherwise hand busy workers to later tests.
    const auto restoreWorker = qScopeGuard([&previous] { InstallSysTaskThreadFactory(previous); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.arrange(*this);
        // Taken after the arranging step, so the difference covers just the dialogs of the
        // activation.
        const size_t dialogsBefore = place.ui.dialogs().size();
        if (c.error.isEmpty())
            EXPECT_FALSE(archive->ActivateRdxWormRetentionMode());
        else
            EXPECT_EQ(test::errorOf([&] { archive->ActivateRdxWormRetentionMode(); }), c.error);
        if (c.dialogText.isEmpty()) {
            EXPECT_EQ(place.ui.dialogs().size(), dialogsBefore);
        } else {
            // The count is asserted because back() on an empty list is undefined.
            ASSERT_EQ(place.ui.dialogs().size(), dialogsBefore + 1);
            EXPECT_EQ(place.ui.dialogs().back().title, "Beschäftigt");
            EXPECT_EQ(place.ui.dialogs().back().text, c.dialogText);
        }
        EXPECT_EQ(archive->WormMode(), wormNone);
        EXPECT_EQ(option(), "");
        EXPECT_TRUE(protocol().isEmpty());
        EXPECT_EQ(columnType("document", "filelastaccess"), ftUnknown);
    }
}

// A column that only some of the tables got (MariaDB keeps each ALTER TABLE of a failed
// activation) is added to the others; the field then gets its definition.
TEST_P(RdxWorm, CompletesAColumnAddedToSomeTablesOnly)
{
    // The column has a date type here, unlike the text columns that are refused as already
    // present. A matching column counts as a step done earlier and is kept.
    exec(SqlAlterTableAdd(QStringLiteral("document"), QStringLiteral("filelastaccess"),
                          SqlColumnType(ftDateTime, 0, archive->DBDriver())));
    archive->SearchDocuments({});

    EXPECT_TRUE(archive->ActivateRdxWormRetentionMode());
    EXPECT_EQ(option(), "RdxRetention");
    for (const char* table : {"document", "fldtempl", "docarch", "doctrash"})
        EXPECT_TRUE(IsDateTimeType(columnType(table, "filelastaccess"))) << table;
    EXPECT_EQ(definitionRow("filelastaccess"), QStringLiteral("%1||(Nobody)|F").arg(int(dbesDate)));
    EXPECT_EQ(storedCaption("filelastaccess"), "Archiviert bis");
    EXPECT_EQ(protocol(), QStringList{"RDX-WORM wurde aktiviert."});
    EXPECT_FALSE(connection().InTransaction());
}

// An audit-proof archive is never switched to RDX WORM retention, also by a workstation that
// opened the archive before the mode was switched on elsewhere; switching off has nothing to undo.
TEST_P(RdxWorm, RefusedInAnAuditProofArchive)
{
    // A second archive object on the same database plays the other workstation.
    std::unique_ptr<TArchiveDB> elsewhere = place.archive();
    elsewhere->Open();
    place.ui.answer(mrYes);
    ASSERT_TRUE(archive->ActivateAuditProofMode());
    // The mode is held per object: this one was opened before the change and does not know of it
    // yet. The loop below relies on this state for its second round.
    ASSERT_EQ(elsewhere->WormMode(), wormNone);

    for (TArchiveDB* db : {archive.get(), elsewhere.get()}) {
        SCOPED_TRACE(db == archive.get() ? "here" : "elsewhere");
        const size_t dialogsBefore = place.ui.dialogs().size();
        place.ui.answer(mrOk);
        EXPECT_FALSE(db->ActivateRdxWormRetentionMode());
        ASSERT_EQ(place.ui.dialogs().size(), dialogsBefore + 1);
        const TaskDialogRequest& locked = place.ui.dialogs().back();
        EXPECT_EQ(locked.title, "Gesperrt");
        EXPECT_EQ(locked.text, "Diese Funktion ist in einem GoBD-Archiv nicht möglich.");
        EXPECT_EQ(locked.helpContext, 2310);
        // For the second object this is a change from wormNone: the refused attempt made it take
        // over the mode stored in the database, so it does not go on with its outdated one.
        EXPECT_EQ(db->WormMode(), wormAuditProof);
        place.ui.answer(mrOk);
        // Switching off RDX WORM must not become a way out of the audit-proof mode, so neither the
        // mode nor the option may change.
        EXPECT_FALSE(db->DeactivateRdxWormRetentionMode());
        EXPECT_EQ(db->WormMode(), wormAuditProof);
    }
    EXPECT_EQ(option(), "AuditProof");
    EXPECT_EQ(columnType("document", "filelastaccess"), ftUnknown);
    // A single entry shows that the four refused calls of the loop left no trace in the protocol.
    EXPECT_EQ(protocol(), QStringList{"GoBD-Modus wurde aktiviert."});
}

// The function turns the engine into the last part of the test's name, so a failure shows which
// engine it belongs to.
INSTANTIATE_TEST_SUITE_P(Engines, RdxWorm, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- audit-proof mode

const QString kConfirmText = QStringLiteral(
    "Klicken Sie bitte auf <a href=\"helpcontext:2300\">Hilfe</a> und beachten Sie die Funktionsweise für diesen "
    "Archivierungsmodus.\r\nDiese Funktion kann nicht rückgängig gemacht werden.");

// On an empty archive the activation asks, writes the option and the protocol entry without
// showing its progress window; a second activation is refused because the mode is on.
TEST_P(AuditProof, EmptyArchiveThenAgain)
{
    place.ui.answer(mrYes);
    EXPECT_TRUE(archive->ActivateAuditProofMode());

    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    const TaskDialogRequest& ask = place.ui.dialogs()[0];
    EXPECT_EQ(ask.title, "GoBD-Modus");
    EXPECT_EQ(ask.text, kConfirmText);
    EXPECT_EQ(ask.footerText, "") << "no administrator password is defined";
    EXPECT_EQ(ask.type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(ask.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp}));
    EXPECT_EQ(ask.customCaptions, QStringList{"Unwiderruflich a&ktivieren"});
    // Cancel is the default because the step cannot be undone; confirming by a careless Enter must
    // not activate it.
    EXPECT_EQ(ask.defaultButton, TMsgDlgBtn::mbCancel);
    EXPECT_EQ(ask.helpContext, 2300);
    // The window object is created even for an empty archive, but it stays hidden because there
    // are no documents to work through.
    ASSERT_EQ(place.ui.progressWindows().size(), 1u);
    const test::ProgressRecord& progress = *place.ui.progressWindows()[0];
    EXPECT_FALSE(progress.shown);
    // With no documents the maximum is 8. The test with three documents below expects 11, that is
    // 8 and one step for each document.
    EXPECT_EQ(progress.request.maximum, 8);
    EXPECT_EQ(progress.captions, QStringList{"GoBD-Modus aktivieren"});
    EXPECT_EQ(archive->WormMode(), wormAuditProof);
    EXPECT_EQ(option(), "AuditProof");
    EXPECT_EQ(protocol(), QStringList{"GoBD-Modus wurde aktiviert."});
    EXPECT_TRUE(auditRows().isEmpty());
    EXPECT_FALSE(archive->QueryDoc().ControlsDisabled());

    // No document means no audit row, so the refusal rests on the mode alone. With rows in
    // "docaudit" another message comes first, as the next test shows.
    EXPECT_EQ(test::errorOf([&] { archive->ActivateAuditProofMode(); }), "nicht möglich");
    EXPECT_EQ(protocol().size(), 1);
}

// Every document of "document" and "docarch" gets its initial row: a missing file with an empty
// digest and a comment on it, a stale stored digest corrected by the attribute update and no
// comment. The query gets its table and search back; a second activation is refused because
// "docaudit" has rows.
TEST_P(AuditProof, EveryDocumentGetsItsInitialRowThenAgain)
{
    const QString letter = writeFile("brief.txt", "Sehr geehrte Damen und Herren");
    const QString invoice = writeFile("rechnung.txt", "Rechnung 4711");
    const QString missing = documents + QStringLiteral("/fehlt.txt");
    // The three documents cover three situations: a digest that matches its file, a file that does
    // not exist, and a digest that does not belong to its file.
    addDocument("document", 1, letter, FileMD5Hex(letter));
    addDocument("document", 2, missing, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    addDocument("docarch", 3, invoice, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    // The search covers document 2 alone. The activation still has to reach documents 1 and 3, so
    // it cannot simply walk the rows on display, and it has to bring back this search afterwards.
    archive->SearchDocuments(QStringLiteral("WHERE docid=2"));
    const QString search = archive->QueryDoc().SQL();

    place.ui.answer(mrYes);
    EXPECT_TRUE(archive->ActivateAuditProofMode());

    const QString existing = QString::number(int(adlExisting));
    const QStringList rows = auditRows();
    ASSERT_EQ(rows.size(), 3);
    // The blank at the end belongs to the empty comment: nothing was wrong with this file, so
    // nothing is noted.
    EXPECT_EQ(rows[0], QStringLiteral("1 %1 %2 ").arg(existing, FileMD5Hex(letter)));
    // Two blanks after the type show the empty digest. Just the beginning of the comment is
    // compared, so its further wording is left open.
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("2 %1  \"Datei-Hash\" ist leer").arg(existing))) << rows[1].toStdString();
    EXPECT_EQ(rows[2], QStringLiteral("3 %1 %2 ").arg(existing, FileMD5Hex(invoice)));
    // The audit row and the document have to agree: the digest computed from the file is also
    // written to the document in place of the stale one.
    EXPECT_EQ(connection().ExecSQLScalar(QStringLiteral("SELECT filehashmd5 FROM docarch WHERE docid=3")).toString(),
              FileMD5Hex(invoice));

    const test::ProgressRecord& progress = *place.ui.progressWindows().at(0);
    EXPECT_TRUE(progress.shown);
    EXPECT_EQ(progress.request.maximum, 11);
    EXPECT_EQ(progress.positions.back(), 11);
    EXPECT_EQ(progress.topLabels, (QStringList{"Write option...", "Write Protocol...", "Aktualisiere document...",
                                               "Aktualisiere docarch..."}));
    // The count starts again with each table: two documents in "document", one in "docarch".
    EXPECT_EQ(progress.bottomLabels, (QStringList{"Öffnen", "1 von 2", "2 von 2", "Öffnen", "1 von 1"}));
    EXPECT_EQ(archive->DocTableSource(), dtsDocument);
    EXPECT_EQ(archive->QueryDoc().SQL(), search);
    EXPECT_EQ(archive->QueryDoc().RecordCount(), 1);
    EXPECT_FALSE(archive->QueryDoc().ControlsDisabled());
    EXPECT_EQ(archive->WormMode(), wormAuditProof);

    // The mode is on as well, yet the message about the existing audit rows is raised. That check
    // therefore comes before the one of the mode.
    EXPECT_EQ(test::errorOf([&] { archive->ActivateAuditProofMode(); }), kReactivation);
}

// The fetch limit leaves no document without its initial row;
// the query gets its limit back.
TEST_P(AuditProof, FetchLimitLeavesNoDocumentOut)
{
    AdminActive = false;
    // With a limit of 1 and two documents in each table, a limited walk would reach at most 2 of
    // the 4 documents.
    place.config.DocMaxRecords = 1;
    for (int docID : {1, 2})
        addDocument("document", docID, documents + QStringLiteral("/fehlt.txt"), {});
    addDocument("docarch", 3, documents + QStringLiteral("/fehlt.txt"), {});
    addDocument("docarch", 4, documents + QStringLiteral("/fehlt.txt"), {});
    archive->SearchDocuments({});
    // Makes sure that the limit is in effect before the activation; otherwise 4 audit rows would
    // prove nothing.
    ASSERT_EQ(archive->QueryDoc().RecordCount(), 1);

    place.ui.answer(mrYes);
    EXPECT_TRUE(archive->ActivateAuditProofMode());
    EXPECT_EQ(auditRows().size(), 4);
    // The limit is lifted for the walk only. Had the flag stayed set, later searches would fetch
    // without a limit.
    EXPECT_FALSE(archive->IgnoreMaxRecords());
    EXPECT_EQ(archive->QueryDoc().RecordCount(), 1);
}

// A failure while the documents are walked, after the option was written, leaves the archive in
// audit-proof mode and the query restored.
TEST_P(AuditProof, FailureInTheWalkKeepsTheMode)
{
    addDocument("document", 1, documents + QStringLiteral("/fehlt.txt"), {});
    archive->SearchDocuments(QStringLiteral("WHERE docid=1"));
    const QString search = archive->QueryDoc().SQL();
    // The hook lets scrolling in the user's own search pass and throws once the query holds
    // another statement, the one of the walk. Restoring the search afterwards therefore does not
    // fail a second time.
    archive->AfterScrollQueryDoc = [this, search](TDataSet&) {
        if (archive->QueryDoc().SQL() != search)
            throw EZeError(QStringLiteral("gesperrt"));
    };

    place.ui.answer(mrYes);
    EXPECT_EQ(test::errorOf([&] { archive->ActivateAuditProofMode(); }), "gesperrt");
    archive->AfterScrollQueryDoc = nullptr;
    EXPECT_EQ(archive->WormMode(), wormAuditProof);
    // The option is written before the walk and not taken back, because the mode is irreversible:
    // a failure may leave initial rows missing but must not reopen the archive for changes.
    EXPECT_EQ(option(), "AuditProof");
    EXPECT_TRUE(auditRows().isEmpty());
    EXPECT_EQ(archive->QueryDoc().SQL(), search);
    EXPECT_TRUE(archive->QueryDoc().Active());
    EXPECT_FALSE(archive->QueryDoc().ControlsDisabled());
    EXPECT_TRUE(archive->HasGoBDMode());
}

// Refusals before anything is written, each from a fresh archive state.
TEST_P(AuditProof, RefusalsChangeNothing)
{
    const QString queued = QStringLiteral(
        "1 Systemaufgabe(n) in Warteschleife\r\nDie Funktion \"GoBD-Modus\" kann jetzt nicht ausgeführt werden.");
    // Each case undoes its own changes in cleanUp, so the next one starts from an archive without
    // a queued task, an audit row, an option or a password.
    struct Case {
        const char* label;
        std::function<void(Worm&)> arrange;
        QString error;       // raised; empty: false is answered
        QString dialogText;  // of the last dialog; empty: none expected beyond the arranged ones
        QString option;      // "WORM-Mode" afterwards
        std::function<void(Worm&)> cleanUp;
    };
    const Case cases[] = {
        {"queued task",
         [](Worm& t) {
             t.exec(QStringLiteral("INSERT INTO tmpsystask (tblguid, docid, tasktype, trycount, ownername) VALUES "
                                   "(:parGuid, 1, 1100, 0, 'meier')"),
                    QVariantList{GuidToText(QUuid::createUuid())});
             t.place.ui.answer(mrOk);
         },
         {}, queued, {}, [](Worm& t) { t.exec(QStringLiteral("DELETE FROM tmpsystask")); }},
        {"docaudit has a row, option empty",
         [](Worm& t) {
             // Document 9 exists in neither document table. A single row in "docaudit" is enough
             // for the refusal, whatever document it belongs to.
             t.exec(QStringLiteral("INSERT INTO docaudit (docid, revid, docvers, revtype, createdate, username, "
                                   "ixavers, filehashmd5, filehashprev, attrhashmd5, audithash, filename, fileinfo) "
                                   "VALUES (9, 1, 0, 0, :parDate, 'meier', '1', '', '', '', '', '', '')"),
                    QVariantList{QDateTime::currentDateTime()});
         },
         kReactivation, {}, {}, [](Worm& t) { t.exec(QStringLiteral("DELETE FROM docaudit")); }},
        {"option written elsewhere",
         [](Worm& t) {
             // Written in lower case, the value still counts as already active, so the comparison
             // ignores case. The option is set past the mode in memory, and the activation has to
             // read the stored value to notice it.
             t.archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("auditproof"));
             t.place.ui.answer(mrOk);
         },
         {}, QStringLiteral("GoBD-Modus ist bereits aktiviert."), QStringLiteral("auditproof"),
         [](Worm& t) { t.archive->WriteOption(QStringLiteral("WORM-Mode"), QString()); }},
        {"wrong password",
         [](Worm& t) {
             t.place.config.SetAdminPass(QStringLiteral("Geheim"));
             t.place.ui.answerPassword(QStringLiteral("falsch"));
             t.place.ui.answer(mrOk);
         },
         {}, QStringLiteral("Zugriff auf die Administrator-Ebene verweigert!"), {},
         [](Worm& t) { t.place.config.SetAdminPass(QString()); }},
        {"declined after the password",
         [](Worm& t) {
             t.place.config.SetAdminPass(QStringLiteral("Geheim"));
             // The password was set as "Geheim" and is accepted as "geheim"; otherwise the
             // confirmation expected by this case would never appear.
             t.place.ui.answerPassword(QStringLiteral("geheim"));
             t.place.ui.answer(mrCancel);
         },
         {}, kConfirmText, {}, [](Worm& t) { t.place.config.SetAdminPass(QString()); }},
    };
    AdminActive = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Counted before the arranging step, which is harmless here because the cases queue
        // answers but show no dialog themselves.
        const size_t dialogsBefore = place.ui.dialogs().size();
        c.arrange(*this);
        if (c.error.isEmpty())
            EXPECT_FALSE(archive->ActivateAuditProofMode());
        else
            EXPECT_EQ(test::errorOf([&] { archive->ActivateAuditProofMode(); }), c.error);
        if (c.dialogText.isEmpty()) {
            EXPECT_EQ(place.ui.dialogs().size(), dialogsBefore);
        } else {
            ASSERT_GT(place.ui.dialogs().size(), dialogsBefore);
            EXPECT_EQ(place.ui.dialogs().back().text, c.dialogText);
        }
        EXPECT_EQ(archive->WormMode(), wormNone);
        // Compared with the value of the case and not with an empty one, because the third case
        // has written the option itself.
        EXPECT_EQ(option(), c.option);
        EXPECT_TRUE(protocol().isEmpty());
        // No window was even created, so the refusals come before the progress starts.
        EXPECT_TRUE(place.ui.progressWindows().empty());
        c.cleanUp(*this);
    }
    // The last dialog is the confirmation of the declined case. A password was defined there, so
    // the footer names the required rights, unlike in the test of the empty archive.
    const TaskDialogRequest& last = place.ui.dialogs().back();
    EXPECT_EQ(last.footerText, "\r\nFür diese Funktion benötigen Sie Administrator-Rechte.");
    const TaskDialogRequest& queuedDialog = place.ui.dialogs().front();
    EXPECT_EQ(queuedDialog.type, TMsgDlgType::mtError);
    EXPECT_EQ(queuedDialog.helpContext, 90015);

    // The two modes exclude each other in this direction too: with RDX WORM retention on, the
    // activation raises the error before it asks anything.
    ASSERT_TRUE(archive->ActivateRdxWormRetentionMode());
    EXPECT_EQ(test::errorOf([&] { archive->ActivateAuditProofMode(); }), "nicht möglich");
}

// The initial row of one document whose row cannot be posted by the attribute update: the stored
// digest stays and is named in the comment; an error that escapes the update still leaves the
// archive in audit-proof mode.
TEST_P(AuditProof, CurrentDocumentWhenTheUpdateFails)
{
    const QString letter = writeFile("brief.txt", "Sehr geehrte Damen und Herren");
    const QString stale = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    addDocument("document", 1, letter, stale);
    // The method works on the current row of the document query, so the document has to be
    // selected first.
    test::showDocumentRow(*archive, dtsDocument, 1);

    // An EZeError from the post is handled inside the method: the call returns normally and the
    // audit row is still written, with the digest of the real file.
    archive->BeforePostDocument = [](TDataSet&) { throw EZeError(QStringLiteral("gesperrt")); };
    archive->ActivateAuditProofMode_CurrDoc();
    EXPECT_EQ(archive->WormMode(), wormAuditProof);
    ASSERT_EQ(auditRows().size(), 1);
    // The audit row keeps the first 32 characters of a comment.
    const QString comment = QStringLiteral("real file hash <> field filehashmd5 (%1)").arg(stale).left(32);
    // After the cut to 32 characters, "real file hash <> field filehash" is what remains, so the
    // stale digest itself does not reach the audit row.
    EXPECT_EQ(auditRows()[0].toStdString(),
              QStringLiteral("1 %1 %2 %3").arg(QString::number(int(adlExisting)), FileMD5Hex(letter), comment).toStdString());

    // Not derived from std::exception, so handlers for the program's usual errors do not catch it
    // and it leaves the method.
    struct Escaping {};
    // Removes the row of the first call, so the empty table at the end shows that the second call
    // wrote none.
    exec(QStringLiteral("DELETE FROM docaudit"));
    archive->BeforePostDocument = [](TDataSet&) { throw Escaping{}; };
    bool escaped = false;
    try {
        archive->ActivateAuditProofMode_CurrDoc();
    } catch (const Escaping&) {
        escaped = true;
    }
    EXPECT_TRUE(escaped);
    // The mode has to hold on the way out by an exception as well, not just after a normal return.
    EXPECT_EQ(archive->WormMode(), wormAuditProof);
    EXPECT_TRUE(auditRows().isEmpty());
    archive->BeforePostDocument = nullptr;
}

INSTANTIATE_TEST_SUITE_P(SQLite, AuditProof, ::testing::Values(Engine::SQLite),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- adding an index field

// The column goes into every document-shaped table under its name in lower case (Firebird keeps
// such names in upper case) with its size capped, the definition into the
// field list and the field table. A failing ALTER TABLE (the column exists) leaves no definition
// behind, and inside a caller's transaction leaves that transaction to the caller.
TEST_P(DocumentField, AddsColumnsAndDefinition)
{
    // The size of 300 is above the cap, so the columns come out with 254.
    EXPECT_TRUE(archive->AddDocumentField(QStringLiteral("Betrag"), QStringLiteral("Betrag"), ftString, 300, dbesEdit,
                                          QString(), QStringLiteral("(Nobody)"), true));
    const QString stored = GetParam() == Engine::Firebird ? QStringLiteral("BETRAG") : QStringLiteral("betrag");
    for (const char* table : {"document", "fldtempl", "docarch", "doctrash"}) {
        SCOPED_TRACE(table);
        const auto defs = connection().GetFieldDefs(QString::fromLatin1(table));
        const auto def =
            std::find_if(defs.begin(), defs.end(), [&stored](const TFDFieldDef& d) { return d.Name == stored; });
        // Asserted because the iterator is dereferenced right after; end() must not be.
        ASSERT_NE(def, defs.end());
        EXPECT_EQ(def->Size, 254);
    }
    EXPECT_EQ(definitionRow("betrag"), QStringLiteral("%1||(Nobody)|T").arg(int(dbesEdit)));
    ASSERT_NE(archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("betrag")), nullptr);
    EXPECT_FALSE(connection().InTransaction());

    // The second ALTER TABLE fails: "document" keeps its new column only on MariaDB.
    exec(SqlAlterTableAdd(QStringLiteral("fldtempl"), QStringLiteral("betrag2"),
                          SqlColumnType(ftInteger, 0, archive->DBDriver())));
    // "document" is altered before "fldtempl", where the column was planted. The first statement
    // succeeds and the second fails, which leaves something to roll back.
    EXPECT_THROW(archive->AddDocumentField(QStringLiteral("betrag2"), QStringLiteral("Betrag"), ftString, 30,
                                           dbesEdit, {}, {}, false),
                 std::exception);
    EXPECT_EQ(columnType("document", "betrag2") != ftUnknown, GetParam() == Engine::MariaDB);
    EXPECT_EQ(definitionRow("betrag2"), "");
    EXPECT_EQ(archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("betrag2")), nullptr);
    EXPECT_FALSE(connection().InTransaction());

    // "betrag" exists since the first part of the test, so the call fails within a transaction it
    // did not start. Rolling back there would discard the caller's earlier work without the caller
    // knowing.
    connection().StartTransaction();
    EXPECT_THROW(archive->AddDocumentField(QStringLiteral("betrag"), QStringLiteral("Zweimal"), ftInteger, 0,
                                           dbesEdit, {}, {}, false),
                 std::exception);
    EXPECT_TRUE(connection().InTransaction()) << "the caller's transaction stays the caller's";
    connection().Rollback();
    // The failed call passed an empty right and false, which would read as "||F" at the end. The
    // unchanged "|(Nobody)|T" shows that the first definition was not overwritten.
    EXPECT_EQ(definitionRow("betrag"), QStringLiteral("%1||(Nobody)|T").arg(int(dbesEdit)));

    // The name becomes part of the ALTER TABLE text and cannot be bound as a parameter. This one
    // would read as two columns, so it is refused with a message that quotes it.
    EXPECT_EQ(test::errorOf([&] {
                  archive->AddDocumentField(QStringLiteral("x INT, y"), QStringLiteral("X"), ftInteger, 0, dbesEdit,
                                            {}, {}, false);
              }),
              "Der Feldname \"x INT, y\" ist ungültig.");
}

// The three engines matter here because they differ in what the test compares: the case of stored
// names and whether ALTER TABLE can be rolled back.
INSTANTIATE_TEST_SUITE_P(Engines, DocumentField, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
