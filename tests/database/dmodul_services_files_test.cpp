// Units: dmodul_services (menu files, program files), dmodul_widgets (menu filler).
#include <gtest/gtest.h>

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QTemporaryDir>

#include "database/dmodul_services.h"
#include "database/dmodul_widgets.h"
#include "database/dataaccess/dataset.h"
#include "foundation/settings/ini_file.h"
#include "tests/database/fields_support.h"

namespace zv {
namespace {

using test::readBytes;
using test::writeBytes;

// ---------------------------------------------------------------- INI field values

// A new record of a SQLite table with one column of each kind ReadIniFieldValue tells apart,
// and an INI file whose [FieldValues] section the cases fill.
class IniFieldValues : public ::testing::Test {
protected:
    // Append leaves the query on a new, unposted record, so the cases write to fields without
    // touching stored rows. The name field starts as "alt" to let a case tell an untouched field
    // from one that was overwritten.
    void SetUp() override
    {
        connection.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        connection.Params().SetValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("rec.zesl")));
        connection.Open();
        connection.ExecSQL(QStringLiteral(
            "CREATE TABLE rec (docid INTEGER PRIMARY KEY, name VARCHAR(50), pages INTEGER, receiptdate DATE, "
            "done BOOLEAN, keywords TEXT, picture BLOB)"));
        query.SetConnection(&connection);
        query.SetSQL(QStringLiteral("SELECT * FROM rec"));
        query.Open();
        query.Append();
        query.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("alt"));
    }

    // Reads every field of the record from the section.
    void readAll(const QStringList& sectionLines, bool expand)
    {
        // The text is stored as UTF-8 behind a byte order mark, so umlauts such as the one in
        // "vier fünf" reach the INI reader as two bytes each.
        writeBytes(dir.filePath(QStringLiteral("tool.zeini")),
                   "\xef\xbb\xbf" + (QStringLiteral("[FieldValues]\r\n") + sectionLines.join(QStringLiteral("\r\n"))).toUtf8());
        TMemIniFile ini(dir.filePath(QStringLiteral("tool.zeini")));
        // Fields are visited in column order (docid, name, pages and so on), not in the order of
        // the section lines. A case that expects an exception relies on this to know which fields
        // were already written.
        for (int i = 0; i < query.FieldCount(); ++i)
            ReadIniFieldValue(ini, QStringLiteral("FieldValues"), query.Fields(i), expand);
    }

    TField& field(const char* name) { return query.FieldByName(QString::fromLatin1(name)); }

    // Members are destroyed in reverse order: the query goes before its connection, and the
    // connection closes before the folder holding the database file is removed.
    QTemporaryDir dir;
    TFDConnection connection;
    TFDQuery query;
};

TEST_F(IniFieldValues, EachKindOfField)
{
    readAll({QStringLiteral("DocID=99"), QStringLiteral("NAME=Brief an {Kunde}"), QStringLiteral("pages=12"),
             QStringLiteral("receiptdate=03.02.2024"), QStringLiteral("done=1"),
             QStringLiteral("keywords=eins,\"zwei drei\",vier fünf"), QStringLiteral("picture=abc")},
            false);
    // The section does hold DocID=99, but the key field is expected to stay null.
    EXPECT_TRUE(field("docid").IsNull());
    EXPECT_EQ(field("name").AsString(), QStringLiteral("Brief an {Kunde}"));
    EXPECT_EQ(field("pages").AsInteger(), 12);
    // The text is read day first: 03.02.2024 is the third of February.
    EXPECT_EQ(field("receiptdate").AsDate(), QDate(2024, 2, 3));
    EXPECT_TRUE(field("done").AsBoolean());
    // Commas and spaces both separate entries, while quotes keep "zwei drei" together. The four
    // entries are joined with CR LF, and none follows the last one.
    EXPECT_EQ(field("keywords").AsString(), QStringLiteral("eins\r\nzwei drei\r\nvier\r\nfünf"));
    EXPECT_TRUE(field("picture").IsNull());
}

TEST_F(IniFieldValues, MacrosExpandedOnlyWhenAsked)
{
    // The expander is shared by the whole process. Installing one returns its predecessor, which
    // has to be put back before other tests run.
    const TMacroLineExpander previous = InstallMacroLineExpander([](const QString& line) {
        QString expanded = line;
        return expanded.replace(QStringLiteral("{Kunde}"), QStringLiteral("Meier"));
    });
    readAll({QStringLiteral("name=Brief an {Kunde}"), QStringLiteral("keywords={Kunde},Post"),
             QStringLiteral("docid={Kunde}")},
            true);
    InstallMacroLineExpander(previous);
    EXPECT_EQ(field("name").AsString(), QStringLiteral("Brief an Meier"));
    EXPECT_EQ(field("keywords").AsString(), QStringLiteral("Meier\r\nPost"));
    // The macro would expand to "Meier", which is no number, yet nothing is raised because the key
    // field is passed over.
    EXPECT_TRUE(field("docid").IsNull());
}

