#include "foundation/confirmations.h"

#include <QFileInfo>

#include "foundation/common_helpers.h"
#include "foundation/files/file_errors.h"
#include "foundation/settings/program_folders.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

ZV_RESTEXT(rsSaveTitle, "Speichern?");
ZV_RESTEXT(rsSaveQuestion, "Möchten Sie die Änderungen speichern?");
ZV_RESTEXT(rsSaveButton, "&Speichern");
ZV_RESTEXT(rsDontSaveButton, "&Nicht speichern");
ZV_RESTEXT(rsCancelButton, "Abbrechen");
ZV_RESTEXT(rsDeleteTitle, "Löschen?");
ZV_RESTEXT(rsDeleteButton, "&Löschen");
ZV_RESTEXT(rsDontDeleteButton, "&Nicht löschen");
ZV_RESTEXT(rsHelpButton, "&Hilfe");
ZV_RESTEXT(rsCancelQuestion, "Möchten Sie wirklich abbrechen?");
ZV_RESTEXT(rsDiscardQuestion, "Änderungen verwerfen?");
ZV_RESTEXT(rsImportTitle, "Importieren");
ZV_RESTEXT(rsImportQueueNotEmpty, "Die Import-Warteliste beinhaltet noch Dokumente.");
ZV_RESTEXT(rsImportNow, "Möchten Sie die Dokumente jetzt importieren?");
ZV_RESTEXT(rsFileTypeNotRegistered, "\"%0:s\"-Dateien sind für den Dokumenttyp \"%1:s\" nicht registriert.");
ZV_RESTEXT(rsManageAnyway, "Möchten Sie das Dokument \"%0:s\" trotzdem mit \"%1:s\" verwalten?");
ZV_RESTEXT(rsCopyTitle, "Kopieren?");
ZV_RESTEXT(rsCopyQuestion, "Kopie von \"%s\" erstellen?");
ZV_RESTEXT(rsCreateFolderQuestion, "Das Verzeichnis \"%s\" existiert nicht. Soll es erstellt werden?");
ZV_RESTEXT(rsOverwriteQuestion, "Soll die Datei \"%s\" überschrieben werden?");
ZV_RESTEXT(rsContinueTitle, "Fortfahren?");
ZV_RESTEXT(rsOpenManyDocuments,
           "Das gleichzeitige Öffnen von %d Dokumenten kann eventuell eine lange Zeit dauern und verursachen, dass "
           "der Computer langsam reagiert.");
ZV_RESTEXT(rsAdminRightsNeeded, "Administrator-Rechte erforderlich.");
ZV_RESTEXT(rsAdminLoginQuestion, "Möchten Sie sich als Administrator anmelden?");
ZV_RESTEXT(rsBusy, "beschäftigt");
ZV_RESTEXT(rsKeyValueNotFound, "Der Schlüsselwert für \"%s\" konnte nicht ermittelt werden.");
ZV_RESTEXT(rsCopyMoveFailed, "\"%s\" konnte nicht kopiert/verschoben werden.");
ZV_RESTEXT(rsNamedLockedByAdmin, "\"%0:s\" wurde vom Administrator <a href=\"helpcontext:%1:d\">gesperrt</a>.");
ZV_RESTEXT(rsFunctionLockedByAdmin, "Diese Funktion wurde vom Administrator <a href=\"helpcontext:%d\">gesperrt</a>.");
ZV_RESTEXT(rsMacroFunctionLocked, "Die Makro-Funktion \"%0:s\" ist <a href=\"helpcontext:%1:d\">gesperrt</a>.");
ZV_RESTEXT(rsNotAvailable, "nicht verfügbar");
ZV_RESTEXT(rsNotIn64Bit, "%s ist in der 64 Bit-Version nicht verfügbar.");
ZV_RESTEXT(rsFunction, "Funktion");
ZV_RESTEXT(rsRenameLocked, "Das Umbenennen von Dokumentdateien ist gesperrt.");
ZV_RESTEXT(rsNotChangedNoRights,
           "%0:d von %1:d Dokumente wurde(n) nicht geändert, weil Ihnen die erforderlichen Berechtigungen fehlen.");
ZV_RESTEXT(rsErrorsCaption, "Fehler");

constexpr int kHelpImportQueue = 4002;
constexpr int kHelpUnregisteredFileType = 80002;
constexpr int kHelpOpenManyDocuments = 90008;
constexpr int kHelpFtiUpdateBusy = 4509;
constexpr int kHelpKeyValueNotFound = 90011;
constexpr int kHelpLockedByAdmin = 16100;
constexpr int kHelpArchiveView = 2502;
constexpr int kHelpMacroLocked = 1971;
constexpr int kHelpNotIn64Bit = 64;
constexpr int kHelpNoEditPermission = 16901;
constexpr int kHelpRenameLocked = 1995;

