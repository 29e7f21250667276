#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include "forms/rtf_reader.h"

namespace zv {
namespace {

struct PlainCase {
    const char* name;
    const char* rtf;
    const char16_t* expected;
};

// The text of every case is checked through both readers: the plain-text reader and the
// document a text document builds.
TEST(RtfReader, TextOfWhatWritersProduce)
{
    const PlainCase cases[] = {
        {"paragraphs", R"({\rtf1\ansi eins\par zwei\par})", u"eins\nzwei"},
        {"text after the last mark", R"({\rtf1\ansi eins\par zwei})", u"eins\nzwei"},
        {"an empty last paragraph", R"({\rtf1\ansi eins\par\par})", u"eins\n"},
        {"nothing", R"({\rtf1\ansi })", u""},
        {"escaped braces and backslash", R"({\rtf1 a\{b\}c\\d})", u"a{b}c\\d"},
        {"control word delimiters", "{\\rtf1\\b fett\\b0  normal\r\n weiter}", u"fett normal weiter"},
        {"Windows-1252 bytes", R"({\rtf1\ansi\ansicpg1252 Gr\'fc\'dfe \'80})", u"Grüße €"},
        {"the document's code page", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})", u"Привет"},
        {"the font's character set", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset238 Arial CE;}}\f1 \'b3\'f3d\'9f \f0 \'e4})",
         u"łódź ä"},
        {"a double-byte code page", R"({\rtf1\ansi{\fonttbl{\f0\fcharset128 MS Mincho;}}\f0 \'93\'fa\'96\'7b})", u"日本"},
        {"\\u with one fallback", R"({\rtf1 \u8364?\u322? und \u-10179?\u-8704?})", u"€ł und 😀"},
        {"\\uc2 skips two fallbacks", R"({\rtf1 {\uc2\u1055\'cf\'cfa}b})", u"Пab"},
        {"\\uc0 skips none", R"({\rtf1 \uc0\u1055 a})", u"Пa"},
        {"special characters", R"({\rtf1 a\tab b\line c\emdash d\~e\bullet\lquote f\rquote})",
         u"a\tb\nc—d e•‘f’"},
        {"unknown starred destination", R"({\rtf1{\*\generator Riched20 10.0;}{\*\neu {\x y}}Text})", u"Text"},
        {"tables of no text", R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}{\stylesheet{\s0 Normal;}}{\info{\title T}}X})",
         u"X"},
        {"picture with binary data", R"({\rtf1 a{\pict\wmetafile8\bin4 }{}\}b})", u"ab"},
        {"field result without instruction", R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt Link}} hier})",
         u"Link hier"},
        {"hidden text", R"({\rtf1 {\v versteckt}sichtbar})", u"sichtbar"},
        {"header and footnote", R"({\rtf1 {\header Kopf\par}A{\footnote Fu\par}B})", u"AB"},
        {"table cells and rows", R"({\rtf1 \trowd\cellx1000\cellx2000 \intbl a\cell b\cell\row c\par})", u"a\tb\t\nc"},
        {"unclosed group", R"({\rtf1\ansi Anfang {\b fett)", u"Anfang fett"},
        {"text after the document", R"({\rtf1 drin}draussen)", u"drin"},
        {"a bad hex escape", R"({\rtf1 a\'zb})", u"azb"},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray rtf(c.rtf);
        const QString expected = QString::fromUtf16(c.expected);
        EXPECT_EQ(RtfToPlainText(QByteArrayView(rtf)), expected);
        QTextDocument document;
        ReadRtf(QByteArrayView(rtf), document);
        EXPECT_EQ(document.toPlainText(), expected);
    }
}

// Bytes outside ASCII are code-page bytes in a file, but themselves in a text from a column.
TEST(RtfReader, RawCharactersOfFilesAndTexts)
{
    EXPECT_EQ(RtfToPlainText(QByteArrayView("{\\rtf1\\ansi \xe4\x80}")), QStringLiteral("ä€"));
    EXPECT_EQ(RtfToPlainText(QStringView(u"{\\rtf1\\ansi äŁ\\'e4}")), QStringLiteral("äŁä"));
}

TEST(RtfReader, RecognisesRichText)
{
    EXPECT_TRUE(IsRtfText(QStringView(u"{\\rtf1 x}")));
    EXPECT_TRUE(IsRtfText(QByteArrayView("{urtf1 x}")));
    EXPECT_FALSE(IsRtfText(QStringView(u" {\\rtf1")));
    EXPECT_FALSE(IsRtfText(QStringView(u"Notiz")));
}

QTextCharFormat formatAt(const QTextDocument& document, const QString& text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
    ADD_FAILURE() << "no fragment holds " << text.toStdString();
    return {};
}

