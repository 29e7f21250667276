// Units: archive_db_synchron (synchronous copies and auditor archives of an archive).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/fulltext_retrieval.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"
#include "tests/archive/archive_support.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

using test::bytesOf;
using test::Engine;
using test::filesBelow;

// A document row of one of the document tables; fileName is relative to the place's folder.
struct Doc {
    const char* table;
    int docID;
    const char* docType;
    const char* project;
    const char* fileName;
    const char* content;  // null: the file does not exist
};

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

void writeFile(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// "docid|filename" of every row of the table, by docid.
QStringList rowsOf(TFDConnection& connection, const QString& table)
{
    TFDQuery q(&connection);
    q.Open(QStringLiteral("SELECT docid, filename FROM %1 ORDER BY docid").arg(table));
    QStringList rows;
    for (; !q.Eof(); q.Next())
        rows << q.Fields(0).AsString() + u'|' + q.Fields(1).AsString();
    return rows;
}

int countOf(TFDConnection& connection, const QString& sql, const QVariantList& values = {})
{
    return connection.ExecSQLScalar(sql, values).toInt();
}

// An open archive on the engine with protocolling on, a local copy of the common files of its
// own, and the SQLite file "Kopie.zesl" beside it as the copy's name.
class SynchronFixture {
protected:
    explicit SynchronFixture(Engine engine) : place(engine) {}

    void open()
    {
        ASSERT_TRUE(place.ready());
        place.config.CreateProtocol = true;
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
    }

    // Reopens the archive in audit-proof mode.
    void makeAuditProof()
    {
        archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
        archive->Close();
        archive->Open();
        ASSERT_EQ(archive->WormMode(), wormAuditProof);
    }

    void addDocuments(const std::vector<Doc>& docs)
    {
        for (const Doc& d : docs) {
            const QString fileName = *d.fileName ? place.dir.filePath(u8(d.fileName)) : QString();
            if (d.content)
                writeFile(fileName, d.content);
            archive->Connection().ExecSQL(
                QStringLiteral("INSERT INTO %1 (docid, applname, doctype, name, project, filename) "
                               "VALUES (:parID, 'Datei', :parType, :parName, :parProject, :parFile)")
                    .arg(u8(d.table)),
                {d.docID, u8(d.docType), QStringLiteral("Dokument %1").arg(d.docID), u8(d.project), fileName});
        }
    }

    void exec(const QString& sql, const QVariantList& values = {}) { archive->Connection().ExecSQL(sql, values); }

    void addToProjectList(const QString& project)
    {
        TFieldAttr* field = archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("project"));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->PickListAddItem(project, true, nullptr, false));
    }

    // The copy, opened.
    std::unique_ptr<TArchiveDB> openCopy()
    {
        auto copy = place.sqliteArchive(QStringLiteral("Kopie.zesl"));
        copy->Open();
        return copy;
    }

    static QStringList projectListOf(TArchiveDB& db)
    {
        TFieldAttr* field = db.FieldAttrs()->GetDBFieldByName(QStringLiteral("project"));
        if (!field)
            return {QStringLiteral("<kein Feld>")};
        field->LoadPickItems();
        QStringList texts = field->PickItems.Texts();
        texts.sort();
        return texts;
    }

    test::ArchivePlace place;
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", place.dir.filePath(QStringLiteral("config"))};
    test::ScopedEnv configDirs{"XDG_CONFIG_DIRS", place.dir.filePath(QStringLiteral("etc"))};
    test::ScopedEnv dataHome{"XDG_DATA_HOME", place.dir.filePath(QStringLiteral("data"))};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    const QString copyName = place.dir.filePath(QStringLiteral("Kopie.zesl"));
    const QString syncFolder = place.dir.filePath(QStringLiteral("data/Zevara Synchron")) + u'/';
    const QString docFolder = syncFolder + QStringLiteral("Dokumente/Kopie/");
};

class SynchronFromEngine : public SynchronFixture, public ::testing::TestWithParam<Engine> {
protected:
    SynchronFromEngine() : SynchronFixture(GetParam()) {}
    void SetUp() override { open(); }
};

