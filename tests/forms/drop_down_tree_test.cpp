// Unit: drop_down_tree (the pop-up tree of a tree combo box).
#include <gtest/gtest.h>

#include <functional>

#include <QTemporaryDir>

#include "foundation/ze_error.h"
#include "tests/forms/tree_combo_fixture.h"

namespace zv {
namespace {

using DropDownTree = test::TreeComboWindow<TTreeComboBox>;

QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QStringList topLevelTexts(const QTreeWidget& tree)
{
    QStringList texts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        texts.append(tree.topLevelItem(i)->text(0));
    return texts;
}

TEST_F(DropDownTree, LoadItemsReadsMarkedOrWindows1252TextSortedWithDuplicates)
{
    QTemporaryDir dir;
    const QString utf8 =
        writeFile(dir, "utf8.txt", QByteArray("\xEF\xBB\xBF") + "Z\xC3\xBCrich\r\nAkten\\Alt\r\nAkten\r\nakten\r\n");
    tree()->LoadItems(utf8);
    EXPECT_EQ(tree()->OriItems.Texts(), QStringList({"Akten", "akten", "Akten\\Alt", QStringLiteral("Zürich")}));
    EXPECT_EQ(topLevelTexts(*tree()), QStringList({"Akten", "akten", QStringLiteral("Zürich")}));
    EXPECT_EQ(node(1)->child(0), node(2));

    const QString ansi = writeFile(dir, "ansi.txt", "Z\xFCrich\nB\xE4ume\n");
    tree()->LoadItems(ansi);
    EXPECT_EQ(tree()->OriItems.Texts(), QStringList({QStringLiteral("Bäume"), QStringLiteral("Zürich")}));

    try {
        tree()->LoadItems(dir.filePath(QStringLiteral("fehlt.txt")));
        FAIL() << "no error";
    } catch (const EZeError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("wurde nicht gefunden")));
    }
}

TEST_F(DropDownTree, SortOrderAndDelimiterRebuildTheTree)
{
    setLines({"A", "A/B", "C"});
    EXPECT_EQ(tree()->topLevelItemCount(), 3);
    tree()->SetTreeDelimeter(QStringLiteral("/"));
    EXPECT_EQ(topLevelTexts(*tree()), QStringList({"A", "C"}));

    tree()->SetTreeDelimeter(QStringLiteral("\\"));
    setLines({"A", "A\\B", "C"});
    tree()->SetSortOrder(slsoDescend);
    EXPECT_EQ(tree()->OriItems.Texts(), QStringList({"C", "A\\B", "A"}));
    // Descending puts children before their parents: the structure follows the order.
    EXPECT_EQ(topLevelTexts(*tree()), QStringList({"C", "A"}));
    tree()->OriItems.Add(QStringLiteral("A\\X\\Y\\Z"));
    EXPECT_THROW(tree()->SetSortOrder(slsoAscend), EZeError);
    EXPECT_EQ(tree()->OriItems.Texts(), QStringList({"A", "A\\B", "A\\X\\Y\\Z", "C"}));
    EXPECT_EQ(topLevelTexts(*tree()), QStringList({"A"}));
}

TEST_F(DropDownTree, OpensBelowTheBoxAsManyRowsHighAsItHasLines)
{
    const auto clientHeight = [&] { return tree()->height() - 2 * tree()->frameWidth(); };
    setLines({"A", "B", "C"});
    box->ToggleTree();
    ASSERT_TRUE(box->IsTreeOpen());
    EXPECT_TRUE(tree()->isVisible());
    EXPECT_EQ(tree()->geometry().topLeft(), box->mapToGlobal(QPoint(0, box->height())));
    EXPECT_EQ(tree()->width(), box->width());
    const int row = tree()->visualItemRect(node(0)).height();
    EXPECT_EQ(clientHeight(), 3 * row);
    box->ToggleTree();
    EXPECT_FALSE(tree()->isVisible());
    EXPECT_FALSE(tree()->isEnabled());

    QStringList many;
    for (int i = 0; i < 20; ++i)
        many.append(QStringLiteral("Zeile %1").arg(i, 2, 10, QChar(u'0')));
    setLines(many);
    box->ToggleTree();
    EXPECT_EQ(clientHeight(), 8 * row);
    box->CloseTree();

    setLines({});
    box->ToggleTree();
    EXPECT_EQ(clientHeight(), 20);
    box->CloseTree();

    // After a list that could not be built: the nodes built so far.
    struct Case {
        QStringList lines;
        int height;
    } cases[] = {
        {{"A\\B\\C"}, 20},
        {{"A", "B\\C\\D", "E"}, row},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(u' ').toStdString());
        EXPECT_THROW(setLines(c.lines), EZeError);
        box->ToggleTree();
        EXPECT_EQ(clientHeight(), c.height);
        box->CloseTree();
    }
}

TEST_F(DropDownTree, ClosesWhenTheBoxsWindowMovesOrResizes)
{
    setLines({"A", "B"});
    struct Case {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"move", [&] { window.move(window.pos() + QPoint(30, 30)); }},
        {"resize", [&] { window.resize(window.size() + QSize(30, 30)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box->ToggleTree();
        ASSERT_TRUE(box->IsTreeOpen());
        c.act();
        QApplication::processEvents();
        EXPECT_FALSE(box->IsTreeOpen());
    }
}

}  // namespace
}  // namespace zv
