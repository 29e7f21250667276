/*
 * Builds rich-text documents, writes them as RTF with WriteRtf, reads the bytes into a second
 * document with ReadRtf and compares the two. looksOf and paragraphsOf flatten a document into
 * plain structs, so that a comparison covers effective fonts, colours and margins instead of Qt's
 * internal format objects. The main test also looks for byte sequences in the RTF itself, since a
 * reader and a writer sharing the same mistake would still agree with each other.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include "forms/rtf_reader.h"
#include "forms/rtf_writer.h"

namespace zv {
namespace {

// What the reader and writer carry of one fragment.
struct Look {
    QString text;
    QString family;
    double points;
    bool bold, italic, underline, strike;
    QColor colour;
    friend bool operator==(const Look&, const Look&) = default;
};

// What they carry of one paragraph.
struct ParaLook {
    Qt::Alignment align;
    double left, right, indent;
    bool bullet;
    friend bool operator==(const ParaLook&, const ParaLook&) = default;
};

std::vector<Look> looksOf(const QTextDocument& document)
{
    std::vector<Look> looks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Resolving against the document's default font gives the effective family and size. A
            // fragment without a font of its own then compares equal to one that states the same
            // font explicitly, even though the two documents have different defaults.
            const QFont font = f.font().resolve(document.defaultFont());
            // A fragment without a foreground brush yields an invalid QColor, which differs from
            // black. A colour invented or lost on the way therefore shows up.
            looks.push_back({it.fragment().text(), font.family(), font.pointSizeF(), font.bold(), font.italic(),
                             font.underline(), font.strikeOut(),
                             f.foreground().style() == Qt::NoBrush ? QColor() : f.foreground().color()});
        }
    return looks;
}

std::vector<ParaLook> paragraphsOf(const QTextDocument& document)
{
    std::vector<ParaLook> paragraphs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat f = block.blockFormat();
        // The mask drops the vertical alignment bits. The last value tells only whether the block
        // is in a list, not in which one.
        paragraphs.push_back({f.alignment() & Qt::AlignHorizontal_Mask, f.leftMargin(), f.rightMargin(),
                              f.textIndent(), block.textList() != nullptr});
    }
    return paragraphs;
}

// A note with every format the writer states.
void buildNote(QTextDocument& document)
{
    document.setDefaultFont(QFont(QStringLiteral("Calibri"), 11));
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Grüße € "));
    cursor.insertText(QStringLiteral("fett"), bold);
    QTextCharFormat mixed;
    mixed.setFontFamilies({QStringLiteral("Liberation Serif")});
    mixed.setFontPointSize(20.5);
    mixed.setFontItalic(true);
    mixed.setFontUnderline(true);
    mixed.setFontStrikeOut(true);
    mixed.setForeground(QColor(128, 0, 0));
    // Covers braces, a backslash, a tab, characters outside Windows-1252 and a surrogate pair.
    // toPlainText turns U+2028 into a newline and U+00A0 into a space, so only the fragment texts
    // in looksOf show whether these two survive.
    cursor.insertText(QStringLiteral(" Łódź 😀 {x}\\y\tz") + QChar(0x2028) + QStringLiteral("neu") + QChar(0x00A0) + u'!',
                      mixed);

    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setLeftMargin(48);
    centred.setRightMargin(24);
    centred.setTextIndent(-24);
    // The empty character format stops the new block from inheriting the italic, struck-out format
    // of the text before it.
    cursor.insertBlock(centred, QTextCharFormat());
    cursor.insertText(QStringLiteral("mittig"));
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    cursor.insertBlock(right);
    cursor.insertText(QStringLiteral("rechts"));
    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    cursor.insertBlock(justified);
    cursor.insertText(QStringLiteral("Blocksatz"));
    QTextBlockFormat item;
    item.setLeftMargin(24);
    cursor.insertBlock(item);
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    bullets.setIndent(0);
    cursor.createList(bullets);
    cursor.insertText(QStringLiteral("Punkt eins"));
    // A block inserted without a format copies the current one, list membership included, so both
    // items share one list. The plain QTextBlockFormat below leaves that list and ends the note
    // with an empty paragraph.
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Punkt zwei"));
    cursor.insertBlock(QTextBlockFormat());
}

TEST(RtfWriter, WhatItWritesReadsBackUnchanged)
{
    QTextDocument note;
    buildNote(note);
    const QByteArray rtf = WriteRtf(note);

    // Without the cast, bytes from 0x80 up would be negative where char is signed and would pass.
    EXPECT_TRUE(std::all_of(rtf.cbegin(), rtf.cend(), [](char c) { return uchar(c) < 0x80; }));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_TRUE(rtf.contains("Gr\\'fc\\'dfe \\'80"));
    EXPECT_TRUE(rtf.contains("\\u321?\\'f3d\\u378?"));
    EXPECT_TRUE(rtf.contains("\\u-10179?\\u-8704?"));

    QTextDocument back;
    // A default font unlike the note's: family and size of unformatted text must come out of the
    // RTF, or looksOf differs.
    back.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 7));
    ReadRtf(QByteArrayView(rtf), back);
    EXPECT_EQ(back.toPlainText(), note.toPlainText());
    EXPECT_EQ(looksOf(back), looksOf(note));
    EXPECT_EQ(paragraphsOf(back), paragraphsOf(note));
    // Blocks 4 and 5 are the two bullet items; they must be in one list, not in a list each.
    EXPECT_EQ(back.findBlockByNumber(4).textList(), back.findBlockByNumber(5).textList());
    // Written again, the text is the same byte for byte.
    EXPECT_EQ(WriteRtf(back), rtf);
    EXPECT_EQ(RtfToPlainText(QByteArrayView(rtf)), note.toPlainText());
}

TEST(RtfWriter, EmptyAndSingleParagraphNotes)
{
    for (const QString& text : {QString(), QStringLiteral("eine Zeile"), QStringLiteral("zwei\n")}) {
        SCOPED_TRACE(text.toStdString());
        QTextDocument note;
        note.setPlainText(text);
        QTextDocument back;
        ReadRtf(QByteArrayView(WriteRtf(note)), back);
        EXPECT_EQ(back.toPlainText(), text);
        // toPlainText joins blocks with newlines, so "zwei\n" is two blocks, the second empty, and
        // the empty text is still one block.
        EXPECT_EQ(back.blockCount(), note.blockCount());
    }
}

}  // namespace
}  // namespace zv
