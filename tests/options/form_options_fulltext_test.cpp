// Units: form_options_fulltext, fulltext_page_rules

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "archive/archive_db.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/info_form.h"
#include "options/form_options.h"
#include "options/fulltext_page_rules.h"
#include "options/option_model.h"
#include "tests/archive/archive_support.h"
#include "tests/archive/fake_server_statements.h"
#include "tests/options/options_test_support.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// Checks the full-text index settings on two levels: first the plain rule functions for word
// lists, file types and control states, then the dialog page on which those rules take effect. The
// fixture prepares a place and its configuration; page() builds the form from whatever is open at
// that moment, so databases have to be opened before it. Clicks open editors that a ModalAnswerer
// fills in. The results are read from the list files on disk, from the configuration shared with
// the form by pointer, and from the dialogs recorded in place.ui.
const bool kPointsRegistered = (RegisterOptionsInstallPoints(), true);

// ---------------------------------------------------------------- rules without widgets

TEST(FulltextPageRules, WordListLinesAreCleanedAndSorted)
{
    struct Case {
        const char* what;
        bool ignoreDigits;
        QStringList lines;
        QStringList expected;
    };
    const QString forty(40, QLatin1Char('x'));
    // In the first case "  Größe  " becomes "groesse", the 40 characters are cut to 30, and "und"
    // is dropped for having fewer than four. The umlauts are replaced before sorting, so "ÜBUNG"
    // is filed under u. In the second case a dot, a digit or a blank inside a line removes the
    // whole line; it is not split into words.
    const Case cases[] = {
        {"trim, lower case, umlauts, 30 characters, minimum length, sorted",
         false,
         {QStringLiteral("  Größe  "), QStringLiteral("ÜBUNG"), forty, QStringLiteral("und"), QString(),
          QStringLiteral("Zeitung"), QStringLiteral("Bären")},
         {QStringLiteral("baeren"), QStringLiteral("groesse"), QStringLiteral("uebung"), forty.left(30),
          QStringLiteral("zeitung")}},
        {"characters outside the word characters", true,
         {QStringLiteral("Preis.Liste"), QStringLiteral("abc1"), QStringLiteral("Hallo Welt"), QStringLiteral("wort")},
         {QStringLiteral("wort")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFtiWordSettings settings;
        settings.IgnoreDigits = c.ignoreDigits;
        // The 4 is the minimum length and is inclusive: "wort" stays, "und" goes.
        EXPECT_EQ(CleanUpStopWords(c.lines, 4, settings), c.expected);
    }
}

TEST(FulltextPageRules, FileTypeLinesAreNormalised)
{
    // The stored form has one dot before, between and after the types. " .DOC " is trimmed, does
    // not get a second dot and keeps its case. Nothing but blank lines gives ".", the empty list.
    // The last case runs a stored value through both functions and must get it back unchanged.
    const std::pair<QStringList, const char*> cases[] = {
        {{QStringLiteral("pdf"), QStringLiteral(" .DOC "), QString()}, ".pdf.DOC."},
        {{QStringLiteral("   "), QString()}, "."},
        {FtiFileTypeLines(QStringLiteral(".pdf.doc.")), ".pdf.doc."},
    };
    for (const auto& [lines, expected] : cases) {
        SCOPED_TRACE(lines.join(u'|').toStdString());
        EXPECT_EQ(NormalizeFtiFileTypes(lines), QLatin1String(expected));
    }
    EXPECT_EQ(FtiFileTypeLines(QStringLiteral(".pdf.doc.")), (QStringList{QStringLiteral(".pdf"), QStringLiteral(".doc")}));
    // The list is shown in single quotes, so an apostrophe within it is doubled: o'k becomes o''k.
    EXPECT_EQ(FtiFileTypesHint(QStringLiteral(".pdf.o'k.")), QStringLiteral("Liste: '.pdf.o''k.'"));
    // Only the extension changes; the copy stays in the folder of the list file.
    EXPECT_EQ(FtiWordListCopyName(QStringLiteral("/c/stopword.lst")), QStringLiteral("/c/stopword.txt"));
}

TEST(FulltextPageRules, ModeAndEngineEnableTheControls)
{
    struct Case {
        TFtiCreateMode mode;
        TFtiEngine engine;
        bool words, files, rebuild;
        const char* label;
    };
    // Read as rules, the rows say: the word controls need the client engine and a mode other than
    // fcmNone, the file controls need fcmDbFile with either client or SQLite, and rebuilding needs
    // just a mode other than fcmNone. The label depends on the engine alone and so appears even
    // when the index is off.
    const Case cases[] = {
        {fcmNone, ftieClient, false, false, false, ""},
        {fcmDB, ftieClient, true, false, true, ""},
        {fcmDbAttr, ftieClient, true, false, true, ""},
        {fcmDbFile, ftieClient, true, true, true, ""},
        {fcmDbFile, ftieSQLite, false, true, true, "SQLite Volltextindex"},
        {fcmDB, ftieSqlEngine, false, false, true, "SQL Server Volltextindex"},
        {fcmNone, ftieSQLite, false, false, false, "SQLite Volltextindex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.engine);
        const TFtiPageStates s = FtiPageStates(c.mode, c.engine);
        EXPECT_EQ(s.wordControls, c.words);
        EXPECT_EQ(s.fileControls, c.files);
        EXPECT_EQ(s.rebuild, c.rebuild);
        EXPECT_EQ(s.engineLabel, QLatin1String(c.label));
    }
    // Only leaving both modes that read the files calls for the "OnFtiReadFile" warning.
    EXPECT_TRUE(FtiLeavesFileModes(fcmDbFile, fcmDB));
    EXPECT_TRUE(FtiLeavesFileModes(fcmDbAttr, fcmNone));
    // From fcmDbFile to fcmDbAttr the files are still read, and fcmDB never read them, so in both
    // cases there is nothing to warn about.
    EXPECT_FALSE(FtiLeavesFileModes(fcmDbFile, fcmDbAttr));
    EXPECT_FALSE(FtiLeavesFileModes(fcmDB, fcmNone));
}

// ---------------------------------------------------------------- the page

// The dialog on the full-text page, over a place with common files and (when asked for) an
// open SQLite archive and an application database.
class FormOptionsFulltextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kPointsRegistered);
        ASSERT_TRUE(place.ready());
        place.ui.allowUnscripted();
        // The minimum word length for the page tests. It is the reason why "ab", "Neu" and "alt"
        // do not survive the clean-up below.
        place.config.FtiIgnoreLength = 4;
        // AdminActive is global. Its value is kept here so that TearDown() can put it back after a
        // test that switches it on, and later tests are not affected.
        m_admin = AdminActive;
    }
    void TearDown() override
    {
        // The form is destroyed before the global is restored, so it lives its whole life under
        // the value the test chose.
        form.reset();
        AdminActive = m_admin;
    }

    TFormOptions& page()
    {
        TOptionContext context;
        context.config = &place.config;
        // An archive that was not created or not opened is passed as null, and so is an
        // unconnected application database. Opening one after page() would not reach the form.
        context.archive = archive && archive->GetConnected() ? archive.get() : nullptr;
        context.applDB = place.applDB.GetConnected() ? &place.applDB : nullptr;
        form = std::make_unique<TFormOptions>(nullptr, context);
        form->show();
        form->SelectPage(FindPageIndex(QStringLiteral("TabSh6FullTextIndex")));
        return *form;
    }
    // Separate from SetUp(), because the word list and file type tests run without an archive. It
    // has to be called before page().
    void openArchive()
    {
        archive = place.archive();
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
    }
    // Usable only after page(), as it searches the current form. Object name and widget type must
    // both match, otherwise Qt returns null.
    template <typename T> T* child(const char* name) { return form->findChild<T*>(QLatin1String(name)); }
    // Qt ignores click() on a disabled button, so the page must be in a state that enables it;
    // otherwise nothing happens.
    void click(const char* button) { child<QPushButton>(button)->click(); }
    QString listFile() const { return place.config.CommonFilesPath + QStringLiteral("stopword.lst"); }
    // Must agree with FtiWordListCopyName(): same folder and base name, with .txt in place of
    // .lst.
    QString copyFile() const { return place.config.CommonFilesPath + QStringLiteral("stopword.txt"); }
    // Declared before archive and form, so it is destroyed after them; both depend on what it
    // holds.
    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive;
    std::unique_ptr<TFormOptions> form;

private:
    bool m_admin = false;
};

