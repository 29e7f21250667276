/*
 * Carries the program from its first folder to its last freed module. InitializeProgram runs
 * before an application object exists, so its failure goes to stderr first and to a message box
 * only if a display was probed successfully. RunProgramModules then takes the factories, keeps
 * what they make in local owners, runs the message loop and tears everything down along one path,
 * whether start-up succeeded or not. The factories also register the image lists and the data
 * module globally, so code elsewhere reaches the same objects these locals own.
 */
#include "app/program_entry.h"

#include <algorithm>
#include <cstdio>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include "app/session_end.h"
#include "app/zevara_application.h"
#include "archive/archive_db.h"
#include "capture/import/import_dialog_adapter.h"
#include "database/custom_ze_database.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dmodul.h"
#include "forms/form_contact_edit.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_scan_frames.h"
#include "foundation/exceptions.h"
#include "foundation/platform/x11_session.h"
#include "foundation/settings/program_folders.h"
#include "foundation/settings/registry.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui/install_dialogs.h"
#include "foundation/ze_error.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_hooks.h"
#include "mainwindow/shell/single_instance.h"
#include "scanning/frames/image_frame.h"
#include "scanning/frames/sceye_frame.h"
#include "scanning/frames/twain_frame.h"
#include "scanning/ocr/ocr_setup.h"

