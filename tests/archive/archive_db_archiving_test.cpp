// Units: archive_db_archiving (archiving documents, recovering them from the archive and the
// trash)

#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/application/appl_scheduler.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/accounts.h"
#include "foundation/ze_error.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::Engine;

const QString kNotArchived = QStringLiteral("Die Archivierung wird nicht durchgeführt.");
const QString kNotRecovered = QStringLiteral("Die Wiederherstellung wird nicht durchgeführt.");
const QString kContinueAnyway = QStringLiteral("Möchten Sie trotzdem fortfahren?");

// An open archive with a connected application database, a documents folder "Dokumente" and an
// archive-file folder "Archivdateien" in the place, and document 1 of the user: "Brief" with
// its file "Dokumente/brief.txt", whose digest and time are stored (so it counts as unchanged).
class Archiving : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        place.openApplDB();
        me = GetWinUserName();
        ASSERT_FALSE(me.isEmpty());
        documents = place.dir.filePath(QStringLiteral("Dokumente"));
        archived = place.dir.filePath(QStringLiteral("Archivdateien"));
        ASSERT_TRUE(QDir().mkpath(documents));
        place.config.generalDocumentPath = documents + u'/';
        place.config.generalArchFilePath = archived + u'/';
        place.config.generalArchFileOperation = ifoNone;
        letter = documents + QStringLiteral("/brief.txt");
        writeFile(letter, "Sehr geehrte Damen und Herren");
        addDocument("document", 1, letter);
    }

    void TearDown() override { AdminActive = m_adminActive; }

    static void writeFile(const QString& fileName, const QByteArray& bytes)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void exec(const QString& sql, const QVariantList& values = {}) { archive->Connection().ExecSQL(sql, values); }

    // A file document of the user; an existing file gets its digest and time stored.
    void addDocument(const char* table, int docID, const QString& fileName, const QString& userName = {})
    {
        const QFileInfo info(fileName);
        exec(QStringLiteral("INSERT INTO %1 (docid, applname, doctype, name, username, filename, filehashmd5, ftiupdate) "
                            "VALUES (:parDocID, 'Brief', 'D', 'Brief', :parUserName, :parFileName, :parHash, :parTime)")
                 .arg(QLatin1String(table)),
             {docID, userName.isEmpty() ? me : userName, fileName,
              info.exists() ? FileMD5Hex(fileName) : QString(),
              info.exists() ? info.lastModified() : QDateTime()});
    }

    QList<int> idsIn(const char* table) { return test::DocIDsIn(archive->Connection(), table); }

    QString columnOf(const char* table, int docID, const char* column)
    {
        return archive->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT %1 FROM %2 WHERE docid=%3")
                               .arg(QLatin1String(column), QLatin1String(table))
                               .arg(docID))
            .toString();
    }

    // The document's information entries as "text [hash]", sorted (entries of one second have no
    // order).
    QStringList infoEntries(int docID)
    {
        archive->SelectProtocol(docID);
        QStringList entries;
        TFDQuery& history = archive->QueryHistory();
        for (history.First(); !history.Eof(); history.Next()) {
            if (history.FieldByName(QStringLiteral("prtcltype")).AsInteger() != int(jtInfo))
                continue;
            entries << history.FieldByName(QStringLiteral("protocol")).AsString() + QStringLiteral(" [") +
                           history.FieldByName(QStringLiteral("hash")).AsString() + u']';
        }
        entries.sort();
        return entries;
    }

    void show(TDocTableSource source, int docID) { test::showDocumentRow(*archive, source, docID); }

    // Folder syntaxes expand "{Doc:Project}" to the current document's project, which is set to
    // the value.
    void expandProjectTo(const QString& project)
    {
        archive->OnConvertCmdStr = [this](TCustomZeDatabase*, const QString& src, QString& value) {
            value = src;
            value.replace(QLatin1String("{Doc:Project}"),
                          archive->CurrDocument().GetFieldValue(QStringLiteral("project")));
        };
        exec(QStringLiteral("UPDATE document SET project=:parProject WHERE docid=1"), {project});
    }

    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    QString me;
    QString documents;
    QString archived;
    QString letter;

private:
    bool m_adminActive = AdminActive;
};

