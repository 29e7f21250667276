/*
 * Tests copying, compressing and merging of PDF pages on files whose page widths serve as
 * identities, so order and origin can be read off the result. The tests look as closely at failure
 * as at success: a target must end up either complete or exactly as it was, without work files
 * beside it. Extracting and compressing report failure by returning false, while merging raises
 * EZeError. Files are changed in place, so several tests compare bytes from before and after.
 */
#include "capture/pdf/pdf_page_operations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "capture/pdf/pdf_api.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "tests/capture/pdf_test_files.h"
#include "tests/capture/text_support.h"
#include "tests/foundation/ini_test_util.h"
#include "tests/scanning/pdf_pages.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

// Sources use widths from 201 and existing targets 301 or 999, so a list of widths tells which
// file a page came from.
class PdfPageOperationsTest : public test::TextTest {
protected:
    // A PDF below the test's folder whose pages have these widths (points), each with a line of
    // text: "Seite <width>", repeated.
    QString sizedPdf(const QString& name, const QList<int>& widths, int repeat = 1)
    {
        std::vector<test::PdfTestPage> pages;
        // Repeating the line makes the page content long enough for compression to show in the
        // file size.
        for (const int width : widths)
            pages.push_back({{}, QStringLiteral("Seite %1").arg(width).repeated(repeat), 0, QSizeF(width, 100)});
        const QString fileName = path(name);
        // The name may contain a folder, as in "ziel/ziel.pdf", which has to exist before the file
        // is written.
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        test::writeTestPdf(fileName, pages);
        return fileName;
    }

    static QByteArray bytesOf(const QString& fileName)
    {
        QByteArray bytes;
        ReadFileToAnsiString(fileName, bytes);
        return bytes;
    }
};

// Pages are copied in the order listed, behind an existing target's pages or into a new file
// that holds nothing else; a list naming a page the source lacks writes nothing.
TEST_F(PdfPageOperationsTest, ExtractPdfPagesCopiesTheListedPages)
{
    const QString source = sizedPdf(QStringLiteral("quelle.pdf"), {201, 202, 203, 204});
    const struct {
        // Blanks around entries are accepted and "1-1" is a single page, so " 4 , 1-1 ,2" copies
        // 204, 201, 202. Refused are an empty list, an empty entry, page 0, a range running
        // backwards and words. "2-5" fails as a whole with four pages; 2 to 4 are not copied.
        const char* ranges;
        bool existingTarget;  // a target of two pages (301, 302) is there before
        bool saved;
        QList<int> widths;    // of the target afterwards; empty: no target
    } cases[] = {
        {"1-2,4", false, true, {201, 202, 204}},
        {"3", false, true, {203}},
        {" 4 , 1-1 ,2", false, true, {204, 201, 202}},
        {"1-2,4", true, true, {301, 302, 201, 202, 204}},
        {"", false, false, {}},
        {"0", false, false, {}},
        {"5", false, false, {}},
        {"3-2", false, false, {}},
        {"1,,2", false, false, {}},
        {"zwei", true, false, {301, 302}},
        {"2-5", true, false, {301, 302}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A target for each case, because pages are appended to a target that already exists.
        const QString target = path(QStringLiteral("ziel%1.pdf").arg(++n));
        // Only the bare name is passed on, since the helper puts the test's folder in front
        // itself.
        if (c.existingTarget)
            sizedPdf(QFileInfo(target).fileName(), {301, 302});
        EXPECT_EQ(ExtractPdfPages(source, target, QString::fromLatin1(c.ranges)), c.saved) << c.ranges;
        EXPECT_EQ(test::pdfPageWidths(target), c.widths) << c.ranges;
        // A width list can be empty without the file being absent, so its absence is checked
        // separately.
        if (!c.existingTarget && !c.saved) {
            EXPECT_FALSE(QFileInfo::exists(target)) << c.ranges;
        }
    }
    EXPECT_EQ(test::pdfPageWidths(source), (QList<int>{201, 202, 203, 204}));
    // The first case wrote this file from "1-2,4"; the text has to travel with the pages.
    EXPECT_EQ(test::pdfPageTexts(path(QStringLiteral("ziel1.pdf"))),
              (QStringList{QStringLiteral("Seite 201"), QStringLiteral("Seite 202"), QStringLiteral("Seite 204")}));
    EXPECT_TRUE(workLeftovers().isEmpty()) << workLeftovers().join(u' ').toStdString();
}

// Missing and damaged files give false and no exception, and no target is started for them.
TEST_F(PdfPageOperationsTest, ExtractPdfPagesFailsQuietly)
{
    const QString source = sizedPdf(QStringLiteral("quelle.pdf"), {201, 202});
    const QString damaged = makeFile(QStringLiteral("kaputt.pdf"), "%PDF-1.4\nkein PDF");
    EXPECT_FALSE(ExtractPdfPages(path(QStringLiteral("fehlt.pdf")), path(QStringLiteral("a.pdf")), QStringLiteral("1")));
    EXPECT_FALSE(ExtractPdfPages(damaged, path(QStringLiteral("b.pdf")), QStringLiteral("1")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("b.pdf"))));
    // A damaged target is not replaced by the copied pages alone.
    const QByteArray before = bytesOf(damaged);
    EXPECT_FALSE(ExtractPdfPages(source, damaged, QStringLiteral("1")));
    EXPECT_EQ(bytesOf(damaged), before);
}

