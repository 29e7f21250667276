#pragma once

// The database import's own reader of text files (".csv", ".txt"): the first line names the
// columns, every further line is one record. The separator is chosen from the first line, and
// the records go into a memory table of text fields that the mapping and the import read like
// any other source table.
//
// Thread rule: main thread only (the warning and the summary are dialogs).

#include <QChar>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TFDMemTable;

ZV_RESTEXT(rsCsvImportTitle, "Import");
ZV_RESTEXT(rsCsvBadLine, "Zeile %d hat %d Spalten statt %d und wird übersprungen.");
ZV_RESTEXT(rsCsvInfoHeader, "Informationen zu den CSV-Quelldaten:");
ZV_RESTEXT(rsCsvInfoSeparator, "Trennzeichen: %s");
ZV_RESTEXT(rsCsvInfoRecords, "%d Zeilen (Datensätze)");
ZV_RESTEXT(rsCsvInfoFaulty, "%d fehlerhafte Zeilen übersprungen");
ZV_RESTEXT(rsCsvInfoColumns, "%d Spalten (Felder)");
ZV_RESTEXT(rsCsvInfoEmpty, "%d leere Spalten werden ausgeblendet");
ZV_RESTEXT(rsCsvTabulator, "Tabulator");
ZV_RESTEXT(rsCsvValuesCut, "CSV-Import \"%0:s\": %1:d Werte waren länger als %2:d Zeichen und wurden gekürzt.");

// The size of every column of the memory table; a longer value is cut to it.
inline constexpr int kCsvFieldSize = 250;

// Splits one line at the separator: a value that begins with a double quote runs to the next
// single double quote (a doubled one inside stands for one and the separator belongs to the
// value); blanks belong to the value; a separator at the end gives a last, empty value. An
// empty line gives no value.
QStringList SplitCsvLine(const QString& line, QChar separator);

// The separator the first line is read with: the tabulator when it gives more values than
// both ";" and ","; else ";" when it gives more than both others; else "," (every tie).
QChar DetectCsvSeparator(const QString& firstLine);

// The separator as the summary names it: "Tabulator", else the character itself.
QString CsvSeparatorName(QChar separator);

// What one reading did.
struct TCsvReadInfo {
    bool Read = false;       // the file had a header and at least one further line
    QChar Separator;
    int Records = 0;         // records in the memory table
    int Faulty = 0;          // lines skipped for their number of values
    int Columns = 0;
    int CutValues = 0;       // values cut to kCsvFieldSize
    bool Cancelled = false;  // the user stopped at a faulty line
};

// Reads the file into the memory table: one text field of kCsvFieldSize per header column, one
// record per line with as many values as columns; an empty line is passed over, a line with
// another number of values is skipped after a warning (OK goes on, Cancel keeps the records
// read so far). `emptyFields` gets the columns without a value in any record read. Shows the
// summary at the end. A file of fewer than two lines is not read and shows nothing: the memory
// table is then left with the header's columns and no record (closed when the file is empty),
// so that no record of a file read before stays. Values cut to the field size are counted in
// one error-log line for the file. Raises EZeError naming a file that is missing or cannot be
// read, EDatabaseError when the header cannot make the table (two columns of the same name).
TCsvReadInfo ReadCsvInfo(TFDMemTable& memTable, const QString& fileName, QStringList& emptyFields,
                         QWidget* owner = nullptr);

}  // namespace zv
