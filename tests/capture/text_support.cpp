#include "tests/capture/text_support.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "capture/text/file_converter.h"
#include "capture/text/prepared_text_pool.h"
#include "foundation/files/zip_archive.h"
#include "foundation/settings/configuration.h"

namespace zv::test {

TextTest::TextTest() : m_work(path(QStringLiteral("Arbeit/"))), m_savedWorkFolder(WorkFolder)
{
    QDir().mkpath(m_work);
    QDir().mkpath(programFolder());
    WorkFolder = m_work;
}

TextTest::~TextTest()
{
    WorkFolder = m_savedWorkFolder;
}

QStringList TextTest::workLeftovers() const
{
    QStringList left = QDir(m_work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.removeAll(QStringLiteral("ScanSnap"));
    // The office program's profiles are kept for later conversions, not the locks on them.
    left.removeAll(QStringLiteral("LibreOffice"));
    QDirIterator locks(m_work + QStringLiteral("LibreOffice"), {QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (locks.hasNext())
        left << locks.next();
    return left;
}

QString TextTest::makeZip(const QString& relative, const std::vector<std::pair<QString, QByteArray>>& entries)
{
    const QString staging = path(QStringLiteral("zipquelle/") + relative + u'/');
    QStringList files;
    for (const auto& [name, bytes] : entries)
        files << makeFile(QStringLiteral("zipquelle/") + relative + u'/' + name, bytes);
    const QString archive = path(relative);
    QDir().mkpath(QFileInfo(archive).absolutePath());
    ZipFiles(archive, files, 0, false, QString());
    QDir(staging).removeRecursively();
    return archive;
}

QString TextTest::makeScript(const QString& name, const QByteArray& body, bool executable)
{
    const QString fileName = makeFile(QStringLiteral("Programm/") + name, "#!/bin/sh\n" + body);
    const QFile::Permissions execute = QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    const QFile::Permissions permissions = QFile::permissions(fileName);
    QFile::setPermissions(fileName,
                          executable ? permissions | QFile::ExeOwner | QFile::ExeUser : permissions & ~execute);
    return fileName;
}

std::unique_ptr<TFileConverter> TextTest::converter(const QString& fileName, IProgressWindow* window)
{
    auto result = std::make_unique<TFileConverter>(fileName, window);
    result->Setup.ProgramFolder = programFolder();
    return result;
}

void ExpectPoolTextsEqualMainThread(const QStringList& files, const TConfiguration& config, int threads,
                                    const QStringList& marks)
{
    TPreparedTextPool pool(threads);
    for (const QString& file : files)
        pool.Prepare(file, config.Snapshot());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QString expected;
        GetDocumentFileText(file, expected, true);
        const std::shared_ptr<TPreparedTextEntry> entry = pool.Claim(file);
        ASSERT_NE(entry, nullptr);
        const std::optional<TPreparedText> prepared = entry->Wait();
        ASSERT_TRUE(prepared.has_value());
        EXPECT_EQ(prepared->Text, expected);
        EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [&](const QString& mark) { return expected.contains(mark); }));
    }
}

}  // namespace zv::test
