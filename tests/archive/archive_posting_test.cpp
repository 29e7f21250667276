// Units: archive_db_posting, archive_db_events (posting document records, the post errors)

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/exceptions.h"
#include "foundation/platform/accounts.h"
#include "tests/archive/archive_support.h"
#include "tests/database/dmodul_support.h"

namespace zv {
namespace {

using test::Engine;

// An archive whose renaming of document files only records the names it is asked for.
class RenameRecordingArchive : public TArchiveDB {
public:
    // Reports success without moving a file or changing the filename column. A test therefore sees
    // the request alone, and the stored row keeps its old file name. The flag must be false, as a
    // post is expected to ask without the multi-file confirmation.
    bool RenameCurrDocumentFile(const QString& newFileName, bool confirmMultiFiles) override
    {
        EXPECT_FALSE(confirmMultiFiles);
        renames << newFileName;
        return true;
    }
    QStringList renames;
};

// One execute event of a post: its name and the flag of a new record.
using PostEvent = std::pair<QString, bool>;

// The macro language's part in these tests: "{Doc:<column>}" reads the row being posted (the
// field defaults use it too), "{Fehler}" fails as a broken macro does.
QString expandDocTokens(TArchiveDB& archive, const QString& src)
{
    // Checked before any token is replaced, so a text with this marker fails as a whole.
    if (src.contains(QLatin1String("{Fehler}")))
        throw EZeError(QStringLiteral("Makro fehlerhaft"));
    static const QRegularExpression token(QStringLiteral("\\{Doc:(\\w+)\\}"));
    QString value = src;
    // Replaces the first token and searches the new text from its start, because the replacement
    // shifts the positions behind it. With the name "Bestellung", "{Doc:Name}" becomes
    // "Bestellung" and the next search finds nothing. A token inside an inserted value would be
    // expanded as well.
    for (QRegularExpressionMatch m = token.match(value); m.hasMatch(); m = token.match(value))
        value.replace(
            m.capturedStart(), m.capturedLength(), archive.CurrDocument().GetFieldValue(m.captured(1)));
    return value;
}

// An open SQLite archive with the documents 5 ("Brief", a file document) and 7 ("Notiz", state
// "offen", of another user), the document types "Brief" (file, ".docx") and "Notiz" (note), the
// default folder "Ablage" in the place's folder with the name syntax "{Doc:Name}", and recorders
// for the posting events and OnCreateNewDocument. The docid counter stands at 20.
class Posting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        // The archive here is the recording subclass made by the fixture and not one from
        // place.archive(), so it has to be attached to the place before it creates its database.
        place.attach(*archive);
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        place.openApplDB();
        place.addDocumentType(QStringLiteral("Brief"), QStringLiteral("docx"), "D");
        place.addDocumentType(QStringLiteral("Notiz"), QString(), "O");
        folder = place.dir.filePath(QStringLiteral("Ablage"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Plain SQL goes round the posting code, so the row keeps exactly these values. A normal
        // post of a new record would put the account of the current user in place of "jemand" and
        // would draw a docid from the counter.
        exec("INSERT INTO document (docid, applname, doctype, storemode, name, filename, username, state) "
             "VALUES (5, 'Brief', 'D', 'L', 'Angebot', :parFile, 'jemand', 'offen')",
            { folder + QStringLiteral("/alt.docx") });
        exec("INSERT INTO document (docid, applname, doctype, storemode, name, filename, username, state) "
             "VALUES (7, 'Notiz', 'O', 'D', 'Vermerk', '(internes Dokument)', 'jemand', 'offen')");
        // The rows above did not move the counter. Starting at 20 keeps new docids clear of 5 and
        // 7 and makes them predictable: the first new record gets 20, the next one 21.
        exec("UPDATE identno SET nextid=20 WHERE idname='docid'");
        // The path ends with a slash while folder does not, so expected names are written as "$A/"
        // plus the file name.
        place.config.generalDocumentPath = folder + u'/';
        place.config.generalFileNameSyntax = QStringLiteral("{Doc:Name}");
        place.config.AllowEventScripting = true;
        archive->OnConvertCmdStr = [this](TCustomZeDatabase*, const QString& src, QString& value) {
            value = expandDocTokens(*archive, src);
        };
        archive->OnExecuteCommand = [this](TCustomZeDatabase*, bool scripting, const QString& name,
                                        const QVariantList& params, bool&) {
            // Lets through just the scripting events of the post itself; commands without
            // scripting and the events whose names begin with "Dataset" would otherwise mix into
            // the expected sequences.
            if (!scripting || name.startsWith(QLatin1String("Dataset")))
                return;
            // Protects the two reads of params below. A fatal assertion leaves just this lambda,
            // so the event is then missing from the list and the test goes on.
            ASSERT_EQ(params.size(), 2) << name.toStdString();
            EXPECT_EQ(params[0].value<TDataSet*>(), &archive->QueryDoc());
            events.push_back({ name, params[1].toBool() });
        };
        archive->OnCreateNewDocument = [this](TArchiveDB* sender) {
            EXPECT_EQ(sender, archive.get());
            ++newDocumentEvents;
        };
    }

    // AdminActive lives outside the fixture, so a value set during one test would reach the next
    // one without this reset.
    void TearDown() override { AdminActive = false; }

    // The values fill the named parameters in the order they appear in the text, as in the updates
    // that set docno, project and category from a list of three.
    void exec(const char* sql, const QVariantList& params = {})
    {
        archive->Connection().ExecSQL(QString::fromUtf8(sql), params);
    }
    // Looks at the next number without drawing it, so the tests can ask before and after a post
    // and compare.
    int counter()
    {
        return archive->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT nextid FROM identno WHERE idname='docid'"))
            .toInt();
    }
    // A column of the stored row as text (dates as the data layer reads them).
    QString stored(int docID, const QString& column)
    {
        // Uses a query of its own, so it sees the row in the database and not the edit buffer of
        // the document query. A missing row gives a marker text, which keeps it apart from an
        // empty column.
        TFDQuery q(&archive->Connection());
        q.Open(QStringLiteral("SELECT %1 FROM document WHERE docid=%2").arg(column).arg(docID));
        return q.IsEmpty() ? QStringLiteral("<kein Datensatz>") : q.Fields(0).AsString();
    }
    QDateTime storedDate(int docID, const QString& column)
    {
        // Has no answer for a missing row, unlike stored(), so it is meant for a docid that is
        // known to exist.
        TFDQuery q(&archive->Connection());
        q.Open(QStringLiteral("SELECT %1 FROM document WHERE docid=%2").arg(column).arg(docID));
        return q.Fields(0).AsDateTime();
    }
    // The document query on every document, standing on the docid (0: on none in particular).
    TFDQueryDocument& show(int docID = 0)
    {
        // Closing and reopening makes rows changed through exec() visible. The returned query
        // belongs to the archive and is the same object on each call, so an earlier reference
        // shows the new result too.
        TFDQueryDocument& query = archive->QueryDoc();
        query.Close();
        archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document ORDER BY docid"), semOpen);
        if (docID > 0) {
            // Not fatal, because a fatal assertion needs a function that returns void. If the
            // document is missing, the query stands on another row and the checks of the caller
            // fail as well.
            EXPECT_TRUE(query.Locate(QStringLiteral("docid"), docID, {}));
        }
        return query;
    }
    void set(TDataSet& record, const char* column, const QString& value)
    {
        record.FieldByName(QString::fromLatin1(column)).SetAsString(value);
    }
    // The text with "$A" for the default folder, "$T" for the temporary folder and "$U" for the
    // user's account.
    QString placed(const QString& text) const
    {
        // Works on a copy, so the tables of cases keep their placeholders. "$A/Bestellung.docx"
        // becomes the folder "Ablage" of this test's place followed by "/Bestellung.docx".
        QString result = text;
        return result.replace(QLatin1String("$A"), folder)
            .replace(QLatin1String("$T"), place.dir.filePath(QStringLiteral("Temp")))
            .replace(QLatin1String("$U"), GetWinUserName());
    }
    static void writeFile(const QString& name, const QDateTime& modified = {})
    {
        test::ModuleEnvironment::writeFile(name, "Inhalt");
        // Without a date the file keeps its real time of writing. Setting the time needs an open
        // file in Qt, hence the second opening after the content is written.
        if (modified.isValid()) {
            QFile f(name);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
        }
    }

    // Declared before the archive, so it is destroyed after it: the archive is attached to this
    // place and must not outlive it.
    test::ArchivePlace place { Engine::SQLite };
    std::unique_ptr<RenameRecordingArchive> archive = std::make_unique<RenameRecordingArchive>();
    QString folder;
    std::vector<PostEvent> events;
    int newDocumentEvents = 0;
};

// New and edited records from the edge cases of posting: what is stored, logged and asked, and
// the execute events of the post.
TEST_F(Posting, Cases)
{
    // Lies far from the time of the run, so a creation date taken from the file cannot be mistaken
    // for the current time.
    const QDateTime oldFileTime(QDate(2020, 1, 2), QTime(10, 30));
    struct Case {
        const char* label;
        int docID; // the edited document; 0: a new one
        // Runs after the query was opened and placed on its record, and before Append or Edit. The
        // ban on scrolling relies on this, since it is then set when the record has already been
        // found. May be empty.
        std::function<void()> before;
        std::function<void(TDataSet&)> values;
        // Columns not named here are not checked.
        std::vector<std::pair<const char*, QString>> expected; // stored columns, "$A", "$T", "$U" placed
        QDateTime createDate; // of a new record; null: now
        QStringList logged; // error-log lines
        QStringList shown; // dialog texts
        bool aborted; // the post stopped silently
    };
    const QString lockQuestion = QStringLiteral("Mit dem Status \"Geprüft\" sperren Sie den Datensatz. Sie "
                                                "haben aber keine Berechtigung, die Sperre wieder "
                                                "aufzuheben.\r\nMöchten Sie fortfahren?");
    // The cases share one archive and build on each other. "type change to a known type" starts
    // from the "Unbekannt" that the case before it stored, the answer No leaves document 7 at
    // "offen" for the case with Yes, and the last case relies on document 5 still being called
    // "Angebot". The new documents take the docids from 20 on in the order of the list.
    const Case cases[] = {
        { "new file document from the marker", 0, {},
            [&](TDataSet& r) {
                set(r, "applname", QStringLiteral("Brief"));
                set(r, "name", QStringLiteral("Bestellung"));
            },
            { { "username", "$U" }, { "doctype", "D" }, { "storemode", "L" },
                { "filename", "$A/Bestellung.docx" } },
            {}, {}, {}, false },
        { "marker with an extension, default name taken", 0,
            [&] { writeFile(folder + QStringLiteral("/Rechnung.pdf")); },
            [&](TDataSet& r) {
                set(r, "applname", QStringLiteral("Brief"));
                set(r, "name", QStringLiteral("Rechnung"));
                set(r, "filename", QStringLiteral("[automatisch].pdf"));
            },
            { { "doctype", "D" }, { "storemode", "L" }, { "filename", "$A/Rechnung1.pdf" } }, {}, {}, {},
            false },
        { "note", 0, {}, [&](TDataSet& r) { set(r, "applname", QStringLiteral("Notiz")); },
            { { "doctype", "O" }, { "storemode", "D" }, { "filename", "(internes Dokument)" } }, {}, {}, {},
            false },
        { "unknown type changes nothing else", 0, {},
            [&](TDataSet& r) { set(r, "applname", QStringLiteral("Unbekannt")); },
            { { "username", "$U" }, { "doctype", "" }, { "storemode", "" }, { "filename", "[automatisch]" } },
            {}, { "QDBP GetCurrDocType=dctUnknown" }, {}, false },
        { "database import keeps user and kind", 0, [&] { archive->BeginDBImport(); },
            [&](TDataSet& r) {
                set(r, "applname", QStringLiteral("Brief"));
                set(r, "username", QStringLiteral("Importeur"));
                set(r, "doctype", QStringLiteral("O"));
            },
            { { "username", "Importeur" }, { "doctype", "O" }, { "storemode", "D" },
                { "filename", "(internes Dokument)" } },
            {}, {}, {}, false },
        { "file in the temporary folder", 0,
            [&] {
                // The old file time is what the new record must show as its createdate; all other
                // new records in this table take the current time.
                writeFile(placed(QStringLiteral("$T/scan.pdf")), oldFileTime);
                // The answer has to be waiting before the post, because the dialog opens while the
                // post is running.
                place.ui.answer(mrOk);
            },
            [&](TDataSet& r) {
                set(r, "applname", QStringLiteral("Brief"));
                set(r, "filename", placed(QStringLiteral("$T/scan.pdf")));
            },
            { { "doctype", "D" }, { "filename", "$T/scan.pdf" } }, oldFileTime, {},
            { "Datei \"$T/scan.pdf\" befindet sich im temporären Verzeichnis!" }, false },
        { "over-long value cut and logged in full", 0, {},
            [&](TDataSet& r) {
                set(r, "applname", QStringLiteral("Notiz"));
                set(r, "name", QString(45, u'n') + QStringLiteral("ENDE-abgeschnitten"));
            },
            { { "name", QString(45, u'n') + QStringLiteral("ENDE-") } }, {},
            { QStringLiteral("Wert gekürzt: document.name = \"") + QString(45, u'n')
                + QStringLiteral("ENDE-abgeschnitten\"") },
            {}, false },
        { "type change to an unknown type", 5,
            [&] { place.applDB.LocateApplication(QStringLiteral("Brief")); },
            [&](TDataSet& r) { set(r, "applname", QStringLiteral("Unbekannt")); },
            { { "applname", "Unbekannt" }, { "doctype", "D" } }, {}, {}, {}, false },
        { "type change to a known type", 5, {},
            [&](TDataSet& r) { set(r, "applname", QStringLiteral("Notiz")); },
            { { "applname", "Notiz" }, { "doctype", "O" }, { "username", "jemand" },
                { "filename", "$A/alt.docx" } },
            {}, {}, {}, false },
        { "locking state, question answered No", 7, [&] { place.ui.answer(mrNo); },
            [&](TDataSet& r) {
                set(r, "state", QStringLiteral("Geprüft"));
                set(r, "name", QStringLiteral("Vermerk 2"));
            },
            { { "state", "offen" }, { "name", "Vermerk 2" } }, {}, {}, { lockQuestion }, false },
        { "locking state, question answered Yes", 7, [&] { place.ui.answer(mrYes); },
            [&](TDataSet& r) { set(r, "state", QStringLiteral("Geprüft")); }, { { "state", "Geprüft" } }, {},
            {}, { lockQuestion }, false },
        { "post while scrolling is disallowed", 5, [&] { archive->SetQueryDocDisallowScroll(true); },
            [&](TDataSet& r) { set(r, "name", QStringLiteral("geändert")); }, { { "name", "Angebot" } }, {},
            {}, {}, true },
    };
    // Written in lower case while the cases store "Geprüft", so the lookup of a locking state has
    // to ignore case. It holds for the whole table, but just the two cases that set this state
    // bring up the question.
    place.config.LockedDocuments = { QStringLiteral("geprüft=.acthiddendoceditstate.") };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The recorders add up over the whole test, so they are emptied here; log lines and
        // dialogs cannot be emptied and are counted instead, and the checks below look at what
        // came after those counts.
        events.clear();
        newDocumentEvents = 0;
        const int logBefore = int(place.ui.errorLogLines().size());
        const size_t dialogsBefore = place.ui.dialogs().size();
        // Read before the post: the docid a new record must get. For an edited document it is the
        // value the counter has to keep.
        const int next = counter();
        TFDQueryDocument& query = show(c.docID);
        if (c.before)
            c.before();
        if (c.docID == 0)
            query.Append();
        else
            query.Edit();
        c.values(query);
        // The second taken off here and the one added after the post leave room for a stored time
        // without fractions. A post at 12:00:00.7 stored as 12:00:00 would otherwise lie before
        // the start of the window.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        if (c.aborted) {
            EXPECT_THROW(query.Post(), EAbort);
            // A post that stops silently leaves the record in edit state, so the change has to be
            // given up by Cancel before the next case closes the query.
            EXPECT_EQ(query.State(), dsEdit);
            query.Cancel();
        } else {
            query.Post();
        }
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        const int docID = c.docID == 0 ? next : c.docID;