// The copy holds the documents of the current search with their combinations, nothing of the
// other tables; files that exist lie below the copy's document folder under their project,
// named after their docid, a project value cannot lead them out of it; missing files of file
// and e-mail documents are counted and keep their names.
TEST_P(SynchronFromEngine, SynchronousCopyOfTheCurrentSearch)
{
    addDocuments({
        {"document", 1, "D", "Kunden\\Meier", "quellen/Brief.pdf", "brief"},
        {"document", 2, "O", "Kunden\\Meier", "", nullptr},
        {"document", 3, "D", "Kunden\\Meier", "quellen/fehlt.pdf", nullptr},
        {"document", 4, "D", "Lieferanten", "quellen/Lieferschein.pdf", "liefer"},
        {"document", 5, "D", "", "quellen/5-Rechnung.pdf", "rechnung"},
        {"document", 6, "D", "..\\..\\etc", "quellen/passwd", "geheim"},
        {"document", 7, "M", "", "quellen/fehlt.eml", nullptr},
        {"docarch", 8, "D", "", "quellen/alt.pdf", "alt"},
    });
    exec(QStringLiteral("INSERT INTO doccombin (docid, linkid) VALUES (1, 'A'), (4, 'A')"));
    exec(QStringLiteral("INSERT INTO docvers (docid, docvers, name, filename) VALUES (1, 1, 'V', 'v.pdf')"));
    addToProjectList(QStringLiteral("Alt"));
    writeFile(place.config.CommonFilesPath + QStringLiteral("retention-period.ini"), "[Fristen]\r\nRechnung=10\r\n");
    writeFile(syncFolder + QStringLiteral("retention-period.ini"), "veraltet");
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document WHERE docid <> 4 ORDER BY docid"), semOpen);
    place.config.FtiUseAutoInc = true;
    const int pickLists = countOf(archive->Connection(), QStringLiteral("SELECT COUNT(*) FROM itemlists"));
    const size_t windowsBefore = place.ui.progressWindows().size();

    EXPECT_EQ(archive->CreateSynchronArchive(copyName, false), 2);

    // One window for the records, one for the files.
    const auto& windows = place.ui.progressWindows();
    ASSERT_EQ(windows.size(), windowsBefore + 2);
    const test::ProgressRecord& records = *windows[windowsBefore];
    EXPECT_EQ(records.maximum, pickLists + 20 * 6 + 40);
    EXPECT_TRUE(records.bottomLabels.contains(copyName));
    for (const char* text : {"Ermittle Datensatzanzahl...", "Erstelle Datenbank...", "Datenbank wird geöffnet",
                             "Kopiere Auswahllisten...", "Kopiere Dokumentdatensätze, 6 von 6...",
                             "Aktualisiere identno...", "Speichere DB-Optionen..."})
        EXPECT_TRUE(records.topLabels.contains(u8(text))) << text;
    EXPECT_TRUE(records.closed);
    EXPECT_EQ(windows[windowsBefore + 1]->request.topText, u8("Kopiere Dokumentdateien..."));

    EXPECT_TRUE(place.config.FtiUseAutoInc);
    EXPECT_EQ(filesBelow(place.dir.filePath(QStringLiteral("data"))),
              QStringList({QStringLiteral("Zevara Synchron/Dokumente/Kopie/5-Rechnung.pdf"),
                           QStringLiteral("Zevara Synchron/Dokumente/Kopie/Kunden/Meier/1-Brief.pdf"),
                           QStringLiteral("Zevara Synchron/Dokumente/Kopie/etc/6-passwd"),
                           QStringLiteral("Zevara Synchron/retention-period.ini")}));
    EXPECT_EQ(bytesOf(docFolder + QStringLiteral("Kunden/Meier/1-Brief.pdf")), "brief");
    EXPECT_EQ(bytesOf(syncFolder + QStringLiteral("retention-period.ini")), "[Fristen]\r\nRechnung=10\r\n");

    const auto copy = openCopy();
    TFDConnection& c = copy->Connection();
    EXPECT_EQ(rowsOf(c, QStringLiteral("document")),
              QStringList({QStringLiteral("1|") + docFolder + QStringLiteral("Kunden/Meier/1-Brief.pdf"),
                           QStringLiteral("2|"), QStringLiteral("3|") + place.dir.filePath(QStringLiteral("quellen/fehlt.pdf")),
                           QStringLiteral("5|") + docFolder + QStringLiteral("5-Rechnung.pdf"),
                           QStringLiteral("6|") + docFolder + QStringLiteral("etc/6-passwd"),
                           QStringLiteral("7|") + place.dir.filePath(QStringLiteral("quellen/fehlt.eml"))}));
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT name FROM document WHERE docid=6")).toString(), "Dokument 6");
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT project FROM document WHERE docid=6")).toString(), "..\\..\\etc");
    EXPECT_EQ(test::DocIDsIn(c, "doccombin"), QList<int>({1}));
    for (const char* table : {"docarch", "doctrash", "docvers", "docaudit"})
        EXPECT_EQ(countOf(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    EXPECT_EQ(copy->GetNextIdent(QStringLiteral("docid")), 8);
    // The project list is a tree: a new value brings its parent levels.
    EXPECT_EQ(projectListOf(*copy),
              QStringList({QStringLiteral(".."), QStringLiteral("..\\.."), QStringLiteral("..\\..\\etc"),
                           QStringLiteral("Alt"), QStringLiteral("Kunden"), QStringLiteral("Kunden\\Meier")}));

    EXPECT_EQ(copy->SyncSource(), archive->DBFileName());
    EXPECT_TRUE(copy->IsSynchronArchive());
    EXPECT_EQ(copy->ReadOption(QStringLiteral("AuditSyncSource")), QString());
    EXPECT_EQ(archive->ReadOption(QStringLiteral("LastSyncDB-") + GetWinComputerName()), copyName);

    TFDConnection& s = archive->Connection();
    EXPECT_EQ(countOf(s, QStringLiteral("SELECT COUNT(*) FROM history WHERE protocol=:parText"),
                      {QStringLiteral("Dokument in Synchrondatenbank \"Kopie.zesl\" kopiert")}),
              6);
    EXPECT_EQ(countOf(s, QStringLiteral("SELECT COUNT(*) FROM history WHERE protocol=:parText AND prtcltype=:parType"),
                      {docFolder + QStringLiteral("Kunden/Meier/1-Brief.pdf"), int(jtFileSendTo)}),
              1);
    EXPECT_EQ(countOf(s, QStringLiteral("SELECT COUNT(*) FROM history WHERE protocol=:parText AND prtcltype=:parType"),
                      {QStringLiteral("Synchronarchiv \"%1\" erstellt.").arg(copyName), int(jtFileSendTo)}),
              1);
    // The main archive keeps its rows and files as they were.
    EXPECT_EQ(rowsOf(s, QStringLiteral("document")).size(), 7);
    EXPECT_EQ(s.ExecSQLScalar(QStringLiteral("SELECT filename FROM document WHERE docid=1")).toString(),
              place.dir.filePath(QStringLiteral("quellen/Brief.pdf")));
    EXPECT_FALSE(archive->QueryDoc().ControlsDisabled());
}

// The auditor archive of an audit-proof archive also takes the archived and deleted documents,
// the versions with their files and the audit trail; its project list holds only the projects of
// its documents, and it is marked audit-proof and read-only.
TEST_P(SynchronFromEngine, AuditorArchiveTakesEveryDocumentTable)
{
    makeAuditProof();
    addDocuments({
        {"document", 1, "D", "Akten", "quellen/Vertrag.pdf", "vertrag"},
        {"docarch", 2, "D", "Archiv", "quellen/Alt.pdf", "alt"},
        {"doctrash", 3, "O", "Papierkorb", "", nullptr},
    });
    writeFile(place.dir.filePath(QStringLiteral("quellen/Vertrag_v1.pdf")), "version 1");
    exec(QStringLiteral("INSERT INTO docvers (docid, docvers, name, filename) VALUES (1, 1, 'V1', :parFile), "
                        "(1, 2, 'V2', :parMissing)"),
         {place.dir.filePath(QStringLiteral("quellen/Vertrag_v1.pdf")),
          place.dir.filePath(QStringLiteral("quellen/Vertrag_v2.pdf"))});
    for (int docID : {1, 2})
        exec(QStringLiteral("INSERT INTO docaudit (docid, revid, docvers, revtype, createdate, username, ixavers, "
                            "filehashmd5, filehashprev, attrhashmd5, audithash, filename, fileinfo) VALUES "
                            "(:parDocID, 1, 0, 1, {dt 2024-01-02 03:04:05}, 'meier', '23.0', 'a', 'b', 'c', 'd', "
                            "'f', 'i')"),
             {docID});
    addToProjectList(QStringLiteral("Alt"));
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document WHERE docid > 0 ORDER BY docid"), semOpen);

    // The second version's file is missing.
    EXPECT_EQ(archive->CreateSynchronArchive(copyName, true), 1);

    EXPECT_EQ(filesBelow(docFolder), QStringList({QStringLiteral("Akten/1-Vertrag.pdf"),
                                                  QStringLiteral("Akten/1v1-Vertrag_v1.pdf"),
                                                  QStringLiteral("Archiv/2-Alt.pdf")}));
    EXPECT_EQ(bytesOf(docFolder + QStringLiteral("Akten/1v1-Vertrag_v1.pdf")), "version 1");

    const auto copy = openCopy();
    TFDConnection& c = copy->Connection();
    EXPECT_EQ(rowsOf(c, QStringLiteral("document")),
              QStringList({QStringLiteral("1|") + docFolder + QStringLiteral("Akten/1-Vertrag.pdf")}));
    EXPECT_EQ(rowsOf(c, QStringLiteral("docarch")),
              QStringList({QStringLiteral("2|") + docFolder + QStringLiteral("Archiv/2-Alt.pdf")}));
    EXPECT_EQ(rowsOf(c, QStringLiteral("doctrash")), QStringList({QStringLiteral("3|")}));
    TFDQuery versions(&c);
    versions.Open(QStringLiteral("SELECT docvers, name, filename FROM docvers ORDER BY docvers"));
    QStringList versionRows;
    for (; !versions.Eof(); versions.Next())
        versionRows << versions.Fields(0).AsString() + u'|' + versions.Fields(1).AsString() + u'|' +
                           versions.Fields(2).AsString();
    EXPECT_EQ(versionRows,
              QStringList({QStringLiteral("1|V1|") + docFolder + QStringLiteral("Akten/1v1-Vertrag_v1.pdf"),
                           QStringLiteral("2|V2|") + place.dir.filePath(QStringLiteral("quellen/Vertrag_v2.pdf"))}));
    EXPECT_EQ(test::DocIDsIn(c, "docaudit"), QList<int>({1, 2}));
    EXPECT_EQ(projectListOf(*copy), QStringList({QStringLiteral("Akten"), QStringLiteral("Archiv"),
                                                 QStringLiteral("Papierkorb")}));

    EXPECT_EQ(copy->ReadOption(QStringLiteral("WORM-Mode")), "AuditProof");
    EXPECT_EQ(copy->ReadOption(QStringLiteral("AuditSyncSource")), archive->DBFileName());
    EXPECT_EQ(copy->ReadOption(QStringLiteral("ReadOnly")), "T");
    EXPECT_FALSE(copy->IsSynchronArchive());
    EXPECT_EQ(archive->ReadOption(QStringLiteral("LastSyncDB-") + GetWinComputerName()), QString());

    TFDConnection& s = archive->Connection();
    EXPECT_EQ(countOf(s, QStringLiteral("SELECT COUNT(*) FROM history WHERE protocol=:parText"),
                      {u8("Dokument in Prüfungsarchiv \"Kopie.zesl\" kopiert")}),
              3);
    EXPECT_EQ(countOf(s, QStringLiteral("SELECT COUNT(*) FROM history WHERE protocol=:parText"),
                      {u8("Archiv zur Prüfungsvorlage \"%1\" erstellt.").arg(copyName)}),
              1);
}

// Calls back with every top text a progress window shows.
class TopTextHook {
public:
    explicit TopTextHook(std::function<void(const QString&)> onTopText)
    {
        InstallProgressWindowFactory([f = std::move(onTopText)](const ProgressWindowRequest&) {
            return std::unique_ptr<IProgressWindow>(std::make_unique<Window>(f));
        });
    }

private:
    class Window : public BasicProgressWindow {
    public:
        explicit Window(std::function<void(const QString&)> f) : m_f(std::move(f)) {}
        void SetLabelTop(const QString& text) override
        {
            BasicProgressWindow::SetLabelTop(text);
            m_f(text);
        }

    private:
        std::function<void(const QString&)> m_f;
    };
    test::RestoreInstallPoints m_restore{"ProgressWindowFactory"};
};

// The documents are read in row sets of 1,000 while each is written into the copy and protocolled
// on the archive's own connection: the rows after the first set arrive too, and a change made by
// another connection once the copy has begun reaches the copy only for the row of the second set.
TEST_P(SynchronFromEngine, MoreDocumentsThanOneRowSet)
{
    constexpr int kCount = 1005;
    for (int docID = 1; docID <= kCount; ++docID)
        exec(QStringLiteral("INSERT INTO document (docid, applname, doctype, name) VALUES (:parID, 'Datei', 'O', 'Notiz')"),
             {docID});
    exec(QStringLiteral("INSERT INTO doccombin (docid, linkid) VALUES (%1, 'A')").arg(kCount));
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document ORDER BY docid"), semOpen);

    // A server reads one statement as one consistent result; SQLite reads each row set with a
    // statement of its own, so there a change between the sets shows.
    const bool changeBetweenSets = place.engine == Engine::SQLite;
    auto other = place.archive();
    other->Connect(true);
    const TopTextHook hook([&](const QString& text) {
        if (changeBetweenSets && text == QStringLiteral("Kopiere Dokumentdatensätze, 1 von %1...").arg(kCount))
            other->Connection().ExecSQL(QString::fromUtf8("UPDATE document SET name='geändert' WHERE docid IN (1000, 1001)"));
    });
    EXPECT_EQ(archive->CreateSynchronArchive(copyName, false), 0);
    other->Disconnect();

    const auto copy = openCopy();
    TFDConnection& c = copy->Connection();
    const QList<int> copied = test::DocIDsIn(c, "document");
    ASSERT_EQ(copied.size(), kCount);
    EXPECT_EQ(copied.back(), kCount);
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT name FROM document WHERE docid=1000")).toString(), "Notiz");
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT name FROM document WHERE docid=1001")).toString(),
              changeBetweenSets ? QString::fromUtf8("geändert") : QStringLiteral("Notiz"));
    EXPECT_EQ(test::DocIDsIn(c, "doccombin"), QList<int>({kCount}));
    EXPECT_EQ(countOf(archive->Connection(), QStringLiteral("SELECT COUNT(*) FROM history WHERE protocol=:parText"),
                      {QStringLiteral("Dokument in Synchrondatenbank \"Kopie.zesl\" kopiert")}),
              kCount);
}

// Between two archives that keep their own word tables the words of the whole archive and the
// word links of the copied documents arrive with their ids; the copy numbers its word ids itself,
// and the word-id setting is put back afterwards.
TEST(SynchronWordTables, MariaDBCopyTakesWordsWithTheirIds)
{
    test::ArchivePlace sourcePlace(Engine::MariaDB);
    test::ArchivePlace copyPlace(Engine::MariaDB);
    ASSERT_TRUE(sourcePlace.ready() && copyPlace.ready());
    const test::ScopedEnv dataHome{"XDG_DATA_HOME", copyPlace.dir.filePath(QStringLiteral("data"))};
    copyPlace.config.FtiUseAutoInc = true;
    auto archive = sourcePlace.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    ASSERT_EQ(archive->FullTextRetrieval().FtiEngine(), ftieClient);
    TFDConnection& s = archive->Connection();
    s.ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, doctype, name, project) VALUES "
                             "(1, 'Datei', 'O', 'Eins', 'A'), (2, 'Datei', 'O', 'Zwei', 'B')"));
    s.ExecSQL(QStringLiteral("INSERT INTO ftiword (word, wordid) VALUES ('angebot', 7), ('rechnung', 9)"));
    s.ExecSQL(QStringLiteral("INSERT INTO ftiwid (wordid, docid) VALUES (7, 1), (9, 1), (9, 2)"));
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document WHERE project='A'"), semOpen);

    auto copy = copyPlace.archive();
    EXPECT_EQ(archive->CreateSynchronArchive(copy->DBFileName(), false), 0);
    EXPECT_TRUE(copyPlace.config.FtiUseAutoInc);

    copy->Open();
    TFDConnection& c = copy->Connection();
    EXPECT_FALSE(copy->FullTextRetrieval().HasAutoIncFTIWORD());
    TFDQuery words(&c);
    words.Open(QStringLiteral("SELECT wordid, word FROM ftiword ORDER BY wordid"));
    QStringList wordRows;
    for (; !words.Eof(); words.Next())
        wordRows << words.Fields(0).AsString() + u'|' + words.Fields(1).AsString();
    EXPECT_EQ(wordRows, QStringList({QStringLiteral("7|angebot"), QStringLiteral("9|rechnung")}));
    EXPECT_EQ(countOf(c, QStringLiteral("SELECT COUNT(*) FROM ftiwid WHERE docid=1 AND wordid IN (7, 9)")), 2);
    EXPECT_EQ(countOf(c, QStringLiteral("SELECT COUNT(*) FROM ftiwid")), 2);
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT nextid FROM identno WHERE idname='ftiwordid'")).toInt(), 10);
    copy->Close();
}

