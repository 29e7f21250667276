#include "tests/capture/office_test_files.h"

#include <functional>
#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <zip.h>

namespace zv::test {

namespace {

using Entries = std::vector<std::pair<QString, QByteArray>>;

void writeBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
    file.write(bytes);
}

// ---------------------------------------------------------------- documents for LibreOffice

const QByteArray kLetter = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>
<text:p>Sehr geehrte Frau Müller,</text:p>
<text:p>anbei erhalten Sie die Aufstellung der offenen Posten zur Rechnung 4711.</text:p>
<text:p>Wir bitten um Ausgleich des Betrags von 1.234,56 Euro bis zum Monatsende.</text:p>
<text:p>Sollten Sie die Zahlung bereits veranlasst haben, betrachten Sie dieses Schreiben bitte als gegenstandslos.</text:p>
<text:p>Für Rückfragen steht Ihnen unsere Buchhaltung gern zur Verfügung.</text:p>
<text:p>Mit freundlichen Grüßen</text:p>
</office:text></office:body></office:document>
)";

const QString kLetterLines = QStringLiteral(
    "Sehr geehrte Frau Müller,\r\n"
    "anbei erhalten Sie die Aufstellung der offenen Posten zur Rechnung 4711.\r\n"
    "Wir bitten um Ausgleich des Betrags von 1.234,56 Euro bis zum Monatsende.\r\n"
    "Sollten Sie die Zahlung bereits veranlasst haben, betrachten Sie dieses Schreiben bitte als gegenstandslos.\r\n"
    "Für Rückfragen steht Ihnen unsere Buchhaltung gern zur Verfügung.\r\n"
    "Mit freundlichen Grüßen");

// Two worksheets, the second with a blank in its name, and a named range over the first:
// texts, an empty cell, an empty row, a whole number, a fraction, a date and a time.
const QByteArray kWorkbook = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<number:date-style style:name="D1"><number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/></number:date-style>
<number:time-style style:name="T1"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:time-style>
<style:style style:name="cd" style:family="table-cell" style:data-style-name="D1"/>
<style:style style:name="ct" style:family="table-cell" style:data-style-name="T1"/>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="Sheet1">
<table:table-row><table:table-cell office:value-type="string"><text:p>Artikel</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Menge</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Preis</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Schrauben</text:p></table:table-cell><table:table-cell/><table:table-cell office:value-type="float" office:value="4.5"/></table:table-row>
<table:table-row><table:table-cell/><table:table-cell/></table:table-row>
<table:table-row><table:table-cell office:value-type="float" office:value="1234567"/><table:table-cell table:style-name="cd" office:value-type="date" office:date-value="2024-03-05"/><table:table-cell table:style-name="ct" office:value-type="time" office:time-value="PT13H45M00S"/></table:table-row>
</table:table>
<table:table table:name="Mein Blatt">
<table:table-row><table:table-cell office:value-type="string"><text:p>Grüße</text:p></table:table-cell></table:table-row>
</table:table>
<table:named-expressions><table:named-range table:name="Daten" table:base-cell-address="$Sheet1.$A$1" table:cell-range-address="$Sheet1.$A$1:.$C$2"/></table:named-expressions>
</office:spreadsheet></office:body></office:document>
)";

// The temporary folder of the test program before any test gives itself one of its own (and
// removes it when it ends).
const QString kProgramTempPath = QDir::tempPath();

// The file LibreOffice writes in the format from the document, made once per test program.
QString convertedByLibreOffice(const QString& sourceName, const QByteArray& source, const QString& format)
{
    static std::mutex lock;
    static QTemporaryDir dir(kProgramTempPath + QStringLiteral("/zv-office-samples-XXXXXX"));
    static QHash<QString, QString> made;
    std::lock_guard guard(lock);
    const QString key = sourceName + u'>' + format;
    if (made.contains(key))
        return made.value(key);
    const QString sourceFile = dir.filePath(sourceName);
    writeBytes(sourceFile, source);
    const QString outdir = dir.filePath(format);
    QProcess office;
    office.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                  QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath(QStringLiteral("profil"))).toString(),
                  QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outdir, sourceFile});
    EXPECT_TRUE(office.waitForFinished(300000)) << "LibreOffice did not convert " << sourceName.toStdString();
    const QString result = outdir + u'/' + QFileInfo(sourceName).completeBaseName() + u'.' + format;
    EXPECT_TRUE(QFileInfo::exists(result)) << result.toStdString();
    made.insert(key, result);
    return result;
}

// ---------------------------------------------------------------- the samples

// A WordPerfect 5 document: the file header, then the text with hard line ends.
QByteArray wordPerfectFile()
{
    QByteArray header("\xFFWPC", 4);
    header += QByteArray("\x10\x00\x00\x00", 4);  // the text starts after the header
    header += QByteArray("\x01\x0A\x00\x00", 4);  // product 1, file type 10, version 5.x
    header += QByteArray(4, '\0');
    return header + "Hallo WordPerfect\x0AZweite Zeile\x0A";
}

