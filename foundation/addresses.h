#pragma once

#include <functional>

#include <QString>
#include <QUrl>

namespace zv {

// What an address from outside (a download, a link in a dialog, a document to open, a feed
// link) may lead to. Every such address is decided here, in one place.
enum class TAddressKind {
    Web,          // http or https: the network or the browser
    Mail,         // mailto: the mail program
    LocalFile,    // "file:" or a plain path naming an existing local file or folder
    HelpContext,  // "helpcontext:<number>": the help page of that context
    Refused,      // anything else: another scheme, or a path that does not exist
};

// The kind of an address; for LocalFile, *localPath receives the file's absolute path and for
// HelpContext, *helpContext the number.
TAddressKind ClassifyAddress(const QString& address, QString* localPath = nullptr,
                             int* helpContext = nullptr);

// Hands an address to the desktop: web and mail addresses to the browser and the mail
// program, an existing local file or folder to the desktop's default program for its type
// (never started as a program itself), a help context to the help. Any other address is
// refused with one error-log line naming it. Returns whether it was handed on.
bool OpenAddress(const QString& address);

// How the desktop opens a URL (default: QDesktopServices::openUrl); tests install a recorder.
using DesktopUrlOpener = std::function<bool(const QUrl&)>;
DesktopUrlOpener InstallDesktopUrlOpener(DesktopUrlOpener opener);

// How a help context is shown; the help installs it. Until then a help context is refused
// with an error-log line.
using HelpContextOpener = std::function<bool(int helpContext)>;
HelpContextOpener InstallHelpContextOpener(HelpContextOpener opener);

}  // namespace zv
