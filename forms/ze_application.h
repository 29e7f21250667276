#pragma once

// The document-type commands: the runner that carries out one command of the current
// document's type (open, print, new, preview or a type's own command) for the archive's current
// document, one of its versions or one of its associated files. It finds the type and the
// command row, prepares the file (fetches a document whose file name is a web address, makes a
// read-only copy for a user who may not change the file, write-protects the file in audit-proof
// mode), writes the journal entry, and hands the work to the road the command's kind selects:
// the desktop with a verb, a program started with its arguments, a macro, or the note editor.
//
// A command's program is started directly with an argument list, never through a shell: the
// file name is always one argument, and the command's parameters are split by the double-quote
// rule before their macro tokens are expanded, so that a field value stays one argument whatever
// blanks or quotes it holds. The program's folder (changedir) becomes the started program's
// working folder; this program's own current folder stays.
//
// Thread rule: main thread only. A program started with termwait blocks the main thread until
// it ends; a macro may show modal input boxes between its lines.

#include <functional>
#include <memory>

#include <QString>

#include "database/module_hooks.h"
#include "foundation/install_points.h"
#include "foundation/ixa_types.h"

namespace zv {

class IModuleArchive;
class TApplDatabase;
class TArchiveDB;
class TDataSet;

// A command's name and menu caption; the main window keeps one per entry of its menu of other
// commands.
class TZeCommand {
public:
    TZeCommand(const QString& name, const QString& caption) : Name(name), Caption(caption) {}

    QString Name;     // applcmd.cmdname
    QString Caption;  // applcmd.cmdcaption
};

// Opens a note's text in the note editor for the command: read-only when asked; with
// commentsAllowed the text is read-only and signed remarks may be added. Returns when the
// editor has closed ("print" prints without showing it).
using TNoteEditorOpener =
    std::function<void(TDataSet& queryDoc, const QString& command, bool readOnly, bool commentsAllowed)>;
// Installs the opener (tests install a recorder) and returns the previous one; an empty one
// restores the note editor window.
TNoteEditorOpener InstallNoteEditorOpener(TNoteEditorOpener opener);

class TZeApplicationRunner final : public TZeApplication {
public:
    // Works on the application database's current type and command rows and the archive's
    // current document; neither is owned.
    TZeApplicationRunner(TApplDatabase& applDB, TArchiveDB& archive);

    // Writes the journal entry "Dokument geöffnet (<command>)" and runs the command on the
    // current document's file; then, unless the document is a note, sets DocExecuted and
    // DocExecutedTime. An unregistered type or command is shown with its message and runs
    // nothing; a declined read-only copy raises EUserCancel; a failed download or copy raises
    // its EZeError.
    void Execute(const QString& cmdName, bool readOnly, bool auditProof) override;
    // The same on the file of the version, with the entry "Dokumentversion <n> geöffnet
    // (<command>)"; nothing at all when the version query has no such row (its errors pass on
    // when it is closed).
    void ExecuteDocVersion(int docVersion, const QString& cmdName, bool readOnly, bool auditProof) override;
    // The same on an associated file, with the entry "Abhängige Datei <file> geöffnet
    // (<command>)"; the steps are added to those of the run before.
    void ExecuteAssociatedFile(const QString& cmdName, const QString& fileName, bool readOnly,
                               bool auditProof) override;
    // "Write Journal ", "Locate Appl ", "Download/Copy ", "Open Doc ", "Finished " (with
    // "Locate Version " first for a version), each followed by the time, one per line.
    QString ExecInfo() const override { return m_execInfo; }

    // Carries out the located command for the prepared file by the command's kind: "C" starts
    // its program, "M" runs its macro, any other kind hands the file to the desktop with the
    // verb (an error box names the file when that fails).
    void OpenExternalDocument();
    // Starts the command's program with the file (fileasparam) and the expanded parameters;
    // false when it could not be started (the reason is shown).
    bool ExecuteCreateProcess();
    // Runs the command's macro: ZeAPI line by line, stopping after a failed line; ZePascal in
    // the script host; any other language is reported as unavailable.
    void ExecuteZeMacro();

private:
    TApplDatabase& m_applDB;
    TArchiveDB& m_archive;
    QString m_fileName;
    TDocType m_docType = dctUnknown;
    QString m_cmdName;
    TCommandName m_cmdNameType = cmdtUndefined;
    bool m_readOnly = false;
    bool m_auditProof = false;
    QString m_execInfo;

    void addExecInfo(const char* label);
    void commonRoad(const QString& cmdName, const QString& fileName);
    bool locateDocType();
    QString fetchWebFile(const QString& url);
    void prepareReadOnlyFile();
    void openNote();
    void openWithShell();
};

// The runner for the data module's factory hook: null without an archive object.
std::unique_ptr<TZeApplication> CreateZeApplicationRunner(TApplDatabase& applDB, IModuleArchive* docArchive);

// The install points of the document-type commands (see foundation/install_points.h): the note
// editor's opener.
TInstallPointTable ZeApplicationInstallPoints();
// Adds the table, and those of the archive and database folders, to the registry (once).
void RegisterZeApplicationInstallPoints();

}  // namespace zv
