#pragma once

// The start panel that stands in for the working area while no archive is open (its picture and
// its text of links), and the guard of every command that replaces the open archive by another.
//
// Thread rule: main thread only.

#include <functional>

#include <QString>

#include "foundation/res_text.h"

class QWidget;

namespace zv {

class EDBDriverMissing;

ZV_RESTEXT(rsStartPanelOpenArchive, "Archiv öffnen");
ZV_RESTEXT(rsStartPanelNewArchive, "Neues Archiv erstellen");
ZV_RESTEXT(rsStartPanelHelpTopic, "Hilfethema");
ZV_RESTEXT(rsStartPanelDriverMissing, "Fehlender Treiber");
ZV_RESTEXT(rsStartPanelDriverLink, "<a href=\"%s\">Zur Download- und Supportseite</a>");
ZV_RESTEXT(rsStartPanelIconHint, "Dokumentenmanagement und Archivierung");
ZV_RESTEXT(rsLayoutDesignerOpenRefused, "Diese Funktion ist bei geöffnetem Layout-Designer nicht möglich.");

// The help topic on opening archives (the start panel's link and the open dialog).
inline constexpr int kHelpContextOpenArchive = 518;

// The start panel's picture.
struct TStartPanelPicture {
    enum Kind { Logo, AnimatedLogo, ProgramIcon };
    Kind kind = ProgramIcon;
    QString fileName;  // the logo file (Logo, AnimatedLogo)
    int iconSize = 0;  // the icon's width and height (ProgramIcon)
    QString hint;
};

// "logo.png" in the program folder, else "zelogoani.gif" there (animated), else the program's
// icon: 48 pixels when the window is narrower than 551 pixels or its client area lower than 451,
// else 256.
TStartPanelPicture ChooseStartPanelPicture(const QString& programFolder, int windowWidth, int clientHeight);

// The start panel's text: with a missing driver only the link to its download and support page,
// else the links to open and to create an archive (by the commands' names), to the help topic
// and to the maker's web site (left out while the maker has no web address).
QString StartPanelText(const EDBDriverMissing* driverMissing, const QString& openActionName,
                       const QString& newActionName, const QString& makerWebAddress);

// What the archive-change guard asks, in this order, each only when the ones before passed.
struct TArchiveChangeChecks {
    std::function<bool()> openCommandLocked;  // the open command is hidden for this user
    QString openCommandCaption;
    std::function<bool()> archiveBusy;        // the open archive cannot be closed now
    std::function<bool()> layoutDesignerOpen;
};

// True when another archive may be opened now; otherwise the user has been told why (the locked
// command, the busy full-text index, the open layout designer) and the answer is false.
bool CanChangeArchive(const TArchiveChangeChecks& checks, QWidget* owner);
// Tells that the command cannot run while the layout designer is open.
void ShowLayoutDesignerOpenRefused(QWidget* owner);

}  // namespace zv
