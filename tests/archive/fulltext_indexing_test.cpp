// Unit: fulltext_retrieval (indexing documents: word sources, queued updates, content text).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include "archive/archive_db.h"
#include "archive/fulltext_retrieval.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dmodul.h"
#include "database/doc_file_attributes.h"
#include "foundation/ze_error.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::ArchivePlace;
using test::Engine;

// "mode:docid:word" of every queued item, in order; the queue is emptied.
QStringList takeQueue(TFullTextRetrieval& fti)
{
    QStringList items;
    TUpdateFtiList::Locked locked = fti.UpdateFtiList().LockList();
    for (const auto& item : locked.items()) {
        const char* mode = item->UpdateMode == ufmAddWord ? "add" : item->UpdateMode == ufmDelWord ? "del" : "deldoc";
        items << QStringLiteral("%1:%2:%3").arg(QLatin1String(mode)).arg(item->DocID).arg(item->KeyWord);
    }
    locked.items().clear();
    return items;
}

QStringList added(int docID, const QStringList& words)
{
    QStringList items;
    for (const QString& word : words)
        items << QStringLiteral("add:%1:%2").arg(docID).arg(word);
    return items;
}

QStringList sorted(QStringList items)
{
    items.sort();
    return items;
}

// A SQLite archive whose engine is switched to the program's own word tables; no worker starts,
// so the queue shows what indexing handed over. The file text and properties come from stubs.
// Files are named relative to the place's folder, so that the file name field gives known words
// ("brief.txt": brief, txt), as the type does (datei).
class FtiIndexing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        previousCurrent = QDir::currentPath();
        QDir::setCurrent(place.dir.path());
        WorkFolder = place.dir.filePath(QStringLiteral("Arbeit")) + u'/';
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        fti().SetFtiEngine(ftieClient);
        previousFactory = InstallUpdateFtiThreadFactory([this](TArchiveDB&, TFtiWorkerShared&) -> QThread* {
            ++workerStarts;
            return nullptr;
        });
        DocFileHooks().GetDocumentFileText = [this](const QString& fileName, QString& text, bool,
                                                    const TConfigurationSnapshot&) {
            readFiles << QFileInfo(fileName).fileName();
            if (!readError.isEmpty())
                throw EZeError(readError);
            text += QStringLiteral("Inhalt Zahlung");
        };
        DocFileHooks().GetOlePropertyList = [](const QString& fileName, const QUuid& set, QStringList& list, bool) {
            if (set == kSummaryInformationFmtId && QFile::exists(fileName))
                list << QStringLiteral("Autor") + QChar(0) + QStringLiteral("Meier");
            return false;
        };
        DocFileHooks().RtfToPlainTextList = [](const QString& rtf) { return QStringList{rtf, QStringLiteral("Notiz")}; };
        archive->OnShowHintPopup = [this](TCustomZeDatabase*, const QString& text) { hints << text; };
    }
    void TearDown() override
    {
        archive.reset();
        InstallUpdateFtiThreadFactory(previousFactory);
        QDir::setCurrent(previousCurrent);
    }

    TFullTextRetrieval& fti() { return archive->FullTextRetrieval(); }
    TFDConnection& db() { return archive->Connection(); }
    static QString makeFile(const QString& name)
    {
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return name;
    }
    void addRow(int docID, const QString& name, const QString& fileName, const char* docType = "D",
                const QString& rtf = {})
    {
        db().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, name, doctype, filename, rtftext) "
                                    "VALUES (:parDocID, 'Datei', :parName, :parDocType, :parFileName, :parRtf)"),
                     {docID, name, QLatin1String(docType), fileName, rtf});
    }
    void showAll() { archive->QueryDoc().Open(QStringLiteral("SELECT * FROM document ORDER BY docid")); }

    ArchivePlace place{Engine::SQLite};
    test::RestoreInstallPoints points{"WorkFolder", "UpdateFtiThreadFactory"};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    TUpdateFtiThreadFactory previousFactory;
    QString previousCurrent;
    int workerStarts = 0;
    QStringList readFiles;
    QString readError;
    QStringList hints;
};