INSTANTIATE_TEST_SUITE_P(Engines, SynchronFromEngine, ::testing::Values(Engine::SQLite, Engine::MariaDB),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

class SynchronRefusals : public SynchronFixture, public ::testing::Test {
protected:
    SynchronRefusals() : SynchronFixture(Engine::SQLite) {}
    void SetUp() override
    {
        open();
        addDocuments({{"document", 1, "D", "", "quellen/Brief.pdf", "brief"}});
        writeFile(place.config.CommonFilesPath + QStringLiteral("retention-period.ini"), "[Fristen]\r\n");
    }
};

// Each refusal comes before anything is made: no copy, no local common files.
TEST_F(SynchronRefusals, RefusedBeforeAnythingIsMade)
{
    struct Case {
        const char* name;
        bool auditProof;
        bool auditor;
        bool archivedView;
        const char* target;  // relative to the place's folder
        const char* raised;  // empty: a dialog and -1
        const char* title;
        const char* text;
        int helpContext;
    };
    const Case cases[] = {
        // The archive's own file as target: each of these refusals comes before the same-file test.
        {"Prüfungsarchiv eines Standardarchivs", false, true, false, "Archiv.zesl", "GoBD-Modus nicht aktiviert.", "",
         "", 0},
        {"Synchronarchiv eines GoBD-Archivs", true, false, true, "Archiv.zesl", "Standardarchiv ohne GoBD-Modus", "",
         "", 0},
        {"Ansicht archivierter Dokumente", false, false, true, "Archiv.zesl", "", "Ansicht wechseln",
         "Synchronisierung ist nicht möglich, weil die Ansicht \"Archivierte Dokumente\" geöffnet ist.", 2510},
        {"eigene Datei", false, false, false, "./quellen/../Archiv.zesl", "", "",
         "Quelle und Ziel verweisen auf dieselbe Datei.\r\n(%1)", 0},
        {"eigene Datei des Prüfungsarchivs", true, true, false, "Archiv.zesl", "", "",
         "Quelle und Ziel verweisen auf dieselbe Datei.\r\n(%1)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        archive->WriteOption(QStringLiteral("WORM-Mode"), c.auditProof ? QStringLiteral("AuditProof") : QString());
        archive->Close();
        archive->Open();
        archive->ChangeDocTableSource(c.archivedView ? dtsDocArchive : dtsDocument, false);
        const QString target = place.dir.filePath(u8(c.target));
        const size_t dialogsBefore = place.ui.dialogs().size();
        if (*c.raised) {
            EXPECT_EQ(test::errorOf([&] { archive->CreateSynchronArchive(target, c.auditor); }), u8(c.raised));
            EXPECT_EQ(place.ui.dialogs().size(), dialogsBefore);
        } else {
            place.ui.answer(mrOk);
            EXPECT_EQ(archive->CreateSynchronArchive(target, c.auditor), -1);
            ASSERT_EQ(place.ui.dialogs().size(), dialogsBefore + 1);
            const TaskDialogRequest& dialog = place.ui.dialogs().back();
            EXPECT_EQ(dialog.title, u8(c.title));
            EXPECT_EQ(dialog.text, u8(c.text).replace(QStringLiteral("%1"), target));
            EXPECT_EQ(dialog.type, TMsgDlgType::mtError);
            EXPECT_EQ(dialog.helpContext, c.helpContext);
        }
        EXPECT_FALSE(QFileInfo::exists(copyName));
        EXPECT_FALSE(QFileInfo::exists(place.dir.filePath(QStringLiteral("data"))));
    }
}

// The archived view stops only a synchronous copy: an auditor archive made from it takes the
// rows of every document table.
TEST_F(SynchronRefusals, AuditorArchiveFromTheArchivedView)
{
    makeAuditProof();
    addDocuments({{"docarch", 2, "O", "", "", nullptr}});
    archive->ChangeDocTableSource(dtsDocArchive, false);
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM docarch WHERE docid > 0 ORDER BY docid"), semOpen);
    ASSERT_EQ(archive->DocTableSource(), dtsDocArchive);
    EXPECT_EQ(archive->CreateSynchronArchive(copyName, true), 0);
    const auto copy = openCopy();
    EXPECT_EQ(test::DocIDsIn(copy->Connection(), "document"), QList<int>({1}));
    EXPECT_EQ(test::DocIDsIn(copy->Connection(), "docarch"), QList<int>({2}));
    EXPECT_EQ(copy->ReadOption(QStringLiteral("WORM-Mode")), "AuditProof");
}

// A copy onto an archive that holds documents is refused once it is open; its rows stay.
TEST_F(SynchronRefusals, TargetThatHoldsDocuments)
{
    {
        auto other = place.sqliteArchive(QStringLiteral("Kopie.zesl"));
        ASSERT_TRUE(other->CreateNewDatabase(nullptr));
        other->Open();
        other->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, name) VALUES (9, 'Datei', 'Da')"));
        other->Close();
    }
    // The creation says that the document table is there already.
    place.ui.answer(mrOk);
    EXPECT_EQ(test::errorOf([&] { archive->CreateSynchronArchive(copyName, false); }),
              QStringLiteral("Das Archiv \"%1\" beinhaltet bereits Daten.").arg(copyName));
    const auto copy = openCopy();
    EXPECT_EQ(test::DocIDsIn(copy->Connection(), "document"), QList<int>({9}));
    EXPECT_EQ(copy->SyncSource(), QString());
    EXPECT_FALSE(archive->QueryDoc().ControlsDisabled());
}

// A combination the copy refuses is left out and named with its docid in the error log; the
// document itself arrives.
TEST_F(SynchronRefusals, RowThatCannotBeWrittenIsLogged)
{
    {
        auto empty = place.sqliteArchive(QStringLiteral("Kopie.zesl"));
        ASSERT_TRUE(empty->CreateNewDatabase(nullptr));
        empty->Open();
        empty->Connection().ExecSQL(QStringLiteral(
            "CREATE TRIGGER refuse_combin BEFORE INSERT ON doccombin BEGIN SELECT RAISE(ABORT, 'nein'); END"));
        empty->Close();
    }
    exec(QStringLiteral("INSERT INTO doccombin (docid, linkid) VALUES (1, 'A')"));
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document"), semOpen);
    // The creation says that the tables are there already.
    place.ui.answer(mrOk);
    EXPECT_EQ(archive->CreateSynchronArchive(copyName, false), 0);
    EXPECT_TRUE(place.ui.errorLogLines().contains(
        QStringLiteral("TArchiveDB.CreateSynchronArchive: Tabelle doccombin, nicht kopiert: 1")))
        << place.ui.errorLogLines().join(u'\n').toStdString();
    const auto copy = openCopy();
    EXPECT_EQ(test::DocIDsIn(copy->Connection(), "document"), QList<int>({1}));
    EXPECT_EQ(test::DocIDsIn(copy->Connection(), "doccombin"), QList<int>());
}

// The copy's document folder is named after the copy's file, cleaned of what a name may not hold.
TEST_F(SynchronRefusals, DocumentFolderNamedAfterTheCleanedCopy)
{
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document"), semOpen);
    EXPECT_EQ(archive->CreateSynchronArchive(place.dir.filePath(QStringLiteral("Kopie [2024].zesl")), false), 0);
    EXPECT_EQ(filesBelow(syncFolder + QStringLiteral("Dokumente")), QStringList({QStringLiteral("Kopie 2024/1-Brief.pdf")}));
}

// A creation that gives false, or fails, raises with the word-id setting put back.
TEST_F(SynchronRefusals, DatabaseThatCannotBeCreated)
{
    writeFile(place.dir.filePath(QStringLiteral("Datei")), "keine Ordner");
    place.ui.allowUnscripted();
    place.config.FtiUseAutoInc = true;
    // No name: the creation gives false.
    EXPECT_EQ(test::errorOf([&] { archive->CreateSynchronArchive(QString(), false); }),
              QStringLiteral("Datenbank konnte nicht erstellt werden."));
    EXPECT_TRUE(place.config.FtiUseAutoInc);
    // Below a file: the engine's error passes on.
    EXPECT_NE(test::errorOf([&] {
                  archive->CreateSynchronArchive(place.dir.filePath(QStringLiteral("Datei/Kopie.zesl")), false);
              }),
              QString());
    EXPECT_TRUE(place.config.FtiUseAutoInc);
    EXPECT_FALSE(archive->QueryDoc().ControlsDisabled());
}

}  // namespace
}  // namespace zv
