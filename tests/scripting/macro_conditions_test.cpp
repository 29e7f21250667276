/*
 * Exercises the two stages that come before a macro line runs: preparing the list of lines, and
 * judging the conditions that its blocks depend on. Preparation drops comments and empty lines,
 * splices in included files and then cuts or keeps the if blocks, in that order, without running
 * the lines themselves. The conditions are also called directly, together with the mask matcher
 * and the comparison they build on. Current file, abort flag and monitor are global state, so
 * fixtures and tests put back what they touch.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "database/dataaccess/dataset.h"
#include "foundation/ui/info_form.h"
#include "scripting/macro/macro_conditions.h"
#include "scripting/macro/macro_interpreter.h"
#include "scripting/macro/macro_monitor.h"
#include "tests/database/dataaccess_support.h"
#include "tests/scripting/macro_support.h"
#include "tests/support/error_message.h"
#include "tests/support/scripted_seams.h"

namespace zv::zeapi {
namespace {

// A folder of macro files; the test command "dir" names it, as a setting token would.
class MacroPreparation : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes macro files
    // without a valid folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The flag is global and would otherwise carry over into the next test.
    void TearDown() override { MacroAborted = false; }

    // Writes the bytes untouched, without text mode, so line ends, byte order marks and single
    // Windows-1252 bytes reach the reader exactly as the test spells them. It returns void because
    // ASSERT_TRUE needs that; a failed assertion leaves only this helper, not the calling test.
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Takes its list by value because PrepareMacroLines edits in place; the caller's list stays as
    // it was and can be compared or reused.
    QStringList prepared(QStringList lines)
    {
        PrepareMacroLines(lines);
        return lines;
    }

    QTemporaryDir dir;
    test::ScriptedSeams ui;
    // "dir" ends its result with a slash, so "{dir}Teil.zeac" becomes a full path. "count" leaves
    // a trace whenever it is run, which is how the tests notice a line that was executed too
    // early.
    test::ScopedMacroCommands commands{{
        {QStringLiteral("dir"), [this](TMacroToken& t) { t.Result = dir.path() + u'/'; }},
        {QStringLiteral("count"), [this](TMacroToken&) { ++runs; }},
    }};
    // Stays 0 as long as preparation only reads the lines; a single executed {count} would make it
    // 1.
    int runs = 0;
};

TEST_F(MacroPreparation, DropsCommentsAndEmptyLinesOnly)
{
    // A line is a comment when "#" is its first character after blanks or tabs, so "zwei # kein
    // Kommentar" survives whole. Empty means no characters at all: the line of three blanks stays.
    // Seven lines go in and three come out.
    const QStringList lines{QStringLiteral("# oben"), QStringLiteral("eins"), QString(), QStringLiteral("   # eingerückt"),
                            QStringLiteral("   "), QStringLiteral("\t#tab"), QStringLiteral("zwei # kein Kommentar")};
    EXPECT_EQ(prepared(lines),
              (QStringList{QStringLiteral("eins"), QStringLiteral("   "), QStringLiteral("zwei # kein Kommentar")}));
}

TEST_F(MacroPreparation, SplicesIncludedFilesPreparedInTheirPlace)
{
    // Windows-1252 without mark; the nested one as UTF-8 with mark.
    write(QStringLiteral("Teil.zeac"), QByteArray("# Kommentar im Teil\r\nTeil \xE4\r\n{includemacrofile:{dir}Innen.zeac}\r\n"
                                                  "{if:false}weg{endif}Ende Teil\r\n"));
    write(QStringLiteral("Innen.zeac"), QByteArray("\xEF\xBB\xBFInnen \xC3\xBC\n\n#x\n"));
    // The include is found in spite of its capitals and the blanks around it. Its inner {dir} is
    // expanded first, since the file name is not complete before that. "Teil.zeac" goes through
    // the same preparation, so its comment, its nested include and its false block are settled
    // before its lines take the place of the token.
    const QStringList lines{QStringLiteral("vorher"), QStringLiteral("  {IncludeMacroFile:{dir}Teil.zeac}  "),
                            QStringLiteral("nachher")};
    EXPECT_EQ(prepared(lines), (QStringList{QStringLiteral("vorher"), QStringLiteral("Teil ä"), QStringLiteral("Innen ü"),
                                           QStringLiteral("Ende Teil"), QStringLiteral("nachher")}));
    EXPECT_EQ(runs, 0);
}

TEST_F(MacroPreparation, RefusesBadIncludesBeforeAnyLineRuns)
{
    write(QStringLiteral("Selbst.zeac"), QByteArray("a\r\n{includemacrofile:{dir}Selbst.zeac}\r\n"));
    write(QStringLiteral("A.zeac"), QByteArray("{includemacrofile:{dir}B.zeac}\r\n"));
    write(QStringLiteral("B.zeac"), QByteArray("{count}\r\n{includemacrofile:{dir}A.zeac}\r\n"));
    // In the second case A includes B and B includes A again; the message names A, the file that
    // is entered a second time, not B, which holds the offending line.
    const struct {
        QString file;
        QString message;
    } cases[] = {
        {QStringLiteral("Selbst.zeac"),
         QStringLiteral("Makro: Datei \"%1\" wird rekursiv eingebunden.").arg(path(QStringLiteral("Selbst.zeac")))},
        {QStringLiteral("A.zeac"),
         QStringLiteral("Makro: Datei \"%1\" wird rekursiv eingebunden.").arg(path(QStringLiteral("A.zeac")))},
        {QStringLiteral("fehlt.zeac"),
         QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(path(QStringLiteral("fehlt.zeac")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // {count} stands before the include, so it would have run by the time the error is raised
        // if lines were executed while preparing.
        QStringList lines{QStringLiteral("{count}"), QStringLiteral("{includemacrofile:{dir}") + c.file + u'}'};
        EXPECT_EQ(test::errorOf([&] { PrepareMacroLines(lines); }), c.message);
    }
    EXPECT_EQ(runs, 0);

    // Deep but finite chains are fine up to the limit.
    for (int i = 0; i < kMaxIncludeDepth + 1; ++i)
        write(QStringLiteral("K%1.zeac").arg(i),
              i == kMaxIncludeDepth ? QByteArray("Boden") : QStringLiteral("{includemacrofile:{dir}K%1.zeac}").arg(i + 1).toUtf8());
    QStringList deep{QStringLiteral("{includemacrofile:{dir}K1.zeac}")};
    PrepareMacroLines(deep);
    EXPECT_EQ(deep, QStringList{QStringLiteral("Boden")});
    QStringList tooDeep{QStringLiteral("{includemacrofile:{dir}K0.zeac}")};
    EXPECT_TRUE(test::errorOf([&] { PrepareMacroLines(tooDeep); }).contains(QStringLiteral("rekursiv")));
}

TEST_F(MacroPreparation, KeepsOrCutsConditionalBlocks)
{
    // The fifth case shows that blocks do not nest. "x" alone is what remains when an {if} pairs
    // with the next {endif}: the true outer block leaves x{if:B=c}yz{endif}, and the false
    // condition then cuts "yz". A block may span lines; a cut one leaves an empty line where it
    // stood, which stays because empty lines were dropped before the blocks are looked at.
    const struct {
        QStringList lines;
        QStringList expected;
    } cases[] = {
        {{"{if:true}A{endif}B"}, {"AB"}},
        {{"{if:false}A{endif}B"}, {"B"}},
        {{"{if:not true}A{endif}"}, {""}},
        {{"{IF:True}A{ENDIF}B"}, {"AB"}},
        {{"{if:A=a}x{if:B=c}y{endif}z{endif}"}, {"x"}},
        {{"{if:abc=ABC}ok{endif}"}, {"ok"}},
        {{"{if:not abc=ABC}ok{endif}"}, {""}},
        {{"{if:Rechnung_2023.pdf like *.pdf}ok{endif}"}, {"ok"}},
        {{"vor", "{if:false}", "weg", "{endif}", "nach"}, {"vor", "", "nach"}},
        {{"{if:true}", "bleibt", "{endif}"}, {"", "bleibt", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join(u'|').toStdString());
        EXPECT_EQ(prepared(c.lines), c.expected);
    }

    const QString missing = path(QStringLiteral("nichtda.txt"));
    // The condition is false, so the whole text goes but the line itself stays, as one empty
    // entry. Qt compares a null and an empty QString as equal, so QString() fits as the expected
    // value.
    EXPECT_EQ(prepared({QStringLiteral("{if:fileexists,%1}x{endif}").arg(missing)}), QStringList{QString()});
}

TEST_F(MacroPreparation, RaisesForBadBlocksBeforeAnyLineRuns)
{
    // The messages quote the condition in lower case, as "x LIKE y" shows. A missing {endif} is an
    // error even when the condition is false and its text would be cut anyway.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"{count}{if:vielleicht}x{endif}", "Makro: unbekannte Bedingung \"vielleicht\" in IF-Anweisung"},
        {"{count}{if:x LIKE y}x{endif}", "Makro: unbekannte Bedingung \"x like y\" in IF-Anweisung"},
        {"{count}{if:false}x", "Makro: {endif} fehlt nach \"false\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The leading comment line makes the comparison after the error meaningful: comments are
        // removed first, so a list edited step by step would already have lost it when the
        // condition fails. Preparation must change the caller's list only when it succeeds.
        const QStringList original{QStringLiteral("# Kommentar"), QString::fromUtf8(c.line)};
        QStringList lines = original;
        EXPECT_EQ(test::errorOf([&] { PrepareMacroLines(lines); }), QString::fromUtf8(c.message));
        EXPECT_EQ(lines, original);
    }
    EXPECT_EQ(runs, 0);
}

TEST_F(MacroPreparation, WritesItsStepsToTheMonitor)
{
    // The monitor has to be open before the preparation starts, as the steps are read back from
    // its lines afterwards.
    ShowMacroMonitor();
    write(QStringLiteral("T.zeac"), QByteArray("t"));
    QStringList lines{QStringLiteral("{includemacrofile:{dir}T.zeac}"), QStringLiteral("{if:a=a}1{endif}{if:a=b}2{endif}")};
    PrepareMacroLines(lines);
    QStringList texts;
    // Skips everything up to the first blank of each line, so only the message text is compared.
    for (const QString& line : MacroMonitor()->Lines())
        texts << line.section(u' ', 1);
    // The texts are copied out by now; freeing before the check leaves no open monitor for later
    // tests, whatever the outcome.
    FreeMacroMonitor();
    // The inner token {dir} is logged before the include that contains it, which then shows the
    // finished path. The second pair of preparation lines belongs to T.zeac. The conditions follow
    // only after the include is done.
    EXPECT_EQ(texts, (QStringList{
                         "Makro wird vorbereitet...",
                         "entferne Kommentare und Leerzeilen",
                         "IncludeMacroFile, Datei: {includemacrofile:{dir}T.zeac}",
                         "{dir}...",
                         "{includemacrofile:" + dir.path() + "/T.zeac}...",
                         "Makro wird vorbereitet...",
                         "entferne Kommentare und Leerzeilen",
                         "IF-Bedingung erfüllt: a=a",
                         "IF-Bedingung nicht erfüllt: a=b",
                     }));
}

// Clears the two globals that "fileexists" and "alreadyrunning" read, because a value left behind
// would change the result of the cases that expect them unset.
class MacroConditions : public ::testing::Test {
protected:
    void TearDown() override
    {
        MacroCurrentFile.clear();
        DdeTargetAlreadyRunning = false;
    }
    test::ScriptedSeams ui;
};

TEST_F(MacroConditions, EvaluatesEveryConditionKind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Rechnung.pdf"));
    // The temporary creates an empty file and closes it at the end of the statement; only its
    // existence matters here.
    QFile(file).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Mappe")));
    // "not" can stand before each kind of condition tried here and may be followed by more than
    // one blank. Case is ignored letter by letter, so "Ä" equals "ä", but "ß" does not equal "SS".
    // "fileexists" accepts masks in the file name; "Map*" would fit the folder "Mappe", yet only
    // files count.
    const struct {
        QString condition;
        bool expected;
    } cases[] = {
        {"true", true},
        {"FALSE", false},
        {"not true", false},
        {"Not  false", true},
        {"abc=ABC", true},
        {" abc=abc", false},  // operands are not trimmed
        {"not abc=ABC", false},
        {"Größe=GRÖSSE", false},
        {"Ärger=ärger", true},
        {"Rechnung_2023.pdf like *.pdf", true},
        {"Rechnung_2023.pdf like R?chnung_202[0-3].PDF", true},
        {"Rechnung_2023.pdf like *.doc", false},
        {"b like [abc]", true},
        {"d like [abc]", false},
        {"fileexists," + file, true},
        {"fileexists," + dir.filePath("nichtda.txt"), false},
        {"fileexists," + dir.filePath("*.pdf"), true},
        {"fileexists," + dir.filePath("R?chnung.*"), true},
        {"fileexists," + dir.filePath("*.doc"), false},
        {"fileexists," + dir.filePath("Mappe"), false},  // a folder is no file
        {"fileexists," + dir.filePath("Map*"), false},
        {"not fileexists," + file, false},
        {"fileexists", false},  // no current file
        {"alreadyrunning", false},
        {"doctableexists,document", false},  // no archive open
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateMacroCondition(c.condition), c.expected) << c.condition.toStdString();

    // Without a parameter the condition asks about the current file, which was empty in the table
    // above and gave false there.
    MacroCurrentFile = file;
    EXPECT_TRUE(EvaluateMacroCondition(QStringLiteral("FileExists")));
    DdeTargetAlreadyRunning = true;
    EXPECT_TRUE(EvaluateMacroCondition(QStringLiteral("alreadyrunning")));
    EXPECT_FALSE(EvaluateMacroCondition(QStringLiteral("not alreadyrunning")));

    // The answers are used up in order: OK makes the first condition true, Cancel makes the second
    // one false.
    ui.answer(mrOk);
    ui.answer(mrCancel);
    EXPECT_TRUE(EvaluateMacroCondition(QStringLiteral("messagedlg,Weiter?")));
    EXPECT_FALSE(EvaluateMacroCondition(QStringLiteral("MessageDlg,Weiter?")));
    // An assertion rather than an expectation, since the next lines index into the list.
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs().at(0).title, QStringLiteral("Zevara"));
    EXPECT_EQ(ui.dialogs().at(0).text, QStringLiteral("Weiter?"));
}

TEST_F(MacroConditions, MatchesMasks)
{
    // "*" may take nothing, "?" needs exactly one character, so "*?" wants at least one. For
    // "abcabd" and "*abd" the first attempt fails at "c" against "d"; the star then takes "abc"
    // and the rest fits. "a*c*b" fails on "aXbYc" because nothing is left after the "c".
    const struct {
        const char* text;
        const char* mask;
        bool expected;
    } cases[] = {
        {"", "", true},
        {"", "*", true},
        {"", "?", false},
        {"abc", "*", true},
        {"abc", "a*", true},
        {"abc", "*c", true},
        {"abc", "*b", false},
        {"abcabd", "*abd", true},
        {"aXbYc", "a*b*c", true},
        {"aXbYc", "a*c*b", false},
        {"abc", "*?", true},
        {"a", "a*?", false},
        {"ABC", "a?c", true},
        {"Äpfel", "ä*", true},
        {"ac", "a*[bc]", true},
        {"ad", "a*[bc]", false},
        {"m5", "[a-z][0-9]", true},
        {"[x", "[x", true},  // an open "[" is a plain character
        {"a**b", "a**b", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMacroMask(QString::fromUtf8(c.text), QString::fromUtf8(c.mask)), c.expected)
            << c.text << " like " << c.mask;

    // Many stars against a long value that does not match end without trying every split.
    const QString value(2000, u'a');
    // The value holds no "b", so each way of sharing out the letters among the stars is bound to
    // fail, and their number explodes with the stars. With one "b" appended the same mask fits.
    EXPECT_FALSE(MatchesMacroMask(value, QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*b")));
    EXPECT_TRUE(MatchesMacroMask(value + u'b', QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*b")));
}

TEST_F(MacroConditions, ComparesByTheFirstOperatorFound)
{
    // "<" and ">" compare integers: as text, "10" would sort before "9". Blanks around the numbers
    // are allowed. "=" and "<>" ignore case, and the right side of "=" may be a mask. "=" is
    // looked for before "<", so "a<b=a<b" compares "a<b" with itself. IsAutoFileName asks whether
    // the right side begins with "[automatisch]".
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"10<9", false},
        {"10>9", true},
        {"a<>b", true},
        {"a<>A", false},
        {"abc=a*", true},
        {"abc=A?C", true},
        {"abc=b*", false},
        {"a<=b", false},  // "a<" compared with "b" by "="
        {"a<b=a<b", true},
        {" 5< 7 ", true},
        {"IsAutoFileName=[automatisch]", true},
        {"isautofilename=[automatisch] Rechnung", true},
        {"IsAutoFileName=Rechnung", false},
        {"IsAutoFileName<>Rechnung", true},
        {"x=", false},
        {"=", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateMacroComparison(QString::fromUtf8(c.text), nullptr), c.expected) << c.text;

    // Text without an operator raises instead of counting as false, so a mistyped condition does
    // not silently skip a block.
    EXPECT_EQ(test::errorOf([] { EvaluateMacroComparison(QStringLiteral("10"), nullptr); }),
              QStringLiteral("Ungültiger Operator in Bedingung (= : < > erwartet)."));
    EXPECT_EQ(test::errorOf([] { EvaluateMacroComparison(QStringLiteral("a<5"), nullptr); }),
              QStringLiteral("'a' ist kein gültiger Integerwert"));
}

TEST_F(MacroConditions, ComparesAFieldOfTheDataSet)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared after the folder and before the query, so the query is destroyed first, then the
    // connection, and the folder with the database file last.
    TFDConnection conn;
    ASSERT_TRUE(test::setUpConnection(test::Engine::SQLite, dir, conn));
    conn.Open();
    conn.ExecSQL(QStringLiteral("CREATE TABLE docs (docid INTEGER PRIMARY KEY, name TEXT(30))"));
    conn.ExecSQL(QStringLiteral("INSERT INTO docs (docid, name) VALUES (7, 'Rechnung.pdf')"));
    TFDQuery q;
    q.SetConnection(&conn);
    q.SetSQL(QStringLiteral("SELECT * FROM docs"));
    q.Open();
    // With a data set the left side names a field and its value is compared: "Rechnung.pdf" fits
    // *.PDF, and 7 is greater than 6.
    EXPECT_TRUE(EvaluateMacroComparison(QStringLiteral("name=*.PDF"), &q));
    EXPECT_TRUE(EvaluateMacroComparison(QStringLiteral("docid>6"), &q));
    EXPECT_FALSE(EvaluateMacroComparison(QStringLiteral("docid<>7"), &q));
    // An unknown field raises rather than being compared as plain text. Only the presence of a
    // message is checked, not its wording.
    EXPECT_FALSE(test::errorOf([&] { EvaluateMacroComparison(QStringLiteral("fehlt=1"), &q); }).isEmpty());
}

}  // namespace
}  // namespace zv::zeapi
