#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QObject;

namespace zv {

// File types as the desktop registers them: an extension's MIME type from shared-mime-info,
// its default program from mimeapps.list and the Desktop Entry files of the XDG data folders.
// The program's desktop file id plays the part of the type's ProgID. Nothing is ever written.
// Main thread only; the readers are not reentrant.

// One command of a file type (the default program's Exec line for "Open").
struct TCommandRec {
    bool CmdExists = false;
    bool DDE = false;  // always false: the desktop has no DDE
    QString Name;
    QString Caption;
    QString ApplExe;
    QString Param;
    QString DdeAppl;
    QString DdeTopic;
    QString DdeCommand;
};

// Program and parameters of a command text. A text without blank and comma is the program.
// Otherwise the comma-text items (blanks and commas separate, double quotes group) give the
// program (the first) and the parameters (the others, each after a blank). When no file of
// that program exists, a program path with blanks is recovered: up to the first ".exe", or up
// to the first blank before which the text names an existing file. The parameters are
// trimmed.
void SplitCommandLine(const QString& text, QString& program, QString& params);

// Everything about one extension.
class TRegApplicationInfo {
public:
    TRegApplicationInfo();
    ~TRegApplicationInfo();
    TRegApplicationInfo(const TRegApplicationInfo&) = delete;
    TRegApplicationInfo& operator=(const TRegApplicationInfo&) = delete;

    // Reads the extension (with dot); false for an empty extension and for one that no MIME
    // type names. Missing parts give empty texts and false flags.
    bool ReadInfo(const QString& extension);
    // Empties every value.
    void Clear();

    // No properties dialog of the desktop exists to show: always false.
    bool ExecutePropertyDialog(const QString& fileName);
    // Appends the registration data as text lines (tab-separated).
    void GetApplProperties(QStringList& applProp) const;

    bool InfoExists() const { return m_infoExists; }
    QChar ApplType() const { return m_applType; }
    QString ApplIntern() const { return m_applIntern; }
    QString ApplName() const { return m_applName; }
    QString Extension() const { return m_extension; }
    QString CLSID() const { return m_clsid; }
    QString ShellNewValue() const { return m_shellNewValue; }
    QString ShellNewData() const { return m_shellNewData; }
    QString IconFile() const { return m_iconFile; }
    QString DefaultCmd() const { return m_cmdDefault.Name; }
    const TCommandRec& CmdDefault() const { return m_cmdDefault; }
    const TCommandRec& CmdNew() const { return m_cmdNew; }
    const TCommandRec& CmdOpen() const { return m_cmdOpen; }
    const TCommandRec& CmdEdit() const { return m_cmdEdit; }
    const TCommandRec& CmdPrint() const { return m_cmdPrint; }
    const TCommandRec& CmdPrintTo() const { return m_cmdPrintTo; }
    int OpenWithProgidsCount() const { return m_openWithProgidsCount; }
    QIcon IconSmall() const { return m_iconSmall; }
    QIcon IconLarge() const { return m_iconLarge; }
    QPixmap IconBmpSmall() const { return m_iconBmpSmall; }
    QPixmap IconBmpLarge() const { return m_iconBmpLarge; }

    bool ConvEnvironment() const { return m_convEnv; }
    // A change reads the current extension again.
    void SetConvEnvironment(bool value);

private:
    bool m_infoExists = false;
    bool m_convEnv = true;
    QChar m_applType = u'D';
    QString m_applIntern;
    QString m_applName;
    QString m_extension;
    QString m_clsid;
    QString m_shellNewValue;
    QString m_shellNewData;
    QString m_iconFile;
    TCommandRec m_cmdDefault, m_cmdNew, m_cmdOpen, m_cmdEdit, m_cmdPrint, m_cmdPrintTo;
    int m_openWithProgidsCount = 0;
    QIcon m_iconSmall, m_iconLarge;
    QPixmap m_iconBmpSmall, m_iconBmpLarge;
};

// The filtered list of registered file types with their icons, and the information of the
// selected entry.
class TRegApplicationList {
public:
    explicit TRegApplicationList(QObject* owner = nullptr);
    ~TRegApplicationList();
    TRegApplicationList(const TRegApplicationList&) = delete;
    TRegApplicationList& operator=(const TRegApplicationList&) = delete;

