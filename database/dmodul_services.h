#pragma once

// The services the central data module offers the other subsystems: datasets and connections
// by short table id (scripts, macros), the default file-name templates, the macro of a
// create-document setting at each stage of creating a document, the program-file dialog,
// default field values from an INI section, popup menus from a text file and the spell
// checker's word list of macro commands. Main thread only.

#include <functional>
#include <utility>

#include <QString>

#include "database/module_links.h"
#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TCustomCreateDocSetting;
class TCustomIniFile;
class TDataSet;
class TFDConnection;
class TField;

ZV_RESTEXT(rsOpenExeFileFilter, "Anwendungen (*)|*");
ZV_RESTEXT(rsOpenExeFileTitle, "Anwendung öffnen");

// The word list of macro command names below the common files folder.
inline constexpr char kMacroWordListFile[] = "SpellCheck/Macro.txt";
// The macro function file in the program folder; each section is one macro command.
inline constexpr char kMacroFunctionFile[] = "zeapi.ini";
// A macro after posting that holds this (compared in lower case) runs before the document's
// file is copied or moved, otherwise after.
inline constexpr char kMacroBeforeFileOperationMarker[] = "{executebeforefileoperartion}";

// ---------------------------------------------------------------- lookups by table id

// The dataset a table id stands for (without case): the archive's ids are looked up first when
// inArchive, then the application database's when inApplDB, then the contact database's when
// inContactDB; "history" is the archive's protocol query in the archive search and the contact
// database's in the contact search. The dataset is returned open or closed as it is and stays
// owned by its database. Null for an unknown id or a database that is not there.
TDataSet* GetDataSetForDBID(const TModuleDatabases& databases, const QString& dbid, bool inArchive, bool inApplDB,
                            bool inContactDB);

// The connection of the database that holds the table id (without case); also of a closed
// database. Null for an unknown id or a database that is not there.
TFDConnection* GetFDConnectionForDBID(const TModuleDatabases& databases, const QString& dbid);

// ---------------------------------------------------------------- create-document settings

// The file-name template offered under the index: 1 "{Doc:DocNo}", 2 "{Doc:DocNo}_{Doc:DocID}",
// 3 "{Doc:Name}", any other "{Doc:DocID}".
QString GetDefaultAutoFileName(int defIndex);

// The macro of the setting for a stage of creating a document, expanded by ExecuteZeMacroLine:
// 1 before appending, 2 after appending, 3 before posting, 4 after posting when the macro after
// posting holds the marker kMacroBeforeFileOperationMarker, 5 after posting when it does not.
// Empty without a setting, for an empty macro and for any other stage.
QString CreateDocExecuteMacro(const TCustomCreateDocSetting* setting, int macroNum);
// The macro text CreateDocExecuteMacro would run for the stage; empty when it runs none.
QString CreateDocMacro(const TCustomCreateDocSetting* setting, int macroNum);

// ---------------------------------------------------------------- file dialog

// What the program's file dialog shows.
struct TOpenFileDialogRequest {
    QWidget* owner = nullptr;  // parent window; null: the active window
    QString title;
    QString filter;            // "description|mask;mask|description|mask"
    QString initialDir;        // with trailing "/"
    QString fileName;          // preselected name in initialDir; may be empty
    bool fileMustExist = false;
    // A save dialog: it asks before an existing file is replaced, and a name typed without
    // extension gets the chosen filter entry's extension (GetFilterExt).
    bool save = false;
    int filterIndex = 1;       // the filter entry (from 1) chosen at the start
    int helpContext = 0;       // the dialog's help page; 0: none
    // Extension (without dot) given to a name typed without one; a save dialog's filter entry
    // takes precedence.
    QString defaultSuffix;
};

// What the user chose: the file's full name (empty when cancelled) and the filter entry (from 1)
// selected when the dialog closed.
struct TFileDialogAnswer {
    TFileDialogAnswer(QString chosenFileName = {}, int chosenFilterIndex = 1)
        : fileName(std::move(chosenFileName)), filterIndex(chosenFilterIndex)
    {
    }
    QString fileName;
    int filterIndex = 1;
};

using OpenFileDialogHandler = std::function<TFileDialogAnswer(const TOpenFileDialogRequest& request)>;

// Runs the file dialog modally and returns what the user chose.
TFileDialogAnswer ExecuteFileDialog(const TOpenFileDialogRequest& request);

// Runs the file dialog modally; the chosen file's full name, empty when cancelled.
QString ExecuteOpenFileDialog(const TOpenFileDialogRequest& request);

// Installs the handler and returns the previous one; an empty handler restores the headless
// default, which answers as cancelled.
OpenFileDialogHandler InstallOpenFileDialogHandler(OpenFileDialogHandler handler);

// Lets the user pick a program file. The dialog starts in the folder of exeFileName with that
// file selected when it names an existing file, otherwise in "/usr/bin/"; it shows all files
// (programs here have no extension) and accepts only an existing file. True when the user
// chose one; its full name is then in chosenFileName.
bool OpenExeFile(const QString& exeFileName, QWidget* owner, QString& chosenFileName);

// ---------------------------------------------------------------- free routines

// Writes one field of the dataset's current record (in edit or insert state) from the key of
// the same name in the INI section; nothing when the key is missing or the field is "docid"
// (without case). Texts, numbers, dates and times are assigned as text (the field's text is the
// default); Booleans are read as INI Booleans; memos are a comma list in the INI file whose items
// become the memo's lines. With expandMacros the text is expanded by ExecuteZeMacroLine first.
// Other field types are left alone. A text the field cannot take raises EDatabaseError.
void ReadIniFieldValue(const TCustomIniFile& ini, const QString& section, TField& field, bool expandMacros);

// One item of a menu file.
struct TMenuFileItem {
    QString caption;
    QString hint;  // empty when the line has no " | "
};

// The items of a menu file: one per line that is neither empty nor a comment (";" first); a
// line "caption | hint" gives the caption and the hint, a line without " | " the caption alone.
// Raises EZeError naming the file when it is missing or cannot be read.
QList<TMenuFileItem> ReadMenuFile(const QString& fileName);

// Writes the names of the macro commands (the sections of the macro function file in the
// program folder), one per line in UTF-8, as the file, when it is missing or older than the
// macro function file. The folder is created when needed and the file replaced in one piece.
// Never fails: without a word list the spell checker only marks macro commands as unknown.
void WriteMacroWordList(const QString& fileName);
// The same with the macro function file of the given folder (with trailing "/").
void WriteMacroWordList(const QString& fileName, const QString& programFolder);

}  // namespace zv
