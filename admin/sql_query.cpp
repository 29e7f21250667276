#include "admin/sql_query.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include "admin/install_points.h"
#include "admin/table_info.h"
#include "admin/form_db_table_info.h"
#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "database/application/appl_database.h"
#include "database/dmodul.h"
#include "database/sql_clauses.h"
#include "database/sql_scanner.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/files/file_contents.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// The statement is read as each engine reads it, so that no engine's quoting hides a word
// another engine would run.
constexpr std::array<TSqlDialect, 3> kDialects{TSqlDialect::Standard, TSqlDialect::MySQL, TSqlDialect::Firebird};

struct TKeywordFlags {
    bool destructive = false;
    bool changing = false;
};

TKeywordFlags scanKeywords(const QString& statement)
{
    TKeywordFlags flags;
    for (const TSqlDialect dialect : kDialects) {
        std::vector<TSqlToken> tokens;
        TSqlScanner scanner(statement, dialect);
        for (TSqlToken t = scanner.Next(); t.kind != TSqlTokenKind::End; t = scanner.Next())
            tokens.push_back(t);
        for (size_t i = 0; i < tokens.size(); ++i) {
            const TSqlToken& t = tokens[i];
            const auto is = [&t](QLatin1String word) { return t.text.compare(word, Qt::CaseInsensitive) == 0; };
            // REPLACE deletes the row it replaces (REPLACE INTO, INSERT OR REPLACE, CREATE OR
            // REPLACE); only the function of that name has its arguments in brackets after it.
            size_t next = i + 1;
            while (next < tokens.size() && tokens[next].kind == TSqlTokenKind::Comment)
                ++next;
            const bool replaces =
                is(QLatin1String("REPLACE")) && (next == tokens.size() || tokens[next].depth <= t.depth);
            flags.destructive = flags.destructive || is(QLatin1String("DELETE")) || is(QLatin1String("DROP")) ||
                                is(QLatin1String("TRUNCATE")) || is(QLatin1String("ALTER")) || replaces;
            flags.changing = flags.changing || is(QLatin1String("UPDATE"));
        }
    }
    return flags;
}

bool isCreateIndex(const QString& statement)
{
    TSqlScanner scanner(statement);
    const TSqlToken first = scanner.Next();
    if (first.text.compare(QLatin1String("CREATE"), Qt::CaseInsensitive) != 0)
        return false;
    return scanner.Next().text.compare(QLatin1String("INDEX"), Qt::CaseInsensitive) == 0;
}

QString firstLine(const QString& text)
{
    const qsizetype end = text.indexOf(u'\n');
    QString line = end < 0 ? text : text.left(end);
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

QString afterFirstLine(const QString& text)
{
    const qsizetype end = text.indexOf(u'\n');
    return end < 0 ? QString() : text.mid(end + 1);
}

// Whether the statement is one that delivers a result set, read by its verb.
bool deliversRows(const QString& statement, const TFDConnection& connection)
{
    TSqlDialect dialect = TSqlDialect::Standard;
    if (connection.Engine() == TFDEngine::MySQL)
        dialect = TSqlDialect::MySQL;
    else if (connection.Engine() == TFDEngine::Firebird)
        dialect = TSqlDialect::Firebird;
    static const QStringList kRowVerbs{QStringLiteral("SELECT"), QStringLiteral("VALUES"), QStringLiteral("SHOW"),
                                       QStringLiteral("EXPLAIN"), QStringLiteral("DESCRIBE"), QStringLiteral("DESC"),
                                       QStringLiteral("PRAGMA")};
    return kRowVerbs.contains(ReadSqlStatementKind(statement, dialect).verb);
}

[[noreturn]] void noDatabase()
{
    throw EZeError(LoadResString(rsSqlQueryNoDatabase));
}

}  // namespace

QString SqlReferenceUrl()
{
    const QString iniName = ConfigurationOrDefaults().CurrAdminIniFileName;
    const QString fallback = QString::fromUtf16(kSqlReferenceDefaultUrl);
    if (iniName.isEmpty() || !QFile::exists(iniName))
        return fallback;
    const QString url = TMemIniFile(iniName).ReadString(QStringLiteral("SQL"), QStringLiteral("ReferenceURL"), {});
    return url.isEmpty() ? fallback : url;
}

// ---------------------------------------------------------------- vetting

