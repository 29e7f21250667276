/*
 * Checks the combination grid in two layers: first the plain functions behind its mode table and
 * its SQL, which need no database, then the frame itself on an archive, once per database engine.
 * The frame tests start from the same five documents and two links, load a selection and look at
 * the two datasets, the tree views and the stored choice. Loading comes before the mode in them,
 * because the mode picks the tabs by the loaded documents and their links. Two tests drop the link
 * table halfway to see where a failing query surfaces.
 */
#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTreeView>

#include "archive/archive_db.h"
#include "database/dataaccess/dataset.h"
#include "forms/frame_combine_grid.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/registry_routines.h"
#include "tests/forms/form_db_edit_fixture.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

using test::DBEditPlace;
using test::Engine;

// ---------------------------------------------------------------- the mode table

TEST(CombineGridRules, EachModeShowsTheGridAsItsTableSays)
{
    using T = TCombineGridTab;
    // docs counts the loaded documents and links their link names; std::nullopt in expected means
    // that the mode gives no value for that part of the view.
    struct Case {
        TEditDocCombinationMode mode;
        int docs;
        int links;
        TCombineGridView expected;
    };
    // Adding to an existing link splits three ways. One document (1, 1) or several without a link
    // (3, 0) get the all-links tab alone, while several with a link (3, 1) get the tab row and no
    // forced tab.
    const Case cases[] = {
        {edcmNone, 3, 2, {true, T::SelectedDocs, false}},
        {edcmUnlink, 3, 2, {true, T::SelectedDocs, false}},
        {edcmAddToNew, 3, 2, {false, std::nullopt, std::nullopt}},
        {edcmAddToExisting, 1, 1, {true, T::AllDocs, false}},
        {edcmAddToExisting, 3, 0, {true, T::AllDocs, false}},
        {edcmAddToExisting, 3, 1, {true, std::nullopt, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << ' ' << c.docs << ' ' << c.links);
        const TCombineGridView view = CombineGridViewFor(c.mode, c.docs, c.links);
        EXPECT_EQ(view.gridVisible, c.expected.gridVisible);
        EXPECT_EQ(view.activeTab, c.expected.activeTab);
        EXPECT_EQ(view.tabsVisible, c.expected.tabsVisible);
    }
}

TEST(CombineGridRules, LinkNamesTravelAsParametersInBothHalvesOfTheUnion)
{
    // Without a link name there is still one value for each half of the union, so two empty
    // strings are expected and not an empty list.
    const TCombineGridStatement none = CombineGridSelectedLinksStatement({});
    EXPECT_EQ(none.paramValues, (QVariantList{QString(), QString()}));
    // Two names give 2 x 2 = 4 parameters: A and B tell the halves of the union apart, 0 and 1 the
    // position in the list. Both names hold a quote, which would end the literal if they were
    // pasted into the SQL text.
    const TCombineGridStatement two =
        CombineGridSelectedLinksStatement({QStringLiteral("O'Brien"), QStringLiteral("x'); DROP TABLE doccombin; --")});
    EXPECT_EQ(two.paramNames,
              (QStringList{"parLinkA0", "parLinkA1", "parLinkB0", "parLinkB1"}));
    EXPECT_FALSE(two.sql.contains(QLatin1String("O'Brien")));
    EXPECT_TRUE(two.sql.contains(QLatin1String("doccombin.linkid IN (:parLinkA0,:parLinkA1)")));
    // One half has to join doccombin with docarch, otherwise archived documents would be missing
    // from their links.
    EXPECT_TRUE(two.sql.contains(QLatin1String("FROM docarch, doccombin")));
}

// ---------------------------------------------------------------- the frame on an archive

// Documents 1 and 2 of the fixture, 3 "Dritter" in "document" and 4 "Alt" in "docarch"; links
// "Akte O'Brien" (1, 2) and "Projekt" (2, 3, 4); document 5 "Allein" has none. The frame is
// initialised on the archive, its settings in a registry of its own.
class CombineGrid : public ::testing::TestWithParam<Engine> {
protected:
    CombineGrid() : f(GetParam()) {}

    void SetUp() override
    {
        ASSERT_TRUE(f.ready());
        // The table name has to go in as text, since SQL can't bind it; the values are bound in
        // the order id, name, number.
        const QString insert = QStringLiteral("INSERT INTO %1 (docid, applname, doctype, name, docno, username) "
                                              "VALUES (:parID, 'Text', 'D', :parName, :parNo, 'meier')");
        f.exec(insert.arg(QLatin1String("document")), {3, QStringLiteral("Dritter"), QStringLiteral("R-3")});
        f.exec(insert.arg(QLatin1String("docarch")), {4, QStringLiteral("Alt"), QStringLiteral("R-4")});
        f.exec(insert.arg(QLatin1String("document")), {5, QStringLiteral("Allein"), QStringLiteral("R-5")});
        // Document 2 lands in both links, so loading it alone gives two groups, while loading
        // document 1 gives one.
        f.archive->CombineDocumentsTogether({QStringLiteral("1"), QStringLiteral("2")}, kQuoted);
        f.archive->CombineDocumentsTogether({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
                                            QStringLiteral("Projekt"));
        frame = std::make_unique<TFrameCombineGrid>(*f.archive);
        frame->SetHostFormName(QStringLiteral("FormTest"));
        frame->InitializeFrame();
    }
    void TearDown() override
    {
        // googletest calls TearDown even when an ASSERT in SetUp failed, and then frame may still
        // be null.
        if (frame)
            frame->FinalizeFrame();
    }

    // (linkid, docid) of every row of the dataset, in its order.
    QStringList rows(TDataSet& dataSet)
    {
        // Walks to Eof and so loses the current row; a test that cares about the position uses
        // current(). Sorting makes the result independent of the order in which an engine returns
        // the rows.
        QStringList lines;
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
            lines << dataSet.FieldByName(frame->FieldNameLinkID()).AsString() + u'/'
                    + dataSet.FieldByName(frame->FieldNameDocID()).AsString();
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    QString current(TDataSet& dataSet)
    {
        return dataSet.FieldByName(frame->FieldNameLinkID()).AsString() + u'/'
            + dataSet.FieldByName(frame->FieldNameDocID()).AsString();
    }
    QString stored()
    {
        // The fallback is no link name used here, so a value that was never written shows up as
        // such.
        return RegistryReadString(HKEY_CURRENT_USER, ComponentSettingsKey + QStringLiteral("FormTest"),
                                  QLatin1String(kLastSelDocIDAll), QStringLiteral("<keiner>"));
    }

    const QString kQuoted = QStringLiteral("Akte O'Brien");
    // Declaration order counts: home must exist before configHome takes its path, and both before
    // f is built, so that the environment is already redirected by then. Destruction runs
    // backwards, so frame goes before the archive it was given.
    QTemporaryDir home;
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", home.path()};
    DBEditPlace f;
    std::unique_ptr<TFrameCombineGrid> frame;
};

TEST_P(CombineGrid, LoadingListsTheLinksOfTheDocumentsFromBothTablesAndAllLinksOnTheirTab)
{
    // Document 1 has one link, and the grid shows that link whole: document 2 is listed because it
    // shares it. "Projekt" stays out, as document 1 isn't in it.
    frame->LoadData({QStringLiteral("1")});
    EXPECT_TRUE(frame->DataLoaded());
    EXPECT_EQ(frame->LinkNamesSel(), QStringList{kQuoted}) << "a name with a quote is found";
    EXPECT_EQ(rows(*frame->DatasetSelDocs()), (QStringList{kQuoted + "/1", kQuoted + "/2"}));
    EXPECT_FALSE(frame->DatasetAllDocs()->Active()) << "opened only when its tab comes up";
    EXPECT_TRUE(frame->GridVisible());
    EXPECT_FALSE(frame->TabsVisible());

    // The grid: one group per link name, the documents below it with number and name.
    auto* model = static_cast<QStandardItemModel*>(frame->View(TCombineGridTab::SelectedDocs)->model());
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->item(0)->text(), kQuoted);
    ASSERT_EQ(model->item(0)->rowCount(), 2);
    EXPECT_EQ(model->item(0)->child(0, 1)->text(), QStringLiteral("Brief"));

    // Bringing the tab up opens its dataset. Two documents in one link and three in the other make
    // 5 rows; "Projekt/4" comes from docarch.
    frame->SetActiveTab(TCombineGridTab::AllDocs);
    ASSERT_TRUE(frame->DatasetAllDocs()->Active());
    EXPECT_EQ(rows(*frame->DatasetAllDocs()), (QStringList{kQuoted + "/1", kQuoted + "/2", "Projekt/2", "Projekt/3",
                                                           "Projekt/4"}))
        << "archived documents too";
    auto* all = static_cast<QStandardItemModel*>(frame->View(TCombineGridTab::AllDocs)->model());
    ASSERT_EQ(all->rowCount(), 2);
    EXPECT_EQ(all->item(1)->text(), QStringLiteral("Projekt")) << "groups in ascending order";

    // A second load replaces the first without a CloseData() between them: the link name of
    // document 1 is gone and, with none for document 5, nothing is listed.
    frame->LoadData({QStringLiteral("5")});
    EXPECT_TRUE(frame->LinkNamesSel().isEmpty());
    EXPECT_TRUE(frame->DatasetSelDocs()->IsEmpty()) << "no links: none listed";
    frame->CloseData();
    EXPECT_FALSE(frame->DataLoaded());
    EXPECT_FALSE(frame->DatasetSelDocs()->Active());
}

TEST_P(CombineGrid, ALonelyDocumentAddedToAnExistingLinkSeesAllLinksOnTheLastChosenOne)
{
    frame->LoadData({QStringLiteral("1")});
    frame->SetCombinationMode(edcmAddToExisting);
    EXPECT_EQ(frame->ActiveTab(), TCombineGridTab::AllDocs);
    ASSERT_TRUE(frame->LocateCombination(QStringLiteral("projekt"), true));
    EXPECT_EQ(frame->SelectedLinkName(), QStringLiteral("Projekt"));
    // Once the choice has been read on the all-links tab, its name stands in the registry; the
    // next part of the test depends on it.
    EXPECT_EQ(stored(), QStringLiteral("Projekt"));

    frame->CloseData();
    frame->SetCombinationMode(edcmNone);
    frame->LoadData({QStringLiteral("5")});
    frame->SetCombinationMode(edcmAddToExisting);
    EXPECT_EQ(frame->ActiveTab(), TCombineGridTab::AllDocs);
    EXPECT_FALSE(frame->TabsVisible()) << "the all-links tab alone";
    ASSERT_TRUE(frame->DatasetAllDocs()->Active());
    // "Akte O'Brien" sorts before "Projekt", so standing on "Projekt" shows that the stored name
    // was used and not simply the first row.
    EXPECT_TRUE(current(*frame->DatasetAllDocs()).startsWith(QLatin1String("Projekt/")));

    // Several documents, some linked: both tabs, the tab row shown.
    frame->SetCombinationMode(edcmNone);
    frame->LoadData({QStringLiteral("1"), QStringLiteral("5")});
    // Two documents with one link: the mode forces no tab here, so the one set by edcmNone stays
    // active.
    frame->SetCombinationMode(edcmAddToExisting);
    EXPECT_TRUE(frame->TabsVisible());
    EXPECT_EQ(frame->ActiveTab(), TCombineGridTab::SelectedDocs);

    // Reading the choice on the tab of the selected documents keeps the stored one.
    EXPECT_EQ(frame->SelectedLinkName(), kQuoted);
    EXPECT_EQ(stored(), QStringLiteral("Projekt"));
}

// A focused link-name row stands for its link: the dataset moves to the group's first document,
// on both tabs, and the all-links tab remembers that link.
TEST_P(CombineGrid, FocusingALinkNameRowChoosesThatLink)
{
    // Document 2 is in both links, so both tabs show the same two groups; document 5 makes it
    // several documents, which the tab row needs.
    frame->LoadData({QStringLiteral("2"), QStringLiteral("5")});
    frame->SetCombinationMode(edcmAddToExisting);
    ASSERT_TRUE(frame->TabsVisible());
    for (const TCombineGridTab tab : {TCombineGridTab::SelectedDocs, TCombineGridTab::AllDocs}) {
        SCOPED_TRACE(tab == TCombineGridTab::AllDocs ? "all links" : "selected documents");
        frame->SetActiveTab(tab);
        QTreeView* view = frame->View(tab);
        auto* model = static_cast<QStandardItemModel*>(view->model());
        ASSERT_EQ(model->rowCount(), 2);
        // The walk 1, 0, 1 moves in both directions and ends on "Projekt", the name expected in
        // the registry once the all-links tab has had its turn.
        for (const int group : {1, 0, 1}) {
            view->setCurrentIndex(model->item(group)->index());
            EXPECT_EQ(frame->SelectedLinkName(), model->item(group)->text()) << group;
        }
    }
    EXPECT_EQ(stored(), QStringLiteral("Projekt"));
}

// The all-links query fails to open: reached by switching tabs (inside the tab bar's signal) or
// by a mode that finds the tab already active, the error goes to the error routine, nothing
// passes on, and the tab stays empty.
TEST_P(CombineGrid, AnErrorOpeningAllLinksReachesTheErrorRoutineAndLeavesTheTabEmpty)
{
    // The second frame finds its all-links tab active already: disabled, it opened nothing then.
    TFrameCombineGrid second(*f.archive);
    second.SetHostFormName(QStringLiteral("FormTest"));
    second.InitializeFrame();
    second.LoadData({QStringLiteral("1")});
    second.setEnabled(false);
    second.SetActiveTab(TCombineGridTab::AllDocs);
    second.setEnabled(true);
    frame->LoadData({QStringLiteral("1")});
    // Both frames have loaded by now, so the query left to fail is that of the all-links tab.
    f.exec(QStringLiteral("DROP TABLE doccombin"));

    for (TFrameCombineGrid* grid : {frame.get(), &second}) {
        SCOPED_TRACE(grid == &second ? "tab already active" : "tab switched");
        // The answer has to be ready before the call, because the dialog comes up inside
        // SetCombinationMode(). The count must grow by exactly one, or the error was lost or
        // reported twice.
        const size_t before = f.place.ui.dialogs().size();
        f.place.ui.answer(mrOk);
        EXPECT_NO_THROW(grid->SetCombinationMode(edcmAddToExisting));
        EXPECT_EQ(grid->ActiveTab(), TCombineGridTab::AllDocs);
        ASSERT_EQ(f.place.ui.dialogs().size(), before + 1);
        EXPECT_EQ(f.place.ui.dialogs().back().type, TMsgDlgType::mtError);
        EXPECT_FALSE(grid->DatasetAllDocs()->Active());
        EXPECT_EQ(grid->View(TCombineGridTab::AllDocs)->model()->rowCount(), 0);
    }
    second.FinalizeFrame();
}

TEST_P(CombineGrid, LocatingWrapsStopsAtTheStartAndStaysWhenNothingMatches)
{
    frame->LoadData({QStringLiteral("2")});
    TDataSet& links = *frame->DatasetSelDocs();
    // The text may stand anywhere in the name, and case doesn't matter. true starts at the first
    // row, false behind the current one: the three calls go to one row of "Akte O'Brien", to its
    // other row and, past the three "Projekt" rows, back to the first.
    ASSERT_TRUE(frame->LocateCombination(QStringLiteral("o'brien"), true));
    const QString first = current(links);
    ASSERT_TRUE(frame->LocateCombination(QStringLiteral("O'BRIEN"), false));
    EXPECT_NE(current(links), first) << "the next row of the same link";
    ASSERT_TRUE(frame->LocateCombination(QStringLiteral("O'Brien"), false));
    EXPECT_EQ(current(links), first) << "wrapped around";

    ASSERT_TRUE(frame->LocateCombination(QStringLiteral("Projekt"), true));
    const QString before = current(links);
    EXPECT_FALSE(frame->LocateCombination(QStringLiteral("gibt es nicht"), false));
    EXPECT_EQ(current(links), before) << "the row kept";

    // The only match is the current row: found again after going round.
    frame->LoadData({QStringLiteral("1")});
    // Now "Akte O'Brien" holds document 1 and "Einzig" document 2, so a single row matches
    // "einzig"; the following LoadData() reads the new names.
    f.exec(QStringLiteral("UPDATE doccombin SET linkid='Einzig' WHERE docid=2 AND linkid=:parLink"), {kQuoted});
    frame->LoadData({QStringLiteral("1"), QStringLiteral("2")});
    ASSERT_TRUE(frame->LocateCombination(QStringLiteral("einzig"), true));
    // The search starts behind "Einzig/2", passes the other rows and has to test the starting row
    // as well before it gives up.
    EXPECT_TRUE(frame->LocateCombination(QStringLiteral("einzig"), false));
    EXPECT_EQ(current(*frame->DatasetSelDocs()), QStringLiteral("Einzig/2"));
    frame->CloseData();
    EXPECT_FALSE(frame->LocateCombination(QStringLiteral("einzig"), true)) << "nothing loaded";
}

TEST_P(CombineGrid, CombiningUnderAnExistingNameNeedsTheUsersYes)
{
    frame->LoadData({QStringLiteral("5")});
    EXPECT_FALSE(frame->ExecuteCombineTogether(QStringLiteral("Projekt"), QStringLiteral("Hinzufügen?")))
        << "nothing in the plain mode";

    frame->SetCombinationMode(edcmAddToNew);
    f.place.ui.answer(mrNo);
    EXPECT_FALSE(frame->ExecuteCombineTogether(QStringLiteral("Projekt"), QStringLiteral("Hinzufügen?")));
    // The text is made of the name in quotes, a fixed sentence, a line break and the question
    // handed in by the caller.
    const TaskDialogRequest question = f.place.ui.dialogs().back();
    EXPECT_EQ(question.text, QStringLiteral("\"Projekt\" ist bereits vorhanden.\r\nHinzufügen?"));
    EXPECT_EQ(question.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}));
    EXPECT_EQ(question.helpContext, 2401);
    const QStringList five{QStringLiteral("5")};
    QStringList links;
    // A No must leave the archive as it was: document 5 still has no link.
    f.archive->GetCombinationLinkNames(links, &five);
    EXPECT_TRUE(links.isEmpty());

    f.place.ui.answer(mrYes);
    // A link may start with a single document: after these calls "Neu" holds just document 5,
    // which has also joined "Projekt".
    EXPECT_TRUE(frame->ExecuteCombineTogether(QStringLiteral("Projekt"), QStringLiteral("Hinzufügen?")));
    EXPECT_TRUE(frame->ExecuteCombineTogether(QStringLiteral("Neu"), QStringLiteral("Hinzufügen?")))
        << "a new name needs no question";
    f.archive->GetCombinationLinkNames(links, &five);
    links.sort();
    EXPECT_EQ(links, (QStringList{"Neu", "Projekt"}));

    frame->SetCombinationMode(edcmUnlink);
    // Unlinking concerns the one name given: document 5 leaves "Projekt" and stays in "Neu".
    frame->ExecuteUncombine(QStringLiteral("Projekt"));
    links.clear();
    f.archive->GetCombinationLinkNames(links, &five);
    EXPECT_EQ(links, QStringList{QStringLiteral("Neu")});

    // A count that fails reads as a new name: no question, and the combining's own error passes on.
    frame->SetCombinationMode(edcmAddToNew);
    f.exec(QStringLiteral("DROP TABLE doccombin"));
    const size_t before = f.place.ui.dialogs().size();
    EXPECT_ANY_THROW(frame->ExecuteCombineTogether(QStringLiteral("Projekt"), QStringLiteral("Hinzufügen?")));
    EXPECT_EQ(f.place.ui.dialogs().size(), before);
}

// The lambda's text becomes part of each test name, where googletest allows only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, CombineGrid, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
