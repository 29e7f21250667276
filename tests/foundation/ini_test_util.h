#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

namespace zv::test {

// The whole content of a file (empty when it cannot be read).
QByteArray readBytes(const QString& fileName);
// Writes the bytes as the file's whole content.
void writeBytes(const QString& fileName, const QByteArray& bytes);

// Runs `body` on a thread whose file-permission checks apply even when the tests run as root
// (the override capabilities are dropped for that thread only). Exceptions are passed on.
void runWithFilePermissions(const std::function<void()>& body);

}  // namespace zv::test

namespace zv::test {

// Runs `body` on a thread whose effective user is "nobody" (65534) when the tests run as root,
// so that the program sees a user without administrator rights. Files it creates belong to that
// user; folders it must write need to be open to everyone. Exceptions are passed on.
void runAsOrdinaryUser(const std::function<void()>& body);

}  // namespace zv::test

namespace zv::test {

// Sets an environment variable for the lifetime of the object and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

}  // namespace zv::test
