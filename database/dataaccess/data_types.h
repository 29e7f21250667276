#pragma once

#include <QFlags>

namespace zv {

// Field types of the data-access layer. The ordinals are stored in field definitions and
// passed between modules: never renumber them.
enum TFieldType : int {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftGraphic = 17,
    ftFmtMemo = 18,
    ftParadoxOle = 19,
    ftDBaseOle = 20,
    ftTypedBinary = 21,
    ftCursor = 22,
    ftFixedChar = 23,
    ftWideString = 24,
    ftLargeint = 25,
    ftADT = 26,
    ftArray = 27,
    ftReference = 28,
    ftDataSet = 29,
    ftOraBlob = 30,
    ftOraClob = 31,
    ftVariant = 32,
    ftInterface = 33,
    ftIDispatch = 34,
    ftGuid = 35,
    ftTimeStamp = 36,
    ftFMTBcd = 37,
    ftFixedWideChar = 38,
    ftWideMemo = 39,
    ftOraTimeStamp = 40,
    ftOraInterval = 41,
    ftLongWord = 42,
    ftShortint = 43,
    ftByte = 44,
    ftExtended = 45,
    ftConnection = 46,
    ftParams = 47,
    ftStream = 48,
    ftTimeStampOffset = 49,
    ftObject = 50,
    ftSingle = 51,
};

// The engine behind a connection, from its "DriverID" parameter.
enum class TFDEngine { Unknown, SQLite, MySQL, Firebird, MSSQL, MSAccess };

// State of a dataset.
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };

// What a post-error handler wants: raise the error, end the post silently, or write again.
enum TDataAction { daFail, daAbort, daRetry };

// Which columns identify the row an update or delete writes to.
enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };

// Transaction isolation.
enum TFDTxIsolation { xiUnspecified, xiDirtyRead, xiReadCommitted, xiRepeatableRead, xiSnapshot,
                      xiSerializable };

// Record locking on edit.
enum TFDLockMode { lmNone, lmPessimistic, lmOptimistic };
enum TFDLockPoint { lpImmediate, lpDeferred };

// When rows are fetched: all at open, or only when asked (FetchAll).
enum TFDFetchMode { fmOnDemand, fmAll, fmManual, fmExactRecsMax };

// What RecordCount counts.
enum TFDRecordCountMode { cmVisible, cmFetched, cmTotal };

// Where a field's value comes from.
enum TFieldKind { fkData, fkCalculated, fkInternalCalc };

// Options of Locate.
enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

// Name of a field type as the field editor shows it ("ftString"); empty for ordinals without
// a name.
const char* FieldTypeName(TFieldType type);

// True for the character and memo types.
bool IsStringType(TFieldType type);
// True for the memo types (ftMemo, ftFmtMemo, ftWideMemo).
bool IsMemoType(TFieldType type);
// True for the binary large-object types.
bool IsBlobType(TFieldType type);
// True for ftDate, ftTime, ftDateTime, ftTimeStamp, ftOraTimeStamp, ftTimeStampOffset.
bool IsDateTimeType(TFieldType type);
// True for the whole-number types, ftAutoInc included.
bool IsIntegerType(TFieldType type);
// True for the floating-point and decimal types.
bool IsFloatType(TFieldType type);

}  // namespace zv
