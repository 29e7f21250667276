// Preparing an archive on SQL Server for the server's own full-text search: the column
// "contenttext", the catalog FtiDocument and one full-text index per document table.

#include <memory>

#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/server_statements.h"
#include "archive/update_fti_thread.h"
#include "database/adaptable_database.h"
#include "database/application/appl_upgrade.h"
#include "database/db_engines.h"
#include "database/letter_codes.h"
#include "database/query_document.h"
#include "database/sql_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

// Turns on the server's full-text search in a fixed order: test the driver, database name and
// server component, ask the user, provide the text column, then create the catalog and the
// indexes. The tests and the first confirmation precede every change. ActivateMsSqlFulltextIndex
// runs the sequence, while the local functions build the dialog texts and read column and key
// names from the server for the index statements. Declining a question ends it with false, whereas
// an unmet requirement raises EZeError with one of the texts below.
ZV_RESTEXT(rsMsSqlFunctionRequires, "Diese Funktion erfordert %s");
ZV_RESTEXT(rsMsSqlDatabase, "Datenbank");
ZV_RESTEXT(rsMsSqlNotInstalled, "%s ist nicht installiert.");
ZV_RESTEXT(rsMsSqlActivateQuestion, "Möchten Sie die Volltextsuche des SQL-Servers aktivieren?");
ZV_RESTEXT(rsMsSqlCatalogNotice, "Der Volltext-Katalog wird auf dem SQL-Server eingerichtet. Alle Dokumententexte "
                                 "müssen erneut extrahiert und in der Datenbank indexiert werden.");
ZV_RESTEXT(rsMsSqlOnlineHelp, "Online-Hilfe");
ZV_RESTEXT(rsMsSqlLocalHelp, "Lokale Hilfe zur ");
ZV_RESTEXT(rsMsSqlHelpSetup, "Einrichtung");
ZV_RESTEXT(rsMsSqlAnd, " und ");
ZV_RESTEXT(rsMsSqlHelpSearch, "Suche");
ZV_RESTEXT(rsMsSqlWhitePaper, "White Paper ");
ZV_RESTEXT(rsMsSqlManualActivation, "Manuelle Aktivierung");
ZV_RESTEXT(rsMsSqlBlog, "Blog ");
ZV_RESTEXT(rsMsSqlUseFulltext, "SQL-Volltext nutzen");
ZV_RESTEXT(rsMsSqlActivate, "%s aktivieren");
ZV_RESTEXT(rsMsSqlFieldExists, "\"%s\" ist bereits vorhanden.");
ZV_RESTEXT(rsMsSqlContinueAnyway, "Möchten Sie trotzdem fortfahren?");
ZV_RESTEXT(rsMsSqlFieldNotAdded, "Das Datenbankfeld \"%s\" konnte dem Archiv nicht hinzugefügt werden.");
ZV_RESTEXT(rsMsSqlIsEmpty, "\"%s\" ist leer");

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kContentText = QStringLiteral("contenttext");
const QString kConstraintName = QStringLiteral("Constraint_Name");
constexpr int kHelpSetup = 4506;
constexpr int kHelpSearch = 4507;

// The name of a table's primary-key index on docid, for the database and the table given as
// parameters.
const QString kKeyIndexSql = QStringLiteral(
    "SELECT ccu.Constraint_Name FROM sys.indexes i "
    "INNER JOIN INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE ccu ON i.name = ccu.Constraint_Name "
    "WHERE i.is_primary_key = 1 AND ccu.Table_Catalog = :parDatabase AND ccu.Table_Name = :parTable "
    "AND ccu.Column_Name = 'docid'");

QString fullTextTitle()
{
    return QStringLiteral("SQL Server ") + LoadResString(rsFtiIndex);
}

// The expandable text of the German question: the help links, and the maker's web articles
// where the installation gives their addresses.
QString onlineHelpText()
{
    // The context number becomes the link target: 4506 gives a link to "helpcontext:4506" with the
    // caption as its visible text.
    const auto helpLink = [](int context, const ResText& caption) {
        return SafeFormat(QStringLiteral("<a href=\"helpcontext:%d\">%s</a>"), {context, LoadResString(caption)});
    };
    // With the texts above the line reads "Lokale Hilfe zur Einrichtung und Suche", where
    // "Einrichtung" and "Suche" are the links.
    QStringList lines{LoadResString(rsMsSqlLocalHelp) + helpLink(kHelpSetup, rsMsSqlHelpSetup) +
                      LoadResString(rsMsSqlAnd) + helpLink(kHelpSearch, rsMsSqlHelpSearch)};
    const TConfiguration* config = Configuration();
    // Without a configuration a default-constructed TMakerSettings takes its place, so the
    // addresses below can be read without a null test.
    const TMakerSettings maker = config ? static_cast<const TMakerSettings&>(*config) : TMakerSettings{};
    const auto webLine = [&lines](const ResText& lead, const QString& address, const ResText& caption) {
        // An empty address drops the whole line, lead included. The address is escaped because it
        // stands inside a quoted attribute, where a quotation mark would end it early.
        if (!address.isEmpty())
            lines << LoadResString(lead) +
                         SafeFormat(QStringLiteral("<a href=\"%s\">%s</a>"), {address.toHtmlEscaped(), LoadResString(caption)});
    };
    webLine(rsMsSqlWhitePaper, maker.MakerWhitePaperUrl, rsMsSqlManualActivation);
    webLine(rsMsSqlBlog, maker.MakerBlogUrl, rsMsSqlUseFulltext);
    return lines.join(kCrLf);
}

