/*
 * Converts a scan profile into the values its editor shows and back, and decides which controls
 * apply to the chosen source, with free functions that keep no state between calls. Loading goes
 * through ScanProfileValuesOf and saving through ApplyScanProfileValues; both rest on the same
 * helpers for skew boxes and image formats, so that what one reads the other can write. For a
 * press in the shortcut field, ScanShortCutKeyOf settles the key, ScanShortCutKeyAction sorts it
 * and ScanShortCutOwner looks for a clash.
 */
#include "options/form_opt_scan_profile_rules.h"

#include "database/secure_setting_text.h"
#include "foundation/common_helpers.h"
#include "foundation/text_helpers.h"
#include "scanning/frames/image_frame_rules.h"
#include "scanning/scanners/page_format.h"
#include "scanning/scanners/scanner_sources.h"

#include <QStringBuilder>

namespace zv {

namespace {

// Leaves out flags such as Qt::KeypadModifier, so that Ctrl with a digit of the number pad
// compares equal to Ctrl with the same digit of the main block.
constexpr auto kModifierMask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool isModifierKey(Qt::Key key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr;
}

// The key with only the modifiers a shortcut can carry.
QKeyCombination normalized(QKeyCombination key)
{
    return QKeyCombination(key.keyboardModifiers() & kModifierMask, key.key());
}

} // namespace

QStringList ScanImageFormatItems()
{
    return SaveFormatCaptions();
}

int ScanImageFormatIndex(const QStringList& items, const QString& imageFormat)
{
    // The extension is taken from the caption with the helper that ApplyScanProfileValues uses
    // when it stores the format, so a saved format finds its entry again. With several matching
    // entries the first wins.
    for (qsizetype i = 0; i < items.size(); ++i)
        if (ExtFromFilterCaption(items[i]).compare(imageFormat, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString ScanShortCutText(QKeyCombination key)
{
    if (key.key() == Qt::Key_unknown || key.key() == Qt::Key(0))
        return {};
    const Qt::KeyboardModifiers mods = key.keyboardModifiers();
    QString text;
    if (mods & Qt::ShiftModifier)
        text += QStringLiteral("Umsch+");
    if (mods & Qt::ControlModifier)
        text += QStringLiteral("Strg+");
    if (mods & Qt::AltModifier)
        text += QStringLiteral("Alt+");
    // PortableText keeps the key's own name independent of the interface language; the German
    // parts of the text are the prefixes added above.
    return text + QKeySequence(key.key()).toString(QKeySequence::PortableText);
}

QStringList ScanShortCutItems()
{
    QStringList items;
    const Qt::KeyboardModifiers groups[] = { Qt::ControlModifier, Qt::ControlModifier | Qt::AltModifier,
        Qt::ShiftModifier | Qt::ControlModifier };
    // Qt::Key_0 to Qt::Key_9 are consecutive, so adding the digit gives the key. The entry's index
    // is group * 10 + digit: index 13 is "Strg+Alt+3".
    for (const Qt::KeyboardModifiers mods : groups)
        for (int digit = 0; digit <= 9; ++digit)
            items << ScanShortCutText(QKeyCombination(mods, Qt::Key(Qt::Key_0 + digit)));
    return items;
}

QKeyCombination ScanShortCutKeyOf(QKeyCombination key, quint32 nativeScanCode)
{
    // The keyboard codes of the digit row, 1 to 9 and then 0.
    constexpr quint32 kFirstDigitCode = 10;
    constexpr quint32 kLastDigitCode = 19;
    const int k = key.key();
    const QChar character = k >= 0 && k <= 0xffff ? QChar(char16_t(k)) : QChar();
    // The upper bound excludes Qt's special keys (function keys, arrows), which start at
    // 0x01000000. Letters and digits are excluded as well, so they pass through unchanged even
    // when they come from the digit row.
    const bool shiftedCharacter = k > Qt::Key_Space && k < 0x01000000 && !character.isLetterOrNumber();
    if (!shiftedCharacter || nativeScanCode < kFirstDigitCode || nativeScanCode > kLastDigitCode)
        return key;
    // Code 10 gives (0 + 1) % 10 = 1, code 18 gives 9, and code 19 gives 10 % 10 = 0, which puts
    // the zero at the end of the row.
    const int digit = int(nativeScanCode - kFirstDigitCode + 1) % 10;
    return QKeyCombination(key.keyboardModifiers(), Qt::Key(Qt::Key_0 + digit));
}

TShortCutKeyAction ScanShortCutKeyAction(QKeyCombination key)
{
    const Qt::Key k = key.key();
    // Tested before the modifiers, so Delete clears the field whatever is held with it.
    if (k == Qt::Key_Delete)
        return TShortCutKeyAction::Clear;
    if (k == Qt::Key_Backspace || isModifierKey(k))
        return TShortCutKeyAction::Ignore;
    const Qt::KeyboardModifiers mods = key.keyboardModifiers();
    // F2 to F12 may stand alone. Other keys, F1 among them, need Ctrl or Alt: F5 is tested,
    // Shift+A is ignored, Ctrl+Shift+A is tested.
    const bool functionKey = k >= Qt::Key_F2 && k <= Qt::Key_F12;
    if (!functionKey && !(mods & Qt::ControlModifier) && !(mods & Qt::AltModifier))
        return TShortCutKeyAction::Ignore;
    return TShortCutKeyAction::Test;
}

std::optional<QString> ScanShortCutOwner(QKeyCombination key, const std::vector<TShortCutOwner>& owners)
{
    const QKeySequence pressed(normalized(key));
    for (const TShortCutOwner& owner : owners)
        for (const QKeySequence& shortcut : owner.shortcuts)
            if (!shortcut.isEmpty() && shortcut == pressed)
                return owner.caption;
    // Comes after the list, so a command that carries Shift+Ctrl+B itself is reported under its
    // own caption.
    if (pressed == QKeySequence(Qt::ShiftModifier | Qt::ControlModifier | Qt::Key_B))
        return LoadResString(rsScanProfMainWindow);
    return std::nullopt;
}

TScanCapabilityStates ScanCapabilityStates(const TScannerSettings& flags, bool enableAll, TScannerType type)
{
    TScanCapabilityStates s;
    s.feederEnabled = flags.CanSetFeederEnabled || enableAll;
    s.autoFeedEnabled = flags.CanSetAutoFeed || enableAll;
    s.duplexEnabled = flags.CanSetDuplex || enableAll;
    s.pixelTypeEnabled = flags.CanSetPixelType || enableAll;
    s.progressEnabled = type == sctTwain;
    // Uses the feeder state set above, so `enableAll` opens the stack settings too; they need
    // either a ScanSnap source or a feeder.
    s.stackScanEnabled = type == sctScanSnap || s.feederEnabled;
    return s;
}

TScanPropertyStates ScanPropertyStates(const TScanPropertyInput& input)
{
    TScanPropertyStates s;
    s.imageFormatVisible = !input.docTypeOwnsPdf && !input.scanSnap;
    s.protectPdfEnabled = input.docTypeOwnsPdf;
    s.correctSkewFastEnabled = input.correctSkew && !input.scanSnap;
    // A name of blanks counts as empty. The four conditions are independent, so OK stays off until
    // the last of them is met.
    s.okEnabled = !input.name.trimmed().isEmpty() && input.docTypeSelected && input.sourceSelected
        && input.stackComplete;
    return s;
}

bool ScanConvertToBWAllowed(int pixelType, TScannerType type)
{
    if (pixelType < 0)
        return false;
    const int colourClass = PixelTypeColorClass(pixelType, type == sctWIA);
    return colourClass == 1 || colourClass == 2;
}

int ScanMenuImageEntryAfterSourceChange(int entry, bool scanSnap)
{
    // An image the user picked is kept: entry 12 stays 12 in both directions, entry 0 becomes 96
    // for a ScanSnap source, and 96 falls back to 0 when another source is chosen.
    if (scanSnap && entry <= 0)
        return kScanSnapMenuImageEntry;
    if (!scanSnap && entry == kScanSnapMenuImageEntry)
        return 0;
    return entry;
}

bool ScanOcrResolutionTooLow(std::optional<TScannerType> type, bool ocr, const QString& resolutionText)
{
    if (!type || *type == sctScanSnap || !ocr || resolutionText.isEmpty())
        return false;
    bool ok = false;
    const int dpi = resolutionText.trimmed().toInt(&ok);
    // 299 asks and 300 does not. "299.5" is no whole number, so it counts as 1000 and does not ask
    // either.
    return (ok ? dpi : 1000) <= 299;
}

double ScanResolutionOfText(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : -1;
}

QStringList TScanDocTypes::Names() const
{
    QStringList names;
    for (const TScanDocType& type : types)
        names << type.name;
    return names;
}

const TScanDocType* TScanDocTypes::Find(const QString& name) const
{
    // The name must match in case too. The returned pointer points into `types` and is valid only
    // until that vector changes or goes away.
    for (const TScanDocType& type : types)
        if (type.name == name)
            return &type;
    return nullptr;
}

int ScanSnapFormatOf(const TScanDocType* type)
{
    // "pdf" takes precedence for a type that owns both extensions, and a null type counts as 1.
    if (type && !type->ownsPdf && type->ownsJpg)
        return 2;
    return 1;
}

QString ScanAutomaticHint(const TScanHintInput& in)
{
    const QString sep = QStringLiteral(", ");
    // Each part appended from here on brings its own separator, so the document type can close the
    // text without one.
    QString hint = LoadResString(rsAutomatic) % in.source % sep;
    switch (in.stackMode) {
    case stscNone:
        hint += LoadResString(rsScanProfWholeStack);
        break;
    case stscPageCount:
        hint += QString::number(in.pageCount) % u' '
            % LoadResString(in.pageCount == 1 || in.pageCount == -1 ? rsScanProfPage : rsScanProfPages);
        break;
    case stscManually:
        hint += LoadResString(rsScanProfManualSplit);
        break;
    case stscBarcode:
    case stscMacro:
        hint += LoadResString(rsScanProfBarcodeSplit);
        break;
    }
    hint += sep;
    if (in.scanSnap) {
        for (const QString& part : { in.paperText, in.pixelTypeText, in.resolutionText })
            if (!part.isEmpty())
                hint += part % sep;
        if (in.duplex)
            hint += QStringLiteral("Duplex, ");
        if (in.autoRotate)
            hint += QStringLiteral("Rotation, ");
    } else {
        if (!in.paperText.isEmpty())
            hint += in.paperText % sep;
        // With the scanner's own dialog shown, colour mode, duplex and resolution are left out of
        // the hint.
        if (!in.showUI) {
            hint += in.pixelTypeText % sep;
            if (in.duplex)
                hint += QStringLiteral("Duplex, ");
            hint += in.resolutionText % QStringLiteral("dpi, ");
        }
    }
    if (in.protectPdf)
        hint += StripAccelerators(in.protectPdfCaption) % sep;
    if (in.ocr)
        hint += QStringLiteral("OCR") % sep;
    return hint + in.docType;
}

TScanSkewBoxes ScanSkewBoxesOf(int correctSkew)
{
    // 0 gives off and fast, 1 gives on and fast, 2 gives on and not fast. The fast box is ticked
    // for 0 so that it is preset when deskewing is switched on; ScanCorrectSkewOf turns the pair
    // back into 0, 1 or 2.
    return { correctSkew > 0, correctSkew == 0 || correctSkew == 1 };
}

int ScanCorrectSkewOf(bool correctSkew, bool fast)
{
    if (!correctSkew)
        return 0;
    return fast ? 1 : 2;
}

TScanProfileValues ScanProfileValuesOf(
    const TScanProfile& profile, const QStringList& imageFormats, const QString& pdfType)
{
    TScanProfileValues v;
    v.hint = IsAutomaticMarker(profile.Hint, true) ? QString() : profile.Hint;
    // The list starts with an empty entry, so a stored -1 (no image) is entry 0 and image 95 is
    // entry 96. ApplyScanProfileValues subtracts the 1 again.
    v.menuImageEntry = profile.MenuImageIndex + 1;
    v.shortCut = profile.ShortCut;
    v.protectPdf = profile.ProtectPDF;
    v.executeOcr = profile.ExecuteOCR;
    v.showDlg = profile.ShowDlg();
    v.convertToBW = profile.ConvertToBW;
    v.skew = ScanSkewBoxesOf(profile.CorrectSkew);
    v.usersText = SecureSettingToText(profile.Users());
    v.computerText = ProfileComputerText(profile.Computer());
    v.archiveText = ProfileArchiveText(profile.Archive());
    v.macroBeforeAppend = profile.MacroBeforeAppend();
    v.macroAfterAppend = profile.MacroAfterAppend();
    v.macroBeforePost = profile.MacroBeforePost();
    v.macroAfterPost = profile.MacroAfterPost();
    v.docType = profile.DefaultFieldValue(QStringLiteral("applname"));
    if (v.docType.isEmpty())
        v.docType = pdfType;
    v.imageFormatIndex = ScanImageFormatIndex(imageFormats, profile.ImageFormat);
    return v;
}

void ApplyScanProfileValues(const QString& sourceText, const TScanScannerValues& sc,
    const TScanProfileValues& v, const QStringList& imageFormats, const TScanDocType* docType,
    TScanProfile& profile)
{
    TScannerSettings& st = profile.ScanSettings;
    // 4.
    profile.SourceName = sourceText;
    // 5.
    const bool scanSnap = sc.type == sctScanSnap;
    profile.ShowUI = scanSnap ? false : sc.showUI;
    profile.ShowProgress = scanSnap ? false : sc.showProgress;
    // Without a chosen colour mode the profile keeps its own, or none.
    st.PixelTypeInt = sc.keptPixelType;
    if (sc.type && !scanSnap) {
        // 6.
        st.XRes = ScanResolutionOfText(sc.resolutionText);
        // Replaces the kept colour mode set above only when an entry is chosen; the order of the
        // two assignments matters.
        if (sc.pixelType)
            st.PixelTypeInt = *sc.pixelType;
        st.Duplex = sc.duplex;
        st.FeederEnabled = sc.feederEnabled;
        st.AutoFeed = sc.autoFeed;
        // Rotation and continued scanning are switched off here because only the ScanSnap branch
        // takes them from the controls; values from an earlier ScanSnap source do not linger.
        st.AutoRotate = false;
        st.ContinueScan = false;
        st.TransferMode = sc.xferMemory ? sctmMemory : sctmNative;
        st.ImageFrameMM = GetPageFormatFrame(sc.frameCaption);
    } else if (scanSnap) {
        // 7.
        st.ResolutionFS = sc.resolutionFS.value_or(99);
        if (sc.pixelType)
            st.PixelTypeInt = *sc.pixelType;
        st.Duplex = sc.duplex;
        st.AutoRotate = sc.autoRotate;
        st.ContinueScan = sc.continueScan;
        st.TransferMode = sctmNative;
        st.FeederEnabled = true;
        st.AutoFeed = true;
        st.ImageFrameFS = sc.imageFrameFS;
    }
    // 8.
    st.YRes = st.XRes;
    // 9.
    profile.MenuImageIndex = v.menuImageEntry - 1;
    profile.ShortCut = v.shortCut;
    profile.ProtectPDF = v.protectPdf;
    profile.CorrectSkew = ScanCorrectSkewOf(v.skew.correctSkew, v.skew.fast);
    // Has to follow the branches above, which settle PixelTypeInt. A ticked box is stored as false
    // when the final colour mode allows no conversion. Without an active scanner the kept mode is
    // judged as a TWAIN one.
    profile.ConvertToBW
        = v.convertToBW && ScanConvertToBWAllowed(st.PixelTypeInt, sc.type.value_or(sctTwain));
    profile.ExecuteOCR = v.executeOcr;
    profile.SetShowDlg(v.showDlg);
    // 10.
    profile.SetUsers(TextToSecureSetting(v.usersText));
    profile.SetComputer(ProfileComputerOfText(v.computerText));
    profile.SetArchive(ProfileArchiveOfText(v.archiveText));
    // 11. A stored format the list does not offer stays as it was.
    if (v.imageFormatIndex >= 0 && v.imageFormatIndex < imageFormats.size())
        profile.ImageFormat = ExtFromFilterCaption(imageFormats[v.imageFormatIndex]);
    // 12.
    profile.ScanSnapFormat = ScanSnapFormatOf(docType);
    // The macros of 13.
    profile.SetMacroBeforeAppend(v.macroBeforeAppend);
    profile.SetMacroAfterAppend(v.macroAfterAppend);
    profile.SetMacroBeforePost(v.macroBeforePost);
    profile.SetMacroAfterPost(v.macroAfterPost);
}

int ScanProfileHelpContext(TScanProfilePage page)
{
    // The switch has no default label, so compilers can warn about a page added to the enum but
    // not here; the return behind it serves values outside the enum.
    switch (page) {
    case TScanProfilePage::DefaultFields:
        return 4620;
    case TScanProfilePage::StackScan:
        return 21008;
    case TScanProfilePage::Macros:
        return 21009;
    case TScanProfilePage::General:
    case TScanProfilePage::Scanner:
    case TScanProfilePage::Validity:
        return 19000;
    }
    return 19000;
}

} // namespace zv
