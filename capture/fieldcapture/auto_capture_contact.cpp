/*
 * Fills a list of name=value lines with the fields of a contact. The two static entry points build
 * a capture object for one file or one text and start its capture method. A file is sent by its
 * extension to the mail reader, the vCard branch or the invoice branch; a text is taken apart line
 * by line, and what no rule claims is read as the address block. Each branch writes through
 * setValue into the caller's list, so values found before it stops early stay there. The free
 * functions at the end hold no state.
 */
#include "capture/fieldcapture/auto_capture_contact.h"

#include <array>

#include <QRegularExpression>

#include "capture/fieldcapture/capture_masks.h"
#include "capture/invoice/zugferd_document.h"
#include "capture/mail/mail_files.h"
#include "database/custom_create_doc_setting.h"
#include "foundation/date_text.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/vcard_reader.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

const QStringList kSalutations{QStringLiteral("Herr"), QStringLiteral("Herrn"), QStringLiteral("Frau")};
const QStringList kTitles{QStringLiteral("Dr."), QStringLiteral("Professor"), QStringLiteral("Prof."),
                          QStringLiteral("Dipl-Ing"), QStringLiteral("Dipl.-Ing.")};
// Compared with the whole lower-cased line, so "Schweizer Straße 4" stays an address line.
// Two-letter codes would have no effect here: lines of up to two characters are dropped before
// this test.
const QStringList kCountryLines{QStringLiteral("deutschland"), QStringLiteral("österreich"),
                                QStringLiteral("schweiz"),     QStringLiteral("germany"),
                                QStringLiteral("austria"),     QStringLiteral("switzerland")};
const QStringList kPhonePrefixes{QStringLiteral("tel."), QStringLiteral("tel:"), QStringLiteral("telefon"),
                                 QStringLiteral("phone")};
// Tested after the phone prefixes. "telefax" begins with none of those, as "tel." and "tel:" need
// their fourth character, so a fax line gets this far and is dropped.
const QStringList kIgnoredPrefixes{QStringLiteral("telefax"), QStringLiteral("fax:"), QStringLiteral("mobil:")};
// The blank at the end is part of the test: "Herrmann GmbH" does not start with "herr " and stays
// a candidate for the company.
const QStringList kNameLineStarts{QStringLiteral("herr "), QStringLiteral("herrn "), QStringLiteral("frau ")};
const QString kCrLf = QStringLiteral("\r\n");
const QString kEmailMask = QStringLiteral("[A-Z0-9]*[A-Z0-9]@[A-Z0-9]*[A-Z0-9].[A-Z0-9]*");

// A contact value from outside: without "{" and "}".
void setValue(QStringList& results, const QString& name, QString value)
{
    value.remove(u'{');
    value.remove(u'}');
    SetValueOfName(results, name, value);
}

