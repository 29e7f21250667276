/*
 * Runs TChangeDocPath, which replaces the leading part of stored document and version names and
 * can copy or move the files along, against an SQLite archive and files on disk. SetUp builds the
 * archive, and reset() puts it back between the cases of a table. The answers to the dialogs are
 * queued in place.ui before Execute, in the order the questions come. Afterwards the tests compare
 * stored names, history entries, files and dialog texts. Others cover the input checks, the login,
 * the saved settings and the form itself.
 */
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include "admin/change_doc_path.h"
#include "admin/form_change_doc_path.h"
#include "foundation/form_environment.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/folder_dialog.h"
#include "foundation/ui/form_settings.h"
#include "archive/archive_db.h"
#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"
#include "tests/admin/admin_support.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

// An open SQLite archive with three documents below the place's folder: 1 "alt/a/eins.pdf" with
// the version "alt/a/eins_v1.pdf", 2 "alt/zwei.pdf" and 3 "sonst/drei.pdf", every file present.
class ChangeDocPath : public ::testing::Test {
public:
    // The archive has to exist and be open before rows can be added, and root has to be set before
    // the first addDocument, which builds both the file and its stored name from it.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        place.keepProgramFoldersInside();
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        // The closing "/" lets the helpers append a relative name directly and cut it off again by
        // the length of root.
        root = place.dir.path() + u'/';
        addDocument(1, QStringLiteral("alt/a/eins.pdf"));
        addDocument(2, QStringLiteral("alt/zwei.pdf"));
        addDocument(3, QStringLiteral("sonst/drei.pdf"));
        addVersion(1, 1, QStringLiteral("alt/a/eins_v1.pdf"));
        // Comes last, so that the opened result holds the rows inserted above.
        search();
    }

    // Writes the row by SQL, past the archive's document query, with the full name root + file.
    // After rows have been replaced, search() opens that query anew.
    void addDocument(int docID, const QString& file)
    {
        touch(file);
        archive->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, doctype, name, filename) "
                                                     "VALUES (:parID, 'Datei', 'D', 'Beleg', :parFile)"),
                                      {docID, root + file});
    }
    void addVersion(int docID, int version, const QString& file)
    {
        touch(file);
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO docvers (docid, docvers, filename) VALUES (:parID, :parVers, :parFile)"),
            {docID, version, root + file});
    }
    void touch(const QString& file)
    {
        // Opening a file for writing does not create its folders, so they are made first. A file
        // that is already there is truncated and gets the same four bytes.
        QDir().mkpath(QFileInfo(root + file).absolutePath());
        QFile f(root + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF");
    }
    void search() { archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document ORDER BY docid"), semOpen); }

    // The stored names below the place's folder, as "docid=name" and "docid/version=name".
    QStringList storedNames()
    {
        QStringList names;
        TFDQuery q(&archive->Connection());
        // Documents come first and versions after them, so with three documents the version's
        // entry is at index 3. The prefix is cut by length without being compared: with root
        // "/tmp/x/", the name "/tmp/x/alt/zwei.pdf" of document 2 gives "2=alt/zwei.pdf".
        for (q.Open(QStringLiteral("SELECT docid, filename FROM document ORDER BY docid")); !q.Eof(); q.Next())
            names << q.Fields(0).AsString() + u'=' + q.Fields(1).AsString().mid(root.size());
        q.Close();
        for (q.Open(QStringLiteral("SELECT docid, docvers, filename FROM docvers ORDER BY docid, docvers")); !q.Eof();
             q.Next())
            names << q.Fields(0).AsString() + u'/' + q.Fields(1).AsString() + u'=' + q.Fields(2).AsString().mid(root.size());
        return names;
    }
    QStringList protocols()
    {
        QStringList lines;
        TFDQuery q(&archive->Connection());
        // Entries of one run can share a createdate, so rowid settles their order. Putting
        // "<root>/" in place of root keeps the expected texts free of the temporary folder's name;
        // the slash is there because root ends in one.
        for (q.Open(QStringLiteral("SELECT protocol FROM history ORDER BY createdate, rowid")); !q.Eof(); q.Next())
            lines << q.Fields(0).AsString().replace(root, QStringLiteral("<root>/"));
        return lines;
    }
    // The texts of the rename entries, the line break between the two names as "|".
    QStringList renameEntries()
    {
        QStringList lines;
        TFDQuery q(&archive->Connection());
        // The filter on the entry type leaves out the entry that heads each run, so the list holds
        // renames only.
        for (q.Open(QStringLiteral("SELECT protocol FROM history WHERE prtcltype = %1 ORDER BY createdate, rowid")
                        .arg(int(jtRenamedFrom)));
             !q.Eof(); q.Next())
            lines << q.Fields(0).AsString().replace(root, QStringLiteral("<root>/")).replace(QStringLiteral("\r\n"), QStringLiteral("|"));
        return lines;
    }
    // The archive and files as SetUp leaves them.
    void reset()
    {
        // Deleting works even while a test's trigger still exists, since those triggers fire on
        // updates only.
        archive->Connection().ExecSQL(QStringLiteral("DELETE FROM document"));
        archive->Connection().ExecSQL(QStringLiteral("DELETE FROM docvers"));
        // An empty history lets a test take the first entry as the one its own run wrote.
        archive->Connection().ExecSQL(QStringLiteral("DELETE FROM history"));
        // Left in place, the trigger would refuse updates in the next case and make the next
        // CREATE TRIGGER of that name fail. IF EXISTS covers the cases that created none.
        archive->Connection().ExecSQL(QStringLiteral("DROP TRIGGER IF EXISTS stop"));
        // Files left under "neu" would change the next result, because a copy does not overwrite a
        // file that is already there. The folders have to go before the addDocument calls below
        // create their files anew.
        QDir(root + "alt").removeRecursively();
        QDir(root + "neu").removeRecursively();
        QDir(root + "sonst").removeRecursively();
        place.config.DeleteOrphanedFolder = false;
        addDocument(1, QStringLiteral("alt/a/eins.pdf"));
        addDocument(2, QStringLiteral("alt/zwei.pdf"));
        addDocument(3, QStringLiteral("sonst/drei.pdf"));
        addVersion(1, 1, QStringLiteral("alt/a/eins_v1.pdf"));
    }

    // The order of these members matters: archive is made from place, and since members are
    // destroyed in reverse, it is gone before place is. A new set is built for each test.
    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    test::RecordingAdminMainWindow window;
    QString root;
};

// What storedNames() returns as long as nothing has been renamed.
const QStringList kUnchanged{"1=alt/a/eins.pdf", "2=alt/zwei.pdf", "3=sonst/drei.pdf", "1/1=alt/a/eins_v1.pdf"};

// Builds the start of the closing message. A version counts among the changed records and copied
// files but not among the records gone through: summary(3, 3, 3, 0) stands for three documents
// passed, of which two were renamed together with one version. The tests compare with startsWith,
// so more text may follow.
QString summary(int executed, int changed, int copied, int failed)
{
    return QStringLiteral("Änderung der Verzeichnisse abgeschlossen. %1 Datensätze durchlaufen, davon wurden:\n"
                          "  %2 Datensätze geändert und\n  %3 Dateien kopiert.\n  %4 Dateien konnten nicht kopiert werden.")
        .arg(executed)
        .arg(changed)
        .arg(copied)
        .arg(failed);
}

// Takes one table of runs through the same steps: reset, prepare, search, queue the answers,
// execute, compare. The answers of a case have to match the questions exactly, since the number of
// dialogs is checked too.
TEST_F(ChangeDocPath, EdgeCases)
{
    struct Case {
        const char* name;
        const char* oldPath;
        const char* newPath;
        int operation;
        std::vector<int> answers;            // every question in order (the summary's OK added)
        QStringList expected;                // stored names afterwards
        QString summaryText;
        // Runs after reset() and before search(), so it can change files and settings for its case
        // alone.
        std::function<void(ChangeDocPath&)> prepare = {};
        std::function<void(ChangeDocPath&)> check = {};
    };
    // Document 3 lies below "sonst/" and matches none of the old paths, so it is gone through
    // without a question. That is why the full runs count three records although at most two
    // documents change.
    const std::vector<Case> cases = {
        {"All at the first question changes every later document and version",
         "alt/", "neu/", dfoCopy, {mrAll},
         {"1=neu/a/eins.pdf", "2=neu/zwei.pdf", "3=sonst/drei.pdf", "1/1=neu/a/eins_v1.pdf"}, summary(3, 3, 3, 0),
         {}, [](ChangeDocPath& t) {
             // The version's file is copied along with its document, and the originals stay.
             EXPECT_TRUE(QFileInfo::exists(t.root + "neu/a/eins_v1.pdf"));
             EXPECT_TRUE(QFileInfo::exists(t.root + "alt/a/eins.pdf"));
             // Three records change but only two entries are expected: the version's new name is
             // not recorded as a rename of its own.
             EXPECT_EQ(t.renameEntries(), (QStringList{"<root>/alt/a/eins.pdf|<root>/neu/a/eins.pdf",
                                                       "<root>/alt/zwei.pdf|<root>/neu/zwei.pdf"}));
         }},
        {"Cancel at the first question changes nothing", "alt/", "neu/", dfoCopy, {mrCancel}, kUnchanged,
         summary(1, 0, 0, 0)},
        {"Yes for the document and No for its version", "alt/", "neu/", dfoMove, {mrYes, mrNo, mrYes},
         {"1=neu/a/eins.pdf", "2=neu/zwei.pdf", "3=sonst/drei.pdf", "1/1=alt/a/eins_v1.pdf"}, summary(3, 2, 2, 0),
         {}, [](ChangeDocPath& t) {
             // The three answers go to document 1, its version and document 2. Refusing the
             // version leaves its name as it was although its document has moved.
             EXPECT_FALSE(QFileInfo::exists(t.root + "alt/a/eins.pdf"));
             EXPECT_TRUE(QFileInfo::exists(t.root + "neu/a/eins.pdf"));
         }},
        {"without copying a document whose new file is missing is skipped with its versions", "alt/", "neu/",
         dfoNoCopy, {mrYes, mrNo}, {"1=neu/a/eins.pdf", "2=alt/zwei.pdf", "3=sonst/drei.pdf", "1/1=alt/a/eins_v1.pdf"},
         summary(3, 1, 0, 0), [](ChangeDocPath& t) { t.touch("neu/a/eins.pdf"); }},
        {"a missing old file leaves its record and counts as not copied", "alt/", "neu/", dfoCopy, {mrAll},
         {"1=neu/a/eins.pdf", "2=alt/zwei.pdf", "3=sonst/drei.pdf", "1/1=neu/a/eins_v1.pdf"}, summary(3, 2, 2, 1),
         [](ChangeDocPath& t) { QFile::remove(t.root + "alt/zwei.pdf"); },
         [](ChangeDocPath& t) {
             // Document 2 is the failure here; document 1 and its version still go through, which
             // gives two changed, two copied and one failed. The single arg() fills both places
             // marked %1.
             const QStringList log = t.place.ui.errorLogLines();
             ASSERT_FALSE(log.isEmpty());
             EXPECT_EQ(log.last(), QStringLiteral("\"%1alt/zwei.pdf\" konnte nicht nach \"%1neu/zwei.pdf\" kopiert werden.")
                                       .arg(t.root));
             EXPECT_EQ(t.renameEntries(), QStringList{"<root>/alt/a/eins.pdf|<root>/neu/a/eins.pdf"});
         }},
        {"a copy onto a file already under the new name leaves that file and counts as not copied", "alt/", "neu/",
         dfoCopy, {mrAll}, {"1=neu/a/eins.pdf", "2=alt/zwei.pdf", "3=sonst/drei.pdf", "1/1=neu/a/eins_v1.pdf"},
         summary(3, 2, 2, 1),
         [](ChangeDocPath& t) {
             // This file is written by hand instead of with touch(), because its different bytes
             // show afterwards that the copy did not overwrite it.
             QDir().mkpath(t.root + "neu");
             QFile other(t.root + "neu/zwei.pdf");
             ASSERT_TRUE(other.open(QIODevice::WriteOnly));
             other.write("anderes");
         },
         [](ChangeDocPath& t) {
             EXPECT_EQ(test::bytesOf(t.root + "neu/zwei.pdf"), QByteArray("anderes"));
             EXPECT_TRUE(QFileInfo::exists(t.root + "alt/zwei.pdf"));
             const QStringList log = t.place.ui.errorLogLines();
             ASSERT_FALSE(log.isEmpty());
             EXPECT_EQ(log.last(), QStringLiteral("\"%1alt/zwei.pdf\" konnte nicht nach \"%1neu/zwei.pdf\" kopiert werden.")
                                       .arg(t.root));
         }},
        {"a moved file leaves a folder of leftovers behind only when asked to remove it", "alt/a/", "neu/", dfoMove,
         {mrAll}, {"1=neu/eins.pdf", "2=alt/zwei.pdf", "3=sonst/drei.pdf", "1/1=neu/eins_v1.pdf"},
         summary(3, 2, 2, 0),
         [](ChangeDocPath& t) {
             // A folder that holds nothing but thumbs.db counts as left over and is removed with
             // it once both PDF files have moved out.
             t.touch("alt/a/thumbs.db");
             t.place.config.DeleteOrphanedFolder = true;
         },
         [](ChangeDocPath& t) {
             // Removal stops at "alt/a": its parent still holds the file of document 2.
             EXPECT_FALSE(QFileInfo::exists(t.root + "alt/a"));
             EXPECT_TRUE(QFileInfo::exists(t.root + "alt/zwei.pdf"));
         }},
        {"a moved file's folder that holds another file stays", "alt/a/", "neu/", dfoMove, {mrAll},
         {"1=neu/eins.pdf", "2=alt/zwei.pdf", "3=sonst/drei.pdf", "1/1=neu/eins_v1.pdf"}, summary(3, 2, 2, 0),
         [](ChangeDocPath& t) {
             t.touch("alt/a/thumbs.db");
             // This one file makes the difference to the case before: with it the folder is no
             // longer left over and has to stay, even with the setting on.
             t.touch("alt/a/notiz.txt");
             t.place.config.DeleteOrphanedFolder = true;
         },
         [](ChangeDocPath& t) { EXPECT_TRUE(QFileInfo::exists(t.root + "alt/a/notiz.txt")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same archive and files.
        place.ui.allowUnscripted(false);
        // Has to come before prepare, since it would undo what prepare sets up.
        reset();
        if (c.prepare)
            c.prepare(*this);
        // Opens the query again, because reset() has replaced the rows it was opened on.
        search();

        // The list of dialogs grows across all cases, so only the difference belongs to this one.
        const size_t dialogsBefore = place.ui.dialogs().size();
        for (const int answer : c.answers)
            place.ui.answer(answer);
        // The closing message is a dialog as well and takes the last answer, also after a
        // cancelled run.
        place.ui.answer(mrOk);
        TChangeDocPath run(*archive);
        run.FCaption = QStringLiteral("Verzeichnisse ändern : Dokumente");
        run.FOldPath = root + QString::fromUtf8(c.oldPath);
        run.FNewPath = root + QString::fromUtf8(c.newPath);
        run.FFileOperation = c.operation;
        // Set to true so that the check after Execute can tell whether the run leaves this shared
        // setting as it found it.
        place.config.generalDefaultForExistingFile = true;
        run.Execute();
        EXPECT_TRUE(place.config.generalDefaultForExistingFile);
        EXPECT_EQ(storedNames(), c.expected);
        // One dialog per answer and one for the closing message: {mrYes, mrNo, mrYes} makes four,
        // {mrAll} makes two. A question too many or too few shows up here.
        ASSERT_EQ(place.ui.dialogs().size(), dialogsBefore + c.answers.size() + 1);
        EXPECT_TRUE(place.ui.dialogs().back().text.startsWith(c.summaryText)) << place.ui.dialogs().back().text.toStdString();
        const QStringList lines = protocols();
        ASSERT_FALSE(lines.isEmpty());
        // The run's own entry, made of the caption and both paths, comes before any rename entry.
        EXPECT_EQ(lines.first(), QStringLiteral("Verzeichnisse ändern : Dokumente: von \"<root>/%1\" nach \"<root>/%2\"")
                                     .arg(QString::fromUtf8(c.oldPath), QString::fromUtf8(c.newPath)));
        if (c.check)
            c.check(*this);
    }
}

TEST_F(ChangeDocPath, TheQuestionsNameBothFileNames)
{
    // The three refusals are for document 1, its version and document 2. Saying No to a document
    // does not spare the question about its version.
    place.ui.answer(mrNo);
    place.ui.answer(mrNo);
    place.ui.answer(mrNo);
    place.ui.answer(mrOk);
    TChangeDocPath run(*archive);
    run.FOldPath = root + "alt/";
    run.FNewPath = root + "neu/";
    run.FFileOperation = dfoCopy;
    run.Execute();
    const auto& dialogs = place.ui.dialogs();
    ASSERT_EQ(dialogs.size(), 4u);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("Dokument"));
    EXPECT_EQ(dialogs[0].text, QStringLiteral("\"%1alt/a/eins.pdf\"\n umbenennen in \n\"%1neu/a/eins.pdf\"?").arg(root));
    EXPECT_EQ(dialogs[0].helpContext, 5401);
    EXPECT_EQ(dialogs[1].title, QStringLiteral("Version"));
    EXPECT_TRUE(dialogs[1].text.startsWith(QStringLiteral("Dokumentversion \"%1alt/a/eins_v1.pdf\"").arg(root)));
    EXPECT_EQ(storedNames(), kUnchanged);
    // Document 3 is counted although it raised no question, and refused documents count as gone
    // through too.
    EXPECT_EQ(run.FRecExecuted, 3);
}

// A trailing "/" on one side only brings the warning; only Yes goes on, and the new text is then
// put in front of the rest of each name as it stands.
TEST_F(ChangeDocPath, TheTrailingSeparatorWarning)
{
    // Compared by difference, so entries that were already in the history do not matter.
    const int protocolsBefore = protocols().size();
    TChangeDocPath run(*archive);
    run.FOldPath = root + "alt/";
    run.FNewPath = root + "neu";
    run.FFileOperation = dfoNoCopy;
    // Refusing the warning ends the run before anything is written: there is no closing message
    // and no history entry.
    place.ui.answer(mrNo);
    run.Execute();
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text,
              QStringLiteral("Warnung(en):\n- Eine Pfadangabe endet mit \"/\", die andere nicht.\n\n"
                             "Möchten Sie trotzdem fortfahren?"));
    EXPECT_EQ(place.ui.dialogs()[0].helpContext, 5400);
    EXPECT_EQ(protocols().size(), protocolsBefore);

    // Taking "alt/" from "alt/a/eins.pdf" leaves "a/eins.pdf", and "neu" put in front without a
    // separator gives "neua/eins.pdf". The file has to be there already, because a run without
    // copying skips a document whose new file is missing.
    touch("neua/eins.pdf");
    // The first Yes accepts the warning, the second renames document 1, and the last answer closes
    // the final message.
    place.ui.answer(mrYes);
    place.ui.answer(mrYes);
    place.ui.answer(mrNo);
    place.ui.answer(mrOk);
    run.Execute();
    EXPECT_EQ(storedNames().first(), QStringLiteral("1=neua/eins.pdf"));
}

TEST_F(ChangeDocPath, InputChecks)
{
    TChangeDocPath run(*archive);
    // The two texts have to differ and must not be empty. Case counts as a difference, so a change
    // from "/a/" to "/A/" is allowed.
    EXPECT_FALSE(TChangeDocPath::ExecuteEnabled(QStringLiteral("/a/"), QStringLiteral("/a/")));
    EXPECT_FALSE(TChangeDocPath::ExecuteEnabled(QString(), QStringLiteral("/a/")));
    EXPECT_TRUE(TChangeDocPath::ExecuteEnabled(QStringLiteral("/a/"), QStringLiteral("/A/")));

    run.FNewPath = root + "neu/";
    // The old path is still empty at this point. The error is caught by hand because its message
    // is compared, not just its type.
    try {
        run.CheckInput();
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"Bestehender Pfadeintrag\" ist leer"));
    }

    run.FOldPath = root + "alt/";
    // Unlike the empty path, the "|" raises no error but a warning the user can override, so No
    // makes CheckInput return false.
    run.FNewPath = root + "a|t/";
    place.ui.answer(mrNo);
    EXPECT_FALSE(run.CheckInput());
    EXPECT_TRUE(place.ui.dialogs().back().text.contains(QStringLiteral("- Ungültiges Zeichen in \"Ändern in\".")));

    // Copying into the same folder under another spelling copies nothing.
    run.FNewPath = root + "alt/../alt/";
    run.FFileOperation = dfoCopy;
    // The two texts differ but resolve to one folder. OK accepts the notice, and CheckInput itself
    // then switches the operation to dfoNoCopy, which is why it has to be set again before the
    // move is tried.
    place.ui.answer(mrOk);
    EXPECT_TRUE(run.CheckInput());
    EXPECT_EQ(run.FFileOperation, dfoNoCopy);
    EXPECT_EQ(place.ui.dialogs().back().text,
              QStringLiteral("\"Bestehender Pfadeintrag\" und \"Ändern in\" verweisen auf denselben physikalischen "
                             "Pfad. Die Dokumentdateien werden nicht kopiert oder verschoben."));
    run.FFileOperation = dfoMove;
    // Cancel at the same notice stops the run instead of going on with the names alone.
    place.ui.answer(mrCancel);
    EXPECT_FALSE(run.CheckInput());
}

