// Units: accountant_handover (options, condition, summary and run of the hand-over to the tax
// accountant).

#include "output/accountant/accountant_handover.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/data_types.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/module_hooks.h"
#include "foundation/files/zip_archive.h"
#include "foundation/ixa_types.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "tests/archive/archive_support.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

using test::filesBelow;

// The condition that BuildFilterWhere puts first. Its parentheses hold the OR together, since
// further conditions are appended with AND.
const QString kDefaultWhere = QStringLiteral("WHERE (accountant IS NULL OR accountant < {d 1900-01-03})");

// What the hand-over showed.
struct RecordingView : IAccountantView {
    // The log holds only what was added since the last clearing, so a test compares the lines of
    // the latest summary or run and not those of earlier ones.
    void ClearLog() override { log.clear(); }
    void AddLog(const QString& line) override { log << line; }
    void SetExecuteEnabled(bool enabled) override { executeEnabled = enabled; }
    void SetProgress(int position, int maximum) override
    {
        // Each position is kept in order, so a test can check the whole course of the progress bar
        // and not only its last value.
        positions << position;
        progressMaximum = maximum;
    }
    QStringList log;
    bool executeEnabled = false;
    QList<int> positions;
    int progressMaximum = 0;
};

// A mail of a text body and one PDF attachment per name.
QByteArray mailWithPdfs(const QStringList& names)
{
    QByteArray body = "From: a@example.org\r\nTo: b@example.org\r\nSubject: Belege\r\nMIME-Version: 1.0\r\n"
                      "Content-Type: multipart/mixed; boundary=\"G\"\r\n\r\n--G\r\nContent-Type: text/plain\r\n\r\n"
                      "Hallo\r\n";
    // The content of each attachment ends in its own name, so a test can tell from the bytes which
    // one was extracted.
    for (const QString& name : names)
        body += "--G\r\nContent-Type: application/pdf; name=\"" + name.toUtf8() +
                "\"\r\nContent-Disposition: attachment; filename=\"" + name.toUtf8() +
                "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + QByteArray("%PDF-1.4 " + name.toUtf8()).toBase64() +
                "\r\n";
    // The closing delimiter is written for an empty list too, which leaves a valid mail with only
    // the text part.
    return body + "--G--\r\n";
}