// A file changed in place keeps its write protection; when it cannot be written it stays as it was.
TEST_F(PdfPageOperationsTest, ChangesInPlaceKeepReadOnlyAndFailWhole)
{
    const QString source = sizedPdf(QStringLiteral("quelle.pdf"), {201, 202});
    const QString target = sizedPdf(QStringLiteral("ziel/ziel.pdf"), {301});
    // The pages must be added in spite of the write protection, and the protection must be there
    // again afterwards.
    SetFileReadOnly(target, true, false);
    EXPECT_TRUE(ExtractPdfPages(source, target, QStringLiteral("2")));
    EXPECT_EQ(test::pdfPageWidths(target), (QList<int>{301, 202}));
    EXPECT_TRUE(IsFileReadOnly(target));

    const QString folder = QFileInfo(target).absolutePath();
    const QByteArray before = bytesOf(target);
    // Without write permission on the folder no file can be created or replaced in it, which makes
    // all three operations fail.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    test::runWithFilePermissions([&] {
        EXPECT_FALSE(ExtractPdfPages(source, target, QStringLiteral("1")));
        EXPECT_FALSE(CompressPdfContent(target));
        EXPECT_THROW(MergePdfFiles(target, {source}), EZeError);
    });
    // Given back before the checks, so that the folder can be changed and cleaned up again.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(bytesOf(target), before);
    EXPECT_TRUE(IsFileReadOnly(target));
    // Hidden files are listed too, so a work file left by one of the failed calls would be
    // noticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ziel.pdf")});
}

TEST_F(PdfPageOperationsTest, CompressPdfContentCompressesThePageContent)
{
    const QString file = sizedPdf(QStringLiteral("gross.pdf"), {201, 202}, 100);
    // The content is stored uncompressed first; otherwise there might be nothing left to gain and
    // the size comparison would mean nothing.
    test::uncompressPdf(file);
    const QList<QByteArray> contents = test::pdfPageContents(file);
    const qint64 before = QFileInfo(file).size();
    SetFileReadOnly(file, true, false);

    ASSERT_TRUE(CompressPdfContent(file));
    EXPECT_LT(QFileInfo(file).size(), before);
    EXPECT_TRUE(IsFileReadOnly(file));
    // The page content has to read the same as before; only its storage may change.
    EXPECT_EQ(test::pdfPageContents(file), contents);
    QPDF pdf;
    // Opens the file with qpdf directly, since the filter of a stream is not visible in its
    // decoded content. /FlateDecode is the PDF name for zlib compression.
    pdf.processFile(QFile::encodeName(file).constData());
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        for (QPDFObjectHandle& stream : page.getPageContents())
            EXPECT_EQ(stream.getDict().getKey("/Filter").unparse(), "/FlateDecode");
    }
    EXPECT_FALSE(CompressPdfContent(path(QStringLiteral("fehlt.pdf"))));
}

