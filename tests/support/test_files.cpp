#include "tests/support/test_files.h"

#include <stdexcept>

#include <QFile>

#include <gtest/gtest.h>
#include <tiffio.h>

namespace zv::test {

QByteArray readBytes(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

void writeTwoPageTiff(const QString& fileName)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(fileName).constData(), "w");
    ASSERT_NE(tiff, nullptr);
    for (int page = 0; page < 2; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
        if (page == 1)
            TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, "Seite zwei");
        unsigned char pixels[8];
        for (int i = 0; i < 8; ++i)
            pixels[i] = static_cast<unsigned char>(page * 100 + i);
        TIFFWriteEncodedStrip(tiff, 0, pixels, sizeof pixels);
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}

}  // namespace zv::test
