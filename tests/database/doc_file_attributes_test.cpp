/*
 * Runs UpdateAttributesFromFile and the functions around it against an SQLite archive in a
 * temporary folder and checks which document columns they write, leave or clear. The fixture swaps
 * the global configuration and hook table for its own and puts the old ones back afterwards. Its
 * stub hooks read fixture members at call time, so a test can change an answer between two
 * updates. A typical test writes a file, inserts a row that points at it, opens the row as a
 * dataset, runs the update and compares the fields. The last tests turn to file questions and to
 * the sidecar files that hold extracted text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "database/column_types.h"
#include "database/custom_ze_database.h"
#include "database/doc_file_attributes.h"
#include "database/history_writer.h"
#include "database/letter_codes.h"
#include "foundation/platform/accounts.h"
#include "foundation/ansi_codec.h"
#include "foundation/files/ciphers.h"
#include "foundation/settings/configuration.h"
#include "foundation/files/file_contents.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

struct Column {
    const char* name;
    TFieldType type;
    int size;
};
// SetUp declares these columns nullable, which lets a test tell an untouched or cleared column
// (NULL) from one that was written. The size is 0 for the integer, date and memo columns, which
// have no length here.
constexpr Column kDocumentColumns[] = {
    {"docid", ftInteger, 0},          {"filename", ftWideString, 254},   {"doctype", ftWideString, 1},
    {"rtftext", ftWideMemo, 0},       {"filesize", ftInteger, 0},        {"filepagecount", ftInteger, 0},
    {"filewordcount", ftInteger, 0},  {"filehashmd5", ftWideString, 64}, {"filelastaccess", ftDateTime, 0},
    {"fileowner", ftWideString, 60},  {"fileownerfull", ftWideString, 120}, {"filecreate", ftDateTime, 0},
    {"fileedit", ftDateTime, 0},      {"fileprotected", ftWideString, 1}, {"ftiupdate", ftDateTime, 0},
    {"mailattachico", ftWideString, 1}, {"mailattachlst", ftWideMemo, 0}, {"mailmsgid", ftWideString, 254},
    {"mailto", ftWideString, 254},    {"mailfrom", ftWideString, 254},
};

// A SQLite archive with a document table and the protocol, a configuration that writes the
// protocol and reads mails, and converter stubs whose answers each test sets.
class DocAttributes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running; the archive and the test
        // files lie in this folder.
        ASSERT_TRUE(m_dir.isValid());
        const QString fileName = m_dir.filePath(QStringLiteral("Archiv.zesl"));
        {
            // This connection ends with the block, so it is gone before m_db opens the same file.
            TFDConnection create;
            create.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
            create.Params().SetValue(QStringLiteral("Database"), fileName);
            create.Open();
        }
        m_db.SetDBFileName(fileName);
        m_db.Connect(true);
        QStringList columns;
        for (const Column& c : kDocumentColumns)
            columns << SqlColumnDefinition(QString::fromLatin1(c.name), c.type, c.size, true, dbdSQLite);
        m_db.Connection().ExecSQL(QStringLiteral("CREATE TABLE document (") + columns.join(u',') +
                                  QStringLiteral(", PRIMARY KEY (docid))"));
        // A changed file hash is recorded in the history table, which historyRows() counts.
        THistoryWriter(&m_db.Connection(), dbcatDocument).CreateTable(m_db);

        m_config.CreateProtocol = true;
        m_config.ReadMsgMail = true;
        // The address is handed over, so a test that later changes m_config changes the run's
        // configuration as well. A snapshot taken earlier through settings() does not follow such
        // a change.
        m_previousConfig = SetConfiguration(&m_config);
        // The whole table is copied before the reference below alters it in place; the copy is
        // what TearDown writes back.
        m_previousHooks = DocFileHooks();
        TDocFileHooks& hooks = DocFileHooks();
        hooks.GetDocumentPageCount = [this](const QString&) { return pages; };
        // Answers for one property of one property set only. An empty string means that the file
        // has no such property, which sends the word count on to its fallbacks.
        hooks.GetOlePropertyValue = [this](const QString&, const QString& name, const QUuid& fmtId) {
            return name == u"Number of Words" && fmtId == kSummaryInformationFmtId ? oleWords : QString();
        };
        hooks.GetPdfProtectionState = [this](const QString&) { return pdfState; };
        hooks.CountTextWords = [](const QString& text) {
            // The Unicode option makes letters such as ü and ß count as word characters. "Zeile 7
            // für Größe" then has 4 words; without it the text would fall into Zeile, 7, f, r, Gr
            // and e, which makes 6.
            static const QRegularExpression separators(QStringLiteral("\\W+"), QRegularExpression::UseUnicodePropertiesOption);
            return static_cast<int>(text.split(separators, Qt::SkipEmptyParts).size());
        };
        hooks.RtfToPlainTextList = [](const QString& rtf) { return rtf.split(u'\n'); };
        hooks.ConvertedFileInfo = [this] { return converted; };
        hooks.DocumentContentText = [this](TDataSet&) { return contentText; };
        hooks.ReadMailFileProperties = [this](const QString&) { return mailProperties; };
    }
    // The stub hooks capture this fixture, so they have to leave the global table before the
    // fixture is destroyed. gtest calls TearDown after a failed test too, so the next test starts
    // from the earlier state.
    void TearDown() override
    {
        DocFileHooks() = m_previousHooks;
        SetConfiguration(m_previousConfig);
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        // WriteOnly truncates, so a second call with the same name replaces the content. The QFile
        // closes when the method returns, and with that the bytes are flushed before a test reads
        // the file.
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Fills four columns and leaves the others NULL. docid is the primary key, so a test needs a
    // fresh number for each row it adds.
    void insertDocument(int docId, const QString& fileName, TDocType type, const QString& rtf = {})
    {
        m_db.Connection().ExecSQL(
            QStringLiteral("INSERT INTO document (docid, filename, doctype, rtftext) VALUES (:parId,:parFile,:parType,:parRtf)"),
            {docId, fileName, QString(DocTypeToChar(type)), rtf});
    }

    // Opens a new query on one row, so a repeated call shows what the database holds and not what
    // an already open dataset believes. An unused id gives an open but empty dataset, which the
    // insert test relies on. The query uses the connection of m_db and must not outlive the
    // fixture.
    std::unique_ptr<TFDQuery> document(int docId)
    {
        auto query = std::make_unique<TFDQuery>(&m_db.Connection());
        query->SetSQL(QStringLiteral("SELECT * FROM document WHERE docid=:parId"));
        query->ParamByName(QStringLiteral("parId")).SetAsInteger(docId);
        query->Open();
        return query;
    }

    // What a worker gets when its work is made: a snapshot of the configuration as it is now.
    TConfigurationSnapshot settings() const { return m_config.Snapshot(); }

    int historyRows() { return m_db.Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM history")).toInt(); }

    class TestDb : public TCustomZeDatabase {};

    // -1 stands for an unknown page count and ends up as NULL in filepagecount.
    int pages = -1;
    QString oleWords;
    int pdfState = 0;
    TConvertedFileInfo converted;
    QString contentText;
    QStringList mailProperties;

    // Members are destroyed in reverse order: m_db goes before m_dir, so the connection is closed
    // before the folder with the database file is removed.
    QTemporaryDir m_dir;
    test::ScriptedSeams m_ui;
    TestDb m_db;
    TConfiguration m_config;
    TConfiguration* m_previousConfig = nullptr;
    TDocFileHooks m_previousHooks;
};

TEST_F(DocAttributes, FileColumnsAreFilledAndAChangedHashIsProtocolled)
{
    // "eins" is 4 bytes long, the size expected below.
    const QString file = writeFile(QStringLiteral("Rechnung.pdf"), "eins");
    insertDocument(5, file, dctFile);
    pages = 3;
    pdfState = 2;
    {
        // The same dataset is updated twice with an unchanged file. The second call has to notice
        // that the computed values equal the stored ones and return false.
        auto doc = document(5);
        EXPECT_TRUE(UpdateAttributesFromFile(*doc, true, QStringLiteral("anna"), QString(), settings()));
        EXPECT_EQ(doc->State(), dsBrowse) << "the routine posts the edit it started";
        EXPECT_FALSE(UpdateAttributesFromFile(*doc, true, QStringLiteral("anna"), QString(), settings()))
            << "nothing changed the second time";
    }
    auto doc = document(5);
    const QFileInfo info(file);
    EXPECT_EQ(doc->FieldByName("filesize").AsInteger(), 4);
    EXPECT_EQ(doc->FieldByName("filepagecount").AsInteger(), 3);
    EXPECT_TRUE(doc->FieldByName("filewordcount").IsNull()) << "no count anywhere keeps the column empty";
    EXPECT_EQ(doc->FieldByName("filehashmd5").AsString(), FileMD5Hex(file));
    EXPECT_EQ(doc->FieldByName("fileprotected").AsString(), "T");
    QString domain, user;
    // The expected owner is asked from the system at run time, so the test does not depend on the
    // account it runs under.
    ASSERT_TRUE(GetFileOwner(file, domain, user, false));
    EXPECT_EQ(doc->FieldByName("fileowner").AsString(), user);
    EXPECT_EQ(doc->FieldByName("fileownerfull").AsString(), domain + u'\\' + user);
    // The times may differ by less than one second, so a column that keeps less precision than the
    // file system still passes.
    EXPECT_LT(qAbs(doc->FieldByName("fileedit").AsDateTime().msecsTo(info.lastModified())), 1000);
    EXPECT_LT(qAbs(doc->FieldByName("ftiupdate").AsDateTime().msecsTo(info.lastModified())), 1000);
    // Not every platform and file system reports a birth time; Qt then returns an invalid
    // QDateTime.
    if (info.birthTime().isValid()) {
        EXPECT_LT(qAbs(doc->FieldByName("filecreate").AsDateTime().msecsTo(info.birthTime())), 1000);
    } else {
        EXPECT_TRUE(doc->FieldByName("filecreate").IsNull()) << "without a birth time the column stays";
    }
    EXPECT_EQ(historyRows(), 0) << "a first hash is no change";

    // "zwei!" has 5 bytes, so size and hash both differ from the stored values. This time a hash
    // was there before, which makes it a change worth a protocol row. The user name passed is
    // empty and appears in the text as "unbekannt".
    writeFile(QStringLiteral("Rechnung.pdf"), "zwei!");
    EXPECT_TRUE(UpdateAttributesFromFile(*doc, false, QString(), QString(), settings()));
    EXPECT_EQ(doc->FieldByName("filehashmd5").AsString(), FileMD5Hex(file));
    EXPECT_EQ(doc->FieldByName("filesize").AsInteger(), 5);
    TFDQuery history(&m_db.Connection());
    history.Open(QStringLiteral("SELECT protocol, prtcltype, hash FROM history"));
    ASSERT_EQ(history.RecordCount(), 1);
    EXPECT_TRUE(history.Fields(0).AsString().startsWith(u"Dokumentdatei wurde am "));
    EXPECT_TRUE(history.Fields(0).AsString().endsWith(u" von unbekannt geändert"));
    EXPECT_EQ(history.Fields(1).AsInteger(), int(jtFileModified));
    EXPECT_EQ(history.Fields(2).AsString(), FileMD5Hex(file));
}

// A note has no file behind it, so size, pages, words and hash all come from the rtftext column.
// The 70 lines have 4 words each, which gives 280 words, and they fill 2 pages.
TEST_F(DocAttributes, InternalNoteIsMeasuredFromItsRichText)
{
    QStringList lines;
    for (int i = 0; i < 70; ++i)
        lines << QStringLiteral("Zeile %1 für Größe").arg(i);
    const QString rtf = lines.join(u'\n');
    insertDocument(1, QStringLiteral("(internes Dokument)"), dctNote, rtf);
    auto doc = document(1);
    EXPECT_TRUE(UpdateAttributesFromFile(*doc, true, QString(), QString(), settings()));
    EXPECT_EQ(doc->FieldByName("filepagecount").AsInteger(), 2);
    // The size is that of the ANSI bytes: "Zeile 0 für Größe" counts 17, while UTF-8 would need 20
    // because ü, ö and ß take two bytes there. The content hash further down, in contrast, is
    // taken over the UTF-8 bytes.
    EXPECT_EQ(doc->FieldByName("filesize").AsInteger(), toAnsi(rtf).size());
    EXPECT_EQ(doc->FieldByName("filewordcount").AsInteger(), 280);
    EXPECT_EQ(doc->FieldByName("filehashmd5").AsString(), MD5HexOfText(rtf));
    EXPECT_TRUE(doc->FieldByName("fileedit").IsNull()) << "a note has no file times";
    EXPECT_EQ(GetDocContentHash(*doc, true),
              QString::fromLatin1(QCryptographicHash::hash(rtf.toUtf8(), QCryptographicHash::Sha512).toHex()));
}

// The word count comes from the first source that has one: the OLE property, then the last
// conversion if it was of this very file, then a count of the content text. With none of them the
// column is NULL.
TEST_F(DocAttributes, PageAndWordCountsFollowTheirFallbacks)
{
    const QString file = writeFile(QStringLiteral("Brief.doc"), "Text");
    const QString other = m_dir.filePath(QStringLiteral("Anderes.doc"));
    // A null QVariant in storedPages starts the row with NULL, and one in the expected values
    // demands NULL afterwards. In the last case the 33 words belong to Anderes.doc, so they are
    // passed over and "a b c" is counted as 3.
    struct Case {
        const char* name;
        QVariant storedPages;
        int pages;
        QString oleWords;
        TConvertedFileInfo converted;
        QString contentText;
        QVariant expectedPages;
        QVariant expectedWords;
    };
    const Case cases[] = {
        {"unknown count keeps NULL", QVariant(), -1, {}, {}, {}, QVariant(), QVariant()},
        {"unknown count clears a value", 5, -1, {}, {}, {}, QVariant(), QVariant()},
        {"property wins", QVariant(), 2, QStringLiteral("120"), {true, file, 33}, QStringLiteral("a b"), 2, 120},
        {"last conversion of this file", QVariant(), 2, {}, {true, file, 33}, QStringLiteral("a b"), 2, 33},
        {"conversion of another file", QVariant(), 2, {}, {true, other, 33}, QStringLiteral("a b c"), 2, 3},
    };
    int docId = 100;
    for (const Case& c : cases) {
        // Names the case in the message of a failed check, as the cases share the same lines.
        SCOPED_TRACE(c.name);
        insertDocument(++docId, file, dctFile);
        // insertDocument does not write this column, so the starting value is set in a second
        // step.
        m_db.Connection().ExecSQL(QStringLiteral("UPDATE document SET filepagecount=:parPages WHERE docid=:parId"),
                                  {c.storedPages, docId});
        pages = c.pages;
        oleWords = c.oleWords;
        converted = c.converted;
        contentText = c.contentText;
        auto doc = document(docId);
        UpdateAttributesFromFile(*doc, false, QString(), QString(), settings());
        // Read through a new query, which proves that the values were posted and not merely set in
        // the open dataset.
        auto stored = document(docId);
        EXPECT_EQ(stored->FieldByName("filepagecount").IsNull(), c.expectedPages.isNull());
        if (!c.expectedPages.isNull()) {
            EXPECT_EQ(stored->FieldByName("filepagecount").AsInteger(), c.expectedPages.toInt());
        }
        EXPECT_EQ(stored->FieldByName("filewordcount").IsNull(), c.expectedWords.isNull());
        if (!c.expectedWords.isNull()) {
            EXPECT_EQ(stored->FieldByName("filewordcount").AsInteger(), c.expectedWords.toInt());
        }
    }
}

TEST(DocFileHooksTest, CaptureServicesReportNothingDoneUntilInstalled)
{
    // A default-constructed table, with nothing installed, must still be callable. Its services
    // leave their output arguments as they are and report failure.
    const TDocFileHooks hooks;
    const QString file = QStringLiteral("/nicht/da.pdf");
    // Starts with a text of its own, so a default that cleared the argument would be noticed.
    QString text = QStringLiteral("bisher");
    hooks.GetDocumentFileText(file, text, true, nullptr);
    EXPECT_EQ(text, "bisher");
    QStringList list;
    EXPECT_FALSE(hooks.GetOlePropertyList(file, kSummaryInformationFmtId, list, false));
    hooks.PdfApi.GetDocumentProperties(file, list, false);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(hooks.PdfIsProtected(file));
    EXPECT_FALSE(hooks.SignPdfFile(file, QStringLiteral("a.pfx"), QString(), TPdfSignOptions()));
    EXPECT_FALSE(hooks.PdfApi.ContainsJBig2Image(file));
    // 0 and 1 ("already encrypted") count as protected for the callers.
    EXPECT_GT(hooks.ProtectPdfFile(file, {}, false), 1);
    // There is no result to compare; the call just has to return without throwing.
    hooks.SetSaveWordCount(true);
}

// A missing converter differs from one that answers "unknown": the -1 of the stub clears a stored
// page count, while an empty hook table leaves 5, 7 and "S" alone. The size needs no converter, so
// it is still written and the call returns true.
TEST_F(DocAttributes, WithoutConvertersTheirColumnsStay)
{
    const QString file = writeFile(QStringLiteral("Alt.pdf"), "abc");
    insertDocument(6, file, dctFile);
    m_db.Connection().ExecSQL(
        QStringLiteral("UPDATE document SET filepagecount=5, filewordcount=7, fileprotected='S' WHERE docid=6"));
    // Replaces the stubs of SetUp for this test; TearDown restores the earlier table all the same.
    DocFileHooks() = TDocFileHooks();
    auto doc = document(6);
    EXPECT_TRUE(UpdateAttributesFromFile(*doc, false, QString(), QString(), settings()));
    EXPECT_EQ(doc->FieldByName("filesize").AsInteger(), 3);
    EXPECT_EQ(doc->FieldByName("filepagecount").AsInteger(), 5);
    EXPECT_EQ(doc->FieldByName("filewordcount").AsInteger(), 7);
    EXPECT_EQ(doc->FieldByName("fileprotected").AsString(), "S");
}

// The routine posts or cancels an edit only if it started that edit itself. A dataset that arrives
// in insert state stays in it, and the caller decides about posting.
TEST_F(DocAttributes, InsertStateStaysAndAFailureCancelsOnlyItsOwnEdit)
{
    const QString file = writeFile(QStringLiteral("Neu.pdf"), "abc");
    // No row has the id 0, so this is an empty dataset on which an insert can be started.
    auto doc = document(0);
    doc->Insert();
    doc->FieldByName("docid").SetAsInteger(9);
    doc->FieldByName("filename").SetAsString(file);
    doc->FieldByName("doctype").SetAsString(QString(DocTypeToChar(dctFile)));
    EXPECT_TRUE(UpdateAttributesFromFile(*doc, false, QString(), QString(), settings()));
    EXPECT_EQ(doc->State(), dsInsert) << "the caller's insert is not posted";
    EXPECT_EQ(doc->FieldByName("filesize").AsInteger(), 3);
    doc->Post();

    // This hook is asked after the new size was put into the record, so its exception meets a
    // half-filled edit. The routine has to cancel that edit, log the error and return false
    // without letting the exception out.
    DocFileHooks().GetDocumentPageCount = [](const QString&) -> int { throw EZeError(QStringLiteral("kaputt")); };
    // With 6 bytes instead of 3, a size that survived the failure would show.
    writeFile(QStringLiteral("Neu.pdf"), "abcdef");
    auto stored = document(9);
    EXPECT_FALSE(UpdateAttributesFromFile(*stored, false, QString(), QString(), settings()));
    EXPECT_EQ(stored->State(), dsBrowse);
    EXPECT_EQ(stored->FieldByName("filesize").AsInteger(), 3) << "the size written before the failure is undone";
    // The line before looks at the open dataset, this one at the row in the database.
    EXPECT_EQ(document(9)->FieldByName("filesize").AsInteger(), 3);
    EXPECT_EQ(m_ui.errorLogLines(), QStringList({"UpdateAttributesFromFile " + file + ": kaputt"}));
}

// filesize is an integer column, so a larger size is stored as the greatest 32-bit value,
// 2147483647, and does not wrap round to a negative number.
TEST_F(DocAttributes, SizeAboveTwoGigabytesIsCapped)
{
    const QString file = m_dir.filePath(QStringLiteral("Gross.tif"));
    {
        QFile big(file);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // The size is 3221225472 bytes. The qint64 comes first so that the product is computed in
        // 64 bits; in int it would overflow.
        ASSERT_TRUE(big.resize(qint64(3) * 1024 * 1024 * 1024));  // sparse: takes no space
    }
    insertDocument(3, file, dctFile);
    auto doc = document(3);
    // The caller passes the hash it has, so the 3 GB are not read.
    EXPECT_TRUE(UpdateAttributesFromFile(*doc, false, QString(), QStringLiteral("ABC"), settings()));
    EXPECT_EQ(doc->FieldByName("filesize").AsInteger(), 2147483647);
    EXPECT_EQ(doc->FieldByName("filehashmd5").AsString(), "ABC");
}

TEST_F(DocAttributes, MailColumnsComeFromTheMailFile)
{
    const QString file = writeFile(QStringLiteral("Nachricht.eml"), "From: c@d\r\n\r\nText");
    insertDocument(4, file, dctEMail);
    // "Attachment" has to stay the first entry, because the end of this test exchanges it by its
    // index.
    mailProperties = QStringList{"Attachment=F", "AttachNames=", "Message-ID=<1@x>", "To=a@b", "From=c@d"};
    // The switch acts through settings(), which takes a fresh snapshot for each call below.
    m_config.ReadMsgMail = false;
    auto doc = document(4);
    UpdateAttributesFromFile(*doc, false, QString(), QString(), settings());
    EXPECT_TRUE(doc->FieldByName("mailmsgid").IsNull()) << "reading mails is switched off";

    m_config.ReadMsgMail = true;
    UpdateAttributesFromFile(*doc, false, QString(), QString(), settings());
    EXPECT_EQ(doc->FieldByName("mailmsgid").AsString(), "<1@x>");
    EXPECT_EQ(doc->FieldByName("mailto").AsString(), "a@b");
    EXPECT_EQ(doc->FieldByName("mailfrom").AsString(), "c@d");
    EXPECT_TRUE(doc->FieldByName("mailattachico").AsString().isEmpty()) << "\"F\" does not fill an empty column";

    // An "F" is written only over a value that is already there: the empty column above stayed
    // empty, but once "T" is stored, the next "F" replaces it.
    mailProperties[0] = QStringLiteral("Attachment=T");
    UpdateAttributesFromFile(*doc, false, QString(), QString(), settings());
    EXPECT_EQ(doc->FieldByName("mailattachico").AsString(), "T");
    mailProperties[0] = QStringLiteral("Attachment=F");
    UpdateAttributesFromFile(*doc, false, QString(), QString(), settings());
    EXPECT_EQ(doc->FieldByName("mailattachico").AsString(), "F");
}

// The OCR worker updates the columns with the settings its work was made with: the run's
// configuration may change or go meanwhile (another archive opened).
TEST_F(DocAttributes, MailSwitchComesFromTheWorksSnapshot)
{
    const QString file = writeFile(QStringLiteral("Nachricht.eml"), "From: c@d\r\n\r\nText");
    mailProperties = QStringList{"Attachment=T", "AttachNames=a.pdf", "Message-ID=<2@x>", "To=a@b", "From=c@d"};
    // In each case the snapshot and the run's configuration disagree, or the latter is absent, so
    // the result shows which of the two was asked.
    const struct {
        const char* name;
        bool snapshotReads;
        bool runReads;
        bool runConfigured;
    } cases[] = {
        {"snapshot reads, run does not", true, false, true},
        {"snapshot reads, no run configuration", true, false, false},
        {"snapshot does not read, run does", false, true, true},
    };
    int docId = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        insertDocument(++docId, file, dctEMail);
        // The order matters: the flag is set, the snapshot is taken, and only then does the run's
        // flag change. A snapshot taken later would carry the wrong value.
        m_config.ReadMsgMail = c.snapshotReads;
        const TConfigurationSnapshot work = settings();
        m_config.ReadMsgMail = c.runReads;
        SetConfiguration(c.runConfigured ? &m_config : nullptr);
        auto doc = document(docId);
        UpdateAttributesFromFile(*doc, false, QString(), QString(), work);
        // The configuration is put back before the next case, since one of the cases runs without
        // it.
        SetConfiguration(&m_config);
        EXPECT_EQ(document(docId)->FieldByName("mailmsgid").AsString(), c.snapshotReads ? "<2@x>" : "");
    }
    // The run's configuration would allow reading here, so the null snapshot alone is what keeps
    // the mail columns empty. The call still returns true because the other file columns were
    // filled.
    m_config.ReadMsgMail = true;
    insertDocument(++docId, file, dctEMail);
    auto doc = document(docId);
    EXPECT_TRUE(UpdateAttributesFromFile(*doc, false, QString(), QString(), nullptr));
    EXPECT_TRUE(doc->FieldByName("mailmsgid").IsNull()) << "without settings no mail is read";
}

TEST_F(DocAttributes, FileQuestionsOfDocuments)
{
    const QString file = writeFile(QStringLiteral("a.pdf"), "x");
    const QString folder = m_dir.path();
    const QString missing = m_dir.filePath(QStringLiteral("fehlt.pdf"));
    // For dctFile a folder does not count as existing, for dctUrl it does. A web address counts as
    // existing even under dctFile, and for notes and unknown types the name does not matter.
    struct Case {
        QString name;
        TDocType type;
        bool exists;
    };
    const Case cases[] = {
        {file, dctFile, true},
        {missing, dctFile, false},
        {folder, dctFile, false},
        {folder, dctUrl, true},
        {missing, dctEMail, false},
        {QStringLiteral("https://example.org/a"), dctFile, true},
        {missing, dctNote, true},
        {missing, dctUnknown, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocFileExists(c.name, c.type), c.exists) << c.name.toStdString() << " " << int(c.type);

    const QFileInfo info(file);
    // The origin date is never later than the last change, and equals it where no birth time is
    // known.
    const QDateTime origin = GetFileOriginDate(file);
    EXPECT_LE(origin, info.lastModified());
    if (!info.birthTime().isValid()) {
        EXPECT_EQ(origin, info.lastModified());
    }
    // A missing file gets the current time; the 5 seconds leave room for a slow run.
    EXPECT_LT(qAbs(GetFileOriginDate(missing).secsTo(QDateTime::currentDateTime())), 5);

    QString domain, user;
    ASSERT_TRUE(GetFileOwner(file, domain, user, false));
    EXPECT_EQ(GetFileOwnerName(file), user);
    EXPECT_EQ(GetFileOwnerName(missing), GetWinUserName());

    insertDocument(2, file, dctFile);
    // The flag chooses between the MD5 hash and SHA-512. The temporary query lives until the end
    // of the full expression, so the reference stays valid during the call.
    EXPECT_EQ(GetDocContentHash(*document(2), false), FileMD5Hex(file));
    EXPECT_EQ(GetDocContentHash(*document(2), true),
              QString::fromLatin1(QCryptographicHash::hash("x", QCryptographicHash::Sha512).toHex()));
    insertDocument(3, missing, dctFile);
    // A file that cannot be read gives an empty hash and no exception.
    EXPECT_EQ(GetDocContentHash(*document(3), false), QString());
}

TEST_F(DocAttributes, ExtractedTextSidecarPaths)
{
    // WorkFolder is global. The checks in this test are EXPECT ones, which do not leave the
    // function, so the last line is reached and puts the old value back.
    const QString previousWork = WorkFolder;
    // The closing slash is needed by the last check of this test, which cuts off this prefix and
    // expects a bare file name behind it.
    WorkFolder = m_dir.filePath(QStringLiteral("work")) + u'/';
    const QString file = m_dir.filePath(QStringLiteral("Docs/a.pdf"));
    // Until FtiZeftiPath is set, the sidecar lies next to the document.
    EXPECT_EQ(ExtractedTextFileName(file, false), file + ".zefti");

    m_config.FtiZeftiPath = m_dir.filePath(QStringLiteral("fti"));
    // mid(1) drops the leading slash so that the whole absolute path is rebuilt below the sidecar
    // folder: /x/Docs/a.pdf becomes <FtiZeftiPath>/x/Docs/a.pdf.zefti.
    const QString expected = m_config.FtiZeftiPath + u'/' + file.mid(1) + ".zefti";
    EXPECT_EQ(ExtractedTextFileName(file, false), expected);
    // With false the call only computes the path and leaves the disk alone.
    EXPECT_FALSE(QFileInfo(QFileInfo(expected).path()).isDir());
    EXPECT_EQ(ExtractedTextFileName(file, true), expected);
    EXPECT_TRUE(QFileInfo(QFileInfo(expected).path()).isDir()) << "the folder is made on request";
    // No level of the file's path climbs out of the sidecar folder.
    for (const QString& name : {QStringLiteral("/a/../../etc/x.pdf"), QStringLiteral("/../../etc/x.pdf")})
        EXPECT_EQ(ExtractedTextFileName(name, false), m_config.FtiZeftiPath + QStringLiteral("/etc/x.pdf.zefti"))
            << name.toStdString();

    for (const QString& name : {QStringLiteral("(internes Dokument)"), QStringLiteral("{1234}"),
                                QStringLiteral("https://example.org/x/y.html")}) {
        const QString sidecar = ExtractedTextFileName(name, false);
        EXPECT_TRUE(sidecar.startsWith(WorkFolder)) << sidecar.toStdString();
        EXPECT_TRUE(sidecar.endsWith(".zefti"));
        // Even an address with slashes becomes one flat name, so no subfolder of WorkFolder is
        // needed.
        EXPECT_FALSE(sidecar.mid(WorkFolder.size()).contains(u'/')) << sidecar.toStdString();
    }
    WorkFolder = previousWork;
}

// A word list that Windows-1252 holds is written in it; any other is written as UTF-8 with its
// mark, so that no word is lost. Either way it reads back as written, and a new list replaces the
// old one.
TEST_F(DocAttributes, SidecarKeepsEveryWord)
{
    const QString file = m_dir.filePath(QStringLiteral("scan.pdf"));
    // In Windows-1252 é is the single byte E9 and € is 80. It has no ł or ź, so the second list
    // goes out as UTF-8, with é as C3 A9, behind the mark EF BB BF. The literal is split before
    // the "d" because a hex escape takes in all hex digits that follow, and d is one.
    const struct {
        QString words;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral(".rechnung.café.€."), QByteArray(".rechnung.caf\xe9.\x80.")},
        {QStringLiteral(".łódź.café."), QByteArray("\xef\xbb\xbf.\xc5\x82\xc3\xb3" "d\xc5\xba.caf\xc3\xa9.")},
    };
    // Both cases write the same sidecar. Comparing its entire content therefore also shows that
    // nothing of the first list remains.
    for (const auto& c : cases) {
        SaveExtractedText(file, c.words);
        QFile sidecar(ExtractedTextFileName(file, false));
        ASSERT_TRUE(sidecar.open(QIODevice::ReadOnly));
        EXPECT_EQ(sidecar.readAll(), c.bytes) << c.words.toStdString();
        QString read;
        EXPECT_TRUE(LoadExtractedText(sidecar.fileName(), read));
        EXPECT_EQ(read, c.words);
    }
}

}  // namespace
}  // namespace zv