TEST_F(FormOptionsFulltextTest, WordListEditedInTheCopyRewritesTheListFile)
{
    // Only the list file exists at first, so the editor has to take its text from there. "Alt" is
    // shown as it stands, neither lower-cased nor dropped for its length.
    test::writeBytes(listFile(), "Alt\r\n");
    page();
    QStringList shown;
    test::ModalAnswerer answerer([&](QDialog& dialog) {
        auto* editor = qobject_cast<TInfoForm*>(&dialog);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Vom Gesamtindex ignorierte Wörter"));
        EXPECT_EQ(editor->dxBarBtnClose->text(), QStringLiteral("OK"));
        shown = editor->Lines();
        // Covers the steps of the clean-up in one text: "  Größe " is trimmed and becomes
        // "groesse", "ab" is too short, and "Ärger" turns into "aerger" and so moves to the top.
        editor->InfoMemo->setPlainText(QStringLiteral("  Größe \nab\nZeitung\nÄrger"));
        editor->dxBarBtnSave->trigger();
    });
    click("BtnStopWords");
    EXPECT_EQ(answerer.opened, 1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Alt")});
    // The copy keeps what the user typed; the list file holds the cleaned words.
    EXPECT_EQ(test::readBytes(copyFile()), QByteArray("  Gr\xf6\xdf" "e \r\nab\r\nZeitung\r\n\xc4rger\r\n"));
    EXPECT_EQ(test::readBytes(listFile()), QByteArray("aerger\r\ngroesse\r\nzeitung\r\n"));
    // The configuration holds the words in the same dotted form as the file types.
    EXPECT_EQ(place.config.FtiStopWordsStr, QStringLiteral(".aerger.groesse.zeitung."));
    EXPECT_TRUE(form->Model().FFtiOptModified);
    // The change is saved right away: the options dialog itself has not been confirmed at this
    // point.
    EXPECT_TRUE(QFile::exists(place.config.CurrAdminIniFileName));
}

TEST_F(FormOptionsFulltextTest, UnwritableAdminIniStillRewritesTheListFile)
{
    test::writeBytes(listFile(), "alt\r\n");
    // A folder in place of admin.ini cannot be written.
    ASSERT_TRUE(QDir().mkpath(place.config.CurrAdminIniFileName));
    page();
    test::ModalAnswerer answerer([&](QDialog& dialog) {
        auto* editor = qobject_cast<TInfoForm*>(&dialog);
        ASSERT_NE(editor, nullptr);
        // "Neu" has three letters and is dropped, so only "zeitung" is expected in the file and in
        // the configuration.
        editor->InfoMemo->setPlainText(QStringLiteral("Zeitung\nNeu"));
        editor->dxBarBtnSave->trigger();
    });
    // Taken after page(), so that the comparison counts only what the click adds.
    const size_t shownBefore = place.ui.dialogs().size();
    click("BtnStopWords");
    EXPECT_EQ(answerer.opened, 1);
    EXPECT_GT(place.ui.dialogs().size(), shownBefore) << "the error reaches the user";
    // The failure to write the ini file must not stop the rest: the list file and the words in
    // memory are both brought up to date.
    EXPECT_EQ(test::readBytes(listFile()), QByteArray("zeitung\r\n"));
    EXPECT_EQ(place.config.FtiStopWordsStr, QStringLiteral(".zeitung."));
}

TEST_F(FormOptionsFulltextTest, UnreadableCopyShowsTheErrorAndReloadsTheList)
{
    test::writeBytes(listFile(), "alpha\r\nbeta\r\n");
    // A folder in place of the copy cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(copyFile()));
    page();
    const QString readError = QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.").arg(copyFile());

    // The button offers no editor that could overwrite the copy.
    test::ModalAnswerer answerer(test::kRejectModal);
    // Emptied on purpose. The words found afterwards can then only have come from the list file,
    // which proves the reload.
    place.config.FtiStopWordsStr = QStringLiteral(".");
    click("BtnStopWords");
    EXPECT_EQ(answerer.opened, 0);
    ASSERT_FALSE(place.ui.dialogs().empty());
    EXPECT_EQ(place.ui.dialogs().back().text, readError);
    EXPECT_EQ(test::readBytes(listFile()), QByteArray("alpha\r\nbeta\r\n"));
    EXPECT_EQ(place.config.FtiStopWordsStr, QStringLiteral(".alpha.beta."));

    // The same sequence again for the clean-up called directly, with the words emptied once more
    // so that the first reload cannot hide a missing second one.
    place.config.FtiStopWordsStr = QStringLiteral(".");
    form->CleanUpStopWordList();
    ASSERT_FALSE(place.ui.dialogs().empty());
    EXPECT_EQ(place.ui.dialogs().back().text,
              QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.").arg(copyFile()));
    EXPECT_EQ(test::readBytes(listFile()), QByteArray("alpha\r\nbeta\r\n"));
    EXPECT_EQ(place.config.FtiStopWordsStr, QStringLiteral(".alpha.beta."));
}

TEST_F(FormOptionsFulltextTest, FileTypeEditorStoresTheNormalisedList)
{
    page();
    // Set after page(), so the editor has to read the configuration when it opens and not rely on
    // what the page loaded.
    place.config.FtiFileTypes = QStringLiteral(".txt.");
    QStringList shown;
    test::ModalAnswerer answerer([&](QDialog& dialog) {
        auto* editor = qobject_cast<TInfoForm*>(&dialog);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Liste der zu indexierenden Dateitypen"));
        shown = editor->Lines();
        // Replaces the text as an edit of the existing document, as typing would. The lambda does
        // not trigger dxBarBtnSave here, and the list is still expected to be stored.
        editor->InfoMemo->selectAll();
        editor->InfoMemo->insertPlainText(QStringLiteral("pdf\n .DOC \n\n"));
    });
    click("BtnFileExt");
    EXPECT_EQ(shown, QStringList{QStringLiteral(".txt")});
    EXPECT_EQ(place.config.FtiFileTypes, QStringLiteral(".pdf.DOC."));
    // The hint on the button must follow the new value at once, without reloading the page.
    EXPECT_EQ(child<QPushButton>("BtnFileExt")->toolTip(), QStringLiteral("Liste: '.pdf.DOC.'"));
    EXPECT_TRUE(form->Model().FFtiOptModified);
}

TEST_F(FormOptionsFulltextTest, UnchangedFileTypesKeepTheRebuildOffer)
{
    page();
    const QString types = place.config.FtiFileTypes;
    // Stands for an earlier change that still calls for a rebuild. Opening the editor and leaving
    // it without a change must not clear the flag.
    form->Model().FFtiOptModified = true;
    test::ModalAnswerer answerer(test::kRejectModal);
    click("BtnFileExt");
    EXPECT_EQ(answerer.opened, 1);
    EXPECT_EQ(place.config.FtiFileTypes, types);
    EXPECT_TRUE(form->Model().FFtiOptModified);
}

TEST_F(FormOptionsFulltextTest, LeavingTheContentModesWarnsAboutTheReadFileEvent)
{
    place.openApplDB();
    place.addDocumentType(QStringLiteral("Zeichnung"), QStringLiteral("dwg"), "D");
    // The warning depends on a document type whose command is bound to the event. The command is
    // added first, and the lines below then enter "OnFtiReadFile" in its record.
    ASSERT_TRUE(place.applDB.AddCmd(QStringLiteral("Zeichnung"), QStringLiteral("Schriftkopf"), QString(), QString(),
                                    QStringLiteral("M"), false, QString(), nullptr, false));
    place.applDB.TableCmd().Edit();
    place.applDB.TableCmd().FieldByName(QStringLiteral("execevent")).SetAsString(QStringLiteral("OnFtiReadFile"));
    place.applDB.TableCmd().Post();
    // Set before page(), so the form starts in a mode that reads the files and loading it is not
    // taken for a change.
    place.config.FtiMode = fcmDbFile;
    page();
    EXPECT_TRUE(place.ui.dialogs().empty()) << "loading asks nothing";
    auto* combo = child<QComboBox>("CoBoxFtiCreateMode");

    // Word list on, file types off: this is the row for fcmDbAttr with the client engine in the
    // rule test above.
    combo->setCurrentIndex(2);  // the other content mode
    EXPECT_TRUE(place.ui.dialogs().empty());
    EXPECT_TRUE(child<QPushButton>("BtnStopWords")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("BtnFileExt")->isEnabled());
    EXPECT_FALSE(child<QWidget>("EditMaxFileSize")->isEnabled());

    // Only this step leaves both modes that read the files, so the warning comes now and exactly
    // once.
    combo->setCurrentIndex(1);
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs().front().type, TMsgDlgType::mtWarning);
    EXPECT_EQ(place.ui.dialogs().front().text,
              QStringLiteral("In den Dokumenttypen wird das Ereignis \"OnFtiReadFile\" verwendet. Beachten Sie, dass "
                             "dieses Ereignis nur bei der Einstellung \"Index über alle Datenfelder und "
                             "Dateiattribute\" oder \"Index über alle Datenfelder und Dokumentinhalte\" aufgerufen "
                             "wird.\rDieses Ereignis wird beispielsweise verwendet, um Änderungen an "
                             "CAD-Zeichnungsschriftköpfen in das Archiv zu übernehmen."));
    EXPECT_EQ(combo->currentIndex(), 1) << "the change stands";

    // Index 0 switches the index off, which disables rebuilding together with the word list.
    combo->setCurrentIndex(0);
    EXPECT_FALSE(child<QPushButton>("BtnRewriteFullTextIndex")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("BtnStopWords")->isEnabled());
}

TEST_F(FormOptionsFulltextTest, RebuildOnSQLiteAsksOnlyWithDocuments)
{
    openArchive();
    place.config.FtiMode = fcmDbFile;
    page();
    // The SQLite index has no word controls; the page names its engine.
    EXPECT_FALSE(child<QPushButton>("BtnStopWords")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("BtnFileExt")->isEnabled());
    // isHidden() reports whether the label itself was hidden, regardless of whether its parents
    // are on screen, which isVisible() would take into account.
    EXPECT_FALSE(child<QLabel>("LabelFtiSqlEngine")->isHidden());
    EXPECT_EQ(child<QLabel>("LabelFtiSqlEngine")->text(), QStringLiteral("SQLite Volltextindex"));

    // Set by hand so that the check after the rebuild shows the flag being cleared.
    form->Model().FFtiOptModified = true;
    click("BtnRewriteFullTextIndex");
    ASSERT_EQ(place.ui.dialogs().size(), 1u) << "an empty archive is rebuilt without asking";
    EXPECT_EQ(place.ui.dialogs().back().title, QStringLiteral("Volltextindex"));
    EXPECT_EQ(place.ui.dialogs().back().text, QStringLiteral("Der Volltextindex wurde aktualisiert."));
    EXPECT_FALSE(form->Model().FFtiOptModified);

    // One document is enough to bring up the question. As it is declined, the count rises by the
    // question alone, from 1 to 2, with no message of success after it.
    archive->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname) VALUES (7, 'Brief')"));
    place.ui.answer(mrNo);
    click("BtnRewriteFullTextIndex");
    ASSERT_EQ(place.ui.dialogs().size(), 2u);
    EXPECT_EQ(place.ui.dialogs().back().helpContext, 4528);
    EXPECT_EQ(place.ui.dialogs().back().defaultButton, TMsgDlgBtn::mbNo);
}

