#pragma once

// The rules behind the commands that create documents, worked out without the window: the
// protocol text of each kind of creation, the document types a GoBD archive may create from a
// template, the message for a grouped field that cannot take its value, and the creation date of
// a new document.
//
// Thread rule: main thread only.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsDocNewNoDocument, "Es ist kein Dokument markiert");
ZV_RESTEXT(rsDocNewGroupValueTitle, "Attribute aus Gruppierung übernehmen:");
ZV_RESTEXT(rsDocNewGroupValueRefused, "Dem Datenfeld \"%s\" kann kein Wert zugewiesen werden.");
ZV_RESTEXT(rsDocNewGroupValueMenuPath, "(siehe Menü \"%0:s | %1:s | %2:s\", Seite \"%3:s\")");
ZV_RESTEXT(rsDocNewSecurityPage, "Sicher&heit");
ZV_RESTEXT(rsDocNewFieldMissing, "Das Datenbankfeld \"%s\" wurde nicht gefunden. Es wird jetzt neu erstellt.");
ZV_RESTEXT(rsDocNewArchiveReopens, "Das Archiv wird anschließend neu geöffnet.");
ZV_RESTEXT(rsDocNewCloneCaption, "Klon");
ZV_RESTEXT(rsDocNewCopyName, "Kopie von %s");
ZV_RESTEXT(rsDocNewCloneGroupMissing,
           "TFormZeMain.ActDocNewCopyAndCloneExecute: unknown Sender or CLONEGRP not assigned");
ZV_RESTEXT(rsDocNewGoBDTitle, "GoBD-Modus");
ZV_RESTEXT(rsDocNewGoBDTemplate,
           "In einem GoBD-Archiv können nur Notizen und Internetverknüpfungen aus Vorlagen erstellt werden. "
           "Erstellen Sie das Dokument bitte außerhalb Zevara und importieren Sie die Datei anschließend in das "
           "Archiv.");
ZV_RESTEXT(rsDocNewGoBDCopyTemplate, "Soll die Vorlagedatei \"%s\" jetzt auf den Desktop kopiert werden?");
ZV_RESTEXT(rsDocNewNotInArchiveMode, "Diese Funktion ist in einem %s-Archiv nicht möglich.");
ZV_RESTEXT(rsDocNewNotFoundTitle, "Nicht gefunden");
ZV_RESTEXT(rsDocNewTemplatesSub, "V&orlagen");
ZV_RESTEXT(rsDocNewGroupValuesLog, "DnDGetTargetFieldValues: Exception bei DBGridDoc");

// The marker of a file name that the configured file-name syntax is to make.
inline const QString kAutomaticFileName = QStringLiteral("[automatisch]");
// The switchable message of a grouped field that cannot take its value.
inline const QString kGroupValueDialogName = QStringLiteral("TFormZeMain.DnDGetTargetFieldValues");
inline constexpr int kGroupValueHelpContext = 502;
inline constexpr int kGoBDTemplateHelpContext = 2310;
inline constexpr int kTemplateNotFoundHelpContext = 1003;
// Help topic opened when the file of a new document cannot be made or its command fails.
inline constexpr int kDocNewOpenFailedHelpContext = 90001;

// The kinds of creation, each with its protocol text.
enum class TDocNewKind { New, Copy, Clone, FromTemplate };

// The protocol text of the creation; a template's name fills the template kind's text.
QString DocNewProtocolText(TDocNewKind kind, const QString& templateName = {});

// Whether a GoBD archive may create a document of the type from a template: notes and web
// addresses only.
bool TemplateAllowedInGoBD(TDocType docType);

// The question of the GoBD refusal of a template whose file is templateFile (its name in the
// text).
QString GoBDTemplateQuestion(const QString& templateFile);

// The message for a grouped field that cannot take its value: the title line, the field's
// caption and, for a read-only field, where its rights are set (the four menu steps, their
// accelerator characters removed).
QString GroupValueRefusedText(const QString& fieldCaption, bool readOnly, const QStringList& menuPath);

// The creation date of a new document: the earlier of the file's creation and last-write time,
// `now` when the file does not exist.
QDateTime NewDocCreateDate(const QString& fileName, const QDateTime& now);

}  // namespace zv
