#include "capture/text/image_metadata.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>

#include <exiv2/exiv2.hpp>

#include "foundation/ansi_codec.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/text_encoding.h"
#include "foundation/settings/registry.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// ---------------------------------------------------------------- IPTC fields

struct IptcFieldRow {
    const char* name;
    int dataSet;
};

// The application record's fields by this system's names ("CATEGRORY" is spelt so).
constexpr int kIptcApplicationRecord = 2;
constexpr IptcFieldRow kIptcFields[] = {
    {"OBJECTNAME", 5},       {"EDITSTATUS", 7},         {"URGENCY", 10},         {"CATEGRORY", 15},
    {"SUPPCATEGORY", 20},    {"FIXTUREID", 22},         {"KEYWORDS", 25},        {"RELEASEDATE", 30},
    {"RELEASETIME", 35},     {"SPECIALINSTRU", 40},     {"REFSERVICE", 45},      {"REFDATE", 47},
    {"REFNUMBER", 50},       {"DATECREATED", 55},       {"TIMECREATED", 60},     {"ORIGINATINGPROGRAM", 65},
    {"PROGRAMVERSION", 70},  {"OBJECTCYCLE", 75},       {"BYLINE", 80},          {"BYLINETITLE", 85},
    {"CITY", 90},            {"STATE", 95},             {"LOCATIONCODE", 100},   {"LOCATIONNAME", 101},
    {"TRANSMISSIONREF", 103}, {"IMAGECREDIT", 110},     {"SOURCE", 115},         {"COPYRIGHT", 116},
    {"IMAGECAPTION", 120},   {"IMAGECAPTIONWRITER", 122}, {"IMAGETYPE", 130},
};

// The envelope record's coded character set, and its value for UTF-8 (ESC % G).
constexpr int kIptcEnvelopeRecord = 1;
constexpr int kIptcCharacterSet = 90;
const std::string kIptcUtf8Marker = "\x1B%G";

const QString kIptcPrefix = QStringLiteral("IPTC_");
const QString kExifPrefix = QStringLiteral("EXIF_");

// ---------------------------------------------------------------- EXIF fields

enum class ExifKind {
    Text,         // ASCII or undefined bytes; other types as exiv2 writes them
    CommentCode,  // the character code before a user comment
    Comment,      // a user comment without its character code
    Ucs2,         // Windows' wide fields: UTF-16 little-endian bytes
};

struct ExifFieldRow {
    const char* name;
    const char* key;
    ExifKind kind;
    bool wide;
};

// In the order of the metadata text: the 8-bit fields, then the wide ones.
constexpr ExifFieldRow kExifFields[] = {
    {"ImageDescription", "Exif.Image.ImageDescription", ExifKind::Text, false},
    {"Make", "Exif.Image.Make", ExifKind::Text, false},
    {"Model", "Exif.Image.Model", ExifKind::Text, false},
    {"Software", "Exif.Image.Software", ExifKind::Text, false},
    {"Artist", "Exif.Image.Artist", ExifKind::Text, false},
    {"DateTime", "Exif.Image.DateTime", ExifKind::Text, false},
    {"Copyright", "Exif.Image.Copyright", ExifKind::Text, false},
    {"DateTimeOriginal", "Exif.Photo.DateTimeOriginal", ExifKind::Text, false},
    {"DateTimeDigitized", "Exif.Photo.DateTimeDigitized", ExifKind::Text, false},
    {"SubsecTime", "Exif.Photo.SubSecTime", ExifKind::Text, false},
    {"SubsecTimeOriginal", "Exif.Photo.SubSecTimeOriginal", ExifKind::Text, false},
    {"SubsecTimeDigitized", "Exif.Photo.SubSecTimeDigitized", ExifKind::Text, false},
    {"FlashPixVersion", "Exif.Photo.FlashpixVersion", ExifKind::Text, false},
    {"RelatedSoundFile", "Exif.Photo.RelatedSoundFile", ExifKind::Text, false},
    {"UserCommentCode", "Exif.Photo.UserComment", ExifKind::CommentCode, false},
    {"ImageUniqueID", "Exif.Photo.ImageUniqueID", ExifKind::Text, false},
    {"GPSVersionID", "Exif.GPSInfo.GPSVersionID", ExifKind::Text, false},
    {"GPSLatitudeRef", "Exif.GPSInfo.GPSLatitudeRef", ExifKind::Text, false},
    {"GPSLongitudeRef", "Exif.GPSInfo.GPSLongitudeRef", ExifKind::Text, false},
    {"GPSAltitudeRef", "Exif.GPSInfo.GPSAltitudeRef", ExifKind::Text, false},
    {"GPSSatellites", "Exif.GPSInfo.GPSSatellites", ExifKind::Text, false},
    {"UserComment", "Exif.Photo.UserComment", ExifKind::Comment, true},
    {"XPTitle", "Exif.Image.XPTitle", ExifKind::Ucs2, true},
    {"XPComment", "Exif.Image.XPComment", ExifKind::Ucs2, true},
    {"XPAuthor", "Exif.Image.XPAuthor", ExifKind::Ucs2, true},
    {"XPKeywords", "Exif.Image.XPKeywords", ExifKind::Ucs2, true},
    {"XPSubject", "Exif.Image.XPSubject", ExifKind::Ucs2, true},
};
constexpr int kUserCommentCodeSize = 8;

