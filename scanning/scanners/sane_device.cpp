#include "scanning/scanners/sane_device.h"

#include <execinfo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include <QByteArray>

#include <sane/saneopts.h>

#include "foundation/files/file_security.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsSaneGood, "Erfolgreich");
ZV_RESTEXT(rsSaneUnsupported, "Der Vorgang wird vom Scanner nicht unterstützt.");
ZV_RESTEXT(rsSaneCancelled, "Der Vorgang wurde abgebrochen.");
ZV_RESTEXT(rsSaneDeviceBusy, "Der Scanner ist belegt.");
ZV_RESTEXT(rsSaneInval, "Der Scanner hat den Wert abgelehnt.");
ZV_RESTEXT(rsSaneEof, "Es liegen keine weiteren Daten vor.");
ZV_RESTEXT(rsSaneJammed, "Papierstau im Einzug.");
ZV_RESTEXT(rsSaneNoDocs, "Im Einzug liegt kein Papier.");
ZV_RESTEXT(rsSaneCoverOpen, "Die Abdeckung des Scanners ist offen.");
ZV_RESTEXT(rsSaneIoError, "Fehler bei der Übertragung vom Scanner.");
ZV_RESTEXT(rsSaneNoMem, "Nicht genügend Speicher.");
ZV_RESTEXT(rsSaneAccessDenied, "Der Zugriff auf den Scanner wurde verweigert.");
ZV_RESTEXT(rsSaneUnknown, "Unbekannter Fehler des Scanners (%d).");

namespace {

// The log file of the SANE calls: set on the main thread while developer mode is on, read by
// every thread that logs.
std::mutex logMutex;
QString logFileName;

// The library's users; the first initialises it, the last ends it.
std::mutex sessionMutex;
int sessionCount = 0;

QString statusName(SANE_Status status)
{
    return QString::fromUtf8(sane_strstatus(status));
}

void logCall(const QString& call, SANE_Status status)
{
    SaneLog(call + QStringLiteral(": ") + statusName(status));
}

// Refreshes the log file's name from the configuration (main thread).
void updateLogFileName()
{
    const TConfiguration* config = Configuration();
    const QString name =
        DevActive && config ? config->GetUserLogFileName(QStringLiteral("zetwain"), false) : QString();
    const std::lock_guard lock(logMutex);
    logFileName = name;
}

bool isNumeric(const SANE_Option_Descriptor* desc)
{
    return desc->type == SANE_TYPE_INT || desc->type == SANE_TYPE_FIXED || desc->type == SANE_TYPE_BOOL;
}

double wordToNumber(const SANE_Option_Descriptor* desc, SANE_Word word)
{
    return desc->type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
}

SANE_Word numberToWord(const SANE_Option_Descriptor* desc, double value)
{
    return desc->type == SANE_TYPE_FIXED ? SANE_FIX(value) : SANE_Word(std::lround(value));
}

using Frame = SaneFrame;

// The whole lines the frame brought, at most as many as announced.
int frameLines(const Frame& frame)
{
    if (frame.params.bytes_per_line <= 0)
        return 0;
    const qsizetype received = frame.bytes.size() / frame.params.bytes_per_line;
    return int(frame.params.lines > 0 ? std::min<qsizetype>(frame.params.lines, received) : received);
}

// Whether a line of the frame holds `samples` samples of its depth.
bool linesHoldSamples(const Frame& frame, int samples)
{
    const qint64 bits = qint64(samples) * frame.params.depth;
    return qint64(frame.params.bytes_per_line) * 8 >= bits;
}

// One sample of a line: bit, byte or 16-bit word by the depth; 1-bit samples are 0 or 1.
int sampleAt(const uchar* line, int depth, int index)
{
    switch (depth) {
    case 1: return (line[index / 8] >> (7 - index % 8)) & 1;
    case 8: return line[index];
    case 16: return reinterpret_cast<const quint16*>(line)[index];
    }
    return 0;
}

// Grey pages keep their depth; a 1-bit grey page sets its bits for black.
QImage greyImage(const Frame& frame)
{
    const SANE_Parameters& p = frame.params;
    const int width = p.pixels_per_line;
    const int height = frameLines(frame);
    QImage::Format format = QImage::Format_Invalid;
    switch (p.depth) {
    case 1: format = QImage::Format_Mono; break;
    case 8: format = QImage::Format_Grayscale8; break;
    case 16: format = QImage::Format_Grayscale16; break;
    }
    if (format == QImage::Format_Invalid || width <= 0 || height <= 0 || !linesHoldSamples(frame, width))
        return {};
    QImage image(width, height, format);
    if (image.isNull())
        return {};
    if (p.depth == 1)
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    const int rowBytes = std::min<int>(p.bytes_per_line, int(image.bytesPerLine()));
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), frame.bytes.constData() + qsizetype(y) * p.bytes_per_line, size_t(rowBytes));
    return image;
}

