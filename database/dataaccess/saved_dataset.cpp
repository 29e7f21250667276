/*
 * Writes the rows of a dataset into a SQLite file of one table and reads such a file back into a
 * dataset held in memory. Saving fills a temporary file beside the target and renames it over the
 * target at the end. Loading attaches the file to a memory connection, copies its table into main
 * and detaches it, so later edits reach only the copy. Saving, loading and creating share
 * declaredType, so the same field type gets the same column type in each. Database errors about a
 * file are raised again through fileError, which adds the file's name.
 */
#include "database/dataaccess/saved_dataset.h"

#include <filesystem>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "database/dataaccess/engine_backend.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

// The table a saved dataset is written to; a file of another maker may name its one table
// otherwise, which is read as well.
const QString kTable = QStringLiteral("data");
// The name the file being read is attached under in the memory database.
const QString kSource = QStringLiteral("adb");

// Names cannot be bound as parameters, so they go into the SQL text in quotes, with inner quotes
// doubled: a"b becomes "a""b".
QString quoted(const QString& name)
{
    QString s = name;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

// The declared type a field is saved with; reading the file maps it back to the same type and
// size (narrower integer and text types to their common form).
QString declaredType(TFieldType type, int size)
{
    // Tested before the string types, so a memo is TEXT whatever size it carries.
    if (IsMemoType(type))
        return QStringLiteral("TEXT");
    // A size of 30 gives VARCHAR(30); without a size the column has no limit to record and becomes
    // TEXT.
    if (IsStringType(type))
        return size > 0 ? QStringLiteral("VARCHAR(%1)").arg(size) : QStringLiteral("TEXT");
    if (IsBlobType(type) || type == ftBytes || type == ftVarBytes)
        return QStringLiteral("BLOB");
    switch (type) {
    case ftSmallint: case ftShortint: case ftByte: case ftWord: return QStringLiteral("SMALLINT");
    case ftInteger: case ftAutoInc: case ftLongWord: return QStringLiteral("INTEGER");
    case ftLargeint: return QStringLiteral("BIGINT");
    case ftBoolean: return QStringLiteral("BOOLEAN");
    case ftDate: return QStringLiteral("DATE");
    case ftTime: return QStringLiteral("TIME");
    case ftGuid: return QStringLiteral("GUID");
    // An empty declaration leaves the column untyped; callers trim the blank that would follow its
    // name.
    case ftUnknown: return {};
    default: break;
    }
    // DATE and TIME were already chosen in the switch, so only types with both parts should end up
    // as DATETIME here.
    if (IsDateTimeType(type))
        return QStringLiteral("DATETIME");
    if (IsFloatType(type))
        return QStringLiteral("DOUBLE");
    return QStringLiteral("TEXT");
}

ZV_RESTEXT(rsSavedFileNotReadable, "Die Datei \"%s\" kann nicht gelesen werden.");
ZV_RESTEXT(rsSavedFileNotReadableBecause, "Die Datei \"%0:s\" kann nicht gelesen werden: %1:s");
ZV_RESTEXT(rsSavedFileNoSQLite, "Die Datei \"%s\" ist keine SQLite-Datei.");
ZV_RESTEXT(rsSavedFileNoTable, "Die Datei \"%s\" enthält keine Tabelle.");
ZV_RESTEXT(rsSavedNoFields, "Die Tabelle hat keine Felder.");
ZV_RESTEXT(rsSavedFileNotWritable, "Die Datei \"%0:s\" kann nicht geschrieben werden: %1:s");

[[noreturn]] void fileError(const ResText& text, const QString& fileName, const QString& reason = {})
{
    throw EDatabaseError(SafeFormat(LoadResString(text), {fileName, reason}));
}

void openMemory(TFDConnection& memory)
{
    memory.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    memory.Params().SetValue(QStringLiteral("Database"), QString());
    memory.Open();
}

// Attaches the file to a memory connection and returns the name of its table. Raises
// EDatabaseError for a file that cannot be read, is no SQLite file or holds no table; the file
// is then detached again.
QString attachFile(TFDConnection& memory, const QString& fileName)
{
    // ATTACH would create a missing file instead of failing, so the file must exist and be
    // readable before SQLite sees its name.
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        fileError(rsSavedFileNotReadable, fileName);
    // The header is 15 characters and a closing zero byte, hence 16. An empty file fails here too,
    // although SQLite would accept it as an empty database.
    if (file.read(16) != QByteArray("SQLite format 3", 16))
        fileError(rsSavedFileNoSQLite, fileName);
    file.close();
    QVariant table;
    try {
        // The path is bound, so quotes in it need no escaping, and it is absolute, so it does not
        // depend on how SQLite resolves relative names.
        memory.ExecSQL(QStringLiteral("ATTACH DATABASE :parFile AS ") + kSource,
                       {QFileInfo(fileName).absoluteFilePath()});
        try {
            // Takes the first table in the schema and leaves out SQLite's own. The "!" makes the
            // underscore a plain character, which LIKE would otherwise match with anything.
            table = memory.ExecSQLScalar(
                QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE "
                               "'sqlite!_%' ESCAPE '!' ORDER BY rowid LIMIT 1")
                    .arg(kSource));
        } catch (...) {
            // Without this the alias would stay in use on the connection. The rethrown error is
            // then given the file's name by the outer handler.
            memory.ExecSQL(QStringLiteral("DETACH DATABASE ") + kSource);
            throw;
        }
    } catch (const EDatabaseError& e) {
        fileError(rsSavedFileNotReadableBecause, fileName, e.message());
    }
    if (table.isNull()) {
        memory.ExecSQL(QStringLiteral("DETACH DATABASE ") + kSource);
        fileError(rsSavedFileNoTable, fileName);
    }
    return table.toString();
}

}  // namespace