// ---------------------------------------------------------------- exiv2

std::string nativePath(const QString& fileName)
{
    return QFile::encodeName(fileName).toStdString();
}

// exiv2 and its XMP toolkit keep the namespaces they meet in tables of the process: the lock
// given to exiv2 guards its registrations, and metadata is read and written (where packets are
// parsed) under it as well.
std::recursive_mutex& exiv2Lock()
{
    static std::recursive_mutex lock;
    return lock;
}

void lockOrUnlockExiv2(void* lock, bool doLock)
{
    auto* mutex = static_cast<std::recursive_mutex*>(lock);
    if (doLock)
        mutex->lock();
    else
        mutex->unlock();
}

// Runs work with exiv2; its failures and the standard exceptions it raises on damaged files
// (overflow, range, allocation) become EZeError with their message.
template <typename Work>
auto withExiv2(Work&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const EZeError&) {
        throw;
    } catch (const std::exception& error) {
        throw EZeError(QString::fromUtf8(error.what()));
    }
}

// Whether exiv2 reads the file's format (by its content).
bool readableFormat(const QString& fileName)
{
    InitImageMetadataLibrary();
    try {
        return Exiv2::ImageFactory::getType(nativePath(fileName)) != Exiv2::ImageType::none;
    } catch (const std::exception&) {
        return false;
    }
}

// The picture with its metadata read. Raises EZeError with exiv2's message.
using Picture = std::unique_ptr<Exiv2::Image>;

Picture openPicture(const QString& fileName)
{
    InitImageMetadataLibrary();
    return withExiv2([&] {
        Picture image(Exiv2::ImageFactory::open(nativePath(fileName)).release());
        std::lock_guard lock(exiv2Lock());
        image->readMetadata();
        return image;
    });
}

