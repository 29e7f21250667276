#include "options/protected_commands_rules.h"

#include <QSet>

#include "database/secure_setting_text.h"
#include "forms/ze_action.h"
#include "foundation/res_text.h"

namespace zv {

namespace {

ZV_RESTEXT(rsOptCategoryOther, "andere");
ZV_RESTEXT(rsOptCmdInfoMenu, "Menü");
ZV_RESTEXT(rsOptCmdInfoCaption, "Bezeichnung");
ZV_RESTEXT(rsOptCmdInfoHint, "Hinweis");
ZV_RESTEXT(rsOptCmdInfoVisibility, "Sichtbarkeit");

QString withoutAmpersands(QString text)
{
    return text.remove(QLatin1Char('&'));
}

}  // namespace

QList<TProtectedCommandRow> ProtectedCommandRows(const QList<TOptionsBarItem>& items, const QStringList& categories,
                                                 const QStringList& protectedActions)
{
    QList<TProtectedCommandRow> rows;
    QSet<QString> taken;
    for (const TOptionsBarItem& item : items) {
        if (!item.action)
            continue;
        const QString name = item.action->objectName();
        if (taken.contains(name))
            continue;
        taken.insert(name);
        TProtectedCommandRow row;
        const bool validCategory = item.categoryIndex >= 0 && item.categoryIndex <= 255 &&
                                   item.categoryIndex < categories.size();
        row.category = validCategory ? categories.at(item.categoryIndex) : LoadResString(rsOptCategoryOther);
        row.caption = withoutAmpersands(item.caption);
        row.action = item.action;
        QString token;
        for (const QString& line : protectedActions) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq >= 0 && line.left(eq) == name) {
                token = line.mid(eq + 1);
                break;
            }
        }
        row.visibility = SecureSettingToText(token);
        rows << row;
    }
    return rows;
}

QStringList ProtectedActionLines(const QList<std::pair<QString, QString>>& rows)
{
    QStringList lines;
    for (const auto& [name, visibility] : rows) {
        if (name.isEmpty())
            continue;
        // Like setting a value by name: a later row replaces an earlier one, empty removes it.
        const QString prefix = name + QLatin1Char('=');
        lines.removeIf([&](const QString& line) { return line.startsWith(prefix); });
        const QString token = TextToSecureSetting(visibility);
        if (!token.trimmed().isEmpty())
            lines << prefix + token;
    }
    return lines;
}

TAdminLockout CheckAdminLockoutRule(const QString& commandName, const QString& visibility,
                                    const std::function<bool(const QString& token)>& allowsUser)
{
    const QString admin = LoadResString(rsSecureForZeAdmin);
    if (commandName == QLatin1String("ActAdminLogin") && visibility == admin)
        return TAdminLockout::LoginAdminOnly;
    if (commandName == QLatin1String("ActAdminPreferences") && visibility != admin &&
        visibility != LoadResString(rsSecureForEveryone) && !allowsUser(TextToSecureSetting(visibility)))
        return TAdminLockout::PreferencesLocked;
    return TAdminLockout::None;
}

QString SecureSettingClipboardText(const QString& visibility)
{
    return QLatin1String(kSecureSettingClipboardMarker) + visibility;
}

bool IsSecureSettingClipboardText(const QString& text)
{
    return text.startsWith(QLatin1String(kSecureSettingClipboardMarker));
}

QString SecureSettingFromClipboardText(const QString& text)
{
    return text.mid(qsizetype(sizeof(kSecureSettingClipboardMarker) - 1));
}

QString ProtectedCommandInfoText(const QString& category, const QString& caption, const QString& hint,
                                 const QString& visibility)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    const QString longHint = bar < 0 ? hint : hint.mid(bar + 1);
    const QString head = LoadResString(rsOptCmdInfoMenu) + QStringLiteral(": ") + category + QLatin1Char('\n') +
                         LoadResString(rsOptCmdInfoCaption) + QStringLiteral(": ") + caption + QLatin1Char('\n') +
                         LoadResString(rsOptCmdInfoHint) + QStringLiteral(": ") + longHint;
    return withoutAmpersands(head) + QLatin1Char('\n') + LoadResString(rsOptCmdInfoVisibility) + QStringLiteral(": ") +
           visibility;
}

}  // namespace zv
