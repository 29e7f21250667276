/*
 * Presents one SANE device as a scanner with TWAIN-style settings: it translates sources, modes,
 * resolutions and millimetre frames into device options and runs the acquisition. The constructor
 * opens the device and records in m_currSettings what it can do; SetupScanner sends a requested
 * value when both the request and this record allow it, and then updates the record. ExecuteScan
 * scans with whatever the device holds at that moment, so a setup has to come before it. During a
 * scan a helper thread alone reads the device, while the calling thread handles pages and progress
 * in an event loop.
 */
#include "scanning/scanners/sane_scanner.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <sane/saneopts.h>

#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "scanning/scanners/sane_device.h"

namespace zv {

ZV_RESTEXT(rsScannerDevice, "Gerät");
ZV_RESTEXT(rsScannerMaxHeight, "Max. Höhe (Height) ");
ZV_RESTEXT(rsScannerMaxWidth, "Max. Breite (Width) ");
// The placeholders are filled by position: %0 with the x value, %1 with the y value, both already
// formatted by number2.
ZV_RESTEXT(rsScannerCurrResolution, "Akt. Auflösung X=%0:s, Y=%1:s");
ZV_RESTEXT(rsScannerFeederLoaded, "Der Einzelblatteinzug (ADF) enthält Papier");
ZV_RESTEXT(rsScannerFeederEmpty, "Der Einzelblatteinzug (ADF) ist leer");
// Kept in lower case; SetupScanner raises the first letter because the word opens its message
// there.
ZV_RESTEXT(rsScannerColourMode, "farbmodus");

namespace {

const QString kSetupScannerDlg = QStringLiteral("Scanner.SetupScanner");
const QString kSetImageFrameDlg = QStringLiteral("ErrorScannerSetImageframe");
// The sensor some back ends offer for paper in their feeder.
constexpr char kPageLoaded[] = "page-loaded";

struct SaneMode {
    const char* name;
    int pixelType;
};

// A mode missing here maps to -1 and is therefore not offered as a pixel type. Several names may
// share a number, since a device's modes are searched by number in the device's own order.
constexpr SaneMode kSaneModes[] = {
    {"Lineart", 0}, {"Binary", 0}, {"Halftone", 0}, {"Gray", 1}, {"Color", 2},
};

// The index is the pixel type number, so the order must not change; a new entry at the end is
// covered by the bounds check in TwainPixelTypeString.
const ResText* const kTwainPixelTypes[] = {
    &rsPixelTypeBW,  &rsPixelTypeGray, &rsPixelTypeRGB,  &rsPixelTypePalette, &rsPixelTypeCMY,
    &rsPixelTypeCMYK, &rsPixelTypeYUV,  &rsPixelTypeYUVK, &rsPixelTypeCieXYZ,
};

// Source values name the flatbed, the feeder ("ADF", "ADF Front", "Automatic Document Feeder")
// and the feeder scanning both sides ("ADF Duplex").
bool isFeederSource(const QString& source)
{
    return source.contains(QLatin1String("adf"), Qt::CaseInsensitive) ||
           source.contains(QLatin1String("feeder"), Qt::CaseInsensitive);
}

// Looks for the word alone, whatever the rest of the value says; SaneSourceFor therefore combines
// it with isFeederSource.
bool isDuplexSource(const QString& source)
{
    return source.contains(QLatin1String("duplex"), Qt::CaseInsensitive);
}

// Uses the default locale, so 215.9 reads "215,90" under a German one.
QString number2(double value)
{
    return QLocale().toString(value, 'f', 2);
}

// Sets a pair of opposite frame edges so that the first never passes the second on the way.
SANE_Status setEdges(SaneDevice& device, const char* low, const char* high, double lowValue, double highValue)
{
    const double currentHigh = device.ReadNumber(high).value_or(0);
    const bool highFirst = lowValue > currentHigh;
    SANE_Status status = device.SetNumber(highFirst ? high : low, highFirst ? highValue : lowValue);
    if (status == SANE_STATUS_GOOD)
        status = device.SetNumber(highFirst ? low : high, highFirst ? lowValue : highValue);
    return status;
}

using Edges = TSaneScanner::Area;

// A refused x pair leaves the y pair untouched, so after a failure the device may hold a mixture
// of old and new edges. SetupScanner answers this by sending m_deviceArea again.
SANE_Status setArea(SaneDevice& device, const Edges& e)
{
    const SANE_Status status = setEdges(device, SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_BR_X, e.left, e.right);
    if (status != SANE_STATUS_GOOD)
        return status;
    return setEdges(device, SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_Y, e.top, e.bottom);
}

// All four edges or nothing: one unreadable edge makes the whole area unknown, and SetupScanner
// then refuses every frame.
std::optional<Edges> currentArea(const SaneDevice& device)
{
    const auto l = device.ReadNumber(SANE_NAME_SCAN_TL_X);
    const auto t = device.ReadNumber(SANE_NAME_SCAN_TL_Y);
    const auto r = device.ReadNumber(SANE_NAME_SCAN_BR_X);
    const auto b = device.ReadNumber(SANE_NAME_SCAN_BR_Y);
    if (!l || !t || !r || !b)
        return std::nullopt;
    return Edges{*l, *t, *r, *b};
}

// Prefers the separate x option and falls back to the common one; -1 means that the device reports
// neither.
double currentResolution(const SaneDevice& device)
{
    if (const auto x = device.ReadNumber(SANE_NAME_SCAN_X_RESOLUTION))
        return *x;
    return device.ReadNumber(SANE_NAME_SCAN_RESOLUTION).value_or(-1);
}

}  // namespace

QString TwainPixelTypeString(int pixelType)
{
    if (pixelType < 0 || pixelType >= int(std::size(kTwainPixelTypes)))
        return LoadResString(rsPixelTypeUnknown);
    return LoadResString(*kTwainPixelTypes[pixelType]);
}

// The first pass wants an exact match, the second gives up the duplex wish. From "Flatbed" and
// "ADF", a request for feeder and duplex finds nothing in the first pass and gets "ADF" in the
// second. For the flatbed the duplex wish is ignored from the start.
QString SaneSourceFor(const QStringList& values, bool feeder, bool duplex)
{
    for (const QString& v : values) {
        if (isFeederSource(v) == feeder && (!feeder || isDuplexSource(v) == duplex))
            return v;
    }
    for (const QString& v : values) {
        if (isFeederSource(v) == feeder)
            return v;
    }
    return {};
}

int PixelTypeOfSaneMode(const QString& mode)
{
    for (const SaneMode& m : kSaneModes) {
        if (mode.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
            return m.pixelType;
    }
    return -1;
}

// The device is opened in the initialiser list, so a failure there leaves the constructor before
// any capability is read.
TSaneScanner::TSaneScanner(const QString& sourceName, TScanProgressEvent onProgress, QWidget* owner)
    : TCustomImageEnScanner(sctTwain, sourceName, std::move(onProgress), owner),
      m_device(std::make_unique<SaneDevice>(sourceName))
{
    readCapabilities();
}

// Defined here because destroying the unique_ptr needs the complete SaneDevice, which the header
// only declares.
TSaneScanner::~TSaneScanner() = default;

void TSaneScanner::readCapabilities()
{
    TScannerSettings& s = m_currSettings;
    s.CanScanWithoutUI = true;
    s.AutoRotate = false;
    s.ContinueScan = false;
    s.CanSetAutoFeed = false;
    s.AutoFeed = false;

    const QStringList sources = m_device->StringValues(SANE_NAME_SCAN_SOURCE);
    const QString source = m_device->ReadString(SANE_NAME_SCAN_SOURCE).value_or(QString());
    const bool sourceSettable = m_device->CanSetOption(SANE_NAME_SCAN_SOURCE);
    // A switch counts as available when the source can be set and at least one of its values
    // offers the feature; a device with a fixed source still reports its present state below.
    s.CanSetFeederEnabled = sourceSettable && std::any_of(sources.begin(), sources.end(), isFeederSource);
    s.FeederEnabled = isFeederSource(source);
    s.CanSetDuplex = sourceSettable && std::any_of(sources.begin(), sources.end(), isDuplexSource);
    s.Duplex = isDuplexSource(source);

    s.SetResolution = m_device->CanSetOption(SANE_NAME_SCAN_RESOLUTION);
    ReadResolutionFromDriver(s.XRes, s.YRes);
    m_supportedResolutions = ResolutionListOf(m_device->NumberConstraint(SANE_NAME_SCAN_RESOLUTION));

    for (const QString& mode : m_device->StringValues(SANE_NAME_SCAN_MODE)) {
        const int pixelType = PixelTypeOfSaneMode(mode);
        // Several modes may share a number: "Lineart" and "Halftone" both give 0, which is entered
        // once.
        if (pixelType >= 0 && !m_supportedPixelTypes.contains(pixelType))
            m_supportedPixelTypes.append(pixelType);
    }
    s.CanSetPixelType = m_device->CanSetOption(SANE_NAME_SCAN_MODE) && !m_supportedPixelTypes.isEmpty();
    // Becomes -1 when the device stands on a mode outside the table or has no mode option.
    s.PixelTypeInt = PixelTypeOfSaneMode(m_device->ReadString(SANE_NAME_SCAN_MODE).value_or(QString()));
    // Taken before any setup changes the edges, since SetupScanner treats it as the state to go
    // back to.
    m_deviceArea = currentArea(*m_device);
}

QString TSaneScanner::GetPixelTypeString(int pixelType) const
{
    return TwainPixelTypeString(pixelType);
}

void TSaneScanner::GetScannerInfos(QStringList& infos)
{
    infos.clear();
    infos << LoadResString(rsScannerDevice) + QStringLiteral(": ") + SourceName() << QString() << QString();
    // The largest area the geometry allows, in millimetres.
    const double resolution = currentResolution(*m_device);
    // Reads the end of the range of the right or bottom edge. A pixel range is converted at the
    // current resolution: 2550 pixels at 300 dpi give 2550 / 300 * 25.4 = 215.9 mm. Without a
    // range, or for pixels without a known resolution, the result is 0.
    const auto extent = [&](const char* option) {
        const SaneNumberConstraint c = m_device->NumberConstraint(option);
        double value = c.kind == SaneNumberConstraint::Range ? c.max : 0;
        if (m_device->Unit(option) == SANE_UNIT_PIXEL)
            value = resolution > 0 ? value / resolution * 25.4 : 0;
        return value;
    };
    infos << LoadResString(rsScannerMaxHeight) + number2(extent(SANE_NAME_SCAN_BR_Y))
          << LoadResString(rsScannerMaxWidth) + number2(extent(SANE_NAME_SCAN_BR_X)) << QString();
    double xRes = -1;
    double yRes = -1;
    ReadResolutionFromDriver(xRes, yRes);
    infos << SafeFormat(LoadResString(rsScannerCurrResolution), {number2(xRes), number2(yRes)});
    // Devices without the sensor give no value, and the list then ends with the resolution.
    if (const auto loaded = m_device->ReadNumber(kPageLoaded)) {
        infos << QString()
              << LoadResString(*loaded != 0 ? rsScannerFeederLoaded : rsScannerFeederEmpty);
    }
}

void TSaneScanner::SetupScanner(bool showUI, const TScannerSettings& settings, const TScanProfile* profile)
{
    Q_UNUSED(showUI);
    Q_UNUSED(profile);
    TScannerSettings& curr = m_currSettings;

    const bool setFeeder = settings.CanSetFeederEnabled && curr.CanSetFeederEnabled;
    const bool setDuplex = settings.CanSetDuplex && curr.CanSetDuplex;
    if (setFeeder || setDuplex) {
        // One source value carries both switches, so the one that is not being set keeps its
        // current state in the search.
        const bool feeder = setFeeder ? settings.FeederEnabled : curr.FeederEnabled;
        const bool duplex = setDuplex ? settings.Duplex : curr.Duplex;
        const QString source = SaneSourceFor(m_device->StringValues(SANE_NAME_SCAN_SOURCE), feeder, duplex);
        if (!source.isEmpty() && m_device->SetString(SANE_NAME_SCAN_SOURCE, source) == SANE_STATUS_GOOD) {
            // Recorded from the value really sent, not from the request: if duplex was asked for
            // and "ADF" was the best match, Duplex becomes false.
            curr.FeederEnabled = isFeederSource(source);
            curr.Duplex = isDuplexSource(source);
        }
    }

    // A resolution the device refuses is ignored: it keeps its own.
    if (settings.SetResolution && curr.SetResolution && settings.XRes > 0) {
        m_device->SetNumber(SANE_NAME_SCAN_RESOLUTION, std::trunc(settings.XRes));
        // A profile without its own y-resolution scans with square pixels.
        if (m_device->CanSetOption(SANE_NAME_SCAN_Y_RESOLUTION))
            m_device->SetNumber(SANE_NAME_SCAN_Y_RESOLUTION,
                                std::trunc(settings.YRes > 0 ? settings.YRes : settings.XRes));
    }
    // Read back because a refusal was ignored and the device may hold another value than the one
    // sent. The frame below depends on this order too, as pixel edges are calculated at the
    // resolution now in force.
    ReadResolutionFromDriver(curr.XRes, curr.YRes);

    if (settings.CanSetPixelType && curr.CanSetPixelType) {
        // Stays as it is when no mode of the device has the wanted number, so a missing mode and a
        // refused one end in the same message.
        SANE_Status status = SANE_STATUS_INVAL;
        for (const QString& mode : m_device->StringValues(SANE_NAME_SCAN_MODE)) {
            if (PixelTypeOfSaneMode(mode) == settings.PixelTypeInt) {
                status = m_device->SetString(SANE_NAME_SCAN_MODE, mode);
                break;
            }
        }
        if (status == SANE_STATUS_GOOD) {
            curr.PixelTypeInt = settings.PixelTypeInt;
        } else {
            MessageDlgShowAgain(Owner(), kSetupScannerDlg, SourceName(),
                                SafeFormat(LoadResString(rsScannerNotActivated),
                                           {UpperFirstChar(LoadResString(rsScannerColourMode))}),
                                QString(), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, mrOk, 0, true);
        }
    }

    // Cleared first, so that a refused frame and a setup without one both leave "no frame" on
    // record.
    curr.ImageFrameMM = kNoImageFrame;
    const TRect& frame = settings.ImageFrameMM;
    if (frame.Left < 0) {
        if (m_deviceArea)
            setArea(*m_device, *m_deviceArea);
        return;
    }
    SANE_Status status = SANE_STATUS_UNSUPPORTED;
    if (m_deviceArea) {
        // Back ends that count the area in pixels get the millimetres at the current resolution.
        // An edge up to a millimetre beyond the device's range (a rounded paper size) is moved
        // onto its end; one further out is refused by the device layer.
        const double resolution = currentResolution(*m_device);
        // At 300 dpi a pixel device gets 300 / 25.4 = 11.81 pixels per millimetre, so 210 mm
        // become about 2480. With a range ending at 215 mm, an edge at 216 is moved to 215, while
        // 217 passes unchanged and is refused by SetNumber with SANE_STATUS_INVAL.
        const auto value = [&](const char* option, int mm) {
            const double perMM = m_device->Unit(option) == SANE_UNIT_PIXEL ? resolution / 25.4 : 1.0;
            const double v = mm * perMM;
            const SaneNumberConstraint c = m_device->NumberConstraint(option);
            if (c.kind != SaneNumberConstraint::Range)
                return v;
            if (v < c.min && v >= c.min - perMM)
                return c.min;
            if (v > c.max && v <= c.max + perMM)
                return c.max;
            return v;
        };
        status = frame.Right > frame.Left && frame.Bottom > frame.Top
                     ? setArea(*m_device, {value(SANE_NAME_SCAN_TL_X, frame.Left), value(SANE_NAME_SCAN_TL_Y, frame.Top),
                                           value(SANE_NAME_SCAN_BR_X, frame.Right),
                                           value(SANE_NAME_SCAN_BR_Y, frame.Bottom)})
                     : SANE_STATUS_INVAL;
    }
    if (status == SANE_STATUS_GOOD) {
        curr.ImageFrameMM = frame;
        return;
    }
    // Some edges may already have been accepted before the refusal, so the whole area is sent
    // again.
    if (m_deviceArea)
        setArea(*m_device, *m_deviceArea);
    MessageDlgShowAgain(Owner(), kSetImageFrameDlg, QString(), SaneStatusText(status), QString(),
                        TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, mrOk, 0, true);
}

void TSaneScanner::ReadResolutionFromDriver(double& xRes, double& yRes)
{
    xRes = currentResolution(*m_device);
    yRes = m_device->ReadNumber(SANE_NAME_SCAN_Y_RESOLUTION).value_or(xRes);
}

bool TSaneScanner::ExecuteScan()
{
    TCustomImageEnScanner::ExecuteScan();
    // Both values are read before the reader starts, because this thread must not query the device
    // while an acquisition runs. A device without a source option counts as having no feeder and
    // delivers one page.
    const bool feeder = isFeederSource(m_device->ReadString(SANE_NAME_SCAN_SOURCE).value_or(QString()));
    const int xResolution = int(currentResolution(*m_device));

    // Pages and progress steps are handed to this thread through `receiver`; each page waits
    // until it is handled, so that a cancel set meanwhile ends the scan after it.
    QObject receiver;
    QEventLoop loop;
    SANE_Status endStatus = SANE_STATUS_GOOD;
    // Atomic because this thread writes it while the reader polls it. The plain endStatus is
    // written by the reader and looked at here only after that thread has ended.
    std::atomic<bool> interrupted = false;
    int pages = 0;
    // The function captures the locals by reference, so ExecuteScan must not return before the
    // thread has finished.
    std::unique_ptr<QThread> reader(QThread::create([&] {
        // Only the buffers of a page can fail here (out of memory): the scan then ends with the
        // pages so far.
        try {
            while (!interrupted) {
                SANE_Status status = m_device->Start();
                // An empty feeder is the normal end once a page has come. Before the first page,
                // or without a feeder, the same status is reported as an error.
                if (status == SANE_STATUS_NO_DOCS && feeder && pages > 0)
                    break;
                QImage page;
                if (status == SANE_STATUS_GOOD) {
                    status = m_device->ReadPage(page, [&](int percent) {
                        // Queued without waiting, so the percentage is copied; the reader may be
                        // further on by the time the step is shown.
                        QMetaObject::invokeMethod(&receiver, [this, percent] { DoProgress(percent); },
                                                  Qt::QueuedConnection);
                    });
                }
                if (status != SANE_STATUS_GOOD) {
                    endStatus = status;
                    break;
                }
                ++pages;
                if (xResolution > 0) {
                    // QImage counts dots per metre: 300 dpi become 300 / 0.0254, rounded to 11811.
                    // An unknown resolution (-1) leaves the image's own value.
                    page.setDotsPerMeterX(int(std::lround(xResolution / 0.0254)));
                    page.setDotsPerMeterY(page.dotsPerMeterX());
                }
                // The blocking call keeps `page` alive and unchanged while the other thread uses
                // it by reference. It also means that the reader hangs here unless that thread
                // goes on processing events.
                QMetaObject::invokeMethod(&receiver, [&] { AcquireBitmap(page, xResolution); },
                                          Qt::BlockingQueuedConnection);
                // An abort request is looked at after a page has been handed over, and ends the
                // scan with endStatus still good, so the result is true.
                if (!feeder || AbortRequested())
                    break;
            }
        } catch (...) {
            endStatus = SANE_STATUS_NO_MEM;
        }
        // Reached after success, failure and exception alike, so each acquisition is ended before
        // the thread finishes.
        m_device->Cancel();
    }));
    // The quit is queued to this thread: should the reader finish before loop.exec() begins, the
    // event is still waiting and ends the loop, whereas a direct call made that early would be
    // lost.
    QObject::connect(reader.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    reader->start();
    loop.exec();
    if (!reader->isFinished()) {
        // The loop was ended from outside (the application quits): stop the device and keep
        // handling what the reader hands over, since it may wait for a page to be taken.
        interrupted = true;
        m_device->Cancel();
        // A plain wait could block forever, with the reader stuck in its blocking call for a page.
        // Waiting in steps of 20 ms and processing events in between lets that call complete.
        while (!reader->wait(QDeadlineTimer(20)))
            QCoreApplication::processEvents();
    }

    // Comes before the status check, because stopping the device may itself have left an error in
    // endStatus that is not to be shown.
    if (interrupted)
        return false;
    if (endStatus == SANE_STATUS_GOOD)
        return true;
    ShowErrorMessage(LoadResString(rsScanError) + QStringLiteral(":\r\n") + SaneStatusText(endStatus));
    return false;
}

}  // namespace zv
