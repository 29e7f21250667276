// Units: archive_document, archive_db_query, archive_db_worm, archive_db_files

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QDir>
#include <QFile>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "foundation/common_helpers.h"
#include "foundation/date_text.h"
#include "foundation/files/file_paths.h"
#include "foundation/web_helpers.h"
#include "tests/archive/archive_support.h"
#include "tests/support/sntp_responder.h"

namespace zv {
namespace {

using test::errorOf;

// An open SQLite archive with documents whose file names are addresses, local paths or empty.
class ArchiveDocumentView : public ::testing::Test {
protected:
    // A fatal assertion in SetUp makes gtest skip the test body, so a test never runs against an
    // archive that could not be prepared. CreateNewDatabase has to succeed before Open, and both
    // before the rows are inserted.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        const QString insert = QStringLiteral(
            "INSERT INTO document (docid, applname, filename) VALUES (:parDocID, 'Datei', :parFileName)");
        TFDConnection& c = archive->Connection();
        c.ExecSQL(insert, {3, QStringLiteral("HTTPS://example.org/a")});
        c.ExecSQL(insert, {5, QStringLiteral("ftp://host/b.pdf")});
        c.ExecSQL(insert, {7, QStringLiteral("/home/u/http://c.pdf")});
        c.ExecSQL(insert, {9, QVariant()});
    }

