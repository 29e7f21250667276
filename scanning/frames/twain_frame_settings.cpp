/*
 * Persists the scanner frame's choices and works out small decisions around a scan. The readers
 * and writers share one pattern: TwainFrameKeyName builds the key path, the key is opened in the
 * user's store, and named values move one by one between the store and a plain struct. A value
 * missing under an existing key gets a default on reading, so stores written with fewer values
 * stay readable. The functions for resolution, cut, caption and OCR question keep no state between
 * calls.
 */
#include "scanning/frames/twain_frame_settings.h"

#include "foundation/settings/configuration.h"
#include "foundation/settings/ze_registry.h"
#include "foundation/text_helpers.h"

#include <cmath>

namespace zv {

namespace {

const QString kFrameKey = QStringLiteral("FrameTwain");

// The names the source's values are stored under.
namespace key {
// Readers and writers share these constants, so a renamed value stays in step on both sides, but
// what users stored under the old name is then no longer found and the default applies.
const QString ShowUIEnabled = QStringLiteral("ShowTwainUI.Enabled");
const QString ShowUI = QStringLiteral("ShowTwainUI");
const QString ResItems = QStringLiteral("CoboxResolutionX.Items");
const QString ResIndex = QStringLiteral("CoboxResolutionX.ItemIndex");
const QString ResText = QStringLiteral("CoboxResolutionX.Text");
const QString PixelEnabled = QStringLiteral("CoboxPixelType.Enabled");
const QString PixelIndex = QStringLiteral("CoboxPixelType.ItemIndex");
const QString FeederEnabled = QStringLiteral("CBFeederEnabled.Enabled");
const QString FeederChecked = QStringLiteral("CBFeederEnabled.Checked");
const QString AutoFeedEnabled = QStringLiteral("CBAutoFeed.Enabled");
const QString AutoFeedChecked = QStringLiteral("CBAutoFeed.Checked");
const QString DuplexEnabled = QStringLiteral("CBDuplex.Enabled");
const QString DuplexChecked = QStringLiteral("CBDuplex.Checked");
const QString FrameIndex = QStringLiteral("CoboxFrame.ItemIndex");
const QString TransferMode = QStringLiteral("TransferMode");
const QString ShowProgress = QStringLiteral("ShowProgressbar");
const QString SourceName = QStringLiteral("SourceName");
const QString OcrActive = QStringLiteral("OcrActive");
const QString ProtectDoc = QStringLiteral("ProtectDoc");
const QString EnableAll = QStringLiteral("EnableAllOptions");
} // namespace key

QString userIniFile()
{
    return ConfigurationOrDefaults().GetRegistryIniFileName(QStringLiteral(".ini"));
}

// Sources known to work best with buffered memory transfer.
constexpr const char* kMemoryTransferSources[] = { "fujitsu fi-", "Brother MFC" };

// The comma text of a list: items holding a comma, a quote or a blank are quoted, as the list
// controls write their items.
QString commaText(const QStringList& items)
{
    // The items 200 and 300 become 200,300. An item holding 2" x 3" becomes "2"" x 3""", its inner
    // quotes doubled so that the end of the item stays recognisable. An empty item becomes "",
    // which keeps a list of one empty item distinct from an empty list.
    QStringList out;
    for (const QString& item : items) {
        if (item.contains(u',') || item.contains(u'"') || item.contains(u' ') || item.isEmpty())
            out << u'"' + QString(item).replace(u'"', QStringLiteral("\"\"")) + u'"';
        else
            out << item;
    }
    return out.join(u',');
}

} // namespace

QString TwainFrameKeyName(const QString& sourceName)
{
    QString name = ComponentSettingsKey + kFrameKey;
    if (!sourceName.isEmpty())
        name += u'\\' + sourceName;
    return name;
}

bool ReadTwainFrameKey(TTwainFrameKey& result, bool ocrDefault)
{
    // Resets everything first, so nothing the caller left in the struct survives a missing key.
    result = TTwainFrameKey {};
    result.OcrActive = ocrDefault;
    try {
        TZeRegistry reg(HKEY_CURRENT_USER, false, userIniFile());
        // A key that does not open, as before the first save, is no error: the defaults stand and
        // the result is still true. Only an exception gives false.
        if (!reg.OpenKeyReadOnly(TwainFrameKeyName()))
            return true;
        result.SourceName = reg.ReadString(key::SourceName, QString());
        result.OcrActive = reg.ReadBool(key::OcrActive, ocrDefault);
        result.ProtectDoc = reg.ReadBool(key::ProtectDoc, false);
        result.EnableAllOptions = reg.ReadBool(key::EnableAll, false);
        return true;
    } catch (const std::exception&) {
        // The exception may come after some values were already read, so the struct is reset again
        // and the caller never gets a mix of stored values and defaults.
        result = TTwainFrameKey {};
        result.OcrActive = ocrDefault;
        return false;
    }
}

void WriteTwainFrameKey(const TTwainFrameKey& value)
{
    TZeRegistry reg(HKEY_CURRENT_USER, true, userIniFile());
    if (!reg.OpenKey(TwainFrameKeyName(), true))
        return;
    reg.WriteString(key::SourceName, value.SourceName);
    reg.WriteBool(key::OcrActive, value.OcrActive);
    reg.WriteBool(key::EnableAll, value.EnableAllOptions);
    reg.WriteBool(key::ProtectDoc, value.ProtectDoc);
}

int DefaultTwainTransferMode(const QString& sourceName)
{
    // The match is on a part of the name and ignores case, so "FUJITSU fi-7160" gives 2.
    for (const char* part : kMemoryTransferSources) {
        if (sourceName.contains(QLatin1String(part), Qt::CaseInsensitive))
            return 2;
    }
    return 1;
}

bool ReadTwainSourceSettings(const QString& sourceName, TTwainSourceSettings& s)
{
    if (sourceName.isEmpty())
        return false;
    TZeRegistry reg(HKEY_CURRENT_USER, false, userIniFile());
    if (!reg.OpenKeyReadOnly(TwainFrameKeyName(sourceName)))
        return false;
    // Only ShowTwainUI and, below, FrameItemIndex fall back to what the caller put in; the other
    // values read here fall back to fixed defaults, whatever the struct held. The indexes come
    // back as stored, without a check against the current lists. Unlike ReadTwainFrameKey, this
    // lets exceptions through to the caller.
    s.ShowTwainUI = reg.ReadBool(key::ShowUI, s.ShowTwainUI);
    s.ResolutionItemIndex = reg.ReadInteger(key::ResIndex, 0);
    s.ResolutionText = reg.ReadString(key::ResText, QStringLiteral("300"));
    s.PixelTypeItemIndex = reg.ReadInteger(key::PixelIndex, 0);
    s.FeederEnabledChecked = reg.ReadBool(key::FeederChecked, true);
    s.AutoFeedChecked = reg.ReadBool(key::AutoFeedChecked, true);
    s.DuplexChecked = reg.ReadBool(key::DuplexChecked, true);
    s.FrameItemIndex = reg.ReadInteger(key::FrameIndex, s.FrameItemIndex);
    s.TransferMode = reg.ReadInteger(key::TransferMode, DefaultTwainTransferMode(sourceName));
    s.ShowProgressbar = reg.ReadBool(key::ShowProgress, true);
    return true;
}

void WriteTwainSourceSettings(const QString& sourceName, const TTwainSourceSettings& s)
{
    if (sourceName.isEmpty())
        return;
    TZeRegistry reg(HKEY_CURRENT_USER, true, userIniFile());
    if (!reg.OpenKey(TwainFrameKeyName(sourceName), true))
        return;
    reg.WriteBool(key::ShowUIEnabled, s.ShowTwainUIEnabled);
    reg.WriteBool(key::ShowUI, s.ShowTwainUI);
    reg.WriteString(key::ResItems, commaText(s.ResolutionItems));
    reg.WriteInteger(key::ResIndex, s.ResolutionItemIndex);
    reg.WriteString(key::ResText, s.ResolutionText);
    reg.WriteBool(key::PixelEnabled, s.PixelTypeEnabled);
    reg.WriteInteger(key::PixelIndex, s.PixelTypeItemIndex);
    reg.WriteBool(key::FeederEnabled, s.FeederEnabledEnabled);
    reg.WriteBool(key::FeederChecked, s.FeederEnabledChecked);
    reg.WriteBool(key::AutoFeedEnabled, s.AutoFeedEnabled);
    reg.WriteBool(key::AutoFeedChecked, s.AutoFeedChecked);
    reg.WriteBool(key::DuplexEnabled, s.DuplexEnabled);
    reg.WriteBool(key::DuplexChecked, s.DuplexChecked);
    reg.WriteInteger(key::FrameIndex, s.FrameItemIndex);
    // A skipped value is not deleted: one stored earlier stays and is read again next time. If
    // none was ever stored, the next read takes the default, for the transfer mode the one chosen
    // by source name.
    if (s.WriteTransferMode)
        reg.WriteInteger(key::TransferMode, s.TransferMode);
    if (s.WriteShowProgressbar)
        reg.WriteBool(key::ShowProgress, s.ShowProgressbar);
}

int ParseTwainResolution(const QString& text)
{
    bool ok = false;
    // " 300 " gives 300, while "0", "-5", "300 dpi", an empty text and a number too large for int
    // all give -1.
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 1 ? value : -1;
}

QPoint DinA4AutoCut(double xRes, double yRes)
{
    if (xRes <= 0 || yRes <= 0)
        return { -1, -1 };
    // Dots per inch divided by 25.4 mm per inch, times the sheet's 210 by 297 mm. At 300 by 300
    // this gives 2480.3 and 3507.9, rounded to 2480 and 3508. Each axis uses its own resolution,
    // so differing values still cover the same paper area.
    return { int(std::nearbyint(xRes / 25.4 * 210)), int(std::nearbyint(yRes / 25.4 * 297)) };
}

QString TwainScanCaption(const QString& shortcutText, bool showUI)
{
    // With the shortcut F9 and the dialog on, the result is "Scannen  [F9]...".
    QString caption = UpperFirstChar(LoadResString(rsTwainScan));
    if (!shortcutText.isEmpty())
        caption += QStringLiteral("  [") + shortcutText + u']';
    if (showUI)
        caption += QStringLiteral("...");
    return caption;
}

bool TwainOcrQuestionDue(bool ocrTicked, bool ocrWarning, const QString& resolutionText)
{
    if (!ocrTicked || !ocrWarning || resolutionText.isEmpty())
        return false;
    bool ok = false;
    int dpi = resolutionText.trimmed().toInt(&ok);
    // A failed toInt leaves 0, which would pass as a very low resolution. The 1000 lifts
    // unreadable text over the limit so that it asks nothing: "abc" gives false, "299" true and
    // "300" false.
    if (!ok)
        dpi = 1000;
    return dpi <= 299;
}

} // namespace zv
