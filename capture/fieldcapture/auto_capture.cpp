#include "capture/fieldcapture/auto_capture.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QVariant>

#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "archive/fulltext_retrieval.h"
#include "capture/fieldcapture/capture_masks.h"
#include "capture/import/import_profiles.h"
#include "capture/invoice/zugferd_document.h"
#include "capture/mail/mail_files.h"
#include "capture/text/file_converter.h"
#include "capture/text/image_metadata.h"
#include "capture/text/mail_text.h"
#include "database/custom_create_doc_setting.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/doc_file_attributes.h"
#include "database/field_attrs.h"
#include "database/letter_codes.h"
#include "database/module_hooks.h"
#include "database/recognition_phrases.h"
#include "database/rest_api.h"
#include "foundation/date_text.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/settings/registry.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/info_form.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kReceiptDate = QStringLiteral("receiptdate");
const QString kAzureInvoiceDate = QStringLiteral("analyzeResult.documents[0].fields.InvoiceDate.valueDate");

// The masks of the date search in their order, each with the option character that enables it.
struct DateMask {
    const char* mask;
    char option;
};
constexpr std::array<DateMask, 8> kDateMasks{{
    {"[0-3][0-9].[0-1][0-9].[12][90][0-9][0-9]", '1'},
    {"[0-3][0-9].[0-1][0-9].[0-9][0-9]", '2'},
    {"[0-9].[0-9].[12][90][0-9][0-9]", '3'},
    {"[0-9].1[0-2].[12][90][0-9][0-9]", '3'},
    {"[1-3][0-9].[0-9].[12][90][0-9][0-9]", '3'},
    {"[0-9].[0-9].[0-9][0-9]", '4'},
    {"[0-9].1[0-2].[0-9][0-9]", '4'},
    {"[1-3][0-9].[0-9].[0-9][0-9]", '4'},
}};

bool isPositive(const QDate& date)
{
    return date.isValid() && date > QDate(1899, 12, 30);
}

bool isPositive(const QDateTime& value)
{
    return value.isValid() && DateTimeToDayNumber(value) > 0.0;
}

// A date text "d.m.y" found by a mask, read in the locale's order of day, month and year; a
// two-digit year is the latest year not after `currentYear` that ends in those digits. Invalid
// when the text names no day.
QDate readFoundDate(const QString& text, int currentYear)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 3)
        return {};
    const QString format = DateTextFormat();
    std::array<std::pair<qsizetype, char>, 3> order{{{format.indexOf(u'd'), 'd'},
                                                      {format.indexOf(u'M'), 'M'},
                                                      {format.indexOf(u'y'), 'y'}}};
    std::sort(order.begin(), order.end());
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int value = parts.at(i).toInt(&ok);
        if (!ok)
            return {};
        switch (order[size_t(i)].second) {
        case 'd':
            day = value;
            break;
        case 'M':
            month = value;
            break;
        default:
            year = value;
            if (parts.at(i).size() <= 2)
                year = currentYear - ((currentYear - value) % 100 + 100) % 100;
            break;
        }
    }
    return QDate(year, month, day);
}

// A value written by the capture: without "{" and "}", so that it never forms a macro token.
QString withoutBraces(QString value)
{
    value.remove(u'{');
    value.remove(u'}');
    return value;
}

void setCaptured(QStringList& results, const QString& name, const QString& value)
{
    SetValueOfName(results, name, withoutBraces(value));
}

bool isConnected(TAdaptableDatabase* database)
{
    return database && database->GetConnected();
}

// The number text of the program's number format, without thousands separators.
QString numberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

// Reads the invoice XML bytes as an XML file of the work folder; a broken one is logged as the
// extraction logs it.
void openInvoiceXml(TZugferdDocument& invoice, const QByteArray& xml, const QString& sourceFile)
{
    const QString fileName = GetProgramTempDir() + QStringLiteral("~Erfassung-") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                             QStringLiteral(".xml");
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size()) {
        file.remove();
        return;
    }
    file.close();
    struct Remove {
        QString name;
        ~Remove() { QFile::remove(name); }
    } remove{fileName};
    try {
        invoice.OpenFile(fileName);
    } catch (const EZeError& error) {
        WriteErrorLog(QStringLiteral("TFileConverter.ConvertPdf2Txt: Invalid ZUGFeRD-invoice.xml.\r\n") + sourceFile +
                      QStringLiteral("\r\n") + error.message());
    }
}

}  // namespace