TEST(RtfReader, CharacterAndParagraphFormats)
{
    const QByteArray rtf =
        R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\froman Times New Roman;}})"
        R"({\colortbl ;\red128\green0\blue0;}\f0\fs24 normal {\b fett} {\i kursiv} {\ul unter} {\strike durch} )"
        R"({\f1\fs41 gross} {\cf1 rot} \plain schlicht\par)"
        R"(\pard\qc zentriert\par\pard\qr\li720\ri360\fi-360 rechts\par\pard\qj block\par})";
    QTextDocument document;
    ReadRtf(QByteArrayView(rtf), document);

    const QTextCharFormat normal = formatAt(document, QStringLiteral("normal"));
    EXPECT_EQ(normal.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    EXPECT_EQ(normal.fontPointSize(), 12.0);
    EXPECT_EQ(normal.fontWeight(), QFont::Normal);
    EXPECT_EQ(formatAt(document, QStringLiteral("fett")).fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(document, QStringLiteral("kursiv")).fontItalic());
    EXPECT_TRUE(formatAt(document, QStringLiteral("unter")).fontUnderline());
    EXPECT_TRUE(formatAt(document, QStringLiteral("durch")).fontStrikeOut());
    const QTextCharFormat big = formatAt(document, QStringLiteral("gross"));
    EXPECT_EQ(big.fontFamilies().toStringList(), QStringList{QStringLiteral("Times New Roman")});
    EXPECT_EQ(big.fontPointSize(), 20.5);
    EXPECT_EQ(formatAt(document, QStringLiteral("rot")).foreground().color(), QColor(128, 0, 0));
    // "\plain" falls back to the default font, where the document's own default shows.
    const QTextCharFormat plain = formatAt(document, QStringLiteral("schlicht"));
    EXPECT_EQ(plain.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    EXPECT_FALSE(plain.hasProperty(QTextFormat::FontPointSize));
    EXPECT_EQ(plain.foreground().style(), Qt::NoBrush);

    ASSERT_EQ(document.blockCount(), 4);
    EXPECT_EQ(document.findBlockByNumber(1).blockFormat().alignment(), Qt::AlignHCenter);
    const QTextBlockFormat right = document.findBlockByNumber(2).blockFormat();
    EXPECT_EQ(right.alignment(), Qt::AlignRight);
    EXPECT_EQ(right.leftMargin(), 48.0);
    EXPECT_EQ(right.rightMargin(), 24.0);
    EXPECT_EQ(right.textIndent(), -24.0);
    EXPECT_EQ(document.findBlockByNumber(3).blockFormat().alignment(), Qt::AlignJustify);
}

struct BulletCase {
    const char* name;
    const char* rtf;
    const char16_t* text;
    std::vector<bool> bullets;  // per paragraph
};

// Bullet paragraphs become list items without their marker text; the number text of a numbered
// list stays text.
TEST(RtfReader, Bullets)
{
    const char* listTable =
        R"({\*\listtable{\list\listtemplateid1{\listlevel\levelnfc23{\leveltext\'01\u-3913 ?;}\fi-360\li720}\listid7})"
        R"({\list\listtemplateid2{\listlevel\levelnfc0{\leveltext\'02\'00.;}}\listid8}})"
        R"({\*\listoverridetable{\listoverride\listid7\listoverridecount0\ls1}{\listoverride\listid8\listoverridecount0\ls2}})";
    const QByteArray word = QByteArray("{\\rtf1\\ansi") + listTable +
                            R"(\pard{\listtext\'b7\tab}\ls1 Punkt\par{\listtext 1.\tab}\ls2 Erstens\par\pard Ende\par})";
    const BulletCase cases[] = {
        {"rich-edit bullets",
         R"({\rtf1\ansi{\pntext\f0\'B7\tab}{\*\pn\pnlvlblt\pnf0\pnindent0{\pntxtb\'B7}}\fi-360\li720 Eins\par)"
         R"({\pntext\f0\'B7\tab}Zwei\par\pard Drei\par})",
         u"Eins\nZwei\nDrei", {true, true, false}},
        {"numbered rich-edit paragraphs", R"({\rtf1{\pntext 1.\tab}{\*\pn\pnlvlbody\pndec}Eins\par})", u"1.\tEins",
         {false}},
        {"word-processor lists", word.constData(), u"Punkt\n1.\tErstens\nEnde", {true, false, false}},
    };
    for (const BulletCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray rtf(c.rtf);
        QTextDocument document;
        ReadRtf(QByteArrayView(rtf), document);
        EXPECT_EQ(document.toPlainText(), QString::fromUtf16(c.text));
        EXPECT_EQ(RtfToPlainText(QByteArrayView(rtf)), QString::fromUtf16(c.text));
        ASSERT_EQ(size_t(document.blockCount()), c.bullets.size());
        for (int i = 0; i < document.blockCount(); ++i) {
            const QTextList* list = document.findBlockByNumber(i).textList();
            EXPECT_EQ(list != nullptr, c.bullets[size_t(i)]) << "paragraph " << i;
            if (list) {
                EXPECT_EQ(list->format().style(), QTextListFormat::ListDisc);
            }
        }
    }
    // Consecutive bullet paragraphs share one list.
    QTextDocument document;
    ReadRtf(QByteArrayView(cases[0].rtf), document);
    EXPECT_EQ(document.findBlockByNumber(0).textList(), document.findBlockByNumber(1).textList());
}

struct ListParagraphCase {
    const char* name;
    const char* rtf;
    std::vector<Qt::Alignment> alignments;  // per paragraph; the list paragraphs have a bullet
};

// Word and LibreOffice open every list paragraph's marker group with "\pard\plain"; that resets
// only the marker's own group, so the list paragraphs keep their list, indents and alignment.
TEST(RtfReader, ListParagraphsOfWordProcessors)
{
    const ListParagraphCase cases[] = {
        {"word",
         R"({\rtf1\ansi\ansicpg1252\uc1\deff0{\fonttbl{\f0\froman\fcharset0 Times New Roman;})"
         R"({\f3\fbidi \froman\fcharset2\fprq2 Symbol;}}{\*\listtable{\list\listtemplateid-1\listhybrid)"
         R"({\listlevel\levelnfc23\levelnfcn23\leveljc0\leveljcn0\levelfollow0\levelstartat1\levelspace0\levelindent0)"
         R"({\leveltext\leveltemplateid67567617\'01\u-3913 ?;}{\levelnumbers;}\f3\fbias0 \fi-360\li720\lin720 })"
         R"({\listname ;}\listid1001}}{\*\listoverridetable{\listoverride\listid1001\listoverridecount0\ls1}})"
         R"({\listtext\pard\plain\ltrpar \rtlch\fcs1 \af0 \ltrch\fcs0 \f3\fs24\insrsid1 \loch\af3\dbch\af0\hich\f3 \'b7\tab})"
         R"(\pard\plain \ltrpar\ql \fi-360\li720\ri0\widctlpar\jclisttab\tx720\wrapdefault\aspalpha\aspnum\faauto)"
         R"(\ls1\adjustright\rin0\lin720\itap0 \rtlch\fcs1 \af0\afs24 \ltrch\fcs0 \fs24\lang1031 {\insrsid1 Erster Punkt)"
         "\r\n\\par }"
         R"({\listtext\pard\plain\ltrpar \rtlch\fcs1 \af0 \ltrch\fcs0 \f3\fs24\insrsid1 \loch\af3\dbch\af0\hich\f3 \'b7\tab})"
         "{\\insrsid1 Zweiter Punkt\r\n\\par }"
         R"(\pard\plain \ltrpar\ql \li0\ri0\widctlpar\wrapdefault\aspalpha\aspnum\faauto\adjustright\rin0\lin0\itap0 )"
         "{\\insrsid1 Ende\r\n\\par }}",
         {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft}},
        {"libreoffice",
         R"({\rtf1\ansi\deff4\adeflang1025{\fonttbl{\f0\froman\fprq2\fcharset0 Times New Roman;})"
         R"({\f4\fswiss\fprq2\fcharset0 Liberation Sans;}{\f5\fnil\fprq2\fcharset2 OpenSymbol;}})"
         R"({\*\listtable{\list\listtemplateid1{\listlevel\levelnfc23\leveljc0\levelstartat1\levelfollow0)"
         R"({\leveltext \'01\u8226 ?;}{\levelnumbers;}\f5\fi-360\li720}\listid1}})"
         R"({\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1}})"
         R"(\pard\plain \s0\widctlpar\hyphpar0\ltrpar\cf0\kerning1\loch\f4\hich\af4\fs24\lang1031\ilvl0\ls1)"
         R"(\li720\ri0\lin720\rin0\fi-360\qc{\listtext\pard\plain \u8226\'95\tab}{\loch)"
         "\nErster Punkt}\n\\par "
         R"(\pard\plain \s0\widctlpar\hyphpar0\ltrpar\cf0\kerning1\loch\f4\hich\af4\fs24\lang1031\ilvl0\ls1)"
         R"(\li720\ri0\lin720\rin0\fi-360\qc{\listtext\pard\plain \u8226\'95\tab}{\loch)"
         "\nZweiter Punkt}\n\\par "
         R"(\pard\plain \s0\widctlpar\hyphpar0\ltrpar\cf0\kerning1\loch\f4\hich\af4\fs24\lang1031\ql{\loch)"
         "\nEnde}\n\\par }",
         {Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignLeft}},
    };
    for (const ListParagraphCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray rtf(c.rtf);
        QTextDocument document;
        ReadRtf(QByteArrayView(rtf), document);
        EXPECT_EQ(document.toPlainText(), QStringLiteral("Erster Punkt\nZweiter Punkt\nEnde"));
        ASSERT_EQ(document.blockCount(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const QTextBlock block = document.findBlockByNumber(i);
            const bool listed = i < 2;
            EXPECT_EQ(block.textList() != nullptr, listed);
            EXPECT_EQ(block.blockFormat().alignment(), c.alignments[size_t(i)]);
            EXPECT_EQ(block.blockFormat().leftMargin(), listed ? 48.0 : 0.0);
            EXPECT_EQ(block.blockFormat().textIndent(), listed ? -24.0 : 0.0);
        }
        EXPECT_EQ(document.findBlockByNumber(0).textList(), document.findBlockByNumber(1).textList());
    }
}

}  // namespace
}  // namespace zv
