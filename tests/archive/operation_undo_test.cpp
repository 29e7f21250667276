// Units: operation_undo (the undo entries and the archive's undo list)

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <QDateTime>

#include "archive/archive_db.h"
#include "archive/operation_undo.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/settings/configuration.h"
#include "tests/archive/archive_support.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// The entry a token of a test script stands for: "R<docids>" documents moved to the trash (one
// digit each), "C<name>" cleared search fields with one filled line. The token is the caption.
std::unique_ptr<TCustomOperationUndo> entryOf(const QString& token)
{
    // Stays null when the token begins with neither R nor C; the expectation below then reports
    // the token and the caller gets a null entry.
    std::unique_ptr<TCustomOperationUndo> entry;
    if (token.startsWith(u'R')) {
        auto recycle = std::make_unique<TRecycleDocOperationUndo>();
        // Repeated digits are kept: "R565" gives the docids 5, 6, 5, and "R21" gives 2 and 1, not
        // 21.
        for (const QChar digit : token.mid(1))
            recycle->DocIDs() << digit.digitValue();
        entry = std::move(recycle);
    } else if (token.startsWith(u'C')) {
        auto cleared = std::make_unique<TClearSearchFieldsOperationUndo>();
        cleared->SearchFields() << QStringLiteral("Name=") + token;
        entry = std::move(cleared);
    }
    EXPECT_NE(entry, nullptr) << token.toStdString();
    if (entry)
        entry->SetCaption(token);
    return entry;
}

// The captions of the list, newest first.
QStringList captionsOf(const TOperationUndoList& list)
{
    QStringList captions;
    for (int i = 0; i < list.Count(); ++i)
        captions << list.Operation(i).Caption();
    return captions;
}

QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

// A configuration of its own for the list's maximum, for the length of a test.
class OwnConfiguration {
public:
    // SetConfiguration installs the new pointer and returns the one before it. Members are built
    // in declaration order, so config already exists when m_previous is initialised; swapping the
    // two declarations would hand out the address of an object not yet built.
    explicit OwnConfiguration(int dropDownCount) : m_previous(SetConfiguration(&config))
    {
        config.DropDownCount = dropDownCount;
    }
    // The destructor body runs before config is destroyed, so the previous pointer is back in
    // place while config is still alive.
    ~OwnConfiguration() { SetConfiguration(m_previous); }
    TConfiguration config;

private:
    TConfiguration* m_previous;
};

