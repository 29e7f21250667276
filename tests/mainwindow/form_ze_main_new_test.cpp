// Unit: form_ze_main_new and doc_new (new documents, copies, clones and documents from templates
// on the three shared steps, and the group values of the grid)
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QScopeGuard>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/db_errors.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/fd_connection.h"
#include "database/document_templates.h"
#include "database/module_links.h"
#include "forms/form_db_edit.h"
#include "forms/ze_action.h"
#include "forms/ze_application.h"
#include "foundation/addresses.h"
#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "mainwindow/commands/doc_new.h"
#include "mainwindow/grid/grid_grouping_proxy.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "tests/mainwindow/recording_runner.h"
#include "tests/mainwindow/search_window_support.h"

namespace zv {
namespace {

using test::Engine;

using test::RecordingRunner;

// The window over an archive of documents 1 to 4 of the type "Brief" (a file type with a
// template), the properties dialog answered by the test.
class NewDocWindow : public test::SearchWindowTest {
protected:
    explicit NewDocWindow(Engine engine = Engine::SQLite) : SearchWindowTest(engine) {}
    void SetUp() override
    {
        if (!setUpWindow())
            GTEST_SKIP() << "engine missing";
        archivePlace.openApplDB();
        archivePlace.addDocumentType(QStringLiteral("Brief"), QStringLiteral("txt"), "D");
        window->StoreMainDatasource(zedsDoc);
        window->MainGrid().SetActiveView(&view());
        window->SearchAllDocuments();
        dialog = std::make_unique<TFormDBEdit>(TFormDBEditDatabases{archive.get(), &archivePlace.applDB, nullptr},
                                               window.get());
        previousDialog = SetFormDBEdit(dialog.get());
        window->SetDBEditDialogRunner([this](TFormDBEdit& shown) {
            ++dialogsShown;
            modes << shown.DBEditMode;
            EXPECT_EQ(shown.DBEditDataSource.DataSet(), &archive->QueryDoc());
            for (const auto& [field, value] : dialogValues)
                archive->QueryDoc().FieldByName(field).SetAsString(value);
            return dialogResult;
        });
        runner = std::make_unique<RecordingRunner>(*archive);
        previousHelp = InstallHelpContextOpener([this](int topic) {
            help << topic;
            return true;
        });
    }
    void TearDown() override
    {
        InstallHelpContextOpener(previousHelp);
        runner.reset();
        if (dialog)
            SetFormDBEdit(previousDialog);
    }

    TGridTableView& view() { return window->MainGrid().tvDocument(); }
    // Switches the archive to GoBD and makes a desktop folder the user's; gives its path.
    QString useGoBDAndDesktop()
    {
        const QString desktop = path(QStringLiteral("Schreibtisch"));
        QDir().mkpath(desktop);
        const QString configFolder = qEnvironmentVariable("XDG_CONFIG_HOME");
        QDir().mkpath(configFolder);
        QFile dirs(configFolder + QStringLiteral("/user-dirs.dirs"));
        EXPECT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write(QStringLiteral("XDG_DESKTOP_DIR=\"%1\"\n").arg(desktop).toUtf8());
        dirs.close();
        archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
        archive->Close();
        archive->Open();
        return desktop;
    }
    void focus(int docID)
    {
        view().SetFocusedRow(view().FindRowByKey(docID));
        view().SelectFocusedRecord(true);
    }
    void groupBy(const QStringList& fields)
    {
        view().SetLoadAllRecords(true, false);
        for (const QString& field : fields)
            ASSERT_TRUE(view().GroupBy(*view().ColumnByFieldName(field))) << field.toStdString();
    }
    int documentCount()
    {
        return archive->Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM document")).toInt();
    }
    QString valueOf(int docID, const char* field)
    {
        return archive->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT %1 FROM document WHERE docid=:parDocID").arg(QLatin1String(field)),
                           {docID})
            .toString();
    }
    // The protocol texts of the created-entries, sorted.
    QStringList createdEntries()
    {
        QStringList texts;
        TFDQuery q(&archive->Connection());
        q.Open(QStringLiteral("SELECT protocol FROM history WHERE prtcltype=%1").arg(int(jtCreated)));
        for (; !q.Eof(); q.Next())
            if (q.Fields(0).AsString().startsWith(QStringLiteral("Dokument")))  // not the archive's own entry
                texts << q.Fields(0).AsString();
        texts.sort();
        return texts;
    }

