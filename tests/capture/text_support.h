#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "capture/text/file_converter.h"
#include "tests/capture/capture_support.h"

namespace zv {
class TConfiguration;
}

namespace zv::test {

// A capture test with a work folder and a program folder of its own, for the text extraction.
class TextTest : public CaptureTest {
protected:
    TextTest();
    ~TextTest() override;

    // The work folder, with trailing "/".
    QString work() const { return m_work; }
    // The program folder, with trailing "/", where an outside extractor may be put.
    QString programFolder() const { return path(QStringLiteral("Programm/")); }
    // What the conversions left in the work folder (its "ScanSnap" folder and the office
    // program's profiles aside, but any lock on a profile or in one).
    QStringList workLeftovers() const;
    // A ZIP archive below the test's folder holding files of the names and contents (in order).
    QString makeZip(const QString& relative, const std::vector<std::pair<QString, QByteArray>>& entries);
    // An executable shell script in the program folder.
    QString makeScript(const QString& name, const QByteArray& body, bool executable = true);
    // A converter on the file whose outside programs live in the program folder.
    std::unique_ptr<TFileConverter> converter(const QString& fileName, IProgressWindow* window = nullptr);

private:
    QString m_work;
    QString m_savedWorkFolder;
};

// Prepares the files on a pool of `threads` workers with the run's settings and expects each
// prepared text to equal the main thread's text of the file, which must hold one of `marks`.
void ExpectPoolTextsEqualMainThread(const QStringList& files, const TConfiguration& config, int threads,
                                    const QStringList& marks);

}  // namespace zv::test
