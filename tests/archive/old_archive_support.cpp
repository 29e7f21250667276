/*
 * Builds an archive in the layout of an earlier schema version, for tests that convert it.
 * MakeOldArchive creates a current database, inserts a few documents and then takes away what
 * later versions added, before it adds the tables and values that just old archives have. Tables
 * with rows lose their columns through dropColumns, which keeps the data, while empty companion
 * tables are dropped and made anew by recreate. Rows go in while the tables are still complete,
 * SQLite's triggers go before the columns they name, and the version number is written at the end.
 */
#include "tests/archive/old_archive_support.h"

#include <gtest/gtest.h>

#include "archive/archive_schema.h"
#include "database/column_types.h"
#include "database/dataaccess/fd_connection.h"
#include "database/letter_codes.h"

namespace zv::test {

namespace {

// The items of a column list, split at the commas outside parentheses.
QStringList topLevelItems(const QString& list)
{
    // Depth counts the open parentheses, so just a comma at depth 0 ends an item. "a
    // DECIMAL(10,2), b INT, PRIMARY KEY (a,b)" gives three items. Parentheses and commas in quoted
    // text count like the others, so the list must not contain such defaults.
    QStringList items;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i] == u'(')
            ++depth;
        else if (list[i] == u')')
            --depth;
        else if (list[i] == u',' && depth == 0) {
            items << list.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    // No comma follows the last item, so it is added after the loop.
    items << list.mid(start).trimmed();
    return items;
}

QString columnNameOf(const QString& item)
{
    // Cuts at the first blank, then at the first parenthesis, and removes the quotes. A column
    // "DocID" INTEGER gives docid, and UNIQUE(a, b) gives unique, although no blank follows the
    // word.
    return item.section(u' ', 0, 0).section(u'(', 0, 0).remove(u'"').remove(u'`').toLower();
}

bool isConstraint(const QString& item)
{
    // A table constraint is recognised by its first word. Quotes are already gone by then, so a
    // column must not bear one of these names.
    for (const char* word : {"primary", "constraint", "unique", "check", "foreign"}) {
        if (columnNameOf(item) == QLatin1String(word))
            return true;
    }
    return false;
}

// A CREATE TABLE text without the named columns and, when asked, without its primary key;
// `columns` gets the names of the columns kept.
QString withoutColumns(const QString& createSql, const QStringList& drop, bool dropKey, QStringList* columns = nullptr)
{
    // The column list lies between the first opening and the last closing parenthesis. Text after
    // it, such as a table option, is kept as long as it has no parentheses. Dropping b from
    // "CREATE TABLE t (a INT, b INT, PRIMARY KEY (a))" gives "CREATE TABLE t (a INT,PRIMARY KEY
    // (a))".
    const qsizetype open = createSql.indexOf(u'(');
    const qsizetype close = createSql.lastIndexOf(u')');
    QStringList kept;
    for (const QString& item : topLevelItems(createSql.mid(open + 1, close - open - 1))) {
        if (isConstraint(item)) {
            // Just a key that is an item of its own is dropped, with or without a constraint name.
            // A key declared within a column's definition stays with that column.
            if (!(dropKey && item.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive)))
                kept << item;
            continue;
        }
        if (drop.contains(columnNameOf(item)))
            continue;
        kept << item;
        // Constraints are not reported, so the names can serve directly as the column list of an
        // INSERT.
        if (columns)
            *columns << columnNameOf(item);
    }
    return createSql.left(open + 1) + kept.join(u',') + createSql.mid(close);
}

// Holds the connection by reference and the driver by value; the connection must outlive the
// writer.
class OldLayoutWriter {
public:
    OldLayoutWriter(TFDConnection& connection, TDBDriver driver) : c(connection), m_driver(driver) {}

