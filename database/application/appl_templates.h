#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include "foundation/ixa_types.h"

namespace zv {

// The folder of template files below the common files folder.
inline constexpr char kTemplateFolderName[] = "Template";

// The file name (without extension) of a type's template for new files.
inline constexpr char kDefaultTemplateBaseName[] = "Default";

// The shellnewvalue of a type whose new files are copies of a template file.
inline constexpr char kShellNewFileName[] = "FileName";

// One template file of a type.
struct TTemplateFile {
    QString baseName;  // the file name without extension
    QString fullName;  // folder and file name
};

// What a template folder holds for one extension.
struct TTemplateFolderScan {
    QString defaultFile;  // full name of "Default.<ext>" (name compared without case); empty when none
    QList<TTemplateFile> templates;  // every other file "*.<ext>", folders excluded, in listing order
};

// The files of the folder with the extension; an empty scan when the folder or the extension is
// missing.
TTemplateFolderScan ScanTemplateFolder(const QString& folder, const QString& ext);

// The template folder of a common files folder ("<common>/Template").
QString TemplateFolderOf(const QString& commonFilesPath);

class TCustomZeDatabase;

// What the list of databases ("dblist") keeps of an archive or contact database.
struct TRegisteredDB {
    QUuid guid;
    TDatabaseCategory category = dbcatNone;
    int version = 0;
    QString fileName;  // the full file name as used to open it
};

// The entry of an open database.
TRegisteredDB RegisteredDBOf(const TCustomZeDatabase& database);

// Adds the database's row to dblist of the application database, or updates it when category,
// version, file name or its name without folder differ. Nothing unless the application
// database is connected and the database is an archive or a contact database. Raises database
// errors.
void RegisterDatabaseRow(TCustomZeDatabase& applDatabase, const TRegisteredDB& database);

// The text of one column of the dblist row of the GUID; empty when there is none. Raises EZeError
// for a column name that is no plain SQL name.
QString RegisteredDBProperty(TCustomZeDatabase& applDatabase, const QUuid& guid, const QString& column);

}  // namespace zv
