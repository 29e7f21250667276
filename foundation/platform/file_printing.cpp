#include "foundation/platform/file_printing.h"

#include <cups/cups.h>

#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsNoDefaultPrinter, "Es ist kein Standarddrucker eingerichtet.");

namespace {

// The image types the spooler's filters read.
constexpr const char* kPrintableImageTypes[] = {"image/png", "image/jpeg", "image/gif", "image/tiff"};

// Text kinds the spooler prints as they stand. Markup (HTML, RTF, SVG, XML) and mail messages also
// derive from text/plain, but printed as text they would come out as their source.
constexpr const char* kPlainTextTypes[] = {"text/plain", "text/csv", "text/x-log"};

QString spoolerMessage()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// One job on the default destination, its data streamed with the format named, so that the
// spooler does not have to guess it.
QString printWithCups(const QString& fileName, const QString& mimeType, const QString& jobTitle)
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return LoadResString(rsNoDefaultPrinter);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        cupsFreeDests(1, dest);
        return file.errorString();
    }
    const QByteArray title = jobTitle.toUtf8();
    const QByteArray format = mimeType.toUtf8();
    QString reason;
    const int jobId = cupsCreateJob(CUPS_HTTP_DEFAULT, dest->name, title.constData(), 0, nullptr);
    if (jobId == 0) {
        reason = spoolerMessage();
    } else if (cupsStartDocument(CUPS_HTTP_DEFAULT, dest->name, jobId, title.constData(), format.constData(), 1) !=
               HTTP_STATUS_CONTINUE) {
        reason = spoolerMessage();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, jobId, 0);
    } else {
        bool written = true;
        QString readError;
        while (written && !file.atEnd()) {
            const QByteArray chunk = file.read(64 * 1024);
            // A read that brings nothing before the end is an error; going on would loop for ever.
            if (chunk.isEmpty()) {
                readError = file.errorString();
                break;
            }
            written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, chunk.constData(), size_t(chunk.size())) ==
                      HTTP_STATUS_CONTINUE;
        }
        // The request is closed in every case; a job that did not get all of its data is cancelled.
        const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name) == IPP_STATUS_OK;
        if (!readError.isEmpty() || !finished || !written) {
            reason = readError.isEmpty() ? spoolerMessage() : readError;
            cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, jobId, 0);
        }
    }
    cupsFreeDests(1, dest);
    return reason;
}

TFilePrinter& installedPrinter()
{
    static TFilePrinter printer;
    return printer;
}

}  // namespace

QString PrintableMimeType(const QString& fileName)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName);
    for (const char* name : {"application/pdf", "application/postscript"}) {
        if (type.inherits(QLatin1String(name)))
            return QLatin1String(name);
    }
    for (const char* name : kPrintableImageTypes) {
        if (type.inherits(QLatin1String(name)))
            return QLatin1String(name);
    }
    for (const char* name : kPlainTextTypes) {
        if (type.name() == QLatin1String(name))
            return QStringLiteral("text/plain");
    }
    return {};
}

TFilePrinter InstallFilePrinter(TFilePrinter printer)
{
    return std::exchange(installedPrinter(), std::move(printer));
}

QString PrintDocumentFile(const QString& fileName, const QString& mimeType)
{
    const QString title = QFileInfo(fileName).fileName();
    const TFilePrinter& printer = installedPrinter();
    return printer ? printer(fileName, mimeType, title) : printWithCups(fileName, mimeType, title);
}

}  // namespace zv