// ---------------------------------------------------------------- the file record

void TAutoCaptureFileRec::Init(const QString& fileName)
{
    if (fileName.isEmpty()) {
        Clear();
        return;
    }
    // The record names one file, never a mask: its own entry gives the size, without the folder
    // listing a mask needs.
    const QFileInfo info(fileName);
    FFileName = fileName;
    FZeCreateDate = GetFileOriginDate(fileName);
    FLastWriteDate = info.lastModified();
    FSize = info.exists() ? (info.isDir() ? 0 : info.size()) : -1;
}

void TAutoCaptureFileRec::Clear()
{
    FFileName.clear();
    FZeCreateDate = QDateTime();
    FLastWriteDate = QDateTime();
    FSize = -1;
}

bool TAutoCaptureFileRec::IsSameFile(const QString& fileName) const
{
    if (FFileName.isEmpty() || fileName.isEmpty() || !SamePath(FFileName, fileName))
        return false;
    const QFileInfo info(fileName);
    return info.exists() && info.size() == FSize && info.lastModified() == FLastWriteDate;
}

// ---------------------------------------------------------------- date candidates

void TCaptureDate::SetValues(const QDate& date, const QString& text, int pos)
{
    TheDate = date;
    FoundText = text;
    FoundAtPos = pos;
}

bool TCaptureDate::IsLaterThen(const TCaptureDate& other, const QDate& today) const
{
    if (!isPositive(TheDate))
        return false;
    return !other.TheDate.isValid() || TheDate > other.TheDate || other.TheDate > today;
}

bool TCaptureDate::IsBetterThen(const TCaptureDate& other, const QDate& today) const
{
    return IsLaterThen(other, today) && TheDate <= today;
}

// ---------------------------------------------------------------- the capture object

TCustomAutoCapture::TCustomAutoCapture() = default;

TCustomAutoCapture::~TCustomAutoCapture() = default;

QDate TCustomAutoCapture::Today() const
{
    return m_today.isValid() ? m_today : QDate::currentDate();
}

void TCustomAutoCapture::loadFile(TArchiveDB* openedArchive, TContactDB* openedContactDB, const QString& fileName,
                                  TAutoCaptureRecognizers recognizers, const QString& azureUrl,
                                  const QString& azureKey, bool showResults, int maxBytes,
                                  const TCapturePreparedSource* prepared)
{
    CheckFileExists(fileName);
    FOpenedArchive = openedArchive;
    FOpenedContactDB = openedContactDB;
    FRecognizers = recognizers;
    FAzureUrl = azureUrl;
    FAzureKey = azureKey;
    FShowResults = showResults;
    FCurrFile.Init(fileName);
    if (recognizers.contains(acrAzure)) {
        FAzureResults = std::make_unique<QStringList>();
        RunCloudAnalysis();
    }
    if (recognizers.contains(acrZugferd) && TZugferdDocument::FileCanHaveZugferdXML(fileName))
        FZugferdDocument = std::make_unique<TZugferdDocument>();

    const int limit = std::max(0, maxBytes);
    if (prepared) {
        if (FZugferdDocument) {
            for (const QByteArray& xml : prepared->InvoiceXmls)
                openInvoiceXml(*FZugferdDocument, xml, fileName);
        }
        setDocumentText(prepared->Converted ? prepared->Text.left(limit) : QString());
        return;
    }
    TFileConverter converter(fileName, nullptr);
    converter.pZugferdDocument = FZugferdDocument.get();
    setDocumentText(converter.Execute(false, false) ? converter.DocumentText().left(limit) : QString());
}

