#pragma once

#include <QString>
#include <QStringList>

namespace zv {

// The switches of the program's command line that change how a run behaves. Arguments that are
// neither switches nor macro lines (database files) are left to the main window, as is joining
// the macro lines.
class TCfgParams {
public:
    // Parses the arguments after the program path, in order; later arguments of the same kind
    // win. Unknown arguments are ignored, never an error.
    explicit TCfgParams(const QStringList& arguments);

    bool UseLocalFiles = false;          // "/uselocalfiles", "/uselocalfilesnomsg"
    bool AuditorMode = false;            // "/audit"
    bool ShowLocalFilesMessage = true;   // false with "/uselocalfilesnomsg"
    QString StartLogFile;                // "/startlog=<file>"
    QString WriteErrorsToFile;           // "/WriteErrorsToFile=" or "ShowErrorToFile=": a file or "EventLog"
    QString ImportPath;                  // "/ImportPath=" or "ImportPath="
    bool HasMacroParam = false;          // an argument begins with "{"
    // Every argument, in order: the main window takes the database files and macro lines from
    // them.
    QStringList Params;
};

// The run's command-line object, or null before the data module has made it. Read from any
// thread; set once on the main thread.
TCfgParams* CfgParams();

// Makes `params` the run's command-line object (not owned; null clears it) and returns the one
// it replaces.
TCfgParams* SetCfgParams(TCfgParams* params);

}  // namespace zv
