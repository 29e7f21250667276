/*
 * Turns captions, file names and links into the texts and decisions needed around opening a
 * database. The functions hold no shared state and demand no call order: each works from its
 * arguments and the constant texts alone. File names are judged by their spelling, without
 * checking that the file exists.
 */
#include "mainwindow/databases/open_databases.h"

#include <QDir>
#include <QFileInfo>

#include "database/custom_ze_database.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

// Also a comparison key: ProjectTexts picks the standard texts when the caption equals this one.
ZV_RESTEXT(rsOdbStandardProject, "Projekt");
ZV_RESTEXT(rsOdbNavigatorPattern, "%s-Navigator");
ZV_RESTEXT(rsOdbNavigatorStandard, "Projektnavigator");
ZV_RESTEXT(rsOdbAllNode, "[alle]");
ZV_RESTEXT(rsOdbWithoutNodePattern, "[ohne %s]");
ZV_RESTEXT(rsOdbAllProjectsNode, "[alle Projekte]");
ZV_RESTEXT(rsOdbWithoutProjectNode, "[ohne Projekt]");
ZV_RESTEXT(rsOdbProjectsMenu, "&Projekte");
ZV_RESTEXT(rsOdbNewEntry, "Neuer Eintrag");
ZV_RESTEXT(rsOdbNewSubEntry, "Neuer Untereintrag");
ZV_RESTEXT(rsOdbNewProject, "Neues Projekt");
ZV_RESTEXT(rsOdbNewSubProject, "Neues Unterprojekt");
ZV_RESTEXT(rsOdbSearchEntry, "%s suchen");
ZV_RESTEXT(rsOdbRenameEntry, "%s umbenennen");

constexpr QLatin1String kHelpContextPrefix("helpcontext:");
constexpr QLatin1String kActionPrefix("action:");
constexpr int kDefaultHelpContext = 10;
// The commands a link may run.
constexpr const char* kLinkActions[] = {"ActFileDbOpen", "ActFileDBNew"};

}  // namespace

QString ContactOpenStageWord(TContactOpenStage stage)
{
    switch (stage) {
    case TContactOpenStage::Close:
        return QStringLiteral("Close");
    case TContactOpenStage::Open:
        return QStringLiteral("Open");
    case TContactOpenStage::GUI:
        return QStringLiteral("GUI");
    case TContactOpenStage::Layout:
        return QStringLiteral("Layout");
    }
    // Reached only by a value outside the enumerators; DatabaseOpenFailedText leaves out the
    // parentheses for an empty word.
    return {};
}

bool DatabaseIsBeingRebuilt(const QString& fileName)
{
    // Only the last path part counts: "D:/x/~a.db" matches, "D:/~x/a.db" does not.
    return QFileInfo(fileName).fileName().startsWith(QLatin1Char('~'));
}

QString DatabaseOpenFailedText(const QString& fileName, const QString& message, const QString& stage)
{
    // The message is appended after formatting, so a percent sign in it is not read as a
    // placeholder.
    QString text = SafeFormat(LoadResString(rsDbOpenFailedPattern), {fileName}) + QLatin1Char('\n') + message;
    if (!stage.isEmpty())
        text += QStringLiteral("\n(") + stage + QLatin1Char(')');
    return text;
}

TProjectTexts ProjectTexts(const QString& caption)
{
    TProjectTexts t;
    const QString blanks = QStringLiteral("  ");
    // The comparison is exact, including case. "Akte" gives "[ohne Akte]" and "&Akte", where "&"
    // marks the menu's access key.
    if (caption != LoadResString(rsOdbStandardProject)) {
        t.navigatorLabel = blanks + SafeFormat(LoadResString(rsOdbNavigatorPattern), {caption});
        t.allNode = LoadResString(rsOdbAllNode);
        t.withoutNode = SafeFormat(LoadResString(rsOdbWithoutNodePattern), {caption});
        t.subMenuCaption = QLatin1Char('&') + caption;
        t.newEntryHint = LoadResString(rsOdbNewEntry);
        t.newSubEntryHint = LoadResString(rsOdbNewSubEntry);
    } else {
        t.navigatorLabel = blanks + LoadResString(rsOdbNavigatorStandard);
        t.allNode = LoadResString(rsOdbAllProjectsNode);
        t.withoutNode = LoadResString(rsOdbWithoutProjectNode);
        t.subMenuCaption = LoadResString(rsOdbProjectsMenu);
        t.newEntryHint = LoadResString(rsOdbNewProject);
        t.newSubEntryHint = LoadResString(rsOdbNewSubProject);
    }
    t.searchHint = SafeFormat(LoadResString(rsOdbSearchEntry), {caption});
    t.editHint = SafeFormat(LoadResString(rsOdbRenameEntry), {caption});
    t.tabContextCaption = caption;
    return t;
}

QStringList AddToLastOpenedDocList(QStringList list, const QString& fileName)
{
    // Names match by exact spelling, so the same file written in another case counts as a new
    // entry.
    const qsizetype at = list.indexOf(fileName);
    if (at >= 0)
        list.removeAt(at);
    else if (list.size() > kLastOpenedDocDBsMax - 1)
        list.removeLast();
    list.prepend(fileName);
    // Trims a list that came in too long: with eight names and a new one, 8 - 1 + 1 = 8 remain,
    // then the last three go.
    while (list.size() > kLastOpenedDocDBsMax)
        list.removeLast();
    return list;
}

bool IsInArchivesFolder(const QString& fileName, const QString& archivesFolder)
{
    if (archivesFolder.isEmpty())
        return false;
    // Cleaning evens out separators, ".." and a trailing slash before comparing. Only the
    // archive's direct folder counts, so one in a subfolder yields false.
    const QString folder = QDir::cleanPath(QFileInfo(fileName).absolutePath());
    return folder.compare(QDir::cleanPath(archivesFolder), Qt::CaseInsensitive) == 0;
}

THelpLinkTarget ParseHelpLink(const QString& link)
{
    THelpLinkTarget target;
    if (link.startsWith(kHelpContextPrefix, Qt::CaseInsensitive)) {
        bool ok = false;
        const int number = link.mid(kHelpContextPrefix.size()).trimmed().toInt(&ok);
        target.kind = THelpLinkTarget::HelpContext;
        // "helpcontext: 25" gives 25; an empty rest fails to convert and takes the default.
        target.helpContext = ok ? number : kDefaultHelpContext;
        return target;
    }
    if (link.startsWith(kActionPrefix, Qt::CaseInsensitive)) {
        target.kind = THelpLinkTarget::Action;
        // Unlike the number above, the name is not trimmed, so a blank after the colon matches no
        // command.
        const QString name = link.mid(kActionPrefix.size());
        for (const char* action : kLinkActions)
            if (name.compare(QLatin1String(action), Qt::CaseInsensitive) == 0)
                target.action = QLatin1String(action);
        return target;
    }
    // The kind is still the default Address; the link itself is not stored, so the caller must
    // keep it.
    return target;
}

}  // namespace zv