void TCustomAutoCapture::loadText(TArchiveDB* openedArchive, TContactDB* openedContactDB, const QString& text)
{
    FOpenedArchive = openedArchive;
    FOpenedContactDB = openedContactDB;
    FRecognizers = TAutoCaptureRecognizers{acrInternal};
    FCurrFile.Clear();
    setDocumentText(text);
}

void TCustomAutoCapture::setDocumentText(const QString& text)
{
    FDocumentText = text;
    FDocumentTextLowerNospace.clear();
    m_lowerNospaceMade = false;
    FFtiKeyWords = QStringLiteral(".");
    TFullTextRetrieval::GetKeyWordsFromString(FDocumentText, FFtiKeyWords, kwuUpdate);
}

const QString& TCustomAutoCapture::DocumentTextLowerNospace()
{
    if (!m_lowerNospaceMade) {
        FDocumentTextLowerNospace = CleanRegocnitionText(FDocumentText);
        m_lowerNospaceMade = true;
    }
    return FDocumentTextLowerNospace;
}

void TCustomAutoCapture::RunCloudAnalysis()
{
    if (FAzureUrl.isEmpty() || FAzureKey.isEmpty())
        return;
    QString sendFile = FCurrFile.FFileName;
    QString extracted;
    if (IsMailFile(sendFile, false)) {
        extracted = ExtractMailPdfAttachment(
            sendFile,
            {QStringLiteral("rechnung"), QStringLiteral("invoice"), QStringLiteral("lieferschein"),
             QStringLiteral("angebot")},
            true);
        if (!extracted.isEmpty())
            sendFile = extracted;
    }
    // The attachment lies in the work folder, which here is no part of the user's temporary
    // folder: it goes as a temporary file does, also when the service fails.
    struct RemoveExtracted {
        const QString& name;
        ~RemoveExtracted()
        {
            if (!name.isEmpty() && (IsTemporaryFile(name) || IsFileInFolder(name, WorkFolder, true)))
                QFile::remove(name);
        }
    } removeExtracted{extracted};

    TRestApiAzure api;
    api.SetApiKey(FAzureKey);
    api.SetBaseUrl(FAzureUrl);
    api.FormRec(sendFile, false);
    if (FShowResults) {
        const QString rule(50, u'-');
        QStringList lines{LoadResString(rsCaptAzureShown1), LoadResString(rsCaptAzureShown2),
                          LoadResString(rsCaptAzureShown3), rule, LoadResString(rsCaptAzureFile) + sendFile, rule};
        lines << api.ResultData();
        ShowStringsInInfoForm(lines, true, LoadResString(rsCaptAzureCaption));
    }
    *FAzureResults = api.ResultData();
}

// ---------------------------------------------------------------- the document capture

void TAutoCaptureDocument::AutoCaptureFile(TArchiveDB* openedArchive, TContactDB* openedContactDB,
                                           const QString& fileName, QStringList& results,
                                           TAutoCaptureRecognizers recognizers)
{
    if (TAutoCaptureDocument* current = CurrentAutoCaptureDocument();
        current && current->CurrFile().IsSameFile(fileName)) {
        const TCurrAutoCaptureInUse inUse;
        current->CaptDefault(results);
        return;
    }
    const std::unique_ptr<TAutoCaptureDocument> capture = CreateWithFile<TAutoCaptureDocument>(
        openedArchive, openedContactDB, fileName, recognizers, QString(), QString(), false, 100000);
    capture->CaptDefault(results);
}

bool TAutoCaptureDocument::raiseEvent(const QString& eventName, QStringList& results) const
{
    if (!ImportConfiguration().AllowEventScripting)
        return true;
    // The script gets the result list itself and changes it in place.
    QStringList* list = &results;
    const TEventScriptResult result
        = CallEventScript(eventName, {CurrFile().FFileName, QVariant::fromValue(list)});
    return !result.CancelAct;
}

