/*
 * Takes a database from its file name to an open connection. The name decides the kind of
 * database; Connect builds the parameters from it, opens the connection, asks for a password where
 * needed and reports a missing driver, and Open then reads version, read-only state, GUID and
 * opening message. Connect rebuilds the parameters from scratch, whereas Reconnect reuses those in
 * place. The login values remembered while connecting are what Reconnect works with, and Close
 * forgets the password. Queries, tables and commands created here run on the same connection.
 */
#include "database/custom_ze_database.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>

#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/db_engines.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/cfg_params.h"
#include "foundation/files/ciphers.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/ini_file.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDbSetNameWhileOpen,
           "TCustomZeDatabase.SetDatabaseName: Cannot perform this operation on an open database");

// Sections of an access file. The first two describe the connection; the third is the older form
// that convertAccessFile translates into them.
const QString kConnectionParams = QStringLiteral("ConnectionParams");
const QString kConnectionOptions = QStringLiteral("ConnectionOptions");
const QString kAdoConnection = QStringLiteral("AdoConnection");

// Judged by the language code in the resource texts. convertAccessFile uses it to choose its error
// text and to decide whether to announce a conversion.
bool isGermanUserInterface()
{
    return ProgramLanguageFromCode(LoadResString(rsLanguageExt)) == langDEU;
}

bool sameText(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The Debian package that brings an engine's driver.
QString driverPackage(TDBDriver driver)
{
    switch (driver) {
    case dbdMySQL: return QStringLiteral("libqt6sql6-mysql");
    case dbdFBSrv: return QStringLiteral("libqt6sql6-ibase");
    // The inner quotes close and reopen the quotation, so that a message that puts one pair of
    // quotes around the text shows both package names quoted.
    case dbdMSSQL: return QStringLiteral("libqt6sql6-odbc\" und \"tdsodbc");
    case dbdAccess: case dbdSQLite: case dbdOther: case dbdUnknown: break;
    }
    // An empty text makes HandleMissingDriverError leave out the sentence about the package.
    return {};
}

// Major and minor number of the running kernel, for the support page.
std::pair<int, int> systemVersion()
{
    // A kernel version "6.8.0-45-generic" gives 6 and 8.
    const QStringList parts = QSysInfo::kernelVersion().split(u'.');
    auto number = [&](int i) {
        if (i >= parts.size())
            return 0;
        // Keeps the digits before the first other character, so "8-rc1" gives 8. A part that is
        // missing or does not begin with a digit gives 0.
        const QString digits = parts[i].section(QRegularExpression(QStringLiteral("[^0-9]")), 0, 0);
        return digits.toInt();
    };
    return {number(0), number(1)};
}

// The connection string without the value of its Password key, for messages.
QString withoutPassword(QString connectionString)
{
    // The value ends at the next semicolon: "User ID=me;Password=xyz;Data Source=srv" becomes
    // "User ID=me;Password=;Data Source=srv".
    static const QRegularExpression password(QStringLiteral("(password\\s*=)[^;]*"),
                                             QRegularExpression::CaseInsensitiveOption);
    return connectionString.replace(password, QStringLiteral("\\1"));
}

}  // namespace

TCustomZeDatabase::TCustomZeDatabase(QObject* owner) : QObject(owner), m_connection(std::make_unique<TFDConnection>())
{
    // The kind the registry of open connections reports; the database classes set their own.
    m_connection->SetTag(1);
    m_connection->SetLoginPrompt(false);
    // Login requests of the connection end up in askLogin, which hands over a password given in
    // advance or shows the dialog. Returning false cancels the login.
    m_connection->OnLogin = [this](TFDConnection&, QString& userName, QString& password) {
        return askLogin(userName, password);
    };
}

TCustomZeDatabase::~TCustomZeDatabase()
{
    // Destructors of derived classes have already run at this point, so an AfterCloseConnection
    // handler called from Disconnect can rely on nothing but the base part of the object.
    try {
        Disconnect();
    } catch (const EZeError&) {
        // A failing disconnect must not end the program while the object goes.
    }
}

void TCustomZeDatabase::SetDatabaseName(const QString& fileName)
{
    // Setting the same name again is accepted even while connected; a different name needs a
    // closed connection.
    if (fileName == m_dbFileName)
        return;
    if (GetConnected())
        throw EDatabaseError(LoadResString(rsDbSetNameWhileOpen));
    m_dbFileName = fileName;
    // The path is absolute and ends with a slash, so a file name can be appended directly:
    // "/data/a.db" gives "/data/".
    m_dbFilePath = fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath() + u'/';
}

