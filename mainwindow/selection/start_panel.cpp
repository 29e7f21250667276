/*
 * Produces the start panel's content as plain values, a picture choice and an HTML string, without
 * touching a widget. A link carries its target in the address: "action:" with an action name,
 * "helpcontext:" with a number, or a plain web address, so whoever handles a click has to tell
 * them apart by that prefix. The archive-change guard is separate from this: it asks its callbacks
 * in a fixed order and shows the notice of the first one that objects.
 */
#include "mainwindow/selection/start_panel.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "mainwindow/shell/command_dispatch.h"

namespace zv {

namespace {

constexpr char kLogoFile[] = "logo.png";
constexpr char kAnimatedLogoFile[] = "zelogoani.gif";
// Narrower or lower windows get the small icon.
constexpr int kSmallIconBelowWidth = 551;
constexpr int kSmallIconBelowHeight = 451;
constexpr int kSmallIconSize = 48;
constexpr int kLargeIconSize = 256;

// Takes raw text and escapes both parts itself, so text escaped beforehand would show its
// entities. The two-argument arg() fills both places in one pass; a "%20" inside an address is
// therefore not mistaken for a placeholder.
QString link(const QString& address, const QString& text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), text.toHtmlEscaped());
}

}  // namespace

TStartPanelPicture ChooseStartPanelPicture(const QString& programFolder, int windowWidth, int clientHeight)
{
    TStartPanelPicture picture;
    const QDir folder(programFolder);
    // The order of this list is the priority: the still logo wins when both files exist. A folder
    // that bears one of the names does not count.
    for (const auto& [file, kind] : {std::pair{kLogoFile, TStartPanelPicture::Logo},
                                     std::pair{kAnimatedLogoFile, TStartPanelPicture::AnimatedLogo}}) {
        const QString name = folder.filePath(QString::fromLatin1(file));
        if (QFileInfo(name).isFile()) {
            picture.kind = kind;
            picture.fileName = name;
            picture.hint = QString::fromLatin1(file);
            return picture;
        }
    }
    picture.kind = TStartPanelPicture::ProgramIcon;
    // One short side is enough for the small icon: 551 by 451 gives 256, while 550 by 900 gives
    // 48.
    picture.iconSize = windowWidth < kSmallIconBelowWidth || clientHeight < kSmallIconBelowHeight ? kSmallIconSize
                                                                                                   : kLargeIconSize;
    picture.hint = LoadResString(rsStartPanelIconHint);
    return picture;
}

QString StartPanelText(const EDBDriverMissing* driverMissing, const QString& openActionName,
                       const QString& newActionName, const QString& makerWebAddress)
{
    const QString br = QStringLiteral("<br>");
    // Returns before any action link is built. The link resource is itself HTML, so just the
    // address put into it is escaped.
    if (driverMissing)
        return LoadResString(rsStartPanelDriverMissing) + br +
               SafeFormat(LoadResString(rsStartPanelDriverLink), {driverMissing->SupportURL().toHtmlEscaped()});
    QString text = LoadResString(rsNoArchiveOpen).toHtmlEscaped() + br + br +
                   link(QStringLiteral("action:") + openActionName, LoadResString(rsStartPanelOpenArchive)) + br +
                   link(QStringLiteral("action:") + newActionName, LoadResString(rsStartPanelNewArchive)) + br +
                   LoadResString(rsStartPanelHelpTopic) + QStringLiteral(" \"") +
                   link(QStringLiteral("helpcontext:%1").arg(kHelpContextOpenArchive),
                        LoadResString(rsStartPanelOpenArchive)) +
                   u'"';
    if (!makerWebAddress.isEmpty())
        text += br + br + link(makerWebAddress, makerWebAddress);
    return text;
}

void ShowLayoutDesignerOpenRefused(QWidget* owner)
{
    MessageDlgText(owner, LoadResString(rsLayoutDesignerOpenRefused), TMsgDlgType::mtInformation,
                   TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

bool CanChangeArchive(const TArchiveChangeChecks& checks, QWidget* owner)
{
    // A callback that is not set counts as passed.
    if (checks.openCommandLocked && checks.openCommandLocked()) {
        ShowLockedByAdmin(checks.openCommandCaption, kHelpContextLockedAction);
        return false;
    }
    if (checks.archiveBusy && checks.archiveBusy()) {
        ShowFtiUpdateBusy(owner, false);
        return false;
    }
    if (checks.layoutDesignerOpen && checks.layoutDesignerOpen()) {
        ShowLayoutDesignerOpenRefused(owner);
        return false;
    }
    return true;
}

}  // namespace zv