// Returns void because the fatal assertions of GoogleTest need it. A failure leaves only this
// helper, and the calling test goes on.
void writeFile(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing file and an empty one both give an empty array, so a test that must tell them apart
// also checks the folder listing.
QByteArray contentOf(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A document row; a file of the place's "Ablage" folder unless content is null (then missing).
struct Doc {
    int docID;
    // Either "document" for the active documents or "docarch" for the archived ones; addDocuments
    // puts it into the INSERT as the table name.
    const char* table;
    const char* docType;
    const char* name;
    const char* project;
    const char* category;
    const char* file;
    QByteArray content;
};

// Three active documents (one whose file is missing) and one archived one, in projects "2025"
// and "2026", an expander for {Doc:Project}, the column "accountant" and an output folder.
class HandOverTest : public ::testing::Test {
protected:
    // The order matters: the database is created before it is opened, the rows and the column are
    // added, and the document query is run last so that it covers both.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        place.keepProgramFoldersInside();
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        // Replaces the macro with the project of the archive's current document, so the same
        // destination gives "2025" for document 1 and "2026" for document 2. The hand-over must
        // therefore have moved to a document before it expands a path.
        archive->OnConvertCmdStr = [this](TCustomZeDatabase*, const QString& src, QString& value) {
            value = src;
            value.replace(QLatin1String("{Doc:Project}"), archive->CurrDocument().GetFieldValue(QStringLiteral("project")));
        };
        addDocuments({
            {1, "document", "D", "Rechnung Meier", "2025", "Buchhaltung\\Eingangsrechnung", "rechnung.pdf", "pdf1"},
            {2, "document", "D", "Kassenbuch", "2026", "buchhaltung\\kasse", "kasse.pdf", "pdf2"},
            {3, "document", "D", "Verloren", "2026", "", "fehlt.pdf", {}},
            {4, "docarch", "D", "Altbeleg", "2025", "Vertrag", "alt.pdf", "pdf4"},
        });
        // A virtual call, which reaches the derived fixture because SetUp runs on the fully
        // constructed object. It lets the same setup serve the tests without the column.
        if (withAccountantColumn())
            archive->AddDocumentField(QStringLiteral("accountant"), QStringLiteral("Steuerberater"), ftDateTime, 0,
                                      dbesEdit, QString(), QStringLiteral("(Nobody)"), true);
        reopen();
        // Ends in a slash because the tests append file names directly and the messages quote the
        // folder in this form.
        out = place.dir.filePath(QStringLiteral("Ausgabe")) + u'/';
        handOver.Options.DestPath = out;
        // The loaded default is true, and with no project marked a run would stop with "Es ist
        // kein Projekt markiert".
        handOver.Options.SelectedProjects = false;
    }

    void addDocuments(const std::vector<Doc>& docs)
    {
        for (const Doc& d : docs) {
            const QString fileName = place.dir.filePath(QStringLiteral("Ablage/") + QString::fromUtf8(d.file));
            // The row gets the file name in either case. With empty content the file is not
            // written, which gives a document whose file is missing, like document 3.
            if (!d.content.isEmpty())
                writeFile(fileName, d.content);
            // A table name cannot be a bound parameter, so it goes in as text while the values are
            // bound. The GUID starts with the docid as eight hexadecimal digits: 10 gives
            // 0000000a, which protocol() reads back.
            archive->Connection().ExecSQL(
                QStringLiteral("INSERT INTO %1 (docid, docguid, applname, doctype, name, project, category, filename) "
                               "VALUES (:parID, :parGuid, 'Datei', :parType, :parName, :parProject, :parCategory, "
                               ":parFile)")
                    .arg(QString::fromLatin1(d.table)),
                {d.docID, QStringLiteral("{%1-4a1b-4c2d-8e3f-0123456789ab}").arg(d.docID, 8, 16, QLatin1Char('0')),
                 QString::fromUtf8(d.docType), QString::fromUtf8(d.name), QString::fromUtf8(d.project),
                 QString::fromUtf8(d.category), fileName});
        }
    }

    virtual bool withAccountantColumn() const { return true; }

    void reopen() { archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document ORDER BY docid"), semOpen); }

    // Asks the table itself through a query of its own, independent of the hand-over's data. A row
    // counts as marked as soon as the column holds a date, whichever it is.
    QList<int> marked(const char* table)
    {
        QList<int> ids;
        TFDQuery q(&archive->Connection());
        q.SetSQL(QStringLiteral("SELECT docid FROM %1 WHERE accountant IS NOT NULL ORDER BY docid").arg(QString::fromLatin1(table)));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            ids << q.FieldByName(QStringLiteral("docid")).AsInteger();
        return ids;
    }

    // The hand-over entries of a document (its GUID begins with its docid).
    QStringList protocol(int docID)
    {
        QStringList texts;
        TFDQuery q(&archive->Connection());
        q.SetSQL(QStringLiteral("SELECT fkguid, protocol FROM history WHERE prtcltype=%1").arg(int(jtFileSendTo)));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            if (QUuid(q.Fields(0).AsString()).data1 == uint(docID))
                texts << q.Fields(1).AsString();
        return texts;
    }

    test::ArchivePlace place{test::Engine::SQLite};
    // Tests install callers that capture their local variables, so the installed caller must not
    // outlive the test.
    test::RestoreInstallPoints points{"EventScriptCaller"};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    RecordingView view;
    // Holds on to the archive and the view, so it is declared after both and destroyed before
    // them.
    TAccountantHandOver handOver{*archive, view};
    QString out;
};

TEST(AccountantOptions, DefaultsClampsAndCategoryKeys)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("accountant.ini"));
    // The file does not exist yet, so what is read here are the defaults. The category passed in
    // is still listed, as unchecked.
    const TAccountantOptions defaults = LoadAccountantOptions(ini, {QStringLiteral("Kasse")});
    EXPECT_EQ(defaults.Method, kAcctMethodCopy);
    EXPECT_TRUE(defaults.FileExistsWarning && defaults.TableDocument && defaults.TableDocArch && defaults.SelectedProjects);
    EXPECT_FALSE(defaults.DatevSubFolders);
    EXPECT_TRUE(defaults.DestPath.isEmpty() && defaults.FileName.isEmpty() && defaults.SQLEx.isEmpty());
    EXPECT_TRUE(defaults.AllCategories);
    EXPECT_EQ(defaults.CategoryChecked, QList<bool>{false});

    struct Case {
        int stored;
        int read;
    };
    // A stored method out of range is moved to the nearest end: 7 becomes the exchange method, -3
    // becomes none, and 2 is kept. UpdateFile must come before the loading, which opens the file
    // by its name.
    for (const Case c : {Case{7, kAcctMethodExchange}, Case{-3, kAcctMethodNone}, Case{2, kAcctMethodDatev}}) {
        TMemIniFile file(ini);
        file.WriteInteger(QStringLiteral("Options"), QStringLiteral("Method"), c.stored);
        file.UpdateFile();
        EXPECT_EQ(LoadAccountantOptions(ini, {}).Method, c.read) << c.stored;
    }

    // Written in the table's order; the category section anew, with only the checked items.
    TAccountantOptions o = defaults;
    o.DestPath = QStringLiteral("/daten/stb/");
    o.Categories = {QStringLiteral("Kasse"), QStringLiteral("Vertrag"), QStringLiteral("Sonstiges"),
                    QStringLiteral("[Entwurf]")};
    o.CategoryChecked = {true, false, true, true};
    o.AllCategories = false;
    {
        // An entry left from earlier. Vertrag is not checked in the options saved next, so it must
        // be gone from the section afterwards.
        TMemIniFile file(ini);
        file.WriteBool(QStringLiteral("FilterCategory"), QStringLiteral("Vertrag"), true);
        file.UpdateFile();
    }
    SaveAccountantOptions(ini, o);
    const TMemIniFile written(ini);
    // The loop above last stored method 2. The saved options still carry the default copy method,
    // so 1 replaces it.
    EXPECT_EQ(written.ReadSectionValues(QStringLiteral("Options")),
              (QStringList{"Method=1", "DatevSubFolders=0", "FileName="}));
    EXPECT_EQ(written.ReadSectionValues(QStringLiteral("Filter")),
              (QStringList{"DestPath=/daten/stb/", "FileExistsWarning=1", "TableDocument=1", "TableDocArch=1",
                           "SelectedProjects=1", "SQLEx=", "AllCategories=0"}));
    // A category that cannot be a key is left out, the others are kept.
    EXPECT_EQ(written.ReadSectionValues(QStringLiteral("FilterCategory")), (QStringList{"Kasse=1", "Sonstiges=1"}));
    const TAccountantOptions back = LoadAccountantOptions(ini, o.Categories);
    EXPECT_FALSE(back.AllCategories);
    // The last category was checked when saved but could not be stored, so it comes back
    // unchecked.
    EXPECT_EQ(back.CategoryChecked, (QList<bool>{true, false, true, false}));

    // No category checked: "[alle]" is checked on the next reading, whatever was stored.
    o.CategoryChecked = {false, false, false, false};
    SaveAccountantOptions(ini, o);
    EXPECT_TRUE(LoadAccountantOptions(ini, o.Categories).AllCategories);
}

