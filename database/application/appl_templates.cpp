/*
 * Finds the template files of a document type on disk and keeps the `dblist` table, the
 * application database's list of archive and contact databases. The folder scan works on the file
 * system alone and separates the default template from the others. For the list, `RegisteredDBOf`
 * takes the identity of an open database, `RegisterDatabaseRow` writes it under its GUID, and
 * `RegisteredDBProperty` later reads a single column back by the same GUID.
 */
#include "database/application/appl_templates.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "database/custom_ze_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/sql_helpers.h"
#include "foundation/files/file_paths.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

// The placeholder takes the column name that was refused.
ZV_RESTEXT(rsDbFieldNotFoundInList, "Das Feld \"%s\" gibt es in der Liste der Datenbanken nicht.");

// `ext` is expected without its dot, since the dot is added in the search pattern and counted when
// the base name is cut.
TTemplateFolderScan ScanTemplateFolder(const QString& folder, const QString& ext)
{
    TTemplateFolderScan scan;
    if (ext.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir())
        return scan;
    QString prefix = folder;
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    QStringList names;
    ListFiles(prefix + QStringLiteral("*.") + ext, faAnyFileNoFolders, names, false);
    for (const QString& name : names) {
        // The extra 1 is the dot: "Letter.docx" with "docx" keeps 11 - 4 - 1 = 6 characters,
        // "Letter".
        const QString baseName = name.left(name.size() - ext.size() - 1);
        const QString fullName = prefix + name;
        if (baseName.compare(QLatin1String(kDefaultTemplateBaseName), Qt::CaseInsensitive) == 0) {
            // Where file names are case-sensitive, "Default.docx" and "default.docx" can both
            // exist. The first one listed wins, and the other is dropped rather than offered as an
            // ordinary template.
            if (scan.defaultFile.isEmpty())
                scan.defaultFile = fullName;
            continue;
        }
        scan.templates.append({baseName, fullName});
    }
    return scan;
}

// Only builds the path. Whether the folder exists is tested in `ScanTemplateFolder`.
QString TemplateFolderOf(const QString& commonFilesPath)
{
    return QDir(commonFilesPath).filePath(QLatin1String(kTemplateFolderName));
}

TRegisteredDB RegisteredDBOf(const TCustomZeDatabase& database)
{
    return {database.DBGuid(), database.DatabaseCategory(), database.DBVersion(), database.DBFileName()};
}

void RegisterDatabaseRow(TCustomZeDatabase& applDatabase, const TRegisteredDB& database)
{
    if (!applDatabase.GetConnected())
        return;
    if (database.category != dbcatDocument && database.category != dbcatContact)
        return;
    const QString name = QFileInfo(database.fileName).fileName();
    TFDQuery query(&applDatabase.Connection());
    // `dbguid` is the table's primary key, so the query yields one row or none.
    query.Open(QStringLiteral("SELECT * FROM dblist WHERE ")
               + applDatabase.FormatGuidSearchStr(QStringLiteral("dbguid"), GuidToText(database.guid)));
    // Three outcomes: no row appends one, a differing row is edited, an equal row returns without
    // a write. The texts are compared with case, so a path that changed just in case is stored
    // again.
    if (query.Eof()) {
        query.Append();
    } else if (query.FieldByName(QStringLiteral("dbcategory")).AsInteger() != int(database.category)
               || query.FieldByName(QStringLiteral("dbversion")).AsInteger() != database.version
               || query.FieldByName(QStringLiteral("name")).AsString() != name
               || query.FieldByName(QStringLiteral("filename")).AsString() != database.fileName) {
        query.Edit();
    } else {
        return;
    }
    // Runs for the appended and the edited row alike; the query must already be in one of these
    // two modes before a field is set, and `Post` then writes the row.
    query.FieldByName(QStringLiteral("dbguid")).SetAsString(GuidToText(database.guid));
    query.FieldByName(QStringLiteral("dbcategory")).SetAsInteger(int(database.category));
    query.FieldByName(QStringLiteral("dbversion")).SetAsInteger(database.version);
    query.FieldByName(QStringLiteral("name")).SetAsString(name);
    query.FieldByName(QStringLiteral("filename")).SetAsString(database.fileName);
    query.Post();
}

// An identifier cannot be bound as a parameter, which is why `column` is checked and placed in the
// text while the GUID is bound.
QString RegisteredDBProperty(TCustomZeDatabase& applDatabase, const QUuid& guid, const QString& column)
{
    // The column name goes into the statement's text: only a plain name may.
    if (!IsValidSqlName(column))
        throw EZeError(SafeFormat(LoadResString(rsDbFieldNotFoundInList), {column}));
    TFDQuery query(&applDatabase.Connection());
    query.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3=:parGuid")
                     .arg(column, QStringLiteral("dblist"), QStringLiteral("dbguid")));
    TFDParam& param = query.ParamByName(QStringLiteral("parGuid"));
    // The GUID is passed as text, so the parameter needs the database's own GUID type to be
    // compared with the column correctly.
    param.SetDataType(applDatabase.GuidType());
    param.SetValue(GuidToText(guid));
    query.Open();
    // An empty result does not tell a missing row from a column holding empty text.
    return query.Eof() ? QString() : query.Fields(0).AsString();
}

}  // namespace zv
