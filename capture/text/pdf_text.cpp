// The PDF kind routine of TFileConverter: the text of the pages and the annotations, the files
// embedded in the PDF as nested files, and an embedded ZUGFeRD invoice for the invoice reader.

#include <algorithm>
#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <poppler/qt6/poppler-qt6.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "capture/invoice/zugferd_document.h"
#include "capture/pdf/pdf_api.h"
#include "capture/text/converter_state.h"
#include "capture/text/file_converter.h"
#include "forms/app_exec.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// PDF files the program writes itself carry this Producer; the outside extractor never reads them.
const QString kOwnProducer = QStringLiteral("Zevara (QuickPDF)");
const QString kInvoiceName = QStringLiteral("ZUGFeRD-invoice.xml");
const QString kExtractorName = QStringLiteral("pdftotext");

using PdfDocument = std::unique_ptr<Poppler::Document>;

// The document, or null when poppler cannot read it or it needs a password.
PdfDocument loadDocument(const QString& fileName)
{
    PdfDocument document = Poppler::Document::load(fileName);
    if (document && document->isLocked())
        document.reset();
    return document;
}

QString pageText(const Poppler::Document& document, int index)
{
    const std::unique_ptr<Poppler::Page> page = document.page(index);
    return page ? page->text(QRectF()) : QString();
}

// ---------------------------------------------------------------- annotations

// The text string under the key of a dictionary; empty when there is none.
QString textEntry(QPDFObjectHandle dictionary, const char* key)
{
    if (!dictionary.isDictionary())
        return {};
    QPDFObjectHandle value = dictionary.getKey(key);
    return value.isString() ? QString::fromStdString(value.getUTF8Value()) : QString();
}

// The file a launch action starts: its Windows file name, else the name of its file entry.
QString launchFile(QPDFObjectHandle action)
{
    const QString windowsFile = textEntry(action.getKey("/Win"), "/F");
    if (!windowsFile.isEmpty())
        return windowsFile;
    QPDFObjectHandle file = action.getKey("/F");
    if (file.isString())
        return QString::fromStdString(file.getUTF8Value());
    const QString unicodeName = textEntry(file, "/UF");
    return unicodeName.isEmpty() ? textEntry(file, "/F") : unicodeName;
}

// One line: the annotation's Contents, its T when it is a markup annotation, the URI of a URI
// action, the file of a launch action, its Subj and its T, each followed by one blank.
QString annotationLine(QPDFAnnotationObjectHelper& annotation)
{
    static const std::string kNotMarkup[] = {"/Link",   "/Popup",       "/Movie",  "/Widget",
                                             "/Screen", "/PrinterMark", "/TrapNet"};
    QPDFObjectHandle dictionary = annotation.getObjectHandle();
    const std::string subtype = annotation.getSubtype();
    const bool markup = std::find(std::begin(kNotMarkup), std::end(kNotMarkup), subtype) == std::end(kNotMarkup);
    QPDFObjectHandle action = dictionary.getKey("/A");
    QString uri;
    QString file;
    if (action.isDictionary() && action.getKey("/S").isName()) {
        const std::string kind = action.getKey("/S").getName();
        if (kind == "/URI")
            uri = textEntry(action, "/URI");
        else if (kind == "/Launch")
            file = launchFile(action);
    }
    const QString title = textEntry(dictionary, "/T");
    const QString entries[] = {textEntry(dictionary, "/Contents"), markup ? title : QString(), uri, file,
                               textEntry(dictionary, "/Subj"), title};
    QString line;
    for (const QString& entry : entries)
        line += entry + u' ';
    return line + kCrLf;
}

// Appends the annotation lines of the first pageCount pages to the text, each as it is read, so
// that the lines before a failure stay.
void appendAnnotationText(const QString& fileName, int pageCount, QString& text)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(QFile::encodeName(fileName).constData());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    const std::size_t count = std::min(pages.size(), std::size_t(std::max(pageCount, 0)));
    for (std::size_t p = 0; p < count; ++p) {
        for (QPDFAnnotationObjectHelper& annotation : pages[p].getAnnotations())
            text += annotationLine(annotation);
    }
}

// The outside extractor: "pdftotext" in the program folder, else the one on the search path;
// empty when there is none.
QString extractorProgram(const QString& programFolder)
{
    const QString beside = programFolder + kExtractorName;
    if (QFileInfo::exists(beside))
        return beside;
    return QStandardPaths::findExecutable(kExtractorName);
}

}  // namespace

// ---------------------------------------------------------------- the routine

bool TConverterState::ConvertPdf2Txt(QStringList& nested)
{
    return settings->testNewPDF ? ConvertPdf2TxtByDocument(nested) : ConvertPdf2TxtByExtractor(nested);
}

void TConverterState::SaveEmbeddedFile(Poppler::EmbeddedFile& attachment, QStringList& nested)
{
    const QString name = attachment.name();
    const QString target = NestedFileName(name);
    if (!TFileConverter::Supports(target))
        return;
    // What the PDF holds counts towards the conversion's unpacking bound, as archive members do;
    // a file whose stated size passes it is not even unpacked.
    const qint64 left = q.Setup.MaxUnpackedBytes - run->unpackedBytes;
    if (attachment.size() > left) {
        reachUnpackLimit();
        return;
    }
    const QByteArray data = attachment.data();
    if (data.size() > left) {
        reachUnpackLimit();
        return;
    }
    run->unpackedBytes += data.size();
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        raiseFileError(sFileNotWritable, target);
    nested.append(target);
    if (name != kInvoiceName || !q.pZugferdDocument)
        return;
    try {
        q.pZugferdDocument->OpenFile(target);
    } catch (const EZeError& error) {
        WriteErrorLog(QStringLiteral("TFileConverter.ConvertPdf2Txt: Invalid ZUGFeRD-invoice.xml.") + kCrLf + FSrcFile +
                      kCrLf + error.message());
    }
}

