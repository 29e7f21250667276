#pragma once

// The PDF report of a list of documents: an A4 document with a header (the owner company and an
// optional logo) and a footer (program version with a link to the maker's site, page number) on
// every page, and per document an optional headline, its chosen index fields as caption and
// value lines, and optionally a preview image, its versions, its tasks and its protocol. Lines are
// accounted in whole millimetres upwards from the bottom edge of the page; they are converted to
// the painter's coordinates only when drawn. The finished document is printed or saved.
//
// Thread rule: main thread only (thumbnails read the run's configuration).

#include <functional>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include "foundation/res_text.h"

class QPainter;
class QPdfWriter;
class QPrinter;

namespace zv {

class TArchiveDB;
class TCachedDocument;
class TCachedDocuments;
class TCustomZeDatabase;

ZV_RESTEXT(rsReportFooterProgram, "Zevara Ixa %d.%d");
ZV_RESTEXT(rsReportFooterPage, "%s %d");
ZV_RESTEXT(rsReportPage, "Seite");
ZV_RESTEXT(rsReportVersions, "Dokumentversionen");
ZV_RESTEXT(rsReportVersionLine, "%d: %s");
ZV_RESTEXT(rsReportVersionCreated, "Erstellt am %0:s von %1:s");
ZV_RESTEXT(rsReportTasks, "Aufgaben");
ZV_RESTEXT(rsReportTaskLine, "%s: %s");
ZV_RESTEXT(rsReportProtocol, "Protokoll");
ZV_RESTEXT(rsReportFileError, "Fehler beim Erstellen der Datei \"%s\".");
ZV_RESTEXT(rsReportPrintJob, "Zevara: ");

// One printed field: its name (for the value) and its caption.
struct TReportField {
    QString name;
    QString caption;
};

// What the builder reads of the report dialog's controls.
struct TReportSettings {
    QString headline;
    QList<TReportField> fields;          // the checked fields in list order
    bool printEmptyFields = false;
    bool image = false;
    bool versions = false;
    bool tasks = false;
    bool protocol = false;
    bool jpegImages = false;             // "JPeg" chosen, else "Bitmap"
    QString resolutionText = QStringLiteral("150");
    int imageSizeIndex = 0;              // 0 "Automatisch"
    QString imageSizeText;               // "60x85mm" and the like
    bool previewBorder = false;
    bool rotateThumbnail = false;
    bool newPagePerDoc = true;
    QString logoFile;
    QString fontSizeText = QStringLiteral("10");
    QString leftValuePosText = QStringLiteral("25");
};

struct TReportVersion {
    int docvers = 0;
    QString name, createdate, username, notes;
};
struct TReportTask {
    QString starttime, caption;
};
struct TReportProtocolEntry {
    QString createdate, username, ixavers, protocol, prtcltype;
};

// Where the versions, tasks and protocol of a document come from.
struct TReportSections {
    std::function<QList<TReportVersion>(int docID)> versions;
    std::function<QList<TReportTask>(int docID)> tasks;
    std::function<QList<TReportProtocolEntry>(int docID)> protocol;
};

// The sections over the archive (versions, protocol newest first) and the application database's
// "scheduler" table (rows whose "fkguid" is the document's GUID). A null database gives none.
TReportSections ReportSectionsOf(TArchiveDB* archive, TCustomZeDatabase* applDatabase);

// The number a text of digits stands for, `fallback` when it is none.
int ReportNumber(const QString& text, int fallback);

class TReportBuilder {
public:
    TReportBuilder(const TReportSettings& settings, const TReportSections& sections);
    ~TReportBuilder();
    TReportBuilder(const TReportBuilder&) = delete;
    TReportBuilder& operator=(const TReportBuilder&) = delete;

    // Builds the report of the documents in list order. After each document `afterDocument` is
    // called; when it answers true the build stops and false is returned (nothing is kept).
    bool Build(const TCachedDocuments& documents, const std::function<bool()>& afterDocument = {});

    // The finished PDF: the link over each footer's program line (when the maker's web address
    // is set) and the program's document information. Empty before a finished build.
    const QByteArray& Pdf() const { return m_pdf; }
    int PageCount() const { return m_pageCount; }

    // Saves the PDF; on failure asks "Fehler beim Erstellen der Datei ..." with OK and Retry
    // (Retry the default and saving again). True when saved, false when the user gave up.
    bool SaveWithRetry(const QString& fileName) const;

    // Prints pages `fromPage`..`toPage` (1-based; 0 for both: all) `copies` times (at least once)
    // on the printer, unscaled, under the job title given. False when the printer cannot start.
    bool Print(QPrinter& printer, const QString& jobTitle, int fromPage, int toPage, int copies) const;

private:
    // The helpers of one build, named after the steps they do.
    void NewReportPage(bool first);
    int LinesLeftOnPage() const;
    void AdvanceLines(int count);
    void DrawTextBlock(int x, int size, const QString& text, int linesNeeded);
    void DrawWrappedTextPaged(double x, double width, const QString& text);
    void DrawFieldLine(const QString& caption, const QString& value);
    void DrawDocument(const TCachedDocument& document, bool first);
    void DrawImage(const TCachedDocument& document);
    bool LoadImage(const QString& fileName, int widthMm, int heightMm, QImage& image, bool& rotate);

    void SetTextSize(int size);
    double TextWidth(const QString& text) const;
    QStringList WrappedLines(const QString& text, double width) const;
    void DrawText(double x, double y, const QString& text);
    void DrawWrappedLines(double x, double y, const QStringList& lines);
    void DrawLine(double x1, double y1, double x2, double y2);
    double Dev(double mm) const;
    double DevY(double mmFromBottom) const;
    void Finish(const QByteArray& raw);

    TReportSettings m_settings;
    TReportSections m_sections;
    QPdfWriter* m_writer = nullptr;
    QPainter* m_painter = nullptr;
    QImage m_logo;
    int m_y = 0;
    int m_valueX = 40;
    int m_valueWidth = 155;
    int m_fontSize = 10;
    int m_resolution = 150;
    int m_textSize = 10;
    double m_lineWidth = 0.4;
    bool m_notes = false;
    QByteArray m_pdf;
    int m_pageCount = 0;
};

}  // namespace zv