QString TCustomZeDatabase::DriverInfo() const
{
    return QStringLiteral("FireDAC ") + m_connection->Params().DriverID() + QStringLiteral(" (") +
           FriendlyDriverName(m_driver, true) + u')';
}

bool TCustomZeDatabase::IsAccessDatabase() const
{
    return IsMSAccessFileName(m_dbFileName);
}

bool TCustomZeDatabase::IsSQLiteDatabase() const
{
    return IsSQLiteFileName(m_dbFileName);
}

// Tests for an access file, an INI text that describes a connection, and not for a Microsoft
// Access database. Such a file may also name a SQLite database, so true does not prove that a
// server is behind it.
bool TCustomZeDatabase::IsSqlServerBased() const
{
    return IsAccessFileName(m_dbFileName);
}

bool TCustomZeDatabase::IsEncrypted() const
{
    return IsEncryptedFileName(m_dbFileName);
}

bool TCustomZeDatabase::IsSQLiteFileName(const QString& fileName)
{
    // The qualifier is needed: without it the call would find this member itself and recurse
    // without end.
    return zv::IsSQLiteFileName(fileName);
}

bool TCustomZeDatabase::GetConnected() const
{
    return m_connection->Connected();
}

void TCustomZeDatabase::SetConnected(bool connected)
{
    if (connected == GetConnected())
        return;
    // Connecting this way requires the database file to exist.
    if (connected)
        Connect(true);
    else
        Disconnect();
}

// ---------------------------------------------------------------- connection parameters

void TCustomZeDatabase::SetConnectionParams()
{
    // Everything starts from empty, so that locking, isolation or encryption of the database
    // opened before do not carry over. askLogin fills in the password again while connecting.
    m_loginPassword.clear();
    TFDConnection& c = *m_connection;
    c.Params().Clear();
    c.UpdateOptions() = TFDUpdateOptions{};
    c.ResourceOptions() = TFDResourceOptions{};
    c.TxOptions().Isolation = xiReadCommitted;
    c.SetLoginPrompt(false);

    if (IsSqlServerBased()) {
        setServerConnectionParams();
    } else {
        const TDBConnectSettings settings = DBConnectSettings();
        // Sharing is assumed for a file on a network drive or when the settings force it.
        // m_forceExclusive overrides both further down.
        const bool multiUser = settings.MultiUserForced || IsNetworkDrive(m_dbFileName);
        if (IsMSAccessFileName(m_dbFileName)) {
            m_driver = dbdAccess;
            c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("MSAcc"));
        } else if (zv::IsSQLiteFileName(m_dbFileName)) {
            m_driver = dbdSQLite;
            c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
            c.Params().SetValue(QStringLiteral("GUIDFormat"), QStringLiteral("String"));
            c.Params().SetValue(QStringLiteral("OpenMode"), sqliteOpenMode());
            if (IsEncryptedFileName(m_dbFileName)) {
                c.Params().SetValue(QStringLiteral("Encrypt"), QStringLiteral("aes-256"));
                // Besides asking for the key, the prompt is what lets openConnection try again
                // after a wrong one.
                c.SetLoginPrompt(true);
            }
            // The application database is shared by every program window and the mobile
            // service even on a local disk. The journal stays the rollback journal SQLite
            // starts with: write-ahead logging does not work on network shares.
            if (!m_forceExclusive && (multiUser || m_category == dbcatAppl)) {
                // Normal locking releases the file between transactions so that other programs get
                // their turn. Whoever meets a lock waits up to 20000 milliseconds before the
                // access fails.
                c.Params().SetValue(QStringLiteral("Synchronous"), QStringLiteral("Normal"));
                c.Params().SetValue(QStringLiteral("LockingMode"), QStringLiteral("Normal"));
                c.Params().SetValue(QStringLiteral("BusyTimeout"), QStringLiteral("20000"));
                c.UpdateOptions().LockWait = true;
                c.TxOptions().Isolation = xiSnapshot;
            }
        } else {
            throw EZeError(LoadResString(rsDbInternalError) + QStringLiteral(" SetConnectionParams: unkown DB format"));
        }
        c.Params().SetValue(QStringLiteral("Database"), m_dbFileName);
        // Narrower than the SQLite condition above: an application database on a local disk gets
        // the sharing parameters but keeps the default lock mode unless MultiUserForced is set.
        if (multiUser && !m_forceExclusive) {
            c.UpdateOptions().LockMode = lmPessimistic;
            c.UpdateOptions().LockPoint = lpDeferred;
        }
    }
    // Comes last, so that values in firedac.ini override those set above.
    applyFiredacIni();
}

