#include "database/dmodul.h"

#include <utility>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include "database/adaptable_database.h"
#include "database/application/appl_database.h"
#include "database/application/appl_templates.h"
#include "database/dmodul_services.h"
#include "database/module_hooks.h"
#include "database/spell_checker.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/cfg_params.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/configuration_load.h"
#include "foundation/files/file_security.h"
#include "foundation/ui/image_lists.h"
#include "foundation/settings/ini_file.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"

namespace zv {

TOpenOptions OpenDialogOptions;
bool NoteTextModified = false;

namespace {

struct ModuleGlobals {
    TDModul* module = nullptr;
    TModuleArchiveFactory archiveFactory;
    TModuleContactDBFactory contactFactory;
    TLanguageResourceValidator languageValidator;
};

ModuleGlobals& globals()
{
    static ModuleGlobals g;
    return g;
}

// Every database file the open dialogs offer at once, in this order.
constexpr const char* kDatabaseExtensions[] = {".rir",   ".zesl",  ".zeen", ".zecs",  ".crmac", ".crmsl",
                                               ".crmen", ".crmcs", ".apl",  ".aplsl", ".aplcs"};

// What the archive and the contact database need of the application database.
class ApplDatabaseLink : public IApplDatabase {
public:
    explicit ApplDatabaseLink(TApplDatabase& appl) : m_appl(appl) {}

    bool GetConnected() const override { return m_appl.GetConnected(); }
    void RegisterDatabase(TAdaptableDatabase& database) override
    {
        m_appl.RegisterDatabase(database);
    }
    QStringList UserNameList() const override { return m_appl.UserNameList(); }
    QStringList ApplNameList() const override { return m_appl.ApplNameList(); }
    QStringList TemplateList() const override { return m_appl.TemplateList(); }

private:
    TApplDatabase& m_appl;
};

// A member function of the module as an event handler.
template <typename... Args>
auto handler(TDModul* module, void (TDModul::*method)(Args...))
{
    return [module, method](Args... args) { (module->*method)(args...); };
}

}  // namespace

QString BuildDatabaseFileFilter()
{
    QStringList all;
    for (const char* ext : kDatabaseExtensions)
        all.append(QLatin1String(ext));
    return LoadResString(rsDocArchiveFilter) + u'|' + LoadResString(rsContactDBFilter) + u'|' +
           LoadResString(rsApplDBFilter) + u'|' + LoadResString(rsDatabases) + QStringLiteral("|*") +
           all.join(QStringLiteral(";*"));
}

TModuleArchiveFactory InstallModuleArchiveFactory(TModuleArchiveFactory factory)
{
    return std::exchange(globals().archiveFactory, std::move(factory));
}

TModuleContactDBFactory InstallModuleContactDBFactory(TModuleContactDBFactory factory)
{
    return std::exchange(globals().contactFactory, std::move(factory));
}

TLanguageResourceValidator InstallLanguageResourceValidator(TLanguageResourceValidator validator)
{
    return std::exchange(globals().languageValidator, std::move(validator));
}

TDModul* DModul()
{
    return globals().module;
}

TDModul* SetDModul(TDModul* module)
{
    return std::exchange(globals().module, module);
}

// ---------------------------------------------------------------- the to-do dialog

TaskDialogRequest TTaskDlgDeleteTodo::Request() const
{
    TaskDialogRequest request;
    request.title = LoadResString(rsTaskDlgDeleteTodoTitle);
    request.type = TMsgDlgType::mtConfirmation;
    request.buttons = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp};
    request.customCaptions = {MsgDlgButtonCaption(TMsgDlgBtn::mbYes), MsgDlgButtonCaption(TMsgDlgBtn::mbNo),
                              LoadResString(rsMsgDlgAbort), MsgDlgButtonCaption(TMsgDlgBtn::mbHelp)};
    request.defaultButton = TMsgDlgBtn::mbYes;
    request.helpContext = kHelpContext;
    return request;
}

QStringList TTaskDlgDeleteTodo::RadioButtons() const
{
    return {LoadResString(rsTaskDlgTodoDone), LoadResString(rsTaskDlgTodoNotDone)};
}