void TAutoCaptureDocument::CaptDefault(QStringList& results)
{
    if (DocumentText().isEmpty())
        return;
    const bool internal = Recognizers().contains(acrInternal);

    QDate date = receiptDate(results).date();
    if (!raiseEvent(QStringLiteral("AfterAutoCaptDate"), results))
        return;
    if (internal)
        CaptRecognizeListItems(results);
    RemoveBracesFromValues(results);
    if (internal && isConnected(FOpenedContactDB)) {
        const QUuid contact = CaptRecognizeContact();
        if (!contact.isNull())
            SetValueOfName(results, QStringLiteral("contactguid"), GuidToText(contact));
    }
    if (internal && !raiseEvent(QStringLiteral("AfterAutoCaptPhrases"), results))
        return;
    if (Recognizers().contains(acrAzure)) {
        CaptRecognizeAzureAI(results);
        if (!raiseEvent(QStringLiteral("AfterAutoCaptAzureAI"), results))
            return;
    }
    if (Recognizers().contains(acrZugferd) && ZugferdDocument() && ZugferdDocument()->ZugferdFileOpened()) {
        CaptRecognizeZugferd(results);
        date = ZugferdDocument()->RechnungsDatum();
        if (!raiseEvent(QStringLiteral("AfterAutoCaptZugferd"), results))
            return;
    }
    if (captureProjectItem(date, results))
        raiseEvent(QStringLiteral("AfterAutoCaptYear"), results);
}

QDateTime TAutoCaptureDocument::receiptDate(QStringList& results)
{
    const TAutoCaptureFileRec& file = CurrFile();
    QDateTime date;
    if (!file.FFileName.isEmpty() && IsMailFile(file.FFileName, false)) {
        ReadMailFileProperties(file.FFileName, results, true, false, false);
        if (const std::optional<QDateTime> read = TryTextToDateTime(ValueOfName(results, kReceiptDate)))
            date = *read;
    } else if (!file.FFileName.isEmpty() && IsJpgFile(file.FFileName)) {
        const double taken = GetImageDateTimeOriginal(file.FFileName);
        if (taken >= 0)
            date = DayNumberToDateTime(taken);
    } else if (Recognizers().contains(acrInternal)) {
        try {
            int foundAtPos = -1;
            QString nearText;
            const QDate found = CaptFindDate(1, 10000, foundAtPos, nearText, QStringLiteral("Default"),
                                             QStringLiteral("1235"), nullptr);
            if (isPositive(found)) {
                date = QDateTime(found, QTime(0, 0));
                if (file.FZeCreateDate.isValid() && file.FZeCreateDate.date() == found)
                    date = file.FZeCreateDate;
            }
        } catch (const std::exception&) {
            date = QDateTime();
        }
    }
    if ((!date.isValid() || DateTimeToDayNumber(date) < 10.0) && isPositive(file.FZeCreateDate))
        date = file.FZeCreateDate;
    if (!isPositive(date))
        return {};
    SetValueOfName(results, kReceiptDate,
                   date.time() == QTime(0, 0) ? DateToText(date.date()) : DateTimeToText(date));
    return date;
}

void TAutoCaptureDocument::CaptRecognizeListItems(QStringList& fieldValues)
{
    if (!isConnected(FOpenedArchive))
        return;
    const QStringList& phrases = RecognitionPhrases(*FOpenedArchive);
    if (phrases.isEmpty())
        return;
    const QString& text = DocumentTextLowerNospace();
    for (const QString& phrase : phrases) {
        if (!phrase.isEmpty() && text.contains(phrase))
            ItemsFromRecognitionPhrase(*FOpenedArchive, phrase, QString(), fieldValues);
    }
}

QUuid TAutoCaptureDocument::CaptRecognizeContact()
{
    if (!isConnected(FOpenedContactDB))
        return {};
    const QStringList& phrases = RecognitionPhrases(*FOpenedContactDB);
    if (phrases.isEmpty())
        return {};
    const QString& text = DocumentTextLowerNospace();
    for (qsizetype i = phrases.size() - 1; i >= 0; --i) {
        if (!phrases.at(i).isEmpty() && text.contains(phrases.at(i)))
            return FOpenedContactDB->ContactFromRecognitionPhrase(phrases.at(i));
    }
    return {};
}

