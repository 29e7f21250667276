#pragma once

#include <QList>
#include <QString>

namespace zv {

// One line of the mount table.
struct TMountEntry {
    QString source;      // device, or the network source ("srv:/export", "//srv/share")
    QString mountPoint;
    QString type;        // file system type ("ext4", "nfs4", "cifs", "fuse.sshfs", ...)
};

// The entries of a mount table in the format of /proc/self/mounts (octal escapes decoded).
QList<TMountEntry> ParseMountTable(const QString& mountTable);

// The text of /proc/self/mounts; empty when it cannot be read.
QString ReadMountTable();

// The entry whose mount point holds the absolute path (the last one mounted on the longest
// matching point); false when none does.
bool FindMountOfPath(const QString& absolutePath, const QList<TMountEntry>& entries,
                     TMountEntry& found);

// Whether a file system type reaches its files over the network.
bool IsNetworkFileSystemType(const QString& type);

// The server named by a network mount's source: "//srv/share", "srv:/export",
// "user@srv:/path" or "[::1]:/export"; empty when it names none.
QString ServerOfMountSource(const QString& source);

}  // namespace zv