QByteArray utf16WithMark(const QString& text)
{
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

struct Sample {
    const char* extension;
    std::function<void(const QString& fileName)> write;
    QString text;
};

std::function<void(const QString&)> package(const Entries& entries)
{
    return [entries](const QString& fileName) { writePackage(fileName, entries); };
}

std::function<void(const QString&)> copyOf(const char* sourceName, const QByteArray* source, const char* format)
{
    return [=](const QString& fileName) {
        const QString made = convertedByLibreOffice(QString::fromLatin1(sourceName), *source, QString::fromLatin1(format));
        QFile::remove(fileName);
        ASSERT_TRUE(QFile::copy(made, fileName)) << fileName.toStdString();
    };
}

const std::vector<Sample>& samples()
{
    static const std::vector<Sample> all = {
        // Every XML part in archive order, tags as blanks; a ligature becomes its letters.
        {"docx",
         package({{"[Content_Types].xml", "<?xml version=\"1.0\"?><Types><Default Extension=\"xml\"/></Types>"},
                  {"word/document.xml", "<w:document><w:body><w:p><w:t>Die o\xEF\xAC\x80" "enen Posten</w:t></w:p>"
                                        "<w:p><w:t>Stra&szlig;e</w:t></w:p></w:body></w:document>"},
                  {"word/media/bild.png", "<kein>XML</kein>"},
                  {"word/_rels/document.xml.rels", "<Relationships>Bezug</Relationships>"},
                  {"docProps/core.xml", "<cp:coreProperties><dc:title>Mahnung</dc:title></cp:coreProperties>"}}),
         QStringLiteral("Die offenen Posten    Straße\r\nMahnung\r\n")},
        {"xlsx",
         package({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"Umsatz\"/></sheets></workbook>"},
                  {"xl/sharedStrings.xml", "<sst><si><t>Menge</t></si><si><t>Preis</t></si></sst>"},
                  {"xl/worksheets/sheet1.xml",
                   "<worksheet><sheetData><row><c t=\"s\"><v>0</v></c><c><v>12.5</v></c></row></sheetData></worksheet>"}}),
         QStringLiteral("Menge    Preis\r\n0    12.5\r\n")},
        // Only the five entities of the HTML text are decoded; the extension counts without case.
        {"pptx",
         package({{"ppt/slides/slide1.xml", "<p:sld><a:t>Quartalszahlen</a:t><a:t>Gewinn &amp; Verlust</a:t></p:sld>"},
                  {"ppt/notesSlides/notesSlide1.XML", "<p:notes><a:t>Notiz</a:t></p:notes>"}}),
         QStringLiteral("Quartalszahlen  Gewinn &amp; Verlust\r\nNotiz\r\n")},
        {"odt",
         package({{"mimetype", "application/vnd.oasis.opendocument.text"},
                  {"content.xml", "<office:document-content><office:body><office:text><text:h>Angebot</text:h>"
                                  "<text:p>F\xC3\xBCr Sie</text:p></office:text></office:body></office:document-content>"},
                  {"styles.xml", "<office:document-styles><style:style style:name=\"Standard\"/></office:document-styles>"},
                  {"meta.xml", "<office:document-meta><office:meta><dc:creator>Anna Berg</dc:creator></office:meta>"
                               "</office:document-meta>"},
                  {"META-INF/manifest.xml", "<manifest:manifest><manifest:file-entry/></manifest:manifest>"}}),
         QStringLiteral("Angebot  Für Sie\r\nAnna Berg\r\n")},
        {"ods",
         package({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                  {"content.xml", "<table:table table:name=\"Tabelle1\"><table:table-row><table:table-cell><text:p>Summe"
                                  "</text:p></table:table-cell><table:table-cell><text:p>12,50</text:p></table:table-cell>"
                                  "</table:table-row></table:table>"}}),
         QStringLiteral("Summe    12,50\r\n")},
        // Two pages, the second in UTF-16 with its mark; "&quot;" in any case is a double quote.
        {"xps",
         package({{"FixedDocSeq.fdseq", "<FixedDocumentSequence/>"},
                  {"Documents/1/Pages/1.fpage",
                   "<FixedPage><Glyphs UnicodeString=\"Seite f\xC3\xBCr Sie\" /><Glyphs UnicodeString=\"  \" />"
                   "<Glyphs UnicodeString=\" Zweiter Lauf \"/></FixedPage>"},
                  {"Documents/1/Pages/2.fpage",
                   utf16WithMark(QStringLiteral("<FixedPage><Glyphs UnicodeString=\"Er sagte &QUOT;Grüß Gott&quot;\"/>"
                                                "</FixedPage>"))}}),
         QStringLiteral("Seite für Sie Zweiter Lauf \r\nEr sagte \"Grüß Gott\" \r\n")},
        // The summary in its order (the presentation target is always empty), then the body text
        // of the chapters in reading order, which is not the archive's.
        {"epub",
         package({{"mimetype", "application/epub+zip"},
                  {"META-INF/container.xml",
                   "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:"
                   "container\"><rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/"
                   "oebps-package+xml\"/></rootfiles></container>"},
                  {"OEBPS/Text/kapitel2.xhtml",
                   "<html><body><div><p>Das Ende &amp; der Anfang</p><script>var x;</script></div>"
                   "<table><tr><td>A</td><td>B</td></tr></table></body></html>"},
                  {"OEBPS/Text/kapitel 1.xhtml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE html><html xmlns=\"http://www.w3.org/1999/"
                   "xhtml\"><head><title>Titel im Kopf</title><style>p{}</style></head><body><h1>Kapitel 1</h1>"
                   "<p>Es war   einmal&nbsp;ein\nWeg&hellip;</p><p>Zeile<br/>Umbruch</p></body></html>"},
                  {"OEBPS/content.opf",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package xmlns=\"http://www.idpf.org/2007/opf\" "
                   "version=\"2.0\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                   "xmlns:opf=\"http://www.idpf.org/2007/opf\"><dc:title>Der Weg</dc:title>"
                   "<dc:creator opf:role=\"aut\">Anna Berg</dc:creator><dc:creator>Max Tal</dc:creator>"
                   "<dc:description>Eine Geschichte</dc:description><dc:subject>Reise</dc:subject>"
                   "<dc:subject>Wald</dc:subject><dc:contributor>Lena Lektor</dc:contributor><dc:type>Roman</dc:type>"
                   "<dc:publisher>Verlag Ost</dc:publisher><dc:language>de</dc:language>"
                   "<meta name=\"generator\" content=\"Schreibstube 2.1\"/><meta name=\"keywords\" "
                   "content=\"Wandern, Natur\"/><meta name=\"cover\" content=\"bild\"/></metadata><manifest>"
                   "<item id=\"k1\" href=\"Text/kapitel%201.xhtml\" media-type=\"application/xhtml+xml\"/>"
                   "<item id=\"k2\" href=\"Text/kapitel2.xhtml\" media-type=\"application/xhtml+xml\"/>"
                   "<item id=\"css\" href=\"Styles/s.css\" media-type=\"text/css\"/></manifest>"
                   "<spine><itemref idref=\"k1\"/><itemref idref=\"k2\"/></spine></package>"}}),
         QStringLiteral("Schreibstube 2.1\r\nAnna Berg; Max Tal\r\nEine Geschichte\r\nWandern, Natur\r\nLena Lektor\r\n"
                        "Reise; Wald\r\nDer Weg\r\nRoman\r\n\r\nVerlag Ost\r\n"
                        "Kapitel 1\r\nEs war einmal ein Weg…\r\nZeile\r\nUmbruch\r\nDas Ende & der Anfang\r\nA B\r\n")},
        {"wpd", [](const QString& fileName) { writeBytes(fileName, wordPerfectFile()); },
         QStringLiteral("Hallo WordPerfect\r\nZweite Zeile")},
        // The parser's paragraphs, one per line (it starts with an empty one).
        {"doc", copyOf("brief.fodt", &kLetter, "doc"), QStringLiteral("\r\n") + kLetterLines},
        {"rtf", copyOf("brief.fodt", &kLetter, "rtf"), kLetterLines + QStringLiteral("\r\n")},
        // Every worksheet under its header, cells after a blank each, the named range left out.
        {"xls", copyOf("tabelle.fods", &kWorkbook, "xls"),
         QStringLiteral("(Sheet1$:)\r\n Artikel Menge Preis\r\n Schrauben 4,5\r\n 1234567 05.03.2024 13:45:00\r\n"
                        "('Mein Blatt$':)\r\n Grüße\r\n")},
    };
    return all;
}

const Sample& sampleOf(const QString& extension)
{
    for (const Sample& sample : samples()) {
        if (extension == QLatin1String(sample.extension))
            return sample;
    }
    ADD_FAILURE() << "no sample for " << extension.toStdString();
    return samples().front();
}

}  // namespace

void writePackage(const QString& fileName, const std::vector<std::pair<QString, QByteArray>>& entries)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr) << fileName.toStdString();
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_GE(zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0) << name.toStdString();
    }
    // The entries' bytes must live until the archive is written.
    ASSERT_EQ(zip_close(zip), 0) << fileName.toStdString();
}

QStringList officeSampleExtensions()
{
    QStringList extensions;
    for (const Sample& sample : samples())
        extensions << QString::fromLatin1(sample.extension);
    return extensions;
}

void writeOfficeSample(const QString& fileName)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    sampleOf(QFileInfo(fileName).suffix()).write(fileName);
}

QString officeSampleText(const QString& extension)
{
    return sampleOf(extension).text;
}

}  // namespace zv::test
