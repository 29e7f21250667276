/*
 * Fills the default field values grid and carries its rows to and from a profile's list and a text
 * file. Field definitions pass through ValidDefaultFields and become rows in DefaultFieldRows;
 * edited rows go back through MergeDefaultFieldRows, which SaveDefaultFieldsFile also uses to
 * build its lines. The recognizer table fixes the index shared by the checked flags and the texts,
 * and the set of recognizers decides which extra presets DefaultValuePresets offers.
 */
#include "options/frame_opt_default_fields_rules.h"

#include "archive/archive_db.h"
#include "database/custom_create_doc_setting.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/text_encoding.h"
#include "foundation/ze_error.h"

#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace zv {

namespace {

struct TRecognizerItem {
    TAutoCaptureRecognizer recognizer;
    // Held by reference, so the ResText objects must outlive the table; the text itself is loaded
    // on each request.
    const ResText& text;
    const ResText& shortText;
};

// The position here is also the index into checked and enabled of TRecognizerChoice and into both
// text lists, so the three arrays must keep the same size and order.
const std::array<TRecognizerItem, 3> recognizerItems { {
    { acrInternal, rsDefFldRecInternal, rsDefFldRecInternalShort },
    { acrZugferd, rsDefFldRecZugferd, rsDefFldRecZugferdShort },
    { acrAzure, rsDefFldRecAzure, rsDefFldRecAzureShort },
} };

// The three type tests do not overlap. A type in none of them, or a float field without "amount"
// in its name, gets only its pick items as presets.
bool isTextField(TFieldType type)
{
    return type == ftString || type == ftWideString || type == ftFixedChar || type == ftFixedWideChar;
}

bool isMemoField(TFieldType type)
{
    return type == ftMemo || type == ftWideMemo || type == ftFmtMemo;
}

bool isFloatField(TFieldType type)
{
    return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd || type == ftExtended;
}

} // namespace

std::vector<TDefaultFieldDef> ValidDefaultFields(const std::vector<TDefaultFieldDef>& recordFields)
{
    std::vector<TDefaultFieldDef> fields;
    for (const TDefaultFieldDef& field : recordFields)
        if (TArchiveDB::IsValidDefaultField(field.name))
            fields.push_back(field);
    return fields;
}

std::vector<TDefaultFieldRow> DefaultFieldRows(
    const std::vector<TDefaultFieldDef>& fields, const QStringList* values)
{
    std::vector<TDefaultFieldRow> rows;
    rows.reserve(fields.size());
    // Row i belongs to fields[i], even when it has no value, so an index from FindDefaultFieldRow
    // on the same fields fits the rows too.
    for (const TDefaultFieldDef& field : fields)
        rows.push_back({ field.name, values ? ValueOfName(*values, field.name) : QString() });
    return rows;
}

void MergeDefaultFieldRows(const std::vector<TDefaultFieldRow>& rows, QStringList& list)
{
    // With the list A=1, B=2 and the rows A="" and C=3, the A line goes, C=3 is added and B=2
    // stays.
    for (const TDefaultFieldRow& row : rows) {
        if (!row.value.isEmpty()) {
            SetValueOfName(list, row.name, row.value);
            continue;
        }
        const qsizetype index = IndexOfValueName(list, row.name);
        if (index >= 0)
            list.removeAt(index);
    }
}

TAutoCaptureRecognizers TRecognizerChoice::Get() const
{
    TAutoCaptureRecognizers recognizers;
    for (size_t i = 0; i < checked.size() && i < 8; ++i)
        if (checked[i])
            recognizers.insert(recognizerItems[i].recognizer);
    return recognizers;
}

void TRecognizerChoice::Set(TAutoCaptureRecognizers recognizers)
{
    // A disabled item ends unchecked even if its recognizer is in the set, so with item 2
    // disabled, setting acrInternal and acrAzure makes Get return only acrInternal.
    for (size_t i = 0; i < checked.size(); ++i)
        checked[i] = enabled[i] && recognizers.contains(recognizerItems[i].recognizer);
}

QStringList RecognizerItemTexts()
{
    QStringList texts;
    for (const TRecognizerItem& item : recognizerItems)
        texts << LoadResString(item.text);
    return texts;
}

QStringList RecognizerShortTexts()
{
    QStringList texts;
    for (const TRecognizerItem& item : recognizerItems)
        texts << LoadResString(item.shortText);
    return texts;
}

QString RecognizerChoiceText(const TRecognizerChoice& choice)
{
    QStringList shown;
    const QStringList shortTexts = RecognizerShortTexts();
    for (size_t i = 0; i < choice.checked.size(); ++i)
        if (choice.checked[i])
            shown << shortTexts.at(static_cast<qsizetype>(i));
    return shown.isEmpty() ? LoadResString(rsDefFldNoRecognizer) : shown.join(u", "_s);
}

