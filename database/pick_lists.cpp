// The pick list of a field definition: its stores (global file, row of "itemlists"), the
// generated lists, and adding, renaming and finding entries.

#include <algorithm>
#include <memory>
#include <optional>

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include "database/adaptable_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attr.h"
#include "foundation/comma_text.h"
#include "foundation/common_helpers.h"
#include "foundation/settings/configuration.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/file_types.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kItemListsTable = QStringLiteral("itemlists");
// How long a save waits for another workstation's save of the same list.
constexpr int kListLockTimeoutMs = 10000;

// The lines of a text as a string list takes them: CR LF, CR and LF end a line, and a break at
// the very end adds no empty line.
QStringList splitLines(QString text)
{
    if (text.isEmpty())
        return {};
    // CR LF has to go first: replaced singly, its two characters would make two breaks and an
    // empty line between.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // Takes off one empty line only, so "a" followed by two breaks still gives "a" and one empty
    // line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Leading and trailing blanks and control characters removed.
QString trimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // The comparison takes the blank and every character code below it; a no-break space stays.
    while (begin < end && text.at(begin) <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1) <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

bool startsWithCI(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// Adds the path with its missing parents; the position of the path, -1 when it is not added.
int addTreePath(TPickItems& list, const QString& path)
{
    // A delimiter at either end would mean a level without a name, so such a path is refused.
    if (path.isEmpty() || path.startsWith(kTreeDelimiter) || path.endsWith(kTreeDelimiter))
        return -1;
    const qsizetype last = path.lastIndexOf(kTreeDelimiter);
    if (last > 0) {
        // Parents go in from the root down: for "A\B\C" in an empty list "A" is added first, then
        // "A\B", then the path itself. Whether the path itself is already there is not checked
        // here; the caller has to do that before.
        const QString parent = path.left(last);
        if (list.IndexOf(parent) < 0)
            addTreePath(list, parent);
    }
    list.Add(path);
    return list.Count() - 1;
}

void writeUtf8Lines(const QString& fileName, const QStringList& lines)
{
    QByteArray data("\xEF\xBB\xBF");
    // The last line gets its break too; splitLines drops it again on reading, so no empty entry
    // appears.
    for (const QString& line : lines)
        data += line.toUtf8() + "\r\n";
    WriteAnsiStringToFile(data, fileName, true);
}

}  // namespace

// Keeps other workstations from writing the list while it is read, changed and saved: a lock
// file beside a global list, a row lock on the list's row of "itemlists" in a transaction.
class TFieldAttr::StoreLock {
public:
    explicit StoreLock(TFieldAttr& field) : m_field(field)
    {
        if (field.IsGlobalList) {
            // The lock lasts as long as this object: QLockFile unlocks in its destructor, also
            // when an exception ends the save.
            m_file = std::make_unique<QLockFile>(field.GlobalListFileName() + QStringLiteral(".lock"));
            if (!m_file->tryLock(kListLockTimeoutMs)) {
                // Only a lock held elsewhere means "busy"; a folder that cannot be written is a
                // list that cannot be saved.
                if (m_file->error() == QLockFile::LockFailedError)
                    throw EZeError(SafeFormat(LoadResString(rsPickListLocked), {field.GetCaption()}));
                throw EZeError(SafeFormat(LoadResString(rsPickListNotWritten), {field.GlobalListFileName()}));
            }
            return;
        }
        TFDConnection& connection = field.m_owner->FieldAttrsConnection();
        // Not committed, the row lock goes with the rollback; the failure that ends the change
        // is the one the caller sees.
        m_transaction.emplace(connection);
        // A write to the row takes its lock on every engine; the change itself is none.
        connection.ExecSQL(QStringLiteral("UPDATE %1 SET itmname=itmname WHERE {lcase(itmname)}=:parName")
                               .arg(field.m_owner->FieldAttrsQualifiedTableName(kItemListsTable)),
                           {field.FieldName});
    }

    // Makes the written list the stored one.
    void Commit()
    {
        // A global list has no transaction, so for it only the remembered texts change here; its
        // lock file stays until the object is destroyed.
        if (m_transaction)
            m_transaction->Commit();
        // Comes after the database commit, so that a commit that raises leaves the remembered
        // texts as they were.
        m_field.rememberStoredTexts();
    }

private:
    TFieldAttr& m_field;
    // One of these two is set, depending on IsGlobalList: the lock file for a global list, the
    // transaction for a row of the table.
    std::unique_ptr<QLockFile> m_file;
    std::optional<OwnTransaction> m_transaction;
};

QStringList TFieldAttr::readStoredLines()
{
    if (IsGlobalList) {
        QString text;
        // An unreadable shared file gives an empty list.
        if (!LoadTextFromFile(GlobalListFileName(), text))
            return {};
        return splitLines(text);
    }
    TFDQuery query(&m_owner->FieldAttrsConnection());
    query.SetSQL(QStringLiteral("SELECT itmlist FROM %1 WHERE {lcase(itmname)}=:parName")
                     .arg(m_owner->FieldAttrsQualifiedTableName(kItemListsTable)));
    // The column is lower-cased in the query but FieldName is bound as it stands, so the match
    // counts on a field name in lower case.
    query.ParamByName(QStringLiteral("parName")).SetValue(FieldName);
    query.Open();
    // A field whose list was never saved has no row yet and starts with an empty list.
    if (query.IsEmpty())
        return {};
    return splitLines(query.Fields(0).AsString());
}

void TFieldAttr::writeStoredLines(const QStringList& lines)
{
    if (IsGlobalList) {
        const QString fileName = GlobalListFileName();
        // The backup has to come before the write, while the file still holds the old list.
        MakeTildeBackup(fileName, false);
        writeUtf8Lines(fileName, lines);
        return;
    }
    TFDConnection& connection = m_owner->FieldAttrsConnection();
    const QString table = m_owner->FieldAttrsQualifiedTableName(kItemListsTable);
    const QString text = lines.join(QStringLiteral("\r\n"));
    const int rows =
        connection.ExecSQL(QStringLiteral("UPDATE %1 SET itmlist=:parList WHERE {lcase(itmname)}=:parName").arg(table),
                           {text, FieldName});
    // The first save of a field's list finds no row to update, so the row is inserted; later saves
    // stop at the UPDATE.
    if (rows == 0) {
        connection.ExecSQL(QStringLiteral("INSERT INTO %1 (itmname,itmlist) VALUES (:parName,:parList)").arg(table),
                           {FieldName, text});
    }
}

void TFieldAttr::parseLines(const QStringList& lines)
{
    // Becomes true again with the first line that yields an item, so one entry with properties is
    // enough to make the whole list an extended one.
    ExtendedItems = false;
    for (const QString& line : lines) {
        if (!TPickItemEx::IsPickItemEx(line)) {
            PickItems.Add(line);
            continue;
        }
        try {
            auto item = std::make_shared<TPickItemEx>(line);
            // The path is copied out first because the next call moves the item away, and C++ does
            // not fix the order in which the arguments of a call are evaluated.
            const QString path = item->FullPath;
            PickItems.Add(path, std::move(item));
            ExtendedItems = true;
        } catch (const EZeError& e) {
            // The whole line is kept as a plain text, so that the next save writes it back
            // unchanged instead of losing it. "Kunden=3", for example, has one value instead of
            // six and stays in the list as "Kunden=3".
            PickItems.Add(line);
            MessageDlgText(nullptr,
                           LoadResString(rsPickListName) + QStringLiteral(" \"") + FieldName + QStringLiteral("\", ")
                               + LoadResString(rsPickListValue) + QStringLiteral(" \"") + line + QStringLiteral("\"\n")
                               + e.message(),
                           TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        }
    }
}

// Not a mere read: GetStoredProperties may change an item's path, and the entry's text is changed
// with it. Callers that save therefore end up with a list in memory that matches the written
// lines.
QStringList TFieldAttr::buildStoredLines()
{
    QStringList lines;
    lines.reserve(PickItems.Count());
    for (TPickItems::Entry& e : PickItems.entries()) {
        if (ExtendedItems && e.item) {
            lines.append(e.item->GetStoredProperties());
            // The path may just have lost a "="; the text has to follow, or IndexOf would look for
            // a name that is no longer stored.
            e.text = e.item->FullPath;
        } else {
            lines.append(e.text);
        }
    }
    return lines;
}

void TFieldAttr::rememberStoredTexts()
{
    // This set tells the entries known from the store from those a caller has added since;
    // PickListEditItem relies on it. The texts are case-folded because the list compares without
    // case, so a lookup has to fold its text as well.
    m_storedTexts.clear();
    for (const TPickItems::Entry& e : PickItems.entries())
        m_storedTexts.insert(e.text.toCaseFolded());
}

void TFieldAttr::reapplyUnsaved(TPickItems unsaved)
{
    bool added = false;
    for (TPickItems::Entry& e : unsaved.entries()) {
        // An entry that the store holds by now wins, with its own properties; the unsaved one of
        // the same name is dropped.
        if (PickItems.IndexOf(e.text) >= 0)
            continue;
        // Has to be read before the next line moves the item out of the entry.
        ExtendedItems = ExtendedItems || e.item;
        PickItems.Add(e.text, std::move(e.item));
        added = true;
    }
    if (added)
        PickItems.Sort(ExtendedItems);
}

void TFieldAttr::LoadPickItems(const QString& fileName)
{
    // The old list is gone from here on, so a named file that cannot be read raises and leaves the
    // list empty.
    ClearPickItems();
    if (HasEditablePickList()) {
        QStringList lines;
        // A given file name takes the place of the store, for an import. An unreadable one raises,
        // while an unreadable global list just counts as empty.
        if (!fileName.isEmpty()) {
            QString text;
            if (!LoadTextFromFile(fileName, text))
                throw EZeError(SafeFormat(LoadResString(sFileNotReadable), {fileName}));
            lines = splitLines(text);
        } else {
            lines = readStoredLines();
        }
        parseLines(lines);
        // After an import from a named file nothing counts as stored, so PickListEditItem treats
        // all its entries as unsaved and carries them over its reload.
        if (fileName.isEmpty())
            rememberStoredTexts();
        else
            m_storedTexts.clear();
        return;
    }
    switch (EditStyle) {
    case dbesMacroFileList: loadGeneratedFileList(); return;
    case dbesOutlookContacts:
    case dbesWinContacts: loadContactList(); return;
    case dbesCombo:
    case dbesComboList:
    case dbesTreeCombo:
    case dbesTreeComboList: loadApplicationList(); return;
    // These styles have no generated list; it stays empty as cleared above.
    case dbesEdit:
    case dbesCheckBox:
    case dbesMemo:
    case dbesFmtMemo:
    case dbesDate:
    case dbesTime:
    case dbesDateTime:
    case dbesImage:
    case dbesOleContainer:
    case dbesContacts:
    case dbesContactsEx:
    case dbesCalcEdit: return;
    }
}

void TFieldAttr::loadGeneratedFileList()
{
    // Syntax has two forms: a text that starts with "{" is expanded and its lines become the
    // entries; otherwise it is a comma text of at least three values for listing files.
    if (Syntax.startsWith(u'{')) {
        QString value;
        if (!m_owner || !m_owner->ExpandFieldMacros(Syntax, value))
            return;
        QStringList lines = splitLines(value);
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(lines.begin(), lines.end(),
                         [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
        for (const QString& line : lines) {
            // Compares without case, so of "a.txt" and "A.TXT" only the one sorted first is added.
            if (PickItems.IndexOf(line) < 0)
                PickItems.Add(line);
        }
        return;
    }
    if (Syntax.isEmpty())
        return;
    const QStringList values = SplitCommaText(Syntax);
    if (values.size() < 3) {
        WriteErrorLog(QStringLiteral("Feld ") + FieldName + QStringLiteral(": ") + LoadResString(rsPickListBadFileMask));
        return;
    }
    const QString& mode = values.at(2);
    // The third value picks the form of the names: "FileName" asks for the full path, "Name" for
    // the name without extension, and any other value for the name with its extension.
    const bool fullPath = mode.compare(u"FileName", Qt::CaseInsensitive) == 0;
    const bool keepExtension = mode.compare(u"Name", Qt::CaseInsensitive) != 0;
    QList<TNamedIcon> files;
    ListFilesWithIcons(values.at(0), values.at(1), fullPath, keepExtension, false, files);
    for (const TNamedIcon& file : files)
        PickItems.Add(file.name);
}

void TFieldAttr::loadContactList()
{
    QString format = Syntax;
    const QString marker = QStringLiteral("{filename=");
    const qsizetype start = format.toLower().indexOf(marker);
    // Cuts the token out with its closing brace: "{filename=x}{name}" leaves "{name}". Without a
    // closing brace the format stays as it is.
    if (start >= 0) {
        const qsizetype end = format.indexOf(u'}', start);
        if (end >= 0)
            format.remove(start, end - start + 1);
    }
    // Contacts of the desktop's contact folder come in the store's order; "{unsorted}" and a
    // folder name belong to a mail program's contacts, which this system does not reach.
    format.remove(QStringLiteral("{unsorted}"), Qt::CaseInsensitive);
    m_owner->AdaptableDatabase()->DoWriteStatusBar(SafeFormat(LoadResString(rsPickListLoading), {GetEditStyleDescription()}));
    // A source that fails part-way has filled `items` with what it read before: the list
    // keeps those entries.
    QStringList items;
    // Both failures raised here and those of the source itself end in the same handler: they go to
    // the error log and loading goes on with what was read.
    try {
        if (EditStyle == dbesOutlookContacts)
            throw EZeError(LoadResString(rsOutlookNotAvailable));
        const TContactListSource& source = ContactListSource();
        if (!source)
            throw EZeError(LoadResString(rsContactSourceMissing));
        source(format, items);
    } catch (const EZeError& e) {
        WriteErrorLog(QStringLiteral("Feld ") + FieldName + QStringLiteral(": ") + e.message());
    }
    for (const QString& item : std::as_const(items))
        PickItems.Add(item);
}

void TFieldAttr::loadApplicationList()
{
    // Only fields of an archive database get these lists, and only while the application database
    // is connected; otherwise the list stays empty without a message.
    if (!m_owner || !m_owner->IsArchiveDatabase())
        return;
    const IApplDatabase* appl = m_owner->AdaptableDatabase()->ApplDatabase();
    if (!appl || !appl->GetConnected())
        return;
    QStringList names;
    // The field name decides which list is taken; a field with any other name gets no entries.
    if (FieldName == u"username")
        names = appl->UserNameList();
    else if (FieldName == u"applname")
        names = appl->ApplNameList();
    else if (FieldName == u"template")
        names = appl->TemplateList();
    for (const QString& name : names)
        PickItems.Add(name);
}

void TFieldAttr::SavePickItems(const QString& fileName)
{
    // Writes the list in memory as a whole, without reading the store first. PickListAddItem and
    // PickListEditItem, in contrast, can reload it under the lock before they change it.
    const QStringList lines = buildStoredLines();
    // An export to a named file takes no lock and leaves the remembered texts alone, so entries
    // not yet in the store still count as unsaved.
    if (!fileName.isEmpty()) {
        writeUtf8Lines(fileName, lines);
        return;
    }
    StoreLock lock(*this);
    writeStoredLines(lines);
    lock.Commit();
}

void TFieldAttr::ClearPickItems()
{
    // The remembered stored texts are left alone here; LoadPickItems renews them for an editable
    // list.
    PickItems.Clear();
    ExtendedItems = false;
}

TPickItemEx* TFieldAttr::GetPickItemEx(const QString& value) const
{
    // The pointer belongs to the list and is good only while the entry keeps its item; a reload
    // ends that. Null stands for an unknown value as well as for an entry without properties.
    if (!ExtendedItems)
        return nullptr;
    const int index = PickItems.IndexOf(value);
    return index < 0 ? nullptr : PickItems.Objects(index);
}

bool TFieldAttr::PickListAddItem(const QString& item, bool updateChanges, const TPickItemEx* itemExTemplate,
                                 bool messageExists)
{
    if (!HasEditablePickList() || item.startsWith(QStringLiteral("(*")))
        return false;
    QString entry = item;
    // Delimiters at the ends would make levels without a name: "\Kunden\" becomes "Kunden".
    while (entry.startsWith(kTreeDelimiter))
        entry.remove(0, 1);
    while (entry.endsWith(kTreeDelimiter))
        entry.chop(1);
    entry = trimControls(entry);
    // A tree path is looked for in the form it is stored in, with single separators.
    const bool tree = HasPickListTreeStyle();
    if (tree)
        entry.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));

    const TConfiguration* config = Configuration();
    const bool speedUp = config && config->ImpSpeedUp;
    // The entry is added to this copy, and PickItems takes it over only when it is sorted and
    // complete.
    TPickItems copy = PickItems.Clone();
    std::optional<StoreLock> lock;
    // An entry already known in memory needs no lock, so a duplicate is turned down without
    // waiting for another workstation.
    if (copy.IndexOf(entry) < 0 && updateChanges) {
        lock.emplace(*this);
        // During a mass import the list in memory is taken as it is: the import is the writer.
        if (!speedUp) {
            // Reads the store under the lock, so that entries saved elsewhere in the meantime are
            // not overwritten by the save below.
            LoadPickItems();
            copy = PickItems.Clone();
            // Someone else has stored the same entry. The method will return false, but the reload
            // has changed the list in memory, so the change is announced here.
            if (copy.IndexOf(entry) >= 0)
                DoAfterPickListChanged();
        }
    }
    // Leaving here with the lock taken writes nothing: it is destroyed without Commit.
    if (copy.IndexOf(entry) >= 0) {
        if (messageExists) {
            MessageDlgText(nullptr, SafeFormat(LoadResString(rsFileAlreadyExists), {entry}), TMsgDlgType::mtError,
                           TMsgDlgButtons{TMsgDlgBtn::mbOK});
        }
        return false;
    }

    int position = -1;
    if (tree) {
        position = addTreePath(copy, entry);
    } else {
        copy.Add(entry);
        position = copy.Count() - 1;
    }
    if (position >= 0 && itemExTemplate && itemExTemplate->HasExtendedProperties()) {
        // A copy of its own, so that the template stays untouched and its path can be replaced by
        // that of the new entry.
        auto itemEx = std::make_shared<TPickItemEx>(itemExTemplate);
        itemEx->FullPath = entry;
        copy.SetObject(position, std::move(itemEx));
        ExtendedItems = true;
    }
    // Sorting moves the lines, so it has to wait until the item has been set at its position.
    copy.Sort(tree);
    PickItems = std::move(copy);
    if (updateChanges) {
        // buildStoredLines reads PickItems, so the copy has to be moved there before.
        writeStoredLines(buildStoredLines());
        // The lock is set whenever this point is reached with updateChanges: it is left out only
        // for an entry already in the list, and that case has returned above.
        lock->Commit();
        if (!speedUp)
            DoAfterPickListChanged();
    }
    return true;
}

void TFieldAttr::PickListEditItem(int absoluteIndex, const QString& newText, bool updateChanges)
{
    if (!HasEditablePickList())
        return;
    if (absoluteIndex < 0 || absoluteIndex >= PickItems.Count())
        throw EZeError(SafeFormat(LoadResString(rsPickListIndexOutOfRange), {absoluteIndex}));
    // Kept as a copy, because the reload below replaces the entries and may shift their positions.
    const QString oldText = PickItems.Strings(absoluteIndex);
    int index = absoluteIndex;
    std::optional<StoreLock> lock;
    if (updateChanges) {
        // The rename applies to the list as it is stored now, with the entries the caller added
        // and has not saved yet; an entry that someone else renamed or removed meanwhile is not
        // renamed again.
        lock.emplace(*this);
        // Has to be collected before LoadPickItems, which clears the list and renews the
        // remembered texts that tell stored from unsaved entries.
        TPickItems unsaved;
        for (const TPickItems::Entry& e : PickItems.entries()) {
            if (!m_storedTexts.contains(e.text.toCaseFolded()))
                unsaved.Add(e.text, e.item ? std::make_shared<TPickItemEx>(e.item.get()) : nullptr);
        }
        LoadPickItems();
        reapplyUnsaved(std::move(unsaved));
        // The old index means nothing after the reload, so the entry is searched by its text. The
        // comparison is exact, unlike IndexOf: an entry that now differs in case only counts as
        // renamed by someone else.
        index = -1;
        for (int i = 0; i < PickItems.Count(); ++i) {
            if (PickItems.Strings(i) == oldText) {
                index = i;
                break;
            }
        }
        if (index < 0) {
            // Gives the store free before the change is announced and the failure raised, so that
            // others need not wait meanwhile.
            lock.reset();
            DoAfterPickListChanged();
            throw EZeError(SafeFormat(LoadResString(rsPickListChangedMeanwhile), {GetCaption()}) + u' '
                           + LoadResString(rsPickListClickOkToRepeat));
        }
    }
    // With an unchanged text nothing is renamed, but with updateChanges the reloaded list and its
    // unsaved entries are still written below.
    if (oldText != newText) {
        PickItems.SetString(index, newText);
        // Text and item path have to change together: buildStoredLines writes the path and sets
        // the text from it, so an old path would undo the rename on saving.
        if (TPickItemEx* item = PickItems.Objects(index))
            item->FullPath = newText;
        // Every descendant, wherever it stands: in string order a sibling such as "Kunden Alt"
        // may sort between "Kunden" and "Kunden\Meier".
        const QString oldPrefix = oldText + kTreeDelimiter;
        const QString newPrefix = newText + kTreeDelimiter;
        for (int i = 0; i < PickItems.Count(); ++i) {
            QString text = PickItems.Strings(i);
            // The renamed entry is skipped because its new text may itself begin with the old
            // prefix: "Kunden" renamed to "Kunden\Alt" would otherwise turn into "Kunden\Alt\Alt".
            if (i == index || !startsWithCI(text, oldPrefix))
                continue;
            // Only the leading part is exchanged: with "Kunden" renamed to "Partner",
            // "Kunden\Meier" becomes "Partner\Meier".
            text.replace(0, oldPrefix.size(), newPrefix);
            PickItems.SetString(i, text);
            if (TPickItemEx* item = PickItems.Objects(i))
                item->FullPath = text;
        }
        // Sorted only after the loop, since the loop and its skipped index count on unmoved lines.
        PickItems.Sort(ExtendedItems);
    }
    if (updateChanges) {
        writeStoredLines(buildStoredLines());
        lock->Commit();
        // Announced after the commit, so that whoever reacts finds the new list already stored.
        DoAfterPickListChanged();
    }
}

QString TFieldAttr::PickListFindItem(const QString& searchFor, TSearchMode searchMode, bool searchDescription,
                                     const QString& returnProperty) const
{
    const QString property = returnProperty.isEmpty() ? QStringLiteral("FullPath") : returnProperty;
    if (!HasPickListStyle() || searchFor.isEmpty())
        return {};
    int found = -1;
    // Ends at the first match in list order; later matches are not looked at.
    for (int i = 0; i < PickItems.Count() && found < 0; ++i) {
        QString text = PickItems.Strings(i);
        // The hint is joined to the path with a blank, which shifts what the modes see: "Meier"
        // with the hint "Berlin" is searched as "Meier Berlin", so smExact needs both parts and
        // smEndsWith tests the end of the hint.
        if (searchDescription && ExtendedItems && PickItems.Objects(i))
            text += u' ' + PickItems.Objects(i)->Hint;
        bool match = false;
        switch (searchMode) {
        case smExact: match = SameTextLocale(text, searchFor); break;
        case smBeginsWith: match = text.startsWith(searchFor, Qt::CaseInsensitive); break;
        case smContains: match = text.contains(searchFor, Qt::CaseInsensitive); break;
        case smEndsWith: match = text.endsWith(searchFor, Qt::CaseInsensitive); break;
        }
        if (match)
            found = i;
    }
    if (found < 0)
        return {};
    // A list without extended items has nothing but its texts, so the text is returned whichever
    // property was asked for.
    if (!ExtendedItems || property.compare(u"FullPath", Qt::CaseInsensitive) == 0)
        return PickItems.Strings(found);
    const TPickItemEx* item = PickItems.Objects(found);
    // In an extended list an entry without an item gives an empty result for the other properties,
    // even for "Text".
    if (!item)
        return {};
    if (property.compare(u"Text", Qt::CaseInsensitive) == 0)
        return item->Text();
    // Works on a copy, since replace changes the string in place and the item has to keep its
    // one-line form.
    if (property.compare(u"Description", Qt::CaseInsensitive) == 0)
        return QString(item->Hint).replace(QStringLiteral("#13#10"), QStringLiteral("\n"));
    if (property.compare(u"Bold", Qt::CaseInsensitive) == 0)
        return item->Bold ? QStringLiteral("1") : QStringLiteral("0");
    if (property.compare(u"Italic", Qt::CaseInsensitive) == 0)
        return item->Italic ? QStringLiteral("1") : QStringLiteral("0");
    if (property.compare(u"ImageIndex", Qt::CaseInsensitive) == 0)
        return QString::number(item->ImageIndex);
    // An unknown property name gives the same empty result as a search without a match.
    return {};
}

}  // namespace zv