TEST(OperationUndoList, AddUndoKeepsTheNewestWithinItsLimits)
{
    QStringList twentyOne;
    for (int i = 1; i <= 21; ++i)
        twentyOne << QStringLiteral("R%1").arg(i);
    QStringList twentyKept = twentyOne.mid(1);
    std::reverse(twentyKept.begin(), twentyKept.end());

    // With room for 20, C4 is the fourth cleared-fields entry, so C1 goes although the list holds
    // just six. With room for 3, C3 is the fourth entry of any kind, and C1 goes as the oldest.
    // "-1" on R3 R2 R1 removes R2.
    const struct {
        const char* name;
        int dropDownCount;
        QStringList added;  // oldest first; "-<n>" deletes the entry at index n
        QStringList expected;
    } cases[] = {
        {"four cleared search fields keep the newest three, other kinds stay", 20,
         words("R1 C1 R2 C2 C3 C4"), words("C4 C3 C2 R2 R1")},
        {"the 21st of 20 pushes out the oldest", 20, twentyOne, twentyKept},
        {"DropDownCount 0 keeps nothing", 0, words("R1 C1"), {}},
        {"the maximum counts every kind", 3, words("C1 R1 C2 C3"), words("C3 C2 R1")},
        {"deleting an entry keeps the others in place", 20, words("R1 R2 R3 -1"), words("R3 R1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the list, which reads DropDownCount when it is made. Destruction runs
        // in reverse, so the list also goes before its configuration.
        OwnConfiguration configuration(c.dropDownCount);
        TOperationUndoList list;
        // A list that read the value again would keep all 21 entries, or all four where the
        // maximum is 3.
        configuration.config.DropDownCount = 99;  // read once, when the list was made
        for (const QString& token : c.added) {
            if (token.startsWith(u'-'))
                list.Delete(token.mid(1).toInt());
            else
                TCustomOperationUndo::AddToList(entryOf(token), &list);
        }
        EXPECT_EQ(captionsOf(list), c.expected);
        EXPECT_EQ(list.UndoAvailable(), !c.expected.isEmpty());
        // The leftover item must vanish: FillMenuItems replaces the contents, so without entries
        // the menu ends up empty.
        QStringList menu{QStringLiteral("alt")};
        list.FillMenuItems(menu);
        EXPECT_EQ(menu.size(), c.expected.size());
        if (!menu.isEmpty()) {
            EXPECT_EQ(menu.first(), c.expected.first() + QStringLiteral("..."));
        }
    }
}

// Search panel values: whether a line counts as filled, and the hint the confirmation builds of
// the filled ones.
TEST(ClearSearchFieldsOperationUndo, FilledLinesMakeTheHint)
{
    // An empty hint also stands for an empty entry, so one field serves both expectations.
    // "Datum.Checked=F" takes out itself and "Datum", while "Favorit=F" has no such companion and
    // its F counts as a value. Filled values are joined by ", " without their names.
    const struct {
        const char* name;
        QStringList lines;
        QString hint;  // empty: the entry is empty
    } cases[] = {
        {"a date whose check box is off does not count",
         {QStringLiteral("Datum=01.02.2026"), QStringLiteral("Datum.Checked=F"), QStringLiteral("Name=")},
         {}},
        {"an unchecked check box counts",
         {QStringLiteral("Favorit=F"), QStringLiteral("Name=")}, QStringLiteral("F")},
        {"a checked date counts with its check mark, in list order",
         {QStringLiteral("Name=Angebot"), QStringLiteral("Datum=01.02.2026"), QStringLiteral("Datum.Checked=T"),
          QStringLiteral("ProjectNavigator.Text=Bau\\Nord")},
         QStringLiteral("Angebot, 01.02.2026, T, Bau\\Nord")},
        {"names compare without case",
         {QStringLiteral("Datum=01.02.2026"), QStringLiteral("DATUM.checked=F")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedSeams ui;
        TClearSearchFieldsOperationUndo entry;
        entry.SearchFields() = c.lines;
        EXPECT_EQ(entry.IsEmpty(), c.hint.isEmpty());
        EXPECT_TRUE(entry.Hint().isEmpty());  // built by the confirmation
        ui.answer(mrNo);
        EXPECT_FALSE(entry.ConfirmationDlg());
        // The hint is there although the answer was No: the dialog shows it, so it is built before
        // the answer is known.
        EXPECT_EQ(entry.Hint(), c.hint);
        ASSERT_EQ(ui.dialogs().size(), 1u);
        EXPECT_EQ(ui.dialogs().at(0).expandedText, c.hint);
    }
}

TEST(CustomOperationUndo, ConfirmationAsksAndTakesOnlyYes)
{
    for (const int answer : {mrYes, mrNo, mrCancel}) {
        SCOPED_TRACE(answer);
        test::ScriptedSeams ui;
        TRecycleDocOperationUndo entry;
        entry.SetCaption(QStringLiteral("2 Dokumente löschen"));
        ui.answer(answer);
        EXPECT_EQ(entry.ConfirmationDlg(), answer == mrYes);
        ASSERT_EQ(ui.dialogs().size(), 1u);
        const TaskDialogRequest& asked = ui.dialogs().at(0);
        EXPECT_EQ(asked.owner, nullptr);
        EXPECT_EQ(asked.title, QStringLiteral("Rückgängig?"));
        EXPECT_EQ(asked.text, QStringLiteral("2 Dokumente löschen"));
        EXPECT_EQ(asked.expandedText, QStringLiteral("Dokument(e) jetzt aus dem Papierkorb wiederherstellen."));
        EXPECT_TRUE(asked.footerText.isEmpty());
        EXPECT_EQ(asked.type, TMsgDlgType::mtConfirmation);
        EXPECT_EQ(asked.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}));
        EXPECT_EQ(asked.defaultButton, TMsgDlgBtn::mbNo);
        EXPECT_EQ(asked.helpContext, 1300);
    }
}

// An open SQLite archive with the undo list the program installs, and the documents 5 ("Angebot",
// state "offen", received on 3 February 2026, no project) and 7 ("Vermerk").
class UndoOnArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        // Open makes the undo list through this factory, and the list reads DropDownCount at that
        // moment, so both have to be set before Open.
        InstallOperationUndoListFactory(&NewOperationUndoList);
        place.config.DropDownCount = 5;
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        // The date is a bound parameter and so does not depend on a text format. The project stays
        // unset, which OldValuesRecordedAndWrittenBack relies on.
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO document (docid, applname, doctype, name, state, receiptdate, favorite) "
                           "VALUES (5, 'Brief', 'D', 'Angebot', 'offen', :parDate, 0)"),
            {QDateTime(QDate(2026, 2, 3), QTime(0, 0))});
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO document (docid, applname, doctype, name) VALUES (7, 'Notiz', 'O', 'Vermerk')"));
    }

    // The document query on the document in edit state.
    TDataSet& editing(int docID)
    {
        // This is the same query that stored() moves, and it is left in edit state: the caller has
        // to Post or Cancel.
        test::showDocumentRow(*archive, dtsDocument, docID);
        TDataSet& query = archive->QueryDoc();
        query.Edit();
        return query;
    }
    // Changes the document's fields (column, text) and posts, recording the old values first.
    void change(TEditDatasetOperationUndo& entry, int docID, const std::vector<std::pair<const char*, QString>>& values)
    {
        TDataSet& query = editing(docID);
        for (const auto& [column, text] : values)
            query.FieldByName(QString::fromLatin1(column)).SetAsString(text);
        // Between setting the texts and posting, the query has old and new values side by side.
        // AddDoc leaves out unchanged fields, so calling it before the texts are set would record
        // nothing.
        entry.AddDoc(docID, query);
        query.Post();
    }
    QString stored(int docID, const char* column)
    {
        test::showDocumentRow(*archive, dtsDocument, docID);
        return archive->QueryDoc().FieldByName(QString::fromLatin1(column)).AsString();
    }

    // Members are destroyed from last to first: the archive goes before the place that supplied
    // it, and this guard goes last of the three.
    test::RestoreInstallPoints restore{"OperationUndoListFactory"};
    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