        for (const auto& [column, value] : c.expected)
            EXPECT_EQ(stored(docID, QString::fromLatin1(column)).toStdString(), placed(value).toStdString())
                << column;
        EXPECT_EQ(place.ui.errorLogLines().mid(logBefore).join(u'|').toStdString(),
            c.logged.join(u'|').toStdString());
        QStringList shown;
        for (size_t i = dialogsBefore; i < place.ui.dialogs().size(); ++i)
            shown << place.ui.dialogs()[i].text;
        QStringList expectedShown;
        for (const QString& text : c.shown)
            expectedShown << placed(text);
        EXPECT_EQ(shown.join(u'|').toStdString(), expectedShown.join(u'|').toStdString());

        if (c.aborted) {
            // The post stops before even BeforePostDoc is run.
            EXPECT_TRUE(events.empty());
        } else if (c.docID == 0) {
            EXPECT_EQ(query.FieldByName(QStringLiteral("docid")).AsInteger(), next);
            // Exactly one number is drawn for each new record, also when the type is unknown or a
            // dialog was shown.
            EXPECT_EQ(counter(), next + 1);
            EXPECT_EQ(archive->NewDocID(), next);
            EXPECT_EQ(archive->NewDocIDsSinceOpen().last(), next);
            // Braces around 36 upper-case hexadecimal digits and hyphens, 38 characters in all.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$"))
                            .match(stored(docID, "docguid"))
                            .hasMatch())
                << stored(docID, "docguid").toStdString();
            const QDateTime created = storedDate(docID, QStringLiteral("createdate"));
            if (c.createDate.isValid()) {
                EXPECT_EQ(created, c.createDate);
            } else {
                EXPECT_TRUE(created >= before && created <= after) << created.toString().toStdString();
            }
            // A running database import suppresses OnCreateNewDocument, while the three execute
            // events below are still expected. The import must therefore still be running at this
            // point, which is why it is ended at the foot of the loop.
            EXPECT_EQ(newDocumentEvents, archive->DBImportRunning() ? 0 : 1);
            EXPECT_EQ(events,
                (std::vector<PostEvent> {
                    { "BeforePostDoc", true }, { "AfterPostDoc", true }, { "AfterPostNewDoc", true } }));
        } else {
            // Editing must not use up a docid, even when the type of the document changes.
            EXPECT_EQ(counter(), next);
            EXPECT_EQ(newDocumentEvents, 0);
            EXPECT_EQ(events,
                (std::vector<PostEvent> { { "BeforePostDoc", false }, { "AfterPostDoc", false },
                    { "AfterPostChangedDoc", false } }));
        }
        // Done for every case, so one that switched on the import or the scroll ban does not pass
        // it on to the next.
        archive->EndDBImport();
        archive->SetQueryDocDisallowScroll(false);
    }
    EXPECT_TRUE(archive->renames.isEmpty()) << "the default name for existing files is off";
}

