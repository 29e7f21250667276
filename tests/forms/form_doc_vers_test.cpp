/*
 * Tests how TFormDocVers creates, edits and renames document versions, working on a SQLite
 * database and on files in the document's folder. A test prepares the document and the queued
 * answers, makes one blocking call, and then compares the docvers rows, the disk and the dialogs
 * shown. Message box answers are queued with ui.answer before the call that asks, and dialog steps
 * with onDialog before the call that opens the window. Script events and the file dialog go
 * through installed handlers that outlive a test unless put back, which the fixture's TearDown
 * does. Some tests drive a form object that is never shown, others the real Qt dialog, and both
 * work on the shared QueryDocVers of the archive.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/dataset.h"
#include "database/dmodul_services.h"
#include "database/module_hooks.h"
#include "forms/form_doc_vers.h"
#include "foundation/form_environment.h"
#include "foundation/files/file_paths.h"
#include "foundation/ze_error.h"
#include "tests/forms/form_db_edit_fixture.h"

namespace zv {
namespace {

using test::DBEditPlace;
using test::WebAddressWindow;

// Versions of document 1 (an existing text file) and 2 (an internal note), made without the
// dialog.
class FormDocVers : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use f.archive
    // without checking it. TearDown runs even then.
    void SetUp() override
    {
        ASSERT_TRUE(f.ready());
        f.expandVersionFileNames();
    }
    // Clears the read-only attribute first, because Windows refuses to delete a read-only file.
    // Then puts the former handlers back: the ones installed by the tests capture this and would
    // refer to a destroyed fixture.
    void TearDown() override
    {
        // The list may name files that do not exist, such as the target of a rename that was
        // undone, so the outcome is not checked.
        for (const QString& file : madeFiles)
            SetFileReadOnly(file, false, false);
        InstallOpenFileDialogHandler(m_previousFileDialog);
        InstallEventScriptCaller(m_previousScripts);
    }

    // Stores a version of the current document with the dialog switched off (the fifth argument
    // after the archive counts as false here, true in the dialog tests below). An empty fromFile
    // takes the document's own file, an empty name leaves the naming to the code under test. An
    // exception passes through to the caller.
    bool create(const QString& fromFile = {}, const QString& name = {})
    {
        const bool stored = TFormDocVers::CreateDocumentVersion(*f.archive, fromFile, false, name, false, true, false,
                                                                QStringLiteral("Notiz"));
        // Relies on QueryDocVers still standing on the row just stored. After a refusal there is
        // no new row to read, so nothing is added.
        if (stored)
            madeFiles << f.archive->QueryDocVers().FieldByName(QStringLiteral("filename")).AsString();
        return stored;
    }
    // docvers, name and filename of the document's stored versions, in version order.
    QStringList storedVersions(int docID)
    {
        // Uses a query of its own, so a change still pending in the edit buffer of QueryDocVers
        // does not appear here. Tests use this to tell a posted row from an unposted one. A row
        // reads like "1|Version 1|<path>", and section('|', 2) returns everything from the path to
        // the end.
        QStringList rows;
        TFDQuery query(&f.archive->Connection());
        query.SetSQL(QStringLiteral("SELECT docvers, name, filename FROM docvers WHERE docid = %1 ORDER BY docvers")
                         .arg(docID));
        query.Open();
        for (; !query.Eof(); query.Next())
            rows << query.FieldByName(QStringLiteral("docvers")).AsString() + QLatin1Char('|')
                    + query.FieldByName(QStringLiteral("name")).AsString() + QLatin1Char('|')
                    + query.FieldByName(QStringLiteral("filename")).AsString();
        return rows;
    }
    // Writes a small file one level above the document's folder and returns its path. The name is
    // reusable within a test: WriteOnly truncates an existing file, and a file that was moved away
    // is made anew. The QFile closes on return, so the content is on disk before a caller uses the
    // path.
    QString outsideFile(const QString& name)
    {
        const QString path = QFileInfo(f.file).absolutePath() + QStringLiteral("/../") + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("draussen");
        return QFileInfo(path).absoluteFilePath();
    }

    // Runs the step on the version dialog once it shows.
    void onDialog(std::function<void(QDialog& dialog)> step)
    {
        // The call that opens the dialog blocks, so the step has to be queued before it. The zero
        // timer fires inside the dialog's own event loop. The step must close the dialog, or the
        // blocking call does not return; locals captured by reference stay valid because that call
        // is still running.
        QTimer::singleShot(0, [step] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(widget);
                    dialog && dialog->objectName() == QLatin1String("FormDocVers") && dialog->isVisible()) {
                    step(*dialog);
                    return;
                }
            // Reached when the call opened no version dialog by the time the timer fired, which
            // would otherwise go unnoticed because the step simply would not run.
            ADD_FAILURE() << "no version dialog";
        });
    }

    // The file dialog answers with the name and records what it was asked.
    void chooseInFileDialog(const QString& fileName)
    {
        // An empty name stands for a cancelled file dialog. The request is kept in asked so that a
        // test can check the proposed name, folder, suffix and filter afterwards.
        InstallOpenFileDialogHandler([this, fileName](const TOpenFileDialogRequest& request) {
            asked = request;
            return TFileDialogAnswer(fileName);
        });
    }
    // Event scripts are allowed and every event raised is recorded as its name and values.
    void recordScriptEvents()
    {
        f.place.config.AllowEventScripting = true;
        InstallEventScriptCaller([this](const QString& name, const QVariantList& params) {
            // The name becomes the first element of one flat list, for example
            // {"AfterCreateDocVersion", file, 1, 1}. The parentheses make the whole list one entry
            // of scriptEvents.
            scriptEvents << (QVariantList{name} + params);
            return TEventScriptResult{};
        });
    }
    // The protocol entries about versions of the kind, as text and hash.
    QStringList protocol(TJournalType type)
    {
        // The LIKE pattern leaves out entries of the same kind that concern something other than
        // versions. The rows come without a fixed order, so the callers compare against a single
        // expected entry. An entry without a hash ends in a bare "|".
        QStringList entries;
        TFDQuery query(&f.archive->Connection());
        query.SetSQL(QStringLiteral("SELECT protocol, hash FROM history WHERE prtcltype = %1 AND protocol LIKE "
                                    "'Dokumentversion%'")
                         .arg(int(type)));
        query.Open();
        for (; !query.Eof(); query.Next())
            entries << query.FieldByName(QStringLiteral("protocol")).AsString() + QLatin1Char('|')
                    + query.FieldByName(QStringLiteral("hash")).AsString();
        return entries;
    }

    // Declared first, so it is built before and destroyed after the other members, including the
    // form in FormDocVersFile that refers to its archive.
    DBEditPlace f;
    // Files that may be read-only at the end of the test. create() adds what it stores; a test
    // that makes a version through the dialog or renames a file adds the path itself.
    QStringList madeFiles;
    TOpenFileDialogRequest asked;
    QList<QVariantList> scriptEvents;

private:
    // Installing a handler returns the one it replaces, so these two initialisers save the former
    // handlers and clear them in one step. They run after f is built and before SetUp.
    OpenFileDialogHandler m_previousFileDialog = InstallOpenFileDialogHandler({});
    TEventScriptCaller m_previousScripts = InstallEventScriptCaller({});
};

TEST_F(FormDocVers, VersionsAreNumberedFromOneAndAfterTheHighestWithACopiedReadOnlyFile)
{
    // The column is added before the document is shown, so that the document is loaded from a
    // table that already has it.
    f.exec(QStringLiteral("ALTER TABLE document ADD COLUMN versioncount INTEGER"));
    f.showDocument(1);
    ASSERT_TRUE(create());
    ASSERT_TRUE(create());
    ASSERT_TRUE(create());
    QStringList rows = storedVersions(1);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("1|Version 1|")));
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("3|Version 3|"))) << "an empty description";
    const QString third = rows[2].section(QLatin1Char('|'), 2);
    EXPECT_TRUE(QFileInfo::exists(third));
    EXPECT_NE(third, f.file);
    EXPECT_TRUE(IsFileReadOnly(third));

    // Leaves versions 1 and 3. The highest number plus one gives 4, while the count plus one would
    // give 3 and collide with the existing row.
    f.exec(QStringLiteral("DELETE FROM docvers WHERE docid = 1 AND docvers = 2"));
    ASSERT_TRUE(create({}, QStringLiteral("Stand März")));
    rows = storedVersions(1);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("4|Stand März|"))) << "the highest + 1, not the count + 1";
    // The rows are now 1, 3 and 4, so the counter holds the number of rows and not the highest
    // version number.
    EXPECT_EQ(f.archive->Connection()
                  .ExecSQLScalar(QStringLiteral("SELECT versioncount FROM document WHERE docid = 1"))
                  .toInt(),
              3)
        << "the document counts its versions";
    // Browse state means that no appended or edited row is left pending in the shared dataset.
    EXPECT_EQ(f.archive->QueryDocVers().State(), dsBrowse);
    EXPECT_TRUE(f.dialogTexts().isEmpty());
}

TEST_F(FormDocVers, TheBlockchainEntryIsTakenOnlyFromADocumentTableThatHasIt)
{
    // The descending order puts the newest version first, and the scalar is read from that row.
    // Without it the second check could read version 1, which still holds B-17.
    const auto versionBlockchain = [this] {
        return f.archive->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT blockchain FROM docvers WHERE docid = 1 ORDER BY docvers DESC"));
    };
    // Written before showDocument, so that the document is loaded with the value that the version
    // has to take over.
    f.exec(QStringLiteral("UPDATE document SET blockchain = 'B-17' WHERE docid = 1"));
    f.showDocument(1);
    ASSERT_TRUE(create());
    EXPECT_EQ(versionBlockchain().toString(), QStringLiteral("B-17"));

    // The document table without the column: a view over the old one.
    QStringList columns;
    // The column list is read from the table itself, so the view offers the same columns minus
    // one, whatever else the schema contains.
    TFDQuery tableInfo(&f.archive->Connection());
    tableInfo.SetSQL(QStringLiteral("PRAGMA table_info(document)"));
    tableInfo.Open();
    for (; !tableInfo.Eof(); tableInfo.Next())
        if (const QString column = tableInfo.FieldByName(QStringLiteral("name")).AsString(); column != "blockchain")
            columns << column;
    tableInfo.Close();
    f.exec(QStringLiteral("ALTER TABLE document RENAME TO document_all"));
    f.exec(QStringLiteral("CREATE VIEW document AS SELECT %1 FROM document_all").arg(columns.join(u',')));
    f.showDocument(1);
    ASSERT_TRUE(create());
    EXPECT_TRUE(versionBlockchain().isNull()) << "left empty, not set to an empty text";
}

// Document 1 is current after SetUp, so no showDocument call is needed. With no name given, the
// version is named after the file without its extension: Entwurf.txt becomes "Entwurf" rather than
// "Version 1".
TEST_F(FormDocVers, AnOutsideFileLeftInPlaceByItsProfileIsStoredByItsPathAndNotCopied)
{
    const QString outside = outsideFile(QStringLiteral("Entwurf.txt"));
    f.importer.fileOperation = ifoNone;
    // A listing taken before the call and compared afterwards shows that no copy was added to the
    // document's folder under any name.
    const QStringList before = QDir(QFileInfo(f.file).absolutePath()).entryList(QDir::Files);
    ASSERT_TRUE(create(outside));
    EXPECT_EQ(storedVersions(1), QStringList{QStringLiteral("1|Entwurf|") + outside});
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_EQ(QDir(QFileInfo(f.file).absolutePath()).entryList(QDir::Files), before);
}

// The stored path differs from the source and both files exist, which tells a copy from a move and
// from a file left in place.
TEST_F(FormDocVers, AnOutsideFileCopiedByItsProfileKeepsItsSource)
{
    const QString outside = outsideFile(QStringLiteral("Kopie.txt"));
    f.importer.fileOperation = ifoCopy;
    ASSERT_TRUE(create(outside));
    const QStringList rows = storedVersions(1);
    ASSERT_EQ(rows.size(), 1);
    const QString target = rows[0].section(QLatin1Char('|'), 2);
    EXPECT_NE(target, outside);
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(FormDocVers, AnOutsideFileIsMovedIntoTheArchiveByTheSettingOrItsProfile)
{
    struct Case {
        const char* what;
        bool defaultForExistingFile;
        TImpFileOperation profile;
    };
    // In the first case the profile asks for a copy and the setting still makes it a move, so the
    // setting wins. In the second the setting is off and the profile decides.
    const Case cases[] = {{"the setting", true, ifoCopy}, {"the profile", false, ifoMove}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts again from an empty table, so that the single row checked below belongs to this
        // case.
        f.exec(QStringLiteral("DELETE FROM docvers"));
        // Both flags get the same value, so the outcome does not depend on which of the two
        // applies.
        f.place.config.archiveDefaultForExistingFile = f.place.config.generalDefaultForExistingFile =
            c.defaultForExistingFile;
        f.importer.fileOperation = c.profile;
        const QString outside = outsideFile(QStringLiteral("Entwurf.txt"));
        ASSERT_TRUE(create(outside));
        const QStringList rows = storedVersions(1);
        ASSERT_EQ(rows.size(), 1);
        const QString target = rows[0].section(QLatin1Char('|'), 2);
        EXPECT_EQ(QFileInfo(target).absolutePath(), QFileInfo(f.file).absolutePath());
        EXPECT_FALSE(QFileInfo::exists(outside));
        QFile moved(target);
        ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
        // Comparing the content shows that the file in the document's folder is the one from
        // outside and not a copy of the document's own file.
        EXPECT_EQ(moved.readAll(), QByteArray("draussen"));
    }
}

// The row takes over the document's file name unchanged, where a version of a text file gets a
// path of its own. The name is read before the call, so a change made by storing the version would
// show.
TEST_F(FormDocVers, ANoteVersionStoresTheNotesFileNameAndNeedsNoFile)
{
    f.showDocument(2);
    const QString noteFile = f.archive->CurrDocument().FileName();
    ASSERT_TRUE(create());
    EXPECT_EQ(storedVersions(2), QStringList{QStringLiteral("1|Version 1|") + noteFile});
}

// The copy fails because its source does not exist. No answer is queued and no dialog may appear:
// a caller that switched the dialog off learns of the failure from the return value.
TEST_F(FormDocVers, AFailedStoreWithoutTheDialogReturnsFalseSilentlyAndLeavesNoRow)
{
    f.importer.fileOperation = ifoCopy;
    const QString missing = QFileInfo(f.file).absolutePath() + QStringLiteral("/../fehlt.txt");
    EXPECT_FALSE(create(missing));
    EXPECT_TRUE(storedVersions(1).isEmpty());
    EXPECT_EQ(f.archive->QueryDocVers().State(), dsBrowse) << "the appended row is cancelled";
    EXPECT_TRUE(f.dialogTexts().isEmpty());
}

// The row cannot be stored (the table refuses every insert): whatever was written for it is
// undone, so no file is left without a row and an outside file that was moved is back in place.
TEST_F(FormDocVers, AFailedPostUndoesTheWrittenFile)
{
    struct Case {
        const char* what;
        std::optional<TImpFileOperation> operation;  // none: the document's own file
    };
    const Case cases[] = {{"moved", ifoMove}, {"copied", ifoCopy}, {"the document's file", std::nullopt}};
    const QDir archiveFolder(QFileInfo(f.file).absolutePath());
    const QStringList before = archiveFolder.entryList(QDir::Files);
    // The trigger lets the file work go through and fails the insert that follows it. Unlike a
    // failed copy, which returns false, this error reaches the caller as an exception, and the
    // files have to be restored before it leaves.
    f.exec(QStringLiteral("CREATE TRIGGER refuse_versions BEFORE INSERT ON docvers BEGIN "
                          "SELECT RAISE(ABORT, 'gesperrt'); END"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString outside;
        if (c.operation) {
            outside = outsideFile(QStringLiteral("Entwurf.txt"));
            f.importer.fileOperation = *c.operation;
        }
        // The fixture's create() does not get to its madeFiles line here, which is fine as long as
        // no version file is left behind.
        EXPECT_ANY_THROW(create(outside));
        if (c.operation) {
            QFile source(outside);
            ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << "the outside file is where it was";
            EXPECT_EQ(source.readAll(), QByteArray("draussen"));
        }
        EXPECT_EQ(archiveFolder.entryList(QDir::Files), before) << "no version file left";
        EXPECT_EQ(f.archive->QueryDocVers().State(), dsBrowse);
    }
    EXPECT_TRUE(storedVersions(1).isEmpty());
}

// Two refusals of different kinds. Asking for the old version together with an outside file is a
// programming error and throws; a document whose own file is gone gives false.
TEST_F(FormDocVers, RefusedCalls)
{
    try {
        TFormDocVers::CreateDocumentVersion(*f.archive, f.file, true, {}, false, true, false, {});
        ADD_FAILURE() << "no error for the old version together with an outside file";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Interner Fehler.\r\nCreateDocumentVersion: AsNewVers with CreateFromFileName"));
    }
    QFile::remove(f.file);
    // This refusal shows a message even though the dialog is switched off, so an answer has to be
    // waiting before the call.
    f.place.ui.answer(mrOk);
    EXPECT_FALSE(create());
    ASSERT_EQ(f.dialogTexts().size(), 1);
    EXPECT_TRUE(f.dialogTexts()[0].contains(QStringLiteral("wurde nicht gefunden.")));
    EXPECT_TRUE(f.dialogTexts()[0].contains(QStringLiteral("Es kann keine Dokumentversion archiviert werden.")));
    EXPECT_TRUE(storedVersions(1).isEmpty());
}

// The list of dialog texts grows over the whole test: one after the refused file, two after the
// accepted one, and still two after the .txt file, which is stored without a question.
TEST_F(FormDocVers, AnOutsideFileOfAnotherTypeIsArchivedOnlyWhenTheUserAgrees)
{
    f.importer.fileOperation = ifoCopy;
    const QString outside = outsideFile(QStringLiteral("Skizze.xyz"));
    f.place.ui.answer(mrNo);
    EXPECT_FALSE(create(outside));
    ASSERT_EQ(f.dialogTexts().size(), 1);
    EXPECT_TRUE(f.dialogTexts()[0].contains(QStringLiteral("xyz"))) << f.dialogTexts()[0].toStdString();
    EXPECT_TRUE(storedVersions(1).isEmpty());

    // The same source is used again, which also shows that the refusal left it in place.
    f.place.ui.answer(mrYes);
    EXPECT_TRUE(create(outside));
    EXPECT_EQ(storedVersions(1).size(), 1);
    EXPECT_TRUE(create(outsideFile(QStringLiteral("Notiz.txt")))) << "a registered extension asks nothing";
    EXPECT_EQ(f.dialogTexts().size(), 2);
}

TEST_F(FormDocVers, ANewVersionIsProtocolledAndAnnouncedToTheScripts)
{
    recordScriptEvents();
    ASSERT_TRUE(create());
    const QString file = storedVersions(1)[0].section(QLatin1Char('|'), 2);
    // The hash is read back from the row, so the protocol entry is checked against what was stored
    // and not against a value fixed in the test.
    const QString hash = f.archive->Connection()
                             .ExecSQLScalar(QStringLiteral("SELECT filehashmd5 FROM docvers WHERE docid = 1"))
                             .toString();
    EXPECT_EQ(protocol(jtCreated), QStringList{QStringLiteral("Dokumentversion 1 erstellt, Datei: ") + file
                                               + QLatin1Char('|') + hash});
    EXPECT_EQ(scriptEvents, (QList<QVariantList>{{QStringLiteral("AfterCreateDocVersion"), file, 1, 1}}));

    f.place.config.AllowEventScripting = false;
    // The handler is still installed, so the unchanged number of events is due to the setting
    // alone.
    ASSERT_TRUE(create());
    EXPECT_EQ(scriptEvents.size(), 1) << "no event while event scripting is not allowed";
}

TEST_F(FormDocVers, OkRefusesWhenTheCurrentDocumentChanged)
{
    ASSERT_TRUE(create());
    TFormDocVers form(*f.archive);
    form.EditMode = demEdit;
    // Document 1 is current, so the 2 makes it look as if the document had been changed after the
    // form opened. BtnOkClick compares the two before it posts.
    form.currDocIDOnFormShow = 2;
    f.archive->QueryDocVers().Edit();
    f.archive->QueryDocVers().FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("anders"));
    try {
        form.BtnOkClick();
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Der Dokumentdatensatz wurde zwischenzeitlich gewechselt."));
    }
    EXPECT_FALSE(form.okResult);
    // The refusal neither posts nor cancels, so the input is kept and ending the edit is left to
    // the caller, as the next line does.
    EXPECT_EQ(f.archive->QueryDocVers().State(), dsEdit) << "the row stays unposted";
    f.archive->QueryDocVers().Cancel();
    EXPECT_TRUE(storedVersions(1)[0].startsWith(QStringLiteral("1|Version 1|")));
}

// Calls InitVersionForm directly and checks the values it puts into the form's own fields, so no
// window is needed. The same form is initialised three times, which also shows that the
// information line is hidden again once there is no source file.
TEST_F(FormDocVers, TheInformationLineNamesTheImportedFileAndAWrongModeIsRefused)
{
    const QString outside = outsideFile(QStringLiteral("Entwurf.txt"));
    TFormDocVers form(*f.archive);
    form.ImportSourceFile = outside;
    form.EditMode = demInsert;
    form.InitVersionForm();
    EXPECT_TRUE(form.infoVisible);
    EXPECT_EQ(form.infoText, QStringLiteral("Dokumentversion \"Entwurf.txt\" importieren"));
    EXPECT_EQ(form.infoHint, outside + QStringLiteral("\r\nwird als Versionsstand für das Dokument importiert."));
    EXPECT_TRUE(form.readOnlyEnabled);
    EXPECT_TRUE(form.readOnlyChecked);

    form.ImportSourceFile.clear();
    form.InitVersionForm();
    EXPECT_FALSE(form.infoVisible);

    form.EditMode = demSearchEx;
    try {
        form.InitVersionForm();
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("TFormDocVers.FormShow: invalid EditMode"));
    }
}

// ---------------------------------------------------------------- the version's file name

// An existing read-only version 1 of document 1 whose row stands in edit state.
class FormDocVersFile : public FormDocVers {
protected:
    // The form is not shown in these tests, so the mode, the document id and the edit state are
    // set by hand. The id has to match the current document 1, or BtnOkClick would refuse.
    void SetUp() override
    {
        FormDocVers::SetUp();
        ASSERT_TRUE(create());
        versionFile = storedVersions(1)[0].section(QLatin1Char('|'), 2);
        ASSERT_TRUE(IsFileReadOnly(versionFile));
        form.EditMode = demEdit;
        form.currDocIDOnFormShow = 1;
        f.archive->QueryDocVers().Edit();
    }
    // A row still in edit state is cancelled while the archive is open, before the base class
    // restores its handlers.
    void TearDown() override
    {
        if (f.archive->QueryDocVers().State() != dsBrowse)
            f.archive->QueryDocVers().Cancel();
        FormDocVers::TearDown();
    }
    // Reads the field from the row being edited, including a value not yet posted, whereas
    // storedVersions shows what the table holds. Comparing the two shows whether a change was
    // saved.
    QString rowFileName() { return f.archive->QueryDocVers().FieldByName(QStringLiteral("filename")).AsString(); }

    // Built before SetUp runs, so the archive has to exist as soon as f is constructed.
    TFormDocVers form{*f.archive};
    QString versionFile;
};

TEST_F(FormDocVersFile, ANewNameMovesTheFileOnYesAndKeepsItReadOnly)
{
    // Recording starts after SetUp has made the version, so its creation event is not in the list
    // and the move is the one event expected.
    recordScriptEvents();
    // The chosen name has no extension. The old file's ".txt" is added to it, so "Umbenannt"
    // becomes "Umbenannt.txt" in the question, on disk and in the row.
    const QString renamed = QFileInfo(versionFile).absolutePath() + QStringLiteral("/Umbenannt");
    const QString withExt = renamed + QStringLiteral(".txt");
    // Listed before the move, so that the attribute is cleared even if an assertion ends the test
    // early.
    madeFiles << withExt;
    chooseInFileDialog(renamed);
    f.place.ui.answer(mrYes);
    form.DBEditFileName1PropertiesButtonClick();

    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.fileName, QFileInfo(versionFile).fileName());
    EXPECT_EQ(asked.initialDir, QFileInfo(versionFile).absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("txt"));
    EXPECT_TRUE(asked.filter.endsWith(QStringLiteral("|Alle Dateien (*.*)|*.*"))) << asked.filter.toStdString();
    ASSERT_EQ(f.dialogTexts().size(), 1);
    EXPECT_EQ(f.dialogTexts()[0], QStringLiteral("Soll die Dokumentdatei\r\"%1\"\rnach\r\"%2\"\rverschoben werden?\r"
                                                 "(Die Änderungen werden dann sofort gespeichert)")
                                      .arg(versionFile, withExt));
    EXPECT_FALSE(QFileInfo::exists(versionFile));
    EXPECT_TRUE(IsFileReadOnly(withExt));
    EXPECT_EQ(rowFileName(), withExt);
    EXPECT_TRUE(storedVersions(1)[0].endsWith(QLatin1Char('|') + withExt)) << "posted at once";
    // The move is saved at once, because otherwise the table would name a file that is gone. The
    // row then returns to edit state, so the form can go on being used.
    EXPECT_EQ(f.archive->QueryDocVers().State(), dsEdit);
    EXPECT_EQ(scriptEvents, (QList<QVariantList>{{QStringLiteral("OnDocumentFileMoved"), versionFile, withExt, 1, 2}}));
}

// Four choices that must leave the version's file where it is. A name with no file behind it leads
// to the move question, while an existing file is taken into the row without one.
TEST_F(FormDocVersFile, TheRowKeepsItsOldNameUnlessAFileExistsUnderTheNewOne)
{
    struct Case {
        const char* what;
        QString chosen;
        std::optional<int> answer;  // the move question's answer; none: not asked
        bool keepsOldName;
        QString message;
    };
    const QString folder = QFileInfo(versionFile).absolutePath();
    const QString unmovable = f.file + QStringLiteral("/Unter/Neu.txt");  // no folder under a file
    const Case cases[] = {
        {"No", folder + QStringLiteral("/Nein.txt"), mrNo, true, {}},
        {"a failing move", unmovable, mrYes, true,
         QStringLiteral("\"%1\" konnte nicht nach \"%2\" verschoben werden.").arg(versionFile, unmovable)},
        {"another existing file", f.file, std::nullopt, false, {}},
        {"cancelled", QString(), std::nullopt, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case with another existing file changes the field, so it is set back before the next
        // choice.
        f.archive->QueryDocVers().FieldByName(QStringLiteral("filename")).SetAsString(versionFile);
        const size_t shown = f.place.ui.dialogs().size();
        chooseInFileDialog(c.chosen);
        // Answers are queued in the order in which the dialogs appear: the move question first,
        // then the error message.
        if (c.answer)
            f.place.ui.answer(*c.answer);
        if (!c.message.isEmpty())
            f.place.ui.answer(mrOk);
        form.ChooseVersionFile();
        EXPECT_EQ(rowFileName(), c.keepsOldName ? versionFile : c.chosen);
        EXPECT_TRUE(QFileInfo::exists(versionFile)) << "the file is not moved";
        EXPECT_TRUE(IsFileReadOnly(versionFile));
        // The expected additions are 1 for "No" (the question), 2 for the failing move (question
        // and error), and 0 for the existing file and for the cancelled dialog.
        EXPECT_EQ(f.place.ui.dialogs().size(), shown + (c.answer ? 1 : 0) + (c.message.isEmpty() ? 0 : 1));
        if (!c.message.isEmpty()) {
            EXPECT_EQ(f.dialogTexts().last(), c.message);
        }
    }
    EXPECT_TRUE(storedVersions(1)[0].endsWith(QLatin1Char('|') + versionFile)) << "nothing posted";
}

TEST_F(FormDocVersFile, AFailedPostAfterTheMovePutsTheFileBack)
{
    // Refuses updates but not inserts. The move succeeds, the post after it fails, and the code
    // under test has to undo the move, restore the read-only attribute and reset the field before
    // the exception leaves.
    f.exec(QStringLiteral("CREATE TRIGGER refuse_versions BEFORE UPDATE ON docvers BEGIN "
                          "SELECT RAISE(ABORT, 'gesperrt'); END"));
    const QString renamed = QFileInfo(versionFile).absolutePath() + QStringLiteral("/Umbenannt.txt");
    madeFiles << renamed;
    chooseInFileDialog(renamed);
    f.place.ui.answer(mrYes);
    EXPECT_ANY_THROW(form.ChooseVersionFile());
    EXPECT_TRUE(QFileInfo::exists(versionFile));
    EXPECT_TRUE(IsFileReadOnly(versionFile));
    EXPECT_FALSE(QFileInfo::exists(renamed));
    EXPECT_EQ(rowFileName(), versionFile);
    EXPECT_TRUE(storedVersions(1)[0].endsWith(QLatin1Char('|') + versionFile));
}

TEST_F(FormDocVersFile, TheFileButtonRespectsTheRenameLock)
{
    f.place.config.generalAllowEditFilename = false;
    f.place.config.archiveAllowEditFilename = false;
    // The dialog would answer with an existing file, which is taken without a question. If the
    // lock had no effect, the row would therefore name f.file, and the last check would notice.
    chooseInFileDialog(f.file);
    f.place.ui.answer(mrOk);
    form.DBEditFileName1PropertiesButtonClick();
    ASSERT_EQ(f.dialogTexts().size(), 1);
    EXPECT_TRUE(f.dialogTexts()[0].contains(QStringLiteral("Das Umbenennen von Dokumentdateien ist gesperrt.")))
        << f.dialogTexts()[0].toStdString();
    EXPECT_EQ(rowFileName(), versionFile);
}

TEST_F(FormDocVers, TheFileButtonOfAWebLinkEditsItsAddress)
{
    // The document is turned into a web link before it is shown. Its file name is then an address,
    // and the button opens the address window instead of the file dialog.
    f.place.addDocumentType(QStringLiteral("Web"), QString(), "W");
    f.exec(QStringLiteral("UPDATE document SET applname='Web', doctype='W', filename='https://alt.de' WHERE docid=2"));
    f.showDocument(2);
    ASSERT_TRUE(create());
    WebAddressWindow window;
    window.answer = QStringLiteral("https://neu.de");
    // The window is a local object, so the former one is put back before the test ends and the
    // installed pointer would dangle.
    IFormDBEditMainWindow* previous = InstallFormDBEditMainWindow(&window);
    TFormDocVers form(*f.archive);
    form.EditMode = demEdit;
    // Has to equal the current document, here 2, for BtnOkClick to post the new address.
    form.currDocIDOnFormShow = 2;
    f.archive->QueryDocVers().Edit();
    form.DBEditFileName1PropertiesButtonClick();
    EXPECT_EQ(window.shown, (QStringList{QStringLiteral("https://alt.de"), QString()}));
    form.BtnOkClick();
    InstallFormDBEditMainWindow(previous);
    EXPECT_EQ(storedVersions(2), QStringList{QStringLiteral("1|Version 1|https://neu.de")});
}

using FormDocVersDialog = FormDocVers;

TEST_F(FormDocVersDialog, OkStoresTheDescriptionAndTheBoxes)
{
    bool bold = false;
    QString caption;
    // The label's values are copied out within the step, since the dialog is no longer there when
    // the call returns. The third argument, true, is what selects the caption for the old version.
    onDialog([&](QDialog& dialog) {
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("LabelName"));
        caption = label->text();
        bold = label->font().bold();
        EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("CBReadOnly"))->isChecked());
        dialog.findChild<QCheckBox*>(QStringLiteral("CBReadOnly"))->setChecked(false);
        dialog.findChild<QLineEdit*>(QStringLiteral("DBEditName"))->setText(QStringLiteral("Alt"));
        dialog.findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
    });
    ASSERT_TRUE(TFormDocVers::CreateDocumentVersion(*f.archive, {}, true, {}, true, true, false, {}));
    EXPECT_EQ(caption, QStringLiteral("Bezeichnung der alten Dokumentversion"));
    EXPECT_TRUE(bold);
    const QStringList rows = storedVersions(1);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("1|Alt|")));
    EXPECT_FALSE(IsFileReadOnly(rows[0].section(QLatin1Char('|'), 2)));
    // Needed because the version was made without create(), which would have listed the file.
    madeFiles << rows[0].section(QLatin1Char('|'), 2);
}

// A new version's file button names the file the version is to be written to: a new name is
// taken, an existing file is refused.
TEST_F(FormDocVersDialog, TheFileButtonOfANewVersionNamesANewFileAndRefusesAnExistingOne)
{
    struct Case {
        const char* what;
        QString chosen;
        bool refused;
    };
    const QString newFile = QFileInfo(f.file).absolutePath() + QStringLiteral("/Stand Mai.txt");
    const Case cases[] = {{"a new name", newFile, false}, {"an existing file", f.file, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the table so that one row is left to check for this case. The file stored by the
        // first case stays on disk.
        f.exec(QStringLiteral("DELETE FROM docvers"));
        const size_t shown = f.place.ui.dialogs().size();
        chooseInFileDialog(c.chosen);
        if (c.refused)
            f.place.ui.answer(mrOk);
        QString shownName;
        // OK follows the file button in both cases. After the refusal the field shows
        // "[automatisch]" again and the version is stored under a name of the program's choosing,
        // so the call succeeds either way.
        onDialog([&](QDialog& dialog) {
            dialog.findChild<QToolButton*>(QStringLiteral("BtnFileName1"))->click();
            shownName = dialog.findChild<QLineEdit*>(QStringLiteral("DBEditFileName1"))->text();
            dialog.findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
        });
        ASSERT_TRUE(TFormDocVers::CreateDocumentVersion(*f.archive, {}, false, {}, true, true, false, {}));
        const QStringList rows = storedVersions(1);
        ASSERT_EQ(rows.size(), 1);
        const QString stored = rows[0].section(QLatin1Char('|'), 2);
        madeFiles << stored;
        EXPECT_EQ(shownName, c.refused ? QStringLiteral("[automatisch]") : c.chosen);
        EXPECT_EQ(stored == c.chosen, !c.refused);
        EXPECT_TRUE(IsFileReadOnly(stored)) << "the version's own file";
        EXPECT_FALSE(IsFileReadOnly(f.file)) << "the document's file is left alone";
        ASSERT_EQ(f.place.ui.dialogs().size(), shown + (c.refused ? 1 : 0));
        if (c.refused) {
            EXPECT_EQ(f.dialogTexts().last(), QStringLiteral("\"%1\" ist bereits vorhanden.").arg(f.file));
        }
    }
}

TEST_F(FormDocVersDialog, AFailedCopyIsReportedAndTheDialogStaysOpenWithoutARow)
{
    f.importer.fileOperation = ifoCopy;
    const QString missing = QFileInfo(f.file).absolutePath() + QStringLiteral("/../fehlt.txt");
    const size_t shown = f.place.ui.dialogs().size();
    // Two messages follow one click on OK, first the one about the copy and then the one that no
    // version can be archived, so two answers have to be waiting.
    f.place.ui.answer(mrOk);  // the copy's own error report
    f.place.ui.answer(mrOk);
    bool stillOpen = false;
    onDialog([&](QDialog& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
        // Read between the two clicks: the failure must leave the dialog open for another try. The
        // click on Cancel then closes it, so that the call returns false.
        stillOpen = dialog.isVisible();
        dialog.findChild<QPushButton*>(QStringLiteral("BtnCancel"))->click();
    });
    EXPECT_FALSE(TFormDocVers::CreateDocumentVersion(*f.archive, missing, false, {}, true, true, false, {}));
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(f.place.ui.dialogs().size(), shown + 2);
    // The index is the number of dialogs shown before, so it points at the first new message;
    // last() is the second.
    EXPECT_TRUE(f.dialogTexts()[shown].contains(QStringLiteral("fehlt.txt")));
    EXPECT_EQ(f.dialogTexts().last(), QStringLiteral("Es kann keine Dokumentversion archiviert werden."));
    EXPECT_EQ(f.archive->QueryDocVers().State(), dsBrowse);
    EXPECT_TRUE(storedVersions(1).isEmpty());
}

TEST_F(FormDocVersDialog, AnEditableCreationDateIsStored)
{
    // Preconditions of the test: the field must be known to the archive and not marked read-only,
    // otherwise the date box would not be expected to accept input.
    ASSERT_TRUE(f.archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("createdate")));
    ASSERT_FALSE(f.archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("createdate"))->ReadOnly());
    const QDateTime date(QDate(2023, 11, 2), QTime(9, 30));
    onDialog([&](QDialog& dialog) {
        auto* edit = dialog.findChild<QDateTimeEdit*>();
        ASSERT_TRUE(edit);
        EXPECT_TRUE(edit->isEnabled());
        edit->setDateTime(date);
        dialog.findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
    });
    ASSERT_TRUE(TFormDocVers::CreateDocumentVersion(*f.archive, {}, false, {}, true, true, false, {}));
    madeFiles << storedVersions(1)[0].section(QLatin1Char('|'), 2);
    EXPECT_EQ(f.archive->Connection()
                  .ExecSQLScalar(QStringLiteral("SELECT createdate FROM docvers WHERE docid = 1"))
                  .toDateTime(),
              date);
}

TEST_F(FormDocVersDialog, ClosingThroughTheTitleBarLeavesNoUnpostedRow)
{
    // Closing by the title bar counts as cancelling. For a new version the appended row has to
    // vanish, and for an existing one, tested below, the edited name has to be dropped; in both
    // cases the shared dataset must be back in browse state.
    onDialog([](QDialog& dialog) { dialog.close(); });
    EXPECT_FALSE(TFormDocVers::CreateDocumentVersion(*f.archive, {}, false, {}, true, true, false, {}));
    EXPECT_EQ(f.archive->QueryDocVers().State(), dsBrowse);
    EXPECT_TRUE(storedVersions(1).isEmpty());

    ASSERT_TRUE(create());
    onDialog([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("DBEditName"))->setText(QStringLiteral("verworfen"));
        dialog.close();
    });
    EXPECT_FALSE(TFormDocVers::EditCurrDocumentVersion(*f.archive));
    EXPECT_EQ(f.archive->QueryDocVers().State(), dsBrowse);
    EXPECT_TRUE(storedVersions(1)[0].startsWith(QStringLiteral("1|Version 1|")));
}

TEST_F(FormDocVersDialog, EditingARowPostsItWithAProtocolEntry)
{
    // Set before the version is made. The entry for the creation has another type, so the query
    // for jtDataModified finds just the one written by the edit.
    f.place.config.CreateProtocol = true;
    ASSERT_TRUE(create());
    onDialog([](QDialog& dialog) {
        EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("CBReadOnly"))->isChecked()) << "the file's attribute";
        dialog.findChild<QLineEdit*>(QStringLiteral("DBEditName"))->setText(QStringLiteral("Stand April"));
        dialog.findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
    });
    EXPECT_TRUE(TFormDocVers::EditCurrDocumentVersion(*f.archive));
    EXPECT_TRUE(storedVersions(1)[0].startsWith(QStringLiteral("1|Stand April|")));
    EXPECT_EQ(protocol(jtDataModified), QStringList{QStringLiteral("Dokumentversion 1, Datensatz bearbeitet|")});
}

TEST_F(FormDocVersDialog, TheFileButtonShowsTheChosenFileAndTheWindowKeepsItsSize)
{
    // The path ends in a slash because file names are appended to it directly, as in the check for
    // FormDocVers.ini at the end.
    const QString userFolder = f.place.dir.filePath(QStringLiteral("User")) + u'/';
    QDir().mkpath(userFolder);
    // Gives the form a settings folder inside the test's own directory, where it can save the
    // window size. The lambda holds a copy of the path, and the former provider is put back once
    // both dialogs have closed.
    const FormEnvironmentProvider previousEnvironment =
        InstallFormEnvironmentProvider([userFolder]() -> std::optional<TFormEnvironment> {
            TFormEnvironment environment;
            environment.userSettingsPath = userFolder;
            environment.computerName = QStringLiteral("PC");
            return environment;
        });
    ASSERT_TRUE(create());
    const QString other = outsideFile(QStringLiteral("Anderer.txt"));
    // Choosing this file makes it the version's file, so it is listed here by hand.
    madeFiles << other;
    chooseInFileDialog(other);
    QString shownName;
    bool readOnlyShown = true;
    QSize resized;
    onDialog([&](QDialog& dialog) {
        dialog.findChild<QToolButton*>(QStringLiteral("BtnFileName1"))->click();
        shownName = dialog.findChild<QLineEdit*>(QStringLiteral("DBEditFileName1"))->text();
        // The version's own file is read-only and the chosen one is not. A cleared box therefore
        // shows that the attribute was read again after the choice.
        readOnlyShown = dialog.findChild<QCheckBox*>(QStringLiteral("CBReadOnly"))->isChecked();
        // The uneven amounts give a size unlike the default, so an equal size on the second
        // opening means that it was restored.
        dialog.resize(dialog.width() + 57, dialog.height() + 31);
        resized = dialog.size();
        dialog.findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
    });
    ASSERT_TRUE(TFormDocVers::EditCurrDocumentVersion(*f.archive));
    EXPECT_EQ(shownName, other) << "another existing file: no question";
    EXPECT_FALSE(readOnlyShown) << "the box shows the new file";
    EXPECT_TRUE(storedVersions(1)[0].endsWith(QLatin1Char('|') + other));
    EXPECT_FALSE(IsFileReadOnly(other));

    QSize restored;
    // The second dialog reads its size as soon as it is visible and is cancelled, so the call
    // returns false and the row stays as it was.
    onDialog([&](QDialog& dialog) {
        restored = dialog.size();
        dialog.findChild<QPushButton*>(QStringLiteral("BtnCancel"))->click();
    });
    EXPECT_FALSE(TFormDocVers::EditCurrDocumentVersion(*f.archive));
    InstallFormEnvironmentProvider(previousEnvironment);
    EXPECT_EQ(restored, resized) << "the window opens as it was left";
    EXPECT_TRUE(QFileInfo::exists(userFolder + QStringLiteral("FormDocVers.ini")));
}

}  // namespace
}  // namespace zv
