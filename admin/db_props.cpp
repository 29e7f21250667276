/*
 * Holds the editable properties of up to three databases, from reading them to writing them back.
 * Load fills a tab from its open database and access file and marks it loaded; the tab's values
 * are then edited through Tab, and SaveChanges writes the tabs that are both loaded and modified.
 * The free functions read the connection parameters and turn them into a display text without
 * passwords.
 */
#include "admin/db_props.h"

#include <QFileInfo>

#include "database/custom_ze_database.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/fd_params.h"
#include "database/db_engines.h"
#include "foundation/files/ciphers.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kOnOpenMsg = QStringLiteral("OnOpenMsg");

bool isPasswordName(const QString& name)
{
    return name.contains(QStringLiteral("password"), Qt::CaseInsensitive);
}

}  // namespace

void LoadConDefParams(const QString& databaseFileName, QStringList& list)
{
    list.clear();
    if (!IsAccessFileName(databaseFileName))
        return;
    TMemIniFile ini(databaseFileName);
    for (const QString& line : ini.ReadSectionValues(QStringLiteral("ConnectionParams"))) {
        // Only the first "=" separates, so a value may hold more of them: "Password=ab=" has the
        // value "ab=".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? line : line.left(eq);
        if (eq >= 0 && name.compare(u"Password", Qt::CaseInsensitive) == 0)
            list << name + QLatin1Char('=') + DecryptText(line.mid(eq + 1));
        else
            list << line;
    }
}

QString ConnectionRowText(const QStringList& params)
{
    QStringList shown;
    for (const QString& line : params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // "Server=db1" and "Password=x1" become "Server=db1;Password=******"; the fixed number of
        // stars does not show the length. An entry without "=" is shown as it is.
        if (eq >= 0 && isPasswordName(line.left(eq)))
            shown << line.left(eq) + QStringLiteral("=******");
        else
            shown << line;
    }
    return shown.join(QLatin1Char(';'));
}

bool TDbPropsTab::Connected() const
{
    return database && database->GetConnected();
}

bool TDbPropsTab::UsesAccessFile() const
{
    return database && IsAccessFileName(database->DBFileName());
}

TDbProps::TDbProps(TCustomZeDatabase* archive, TCustomZeDatabase* applDatabase, TCustomZeDatabase* contactDB)
{
    m_tabs[DocTab].database = archive;
    m_tabs[ApplTab].database = applDatabase;
    m_tabs[ContactTab].database = contactDB;
}

void TDbProps::Load(const std::function<void()>& onError)
{
    for (TDbPropsTab& tab : m_tabs) {
        tab.loaded = false;
        if (!tab.Connected())
            continue;
        try {
            // Everything is read into locals first, so an error on the way leaves the tab's former
            // values whole instead of half replaced.
            const bool loginPrompt = tab.database->Connection().LoginPrompt();
            const QString onOpenMsg = tab.database->ReadOption(kOnOpenMsg);
            QStringList params;
            LoadConDefParams(tab.database->DBFileName(), params);
            tab.loginPrompt = loginPrompt;
            tab.onOpenMsg = onOpenMsg;
            tab.conDefParams = params;
            tab.loaded = true;
        } catch (...) {
            if (onError)
                onError();
        }
    }
}

TDbPropsTab& TDbProps::Tab(int index)
{
    // Checked before the cast below, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int>(m_tabs.size()))
        throw EZeError(Capitalize(QStringLiteral("kein Eintrag markiert")));
    return m_tabs[static_cast<size_t>(index)];
}

bool TDbProps::Modified(int index) const
{
    // Unlike Tab, an index out of range is no error here, just not modified.
    return index >= 0 && index < static_cast<int>(m_tabs.size()) && m_tabs[static_cast<size_t>(index)].modified;
}

bool TDbProps::AnyModified() const
{
    for (const TDbPropsTab& tab : m_tabs)
        if (tab.modified)
            return true;
    return false;
}

void TDbProps::SaveChanges()
{
    for (TDbPropsTab& tab : m_tabs) {
        if (!tab.modified || !tab.loaded)
            continue;
        // Set ahead of the writes, so it also stands when one of them raises.
        tab.reload = true;
        // Other databases have no connection parameters to write back; for them only the message
        // is saved.
        if (tab.database->IsSqlServerBased() && tab.UsesAccessFile()) {
            TFDConnectionParams params;
            params.SetText(tab.conDefParams);
            const QString fileName = tab.database->DBFileName();
            WriteAccessFile(fileName, QFileInfo(fileName).fileName(), tab.loginPrompt, params);
        }
        tab.database->WriteOption(kOnOpenMsg, tab.onOpenMsg);
        // Cleared only after both writes, so a repeated save writes the access file and the
        // message again.
        tab.modified = false;
    }
}

}  // namespace zv
