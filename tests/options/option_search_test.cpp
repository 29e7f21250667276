// Units: option_search, form_options_search

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include "archive/archive_db.h"
#include "forms/ze_action.h"
#include "foundation/settings/configuration.h"
#include "options/form_options.h"
#include "options/form_options_widgets.h"
#include "options/option_search.h"
#include "options/options_pages.h"
#include "tests/archive/archive_support.h"
#include "tests/options/options_test_support.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// Registers the install points during static initialisation, before a test runs. The comma
// operator drops the call's result and yields true, which gives SetUp something to check.
const bool kPointsRegistered = (RegisterOptionsInstallPoints(), true);

// ---------------------------------------------------------------- rules without widgets

TEST(OptionSearchRules, ControlTextByKind)
{
    using K = TSearchControlKind;
    // An empty hit stands for no match. The control is made up of its kind, its caption, its lines
    // or items, and the caption of its page, which becomes the prefix of the hit.
    struct Case {
        TSearchableControl control;
        const char* search;
        const char* hit;
    };
    // Combos, radio groups and lists answer with the caption and all items once one of them
    // matches, while memos and trees name just the matching line. Link captions are compared
    // without their tags, so "suchwort", which occurs only in the address, finds nothing. An empty
    // page caption leaves out the prefix and its colon.
    const Case cases[] = {
        // The accelerator inside the word is stripped before comparing.
        {{K::Caption, QStringLiteral("Baum&knoten automatisch erweitern"), {}, QStringLiteral("Ansicht")},
         "baumknoten", "Ansicht: Baumknoten automatisch erweitern"},
        {{K::LinkCaption, QStringLiteral("Wann <a href=\"https://x\">neu erstellen?</a>"), {}, QStringLiteral("Volltextindex")},
         "wann neu", "Volltextindex: Wann neu erstellen?"},
        {{K::LinkCaption, QStringLiteral("<a href=\"https://suchwort.example\">Seite</a>"), {}, {}}, "suchwort", ""},
        // A memo is listed with its first line that holds the text.
        {{K::Memo, {}, {QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei Suchwort"),
                        QStringLiteral("vier Suchwort")}, QStringLiteral("Filter")},
         "SUCHWORT", "Filter: drei Suchwort"},
        {{K::Combo, QStringLiteral("kein Index"), {QStringLiteral("eins"), QStringLiteral("Index über")}, QStringLiteral("X")},
         "ÜBER", "X: kein Index, eins, Index über"},
        {{K::RadioGroup, QStringLiteral("&Modus"), {QStringLiteral("kopieren"), QStringLiteral("verschieben")}, {}},
         "schieb", "Modus, kopieren, verschieben"},
        {{K::List, {}, {QStringLiteral("Leser"), QStringLiteral("Schreiber")}, QStringLiteral("Dokumente")}, "schreib",
         "Dokumente: Leser, Schreiber"},
        // The page tree lies on no page.
        {{K::Tree, {}, {QStringLiteral("Ansicht"), QStringLiteral("Papierformate")}, {}}, "papier", "Papierformate"},
        {{K::Text, QStringLiteral("/srv/ärger"), {}, QStringLiteral("Datenbank")}, "ÄRGER", "Datenbank: /srv/ärger"},
        {{K::Text, QStringLiteral("/srv/archiv"), {}, QStringLiteral("Datenbank")}, "quux", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        // The table holds umlauts as UTF-8, and fromLatin1 would split "Ü" into two characters.
        // The case folding must cover them too, since "ÄRGER" has to find "ärger".
        EXPECT_EQ(ControlHitText(c.control, QString::fromUtf8(c.search)), QString::fromUtf8(c.hit));
    }
    // An empty search text matches nothing, although every string formally contains it.
    EXPECT_FALSE(SearchTextMatches(QStringLiteral("alles"), QString()));
}

TEST(OptionSearchRules, OneCommandHitGeneralBeforeArchive)
{
    // Each command pairs a caption with the action name the rules refer to. The accelerator and
    // the trailing dots of the captions do not appear in the expected hits.
    const QList<TSearchCommand> commands{{QStringLiteral("&Drucken"), QStringLiteral("ActPrint")},
                                         {QStringLiteral("Drucken als PDF..."), QStringLiteral("ActPrintPdf")}};
    // Written in capitals on purpose: the rule still applies to ActPrint, so names are compared
    // without regard to case.
    const QStringList general{QStringLiteral("ACTPRINT=(zeAdmin)")};
    const QStringList archive{QStringLiteral("ActPrintPdf=(Nobody)")};
    struct Case {
        const char* search;
        const char* text;
        const char* target;
    };
    // "drucken" fits both commands but gives only the first. "niemanden" occurs only through the
    // archive rule for ActPrintPdf and so leads to the archive page. The third row finds the same
    // command among the general rules, where it has no entry and therefore counts as allowed for
    // everyone.
    const Case cases[] = {
        {"drucken", "Befehle: Drucken = nur für ZE-Administrator", "TabSh10bActionsGeneral"},
        {"niemanden", "Befehle: Drucken als PDF = für niemanden", "TabSh10bActionsArchive"},
        {"PDF = für jeden", "Befehle: Drucken als PDF = für jeden", "TabSh10bActionsGeneral"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        const std::optional<TOptionPageHit> hit = CommandHit(commands, general, archive, QString::fromUtf8(c.search));
        // Stops the test here when there is no hit, since the lines below dereference the
        // optional.
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->text, QString::fromUtf8(c.text));
        EXPECT_EQ(hit->target, QLatin1String(c.target));
    }
    EXPECT_FALSE(CommandHit(commands, general, archive, QStringLiteral("Faxen")));
}

TEST(OptionSearchRules, ProfileFilesThatHoldTheText)
{
    QTemporaryDir dir;
    // The path ends in a slash because file names are appended to it directly.
    const QString common = dir.path() + QLatin1Char('/');
    // The word stands in a value here and in a path in the second file, while the search is in
    // capitals, so the contents are compared regardless of case.
    test::writeBytes(common + QStringLiteral("scan.ini"), "[Farbe]\r\nHint=Rechnungen\r\n");
    test::writeBytes(common + QStringLiteral("import.ini"), "[Eingang]\r\nPath=/srv/rechnungen/\r\n");
    // A directory of that name exists but cannot be read as a file, so it must be passed over
    // without an error.
    QDir().mkpath(common + QStringLiteral("pagesize.ini"));  // unreadable: no hit
    const QList<TOptionPageHit> hits = ProfileFileHits(common, QStringLiteral("RECHNUNGEN"));
    // Must hold before the list is indexed. The checks below also fix the order, with scan.ini
    // ahead of import.ini.
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].text, QStringLiteral("Profile: scan.ini"));
    EXPECT_EQ(hits[0].target, QStringLiteral("TabSh7aScanprofile"));
    EXPECT_EQ(hits[1].text, QStringLiteral("Verzeichnisse: import.ini"));
    EXPECT_EQ(hits[1].target, QStringLiteral("TabSh8aDirectories"));
    // A file that does not exist counts as not containing the text.
    EXPECT_FALSE(CommonFileContains(common, QStringLiteral("fehlt.ini"), QStringLiteral("x")));
}