void TAutoCaptureDocument::CaptRecognizeZugferd(QStringList& fieldValues)
{
    TZugferdDocument* invoice = ZugferdDocument();
    if (!invoice || !invoice->ZugferdFileOpened())
        return;
    try {
        setCaptured(fieldValues, QStringLiteral("docno"), invoice->RechnungsNummer());
        QString name = invoice->GetDocDescription();
        if (invoice->DocZugferdAttachmentCount() > 1)
            name = SafeFormat(LoadResString(rsCaptZugferdCount), {invoice->DocZugferdAttachmentCount()}) +
                   QStringLiteral("! ") + name;
        setCaptured(fieldValues, QStringLiteral("name"), name);
        const QString category
            = CaptSelectionListFindItem(QStringLiteral("category"), smExact, 0, invoice->DokumentartText());
        if (!category.isEmpty())
            setCaptured(fieldValues, QStringLiteral("category"), category);
        const QString currency = QLocale().currencySymbol(QLocale::CurrencySymbol);
        const QString invoiceCurrency = invoice->Waehrung();
        if (invoiceCurrency.compare(currency, Qt::CaseInsensitive) == 0
            || (invoiceCurrency == QLatin1String("EUR") && currency == QStringLiteral("€")))
            setCaptured(fieldValues, QStringLiteral("AMOUNT"), numberText(invoice->Bruttosumme()));
        // An invoice without a date leaves the date found before.
        if (invoice->RechnungsDatum().isValid())
            setCaptured(fieldValues, kReceiptDate, DateToText(invoice->RechnungsDatum()));
    } catch (const std::exception&) {
        // The values written so far stay.
    }
}

void TAutoCaptureDocument::CaptRecognizeAzureAI(QStringList& results)
{
    const QStringList* azure = AzureResults();
    if (!azure)
        return;
    try {
        const QString value = ValueOfName(*azure, kAzureInvoiceDate);
        if (value.isEmpty())
            return;
        const QDate date = QDate::fromString(value.left(10), Qt::ISODate);
        if (date.isValid())
            setCaptured(results, kReceiptDate, DateToText(date));
    } catch (const std::exception&) {
        // The results stay as they were.
    }
}

QDate TAutoCaptureDocument::CaptFindDate(int startPos, int endPos, int& foundAtPos, QString& nearText,
                                         const QString& resultOpt, const QString& masks, QStringList* foundDates)
{
    const QString options = masks.toLower();
    const bool comma = options.contains(u'c');
    const QString& text = DocumentText();
    const int currentYear = Today().year();
    std::vector<TCaptureDate> candidates;
    for (const DateMask& entry : kDateMasks) {
        if (!options.contains(QLatin1Char(entry.option)))
            continue;
        QString mask = QString::fromLatin1(entry.mask);
        if (comma)
            mask.replace(QLatin1String("."), QLatin1String("[.,]"));
        int pos = startPos;
        for (;;) {
            int at = -1;
            QString near;
            const QString found
                = Macro_FtiFindMask(text, QStringLiteral("%1,%2,0,1,").arg(pos).arg(endPos) + mask, at, near);
            if (at < 0)
                break;
            QString dateText = found;
            if (comma)
                dateText.replace(u',', u'.');
            TCaptureDate candidate;
            candidate.SetValues(readFoundDate(dateText, currentYear), found, at);
            candidates.push_back(candidate);
            pos = at + int(found.size());
        }
    }
    if (options.contains(u'5')) {
        const int from = std::max(1, startPos) - 1;
        const QString stretch
            = text.mid(from, endPos > 0 ? std::max(0, endPos - from) : text.size()).toLower();
        const QLocale locale;
        for (int month = 1; month <= 12; ++month) {
            const QString name = u' ' + locale.monthName(month, QLocale::LongFormat).toLower() + u' ';
            const qsizetype at = stretch.indexOf(name);
            if (at < 0)
                continue;
            const qsizetype dayFrom = std::max<qsizetype>(0, at - 3);
            bool dayOk = false;
            bool yearOk = false;
            const int day = stretch.mid(dayFrom, at - dayFrom).trimmed().remove(u'.').toInt(&dayOk);
            const int year = stretch.mid(at + name.size(), 4).trimmed().toInt(&yearOk);
            if (!dayOk || day <= 0 || !yearOk || year <= 0)
                continue;
            const QDate date(year, month, day);
            if (date.isValid()) {
                TCaptureDate candidate;
                candidate.SetValues(date, text.mid(from + dayFrom, at - dayFrom + name.size() + 4).trimmed(),
                                    int(from + dayFrom + 1));
                candidates.push_back(candidate);
            }
            break;
        }
    }
    foundAtPos = -1;
    nearText.clear();
    if (candidates.empty())
        return {};

    const QString choice = resultOpt.toLower();
    const QDate today = Today();
    size_t chosen = 0;
    for (size_t i = 1; i < candidates.size(); ++i) {
        const TCaptureDate& a = candidates[i];
        const TCaptureDate& b = candidates[chosen];
        bool replace = false;
        if (choice.isEmpty() || choice == QLatin1String("default") || choice == QLatin1String("auto"))
            replace = a.IsBetterThen(b, today);
        else if (choice == QLatin1String("latest"))
            replace = a.IsLaterThen(b, today);
        else if (choice == QLatin1String("earliest"))
            replace = !a.IsLaterThen(b, today);
        if (replace)
            chosen = i;
    }
    if (foundDates) {
        for (const TCaptureDate& candidate : candidates)
            foundDates->append(DateToText(candidate.TheDate));
    }
    return candidates[chosen].TheDate;
}