// Rows and history on every engine.
class ArchivingOnEngine : public Archiving {};
// Dialogs, refusals and folders; the engine plays no part.
class ArchivingDialogs : public Archiving {};

// ---------------------------------------------------------------- on every engine

// Without a file operation only the row moves: the file stays where it is, is write-protected in
// the archive and writable again after recovering; each move leaves its important entry with the
// digest of the file.
TEST_P(ArchivingOnEngine, RowOnlyWithoutFileOperation)
{
    const QString hash = FileMD5Hex(letter);
    show(dtsDocument, 1);
    archive->MacroArchiveOrRecoverDocument(1, true);
    EXPECT_TRUE(idsIn("document").isEmpty());
    EXPECT_EQ(idsIn("docarch"), QList<int>{1});
    EXPECT_EQ(columnOf("docarch", 1, "filename"), letter);
    EXPECT_TRUE(IsFileReadOnly(letter));
    EXPECT_FALSE(QDir(archived).exists()) << "no folder is determined or made";
    EXPECT_FALSE(archive->Connection().InTransaction());
    EXPECT_EQ(infoEntries(1), QStringList{"Dokument archiviert [" + hash + ']'});

    show(dtsDocArchive, 1);
    archive->RecoverArchivedDocument(1);
    EXPECT_EQ(idsIn("document"), QList<int>{1});
    EXPECT_TRUE(idsIn("docarch").isEmpty());
    EXPECT_EQ(columnOf("document", 1, "filename"), letter);
    EXPECT_FALSE(IsFileReadOnly(letter));
    EXPECT_EQ(infoEntries(1), (QStringList{"Archiviertes Dokument wiederhergestellt [" + hash + ']',
                                           "Dokument archiviert [" + hash + ']'}));
    EXPECT_TRUE(place.ui.dialogs().empty());
}

// With the move operation the file goes into the archive-file folder and back into the
// documents folder, and the row names it there.
TEST_P(ArchivingOnEngine, FileMovesIntoTheArchiveFolderAndBack)
{
    place.config.generalArchFileOperation = ifoMove;
    const QString hash = FileMD5Hex(letter);
    const QString inArchive = archived + QStringLiteral("/brief.txt");
    show(dtsDocument, 1);
    archive->ArchiveDocument(1);
    EXPECT_EQ(idsIn("docarch"), QList<int>{1});
    EXPECT_EQ(columnOf("docarch", 1, "filename"), inArchive);
    EXPECT_FALSE(QFileInfo::exists(letter));
    EXPECT_TRUE(IsFileReadOnly(inArchive));
    EXPECT_EQ(FileMD5Hex(inArchive), hash);

    show(dtsDocArchive, 1);
    archive->MacroArchiveOrRecoverDocument(1, false);
    EXPECT_EQ(idsIn("document"), QList<int>{1});
    EXPECT_EQ(columnOf("document", 1, "filename"), letter);
    EXPECT_FALSE(QFileInfo::exists(inArchive));
    EXPECT_FALSE(IsFileReadOnly(letter));
    EXPECT_EQ(infoEntries(1), (QStringList{"Archiviertes Dokument wiederhergestellt [" + hash + ']',
                                           "Dokument archiviert [" + hash + ']'}));
    EXPECT_FALSE(archive->Connection().InTransaction());
}

// A document comes back from the trash as a row; its file is not touched and the entry has no
// digest.
TEST_P(ArchivingOnEngine, RecoverFromTrash)
{
    const QString trashed = documents + QStringLiteral("/alt.txt");
    writeFile(trashed, "alt");
    addDocument("doctrash", 5, trashed);
    show(dtsDocument, 1);
    archive->RecoverDocumentFromTrash(5);
    EXPECT_EQ(idsIn("document"), (QList<int>{1, 5}));
    EXPECT_TRUE(idsIn("doctrash").isEmpty());
    EXPECT_EQ(columnOf("document", 5, "filename"), trashed);
    EXPECT_TRUE(QFileInfo::exists(trashed));
    EXPECT_FALSE(IsFileReadOnly(trashed));
    EXPECT_EQ(infoEntries(5), QStringList{QStringLiteral("Gelöschtes Dokument wiederhergestellt []")});
    EXPECT_FALSE(archive->Connection().InTransaction());
}