bool TTaskDlgDeleteTodo::ButtonClicked(int modalResult) const
{
    if (modalResult != mrHelp)
        return true;
    ShowHelpContext(kHelpContext);
    return false;
}

// ---------------------------------------------------------------- creation

TDModul::TDModul(const TDModulSetup& setup)
{
    attachDocDataChange();
    try {
        create(setup);
    } catch (...) {
        destroy();
        throw;
    }
}

TDModul::~TDModul()
{
    destroy();
}

void TDModul::attachDocDataChange()
{
    DataSourceDoc.OnDataChange = handler(this, &TDModul::DataSourceDocDataChange);
}

TModuleDatabases TDModul::Databases() const
{
    return {m_applDatabase.get(), m_docArchive.get(), m_contactDB.get()};
}

TDataSet* TDModul::GetDataSetForDBID(const QString& dbid, bool inArchive, bool inApplDB, bool inContactDB) const
{
    return zv::GetDataSetForDBID(Databases(), dbid, inArchive, inApplDB, inContactDB);
}

TFDConnection* TDModul::GetFDConnectionForDBID(const QString& dbid) const
{
    return zv::GetFDConnectionForDBID(Databases(), dbid);
}

QString TDModul::GetDefaultAutoFileName(int defIndex) const
{
    return zv::GetDefaultAutoFileName(defIndex);
}

QString TDModul::CreateDocExecuteMacro(const TCustomCreateDocSetting* setting, int macroNum) const
{
    return zv::CreateDocExecuteMacro(setting, macroNum);
}

bool TDModul::OpenExeFile(const QString& exeFileName, QWidget* owner, QString& chosenFileName) const
{
    return zv::OpenExeFile(exeFileName, owner, chosenFileName);
}

void TDModul::create(const TDModulSetup& setup)
{
    const QString programFolder =
        setup.programFolder.isEmpty() ? ProcessIdentity().ProgramPath : WithTrailingSlash(setup.programFolder);

    m_cfgParams = std::make_unique<TCfgParams>(setup.arguments.value_or(QCoreApplication::arguments().mid(1)));
    SetCfgParams(m_cfgParams.get());
    WriteStartLog(QStringLiteral("DModulCreate..."));

    ApplyLocalIniRegistryPath(programFolder);
    if (globals().languageValidator)
        globals().languageValidator();
    GridReadonlyColumn.TextColor = clWindowText;
    // The help is a table of HTML pages opened by context number, so there is no help file to
    // choose or to copy from a network drive.
    DatabaseFileFilter = BuildDatabaseFileFilter();

    m_configuration = StartConfiguration(programFolder);
    const TConfiguration& config = *m_configuration;
    m_fileSecurity = std::make_unique<TFileSecurity>(config.CommonFilesPath + QStringLiteral("access.ini"));
    SetFileSecurity(m_fileSecurity.get());

    CreateDatabases();
    bindDataSources();
    OpenDialogOptions = {TOpenOption::ofHideReadOnly, TOpenOption::ofEnableSizing};

    m_zeApplication = CreateZeApplication(*m_applDatabase, m_docArchive.get());
    SetZeApplication(m_zeApplication.get());

    if (TDModImages* images = DModImages()) {
        try {
            images->AppendCustomDocImages(config.CommonFilesPath + QStringLiteral("DocImages/"));
        } catch (const std::exception& e) {
            WriteErrorLog(QStringLiteral("DModImages.Create: ") + QString::fromUtf8(e.what()));
        }
        m_applDatabase->SetDocImages(&images->DocImagesSvg());
    }

    createSpellChecker(programFolder, setup.systemDictionaryFolder);
    WriteStartLog(QStringLiteral("...DModulCreate"));
}