TEST(AccountantFilter, SingleConditionRule)
{
    struct Case {
        const char* condition;
        bool accepted;
    };
    // The condition is later set in parentheses behind an AND, so it must not close them. In
    // "project='2025') OR (1=1" the counts of both brackets match, but the first one closes what
    // was never opened, so counting alone is not enough. A semicolon or comment mark is allowed
    // only inside quotes, as in 'A;1%'.
    const Case cases[] = {
        {"docno LIKE 'A;1%'", true},
        {"name = 'it''s -- /* fine'", true},
        {"(project='2025') OR (project='2026')", true},
        {"1=1; DELETE FROM document", false},
        {"1=1 -- rest", false},
        {"1=1 /* rest", false},
        {"project='2025') OR (1=1", false},
        {"name='offen", false},
        // A backslash escape on MySQL keeps the quote open, on the other engines it ends it.
        {"name='a\\' OR name=' ; DELETE FROM document; -- '", false},
        {"name='a\\' OR name=')'", false},
        // Double quotes quote on every engine, backticks on MySQL: a single quote inside them
        // opens nothing.
        {"name=\"it's\" OR \"a;b\"=name", true},
        {"name=\"'\" OR 1=1; DELETE FROM document; -- \"'\"", false},
        {"`'` = 1) OR (1=1; DELETE FROM document; -- '", false},
        // Brackets quote on SQL Server ("]]" inside) and SQLite, "#" is a comment on MySQL.
        {"[name] = 'a[b]' OR [name] LIKE '[%'", true},
        {"1 IN (SELECT 1 AS [']) ) ; DELETE FROM document; -- ')", false},
        {"[a]]'] = 1; DELETE FROM document; -- '", false},
        {"1=1 # '\n) ; DELETE FROM document; -- '", false},
        {"name = '#1'", true},
    };
    // The expected text is empty for an accepted condition, because errorOf then has no message to
    // return.
    for (const Case& c : cases)
        EXPECT_EQ(test::errorOf([&] { CheckSingleSqlCondition(QString::fromUtf8(c.condition)); }),
                  c.accepted ? QString() : QStringLiteral("Der zusätzliche Filter muss eine einzelne SQL-Bedingung sein."))
            << c.condition;
}

TEST(AccountantFilter, DatevSubFolders)
{
    // The category path is compared without case. An empty category has a folder of its own, and
    // one without a mapping, such as "Buchhaltung" with nothing below it, goes to "Sonstige".
    EXPECT_EQ(DatevSubFolder(QStringLiteral("Buchhaltung\\Ausgangsrechnung")), QStringLiteral("Rechnungsausgang"));
    EXPECT_EQ(DatevSubFolder(QStringLiteral("BUCHHALTUNG\\EINGANGSRECHNUNG")), QStringLiteral("Rechnungseingang"));
    EXPECT_EQ(DatevSubFolder(QStringLiteral("buchhaltung\\kasse")), QStringLiteral("Kasse"));
    EXPECT_EQ(DatevSubFolder(QString()), QStringLiteral("ohne Belegtyp"));
    EXPECT_EQ(DatevSubFolder(QStringLiteral("Buchhaltung")), QStringLiteral("Sonstige"));
}