    // Declared before the archive because the archive is made from it. Members are destroyed in
    // reverse order, so the archive goes first and its place outlives it.
    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

// The view follows the query's current row: key, file name and whether that name is an address.
TEST_F(ArchiveDocumentView, ReadsTheCurrentRow)
{
    // One expected row. The docids must stand in ascending order, since the loop walks the table
    // in step with ORDER BY docid.
    struct Row {
        int docID;
        QString fileName;
        bool isURL;
    };
    const Row expected[] = {{3, QStringLiteral("HTTPS://example.org/a"), true},
                            {5, QStringLiteral("ftp://host/b.pdf"), true},
                            {7, QStringLiteral("/home/u/http://c.pdf"), false},
                            {9, QString(), false}};
    TFDQueryDocument& query = archive->QueryDoc();
    query.Open(QStringLiteral("SELECT docid, filename FROM document ORDER BY docid"));
    // The reference is taken once, before the loop, and never renewed. That the later rows are
    // read correctly through it shows that the view keeps no copy of the row it started on.
    TArchiveDocument& doc = archive->CurrDocument();
    EXPECT_EQ(&doc.Owner(), archive.get());
    for (const Row& row : expected) {
        // Fatal on purpose: if the query ends early, the reads below would have no current row to
        // work on.
        ASSERT_FALSE(query.Eof());
        EXPECT_EQ(doc.DocID(), row.docID);
        EXPECT_EQ(doc.FileName(), row.fileName) << row.docID;
        EXPECT_EQ(archive->CurrDocFileIsURL(), row.isURL) << row.docID;
        query.Next();
    }
}

// Without a "filename" column the name is empty and no address.
TEST_F(ArchiveDocumentView, QueryWithoutFileNameColumn)
{
    // Document 3 does hold an address in the table, so the empty name and the false answer can
    // come only from the column missing in the SELECT.
    archive->QueryDoc().Open(QStringLiteral("SELECT docid FROM document WHERE docid=3"));
    EXPECT_EQ(archive->CurrDocument().DocID(), 3);
    EXPECT_EQ(archive->CurrDocument().FileName(), QString());
    EXPECT_FALSE(archive->CurrDocFileIsURL());
}

// An open SQLite archive whose document tables have a text column "clonegrp", with rows in all
// three tables, files on disk, queued system tasks and a connected application database.
class ArchiveDocumentRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        TFDConnection& c = archive->Connection();
        for (const char* table : {"document", "docarch", "doctrash"})
            c.ExecSQL(QStringLiteral("ALTER TABLE %1 ADD clonegrp VARCHAR(20)").arg(QLatin1String(table)));
        QDir().mkpath(place.dir.filePath(QStringLiteral("Akte")));
        letter = place.dir.filePath(QStringLiteral("Akte/brief.pdf"));
        writeFile(letter, "PDF");
        // Only the table name is filled in as text, because a table name cannot be a bound
        // parameter. The row values are bound, so quotes, umlauts and NULL need no escaping.
        const QString insert = QStringLiteral(
            "INSERT INTO %1 (docid, applname, name, storemode, doctype, filename, clonegrp, combincnt, blockchain, "
            "rtftext) VALUES (:parDocID, 'Datei', :parName, :parStoreMode, :parDocType, :parFileName, :parCloneGrp, "
            ":parCombinCnt, :parBlockchain, :parRtfText)");
        // Inserts one row into the named table. Passing QVariant() stores NULL while QString()
        // stands for an empty text, and the rows below use both forms so that the properties are
        // tested against each. The rich text may be left out and is then NULL.
        const auto row = [&](const char* table, int docID, const QString& name, const QVariant& storeMode,
                             const QVariant& docType, const QVariant& fileName, const QVariant& cloneGrp,
                             int combinCnt, const QVariant& blockchain, const QVariant& rtfText = {}) {
            c.ExecSQL(insert.arg(QLatin1String(table)),
                      {docID, name, storeMode, docType, fileName, cloneGrp, combinCnt, blockchain, rtfText});
        };
        // The fullest row: an existing file, clone group 7, a combine count of 2 and a blockchain
        // value. Rows 5 and 6 in the other two tables carry the same group, which makes a clone
        // count of 3.
        row("document", 1, QStringLiteral("Brief"), QStringLiteral("z"), QStringLiteral("d"), letter,
            QStringLiteral("7"), 2, QStringLiteral("tx-1"));
        // A note without a file. Its clone group "0" must read as having no clone, just like the
        // empty and the NULL group of the next two rows.
        row("document", 2, QStringLiteral("Notiz"), QStringLiteral("X"), QStringLiteral("O"), QVariant(),
            QStringLiteral("0"), 0, QVariant(), QStringLiteral("Text der Notiz"));
        row("document", 3, QString(), QString(), QStringLiteral("w"), QStringLiteral("https://example.org/info"),
            QString(), 0, QString());
        // Points to a file that is never created. Together with its link store mode this is the
        // one row whose LinkOk is expected to be false.
        row("document", 4, QStringLiteral("Mail"), QStringLiteral("L"), QStringLiteral("M"),
            place.dir.filePath(QStringLiteral("fehlt.eml")), QVariant(), 0, QVariant());
        row("docarch", 5, QStringLiteral("Archiviert"), QStringLiteral("D"), QStringLiteral("D"), letter,
            QStringLiteral("7"), 0, QVariant());
        // A bare file name without a folder or an extension, and an empty document type. The type
        // must read as dctUnknown, and path and extension as empty.
        row("doctrash", 6, QStringLiteral("Gelöscht"), QStringLiteral("f"), QString(), QStringLiteral("ohne-ordner"),
            QStringLiteral("7"), 0, QVariant());
        const QString task = QStringLiteral(
            "INSERT INTO tmpsystask (tblguid, docid, tasktype, trycount, ownername) VALUES (:parGuid, :parDocID, "
            ":parTaskType, 0, 'meier')");
        // The queue holds three tasks: two of different kinds for document 1 and one for document
        // 5, which lives in docarch. SysTaskCount and HasSysTask are checked against these
        // numbers.
        c.ExecSQL(task, {GuidToText(QUuid::createUuid()), 1, 1100});
        c.ExecSQL(task, {GuidToText(QUuid::createUuid()), 1, 500});
        c.ExecSQL(task, {GuidToText(QUuid::createUuid()), 5, 1102});

