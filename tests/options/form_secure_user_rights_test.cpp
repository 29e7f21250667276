// Units: form_secure_user_rights, form_secure_user_rights_logic

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <QLineEdit>

#include "admin/form_edit_fields.h"
#include "admin/install_points.h"
#include "archive/archive_db.h"
#include "database/secure_setting_text.h"
#include "forms/ze_action.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/context_help.h"
#include "foundation/ze_error.h"
#include "options/form_options.h"
#include "options/form_secure_user_rights.h"
#include "options/options_main_window.h"
#include "output/forms/form_document_template.h"
#include "output/templates/template_option_frames.h"
#include "tests/archive/archive_support.h"
#include "tests/options/options_test_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// The comma expression runs the registration while the program's globals are initialised, before a
// test starts, and leaves true behind for a test to assert.
const bool kPointsRegistered = (RegisterOptionsInstallPoints(), true);

using C = TSecureChoice;

// The form shown without a modal loop, so that a test can look at it and close it.
struct ShownForm {
    // The account callbacks are set before Prepare() and show(), so the form works with the fixed
    // lists below from the start and does not ask the system for accounts.
    explicit ShownForm(const TSecureRightsView& view)
    {
        form.Logic().SetAccountLister([this](QStringList& list) {
            // Counts the calls, so that a test can tell whether the account list was gathered
            // again or reused.
            ++listings;
            list << accounts;
        });
        form.Logic().SetAccountResolver([this](const QString& name) { return known.contains(name); });
        form.Prepare(view);
        form.show();
    }
    ~ShownForm() { form.hide(); }

    TFormSecureUserRights form;
    QStringList accounts{QStringLiteral("PC\\anna"), QStringLiteral("PC\\Buchhaltung")};
    // The one name the resolver accepts. It is missing from `accounts`, which keeps looking up a
    // name apart from offering it.
    QStringList known{QStringLiteral("PC\\otto")};
    int listings = 0;
};

// The real dialog installed for the callers below while it lives.
struct RealDialogs {
    RealDialogs() { InstallSecureUserRightsForms(); }
    ~RealDialogs()
    {
        InstallSecureUserRightsItemFormFactory(previousItem);
        InstallSecureUserRightsFormFactory(previousTemplate);
    }
    // Installing an empty factory returns the one in force. These initialisers run before the
    // constructor body, so the earlier factories are saved before the real ones go in, and the
    // destructor can put them back.
    SecureUserRightsItemFormFactory previousItem = InstallSecureUserRightsItemFormFactory({});
    SecureUserRightsFormFactory previousTemplate = InstallSecureUserRightsFormFactory({});
};

// A new, open SQLite archive of the place.
std::unique_ptr<TArchiveDB> openArchive(test::ArchivePlace& place)
{
    std::unique_ptr<TArchiveDB> archive = place.archive();
    // A database that could not be created gives a null pointer, which the callers assert against
    // before they use the archive.
    if (!archive->CreateNewDatabase(nullptr))
        return nullptr;
    archive->Open();
    return archive;
}

// Once the modal loop runs: notes the shared dialog's caption, picks nobody and presses OK.
void chooseNobodyWhenShown(QString& title)
{
    // Must be called before the call that opens the dialog, since that call blocks. The title is
    // written through a reference, so the caller's string has to live until the dialog has closed.
    QTimer::singleShot(0, [&title] {
        TFormSecureUserRights* form = FormSecureUserRights();
        ASSERT_NE(form, nullptr);
        title = form->windowTitle();
        form->RBNobody->setChecked(true);
        form->BtnOk->click();
    });
}

TSecureRightsView commandView(const QString& name, const QString& setting)
{
    // The braces hold the action's name, its caption with an ampersand, its hint as "short|long"
    // and its help context. The form shows "Drucken" and only the part of the hint after the bar.
    return TSecureUserRightsLogic::CommandView({name, QStringLiteral("&Drucken"), QStringLiteral("Drucken|Druckt das Dokument"), 4711},
                                               QStringLiteral("Datei"), setting);
}

