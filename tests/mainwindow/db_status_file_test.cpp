// Covers mainwindow/databases/db_status_file: the sections of the database status file, their
// defaults, and the two lists of recently opened documents.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

#include "foundation/ze_error.h"
#include "mainwindow/databases/db_status_file.h"
#include "tests/mainwindow/search_window_support.h"

namespace zv {
namespace {

// Checks the status file at two levels: the free functions that read and write its sections, and
// the main window that fills a status from its widgets and puts it back. The first level works on
// a file in a temporary folder and compares raw bytes as well as values read back, so the format
// itself is pinned. The second uses a window over an SQLite archive and reads the file
// independently of the window. The navigator index and the recent lists are also tested alone,
// since the window's stored values rest on them.
class DbStatusFile : public ::testing::Test {
protected:
    // A missing or unreadable file gives an empty array, so a write that did nothing fails in the
    // content checks of the caller.
    QByteArray fileBytes() const
    {
        QFile file(ini);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Replaces the whole file, including sections written earlier. The assertion leaves only this
    // helper; the calling test goes on.
    void writeFile(const QByteArray& bytes) const
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Must stay declared before ini, whose initialiser takes its path from this folder. The folder
    // and its content are removed with the fixture.
    QTemporaryDir dir;
    QString ini = dir.filePath(QStringLiteral("dbstatus.ini"));
};

TEST_F(DbStatusFile, ArchiveSectionRoundTripSharedByFileName)
{
    TArchiveStatus written;
    written.CurrDocID = 4711;
    written.ProjectIndex = 3;
    written.FtiText = QStringLiteral("Größe Rechnung");
    // One plain item, one with a blank and one with a comma. The last two are written in quotes,
    // so "a,b" comes back as one item and not as two.
    written.FtiLookupItems = {QStringLiteral("Rechnung"), QStringLiteral("Max Müller"), QStringLiteral("a,b")};
    WriteArchiveStatusFile(ini, QStringLiteral("/srv/a/Archiv.rir"), written, true);

    const QByteArray bytes = fileBytes();
    // The file starts with the UTF-8 byte order mark, directly followed by a section named after
    // the file without its folder.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF[Archiv.rir]")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("EditFTI.LookupItems=Rechnung,\"Max M\xC3\xBCller\",\"a,b\"")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("CurrDocID=4711"));

    // Another folder, the same file name: the same section.
    const TArchiveStatus read = ReadArchiveStatusFile(ini, QStringLiteral("/home/b/Archiv.rir"));
    EXPECT_EQ(read.CurrDocID, 4711);
    EXPECT_EQ(read.ProjectIndex, 3);
    EXPECT_EQ(read.FtiText, written.FtiText);
    EXPECT_EQ(read.FtiLookupItems, written.FtiLookupItems);

    // Without the full-text box its keys stay as they were.
    written.CurrDocID = 12;
    written.FtiText = QStringLiteral("neu");
    // The last argument says whether the full-text keys are written. With false the new text "neu"
    // is dropped and the earlier one survives, while CurrDocID still changes from 4711 to 12.
    WriteArchiveStatusFile(ini, QStringLiteral("/srv/a/Archiv.rir"), written, false);
    const TArchiveStatus again = ReadArchiveStatusFile(ini, QStringLiteral("Archiv.rir"));
    EXPECT_EQ(again.CurrDocID, 12);
    EXPECT_EQ(again.FtiText, QStringLiteral("Größe Rechnung"));
}

TEST_F(DbStatusFile, UnreadableOrMissingValuesGiveDefaults)
{
    struct Case {
        const char* what;
        QByteArray content;  // empty: no file
    } const cases[] = {
        {"no file", {}},
        {"other section", "[Other.rir]\r\nCurrDocID=5\r\nProjectIndex=2\r\n"},
        {"no numbers", "[Archiv.rir]\r\nCurrDocID=abc\r\nProjectIndex=1.5\r\n"},
        {"empty values", "[Archiv.rir]\r\nCurrDocID=\r\nProjectIndex=\r\nEditFTI=\r\nEditFTI.LookupItems=\r\n"},
    };
    for (const Case& c : cases) {
        // Each case starts without a file, so the first one really tests a missing file and no
        // case sees the content of another.
        QFile::remove(ini);
        if (!c.content.isEmpty())
            writeFile(c.content);
        const TArchiveStatus status = ReadArchiveStatusFile(ini, QStringLiteral("/x/Archiv.rir"));
        // The defaults differ: -1 stands for no document, while 0 is a valid navigator index, that
        // of the first node. "1.5" is not cut down to 1 but counts as unreadable.
        EXPECT_EQ(status.CurrDocID, -1) << c.what;
        EXPECT_EQ(status.ProjectIndex, 0) << c.what;
        EXPECT_TRUE(status.FtiText.isEmpty()) << c.what;
        EXPECT_TRUE(status.FtiLookupItems.isEmpty()) << c.what;
    }
}

TEST_F(DbStatusFile, ContactKeyIsBracedGuidBesideTheArchiveSection)
{
    // Given in lower case on purpose: the file holds the GUID in upper case, and reading it back
    // must still compare equal.
    const QUuid contact = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    WriteArchiveStatusFile(ini, QStringLiteral("/d/Archiv.rir"), TArchiveStatus{7, 0, {}, {}}, false);
    WriteContactStatusFile(ini, QStringLiteral("/d/Kontakte.crmsl"), contact);
    EXPECT_TRUE(fileBytes().contains("[Kontakte.crmsl]\r\nCurrContactID={0F8FAD5B-D9CB-469F-A165-70867728950E}"))
        << fileBytes().constData();
    EXPECT_EQ(ReadContactStatusFile(ini, QStringLiteral("/e/Kontakte.crmsl")), contact);
    // The contact section was added after the archive section, and the 7 written first is still
    // there.
    EXPECT_EQ(ReadArchiveStatusFile(ini, QStringLiteral("Archiv.rir")).CurrDocID, 7);

    // A contact without GUID stores an empty value; empty and broken values read as none.
    WriteContactStatusFile(ini, QStringLiteral("/d/Kontakte.crmsl"), QUuid());
    EXPECT_TRUE(fileBytes().contains("CurrContactID=\r\n"));
    EXPECT_TRUE(ReadContactStatusFile(ini, QStringLiteral("Kontakte.crmsl")).isNull());
    writeFile("[Kontakte.crmsl]\r\nCurrContactID=kein GUID\r\n");
    EXPECT_TRUE(ReadContactStatusFile(ini, QStringLiteral("Kontakte.crmsl")).isNull());
}

// The stored navigator index counts every node in tree order, collapsed children included, both
// when it is written from the selection and when the node is looked up again.
TEST(NavigatorIndex, NodeAndIndexMapOntoEachOther)
{
    // In tree order the nodes are [alle] 0, Alpha 1, Sub 2, Beta 3. Counting top-level nodes alone
    // would put Beta at 2, and 4 is the first index past the end.
    QTreeWidget tree;
    new QTreeWidgetItem(&tree, {QStringLiteral("[alle]")});
    auto* alpha = new QTreeWidgetItem(&tree, {QStringLiteral("Alpha")});
    new QTreeWidgetItem(alpha, {QStringLiteral("Sub")});
    new QTreeWidgetItem(&tree, {QStringLiteral("Beta")});
    alpha->setExpanded(false);
    const struct {
        int index;
        const char* node;  // null: none
    } cases[] = {{0, "[alle]"}, {1, "Alpha"}, {2, "Sub"}, {3, "Beta"}, {4, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        QTreeWidgetItem* node = NavigatorNodeAt(tree, c.index);
        if (!c.node) {
            EXPECT_EQ(node, nullptr) << c.index;
            continue;
        }
        ASSERT_NE(node, nullptr) << c.index;
        EXPECT_EQ(node->text(0), QString::fromUtf8(c.node));
        // Cleared first so that the lookup cannot hit a node left selected by the previous case.
        tree.clearSelection();
        node->setSelected(true);
        EXPECT_EQ(FirstSelectedNavigatorIndex(tree), c.index) << c.node;
    }
    tree.clearSelection();
    // No selection and a selected first node both give 0, so the stored index cannot tell them
    // apart.
    EXPECT_EQ(FirstSelectedNavigatorIndex(tree), 0);
}

TEST(LastOpenedDocs, EntriesAndLists)
{
    EXPECT_EQ(LastOpenedEntryText(12, QStringLiteral("Angebot"), QStringLiteral("/a/b/x.pdf")),
              QStringLiteral("12: Angebot"));
    // Without a name the entry falls back to the file name, stripped of its folder.
    EXPECT_EQ(LastOpenedEntryText(13, QString(), QStringLiteral("/a/b/x.pdf")), QStringLiteral("13: x.pdf"));

    TLastOpenedDocs lists;
    // Ten entries is the limit, reached here without dropping one.
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(lists.Add(dtsDocument, QString::number(i)));
    EXPECT_EQ(lists.Doc.size(), 10);
    // The same entry again moves to the end, nothing dropped.
    lists.Add(dtsDocument, QStringLiteral("3"));
    EXPECT_EQ(lists.Doc.size(), 10);
    // The order is now 1, 2, 4 to 10, 3, oldest first.
    EXPECT_EQ(lists.Doc.first(), QStringLiteral("1"));
    EXPECT_EQ(lists.Doc.last(), QStringLiteral("3"));
    // The eleventh different entry drops the oldest.
    lists.Add(dtsDocument, QStringLiteral("11"));
    EXPECT_EQ(lists.Doc.size(), 10);
    // Entry 1 was dropped, leaving 2, 4 to 10, 3, 11.
    EXPECT_EQ(lists.Doc.first(), QStringLiteral("2"));
    EXPECT_EQ(lists.Doc.last(), QStringLiteral("11"));

    // The archive table has its own list; the trash records nothing.
    EXPECT_TRUE(lists.Add(dtsDocArchive, QStringLiteral("5")));
    EXPECT_FALSE(lists.Add(dtsDocTrash, QStringLiteral("6")));
    EXPECT_EQ(lists.Arch, QStringList{QStringLiteral("5")});
    EXPECT_EQ(lists.Doc.size(), 10);

    try {
        // A number outside the known table sources is an internal error and raises, unlike the
        // trash, which is merely declined with false.
        lists.Add(static_cast<TDocTableSource>(7), QStringLiteral("8"));
        FAIL() << "no exception";
    } catch (const EZeError& e) {
        EXPECT_EQ(ErrorMessageOf(e), QStringLiteral("Interner Fehler. AddToLastOpenedMenu"));
    }

    lists.Clear();
    EXPECT_TRUE(lists.Doc.isEmpty() && lists.Arch.isEmpty());
}

class StatusWindow : public test::SearchWindowTest {
protected:
    StatusWindow() : SearchWindowTest(test::Engine::SQLite) {}

    // Moves the archive's own document query, whose current record is what the window stores as
    // the current document. Without a match the helper records a failure and the test goes on.
    void gotoDoc(int docID)
    {
        TDataSet& query = archive->QueryDoc();
        for (query.First(); !query.Eof(); query.Next())
            if (query.FieldByName(QStringLiteral("docid")).AsInteger() == docID)
                return;
        FAIL() << docID;
    }
    // Reads from disk with the same file name and archive key, so the checks see what was written
    // and not what the window remembers.
    TArchiveStatus stored() const { return ReadArchiveStatusFile(DbStatusFileName(), archive->DBFileName()); }
};

TEST_F(StatusWindow, ArchiveStatusFromAndIntoTheWindow)
{
    ASSERT_TRUE(setUpWindow());
    EXPECT_EQ(DbStatusFileName(), archivePlace.config.UserSettingsPath() + QStringLiteral("dbstatus.ini"));
    // The navigator: the first node, "Alpha" with a collapsed child, "Beta".
    QTreeWidget& tree = *window->ProjectNavigator;
    tree.clear();
    // Two nodes are to be selected at once, which needs a mode that allows it.
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* alpha = new QTreeWidgetItem(&tree, {QStringLiteral("Alpha")});
    new QTreeWidgetItem(alpha, {QStringLiteral("Sub")});
    // Inserted at the front after the others exist, so the tree order is [alle], Alpha, Sub, Beta
    // and not the order of creation.
    tree.insertTopLevelItem(0, new QTreeWidgetItem({QStringLiteral("[alle]")}));
    auto* beta = new QTreeWidgetItem(&tree, {QStringLiteral("Beta")});
    // Beta, index 3, is selected before Sub, index 2. The stored value must follow the tree order
    // and not the order of selecting.
    beta->setSelected(true);
    alpha->child(0)->setSelected(true);
    window->EditFTI->setVisible(true);
    window->EditFTI->setText(QStringLiteral("Meier"));
    // Puts "Meier" into the box's lookup list. "Brief" is typed afterwards and not remembered, so
    // text and list hold different values and a mix-up would show.
    window->RememberFulltextSearchText();
    window->EditFTI->setText(QStringLiteral("Brief"));
    gotoDoc(3);

    window->WriteArchiveStatus();
    TArchiveStatus status = stored();
    EXPECT_EQ(status.CurrDocID, 3);
    EXPECT_EQ(status.ProjectIndex, 2);  // the first selected in tree order: the collapsed "Sub"
    EXPECT_EQ(status.FtiText, QStringLiteral("Brief"));
    EXPECT_EQ(status.FtiLookupItems, QStringList{QStringLiteral("Meier")});

    window->EditFTI->clear();
    // Text and lookup list are both emptied, so whatever the checks below find must have come from
    // the file.
    window->EditFTI->completer()->model()->removeRows(0, 1);
    int lastDocID = 0;
    // A start value no stored index has, so an output left untouched would be noticed.
    int navigatorIndex = -5;
    window->ReadArchiveStatus(lastDocID, navigatorIndex);
    EXPECT_EQ(lastDocID, 3);
    EXPECT_EQ(navigatorIndex, 2);
    EXPECT_EQ(window->EditFTI->text(), QStringLiteral("Brief"));
    EXPECT_EQ(window->EditFTI->completer()->model()->rowCount(), 1);

    // No selection stores 0; a hidden full-text box is neither stored nor filled.
    tree.clearSelection();
    window->EditFTI->setVisible(false);
    // This text must not reach the file, which keeps "Brief", and the read afterwards must not
    // overwrite it in the box.
    window->EditFTI->setText(QStringLiteral("nicht gespeichert"));
    window->WriteArchiveStatus();
    status = stored();
    EXPECT_EQ(status.ProjectIndex, 0);
    EXPECT_EQ(status.FtiText, QStringLiteral("Brief"));
    window->ReadArchiveStatus(lastDocID, navigatorIndex);
    EXPECT_EQ(window->EditFTI->text(), QStringLiteral("nicht gespeichert"));

    // A closed archive writes nothing.
    QFile::remove(DbStatusFileName());
    archive->Close();
    window->WriteArchiveStatus();
    EXPECT_FALSE(QFile::exists(DbStatusFileName()));
}

TEST_F(StatusWindow, RecentDocumentsByTheShownTable)
{
    ASSERT_TRUE(setUpWindow());
    // The sub-menu is enabled only while there is something to list; adding and clearing below
    // switch it both ways.
    EXPECT_FALSE(window->MDocOpenLast->isEnabled());
    gotoDoc(3);
    window->AddToLastOpenedMenu(3);
    gotoDoc(2);
    window->AddToLastOpenedMenu(2);
    // Entries are id and name, the most recently opened last.
    EXPECT_EQ(window->LastOpenedDocs().Doc, (QStringList{QStringLiteral("3: Angebot"), QStringLiteral("2: Brief")}));
    EXPECT_TRUE(window->MDocOpenLast->isEnabled());

    window->ClearLastOpenedMenus();
    EXPECT_TRUE(window->LastOpenedDocs().Doc.isEmpty());
    EXPECT_FALSE(window->MDocOpenLast->isEnabled());

    // From the trash nothing is recorded and the sub-menu stays as it is.
    archive->SetDocTableSource(dtsDocTrash);
    window->AddToLastOpenedMenu(3);
    EXPECT_TRUE(window->LastOpenedDocs().Doc.isEmpty() && window->LastOpenedDocs().Arch.isEmpty());
    EXPECT_FALSE(window->MDocOpenLast->isEnabled());
}

}  // namespace
}  // namespace zv