        place.applDB.SetDBFileName(place.dir.filePath(QStringLiteral("Anwendung.aplsl")));
        ASSERT_TRUE(place.applDB.CreateNewDatabase(false));
        place.applDB.Open();
        place.addTodo(archive->DBGuid(), 1);
    }

    // Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper, not
    // SetUp, but gtest still skips the test body after it. The file is closed when the QFile goes
    // out of scope, so the bytes are on disk when the caller goes on.
    static void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Shows the table and stands on the row of the docid.
    void show(TDocTableSource source, int docID) { test::showDocumentRow(*archive, source, docID); }

    // Must stay ahead of the archive, which is initialised from it and has to be destroyed before
    // it.
    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    // Full path of the one document file that really exists. Rows 1 and 5 both refer to it, so a
    // test that changes the file changes it for both.
    QString letter;
};

// Every property reads the current row of the table the query shows, the trash included.
TEST_F(ArchiveDocumentRows, PropertiesReadTheShownRow)
{
    // The table and docid to show, followed by the values the properties must give for that row.
    // cloneCount spans all three tables, while the other values belong to the shown row alone.
    struct Case {
        TDocTableSource source;
        int docID;
        TDocStoreMode storeMode;
        TDocType docType;
        QString fileName;
        bool fileExists;
        bool linkOk;
        QString filePath;
        QString fileExt;
        bool hasClone;
        int cloneCount;
        QString blockchain;
        bool isCombined;
        bool hasSysTask;
        int todos;
    };
    // FilePath keeps the trailing slash, so the expected folder ends in one as well.
    const QString folder = place.dir.filePath(QStringLiteral("Akte/"));
    const QString missing = place.dir.filePath(QStringLiteral("fehlt.eml"));
    const Case cases[] = {
        {dtsDocument, 1, dsmZipEn, dctFile, letter, true, true, folder, ".pdf", true, 3, "tx-1", true, true, 1},
        {dtsDocument, 2, dsmNone, dctNote, "", false, true, "", "", false, 0, "", false, false, 0},
        {dtsDocument, 3, dsmNone, dctUrl, "https://example.org/info", false, true, "https://example.org/", "", false,
         0, "", false, false, 0},
        {dtsDocument, 4, dsmLink, dctEMail, missing, false, false, place.dir.path() + u'/', ".eml", false, 0, "",
         false, false, 0},
        {dtsDocArchive, 5, dsmDB, dctFile, letter, true, true, folder, ".pdf", true, 3, "", false, true, 0},
        {dtsDocTrash, 6, dsmFile, dctUnknown, "ohne-ordner", false, true, "", "", true, 3, "", false, false, 0},
    };
    TArchiveDocument& doc = archive->CurrDocument();
    for (const Case& c : cases) {
        // Adds the docid to each failure message, since the checks below look the same for every
        // case.
        SCOPED_TRACE(c.docID);
        show(c.source, c.docID);
        EXPECT_EQ(doc.DocID(), c.docID);
        EXPECT_EQ(doc.StoreMode(), c.storeMode);
        EXPECT_EQ(doc.DocType(), c.docType);
        EXPECT_EQ(doc.FileName(), c.fileName);
        EXPECT_EQ(doc.FileExists(), c.fileExists);
        EXPECT_EQ(doc.LinkOk(), c.linkOk);
        EXPECT_EQ(doc.FilePath(), c.filePath);
        EXPECT_EQ(doc.FileExt(), c.fileExt);
        EXPECT_EQ(doc.HasClone(), c.hasClone);
        EXPECT_EQ(doc.CloneCount(), c.cloneCount);
        EXPECT_EQ(doc.Blockchain(), c.blockchain);
        EXPECT_EQ(doc.IsCombined(), c.isCombined);
        EXPECT_EQ(doc.HasSysTask(), c.hasSysTask);
        EXPECT_EQ(doc.ActiveTodoCount(), c.todos);
        // GetFieldValue finds the column in any letter case and gives an empty text for an unknown
        // one. GetField, by contrast, hands out the query's own field object, which the address
        // comparison proves.
        EXPECT_EQ(doc.GetFieldValue(QStringLiteral("APPLNAME")), QStringLiteral("Datei"));
        EXPECT_EQ(doc.GetFieldValue(QStringLiteral("keinfeld")), QString());
        EXPECT_EQ(&doc.GetField(QStringLiteral("docid")), &archive->QueryDoc().FieldByName(QStringLiteral("docid")));
    }
}

