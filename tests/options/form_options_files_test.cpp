// Units: form_options_files

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "archive/archive_db.h"
#include "capture/import/import_profiles.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/module_hooks.h"
#include "foundation/files/file_security.h"
#include "foundation/platform/shell_registration.h"
#include "foundation/settings/configuration.h"
#include "options/form_options.h"
#include "options/form_secure_file_access.h"
#include "options/options_pages.h"
#include "options/secure_file_access_rules.h"
#include "tests/archive/archive_support.h"
#include "tests/options/options_test_support.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// Drives the options dialog through its actions and controls to check the pages for access
// definitions, autostart and updates. The fixture fills a test folder with an SQLite archive and
// three ini files, and showPage() builds a new form over them for the wanted page. A test then
// queues button answers in ui, sets up a ModalAnswerer where the nested editor will open, and
// triggers an action. Both must be in place beforehand, since the modal dialogs run inside the
// trigger call. Afterwards the test reads the recorded dialogs, the list boxes and the form's
// working model.
const bool kPointsRegistered = (RegisterOptionsInstallPoints(), true);

// An archive with one document of the definition "Buchhaltung", which is also the default for
// new documents, one import profile and one scan profile using it.
class FormOptionsFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The constant is set by a comma expression that runs RegisterOptionsInstallPoints()
        // during static initialisation and then yields true. Using it here ties the fixture to
        // that registration.
        ASSERT_TRUE(kPointsRegistered);
        ASSERT_TRUE(place.ready());
        // Dialogs without a queued answer have to pass, because the autostart tests, for example,
        // let messages appear without queuing anything for them.
        ui.allowUnscripted();
        place.keepProgramFoldersInside();
        place.config.FUserSettingsPath = place.dir.path() + QLatin1Char('/');
        // The tables must exist before the archive is opened and before the INSERT below can add
        // its row.
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO document (docid, applname, accessrights) VALUES (7, 'Brief', 'Buchhaltung')"));
        TFieldAttr* field = archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("accessrights"));
        ASSERT_NE(field, nullptr);
        // Lower case here, upper case in scan.ini and mixed case in the document row: the usage
        // report is expected to find all of them under "Buchhaltung", so the data also pins that
        // definition names match regardless of case.
        field->ValNew = QStringLiteral("buchhaltung");
        const QString common = place.config.CommonFilesPath;
        // The second section gives "Vertrieb" one use of its own. The deletion part of the copy
        // test needs it to get the in-use warning, while the report on "Buchhaltung" has to leave
        // it out.
        test::writeBytes(common + QStringLiteral("scan.ini"),
                         "[Farbe]\r\nField_accessrights=BUCHHALTUNG\r\n[Grau]\r\nField_accessrights=Vertrieb\r\n");
        test::writeBytes(common + QStringLiteral("import.ini"),
                         "[Post]\r\nMode=1\r\nField_accessrights=Buchhaltung\r\n");
        // Each section is one definition and each line in it an account with its rights.
        // AccessItems() returns those lines in the same form, such as "meier=RX".
        test::writeBytes(common + QStringLiteral("access.ini"),
                         "[Buchhaltung]\r\nmeier=RX\r\n[Vertrieb]\r\nschulz=A\r\n");
        // Both objects are created once the ini files exist, so they find the content whenever
        // they read it. TImportProfiles gets no path, whereas TFileSecurity is told which file to
        // use.
        profiles = std::make_unique<TImportProfiles>();
        security = std::make_unique<TFileSecurity>(common + QStringLiteral("access.ini"));
    }
    // The dialog goes first, while the configuration, archive, profiles and security object it was
    // given as raw pointers are still alive.
    void TearDown() override { form.reset(); }

    // A further call builds the new form before the assignment destroys the old one, so both exist
    // for a moment. References and widget pointers taken from the earlier form are invalid
    // afterwards.
    TFormOptions& showPage(const char* page, int subPage = 0)
    {
        // Holds plain pointers to fixture members; ownership stays with the fixture. A test that
        // wants another security object must therefore replace it before calling showPage().
        TOptionContext context;
        context.config = &place.config;
        context.archive = archive.get();
        context.importProfiles = profiles.get();
        context.fileSecurity = security.get();
        form = std::make_unique<TFormOptions>(nullptr, context);
        form->show();
        const int index = FindPageIndex(QLatin1String(page));
        form->SelectPage(index);
        // A page without sub pages yields no tab widget, and subPage then has no effect. On
        // "TabSh10dFileSecure" 0 is the general list and 1 the archive's own.
        if (QTabWidget* tabs = form->SubPageControl(index))
            tabs->setCurrentIndex(subPage);
        return *form;
    }
    // Keeps the row order, so a comparison with the result checks the order of the entries as well
    // as their names.
    static QStringList names(const QListWidget* list)
    {
        QStringList result;
        for (int row = 0; row < list->count(); ++row)
            result << list->item(row)->text();
        return result;
    }
    // The edit, delete and usage actions work on the current entry, so this comes before the
    // trigger. A missing or duplicate name fails the assertion, which leaves only this helper; the
    // calling test runs on with the failure recorded.
    static void select(QListWidget* list, const QString& name)
    {
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        list->setCurrentItem(found.first());
    }
    // Answers the definition editor with that name and those accounts, confirmed.
    static test::ModalAnswerer editorAnswer(const QString& name, const QStringList& lines = {})
    {
        // Name and lines are captured by value, because the lambda runs later, when the arguments
        // of editorAnswer() are gone.
        return test::ModalAnswerer([name, lines](QDialog& dialog) {
            auto* editor = qobject_cast<TFormSecureFileAccess*>(&dialog);
            if (!editor)
                return;
            editor->EditAccessName->setText(name);
            // An empty list means "leave the accounts alone": the editor keeps what it loaded,
            // which lets a test change the name only.
            if (!lines.isEmpty())
                editor->SetAccountLines(lines);
            editor->BtnOk->click();
        });
    }

    test::ArchivePlace place{test::Engine::SQLite};
    // The initialiser calls place, so place has to be declared above it. Destruction runs in
    // reverse, with form first and place last.
    std::unique_ptr<TArchiveDB> archive = place.archive();
    test::RecordingOptionsMainWindow window;
    // Takes the queued answers and records the dialogs. Several tests compare the number of
    // records before and after an action to prove that nothing was asked.
    test::ScriptedSeams ui;
    std::unique_ptr<TImportProfiles> profiles;
    std::unique_ptr<TFileSecurity> security;
    std::unique_ptr<TFormOptions> form;
};

