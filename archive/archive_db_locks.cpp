// Locked document states and the permissions on the current document.

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_security.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"

namespace zv {

namespace {

// The document's "username" is the account the program runs under.
bool isOwnDocument(const TArchiveDocument& doc)
{
    // The name is read from the document's field on each call, so a document whose "username"
    // changes gets or loses its owner's rights at the next check.
    return SameTextLocale(doc.GetFieldValue(QStringLiteral("username")), GetWinUserName());
}

// One name serves two lookups: it goes to the OnGetActionProtect handler as written here, and
// lower-cased between dots into the search of DocStateLockedFor. Changing a name therefore
// detaches it from existing lines in LockedDocuments.
const QString kActEditAtt = QStringLiteral("ActHiddenDocEditAtt");
const QString kActEditFile = QStringLiteral("ActHiddenDocEditFile");
const QString kActDelete = QStringLiteral("ActDocDelete");

// Whether the handler of OnGetActionProtect marks the action as protected; without a handler
// the answer is protectedWithoutHandler.
bool actionProtected(TArchiveDB& archive, const QString& action, bool protectedWithoutHandler)
{
    bool value = protectedWithoutHandler;
    if (archive.OnGetActionProtect) {
        // The caller's default counts only while no handler is installed. A handler that leaves
        // the value untouched thus reports the action as unprotected, even for deletion, whose
        // default is true.
        value = false;
        archive.OnGetActionProtect(&archive, action, value);
    }
    return value;
}

// Administrator mode or everyone may act on every document, or the document is the user's own.
bool allowedForUser(const TArchiveDocument& doc, bool allowAll)
{
    return AdminActive || allowAll || isOwnDocument(doc);
}

// The row right while DBRowAccessRights is on; without a file-security object none is held.
bool holdsRowRight(const TArchiveDocument& doc, TDBRowAccessRight right)
{
    const TConfiguration* config = Configuration();
    // Without a configuration, or with the switch off, the right counts as held and the
    // "accessrights" field is not read.
    if (!config || !config->DBRowAccessRights)
        return true;
    const TFileSecurity* security = FileSecurity();
    return security && security->UserHasDBRowAccessRight(doc.GetFieldValue(QStringLiteral("accessrights")), right);
}

// A switch of the configuration; off without one.
bool configOption(bool TConfiguration::*option)
{
    const TConfiguration* config = Configuration();
    return config && config->*option;
}

// The common tests of editing the attributes or the file of the current document.
bool editCurrDocAllowed(TArchiveDB& archive, const QString& action)
{
    // The handler is asked before the other tests, so it runs even when the table source or
    // read-only mode refuses the edit anyway.
    const bool isProtected = actionProtected(archive, action, false);
    if (archive.DocTableSource() != dtsDocument || isProtected || archive.ReadOnlyMode())
        return false;
    const TArchiveDocument& doc = archive.CurrDocument();
    // Administrator mode replaces only the ownership test. A locked state still refuses the edit,
    // for administrators as well.
    return allowedForUser(doc, configOption(&TConfiguration::AllowEditAll))
           && !archive.DocStateLockedFor({action}, doc.GetFieldValue(QStringLiteral("state")));
}

}  // namespace

// Finds the line of the state first, then reports true as soon as one of the given actions stands
// in it. With the line "done=.actdocdelete." the state "Done" is locked for ActDocDelete but not
// for ActHiddenDocEditAtt.
bool TArchiveDB::DocStateLockedFor(const QStringList& actionNames, const QString& state) const
{
    const TConfiguration* config = Configuration();
    if (!config || config->LockedDocuments.isEmpty())
        return false;
    // Lines are "state=.action.action." and were lower-cased when they were read.
    const QString stateName = state.toLower();
    QString lockedActions;
    for (const QString& line : config->LockedDocuments) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The part before the first "=" must equal the state exactly, without trimming. The first
        // matching line decides and later ones for the same state are ignored; a line without "="
        // is skipped.
        if (eq >= 0 && QStringView(line).left(eq) == stateName) {
            lockedActions = line.mid(eq + 1);
            break;
        }
    }
    for (const QString& action : actionNames) {
        // The dots on both sides make this a match of whole names: ".actdocdelete." is not found
        // in ".actdocdeleteall.". An action listed without its closing dot would not lock
        // anything.
        if (lockedActions.contains(QLatin1Char('.') + action.toLower() + QLatin1Char('.')))
            return true;
    }
    return false;
}