// Every new record of a document import adds its docid and a comma to the import's list.
TEST_F(Posting, DocumentImportCollectsTheNewIDs)
{
    TFDQueryDocument& query = show();
    // The counter stands at 20, so the two notes get 20 and 21. Both lists are filled by the same
    // posts; the import's list is text and keeps its comma after the last entry.
    archive->BeginDocImport();
    for (const char* name : { "eins", "zwei" }) {
        query.Append();
        set(query, "applname", QStringLiteral("Notiz"));
        set(query, "name", QString::fromLatin1(name));
        query.Post();
    }
    EXPECT_EQ(archive->DocImpNewIDs(), QStringLiteral("20,21,"));
    EXPECT_EQ(archive->NewDocIDsSinceOpen(), (QList<int> { 20, 21 }));
}

// A docid that cannot be drawn cancels the insert: the user is told, the error passes on and
// nothing is stored.
TEST_F(Posting, FailingCounterCancelsTheInsert)
{
    // Without its table the counter cannot deliver a number, which makes the post fail before the
    // record is written.
    exec("DROP TABLE identno");
    TFDQueryDocument& query = show();
    const int rows = query.RecordCount();
    query.Append();
    set(query, "applname", QStringLiteral("Notiz"));
    place.ui.answer(mrOk);
    // The text of the error is kept because the dialog has to end with the very same text that
    // reaches the caller.
    const QString error = test::errorOf([&] { query.Post(); });
    EXPECT_FALSE(error.isEmpty());
    // The post itself has cancelled the insert, so no Cancel is needed here, unlike after the
    // silent stop in Cases, which leaves the record in edit state.
    EXPECT_EQ(query.State(), dsBrowse);
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text,
        QStringLiteral("Dokumentdatensatz kann nicht gespeichert werden.\r\n") + error);
    EXPECT_EQ(
        archive->Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM document")).toInt(), rows);
    // Not even BeforePostDoc was run: the docid is drawn before the first execute event.
    EXPECT_TRUE(events.empty());
}

