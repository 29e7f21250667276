// Unit: importer (the import queue, its runner, timer and wait list, AddItems and its choice menus)

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "capture/import/import_item_kinds.h"
#include "capture/import/import_profiles.h"
#include "capture/import/importer.h"
#include "database/custom_import_setting.h"
#include "database/module_hooks.h"
#include "foundation/exceptions.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/dynamic_popup_menu.h"
#include "tests/capture/import_support.h"
#include "tests/capture/pdf_test_files.h"

namespace zv {
namespace {

using test::ImportPlace;

// An item whose attempts run the steps given (the last one again when they are used up), each
// attempt logged as "<name>#<item number>".
class ScriptedItem : public TCustomImportItem {
public:
    ScriptedItem(TImporter& owner, const QString& name, std::vector<std::function<int()>> steps,
        QStringList& log, TImpSource source = ipsFilePaste)
        : TCustomImportItem(owner, name, source, dctFile, nullptr, nullptr)
        , m_steps(std::move(steps))
        , m_log(log)
    {
    }
    int FindApplication(QString&) override { return 1; }
    int ImportDocument() override
    {
        m_log << QFileInfo(SourceName()).fileName() + u'#' + QString::number(Owner().ExecItemNum());
        const size_t step = std::min(m_next++, m_steps.size() - 1);
        return m_steps[step]();
    }

private:
    std::vector<std::function<int()>> m_steps;
    size_t m_next = 0;
    QStringList& m_log;
};

std::function<int()> returns(int result)
{
    return [result] { return result; };
}

// A queue of scripted items on an open SQLite archive.
class Runner : public ::testing::Test {
protected:
    ScriptedItem* add(
        const QString& name, std::vector<std::function<int()>> steps, TImpSource source = ipsFilePaste)
    {
        auto item = std::make_unique<ScriptedItem>(*p.importer, name, std::move(steps), log, source);
        return static_cast<ScriptedItem*>(p.importer->AppendItem(std::move(item)));
    }
    // A file in the user's temporary folder.
    QString tempFile(const QString& name)
    {
        const QString fileName = p.place.dir.filePath(QStringLiteral("Temp/") + name);
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("tmp");
        return fileName;
    }
    QString trashed(const QString& name) const
    {
        return p.place.dir.filePath(QStringLiteral("Daten/Trash/files/") + name);
    }

