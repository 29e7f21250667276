#pragma once

// The archive files among e-mail attachments (zip and the other kinds the archive reader knows):
// their members listed, one extracted by its stored path, or all extracted with their folders.
// A protected archive asks the caller's password event, whose sender names the archive through
// ZipperFileName.
//
// Thread rule: main thread (the password event stands in for the password seam while an
// archive is unpacked).

#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>

namespace zv {

// The reader of one archive file, handed to the password event as its sender.
class TMailUnzipper : public QObject {
    Q_OBJECT
public:
    explicit TMailUnzipper(const QString& archiveFile);
    const QString& ArchiveFileName() const { return m_archiveFile; }

private:
    QString m_archiveFile;
};

// Asked for the password of a protected archive: the password, or an empty text for none. What
// it raises ends the operation that asked and reaches that operation's caller.
using TMailPasswordEvent = std::function<QString(QObject* sender)>;

// The archive file name of the sender when it is the unzipper of the mail attachments; else an
// empty text.
QString ZipperFileName(const QObject* sender);

// The stored paths of the archive's members that are not folders, added to the list. Raises
// EZeError naming the archive when it cannot be read.
void ListArchiveMembers(const QString& archiveFile, QStringList& names, const TMailPasswordEvent& passwordEvent);

// Extracts the first member whose stored path is exactly memberName as the destination folder
// (with delimiter) plus the member's file name without its folders, made unique unless
// overwriting; returns that path, or empty when no member has the name. A member whose stored
// path leaves its folder is refused (EZeError), as in every unpacking; only the file unpacked
// for it is ever moved. A wrong password or a damaged archive raises EZeError.
QString ExtractArchiveMember(const QString& archiveFile, const QString& destFolder, const QString& memberName,
                             bool overwrite, const TMailPasswordEvent& passwordEvent);

// Extracts every member with its stored folders: into the destination folder itself when
// intoDestination, else into a new folder inside it named after the archive without its
// extension, made unique. Raises as ExtractArchiveMember.
void ExtractArchiveMembers(const QString& archiveFile, const QString& destFolder, bool intoDestination,
                           const TMailPasswordEvent& passwordEvent);

}  // namespace zv
