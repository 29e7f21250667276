#include "bench/text_pdf_corpus.h"

#include <random>

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace zv::bench {

namespace {

template <std::size_t N>
QString pick(std::mt19937& random, const char* const (&words)[N])
{
    return QString::fromUtf8(words[random() % N]);
}

// Writes paragraphs as lines of text on A4 pages, wrapped at the right margin, a new page begun
// at the bottom margin.
class PageWriter {
public:
    explicit PageWriter(const QString& fileName) : m_writer(fileName)
    {
        m_writer.setPageSize(QPageSize(QPageSize::A4));
        m_writer.setResolution(300);
        m_writer.setTitle(QFileInfo(fileName).completeBaseName());
        m_painter.begin(&m_writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(10);
        m_painter.setFont(font);
        m_y = kMargin;
    }

    void paragraph(const QString& text)
    {
        const QFontMetrics metrics = m_painter.fontMetrics();
        const int width = m_writer.width() - 2 * kMargin;
        QString line;
        for (const QString& word : text.split(u' ')) {
            const QString longer = line.isEmpty() ? word : line + u' ' + word;
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                drawLine(line);
                line = word;
            } else {
                line = longer;
            }
        }
        drawLine(line);
    }

    int page() const { return m_page; }
    // The part of the current page's text area that is written.
    double filled() const { return double(m_y - kMargin) / double(m_writer.height() - 2 * kMargin); }

private:
    static constexpr int kMargin = 240;  // 2 cm at 300 dpi

    void drawLine(const QString& line)
    {
        const QFontMetrics metrics = m_painter.fontMetrics();
        const int lineHeight = metrics.lineSpacing() * 5 / 4;
        if (m_y + lineHeight > m_writer.height() - kMargin) {
            m_writer.newPage();
            ++m_page;
            m_y = kMargin;
        }
        m_painter.drawText(kMargin, m_y + metrics.ascent(), line);
        m_y += lineHeight;
    }

    QPdfWriter m_writer;
    QPainter m_painter;
    int m_page = 1;
    int m_y = 0;
};

// A German invoice (even numbers) or letter of one to three pages: a letterhead, the addresses,
// the Vorgangsnummer, invoice items or requests until the last page is partly filled, a closing.
void writeDocument(const QString& fileName, int document, std::mt19937& random)
{
    static const char* const companies[] = {"Müller & Söhne GmbH", "Schäfer Bürotechnik KG", "Weißenborn Logistik AG",
                                            "Krüger Haustechnik e.K.", "Böhm Verpackungen GmbH", "Lange Druckerei OHG",
                                            "Zimmermann Elektro GmbH", "Hoffmann Steuerberatung"};
    static const char* const streets[] = {"Hauptstraße", "Bahnhofstraße", "Gartenweg", "Lindenallee", "Schloßplatz",
                                          "Mühlenweg", "Königstraße", "Am Südring"};
    static const char* const cities[] = {"80331 München", "50667 Köln", "20095 Hamburg", "70173 Stuttgart",
                                         "04109 Leipzig", "90402 Nürnberg", "28195 Bremen", "01067 Dresden"};
    static const char* const people[] = {"Frau Schröder", "Herrn Becker", "Frau Wagner", "Herrn Fischer",
                                         "Frau Köhler", "Herrn Schulz", "Frau Neumann", "Herrn Wolff"};
    static const char* const goods[] = {"Büromaterial", "Druckerpapier", "Wartungsvertrag", "Montagearbeiten",
                                        "Versandkartons", "Beratungsleistung", "Ersatzteile", "Schulungstermin",
                                        "Lieferpauschale", "Softwarelizenz", "Reinigungsmittel", "Stundensatz"};
    static const char* const nouns[] = {"Rechnung", "Lieferung", "Zahlung", "Unterlagen", "Prüfung", "Abrechnung",
                                        "Gutschrift", "Auftrag", "Vertrag", "Frist", "Mahnung", "Bestellung",
                                        "Kostenvoranschlag", "Anlage", "Rückfrage", "Abteilung", "Buchhaltung"};
    static const char* const verbs[] = {"prüfen", "überweisen", "bestätigen", "erhalten", "zusenden", "begleichen",
                                        "besprechen", "vereinbaren", "nachreichen", "berücksichtigen"};
    static const char* const adjectives[] = {"offenen", "vereinbarten", "schnellen", "vollständigen", "geänderten",
                                             "freundlichen", "gewünschten", "monatlichen", "jährlichen", "übrigen"};

    const auto date = [&] { return QStringLiteral("%1.%2.2024").arg(1 + random() % 28).arg(1 + random() % 12); };
    const auto money = [](double value) { return QString::number(value, 'f', 2).replace(u'.', u',') + QStringLiteral(" €"); };
    const bool invoice = document % 2 == 0;
    PageWriter out(fileName);
    for (const QString& text :
         {pick(random, companies) + QStringLiteral(" · ") + pick(random, streets) + u' '
              + QString::number(1 + random() % 120) + QStringLiteral(" · ") + pick(random, cities),
          QString(), pick(random, companies), pick(random, people), pick(random, streets), pick(random, cities), QString(),
          pick(random, cities).mid(6) + QStringLiteral(", den ") + date(), QString(),
          invoice ? QStringLiteral("Rechnung Nr. R-2024-%1").arg(document, 5, 10, QLatin1Char('0'))
                  : QStringLiteral("Betreff: Ihre %1 vom %2").arg(pick(random, nouns), date()),
          QStringLiteral("Vorgangsnummer: ") + caseNumber(document), QString(),
          QStringLiteral("Sehr geehrte Damen und Herren,"), QString()})
        out.paragraph(text);

    const int pages = 1 + int(random() % 3);
    const double lastPageFilled = 0.4 + double(random() % 30) / 100;
    double total = 0;
    for (int row = 1; out.page() < pages || out.filled() < lastPageFilled; ++row) {
        if (invoice) {
            const int count = 1 + int(random() % 40);
            const double price = double(100 + random() % 20000) / 100;
            total += count * price;
            out.paragraph(QStringLiteral("Pos. %1   %2   %3 Stück à %4   %5")
                              .arg(QString::number(row), pick(random, goods), QString::number(count), money(price),
                                   money(count * price)));
        } else {
            out.paragraph(QStringLiteral("Wir bitten Sie, die %1 %2 bis zum %3 zu %4, und danken für die %5 %6.")
                              .arg(pick(random, adjectives), pick(random, nouns), date(), pick(random, verbs),
                                   pick(random, adjectives), pick(random, nouns)));
        }
    }
    if (invoice) {
        out.paragraph(QString());
        out.paragraph(QStringLiteral("Gesamtsumme netto: ") + money(total));
        out.paragraph(QStringLiteral("Zahlbar innerhalb von 14 Tagen ohne Abzug."));
    }
    for (const QString& text : {QString(), QStringLiteral("Mit freundlichen Grüßen"), pick(random, companies),
                                QStringLiteral("Abteilung Buchhaltung")})
        out.paragraph(text);
}


}  // namespace

QString caseNumber(int document)
{
    return QStringLiteral("VG%1").arg(document, 6, 10, QLatin1Char('0'));
}

QStringList makeTextPdfCorpus(const QString& folder, int count)
{
    QDir().mkpath(folder);
    std::mt19937 random{4711};
    QStringList files;
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("%1_%2.pdf").arg(i % 2 == 0 ? QStringLiteral("Rechnung") : QStringLiteral("Brief"))
                                 .arg(i, 6, 10, QLatin1Char('0'));
        files << folder + u'/' + name;
        writeDocument(files.back(), i, random);
    }
    return files;
}

}  // namespace zv::bench
