/*
 * Turns the chosen creation mode and index engine into control states, and converts the word list
 * and the file-type list between stored and editable form. FtiPageStates computes plain values and
 * ApplyFtiPageStates copies them into the model. RewriteStopWordList chains reading, cleaning and
 * saving. Nothing is kept between calls.
 */
#include "options/fulltext_page_rules.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include "archive/update_fti_thread.h"
#include "database/letter_codes.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/text_encoding.h"
#include "foundation/info_text.h"
#include "foundation/res_text.h"
#include "options/option_model.h"

namespace zv {

namespace {

ZV_RESTEXT(rsOptFtiFileTypesList, "Liste");

// The longest word the index keeps.
constexpr int kMaxWordLength = 30;

// The two modes count as equal here, so a switch between fcmDbFile and fcmDbAttr does not count as
// leaving the file modes.
bool readsFiles(TFtiCreateMode mode)
{
    return mode == fcmDbFile || mode == fcmDbAttr;
}

}  // namespace

TFtiPageStates FtiPageStates(TFtiCreateMode chosen, TFtiEngine engine)
{
    TFtiPageStates states;
    // Both conditions are needed: with ftieSQLite or ftieSqlEngine the word controls stay off even
    // though an index exists.
    states.wordControls = chosen != fcmNone && engine == ftieClient;
    states.fileControls = chosen == fcmDbFile;
    states.rebuild = chosen != fcmNone;
    switch (engine) {
    case ftieClient:
        break;
    case ftieSQLite:
        states.engineLabel = QStringLiteral("SQLite ") + LoadResString(rsFtiIndex);
        break;
    case ftieSqlEngine:
        states.engineLabel = QStringLiteral("SQL Server ") + LoadResString(rsFtiIndex);
        break;
    }
    return states;
}

void ApplyFtiPageStates(TOptionModel& model, const TFtiPageStates& states)
{
    for (const char* name : {"CBFtiIgnoreDigits", "LabelIgnoreLength", "EditIgnoreLength", "LabelStopWords",
                             "BtnStopWords"})
        model.SetEnabled(QLatin1String(name), states.wordControls);
    for (const char* name : {"LabelFileExt", "BtnFileExt", "LabelMaxFileSize1", "EditMaxFileSize", "LabelMaxFileSize2"})
        model.SetEnabled(QLatin1String(name), states.fileControls);
    model.SetEnabled(QStringLiteral("BtnRewriteFullTextIndex"), states.rebuild);
    // Only the visibility follows from the label text; the text itself is not written to the model
    // here.
    model.SetVisible(QStringLiteral("LabelFtiSqlEngine"), !states.engineLabel.isEmpty());
}

bool FtiLeavesFileModes(TFtiCreateMode configured, TFtiCreateMode chosen)
{
    return readsFiles(configured) && !readsFiles(chosen);
}

QString FtiWordListCopyName(const QString& listFileName)
{
    const QFileInfo info(listFileName);
    // QFileInfo looks at the file name alone and takes the last extension, so "stop.words.lst"
    // becomes "stop.words.txt" and a point in a folder name is left alone.
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? listFileName : listFileName.chopped(suffix.size() + 1);
    return base + QStringLiteral(".txt");
}

QStringList CleanUpStopWords(const QStringList& lines, int minLength, const TFtiWordSettings& settings)
{
    QStringList words;
    for (const QString& line : lines) {
        // The cut comes after the umlauts are replaced, because spelling them out lengthens the
        // word. The length tests below therefore see the final form, and a minLength above 30
        // drops every line.
        QString word = ReplaceUmlauts(line.trimmed().toLower()).left(kMaxWordLength);
        // An empty line would stand for no word at all.
        if (word.isEmpty() || word.size() < minLength ||
            TFullTextRetrieval::WordHasInvalidChar(word, false, settings))
            continue;
        words << word;
    }
    // Sorting is by character code, not by locale. Duplicates stay in the list.
    std::sort(words.begin(), words.end());
    return words;
}

QStringList ReadWordListLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(sFileNotReadable, fileName);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        raiseFileError(sFileNotReadable, fileName);
    QString text = DecodeTextFile(bytes);
    // CR LF must go first; replacing single CRs first would turn each CR LF into two line ends and
    // add empty lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only one final line end is dropped: "a\nb\n" gives two lines, while an empty line before it
    // is kept.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return InfoTextLines(text);
}

void RewriteStopWordList(const QString& copyFileName, const QString& listFileName, int minLength,
                         const TFtiWordSettings& settings)
{
    SaveInfoLines(listFileName, CleanUpStopWords(ReadWordListLines(copyFileName), minLength, settings));
}

QStringList FtiFileTypeLines(const QString& fileTypes)
{
    QStringList lines;
    // SkipEmptyParts swallows the empty pieces before the first and after the last point, so "."
    // gives no lines.
    for (const QString& extension : fileTypes.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        lines << QLatin1Char('.') + extension;
    return lines;
}

QString NormalizeFtiFileTypes(const QStringList& lines)
{
    QString result;
    for (const QString& line : lines) {
        const QString extension = line.trimmed();
        if (extension.isEmpty())
            continue;
        result += extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    }
    // An input without usable lines gives ".", not an empty text.
    return result + QLatin1Char('.');
}

QString FtiFileTypesHint(const QString& fileTypes)
{
    return LoadResString(rsOptFtiFileTypesList) + QStringLiteral(": '") +
           QString(fileTypes).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

}  // namespace zv
