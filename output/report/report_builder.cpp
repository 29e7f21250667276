/*
 * Draws documents as an A4 report and keeps the result as PDF bytes that can be saved or printed.
 * Build sets up a PDF writer and painter, runs the documents through DrawDocument and hands the
 * raw PDF to Finish, which adds footer links and creator data. Layout positions are millimetres
 * from the bottom edge; m_y is the running position that drawing lowers and NewReportPage resets.
 * Painter and writer are reachable only while Build runs, whereas SaveWithRetry and Print use the
 * bytes a completed Build left. Versions, protocol and tasks arrive through callbacks.
 */
#include "output/report/report_builder.h"

#include <cfenv>
#include <cmath>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QScopeGuard>

#include <podofo/podofo.h>
#include <poppler-qt6.h>

#include "archive/archive_db.h"
#include "archive/cached_documents.h"
#include "archive/contact_owner_data.h"
#include "database/custom_ze_database.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_kinds.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/version.h"
#include "forms/file_thumbnails.h"
#include "scanning/frames/pdf_document_info.h"
#include "scanning/pages/image_io.h"
#include "scanning/ocr/ocr_pdf_text_layer.h"

namespace zv {

namespace {

// Page geometry in millimetres. The left and right margins are both 15 mm; kBottom is the lowest
// baseline for content and keeps it above the footer rule drawn at 20 mm.
constexpr double kPageWidth = 210;
constexpr double kPageHeight = 297;
constexpr int kLeft = 15;
constexpr int kRight = 195;
constexpr int kBottom = 22;
// The resolution of the painter's coordinates on the PDF page.
constexpr int kDeviceDpi = 1200;

// Halves to even, as the line accounting asks.
int roundHalfEven(double value)
{
    // nearbyint follows the current floating-point rounding mode, so that mode is set for the call
    // and put back afterwards. 2.5 becomes 2 and 3.5 becomes 4.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    return int(rounded);
}

QString reportFontFamily()
{
    // The static makes the font file load once per process. If it cannot be loaded, the family
    // name alone is used and Qt picks the font.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QStringLiteral("DejaVu Sans") : families.first();
    }();
    return family;
}

// Copies the rows out of the archive's own query object, so the result no longer depends on that
// query. An inactive query gives an empty list, and a result without a notes column gives empty
// notes.
QList<TReportVersion> versionsOf(TArchiveDB* archive, int docID)
{
    QList<TReportVersion> rows;
    TFDQuery& query = archive->QueryDocVers();
    archive->SelectDocVersions(docID, &query);
    if (!query.Active())
        return rows;
    for (query.First(); !query.Eof(); query.Next()) {
        TField* notes = query.FindField(QStringLiteral("notes"));
        rows.append({query.FieldByName(QStringLiteral("docvers")).AsInteger(),
                     query.FieldByName(QStringLiteral("name")).AsString(),
                     query.FieldByName(QStringLiteral("createdate")).AsString(),
                     query.FieldByName(QStringLiteral("username")).AsString(), notes ? notes->AsString() : QString()});
    }
    return rows;
}

QList<TReportProtocolEntry> protocolOf(TArchiveDB* archive, int docID)
{
    QList<TReportProtocolEntry> rows;
    archive->SelectProtocol(docID);
    TFDQuery& query = archive->QueryHistory();
    for (query.First(); !query.Eof(); query.Next())
        rows.append({query.FieldByName(QStringLiteral("createdate")).AsString(),
                     query.FieldByName(QStringLiteral("username")).AsString(),
                     query.FieldByName(QStringLiteral("ixavers")).AsString(),
                     query.FieldByName(QStringLiteral("protocol")).AsString(),
                     query.FieldByName(QStringLiteral("prtcltype")).AsString()});
    return rows;
}

// The scheduler rows refer to a document by GUID, so the document number is first converted to an
// upper-case GUID in braces and the database object formats the search condition for it. The rows
// come in the order the database returns them, as the statement has no sorting.
QList<TReportTask> tasksOf(TCustomZeDatabase* applDatabase, int docID)
{
    QList<TReportTask> rows;
    const QString condition = applDatabase->FormatGuidSearchStr(
        QStringLiteral("fkguid"), DocIDToGuid(docID).toString(QUuid::WithBraces).toUpper());
    auto query = applDatabase->CreateFDQuery();
    query->Open(SafeFormat(QStringLiteral("SELECT * FROM %s WHERE %s"), {QStringLiteral("scheduler"), condition}));
    for (query->First(); !query->Eof(); query->Next())
        rows.append({query->FieldByName(QStringLiteral("starttime")).AsString(),
                     query->FieldByName(QStringLiteral("caption")).AsString()});
    return rows;
}

}  // namespace

