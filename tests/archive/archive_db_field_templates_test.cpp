// Units: archive_db_templates_fields (field-template rows, the file-link check and the layout file
// search).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/query_master.h"
#include "foundation/platform/accounts.h"
#include "foundation/ui_seams.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::Engine;

// Drives a real archive through its public calls and checks the outcome in three places: the
// database rows, the recorded dialogs and progress windows, and the files on disk. Each test
// creates a new archive in an ArchivePlace and opens it before doing anything else. The template
// tests run once per engine, while the layout and link tests use SQLite and the last one Firebird.
// For the link check, rows and files are set up first, then ExecuteQueryDoc loads the result that
// CheckFileLinks walks and, when links are broken, replaces. Expected texts are the full German
// messages, so a changed wording fails here.
const QString kMissing = QStringLiteral("Datensatz %1 konnte in fldtempl nicht erstellt werden.");

// An open new archive on the engine.
class FieldTemplates : public ::testing::TestWithParam<Engine> {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on an open
    // archive.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
    }

    // The number of "fldtempl" rows under the stored name, read past QueryFldTempl.
    int rowsNamed(const QString& storedName)
    {
        // A query of its own leaves the row selected in QueryFldTempl untouched. The name is bound
        // as a parameter, which lets O'Brien through without quoting.
        auto query = archive->CreateFDQuery();
        query->SetSQL(QStringLiteral("SELECT COUNT(*) FROM fldtempl WHERE templatename=:parName"));
        query->ParamByName(QStringLiteral("parName")).SetValue(storedName);
        query->Open();
        return query->Fields(0).AsInteger();
    }

    // The order of these two members matters: archive is built from place and, being declared
    // later, is destroyed before it.
    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

struct NameCase {
    const char* type;
    QString name;
    QString stored;
};

// The kind's prefix is chosen without case and the stored name is cut to 40 characters, so that
// a second call with the same arguments finds the one row again; names are values, never SQL.
TEST_P(FieldTemplates, CreatesTheRowOnceAndFindsItAgain)
{
    // 41 characters long. With the 9 characters of "SearchEx." in front that makes 50, so the cut
    // to 40 drops the last 10 and the stored name ends in "langen.ben".
    const QString longName = QStringLiteral("meier.mit.einem.sehr.langen.benutzernamen");
    // Type as passed, name as passed, name as stored. A type without a prefix of its own, such as
    // OTHER, stores the bare name.
    const NameCase cases[] = {
        {"SEARCHEX", QStringLiteral("meier"), QStringLiteral("SearchEx.meier")},
        {"replace", QStringLiteral("meier"), QStringLiteral("ReplaceValues.meier")},
        {"MailMerge", QStringLiteral("Brief"), QStringLiteral("MailMerge.Brief")},
        {"OTHER", QStringLiteral("O'Brien"), QStringLiteral("O'Brien")},
        {"SEARCHEX", longName, (QStringLiteral("SearchEx.") + longName).left(40)},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const QString type = QString::fromLatin1(c.type);
        // The first call may insert the row. The second passes false and would raise if the
        // shortened, prefixed name were not found again.
        archive->SelectFieldTemplate(type, c.name, true);
        archive->SelectFieldTemplate(type, c.name, false);
        TFDQuery& query = archive->QueryFldTempl();
        EXPECT_EQ(query.FieldByName(QStringLiteral("templatename")).AsString(), c.stored);
        // Only the prefix has a fixed spelling; the type column keeps the caller's, so "replace"
        // stays in lower case beside the name "ReplaceValues.meier".
        EXPECT_EQ(query.FieldByName(QStringLiteral("templatetype")).AsString(), type);
        // Asking for creation again must reuse the row, hence the count of exactly 1 afterwards.
        archive->SelectFieldTemplate(type, c.name, true);
        EXPECT_EQ(rowsNamed(c.stored), 1);
    }
    // The same name under another kind is another row.
    EXPECT_EQ(test::errorOf([&] { archive->SelectFieldTemplate(QStringLiteral("REPLACE"), QStringLiteral("Brief"), false); }),
              kMissing.arg(QStringLiteral("ReplaceValues.Brief")));
}