void SaveDataSetToFile(TDataSet& dataSet, const QString& fileName)
{
    dataSet.CheckBrowseMode();
    if (dataSet.CanFetchMore())
        dataSet.FetchAll();
    const QFileInfo target(fileName);
    // The temporary file lies in the target's directory because a rename replaces in one step only
    // within one file system.
    QTemporaryFile reserved(target.absolutePath() + u'/' + target.fileName() + QStringLiteral(".XXXXXX.tmp"));
    // The file is meant to outlive this object, so each failure after this point has to remove it
    // by hand.
    reserved.setAutoRemove(false);
    if (!reserved.open())
        fileError(rsSavedFileNotWritable, fileName, reserved.errorString());
    const QString tempName = reserved.fileName();
    // SQLite opens the reserved file by name; being empty, it counts as a new database.
    reserved.close();
    try {
        // Declared inside the try, so the connection is gone before a handler removes the file.
        TFDConnection out;
        out.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        out.Params().SetValue(QStringLiteral("Database"), tempName);
        out.Open();
        QStringList columns, markers;
        std::vector<TFieldType> types;
        for (int i = 0; i < dataSet.FieldCount(); ++i) {
            const TField& f = dataSet.Fields(i);
            columns << quoted(f.FieldName());
            // Markers are numbered from 1 (:par1, :par2) because a field name may hold characters
            // that a marker cannot.
            markers << QStringLiteral(":par%1").arg(i + 1);
            types.push_back(f.DataType());
        }
        QStringList defs;
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            defs << (columns[i] + u' ' + declaredType(types[i], dataSet.Fields(i).Size())).trimmed();
        out.ExecSQL(QStringLiteral("CREATE TABLE %1 (%2)").arg(kTable, defs.join(QStringLiteral(", "))));
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(kTable, columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
        // One transaction for all rows spares SQLite a commit to disk for each insert.
        out.StartTransaction();
        const int rows = dataSet.ViewRowCount();
        for (int row = 0; row < rows; ++row) {
            QVariantList values;
            for (int i = 0; i < dataSet.FieldCount(); ++i)
                values << dataSet.RowValue(row, i);
            out.ExecSQL(insert, values, types);
        }
        out.Commit();
        // The database has to be complete and closed before its file is renamed.
        out.Close();
    } catch (const EDatabaseError& e) {
        QFile::remove(tempName);
        fileError(rsSavedFileNotWritable, fileName, e.message());
    } catch (...) {
        // Errors of other kinds leave no temporary file behind either, but pass on unchanged.
        QFile::remove(tempName);
        throw;
    }
    // The reserved name is private to the user; the saved file gets the rights of the file it
    // replaces, or the usual ones of a new file.
    QFile::setPermissions(tempName, QFile::exists(fileName)
                                        ? QFile::permissions(fileName)
                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                              QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Replaces an existing file in one step.
    std::error_code ec;
    // QFile::rename would refuse an existing target, so the standard library does the renaming.
    std::filesystem::rename(QFile::encodeName(tempName).toStdString(), QFile::encodeName(fileName).toStdString(), ec);
    if (ec) {
        QFile::remove(tempName);
        fileError(rsSavedFileNotWritable, fileName, QString::fromStdString(ec.message()));
    }
}

// Counts inside the attached file without copying rows; the local connection ends the attachment
// when it goes.
qint64 SavedDataSetRecordCount(const QString& fileName)
{
    TFDConnection memory;
    openMemory(memory);
    const QString table = attachFile(memory, fileName);
    return memory.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM %1.%2").arg(kSource, quoted(table))).toLongLong();
}

// The dataset works on a connection it owns itself; SetConnection gets only the plain pointer.
TFDMemTable::TFDMemTable() : m_memory(std::make_unique<TFDConnection>())
{
    SetConnection(m_memory.get());
}

// Closes while m_memory still exists: members are destroyed after this body, and the base class
// after them.
TFDMemTable::~TFDMemTable()
{
    Close();
}

void TFDMemTable::LoadFromFile(const QString& fileName)
{
    Close();
    m_memory->Close();
    openMemory(*m_memory);
    // Stands outside the try because its errors already name the file and would otherwise be
    // wrapped twice.
    const QString table = attachFile(*m_memory, fileName);
    try {
        TFDQuery info(m_memory.get());
        info.Open(QStringLiteral("PRAGMA %1.table_info(%2)").arg(kSource, quoted(table)));
        QStringList columns, defs;
        for (; !info.Eof(); info.Next()) {
            const QString name = info.FieldByName(QStringLiteral("name")).AsString();
            int size = 0;
            // The declaration goes through the field type and back, so the memory table uses only
            // the type names of declaredType, whatever the file's maker wrote.
            const TFieldType type = da::FieldTypeFromDecl(info.FieldByName(QStringLiteral("type")).AsString(), &size);
            columns << quoted(name);
            defs << (quoted(name) + u' ' + declaredType(type, size)).trimmed();
        }
        // SQLite refuses to detach a database that a running statement still reads.
        info.Close();
        m_memory->ExecSQL(QStringLiteral("CREATE TABLE main.%1 (%2)").arg(kTable, defs.join(QStringLiteral(", "))));
        // Both lists come from the same loop, so each value lands in its own column by position.
        m_memory->ExecSQL(QStringLiteral("INSERT INTO main.%1 SELECT %2 FROM %3.%4")
                              .arg(kTable, columns.join(QStringLiteral(", ")), kSource, quoted(table)));
        m_memory->ExecSQL(QStringLiteral("DETACH DATABASE ") + kSource);
    } catch (const EDatabaseError& e) {
        m_memory->Close();
        fileError(rsSavedFileNotReadableBecause, fileName, e.message());
    }
    Open();
}

void TFDMemTable::CreateDataSet(const std::vector<TFDFieldDef>& fields)
{
    Close();
    m_memory->Close();
    openMemory(*m_memory);
    QStringList defs;
    for (const TFDFieldDef& f : fields)
        defs << (quoted(f.Name) + u' ' + declaredType(f.DataType, f.Size)).trimmed();
    try {
        // Raised inside the try so that this case closes the connection as a failed CREATE TABLE
        // does.
        if (defs.isEmpty())
            throw EDatabaseError(LoadResString(rsSavedNoFields));
        m_memory->ExecSQL(QStringLiteral("CREATE TABLE main.%1 (%2)").arg(kTable, defs.join(QStringLiteral(", "))));
    } catch (const EDatabaseError&) {
        m_memory->Close();
        throw;
    }
    Open();
}

// The copy is named kTable whatever the table in the file was called, so this text and
// defaultUpdateTable stay fixed.
QString TFDMemTable::selectSql() const
{
    return QStringLiteral("SELECT * FROM ") + kTable;
}

QString TFDMemTable::defaultUpdateTable() const
{
    return kTable;
}

}  // namespace zv