// The callbacks hold the plain pointers, so both databases must outlive the returned sections and
// any builder that uses them. A null database leaves its callbacks empty; DrawDocument tests for
// that and leaves out the section.
TReportSections ReportSectionsOf(TArchiveDB* archive, TCustomZeDatabase* applDatabase)
{
    TReportSections sections;
    if (archive) {
        sections.versions = [archive](int docID) { return versionsOf(archive, docID); };
        sections.protocol = [archive](int docID) { return protocolOf(archive, docID); };
    }
    if (applDatabase)
        sections.tasks = [applDatabase](int docID) { return tasksOf(applDatabase, docID); };
    return sections;
}

// The whole trimmed text must be an integer: " 12 " gives 12, while "12 mm" and an empty text give
// the fallback. Negative numbers and zero pass, so callers that cannot use them check for
// themselves.
int ReportNumber(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

TReportBuilder::TReportBuilder(const TReportSettings& settings, const TReportSections& sections)
    : m_settings(settings), m_sections(sections)
{
}

TReportBuilder::~TReportBuilder() = default;

// Converts millimetres to painter units: 25.4 mm are 1200 units.
double TReportBuilder::Dev(double mm) const
{
    return mm * kDeviceDpi / 25.4;
}

// The layout counts upwards from the bottom edge, the painter downwards from the top. A position
// of 22 mm thus becomes Dev(275), about 12992 units.
double TReportBuilder::DevY(double mmFromBottom) const
{
    return Dev(kPageHeight - mmFromBottom);
}

// Changes the painter's font and m_textSize together. The line steps in DrawWrappedLines and
// AdvanceLines come from m_textSize, so a font set directly on the painter would no longer match
// them.
void TReportBuilder::SetTextSize(int size)
{
    m_textSize = size;
    QFont font(reportFontFamily());
    font.setPointSizeF(size);
    m_painter->setFont(font);
}

// Measures against the PDF writer, whose units are 1200 per inch, and converts back to
// millimetres. It depends on the painter's current font, so SetTextSize has to come before any
// wrapping.
double TReportBuilder::TextWidth(const QString& text) const
{
    return QFontMetricsF(m_painter->font(), m_writer).horizontalAdvance(text) * 25.4 / kDeviceDpi;
}

// Fills each line with words until the next one would exceed the width. An empty text gives no
// lines, but an empty paragraph inside a text gives an empty line. Callers test for fewer than two
// lines, which covers both empty and single-line texts.
QStringList TReportBuilder::WrappedLines(const QString& text, double width) const
{
    QStringList lines;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (normalized.isEmpty())
        return lines;
    for (const QString& paragraph : normalized.split(u'\n')) {
        QString line;
        for (const QString& word : paragraph.split(u' ')) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (TextWidth(candidate) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines.append(line);
            // A word wider than the width is broken where it reaches the width.
            QString rest = word;
            while (TextWidth(rest) > width && rest.size() > 1) {
                // At least one character is taken per round, even when it is wider than the
                // column, so the loop ends. The remainder becomes the start of the current line
                // and following words may join it.
                int count = 1;
                while (count < rest.size() && TextWidth(rest.left(count + 1)) <= width)
                    ++count;
                lines.append(rest.left(count));
                rest = rest.mid(count);
            }
            line = rest;
        }
        lines.append(line);
    }
    return lines;
}

void TReportBuilder::DrawText(double x, double y, const QString& text)
{
    m_painter->drawText(QPointF(Dev(x), DevY(y)), text);
}

void TReportBuilder::DrawWrappedLines(double x, double y, const QStringList& lines)
{
    // The line step in millimetres is half the point size: 10 point text moves down 5 mm per line.
    // AdvanceLines uses the same factor.
    const double lineHeight = m_textSize / 2.0;
    for (int i = 0; i < lines.size(); ++i)
        DrawText(x, y - i * lineHeight, lines[i]);
}

void TReportBuilder::DrawLine(double x1, double y1, double x2, double y2)
{
    QPen pen(Qt::black);
    pen.setWidthF(Dev(m_lineWidth));
    m_painter->setPen(pen);
    m_painter->drawLine(QPointF(Dev(x1), DevY(y1)), QPointF(Dev(x2), DevY(y2)));
}

// Draws logo, sender, rules and footer, and leaves m_y at the first content line. The caller's
// text size is saved and restored, since a page can start in the middle of a wrapped text. For the
// first page newPage must not be called: the painter has already opened it, and a blank page would
// come first.
void TReportBuilder::NewReportPage(bool first)
{
    const int textSize = m_textSize;
    if (!first)
        m_writer->newPage();
    ++m_pageCount;
    if (!m_settings.logoFile.isEmpty() && QFileInfo(m_settings.logoFile).isFile()) {
        // The logo is read once, on the first page, and reused on the later ones until Build
        // clears it.
        if (first)
            m_logo = QImage(m_settings.logoFile);
        if (!m_logo.isNull()) {
            // Fitted into the box 40 by 20 mm, aligned left and top.
            const QSizeF box(Dev(40), Dev(20));
            const QSizeF size = QSizeF(m_logo.size()).scaled(box, Qt::KeepAspectRatio);
            m_painter->drawImage(QRectF(QPointF(Dev(kPageWidth - 55), Dev(13)), size), m_logo);
        }
    }
    const TContactOwnerData owner = ContactOwnerData();
    m_painter->setPen(Qt::black);
    SetTextSize(14);
    DrawText(kLeft, kPageHeight - 18, owner.Firm);
    SetTextSize(10);
    DrawText(kLeft, kPageHeight - 26, owner.Street);
    DrawText(kLeft, kPageHeight - 30, owner.PostCode + u' ' + owner.City);
    // The rule lies at 262 mm and the first content line at 252 mm. DrawImage computes the same
    // value as kFirstLineOfPage, so the two must change together.
    m_y = int(kPageHeight - 35);
    DrawLine(kLeft, m_y, kRight, m_y);
    m_y -= 10;
    SetTextSize(8);
    m_painter->setPen(QColor(0, 0, 255));
    // Finish places the link rectangle over this line by fixed coordinates; moving the text means
    // moving that rectangle too.
    DrawText(kLeft, 15, SafeFormat(LoadResString(rsReportFooterProgram), {kVersionMajor, kVersionMinor}));
    m_painter->setPen(Qt::black);
    DrawText(180, 15, SafeFormat(LoadResString(rsReportFooterPage), {LoadResString(rsReportPage), m_pageCount}));
    DrawLine(kLeft, 20, kRight, 20);
    SetTextSize(textSize);
}

int TReportBuilder::LinesLeftOnPage() const
{
    // The line at m_y itself still counts, hence the added 1. With m_y at 252 and font size 10 the
    // line height is 5, and 230 / 5 + 1 gives 47 lines. Once m_y is below kBottom the result is
    // zero or negative.
    const int lineHeight = std::max(m_fontSize / 2, 1);
    return int(std::floor(double(m_y - kBottom) / lineHeight)) + 1;
}

void TReportBuilder::AdvanceLines(int count)
{
    // The total is rounded rather than the single line, which keeps m_y whole: at size 9 one line
    // moves it by 4 (from 4.5), three lines by 14 (from 13.5).
    m_y -= roundHalfEven(count * m_textSize / 2.0);
}

// linesNeeded reserves room below the first line, so that a heading is not left alone at the foot
// of a page. At size 11 with 2 lines, 2 * 5 = 10 mm are reserved and a new page starts when m_y is
// under 32. With 0 it starts only when m_y is already under kBottom.
void TReportBuilder::DrawTextBlock(int x, int size, const QString& text, int linesNeeded)
{
    SetTextSize(size);
    if (m_y - linesNeeded * (size / 2) < kBottom)
        NewReportPage(false);
    const double width = kPageWidth - x - 15;
    if (WrappedLines(text, width).size() < 2) {
        DrawText(x, m_y, text);
        AdvanceLines(1);
    } else {
        DrawWrappedTextPaged(x, width, text);
    }
}

// Draws wrapped text over as many pages as it takes. With 60 lines and room for 47, the first 47
// are drawn, NewReportPage resets m_y, and the other 13 follow on the next page. An empty text
// still uses up one line.
void TReportBuilder::DrawWrappedTextPaged(double x, double width, const QString& text)
{
    const QStringList lines = WrappedLines(text, width);
    int n = LinesLeftOnPage();
    if (n >= lines.size()) {
        DrawWrappedLines(x, m_y, lines);
        AdvanceLines(std::max<int>(lines.size(), 1));
        return;
    }
    int next = 0;
    while (next < lines.size()) {
        // A page with no line left still takes one, so that the text moves on.
        const int take = std::max(1, std::min<int>(n, lines.size() - next));
        const QString piece = lines.mid(next, take).join(QStringLiteral("\r\n"));
        next += take;
        // Trimming drops blank lines at either end of the piece, so it is wrapped again and m_y
        // advances by the lines really drawn, not by those taken.
        const QStringList pieceLines = WrappedLines(piece.trimmed(), width);
        DrawWrappedLines(x, m_y, pieceLines);
        if (next >= lines.size()) {
            AdvanceLines(pieceLines.size());
        } else {
            NewReportPage(false);
            n = LinesLeftOnPage();
        }
    }
}

// Chooses between three layouts. A caption narrower than the caption column (25 mm by default)
// stands beside its value; a longer one shares a single line with the value across the page if
// both fit; otherwise the caption gets its own line and the value follows in the value column.
void TReportBuilder::DrawFieldLine(const QString& caption, const QString& value)
{
    if (m_y < kBottom)
        NewReportPage(false);
    SetTextSize(m_fontSize);
    if (TextWidth(caption + QStringLiteral(": ")) < m_valueX - kLeft) {
        DrawText(kLeft, m_y, caption + u':');
        if (WrappedLines(value, m_valueWidth).size() < 2) {
            DrawText(m_valueX, m_y, value);
            AdvanceLines(1);
        } else {
            DrawWrappedTextPaged(m_valueX, m_valueWidth, value);
        }
        return;
    }
    const QString joined = caption + QStringLiteral(": ") + value;
    if (WrappedLines(joined, kPageWidth - 30).size() < 2) {
        DrawText(kLeft, m_y, joined);
        AdvanceLines(1);
    } else {
        DrawText(kLeft, m_y, caption);
        AdvanceLines(1);
        DrawWrappedTextPaged(m_valueX, m_valueWidth, value);
    }
}

// Tries the decoded picture first, then the first page of a PDF, then a thumbnail. Only the
// thumbnail path can set rotate. False means there is nothing to draw, and DrawImage then leaves
// the page as it was.
bool TReportBuilder::LoadImage(const QString& fileName, int widthMm, int heightMm, QImage& image, bool& rotate)
{
    rotate = false;
    if (!QFileInfo(fileName).isFile())
        return false;
    const QString ext = QFileInfo(fileName).suffix().toLower();
    static const QStringList pictureExtensions{QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("gif"),
                                               QStringLiteral("wmf"), QStringLiteral("emf")};
    if (IsJpegFile(fileName) || IsTiffFile(fileName) || pictureExtensions.contains(ext)) {
        // Taken as it is; of a TIFF file its first page.
        if (IsTiffFile(fileName)) {
            QFile file(fileName);
            TImageIO io;
            if (file.open(QIODevice::ReadOnly) && io.Load(file, QStringLiteral("tif"), 0, image))
                return true;
        } else {
            QImageReader reader(fileName);
            image = reader.read();
            if (!image.isNull())
                return true;
        }
        // A picture that cannot be decoded still gets the file's thumbnail.
        image = QImage();
    }
    QImage made;
    if (IsPdfFile(fileName)) {
        std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(fileName);
        if (!pdf || pdf->isLocked() || pdf->numPages() < 1)
            return false;
        std::unique_ptr<Poppler::Page> page = pdf->page(0);
        if (!page)
            return false;
        made = page->renderToImage(m_resolution, m_resolution);
    } else {
        // Converts the target size to pixels at the chosen resolution: 80 mm at 150 dpi give 472
        // pixels.
        const int w = roundHalfEven(widthMm * m_resolution / 25.4);
        const int h = roundHalfEven(heightMm * m_resolution / 25.4);
        if (w <= 0 || h <= 0 || !CreateFileThumbnail(fileName, made, w, h, false))
            return false;
        rotate = m_settings.rotateThumbnail;
    }
    if (made.isNull())
        return false;
    // Only rendered PDF pages and thumbnails get here; pictures decoded above have already
    // returned. Encoding and decoding again gives the image JPEG's compression losses before it is
    // drawn.
    if (m_settings.jpegImages) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!made.save(&buffer, "JPEG"))
            return false;
        made = QImage::fromData(bytes, "JPEG");
    }
    image = made;
    return !image.isNull();
}

