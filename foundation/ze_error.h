#pragma once

#include <exception>

#include <QByteArray>
#include <QString>

namespace zv {

// Base of every failure the program raises. Carries the German message shown to the user.
class EZeError : public std::exception {
public:
    explicit EZeError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    // The German message.
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The message of a failure: an EZeError's German message, else the exception's own text.
inline QString ErrorMessageOf(const std::exception& e)
{
    if (const auto* zeError = dynamic_cast<const EZeError*>(&e))
        return zeError->message();
    return QString::fromUtf8(e.what());
}

}  // namespace zv
