#include "capture/text/prepared_text_pool.h"

#include <condition_variable>
#include <map>
#include <mutex>

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QUuid>

#include "capture/text/file_converter.h"
#include "foundation/settings/program_folders.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

enum class TStage { Queued, Running, Done };

// What identifies the file's content as far as the pool trusts it.
struct TFileStamp {
    qint64 size = -1;
    qint64 modified = 0;  // milliseconds since the epoch

    bool operator==(const TFileStamp&) const = default;

    static TFileStamp of(const QString& fileName)
    {
        const QFileInfo info(fileName);
        if (!info.isFile())
            return {};
        return {info.size(), info.lastModified().toMSecsSinceEpoch()};
    }
};

}  // namespace

struct TPreparedTextEntry::State {
    QString fileName;
    TFileStamp stamp;
    TConfigurationSnapshot settings;
    QString workFolder;  // the work folder, read on the main thread

    mutable std::mutex lock;
    mutable std::condition_variable finished;
    TStage stage = TStage::Queued;
    bool dropped = false;
    std::optional<TPreparedText> result;

    // The extraction on a worker, in a folder of its own below the work folder.
    void run()
    {
        {
            std::lock_guard guard(lock);
            if (dropped) {
                stage = TStage::Done;
                finished.notify_all();
                return;
            }
            stage = TStage::Running;
        }
        std::optional<TPreparedText> text;
        const QString ownFolder = workFolder + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'/';
        if (QDir().mkpath(ownFolder)) {
            TWorkAheadScope scope;
            try {
                TFileConverter converter(fileName, nullptr, settings.get());
                converter.Setup.WorkFolder = ownFolder;
                converter.Execute(true, false);
                if (!scope.Abandoned())
                    text = TPreparedText{converter.DocumentText(), converter.WordCount(), scope.LogLines()};
            } catch (...) {
                // The main thread reads the file again and meets the error itself.
            }
            QDir(ownFolder).removeRecursively();
        }
        std::lock_guard guard(lock);
        if (!dropped)
            result = std::move(text);
        stage = TStage::Done;
        finished.notify_all();
    }

    void drop()
    {
        std::lock_guard guard(lock);
        dropped = true;
        result.reset();
    }
};

TPreparedTextEntry::TPreparedTextEntry(std::shared_ptr<State> state) : m_state(std::move(state)) {}

const QString& TPreparedTextEntry::FileName() const
{
    return m_state->fileName;
}

const TConfiguration& TPreparedTextEntry::Settings() const
{
    return *m_state->settings;
}

std::optional<TPreparedText> TPreparedTextEntry::Wait() const
{
    std::unique_lock guard(m_state->lock);
    m_state->finished.wait(guard, [this] { return m_state->stage == TStage::Done; });
    return m_state->result;
}

// ---------------------------------------------------------------- the pool

struct TPreparedTextPool::Private {
    struct Use {
        std::shared_ptr<TPreparedTextEntry::State> state;
        int count = 0;
    };
    QThreadPool threads;
    std::map<QString, Use> entries;
    // Every extraction handed to the threads, until it is done.
    std::vector<std::weak_ptr<TPreparedTextEntry::State>> started;

    void forget(std::map<QString, Use>::iterator it)
    {
        it->second.state->drop();
        entries.erase(it);
    }
};

TPreparedTextPool::TPreparedTextPool(int threadCount) : d(std::make_unique<Private>())
{
    d->threads.setMaxThreadCount(std::max(1, threadCount));
}

TPreparedTextPool::~TPreparedTextPool()
{
    Clear();
}

void TPreparedTextPool::Prepare(const QString& fileName, const TConfigurationSnapshot& settings)
{
    const TFileStamp stamp = TFileStamp::of(fileName);
    if (auto it = d->entries.find(fileName); it != d->entries.end()) {
        if (it->second.state->stamp == stamp) {
            ++it->second.count;
            return;
        }
        d->forget(it);
    }
    auto state = std::make_shared<TPreparedTextEntry::State>();
    state->fileName = fileName;
    state->stamp = stamp;
    state->settings = settings;
    state->workFolder = GetProgramTempDir();
    d->entries[fileName] = {state, 1};
    std::erase_if(d->started, [](const auto& weak) { return weak.expired(); });
    d->started.push_back(state);
    d->threads.start([state] { state->run(); });
}

void TPreparedTextPool::Drop(const QString& fileName)
{
    const auto it = d->entries.find(fileName);
    if (it == d->entries.end())
        return;
    if (--it->second.count <= 0)
        d->forget(it);
}

void TPreparedTextPool::Clear()
{
    while (!d->entries.empty())
        d->forget(d->entries.begin());
    // What never started is taken off the queue; the rest is waited for.
    d->threads.clear();
    d->threads.waitForDone();
    d->started.clear();
}

std::shared_ptr<TPreparedTextEntry> TPreparedTextPool::Claim(const QString& fileName)
{
    const auto it = d->entries.find(fileName);
    if (it == d->entries.end())
        return nullptr;
    std::shared_ptr<TPreparedTextEntry::State> state = it->second.state;
    d->entries.erase(it);
    if (TFileStamp::of(fileName) != state->stamp) {
        state->drop();
        return nullptr;
    }
    return std::make_shared<TPreparedTextEntry>(std::move(state));
}

bool TPreparedTextPool::Contains(const QString& fileName) const
{
    return d->entries.contains(fileName);
}

int TPreparedTextPool::PendingCount() const
{
    int count = 0;
    for (const auto& weak : d->started) {
        const auto state = weak.lock();
        if (!state)
            continue;
        std::lock_guard guard(state->lock);
        if (state->stage != TStage::Done)
            ++count;
    }
    return count;
}

// ---------------------------------------------------------------- the hand-over

namespace {

struct THandedOver {
    QString fileName;
    std::shared_ptr<TPreparedTextEntry> entry;
};

// Main thread only.
THandedOver& handedOver()
{
    static THandedOver current;
    return current;
}

}  // namespace

TPreparedTextHandover::TPreparedTextHandover(const QString& fileName, std::shared_ptr<TPreparedTextEntry> entry)
{
    handedOver() = {fileName, std::move(entry)};
}

TPreparedTextHandover::~TPreparedTextHandover()
{
    handedOver() = {};
}

bool TakeHandedOverText(const QString& fileName, QString& text)
{
    if (!IsMainThread())
        return false;
    THandedOver& current = handedOver();
    if (!current.entry || current.fileName != fileName)
        return false;
    const std::shared_ptr<TPreparedTextEntry> entry = std::exchange(current.entry, nullptr);
    const TConfiguration* run = Configuration();
    if (run && !SameTextSettings(*run, entry->Settings()))
        return false;
    const std::optional<TPreparedText> prepared = entry->Wait();
    if (!prepared)
        return false;
    text += prepared->Text;
    for (QString line : prepared->LogLines)
        WriteErrorLog(line.replace(entry->FileName(), fileName));
    NoteConvertedFile(fileName, prepared->WordCount);
    return true;
}

}  // namespace zv
