#pragma once

#include <QString>

#include "database/dataaccess/data_types.h"
#include "foundation/exceptions.h"
#include "foundation/ze_error.h"

namespace zv {

// A failure of the data-access layer: an engine error, a missing field or parameter, a value
// that does not convert, a refused post. The message is German and names the field, the
// parameter or the engine.
class EDatabaseError : public EZeError {
public:
    enum class Kind { General, ConnectionLost, RecordChanged, ValueTooLong, LockFailed, WrongKey };

    explicit EDatabaseError(QString message, Kind kind = Kind::General, int nativeError = 0)
        : EZeError(std::move(message)), m_kind(kind), m_nativeError(nativeError)
    {
    }

    // What went wrong, for callers that react to one case (a lost connection, a changed row).
    Kind kind() const noexcept { return m_kind; }
    // The engine's own error number; 0 when the failure did not come from the engine.
    int nativeError() const noexcept { return m_nativeError; }

private:
    Kind m_kind;
    int m_nativeError;
};

// The engine's driver (the Qt SQL plugin or the client library) is not installed. The
// database core shows its driver dialog for this kind.
class EDriverMissing : public EDatabaseError {
public:
    EDriverMissing(QString message, TFDEngine engine)
        : EDatabaseError(std::move(message)), m_engine(engine)
    {
    }
    TFDEngine engine() const noexcept { return m_engine; }

private:
    TFDEngine m_engine;
};

}  // namespace zv