void TDModul::CreateDatabases()
{
    m_applDatabase = std::make_unique<TApplDatabase>();
    m_applLink = std::make_unique<ApplDatabaseLink>(*m_applDatabase);
    if (globals().contactFactory) {
        m_contactDB = globals().contactFactory(*this);
        if (m_contactDB) {
            m_contactDB->Database().SetApplDatabase(m_applLink.get());
            m_applDatabase->SetContactDB(&m_contactDB->Database());
        }
    }
    if (globals().archiveFactory) {
        m_docArchive = globals().archiveFactory(*this);
        if (m_docArchive) {
            m_docArchive->Database().SetApplDatabase(m_applLink.get());
            m_applDatabase->SetDocArchive(&m_docArchive->ApplArchive());
            m_applDatabase->SetDocArchiveDB(&m_docArchive->Database());
        }
    }

    TApplDatabase& appl = *m_applDatabase;
    appl.BeforeExecuteQuery = handler(this, &TDModul::ApplDatabaseBeforeExecuteQuery);
    appl.AfterExecuteQuery = handler(this, &TDModul::ApplDatabaseAfterExecuteQuery);
    appl.OnGetActionProtect = handler(this, &TDModul::GetActionProtect);
    appl.OnExecuteCommand = handler(this, &TDModul::ZeDBExecuteCommand);
    appl.OnConvertCmdStr = handler(this, &TDModul::ZeDBConvertCmdStr);
    appl.OnConvertDataStr = handler(this, &TDModul::ZeDBConvertDataStr);
    appl.OnSetPrivVar = handler(this, &TDModul::ZeDBSetPrivVar);
    appl.OnShowHintPopup = handler(this, &TDModul::ZeDBShowHintPopup);
    // Also raised by TableAppl's after-delete handler, which keeps the detail queries in step
    // with the row that became current.
    appl.OnTableApplModified = handler(this, &TDModul::ApplDatabaseTableApplModified);

    if (m_contactDB) {
        TAdaptableDatabase& contact = m_contactDB->Database();
        contact.OnExecuteCommand = handler(this, &TDModul::ZeDBExecuteCommand);
        contact.BeforeExecuteQuery = handler(this, &TDModul::ContactDBBeforeExecuteQuery);
        contact.AfterExecuteQuery = handler(this, &TDModul::ContactDBAfterExecuteQuery);
        contact.AfterPickListChanged = handler(this, &TDModul::AdaptableDBAfterPickListChanged);
    }

    if (m_docArchive) {
        // The events of the archive's base classes; the archive's own ones its factory wired.
        TAdaptableDatabase& archive = m_docArchive->Database();
        archive.AfterCloseConnection = handler(this, &TDModul::DocArchiveAfterCloseConnection);
        archive.AfterConnect = handler(this, &TDModul::DocArchiveAfterConnect);
        archive.AfterExecuteQuery = handler(this, &TDModul::DocArchiveAfterExecuteQuery);
        archive.AfterPickListChanged = handler(this, &TDModul::AdaptableDBAfterPickListChanged);
        archive.BeforeExecuteQuery = handler(this, &TDModul::DocArchiveBeforeExecuteQuery);
        archive.OnConvertCmdStr = handler(this, &TDModul::ZeDBConvertCmdStr);
        archive.OnConvertDataStr = handler(this, &TDModul::ZeDBConvertDataStr);
        archive.OnSetPrivVar = handler(this, &TDModul::ZeDBSetPrivVar);
        archive.OnExecuteCommand = handler(this, &TDModul::ZeDBExecuteCommand);
        archive.OnGetActionProtect = handler(this, &TDModul::GetActionProtect);
        archive.OnShowHintPopup = handler(this, &TDModul::ZeDBShowHintPopup);
        archive.OnWriteStatusBar = handler(this, &TDModul::DocArchiveWriteStatusBar);
    }
}

void TDModul::bindDataSources()
{
    if (m_docArchive) {
        DataSourceDoc.SetDataSet(&m_docArchive->QueryDoc());
        DataSourceDocVers.SetDataSet(&m_docArchive->QueryDocVers());
    }
    TApplDatabase& appl = *m_applDatabase;
    DataSourceAppl.SetDataSet(&appl.TableAppl());
    DataSourceFileExt.SetDataSet(&appl.TableFileExt());
    DataSourceApplCmd.SetDataSet(&appl.TableCmd());
    DataSourceTemplate.SetDataSet(&appl.TableTemplate());
    DataSourceScheduler.SetDataSet(&appl.QueryScheduler());
    DataSourceResource.SetDataSet(&appl.QueryResource());
    if (m_contactDB)
        DataSourceContact.SetDataSet(&m_contactDB->QueryContact());
}

