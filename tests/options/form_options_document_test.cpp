// Units: form_options_document, document_pages_rules

#include <gtest/gtest.h>

#include <memory>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>

#include "archive/archive_db.h"
#include "foundation/date_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/folder_dialog.h"
#include "options/document_pages_rules.h"
#include "options/form_options.h"
#include "options/form_options_widgets.h"
#include "options/options_pages.h"
#include "tests/archive/archive_support.h"
#include "tests/options/options_test_support.h"
#include "tests/support/error_message.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/sntp_responder.h"

namespace zv {
namespace {

// The comma expression calls the registration for its side effect and leaves true as the value, so
// it runs with the static initialisation. Both fixtures assert the value in SetUp before a form is
// built.
const bool kPointsRegistered = (RegisterOptionsInstallPoints(), true);

// Holds neither a leading nor a trailing delimiter, so expectations add the slashes themselves, as
// in "/srv/Ablage/" + kSubPath.
const QString kSubPath = QStringLiteral("{Self:DocDB,Name}/{Doc:Project}");
// Opening shared by the activating and the deactivating question; the expectations append the
// ending that differs.
const QString kRdxHelp = QStringLiteral(
    "Klicken Sie bitte auf <a href=\"helpcontext:1999\">Hilfe</a> und beachten Sie die Funktionsweise sowie die "
    "Voraussetzungen für diesen Archivierungsmodus auf RDX WORM-Datenträgern.");
const TMsgDlgButtons kOkHelp{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp};

// ---------------------------------------------------------------- rules without widgets

TEST(DocumentPagesRules, ProjectBoxFollowsTheFolder)
{
    struct Case {
        const char* folder;
        bool checked, enabled;
    };
    // The tick depends on the project sub-path at the end, compared without regard to case and
    // with or without a closing slash. Enabling depends on what precedes it: another placeholder
    // such as {Doc:Owner} disables the box. The last row shows that the two are independent, since
    // the box is ticked and disabled there. An empty folder counts as a plain one.
    const Case cases[] = {
        {"/srv/Ablage/{Self:DocDB,Name}/{Doc:Project}", true, true},
        {"/srv/Ablage/{self:docdb,name}/{DOC:PROJECT}/", true, true},
        {"/srv/Ablage/", false, true},
        {"", false, true},
        {"/srv/{Doc:Owner}/", false, false},
        {"/srv/{Doc:Owner}/{Self:DocDB,Name}/{Doc:Project}", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const TProjectSubDirsState state = ProjectSubDirsState(QString::fromUtf8(c.folder));
        EXPECT_EQ(state.checked, c.checked);
        EXPECT_EQ(state.enabled, c.enabled);
    }
}

TEST(DocumentPagesRules, ProjectSubPathSwitchedOnAndOff)
{
    struct Case {
        const char* folder;
        bool on;
        QString expected;
    };
    // Switching on adds a slash where it is missing, so "/srv/Ablage" and "/srv/Ablage/" end in
    // the same result. A sub-path already present in other letter case is neither doubled nor
    // rewritten. Switching off cuts the sub-path but keeps the slash before it, and leaves a
    // folder without one unchanged.
    const Case cases[] = {
        {"/srv/Ablage", true, QStringLiteral("/srv/Ablage/") + kSubPath},
        {"/srv/Ablage/", true, QStringLiteral("/srv/Ablage/") + kSubPath},
        {"/srv/Ablage/{SELF:DOCDB,NAME}/{DOC:PROJECT}", true, QStringLiteral("/srv/Ablage/{SELF:DOCDB,NAME}/{DOC:PROJECT}")},
        {"/srv/Ablage/{self:docdb,name}/{doc:project}", false, QStringLiteral("/srv/Ablage/")},
        {"/srv/Ablage/", false, QStringLiteral("/srv/Ablage/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(WithProjectSubDirs(QString::fromUtf8(c.folder), c.on), c.expected);
    }
}

TEST(DocumentPagesRules, RdxWormQuestionAndResult)
{
    // Both arguments change between this call and the one below, so wording and footer switch
    // together: activation without a footer, deactivation with the note about administrator
    // rights.
    const TaskDialogRequest on = RdxWormQuestion(false, false);
    EXPECT_EQ(on.title, QStringLiteral("RDX WORM aktivieren"));
    EXPECT_EQ(on.text, kRdxHelp + QStringLiteral(" Aktivieren?"));
    EXPECT_EQ(on.customCaptions, QStringList{QStringLiteral("A&ktivieren")});
    EXPECT_EQ(on.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp}));
    // Cancel is the default, so confirming the dialog without choosing a button does not switch
    // the mode.
    EXPECT_EQ(on.defaultButton, TMsgDlgBtn::mbCancel);
    // Same number as in the helpcontext link inside kRdxHelp, so the link and the Help button name
    // one topic; the two have to change together.
    EXPECT_EQ(on.helpContext, 1999);
    EXPECT_EQ(on.footerText, QString());

    const TaskDialogRequest off = RdxWormQuestion(true, true);
    EXPECT_EQ(off.title, QStringLiteral("RDX WORM deaktivieren"));
    EXPECT_EQ(off.text, kRdxHelp + QStringLiteral("\r\n\r\n\"RDX WORM-Mode\" ist bereits aktiviert. Deaktivieren?"));
    EXPECT_EQ(off.customCaptions, QStringList{QStringLiteral("&Deaktivieren")});
    EXPECT_EQ(off.footerText, QStringLiteral("\r\nFür diese Funktion benötigen Sie Administrator-Rechte."));

    struct Case {
        bool activated, german;
        QString text;
    };
    // The rows cross both flags. The German flag only adds a sentence: the link to the retention
    // periods after activation, the note on filelastaccess after deactivation. The request to
    // restart is part of both deactivation texts and of neither activation text.
    const Case cases[] = {
        {true, true,
         QStringLiteral("RDX WORM-Mode wurde aktiviert.\r\nLegen Sie bitte die <a href=\"helpcontext:5916\">"
                        "Aufbewahrungsfristen</a> der Dokument-Kategorien fest.")},
        {true, false, QStringLiteral("RDX WORM-Mode wurde aktiviert.")},
        {false, true,
         QStringLiteral("RDX WORM-Mode wurde deaktiviert.\r\nDas Datenfeld filelastaccess wurde nicht entfernt.\r\n"
                        "Starten Sie das Programm bitte neu.")},
        {false, false, QStringLiteral("RDX WORM-Mode wurde deaktiviert.\r\nStarten Sie das Programm bitte neu.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(RdxWormDoneText(c.activated, c.german), c.text);
    }
}

// ---------------------------------------------------------------- the pages without an archive

class FormOptionsDocumentTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running. The common path is set before
    // showPage hands the address of the configuration to a form.
    void SetUp() override
    {
        ASSERT_TRUE(kPointsRegistered);
        run.config.CommonFilesPath = run.dir.path() + QStringLiteral("/");
    }
    void TearDown() override
    {
        // The form goes first, while the configuration, the window and the scripted dialogs it was
        // built with still exist.
        form.reset();
        // A test may have installed a handler that refers to its own local variables. Those are
        // gone by now, so an empty handler takes its place before the next test starts.
        InstallFolderDialogHandler({});
    }

    // Builds the form from run.config as it is at this moment, so tests set the values to be
    // loaded before they call this. The context gets no archive here, which is the state these
    // tests are about.
    TFormOptions& showPage(const char* page)
    {
        TOptionContext context;
        context.config = &run.config;
        // The assignment constructs the new form before it destroys the old one. A test that calls
        // this repeatedly resets the form itself if two must not exist at once.
        form = std::make_unique<TFormOptions>(nullptr, context);
        form->show();
        form->SelectPage(FindPageIndex(QLatin1String(page)));
        return *form;
    }
    // Looks the widget up by object name at any depth below the form. A missing one is recorded as
    // a failure with its name; ASSERT cannot be used because the function returns a value.
    template <typename T = QWidget> T* child(const QString& name) const
    {
        T* widget = form->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QString text(const char* edit) const { return child<QLineEdit>(QLatin1String(edit))->text(); }
    // Sends real key events after clearing, so the edit emits textEdited as it does for a user,
    // which setText would not. Handlers therefore also see the half-typed texts, and the tests
    // check the state after the last key.
    void type(const char* edit, const QString& text)
    {
        auto* widget = child<QLineEdit>(QLatin1String(edit));
        widget->clear();
        QTest::keyClicks(widget, text);
    }

    // Declaration order matters: environment takes run and so follows it, and form comes last so
    // that it would be destroyed first even without TearDown.
    test::RunConfiguration run;
    test::RunFormEnvironment environment{run};
    test::RecordingOptionsMainWindow window;
    test::ScriptedSeams ui;
    std::unique_ptr<TFormOptions> form;
};

// The project box shows what the folder holds, and ticking it adds the sub-path to the folder,
// in the edit and in what the dialog stores.
TEST_F(FormOptionsDocumentTest, ProjectBoxAndFolder)
{
    // Stored with a closing slash after the sub-path, which must not keep the box from being
    // ticked.
    run.config.generalDocumentPath = QStringLiteral("/srv/Ablage/") + kSubPath + QLatin1Char('/');
    showPage("TabSh4Document");
    QCheckBox* box = form->CBDocpathCreateSubDirs;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("&Unterverzeichnisse für Projekte erstellen"));
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(box->isEnabled());

    // {Doc:Owner} is a placeholder outside the project sub-path, so the box loses its tick and is
    // disabled as well.
    type("EditDocumentPath", QStringLiteral("/srv/{Doc:Owner}/"));
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());

    type("EditDocumentPath", QStringLiteral("/srv/Ablage"));
    EXPECT_TRUE(box->isEnabled());
    // The typed folder has no closing slash. The first click yields "/srv/Ablage/" plus the
    // sub-path, and the second click removes the sub-path but leaves the slash that the first one
    // added.
    box->click();
    EXPECT_EQ(text("EditDocumentPath"), QStringLiteral("/srv/Ablage/") + kSubPath);
    EXPECT_EQ(form->Model().Text(QStringLiteral("EditDocumentPath")), QStringLiteral("/srv/Ablage/") + kSubPath);
    EXPECT_TRUE(form->Model().Modified(QStringLiteral("EditDocumentPath")));
    EXPECT_TRUE(box->isChecked());
    box->click();
    EXPECT_EQ(text("EditDocumentPath"), QStringLiteral("/srv/Ablage/"));
    EXPECT_FALSE(box->isChecked());

    // The folder button: an existing folder with its delimiter, the box following it; a
    // cancelled choice changes nothing.
    QString title, start;
    // The handler captures this by reference, so the loop below changes the answer without
    // installing another handler.
    QString answer = run.dir.path();
    InstallFolderDialogHandler([&](const QString& t, const QString& s) {
        title = t;
        start = s;
        return answer;
    });
    form->EditDocumentPathPropertiesButtonClick();
    EXPECT_EQ(title, QStringLiteral("Dokumentenverzeichnis wählen"));
    EXPECT_EQ(start, QStringLiteral("/srv/Ablage/"));
    EXPECT_EQ(text("EditDocumentPath"), run.dir.path() + QLatin1Char('/'));
    EXPECT_EQ(form->Model().Text(QStringLiteral("EditDocumentPath")), run.dir.path() + QLatin1Char('/'));
    EXPECT_FALSE(box->isChecked());
    // The empty string stands for a cancelled dialog, the other path for a folder that does not
    // exist. Both have to leave the folder chosen before in the edit.
    for (const QString& refused : {QString(), run.dir.filePath(QStringLiteral("fehlt"))}) {
        answer = refused;
        form->EditDocumentPathPropertiesButtonClick();
        EXPECT_EQ(text("EditDocumentPath"), run.dir.path() + QLatin1Char('/'));
    }
}

TEST_F(FormOptionsDocumentTest, TemplateMenuFillsTheEditThatOpenedIt)
{
    showPage("TabSh4Document");
    // The positions match those in the expected list below, which is how one edit is checked
    // against its own slot. All three start with the same text, so a template written to the wrong
    // edit shows up.
    const char* edits[] = {"EditFileNameSyntax", "EditFileNameSyntaxExport", "EditFileNameSyntax_Archive"};
    for (const char* edit : edits)
        child<QLineEdit>(QLatin1String(edit))->setText(QStringLiteral("alt"));
    struct Case {
        const char* edit;
        const char* item;
        const char* expected;
    };
    // The opening edit changes with each row, so a remembered edit from the row before would be
    // noticed. EditFileNameSyntax comes twice: {Doc:Name} is replaced by {Doc:DocNo}, not extended
    // to {Doc:Name}{Doc:DocNo}.
    const Case cases[] = {
        {"EditFileNameSyntaxExport", "PopupAutoFileName_KeyNumber", "{Doc:DocNo}_{Doc:DocID}"},
        {"EditFileNameSyntax", "PopupAutoFileName_Name", "{Doc:Name}"},
        {"EditFileNameSyntax_Archive", "PopupAutoFileName_Key", "{Doc:DocID}"},
        {"EditFileNameSyntax", "PopupAutoFileName_Number", "{Doc:DocNo}"},
    };
    QStringList expected{QStringLiteral("alt"), QStringLiteral("alt"), QStringLiteral("alt")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        form->EditFileNameSyntaxPropertiesButtonClick(QLatin1String(c.edit));
        EXPECT_TRUE(form->PopupAutoFileName->isVisible());
        // trigger() runs the action without a mouse click and does not close the menu. Hiding it
        // by hand makes the visibility check of the next row meaningful.
        form->PopupAutoFileName->findChild<QAction*>(QLatin1String(c.item))->trigger();
        form->PopupAutoFileName->hide();
        for (int i = 0; i < 3; ++i) {
            // qstrcmp returns 0 for equal strings, so just the slot of the opening edit gets a new
            // value; the others keep what earlier rows left there.
            if (qstrcmp(edits[i], c.edit) == 0)
                expected[i] = QLatin1String(c.expected);
            EXPECT_EQ(text(edits[i]), expected[i]) << edits[i];
        }
    }
    // What the dialog stores is what the edits show.
    EXPECT_EQ(form->Model().Text(QStringLiteral("EditFileNameSyntax")), QStringLiteral("{Doc:DocNo}"));
    EXPECT_EQ(form->Model().Text(QStringLiteral("EditFileNameSyntax_Archive")), QStringLiteral("{Doc:DocID}"));
}

TEST_F(FormOptionsDocumentTest, WithoutArchiveNoWriteOnceMode)
{
    showPage("TabSh4Audit");
    EXPECT_FALSE(child(QStringLiteral("Btn4aAuditActivate"))->isEnabled());
    EXPECT_FALSE(child(QStringLiteral("Label4aAuditState"))->isVisible());
    // The handler is called directly because click() on a disabled button does nothing. The
    // refusal has to come from the handler itself, and before any dialog, as the empty list below
    // shows.
    EXPECT_EQ(test::errorOf([this] { form->Btn4aAuditActivateClick(); }), QStringLiteral("nicht möglich"));
    EXPECT_EQ(test::errorOf([this] { form->Btn4ArchiveOptEnableRetentionClick(); }), QStringLiteral("nicht möglich"));
    EXPECT_TRUE(ui.dialogs().empty());
    EXPECT_FALSE(form->Model().FMustRestart);
}

// Ticking the box tells of the test and shows the local time beside the time server's; an
// unreachable server is shown as such and the box stays ticked; unticking tests nothing.
TEST_F(FormOptionsDocumentTest, RetentionBoxTestsTheTimeServer)
{
    test::SntpResponder responder;
    run.config.TimeServer = QStringLiteral("127.0.0.1:%1").arg(responder.port());
    showPage("TabSh4Audit");
    auto* box = child<QCheckBox>(QStringLiteral("CBRetentionPeriod"));
    // Answers are queued before the click because both dialogs come up while it is being handled:
    // the first answer is for the notice, the second for the result.
    ui.answer(mrOk);
    ui.answer(mrOk);
    box->click();
    ASSERT_EQ(ui.dialogs().size(), 2u);
    const TaskDialogRequest& notice = ui.dialogs()[0];
    EXPECT_EQ(notice.title, QStringLiteral("Zeitserver"));
    EXPECT_EQ(notice.text,
              QStringLiteral("Vor dem Löschen von Dokumenten wird das aktuelle Datum von einem Zeitserver geholt. Klicken "
                             "Sie bitte auf OK, um jetzt den Zugriff zu testen.\r\nStellen Sie bitte sicher, dass eine "
                             "Internet-Verbindung besteht."));
    EXPECT_EQ(notice.buttons, kOkHelp);
    EXPECT_EQ(notice.helpContext, 1996);
    const TaskDialogRequest& result = ui.dialogs()[1];
    EXPECT_EQ(result.title, QStringLiteral("Zeitserver"));
    EXPECT_EQ(result.type, TMsgDlgType::mtInformation);
    EXPECT_EQ(result.helpContext, 1996);
    // The two lines are separated by a single carriage return, without a line feed.
    const QStringList lines = result.text.split(QLatin1Char('\r'));
    ASSERT_EQ(lines.size(), 2) << result.text.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Client: ")));
    // "Client: " has 8 characters and "Zeitserver: " has 12, so mid(8) and mid(12) leave the bare
    // time texts. The tolerance in seconds allows for the clock moving on between the dialog and
    // the check.
    const QDateTime local = TextToDateTime(lines[0].mid(8));
    EXPECT_LE(qAbs(local.secsTo(QDateTime::currentDateTime())), 5);
    ASSERT_TRUE(lines[1].startsWith(QStringLiteral("Zeitserver: ")));
    EXPECT_LE(qAbs(TextToDateTime(lines[1].mid(12)).secsTo(test::SntpResponder::defaultServerTime())), 2);

    // No answer is queued for this click, since unticking must not open a dialog; the count stays
    // at 2.
    box->click();
    EXPECT_EQ(ui.dialogs().size(), 2u);

    // The server is changed while the form is open, and the warning below shows that the test uses
    // the configuration as it is at the click. Dialog 2 is the repeated notice, dialog 3 the
    // result.
    run.config.TimeServer = QStringLiteral("127.0.0.1:%1").arg(test::ClosedUdpPort());
    ui.answer(mrOk);
    ui.answer(mrOk);
    box->click();
    ASSERT_EQ(ui.dialogs().size(), 4u);
    EXPECT_EQ(ui.dialogs()[3].type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(ui.dialogs()[3].text.endsWith(
        QStringLiteral("\rZeitserver: Verbindung zu 127.0.0.1 konnte nicht hergestellt werden.")))
        << ui.dialogs()[3].text.toStdString();
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(form->Model().Bool(QStringLiteral("CBRetentionPeriod")));
}

// While an administrator password is set, changing the box needs the login; declined, the box
// returns to the stored value and nothing is tested.
TEST_F(FormOptionsDocumentTest, RetentionBoxNeedsTheLogin)
{
    test::SntpResponder responder;
    run.config.TimeServer = QStringLiteral("127.0.0.1:%1").arg(responder.port());
    run.config.SetAdminPass(QStringLiteral("GEHEIM"));
    struct Case {
        bool stored;
        bool loginAccepted;
        bool boxAfter;
        size_t dialogs;
    };
    // A declined login leaves the stored value, whichever it is. An accepted one lets the click
    // through, but the time server is tested just when that ticks the box, which gives the two
    // dialogs of the last row.
    const Case cases[] = {
        {false, false, false, 0},
        {true, false, true, 0},
        {true, true, false, 0},
        {false, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("stored %1, login %2").arg(c.stored).arg(c.loginAccepted).toStdString());
        // The flag is global and an accepted login sets it. Without the reset, the login of the
        // third row would carry over and the fourth would not ask again.
        AdminActive = false;
        run.config.RetentionPeriod = c.stored;
        window.logins = 0;
        // Takes the place of the login: it sets the flag to the outcome wanted by the row. The
        // reference to the row stays valid because the callback is replaced in the next pass.
        window.onLogin = [&c] { AdminActive = c.loginAccepted; };
        // The recorded dialogs add up over the passes, so the check below compares the difference.
        const size_t before = ui.dialogs().size();
        showPage("TabSh4Audit");
        auto* box = child<QCheckBox>(QStringLiteral("CBRetentionPeriod"));
        ASSERT_EQ(box->isChecked(), c.stored);
        for (size_t i = 0; i < c.dialogs; ++i)
            ui.answer(mrOk);
        box->click();
        EXPECT_EQ(window.logins, 1);
        EXPECT_EQ(box->isChecked(), c.boxAfter);
        EXPECT_EQ(form->Model().Bool(QStringLiteral("CBRetentionPeriod")), c.boxAfter);
        // Putting the box back after a declined login must not leave the model in its loading
        // state.
        EXPECT_FALSE(form->Model().FCfgLoading);
        EXPECT_EQ(ui.dialogs().size() - before, c.dialogs);
        // Destroyed before the next pass changes the configuration the form was given.
        form.reset();
    }
}

// ---------------------------------------------------------------- the pages with an archive open

class FormOptionsArchivePagesTest : public ::testing::Test {
protected:
    // The folders are redirected into the test's own place before the database is created, and the
    // archive is opened before a page is shown, since the pages take their state from it.
    void SetUp() override
    {
        ASSERT_TRUE(kPointsRegistered);
        ASSERT_TRUE(place.ready());
        place.keepProgramFoldersInside();
        place.config.FUserSettingsPath = place.dir.path() + QLatin1Char('/');
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
    }
    void TearDown() override
    {
        // The form was given a plain pointer to the archive, so it goes before the archive member
        // does.
        form.reset();
        AdminActive = m_adminActive;
    }

    // Builds a fresh form, so the page shows the archive's current mode. Sub-page 0 holds the
    // general settings, 1 those of the archive; on a page without sub-pages the argument has no
    // effect. Resetting first avoids two forms at once when a test calls this repeatedly.
    TFormOptions& showPage(const char* page, int subPage = 0)
    {
        form.reset();
        TOptionContext context;
        context.config = &place.config;
        context.archive = archive.get();
        form = std::make_unique<TFormOptions>(nullptr, context);
        form->show();
        const int index = FindPageIndex(QLatin1String(page));
        form->SelectPage(index);
        if (QTabWidget* tabs = form->SubPageControl(index))
            tabs->setCurrentIndex(subPage);
        return *form;
    }
    template <typename T = QWidget> T* child(const QString& name) const
    {
        T* widget = form->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    template <typename T = QWidget> T* child(const char* name) const { return child<T>(QLatin1String(name)); }
    // findChild also finds hidden widgets, so the text can be read while the label is not visible.
    QString stateText() const { return form->findChild<QLabel*>(QStringLiteral("Label4aAuditState"))->text(); }

    // The archive is created from place and therefore declared after it; form follows both and is
    // destroyed before them.
    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    test::RecordingOptionsMainWindow window;
    std::unique_ptr<TFormOptions> form;

private:
    // Copied when the fixture is constructed, before a test can change the global flag; TearDown
    // writes it back.
    bool m_adminActive = AdminActive;
};

// Allowing users to rename files unticks and disables the box that renames existing files,
// on the general and on the archive sub-page; the loaded values set the state too.
TEST_F(FormOptionsArchivePagesTest, FileNameBoxesExcludeEachOther)
{
    place.config.generalAllowEditFilename = true;
    showPage("TabSh4Document");
    EXPECT_FALSE(child(QStringLiteral("CBDefaultForExistingFile"))->isEnabled());
    EXPECT_TRUE(child(QStringLiteral("CBDefaultForExistingFile_Archive"))->isEnabled());
    for (const QString& suffix : {QString(), QStringLiteral("_Archive")}) {
        SCOPED_TRACE(suffix.toStdString());
        auto* allow = child<QCheckBox>(QStringLiteral("CBAllowEditFileName") + suffix);
        auto* existing = child<QCheckBox>(QStringLiteral("CBDefaultForExistingFile") + suffix);
        // The general box starts ticked from the configuration. This brings both passes to the
        // same starting point, with renaming by users off.
        if (allow->isChecked())
            allow->click();
        EXPECT_TRUE(existing->isEnabled());
        // Ticked first, so that allowing users to rename has something to clear.
        existing->click();
        ASSERT_TRUE(existing->isChecked());
        allow->click();
        EXPECT_FALSE(existing->isChecked());
        EXPECT_FALSE(existing->isEnabled());
        EXPECT_FALSE(form->Model().Bool(existing->objectName()));
        // Withdrawing the permission enables the other box again but does not bring its tick back.
        allow->click();
        EXPECT_TRUE(existing->isEnabled());
        EXPECT_FALSE(existing->isChecked());
    }
}

TEST_F(FormOptionsArchivePagesTest, ArchiveFolderOnlyForCopyAndMove)
{
    place.config.generalArchFileOperation = ifoNone;
    showPage("TabSh4aDocArch");
    EXPECT_FALSE(child(QStringLiteral("EditArchFilePath"))->isEnabled());
    EXPECT_FALSE(child(QStringLiteral("LabelArchFilePath"))->isEnabled());
    for (const QString& suffix : {QString(), QStringLiteral("_Archive")}) {
        auto* group = dynamic_cast<TOptionsRadioGroup*>(child(QStringLiteral("RGArchFileOperation") + suffix));
        ASSERT_NE(group, nullptr);
        // Item 2 is the choice without a file operation. Placing it in the middle takes the edit
        // from enabled to disabled and back.
        for (const int item : {0, 2, 1}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(suffix).arg(item).toStdString());
            group->Buttons()->button(item)->click();
            EXPECT_EQ(child(QStringLiteral("EditArchFilePath") + suffix)->isEnabled(), item != 2);
            EXPECT_EQ(child(QStringLiteral("LabelArchFilePath") + suffix)->isEnabled(), item != 2);
        }
    }
    // The folder button fills the edit of the sub-page shown.
    InstallFolderDialogHandler([this](const QString&, const QString&) { return place.dir.path(); });
    // TearDown of this fixture does not touch the handler, so the guard removes it on every way
    // out of the test, including a failed ASSERT.
    const auto restore = qScopeGuard([] { InstallFolderDialogHandler({}); });
    form->SubPageControl(FindPageIndex(QStringLiteral("TabSh4aDocArch")))->setCurrentIndex(1);
    const QString general = child<QLineEdit>("EditArchFilePath")->text();
    form->EditArchFilePathPropertiesButtonClick();
    EXPECT_EQ(child<QLineEdit>("EditArchFilePath_Archive")->text(), place.dir.path() + QLatin1Char('/'));
    EXPECT_EQ(form->Model().Text(QStringLiteral("EditArchFilePath_Archive")), place.dir.path() + QLatin1Char('/'));
    EXPECT_EQ(child<QLineEdit>("EditArchFilePath")->text(), general);
}

// The audit page and the RDX WORM button by the archive's mode; in audit-proof mode the RDX WORM
// button fails with "nicht möglich" before asking anything.
TEST_F(FormOptionsArchivePagesTest, ButtonsByMode)
{
    struct Case {
        const char* mode;
        std::function<void()> arrange;
        bool auditEnabled;
        QString state;
        bool rdxEnabled;
    };
    // The rows build on one archive and depend on their order: the second switches RDX on, and the
    // third has to switch it off again before audit-proof mode can be activated.
    const Case cases[] = {
        {"none", [] {}, true, QString(), true},
        {"RDX", [this] { ASSERT_TRUE(archive->ActivateRdxWormRetentionMode()); }, false,
         QStringLiteral("RDX-WORM ist bereits aktiviert."), true},
        {"audit-proof",
         [this] {
             ASSERT_TRUE(archive->DeactivateRdxWormRetentionMode());
             // Queued beforehand because the archive asks for confirmation during the activation.
             place.ui.answer(mrYes);
             ASSERT_TRUE(archive->ActivateAuditProofMode());
         },
         false, QStringLiteral("GoBD-Modus ist bereits aktiviert."), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A failed ASSERT inside the lambda leaves only the lambda, so the checks below still run
        // for that row.
        c.arrange();
        showPage("TabSh4Audit");
        EXPECT_EQ(child("Btn4aAuditActivate")->isEnabled(), c.auditEnabled);
        EXPECT_EQ(child("Label4aAuditState")->isVisible(), !c.state.isEmpty());
        EXPECT_EQ(stateText(), c.state);
        showPage("TabSh4Document", 1);
        EXPECT_TRUE(child("Btn4ArchiveOptEnableRetention")->isVisible());
        EXPECT_EQ(child("Btn4ArchiveOptEnableRetention")->isEnabled(), c.rdxEnabled);
    }
    const size_t dialogs = place.ui.dialogs().size();
    // The form left by the last pass belongs to the audit-proof row. Its button is disabled, so
    // the handler is called directly, and the unchanged dialog count shows that it refuses before
    // asking.
    EXPECT_EQ(test::errorOf([this] { form->Btn4ArchiveOptEnableRetentionClick(); }), QStringLiteral("nicht möglich"));
    EXPECT_EQ(place.ui.dialogs().size(), dialogs);
    EXPECT_EQ(archive->WormMode(), wormAuditProof);
    EXPECT_FALSE(form->Model().FMustRestart);
}

// The activation asks through the archive, reports "Fertig" and shows the new state at once.
TEST_F(FormOptionsArchivePagesTest, AuditProofModeFromThePage)
{
    showPage("TabSh4Audit");
    place.ui.answer(mrYes);  // the archive's confirmation
    place.ui.answer(mrOk);
    static_cast<QPushButton*>(child("Btn4aAuditActivate"))->click();
    EXPECT_EQ(archive->WormMode(), wormAuditProof);
    const TaskDialogRequest& done = place.ui.dialogs().back();
    EXPECT_EQ(done.title, QStringLiteral("Fertig"));
    EXPECT_EQ(done.text, QStringLiteral("GoBD-Modus wurde aktiviert."));
    EXPECT_EQ(done.buttons, kOkHelp);
    EXPECT_EQ(done.helpContext, 2300);
    // The same form is still open, so the button and the label must have been refreshed by the
    // handler and not by loading the page anew.
    EXPECT_FALSE(child("Btn4aAuditActivate")->isEnabled());
    EXPECT_TRUE(child("Label4aAuditState")->isVisible());
    EXPECT_EQ(stateText(), QStringLiteral("GoBD-Modus ist bereits aktiviert."));
}

// Cancel changes nothing; Yes switches at once, reports and calls for a restart; switching off
// asks the other question; a refused administrator password in the archive's routine ends it
// without a report.
TEST_F(FormOptionsArchivePagesTest, RdxWormOnAndOffFromThePage)
{
    showPage("TabSh4Document", 1);
    auto* button = static_cast<QPushButton*>(child("Btn4ArchiveOptEnableRetention"));
    EXPECT_EQ(button->text(), QStringLiteral("RDX WORM. Hinweise und Aktivierung..."));
    place.ui.answer(mrCancel);
    button->click();
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].title, QStringLiteral("RDX WORM aktivieren"));
    EXPECT_EQ(archive->WormMode(), wormNone);
    EXPECT_FALSE(form->Model().FMustRestart);

    // One answer for the question and one for the report. With the cancelled question before, that
    // makes three dialogs, and the report is at index 2.
    place.ui.answer(mrYes);
    place.ui.answer(mrOk);
    button->click();
    EXPECT_EQ(archive->WormMode(), wormRdxRetention);
    EXPECT_TRUE(form->Model().FMustRestart);
    ASSERT_EQ(place.ui.dialogs().size(), 3u);
    EXPECT_EQ(place.ui.dialogs()[2].title, QStringLiteral("Fertig"));
    EXPECT_EQ(place.ui.dialogs()[2].text, RdxWormDoneText(true, true));
    EXPECT_EQ(place.ui.dialogs()[2].helpContext, 1999);
    EXPECT_EQ(place.ui.dialogs()[2].buttons, kOkHelp);
    EXPECT_TRUE(child<QLabel>(QStringLiteral("Label4ArchiveOpt2"))
                    ->text()
                    .endsWith(QStringLiteral("Ist derzeit aktiviert.")));

    // Cleared because the activation left it set; otherwise the check after the refused password
    // could not tell whether the flag was set again.
    form->Model().FMustRestart = false;
    // Set while the form is open, yet the next question already carries the administrator footer,
    // so the need for a login is determined at the click.
    place.config.SetAdminPass(QStringLiteral("GEHEIM"));
    AdminActive = false;
    place.ui.answer(mrYes);
    // The empty entry stands for a refused password. The question itself still appears as the
    // fourth dialog, but no report follows and the mode stays.
    place.ui.answerPassword(QString());
    button->click();
    ASSERT_EQ(place.ui.dialogs().size(), 4u);
    EXPECT_EQ(place.ui.dialogs()[3].title, QStringLiteral("RDX WORM deaktivieren"));
    EXPECT_EQ(place.ui.dialogs()[3].footerText, QStringLiteral("\r\nFür diese Funktion benötigen Sie Administrator-Rechte."));
    EXPECT_EQ(archive->WormMode(), wormRdxRetention);
    EXPECT_FALSE(form->Model().FMustRestart);

    place.ui.answer(mrYes);
    // Entered in lower case although it was set in capitals; the deactivation is expected to go
    // through all the same.
    place.ui.answerPassword(QStringLiteral("geheim"));
    place.ui.answer(mrOk);
    button->click();
    EXPECT_EQ(archive->WormMode(), wormNone);
    EXPECT_TRUE(form->Model().FMustRestart);
    EXPECT_EQ(place.ui.dialogs().back().text, RdxWormDoneText(false, true));
    EXPECT_TRUE(button->isEnabled());
}

}  // namespace
}  // namespace zv