bool TConverterState::ConvertPdf2TxtByDocument(QStringList& nested)
{
    try {
        const PdfDocument document = loadDocument(FSrcFile);
        if (!document)
            return false;
        const int pages = document->numPages();
        const QList<Poppler::EmbeddedFile*> attachments = document->embeddedFiles();
        const double step = 400.0 / std::max<qsizetype>(1, pages + attachments.size());

        QString keywords = document->info(QStringLiteral("Keywords"));
        keywords.replace(u'\n', u' ').remove(u'\r');
        FDocumentText = QStringList{document->info(QStringLiteral("Creator")), document->info(QStringLiteral("Author")),
                                    keywords, document->info(QStringLiteral("Producer")),
                                    document->info(QStringLiteral("Subject")), document->info(QStringLiteral("Title"))}
                            .join(u' ');
        for (int i = 0; i < pages; ++i) {
            FDocumentText += kCrLf + pageText(*document, i);
            SetProgress(100 + int((i + 1) * step));
        }
        for (qsizetype k = 0; k < attachments.size(); ++k) {
            SaveEmbeddedFile(*attachments.at(k), nested);
            SetProgress(100 + int((pages + k + 1) * step));
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TConverterState::ConvertPdf2TxtByExtractor(QStringList& nested)
{
    QString producer;
    if (const PdfDocument document = loadDocument(FSrcFile)) {
        producer = document->info(QStringLiteral("Producer"));
        for (Poppler::EmbeddedFile* attachment : document->embeddedFiles())
            SaveEmbeddedFile(*attachment, nested);
    }

    const int pageCount = PdfApi::GetPageCount(FSrcFile);
    QString annotations;
    try {
        if (pageCount > 0)
            appendAnnotationText(FSrcFile, pageCount, annotations);
    } catch (const std::exception& error) {
        WriteErrorLog(QStringLiteral("TFileConverter.ConvertPdf2Txt Extract Annotations: ") +
                      QString::fromUtf8(error.what()));
    }

    bool extracted = false;
    const QString program = extractorProgram(q.Setup.ProgramFolder);
    if (!program.isEmpty() && producer != kOwnProducer) {
        const QString output = GetTempTextFileName();
        bool utf8 = true;
        QString extraParams;
        const QString iniFileName = q.Setup.ProgramFolder + kExtractorName + QStringLiteral(".ini");
        if (QFileInfo::exists(iniFileName)) {
            const TMemIniFile ini(iniFileName);
            extraParams = ini.ReadString(QStringLiteral("Appl"), QStringLiteral("ParamsEx"), QString());
            utf8 = ini.ReadBool(QStringLiteral("Appl"), QStringLiteral("UTF8"), true);
        }
        TAppExec runner;
        runner.SetExeName(program);
        runner.SetExePath(QFileInfo(program).absolutePath());
        runner.SetWait(true);
        // A PDF that makes the extractor hang must not stop every later conversion.
        runner.SetWaitTimeout(q.Setup.ExtractorTimeoutMs);
        runner.SetWindowState(TWindowState::wsMinimized);
        runner.AddExeParam(QStringLiteral("-eol dos"));
        runner.AddExeParam(QStringLiteral("-q"));
        // The extractor runs in its own folder: a relative name would miss the file there.
        runner.AddExeArgument(QFileInfo(FSrcFile).absoluteFilePath());
        runner.AddExeArgument(output);
        if (utf8)
            runner.AddExeParam(QStringLiteral("-enc \"UTF-8\""));
        if (!extraParams.isEmpty())
            runner.AddExeParam(extraParams);
        runner.Execute();
        if (runner.TimedOut()) {
            QFile::remove(output);
            WriteErrorLog(SafeFormat(LoadResString(rsPdfExtractorTimedOut),
                                     {FSrcFile, program, q.Setup.ExtractorTimeoutMs / 1000}));
        } else if (QFileInfo::exists(output)) {
            if (utf8) {
                QByteArray bytes;
                ReadFileToAnsiString(output, bytes);
                FDocumentText = QString::fromUtf8(bytes);
            } else {
                LoadTextFromFile(output, FDocumentText);
            }
            QFile::remove(output);
            extracted = true;
        }
    }

    if (!extracted) {
        FDocumentText.clear();
        const PdfDocument document = pageCount > 0 ? loadDocument(FSrcFile) : nullptr;
        const double step = 400.0 / std::max(1, pageCount);
        for (int p = 1; document && p <= pageCount; ++p) {
            FDocumentText += kCrLf + pageText(*document, p - 1);
            SetProgress(100 + int(p * step));
            if (!FCalledFromThread)
                QCoreApplication::processEvents();
        }
    }
    FDocumentText += kCrLf + annotations;
    return true;
}

}  // namespace zv
