#include "forms/app_exec.h"

#include <cerrno>

#include <QFileInfo>

#include "database/application/appl_database.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"

namespace zv {

ZV_RESTEXT(rsAppExecNoMemory, "Ungenügender Speicher, Anwendung defekt oder nicht vorhanden");
ZV_RESTEXT(rsAppExecNotFound, "Anwendung nicht vorhanden");
ZV_RESTEXT(rsAppExecPathNotFound, "Verzeichnis der Anwendung nicht vorhanden");
ZV_RESTEXT(rsAppExecAccessDenied,
           "Es wurde versucht auf nicht verbundene Anwendung zuzugreifen oder Netzwerkrechte nicht ausreichend");
ZV_RESTEXT(rsAppExecOutOfMemory, "Unzureichender Speicher für die Anwendung");
ZV_RESTEXT(rsAppExecWrongWindows, "Falsche Windows-Version");
ZV_RESTEXT(rsAppExecDefect, "Anwendung defekt. Keine Windows-Anwendung oder Fehler in der EXE-Datei");
ZV_RESTEXT(rsAppExecNoWindowsApp, "Anwendung ist keine Windows-Anwendung");
ZV_RESTEXT(rsAppExecDosApp, "Anwendung ist eine MS-DOS 4.0-Anwendung");
ZV_RESTEXT(rsAppExecNoError, "kein Fehler");

namespace {

// The error numbers and their texts. The numbers are those the program has always reported
// (Windows' start errors); a start here gives only 2, 3, 5 and 0 (see errNoOf).
struct ErrorText {
    int errNo;
    const ResText* german;  // null: the English text
    const char* english;
    bool withProgram;       // ": " and the program name follow
};

constexpr ErrorText kErrorTexts[] = {
    {-1, nullptr, "No execution", false},
    {0, &rsAppExecNoMemory, nullptr, false},
    {2, &rsAppExecNotFound, nullptr, true},
    {3, &rsAppExecPathNotFound, nullptr, true},
    {5, &rsAppExecAccessDenied, nullptr, false},
    {6, nullptr, "Library required separate data segments for each task", false},
    {8, &rsAppExecOutOfMemory, nullptr, false},
    {10, &rsAppExecWrongWindows, nullptr, false},
    {11, &rsAppExecDefect, nullptr, false},
    {12, &rsAppExecNoWindowsApp, nullptr, false},
    {13, &rsAppExecDosApp, nullptr, false},
    {14, nullptr, "Type of executable file was unknown", false},
    {15, nullptr, "Attempt was made to load a real-mode application (developed for an earlier version of Windows)",
     false},
    {16, nullptr,
     "Attempt to load second instance of an executable containing multiple data segments not marked read-only",
     false},
    {19, nullptr,
     "Attempt was made to load a compressed executable file. The file must be decompressed before it can be loaded",
     false},
    {20, nullptr,
     "Dynamic-link library (DLL) file was invalid. One of the DLLs required to run this application was corrupt",
     false},
    {21, nullptr, "Application requires 32-bit extensions", false},
};

// The table's number for a failed start, from the kind of failure, never the raw errno: the
// table's numbers mean other things (13 would read as an MS-DOS program for a permission error).
int errNoOf(int error, const QString& program)
{
    switch (error) {
    case ENOENT: {
        // A program named with a path whose folder is missing, or a name not found at all.
        const bool folderMissing =
            program.contains(QLatin1Char('/')) && !QFileInfo(QFileInfo(program).absolutePath()).isDir();
        return folderMissing ? 3 : 2;
    }
    case ENOTDIR:
        return 3;
    case EACCES:
    case EPERM:
        return 5;
    default:
        return 0;
    }
}

}  // namespace

QString AppExecErrorText(int errNo, const QString& program)
{
    if (errNo > 31)
        return LoadResString(rsAppExecNoError);
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.errNo != errNo)
            continue;
        QString text = entry.german ? LoadResString(*entry.german) : QString::fromLatin1(entry.english);
        if (entry.withProgram)
            text += QStringLiteral(": ") + program;
        return text;
    }
    return {};
}

TAppExec::TAppExec(QObject* owner) : QObject(owner) {}

TAppExec::~TAppExec() = default;

void TAppExec::SetExePath(const QString& path)
{
    if (path == m_exePath)
        return;
    m_exePath = path;
    if (m_exePath.size() > 1 && m_exePath.endsWith(QLatin1Char('/')))
        m_exePath.chop(1);
}

QStringList TAppExec::ExeParams() const
{
    QStringList params;
    for (const Param& param : m_params)
        params << param.text;
    return params;
}

void TAppExec::SetExeParams(const QStringList& params)
{
    m_params.clear();
    for (const QString& param : params)
        AddExeParam(param);
}

void TAppExec::AddExeParam(const QString& param)
{
    m_params.push_back({param, false});
}

void TAppExec::AddExeArgument(const QString& argument)
{
    m_params.push_back({argument, true});
}

void TAppExec::SetWindowState(TWindowState state)
{
    if (state == m_windowState)
        return;
    m_windowState = state;
    switch (state) {
    case TWindowState::wsNormal:
        m_mode = 1;
        break;
    case TWindowState::wsMinimized:
        m_mode = 2;
        break;
    case TWindowState::wsMaximized:
        m_mode = 3;
        break;
    }
}

void TAppExec::SetEnvironmentValue(const QString& name, const QString& value)
{
    const QString prefix = name + QLatin1Char('=');
    for (QString& entry : m_environment) {
        if (entry.startsWith(prefix)) {
            entry = prefix + value;
            return;
        }
    }
    m_environment << prefix + value;
}

void TAppExec::Clear()
{
    m_errNo = -1;
    m_exeName.clear();
    m_exePath.clear();
    m_params.clear();
    m_environment.clear();
}

QStringList TAppExec::Arguments() const
{
    QStringList arguments{m_exeName};
    for (const Param& param : m_params) {
        if (param.asItStands)
            arguments << param.text;
        else
            arguments << SplitCommandArguments(param.text, false);
    }
    return arguments;
}

void TAppExec::Execute()
{
    QString folder;
    if (m_changeDir && !m_exePath.isEmpty()) {
        const QFileInfo info(m_exePath);
        const int error = !info.exists()         ? ENOENT
                          : !info.isDir()        ? ENOTDIR
                          : !info.isExecutable() ? EACCES
                                                 : 0;
        if (error != 0) {
            const QString message = SafeFormat(LoadResString(rsApplChangeDirFailed), {m_exePath});
            throw EAppExecChDir(message + QLatin1Char(' ') + GetSystemErrorText(error));
        }
        folder = m_exePath;
    }
    TProcessInformation started;
    m_timedOut = false;
    m_exitCode = -1;
    const int error =
        SpawnProgram(Arguments(), folder, m_wait, started, m_waitTimeout, &m_timedOut, m_outputFile, &m_exitCode,
                     m_environment);
    if (error != 0) {
        m_errNo = errNoOf(error, m_exeName);
        throw EAppExecWinExec(GetErrorString());
    }
    m_processInfo = started;
    if (m_wait)
        m_errNo = 0;
}

}  // namespace zv
