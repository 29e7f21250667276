#pragma once

// The program's entry: its own initialisation before the application's modules (the settings
// and work folders), then the five start-up modules in their order (the image lists, the
// central data module, the main window, the document properties dialog, the delete dialog),
// the message loop, and freeing the modules in reverse order. The modules are made through
// factories, so that a test can record the order or make one fail.
//
// Thread rule: main thread only.

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

class QWidget;

namespace zv {

class TDModImages;
class TDModul;
class TFDConnection;
class TFormDBEdit;
class TFormDeleteFileDlg;
class TFormZeMain;

ZV_RESTEXT(rsInitializationFailed,
           "Fehler beim Initialisieren.\r\nVermutlich besitzen Sie nicht die erforderlichen Zugriffsrechte. "
           "Melden Sie sich bitte mit dem Windows-Konto \"Administrator\" an und starten Sie den Zevara mindestens "
           "einmal.\r\n\r\nInitializationProbably you do not have the necessary access rights. Please log in as "
           "Windows Administrator.");

ZV_RESTEXT(rsSendUsage, "Aufruf: zevara --send \"<Text>\"");

// "--send <text>" among the arguments (after the program's path): hands the text to the running
// instance of the same user and returns 0, or returns 1 with the German message in `message`
// when none runs, 2 with the call's form when the text is missing. Nothing (no value) without
// "--send": the program starts as usual.
std::optional<int> RunSendCommand(const QStringList& arguments, QString& message);

// Creates the folders the program keeps its settings and work files in (the user's settings
// folder of the registry files, the cache folder that holds the work folder). Raises EZeError
// naming the folder and the reason when one cannot be created.
void InitializeProgramFolders();

// Runs the program's own initialisation; when it raises, hands the initialisation failure's
// text and the caught reason (the folder and why it could not be made) to `report` and returns
// false.
bool InitializeProgram(const std::function<void(const QString& text, const QString& reason)>& report);

// Tells the initialisation failure: the text and the reason on stderr always, first; then the
// text in a message box at the default position when a windowing platform's display opens (an
// application object is made for it). "offscreen", "minimal" and a display that cannot be
// reached get no box, so the program neither waits on an invisible box nor is ended by the
// application object.
void ShowInitializationFailure(const QString& text, const QString& reason, int& argc, char** argv);

// The application-wide login dialog of connections without a login handler of their own: the
// password of the connection's database, asked as a database of the program asks for it
// ("Datenbank-Anmeldung"); the user name stays as given. False when cancelled.
bool AskConnectionLogin(TFDConnection& connection, QString& userName, QString& password);
// Installs it as every connection's default.
void InstallDatabaseLoginDialog();

// How the start-up modules are made. A factory raises when its module cannot be made; a null
// result is kept as null (no such module in this run).
struct TProgramModuleFactories {
    std::function<std::unique_ptr<TDModImages>()> images;
    std::function<std::unique_ptr<TDModul>()> dataModule;
    std::function<std::unique_ptr<TFormZeMain>()> mainForm;
    std::function<std::unique_ptr<TFormDBEdit>(TFormZeMain* mainForm)> formDBEdit;
    std::function<std::unique_ptr<TFormDeleteFileDlg>(TFormZeMain* mainForm)> deleteFileDlg;
    // What the run forgets of the main window, and of the image lists, before they are freed.
    std::function<void()> beforeFreeMainForm;
    std::function<void()> beforeFreeImages;
};

// The factories of the program's run: each module becomes the run's one as it is made; the
// delete dialog comes from the installed factory (none: not created) and is kept as the run's
// FormDeleteFileDlg().
TProgramModuleFactories ProgramModuleFactories();

// Makes the modules in order, then (unless the session ended meanwhile) shows the main window
// and runs `messageLoop`; frees the modules in reverse order and returns the loop's result. A
// module that cannot be made is reported through the central error routine; the ones made
// before it are freed and the result is 1, without a window shown.
int RunProgramModules(const TProgramModuleFactories& factories, const std::function<int()>& messageLoop);

// Test switch: with $ZEVARA_REPORT_SHOWN set, once start-up has ended, one line on stderr tells
// how the main window stands, "shown: <title> window=<0|1> startPanel=<0|1> workArea=<0|1>
// archive=<file or -> documents=<rows of the document grid>", so that a test of the program
// itself sees what it came up with. Without the variable it does nothing.
void ReportShownWindowOnRequest();

}  // namespace zv