QString TAutoCaptureDocument::CaptFindMask(const QString& params, int& foundAtPos, QString& nearText)
{
    return Macro_FtiFindMask(DocumentText(), params, foundAtPos, nearText);
}

QString TAutoCaptureDocument::CaptKeywordValue(const QStringList& cmdTokens)
{
    return Macro_FtiGetKeywordValue(DocumentText(), cmdTokens);
}

QString TAutoCaptureDocument::CaptSelectionListFindItem(const QString& fieldName, TSearchMode searchMode,
                                                        int extended, const QString& documentText)
{
    if ((DocumentText().isEmpty() && documentText.isEmpty()) || !FOpenedArchive || !FOpenedArchive->FieldAttrs())
        return {};
    const TFieldAttr* field = FOpenedArchive->FieldAttrs()->GetDBFieldByName(fieldName);
    if (!field || field->PickItems.IsEmpty())
        return {};
    const QString search = (documentText.isEmpty() ? DocumentText() : documentText).toLower();
    const bool tree = field->HasPickListTreeStyle();
    if (extended == 1 && !field->ExtendedItems)
        extended = 0;

    // The terms in the order they are tried, each with what it reports.
    struct Term {
        QString text;
        QString reported;
    };
    std::vector<Term> terms;
    const TPickItems& items = field->PickItems;
    const auto addTerm = [&terms, tree](QString term, const QString& reported) {
        if (tree)
            term = term.mid(term.lastIndexOf(u'\\') + 1);
        term = term.toLower();
        if (!term.isEmpty())
            terms.push_back({term, reported});
    };
    // What an extended choice of 11 to 19 reports: 0 the item, 1 the name, 2 the value.
    const auto reportedOf = [](const QString& item, int kind) {
        switch (kind) {
        case 1:
            return NameOfValueLine(item);
        case 2:
            return ValueOfValueLine(item);
        default:
            return item;
        }
    };
    if (extended >= 11 && extended <= 19) {
        const int group = (extended - 11) / 3;  // 0 names, 1 values, 2 names then values
        const int kind = (extended - 11) % 3;
        // Only name=value items take part: a plain item has neither name nor value.
        const auto addPass = [&](bool names) {
            for (int i = 0; i < items.Count(); ++i) {
                const QString& item = items.Strings(i);
                if (!item.contains(u'='))
                    continue;
                addTerm(names ? NameOfValueLine(item) : ValueOfValueLine(item), reportedOf(item, kind));
            }
        };
        if (group != 1)
            addPass(true);
        if (group != 0)
            addPass(false);
    } else {
        for (int i = 0; i < items.Count(); ++i) {
            const QString& item = items.Strings(i);
            addTerm(item, item);
            if (extended == 1) {
                if (const TPickItemEx* ex = items.Objects(i)) {
                    for (const QString& line : ex->Hint.split(QStringLiteral("#13#10")))
                        addTerm(line, item);
                }
            }
        }
    }

    if (searchMode == smContains) {
        for (const Term& term : terms) {
            if (CaptMaskMatches(term.text, search))
                return term.reported;
        }
        return {};
    }
    const bool needStart = searchMode == smExact || searchMode == smBeginsWith;
    const bool needEnd = searchMode == smExact || searchMode == smEndsWith;
    qsizetype bestPos = std::numeric_limits<qsizetype>::max();
    QString best;
    for (const Term& term : terms) {
        for (qsizetype at = search.indexOf(term.text); at >= 0; at = search.indexOf(term.text, at + 1)) {
            const qsizetype after = at + term.text.size();
            const bool startOk = !needStart || at == 0 || !search.at(at - 1).isLetterOrNumber();
            const bool endOk = !needEnd || after >= search.size() || !search.at(after).isLetterOrNumber();
            if (!startOk || !endOk)
                continue;
            if (at <= bestPos) {
                bestPos = at;
                best = term.reported;
            }
            break;
        }
    }
    return best;
}

