#include "output/blockchain/wallet_ixa_core.h"

#include <atomic>
#include <cmath>

#include <QAuthenticator>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include "foundation/exceptions.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/text_encoding.h"
#include "foundation/platform/automation.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ze_registry.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "output/blockchain/blockchain_document.h"

namespace zv {

namespace {

ZV_RESTEXT(rsBcSpecialBlock, "Block %d - %s");
ZV_RESTEXT(rsBcSpecialType1, "Type 1 ProRegTx");
ZV_RESTEXT(rsBcSpecialType2, "Type 2 ProUpServTx");
ZV_RESTEXT(rsBcSpecialType3, "Type 3 ProUpRegTx");
ZV_RESTEXT(rsBcSpecialType4, "Type 4 ProUpRevTx");
ZV_RESTEXT(rsBcSpecialType6, "Type 6 qcTx, llmqType=%d, signersCount=%d, validMembersCount=%d");

const QString kRequestId = QStringLiteral("CvuXmrquxp");
const QString kIxaCoreName = QStringLiteral("Ixa Core");

constexpr qint64 kUnitsPerCoin = 100'000'000;
constexpr int kMaxInputCoins = 55;
// The smallest-amount choice starts above every amount the network can hold.
constexpr qint64 kAllCoinsUnits = 21'000'000 * kUnitsPerCoin;
constexpr int kRpcAttempts = 10;
constexpr int kProgressMaximum = 12;

std::atomic<int> startWaitMs = 60'000;
std::atomic<int> rpcWaitMs = 2'000;

QString jsonString(const QString& text)
{
    return JsonNotation(QJsonValue(text));
}

// "12.34500000": the amount in coins with exactly eight decimals and a point.
QString amountText(qint64 units)
{
    return QStringLiteral("%1.%2").arg(units / kUnitsPerCoin).arg(units % kUnitsPerCoin, 8, 10, QLatin1Char('0'));
}

QJsonValue member(const QJsonObject& object, const QString& name, QJsonValue::Type type)
{
    const QJsonValue value = object.value(name);
    if (value.type() != type)
        throw EJsonMemberError(name);
    return value;
}

// The answer's "result"; EJsonMemberError when the answer has none of that kind.
QJsonValue resultOf(const QString& answer, QJsonValue::Type type)
{
    const QJsonDocument document = QJsonDocument::fromJson(answer.toUtf8());
    return member(document.object(), QStringLiteral("result"), type);
}

// Waits while events are processed (so the progress window and the loopback peers keep
// working).
void waitProcessingEvents(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Sets the line "name=value" of a configuration text (every line of that name), appends it
// when missing, removes the lines of that name when the value is empty.
void setConfLine(QStringList& lines, const QString& name, const QString& value)
{
    bool found = false;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString& line = lines.at(i);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || line.left(equals).trimmed() != name)
            continue;
        found = true;
        if (value.isEmpty())
            lines.removeAt(i);
        else
            lines[i] = name + QLatin1Char('=') + value;
    }
    if (!found && !value.isEmpty())
        lines << name + QLatin1Char('=') + value;
}

QString confValue(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals >= 0 && line.left(equals).trimmed() == name)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

// The lines of the configuration file, decoded as every outside text file is; `lineEnd` and
// `encoding` receive what writing it back keeps (CR LF when the file has any).
QStringList readConfLines(const QString& fileName, QString* lineEnd, TTextEncoding* encoding)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(sFileNotReadable, fileName);
    const QString text = DecodeTextFile(file.readAll(), encoding);
    if (lineEnd)
        *lineEnd = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

std::pair<int, int> SetIxaCoreWaitTimes(int startWait, int rpcWait)
{
    return {startWaitMs.exchange(startWait), rpcWaitMs.exchange(rpcWait)};
}

TWalletIxaCore::TWalletIxaCore(const QString& url, const QString& rpcUser, const QString& rpcPassword)
    : FRPCUser(rpcUser), FRPCPassword(rpcPassword)
{
    FURL = url;
    FCmdGetinfo = RpcRequest(QStringLiteral("getinfo"), QStringLiteral("[]"));
    FCmdGetRawTx = RpcRequest(QStringLiteral("getrawtransaction"), QStringLiteral("[%s,true]"));
    QObject::connect(&Http(), &QNetworkAccessManager::authenticationRequired, &Http(),
                     [this](QNetworkReply* reply, QAuthenticator* authenticator) {
                         // Answered once per request: a refused answer ends the request.
                         if (reply->property("zvAuthAnswered").toBool())
                             return;
                         reply->setProperty("zvAuthAnswered", true);
                         authenticator->setUser(FRPCUser);
                         authenticator->setPassword(FRPCPassword);
                     });
}

TWalletIxaCore::~TWalletIxaCore() = default;

QString TWalletIxaCore::RpcRequest(const QString& method, const QString& params)
{
    QString request = QStringLiteral("{\"jsonrpc\":\"1.0\",\"id\":") + jsonString(kRequestId) +
                      QStringLiteral(",\"method\":") + jsonString(method);
    if (!params.isEmpty())
        request += QStringLiteral(",\"params\":") + params;
    return request + QLatin1Char('}');
}

QString TWalletIxaCore::RequestArgument(const QString& text) const
{
    return jsonString(text);
}

QString TWalletIxaCore::Post(const QString& request)
{
    // User and password go with every request: in clear they may only stay on this computer.
    RequireHttpsOrLoopback(FURL, LoadResString(rsBcWalletNeedsHttps));
    return PostBody(request.toUtf8(), QByteArrayLiteral("application/json"));
}

QString TWalletIxaCore::SendDocumentData(const TBlockchainDocument& record)
{
    return WithRetry([&] { return CreateDataTransaction(record.FDocDataHex, DocumentFee(), 6); });
}

bool TWalletIxaCore::recoverFrom(const EWalletRequestError& error)
{
    if (!error.ConnectionRefused() && !error.ServerError500())
        return false;
    if (!IsMainThread())
        return false;
    if (error.ConnectionRefused())
        StartIxaCore(true);
    UnlockIxaCore();
    return true;
}

QString TWalletIxaCore::CreateDataTransaction(const QString& data, qint64 fee, int minConf)
{
    const QJsonDocument unspentAnswer = QJsonDocument::fromJson(Post(RpcRequest(QStringLiteral("listunspent"))).toUtf8());
    if (!unspentAnswer.isObject())
        throw EZeError(LoadResString(rsBcNoWalletData));
    const QJsonArray unspent =
        member(unspentAnswer.object(), QStringLiteral("result"), QJsonValue::Array).toArray();

    const int policy = FInputSelect ? *FInputSelect : ConfigurationOrDefaults().BlockchainInputSelect;
    std::optional<QJsonObject> chosen;
    qint64 chosenAmount = 0;
    qint64 smallest = kAllCoinsUnits;
    qint64 mostConfirmations = minConf - 1;
    for (const QJsonValue& entry : unspent) {
        const QJsonObject output = entry.toObject();
        const qint64 amount =
            std::llround(member(output, QStringLiteral("amount"), QJsonValue::Double).toDouble() * kUnitsPerCoin);
        const qint64 confirmations =
            static_cast<qint64>(member(output, QStringLiteral("confirmations"), QJsonValue::Double).toDouble());
        const bool spendable = member(output, QStringLiteral("spendable"), QJsonValue::Bool).toBool();
        if (!spendable || confirmations < minConf || amount < fee || amount > kMaxInputCoins * kUnitsPerCoin)
            continue;
        bool take = false;
        switch (policy) {
        case 0:
            take = true;
            break;
        case 1:
            take = amount < smallest;
            if (take)
                smallest = amount;
            break;
        case 2:
            take = confirmations > mostConfirmations;
            if (take)
                mostConfirmations = confirmations;
            break;
        default:
            break;
        }
        if (take) {
            chosen = output;
            chosenAmount = amount;
        }
    }
    if (!chosen)
        throw EBlockchainError(SafeFormat(LoadResString(rsBcNoInput),
                                          {static_cast<double>(fee) / kUnitsPerCoin, kMaxInputCoins, minConf}),
                               kHelpContextNoInput);

    QString outputs;
    const qint64 change = chosenAmount - fee;
    // Change below a hundredth of the fee is left to the fee.
    if (change * 100 > fee) {
        const QString address = CallResult(RpcRequest(QStringLiteral("getrawchangeaddress")));
        outputs = jsonString(address) + QLatin1Char(':') + amountText(change) + QStringLiteral(", ");
    }
    const QString txid = member(*chosen, QStringLiteral("txid"), QJsonValue::String).toString();
    const qint64 vout = static_cast<qint64>(member(*chosen, QStringLiteral("vout"), QJsonValue::Double).toDouble());
    const QString params = QStringLiteral("[[{\"txid\":") + jsonString(txid) + QStringLiteral(",\"vout\":") +
                           QString::number(vout) + QStringLiteral("}],{") + outputs + QStringLiteral("\"data\":") +
                           jsonString(data) + QStringLiteral("}]");
    const QString unsignedTx = CallResult(RpcRequest(QStringLiteral("createrawtransaction"), params));

    const QJsonObject signature =
        resultOf(Post(RpcRequest(QStringLiteral("signrawtransaction"), u'[' + jsonString(unsignedTx) + u']')),
                 QJsonValue::Object)
            .toObject();
    if (!signature.value(QStringLiteral("complete")).toBool())
        throw EZeError(LoadResString(rsBcSigningIncomplete));
    const QString signedTx = member(signature, QStringLiteral("hex"), QJsonValue::String).toString();
    return resultOf(Post(RpcRequest(QStringLiteral("sendrawtransaction"), u'[' + jsonString(signedTx) + u']')),
                    QJsonValue::String)
        .toString();
}

void TWalletIxaCore::GetSpecialTxes(int blocks, QStringList& result)
{
    const int count = resultOf(Post(RpcRequest(QStringLiteral("getblockcount"))), QJsonValue::Double).toInt();
    if (blocks < 0)
        return;
    for (int height = count; height >= count - blocks; --height) {
        const QString hash =
            CallResult(RpcRequest(QStringLiteral("getblockhash"), u'[' + QString::number(height) + u']'));
        QStringList block{QString(), SafeFormat(LoadResString(rsBcSpecialBlock), {height, hash})};
        const QJsonArray transactions =
            resultOf(Post(RpcRequest(QStringLiteral("getspecialtxes"), u'[' + jsonString(hash) + QStringLiteral(",-1,20,0,2]"))),
                     QJsonValue::Array)
                .toArray();
        int lastType = 0;
        for (const QJsonValue& entry : transactions) {
            const QJsonObject tx = entry.toObject();
            lastType = tx.value(QStringLiteral("type")).toInt();
            switch (lastType) {
            case 1:
                block << LoadResString(rsBcSpecialType1);
                break;
            case 2:
                block << LoadResString(rsBcSpecialType2);
                break;
            case 3:
                block << LoadResString(rsBcSpecialType3);
                break;
            case 4:
                block << LoadResString(rsBcSpecialType4);
                break;
            case 6: {
                const QJsonObject commitment =
                    tx.value(QStringLiteral("qcTx")).toObject().value(QStringLiteral("commitment")).toObject();
                block << SafeFormat(LoadResString(rsBcSpecialType6),
                                    {commitment.value(QStringLiteral("llmqType")).toInt(),
                                     commitment.value(QStringLiteral("signersCount")).toInt(),
                                     commitment.value(QStringLiteral("validMembersCount")).toInt()});
                break;
            }
            default:
                break;
            }
        }
        if (lastType == 1 || lastType == 2 || lastType == 3 || lastType == 4 || lastType == 6)
            result << block;
    }
}

QString TWalletIxaCore::IxaCoreSettingsValue(const QString& name)
{
    // The wallet program's key in the user's registry file, opened read-only.
    TZeRegistry registry(HKEY_CURRENT_USER, false);
    if (!registry.OpenKeyReadOnly(QString::fromLatin1(kIxaCoreSettingsKey)))
        return {};
    return registry.ReadString(name, QString());
}

bool TWalletIxaCore::IxaCoreRunning()
{
    return IsProgramRunning(IxaCoreExeName());
}

bool TWalletIxaCore::StartIxaCore(bool waitForRPC)
{
    const QString program = IxaCoreExeName();
    if (program.isEmpty() || !QFileInfo::exists(program))
        return false;
    if (IsProgramRunning(program))
        return true;

    const std::unique_ptr<IProgressWindow> progress = CreateProgressWindow(
        SafeFormat(LoadResString(rsBcWaitFor), {kIxaCoreName}), QString(), kProgressMaximum, true, waitForRPC);
    progress->SetCancelEnabled(false);
    progress->SetLabelBottomMinimize(program);
    StartProgram(program, QString(), SW_SHOWNORMAL, false);
    if (!waitForRPC)
        return true;

    progress->Step();
    QElapsedTimer started;
    started.start();
    while (!IsProgramRunning(program) && started.elapsed() < startWaitMs.load())
        waitProcessingEvents(50);
    progress->Step();
    if (!IsProgramRunning(program))
        return false;

    progress->SetCancelEnabled(true);
    for (int attempt = 1; attempt <= kRpcAttempts; ++attempt) {
        progress->SetLabelBottom(SafeFormat(LoadResString(rsBcRpcAttempt), {attempt}));
        waitProcessingEvents(rpcWaitMs.load());
        if (progress->CheckUserCancel())
            return false;
        try {
            Post(RpcRequest(QStringLiteral("getblockcount"), QStringLiteral("[]")));
            return true;
        } catch (const EZeError&) {
            progress->Step();
        }
    }
    return false;
}

bool TWalletIxaCore::UnlockIxaCore()
{
    const auto usable = [](const QString& state) { return state == u"unencrypted" || state == u"unlocked"; };
    if (usable(CallResult(RpcRequest(QStringLiteral("getencryptionstatus"), QStringLiteral("[]")))))
        return true;

    const QString caption = LoadResString(rsBcUnlockCaption);
    const QString passphrase = InputPassword(caption, LoadResString(rsBcUnlockPassphrase));
    if (passphrase.isEmpty())
        throw EUserCancel();
    QString minutesText = QStringLiteral("1");
    if (!InputQuery(caption, LoadResString(rsBcUnlockMinutes), minutesText))
        throw EUserCancel();
    bool isNumber = false;
    double minutes = QLocale().toDouble(minutesText.trimmed(), &isNumber);
    if (!isNumber)
        minutes = 1;
    const qint64 seconds = std::llround(minutes * 60);
    const QString params = u'[' + jsonString(passphrase) + u',' + QString::number(seconds) + u']';
    return usable(CallResult(RpcRequest(QStringLiteral("walletpassphrase"), params)));
}

QString TWalletConfiguration::DataDir()
{
    return TWalletIxaCore::IxaCoreDataPath();
}

QString TWalletConfiguration::ConfFileName()
{
    const QString folder = DataDir();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("ixa.conf"));
}

