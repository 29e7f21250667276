// The application database's schema version and the conversion of old databases.

#include <QFileInfo>

#include "database/application/appl_database.h"
#include "database/application/appl_scheduler.h"
#include "database/application/appl_upgrade.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/settings/configuration.h"
#include "foundation/files/file_contents.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// The user names of "users.itm" in the common files folder, one a line; none without the file.
QStringList userNamesOfItemFile()
{
    // The file name is appended as it is, so the folder path must end in a separator.
    QString text;
    if (!LoadTextFromFile(CurrentCommonFilesPath() + QStringLiteral("users.itm"), text))
        return {};
    // Both kinds of line end become a plain line feed: "Ann\r\nBob\rCy" gives three names. Blank
    // lines are dropped below.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList names;
    for (const QString& line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            names << line.trimmed();
    }
    return names;
}

}  // namespace

// Takes the version from the option DBVersion and, where that is missing or blank, infers it from
// the layout: the field nextvers and the option VersionLong. A layout recognised as 9 is written
// back as the option, so the next call need not infer it again.
quint8 TApplDatabase::ReadDBVersion()
{
    const bool hasOptions = TableExists(QStringLiteral("dboption"));
    const QString option = hasOptions ? ReadOption(QStringLiteral("DBVersion")) : QString();
    int version = 0;
    if (!option.trimmed().isEmpty()) {
        version = ApplDBVersionFromOption(option);
    } else {
        const bool hasNextVers = FieldExists(QStringLiteral("appl"), QStringLiteral("nextvers"));
        version = ApplDBVersionFromLayout(hasNextVers, hasOptions ? ReadOption(QStringLiteral("VersionLong")) : QString());
        if (version == 9 && hasOptions)
            WriteOption(QStringLiteral("DBVersion"), QStringLiteral("9"));
    }
    if (IsUnknownApplDBVersion(version))
        ShowErrorMessage(UnknownApplDBVersionWarning(DBFileName(), TConfiguration::CurrUsingGermanResources()), {}, 0,
                         false, TMsgDlgType::mtWarning);
    // Without the clamp the cast would wrap, and 256 would read as version 0. With it, 300 becomes
    // 255 and -1 becomes 0.
    return static_cast<quint8>(std::clamp(version, 0, 255));
}

void TApplDatabase::ConvertOldDB(quint8 version)
{
    // No answer is looked at here, so a refusal can stop the upgrade only by an exception.
    ConfirmConvertOldDB(LoadResString(rsApplDatabase), DBFileName());
    runUpgrade(version);
}

void TApplDatabase::runUpgrade(quint8 version)
{
    const int maximum = ConvertOldDBProgressMax(version);
    // A file is copied before it is changed; server databases are the administrator's to back
    // up, as the question asked.
    if (DBDriver() == dbdSQLite)
        BackupApplFileBeforeUpgrade(DBFileName(), IsEncrypted() ? LoginPassword() : QString());

    WaitCursor wait;
    const std::unique_ptr<IProgressWindow> progress = CreateProgressWindow(
        LoadResString(rsUpdatingProgress), QFileInfo(DBFileName()).fileName(), maximum, false, false);
    progress->SetCaption(SafeFormat(LoadResString(rsUpdatingCaption), {LoadResString(rsApplDatabase)}));
    progress->Show();
    const auto step = [&progress] { progress->Step(); };

    m_detailName.clear();
    // Queries left open would keep the old layout and, on SQLite, can lock the tables that the
    // steps change.
    for (TFDQuery* q : {m_tableAppl.get(), m_tableCmd.get(), m_tableFileExt.get(), m_tableTemplate.get()})
        q->Close();
    step();

    TApplUpgradeHooks hooks;
    hooks.progressStep = step;
    // Does those steps that need this object's own methods; the column and update steps need
    // nothing from it and pass through.
    hooks.runStep = [this, &progress](const TApplUpgradeStep& s) {
        switch (s.action) {
        case TApplUpgradeAction::UpgradeOptionTable:
            UpgradeOptionTable(progress.get());
            break;
        case TApplUpgradeAction::CreateTable:
            createTable(s.table.toLatin1().constData());
            break;
        case TApplUpgradeAction::ImportUserResources:
            // AddUserResource finds a name that is already there, so a name listed twice adds no
            // second user.
            for (const QString& name : userNamesOfItemFile())
                AddUserResource(name, true);
            break;
        case TApplUpgradeAction::CopyTodos:
            Upd_CopyTodoToScheduler(*this);
            break;
        case TApplUpgradeAction::WriteInfoOptions:
            WriteDBInfoOptions(false);
            break;
        case TApplUpgradeAction::AddColumn:
        case TApplUpgradeAction::DropColumn:
        case TApplUpgradeAction::Update:
            break;
        }
    };
    RunApplUpgradeSteps(Connection(), DBDriver(), version, DBFileName(), hooks);

    // The type table opens first on the fresh connection; syncDetails follows, as the details
    // depend on the current type.
    Reconnect();
    m_tableAppl->Open();
    syncDetails();
    step();
}

void TApplDatabase::Upd_CopyTodoToScheduler(TCustomZeDatabase& sender)
{
    CopyOldTodos(sender.Connection(), sender.DBGuid(), sender.DatabaseCategory(), QDateTime::currentDateTime(),
                 [this](const TTodoArgs& args) { AddTodo(args); });
}

}  // namespace zv
