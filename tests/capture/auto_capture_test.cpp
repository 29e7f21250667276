/*
 * Tests how field values are captured from documents: dates, index words, pick-list items,
 * phrases, invoices, cloud results and contacts. A capture object takes a text or a file when it
 * is created, and CaptDefault then writes what it finds as name=value lines into the caller's
 * list, where lines already present can influence the result. The first fixture works without an
 * archive; the second has one and goes as far as whole imports that store the values in a record.
 * The helpers fix today's date right after creating the object, because the date rules depend on
 * it. Event caller, factories and current capture object are installed globally, so tests must not
 * leave theirs behind.
 */
#include "capture/fieldcapture/auto_capture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include "capture/invoice/zugferd_document.h"
#include "capture/text/image_metadata.h"
#include "capture/text/prepared_text_pool.h"
#include "capture/text/text_hooks.h"
#include "database/custom_create_doc_setting.h"
#include "database/module_hooks.h"
#include "foundation/date_text.h"
#include "foundation/ui/info_form.h"
#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "database/field_attrs.h"
#include "database/pick_item_ex.h"
#include "database/recognition_phrases.h"
#include "tests/archive/contact_support.h"
#include "tests/capture/import_support.h"
#include "tests/capture/mail_test_files.h"
#include "tests/capture/pdf_test_files.h"
#include "tests/capture/text_support.h"
#include "tests/support/error_message.h"
#include "tests/support/local_http_server.h"
#include "tests/support/scoped_env.h"

namespace zv {
namespace {

// Expected dates depend on this day: 15.08.2026 has to lie in the future and 02.05.2026 in the
// past, and a two-digit year 30 has to read as 1930 while 26 reads as 2026. With the real date
// these rows would start to fail as time goes by.
const QDate kToday(2026, 6, 1);

// An invoice XML of the older format: number, date, type text, currency, total and the seller's
// name as given.
QString invoiceXml(const QString& currency, const QString& seller = QStringLiteral("Kerzen {Moosbach}"))
{
    // The currency fills %1 in two places, the seller's name fills %2. Number and default seller
    // carry braces so that the tests can see them dropped: RE-{7} has to arrive as RE-7. The issue
    // date 20230517 is 17 May 2023, which differs from the dates in the page texts and so shows
    // where a receipt date came from.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<rsm:CrossIndustryDocument xmlns:rsm="urn:ferd:CrossIndustryDocument:invoice:1p0" xmlns:ram="urn:r" xmlns:udt="urn:u">
  <rsm:HeaderExchangedDocument>
    <ram:ID>RE-{7}</ram:ID>
    <ram:Name>RECHNUNG</ram:Name>
    <ram:TypeCode>380</ram:TypeCode>
    <ram:IssueDateTime><udt:DateTimeString format="102">20230517</udt:DateTimeString></ram:IssueDateTime>
  </rsm:HeaderExchangedDocument>
  <rsm:SpecifiedSupplyChainTradeTransaction>
    <ram:ApplicableSupplyChainTradeAgreement>
      <ram:SellerTradeParty><ram:Name>%2</ram:Name></ram:SellerTradeParty>
    </ram:ApplicableSupplyChainTradeAgreement>
    <ram:ApplicableSupplyChainTradeSettlement>
      <ram:InvoiceCurrencyCode>%1</ram:InvoiceCurrencyCode>
      <ram:SpecifiedTradeSettlementMonetarySummation>
        <ram:GrandTotalAmount currencyID="%1">1234.5</ram:GrandTotalAmount>
      </ram:SpecifiedTradeSettlementMonetarySummation>
    </ram:ApplicableSupplyChainTradeSettlement>
  </rsm:SpecifiedSupplyChainTradeTransaction>
</rsm:CrossIndustryDocument>
)")
        .arg(currency, seller);
}

// Fixture for captures without archive and contact database: both pointers are null, so values can
// come from the text, the file and its invoice alone.
class AutoCaptureTest : public test::TextTest {
protected:
    // Switched on for each test, so that the event test can install a caller and see it called;
    // that test switches it off for one of its rows.
    AutoCaptureTest() { config.AllowEventScripting = true; }

    // The date is set after creation but before the object is handed out, so no search of a test
    // runs with the real date.
    std::unique_ptr<TAutoCaptureDocument> onText(const QString& text)
    {
        auto capture = TCustomAutoCapture::CreateWithText<TAutoCaptureDocument>(nullptr, nullptr, text);
        capture->SetToday(kToday);
        return capture;
    }
    // Invoice recognition is off unless a test asks for it. The last argument limits the length of
    // the text; 100000 is far above what these files hold. The extraction happens during creation,
    // so a missing file already throws here.
    std::unique_ptr<TAutoCaptureDocument> onFile(const QString& file,
                                                 TAutoCaptureRecognizers recognizers = {acrInternal})
    {
        auto capture = TCustomAutoCapture::CreateWithFile<TAutoCaptureDocument>(
            nullptr, nullptr, file, recognizers, QString(), QString(), false, 100000);
        capture->SetToday(kToday);
        return capture;
    }
    // A text file with the text whose last write is `written`.
    QString textFile(const QString& name, const QByteArray& text, const QDateTime& written)
    {
        const QString file = makeFile(name, text);
        // Setting the time needs an open file. ReadWrite keeps the content, whereas WriteOnly
        // would truncate it. The time is set after the text was written, since writing changes it.
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
        return file;
    }
    // A one-page PDF with the text and the invoice XML embedded.
    QString invoicePdf(const QString& name, const QString& xml)
    {
        const QString pdf = path(name);
        // The page comes first because the XML is attached to an existing PDF. The page text has
        // no date, so a receipt date cannot come from it.
        test::writePdf(pdf, {QStringLiteral("Rechnung Kerzen")});
        test::addToPdf(pdf, {{QStringLiteral("ZUGFeRD-invoice.xml"), xml.toUtf8()}});
        config.testNewPDF = true;
        return pdf;
    }