TSecureRightsView itemView(const QString& setting)
{
    // The first text starts the captions of the choices, as in "Gültig für niemanden"; the second
    // names the item and becomes the window title.
    return TSecureUserRightsLogic::ItemView(QStringLiteral("Gültig"), QStringLiteral("Importprofil \"Post\""), setting);
}

// A stored token opens on its choice, and OK without a change stores the same token (blanks
// only aside, which become the empty token).
TEST(FormSecureUserRights, StoredTokenOpensOnItsChoiceAndComesBack)
{
    struct Case {
        const char* token;
        // Selects a command or an item view. Commands offer the administrator choice and items
        // offer "nobody", so each token is tried in a view that can show it.
        bool command;
        C choice;
        QStringList accounts;
        const char* stored;
    };
    // Account lists are comma-separated, and a name with a blank is quoted. They come back sorted
    // with duplicates kept: "zeta,Alpha,zeta" is stored as "Alpha,zeta,zeta".
    const Case cases[] = {
        {"   ", false, C::VisibleForAll, {}, ""},
        {"", true, C::VisibleForAll, {}, ""},
        {"(zeAdmin)", true, C::VisibleForAdmin, {}, "(zeAdmin)"},
        {"(Nobody)", false, C::Nobody, {}, "(Nobody)"},
        {"\"PC\\Anna Maier\",PC\\bob", false, C::VisibleForUserGroup, {"PC\\Anna Maier", "PC\\bob"},
         "\"PC\\Anna Maier\",PC\\bob"},
        // Only the exact spelling is the administrator token.
        {"(ZEADMIN)", true, C::VisibleForUserGroup, {"(ZEADMIN)"}, "(ZEADMIN)"},
        {"zeta,Alpha,zeta", false, C::VisibleForUserGroup, {"Alpha", "zeta", "zeta"}, "Alpha,zeta,zeta"},
    };
    for (const Case& c : cases) {
        // The form works with display text, not with tokens, so each token is converted on the way
        // in and back again before it is compared.
        const QString display = SecureSettingToText(QString::fromUtf8(c.token));
        const TSecureRightsView view = c.command ? commandView(QStringLiteral("ActPrint"), display) : itemView(display);
        ShownForm shown(view);
        EXPECT_EQ(shown.form.CheckedChoice(), c.choice) << c.token;
        EXPECT_EQ(shown.form.Accounts(), c.accounts) << c.token;
        EXPECT_EQ(TextToSecureSetting(shown.form.GetSecureSetting()), QString::fromUtf8(c.stored)) << c.token;
    }
}

