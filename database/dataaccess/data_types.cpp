#include "database/dataaccess/data_types.h"

#include <array>

namespace zv {

namespace {

constexpr std::array<const char*, 52> kFieldTypeNames = {
    "ftUnknown",    "ftString",    "ftSmallint",   "ftInteger",     "ftWord",         "ftBoolean",
    "ftFloat",      "ftCurrency",  "ftBCD",        "ftDate",        "ftTime",         "ftDateTime",
    "ftBytes",      "ftVarBytes",  "ftAutoInc",    "ftBlob",        "ftMemo",         "ftGraphic",
    "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle",  "ftTypedBinary", "ftCursor",       "ftFixedChar",
    "ftWideString", "ftLargeint",  "ftADT",        "ftArray",       "ftReference",    "ftDataSet",
    "ftOraBlob",    "ftOraClob",   "ftVariant",    "ftInterface",   "ftIDispatch",    "ftGuid",
    "ftTimeStamp",  "ftFMTBcd",    "ftFixedWideChar", "ftWideMemo", "ftOraTimeStamp", "ftOraInterval",
    "",             "",            "",             "",              "",               "ftParams",
    "ftStream",     "ftTimeStampOffset", "ftObject", "ftSingle"};

}  // namespace

const char* FieldTypeName(TFieldType type)
{
    const int i = static_cast<int>(type);
    return (i >= 0 && i < static_cast<int>(kFieldTypeNames.size())) ? kFieldTypeNames[i] : "";
}

bool IsStringType(TFieldType type)
{
    switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar:
        return true;
    default:
        return IsMemoType(type);
    }
}

bool IsMemoType(TFieldType type)
{
    return type == ftMemo || type == ftFmtMemo || type == ftWideMemo || type == ftOraClob;
}

bool IsBlobType(TFieldType type)
{
    switch (type) {
    case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary:
    case ftOraBlob: case ftBytes: case ftVarBytes: case ftStream:
        return true;
    default:
        return false;
    }
}

bool IsDateTimeType(TFieldType type)
{
    switch (type) {
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftOraTimeStamp:
    case ftTimeStampOffset:
        return true;
    default:
        return false;
    }
}

bool IsIntegerType(TFieldType type)
{
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftLongWord:
    case ftShortint: case ftByte:
        return true;
    default:
        return false;
    }
}

bool IsFloatType(TFieldType type)
{
    switch (type) {
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: case ftExtended: case ftSingle:
        return true;
    default:
        return false;
    }
}

}  // namespace zv