TEST_F(HandOverTest, BuildFilterWhere)
{
    // The tests set the filter fields directly and compare the SQL text, so no query is run here.
    struct Case {
        const char* label;
        QString prjSearch;
        bool selectedProjects;
        bool allCategories;
        QList<bool> checked;  // of "Kasse", "O'Neil"
        QString extra;
        QString expected;     // after the default condition
    };
    const Case cases[] = {
        {"defaults", "", true, true, {false, false}, "", ""},
        {"marked projects", "(project LIKE '2025%')", true, true, {false, false}, "", " AND (project LIKE '2025%')"},
        {"marked projects not asked for", "(project LIKE '2025%')", false, true, {true, false}, "", ""},
        {"checked categories quoted", "", true, false, {true, true}, "",
         " AND (category LIKE 'Kasse' ESCAPE '!' OR category LIKE 'O''Neil' ESCAPE '!')"},
        {"no category checked adds nothing", "", true, false, {false, false}, "", ""},
        {"extra filter as one condition", "", true, true, {false, false}, "docno='1' OR docno='2'",
         " AND (docno='1' OR docno='2')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        handOver.FPrjSearch = c.prjSearch;
        handOver.Options.SelectedProjects = c.selectedProjects;
        // With all categories allowed, the checked ones are disregarded: the third case has
        // "Kasse" checked and still adds nothing.
        handOver.Options.AllCategories = c.allCategories;
        handOver.Options.Categories = {QStringLiteral("Kasse"), QStringLiteral("O'Neil")};
        handOver.Options.CategoryChecked = c.checked;
        // The parentheses around the extra filter matter. Without them "docno='1' OR docno='2'"
        // behind an AND would let docno 2 through even if it was handed over before.
        handOver.Options.SQLEx = c.extra;
        // The quote in O'Neil is doubled, and "!" serves as the escape character of LIKE.
        EXPECT_EQ(handOver.BuildFilterWhere(), kDefaultWhere + c.expected);
    }
}

// The counts take documents never handed over and those marked before 3 January 1900; the
// folder's state and the start button follow the output folder.
TEST_F(HandOverTest, SummaryCountsAndFolderState)
{
    // 30 December 1899 is day zero of the Delphi date type. It lies before the limit, so document
    // 1 still counts as not handed over.
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET accountant=:parDate WHERE docid=1"),
                                  {QDateTime(QDate(1899, 12, 30), QTime(0, 0))});
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET accountant=:parDate WHERE docid=2"),
                                  {QDateTime(QDate(2026, 3, 1), QTime(12, 0))});
    // The summary looks at the fixed part of the path in front of the macro, since the project
    // folders differ from document to document. That is why the log below names only the output
    // folder.
    handOver.Options.DestPath = out + QStringLiteral("{Doc:Project}/");
    EXPECT_FALSE(handOver.UpdateSummary());
    // Documents 1 and 3 are counted; document 2 carries a date from 2026 and is left out.
    EXPECT_EQ(handOver.FCntDoc, 2);
    EXPECT_EQ(handOver.FCntArch, 1);
    EXPECT_TRUE(view.executeEnabled);
    EXPECT_EQ(view.log, (QStringList{"Modus: In das Ausgabeverzeichnis kopieren", "Folgende Dokumente werden gesendet:",
                                     "  2 aktive Dokumente", "  1 archivierte Dokumente",
                                     "Die Anzahl kann sich ändern, wenn beispielsweise an einem ",
                                     "anderen Arbeitsplatz neue Daten hinzugefügt werden.", "",
                                     "Das Zielverzeichnis \"" + out + "\"", "ist noch nicht vorhanden."}));
    QDir().mkpath(out);
    handOver.UpdateSummary();
    EXPECT_EQ(view.log.constLast(), QStringLiteral("ist leer."));
    writeFile(out + QStringLiteral("alt.txt"), "x");
    handOver.UpdateSummary();
    EXPECT_EQ(view.log.constLast(), QStringLiteral("beinhaltet bereits Dateien oder Unterverzeichnisse."));

    // Without an output folder, or with nothing to send, the start stays disabled.
    handOver.Options.DestPath.clear();
    handOver.UpdateSummary();
    EXPECT_FALSE(view.executeEnabled);
    // The mode, the heading, two counts and the two lines of the hint remain. The empty line and
    // the two lines about the folder are dropped without a destination.
    EXPECT_EQ(view.log.size(), 6);
    handOver.Options.DestPath = out;
    // With both tables off nothing can be counted, so the start stays disabled although the folder
    // is set.
    handOver.Options.TableDocument = false;
    handOver.Options.TableDocArch = false;
    handOver.UpdateSummary();
    EXPECT_FALSE(view.executeEnabled);
}

