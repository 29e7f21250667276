#pragma once

#include <QString>

#include <functional>

namespace zv {

class IApplArchive;
class IApplDatabase;
class TAdaptableDatabase;
class TApplDatabase;
class TDataSet;

// The archive database of the user interface as the central data module sees it: the database
// object with the events of its base classes, the link the application database needs of it, and
// the queries that grids, scripts and macros reach by table id. The archive class implements it.
// The queries are references, so that the database class's own accessors of the same names,
// which return its query classes, answer these too.
class IModuleArchive {
public:
    virtual ~IModuleArchive() = default;

    virtual TAdaptableDatabase& Database() = 0;
    virtual IApplArchive& ApplArchive() = 0;
    // The document query (whichever of the document, archive or trash tables is shown).
    virtual TDataSet& QueryDoc() = 0;
    virtual TDataSet& QueryDocVers() = 0;
    virtual TDataSet& QueryFldTempl() = 0;
    // The protocol query of the archive search.
    virtual TDataSet& QueryHistory() = 0;
    // False while background work of the archive still runs or waits.
    virtual bool CanClose() = 0;
};

// The contact database as the central data module sees it.
class IModuleContactDB {
public:
    virtual ~IModuleContactDB() = default;

    virtual TAdaptableDatabase& Database() = 0;
    virtual TDataSet& QueryContact() = 0;
    // The protocol query of the contact search.
    virtual TDataSet& QueryHistory() = 0;
};

// The three databases of the user interface; any of them may be missing (null) while the class
// behind it is not installed.
struct TModuleDatabases {
    TApplDatabase* applDatabase = nullptr;
    IModuleArchive* docArchive = nullptr;
    IModuleContactDB* contactDB = nullptr;
};

// Expands the macro tokens of one line. The script host installs the expander at start-up;
// without one a line is returned as it stands.
using TMacroLineExpander = std::function<QString(const QString& line)>;
// Installs the expander and returns the previous one.
TMacroLineExpander InstallMacroLineExpander(TMacroLineExpander expander);
QString ExecuteZeMacroLine(const QString& line);

// Expands the tokens of a text that came from outside, such as a value of an imported file: only
// tokens that read values or paths, never one that runs a program, a script, SQL or a file
// operation, since the text must not act with the user's rights. The script host installs it at
// start-up; without one a text is returned as it stands.
TMacroLineExpander InstallDataLineExpander(TMacroLineExpander expander);
QString ExpandZeDataLine(const QString& text);

// Stores a value in the private macro variable of that name, which later macro texts of the same
// run read back. The value is stored as it stands: nothing in it is expanded, so a value from
// outside never runs a token. The script host installs the setter at start-up; without one the
// value is dropped and SetZePrivateVariable returns false, so that a caller whose macro text
// depends on the value can stop instead of running over an empty variable.
using TPrivateVariableSetter = std::function<void(const QString& name, const QString& value)>;
// Installs the setter and returns the previous one.
TPrivateVariableSetter InstallPrivateVariableSetter(TPrivateVariableSetter setter);
bool SetZePrivateVariable(const QString& name, const QString& value);

}  // namespace zv
