#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <exiv2/exiv2.hpp>

#include "capture/text/file_converter.h"
#include "capture/text/image_metadata.h"
#include "foundation/settings/registry.h"
#include "foundation/ze_error.h"
#include "tests/capture/text_support.h"
#include "tests/support/error_message.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// The metadata a test picture gets: EXIF values by key (as exiv2 reads them from text), IPTC
// items by key with their raw bytes, in order.
struct PictureMetadata {
    std::vector<std::pair<std::string, std::string>> exif;
    std::vector<std::pair<std::string, std::string>> iptc;
};

// The UTF-16 little-endian bytes of a text as the numbers exiv2 reads for a byte field.
std::string ucs2Numbers(const QString& text)
{
    QStringList numbers;
    for (const QChar c : text + QChar(0))
        numbers << QString::number(c.unicode() & 0xFF) << QString::number(c.unicode() >> 8);
    return numbers.join(u' ').toStdString();
}

class ImageMetadataTest : public test::TextTest {
protected:
    ImageMetadataTest() { InitImageMetadataLibrary(); }

    // A picture in the format of its extension with the metadata, written through exiv2 (its EXIF
    // data in the byte order).
    QString writePicture(const QString& name, const PictureMetadata& metadata,
                         Exiv2::ByteOrder byteOrder = Exiv2::littleEndian)
    {
        const QString file = path(name);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 40));
        EXPECT_TRUE(image.save(file));
        if (metadata.exif.empty() && metadata.iptc.empty())
            return file;
        auto picture = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
        picture->readMetadata();
        Exiv2::ExifData exif;
        for (const auto& [key, value] : metadata.exif)
            exif[key] = value;
        Exiv2::IptcData iptc;
        for (const auto& [key, value] : metadata.iptc) {
            Exiv2::StringValue text(value);
            iptc.add(Exiv2::IptcKey(key), &text);
        }
        picture->setByteOrder(byteOrder);
        picture->setExifData(exif);
        picture->setIptcData(iptc);
        picture->writeMetadata();
        return file;
    }

    // The raw bytes of the picture's IPTC items of the key.
    static std::vector<std::string> iptcBytes(const QString& file, const char* key)
    {
        auto picture = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
        picture->readMetadata();
        std::vector<std::string> values;
        for (const Exiv2::Iptcdatum& item : picture->iptcData()) {
            if (item.key() == key)
                values.push_back(item.value().toString());
        }
        return values;
    }

    const PictureMetadata photo{
        {{"Exif.Image.Make", "Brevant"},
         {"Exif.Image.Model", "Scanner 9"},
         {"Exif.Image.Software", "Scan 2"},
         {"Exif.Photo.DateTimeOriginal", "2023:07:14 09:15:30"},
         {"Exif.Photo.SubSecTimeOriginal", "42"},
         {"Exif.Photo.UserComment", "charset=Ascii Notiz"},
         {"Exif.Photo.ImageUniqueID", "a1b2"},
         {"Exif.GPSInfo.GPSLatitudeRef", "N"},
         {"Exif.Image.XPTitle", ucs2Numbers(QStringLiteral("Titel Ä"))},
         {"Exif.Image.XPAuthor", ucs2Numbers(QStringLiteral("Jörg"))},
         {"Exif.Image.XPSubject", ucs2Numbers(QStringLiteral("Hof"))}},
        {{"Iptc.Application2.Keywords", "Haus"},
         {"Iptc.Application2.Keywords", "Garten"},
         {"Iptc.Application2.City", "K\xF6ln"}},
    };
};

TEST_F(ImageMetadataTest, IptcFieldCodes)
{
    const struct {
        const char* name;
        int record;
        int dataSet;
    } cases[] = {
        {"keywords", 2, 25}, {"CATEGRORY", 2, 15}, {"CATEGORY", -1, -1}, {"ObjectName", 2, 5},
        {"IMAGETYPE", 2, 130}, {"SpecialInstru", 2, 40}, {"IPTC_KEYWORDS", -1, -1}, {"", -1, -1},
    };
    for (const auto& c : cases) {
        const TIptcFieldCode code = IptcFieldCode(QString::fromLatin1(c.name));
        EXPECT_EQ(code.Record, c.record) << c.name;
        EXPECT_EQ(code.DataSet, c.dataSet) << c.name;
    }
}

