/*
 * Turns the window's last positions into ini text and back, and keeps the lists of recently opened
 * documents. Each read or write builds its own TMemIniFile, so nothing is cached between calls,
 * and the readers and writers meet in the section name from DbStatusSection and the shared key
 * constants. Two tree helpers translate between a navigator node and the number that is stored for
 * it. TLastOpenedDocs works purely in memory and touches no file.
 */
#include "mainwindow/databases/db_status_file.h"

#include <QFileInfo>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "foundation/comma_text.h"
#include "foundation/files/file_security.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ze_error.h"

namespace zv {

QTreeWidgetItem* NavigatorNodeAt(QTreeWidget& tree, int index)
{
    if (index < 0)
        return nullptr;
    // The index counts down while the iterator advances. At the end of the tree *it is null, so an
    // index past the last node returns null: index 2 in a tree of two nodes stops at the end.
    QTreeWidgetItemIterator it(&tree);
    for (; *it && index > 0; ++it)
        --index;
    return *it;
}

int FirstSelectedNavigatorIndex(QTreeWidget& tree)
{
    int index = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it, ++index)
        if ((*it)->isSelected())
            return index;
    return 0;
}

namespace {

const QString kCurrDocID = QStringLiteral("CurrDocID");
const QString kProjectIndex = QStringLiteral("ProjectIndex");
const QString kEditFTI = QStringLiteral("EditFTI");
const QString kEditFTILookupItems = QStringLiteral("EditFTI.LookupItems");
const QString kCurrContactID = QStringLiteral("CurrContactID");

// The search panels write the same file as UTF-8; every write here keeps it so.
void updateUtf8(TMemIniFile& ini)
{
    ini.SetEncoding(TTextEncoding::Utf8);
    ini.UpdateFile();
}

}  // namespace

QString DbStatusFileName()
{
    return ConfigurationOrDefaults().UserSettingsPath() + QString::fromLatin1(kDbStatusFileName);
}

QString DbStatusSection(const QString& dbFileName)
{
    return QFileInfo(dbFileName).fileName();
}

void WriteArchiveStatusFile(const QString& iniFileName, const QString& dbFileName, const TArchiveStatus& status,
                            bool withFti)
{
    TMemIniFile ini(iniFileName);
    const QString section = DbStatusSection(dbFileName);
    ini.WriteInteger(section, kCurrDocID, status.CurrDocID);
    ini.WriteInteger(section, kProjectIndex, status.ProjectIndex);
    // Without withFti the two full-text keys are not written at all, which differs from writing
    // them empty.
    if (withFti) {
        ini.WriteString(section, kEditFTI, status.FtiText);
        ini.WriteString(section, kEditFTILookupItems, JoinCommaText(status.FtiLookupItems));
    }
    updateUtf8(ini);
}

TArchiveStatus ReadArchiveStatusFile(const QString& iniFileName, const QString& dbFileName)
{
    const TMemIniFile ini(iniFileName);
    const QString section = DbStatusSection(dbFileName);
    TArchiveStatus status;
    status.CurrDocID = ini.ReadInteger(section, kCurrDocID, -1);
    status.ProjectIndex = ini.ReadInteger(section, kProjectIndex, 0);
    status.FtiText = ini.ReadString(section, kEditFTI, QString());
    const QString lookupItems = ini.ReadString(section, kEditFTILookupItems, QString());
    if (!lookupItems.isEmpty())
        status.FtiLookupItems = SplitCommaText(lookupItems);
    return status;
}

void WriteContactStatusFile(const QString& iniFileName, const QString& dbFileName, const QUuid& currContact)
{
    TMemIniFile ini(iniFileName);
    // The null GUID becomes an empty string, which QUuid::fromString turns back into the null GUID
    // on reading.
    ini.WriteString(DbStatusSection(dbFileName), kCurrContactID,
                    currContact.isNull() ? QString() : currContact.toString(QUuid::WithBraces).toUpper());
    updateUtf8(ini);
}

QUuid ReadContactStatusFile(const QString& iniFileName, const QString& dbFileName)
{
    const TMemIniFile ini(iniFileName);
    return QUuid::fromString(ini.ReadString(DbStatusSection(dbFileName), kCurrContactID, QString()));
}

QString LastOpenedEntryText(int docID, const QString& name, const QString& fileName)
{
    // With id 17, no name and the file "/in/a.pdf" the result is "17: a.pdf".
    return QString::number(docID) + QStringLiteral(": ") + (name.isEmpty() ? QFileInfo(fileName).fileName() : name);
}

bool TLastOpenedDocs::Add(TDocTableSource source, const QString& entry)
{
    QStringList* list = nullptr;
    switch (source) {
    case dtsDocument: list = &Doc; break;
    case dtsDocArchive: list = &Arch; break;
    case dtsDocTrash: return false;
    }
    // The pointer stays null for a value outside the three cases, since the switch has no default.
    if (!list)
        throw EZeError(LoadResString(rsInternalError) + QStringLiteral(" AddToLastOpenedMenu"));
    // removeOne runs first, so a repeated entry frees its own place and nothing is evicted: 10
    // entries become 9, then 10. A new entry in a full list drops the first one instead.
    if (!list->removeOne(entry) && list->size() >= kLastOpenedDocsMax)
        list->removeFirst();
    list->append(entry);
    return true;
}

void TLastOpenedDocs::Clear()
{
    Doc.clear();
    Arch.clear();
}

}  // namespace zv