void TReportBuilder::DrawImage(const TCachedDocument& document)
{
    try {
        // The size is that for the page the image lands on; the new page is started only once
        // there is an image to put on it.
        constexpr int kFirstLineOfPage = int(kPageHeight - 35) - 10;
        int width = 0;
        int height = 0;
        bool newPage = false;
        if (m_settings.imageSizeIndex > 0) {
            // Only the width before the "x" is used, and the height follows from the A4 ratio:
            // "80x120" gives 80 by 113 mm.
            width = ReportNumber(m_settings.imageSizeText.section(u'x', 0, 0), 80);
            height = roundHalfEven(width * 297.0 / 210.0);
            newPage = m_y - height < kBottom;
        } else {
            // Fewer than 30 mm above the bottom limit leave no room for a useful preview.
            newPage = m_y - kBottom < 30;
            // The image takes the rest of the page down to 26 mm. On a fresh page that is 252 - 26
            // = 226 mm high and 160 mm wide.
            height = (newPage ? kFirstLineOfPage : m_y) - 26;
            width = roundHalfEven(height * 210.0 / 297.0);
        }
        QImage image;
        bool rotate = false;
        if (!LoadImage(document.FileName, width, height, image, rotate))
            return;
        if (newPage)
            NewReportPage(false);
        // For text m_y is the baseline, but here it is the upper edge of the box, which reaches
        // down by the image height.
        const QRectF box(QPointF(Dev(kLeft), DevY(m_y)), QSizeF(Dev(width), Dev(height)));
        m_painter->save();
        if (rotate) {
            // Turns the image upside down about its own centre: the origin moves there, the
            // painter rotates, and the origin moves back, so the box keeps its place.
            m_painter->translate(box.center());
            m_painter->rotate(180);
            m_painter->translate(-box.center());
        }
        m_painter->drawImage(box, image);
        m_painter->restore();
        if (m_settings.previewBorder) {
            QPen pen(Qt::black);
            pen.setWidthF(Dev(m_lineWidth));
            m_painter->setPen(pen);
            m_painter->setBrush(Qt::NoBrush);
            m_painter->drawRect(box);
        }
        // Leaves half the font size as a gap below the image. After a full-page image at font size
        // 10, m_y is 252 - 226 - 5 = 21, under kBottom, so the next field or text block starts a
        // new page.
        m_y -= height + m_fontSize / 2;
    } catch (...) {
        // The image is left out; the report goes on.
    }
}

