/*
 * Checks how CSV text becomes records in a memory table: splitting one line, choosing the
 * separator from the first line, and reading whole files with their dialogs. The splitting tests
 * call plain functions, while the reading tests write bytes to a temporary file and pass it to
 * ReadCsvInfo together with a table and a list of empty columns. Dialog answers are queued before
 * the read and the dialogs that were shown are inspected after it. Table and list belong to the
 * fixture, so several reads in one test also show that nothing of an earlier file stays behind.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "admin/import/csv_source.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/saved_dataset.h"
#include "foundation/ui_seams.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

TEST(CsvSplit, QuotesBlanksAndEnds)
{
    struct Case {
        const char* line;
        char separator;
        QStringList expected;
    };
    // Blanks around a value are kept, a doubled quote inside quotes stands for one, and an
    // unclosed quote runs to the end of the line. A lone separator gives two empty fields, but an
    // empty line gives none at all.
    const Case cases[] = {
        {"a;b;c", ';', {"a", "b", "c"}},
        {"\"x;y\";z", ';', {"x;y", "z"}},
        {"\"sagt \"\"hallo\"\"\",2", ',', {"sagt \"hallo\"", "2"}},
        {" a , b ", ',', {" a ", " b "}},
        {"a;", ';', {"a", ""}},
        {";", ';', {"", ""}},
        {"", ';', {}},
        {"\"offen", ',', {"offen"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCsvLine(QString::fromUtf8(c.line), QChar(c.separator)), c.expected) << c.line;
}

TEST(CsvSplit, SeparatorOfTheFirstLine)
{
    struct Case {
        const char* line;
        char expected;
    };
    const Case cases[] = {
        {"a;b,c;d", ';'},      // three with ";", two with ",", one with the tabulator
        {"a;b\tc", ','},       // ";" and the tabulator tie: the comma
        {"a\tb\tc;d", '\t'},
        {"a,b;c", ','},        // "," and ";" tie
        {"name", ','},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectCsvSeparator(QString::fromUtf8(c.line)), QChar(c.expected)) << c.line;
    // The tabulator is shown by name because the character itself would be invisible in the
    // summary; other separators stand for themselves.
    EXPECT_EQ(CsvSeparatorName(u'\t'), QStringLiteral("Tabulator"));
    EXPECT_EQ(CsvSeparatorName(u';'), QStringLiteral(";"));
}

// Gives each reading test its own folder, dialog script, table and list of empty columns.
class CsvRead : public ::testing::Test {
public:
    // Writes the bytes unchanged, so a test controls encoding and line ends. Opening truncates, so
    // repeated calls with the default name replace the earlier file, and the file is closed on
    // return, before the reader opens it.
    QString file(const QByteArray& bytes, const char* name = "quelle.csv")
    {
        const QString fileName = dir.filePath(QLatin1String(name));
        QFile f(fileName);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return fileName;
    }

    // Walks the table with its own cursor and leaves it at the end. An empty table gives an empty
    // list.
    QStringList column(int index)
    {
        QStringList values;
        for (table.First(); !table.Eof(); table.Next())
            values << table.Fields(index).AsString();
        return values;
    }

    QTemporaryDir dir;
    test::ScriptedSeams ui;
    TFDMemTable table;
    QStringList empty;
};

// The reading cases: file, answers to the warnings, and what the table, the list of empty
// columns and the dialogs show afterwards.
TEST_F(CsvRead, Cases)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        // One answer for each faulty line, in file order; the answer to the summary is queued
        // separately.
        std::vector<int> warningAnswers;
        QStringList firstColumn;
        QStringList emptyFields;
        // Line numbers count from the first line after the header: in "a,b / 1,2 / kaputt" the
        // faulty line is number 2, though it is the third of the file.
        QStringList warnings;
        QString summary;
    };
    const Case cases[] = {
        {"blank lines are passed over",
         "Name;Ort\r\n\r\nMeier;Bonn\r\n\r\nSchulz;Köln\r\n",
         {},
         {"Meier", "Schulz"},
         {},
         {},
         "Informationen zu den CSV-Quelldaten:\n\nTrennzeichen: ;\n2 Zeilen (Datensätze)\n2 Spalten (Felder)"},
        {"a column empty in every record is hidden, one value keeps it",
         "A\tB\tC\nx\t\t\ny\t\tz\n",
         {},
         {"x", "y"},
         {"B"},
         {},
         "Informationen zu den CSV-Quelldaten:\n\nTrennzeichen: Tabulator\n2 Zeilen (Datensätze)\n3 Spalten "
         "(Felder)\n1 leere Spalten werden ausgeblendet"},
        {"OK at a faulty line goes on",
         "a,b\n1,2\nkaputt\n3,\"4,5\"\n",
         {mrOk},
         {"1", "3"},
         {},
         {"Zeile 2 hat 1 Spalten statt 2 und wird übersprungen."},
         "Informationen zu den CSV-Quelldaten:\n\nTrennzeichen: ,\n2 Zeilen (Datensätze)\n1 fehlerhafte Zeilen "
         "übersprungen\n2 Spalten (Felder)"},
        {"Cancel keeps the records before and the summary follows",
         "a,b\n1,2\n1,2,3\n4,5\n",
         {mrCancel},
         {"1"},
         {},
         {"Zeile 2 hat 3 Spalten statt 2 und wird übersprungen."},
         "Informationen zu den CSV-Quelldaten:\n\nTrennzeichen: ,\n1 Zeilen (Datensätze)\n1 fehlerhafte Zeilen "
         "übersprungen\n2 Spalten (Felder)"},
        {"without a mark the bytes are Windows-1252",
         "Ort\nK\xf6ln\n",
         {},
         {"Köln"},
         {},
         {},
         "Informationen zu den CSV-Quelldaten:\n\nTrennzeichen: ,\n1 Zeilen (Datensätze)\n1 Spalten (Felder)"},
        {"a UTF-8 mark decides",
         "\xef\xbb\xbfOrt\nK\xc3\xb6ln\n",
         {},
         {"Köln"},
         {},
         {},
         "Informationen zu den CSV-Quelldaten:\n\nTrennzeichen: ,\n1 Zeilen (Datensätze)\n1 Spalten (Felder)"},
    };
    // The table and the empty list carry over between cases: the second case leaves "B" in the
    // list and the third expects it empty, so every read has to replace both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh script for each case lets the dialog count start at zero.
        test::ScriptedSeams seams;
        for (int answer : c.warningAnswers)
            seams.answer(answer);
        // The summary comes after all warnings, so its answer must be queued last.
        seams.answer(mrOk);
        const TCsvReadInfo info = ReadCsvInfo(table, file(c.bytes), empty);
        EXPECT_TRUE(info.Read);
        // A byte-order mark is no part of the first column's name.
        EXPECT_FALSE(table.Fields(0).FieldName().contains(QChar(0xFEFF)));
        EXPECT_EQ(column(0), c.firstColumn);
        EXPECT_EQ(empty, c.emptyFields);
        // Must stop the test on a mismatch, since the loop below indexes the dialogs by warning
        // number.
        ASSERT_EQ(seams.dialogs().size(), c.warnings.size() + 1);
        for (qsizetype i = 0; i < c.warnings.size(); ++i) {
            const TaskDialogRequest& w = seams.dialogs()[size_t(i)];
            EXPECT_EQ(w.title, QStringLiteral("Import"));
            EXPECT_EQ(w.text, c.warnings[i]);
            EXPECT_EQ(w.type, TMsgDlgType::mtWarning);
            // The extra parentheses keep the macro from splitting its arguments at the comma
            // inside the braces.
            EXPECT_EQ(w.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}));
        }
        EXPECT_EQ(seams.dialogs().back().text, c.summary);
        EXPECT_EQ(seams.dialogs().back().type, TMsgDlgType::mtInformation);
    }
}

TEST_F(CsvRead, FaultyLineShowsItsValues)
{
    ui.answer(mrOk);
    ui.answer(mrOk);
    // The quoted separator does not split, so the last line has two values against three columns
    // and is faulty. The warning's details list them one per line.
    ReadCsvInfo(table, file("a;b;c\n1;2;3\nx;\"y;z\"\n"), empty);
    EXPECT_EQ(ui.dialogs().at(0).expandedText, QStringLiteral("x\ny;z"));
}

TEST_F(CsvRead, FieldsAreTextOfTheirSizeAndLongValuesAreCut)
{
    ui.answer(mrOk);
    const QByteArray longValue(300, 'x');
    const QString fileName = file("kurz,lang\nk," + longValue + "\nl," + longValue + "\n");
    ReadCsvInfo(table, fileName, empty);
    ASSERT_EQ(table.FieldCount(), 2);
    EXPECT_EQ(table.Fields(1).FieldName(), QStringLiteral("lang"));
    EXPECT_TRUE(IsStringType(table.Fields(1).DataType()));
    EXPECT_EQ(table.Fields(1).Size(), kCsvFieldSize);
    // Both records survive with the value cut to the field size; an overlong value does not make a
    // line faulty.
    EXPECT_EQ(column(1), QStringList(2, QString(kCsvFieldSize, u'x')));
    const QStringList log = ui.errorLogLines();
    // Two values are cut, yet the log gets a single line for the whole read.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(fileName) && log[0].contains(QStringLiteral(" 2 ")));
}

TEST_F(CsvRead, ShortFilesReadNothingAndLeaveNoEarlierRecords)
{
    // One answer is enough for three reads, because only the first file has records and so shows a
    // summary.
    ui.answer(mrOk);
    ReadCsvInfo(table, file("a,b\n1,2\n", "voll.csv"), empty);
    ASSERT_EQ(table.RecordCount(), 1);

    // Only a header: its columns without records, and no summary.
    const TCsvReadInfo info = ReadCsvInfo(table, file("x;y\n", "kopf.csv"), empty);
    EXPECT_FALSE(info.Read);
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_EQ(table.FieldCount(), 2);
    // An empty file: nothing at all.
    ReadCsvInfo(table, file("", "leer.csv"), empty);
    // Without a header there are no columns to build, so the table that the previous read left
    // open must be closed.
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(ui.dialogs().size(), 1u);
}

TEST_F(CsvRead, UnreadableFileAndDuplicateHeaderRaise)
{
    EXPECT_THROW(ReadCsvInfo(table, dir.filePath(QStringLiteral("fehlt.csv")), empty), EZeError);
    // Field names are compared without case, so "Name" and "name" collide.
    EXPECT_THROW(ReadCsvInfo(table, file("Name;name\n1;2\n"), empty), EDatabaseError);
    EXPECT_FALSE(table.Active());
    // Both failures reach the caller as exceptions alone, without a dialog of the reader's own.
    EXPECT_TRUE(ui.dialogs().empty());
}

}  // namespace
}  // namespace zv
