#include "tests/capture/pdf_test_files.h"

#include <functional>

#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

namespace zv::test {

namespace {

QPDFObjectHandle text(const QString& value)
{
    return QPDFObjectHandle::newUnicodeString(value.toStdString());
}

// Writes the document over the file it was read from, set up by `prepare`.
void writeInPlace(QPDF& pdf, const QString& fileName, const std::function<void(QPDFWriter&)>& prepare = {})
{
    const QString written = fileName + QStringLiteral(".neu");
    {
        QPDFWriter writer(pdf, QFile::encodeName(written).constData());
        if (prepare)
            prepare(writer);
        writer.write();
    }
    ASSERT_TRUE(QFile::remove(fileName));
    ASSERT_TRUE(QFile::rename(written, fileName));
}

}  // namespace

void writePdf(const QString& fileName, const QStringList& pageTexts, const QString& creator, const QString& title)
{
    QPdfWriter writer(fileName);
    writer.setCreator(creator);
    writer.setTitle(title);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(14);
    painter.setFont(font);
    for (qsizetype i = 0; i < pageTexts.size(); ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(200, 400, pageTexts.at(i));
    }
}

void addToPdf(const QString& fileName, const std::vector<PdfAttachment>& attachments,
              const std::vector<PdfAnnotation>& annotations,
              const std::vector<std::pair<QString, QString>>& information)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(fileName).constData());

    QPDFEmbeddedFileDocumentHelper files(pdf);
    for (const PdfAttachment& attachment : attachments) {
        const std::string name = attachment.name.toStdString();
        QPDFEFStreamObjectHelper stream = QPDFEFStreamObjectHelper::createEFStream(pdf, attachment.data.toStdString());
        if (attachment.declaredSize >= 0) {
            QPDFObjectHandle dictionary = stream.getObjectHandle().getDict();
            QPDFObjectHandle params = dictionary.getKey("/Params");
            if (!params.isDictionary()) {
                params = QPDFObjectHandle::newDictionary();
                dictionary.replaceKey("/Params", params);
            }
            params.replaceKey("/Size", QPDFObjectHandle::newInteger(attachment.declaredSize));
        }
        QPDFFileSpecObjectHelper spec = QPDFFileSpecObjectHelper::createFileSpec(pdf, name, stream);
        files.replaceEmbeddedFile(name, spec);
    }

    if (!annotations.empty()) {
        QPDFObjectHandle page = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle();
        QPDFObjectHandle list = QPDFObjectHandle::newArray();
        for (const PdfAnnotation& a : annotations) {
            QPDFObjectHandle annotation = QPDFObjectHandle::newDictionary();
            annotation.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
            annotation.replaceKey("/Subtype", QPDFObjectHandle::newName(a.subtype));
            annotation.replaceKey("/Rect", QPDFObjectHandle::parse("[10 10 50 50]"));
            if (!a.contents.isEmpty())
                annotation.replaceKey("/Contents", text(a.contents));
            if (!a.title.isEmpty())
                annotation.replaceKey("/T", text(a.title));
            if (!a.subject.isEmpty())
                annotation.replaceKey("/Subj", text(a.subject));
            QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
            if (!a.uri.isEmpty()) {
                action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
                action.replaceKey("/URI", QPDFObjectHandle::newString(a.uri.toStdString()));
            } else if (!a.launchFile.isEmpty()) {
                action.replaceKey("/S", QPDFObjectHandle::newName("/Launch"));
                action.replaceKey("/F", text(a.launchFile));
            }
            if (action.hasKey("/S"))
                annotation.replaceKey("/A", action);
            list.appendItem(pdf.makeIndirectObject(annotation));
        }
        page.replaceKey("/Annots", list);
    }

    if (!information.empty()) {
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
            info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        for (const auto& [name, value] : information)
            info.replaceKey("/" + name.toStdString(), text(value));
    }

    writeInPlace(pdf, fileName);
}

void encryptPdf(const QString& fileName, const QString& userPassword)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(fileName).constData());
    const std::string user = userPassword.toStdString();
    writeInPlace(pdf, fileName, [&user](QPDFWriter& writer) {
        writer.setR6EncryptionParameters(user.c_str(), "besitzer", true, true, true, true, true, true, qpdf_r3p_full,
                                         true);
    });
}

QList<int> pdfPageWidths(const QString& fileName)
{
    QList<int> widths;
    try {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(fileName).constData());
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
            widths << qRound(box.urx - box.llx);
        }
    } catch (const std::exception&) {
        return {};
    }
    return widths;
}

void uncompressPdf(const QString& fileName)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(fileName).constData());
    writeInPlace(pdf, fileName, [](QPDFWriter& writer) {
        writer.setCompressStreams(false);
        writer.setDecodeLevel(qpdf_dl_generalized);
    });
}

}  // namespace zv::test