void TDModul::createSpellChecker(const QString& programFolder, const QString& systemDictionaryFolder)
{
    m_spellChecker = std::make_unique<TSpellChecker>();
    TSpellChecker& checker = *m_spellChecker;
    const TConfiguration& config = *m_configuration;
    const QString settings = config.UserSettingsPath() + QStringLiteral("Settings.ini");
    if (!config.SpellCheck) {
        checker.CheckAsYouType = false;
        return;
    }
    checker.AddUserDictionary(config.UserSettingsPath() + QStringLiteral("SpellCheck.txt"), true);
    const QString macroWords = config.CommonFilesPath + QLatin1String(kMacroWordListFile);
    WriteMacroWordList(macroWords, programFolder);
    checker.AddUserDictionary(macroWords, false);

    const bool german = LoadResString(rsLanguageExt) == QLatin1String("DEU");
    const QString name = german ? QStringLiteral("de_DE_frami.") : QStringLiteral("en_US.");
    const QString ownFolder = config.CommonFilesPath + QStringLiteral("SpellCheck/") +
                              (german ? QStringLiteral("de_DE/") : QStringLiteral("en_US/"));
    for (const QString& base : {ownFolder + name, WithTrailingSlash(systemDictionaryFolder) + name}) {
        if (checker.LoadLanguageDictionary(base + QStringLiteral("dic"), base + QStringLiteral("aff"))) {
            checker.CheckAsYouType = true;
            break;
        }
    }
    checker.Options.Read(TMemIniFile(settings));
}

// ---------------------------------------------------------------- destruction

void TDModul::destroy()
{
    const auto step = [](int number, const auto& action) {
        ProgressStep = number;
        try {
            action();
        } catch (const std::exception& e) {
            WriteErrorLog(QStringLiteral("TDModul.Destroy (%1): ").arg(number) + QString::fromUtf8(e.what()));
        }
    };
    step(4001, [this] {
        if (m_applDatabase)
            m_applDatabase->Close();
    });
    step(4002, [this] {
        if (!m_configuration || !m_spellChecker)
            return;
        TMemIniFile ini(m_configuration->UserSettingsPath() + QStringLiteral("Settings.ini"));
        m_spellChecker->Options.Write(ini);
        ini.UpdateFile();
    });
    ProgressStep = 4003;
    step(4004, [this] {
        if (Configuration() == m_configuration.get())
            SetConfiguration(nullptr);
        m_configuration.reset();
    });
    step(4005, [this] {
        if (CfgParams() == m_cfgParams.get())
            SetCfgParams(nullptr);
        m_cfgParams.reset();
    });
    ProgressStep = 4006;
    step(4007, [this] {
        if (FileSecurity() == m_fileSecurity.get())
            SetFileSecurity(nullptr);
        m_fileSecurity.reset();
    });
    step(4008, [this] {
        if (ZeApplication() == m_zeApplication.get())
            SetZeApplication(nullptr);
        m_zeApplication.reset();
    });
    ProgressStep = 4009;
    ProgressStep = 4099;

    // The components go before the databases they are bound to.
    setBusyCursor(false);
    for (TDataSource* source : {&DataSourceDoc, &DataSourceAppl, &DataSourceApplCmd, &DataSourceFileExt,
                                &DataSourceTemplate, &DataSourceDocVers, &DataSourceContact, &DataSourceScheduler,
                                &DataSourceResource})
        source->SetDataSet(nullptr);
    m_spellChecker.reset();
    m_docArchive.reset();
    m_contactDB.reset();
    m_applDatabase.reset();
    m_applLink.reset();
    if (DModul() == this)
        SetDModul(nullptr);
}

}  // namespace zv
