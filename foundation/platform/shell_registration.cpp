#include "foundation/platform/shell_registration.h"

// GIO's headers use "signals" as a member name; Qt defines it as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#include <gio/gdesktopappinfo.h>
#pragma pop_macro("signals")

#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include "foundation/platform/desktop_entry.h"
#include "foundation/files/file_errors.h"
#include "foundation/res_text.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

ZV_RESTEXT(rsArchiv, "Archiv");
ZV_RESTEXT(rsAnwendungsdatenbank, "Anwendungsdatenbank");
ZV_RESTEXT(rsDesktopDatabaseFailed, "Das Programm \"%s\" konnte die Dateitypen des Desktops nicht aktualisieren.");

namespace {

enum class Icon { None, Archive, Contacts };

// The program's database file types. Access files of server databases are text files that
// the desktop's text editor edits; application databases have neither icon nor open command.
struct FileType {
    const char* extension;
    const char* progId;
    const char* kind;           // follows the product name
    const ResText* kindText;    // appended to `kind`, or none
    Icon icon;
    bool open;
    bool accessFile;
};

constexpr FileType kFileTypes[] = {
    {".rir", "Zevara.Pro.Archive", " Pro ", &rsArchiv, Icon::Archive, true, false},
    {".zesl", "Zevara.SQLite.Archive", " SQLite ", &rsArchiv, Icon::Archive, true, false},
    {".zeen", "Zevara.SQLiteEn.Archive", " Safe", nullptr, Icon::Archive, true, false},
    {".zecs", "Zevara.CS.Archive", " SQL ", &rsArchiv, Icon::Archive, true, true},
    {".crmac", "Zevara.Pro.ContactDB", " Pro CRM", nullptr, Icon::Contacts, true, false},
    {".crmsl", "Zevara.SQLite.ContactDB", " SQLite CRM", nullptr, Icon::Contacts, true, false},
    {".crmen", "Zevara.SQLiteEn.ContactDB", " CRM Safe", nullptr, Icon::Contacts, true, false},
    {".crmcs", "Zevara.CS.ContactDBe", " SQL CRM", nullptr, Icon::Contacts, true, true},
    {".apl", "Zevara.Pro.ApplDB", " Pro ", &rsAnwendungsdatenbank, Icon::None, false, false},
    {".aplsl", "Zevara.SQLite.ApplDB", " SQLite ", &rsAnwendungsdatenbank, Icon::None, false, false},
    {".aplcs", "Zevara.CS.ApplDB", " SQL ", &rsAnwendungsdatenbank, Icon::None, false, true},
};

QString mimeTypeOf(const FileType& type)
{
    return QStringLiteral("application/x-") + QString::fromLatin1(type.progId).toLower();
}

QString iconFileOf(Icon icon)
{
    switch (icon) {
    case Icon::None:
        return {};
    case Icon::Archive:
        return QStringLiteral("ixadb");
    case Icon::Contacts:
        return QStringLiteral("crmdb");
    }
    return {};
}

QString iconNameOf(Icon icon)
{
    return icon == Icon::None ? QString() : QStringLiteral("zevara-") + iconFileOf(icon);
}

QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString autostartFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/ZevaraPro.desktop");
}

bool saveText(const QString& fileName, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return true;
    WriteErrorLog(SafeFormat(LoadResString(sFileNotWritable), {fileName}));
    return false;
}

