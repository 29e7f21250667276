#include "capture/mail/mail_archive.h"

#include <exception>
#include <memory>
#include <type_traits>

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "foundation/files/archive_formats.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/zip_archive.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

struct ArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};

struct PassphraseAsk {
    TMailUnzipper* sender;
    const TMailPasswordEvent* event;
    QByteArray current;
    int asked = 0;
    // What the event raised: kept while the archive reader runs, raised again once it returns.
    std::exception_ptr error;

    void rethrowEventError() const
    {
        if (error)
            std::rethrow_exception(error);
    }
};

const char* askPassphrase(archive*, void* data)
{
    auto* ask = static_cast<PassphraseAsk*>(data);
    if (!*ask->event || ask->error || ask->asked++ >= 3)
        return nullptr;
    try {
        ask->current = (*ask->event)(ask->sender).toUtf8();
    } catch (...) {
        ask->error = std::current_exception();  // nothing may leave through the archive reader
        return nullptr;
    }
    return ask->current.isEmpty() ? nullptr : ask->current.constData();
}

// While an archive is unpacked, a password the unpacking asks for through the password seam is
// asked of the caller's event instead; the event itself may ask through the seam as it was.
// What the event raises is kept and raised again by run() once the unpacking is over.
class PasswordRoute {
public:
    PasswordRoute(TMailUnzipper& sender, const TMailPasswordEvent& event)
    {
        m_previous = InstallPasswordHandler([this, &sender, event](const QString&, const QString&) {
            if (!event || m_error)
                return QString();
            const PasswordHandler route = InstallPasswordHandler(m_previous);
            QString password;
            try {
                password = event(&sender);
            } catch (...) {
                m_error = std::current_exception();  // nothing may leave through the archive reader
                password.clear();
            }
            InstallPasswordHandler(route);
            return password;
        });
    }
    ~PasswordRoute() { InstallPasswordHandler(m_previous); }
    PasswordRoute(const PasswordRoute&) = delete;
    PasswordRoute& operator=(const PasswordRoute&) = delete;

    // Runs the unpacking; an exception of the event wins over the unpacking's own.
    template <typename Unpack>
    auto run(Unpack&& unpack)
    {
        try {
            if constexpr (std::is_void_v<decltype(unpack())>) {
                unpack();
                rethrowEventError();
            } else {
                auto result = unpack();
                rethrowEventError();
                return result;
            }
        } catch (...) {
            rethrowEventError();
            throw;
        }
    }

private:
    void rethrowEventError() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

    PasswordHandler m_previous;
    std::exception_ptr m_error;
};

// Moves the file to the target; across file systems by a copy.
bool moveFile(const QString& source, const QString& target)
{
    if (QFile::rename(source, target))
        return true;
    return QFile::copy(source, target) && QFile::remove(source);
}

}  // namespace

TMailUnzipper::TMailUnzipper(const QString& archiveFile) : m_archiveFile(archiveFile) {}

QString ZipperFileName(const QObject* sender)
{
    const auto* unzipper = qobject_cast<const TMailUnzipper*>(sender);
    return unzipper ? unzipper->ArchiveFileName() : QString();
}

void ListArchiveMembers(const QString& archiveFile, QStringList& names, const TMailPasswordEvent& passwordEvent)
{
    TMailUnzipper unzipper(archiveFile);
    PassphraseAsk ask{&unzipper, &passwordEvent, {}, 0, {}};
    std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
    SupportArchiveFormats(reader.get());
    const bool gzip = fileExtension(archiveFile).compare(QLatin1String(".gz"), Qt::CaseInsensitive) == 0;
    if (gzip)
        archive_read_support_format_raw(reader.get());  // a gzip file that holds no archive: one file
    archive_read_set_passphrase_callback(reader.get(), &ask, askPassphrase);
    const int opened = archive_read_open_filename(reader.get(), QFile::encodeName(archiveFile).constData(), 64 * 1024);
    ask.rethrowEventError();
    if (opened != ARCHIVE_OK)
        raiseFileError(sFileNotReadable, archiveFile);
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        ask.rethrowEventError();
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            raiseFileError(sFileNotReadable, archiveFile);
        if (archive_entry_filetype(entry) == AE_IFDIR)
            continue;
        if (archive_format(reader.get()) == ARCHIVE_FORMAT_RAW) {
            names << QFileInfo(archiveFile).fileName().chopped(3);
            continue;
        }
        const char* utf8 = archive_entry_pathname_utf8(entry);
        QString name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
        names << name.replace(u'\\', u'/');
    }
}

QString ExtractArchiveMember(const QString& archiveFile, const QString& destFolder, const QString& memberName,
                             bool overwrite, const TMailPasswordEvent& passwordEvent)
{
    QStringList names;
    ListArchiveMembers(archiveFile, names, passwordEvent);
    if (!names.contains(memberName))
        return {};
    // Unpacked flat into a folder of its own first, chosen by its exact stored path, so that
    // only it is taken; a stored path that leaves its folder is refused by the unpacking.
    const QString fileName = memberName.mid(memberName.lastIndexOf(u'/') + 1);
    QString target = destFolder + fileName;
    const QString folder = GetProcessTempDir(true) + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'/';
    struct Remover {
        QString folder;
        ~Remover() { QDir(folder).removeRecursively(); }
    } remover{folder};
    TMailUnzipper unzipper(archiveFile);
    PasswordRoute route(unzipper, passwordEvent);
    if (!route.run([&] { return UnzipEntry(archiveFile, folder, memberName, false, Configuration()); }))
        return {};
    // Only a plain file right inside that folder is taken.
    const QFileInfo unpacked(folder + fileName);
    const QString canonical = unpacked.canonicalFilePath();
    if (fileName.isEmpty() || !unpacked.isFile() || unpacked.isSymLink()
        || QFileInfo(canonical).path() != QFileInfo(folder).canonicalFilePath())
        raiseFileError(sFileNotWritable, target);
    if (overwrite)
        QFile::remove(target);
    else
        MakeFileNameUnique(target);
    if (!moveFile(canonical, target))
        raiseFileError(sFileNotWritable, target);
    return target;
}

void ExtractArchiveMembers(const QString& archiveFile, const QString& destFolder, bool intoDestination,
                           const TMailPasswordEvent& passwordEvent)
{
    QString target = destFolder;
    if (!intoDestination) {
        target = destFolder + QFileInfo(archiveFile).completeBaseName();
        MakeFileNameUnique(target);
        target += u'/';
    }
    TMailUnzipper unzipper(archiveFile);
    PasswordRoute route(unzipper, passwordEvent);
    route.run([&] { UnzipFiles(archiveFile, target, QStringLiteral("*.*"), true, false, Configuration()); });
}

}  // namespace zv