void TReportBuilder::DrawDocument(const TCachedDocument& document, bool first)
{
    if (first) {
        NewReportPage(true);
    } else if (m_settings.newPagePerDoc || LinesLeftOnPage() < 3) {
        NewReportPage(false);
    } else {
        m_lineWidth = 0.2;
        DrawLine(kLeft, m_y, 150, m_y);
        m_lineWidth = 0.4;
        AdvanceLines(1);
    }
    m_lineWidth = 0.4;
    if (!m_settings.headline.isEmpty())
        DrawTextBlock(kLeft, m_fontSize + 2, m_settings.headline, 0);
    SetTextSize(m_fontSize);
    for (const TReportField& field : m_settings.fields) {
        // Remembers that the notes field is among the printed fields, even if its value is empty.
        // The version section below prints version notes only in that case.
        if (field.name.compare(QStringLiteral("notes"), Qt::CaseInsensitive) == 0)
            m_notes = true;
        const QString value = document.FieldValue(field.name);
        if (m_settings.printEmptyFields || !value.isEmpty())
            DrawFieldLine(field.caption, value);
    }
    if (m_settings.image)
        DrawImage(document);
    if (m_settings.versions && m_sections.versions) {
        const QList<TReportVersion> versions = m_sections.versions(document.DocID);
        if (!versions.isEmpty()) {
            AdvanceLines(1);
            DrawTextBlock(kLeft, m_fontSize + 1, LoadResString(rsReportVersions), 2);
            for (const TReportVersion& version : versions) {
                const QString number = QString::number(version.docvers);
                DrawTextBlock(kLeft, m_fontSize,
                              SafeFormat(LoadResString(rsReportVersionLine), {version.docvers, version.name}), 1);
                // The number is measured just to find the indent, so that creation data and notes
                // line up behind "3: " or "12: ".
                const int x = kLeft + roundHalfEven(TextWidth(number + QStringLiteral(": ")));
                DrawTextBlock(x, m_fontSize,
                              SafeFormat(LoadResString(rsReportVersionCreated), {version.createdate, version.username}),
                              0);
                if (m_notes && !version.notes.isEmpty())
                    DrawTextBlock(x, m_fontSize, version.notes, 0);
            }
        }
    }
    if (m_settings.tasks && m_sections.tasks) {
        const QList<TReportTask> tasks = m_sections.tasks(document.DocID);
        if (!tasks.isEmpty()) {
            AdvanceLines(1);
            DrawTextBlock(kLeft, m_fontSize + 1, LoadResString(rsReportTasks), 2);
            for (const TReportTask& task : tasks)
                DrawTextBlock(kLeft, m_fontSize, SafeFormat(LoadResString(rsReportTaskLine), {task.starttime, task.caption}),
                              1);
        }
    }
    if (m_settings.protocol && m_sections.protocol) {
        const QList<TReportProtocolEntry> entries = m_sections.protocol(document.DocID);
        if (!entries.isEmpty()) {
            AdvanceLines(1);
            DrawTextBlock(kLeft, m_fontSize + 1, LoadResString(rsReportProtocol), 2);
            for (const TReportProtocolEntry& entry : entries) {
                DrawTextBlock(kLeft, m_fontSize,
                              entry.createdate + QStringLiteral("  ") + entry.username + QStringLiteral(", ") + entry.ixavers,
                              1);
                DrawTextBlock(19, m_fontSize,
                              entry.protocol + QStringLiteral("  (") + entry.prtcltype + u')', 0);
            }
        }
    }
}