    test::ScopedLocale m_locale{QLocale(QLocale::German, QLocale::Germany)};
    // Puts the two named install points back when the fixture goes, so that a script caller or a
    // current capture object of one test does not reach the next.
    test::RestoreInstallPoints m_points{"EventScriptCaller", "CurrAutoCaptureDocument"};
};

TEST_F(AutoCaptureTest, DateSearchChoosesByOption)
{
    // In these rows mask 1 finds 12.03.2023, 2 finds 01.02.30, 3 finds 5.3.2023, 4 finds 5.3.23
    // and 5 finds 5. März 2023; a c after the 1 lets commas separate the parts. Default, Auto,
    // Latest, an empty and an unknown option take the latest date that is not in the future: of
    // 15.08.2026 and 02.05.2026 that is 2 May. If both lie ahead, the nearer one wins. 39.19.2023
    // fits the mask but is no date: Default passes over it, while Earliest ends with an invalid
    // date.
    const struct {
        const char* text;
        const char* option;
        const char* masks;
        QDate expected;
    } cases[] = {
        {"Rechnung vom 12.03.2023, fällig am 26.03.2023", "Default", "1", QDate(2023, 3, 26)},
        {"Rechnung vom 12.03.2023, fällig am 26.03.2023", "", "1", QDate(2023, 3, 26)},
        {"Rechnung vom 12.03.2023, fällig am 26.03.2023", "EARLIEST", "1", QDate(2023, 3, 12)},
        {"Rechnung vom 12.03.2023, fällig am 26.03.2023", "Latest", "1", QDate(2023, 3, 26)},
        {"Rechnung vom 26.03.2023, fällig am 12.03.2023", "irgendwas", "1", QDate(2023, 3, 26)},
        {"Lieferung 15.08.2026, bestellt 02.05.2026", "Auto", "1", QDate(2026, 5, 2)},
        {"Lieferung 15.08.2026, bestellt 02.05.2026", "Latest", "1", QDate(2026, 5, 2)},
        {"Termine 15.08.2026 und 20.09.2026", "Default", "1", QDate(2026, 8, 15)},
        {"Datum 01.02.30", "Default", "2", QDate(1930, 2, 1)},
        {"Datum 01.02.26", "Default", "2", QDate(2026, 2, 1)},
        {"Am 39.19.2023 und 05.05.2023", "Default", "1", QDate(2023, 5, 5)},
        {"Am 39.19.2023 und 05.05.2023", "Earliest", "1", QDate()},
        {"Datum 12,03,2023", "Default", "1c", QDate(2023, 3, 12)},
        {"Datum 12,03,2023", "Default", "1", QDate()},
        {"am 5.3.2023, 5.11.2023 oder 15.3.2023", "Earliest", "3", QDate(2023, 3, 5)},
        {"am 5.3.23", "Default", "4", QDate(2023, 3, 5)},
        {"x5.3.2023", "Default", "3", QDate()},
        {"Berlin, am 5. März 2023", "Default", "5", QDate(2023, 3, 5)},
        {"im März 2023", "Default", "5", QDate()},
        {"am 31. April 2023 oder am 5. Mai 2023", "Default", "5", QDate()},
        {"", "Default", "12345", QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto capture = onText(QString::fromUtf8(c.text));
        // Both start with values the search would not produce, so the checks below show that it
        // resets them: position -1 and an empty text, also when a date was found.
        int pos = 7;
        QString near = QStringLiteral("?");
        EXPECT_EQ(capture->CaptFindDate(1, 10000, pos, near, QString::fromLatin1(c.option),
                                        QString::fromLatin1(c.masks), nullptr),
                  c.expected);
        EXPECT_EQ(pos, -1);
        EXPECT_TRUE(near.isEmpty());
    }
}

TEST_F(AutoCaptureTest, FoundDatesAndTheTwoDigitYearRuleStayWithTheSearch)
{
    auto capture = onText(QStringLiteral("12.03.2023 bis 26.03.23 und 39.19.2023"));
    int pos = 0;
    QString near;
    QStringList found;
    // The length 0 stands for the whole text, and the last argument collects the matches. The
    // order of the mask digits does not matter: with "21" the matches of mask 1 still come before
    // the one of mask 2.
    capture->CaptFindDate(1, 0, pos, near, QString(), QStringLiteral("21"), &found);
    // 39.19.2023 keeps its place as an empty entry. The two-digit year is listed with four digits,
    // so the list does not show which mask matched.
    EXPECT_EQ(found, (QStringList{QStringLiteral("12.03.2023"), QString(), QStringLiteral("26.03.2023")}));
    // The date-text unit keeps its own window for everybody else.
    EXPECT_EQ(capture->CaptFindDate(1, 0, pos, near, QString(), QStringLiteral("2"), nullptr), QDate(2023, 3, 26));
    // 80 lies well after the current year's two digits and reads as 1980, whereas 23 in the search
    // above gave 2023.
    auto seventies = onText(QStringLiteral("01.02.80"));
    EXPECT_EQ(seventies->CaptFindDate(1, 0, pos, near, QString(), QStringLiteral("2"), nullptr), QDate(1980, 2, 1));
    // The capture search reads this same text as 1930. Running it after the searches shows that
    // their rule was not left behind in a shared setting.
    EXPECT_EQ(TextToDate(QStringLiteral("01.02.30")), QDate(2030, 2, 1));
    // Only the first 10 characters are searched.
    EXPECT_FALSE(capture->CaptFindDate(1, 10, pos, near, QString(), QStringLiteral("2"), nullptr).isValid());
}

TEST_F(AutoCaptureTest, ReceiptDateOfFiles)
{
    const QDateTime afternoon(QDate(2023, 3, 12), QTime(14, 30));
    // The text decides the day and the file can add the time. 12.03.2023 with a file written that
    // day at 14:30 gives "12.03.2023 14:30:00"; if the file is from another day, its time would be
    // misleading and is left out. Without a date in the text the file's own date and time are
    // used, but an empty text yields no line, not even from the file.
    const struct {
        const char* label;
        QByteArray text;
        QDateTime written;
        QString receiptDate;  // empty: no line at all
    } cases[] = {
        {"same day: the file's time", "Rechnung vom 12.03.2023", afternoon, QStringLiteral("12.03.2023 14:30:00")},
        {"other day: the date alone", "Rechnung vom 12.03.2023", QDateTime(QDate(2024, 1, 1), QTime(10, 0)),
         QStringLiteral("12.03.2023")},
        {"no date: the file's origin", "Ohne Datum", QDateTime(QDate(2022, 7, 1), QTime(9, 15)),
         QStringLiteral("01.07.2022 09:15:00")},
        {"empty text: nothing", "", afternoon, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto capture = onFile(textFile(QStringLiteral("beleg.txt"), c.text, c.written));
        QStringList results;
        capture->CaptDefault(results);
        // Comparing the whole list also catches values that should not be there.
        EXPECT_EQ(results, c.receiptDate.isEmpty() ? QStringList() : QStringList{QStringLiteral("receiptdate=") + c.receiptDate});
    }
    // A file the converter cannot read gives no text, and nothing is captured.
    QStringList fromBroken;
    // The bytes contain a readable date, which would turn up if the file were taken as plain text
    // after the failed conversion.
    onFile(makeFile(QStringLiteral("kaputt.pdf"), "kein PDF vom 12.03.2023"))->CaptDefault(fromBroken);
    EXPECT_EQ(fromBroken, QStringList());
    const QString missing = path(QStringLiteral("fehlt.pdf"));
    // The error is raised while the object is created, so no capture call is needed. The message
    // includes the full path.
    EXPECT_EQ(test::errorOf([&] { onFile(missing); }),
              QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(missing));
}

TEST_F(AutoCaptureTest, MailAndPhotoTakeTheirOwnDates)
{
    // The body has a date of 2020 which must lose to the one in the header, and the subject
    // carries braces that have to go.
    const QString mail = makeFile(QStringLiteral("post.eml"),
                                  "From: Anna <anna@beispiel.de>\r\nTo: bert@beispiel.de\r\nSubject: Angebot {1}\r\n"
                                  "Date: Tue, 14 Mar 2023 10:20:30 +0000\r\nMessage-ID: <1@beispiel.de>\r\n"
                                  "Content-Type: text/plain; charset=utf-8\r\n\r\nRechnung vom 01.01.2020\r\n");
    {
        // The receipt date is in local time, and the header is in +0000. With the zone set to UTC,
        // 10:20:30 stays 10:20:30 wherever the test runs. The block ends the setting before the
        // photo is tested.
        test::ScopedTimeZone utc(QStringLiteral("UTC"));
        QStringList results;
        onFile(mail)->CaptDefault(results);
        EXPECT_EQ(ValueOfName(results, QStringLiteral("receiptdate")), QStringLiteral("14.03.2023 10:20:30"));
        EXPECT_EQ(ValueOfName(results, QStringLiteral("name")), QStringLiteral("Angebot 1")) << "braces go";
    }

    InitImageMetadataLibrary();
    const QString photo = path(QStringLiteral("foto.jpg"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    // Exiv2 opens an existing file and throws if there is none, so the test stops here when the
    // picture was not saved.
    ASSERT_TRUE(image.save(photo));
    auto picture = Exiv2::ImageFactory::open(QFile::encodeName(photo).toStdString());
    picture->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Photo.DateTimeOriginal"] = "2021:07:14 09:15:30";
    // The description becomes the document's text. Its date of 2020 is there to be ignored in
    // favour of the time the photo was taken.
    exif["Exif.Image.ImageDescription"] = "Rechnung vom 01.01.2020";
    picture->setExifData(exif);
    // Until this call the new Exif data exists in memory only; the capture reads the file.
    picture->writeMetadata();
    auto capture = onFile(photo);
    // An empty text captures nothing, as the test of file dates shows. This makes sure that the
    // photo's date is tested against a text with a date of its own.
    ASSERT_FALSE(capture->DocumentText().isEmpty());
    QStringList results;
    capture->CaptDefault(results);
    EXPECT_EQ(results, QStringList{QStringLiteral("receiptdate=14.07.2021 09:15:30")});
}

TEST_F(AutoCaptureTest, IndexWordsAndKeywords)
{
    auto capture = onText(QStringLiteral("Rechnungsnummer: 4711\r\nDatum Müller"));
    // The index words come as one string with dots as separators, beginning with a dot. Splitting
    // it gives the list against which the access by number is checked.
    EXPECT_EQ(capture->FtiKeyWords().left(1), QStringLiteral("."));
    const QStringList words = capture->FtiKeyWords().split(u'.', Qt::SkipEmptyParts);
    ASSERT_FALSE(words.isEmpty());
    // Word numbers start at 1 and the last one equals the count. Zero, negative numbers and
    // numbers past the end give an empty string, not an error.
    EXPECT_EQ(capture->CaptFtiWord(1), words.first());
    EXPECT_EQ(capture->CaptFtiWord(int(words.size())), words.last());
    EXPECT_EQ(capture->CaptFtiWord(0), QString());
    EXPECT_EQ(capture->CaptFtiWord(int(words.size()) + 1), QString());
    EXPECT_EQ(capture->CaptFtiWord(-3), QString());
    // The order of the words asked for decides, not the order in the text: "Datum" stands before
    // "Müller", but "mueller" comes first in the argument. "rechnung" does not match because the
    // text has just the longer "Rechnungsnummer". The umlaut is compared in its ue spelling.
    EXPECT_EQ(capture->CaptFirstCorrespondingWord(QStringLiteral("rechnung.mueller.datum")), QStringLiteral("mueller"));
    // The keyword is found in spite of its lower case, and the result is the text after it, not
    // the keyword itself.
    EXPECT_EQ(capture->CaptKeywordValue({QStringLiteral("kw"), QStringLiteral("rechnungsnummer:"), QStringLiteral("10")}),
              QStringLiteral("4711"));
    int pos = 0;
    QString near;
    EXPECT_EQ(capture->CaptFindMask(QStringLiteral("1,0,0,1,[0-9][0-9][0-9][0-9]"), pos, near), QStringLiteral("4711"));
    // Positions count from 1: "Rechnungsnummer:" takes 16 characters and the blank is the 17th, so
    // the number starts at 18.
    EXPECT_EQ(pos, 18);
}

// The events get the file name and the result list itself; a script's change stays (also its
// braces), a cancel ends the capture.
TEST_F(AutoCaptureTest, EventsChangeAndCancel)
{
    const QString file
        = textFile(QStringLiteral("beleg.txt"), "Rechnung vom 12.03.2023", QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    QStringList raised;
    QString cancelAt;
    // The lambda refers to local variables of this test and must not be called after it ends; the
    // fixture's m_points covers this install point.
    InstallEventScriptCaller([&](const QString& name, const QVariantList& params) {
        raised << name + u'(' + params.value(0).toString() + u')';
        // The variant carries a pointer to the list and not a copy, which is how a script's change
        // reaches the running capture.
        QStringList* list = params.value(1).value<QStringList*>();
        EXPECT_NE(list, nullptr);
        // EXPECT_NE reports a missing list but lets the code run on, so the pointer is tested
        // again before it is used.
        if (list)
            SetValueOfName(*list, QStringLiteral("state"), QStringLiteral("{") + name + u'}');
        TEventScriptResult result;
        result.FunctExists = true;
        // With an empty cancelAt no event name matches, and the capture runs to its end.
        result.CancelAct = name == cancelAt;
        return result;
    });
    const QString all = QStringLiteral("AfterAutoCaptDate(%1) AfterAutoCaptPhrases(%1)").arg(file);
    // Each event overwrites the state line, so its value names the last event that ran. A cancel
    // at the date event prevents the phrase event but keeps what was captured so far, including
    // the script's change. With scripting off no event is raised, and the receipt date is captured
    // all the same.
    const struct {
        const char* cancel;
        bool scripting;
        QString events;
        QString state;
    } cases[] = {
        {"", true, all, QStringLiteral("{AfterAutoCaptPhrases}")},
        {"AfterAutoCaptDate", true, QStringLiteral("AfterAutoCaptDate(%1)").arg(file),
         QStringLiteral("{AfterAutoCaptDate}")},
        {"", false, QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cancel);
        raised.clear();
        cancelAt = QString::fromLatin1(c.cancel);
        config.AllowEventScripting = c.scripting;
        QStringList results;
        onFile(file)->CaptDefault(results);
        EXPECT_EQ(raised.join(u' '), c.events);
        EXPECT_EQ(ValueOfName(results, QStringLiteral("receiptdate")), QStringLiteral("12.03.2023"));
        EXPECT_EQ(ValueOfName(results, QStringLiteral("state")), c.state);
    }
}

// The invoice values: number, description, amount only in the program's currency, the invoice
// date, without braces.
TEST_F(AutoCaptureTest, InvoiceValuesAndTheCurrencyRule)
{
    // The invoice holds 1234.5, which has to arrive with the German decimal comma as "1234,5". The
    // euro sign counts as the same currency as EUR; an amount in USD is left out, since the number
    // alone would be read as euros.
    const struct {
        const char* currency;
        QString amount;
    } cases[] = {{"EUR", QStringLiteral("1234,5")}, {"USD", QString()}, {"€", QStringLiteral("1234,5")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currency);
        const QString pdf = invoicePdf(QStringLiteral("rechnung.pdf"), invoiceXml(QString::fromUtf8(c.currency)));
        auto capture = onFile(pdf, {acrZugferd});
        // The object is used directly below, so the test must not go on without it.
        ASSERT_NE(capture->ZugferdDocument(), nullptr);
        QStringList results;
        capture->CaptDefault(results);
        EXPECT_EQ(ValueOfName(results, QStringLiteral("docno")), QStringLiteral("RE-7"));
        // The expected name is built from the invoice object's own description, so the test does
        // not depend on its wording. The next check makes sure the braces are really gone from the
        // captured value.
        EXPECT_EQ(ValueOfName(results, QStringLiteral("name")), capture->ZugferdDocument()->GetDocDescription().remove(u'{').remove(u'}'));
        EXPECT_FALSE(ValueOfName(results, QStringLiteral("name")).contains(u'{'));
        EXPECT_EQ(ValueOfName(results, QStringLiteral("AMOUNT")), c.amount);
        // The invoice's issue date. It counts even though the file was written just now.
        EXPECT_EQ(ValueOfName(results, QStringLiteral("receiptdate")), QStringLiteral("17.05.2023"));
    }
    // Without the recognizer there is no invoice object.
    EXPECT_EQ(onFile(invoicePdf(QStringLiteral("rechnung.pdf"), invoiceXml(QStringLiteral("EUR"))))->ZugferdDocument(),
              nullptr);
}

// The cloud analysis posts the file, and its invoice date becomes the receipt date; the raw
// result is shown when asked; a failing service ends the construction.
TEST_F(AutoCaptureTest, CloudAnalysis)
{
    test::LocalHttpServer server;
    const QByteArray endpoint = "/formrecognizer/analyze";
    const QByteArray operation = "/operations/1";
    // The analysis takes two steps: the post is answered with 202 and an address in
    // Operation-Location, and the client then asks that address for the result. Here the result is
    // ready at the first request.
    test::LocalHttpServer::Answer accepted;
    accepted.status = 202;
    accepted.headers = {{"Operation-Location", server.url(QString::fromLatin1(operation)).toUtf8()}};
    server.script(endpoint, {accepted});
    server.route(operation, 200,
                 R"({"status":"succeeded","analyzeResult":{"documents":[{"fields":{"InvoiceDate":{"valueDate":"2023-04-30"}}}]}})",
                 "application/json");
    const QString file
        = textFile(QStringLiteral("beleg.txt"), "Rechnung vom 12.03.2023", QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    QStringList shown;
    // The window shows after the service's answers, which the client waits for in event loops of
    // its own.
    QTimer watch;
    // Creating the capture blocks while the window is open, so something has to close it from
    // within the event loop. The timer therefore must be started before the object is created.
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Another modal window, or none, is passed over until the next tick. If the window never
        // appears, the list stays empty and the comparison below fails.
        if (auto* form = qobject_cast<TInfoForm*>(QApplication::activeModalWidget())) {
            shown << form->windowTitle() << form->Lines();
            form->close();
            // Without the stop, a further tick could find the window still active and record its
            // lines twice.
            watch.stop();
        }
    });
    watch.start();
    // The argument after the key asks for the raw result to be shown. The internal recognizer is
    // on as well, so the text's own date competes with that of the service.
    auto capture = TCustomAutoCapture::CreateWithFile<TAutoCaptureDocument>(
        nullptr, nullptr, file, {acrInternal, acrAzure}, server.url(QString::fromLatin1(endpoint)),
        QStringLiteral("schluessel"), true, 100000);
    ASSERT_NE(capture->AzureResults(), nullptr);
    const QString rule(50, u'-');
    // The first entry is the window title, followed by the explanation, the evaluated file between
    // two rules of 50 dashes and finally the raw lines as the capture object keeps them.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Dokumentenerkennung Azure"),
                                  QStringLiteral("Dieses Fenster wird eingeblendet, weil im Scan- oder Importprofil"),
                                  QStringLiteral("die Option \"Erkannte Rohdaten zeigen\" aktiviert ist."),
                                  QStringLiteral("Seite \"Feldwerte\" im Dialog des Profils, Schalter \"Optionen\" bei "
                                                 "Azure-Dokumentenerkennung."),
                                  rule, QStringLiteral("Ausgewertete Datei: ") + file, rule}
                      + *capture->AzureResults()));
    QStringList results;
    capture->CaptDefault(results);
    // The service reported 2023-04-30 and the text says 12.03.2023; the service wins.
    EXPECT_EQ(ValueOfName(results, QStringLiteral("receiptdate")), QStringLiteral("30.04.2023"));
    // The key travels in a request header. value(0) avoids an access out of range if nothing was
    // received.
    EXPECT_EQ(server.received().value(0).header("Ocp-Apim-Subscription-Key"), QByteArray("schluessel"));

    // A refusal must come out as an error while the object is created, with the status code in its
    // message. Showing the result is off here because no timer is left to close a window.
    server.script(endpoint, {test::LocalHttpServer::Answer{401, "kein Zugang", "text/plain", {}, "Unauthorized", {}}});
    const QString message = test::errorOf([&] {
        TCustomAutoCapture::CreateWithFile<TAutoCaptureDocument>(nullptr, nullptr, file, {acrAzure},
                                                                 server.url(QString::fromLatin1(endpoint)),
                                                                 QStringLiteral("schluessel"), false, 100000);
    });
    EXPECT_TRUE(message.contains(QStringLiteral("401"))) << message.toStdString();
}

// A text extracted ahead stands for the extraction: the file is not read again, and the invoice
// comes from the XML bytes kept with the text (a broken one logged as the extraction logs it).
TEST_F(AutoCaptureTest, PreparedTextStandsForTheExtraction)
{
    // File and prepared source differ on purpose: the file holds an invoice in EUR and the
    // prepared bytes one in USD, and the texts differ too. Each value checked below thus tells
    // which of the two was used.
    const QString pdf = invoicePdf(QStringLiteral("rechnung.pdf"), invoiceXml(QStringLiteral("EUR")));
    const TCapturePreparedSource prepared{QStringLiteral("Vorrat vom 03.04.2022"),
                                          {invoiceXml(QStringLiteral("USD")).toUtf8()}};
    auto capture = TCustomAutoCapture::CreateWithFile<TAutoCaptureDocument>(
        nullptr, nullptr, pdf, {acrInternal, acrZugferd}, QString(), QString(), false, 13, &prepared);
    // The limit of 13 characters applies to a prepared text as well: "Vorrat vom 03.04.2022" is
    // cut after "03".
    EXPECT_EQ(capture->DocumentText(), QStringLiteral("Vorrat vom 03"));
    ASSERT_NE(capture->ZugferdDocument(), nullptr);
    EXPECT_TRUE(capture->ZugferdDocument()->ZugferdFileOpened());
    EXPECT_EQ(capture->ZugferdDocument()->Waehrung(), QStringLiteral("USD"));
    QStringList results;
    capture->CaptDefault(results);
    EXPECT_EQ(ValueOfName(results, QStringLiteral("docno")), QStringLiteral("RE-7"));
    // Nothing matching this pattern may remain in the work folder once the invoice has been read
    // from the bytes.
    EXPECT_TRUE(QDir(work()).entryList({QStringLiteral("~Erfassung-*")}).isEmpty());

    // Two invoices: the name says so.
    const TCapturePreparedSource two{QStringLiteral("Text"),
                                     {invoiceXml(QStringLiteral("EUR")).toUtf8(), invoiceXml(QStringLiteral("EUR")).toUtf8()}};
    // The number of prepared XML entries makes the difference here; the PDF itself still contains
    // one invoice.
    auto both = TCustomAutoCapture::CreateWithFile<TAutoCaptureDocument>(nullptr, nullptr, pdf, {acrZugferd}, QString(),
                                                                         QString(), false, 100000, &two);
    results.clear();
    both->CaptDefault(results);
    EXPECT_EQ(ValueOfName(results, QStringLiteral("name")),
              QStringLiteral("2 ZUGFeRD-Rechnungen enthalten! ")
                  + both->ZugferdDocument()->GetDocDescription().remove(u'{').remove(u'}'));

    // A failed extraction captures nothing, whatever text and invoice it left behind.
    const TCapturePreparedSource failed{QStringLiteral("Vorrat vom 03.04.2022"),
                                        {invoiceXml(QStringLiteral("EUR")).toUtf8()}, false};
    // The third member of the prepared source is false here. The text has a date and the invoice
    // is complete, so anything captured would show that the flag was ignored.
    auto onFailed = TCustomAutoCapture::CreateWithFile<TAutoCaptureDocument>(
        nullptr, nullptr, pdf, {acrInternal, acrZugferd}, QString(), QString(), false, 100000, &failed);
    EXPECT_TRUE(onFailed->DocumentText().isEmpty());
    results.clear();
    onFailed->CaptDefault(results);
    EXPECT_EQ(results, QStringList());

    // The log may hold lines from before; remembering its length limits the check to those added
    // by the broken invoice.
    const qsizetype logged = ui.errorLogLines().size();
    const TCapturePreparedSource broken{QStringLiteral("Text"), {"<rsm:CrossIndustryDocument"}};
    auto withBroken = TCustomAutoCapture::CreateWithFile<TAutoCaptureDocument>(
        nullptr, nullptr, pdf, {acrZugferd}, QString(), QString(), false, 100000, &broken);
    // The invoice object exists even though its XML could not be read; it just has no number. A
    // caller cannot take the object's presence as a sign of a readable invoice.
    EXPECT_TRUE(withBroken->ZugferdDocument()->RechnungsNummer().isEmpty());
    const QStringList lines = ui.errorLogLines().mid(logged);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("TFileConverter.ConvertPdf2Txt: Invalid ZUGFeRD-invoice.xml.")))
        << lines.join(u'\n').toStdString();
}