// The EXIF text fields in their order, the 8-bit ones and the wide ones, then the IPTC items;
// the converter reads JPEG files so.
TEST_F(ImageMetadataTest, MetadataText)
{
    const QString file = writePicture(QStringLiteral("foto.jpg"), photo);
    QStringList narrow(21);
    narrow[1] = QStringLiteral("Brevant");
    narrow[2] = QStringLiteral("Scanner 9");
    narrow[3] = QStringLiteral("Scan 2");
    narrow[7] = QStringLiteral("2023:07:14 09:15:30");
    narrow[10] = QStringLiteral("42");
    narrow[14] = QStringLiteral("ASCII");  // UserCommentCode
    narrow[15] = QStringLiteral("a1b2");
    narrow[17] = QStringLiteral("N");
    QStringList wide(6);
    wide[0] = QStringLiteral("Notiz");
    wide[1] = QStringLiteral("Titel Ä");
    wide[3] = QStringLiteral("Jörg");
    wide[5] = QStringLiteral("Hof");
    const QString expected =
        (narrow.join(u' ') + u' ' + wide.join(u' ')).trimmed() + QStringLiteral(" Haus Garten Köln");
    EXPECT_EQ(GetImageMetaText(file), expected);
    auto conv = converter(file);
    EXPECT_TRUE(conv->Execute(true, false));
    EXPECT_EQ(conv->DocumentText(), expected);

    const QString onlyIptc = writePicture(QStringLiteral("nur-iptc.jpg"), {{}, {{"Iptc.Application2.City", "Bonn"}}});
    EXPECT_EQ(GetImageMetaText(onlyIptc), QStringLiteral(" Bonn"));
    EXPECT_EQ(GetImageMetaText(writePicture(QStringLiteral("leer.jpg"), {})), QString());

    const QString noPicture = makeFile(QStringLiteral("kein.jpg"), "nur Text");
    EXPECT_THROW(GetImageMetaText(noPicture), EZeError);
    EXPECT_FALSE(converter(noPicture)->Execute(true, false));
    EXPECT_EQ(ui.errorLogLines().size(), 2) << "the reason and the file";
}

// A UNICODE user comment is UTF-16 in the byte order of the picture's EXIF data.
TEST_F(ImageMetadataTest, UnicodeUserComment)
{
    for (const Exiv2::ByteOrder order : {Exiv2::littleEndian, Exiv2::bigEndian}) {
        SCOPED_TRACE(order == Exiv2::littleEndian ? "little-endian" : "big-endian");
        const QString file = writePicture(QStringLiteral("kommentar.jpg"),
                                          {{{"Exif.Photo.UserComment", "charset=Unicode Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"}}, {}},
                                          order);
        EXPECT_EQ(GetImageMetaValue(file, QStringLiteral("EXIF_UserComment")), QStringLiteral("Grüße €"));
        EXPECT_EQ(GetImageMetaValue(file, QStringLiteral("EXIF_UserCommentCode")), QStringLiteral("UNICODE"));
        // The six empty 8-bit fields after the code and the blank before the wide ones.
        EXPECT_EQ(GetImageMetaText(file), QStringLiteral("UNICODE") + QString(7, u' ') + QStringLiteral("Grüße €"));
    }
}

// IPTC texts are UTF-8 when the envelope's character set says so, else Windows-1252.
TEST_F(ImageMetadataTest, IptcCharacterSet)
{
    const struct {
        const char* name;
        PictureMetadata metadata;
    } cases[] = {
        {"utf8.jpg", {{}, {{"Iptc.Envelope.CharacterSet", "\x1B%G"}, {"Iptc.Application2.City", "K\xC3\xB6ln"}}}},
        {"ansi.jpg", {{}, {{"Iptc.Application2.City", "K\xF6ln"}}}},
        {"ansi-utf8-bytes.jpg", {{}, {{"Iptc.Application2.City", "K\xC3\xB6ln"}}}},
    };
    const QString expected[] = {QStringLiteral("Köln"), QStringLiteral("Köln"), QStringLiteral("KÃ¶ln")};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QString file = writePicture(QString::fromLatin1(cases[i].name), cases[i].metadata);
        EXPECT_EQ(GetImageMetaValue(file, QStringLiteral("IPTC_CITY")), expected[i]) << cases[i].name;
        EXPECT_EQ(GetImageMetaText(file), u' ' + expected[i]) << cases[i].name;
    }
}

