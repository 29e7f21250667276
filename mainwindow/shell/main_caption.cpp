/*
 * Builds the window caption in one pass, appending the optional user, the archive part, the
 * optional markers and the program version in a fixed order. archivePart chooses the archive text,
 * testing the plain cases first and spelling out the mount point last.
 */
#include "mainwindow/shell/main_caption.h"

#include <QFileInfo>

#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "mainwindow/shell/main_grid_info.h"

namespace zv {

namespace {

// A path of one character stays as it is, so the root "/" does not become empty.
QString withoutTrailingSlash(const QString& path)
{
    return path.size() > 1 && path.endsWith(u'/') ? path.chopped(1) : path;
}

QString archivePart(const TCaptionInputs& inputs)
{
    if (!inputs.archiveConnected)
        return MainDatasourceCaption(zedsNone);
    if (inputs.archiveInArchivesFolder || inputs.archiveMountPoint.isEmpty())
        return inputs.archiveCaption;
    const QString folder = QFileInfo(inputs.archiveFileName).path();
    // Both sides lose a trailing slash, so the mount point "/mnt/a/" still equals "/mnt/a", the
    // folder of "/mnt/a/x".
    if (inputs.archiveOnNetwork && withoutTrailingSlash(folder) == withoutTrailingSlash(inputs.archiveMountPoint))
        return inputs.archiveFileName;
    QString drive = inputs.archiveMountPoint;
    // The mount point "/" gives "/../" and "/mnt/a" gives "/mnt/a/../", without a doubled slash.
    if (!drive.endsWith(u'/'))
        drive += u'/';
    return drive + QStringLiteral("../") + inputs.archiveCaption;
}

}  // namespace

QString MainFormCaption(const TCaptionInputs& inputs)
{
    QString caption;
    if (inputs.usernameInTitle)
        caption = inputs.userName + QStringLiteral(" @ ");
    caption += archivePart(inputs);
    if (inputs.archiveConnected && inputs.synchronArchive)
        caption += QStringLiteral(" (") + LoadResString(rsSynchronArchive) + u')';
    if (inputs.contactConnected)
        caption += QStringLiteral(", ") + inputs.contactCaption;
    caption += QStringLiteral(" - ") +
               SafeFormat(LoadResString(rsCaptionProgramVersion),
                          {inputs.programName, inputs.versionMajor, inputs.versionMinor}) +
               QStringLiteral(" x64");
    if (inputs.writeErrorsToFile)
        caption += QStringLiteral(" - WriteErrorsToFile");
    return caption;
}

}  // namespace zv