TEST_F(FormOptionsFilesTest, UsageReportCountsEveryPlace)
{
    showPage("TabSh10dFileSecure");
    QString report;
    EXPECT_TRUE(form->GetAccessDefinitionUsage(QStringLiteral("Buchhaltung"), report));
    // The numbers follow from SetUp(): the row with docid 7 is the active document, ValNew gives
    // "neue Dokumente: ja", [Post] is the import profile and [Farbe] the scan profile. Everything
    // else stays at 0 or "nein".
    const QString expected =
        QStringLiteral("Verwendung der Sicherheitsrichtlinie \"Buchhaltung\"\r\nIm Archiv \"%1\":\r\n"
                       "   1 aktive Dokumente\r\n   0 archivierte Dokumente\r\n   0 Dokumente im Papierkorb\r\n"
                       "Als Vorgabe für:\r\n   neue Dokumente: ja\r\n   geänderte Dokumente: nein\r\n"
                       "Als Vorgabewert für:\r\n   0 Dokumenttypen\r\n   1 Importprofile\r\n   1 Scan-Profile\r\n"
                       "   0 Dokumentvorlagen")
            .arg(archive->Caption());
    EXPECT_EQ(report, expected);
    // A name used nowhere makes the method return false; this is how a caller tells whether a
    // warning is due.
    EXPECT_FALSE(form->GetAccessDefinitionUsage(QStringLiteral("Niemand"), report));

    // The action takes its name from the selected entry and must show the very text the method
    // returned above.
    select(form->ListBoxFileAccess, QStringLiteral("Buchhaltung"));
    form->ActFileAccessUsageInfo->trigger();
    ASSERT_FALSE(ui.dialogs().empty());
    EXPECT_EQ(ui.dialogs().back().text, expected);
}