INSTANTIATE_TEST_SUITE_P(Engines, ArchivingOnEngine, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- dialogs and refusals

// Refusals in their order, as a dialog with its help context (ArchiveDocument) or as an
// exception (the macro); either way the row stays and nothing is recorded.
TEST_P(ArchivingDialogs, RefusalsOfArchiving)
{
    const QString missing = documents + QStringLiteral("/fehlt.txt");
    addDocument("document", 2, missing);
    addDocument("document", 3, missing);
    addDocument("document", 4, letter);
    addDocument("docarch", 4, letter);
    const QString task = QStringLiteral(
        "INSERT INTO tmpsystask (tblguid, docid, tasktype, trycount, ownername) VALUES (:parGuid, :parDocID, "
        ":parTaskType, 0, 'meier')");
    exec(task, {GuidToText(QUuid::createUuid()), 1, 1100});
    exec(task, {GuidToText(QUuid::createUuid()), 1, 500});  // no OCR task: not counted
    exec(task, {GuidToText(QUuid::createUuid()), 3, 1101});
    const QString queued = QStringLiteral("1 Systemaufgabe(n) in Warteschleife");
    const QString notFound = "Die Datei \"" + missing + "\" wurde nicht gefunden.";
    const QString auditProof = QStringLiteral(
        "Dokumentenänderung erkannt. Archivierung wurde wegen Verstoßes gegen Revisionssicherheit verweigert.");

    struct Case {
        const char* label;
        bool auditProofMode;
        int docID;
        QString reason;
        bool withClosing;
        int helpContext;
    };
    const Case cases[] = {
        {"queued OCR task", false, 1, queued, true, 90015},
        {"missing file", false, 2, notFound, true, 2500},
        {"queued OCR task before missing file", false, 3, queued, true, 90015},
        {"docid already archived", false, 4,
         QStringLiteral("Der Dokumentdatensatz ist in der Tabelle \"docarch\" bereits vorhanden.\r\nSchlüssel: 4"), true, 0},
        // In audit-proof mode no audit row vouches for the file of document 1.
        {"file not audited", true, 1, auditProof, false, 2310},
        {"missing file before the audit", true, 2, notFound, true, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.auditProofMode != archive->HasGoBDMode()) {
            archive->WriteOption(QStringLiteral("WORM-Mode"), c.auditProofMode ? QStringLiteral("AuditProof") : QString());
            archive->Close();
            archive->Open();
            ASSERT_EQ(archive->HasGoBDMode(), c.auditProofMode);
            exec(QStringLiteral("DELETE FROM tmpsystask WHERE docid=1"));
        }
        show(dtsDocument, c.docID);
        const size_t before = place.ui.dialogs().size();
        place.ui.answer(mrOk);
        archive->ArchiveDocument(c.docID);
        ASSERT_EQ(place.ui.dialogs().size(), before + 1);
        const TaskDialogRequest& shown = place.ui.dialogs().back();
        EXPECT_EQ(shown.text, c.withClosing ? c.reason + "\r\n" + kNotArchived : c.reason);
        EXPECT_EQ(shown.type, TMsgDlgType::mtError);
        EXPECT_EQ(shown.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}));
        EXPECT_EQ(shown.defaultButton, TMsgDlgBtn::mbOK);
        EXPECT_EQ(shown.helpContext, c.helpContext);

        show(dtsDocument, c.docID);
        EXPECT_EQ(test::errorOf([&] { archive->MacroArchiveOrRecoverDocument(c.docID, true); }),
                  c.withClosing ? c.reason + ' ' + kNotArchived : c.reason);
        EXPECT_EQ(place.ui.dialogs().size(), before + 1);
        EXPECT_EQ(idsIn("document"), (QList<int>{1, 2, 3, 4}));
        EXPECT_TRUE(infoEntries(c.docID).isEmpty());
    }
    EXPECT_FALSE(IsFileReadOnly(letter));
}

