/*
 * Keeps the bar layout of a window in an INI file between runs. Loading picks a file, asks a form
 * script for consent, checks and migrates the content, hands it to the bar manager and then calls
 * a second script. Saving rewrites the file with the language and version that the next load
 * tests, unless a failed read has set the flag against it. The hint switches are shared by the
 * whole program and reach each manager through ApplyBarManagerSettings, which also applies the
 * language texts. The skin functions merely translate names.
 */
#include "foundation/ui/menu_layout.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QRegularExpression>
#include <QVariant>
#include <QWidget>

#include "foundation/ui/bar_manager.h"
#include "foundation/form_environment.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/version.h"

namespace zv {

bool MenuSettingsLoadFailed = false;
QString MenuSettingsFileName;

namespace {

const QString kOwnSection = QStringLiteral("Zevara Ixa");
const QString kMainForm = QStringLiteral("FormZeMain");
const QString kMainLayoutFile = QStringLiteral("FormZeMain.dxb");
const QString kAuditLayoutFile = QStringLiteral("AuditMenu.dxb");
const QString kTodoTab = QStringLiteral("FormZeMain.BarManager.FormZeMain_Ribbon.Tab8");

// Bars of the main window whose design changed with major version 21.
constexpr int kBarsChangedIn21[] = {1, 11};

ZV_RESTEXT(rsLayoutVersionInvalid, "Die Version \"%s\" ist keine Zahl.");

bool g_showHint = true;
bool g_shortCutsInHint = false;

struct SkinName {
    const char* skin;
    const char* display;
};

// Skin names are compared as Latin-1 and display names as UTF-8. Both columns must stay free of
// duplicates, because each lookup returns the first match. A skin that is not listed passes
// through both lookups unchanged.
constexpr SkinName kSkinNames[] = {
    {"Native", "Windows-Standard"},
    {"Basic", "Basic"},
    {"Metropolis", "Metropolis"},
    {"WXI", "Windows 11"},
    {"Office2016Colorful", "Office 2016 Farbig"},
    {"Office2019Black", "Office 2019 Schwarz"},
    {"Office2019Colorful", "Office 2019 Farbig"},
    {"Office2019White", "Office 2019 Weiß"},
    {"TheBezier|Default", "Vektor-Stil Standard"},
    {"TheBezier|Blackberry Shake", "Vektor-Stil Blaubeere"},
    {"TheBezier|Date Fruit", "Vektor-Stil Fruit"},
    {"TheBezier|Dragonfly", "Vektor-Stil Dragonfly"},
    {"TheBezier|Gloom Gloom", "Vektor-Stil Gloom"},
    {"TheBezier|Leaf Rustle", "Vektor-Stil Laub"},
    {"TheBezier|Neon Lollipop", "Vektor-Stil Neon"},
    {"TheBezier|Norwegian Wood", "Vektor-Stil Norwegen"},
    {"GlassOceans", "Glass Oceans"},
    {"McSkin", "Mc Style"},
    {"TheAsphaltWorld", "Asphalt"},
    {"DevExpressStyle", "Express"},
    {"VisualStudio2013Blue", "Visual Studio Blau"},
    {"VisualStudio2013Light", "Visual Studio Hell"},
    {"Whiteprint", "Lichtpause"},
};

bool germanTexts()
{
    return ProgramLanguageFromCode(LoadResString(rsLanguageExt)) == langDEU;
}

QString currentLanguageCode()
{
    return LoadResString(rsLanguageExt);
}

// The argument order is part of the contract with the form scripts: form, manager, file name. Both
// load events pass the same three.
QVariantList eventArgs(TBarManager& manager, const QString& fileName)
{
    return {QVariant::fromValue<QObject*>(manager.Form()), QVariant::fromValue<QObject*>(&manager), fileName};
}

// Appends the three groups that the task tab gained with version 23.
void appendTodoGroups(TCustomIniFile& ini)
{
    struct Group {
        const char* caption;
        const char* toolBar;
    };
    constexpr Group groups[] = {
        {"Navigieren", "ToolbarTodoNavigation"},
        {"Anordnen", "ToolbarTodoArrange"},
        {"Ansicht", "ToolbarTodoView"},
    };
    // The sections are added as raw lines and the whole text is then put back, so they end up last
    // in the file.
    QStringList lines = ini.GetStrings();
    // The existing groups are numbered 0 to 2, so the new sections become Group3, Group4 and
    // Group5. Together they match the GroupCount of 6 that the caller writes.
    int number = 3;
    for (const Group& g : groups) {
        lines << QString() << QStringLiteral("[%1.Group%2]").arg(kTodoTab).arg(number++)
              << QStringLiteral("Caption=") + QString::fromUtf8(g.caption)
              << QStringLiteral("ToolBar=") + QString::fromUtf8(g.toolBar) << QStringLiteral("ToolBarVisible=1");
    }
    ini.SetStrings(lines);
}

// Removes the captions of a layout written in another language, so the current texts show.
// Tabs and bars that the user made keep theirs: their names are no texts of the program.
void stripForeignCaptions(TCustomIniFile& ini)
{
    // A digit must follow the prefix: "RibbonTab3" counts as made by the user and keeps its
    // caption, while "RibbonTabTodo" does not match and loses it.
    static const QRegularExpression userTab(QStringLiteral("^RibbonTab[0-9].*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userBar(QStringLiteral("^BarManagerBar[0-9].*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const QString& section : ini.ReadSections()) {
        // Captions in item link sections are kept whatever the language.
        if (section.contains(QLatin1String(".ItemLink"), Qt::CaseInsensitive)
            || !ini.ValueExists(section, QStringLiteral("Caption")))
            continue;
        if (userTab.match(ini.ReadString(section, QStringLiteral("Name"), {})).hasMatch()
            || userBar.match(ini.ReadString(section, QStringLiteral("ToolBar"), {})).hasMatch())
            continue;
        ini.DeleteKey(section, QStringLiteral("Caption"));
    }
}

// Moves a file aside, replacing an earlier one of the same name.
void moveAside(const QString& fileName, const QString& target)
{
    // QFile::rename does not overwrite an existing file, so without this removal a second file
    // could not be moved to the same name.
    QFile::remove(target);
    QFile::rename(fileName, target);
}

QString defaultLayoutFile(TBarManager& manager, const TFormEnvironment& env)
{
    if (env.auditorMode && GetMenuSettingsBaseName(manager) == kMainForm)
        return env.programFolder + kAuditLayoutFile;
    return GetMenuSettingsFileName(manager);
}

}  // namespace

QString GetMenuSettingsBaseName(const TBarManager& manager)
{
    return TBarManager::FormName(manager.Form());
}

QString GetMenuSettingsFileName(const TBarManager& manager)
{
    const auto env = CurrentFormEnvironment();
    if (!env)
        return {};
    // The parts are joined without a separator, so the settings path must already end with one.
    return env->userSettingsPath + GetMenuSettingsBaseName(manager) + QStringLiteral(".dxb");
}

int PrepareMenuSettingsFile(TCustomIniFile& ini, const QString& baseName, bool& refused)
{
    // Stays -1 for a version without a dot, which makes the file count as older than every
    // migration step. "22.4" gives 22, "23" gives -1, and "x.4" raises the error below.
    int major = -1;
    refused = !ini.SectionExists(kOwnSection);
    if (refused)
        return major;
    const QString version = ini.ReadString(kOwnSection, QStringLiteral("Version"), {});
    if (version.contains(QLatin1Char('.'))) {
        bool ok = false;
        major = version.section(QLatin1Char('.'), 0, 0).toInt(&ok);
        if (!ok)
            throw EZeError(SafeFormat(LoadResString(rsLayoutVersionInvalid), {version}));
    }
    // The new groups are added only if the task tab still has exactly its old shape: a count of 3,
    // with Group2 present and Group3 absent. With any other shape the numbering would not fit, so
    // the file is refused. The audit layout has another file name and skips this step.
    if (major < 23 && baseName == kMainLayoutFile) {
        const int groupCount = ini.ReadInteger(kTodoTab, QStringLiteral("GroupCount"), -1);
        if (groupCount != 3 || !ini.SectionExists(kTodoTab + QStringLiteral(".Group2"))
            || ini.SectionExists(kTodoTab + QStringLiteral(".Group3"))) {
            refused = true;
            return major;
        }
        ini.WriteInteger(kTodoTab, QStringLiteral("GroupCount"), 6);
        appendTodoGroups(ini);
        ini.UpdateFile();
    }
    // A file without a Language entry differs from the current code as well, so its captions are
    // removed too.
    if (ini.ReadString(kOwnSection, QStringLiteral("Language"), {}) != currentLanguageCode()) {
        stripForeignCaptions(ini);
        ini.UpdateFile();
    }
    return major;
}

bool LoadMenuSettings(TBarManager& manager, const QString& fileName)
{
    const auto env = CurrentFormEnvironment();
    if (!env) {
        QApplication::beep();
        return false;
    }
    const QString file = fileName.isEmpty() ? defaultLayoutFile(manager, *env) : fileName;
    const bool hasForm = manager.Form() != nullptr;
    // The script may veto the load. It is asked before the file is looked for, and after a veto
    // neither the file name is recorded nor the second event called.
    if (hasForm && !CallFormEventScript(*env, QStringLiteral("OnLoadMenuSettings"), eventArgs(manager, file)))
        return false;

    if (QFileInfo::exists(file)) {
        try {
            TMemIniFile ini(file);
            bool refused = false;
            // May already rewrite the file on disk while migrating it, before the manager sees the
            // layout.
            const int major = PrepareMenuSettingsFile(ini, QFileInfo(file).fileName(), refused);
            if (refused) {
                const QFileInfo info(file);
                moveAside(file, info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_DE-SIK.dxb"));
            } else if (major <= kVersionMajor) {
                // A file without a usable version arrives here with -1 and is loaded like an old
                // one.
                manager.LoadLayout(ini, true);
                // For a main window file of version 20 the layout is loaded first, then bars 1 and
                // 11 go back to their design, since loading would otherwise bring their old
                // content back. Saving without the modified test puts the result and the program's
                // version into the file at once.
                if (major < 21 && QFileInfo(file).fileName() == kMainLayoutFile) {
                    for (int bar : kBarsChangedIn21)
                        manager.ResetBar(bar);
                    SaveMenuSettings(manager, false, file);
                }
            }
        } catch (const EZeError& e) {
            if (QFileInfo::exists(file))
                moveAside(file, file + QStringLiteral("-invalid"));
            // Set before the message is shown, so that a save triggered while the message is open
            // already writes nothing.
            MenuSettingsLoadFailed = true;
            ShowErrorMessage(SafeFormat(LoadResString(rsFileReadError), {file}) + QLatin1Char(' ')
                             + LoadResString(rsRestartProgram) + QLatin1Char('\n') + e.message());
        }
    }
    // Reached also when the file is absent, was refused or could not be read, so the name recorded
    // is that of the file last tried. The second script event runs in these cases too.
    if (GetMenuSettingsBaseName(manager) == kMainForm)
        MenuSettingsFileName = file;
    if (hasForm)
        CallFormEventScript(*env, QStringLiteral("AfterLoadMenuSettings"), eventArgs(manager, file));
    return false;
}

QString SaveMenuSettings(TBarManager& manager, bool onlyIfModified, const QString& fileName)
{
    if (!CurrentFormEnvironment())
        return {};
    const QString file = fileName.isEmpty() ? GetMenuSettingsFileName(manager) : fileName;
    if ((onlyIfModified && !manager.Modified()) || MenuSettingsLoadFailed)
        return file;
    // A missing folder is not created; the empty result tells the caller that nothing was stored.
    if (!QFileInfo(QFileInfo(file).absolutePath()).isDir())
        return {};
    // The whole file is written anew in one piece: layout and the program's own section.
    try {
        TMemIniFile ini(file);
        // Emptying the object first drops what the old file held. Sections of bars that no longer
        // exist would otherwise survive each save.
        ini.SetStrings({});
        manager.SaveLayout(ini);
        // PrepareMenuSettingsFile depends on this section: a file without it is refused at the
        // next load, and its two values decide about caption removal and migration.
        ini.WriteString(kOwnSection, QStringLiteral("Language"), currentLanguageCode());
        ini.WriteString(kOwnSection, QStringLiteral("Version"), ProgramVersionText());
        ini.UpdateFile();
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
        return {};
    }
    return file;
}

void ResetAllBars(TBarManager& manager, bool fullReset)
{
    manager.ResetAllBars(fullReset);
}

void ApplyBarManagerSettings(TBarManager& manager)
{
    const auto env = CurrentFormEnvironment();
    if (env && !env->languageIniFile.isEmpty() && QFileInfo::exists(env->languageIniFile))
        LoadBarItemsFromLanguageIni(manager, env->languageIniFile);
    // The switches come from the program-wide values, not from the manager, so a manager's own
    // setting must first be taken over with ApplyBarManagerHintSettings or it is replaced here.
    manager.SetHintSettings(g_showHint, g_shortCutsInHint);
    // Without a configuration customising is allowed.
    manager.SetAllowCustomizing(env ? env->menuCustomizing : true);
}

void LoadBarItemsFromLanguageIni(TBarManager& manager, const QString& fileName)
{
    TMemIniFile ini(fileName);
    // Gives, for example, "FormZeMain.BarManager." for the main window, to which the item's name
    // is added. Renaming a form, manager or item therefore cuts it off from its texts.
    const QString prefix = GetMenuSettingsBaseName(manager) + QLatin1Char('.') + manager.objectName() + QLatin1Char('.');
    for (QAction* item : manager.Items()) {
        const QString section = prefix + TBarManager::ItemName(item);
        if (!ini.SectionExists(section))
            continue;
        // The current value serves as the default, so a section may override just some of the
        // properties.
        item->setText(ini.ReadString(section, QStringLiteral("Caption"), item->text()));
        manager.SetItemHint(item, ini.ReadString(section, QStringLiteral("Hint"), TBarManager::ItemHint(item)));
        const QString glyph = ini.ReadString(section, QStringLiteral("Glyph"), {});
        if (!glyph.isEmpty() && QFileInfo::exists(glyph))
            item->setIcon(QIcon(glyph));
        const QString shortCut = ini.ReadString(section, QStringLiteral("ShortCut"), {});
        if (!shortCut.isEmpty()) {
            // Native text means that the file must use the key names of the platform and the
            // active translation, not the portable ones.
            item->setShortcut(QKeySequence::fromString(shortCut, QKeySequence::NativeText));
            manager.SetItemHint(item, TBarManager::ItemHint(item));
        }
    }
}

void SetBarItemDescriptionsFromHints(TBarManager& manager)
{
    // Put back after the loop, so that whatever the new tips do to the flag, a save with
    // onlyIfModified does not write a layout because of them.
    const bool modified = manager.Modified();
    const bool german = germanTexts();
    for (QAction* item : manager.Items()) {
        if (german && !item->statusTip().isEmpty())
            continue;
        item->setStatusTip(GetLongHint(TBarManager::ItemHint(item)));
    }
    manager.SetModified(modified);
}

void ApplyBarManagerHintSettings(const TBarManager& manager)
{
    SetApplicationHintSettings(manager.ShowHint(), manager.ShowShortCutsInHint());
}

void SetApplicationHintSettings(bool showHint, bool shortCutsInHint)
{
    // Both values must be stored before the loop, because ApplyBarManagerSettings reads them from
    // here. Each manager also gets its language texts applied again.
    g_showHint = showHint;
    g_shortCutsInHint = shortCutsInHint;
    for (TBarManager* manager : TBarManager::AllManagers())
        ApplyBarManagerSettings(*manager);
}

bool ApplicationShowHint()
{
    return g_showHint;
}

bool ApplicationShortCutsInHint()
{
    return g_shortCutsInHint;
}

QString SkinDisplayName(const QString& skinName)
{
    if (!germanTexts())
        return skinName;
    // The comparison is exact, including case: "WXI" gives "Windows 11", but "wxi" comes back as
    // it is.
    for (const SkinName& s : kSkinNames)
        if (skinName == QLatin1String(s.skin))
            return QString::fromUtf8(s.display);
    return skinName;
}

QString SkinNameFromDisplayName(const QString& displayName)
{
    if (!germanTexts())
        return displayName;
    // "Vektor-Stil Laub" gives "TheBezier|Leaf Rustle", from which RibbonColorSchemeName then
    // takes "TheBezier".
    for (const SkinName& s : kSkinNames)
        if (displayName == QString::fromUtf8(s.display))
            return QString::fromLatin1(s.skin);
    return displayName;
}

QString RibbonColorSchemeName(const QString& styleName)
{
    if (styleName.isEmpty() || styleName == QLatin1String("Native"))
        return QStringLiteral("LightGray");
    // The ending is tested in any case and before the split, so a skin file whose name contains
    // "|" still selects "UserSkin".
    if (styleName.toLower().endsWith(QLatin1String(".skinres")))
        return QStringLiteral("UserSkin");
    return styleName.section(QLatin1Char('|'), 0, 0);
}

}  // namespace zv
