#pragma once

#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include "archive/archive_db.h"
#include "database/module_hooks.h"
#include "tests/archive/archive_support.h"
#include "tests/support/cad_drawing_model.h"

namespace zv::test {

// An open SQLite archive whose document 1 "Welle" (number "Z-100", received on 3.4.2025 10:30)
// has the drawing "Zeichnungen/Plan 1.dwg" of the place, the column acadlay when asked, the drawing
// program's model with that drawing on its disk, and the info log's trace lines.
class CadTest : public ::testing::Test {
protected:
    explicit CadTest(bool withLayoutField = true);
    ~CadTest() override;

    // Writes acad.ini in the common files folder (Windows-1252, CRLF).
    void acadIni(const QStringList& lines, const QString& name = QStringLiteral("acad.ini"));
    // Writes a file below the place (its folders made) and returns its path.
    QString file(const QString& relative, const QByteArray& bytes = "x");
    // Sets the file's modification time.
    static void touch(const QString& fileName, const QDateTime& time);
    // The document's stored value.
    QVariant stored(const char* column);
    // Opens the document query on document 1.
    void show();
    // Sets the columns of document 1 in the database and shows it again.
    void update(const QString& assignments);

    QString common() const { return place.config.CommonFilesPath; }

    ArchivePlace place{Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    CadWorld world;
    QString dwgFile;
    Doc dwg;
    QStringList trace;

private:
    RestoreInstallPoints m_points{"AcadComName"};
    TInfoLogLineHook m_previousHook;
};

}  // namespace zv::test
