#pragma once

// A4 pages of German text at 300 dpi that the benchmark programs make for themselves.

#include <iterator>
#include <random>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

namespace zv::bench {

inline constexpr int kA4Width = 2480;  // A4 at 300 dpi
inline constexpr int kA4Height = 3508;
inline constexpr int kA4DotsPerMetre = 11811;

// A page of German sentences in 11-point text, different for every number, in the pixel format
// and ink colour given.
inline QImage A4TextPage(int number, QImage::Format format = QImage::Format_Grayscale8, QColor ink = Qt::black)
{
    static const char* const words[] = {
        "Rechnung", "Lieferung", "Betrag",   "Kunde",    "Auftrag",  "Vertrag", "Zahlung",    "Monat",
        "bitte",    "wir",       "danken",   "Ihnen",    "für",      "die",     "schnelle",   "Prüfung",
        "der",      "Unterlagen", "überweisen", "den",   "offenen",  "Posten",  "bis",        "zum",
        "Ende",     "Woche",     "freundlichen", "Grüßen", "Abteilung", "Buchhaltung", "Anlage", "Gesamtsumme"};
    std::mt19937 random{unsigned(number)};
    QImage page(kA4Width, kA4Height, format);
    page.setDotsPerMeterX(kA4DotsPerMetre);
    page.setDotsPerMeterY(kA4DotsPerMetre);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(11);
    painter.setFont(font);
    painter.setPen(ink);
    const int lineHeight = painter.fontMetrics().lineSpacing() * 3 / 2;
    for (int y = 300; y + lineHeight < kA4Height - 300; y += lineHeight) {
        QString line;
        while (painter.fontMetrics().horizontalAdvance(line) < kA4Width - 900)
            line += QString::fromUtf8(words[random() % std::size(words)]) + u' ';
        painter.drawText(300, y, line.trimmed());
    }
    return page;
}

}  // namespace zv::bench
