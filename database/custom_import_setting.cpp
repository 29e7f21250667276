/*
 * Decides whether an import or scan profile applies to the current user, computer and archive, and
 * moves its common settings between an INI section and the object. Reading also turns older keys
 * and macros into the present form, with later steps correcting what earlier ones have set;
 * writing stores the present form. Default fields share the section with the other keys and are
 * told apart by their prefix. A cloud key that does not decipher is carried from reading to
 * writing in its stored form, so that saving the profile does not lose it.
 */
#include "database/custom_import_setting.h"

#include <QFileInfo>

#include "foundation/common_helpers.h"
#include "foundation/files/ciphers.h"
#include "foundation/files/file_security.h"
#include "foundation/platform/accounts.h"
#include "foundation/res_text.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

// The numbered placeholders take the mode, the section and the file name in the order in which
// ReadFromIni passes them.
ZV_RESTEXT(rsStackScanOutOfRange, "Der Wert %0:d von \"StackScan\" im Abschnitt [%1:s] von \"%2:s\" liegt außerhalb "
                                  "von 0 bis 4; der Stapel wird nicht getrennt.");

namespace {

const QString kShowDlg = QStringLiteral("ShowDlg");
const QString kUsers = QStringLiteral("Users");
const QString kComputer = QStringLiteral("Computer");
const QString kArchive = QStringLiteral("Archive");
const QString kMacroBeforeAppend = QStringLiteral("MacroBeforeAppend");
const QString kMacroAfterAppend = QStringLiteral("MacroAfterAppend");
const QString kMacroBeforePost = QStringLiteral("MacroBeforePost");
const QString kMacroAfterPost = QStringLiteral("MacroAfterPost");
const QString kAzureUrl = QStringLiteral("Cloud.Azure.Url");
const QString kAzureKey = QStringLiteral("Cloud.Azure.Key");
const QString kAutoCaptShowResults = QStringLiteral("AutoCaptShowResults");
const QString kRecognizers = QStringLiteral("AutoCaptureRecognizers");
// The older on/off switch: it is read when the recognizer list is missing and is not written by
// WriteToIni.
const QString kAutoCapture = QStringLiteral("AutoCapture");
const QString kStackPageCount = QStringLiteral("StackPageCount");
const QString kStackScan = QStringLiteral("StackScan");
const QString kDelBarcodePage = QStringLiteral("DelBarcodePage");
const QString kBarcode = QStringLiteral("Barcode");
const QString kStackMacro = QStringLiteral("StackMacro");
const QString kStackMacroRes = QStringLiteral("StackMacroRes");
const QString kFieldPrefix = QStringLiteral("Field_");

// Older files kept automatic field capture on with these two recognizers.
constexpr TAutoCaptureRecognizers kOlderAutoCapture{acrInternal, acrZugferd};

// Used on reading to collect the default fields and on writing to clear them, so both treat
// "field_Title" and "Field_Title" alike.
bool isFieldKey(const QString& key)
{
    return key.startsWith(kFieldPrefix, Qt::CaseInsensitive);
}

// The text without every occurrence of `token`, compared without case.
QString withoutToken(QString text, const QString& token)
{
    return text.remove(token, Qt::CaseInsensitive);
}

}  // namespace

bool TCustomImportSetting::ShouldBeActive(const QString& forUsers, const QString& forComputer,
                                          const QString& forArchive, const QString& openedArchive,
                                          bool checkArchive)
{
    if (!forComputer.isEmpty() && !SameTextLocale(forComputer, ProcessIdentity().WinComputerName))
        return false;
    if (!SecureSettingAllowsUser(forUsers))
        return false;
    // An empty forArchive is accepted before openedArchive is looked at, so such a profile applies
    // even with no archive open.
    if (!checkArchive || forArchive.isEmpty())
        return true;
    // The folder is ignored: "/data/Main.db" matches a forArchive of "main.db". With no archive
    // open the file name is empty and cannot equal forArchive, which is not empty here.
    return forArchive.compare(QFileInfo(openedArchive).fileName(), Qt::CaseInsensitive) == 0;
}

bool TCustomImportSetting::IsActive(const QString& openedArchive, bool checkArchive) const
{
    return ShouldBeActive(m_users, m_computer, m_archive, openedArchive, checkArchive);
}

