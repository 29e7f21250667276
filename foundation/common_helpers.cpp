#include "foundation/common_helpers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>

#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QLocale>
#include <QMainWindow>
#include <QRegularExpression>
#include <QWidget>

#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDevStopwatch, "Entwickler-Stoppuhr");
ZV_RESTEXT(rsSecondsPattern, "%.3n Sekunden");

quint32 tickCount()
{
    static QElapsedTimer timer;
    static std::once_flag started;
    std::call_once(started, [] { timer.start(); });
    return static_cast<quint32>(timer.elapsed());
}

std::atomic<quint32> g_stopwatchStart{0};

Qt::KeyboardModifiers modifiers()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::queryKeyboardModifiers()
                                                                        : Qt::NoModifier;
}

// Rounds to the nearest integer, halves to the even neighbour; nothing when the value cannot be
// an int.
std::optional<int> roundEven(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 2147483647.0)
        return std::nullopt;
    return static_cast<int>(std::nearbyint(value));
}

// Fills the box along one side: that side takes `box`, the other `box * ratio`; when the other
// side then overflows `otherBox`, it takes `otherBox` and the first side `otherBox / ratio`.
// Returns (this side, other side).
std::optional<std::pair<int, int>> fillAlong(int box, int otherBox, double ratio)
{
    const auto other = roundEven(box * ratio);
    if (!other)
        return std::nullopt;
    if (*other <= otherBox)
        return std::pair(box, *other);
    if (ratio == 0)
        return std::nullopt;
    const auto side = roundEven(otherBox / ratio);
    if (!side)
        return std::nullopt;
    return std::pair(*side, otherBox);
}

std::optional<QSize> fitSize(int boxW, int boxH, int w, int h, bool enlarge)
{
    if (!enlarge && w < boxW && h < boxH)
        return QSize(w, h);
    if (h - boxH < w - boxW) {
        // The width overflows more: fill the width.
        if (w == 0)
            return std::nullopt;
        const auto fitted = fillAlong(boxW, boxH, double(h) / w);
        return fitted ? std::optional<QSize>(QSize(fitted->first, fitted->second)) : std::nullopt;
    }
    const auto fitted = fillAlong(boxH, boxW, h == 0 ? 1.0 : double(w) / h);
    return fitted ? std::optional<QSize>(QSize(fitted->second, fitted->first)) : std::nullopt;
}

// A whole decimal number (an optional sign, then digits only).
std::optional<int> parseInteger(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

bool IsCtrlKeyDown()
{
    return modifiers().testFlag(Qt::ControlModifier);
}

bool IsShiftKeyDown()
{
    return modifiers().testFlag(Qt::ShiftModifier);
}

bool IsAltKeyDown()
{
    return modifiers().testFlag(Qt::AltModifier);
}

quint32 StartDevStopwatch()
{
    const quint32 now = tickCount();
    g_stopwatchStart = now;
    return now;
}

quint32 StopDevStopwatch(bool show)
{
    const quint32 elapsed = tickCount() - g_stopwatchStart.load();
    if (show) {
        const QString text = LoadResString(rsDevStopwatch) + QStringLiteral("\r\n")
                             + SafeFormat(LoadResString(rsSecondsPattern), {elapsed / 1000.0});
        MessageDlgText(nullptr, text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    }
    return elapsed;
}

QWidget* MainFormHandle()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w))
            return w;
    }
    return nullptr;
}

bool SameTextLocale(const QString& a, const QString& b)
{
    const QLocale locale;
    return locale.toLower(a) == locale.toLower(b);
}

QString YesNoText(bool value, bool capitalise)
{
    const QString text = LoadResString(value ? rsYes : rsNo);
    return capitalise ? UpperFirstChar(text) : text;
}

QString ActivatedText(bool value, bool capitalise)
{
    const QString text = LoadResString(value ? rsActivated : rsDeactivated);
    return capitalise ? UpperFirstChar(text) : text;
}

QUuid DocIDToGuid(qint32 docId)
{
    return QUuid(static_cast<uint>(docId), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

qint32 GuidToDocID(const QUuid& guid)
{
    return static_cast<qint32>(guid.data1);
}

QString PadRight(const QString& text, QChar pad, int length)
{
    return text.size() >= length ? text : text + QString(length - text.size(), pad);
}

QChar FirstCharOrBlank(const QString& text)
{
    return text.isEmpty() ? QChar(u' ') : text.front();
}

QChar LastCharOrBlank(const QString& text)
{
    return text.isEmpty() ? QChar(u' ') : text.back();
}

QString ListItemOrDefault(const QStringList& list, int index, const QString& defaultText)
{
    return index >= 0 && index < list.size() ? list.at(index) : defaultText;
}

QString JoinNonEmpty(const QString& separator, const QStringList& texts)
{
    QString result;
    for (const QString& t : texts) {
        if (t.isEmpty())
            continue;
        if (!result.isEmpty())
            result += separator;
        result += t;
    }
    return result;
}

void SplitAtChar(const QString& text, QChar separator, QString& left, QString& right)
{
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        left.clear();
        right.clear();
        return;
    }
    left = text.left(at);
    right = text.mid(at + 1);
}

QStringList SplitToStringList(const QString& text, QChar separator, bool skipEmpty)
{
    return text.split(separator, skipEmpty ? Qt::SkipEmptyParts : Qt::KeepEmptyParts);
}

namespace {

// The order of SortStrings: without case, by the user's locale.
QCollator sortCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

}  // namespace

void SortStrings(QStringList& list)
{
    const QCollator collator = sortCollator();
    std::stable_sort(list.begin(), list.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

bool InsertSortedString(QStringList& list, const QString& text)
{
    const QCollator collator = sortCollator();
    const auto less = [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; };
    const auto first = std::lower_bound(list.begin(), list.end(), text, less);
    const auto last = std::upper_bound(first, list.end(), text, less);
    if (std::any_of(first, last, [&](const QString& entry) { return entry.compare(text, Qt::CaseInsensitive) == 0; }))
        return false;
    list.insert(last, text);
    return true;
}

QWidget* FindControlByPath(const QString& path)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    QString commaText = path;
    commaText.replace(u'.', u',');
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    const QStringList parts = commaText.split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return nullptr;
    QWidget* current = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName().compare(parts.first(), Qt::CaseInsensitive) == 0) {
            current = w;
            break;
        }
    }
    for (qsizetype i = 1; current && i < parts.size(); ++i) {
        QWidget* next = nullptr;
        for (QWidget* child : current->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->objectName().compare(parts.at(i), Qt::CaseInsensitive) == 0) {
                next = child;
                break;
            }
        }
        current = next;
    }
    return current;
}