QString TCustomZeDatabase::sqliteOpenMode() const
{
    // Only the connect after CreateEmptyDatabase may create a missing file.
    return m_createFileOnConnect ? QStringLiteral("Create") : QStringLiteral("ReadWrite");
}

void TCustomZeDatabase::setServerConnectionParams()
{
    TFDConnection& c = *m_connection;
    // Reached when Connect was told not to check for the file. The parameters stay empty and the
    // driver unknown.
    if (!QFileInfo::exists(m_dbFileName)) {
        m_driver = dbdUnknown;
        return;
    }
    if (!TMemIniFile(m_dbFileName).SectionExists(kConnectionParams))
        convertAccessFile();
    // Loaded only after a possible conversion, so that it holds the sections convertAccessFile has
    // just written.
    TMemIniFile current(m_dbFileName);
    c.SetLoginPrompt(current.ReadBool(kConnectionOptions, QStringLiteral("LoginPrompt"), false));
    // Takes over the whole section as the parameter list, so the adjustments to single parameters
    // have to follow it.
    c.Params().SetText(current.ReadSectionValues(kConnectionParams));
    // An access file naming a SQLite file opens it like a file name does.
    if (c.Engine() == TFDEngine::SQLite && !sameText(c.Params().Value(QStringLiteral("OpenMode")), "ReadOnly"))
        c.Params().SetValue(QStringLiteral("OpenMode"), sqliteOpenMode());
    if (sameText(c.Params().DriverID(), "MSSQL"))
        c.Params().SetValue(QStringLiteral("Workstation"), ProcessIdentity().WinComputerName);
    // The deciphered password goes into the parameters in memory; the access file keeps its text.
    if (c.Params().Contains(QStringLiteral("Password")))
        c.Params().SetValue(QStringLiteral("Password"),
                            DecryptSetting(c.Params().Password(), m_dbFileName, QStringLiteral("Password")));
    // Given in seconds and stored in milliseconds: 30 becomes 30000. Zero, a negative number or a
    // missing key leaves the default.
    const int timeout = current.ReadInteger(kConnectionOptions, QStringLiteral("CommandTimeout"), -1);
    // Firebird and SQL Server connections have no statement time-out (it was never applied there).
    if (timeout > 0 && c.Engine() != TFDEngine::Firebird && c.Engine() != TFDEngine::MSSQL)
        c.ResourceOptions().CmdExecTimeout = timeout * 1000;
    const int criteria = current.ReadInteger(kConnectionOptions, QStringLiteral("SetUpdateCriteria"), 2);
    // A number outside the range of the enumeration is ignored and leaves the update mode of the
    // fresh options.
    if (criteria >= upWhereAll && criteria <= upWhereKeyOnly && c.UpdateOptions().UpdateMode != criteria)
        c.UpdateOptions().UpdateMode = static_cast<TUpdateMode>(criteria);
    const QString caption = current.ReadString(QStringLiteral("Database"), QStringLiteral("Caption"), QString());
    if (!caption.isEmpty())
        SetCaptionFromAccessFile(caption);
    // For an access file the driver follows from its DriverID, as the file name does not tell the
    // engine.
    m_driver = DriverFromDriverName(c.Params().DriverID());
}

