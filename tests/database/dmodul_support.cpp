/*
 * Gives module tests a private, restorable surrounding and a main window that writes down what it
 * is asked to do. ModuleEnvironment first redirects the home and XDG folders into a temporary
 * directory and saves the globals it touches, then create() builds the module on those folders,
 * with fake databases on request. Its destructor puts factories and globals back, after which the
 * EnvScope members restore the variables. RecordingMainWindow turns calls into text lines that a
 * test compares in order.
 */
#include "tests/database/dmodul_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"

namespace zv::test {

// The old state is read in the initialisers, before the body overwrites it. Only the pointer to
// the name is kept, so the name must outlive the object, as a string literal does.
EnvScope::EnvScope(const char* name, const QString& value)
    : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
{
    qputenv(name, QFile::encodeName(value));
}

EnvScope::~EnvScope()
{
    // The old value is empty both for an unset variable and for one set to nothing; the flag keeps
    // the two apart.
    if (m_wasSet)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

namespace {
QString yesNo(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}
}  // namespace

bool RecordingMainWindow::ActionIsProtected(const QString& actionName)
{
    calls << QStringLiteral("ActionIsProtected(%1)").arg(actionName);
    return protectedActions.contains(actionName);
}

void RecordingMainWindow::ShowHintPopup(const THintPopupRequest& r)
{
    calls << QStringLiteral("ShowHintPopup(%1|%2,%3|w=%4|%5|%6ms)")
                 .arg(r.text)
                 .arg(r.offset.x())
                 .arg(r.offset.y())
                 .arg(r.width)
                 .arg(ColorToString(r.backgroundColor))
                 .arg(r.hideAfterMs);
}

void RecordingMainWindow::PickListChanged(TFieldAttr* field)
{
    // Only the presence of the field is recorded, which keeps the line independent of its content.
    calls << QStringLiteral("PickListChanged(%1)").arg(field ? QStringLiteral("field") : QStringLiteral("null"));
}

void RecordingMainWindow::LoadApplCoboxItems()
{
    calls << QStringLiteral("LoadApplCoboxItems");
}

void RecordingMainWindow::WriteStatusBar(const QString& text, bool writeToErrorLog, bool important,
                                         bool processMessages)
{
    // All four values are filled in by one arg call, so a percent sign followed by a digit in the
    // text is not taken for a placeholder.
    calls << QStringLiteral("WriteStatusBar(%1|log=%2|important=%3|pm=%4)")
                 .arg(text, yesNo(writeToErrorLog), yesNo(important), yesNo(processMessages));
}

void RecordingMainWindow::ShowApplicationHint()
{
    calls << QStringLiteral("ShowApplicationHint");
}

void RecordingMainWindow::UpdateMainGridInfo(bool recount)
{
    calls << QStringLiteral("UpdateMainGridInfo(%1)").arg(yesNo(recount));
}

void RecordingMainWindow::SetCachedContactCount(int count)
{
    calls << QStringLiteral("SetCachedContactCount(%1)").arg(count);
}

void RecordingMainWindow::SelectDocumentNodes(const QString& docIds, bool clearSelection)
{
    calls << QStringLiteral("SelectDocumentNodes(%1|%2)").arg(docIds, yesNo(clearSelection));
}

void RecordingMainWindow::UpdatePreview(bool force)
{
    calls << QStringLiteral("UpdatePreview(%1)").arg(yesNo(force));
}

void RecordingMainWindow::SetMainFormCaption()
{
    calls << QStringLiteral("SetMainFormCaption");
}

void RecordingMainWindow::DocArchiveChangeDocTableSource(TCustomZeDatabase* sender, TDocTableSource newSource)
{
    calls << QStringLiteral("DocArchiveChangeDocTableSource(%1|%2)")
                 .arg(sender ? QStringLiteral("sender") : QStringLiteral("null"), DocTableNameFromType(newSource));
}

// The members are initialised in the order of their declaration: the temporary folder comes first
// because every path and variable after it is built from it. The globals are copied here, before
// the body changes them.
ModuleEnvironment::ModuleEnvironment()
    : programFolder(dir.filePath(QStringLiteral("programm")) + u'/'),
      commonFiles(dir.filePath(QStringLiteral("home/Documents/Zevara Ixa/Gemeinsame Dateien")) + u'/'),
      systemDictionaries(dir.filePath(QStringLiteral("hunspell")) + u'/'),
      m_home("HOME", dir.filePath(QStringLiteral("home"))),
      m_config("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config"))),
      m_configDirs("XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("etc"))),
      m_data("XDG_DATA_HOME", dir.filePath(QStringLiteral("data"))),
      m_cache("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache"))),
      m_registryRoot(RegistryRoot),
      m_workFolder(WorkFolder),
      m_progressStep(ProgressStep),
      m_openOptions(OpenDialogOptions)
{
    SetRegistryRoot(QLatin1String(kDefaultRegistryRoot));
    WorkFolder.clear();
    QDir().mkpath(programFolder);
    QDir().mkpath(commonFiles);
    QDir().mkpath(systemDictionaries);
    // Empty factories are installed so that nothing left from earlier is used; the previous ones
    // are kept for the destructor.
    m_archiveFactory = InstallModuleArchiveFactory({});
    m_contactFactory = InstallModuleContactDBFactory({});
}

ModuleEnvironment::~ModuleEnvironment()
{
    InstallModuleArchiveFactory(m_archiveFactory);
    InstallModuleContactDBFactory(m_contactFactory);
    SetRegistryRoot(m_registryRoot);
    WorkFolder = m_workFolder;
    ProgressStep = m_progressStep;
    OpenDialogOptions = m_openOptions;
    // No earlier value is saved for this one; it is simply left empty.
    DatabaseFileFilter.clear();
}

std::unique_ptr<TDModul> ModuleEnvironment::create(bool fakes)
{
    if (fakes) {
        // The module receives ownership of the fake. The environment keeps a plain pointer, which
        // is null until the factory has run and valid only while the fake exists.
        InstallModuleArchiveFactory([this](TDModul&) {
            auto archive = std::make_unique<FakeArchive>();
            m_archive = archive.get();
            return archive;
        });
        InstallModuleContactDBFactory([this](TDModul&) {
            auto contact = std::make_unique<FakeContactDB>();
            m_contact = contact.get();
            return contact;
        });
    }
    TDModulSetup setup;
    setup.arguments = QStringList();
    setup.programFolder = programFolder;
    setup.systemDictionaryFolder = systemDictionaries;
    return std::make_unique<TDModul>(setup);
}

// The result has the form commonFiles, "User/", the key of the current user and a final slash.
QString ModuleEnvironment::userFolder() const
{
    return commonFiles + QStringLiteral("User/") + ProcessIdentity().UserDomainKey + u'/';
}

void ModuleEnvironment::writeFile(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A missing file and an empty one both give an empty array.
QByteArray ModuleEnvironment::readFile(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The base has to end with the dot, since only "aff" and "dic" are appended. The first line of the
// word file is the number of words, here 3.
void writeTinyDictionary(const QString& base)
{
    ModuleEnvironment::writeFile(base + QStringLiteral("aff"), "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\n");
    ModuleEnvironment::writeFile(base + QStringLiteral("dic"), QStringLiteral("3\nHaus\nBaum\nGröße\n").toUtf8());
}

}  // namespace zv::test