// The document is located first, then its table is compared with the target.
TEST_P(ArchivingDialogs, DocumentMustBeFoundInTheShownTable)
{
    addDocument("docarch", 7, letter);
    const QString notFound = QStringLiteral("Der Dokumentdatensatz wurde nicht gefunden.\r\nSchlüssel: %1");
    struct Case {
        const char* label;
        TDocTableSource shown;
        int docID;
        std::function<void(TArchiveDB&)> call;
        QString raised;
    };
    const Case cases[] = {
        {"recovering from the documents table", dtsDocument, 1, [](TArchiveDB& a) { a.RecoverArchivedDocument(1); },
         QStringLiteral("Invalid document table")},
        {"archiving from the archive", dtsDocArchive, 7, [](TArchiveDB& a) { a.ArchiveDocument(7); },
         QStringLiteral("Invalid document table")},
        {"archived docid, documents shown", dtsDocument, 1, [](TArchiveDB& a) { a.RecoverArchivedDocument(7); },
         notFound.arg(7)},
        {"unknown docid, macro", dtsDocument, 1, [](TArchiveDB& a) { a.MacroArchiveOrRecoverDocument(99, true); },
         notFound.arg(99)},
        {"docid not in the trash", dtsDocument, 1, [](TArchiveDB& a) { a.RecoverDocumentFromTrash(1); },
         notFound.arg(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        show(c.shown, c.docID);
        EXPECT_EQ(test::errorOf([&] { c.call(*archive); }), c.raised);
    }
    EXPECT_EQ(idsIn("document"), QList<int>{1});
    EXPECT_EQ(idsIn("docarch"), QList<int>{7});
    EXPECT_TRUE(infoEntries(1).isEmpty());
    EXPECT_TRUE(place.ui.dialogs().empty());
}

// The macro asks the permissions: archiving needs both the attributes and the file, recovering
// the recover permission; a refusal changes nothing.
TEST_P(ArchivingDialogs, MacroNeedsThePermission)
{
    AdminActive = false;
    place.config.AllowEditAll = false;
    place.config.LockedDocuments = {QStringLiteral("freigegeben=.acthiddendoceditfile.")};
    addDocument("document", 2, letter, QStringLiteral("jemand"));
    addDocument("document", 3, letter);
    exec(QStringLiteral("UPDATE document SET state='Freigegeben' WHERE docid=3"));
    addDocument("docarch", 4, letter, QStringLiteral("jemand"));
    struct Case {
        const char* label;
        TDocTableSource shown;
        int docID;
        bool archiving;
    };
    const Case cases[] = {
        {"another's document", dtsDocument, 2, true},
        {"file locked by the state", dtsDocument, 3, true},
        {"another's archived document", dtsDocArchive, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        show(c.shown, c.docID);
        EXPECT_EQ(test::errorOf([&] { archive->MacroArchiveOrRecoverDocument(c.docID, c.archiving); }),
                  QStringLiteral("Sie haben keine Berechtigung, dieses Dokument zu bearbeiten."));
    }
    EXPECT_EQ(idsIn("document"), (QList<int>{1, 2, 3}));
    EXPECT_EQ(idsIn("docarch"), QList<int>{4});
    EXPECT_TRUE(infoEntries(2).isEmpty() && infoEntries(3).isEmpty() && infoEntries(4).isEmpty());
}

// Open to-dos are asked about first (default No); No leaves everything, even a changed file
// unprocessed. Yes processes the changed file before it is archived.
TEST_P(ArchivingDialogs, OpenTodosAreAskedAbout)
{
    TTodoArgs todo;
    todo.dbGuid = archive->DBGuid();
    todo.fkGuid = DocIDToGuid(1);
    todo.caption = QStringLiteral("Anrufen");
    todo.userName = me;
    todo.start = QDateTime::currentDateTime();
    place.applDB.AddTodo(todo);
    const QString stored = columnOf("document", 1, "filehashmd5");
    writeFile(letter, "Sehr geehrte Frau Meier");
    exec(QStringLiteral("UPDATE document SET ftiupdate=:parTime WHERE docid=1"), {QDateTime(QDate(2000, 1, 1), QTime(0, 0))});
    const QString changed = FileMD5Hex(letter);
    ASSERT_NE(changed, stored);

    show(dtsDocument, 1);
    place.ui.answer(mrNo);
    archive->ArchiveDocument(1);
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    const TaskDialogRequest& asked = place.ui.dialogs().front();
    EXPECT_EQ(asked.text, "Das Dokument hat noch 1 unerledigte Aufgabe(n).\r\n" + kContinueAnyway);
    EXPECT_EQ(asked.type, TMsgDlgType::mtWarning);
    EXPECT_EQ(asked.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}));
    EXPECT_EQ(asked.defaultButton, TMsgDlgBtn::mbNo);
    EXPECT_EQ(asked.helpContext, 7000);
    EXPECT_EQ(idsIn("document"), QList<int>{1});
    EXPECT_EQ(columnOf("document", 1, "filehashmd5"), stored);
    EXPECT_TRUE(infoEntries(1).isEmpty());

    show(dtsDocument, 1);
    place.ui.answer(mrYes);
    archive->ArchiveDocument(1);
    EXPECT_EQ(idsIn("docarch"), QList<int>{1});
    EXPECT_EQ(columnOf("docarch", 1, "filehashmd5"), changed);
    EXPECT_EQ(infoEntries(1), QStringList{"Dokument archiviert [" + changed + ']'});
}

// Under RDX WORM retention archiving needs the retention end: an empty receipt date raises before
// anything is asked or moved; with one the write-protected file carries the end as its
// last-access time.
TEST_P(ArchivingDialogs, RdxRetentionStampsTheRetentionEnd)
{
    archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("RdxRetention"));
    archive->Close();
    archive->Open();
    ASSERT_EQ(archive->WormMode(), wormRdxRetention);
    show(dtsDocument, 1);
    EXPECT_EQ(test::errorOf([&] { archive->ArchiveDocument(1); }),
              QStringLiteral("Machen Sie bitte Angaben im Eingabefeld \"Belegdatum\"."));
    EXPECT_TRUE(place.ui.dialogs().empty());
    EXPECT_EQ(idsIn("document"), QList<int>{1});
    EXPECT_TRUE(infoEntries(1).isEmpty());

    exec(QStringLiteral("UPDATE document SET receiptdate=:parDate, category='Rechnung' WHERE docid=1"),
         {QDateTime(QDate::currentDate(), QTime(0, 0))});
    show(dtsDocument, 1);
    const QDateTime retentionEnd = archive->CurrDocument().GetRetentionDate();
    ASSERT_GT(retentionEnd, QDateTime::currentDateTime());
    archive->ArchiveDocument(1);
    EXPECT_EQ(idsIn("docarch"), QList<int>{1});
    EXPECT_TRUE(IsFileReadOnly(letter));
    EXPECT_EQ(GetFileLastAccessTime(letter), retentionEnd);
}

