#pragma once

// The optical recorders: which there are, the state of their medium, erasing, writing an image
// and ejecting. The program's drive layer over libburn stands behind one interface, so that the
// burning dialog can be driven by a double; pseudo recorders on plain files ("stdio:" drives)
// can be added to libburn's list.
//
// Thread rule: main thread only. Erasing and writing run in libburn's own thread; the calls
// poll it and hand its state to the update callback on the calling thread until it ends.

#include <functional>

#include <QList>
#include <QString>

#include "foundation/res_text.h"

namespace zv {

class TDiscImage;

ZV_RESTEXT(rsDiscNoSystemLibrary, "Auf Ihrem System wurde kein %s gefunden.");
ZV_RESTEXT(rsDiscLibraryLine, "libburn %d.%d.%d");
ZV_RESTEXT(rsDiscMediumNotBlank, "Das Medium in %s ist nicht leer.");
ZV_RESTEXT(rsDiscRecorderUnusable, "Der Rekorder %s kann nicht verwendet werden.");

// One recorder of the list.
struct TDiscRecorder {
    QString Address;     // the drive's unique address ("/dev/sr0", "stdio:/path/file")
    QString DeviceNode;  // the block device node; the file of a pseudo recorder
    QString VendorId;
    QString ProductId;
    QString ProductRevision;
};

// The state of the medium in a recorder.
struct TMediaInfo2 {
    bool IsSupported = false;
    bool CanLoadMedia = false;
    bool IsBlank = false;
    bool IsPresent = false;
    bool IsRW = false;
    int MedType = 0;  // 0 no medium, 1 CD-ROM ... 12 "Disk", 13 any other medium
    QString MedTypeStr;
};

// The medium type (0 to 13) of a libburn profile number: 0 for no profile, 13 for one that
// has no type of its own.
int MediaTypeOfProfile(int profile);

// Fills MedTypeStr and IsRW from MedType; a type of 0 makes the medium absent.
void ApplyMediaType(TMediaInfo2& info);

// What a running write is doing, as the progress of the burn tells it.
enum class TWriteAction : int {
    Validating = 0,
    Formatting = 1,
    Initializing = 2,
    Calibrating = 3,
    Writing = 4,
    Finalizing = 5,
    Completed = 6,
    Verifying = 7,
};

// One progress report of a write.
struct TWriteStatus {
    int CurrentAction = 0;  // a TWriteAction
    int ElapsedTime = 0;    // seconds since the write began
    int TotalTime = 0;      // expected seconds of the whole write
    int StartLba = 0;
    int SectorCount = 0;
    int LastWrittenLba = 0;
};

using TWriteUpdate = std::function<void(const TWriteStatus& status)>;
// Elapsed and expected seconds of an erase.
using TEraseUpdate = std::function<void(int elapsed, int expected)>;

// The drive layer.
class IDiscDrives {
public:
    virtual ~IDiscDrives() = default;

    // The library's line for the message list ("libburn 1.5.4"). Raises EZeError with
    // "Auf Ihrem System wurde kein libburn gefunden." when the library cannot be started.
    virtual QString LibraryName() = 0;
    // The recorders, in the library's order. Raises like LibraryName.
    virtual QList<TDiscRecorder> Recorders() = 0;
    // The medium in the recorder; a recorder that cannot be asked reads as one without medium.
    // A medium written in place (DVD+RW, DVD-RAM, formatted DVD-RW, BD-RE, a file) is blank
    // only when it holds no ISO 9660 volume.
    virtual TMediaInfo2 MediaInfo(const QString& address) = 0;
    // Erases the medium (full: every sector, else quickly; a medium written in place has its
    // first 64 KiB overwritten with zeros either way). Raises EZeError with the library's
    // message when the erase fails.
    virtual void Erase(const QString& address, bool full, const TEraseUpdate& update) = 0;
    // Writes the image as one data session and closes the medium. Raises EZeError with "Das
    // Medium in %s ist nicht leer." for a medium that is not blank, else with the library's
    // message when the write fails or was cancelled.
    virtual void Write(const QString& address, TDiscImage& image, const TWriteUpdate& update) = 0;
    // Asks a running write to stop; nothing when none runs.
    virtual void CancelWrite() = 0;
    // Ejects the medium; failures are not reported.
    virtual void Eject(const QString& address) = 0;
};

// The installed drive layer: libburn's unless a test installed another.
IDiscDrives& DiscDrives();

// The drive layer a test installed; null for libburn's.
IDiscDrives* InstalledDiscDrives();

// Installs a drive layer (null: libburn's again) and returns the previous one; the caller keeps
// ownership.
IDiscDrives* InstallDiscDrives(IDiscDrives* drives);

// Adds a pseudo recorder on the file to libburn's list: an image written to it lands in the
// file. The file must exist; an empty one is a blank medium.
void AddPseudoRecorder(const QString& fileName);

// Removes every pseudo recorder from libburn's list.
void ClearPseudoRecorders();

}  // namespace zv
