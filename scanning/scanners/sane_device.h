#pragma once

// The program's layer over SANE, the scanner interface of Linux: the library's lifetime, the
// device list, one opened device with its options, and the reading of one page into an image.
// In developer mode every call is written to "zetwain.log" in the user's log folder.
//
// Thread rule: the library is initialised, listed and devices are opened, set up and closed on
// the main thread. The reads of one acquisition (SaneDevice::Start, ReadPage, Cancel) may run on
// a helper thread while the main thread does not touch that device.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <sane/sane.h>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsScannerConnectFailed, "Verbindung zu \"%s\" konnte nicht hergestellt werden.");

// The German text of a SANE status, for messages the user sees.
QString SaneStatusText(SANE_Status status);

// Keeps the SANE library initialised while at least one object lives; the first initialises it,
// the last ends it, so that a later use reads the configuration again. Raises EZeError with the
// status text when the library cannot be initialised.
class SaneSession {
public:
    SaneSession();
    ~SaneSession();
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;

    // The names of the devices the library finds, in its order; empty (and a log line) when
    // listing fails.
    QStringList DeviceNames() const;
};

// Writes one line to the SANE call log while developer mode is on; nothing otherwise. Any thread.
void SaneLog(const QString& line);

// A numeric option's allowed values: none, a range with its step (0: any value) or a list.
struct SaneNumberConstraint {
    enum Kind { None, Range, List } kind = None;
    double min = 0;
    double max = 0;
    double quant = 0;
    QList<double> values;
};

// One opened SANE device. Options are named by their SANE names ("resolution", "mode", "source",
// "tl-x", ...); numbers are handed over as doubles whatever the option's type.
class SaneDevice {
public:
    // Opens the device of this exact name. Raises EZeError ""<name>" wurde nicht gefunden." when
    // the library lists no such device, and "Verbindung zu "<name>" konnte nicht hergestellt
    // werden." with the status text when opening fails.
    explicit SaneDevice(const QString& name);
    ~SaneDevice();
    SaneDevice(const SaneDevice&) = delete;
    SaneDevice& operator=(const SaneDevice&) = delete;

    const QString& Name() const;

    // Whether the option exists and is active.
    bool HasOption(const char* name) const;
    // Whether the option exists, is active and may be set by the program.
    bool CanSetOption(const char* name) const;
    // The option's unit (SANE_UNIT_NONE when it does not exist).
    SANE_Unit Unit(const char* name) const;
    // The current value of a numeric (or Boolean) option; nothing when it does not exist or
    // cannot be read.
    std::optional<double> ReadNumber(const char* name) const;
    // The current value of a text option; nothing when it does not exist or cannot be read.
    std::optional<QString> ReadString(const char* name) const;
    // The values a text option offers, in the device's order.
    QStringList StringValues(const char* name) const;
    // What a numeric option allows.
    SaneNumberConstraint NumberConstraint(const char* name) const;

    // Set an option; the status of the library (SANE_STATUS_UNSUPPORTED for an option that does
    // not exist or is inactive). A number outside a range the device gives is refused with
    // SANE_STATUS_INVAL, without asking the device.
    SANE_Status SetNumber(const char* name, double value);
    SANE_Status SetString(const char* name, const QString& value);

    // The parameters of the page that the device will deliver next (or delivers now).
    SANE_Status Parameters(SANE_Parameters& params) const;

    // Starts the next page: SANE_STATUS_NO_DOCS when a feeder has none left.
    SANE_Status Start();
    // Reads the started page to its end into `page` (all frames of a three-pass device); `progress`
    // gets the percentage read whenever it grows (not for pages of unknown length). A status
    // other than SANE_STATUS_GOOD leaves `page` null.
    SANE_Status ReadPage(QImage& page, const std::function<void(int)>& progress);
    // Ends the acquisition; may be called from any thread, also while a read waits.
    void Cancel();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The bytes of one frame as the device sent them, with the parameters it announced for it.
struct SaneFrame {
    SANE_Parameters params{};
    QByteArray bytes;
};

// The image of one page's frames: one grey or interleaved colour frame, or the red, green and
// blue frames of a three-pass device. A frame that brought fewer lines than announced gives a
// page of the lines that came (for three frames, of the shortest). Null for a format, depth or
// line length it cannot read.
QImage SaneImageOfFrames(const std::vector<SaneFrame>& frames);

// The whole-number resolutions of a device's resolution constraint: a list taken over truncated;
// a range (minimum and maximum above 0) as the minimum when it lies between 20 and 99, then 100,
// 100 + s, 100 + 2s, ... below the maximum (s the truncated step, at least 100) and the truncated
// maximum; nothing otherwise.
QList<int> ResolutionListOf(const SaneNumberConstraint& constraint);

}  // namespace zv
