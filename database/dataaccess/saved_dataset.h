#pragma once

#include <memory>

#include <QString>

#include "database/dataaccess/dataset.h"

namespace zv {

// A saved dataset (".adb") is a SQLite file holding one table: the column names, the declared
// types and the text sizes of the dataset, then its rows. Files are written under a temporary
// name beside the target and put in place only when complete, so a failed save leaves the old
// file as it was.

// Saves the visible rows of an open dataset of any engine (a pending edit posted, an on-demand
// result fetched to its end) with every field. Raises EDatabaseError naming the file.
void SaveDataSetToFile(TDataSet& dataSet, const QString& fileName);

// The exact number of rows in the file's table. Raises EDatabaseError with a German reason
// for a file that cannot be read, is no SQLite file or holds no table.
qint64 SavedDataSetRecordCount(const QString& fileName);

// A dataset held in memory: loaded from a saved-dataset file, browsed and edited like any
// dataset (rows are written back into memory only) and saved again. Works on the thread that
// created it.
class TFDMemTable : public TDataSet {
public:
    TFDMemTable();
    ~TFDMemTable() override;

    // Replaces the rows and fields by the file's table and opens. Raises EDatabaseError with a
    // German reason for a file that cannot be read, is no SQLite file or holds no table; the
    // table is then closed and empty.
    void LoadFromFile(const QString& fileName);
    // Replaces the rows and fields by an empty table of the given fields (names, types and
    // text sizes; nothing is required) and opens. Raises EDatabaseError when the fields cannot
    // make a table (no field, two fields of the same name without case); the table is then
    // closed and empty.
    void CreateDataSet(const std::vector<TFDFieldDef>& fields);
    // Saves the rows as SaveDataSetToFile does.
    void SaveToFile(const QString& fileName) { SaveDataSetToFile(*this, fileName); }

protected:
    QString selectSql() const override;
    QString defaultUpdateTable() const override;

private:
    std::unique_ptr<TFDConnection> m_memory;
};

}  // namespace zv