QByteArray rawBytes(const Exiv2::Value& value)
{
    std::vector<Exiv2::byte> bytes(std::max<long>(value.size(), 0));
    if (!bytes.empty())
        value.copy(bytes.data(), Exiv2::littleEndian);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QByteArray withoutTrailingZeros(QByteArray bytes)
{
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return bytes;
}

// Text from outside without a stated coding: the project's one rule (UTF-8 when it is valid
// UTF-8 with characters beyond ASCII, else Windows-1252).
QString outsideText(const QByteArray& bytes)
{
    return DecodeText(bytes, DetectTextEncoding(bytes));
}

// UTF-16 little-endian bytes (exiv2 gives a wide value in that order), without trailing zeros.
QString utf16LeText(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(quint8(bytes.at(i)) | quint8(bytes.at(i + 1)) << 8));
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

QString exifFieldText(const Exiv2::ExifData& exif, const ExifFieldRow& field)
{
    const auto it = exif.findKey(Exiv2::ExifKey(field.key));
    if (it == exif.end())
        return {};
    const Exiv2::Value& value = it->value();
    switch (field.kind) {
    case ExifKind::Text: {
        const Exiv2::TypeId type = value.typeId();
        if (type == Exiv2::asciiString || type == Exiv2::undefined || type == Exiv2::string)
            return outsideText(withoutTrailingZeros(rawBytes(value)));
        return QString::fromStdString(value.toString());
    }
    case ExifKind::CommentCode:
        return QString::fromLatin1(withoutTrailingZeros(rawBytes(value).left(kUserCommentCodeSize)));
    case ExifKind::Comment: {
        const auto* comment = dynamic_cast<const Exiv2::CommentValue*>(&value);
        if (!comment)
            return outsideText(withoutTrailingZeros(rawBytes(value)));
        if (comment->charsetId() == Exiv2::CommentValue::unicode) {
            QString text = utf16LeText(rawBytes(value).mid(kUserCommentCodeSize));
            if (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
            return text;
        }
        return outsideText(withoutTrailingZeros(rawBytes(value).mid(kUserCommentCodeSize)));
    }
    case ExifKind::Ucs2:
        return utf16LeText(rawBytes(value));
    }
    return {};
}

const ExifFieldRow* exifFieldOf(const QString& name)
{
    for (const ExifFieldRow& field : kExifFields) {
        if (name.compare(QLatin1String(field.name), Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

bool iptcIsUtf8(const Exiv2::IptcData& iptc)
{
    const auto it = iptc.findId(kIptcCharacterSet, kIptcEnvelopeRecord);
    return it != iptc.end() && it->value().toString() == kIptcUtf8Marker;
}

// The text of an IPTC item; nothing for an item that holds no text.
std::optional<QString> iptcItemText(const Exiv2::Iptcdatum& item, bool utf8)
{
    if (item.record() == kIptcEnvelopeRecord && item.tag() == kIptcCharacterSet)
        return std::nullopt;
    const Exiv2::TypeId type = item.typeId();
    if (type != Exiv2::string && type != Exiv2::date && type != Exiv2::time)
        return std::nullopt;
    const QByteArray bytes = rawBytes(item.value());
    return utf8 ? QString::fromUtf8(bytes) : fromAnsi(bytes);
}

QString metadataText(const QString& fileName)
{
    const Picture image = openPicture(fileName);
    QString text;
    const Exiv2::ExifData& exif = image->exifData();
    if (!exif.empty()) {
        QStringList narrow;
        QStringList wide;
        for (const ExifFieldRow& field : kExifFields)
            (field.wide ? wide : narrow) << exifFieldText(exif, field);
        text = (narrow.join(u' ') + u' ' + wide.join(u' ')).trimmed();
    }
    const Exiv2::IptcData& iptc = image->iptcData();
    const bool utf8 = iptcIsUtf8(iptc);
    for (const Exiv2::Iptcdatum& item : iptc) {
        try {
            if (const std::optional<QString> itemText = iptcItemText(item, utf8))
                text += u' ' + *itemText;
        } catch (const std::exception&) {
        }
    }
    return text;
}

// One value of a picture whose format exiv2 reads.
QString metadataValue(const QString& fileName, const QString& valueName)
{
    if (valueName.startsWith(kIptcPrefix, Qt::CaseInsensitive)) {
        const TIptcFieldCode code = IptcFieldCode(valueName.mid(kIptcPrefix.size()));
        if (code.Record < 0)
            return {};
        const Picture image = openPicture(fileName);
        const Exiv2::IptcData& iptc = image->iptcData();
        const bool utf8 = iptcIsUtf8(iptc);
        QStringList values;
        for (const Exiv2::Iptcdatum& item : iptc) {
            if (item.record() != code.Record || item.tag() != code.DataSet)
                continue;
            if (const std::optional<QString> itemText = iptcItemText(item, utf8))
                values << *itemText;
        }
        return values.join(QStringLiteral("; "));
    }
    if (!valueName.startsWith(kExifPrefix, Qt::CaseInsensitive))
        return {};
    const ExifFieldRow* field = exifFieldOf(valueName.mid(kExifPrefix.size()));
    if (!field)
        return {};
    const Picture image = openPicture(fileName);
    return exifFieldText(image->exifData(), *field);
}

}  // namespace

void InitImageMetadataLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize(&lockOrUnlockExiv2, &exiv2Lock());
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

TIptcFieldCode IptcFieldCode(const QString& fieldName)
{
    const QString upper = fieldName.toUpper();
    for (const IptcFieldRow& field : kIptcFields) {
        if (upper == QLatin1String(field.name))
            return {kIptcApplicationRecord, field.dataSet};
    }
    return {};
}

QString GetImageMetaText(const QString& fileName)
{
    return withExiv2([&] { return metadataText(fileName); });
}

QString GetImageMetaValue(const QString& fileName, const QString& valueName)
{
    CheckFileExists(fileName);
    if (!readableFormat(fileName))
        return {};
    return withExiv2([&] { return metadataValue(fileName, valueName); });
}

bool SetImageMetaValue(const QString& fileName, const QString& valueName, const QString& value)
{
    CheckFileExists(fileName);
    if (!readableFormat(fileName) || !valueName.startsWith(kIptcPrefix, Qt::CaseInsensitive))
        return false;
    const TIptcFieldCode code = IptcFieldCode(valueName.mid(kIptcPrefix.size()));
    if (code.Record < 0)
        return false;
    // A picture reached through a link is changed where it lies.
    const QFileInfo info(QFileInfo(fileName).canonicalFilePath());
    const QString picture = info.filePath();
    // A picture marked read-only (no write permission for anyone) or that we may not write is
    // not changed.
    constexpr QFile::Permissions kAnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!info.isWritable() || !(info.permissions() & kAnyWrite))
        return false;

    // The copy beside the file takes the metadata and then replaces the file.
    QTemporaryFile copy(info.absolutePath() + QStringLiteral("/.~") + info.fileName() + QStringLiteral(".XXXXXX"));
    QFile source(picture);
    if (!copy.open())
        raiseFileError(sFileNotWritable, fileName);
    if (!source.open(QIODevice::ReadOnly))
        raiseFileError(sFileNotReadable, fileName);
    while (!source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        if (block.isEmpty() && !source.atEnd())
            raiseFileError(sFileNotReadable, fileName);
        if (copy.write(block) != block.size())
            raiseFileError(sFileNotWritable, fileName);
    }
    source.close();
    if (!copy.flush())
        raiseFileError(sFileNotWritable, fileName);
    const QString copyName = copy.fileName();
    copy.close();

    const bool written = withExiv2([&] {
        Picture image = openPicture(copyName);
        Exiv2::IptcData iptc = image->iptcData();
        const QByteArray bytes = iptcIsUtf8(iptc) ? value.toUtf8() : toAnsi(value);
        Exiv2::StringValue text(std::string(bytes.constData(), std::size_t(bytes.size())));
        const auto it = iptc.findId(code.DataSet, code.Record);
        if (it != iptc.end())
            it->setValue(&text);
        else if (iptc.add(Exiv2::IptcKey(code.DataSet, code.Record), &text) != 0)
            return false;
        image->setIptcData(iptc);
        std::lock_guard lock(exiv2Lock());
        image->writeMetadata();
        return true;
    });
    if (!written)
        return false;
    // On the disk before it takes the picture's name (exiv2 may have put a new file there).
    QFile synced(copyName);
    if (!synced.open(QIODevice::ReadOnly) || ::fsync(synced.handle()) != 0)
        raiseFileError(sFileNotWritable, fileName);
    synced.close();
    // The picture's own permission bits (the "user" ones only say what we may do).
    QFile::setPermissions(copyName, info.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
    if (std::rename(QFile::encodeName(copyName).constData(), QFile::encodeName(picture).constData()) != 0)
        raiseFileError(sFileNotWritable, fileName);
    copy.setAutoRemove(false);
    return true;
}

double GetImageDateTimeOriginal(const QString& fileName)
{
    try {
        const Picture image = openPicture(fileName);
        const Exiv2::ExifData& exif = image->exifData();
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
        if (it == exif.end())
            return -1;
        const QString text = QString::fromLatin1(withoutTrailingZeros(rawBytes(it->value()))).trimmed();
        // A recording time knows no zone: read in UTC, so an hour the local clock skips stays.
        const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy:MM:dd"));
        const QTime time = text.size() == 19 && text.at(10) == u' '
                               ? QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"))
                               : QTime();
        const QDateTime value(date, time, Qt::UTC);
        return date.isValid() && time.isValid() ? DateTimeToDayNumber(value) : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace zv