    ImportPlace p;
    QStringList log;
};

// An empty queue still raises "OnImporterExecute" with 0 and opens no import bracket; a refusing
// script leaves the queue as it is.
TEST_F(Runner, ExecuteEvent)
{
    int bracketsClosed = 0;
    p.archive->AfterImportDocuments = [&](TCustomZeDatabase*, const QString&) { ++bracketsClosed; };
    EXPECT_EQ(p.importer->Execute(nullptr, iomItem, iomItem, {}), 0);
    EXPECT_EQ(p.events, QStringList { QStringLiteral("OnImporterExecute(0)") });
    EXPECT_EQ(bracketsClosed, 0);

    add(QStringLiteral("a"), { returns(1) });
    p.refusingEvents << QStringLiteral("OnImporterExecute");
    EXPECT_EQ(p.importer->Execute(nullptr, iomItem, iomItem, {}), 0);
    EXPECT_EQ(p.events.last(), QStringLiteral("OnImporterExecute(1)"));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(p.importer->ItemCount(), 1);

    p.refusingEvents.clear();
    EXPECT_EQ(p.importer->Execute(nullptr, iomItem, iomItem, {}), 1);
    EXPECT_EQ(bracketsClosed, 1);
}

// The progress window comes from six items on, hidden until the dialog mode is iomNever: at once
// for iomNever, after "A&lle OK" (12) otherwise.
TEST_F(Runner, ProgressWindowFromSixItems)
{
    struct Case {
        const char* label;
        int items;
        TImpOptionMode dialogMode;
        int allOkAt; // the item (from 1) that answers 12; 0: none
        bool window;
        std::vector<int> positions;
        QStringList bottomLabels;
    };
    const Case cases[] = {
        { "five items", 5, iomNever, 0, false, {}, {} },
        { "six items without dialog", 6, iomNever, 0, true, { 1, 2, 3, 4, 5, 6 },
            { "1", "2", "3", "4", "5", "6" } },
        { "six items, all OK at the second", 6, iomItem, 2, true, { 2, 3, 4, 5, 6 }, { "3", "4", "5", "6" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const size_t windowsBefore = p.place.ui.progressWindows().size();
        for (int i = 1; i <= c.items; ++i)
            add(QString::number(i), { returns(i == c.allOkAt ? 12 : 1) });
        EXPECT_EQ(p.importer->Execute(nullptr, c.dialogMode, iomItem, {}), c.items);
        ASSERT_EQ(p.place.ui.progressWindows().size() - windowsBefore, c.window ? 1u : 0u);
        if (!c.window)
            continue;
        const test::ProgressRecord& window = *p.place.ui.progressWindows().back();
        EXPECT_EQ(window.request.topText, QStringLiteral("Importiere Dokumente..."));
        EXPECT_EQ(window.request.maximum, 0);
        EXPECT_TRUE(window.request.showCancelButton);
        EXPECT_EQ(window.request.showNow, false);
        EXPECT_TRUE(window.shown);
        EXPECT_EQ(window.positions, c.positions);
        EXPECT_EQ(window.bottomLabels, c.bottomLabels);
    }
}

// An item's failure: Retry runs it again under the next number, OK logs it with the source, an
// EAbort is silent.
TEST_F(Runner, ItemFailures)
{
    const auto fails = [] { return throw EZeError(QStringLiteral("kaputt")), 0; };
    const auto aborts = [] { return Abort(), 0; };
    struct Case {
        const char* label;
        std::vector<std::function<int()>> steps;
        std::vector<int> answers;
        int imported;
        QStringList attempts;
        int beeps;
        bool logged;
    };
    const Case cases[] = {
        { "retry", { fails, returns(1) }, { mrRetry }, 1, { "a#1", "a#2", "b#3" }, 1, false },
        { "OK", { fails }, { mrOk }, 0, { "a#1", "b#2" }, 1, true },
        { "abort", { aborts }, {}, 0, { "a#1", "b#2" }, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        const int beepsBefore = p.place.ui.beeps();
        const qsizetype logBefore = p.place.ui.errorLogLines().size();
        const size_t dialogsBefore = p.place.ui.dialogs().size();
        for (int answer : c.answers)
            p.place.ui.answer(answer);
        add(QStringLiteral("a"), c.steps);
        add(QStringLiteral("b"), { returns(0) });
        EXPECT_EQ(p.importer->Execute(nullptr, iomNever, iomItem, {}), c.imported);
        EXPECT_EQ(log, c.attempts);
        EXPECT_EQ(p.place.ui.beeps() - beepsBefore, c.beeps);
        ASSERT_EQ(p.place.ui.dialogs().size() - dialogsBefore, c.answers.size());
        for (size_t i = dialogsBefore; i < p.place.ui.dialogs().size(); ++i) {
            const TaskDialogRequest& dialog = p.place.ui.dialogs()[i];
            EXPECT_EQ(dialog.text, QStringLiteral("kaputt"));
            EXPECT_EQ(dialog.buttons, (TMsgDlgButtons { TMsgDlgBtn::mbOK, TMsgDlgBtn::mbRetry }));
        }
        EXPECT_EQ(p.place.ui.errorLogLines().mid(logBefore),
            c.logged ? QStringList { QStringLiteral("kaputt: a") } : QStringList {});
    }
}

// What happens to the files of dropped items: the dialog's cancel (2) ends the run and moves the
// temporary files of the current and every later item to the trash; a discarded item (7) of an
// import folder asks before its file goes to the trash, any other loses only its temporary file.
TEST_F(Runner, DroppedItemsAndTheirFiles)
{
    struct Case {
        const char* label;
        TImpSource source;
        int result; // of the second of three items
        std::vector<int> answers;
        int imported;
        QStringList attempts;
        QStringList trashed; // of the files "1.tmp", "2.tmp", "3.tmp"
        QStringList dialogs;
    };
    const QString deleteQuestion = QStringLiteral("Soll die Datei \"%1\" gelöscht werden?");
    const Case cases[] = {
        { "cancel", ipsFilePaste, 2, {}, 1, { "1.tmp#1", "2.tmp#2" }, { "2.tmp", "3.tmp" }, {} },
        { "discarded dropped file", ipsFilePaste, 7, {}, 2, { "1.tmp#1", "2.tmp#2", "3.tmp#3" }, { "2.tmp" },
            {} },
        { "discarded file of an import folder, deleted", ipsAutoImpDir, 7, { mrYes }, 2,
            { "1.tmp#1", "2.tmp#2", "3.tmp#3" }, { "2.tmp" }, { deleteQuestion } },
        { "discarded file of an import folder, kept", ipsAutoImpDir, 7, { mrNo }, 2,
            { "1.tmp#1", "2.tmp#2", "3.tmp#3" }, {}, { deleteQuestion } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        QDir(p.place.dir.filePath(QStringLiteral("Daten/Trash"))).removeRecursively();
        const size_t dialogsBefore = p.place.ui.dialogs().size();
        for (int answer : c.answers)
            p.place.ui.answer(answer);
        for (int i = 1; i <= 3; ++i) {
            const QString file = tempFile(QString::number(i) + QStringLiteral(".tmp"));
            add(file, { returns(i == 2 ? c.result : 1) }, i == 2 ? c.source : ipsFilePaste)
                ->SetIsTempFile(true);
        }
        EXPECT_EQ(p.importer->Execute(nullptr, iomNever, iomItem, {}), c.imported);
        EXPECT_EQ(log, c.attempts);
        EXPECT_EQ(p.importer->ItemCount(), 0);
        QStringList inTrash;
        for (const char* name : { "1.tmp", "2.tmp", "3.tmp" }) {
            if (QFileInfo::exists(trashed(QLatin1String(name)))) {
                inTrash << QLatin1String(name);
                EXPECT_FALSE(
                    QFileInfo::exists(p.place.dir.filePath(QStringLiteral("Temp/") + QLatin1String(name))));
            }
        }
        EXPECT_EQ(inTrash, c.trashed);
        QStringList dialogs;
        for (size_t i = dialogsBefore; i < p.place.ui.dialogs().size(); ++i)
            dialogs << p.place.ui.dialogs()[i].text;
        QStringList expected;
        for (const QString& text : c.dialogs)
            expected << text.arg(p.place.dir.filePath(QStringLiteral("Temp/2.tmp")));
        EXPECT_EQ(dialogs, expected);
    }
}

// Closing the run's import bracket may fail (a handler of the new documents raises): after a
// clean run that failure reaches the caller, after a failed run the run's own error does; either
// way the bracket is closed and the run is over.
TEST_F(Runner, ClosingTheImportBracketFails)
{
    p.archive->AfterImportDocuments
        = [](TCustomZeDatabase*, const QString&) { throw EZeError(QStringLiteral("Suche kaputt")); };
    struct Case {
        const char* label;
        TImpProgressEvent onProgress;
        QString error;
    };
    const Case cases[] = {
        { "clean run", {}, QStringLiteral("Suche kaputt") },
        { "the progress event fails",
            [](TImporter&, const QString&, int, int) {
                throw EZeError(QStringLiteral("Fortschritt kaputt"));
            },
            QStringLiteral("Fortschritt kaputt") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        add(QStringLiteral("a"), { returns(1) });
        EXPECT_EQ(
            test::errorOf([&] { p.importer->Execute(nullptr, iomNever, iomItem, c.onProgress); }), c.error);
        EXPECT_FALSE(p.importer->Executing());
        EXPECT_FALSE(p.archive->DocImportRunning());
        p.importer->ClearItemList();
    }
}

// The queue may run when it is not paused, the main window is ready and active and the archive's
// document query browses the document table.
TEST_F(Runner, CanExecuteNow)
{
    struct Case {
        const char* label;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const Case cases[] = {
        { "paused", [&] { p.importer->SetPaused(true); }, [&] { p.importer->SetPaused(false); } },
        { "main window not ready", [&] { p.importer->SetMainFormReady(false); },
            [&] { p.importer->SetMainFormReady(true); } },
        { "another window active", [&] { p.mainWindow.active = false; },
            [&] { p.mainWindow.active = true; } },
        { "record being edited", [&] { p.archive->QueryDoc().Append(); },
            [&] { p.archive->QueryDoc().Cancel(); } },
        { "archived documents shown", [&] { p.archive->SetDocTableSource(dtsDocArchive); },
            [&] { p.archive->SetDocTableSource(dtsDocument); } },
    };
    p.importer->SetMainFormReady(true);
    ASSERT_TRUE(p.importer->CanExecuteNow());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.change();
        EXPECT_FALSE(p.importer->CanExecuteNow());
        c.undo();
        EXPECT_TRUE(p.importer->CanExecuteNow());
    }
}

// CancelExecuting stops a run with a progress event after its next call; the current item stays
// queued. The progress event sees each item with the queue's length and number, and each import.
TEST_F(Runner, CancelledByTheProgressEvent)
{
    for (const char* name : {"a", "b", "c"})
        add(QLatin1String(name), {returns(1)});
    QStringList progress;
    const TImpProgressEvent onProgress = [&](TImporter& sender, const QString& source, int max, int pos) {
        progress << QStringLiteral("%1 %2/%3").arg(source).arg(pos).arg(max);
        if (source == QLatin1String("b") && pos > 0)
            sender.CancelExecuting();
    };
    EXPECT_EQ(p.importer->Execute(nullptr, iomNever, iomItem, onProgress), 1);
    EXPECT_EQ(log, QStringList { QStringLiteral("a#1") });
    EXPECT_EQ(progress, (QStringList { "a 1/3", "a -2/-2", "b 2/3" }));
    QStringList queued;
    p.importer->GetItemList(queued, false);
    EXPECT_EQ(queued, (QStringList { "b", "c" }));

    // The cancel belonged to that run: the next AddItems with a progress event queues again.
    const QString file = p.sourceFile(QStringLiteral("d.pdf"));
    QStringList names { file };
    p.importer->AddItems(names, ipsFilePaste, nullptr, [](TImporter&, const QString&, int, int) {});
    p.importer->GetItemList(queued, false);
    EXPECT_EQ(queued, (QStringList { "b", "c", file }));
}

// Paused, Execute only starts the timer; the timer runs the queue once the main window is ready
// and shows the document table, and stops when the queue is empty.
TEST_F(Runner, PausedRunWaitsForTheTimer)
{
    p.importer->SetPaused(true);
    add(QStringLiteral("a"), { returns(1) });
    EXPECT_EQ(p.importer->Execute(nullptr, iomItem, iomItem, {}), 0);
    EXPECT_TRUE(p.importer->ExecTimerEnabled());
    EXPECT_TRUE(log.isEmpty());

    p.importer->SetPaused(false);
    p.importer->ExecTimerTimer();
    EXPECT_TRUE(log.isEmpty()) << "the main window is not ready";
    EXPECT_TRUE(p.infoLines.contains(
        QStringLiteral("TImporter-Timer: ItemList kann z.Zt. nicht abgearbeitet werden")));
    EXPECT_TRUE(p.importer->ExecTimerEnabled());

    p.importer->SetMainFormReady(true);
    p.importer->ExecTimerTimer();
    EXPECT_EQ(log, QStringList { QStringLiteral("a#1") });
    EXPECT_FALSE(p.importer->ExecTimerEnabled());
}

// The timer takes the wait list without waiting for its lock: a vanished file and an item the
// admission event refuses are freed (the event is raised for both), the others queued.
TEST_F(Runner, TimerMovesTheWaitList)
{
    const QString kept = p.sourceFile(QStringLiteral("bleibt.pdf"));
    const QString refused = p.sourceFile(QStringLiteral("abgelehnt.pdf"));
    const QString vanished = p.sourceFile(QStringLiteral("weg.pdf"));
    auto& waitList = p.importer->ItemWaitList();
    for (const QString& file : { vanished, refused, kept }) {
        auto& entries = waitList.LockList();
        entries.push_back({ QFileInfo(file).fileName(),
            std::make_unique<TImportFile>(*p.importer, file, ipsDirWatch, nullptr, nullptr) });
        waitList.UnlockList();
    }
    QFile::remove(vanished);
    QStringList lines;
    p.importer->GetItemWaitList(lines, true);
    EXPECT_EQ(lines,
        (QStringList { vanished + QStringLiteral(" (Verzeichnisüberwachung)"),
            refused + QStringLiteral(" (Verzeichnisüberwachung)"),
            kept + QStringLiteral(" (Verzeichnisüberwachung)") }));

    // While a background thread holds the lock, the timer tries again later.
    std::mutex gate;
    gate.lock();
    std::atomic<bool> holding = false;
    std::thread holder([&] {
        waitList.LockList();
        holding = true;
        const std::lock_guard wait(gate);
        waitList.UnlockList();
    });
    while (!holding)
        std::this_thread::yield();
    p.importer->GetItemWaitList(lines, false);
    EXPECT_EQ(
        lines, QStringList { QStringLiteral("Fehler: Importwarteliste konnte nicht gesperrt werden!") });
    p.importer->ExecTimerTimer();
    EXPECT_TRUE(p.importer->ExecTimerEnabled());
    EXPECT_TRUE(
        p.infoLines.contains(QStringLiteral("TImporter-Timer: FItemWaitList.TryLockList gescheitert")));
    gate.unlock();
    holder.join();
    EXPECT_EQ(p.importer->WaitListCount(), 3);

    p.refusingEvents << QStringLiteral("OnImporterAddItem:") + refused;
    p.events.clear();
    p.importer->ExecTimerTimer();
    EXPECT_EQ(p.importer->WaitListCount(), 0);
    EXPECT_EQ(p.events,
        (QStringList { QStringLiteral("OnImporterAddItem(%1, 9, )").arg(vanished),
            QStringLiteral("OnImporterAddItem(%1, 9, )").arg(refused),
            QStringLiteral("OnImporterAddItem(%1, 9, )").arg(kept) }));
    QStringList queued;
    p.importer->GetItemList(queued, false);
    EXPECT_EQ(queued, QStringList { kept });
    for (const char* line : { "  ignoriert, weil nicht vorhanden: weg.pdf",
             "  ignoriert, EventScripting OnImporterAddItem=false: abgelehnt.pdf", "  bleibt.pdf" })
        EXPECT_TRUE(p.infoLines.contains(QLatin1String(line))) << line;
    EXPECT_TRUE(p.importer->ExecTimerEnabled()) << "the queue is not empty";
}

// What fails in the timer's work (the admission event of a waiting item, closing the run) is
// shown through the central error routine instead of crossing the event loop, and the timer is
// armed again while items are queued.
TEST(ImporterTimer, ShowsWhatFails)
{
    struct Case {
        const char* label;
        std::function<void(ImportPlace&)> arrange;
        bool armedAfter;
    };
    const Case cases[] = {
        { "admission event of a waiting item",
            [](ImportPlace& p) {
                const QString file = p.sourceFile(QStringLiteral("wartet.pdf"));
                auto& entries = p.importer->ItemWaitList().LockList();
                entries.push_back({ QStringLiteral("wartet.pdf"),
                    std::make_unique<TImportFile>(*p.importer, file, ipsDirWatch, nullptr, nullptr) });
                p.importer->ItemWaitList().UnlockList();
                InstallEventScriptCaller([](const QString&, const QVariantList&) -> TEventScriptResult {
                    throw EZeError(QStringLiteral("kaputt"));
                });
            },
            true },
        { "closing the run",
            [](ImportPlace& p) {
                p.importer->SetMainFormReady(true);
                p.archive->AfterImportDocuments
                    = [](TCustomZeDatabase*, const QString&) { throw EZeError(QStringLiteral("kaputt")); };
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ImportPlace p;
        ASSERT_TRUE(p.ready());
        // Queued before the failure; it waits while the main window is not ready.
        p.importer->AddFile(p.sourceFile(QStringLiteral("a.pdf")), ipsFilePaste, nullptr);
        c.arrange(p);
        p.place.ui.answer(mrOk);
        p.importer->ExecuteAsSoonAsReady();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !p.place.ui.dialogs().empty(); }, 5000));
        EXPECT_EQ(p.place.ui.dialogs().back().text, QStringLiteral("kaputt"));
        EXPECT_EQ(p.importer->ExecTimerEnabled(), c.armedAfter);
    }
}

// Folders packed as ZIP files each get a file of their own in the work folder, also when they
// share a name or a ZIP file of that name lies there already.
TEST_F(Runner, AddItemsPacksEachFolderIntoItsOwnZipFile)
{
    p.sourceFile(QStringLiteral("A/Mappe/eins.pdf"));
    p.sourceFile(QStringLiteral("B/Mappe/zwei.pdf"));
    QFile earlier(p.workFolder() + QStringLiteral("Mappe.zip"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("alt");
    earlier.close();
    InstallImportChoiceMenuHandler([](TDynamicPopupMenu&) { return 4; });
    QStringList names { p.place.dir.filePath(QStringLiteral("Quelle/A/Mappe")),
        p.place.dir.filePath(QStringLiteral("Quelle/B/Mappe")) };
    p.importer->AddItems(names, ipsFilePaste, nullptr, {});
    EXPECT_EQ(names,
        (QStringList {
            p.workFolder() + QStringLiteral("Mappe1.zip"), p.workFolder() + QStringLiteral("Mappe2.zip") }));
    EXPECT_TRUE(test::bytesOf(names.value(0)).contains("eins.pdf"));
    EXPECT_TRUE(test::bytesOf(names.value(1)).contains("zwei.pdf"));
    EXPECT_EQ(test::bytesOf(earlier.fileName()), QByteArray("alt"));
    EXPECT_EQ(p.importer->ItemCount(), 2);
}

// Every Add operation asks the admission event with the source, the caller's source kind and
// the field values; a refusal queues nothing.
TEST_F(Runner, AdmissionOfEveryAddOperation)
{
    const QString file = p.sourceFile(QStringLiteral("a.pdf"));
    const QString mail = p.sourceFile(QStringLiteral("b.eml"));
    const QStringList values { QStringLiteral("project=Alpha") };
    TImportProfile& merge = p.addProfile(QStringLiteral("Serienbrief"), QStringLiteral("Quelle/Serie"));
    merge.DefaultFields() = { QStringLiteral("state=neu") };
    struct Case {
        const char* label;
        std::function<TCustomImportItem*()> add;
        QString event;
        TImpSource itemSource;
        const TCustomImportSetting* profile;
    };
    const Case cases[] = {
        { "file", [&] { return p.importer->AddFile(file, ipsFilePaste, &values); },
            file + QStringLiteral(", 1, project=Alpha"), ipsFilePaste, ImportProfiles().StandardItem() },
        { "fax", [&] { return p.importer->AddFax(file, nullptr); }, file + QStringLiteral(", 8, <keine>"),
            ipsFax, &ImportProfiles().FaxItem() },
        { "mail merge", [&] { return p.importer->AddMailMerge(file, &merge); },
            file + QStringLiteral(", 13, state=neu"), ipsInternal, &merge },
        { "e-mail dropped as file contents",
            [&] { return p.importer->AddEMail(mail, ipsFileContens, &values); },
            mail + QStringLiteral(", 2, project=Alpha"), ipsEMailPaste, ImportProfiles().StandardItem() },
        { "note", [&] { return p.importer->AddNote(ipsMacro, nullptr); },
            QStringLiteral("(internes Dokument), 5, <keine>"), ipsMacro, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        p.events.clear();
        p.refusingEvents = QStringList { QStringLiteral("OnImporterAddItem") };
        EXPECT_EQ(c.add(), nullptr);
        EXPECT_EQ(p.events, QStringList { QStringLiteral("OnImporterAddItem(") + c.event + u')' });
        EXPECT_EQ(p.importer->ItemCount(), 0);
        p.refusingEvents.clear();
        const TCustomImportItem* item = c.add();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ImpSource(), c.itemSource);
        EXPECT_EQ(item->ImpSetting(), c.profile);
        p.importer->ClearItemList();
    }
    // Without event scripting no event is raised.
    p.place.config.AllowEventScripting = false;
    p.events.clear();
    p.refusingEvents = QStringList{QStringLiteral("OnImporterAddItem")};
    EXPECT_NE(p.importer->AddFile(file, ipsFilePaste, nullptr), nullptr);
    EXPECT_TRUE(p.events.isEmpty());
}

// The item lists name each source kind; deleting an item that is not queued raises.
TEST_F(Runner, ItemList)
{
    add(QStringLiteral("/x/a.pdf"), { returns(1) }, ipsZeExc);
    add(QStringLiteral("/x/b.pdf"), { returns(1) }, ipsEloOffice);
    add(QStringLiteral("/x/c.pdf"), { returns(1) }, ipsInternal);
    QStringList lines;
    p.importer->GetItemList(lines, true);
    EXPECT_EQ(lines,
        (QStringList { QStringLiteral("/x/a.pdf (Archivaustausch)"), QStringLiteral("/x/b.pdf (Fremdarchiv)"),
            QStringLiteral("/x/c.pdf (intern)") }));
    ScriptedItem stranger(*p.importer, QStringLiteral("/x/d.pdf"), { returns(1) }, log);
    EXPECT_EQ(test::errorOf([&] { p.importer->DeleteItem(&stranger); }),
        QStringLiteral("Eintrag wurde nicht gefunden."));
    p.importer->DeleteItem(p.importer->Items(1));
    p.importer->GetItemList(lines, false);
    EXPECT_EQ(lines, (QStringList { QStringLiteral("/x/a.pdf"), QStringLiteral("/x/c.pdf") }));
}

// The choice menus: captions, hints, tags (separators counted), the default entry and the
// hidden ones.
TEST_F(Runner, ChoiceMenus)
{
    const auto entries = [](TDynamicPopupMenu& menu) {
        QStringList lines;
        for (const QAction* action : menu.actions()) {
            lines << QString::number(action->data().toInt()) + u' '
                    + (action->isSeparator() ? QStringLiteral("-")
                                             : action->text() + QStringLiteral(" | ") + action->statusTip())
                    + (action == menu.defaultAction() ? QStringLiteral(" (Vorgabe)") : QString())
                    + (action->isVisible() ? QString() : QStringLiteral(" (verborgen)"));
        }
        return lines;
    };
    EXPECT_EQ(entries(p.importer->PopupDroppedFolder()),
        (QStringList {
            "1 Dateien aus Verzeichnissen importieren | Die einzelnen Dokumente werden verwaltet (Vorgabe)",
            "2 Dateien auch aus Unterverzeichnissen importieren | Auch die Dateien aus allen "
            "Unterverzeichnissen übernehmen (verborgen)",
            "3 Verzeichnisse als Ordner verwalten | Das gesamte Verzeichnis wird in einem Dokumentdatensatz "
            "verwaltet (verborgen)",
            "4 Verzeichnisse als ZIP-Archiv importieren | Alle Dateien des Verzeichnisses in eine ZIP-Datei "
            "packen und diese importieren",
            "5 Verzeichnisse ignorieren | Die Verzeichnisse werden nicht importiert", "6 -",
            "7 &Hilfe | Hilfe öffnen und Import abbrechen", "8 Abbrechen | Import abbrechen" }));
    EXPECT_EQ(entries(p.importer->PopupDroppedURL()),
        (QStringList {
            "1 Internetlink verwalten | Online: das Dokument wird immer im Internet geöffnet (Vorgabe)",
            "2 Lokale Kopie speichern | Offline: das Dokument wird jetzt geladen und im "
            "Dokumentenverzeichnis abgelegt",
            "3 -", "4 &Hilfe | Hilfe öffnen und Import abbrechen", "5 Abbrechen | Import abbrechen" }));
}

// AddItems with two folders and a web shortcut asks the folder question once and the address
// question once; the folders' files (not hidden ones, not those of subfolders) take their
// places, e-mail files become e-mail items, a name that is neither file nor folder is dropped.
TEST_F(Runner, AddItemsAsksEachChoiceOnce)
{
    const QString q = p.place.dir.filePath(QStringLiteral("Quelle"));
    p.sourceFile(QStringLiteral("Mappe1/a.pdf"));
    p.sourceFile(QStringLiteral("Mappe1/b.txt"));
    p.sourceFile(QStringLiteral("Mappe1/.versteckt.pdf"));
    p.sourceFile(QStringLiteral("Mappe1/Unter/c.pdf"));
    p.sourceFile(QStringLiteral("Mappe2/d.eml"));
    p.sourceFile(QStringLiteral("e.pdf"));
    const QString shortcut = p.sourceFile(QStringLiteral("Link.url"));
    ASSERT_TRUE(WriteUrlShortcut(shortcut, QStringLiteral("https://example.com/seite.html")));
    QStringList asked;
    InstallImportChoiceMenuHandler([&](TDynamicPopupMenu& menu) {
        asked << menu.actions().at(0)->text();
        return 1;
    });
    QStringList progress;
    const TImpProgressEvent onProgress = [&](TImporter& sender, const QString& source, int max, int pos) {
        EXPECT_EQ(&sender, p.importer.get());
        progress << QStringLiteral("%1 %2/%3").arg(source).arg(pos).arg(max);
    };

    QStringList names { q + QStringLiteral("/Mappe1"), shortcut, q + QStringLiteral("/fehlt.pdf"),
        q + QStringLiteral("/Mappe2"), q + QStringLiteral("/e.pdf") };
    p.importer->AddItems(names, ipsFilePaste, nullptr, onProgress);

    EXPECT_EQ(asked,
        (QStringList { QStringLiteral("Dateien aus Verzeichnissen importieren"),
            QStringLiteral("Internetlink verwalten") }));
    const QStringList expanded { q + QStringLiteral("/Mappe1/a.pdf"), q + QStringLiteral("/Mappe1/b.txt"),
        shortcut, q + QStringLiteral("/Mappe2/d.eml"), q + QStringLiteral("/e.pdf") };
    EXPECT_EQ(names, expanded);
    QStringList lines;
    p.importer->GetItemList(lines, false);
    EXPECT_EQ(lines,
        (QStringList { expanded[0], expanded[1], QStringLiteral("https://example.com/seite.html"),
            expanded[3], expanded[4] }));
    EXPECT_NE(dynamic_cast<TImportURL*>(p.importer->Items(2)), nullptr);
    EXPECT_NE(dynamic_cast<TImportEMail*>(p.importer->Items(3)), nullptr);
    EXPECT_EQ(progress,
        (QStringList { "Mappe1 0/10", "Link.url 1/10", "fehlt.pdf 2/10", "Mappe2 3/10", "e.pdf 4/10", " 5/10",
            "a.pdf 5/10", "b.txt 6/10", "Link.url 7/10", "d.eml 8/10", "e.pdf 9/10" }));
}

// Cancel in a choice menu empties the whole queue, items queued before included, and ends
// AddItems quietly.
TEST_F(Runner, AddItemsCancelledInAChoiceMenu)
{
    p.sourceFile(QStringLiteral("Mappe/a.pdf"));
    const QString shortcut = p.sourceFile(QStringLiteral("Link.url"));
    ASSERT_TRUE(WriteUrlShortcut(shortcut, QStringLiteral("https://example.com/seite.html")));
    struct Case {
        const char* label;
        QString name;
        int tag;
    };
    const Case cases[] = {
        { "folder menu", p.place.dir.filePath(QStringLiteral("Quelle/Mappe")), 8 },
        { "address menu", shortcut, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        InstallImportChoiceMenuHandler([&](TDynamicPopupMenu&) { return c.tag; });
        p.importer->AddNote(ipsMacro, nullptr);
        QStringList names { p.sourceFile(QStringLiteral("vorher.pdf")), c.name };
        p.importer->AddItems(names, ipsFilePaste, nullptr, {});
        EXPECT_EQ(p.importer->ItemCount(), 0);
    }
}

// Three files handed to AddItems: the main window selects each new record while it is being
// inserted (clearing the selection for the first), and each posted document has its history.
TEST_F(Runner, MainWindowSelectsEachNewRecord)
{
    QStringList names { p.sourceFile(QStringLiteral("a.pdf"), "a"),
        p.sourceFile(QStringLiteral("b.pdf"), "b"), p.sourceFile(QStringLiteral("c.pdf"), "c") };
    p.importer->AddItems(names, ipsFilePaste, nullptr, {});
    EXPECT_EQ(p.importer->Execute(nullptr, iomNever, iomItem, {}), 3);
    EXPECT_EQ(p.mainWindow.calls,
        (QStringList { "SelectFocusedRecord(1) einfügen", "SelectFocusedRecord(0) einfügen",
            "SelectFocusedRecord(0) einfügen" }));
    const QList<int> documents = p.documents();
    ASSERT_EQ(documents.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(p.history(documents[i])
                        .contains(QStringLiteral("9|Datei importiert von: ") + names[i] + u'|'
                            + test::md5Hex(QByteArray(1, char('a' + i)))))
            << p.history(documents[i]).join(u'\n').toStdString();
    }
}

} // namespace
} // namespace zv

namespace zv {
namespace {

// What the properties dialog asks of the importer: an import profile's help and caption, a fax
// setting's cancel right, nothing of another setting; the pages of a PDF, -1 for anything else.
TEST_F(Runner, WhatThePropertiesDialogReadsOfAProfileAndAPdf)
{
    TImportProfile profile(QStringLiteral("Eingang"));
    profile.SetHelpContext(QStringLiteral("4711"));
    profile.SetDialogCaption(QStringLiteral("Eingang {date}"));
    const TImportSettingFacts facts = p.importer->ImportSettingFacts(&profile);
    EXPECT_TRUE(facts.isImportProfile);
    EXPECT_EQ(facts.helpContext, QStringLiteral("4711"));
    EXPECT_EQ(facts.dialogCaption, QStringLiteral("Eingang {date}"));
    EXPECT_FALSE(facts.faxAllowsCancel);
    TCustomImportSetting other;
    EXPECT_FALSE(p.importer->ImportSettingFacts(&other).isImportProfile);
    EXPECT_FALSE(p.importer->ImportSettingFacts(nullptr).isImportProfile);
    // The fax setting's cancel right as admin.ini gives it, either way.
    for (const bool allowCancel : { false, true }) {
        QFile adminIni(p.place.config.CurrAdminIniFileName);
        ASSERT_TRUE(adminIni.open(QIODevice::WriteOnly));
        adminIni.write(allowCancel ? "[ImportFax]\r\nAllowCancel=1\r\n" : "[ImportFax]\r\nAllowCancel=0\r\n");
        adminIni.close();
        const TImportFaxSetting fax;
        ASSERT_EQ(fax.AllowCancel(), allowCancel);
        EXPECT_EQ(p.importer->ImportSettingFacts(&fax).faxAllowsCancel, allowCancel);
        EXPECT_EQ(p.importer->ImportSettingFacts(&fax).dialogCaption, QStringLiteral("Eingegangenes Fax importieren"));
    }

    const QString pdf = p.place.dir.filePath(QStringLiteral("drei.pdf"));
    test::writePdf(pdf, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(p.importer->PdfPageCount(pdf), 3);
    EXPECT_EQ(p.importer->PdfPageCount(pdf + QStringLiteral(".weg")), -1);
}

// The file operation of the profile that applies to a file: a folder's profile for its files,
// the standard profile elsewhere.
TEST_F(Runner, TheFileOperationOfTheProfileForAFile)
{
    const QString folder = p.place.dir.filePath(QStringLiteral("Ablage"));
    QFile ini(p.place.config.CommonFilesPath + QStringLiteral("import.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[[Standard]]\r\nMode=1\r\nFileOperation=1\r\n\r\n[Ablage]\r\nMode=1\r\n"
                             "FileOperation=2\r\nPath_1=%1\r\n").arg(folder).toUtf8());
    ini.close();
    SetImportProfiles(std::make_unique<TImportProfiles>());
    EXPECT_EQ(p.importer->FileOperationForFile(folder + QStringLiteral("/a.pdf")), ifoNone);
    EXPECT_EQ(p.importer->FileOperationForFile(p.place.dir.filePath(QStringLiteral("b.pdf"))), ifoMove);

    // Profiles that cannot be read: no operation, so the caller keeps the file where it is.
    ASSERT_TRUE(QFile::remove(ini.fileName()));
    ASSERT_TRUE(QDir().mkpath(ini.fileName()));
    SetImportProfiles(nullptr);  // read again at the next use
    EXPECT_EQ(p.importer->FileOperationForFile(folder + QStringLiteral("/a.pdf")), std::nullopt);
    SetImportProfiles(nullptr);
}

}  // namespace
}  // namespace zv
