#include "capture/invoice/zugferd_document.h"

#include "capture/invoice/invoice_xml.h"
#include "capture/pdf/pdf_files.h"
#include "foundation/date_text.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

#include <QFile>
#include <QLocale>
#include <QStringView>
#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <vector>

namespace zv {

namespace {

const QString kInvoiceName = QStringLiteral("ZUGFeRD-invoice.xml");

// A value of the invoice that does not convert; its message is the format message with the
// element's XML, so the exception carries nothing itself.
class EInvoiceValue : public EZeError {
public:
    EInvoiceValue()
        : EZeError(QString())
    {
    }
};

// ---------------------------------------------------------------- the path table

enum class TPathMatch { Equals, BeginsWith, EndsWith };

enum class TInvoiceItem {
    TestIndicator,
    Guideline,
    InvoiceNumber,
    InvoiceDate,
    DeliveryDate,
    DueDate,
    GrossTotal,
    Currency,
    TypeCode,
    TypeName,
    Seller,
    Buyer,
    OtherDate,
};

struct TPathRule {
    TPathMatch match;
    QStringView path;
    TInvoiceItem item;
};

constexpr QStringView kSellerParty = u"CrossIndustryDocument/SpecifiedSupplyChainTradeTransaction/"
                                     u"ApplicableSupplyChainTradeAgreement/SellerTradeParty";
constexpr QStringView kBuyerParty = u"CrossIndustryDocument/SpecifiedSupplyChainTradeTransaction/"
                                    u"ApplicableSupplyChainTradeAgreement/BuyerTradeParty";

// The first rule whose path matches a text element's path applies.
constexpr TPathRule kPathRules[] = {
    { TPathMatch::Equals, u"CrossIndustryDocument/SpecifiedExchangedDocumentContext/TestIndicator/Indicator",
        TInvoiceItem::TestIndicator },
    { TPathMatch::Equals,
        u"CrossIndustryDocument/SpecifiedExchangedDocumentContext/GuidelineSpecifiedDocumentContextParameter/"
        u"ID",
        TInvoiceItem::Guideline },
    { TPathMatch::Equals, u"CrossIndustryDocument/HeaderExchangedDocument/ID", TInvoiceItem::InvoiceNumber },
    { TPathMatch::Equals, u"CrossIndustryDocument/HeaderExchangedDocument/IssueDateTime/DateTimeString",
        TInvoiceItem::InvoiceDate },
    { TPathMatch::Equals,
        u"CrossIndustryDocument/SpecifiedSupplyChainTradeTransaction/ApplicableSupplyChainTradeDelivery/"
        u"ActualDeliverySupplyChainEvent/OccurrenceDateTime/DateTimeString",
        TInvoiceItem::DeliveryDate },
    { TPathMatch::Equals,
        u"CrossIndustryDocument/SpecifiedSupplyChainTradeTransaction/ApplicableSupplyChainTradeSettlement/"
        u"SpecifiedTradePaymentTerms/DueDateDateTime/DateTimeString",
        TInvoiceItem::DueDate },
    { TPathMatch::Equals,
        u"CrossIndustryDocument/SpecifiedSupplyChainTradeTransaction/ApplicableSupplyChainTradeSettlement/"
        u"SpecifiedTradeSettlementMonetarySummation/GrandTotalAmount",
        TInvoiceItem::GrossTotal },
    { TPathMatch::Equals,
        u"CrossIndustryDocument/SpecifiedSupplyChainTradeTransaction/ApplicableSupplyChainTradeSettlement/"
        u"InvoiceCurrencyCode",
        TInvoiceItem::Currency },
    { TPathMatch::Equals, u"CrossIndustryDocument/HeaderExchangedDocument/TypeCode", TInvoiceItem::TypeCode },
    { TPathMatch::Equals, u"CrossIndustryDocument/HeaderExchangedDocument/Name", TInvoiceItem::TypeName },
    { TPathMatch::BeginsWith, kSellerParty, TInvoiceItem::Seller },
    { TPathMatch::BeginsWith, kBuyerParty, TInvoiceItem::Buyer },
    { TPathMatch::EndsWith, u"/DateTimeString", TInvoiceItem::OtherDate },
};

// The tests of a path below a party, in order; an Equals tail is compared with the path after
// the party's own.
struct TPartyRule {
    TPathMatch match;
    QStringView tail;
    QString TZugferdParty::*field;
    bool buyerOnly;
};

constexpr TPartyRule kPartyRules[] = {
    { TPathMatch::EndsWith, u"/Name", &TZugferdParty::Name, false },
    { TPathMatch::EndsWith, u"PostalTradeAddress/PostcodeCode", &TZugferdParty::Zip, false },
    { TPathMatch::EndsWith, u"PostalTradeAddress/LineOne", &TZugferdParty::Street, false },
    { TPathMatch::EndsWith, u"PostalTradeAddress/CityName", &TZugferdParty::City, false },
    { TPathMatch::EndsWith, u"PostalTradeAddress/CountryID", &TZugferdParty::CountryID, false },
    { TPathMatch::Equals, u"/ID", &TZugferdParty::ID, true },
    { TPathMatch::Equals, u"/SpecifiedTaxRegistration/ID", &TZugferdParty::TaxID, false },
};

struct TProfileName {
    QStringView name;
    TZugferdProfile profile;
};

constexpr TProfileName kProfileNames[] = {
    { u"basic", zgfpBasic },
    { u"comfort", zgfpComfort },
    { u"extended", zgfpExtended },
};

bool pathMatches(TPathMatch match, const QString& path, QStringView pattern)
{
    switch (match) {
    case TPathMatch::Equals:
        return path == pattern;
    case TPathMatch::BeginsWith:
        return path.startsWith(pattern);
    case TPathMatch::EndsWith:
        return path.endsWith(pattern);
    }
    return false;
}

const TPathRule* ruleFor(const QString& path)
{
    for (const TPathRule& rule : kPathRules) {
        if (pathMatches(rule.match, path, rule.path))
            return &rule;
    }
    return nullptr;
}

void readParty(
    TZugferdParty& party, QStringView partyPath, bool isBuyer, const QString& path, const QString& text)
{
    const QStringView below = QStringView(path).mid(partyPath.size());
    for (const TPartyRule& rule : kPartyRules) {
        if (rule.buyerOnly && !isBuyer)
            continue;
        const bool matches
            = rule.match == TPathMatch::Equals ? below == rule.tail : below.endsWith(rule.tail);
        if (matches) {
            party.*rule.field = text;
            return;
        }
    }
}

// ---------------------------------------------------------------- values

// The message of a value, in a dialog on the main thread; the converters on the worker threads
// show nothing, so there it goes to the error log.
void showInvoiceMessage(const QString& text)
{
    if (IsMainThread())
        MessageDlgText(nullptr, text, TMsgDlgType::mtError, TMsgDlgButtons { TMsgDlgBtn::mbOK });
    else
        WriteErrorLog(text);
}

// The number of `count` digits from position `from`; raises EInvoiceValue when the text is too
// short or holds anything else there.
int digitsAt(const QString& text, qsizetype from, qsizetype count)
{
    if (text.size() < from + count)
        throw EInvoiceValue();
    int value = 0;
    for (const QChar c : QStringView(text).mid(from, count)) {
        if (c < u'0' || c > u'9')
            throw EInvoiceValue();
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// The amount: thousands commas dropped, the decimal point read as the user's decimal separator.
double invoiceAmount(const QString& text)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    QString number = text;
    number.remove(u',').replace(u'.', locale.decimalPoint());
    bool ok = false;
    const double value = locale.toDouble(number, &ok);
    if (!ok)
        throw EInvoiceValue();
    return value;
}

QString diagnosticLine(const TInvoiceXmlNode& node)
{
    return QString(node.depth - 1, u'\t') + QStringLiteral("LocalName=") + node.localName
        + QStringLiteral(" , Prefix=") + node.prefix + QStringLiteral(" , NodeName=") + node.nodeName
        + QStringLiteral(" , NameSpaceURI=") + node.namespaceURI + QStringLiteral(" , Text=")
        + (node.isTextElement ? node.text : QString()) + QStringLiteral(" , Type=")
        + QString::number(int(node.type));
}

// ---------------------------------------------------------------- the PDF's invoice

// The contents of the files embedded in the PDF whose name is the invoice's (any case), in the
// order of the PDF's list. None when the PDF cannot be read; a file whose data cannot be read is
// left out.
std::vector<QByteArray> embeddedInvoices(const QString& pdfFileName)
{
    std::vector<QByteArray> invoices;
    try {
        const TQpdfFile pdf = OpenQpdfFile(pdfFileName);
        QPDFEmbeddedFileDocumentHelper files(*pdf.pdf);
        for (const auto& [key, spec] : files.getEmbeddedFiles()) {
            QString name = QString::fromStdString(spec->getFilename());
            if (name.isEmpty())
                name = QString::fromStdString(key);
            if (name.compare(kInvoiceName, Qt::CaseInsensitive) != 0)
                continue;
            try {
                QPDFObjectHandle stream = spec->getEmbeddedFileStream();
                if (!stream.isStream())
                    continue;
                const std::shared_ptr<Buffer> data = stream.getStreamData();
                invoices.emplace_back(
                    reinterpret_cast<const char*>(data->getBuffer()), qsizetype(data->getSize()));
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
        return {};
    }
    return invoices;
}

} // namespace

// ---------------------------------------------------------------- the reader

TZugferdDocument::TZugferdDocument() = default;

TZugferdDocument::~TZugferdDocument()
{
    if (FZugferdFileOpened)
        CloseFile();
}

bool TZugferdDocument::FileCanHaveZugferdXML(const QString& fileName)
{
    static const QStringList kExtensions { QStringLiteral(".pdf"), QStringLiteral(".zip"),
        QStringLiteral(".eml"), QStringLiteral(".msg") };
    return kExtensions.contains(fileExtension(fileName).toLower());
}

void TZugferdDocument::OpenFile(const QString& pdfOrXmlFileName)
{
    // An invoice extracted by an earlier call goes before anything else is read.
    removeExtractedXml();
    FZugferdFileOpened = false;
    FDeleteXmlOnDestroy = false;
    ++FDocZugferdAttachmentCount;
    const QString extension = fileExtension(pdfOrXmlFileName).toLower();
    if (extension == u".pdf") {
        for (const QByteArray& invoice : embeddedInvoices(pdfOrXmlFileName)) {
            const QString target = GetProgramTempDir() + kInvoiceName;
            WriteAnsiStringToFile(invoice, target, true);
            FXMLFileName = target;
            FZugferdFileOpened = true;
            FDeleteXmlOnDestroy = true;
        }
    } else if (extension == u".xml") {
        FXMLFileName = pdfOrXmlFileName;
        FZugferdFileOpened = true;
    } else {
        throw EZeError(LoadResString(rsZugferdInvalidFile));
    }
    if (FZugferdFileOpened)
        ReadInvoiceData();
}

void TZugferdDocument::removeExtractedXml()
{
    if (FDeleteXmlOnDestroy && QFile::exists(FXMLFileName))
        QFile::remove(FXMLFileName);
    FDeleteXmlOnDestroy = false;
}

void TZugferdDocument::CloseFile()
{
    removeExtractedXml();
    resetInvoice();
}

void TZugferdDocument::resetInvoice()
{
    FVersionInfo.clear();
    FTestIndicator = false;
    FProfile = zgfpNone;
    FRechnungsNummer.clear();
    FRechnungsDatum = QDate();
    FLieferDatum = QDate();
    FFaelligkeitsDatum = QDate();
    FBruttosumme = -1.0;
    FWaehrung.clear();
    FDokumentartCode = -1;
    FDokumentartText.clear();
    FSeller = TZugferdParty();
    FBuyer = TZugferdParty();
    FTestStrings.clear();
    FInvoiceTags.clear();
    m_tagIndex.clear();
}

QString TZugferdDocument::GetDocDescription() const
{
    if (!FZugferdFileOpened)
        return {};
    QString seller = tagValue(kSellerParty.toString() + QStringLiteral("/Name"));
    seller.replace(u'\n', u' ').replace(u'\r', u' ');
    const QString sellerPart = seller.isEmpty() ? QString() : QStringLiteral("von ") + seller;
    return FDokumentartText + u' ' + FRechnungsNummer + u' ' + sellerPart;
}

QString TZugferdDocument::GetXML() const
{
    QString text;
    if (FZugferdFileOpened)
        LoadTextFromFile(FXMLFileName, text, -1, true);
    return text;
}

void TZugferdDocument::ReadInvoiceData()
{
    const TInvoiceXml xml = ReadInvoiceXml(FXMLFileName);
    QStringList ancestors; // the local names of the elements above the node, from the document element
    for (const TInvoiceXmlNode& node : xml.nodes) {
        ancestors.resize(node.depth - 1);
        if (node.isTextElement) {
            const QString path
                = ancestors.isEmpty() ? node.localName : ancestors.join(u'/') + u'/' + node.localName;
            try {
                readTextElement(xml, node, path);
            } catch (const EInvoiceValue&) {
                showInvoiceMessage(LoadResString(rsZugferdInvalidFormat) + u'\n' + xml.ElementXml(node));
            }
        }
        FTestStrings << diagnosticLine(node);
        if (node.type == TXmlNodeType::ntElement)
            ancestors << node.localName;
    }
}

void TZugferdDocument::readTextElement(
    const TInvoiceXml& xml, const TInvoiceXmlNode& node, const QString& path)
{
    const QString& text = node.text;
    appendTag(path, text);
    const TPathRule* rule = ruleFor(path);
    if (!rule)
        return;
    QString dateText;
    QString code;
    switch (rule->item) {
    case TInvoiceItem::TestIndicator:
        FTestIndicator = text.compare(u"true", Qt::CaseInsensitive) == 0;
        return;
    case TInvoiceItem::Guideline: {
        const QString last = text.mid(text.lastIndexOf(u':') + 1);
        for (const TProfileName& profile : kProfileNames) {
            if (last.compare(profile.name, Qt::CaseInsensitive) == 0)
                FProfile = profile.profile;
        }
        FVersionInfo = text;
        return;
    }
    case TInvoiceItem::InvoiceNumber:
        FRechnungsNummer = text;
        return;
    case TInvoiceItem::InvoiceDate:
        ParseZugferdDate(xml, node, dateText, code, FRechnungsDatum);
        return;
    case TInvoiceItem::DeliveryDate:
        ParseZugferdDate(xml, node, dateText, code, FLieferDatum);
        return;
    case TInvoiceItem::DueDate:
        ParseZugferdDate(xml, node, dateText, code, FFaelligkeitsDatum);
        return;
    case TInvoiceItem::GrossTotal:
        FBruttosumme = invoiceAmount(text);
        return;
    case TInvoiceItem::Currency:
        FWaehrung = text;
        return;
    case TInvoiceItem::TypeCode: {
        bool ok = false;
        const int value = text.toInt(&ok);
        FDokumentartCode = ok ? value : -1;
        return;
    }
    case TInvoiceItem::TypeName:
        FDokumentartText = text;
        return;
    case TInvoiceItem::Seller:
        readParty(FSeller, kSellerParty, false, path, text);
        return;
    case TInvoiceItem::Buyer:
        readParty(FBuyer, kBuyerParty, true, path, text);
        return;
    case TInvoiceItem::OtherDate: {
        QDate date;
        if (ParseZugferdDate(xml, node, dateText, code, date)) {
            setTag(path + QStringLiteral("/ixaAsString"), dateText);
            setTag(path + QStringLiteral("/ixaAsDate"), DateToText(date));
            setTag(path + QStringLiteral("/ixaDateCode"), code);
        }
        return;
    }
    }
}

bool TZugferdDocument::ParseZugferdDate(
    const TInvoiceXml& xml, const TInvoiceXmlNode& node, QString& text, QString& code, QDate& date) const
{
    text.clear();
    code.clear();
    date = QDate();
    const QString formatName = QStringLiteral("format");
    if (!node.attributes.hasAttribute(formatName))
        return false;
    code = node.attributes.value(formatName).toString();
    // A format attribute holding no text counts as none.
    if (code.trimmed().isEmpty()) {
        code.clear();
        return false;
    }
    const QString& value = node.text;
    if (code == u"102") {
        date = QDate(digitsAt(value, 0, 4), digitsAt(value, 4, 2), digitsAt(value, 6, 2));
        if (!date.isValid())
            throw EInvoiceValue();
        text = DateToText(date);
        return true;
    }
    if (code == u"610") {
        const int year = digitsAt(value, 0, 4);
        const QDate first(year, digitsAt(value, 4, 2), 1);
        if (!first.isValid())
            throw EInvoiceValue();
        date = first.addDays(first.daysInMonth() - 1);
        text = QLocale().standaloneMonthName(date.month(), QLocale::LongFormat) + u' '
            + QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
        return true;
    }
    if (code == u"616") {
        const int year = digitsAt(value, 0, 4);
        const int week = digitsAt(value, 4, 2);
        // 28 December always lies in the last ISO week of its year.
        const QDate lastWeekDay(year, 12, 28);
        if (!lastWeekDay.isValid() || week < 1 || week > lastWeekDay.weekNumber())
            throw EInvoiceValue();
        const QDate fourthOfJanuary(year, 1, 4); // always in ISO week 1
        const QDate mondayOfWeekOne = fourthOfJanuary.addDays(1 - fourthOfJanuary.dayOfWeek());
        date = mondayOfWeekOne.addDays(7 * (week - 1) + 4);
        text = SafeFormat(LoadResString(rsZugferdWeekText), { week, value.left(4) });
        return true;
    }
    showInvoiceMessage(
        SafeFormat(LoadResString(rsZugferdInvalidDateFormat), { value }) + u'\n' + xml.ElementXml(node));
    return false;
}

void TZugferdDocument::appendTag(const QString& path, const QString& text)
{
    const auto found = m_tagIndex.constFind(path);
    if (found == m_tagIndex.constEnd()) {
        addTag(path, text);
        return;
    }
    QString& entry = FInvoiceTags[*found];
    if (entry.size() > path.size() + 1)
        entry += u'\n';
    entry += text;
}

void TZugferdDocument::setTag(const QString& path, const QString& text)
{
    const auto found = m_tagIndex.constFind(path);
    if (found == m_tagIndex.constEnd())
        addTag(path, text);
    else
        FInvoiceTags[*found] = path + u'=' + text;
}

void TZugferdDocument::addTag(const QString& path, const QString& text)
{
    m_tagIndex.insert(path, FInvoiceTags.size());
    FInvoiceTags << path + u'=' + text;
}

QString TZugferdDocument::tagValue(const QString& path) const
{
    const auto found = m_tagIndex.constFind(path);
    return found == m_tagIndex.constEnd() ? QString() : FInvoiceTags.at(*found).mid(path.size() + 1);
}

} // namespace zv
