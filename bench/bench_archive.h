#pragma once

// The SQLite archives of the main window's benchmark programs: documents of type "Brief" with
// a name, a number and one of 25 projects ("2000 Projekt" to "2024 Projekt").

#include <memory>

#include <QApplication>
#include <QString>

#include "archive/archive_db.h"
#include "capture/install_points.h"
#include "tests/archive/archive_support.h"

namespace zv::bench {

// The offscreen application of a benchmark program (unless a platform is asked for) and its
// SQLite place with dialogs answered headless and the capture install points registered.
struct BenchSetUp {
    BenchSetUp(int& argc, char** argv) : app(prepare(argc), argv) { place.ui.allowUnscripted(); }
    // Runs before the members are made: the place saves install points when it is made, so they
    // must be registered by then.
    static int& prepare(int& argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        RegisterCaptureInstallPoints();
        return argc;
    }

    QApplication app;
    test::ArchivePlace place{test::Engine::SQLite};
};

// Creates the archive file in the place's folder with `count` documents; null when it cannot be
// made.
inline std::unique_ptr<TArchiveDB> MakeBenchArchive(test::ArchivePlace& place, const QString& file, int count)
{
    auto archive = place.sqliteArchive(file);
    if (!archive->CreateNewDatabase(nullptr))
        return nullptr;
    archive->Open();
    TFDConnection& c = archive->Connection();
    c.StartTransaction();
    for (int i = 1; i <= count; ++i)
        c.ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, doctype, name, project, docno) "
                                 "VALUES (:id, 'Brief', 'O', :name, :project, :docno)"),
                  {i, QStringLiteral("Dokument %1").arg(i), QStringLiteral("%1 Projekt").arg(2000 + i % 25),
                   QStringLiteral("D-%1").arg(i)});
    c.Commit();
    return archive;
}

}  // namespace zv::bench