// A folder syntax that the project would lead out of its base is refused, and the refusal is a
// failure of finding the target folder: asked about interactively (Yes archives the row and
// leaves the file), raised for macros; nothing is made outside.
TEST_P(ArchivingDialogs, ProjectCannotLeadOutOfTheArchiveFolder)
{
    place.config.generalArchFileOperation = ifoMove;
    place.config.generalArchFilePath = QStringLiteral("{Doc:Project}/");
    expandProjectTo(QStringLiteral("..\\..\\etc"));
    const QString refusal = QStringLiteral("Der Pfad \"/etc\" liegt außerhalb des Ordners \"");
    const QString question = "Der Dateiname konnte nicht festgelegt werden.\r\n" + kContinueAnyway;

    show(dtsDocument, 1);
    EXPECT_TRUE(test::errorOf([&] { archive->MacroArchiveOrRecoverDocument(1, true); }).startsWith(refusal));
    EXPECT_TRUE(place.ui.dialogs().empty());

    show(dtsDocument, 1);
    place.ui.answer(mrNo);
    EXPECT_TRUE(test::errorOf([&] { archive->ArchiveDocument(1); }).startsWith(refusal));
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs().back().text, question);
    EXPECT_EQ(place.ui.dialogs().back().buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
    EXPECT_EQ(idsIn("document"), QList<int>{1});
    EXPECT_TRUE(infoEntries(1).isEmpty());

    show(dtsDocument, 1);
    place.ui.answer(mrYes);
    archive->ArchiveDocument(1);
    ASSERT_EQ(place.ui.dialogs().size(), 2u);
    EXPECT_EQ(place.ui.dialogs().back().text, question);
    EXPECT_EQ(idsIn("docarch"), QList<int>{1});
    EXPECT_EQ(columnOf("docarch", 1, "filename"), letter);
    EXPECT_TRUE(QFileInfo::exists(letter));
    EXPECT_TRUE(IsFileReadOnly(letter));
    EXPECT_EQ(infoEntries(1).size(), 1);
}

