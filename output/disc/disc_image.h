#pragma once

// A file-system image for a disc, ISO 9660 with Joliet names, built over libisofs. Folders are
// named by their path from the root with "\" between the names ("\" alone is the root); the
// files' contents are read from their source files when the image is written.
//
// Thread rule: main thread only.

#include <memory>

#include <QString>

struct burn_source;

namespace zv {

class TDiscImage {
public:
    // An empty image whose volume name is the current date ("yyyyMMdd"). Raises EZeError with
    // libisofs's message when the library cannot be started.
    TDiscImage();
    ~TDiscImage();
    TDiscImage(const TDiscImage&) = delete;
    TDiscImage& operator=(const TDiscImage&) = delete;

    QString VolumeName() const;
    void SetVolumeName(const QString& name);

    // Adds the folder below the parent folder and returns the new folder's path. Raises EZeError
    // with libisofs's message (also for a parent that is not in the image).
    QString AddDirectory(const QString& parentPath, const QString& name);
    // Adds the file below the folder, its content read from the source file. Raises like
    // AddDirectory.
    void AddFile(const QString& folderPath, const QString& name, const QString& sourceFile);

    // The image as a data source for libburn, owned by the caller (burn_source_free). Raises
    // EZeError with libisofs's message.
    burn_source* CreateResultImage();
    // After the write of a result image: raises EZeError with libisofs's messages when a file of
    // the image could not be read while it was written (the image was then broken off).
    void CheckResultImage(burn_source* source);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace zv
