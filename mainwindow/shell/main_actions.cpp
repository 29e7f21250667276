/*
 * Builds the main window's actions from one static table and gives them their access roles from a
 * second one. CreateDesignedActions walks the first table, makeAction creates the object for each
 * row, and a TZeAction receives the roles found under its name, or reading alone when the second
 * table has no row for it. The list is the parent of its actions and sends the execution of every
 * TZeAction in it through the shared OnExecute handler. The action's name ties all this together:
 * it is the key of both tables and becomes the object name that Find searches.
 */
#include "mainwindow/shell/main_actions.h"

#include <QAction>

namespace zv {

namespace {

using enum TAccessRole;

// Each row gives the name, the caption and the kind that decides which class makeAction creates.
// Names must be unique, since Find stops at the first match, while captions may repeat: "&Hilfe"
// stands in several rows. In a caption the ampersand marks the shortcut letter, so "In&fo"
// underlines the f. An empty caption creates an action without text. The order of the rows is the
// order in which the actions enter the list; no lookup depends on it.
constexpr TMainActionDef kMainActionDefs[] = {
    {"ActAdminInfoFTI", "Info &Volltextindex", TMainActionKind::Action},
    {"ActAdminIniHelp", "Hilfe zur INI-Datei", TMainActionKind::Action},
    {"ActAdminOpenCommonFiles", "", TMainActionKind::Action},
    {"ActAdminOpenIni", "INI-Datei ö&ffnen", TMainActionKind::Action},
    {"ActAdminPreferences", "&Einstellungen...", TMainActionKind::Action},
    {"ActAdminShowErrorLog", "Lo&gdatei öffnen", TMainActionKind::Action},
    {"ActAutoCadExecuteAssist", "AutoCAD &einrichten...", TMainActionKind::Action},
    {"ActAutoCadNewBlock", "", TMainActionKind::Action},
    {"ActAutoCadNewDrawing", "", TMainActionKind::Action},
    {"ActAutoCadOpenIni", "acad.ini öffnen", TMainActionKind::Action},
    {"ActContactDelete", "&Löschen", TMainActionKind::Action},
    {"ActContactEditDB", "E&igenschaften...", TMainActionKind::Action},
    {"ActContactMailMerge", "Serienbrief", TMainActionKind::Action},
    {"ActContactMailMergeOthers", "Andere...", TMainActionKind::Plain},
    {"ActContactNew", "Kontakt...", TMainActionKind::Action},
    {"ActDevImportRunning", "", TMainActionKind::Action},
    {"ActDocApiShowPropDlg", "Datei-Eigenschaften", TMainActionKind::Action},
    {"ActDocArchiveDoc", "&Archivieren...", TMainActionKind::Action},
    {"ActDocDelete", "&Löschen", TMainActionKind::Action},
    {"ActDocDeleteDSGVO", "Dokument löschen (DSGVO)...", TMainActionKind::Action},
    {"ActDocEditDB", "", TMainActionKind::Action},
    {"ActDocExplorer", "", TMainActionKind::Action},
    {"ActDocExtractAttachments", "Extra&hieren...", TMainActionKind::Action},
    {"ActDocInfoAssociatedFiles", "Liste abhängiger Dateien", TMainActionKind::Action},
    {"ActDocNewClone", "", TMainActionKind::Action},
    {"ActDocNewCopy", "", TMainActionKind::Action},
    {"ActDocNewDefault", "&Dokument...", TMainActionKind::Action},
    {"ActDocNewFaxImport", "", TMainActionKind::Action},
    {"ActDocNewFromTemplate", "Dokumentvorlagen", TMainActionKind::Action},
    {"ActDocNewScan", "", TMainActionKind::Action},
    {"ActDocNewScanSceye", "", TMainActionKind::Action},
    {"ActDocNewSearchPath", "&Importieren", TMainActionKind::Action},
    {"ActDocNewToDo", "Auf&gabe...", TMainActionKind::Action},
    {"ActDocOpen", "&Öffnen", TMainActionKind::Action},
    {"ActDocOpenAttachments", "", TMainActionKind::Action},
    {"ActDocOpenFolder", "Datei&pfad öffnen", TMainActionKind::Action},
    {"ActDocPopupSystemMenu", "Systemmenü", TMainActionKind::Action},
    {"ActDocPreview", "&Vorschau", TMainActionKind::Action},
    {"ActDocPrint", "&Dokument...", TMainActionKind::Action},
    {"ActDocRecognize", "Dokumentenerkennung", TMainActionKind::Action},
    {"ActDocRecoverDoc", "&Wiederherstellen...", TMainActionKind::Action},
    {"ActDocRecoverFromTrash", "&Wiederherstellen...", TMainActionKind::Action},
    {"ActDocSendTo", "&Senden an andere...", TMainActionKind::Action},
    {"ActDocSendToAmazonWS", "Amazon S3 Cloud...", TMainActionKind::Action},
    {"ActDocSendToCD", "&Senden an CD...", TMainActionKind::Action},
    {"ActDocSendToDropboxApp", "Dropbox...", TMainActionKind::Action},
    {"ActDocSendToEMail", "Senden an EMail-Empfänger...", TMainActionKind::Action},
    {"ActDocSendToZIP", "&In ZIP-Archiv speichern...", TMainActionKind::Action},
    {"ActDocShowFileAccessInfo", "Info &Zugriffsrechte", TMainActionKind::Action},
    {"ActDocVersDelete", "&Löschen", TMainActionKind::Action},
    {"ActDocVersEditDB", "E&igenschaften...", TMainActionKind::Action},
    {"ActDocVersNew", "Ve&rsion...", TMainActionKind::Action},
    {"ActEditCombineDocs", "Verknüpfen...", TMainActionKind::Action},
    {"ActEditCopy", "&Kopieren", TMainActionKind::Action},
    {"ActEditCut", "", TMainActionKind::Action},
    {"ActEditPaste", "&Einfügen", TMainActionKind::Action},
    {"ActEditProtectDoc", "", TMainActionKind::Action},
    {"ActEditUndo", "&Rückgängig", TMainActionKind::Action},
    {"ActFileCheckAuditProof", "GoBD-Prüfung", TMainActionKind::Action},
    {"ActFileDBFields", "&Felder definieren...", TMainActionKind::Action},
    {"ActFileDBNew", "&Neues Archiv...", TMainActionKind::Action},
    {"ActFileDBSyncDatev", "DATE&V Buchungstexte...", TMainActionKind::Action},
    {"ActFileDBSyncLxBuchhalter", "Le&xware Buchhalter...", TMainActionKind::Action},
    {"ActFileDbChangeFilePath", "Dateipfade &ändern...", TMainActionKind::Action},
    {"ActFileDbCheckFiles", "Dateie&xistenz prüfen", TMainActionKind::Action},
    {"ActFileDbClose", "&Schließen", TMainActionKind::Action},
    {"ActFileDbExport", "&Exportieren...", TMainActionKind::Action},
    {"ActFileDbExportHtml", "&Übersicht", TMainActionKind::Action},
    {"ActFileDbImport", "&Importieren...", TMainActionKind::Action},
    {"ActFileDbInfo", "&Information", TMainActionKind::Action},
    {"ActFileDbMatch", "S&ynchronisieren...", TMainActionKind::Action},
    {"ActFileDbOpen", "Archiv ö&ffnen...", TMainActionKind::Action},
    {"ActFileDbProperties", "Eigenschaf&ten...", TMainActionKind::Action},
    {"ActFileDbRepair", "Datenbank&pflege...", TMainActionKind::Action},
    {"ActFileDbReport", "&Report...", TMainActionKind::Action},
    {"ActFileDbSearchDuplicate", "Dubletten suchen", TMainActionKind::Action},
    {"ActFileExit", "&Beenden", TMainActionKind::Action},
    {"ActFileSendToAccountant", "An Steuerberater senden", TMainActionKind::Action},
    {"ActHelpAbout", "In&fo", TMainActionKind::Action},
    {"ActHelpAdmin", "&Hilfe", TMainActionKind::Action},
    {"ActHelpAutoCAD", "&Hilfe", TMainActionKind::Action},
    {"ActHelpContents", "&Hilfethemen", TMainActionKind::Action},
    {"ActHelpContextHelp", "&Direkthilfe", TMainActionKind::Action},
    {"ActHelpDocTemplates", "&Hilfe", TMainActionKind::Action},
    {"ActHelpGobdDeclaration", "Herstellererklärung", TMainActionKind::Action},
    {"ActHelpMegaCAD", "&Hilfe", TMainActionKind::Action},
    {"ActHelpOptionShowHint", "", TMainActionKind::Action},
    {"ActHelpOtherCmds", "&Hilfe", TMainActionKind::Action},
    {"ActHelpPrimarySearch", "&Hilfe", TMainActionKind::Action},
    {"ActHelpRSS", "&Hilfe", TMainActionKind::Action},
    {"ActHelpToScan", "&Hilfe", TMainActionKind::Action},
    {"ActHelpToSearch", "&Suchfunktionen", TMainActionKind::Action},
    {"ActHelpUserManual", "&Benutzerhandbuch", TMainActionKind::Action},
    {"ActHelpWebBlog", "", TMainActionKind::BrowseURL},
    {"ActHelpWebHome", "", TMainActionKind::BrowseURL},
    {"ActHelpWebLoadRSS", "", TMainActionKind::Action},
    {"ActHelpWebNewsletter", "", TMainActionKind::BrowseURL},
    {"ActHelpWebOrder", "", TMainActionKind::BrowseURL},
    {"ActHelpWebSupportMail", "Su&pportanfrage", TMainActionKind::Action},
    {"ActHelpWebSupportPage", "", TMainActionKind::BrowseURL},
    {"ActHelpWebTeamviewer", "&Fernwartung", TMainActionKind::Action},
    {"ActHelpWebTwitter", "Auf Twitter folgen", TMainActionKind::Action},
    {"ActHelpWebUpdate", "Software &aktualisieren...", TMainActionKind::Action},
    {"ActHiddenDocEditAtt", "", TMainActionKind::Action},
    {"ActHiddenDocEditFile", "", TMainActionKind::Action},
    {"ActHiddenDocEditState", "", TMainActionKind::Action},
    {"ActHiddenFileMobileServer", "", TMainActionKind::Action},
    {"ActHiddenImportEx", "", TMainActionKind::Action},
    {"ActMacroExecuteFile", "Makro ausführen...", TMainActionKind::Action},
    {"ActMegaCadExecuteAssist", "MegaCAD &einrichten...", TMainActionKind::Action},
    {"ActMegaCadImport", "Importieren", TMainActionKind::Action},
    {"ActMegaCadNewDrawing", "", TMainActionKind::Action},
    {"ActMegaCadNewMacro", "", TMainActionKind::Action},
    {"ActOptDocTemplates", "Dokument&vorlagen bearbeiten...", TMainActionKind::Action},
    {"ActOptionsApplication", "Dokument&typ...", TMainActionKind::Action},
    {"ActOptionsAssist", "A&ssistent...", TMainActionKind::Action},
    {"ActOptionsChoiceLists", "Auswahl&listen...", TMainActionKind::Action},
    {"ActOptionsExBarCustomizing", "&Menüband anpassen", TMainActionKind::Action},
    {"ActOptionsExBarReset", "Menüband &zurücksetzen...", TMainActionKind::Action},
    {"ActOptionsLayout_DBEditDefault", "", TMainActionKind::Action},
    {"ActOptionsLayout_DBEditDrawing", "Dokument-Eigenschaften (Hauptfenster)", TMainActionKind::Action},
    {"ActOptionsLayout_DBEditOther", "", TMainActionKind::Action},
    {"ActOptionsLayout_Preview", "&Vorschau", TMainActionKind::Action},
    {"ActOptionsLayout_SearchFields", "Dokumenten-Suche", TMainActionKind::Action},
    {"ActOptionsLoadAllRecords", "Datensätze in S&peicher laden", TMainActionKind::Action},
    {"ActOptionsScanProfile", "", TMainActionKind::Action},
    {"ActOptionsScriptEditor", "Makro-&Editor...", TMainActionKind::Action},
    {"ActOptionsUpdateLayoutFile", "La&yout aktualisieren...", TMainActionKind::Action},
    {"ActProjectContextHelp", "&Hilfe", TMainActionKind::Action},
    {"ActProjectEdit", "E&igenschaften...", TMainActionKind::Action},
    {"ActProjectExactSearchOpt", "&Genaue Suche", TMainActionKind::Action},
    {"ActProjectNavRefresh", "A&ktualisieren", TMainActionKind::Action},
    {"ActProjectNew", "&Neuer Eintrag...", TMainActionKind::Action},
    {"ActProjectNewSub", "Neuer Untereintrag", TMainActionKind::Action},
    {"ActProjectSearchPrj", "Suchen", TMainActionKind::Action},
    {"ActSearchClearEdits", "Felder lee&ren", TMainActionKind::Action},
    {"ActSearchDefineSQL", "S&QL-Abfrage...", TMainActionKind::Action},
    {"ActSearchEmpty", "Leere Suche", TMainActionKind::Action},
    {"ActSearchExecute", "", TMainActionKind::Action},
    {"ActSearchForGridColumn", "Suche nach", TMainActionKind::Action},
    {"ActSearchFulltextIndex", "", TMainActionKind::Action},
    {"ActSearchLastAdded", "Zuletzt hinzugefügt", TMainActionKind::Action},
    {"ActSearchLock", "&Automatisch", TMainActionKind::Action},
    {"ActSearchNext", "&Vor", TMainActionKind::Action},
    {"ActSearchOthers", "Er&weitert...", TMainActionKind::Action},
    {"ActSearchPrior", "&Zurück", TMainActionKind::Action},
    {"ActSearchReset", "&Zurücksetzen", TMainActionKind::Action},
    {"ActSearchSQLExecute", "&Abfrage ausführen...", TMainActionKind::Action},
    {"ActSearchSelection", "&Markierte", TMainActionKind::Action},
    {"ActTodoDelete", "Er&ledigen", TMainActionKind::Action},
    {"ActTodoEditDB", "E&igenschaften...", TMainActionKind::Action},
    {"ActViewContact", "Kontakte", TMainActionKind::Action},
    {"ActViewDocking", "Bereiche positionieren", TMainActionKind::Action},
    {"ActViewDtsDocArchive", "Archivierte Dokumente", TMainActionKind::Action},
    {"ActViewDtsDocument", "Aktive Dokumente", TMainActionKind::Action},
    {"ActViewGridColCustomiz", "Feldaus&wahl", TMainActionKind::Action},
    {"ActViewGridEditing", "&Editieren", TMainActionKind::Action},
    {"ActViewGroupsAlwaysExpand", "Immer geöffnet", TMainActionKind::Action},
    {"ActViewResetDocking", "Bereiche zurücksetzen...", TMainActionKind::Action},
    {"ActViewShowGroupPanel", "&Gruppieren", TMainActionKind::Action},
    {"ActViewShowTrash", "", TMainActionKind::Action},
    {"ActViewToDo", "Aufgaben", TMainActionKind::Action},
};

// An explicit empty set is not the same as a missing row: DesignedAccessRoles answers a missing
// row with reading. Actions such as ActFileExit therefore need their row with this set.
constexpr TAccessRoles kNone{};
// The sets name every role they contain. Writing does not bring reading with it, so arRead is
// listed here as well.
constexpr TAccessRoles kReadWrite{arRead, arWrite};
// For the delete actions of documents, versions, to-dos and contacts; it holds arDelete without
// arWrite.
constexpr TAccessRoles kReadDelete{arRead, arDelete};
// For actions that combine changing and deleting, such as editing the choice lists or the document
// templates.
constexpr TAccessRoles kReadWriteDelete{arRead, arWrite, arDelete};
// Holds arRead besides arAdmin, which sets it apart from kAdmin below.
constexpr TAccessRoles kReadAdmin{arRead, arAdmin};
constexpr TAccessRoles kReadWriteAdmin{arRead, arWrite, arAdmin};
// Used for the field definitions of an archive, ActFileDBFields; arWrite is not part of it.
constexpr TAccessRoles kReadDeleteAdmin{arRead, arDelete, arAdmin};
// Written out role by role, so a role added to TAccessRole does not become part of this set by
// itself.
constexpr TAccessRoles kAll{arRead, arWrite, arDelete, arAdmin};
// The administrator role alone, without arRead. It serves actions on settings, log and INI files
// and on the CAD set-up rather than on the records of an archive.
constexpr TAccessRoles kAdmin{arAdmin};

// The roles of the actions that need more or less than reading.
constexpr TDesignedAccessRoles kDesignedAccessRoles[] = {
    {"ActFileDbClose", kNone},
    {"ActFileExit", kNone},
    {"ActProjectContextHelp", kNone},
    {"ActAdminIniHelp", kNone},
    {"ActHelpContents", kNone},
    {"ActHelpUserManual", kNone},
    {"ActHelpContextHelp", kNone},
    {"ActHelpOptionShowHint", kNone},
    {"ActHelpToSearch", kNone},
    {"ActHelpPrimarySearch", kNone},
    {"ActHelpToScan", kNone},
    {"ActHelpAdmin", kNone},
    {"ActHelpOtherCmds", kNone},
    {"ActHelpAbout", kNone},
    {"ActHelpWebHome", kNone},
    {"ActHelpWebOrder", kNone},
    {"ActHelpWebSupportMail", kNone},
    {"ActHelpWebSupportPage", kNone},
    {"ActHelpWebBlog", kNone},
    {"ActHelpWebNewsletter", kNone},
    {"ActHelpWebTeamviewer", kNone},
    {"ActHelpWebLoadRSS", kNone},
    {"ActHelpRSS", kNone},
    {"ActHelpWebTwitter", kNone},
    {"ActHelpDocTemplates", kNone},
    {"ActHelpAutoCAD", kNone},
    {"ActHelpMegaCAD", kNone},
    {"ActHelpGobdDeclaration", kNone},
    {"ActHiddenDocEditAtt", kReadWrite},
    {"ActHiddenDocEditState", kReadWrite},
    {"ActHiddenDocEditFile", kReadWrite},
    {"ActHiddenImportEx", kReadWrite},
    {"ActDocNewDefault", kReadWrite},
    {"ActDocNewCopy", kReadWrite},
    {"ActDocNewClone", kReadWrite},
    {"ActDocNewFromTemplate", kReadWrite},
    {"ActDocNewScan", kReadWrite},
    {"ActDocNewScanSceye", kReadWrite},
    {"ActDocNewFaxImport", kReadWrite},
    {"ActDocNewSearchPath", kReadWrite},
    {"ActDocNewToDo", kReadWrite},
    {"ActDocVersNew", kReadWrite},
    {"ActDocVersEditDB", kReadWrite},
    {"ActDocExplorer", kReadWrite},
    {"ActDocArchiveDoc", kReadWrite},
    {"ActDocRecoverDoc", kReadWrite},
    {"ActDocRecoverFromTrash", kReadWrite},
    {"ActDocApiShowPropDlg", kReadWrite},
    {"ActDocRecognize", kReadWrite},
    {"ActViewGridEditing", kReadWrite},
    {"ActFileDbImport", kReadWrite},
    {"ActFileDbMatch", kReadWrite},
    {"ActOptionsExBarReset", kReadWrite},
    {"ActOptionsExBarCustomizing", kReadWrite},
    {"ActOptionsScanProfile", kReadWrite},
    {"ActEditCombineDocs", kReadWrite},
    {"ActEditProtectDoc", kReadWrite},
    {"ActTodoEditDB", kReadWrite},
    {"ActProjectNew", kReadWrite},
    {"ActProjectNewSub", kReadWrite},
    {"ActProjectEdit", kReadWrite},
    {"ActContactNew", kReadWrite},
    {"ActContactEditDB", kReadWrite},
    {"ActContactMailMerge", kReadWrite},
    {"ActAutoCadNewDrawing", kReadWrite},
    {"ActAutoCadNewBlock", kReadWrite},
    {"ActMegaCadImport", kReadWrite},
    {"ActMegaCadNewDrawing", kReadWrite},
    {"ActMegaCadNewMacro", kReadWrite},
    {"ActDocDelete", kReadDelete},
    {"ActDocVersDelete", kReadDelete},
    {"ActTodoDelete", kReadDelete},
    {"ActContactDelete", kReadDelete},
    {"ActOptionsChoiceLists", kReadWriteDelete},
    {"ActOptDocTemplates", kReadWriteDelete},
    {"ActDocPopupSystemMenu", kReadWriteDelete},
    {"ActFileDBSyncLxBuchhalter", kReadWriteDelete},
    {"ActFileDBSyncDatev", kReadWriteDelete},
    {"ActDocOpenFolder", kReadAdmin},
    {"ActFileDbRepair", kReadAdmin},
    {"ActFileDbProperties", kReadAdmin},
    {"ActOptionsAssist", kReadAdmin},
    {"ActAdminInfoFTI", kReadAdmin},
    {"ActOptionsLayout_SearchFields", kReadAdmin},
    {"ActOptionsLayout_Preview", kReadAdmin},
    {"ActOptionsLayout_DBEditDefault", kReadAdmin},
    {"ActOptionsLayout_DBEditOther", kReadAdmin},
    {"ActOptionsLayout_DBEditDrawing", kReadAdmin},
    {"ActFileDBNew", kReadWriteAdmin},
    {"ActOptionsApplication", kReadWriteAdmin},
    {"ActFileDbChangeFilePath", kReadWriteAdmin},
    {"ActHelpWebUpdate", kReadWriteAdmin},
    {"ActFileDBFields", kReadDeleteAdmin},
    {"ActDocDeleteDSGVO", kAll},
    {"ActSearchDefineSQL", kAll},
    {"ActSearchSQLExecute", kAll},
    {"ActOptionsScriptEditor", kAll},
    {"ActAdminPreferences", kAdmin},
    {"ActAdminShowErrorLog", kAdmin},
    {"ActAdminOpenIni", kAdmin},
    {"ActAdminOpenCommonFiles", kAdmin},
    {"ActAutoCadOpenIni", kAdmin},
    {"ActAutoCadExecuteAssist", kAdmin},
    {"ActMegaCadExecuteAssist", kAdmin},
    {"ActDevImportRunning", kAdmin},
    {"ActHiddenFileMobileServer", kAdmin},
};

// Creates one action from its table row with parent as its owner. The result is neither listed nor
// hooked yet; CreateDesignedActions does both afterwards.
QAction* makeAction(const TMainActionDef& def, QObject* parent)
{
    // Captions contain umlauts and are decoded as UTF-8. The names further down are plain ASCII,
    // for which Latin-1 is enough.
    const QString caption = QString::fromUtf8(def.caption);
    QAction* action = nullptr;
    // Every kind needs a case that assigns action. A new kind without one would leave the pointer
    // null, and setObjectName after the switch would be called on it.
    switch (def.kind) {
    case TMainActionKind::Action:
        action = new TZeAction(caption, parent);
        break;
    case TMainActionKind::BrowseURL:
        action = new TZeBrowseURL(caption, parent);
        break;
    case TMainActionKind::Plain:
        // Disabled like an action without a handler until its command connects to it.
        action = new QAction(caption, parent);
        action->setEnabled(false);
        break;
    }
    const QString name = QString::fromLatin1(def.name);
    // The object name is what Find compares later, so it has to be the table name unchanged.
    action->setObjectName(name);
    // The cast asks the object and not the kind, so any class derived from TZeAction gets its
    // roles here. A plain QAction has no permission rules and is passed over, which is the case
    // for ActContactMailMergeOthers.
    if (auto* zeAction = qobject_cast<TZeAction*>(action))
        zeAction->PermissionRules().AccessRoles = DesignedAccessRoles(name);
    return action;
}

}  // namespace

// Returns a view of the static table without copying it. It stays valid for the whole run of the
// program, and callers cannot change the rows.
std::span<const TMainActionDef> MainActionDefs()
{
    return kMainActionDefs;
}

// Lists only the actions whose roles differ from reading alone. An action missing from this view
// still has a role, so DesignedAccessRoles is the way to ask for the roles of one given action.
std::span<const TDesignedAccessRoles> DesignedAccessRolesTable()
{
    return kDesignedAccessRoles;
}

// Looks the name up in the role table. "ActDocDelete" has a row and yields reading and deleting;
// "ActDocOpen" has none, so the loop runs through and the result is reading alone.
TAccessRoles DesignedAccessRoles(const QString& actionName)
{
    // Kept in a local variable because the string_view in the loop points into its bytes. A
    // character outside Latin-1 turns into a question mark, and such a name matches no row.
    const QByteArray name = actionName.toLatin1();
    // The comparison is exact, upper and lower case included, unlike the one in Find. The tables
    // use both "Db" and "DB", so a new row must copy the spelling of the action table. Should a
    // name occur twice, the first row counts.
    for (const TDesignedAccessRoles& row : kDesignedAccessRoles)
        if (row.name == std::string_view(name.constData(), size_t(name.size())))
            return row.roles;
    // This default also catches unknown and misspelt names. A role row whose name does not match
    // its action has no effect, and the action is left with reading alone.
    return TAccessRoles{arRead};
}

// Starts with an empty list; the actions arrive through CreateDesignedActions and Add.
TMainActionList::TMainActionList(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("MainActionList"));
}