// The content digest: of the note text for a note, of the file otherwise, empty for a missing
// file.
TEST_F(ArchiveDocumentRows, RealFileHashByDocumentKind)
{
    TArchiveDocument& doc = archive->CurrDocument();
    show(dtsDocument, 1);
    EXPECT_EQ(doc.RealFileHash(), QStringLiteral("BCD1B68617759B1DFCFF0403A6B5A8D1"));  // MD5 of "PDF"
    show(dtsDocument, 2);
    // For the note only the form is pinned, 32 characters, and that it differs from the file's
    // digest. The exact value would depend on how the text is turned into bytes.
    EXPECT_EQ(doc.RealFileHash().size(), 32);
    EXPECT_NE(doc.RealFileHash(), QStringLiteral("BCD1B68617759B1DFCFF0403A6B5A8D1"));
    show(dtsDocument, 4);
    EXPECT_EQ(doc.RealFileHash(), QString());
}

// Write protection: read from the file's write bits, written through the archive.
TEST_F(ArchiveDocumentRows, FileReadOnlyFollowsTheWriteBits)
{
    TArchiveDocument& doc = archive->CurrDocument();
    show(dtsDocument, 1);
    EXPECT_FALSE(doc.FileReadOnly());
    doc.SetFileReadOnly(true);
    EXPECT_TRUE(doc.FileReadOnly());
    // Asks the file system directly, so that setter and getter cannot agree on a wrong state
    // between themselves. None of the three write bits may remain.
    EXPECT_FALSE(QFile::permissions(letter) & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    // Setting the same state twice must not toggle it.
    doc.SetFileReadOnly(true);
    EXPECT_TRUE(doc.FileReadOnly());
    doc.SetFileReadOnly(false);
    EXPECT_FALSE(doc.FileReadOnly());
    // Only the owner's bit is demanded; whether group and others get theirs back is left open.
    EXPECT_TRUE(QFile::permissions(letter) & QFile::WriteOwner);
    // A missing file is not read-only and stays missing.
    show(dtsDocument, 4);
    EXPECT_FALSE(doc.FileReadOnly());
    // Setting the protection on a missing file must neither raise an error nor create the file.
    doc.SetFileReadOnly(true);
    EXPECT_FALSE(QFile::exists(doc.FileName()));
}

// Name=value entries of the non-empty columns, set by name; with captions the field
// definitions' captions replace the names.
TEST_F(ArchiveDocumentRows, FieldValueList)
{
    TArchiveDocument& doc = archive->CurrDocument();
    show(dtsDocument, 3);
    QStringList list{QStringLiteral("NAME=alt"), QStringLiteral("FILENAME=alt"), QStringLiteral("andere=bleibt")};
    doc.GetFieldValueList(list, false);
    EXPECT_EQ(list.at(0), QStringLiteral("NAME=alt"));  // the empty name sets nothing
    EXPECT_EQ(list.at(1), QStringLiteral("filename=https://example.org/info"));
    EXPECT_EQ(list.at(2), QStringLiteral("andere=bleibt"));
    EXPECT_TRUE(list.contains(QStringLiteral("docid=3")));
    EXPECT_TRUE(list.contains(QStringLiteral("doctype=w")));
    // The search compares whole entries, so it looks for a "storemode" with nothing after the
    // equals sign. Row 3 stores an empty text there, and an empty column must leave no entry
    // behind.
    EXPECT_FALSE(list.contains(QStringLiteral("storemode="), Qt::CaseInsensitive));
    for (const QString& line : list)
        EXPECT_FALSE(line.startsWith(QLatin1String("blockchain=")) || line.startsWith(QLatin1String("clonegrp=")))
            << line.toStdString();

    QStringList captions;
    doc.GetFieldValueList(captions, true);
    const QString caption = archive->FieldAttrs()->GetDBFieldCaption(QStringLiteral("filename"));
    // Guards the two checks below: if the caption were the same as the column name, they would
    // contradict each other.
    EXPECT_NE(caption, QStringLiteral("filename"));
    EXPECT_TRUE(captions.contains(caption + QStringLiteral("=https://example.org/info")));
    EXPECT_FALSE(captions.contains(QStringLiteral("filename=https://example.org/info")));
}

// The description is cut to exactly the characters asked for; no row, no description.
TEST_F(ArchiveDocumentRows, InfoDescription)
{
    // Runs before the row is shown, so that the query already reads the long name.
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET name='%1' WHERE docid=1").arg(QString(30, u'n')));
    TArchiveDocument& doc = archive->CurrDocument();
    show(dtsDocument, 1);
    // The limit counts the whole text: 3 characters for the number, the space and the opening
    // quote, 13 letters, 3 dots and the closing quote make 20.
    EXPECT_EQ(doc.InfoDescription(20), QStringLiteral("1 \"") + QString(13, u'n') + QStringLiteral("...\""));
    EXPECT_EQ(doc.InfoDescription(20).size(), 20);
    show(dtsDocArchive, 5);
    EXPECT_EQ(doc.InfoDescription(20), QStringLiteral("5 \"Archiviert\""));
    // The full text is exactly 14 characters long and so still fits. With 13, the dots and the
    // closing quote need 4 and the beginning 3, which leaves 6 letters: "Archiv".
    EXPECT_EQ(doc.InfoDescription(14), QStringLiteral("5 \"Archiviert\""));
    EXPECT_EQ(doc.InfoDescription(13), QStringLiteral("5 \"Archiv...\""));
    // No document 99 exists, so the query is open but has no row.
    show(dtsDocument, 99);
    EXPECT_EQ(doc.InfoDescription(20), QString());
}

// Columns the view needs raise the data layer's error when the query lacks them; the tolerant
// ones read empty.
TEST_F(ArchiveDocumentRows, MissingColumns)
{
    // The query is reopened with a single column that none of the calls below needs, on a row that
    // does exist. The errors therefore come from the missing columns and not from an empty result.
    archive->QueryDoc().Close();
    archive->QueryDoc().Open(QStringLiteral("SELECT applname FROM document WHERE docid=1"));
    TArchiveDocument& doc = archive->CurrDocument();
    // Pairs each call with the column its error must name. The last two receiptdate calls differ:
    // one asks for the date itself, the other only whether the period is over.
    const std::pair<const char*, std::function<void()>> raising[] = {
        {"docid", [&] { doc.DocID(); }},
        {"storemode", [&] { doc.StoreMode(); }},
        {"doctype", [&] { doc.DocType(); }},
        {"combincnt", [&] { doc.IsCombined(); }},
        {"receiptdate", [&] { doc.GetRetentionDate(); }},
        {"receiptdate", [&] { doc.RetentionPeriodExpired(false); }},
        {"nix", [&] { doc.GetField(QStringLiteral("nix")); }},
    };
    // Must be on for RetentionPeriodExpired to raise here. With the setting off its answer is
    // simply false, as the Retention test shows.
    place.config.RetentionPeriod = true;
    for (const auto& [column, call] : raising) {
        SCOPED_TRACE(column);
        // Only EDatabaseError is caught, so an exception of another type escapes and fails the
        // test. ADD_FAILURE reports a call that raised nothing, and the loop goes on to the next
        // one.
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(column), Qt::CaseInsensitive)) << e.message().toStdString();
        }
    }
    EXPECT_EQ(doc.FileName(), QString());
    EXPECT_EQ(doc.Blockchain(), QString());
    EXPECT_FALSE(doc.HasClone());
    EXPECT_EQ(doc.CloneCount(), 0);
    EXPECT_EQ(doc.GetFieldValue(QStringLiteral("name")), QString());
    // Stays empty although GetRetentionDate raises on the same row: the info text tolerates the
    // missing column.
    EXPECT_EQ(doc.RetentionPeriodInfo(), QString());
}