// An edited document whose file exists is asked to take its default name, unless something
// exempts it.
TEST_F(Posting, ExistingFileIsAskedForItsDefaultName)
{
    const QString current = folder + QStringLiteral("/alt.docx");
    writeFile(current);
    struct Case {
        const char* label;
        // Runs before the query is opened, other than in Cases, so that changes made to the row
        // through SQL are read by the query.
        std::function<void()> before;
        QString name; // the document's new name
        QString renamed; // the name asked for, "$A" placed; empty: none
        QString shown;
    };
    // The expected name is the new document name with the extension of the current file. "Auftrag"
    // gives Auftrag1.docx because Auftrag.docx exists. With "alt" the default alt.docx is taken
    // too, but the current alt7.docx already counts as a numbered form of it, so nothing is asked.
    const Case cases[] = {
        { "default name", {}, "Bestellung", "$A/Bestellung.docx", "" },
        { "default name taken", [&] { writeFile(folder + QStringLiteral("/Auftrag.docx")); }, "Auftrag",
            "$A/Auftrag1.docx", "" },
        { "current name is the default name numbered",
            [&] {
                exec("UPDATE document SET filename=:f WHERE docid=5",
                    { folder + QStringLiteral("/alt7.docx") });
                writeFile(folder + QStringLiteral("/alt7.docx"));
            },
            "alt", "", "" },
        { "type exempted", [&] { place.config.DocTypeIgnoreDFEF = QStringLiteral("Notiz,Brief"); },
            "Bestellung", "", "" },
        { "document without type", [&] { exec("UPDATE document SET applname='' WHERE docid=5"); },
            "Bestellung", "$A/Bestellung.docx", "" },
        { "switched off", [&] { place.config.generalDefaultForExistingFile = false; }, "Bestellung", "", "" },
        { "file missing", [&] { QFile::remove(current); }, "Bestellung", "", "" },
        { "failing syntax keeps the name",
            [&] {
                // The failing macro shows its message in a dialog, so an answer must be waiting.
                // The post still succeeds and asks for no new name.
                place.config.generalFileNameSyntax = QStringLiteral("{Fehler}");
                place.ui.answer(mrOk);
            },
            "Bestellung", "", "Makro fehlerhaft" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from the same settings, row and file, and its own step then changes one
        // of them. Files made by earlier cases stay, but "Bestellung.docx" is never written, as
        // the archive just records the request; the untyped document can therefore expect that
        // name without a number.
        place.config.generalDefaultForExistingFile = true;
        place.config.DocTypeIgnoreDFEF.clear();
        place.config.generalFileNameSyntax = QStringLiteral("{Doc:Name}");
        // The name is not set back. "document without type" therefore writes the "Bestellung" the
        // row already has and still expects a request, so the request does not depend on a changed
        // name.
        exec("UPDATE document SET filename=:f, applname='Brief' WHERE docid=5", { current });
        writeFile(current);
        archive->renames.clear();
        const size_t dialogsBefore = place.ui.dialogs().size();
        if (c.before)
            c.before();
        TFDQueryDocument& query = show(5);
        query.Edit();
        set(query, "name", c.name);
        query.Post();
        EXPECT_EQ(archive->renames, c.renamed.isEmpty() ? QStringList() : QStringList { placed(c.renamed) });
        // Fatal, because the next check reads the last dialog and needs one that belongs to this
        // case.
        ASSERT_EQ(place.ui.dialogs().size(), dialogsBefore + (c.shown.isEmpty() ? 0 : 1));
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(place.ui.dialogs().back().text, c.shown);
        }
    }
}

