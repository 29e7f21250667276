/*
 * Checks the functions behind a text editor: converting paragraph indents to ruler markers and
 * back, choosing an export file name, writing a document as rich or plain text, and composing
 * remark and caret texts. The ruler tests convert both ways and expect the starting values back.
 * The export tests write into a temporary directory and read the bytes again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlockFormat>
#include <QTextDocument>

#include "forms/rtf_reader.h"
#include "forms/ze_text_logic.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

struct RulerCase {
    TParaIndents indents;
    int rulerWidth;
    TRulerMarkers markers;
};

// Markers from indents (points, 4/3 pixel each), and back: a marker dropped where it stands
// gives the indents it was set from (for whole points and the 11-pixel markers of the ruler).
TEST(ZeTextRuler, MarkersAndIndentsAreInverse)
{
    const int dragOfs = 5;
    const RulerCase cases[] = {
        {{0, 0, 0}, 500, {2, 2, 486}},
        {{36, -18, 0}, 500, {50, 26, 486}},
        {{18, 18, 9}, 400, {26, 50, 374}},
        {{72, 0, 72}, 640, {98, 98, 530}},
    };
    for (const RulerCase& c : cases) {
        SCOPED_TRACE(c.indents.FirstIndent);
        // For 36, -18, 0 on a ruler of 500: the first line stands at 36 points = 48 pixels, plus 2
        // gives 50. The left indent counts from the first line, so 36 - 18 = 18 points = 24
        // pixels, plus 2 gives 26. The right marker is 500 - 14 = 486.
        const TRulerMarkers m = RulerMarkersFor(c.indents, c.rulerWidth);
        EXPECT_EQ(m, c.markers);
        const double first = FirstIndentFromRuler(m.FirstInd, dragOfs);
        EXPECT_EQ(first, c.indents.FirstIndent);
        EXPECT_EQ(LeftIndentFromRuler(m.LeftInd, dragOfs, first), c.indents.LeftIndent);
        EXPECT_EQ(RightIndentFromRuler(c.rulerWidth, dragOfs, m.RightInd), c.indents.RightIndent);
    }
    // Dropped values are whole points.
    EXPECT_EQ(FirstIndentFromRuler(40, dragOfs), 29.0);
}

TEST(ZeTextRuler, IndentsOfParagraphFormats)
{
    QTextBlockFormat format;
    format.setLeftMargin(48);
    format.setTextIndent(-24);
    format.setRightMargin(12);
    // Qt counts the text indent from the left margin: the first line starts at 48 - 24 = 24 pixels
    // = 18 points, and the other lines start 24 pixels further in, again 18 points.
    const TParaIndents indents = ParaIndentsOf(format);
    EXPECT_EQ(indents, (TParaIndents{18, 18, 9}));
    QTextBlockFormat again;
    SetParaIndents(again, indents);
    EXPECT_EQ(again.leftMargin(), 48);
    EXPECT_EQ(again.textIndent(), -24);
    EXPECT_EQ(again.rightMargin(), 12);
}

TEST(ZeTextExport, FileNameGetsTheFiltersExtension)
{
    const QString filter = ZeTextExportFilter();
    EXPECT_EQ(filter, QStringLiteral("Rich Text Format (*.rtf)|*.rtf|Text (*.txt)|*.txt"));
    struct Case {
        const char* chosen;
        int filterIndex;
        const char* written;
    };
    // The filter index counts from 1. An extension is added only to a name without one, so index 2
    // leaves "brief.rtf" alone, and the dot in the directory "v1.2" does not count.
    const Case cases[] = {
        {"/tmp/brief", 1, "/tmp/brief.rtf"},
        {"/tmp/brief", 2, "/tmp/brief.txt"},
        {"/tmp/brief.rtf", 2, "/tmp/brief.rtf"},
        {"/tmp/brief.doc", 1, "/tmp/brief.doc"},
        {"/tmp/v1.2/brief", 2, "/tmp/v1.2/brief.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportFileName(QString::fromUtf8(c.chosen), filter, c.filterIndex), QString::fromUtf8(c.written))
            << c.chosen;
}

TEST(ZeTextExport, RichTextOnlyForRtf)
{
    QTemporaryDir dir;
    QTextDocument note;
    note.setPlainText(QStringLiteral("Grüße\nŁódź"));
    const QString rtf = dir.filePath(QStringLiteral("a.RTF"));
    const QString txt = dir.filePath(QStringLiteral("a.txt"));
    SaveDocumentAsTextFile(note, rtf);
    SaveDocumentAsTextFile(note, txt);
    QFile rtfFile(rtf);
    ASSERT_TRUE(rtfFile.open(QIODevice::ReadOnly));
    const QByteArray rtfBytes = rtfFile.readAll();
    EXPECT_TRUE(IsRtfText(QByteArrayView(rtfBytes)));
    EXPECT_EQ(RtfToPlainText(QByteArrayView(rtfBytes)), note.toPlainText());
    QFile txtFile(txt);
    ASSERT_TRUE(txtFile.open(QIODevice::ReadOnly));
    // Plain text takes one byte per character and CR LF between lines; Ł and ź have no byte there
    // and become "?". The literal is split because a following "e" or "d" would be read as part of
    // the hex escape.
    EXPECT_EQ(txtFile.readAll(), QByteArray("Gr\xfc\xdf" "e\r\n?\xf3" "d?"));

    // Writing again replaces the file.
    note.setPlainText(QStringLiteral("neu"));
    SaveDocumentAsTextFile(note, txt);
    txtFile.close();
    ASSERT_TRUE(txtFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(txtFile.readAll(), QByteArray("neu"));
}

// A file that cannot be written raises the same error for rich and for plain text.
TEST(ZeTextExport, UnwritableFileRaisesAnError)
{
    QTemporaryDir dir;
    QTextDocument note;
    note.setPlainText(QStringLiteral("Text"));
    // A directory of the same name or a missing parent stops the writing even for root, which file
    // permissions would not.
    for (const char* name : {"ordner.rtf", "ordner.txt", "fehlt/a.txt"}) {
        SCOPED_TRACE(name);
        const QString fileName = dir.filePath(QString::fromLatin1(name));
        if (!fileName.contains(QLatin1String("fehlt"))) {
            ASSERT_TRUE(QDir().mkpath(fileName));
        }
        try {
            SaveDocumentAsTextFile(note, fileName);
            ADD_FAILURE() << "no error";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(fileName));
        }
    }
}

TEST(ZeTextRemark, StampBecomesTheOpeningOfTheRemark)
{
    // The closing bracket of the stamp moves behind the remark, and a blank is set on both sides.
    EXPECT_EQ(RemarkText(QStringLiteral("[01.02.2026 10:11:12 meier an PC1]"), QStringLiteral("geprüft")),
              QStringLiteral(" [01.02.2026 10:11:12 meier an PC1: geprüft] "));
    EXPECT_EQ(CaretStatusText(2, 14), QStringLiteral("Zeile: 2  Spalte: 14"));
}

}  // namespace
}  // namespace zv