TEST_F(IniFieldValues, MissingKeysKeepTheRecordAndBadValuesRaise)
{
    readAll({QStringLiteral("other=1")}, false);
    EXPECT_EQ(field("name").AsString(), QStringLiteral("alt"));
    EXPECT_TRUE(field("pages").IsNull());

    // A text the field cannot take stops the caller; the fields before it were written.
    EXPECT_THROW(readAll({QStringLiteral("name=neu"), QStringLiteral("pages=zwölf")}, false), EZeError);
    EXPECT_EQ(field("name").AsString(), QStringLiteral("neu"));
}

// ---------------------------------------------------------------- menu from a file

class MenuFromFile : public ::testing::Test {
protected:
    // Each call writes to the same file name, so a second call in one case replaces the earlier
    // content.
    QString menuFile(const QByteArray& content)
    {
        const QString name = dir.filePath(QStringLiteral("DocNo.mnu"));
        writeBytes(name, content);
        return name;
    }
    QStringList captions() const
    {
        QStringList result;
        for (const QAction* action : menu.actions())
            result.append(action->text());
        return result;
    }

    QTemporaryDir dir;
    QMenu menu;
};

TEST_F(MenuFromFile, CommentAndEmptyLinesGiveNoItems)
{
    menu.addAction(QStringLiteral("Fest"));
    for (int i = 0; i < 3; ++i)
        menu.addAction(QStringLiteral("alt %1").arg(i));
    // The second argument is the number of leading items to keep. The menu has four entries here;
    // "Fest" stays, the three "alt" entries go and one new item follows. The byte E4 is a
    // single-byte "ä" without a byte order mark, and the literal is split after it because the "c"
    // of "chste" would otherwise count as a further hex digit.
    FillPopupMenuFromFile(menu, 1,
                          menuFile("; Nummern\r\n\r\n   \r\nNeue Nummer | Vergibt die n\xe4" "chste Nummer\r\n"),
                          false, {});
    ASSERT_EQ(captions(), QStringList({QStringLiteral("Fest"), QStringLiteral("Neue Nummer")}));
    const QAction* item = menu.actions().at(1);
    EXPECT_EQ(item->statusTip(), QStringLiteral("Vergibt die nächste Nummer"));
    EXPECT_TRUE(item->shortcut().isEmpty());
    // The menu is the parent and therefore deletes the item with itself.
    EXPECT_EQ(item->parent(), &menu);
}

TEST_F(MenuFromFile, ShortcutsForTheFirstNineAndClicks)
{
    QByteArray content;
    for (int i = 1; i <= 10; ++i)
        content += "Eintrag " + QByteArray::number(i) + " | Hinweis\n";
    QStringList clicked;
    FillPopupMenuFromFile(menu, 0, menuFile(content), true,
                          [&](QAction* item) { clicked.append(item->text()); });
    const QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), 10);
    // Index 0 gets Ctrl+1 and index 8 gets Ctrl+9; the tenth item has no digit left.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(items.at(i)->shortcut(), QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1))) << i;
    EXPECT_TRUE(items.at(9)->shortcut().isEmpty());
    // The last item is triggered first, which shows that the callback receives the clicked item
    // and that an item without a shortcut is connected too.
    items.at(9)->trigger();
    items.at(0)->trigger();
    EXPECT_EQ(clicked, QStringList({QStringLiteral("Eintrag 10"), QStringLiteral("Eintrag 1")}));

    // Filling again replaces the items instead of adding to them.
    FillPopupMenuFromFile(menu, 0, menuFile("Nur | eins"), true, {});
    EXPECT_EQ(captions(), QStringList({QStringLiteral("Nur")}));
}

TEST_F(MenuFromFile, LineWithoutSeparatorAndMissingFile)
{
    // Only a bar with spaces around it separates caption and hint, so "A|B" stays one caption.
    FillPopupMenuFromFile(menu, 0, menuFile("Ohne Hinweis\r\nA|B\r\n"), false, {});
    EXPECT_EQ(captions(), QStringList({QStringLiteral("Ohne Hinweis"), QStringLiteral("A|B")}));
    EXPECT_TRUE(menu.actions().at(0)->statusTip().isEmpty());

    // A try block is used instead of EXPECT_THROW because the message must also name the file.
    try {
        FillPopupMenuFromFile(menu, 0, dir.filePath(QStringLiteral("fehlt.mnu")), false, {});
        FAIL() << "missing file accepted";
    } catch (const EZeError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("fehlt.mnu"))) << e.what();
    }
}

// ---------------------------------------------------------------- macro word list

