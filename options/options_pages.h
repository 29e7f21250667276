#pragma once

// The options dialog's pages without widgets: the page table (in the order of the page control
// and the tree), finding a page by name, the administrator gate of the security pages, the start
// page, the scope markers, the opening steps of the dialog and the change of the administrator
// password. The form calls these; tests run them without a window.
//
// Thread rule: main thread only.

#include <functional>
#include <optional>
#include <span>

#include <QString>

#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TConfiguration;
class TZeAction;

ZV_RESTEXT(rsOptAdminRightsRequired, "Administrator-Rechte erforderlich.");
ZV_RESTEXT(rsOptTerminalServerActive, "Auf diesem Rechner ist der Terminalserver-Modus aktiviert.");
ZV_RESTEXT(rsOptTerminalServerNote,
           "Einige Einstellungen werden nur gespeichert, wenn Sie als Zevara-Administrator angemeldet sind und "
           "Schreibrechte für die Registry besitzen.");
ZV_RESTEXT(rsOptPasswordOld, "Altes Passwort eingeben:");
ZV_RESTEXT(rsOptPasswordNew, "Neues Passwort eingeben:");
ZV_RESTEXT(rsOptPasswordRepeat, "Neues Passwort wiederholen:");
ZV_RESTEXT(rsOptPasswordPrompt, "&Passwort eingeben:");
ZV_RESTEXT(rsOptPasswordSaved, "Das neue Passwort wurde gespeichert.");
ZV_RESTEXT(rsOptPasswordRepeatInvalid, "Passwortwiederholung ist ungültig.");

// ---------------------------------------------------------------- the page table

// One page: its component name, its tree caption and the index of its parent page (-1 at the
// top level). A starred caption is shown with a capital first letter.
struct TOptionsPageDef {
    const char* name;
    ResText caption;
    int parent;
    bool starred;
    bool hasNode;  // the software-update page has no tree node and is never shown
};

inline constexpr int kOptionsPageCount = 29;
inline constexpr int kFirstSecurityPage = 22;
inline constexpr int kLastSecurityPage = 26;

// Help topics of the dialog.
inline constexpr int kHelpOptionsTree = 1900;
inline constexpr int kHelpOptionsScopes = 1907;
inline constexpr int kHelpOptionsSearch = 1909;
inline constexpr int kHelpTerminalServer = 1926;
inline constexpr int kHelpLockedByAdmin = 16100;
// How scanning with profiles works, and how the ScanSnap buttons work (the scanner pages' help
// buttons).
inline constexpr int kHelpScanOverview = 1022;
inline constexpr int kHelpScanSnapOverview = 1940;

// Every page, in the order of the page control; a page's index is its position here, and the
// absolute index of its tree node.
std::span<const TOptionsPageDef> OptionsPages();
// The index of the page with that component name, compared without case; -1 when none has it.
int FindPageIndex(const QString& name);
// The caption of the page's tree node (starred captions with a capital first letter).
QString OptionsPageCaption(int index);
// Whether the page is one of the security pages (22 to 26).
bool IsSecurityPage(int index);

// The tree's gate: a security page while the administrator password is required runs the
// administrator login and is allowed only when the password is no longer required afterwards.
// Every other page is allowed at once.
bool PassSecurityGate(int index);
// The page control's gate: false for a security page while the administrator password is
// required (the caller shows "Administrator-Rechte erforderlich.").
bool PageChangeAllowed(int index);

// The remembered page of the form's settings file ([Options] PageControlOpt.PageIndex); 0 when
// the file is missing or unreadable, or the value names no page of the tree.
int ReadRememberedPage(const QString& formIniFile);
// Writes the page index into the form's settings file. Raises EIniFileError when it cannot be
// written.
void WriteRememberedPage(const QString& formIniFile, int index);
// The page a showing starts on: the requested one, or the remembered one when none was
// requested (below 0); page 0 instead of a security page while the administrator password is
// required.
int StartPageIndex(int pageIndexToOpen, const QString& formIniFile);

// ---------------------------------------------------------------- scope markers

enum class TOptionScopeMarker { None, User, Local, Global, Archive };

// The scope a marker button or group header label names, by its object name.
TOptionScopeMarker ScopeMarkerOf(const QString& name);
// The hint of a marker kind ("Benutzerspezifische Einstellung", ...); empty for None.
QString ScopeMarkerHint(TOptionScopeMarker marker);
// The help topic that F1 opens on a marker of that kind; 0 for None.
int ScopeMarkerHelpTopic(TOptionScopeMarker marker);

// ---------------------------------------------------------------- opening

struct TOptionsDialogRequest {
    QWidget* owner = nullptr;
    QString pageName;             // component name of a page, or empty
    bool allowPageChange = true;
    TZeAction* action = nullptr;  // null: the main window's settings command
};

// The opening steps: the terminal-server warning (without a page name), the action's
// permission (with the offer to log in as administrator when only the administrator may use
// it), the login for a security page while the password is required. When all pass,
// createAndShow gets the page to open (-1: the remembered page) and the request, and true is
// returned; otherwise false and createAndShow is not called.
bool OpenOptionsDialog(const TOptionsDialogRequest& request,
                       const std::function<void(int pageIndexToOpen, const TOptionsDialogRequest& request)>& createAndShow);

// ---------------------------------------------------------------- administrator password

// Asks with the label and gives the text typed, or nothing when cancelled.
using TOptionsPasswordPrompt = std::function<std::optional<QString>(const QString& label)>;

// Changes the administrator password of `config` through the prompt: the old password first
// when one is set (a wrong one beeps and ends), then the new one twice. Equal entries (compared
// without case) become the password, upper-cased, written to admin.ini at once; two empty
// entries remove it. Unequal entries show "Passwortwiederholung ist ungültig." and change
// nothing; a cancelled prompt changes nothing. Raises what writing admin.ini raises.
void ChangeAdminPasswordWith(TConfiguration& config, QWidget* owner, const TOptionsPasswordPrompt& prompt);

}  // namespace zv