// A file move that fails leaves the row and writes nothing: shown with the closing text after a
// beep, raised unchanged for macros.
TEST_P(ArchivingDialogs, FailedFileMoveLeavesTheRow)
{
    place.config.generalArchFileOperation = ifoMove;
    const QString blocking = place.dir.filePath(QStringLiteral("keinordner"));
    writeFile(blocking, "eine Datei, kein Ordner");
    place.config.generalArchFilePath = blocking + QStringLiteral("/Archiv/");

    show(dtsDocument, 1);
    const QString raised = test::errorOf([&] { archive->MacroArchiveOrRecoverDocument(1, true); });
    EXPECT_FALSE(raised.isEmpty());
    EXPECT_FALSE(raised.contains(kNotArchived));

    show(dtsDocument, 1);
    place.ui.answer(mrOk);
    archive->ArchiveDocument(1);
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs().back().text, raised + "\r\n" + kNotArchived);
    EXPECT_EQ(place.ui.dialogs().back().type, TMsgDlgType::mtError);
    EXPECT_EQ(idsIn("document"), QList<int>{1});
    EXPECT_TRUE(idsIn("docarch").isEmpty());
    EXPECT_TRUE(QFileInfo::exists(letter));
    EXPECT_FALSE(IsFileReadOnly(letter));
    EXPECT_TRUE(infoEntries(1).isEmpty());
}

// In audit-proof mode a file that the audit trail vouches for is archived, and the entry keeps
// its digest.
TEST_P(ArchivingDialogs, AuditProofArchivesAVouchedFile)
{
    place.config.generalArchFileOperation = ifoMove;
    archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
    archive->Close();
    archive->Open();
    ASSERT_TRUE(archive->HasGoBDMode());
    const QString hash = FileMD5Hex(letter);
    show(dtsDocument, 1);
    archive->CurrDocument().WriteAuditLog(adlExisting, hash, QString(), QString(), QString(), QString());

    show(dtsDocument, 1);
    archive->ArchiveDocument(1);
    EXPECT_TRUE(place.ui.dialogs().empty());
    EXPECT_EQ(idsIn("docarch"), QList<int>{1});
    const QString inArchive = archived + QStringLiteral("/brief.txt");
    EXPECT_EQ(columnOf("docarch", 1, "filename"), inArchive);
    EXPECT_EQ(FileMD5Hex(inArchive), hash);
    EXPECT_EQ(infoEntries(1), QStringList{"Dokument archiviert [" + hash + ']'});
}

// Below a configured archive folder a project such as "..\..\etc" cannot climb out: the file
// lands inside the folder and the row names it there.
TEST_P(ArchivingDialogs, ProjectStaysInsideTheConfiguredArchiveFolder)
{
    place.config.generalArchFileOperation = ifoMove;
    place.config.generalArchFilePath = archived + QStringLiteral("/{Doc:Project}/");
    expandProjectTo(QStringLiteral("..\\..\\etc"));

    show(dtsDocument, 1);
    archive->MacroArchiveOrRecoverDocument(1, true);
    EXPECT_EQ(idsIn("docarch"), QList<int>{1});
    const QString archivedFile = archived + QStringLiteral("/etc/brief.txt");
    EXPECT_EQ(columnOf("docarch", 1, "filename"), archivedFile);
    EXPECT_TRUE(QFileInfo::exists(archivedFile));
    EXPECT_FALSE(QFileInfo::exists(letter));
    EXPECT_FALSE(QFileInfo::exists(place.dir.filePath(QStringLiteral("etc"))));
}