class MacroWordList : public ::testing::Test {
protected:
    // The program folder ends with a slash because file names are appended to it directly. The
    // folder of the word list is not created here, so the first write has to make it.
    void SetUp() override
    {
        programFolder = dir.filePath(QStringLiteral("bin")) + u'/';
        QDir().mkpath(programFolder);
        wordList = dir.filePath(QStringLiteral("common/SpellCheck/Macro.txt"));
    }
    void writeApi(const QByteArray& content, const QDateTime& modified)
    {
        writeBytes(programFolder + QStringLiteral("zeapi.ini"), content);
        setModified(programFolder + QStringLiteral("zeapi.ini"), modified);
    }
    // The file must be open for its time to be set, and ReadWrite opens it without truncating the
    // content.
    static void setModified(const QString& fileName, const QDateTime& modified)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    QTemporaryDir dir;
    QString programFolder;
    QString wordList;
    // Taken once per case, so all day offsets are measured from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
};

TEST_F(MacroWordList, RewrittenOnlyWhenTheMacroFileIsNewer)
{
    writeApi("[Abs]\r\nHint=x\r\n[AddDays]\r\n", now.addDays(-2));
    WriteMacroWordList(wordList, programFolder);
    EXPECT_EQ(readBytes(wordList), QByteArray("Abs\nAddDays\n"));
    // The write has just given the list the current time. Moving it back one day puts it between
    // the next two macro files, dated three days ago and now.
    setModified(wordList, now.addDays(-1));

    // Changed, but older than the list: left alone.
    writeApi("[Abs]\r\n[AddDays]\r\n[Ansi]\r\n", now.addDays(-3));
    WriteMacroWordList(wordList, programFolder);
    EXPECT_EQ(readBytes(wordList), QByteArray("Abs\nAddDays\n"));

    writeApi("[Abs]\r\n[AddDays]\r\n[Ansi]\r\n", now);
    WriteMacroWordList(wordList, programFolder);
    EXPECT_EQ(readBytes(wordList), QByteArray("Abs\nAddDays\nAnsi\n"));
}

TEST_F(MacroWordList, NeverFails)
{
    // No macro function file: the existing list stays.
    QDir().mkpath(dir.filePath(QStringLiteral("common/SpellCheck")));
    writeBytes(wordList, "Alt\n");
    WriteMacroWordList(wordList, programFolder);
    EXPECT_EQ(readBytes(wordList), QByteArray("Alt\n"));

    // A folder that cannot be made (a file is in the way).
    writeApi("[Abs]\r\n", now);
    writeBytes(dir.filePath(QStringLiteral("blocked")), "x");
    // The macro file exists this time, so the file standing where a folder is needed is the only
    // obstacle.
    const QString blocked = dir.filePath(QStringLiteral("blocked/SpellCheck/Macro.txt"));
    EXPECT_NO_THROW(WriteMacroWordList(blocked, programFolder));
    EXPECT_FALSE(QFile::exists(blocked));
}

// ---------------------------------------------------------------- program-file dialog

TEST(OpenExeFileDialog, StartFolderAndResult)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("viewer"));
    writeBytes(program, "#!/bin/sh\n");

    std::vector<TOpenFileDialogRequest> requests;
    QString answer;
    // The answer is captured by reference, so assigning it later changes what the next dialog call
    // returns.
    const OpenFileDialogHandler previous = InstallOpenFileDialogHandler([&](const TOpenFileDialogRequest& r) {
        requests.push_back(r);
        return answer;
    });

    QString chosen = QStringLiteral("unverändert");
    // An empty answer stands for a cancelled dialog: the result is false and the variable keeps
    // its text.
    EXPECT_FALSE(OpenExeFile(program, nullptr, chosen));
    EXPECT_EQ(chosen, QStringLiteral("unverändert"));

    answer = QStringLiteral("/usr/bin/okular");
    EXPECT_TRUE(OpenExeFile(dir.filePath(QStringLiteral("fehlt")), nullptr, chosen));
    EXPECT_EQ(chosen, answer);
    // Restored before the ASSERT below, which would leave the test early on failure.
    InstallOpenFileDialogHandler(previous);

    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].initialDir, QDir(dir.path()).absolutePath() + u'/');
    EXPECT_EQ(requests[0].fileName, QStringLiteral("viewer"));
    // The second program does not exist, so the dialog starts in the general program folder with
    // no file name preset.
    EXPECT_EQ(requests[1].initialDir, QStringLiteral("/usr/bin/"));
    EXPECT_TRUE(requests[1].fileName.isEmpty());
    for (const TOpenFileDialogRequest& r : requests) {
        EXPECT_EQ(r.title, QStringLiteral("Anwendung öffnen"));
        EXPECT_TRUE(r.fileMustExist);
    }
}

}  // namespace
}  // namespace zv
