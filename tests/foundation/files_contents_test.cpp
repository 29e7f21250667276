// Units: file_contents (contents, HTML, TIFF tag), file_kinds (extensions), dde_client (closed).
#include <gtest/gtest.h>

#include <memory>

#include <QFile>
#include <QTemporaryDir>

#include <tiffio.h>

#include "foundation/ansi_codec.h"
#include "foundation/platform/dde_client.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_kinds.h"
#include "foundation/ze_error.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// Gives each TEST_F its own temporary folder, removed with the fixture object, so files of one
// test never meet those of another.
class FilesContents : public ::testing::Test {
protected:
    // Returns the full path for direct use as an argument. The QFile is closed before the caller
    // goes on, so the tested function sees the complete contents. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    QString write(const QString& name, const QByteArray& contents) const
    {
        const QString fileName = m_dir.filePath(name);
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return fileName;
    }

    // Builds a name without creating anything, which also makes it the way to name a missing file.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST(FilesKinds, ExtensionTests)
{
    // The function pointer lets one loop run all tests that take just a name. IsMailFile has a
    // second parameter and is checked after the loop.
    struct Case {
        bool (*test)(const QString&);
        const char* name;
        bool expected;
    };
    // The pairs fix the limits of the match: case is ignored, a suffix in a folder name (/a.pdf/b)
    // does not count, and neither does a trailing dot (x.docx.) nor a part of an extension (x.ocx,
    // plan.dw). ftps is a web address, file is not.
    const Case cases[] = {
        {IsPdfFile, "/a/B.PDF", true},          {IsPdfFile, "/a.pdf/b", false},
        {IsJpgFile, "x.jpeg", true},             {IsJpegFile, "x.JPG", true},
        {IsTiffFile, "x.tiff", true},            {IsJbig2File, "x.jb2", true},
        {IsMhtFile, "x.mhtml", true},            {IsTextFile, "x.zefti", true},
        {IsTextFile, "x.doc", false},            {IsWinmailDat, "/in/WINMAIL.DAT", true},
        {IsOfficeOpenXmlFile, "x.docx", true},   {IsOfficeOpenXmlFile, "x.doc", false},
        {IsOfficeOpenXmlFile, "x.docx.", false}, {IsOfficeOpenXmlFile, "x.ocx", false},
        {IsOpenDocumentFile, "x.ODT", true},     {IsCadFile, "teil.x_t", true},
        {IsCadFile, "plan.DWG", true},           {IsCadFile, "plan.dw", false},
        {IsHtmlFile, "seite.html", true},        {IsHtmlFile, "seite.HTM", true},
        {IsHtmlFile, "seite.txt", false},        {IsWebUrl, "HTTPS://x.de", true},
        {IsWebUrl, "ftps://x", true},            {IsWebUrl, "file:///x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.test(QString::fromUtf8(c.name)), c.expected) << c.name;
    EXPECT_TRUE(IsMailFile(QStringLiteral("a.msg"), false));
    EXPECT_FALSE(IsMailFile(QStringLiteral("a.txt"), false));
    // With the flag set, a .txt name passes that was refused in the line before.
    EXPECT_TRUE(IsMailFile(QStringLiteral("a.txt"), true));
}

TEST_F(FilesContents, LoadTextFromFileByByteOrderMark)
{
    // The characters are chosen so that a wrong decoder shows: ü and ß differ between ANSI and
    // UTF-8, and € (U+20AC) needs both bytes of its UTF-16 unit.
    const QString text = QStringLiteral("Grüße €");
    struct Case {
        const char* name;
        QByteArray bytes;
        bool utf8WithoutMark;
    };
    QByteArray utf16le("\xFF\xFE", 2);
    // utf16() gives units in the byte order of the machine, so this yields little-endian data on a
    // little-endian one. The 7 characters make 14 bytes after the mark.
    utf16le.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QByteArray utf16be("\xFE\xFF", 2);
    for (const QChar c : text) {
        // High byte first: € becomes 20 AC.
        utf16be.append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() & 0xFF));
    }
    // ANSI bytes and unmarked UTF-8 are both loaded with the flag false and must both come out
    // right. They can be told apart because the ANSI bytes for ü and ß here form no valid UTF-8.
    const Case cases[] = {
        {"ansi.txt", toAnsi(text), false},
        {"utf8.txt", "\xEF\xBB\xBF" + text.toUtf8(), false},
        {"utf8nomark.txt", text.toUtf8(), true},
        {"utf8ohnemarke.txt", text.toUtf8(), false},
        {"utf16le.txt", utf16le, false},
        {"utf16be.txt", utf16be, false},
    };
    for (const Case& c : cases) {
        // Filled beforehand, so a call that leaves the variable alone is noticed.
        QString loaded = QStringLiteral("alt");
        EXPECT_TRUE(LoadTextFromFile(write(QString::fromUtf8(c.name), c.bytes), loaded, -1, c.utf8WithoutMark));
        EXPECT_EQ(loaded, text) << c.name;
    }
    QString loaded = QStringLiteral("alt");
    // Failure is reported by false, not by an exception, and the old text must be gone.
    EXPECT_FALSE(LoadTextFromFile(path(QStringLiteral("fehlt.txt")), loaded));
    EXPECT_TRUE(loaded.isEmpty());
}

TEST_F(FilesContents, ReadingByteRanges)
{
    const QString file = write(QStringLiteral("a.bin"), "0123456789");
    const QString empty = write(QStringLiteral("leer.bin"), {});
    struct Case {
        qint64 start;
        qint64 count;
        QByteArray expected;
    };
    // start counts from 1: {4, 3} gives bytes 4 to 6, "345". A start below 1 is taken as 1, so
    // {-5, 2} gives "01". A count of -1 reads to the end, a count too large is cut ({8, 10} gives
    // "789"), and a start past the end succeeds with nothing.
    const Case cases[] = {{1, -1, "0123456789"}, {0, 3, "012"}, {-5, 2, "01"}, {4, 3, "345"},
                          {8, 10, "789"},         {10, -1, "9"}, {11, -1, ""},  {50, 2, ""}};
    for (const Case& c : cases) {
        QByteArray bytes("alt");
        EXPECT_TRUE(ReadFilePartToAnsiString(file, bytes, c.start, c.count));
        EXPECT_EQ(bytes, c.expected) << c.start << "/" << c.count;
    }
    QByteArray bytes("alt");
    // Here the number is an upper limit from the beginning of the file.
    EXPECT_TRUE(ReadFileToAnsiString(file, bytes, 4));
    EXPECT_EQ(bytes, QByteArray("0123"));
    // bytes still holds "0123" from the call before; an empty file must succeed and clear it.
    EXPECT_TRUE(ReadFileToAnsiString(empty, bytes));
    EXPECT_TRUE(bytes.isEmpty());
    // Set again before each failing call to show that failure clears the result.
    bytes = "alt";
    EXPECT_FALSE(ReadFileToAnsiString(path(QStringLiteral("fehlt")), bytes));
    EXPECT_TRUE(bytes.isEmpty());
    bytes = "alt";
    EXPECT_FALSE(ReadFilePartToAnsiString(path(QStringLiteral("fehlt")), bytes, 1, -1));
    EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(FilesContents, WritingBytesAndAnsiText)
{
    const QString file = path(QStringLiteral("a.txt"));
    // The last argument permits replacing: false still writes a new file, raises for an existing
    // one, and true replaces it.
    WriteAnsiStringToFile("eins", file, false);
    try {
        WriteAnsiStringToFile("zwei", file, false);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"%1\" ist bereits vorhanden.").arg(file));
    }
    WriteAnsiStringToFile("zwei", file, true);
    QByteArray bytes;
    ASSERT_TRUE(ReadFileToAnsiString(file, bytes));
    EXPECT_EQ(bytes, QByteArray("zwei"));
    // Permission to replace does not create missing folders; the call raises. SaveTextToFileAnsi
    // stays silent in the same situation at the end of this test.
    EXPECT_THROW(WriteAnsiStringToFile("x", path(QStringLiteral("fehlt/a.txt")), true), EZeError);