TEST(FormSecureUserRights, EachKindShowsItsTextsAndChoices)
{
    {
        // Each kind has its own block, so its form is hidden and destroyed before the next one is
        // shown.
        ShownForm shown(commandView(QStringLiteral("ActPrint"), QStringLiteral("für jeden")));
        TFormSecureUserRights& f = shown.form;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Sichtbarkeit für Befehl \"Drucken\""));
        EXPECT_EQ(f.LabelActionInfo->text(),
                  QStringLiteral("Menü: Datei\nBezeichnung: Drucken\nHinweis: Druckt das Dokument"));
        EXPECT_EQ(f.LabelActionInfo->toolTip(), QStringLiteral("Druckt das Dokument"));
        EXPECT_EQ(HelpContextOf(f.LabelActionInfo), 4711);
        EXPECT_TRUE(f.BtnMenuItemHelp->isVisible());
        EXPECT_TRUE(f.BtnMenuItemHelp->isEnabled());
        EXPECT_TRUE(f.RBVisibleForAdmin->isVisible());
        EXPECT_FALSE(f.RBNobody->isVisible());
        EXPECT_EQ(f.RBVisibleForAdmin->text(), QStringLiteral("Sichtbar nur für den Zevara-Administrator"));
        EXPECT_EQ(f.GroupBoxUserRights->title(), QStringLiteral("Sicherheitseinstellungen"));
    }
    {
        ShownForm shown(itemView(QStringLiteral("für niemanden")));
        TFormSecureUserRights& f = shown.form;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Importprofil \"Post\""));
        EXPECT_EQ(f.LabelActionInfo->text(), QStringLiteral("Sicherheitseinstellungen\nImportprofil \"Post\""));
        // An item has no help context of its own, so the help button is hidden rather than
        // disabled.
        EXPECT_FALSE(f.BtnMenuItemHelp->isVisible());
        EXPECT_FALSE(f.RBVisibleForAdmin->isVisible());
        EXPECT_EQ(f.RBNobody->text(), QStringLiteral("Gültig für niemanden"));
        EXPECT_EQ(f.RBVisibleForAll->text(), QStringLiteral("Gültig für jeden (keine Einschränkung)"));
        // The administrator's text is no choice here: it reads as accounts.
        QStringList accounts;
        EXPECT_EQ(TSecureUserRightsLogic::ChoiceFromText(QStringLiteral("nur für ZE-Administrator"), false, true, accounts),
                  C::VisibleForUserGroup);
    }
    {
        ShownForm shown(TSecureUserRightsLogic::TemplateView(QStringLiteral("Brief"), QStringLiteral("für jeden")));
        EXPECT_EQ(shown.form.windowTitle(), QStringLiteral("Dokumentvorlage \"Brief\""));
        // The carriage return of the template text is a line break on the label.
        QLabel* info = shown.form.LabelActionInfo;
        EXPECT_EQ(info->text(), QStringLiteral("Sichtbarkeit\nder Dokumentvorlage \"Brief\""));
        QLabel oneLine(QStringLiteral("Sichtbarkeit"));
        oneLine.setFont(info->font());
        // Measures whether the text really takes two lines. At a width of 1000 it has no need to
        // wrap, so extra height comes from the line break. If one line were 16 high, the limit
        // would be 24: a single line fails and two lines pass.
        EXPECT_GT(info->heightForWidth(1000), oneLine.sizeHint().height() * 3 / 2);
        EXPECT_TRUE(shown.form.RBNobody->isVisible());
        EXPECT_EQ(shown.form.RBVisibleForUserGroup->text(),
                  QStringLiteral("Sichtbar nur für folgende Windows-Benutzer oder Gruppen:"));
    }
}

// The command form reads caption, hint and help context from the action itself: the long part
// of the hint the main window's bar manager keeps (its tool tip holds only the short part and
// the shortcut), else the tool tip.
TEST(FormSecureUserRights, CommandIsDescribedByItsAction)
{
    struct Case {
        const char* barHint;  // null: the action is on no bar manager
        int helpContext;
        const char* shownHint;
    };
    const Case cases[] = {
        {"Exportieren|Exportiert die Auswahl", 4712, "Exportiert die Auswahl"},
        {nullptr, 0, "Export"},
    };
    for (const Case& c : cases) {
        QWidget mainForm;
        TBarManager bars(&mainForm);
        bars.SetHintSettings(true, true);
        // Has the main form as parent although it lives on the stack. It is declared later and so
        // destroyed first, which takes it off the parent's list before the parent deletes its
        // children.
        TZeAction action(QStringLiteral("&Exportieren"), &mainForm);
        action.setObjectName(QStringLiteral("ActExport"));
        // The bar manager adds the shortcut to the tool tip. The expected hint contains no
        // "Ctrl+E", so the form must have read the bar manager's own text.
        action.setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
        if (c.barHint)
            bars.SetItemHint(&action, QString::fromUtf8(c.barHint));
        else
            action.setToolTip(QStringLiteral("Export"));
        SetHelpContext(&action, c.helpContext);
        TFormSecureUserRights form;
        QString info;
        QString infoHint;
        bool helpEnabled = false;
        // Starts at a value that neither case expects, so a callback that did not run shows up as
        // a failure.
        int helpContext = -1;
        // ShowForm blocks, so the labels are copied while the form is open and compared after
        // Cancel has ended the modal loop.
        QTimer::singleShot(0, [&] {
            info = form.LabelActionInfo->text();
            infoHint = form.LabelActionInfo->toolTip();
            helpEnabled = form.BtnMenuItemHelp->isEnabled();
            helpContext = HelpContextOf(form.LabelActionInfo);
            form.BtnCancel->click();
        });
        EXPECT_EQ(form.ShowForm(action, QStringLiteral("Datei"), QStringLiteral("für jeden")), mrCancel);
        const QString hint = QString::fromUtf8(c.shownHint);
        EXPECT_EQ(info, QStringLiteral("Menü: Datei\nBezeichnung: Exportieren\nHinweis: ") + hint);
        EXPECT_EQ(infoHint, hint);
        // A help context of 0 means that there is no help page, so the button is then disabled.
        EXPECT_EQ(helpEnabled, c.helpContext > 0) << c.shownHint;
        EXPECT_EQ(helpContext, c.helpContext);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Sichtbarkeit für Befehl \"Exportieren\""));
    }
}

