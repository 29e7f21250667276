#include "mainwindow/commands/doc_open.h"

#include "database/application/appl_database.h"
#include "database/dataaccess/fd_connection.h"
#include "database/letter_codes.h"
#include "forms/ze_application.h"
#include "foundation/confirmations.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

struct LockName {
    TCommandName cmd;
    const char* action;
};

constexpr LockName kLockNames[] = {
    {cmdtOpen, "ActDocOpen"},
    {cmdtPrint, "ActDocPrint"},
    {cmdtPreview, "ActDocPreview"},
    {cmdtOther, "MDocOtherCmds"},
};

// The first value of `column` of the row of `table` whose key matches, or null.
QVariant valueOf(TFDConnection& connection, const QString& table, const QString& keyColumn, const QVariant& key)
{
    return connection.ExecSQLScalar(
        QStringLiteral("SELECT filename FROM %1 WHERE %2=:parDocument").arg(table, keyColumn), {key});
}

}  // namespace

QString DocCommandLockName(TCommandName cmd)
{
    for (const LockName& l : kLockNames)
        if (l.cmd == cmd)
            return QString::fromLatin1(l.action);
    return {};
}

bool ConfirmDocumentLocked(int selectedCount)
{
    QString title = LoadResString(rsDocLockedTitle);
    title[0] = title[0].toUpper();
    const TConfiguration* config = Configuration();
    const QString url = config ? config->MakerCheckOutSupportUrl : QString();
    const QString linkText = LoadResString(rsDocLockedSupportLink);
    const QString link = url.isEmpty() ? linkText
                                       : QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), linkText);
    const TMsgDlgButtons buttons = selectedCount < 2 ? TMsgDlgButtons{TMsgDlgBtn::mbOK}
                                                     : TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel};
    const int result = MessageDlgFull(nullptr, title, LoadResString(rsDocLockedText),
                                      LoadResString(rsDocLockedSeeAlso) + QLatin1Char(' ') + link, ErrorFooterText(),
                                      TMsgDlgType::mtWarning, buttons, TMsgDlgBtn::mbOK, 0);
    return result != mrCancel;
}

std::vector<std::unique_ptr<TZeCommand>> OwnCommandsOfCurrentType(TApplDatabase& applDB)
{
    std::vector<std::unique_ptr<TZeCommand>> commands;
    TDataSet& table = applDB.TableCmd();
    if (!table.Active())
        return commands;
    const int recNo = table.RecNo();
    for (table.First(); !table.Eof(); table.Next()) {
        const QString name = table.FieldByName(QStringLiteral("cmdname")).AsString();
        if (table.FieldByName(QStringLiteral("visible")).AsBoolean() && !IsStandardCmdName(name))
            commands.push_back(
                std::make_unique<TZeCommand>(name, table.FieldByName(QStringLiteral("cmdcaption")).AsString()));
    }
    if (recNo > 0)
        table.SetRecNo(recNo);
    return commands;
}

TMacroOpenDocumentArgs ReadMacroOpenDocumentArgs(const QStringList& apiCmds, int currentDocID,
                                                 const QString& openArchiveName)
{
    TMacroOpenDocumentArgs args;
    if (apiCmds.size() > 3)
        args.Mode = StrToInt(apiCmds.at(3));
    args.Document = apiCmds.size() > 2 ? apiCmds.at(2) : QString::number(currentDocID);
    args.ArchiveName = apiCmds.size() > 1 ? apiCmds.at(1) : openArchiveName;
    return args;
}

bool IsPlainArchiveFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

QString LookUpDocumentFileName(TFDConnection& connection, const QString& document)
{
    QString keyColumn;
    QVariant key;
    if (document.startsWith(QLatin1Char('{'))) {
        keyColumn = QStringLiteral("docguid");
        key = document;
    } else {
        bool isNumber = false;
        const int docID = document.toInt(&isNumber);
        if (!isNumber)
            return {};
        keyColumn = QStringLiteral("docid");
        key = docID;
    }
    for (const char* table : {"document", "docarch"}) {
        const QVariant value = valueOf(connection, QLatin1String(table), keyColumn, key);
        if (!value.isNull())
            return value.toString();
    }
    return {};
}

}  // namespace zv
