/*
 * Groups many imported items into one database transaction and keeps the files placed for them in
 * step with it. Begin opens the transaction, BeginItem and EndItem bracket each item with a
 * savepoint, and Commit or the destructor closes it. A file is listed through Placing before it is
 * put in place and noted through Placed afterwards, so both the running batch and a later process
 * can tell which files belong to it. Failures in EndItem and Commit meet in fail, which undoes
 * records, index entries and files together. RecoverJournals does the file part of that cleanup
 * for a process that died.
 */
#include "capture/import/import_batch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <utility>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUuid>

#include "archive/archive_db.h"
#include "archive/fti_update_queue.h"
#include "archive/fulltext_retrieval.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/confirmations.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rsImpJournalNotWritable, "Das Importprotokoll \"%s\" konnte nicht geschrieben werden.");
ZV_RESTEXT(rsImpSourceNotRemoved, "Die importierte Datei \"%s\" konnte nicht entfernt werden.");
ZV_RESTEXT(rsImpBatchNotStored, "Die Importdaten konnten nicht gespeichert werden.");

// One fixed name is enough, since item savepoints are not nested: EndItem releases this one before
// the next BeginItem sets it again.
const QString kItemSavepoint = QStringLiteral("zv_import_item");

// Must match the name Journal::open builds, or recovery will not find the journals.
const QString kJournalPattern = QStringLiteral("import-*.journal");
const QByteArray kArchiveKey = "archive=";

// The archive a journal belongs to, as its first line names it.
QByteArray archiveLine(const TArchiveDB& archive)
{
    return kArchiveKey + QFileInfo(archive.DBFileName()).absoluteFilePath().toUtf8().toPercentEncoding("/") + '\n';
}

// A file name as it stands in a journal line: no line break or tab of the name can split it.
QByteArray encodedName(const QString& fileName)
{
    // Encoding leaves only unreserved characters and the slash: a tab becomes %09, a line break
    // %0A and an equals sign %3D, so the separators of the journal stay unambiguous.
    return fileName.toUtf8().toPercentEncoding("/");
}

QString decodedName(const QByteArray& encoded)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
}

// A file to be placed, with the document file a sidecar belongs to after a tab.
QByteArray journalLine(const QString& fileName, const QString& documentFile)
{
    QByteArray line = encodedName(fileName);
    if (!documentFile.isEmpty())
        line += '\t' + encodedName(documentFile);
    return line + '\n';
}

// A placed file's device and inode: "=<device>:<inode>", a tab, the file. An encoded name never
// begins with "=".
QByteArray placedLine(const QString& fileName, const struct stat& info)
{
    // For device 2049 and inode 77 the line reads "=2049:77", a tab and the name.
    return '=' + QByteArray::number(quint64(info.st_dev)) + ':' + QByteArray::number(quint64(info.st_ino)) + '\t' +
           encodedName(fileName) + '\n';
}