// Only mrYes counts as consent, so No and every other way of leaving the dialog refuse the
// activation. The dialog with the catalog notice and the expandable help appears only with German
// resources; other languages get one short question.
bool confirmActivation()
{
    const TMsgDlgButtons buttons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp};
    if (!TConfiguration::CurrUsingGermanResources())
        return MessageDlgText(nullptr, FormatQuestion(LoadResString(rsMsSqlActivate), {fullTextTitle()}),
                              TMsgDlgType::mtConfirmation, buttons, kHelpSetup, TMsgDlgBtn::mbNo) == mrYes;
    return MessageDlgFull(nullptr, fullTextTitle(),
                          LoadResString(rsMsSqlActivateQuestion) + kCrLf + LoadResString(rsMsSqlCatalogNotice),
                          onlineHelpText(), {}, TMsgDlgType::mtConfirmation, buttons, TMsgDlgBtn::mbNo, kHelpSetup,
                          LoadResString(rsMsSqlOnlineHelp)) == mrYes;
}

// A name the server gives goes into a statement as a name, whatever characters it holds.
QString serverName(const QString& name)
{
    if (IsValidSqlName(name))
        return name;
    // Inside square brackets SQL Server reads a doubled closing bracket as one character, so a]b
    // becomes [a]]b]. The copy is needed because replace changes the string it is called on.
    return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']';
}

