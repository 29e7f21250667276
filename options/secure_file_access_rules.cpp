#include "options/secure_file_access_rules.h"

#include <algorithm>
#include <exception>

#include "foundation/files/file_security.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/file_acl.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

ZV_RESTEXT(rsAccessUsageReport,
           "Verwendung der Sicherheitsrichtlinie \"%0:s\"\r\nIm Archiv \"%1:s\":\r\n   %2:s\r\n   %3:s\r\n   %4:s\r\n"
           "Als Vorgabe für:\r\n   neue Dokumente: %5:s\r\n   geänderte Dokumente: %6:s\r\nAls Vorgabewert für:\r\n"
           "   %7:d %8:s\r\n   %9:d %10:s\r\n   %11:d %12:s\r\n   %13:d %14:s");
ZV_RESTEXT(rsAccessUsageActive, "%d aktive Dokumente");
ZV_RESTEXT(rsAccessUsageArchived, "%d archivierte Dokumente");
ZV_RESTEXT(rsAccessUsageTrash, "%d Dokumente im Papierkorb");
ZV_RESTEXT(rsAccessUsageYes, "ja");
ZV_RESTEXT(rsAccessUsageNo, "nein");
ZV_RESTEXT(rsAccessUsageDocTypes, "Dokumenttypen");
ZV_RESTEXT(rsAccessUsageImportProfiles, "Importprofile");
ZV_RESTEXT(rsAccessUsageScanProfiles, "Scan-Profile");
ZV_RESTEXT(rsAccessUsageTemplates, "Dokumentvorlagen");

bool hasLetter(const QString& value, char letter)
{
    return value.contains(QLatin1Char(letter), Qt::CaseInsensitive);
}

}  // namespace

TAccessRightBoxes RightsOfValue(const QString& value)
{
    TAccessRightBoxes boxes;
    boxes.full = hasLetter(value, 'A');
    boxes.read = hasLetter(value, 'R') && hasLetter(value, 'X');
    boxes.write = hasLetter(value, 'W');
    boxes.remove = hasLetter(value, 'D');
    boxes.permis = hasLetter(value, 'P');
    boxes.owner = hasLetter(value, 'O');
    return boxes;
}

QString ValueOfBoxes(TAccessRightBoxes& boxes)
{
    if (boxes.full)
        return QStringLiteral("A");
    if (boxes.write)
        boxes.read = true;
    QString value;
    if (boxes.read)
        value += QLatin1String("RX");
    if (boxes.write)
        value += QLatin1Char('W');
    if (boxes.remove)
        value += QLatin1Char('D');
    if (boxes.permis)
        value += QLatin1Char('P');
    if (boxes.owner)
        value += QLatin1Char('O');
    return value;
}

bool AccessDefinitionCanConfirm(const QString& name, int accountCount)
{
    return !name.isEmpty() && name != LoadResString(rsNotDefined) && accountCount > 0;
}

QStringList AccessAccountChoices()
{
    QStringList accounts;
    // Of the well-known accounts only the Everyone group has a counterpart here; it is offered
    // under the name the file-security mapping gives it.
    const TPosixAccount everyone =
        LookupAccount(QStringLiteral("S-1-1-0"), GetWinComputerName(), QString());
    if (everyone.IsValid())
        accounts << everyone.DisplayName();
    try {
        ListWindowsAccounts(QStringLiteral("{Caption}"), {1, 2, 4}, accounts);
    } catch (const std::exception&) {
        // The list stays as far as it came.
    }
    return accounts;
}

int ArchiveAccessNameMaxLength(int optNameLength)
{
    return optNameLength < 0 ? -1 : std::max(0, optNameLength - 3);
}

bool TAccessDefinitionUsage::InUse() const
{
    return defaultForNew || defaultForEdit ||
           activeDocuments + archivedDocuments + trashedDocuments + documentTypes + documentTemplates +
                   importProfiles + scanProfiles > 0;
}

QString TAccessDefinitionUsage::Report(const QString& name, const QString& archiveCaption) const
{
    const QString yes = LoadResString(rsAccessUsageYes);
    const QString no = LoadResString(rsAccessUsageNo);
    return SafeFormat(LoadResString(rsAccessUsageReport),
                      {name, archiveCaption, SafeFormat(LoadResString(rsAccessUsageActive), {activeDocuments}),
                       SafeFormat(LoadResString(rsAccessUsageArchived), {archivedDocuments}),
                       SafeFormat(LoadResString(rsAccessUsageTrash), {trashedDocuments}),
                       defaultForNew ? yes : no, defaultForEdit ? yes : no, documentTypes,
                       LoadResString(rsAccessUsageDocTypes), importProfiles,
                       LoadResString(rsAccessUsageImportProfiles), scanProfiles,
                       LoadResString(rsAccessUsageScanProfiles), documentTemplates,
                       LoadResString(rsAccessUsageTemplates)});
}

}  // namespace zv