// Resets the state of an earlier run, draws the documents and finishes the PDF. A true result from
// afterDocument cancels: Build returns false and m_pdf stays empty, as only Finish fills it.
// Without documents the report is one page with header and footer.
bool TReportBuilder::Build(const TCachedDocuments& documents, const std::function<bool()>& afterDocument)
{
    m_pdf.clear();
    m_pageCount = 0;
    m_notes = false;
    m_logo = QImage();
    const int leftValuePos = ReportNumber(m_settings.leftValuePosText, 25);
    // With the default of 25 the values start at 40 mm and have 155 mm up to the right margin.
    m_valueX = leftValuePos + 15;
    m_valueWidth = kRight - m_valueX;
    // Below 2 the accounting's line height would be 0.
    m_fontSize = std::max(2, ReportNumber(m_settings.fontSizeText, 10));
    m_resolution = ReportNumber(m_settings.resolutionText, 150);
    if (m_resolution <= 0)
        m_resolution = 150;
    m_textSize = m_fontSize;

    QByteArray raw;
    QBuffer buffer(&raw);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kDeviceDpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    m_writer = &writer;
    m_painter = &painter;
    // The guard is declared after writer and painter and so runs before they are destroyed, on
    // cancel and on exceptions too. The members never point to dead objects.
    const auto cleanUp = qScopeGuard([this] {
        m_painter = nullptr;
        m_writer = nullptr;
        m_logo = QImage();
    });
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    SetTextSize(m_fontSize);
    for (int i = 0; i < documents.Count(); ++i) {
        DrawDocument(*documents.Get(i), i == 0);
        if (afterDocument && afterDocument())
            return false;
    }
    if (documents.Count() == 0)
        NewReportPage(true);
    // The writer completes the PDF only when the painter ends, so this must come before Finish
    // reads the raw bytes.
    painter.end();
    Finish(raw);
    return true;
}