// ---------------------------------------------------------------- the dialog

// A main window whose bar items carry the given commands, each action also in the action list.
class CommandsMainWindow : public test::RecordingOptionsMainWindow {
public:
    QString BarItemCaption(const TZeAction* action) override { return action->text(); }
};

class OptionSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no dialog is built on a
        // place that is not ready.
        ASSERT_TRUE(kPointsRegistered);
        ASSERT_TRUE(place.ready());
        place.ui.allowUnscripted();
    }
    // Destroys the dialog while the place, whose configuration it points to, is still alive.
    void TearDown() override { form.reset(); }

    // Builds and shows a dialog on the configuration of the place, with an archive only if one is
    // given. It starts on page 0, so a different page later on can only come from the search.
    TFormOptions& dialog(TArchiveDB* archive = nullptr)
    {
        TOptionContext context;
        context.config = &place.config;
        context.archive = archive;
        form = std::make_unique<TFormOptions>(nullptr, context);
        form->show();
        form->SelectPage(0);
        return *form;
    }
    // Searches and picks the hit whose text begins with `pick` (none: cancels); returns the
    // hits listed.
    QStringList search(const QString& text, const QString& pick = {})
    {
        // Cleared first, so that a search which never opens the picker returns an empty list and
        // not the hits of the search before.
        m_listed.clear();
        // The pick is made once the list is known.
        const SelectStringHandler previous = InstallSelectStringHandler([&, pick](const SelectStringRequest& request) {
            m_listed = request.strings;
            m_mode = request.mode;
            // Returned as it is when nothing was picked, which stands for cancelling.
            SelectStringAnswer answer;
            // An exact hit wins over one that only begins with the pick.
            const qsizetype exact = request.strings.indexOf(pick);
            // Starts at the exact hit if there is one, otherwise at the first entry. For the pick
            // "Papierformate" a hit that merely begins with that word cannot get in the way. An
            // empty pick ends the loop at once.
            for (qsizetype i = exact < 0 ? 0 : exact; i < request.strings.size() && !pick.isEmpty(); ++i) {
                if (request.strings[i].startsWith(pick)) {
                    answer.ok = true;
                    answer.index = i;
                    break;
                }
            }
            return answer;
        });
        // The picker is answered inside this call, so the list is complete when it returns and the
        // handler, which refers to this fixture, can be taken out again.
        form->SearchOptions(text);
        InstallSelectStringHandler(previous);
        return m_listed;
    }

    // Declared before the form, because the form works on the configuration kept in here.
    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TFormOptions> form;
    QStringList m_listed;
    // Starts as Text, so finding Search later proves that the picker was really asked in that
    // mode.
    SelectStringRequest::Mode m_mode = SelectStringRequest::Mode::Text;
};