// The document-open command stays visible for everyone whatever is stored; the next item shown
// in the same dialog offers every choice again.
TEST(FormSecureUserRights, DocumentOpenCommandStaysForEveryone)
{
    // The stored setting is the administrator one on purpose, to show that it is overruled.
    ShownForm shown(commandView(QStringLiteral("actviewdtsdocument"), QStringLiteral("nur für ZE-Administrator")));
    TFormSecureUserRights& f = shown.form;
    EXPECT_EQ(f.CheckedChoice(), C::VisibleForAll);
    EXPECT_FALSE(f.RBVisibleForAdmin->isEnabled());
    EXPECT_FALSE(f.RBVisibleForUserGroup->isEnabled());
    // The overruled setting is not handed back: OK would store the empty token, which stands for
    // everyone.
    EXPECT_EQ(TextToSecureSetting(f.GetSecureSetting()), QString());
    f.hide();
    // Prepare() has to undo the locks of the previous view, because the same form object is used
    // for one item after another.
    f.Prepare(itemView(QStringLiteral("PC\\anna")));
    f.show();
    EXPECT_TRUE(f.RBVisibleForUserGroup->isEnabled());
    EXPECT_EQ(f.CheckedChoice(), C::VisibleForUserGroup);
    EXPECT_TRUE(f.BtnNew->isEnabled());
}

// Walks one list of accounts through its whole life. Each step builds on the entries and the
// selection that the step before it left.
TEST(FormSecureUserRights, AccountsAreChosenAddedEditedAndDeleted)
{
    test::ScriptedSeams ui;
    ShownForm shown(itemView(QStringLiteral("für jeden")));
    TFormSecureUserRights& f = shown.form;
    EXPECT_FALSE(f.BtnNew->isEnabled());
    EXPECT_FALSE(f.ListBoxUserGroup->isEnabled());
    f.RBVisibleForUserGroup->setChecked(true);
    EXPECT_TRUE(f.BtnNew->isEnabled());
    EXPECT_TRUE(f.ListBoxUserGroup->isEnabled());
    // The user group choice unlocks the list and the New button; Edit also needs a selected entry.
    EXPECT_FALSE(f.BtnEdit->isEnabled());

    // The same account twice gives two entries; the list is gathered once.
    for (int i = 0; i < 2; ++i) {
        SelectStringAnswer pick;
        pick.ok = true;
        pick.selection = QStringLiteral("PC\\Buchhaltung");
        // One queued answer serves one request, so it is queued anew in each pass.
        ui.answerSelect(pick);
        f.ActUserNewExecute();
    }
    ui.answerSelect({});  // cancel adds nothing
    f.ActUserNewExecute();
    // Three requests, the cancelled one included, led to a single listing; the later ones reuse
    // the names gathered first.
    EXPECT_EQ(shown.listings, 1);
    ASSERT_EQ(ui.selectRequests().size(), 3u);
    EXPECT_EQ(ui.selectRequests().at(0).strings, shown.accounts);
    EXPECT_EQ(ui.selectRequests().at(0).title, QStringLiteral("Benutzer oder Gruppen auswählen"));
    EXPECT_TRUE(ui.selectRequests().at(0).allowFreeEdit);
    EXPECT_EQ(f.GetSecureSetting(), QStringLiteral("PC\\Buchhaltung,PC\\Buchhaltung"));

    // Editing replaces the selected entry, in sorted place.
    f.ListBoxUserGroup->setCurrentRow(1);
    EXPECT_TRUE(f.BtnEdit->isEnabled());
    SelectStringAnswer typed;
    typed.ok = true;
    typed.selection = QStringLiteral("PC\\anna");
    // The resolver knows just PC\otto, so accepting PC\anna shows that a name from the selection
    // list is not looked up.
    ui.answerSelect(typed);
    f.ActUserEditExecute();
    EXPECT_EQ(ui.selectRequests().back().preselected, QStringLiteral("PC\\Buchhaltung"));
    // The order ignores case: compared by character code, the capital "B" would come before the
    // small "a".
    EXPECT_EQ(f.Accounts(), (QStringList{QStringLiteral("PC\\anna"), QStringLiteral("PC\\Buchhaltung")}));

    // Deleting asks first; "no" keeps the entry.
    f.ListBoxUserGroup->setCurrentRow(0);
    // After "no" the entry stays selected, so the second call asks about the same account and
    // "yes" removes it.
    ui.answer(mrNo);
    f.ActUserDelExecute();
    EXPECT_EQ(f.Accounts().size(), 2);
    ui.answer(mrYes);
    f.ActUserDelExecute();
    EXPECT_EQ(f.Accounts(), QStringList{QStringLiteral("PC\\Buchhaltung")});
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs().at(0).text, QStringLiteral("\"PC\\anna\" löschen?"));
}