    // Drops columns of a table with rows: SQLite rebuilds the table from its own CREATE text.
    void dropColumns(const QString& table, const QStringList& columns)
    {
        // Newer versions have nothing to drop from some tables. Without this return SQLite would
        // rebuild them for nothing.
        if (columns.isEmpty())
            return;
        if (m_driver != dbdSQLite) {
            for (const QString& column : columns)
                c.ExecSQL(SqlAlterTableDrop(table, column, m_driver));
            return;
        }
        const QString createSql =
            c.ExecSQLScalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=:parName"),
                            {table})
                .toString();
        QStringList kept;
        const QString rebuilt = withoutColumns(createSql, columns, false, &kept);
        const QString temporary = QStringLiteral("oldlayout");
        // Both texts are equal up to the first parenthesis, so the position found in the original
        // is valid in the rebuilt one. Just that one occurrence is replaced, because the table's
        // name may appear again further on, for instance within a column name.
        c.ExecSQL(QString(rebuilt).replace(createSql.indexOf(table), table.size(), temporary));
        // The columns are named on both sides, so the rows do not depend on column order. The old
        // table goes after the copy, and SQLite drops its indexes and triggers with it; they are
        // not made again here.
        c.ExecSQL(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(temporary, kept.join(u','), table));
        c.ExecSQL(QStringLiteral("DROP TABLE ") + table);
        c.ExecSQL(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(temporary, table));
    }
    // Makes an empty companion table anew without the columns (and without its key).
    void recreate(TArchiveCompanionTable table, const QStringList& columns, bool dropKey)
    {
        // Rows are not carried over, so this suits just tables that are still empty.
        c.ExecSQL(QStringLiteral("DROP TABLE ") + CompanionTableName(table));
        c.ExecSQL(withoutColumns(CompanionTableSql(table, m_driver, false), columns, dropKey));
    }
    void addColumn(const QString& table, const char* column, TFieldType type, int size = 0)
    {
        c.ExecSQL(SqlAlterTableAdd(table, QLatin1String(column), SqlColumnType(type, size, m_driver)));
    }
    void createTable(const QString& table, const QStringList& definitions)
    {
        c.ExecSQL(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(u',')));
    }
    QString column(const char* name, TFieldType type, int size = 0)
    {
        return SqlColumnDefinition(QLatin1String(name), type, size, true, m_driver);
    }

    TFDConnection& c;

private:
    TDBDriver m_driver;
};

void insertDocuments(TFDConnection& c, bool docArch)
{
    // Names just columns that no layout drops. Documents 1 and 2 are those that the protocol and
    // task rows refer to later; 3 exists just when the archive has a docarch table.
    const QString insert =
        QStringLiteral("INSERT INTO %1 (docid, applname, name, doctype, createdate) VALUES (:parID, :parAppl, :parName, "
                       ":parType, :parDate)");
    const QString note = DocTypeToChar(dctNote);
    const QString file = DocTypeToChar(dctFile);
    c.ExecSQL(insert.arg(QStringLiteral("document")), {1, QStringLiteral("Notiz"), QStringLiteral("Aktennotiz"), note,
                                                      kOldCreateDate});
    c.ExecSQL(insert.arg(QStringLiteral("document")), {2, QStringLiteral("Word"), QStringLiteral("Brief"), file,
                                                      kOldCreateDate});
    if (docArch)
        c.ExecSQL(insert.arg(QStringLiteral("docarch")), {3, QStringLiteral("Word"), QStringLiteral("Vertrag"), file,
                                                         kOldCreateDate});
}

// The data of an old archive that its conversion rewrites.
void writeOldData(TFDConnection& c, int v)
{
    // Mixed-case names are put in place of the lower-case ones, as data that the conversion has to
    // rewrite.
    if (v <= 12) {
        c.ExecSQL(QStringLiteral("UPDATE docfld SET fieldname='ApplName' WHERE fieldname='applname'"));
        c.ExecSQL(QStringLiteral("UPDATE identno SET idname='DocID' WHERE idname='docid'"));
        c.ExecSQL(QStringLiteral("INSERT INTO itemlists (itmname, itmlist) VALUES ('Ablage', 'Rechnungen')"));
    }
    if (v <= 10)
        c.ExecSQL(QStringLiteral("UPDATE docfld SET caption='{resstr:rsdfcHashSum}' WHERE fieldname='lastremark'"));
    // Version 5 has no templatetype column. Two of the names have a prefix before a dot and two
    // have none, so the conversion meets both forms.
    if (v == 5) {
        c.ExecSQL(QStringLiteral("UPDATE docfld SET visible='F' WHERE fieldname='template'"));
        for (const char* name : {"SearchEx.Rechnungen", "ReplaceValues.Kunde", "Default", "Eigene"})
            c.ExecSQL(QStringLiteral("INSERT INTO fldtempl (templatename) VALUES (:parName)"), {QLatin1String(name)});
    }
}

}  // namespace