const QString kCrLf = QStringLiteral("\r\n");

// A dialog closed without an answer counts as "no".
int cancelAsNo(int result)
{
    return result == mrCancel ? mrNo : result;
}

QString tr(const ResText& text)
{
    return LoadResString(text);
}

QString fmt(const ResText& text, const FormatArgs& args)
{
    return SafeFormat(LoadResString(text), args);
}

const TMsgDlgButtons kYesNo{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};
const TMsgDlgButtons kOkHelp{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp};

// The notices about locked functions and missing rights: shield, OK and Help, the
// administrator's extra text below.
void showLockedNotice(const QString& title, const QString& text, int helpContext)
{
    MessageDlgFull(nullptr, title, text, {}, ErrorFooterText(), TMsgDlgType::mtCustom, kOkHelp, TMsgDlgBtn::mbOK,
                   helpContext);
}

}  // namespace

// ---------------------------------------------------------------- questions

int ConfirmSaveChanges(const QString& details)
{
    return ShowTaskMessageDlg(nullptr, tr(rsSaveTitle), tr(rsSaveQuestion), details, {}, TMsgDlgType::mtConfirmation,
                              {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel},
                              {tr(rsSaveButton), tr(rsDontSaveButton), tr(rsCancelButton)}, TMsgDlgBtn::mbYes, 0);
}

bool ConfirmDelete(QWidget* owner, const QString& text, TMsgDlgType type, int helpContext, bool deleteByDefault)
{
    TMsgDlgButtons buttons = kYesNo;
    if (helpContext != 0)
        buttons.insert(TMsgDlgBtn::mbHelp);
    const QString title = text.size() > 50 ? tr(rsDeleteTitle) : QString();
    return ShowTaskMessageDlg(owner, title, text, {}, {}, type, buttons,
                              {tr(rsDeleteButton), tr(rsDontDeleteButton), tr(rsHelpButton)},
                              deleteByDefault ? TMsgDlgBtn::mbYes : TMsgDlgBtn::mbNo, helpContext) == mrYes;
}

int ConfirmCancel()
{
    return cancelAsNo(MessageDlgText(nullptr, tr(rsCancelQuestion), TMsgDlgType::mtConfirmation, kYesNo, 0,
                                     TMsgDlgBtn::mbYes));
}

int ConfirmDiscardChanges()
{
    return cancelAsNo(MessageDlgText(nullptr, tr(rsDiscardQuestion), TMsgDlgType::mtConfirmation, kYesNo, 0,
                                     TMsgDlgBtn::mbYes));
}

int ConfirmImportQueue(QWidget* owner)
{
    return MessageDlgTitled(owner, tr(rsImportTitle), tr(rsImportQueueNotEmpty) + u' ' + tr(rsImportNow),
                            TMsgDlgType::mtWarning,
                            {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp},
                            kHelpImportQueue, TMsgDlgBtn::mbYes);
}

int ConfirmUnregisteredFileType(const QString& fileName, const QString& documentType)
{
    const QString suffix = QFileInfo(fileName).suffix();
    const QString extension = suffix.isEmpty() ? QString() : u'.' + suffix;
    const QString shownName = IsAutomaticMarker(fileName, true) ? extension : fileName;
    const QString text = fmt(rsFileTypeNotRegistered, {extension, documentType}) + kCrLf +
                         fmt(rsManageAnyway, {shownName, documentType});
    return cancelAsNo(MessageDlgTitled(nullptr, {}, text, TMsgDlgType::mtWarning,
                                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                                       kHelpUnregisteredFileType, TMsgDlgBtn::mbNo));
}

int ConfirmCopy(const QString& name)
{
    return cancelAsNo(MessageDlgTitled(nullptr, tr(rsCopyTitle), fmt(rsCopyQuestion, {name}),
                                       TMsgDlgType::mtConfirmation, kYesNo, 0, TMsgDlgBtn::mbYes));
}

bool ConfirmCreateFolder(const QString& folder)
{
    return MessageDlgText(nullptr, fmt(rsCreateFolderQuestion, {folder}), TMsgDlgType::mtConfirmation, kYesNo, 0,
                          TMsgDlgBtn::mbYes) == mrYes;
}

int ConfirmOverwrite(const QString& fileName)
{
    return cancelAsNo(MessageDlgFull(nullptr, tr(rsOverwriteTitle), fmt(rsOverwriteQuestion, {fileName}), {}, {},
                                     TMsgDlgType::mtConfirmation, kYesNo, TMsgDlgBtn::mbNo, 0));
}