bool TArchiveDB::AllowUserToUnlockCurrDoc()
{
    // These two refusals come before the administrator test, so they bind administrators too.
    if (ReadOnlyMode() || m_docTableSource == dtsDocArchive)
        return false;
    if (AdminActive)
        return true;
    const TArchiveDocument& doc = CurrDocument();
    // A state that locks neither action needs no unlocking right, so everyone passes. A lock on
    // just one of the two is enough to go on to the owner test below.
    if (!DocStateLockedFor({QStringLiteral("ActHiddenDocEditState"), QStringLiteral("ActHiddenDocEditAtt")},
                           doc.GetFieldValue(QStringLiteral("state"))))
        return true;
    const TConfiguration* config = Configuration();
    return config && config->AllowOwnerToUnlock && isOwnDocument(doc);
}

bool TArchiveDB::AllowUserToEditCurrDocAttr()
{
    // The row right is examined only after the common tests have passed, and holdsRowRight is
    // asked in administrator mode as well.
    return editCurrDocAllowed(*this, kActEditAtt) && holdsRowRight(CurrDocument(), dbraWrite);
}

bool TArchiveDB::AllowUserToEditCurrDocFile()
{
    return editCurrDocAllowed(*this, kActEditFile);
}

bool TArchiveDB::AllowUserToChangeFileName()
{
    // Decided without looking at the current document: neither its owner nor its state plays a
    // part, and both modes refuse administrators too.
    if (HasGoBDMode() || ReadOnlyMode())
        return false;
    if (AdminActive)
        return true;
    const TConfiguration* config = Configuration();
    return config && config->AllowEditFilename();
}

bool TArchiveDB::AllowUserToRecoverCurrDoc()
{
    // Recovery shares the action name of attribute editing, and so its protection and its locked
    // states. Unlike editCurrDocAllowed it accepts every table source but refuses in GoBD mode.
    if (HasGoBDMode() || ReadOnlyMode() || actionProtected(*this, kActEditAtt, false))
        return false;
    const TArchiveDocument& doc = CurrDocument();
    return allowedForUser(doc, configOption(&TConfiguration::AllowEditAll))
           && !DocStateLockedFor({kActEditAtt}, doc.GetFieldValue(QStringLiteral("state")));
}

TDocDeleteMode TArchiveDB::AllowUserToDeleteCurrDoc(bool confirmedTimeNeeded)
{
    // Deletion passes true as the default, so without a handler it is refused, whereas editing is
    // then allowed.
    if (ReadOnlyMode() || actionProtected(*this, kActDelete, true))
        return ddmNone;
    const TArchiveDocument& doc = CurrDocument();
    if (DocStateLockedFor({kActDelete}, doc.GetFieldValue(QStringLiteral("state"))))
        return ddmNone;
    if (!allowedForUser(doc, configOption(&TConfiguration::AllowDeleteAll)) || !holdsRowRight(doc, dbraDelete))
        return ddmNone;
    TDocDeleteMode mode = ddmNone;
    // An expired retention period settles the mode before the table source is considered. The
    // expiry is examined only while the RetentionPeriod switch is on.
    if (configOption(&TConfiguration::RetentionPeriod) && doc.RetentionPeriodExpired(confirmedTimeNeeded)) {
        mode = ddmPermanently;
    } else {
        switch (m_docTableSource) {
        case dtsDocument:
            // The conditional binds weaker than "&&": only GoBD mode together with a document not
            // recently added leads to the trash, all other combinations to permanent deletion.
            mode = HasGoBDMode() && !DocRecentlyAdded(-1) ? ddmMoveToTrash : ddmPermanently;
            break;
        case dtsDocTrash:
            mode = HasGoBDMode() && !DocRecentlyAdded(-1) ? ddmNone : ddmPermanently;
            break;
        case dtsDocArchive:
            mode = ddmNone;
            break;
        }
    }
    // Only a permanent result is lowered here; ddmNone stays a refusal. Outside GoBD mode a user's
    // own document in dtsDocument first gets ddmPermanently and, without AllowDeletePermanently,
    // ends as ddmMoveToTrash.
    if (mode == ddmPermanently && !AdminActive && !configOption(&TConfiguration::AllowDeletePermanently))
        mode = ddmMoveToTrash;
    return mode;
}

QString TArchiveDB::SyncSource()
{
    // The option is read only over an open connection; a closed archive answers with an empty
    // string.
    return GetConnected() ? ReadOption(QStringLiteral("SyncSource")) : QString();
}

}  // namespace zv
