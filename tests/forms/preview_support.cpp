#include "tests/forms/preview_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace zv::test {

QString MakePdf(const QString& fileName, const QStringList& pageTexts, const QString& linkUrl,
                const QList<QSizeF>& pageSizes)
{
    const auto sizeOf = [&](int page) {
        return page < pageSizes.size() ? QPageSize(pageSizes.at(page), QPageSize::Point) : QPageSize(QPageSize::A4);
    };
    {
        QPdfWriter writer(fileName);
        writer.setPageSize(sizeOf(0));
        writer.setPageMargins({});
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(20);
        painter.setFont(font);
        for (int i = 0; i < pageTexts.size(); ++i) {
            if (i > 0) {
                writer.setPageSize(sizeOf(i));
                writer.newPage();
            }
            painter.drawText(60, 80, pageTexts.at(i));
        }
    }
    if (linkUrl.isEmpty())
        return fileName;
    QPDF pdf;
    pdf.processFile(fileName.toStdString().c_str());
    QPDFObjectHandle page = pdf.getAllPages().at(0);
    const std::string annotation = "<< /Type /Annot /Subtype /Link /Rect [0 0 595 842] /Border [0 0 0] "
                                   "/A << /S /URI /URI (" + linkUrl.toStdString() + ") >> >>";
    QPDFObjectHandle annots = QPDFObjectHandle::newArray();
    annots.appendItem(pdf.makeIndirectObject(QPDFObjectHandle::parse(annotation)));
    page.replaceKey("/Annots", annots);
    const QString linked = fileName + QStringLiteral(".tmp");
    // The writer keeps the name it is given until it is done.
    const std::string linkedName = linked.toStdString();
    QPDFWriter out(pdf, linkedName.c_str());
    out.write();
    QFile::remove(fileName);
    EXPECT_TRUE(QFile::rename(linked, fileName));
    return fileName;
}

QString EncryptPdf(const QString& source, const QString& encryptedName, const QString& password)
{
    QPDF pdf;
    pdf.processFile(source.toStdString().c_str());
    const std::string outputName = encryptedName.toStdString();
    QPDFWriter out(pdf, outputName.c_str());
    const std::string user = password.toStdString();
    out.setR6EncryptionParameters(user.c_str(), "besitzer", true, true, true, true, true, true, qpdf_r3p_full, true);
    out.write();
    return encryptedName;
}

QString MakePng(const QString& fileName, const QSize& size, Qt::GlobalColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(fileName, "PNG"));
    return fileName;
}

QString MakeFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return fileName;
}

}  // namespace zv::test
