// The Excel kind of TFileConverter (.xls workbooks before 2007): every worksheet's cells read as
// a table, and the spreadsheet program run headless for a workbook the table reader cannot open
// or decipher.

#include <memory>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTime>

#include <freexl.h>

#include "capture/text/converter_state.h"
#include "capture/text/office_program.h"
#include "database/dataaccess/dataset.h"
#include "foundation/date_text.h"

namespace zv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct TWorkbookCloser {
    void operator()(const void* handle) const { freexl_close(handle); }
};
using TWorkbook = std::unique_ptr<const void, TWorkbookCloser>;

// The workbook, or null when the reader cannot open it or it is protected by a password (whose
// cells the reader cannot decipher).
TWorkbook openWorkbook(const QString& fileName)
{
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(fileName).constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        return nullptr;
    }
    TWorkbook workbook(handle);
    unsigned int protection = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &protection) != FREEXL_OK || protection != FREEXL_BIFF_PLAIN)
        return nullptr;
    return workbook;
}

// The name of a worksheet as the table list names it: "$" after it, in single quotes when it
// holds a blank.
QString tableName(const QString& sheetName)
{
    const QString name = sheetName + u'$';
    return sheetName.contains(u' ') ? u'\'' + name + u'\'' : name;
}

// A number as the program writes one: fifteen significant digits, the locale's decimal
// separator, no thousands separator.
QString numberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

// A cell's value as the program writes values: numbers in its number format, dates and times
// as its date texts; empty for an empty cell.
QString cellText(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return numberText(double(cell.value.int_value));
    case FREEXL_CELL_DOUBLE:
        return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE:
        return DateToText(QDate::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate));
    case FREEXL_CELL_DATETIME:
        return DateTimeDisplayText(
            QDateTime::fromString(QString::fromLatin1(cell.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            ftDateTime);
    case FREEXL_CELL_TIME:
        return TimeToText(QTime::fromString(QString::fromLatin1(cell.value.text_value), QStringLiteral("HH:mm:ss")));
    default:
        return {};
    }
}

// Appends the lines of the active worksheet: per row a blank before each non-empty cell's value;
// rows without any left out. False when the sheet cannot be read.
bool appendSheetLines(const void* workbook, QString& text)
{
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(workbook, &rows, &columns) != FREEXL_OK)
        return false;
    for (unsigned int row = 0; row < rows; ++row) {
        QString line;
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(workbook, row, column, &cell) != FREEXL_OK)
                return false;
            const QString value = cellText(cell);
            if (!value.isEmpty())
                line += u' ' + value;
        }
        if (!line.isEmpty())
            text += line + kCrLf;
    }
    return true;
}

}  // namespace

bool TConverterState::ConvertXls2Txt()
{
    FDocumentText.clear();
    const TWorkbook workbook = openWorkbook(FSrcFile);
    unsigned int sheets = 0;
    if (workbook && freexl_get_info(workbook.get(), FREEXL_BIFF_SHEET_COUNT, &sheets) == FREEXL_OK && sheets > 0) {
        StepProgress(50);
        const int share = 200 / int(sheets);
        for (unsigned int s = 0; s < sheets; ++s) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(workbook.get(), (unsigned short)(s), &name) == FREEXL_OK && name) {
                FDocumentText += u'(' + tableName(QString::fromUtf8(name)) + QStringLiteral(":)") + kCrLf;
                // A sheet that cannot be read keeps its header; what it gave before the failure stays.
                if (freexl_select_active_worksheet(workbook.get(), (unsigned short)(s)) == FREEXL_OK)
                    appendSheetLines(workbook.get(), FDocumentText);
            }
            StepProgress(share);
        }
        StepProgress(50);
        SetProgress(400);
        if (!FCalledFromThread)
            QCoreApplication::processEvents();
        return true;
    }
    return ConvertWithOfficeProgram(kOfficeSheetFilter);
}

}  // namespace zv
