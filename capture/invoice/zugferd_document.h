#pragma once

// The ZUGFeRD invoice reader: finds the invoice XML ("ZUGFeRD-invoice.xml") embedded in a PDF or
// takes an XML file itself, walks it once, and fills the typed invoice fields (number, dates,
// gross total, currency, document kind, seller, buyer) and one tag per text element by its path,
// which macros and scripts query. The text extraction hands it every invoice XML it unpacks.
//
// Dates are whole days; a null date stands for "the invoice gives none" (-1). Values that do not
// convert show "Ungültiges ZUGFeRD-Format" or "Ungültiges Datumsformat" with the element's XML as
// an error message on the main thread, and go to the error log on any other thread; the walk goes
// on either way.
//
// Thread rule: a reader is used by one thread at a time. Its PDF route writes the fixed file
// "ZUGFeRD-invoice.xml" in the work folder, so two readers must not open PDFs side by side.

#include "foundation/res_text.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

namespace zv {

struct TInvoiceXml;
struct TInvoiceXmlNode;

ZV_RESTEXT(rsZugferdInvalidFile, "Ungültige Datei");
ZV_RESTEXT(rsZugferdInvalidFormat, "Ungültiges ZUGFeRD-Format");
ZV_RESTEXT(rsZugferdInvalidDateFormat, "Ungültiges Datumsformat \"%s\"");
ZV_RESTEXT(rsZugferdWeekText, "KW %d, %s");

enum TZugferdProfile { zgfpNone, zgfpBasic, zgfpComfort, zgfpExtended };

// A seller or buyer of the invoice (the seller has no ID).
struct TZugferdParty {
    QString Name;
    QString Street;
    QString Zip;
    QString City;
    QString CountryID;
    QString ID;
    QString TaxID;
};

class TZugferdDocument {
public:
    // An empty, closed reader.
    TZugferdDocument();
    // Closes the reader when an XML was opened (the extracted file is deleted).
    virtual ~TZugferdDocument();
    TZugferdDocument(const TZugferdDocument&) = delete;
    TZugferdDocument& operator=(const TZugferdDocument&) = delete;

    // True for the extensions ".pdf", ".zip", ".eml" and ".msg" (any case): the files that can
    // carry an invoice XML.
    static bool FileCanHaveZugferdXML(const QString& fileName);

    // Finds and reads the invoice: a ".pdf" file's embedded files named "ZUGFeRD-invoice.xml"
    // (any case) are extracted to that name in the work folder, which is deleted on close; an
    // ".xml" file is read where it is. Counts the call; earlier results are kept, and the tags of
    // this invoice are appended to theirs. A PDF that cannot be read or holds no invoice leaves the
    // reader closed. Raises EZeError "Ungültige Datei" for any other extension, the parser's message
    // for a broken XML, and one naming the file when the extracted XML cannot be written.
    virtual void OpenFile(const QString& pdfOrXmlFileName);

    // Deletes the extracted XML (when the reader extracted one), resets the invoice fields and
    // clears the tags and the diagnostic lines.
    void CloseFile();

    // The document kind, the invoice number and "von" with the seller's name, separated by
    // blanks; empty when no XML was opened.
    QString GetDocDescription() const;
    QString DocDescription() const { return GetDocDescription(); }

    // The XML file's text, decoded by its byte-order mark, else as UTF-8; empty when no XML was
    // opened or it cannot be read.
    QString GetXML() const;

    bool ZugferdFileOpened() const { return FZugferdFileOpened; }
    int DocZugferdAttachmentCount() const { return FDocZugferdAttachmentCount; }
    const QString& XMLFileName() const { return FXMLFileName; }
    bool DeleteXmlOnDestroy() const { return FDeleteXmlOnDestroy; }
    const QString& VersionInfo() const { return FVersionInfo; }
    bool TestIndicator() const { return FTestIndicator; }
    TZugferdProfile Profile() const { return FProfile; }
    const QString& RechnungsNummer() const { return FRechnungsNummer; }
    QDate RechnungsDatum() const { return FRechnungsDatum; }
    QDate LieferDatum() const { return FLieferDatum; }
    QDate FaelligkeitsDatum() const { return FFaelligkeitsDatum; }
    double Bruttosumme() const { return FBruttosumme; }
    const QString& Waehrung() const { return FWaehrung; }
    int DokumentartCode() const { return FDokumentartCode; }
    const QString& DokumentartText() const { return FDokumentartText; }
    const QString& SellerName() const { return FSeller.Name; }
    const QString& SellerStreet() const { return FSeller.Street; }
    const QString& SellerZip() const { return FSeller.Zip; }
    const QString& SellerCity() const { return FSeller.City; }
    const QString& SellerCountryID() const { return FSeller.CountryID; }
    const QString& SellerTaxID() const { return FSeller.TaxID; }
    const QString& BuyerName() const { return FBuyer.Name; }
    const QString& BuyerStreet() const { return FBuyer.Street; }
    const QString& BuyerZip() const { return FBuyer.Zip; }
    const QString& BuyerCity() const { return FBuyer.City; }
    const QString& BuyerCountryID() const { return FBuyer.CountryID; }
    const QString& BuyerID() const { return FBuyer.ID; }
    const QString& BuyerTaxID() const { return FBuyer.TaxID; }
    // One line per XML node visited: its depth as tabs, names, namespace, text and node type.
    const QStringList& TestStrings() const { return FTestStrings; }
    // One entry per text-element path: the path, "=" and its texts joined by line feeds.
    const QStringList& InvoiceTags() const { return FInvoiceTags; }

private:
    void resetInvoice();
    // Deletes the invoice XML an earlier call extracted into the work folder.
    void removeExtractedXml();
    // Walks the XML file and fills the fields, the tags and the diagnostic lines. Raises the
    // parser's message when the file is no well-formed XML.
    void ReadInvoiceData();
    // Handles one text element by the path table; raises EZeError for a value that does not
    // convert.
    void readTextElement(const TInvoiceXml& xml, const TInvoiceXmlNode& node, const QString& path);
    // The date of a date element by its "format" attribute, with its text and format code. False
    // without a format or with an unknown one (which shows its message); raises EZeError for a
    // value that does not fit its format.
    bool ParseZugferdDate(
        const TInvoiceXml& xml, const TInvoiceXmlNode& node, QString& text, QString& code, QDate& date) const;
    // Appends the text to the tag of the path (after a line feed when it holds a value).
    void appendTag(const QString& path, const QString& text);
    // Sets the tag of the path to the text.
    void setTag(const QString& path, const QString& text);
    void addTag(const QString& path, const QString& text);
    QString tagValue(const QString& path) const;

    bool FZugferdFileOpened = false;
    int FDocZugferdAttachmentCount = 0;
    QString FXMLFileName;
    bool FDeleteXmlOnDestroy = false;
    QString FVersionInfo;
    bool FTestIndicator = false;
    TZugferdProfile FProfile = zgfpNone;
    QString FRechnungsNummer;
    QDate FRechnungsDatum;
    QDate FLieferDatum;
    QDate FFaelligkeitsDatum;
    double FBruttosumme = -1.0;
    QString FWaehrung;
    int FDokumentartCode = -1;
    QString FDokumentartText;
    TZugferdParty FSeller;
    TZugferdParty FBuyer;
    QStringList FTestStrings;
    QStringList FInvoiceTags;
    QHash<QString, qsizetype> m_tagIndex; // path -> its entry in FInvoiceTags
};

} // namespace zv
