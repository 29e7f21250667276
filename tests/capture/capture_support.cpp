#include "tests/capture/capture_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/platform/accounts.h"

namespace zv::test {

CaptureTest::CaptureTest()
    : m_tmp("TMPDIR", dir.filePath(QStringLiteral("tmp"))), m_data("XDG_DATA_HOME", dir.filePath(QStringLiteral("daten")))
{
    QDir().mkpath(dir.filePath(QStringLiteral("tmp")));
    config.CommonFilesPath = dir.filePath(QStringLiteral("Gemeinsame Dateien")) + u'/';
    config.CurrAdminIniFileName = config.CommonFilesPath + QStringLiteral("admin.ini");
    QDir().mkpath(config.CommonFilesPath);
    SetConfiguration(&config);
    setIdentity(QStringLiteral("maria"), QStringLiteral("BUERO-PC"));
}

CaptureTest::~CaptureTest() = default;

QString CaptureTest::path(const QString& relative) const
{
    return dir.filePath(relative);
}

QString CaptureTest::makeFile(const QString& relative, const QByteArray& bytes)
{
    const QString fileName = path(relative);
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(fileName);
    file.write(bytes);
    return fileName;
}

void CaptureTest::setIdentity(const QString& user, const QString& computer)
{
    SetProcessIdentity(MakeProcessIdentity(QStringLiteral("/opt/zevara/"), computer, user, QString(), {23, 0, 0, 0}));
}

QByteArray CaptureTest::iniBytes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

}  // namespace zv::test
