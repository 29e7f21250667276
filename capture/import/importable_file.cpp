#include "capture/import/importable_file.h"

#include <algorithm>
#include <exception>
#include <utility>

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

// Runs the registration on the main thread: directly there, else as a blocking queued call
// that the calling thread waits for. A failure is logged and counts as not registered, since
// an exception must not cross the threads.
bool registerOnMainThread(const QString& ext, const QString& defaultApplName)
{
    bool registered = false;
    const auto step = [&] {
        try {
            const TImportFileTypeRegistrar& registrar = installedRegistrar();
            registered = registrar ? registrar(ext, defaultApplName) : registerWithDataModule(ext, defaultApplName);
        } catch (const EZeError& e) {
            WriteErrorLogFmt(LoadResString(rsImpFileTypeNotRegistered), {ext, e.message()});
        } catch (const std::exception& e) {
            WriteErrorLogFmt(LoadResString(rsImpFileTypeNotRegistered), {ext, QString::fromUtf8(e.what())});
        }
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        step();
    else
        QMetaObject::invokeMethod(app, step, Qt::BlockingQueuedConnection);
    return registered;
}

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
