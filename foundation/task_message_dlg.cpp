#include "foundation/task_message_dlg.h"

#include <array>
#include <mutex>

#include <QStringList>

#include "foundation/addresses.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ze_registry.h"

namespace zv {

namespace {

struct ButtonInfo {
    TMsgDlgBtn kind;
    const ResText* caption;
};

// In enumeration order: the order in which a dialog shows its buttons.
constexpr std::array<ButtonInfo, 12> kButtons{{
    {TMsgDlgBtn::mbYes, &rsMsgDlgYes},
    {TMsgDlgBtn::mbNo, &rsMsgDlgNo},
    {TMsgDlgBtn::mbOK, &rsMsgDlgOK},
    {TMsgDlgBtn::mbCancel, &rsMsgDlgCancel},
    {TMsgDlgBtn::mbAbort, &rsMsgDlgAbort},
    {TMsgDlgBtn::mbRetry, &rsMsgDlgRetry},
    {TMsgDlgBtn::mbIgnore, &rsMsgDlgIgnore},
    {TMsgDlgBtn::mbAll, &rsMsgDlgAll},
    {TMsgDlgBtn::mbNoToAll, &rsMsgDlgNoToAll},
    {TMsgDlgBtn::mbYesToAll, &rsMsgDlgYesToAll},
    {TMsgDlgBtn::mbHelp, &rsMsgDlgHelp},
    {TMsgDlgBtn::mbClose, &rsMsgDlgClose},
}};

// Topic shown for a "helpcontext:" link whose number cannot be read.
constexpr int kFallbackHelpTopic = 10;

QString unescapeAmpersands(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("&"));
    return text;
}

bool hasLink(const QString& text)
{
    return text.contains(QLatin1String("<a href"), Qt::CaseInsensitive);
}

QString escapedPlain(const QString& text)
{
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(u'\r', u'\n');
    return normalised.toHtmlEscaped().replace(QLatin1String("\n"), QLatin1String("<br>"));
}

// The target of an opening tag "<a ...>" (its href attribute, quoted or not); empty when the
// tag holds none.
QString hrefOfTag(const QString& tag)
{
    const int at = tag.indexOf(QLatin1String("href"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    int pos = at + 4;
    while (pos < tag.size() && tag.at(pos).isSpace())
        ++pos;
    if (pos >= tag.size() || tag.at(pos) != u'=')
        return {};
    ++pos;
    while (pos < tag.size() && tag.at(pos).isSpace())
        ++pos;
    if (pos >= tag.size())
        return {};
    const QChar quote = tag.at(pos);
    if (quote == u'"' || quote == u'\'') {
        const int end = tag.indexOf(quote, pos + 1);
        return end < 0 ? tag.mid(pos + 1) : tag.mid(pos + 1, end - pos - 1);
    }
    int end = pos;
    while (end < tag.size() && !tag.at(end).isSpace() && tag.at(end) != u'>')
        ++end;
    return tag.mid(pos, end - pos);
}

// Guards the run list.
std::mutex& stateMutex()
{
    static std::mutex m;
    return m;
}

// Names of the messages switched off until the program ends, compared without case.
QStringList& hiddenMessageDlgs()
{
    static QStringList names;
    return names;
}

// The key of the stored choices and the file standing in for the registry (empty: the
// registry itself, also before there is a configuration).
QString showAgainKey()
{
    return RegistryRoot + QStringLiteral("ShowMessageDlgs");
}

QString showAgainIniFile()
{
    const TConfiguration* config = Configuration();
    return config ? config->GetRegistryIniFileName(QStringLiteral(".ini")) : QString();
}

bool persistentChoiceShows(const QString& dialogName)
{
    try {
        TZeRegistry registry(HKEY_CURRENT_USER, false, showAgainIniFile());
        if (!registry.OpenKeyReadOnly(showAgainKey()))
            return true;
        return registry.ReadBool(dialogName, true);
    } catch (...) {
        return true;
    }
}

void storePersistentChoice(const QString& dialogName)
{
    TZeRegistry registry(HKEY_CURRENT_USER, true, showAgainIniFile());
    if (!registry.OpenKey(showAgainKey(), true))
        return;
    registry.WriteBool(dialogName, false);
    registry.CloseKey();
}

}  // namespace

QString MsgDlgButtonCaption(TMsgDlgBtn button)
{
    for (const ButtonInfo& info : kButtons) {
        if (info.kind == button)
            return LoadResString(*info.caption);
    }
    return {};
}

QString MsgDlgTypeCaption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
    case TMsgDlgType::mtCustom:
        return LoadResString(rsMsgDlgWarning);
    case TMsgDlgType::mtError:
        return LoadResString(rsMsgDlgError);
    case TMsgDlgType::mtInformation:
        return LoadResString(rsMsgDlgInformation);
    case TMsgDlgType::mtConfirmation:
        return LoadResString(rsMsgDlgConfirm);
    }
    return {};
}

bool AllowsDialogCancellation(TMsgDlgButtons buttons)
{
    return buttons.contains(TMsgDlgBtn::mbCancel) || buttons == TMsgDlgButtons{TMsgDlgBtn::mbOK} ||
           buttons == TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp};
}