// Renaming a definition in use warns with the report; No leaves name and definition as they
// were. Editing without renaming asks nothing and replaces the rights.
TEST_F(FormOptionsFilesTest, RenameInUseAnsweredNoKeepsTheName)
{
    showPage("TabSh10dFileSecure");
    select(form->ListBoxFileAccess, QStringLiteral("Buchhaltung"));
    {
        auto answer = editorAnswer(QStringLiteral("Finanzen"));
        // Meant for the in-use warning that follows the confirmed editor; the editor itself is
        // closed by the answerer, not by this queue.
        ui.answer(mrNo);
        form->ActFileAccessEdit->trigger();
        EXPECT_EQ(answer.opened, 1);
    }
    const TaskDialogRequest& warning = ui.dialogs().back();
    EXPECT_TRUE(warning.text.contains(QStringLiteral("neue Dokumente: ja")));
    EXPECT_TRUE(warning.text.endsWith(QStringLiteral("\n\nMöchten Sie trotzdem fortfahren?")));
    EXPECT_EQ(warning.defaultButton, TMsgDlgBtn::mbNo);
    EXPECT_EQ(names(form->ListBoxFileAccess), (QStringList{"Buchhaltung", "Vertrieb"}));
    TFileSecurity& working = *form->Model().FFileSecurity;
    // GetAccessDefinition() searches the source that is currently chosen, and an action can leave
    // another one selected. The source is therefore set again after each action, before the
    // definitions are read.
    working.SetCurrCfgSource(cfsGeneral);
    EXPECT_EQ(working.GetAccessDefinition(QStringLiteral("Buchhaltung"))->AccessItems(), QStringList{"meier=RX"});

    // Saving under the same name is no rename, so although "Buchhaltung" is in use the number of
    // dialogs must not grow.
    const size_t asked = ui.dialogs().size();
    {
        auto answer = editorAnswer(QStringLiteral("Buchhaltung"), {QStringLiteral("meier=RXW")});
        form->ActFileAccessEdit->trigger();
    }
    EXPECT_EQ(ui.dialogs().size(), asked);
    working.SetCurrCfgSource(cfsGeneral);
    EXPECT_EQ(working.GetAccessDefinition(QStringLiteral("Buchhaltung"))->AccessItems(), QStringList{"meier=RXW"});
    // This flag belongs to the general list; changes to the archive's list are marked in
    // FSecFileModified_Archive.
    EXPECT_TRUE(form->Model().FSecFileModified);

    // Renaming onto another definition's name is refused and loses neither.
    {
        // Differs from the existing "Vertrieb" only in case and is refused all the same, so the
        // check for duplicates ignores case too.
        auto answer = editorAnswer(QStringLiteral("vertrieb"));
        form->ActFileAccessEdit->trigger();
    }
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("\"vertrieb\" ist bereits vorhanden."));
    EXPECT_EQ(names(form->ListBoxFileAccess), (QStringList{"Buchhaltung", "Vertrieb"}));
    working.SetCurrCfgSource(cfsGeneral);
    EXPECT_EQ(working.GetAccessDefinition(QStringLiteral("Buchhaltung"))->AccessItems(), QStringList{"meier=RXW"});
    EXPECT_EQ(working.GetAccessDefinition(QStringLiteral("Vertrieb"))->AccessItems(), QStringList{"schulz=A"});
}