// A recovery whose file is missing ends when the user cancels the question about it: the row
// stays archived and the closing text says that nothing was recovered.
TEST_P(ArchivingDialogs, CancelledRecoveryOfAMissingFile)
{
    const QString gone = archived + QStringLiteral("/weg.txt");
    addDocument("docarch", 2, gone);
    const QString notFound = "Die Datei \"" + gone + "\" wurde nicht gefunden.";

    show(dtsDocArchive, 2);
    place.ui.answer(mrCancel);
    place.ui.answer(mrOk);
    archive->RecoverArchivedDocument(2);
    ASSERT_EQ(place.ui.dialogs().size(), 2u);
    EXPECT_EQ(place.ui.dialogs()[0].dialogName, QStringLiteral("TArchiveDB.MoveDocumentFile-FileNotFound"));
    EXPECT_EQ(place.ui.dialogs()[1].text, notFound + "\r\n" + kNotRecovered);
    EXPECT_EQ(place.ui.dialogs()[1].type, TMsgDlgType::mtError);
    EXPECT_EQ(idsIn("docarch"), QList<int>{2});
    EXPECT_EQ(idsIn("document"), QList<int>{1});
    EXPECT_TRUE(infoEntries(2).isEmpty());
}

// When the row cannot move after the file has, the file goes back to where the row names it,
// with its write protection as before; the failure is shown with the closing text or raised,
// and nothing is recorded.
TEST_P(ArchivingDialogs, FailedRowMoveSendsTheFileBack)
{
    const QString old = archived + QStringLiteral("/alt.txt");
    ASSERT_TRUE(QDir().mkpath(archived));
    writeFile(old, "alt");
    addDocument("docarch", 2, old);
    SetFileReadOnly(old, true, true);
    for (const char* table : {"document", "docarch"})
        exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'gesperrt'); END")
                 .arg(QLatin1String(table)));

    struct Case {
        const char* label;
        bool archiving;
        TImpFileOperation operation;
        bool interactive;
    };
    const Case cases[] = {
        {"archiving, file moved, dialog", true, ifoMove, true},
        {"archiving, file moved, macro", true, ifoMove, false},
        {"archiving, file left in place", true, ifoNone, true},
        {"recovering, file moved, dialog", false, ifoMove, true},
        {"recovering, file left in place, macro", false, ifoNone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        place.config.generalArchFileOperation = c.operation;
        const TDocTableSource source = c.archiving ? dtsDocument : dtsDocArchive;
        const int docID = c.archiving ? 1 : 2;
        const QString file = c.archiving ? letter : old;
        const QString closing = c.archiving ? kNotArchived : kNotRecovered;
        const size_t before = place.ui.dialogs().size();
        show(source, docID);
        if (c.interactive) {
            place.ui.answer(mrOk);
            if (c.archiving)
                archive->ArchiveDocument(docID);
            else
                archive->RecoverArchivedDocument(docID);
            ASSERT_EQ(place.ui.dialogs().size(), before + 1);
            const QString shown = place.ui.dialogs().back().text;
            EXPECT_TRUE(shown.contains(QLatin1String("gesperrt")) && shown.endsWith("\r\n" + closing))
                << shown.toStdString();
        } else {
            const QString raised =
                test::errorOf([&] { archive->MacroArchiveOrRecoverDocument(docID, c.archiving); });
            EXPECT_TRUE(raised.contains(QLatin1String("gesperrt"))) << raised.toStdString();
            EXPECT_EQ(place.ui.dialogs().size(), before);
        }
        EXPECT_EQ(idsIn("document"), QList<int>{1});
        EXPECT_EQ(idsIn("docarch"), QList<int>{2});
        EXPECT_EQ(columnOf(c.archiving ? "document" : "docarch", docID, "filename"), file);
        EXPECT_TRUE(QFileInfo::exists(file));
        EXPECT_EQ(IsFileReadOnly(file), !c.archiving);
        EXPECT_EQ(QDir(archived).entryList(QDir::Files), QStringList{QStringLiteral("alt.txt")});
        EXPECT_EQ(QDir(documents).entryList(QDir::Files), QStringList{QStringLiteral("brief.txt")});
        EXPECT_TRUE(infoEntries(docID).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(SQLite, ArchivingDialogs, ::testing::Values(Engine::SQLite),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
