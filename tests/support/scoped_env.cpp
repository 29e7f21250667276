#include "tests/support/scoped_env.h"

#include <ctime>

#include <QFile>

namespace zv::test {

ScopedEnv::ScopedEnv(const char* name, const QString& value)
    : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
{
    qputenv(name, QFile::encodeName(value));
}

ScopedEnv::~ScopedEnv()
{
    if (m_wasSet)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

ScopedTimeZone::ScopedTimeZone(const QString& zone)
{
    m_tz.emplace("TZ", zone);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    m_tz.reset();
    tzset();
}

}  // namespace zv::test