// Loads the drawn PDF again to add what the painter did not: a link on every page and the creator
// data. m_pdf is set as the last step, so an exception on the way leaves it empty.
void TReportBuilder::Finish(const QByteArray& raw)
{
    QuietPoDoFo();
    PoDoFo::PdfMemDocument document;
    document.LoadFromBuffer(raw.constData(), long(raw.size()));
    const QString address = GetProductWebAddress();
    if (!address.isEmpty()) {
        // The rectangle of the footer's program line, in points from the bottom left.
        const double pt = 72.0 / 25.4;
        // The footer text has its baseline at 15 mm; the rectangle starts 1 mm lower and is 4 mm
        // high. 15 mm are about 42.5 points.
        const PoDoFo::PdfRect rect(15 * pt, 14 * pt, 32 * pt, 4 * pt);
        for (int p = 0; p < document.GetPageCount(); ++p) {
            PoDoFo::PdfAnnotation* link = document.GetPage(p)->CreateAnnotation(PoDoFo::ePdfAnnotation_Link, rect);
            PoDoFo::PdfAction action(PoDoFo::ePdfAction_URI, &document);
            action.SetURI(PoDoFo::PdfString(address.toUtf8().constData()));
            link->SetAction(action);
            link->SetBorderStyle(0, 0, 0);
        }
    }
    SetPdfCreatorInfo(document, {}, {}, {});
    PoDoFo::PdfRefCountedBuffer out;
    PoDoFo::PdfOutputDevice device(&out);
    document.Write(&device);
    // The length comes from the output device, which counts what was written. QByteArray copies
    // the bytes, so they outlive the local buffer.
    m_pdf = QByteArray(out.GetBuffer(), qsizetype(device.GetLength()));
}

