#pragma once

// OLE compound files (structured storage: Word, Excel and PowerPoint files before 2007, Outlook
// ".msg" files) through libgsf. A file is opened read-only and its streams are read by path;
// changing streams writes a whole new compound file that takes the old one's place only when it
// is complete. Paths are the storage names and the stream name joined by "/", each name as
// stored ("\005SummaryInformation", "__substg1.0_0037001F", "__attach_version1.0_#00000000/...").
//
// Thread rule: an object is used on one thread at a time; objects on different threads are
// independent (libgsf is set up once per process, see compound_file_library.h).

#include <memory>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QString>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsNoCompoundFile, "Die Datei \"%s\" ist keine OLE-Verbunddatei.");

class TCompoundFile {
public:
    // Opens the file. Raises EZeError "Die Datei "<name>" konnte nicht gelesen werden." when it
    // cannot be read, and rsNoCompoundFile when it is no compound file.
    explicit TCompoundFile(const QString& fileName);
    ~TCompoundFile();
    TCompoundFile(TCompoundFile&&) noexcept;
    TCompoundFile& operator=(TCompoundFile&&) noexcept;

    const QString& FileName() const;

    // The size in bytes of the stream at the path; none when the file holds no stream there.
    // Raises EZeError "... konnte nicht gelesen werden." naming the file when it cannot be read.
    std::optional<qint64> StreamSize(const QString& path) const;
    // The whole stream at the path; none when the file holds no stream there. Raises EZeError
    // "... konnte nicht gelesen werden." naming the file when the stream cannot be read.
    std::optional<QByteArray> ReadStream(const QString& path) const;

    // Replaces the file by a new compound file in which the streams at the paths of `streams`
    // hold the given bytes and every other stream and storage, with the class ids of the root
    // and of every storage, is copied as it was; a path that names no stream of the file adds
    // nothing. The new file is written beside the old one and renamed over it, so that a failure
    // leaves the old file as it was. Afterwards the object reads the new file; when that cannot
    // be opened again, the write stands and every later read or write of the object raises the
    // read error naming the file. Raises EZeError naming the file when it cannot be written.
    void SaveReplacingStreams(const QHash<QString, QByteArray>& streams);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace zv