void TCustomImportSetting::ReadFromIni(const TCustomIniFile& ini, const QString& section)
{
    SetShowDlg(ini.ReadBool(section, kShowDlg, true));
    m_users = ini.ReadString(section, kUsers, QString());
    m_computer = ini.ReadString(section, kComputer, QString());
    m_archive = ini.ReadString(section, kArchive, QString());
    SetMacroBeforeAppend(ini.ReadString(section, kMacroBeforeAppend, QString()));
    SetMacroAfterAppend(ini.ReadString(section, kMacroAfterAppend, QString()));
    SetMacroBeforePost(ini.ReadString(section, kMacroBeforePost, QString()));
    SetMacroAfterPost(ini.ReadString(section, kMacroAfterPost, QString()));
    m_azureApiUrl = ini.ReadString(section, kAzureUrl, QString());
    // Cleared first, so that a key kept from an earlier read cannot be written into a section it
    // does not belong to.
    m_azureApiKeyUnreadable.clear();
    const QString storedKey = ini.ReadString(section, kAzureKey, QString());
    try {
        m_azureApiKey =
            DecipherMarkedSetting(storedKey, ini.FileName(), QStringLiteral("[%1] %2").arg(section, kAzureKey));
    } catch (const ECipherException& e) {
        // The exception ends here so that the rest of the section is still read. The usable key
        // stays empty, and the stored text is kept apart for WriteToIni.
        WriteErrorLog(e.message());
        m_azureApiKey.clear();
        m_azureApiKeyUnreadable = storedKey;
    }
    m_autoCaptShowResults = ini.ReadBool(section, kAutoCaptShowResults, false);

    // The recognizer list wins over the older switch. Without the list, AutoCapture=1 gives both
    // older recognizers, and a missing or false switch gives an empty set, not the acrInternal of
    // a new setting.
    if (ini.ValueExists(section, kRecognizers))
        m_autoCaptureRecs = AutoCaptureRecognizersFromString(ini.ReadString(section, kRecognizers, QString()));
    else
        m_autoCaptureRecs = ini.ReadBool(section, kAutoCapture, false) ? kOlderAutoCapture : TAutoCaptureRecognizers{};

    // A missing key gives 2 pages, while a fresh TStackScanSettings starts with 0.
    StackScan.PageCount = ini.ReadInteger(section, kStackPageCount, 2);
    const int mode = ini.ReadInteger(section, kStackScan, stscNone);
    // Checked before the cast, because a number such as 7 has no enumerator and the code that
    // splits stacks could not match it.
    if (mode >= stscNone && mode <= stscMacro) {
        StackScan.Mode = static_cast<TStackScan>(mode);
    } else {
        StackScan.Mode = stscNone;
        WriteErrorLogFmt(LoadResString(rsStackScanOutOfRange), {mode, section, ini.FileName()});
    }
    StackScan.DelBarcodePage = ini.ReadBool(section, kDelBarcodePage, true);
    StackScan.Barcode = ini.ReadString(section, kBarcode, QString());
    // "Code39Fast" was the older name of the Code 39 type.
    const qsizetype fast = StackScan.Barcode.indexOf(QLatin1String("Code39Fast,"), 0, Qt::CaseInsensitive);
    // 11 is the length of "Code39Fast," with its comma, so "Code39Fast,SEP,300" becomes
    // "Code39,SEP,300".
    if (fast >= 0)
        StackScan.Barcode.replace(fast, 11, QStringLiteral("Code39,"));
    StackScan.Macro = ini.ReadString(section, kStackMacro, QString());
    StackScan.MacroRes = ini.ReadString(section, kStackMacroRes, QString());

    // Line by line, so that of two keys differing in case the later one's value wins.
    DefaultFields().clear();
    for (const QString& line : ini.ReadSectionValues(section)) {
        // "Field_Title=Invoice" becomes the default field "Title" with the value "Invoice". An
        // empty value adds nothing and removes a value that an earlier line gave the same field.
        const QString key = NameOfValueLine(line);
        if (isFieldKey(key))
            SetDefaultFieldValue(key.mid(kFieldPrefix.size()), ValueOfValueLine(line));
    }

    // Older profiles created and freed the field capture by macro; the import now runs it from
    // the recognizer set.
    const QString captCreate = QStringLiteral("{AutoCaptCreate:{Source}}");
    // Has to follow the reading of the macros and of the recognizer set, as it changes both: the
    // token is cut out of the macro, the text around it stays, and the older recognizers are added
    // to those already chosen.
    if (MacroBeforeAppend().contains(captCreate, Qt::CaseInsensitive)) {
        SetMacroBeforeAppend(withoutToken(MacroBeforeAppend(), captCreate));
        m_autoCaptureRecs = m_autoCaptureRecs | kOlderAutoCapture;
    }
    // This token is just dropped. The recognizer set stays as it is, since the create token is the
    // one that stands for capture being switched on.
    const QString captDestroy = QStringLiteral("{AutoCaptDestroy}");
    if (MacroBeforePost().contains(captDestroy, Qt::CaseInsensitive))
        SetMacroBeforePost(withoutToken(MacroBeforePost(), captDestroy));
}

