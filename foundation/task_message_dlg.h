#pragma once

// What a task message dialog looks like and how it behaves, worked out without widgets: the
// window caption and icon of each message type, the buttons with their captions, results and
// default, when Esc may close it, how message texts become display markup, what a link click
// does, and the messages the user can switch off.

#include <vector>

#include <QString>

#include "foundation/res_text.h"
#include "foundation/ui_seams.h"

class QWidget;

namespace zv {

ZV_RESTEXT(rsMsgDlgWarning, "Warnung");
ZV_RESTEXT(rsMsgDlgError, "Fehler");
ZV_RESTEXT(rsMsgDlgInformation, "Informationen");
ZV_RESTEXT(rsMsgDlgConfirm, "Bestätigen");
ZV_RESTEXT(rsMsgDlgYes, "&Ja");
ZV_RESTEXT(rsMsgDlgNo, "&Nein");
ZV_RESTEXT(rsMsgDlgOK, "OK");
ZV_RESTEXT(rsMsgDlgCancel, "Abbrechen");
ZV_RESTEXT(rsMsgDlgAbort, "&Abbrechen");
ZV_RESTEXT(rsMsgDlgRetry, "&Wiederholen");
ZV_RESTEXT(rsMsgDlgIgnore, "&Ignorieren");
ZV_RESTEXT(rsMsgDlgAll, "&Alle");
ZV_RESTEXT(rsMsgDlgNoToAll, "&Alle Nein");
ZV_RESTEXT(rsMsgDlgYesToAll, "A&lle Ja");
ZV_RESTEXT(rsMsgDlgHelp, "&Hilfe");
ZV_RESTEXT(rsMsgDlgClose, "S&chließen");
ZV_RESTEXT(rsMsgDlgExpand, "Einblenden");
ZV_RESTEXT(rsShowAgainPersistent, "Diese Meldung nicht erneut &zeigen.");
ZV_RESTEXT(rsShowAgainUntilRestart, "Meldung bis zum Neustart nicht mehr &zeigen.");

// The main icon of a dialog.
enum class TTaskDlgIcon { Warning, Error, Information, Question, Shield };

// One push button of a dialog.
struct TaskDlgButton {
    TMsgDlgBtn kind = TMsgDlgBtn::mbOK;
    QString caption;
    int modalResult = mrNone;
    bool isDefault = false;
};

// Everything a dialog window shows, ready for the widget.
struct TaskDlgLayout {
    QString windowCaption;
    TTaskDlgIcon icon = TTaskDlgIcon::Information;
    QString title;          // "&&" already turned into "&"
    QString text;
    QString expandedText;
    QString footerText;
    QString expandButtonCaption;
    QString verificationText;
    std::vector<TaskDlgButton> buttons;
    bool allowCancel = false;  // Esc and the close box close it with mrCancel
    bool hyperlinks = false;   // "<a href" links in text, expanded text or footer are live
    int helpContext = 0;
};

// The standard caption of a button ("&Ja", "OK", ...).
QString MsgDlgButtonCaption(TMsgDlgBtn button);

// The window caption of a message type ("Warnung", "Fehler", ...).
QString MsgDlgTypeCaption(TMsgDlgType type);

// Whether Esc and the close box may close a dialog with these buttons: only with a cancel
// button, or with OK alone, or with OK and Help alone.
bool AllowsDialogCancellation(TMsgDlgButtons buttons);

// The layout of a dialog for `request`. `hasOwner` tells whether the dialog has an owner window
// (the given one or the active window); without one the Help button is left out, since there is
// nothing to show help over.
TaskDlgLayout BuildTaskDlgLayout(const TaskDialogRequest& request, bool hasOwner);

// The display markup of a message text: with `hyperlinks`, each <a href="...">...</a> becomes a
// link; everything else is shown as it stands (HTML-escaped, line breaks kept).
QString MessageTextToHtml(const QString& text, bool hyperlinks);

// Removes the link tags from a text, keeping the link's visible words: while the text contains
// "<a href" (any case), deletes from there through the next ">" and then the first "</a>".
// A "<a href" without a following ">" is deleted to the end of the text.
void RemoveLinkTags(QString& text);

// Opens help on a topic number.
void ShowHelpContext(int helpContext);

// What a click on a link in a dialog does: "helpcontext:<n>" opens help on topic n (topic 10
// when n is not a number); any other target goes to the desktop as an address from outside
// (only web and mail addresses and existing local files or folders are opened; anything else is
// refused with a line in the error log). The dialog stays open.
void ActivateDialogLink(const QString& target);

// ---------------------------------------------------------------- messages the user can switch off

// The button marked default for a default modal result (1 OK, 2 Cancel, ... 14 Yes to all; any
// other value OK).
TMsgDlgBtn DefaultButtonOfResult(int modalResult);

// True unless the named message was switched off: persistently (the value named after it is
// "false" in the key RegistryRoot + "ShowMessageDlgs" of the user's registry, or of the user's
// Terminalserver.ini on a terminal server; a value that cannot be read counts as shown) or, when
// not persistent, for this run.
bool ShouldShowMessageDlg(const QString& dialogName, bool persistent);

// A message with a "don't show again" box. Returns `defaultResult` at once when the message is
// switched off; otherwise shows it (default button from `defaultResult`) and returns the button
// pressed. A ticked box switches the message off, persistently or until the program ends; a
// failure to store that choice is not reported, a failure while writing the value is raised.
int MessageDlgShowAgain(QWidget* owner, const QString& dialogName, const QString& title, const QString& text,
                        const QString& expandedText, TMsgDlgType type, TMsgDlgButtons buttons, int defaultResult,
                        int helpContext, bool persistent);

}  // namespace zv