TEST_F(ImageMetadataTest, OneValueByName)
{
    const QString file = writePicture(QStringLiteral("foto.jpg"), photo);
    const struct {
        const char* name;
        QString value;
    } cases[] = {
        {"IPTC_KEYWORDS", QStringLiteral("Haus; Garten")},
        {"iptc_city", QStringLiteral("Köln")},
        {"IPTC_CATEGORY", QString()},  // no such field
        {"IPTC_OBJECTNAME", QString()},  // not in the picture
        {"EXIF_MAKE", QStringLiteral("Brevant")},
        {"exif_UserComment", QStringLiteral("Notiz")},
        {"EXIF_XPTITLE", QStringLiteral("Titel Ä")},
        {"EXIF_DateTimeOriginal", QStringLiteral("2023:07:14 09:15:30")},
        {"EXIF_Copyright", QString()},
        {"EXIF_FOCALLENGTH", QString()},  // not one of the fields
        {"Make", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetImageMetaValue(file, QString::fromLatin1(c.name)), c.value) << c.name;
    EXPECT_EQ(GetImageMetaValue(makeFile(QStringLiteral("kein.jpg"), "nur Text"), QStringLiteral("IPTC_KEYWORDS")),
              QString());
    const QString missing = path(QStringLiteral("fehlt.jpg"));
    EXPECT_EQ(test::errorOf([&] { GetImageMetaValue(missing, QStringLiteral("EXIF_MAKE")); }),
              QStringLiteral("Die Datei \"") + missing + QStringLiteral("\" wurde nicht gefunden."));
}

// An IPTC value replaces the field's first item or is added, in the picture's character set;
// the picture itself is not encoded again, and the file is replaced whole.
TEST_F(ImageMetadataTest, WritingIptcValues)
{
    const QString file = writePicture(QStringLiteral("foto.jpg"), photo);
    const QImage pixels(file);
    ASSERT_TRUE(SetImageMetaValue(file, QStringLiteral("IPTC_CITY"), QStringLiteral("München")));
    ASSERT_TRUE(SetImageMetaValue(file, QStringLiteral("iptc_ObjectName"), QStringLiteral("Straße")));
    ASSERT_TRUE(SetImageMetaValue(file, QStringLiteral("IPTC_KEYWORDS"), QStringLiteral("Hof")));
    EXPECT_EQ(GetImageMetaValue(file, QStringLiteral("IPTC_CITY")), QStringLiteral("München"));
    EXPECT_EQ(GetImageMetaValue(file, QStringLiteral("IPTC_OBJECTNAME")), QStringLiteral("Straße"));
    EXPECT_EQ(GetImageMetaValue(file, QStringLiteral("IPTC_KEYWORDS")), QStringLiteral("Hof; Garten"));
    EXPECT_EQ(iptcBytes(file, "Iptc.Application2.ObjectName"), std::vector<std::string>{"Stra\xDF" "e"});
    EXPECT_EQ(GetImageMetaValue(file, QStringLiteral("EXIF_MAKE")), QStringLiteral("Brevant"));
    EXPECT_EQ(QImage(file), pixels);
    EXPECT_EQ(QDir(path(QString())).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("foto")),
              QStringList{QStringLiteral("foto.jpg")});

    // Through a link the picture is changed where it lies, and the link stays.
    const QString link = path(QStringLiteral("verweis.jpg"));
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_TRUE(SetImageMetaValue(link, QStringLiteral("IPTC_CITY"), QStringLiteral("Bonn")));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(file).absoluteFilePath());
    EXPECT_EQ(GetImageMetaValue(file, QStringLiteral("IPTC_CITY")), QStringLiteral("Bonn"));

    const QString utf8 = writePicture(QStringLiteral("utf8.jpg"), {{}, {{"Iptc.Envelope.CharacterSet", "\x1B%G"}}});
    ASSERT_TRUE(SetImageMetaValue(utf8, QStringLiteral("IPTC_CITY"), QStringLiteral("Köln")));
    EXPECT_EQ(iptcBytes(utf8, "Iptc.Application2.City"), std::vector<std::string>{"K\xC3\xB6ln"});
}

