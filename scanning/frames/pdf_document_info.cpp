#include "scanning/frames/pdf_document_info.h"

#include <cstdlib>

#include <QDateTime>
#include <QFile>

#include <podofo/podofo.h>

#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/version.h"

namespace zv {

namespace {

PoDoFo::PdfString pdfText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return PoDoFo::PdfString(reinterpret_cast<const PoDoFo::pdf_utf8*>(utf8.constData()));
}

// "+01'00'" for the PDF date, "+01:00" for XMP.
QString utcOffset(const QDateTime& time, const QString& separator, const QString& end)
{
    const int seconds = time.offsetFromUtc();
    const int minutes = std::abs(seconds) / 60;
    return (seconds < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(minutes / 60).rightJustified(2, u'0')
           + separator + QString::number(minutes % 60).rightJustified(2, u'0') + end;
}

QString xmpPacket(const QString& author, const QString& creator, const QString& producer, const QString& isoTime)
{
    // The packet header's byte-order mark is written as the character U+FEFF.
    return QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                          "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                          "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
                          "<pdfaid:part>2</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n"
                          "</rdf:Description>\n"
                          "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                          "<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n"
                          "</rdf:Description>\n"
                          "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
                          "<xmp:CreatorTool>%2</xmp:CreatorTool>\n<xmp:CreateDate>%4</xmp:CreateDate>\n"
                          "<xmp:ModifyDate>%4</xmp:ModifyDate>\n"
                          "</rdf:Description>\n"
                          "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
                          "<pdf:Producer>%3</pdf:Producer>\n"
                          "</rdf:Description>\n"
                          "</rdf:RDF>\n"
                          "</x:xmpmeta>\n"
                          "<?xpacket end=\"w\"?>")
        .arg(author.toHtmlEscaped(), creator.toHtmlEscaped(), producer.toHtmlEscaped(), isoTime);
}

// A stream object of the document holding the bytes as they stand (no filter).
PoDoFo::PdfObject* plainStream(PoDoFo::PdfMemDocument& document, const QByteArray& bytes)
{
    PoDoFo::PdfObject* object = document.GetObjects().CreateObject();
    object->GetStream()->Set(bytes.constData(), PoDoFo::pdf_long(bytes.size()), PoDoFo::TVecFilters());
    return object;
}

QString infoText(const PoDoFo::PdfInfo& info, const char* key)
{
    const PoDoFo::PdfObject* value = info.GetObject()->GetDictionary().GetKey(PoDoFo::PdfName(key));
    return value && value->IsString() ? QString::fromStdString(value->GetString().GetStringUtf8()) : QString();
}

}  // namespace

QString UserIdentityText()
{
    return ProcessIdentity().LongUserAtComputer;
}

QString GetProgramCaption()
{
    return QString::fromLatin1(kProductName);
}

QString GetProductWebAddress()
{
    return ProductWebAddress();
}

TPdfCreatorTexts PdfCreatorTexts()
{
    return {UserIdentityText(), QString::fromLatin1(kProductName) + u' ' + ProgramVersionText() + QStringLiteral(" (")
                                    + GetProductWebAddress() + u')'};
}

void SetPdfCreatorInfo(PoDoFo::PdfMemDocument& document, const QString& title, const QString& subject,
                       const QString& keywords)
{
    const TPdfCreatorTexts texts = PdfCreatorTexts();
    PoDoFo::PdfInfo* info = document.GetInfo();
    info->SetAuthor(pdfText(texts.Author));
    if (!title.isEmpty())
        info->SetTitle(pdfText(title));
    if (!subject.isEmpty())
        info->SetSubject(pdfText(subject));
    if (!keywords.isEmpty())
        info->SetKeywords(pdfText(keywords));
    info->SetCreator(pdfText(texts.Creator));
    info->SetProducer(pdfText(QString::fromLatin1(kPdfProducer)));

    PoDoFo::PdfArray destination;
    destination.push_back(document.GetPage(0)->GetObject()->Reference());
    destination.push_back(PoDoFo::PdfName("XYZ"));
    destination.push_back(PoDoFo::PdfVariant::NullValue);
    destination.push_back(PoDoFo::PdfVariant::NullValue);
    destination.push_back(PoDoFo::PdfVariant(1.0));
    document.GetCatalog()->GetDictionary().AddKey(PoDoFo::PdfName("OpenAction"), destination);
}

void SetPdfAMode2(PoDoFo::PdfMemDocument& document)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString pdfDate = now.toString(QStringLiteral("'D:'yyyyMMddHHmmss")) + utcOffset(now, QStringLiteral("'"), QStringLiteral("'"));
    const QString isoDate = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + utcOffset(now, QStringLiteral(":"), QString());
    PoDoFo::PdfInfo* info = document.GetInfo();
    PoDoFo::PdfDictionary& infoDict = info->GetObject()->GetDictionary();
    infoDict.AddKey(PoDoFo::PdfName("CreationDate"), PoDoFo::PdfString(pdfDate.toStdString()));
    infoDict.AddKey(PoDoFo::PdfName("ModDate"), PoDoFo::PdfString(pdfDate.toStdString()));

    PoDoFo::PdfDictionary& catalog = document.GetCatalog()->GetDictionary();
    PoDoFo::PdfObject* metadata = plainStream(
        document, xmpPacket(infoText(*info, "Author"), infoText(*info, "Creator"), infoText(*info, "Producer"), isoDate)
                      .toUtf8());
    metadata->GetDictionary().AddKey(PoDoFo::PdfName::KeyType, PoDoFo::PdfName("Metadata"));
    metadata->GetDictionary().AddKey(PoDoFo::PdfName::KeySubtype, PoDoFo::PdfName("XML"));
    catalog.AddKey(PoDoFo::PdfName("Metadata"), metadata->Reference());

    QFile profileFile(QString::fromLatin1(kSRgbProfileFile));
    if (!profileFile.open(QIODevice::ReadOnly)) {
        WriteErrorLog(SafeFormat(LoadResString(rsPdfAProfileMissing), {profileFile.fileName()}));
        return;
    }
    PoDoFo::PdfObject* profile = plainStream(document, profileFile.readAll());
    profile->GetDictionary().AddKey(PoDoFo::PdfName("N"), PoDoFo::pdf_int64(3));
    PoDoFo::PdfDictionary intent;
    intent.AddKey(PoDoFo::PdfName::KeyType, PoDoFo::PdfName("OutputIntent"));
    intent.AddKey(PoDoFo::PdfName("S"), PoDoFo::PdfName("GTS_PDFA1"));
    intent.AddKey(PoDoFo::PdfName("OutputConditionIdentifier"), PoDoFo::PdfString("sRGB IEC61966-2.1"));
    intent.AddKey(PoDoFo::PdfName("Info"), PoDoFo::PdfString("sRGB IEC61966-2.1"));
    intent.AddKey(PoDoFo::PdfName("DestOutputProfile"), profile->Reference());
    PoDoFo::PdfArray intents;
    intents.push_back(intent);
    catalog.AddKey(PoDoFo::PdfName("OutputIntents"), intents);
}

}  // namespace zv
