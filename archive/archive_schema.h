#pragma once

// The statements that make the tables of an archive: the four document-shaped tables, the
// archive's companion tables and, on SQLite, the full-text companion tables with their
// triggers; and the two tables of its own a contact database has. Each function gives the text
// for one engine and needs no connection; the database objects run them on their own.

#include <QString>
#include <QStringList>

#include "database/db_driver.h"

namespace zv {

class TDataSet;

// The number of characters of "doccombin.linkid", the link id of a combination.
inline constexpr int kCombinationLinkIDSize = 38;

// The tables an archive keeps beside its document tables.
enum class TArchiveCompanionTable { DocVers, DocAudit, FtiWord, FtiWid, SysTask, DocCombin, IdentNo, Layout };

// The table's name ("docvers", "docaudit", "ftiword", "ftiwid", "tmpsystask", "doccombin",
// "identno", "layout").
QString CompanionTableName(TArchiveCompanionTable table);

// True for "document", "docarch", "doctrash" and "fldtempl", compared without case.
bool IsDocumentShapedTable(const QString& tableName);

// CREATE TABLE of a document-shaped table from the fixed column list: the template columns and
// the key on "templatename" for "fldtempl", "deletedate" for "doctrash", "contenttext" on SQLite,
// the key on "docid" elsewhere. The name is compared without case and written as given.
QString DocumentTableSql(const QString& tableName, TDBDriver driver);

// CREATE TABLE of a document-shaped table whose columns follow the open template dataset: the
// template block (for "fldtempl"), "docid", then the dataset's fields in order with their type and
// size (nullable except "applname" outside "fldtempl"; neither "docid" nor, except on MS SQL
// Server, "contenttext"), then "contenttext" on SQLite and "deletedate" for "doctrash". Raises
// EDeveloperError for a dataset column that is no plain SQL name (IsValidSqlName).
QString DocumentTableSqlFromTemplate(TDataSet& columnTemplate, const QString& tableName, TDBDriver driver);

// The MS Access index on "contactguid" of a document table (the bare table name, no schema).
QString AccessContactIndexSql(const QString& tableName);

// CREATE TABLE of a companion table; "ftiword.wordid" is an auto-increment column when
// `ftiUseAutoInc` is set and the engine is not SQLite.
QString CompanionTableSql(TArchiveCompanionTable table, TDBDriver driver, bool ftiUseAutoInc);

// The SQLite script of the full-text companion of "document" ("documentfts") or "docarch"
// ("docarchfts"): the FTS4 table over the listed columns and its four triggers. Raises EZeError
// "TArchiveDB.CreateDocumentTable: FTS table name" for any other table, EDeveloperError for a
// column that is no plain SQL name.
QString FullTextTableScript(const QString& tableName, const QStringList& columns);

// CREATE TABLE "contact" of a new contact database from the fixed column list: "contactguid" and
// "matchcode" required, the name and address columns comparing without case on SQLite, the key
// on "contactguid".
QString ContactTableSql(TDBDriver driver);

// CREATE TABLE "contact" whose columns follow the open template dataset: "contactguid" first,
// then the dataset's other fields in order with their type and size, "matchcode" required and
// every other column nullable, no collation. Raises EDeveloperError for a dataset column that is
// no plain SQL name (IsValidSqlName).
QString ContactTableSqlFromTemplate(TDataSet& columnTemplate, TDBDriver driver);

// CREATE TABLE "recognition": the phrase (64 characters, without case on SQLite) as key and the
// contact's GUID.
QString RecognitionTableSql(TDBDriver driver);

}  // namespace zv
