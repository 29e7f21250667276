#include "foundation/settings/cfg_params.h"

#include <atomic>

namespace zv {

namespace {

std::atomic<TCfgParams*> g_cfgParams{nullptr};

bool startsWithText(const QString& argument, QLatin1StringView prefix, QString& rest)
{
    if (!argument.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    rest = argument.mid(prefix.size());
    return true;
}

}  // namespace

TCfgParams::TCfgParams(const QStringList& arguments) : Params(arguments)
{
    for (const QString& arg : arguments) {
        QString rest;
        if (arg.compare(QLatin1String("/uselocalfiles"), Qt::CaseInsensitive) == 0) {
            UseLocalFiles = true;
        } else if (arg.compare(QLatin1String("/uselocalfilesnomsg"), Qt::CaseInsensitive) == 0) {
            UseLocalFiles = true;
            ShowLocalFilesMessage = false;
        } else if (arg.compare(QLatin1String("/audit"), Qt::CaseInsensitive) == 0) {
            AuditorMode = true;
        } else if (startsWithText(arg, QLatin1String("/startlog="), rest)) {
            StartLogFile = rest;
        } else if (startsWithText(arg, QLatin1String("/ImportPath="), rest)
                   || startsWithText(arg, QLatin1String("ImportPath="), rest)) {
            ImportPath = rest;
        } else if (startsWithText(arg, QLatin1String("/WriteErrorsToFile="), rest)
                   || startsWithText(arg, QLatin1String("ShowErrorToFile="), rest)) {
            WriteErrorsToFile = rest;
        } else if (arg.startsWith(u'{')) {
            HasMacroParam = true;
        }
    }
}

TCfgParams* CfgParams()
{
    return g_cfgParams.load();
}

TCfgParams* SetCfgParams(TCfgParams* params)
{
    return g_cfgParams.exchange(params);
}

}  // namespace zv