QString TAutoCaptureDocument::CaptFtiWord(int wordNumber) const
{
    const QStringList parts = FtiKeyWords().split(u'.');
    if (wordNumber < 1 || wordNumber >= parts.size())
        return {};
    return parts.at(wordNumber);
}

QString TAutoCaptureDocument::CaptFirstCorrespondingWord(const QString& words) const
{
    return FirstMatchingKeyWord(words, FtiKeyWords());
}

bool TAutoCaptureDocument::captureProjectItem(const QDate& date, QStringList& results)
{
    if (!isPositive(date) || !isConnected(FOpenedArchive) || !FOpenedArchive->FieldAttrs())
        return false;
    const TFieldAttr* project = FOpenedArchive->FieldAttrs()->ProjectField();
    if (!project || !project->HasPickListStyle() || project->PickItems.IsEmpty()
        || !ValueOfName(results, QStringLiteral("project")).isEmpty())
        return false;
    const TPickItems& items = project->PickItems;
    const QString year = date.toString(QStringLiteral("yyyy"));
    for (int i = 0; i < items.Count(); ++i) {
        if (items.Strings(i) != year)
            continue;
        SetValueOfName(results, QStringLiteral("project"), year);
        if (i + 1 < items.Count() && items.Strings(i + 1).contains(u'\\')) {
            const QString yearMonth = year + u'\\' + date.toString(QStringLiteral("MM"));
            for (int j = i + 1; j < items.Count() && j <= i + 12; ++j) {
                const QString& item = items.Strings(j);
                if (item == yearMonth || item.startsWith(yearMonth + u' '))
                    SetValueOfName(results, QStringLiteral("project"), yearMonth);
            }
        }
        break;
    }
    return true;
}

// ---------------------------------------------------------------- free functions

TAutoCaptureDocument* CurrentAutoCaptureDocument()
{
    return dynamic_cast<TAutoCaptureDocument*>(CurrAutoCaptureDocument());
}

void RemoveBracesFromValues(QStringList& lines)
{
    for (QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString value = line.mid(eq + 1);
        if (value.contains(u'{') || value.contains(u'}'))
            line = line.left(eq + 1) + withoutBraces(value);
    }
}

void InstallAutoCaptureDocumentFactory()
{
    InstallAutoCaptureFactory([](const TAutoCaptureRequest& request) -> std::unique_ptr<IAutoCapture> {
        return TCustomAutoCapture::CreateWithFile<TAutoCaptureDocument>(
            request.archive, dynamic_cast<TContactDB*>(request.contactDB), request.fileName, request.recognizers,
            request.azureApiUrl, request.azureApiKey, request.showResults, request.textLimit,
            request.prepared ? &*request.prepared : nullptr);
    });
}

}  // namespace zv
