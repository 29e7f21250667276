#pragma once

#include <map>

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "foundation/settings/configuration.h"
#include "output/blockchain/custom_wallet.h"
#include "tests/support/local_http_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"

namespace zv::test {

// A wallet on a loopback port: answers JSON-RPC requests by method from a script (the answers
// of a method play in turn, the last one repeating), asks for basic authentication, and keeps
// the methods and bodies received. The registry is a temporary one, and the run's
// configuration a fresh object.
class WalletFixture {
public:
    static constexpr const char* kUser = "zeuser";
    static constexpr const char* kPassword = "geheim";

    WalletFixture();
    ~WalletFixture();

    // The answers for a method: a JSON body with status 200 each.
    void on(const QString& method, const QStringList& bodies);
    // Answers for a method, status and body each.
    void onAnswers(const QString& method, const QList<LocalHttpServer::Answer>& answers);
    // {"result":<json>,"error":null,"id":"CvuXmrquxp"}
    static QString result(const QString& json);
    static LocalHttpServer::Answer status(int code, const QByteArray& body = "{}");

    // Methods received, in order; the bodies received in the same order.
    QStringList methods() const;
    QStringList bodies() const;
    // The body of the last request of the method (empty when none).
    QString bodyOf(const QString& method) const;

    // Sets a string value of the wallet program's settings key.
    void setWalletSetting(const QString& name, const QString& value);

    QString url() const { return server.url(QStringLiteral("/")); }

    QTemporaryDir dir;
    ScopedEnv configHome;
    ScopedEnv configDirs;
    // Numbers as the German user interface reads and writes them.
    ScopedLocale locale{QLocale(QLocale::German, QLocale::Germany)};
    TConfiguration config;
    ScriptedSeams ui;
    LocalHttpServer server;

private:
    TConfiguration* m_previousConfig = nullptr;
    std::map<QString, std::pair<QList<LocalHttpServer::Answer>, qsizetype>> m_script;
};

// Shortens the time limit of wallet requests for as long as it lives.
struct ShortRequestTimeout {
    explicit ShortRequestTimeout(int milliseconds) : previous(SetWalletRequestTimeout(milliseconds)) {}
    ~ShortRequestTimeout() { SetWalletRequestTimeout(previous); }
    ShortRequestTimeout(const ShortRequestTimeout&) = delete;
    ShortRequestTimeout& operator=(const ShortRequestTimeout&) = delete;
    int previous;
};

// The stand-in wallet program copied into a temporary folder under its own name; the process
// it runs as is ended (by its id) when the object goes.
class StandInProgram {
public:
    StandInProgram();
    ~StandInProgram();
    QString fileName() const { return m_fileName; }
    // Process ids of running processes of this very file.
    QList<qint64> processes() const;

private:
    QTemporaryDir m_dir;
    QString m_fileName;
};

}  // namespace zv::test
