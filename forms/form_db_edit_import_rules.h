#pragma once

// The rules of importing through the properties dialog, without widgets: the caption, help
// topic and cancel buttons per import source, the import line of the File tab, the lists of
// changed fields that "A&lle OK" hands on, and the close query of fax and watched-folder imports.
//
// Thread rule: none (no state).

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsImpCaptionFilePaste, "Dokument aus Zwischenablage oder Drag&Drop importieren");
ZV_RESTEXT(rsImpCaptionEMailPaste, "Eingefügte E-Mail importieren");
ZV_RESTEXT(rsImpCaptionCaptureURL, "Internetadresse verwalten");
ZV_RESTEXT(rsImpCaptionImport, "Dokument importieren");
ZV_RESTEXT(rsImpCaptionScanProfile, "Dokument mit Profil scannen");
ZV_RESTEXT(rsImpCaptionAutoImpDir, "Dokument aus temporärem Importverzeichnis übernehmen");
ZV_RESTEXT(rsImpCaptionFax, "Eingegangenes Fax importieren");
ZV_RESTEXT(rsImpCaptionDirWatch, "Dokument aus überwachtem Verzeichnis importieren");
ZV_RESTEXT(rsImpCaptionInternal, "Fertiggestellter Serienbrief");
ZV_RESTEXT(rsImpPage, "Seite");
ZV_RESTEXT(rsImpPages, "Seiten");
ZV_RESTEXT(rsImpFileLine, "Dokumentdatei \"%s\" importieren");
ZV_RESTEXT(rsImpUrlLine, "%s importieren");
ZV_RESTEXT(rsImpInternetLink, "Internetverknüpfung");
ZV_RESTEXT(rsImpAnyFileLine, "Datei importieren");
ZV_RESTEXT(rsImpLeer, "<<LEER>>");

// The help topic of both cancel buttons while the administrator forbids cancelling.
inline constexpr int kHelpImportCancelForbidden = 4407;

// What a source makes of the dialog's import set-up.
struct TImportSourceSetup {
    // The caption; none: unchanged.
    std::optional<QString> caption;
    // The help topic; 0: unchanged.
    int helpContext = 0;
    // "&Verwerfen" and "&Abbrechen" enabled; none: unchanged.
    std::optional<bool> discardEnabled;
    std::optional<bool> cancelAllEnabled;
    // The help topic of both while disabled; 0: unchanged.
    int cancelHelpContext = 0;
    // ipsNone: the line for the error log.
    QString errorLogLine;
};

// What the set-up of a source depends on.
struct TImportSourceFacts {
    TImpSource source = ipsNone;
    // The page count of the import file when it is a PDF whose pages could be counted; -1 else.
    int pdfPageCount = -1;
    bool faxAllowsCancel = false;  // the fax setting allows cancelling
    bool dwAllowCancel = true;     // the configuration's DwAllowCancel
    bool adminActive = false;
};

// The caption, help topic and cancel buttons of the source (the table of the import set-up).
TImportSourceSetup ImportSourceSetup(const TImportSourceFacts& facts);

// The import line of the File tab: the file's name without folder when it exists, the web
// address line, or "Datei importieren".
QString ImportFileLine(const QString& importFile, bool fileExists);

// The width of the import line: its text's width when that fits into the bevel, else the bevel's
// width minus its left position minus 8.
int ImportFileLineWidth(int textWidth, int bevelWidth, int left);

// One field as "A&lle OK" sees it.
struct TImpAllField {
    QString fieldName;
    QString caption;
    QString currentText;
    bool mayTakeDefault = false;   // the field may receive default values
    bool hasEditableList = false;  // the field's pick list is editable
};

// The key of a field in the lists: the caption with "=" turned into "-", " (", the field name
// and ")".
QString ImpAllFieldKey(const QString& caption, const QString& fieldName);

// The changed fields from the snapshot of "field=text" lines taken at the showing, last line to
// first: a field that differs now and may take default values becomes key=trimmed text
// ("<<LEER>>" when empty). `fieldOf` gives the field of a name (null: none).
QStringList ImpAllModifiedFields(const QStringList& snapshot,
                                 const std::function<const TImpAllField*(const QString& name)>& fieldOf);

// The fields with a list (editable pick list or "contactguid") not in `modified`: key=trimmed
// text.
QStringList ImpAllFieldsWithList(const QList<TImpAllField>& fields, const QStringList& modified);

// The field name of a list key: the text between the last "(" and the closing ")".
QString ImpAllFieldNameOfKey(const QString& key);

// The close query of a fax or watched-folder import.
enum class TImportCloseStep {
    Allow,             // nothing to ask
    RefuseForbidden,   // cancelling is forbidden: the message, the closing refused
    AskLaterImport,    // a discarded fax: ask whether it is imported later
};
TImportCloseStep ImportCloseStep(TImpSource source, bool cancelAllEnabled, int modalResult);

}  // namespace zv
