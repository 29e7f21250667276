/*
 * Tests the application database against real SQLite files in a temporary folder, one new file per
 * test. The fixture creates and opens the database. Its helpers then add document types and
 * extensions by posting rows through the tables, so the work tied to posting runs as it does in
 * use. Most checks read the result back twice over, through the class's own lookups and through
 * plain SQL. Dialogs are answered from a script, so an answer has to be queued before the call
 * that asks. Where documents matter, a small archive double stands in for the document archive.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "database/application/appl_archive.h"
#include "database/application/appl_database.h"
#include "foundation/platform/accounts.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// An archive with the three document tables; its document query counts the rows it posts.
class ArchiveDouble : public IApplArchive {
public:
    // Builds the tables before the query gets its SQL. The query is set up but not opened here, so
    // a test that finds it active knows that the code under test opened it.
    explicit ArchiveDouble(const QString& fileName)
    {
        conn.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        conn.Params().SetValue(QStringLiteral("Database"), fileName);
        conn.Open();
        for (const char* table : {"document", "docarch", "doctrash"})
            conn.ExecSQL(QStringLiteral("CREATE TABLE %1 (docid INTEGER NOT NULL, applname TEXT(40) NULL, "
                                        "PRIMARY KEY (docid))").arg(QLatin1String(table)));
        query.SetConnection(&conn);
        query.SetSQL(QStringLiteral("SELECT * FROM document ORDER BY docid"));
        // Counts only rows posted through this query. An UPDATE statement sent straight to the
        // connection would change the same data and leave the counter at 0. The handler keeps a
        // pointer to this object, so the double must stay where it was built.
        query.AfterPost = [this](TDataSet&) { ++posted; };
    }
    void add(const char* table, int id, const QString& applName)
    {
        conn.ExecSQL(QStringLiteral("INSERT INTO %1 (docid, applname) VALUES (:parId, :parAppl)").arg(QLatin1String(table)),
                     {id, applName});
    }
    QString applNameOf(const char* table, int id)
    {
        return conn.ExecSQLScalar(QStringLiteral("SELECT applname FROM %1 WHERE docid=:parId").arg(QLatin1String(table)),
                                  {id}).toString();
    }

    bool Connected() const override { return conn.Connected(); }
    QString CurrentDocApplName() override { return currentAppl; }
    QString CurrentDocFileName() override { return currentFile; }
    // Counts active documents in "document" and archived ones in "docarch". Rows in "doctrash" are
    // in neither number.
    void GetDocumentCount(const QString& applName, int& active, int& archived) override
    {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE applname=:parAppl");
        active = conn.ExecSQLScalar(sql.arg(QStringLiteral("document")), {applName}).toInt();
        archived = conn.ExecSQLScalar(sql.arg(QStringLiteral("docarch")), {applName}).toInt();
    }
    TFDQuery& DocumentQuery() override { return query; }
    void RefreshPickList(const QString& fieldName) override { refreshed << fieldName; }

    // Declared before the query that points to it, so the query is destroyed first and never
    // outlives its connection.
    TFDConnection conn;
    TFDQuery query;
    int posted = 0;
    QString currentAppl;
    QString currentFile;
    QStringList refreshed;
};

// Gives each test its own open database of the current version with no document types. A failed
// ASSERT in SetUp skips the test body, so the tests can rely on an open connection.
class ApplDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.SetDBFileName(dir.filePath(QStringLiteral("test.aplsl")));
        ASSERT_TRUE(db.CreateNewDatabase(false));
        db.Open();
        ASSERT_TRUE(db.GetConnected());
    }

    // Inserts a type through TableAppl, as the options form does.
    void addType(const QString& name, const QString& ext, const char* docType = "D")
    {
        // Posting through the dataset instead of running an INSERT matters: a type added this way
        // also gets its cleaned extension, its default columns and its standard commands, which
        // later tests count on.
        TFDQuery& t = db.TableAppl();
        t.Append();
        t.FieldByName(QStringLiteral("applname")).SetAsString(name);
        t.FieldByName(QStringLiteral("fileext")).SetAsString(ext);
        t.FieldByName(QStringLiteral("doctype")).SetAsString(QLatin1String(docType));
        t.Post();
    }
    // Adds a further extension to a type that exists already, and leaves TableAppl on that type.
    // The ASSERT ends only this helper when the type is missing; the calling test goes on with a
    // recorded failure.
    void addExt(const QString& type, const QString& ext, const QString& filterName)
    {
        ASSERT_TRUE(db.LocateApplication(type));
        TFDQuery& t = db.TableFileExt();
        t.Append();
        t.FieldByName(QStringLiteral("applname")).SetAsString(type);
        t.FieldByName(QStringLiteral("fileext")).SetAsString(ext);
        t.FieldByName(QStringLiteral("dlgfiltername")).SetAsString(filterName);
        t.Post();
    }
    int count(const QString& sql) { return db.Connection().ExecSQLScalar(sql).toInt(); }

    // Members are destroyed in reverse order: db goes first, while its folder still exists, then
    // dir removes the folder, and ui is there until the end for any dialog or log line.
    test::ScriptedSeams ui;
    QTemporaryDir dir;
    TApplDatabase db;
};

TEST_F(ApplDatabaseTest, NewDatabaseHasItsTablesAndOneResourcePerUser)
{
    // Lower case first, then sorted, so that neither the letter case nor the order in which the
    // tables were created affects the comparison.
    QStringList tables;
    for (const QString& t : db.GetTableNames())
        tables << t.toLower();
    tables.sort();
    EXPECT_EQ(tables.join(u','), "appl,applcmd,dblist,dboption,fileext,resource,scheduler,template");
    EXPECT_EQ(db.DBVersion(), 11);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM resource")), 1);
    const QUuid guid = db.CurrUserResourceGuid();
    EXPECT_FALSE(guid.isNull());
    EXPECT_TRUE(db.UserNameList().contains(GetWinUserName(), Qt::CaseInsensitive));

    // Closing drops the user names and the resource GUID. Opening again must find the row of the
    // current user and not add a second one, hence the count of 1 and the same GUID as before.
    db.Close();
    EXPECT_TRUE(db.UserNameList().isEmpty());
    EXPECT_TRUE(db.CurrUserResourceGuid().isNull());
    db.Open();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM resource")), 1);
    EXPECT_EQ(db.CurrUserResourceGuid(), guid);
}

TEST_F(ApplDatabaseTest, OldVersionIsRefusedAndLeftClosed)
{
    // One below the current version 11, which is enough for the file to count as outdated on the
    // next opening.
    db.WriteOption(QStringLiteral("DBVersion"), QStringLiteral("10"));
    db.Close();
    // The first answer declines the question about converting, the second closes the message that
    // the format is outdated. They are used up in this order.
    ui.answer(mrCancel);
    ui.answer(mrOk);
    db.Open();
    EXPECT_FALSE(db.GetConnected());
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_TRUE(ui.dialogs()[1].text.endsWith(QStringLiteral("\" hat veraltetes Format.")));
    EXPECT_TRUE(db.ApplNameList().isEmpty());

    // Has no file name set, so there is nothing to create and the call reports false.
    TApplDatabase unnamed;
    EXPECT_FALSE(unnamed.CreateNewDatabase(false));
}

// A user name is compared as a name: "_" and "%" in it are no patterns, letter case is ignored.
TEST_F(ApplDatabaseTest, UserResourceMatchesNamesExactlyWithoutCase)
{
    // With true a missing name is added, with false it is only looked up and a null GUID means not
    // found. "anna_b" therefore has to return the GUID of "Anna_B".
    const QUuid a = db.AddUserResource(QStringLiteral("Anna_B"), true);
    EXPECT_EQ(db.AddUserResource(QStringLiteral("anna_b"), false), a);
    EXPECT_TRUE(db.AddUserResource(QStringLiteral("AnnaXB"), false).isNull());
    // Taken as a pattern, "%" would match the rows already present. The null result shows that it
    // is compared as an ordinary character.
    EXPECT_TRUE(db.AddUserResource(QStringLiteral("%"), false).isNull());
    const QUuid c = db.AddUserResource(QStringLiteral("AnnaXB"), true);
    EXPECT_NE(c, a);
    // Three rows: the current user's from opening the database, "Anna_B" and "AnnaXB". The lookups
    // with false must not have added any.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM resource WHERE workdays=62 AND visible='F'")), 3);
}

TEST_F(ApplDatabaseTest, NewTypeGetsDefaultsAndStandardCommands)
{
    // The extensions are given untidily on purpose: ".PDF" is stored as "pdf", and "tar.gz" loses
    // its inner dot as well and becomes "targz".
    addType(QStringLiteral("PDF-Dokument"), QStringLiteral(".PDF"));
    addType(QStringLiteral("Archiv"), QStringLiteral("tar.gz"));
    ASSERT_TRUE(db.LocateApplication(QStringLiteral("PDF-Dokument")));
    TFDQuery& t = db.TableAppl();
    EXPECT_EQ(t.FieldByName(QStringLiteral("fileext")).AsString(), "pdf");
    // One letter per visible command: N for new, O for open and P for print, the three commands a
    // new type receives.
    EXPECT_EQ(t.FieldByName(QStringLiteral("visiblecmds")).AsString(), "NOP");
    EXPECT_EQ(t.FieldByName(QStringLiteral("docpreview")).AsString(), "A");
    EXPECT_TRUE(t.FieldByName(QStringLiteral("editrights")).AsBoolean());
    EXPECT_EQ(db.GetCurrCmdNames(), (QStringList{"new", "open", "print"}));
    ASSERT_TRUE(db.LocateCmd(QStringLiteral("OPEN")));
    EXPECT_EQ(db.TableCmd().FieldByName(QStringLiteral("cmdcaption")).AsString(), "Öffnen");
    EXPECT_EQ(db.TableCmd().FieldByName(QStringLiteral("cmdtype")).AsString(), "D");
    // Asks about "Archiv" while the table stands on "PDF-Dokument". The next line still reads
    // "pdf", so the lookup must not move the current row, which callers may be editing or showing.
    EXPECT_EQ(db.GetDocType(QStringLiteral("Archiv")), dctFile);
    EXPECT_EQ(db.TableAppl().FieldByName(QStringLiteral("fileext")).AsString(), "pdf");
    EXPECT_EQ(db.ApplNameList(), (QStringList{"PDF-Dokument", "Archiv"}));
    ASSERT_TRUE(db.LocateApplication(QStringLiteral("Archiv")));
    EXPECT_EQ(db.TableAppl().FieldByName(QStringLiteral("fileext")).AsString(), "targz");
    // Inserting checks nothing: a blank name is stored.
    addType(QStringLiteral(" "), QString());
    EXPECT_TRUE(ui.dialogs().empty());
}

TEST_F(ApplDatabaseTest, EditingRefusesBlankNameOrExtension)
{
    addType(QStringLiteral("PDF-Dokument"), QStringLiteral("pdf"));
    struct Case {
        const char* field;
        const char* message;
    };
    const Case cases[] = {
        {"applname", "Geben Sie bitte eine Bezeichnung für die Anwendung ein."},
        {"fileext", "Geben Sie bitte die Dateiendung ein."},
    };
    for (const Case& c : cases) {
        // Each refused post shows one message, so each pass needs one queued answer.
        ui.answer(mrOk);
        TFDQuery& t = db.TableAppl();
        t.Edit();
        t.FieldByName(QLatin1String(c.field)).SetAsString(QStringLiteral("  "));
        // The post is aborted after the message and the row stays in edit state, so that a user
        // could correct the value. Cancel below drops the blank value; without it the second case
        // would start with the first one's change still pending.
        EXPECT_THROW(t.Post(), EAbort);
        EXPECT_EQ(t.State(), dsEdit);
        ASSERT_FALSE(ui.dialogs().empty());
        EXPECT_EQ(ui.dialogs().back().text.toStdString(), c.message);
        t.Cancel();
    }
    // Reads past the dataset to make sure that neither refused value reached the file.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM appl WHERE applname='PDF-Dokument' AND fileext='pdf'")), 1);
}

TEST_F(ApplDatabaseTest, LocatesTypesByNameCaseAndLength)
{
    const QString longName = QString(40, u'L');
    addType(QStringLiteral("PDF-Dokument"), QStringLiteral("pdf"));
    addType(longName, QStringLiteral("lng"));
    // Names hold 40 characters. The 43 characters searched for are cut to the first 40 and so find
    // the stored name.
    EXPECT_TRUE(db.LocateApplication(longName + QStringLiteral("XYZ")));
    EXPECT_EQ(db.CurrApplName(), longName);
    EXPECT_TRUE(db.LocateApplication(QStringLiteral("pdf-dokument")));
    EXPECT_EQ(db.CurrApplName(), "PDF-Dokument");
    EXPECT_FALSE(db.LocateApplication(QStringLiteral("Fehlt")));
    EXPECT_EQ(db.GetDocType(QStringLiteral("Fehlt")), dctUnknown);
    // Writes to the current row. The failed search for "Fehlt" left the table on "PDF-Dokument",
    // so this is the type that gets the unknown code "DX", and its document type is then unknown
    // too.
    db.UpdateTableAppl(QStringLiteral("doctype"), QStringLiteral("DX"));
    EXPECT_EQ(db.GetDocType(QStringLiteral("PDF-Dokument")), dctUnknown);
}

TEST_F(ApplDatabaseTest, RenameMovesCommandsAndDocumentsButNotTrash)
{
    ArchiveDouble archive(dir.filePath(QStringLiteral("archive.sqlite")));
    // Documents 1 and 3 carry the old name and must change. Document 2 has another type and
    // document 4 lies in the trash, so both must keep their names.
    archive.add("document", 1, QStringLiteral("Alt"));
    archive.add("document", 2, QStringLiteral("Anders"));
    archive.add("docarch", 3, QStringLiteral("Alt"));
    archive.add("doctrash", 4, QStringLiteral("Alt"));
    db.SetDocArchive(&archive);
    addType(QStringLiteral("Alt"), QStringLiteral("alt"));

    TFDQuery& t = db.TableAppl();
    // Renaming takes two steps: the post changes the type's own row, and UpdateNewApplName is then
    // called with the old and new names so that the documents follow.
    t.Edit();
    t.FieldByName(QStringLiteral("applname")).SetAsString(QStringLiteral("Neu"));
    t.Post();
    db.UpdateNewApplName(QStringLiteral("Alt"), QStringLiteral("Neu"));

    EXPECT_EQ(db.GetCurrCmdNames().size(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM applcmd WHERE applname='Alt'")), 0);
    EXPECT_EQ(archive.applNameOf("document", 1), "Neu");
    EXPECT_EQ(archive.applNameOf("document", 2), "Anders");
    EXPECT_EQ(archive.applNameOf("docarch", 3), "Neu");
    EXPECT_EQ(archive.applNameOf("doctrash", 4), "Alt");
    // One post each for documents 1 and 3. The query's own SQL reads only "document", so reaching
    // the "docarch" row through it takes a different statement; the next two checks want the
    // original text back and the query open.
    EXPECT_EQ(archive.posted, 2);
    EXPECT_EQ(archive.query.SQL(), "SELECT * FROM document ORDER BY docid");
    EXPECT_TRUE(archive.query.Active());
    EXPECT_TRUE(archive.refreshed.contains("applname"));
}

TEST_F(ApplDatabaseTest, DeleteAsksOnlyWhenDocumentsUseTheType)
{
    ArchiveDouble archive(dir.filePath(QStringLiteral("archive.sqlite")));
    archive.add("document", 1, QStringLiteral("Benutzt"));
    archive.add("docarch", 2, QStringLiteral("Benutzt"));
    db.SetDocArchive(&archive);
    addType(QStringLiteral("Benutzt"), QStringLiteral("bnz"));
    addType(QStringLiteral("Frei"), QStringLiteral("fri"));
    addExt(QStringLiteral("Frei"), QStringLiteral("fr2"), QStringLiteral("Frei 2"));

    ASSERT_TRUE(db.LocateApplication(QStringLiteral("Benutzt")));
    // Answering no must abort the deletion before anything is removed, which is why the type's
    // three commands are still counted below.
    ui.answer(mrNo);
    EXPECT_THROW(db.TableAppl().Delete(), EAbort);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_TRUE(ui.dialogs()[0].text.startsWith(
        "Dem Dokumenttyp \"Benutzt\" sind Dokumente zugeordnet (1 aktive und 1 archivierte)."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM applcmd WHERE applname='Benutzt'")), 3);

    ASSERT_TRUE(db.LocateApplication(QStringLiteral("Frei")));
    // No document uses "Frei", so nothing is asked and the number of dialogs stays at 1. The
    // type's commands and its extra extension go with it; "fr2" was the only row in fileext, so
    // that table ends up empty.
    db.TableAppl().Delete();
    EXPECT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM applcmd WHERE applname='Frei'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM fileext")), 0);
    EXPECT_TRUE(ui.errorLogLines().contains("Dokumenttyp Frei gelöscht"));
}

TEST_F(ApplDatabaseTest, ExtensionLookups)
{
    addType(QStringLiteral("Word-Dokument"), QStringLiteral("docx"));
    addExt(QStringLiteral("Word-Dokument"), QStringLiteral(".DOC"), QStringLiteral("Word"));
    // "pdf" is now an extra extension of "Word-Dokument" and, from the next line on, the main
    // extension of "PDF-Dokument". The lookups have to prefer the type that has it as its main
    // one, although the Word entry was added first.
    addExt(QStringLiteral("Word-Dokument"), QStringLiteral("pdf"), QStringLiteral("PDF aus Word"));
    addType(QStringLiteral("PDF-Dokument"), QStringLiteral("pdf"));

    // A successful search also moves TableAppl to the type found, as the CurrApplName checks show.
    // The leading dot and the letter case of the extension do not matter.
    EXPECT_EQ(db.FindApplicationForExt(QStringLiteral(".PDF")), extDefault);
    EXPECT_EQ(db.CurrApplName(), "PDF-Dokument");
    EXPECT_EQ(db.FindApplicationForExt(QStringLiteral("doc")), extAdditional);
    EXPECT_EQ(db.CurrApplName(), "Word-Dokument");
    EXPECT_EQ(db.FindApplicationForExt(QStringLiteral("xyz")), extNone);
    EXPECT_EQ(db.ApplicationHasExtension(QStringLiteral("Word-Dokument"), QStringLiteral(".doc")), extAdditional);
    EXPECT_EQ(db.ApplicationHasExtension(QStringLiteral("PDF-Dokument"), QStringLiteral("pdf")), extDefault);
    EXPECT_EQ(db.ApplicationHasExtension(QStringLiteral("PDF-Dokument"), QStringLiteral("doc")), extNone);
    EXPECT_EQ(db.GetApplNameForExt(QStringLiteral(" .doc")), "Word-Dokument");
    EXPECT_EQ(db.GetDocTypeByExt(QStringLiteral("docx")), dctFile);
    // The quotes belong to the value looked up. Pasted unescaped into a condition, this text would
    // be true for every row and return some type instead of none.
    EXPECT_EQ(db.GetDocTypeByExt(QStringLiteral("x' OR '1'='1")), dctUnknown);

    EXPECT_EQ(db.GetApplExtList(QStringLiteral("Word-Dokument"), false), "*.docx;*.doc;*.pdf");
    EXPECT_EQ(db.GetApplExtList(QStringLiteral("Fehlt"), true), "Alle Dateien (*.*)|*.*");
    // Puts the table on another type first, to show that building the list for "Word-Dokument"
    // returns to the row that was current before.
    ASSERT_TRUE(db.LocateApplication(QStringLiteral("PDF-Dokument")));
    EXPECT_EQ(db.GetApplExtList(QStringLiteral("Word-Dokument"), true),
              "Word-Dokument (*.docx)|*.docx|Word (*.doc)|*.doc|PDF aus Word (*.pdf)|*.pdf");
    EXPECT_EQ(db.CurrApplName(), "PDF-Dokument");
    EXPECT_EQ(db.GetDefaultDlgFilter(), "PDF-Dokument (*.pdf)|*.pdf");
    // No type has "abc", so the filter entry is made from the file's extension alone.
    EXPECT_EQ(db.GetSendtoDlgFilter(QStringLiteral("/tmp/x.abc")), "ABC-Datei (*.abc)|*.abc");

    QStringList map;
    // Extra extensions come first, then the main ones, and "pdf" appears once although two types
    // have it. With a dot on both sides of each entry, a search for ".doc." cannot hit ".docx.".
    EXPECT_EQ(db.GetFileextApplnameList(&map), ".doc.pdf.docx.");
    EXPECT_TRUE(map.contains(".pdf=PDF-Dokument"));
    EXPECT_TRUE(map.contains(".doc=Word-Dokument"));
}

TEST_F(ApplDatabaseTest, FiltersOfTheTypeList)
{
    addType(QStringLiteral("Word-Dokument"), QStringLiteral("docx"));
    addExt(QStringLiteral("Word-Dokument"), QStringLiteral("doc"), QStringLiteral("Word"));
    addType(QStringLiteral("PDF-Dokument"), QStringLiteral("pdf"));
    addType(QStringLiteral("Notiz"), QString(), "O");
    TFDQuery& t = db.TableAppl();

    // Takes the dotted list form. "pdf" matches a main extension and "doc" an extra one, so two
    // types remain, and "Notiz" without an extension drops out.
    db.FilterApplTableByExt(QStringLiteral(".PDF.doc."));
    EXPECT_TRUE(db.ApplTableIsFiltered());
    EXPECT_EQ(t.RecordCount(), 2);
    db.FilterApplTableByExt(QStringLiteral("x') OR ('1'='1"));
    EXPECT_EQ(t.RecordCount(), 0);

    db.ClearFilterApplTable();
    EXPECT_FALSE(db.ApplTableIsFiltered());
    EXPECT_EQ(t.RecordCount(), 3);

    ASSERT_TRUE(db.LocateApplication(QStringLiteral("Notiz")));
    // Leaves "Notiz" with open as its only visible command, while the other two types keep "NOP".
    // Filtering for new therefore gives 2 rows.
    db.UpdateTableAppl(QStringLiteral("visiblecmds"), QStringLiteral("O"));
    db.FilterApplTableByCmd(cmdtNew, false);
    EXPECT_EQ(t.RecordCount(), 2);
    // All three types show open, but with true only a type that shows nothing else remains, which
    // is "Notiz".
    db.FilterApplTableByCmd(cmdtOpen, true);
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(db.CurrApplName(), "Notiz");
    db.UpdateTableAppl(QStringLiteral("visiblecmds"), QString());
    // No type has print as its only visible command now. The table is then left unfiltered instead
    // of empty.
    db.FilterApplTableByCmd(cmdtPrint, true);
    EXPECT_FALSE(db.ApplTableIsFiltered());
    EXPECT_THROW(db.FilterApplTableByCmd(cmdtPreview, false), EZeError);
    db.FilterApplTableByType(dctNote);
    EXPECT_EQ(t.RecordCount(), 1);
}

TEST_F(ApplDatabaseTest, CommandsKeepTheSummaryColumns)
{
    addType(QStringLiteral("PDF-Dokument"), QStringLiteral("pdf"));
    // "new" is there already from the type's defaults. This call takes its letter out of the
    // summary column, so "NOP" becomes "OP".
    ASSERT_TRUE(db.AddCmd(QStringLiteral("PDF-Dokument"), QStringLiteral("new"), QStringLiteral("Neu..."), QString(),
                          QStringLiteral("D"), false, QString(), nullptr, false));
    EXPECT_EQ(db.TableAppl().FieldByName(QStringLiteral("visiblecmds")).AsString(), "OP");
    EXPECT_FALSE(db.CmdIsVisible(cmdtNew, QString()));
    // Passes an empty caption, for which the command's name is used, and adds the letter L to the
    // summary column.
    ASSERT_TRUE(db.AddCmd(QStringLiteral("PDF-Dokument"), QStringLiteral("ListAssociatedFiles"), QString(), QString(),
                          QStringLiteral("C"), false, QStringLiteral("-x"), nullptr, false));
    EXPECT_EQ(db.TableAppl().FieldByName(QStringLiteral("visiblecmds")).AsString(), "OPL");
    EXPECT_TRUE(db.CmdIsVisible(cmdtOther, QStringLiteral("listassociatedfiles")));
    EXPECT_EQ(db.TableCmd().FieldByName(QStringLiteral("cmdcaption")).AsString(), "ListAssociatedFiles");
    EXPECT_FALSE(db.TableCmd().FieldByName(QStringLiteral("fileasparam")).AsBoolean());

    const QStringList macro{QStringLiteral("a"), QStringLiteral("b")};
    ASSERT_TRUE(db.AddCmd(QStringLiteral("PDF-Dokument"), QStringLiteral("Stempeln"), QStringLiteral("Stempeln"),
                          QString(), QStringLiteral("M"), true, QString(), &macro, true));
    EXPECT_EQ(db.TableCmd().FieldByName(QStringLiteral("macrolang")).AsString(), "ZeAPI");
    EXPECT_TRUE(db.CmdIsVisible(cmdtOther, QStringLiteral("Stempeln")));
    EXPECT_FALSE(db.HasExecEvent(QStringLiteral("AfterImport")));
    // The table still stands on "Stempeln", the command just added. Posting the event name here
    // must also set hasexecevent in the type's row, since that column sums up its commands.
    db.TableCmd().Edit();
    db.TableCmd().FieldByName(QStringLiteral("execevent")).SetAsString(QStringLiteral("AfterImport"));
    db.TableCmd().Post();
    EXPECT_EQ(db.TableAppl().FieldByName(QStringLiteral("hasexecevent")).AsString(), "T");
    EXPECT_TRUE(db.HasExecEvent(QStringLiteral("AfterImport")));
    EXPECT_FALSE(db.HasExecEvent(QStringLiteral("x' OR '1'='1")));
    EXPECT_EQ(db.GetCmdNameForExecEvent(QStringLiteral("PDF-Dokument"), QStringLiteral("AfterImport")), "Stempeln");
    // A command cannot be added to a type that does not exist; the call reports false.
    EXPECT_FALSE(db.AddCmd(QStringLiteral("Fehlt"), QStringLiteral("x"), QString(), QString(), QStringLiteral("D"),
                           true, QString(), nullptr, false));
}

// A "C" command starts its own program with the parameter, in the program's folder when asked.
TEST_F(ApplDatabaseTest, ExecuteStartsTheCommandProgramInItsFolder)
{
    QDir(dir.path()).mkdir(QStringLiteral("bin"));
    const QString script = dir.filePath(QStringLiteral("bin/tool"));
    {
        // The inner block ends the file's life here, so the script is written out and closed
        // before it is started.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script writes its working folder to the file named by its first argument, which lets
        // the test check both the parameter and the folder.
        file.write("#!/bin/sh\npwd > \"$1\"\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    addType(QStringLiteral("Werkzeug"), QStringLiteral("wzg"));
    ASSERT_TRUE(db.AddCmd(QStringLiteral("Werkzeug"), QStringLiteral("open"), QStringLiteral("Öffnen"), script,
                          QStringLiteral("C"), true, QString(), nullptr, false));
    db.TableCmd().Edit();
    db.TableCmd().FieldByName(QStringLiteral("changedir")).SetAsBoolean(true);
    db.TableCmd().Post();
    ASSERT_TRUE(db.LocateCmd(QStringLiteral("open")));
    EXPECT_EQ(db.CurrApplExe(), script);

    // Starting with changedir set may change the folder of the test process itself. It is put back
    // before the ASSERT, because a failure there would leave later tests in a folder that is about
    // to be removed.
    const QString saved = QDir::currentPath();
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    const bool started = db.ExecuteCurrApplication(out);
    QDir::setCurrent(saved);
    ASSERT_TRUE(started);
    // The program runs on its own after the start, so the test polls every 20 ms for at most 10
    // seconds. It waits for content and not for the file, because the shell creates the file empty
    // before pwd writes to it.
    QDeadlineTimer deadline(10000);
    while (!QFileInfo(out).size() && !deadline.hasExpired())
        QThread::msleep(20);
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // Both paths are resolved, since the temporary folder may be reached through a symbolic link
    // and pwd may then report another spelling.
    EXPECT_EQ(QDir(QString::fromLocal8Bit(result.readAll()).trimmed()).canonicalPath(),
              QDir(dir.filePath(QStringLiteral("bin"))).canonicalPath());
}

TEST_F(ApplDatabaseTest, TooLongValueIsCutLoggedAndStored)
{
    addType(QStringLiteral("PDF-Dokument"), QStringLiteral("pdf"));
    // Five characters more than the column takes: the first 40 are stored, and the error log must
    // hold all 45 so that the cut text is not lost.
    const QString caption = QString(45, u'c');
    ASSERT_TRUE(db.AddCmd(QStringLiteral("PDF-Dokument"), QStringLiteral("lang"), caption, QString(),
                          QStringLiteral("D"), true, QString(), nullptr, false));
    EXPECT_EQ(db.Connection().ExecSQLScalar(QStringLiteral("SELECT cmdcaption FROM applcmd WHERE cmdname='lang'")).toString(),
              caption.left(40));
    bool logged = false;
    for (const QString& line : ui.errorLogLines())
        logged = logged || line.contains(QLatin1String("applcmd.cmdcaption = \"") + caption + u'"');
    EXPECT_TRUE(logged) << ui.errorLogLines().join(u'\n').toStdString();
}

TEST_F(ApplDatabaseTest, ImportCopiesEveryTableButTheOptions)
{
    addType(QStringLiteral("PDF-Dokument"), QStringLiteral("pdf"));
    TApplDatabase target;
    target.SetDBFileName(dir.filePath(QStringLiteral("target.aplsl")));
    ASSERT_TRUE(target.CreateNewDatabase(false));
    target.Open();
    const QUuid guid = target.DBGuid();
    // Opening the target gave it a resource row of its own. With that row removed, the count of 1
    // below can only come from the import.
    target.Connection().ExecSQL(QStringLiteral("DELETE FROM resource"));
    target.ImportDatabase(db);
    EXPECT_EQ(target.Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM applcmd")).toInt(), 3);
    EXPECT_EQ(target.Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM resource")).toInt(), 1);
    // The target keeps its own GUID, because the option table that holds it is left out of the
    // copy. The stored form has braces and upper case, so the expected value is brought into that
    // form.
    EXPECT_EQ(target.ReadOption(QStringLiteral("GUID")), guid.toString(QUuid::WithBraces).toUpper());
}

}  // namespace
}  // namespace zv
