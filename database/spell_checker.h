#pragma once

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

namespace zv {

class TCustomIniFile;

// The spelling options, kept in the user's Settings.ini, section [SpellCheck].
struct TSpellCheckOptions {
    bool IgnoreEmails = true;
    bool IgnoreMixedCaseWords = true;
    bool IgnoreRepeatedWords = false;
    bool IgnoreUpperCaseWords = true;
    bool IgnoreUrls = true;
    bool IgnoreWordsWithNumbers = true;

    // Reads the six keys; missing keys take the defaults above.
    void Read(const TCustomIniFile& ini);
    // Writes the six keys in the order above.
    void Write(TCustomIniFile& ini) const;
};

// One finding of CheckText: a word not in the dictionaries, or a word repeated right after
// itself.
struct TSpellError {
    qsizetype position = 0;
    qsizetype length = 0;
    QString word;
    bool repeated = false;
};

// The program's spell checker: one language dictionary in Hunspell's format and the user
// dictionaries (plain UTF-8 word lists, one word a line). A user dictionary marked for saving
// is written back when the checker is unloaded, and only when words were added. Logic only;
// the edit controls ask it. Main thread only.
class TSpellChecker {
public:
    TSpellChecker();
    ~TSpellChecker();
    TSpellChecker(const TSpellChecker&) = delete;
    TSpellChecker& operator=(const TSpellChecker&) = delete;

    // Adds a user dictionary on the file (read now when it exists; a missing file is an empty
    // dictionary). With saveOnUnload the words added later are written back at Unload.
    void AddUserDictionary(const QString& fileName, bool saveOnUnload);
    // Loads the language dictionary from the word and affix files. False, with nothing loaded,
    // when either file is missing or cannot be read.
    bool LoadLanguageDictionary(const QString& dicFile, const QString& affFile);
    // A language dictionary is loaded.
    bool Loaded() const;
    // The word and affix files of the loaded language dictionary (empty when none).
    QString LanguageDicFile() const;
    QString LanguageAffFile() const;
    // The user dictionaries in the order added.
    QStringList UserDictionaryFiles() const;

    // Whether edit controls check as the user types (off until a language dictionary loads).
    bool CheckAsYouType = false;
    TSpellCheckOptions Options;

    // Whether the word passes: found in a user dictionary or the language dictionary, or
    // skipped by the options. Without a language dictionary every word passes.
    bool IsWordCorrect(const QString& word) const;
    // The findings of a text, in order: words that fail IsWordCorrect, and (unless
    // IgnoreRepeatedWords) a word equal to the one before it.
    QList<TSpellError> CheckText(const QString& text) const;
    // Suggestions of the language dictionary for a word; empty without one.
    QStringList Suggestions(const QString& word) const;
    // Adds the word to the first user dictionary that is saved, and to the checker.
    void AddWord(const QString& word);

    // Writes the changed user dictionaries that are saved (atomically), then drops every
    // dictionary. A write failure goes to the error log.
    void Unload();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace zv