    std::unique_ptr<TFormDBEdit> dialog;
    TFormDBEdit* previousDialog = nullptr;
    std::unique_ptr<RecordingRunner> runner;
    HelpContextOpener previousHelp;
    QList<int> help;
    int dialogsShown = 0;
    QList<TDBEditMode> modes;
    int dialogResult = mrOk;
    QList<std::pair<QString, QString>> dialogValues;
};

// The protocol texts and the rules that need no window.
TEST(DocNewRules, ProtocolTextsGoBDTypesAndMessages)
{
    EXPECT_EQ(DocNewProtocolText(TDocNewKind::New), QStringLiteral("Dokument erstellt"));
    EXPECT_EQ(DocNewProtocolText(TDocNewKind::Copy), QStringLiteral("Dokument als Kopie erstellt"));
    EXPECT_EQ(DocNewProtocolText(TDocNewKind::Clone), QStringLiteral("Dokument geklont"));
    EXPECT_EQ(DocNewProtocolText(TDocNewKind::FromTemplate, QStringLiteral("Angebot")),
              QStringLiteral("Dokument erstellt, Vorlage: Angebot"));
    for (const auto& [type, allowed] :
         {std::pair{dctNote, true}, {dctUrl, true}, {dctFile, false}, {dctEMail, false}, {dctUnknown, false}})
        EXPECT_EQ(TemplateAllowedInGoBD(type), allowed) << type;
    EXPECT_EQ(GroupValueRefusedText(QStringLiteral("Projekt"), false, {}),
              QStringLiteral("Attribute aus Gruppierung übernehmen:\nDem Datenfeld \"Projekt\" kann kein Wert "
                             "zugewiesen werden."));
    const QString readOnly =
        GroupValueRefusedText(QStringLiteral("Projekt"), true, {"&Datei", "Datenbank", "&Felder...", "Sicher&heit"});
    EXPECT_TRUE(readOnly.endsWith(
        QStringLiteral(" (siehe Menü \"Datei | Datenbank | Felder\", Seite \"Sicherheit\")")))
        << readOnly.toStdString();
    EXPECT_TRUE(GoBDTemplateQuestion(QStringLiteral("/vorlagen/Angebot.odt"))
                    .endsWith(QStringLiteral("Archiv.\n\nSoll die Vorlagedatei \"Angebot.odt\" jetzt auf den Desktop "
                                             "kopiert werden?")));
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_EQ(NewDocCreateDate(QStringLiteral("/nirgends/datei.txt"), now), now);
}

// Group values: both grouped fields are taken, an empty value as "name="; without grouping none.
// Without CanChangeDocType the type is left out of the values.
TEST_F(NewDocWindow, GroupValuesOfTheFocusedRow)
{
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET project='' WHERE docid=4"));
    window->SearchAllDocuments();
    groupBy({"applname", "project"});
    QStringList values;
    window->DnDGetTargetFieldValues(values, view().FindRowByKey(2));
    EXPECT_EQ(values, (QStringList{"applname=Brief", "project=Beta"}));
    window->DnDGetTargetFieldValues(values, view().FindRowByKey(4));
    EXPECT_EQ(values, (QStringList{"applname=Brief", "project="}));
    // A group row stands for its first data row.
    window->DnDGetTargetFieldValues(values, view().Proxy()->index(0, 0));
    EXPECT_EQ(values.size(), 2);
    window->DnDGetTargetFieldValues(values, QModelIndex());
    EXPECT_TRUE(values.isEmpty());

    focus(2);
    window->GetNewDocFieldValues(values, false);
    EXPECT_EQ(values, (QStringList{"project=Beta"}));

    dialogValues = {{"name", "Neu"}};
    window->ActDocNewDefaultExecute();
    const int newID = archive->CurrDocID();
    EXPECT_EQ(valueOf(newID, "project"), QStringLiteral("Beta"));
    EXPECT_EQ(valueOf(newID, "applname"), QStringLiteral("Brief"));

    // After ungrouping the next document takes no group values.
    view().UngroupAll();
    focus(2);
    window->ActDocNewDefaultExecute();
    EXPECT_EQ(valueOf(archive->CurrDocID(), "project"), QString());
}

// A copy keeps its own type even where the grid's focus stands in the group of another type; the
// other group values still reach it.
TEST_F(NewDocWindow, CopyKeepsItsTypeUnderAnotherTypesGroup)
{
    archivePlace.addDocumentType(QStringLiteral("Memo"), QStringLiteral("txt"), "D");
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET applname='Memo', project='Gamma' WHERE docid=4"));
    window->SearchAllDocuments();
    groupBy({"project", "applname"});
    focus(4);
    const QModelIndex briefGroup = view().FindRowByKey(1).parent();
    ASSERT_TRUE(briefGroup.isValid());
    view().SetFocusedRow(briefGroup);
    ASSERT_EQ(archive->CurrDocID(), 4);
    QStringList values;
    window->DnDGetTargetFieldValues(values, briefGroup);
    ASSERT_TRUE(values.contains(QStringLiteral("applname=Brief")));

    ASSERT_TRUE(window->CopyOrCloneCurrDocument(false, false, false));
    EXPECT_EQ(valueOf(archive->CurrDocID(), "applname"), QStringLiteral("Memo"));
    EXPECT_EQ(valueOf(archive->CurrDocID(), "project"), valueOf(1, "project"));
}

// A grouped field that cannot take a value: the switchable message (help context 502), with the
// menu path for a read-only field, and the field keeps its default.
TEST_F(NewDocWindow, RefusedGroupFieldIsReportedAndKeepsItsDefault)
{
    groupBy({"username"});
    QStringList values;
    const size_t before = archivePlace.ui.dialogs().size();
    window->DnDGetTargetFieldValues(values, view().FindRowByKey(1));
    EXPECT_TRUE(values.isEmpty());
    ASSERT_EQ(archivePlace.ui.dialogs().size(), before + 1);
    const TaskDialogRequest& dialog = archivePlace.ui.dialogs().back();
    EXPECT_EQ(dialog.helpContext, 502);
    EXPECT_TRUE(dialog.text.startsWith(QStringLiteral("Attribute aus Gruppierung übernehmen:\nDem Datenfeld")))
        << dialog.text.toStdString();
}

// A read-only grouped field names where its rights are set; the new document keeps the field's
// default.
TEST_F(NewDocWindow, ReadOnlyGroupFieldNamesTheMenuPath)
{
    archive->Connection().ExecSQL(QStringLiteral("UPDATE %1 SET seceditable='(zeAdmin)' WHERE fieldname='project'")
                                      .arg(archive->FieldAttrsTableName()));
    archive->Close();
    archive->Open();
    window->SearchAllDocuments();
    groupBy({"project"});
    focus(2);
    dialogValues = {{"applname", "Brief"}};
    const size_t before = archivePlace.ui.dialogs().size();
    window->ActDocNewDefaultExecute();
    ASSERT_GT(archivePlace.ui.dialogs().size(), before);
    const TaskDialogRequest& message = archivePlace.ui.dialogs().at(before);
    EXPECT_EQ(message.helpContext, 502);
    EXPECT_TRUE(message.text.endsWith(QStringLiteral("\", Seite \"Sicherheit\")"))) << message.text.toStdString();
    EXPECT_TRUE(message.text.contains(QStringLiteral("(siehe Menü \""))) << message.text.toStdString();
    EXPECT_EQ(valueOf(archive->CurrDocID(), "project"), QString());
}

// New, cancelled and with OpenNewDocuments off: the dialog in insert mode, the command "new" on the
// created document, the recently opened list and the protocol entry.
TEST_F(NewDocWindow, NewDocumentOpensUnlessSwitchedOffAndCancelLeavesNoRecord)
{
    focus(1);
    const int before = documentCount();
    dialogResult = mrCancel;
    window->ActDocNewDefaultExecute();
    EXPECT_EQ(documentCount(), before);
    EXPECT_EQ(archive->QueryDoc().State(), dsBrowse);
    EXPECT_EQ(dialog->DBEditDataSource.DataSet(), nullptr);

    dialogResult = mrOk;
    dialogValues = {{"name", "Neu"}, {"applname", "Brief"}};
    window->ActDocNewDefaultExecute();
    ASSERT_EQ(documentCount(), before + 1);
    const int newID = archive->CurrDocID();
    EXPECT_GT(newID, 4);
    EXPECT_EQ(modes.last(), demInsert);
    EXPECT_EQ(runner->runs, QStringList{QStringLiteral("new:%1").arg(newID)});
    EXPECT_TRUE(window->LastOpenedDocs().Doc.first().startsWith(QStringLiteral("%1:").arg(newID)));
    EXPECT_EQ(createdEntries(), QStringList{"Dokument erstellt"});
    EXPECT_TRUE(window->isEnabled());

    archivePlace.config.OpenNewDocuments = false;
    runner->runs.clear();
    const QStringList recent = window->LastOpenedDocs().Doc;
    window->ActDocNewDefaultExecute();
    EXPECT_EQ(documentCount(), before + 2);
    EXPECT_TRUE(runner->runs.isEmpty());
    EXPECT_EQ(window->LastOpenedDocs().Doc, recent);
}

// Copy and clone need exactly one selected document that can be appended to; a note is not cloned.
TEST_F(NewDocWindow, CopyAndCloneFollowTheSelection)
{
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET doctype='D'"));
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET doctype='O' WHERE docid=4"));
    window->SearchAllDocuments();
    window->show();
    QAction& copy = *window->ZeAction(QStringLiteral("ActDocNewCopy"));
    QAction& clone = *window->ZeAction(QStringLiteral("ActDocNewClone"));
    struct Case {
        QList<int> selected;
        bool copy;
        bool clone;
    };
    const Case cases[] = {{{1}, true, true}, {{4}, true, false}, {{1, 2}, false, false}};
    for (const Case& c : cases) {
        focus(c.selected.first());
        for (int docID : c.selected)
            view().SelectRow(view().FindRowByKey(docID));
        window->ActDocNewCopyAndCloneUpdate(copy);
        window->ActDocNewCopyAndCloneUpdate(clone);
        EXPECT_EQ(copy.isEnabled(), c.copy) << c.selected.size();
        EXPECT_EQ(clone.isEnabled(), c.clone) << c.selected.first();
    }
    window->hide();
}

// A failing command re-enables the window, opens help topic 90001 and passes on.
TEST_F(NewDocWindow, FailingCommandOpensHelpAndPassesOn)
{
    focus(1);
    dialogValues = {{"applname", "Brief"}};
    runner->failAlways = true;
    EXPECT_THROW(window->ActDocNewDefaultExecute(), EZeError);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(help, QList<int>{90001});
}

// Copies: a file document gets "[automatisch]" with the old file as template, a web address keeps
// its address; the name becomes "Kopie von ..."; without a current document the command raises.
TEST_F(NewDocWindow, CopyOfFileAndWebAddress)
{
    const QString file = path(QStringLiteral("brief1.txt"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("Inhalt");
    out.close();
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET filename=:parFile, doctype='D' WHERE docid=1"),
                                  {file});
    archive->Connection().ExecSQL(
        QStringLiteral("UPDATE document SET filename='https://example.org/', doctype='W' WHERE docid=2"));
    window->SearchAllDocuments();

    focus(2);
    ASSERT_TRUE(window->CopyOrCloneCurrDocument(false, true, false));
    const int urlCopy = archive->CurrDocID();
    EXPECT_EQ(valueOf(urlCopy, "filename"), QStringLiteral("https://example.org/"));
    EXPECT_EQ(valueOf(urlCopy, "name"), QStringLiteral("Kopie von Brief"));

    window->SearchAllDocuments();
    focus(1);
    dialogValues = {};
    ASSERT_TRUE(window->CopyOrCloneCurrDocument(false, false, false, {"name=Anders", "filename=/x"}));
    const int fileCopy = archive->CurrDocID();
    EXPECT_EQ(valueOf(fileCopy, "name"), QStringLiteral("Anders"));
    EXPECT_NE(valueOf(fileCopy, "filename"), file);
    EXPECT_NE(valueOf(fileCopy, "filename"), QStringLiteral("/x"));
    EXPECT_EQ(valueOf(fileCopy, "template"), file);
    EXPECT_EQ(createdEntries(), (QStringList{"Dokument als Kopie erstellt", "Dokument als Kopie erstellt"}));

    archive->QueryDoc().Close();
    EXPECT_THROW(
        {
            try {
                window->CopyOrCloneCurrDocument(false, false, false);
            } catch (const EZeError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Es ist kein Dokument markiert"));
                throw;
            }
        },
        EZeError);
}

// The shared command copies for the copy action and clones for the clone action, each through the
// properties dialog; the copy is opened.
TEST_F(NewDocWindow, CopyAndCloneCommandsFollowTheirAction)
{
    archive->AddDocumentField(QStringLiteral("clonegrp"), QStringLiteral("Klon"), ftInteger, 0, dbesEdit, {}, {},
                              false);
    archive->Close();
    archive->Open();
    window->SearchAllDocuments();
    focus(3);
    window->ActDocNewCopyAndCloneExecute(window->ZeAction(QStringLiteral("ActDocNewCopy")));
    const int copy = archive->CurrDocID();
    EXPECT_EQ(valueOf(copy, "name"), QStringLiteral("Kopie von ") + valueOf(3, "name"));
    EXPECT_EQ(valueOf(copy, "clonegrp").toInt(), 0);
    EXPECT_EQ(runner->runs, QStringList{QStringLiteral("new:%1").arg(copy)});

    window->SearchAllDocuments();
    focus(3);
    window->ActDocNewCopyAndCloneExecute(window->ZeAction(QStringLiteral("ActDocNewClone")));
    EXPECT_NE(archive->CurrDocID(), copy);
    EXPECT_EQ(valueOf(archive->CurrDocID(), "clonegrp"), QStringLiteral("3"));
    EXPECT_EQ(dialogsShown, 2);
    EXPECT_EQ(createdEntries(), (QStringList{"Dokument als Kopie erstellt", "Dokument geklont"}));
}

// Templates: the macros run in the order of their events, a missing template file is reported and
// left out, the protocol names the template.
TEST_F(NewDocWindow, FromTemplateRunsTheMacrosInOrder)
{
    QStringList lines;
    const TMacroLineExpander previous = InstallMacroLineExpander([&](const QString& line) {
        lines << line;
        return line;
    });
    const auto restore = qScopeGuard([&] { InstallMacroLineExpander(previous); });
    archive->DocumentTemplates()->StoreItem({}, QStringLiteral("Angebot"), QString(), QStringLiteral("m1"),
                                            QStringLiteral("m2"), QStringLiteral("m3"), QStringLiteral("m5"), false,
                                            {"applname=Brief", "name=Angebot neu", "template=/nirgends/vorlage.txt"});
    focus(1);
    archivePlace.ui.answer(mrOk);
    window->ActDocNewFromTemplateExecute(QStringLiteral("Angebot"));
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^m\\d$"))), (QStringList{"m1", "m2", "m3", "m5"}));
    const auto notFound = std::find_if(archivePlace.ui.dialogs().cbegin(), archivePlace.ui.dialogs().cend(),
                                       [](const TaskDialogRequest& d) {
                                           return d.text == QStringLiteral("Die Dokumentvorlage "
                                                                           "\"/nirgends/vorlage.txt\" wurde nicht "
                                                                           "gefunden.");
                                       });
    ASSERT_NE(notFound, archivePlace.ui.dialogs().cend());
    EXPECT_EQ(notFound->helpContext, 1003);
    EXPECT_EQ(notFound->title, QStringLiteral("Nicht gefunden"));
    EXPECT_EQ(valueOf(archive->CurrDocID(), "template"), QString());
    EXPECT_EQ(valueOf(archive->CurrDocID(), "name"), QStringLiteral("Angebot neu"));
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_EQ(createdEntries(), QStringList{"Dokument erstellt, Vorlage: Angebot"});
}

// A first clone in an archive without "clonegrp": Cancel stops; OK adds the field, opens the
// archive again and clones the same document.
TEST_F(NewDocWindow, CloneAddsTheCloneGroupAfterTheQuestion)
{
    {
        const QFileInfo info(archivePlace.fileName);
        TMemIniFile layout(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".lay"));
        layout.WriteString(QStringLiteral("FormMain.PanelSearchFields"), QStringLiteral("ZeLayCompo_SearchFields_10_1"),
                           QStringLiteral("TEdit,10,96,56,150,21,,Doc,name"));
        layout.UpdateFile();
    }
    ASSERT_EQ(archive->QueryDoc().FindField(QStringLiteral("clonegrp")), nullptr);
    focus(3);
    const int before = documentCount();
    archivePlace.ui.answer(mrCancel);
    EXPECT_FALSE(window->CopyOrCloneCurrDocument(true, false, false));
    EXPECT_EQ(documentCount(), before);
    EXPECT_EQ(archivePlace.ui.dialogs().back().text,
              QStringLiteral("Das Datenbankfeld \"clonegrp\" wurde nicht gefunden. Es wird jetzt neu erstellt.\n"
                             "Das Archiv wird anschließend neu geöffnet."));

    archivePlace.ui.answer(mrOk);
    ASSERT_TRUE(window->CopyOrCloneCurrDocument(true, false, false));
    ASSERT_NE(archive->QueryDoc().FindField(QStringLiteral("clonegrp")), nullptr);
    EXPECT_EQ(documentCount(), before + 1);
    EXPECT_EQ(valueOf(3, "clonegrp"), QStringLiteral("3"));
    EXPECT_EQ(valueOf(archive->CurrDocID(), "clonegrp"), QStringLiteral("3"));
}

// A handler that cancels the new record before it is stored: a new document on an existing file
// is not opened and ends silently, a clone ends with false; neither writes a protocol entry.
TEST_F(NewDocWindow, UnstoredRecordIsNeitherOpenedNorCloned)
{
    archive->AddDocumentField(QStringLiteral("clonegrp"), QStringLiteral("Klon"), ftInteger, 0, dbesEdit, {}, {},
                              false);
    archive->Close();
    archive->Open();
    window->SearchAllDocuments();
    const QString file = path(QStringLiteral("vorhanden.txt"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    const int before = documentCount();
    archive->BeforePostDocument = [](TDataSet& dataSet) { dataSet.Cancel(); };

    focus(2);
    dialogValues = {{QStringLiteral("filename"), file}};
    EXPECT_THROW(window->ActDocNewDefaultExecute(), EAbort);
    EXPECT_TRUE(runner->runs.isEmpty());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(help.isEmpty());

    window->SearchAllDocuments();
    focus(3);
    dialogValues = {};
    EXPECT_FALSE(window->CopyOrCloneCurrDocument(true, false, false));
    EXPECT_EQ(documentCount(), before);
    EXPECT_EQ(createdEntries(), QStringList{});
}

// A clone group that cannot be added (one of the tables has the column already): the error passes
// on, nothing of the add stays, and the grid still shows the source document.
TEST_F(NewDocWindow, FailedCloneGroupAddKeepsTheSourceInTheGrid)
{
    archive->Connection().ExecSQL(QStringLiteral("ALTER TABLE doctrash ADD clonegrp INTEGER"));
    focus(3);
    archivePlace.ui.answer(mrOk);
    EXPECT_THROW(window->CopyOrCloneCurrDocument(true, false, false), EDatabaseError);
    EXPECT_THROW(archive->Connection().ExecSQLScalar(QStringLiteral("SELECT clonegrp FROM document")),
                 EDatabaseError);
    ASSERT_TRUE(archive->QueryDoc().Active());
    EXPECT_EQ(archive->CurrDocID(), 3);
    EXPECT_EQ(view().RecordCount(), 4);
}

// In a GoBD archive a template of a file type is refused; Yes copies its file to the desktop.
TEST_F(NewDocWindow, GoBDArchiveRefusesFileTemplates)
{
    const QString desktop = useGoBDAndDesktop();
    const QString templateFile = path(QStringLiteral("Angebot.txt"));
    QFile source(templateFile);
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("Vorlage");
    source.close();
    ASSERT_TRUE(archive->HasGoBDMode());
    archive->DocumentTemplates()->StoreItem({}, QStringLiteral("Angebot"), QString(), {}, {}, {}, {}, false,
                                            {"applname=Brief", QStringLiteral("template=") + templateFile});
    window->SearchAllDocuments();
    focus(1);
    const int before = documentCount();
    archivePlace.ui.answer(mrYes);
    window->ActDocNewFromTemplateExecute(QStringLiteral("Angebot"));
    EXPECT_EQ(documentCount(), before);
    const TaskDialogRequest& question = archivePlace.ui.dialogs().back();
    EXPECT_EQ(question.title, QStringLiteral("GoBD-Modus"));
    EXPECT_EQ(question.helpContext, 2310);
    EXPECT_TRUE(question.text.endsWith(
        QStringLiteral("Soll die Vorlagedatei \"Angebot.txt\" jetzt auf den Desktop kopiert werden?")));
    EXPECT_TRUE(QFile::exists(desktop + QStringLiteral("/Angebot.txt")));
}

// A refused template of another type leaves the application table on the focused document's type;
// a template without a file is refused without the offer to copy it.
TEST_F(NewDocWindow, GoBDRefusalKeepsTheFocusedTypeAndOffersOnlyAFile)
{
    const QString desktop = useGoBDAndDesktop();
    ASSERT_TRUE(archive->HasGoBDMode());
    archivePlace.addDocumentType(QStringLiteral("Vertrag"), QStringLiteral("doc"), "D");
    archive->DocumentTemplates()->StoreItem({}, QStringLiteral("Ohne Datei"), QString(), {}, {}, {}, {}, false,
                                            {"applname=Vertrag"});
    window->SearchAllDocuments();
    focus(1);
    TApplDatabase& applDB = *archive->ApplDB();
    ASSERT_TRUE(applDB.LocateApplication(QStringLiteral("Brief")));  // as the grid keeps it for document 1
    ASSERT_EQ(applDB.CurrApplName(), QStringLiteral("Brief"));
    const size_t dialogsBefore = archivePlace.ui.dialogs().size();
    archivePlace.ui.answer(mrYes);
    window->ActDocNewFromTemplateExecute(QStringLiteral("Ohne Datei"));
    EXPECT_EQ(applDB.CurrApplName(), QStringLiteral("Brief"));
    ASSERT_EQ(archivePlace.ui.dialogs().size(), dialogsBefore + 1);
    const TaskDialogRequest& refusal = archivePlace.ui.dialogs().back();
    EXPECT_EQ(refusal.title, QStringLiteral("GoBD-Modus"));
    EXPECT_EQ(refusal.helpContext, 2310);
    EXPECT_FALSE(refusal.buttons.contains(TMsgDlgBtn::mbYes));
    EXPECT_TRUE(refusal.text.startsWith(QStringLiteral("In einem GoBD-Archiv können nur Notizen")));
    EXPECT_FALSE(refusal.text.contains(QStringLiteral("Desktop")));
    EXPECT_TRUE(QDir(desktop).isEmpty());
}

// Clones on every engine: the first clone puts the source's docid into the clone group of both,
// a clone of a clone takes the existing group.
class CloneWindow : public NewDocWindow, public ::testing::WithParamInterface<Engine> {
protected:
    CloneWindow() : NewDocWindow(GetParam()) {}
};

TEST_P(CloneWindow, FirstCloneAndCloneOfAClone)
{
    try {
        archive->Connection().ExecSQLScalar(QStringLiteral("SELECT clonegrp FROM document"));
    } catch (const EDatabaseError&) {
        archive->AddDocumentField(QStringLiteral("clonegrp"), QStringLiteral("Klon"), ftInteger, 0, dbesEdit, {}, {},
                                  false);
        archive->Close();
        archive->Open();
    }
    window->SearchAllDocuments();
    ASSERT_NE(archive->QueryDoc().FindField(QStringLiteral("clonegrp")), nullptr);
    focus(3);
    ASSERT_TRUE(window->CopyOrCloneCurrDocument(true, false, false));
    const int firstClone = archive->CurrDocID();
    EXPECT_EQ(valueOf(3, "clonegrp"), QStringLiteral("3"));
    EXPECT_EQ(valueOf(firstClone, "clonegrp"), QStringLiteral("3"));

    window->SearchAllDocuments();
    focus(firstClone);
    ASSERT_TRUE(window->CopyOrCloneCurrDocument(true, false, false));
    EXPECT_EQ(valueOf(archive->CurrDocID(), "clonegrp"), QStringLiteral("3"));
    EXPECT_EQ(valueOf(1, "clonegrp").toInt(), 0);
    EXPECT_EQ(createdEntries(), (QStringList{"Dokument geklont", "Dokument geklont"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, CloneWindow, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