void TCustomImportSetting::WriteToIni(TCustomIniFile& ini, const QString& section) const
{
    // Built once and used twice, for the check before the first write and for the writing at the
    // end, so that both see the same keys and values.
    QList<std::pair<QString, QString>> fields;
    for (const QString& line : DefaultFields())
        fields.append({kFieldPrefix + NameOfValueLine(line), ValueOfValueLine(line)});
    // Every text is checked before the first write, so that a refused one never leaves the
    // section half-written with its old default fields already deleted.
    const QList<std::pair<QString, QString>> texts{
        {kUsers, m_users}, {kComputer, m_computer}, {kArchive, m_archive},
        {kMacroBeforeAppend, MacroBeforeAppend()}, {kMacroAfterAppend, MacroAfterAppend()},
        {kMacroBeforePost, MacroBeforePost()}, {kMacroAfterPost, MacroAfterPost()},
        {kBarcode, StackScan.Barcode}, {kStackMacro, StackScan.Macro}, {kStackMacroRes, StackScan.MacroRes},
        {kAzureUrl, m_azureApiUrl}};
    for (const auto& [key, value] : texts + fields)
        CheckIniEntryWritable(section, key, value);

    ini.WriteBool(section, kShowDlg, ShowDlg());
    ini.WriteString(section, kUsers, m_users);
    ini.WriteString(section, kComputer, m_computer);
    ini.WriteString(section, kArchive, m_archive);
    ini.WriteString(section, kMacroBeforeAppend, MacroBeforeAppend());
    ini.WriteString(section, kMacroAfterAppend, MacroAfterAppend());
    ini.WriteString(section, kMacroBeforePost, MacroBeforePost());
    ini.WriteString(section, kMacroAfterPost, MacroAfterPost());
    ini.WriteInteger(section, kStackPageCount, StackScan.PageCount);
    ini.WriteInteger(section, kStackScan, StackScan.Mode);
    ini.WriteString(section, kBarcode, StackScan.Barcode);
    ini.WriteString(section, kStackMacro, StackScan.Macro);
    ini.WriteString(section, kStackMacroRes, StackScan.MacroRes);
    ini.WriteString(section, kAzureUrl, m_azureApiUrl);
    // A key set since reading wins over the kept text. The kept text is already in its stored form
    // and is therefore not enciphered again.
    ini.WriteString(section, kAzureKey, m_azureApiKey.isEmpty() && !m_azureApiKeyUnreadable.isEmpty()
                                             ? m_azureApiKeyUnreadable
                                             : EncipherMarked(m_azureApiKey));
    ini.WriteBool(section, kAutoCaptShowResults, m_autoCaptShowResults);
    ini.WriteString(section, kRecognizers, AutoCaptureRecognizersToString(m_autoCaptureRecs));

    // Clears the old field keys, so that a field removed from DefaultFields does not come back at
    // the next read. This must come before the new fields are written, because the loop would
    // delete those too.
    for (const QString& key : ini.ReadSection(section)) {
        if (isFieldKey(key))
            ini.DeleteKey(section, key);
    }
    for (const auto& [key, value] : fields)
        ini.WriteString(section, key, value);
}

}  // namespace zv