// With Shift held the name is typed and must be known; a failing listing offers what it got.
TEST(FormSecureUserRights, TypedAccountsAreCheckedAndListingFailuresSwallowed)
{
    // Uses the logic without a form; the second argument of SelectAccount stands for the held
    // Shift key.
    test::ScriptedSeams ui;
    TSecureUserRightsLogic logic;
    logic.SetAccountResolver([](const QString& name) { return name == QLatin1String("PC\\otto"); });
    ui.answerInput(QStringLiteral("PC\\otto"));
    EXPECT_EQ(logic.SelectAccount(QString(), true), QStringLiteral("PC\\otto"));
    ui.answerInput(QStringLiteral("PC\\niemand"));
    // A try block is used instead of EXPECT_THROW because the message of the error is checked as
    // well.
    try {
        logic.SelectAccount(QString(), true);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ungültiges Konto \"PC\\niemand\"."));
    }
    // An unchanged preselection is taken without a look-up.
    ui.answerInput(QStringLiteral("PC\\alt"));
    // The resolver would refuse PC\alt, so getting the name back proves that it was not asked.
    EXPECT_EQ(logic.SelectAccount(QStringLiteral("PC\\alt"), true), QStringLiteral("PC\\alt"));
    EXPECT_EQ(ui.inputRequests().at(0).prompt, QStringLiteral("Benutzer/Gruppe"));
    // Typing a name does not need the account list, so none of the calls so far has gathered it.
    EXPECT_FALSE(logic.AccountsGathered());

    // Adds one name before it fails. SelectAccount catches the error and still offers that name,
    // so a partly readable list remains usable.
    logic.SetAccountLister([](QStringList& list) {
        list << QStringLiteral("PC\\erster");
        throw EZeError(QStringLiteral("kaputt"));
    });
    ui.answerSelect({});
    // The default answer counts as Cancel, and Cancel returns the name that was passed in.
    EXPECT_EQ(logic.SelectAccount(QStringLiteral("vorher"), false), QStringLiteral("vorher"));
    EXPECT_EQ(ui.selectRequests().at(0).strings, QStringList{QStringLiteral("PC\\erster")});
}