// Counting by a column's value: equality or LIKE, typed like the column, only the tables asked
// for; a name that is no column of "document" raises before any statement.
TEST_F(ArchiveDocumentRows, GetDocumentCount)
{
    // Expected counts follow from the fixture. "%i%" with LIKE finds Brief, Notiz and Mail in
    // document and Archiviert in docarch, but not the name in the trash. With equality the same
    // text finds nothing. combincnt "0" matches documents 2, 3 and 4 and the single row of each
    // other table. The value containing quotes is compared as plain text and equals no name.
    struct Case {
        const char* field;
        QString value;
        bool doDocument, doDocArch, doTrash, like;
        int document, docArch, trash;
    } cases[] = {
        {"clonegrp", "7", true, true, true, false, 1, 1, 1},
        {"clonegrp", "7", true, false, true, false, 1, 0, 1},
        {"CloneGrp", "7", false, false, false, false, 0, 0, 0},
        {"name", "%i%", true, true, true, true, 3, 1, 0},
        {"name", "%i%", true, true, true, false, 0, 0, 0},
        {"combincnt", "2", true, true, true, false, 1, 0, 0},
        {"combincnt", "0", true, true, true, false, 3, 1, 1},
        {"name", "x' OR '1'='1", true, true, true, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value.toStdString());
        // Starting at -1 shows whether the call sets every count. A table that is not asked for
        // must come back as 0, not untouched.
        int document = -1, docArch = -1, trash = -1;
        archive->GetDocumentCount(QString::fromLatin1(c.field), c.value, document, docArch, trash, c.doDocument,
                                  c.doDocArch, c.doTrash, c.like);
        EXPECT_EQ(document, c.document);
        EXPECT_EQ(docArch, c.docArch);
        EXPECT_EQ(trash, c.trash);
    }
    // The error is the type lookup's, not one of a statement built from the name.
    for (const char* field : {"deletedate", "docid=docid OR 1", "keinfeld"}) {
        int document = -1, docArch = -1, trash = -1;
        // The message must quote the given name whole, even where it looks like a piece of SQL.
        EXPECT_EQ(errorOf([&] {
                      archive->GetDocumentCount(QString::fromLatin1(field), QStringLiteral("1"), document, docArch,
                                                trash, true, true, true, false);
                  }),
                  QStringLiteral("Feld \"%1\" nicht gefunden.").arg(QLatin1String(field)));
    }
}