bool CheckSqlStatement(const QString& statement, TDatabaseCategory category, bool freeTables)
{
    if (category == dbcatDocument) {
        // An index names its table after ON, where the rule of the view's table does not look;
        // the rules against a further statement and for the protected table apply all the same.
        const bool createIndex = isCreateIndex(statement);
        CheckSqlTableAccess(statement, freeTables || createIndex ? QString() : AdminCurrTableviewTablename(),
                            AdminCurrTableviewCaption(), QStringLiteral("docarch"), freeTables || createIndex);
    }

    const TKeywordFlags flags = scanKeywords(statement);
    if (!flags.destructive && !flags.changing)
        return true;
    if (AdminPasswordRequired()) {
        MessageDlgTitled(nullptr, LoadResString(rsSqlQueryDenied), LoadResString(rsSqlQueryAdminOnly),
                         TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                         kSqlQueryDeniedHelpContext);
        return false;
    }
    const QString warning = LoadResString(rsSqlQueryWarning1) + u'\n' + LoadResString(rsSqlQueryWarning2) + u' ' +
                            LoadResString(rsSqlQueryContinue);
    if (MessageDlgText(nullptr, warning, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                       TMsgDlgBtn::mbNo) != mrYes)
        return false;
    if (!flags.destructive)
        return true;
    const QString yes = LoadResString(rsSqlQueryYesWord);
    QString answer = LoadResString(rsSqlQueryNoWord);
    InputQuery(LoadResString(rsSqlQueryConfirmTitle), SafeFormat(LoadResString(rsSqlQueryConfirmPrompt), {yes}),
               answer);
    return answer.compare(yes, Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------- texts and files

QStringList SqlQueryStartLines(TDatabaseCategory category, const QString& documentTable, const QString& currSql)
{
    QStringList lines;
    switch (category) {
    case dbcatDocument:
        lines << QStringLiteral("SELECT * FROM ") + documentTable;
        break;
    case dbcatContact:
        lines << QStringLiteral("SELECT * FROM contact");
        break;
    case dbcatNone:
    case dbcatAppl:
        throw EZeError(QStringLiteral("TFormSqlQuery.ShowForm: invalid DatabaseCategory"));
    }
    if (!currSql.isEmpty())
        lines << currSql;
    return lines;
}

QString WithoutLeadingBlankLines(const QString& text)
{
    QString rest = text;
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf(u'\n');
        const QString line = end < 0 ? rest : rest.left(end);
        if (!line.trimmed().isEmpty())
            break;
        rest = end < 0 ? QString() : rest.mid(end + 1);
    }
    return rest;
}

QString SqlQueryFolder(const QString& commonFilesPath)
{
    const QString common = WithTrailingSlash(commonFilesPath);
    const QDir dir(common);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.compare(QLatin1String("sql"), Qt::CaseInsensitive) == 0)
            return common + name + u'/';
    return common;
}

TSqlQueryFile ReadSqlQueryFile(const QString& fileName)
{
    QByteArray bytes;
    if (!ReadFileToAnsiString(fileName, bytes))
        throw EZeError(SafeFormat(LoadResString(rsSqlQueryReadFailed), {fileName}));
    TSqlQueryFile file;
    file.text = DecodeTextFile(bytes, &file.encoding);
    return file;
}

void WriteSqlQueryFile(const QString& fileName, const QString& text, TTextEncoding encoding)
{
    // Windows-1252 cannot hold every character: such a text goes as UTF-8 rather than losing any.
    if (encoding == TTextEncoding::Ansi && DecodeText(EncodeText(text, encoding), encoding) != text)
        encoding = TTextEncoding::Utf8;
    WriteAnsiStringToFile(ByteOrderMark(encoding) + EncodeText(text, encoding), fileName, true);
}

// ---------------------------------------------------------------- running

TSqlQueryDatabases ModuleSqlQueryDatabases()
{
    TSqlQueryDatabases db;
    if (TDModul* module = DModul()) {
        db.archive = dynamic_cast<TArchiveDB*>(module->DocArchive());
        db.contactDB = dynamic_cast<TContactDB*>(module->ContactDB());
        db.applDB = &module->ApplDatabase();
    }
    return db;
}

TSqlQueryRunner::TSqlQueryRunner(TSqlQueryDatabases databases) : m_db(databases)
{
    FFileName = LoadResString(rsSqlQueryUnnamed);
}

QString TSqlQueryRunner::DocumentTable() const
{
    return m_db.archive ? m_db.archive->DocTableName() : QString();
}

bool TSqlQueryRunner::vetted(QString& text, bool freeTables, const std::function<void(QString&)>& expand) const
{
    const QString marker = QString::fromUtf16(kSqlVettingSkipMarker);
    const bool skip = AdminActive && text.startsWith(marker);
    if (skip)
        text = text.mid(marker.size());
    if (expand)
        expand(text);
    return skip || CheckSqlStatement(text, FDatabaseCategory, freeTables);
}