// The check depends on the choice: the user group needs at least one account, while "nobody"
// closes with the list still empty.
TEST(FormSecureUserRights, OkWithoutAccountKeepsTheDialogOpen)
{
    test::ScriptedSeams ui;
    ShownForm shown(itemView(QStringLiteral("für jeden")));
    shown.form.RBVisibleForUserGroup->setChecked(true);
    ui.answer(mrOk);
    shown.form.BtnOk->click();
    EXPECT_TRUE(shown.form.isVisible());
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().at(0).text, QStringLiteral("Wählen Sie bitte mindestens einen Benutzer oder eine Gruppe aus."));
    // The message belongs to the form and not to the main window, so it appears above the form.
    EXPECT_EQ(ui.dialogs().at(0).owner, &shown.form);
    shown.form.RBNobody->setChecked(true);
    shown.form.BtnOk->click();
    EXPECT_FALSE(shown.form.isVisible());
}

// The installed dialog serves the field editor and the template editor through their
// interfaces: OK gives the choice, Cancel the caller keeps its own, and letting it go (or the
// options dialog's end) frees the shared instance.
TEST(FormSecureUserRights, SharedInstanceServesTheCallersBelow)
{
    // Reading the constant here ties the test to the registration done at start-up.
    ASSERT_TRUE(kPointsRegistered);
    const RealDialogs installed;
    ASSERT_TRUE(SecureUserRightsItemFormAvailable());
    ASSERT_TRUE(SecureUserRightsFormAvailable());
    {
        // Both wrappers live in this block. Leaving it releases them, and the check after the
        // block expects the shared dialog to be gone.
        std::unique_ptr<ISecureUserRightsItemForm> field = CreateSecureUserRightsItemForm(nullptr);
        QString title;
        chooseNobodyWhenShown(title);
        field->ShowForm(QStringLiteral("Sichtbarkeit"), QStringLiteral("Sichtbarkeit Datenfeld NAME"),
                        QStringLiteral("für jeden"));
        EXPECT_EQ(title, QStringLiteral("Sichtbarkeit Datenfeld NAME"));
        EXPECT_EQ(field->ModalResult(), mrOk);
        // The interface hands back display text, not the stored token.
        EXPECT_EQ(field->GetSecureSetting(), QStringLiteral("für niemanden"));
        // The pointer is noted while the first wrapper holds the dialog, to be compared once the
        // second one has used it.
        TFormSecureUserRights* shared = FormSecureUserRights();

        std::unique_ptr<ISecureUserRightsForm> docTemplate = CreateSecureUserRightsForm(nullptr);
        QTimer::singleShot(0, [] { FormSecureUserRights()->BtnCancel->click(); });
        docTemplate->ShowForm(QStringLiteral("Brief"), QStringLiteral("für jeden"));
        EXPECT_EQ(docTemplate->ModalResult(), mrCancel);
        EXPECT_EQ(FormSecureUserRights(), shared);  // one instance for both
    }
    EXPECT_EQ(FormSecureUserRights(), nullptr);

    test::ScriptedSeams ui;
    ui.allowUnscripted();
    test::RunConfiguration run;
    TOptionContext context;
    // The context needs its configuration before the options dialog is built from it.
    context.config = &run.config;
    {
        TFormOptions options(nullptr, context);
        // Creates the shared dialog without a wrapper, so the end of the options dialog is what
        // has to free it.
        SharedFormSecureUserRights();
    }
    EXPECT_EQ(FormSecureUserRights(), nullptr);
}