bool hasColumn(const std::vector<TFDFieldDef>& columns, const QString& name)
{
    for (const TFDFieldDef& column : columns) {
        // Case is ignored, so a column called "ContentText" counts as "contenttext".
        if (column.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The full-text columns of a table, in column order, joined with commas.
QString fullTextColumns(IServerStatements& server, const QString& table)
{
    QStringList names;
    // Only the column definitions of this result are used. The condition docid=0 keeps the
    // statement from asking for the whole table.
    const std::vector<TFDFieldDef> columns =
        server.Columns(SafeFormat(QStringLiteral("SELECT %s FROM %s WHERE %s"), {"*", table, "docid=0"}));
    for (size_t i = 0; i < columns.size(); ++i) {
        const TFDFieldDef& column = columns[i];
        // IsFullTextField judges a TField, not a definition, so a temporary field is built from
        // each definition, with i as its position. Names are quoted one by one, before the commas
        // are added.
        if (IsFullTextField(TField(nullptr, int(i), column.Name, column.DataType, column.Size, fkData)))
            names << serverName(column.Name);
    }
    return names.join(u',');
}

// The name of the table's primary-key index on docid, as the index statement takes it.
QString keyIndexName(IServerStatements& server, const QString& databaseName, const QString& table)
{
    // Database and table are passed as parameter values, so they need no quoting here, unlike the
    // names placed directly in the index statement.
    const TServerRow row = server.FirstRow(kKeyIndexSql, {{QStringLiteral("parDatabase"), databaseName},
                                                          {QStringLiteral("parTable"), table}});
    // Searches from the last column to the first and ends at -1 when none matches. The bound is
    // tested before the element is read, so a row without columns goes straight to the exception.
    qsizetype column = row.columns.size() - 1;
    while (column >= 0 && row.columns[column].compare(kConstraintName, Qt::CaseInsensitive) != 0)
        --column;
    if (column < 0)
        throw EZeError(QStringLiteral("SELECT ccu.Constraint_Name ...") + kCrLf +
                       SafeFormat(LoadResString(rsDbFieldNotFound), {kConstraintName}));
    // The column can be there without a usable value. An empty name must stop here because KEY
    // INDEX needs the name of an index.
    const QString name = row.values.value(column).toString();
    if (name.isEmpty())
        throw EZeError(SafeFormat(LoadResString(rsMsSqlIsEmpty), {kConstraintName}));
    return serverName(name);
}

}  // namespace

// Returns true once all statements have run and false when the user backs out. With
// inExistingArchive false nothing is asked: password, confirmation and the warning about an
// existing column are all skipped.
bool TArchiveDB::ActivateMsSqlFulltextIndex(bool inExistingArchive)
{
    const std::unique_ptr<IServerStatements> server = CreateServerStatements(Connection(), DBDriver());
    if (server->Driver() != dbdMSSQL)
        throw EZeError(SafeFormat(LoadResString(rsMsSqlFunctionRequires), {FriendlyDriverName(dbdMSSQL, false)}));
    // The name is needed later, when keyIndexName filters by Table_Catalog. An empty one is
    // rejected here, before anything has been changed.
    const QString databaseName = QFileInfo(Connection().Params().Value(QStringLiteral("Database"))).completeBaseName();
    if (databaseName.isEmpty())
        throw EZeError(SafeFormat(LoadResString(rsNotDetermined), {LoadResString(rsMsSqlDatabase)}));
    // The server answers 1 when the component is installed. A NULL answer becomes 0 through toInt
    // and counts as not installed.
    if (server->Scalar(QStringLiteral("SELECT fulltextserviceproperty('IsFulltextInstalled')")).toInt() != 1)
        throw EZeError(SafeFormat(LoadResString(rsMsSqlNotInstalled), {QStringLiteral("SQL Server Fulltext Component")}));

    if (inExistingArchive) {
        // Leaving the login question returns false quietly, while a failed password check raises
        // an exception. Both happen before the activation itself is offered.
        if (AdminPasswordRequired()) {
            if (!AskAdminLogin())
                return false;
            if (!AskAdminPassword(QString(), false))
                throw EZeError(LoadResString(rsAdminAccessDenied));
        }
        if (!confirmActivation())
            return false;
    }

    // An existing column must not be added a second time. It can be there from an earlier
    // activation, for instance one that stopped after this step.
    if (hasColumn(server->Columns(SafeFormat(QStringLiteral("SELECT * FROM %s WHERE %s=0"), {"document", "docid"})),
                  kContentText)) {
        // In an existing archive the user decides whether to go on with the column as it is;
        // otherwise it is used without a question.
        if (inExistingArchive &&
            MessageDlgText(nullptr,
                           SafeFormat(LoadResString(rsMsSqlFieldExists), {kContentText}) + u' ' +
                               LoadResString(rsMsSqlContinueAnyway),
                           TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                           kHelpSetup, TMsgDlgBtn::mbNo) != mrYes)
            return false;
    } else {
        // The column has to exist before fullTextColumns reads the tables below, since the index
        // statements list just what is found there.
        if (!AddDocumentField(kContentText, QStringLiteral("{resstr:rsdfcContentText}"), ftWideMemo, 0, dbesMemo,
                              QStringLiteral("(Nobody)"), QStringLiteral("(Nobody)"), false))
            throw EZeError(SafeFormat(LoadResString(rsMsSqlFieldNotAdded), {kContentText}));
        // A query that has not read its columns yet finds the new one when the archive opens.
        const QString allFieldNames = m_queryDoc->AllFieldNames();
        // The query's list of all columns is extended by hand, for example from "docid,title" to
        // "docid,title,contenttext". The selected columns are passed back unchanged, so the new
        // one is known to the query without being added to its selection.
        if (!allFieldNames.isEmpty())
            m_queryDoc->SetDocTableColumns(true, allFieldNames + u',' + kContentText, m_queryDoc->SelectFieldNames());
    }

    // The catalog comes first because every index statement below names it. SQL Server rejects
    // this statement and CREATE FULLTEXT INDEX inside a user transaction, so keep them out of one.
    server->Execute(QStringLiteral("CREATE FULLTEXT CATALOG FtiDocument"));
    // SQL Server allows one full-text index per table, and each table has its own columns and its
    // own primary-key index, so both are read anew in every pass.
    for (const char* table : {"document", "docarch", "doctrash"}) {
        const QString tableName = QString::fromLatin1(table);
        const QString columns = fullTextColumns(*server, tableName);
        const QString keyIndex = keyIndexName(*server, databaseName, tableName);
        // With the column contenttext and a key index PK_document the first pass sends: CREATE
        // FULLTEXT INDEX ON document (contenttext) KEY INDEX PK_document ON FtiDocument WITH
        // CHANGE_TRACKING AUTO. The last option makes the server carry later changes of the rows
        // into the index by itself.
        server->Execute(QStringLiteral("CREATE FULLTEXT INDEX ON ") + tableName + QStringLiteral(" (") + columns +
                        QStringLiteral(") ") + QStringLiteral("KEY INDEX ") + keyIndex +
                        QStringLiteral(" ON FtiDocument ") + QStringLiteral("WITH CHANGE_TRACKING AUTO"));
    }
    return true;
}

}  // namespace zv
