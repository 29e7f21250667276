/*
 * Decides whether proofs can be stored in an archive and, with the user's consent, puts right what
 * is lacking. CheckBlockchainReady first looks at the width of the field "blockchain": if it is
 * too narrow, RepairBlockchainField widens it in the tables of BlockchainFieldTables, by
 * rebuilding them on SQLite and by altering the column on a server. Only with a wide field does it
 * look at the wallet access and offer to fill in the RPC lines. A repair ends in false even when
 * it succeeds, as the archive is to be opened again first.
 */
#include "output/blockchain/blockchain_ready.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>

#include "archive/archive_db.h"
#include "database/column_types.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attrs.h"
#include "database/sql_helpers.h"
#include "database/sqlite_table_rebuild.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "output/blockchain/blockchain_proof.h"
#include "output/blockchain/wallet_ixa_core.h"

namespace zv {

namespace {

const QString kField = QStringLiteral("blockchain");
const QString kOldField = QStringLiteral("blockchainold");

// Reads the width from the field of the document query, not from the database. A missing field
// counts as width 0 and so leads to the repair.
int blockchainFieldWidth(TArchiveDB& archive)
{
    const TField* field = archive.QueryDoc().FindField(kField);
    return field ? field->Size() : 0;
}

// Fills the empty RPC lines of the wallet program's file and asks for the program's restart.
bool writeWalletAccess(TWalletConfiguration& conf)
{
    const QString dataDir = TWalletConfiguration::DataDir();
    // The folder is not created here: without it the wallet program is taken as not installed, and
    // the user gets the hint with its help page.
    if (dataDir.isEmpty() || !QDir(dataDir).exists()) {
        MessageDlgText(nullptr,
                       SafeFormat(LoadResString(rsBcNotFound), {LoadResString(rsBcFolder)}) + u' ' +
                           SafeFormat(LoadResString(rsBcPleaseInstall), {LoadResString(rsBcIxaCore)}),
                       TMsgDlgType::mtError, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpContextInstallIxaCore);
        return false;
    }
    // Only empty lines are filled, so an access already set up in the file keeps working; the
    // password is a new GUID text for each installation.
    if (conf.rpcuser.isEmpty())
        conf.rpcuser = QStringLiteral("IxaRpcUser");
    if (conf.rpcpassword.isEmpty())
        conf.rpcpassword = NewGuidText(true);
    conf.SaveConf();
    MessageDlgText(nullptr, SafeFormat(LoadResString(rsBcMustRestart), {LoadResString(rsBcIxaCore)}),
                   TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    // Asks again instead of returning true, so that the answer follows the same rule as every
    // other check.
    return WalletAccessConfigured(conf);
}

// Widens the field by rebuilding each table with a new wide column "blockchain" and keeping the
// old one as "blockchainold". The field definitions are changed to match, so both columns are
// described afterwards.
void repairSQLite(TArchiveDB& archive)
{
    TFDConnection& connection = archive.Connection();
    const QString wideType = SqlColumnType(ftString, kBlockchainFieldWidth, dbdSQLite);
    // All tables and the field definition change together or not at all, so that a failed
    // repair can be run again.
    OwnTransaction transaction(connection, QStringLiteral("RepairBlockchainField"));
    for (const QString& table : BlockchainFieldTables()) {
        const QString definition = SQLiteTableDefinition(connection, table);
        QString oldDefinition = SQLiteColumnDefinition(definition, kField);
        // A table without the column stops the whole repair; the table's name is added because the
        // text itself names only the field.
        if (oldDefinition.isEmpty())
            throw EZeError(SafeFormat(LoadResString(rsBcFieldTypeWrong), {kField}) + QStringLiteral(" (") + table + u')');
        // The old column's definition, kept under its new name.
        oldDefinition.replace(0, oldDefinition.indexOf(QRegularExpression(QStringLiteral("\\s"))), kOldField);
        // Both columns take the place of the old one, the wide one first. A definition "blockchain
        // VARCHAR(50)" thus becomes "blockchain" with the wide type, followed by "blockchainold
        // VARCHAR(50)".
        const QString create = ReplaceSQLiteColumnDefinition(
            definition, kField, kField + u' ' + wideType + SqlNullClause(dbdSQLite) + u',' + oldDefinition);
        TFDQuery columns(&connection);
        // The condition is never true, so the query delivers the column names without reading a
        // row.
        columns.Open(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(table));
        QStringList targets;
        QStringList sources;
        for (int i = 0; i < columns.FieldCount(); ++i) {
            const QString name = columns.Fields(i).FieldName();
            targets << name;
            sources << name;
        }
        // Closed before the rebuild, because SQLite refuses to drop a table that an open statement
        // still reads.
        columns.Close();
        // Targets and sources pair up by position. The old content is named as source twice, for
        // "blockchain" by the loop and here for "blockchainold", so existing values stay in the
        // field and are also kept beside it.
        targets << kOldField;
        sources << kField;
        RebuildSQLiteTable(connection, table, create, targets, sources);
    }
    const QString fieldTable = archive.FullyQualifiedTableName(archive.FieldAttrsTableName());
    // Must come before the new record is written: afterwards the condition would match that record
    // too and rename it. The old definition is kept, but leaves the search menu.
    connection.ExecSQL(QStringLiteral("UPDATE %1 SET fieldname=:parBlockchainOld, showinsearchmenu=:parShowMenu "
                                      "WHERE lower(fieldname)=:parBlockchain")
                           .arg(fieldTable),
                       {kOldField, BoolToSqlFlag(false, false), kField});
    TFieldDefValues values;
    values.FieldName = kField;
    values.Caption = LoadResString(rsBcBlockchainWord);
    values.EditStyle = dbesEdit;
    values.SecureVisible = QString();
    values.SecureEditable = QStringLiteral("(Nobody)");
    values.ShowInSearchMenu = true;
    TFieldAttrs::WriteFieldDefRecord(connection, fieldTable, {}, values);
    transaction.Commit();
}

// A server changes the column type in place, so there is no "blockchainold" column and the field
// definitions stay as they are.
void repairServer(TArchiveDB& archive)
{
    const TDBDriver driver = archive.DBDriver();
    const QString wideType = SqlColumnType(ftWideString, kBlockchainFieldWidth, driver);
    for (const QString& table : BlockchainFieldTables())
        archive.Connection().ExecSQL(SqlAlterColumnType(table, kField, wideType, driver));
}

}  // namespace

const QStringList& BlockchainFieldTables()
{
    // The list covers more than the tables a proof is written to, so that the field has the same
    // width in templates, versions and the trash.
    static const QStringList tables{QStringLiteral("document"), QStringLiteral("docarch"), QStringLiteral("doctrash"),
                                    QStringLiteral("fldtempl"), QStringLiteral("docvers")};
    return tables;
}

bool WalletAccessConfigured(const TWalletConfiguration& conf)
{
    // The web service needs no local RPC access, so empty user and password lines do not matter
    // then.
    if (ConfigurationOrDefaults().BlockchainWebAPI)
        return true;
    return !GetRPCUser(conf).isEmpty() && !GetRPCPassword(conf).isEmpty();
}

void RepairBlockchainField(TArchiveDB& archive)
{
    if (archive.IsSQLiteDatabase())
        repairSQLite(archive);
    else
        repairServer(archive);
}

bool CheckBlockchainReady(TArchiveDB& archive, TWalletConfiguration& conf)
{
    // The width is checked first, since a wallet set up correctly is of no use while the field
    // cannot hold the value.
    if (blockchainFieldWidth(archive) >= kBlockchainFieldWidth) {
        if (WalletAccessConfigured(conf))
            return true;
        if (MessageDlgTitled(nullptr, SafeFormat(LoadResString(rsBcConfigure), {LoadResString(rsBcBlockchainWord)}),
                             LoadResString(rsBcConfigureNow), TMsgDlgType::mtConfirmation,
                             {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, kHelpContextConfigure,
                             TMsgDlgBtn::mbYes) != mrYes)
            return false;
        // Tests the effective values, configuration before file, so the wallet's file is touched
        // only when one of them is really lacking.
        if (GetRPCUser(conf).isEmpty() || GetRPCPassword(conf).isEmpty())
            return writeWalletAccess(conf);
        return WalletAccessConfigured(conf);
    }

    if (MessageDlgText(nullptr, SafeFormat(LoadResString(rsBcFieldTypeWrong), {kField}), TMsgDlgType::mtInformation,
                       {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk)
        return false;
    // The tasks are stopped before the connection is closed, since they must not run against
    // tables that are being rebuilt.
    archive.SetSysTaskThreadAllowExec(false);
    {
        // The tasks are allowed again on every path, after the query was opened again.
        const auto allowTasks = qScopeGuard([&archive] { archive.SetSysTaskThreadAllowExec(true); });
        TFDQuery& query = archive.QueryDoc();
        try {
            query.Close();
            archive.Connection().Close();
            archive.Connection().Open();
            RepairBlockchainField(archive);
        } catch (...) {
            // The repair's error is the one reported, not a failing reopen after it.
            try {
                // The grid needs its query again even after a failed repair. The inner handler
                // swallows only the error of this reopening; the throw after it passes on the
                // repair's own.
                query.Open();
            } catch (...) {
            }
            throw;
        }
        query.Open();
    }
    // Shown after the block has ended, so the tasks are already allowed again while the message
    // waits for the user.
    MessageDlgText(nullptr, LoadResString(rsBcReopenArchive), TMsgDlgType::mtInformation,
                   {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpContextReopen);
    return false;
}

}  // namespace zv
