// Unit: import_path (the folder import's logic: search, file test, list, import run, log file,
// command-line run)

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_document.h"
#include "capture/import/import_path.h"
#include "capture/import/importable_file.h"
#include "capture/import/importer.h"
#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"
#include "tests/capture/import_support.h"
#include "tests/support/error_message.h"

namespace zv {
namespace {

// The logic's view: the bar's (position, maximum) at every change, and a hook run at every
// processing of pending events (the user acting meanwhile).
class RecordingView : public IImportPathView {
public:
    void ImportPathChanged(TImportPathPart part) override
    {
        if (part == TImportPathPart::Progress && logic)
            bar.emplace_back(logic->ProgressPosition(), logic->ProgressMaximum());
    }
    void ProcessPendingEvents() override
    {
        ++eventRounds;
        if (whilePending)
            whilePending(eventRounds);
    }

    TImportPath* logic = nullptr;
    std::vector<std::pair<int, int>> bar;
    int eventRounds = 0;
    std::function<void(int round)> whilePending;
};

// A folder import on an SQLite archive with the document types of ImportPlace ("PDF" .pdf,
// "Text" .txt, "Mail" .eml) and the folder "Suche" to search.
class ImportPathTest : public ::testing::Test {
protected:
    ImportPathTest()
    {
        QDir().mkpath(root());
        QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
        logic = make();
    }
    std::unique_ptr<TImportPath> make()
    {
        auto made = std::make_unique<TImportPath>(settingsFile(), &view);
        made->Importer().SetArchive(p.archive.get());
        made->Pause = [](int) {};
        view.logic = made.get();
        return made;
    }
    QString settingsFile() const { return p.place.dir.filePath(QStringLiteral("Benutzer/FormImportPath.ini")); }
    // The search folder, with trailing "/".
    QString root() const { return p.place.dir.filePath(QStringLiteral("Suche")) + u'/'; }
    QString file(const QString& relative, const QByteArray& bytes = "Inhalt")
    {
        const QString name = root() + relative;
        QDir().mkpath(QFileInfo(name).absolutePath());
        QFile out(name);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << qPrintable(name);
        out.write(bytes);
        return name;
    }
    // The entries, relative to the search folder, sorted, with "-" for unticked and "x" for
    // disabled ones.
    QStringList listed() const
    {
        QStringList names;
        for (const TImportPathEntry& entry : logic->Entries()) {
            QString name = entry.fileName.startsWith(root()) ? entry.fileName.mid(root().size()) : entry.fileName;
            if (!entry.checked)
                name += u'-';
            if (!entry.enabled)
                name += u'x';
            names << name;
        }
        names.sort();
        return names;
    }
    QStringList lastLines(int count) const { return logic->Messages().mid(logic->Messages().size() - count); }
    void search(const QString& mask, bool subDirs = true)
    {
        logic->SetEditPathText(root());
        logic->SetEditMask(mask);
        logic->SetSubDirs(subDirs);
        logic->ExecuteSearch(false);
    }
    QByteArray logBytes() const
    {
        QFile log(logic->LogFileName());
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray("<fehlt>");
    }

