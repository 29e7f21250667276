// The spell checker over Hunspell: the options that skip words, repeated words, user
// dictionaries, and the system's German dictionary in its own (Latin-1) encoding.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "database/spell_checker.h"
#include "tests/database/dmodul_support.h"

namespace zv {
namespace {

using test::ModuleEnvironment;

// Each test gets its own small dictionary on disk and a checker that has already loaded it, so it
// may change options or unload without affecting the next test.
class DModulSpellChecker : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The name keeps its trailing dot, so adding "dic" or "aff" gives tiny.dic and tiny.aff.
        base = dir.filePath("tiny.");
        test::writeTinyDictionary(base);
        ASSERT_TRUE(checker.LoadLanguageDictionary(base + "dic", base + "aff"));
    }

    // Declared before checker and therefore destroyed after it: the folder still exists while the
    // checker is torn down.
    QTemporaryDir dir;
    QString base;
    TSpellChecker checker;
};

TEST_F(DModulSpellChecker, OptionsSkipTheWordsTheyName)
{
    struct Case {
        const char* word;
        // A pointer to member lets a row name the flag that the loop sets through checker.Options.
        bool TSpellCheckOptions::*option;  // null: no option concerned
        bool correctWithOption;
        bool correctWithoutOption;
    };
    const Case cases[] = {
        {"Haus", nullptr, true, true},
        {"Größe", nullptr, true, true},
        {"Hauss", nullptr, false, false},
        {"anna@beispiel.de", &TSpellCheckOptions::IgnoreEmails, true, false},
        {"https://beispiel.de/x", &TSpellCheckOptions::IgnoreUrls, true, false},
        {"www.beispiel.de", &TSpellCheckOptions::IgnoreUrls, true, false},
        {"Haus2", &TSpellCheckOptions::IgnoreWordsWithNumbers, true, false},
        {"HAUSS", &TSpellCheckOptions::IgnoreUpperCaseWords, true, false},
        {"HaUss", &TSpellCheckOptions::IgnoreMixedCaseWords, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Back to the defaults, so that a flag set for the previous word does not carry over.
        checker.Options = {};
        if (c.option)
            checker.Options.*c.option = true;
        EXPECT_EQ(checker.IsWordCorrect(QString::fromUtf8(c.word)), c.correctWithOption);
        // All six flags off: Haus2, accepted above under IgnoreWordsWithNumbers, must now fail.
        checker.Options = {false, false, false, false, false, false};
        EXPECT_EQ(checker.IsWordCorrect(QString::fromUtf8(c.word)), c.correctWithoutOption);
    }
}

TEST_F(DModulSpellChecker, CheckTextFindsUnknownAndRepeatedWords)
{
    const QString text = "Haus, Baum Baum Hauss.";
    const QList<TSpellError> errors = checker.CheckText(text);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].repeated);
    // Counted from 0, the first Baum starts at 6 and the second at 11, so the error marks the
    // repetition and not the first occurrence.
    EXPECT_EQ(errors[0].position, 11);
    EXPECT_EQ(text.mid(errors[0].position, errors[0].length), "Baum");
    EXPECT_FALSE(errors[1].repeated);
    EXPECT_EQ(text.mid(errors[1].position, errors[1].length), "Hauss");

    checker.Options.IgnoreRepeatedWords = true;
    EXPECT_EQ(checker.CheckText(text).size(), 1);
}

TEST_F(DModulSpellChecker, MissingFilesLoadNothingAndEveryWordPasses)
{
    TSpellChecker empty;
    // The .dic file exists and just the .aff is missing; half a pair must leave the checker
    // unloaded.
    EXPECT_FALSE(empty.LoadLanguageDictionary(base + "dic", dir.filePath("fehlt.aff")));
    EXPECT_FALSE(empty.Loaded());
    EXPECT_TRUE(empty.IsWordCorrect("Hauss"));
    EXPECT_TRUE(empty.Suggestions("Hauss").isEmpty());
}

TEST_F(DModulSpellChecker, AddedWordsGoToTheFirstSavedDictionaryAndAreWrittenOnceAtUnload)
{
    const QString macro = dir.filePath("Macro.txt");
    const QString user = dir.filePath("SpellCheck.txt");
    ModuleEnvironment::writeFile(macro, "FileOpen\n");
    ModuleEnvironment::writeFile(user, "Zevara\n");
    // Added first but with false, so it supplies known words while added words pass it by and go
    // to the next dictionary.
    checker.AddUserDictionary(macro, false);
    checker.AddUserDictionary(user, true);
    EXPECT_TRUE(checker.IsWordCorrect("FileOpen"));
    EXPECT_TRUE(checker.IsWordCorrect("Zevara"));
    checker.AddWord("Ablage");
    checker.AddWord("Ablage");
    // Has to come before the file is read back, since unloading writes the added words; Ablage,
    // added twice, gives one line.
    checker.Unload();
    EXPECT_EQ(ModuleEnvironment::readFile(user), "Zevara\nAblage\n");
    EXPECT_EQ(ModuleEnvironment::readFile(macro), "FileOpen\n");
    EXPECT_FALSE(checker.Loaded());
}

TEST(DModulSpellCheckerSystem, GermanDictionaryInItsOwnEncoding)
{
    const QString base = "/usr/share/hunspell/de_DE_frami.";
    TSpellChecker checker;
    // Depends on an installed system package; without it the test fails here instead of being
    // skipped.
    ASSERT_TRUE(checker.LoadLanguageDictionary(base + "dic", base + "aff")) << "hunspell-de-de-frami is missing";
    EXPECT_TRUE(checker.IsWordCorrect("Größe"));
    EXPECT_TRUE(checker.IsWordCorrect("Straße"));
    EXPECT_FALSE(checker.IsWordCorrect("Grösze"));
    EXPECT_TRUE(checker.Suggestions("Strase").contains("Straße"));
}

}  // namespace
}  // namespace zv