// A mail sends its invoice attachment, which goes from the work folder afterwards, also when the
// service fails.
TEST_F(AutoCaptureTest, CloudAnalysisOfAMailSendsItsInvoice)
{
    test::LocalHttpServer server;
    const QByteArray endpoint = "/formrecognizer/analyze";
    const QByteArray pdfBytes = "%PDF-1.4 Rechnung";
    // The mail has three PDFs, and the one to be sent is neither the first nor the last, so a
    // choice by position would be noticed. Each has different bytes, by which the server's copy
    // can be told apart.
    const QString mail = makeFile(
        QStringLiteral("post.eml"),
        test::MultipartMailBytes({QStringLiteral("From: a@beispiel.de"), QStringLiteral("Subject: Beleg"),
                                  QStringLiteral("Date: Tue, 14 Mar 2023 10:20:30 +0000")},
                                 {{"text/plain", "Anbei"},
                                  {"application/pdf", "%PDF-1.4 Bild", "Foto.pdf", true},
                                  {"application/pdf", pdfBytes, "Rechnung-4711.pdf", true},
                                  {"application/pdf", "%PDF-1.4 Letzte", "Letzte.pdf", true}}));
    // The service fails on purpose: the extracted attachment has to be removed on the error path
    // too, not just after a success.
    server.script(endpoint, {test::LocalHttpServer::Answer{500, "kaputt", "text/plain", {}, "Server Error", {}}});
    // Taken after the mail was written, so that a later difference can only come from the capture.
    const QStringList before = QDir(work()).entryList(QDir::Files);
    const QString message = test::errorOf([&] {
        TCustomAutoCapture::CreateWithFile<TAutoCaptureDocument>(nullptr, nullptr, mail, {acrAzure},
                                                                 server.url(QString::fromLatin1(endpoint)),
                                                                 QStringLiteral("schluessel"), false, 100000);
    });
    EXPECT_TRUE(message.contains(QStringLiteral("500"))) << message.toStdString();
    // One request in total: the other attachments are not sent, and the failed call is not
    // repeated.
    ASSERT_EQ(server.received().size(), 1);
    EXPECT_EQ(server.received().first().body, pdfBytes);
    EXPECT_EQ(QDir(work()).entryList(QDir::Files), before);
}