// An archive definition longer than the option table holds is reported and kept. The length
// is that of the value as stored, where an account with a blank stands in quotes.
TEST_F(FormOptionsFilesTest, OverlongArchiveDefinitionIsReportedAndKept)
{
    struct Case {
        int limit;
        QStringList lines;
        bool reported;
    };
    // In the first case meier=RXWDPO alone has 12 characters and is over 10. The other two sit on
    // either side of the boundary: 17 stored characters are too many for 16 and just fit 17, so a
    // value as long as the limit is accepted.
    const Case cases[] = {
        {10, {QStringLiteral("meier=RXWDPO"), QStringLiteral("schulz=A")}, true},
        {16, {QStringLiteral("Domain Users=RX")}, true},  // 15 characters, 17 with the quotes
        {17, {QStringLiteral("Domain Users=RX")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        // Every case gets a new form. The expected list of just "Lang" depends on it, since the
        // previous case added an entry of that name to its own form.
        showPage("TabSh10dFileSecure", 1);
        // The limit is a field of the form's model, so it can only be set once showPage() has
        // built that form.
        form->Model().FArchiveOptValueLength = c.limit;
        const size_t asked = ui.dialogs().size();
        {
            auto answer = editorAnswer(QStringLiteral("Lang"), c.lines);
            form->ActFileAccessNew->trigger();
        }
        if (c.reported) {
            ASSERT_EQ(ui.dialogs().size(), asked + 1);
            const TaskDialogRequest& error = ui.dialogs().back();
            EXPECT_EQ(error.title, QStringLiteral("Archivspezifische Einstellung"));
            EXPECT_EQ(error.text, QStringLiteral("Zugriffsrechte kann nicht gespeichert werden. "
                                                 "Das Datenfeld optvalue kann maximal %1 Zeichen aufnehmen.")
                                      .arg(c.limit));
        } else {
            EXPECT_EQ(ui.dialogs().size(), asked);
        }
        // These checks stand outside the branch on purpose: entry, accounts and modified flag must
        // be there whether or not the error was shown.
        EXPECT_EQ(names(form->ListBoxFileAccess_Archive), QStringList{"Lang"});
        EXPECT_TRUE(form->Model().FSecFileModified_Archive);
        TFileSecurity& working = *form->Model().FFileSecurity;
        working.SetCurrCfgSource(cfsArchive);
        EXPECT_EQ(working.GetAccessDefinition(QStringLiteral("Lang"))->AccessItems(), c.lines);
        // The general list is untouched.
        EXPECT_EQ(names(form->ListBoxFileAccess), (QStringList{"Buchhaltung", "Vertrieb"}));
    }
}

// A stored archive name longer than the name limit is left whole in the editor, so a plain
// edit stays an edit; a name within the limit gets the limit.
TEST_F(FormOptionsFilesTest, ArchiveNameLimitNeverCutsAStoredName)
{
    showPage("TabSh10dFileSecure", 1);
    form->Model().FArchiveOptNameLength = 40;
    const int limit = ArchiveAccessNameMaxLength(40);
    // With a limit of 0 or less, longName would not be a proper over-long name and the expected
    // maxLength would mean nothing.
    ASSERT_GT(limit, 0);
    const QString longName(limit + 5, QLatin1Char('n'));
    TFileSecurity& working = *form->Model().FFileSecurity;
    working.SetCurrCfgSource(cfsArchive);
    // The New action would fill both the working definitions and the list box. Here it is
    // bypassed, so each name is added to the definitions and, below, to the list box.
    working.AddDefinition(longName)->SetAccountLine(QStringLiteral("meier=RX"));
    working.AddDefinition(QStringLiteral("Kurz"))->SetAccountLine(QStringLiteral("meier=RX"));
    form->ListBoxFileAccess_Archive->addItem(longName);
    form->ListBoxFileAccess_Archive->addItem(QStringLiteral("Kurz"));
    for (const QString& name : {longName, QStringLiteral("Kurz")}) {
        SCOPED_TRACE(name.toStdString());
        select(form->ListBoxFileAccess_Archive, name);
        QString shown;
        int maxLength = 0;
        // Capturing by reference is fine here, as the answerer ends with the loop pass, before
        // shown and maxLength do.
        test::ModalAnswerer answer([&](QDialog& dialog) {
            if (auto* editor = qobject_cast<TFormSecureFileAccess*>(&dialog)) {
                shown = editor->EditAccessName->text();
                maxLength = editor->EditAccessName->maxLength();
                editor->SetAccountLines({QStringLiteral("meier=RXW")});
                editor->BtnOk->click();
            }
        });
        const size_t asked = ui.dialogs().size();
        form->ActFileAccessEdit->trigger();
        EXPECT_EQ(shown, name);
        // 32767 is the default maximum of a QLineEdit, so no limit was set for the long name. A
        // smaller one would cut the text, and confirming the editor would then look like a rename.
        EXPECT_EQ(maxLength, name == longName ? 32767 : limit);
        EXPECT_EQ(ui.dialogs().size(), asked);  // no rename warning
        working.SetCurrCfgSource(cfsArchive);
        const TFileSecurityAccessDefinition* definition = working.GetAccessDefinition(name);
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->AccessItems(), QStringList{"meier=RXW"});
    }
    // Both names are unchanged and appear once: the edits neither shortened an entry nor added a
    // second one.
    EXPECT_EQ(names(form->ListBoxFileAccess_Archive), (QStringList{longName, QStringLiteral("Kurz")}));
}

// Copying the general list replaces the archive's definitions.
TEST_F(FormOptionsFilesTest, CopyGeneralListReplacesTheArchiveList)
{
    showPage("TabSh10dFileSecure", 1);
    {
        // Exists only in the archive's list. It has to be gone after the copy, which tells
        // replacing from merging.
        auto answer = editorAnswer(QStringLiteral("Eigen"), {QStringLiteral("meier=A")});
        form->ActFileAccessNew->trigger();
    }
    ASSERT_TRUE(form->ActFileAccessCopyGlobalArchive->isEnabled());
    ui.answer(mrYes);
    form->ActFileAccessCopyGlobalArchive->trigger();
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("Sollen die Einstellungen von Seite \"Allgemein\" kopiert werden?"));
    EXPECT_EQ(names(form->ListBoxFileAccess_Archive), (QStringList{"Buchhaltung", "Vertrieb"}));

    // Deleting asks, then warns for a definition in use ("Vertrieb" by a scan profile).
    select(form->ListBoxFileAccess_Archive, QStringLiteral("Vertrieb"));
    // The answers are used in order: the first confirms the deletion, the second the in-use
    // warning.
    ui.answer(mrYes);
    ui.answer(mrYes);
    form->ActFileAccessDel->trigger();
    EXPECT_EQ(ui.dialogs().back().type, TMsgDlgType::mtWarning);
    EXPECT_EQ(names(form->ListBoxFileAccess_Archive), QStringList{"Buchhaltung"});
    select(form->ListBoxFileAccess_Archive, QStringLiteral("Buchhaltung"));
    ui.answer(mrYes);
    // Confirming the deletion but declining the warning leaves the entry in place.
    ui.answer(mrNo);
    form->ActFileAccessDel->trigger();
    EXPECT_EQ(names(form->ListBoxFileAccess_Archive), QStringList{"Buchhaltung"});
}