TEST_P(FieldTemplates, MissingRowWithoutCreateRaisesAndWritesNothing)
{
    EXPECT_EQ(test::errorOf([&] { archive->SelectFieldTemplate(QStringLiteral("SEARCHEX"), QStringLiteral("x"), false); }),
              kMissing.arg(QStringLiteral("SearchEx.x")));
    // The count goes to the table itself, since the error text alone would not show whether a row
    // had been left behind.
    EXPECT_EQ(rowsNamed(QStringLiteral("SearchEx.x")), 0);
}

// Clearing keeps the name, the kind and the template-only columns and empties every other field.
TEST_P(FieldTemplates, ClearKeepsTheTemplateColumns)
{
    archive->SelectFieldTemplate(QStringLiteral("REPLACE"), QStringLiteral("meier"), true);
    // The reference is taken once and used to the end, also after the second SelectFieldTemplate,
    // so it relies on the archive keeping the same query object.
    TFDQuery& query = archive->QueryFldTempl();
    const char* kept[] = {"showdlg", "secvisible", "mcbeforeappend", "mcafterappend", "mcbeforepost", "mcafterpost"};
    const char* cleared[] = {"project", "name", "category", "notes"};
    query.Edit();
    for (const char* column : kept)
        query.FieldByName(QString::fromLatin1(column)).SetValue(QStringLiteral("1"));
    for (const char* column : cleared)
        query.FieldByName(QString::fromLatin1(column)).SetValue(QStringLiteral("Wert"));
    query.Post();

    // ClearFieldTemplate changes fields of the current row, so the caller puts the query into edit
    // mode before it and posts after it.
    query.Edit();
    archive->ClearFieldTemplate();
    query.Post();
    // Selecting the row again makes the checks below read what was stored rather than what is left
    // in the edit buffer. Passing false also proves that the name survived the clearing.
    archive->SelectFieldTemplate(QStringLiteral("REPLACE"), QStringLiteral("meier"), false);
    for (const char* column : kept)
        EXPECT_EQ(query.FieldByName(QString::fromLatin1(column)).AsString(), QStringLiteral("1")) << column;
    for (const char* column : cleared)
        EXPECT_TRUE(query.FieldByName(QString::fromLatin1(column)).IsNull()) << column;
    EXPECT_EQ(query.FieldByName(QStringLiteral("templatename")).AsString(), QStringLiteral("ReplaceValues.meier"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("templatetype")).AsString(), QStringLiteral("REPLACE"));
}