TaskDlgLayout BuildTaskDlgLayout(const TaskDialogRequest& request, bool hasOwner)
{
    TaskDlgLayout layout;
    TMsgDlgButtons buttons = request.buttons;
    if (!hasOwner)
        buttons.remove(TMsgDlgBtn::mbHelp);

    layout.windowCaption = MsgDlgTypeCaption(request.type);
    switch (request.type) {
    case TMsgDlgType::mtWarning:
        layout.icon = TTaskDlgIcon::Warning;
        break;
    case TMsgDlgType::mtError:
        layout.icon = TTaskDlgIcon::Error;
        break;
    case TMsgDlgType::mtInformation:
        layout.icon = TTaskDlgIcon::Information;
        break;
    case TMsgDlgType::mtConfirmation:
        layout.icon = TTaskDlgIcon::Question;
        break;
    case TMsgDlgType::mtCustom:
        layout.icon = TTaskDlgIcon::Shield;
        break;
    }

    layout.title = unescapeAmpersands(request.title);
    layout.text = unescapeAmpersands(request.text);
    layout.expandedText = unescapeAmpersands(request.expandedText);
    layout.footerText = unescapeAmpersands(request.footerText);
    layout.expandButtonCaption =
        request.expandButtonCaption.isEmpty() ? LoadResString(rsMsgDlgExpand) : request.expandButtonCaption;
    layout.verificationText = request.verificationText;
    layout.helpContext = request.helpContext;

    int k = 0;
    for (TMsgDlgBtn kind : buttons) {
        TaskDlgButton button;
        button.kind = kind;
        button.caption = k < request.customCaptions.size() ? request.customCaptions.at(k) : MsgDlgButtonCaption(kind);
        button.modalResult = ModalResultOf(kind);
        button.isDefault = kind == request.defaultButton;
        layout.buttons.push_back(button);
        ++k;
    }

    layout.hyperlinks = hasLink(request.text) || hasLink(request.expandedText) || hasLink(request.footerText);
    layout.allowCancel = AllowsDialogCancellation(buttons);
    return layout;
}

QString MessageTextToHtml(const QString& text, bool hyperlinks)
{
    if (!hyperlinks)
        return escapedPlain(text);
    QString html;
    int pos = 0;
    while (pos < text.size()) {
        const int open = text.indexOf(QLatin1String("<a href"), pos, Qt::CaseInsensitive);
        const int tagEnd = open < 0 ? -1 : text.indexOf(u'>', open);
        if (open < 0 || tagEnd < 0) {
            html += escapedPlain(text.mid(pos));
            break;
        }
        html += escapedPlain(text.mid(pos, open - pos));
        const QString target = hrefOfTag(text.mid(open + 2, tagEnd - open - 2));
        const int close = text.indexOf(QLatin1String("</a>"), tagEnd + 1, Qt::CaseInsensitive);
        const int labelEnd = close < 0 ? text.size() : close;
        html += QStringLiteral("<a href=\"") + target.toHtmlEscaped() + QStringLiteral("\">") +
                escapedPlain(text.mid(tagEnd + 1, labelEnd - tagEnd - 1)) + QStringLiteral("</a>");
        pos = close < 0 ? text.size() : close + 4;
    }
    return html;
}

void RemoveLinkTags(QString& text)
{
    for (;;) {
        const int open = text.indexOf(QLatin1String("<a href"), 0, Qt::CaseInsensitive);
        if (open < 0)
            return;
        const int tagEnd = text.indexOf(u'>', open);
        if (tagEnd < 0) {
            text.truncate(open);
            return;
        }
        text.remove(open, tagEnd - open + 1);
        const int close = text.indexOf(QLatin1String("</a>"), 0, Qt::CaseInsensitive);
        if (close >= 0)
            text.remove(close, 4);
    }
}

void ShowHelpContext(int helpContext)
{
    OpenAddress(QStringLiteral("helpcontext:") + QString::number(helpContext));
}

void ActivateDialogLink(const QString& target)
{
    static const QLatin1String helpPrefix("helpcontext:");
    if (target.startsWith(helpPrefix)) {
        bool ok = false;
        const int topic = target.mid(helpPrefix.size()).toInt(&ok);
        ShowHelpContext(ok ? topic : kFallbackHelpTopic);
        return;
    }
    OpenAddress(target);
}

// ---------------------------------------------------------------- messages the user can switch off

TMsgDlgBtn DefaultButtonOfResult(int modalResult)
{
    for (const ButtonInfo& info : kButtons) {
        if (info.kind != TMsgDlgBtn::mbHelp && ModalResultOf(info.kind) == modalResult)
            return info.kind;
    }
    return TMsgDlgBtn::mbOK;
}

bool ShouldShowMessageDlg(const QString& dialogName, bool persistent)
{
    if (persistent)
        return persistentChoiceShows(dialogName);
    std::lock_guard lock(stateMutex());
    return !hiddenMessageDlgs().contains(dialogName, Qt::CaseInsensitive);
}

int MessageDlgShowAgain(QWidget* owner, const QString& dialogName, const QString& title, const QString& text,
                        const QString& expandedText, TMsgDlgType type, TMsgDlgButtons buttons, int defaultResult,
                        int helpContext, bool persistent)
{
    if (!ShouldShowMessageDlg(dialogName, persistent))
        return defaultResult;

    TaskDialogRequest request;
    request.owner = owner;
    request.title = title;
    request.text = text;
    request.expandedText = expandedText;
    request.type = type;
    request.buttons = buttons;
    request.defaultButton = DefaultButtonOfResult(defaultResult);
    request.helpContext = helpContext;
    request.dialogName = dialogName;
    request.persistent = persistent;
    request.verificationText = LoadResString(persistent ? rsShowAgainPersistent : rsShowAgainUntilRestart);
    const TaskDialogAnswer answer = ShowTaskDialog(request);

    if (answer.verificationChecked) {
        if (persistent) {
            storePersistentChoice(dialogName);
        } else {
            std::lock_guard lock(stateMutex());
            hiddenMessageDlgs() << dialogName;
        }
    }
    return answer.modalResult;
}

}  // namespace zv
