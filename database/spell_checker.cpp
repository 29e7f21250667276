/*
 * Decides whether words are spelled correctly by asking the options first, then a set of user
 * words, then a Hunspell dictionary. User words live in three places: the per-file lists that are
 * written back, the merged set used for lookup, and the Hunspell object, which is refilled from
 * the set whenever a language dictionary loads. User and language dictionaries can therefore be
 * added in either order. Text checking cuts a text into words and passes them to the single-word
 * check. Unloading writes pending additions before it empties this state, and destruction goes
 * through the same path.
 */
#include "database/spell_checker.h"

#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.hxx>

#include "foundation/files/file_contents.h"
#include "foundation/settings/ini_file.h"
#include "foundation/files/text_encoding.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kSection = QStringLiteral("SpellCheck");

// Ties an ini key to its option through a member pointer, so reading and writing run over the same
// table and cannot disagree on a name.
struct OptionKey {
    const char* name;
    bool TSpellCheckOptions::*member;
};

// In the order they are written.
constexpr OptionKey kOptionKeys[] = {
    {"IgnoreEmails", &TSpellCheckOptions::IgnoreEmails},
    {"IgnoreMixedCaseWords", &TSpellCheckOptions::IgnoreMixedCaseWords},
    {"IgnoreRepeatedWords", &TSpellCheckOptions::IgnoreRepeatedWords},
    {"IgnoreUpperCaseWords", &TSpellCheckOptions::IgnoreUpperCaseWords},
    {"IgnoreUrls", &TSpellCheckOptions::IgnoreUrls},
    {"IgnoreWordsWithNumbers", &TSpellCheckOptions::IgnoreWordsWithNumbers},
};

// The list keeps file order and duplicates because it is joined again when the file is rewritten.
// Only AddWord sets the changed flag, so loading a file never causes a write.
struct UserDictionary {
    QString fileName;
    bool save = false;
    bool changed = false;
    QStringList words;
};

bool readable(const QString& fileName)
{
    QFile file(fileName);
    return QFileInfo(fileName).isFile() && file.open(QIODevice::ReadOnly);
}

// Hunspell names its encodings "ISO8859-1", "UTF-8", ...; Qt wants "ISO-8859-1".
QStringConverter::Encoding dictionaryEncoding(const std::string& name)
{
    // "ISO8859-1" becomes "ISO-8859-1" by the hyphen inserted at index 3.
    QString n = QString::fromStdString(name).toUpper();
    if (n.startsWith(QLatin1String("ISO8859")))
        n.insert(3, u'-');
    if (n == QLatin1String("ISO-8859-1"))
        return QStringConverter::Latin1;
    return QStringConverter::Utf8;
}

bool hasDigit(const QString& word)
{
    for (const QChar c : word)
        if (c.isDigit())
            return true;
    return false;
}

}  // namespace

void TSpellCheckOptions::Read(const TCustomIniFile& ini)
{
    // The fallback comes from a fresh options object, not from the current values, so reading
    // again resets a missing key to its default.
    for (const OptionKey& key : kOptionKeys)
        this->*key.member = ini.ReadBool(kSection, QLatin1String(key.name), TSpellCheckOptions{}.*key.member);
}

void TSpellCheckOptions::Write(TCustomIniFile& ini) const
{
    for (const OptionKey& key : kOptionKeys)
        ini.WriteBool(kSection, QLatin1String(key.name), this->*key.member);
}

struct TSpellChecker::Private {
    std::unique_ptr<Hunspell> hunspell;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    QString dicFile;
    QString affFile;
    std::vector<UserDictionary> userDictionaries;
    QSet<QString> userWords;

    // The word in the dictionary's encoding; false when it has a character the encoding lacks.
    bool encode(const QString& word, std::string& out) const
    {
        QStringEncoder encoder(encoding);
        const QByteArray bytes = encoder.encode(word);
        if (encoder.hasError())
            return false;
        out = bytes.toStdString();
        return true;
    }

    // A word the dictionary's encoding cannot hold is left out here but stays in userWords, which
    // IsWordCorrect consults before Hunspell.
    void addToHunspell(const QString& word)
    {
        std::string encoded;
        if (hunspell && encode(word, encoded))
            hunspell->add(encoded);
    }
};

TSpellChecker::TSpellChecker() : d(std::make_unique<Private>()) {}

// Words added but not yet written are saved here at the latest.
TSpellChecker::~TSpellChecker()
{
    Unload();
}

void TSpellChecker::AddUserDictionary(const QString& fileName, bool saveOnUnload)
{
    UserDictionary dictionary{fileName, saveOnUnload, false, {}};
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        const QString text = DecodeTextFile(file.readAll());
        for (const QString& line : text.split(u'\n')) {
            // Trimming also removes the carriage return of a CRLF line, since the split is at the
            // line feed only.
            const QString word = line.trimmed();
            if (word.isEmpty())
                continue;
            dictionary.words.append(word);
            d->userWords.insert(word);
            d->addToHunspell(word);
        }
    }
    d->userDictionaries.push_back(std::move(dictionary));
}

bool TSpellChecker::LoadLanguageDictionary(const QString& dicFile, const QString& affFile)
{
    // Both files are tested before any member changes, so a failed call leaves a previously loaded
    // dictionary in use.
    if (!readable(dicFile) || !readable(affFile))
        return false;
    auto hunspell = std::make_unique<Hunspell>(QFile::encodeName(affFile).constData(),
                                               QFile::encodeName(dicFile).constData());
    d->hunspell = std::move(hunspell);
    // The encoding must be set before the user words are replayed below, because addToHunspell
    // encodes with it.
    d->encoding = dictionaryEncoding(d->hunspell->get_dict_encoding());
    d->dicFile = dicFile;
    d->affFile = affFile;
    for (const QString& word : std::as_const(d->userWords))
        d->addToHunspell(word);
    return true;
}