// Colour pages: 8-bit samples as RGB888, 16-bit ones as 64-bit RGB; 1-bit samples (set = full
// intensity) as RGB888. `planes` holds one interleaved frame or the red, green and blue frames.
QImage colourImage(const std::vector<const Frame*>& planes)
{
    const SANE_Parameters& p = planes.front()->params;
    const int width = p.pixels_per_line;
    const bool interleaved = planes.size() == 1;
    int height = frameLines(*planes.front());
    for (const Frame* f : planes) {
        height = std::min(height, frameLines(*f));
        if (!linesHoldSamples(*f, interleaved ? width * 3 : width))
            return {};
    }
    if (width <= 0 || height <= 0 || (p.depth != 1 && p.depth != 8 && p.depth != 16))
        return {};
    const bool wide = p.depth == 16;
    QImage image(width, height, wide ? QImage::Format_RGBX64 : QImage::Format_RGB888);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        uchar* out = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const Frame& f = *planes[interleaved ? 0 : size_t(c)];
                const auto* line = reinterpret_cast<const uchar*>(f.bytes.constData()) +
                                   qsizetype(y) * f.params.bytes_per_line;
                int value = sampleAt(line, p.depth, interleaved ? x * 3 + c : x);
                if (p.depth == 1)
                    value = value ? 255 : 0;
                if (wide)
                    reinterpret_cast<quint16*>(out)[x * 4 + c] = quint16(value);
                else
                    out[x * 3 + c] = uchar(value);
            }
            if (wide)
                reinterpret_cast<quint16*>(out)[x * 4 + 3] = 0xFFFF;
        }
    }
    return image;
}

}  // namespace

QImage SaneImageOfFrames(const std::vector<SaneFrame>& frames)
{
    if (frames.empty())
        return {};
    const SANE_Frame format = frames.front().params.format;
    if (format == SANE_FRAME_GRAY)
        return greyImage(frames.front());
    if (format == SANE_FRAME_RGB)
        return colourImage({&frames.front()});
    // Three-pass devices send the colours one frame each, in an order of their own.
    std::vector<const Frame*> planes(3, nullptr);
    for (const Frame& f : frames) {
        switch (f.params.format) {
        case SANE_FRAME_RED: planes[0] = &f; break;
        case SANE_FRAME_GREEN: planes[1] = &f; break;
        case SANE_FRAME_BLUE: planes[2] = &f; break;
        case SANE_FRAME_GRAY:
        case SANE_FRAME_RGB: return {};
        }
    }
    for (const Frame* plane : planes) {
        const SANE_Parameters& first = frames.front().params;
        if (!plane || plane->params.bytes_per_line != first.bytes_per_line || plane->params.depth != first.depth ||
            plane->params.pixels_per_line != first.pixels_per_line)
            return {};
    }
    return colourImage(planes);
}

QString SaneStatusText(SANE_Status status)
{
    switch (status) {
    case SANE_STATUS_GOOD: return LoadResString(rsSaneGood);
    case SANE_STATUS_UNSUPPORTED: return LoadResString(rsSaneUnsupported);
    case SANE_STATUS_CANCELLED: return LoadResString(rsSaneCancelled);
    case SANE_STATUS_DEVICE_BUSY: return LoadResString(rsSaneDeviceBusy);
    case SANE_STATUS_INVAL: return LoadResString(rsSaneInval);
    case SANE_STATUS_EOF: return LoadResString(rsSaneEof);
    case SANE_STATUS_JAMMED: return LoadResString(rsSaneJammed);
    case SANE_STATUS_NO_DOCS: return LoadResString(rsSaneNoDocs);
    case SANE_STATUS_COVER_OPEN: return LoadResString(rsSaneCoverOpen);
    case SANE_STATUS_IO_ERROR: return LoadResString(rsSaneIoError);
    case SANE_STATUS_NO_MEM: return LoadResString(rsSaneNoMem);
    case SANE_STATUS_ACCESS_DENIED: return LoadResString(rsSaneAccessDenied);
    }
    return SafeFormat(LoadResString(rsSaneUnknown), {int(status)});
}

