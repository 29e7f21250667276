#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

namespace zv {

// The client side of a DDE conversation. There is no DDE on this system: a conversation never
// opens, so every transaction gives the result of a closed conversation.
class TMyDdeClient {
public:
    // Tries to open the conversation with the service and topic; always false here.
    bool OpenLink(const QString& service, const QString& topic);
    // The conversation handle; 0 while no conversation is open (always, here).
    std::uintptr_t Conv() const { return 0; }

    // Sends the command (8-bit characters, the terminating zero included) to the server as one
    // execute transaction; true when the server acknowledged it. Without an open conversation
    // false, with DdeResult and LastDdeError unchanged.
    bool OldExecuteMacro(const QByteArray& cmd);

    // The result flags of the last execute transaction.
    std::uint32_t DdeResult() const { return m_ddeResult; }
    // The DDE error code after the last execute transaction.
    std::int32_t LastDdeError() const { return m_lastDdeError; }

private:
    std::uint32_t m_ddeResult = 0;
    std::int32_t m_lastDdeError = 0;
};

}  // namespace zv