bool TSpellChecker::Loaded() const
{
    return d->hunspell != nullptr;
}

QString TSpellChecker::LanguageDicFile() const
{
    return d->dicFile;
}

QString TSpellChecker::LanguageAffFile() const
{
    return d->affFile;
}

QStringList TSpellChecker::UserDictionaryFiles() const
{
    QStringList files;
    for (const UserDictionary& dictionary : d->userDictionaries)
        files.append(dictionary.fileName);
    return files;
}

bool TSpellChecker::IsWordCorrect(const QString& word) const
{
    if (word.isEmpty() || !d->hunspell)
        return true;
    if (Options.IgnoreEmails && word.contains(u'@'))
        return true;
    if (Options.IgnoreUrls &&
        (word.contains(QLatin1String("://")) || word.startsWith(QLatin1String("www."), Qt::CaseInsensitive)))
        return true;
    if (Options.IgnoreWordsWithNumbers && hasDigit(word))
        return true;
    // Comparing with the lower-case form as well keeps text without letters, such as "123", from
    // counting as upper case.
    const bool allUpper = word == word.toUpper() && word != word.toLower();
    if (Options.IgnoreUpperCaseWords && allUpper)
        return true;
    // The first letter is left out, so "Haus" is still checked while "iPhone" is skipped.
    // All-capital words are excluded to let their own option alone decide on them.
    if (Options.IgnoreMixedCaseWords && !allUpper && word.mid(1) != word.mid(1).toLower())
        return true;
    if (d->userWords.contains(word))
        return true;
    std::string encoded;
    // A word that cannot be encoded counts as misspelled, as the dictionary cannot contain it.
    return d->encode(word, encoded) && d->hunspell->spell(encoded);
}

QList<TSpellError> TSpellChecker::CheckText(const QString& text) const
{
    // A word is a run without blanks, without the punctuation around it; e-mail and web
    // addresses stay whole so that the options can skip them.
    static const QRegularExpression token(QStringLiteral("\\S+"));
    // The Unicode option makes \w cover umlauts; without it "Übung" would lose its first letter. A
    // leading @ and a trailing slash are kept.
    static const QRegularExpression edges(QStringLiteral("^[^\\w@]+|[^\\w/]+$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QList<TSpellError> errors;
    QString previous;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString word = m.captured();
        qsizetype position = m.capturedStart();
        const QRegularExpressionMatch lead = edges.match(word);
        // The pattern can also match at the end of the word, so only a match at 0 is a prefix. For
        // "(Haus)," at position 10 the bracket goes, the position becomes 11, and the tail step
        // leaves "Haus".
        if (lead.hasMatch() && lead.capturedStart() == 0) {
            position += lead.capturedLength();
            word.remove(0, lead.capturedLength());
        }
        const QRegularExpressionMatch tail = edges.match(word);
        if (tail.hasMatch() && tail.capturedStart() > 0)
            word.truncate(tail.capturedStart());
        if (word.isEmpty())
            continue;
        // Repetition is tested first and ignores case, so a repeated misspelled word gives one
        // finding, marked as repeated.
        if (!Options.IgnoreRepeatedWords && word.compare(previous, Qt::CaseInsensitive) == 0)
            errors.append({position, word.size(), word, true});
        else if (!IsWordCorrect(word))
            errors.append({position, word.size(), word, false});
        // Tokens of punctuation alone never get here, so "the - the" still counts as a repetition.
        previous = word;
    }
    return errors;
}

QStringList TSpellChecker::Suggestions(const QString& word) const
{
    QStringList result;
    std::string encoded;
    if (!d->hunspell || !d->encode(word, encoded))
        return result;
    QStringDecoder decoder(d->encoding);
    for (const std::string& s : d->hunspell->suggest(encoded))
        result.append(decoder.decode(QByteArray::fromStdString(s)));
    return result;
}

void TSpellChecker::AddWord(const QString& word)
{
    const QString trimmed = word.trimmed();
    // A word known from any user dictionary is not added again, which keeps it from being written
    // twice.
    if (trimmed.isEmpty() || d->userWords.contains(trimmed))
        return;
    d->userWords.insert(trimmed);
    d->addToHunspell(trimmed);
    // Only the first dictionary marked for saving takes the word. If there is none, the word is
    // accepted until Unload and then lost.
    for (UserDictionary& dictionary : d->userDictionaries) {
        if (dictionary.save) {
            dictionary.words.append(trimmed);
            dictionary.changed = true;
            return;
        }
    }
}

void TSpellChecker::Unload()
{
    for (const UserDictionary& dictionary : d->userDictionaries) {
        if (!dictionary.save || !dictionary.changed)
            continue;
        // Catching inside the loop lets the remaining dictionaries be written after one fails, and
        // keeps this error from leaving the destructor.
        try {
            WriteAnsiStringToFile((dictionary.words.join(u'\n') + u'\n').toUtf8(), dictionary.fileName, true);
        } catch (const EZeError& e) {
            WriteErrorLog(QStringLiteral("SpellCheck: ") + e.message());
        }
    }
    d->userDictionaries.clear();
    d->userWords.clear();
    d->hunspell.reset();
    d->dicFile.clear();
    d->affFile.clear();
    CheckAsYouType = false;
}

}  // namespace zv
