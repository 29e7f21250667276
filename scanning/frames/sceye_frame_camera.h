#pragma once

// The document camera as the camera frame uses it: its operations and the events it raises.
// The camera's own control is Windows software of its maker; this system has no driver for it,
// so the default camera cannot be created and raises "Die Sceye-Dokumentenkamera ist auf diesem
// System nicht verfügbar.". Tests install a camera of their own.
//
// Thread rule: main thread only; the events arrive on the main thread.

#include "foundation/res_text.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace zv {

ZV_RESTEXT(rsSceyeNotAvailable, "Die Sceye-Dokumentenkamera ist auf diesem System nicht verfügbar.");

class ISceyeCamera {
public:
    virtual ~ISceyeCamera() = default;

    // The live picture, placed into the frame's camera panel (may be null).
    virtual QWidget* Control() = 0;
    // 0 on success, else the camera's error code.
    virtual int InitCamera() = 0;
    virtual void ExitControl() = 0;
    // Frees the control's resources before it is destroyed (destructors cannot report); raises
    // what fails.
    virtual void Release() { }
    virtual void StartLive() = 0;
    virtual void StopLive() = 0;
    virtual void PauseStream() = 0;
    virtual void ProceedStream() = 0;
    virtual void LaserSwitch(bool on) = 0;
    virtual void LEDSwitch(bool on) = 0;
    // 0 off, 1 on, any other value: the camera has no LED.
    virtual int GetLEDStatus() = 0;
    virtual void SetSaveDPI(int dpi) = 0;
    virtual void SetSaveColorMode(int mode) = 0;
    virtual void SetSaveAddParam(int mask) = 0;
    // Automatic cut of the picture.
    virtual void SetAutoDetection(bool on) = 0;
    virtual void SetAnimation(int value, int second) = 0;
    // Writes the current picture to the file.
    virtual void GetLastFrameExt(const QString& fileName, int mode) = 0;
    virtual void GetCameraDetails(int& type, QString& firmware, QString& serialNumber) = 0;

    std::function<void()> OnCamOpen;
    std::function<void()> OnCamClosed;
    std::function<void()> OnCamError;
    std::function<void(int oldStatus, int newStatus)> OnConnectionStatusChanged;
    std::function<void()> OnInitialized;
    std::function<void()> OnLiveStreamOn;
    std::function<void()> OnLiveStreamOff;
    // A picture the camera took by itself lies ready in the file.
    std::function<void(const QString& fileName)> OnNotifyImageReady;
};

using TSceyeCameraFactory = std::function<std::unique_ptr<ISceyeCamera>(QWidget* parent)>;

// Installs the camera maker and returns the one before; empty: this system's default, which
// raises rsSceyeNotAvailable.
TSceyeCameraFactory InstallSceyeCameraFactory(TSceyeCameraFactory factory);

// Makes a camera control; raises EZeError when it cannot be made.
std::unique_ptr<ISceyeCamera> CreateSceyeCamera(QWidget* parent);

} // namespace zv