int ConfirmOpenManyDocuments(int count)
{
    return cancelAsNo(MessageDlgTitled(nullptr, tr(rsContinueTitle),
                                       fmt(rsOpenManyDocuments, {count}) + kCrLf + tr(rsContinueQuestion),
                                       TMsgDlgType::mtWarning,
                                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                                       kHelpOpenManyDocuments, TMsgDlgBtn::mbNo));
}

bool AskAdminLogin()
{
    return MessageDlgFull(nullptr, {}, tr(rsAdminRightsNeeded) + kCrLf + tr(rsAdminLoginQuestion), {},
                          ErrorFooterText(), TMsgDlgType::mtCustom, kYesNo, TMsgDlgBtn::mbYes, 0) == mrYes;
}

// ---------------------------------------------------------------- notices

int ShowFtiUpdateBusy(QWidget* owner, bool offerIgnore, const QString& nextLine)
{
    TMsgDlgButtons buttons = kOkHelp;
    if (offerIgnore)
        buttons.insert(TMsgDlgBtn::mbIgnore);
    QString text = tr(rsFtiUpdateRunning);
    if (!nextLine.isEmpty())
        text += QLatin1Char('\n') + nextLine;
    const int result = MessageDlgTitled(owner, Capitalize(tr(rsBusy)), text,
                                        TMsgDlgType::mtInformation, buttons, kHelpFtiUpdateBusy, TMsgDlgBtn::mbOK);
    return result == mrCancel ? mrOk : result;
}

int ShowKeyValueNotFound(const QString& name, const QString& details)
{
    return MessageDlgFull(nullptr, {}, fmt(rsKeyValueNotFound, {name}), details, {}, TMsgDlgType::mtError,
                          {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbHelp}, TMsgDlgBtn::mbRetry,
                          kHelpKeyValueNotFound);
}

void ShowFileNotFound(const QString& fileName)
{
    MessageDlgTitled(nullptr, {}, fmt(rsFileNotFound, {fileName}), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0,
                     TMsgDlgBtn::mbOK);
}

int ShowCopyMoveFailed(const QString& name)
{
    return MessageDlgTitled(nullptr, {}, fmt(rsCopyMoveFailed, {name}) + u' ' + tr(rsCloseFileIfOpen),
                            TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}, 0, TMsgDlgBtn::mbOK);
}

void ShowLockedByAdmin(const QString& name, int helpContext)
{
    const QString text = name.isEmpty() ? fmt(rsFunctionLockedByAdmin, {helpContext})
                                        : fmt(rsNamedLockedByAdmin, {StripAccelerators(name), helpContext});
    showLockedNotice(Capitalize(tr(rsLocked)), text, kHelpLockedByAdmin);
}

void ShowNotAllowedInArchiveView(const QString& leadingText)
{
    QString text = leadingText;
    if (!text.isEmpty())
        text += kCrLf;
    showLockedNotice(Capitalize(tr(rsLocked)), text + tr(rsNotAllowedInArchiveView), kHelpArchiveView);
}

void ShowMacroFunctionLocked(const QString& macroName)
{
    showLockedNotice(Capitalize(tr(rsLocked)), fmt(rsMacroFunctionLocked, {macroName, kHelpMacroLocked}),
                     kHelpMacroLocked);
}

void ShowNotIn64Bit(QWidget* owner, const QString& subject)
{
    MessageDlgTitled(owner, Capitalize(tr(rsNotAvailable)),
                     fmt(rsNotIn64Bit, {subject.isEmpty() ? tr(rsFunction) : subject}), TMsgDlgType::mtInformation,
                     kOkHelp, kHelpNotIn64Bit, TMsgDlgBtn::mbOK);
}

void ShowNoEditPermission()
{
    showLockedNotice({}, tr(rsNoEditPermission), kHelpNoEditPermission);
}

void ShowRenameLocked()
{
    showLockedNotice({}, tr(rsRenameLocked), kHelpRenameLocked);
}

void ShowDocumentsNotChanged(int total, int withoutRights, int other, const QString& details)
{
    QStringList parts;
    if (withoutRights >= 1)
        parts << fmt(rsNotChangedNoRights, {withoutRights, total});
    if (other >= 1)
        parts << fmt(rsNotChangedOther, {other, total});
    const bool rights = withoutRights >= 1;
    MessageDlgFull(nullptr, {}, parts.join(kCrLf), details, ErrorFooterText(),
                   rights ? TMsgDlgType::mtCustom : TMsgDlgType::mtWarning,
                   rights ? kOkHelp : TMsgDlgButtons{TMsgDlgBtn::mbOK}, TMsgDlgBtn::mbOK,
                   rights ? kHelpNoEditPermission : 0, tr(rsErrorsCaption));
}

}  // namespace zv