// The document 5 in GoBD mode with the revision fields docno, project and category filled.
class PostingGoBD : public Posting {
protected:
    void SetUp() override
    {
        Posting::SetUp();
        archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
        // The mode is taken over when the archive is opened, so the written option needs a close
        // and an open. The assertion after it stops the tests if the mode is not in force, as
        // their audit rows would then mean nothing.
        archive->Close();
        archive->Open();
        ASSERT_EQ(archive->WormMode(), wormAuditProof);
        // Written past the posting code, so this preparation adds no audit rows. The lengths fill
        // the columns docno, project and category completely, which makes the old half of each
        // change line as long as it can be.
        exec("UPDATE document SET docno=:d, project=:p, category=:k WHERE docid=5",
            { QString(20, u'a'), QString(80, u'p'), QString(30, u'k') });
    }

    // The change lines of docno, project (new value of `projectLength` characters) and category.
    static QStringList changeLines(int projectLength)
    {
        const auto line = [](const char* name, const QString& oldValue, const QString& newValue) {
            return QStringLiteral("%1 \"%2\"=>\"%3\"").arg(QLatin1String(name), oldValue, newValue);
        };
        // The order docno, project, category is part of the expectation: separate audit rows are
        // compared with this list in the order of their revid.
        return { line("docno", QString(20, u'a'), QString(20, u'b')),
            line("project", QString(80, u'p'), QString(projectLength, u'q')),
            line("category", QString(30, u'k'), QString(30, u'l')) };
    }
    // The project length that makes the change text (lines joined by ", ") `length` long.
    static int projectLengthFor(int length)
    {
        // With an empty new project the three lines have 52, 94 and 75 characters, and two
        // separators add 4, so the text is 225 long. A length of 250 thus needs 25 characters and
        // 251 needs 26, both well within the 80 of the column.
        return length - int(changeLines(0).join(QStringLiteral(", ")).size());
    }