// Queued tasks of one document or all, of any kind or OCR only.
TEST_F(ArchiveDocumentRows, SysTaskCount)
{
    // A docid of 0 or below stands for all documents, which gives the full queue of 3. Two of the
    // three tasks count as OCR, one for document 1 and one for document 5.
    const struct {
        int docID;
        bool onlyOCR;
        int count;
    } cases[] = {{0, false, 3}, {0, true, 2}, {1, false, 2}, {1, true, 1}, {5, true, 1}, {2, false, 0}, {-1, false, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(archive->SysTaskCount(c.docID, c.onlyOCR), c.count) << c.docID << " " << c.onlyOCR;
}

// The write-once modes: audit-proof mode answers GoBD and shows its locked dialog when asked;
// retention periods are in use by configuration or in RDX WORM retention mode.
TEST_F(ArchiveDocumentRows, WriteOnceModes)
{
    // The expected values show that the two modes are independent: AuditProof alone brings no
    // retention periods, and RdxRetention alone does not answer GoBD. The configuration switch
    // adds retention periods to either state.
    const struct {
        const char* mode;
        bool configRetention;
        bool goBD;
        bool retention;
    } cases[] = {
        {"", false, false, false},
        {"", true, false, true},
        {"RdxRetention", false, false, true},
        {"AuditProof", false, true, false},
        {"AuditProof", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The option is written to the open archive, which is then closed and opened again before
        // any mode is asked.
        archive->WriteOption(QStringLiteral("WORM-Mode"), QString::fromLatin1(c.mode));
        archive->Close();
        archive->Open();
        place.config.RetentionPeriod = c.configRetention;
        EXPECT_EQ(archive->UseRetentionPeriods(), c.retention);
        const TAdaptableDatabase& base = *archive;
        EXPECT_EQ(base.HasGoBDMode(), c.goBD);
        EXPECT_EQ(archive->HasGoBDMode(false), c.goBD);
        // The dialog list grows over the cases, so each case compares with the count taken just
        // before its own call. An answer is queued only where a dialog must appear.
        const size_t shown = place.ui.dialogs().size();
        if (c.goBD)
            place.ui.answer(mrOk);
        EXPECT_EQ(archive->HasGoBDMode(true), c.goBD);
        ASSERT_EQ(place.ui.dialogs().size(), shown + (c.goBD ? 1 : 0));
    }
    // The last case is an audit-proof one and its assertion above was fatal, so the list is not
    // empty and its last entry is the locked dialog.
    const TaskDialogRequest& locked = place.ui.dialogs().back();
    EXPECT_EQ(locked.title, QStringLiteral("Gesperrt"));
    EXPECT_EQ(locked.text, QStringLiteral("Diese Funktion ist in einem GoBD-Archiv nicht möglich."));
    EXPECT_EQ(locked.type, TMsgDlgType::mtInformation);
    EXPECT_EQ(locked.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}));
    EXPECT_EQ(locked.helpContext, 2310);
}

// The retention end from category and receipt date, its sentence and whether it has passed.
TEST_F(ArchiveDocumentRows, Retention)
{
    const QDate today = QDate::currentDate();
    const QString ends = QStringLiteral("Die Aufbewahrungsfrist endet mit dem %1");
    const QString ended = QStringLiteral(
        "Die Aufbewahrungsfrist ist, sofern <a href=\"\">die Daten</a> korrekt hinterlegt sind, beendet.");
    // The period for "Rechnung" runs ten years and then to the end of that year: a receipt five
    // years ago ends on 31 December five years from now, and one from March 2000 has long ended. A
    // receipt date a thousand years ahead reads as unlimited. In the fourth case the sentence says
    // ended while the expiry test still answers false. Without a receipt date there is no
    // sentence.
    const struct {
        QVariant receipt;
        QString category;
        QString info;
        bool expiredOn;
    } cases[] = {
        {QDateTime(QDate(today.year() + 1000, 6, 1), QTime(0, 0)), "Rechnung", "Unbefristete Aufbewahrung", false},
        {QDateTime(today.addYears(-5), QTime(0, 0)), "Rechnung",
         ends.arg(DateToText(QDate(today.year() + 5, 12, 31))), false},
        {QDateTime(QDate(2000, 3, 1), QTime(0, 0)), "Rechnung", ended, true},
        {QDateTime(QDate(1926, 3, 1), QTime(0, 0)), "", ended, false},
        {QVariant(), "Rechnung", "", false},
    };
    TArchiveDocument& doc = archive->CurrDocument();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.receipt.toString().toStdString());
        // The types are given explicitly because the last case binds an empty QVariant, which
        // carries no type of its own.
        archive->Connection().ExecSQL(
            QStringLiteral("UPDATE document SET receiptdate=:parDate, category=:parCategory WHERE docid=1"),
            {c.receipt, c.category}, {ftDateTime, ftWideString});
        show(dtsDocument, 1);
        // From the second case on this is read with the configuration switch off, so the sentence
        // does not depend on it. The expiry test below does: it answers false whenever the switch
        // is off.
        EXPECT_EQ(doc.RetentionPeriodInfo(), c.info);
        place.config.RetentionPeriod = true;
        EXPECT_EQ(doc.RetentionPeriodExpired(false), c.expiredOn);
        place.config.RetentionPeriod = false;
        EXPECT_FALSE(doc.RetentionPeriodExpired(false));
    }
    const QString caption = archive->FieldAttrs()->GetDBFieldCaption(QStringLiteral("receiptdate"));
    // The view still stands on the last case, the row without a receipt date. The date itself then
    // raises an error that names the input field by its caption, where the info text merely stayed
    // empty.
    EXPECT_EQ(errorOf([&] { doc.GetRetentionDate(); }),
              QStringLiteral("Machen Sie bitte Angaben im Eingabefeld \"%1\".").arg(caption));
}