// AutoCaptureFile uses the current object for its unchanged file and leaves it alone.
TEST_F(AutoCaptureTest, AutoCaptureFileReusesTheCurrentObject)
{
    const QString file
        = textFile(QStringLiteral("beleg.txt"), "Rechnung vom 12.03.2023", QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    auto current = onFile(file);
    // The plain pointer is taken before the object is moved away, and serves to check later that
    // the same object is still the current one.
    TAutoCaptureDocument* kept = current.get();
    SetCurrAutoCaptureDocument(std::move(current));
    EXPECT_EQ(CurrentAutoCaptureDocument(), kept);
    EXPECT_TRUE(kept->CurrFile().IsSameFile(file));
    // The same file written in another way must be recognised, so a comparison of the path strings
    // as they stand would not do.
    EXPECT_TRUE(kept->CurrFile().IsSameFile(QDir(path(QString())).filePath(QStringLiteral("./beleg.txt"))));

    // WriteOnly empties the file before the new text goes in. It is then closed so that the bytes
    // are on disk, and reopened to reset the time; setting the time first would be undone by the
    // write. Size is thus the one thing left by which a change can be noticed.
    const auto rewrite = [&](const QByteArray& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 1, 1), QTime(8, 0)), QFileDevice::FileModificationTime));
    };
    // Same size, same time: the current object's text serves.
    rewrite("Rechnung vom 14.04.2023");
    // Both texts have 23 bytes, and the time was put back, so the file counts as unchanged. The
    // old date 12.03.2023 is expected although the file now says 14.04.2023.
    QStringList results;
    TAutoCaptureDocument::AutoCaptureFile(nullptr, nullptr, file, results, {acrInternal});
    EXPECT_EQ(ValueOfName(results, QStringLiteral("receiptdate")), QStringLiteral("12.03.2023"));
    // Another size: the file is read again.
    rewrite("Rechnung vom 14.04.2023 neu");
    results.clear();
    TAutoCaptureDocument::AutoCaptureFile(nullptr, nullptr, file, results, {acrInternal});
    EXPECT_EQ(ValueOfName(results, QStringLiteral("receiptdate")), QStringLiteral("14.04.2023"));
    // Reading the changed file used an object of its own; the current one was neither replaced nor
    // refreshed.
    EXPECT_EQ(CurrentAutoCaptureDocument(), kept);

    // Another file with the same time must not be served from the current object either.
    const QString other = textFile(QStringLiteral("anders.txt"), "Rechnung vom 01.02.2021", QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    results.clear();
    TAutoCaptureDocument::AutoCaptureFile(nullptr, nullptr, other, results, {acrInternal});
    EXPECT_EQ(ValueOfName(results, QStringLiteral("receiptdate")), QStringLiteral("01.02.2021"));
    // Gives up the ownership taken over above, so kept must not be used from here on.
    SetCurrAutoCaptureDocument(nullptr);
    EXPECT_EQ(CurrentAutoCaptureDocument(), nullptr);
}

