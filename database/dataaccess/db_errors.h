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

    // An error the engine reported while running a statement; its message is the engine's
    // own text until the connection describes it (see Described).
    static EDatabaseError FromEngine(QString engineMessage, Kind kind, int nativeError)
    {
        EDatabaseError e(engineMessage, kind, nativeError);
        e.m_engineMessage = std::move(engineMessage);
        return e;
    }

    // What went wrong, for callers that react to one case (a lost connection, a changed row).
    Kind kind() const noexcept { return m_kind; }
    // The engine's own error number; 0 when the failure did not come from the engine.
    int nativeError() const noexcept { return m_nativeError; }
    // The engine's own text, for code that tests it; empty when the failure is the layer's.
    const QString& EngineMessage() const noexcept { return m_engineMessage; }

    // The engine error as the user reads it: "Fehler beim Zugriff auf die Tabelle "<table>":
    // <engine text>" when the table is known, else "Fehler beim Ausführen von "<statement's
    // first words>…": <engine text>", the words ending before the first literal or parameter
    // and at most 40 characters long, so that no value (a key, a password) is ever quoted.
    // The same error (kind, native number, engine text) with another message.
    EDatabaseError WithMessage(QString message) const
    {
        EDatabaseError e(std::move(message), m_kind, m_nativeError);
        e.m_engineMessage = m_engineMessage;
        e.m_described = m_described;
        return e;
    }

    // Only for an error that CanDescribe().
    EDatabaseError Described(const QString& table, const QString& statement) const;
    // True for an engine error that no connection has described yet.
    bool CanDescribe() const noexcept { return !m_engineMessage.isEmpty() && !m_described; }

private:
    Kind m_kind;
    int m_nativeError;
    QString m_engineMessage;
    bool m_described = false;
};

// The first words of a statement up to its first literal (text or number), parameter or
// comment, with runs of white space as one blank, at most 40 characters.
QString StatementHead(const QString& statement);

// An engine's error text without the part of the statement it quotes from the error onward.
QString EngineTextWithoutStatement(const QString& engineText);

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
