#include "tests/output/wallet_support.h"

#include <algorithm>

#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

#include "foundation/settings/registry_routines.h"
#include "output/blockchain/wallet_ixa_core.h"

namespace zv::test {

namespace {

QString methodOf(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object().value(QStringLiteral("method")).toString();
}

}  // namespace

WalletFixture::WalletFixture()
    : configHome("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config"))),
      configDirs("XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("etc")))
{
    m_previousConfig = SetConfiguration(&config);
    server.requireBasicAuth(kUser, kPassword);
    server.respond([this](const LocalHttpServer::Request& request) {
        auto it = m_script.find(methodOf(request.body));
        if (it == m_script.end() || it->second.first.isEmpty())
            return status(500, R"({"result":null,"error":{"code":-32601,"message":"Method not found"}})");
        auto& [answers, played] = it->second;
        return answers.at(std::min(played++, answers.size() - 1));
    });
}

WalletFixture::~WalletFixture()
{
    SetConfiguration(m_previousConfig);
}

void WalletFixture::on(const QString& method, const QStringList& bodies)
{
    QList<LocalHttpServer::Answer> answers;
    for (const QString& body : bodies) {
        LocalHttpServer::Answer answer;
        answer.body = body.toUtf8();
        answer.contentType = "application/json";
        answers << answer;
    }
    onAnswers(method, answers);
}

void WalletFixture::onAnswers(const QString& method, const QList<LocalHttpServer::Answer>& answers)
{
    m_script[method] = {answers, 0};
}

QString WalletFixture::result(const QString& json)
{
    return QStringLiteral(R"({"result":%1,"error":null,"id":"CvuXmrquxp"})").arg(json);
}

LocalHttpServer::Answer WalletFixture::status(int code, const QByteArray& body)
{
    LocalHttpServer::Answer answer;
    answer.status = code;
    answer.reason = code == 500 ? "Internal Server Error" : "X";
    answer.body = body;
    answer.contentType = "application/json";
    return answer;
}

QStringList WalletFixture::methods() const
{
    QStringList names;
    for (const LocalHttpServer::Request& request : server.received())
        names << methodOf(request.body);
    return names;
}

QStringList WalletFixture::bodies() const
{
    QStringList texts;
    for (const LocalHttpServer::Request& request : server.received())
        texts << QString::fromUtf8(request.body);
    return texts;
}

QString WalletFixture::bodyOf(const QString& method) const
{
    const QList<LocalHttpServer::Request>& received = server.received();
    for (auto it = received.crbegin(); it != received.crend(); ++it) {
        if (methodOf(it->body) == method)
            return QString::fromUtf8(it->body);
    }
    return {};
}

void WalletFixture::setWalletSetting(const QString& name, const QString& value)
{
    RegistryWriteString(HKEY_CURRENT_USER, QString::fromLatin1(kIxaCoreSettingsKey), name, value);
}

StandInProgram::StandInProgram()
{
    // A name of its own: the program counts as running when any process has its name, and
    // tests may run side by side.
    m_fileName = m_dir.filePath(QStringLiteral("ixa-qt-") + QUuid::createUuid().toString(QUuid::Id128).left(12));
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/zv_wallet_standin"), m_fileName);
    QFile::setPermissions(m_fileName, QFile::permissions(m_fileName) | QFileDevice::ExeOwner);
}

StandInProgram::~StandInProgram()
{
    for (qint64 pid : processes())
        ::kill(static_cast<pid_t>(pid), SIGTERM);
}

QList<qint64> StandInProgram::processes() const
{
    QList<qint64> ids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == m_fileName)
            ids << pid;
    }
    return ids;
}

}  // namespace zv::test