    test::ImportPlace p;
    RecordingView view;
    std::unique_ptr<TImportPath> logic;
};

// The masks as typed: a blank field is "*.*", ";" separates without trimming (a blank after it
// belongs to the next mask), no case, a name matching two masks is listed and counted once, a
// hidden sub-folder is searched and its files refused, sub-folders only when asked. The closing
// lines count the files added and the refusals by reason.
TEST_F(ImportPathTest, SearchMasks)
{
    file(QStringLiteral("a.pdf"));
    file(QStringLiteral("b.TXT"));
    file(QStringLiteral("unter/c.pdf"));
    file(QStringLiteral(".versteckt/d.pdf"));
    struct Case {
        const char* mask;
        bool subDirs;
        QStringList listed;
        QString filtered;
        QString ignored;
    };
    const Case cases[] = {
        {"", true, {"a.pdf", "b.TXT", "unter/c.pdf"}, "3", "Verborgenes Verzeichnis=1"},
        {"*.pdf;*.txt", true, {"a.pdf", "b.TXT", "unter/c.pdf"}, "3", "Verborgenes Verzeichnis=1"},
        {"*.pdf; *.txt", true, {"a.pdf", "unter/c.pdf"}, "2", "Verborgenes Verzeichnis=1"},
        {"*.pdf;a*", false, {"a.pdf"}, "1", ""},
        {"[ab].*", false, {"a.pdf", "b.TXT"}, "2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        logic = make();
        search(QString::fromUtf8(c.mask), c.subDirs);
        EXPECT_EQ(listed(), c.listed);
        EXPECT_EQ(lastLines(2), (QStringList {c.filtered + QStringLiteral(" Dateien für Import gefiltert."),
                                              QStringLiteral("Ignorierte Dateien: ") + c.ignored}));
        if (QString::fromUtf8(c.mask).isEmpty()) {
            EXPECT_EQ(logic->EditMask(), QStringLiteral("*.*"));
        }
        EXPECT_EQ(logic->Messages().first().toStdString(),
                  "Zur Beschleunigung kann während der Suche \"Nur neue Dateien importieren\" deaktiviert werden. "
                  "Vor Import wieder aktiveren!");
        EXPECT_EQ(logic->RunState(), TImportPath::TRunState::Idle);
        EXPECT_TRUE(logic->PanelVisible());
    }
}

// Unregistered extensions are named newest first, each once; the walk line counts accepted
// files, files and folders.
TEST_F(ImportPathTest, IgnoredTypesNewestFirst)
{
    file(QStringLiteral("1.abc"));
    file(QStringLiteral("2.xyz"));
    file(QStringLiteral("3.abc"));
    file(QStringLiteral("4.pdf"));
    p.place.config.ImpRegApplInAutoImp = true;
    QStringList tried;
    const test::RestoreInstallPoints points {"ImportFileTypeRegistrar"};
    InstallImportFileTypeRegistrar([&](const QString& ext, const QString&) {
        tried << ext;
        return false;
    });
    search(QStringLiteral("*.*"));
    ASSERT_EQ(tried.size(), 2);
    const QStringList lines = lastLines(4);
    EXPECT_EQ(lines[0], QStringLiteral("1 von 4 Dateien aus 1 Verzeichnissen gefiltert..."));
    EXPECT_EQ(lines[1], QStringLiteral("Ignorierte Dateitypen (Es ist kein geeigneter Dokumenttyp registriert.): ") +
                            tried[1] + QStringLiteral(", ") + tried[0]);
    EXPECT_EQ(lines[3], QStringLiteral("Ignorierte Dateien: Unbekannter Dokumenttyp=3"));
}

// The file test: refusals by the watched sub-folders and by the archive's duplicates (by
// content, or by name when so configured); a test that raises refuses.
TEST_F(ImportPathTest, CheckFile)
{
    const QString stored = p.sourceFile(QStringLiteral("schon.txt"), "gespeichert");
    ASSERT_EQ(p.importFile(stored, iomNever), 1);
    const QString storedName = p.archive->CurrDocument().FileName();
    const QString sameContent = file(QStringLiteral("kopie.txt"), "gespeichert");
    const QString fresh = file(QStringLiteral("erlaubt/neu.txt"), "neu");
    const QString elsewhere = file(QStringLiteral("anderswo/neu.txt"), "neu");
    // An archive that is not connected fails the duplicate test.
    const std::unique_ptr<TArchiveDB> unconnected = p.place.archive();

    struct Case {
        const char* label;
        QString fileName;
        bool onlyNew;
        bool byName;
        bool watched;
        QString reason;  // empty: accepted; "*": accepted, but refused on an archive that fails
    };
    const Case cases[] = {
        {"new file", fresh, true, false, false, {}},
        {"same content", sameContent, true, false, false, QStringLiteral("Bereits vorhanden")},
        {"same content, duplicates allowed", sameContent, false, false, false, {}},
        {"same content, by file name", sameContent, true, true, false, {}},
        {"stored file, by file name", storedName, true, true, false, QStringLiteral("Bereits vorhanden")},
        {"watched sub-folder", fresh, false, false, true, {}},
        {"other sub-folder", elsewhere, false, false, true, QStringLiteral("Nicht im überwachten Pfad")},
        {"the test raises", fresh, true, false, false, QStringLiteral("*")},
    };
    p.place.config.DirWatch = true;
    p.place.config.DwMyFiles = false;
    p.place.config.DwPathCmd = root();
    p.place.config.DwSubTrees = true;
    p.place.config.DwDirList = {root() + QStringLiteral("erlaubt")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        logic.reset();
        QFile::remove(settingsFile());
        logic = make();
        if (c.watched)
            logic->SelectDirWatchPath();
        logic->SetOnlyNewFiles(c.onlyNew);
        p.place.config.ImpFindDuplicateByFileName = c.byName;
        QString reason;
        const bool accepted = logic->CheckFile(c.fileName, reason);
        EXPECT_EQ(accepted, c.reason.isEmpty() || c.reason == QLatin1String("*")) << reason.toStdString();
        if (c.reason == QLatin1String("*")) {
            logic->Importer().SetArchive(unconnected.get());
            EXPECT_FALSE(logic->CheckFile(c.fileName, reason));
            EXPECT_FALSE(reason.isEmpty());
            continue;
        }
        EXPECT_EQ(reason.toStdString(), c.reason.toStdString());
    }
}

// Choosing the watched folder shows it expanded, takes the watch's sub-folder switch and ticks
// only new files; typing a folder deselects it. The search may start only for an existing
// folder or the watched one.
TEST_F(ImportPathTest, WatchedFolderAndSearchEnabled)
{
    p.place.config.DwMyFiles = false;
    p.place.config.DwPathCmd = root() + QStringLiteral("/eingang");
    p.place.config.DwSubTrees = false;
    logic->SetOnlyNewFiles(false);
    logic->SelectDirWatchPath();
    EXPECT_EQ(logic->EditPathText(), QStringLiteral("überwachtes Verzeichnis: ") + root() + QStringLiteral("eingang/"));
    EXPECT_FALSE(logic->SubDirs());
    EXPECT_TRUE(logic->OnlyNewFiles());
    EXPECT_TRUE(logic->SearchEnabled());
    logic->SetEditPathText(root() + QStringLiteral("fehlt"));
    EXPECT_FALSE(logic->SearchDirWatchPath());
    EXPECT_FALSE(logic->SearchEnabled());
    logic->SetEditPathText(root());
    EXPECT_TRUE(logic->SearchEnabled());
}

// The list: names compare exactly, a file listed again is enabled and ticked again, the import
// group counts the ticked entries.
TEST_F(ImportPathTest, ListRules)
{
    const QString upper = root() + QStringLiteral("A.pdf");
    const QString lower = root() + QStringLiteral("a.pdf");
    logic->AddFileToList(upper, false, false, false);
    logic->AddFileToList(lower, false, true, false);
    EXPECT_EQ(listed(), (QStringList {QStringLiteral("A.pdf-"), QStringLiteral("a.pdf-")}));
    EXPECT_EQ(logic->SelectedEntry(), 1) << logic->Entries().size();
    EXPECT_FALSE(logic->PanelVisible());

    struct Case {
        std::vector<bool> ticks;
        QString header;
        bool enabled;
    };
    const Case cases[] = {
        {{false, false}, QStringLiteral("3. Dateien importieren"), false},
        {{true, false}, QStringLiteral("3. Datei importieren"), true},
        {{true, true}, QStringLiteral("3. Import von 2 Dateien"), true},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < c.ticks.size(); ++i)
            logic->SetEntryChecked(int(i), c.ticks[i]);
        EXPECT_EQ(logic->ImportHeader(), c.header);
        EXPECT_EQ(logic->ExecuteEnabled(), c.enabled);
        EXPECT_TRUE(logic->PanelVisible());
    }

    // An imported entry comes back ticked and enabled when the search finds it again.
    file(QStringLiteral("a.pdf"));
    logic->SetEditMask(QStringLiteral("a.pdf"));
    logic->CheckAll(false);
    logic->SetOnlyNewFiles(false);
    logic->SetEditPathText(root());
    logic->ExecuteSearch(false);
    EXPECT_EQ(listed(), (QStringList {QStringLiteral("A.pdf-"), QStringLiteral("a.pdf")}));
    EXPECT_EQ(lastLines(2).first(), QStringLiteral("0 Dateien für Import gefiltert."));
    EXPECT_EQ(logic->SelectedEntry(), -1);
}

// An import end to end: the ticked files are handed over and imported, each imported entry
// unticked and disabled; the bar runs over 500 with the importer's steps; the grid is detached
// while searching and importing; the closing lines name the log file and the count, and a file
// gone meanwhile stays ticked, which the German closing line explains.
TEST_F(ImportPathTest, ImportRun)
{
    const QString one = file(QStringLiteral("eins.txt"), "eins");
    file(QStringLiteral("zwei.txt"), "zwei");
    file(QStringLiteral("drei.txt"), "drei");
    const QString gone = file(QStringLiteral("weg.txt"), "weg");
    search(QStringLiteral("*.txt"));
    logic->SetEntryChecked(int(std::find_if(logic->Entries().begin(), logic->Entries().end(),
                                            [&](const TImportPathEntry& e) { return e.fileName == one; }) -
                               logic->Entries().begin()),
                           false);
    QFile::remove(gone);
    p.mainWindow.calls.clear();
    view.bar.clear();

    logic->ExecuteImport();

    EXPECT_EQ(p.documents().size(), 2);
    EXPECT_EQ(listed(), (QStringList {QStringLiteral("drei.txt-x"), QStringLiteral("eins.txt-"),
                                      QStringLiteral("weg.txt"), QStringLiteral("zwei.txt-x")}));
    EXPECT_EQ(p.dialog.shown.size(), 2u);  // every file with its dialog
    EXPECT_EQ(lastLines(3), (QStringList {QStringLiteral("Logdatei \"") + logic->LogFileName() +
                                              QStringLiteral("\" erstellt."),
                                          QStringLiteral("2 Dateien importiert."),
                                          QStringLiteral("Nicht importierte Dateien sind entweder nicht mehr vorhanden "
                                                         "oder, bei der Option \"Nur neue Dateien importieren\", "
                                                         "bereits im Archiv enthalten.")}));
    EXPECT_EQ(p.mainWindow.calls.first(), QStringLiteral("Grid detached"));
    EXPECT_EQ(p.mainWindow.calls.last(), QStringLiteral("Grid attached"));
    // Handing over three names (pos × 100 / 6, then the two found, pos × 100 / 4): 0, 16, 33, 50, 75 of 500;
    // then 100; importing two of them (pos × 400 / 2 + 100): 300 and 500; at the end 0 of 100.
    std::vector<std::pair<int, int>> bar;
    for (const auto& step : view.bar)
        if (bar.empty() || bar.back() != step)
            bar.push_back(step);
    const std::vector<std::pair<int, int>> expectedBar {{0, 100}, {0, 500},   {16, 500},  {33, 500}, {50, 500},
                                                        {75, 500}, {100, 500}, {300, 500}, {500, 500}, {0, 100}};
    EXPECT_EQ(bar, expectedBar);
    EXPECT_EQ(logic->RunState(), TImportPath::TRunState::Idle);
    EXPECT_TRUE(logic->ControlsEnabled());
    EXPECT_TRUE(p.place.ui.errorLogLines().contains(QStringLiteral("Datei-Import gestartet, Verzeichnis \"") + root() +
                                                    QStringLiteral("\", Logdatei: \"") + logic->LogFileName() +
                                                    u'"'));

    // Imported entries come back ticked and enabled when the search finds them again.
    logic->SetOnlyNewFiles(false);
    search(QStringLiteral("*.txt"));
    EXPECT_EQ(listed(), (QStringList {QStringLiteral("drei.txt"), QStringLiteral("eins.txt"), QStringLiteral("weg.txt"),
                                      QStringLiteral("zwei.txt")}));
}

// A cancel confirmed while the files are handed over, in the pause before the import or during
// the import ends the run there and leaves nothing queued: the next import takes every file
// not yet imported once.
TEST_F(ImportPathTest, CancelledImportLeavesNothingQueued)
{
    enum class When { HandOver, Pause, Import };
    struct Case {
        const char* label;
        When when;
    };
    for (const Case& c : {Case {"handing over", When::HandOver}, Case {"pausing", When::Pause},
                          Case {"importing", When::Import}}) {
        SCOPED_TRACE(c.label);
        const QString folder = QString::fromLatin1(c.label) + u'/';
        for (const char* name : {"eins.txt", "zwei.txt", "drei.txt"})
            file(folder + QString::fromLatin1(name), QByteArray(c.label) + name);
        logic->SetEditPathText(root() + folder);
        logic->SetEditMask(QStringLiteral("*.txt"));
        logic->ExecuteSearch(false);
        ASSERT_EQ(logic->CheckedCount(), 3);
        logic->SetOnlyNewFiles(false);
        const qsizetype before = p.documents().size();
        bool cancelled = false;
        const auto cancel = [&] {
            if (!cancelled) {
                cancelled = true;
                logic->Cancel(true);
            }
        };
        view.whilePending = [&](int) {
            if (logic->RunState() != TImportPath::TRunState::Importing)
                return;
            if ((c.when == When::HandOver && !logic->Importer().Executing() && logic->Importer().ItemCount() > 0) ||
                (c.when == When::Import && logic->Importer().Executing()))
                cancel();
        };
        logic->Pause = [&](int) {
            if (c.when == When::Pause)
                cancel();
        };
        p.place.ui.answer(mrOk);
        p.place.ui.answer(mrYes);
        logic->ExecuteImport();
        view.whilePending = nullptr;
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(logic->Importer().ItemCount(), 0);
        EXPECT_TRUE(logic->Messages().contains(QStringLiteral("Abbruch durch Benutzer")));
        const qsizetype importedFirst = p.documents().size() - before;
        EXPECT_LT(importedFirst, 3);
        if (c.when != When::Import) {
            EXPECT_EQ(importedFirst, 0);
        }

        p.place.ui.answer(mrOk);
        logic->ExecuteImport();
        EXPECT_EQ(p.documents().size() - before, 3);
        EXPECT_EQ(logic->CheckedCount(), 0);
    }
}

// With pick lists not updated during imports the dialog says so when shown, and the project
// list is refreshed once after the import.
TEST_F(ImportPathTest, SpeedUpRefreshesTheProjectListAfterwards)
{
    p.place.config.ImpSpeedUp = true;
    logic->Show();
    EXPECT_EQ(logic->Messages(),
              (QStringList {QStringLiteral("Auswahllisten (Projekt u.a.) werden während des Imports nicht aktualisiert,"),
                            QStringLiteral("weil [Import] SpeedUp=1 in der admin.ini aktiviert ist.")}));
    file(QStringLiteral("eins.txt"));
    search(QStringLiteral("*.txt"));
    logic->ExecuteImport();
    EXPECT_EQ(p.documents().size(), 1);
    EXPECT_EQ(p.mainWindow.calls.filter(QStringLiteral("PickListChanged")),
              QStringList {QStringLiteral("PickListChanged(project)")});
}

// Without only new files the user is warned first; anything but OK ends there.
TEST_F(ImportPathTest, NoDuplicateAvoidanceQuestion)
{
    file(QStringLiteral("eins.txt"), "eins");
    search(QStringLiteral("*.txt"));
    logic->SetOnlyNewFiles(false);
    for (const int answer : {mrCancel, mrOk}) {
        p.place.ui.answer(answer);
        logic->ExecuteImport();
        const TaskDialogRequest& asked = p.place.ui.dialogs().back();
        EXPECT_EQ(asked.title, QStringLiteral("Keine Dublettenvermeidung"));
        EXPECT_EQ(asked.text, QStringLiteral("\"Nur neue Dateien importieren\" ist nicht aktiviert."));
        EXPECT_EQ(asked.helpContext, 2154);
        EXPECT_EQ(asked.defaultButton, TMsgDlgBtn::mbOK);
        EXPECT_EQ(p.documents().size(), answer == mrOk ? 1 : 0);
    }
}

// The log file is made anew for every import: the header with the archive, the path, the
// checksum, the DFEF switch and import.ini between two rules, the cloud key masked, in
// Windows-1252; the later lines appended.
TEST_F(ImportPathTest, LogFileHoldsTheLastImport)
{
    QFile ini(p.place.config.CommonFilesPath + QStringLiteral("import.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Rechnungen]\r\nPfad=/rechnungen/\r\ncloud.azure.key = geheim\r\nName=Bücher\r\n");
    ini.close();
    for (const char* name : {"erste.txt", "zweite.txt"}) {
        SCOPED_TRACE(name);
        file(QString::fromLatin1(name), name);
        logic = make();
        search(QString::fromLatin1(name));
        logic->ExecuteImport();
    }
    const QString text = QString::fromLatin1(logBytes());
    EXPECT_FALSE(text.contains(QLatin1String("erste.txt")));
    EXPECT_FALSE(text.contains(QLatin1String("geheim")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_GE(lines.size(), 12);
    EXPECT_TRUE(lines[0].endsWith(QLatin1String(": Dateien importieren"))) << lines[0].toStdString();
    const QString rule(60, u'-');
    const QStringList expected {QStringLiteral("  geöffnetes Archiv: ") + p.archive->DBFileName(),
                                QStringLiteral("  Importprofil: ") + root(),
                                QStringLiteral("  Checksum: ") + ImportProfiles().GetChecksumInfo(),
                                QStringLiteral("  DFEF: nein"),
                                rule,
                                ImportProfiles().IniFileName(),
                                QStringLiteral("[Rechnungen]"),
                                QStringLiteral("Pfad=/rechnungen/"),
                                QStringLiteral("cloud.azure.key =***"),
                                QStringLiteral("Name=Bücher"),
                                rule,
                                QStringLiteral("1 Dateien an Importschnittstelle übergeben...")};
    EXPECT_EQ(lines.mid(1, expected.size()), expected);
    EXPECT_TRUE(logBytes().contains("Name=B\xfc" "cher"));
    EXPECT_EQ(lines.last(), QStringLiteral("1 Dateien importiert."));
}

// A log file that cannot be written ends the run with its error; the dialog leaves its running
// state and nothing is imported.
TEST_F(ImportPathTest, LogFileNotWritable)
{
    file(QStringLiteral("eins.txt"));
    const QString logs = p.place.config.CommonFilesPath + QStringLiteral("Logs");
    struct Case {
        const char* label;
        std::function<void()> block;
    };
    const Case cases[] = {
        {"no folder", [&] {
             QFile blocker(logs);
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         }},
        // Every write fails while opening works, as on a full disk.
        {"full disk", [&] {
             QFile::remove(logs);
             ASSERT_TRUE(QDir().mkpath(logs));
             ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), logs + QStringLiteral("/ImpFiles.log")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        search(QStringLiteral("*.txt"));
        c.block();
        EXPECT_THROW(logic->ExecuteImport(), EZeError);
        EXPECT_EQ(p.documents().size(), 0);
        EXPECT_EQ(logic->RunState(), TImportPath::TRunState::Idle);
        EXPECT_TRUE(logic->ControlsEnabled());
        EXPECT_EQ(p.mainWindow.calls.last(), QStringLiteral("Grid attached"));
    }
}

// A missing folder raises and the dialog leaves its running state.
TEST_F(ImportPathTest, MissingFolder)
{
    logic->SetEditPathText(root() + QStringLiteral("fehlt"));
    EXPECT_EQ(test::errorOf([&] { logic->ExecuteSearch(false); }),
              QStringLiteral("Das Verzeichnis \"") + root() + QStringLiteral("fehlt/\" wurde nicht gefunden."));
    EXPECT_EQ(logic->RunState(), TImportPath::TRunState::Idle);
    EXPECT_TRUE(logic->ControlsEnabled());
    EXPECT_EQ(p.mainWindow.calls, (QStringList {QStringLiteral("Grid detached"), QStringLiteral("Grid attached")}));
}

// Any answer but Yes to the blockchain question switches the automatic storage off while the
// dialog lives; when it ends the value is back.
TEST_F(ImportPathTest, BlockchainQuestion)
{
    file(QStringLiteral("eins.txt"));
    for (const int answer : {mrYes, mrNo, mrCancel}) {
        SCOPED_TRACE(answer);
        p.place.config.BlockchainAutoStore = 2;
        logic = make();
        logic->Show();
        p.place.ui.answer(answer);
        search(QStringLiteral("*.txt"));
        const TaskDialogRequest& asked = p.place.ui.dialogs().back();
        EXPECT_EQ(asked.title, QStringLiteral("Blockchain-Revision"));
        EXPECT_EQ(asked.type, TMsgDlgType::mtWarning);
        EXPECT_EQ(asked.defaultButton, TMsgDlgBtn::mbNo);
        EXPECT_EQ(asked.helpContext, 2711);
        EXPECT_EQ(p.place.config.BlockchainAutoStore, answer == mrYes ? 2 : 0);
        EXPECT_EQ(logic->Messages().contains(QStringLiteral("Blockchain wurde deaktiviert.")), answer != mrYes);
        logic->EndDialog();
        EXPECT_EQ(p.place.config.BlockchainAutoStore, 2);
    }
}

// The silent search asks first: No does nothing, Yes searches and imports without a dialog per
// file.
TEST_F(ImportPathTest, SilentSearch)
{
    file(QStringLiteral("eins.txt"));
    logic->SetEditPathText(root());
    p.place.ui.answer(mrNo);
    logic->ExecuteSearch(true);
    EXPECT_TRUE(logic->Entries().empty());
    const TaskDialogRequest& asked = p.place.ui.dialogs().back();
    EXPECT_EQ(asked.title, QStringLiteral("Ohne Rückfrage importieren"));
    EXPECT_EQ(asked.defaultButton, TMsgDlgBtn::mbYes);
    EXPECT_EQ(asked.helpContext, 2150);

    p.place.ui.answer(mrYes);
    logic->ExecuteSearch(true);
    EXPECT_EQ(p.documents().size(), 1);
    EXPECT_TRUE(p.dialog.shown.empty());
}

// A cancel confirmed during the walk ends it after the current entry and no import follows.
TEST_F(ImportPathTest, CancelDuringSearch)
{
    for (int i = 0; i < 5; ++i)
        file(QStringLiteral("%1.txt").arg(i));
    p.place.ui.answer(mrYes);
    p.place.ui.answer(mrYes);
    view.whilePending = [&](int round) {
        if (round == 2)
            logic->Cancel(false);
    };
    logic->SetEditPathText(root());
    logic->ExecuteSearch(true);
    EXPECT_EQ(logic->Entries().size(), 2u);
    EXPECT_TRUE(logic->Messages().contains(QStringLiteral("Abbruch durch Benutzer")));
    EXPECT_EQ(p.documents().size(), 0);
}

// A folder link that points above itself is searched once; a link to a folder outside is
// searched.
TEST_F(ImportPathTest, FolderLinksSearchedOnce)
{
    file(QStringLiteral("oben.txt"));
    file(QStringLiteral("unten/mitte.txt"));
    QFile::link(root(), root() + QStringLiteral("unten/zurueck"));
    const QString outside = p.place.dir.filePath(QStringLiteral("Extern"));
    QDir().mkpath(outside);
    QFile extern_(outside + QStringLiteral("/fern.txt"));
    ASSERT_TRUE(extern_.open(QIODevice::WriteOnly));
    extern_.close();
    QFile::link(outside, root() + QStringLiteral("verweis"));
    search(QStringLiteral("*.txt"));
    EXPECT_EQ(listed(), (QStringList {QStringLiteral("oben.txt"), QStringLiteral("unten/mitte.txt"),
                                      QStringLiteral("verweis/fern.txt")}));

    // A link to a folder that the walk also meets under its own name: whichever comes first,
    // its files are listed once.
    ASSERT_TRUE(QFile::link(root() + QStringLiteral("unten"), root() + QStringLiteral("geschwister")));
    logic = make();
    search(QStringLiteral("*.txt"));
    const QStringList names = listed();
    EXPECT_EQ(names.filter(QStringLiteral("mitte.txt")).size(), 1) << names.join(u' ').toStdString();
    EXPECT_EQ(names.size(), 3) << names.join(u' ').toStdString();
}

// The watched sub-folder test compares folders as the watch does: a file reached through a link
// to a listed folder is in it, one reached through ".." out of it is not.
TEST_F(ImportPathTest, WatchedSubFolderThroughLinks)
{
    const QString inside = file(QStringLiteral("erlaubt/neu.txt"), "neu");
    file(QStringLiteral("anderswo/neu.txt"), "neu");
    ASSERT_TRUE(QFile::link(root() + QStringLiteral("erlaubt"), root() + QStringLiteral("verweis")));
    p.place.config.DirWatch = true;
    p.place.config.DwMyFiles = false;
    p.place.config.DwPathCmd = root();
    p.place.config.DwSubTrees = true;
    struct Case {
        const char* label;
        QStringList dirList;
        QString fileName;
        bool accepted;
    };
    const Case cases[] = {
        {"file through a link", {root() + QStringLiteral("erlaubt")}, root() + QStringLiteral("verweis/neu.txt"), true},
        {"entry through a link", {root() + QStringLiteral("verweis/")}, inside, true},
        {"entry with doubled slash", {root() + QStringLiteral("/erlaubt/.")}, inside, true},
        {"file out through ..", {root() + QStringLiteral("erlaubt")},
         root() + QStringLiteral("erlaubt/../anderswo/neu.txt"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        p.place.config.DwDirList = c.dirList;
        logic = make();
        logic->SelectDirWatchPath();
        logic->SetOnlyNewFiles(false);
        QString reason;
        EXPECT_EQ(logic->CheckFile(c.fileName, reason), c.accepted) << reason.toStdString();
        EXPECT_EQ(reason, c.accepted ? QString() : QStringLiteral("Nicht im überwachten Pfad"));
    }
}

// A pipe in the searched folder is counted as a file seen but neither tested nor listed.
TEST_F(ImportPathTest, SpecialFilesNotListed)
{
    file(QStringLiteral("eins.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(root() + QStringLiteral("rohr.txt")).constData(), 0600), 0);
    logic->SetOnlyNewFiles(false);
    search(QStringLiteral("*.txt"));
    EXPECT_EQ(listed(), QStringList {QStringLiteral("eins.txt")});
    EXPECT_EQ(lastLines(2).first(), QStringLiteral("1 Dateien für Import gefiltert."));
}

// The command line: a missing folder is reported and the settings stay as they were; an existing
// one is searched and imported without a dialog per file, the settings again untouched and the
// blockchain value back.
TEST_F(ImportPathTest, CommandLineRun)
{
    logic.reset();
    QFile settings(settingsFile());
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Options]\r\nEditPath.Text=/anderswo/\r\nSubDirs=0\r\n");
    settings.close();
    const QByteArray before = test::bytesOf(settingsFile());
    {
        logic = make();
        logic->Show();
        p.place.ui.answer(mrOk);
        logic->RunFromCommandLine(root() + QStringLiteral("fehlt"));
        const TaskDialogRequest& told = p.place.ui.dialogs().back();
        EXPECT_EQ(told.title, QStringLiteral("Nicht gefunden"));
        EXPECT_EQ(told.text, QStringLiteral("Das Verzeichnis \"") + root() + QStringLiteral("fehlt\" wurde nicht gefunden."));
        EXPECT_EQ(told.type, TMsgDlgType::mtError);
        EXPECT_EQ(told.helpContext, 2160);
        logic.reset();
        EXPECT_EQ(test::bytesOf(settingsFile()), before);
    }
    {
        file(QStringLiteral("eins.txt"), "eins");
        file(QStringLiteral("tief/zwei.txt"), "zwei");
        p.place.config.BlockchainAutoStore = 1;
        logic = make();
        EXPECT_FALSE(logic->SubDirs());
        logic->Show();
        p.place.ui.answer(mrNo);
        logic->RunFromCommandLine(root());
        EXPECT_EQ(p.documents().size(), 2);
        EXPECT_TRUE(p.dialog.shown.empty());
        logic.reset();
        EXPECT_EQ(test::bytesOf(settingsFile()), before);
        EXPECT_EQ(p.place.config.BlockchainAutoStore, 1);
    }
}

// The settings outlive the dialog: written in their order when it goes, read back by the next.
TEST_F(ImportPathTest, SettingsWrittenAndRead)
{
    logic->SetEditPathText(root());
    logic->SetEditMask(QStringLiteral("*.pdf"));
    logic->SetSubDirs(false);
    logic->SetOnlyNewFiles(false);
    logic.reset();
    EXPECT_EQ(QString::fromUtf8(test::bytesOf(settingsFile())).remove(QChar(0xfeff)),
              QStringLiteral("[Options]\r\nEditPath.Text=") + root() +
                  QStringLiteral("\r\nEditMask.Text=*.pdf\r\nSubDirs=0\r\nOnlyNewFiles=0\r\n"));
    logic = make();
    EXPECT_EQ(logic->EditPathText(), root());
    EXPECT_EQ(logic->EditMask(), QStringLiteral("*.pdf"));
    EXPECT_FALSE(logic->SubDirs());
    EXPECT_FALSE(logic->OnlyNewFiles());
}

}  // namespace
}  // namespace zv