TEST_F(ChangeDocPath, AnAdministratorPasswordAsksToLogIn)
{
    // With a password set and no administrator active, Execute asks about logging in before it
    // does anything else.
    place.config.SetAdminPass(QStringLiteral("Chef1"));
    // AdminActive is global and outlives the test, so its value is put back after the second run.
    const bool saved = AdminActive;
    const int protocolsBefore = protocols().size();
    TChangeDocPath run(*archive);
    run.FOldPath = root + "alt/";
    run.FNewPath = root + "neu/";
    // No means that the login command is not called and the history stays as it was.
    place.ui.answer(mrNo);
    run.Execute();
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_EQ(protocols().size(), protocolsBefore);

    // Plays a login that succeeds.
    window.onAdminLogin = [] { AdminActive = true; };
    // Yes goes to the login question, Cancel to the first document and OK to the closing message.
    // Nothing is renamed, yet the history grows by one, because the entry that heads a run is
    // written before the documents are gone through.
    place.ui.answer(mrYes);
    place.ui.answer(mrCancel);
    place.ui.answer(mrOk);
    run.Execute();
    AdminActive = saved;
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("AdminLogin")});
    EXPECT_EQ(protocols().size(), protocolsBefore + 1);
}

TEST_F(ChangeDocPath, AnArchiveWithoutVersionRowsNeverOpensTheVersionQuery)
{
    archive->Connection().ExecSQL(QStringLiteral("DELETE FROM docvers"));
    // Closed by hand, so that an active query afterwards could only have been opened by the run.
    archive->QueryDocVers().Close();
    place.ui.answer(mrAll);
    place.ui.answer(mrOk);
    TChangeDocPath run(*archive);
    run.FOldPath = root + "alt/";
    run.FNewPath = root + "neu/";
    run.FFileOperation = dfoCopy;
    run.Execute();
    EXPECT_FALSE(archive->QueryDocVers().Active());
    // Documents 1 and 2; there is no version left to add to the count.
    EXPECT_EQ(run.FRecChanged, 2);
}