// Method 1 with a macro part: each copy in its project's folder, the warning, the question and
// the count by the fixed folder; the marking takes exactly the copied documents.
TEST_F(HandOverTest, CopyWithMacroPartAndMarking)
{
    // Each event is kept as its name and its parameters joined by "|", so an empty parameter shows
    // as nothing between or behind the bars.
    QStringList events;
    InstallEventScriptCaller([&events, this](const QString& name, const QVariantList& params) {
        // Another workstation files a document while the archived ones are handed over.
        if (!params.isEmpty() && params.constFirst().toInt() == 4)
            addDocuments({{5, "document", "D", "Neu", "2026", "", "neu.pdf", "pdf5"}});
        QStringList args;
        for (const QVariant& p : params)
            args << p.toString();
        events << name + u'|' + args.join(u'|');
        return TEventScriptResult{};
    });
    // The caller is installed and scripting allowed before the run, so that the events of the
    // first document are recorded too.
    place.config.AllowEventScripting = true;
    writeFile(out + QStringLiteral("vorher.txt"), "x");
    handOver.Options.DestPath = out + QStringLiteral("{Doc:Project}/");
    handOver.UpdateSummary();
    // The answers are used up in the order the dialogs appear, so they are queued before the run
    // and in that order.
    place.ui.answer(mrOk);   // the folder is not empty
    place.ui.answer(mrOk);   // one copy failed
    place.ui.answer(mrYes);  // mark them
    handOver.ExecuteHandOver();

    // Fatal, because the lines below index the dialogs.
    ASSERT_EQ(place.ui.dialogs().size(), 3u);
    EXPECT_EQ(place.ui.dialogs()[0].text, "Das <a href=\"" + out + "\">Zielverzeichnis</a> ist nicht leer.");
    // The default is to cancel, so confirming without reading does not copy into a folder that is
    // already in use.
    EXPECT_EQ(place.ui.dialogs()[0].defaultButton, TMsgDlgBtn::mbCancel);
    EXPECT_EQ(place.ui.dialogs()[1].text, QStringLiteral("3 Dokumente kopiert, 1 Fehler"));
    EXPECT_EQ(place.ui.dialogs()[2].text, "Die Dateien wurden nach \"" + out +
                                              "\" kopiert.\r\nSollen die Dokumente jetzt als \"An Steuerberater "
                                              "übergeben\" markiert werden?");
    EXPECT_EQ(filesBelow(out), (QStringList{"2025/alt.pdf", "2025/rechnung.pdf", "2026/kasse.pdf", "vorher.txt"}));
    EXPECT_EQ(view.log, (QStringList{"\"Verloren\" konnte nicht kopiert werden.", "3 Dokumente kopiert, 1 Fehler"}));
    EXPECT_EQ(handOver.FSendOk, 3);
    EXPECT_EQ(handOver.FSendErr, 1);
    // Starts at 0, moves once per document, including the one that fails, and returns to 0 at the
    // end.
    EXPECT_EQ(view.positions, (QList<int>{0, 1, 2, 3, 4, 0}));
    EXPECT_FALSE(view.executeEnabled);
    // The missing file's document stays unmarked, and so does the one added during the run.
    EXPECT_EQ(marked("document"), (QList<int>{1, 2}));
    EXPECT_EQ(marked("docarch"), QList<int>{4});
    EXPECT_EQ(protocol(2), QStringList{"Dokument an Steuerberater gegeben"});
    EXPECT_EQ(protocol(3), QStringList());
    // Document 3 could not be copied, so its event has an empty target. The last event is sent
    // once for the whole run, and its final parameter is empty because this method makes no ZIP
    // file.
    EXPECT_EQ(events, (QStringList{"AfterSendFileToAccountant|1|" + place.dir.filePath("Ablage/rechnung.pdf") + "|" +
                                       out + "2025/rechnung.pdf",
                                   "AfterSendFileToAccountant|2|" + place.dir.filePath("Ablage/kasse.pdf") + "|" +
                                       out + "2026/kasse.pdf",
                                   "AfterSendFileToAccountant|3|" + place.dir.filePath("Ablage/fehlt.pdf") + "|",
                                   "AfterSendFileToAccountant|4|" + place.dir.filePath("Ablage/alt.pdf") + "|" +
                                       out + "2025/alt.pdf",
                                   "AfterSendToAccountant|" + archive->DBFileName() + "|" + out + "|"}));

    // Marked documents are not counted again.
    handOver.UpdateSummary();
    // These are document 3, which failed, and document 5, which came during the run. Both are
    // taken by the next hand-over.
    EXPECT_EQ(handOver.FCntDoc, 2);
    EXPECT_EQ(handOver.FCntArch, 0);
}

// A document whose folder cannot be made (its project names a file) gets its log line with the
// reason; the documents after it are still copied and marked.
TEST_F(HandOverTest, FolderThatCannotBeMadeCostsOneDocument)
{
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET project='Sperre' WHERE docid=2"));
    // A plain file takes the name of the folder that document 2 needs, so the folder cannot be
    // made.
    writeFile(out + QStringLiteral("Sperre"), "x");
    handOver.Options.DestPath = out + QStringLiteral("{Doc:Project}/");
    // Without the warning the run shows one dialog less, so only two answers are queued.
    handOver.Options.FileExistsWarning = false;
    handOver.UpdateSummary();
    place.ui.answer(mrOk);   // two copies failed
    place.ui.answer(mrYes);  // mark them
    handOver.ExecuteHandOver();

    EXPECT_EQ(view.log, (QStringList{"\"Kassenbuch\" konnte nicht kopiert werden.",
                                     "Verzeichnis \"" + out + "Sperre/\" konnte nicht erstellt werden.",
                                     "\"Verloren\" konnte nicht kopiert werden.", "2 Dokumente kopiert, 2 Fehler"}));
    EXPECT_EQ(filesBelow(out), (QStringList{"2025/alt.pdf", "2025/rechnung.pdf", "Sperre"}));
    // Document 2 failed because of its folder and document 3 because of its file, so only document
    // 1 is marked among the active ones.
    EXPECT_EQ(marked("document"), QList<int>{1});
    EXPECT_EQ(marked("docarch"), QList<int>{4});
    EXPECT_EQ(protocol(2), QStringList());
    EXPECT_FALSE(view.executeEnabled);
}