    // Deselects and reads the list again.
    void UpdateItems();
    // The desktop has no quick view program: always empty.
    QString ReadQuickView() const;
    // The selected entry's registration data (see TRegApplicationInfo).
    void GetApplProperties(QStringList& applProp) const;

    bool AutoUpdateItems() const { return m_autoUpdateItems; }
    void SetAutoUpdateItems(bool value) { m_autoUpdateItems = value; }
    bool OnlyAppl() const { return m_onlyAppl; }
    void SetOnlyAppl(bool value);
    bool OnlyDefault() const { return m_onlyDefault; }
    void SetOnlyDefault(bool value);
    bool IgnoreDuplicates() const { return m_ignoreDuplicates; }
    void SetIgnoreDuplicates(bool value);
    QStringList IgnoreExtensions() const { return m_ignoreExtensions; }
    void SetIgnoreExtensions(const QStringList& value) { m_ignoreExtensions = value; }
    QStringList IncludeExtensions() const { return m_includeExtensions; }
    void SetIncludeExtensions(const QStringList& value) { m_includeExtensions = value; }
    bool ShowIcons() const { return m_showIcons; }
    void SetShowIcons(bool value);
    bool SmallIcons() const { return m_smallIcons; }
    void SetSmallIcons(bool value);
    bool ShowFirstIcons() const { return m_showFirstIcons; }
    void SetShowFirstIcons(bool value);
    bool ShowHourGlass() const { return m_showHourGlass; }
    void SetShowHourGlass(bool value) { m_showHourGlass = value; }
    QIcon DefaultLargeIcon() const { return m_defaultLargeIcon; }
    void SetDefaultLargeIcon(const QIcon& value) { m_defaultLargeIcon = value; }
    QIcon DefaultSmallIcon() const { return m_defaultSmallIcon; }
    void SetDefaultSmallIcon(const QIcon& value) { m_defaultSmallIcon = value; }
    int ItemHeight() const { return m_itemHeight; }

    int RegApplIndex() const { return m_infoIndex; }
    // Below the count selects: negative clears, 0..count-1 reads the entry; others are ignored.
    void SetRegApplIndex(int value);
    // The selected entry's extension; empty when nothing is selected.
    QString FileExt() const;
    // Selects the entry of the extension (with or without dot, any case); deselects without.
    void SetFileExt(const QString& value);
    const TRegApplicationInfo& RegApplInfo() const { return m_info; }

    const QStringList& ApplIntern() const { return m_applIntern; }
    const QStringList& ApplNames() const { return m_applNames; }
    const QStringList& Extensions() const { return m_extension; }
    const QList<QIcon>& IconSmallList() const { return m_iconSmallList; }
    const QList<QIcon>& IconLargeList() const { return m_iconLargeList; }
    QString SystemRootPath() const { return m_systemRootPath; }
    QString ShellNewPath() const { return m_shellNewPath; }

private:
    void clearItems();
    void readApplications();
    void rebuildWhenAuto(bool changed);
    void updateItemHeight();

    QObject* m_owner;
    bool m_autoUpdateItems = false;
    bool m_onlyAppl = true;
    bool m_onlyDefault = true;
    bool m_ignoreDuplicates = true;
    QStringList m_ignoreExtensions;
    QStringList m_includeExtensions;
    bool m_showIcons = true;
    int m_itemHeight;
    QIcon m_defaultLargeIcon;
    QIcon m_defaultSmallIcon;
    bool m_smallIcons = true;
    bool m_showFirstIcons = false;
    bool m_showHourGlass = false;
    QString m_systemRootPath;
    QString m_shellNewPath;
    int m_infoIndex = -1;
    TRegApplicationInfo m_info;
    QStringList m_applNames;
    QStringList m_applIntern;
    QStringList m_extension;
    QList<QIcon> m_iconSmallList;
    QList<QIcon> m_iconLargeList;
};

// Check states of a TApplicationCheckListBox item.
enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// The state a user's toggle gives: unchecked becomes grayed with allowGrayed, else checked;
// checked becomes unchecked; grayed becomes checked.
TCheckBoxState NextCheckState(TCheckBoxState state, bool allowGrayed);

}  // namespace zv