TEST_F(ChangeDocPath, SettingsKeepThePathsAndTheOperation)
{
    const QString file = place.dir.filePath(QStringLiteral("FormChangeDocPath.ini"));
    TChangeDocPath run(*archive);
    // Nothing has been saved under this name yet, so the load yields the default operation,
    // dfoMove.
    run.LoadSettings(file);
    EXPECT_EQ(run.FFileOperation, dfoMove);
    run.FOldPath = QStringLiteral("/alt/");
    run.FNewPath = QStringLiteral("/neu/");
    run.FFileOperation = dfoCopy;
    run.SaveSettings(file);
    // A second object is needed to show that the values come from the file and not from memory.
    TChangeDocPath again(*archive);
    again.LoadSettings(file);
    EXPECT_EQ(again.FOldPath, QStringLiteral("/alt/"));
    EXPECT_EQ(again.FNewPath, QStringLiteral("/neu/"));
    EXPECT_EQ(again.FFileOperation, dfoCopy);
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// The dialog: the start button follows the two texts, the folder pickers add the separator, and
// the inputs outlive the dialog in its settings file.
TEST_F(ChangeDocPath, TheDialogsControlsAndSettings)
{
    QDir().mkpath(root + "ziel");
    QString pickerTitle;
    // Stands in for the folder dialog. It returns the folder without a closing "/", so the one
    // expected in the edit field has to come from the form.
    const FolderDialogHandler previous = InstallFolderDialogHandler([&](const QString& title, const QString&) {
        pickerTitle = title;
        return root + "ziel";
    });
    // Puts the user's settings folder below root, so the form's settings file is written inside
    // the test's own place.
    const FormEnvironmentProvider previousEnvironment = InstallFormEnvironmentProvider([this] {
        TFormEnvironment env;
        env.userSettingsPath = root + "Benutzer/";
        return std::optional<TFormEnvironment>(env);
    });
    // Stays in force to the end of the test, because the second form has to find the same settings
    // file as the first.
    const auto restoreEnvironment = qScopeGuard([&] { InstallFormEnvironmentProvider(previousEnvironment); });
    QDir().mkpath(root + "Benutzer");
    QString settings;
    {
        // The inner block matters: the inputs are written to the settings file when the form goes
        // away, so the file can only be read after it.
        TFormChangeDocPath form(nullptr, archive.get());
        settings = GetFormSettingsFileName(&form);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Verzeichnisse ändern"));
        EXPECT_TRUE(form.LabelInfo->text().endsWith(
            QStringLiteral("Klicken Sie für weitere Informationen auf Hilfe. Sie benötigen Administratorrechte.")));
        EXPECT_EQ(form.ComboBoxFileOperation->currentIndex(), dfoMove);
        EXPECT_FALSE(form.BtnExecute->isEnabled());
        // One path alone is not enough; the button waits for the second.
        form.EditOldPath->setText(root + "alt/");
        EXPECT_FALSE(form.BtnExecute->isEnabled());
        form.EditNewPathPropertiesButtonClick();
        EXPECT_EQ(pickerTitle, QStringLiteral("Zielverzeichnis wählen"));
        EXPECT_EQ(form.EditNewPath->text(), root + "ziel/");
        EXPECT_TRUE(form.BtnExecute->isEnabled());
        form.EditNewPath->setText(root + "alt/");
        EXPECT_FALSE(form.BtnExecute->isEnabled());
        // Undoes the equal paths tried just above, so that "ziel/" is what gets saved.
        form.EditNewPath->setText(root + "ziel/");
        form.ComboBoxFileOperation->setCurrentIndex(dfoCopy);
    }
    InstallFolderDialogHandler(previous);
    EXPECT_EQ(settings, root + "Benutzer/FormChangeDocPath.ini");
    const TMemIniFile ini(settings);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("OldPath"), {}), root + "alt/");
    EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("NewPath"), {}), root + "ziel/");
    // The default of -1 is no match for dfoCopy, so a missing key would fail here.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("FileOperation"), -1), dfoCopy);
    TFormChangeDocPath again(nullptr, archive.get());
    EXPECT_EQ(again.EditOldPath->text(), root + "alt/");
    EXPECT_EQ(again.ComboBoxFileOperation->currentIndex(), dfoCopy);
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// An error while posting ends the run after its end steps; what was posted before stays.
TEST_F(ChangeDocPath, AnErrorEndsTheRunAfterItsEndSteps)
{
    // The engine refuses to write the second document.
    archive->Connection().ExecSQL(QStringLiteral("CREATE TRIGGER stop BEFORE UPDATE ON document WHEN NEW.docid = 2 "
                                                 "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
    // All three files are put under their new names beforehand, since a run without copying skips
    // documents whose new file is missing. Document 2 therefore gets as far as its post, where the
    // trigger refuses it.
    touch("neu/a/eins.pdf");
    touch("neu/a/eins_v1.pdf");
    touch("neu/zwei.pdf");
    place.config.generalDefaultForExistingFile = true;
    place.ui.answer(mrAll);
    place.ui.answer(mrOk);
    TChangeDocPath run(*archive);
    run.FOldPath = root + "alt/";
    run.FNewPath = root + "neu/";
    run.FFileOperation = dfoNoCopy;
    // The error leaves Execute only after the setting is restored and the closing message shown,
    // which is why an answer for that message is queued.
    EXPECT_THROW(run.Execute(), EZeError);
    EXPECT_TRUE(place.config.generalDefaultForExistingFile);
    // Document 2 is counted as gone through before its post fails. The two changes are document 1
    // and its version, posted before the error.
    EXPECT_TRUE(place.ui.dialogs().back().text.startsWith(summary(2, 2, 0, 0)));
    const QStringList names = storedNames();
    EXPECT_EQ(names[0], QStringLiteral("1=neu/a/eins.pdf"));
    EXPECT_EQ(names[3], QStringLiteral("1/1=neu/a/eins_v1.pdf"));
    EXPECT_EQ(names[1], QStringLiteral("2=alt/zwei.pdf"));
    // The refused record must not be left in edit mode, or the query would still hold the unsaved
    // name.
    EXPECT_EQ(archive->QueryDoc().State(), dsBrowse);
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// A record whose post fails keeps its old name, and its file stays there: a moved file goes
// back (into its folder, which the move must not have removed), a copy is deleted again, and
// no rename entry is written for it.
TEST_F(ChangeDocPath, AFailedPostLeavesTheFileUnderTheStoredName)
{
    struct Case {
        const char* name;
        int operation;
        const char* refusedTable;    // the table whose update the engine refuses
        bool withVersion;
        QStringList expected;        // stored names afterwards
        QString summaryText;
        QStringList present;         // files there afterwards
        QStringList absent;
        QStringList renames;
    };
    // In the version case document 1 is posted first and keeps its new name and file; only the
    // version's file goes back. That gives one record gone through, one changed, one file moved
    // and one failed. A move counts as copied in the message.
    const Case cases[] = {
        {"a moved document", dfoMove, "document", false, {"1=alt/a/eins.pdf", "2=alt/zwei.pdf", "3=sonst/drei.pdf"},
         summary(1, 0, 0, 1), {"alt/a/eins.pdf"}, {"neu/eins.pdf"}, {}},
        {"a moved version", dfoMove, "docvers", true,
         {"1=neu/eins.pdf", "2=alt/zwei.pdf", "3=sonst/drei.pdf", "1/1=alt/a/eins_v1.pdf"}, summary(1, 1, 1, 1),
         {"neu/eins.pdf", "alt/a/eins_v1.pdf"}, {"neu/eins_v1.pdf"}, {"<root>/alt/a/eins.pdf|<root>/neu/eins.pdf"}},
        {"a copied document", dfoCopy, "document", false, {"1=alt/a/eins.pdf", "2=alt/zwei.pdf", "3=sonst/drei.pdf"},
         summary(1, 0, 0, 1), {"alt/a/eins.pdf"}, {"neu/eins.pdf"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // With row and file of the version gone, "eins.pdf" is the only file in "alt/a". Moving it
        // empties the folder, so the way back depends on the folder still being there.
        if (!c.withVersion) {
            archive->Connection().ExecSQL(QStringLiteral("DELETE FROM docvers"));
            QFile::remove(root + "alt/a/eins_v1.pdf");
        }
        // Both tables have a docid column, so one condition serves for either. ABORT undoes the
        // refused update, while rows posted earlier stay changed.
        archive->Connection().ExecSQL(QStringLiteral("CREATE TRIGGER stop BEFORE UPDATE ON %1 WHEN NEW.docid = 1 "
                                                     "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END")
                                          .arg(QString::fromUtf8(c.refusedTable)));
        // Set after reset(), which switches it off. Without it the folder would not be up for
        // removal and the move back would not be put to the test.
        place.config.DeleteOrphanedFolder = true;
        search();
        place.ui.answer(mrAll);
        place.ui.answer(mrOk);
        TChangeDocPath run(*archive);
        run.FOldPath = root + "alt/a/";
        run.FNewPath = root + "neu/";
        run.FFileOperation = c.operation;
        EXPECT_THROW(run.Execute(), EZeError);
        EXPECT_EQ(storedNames(), c.expected);
        EXPECT_TRUE(place.ui.dialogs().back().text.startsWith(c.summaryText)) << place.ui.dialogs().back().text.toStdString();
        // Checking both lists shows that each file exists under one name only: the stored one is
        // there and the other is gone.
        for (const QString& file : c.present)
            EXPECT_TRUE(QFileInfo::exists(root + file)) << file.toStdString();
        for (const QString& file : c.absent)
            EXPECT_FALSE(QFileInfo::exists(root + file)) << file.toStdString();
        EXPECT_EQ(renameEntries(), c.renames);
    }
}

}  // namespace
}  // namespace zv
