#pragma once

// The settings and the interval rule of the repeated-scanning window: its own settings file
// (the form's settings file), section "Options", with "ScanInterval" in milliseconds and
// "BeepAfterScan".
//
// Thread rule: main thread only.

#include <QChar>
#include <QString>

namespace zv {

inline constexpr int kDefaultScanInterval = 4000;

struct TAutoScanOptions {
    int ScanInterval = kDefaultScanInterval; // milliseconds
    bool BeepAfterScan = true;
};

// Reads the options; a missing file or value gives the default.
TAutoScanOptions ReadAutoScanOptions(const QString& fileName);
// Writes both values; raises EZeError naming the file when it cannot be written.
void WriteAutoScanOptions(const QString& fileName, const TAutoScanOptions& options);

// The interval in seconds as the box shows it: one decimal with the decimal separator given.
QString ScanIntervalText(int milliseconds, QChar decimalSeparator);

// The interval the box's text gives, in milliseconds: every "." and then every "," becomes the
// decimal separator (the text is changed so), the number of seconds is read and rounded to whole
// milliseconds. A text that cannot be read, or less than 1000 ms, gives kDefaultScanInterval and
// `usable` false.
int ScanIntervalFromText(QString& text, QChar decimalSeparator, bool* usable = nullptr);

} // namespace zv
