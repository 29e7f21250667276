#include "output/disc/disc_drives.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <libburn/libburn.h>

#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "output/disc/disc_image.h"

// libburn declares its C interface in a namespace of its own for C++.
using namespace burn;

namespace zv {

namespace {

// ---------------------------------------------------------------- media types

struct ProfileType {
    int profile;
    int medType;
};

// libburn's profile numbers (those of the drives' command set, 0xffff for a file) and the
// medium types of the dialog.
constexpr ProfileType kProfileTypes[] = {
    {0x08, 1},     // CD-ROM
    {0x09, 2},     // CD-R
    {0x0a, 3},     // CD-RW
    {0x10, 4},     // DVD-ROM
    {0x12, 5},     // DVD-RAM
    {0x1b, 6},     // DVD+R
    {0x1a, 7},     // DVD+RW
    {0x2b, 8},     // DVD+R dual layer
    {0x11, 9},     // DVD-R sequential
    {0x13, 10},    // DVD-RW restricted overwrite
    {0x14, 10},    // DVD-RW sequential
    {0x15, 11},    // DVD-R dual layer sequential
    {0x16, 11},    // DVD-R dual layer jump
    {0xffff, 12},  // a file
};

struct MediaTypeText {
    const char* text;
    bool rewritable;
};

constexpr MediaTypeText kMediaTypes[] = {
    {"", false},
    {"CD-ROM", false},
    {"CD-R", false},
    {"CD-RW", true},
    {"Read-only DVD drive and/or disc", false},
    {"DVD-RAM", false},
    {"DVD+R", false},
    {"DVD+RW", true},
    {"DVD+R Dual Layer media", false},
    {"DVD-R", false},
    {"DVD-RW", true},
    {"DVD-R Dual Layer media", false},
    {"Disk", false},
};

// ---------------------------------------------------------------- drive states

struct StatusAction {
    burn_drive_status status;
    TWriteAction action;
};

constexpr StatusAction kStatusActions[] = {
    {BURN_DRIVE_SPAWNING, TWriteAction::Initializing},
    {BURN_DRIVE_GRABBING, TWriteAction::Initializing},
    {BURN_DRIVE_READING, TWriteAction::Validating},
    {BURN_DRIVE_READING_SYNC, TWriteAction::Validating},
    {BURN_DRIVE_FORMATTING, TWriteAction::Formatting},
    {BURN_DRIVE_ERASING, TWriteAction::Formatting},
    {BURN_DRIVE_WRITING_LEADIN, TWriteAction::Writing},
    {BURN_DRIVE_WRITING_PREGAP, TWriteAction::Writing},
    {BURN_DRIVE_WRITING, TWriteAction::Writing},
    {BURN_DRIVE_WRITING_SYNC, TWriteAction::Writing},
    {BURN_DRIVE_WRITING_LEADOUT, TWriteAction::Finalizing},
    {BURN_DRIVE_CLOSING_TRACK, TWriteAction::Finalizing},
    {BURN_DRIVE_CLOSING_SESSION, TWriteAction::Finalizing},
};

TWriteAction actionOf(burn_drive_status status)
{
    for (const StatusAction& entry : kStatusActions)
        if (entry.status == status)
            return entry.action;
    return TWriteAction::Writing;
}

// ---------------------------------------------------------------- overwritable media

// Media written in place (DVD-RAM, DVD-RW restricted overwrite, DVD+RW, DVD+RW dual layer,
// BD-RE) and files: libburn calls them blank whether or not they hold data.
constexpr int kOverwritableProfiles[] = {0x12, 0x13, 0x1a, 0x2a, 0x43, 0xffff};

bool isOverwritable(burn_drive* drive)
{
    int profile = 0;
    char name[80] = {};
    if (burn_disc_get_profile(drive, &profile, name) != 1)
        return false;
    return std::find(std::begin(kOverwritableProfiles), std::end(kOverwritableProfiles), profile) !=
           std::end(kOverwritableProfiles);
}

// Whether the medium holds a file system: a volume descriptor ("CD001") in sector 16.
bool holdsVolume(burn_drive* drive)
{
    char sector[2048] = {};
    off_t count = 0;
    // Without an error message and without a second try in single blocks.
    if (burn_read_data(drive, 16 * 2048, sector, sizeof sector, &count, 2 | 4) != 1)
        return false;
    return std::memcmp(sector + 1, "CD001", 5) == 0;
}

bool isBlank(burn_drive* drive, burn_disc_status status)
{
    return status == BURN_DISC_BLANK && !(isOverwritable(drive) && holdsVolume(drive));
}

// The size of the start of an overwritable medium that an erase overwrites with zeros: it holds
// the volume descriptors, so that the medium is blank to every reader afterwards.
constexpr int kErasedHeadBytes = 64 * 1024;

// How long the libburn thread is left alone between two looks at its state.
constexpr int kPollMs = 100;

// ---------------------------------------------------------------- the library

// libburn is started once for the run; its messages are queued, never printed.
bool startLibrary()
{
    static const bool started = [] {
        if (burn_initialize() != 1)
            return false;
        burn_msgs_set_severities(const_cast<char*>("SORRY"), const_cast<char*>("NEVER"),
                                 const_cast<char*>("libburn: "));
        std::atexit([] { burn_finish(); });
        return true;
    }();
    return started;
}

void requireLibrary()
{
    if (!startLibrary())
        throw EZeError(SafeFormat(LoadResString(rsDiscNoSystemLibrary), {"libburn"}));
}

// The queued messages of libburn, oldest first, joined by line ends; the fallback when there
// are none.
QString takeMessages(const QString& fallback)
{
    QStringList lines;
    int code = 0;
    int osErrno = 0;
    char text[BURN_MSGS_MESSAGE_LEN] = {};
    char severity[80] = {};
    while (burn_msgs_obtain(const_cast<char*>("SORRY"), &code, text, &osErrno, severity) == 1)
        lines << QString::fromLocal8Bit(text);
    return lines.isEmpty() ? fallback : lines.join(u'\n');
}

// One grabbed drive, released when it goes. Only a write or an erase asks the drive to load its
// medium: a look at the medium must not close a tray the user just opened.
class Grab {
public:
    Grab(const QString& address, bool load)
    {
        QByteArray adr = address.toLocal8Bit();
        if (burn_drive_scan_and_grab(&m_info, adr.data(), load ? 1 : 0) == 1 && m_info)
            m_drive = m_info[0].drive;
    }
    ~Grab()
    {
        if (m_drive)
            burn_drive_release(m_drive, m_eject ? 1 : 0);
        if (m_info)
            burn_drive_info_free(m_info);
    }
    Grab(const Grab&) = delete;
    Grab& operator=(const Grab&) = delete;