// The assertion for the creation is fatal but leaves just this function. A caller that must not go
// on with a half-made archive has to check for a fatal failure itself.
void MakeOldArchive(ArchivePlace& place, const OldArchiveLayout& layout)
{
    const int v = layout.version;
    const TDBDriver driver = place.driver();
    {
        // The creating archive object is destroyed at the end of this block, before a second one
        // connects to the same place.
        const auto created = place.archive();
        ASSERT_TRUE(created->CreateNewDatabase(nullptr));
    }
    const auto archive = place.archive();
    archive->Connect(true);
    OldLayoutWriter w(archive->Connection(), driver);
    TFDConnection& c = w.c;
    insertDocuments(c, layout.docArch);

    if (driver == dbdSQLite) {
        // Old archives had no full-text companions; their triggers would name dropped columns.
        for (const char* table : {"document", "docarch"}) {
            // This comes before docarch may be dropped: SQLite removes a table's triggers with the
            // table, and DROP TRIGGER would then fail on the missing name.
            for (const char* trigger : {"beforeupdate", "beforedelete", "afterupdate", "afterinsert"})
                c.ExecSQL(QStringLiteral("DROP TRIGGER %1_%2").arg(QLatin1String(table), QLatin1String(trigger)));
            c.ExecSQL(QStringLiteral("DROP TABLE %1fts").arg(QLatin1String(table)));
        }
    }
    if (!layout.docArch)
        c.ExecSQL(QStringLiteral("DROP TABLE docarch"));

    // The document-shaped tables: what each version's conversion adds goes.
    QStringList documentDrops;
    QStringList templateDrops;
    // A test v <= n takes away what the step after version n adds. For version 10 without options,
    // combincnt and filehashmd5 stay, while receiptdate, rtftext, storemode, contactguid and
    // blockchain go.
    if (v <= 7)
        documentDrops << QStringLiteral("combincnt");
    if (v <= 9)
        documentDrops << QStringLiteral("filehashmd5");
    // The layout options keep a column that the version number alone would remove, so the
    // conversion meets a column that is already there.
    if (v <= 10 && !layout.receiptDate)
        documentDrops << QStringLiteral("receiptdate");
    if (v <= 12 && !layout.rtfText)
        documentDrops << QStringLiteral("rtftext");
    if (v <= 12)
        documentDrops << QStringLiteral("storemode");
    if (v <= 14) {
        documentDrops << QStringLiteral("contactguid");
        if (!layout.blockchain)
            documentDrops << QStringLiteral("blockchain");
    }
    if (v <= 7)
        templateDrops << QStringLiteral("mcbeforeappend") << QStringLiteral("mcafterappend")
                      << QStringLiteral("mcbeforepost") << QStringLiteral("mcafterpost");
    if (v == 5)
        templateDrops << QStringLiteral("templatetype") << QStringLiteral("secvisible") << QStringLiteral("showdlg");
    w.dropColumns(QStringLiteral("document"), documentDrops);
    if (layout.docArch)
        w.dropColumns(QStringLiteral("docarch"), documentDrops);
    // The template table has the shape of a document plus columns of its own, so it loses both
    // lists.
    w.dropColumns(QStringLiteral("fldtempl"), documentDrops + templateDrops);
    // Up to version 11 the whole trash table is absent. From 12 on it exists and loses the same
    // columns as document.
    if (v <= 11)
        c.ExecSQL(QStringLiteral("DROP TABLE doctrash"));
    else
        w.dropColumns(QStringLiteral("doctrash"), documentDrops);

    // The field table.
    QStringList fieldDrops;
    if (v == 5) {
        fieldDrops << QStringLiteral("multiselect") << QStringLiteral("zecase") << QStringLiteral("valnew")
                   << QStringLiteral("valedit") << QStringLiteral("seceditable") << QStringLiteral("secvisible");
        // The two old columns are added before dropColumns runs. SQLite records them in the stored
        // CREATE text, which the rebuild reads, so they survive it.
        w.addColumn(QStringLiteral("docfld"), "dbedittabsh", ftSmallint);
        w.addColumn(QStringLiteral("docfld"), "accessrights", ftWideString, 40);
    }
    if (v <= 10)
        fieldDrops << QStringLiteral("uniqueval") << QStringLiteral("styleex") << QStringLiteral("comment");
    w.dropColumns(QStringLiteral("docfld"), fieldDrops);
    // docfld has a row for each document field. Rows for the columns just dropped must go too, or
    // the table would describe fields that the layout lacks.
    for (const QString& column : documentDrops)
        c.ExecSQL(QStringLiteral("DELETE FROM docfld WHERE fieldname=:parName"), {column});
    writeOldData(c, v);

    // The companion tables.
    QStringList versionDrops;
    if (v == 5)
        versionDrops << QStringLiteral("notes");
    if (v <= 6)
        versionDrops << QStringLiteral("cmdusage");
    if (v <= 10)
        versionDrops << QStringLiteral("filehashmd5");
    // Differs from the document tables: up to version 13 this column goes whatever the layout
    // option says, and the option counts just for version 14.
    if (v <= 13 || (v == 14 && !layout.blockchain))
        versionDrops << QStringLiteral("blockchain");
    // Version 14 with blockchain leaves the list empty, and the table stays as created. Version 12
    // loses blockchain but keeps its key, while up to 11 the key goes as well.
    if (!versionDrops.isEmpty() || v <= 11)
        w.recreate(TArchiveCompanionTable::DocVers, versionDrops, v <= 11);
    // Three states: absent up to version 12, without attrchange in 13, unchanged from 14 on.
    if (v <= 12)
        c.ExecSQL(QStringLiteral("DROP TABLE docaudit"));
    else if (v == 13)
        w.recreate(TArchiveCompanionTable::DocAudit, {QStringLiteral("attrchange")}, false);
    // Absent up to version 6, without lockedby in 7 and 8, unchanged afterwards.
    if (v <= 6)
        c.ExecSQL(QStringLiteral("DROP TABLE tmpsystask"));
    else if (v <= 8)
        w.recreate(TArchiveCompanionTable::SysTask, {QStringLiteral("lockedby")}, false);
    if (v <= 7)
        c.ExecSQL(QStringLiteral("DROP TABLE doccombin"));
    if (v <= 14)
        c.ExecSQL(QStringLiteral("DROP TABLE history"));
    c.ExecSQL(QStringLiteral("DROP TABLE itemrecognition"));
    // This table has rows, among them the version number updated at the end, so it needs
    // dropColumns; recreate would lose them.
    if (v <= 8)
        w.dropColumns(QStringLiteral("dboption"), {QStringLiteral("optvalueex")});

    // The old tables.
    if (v <= 14) {
        // The table grows with the version: four columns up to 6, six in 7 and 8, seven from 9 and
        // nine from 12 on. The text widens from 200 to 254 characters and the user name from 30 to
        // 60 after version 6.
        QStringList protocol{w.column("docid", ftInteger), w.column("protocol", ftWideString, v <= 6 ? 200 : 254),
                             w.column("createdate", ftDateTime),
                             w.column("username", ftWideString, v <= 6 ? 30 : 60)};
        if (v >= 7)
            protocol << w.column("prtcltype", ftSmallint) << w.column("groupguid", ftWideString, 38);
        if (v >= 9)
            protocol << w.column("ixavers", ftWideString, 20);
        if (v >= 12)
            protocol << w.column("filehashmd5", ftWideString, 32) << w.column("revision", ftWideString, 32);
        w.createTable(QStringLiteral("docprtcl"), protocol);
        // Names just the four columns that exist in each of these versions, so one statement
        // serves them all.
        const QString insert = QStringLiteral("INSERT INTO docprtcl (docid, protocol, createdate, username) "
                                              "VALUES (:parID, :parText, :parDate, :parUser)");
        c.ExecSQL(insert, {1, QStringLiteral("Neu angelegt"), kOldCreateDate, QStringLiteral("meier")});
        c.ExecSQL(insert, {2, QStringLiteral("Datei geändert"), kOldCreateDate.addDays(1), QStringLiteral("huber")});

        w.createTable(QStringLiteral("todo"),
                      {w.column("state", ftSmallint), w.column("docid", ftInteger), w.column("period", ftWideString, 30),
                       w.column("todotype", ftWideString, 30), w.column("priority", ftWideString, 30),
                       w.column("todoname", ftWideString, 80), w.column("notes", ftWideString, 250),
                       w.column("username", ftWideString, 60), w.column("tododate", ftDateTime),
                       w.column("hintdate", ftDateTime), w.column("hintpopup", ftWideString, 1)});
        // One task for each state, both on document 2. The notes column is not named, so it stays
        // NULL.
        for (int state : {0, 1})
            c.ExecSQL(QStringLiteral("INSERT INTO todo (state, docid, period, todotype, priority, todoname, username, "
                                     "tododate, hintdate, hintpopup) VALUES (:parState, 2, '30', 'Anruf', '', "
                                     ":parName, 'meier', :parStart, :parHint, 'T')"),
                      {state, QStringLiteral("Rückruf %1").arg(state), kOldCreateDate, kOldCreateDate});
    }
    if (v <= 6)
        w.createTable(QStringLiteral("INDEXER"), {w.column("word", ftWideString, 30)});
    // A negative count means no table, 0 an empty one. A larger count gives rows from 1 up to it
    // with no blob data, and ids above 2 have no row in the document table.
    if (layout.noteDocuments >= 0) {
        w.createTable(QStringLiteral("docblobs"), {w.column("docid", ftInteger), w.column("blobdata", ftWideMemo, 20)});
        for (int i = 1; i <= layout.noteDocuments; ++i)
            c.ExecSQL(QStringLiteral("INSERT INTO docblobs (docid) VALUES (:parID)"), {i});
    }
    // The stored number is brought into line with the layout made above. The values are bound in
    // the order of the parameters in the text, the number before the option's name.
    c.ExecSQL(QStringLiteral("UPDATE dboption SET optvalue=:parValue WHERE optname=:parName"),
              {QString::number(v), QStringLiteral("DBVersion")});
    // The connection is closed so that a test can open the finished archive on its own.
    archive->Disconnect();
}

}  // namespace zv::test