// ---------------------------------------------------------------- on an archive

class AutoCaptureArchiveTest : public ::testing::Test {
protected:
    // A failed assertion in SetUp keeps the test body from running, so the tests can rely on an
    // open archive.
    void SetUp() override
    {
        ASSERT_TRUE(p.ready());
        ASSERT_TRUE(p.archive->GetConnected());
    }
    // Returns the archive's own attribute object and not a copy, so changes made through it count
    // for captures created afterwards. The name must be that of an existing field.
    TFieldAttr& field(const char* name)
    {
        TFieldAttr* f = p.archive->FieldAttrs()->GetDBFieldByName(QString::fromLatin1(name));
        EXPECT_NE(f, nullptr) << name;
        return *f;
    }
    // Clears the list first, so that items of an earlier table row do not take part in the search.
    void setItems(const char* name, const QStringList& items)
    {
        TFieldAttr& f = field(name);
        f.PickItems.Clear();
        for (const QString& item : items)
            f.PickItems.Add(item);
    }
    std::unique_ptr<TAutoCaptureDocument> onText(const QString& text)
    {
        auto capture = TCustomAutoCapture::CreateWithText<TAutoCaptureDocument>(p.archive.get(), nullptr, text);
        capture->SetToday(kToday);
        return capture;
    }