    burn_drive* drive() const { return m_drive; }
    const burn_drive_info* info() const { return m_info; }
    void ejectOnRelease() { m_eject = true; }

    // Raises EZeError with libburn's message when the drive could not be grabbed.
    burn_drive* require(const QString& address)
    {
        if (!m_drive)
            throw EZeError(takeMessages(SafeFormat(LoadResString(rsDiscRecorderUnusable), {address})));
        return m_drive;
    }

private:
    burn_drive_info* m_info = nullptr;
    burn_drive* m_drive = nullptr;
    bool m_eject = false;
};

// Waits for libburn's thread to take up the job, then hands its state to `report` until the
// drive is idle again. False when the drive was idle at the first look: either the job ended
// already, or libburn refused it at once (then its reason is in the message queue and the
// success flag still tells of the job before).
bool pollUntilIdle(burn_drive* drive, const std::function<void(burn_drive_status, const burn_progress&)>& report)
{
    burn_progress progress{};
    burn_drive_status status = burn_drive_get_status(drive, &progress);
    if (status == BURN_DRIVE_IDLE)
        return false;
    while (status == BURN_DRIVE_SPAWNING) {
        QThread::msleep(kPollMs / 10);
        status = burn_drive_get_status(drive, &progress);
    }
    while (status != BURN_DRIVE_IDLE) {
        report(status, progress);
        QThread::msleep(kPollMs);
        status = burn_drive_get_status(drive, &progress);
    }
    return true;
}

// A job that was not seen running and left a message was refused.
void throwWhenRefused(bool started)
{
    if (started)
        return;
    const QString messages = takeMessages({});
    if (!messages.isEmpty())
        throw EZeError(messages);
}

// Seconds the whole job takes when it goes on as fast as it went so far.
int expectedSeconds(qint64 elapsedMs, qint64 done, qint64 total)
{
    if (done <= 0 || total <= 0)
        return static_cast<int>(elapsedMs / 1000);
    return static_cast<int>(elapsedMs * total / done / 1000);
}

// ---------------------------------------------------------------- libburn's layer

class TLibburnDrives : public IDiscDrives {
public:
    QString LibraryName() override
    {
        requireLibrary();
        int major = 0, minor = 0, micro = 0;
        burn_version(&major, &minor, &micro);
        return SafeFormat(LoadResString(rsDiscLibraryLine), {major, minor, micro});
    }