bool startsWithAny(const QString& text, const QStringList& prefixes)
{
    for (const QString& prefix : prefixes) {
        if (text.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Strips the apostrophes at both ends and keeps inner ones: "'O'Neil'" becomes "O'Neil". A text of
// apostrophes alone ends up empty, which also ends the loops.
QString trimApostrophes(QString text)
{
    while (text.startsWith(u'\''))
        text.remove(0, 1);
    while (text.endsWith(u'\''))
        text.chop(1);
    return text;
}

// A vCard birthday: "1980-05-17", "19800517" or with a time behind.
QDate vCardDate(const QString& text)
{
    // Drops a time part before parsing, since both formats must match the whole string:
    // "1980-05-17T00:00:00Z" is cut to "1980-05-17".
    const QString day = text.left(text.indexOf(u'T') < 0 ? text.size() : text.indexOf(u'T')).trimmed();
    QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = QDate::fromString(day, QStringLiteral("yyyyMMdd"));
    // Still an invalid date when neither format fits; the caller has to test isValid().
    return date;
}

}  // namespace

void TAutoCaptureContact::AutoCaptureFile(const QString& fileName, QStringList& results,
                                          TAutoCaptureRecognizers recognizers)
{
    // The unique_ptr frees the capture object on return and also when a reader raises.
    const std::unique_ptr<TAutoCaptureContact> capture = CreateWithFile<TAutoCaptureContact>(
        nullptr, nullptr, fileName, recognizers, QString(), QString(), false, 100000);
    capture->CaptDefault(results);
}

void TAutoCaptureContact::AutoCaptureText(const QString& text, QStringList& results)
{
    const std::unique_ptr<TAutoCaptureContact> capture
        = CreateWithText<TAutoCaptureContact>(nullptr, nullptr, text);
    capture->CaptFromText(results);
}

void TAutoCaptureContact::CaptDefault(QStringList& results)
{
    const QString& fileName = CurrFile().FFileName;
    const QString extension = fileExtension(fileName);
    if (extension == QLatin1String(".msg")) {
        // The mail reader fills a list of its own, so that its lines pass through setValue and
        // lose their braces like the other values.
        QStringList contact;
        ReadMailFileProperties(fileName, contact, true, false, true);
        for (const QString& line : std::as_const(contact))
            setValue(results, NameOfValueLine(line), ValueOfValueLine(line));
        if (DevActive && IsMainThread())
            MessageDlgText(nullptr,
                           QStringLiteral("TAutoCaptureContact.CaptDefault, Outlook:") + kCrLf + results.join(kCrLf),
                           TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    }
    // Case is ignored here, so "CARD.VCF" is a vCard too. Every other extension, ".msg" included,
    // goes on to the invoice branch, which writes nothing unless an invoice was opened.
    if (extension.toLower() != QLatin1String(".vcf")) {
        captureInvoiceParty(results);
        return;
    }
    captureVCard(results);
}

void TAutoCaptureContact::captureInvoiceParty(QStringList& results)
{
    const TZugferdDocument* invoice = zugferdDocument();
    if (!invoice || !invoice->ZugferdFileOpened())
        return;
    try {
        const bool seller = !invoice->SellerName().isEmpty();
        const bool buyer = !invoice->BuyerName().isEmpty();
        if (!seller && !buyer)
            return;
        // With a single named party no question is asked: the seller if it has the name, else the
        // buyer.
        bool takeSeller = seller;
        if (seller && buyer) {
            // The answer is an index into this list, so the order seller, buyer is tied to the
            // test for 0 below. A negative index means the choice was cancelled.
            const int chosen = SelectStringFromList(
                {invoice->SellerName(), invoice->BuyerName()},
                SafeFormat(LoadResString(rsCaptChooseFmt), {LoadResString(rsCaptContact)}));
            if (chosen < 0)
                return;
            takeSeller = chosen == 0;
        }
        setValue(results, QStringLiteral("company"), takeSeller ? invoice->SellerName() : invoice->BuyerName());
        setValue(results, QStringLiteral("street"), takeSeller ? invoice->SellerStreet() : invoice->BuyerStreet());
        setValue(results, QStringLiteral("zip"), takeSeller ? invoice->SellerZip() : invoice->BuyerZip());
        setValue(results, QStringLiteral("city"), takeSeller ? invoice->SellerCity() : invoice->BuyerCity());
        // The invoice holds a country code, which becomes a name here: "DE" turns into
        // "Deutschland".
        setValue(results, QStringLiteral("country"),
                 NormalizeCountryName(takeSeller ? invoice->SellerCountryID() : invoice->BuyerCountryID()));
        const QString taxId = takeSeller ? invoice->SellerTaxID() : invoice->BuyerTaxID();
        // Short numbers are left out: "DE123456789" has 11 characters and is written, a number of
        // 10 is not.
        if (taxId.size() > 10)
            setValue(results, QStringLiteral("recognition"), taxId);
    } catch (const std::exception&) {
        // The values written so far stay.
    }
}

namespace {

// Each category of a CATEGORIES property, unescaped: the value is split at every "," that is not
// escaped.
QStringList categoryLines(const TVCardProperty& property)
{
    QStringList lines;
    // A copy of the property, so that text() decodes each piece under the same name and settings
    // as the whole value.
    TVCardProperty part = property;
    part.value.clear();
    const auto take = [&] {
        lines << part.text();
        part.value.clear();
    };
    for (qsizetype i = 0; i < property.value.size(); ++i) {
        const QChar c = property.value.at(i);
        // An escaped pair is copied whole, backslash included, because part.text() removes the
        // escape later. "Kunde,Berlin\, Mitte" thus gives "Kunde" and "Berlin, Mitte". A backslash
        // at the very end has no partner and is taken as a plain character.
        if (c == u'\\' && i + 1 < property.value.size()) {
            part.value += c;
            part.value += property.value.at(++i);
        } else if (c == u',') {
            take();
        } else {
            part.value += c;
        }
    }
    // The last category has no comma after it and is taken here. An empty value therefore still
    // gives one line.
    take();
    return lines;
}

}  // namespace

void TAutoCaptureContact::captureVCard(QStringList& results)
{
    // The card is read from the file's bytes, whose encoding the vCard reader decides.
    const QList<TVCard> cards = ReadVCardFile(CurrFile().FFileName);
    if (cards.isEmpty())
        return;
    // Only the first card counts; further cards in the file are ignored.
    const TVCard& card = cards.first();
    if (const TVCardProperty* org = card.first(QStringLiteral("ORG"))) {
        // ORG lists the organisation first and its units after it. value(0) gives an empty string
        // if the component is absent, while at(1) needs the size test before it.
        const QStringList parts = org->components();
        setValue(results, QStringLiteral("company"), parts.value(0));
        if (parts.size() > 1 && !parts.at(1).isEmpty())
            setValue(results, QStringLiteral("department"), parts.at(1));
    }
    // The parts of N are, by index, family name 0, given name 1, additional names 2, prefix 3 and
    // suffix 4.
    setValue(results, QStringLiteral("firstname"), trimApostrophes(card.component(QStringLiteral("N"), 1)));
    setValue(results, QStringLiteral("lastname"), trimApostrophes(card.component(QStringLiteral("N"), 0)));
    const QString prefix = card.component(QStringLiteral("N"), 3);
    // The prefix can be a salutation or a title. Exactly "Herr" or "Frau" goes to salut, anything
    // else that is not empty, such as "Dr.", to honorific.
    if (prefix == QLatin1String("Herr") || prefix == QLatin1String("Frau"))
        setValue(results, QStringLiteral("salut"), prefix);
    else if (!prefix.isEmpty())
        setValue(results, QStringLiteral("honorific"), prefix);
    if (const TVCardProperty* address = card.first(QStringLiteral("ADR"))) {
        const QStringList parts = address->components();
        // ADR is ordered post office box 0, extended address 1, street 2, city 3, region 4, postal
        // code 5, country 6. value() gives an empty string for parts that a short address lacks.
        setValue(results, QStringLiteral("street"), parts.value(2));
        setValue(results, QStringLiteral("zip"), parts.value(5));
        setValue(results, QStringLiteral("city"), parts.value(3));
        setValue(results, QStringLiteral("country"), parts.value(6));
    }
    setValue(results, QStringLiteral("email"), card.text(QStringLiteral("EMAIL")));
    setValue(results, QStringLiteral("url"), card.text(QStringLiteral("URL")));
    setValue(results, QStringLiteral("phone"), card.text(QStringLiteral("TEL")));
    QStringList notes;
    if (const QDate birthday = vCardDate(card.text(QStringLiteral("BDAY"))); birthday.isValid())
        notes << LoadResString(rsCaptBirthday) + QStringLiteral(": ") + DateToText(birthday);
    // Two passes over the properties keep the notes ahead of the categories, whatever their order
    // in the card.
    for (const TVCardProperty& property : card.properties) {
        if (property.name == QLatin1String("NOTE"))
            notes << property.text();
    }
    for (const TVCardProperty& property : card.properties) {
        if (property.name == QLatin1String("CATEGORIES"))
            notes << categoryLines(property);
    }
    setValue(results, QStringLiteral("notes"), notes.join(kCrLf).trimmed());
    // Goes over the whole list, so lines the caller brought along are handled too.
    // "phone=WORK:030123" becomes "phone=030123".
    for (QString& line : results) {
        for (const QString& marker : {QStringLiteral("CHARSET=UTF-8:"), QStringLiteral("WORK:"),
                                      QStringLiteral("PRIVATE:")})
            line.remove(marker, Qt::CaseInsensitive);
    }
}

void TAutoCaptureContact::CaptFromText(QStringList& results)
{
    QStringList lines = DocumentText().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (QString& line : lines)
        line = line.trimmed();
    // Walks from the last line to the first, so that removeAt(i) shifts only lines already
    // visited. Each line recognised is taken out, because the address block below relies on the
    // positions of those left.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        QString line = lines.at(i);
        const QString lower = line.toLower();
        // Trimmed blank lines and tiny remnants go, as they would otherwise count as lines of the
        // address block.
        if (line.size() <= 2) {
            lines.removeAt(i);
        } else if (line.contains(u'@') || line.contains(QLatin1String("(at)"))) {
            line.replace(QLatin1String("(at)"), QLatin1String("@"));
            line.replace(QLatin1String("(dot)"), QLatin1String("."));
            const QString email = FirstWordMatchingMask(line, kEmailMask);
            if (!email.isEmpty()) {
                setValue(results, QStringLiteral("email"), email);
                lines.removeAt(i);
            } else {
                // No word looked like an address, so the line stays for the address block, with
                // the replacements made.
                lines[i] = line;
            }
        } else if (startsWithAny(lower, kPhonePrefixes)) {
            QString phone;
            // Keeps digits and "()+-" only, which drops the prefix as well: "Tel.: +49 (30)
            // 123-45" gives "+49(30)123-45".
            for (const QChar c : line) {
                if (c.isDigit() || QStringView(u"()+-").contains(c))
                    phone += c;
            }
            setValue(results, QStringLiteral("phone"), phone);
            lines.removeAt(i);
        } else if (kCountryLines.contains(lower)) {
            setValue(results, QStringLiteral("country"), NormalizeCountryName(line));
            lines.removeAt(i);
        } else if (startsWithAny(lower, kNameLineStarts)) {
            // The line is passed on with its salutation, which SplitPersonName takes off itself.
            const TPersonName name = SplitPersonName(line);
            setValue(results, QStringLiteral("salut"), name.Salutation);
            setValue(results, QStringLiteral("honorific"), name.Title);
            setValue(results, QStringLiteral("firstname"), name.FirstName);
            setValue(results, QStringLiteral("lastname"), name.LastName);
            lines.removeAt(i);
        } else if (startsWithAny(line, kIgnoredPrefixes)) {
            lines.removeAt(i);
        }
    }
    // Three lines left are read as company, street and place. Two are enough once a last name is
    // known, and then mean street and place. A last name that was in the list before the call
    // counts as well.
    const bool hasName = !ValueOfName(results, QStringLiteral("lastname")).isEmpty();
    if (!((lines.size() >= 2 && hasName) || lines.size() >= 3))
        return;
    // The block is read from its end. "D-10115 Berlin" loses its country prefix and is split at
    // the first blank into zip "10115" and city "Berlin", so a city of several words stays whole.
    // Without a blank neither field is written, but the street still is.
    QString place = lines.last();
    place.remove(QLatin1String("D-"));
    place.remove(QLatin1String("D -"));
    place = place.trimmed();
    if (const qsizetype blank = place.indexOf(u' '); blank >= 0) {
        setValue(results, QStringLiteral("zip"), place.left(blank));
        setValue(results, QStringLiteral("city"), place.mid(blank + 1));
    }
    setValue(results, QStringLiteral("street"), lines.at(lines.size() - 2));
    // With exactly two lines the first one is the street already written above, so no company is
    // taken from it.
    if (lines.size() > 2)
        setValue(results, QStringLiteral("company"), lines.first());
}

QString NormalizeCountryName(const QString& text)
{
    struct Country {
        const char16_t* name;
        std::array<const char16_t*, 3> spellings;
    };
    static const Country kCountries[] = {
        {u"Deutschland", {u"deutschland", u"germany", u"de"}},
        {u"Österreich", {u"österreich", u"austria", u"at"}},
        {u"Schweiz", {u"schweiz", u"switzerland", u"ch"}},
    };
    // Trimmed and lower-cased for the comparison only; the last return below builds its result
    // from this form, the one before it hands back the text untouched.
    const QString lower = text.trimmed().toLower();
    for (const Country& country : kCountries) {
        for (const char16_t* spelling : country.spellings) {
            if (lower == QStringView(spelling))
                return QString::fromUtf16(country.name);
        }
    }
    // Lower-casing would spoil names of several words, so "Vereinigtes Königreich" comes back
    // unchanged, while "FRANKREICH" becomes "Frankreich".
    if (lower.contains(u' ') || lower.contains(u'-'))
        return text;
    return lower.isEmpty() ? lower : lower.left(1).toUpper() + lower.mid(1);
}

QString TakeLeadingWordFromList(QString& name, const QStringList& list)
{
    // The order of the list decides, not the position in the name. The blank added to each entry
    // keeps "Herr" from matching inside "Herrn Max".
    for (const QString& entry : list) {
        // Looked up in the name itself: a lower-cased copy may differ in length.
        const QString word = entry + u' ';
        const qsizetype at = name.indexOf(word, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        name.remove(at, word.size());
        // Returned as spelled in the list: "HERR Max" reports "Herr".
        return entry;
    }
    return {};
}

TPersonName SplitPersonName(const QString& text)
{
    TPersonName result;
    QString rest = text;
    // Taken off before the title and the split, so that neither ends up in the first name. "Frau
    // Dr. Anna Maria Schmidt" leaves "Dr. Anna Maria Schmidt", then "Anna Maria Schmidt".
    result.Salutation = TakeLeadingWordFromList(rest, kSalutations);
    if (result.Salutation == QLatin1String("Herrn"))
        result.Salutation = QStringLiteral("Herr");
    result.Title = TakeLeadingWordFromList(rest, kTitles);
    rest = rest.trimmed();
    if (rest.isEmpty())
        return result;
    // Split at the last blank: "Anna Maria Schmidt" gives first name "Anna Maria" and last name
    // "Schmidt". A single word counts as the last name.
    const qsizetype blank = rest.lastIndexOf(u' ');
    if (blank < 0) {
        result.LastName = rest;
        return result;
    }
    result.FirstName = rest.left(blank).trimmed();
    result.LastName = rest.mid(blank + 1);
    return result;
}

QString FirstWordMatchingMask(const QString& text, const QString& mask)
{
    // Empty parts are skipped, so the mask never sees an empty word. A text without words returns
    // before any mask is parsed, so even a faulty mask raises nothing then.
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("[ \r\n]+")), Qt::SkipEmptyParts)) {
        if (CaptMaskMatches(mask, word))
            return word;
    }
    return {};
}

}  // namespace zv