// Translates the ADO connection string of an older access file into the present sections. This
// happens once per file, because setServerConnectionParams skips the call as soon as
// ConnectionParams exists. The old section stays in the file with a note added.
void TCustomZeDatabase::convertAccessFile()
{
    TMemIniFile ini(m_dbFileName);
    const QString cs = ini.ReadString(kAdoConnection, QStringLiteral("ConnectionString"), QString());
    if (cs.isEmpty())
        throw EDatabaseError(SafeFormat(LoadResString(rsDbNotFound), {"[ConnectionParams]+[AdoConnection]"}));
    TFDConnectionParams params;
    switch (DriverFromConnectionString(cs)) {
    case dbdAccess:
        SetDefaultConnectionParams(QStringLiteral("MSAcc"), QString(), ConnectionStringDatabase(cs), params);
        break;
    case dbdMSSQL:
        SetDefaultConnectionParams(QStringLiteral("MSSQL"), ConnectionStringValue(QStringLiteral("Data Source"), cs),
                                   ConnectionStringDatabase(cs), params);
        // With integrated security there are no login data to take over. Otherwise operating
        // system authentication is switched off and user and password come from the string.
        if (!sameText(ConnectionStringValue(QStringLiteral("Integrated Security"), cs), "SSPI")) {
            params.SetValue(QStringLiteral("OSAuthent"), QStringLiteral("No"));
            params.SetValue(QStringLiteral("User_Name"), ConnectionStringValue(QStringLiteral("User ID"), cs));
            params.SetValue(QStringLiteral("Password"), ConnectionStringValue(QStringLiteral("Password"), cs));
        }
        break;
    // These kinds have no translation. Raising here, before the first write, leaves the file as it
    // was.
    case dbdUnknown: case dbdSQLite: case dbdFBSrv: case dbdMySQL: case dbdOther:
        if (isGermanUserInterface())
            throw EDatabaseError(LoadResString(rsDbAccessFileNoConversion));
        throw EDatabaseError(UpperFirstChar(LoadResString(rsDbUnknownDriver)) + QStringLiteral(": ") +
                             withoutPassword(cs));
    }
    WriteAccessFileParams(ini, params);
    ini.WriteBool(kConnectionOptions, QStringLiteral("LoginPrompt"),
                  ini.ReadBool(kAdoConnection, QStringLiteral("LoginPrompt"), false));
    ini.WriteString(kAdoConnection, QStringLiteral("(info)"),
                    QStringLiteral("Section is deprecated and no longer used since version 14.0"));
    ini.WriteString(QStringLiteral("Info"), QStringLiteral("Upgrade"), GetSaveStamp(false));
    ini.WriteString(QStringLiteral("Info"), QStringLiteral("ZEClientVersion"), ProcessIdentity().ProgramVersion);
    // Brings the new sections to disk, where setServerConnectionParams reads them right
    // afterwards.
    ini.UpdateFile();
    if (isGermanUserInterface())
        MessageDlgTitled(nullptr, LoadResString(rsDbUpdate), LoadResString(rsDbAccessFileConverted),
                         TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, 1921);
}

void TCustomZeDatabase::applyFiredacIni()
{
    const QString folder = DBConnectSettings().CommonFilesPath;
    const QString driverID = m_connection->Params().DriverID();
    // Without a driver ID, as after a missing access file, there is no section to look for.
    if (folder.isEmpty() || driverID.isEmpty())
        return;
    // The name is appended without a separator, so CommonFilesPath has to end with one.
    const QString fileName = folder + QStringLiteral("firedac.ini");
    if (!QFileInfo::exists(fileName))
        return;
    TMemIniFile ini(fileName);
    // For SQLite the section is "SQLite.Params". Each of its keys replaces the connection
    // parameter of the same name or adds a new one.
    const QString section = driverID + QStringLiteral(".Params");
    for (const QString& name : ini.ReadSection(section))
        m_connection->Params().SetValue(name, ini.ReadString(section, name, QString()));
}

// ---------------------------------------------------------------- connect and open

bool AskDatabasePassword(const QString& databaseName, QString& password)
{
    const QString entered = InputPassword(LoadResString(rsDbDatabaseLogin),
                                          SafeFormat(LoadResString(rsDbLoginPrompt), {QFileInfo(databaseName).fileName()}));
    // An empty entry counts as cancelling, and the caller's password stays unchanged.
    if (entered.isEmpty())
        return false;
    password = entered;
    return true;
}

bool TCustomZeDatabase::askLogin(QString& userName, QString& password)
{
    // A password given in advance answers one request. Clearing the flag first means that, if it
    // turns out wrong, the next round of openConnection shows the dialog instead of offering the
    // same password forever.
    if (m_passwordGiven) {
        m_passwordGiven = false;
        password = m_givenPassword;
        m_loginUserName = userName;
        m_loginPassword = password;
        return true;
    }
    if (!AskDatabasePassword(m_dbFileName, password))
        return false;
    // The dialog asks for the password alone, so the user name is remembered as the connection
    // supplied it.
    m_loginUserName = userName;
    m_loginPassword = password;
    return true;
}

void TCustomZeDatabase::openConnection()
{
    for (;;) {
        try {
            m_connection->Open();
            return;
        } catch (const EDatabaseError& e) {
            // A wrong key leaves no connection behind; with the login dialog on, the user is
            // asked again until the key fits or the dialog is cancelled (EAbort).
            if (e.kind() != EDatabaseError::Kind::WrongKey || !m_connection->LoginPrompt())
                throw;
            // Forgets the refused key, so that LoginPassword does not hand it to a later
            // Reconnect.
            m_loginPassword.clear();
        }
    }
}

