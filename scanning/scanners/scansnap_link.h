#pragma once

// The link to ScanSnap Manager, the outside program that owns ScanSnap scanners. The manager is
// found by the class of its main window and driven by window messages; all traffic goes through
// one small interface, so that the system's side (message layouts, configuration file, results)
// works the same with any link. This system has no ScanSnap Manager: the installed link finds no
// window, and every request through it fails with rsScanSnapManagerUnavailable. Tests install a
// link that answers as a running manager.
//
// Main thread only.

#include <memory>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsScanSnapManagerUnavailable, "ScanSnap Manager ist auf diesem System nicht verfügbar.");

// The class of ScanSnap Manager's main window.
inline constexpr char kScanSnapManagerWindowClass[] = "ScanSnap Manager MainWndClass";

// A window handle of the manager's side; 0 = none.
using TScanSnapWindow = quintptr;

class TScanSnapManagerLink {
public:
    virtual ~TScanSnapManagerLink() = default;

    // The top-level window of the class, or 0 when there is none.
    virtual TScanSnapWindow FindMainWindow(const QString& windowClass) = 0;
    // Sends a copy-data message (the kind's code and its bytes) to the window and waits for the
    // answer, which it returns. Raises EZeError with the reason when it cannot be delivered.
    virtual qint64 SendCopyData(TScanSnapWindow window, int code, const QByteArray& data) = 0;
    // Posts the close request to the window. Raises EZeError when it cannot.
    virtual void PostCloseRequest(TScanSnapWindow window) = 0;
    // Starts a program of the manager's folder with the parameters, its window shown. Raises
    // EZeError when it cannot.
    virtual void StartProgram(const QString& programFile, const QString& parameters) = 0;
};

// The link of this system: no window, every request fails with rsScanSnapManagerUnavailable.
class TUnavailableScanSnapLink : public TScanSnapManagerLink {
public:
    TScanSnapWindow FindMainWindow(const QString& windowClass) override;
    qint64 SendCopyData(TScanSnapWindow window, int code, const QByteArray& data) override;
    void PostCloseRequest(TScanSnapWindow window) override;
    void StartProgram(const QString& programFile, const QString& parameters) override;
};

// The installed link (TUnavailableScanSnapLink until one is installed).
TScanSnapManagerLink& ScanSnapManagerLink();
// Installs the link and returns the previous one; null restores TUnavailableScanSnapLink.
std::unique_ptr<TScanSnapManagerLink> InstallScanSnapManagerLink(std::unique_ptr<TScanSnapManagerLink> link);

}  // namespace zv
