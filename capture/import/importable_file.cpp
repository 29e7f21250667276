#include "capture/import/importable_file.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <QThread>

#include "database/application/appl_database.h"
#include "database/dmodul.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsImpFileTypeNotRegistered, "Der Dateityp \"%s\" konnte nicht registriert werden: %s");

namespace {

TImportFileTypeRegistrar& installedRegistrar()
{
    static TImportFileTypeRegistrar registrar;
    return registrar;
}

bool registerWithDataModule(const QString& ext, const QString& defaultApplName)
{
    TDModul* module = DModul();
    return module && RegisterImportFileType(module->ApplDatabase(), ext, defaultApplName);
}

// A registration that a worker thread waits for: answered by the main thread, or refused by
// AnswerWaitingFileTypeRegistrations.
struct WaitingRegistration {
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;
    bool registered = false;

    void answer(bool result)
    {
        {
            const std::lock_guard guard(lock);
            done = true;
            registered = result;
        }
        answered.notify_all();
    }
};

std::mutex& waitingLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<std::shared_ptr<WaitingRegistration>>& waitingRegistrations()
{
    static std::vector<std::shared_ptr<WaitingRegistration>> waiting;
    return waiting;
}

// Takes the request off the list of waiting ones; false when it was answered already.
bool claim(const std::shared_ptr<WaitingRegistration>& request)
{
    const std::lock_guard guard(waitingLock());
    auto& waiting = waitingRegistrations();
    const auto it = std::find(waiting.begin(), waiting.end(), request);
    if (it == waiting.end())
        return false;
    waiting.erase(it);
    return true;
}

// The registration step itself, on the main thread. A failure is logged and counts as not
// registered, since an exception must not cross the threads.
bool registerNow(const QString& ext, const QString& defaultApplName)
{
    try {
        const TImportFileTypeRegistrar& registrar = installedRegistrar();
        return registrar ? registrar(ext, defaultApplName) : registerWithDataModule(ext, defaultApplName);
    } catch (const EZeError& e) {
        WriteErrorLogFmt(LoadResString(rsImpFileTypeNotRegistered), {ext, e.message()});
    } catch (const std::exception& e) {
        WriteErrorLogFmt(LoadResString(rsImpFileTypeNotRegistered), {ext, QString::fromUtf8(e.what())});
    }
    return false;
}

// Runs the registration on the main thread: directly there, else as a queued call that the
// calling thread waits for. The main thread never waits for that thread meanwhile: whoever
// stops it answers the request first (AnswerWaitingFileTypeRegistrations).
bool registerOnMainThread(const QString& ext, const QString& defaultApplName)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return registerNow(ext, defaultApplName);
    auto request = std::make_shared<WaitingRegistration>();
    {
        const std::lock_guard guard(waitingLock());
        waitingRegistrations().push_back(request);
    }
    QMetaObject::invokeMethod(
        app,
        [request, ext, defaultApplName] {
            if (claim(request))
                request->answer(registerNow(ext, defaultApplName));
        },
        Qt::QueuedConnection);
    std::unique_lock guard(request->lock);
    request->answered.wait(guard, [&] { return request->done; });
    return request->registered;
}

}  // namespace

void AnswerWaitingFileTypeRegistrations()
{
    std::vector<std::shared_ptr<WaitingRegistration>> waiting;
    {
        const std::lock_guard guard(waitingLock());
        waiting.swap(waitingRegistrations());
    }
    for (const auto& request : waiting)
        request->answer(false);
}

int WaitingFileTypeRegistrations()
{
    const std::lock_guard guard(waitingLock());
    return int(waitingRegistrations().size());
}

namespace {

QString lowerLocale(const QString& text)
{
    return QLocale().toLower(text);
}

}  // namespace

bool MatchesImportFilter(const TConfiguration& config, const QString& fileName)
{
    const QString name = lowerLocale(QFileInfo(fileName).fileName());
    return std::any_of(config.ImpFilter.cbegin(), config.ImpFilter.cend(),
                       [&](const QString& entry) { return MatchesWildcard(name, lowerLocale(entry), true); });
}

bool IsImportableFile(const TConfiguration& config, const QString& fileName, const QString& fileExtList,
                      bool checkOwner, QString& ignoredExt, QString& reason)
{
    reason.clear();
    const auto refuse = [&reason](const ResText& text) {
        reason = LoadResString(text);
        return false;
    };

    QString file = fileName;
    if (IsLnkFile(file)) {
        const QString ownName = QFileInfo(file).fileName();
        for (const QString& entry : config.ImpFilter) {
            if (MatchesWildcard(ownName, entry, false))
                return refuse(rsImpRefusedLnkFilter);
        }
        file = ResolveShellLink(file);
    }

    // The file system is asked by the name as it stands (names are case-sensitive here); only
    // the extension is lower-cased.
    QString ext = fileExtension(lowerLocale(file));
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists() || info.fileName().startsWith(u'.'))
        return refuse(rsImpRefusedHiddenFile);
    if (QDir(info.absolutePath()).dirName().startsWith(u'.'))
        return refuse(rsImpRefusedHiddenFolder);
    if (checkOwner && !IsFileOwner(file, ProcessIdentity().WinUserName))
        return refuse(rsImpRefusedOtherOwner);
    if (MatchesImportFilter(config, file))
        return refuse(rsImpRefusedFilter);

    if (ext.isEmpty())
        ext = QStringLiteral(".");
    const QString dotted = ext + u'.';
    if (ext == QLatin1String(".url") || fileExtList.contains(dotted))
        return true;
    if (ignoredExt.contains(dotted))
        return refuse(rsImpRefusedUnknownType);
    if (config.ImpRegApplInAutoImp && registerOnMainThread(ext, config.ImpDefaultAppl))
        return true;
    ignoredExt = ext + (ignoredExt.isEmpty() ? QStringLiteral(".") : ignoredExt);
    return refuse(rsImpRefusedUnknownType);
}

bool RegisterImportFileType(TApplDatabase& applDatabase, const QString& ext, const QString& defaultApplName)
{
    if (applDatabase.AutoRegistDocType(ext, false, QString()))
        return true;
    return !defaultApplName.isEmpty() && applDatabase.LocateApplication(defaultApplName) &&
           applDatabase.AutoRegistFileExt(ext, QString(), defaultApplName, false);
}

TImportFileTypeRegistrar InstallImportFileTypeRegistrar(TImportFileTypeRegistrar registrar)
{
    return std::exchange(installedRegistrar(), std::move(registrar));
}

}  // namespace zv