// Runs each FieldTemplates test four times, once per engine. The lambda turns the engine's name
// into the test's suffix, which GoogleTest requires to be unique and free of characters such as
// spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Engines, FieldTemplates,
                         ::testing::Values(Engine::SQLite, Engine::SQLiteEncrypted, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- layout file

void touch(const QString& fileName)
{
    // QFile::open creates a file but no folders, so the path has to exist first. The ASSERT below
    // only leaves this helper; the calling test goes on after a failure.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
}

// The eight candidates in order: each case makes the files of all later candidates too, so the
// expected one must win over every one after it.
TEST(ArchiveLayoutFile, FirstExistingCandidateWins)
{
    test::ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    const QString own = place.dir.filePath(QStringLiteral("eigen/Panel.lay"));
    const QString optionFile = place.dir.filePath(QStringLiteral("option/Option.lay"));
    // completeBaseName drops only the last suffix, so an archive "a.b.c" would look for "a.b.lay".
    const QString beside = QFileInfo(place.fileName).absolutePath() + u'/' +
                           QFileInfo(place.fileName).completeBaseName() + QStringLiteral(".lay");
    // Seven of the eight candidates; the last one, default.lay, is checked after the loop. The
    // third entry takes only the file name from the option and looks for it in the layout folder,
    // which is why it is Option.lay again.
    const QString candidates[] = {
        own,
        optionFile,
        place.layoutFile(QStringLiteral("Option.lay")),
        beside,
        place.layoutFile(QFileInfo(place.fileName).completeBaseName() + QStringLiteral(".lay")),
        place.layoutFile(QStringLiteral("Layout_DEU.lay")),
        place.layoutFile(QStringLiteral("Layout.lay")),
    };
    // Both settings stay in place for the whole test. What changes from pass to pass is only which
    // files exist.
    place.config.LayoutFile = own;
    archive->WriteOption(QStringLiteral("LayoutFile"), optionFile);
    for (const QString& candidate : candidates)
        touch(candidate);
    // Each pass removes the winner, so the next search has to look at the disk again and move on
    // by one. After the first pass own is gone and optionFile must win, although the configuration
    // still names own.
    for (const QString& expected : candidates) {
        archive->SearchLayoutFile();
        EXPECT_EQ(archive->LayoutFileName(), expected);
        QFile::remove(expected);
    }
    // With all seven files gone the search falls back to default.lay in the program folder. The
    // test creates no such file, so only the name is compared.
    archive->SearchLayoutFile();
    EXPECT_EQ(archive->LayoutFileName(), ProcessIdentity().ProgramPath + QStringLiteral("default.lay"));
}

// The automatic marker names no file, even when a file of that name exists.
TEST(ArchiveLayoutFile, AutomaticMarkerIsNoFileName)
{
    test::ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    place.config.LayoutFile = QStringLiteral("[automatisch]");
    // A relative name is resolved against the working directory, so a search that took the marker
    // for a file name would find this file and return it instead of Layout.lay.
    touch(QDir::current().filePath(place.config.LayoutFile));
    touch(place.layoutFile(QStringLiteral("Layout.lay")));
    archive->SearchLayoutFile();
    QFile::remove(QDir::current().filePath(place.config.LayoutFile));
    EXPECT_EQ(archive->LayoutFileName(), place.layoutFile(QStringLiteral("Layout.lay")));
}

// ---------------------------------------------------------------- file-link check

enum class Link { Present, Missing, Temporary };

// One stored file: version 0 becomes a row in document, any other number a row in docvers under
// the same docid.
struct LinkRow {
    int docID;
    int version;  // 0: the document's own file
    Link link;
};

// Rows to load and what the check must make of them: its return value, the warnings in the order
// they appear, the complete closing report and the sorted ids of the result afterwards.
struct LinkCase {
    const char* name;
    std::vector<LinkRow> rows;
    bool allValid;
    QStringList warnings;  // the temporary-folder warnings: the files' names below the folder
    QString report;
    QList<int> shown;
};

// An open SQLite archive whose result holds the rows of the case, file documents whose files
// exist, are missing or lie in the user's temporary folder.
class FileLinkCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        place.ui.allowUnscripted();
    }

    // Each case's files in a folder of their own, so that no file of an earlier case is found.
    QString fileFor(const LinkRow& row)
    {
        // Document 2, version 1 in the second case gives "case2/2_1.txt". For a missing link the
        // path is returned and stored in the same way, but neither file nor folder is created.
        const QString name = QStringLiteral("%1_%2.txt").arg(row.docID).arg(row.version);
        const QString folder = QStringLiteral("case%1/").arg(caseNo);
        const QString fileName = row.link == Link::Temporary ? QDir(QDir::tempPath()).filePath(folder + name)
                                                             : place.dir.filePath(folder + name);
        if (row.link != Link::Missing) {
            QDir().mkpath(QFileInfo(fileName).absolutePath());
            QFile file(fileName);
            // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
            // void.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("Inhalt");
        }
        return fileName;
    }

    void load(const std::vector<LinkRow>& rows)
    {
        for (const LinkRow& row : rows) {
            const QString fileName = fileFor(row);
            if (row.version == 0)
                exec(QStringLiteral("INSERT INTO document (docid, applname, doctype, name, filename) "
                                    "VALUES (:parID, 'Text', 'D', 'n', :parFile)"),
                     {row.docID, fileName});
            else
                exec(QStringLiteral("INSERT INTO docvers (docid, docvers, filename) VALUES (:parID, :parVers, :parFile)"),
                     {row.docID, row.version, fileName});
        }
        // This result is what CheckFileLinks walks, so it is opened after the inserts.
        archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document ORDER BY docid"), semOpen);
    }

    // Walks the current result and leaves it at its end. The ids are sorted because the order of
    // the result after a check is not part of the expectation.
    QList<int> shownDocIDs()
    {
        QList<int> ids;
        TFDQueryDocument& query = archive->QueryDoc();
        for (query.First(); !query.Eof(); query.Next())
            ids << query.FieldByName(QStringLiteral("docid")).AsInteger();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    void exec(const QString& sql, const QVariantList& values) { archive->Connection().ExecSQL(sql, values); }

    // Declared first, so it is constructed before place and archive and destroyed after both.
    test::RestoreInstallPoints points{"WorkFolder"};
    test::ArchivePlace place{Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    // Part of the folder name in fileFor, so it has to be raised before load.
    // CancelReportsTheRowsChecked leaves it at 0.
    int caseNo = 0;
};

const QString kAffected = QStringLiteral("\n\nDie betroffenen Dokumente werden jetzt in die Tabelle geladen.");

// Each document's link and each of its versions' files are checked; bad versions count per
// version row; files in the temporary folder are warned of but valid; the broken documents
// become the result.
TEST_F(FileLinkCheck, ReportsAndShowsTheBrokenLinks)
{
    // In the second case document 2 lacks its own file, so its missing version is not counted and
    // the version line says 0. In the third, versions 1 and 3 of document 1 are missing: the
    // report says 2, yet only document 1 is shown. In the last, the warnings follow the walk,
    // document 1's own file before the version of document 2.
    const LinkCase cases[] = {
        {"all good",
         {{1, 0, Link::Present}, {1, 1, Link::Present}, {2, 0, Link::Present}},
         true,
         {},
         QStringLiteral("2 Dokumentdatensätze überprüft\nOk, keine ungültigen Verknüpfungen gefunden."),
         {1, 2}},
        {"missing file (its versions unchecked)",
         {{1, 0, Link::Present}, {2, 0, Link::Missing}, {2, 1, Link::Missing}, {3, 0, Link::Missing}},
         false,
         {},
         QStringLiteral("3 Dokumentdatensätze überprüft\n2 fehlerhafte Dateiverknüpfung(en)\n"
                        "0 Dokumente enthalten Versionen mit ungültiger Datei.") + kAffected,
         {2, 3}},
        {"missing versions",
         {{1, 0, Link::Present}, {1, 1, Link::Missing}, {1, 2, Link::Present}, {1, 3, Link::Missing},
          {2, 0, Link::Present}, {2, 1, Link::Present}},
         false,
         {},
         QStringLiteral("2 Dokumentdatensätze überprüft\n0 fehlerhafte Dateiverknüpfung(en)\n"
                        "2 Dokumente enthalten Versionen mit ungültiger Datei.") + kAffected +
             QStringLiteral("\n\nBeachten Sie bitte, dass 2 Dokumente nur ungültige Versionen beinhalten. Löschen "
                            "Sie also nicht einfach die betroffenen Datensätze!"),
         {1}},
        {"files in the temporary folder",
         {{1, 0, Link::Temporary}, {2, 0, Link::Present}, {2, 1, Link::Temporary}},
         true,
         {QStringLiteral("1_0.txt"), QStringLiteral("2_1.txt")},
         QStringLiteral("2 Dokumentdatensätze überprüft\nOk, keine ungültigen Verknüpfungen gefunden."),
         {1, 2}},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++caseNo;
        // docvers refers to documents by docid, so its rows go first.
        exec(QStringLiteral("DELETE FROM docvers"), {});
        exec(QStringLiteral("DELETE FROM document"), {});
        load(c.rows);
        // The dialog and progress records grow over all cases. The counts taken here mark where
        // the current case's entries begin.
        const size_t dialogsBefore = place.ui.dialogs().size();
        const size_t progressBefore = place.ui.progressWindows().size();

        EXPECT_EQ(archive->CheckFileLinks(), c.allValid);

        const std::vector<TaskDialogRequest> dialogs(place.ui.dialogs().begin() + dialogsBefore,
                                                     place.ui.dialogs().end());
        // One dialog per warning plus the closing report. It is an ASSERT because the loop below
        // indexes by warning and back() needs an entry.
        ASSERT_EQ(dialogs.size(), static_cast<size_t>(c.warnings.size()) + 1);
        for (qsizetype i = 0; i < c.warnings.size(); ++i)
            EXPECT_EQ(dialogs[i].text, QStringLiteral("Datei \"%1\" befindet sich im temporären Verzeichnis!")
                                           .arg(QDir(QDir::tempPath()).filePath(QStringLiteral("case%1/").arg(caseNo) + c.warnings[i])));
        const TaskDialogRequest& report = dialogs.back();
        EXPECT_EQ(report.text, c.report);
        EXPECT_EQ(report.type, c.allValid ? TMsgDlgType::mtInformation : TMsgDlgType::mtWarning);
        EXPECT_EQ(report.helpContext, 506);
        EXPECT_TRUE(report.buttons.contains(TMsgDlgBtn::mbHelp));
        // With valid links the loaded result stays as it was; otherwise it now holds only the
        // broken documents.
        EXPECT_EQ(shownDocIDs(), c.shown);

        ASSERT_EQ(place.ui.progressWindows().size(), progressBefore + 1);
        const test::ProgressRecord& progress = *place.ui.progressWindows().back();
        EXPECT_EQ(progress.captions.value(0), QStringLiteral("Dateiverknüpfungen werden geprüft..."));
        // Progress counts documents, not files: the third case has six rows but a maximum of 2.
        const int documents = static_cast<int>(std::count_if(c.rows.begin(), c.rows.end(),
                                                             [](const LinkRow& r) { return r.version == 0; }));
        EXPECT_EQ(progress.maximum, documents);
        // A single arg call fills both places, giving "2 von 2". value() yields an empty string
        // for an empty list, so a missing label fails the comparison instead of reading out of
        // range.
        EXPECT_EQ(progress.topLabels.value(progress.topLabels.size() - 1),
                  QStringLiteral("%1 von %1").arg(documents));
    }
}

// Cancel ends the walk after the current row and reports what was checked so far.
TEST_F(FileLinkCheck, CancelReportsTheRowsChecked)
{
    load({{1, 0, Link::Missing}, {2, 0, Link::Missing}, {3, 0, Link::Missing}});
    // The first row is still checked and counted although the cancel comes with it. Documents 2
    // and 3 are broken too, but must appear neither in the count nor in the result.
    place.ui.cancelProgressAtCheck(1);
    EXPECT_FALSE(archive->CheckFileLinks());
    ASSERT_FALSE(place.ui.dialogs().empty());
    EXPECT_TRUE(place.ui.dialogs().back().text.startsWith(
        QStringLiteral("1 Dokumentdatensätze überprüft\n1 fehlerhafte Dateiverknüpfung(en)\n")));
    EXPECT_EQ(shownDocIDs(), QList<int>{1});
}


// A result cut at the fetch limit is checked as loaded, after a warning; more broken documents
// than Firebird takes in one IN list are still searched and shown.
TEST(FileLinkCheckFirebird, ManyBrokenLinksCutAtTheFetchLimit)
{
    test::ArchivePlace place(Engine::Firebird);
    ASSERT_TRUE(place.ready());
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    place.ui.allowUnscripted();
    // 100 keys more than one IN list takes. The loop below inserts 50 documents more than this, so
    // that the fetch limit really cuts the result.
    const int loaded = kFirebirdMaxInListKeys + 100;
    TFDConnection& connection = archive->Connection();
    // One transaction around all inserts spares a commit per row.
    connection.StartTransaction();
    // Every second docid, so that the ids form no range.
    for (int id = 2; id <= 2 * (loaded + 50); id += 2)
        connection.ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, doctype, name, filename) "
                                          "VALUES (:parID, 'Text', 'D', 'n', :parFile)"),
                           {id, place.dir.filePath(QStringLiteral("fehlt/%1.txt").arg(id))});
    connection.Commit();
    // The limit has to be set before the query that it is meant to cut.
    place.config.DocMaxRecords = loaded;
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document ORDER BY docid"), semOpen);

    EXPECT_FALSE(archive->CheckFileLinks());

    const std::vector<TaskDialogRequest>& dialogs = place.ui.dialogs();
    // Exactly two dialogs, the limit warning first and the report last.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(dialogs.front().text.startsWith(QStringLiteral("Die maximal zu ladende Datensatzanzahl wurde erreicht.")));
    EXPECT_TRUE(dialogs.back().text.startsWith(QStringLiteral("%1 Dokumentdatensätze überprüft\n%1 fehlerhafte "
                                                              "Dateiverknüpfung(en)\n").arg(loaded)));
    // The ids do not fit into one list, so the search must join several with OR. The record count
    // below shows that no document was lost between the lists.
    EXPECT_TRUE(archive->QueryDoc().SQL().contains(QStringLiteral(" OR docid IN (")));
    EXPECT_EQ(archive->QueryDoc().RecordCount(), loaded);
}

}  // namespace
}  // namespace zv