void TCustomZeDatabase::setGuidTypeFromDriver()
{
    // GUIDs of Firebird and MySQL are treated as text, those of the other drivers as a GUID type.
    // GuidTypeSet is called even when the type has not changed.
    m_guidType = m_driver == dbdFBSrv || m_driver == dbdMySQL ? ftString : ftGuid;
    GuidTypeSet();
}

void TCustomZeDatabase::Connect(bool checkFileExists)
{
    if (GetConnected())
        return;
    // Callers pass false when a missing file is acceptable, such as before a new one is created.
    if (checkFileExists && !QFileInfo::exists(m_dbFileName))
        throw EDatabaseError(SafeFormat(LoadResString(rsFileNotFound), {m_dbFileName}));
    SetConnectionParams();
    // The open mode is already in the parameters, so the flag has done its work. Resetting it
    // before opening keeps a failed attempt from letting the next connect create a file.
    m_createFileOnConnect = false;
    // Depends on m_driver, which SetConnectionParams has just determined.
    setGuidTypeFromDriver();
    try {
        openConnection();
    } catch (const EDatabaseError& e) {
        // A missing driver is shown and raised as EDBDriverMissing; other errors pass on.
        m_driverMissing = dynamic_cast<const EDriverMissing*>(&e) != nullptr;
        // For a missing driver this call raises and does not return, so the lines below deal with
        // the other errors.
        HandleMissingDriverError(e, m_driver, true, m_dbFileName, this);
        // With operating system authentication the user never typed a login, so the message gets a
        // hint that this login may have failed.
        if (m_driver == dbdMSSQL && sameText(m_connection->Params().Value(QStringLiteral("OSAuthent")), "Yes"))
            throw EDatabaseError(e.message() + QStringLiteral("\n") + LoadResString(rsDbOSAuthentFailed));
        throw;
    }
    if (GetConnected() && AfterConnect)
        AfterConnect(this);
}

void TCustomZeDatabase::Disconnect()
{
    if (!GetConnected())
        return;
    m_connection->Close();
    // The handler runs only once the connection is really closed, and not when it was closed from
    // the start.
    if (!GetConnected() && AfterCloseConnection)
        AfterCloseConnection(this);
}

void TCustomZeDatabase::Reconnect()
{
    // Works on the connection directly: the parameters are not rebuilt, and neither
    // AfterCloseConnection nor AfterConnect is called. The login values are copied before anything
    // is closed.
    const QString user = LoginUserName();
    const QString key = LoginPassword();
    m_connection->Close();
    if (!key.isEmpty())
        m_connection->SetLoginValues(user, key);
    m_connection->Open();
}

void TCustomZeDatabase::ReplaceDBGuid(const QUuid& guid)
{
    // Stored first, so that an error while writing leaves m_dbGuid at the value the database still
    // has.
    WriteOption(QStringLiteral("GUID"), GuidToText(guid));
    m_dbGuid = guid;
}

void TCustomZeDatabase::Open()
{
    // Reset so that the flag speaks of this attempt and not of an earlier one.
    m_driverMissing = false;
    Connect(true);
    // Repeated because Connect returns at once, without setting the type, when the connection is
    // already open.
    setGuidTypeFromDriver();
    m_dbVersion = ReadDBVersion();
    const TCfgParams* params = CfgParams();
    // Auditor mode makes the database read-only whatever its own option says; otherwise the option
    // has to be exactly "T".
    m_readOnlyMode = (params && params->AuditorMode) || ReadOption(QStringLiteral("ReadOnly")) == u"T";
    QString guid = ReadOption(QStringLiteral("GUID"));
    // A database without a GUID gets one when it is opened. It is read back so that m_dbGuid holds
    // what the database returns.
    if (guid.isEmpty()) {
        WriteOption(QStringLiteral("GUID"), GuidToText(QUuid::createUuid()));
        guid = ReadOption(QStringLiteral("GUID"));
    }
    m_dbGuid = QUuid::fromString(guid);
    const QString message = ReadOption(QStringLiteral("OnOpenMsg")).trimmed();
    if (!message.isEmpty())
        showOpenMessage(message);
}