TEST_F(OptionSearchTest, WordOnlyInImportIniLeadsToTheProfilePage)
{
    // An invented word, so that no caption or setting in the dialog can contain it; the comparison
    // with a one-element list depends on that.
    test::writeBytes(place.config.CommonFilesPath + QStringLiteral("import.ini"), "[Eingang]\r\nPath=/srv/quuxkorb/\r\n");
    dialog();
    EXPECT_EQ(search(QStringLiteral("Quuxkorb"), QStringLiteral("Verzeichnisse")),
              QStringList{QStringLiteral("Verzeichnisse: import.ini")});
    EXPECT_EQ(m_mode, SelectStringRequest::Mode::Search);
    // The index is looked up by the page's name, so the test does not depend on the order of the
    // pages.
    EXPECT_EQ(form->ActivePageIndex(), FindPageIndex(QStringLiteral("TabSh8aDirectories")));
}

TEST_F(OptionSearchTest, ControlHitsComeBeforeTheScanProfiles)
{
    // The section name repeats a word from a caption, so one search finds both a control and a
    // profile file.
    test::writeBytes(place.config.CommonFilesPath + QStringLiteral("scan.ini"), "[Baumknoten]\r\nSourceName=x\r\n");
    dialog();
    const QStringList hits = search(QStringLiteral("baumknoten"), QStringLiteral("Profile: scan.ini"));
    ASSERT_GE(hits.size(), 2);
    // The caption "Baum&knoten automatisch erweitern" is found across its accelerator.
    EXPECT_EQ(hits.first(), QStringLiteral("Ansicht: Baumknoten automatisch erweitern"));
    EXPECT_EQ(hits.last(), QStringLiteral("Profile: scan.ini"));
    // The file must be listed once only, even though other hits come before it.
    EXPECT_EQ(hits.count(QStringLiteral("Profile: scan.ini")), 1);
    EXPECT_EQ(form->ActivePageIndex(), FindPageIndex(QStringLiteral("TabSh7aScanprofile")));

    // Cancelling the picker leaves the page as it is.
    search(QStringLiteral("baumknoten"));
    // The search without a pick cancels, and the page reached by the search before stays active.
    EXPECT_EQ(form->ActivePageIndex(), FindPageIndex(QStringLiteral("TabSh7aScanprofile")));
}

