#include "capture/text/qrp_report.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include "capture/text/converter_state.h"
#include "capture/text/metafile_text.h"
#include "foundation/date_text.h"
#include "foundation/files/file_errors.h"
#include "foundation/settings/registry.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kHeaderReadSize = 32;
// The largest day count that is a date (31 December 9999).
constexpr double kLastDayNumber = 2958465.0;

// Where the first page's metafile has "EMF" and a zero byte, for each header size, in the order
// they are probed.
struct HeaderProbe {
    qint64 offset;
    int headerSize;
};
constexpr HeaderProbe kHeaderProbes[] = {{173, 124}, {169, 120}, {145, 96}, {177, 128}};

[[noreturn]] void raiseReadError()
{
    throw EZeError(LoadResString(rsStreamReadError));
}

[[noreturn]] void raiseOutsideFile()
{
    throw EZeError(LoadResString(rsQrpPageOutsideFile));
}

qint32 readInt32(QIODevice& stream)
{
    char bytes[4];
    if (stream.read(bytes, 4) != 4)
        raiseReadError();
    return qFromLittleEndian<qint32>(bytes);
}

// Goes to a record's start read from the file: it must hold at least the record's page number
// and next-record offset.
void goToRecord(QIODevice& stream, qint64 offset)
{
    if (offset < 0 || offset + 8 > stream.size())
        raiseOutsideFile();
    stream.seek(offset);
}

void stepBack(QIODevice& stream, qint64 count)
{
    if (stream.pos() < count)
        raiseOutsideFile();
    stream.seek(stream.pos() - count);
}

// The smallest page record: page number, next offset, a metafile header and the own start.
constexpr qint64 kSmallestRecord = 8 + 88 + 4;

// One more step of a walk from record to record; a report has no more records than pages, nor
// more than its file has room for.
void countStep(qint64& steps, qint64 limit)
{
    if (++steps > limit)
        raiseOutsideFile();
}

}  // namespace

TQrpHeader ReadQrpHeader(QIODevice& stream)
{
    const QByteArray bytes = stream.read(kHeaderReadSize);
    if (bytes.size() != kHeaderReadSize)
        raiseReadError();
    TQrpHeader header;
    header.PageCount = qFromLittleEndian<qint32>(bytes.constData() + 8);
    const double dayNumber = qFromLittleEndian<double>(bytes.constData() + 16);
    if (std::isfinite(dayNumber) && std::fabs(dayNumber) <= kLastDayNumber)
        header.Created = DayNumberToDateTime(dayNumber);
    header.Flag = quint8(bytes.at(25));
    return header;
}

int GetQrpHeaderSize(QIODevice& stream)
{
    const qint64 saved = stream.pos();
    int headerSize = 0;
    for (const HeaderProbe& probe : kHeaderProbes) {
        if (stream.seek(probe.offset) && stream.read(4) == QByteArrayView("EMF\0", 4)) {
            headerSize = probe.headerSize;
            break;
        }
    }
    stream.seek(saved);
    if (headerSize == 0)
        throw EZeError(LoadResString(rsQrpHeaderSizeInvalid));
    return headerSize;
}

bool SeekQrpPage(QIODevice& stream, int page, int lastPage, TMetafile& metafile)
{
    if (page > lastPage)
        return false;
    if (page == 1) {
        stream.seek(GetQrpHeaderSize(stream));
    } else {
        if (stream.pos() >= stream.size()) {
            if (stream.size() < 4)
                raiseOutsideFile();
            stream.seek(stream.size() - 4);
            goToRecord(stream, readInt32(stream));
        }
        qint32 number = readInt32(stream);
        stepBack(stream, 4);
        const qint64 limit = std::min<qint64>(lastPage, stream.size() / kSmallestRecord);
        qint64 steps = 0;
        if (number < page) {
            for (;;) {
                number = readInt32(stream);
                if (number == page)
                    break;
                countStep(steps, limit);
                goToRecord(stream, readInt32(stream));
            }
            stepBack(stream, 4);
        } else if (number > page) {
            for (;;) {
                number = readInt32(stream);
                if (number == page)
                    break;
                countStep(steps, limit);
                stepBack(stream, 8);
                goToRecord(stream, readInt32(stream));
            }
            stepBack(stream, 4);
        }
    }
    readInt32(stream);  // the page number
    readInt32(stream);  // the next record's offset
    metafile.LoadFromStream(stream);
    readInt32(stream);  // the record's own start
    return true;
}

int ReadQrpPage(const QString& fileName, int pageNo, QBuffer* stream)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(sFileNotReadable, fileName);
    const TQrpHeader header = ReadQrpHeader(file);
    if (pageNo > header.PageCount)
        return 0;
    if (!stream)
        return header.PageCount;
    if (header.Flag != 0)
        return 0;
    TMetafile metafile;
    if (!SeekQrpPage(file, 1, header.PageCount, metafile))
        return 0;
    if (stream->isOpen())
        stream->close();
    stream->setData(QByteArray());
    stream->open(QIODevice::ReadWrite);
    metafile.SaveToStream(*stream);
    stream->seek(0);
    return header.PageCount;
}

int QrpPageCount(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(sFileNotReadable, fileName);
    GetQrpHeaderSize(file);
    return ReadQrpPage(fileName, 1, nullptr);
}

bool TConverterState::ConvertQrp2Txt()
{
    try {
        QFile file(FSrcFile);
        if (!file.open(QIODevice::ReadOnly))
            raiseFileError(sFileNotReadable, FSrcFile);
        const TQrpHeader header = ReadQrpHeader(file);
        FDocumentText = DateTimeToText(header.Created);
        if (header.Flag != 0)
            return false;
        TMetafile metafile;
        for (int page = 1; page <= header.PageCount; ++page) {
            if (!SeekQrpPage(file, page, header.PageCount, metafile))
                return false;
            FDocumentText += kCrLf + GetMetafileText(metafile);
        }
        return true;
    } catch (const std::exception&) {
        // Execute's line names the file.
        return false;
    }
}

}  // namespace zv
