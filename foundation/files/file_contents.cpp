#include "foundation/files/file_contents.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <tiffio.h>

#include "foundation/ansi_codec.h"
#include "foundation/files/ciphers.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/text_encoding.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsSearchPatternTooLarge, "FileContainsString: search for is to large");

namespace {

constexpr qint64 kChunkSize = 1048576;            // 1 MiB
constexpr qint64 kWholeReadLimit = 10 * kChunkSize;  // 10 MiB

}  // namespace

// ---- Reading and writing contents

bool LoadTextFromFile(const QString& fileName, QString& text, int /*maxLength*/, bool utf8WithoutMark)
{
    text.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    TTextEncoding encoding = DetectTextEncoding(data);
    if (utf8WithoutMark && encoding == TTextEncoding::Ansi)
        encoding = TTextEncoding::Utf8NoMark;
    text = DecodeText(QByteArrayView(data).sliced(ByteOrderMark(encoding).size()), encoding);
    return true;
}

bool ReadFilePartToAnsiString(const QString& fileName, QByteArray& bytes, qint64 start, qint64 count)
{
    bytes.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 offset = std::max<qint64>(start, 1) - 1;
    if (offset >= file.size())
        return true;
    if (!file.seek(offset))
        return false;
    QByteArray data = count < 0 ? file.readAll() : file.read(count);
    if (file.error() != QFileDevice::NoError)
        return false;
    bytes = std::move(data);
    return true;
}

bool ReadFileToAnsiString(const QString& fileName, QByteArray& bytes, qint64 count)
{
    return ReadFilePartToAnsiString(fileName, bytes, 1, count);
}

void WriteAnsiStringToFile(const QByteArray& bytes, const QString& fileName, bool overwrite)
{
    if (!overwrite && QFileInfo::exists(fileName))
        throw EZeError(SafeFormat(LoadResString(rsFileAlreadyExists), {fileName}));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        raiseFileError(sFileNotWritable, fileName);
}

void SaveTextToFileAnsi(const QString& text, const QString& fileName, bool overwrite)
{
    if (!overwrite && QFileInfo::exists(fileName))
        return;
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(toAnsi(text));
        file.commit();
    }
}

// ---- Search, comparison and digests

bool FileContainsText(const QString& fileName, const QString& text)
{
    if (text.isEmpty())
        return false;
    const QFileInfo info(fileName);
    if (!info.exists())
        return false;
    if (info.size() > kWholeReadLimit)
        return FileContainsBytes(fileName, toAnsi(text));
    QByteArray data;
    return ReadFileToAnsiString(fileName, data) && fromAnsi(data).contains(text);
}

bool FileContainsBytes(const QString& fileName, const QByteArray& bytes)
{
    if (bytes.size() > kChunkSize)
        throw EZeError(LoadResString(rsSearchPatternTooLarge));
    if (bytes.isEmpty())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    qint64 position = 0;
    for (;;) {
        if (!file.seek(position))
            return false;
        const QByteArray chunk = file.read(kChunkSize);
        if (chunk.isEmpty())
            return false;
        if (chunk.contains(bytes))
            return true;
        const qint64 end = position + chunk.size();
        if (end >= size)
            return false;
        // Overlap the next chunk so that a match across the border is found.
        position = end - (bytes.size() - 1);
    }
}

bool SameFileContent(const QString& fileName1, const QString& fileName2)
{
    const QFileInfo info1(fileName1);
    const QFileInfo info2(fileName2);
    if (!info1.exists() || !info2.exists() || info1.size() != info2.size())
        return false;
    QByteArray data1;
    QByteArray data2;
    return ReadFileToAnsiString(fileName1, data1) && ReadFileToAnsiString(fileName2, data2) && data1 == data2;
}

QString StringMD5Hex(const QString& text)
{
    return QString::fromLatin1(md5Digest(toAnsi(text)).toHex());
}

QString FileMD5Hex(const QString& fileName)
{
    return MD5HexOfFile(fileName);
}

// ---- HTML