TEST_F(FormOptionsFulltextTest, SqlServerIndexEndsWithTheTwoSteps)
{
    openArchive();
    // Takes the place of a SQL Server for the statements in this test, recording them in executed,
    // while the opened archive is still SQLite.
    test::FakeServerInstalled fake;
    // The procedure first asks the server whether full-text search is installed; 1 means yes.
    fake.server->scalars[QStringLiteral("SELECT fulltextserviceproperty('IsFulltextInstalled')")] = 1;
    // Answers the look-up of the primary key constraint by building a name from the table asked
    // for, so a table T gets PK_T. SQL Server needs the name of a unique index to create a
    // full-text index.
    fake.server->firstRow = [](const QVariantMap& params) {
        return TServerRow{{QStringLiteral("Constraint_Name")},
                          {QStringLiteral("PK_") + params.value(QStringLiteral("parTable")).toString()}};
    };
    // Set before the form is built; TearDown() restores the old value.
    AdminActive = true;
    page();
    // Declined: nothing created, no message.
    place.ui.answer(mrNo);
    // Called directly and not through click(), so the test does not depend on the button being
    // enabled.
    form->BtnSqlServerFullTextIndexClick();
    EXPECT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_TRUE(fake.server->executed.isEmpty());

    // The SQLite archive has its content column already: go on all the same.
    place.ui.answer(mrYes);
    // The second yes is for the question about the content column that is already there; the first
    // one starts the procedure.
    place.ui.answer(mrYes);
    form->BtnSqlServerFullTextIndexClick();
    EXPECT_TRUE(fake.server->executed.contains(QStringLiteral("CREATE FULLTEXT CATALOG FtiDocument")));
    // One question from the declined run, two from this one and the closing message make four.
    ASSERT_EQ(place.ui.dialogs().size(), 4u);
    const TaskDialogRequest& done = place.ui.dialogs().back();
    EXPECT_EQ(done.title, QStringLiteral("SQL Server Volltextindex"));
    EXPECT_EQ(done.text, QStringLiteral("1. Starten Sie das Programm bitte neu.\n2. Kehren Sie anschließend zu dieser "
                                        "Einstellungsseite zurück und klicken Sie auf \"Index neu erstellen\"."));
    EXPECT_EQ(done.helpContext, 4506);
}

}  // namespace
}  // namespace zv