// Method 0: copies into a fresh work folder that is removed again; the ZIP file in the output
// folder is numbered when one exists.
TEST_F(HandOverTest, ZipFileMadeUniqueAndWorkFolderRemoved)
{
    // Document 3 has no file and would bring up the dialog about failed copies. Without it the
    // marking question is the only one, so one answer is enough.
    archive->Connection().ExecSQL(QStringLiteral("DELETE FROM document WHERE docid=3"));
    writeFile(out + QStringLiteral("Steuerberater.zip"), "alt");
    handOver.Options.Method = kAcctMethodZip;
    handOver.Options.FileExistsWarning = false;
    // The option names the copies, not the ZIP file. Documents 1 and 4 both belong to project
    // 2025, so the second copy gets a number: 2025.pdf and 20251.pdf.
    handOver.Options.FileName = QStringLiteral("{Doc:Project}");
    QVariantList lastEvent;
    InstallEventScriptCaller([&lastEvent](const QString&, const QVariantList& params) {
        // Overwritten by each event, so after the run it holds the parameters of the last one,
        // which carries the path of the ZIP file.
        lastEvent = params;
        return TEventScriptResult{};
    });
    place.config.AllowEventScripting = true;
    handOver.UpdateSummary();
    place.ui.answer(mrNo);
    handOver.ExecuteHandOver();
    const QString zip = out + QStringLiteral("Steuerberater1.zip");
    EXPECT_EQ(handOver.LastZipPath, zip);
    EXPECT_EQ(lastEvent, (QVariantList{archive->DBFileName(), out, zip}));
    EXPECT_EQ(filesBelow(out), (QStringList{"Steuerberater.zip", "Steuerberater1.zip"}));
    EXPECT_EQ(view.log.constLast(), "ZIP-Datei \"" + zip + "\" erstellt.");
    // An empty list means that the work folder was deleted after packing.
    EXPECT_EQ(QDir(GetProgramTempDir()).entryList({QStringLiteral("ZIP*")}, QDir::AllEntries), QStringList());
    const QString unpacked = place.dir.filePath(QStringLiteral("Entpackt"));
    UnzipFiles(zip, unpacked, QStringLiteral("*.*"), true, true, nullptr);
    EXPECT_EQ(filesBelow(unpacked), (QStringList{"2025.pdf", "20251.pdf", "2026.pdf"}));
    // The question was answered with no, so the documents stay open for the next hand-over
    // although the file was made.
    EXPECT_TRUE(marked("document").isEmpty());
}

// Method 2 with sub-folders: the folder by category (without case), and from a mail only its
// one clear invoice PDF, saved under the copy's name with ".pdf" appended.
TEST_F(HandOverTest, DatevFoldersAndInvoiceOfAMail)
{
    archive->Connection().ExecSQL(QStringLiteral("DELETE FROM document WHERE docid=3"));
    // The mails cover the choice of attachment. Of two PDFs the one named as an invoice is taken,
    // and a single PDF is taken whatever its name. With two invoices or no PDF the choice is not
    // clear and the whole mail is passed on.
    addDocuments({
        {6, "document", "M", "Zwei PDFs, eine Rechnung", "2026", "", "eins.eml",
         mailWithPdfs({"Lieferschein.pdf", "Rechnung_2026-17.pdf"})},
        {7, "document", "M", "Zwei Rechnungen", "2026", "", "zwei.eml",
         mailWithPdfs({"Rechnung 1.pdf", "Invoice 2.PDF"})},
        {8, "document", "M", "Ein PDF", "2026", "", "drei.eml", mailWithPdfs({"scan.pdf"})},
        {9, "document", "M", "Kein PDF", "2026", "", "vier.eml", mailWithPdfs({})},
        // A mail that cannot be read goes as a whole too, and the run goes on.
        {10, "document", "M", "Beschädigt", "2026", "", "kaputt.msg", "keine Nachricht"},
    });
    handOver.Options.Method = kAcctMethodDatev;
    handOver.Options.DatevSubFolders = true;
    handOver.UpdateSummary();
    place.ui.answer(mrNo);
    handOver.ExecuteHandOver();

    EXPECT_EQ(filesBelow(out), (QStringList{"Kasse/kasse.pdf", "Rechnungseingang/rechnung.pdf", "Sonstige/alt.pdf",
                                            "ohne Belegtyp/drei.eml.pdf", "ohne Belegtyp/eins.eml.pdf",
                                            "ohne Belegtyp/kaputt.msg", "ohne Belegtyp/vier.eml",
                                            "ohne Belegtyp/zwei.eml"}));
    // The content proves that the invoice was extracted and not the delivery note, as the file
    // name comes from the mail.
    EXPECT_EQ(contentOf(out + QStringLiteral("ohne Belegtyp/eins.eml.pdf")), QByteArray("%PDF-1.4 Rechnung_2026-17.pdf"));
    // A mail passed on as a whole gets a log line but counts as copied. The eight are the
    // documents 1, 2 and 6 to 10 and the archived one.
    EXPECT_EQ(view.log, (QStringList{"Die gesamte E-Mail \"zwei.eml\" wird weitergegeben, PDF konnte nicht automatisch "
                                     "extrahiert werden.",
                                     "Die gesamte E-Mail \"vier.eml\" wird weitergegeben, PDF konnte nicht automatisch "
                                     "extrahiert werden.",
                                     "Die gesamte E-Mail \"kaputt.msg\" wird weitergegeben, PDF konnte nicht automatisch "
                                     "extrahiert werden.",
                                     "8 Dokumente kopiert, 0 Fehler"}));
    // The history names the attachment when only that was handed over, and speaks of the document
    // when the whole mail went.
    EXPECT_EQ(protocol(6), QStringList{"Dateianlage \"Rechnung_2026-17.pdf\" an Steuerberater gegeben"});
    EXPECT_EQ(protocol(7), QStringList{"Dokument an Steuerberater gegeben"});
    EXPECT_EQ(protocol(8), QStringList{"Dateianlage \"scan.pdf\" an Steuerberater gegeben"});
    EXPECT_EQ(protocol(10), QStringList{"Dokument an Steuerberater gegeben"});
    EXPECT_TRUE(marked("document").isEmpty());
}