QString RemoveHtmlElement(const QString& html, const QString& elementName)
{
    QString result = html;
    QString upper = html.toUpper();
    const QString name = elementName.toUpper();
    const QString closing = QLatin1String("</") + name;
    // The first opening tag may carry attributes; later ones are looked for without.
    QString opening = QLatin1Char('<') + name;
    for (qsizetype start = upper.indexOf(opening); start >= 0; start = upper.indexOf(opening)) {
        // The closing tag is looked for after the opening one, so that a stray closing tag in
        // front cannot make the removal run backwards.
        const qsizetype close = upper.indexOf(closing, start);
        const qsizetype end = close < 0 ? upper.size() : std::min(upper.size(), close + name.size() + 3);
        result.remove(start, end - start);
        upper.remove(start, end - start);
        opening = QLatin1Char('<') + name + QLatin1Char('>');
    }
    return result;
}

QString HtmlToText(const QString& html, bool decodeEntities)
{
    QString source = html;
    if (!decodeEntities)
        source = RemoveHtmlElement(RemoveHtmlElement(source, QStringLiteral("script")), QStringLiteral("head"));
    QString text;
    text.reserve(source.size());
    bool inTag = false;
    for (const QChar c : std::as_const(source)) {
        if (inTag) {
            if (c == QLatin1Char('>')) {
                inTag = false;
                text.append(QLatin1Char(' '));
            }
        } else if (c == QLatin1Char('<')) {
            inTag = true;
        } else {
            text.append(c);
        }
    }
    if (decodeEntities) {
        static const struct {
            const char* entity;
            char16_t character;
        } entities[] = {{"&auml;", u'ä'}, {"&ouml;", u'ö'}, {"&uuml;", u'ü'}, {"&szlig;", u'ß'}, {"&nbsp;", u' '}};
        for (const auto& e : entities)
            text.replace(QLatin1String(e.entity), QString(QChar(e.character)), Qt::CaseInsensitive);
        return text;
    }
    QString result;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& line : lines) {
        if (std::any_of(line.begin(), line.end(), [](QChar c) { return c != QLatin1Char(' '); }))
            result += line + QLatin1Char('\n');
    }
    return result;
}

// ---- TIFF

namespace {

// Registers the text tag being written with libtiff, so that it is written as ASCII.
thread_local ttag_t t_textTag = 0;
TIFFExtendProc g_parentExtender = nullptr;
char g_textTagName[] = "ZevaraText";

void textTagExtender(TIFF* tiff)
{
    if (t_textTag != 0) {
        const TIFFFieldInfo info = {t_textTag, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_ASCII, FIELD_CUSTOM,
                                    1, 0, g_textTagName};
        TIFFMergeFieldInfo(tiff, &info, 1);
    }
    if (g_parentExtender)
        g_parentExtender(tiff);
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

}  // namespace

void WriteTiffTextTag(const QString& tiffFileName, const QString& text, int tagOffset)
{
    static std::once_flag extenderInstalled;
    std::call_once(extenderInstalled, [] { g_parentExtender = TIFFSetTagExtender(textTagExtender); });

    QFile original(tiffFileName);
    if (!original.open(QIODevice::ReadOnly))
        raiseFileError(sFileNotReadable, tiffFileName);
    const QByteArray contents = original.readAll();
    original.close();

    // The tag is written into a copy beside the file, which then replaces it in one step.
    const QFileInfo info(tiffFileName);
    QTemporaryFile copy(info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1String(".XXXXXX"));
    if (!copy.open() || copy.write(contents) != contents.size() || !copy.flush())
        raiseFileError(sFileNotWritable, tiffFileName);
    copy.close();

    // Every directory read while the file is open must know the tag.
    struct TagRegistration {
        explicit TagRegistration(ttag_t tag) { t_textTag = tag; }
        ~TagRegistration() { t_textTag = 0; }
    } registration(ttag_t(40000 + tagOffset));
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(copy.fileName()).constData(), "r+"));
    if (!tiff || !TIFFSetDirectory(tiff.get(), 0))
        raiseFileError(sFileNotReadable, tiffFileName);
    const QByteArray ansi = toAnsi(text);
    if (TIFFSetField(tiff.get(), ttag_t(40000 + tagOffset), ansi.constData()) != 1
        || TIFFRewriteDirectory(tiff.get()) != 1)
        raiseFileError(sFileNotWritable, tiffFileName);
    TIFFClose(tiff.release());

    QFile::setPermissions(copy.fileName(), original.permissions());
    if (std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(tiffFileName).constData()) != 0)
        raiseFileError(sFileNotWritable, tiffFileName);
    copy.setAutoRemove(false);
}

}  // namespace zv