void TCustomZeDatabase::OpenWithPassword(const QString& password)
{
    // An empty password counts as none given, so a login request leads to the dialog.
    m_passwordGiven = !password.isEmpty();
    m_givenPassword = password;
    // Also runs when Open raises or no password was requested, so the password does not linger for
    // a later connect.
    const auto forget = qScopeGuard([this] {
        m_passwordGiven = false;
        m_givenPassword.clear();
    });
    Open();
}

void TCustomZeDatabase::showOpenMessage(const QString& message)
{
    const QString name = QFileInfo(m_dbFileName).fileName();
    // The identifier contains the file name without its folder, so databases of the same name in
    // different folders share it.
    MessageDlgShowAgain(nullptr, QStringLiteral("TCustomZeDatabase.Open-") + name, name, message, QString(),
                        TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, mrOk, 5800, true);
}

void TCustomZeDatabase::Close()
{
    // Unlike Disconnect, this forgets the password, so a later Reconnect has no key to pass on.
    m_loginPassword.clear();
    Disconnect();
}

void TCustomZeDatabase::DoWriteStatusBar(const QString& text)
{
    if (OnWriteStatusBar)
        OnWriteStatusBar(this, text);
}

std::unique_ptr<TFDQuery> TCustomZeDatabase::CreateFDQuery()
{
    auto query = std::make_unique<TFDQuery>(m_connection.get());
    // All rows are fetched on opening, which makes the count of fetched rows the full record
    // count.
    query->FetchOptions().Mode = fmAll;
    query->FetchOptions().RecordCountMode = cmFetched;
    return query;
}

std::unique_ptr<TFDTable> TCustomZeDatabase::CreateFDTable(const QString& tableName)
{
    auto table = std::make_unique<TFDTable>(m_connection.get());
    // Same fetch settings as in CreateFDQuery. The table gets its name but is returned unopened.
    table->FetchOptions().Mode = fmAll;
    table->FetchOptions().RecordCountMode = cmFetched;
    table->SetTableName(tableName);
    return table;
}

std::unique_ptr<TFDCommand> TCustomZeDatabase::CreateFDCommand()
{
    return std::make_unique<TFDCommand>(m_connection.get());
}

// ---------------------------------------------------------------- missing driver

bool HandleMissingDriverError(const EDatabaseError& error, TDBDriver driver, bool raise, const QString& fileName,
                              QObject* ownerDB)
{
    // The data-access layer reports a Qt SQL plugin that is not installed and a client library
    // that does not load as one kind of error.
    if (!dynamic_cast<const EDriverMissing*>(&error))
        return false;
    // Names the file when there is one, and otherwise the driver.
    const QString heading =
        (fileName.isEmpty()
             ? SafeFormat(LoadResString(rsDbConnectFailedPattern), {FriendlyDriverName(driver, false)})
             : SafeFormat(LoadResString(rsDbOpenFailedPattern), {QFileInfo(fileName).fileName()})) +
        u' ';
    QString hint = SafeFormat(LoadResString(rsDbDriverHint), {FriendlyDriverName(driver, false), "64"});
    if (const QString package = driverPackage(driver); !package.isEmpty())
        hint += u' ' + SafeFormat(LoadResString(rsDbDriverPackage), {package});
    const auto [major, minor] = systemVersion();
    // The address carries program version, bitness, driver ID, kernel major and minor number and
    // language, in the order of the placeholders.
    const QString link =
        QString::fromLatin1(kProductSite) +
        SafeFormat(QStringLiteral("support/datenbanktreiber.php?Version=%s&Bit=%s&DBDriver=%s&OS=%d.%d&Language=%s"),
                   {ProcessIdentity().ProgramVersion, "64", FireDACDriverID(driver, false), major, minor,
                    LoadResString(rsLanguageExt)});
    ShowTaskMessageDlg(nullptr, LoadResString(rsDbMissingDriver),
                       heading + hint + QStringLiteral("\n\n") + SafeFormat(LoadResString(rsDbDriverLink), {link}),
                       error.message(), DBConnectSettings().ErrorMessageEx, TMsgDlgType::mtWarning,
                       {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, {}, TMsgDlgBtn::mbOK, 90022,
                       LoadResString(rsDbErrorMessage));
    // The dialog has been shown by now, so whoever catches EDBDriverMissing need not report it
    // again. Without raise, true tells the caller that the error has been dealt with.
    if (raise)
        throw EDBDriverMissing(ownerDB, heading + hint, error.message(), link);
    return true;
}

}  // namespace zv