void SaneLog(const QString& line)
{
    QString fileName;
    {
        const std::lock_guard lock(logMutex);
        fileName = logFileName;
    }
    if (!fileName.isEmpty())
        WriteErrorLog(line, fileName);
}

// ---------------------------------------------------------------- SaneSession

namespace {

// Back ends read in threads that they cancel asynchronously. The C library loads its unwinder on
// the first cancel or thread exit; if a reader that is leaving is cancelled while it loads it, the
// loader's lock stays held for ever and the next sane_exit (or any library load) hangs. Loading the
// unwinder once up front (a backtrace does it) closes that window.
void loadUnwinderOnce()
{
    static const bool loaded = [] {
        void* frame = nullptr;
        return backtrace(&frame, 1) >= 0;
    }();
    Q_UNUSED(loaded);
}

}  // namespace

SaneSession::SaneSession()
{
    updateLogFileName();
    loadUnwinderOnce();
    const std::lock_guard lock(sessionMutex);
    if (sessionCount == 0) {
        SANE_Int version = 0;
        const SANE_Status status = sane_init(&version, nullptr);
        logCall(QStringLiteral("sane_init"), status);
        if (status != SANE_STATUS_GOOD)
            throw EZeError(SaneStatusText(status));
    }
    ++sessionCount;
}

SaneSession::~SaneSession()
{
    const std::lock_guard lock(sessionMutex);
    if (--sessionCount == 0) {
        sane_exit();
        SaneLog(QStringLiteral("sane_exit"));
    }
}

QStringList SaneSession::DeviceNames() const
{
    const SANE_Device** devices = nullptr;
    const SANE_Status status = sane_get_devices(&devices, SANE_FALSE);
    logCall(QStringLiteral("sane_get_devices"), status);
    QStringList names;
    if (status != SANE_STATUS_GOOD || !devices)
        return names;
    for (int i = 0; devices[i]; ++i)
        names.append(QString::fromUtf8(devices[i]->name));
    return names;
}

// ---------------------------------------------------------------- SaneDevice

struct SaneDevice::Private {
    SaneSession session;
    QString name;
    SANE_Handle handle = nullptr;

    // The active option of the name and its number; null when there is none.
    const SANE_Option_Descriptor* option(const char* optionName, SANE_Int* index = nullptr) const
    {
        SANE_Int count = 0;
        if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
            return nullptr;
        for (SANE_Int i = 1; i < count; ++i) {
            const SANE_Option_Descriptor* desc = sane_get_option_descriptor(handle, i);
            if (!desc || !desc->name || std::strcmp(desc->name, optionName) != 0)
                continue;
            if (!SANE_OPTION_IS_ACTIVE(desc->cap))
                return nullptr;
            if (index)
                *index = i;
            return desc;
        }
        return nullptr;
    }
};

SaneDevice::SaneDevice(const QString& name) : d(std::make_unique<Private>())
{
    d->name = name;
    if (!d->session.DeviceNames().contains(name))
        throw EZeError(SafeFormat(LoadResString(rsNotFoundQuoted), {name}));
    const SANE_Status status = sane_open(name.toUtf8().constData(), &d->handle);
    logCall(QStringLiteral("sane_open(%1)").arg(name), status);
    if (status != SANE_STATUS_GOOD) {
        d->handle = nullptr;
        throw EZeError(SafeFormat(LoadResString(rsScannerConnectFailed), {name}) + QStringLiteral("\r\n") +
                       SaneStatusText(status));
    }
}

SaneDevice::~SaneDevice()
{
    if (d->handle) {
        sane_close(d->handle);
        SaneLog(QStringLiteral("sane_close(%1)").arg(d->name));
    }
}

