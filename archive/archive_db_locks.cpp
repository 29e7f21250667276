// Locked document states and who may unlock a document.

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "foundation/common_helpers.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"

namespace zv {

namespace {

// The document's "username" is the account the program runs under.
bool isOwnDocument(const TArchiveDocument& doc)
{
    return SameTextLocale(doc.GetFieldValue(QStringLiteral("username")), GetWinUserName());
}

}  // namespace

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
        if (eq >= 0 && QStringView(line).left(eq) == stateName) {
            lockedActions = line.mid(eq + 1);
            break;
        }
    }
    for (const QString& action : actionNames) {
        if (lockedActions.contains(QLatin1Char('.') + action.toLower() + QLatin1Char('.')))
            return true;
    }
    return false;
}

bool TArchiveDB::AllowUserToUnlockCurrDoc()
{
    if (ReadOnlyMode() || m_docTableSource == dtsDocArchive)
        return false;
    if (AdminActive)
        return true;
    const TArchiveDocument& doc = CurrDocument();
    if (!DocStateLockedFor({QStringLiteral("ActHiddenDocEditState"), QStringLiteral("ActHiddenDocEditAtt")},
                           doc.GetFieldValue(QStringLiteral("state"))))
        return true;
    const TConfiguration* config = Configuration();
    return config && config->AllowOwnerToUnlock && isOwnDocument(doc);
}

QString TArchiveDB::SyncSource()
{
    return GetConnected() ? ReadOption(QStringLiteral("SyncSource")) : QString();
}

}  // namespace zv