TEST_F(FormOptionsFilesTest, CopyIsDisabledWhileTheGeneralListIsEmpty)
{
    // The file does not exist, so the general list is empty. The swap has to come before
    // showPage(), which hands the pointer to the form.
    security = std::make_unique<TFileSecurity>(place.dir.filePath(QStringLiteral("fehlt.ini")));
    showPage("TabSh10dFileSecure", 1);
    EXPECT_FALSE(form->ActFileAccessCopyGlobalArchive->isEnabled());
    EXPECT_TRUE(form->ActFileAccessNew->isEnabled());
    // The archive's list has no entry either, so there is nothing to edit, while a new definition
    // can still be made.
    EXPECT_FALSE(form->ActFileAccessEdit->isEnabled());
}

TEST_F(FormOptionsFilesTest, AutostartSwitchesOnAndOff)
{
    // Set before the page is shown, so that its buttons start from the state of this folder and
    // the test leaves the real autostart folder of the account alone.
    test::ScopedEnv configHome("XDG_CONFIG_HOME", place.dir.filePath(QStringLiteral("config")));
    showPage("TabSh11Link");
    ASSERT_TRUE(form->ActAutoStartActive->isEnabled());
    EXPECT_FALSE(form->ActAutoStartDeactive->isEnabled());
    form->ActAutoStartActive->trigger();
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("Der Programm-Autostart wurde aktiviert."));
    // The entry lies in "autostart" below XDG_CONFIG_HOME. Nothing in this test makes these
    // folders, so activating has to.
    EXPECT_TRUE(QFile::exists(place.dir.filePath(QStringLiteral("config/autostart/ZevaraPro.desktop"))));
    EXPECT_FALSE(form->ActAutoStartActive->isEnabled());
    EXPECT_TRUE(form->ActAutoStartDeactive->isEnabled());
    form->ActAutoStartDeactive->trigger();
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("Der Programm-Autostart wurde deaktiviert."));
    EXPECT_FALSE(QFile::exists(place.dir.filePath(QStringLiteral("config/autostart/ZevaraPro.desktop"))));
    EXPECT_TRUE(form->ActAutoStartActive->isEnabled());
    EXPECT_FALSE(form->ActAutoStartDeactive->isEnabled());
}