void TWalletConfiguration::LoadConf()
{
    rpcuser.clear();
    rpcpassword.clear();
    rpcallowip = QStringLiteral("127.0.0.1");
    const QString fileName = ConfFileName();
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    const QStringList lines = readConfLines(fileName, nullptr, nullptr);
    rpcuser = confValue(lines, QStringLiteral("rpcuser"));
    rpcpassword = confValue(lines, QStringLiteral("rpcpassword"));
    rpcallowip = confValue(lines, QStringLiteral("rpcallowip"));
}

void TWalletConfiguration::SaveConf() const
{
    const QString fileName = ConfFileName();
    if (fileName.isEmpty())
        return;
    const QFileInfo info(fileName);
    const bool exists = info.exists();
    if (!exists && !QFileInfo(info.absolutePath()).isDir())
        return;

    QStringList lines;
    QString lineEnd = QStringLiteral("\n");
    // A new file is UTF-8, which the wallet program reads.
    TTextEncoding encoding = TTextEncoding::Utf8NoMark;
    if (exists) {
        const QString backup = fileName + QStringLiteral("-zesik");
        if (!QFileInfo::exists(backup) && !QFile::copy(fileName, backup))
            raiseFileError(sFileNotWritable, backup);
        lines = readConfLines(fileName, &lineEnd, &encoding);
    }
    setConfLine(lines, QStringLiteral("rpcuser"), rpcuser);
    setConfLine(lines, QStringLiteral("rpcpassword"), rpcpassword);
    setConfLine(lines, QStringLiteral("rpcallowip"), rpcallowip);
    setConfLine(lines, QStringLiteral("server"), QStringLiteral("1"));

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        raiseFileError(sFileNotWritable, fileName);
    const QString text = lines.join(lineEnd) + lineEnd;
    // A value Windows-1252 cannot hold turns the file to UTF-8 rather than losing it.
    if (encoding == TTextEncoding::Ansi && DecodeText(EncodeText(text, encoding), encoding) != text)
        encoding = TTextEncoding::Utf8NoMark;
    file.write(ByteOrderMark(encoding) + EncodeText(text, encoding));
    // The file holds the RPC password: a new one is for its owner only.
    if (!exists && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        raiseFileError(sFileNotWritable, fileName);
    if (!file.commit())
        raiseFileError(sFileNotWritable, fileName);
}

}  // namespace zv