    SaveTextToFileAnsi(QStringLiteral("Grüße"), file, false);  // exists: left alone
    ASSERT_TRUE(ReadFileToAnsiString(file, bytes));
    EXPECT_EQ(bytes, QByteArray("zwei"));
    SaveTextToFileAnsi(QStringLiteral("Grüße €"), file, true);
    ASSERT_TRUE(ReadFileToAnsiString(file, bytes));
    // The literal is split after \xDF because the following e is a hex digit and would be read as
    // part of the escape.
    EXPECT_EQ(bytes, QByteArray("Gr\xFC\xDF""e \x80"));
    SaveTextToFileAnsi(QStringLiteral("x"), path(QStringLiteral("fehlt/a.txt")), true);  // reports nothing
}

TEST_F(FilesContents, SearchFindsTextAcrossTheChunkBorder)
{
    // 20 MiB of filler with the text straddling the first 1 MiB border, and a second file with
    // it straddling the last border.
    const QByteArray needle = toAnsi(QStringLiteral("Kündigung"));
    QByteArray data(20 * 1048576, 'x');
    // The text has 9 ANSI bytes, 4 before the 1 MiB border and 5 after it. The replacement has the
    // length of what it replaces, so the size stays the same.
    data.replace(1048576 - 4, needle.size(), needle);
    const QString big = write(QStringLiteral("big.bin"), data);
    EXPECT_TRUE(FileContainsText(big, QStringLiteral("Kündigung")));
    // The search distinguishes upper and lower case.
    EXPECT_FALSE(FileContainsText(big, QStringLiteral("kündigung")));

    QByteArray tail(3 * 1048576, 'x');
    // END fills the last three bytes: xEND ends exactly with the file, while ENDx would need one
    // byte more than there is.
    tail.replace(tail.size() - 3, 3, "END");
    const QString tailFile = write(QStringLiteral("tail.bin"), tail);
    EXPECT_TRUE(FileContainsBytes(tailFile, "xEND"));
    EXPECT_FALSE(FileContainsBytes(tailFile, "ENDx"));

    const QString small = write(QStringLiteral("small.txt"), toAnsi(QStringLiteral("Grüße aus Köln")));
    EXPECT_TRUE(FileContainsText(small, QStringLiteral("aus Köln")));
    // An empty search text finds nothing, instead of matching everywhere.
    EXPECT_FALSE(FileContainsText(small, QString()));
    EXPECT_FALSE(FileContainsText(path(QStringLiteral("fehlt")), QStringLiteral("a")));
    EXPECT_FALSE(FileContainsBytes(small, {}));
    try {
        // One byte above 1 MiB. The length of the search text alone makes the call raise, even for
        // this 14-byte file.
        FileContainsBytes(small, QByteArray(1048577, 'a'));
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("FileContainsString: search for is to large"));
    }
}

