// The archive's own settings: the rows of "dboption" that override the installation's document
// and archived-file settings, its protected actions and its access definitions, loaded into the
// configuration and the file-security object and saved back.

#include "archive/archive_db.h"
#include "database/application/appl_upgrade.h"
#include "database/dataaccess/fd_connection.h"
#include "database/sql_helpers.h"
#include "foundation/files/file_security.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

// Loading and saving mirror each other over one name/value table, so an option name used on one
// side must match the other. Single settings go through ReadOption and WriteOption under fixed
// names, while the two lists take one row per entry and are found again by their name prefix.
// Loading fills the objects that Configuration() and FileSecurity() return, and skips one that is
// null. Saving gathers the rows in memory, checks them, then replaces the list rows and writes
// everything under one commit. Both directions throw EZeError when the archive is not connected.
ZV_RESTEXT(rsArchiveSpecificSetting, "Archivspezifische Einstellung");

namespace {

const QString kOptionTable = QStringLiteral("dboption");
const QString kOptName = QStringLiteral("optname");
const QString kOptValue = QStringLiteral("optvalue");
// The switches "AS-Opt" and "FS-Opt" have a hyphen where the list rows have a dot, so the pattern
// "AS.%" neither reads nor deletes them.
const QString kActionPrefix = QStringLiteral("AS.");
const QString kAccessPrefix = QStringLiteral("FS.");

// Switches are stored as "T" and "F"; anything but "T" (lower case included) is off.
bool isTrue(const QString& value) { return value == u"T"; }
QString boolText(bool value) { return value ? QStringLiteral("T") : QStringLiteral("F"); }

// Empty, non-numeric and out-of-range text all give ifoNone, so the cast never yields a value
// outside ifoCopy to ifoNone. The ordinal itself is what is stored, so reordering the enumeration
// would change the meaning of existing rows.
TImpFileOperation fileOperationOf(const QString& value)
{
    bool ok = false;
    const int ordinal = value.toInt(&ok);
    return ok && ordinal >= ifoCopy && ordinal <= ifoNone ? TImpFileOperation(ordinal) : ifoNone;
}

// The option rows whose names start with the prefix, as "name=value" lines without the prefix.
QStringList prefixedRows(TFDQuery& query, TDBDriver driver, const QString& prefix)
{
    // The caller also passes this query to ReadOption, so a result or parameters left from there
    // are dropped first.
    query.Close();
    query.Params().Clear();
    query.SetSQL(QStringLiteral("SELECT * FROM %1 WHERE %2 LIKE %3")
                     .arg(kOptionTable, kOptName, QuotedSqlStr(prefix + u'%', driver)));
    query.Open();
    QStringList lines;
    // The prefix is cut by length and the value is appended as it stands: a row "AS.X" with value
    // "a=b" becomes "X=a=b".
    for (; !query.Eof(); query.Next())
        lines.append(query.FieldByName(kOptName).AsString().mid(prefix.size()) + u'=' +
                     query.FieldByName(kOptValue).AsString());
    query.Close();
    return lines;
}

void deletePrefixedRows(TFDConnection& connection, const QString& prefix)
{
    connection.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE %2 LIKE :parStr").arg(kOptionTable, kOptName),
                       {QVariant(prefix + u'%')});
}

}  // namespace

// Answers from the loaded objects, not from the table. One switch that is on is enough; stored
// values whose switch is off do not count.
bool TArchiveDB::HasArchiveSpecificCfg() const
{
    const TConfiguration* config = Configuration();
    const TFileSecurity* security = FileSecurity();
    return (config && (config->ArchiveOpt_Document || config->ArchiveOpt_DocArch || config->ArchiveOpt_ProtectedActions)) ||
           (security && security->UseArchiveOpt());
}

