#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zv::test {

// A file embedded in a PDF.
struct PdfAttachment {
    QString name;
    QByteArray data;
    qint64 declaredSize = -1;  // the size its parameters state; -1: the true one
};

// An annotation on the first page. The action is a URI action when uri is set, a launch action
// when launchFile is set.
struct PdfAnnotation {
    const char* subtype = "/Text";
    QString contents;
    QString title;  // T
    QString subject;
    QString uri;
    QString launchFile;
};

// Writes a PDF with one page per text, drawn in DejaVu Serif (whose shaping makes "ff" and "fi"
// ligatures), with the creator and the title.
void writePdf(const QString& fileName, const QStringList& pageTexts, const QString& creator = {},
              const QString& title = {});

// Rewrites the PDF in place with the attachments, the annotations on its first page and the
// document information entries (name without slash, value).
void addToPdf(const QString& fileName, const std::vector<PdfAttachment>& attachments,
              const std::vector<PdfAnnotation>& annotations = {},
              const std::vector<std::pair<QString, QString>>& information = {});

// Rewrites the PDF in place, encrypted so that it opens only with the password.
void encryptPdf(const QString& fileName, const QString& userPassword);

// The widths of the file's pages in points (of their MediaBox), read with qpdf; empty when it
// cannot be read. Tests give each page a width of its own to follow it through copies.
QList<int> pdfPageWidths(const QString& fileName);

// Rewrites the PDF in place with every stream stored without compression.
void uncompressPdf(const QString& fileName);

}  // namespace zv::test
