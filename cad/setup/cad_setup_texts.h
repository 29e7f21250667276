/*
 * Holds the German texts that the set-up code loads with LoadResString and, where they contain
 * placeholders, fills with SafeFormat. Some are more than display text: type names and captions
 * built from them are stored in the application database. A change therefore affects rows written
 * from then on, while rows already stored keep the old wording until a set-up runs again.
 */
#pragma once

// The texts of the CAD set-up wizards and of what they write.

#include "foundation/res_text.h"

namespace zv {

// ---- both wizards
ZV_RESTEXT(rsCadSetupPrev, "&Zurück");
ZV_RESTEXT(rsCadSetupPrevHint, "Vorherige Assistenten-Seite");
ZV_RESTEXT(rsCadSetupNext, "&Weiter");
ZV_RESTEXT(rsCadSetupNextHint, "Nächste Assistenten-Seite");
ZV_RESTEXT(rsCadSetupFinish, "&Fertigstellen");
ZV_RESTEXT(rsCadSetupFinishHint, "Einrichtung abschließen");
ZV_RESTEXT(rsCadSetupCancel, "&Abbrechen");
ZV_RESTEXT(rsCadSetupCancelHint, "Änderungen verwerfen und Fenster schließen");
ZV_RESTEXT(rsCadSetupHelp, "&Hilfe");
ZV_RESTEXT(rsCadSetupHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsCadSetupName, "Bezeichnung");
ZV_RESTEXT(rsCadSetupProgramFile, "Programmdatei");
ZV_RESTEXT(rsCadSetupExeHint, "Ausführbare Programmdatei");
ZV_RESTEXT(rsCadSetupDrawingType, "%s Zeichnung");
ZV_RESTEXT(rsCadSetupPartType, "%s Zeichnungsbauteil");
ZV_RESTEXT(rsCadSetupNoneFound, "Auf Ihrem System wurde kein %s gefunden.");
// Takes two arguments by position, %0:s and %1:s, so a rewording may swap them without a change to
// the calling code.
ZV_RESTEXT(rsCadSetupFound, "Auf Ihrem System wurde eine %0:s %1:s-Installation gefunden:");
ZV_RESTEXT(rsCadSetupValid, "gültig");
ZV_RESTEXT(rsCadSetupInvalid, "ungültig");
ZV_RESTEXT(rsCadSetupAssistant, "Assistent");
ZV_RESTEXT(rsCadSetupLocated, "Der Einrichtungs-Assistent hat %s lokalisiert.");
// Shared by the Inventor set-up, which asks it alone, and the MegaCAD question, where it stands
// between two other texts.
ZV_RESTEXT(rsCadSetupAskSetup, "Möchten Sie jetzt die erweiterten Funktionen für %s einrichten?");
ZV_RESTEXT(rsCadSetupDone, "Fertig");
// %0:s appears twice but needs only one argument.
ZV_RESTEXT(rsCadSetupDoneText,
           "Die %0:s-Einrichtung ist abgeschlossen.\r\nSie können zusätzliche %0:s-Funktionen definieren. Wählen Sie "
           "dazu im Hauptmenü \"Datei | Optionen\" den Befehl \"Dokumenttyp\".");
ZV_RESTEXT(rsCadSetupChooseFolder, "Verzeichnis wählen");
ZV_RESTEXT(rsCadSetupChooseFmt, "%s wählen");
ZV_RESTEXT(rsCadSetupPlot, "Plotten...");
ZV_RESTEXT(rsCadSetupRunProgram, "%s ausführen");
// Raised as EZeError by the row writers and by both set-ups when there is no application database
// to write to.
ZV_RESTEXT(rsCadSetupNoApplDB, "Es ist keine Anwendungsdatenbank geöffnet.");

// ---- AutoCAD
ZV_RESTEXT(rsAcadSetupCaption, "AutoCAD-Einrichtung");
ZV_RESTEXT(rsAcadSetupCommand, "AutoCAD &einrichten...");
ZV_RESTEXT(rsAcadSetupFeatures,
           "- Automatische Schriftkopf-Erzeugung\r- Volltextindexierung\r- Einfügen von Blöcken in Zeichnungen\r- und "
           "andere...");
ZV_RESTEXT(rsAcadSetupFrameCaption, "Schriftkopf");
ZV_RESTEXT(rsAcadSetupSetAttributes, "Attribute in Zeichnung speichern");
ZV_RESTEXT(rsAcadSetupGetAttributes, "Attribute aus Zeichnung lesen");
ZV_RESTEXT(rsAcadSetupDwt, "DWT-Zeichnungsvorlage");
ZV_RESTEXT(rsAcadSetupIniReset, "Auf Standard zurücksetzen?");
// Both placeholders must be filled: the first is the link target, the second the visible text.
ZV_RESTEXT(rsAcadSetupLink, "<a href=\"%s\">%s</a>");
ZV_RESTEXT(rsAcadSetupOpenFmt, "%s öffnen");
ZV_RESTEXT(rsAcadSetupDescription, "Beschreibung");
ZV_RESTEXT(rsAcadSetupBackupMade, "Die Datei \"%s\" war bereits vorhanden. Sicherungskopie erstellt.");
ZV_RESTEXT(rsAcadSetupTemplateFilter, "AutoCAD-Zeichnung (*.dwg)|*.dwg");
ZV_RESTEXT(rsAcadSetupAllFilesFilter, "Alle Dateien (*.*)|*");

// ---- MegaCAD
ZV_RESTEXT(rsMegaSetupCaption, "MegaCAD-Einrichtung");
ZV_RESTEXT(rsMegaSetupCommand, "MegaCAD &einrichten...");
ZV_RESTEXT(rsMegaSetupFeatures,
           "- Automatische Schriftkopf-Erzeugung\r- Plotten von Zeichnungen\r- Einfügen von Bauteilen in "
           "Zeichnungen\r- Import von DXF- und DWG-Dateien\r- Export von DXF- und DWG-Dateien");
ZV_RESTEXT(rsMegaSetupTestInfo, "Test der MegaCAD-Version und Ermittlung der DDE-Kennung.");
// The DDE test fills in "DDE Topic" and puts rsMegaSetupAsk2D on the next line.
ZV_RESTEXT(rsMegaSetupNotDetermined, "%s konnte nicht ermittelt werden.");
// Must stay a question where "yes" means 2D: TMegaDdeTest::Run turns Yes into the 2D service and
// No into the 3D service.
ZV_RESTEXT(rsMegaSetupAsk2D, "Verwenden Sie eine 2D-Version von MegaCAD?");
ZV_RESTEXT(rsMegaSetupTestDone, "Test abgeschlossen.");
ZV_RESTEXT(rsMegaSetupInsertAsPart, "Z. als Bauteil einfügen");
ZV_RESTEXT(rsMegaSetupInsertPart, "Bauteil einfügen");
ZV_RESTEXT(rsMegaSetupPlotCmd, "Plotten");
ZV_RESTEXT(rsMegaSetupPlotProgram, "Plotprogramm");

// ---- Inventor
ZV_RESTEXT(rsInventorSetupCreateTemplate,
           "Erstellen Sie bitte eine neue, leere Inventor-Zeichnung und speichern Sie diese unter \"%s\".");
// Also the key of the Inventor type row, which is searched with exact case. After a rewording the
// next set-up would append a second type instead of updating the existing one.
ZV_RESTEXT(rsInventorSetupDocType, "Inventor-Zeichnung");
ZV_RESTEXT(rsInventorDrawing, "Zeichnung");
ZV_RESTEXT(rsInventorAssembly, "Baugruppe");
// Used for two extensions, "ipf" and "ipt".
ZV_RESTEXT(rsInventorPart, "Bauteil");
ZV_RESTEXT(rsInventorPresentation, "Präsentation");
ZV_RESTEXT(rsInventorListFiles, "Detaildokumente");
ZV_RESTEXT(rsCadSetupNotFound, "%s wurde nicht gefunden.");

}  // namespace zv