namespace zv {

namespace {

// Turns a false result into an exception, so that InitializeProgram can handle every folder in one
// place. The message is the formatted text with the folder, a space, then the reason.
void createFolder(const QString& folder)
{
    QString reason;
    if (!CreateFolderPath(folder, &reason))
        throw EZeError(SafeFormat(LoadResString(rsFolderNotCreated), {folder}) + u' ' + reason);
}

// Whether a local socket accepts a connection at `path`.
bool socketConnects(const QByteArray& path)
{
    // Zero-filled, so the copied path is followed by a terminating zero. The size check keeps one
    // byte for it: with the 108 bytes of sun_path on Linux, a path of 107 bytes fits and one of
    // 108 is refused.
    sockaddr_un address{};
    if (path.isEmpty() || path.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::copy(path.cbegin(), path.cend(), address.sun_path);
    const int handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return false;
    // Only the success of the connection counts. Nothing is sent, and the handle is closed on both
    // outcomes.
    const bool connected = ::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(handle);
    return connected;
}

// The platforms the application object will try, in order: the "-platform" argument, else
// $QT_QPA_PLATFORM (a ";" list, each with optional ":" options), else Wayland before X11 in a
// Wayland session and X11 otherwise.
QStringList platformCandidates(int argc, char** argv)
{
    QString names;
    // Stops one short of the last argument so that argv[i + 1] is a value; a trailing "-platform"
    // is ignored. When the option is repeated, the last one wins.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            names = QString::fromLocal8Bit(argv[i + 1]);
    }
    if (names.isEmpty())
        names = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (names.isEmpty()) {
        const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                             qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
        names = wayland ? QStringLiteral("wayland;xcb") : QStringLiteral("xcb");
    }
    // Options and blanks are dropped, the order is kept: "wayland:a=1; xcb" gives "wayland" and
    // "xcb".
    QStringList result;
    for (const QString& entry : names.split(u';', Qt::SkipEmptyParts))
        result << entry.section(u':', 0, 0).trimmed();
    return result;
}

// Whether a window can be shown: one of the platforms is a windowing one (X11 or Wayland, not
// "offscreen", "minimal" and the like) and its display opens. Decided before the application
// object is made, which would otherwise end the process when its display cannot be opened.
bool windowCanBeShown(int argc, char** argv)
{
    for (const QString& platform : platformCandidates(argc, argv)) {
        if (platform == QLatin1String("xcb") && x11::DisplayOpens(qgetenv("DISPLAY")))
            return true;
        // The prefix test also takes in variants such as "wayland-egl", which use the same display
        // socket.
        if (platform.startsWith(QLatin1String("wayland"))) {
            QByteArray socket = qgetenv("WAYLAND_DISPLAY");
            if (socket.isEmpty())
                socket = "wayland-0";
            // A plain name is relative to the runtime folder: "wayland-0" with /run/user/1000
            // becomes /run/user/1000/wayland-0. An absolute path is used as it stands.
            if (!socket.startsWith('/'))
                socket = qgetenv("XDG_RUNTIME_DIR") + '/' + socket;
            if (socketConnects(socket))
                return true;
        }
    }
    return false;
}

}  // namespace

void InitializeProgramFolders()
{
    // The registry file's own path is cut back to its folder, since only the folder has to exist
    // here. If this one fails, the cache folder is not attempted.
    createFolder(QFileInfo(TRegistry::UserFileName(HKEY_CURRENT_USER)).path());
    createFolder(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
}

bool InitializeProgram(const std::function<void(const QString& text, const QString& reason)>& report)
{
    try {
        InitializeProgramFolders();
        return true;
    } catch (const std::exception& e) {
        // The exception ends here; the caller learns of it through `report` and the false result.
        // An exception that is not a std::exception passes through.
        report(LoadResString(rsInitializationFailed), ErrorMessageOf(e));
    }
    return false;
}

void ShowInitializationFailure(const QString& text, const QString& reason, int& argc, char** argv)
{
    // Written and flushed before any Qt application object is made, so the text is out even if
    // making that object ends the process.
    std::fputs((text + u'\n' + reason + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    if (!windowCanBeShown(argc, argv))
        return;
    // Qt allows one application object at a time, so this must run before the main one exists. It
    // lives only for the box; main() returns right after this call.
    QApplication app(argc, argv);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Zevara"), text, QMessageBox::Ok);
    box.exec();
}

bool AskConnectionLogin(TFDConnection& connection, QString&, QString& password)
{
    return AskDatabasePassword(connection.Params().Database(), password);
}

void InstallDatabaseLoginDialog()
{
    TFDConnection::SetDefaultLoginHandler(&AskConnectionLogin);
}

TProgramModuleFactories ProgramModuleFactories()
{
    TProgramModuleFactories factories;
    factories.images = [] {
        auto images = std::make_unique<TDModImages>();
        // The global pointer does not own the lists. They belong to the returned unique_ptr, which
        // is why beforeFreeImages clears the pointer before RunProgramModules frees them.
        SetDModImages(images.get());
        return images;
    };
    factories.dataModule = [] {
        auto module = std::make_unique<TDModul>();
        SetDModul(module.get());
        return module;
    };
    factories.mainForm = [] {
        auto form = std::make_unique<TFormZeMain>();
        form->ListenForCopyData();
        return form;
    };
    factories.formDBEdit = [](TFormZeMain* mainForm) {
        // The dialog places its scanning frames while it is created, so their factories come first.
        ScanFrameFactories().GetConfiguredOcrTime = [] { return GetConfiguredOcrTime(); };
        ScanFrameFactories().ImageFrame = &CreateImageFrame;
        ScanFrameFactories().ExtFromFilterCaption = [](const QString& caption) { return ExtFromFilterCaption(caption); };
        ScanFrameFactories().TwainFrame = [](QWidget* parent) -> ITwainFrame* {
            return new TTwainFrame(parent);
        };
        ScanFrameFactories().SceyeFrame = [](QWidget* parent) -> ISceyeFrame* {
            return new TSceyeFrame(parent);
        };
        auto form = CreateFormDBEdit(mainForm);
        // Imports show the properties dialog from now on.
        InstallFormDBEditImportDialog();
        return form;
    };
    factories.deleteFileDlg = [](TFormZeMain* mainForm) { return CreateFormDeleteFileDlg(mainForm); };
    // Repeats the installation main() made at start-up, at the point where the main window is
    // about to go.
    factories.beforeFreeMainForm = [] { InstallDialogHandlers(); };
    factories.beforeFreeImages = [] { SetDModImages(nullptr); };
    return factories;
}

std::optional<int> RunSendCommand(const QStringList& arguments, QString& message)
{
    // The first "--send" counts, and only the argument right after it is sent. With {"--send",
    // "x"} the index is 0 and "x" goes out; with {"--send"} alone, 0 + 1 reaches the size 1 and
    // the result is 2.
    const qsizetype at = arguments.indexOf(QStringLiteral("--send"));
    if (at < 0)
        return std::nullopt;
    if (at + 1 >= arguments.size()) {
        message = LoadResString(rsSendUsage);
        return 2;
    }
    return SendCopyData(arguments.at(at + 1), message) ? 0 : 1;
}

int RunProgramModules(const TProgramModuleFactories& factories, const std::function<int()>& messageLoop)
{
    // Declared outside the try block so that modules already made survive a failing factory and
    // reach the ordered shutdown below. Those not reached stay null.
    std::unique_ptr<TDModImages> images;
    std::unique_ptr<TDModul> dataModule;
    std::unique_ptr<TFormZeMain> mainForm;
    std::unique_ptr<TFormDBEdit> formDBEdit;
    // Stays 1 until the last factory has returned, so a failure at any step skips the window and
    // the loop.
    int result = 1;
    try {
        images = factories.images();
        dataModule = factories.dataModule();
        mainForm = factories.mainForm();
        // Receives a bare pointer to the main window, which may be null; the window must therefore
        // be made earlier and freed later than this dialog.
        formDBEdit = factories.formDBEdit(mainForm.get());
        // Kept where every delete command reaches it, for the whole run.
        SetFormDeleteFileDlg(factories.deleteFileDlg(mainForm.get()));
        result = 0;
    } catch (const std::exception&) {
        ShowCaughtException();
    }
    // Stopped during a dialog of the start-up: shut down without showing the main window.
    if (result == 0 && !SessionEndRequested()) {
        if (mainForm)
            mainForm->show();
        // Replaces the 0 of a successful start-up. When the session ended during start-up, the
        // loop is skipped and 0 is returned.
        result = messageLoop();
    }
    // Reached after a failed start-up too. Resetting an empty pointer does nothing, so the
    // sequence needs no record of how far the start-up came.
    SetFormDeleteFileDlg(nullptr);
    formDBEdit.reset();
    // The contact dialog is made on first use; it goes before the databases it shows.
    FreeFormContactEdit();
    // The hook runs only for a window that was made, and may be left empty by whoever supplies the
    // factories.
    if (mainForm && factories.beforeFreeMainForm)
        factories.beforeFreeMainForm();
    mainForm.reset();
    dataModule.reset();
    if (images && factories.beforeFreeImages)
        factories.beforeFreeImages();
    images.reset();
    return result;
}

void ReportShownWindowOnRequest()
{
    if (!qEnvironmentVariableIsSet("ZEVARA_REPORT_SHOWN"))
        return;
    // Owned by the application object, which must exist already. The timer fires only once the
    // event loop runs, so the report cannot come before that.
    auto* poll = new QTimer(qApp);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        // A missing main window does not keep the poll waiting: it is reported at once with "-"
        // and zeros.
        const TFormZeMain* window = FormZeMain();
        if (window && !window->StartupFinished())
            return;
        poll->stop();
        // Deletion is deferred because this lambda is running from the timer's own signal.
        // Stopping it first keeps the report to one line.
        poll->deleteLater();
        const auto shown = [](const QWidget* widget) { return widget && widget->isVisible() ? '1' : '0'; };
        // A null window gives a null archive and so `connected` is false. That makes `connected` a
        // sufficient guard for both archive and window in the last two arguments below.
        const TArchiveDB* archive = window ? window->GridColumns().Archive : nullptr;
        const bool connected = archive && archive->GetConnected();
        std::fprintf(stderr, "shown: %s window=%c startPanel=%c workArea=%c archive=%s documents=%d\n",
                     window ? window->windowTitle().toLocal8Bit().constData() : "-", shown(window),
                     shown(window ? window->PanelEmptyBackground : nullptr),
                     shown(window ? window->PanelMain : nullptr),
                     connected ? archive->DBFileName().toLocal8Bit().constData() : "-",
                     connected ? window->MainGrid().tvDocument().RecordCount() : 0);
        std::fflush(stderr);
    });
    poll->start();
}

}  // namespace zv