    QList<TDiscRecorder> Recorders() override
    {
        requireLibrary();
        QList<TDiscRecorder> recorders;
        burn_drive_info* infos = nullptr;
        unsigned int count = 0;
        // The scan runs in libburn's thread; the call answers 0 until it is done.
        int scanned = 0;
        while ((scanned = burn_drive_scan(&infos, &count)) == 0)
            QThread::msleep(kPollMs / 10);
        if (scanned == 1 && infos) {
            for (unsigned int i = 0; i < count; ++i) {
                char adr[BURN_DRIVE_ADR_LEN] = {};
                if (burn_drive_get_adr(&infos[i], adr) != 1)
                    continue;
                recorders << recorderOf(QString::fromLocal8Bit(adr), infos[i]);
                burn_drive_info_forget(&infos[i], 0);
            }
            burn_drive_info_free(infos);
        }
        for (const QString& address : m_pseudo) {
            Grab grab(address, false);
            if (grab.drive())
                recorders << recorderOf(address, *grab.info());
        }
        takeMessages({});
        return recorders;
    }

    TMediaInfo2 MediaInfo(const QString& address) override
    {
        TMediaInfo2 info;
        if (!startLibrary())
            return info;
        Grab grab(address, false);
        burn_drive* drive = grab.drive();
        takeMessages({});
        if (!drive)
            return info;
        const int role = burn_drive_get_drive_role(drive);
        info.CanLoadMedia = role == 1;
        const burn_disc_status status = burn_disc_get_status(drive);
        if (status == BURN_DISC_EMPTY || status == BURN_DISC_UNREADY)
            return info;
        int profile = 0;
        char name[80] = {};
        if (burn_disc_get_profile(drive, &profile, name) != 1)
            profile = 0;
        info.IsPresent = true;
        info.IsBlank = isBlank(drive, status);
        info.MedType = MediaTypeOfProfile(profile);
        ApplyMediaType(info);
        // Role 4 is a pseudo drive that can only be read.
        const bool writes = role != 0 && role != 4;
        const bool readOnly = info.MedType == 1 || info.MedType == 4;
        info.IsSupported = writes && !readOnly && status != BURN_DISC_UNSUITABLE;
        return info;
    }

    void Erase(const QString& address, bool full, const TEraseUpdate& update) override
    {
        requireLibrary();
        takeMessages({});
        Grab grab(address, true);
        burn_drive* drive = grab.require(address);
        if (isOverwritable(drive)) {
            // libburn erases only media written in sequence; the others lose their volume.
            std::vector<char> zeros(kErasedHeadBytes, 0);
            if (update)
                update(0, 0);
            if (burn_random_access_write(drive, 0, zeros.data(), static_cast<off_t>(zeros.size()), 1) != 1)
                throw EZeError(takeMessages(SafeFormat(LoadResString(rsDiscRecorderUnusable), {address})));
            return;
        }
        QElapsedTimer clock;
        clock.start();
        burn_disc_erase(drive, full ? 0 : 1);
        const bool started = pollUntilIdle(drive, [&](burn_drive_status, const burn_progress& p) {
            if (update)
                update(static_cast<int>(clock.elapsed() / 1000), expectedSeconds(clock.elapsed(), p.sector, p.sectors));
        });
        throwWhenRefused(started);
        if (!burn_drive_wrote_well(drive))
            throw EZeError(takeMessages(address));
    }

