/*
 * Gives tests of drawing access an archive with one document, a file on disk for it and a modelled
 * drawing under the same path. The constructor prepares these in that order and collects log lines
 * from its first step on. Tests then change the stored row through update(), write options with
 * acadIni() and read results back with stored().
 */
#include "tests/cad/cad_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "cad/install_points.h"
#include "foundation/ansi_codec.h"

namespace zv::test {

namespace {
const bool kCadPointsRegistered = (RegisterCadInstallPoints(), true);
}

void CadTest::touch(const QString& fileName, const QDateTime& time)
{
    // ReadWrite keeps the content, where WriteOnly alone would truncate it; setFileTime() needs
    // the file open.
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
}

CadTest::CadTest(bool withLayoutField)
{
    // Installed first, so that lines logged while the archive is created are traced too. The
    // lambda holds this, which is why the destructor puts the previous hook back before trace is
    // destroyed.
    m_previousHook = InstallInfoLogLineHook([this](const QString& line) { trace << line; });
    EXPECT_TRUE(place.ready());
    place.keepProgramFoldersInside();
    EXPECT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    if (withLayoutField)
        archive->Connection().ExecSQL(QStringLiteral("ALTER TABLE document ADD acadlay VARCHAR(250)"));
    dwgFile = file(QStringLiteral("Zeichnungen/Plan 1.dwg"));
    archive->Connection().ExecSQL(
        QStringLiteral("INSERT INTO document (docid, applname, doctype, docno, name, receiptdate, createdate, filename) "
                       "VALUES (1, 'AutoCAD', 'F', 'Z-100', 'Welle', '2025-04-03 10:30:00', '2025-01-01 08:00:00', "
                       ":parFileName)"),
        {dwgFile});
    show();
    dwg = world.drawing(dwgFile);
}

CadTest::~CadTest()
{
    InstallInfoLogLineHook(m_previousHook);
}

void CadTest::acadIni(const QStringList& lines, const QString& name)
{
    // The name is appended without a separator, so common() has to end with a slash.
    QFile f(common() + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(toAnsi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

QString CadTest::file(const QString& relative, const QByteArray& bytes)
{
    const QString path = place.dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QVariant CadTest::stored(const char* column)
{
    // The column goes in as text because an SQL parameter can stand for a value but not for a
    // column name.
    return archive->Connection().ExecSQLScalar(
        QStringLiteral("SELECT %1 FROM document WHERE docid=1").arg(QLatin1String(column)));
}

void CadTest::show()
{
    showDocumentRow(*archive, dtsDocument, 1);
}

void CadTest::update(const QString& assignments)
{
    // The assignments are SQL text, so the caller quotes the values, as in "name='Welle'" or
    // "ftiupdate=NULL". Showing the row again makes the open document query hold the new values.
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET %1 WHERE docid=1").arg(assignments));
    show();
}

}  // namespace zv::test
