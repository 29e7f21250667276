#pragma once

// The rules of the main window's opening and closing of its three databases that need no
// window: the texts, the project field's captions, the recent-archives list and the targets of
// the backstage's help links. The window's members that run the steps are in
// form_ze_main_databases.cpp.
//
// Thread rule: main thread only (the texts are the program's resources).

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsOdbRebuilding, "Die Datenbank \"%s\" wird derzeit neu erstellt.");
ZV_RESTEXT(rsOdbOpening, "Öffne Datenbank \"%s\"...");
ZV_RESTEXT(rsOdbClosing, "Datenbank wird geschlossen");
ZV_RESTEXT(rsOdbCreateColumns, "Erzeuge Tabellen-Spalten...");
ZV_RESTEXT(rsOdbCreateContactColumns, "Erzeuge Kontakt Tabellen-Spalten...");
ZV_RESTEXT(rsOdbLoadLayout, "Lade Layout \"%s\"...");
ZV_RESTEXT(rsOdbLoadNavigator, "Lade %s...");
ZV_RESTEXT(rsOdbDataConnection, "Datenverbindung");
ZV_RESTEXT(rsOdbContacts, "Kontakte");
ZV_RESTEXT(rsOdbReopening, "\"%s\" wird wieder geöffnet.");
ZV_RESTEXT(rsOdbLocateFailed, "Error locating last DocID after open");
ZV_RESTEXT(rsOdbCloseFailedLog, "TFormZeMain.CloseDocumentDatabase: ");
ZV_RESTEXT(rsOdbBusyReload, "Warten Sie bitte bis die Aktualisierung abgeschlossen ist und laden Sie das Archiv dann neu.");
ZV_RESTEXT(rsOdbOpenDialogTitle, "Datenbank öffnen");

// The most archives the recent list holds.
constexpr int kLastOpenedDocDBsMax = 5;

// The stage of a contact database's opening, named in its error message.
enum class TContactOpenStage { Close, Open, GUI, Layout };
QString ContactOpenStageWord(TContactOpenStage stage);

// Whether the file name (without folder) marks a database that is being rebuilt: it begins
// with "~".
bool DatabaseIsBeingRebuilt(const QString& fileName);

// "Datenbank "<file>" konnte nicht geöffnet werden.", a line break and the message; with a
// stage word, a further line break and the word in parentheses.
QString DatabaseOpenFailedText(const QString& fileName, const QString& message, const QString& stage = {});

// The texts of the project field's caption: the navigator's label and first nodes, the project
// sub-menu's caption and hints, the hints of searching and renaming an entry, and the caption of
// the ribbon's project tab context. "Projekt" keeps the standard texts.
struct TProjectTexts {
    QString navigatorLabel;
    QString allNode;
    QString withoutNode;
    QString subMenuCaption;
    QString newEntryHint;
    QString newSubEntryHint;
    QString searchHint;
    QString editHint;
    QString tabContextCaption;
};
TProjectTexts ProjectTexts(const QString& caption);

// The recent-archives list after `fileName` was opened: the name first, an earlier place of it
// removed, and the oldest entry dropped when the list would hold more than five.
QStringList AddToLastOpenedDocList(QStringList list, const QString& fileName);

// Whether the archive lies in the common archives folder (names compared without case, as the
// folder is a setting the user may have typed).
bool IsInArchivesFolder(const QString& fileName, const QString& archivesFolder);

// Where a link of the backstage or the start panel leads: "helpcontext:<n>" to help topic n (10
// when the rest is not a number), "action:<name>" to the command of that name (compared without
// case; only the open and new-archive commands, any other name does nothing), anything else to
// the address routine.
struct THelpLinkTarget {
    enum Kind { HelpContext, Action, Address };
    Kind kind = Address;
    int helpContext = 0;
    // The command's designed name, empty for an action that runs nothing.
    QString action;
};
THelpLinkTarget ParseHelpLink(const QString& link);

}  // namespace zv