// The shared dialog keeps no parent, yet stays above its caller's window, and its first showing
// is centred on the main form (not on the caller or the screen).
TEST(FormSecureUserRights, SharedDialogStaysAboveItsCallerCentredOnTheMainForm)
{
    const RealDialogs installed;
    // Drops an instance left over from an earlier test, because the centring applies to the first
    // showing of an instance.
    FreeFormSecureUserRights();
    QMainWindow mainForm;
    mainForm.setGeometry(0, 0, 500, 400);
    mainForm.show();
    QDialog caller(&mainForm);
    // Placed well away from the main form's centre: about (570, 400) against (250, 200). A dialog
    // centred on the caller would clearly miss the limit below.
    caller.setGeometry(420, 300, 300, 200);
    caller.show();
    QWindow* transientParent = nullptr;
    QPoint centre;
    {
        std::unique_ptr<ISecureUserRightsItemForm> field = CreateSecureUserRightsItemForm(&caller);
        QTimer::singleShot(0, [&] {
            TFormSecureUserRights* form = FormSecureUserRights();
            ASSERT_NE(form, nullptr);
            // Read while the dialog is open, since the link to the caller's window is made for the
            // showing. The transient parent keeps the dialog above its caller without making it a
            // child that the caller would delete.
            transientParent = form->windowHandle()->transientParent();
            centre = form->frameGeometry().center();
            form->BtnCancel->click();
        });
        field->ShowForm(QStringLiteral("Gültig"), QStringLiteral("Importprofil \"Post\""), QStringLiteral("für jeden"));
        EXPECT_EQ(field->ModalResult(), mrCancel);
    }
    EXPECT_EQ(transientParent, caller.windowHandle());
    // Two pixels of tolerance cover the rounding when odd widths and heights are halved.
    EXPECT_LE((centre - mainForm.frameGeometry().center()).manhattanLength(), 2)
        << centre.x() << "," << centre.y();
}

// The document template editor opens the real dialog from its visibility button and frees
// the shared instance when it is destroyed.
TEST(FormSecureUserRights, TemplateEditorOpensTheRealDialog)
{
    test::ArchivePlace place{test::Engine::SQLite};
    ASSERT_TRUE(place.ready());
    place.ui.allowUnscripted();
    std::unique_ptr<TArchiveDB> archive = openArchive(place);
    ASSERT_NE(archive, nullptr);
    const RealDialogs installed;
    {
        // The editor has a block of its own, so that its destructor runs before the last check and
        // while the archive is still open.
        TFormDocumentTemplate editor(*archive);
        editor.NewTemplate();
        // The name is entered first because the dialog's title quotes it.
        editor.EditName->setText(QStringLiteral("Brief"));
        QString title;
        chooseNobodyWhenShown(title);
        editor.EditSecureVisiblePropertiesButtonClick();
        EXPECT_EQ(title, QStringLiteral("Dokumentvorlage \"Brief\""));
        EXPECT_EQ(editor.EditSecureVisible->text(), QStringLiteral("für niemanden"));
        // Closing the dialog does not free it; it stays for the next use until the editor goes.
        EXPECT_NE(FormSecureUserRights(), nullptr);
    }
    EXPECT_EQ(FormSecureUserRights(), nullptr);
}

// The field editor's visibility box opens the real dialog; the editor frees it when destroyed.
TEST(FormSecureUserRights, FieldEditorOpensTheRealDialog)
{
    test::ArchivePlace place(test::Engine::SQLite);
    ASSERT_TRUE(place.ready());
    std::unique_ptr<TArchiveDB> archive = openArchive(place);
    ASSERT_NE(archive, nullptr);
    // The query is open before the editor receives the archive. It supplies the columns of the
    // document table and, unless a docid is -1, no row.
    archive->QueryDoc().Open(QStringLiteral("SELECT * FROM document WHERE docid=-1"));
    const RealDialogs installed;
    {
        TFormEditFields form;
        // The editor gets a plain pointer, and the archive, declared outside the block, outlives
        // it.
        form.SetDatabase(archive.get());
        form.show();
        form.BtnNew->click();
        // A click on a disabled button does nothing. The timer queued below would then fire with
        // no dialog open, so the test stops here instead.
        ASSERT_TRUE(form.BtnSecureVisible->isEnabled());
        QString title;
        chooseNobodyWhenShown(title);
        form.BtnSecureVisible->click();
        // Only the start of the title is compared, because the name of the new field is not set by
        // this test.
        EXPECT_TRUE(title.startsWith(QStringLiteral("Sichtbarkeit Datenfeld "))) << title.toStdString();
        EXPECT_EQ(form.EditSecureVisible->text(), QStringLiteral("für niemanden"));
        // Discarding the new field asks for confirmation, so the "yes" is queued before the click.
        place.ui.answer(mrYes);
        form.BtnAbortChanges->click();
        form.close();
    }
    EXPECT_EQ(FormSecureUserRights(), nullptr);
}

}  // namespace
}  // namespace zv