QByteArray mimePackage(const QString& prefix)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("mime-info"));
    w.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    for (const FileType& type : kFileTypes) {
        w.writeStartElement(QStringLiteral("mime-type"));
        w.writeAttribute(QStringLiteral("type"), mimeTypeOf(type));
        QString description = prefix + QString::fromUtf8(type.kind);
        if (type.kindText)
            description += LoadResString(*type.kindText);
        w.writeTextElement(QStringLiteral("comment"), description);
        if (type.accessFile) {
            w.writeEmptyElement(QStringLiteral("sub-class-of"));
            w.writeAttribute(QStringLiteral("type"), QStringLiteral("text/plain"));
        }
        if (type.icon != Icon::None) {
            w.writeEmptyElement(QStringLiteral("icon"));
            w.writeAttribute(QStringLiteral("name"), iconNameOf(type.icon));
        }
        w.writeEmptyElement(QStringLiteral("glob"));
        w.writeAttribute(QStringLiteral("pattern"), u'*' + QString::fromLatin1(type.extension));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

QByteArray programEntry(const QString& programFile, const QString& prefix)
{
    QStringList types;
    for (const FileType& type : kFileTypes) {
        if (type.open)
            types << mimeTypeOf(type);
    }
    const QString exec = DesktopExecArgument(QFileInfo(programFile).absoluteFilePath()) + QStringLiteral(" %f");
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nIcon=%3\nMimeType=%4;\n")
                             .arg(DesktopEntryValue(prefix), DesktopEntryValue(exec), iconNameOf(Icon::Archive), types.join(u';'));
    return text.toUtf8();
}

// The icon files beside the program become PNG icons of the user's icon theme.
void installIcons(const QString& programFolder)
{
    for (Icon icon : {Icon::Archive, Icon::Contacts}) {
        QImage image(programFolder + u'/' + iconFileOf(icon) + QStringLiteral(".ico"));
        if (image.isNull())
            continue;
        const QString target =
            dataHome() + QStringLiteral("/icons/hicolor/48x48/mimetypes/") + iconNameOf(icon) + QStringLiteral(".png");
        QDir().mkpath(QFileInfo(target).absolutePath());
        image.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(target, "PNG");
    }
}

// Runs a desktop database tool on a folder; false, with an error-log line, when it fails.
bool refresh(const QString& program, const QString& folder)
{
    QProcess process;
    process.start(program, {folder});
    const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                    && process.exitCode() == 0;
    if (!ok)
        WriteErrorLog(SafeFormat(LoadResString(rsDesktopDatabaseFailed), {program}) + u' '
                      + QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
    return ok;
}

struct GFreeDeleter {
    void operator()(gchar* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<gchar, GFreeDeleter>;

// The argument list of a Desktop Entry's Exec line; empty when the file or line is missing.
QStringList execArgumentsOf(const QString& desktopFile)
{
    GKeyFile* keyFile = g_key_file_new();
    QStringList result;
    if (g_key_file_load_from_file(keyFile, QFile::encodeName(desktopFile).constData(), G_KEY_FILE_NONE, nullptr)) {
        GString_ exec(g_key_file_get_string(keyFile, "Desktop Entry", "Exec", nullptr));
        gchar** argv = nullptr;
        if (exec && g_shell_parse_argv(exec.get(), nullptr, &argv, nullptr)) {
            for (gchar** a = argv; *a; ++a)
                result << QString::fromUtf8(*a).replace(QStringLiteral("%%"), QStringLiteral("%"));
            g_strfreev(argv);
        }
    }
    g_key_file_free(keyFile);
    return result;
}

}  // namespace

QString DatabaseMimeType(const QString& extension)
{
    for (const FileType& type : kFileTypes) {
        if (extension.compare(QLatin1String(type.extension), Qt::CaseInsensitive) == 0)
            return mimeTypeOf(type);
    }
    return {};
}

bool RegisterDatabaseFileTypes(const QString& programFile, const QString& prefix)
{
    const QString mimeFolder = dataHome() + QStringLiteral("/mime");
    if (!saveText(mimeFolder + QStringLiteral("/packages/zevara.xml"), mimePackage(prefix)))
        return false;
    const QFileInfo program(programFile);
    installIcons(program.absolutePath());
    bool ok = refresh(QStringLiteral("update-mime-database"), mimeFolder);
    if (program.isFile()) {
        const QString appFolder = dataHome() + QStringLiteral("/applications");
        ok = saveText(appFolder + QStringLiteral("/zevara.desktop"), programEntry(programFile, prefix)) && ok;
        ok = refresh(QStringLiteral("update-desktop-database"), appFolder) && ok;
    }
    return ok;
}

QString ShellNewTemplateFolder()
{
    const QString folder = GetSpecialFolder(CSIDL_TEMPLATES);
    if (folder.isEmpty() || QDir(folder) == QDir(QDir::homePath()))
        return {};
    return folder;
}

bool GetShellNewTemplate(const QString& extension, QString& kind, QString& value)
{
    kind.clear();
    value.clear();
    const QString folder = ShellNewTemplateFolder();
    const QString suffix = extension.startsWith(u'.') ? extension.mid(1) : extension;
    if (!folder.isEmpty() && !suffix.isEmpty()) {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& file : files) {
            if (file.suffix().compare(suffix, Qt::CaseInsensitive) != 0)
                continue;
            if (file.size() == 0) {
                kind = QStringLiteral("NullFile");
            } else {
                kind = QStringLiteral("FileName");
                value = file.absoluteFilePath();
            }
            return true;
        }
    }
    static const QStringList olderFormats{QStringLiteral(".doc"), QStringLiteral(".xls"), QStringLiteral(".pub"),
                                          QStringLiteral(".ppt")};
    if (olderFormats.contains(extension, Qt::CaseInsensitive))
        return GetShellNewTemplate(extension + u'x', kind, value);
    return false;
}

void GetOpenWithPrograms(const QString& extension, QStringList& names, QStringList& commands)
{
    names.clear();
    commands.clear();
    gboolean uncertain = FALSE;
    const QByteArray sample = QStringLiteral("file%1").arg(extension).toUtf8();
    GString_ contentType(g_content_type_guess(sample.constData(), nullptr, 0, &uncertain));
    if (!contentType)
        return;
    GList* apps = g_app_info_get_all_for_type(contentType.get());
    for (GList* it = apps; it; it = it->next) {
        auto* app = static_cast<GAppInfo*>(it->data);
        const char* exec = g_app_info_get_commandline(app);
        const QString command = exec ? DesktopExecToCommand(QString::fromUtf8(exec)) : QString();
        if (command.isEmpty())
            continue;
        names << QString::fromUtf8(g_app_info_get_display_name(app));
        commands << command;
    }
    g_list_free_full(apps, g_object_unref);
}

bool SetAutostart(const QString& commandLine, bool enable)
{
    const QString fileName = autostartFileName();
    if (!enable)
        return QFile::exists(fileName) && QFile::remove(fileName);
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=ZevaraPro\nExec=%1\n")
                             .arg(DesktopEntryValue(DesktopExecLine(QProcess::splitCommand(commandLine))));
    return saveText(fileName, text.toUtf8());
}

bool IsAutostartProgram(const QString& commandLine)
{
    const QStringList stored = execArgumentsOf(autostartFileName());
    return !stored.isEmpty() && stored == QProcess::splitCommand(commandLine);
}

}  // namespace zv
