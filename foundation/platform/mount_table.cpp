#include "foundation/platform/mount_table.h"

#include <QFile>

namespace zv {

namespace {

// Mount table fields escape blanks, tabs and backslashes as octal sequences ("\040").
QString unescapeMountField(const QString& field)
{
    QString result;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == QLatin1Char('\\') && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                result += QChar(code);
                i += 3;
                continue;
            }
        }
        result += field[i];
    }
    return result;
}

}  // namespace

QList<TMountEntry> ParseMountTable(const QString& mountTable)
{
    QList<TMountEntry> entries;
    const auto lines = mountTable.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const auto fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 3)
            continue;
        entries.append({unescapeMountField(fields[0]), unescapeMountField(fields[1]), fields[2]});
    }
    return entries;
}

QString ReadMountTable()
{
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(mounts.readAll());
}

bool FindMountOfPath(const QString& absolutePath, const QList<TMountEntry>& entries,
                     TMountEntry& found)
{
    const TMountEntry* best = nullptr;
    for (const TMountEntry& entry : entries) {
        const QString& point = entry.mountPoint;
        const bool covers = point == QLatin1String("/") || absolutePath == point
                            || absolutePath.startsWith(point + QLatin1Char('/'));
        // A later mount on the same point hides the earlier one.
        if (covers && (!best || point.size() >= best->mountPoint.size()))
            best = &entry;
    }
    if (!best)
        return false;
    found = *best;
    return true;
}

bool IsNetworkFileSystemType(const QString& type)
{
    static const QStringList types{
        QStringLiteral("nfs"),         QStringLiteral("nfs4"),       QStringLiteral("cifs"),
        QStringLiteral("smb3"),        QStringLiteral("smbfs"),      QStringLiteral("ncpfs"),
        QStringLiteral("afs"),         QStringLiteral("ceph"),       QStringLiteral("glusterfs"),
        QStringLiteral("9p"),          QStringLiteral("davfs"),      QStringLiteral("fuse.sshfs"),
        QStringLiteral("fuse.davfs2"), QStringLiteral("fuse.glusterfs"),
        QStringLiteral("fuse.rclone")};
    return types.contains(type);
}

QString ServerOfMountSource(const QString& source)
{
    if (source.startsWith(QLatin1String("//"))) {
        const qsizetype end = source.indexOf(QLatin1Char('/'), 2);
        return end > 2 ? source.mid(2, end - 2) : QString();
    }
    QString rest = source;
    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (at >= 0 && (colon < 0 || at < colon))
        rest = rest.mid(at + 1);
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        return close > 1 ? rest.mid(1, close - 1) : QString();
    }
    const qsizetype end = rest.indexOf(QLatin1Char(':'));
    return end > 0 ? rest.left(end) : QString();
}

}  // namespace zv