// Method 3 with both tables: one exchange file per table, listed in the log; the marking takes
// the documents written into them.
TEST_F(HandOverTest, ExchangeFilePerTable)
{
    archive->Connection().ExecSQL(QStringLiteral("DELETE FROM document WHERE docid=3"));
    handOver.Options.Method = kAcctMethodExchange;
    handOver.UpdateSummary();
    // The only dialog of this run is the marking question, since the output folder does not exist
    // yet and no copy fails.
    place.ui.answer(mrYes);
    handOver.ExecuteHandOver();
    const QString active = out + QStringLiteral("Steuerberater (Aktive Dokumente).zeexc");
    const QString archived = out + QStringLiteral("Steuerberater (Archivierte Dokumente).zeexc");
    EXPECT_EQ(filesBelow(out),
              (QStringList{"Steuerberater (Aktive Dokumente).zeexc", "Steuerberater (Archivierte Dokumente).zeexc"}));
    EXPECT_EQ(view.log, (QStringList{"Archiv-Austauschdatei(en) in \"" + out + "\" erstellt.", active, archived}));
    EXPECT_EQ(marked("document"), (QList<int>{1, 2}));
    EXPECT_EQ(marked("docarch"), QList<int>{4});
    // Each package holds the rows of its own table.
    const QString unpacked = place.dir.filePath(QStringLiteral("Entpackt"));
    // The archived package is the one unpacked: document 4 lies there in the folder of its
    // project, with its docid in front of the file name.
    UnzipFiles(archived, unpacked, QStringLiteral("*.*"), true, true, nullptr);
    EXPECT_TRUE(QFileInfo::exists(unpacked + QStringLiteral("/Document/2025/4-alt.pdf")));
}

// Runs that stop before anything is copied.
TEST_F(HandOverTest, StopsBeforeCopying)
{
    // An empty log, dialog or error means that none is expected. folderMade tells whether the
    // output folder exists after the run.
    struct Case {
        const char* label;
        QString destPath;  // "<out>" for the output folder
        bool selectedProjects;
        QString extra;
        bool warningCancelled;
        QString log;
        QString dialog;
        QString error;
        bool folderMade;
    };
    const Case cases[] = {
        {"no output folder", "", false, "", false, "",
         "Bitte zuerst das Ausgabeverzeichnis und weitere Einstellungen festlegen.", "", false},
        {"marked projects asked for but none marked", "<out>", true, "", false, "Es ist kein Projekt markiert", "", "",
         true},
        {"extra filter of two statements", "<out>", false, "1=1; DELETE FROM document", false, "", "",
         "Der zusätzliche Filter muss eine einzelne SQL-Bedingung sein.", false},
        {"not-empty warning cancelled", "<out>", false, "", true, "",
         "Das <a href=\"<out>\">Zielverzeichnis</a> ist nicht leer.", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // New for each case, so that the dialogs and answers of one case do not reach the next.
        test::ScriptedSeams ui;
        // The folder is removed first, so its presence afterwards belongs to this case. It shows
        // that a rejected extra filter stops the run before the folder is made, while missing
        // marked projects stop it only after that.
        QDir(out).removeRecursively();
        if (c.warningCancelled) {
            writeFile(out + QStringLiteral("alt.txt"), "x");
            ui.answer(mrCancel);
        } else if (!c.dialog.isEmpty()) {
            ui.answer(mrOk);
        }
        // QString::replace changes the string it is called on, so it works on a copy and leaves
        // the table as it is.
        handOver.Options.DestPath = QString(c.destPath).replace(QStringLiteral("<out>"), out);
        handOver.Options.SelectedProjects = c.selectedProjects;
        handOver.Options.SQLEx = c.extra;
        // The error text is compared in each case, so a run that should stop quietly but throws is
        // noticed as well.
        EXPECT_EQ(test::errorOf([&] { handOver.ExecuteHandOver(); }), c.error);
        EXPECT_EQ(view.log, c.log.isEmpty() ? QStringList() : QStringList{c.log});
        ASSERT_EQ(ui.dialogs().size(), c.dialog.isEmpty() ? 0u : 1u);
        if (!c.dialog.isEmpty()) {
            EXPECT_EQ(ui.dialogs()[0].text, QString(c.dialog).replace(QStringLiteral("<out>"), out));
        }
        EXPECT_EQ(QFileInfo(out).isDir(), c.folderMade);
        EXPECT_EQ(filesBelow(out), c.warningCancelled ? QStringList{"alt.txt"} : QStringList());
    }
    EXPECT_TRUE(marked("document").isEmpty());
}

// A checked category matches itself only, on every engine: its backslash, "_" and "%" are no
// wildcards or escapes.
class CategoryFilterOnEngine : public ::testing::TestWithParam<test::Engine> {};

TEST_P(CategoryFilterOnEngine, CategoryMatchedExactly)
{
    // Declared before the archive place, so the settings folder is redirected before anything is
    // opened and stays so until the archive is gone.
    QTemporaryDir registry;
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", registry.path()};
    test::ArchivePlace place(GetParam());
    ASSERT_TRUE(place.ready());
    std::unique_ptr<TArchiveDB> archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    archive->AddDocumentField(QStringLiteral("accountant"), QStringLiteral("Steuerberater"), ftDateTime, 0, dbesEdit,
                              QString(), QStringLiteral("(Nobody)"), true);
    // Each special category has a neighbour that a loose match would also find: "_" would take
    // AxB, "%" would take 1000, and a backslash read as an escape would take BuchhaltungKasse.
    const QStringList stored{"Buchhaltung\\Kasse", "BuchhaltungKasse", "A_B", "AxB", "100%", "1000", "Vertrag"};
    for (int i = 0; i < stored.size(); ++i)
        archive->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, doctype, name, category) "
                                                     "VALUES (:parID, 'Datei', 'D', 'Beleg', :parCategory)"),
                                      {i + 1, stored.at(i)});
    RecordingView view;
    TAccountantHandOver handOver{*archive, view};
    handOver.Options.Categories = {QStringLiteral("Buchhaltung\\Kasse"), QStringLiteral("A_B"), QStringLiteral("100%")};
    handOver.Options.CategoryChecked = {true, true, true};
    // Needed for the checked categories to enter the condition at all.
    handOver.Options.AllCategories = false;
    TFDQuery q(&archive->Connection());
    q.Open(QStringLiteral("SELECT docid FROM document ") + handOver.BuildFilterWhere() + QStringLiteral(" ORDER BY docid"));
    QList<int> ids;
    for (q.First(); !q.Eof(); q.Next())
        ids << q.Fields(0).AsInteger();
    // The query is closed before the archive whose connection it uses.
    q.Close();
    EXPECT_EQ(ids, (QList<int>{1, 3, 5}));
    archive->Close();
}

