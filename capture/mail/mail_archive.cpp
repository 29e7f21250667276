#include "capture/mail/mail_archive.h"

#include <memory>

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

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
};

const char* askPassphrase(archive*, void* data)
{
    auto* ask = static_cast<PassphraseAsk*>(data);
    if (!*ask->event || ask->asked++ >= 3)
        return nullptr;
    try {
        ask->current = (*ask->event)(ask->sender).toUtf8();
    } catch (...) {
        return nullptr;  // nothing may leave through the archive reader
    }
    return ask->current.isEmpty() ? nullptr : ask->current.constData();
}

// While an archive is unpacked, a password the unpacking asks for through the password seam is
// asked of the caller's event instead; the event itself may ask through the seam as it was.
class PasswordRoute {
public:
    PasswordRoute(TMailUnzipper& sender, const TMailPasswordEvent& event)
    {
        m_previous = InstallPasswordHandler([this, &sender, event](const QString&, const QString&) {
            if (!event)
                return QString();
            const PasswordHandler route = InstallPasswordHandler(m_previous);
            QString password;
            try {
                password = event(&sender);
            } catch (...) {
                password.clear();  // nothing may leave through the archive reader
            }
            InstallPasswordHandler(route);
            return password;
        });
    }
    ~PasswordRoute() { InstallPasswordHandler(m_previous); }
    PasswordRoute(const PasswordRoute&) = delete;
    PasswordRoute& operator=(const PasswordRoute&) = delete;

private:
    PasswordHandler m_previous;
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
    PassphraseAsk ask{&unzipper, &passwordEvent, {}, 0};
    std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_zip_seekable(reader.get());
    archive_read_support_format_tar(reader.get());
    archive_read_support_format_cab(reader.get());
    archive_read_support_format_7zip(reader.get());
    archive_read_support_format_rar(reader.get());
    archive_read_support_format_rar5(reader.get());
    const bool gzip = fileExtension(archiveFile).compare(QLatin1String(".gz"), Qt::CaseInsensitive) == 0;
    if (gzip)
        archive_read_support_format_raw(reader.get());  // a gzip file that holds no archive: one file
    archive_read_set_passphrase_callback(reader.get(), &ask, askPassphrase);
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archiveFile).constData(), 64 * 1024) != ARCHIVE_OK)
        raiseFileError(sFileNotReadable, archiveFile);
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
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
    // Unpacked apart first: the member keeps its folders there, so that only it is taken.
    const QString folder = GetProcessTempDir(true) + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'/';
    struct Remover {
        QString folder;
        ~Remover() { QDir(folder).removeRecursively(); }
    } remover{folder};
    TMailUnzipper unzipper(archiveFile);
    {
        PasswordRoute route(unzipper, passwordEvent);
        // ";" separates masks; "?" stands for it.
        QString mask = QFileInfo(memberName).fileName();
        mask.replace(u';', u'?');
        UnzipFiles(archiveFile, folder, mask, true, false, Configuration());
    }
    const QString unpacked = folder + memberName;
    QString target = destFolder + QFileInfo(memberName).fileName();
    if (overwrite)
        QFile::remove(target);
    else
        MakeFileNameUnique(target);
    if (!QFileInfo(unpacked).isFile() || !moveFile(unpacked, target))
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
    UnzipFiles(archiveFile, target, QStringLiteral("*.*"), true, false, Configuration());
}

}  // namespace zv