// The confirmed test asks the time server when its last answer does not fall on today, and
// compares with the server's time; a server that does not answer raises to the caller.
TEST_F(ArchiveDocumentRows, ConfirmedRetentionAsksTheTimeServerOncePerDay)
{
    // LastSntpDateTime is shared by the whole process. It is put back at the end so that tests
    // running later do not inherit the answer of a test server.
    const QDateTime saved = LastSntpDateTime;
    place.config.RetentionPeriod = true;
    // The retention ends at the end of next year: not yet by the local clock, but by a server two
    // years ahead.
    archive->Connection().ExecSQL(
        QStringLiteral("UPDATE document SET receiptdate=:parDate, category='Rechnung' WHERE docid=1"),
        {QDateTime(QDate::currentDate().addYears(-9), QTime(0, 0))}, {ftDateTime});
    show(dtsDocument, 1);
    TArchiveDocument& doc = archive->CurrDocument();
    // Nothing answers on this port, so it shows whether a server was asked: a request raises the
    // connection error, and a kept answer does not.
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(test::ClosedUdpPort());
    const QString noConnection = QStringLiteral("Verbindung zu 127.0.0.1 konnte nicht hergestellt werden.");

    {
        // Lives only within this block. The two-year lead passes the end of next year from any day
        // of the current one.
        test::SntpResponder future({}, QDateTime::currentDateTimeUtc().addYears(2));
        place.config.TimeServer = QStringLiteral("127.0.0.1:%1").arg(future.port());
        // Yesterday's date makes the last answer out of date and forces a request.
        LastSntpDateTime = QDateTime(QDate::currentDate(), QTime(0, 0)).addDays(-1);
        EXPECT_TRUE(doc.RetentionPeriodExpired(true));
    }
    // The answer does not fall on today, so the next test asks again.
    place.config.TimeServer = closed;
    // Relies on the step before: the kept time lies two years ahead, so it must not be taken for
    // today's answer.
    EXPECT_EQ(errorOf([&] { doc.RetentionPeriodExpired(true); }), noConnection);

    {
        test::SntpResponder now({}, QDateTime::currentDateTimeUtc());
        place.config.TimeServer = QStringLiteral("127.0.0.1:%1").arg(now.port());
        // An empty date stands for never having asked, which must lead to a request as well.
        LastSntpDateTime = QDateTime();
        EXPECT_FALSE(doc.RetentionPeriodExpired(true));
    }
    // Today's answer is kept: the server is not asked again.
    place.config.TimeServer = closed;
    // The same closed port that raised above now goes unnoticed, because the answer received in
    // the block before falls on today.
    EXPECT_FALSE(doc.RetentionPeriodExpired(true));
    EXPECT_FALSE(doc.RetentionPeriodExpired(false));
    LastSntpDateTime = saved;
}

}  // namespace
}  // namespace zv
