#pragma once

// What the CAD set-up wizards share: the databases they write to, and the writers of the
// application database's rows (document type, command, extension, type template). Each writer
// finds its row by its key, edits it when found and appends it otherwise, sets the values and
// posts at once, so that running a wizard again updates the same rows. A failing post raises
// (the rows posted before stay).
//
// Thread rule: main thread only.

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include "database/main_window_ops.h"

namespace zv {

class TApplDatabase;
class TArchiveDB;
class TConfiguration;
class TDataSet;

// The databases and settings a set-up writes to. Any may be missing; each step says what it
// needs and raises EZeError "Es ist kein Archiv geöffnet" or does nothing without it.
struct TCadSetupContext {
    TArchiveDB* archive = nullptr;
    TApplDatabase* applDB = nullptr;
    TConfiguration* config = nullptr;
    QString programFolder;  // this program's folder, with trailing "/"
};

// The application database the wizards use; without a provider the central data module's.
using TCadApplDatabaseProvider = std::function<TApplDatabase*()>;
TCadApplDatabaseProvider InstallCadApplDatabaseProvider(TCadApplDatabaseProvider provider);

// The run's: the CAD archive, the application database above and the run's configuration.
TCadSetupContext CurrentCadSetupContext();

// The program the desktop starts for files of the extension (".dwg"); empty when none. The
// desktop's answer unless a lookup is installed.
using TAssociatedProgramLookup = std::function<QString(const QString& extension)>;
TAssociatedProgramLookup InstallAssociatedProgramLookup(TAssociatedProgramLookup lookup);
QString CadAssociatedProgram(const QString& extension);

// Detaches the before-post handler of the document-type table while it lives and puts it back
// when it goes, also after a failure: the set-up writes its rows without the table's own checks
// (which would add the default commands to a new type).
class TApplBeforePostDetached {
public:
    explicit TApplBeforePostDetached(TApplDatabase& applDB);
    ~TApplBeforePostDetached();
    TApplBeforePostDetached(const TApplBeforePostDetached&) = delete;
    TApplBeforePostDetached& operator=(const TApplBeforePostDetached&) = delete;

private:
    TDataSet& m_table;
    std::function<void(TDataSet&)> m_saved;
};

// The values of a document-type row; an unset optional leaves the column as it is (a new row
// keeps what the table gives it).
struct TDocTypeRow {
    QString applName;
    QString applIntern;
    QByteArray applImage;  // empty: unchanged
    QString fileExt;
    std::optional<QString> visibleCmds;
    std::optional<bool> hasExecEvent;
    std::optional<QString> templateName;
    std::optional<QString> shellNewValue;
    std::optional<QString> shellNewData;
    std::optional<QString> iconFile;
    std::optional<QString> accessRights;
    std::optional<bool> editRights;
};

// Writes and posts the type's row, found by its name with exact case or without; it is the
// current type afterwards. The kind is a file ("D") and the preview automatic ("A"). A row found
// without case under another spelling is renamed, and its commands, extensions and templates
// move with it. Raises EZeError "Es ist keine Anwendungsdatenbank geöffnet." when the
// application database is closed.
void WriteDocTypeRow(TApplDatabase& applDB, const TDocTypeRow& row, bool exactCase);

// The values of a command row of the current type; unset optionals leave the column as it is.
struct TCommandRow {
    QString cmdName;
    QString cmdCaption;
    bool changeDir = false;
    bool visible = true;
    int swShow = 3;
    std::optional<QString> confirmMsg;
    QString cmdType;
    QString applExe;
    bool termWait = false;
    bool fileAsParam = false;
    std::optional<QString> params;
    QString macroLang;
    std::optional<QString> zeMacro;
    std::optional<QString> execEvent;
};

// Writes and posts a command row of the current type, found by its name without case.
void WriteCommandRow(TApplDatabase& applDB, const TCommandRow& row);

// Writes and posts an extension row of the current type, found by the extension without case.
void WriteFileExtRow(TApplDatabase& applDB, const QString& fileExt, const QString& dlgFilterName);

// Writes and posts a type template of the current type, found by its name without case.
void WriteTemplateRow(TApplDatabase& applDB, const QString& templateName, const QString& templateFile, bool active);

// Makes the ribbon tab "CAD" and the drawing program's bar visible; nothing without a main window.
void ShowCadRibbonBar(TCadToolbar toolbar);

// Joins the lines with CR LF, each line ended by CR LF.
QString CrLfText(const QStringList& lines);

}  // namespace zv