    // Must write the same characters as changeLines() expects, with the same project length; the
    // record has to be in edit state.
    void changeRevisionFields(TDataSet& record, int projectLength)
    {
        set(record, "docno", QString(20, u'b'));
        set(record, "project", QString(projectLength, u'q'));
        set(record, "category", QString(30, u'l'));
    }
    QStringList auditChanges()
    {
        TFDQuery q(&archive->Connection());
        q.Open(QStringLiteral("SELECT revtype, attrchange FROM docaudit WHERE docid=5 ORDER BY revid"));
        QStringList changes;
        for (; !q.Eof(); q.Next()) {
            // Every row of document 5 must be an attribute change, so a row of another kind fails
            // here even if its text would match.
            EXPECT_EQ(q.Fields(0).AsInteger(), int(adlAttrMod));
            changes << q.Fields(1).AsString();
        }
        return changes;
    }
};

// A change text of up to 250 characters is one audit row; a longer one is one row per change.
TEST_F(PostingGoBD, AttributeAuditRows)
{
    // The two sides of the limit: 250 characters fit in one row, while one more gives three rows,
    // one for each field.
    for (const int length : { 250, 251 }) {
        SCOPED_TRACE(length);
        exec("DELETE FROM docaudit");
        const QStringList lines = changeLines(projectLengthFor(length));
        // Checks the arithmetic of projectLengthFor() before it is relied on. If the format of a
        // change line were altered, the test would stop here and not report a wrong limit.
        ASSERT_EQ(lines.join(QStringLiteral(", ")).size(), length);
        TFDQueryDocument& query = show(5);
        query.Edit();
        changeRevisionFields(query, projectLengthFor(length));
        query.Post();
        EXPECT_EQ(auditChanges(), length <= 250 ? QStringList { lines.join(QStringLiteral(", ")) } : lines);
        // The post has to close the transaction it opened for the audit rows and the record.
        EXPECT_FALSE(archive->Connection().InTransaction());
        // Back to the values the lines start from.
        exec("UPDATE document SET docno=:d, project=:p, category=:k WHERE docid=5",
            { QString(20, u'a'), QString(80, u'p'), QString(30, u'k') });
    }
}