// No action is deleted by hand: as children of the list they go with the QObject base class, after
// the list's own members have been destroyed.
TMainActionList::~TMainActionList() = default;

// Meant to run once per list. A second call would append a second set with the same names, and
// Find would go on returning the first.
void TMainActionList::CreateDesignedActions()
{
    for (const TMainActionDef& def : kMainActionDefs) {
        m_actions.append(makeAction(def, this));
        // The hook is set on the action that was just appended. constLast reads it without
        // detaching the container.
        hookExecute(m_actions.constLast());
    }
}

// Takes over an action made elsewhere, which must not be null. Its roles are not looked up, so
// DesignedAccessRoles has to be applied by the caller where it is wanted. Find reads the object
// name at each search, so the name may also be set after this call.
void TMainActionList::Add(QAction* action)
{
    // Moves the action from its former parent to the list, which from now on deletes it.
    action->setParent(this);
    m_actions.append(action);
    hookExecute(action);
}

void TMainActionList::hookExecute(QAction* action)
{
    // The hook reads OnExecute when an action is executed and not now, so the handler may be
    // assigned or exchanged after the actions exist. Without a handler the hook returns false;
    // otherwise it returns the handler's answer. It holds a pointer to this list, so an action
    // must not be given to a parent that outlives the list. Plain QActions have no such hook and
    // need their own connection.
    if (auto* zeAction = qobject_cast<TZeAction*>(action))
        zeAction->SetExecuteHook([this](TZeAction& executed) { return OnExecute && OnExecute(executed); });
}

// Goes through the list in order and ignores case, so "actdocopen" finds ActDocOpen. The result
// still belongs to the list and is null when no name matches.
QAction* TMainActionList::Find(const QString& name) const
{
    for (QAction* action : m_actions)
        if (action->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return action;
    return nullptr;
}

// Null has two meanings here: there is no action of that name, or there is one that is not a
// TZeAction, such as ActContactMailMergeOthers. Callers that must tell them apart use Find. The
// cast accepts the null that Find may return.
TZeAction* TMainActionList::FindZeAction(const QString& name) const
{
    return qobject_cast<TZeAction*>(Find(name));
}

}  // namespace zv