// An entry that cannot be written is reported as such, never as done.
TEST_F(FormOptionsFilesTest, AutostartThatCannotBeWrittenIsAnError)
{
    const QString blocked = place.dir.filePath(QStringLiteral("config"));
    test::writeBytes(blocked, "no folder");  // the autostart folder cannot be made below a file
    test::ScopedEnv configHome("XDG_CONFIG_HOME", blocked);
    showPage("TabSh11Link");
    form->ActAutoStartActive->trigger();
    ASSERT_FALSE(ui.dialogs().empty());
    EXPECT_EQ(ui.dialogs().back().text, QStringLiteral("Der Programm-Autostart konnte nicht aktiviert werden."));
    EXPECT_EQ(ui.dialogs().back().type, TMsgDlgType::mtError);
    // The buttons follow the actual state, still off, so switching on can be tried again.
    EXPECT_TRUE(form->ActAutoStartActive->isEnabled());
    EXPECT_FALSE(form->ActAutoStartDeactive->isEnabled());
}

// Both ways are chosen in turn, so the test sees the controls of one way being disabled as well as
// those of the other being enabled.
TEST_F(FormOptionsFilesTest, UpdatePageEnablesByTheChosenWay)
{
    showPage("TabSh13Update");
    auto* lan = form->findChild<QRadioButton*>(QStringLiteral("UpdRBLan"));
    auto* standard = form->findChild<QRadioButton*>(QStringLiteral("UpdRBStandard"));
    ASSERT_TRUE(lan && standard);
    // click() acts like the user and also emits clicked(), which setChecked() would not.
    lan->click();
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("UpdLanCreateINF"))->isEnabled());
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("UpdStandardCBAutoCheck"))->isEnabled());
    standard->click();
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("UpdLanCreateINF"))->isEnabled());
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("UpdStandardCBAutoCheck"))->isEnabled());
}

}  // namespace
}  // namespace zv
