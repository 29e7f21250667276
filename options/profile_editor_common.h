#pragma once

// What the import profile editor and the scan profile editor share, without widgets: the "all"
// entries of the computer and archive lists with the stored value of a chosen text, the texts of
// the buttons, the pages both have, the macro page and the messages both show, and the archive
// the editors show field values for.
//
// Thread rule: main thread only.

#include "foundation/res_text.h"

#include <QString>
#include <QStringList>

namespace zv {

class TArchiveDB;

ZV_RESTEXT(rsProfileAllComputers, "[Alle Computer, keine Einschränkung]");
ZV_RESTEXT(rsProfileAllArchives, "[Alle Archive, keine Einschränkung]");

// The buttons, the shared pages, the name and the shared messages.
ZV_RESTEXT(rsProfileOk, "&OK");
ZV_RESTEXT(rsProfileOkHint, "Änderungen speichern und Fenster schließen");
ZV_RESTEXT(rsProfileCancel, "&Abbrechen");
ZV_RESTEXT(rsProfileCancelHint, "Änderungen verwerfen und Fenster schließen");
ZV_RESTEXT(rsProfileHelp, "&Hilfe");
ZV_RESTEXT(rsProfileHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsProfilePageGeneral, "A&llgemein");
ZV_RESTEXT(rsProfilePageValidity, "&Gültigkeit");
ZV_RESTEXT(rsProfilePageStack, "S&tapel");
ZV_RESTEXT(rsProfilePageFields, "&Feldwerte");
ZV_RESTEXT(rsProfilePageMacros, "&Makros");
ZV_RESTEXT(rsProfileName, "&Bezeichnung");
ZV_RESTEXT(rsProfileStackInfo,
    "Optional für Scanner, die den erfassten Stapel in eine PDF-Datei speichern.Mit den Einstellungen auf "
    "dieser Seiten können Sie die PDF mit dem Gesamtstapel in einzelne Dokumente aufteilen.");
ZV_RESTEXT(rsProfileChooseFmt, "%s wählen");
ZV_RESTEXT(rsProfileHelpWord, "Hilfe");
ZV_RESTEXT(rsProfileValid, "gültig");
ZV_RESTEXT(rsProfileExists, "\"%s\" ist bereits vorhanden.");

ZV_RESTEXT(rsProfileMacroHeader, "Optionale Makrobefehle");
ZV_RESTEXT(
    rsProfileMacroHeaderHint, "Makros ermöglichen automatisierte Bearbeitungen der importierten Dokumente");
ZV_RESTEXT(rsProfileBeforeAppend, "Vor &Hinzufügen");
ZV_RESTEXT(rsProfileAfterAppend, "Nach Hin&zufügen");
ZV_RESTEXT(rsProfileBeforePost, "Vor &Speichern");
ZV_RESTEXT(rsProfileAfterPost, "Nach S&peichern");
ZV_RESTEXT(rsProfileBeforeAppendHint, "Ausführung, bevor der neue Datensatz hinzugefügt wird");
ZV_RESTEXT(rsProfileAfterAppendHint, "Ausführung, nachdem der neue Datensatz hinzugefügt wird");
ZV_RESTEXT(rsProfileBeforePostHint, "Ausführung, bevor der neue Datensatz gespeichert wird");
ZV_RESTEXT(rsProfileAfterPostHint, "Ausführung nach dem Speichern des neuen Datensatzes");
ZV_RESTEXT(rsProfileMacroHelp, "&Makro");
ZV_RESTEXT(rsProfileMacroHelpHint, "Hilfe Makrovariablen");

// The four macro rows of the macro page in their order: caption and hint.
struct TProfileMacroRow {
    const ResText* caption;
    const ResText* hint;
};
inline constexpr TProfileMacroRow kProfileMacroRows[] = {
    { &rsProfileBeforeAppend, &rsProfileBeforeAppendHint },
    { &rsProfileAfterAppend, &rsProfileAfterAppendHint },
    { &rsProfileBeforePost, &rsProfileBeforePostHint },
    { &rsProfileAfterPost, &rsProfileAfterPostHint },
};

// The computer and archive lists: the "all" entry first, then this computer's name or the
// archives' file names.
QStringList ProfileComputerItems(const QString& computerName);
QStringList ProfileArchiveItems(const QStringList& archiveFileNames);
// The text shown for a stored computer or archive: the "all" entry for an empty one.
QString ProfileComputerText(const QString& computer);
QString ProfileArchiveText(const QString& archive);
// The stored value of a chosen text: empty for the "all" entries.
QString ProfileComputerOfText(const QString& text);
QString ProfileArchiveOfText(const QString& text);

// The open document archive of the data module, or null.
TArchiveDB* OpenProfileArchive();

} // namespace zv
