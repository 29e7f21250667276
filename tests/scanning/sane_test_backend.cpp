/*
 * Sets up the configuration folder that SANE reads in the tests. The folder and dll.conf are made
 * once per process, while each SaneTestBackend object writes test.conf again, the base lines first
 * and its own lines after them.
 */
#include "tests/scanning/sane_test_backend.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "tests/support/test_files.h"

namespace zv::test {

namespace {

const QStringList kBaseLines = {
    QStringLiteral("number_of_devices 2"), QStringLiteral("resolution_min 75.0"),
    QStringLiteral("resolution_max 600.0"), QStringLiteral("resolution_quant 1.0"),
    QStringLiteral("resolution 150.0"),
};

// The folder stays for the whole run: the library keeps the configuration folder it found first.
QString configDir()
{
    static QTemporaryDir dir;
    // The initialiser of a static runs once, so later calls only return the path.
    static const bool set = [] {
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(dir.path()));
        writeBytes(QDir(dir.path()).filePath(QStringLiteral("dll.conf")), "test\n");
        return true;
    }();
    Q_UNUSED(set);
    return dir.path();
}

}  // namespace

SaneTestBackend::SaneTestBackend(const QStringList& testConfLines)
{
    const QString folder = configDir();
    EXPECT_FALSE(folder.isEmpty());
    writeBytes(QDir(folder).filePath(QStringLiteral("test.conf")),
               ((kBaseLines + testConfLines).join(u'\n') + u'\n').toUtf8());
}

}  // namespace zv::test