// What recovery may remove: a regular file, not a link, named by a clean absolute path.
bool plainFile(const QString& fileName, struct stat& info)
{
    // The checks run left to right, so info is filled only for a name that passes the path tests.
    // lstat describes a link itself instead of its target, which is why a link fails S_ISREG.
    return !fileName.isEmpty() && QDir::isAbsolutePath(fileName) && QDir::cleanPath(fileName) == fileName &&
           ::lstat(QFile::encodeName(fileName).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    // write may take only part of the bytes, so the loop goes on from what is done; an interrupted
    // call is repeated, and a call that writes nothing counts as failure so that the loop cannot
    // spin.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Makes a new entry of the folder durable.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// The journal of one batch: created at its first placed file, locked for the life of the process
// that writes it, so that a run elsewhere knows it is not left behind.
struct TImportBatch::Journal {
    QString fileName;
    int fd = -1;
    QByteArray header;
    QStringList placed;

    ~Journal()
    {
        // The name is removed while the descriptor still holds the lock, because closing it
        // releases the lock.
        if (fd < 0)
            return;
        ::unlink(QFile::encodeName(fileName).constData());
        ::close(fd);
    }

    [[noreturn]] void fail() const
    {
        throw EZeError(SafeFormat(LoadResString(rsImpJournalNotWritable), {fileName}));
    }

    void open()
    {
        const QString folder = GetProgramTempDir();
        fileName = folder + QStringLiteral("import-") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                   QStringLiteral(".journal");
        fd = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // The lock comes before the header. A recovery that gets hold of the still empty file
        // finds no matching first line and leaves it alone, while this blocking lock waits until
        // that recovery has closed it.
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || !writeAll(fd, header) || ::fsync(fd) != 0)
            fail();
        // Syncing the file does not cover its directory entry, so the folder is synced as well.
        syncFolder(folder);
    }

    void add(const QString& placedFile, const QString& documentFile)
    {
        if (fd < 0)
            open();
        // The line has to be on disk before the caller creates the file; otherwise a crash could
        // leave a file that no journal lists.
        if (!writeAll(fd, journalLine(placedFile, documentFile)) || ::fsync(fd) != 0)
            fail();
        placed << placedFile;
    }

    // Written through to the file system, not synced: it survives the process, and without it
    // recovery falls back to the file's change time.
    void addPlaced(const QString& placedFile)
    {
        struct stat info {};
        if (fd >= 0 && ::lstat(QFile::encodeName(placedFile).constData(), &info) == 0 &&
            !writeAll(fd, placedLine(placedFile, info)))
            fail();
    }

    // Back to the header alone: the batch's files are committed or gone.
    void clear()
    {
        placed.clear();
        if (fd < 0)
            return;
        // Truncating does not move the write position. Without the seek the next line would land
        // at the old offset, behind a gap of zero bytes.
        if (::ftruncate(fd, off_t(header.size())) != 0 || ::lseek(fd, 0, SEEK_END) < 0 || ::fsync(fd) != 0)
            fail();
    }
};

TImportBatch::TImportBatch(TArchiveDB& archive) : m_archive(archive) {}

TImportBatch::~TImportBatch()
{
    // An exception must not leave a destructor, so it ends in the log. The journal file goes
    // afterwards, when m_journal is destroyed.
    try {
        const QString failure = Commit();
        if (!failure.isEmpty())
            WriteErrorLog(failure);
    } catch (const std::exception& error) {
        WriteErrorLog(ErrorMessageOf(error));
    }
}

void TImportBatch::Begin()
{
    if (m_open || m_archive.Connection().InTransaction())
        return;
    m_archive.Connection().StartTransaction();
    m_open = true;
    m_items = 0;
    m_openedAt = QDateTime::currentMSecsSinceEpoch();
}

bool TImportBatch::Due(int maxItems, int maxMs) const
{
    // With Due(50, 2000) the batch is due at its 50th finished item or 2000 ms after Begin,
    // whichever comes first.
    return m_open && (m_items >= maxItems || QDateTime::currentMSecsSinceEpoch() - m_openedAt >= maxMs);
}

void TImportBatch::Placing(const QString& fileName, const QString& documentFile)
{
    if (!m_open)
        return;
    if (!m_journal) {
        m_journal = std::make_unique<Journal>();
        m_journal->header = archiveLine(m_archive);
    }
    m_journal->add(fileName, documentFile);
}

void TImportBatch::Placed(const QString& fileName)
{
    if (m_open && m_journal)
        m_journal->addPlaced(fileName);
}

void TImportBatch::BeginItem()
{
    m_inItem = false;
    if (!m_open)
        return;
    m_archive.Connection().ExecSQLRaw(QStringLiteral("SAVEPOINT ") + kItemSavepoint);
    m_inItem = true;
    // Marks where the item's files start: with 3 files placed before it and 2 by it, an undo
    // removes indexes 3 and 4 and cuts the list back to 3.
    m_itemPlacedFrom = m_journal ? m_journal->placed.size() : 0;
    m_itemDocsFrom = m_docIDs.size();
}

QString TImportBatch::EndItem(bool undo)
{
    if (!m_inItem || !m_open)
        return {};
    m_inItem = false;
    TFDConnection& connection = m_archive.Connection();
    try {
        if (undo)
            connection.ExecSQLRaw(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kItemSavepoint);
        // Needed after an undo too, since rolling back to a savepoint leaves the savepoint itself
        // in place.
        connection.ExecSQLRaw(QStringLiteral("RELEASE SAVEPOINT ") + kItemSavepoint);
    } catch (const std::exception& error) {
        // The savepoint is gone with the transaction: the engine rolled the batch back.
        m_open = false;
        return fail(ErrorMessageOf(error));
    }
    if (undo) {
        removePlaced(m_itemPlacedFrom);
        unindex(m_itemDocsFrom);
    }
    return {};
}

QString TImportBatch::Commit()
{
    if (!m_open)
        return {};
    // Cleared before the attempt, so a refused commit is not tried again by the destructor.
    m_open = false;
    m_inItem = false;
    try {
        m_archive.Connection().Commit();
    } catch (const std::exception& error) {
        return fail(ErrorMessageOf(error));
    }
    // Emptied only after the commit. If the process dies in between, recovery still reads the list
    // but keeps the files, as the stored records name them.
    if (m_journal)
        m_journal->clear();
    m_docIDs.clear();
    // Sources go last, once the records that replace them are stored. The list is emptied first,
    // so names queued during a prompt do not disturb the loop.
    for (const QString& source : std::exchange(m_removeAfterCommit, {}))
        RemoveMovedSource(source);
    return {};
}

void TImportBatch::NoteDocument(int docID)
{
    if (m_open)
        m_docIDs.push_back(docID);
}

void TImportBatch::unindex(size_t from)
{
    // Only the client engine needs this. Each document from the given index on gets a delete entry
    // in the update queue; an error is logged, not raised, so the rest of the cleanup still runs.
    if (from < m_docIDs.size() && m_archive.FullTextRetrieval().FtiEngine() == ftieClient) {
        try {
            TFullTextRetrieval& fti = m_archive.FullTextRetrieval();
            for (size_t i = from; i < m_docIDs.size(); ++i)
                fti.UpdateFtiList().Add(std::make_unique<TUpdateFtiItem>(m_docIDs[i], false, QString(), ufmDelDoc));
            fti.ExecuteUpdateThread();
        } catch (const std::exception& error) {
            WriteErrorLog(ErrorMessageOf(error));
        }
    }
    // The minimum keeps resize from growing the list with zero numbers.
    m_docIDs.resize(std::min(from, m_docIDs.size()));
}

void TImportBatch::RemoveAfterCommit(const QString& fileName)
{
    // Call it only for an item that is kept: EndItem with undo takes no names off this list.
    m_removeAfterCommit << fileName;
}

void RemoveMovedSource(const QString& source)
{
    // A source that is already gone ends the loop without a prompt.
    while (!QFile::remove(source) && QFileInfo::exists(source)) {
        if (ShowCopyMoveFailed(source) == mrCancel) {
            WriteErrorLog(SafeFormat(LoadResString(rsImpSourceNotRemoved), {source}));
            return;
        }
    }
}

QString TImportBatch::fail(const QString& engineMessage)
{
    TFDConnection& connection = m_archive.Connection();
    try {
        // The engine may have ended the transaction on its own, in which case there is nothing to
        // roll back. A failing rollback is logged and the cleanup goes on.
        if (connection.InTransaction())
            connection.Rollback();
    } catch (const std::exception& rollback) {
        WriteErrorLog(ErrorMessageOf(rollback));
    }
    // The originals must stay, as the placed copies are about to be deleted.
    m_removeAfterCommit.clear();
    unindex(0);
    removePlaced();
    const QString first = LoadResString(rsImpBatchNotStored);
    return engineMessage.isEmpty() ? first : first + QStringLiteral("\n") + engineMessage;
}

void TImportBatch::removePlaced(qsizetype from)
{
    if (!m_journal)
        return;
    for (qsizetype i = from; i < m_journal->placed.size(); ++i)
        QFile::remove(m_journal->placed.at(i));
    // Only a full removal truncates the journal. After a partial one the undone names stay in the
    // file, where recovery passes over those that no longer exist.
    if (from == 0)
        m_journal->clear();
    else
        m_journal->placed.resize(from);
}

void TImportBatch::RecoverJournals(TArchiveDB& archive)
{
    const QDir folder(GetProgramTempDir());
    // Built by the same function as the header, so the comparison covers the absolute, encoded
    // path of the archive.
    const QByteArray ours = archiveLine(archive);
    for (const QString& name : folder.entryList({kJournalPattern}, QDir::Files | QDir::Hidden)) {
        const QString journal = folder.filePath(name);
        const int fd = ::open(QFile::encodeName(journal).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The process that writes it holds its lock as long as it lives.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        QFile file;
        QList<QByteArray> lines;
        // DontCloseHandle keeps the descriptor, and with it the lock, past file.close(); both are
        // needed until the journal is deleted.
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            lines = file.readAll().split('\n');
        file.close();
        // split dropped the line break, so it is put back for the comparison. An empty journal
        // yields one empty line and is skipped here.
        if (lines.isEmpty() || lines.first() + '\n' != ours) {
            ::close(fd);
            continue;
        }
        struct stat journalInfo {};
        if (::fstat(fd, &journalInfo) != 0) {
            ::close(fd);
            continue;
        }
        // The files placed, each with what identifies it: its document file, its device and inode.
        struct TPlaced {
            QString documentFile;
            std::optional<std::pair<quint64, quint64>> node;
        };
        std::map<QString, TPlaced> placed;
        // Starts after the header. The listing line and the "=" line of a file meet in one map
        // entry under its decoded name, whichever comes first.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> parts = lines.at(i).split('\t');
            if (parts.first().startsWith('=') && parts.size() == 2) {
                const QList<QByteArray> node = parts.first().mid(1).split(':');
                if (node.size() == 2)
                    placed[decodedName(parts.at(1))].node = {node.at(0).toULongLong(), node.at(1).toULongLong()};
            } else if (!parts.first().isEmpty()) {
                placed[decodedName(parts.first())].documentFile = parts.size() > 1 ? decodedName(parts.at(1)) : QString();
            }
        }
        for (const auto& [fileName, what] : placed) {
            struct stat info {};
            if (!plainFile(fileName, info) || archive.FileNameExistsInArchive(fileName, true) ||
                (!what.documentFile.isEmpty() && archive.FileNameExistsInArchive(what.documentFile, true)))
                continue;
            // Without a noted inode the times decide: for a journal last written at second 1000, a
            // file changed at 1060 is removed and one changed at 1061 stays.
            const bool same = what.node ? what.node->first == quint64(info.st_dev) && what.node->second == quint64(info.st_ino)
                                        : info.st_ctim.tv_sec <= journalInfo.st_mtim.tv_sec + 60;
            if (same)
                QFile::remove(fileName);
        }
        ::unlink(QFile::encodeName(journal).constData());
        ::close(fd);
    }
}

}  // namespace zv