bool TReportBuilder::SaveWithRetry(const QString& fileName) const
{
    // A bound on the attempts: without a user to answer, the default answer Retry would never end.
    constexpr int kMaxAttempts = 20;
    for (int attempt = 1;; ++attempt) {
        // Each attempt uses a new QSaveFile. If opening or writing fails, commit is not reached,
        // and a temporary file is discarded when the object goes away.
        QSaveFile file(fileName);
        // Where no temporary file can be made beside it, an existing file is written in place.
        file.setDirectWriteFallback(true);
        if (file.open(QIODevice::WriteOnly) && file.write(m_pdf) == m_pdf.size() && file.commit())
            return true;
        const int answer =
            MessageDlgText(nullptr, SafeFormat(LoadResString(rsReportFileError), {fileName}), TMsgDlgType::mtError,
                           TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbRetry}, 0, TMsgDlgBtn::mbRetry);
        if (answer != mrRetry)
            return false;
        // The question is still asked after the twentieth failure, but another Retry then ends in
        // a log entry and false.
        if (attempt >= kMaxAttempts) {
            WriteErrorLog(SafeFormat(LoadResString(rsReportFileError), {fileName}));
            return false;
        }
    }
}

bool TReportBuilder::Print(QPrinter& printer, const QString& jobTitle, int fromPage, int toPage, int copies) const
{
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(m_pdf);
    if (!pdf)
        return false;
    // Drawn as vector output, so that text stays sharp at any printer resolution.
    pdf->setRenderBackend(Poppler::Document::QPainterBackend);
    const int pages = pdf->numPages();
    // Both limits at zero or below mean the whole report. Otherwise they are clamped: of five
    // pages, 0 to 3 prints 1 to 3, and 4 to 2 prints page 4 alone. A completed Build has at least
    // one page, which std::clamp relies on here.
    if (fromPage <= 0 && toPage <= 0) {
        fromPage = 1;
        toPage = pages;
    }
    fromPage = std::clamp(fromPage, 1, pages);
    toPage = std::clamp(toPage, fromPage, pages);
    copies = std::max(copies, 1);
    printer.setDocName(jobTitle);
    // The PDF pages contain their own margins, so the printer's origin is put at the paper edge;
    // otherwise the content would be shifted by the printer margins.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int dpi = printer.resolution();
    bool firstPage = true;
    // Copies are drawn as complete runs, pages 1, 2, 3 and then 1, 2, 3 again.
    for (int copy = 0; copy < copies; ++copy) {
        for (int p = fromPage; p <= toPage; ++p) {
            std::unique_ptr<Poppler::Page> page = pdf->page(p - 1);
            if (!page)
                continue;
            // The painter's begin has opened the first sheet, so a new one is requested only
            // before later pages; this avoids a blank sheet at the start or end.
            if (!firstPage)
                printer.newPage();
            firstPage = false;
            // Unscaled: the page is drawn at the printer's own resolution.
            page->renderToPainter(&painter, dpi, dpi);
        }
    }
    return painter.end();
}

}  // namespace zv