// The audit rows of a post are stored with their record or version or not at all: when the audit
// writer or the write itself fails, the error reaches the caller and nothing is stored; once
// nothing fails, the same post stores all of it.
TEST_F(PostingGoBD, AuditRowsAreStoredWithTheirRowOrNotAtAll)
{
    writeFile(folder + QStringLiteral("/alt.docx"));
    const QString versionFile = folder + QStringLiteral("/alt_Vers1.docx");
    // Named in full because the fixture's own writeFile() hides it and has a fixed content; the
    // version needs a content that differs from the current file.
    test::ModuleEnvironment::writeFile(versionFile, "ältere Fassung");
    struct Case {
        const char* label;
        const char* refusal; // the trigger that makes one step fail
        bool version; // a new version of the document, else its changed revision fields
    };
    // Each trigger hits a different moment. In the first case two audit rows are already written
    // when the third is refused, in the second all of them are, and in the third the single row of
    // the version is.
    const Case cases[] = {
        { "audit writer fails on the third row", "BEFORE INSERT ON docaudit WHEN NEW.attrchange LIKE 'category%'",
            false },
        { "record write fails after the audit rows", "BEFORE UPDATE ON document", false },
        { "version write fails after its audit row", "BEFORE INSERT ON docvers", true },
    };
    TFDConnection& connection = archive->Connection();
    const auto count = [&](const char* table) {
        return connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        exec("DELETE FROM docaudit");
        exec("DELETE FROM docvers");
        // RAISE(ABORT) in SQLite undoes the refused statement alone and leaves the transaction
        // with its earlier rows open. The audit rows written before it therefore vanish just when
        // the post rolls back itself.
        connection.ExecSQL(QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'verweigert'); END")
                               .arg(QLatin1String(c.refusal)));
        // Points to the dataset whose Post is tested, so the failing and the succeeding post below
        // are the same code for a changed document and a new version.
        TDataSet* posted = &show(5);
        TFDQuery& versions = archive->QueryDocVers();
        if (c.version) {
            versions.Close();
            versions.Open(QStringLiteral("SELECT * FROM docvers"));
            versions.Append();
            versions.FieldByName(QStringLiteral("docid")).SetAsInteger(5);
            versions.FieldByName(QStringLiteral("docvers")).SetAsInteger(1);
            versions.FieldByName(QStringLiteral("filename")).SetAsString(versionFile);
            versions.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Stand 1"));
            posted = &versions;
        } else {
            posted->Edit();
            // A project of 40 characters makes the change text 265 long, above the limit of 250.
            // The changes are thus written as three rows, which the first case needs to fail on
            // the category row.
            changeRevisionFields(*posted, 40);
        }
        const QString error = test::errorOf([&] { posted->Post(); });
        EXPECT_TRUE(error.contains(QLatin1String("verweigert"))) << error.toStdString();
        // A transaction left open would carry the first two audit rows into the next statements,
        // and the counts below would still see them.
        EXPECT_FALSE(connection.InTransaction());
        EXPECT_EQ(stored(5, QStringLiteral("docno")), QString(20, u'a'));
        EXPECT_EQ(count("docvers"), 0);
        EXPECT_EQ(count("docaudit"), 0);

        // The dataset keeps its unsaved values after the failure, so once the trigger is gone the
        // post can be repeated without filling the fields again.
        exec("DROP TRIGGER refuse");
        posted->Post();
        EXPECT_FALSE(connection.InTransaction());
        if (c.version) {
            EXPECT_EQ(count("docvers"), 1);
            // The version leaves a single audit row of its own kind and no attribute changes.
            EXPECT_EQ(connection.ExecSQLScalar(QStringLiteral("SELECT revtype FROM docaudit")).toInt(), int(adlVersDiff));
            versions.Close();
        } else {
            EXPECT_EQ(stored(5, QStringLiteral("docno")), QString(20, u'b'));
            EXPECT_EQ(auditChanges(), changeLines(40));
            // Gives the next case the old values that the change lines start from; the audit and
            // version rows are removed at the top of the loop.
            exec("UPDATE document SET docno=:d, project=:p, category=:k WHERE docid=5",
                { QString(20, u'a'), QString(80, u'p'), QString(30, u'k') });
        }
    }
}

// ---- on every engine

// A new archive on the engine with the documents 5 and 7 and the archived document 9, of the
// note type "Notiz" (no application database is connected).
class PostingOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        // The rows are written without drawing from the counter, which stays at its first value 1.
        // Document 9 lies in docarch and not in document, which matters for the repair of the
        // counter.
        for (const char* sql :
            { "INSERT INTO document (docid, applname, doctype, name) VALUES (5, 'Notiz', 'O', 'fünf')",
                "INSERT INTO document (docid, applname, doctype, name) VALUES (7, 'Notiz', 'O', 'sieben')",
                "INSERT INTO docarch (docid, applname, doctype, name) VALUES (9, 'Notiz', 'O', 'neun')" })
            archive->Connection().ExecSQL(QString::fromUtf8(sql));
        place.config.AllowEventScripting = true;
        archive->OnConvertCmdStr = [this](TCustomZeDatabase*, const QString& src, QString& value) {
            value = expandDocTokens(*archive, src);
        };
        archive->OnExecuteCommand = [this](TCustomZeDatabase*, bool scripting, const QString& name,
                                        const QVariantList& params, bool&) {
            // Records the events after the write, as the tests here ask whether a repaired post
            // ends as that of a new record. A missing second parameter would read as false.
            if (scripting && name.startsWith(QLatin1String("AfterPost")))
                events.push_back({ name, params.value(1).toBool() });
        };
    }

    int counter()
    {
        return archive->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT nextid FROM identno WHERE idname='docid'"))
            .toInt();
    }
    QString storedName(int docID)
    {
        return archive->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT name FROM document WHERE docid=:parDocID"), { docID })
            .toString();
    }
    // Appends a note and posts it; returns its docid.
    int postNewNote(const QString& name)
    {
        // The query must already be open. The doctype is written by hand because the type "Notiz"
        // is not registered in this fixture, and the docid is read after the post, so a number
        // corrected during the post is the one returned.
        TFDQueryDocument& query = archive->QueryDoc();
        query.Append();
        query.FieldByName(QStringLiteral("applname")).SetAsString(QStringLiteral("Notiz"));
        query.FieldByName(QStringLiteral("doctype")).SetAsString(QStringLiteral("O"));
        query.FieldByName(QStringLiteral("name")).SetAsString(name);
        query.Post();
        return query.FieldByName(QStringLiteral("docid")).AsInteger();
    }

    test::ArchivePlace place { GetParam() };
    // Made by the place, so the place must be declared, and thereby built, before it.
    std::unique_ptr<TArchiveDB> archive = place.archive();
    std::vector<PostEvent> events;
};