    void Write(const QString& address, TDiscImage& image, const TWriteUpdate& update) override
    {
        requireLibrary();
        takeMessages({});
        Grab grab(address, true);
        burn_drive* drive = grab.require(address);
        if (!isBlank(drive, burn_disc_get_status(drive))) {
            takeMessages({});
            throw EZeError(SafeFormat(LoadResString(rsDiscMediumNotBlank), {address}));
        }

        // libisofs names the same C structure outside libburn's namespace.
        std::unique_ptr<burn::burn_source, void (*)(burn::burn_source*)> source(
            reinterpret_cast<burn::burn_source*>(image.CreateResultImage()), burn_source_free);
        std::unique_ptr<burn_disc, void (*)(burn_disc*)> disc(burn_disc_create(), burn_disc_free);
        std::unique_ptr<burn_session, void (*)(burn_session*)> session(burn_session_create(), burn_session_free);
        std::unique_ptr<burn_track, void (*)(burn_track*)> track(burn_track_create(), burn_track_free);
        burn_track_define_data(track.get(), 0, 0, 0, BURN_MODE1);
        if (burn_track_set_source(track.get(), source.get()) != BURN_SOURCE_OK)
            throw EZeError(takeMessages(address));
        burn_session_add_track(session.get(), track.get(), BURN_POS_END);
        burn_disc_add_session(disc.get(), session.get(), BURN_POS_END);

        std::unique_ptr<burn_write_opts, void (*)(burn_write_opts*)> opts(burn_write_opts_new(drive),
                                                                        burn_write_opts_free);
        burn_write_opts_set_perform_opc(opts.get(), 0);
        burn_write_opts_set_underrun_proof(opts.get(), 1);
        char reasons[BURN_REASONS_LEN] = {};
        if (burn_write_opts_auto_write_type(opts.get(), disc.get(), reasons, 0) == BURN_WRITE_NONE)
            throw EZeError(takeMessages(QString::fromLocal8Bit(reasons)));

        QElapsedTimer clock;
        clock.start();
        m_writing = drive;
        burn_disc_write(opts.get(), disc.get());
        const bool started = pollUntilIdle(drive, [&](burn_drive_status status, const burn_progress& p) {
            TWriteStatus report;
            report.CurrentAction = static_cast<int>(actionOf(status));
            report.ElapsedTime = static_cast<int>(clock.elapsed() / 1000);
            report.TotalTime = expectedSeconds(clock.elapsed(), p.sector, p.sectors);
            report.StartLba = p.start_sector;
            report.SectorCount = p.sectors;
            report.LastWrittenLba = p.start_sector + p.sector;
            if (update)
                update(report);
        });
        m_writing = nullptr;
        throwWhenRefused(started);
        image.CheckResultImage(reinterpret_cast<::burn_source*>(source.get()));
        if (!burn_drive_wrote_well(drive))
            throw EZeError(takeMessages(address));
        TWriteStatus done;
        done.CurrentAction = static_cast<int>(TWriteAction::Completed);
        done.ElapsedTime = done.TotalTime = static_cast<int>(clock.elapsed() / 1000);
        if (update)
            update(done);
    }

    void CancelWrite() override
    {
        if (m_writing)
            burn_drive_cancel(m_writing);
    }

    void Eject(const QString& address) override
    {
        if (!startLibrary())
            return;
        Grab grab(address, false);
        if (grab.drive() && burn_drive_get_drive_role(grab.drive()) == 1)
            grab.ejectOnRelease();
        takeMessages({});
    }

    void addPseudo(const QString& fileName)
    {
        const QString address = QStringLiteral("stdio:") + fileName;
        if (!m_pseudo.contains(address))
            m_pseudo << address;
    }
    void clearPseudo() { m_pseudo.clear(); }

private:
    static TDiscRecorder recorderOf(const QString& address, const burn_drive_info& info)
    {
        TDiscRecorder recorder;
        recorder.Address = address;
        recorder.DeviceNode = address.startsWith(QLatin1String("stdio:")) ? address.mid(6) : address;
        recorder.VendorId = QString::fromLatin1(info.vendor).trimmed();
        recorder.ProductId = QString::fromLatin1(info.product).trimmed();
        recorder.ProductRevision = QString::fromLatin1(info.revision).trimmed();
        return recorder;
    }

    QStringList m_pseudo;
    burn_drive* m_writing = nullptr;
};

TLibburnDrives& libburnDrives()
{
    static TLibburnDrives drives;
    return drives;
}

IDiscDrives* g_installed = nullptr;

}  // namespace

int MediaTypeOfProfile(int profile)
{
    if (profile == 0)
        return 0;
    for (const ProfileType& entry : kProfileTypes)
        if (entry.profile == profile)
            return entry.medType;
    return 13;
}

void ApplyMediaType(TMediaInfo2& info)
{
    info.MedTypeStr.clear();
    info.IsRW = false;
    if (info.MedType == 0) {
        info.IsPresent = false;
        return;
    }
    if (info.MedType < 0 || info.MedType >= static_cast<int>(std::size(kMediaTypes)))
        return;
    info.MedTypeStr = QString::fromLatin1(kMediaTypes[info.MedType].text);
    info.IsRW = kMediaTypes[info.MedType].rewritable;
}

IDiscDrives& DiscDrives()
{
    return g_installed ? *g_installed : libburnDrives();
}

IDiscDrives* InstalledDiscDrives()
{
    return g_installed;
}

IDiscDrives* InstallDiscDrives(IDiscDrives* drives)
{
    IDiscDrives* previous = g_installed;
    g_installed = drives;
    return previous;
}

void AddPseudoRecorder(const QString& fileName)
{
    libburnDrives().addPseudo(fileName);
}

void ClearPseudoRecorders()
{
    libburnDrives().clearPseudo();
}

}  // namespace zv