const QString& SaneDevice::Name() const
{
    return d->name;
}

bool SaneDevice::HasOption(const char* name) const
{
    return d->option(name) != nullptr;
}

bool SaneDevice::CanSetOption(const char* name) const
{
    const SANE_Option_Descriptor* desc = d->option(name);
    return desc && SANE_OPTION_IS_SETTABLE(desc->cap);
}

SANE_Unit SaneDevice::Unit(const char* name) const
{
    const SANE_Option_Descriptor* desc = d->option(name);
    return desc ? desc->unit : SANE_UNIT_NONE;
}

std::optional<double> SaneDevice::ReadNumber(const char* name) const
{
    SANE_Int index = 0;
    const SANE_Option_Descriptor* desc = d->option(name, &index);
    if (!desc || !isNumeric(desc) || desc->size < SANE_Int(sizeof(SANE_Word)))
        return std::nullopt;
    std::vector<SANE_Word> words(size_t(desc->size) / sizeof(SANE_Word));
    if (sane_control_option(d->handle, index, SANE_ACTION_GET_VALUE, words.data(), nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    return wordToNumber(desc, words.front());
}

std::optional<QString> SaneDevice::ReadString(const char* name) const
{
    SANE_Int index = 0;
    const SANE_Option_Descriptor* desc = d->option(name, &index);
    if (!desc || desc->type != SANE_TYPE_STRING || desc->size <= 0)
        return std::nullopt;
    QByteArray buffer(desc->size + 1, '\0');
    if (sane_control_option(d->handle, index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    return QString::fromUtf8(buffer.constData());
}

QStringList SaneDevice::StringValues(const char* name) const
{
    const SANE_Option_Descriptor* desc = d->option(name);
    QStringList values;
    if (!desc || desc->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return values;
    for (const SANE_String_Const* s = desc->constraint.string_list; s && *s; ++s)
        values.append(QString::fromUtf8(*s));
    return values;
}

SaneNumberConstraint SaneDevice::NumberConstraint(const char* name) const
{
    const SANE_Option_Descriptor* desc = d->option(name);
    SaneNumberConstraint c;
    if (!desc || !isNumeric(desc))
        return c;
    if (desc->constraint_type == SANE_CONSTRAINT_RANGE && desc->constraint.range) {
        c.kind = SaneNumberConstraint::Range;
        c.min = wordToNumber(desc, desc->constraint.range->min);
        c.max = wordToNumber(desc, desc->constraint.range->max);
        c.quant = wordToNumber(desc, desc->constraint.range->quant);
    } else if (desc->constraint_type == SANE_CONSTRAINT_WORD_LIST && desc->constraint.word_list) {
        // The first word is the number of words that follow.
        c.kind = SaneNumberConstraint::List;
        const SANE_Word* list = desc->constraint.word_list;
        for (SANE_Word i = 1; i <= list[0]; ++i)
            c.values.append(wordToNumber(desc, list[i]));
    }
    return c;
}

SANE_Status SaneDevice::SetNumber(const char* name, double value)
{
    SANE_Int index = 0;
    const SANE_Option_Descriptor* desc = d->option(name, &index);
    SANE_Status status = SANE_STATUS_UNSUPPORTED;
    if (desc && isNumeric(desc) && desc->size == SANE_Int(sizeof(SANE_Word)) && SANE_OPTION_IS_SETTABLE(desc->cap)) {
        const SaneNumberConstraint c = NumberConstraint(name);
        // A tolerance of a thousandth keeps values converted from millimetres within the range.
        if (c.kind == SaneNumberConstraint::Range && (value < c.min - 1e-3 || value > c.max + 1e-3)) {
            status = SANE_STATUS_INVAL;
        } else {
            SANE_Word word = numberToWord(desc, value);
            SANE_Int info = 0;
            status = sane_control_option(d->handle, index, SANE_ACTION_SET_VALUE, &word, &info);
        }
    }
    logCall(QStringLiteral("sane_control_option(%1, %2)").arg(QLatin1String(name)).arg(value), status);
    return status;
}

SANE_Status SaneDevice::SetString(const char* name, const QString& value)
{
    SANE_Int index = 0;
    const SANE_Option_Descriptor* desc = d->option(name, &index);
    SANE_Status status = SANE_STATUS_UNSUPPORTED;
    if (desc && desc->type == SANE_TYPE_STRING && SANE_OPTION_IS_SETTABLE(desc->cap)) {
        QByteArray buffer = value.toUtf8();
        buffer.resize(std::max<qsizetype>(buffer.size() + 1, desc->size), '\0');
        SANE_Int info = 0;
        status = sane_control_option(d->handle, index, SANE_ACTION_SET_VALUE, buffer.data(), &info);
    }
    logCall(QStringLiteral("sane_control_option(%1, %2)").arg(QLatin1String(name), value), status);
    return status;
}

SANE_Status SaneDevice::Parameters(SANE_Parameters& params) const
{
    return sane_get_parameters(d->handle, &params);
}

SANE_Status SaneDevice::Start()
{
    const SANE_Status status = sane_start(d->handle);
    logCall(QStringLiteral("sane_start"), status);
    return status;
}

SANE_Status SaneDevice::ReadPage(QImage& page, const std::function<void(int)>& progress)
{
    page = QImage();
    std::vector<Frame> frames;
    std::vector<SANE_Byte> buffer(256 * 1024);
    int lastPercent = -1;
    for (;;) {
        if (!frames.empty()) {
            const SANE_Status status = Start();
            if (status != SANE_STATUS_GOOD)
                return status;
        }
        Frame& frame = frames.emplace_back();
        SANE_Status status = sane_get_parameters(d->handle, &frame.params);
        if (status != SANE_STATUS_GOOD) {
            logCall(QStringLiteral("sane_get_parameters"), status);
            return status;
        }
        const SANE_Parameters& p = frame.params;
        SaneLog(QStringLiteral("sane_get_parameters: format %1, depth %2, %3 x %4 pixels, %5 bytes per line")
                    .arg(int(p.format))
                    .arg(p.depth)
                    .arg(p.pixels_per_line)
                    .arg(p.lines)
                    .arg(p.bytes_per_line));
        // A colour page of a three-pass device comes as three frames.
        const int frameCount = p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB ? 1 : 3;
        const qint64 expected = p.lines > 0 ? qint64(p.bytes_per_line) * p.lines : -1;
        if (expected > 0)
            frame.bytes.reserve(expected);
        for (;;) {
            SANE_Int length = 0;
            status = sane_read(d->handle, buffer.data(), SANE_Int(buffer.size()), &length);
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD) {
                logCall(QStringLiteral("sane_read"), status);
                return status;
            }
            frame.bytes.append(reinterpret_cast<const char*>(buffer.data()), length);
            if (expected > 0 && progress) {
                const qint64 done = qint64(frames.size() - 1) * expected + frame.bytes.size();
                const int percent = int(std::min<qint64>(100, done * 100 / (expected * frameCount)));
                if (percent > lastPercent) {
                    lastPercent = percent;
                    progress(percent);
                }
            }
        }
        SaneLog(QStringLiteral("sane_read: %1 bytes").arg(frame.bytes.size()));
        if (p.last_frame)
            break;
        if (frames.size() >= 3)
            return SANE_STATUS_IO_ERROR;
    }
    page = SaneImageOfFrames(frames);
    return page.isNull() ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;
}

void SaneDevice::Cancel()
{
    sane_cancel(d->handle);
    SaneLog(QStringLiteral("sane_cancel"));
}

QList<int> ResolutionListOf(const SaneNumberConstraint& constraint)
{
    QList<int> list;
    if (constraint.kind == SaneNumberConstraint::List) {
        for (double value : constraint.values)
            list.append(int(value));
        return list;
    }
    if (constraint.kind != SaneNumberConstraint::Range || constraint.min <= 0 || constraint.max <= 0)
        return list;
    const int min = int(constraint.min);
    const int max = int(constraint.max);
    if (min >= 20 && min <= 99)
        list.append(min);
    const int step = std::max(int(constraint.quant), 100);
    for (int value = 100; value < constraint.max; value += step)
        list.append(value);
    list.append(max);
    return list;
}

}  // namespace zv