// New records draw their docid from the counter; a counter behind the stored docids (5 while 9
// is stored) is repaired: the record gets 10, the counter 11, and the post goes through as the
// new record it is.
TEST_P(PostingOnEngine, CounterAndCollisionRepair)
{
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document ORDER BY docid"), semOpen);
    EXPECT_EQ(postNewNote(QStringLiteral("erste")), 1);
    EXPECT_EQ(counter(), 2);
    EXPECT_EQ(storedName(1), QStringLiteral("erste"));

    // Sets the counter back to a docid that is in use, so the next insert collides. The highest
    // docid in document is 7, but the archived document has 9, so the expected 10 shows that the
    // repair takes docarch into account.
    archive->Connection().ExecSQL(QStringLiteral("UPDATE identno SET nextid=5 WHERE idname='docid'"));
    // Begun after the first note, so the import's list later holds 10 alone while the list since
    // opening holds 1 and 10.
    archive->BeginDocImport();
    events.clear();
    // The repair reports itself in a dialog during the post, so the answer is put in place
    // beforehand.
    place.ui.answer(mrOk);
    EXPECT_EQ(postNewNote(QStringLiteral("zehn")), 10);
    EXPECT_EQ(counter(), 11);
    EXPECT_EQ(storedName(10), QStringLiteral("zehn"));
    // The document that already had the docid 5 must not be overwritten by the colliding insert.
    EXPECT_EQ(storedName(5), QStringLiteral("fünf"));
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].title, QStringLiteral("Datenbank"));
    EXPECT_EQ(place.ui.dialogs()[0].text,
        QStringLiteral(
            "Beim Speichern des neuen Datensatzes ist ein (Index-)Fehler aufgetreten. Die Ursache lag "
            "in der Datenbanktabelle IDENTNO. Das Problem wurde behoben, der Fehler sollte jetzt nicht "
            "mehr auftreten.\r\n(Fehler bei ID=5, korrigiert in 10)"));
    // The refused first attempt leaves no event of its own: the pair appears once and carries the
    // flag of a new record.
    EXPECT_EQ(events, (std::vector<PostEvent> { { "AfterPostDoc", true }, { "AfterPostNewDoc", true } }));
    // The stored record is the one added, not the one it collided with.
    EXPECT_EQ(archive->NewDocID(), 10);
    EXPECT_EQ(archive->NewDocIDsSinceOpen(), (QList<int> { 1, 10 }));
    EXPECT_EQ(archive->DocImpNewIDs(), QStringLiteral("10,"));
    EXPECT_TRUE(archive->DocRecentlyAdded(10));
    EXPECT_FALSE(archive->DocRecentlyAdded(5));
    EXPECT_FALSE(archive->Connection().InTransaction());
}

// A user who may only read the database is told so when a post is refused, and the post fails.
TEST_P(PostingOnEngine, WriteRefusedForLackOfRights)
{
    const QString readerFile = place.readerAccessFile(archive->Connection());
    ASSERT_FALSE(readerFile.isEmpty());
    // The first archive is closed before a second one opens the same database with reading rights;
    // it is opened again at the end to look at the stored row.
    archive->Close();
    std::unique_ptr<TArchiveDB> reader = place.archive();
    reader->SetDBFileName(readerFile);
    reader->Open();
    test::showDocumentRow(*reader, dtsDocument, 5);
    TFDQueryDocument& query = reader->QueryDoc();
    query.Edit();
    query.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("anders"));
    place.ui.answer(mrOk);
    // The dialog explains the refusal but does not swallow it: the caller still gets the database
    // error.
    EXPECT_THROW(query.Post(), EDatabaseError);
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    const TaskDialogRequest& shown = place.ui.dialogs()[0];
    EXPECT_EQ(shown.text,
        QStringLiteral("Daten konnten nicht gespeichert werden, weil Sie vermutlich keine "
                       "Schreibrechte in der Archivdatenbank besitzen.\rKlicken Sie für weitere "
                       "Informationen bitte auf \"Hilfe\"."));
    EXPECT_EQ(shown.title, QStringLiteral("Datenbank"));
    EXPECT_EQ(shown.helpContext, 90012);
    // The refused change is still in the edit buffer and has to be given up before the archive is
    // closed.
    query.Cancel();
    reader->Close();

    archive->Open();
    EXPECT_EQ(storedName(5), QStringLiteral("fünf"));
}

// Runs the fixture on the encrypted SQLite engine as well, so each of its tests counts four times.
// The engine names must be unique and usable in a test name.
INSTANTIATE_TEST_SUITE_P(Engines, PostingOnEngine,
    ::testing::Values(Engine::SQLite, Engine::SQLiteEncrypted, Engine::MariaDB, Engine::Firebird),
    [](const auto& info) { return test::engineName(info.param).toStdString(); });

} // namespace
} // namespace zv
