#include "foundation/platform/admin_server.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "foundation/res_text.h"
#include "foundation/platform/system_info.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/files/zip_archive.h"

namespace zv {

ZV_RESTEXT(rsAdminNoWriteAccess,
           "Keine Schreibberechtigung für \"%s\". Die Änderung muss ein Administrator vornehmen.");
ZV_RESTEXT(rsAdminInvalidPath, "Ungültiger Registrierungspfad \"%s\".");

namespace {

constexpr QChar kDelimiter = u'\\';

// A server path split into root, key (absolute, with leading "\") and value name.
struct RegistryTarget {
    HKEY root = HKEY_CURRENT_USER;
    QString key;
    QString name;  // empty: the key itself, or its default value
};

std::optional<RegistryTarget> parsePath(const QString& path, bool keyOnly)
{
    const qsizetype first = path.indexOf(kDelimiter);
    const auto root = RootKeyFromAbbreviation(first < 0 ? path : path.left(first));
    if (!root)
        return std::nullopt;
    RegistryTarget t;
    t.root = *root;
    const QString rest = first < 0 ? QString() : path.mid(first + 1);
    if (keyOnly) {
        t.key = kDelimiter + rest;
        return t;
    }
    const qsizetype last = rest.lastIndexOf(kDelimiter);
    t.key = kDelimiter + (last < 0 ? QString() : rest.left(last));
    t.name = last < 0 ? rest : rest.mid(last + 1);
    return t;
}

// Whether the process's effective user may write the existing file or folder.
bool mayWrite(const QString& path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// The nearest existing folder of a path must be writable for anything to be created there.
bool mayWriteBelow(const QString& path)
{
    QFileInfo info(path);
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return false;
        info = QFileInfo(parent);
    }
    return mayWrite(info.absoluteFilePath());
}

void requireWriteAccess(const QString& target, bool targetIsFile)
{
    const QFileInfo info(target);
    const bool ok = targetIsFile && info.exists() ? mayWrite(target) || mayWriteBelow(info.absolutePath())
                                                  : mayWriteBelow(target);
    if (!ok)
        throw EZeError(SafeFormat(LoadResString(rsAdminNoWriteAccess), {target}));
}

class InProcessAdminServer : public IZevaraAdmin64 {
public:
    bool CopyFile(const QString& source, const QString& target, int failIfExists) override
    {
        if (failIfExists != 0 && QFileInfo::exists(target))
            return false;
        requireWriteAccess(target, true);
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QSaveFile out(target);
        out.setDirectWriteFallback(true);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
                return false;
            if (out.write(chunk) != chunk.size())
                return false;
        }
        return out.commit();
    }

    bool KeyOrValueExists(const QString& path) override
    {
        const bool isKey = path.endsWith(kDelimiter);
        RegistryTarget t;
        TRegistry* reg = at(isKey ? path.chopped(1) : path, isKey, t);
        if (!reg)
            return false;
        if (isKey)
            return reg->KeyExists(t.key);
        return reg->OpenKeyReadOnly(t.key) && reg->ValueExists(t.name);
    }

    void WriteInteger(const QString& path, int value) override { WriteString(path, QString::number(value)); }

    void WriteString(const QString& path, const QString& value) override
    {
        RegistryTarget t;
        openForWriting(path, t).WriteString(t.name, value);
    }

    // The in-process server has no log of its own to switch on.
    void SetDebugMode(bool) override {}

    void WriteDate(const QString& path, double date) override
    {
        RegistryTarget t;
        openForWriting(path, t).WriteDateTime(t.name, DayNumberToDateTime(date));
    }

    bool CreateKey(const QString& keyPath) override
    {
        RegistryTarget t;
        TRegistry* reg = at(keyPath, true, t);
        return reg && reg->OpenKey(t.key, true);
    }

    bool DeleteKey(const QString& keyPath) override
    {
        RegistryTarget t;
        TRegistry* reg = at(keyPath, true, t);
        return reg && reg->DeleteKey(t.key);
    }

    bool DeleteValue(const QString& path) override
    {
        RegistryTarget t;
        TRegistry* reg = at(path, false, t);
        return reg && reg->OpenKey(t.key, false) && reg->DeleteValue(t.name);
    }

    void WriteExpandString(const QString& path, const QString& value) override { WriteString(path, value); }

    int ControlService(const QString& computer, const QString& service, int code) override
    {
        return ControlServiceState(computer, service, code, false);
    }

    void AddFirewallRule(const QString& name, const QString& description, const QString& application, int profiles,
                         int localPort) override
    {
        zv::AddFirewallRule(name, description, application, profiles, localPort);
    }

    // Called on the main thread, which reads the running configuration.
    void ExtractZipToFolder(const QString& zipFile, const QString& folder) override
    {
        requireWriteAccess(folder, false);
        UnzipFiles(zipFile, folder, QStringLiteral("*.*"), true, true, Configuration());
    }

private:
    // The registry object on the path's root, or none for a path without a known root.
    TRegistry* at(const QString& path, bool keyOnly, RegistryTarget& target)
    {
        const auto t = parsePath(path, keyOnly);
        if (!t)
            return nullptr;
        target = *t;
        m_registry.SetRootKey(t->root);
        return &m_registry;
    }

    // The registry object with the path's key open (created when missing) for a value write.
    TRegistry& openForWriting(const QString& path, RegistryTarget& target)
    {
        TRegistry* reg = at(path, false, target);
        if (!reg)
            throw EZeError(SafeFormat(LoadResString(rsAdminInvalidPath), {path}));
        if (!reg->OpenKey(target.key, true))
            throw EZeError(SafeFormat(LoadResString(rsAdminNoWriteAccess), {TRegistry::UserFileName(target.root)}));
        return *reg;
    }

    TRegistry m_registry{KEY_ALL_ACCESS};
};

}  // namespace

AdminServerRef CreateInProcessAdminServer()
{
    return std::make_shared<InProcessAdminServer>();
}

}  // namespace zv