bool TSqlQueryRunner::ExecuteSQL(const QString& statement)
{
    QString text = WithoutLeadingBlankLines(statement);
    if (text.trimmed().isEmpty())
        return false;
    // The archive's search expands the macros in braces; the vetting judges the text they give,
    // and that text runs as it was judged.
    TArchiveDB* const archive = FDatabaseCategory == dbcatDocument ? m_db.archive : nullptr;
    const auto expandMacros = [archive](QString& sql) {
        QString expanded;
        if (archive && sql.contains(u'{') && archive->ExpandFieldMacros(sql, expanded))
            sql = expanded;
    };
    if (!vetted(text, false, expandMacros))
        return false;
    AdminRepaintMainWindow();
    switch (FDatabaseCategory) {
    case dbcatDocument: {
        if (!m_db.archive)
            noDatabase();
        TGetValueExNotifyEvent expander = std::exchange(m_db.archive->OnConvertCmdStr, nullptr);
        const auto restore = qScopeGuard([&] { m_db.archive->OnConvertCmdStr = std::move(expander); });
        // A failed search was shown and the last one reopened: no result to name.
        if (!m_db.archive->ExecuteQueryDoc(text, semAuto))
            return false;
        break;
    }
    case dbcatContact:
        if (!m_db.contactDB)
            noDatabase();
        m_db.contactDB->ExecuteQueryContact(text);
        break;
    case dbcatNone:
    case dbcatAppl:
        throw EZeError(QStringLiteral("TFormSqlQuery.ExecuteSQL: invalid DatabaseCategory"));
    }
    AdminSetSearchInfoDoc(SafeFormat(LoadResString(rsSqlQueryResultInfo), {FFileName}));
    return true;
}

bool TSqlQueryRunner::ExecuteTempQuery(const QString& statement, QWidget* parent, const QString& caption)
{
    if (statement.trimmed().isEmpty())
        return false;
    const QString line = firstLine(statement);
    if (line == QString::fromUtf16(kSqlExecInArchiveMarker)) {
        if (MessageDlgText(parent, LoadResString(rsSqlQueryExecInArchive), TMsgDlgType::mtWarning,
                           {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbNo) != mrYes)
            return false;
        const QString rest = afterFirstLine(statement);
        // The rest runs on the archive, whatever the window's database: it is vetted as a
        // statement of the archive.
        if (!CheckSqlStatement(rest, dbcatDocument, true))
            return false;
        if (!m_db.archive)
            noDatabase();
        m_db.archive->Connection().ExecSQL(rest);
        return true;
    }

    TCustomZeDatabase* database = nullptr;
    if (line == QString::fromUtf16(kSqlUseApplDBMarker))
        database = m_db.applDB;
    else if (FDatabaseCategory == dbcatDocument)
        database = m_db.archive;
    else if (FDatabaseCategory == dbcatContact)
        database = m_db.contactDB;
    else
        return false;
    if (!database)
        noDatabase();
    std::unique_ptr<TFDQuery> query = database->CreateFDQuery();
    QString text = statement;
    if (!vetted(text, true))
        return false;
    const auto closeQuery = qScopeGuard([&query] { query->Close(); });
    if (deliversRows(text, database->Connection())) {
        query->Open(text);
    } else {
        query->SetSQL(text);
        query->ExecSQL();
    }
    if (query->Active() && query->FieldCount() > 0)
        ShowDataSetInfo(*query, caption, parent, true);
    else
        MessageDlgText(parent, LoadResString(rsSqlQueryDone), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return true;
}

bool TSqlQueryRunner::ExecuteApplDB(const QString& statement)
{
    if (!AdminActive)
        return false;
    const QString text = WithoutLeadingBlankLines(statement);
    if (text.trimmed().isEmpty())
        return false;
    if (!CheckSqlStatement(text, dbcatAppl, false))
        return false;
    if (!m_db.applDB)
        noDatabase();
    m_db.applDB->Connection().ExecSQL(text);
    MessageDlgText(nullptr, LoadResString(rsSqlQueryRestart), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return true;
}

QString TSqlQueryRunner::ActiveQuerySql() const
{
    switch (FDatabaseCategory) {
    case dbcatDocument:
        return m_db.archive ? m_db.archive->QueryDoc().SQL() : QString();
    case dbcatContact:
        return m_db.contactDB ? m_db.contactDB->QueryContact().SQL() : QString();
    case dbcatNone:
    case dbcatAppl:
        return {};
    }
    return {};
}

bool QuerySaveChanges(QWidget* owner, bool modified, const QString& text, const std::function<void()>& save)
{
    if (!modified || text.trimmed().isEmpty())
        return true;
    const int answer = ShowTaskMessageDlg(
        owner, LoadResString(rsSqlQuerySaveTitle), LoadResString(rsSqlQuerySaveText), {}, {},
        TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel},
        {LoadResString(rsSqlQuerySaveBtn), LoadResString(rsSqlQueryDontSaveBtn), LoadResString(rsSqlQueryCancelBtn)},
        TMsgDlgBtn::mbYes, 0);
    if (answer == mrYes) {
        save();
        return true;
    }
    return answer == mrNo;
}

}  // namespace zv