QString MakeSafeIdentifier(const QString& text)
{
    QString s = text;
    static const std::pair<const char16_t*, const char16_t*> spelled[] = {
        {u"ä", u"ae"}, {u"Ä", u"Ae"}, {u"ö", u"oe"}, {u"Ö", u"Oe"}, {u"ü", u"ue"}, {u"Ü", u"Ue"}, {u"ß", u"ss"},
    };
    for (const auto& [from, to] : spelled)
        s.replace(QString::fromUtf16(from), QString::fromUtf16(to));
    s.replace(u' ', u'-');
    QString kept;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'-' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))
            kept += c;
    }
    kept.replace(QLatin1String("--"), QLatin1String("-"));
    kept.replace(QLatin1String("__"), QLatin1String("_"));
    kept.replace(QLatin1String("-_"), QLatin1String("-"));
    kept.replace(QLatin1String("_-"), QLatin1String("_"));
    return kept.isEmpty() ? QStringLiteral("1") : kept;
}

bool ContainsReadMacros(const QString& text)
{
    const QString lower = text.toLower();
    for (const char* call : {"{readidentno", "{readlnfile,+", "{readlnfile,-", "{readadminini,+", "{readadminini,-"}) {
        if (lower.contains(QLatin1String(call)))
            return true;
    }
    return false;
}

bool IsAutomaticMarker(const QString& text, bool asPrefix)
{
    const QLocale locale;
    const QString lower = locale.toLower(text);
    const QString markers[] = {locale.toLower(LoadResString(rsAutomatic)), QStringLiteral("[automatisch]"),
                               QStringLiteral("[automatic]"), QStringLiteral("[automatycznie]")};
    for (const QString& marker : markers) {
        if (asPrefix ? lower.startsWith(marker) : lower == marker)
            return true;
    }
    return false;
}

bool IsInternalDocumentMarker(const QString& text)
{
    const QLocale locale;
    const QString lower = locale.toLower(text);
    const QString markers[] = {locale.toLower(LoadResString(rsInternalDocument)), QStringLiteral("(internes dokument)"),
                               QStringLiteral("(internal document)"), QStringLiteral("(wewn.dokument)")};
    for (const QString& marker : markers) {
        if (lower == marker)
            return true;
    }
    return false;
}

QSize FitSizeKeepAspect(int boxWidth, int boxHeight, int width, int height, bool enlarge)
{
    return fitSize(boxWidth, boxHeight, width, height, enlarge).value_or(QSize(0, 0));
}

int ParseTimeSpanMinutes(const QString& text, int defaultMinutes)
{
    const QLocale locale;
    const QString span = locale.toLower(text).trimmed();
    if (span.isEmpty())
        return 0;
    if (const auto whole = parseInteger(span); whole && *whole >= 0)
        return *whole;

    const auto fail = [&]() -> int {
        if (defaultMinutes >= 1)
            return defaultMinutes;
        throw EZeError(SafeFormat(LoadResString(rserrInvalidTimeSpan), {text}));
    };
    const qsizetype blank = span.indexOf(u' ');
    const auto number = parseInteger((blank < 0 ? span : span.left(blank)).trimmed());
    if (!number || *number == -1)
        return fail();

    const struct {
        QString word;
        int factor;
    } units[] = {
        {QStringLiteral("min"), 1},
        {LoadResString(rsMinute), 1},
        {LoadResString(rsMinutes), 1},
        {locale.toLower(LoadResString(rsHour)), 60},
        {locale.toLower(LoadResString(rsHours)), 60},
        {locale.toLower(LoadResString(rsDay)), 1440},
        {locale.toLower(LoadResString(rsDays)), 1440},
        {locale.toLower(LoadResString(rsWeek)), 10080},
        {locale.toLower(LoadResString(rsWeeks)), 10080},
    };
    for (const auto& unit : units) {
        if (!unit.word.isEmpty() && span.contains(unit.word))
            return *number * unit.factor;
    }
    return fail();
}

}  // namespace zv
