#include "capture/text/prepared_text_pool.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QUuid>

#include "capture/invoice/zugferd_document.h"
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

// Keeps the bytes of every invoice XML the converter hands over instead of reading them, so
// that the capture of the import reads them later on the main thread.
class TInvoiceXmlKeeper : public TZugferdDocument {
public:
    void OpenFile(const QString& xmlFileName) override
    {
        QFile file(xmlFileName);
        if (file.open(QIODevice::ReadOnly))
            Xmls.append(file.readAll());
    }

    QList<QByteArray> Xmls;
};

}  // namespace

struct TPreparedTextEntry::State {
    QString fileName;
    TFileStamp stamp;
    TConfigurationSnapshot settings;
    QString workFolder;  // the work folder, read on the main thread
    bool keepInvoiceXml = false;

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
        // The text serves only when the file read is the one queued: the same size and time
        // before and after the reading.
        if (TFileStamp::of(fileName) != stamp) {
            finish(std::move(text));
            return;
        }
        const QString ownFolder = workFolder + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'/';
        if (QDir().mkpath(ownFolder)) {
            TWorkAheadScope scope;
            try {
                TInvoiceXmlKeeper invoice;
                TFileConverter converter(fileName, nullptr, settings.get());
                converter.Setup.WorkFolder = ownFolder;
                if (keepInvoiceXml)
                    converter.pZugferdDocument = &invoice;
                const bool converted = converter.Execute(true, false);
                if (!scope.Abandoned())
                    text = TPreparedText{converter.DocumentText(), converter.WordCount(), scope.LogLines(),
                                         invoice.Xmls, converted};
            } catch (...) {
                // The main thread reads the file again and meets the error itself.
            }
            QDir(ownFolder).removeRecursively();
        }
        if (TFileStamp::of(fileName) != stamp)
            text.reset();
        finish(std::move(text));
    }

    void finish(std::optional<TPreparedText> text)
    {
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

    // Dropped, and done unless a worker is at it: what is queued never runs.
    void abandon()
    {
        std::lock_guard guard(lock);
        dropped = true;
        result.reset();
        if (stage == TStage::Queued) {
            stage = TStage::Done;
            finished.notify_all();
        }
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

bool TPreparedTextEntry::SameFile(const QString& fileName) const
{
    return TFileStamp::of(fileName) == m_state->stamp;
}

bool TPreparedTextEntry::KeptInvoiceXml() const
{
    return m_state->keepInvoiceXml;
}

void TPreparedTextEntry::WaitOrCancel() const
{
    {
        std::lock_guard guard(m_state->lock);
        if (m_state->stage == TStage::Queued) {
            m_state->dropped = true;
            m_state->stage = TStage::Done;
            m_state->finished.notify_all();
            return;
        }
    }
    Wait();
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
        bool started = false;
    };
    QThreadPool threads;
    // The extractions ahead of the run at most: a few for each thread.
    int maxAhead = 1;
    std::map<QString, Use> entries;
    // The entries handed to the threads.
    int ahead = 0;
    // Entries waiting for room ahead, in the order they were queued.
    std::deque<QString> waiting;
    // Every extraction handed to the threads, until it is done.
    std::vector<std::weak_ptr<TPreparedTextEntry::State>> started;
    // The extractions handed to the threads that have not ended: run, or taken off the queue.
    std::atomic<int> inFlight = 0;

    struct Ticket {
        std::atomic<int>& count;
        explicit Ticket(std::atomic<int>& c) : count(c) { ++count; }
        ~Ticket() { --count; }
    };

    // Takes the entry out of the pool; true when it had been handed to the threads.
    bool remove(std::map<QString, Use>::iterator it)
    {
        const bool wasStarted = it->second.started;
        if (wasStarted)
            --ahead;
        else
            std::erase(waiting, it->first);
        entries.erase(it);
        return wasStarted;
    }

    void forget(std::map<QString, Use>::iterator it)
    {
        it->second.state->drop();
        remove(it);
        startMore();
    }

    // Hands waiting entries to the threads while fewer than `maxAhead` are ahead.
    void startMore()
    {
        while (ahead < maxAhead && !waiting.empty()) {
            const auto it = entries.find(waiting.front());
            waiting.pop_front();
            if (it == entries.end())
                continue;
            it->second.started = true;
            ++ahead;
            std::shared_ptr<TPreparedTextEntry::State> state = it->second.state;
            std::erase_if(started, [](const auto& weak) { return weak.expired(); });
            started.push_back(state);
            auto ticket = std::make_shared<Ticket>(inFlight);
            threads.start([state, ticket] { state->run(); });
        }
    }
};

TPreparedTextPool::TPreparedTextPool(int threadCount) : d(std::make_unique<Private>())
{
    d->threads.setMaxThreadCount(std::max(1, threadCount));
    d->maxAhead = 3 * d->threads.maxThreadCount();
}

TPreparedTextPool::~TPreparedTextPool()
{
    Clear();
}

void TPreparedTextPool::Prepare(const QString& fileName, const TConfigurationSnapshot& settings,
                                bool keepInvoiceXml)
{
    const TFileStamp stamp = TFileStamp::of(fileName);
    if (auto it = d->entries.find(fileName); it != d->entries.end()) {
        if (it->second.state->stamp == stamp && (it->second.state->keepInvoiceXml || !keepInvoiceXml)) {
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
    state->keepInvoiceXml = keepInvoiceXml;
    d->entries[fileName] = {state, 1};
    d->waiting.push_back(fileName);
    d->startMore();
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
    d->waiting.clear();
    for (auto& [fileName, use] : d->entries)
        use.state->drop();
    d->entries.clear();
    d->ahead = 0;
    // What never started is taken off the queue, claimed or not; the rest is waited for.
    for (const auto& weak : d->started)
        if (const auto state = weak.lock())
            state->abandon();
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
    const bool notStarted = !d->remove(it);
    d->startMore();
    // One not yet started is read on the main thread as soon as a worker would.
    if (notStarted || TFileStamp::of(fileName) != state->stamp) {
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
    return d->inFlight + int(d->waiting.size());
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
    // The placed file must still be what the worker read: a macro may have changed it since.
    if (!entry->SameFile(fileName))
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