TEST_F(OptionSearchTest, HitOnASubPageShowsThatSubPage)
{
    std::unique_ptr<TArchiveDB> archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    dialog(archive.get());
    const int documentPage = FindPageIndex(QStringLiteral("TabSh4Document"));
    // The sub-page searched for must not be showing yet, or the check for index 1 further down
    // would prove nothing.
    ASSERT_EQ(form->SubPageControl(documentPage)->currentIndex(), 0);
    search(QStringLiteral("Aufbewahrungsfristen im Archiv"), QStringLiteral("Dokument: Revisionssichere Archivierung"));
    EXPECT_EQ(form->ActivePageIndex(), documentPage);
    EXPECT_EQ(form->SubPageControl(documentPage)->currentIndex(), 1);

    // A button on the sub-page also takes the focus.
    auto* button = form->findChild<QPushButton*>(QStringLiteral("Btn4ArchiveOptEnableRetention"));
    ASSERT_NE(button, nullptr);
    // Back to the first sub-page and the first page, so the second search has to make both moves
    // again and cannot pass on what the first one left.
    form->SubPageControl(documentPage)->setCurrentIndex(0);
    form->SelectPage(0);
    search(QStringLiteral("RDX WORM"), OptionsPageCaption(documentPage) + QStringLiteral(": RDX WORM"));
    EXPECT_EQ(form->ActivePageIndex(), documentPage);
    EXPECT_EQ(form->SubPageControl(documentPage)->currentIndex(), 1);
    // focusWidget returns the child that last received the focus inside the form, even if the
    // window system never makes the window active.
    EXPECT_EQ(form->focusWidget(), button);
}

TEST_F(OptionSearchTest, TreeCaptionHitOnlyFocusesTheTree)
{
    dialog();
    // A hit in the page tree has no page in front of it, so the pick is the bare caption and
    // relies on the exact match in the search helper.
    const QStringList hits = search(QStringLiteral("Papierformate"), QStringLiteral("Papierformate"));
    EXPECT_TRUE(hits.contains(QStringLiteral("Papierformate"))) << hits.join(u'|').toStdString();
    // Picking the tree entry does not open the page it names: page 0 stays and only the focus
    // moves.
    EXPECT_EQ(form->ActivePageIndex(), 0);
    EXPECT_EQ(form->focusWidget(), form->TreeViewOpt);
}

TEST_F(OptionSearchTest, SpinBoxIsSearchedByItsText)
{
    dialog();
    auto* spin = form->findChild<QSpinBox*>(QStringLiteral("SpinEditCellTextLineCount"));
    ASSERT_NE(spin, nullptr);
    // Changed after the dialog was built, so the hit must come from the current value of the box
    // and not from the saved setting.
    spin->setValue(97);
    const int gridPage = FindPageIndex(QStringLiteral("TabSh1bGrids"));
    // The hit is made up of the page caption and the number alone.
    const QString hit = OptionsPageCaption(gridPage) + QStringLiteral(": 97");
    EXPECT_TRUE(search(QStringLiteral("97"), hit).contains(hit));
    EXPECT_EQ(form->ActivePageIndex(), gridPage);
    EXPECT_EQ(form->focusWidget(), spin);
}

TEST_F(OptionSearchTest, RadioGroupHitFocusesItsCheckedButton)
{
    dialog();
    // Looked up as a plain QWidget by its name and then cast; the ASSERT below catches a name that
    // belongs to some other kind of widget.
    auto* group = dynamic_cast<TOptionsRadioGroup*>(form->findChild<QWidget*>(QStringLiteral("RBSecureEditDocs")));
    ASSERT_NE(group, nullptr);
    const QString page = OptionsPageCaption(FindPageIndex(QStringLiteral("TabSh10cSecureRules")));
    struct Case {
        int checked;
        int focused;
    };
    // Without a checked button the first one takes the focus.
    for (const Case c : {Case{1, 1}, Case{-1, 0}}) {
        SCOPED_TRACE(c.checked);
        // Returns to the first page so that the second pass also has to change pages before it
        // sets the focus.
        form->SelectPage(0);
        group->SetItemIndex(c.checked);
        search(QStringLiteral("nur die eigenen Dokumente"), page);
        EXPECT_EQ(form->focusWidget(), static_cast<QWidget*>(group->Buttons()->button(c.focused)));
    }
}

