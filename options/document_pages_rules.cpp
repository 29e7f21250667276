/*
 * Turns plain values such as a folder text, a tag or a write-once mode into check states, edit
 * names and finished dialog texts. The functions share no variable state and touch no control, so
 * the caller has to apply what they return. For RDX WORM they cover one sequence:
 * RdxWormButtonEnabled gates the button, RdxWormQuestion builds the request before the switch and
 * RdxWormDoneText the message after it.
 */
#include "options/document_pages_rules.h"

#include "database/application/appl_upgrade.h"
#include "database/dmodul_services.h"
#include "foundation/date_text.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/menu_layout.h"

namespace zv {

namespace {

ZV_RESTEXT(rsOptWormDeactivateTitle, "%s deaktivieren");
ZV_RESTEXT(rsOptWormRdxHelpHint,
           "Klicken Sie bitte auf <a href=\"helpcontext:%d\">Hilfe</a> und beachten Sie die Funktionsweise sowie die "
           "Voraussetzungen für diesen Archivierungsmodus auf RDX WORM-Datenträgern.");
ZV_RESTEXT(rsOptWormActivate, "A&ktivieren");
ZV_RESTEXT(rsOptWormDeactivate, "&Deaktivieren");
ZV_RESTEXT(rsOptWormFieldKept, "Das Datenfeld %s wurde nicht entfernt.");
ZV_RESTEXT(rsOptWormRetentionPeriods,
           "Legen Sie bitte die <a href=\"helpcontext:5916\">Aufbewahrungsfristen</a> der Dokument-Kategorien fest.");
ZV_RESTEXT(rsOptTimeServerResult, "%s: %s\r%s: %s");
ZV_RESTEXT(rsOptTimeServerClient, "Client");

const QString kLineBreak = QStringLiteral("\r\n");

QString withoutAccelerator(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

}  // namespace

TProjectSubDirsState ProjectSubDirsState(const QString& folder)
{
    TProjectSubDirsState state;
    const qsizetype at = folder.indexOf(ProjectSubPath(), 0, Qt::CaseInsensitive);
    state.checked = at >= 0;
    // The sub-path is cut out before the search, so a brace inside it does not count; one brace in
    // the rest is enough to disable the box.
    const QString rest = at < 0 ? folder : QString(folder).remove(at, ProjectSubPath().size());
    state.enabled = !rest.contains(QLatin1Char('{'));
    return state;
}

QString WithProjectSubDirs(const QString& folder, bool on)
{
    // A folder already in the wanted state comes back unchanged, so repeated calls add or remove
    // nothing twice. Switching off cuts the sub-path alone; a delimiter that switching on put
    // before it stays.
    const qsizetype at = folder.indexOf(ProjectSubPath(), 0, Qt::CaseInsensitive);
    if (on)
        return at >= 0 ? folder : WithTrailingSlash(folder) + ProjectSubPath();
    return at < 0 ? folder : QString(folder).remove(at, ProjectSubPath().size());
}

QString FileNameTemplateOfTag(int tag)
{
    return GetDefaultAutoFileName(tag);
}

QString FileNameSyntaxEditOfTag(int tag)
{
    // These names and FileNameSyntaxTagOfEdit must be kept in step. Tag 3 gives
    // EditFileNameSyntax_Archive, which maps back to 3; tag 7 gives the general edit, which maps
    // back to 1.
    switch (tag) {
    case 2:
        return QStringLiteral("EditFileNameSyntaxExport");
    case 3:
        return QStringLiteral("EditFileNameSyntax_Archive");
    default:
        return QStringLiteral("EditFileNameSyntax");
    }
}

int FileNameSyntaxTagOfEdit(const QString& editName)
{
    if (editName == QLatin1String("EditFileNameSyntaxExport"))
        return 2;
    if (editName == QLatin1String("EditFileNameSyntax_Archive"))
        return 3;
    return 1;
}

bool ArchFolderApplies(int fileOperation)
{
    return fileOperation == 0 || fileOperation == 1;
}

TAuditPageState AuditPageState(TWormMode mode)
{
    TAuditPageState state;
    // An unknown mode keeps the defaults: button disabled, no text. A mode added to the
    // enumeration without a case here would end up the same way.
    switch (mode) {
    case wormUnknown:
        break;
    case wormNone:
        state.activateEnabled = true;
        break;
    case wormRdxRetention:
        state.stateText = SafeFormat(LoadResString(rsWormAlreadyActive), {LoadResString(rsWormRdxProtocol)});
        break;
    case wormAuditProof:
        state.stateText = SafeFormat(LoadResString(rsWormAlreadyActive), {LoadResString(rsWormGoBDMode)});
        break;
    }
    return state;
}

bool RdxWormButtonEnabled(TWormMode mode)
{
    // The unknown mode is accepted here, although AuditPageState leaves its own button disabled
    // for it.
    return mode == wormUnknown || mode == wormNone || mode == wormRdxRetention;
}

TaskDialogRequest RdxWormQuestion(bool active, bool adminPasswordRequired)
{
    const QString mode = LoadResString(rsWormRdxTitle);
    const QString yes = LoadResString(active ? rsOptWormDeactivate : rsOptWormActivate);
    TaskDialogRequest request;
    request.type = TMsgDlgType::mtConfirmation;
    request.title = SafeFormat(LoadResString(active ? rsOptWormDeactivateTitle : rsWormActivateCaption), {mode});
    // The number fills the link's %d and is the same context that the Help button gets below, so
    // both lead to one topic.
    request.text = SafeFormat(LoadResString(rsOptWormRdxHelpHint), {kHelpRdxWorm});
    // The button caption doubles as the closing question: "&Deaktivieren" loses its accelerator
    // mark and is appended as "Deaktivieren?".
    if (active)
        request.text += kLineBreak + kLineBreak +
                        SafeFormat(LoadResString(rsWormAlreadyActive),
                                   {QLatin1Char('"') + LoadResString(rsWormRdxMode) + QLatin1Char('"')}) +
                        QLatin1Char(' ') + withoutAccelerator(yes) + QLatin1Char('?');
    else
        request.text += QLatin1Char(' ') + withoutAccelerator(yes) + QLatin1Char('?');
    if (adminPasswordRequired)
        request.footerText = kLineBreak + LoadResString(rsAdminRightsRequired);
    request.buttons = TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp};
    request.customCaptions = {yes};
    // Cancel is the default, so Enter alone does not switch the mode.
    request.defaultButton = TMsgDlgBtn::mbCancel;
    request.helpContext = kHelpRdxWorm;
    return request;
}

QString RdxWormDoneText(bool activated, bool germanResources)
{
    const QString mode = LoadResString(rsWormRdxMode);
    if (activated) {
        QString text = SafeFormat(LoadResString(rsWormActivated), {mode});
        // The appended note is a German text, so other languages get the plain message. This
        // branch returns before the restart notice, which is added only after switching off.
        if (germanResources)
            text += kLineBreak + LoadResString(rsOptWormRetentionPeriods);
        return text;
    }
    QString text = SafeFormat(LoadResString(rsWormDeactivated), {mode});
    if (germanResources)
        text += kLineBreak + SafeFormat(LoadResString(rsOptWormFieldKept), {QStringLiteral("filelastaccess")});
    return text + kLineBreak + LoadResString(rsRestartProgram);
}

QString TimeServerResultText(const QDateTime& local, const QDateTime& server)
{
    return TimeServerResultText(local, DateTimeToText(server));
}

QString TimeServerResultText(const QDateTime& local, const QString& serverText)
{
    // The two pairs fill the format in order, local time first, with a carriage return between the
    // two lines.
    return SafeFormat(LoadResString(rsOptTimeServerResult),
                      {LoadResString(rsOptTimeServerClient), DateTimeToText(local), LoadResString(rsOptTimeServer),
                       serverText});
}

}  // namespace zv
