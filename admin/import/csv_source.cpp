/*
 * Turns a delimited text file into records of a memory table and reports what was read. The header
 * line is split with each candidate separator to choose one, and the same splitter then cuts the
 * header and the data lines, so names and values follow one set of quoting rules. The header's
 * value count fixes the table's columns, and a line with a different count never becomes a record.
 * While records are appended, a flag per column notes whether a value arrived; after the loop the
 * flags yield the list of empty columns.
 */
#include "admin/import/csv_source.h"

#include <optional>
#include <vector>

#include "archive/text_file_lines.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/saved_dataset.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"

namespace zv {

namespace {

constexpr QChar kQuote = u'"';

// The header's columns as text fields; the names are taken as written.
std::vector<TFDFieldDef> columnDefs(const QStringList& names)
{
    std::vector<TFDFieldDef> defs;
    defs.reserve(names.size());
    for (const QString& name : names) {
        TFDFieldDef def;
        def.Name = name;
        def.DataType = ftString;
        def.Size = kCsvFieldSize;
        defs.push_back(def);
    }
    return defs;
}

// The lines about skipped rows and empty columns appear only when their count is above zero.
QString summaryText(const TCsvReadInfo& info, int emptyCount)
{
    QStringList lines{LoadResString(rsCsvInfoHeader), QString()};
    lines << SafeFormat(LoadResString(rsCsvInfoSeparator), {CsvSeparatorName(info.Separator)});
    lines << SafeFormat(LoadResString(rsCsvInfoRecords), {info.Records});
    if (info.Faulty > 0)
        lines << SafeFormat(LoadResString(rsCsvInfoFaulty), {info.Faulty});
    lines << SafeFormat(LoadResString(rsCsvInfoColumns), {info.Columns});
    if (emptyCount > 0)
        lines << SafeFormat(LoadResString(rsCsvInfoEmpty), {emptyCount});
    return lines.join(u'\n');
}

}  // namespace

// Each round of the loop takes one value and then the separator behind it. With ";" the line
// a;"b;c" gives two values, "a" and "b;c".
QStringList SplitCsvLine(const QString& line, QChar separator)
{
    QStringList values;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        QString value;
        if (line[i] == kQuote) {
            ++i;
            while (i < n) {
                if (line[i] == kQuote) {
                    // A doubled quote adds one quote and the value goes on, so "x""y" becomes x"y.
                    // A single quote ends the value, and a value whose closing quote is missing
                    // runs to the end of the line.
                    if (i + 1 < n && line[i + 1] == kQuote) {
                        value += kQuote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += line[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && line[i] != separator)
                ++i;
            value = line.mid(start, i - start);
        }
        values << value;
        if (i < n && line[i] == separator) {
            // The loop stops at the end of the line, so the empty value behind a trailing
            // separator has to be added here: "a;" gives "a" and "".
            ++i;
            if (i == n)
                values << QString();
        }
    }
    return values;
}

// Compares the number of values each separator would give. "a;b;c,d" gives 1, 3 and 2 values and
// picks ";", while "a;b,c" ties at 2 for ";" and "," and falls through to ",".
QChar DetectCsvSeparator(const QString& firstLine)
{
    const qsizetype t = SplitCsvLine(firstLine, u'\t').size();
    const qsizetype s = SplitCsvLine(firstLine, u';').size();
    const qsizetype c = SplitCsvLine(firstLine, u',').size();
    if (c < t && s < t)
        return u'\t';
    if (c < s && t < s)
        return u';';
    return u',';
}

QString CsvSeparatorName(QChar separator)
{
    return separator == u'\t' ? LoadResString(rsCsvTabulator) : QString(separator);
}

TCsvReadInfo ReadCsvInfo(TFDMemTable& memTable, const QString& fileName, QStringList& emptyFields, QWidget* owner)
{
    TCsvReadInfo info;
    // The hourglass shows while the file is loaded and its records filled, not over the dialogs.
    std::optional<WaitCursor> wait(std::in_place);
    const QStringList lines = ReadAnsiTextLines(fileName);
    if (lines.size() < 2) {
        // Nothing of a file read before may stay: the header's columns without records.
        if (lines.isEmpty() || lines.first().isEmpty())
            memTable.Close();
        else
            memTable.CreateDataSet(columnDefs(SplitCsvLine(lines.first(), DetectCsvSeparator(lines.first()))));
        return info;
    }
    info.Read = true;
    info.Separator = DetectCsvSeparator(lines.first());
    const QStringList columns = SplitCsvLine(lines.first(), info.Separator);
    info.Columns = int(columns.size());
    memTable.CreateDataSet(columnDefs(columns));
    std::vector<bool> hasValue(columns.size(), false);

    memTable.DisableControls();
    try {
        // Row 0 is the header, so the row number in the warning counts from the line below it,
        // empty lines included.
        for (qsizetype row = 1; row < lines.size(); ++row) {
            const QString& line = lines[row];
            if (line.isEmpty())
                continue;
            QStringList values = SplitCsvLine(line, info.Separator);
            // The equal count also keeps the column index within hasValue and the table's fields
            // further down.
            if (values.size() != columns.size()) {
                ++info.Faulty;
                const QString text =
                    SafeFormat(LoadResString(rsCsvBadLine), {int(row), int(values.size()), info.Columns});
                wait.reset();
                const int answer = MessageDlgFull(owner, LoadResString(rsCsvImportTitle), text, values.join(u'\n'),
                                                  QString(), TMsgDlgType::mtWarning,
                                                  TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel},
                                                  TMsgDlgBtn::mbOK, 0);
                wait.emplace();
                if (answer == mrCancel) {
                    info.Cancelled = true;
                    break;
                }
                continue;
            }
            memTable.Append();
            for (qsizetype col = 0; col < values.size(); ++col) {
                QString& value = values[col];
                // A value of 260 characters is stored with its first 250 and raises CutValues by
                // one.
                if (value.size() > kCsvFieldSize) {
                    value.truncate(kCsvFieldSize);
                    ++info.CutValues;
                }
                if (!value.isEmpty())
                    hasValue[col] = true;
                memTable.Fields(int(col)).SetAsString(value);
            }
            memTable.Post();
        }
    } catch (...) {
        // An error between Append and Post leaves an unfinished record, which is dropped first.
        // The controls must be enabled on this way out too, to match DisableControls above.
        if (memTable.Active())
            memTable.Cancel();
        memTable.EnableControls();
        throw;
    }
    memTable.EnableControls();
    memTable.First();

    // Built from the accepted records alone: when no line was accepted, every column is listed as
    // empty.
    emptyFields.clear();
    for (qsizetype col = 0; col < columns.size(); ++col)
        if (!hasValue[col])
            emptyFields << columns[col];
    info.Records = memTable.RecordCount();
    if (info.CutValues > 0)
        WriteErrorLog(SafeFormat(LoadResString(rsCsvValuesCut), {fileName, info.CutValues, kCsvFieldSize}));
    wait.reset();
    MessageDlgText(owner, summaryText(info, int(emptyFields.size())), TMsgDlgType::mtInformation,
                   TMsgDlgButtons{TMsgDlgBtn::mbOK});
    return info;
}

}  // namespace zv