// Which words a document gives by its file: the file's text only for the listed types, a note's
// text always, a missing file never; fields and properties in every case.
TEST_F(FtiIndexing, WordSourcesByFileKind)
{
    const QStringList fields{QStringLiteral("angebot"), QStringLiteral("mai"), QStringLiteral("datei")};
    const QStringList properties{QStringLiteral("autor"), QStringLiteral("meier")};
    const QStringList fileText{QStringLiteral("inhalt"), QStringLiteral("zahlung")};
    const auto named = [](const char* a, const char* b = nullptr) {
        QStringList words{QLatin1String(a)};
        if (b)
            words << QLatin1String(b);
        return words;
    };
    struct Case {
        const char* name;
        QString fileName;
        const char* docType;
        QStringList words;
    };
    const Case cases[] = {
        {"listed type", makeFile(QStringLiteral("brief.TXT")), "D", fields + named("brief", "txt") + properties + fileText},
        {"type not listed", makeFile(QStringLiteral("brief.xyz")), "D", fields + named("brief", "xyz") + properties},
        {"no extension", makeFile(QStringLiteral("brief")), "D", fields + named("brief") + properties + fileText},
        {"missing file", QStringLiteral("fehlt.txt"), "D", fields + named("fehlt", "txt")},
        {"internal note", QStringLiteral("(internes Dokument)"), "O",
         fields + named("internes", "dokument") + named("vermerk", "notiz")},
    };
    int docID = 0;
    for (const Case& c : cases) {
        addRow(++docID, QStringLiteral("Angebot Mai"), c.fileName, c.docType, QStringLiteral("Vermerk"));
        showAll();
        fti().AddDocument(docID, true);
        EXPECT_EQ(sorted(takeQueue(fti())), sorted(added(docID, c.words))) << c.name;
    }
    EXPECT_EQ(workerStarts, docID);
    EXPECT_EQ(readFiles, (QStringList{QStringLiteral("brief.TXT"), QStringLiteral("brief")}));

    // Only fields while properties and files are switched off.
    const QStringList row1 = fields + named("brief", "txt");
    place.config.FtiMode = fcmDB;
    fti().AddDocument(1, true);
    EXPECT_EQ(sorted(takeQueue(fti())), sorted(added(1, row1)));
    place.config.FtiMode = fcmDbAttr;
    fti().AddDocument(1, true);
    EXPECT_EQ(sorted(takeQueue(fti())), sorted(added(1, row1 + properties)));
    place.config.FtiMode = fcmNone;
    fti().AddDocument(1, true);
    EXPECT_TRUE(takeQueue(fti()).isEmpty());
    EXPECT_EQ(readFiles.size(), 2);
}

// A document indexed again first loses its old links; a vetoing script, "ftinoindex" and an
// unknown docid queue nothing.
TEST_F(FtiIndexing, ReindexingVetoAndExclusion)
{
    addRow(1, QStringLiteral("Rechnung"), QStringLiteral("fehlt.txt"));
    addRow(2, QStringLiteral("Mahnung"), QStringLiteral("fehlt.txt"));
    db().ExecSQL(QStringLiteral("ALTER TABLE document ADD COLUMN ftinoindex VARCHAR(1)"));
    db().ExecSQL(QStringLiteral("UPDATE document SET ftinoindex='t' WHERE docid=2"));
    showAll();
    fti().AddDocument(1, false);
    const QStringList items = takeQueue(fti());
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first(), QStringLiteral("deldoc:1:"));
    EXPECT_EQ(sorted(items.mid(1)), sorted(added(1, {QStringLiteral("rechnung"), QStringLiteral("datei"),
                                                      QStringLiteral("fehlt"), QStringLiteral("txt")})));

    fti().AddDocument(2, false);
    fti().AddDocument(99, false);
    EXPECT_TRUE(takeQueue(fti()).isEmpty());

    QVariantList scriptParams;
    place.config.AllowEventScripting = true;
    archive->OnExecuteCommand = [&](TCustomZeDatabase*, bool scripting, const QString& name,
                                    const QVariantList& params, bool& result) {
        if (scripting && name == QLatin1String("OnFtiAddDocument")) {
            scriptParams = params;
            result = false;
        }
    };
    fti().AddDocument(1, false);
    EXPECT_TRUE(takeQueue(fti()).isEmpty());
    EXPECT_EQ(scriptParams, (QVariantList{QStringLiteral("fehlt.txt"), 1}));
}

// An unreadable file is reported; the other words are queued. A sidecar replaces the file once
// and is deleted; its words come first.
TEST_F(FtiIndexing, ReadFailureAndSidecar)
{
    const QString file = makeFile(QStringLiteral("scan.pdf"));
    addRow(1, QStringLiteral("Scan"), file);
    showAll();
    readError = QStringLiteral("defekt");
    const QStringList rowWords = added(1, {QStringLiteral("scan"), QStringLiteral("datei"), QStringLiteral("pdf")});
    fti().AddDocument(1, true);
    EXPECT_EQ(sorted(takeQueue(fti())), sorted(rowWords));
    const QString report = QStringLiteral("Datei \"scan.pdf\" wurde nicht indexiert.\r\ndefekt");
    EXPECT_EQ(hints, QStringList{report});
    EXPECT_EQ(place.ui.errorLogLines(), report.split(QStringLiteral("\r\n")));
    readError.clear();

    const QString sidecar = ExtractedTextFileName(file, false);
    QFile f(sidecar);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(".gr\xf6sse.scan.");  // Windows-1252 without byte-order mark
    f.close();
    readFiles.clear();
    fti().AddDocument(1, true);
    const QStringList items = takeQueue(fti());
    EXPECT_EQ(items, added(1, {QStringLiteral("gr\u00f6sse"), QStringLiteral("scan"), QStringLiteral("datei"),
                               QStringLiteral("pdf")}))
        << "the sidecar's words first, then those it lacks";
    EXPECT_TRUE(readFiles.isEmpty());
    EXPECT_FALSE(QFile::exists(sidecar));
    fti().AddDocument(1, true);
    EXPECT_EQ(sorted(takeQueue(fti())), sorted(rowWords + added(1, {QStringLiteral("inhalt"), QStringLiteral("zahlung")})));
    EXPECT_EQ(readFiles, QStringList{QStringLiteral("scan.pdf")});
}