    test::ScopedLocale m_locale{QLocale(QLocale::German, QLocale::Germany)};
    // Declared after the locale, so the place is set up while the German locale is active and
    // taken down before it ends.
    test::ImportPlace p;
};

TEST_F(AutoCaptureArchiveTest, PickListSearch)
{
    const QStringList meier{QStringLiteral("Meier"), QStringLiteral("Meier-Bau")};
    const QStringList pairs{QStringLiteral("Kreditor=Meier"), QStringLiteral("Debitor=Schulz")};
    // The earliest match in the text wins. In "Lieferung Meier-Bau GmbH" both Meier and Meier-Bau
    // match at character 11, as the hyphen ends a word; then the later item in the list is taken,
    // so swapping the items changes the result. With name=value items, 11 to 13 search the names
    // and report item, name or value; 16 searches and reports the values. 18 searches both:
    // "Schulz und Kreditor" starts with the value Schulz, and its name Debitor is reported.
    const struct {
        const char* label;
        QStringList items;
        TSearchMode mode;
        int extended;
        const char* text;
        QString found;
    } cases[] = {
        {"same position: the later item", meier, smExact, 0, "Lieferung Meier-Bau GmbH", QStringLiteral("Meier-Bau")},
        {"same position, other order", {QStringLiteral("Meier-Bau"), QStringLiteral("Meier")}, smExact, 0,
         "Lieferung Meier-Bau GmbH", QStringLiteral("Meier")},
        {"earlier in the text wins", {QStringLiteral("Meier-Bau"), QStringLiteral("Schulz")}, smExact, 0,
         "Schulz an Meier-Bau", QStringLiteral("Schulz")},
        {"exact needs a whole word", meier, smExact, 0, "Meierhof und Obermeier", QString()},
        {"a later occurrence that stands alone", meier, smExact, 0, "Meierhof, Meier", QStringLiteral("Meier")},
        {"begins with", meier, smBeginsWith, 0, "Obermeier und Meierhof", QStringLiteral("Meier")},
        {"ends with", meier, smEndsWith, 0, "Obermeier", QStringLiteral("Meier")},
        {"contains: a mask over the whole text", {QStringLiteral("Meier"), QStringLiteral("*bau*")}, smContains, 0,
         "Lieferung Meier-Bau", QStringLiteral("*bau*")},
        {"names report the item", pairs, smExact, 11, "Debitor: 4711", QStringLiteral("Debitor=Schulz")},
        {"names report the name", pairs, smExact, 12, "Debitor: 4711", QStringLiteral("Debitor")},
        {"names report the value", pairs, smExact, 13, "Debitor: 4711", QStringLiteral("Schulz")},
        {"values report the value", pairs, smExact, 16, "an Meier", QStringLiteral("Meier")},
        {"names then values", pairs, smExact, 18, "Schulz und Kreditor", QStringLiteral("Debitor")},
        {"names pass over plain items", {QStringLiteral("Schulz"), QStringLiteral("Kreditor=Meier")}, smExact, 13,
         "Schulz an Kreditor", QStringLiteral("Meier")},
        {"a plain item is no name", {QStringLiteral("Schulz"), QStringLiteral("Kreditor=Meier")}, smExact, 11,
         "Schulz", QString()},
        {"hints without extended items: the item alone", meier, smExact, 1, "Meier", QStringLiteral("Meier")},
        {"no text", meier, smExact, 0, "", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The items are set before the capture is created, so it cannot have seen those of the
        // previous row.
        setItems("category", c.items);
        auto capture = onText(QString::fromUtf8(c.text));
        EXPECT_EQ(capture->CaptSelectionListFindItem(QStringLiteral("category"), c.mode, c.extended, QString()), c.found);
    }
    // This text contains none of the items, so a match below can only come from the text passed as
    // the last argument. An unknown field gives an empty result and no error, even though that
    // text would match.
    auto capture = onText(QStringLiteral("egal"));
    EXPECT_EQ(capture->CaptSelectionListFindItem(QStringLiteral("keinfeld"), smExact, 0, QStringLiteral("Meier")),
              QString());
    setItems("category", meier);
    EXPECT_EQ(capture->CaptSelectionListFindItem(QStringLiteral("category"), smExact, 0, QStringLiteral("an Meier")),
              QStringLiteral("Meier"))
        << "the text given searched in place of the document's";

    // Extended items: the hint's lines are terms too.
    TFieldAttr& category = field("category");
    category.PickItems.Clear();
    auto hinted = std::make_shared<TPickItemEx>();
    hinted->FullPath = QStringLiteral("Energie");
    // The characters #13#10 stand literally in the hint and separate its lines, so the terms are
    // "Stadtwerke" and "Strom".
    hinted->Hint = QStringLiteral("Stadtwerke#13#10Strom");
    category.PickItems.Add(QStringLiteral("Energie"), hinted);
    // The hints count only if the field has extended items and the call asks for them with 1; the
    // call with 0 below finds nothing in the same kind of text.
    category.ExtendedItems = true;
    // "Stromrechnung" is passed over because the term has to stand alone; the single "Strom" at
    // the end matches. The item is reported, not the line of the hint.
    EXPECT_EQ(onText(QStringLiteral("Ihre Stromrechnung, Strom"))
                  ->CaptSelectionListFindItem(QStringLiteral("category"), smExact, 1, QString()),
              QStringLiteral("Energie"));
    EXPECT_EQ(onText(QStringLiteral("Strom"))->CaptSelectionListFindItem(QStringLiteral("category"), smExact, 0, QString()),
              QString());
    category.ExtendedItems = false;

    // A tree compares the last level and reports the path.
    setItems("project", {QStringLiteral("Kunden"), QStringLiteral("Kunden\\Meier")});
    EXPECT_EQ(onText(QStringLiteral("an Meier"))->CaptSelectionListFindItem(QStringLiteral("project"), smExact, 0, QString()),
              QStringLiteral("Kunden\\Meier"));
}

// Phrases choose pick-list items (braces dropped), the year's project item follows the receipt
// date below a given project, with its event only when the list was looked at.
TEST_F(AutoCaptureArchiveTest, PhrasesAndProjectItems)
{
    // The item's name has braces, which must be gone from the captured value. Its phrase has to
    // match "Stadtwerke  NORD" in spite of the double blank and the capitals.
    AddItemRecognitionIndex(*p.archive, QStringLiteral("category"), QStringLiteral("Rech{nung}"),
                            {QStringLiteral("Stadtwerke Nord")});
    // This phrase occurs in the text too, but further back; the category is expected from the
    // other one.
    AddItemRecognitionIndex(*p.archive, QStringLiteral("category"), QStringLiteral("Strom"),
                            {QStringLiteral("kWh")});
    // Builds the two years and the twelve months below 2023 with two digits each, so May becomes
    // "2023\05".
    QStringList months{QStringLiteral("2022"), QStringLiteral("2023")};
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("2023\\%1").arg(m, 2, 10, QLatin1Char('0'));
    // The receipt date is 15.05.2023. If the list has the month below the year, that item is
    // taken, otherwise the year alone, and without the year nothing is entered. The event still
    // comes in that last case, because the list was searched. A project given beforehand prevents
    // the search and with it the event.
    const struct {
        const char* label;
        QStringList items;
        QStringList given;
        QString project;
        bool yearEvent;
    } cases[] = {
        {"year and month", months, {}, QStringLiteral("2023\\05"), true},
        {"year alone", {QStringLiteral("2023"), QStringLiteral("2024")}, {}, QStringLiteral("2023"), true},
        {"no year item", {QStringLiteral("2021")}, {}, QString(), true},
        {"a given project stays", months, {QStringLiteral("project=Alpha")}, QStringLiteral("Alpha"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        setItems("project", c.items);
        // The list of events grows over the whole test, so it is emptied for each row before
        // counting.
        p.events.clear();
        // The lines given go in before the capture, which must see them and leave them as they
        // are.
        QStringList results = c.given;
        onText(QStringLiteral("Stadtwerke  NORD, Abrechnung vom 15.05.2023 über 300 kWh"))->CaptDefault(results);
        EXPECT_EQ(ValueOfName(results, QStringLiteral("category")), QStringLiteral("Rechnung"));
        EXPECT_EQ(ValueOfName(results, QStringLiteral("receiptdate")), QStringLiteral("15.05.2023"));
        EXPECT_EQ(ValueOfName(results, QStringLiteral("project")), c.project);
        EXPECT_EQ(p.events.filter(QStringLiteral("AfterAutoCaptYear")).size(), c.yearEvent ? 1 : 0)
            << p.events.join(u'\n').toStdString();
        EXPECT_EQ(p.events.filter(QStringLiteral("AfterAutoCaptPhrases")).size(), 1);
    }
}

// The contact database's phrases are tried from the last to the first, so the longer of two that
// begin alike wins; the GUID is written with its braces.
TEST(AutoCaptureContactPhrases, LongerPhraseFirstAndBracedGuid)
{
    test::ScopedLocale locale{QLocale(QLocale::German, QLocale::Germany)};
    // A contact database without an archive; the capture gets it as its second argument, the
    // archive being null.
    test::ContactPlace place(test::Engine::SQLite);
    ASSERT_TRUE(place.ready());
    place.createTables();
    const std::unique_ptr<TContactDB> db = place.contactDB();
    place.open(*db);
    const QUuid shorter = place.insertContact(*db, QStringLiteral("Bau"), QStringLiteral("info@bau.de"));
    const QUuid longer = place.insertContact(*db, QStringLiteral("Baux"), QStringLiteral("info@bau.dex"));
    db->AddRecognitionIndex(shorter, nullptr);
    db->AddRecognitionIndex(longer, nullptr);

    const struct {
        const char* text;
        QUuid contact;
    } cases[] = {{"Anfrage von INFO@bau.dex heute", longer}, {"Anfrage von info@bau.de", shorter}, {"niemand", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto capture = TCustomAutoCapture::CreateWithText<TAutoCaptureDocument>(nullptr, db.get(), QString::fromUtf8(c.text));
        EXPECT_EQ(capture->CaptRecognizeContact(), c.contact);
        QStringList results;
        capture->CaptDefault(results);
        // Unlike other captured values the GUID keeps its braces, and it is written in capitals.
        // If no contact was recognised, an empty value is expected, not a null GUID.
        EXPECT_EQ(ValueOfName(results, QStringLiteral("contactguid")),
                  c.contact.isNull() ? QString() : c.contact.toString(QUuid::WithBraces).toUpper());
    }
}

// A profile with recognizers fills the new record: captured values below the profile's defaults.
TEST_F(AutoCaptureArchiveTest, ImportFillsCapturedFields)
{
    // The import creates its capture object through the installed factory and not directly, so
    // this has to come before the import.
    InstallAutoCaptureDocumentFactory();
    AddItemRecognitionIndex(*p.archive, QStringLiteral("category"), QStringLiteral("Rechnung"),
                            {QStringLiteral("Stadtwerke Nord")});
    // The receipt date would choose 2023 as the project. The profile's default Alpha competes with
    // it and has to win.
    setItems("project", {QStringLiteral("2023")});
    TImportProfile& profile = p.addProfile(QStringLiteral("Eingang"), QStringLiteral("Quelle/Eingang"));
    profile.SetAutoCaptureRecs({acrInternal});
    profile.DefaultFields() = {QStringLiteral("project=Alpha"), QStringLiteral("state=Entwurf")};
    // The file is first created empty at its place below the source folder and then overwritten
    // with the PDF.
    const QString pdf = p.sourceFile(QStringLiteral("Eingang/beleg.pdf"), QByteArray());
    test::writePdf(pdf, {QStringLiteral("Stadtwerke Nord Rechnung vom 12.03.2023")});
    ASSERT_EQ(p.importFile(pdf, iomNever, iomNever), 1);
    const QList<int> docs = p.documents();
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(p.storedDate(docs.first(), QStringLiteral("receiptdate")).date(), QDate(2023, 3, 12));
    EXPECT_EQ(p.stored(docs.first(), QStringLiteral("category")), QStringLiteral("Rechnung"));
    EXPECT_EQ(p.stored(docs.first(), QStringLiteral("project")), QStringLiteral("Alpha"));
    EXPECT_EQ(p.stored(docs.first(), QStringLiteral("state")), QStringLiteral("Entwurf"));
    // The import must not leave its capture object behind as the current one, where a later
    // capture could pick it up.
    EXPECT_EQ(CurrAutoCaptureDocument(), nullptr);
}

// A capture object that a script replaces while its capture runs (a macro command, a nested
// import) lives until the capture returns.
TEST_F(AutoCaptureArchiveTest, ReplacedWhileItRunsTheCaptureLivesOn)
{
    // Static because a local class cannot use the automatic variables of the function around it,
    // and because it has to be readable when the object is gone.
    static bool alive = false;
    struct Replacing : IAutoCapture {
        Replacing() { alive = true; }
        ~Replacing() override { alive = false; }
        void CaptDefault(QStringList& values) override
        {
            // Drops the current object while its own method is running. The next line uses nothing
            // but the static flag and the caller's list, so it can report the outcome without
            // touching members.
            SetCurrAutoCaptureDocument(nullptr);
            SetValueOfName(values, QStringLiteral("state"), alive ? QStringLiteral("lebt") : QStringLiteral("frei"));
        }
    };
    InstallAutoCaptureFactory([](const TAutoCaptureRequest&) { return std::make_unique<Replacing>(); });
    TImportProfile& profile = p.addProfile(QStringLiteral("Eingang"), QStringLiteral("Quelle/Eingang"));
    profile.SetAutoCaptureRecs({acrInternal});
    const QString file = p.sourceFile(QStringLiteral("Eingang/beleg.txt"), "Beleg");
    ASSERT_EQ(p.importFile(file, iomNever, iomNever), 1);
    const QList<int> docs = p.documents();
    ASSERT_EQ(docs.size(), 1);
    // "lebt" was written after the replacement, so the object still existed then; the check below
    // shows that it was not kept longer than needed.
    EXPECT_EQ(p.stored(docs.first(), QStringLiteral("state")), QStringLiteral("lebt"));
    EXPECT_FALSE(alive) << "freed once the capture returned";
    EXPECT_EQ(CurrAutoCaptureDocument(), nullptr);
}

// With invoice recognition the text extracted ahead keeps the invoice XML, and the record gets
// the invoice's values from those bytes: the file is rewritten after its extraction with an
// invoice number of its own, of the same size and time. A file that changed since, and a
// profile that asks for invoices only after the file was queued, make the capture read the file.
TEST_F(AutoCaptureArchiveTest, ImportReadsTheInvoiceKeptAhead)
{
    const test::RestoreInstallPoints hooks{"DocFileHooks"};
    // These hooks make the importer extract the text ahead when a file is added. They are a
    // separate install point, which the line above restores at the end of the test.
    InstallTextExtractionHooks();
    InstallAutoCaptureDocumentFactory();
    p.place.config.testNewPDF = true;
    TImportProfile& profile = p.addProfile(QStringLiteral("Eingang"), QStringLiteral("Quelle/Eingang"));
    // "Rechnung" is the second item, so taking the first of the list would be noticed.
    setItems("category", {QStringLiteral("Gutschrift"), QStringLiteral("Rechnung")});
    const QString xml = invoiceXml(QStringLiteral("EUR"));
    // One digit replaces another, so that the size of the PDF can stay the same and the number
    // tells which version was read.
    const QString later = QString(xml).replace(QStringLiteral("RE-{7}"), QStringLiteral("RE-{8}"));
    // The page text has a date too, 12.03.2023, which must lose to the invoice's 17.05.2023.
    const auto writeInvoice = [](const QString& pdf, const QString& invoice) {
        test::writePdf(pdf, {QStringLiteral("Kerzen vom 12.03.2023")});
        test::addToPdf(pdf, {{QStringLiteral("ZUGFeRD-invoice.xml"), invoice.toUtf8()}});
    };
    const TAutoCaptureRecognizers invoices{acrInternal, acrZugferd};
    // kept.pdf looks unchanged, so the bytes kept from the extraction give RE-7. changed.pdf gets
    // a time 30 seconds later, which makes the kept text stale, and the file gives RE-8. late.pdf
    // was queued without invoice recognition, so no XML was kept for it and the file has to be
    // read although size and time agree.
    const struct {
        const char* file;
        TAutoCaptureRecognizers queuedWith;
        bool sameTime;
        QString docno;
    } cases[] = {
        {"kept.pdf", invoices, true, QStringLiteral("RE-7")},
        {"changed.pdf", invoices, false, QStringLiteral("RE-8")},
        {"late.pdf", {acrInternal}, true, QStringLiteral("RE-8")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The recognizers in force when the file is added decide whether its XML is kept.
        profile.SetAutoCaptureRecs(c.queuedWith);
        const QString pdf = p.sourceFile(QStringLiteral("Eingang/") + QLatin1String(c.file), QByteArray());
        writeInvoice(pdf, xml);
        // The time is moved back a minute and set before the file is queued, so that the
        // extraction sees the value which is restored after the rewrite.
        const QDateTime written = QFileInfo(pdf).lastModified().addSecs(-60);
        {
            QFile f(pdf);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
        }
        p.importer->AddFile(pdf, ipsFilePaste, nullptr);
        ASSERT_NE(p.importer->PreparedTexts(), nullptr);
        const QDeadlineTimer deadline(30000);
        // The extraction has to be finished before the file is replaced, or it would read the new
        // invoice. After 30 seconds the loop gives up and leaves the verdict to the checks below.
        while (p.importer->PreparedTexts()->PendingCount() > 0 && !deadline.hasExpired())
            QThread::msleep(10);
        // Invoices are wanted at the time of the import in each row; for late.pdf this is where
        // the profile changes.
        profile.SetAutoCaptureRecs(invoices);

        // Written under another name first, so that its size can be compared with the queued
        // file's before that one is replaced.
        const QString rewritten = p.sourceFile(QStringLiteral("neu.pdf"), QByteArray());
        writeInvoice(rewritten, later);
        // If the sizes differed, kept.pdf would count as changed, and the row would fail for a
        // reason that has nothing to do with the importer.
        ASSERT_EQ(QFileInfo(rewritten).size(), QFileInfo(pdf).size()) << "the fixture";
        // QFile::rename does not overwrite, so the queued file has to go first.
        ASSERT_TRUE(QFile::remove(pdf));
        ASSERT_TRUE(QFile::rename(rewritten, pdf));
        {
            QFile f(pdf);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(c.sameTime ? written : written.addSecs(30), QFileDevice::FileModificationTime));
        }

        ASSERT_EQ(p.importer->Execute(nullptr, iomNever, iomNever, {}), 1);
        const QList<int> docs = p.documents();
        ASSERT_FALSE(docs.isEmpty());
        // The archive keeps the documents of the earlier rows, so the newest one is looked at.
        EXPECT_EQ(p.stored(docs.last(), QStringLiteral("docno")), c.docno);
        EXPECT_EQ(p.stored(docs.last(), QStringLiteral("category")), QStringLiteral("Rechnung"))
            << "the pick-list item of the invoice's kind";
        EXPECT_EQ(p.storedDate(docs.last(), QStringLiteral("receiptdate")).date(), QDate(2023, 5, 17));
        // A prepared text is used up by the import; if it stayed, it could be applied to a later
        // file of the same path.
        EXPECT_FALSE(p.importer->PreparedTexts()->Contains(pdf)) << "taken by the index";
    }
}

}  // namespace
}  // namespace zv