TEST_F(UndoOnArchive, EveryOpeningStartsAnEmptyListOfItsConnection)
{
    TOperationUndoList* list = archive->OperationUndoList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ArchiveConnection(), &archive->Connection());
    EXPECT_EQ(list->MaxUndoSteps(), 5);
    EXPECT_FALSE(list->UndoAvailable());
    TCustomOperationUndo::AddToList(entryOf(QStringLiteral("R5")), list);
    archive->Close();
    EXPECT_EQ(archive->OperationUndoList(), nullptr);
    archive->Open();
    ASSERT_NE(archive->OperationUndoList(), nullptr);
    EXPECT_EQ(archive->OperationUndoList()->Count(), 0);
}

TEST_F(UndoOnArchive, OldValuesRecordedAndWrittenBack)
{
    const QString dateBefore = stored(5, "receiptdate");  // as the locale writes dates
    TEditDatasetOperationUndo entry;
    // Four fields are set, but two get recorded: the state receives the text it already has, and
    // the project was empty before.
    change(entry, 5, {{"name", QStringLiteral("Angebot, neu")}, {"project", QStringLiteral("Bau")},
                      {"receiptdate", QStringLiteral("04.03.2026")}, {"state", QStringLiteral("offen")}});
    change(entry, 7, {{"name", QStringLiteral("Vermerk 2")}});
    EXPECT_EQ(entry.Data(), (QStringList{QStringLiteral("5=name=Angebot,receiptdate=") + dateBefore,
                                         QStringLiteral("7=name=Vermerk")}));
    EXPECT_EQ(entry.DocIDs(), (QList<int>{5, 7}));
    EXPECT_EQ(entry.Hint(), QStringLiteral("\nname=Angebot,receiptdate=%1\nname=Vermerk").arg(dateBefore));

    // A second edit of a document replaces its line; an edit that changes nothing records nothing.
    change(entry, 7, {{"name", QStringLiteral("Vermerk 3")}});
    // No field is set here, so the line of document 5 must survive with its old values from the
    // first edit.
    change(entry, 5, {});
    // The pair is quoted because its value contains a space. The entry now leads back to the state
    // before the latest edit, "Vermerk 2", and no longer to the first name "Vermerk".
    EXPECT_EQ(entry.Data().at(1), QStringLiteral("7=\"name=Vermerk 2\""));
    EXPECT_EQ(entry.Data().size(), 2);

    // The project, empty before the edit, keeps its new value.
    TDataSet& query = editing(5);
    // Fills the fields without saving them: the query must already be on document 5 in edit state,
    // and the caller posts.
    entry.CopyOldValuesToDataset(5, query);
    query.Post();
    EXPECT_EQ(stored(5, "name"), QStringLiteral("Angebot"));
    EXPECT_EQ(stored(5, "receiptdate"), dateBefore);
    EXPECT_EQ(stored(5, "project"), QStringLiteral("Bau"));
    EXPECT_EQ(stored(5, "state"), QStringLiteral("offen"));
}

