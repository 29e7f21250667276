#pragma once

// The option search's rules without widgets: what text of a control is searched by its kind,
// how a search text matches, the hits of the three profile files of the common files folder and
// the one hit of the main window's commands. The dialog describes its controls and commands
// to these routines and jumps to the hit the user picks.
//
// Thread rule: main thread only.

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

namespace zv {

// The kinds of control the search reads, by what their searchable text is made of.
enum class TSearchControlKind {
    Caption,      // label, check box, radio button, button: the caption
    LinkCaption,  // link label: the caption without its link tags
    Memo,         // the first line that holds the search text
    Text,         // edit, text editor: the current text
    Combo,        // text, a line break and all items
    List,         // all items
    RadioGroup,   // caption, a line break and all items
    Tree,         // the first node text that holds the search text
};

// One control as the search sees it.
struct TSearchableControl {
    TSearchControlKind kind = TSearchControlKind::Caption;
    QString caption;     // caption or current text
    QStringList items;   // items, memo lines or node texts
    QString pageCaption; // tree caption of the top-level page holding it; empty on no page
};

// Whether the text holds the search text, without regard to case (locale-aware upper-casing,
// so that umlauts match their capitals). An empty search text matches nothing.
bool SearchTextMatches(const QString& text, const QString& searchText);

// The control's searchable text: by its kind, line breaks made ", " and accelerators stripped.
QString SearchableText(const TSearchableControl& control, const QString& searchText);

// The hit's display text of a control ("<page caption>: <text>", the text alone on no page);
// empty when the control does not hold the search text.
QString ControlHitText(const TSearchableControl& control, const QString& searchText);

// Whether the file of that name in the common files folder (ends with "/") can be read and its
// whole text holds the search text; false on any read error.
bool CommonFileContains(const QString& commonFilesPath, const QString& fileName, const QString& searchText);

// A hit that leads to a page: its display text and the component name of the page or sub-page.
struct TOptionPageHit {
    QString text;
    QString target;
};

// The hits of scan.ini, pagesize.ini and import.ini (in this order) whose text holds the
// search text.
QList<TOptionPageHit> ProfileFileHits(const QString& commonFilesPath, const QString& searchText);

// A command of the main window's bar items: its caption and its action's name.
struct TSearchCommand {
    QString caption;
    QString name;
};

// The hit of the first command, in the order given, whose caption without accelerators, " = "
// and the display text of its visibility (lines "name=visibility") holds the search text: with
// the general visibility a hit of the general commands sub-page, else with the archive
// visibility one of the archive sub-page. Nothing when no command holds it.
std::optional<TOptionPageHit> CommandHit(const QList<TSearchCommand>& commands, const QStringList& generalVisibilities,
                                         const QStringList& archiveVisibilities, const QString& searchText);

}  // namespace zv
