#pragma once

// The rules of the default field values frame, without widgets: the rows of an archive's
// fields and their merge into a profile's name=value list, the recognizer choice, the presets
// and hints of the value column, the field search and the default-values text file.
//
// Thread rule: main thread only.

#include "database/dataaccess/data_types.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace zv {

ZV_RESTEXT(rsDefFldLabel, "Daten für einzelne Felder festlegen");
ZV_RESTEXT(rsDefFldLabelHint, "Attribut-Vorgaben für Dokumente");
ZV_RESTEXT(rsDefFldColName, "Feldname");
ZV_RESTEXT(rsDefFldColValue, "Feldwert: Variable und/oder Text");
ZV_RESTEXT(rsDefFldGrouping, "Datenfelder der &Gruppierung übernehmen");
ZV_RESTEXT(rsDefFldGroupingHint, "Auswahl im Projektnavigator und Gruppierung berücksichtigen");
ZV_RESTEXT(rsDefFldTable, "&Tabelle");
ZV_RESTEXT(rsDefFldTableHint, "Menü mit weiteren Funktionen");
ZV_RESTEXT(rsDefFldLoad, "&Laden");
ZV_RESTEXT(rsDefFldSave, "&Speichern");
ZV_RESTEXT(rsDefFldLoadTitle, "Feldstandardwerte laden");
ZV_RESTEXT(rsDefFldSaveTitle, "Feldstandardwerte speichern");
ZV_RESTEXT(rsDefFldAutoCapture, "&Dokumentenerkennung");
ZV_RESTEXT(rsDefFldRecInternal, "Standard-Dokumentenerkennung");
ZV_RESTEXT(rsDefFldRecZugferd, "ZUGFeRD-Rechnung");
ZV_RESTEXT(rsDefFldRecAzure, "Azure Form Recognizer (Cloud)");
ZV_RESTEXT(rsDefFldRecInternalShort, "Standard");
ZV_RESTEXT(rsDefFldRecZugferdShort, "ZUGFeRD");
ZV_RESTEXT(rsDefFldRecAzureShort, "Azure");
ZV_RESTEXT(rsDefFldNoRecognizer, "keine");
ZV_RESTEXT(rsDefFldOptions, "O&ptionen...");
ZV_RESTEXT(rsDefFldConfigure, "%s konfigurieren");
ZV_RESTEXT(rsDefFldSearch, "%s suchen");
ZV_RESTEXT(rsDefFldDatabaseField, "Datenbankfeld");
ZV_RESTEXT(rsDefFldSearchPrompt, "%0:s oder %1:s");
ZV_RESTEXT(rsDefFldSearchName, "Name");
ZV_RESTEXT(rsDefFldSearchCaption, "Bezeichnung");
ZV_RESTEXT(rsDefFldNotFound, "\"%s\" wurde nicht gefunden.");
ZV_RESTEXT(rsDefFldRequires, "Diese Funktion erfordert %s");
ZV_RESTEXT(rsDefFldAzureCaption, "Azure Cloud - Form Recognizer");
ZV_RESTEXT(rsDefFldFileFilter, "Tabelleninhalt (*.txt)|*.txt|Alle Dateien|*.*");
ZV_RESTEXT(
    rsDefFldOverwrite, "Sollen die Feldstandardwerte mit den Einträgen aus der Datei überschrieben werden?");
ZV_RESTEXT(rsDefFldNoDefaults, "Die Datei beinhaltet keine Feldstandardwerte.");
ZV_RESTEXT(rsDefFldNameHint, "%s \"%s\"");
ZV_RESTEXT(rsDefFldHintDoc, "Feld des zuletzt erfassten Dokuments");
ZV_RESTEXT(rsDefFldHintSourceName, "Dateiname ohne Pfad und Endung");
ZV_RESTEXT(rsDefFldHintDirPart, "Teile des Quellverzeichnisses");
ZV_RESTEXT(rsDefFldHintNavigator, "Im Navigator markiertes Projekt");
ZV_RESTEXT(rsDefFldHintSearchField, "Wert aus einem primären Suchfeld");

// The first line of a default-values file.
inline constexpr char DefaultFieldsFileMarker[] = "Zevara-DefaultFields";
// The address the options button passes to the cloud settings dialog.
inline constexpr char AzureFormRecognizerProductPage[]
    = "https://azure.microsoft.com/products/ai-services/ai-document-intelligence";
// How long the balloon of a field search that found nothing stays.
inline constexpr int DefaultFieldsNotFoundMs = 2500;

// One field of the archive's document record that may take a default value.
struct TDefaultFieldDef {
    QString name;
    TFieldType type = ftString;
    QString caption; // empty: the field has no definition in the field list
    QStringList pickItems; // the field's pick list; empty without one
};

// One row of the grid.
struct TDefaultFieldRow {
    QString name;
    QString value;
};

// The record's fields that may take a default value (TArchiveDB::IsValidDefaultField), in
// record order.
std::vector<TDefaultFieldDef> ValidDefaultFields(const std::vector<TDefaultFieldDef>& recordFields);
// One row per field with the list's value of its name (without case); empty values without a list.
std::vector<TDefaultFieldRow> DefaultFieldRows(
    const std::vector<TDefaultFieldDef>& fields, const QStringList* values);
// Merges the rows into the name=value list: a value replaces or adds its name's line, an empty
// value deletes the name's line; lines of names without a row stay.
void MergeDefaultFieldRows(const std::vector<TDefaultFieldRow>& rows, QStringList& list);

// The recognizer list's items, item i standing for bit i.
struct TRecognizerChoice {
    std::array<bool, 3> checked {};
    std::array<bool, 3> enabled { true, true, true };

    // The checked items (only items 0 to 7 count).
    TAutoCaptureRecognizers Get() const;
    // Unchecks all, then checks each enabled item whose bit is set.
    void Set(TAutoCaptureRecognizers recognizers);
};
// The long item texts and the short texts shown in the closed list.
QStringList RecognizerItemTexts();
QStringList RecognizerShortTexts();
// The text of the closed list: the short texts of the checked items joined by ", ", "keine"
// without any.
QString RecognizerChoiceText(const TRecognizerChoice& choice);

// The value column's entries for the field (name compared in lower case), in order.
QStringList DefaultValuePresets(
    const TDefaultFieldDef& field, bool addEMailVariables, TAutoCaptureRecognizers recognizers);
// The value column's hint of a value; empty when none applies (the caller asks only with the
// German texts).
QString DefaultValueHint(const QString& value);

// The row of the first field whose name, or when no name matches whose caption, holds the
// text (without case); -1 when none does.
int FindDefaultFieldRow(const std::vector<TDefaultFieldDef>& fields, const QString& text);

// Writes the marker line and one "name=value" line per row with a value, CR LF ended, UTF-8 with
// byte-order mark so that no letter is lost, atomically. Raises EZeError naming the file.
void SaveDefaultFieldsFile(const QString& fileName, const std::vector<TDefaultFieldRow>& rows);
// The name=value lines of a default-values file (encoding by byte-order mark, else as outside
// text files are read). Raises EZeError "Die Datei beinhaltet keine Feldstandardwerte." when
// the file is empty or its first line is not the marker (without case), and EZeError naming the
// file when it cannot be read.
QStringList LoadDefaultFieldsFile(const QString& fileName);

} // namespace zv
