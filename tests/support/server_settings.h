#pragma once

#include <optional>

#include <QString>

namespace zv::test {

// Where the database servers of scripts/services.sh listen, read from the environment
// (ZV_TEST_<ENGINE>_HOST, _PORT, _USER, _PASSWORD, _DATABASE, _READER_USER, _READER_PASSWORD).
struct ServerSettings {
    QString host;
    int port = 0;
    QString user;
    QString password;
    // MariaDB: the database name; Firebird: the path of the database file on the server.
    QString database;
    // An account that owns nothing and may do only what a test grants it.
    QString readerUser;
    QString readerPassword;
};

// The settings of "MARIADB" or "FIREBIRD"; empty when services.sh has not exported them.
std::optional<ServerSettings> serverSettings(const char* engine);

}  // namespace zv::test

// Fails the current test (never skips) when the server's settings are missing.
#define ZV_REQUIRE_SERVER(var, engine)                                                        \
    const auto var##_opt = ::zv::test::serverSettings(engine);                                 \
    ASSERT_TRUE(var##_opt.has_value())                                                         \
        << "no " engine " server: run the tests through scripts/test.sh, which starts it";    \
    const ::zv::test::ServerSettings& var = *var##_opt