QStringList DefaultValuePresets(
    const TDefaultFieldDef& field, bool addEMailVariables, TAutoCaptureRecognizers recognizers)
{
    const QString name = field.name.toLower();
    const bool zugferd = recognizers.contains(acrZugferd);
    const bool azure = recognizers.contains(acrAzure);
    QStringList entries;
    if (isTextField(field.type)) {
        if (addEMailVariables)
            entries << u"{MailGetProperty:From,{Source}}"_s << u"{MailGetProperty:To,{Source}}"_s
                    << u"{MailGetProperty:Subject,{Source}}"_s;
        entries << u"{Doc:%1}"_s.arg(name) << u"{SearchField:%1}"_s.arg(name) << u"{Source:Name}"_s
                << u"{Source:DirPart,3,10}"_s;
        if (name == u"project")
            entries << u"{SearchField:*ProjectNavigator}"_s;
        if (zugferd)
            entries << u"{AutoCaptZUGFeRD:PfadZumWert}"_s;
        if (azure)
            entries << u"{AutoCaptAzureAI:PfadZumWert}"_s;
    } else if (isFloatField(field.type) && name.contains(u"amount")) {
        if (zugferd)
            entries << u"{AutoCaptZUGFeRD:CrossIndustryDocument/SpecifiedSupplyChainTradeTransaction/"
                       u"ApplicableSupplyChainTradeSettlement/ApplicableTradeTax/BasisAmount}"_s;
        if (azure)
            entries
                << u"{AutoCaptAzureAI:analyzeResult.documents[0].fields.InvoiceTotal.valueCurrency.amount}"_s;
    } else if (isMemoField(field.type)) {
        if (zugferd)
            entries << u"{AutoCaptZUGFeRD:TagList}"_s;
        if (azure)
            entries << u"{AutoCaptAzureAI:TagList}"_s;
    }
    if (!field.pickItems.isEmpty()) {
        // The pick items A, B are offered as "", A, B; a list that already starts with an empty
        // item is taken as it is, so the blank entry is not doubled.
        if (!field.pickItems.first().isEmpty())
            entries << QString();
        entries << field.pickItems;
    }
    return entries;
}

QString DefaultValueHint(const QString& value)
{
    if (!value.contains(u'{'))
        return {};
    if (value.startsWith(u"{Doc:", Qt::CaseInsensitive))
        return LoadResString(rsDefFldHintDoc);
    if (value.compare(u"{Source:Name}", Qt::CaseInsensitive) == 0)
        return LoadResString(rsDefFldHintSourceName);
    if (value.startsWith(u"{Source:DirPart,", Qt::CaseInsensitive))
        return LoadResString(rsDefFldHintDirPart);
    // Must come before the "{SearchField:" prefix test, which matches this value too and would
    // give it the general hint.
    if (value.compare(u"{SearchField:*ProjectNavigator}", Qt::CaseInsensitive) == 0)
        return LoadResString(rsDefFldHintNavigator);
    if (value.startsWith(u"{SearchField:", Qt::CaseInsensitive))
        return LoadResString(rsDefFldHintSearchField);
    return {};
}

int FindDefaultFieldRow(const std::vector<TDefaultFieldDef>& fields, const QString& text)
{
    // All names are tried before any caption, so a name match in row 5 wins over a caption match
    // in row 0. An empty text is contained in every name and gives row 0 if there are fields.
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.toLower().contains(text.toLower()))
            return static_cast<int>(i);
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].caption.toLower().contains(text.toLower()))
            return static_cast<int>(i);
    return -1;
}

void SaveDefaultFieldsFile(const QString& fileName, const std::vector<TDefaultFieldRow>& rows)
{
    QStringList lines;
    // The list starts empty, so rows without a value leave no line. The marker is added afterwards
    // to stand first, where LoadDefaultFieldsFile looks for it.
    MergeDefaultFieldRows(rows, lines);
    lines.prepend(QString::fromLatin1(DefaultFieldsFileMarker));
    QByteArray bytes = ByteOrderMark(TTextEncoding::Utf8);
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    QSaveFile file(fileName);
    // QSaveFile replaces the target only in commit, so a failed open, a short write or a failed
    // commit leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        raiseFileError(sFileNotWritable, fileName);
}

QStringList LoadDefaultFieldsFile(const QString& fileName)
{
    QString text;
    if (!LoadTextFromFile(fileName, text))
        raiseFileError(sFileNotReadable, fileName);
    // Lines end in CR LF, LF or a lone CR.
    static const QRegularExpression lineEnd(u"\r\n|\r|\n"_s);
    // The pattern tries CR LF before a lone CR; the other way round, each CR LF would split twice
    // and put an empty line between the entries.
    QStringList lines = text.split(lineEnd);
    // The last line end leaves one empty part, which is dropped. An empty file thus gives an empty
    // list and is refused below.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty()
        || lines.first().compare(QLatin1String(DefaultFieldsFileMarker), Qt::CaseInsensitive) != 0)
        throw EZeError(LoadResString(rsDefFldNoDefaults));
    lines.removeFirst();
    return lines;
}

} // namespace zv
