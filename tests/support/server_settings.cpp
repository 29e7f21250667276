#include "tests/support/server_settings.h"

#include <QProcessEnvironment>

namespace zv::test {

std::optional<ServerSettings> serverSettings(const char* engine)
{
    const auto env = QProcessEnvironment::systemEnvironment();
    const QString prefix = QStringLiteral("ZV_TEST_%1_").arg(QString::fromLatin1(engine));
    if (!env.contains(prefix + QStringLiteral("HOST")))
        return std::nullopt;
    ServerSettings s;
    s.host = env.value(prefix + QStringLiteral("HOST"));
    s.port = env.value(prefix + QStringLiteral("PORT")).toInt();
    s.user = env.value(prefix + QStringLiteral("USER"));
    s.password = env.value(prefix + QStringLiteral("PASSWORD"));
    s.database = env.value(prefix + QStringLiteral("DATABASE"));
    s.readerUser = env.value(prefix + QStringLiteral("READER_USER"));
    s.readerPassword = env.value(prefix + QStringLiteral("READER_PASSWORD"));
    return s;
}

}  // namespace zv::test