// What is not written leaves the file as it was, byte for byte.
TEST_F(ImageMetadataTest, RefusedAndFailedWrites)
{
    const QString file = writePicture(QStringLiteral("foto.jpg"), photo);
    const QByteArray before = test::readBytes(file);
    EXPECT_FALSE(SetImageMetaValue(file, QStringLiteral("EXIF_USERCOMMENT"), QStringLiteral("neu")));
    EXPECT_FALSE(SetImageMetaValue(file, QStringLiteral("IPTC_CATEGORY"), QStringLiteral("neu")));
    EXPECT_EQ(test::readBytes(file), before);
    const QString text = makeFile(QStringLiteral("kein.jpg"), "nur Text");
    EXPECT_FALSE(SetImageMetaValue(text, QStringLiteral("IPTC_CITY"), QStringLiteral("Bonn")));
    EXPECT_EQ(test::readBytes(text), QByteArray("nur Text"));

    // A picture marked read-only is not changed.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_FALSE(SetImageMetaValue(file, QStringLiteral("IPTC_CITY"), QStringLiteral("Bonn")));
    EXPECT_EQ(test::readBytes(file), before);
    EXPECT_EQ(QDir(path(QString())).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("foto")),
              QStringList{QStringLiteral("foto.jpg")});

    const QString missing = path(QStringLiteral("fehlt.jpg"));
    EXPECT_EQ(test::errorOf([&] { SetImageMetaValue(missing, QStringLiteral("IPTC_CITY"), QStringLiteral("Bonn")); }),
              QStringLiteral("Die Datei \"") + missing + QStringLiteral("\" wurde nicht gefunden."));
    EXPECT_FALSE(QFileInfo::exists(missing));

    // exiv2 reads bitmaps but writes no metadata into them.
    const QString bitmap = writePicture(QStringLiteral("bild.bmp"), {});
    const QByteArray bitmapBytes = test::readBytes(bitmap);
    EXPECT_THROW(SetImageMetaValue(bitmap, QStringLiteral("IPTC_CITY"), QStringLiteral("Bonn")), EZeError);
    EXPECT_EQ(test::readBytes(bitmap), bitmapBytes);
    EXPECT_EQ(QDir(path(QString())).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("bild")),
              QStringList{QStringLiteral("bild.bmp")});
}

TEST_F(ImageMetadataTest, RecordingDate)
{
    const QString file = writePicture(QStringLiteral("foto.jpg"), photo);
    EXPECT_DOUBLE_EQ(GetImageDateTimeOriginal(file),
                     DateTimeToDayNumber(QDateTime(QDate(2023, 7, 14), QTime(9, 15, 30))));
    const QString others[] = {
        writePicture(QStringLiteral("ohne.jpg"), {{{"Exif.Image.Make", "Brevant"}}, {}}),
        writePicture(QStringLiteral("falsch.jpg"), {{{"Exif.Photo.DateTimeOriginal", "gestern"}}, {}}),
        makeFile(QStringLiteral("kein.jpg"), "nur Text"),
        path(QStringLiteral("fehlt.jpg")),
    };
    for (const QString& other : others)
        EXPECT_EQ(GetImageDateTimeOriginal(other), -1) << other.toStdString();

    // The hour the clock skips in spring is a recording time like any other.
    test::ScopedTimeZone berlin(QStringLiteral("Europe/Berlin"));
    const QString spring =
        writePicture(QStringLiteral("fruehling.jpg"), {{{"Exif.Photo.DateTimeOriginal", "2023:03:26 02:30:00"}}, {}});
    EXPECT_DOUBLE_EQ(GetImageDateTimeOriginal(spring),
                     DateTimeToDayNumber(QDateTime(QDate(2023, 3, 26), QTime(2, 30), Qt::UTC)));
}

}  // namespace
}  // namespace zv
