/*
 * Decides which fax controls are usable, checks the fax input, splits the inbox text and resolves
 * dropped links. The results depend on the arguments and, for folders and links, on the file
 * system.
 */
#include "options/import_pages_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "foundation/common_helpers.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/ini_file.h"

namespace zv {

TFaxControlsEnabling FaxControlsEnabling(int mode)
{
    TFaxControlsEnabling result;
    // Manual gives the panel and cancelling, automatic adds the user, and fiiNoDialog has the user
    // and the to-do box but no cancelling.
    result.panel = mode > fiiOff;
    if (!result.panel)
        return result;
    result.createTodo = mode == fiiNoDialog;
    result.user = mode == fiiAuto || mode == fiiNoDialog;
    result.allowCancel = mode < fiiNoDialog;
    return result;
}

TFaxCheckStep CheckFaxImportStep(const TFaxCheckInput& input)
{
    // The order decides which correction is asked for first. With the import off, incomplete input
    // is accepted.
    if (input.mode == fiiOff)
        return TFaxCheckStep::Accept;
    if (!input.applNameSelected)
        return TFaxCheckStep::NeedApplName;
    if (input.userEnabled && input.userOrComputer.trimmed().isEmpty())
        return TFaxCheckStep::NeedUser;
    if (!input.inboxFolder.isEmpty() && QFileInfo(input.inboxFolder).isDir())
        return TFaxCheckStep::Accept;
    // The folder may exist only on the computer of the person who imports the faxes.
    if (input.mode != fiiManual && !SameTextLocale(input.userOrComputer, input.currentUserName) &&
        !SameTextLocale(input.userOrComputer, input.computerName))
        return TFaxCheckStep::Accept;
    return TFaxCheckStep::ConfirmMissingFolder;
}

TFaxFileMask SplitFaxFileMask(const QString& text)
{
    TFaxFileMask result;
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    result.folder = slash < 0 ? QString() : text.left(slash + 1);
    result.mask = text.mid(slash + 1);
    if (result.mask.isEmpty())
        result.mask = QStringLiteral("*.*");
    return result;
}

QString DroppedFileTarget(const QString& fileName)
{
    if (IsLnkFile(fileName))
        return ResolveShellLink(fileName);
    if (!fileName.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        return fileName;
    const TMemIniFile entry(fileName);
    const QString section = QStringLiteral("Desktop Entry");
    // A missing Type reads as empty, so such an entry counts as an ordinary file.
    if (entry.ReadString(section, QStringLiteral("Type"), QString()) != QLatin1String("Link"))
        return fileName;
    const QUrl url(entry.ReadString(section, QStringLiteral("URL"), QString()));
    // A link to a web address has no local file and gives an empty name.
    return url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
}

}  // namespace zv