TEST_F(FilesContents, SameContentAndDigests)
{
    // All three contents are 6 bytes long, so a comparison of sizes could not tell a from c.
    const QString a = write(QStringLiteral("a"), "gleich");
    const QString b = write(QStringLiteral("b"), "gleich");
    const QString c = write(QStringLiteral("c"), "anders");
    EXPECT_TRUE(SameFileContent(a, b));
    EXPECT_FALSE(SameFileContent(a, c));
    // A missing file counts as different and raises nothing, unlike FileMD5Hex below.
    EXPECT_FALSE(SameFileContent(a, path(QStringLiteral("fehlt"))));

    EXPECT_EQ(StringMD5Hex(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    // The digest depends on how the characters become bytes, so text beyond ASCII pins down the
    // encoding.
    EXPECT_EQ(StringMD5Hex(QStringLiteral("Grüße – 5 €")), QStringLiteral("cd30448f3a53a0508b4f79de2abbb6ab"));
    // Digests of strings are in lower case and those of files in upper case, hence toUpper. The
    // text is plain ASCII, so its encoding plays no part.
    EXPECT_EQ(FileMD5Hex(a), StringMD5Hex(QStringLiteral("gleich")).toUpper());
    EXPECT_THROW(FileMD5Hex(path(QStringLiteral("fehlt"))), EZeError);
}

TEST(FilesHtml, HtmlToText)
{
    const QString page = QStringLiteral(
        "<html><HEAD><title>Titel</title></head>\n"
        "<body>\n<script type=\"x\">var a = 1;</script>\n"
        "<p>Erste Zeile</p>\n   \n\n<b>Zweite</b> Zeile\n</body></html>");
    // Head and script vanish with their contents, other tags turn into a space and blank lines
    // collapse. "<b>Zweite</b> Zeile" thus becomes " Zweite  Zeile", with two spaces where the
    // closing tag met the existing one.
    EXPECT_EQ(HtmlToText(page, false), QStringLiteral(" Erste Zeile \n Zweite  Zeile\n"));
    // The flag turns on entity replacement. Names match in any case and give lower-case letters,
    // &amp; stays as written, and <br> becomes a space.
    EXPECT_EQ(HtmlToText(QStringLiteral("&Auml;rger &uuml;ber<br>&SZLIG;&nbsp;&amp;"), true),
              QStringLiteral("ärger über ß &amp;"));
    // An element that is never closed is removed to the end.
    EXPECT_EQ(RemoveHtmlElement(QStringLiteral("a<script>b"), QStringLiteral("SCRIPT")), QStringLiteral("a"));
    // A stray closing tag before the element does not stop the removal.
    EXPECT_EQ(RemoveHtmlElement(QStringLiteral("</b>x<b>y</b>z<b>w</b>"), QStringLiteral("b")),
              QStringLiteral("</b>xz"));
}

TEST_F(FilesContents, WriteTiffTextTagOnFirstPageKeepsTheRest)
{
    const QString fileName = path(QStringLiteral("scan.tif"));
    test::writeTwoPageTiff(fileName);
    // The second call rewrites a file that already carries the first text; the check of tag 40001
    // further down shows that the first text survives it.
    WriteTiffTextTag(fileName, QStringLiteral("Erkannter Text mit Ä"), 1);
    WriteTiffTextTag(fileName, QStringLiteral("Zweiter Wert"), 2);

    const QDir dir(m_dir.path());
    // Hidden files are included, so a leftover under a dotted name would be counted too.
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden).size(), 1) << "a temporary copy was left behind";
    TIFF* tiff = TIFFOpen(QFile::encodeName(fileName).constData(), "r");
    ASSERT_NE(tiff, nullptr);
    EXPECT_EQ(TIFFNumberOfDirectories(tiff), 2);
    // The tags are unknown to a plain reader, which still keeps their values.
    const TIFFField* field = TIFFFieldWithTag(tiff, 40001);
    ASSERT_NE(field, nullptr);
    char* value = nullptr;
    uint32_t count = 0;
    // libtiff passes the count before the value for some fields and the value alone for others.
    // The pointers handed over must fit that form, because the variable arguments are not checked.
    if (TIFFFieldPassCount(field))
        ASSERT_EQ(TIFFGetField(tiff, 40001, &count, &value), 1);
    else
        ASSERT_EQ(TIFFGetField(tiff, 40001, &value), 1);
    // value points into memory of libtiff that belongs to the current page, so it is compared
    // before TIFFSetDirectory moves on.
    EXPECT_EQ(QByteArray(value), toAnsi(QStringLiteral("Erkannter Text mit Ä")));
    unsigned char pixels[8] = {};
    ASSERT_EQ(TIFFReadEncodedStrip(tiff, 0, pixels, sizeof pixels), 8);
    EXPECT_EQ(pixels[7], 7);
    // Directories count from 0, so 1 is the second page. Its description and pixels must have come
    // through both rewrites.
    ASSERT_EQ(TIFFSetDirectory(tiff, 1), 1);
    char* description = nullptr;
    ASSERT_EQ(TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &description), 1);
    EXPECT_STREQ(description, "Seite zwei");
    ASSERT_EQ(TIFFReadEncodedStrip(tiff, 0, pixels, sizeof pixels), 8);
    EXPECT_EQ(pixels[0], 100);
    TIFFClose(tiff);

    const QString broken = write(QStringLiteral("kaputt.tif"), "kein TIFF");
    EXPECT_THROW(WriteTiffTextTag(broken, QStringLiteral("x"), 1), EZeError);
    // The refused file is read back to show that it was not touched before the error.
    QFile brokenFile(broken);
    ASSERT_TRUE(brokenFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(brokenFile.readAll(), QByteArray("kein TIFF"));
    EXPECT_THROW(WriteTiffTextTag(path(QStringLiteral("fehlt.tif")), QStringLiteral("x"), 1), EZeError);
}

TEST(FilesDde, ClosedConversationLeavesResultsAlone)
{
    TMyDdeClient client;
    // The link cannot be opened, and everything after works on the client in that closed state:
    // both macros, the empty one included, return false, and handle, result and error code stay 0.
    EXPECT_FALSE(client.OpenLink(QStringLiteral("WinWord"), QStringLiteral("System")));
    EXPECT_EQ(client.Conv(), 0u);
    EXPECT_FALSE(client.OldExecuteMacro("[FileOpen]"));
    EXPECT_FALSE(client.OldExecuteMacro(QByteArray()));
    EXPECT_EQ(client.DdeResult(), 0u);
    EXPECT_EQ(client.LastDdeError(), 0);
}

}  // namespace
}  // namespace zv
