/*
 * Loads and stores the two options through an ini file and converts the interval between
 * milliseconds and the text of the input box. An empty file name means no storage: reading gives
 * the defaults and writing does nothing. The two conversions are counterparts, but the text keeps
 * just one decimal.
 */
#include "scanning/frames/auto_scan_options.h"

#include "foundation/settings/ini_file.h"

#include <QLocale>
#include <cmath>

namespace zv {

namespace {

const QString kSection = QStringLiteral("Options");
const QString kInterval = QStringLiteral("ScanInterval");
const QString kBeep = QStringLiteral("BeepAfterScan");

} // namespace

TAutoScanOptions ReadAutoScanOptions(const QString& fileName)
{
    TAutoScanOptions options;
    if (fileName.isEmpty())
        return options;
    const TMemIniFile ini(fileName);
    options.ScanInterval = ini.ReadInteger(kSection, kInterval, kDefaultScanInterval);
    options.BeepAfterScan = ini.ReadBool(kSection, kBeep, true);
    return options;
}

void WriteAutoScanOptions(const QString& fileName, const TAutoScanOptions& options)
{
    if (fileName.isEmpty())
        return;
    TMemIniFile ini(fileName);
    ini.WriteInteger(kSection, kInterval, options.ScanInterval);
    ini.WriteBool(kSection, kBeep, options.BeepAfterScan);
    ini.UpdateFile();
}

QString ScanIntervalText(int milliseconds, QChar decimalSeparator)
{
    // asprintf writes a point whatever the locale, so replacing it is enough: 4500 becomes "4.5"
    // and then "4,5" under a decimal comma.
    QString text = QString::asprintf("%1.1f", milliseconds / 1000.0);
    return text.replace(u'.', decimalSeparator);
}

int ScanIntervalFromText(QString& text, QChar decimalSeparator, bool* usable)
{
    text.replace(u'.', decimalSeparator);
    text.replace(u',', decimalSeparator);
    // The separator is now the only one the text can hold; read it as C reads a decimal point.
    QString plain = text.trimmed();
    plain.replace(decimalSeparator, u'.');
    bool ok = false;
    const double seconds = QLocale::c().toDouble(plain, &ok);
    const double ms = ok && std::isfinite(seconds) ? std::nearbyint(seconds * 1000) : 0;
    // The upper bound keeps the cast to int in range. "0,9" gives 900 and falls back to the
    // default, while "1,5" gives 1500.
    const bool good = ok && ms >= 1000 && ms <= 2147483647.0;
    if (usable)
        *usable = good;
    return good ? int(ms) : kDefaultScanInterval;
}

} // namespace zv