TEST_F(OptionSearchTest, DeclinedLoginFocusesNothingOnTheRefusedPage)
{
    test::RecordingOptionsMainWindow window;
    // With an administrator password set, the users page asks for a login, which the recording
    // window declines and counts.
    place.config.SetAdminPass(QStringLiteral("GEHEIM"));
    dialog();
    auto* users = form->findChild<QPlainTextEdit*>(QStringLiteral("UsersMemo"));
    ASSERT_NE(users, nullptr);
    users->setPlainText(QStringLiteral("Quuxbenutzer"));
    const int usersPage = FindPageIndex(QStringLiteral("TabSh10aUser"));
    const QString hit = OptionsPageCaption(usersPage) + QStringLiteral(": Quuxbenutzer");
    // The hit is listed although the page is locked; the login is asked for only when the hit is
    // picked.
    EXPECT_EQ(search(QStringLiteral("quuxbenutzer"), hit), QStringList{hit});
    EXPECT_EQ(window.logins, 1);
    EXPECT_EQ(form->ActivePageIndex(), 0);
    // The focus may move only after the page has changed. Without that check it would land in a
    // memo on a page the user was refused.
    EXPECT_NE(form->focusWidget(), users);
}

TEST_F(OptionSearchTest, MemoHitNamesItsLineAndFocusesTheMemo)
{
    dialog();
    auto* memo = form->findChild<QPlainTextEdit*>(QStringLiteral("MemoImportFilter"));
    ASSERT_NE(memo, nullptr);
    // Only the third line matches, and the hit must show that line alone and not the whole text.
    memo->setPlainText(QStringLiteral("*.tmp\n~*\nSicherungskopie*.bak"));
    const QStringList hits = search(QStringLiteral("sicherungskopie"), QStringLiteral("Filter: "));
    EXPECT_TRUE(hits.contains(QStringLiteral("Filter: Sicherungskopie*.bak"))) << hits.join(u'|').toStdString();
    EXPECT_EQ(form->ActivePageIndex(), FindPageIndex(QStringLiteral("TabSh8dImpFilter")));
    EXPECT_EQ(form->focusWidget(), memo);
}

TEST_F(OptionSearchTest, ManyMatchingCommandsGiveOneHit)
{
    CommandsMainWindow window;
    TZeAction print(QStringLiteral("Drucken"), nullptr);
    print.setObjectName(QStringLiteral("ActPrint"));
    TZeAction printPdf(QStringLiteral("Drucken als PDF"), nullptr);
    printPdf.setObjectName(QStringLiteral("ActPrintPdf"));
    // The bar lists the commands in another order than the action list, under its own captions.
    window.actions = {&printPdf, &print};
    // "&Ausdrucken" contains the search word too, so both commands match. The single hit takes the
    // caption and the order of the bar, not those of the action list.
    window.barItems = {{QStringLiteral("&Ausdrucken"), 0, &print}, {QStringLiteral("Drucken als PDF"), 0, &printPdf}};
    dialog();
    const int actionsPage = FindPageIndex(QStringLiteral("TabSh10bActions"));
    QTabWidget* subPages = form->SubPageControl(actionsPage);
    // Moved away from the general rules, so the search must switch the sub-page as well as the
    // page.
    subPages->setCurrentIndex(1);
    const QStringList hits = search(QStringLiteral("Drucken"), QStringLiteral("Befehle: "));
    // No rule is set for either command, hence "für jeden".
    EXPECT_EQ(hits.filter(QStringLiteral("Befehle: ")), QStringList{QStringLiteral("Befehle: Ausdrucken = für jeden")});
    EXPECT_EQ(form->ActivePageIndex(), actionsPage);
    EXPECT_EQ(subPages->currentWidget()->objectName(), QStringLiteral("TabSh10bActionsGeneral"));
}

TEST_F(OptionSearchTest, NoHitOnlyBeeps)
{
    dialog();
    // Compared as a difference, so a beep that sounded while the dialog opened does not count.
    const int beeps = place.ui.beeps();
    EXPECT_TRUE(search(QStringLiteral("xyzzy-nirgends"), QStringLiteral("x")).isEmpty());
    EXPECT_EQ(place.ui.beeps(), beeps + 1);
    search(QString());
    EXPECT_EQ(place.ui.beeps(), beeps + 1) << "an empty text does nothing";
}

}  // namespace
}  // namespace zv