// Open() reaches this through ApplySharedSettings, and Close() resets what it set. It overwrites
// the archive values in memory, so changes not yet saved are lost.
void TArchiveDB::LoadArchiveSpecificCfg()
{
    if (!GetConnected())
        throw EZeError(SafeFormat(LoadResString(rsNotDetermined), {LoadResString(rsArchiveSpecificSetting)}) + u' ' +
                       LoadResString(rsDatabaseNotConnected));
    TConfiguration* config = Configuration();
    TFileSecurity* security = FileSecurity();
    const auto query = CreateFDQuery();
    const auto read = [&](const QString& name) { return ReadOption(name, query.get()); };
    if (config) {
        TConfiguration& c = *config;
        // The switch does not guard the reads below: the values are loaded even when it is off, so
        // a later save writes them back instead of blanks.
        c.ArchiveOpt_Document = isTrue(read(QStringLiteral("Doc-Opt")));
        c.archiveDocumentPath = WithTrailingSlash(read(QStringLiteral("Doc.DocFilePath")));
        c.archiveFileNameSyntax = read(QStringLiteral("Doc.FileNameSyntax"));
        c.archiveAllowEditFilename = isTrue(read(QStringLiteral("Doc.AllowEditFilename")));
        c.archiveDefaultForExistingFile = isTrue(read(QStringLiteral("Doc.DefForExistFile")));
        c.ArchiveOpt_DocArch = isTrue(read(QStringLiteral("DocArch-Opt")));
        c.archiveArchFilePath = WithTrailingSlash(read(QStringLiteral("DocArch.ArchFilePath")));
        c.archiveArchFileCompress = isTrue(read(QStringLiteral("DocArch.FileCompress")));
        c.archiveArchFileOperation = fileOperationOf(read(QStringLiteral("DocArch.FileOperation")));
        c.ArchiveOpt_ProtectedActions = isTrue(read(QStringLiteral("AS-Opt")));
        c.archiveProtectedActions = prefixedRows(*query, DBDriver(), kActionPrefix);
    }
    if (security) {
        security->SetUseArchiveOpt(isTrue(read(QStringLiteral("FS-Opt"))));
        const QStringList definitions = prefixedRows(*query, DBDriver(), kAccessPrefix);
        if (definitions.isEmpty())
            security->ClearAccessLists(false, true);
        else
            security->LoadFromStrings_Archive(definitions);
    }
}

void TArchiveDB::SaveArchiveSpecificCfg()
{
    SaveArchiveSpecificCfg(Configuration(), FileSecurity());
}

// A null argument leaves that half of the settings untouched in the table: its rows are neither
// deleted nor written.
void TArchiveDB::SaveArchiveSpecificCfg(const TConfiguration* config, TFileSecurity* security)
{
    if (!GetConnected())
        throw EZeError(SafeFormat(LoadResString(rsArchiveCannotBeSaved), {LoadResString(rsArchiveSpecificSetting)}) +
                       u' ' + LoadResString(rsDatabaseNotConnected));
    OwnTransaction transaction(Connection(), QStringLiteral("TArchiveDB.SaveArchiveSpecificCfg"));
    // Every row is collected and checked first: a value the column cannot hold would be cut (an
    // access definition cut short changes rights), so nothing is written then.
    QList<std::pair<QString, QString>> rows;
    // This only queues a row; the table is changed further down.
    const auto write = [&](const QString& name, const QString& value) { rows.append({name, value}); };
    if (config) {
        const TConfiguration& c = *config;
        write(QStringLiteral("Doc-Opt"), boolText(c.ArchiveOpt_Document));
        write(QStringLiteral("Doc.DocFilePath"), c.archiveDocumentPath);
        write(QStringLiteral("Doc.FileNameSyntax"), c.archiveFileNameSyntax);
        write(QStringLiteral("Doc.AllowEditFilename"), boolText(c.archiveAllowEditFilename));
        write(QStringLiteral("Doc.DefForExistFile"), boolText(c.archiveDefaultForExistingFile));
        write(QStringLiteral("DocArch-Opt"), boolText(c.ArchiveOpt_DocArch));
        write(QStringLiteral("DocArch.ArchFilePath"), c.archiveArchFilePath);
        write(QStringLiteral("DocArch.FileCompress"), boolText(c.archiveArchFileCompress));
        write(QStringLiteral("DocArch.FileOperation"), QString::number(int(c.archiveArchFileOperation)));
        write(QStringLiteral("AS-Opt"), boolText(c.ArchiveOpt_ProtectedActions));
        // Splitting at the first "=" reverses the joining done on load: "X=a=b" gives the name
        // "AS.X" and the value "a=b". A line without "=" gets an empty value.
        for (const QString& line : c.archiveProtectedActions)
            write(kActionPrefix + line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    if (security) {
        write(QStringLiteral("FS-Opt"), boolText(security->UseArchiveOpt()));
        for (const QString& line : security->SaveToStrings_Archive())
            write(kAccessPrefix + line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    for (const auto& [name, value] : rows) {
        // A value of exactly kOptionValueSize characters still passes; one more ends the save
        // before the first delete.
        if (value.size() > kOptionValueSize)
            throw EZeError(SafeFormat(LoadResString(rsArchiveCannotBeSaved), {u'"' + name + u'"'}) + u' ' +
                           SafeFormat(LoadResString(rsDbFieldMaxChars), {QStringLiteral("optvalue"), kOptionValueSize}));
    }
    // Writing alone would leave entries that were taken off the list: if A and B were stored and
    // only A remains, "AS.B" would return on the next load.
    if (config)
        deletePrefixedRows(Connection(), kActionPrefix);
    if (security)
        deletePrefixedRows(Connection(), kAccessPrefix);
    const auto query = CreateFDQuery();
    for (const auto& [name, value] : rows)
        WriteOption(name, value, query.get());
    transaction.Commit();
}

}  // namespace zv