// Editing the fields queues only the words that left and those that came.
TEST_F(FtiIndexing, EditedFieldsQueueTheirWordDifferences)
{
    addRow(1, QStringLiteral("Angebot Mai"), QStringLiteral("fehlt.txt"));
    showAll();
    TFDQueryDocument& q = archive->QueryDoc();
    q.Edit();
    q.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Angebot Juni"));
    q.Post();
    EXPECT_EQ(takeQueue(fti()), (QStringList{QStringLiteral("del:1:mai"), QStringLiteral("add:1:juni")}));
    q.Edit();
    q.FieldByName(QStringLiteral("receiptdate")).SetAsDateTime(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    q.Post();
    EXPECT_TRUE(takeQueue(fti()).isEmpty()) << "no full-text field changed";

    // An edited note is indexed again whole.
    db().ExecSQL(QStringLiteral("UPDATE document SET doctype='O', filename='(internes Dokument)', rtftext='Vermerk' "
                                "WHERE docid=1"));
    showAll();
    q.Edit();
    q.FieldByName(QStringLiteral("receiptdate")).SetAsDateTime(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    NoteTextModified = true;
    q.Post();
    NoteTextModified = false;
    const QStringList items = takeQueue(fti());
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first(), QStringLiteral("deldoc:1:"));
    EXPECT_TRUE(items.contains(QStringLiteral("add:1:vermerk")));
}

// Indexing every row: progress, log file, attributes; a cancel stops after the row done.
TEST_F(FtiIndexing, AllRowsWithProgressAndCancel)
{
    for (int id = 1; id <= 3; ++id)
        addRow(id, QStringLiteral("Dok%1").arg(id), makeFile(QStringLiteral("d%1.txt").arg(id)));
    showAll();
    const QString logFile = QStringLiteral("Index.log");
    place.ui.cancelProgressAtCheck(2);
    auto progress = CreateProgressWindow(QString(), QString(), 3, true, true);
    EXPECT_FALSE(fti().AddSelDocs(progress.get(), logFile));
    const QStringList items = takeQueue(fti());
    EXPECT_TRUE(items.contains(QStringLiteral("add:1:dok1")));
    EXPECT_TRUE(items.contains(QStringLiteral("add:2:inhalt")));
    EXPECT_TRUE(items.filter(QStringLiteral(":3:")).isEmpty());
    const auto& record = *place.ui.progressWindows().back();
    EXPECT_EQ(record.topLabels, (QStringList{QStringLiteral("document: 1 von 3"), QStringLiteral("document: 2 von 3")}));
    EXPECT_EQ(place.ui.errorLogLines(), QStringList{QStringLiteral("abgebrochen (Gesamtindex wird erstellt)")});
    EXPECT_FALSE(db().ExecSQLScalar(QStringLiteral("SELECT ftiupdate FROM document WHERE docid=2")).isNull());
    EXPECT_TRUE(db().ExecSQLScalar(QStringLiteral("SELECT ftiupdate FROM document WHERE docid=3")).isNull());
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count(QStringLiteral("d1.txt")), 1);
    EXPECT_EQ(archive->QueryDoc().State(), dsBrowse);
}

// On SQLite the words go into the content text, which the full-text table follows; an
// unchanged text is not written again.
TEST_F(FtiIndexing, SqliteStoresTheContentTextWhenItChanged)
{
    fti().SetFtiEngine(ftieSQLite);
    addRow(1, QStringLiteral("Brief"), makeFile(QStringLiteral("brief.txt")));
    showAll();
    fti().AddDocument(1, false);
    EXPECT_TRUE(takeQueue(fti()).isEmpty());
    EXPECT_EQ(db().ExecSQLScalar(QStringLiteral("SELECT contenttext FROM document WHERE docid=1")).toString(),
              QStringLiteral("Autor Meier\r\nInhalt Zahlung"));
    for (const char* word : {"meier", "inhalt"})
        EXPECT_EQ(db().ExecSQLScalar(QStringLiteral("SELECT docid FROM documentfts WHERE documentfts MATCH :p"),
                                     {QLatin1String(word)})
                      .toInt(),
                  1)
            << word;
    const int changes = db().ExecSQLScalar(QStringLiteral("SELECT total_changes()")).toInt();
    fti().AddDocument(1, false);
    EXPECT_EQ(db().ExecSQLScalar(QStringLiteral("SELECT total_changes()")).toInt(), changes);
}

}  // namespace
}  // namespace zv