TEST_F(PdfPageOperationsTest, MergePdfFilesJoinsTheSourcesInOrder)
{
    const QString first = sizedPdf(QStringLiteral("a.pdf"), {201, 202});
    test::addToPdf(first, {}, {}, {{QStringLiteral("Title"), QStringLiteral("Erste")}});
    const QString second = sizedPdf(QStringLiteral("b.pdf"), {203});
    const QString third = sizedPdf(QStringLiteral("c.pdf"), {204, 205});
    // The target exists with a page of its own. Merging replaces it, so 999 must not turn up,
    // whereas extracting would append to it.
    const QString target = sizedPdf(QStringLiteral("alt.pdf"), {999});

    MergePdfFiles(target, {first, second, third});
    EXPECT_EQ(test::pdfPageWidths(target), (QList<int>{201, 202, 203, 204, 205}));
    // The information entries come from the first source, here the title "Erste".
    EXPECT_EQ(PdfApi::GetDocumentProperty(target, QStringLiteral("title")), QStringLiteral("Erste"));

    // The merged file is of the highest version among its sources, also when that is not the first.
    {
        const QString newer = sizedPdf(QStringLiteral("neu.pdf"), {206});
        QByteArray bytes = bytesOf(newer);
        ASSERT_TRUE(bytes.startsWith("%PDF-1."));
        // Exactly eight characters are exchanged for eight, so the byte offsets in the file's
        // cross-reference table stay right. The check before it makes sure that the header has
        // this form.
        bytes.replace(0, 8, "%PDF-1.7");
        QFile file(newer);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out the buffered bytes before the file is read by the merge.
        file.close();
        const QString joined = path(QStringLiteral("beide.pdf"));
        MergePdfFiles(joined, {first, newer});
        EXPECT_EQ(PdfApi::GetDocumentProperty(joined, QStringLiteral("version")), QStringLiteral("1.7"));
        // A part extracted into a new file takes over the version of its source as well.
        ASSERT_TRUE(ExtractPdfPages(newer, path(QStringLiteral("teil.pdf")), QStringLiteral("1")));
        EXPECT_EQ(PdfApi::GetDocumentProperty(path(QStringLiteral("teil.pdf")), QStringLiteral("version")),
                  QStringLiteral("1.7"));
    }

    // The target among the sources.
    MergePdfFiles(second, {third, second});
    // The target's own page 203 survives as the last one, so it must have been read before the
    // file was replaced.
    EXPECT_EQ(test::pdfPageWidths(second), (QList<int>{204, 205, 203}));

    // A source that does not arrive leaves the old target.
    const QByteArray before = bytesOf(target);
    // The message names the target that could not be saved, not the source that is missing. The
    // first source is fine, yet nothing of it may reach the target.
    EXPECT_EQ(test::errorOf([&] { MergePdfFiles(target, {first, path(QStringLiteral("fehlt.pdf"))}); }),
              QStringLiteral("Fehler beim Speichern in \"%1\".").arg(target));
    EXPECT_EQ(bytesOf(target), before);
    const QString damaged = makeFile(QStringLiteral("kaputt.pdf"), "%PDF-1.4\nkein PDF");
    EXPECT_THROW(MergePdfFiles(target, {damaged}), EZeError);
    EXPECT_EQ(bytesOf(target), before);
}

}  // namespace
}  // namespace zv