TEST_F(UndoOnArchive, AnotherDocumentIsRefused)
{
    TEditDatasetOperationUndo entry;
    change(entry, 5, {{"name", QStringLiteral("Angebot, neu")}});
    // The query stands on document 7 while the old values asked for belong to 5. The error must
    // come before the name is written, so the query still shows "Vermerk".
    TDataSet& query = editing(7);
    EXPECT_EQ(test::errorOf([&] { entry.CopyOldValuesToDataset(5, query); }),
              QStringLiteral("Wrong document selected"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Vermerk"));
    query.Cancel();
}

// Taking document 5 out of the entries of one kind, or of all: entries left empty go, the
// others stay in their order.
TEST_F(UndoOnArchive, RemoveDocFromOperationByKind)
{
    // Before each call the list is C1 E5 R565 R5, newest first. When recycled documents are meant,
    // R5 loses its one docid and goes, while R565 loses just its first 5 and stays with 6 and 5.
    // otUnknown reaches all kinds, so E5 goes as well. C1 holds no documents and stays in each
    // case.
    const struct {
        TOperationType kind;
        QStringList expected;   // captions, newest first
        QList<int> recycled;    // docids left in the entry "R565"
    } cases[] = {
        {otRecycleDoc, words("C1 E5 R565"), {6, 5}},
        {otDatasetEdit, words("C1 R565 R5"), {5, 6, 5}},
        {otClearSearchFields, words("C1 E5 R565 R5"), {5, 6, 5}},
        {otUnknown, words("C1 R565"), {6, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        TOperationUndoList list;
        TCustomOperationUndo::AddToList(entryOf(QStringLiteral("R5")), &list);
        TCustomOperationUndo::AddToList(entryOf(QStringLiteral("R565")), &list);
        auto edit = std::make_unique<TEditDatasetOperationUndo>();
        edit->SetCaption(QStringLiteral("E5"));
        // The archive lives on through all passes, so the text has to differ each time: setting
        // the same state again would change nothing, and the entry would not hold document 5.
        change(*edit, 5, {{"state", QStringLiteral("Stand %1").arg(int(c.kind))}});
        TCustomOperationUndo::AddToList(std::move(edit), &list);
        TCustomOperationUndo::AddToList(entryOf(QStringLiteral("C1")), &list);

        list.RemoveDocFromOperation(5, c.kind);
        EXPECT_EQ(captionsOf(list), c.expected);
        for (int i = 0; i < list.Count(); ++i) {
            if (list.Operation(i).Caption() == QLatin1String("R565")) {
                // The cast is valid because the entry with the caption R565 was made by entryOf as
                // a TRecycleDocOperationUndo.
                EXPECT_EQ(static_cast<TRecycleDocOperationUndo&>(list.Operation(i)).DocIDs(), c.recycled);
            }
        }
    }
}

}  // namespace
}  // namespace zv
