#include "forms/rtf_writer.h"

#include <cmath>

#include <QColor>
#include <QFont>
#include <QHash>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include "forms/rtf_reader.h"
#include "foundation/ansi_codec.h"

namespace zv {

namespace {

// The look of a run as the writer states it.
struct RunLook {
    int font = -1;
    int halfPoints = -1;
    int colour = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

int twips(double pixels)
{
    return int(std::lround(pixels * kTwipsPerPixel));
}

bool isBulletList(const QTextList* list)
{
    switch (list->format().style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        return true;
    default:
        return false;
    }
}

class Writer {
public:
    explicit Writer(const QTextDocument& document) : m_document(document), m_defaultFont(document.defaultFont()) {}

    QByteArray write()
    {
        QByteArray body;
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next())
            paragraph(block, body);
        QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i) {
            rtf += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
            appendText(rtf, m_fonts[i]);
            rtf += ";}";
        }
        rtf += '}';
        if (!m_colours.isEmpty()) {
            rtf += "{\\colortbl ;";
            for (const QColor& c : m_colours)
                rtf += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                       QByteArray::number(c.blue()) + ';';
            rtf += '}';
        }
        rtf += "\r\n\\uc1\r\n";
        rtf += body;
        rtf += "}\r\n";
        return rtf;
    }

private:
    int fontIndex(const QString& family)
    {
        const auto it = m_fontIndex.constFind(family);
        if (it != m_fontIndex.constEnd())
            return *it;
        m_fonts.append(family);
        m_fontIndex.insert(family, int(m_fonts.size()) - 1);
        return int(m_fonts.size()) - 1;
    }

    int colourIndex(const QTextCharFormat& format)
    {
        if (format.foreground().style() == Qt::NoBrush)
            return 0;
        const QRgb rgb = format.foreground().color().rgb();
        const auto it = m_colourIndex.constFind(rgb);
        if (it != m_colourIndex.constEnd())
            return *it;
        m_colours.append(QColor(rgb));
        m_colourIndex.insert(rgb, int(m_colours.size()));
        return int(m_colours.size());
    }

    RunLook lookOf(const QTextCharFormat& format)
    {
        const QFont font = format.font().resolve(m_defaultFont);
        RunLook look;
        look.font = fontIndex(font.family());
        const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
        look.halfPoints = int(std::lround(points * 2));
        look.colour = colourIndex(format);
        look.bold = font.weight() >= QFont::DemiBold;
        look.italic = font.italic();
        look.underline = font.underline();
        look.strike = font.strikeOut();
        return look;
    }

    // The control words that turn the current look into `look`.
    void changeLook(const RunLook& look, QByteArray& out)
    {
        QByteArray words;
        const auto number = [&words](const char* word, int value) {
            words += word + QByteArray::number(value);
        };
        const auto flag = [&words](bool now, bool before, const char* on, const char* off) {
            if (now != before)
                words += now ? on : off;
        };
        if (look.font != m_look.font)
            number("\\f", look.font);
        if (look.halfPoints != m_look.halfPoints)
            number("\\fs", look.halfPoints);
        if (look.colour != m_look.colour)
            number("\\cf", look.colour);
        flag(look.bold, m_look.bold, "\\b", "\\b0");
        flag(look.italic, m_look.italic, "\\i", "\\i0");
        flag(look.underline, m_look.underline, "\\ul", "\\ulnone");
        flag(look.strike, m_look.strike, "\\strike", "\\strike0");
        m_look = look;
        if (!words.isEmpty())
            out += words + ' ';
    }

    void paragraph(const QTextBlock& block, QByteArray& out)
    {
        const QTextBlockFormat format = block.blockFormat();
        out += "\\pard";
        const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            out += "\\qc";
        else if (align & (Qt::AlignRight | Qt::AlignTrailing))
            out += "\\qr";
        else if (align & Qt::AlignJustify)
            out += "\\qj";
        const QTextList* list = block.textList();
        const double listIndent = list ? list->format().indent() : 0;
        const double left = format.leftMargin() + (format.indent() + listIndent) * m_document.indentWidth();
        if (const int fi = twips(format.textIndent()); fi != 0)
            out += "\\fi" + QByteArray::number(fi);
        if (const int li = twips(left); li != 0)
            out += "\\li" + QByteArray::number(li);
        if (const int ri = twips(format.rightMargin()); ri != 0)
            out += "\\ri" + QByteArray::number(ri);
        // The blank ends the paragraph's control words.
        out += ' ';
        if (list && isBulletList(list))
            out += "{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\bullet}}{\\pntext\\bullet\\tab}";
        if (list && !isBulletList(list))
            run(list->itemText(block) + u' ', block.charFormat(), out);
        bool empty = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && !fragment.text().isEmpty()) {
                run(fragment.text(), fragment.charFormat(), out);
                empty = false;
            }
        }
        // An empty paragraph keeps the size of its mark.
        if (empty)
            changeLook(lookOf(block.charFormat()), out);
        out += "\\par\r\n";
    }

    void run(const QString& text, const QTextCharFormat& format, QByteArray& out)
    {
        changeLook(lookOf(format), out);
        appendText(out, text);
    }

    static void appendText(QByteArray& out, QStringView text)
    {
        for (const QChar qc : text) {
            const char16_t c = qc.unicode();
            switch (c) {
            case u'\\': out += "\\\\"; continue;
            case u'{': out += "\\{"; continue;
            case u'}': out += "\\}"; continue;
            case u'\t': out += "\\tab "; continue;
            case 0x2028: out += "\\line "; continue;
            case 0x00A0: out += "\\~"; continue;
            case 0x00AD: out += "\\-"; continue;
            case 0x2011: out += "\\_"; continue;
            case 0xFFFC: continue;  // an object (picture) of the document
            default: break;
            }
            if (c >= 0x20 && c < 0x80) {
                out += char(c);
            } else if (const int byte = AnsiByteOf(c); byte >= 0) {
                out += "\\'" + QByteArray::number(byte, 16).rightJustified(2, '0');
            } else {
                out += "\\u" + QByteArray::number(c >= 0x8000 ? int(c) - 0x10000 : int(c)) + '?';
            }
        }
    }

    const QTextDocument& m_document;
    const QFont m_defaultFont;
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    QList<QColor> m_colours;
    QHash<QRgb, int> m_colourIndex;
    RunLook m_look;
};

}  // namespace

QByteArray WriteRtf(const QTextDocument& document)
{
    return Writer(document).write();
}

}  // namespace zv
