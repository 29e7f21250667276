#include "foundation/platform/file_types.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

#include "foundation/version.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;

QIcon iconOfMimeType(const QMimeType& type)
{
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    return icon;
}

QMimeType mimeTypeOfExtension(const QString& extension)
{
    return QMimeDatabase().mimeTypeForFile(QStringLiteral("x") + extension, QMimeDatabase::MatchExtension);
}

// The MIME type named by an extension (".pdf") or given as a type ("application/pdf").
QMimeType mimeTypeOf(const QString& extensionOrType)
{
    if (extensionOrType.startsWith(QLatin1Char('.')))
        return mimeTypeOfExtension(extensionOrType);
    return QMimeDatabase().mimeTypeForName(extensionOrType);
}

QString defaultProgramOf(const QMimeType& type)
{
    if (!type.isValid() || type.isDefault())
        return {};
    gchar* contentType = g_content_type_from_mime_type(type.name().toUtf8().constData());
    if (!contentType)
        return {};
    GAppInfo* app = g_app_info_get_default_for_type(contentType, FALSE);
    g_free(contentType);
    if (!app)
        return {};
    QString program = QString::fromUtf8(g_app_info_get_executable(app));
    g_object_unref(app);
    if (program.isEmpty())
        return {};
    if (!program.contains(QLatin1Char('/')))
        program = QStandardPaths::findExecutable(program);
    return program;
}

// This program's own file; the only file whose version the program knows.
bool isOwnProgramFile(const QString& fileName)
{
    const QFileInfo file(fileName);
    if (!file.exists())
        return false;
    const QString own = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return !own.isEmpty() && file.canonicalFilePath() == own;
}

}  // namespace

QIcon GetAssociatedIcon(const QString& fileName, int /*iconIndex*/)
{
    const QFileInfo file(fileName);
    if (!file.exists())
        return {};
    return iconOfMimeType(QMimeDatabase().mimeTypeForFile(file));
}

bool GetShellFileIcon(const QString& path, bool large, QIcon& icon)
{
    const QIcon themed = GetAssociatedIcon(path);
    if (themed.isNull())
        return false;
    const int size = large ? kLargeIcon : kSmallIcon;
    icon = QIcon(themed.pixmap(size, size));
    return true;
}

bool GetFileTypeIconBitmap(const QString& fileOrExtension, bool large, QPixmap& bitmap)
{
    QIcon icon;
    if (QFileInfo::exists(fileOrExtension))
        icon = GetAssociatedIcon(fileOrExtension);
    else if (fileOrExtension.startsWith(QLatin1Char('.')))
        icon = iconOfMimeType(mimeTypeOfExtension(fileOrExtension));
    if (icon.isNull())
        return false;
    const int size = large ? kLargeIcon : kSmallIcon;
    bitmap = icon.pixmap(size, size);
    return !bitmap.isNull();
}

void ListFilesWithIcons(const QString& folder, const QString& masks, bool fullPath,
                        bool keepExtension, bool withIcons, QList<TNamedIcon>& target)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    QString prefix = dir.absolutePath();
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');

    const QStringList maskList = masks.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& mask : maskList) {
        const QFileInfoList entries = dir.entryInfoList(
            {mask.trimmed()}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
            QDir::Name);
        for (const QFileInfo& entry : entries) {
            QString name = entry.fileName();
            if (!keepExtension && !entry.suffix().isEmpty())
                name.chop(entry.suffix().size() + 1);
            if (fullPath)
                name.prepend(prefix);
            TNamedIcon item{name, {}};
            if (withIcons)
                GetShellFileIcon(entry.absoluteFilePath(), false, item.icon);
            target.append(item);
        }
    }
}

QString QueryAssociation(const QString& extensionOrType, TAssocKind kind)
{
    const QMimeType type = mimeTypeOf(extensionOrType);
    if (!type.isValid() || type.isDefault())
        return {};
    switch (kind) {
    case TAssocKind::Executable:
        return defaultProgramOf(type);
    case TAssocKind::FriendlyName:
        return type.comment();
    }
    return {};
}

QString GetAssociatedProgram(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix.isEmpty())
        return {};
    return QueryAssociation(QLatin1Char('.') + suffix, TAssocKind::Executable);
}

QString GetFileTypeName(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return {};
    return QueryAssociation(QLatin1Char('.') + suffix, TAssocKind::FriendlyName);
}

bool GetFileVersionNumbers(const QString& fileName, std::array<quint16, 4>& numbers)
{
    if (!isOwnProgramFile(fileName))
        return false;
    numbers = {quint16(kVersionMajor), quint16(kVersionMinor), quint16(kVersionRelease),
               quint16(kVersionBuild)};
    return true;
}

QString GetFileVersionText(const QString& fileName, bool full)
{
    std::array<quint16, 4> n{};
    if (!GetFileVersionNumbers(fileName, n))
        return {};
    if (!full)
        return QStringLiteral("%1.%2").arg(n[0]).arg(n[1]);
    return QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
}

int GetFileMajorVersion(const QString& fileName)
{
    std::array<quint16, 4> n{};
    return GetFileVersionNumbers(fileName, n) ? n[0] : 0;
}

QString GetFileVersionInfoValue(const QString& fileName, const QString& key)
{
    if (!isOwnProgramFile(fileName))
        return {};
    const QString version = GetFileVersionText(fileName, true);
    const QString product = QCoreApplication::applicationName();
    if (key == QLatin1String("CompanyName"))
        return QCoreApplication::organizationName();
    if (key == QLatin1String("ProductName") || key == QLatin1String("FileDescription"))
        return product;
    if (key == QLatin1String("FileVersion") || key == QLatin1String("ProductVersion"))
        return version;
    return {};
}

bool IsVersionGreater(const QString& a, const QString& b)
{
    const QString restA = a + QLatin1Char('.');
    const QString restB = b + QLatin1Char('.');
    qsizetype posA = 0;
    qsizetype posB = 0;
    const auto nextPart = [](const QString& text, qsizetype& pos) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'), pos);
        const qsizetype end = dot < 0 ? text.size() : dot;
        const QString part = text.mid(pos, end - pos);
        pos = dot < 0 ? text.size() : dot + 1;
        bool ok = false;
        const qlonglong value = part.toLongLong(&ok);
        if (!ok)
            throw EZeError(QStringLiteral("Invalid File Version"));
        return value;
    };
    while (posA < restA.size()) {
        const qlonglong partA = nextPart(restA, posA);
        const qlonglong partB = nextPart(restB, posB);
        if (partB < partA)
            return true;
        if (partA < partB)
            return false;
    }
    return false;
}

}  // namespace zv
