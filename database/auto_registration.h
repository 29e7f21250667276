#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QPixmap>
#include <QString>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsExtDefaultName, "%s-Datei");
ZV_RESTEXT(rsDocTypeDefaultName, "%s-Dokument");
ZV_RESTEXT(rsExtAlreadyRegistered, "Für den Dateityp \"%0:s\" ist bereits die Anwendung \"%1:s\" registriert.");
ZV_RESTEXT(rsExtAlreadyExistsTitle, " ist bereits vorhanden.");
ZV_RESTEXT(rsNoApplRegistered, "Für den Dateityp \"%s\" ist keine Anwendung registriert.");
ZV_RESTEXT(rsRegisterStandardAppl, "Soll die Windows-Standardanwendung \"%s\" jetzt für diesen Dateityp registriert werden?");
ZV_RESTEXT(rsRegisterEMailType, "Soll jetzt ein E-Mail Dokumenttyp für %s-Dateien registriert werden?");
ZV_RESTEXT(rsRegisterTitle, " registrieren?");
ZV_RESTEXT(rsWithMacros, "%s mit Makros");
ZV_RESTEXT(rsSpecialDocTypeCreated, "Der Dokumenttyp \"%0:s\" wurde für die Verwaltung von %1:s erstellt.");
ZV_RESTEXT(rsDocTypeNote, "Notiz");
ZV_RESTEXT(rsDocTypeNotes, "Notizen");
ZV_RESTEXT(rsDocTypeUrl, "Internet");
ZV_RESTEXT(rsDocTypeUrls, "Internetadressen");
ZV_RESTEXT(rsDocTypeEMail, "E-Mail");
ZV_RESTEXT(rsDocTypeEMails, "E-Mails");
ZV_RESTEXT(rsEMailViewerMacroComment, "# interner Mail-Betrachter:");

// The help context of the registration questions.
inline constexpr int kAutoRegistHelpContext = 1117;

// The user right that guards every registration.
inline constexpr char kActOptionsApplication[] = "ActOptionsApplication";

// What the desktop knows about file types. The program asks through this interface so that
// tests can answer in place of the machine's MIME and association data.
class TFileTypeProvider {
public:
    virtual ~TFileTypeProvider() = default;

    // The friendly name of the type of an extension (without dot); empty when the MIME data
    // knows no type for that suffix (a fallback type such as octet-stream or plain text does not
    // count).
    virtual QString FriendlyTypeName(const QString& ext) const = 0;

    // The full path of the program the desktop starts for files of the extension; empty when
    // there is none.
    virtual QString AssociatedProgram(const QString& ext) const = 0;

    // Whether the MIME data knows a type for the extension by its suffix.
    virtual bool KnowsExtension(const QString& ext) const = 0;

    // The icon the desktop shows for a program file or an extension (".ext"); null when it has
    // none. The desktop's icon theme unless replaced.
    virtual QPixmap TypeIcon(const QString& fileOrExt) const;
};

// The desktop's own answers: shared-mime-info through QMimeDatabase, programs through GIO.
std::unique_ptr<TFileTypeProvider> CreateDesktopFileTypeProvider();

// The extension of a file name or extension text as registration uses it: lower-cased, a "."
// put in front of a text without one, then the part after the last "." (empty when none).
QString RegistrationExtension(const QString& docFileOrExt);

// The display name of an extension without one given: "PDF-Datei".
QString DefaultExtName(const QString& ext);

// The base name of a new document type: the given name, else the friendly type name, else
// "<EXT>-Dokument"; cut to maxLength.
QString NewDocTypeBaseName(const QString& applName, const QString& friendlyName, const QString& ext,
                           int maxLength);

// The name itself when no type of that name exists, else the name with the smallest number
// from 1 up appended that is free ("PDF-Dokument1").
QString UniqueDocTypeName(const QString& name, const std::function<bool(const QString&)>& exists);

// One further extension a new type gets with its main extension.
struct TExtraExtension {
    QString ext;
    QString name;
};

// The further extensions of a new type of main extension: doc, rtf, docm for docx; xls, xlsm,
// csv for xlsx; none for any other.
QList<TExtraExtension> ExtraExtensionsOf(const QString& mainExt);

// A built-in kind of document that is no file.
struct TSpecialDocTypeInfo {
    TDocType kind;
    QString name;
    QString plural;
    int imageIndex;
    QString programExt;  // the extension whose program runs the default commands; empty for none
    QList<TExtraExtension> extensions;  // the e-mail type's "msg" only when no Outlook type exists
};

// The built-in kind's name, plural, picture, program and extensions; `outlookTypeExists` leaves
// out the e-mail type's "msg". Raises EDeveloperError for a kind that is no built-in one.
TSpecialDocTypeInfo SpecialDocTypeInfo(TDocType kind, bool outlookTypeExists);

// The picture of a new type whose program has no icon: 88 for "pdf", 0 for any other.
int FallbackDocTypeImage(const QString& ext);

// The two lines of macro that open an e-mail in the internal viewer.
QString EMailViewerMacro();

// Which way AutoRegistDocType registers an extension.
enum class TAutoRegistWay {
    DefaultImportType,  // no program and no known type: the extension goes to the import default
    ExistingType,       // a type already runs the program: the extension is added to it
    AlreadyMain,        // that type has the extension as main extension: nothing to do
    EMailType,          // "eml" and "nws": the built-in e-mail type
    NewType             // a new type is created
};

// What AutoRegistDocType found out before it decides.
struct TAutoRegistFacts {
    QString ext;
    QString applName;           // requested type name (may be empty)
    bool programExists = false; // the associated program's file exists
    bool extensionKnown = false;// the MIME data knows the extension
    QString typeByProgram;      // the type whose "open" command runs the program (empty: none)
    QString typeByProgramMainExt;
};

// The way the facts lead to.
TAutoRegistWay DecideAutoRegistWay(const TAutoRegistFacts& facts);

}  // namespace zv