INSTANTIATE_TEST_SUITE_P(Engines, CategoryFilterOnEngine,
                         ::testing::Values(test::Engine::SQLite, test::Engine::MariaDB, test::Engine::Firebird),
                         [](const auto& info) {
                             // GoogleTest builds the test names from this text, so each must be
                             // unique and made of letters, digits or underscores.
                             return info.param == test::Engine::SQLite    ? "SQLite"
                                    : info.param == test::Engine::MariaDB ? "MariaDB"
                                                                          : "Firebird";
                         });

class HandOverWithoutColumn : public HandOverTest {
protected:
    // Makes the inherited SetUp skip the column; documents and options are the same as in the base
    // fixture.
    bool withAccountantColumn() const override { return false; }
};

// Without the column the summary asks for it, a run copies nothing, and the start button offers
// to add it.
TEST_F(HandOverWithoutColumn, SummaryRunAndAddingTheField)
{
    // True tells the caller that the column is missing. With the column present the summary
    // returns false.
    EXPECT_TRUE(handOver.UpdateSummary());
    EXPECT_EQ(view.log, (QStringList{"Das Datenbankfeld \"accountant\" wurde nicht gefunden. Es wird jetzt neu erstellt.",
                                     "Klicken Sie bitte auf \"Starten\".",
                                     "Anschließend ist ein Programm-Neustart erforderlich."}));
    EXPECT_TRUE(view.executeEnabled);
    handOver.ExecuteHandOver();
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("2025")));
    EXPECT_TRUE(filesBelow(out).isEmpty());

    // Cancelling must leave the database as it was, which the check after reopening confirms.
    place.ui.answer(mrCancel);
    handOver.BtnExecuteClick();
    // The document query is run again so that the check for the field sees the columns the table
    // has now.
    reopen();
    EXPECT_FALSE(handOver.HasAccountantField());
    // One dialog in all, so the run above, which copied nothing, did not ask anything either.
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text, "Das Datenbankfeld \"accountant\" wurde nicht gefunden. Es wird jetzt neu "
                                          "erstellt.\nAnschließend ist ein Programm-Neustart erforderlich.");
    EXPECT_EQ(place.ui.dialogs()[0].defaultButton, TMsgDlgBtn::mbCancel);

    // Two answers: one for the question whether to add the field, one for the notice that the
    // program must be restarted.
    place.ui.answer(mrOk);
    place.ui.answer(mrOk);
    handOver.BtnExecuteClick();
    // The start stays disabled after the field was added, since the hand-over is meant to go on
    // only after a restart.
    EXPECT_FALSE(view.executeEnabled);
    // The dialogs add up over the test: one from the cancelled attempt and two from this one, so
    // the restart notice has index 2.
    ASSERT_EQ(place.ui.dialogs().size(), 3u);
    EXPECT_EQ(place.ui.dialogs()[2].text, QStringLiteral("Starten Sie das Programm bitte neu."));
    reopen();
    EXPECT_TRUE(handOver.HasAccountantField());
    const TFieldAttr* field = archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("accountant"));
    // Fatal, because the pointer is used in the lines below.
    ASSERT_NE(field, nullptr);
    // The field gets the same caption and the same editing restriction that the base fixture
    // passes to AddDocumentField.
    EXPECT_EQ(field->GetCaption(), QStringLiteral("Steuerberater"));
    EXPECT_EQ(field->SecureEditableValue(), QStringLiteral("(Nobody)"));
    EXPECT_TRUE(field->ShowInSearchMenu);
}

}  // namespace
}  // namespace zv
