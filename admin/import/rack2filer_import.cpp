// The import of a Rack2-Filer Smart storage: the walk through its XML files, the protocol and
// the memory table handed to the mapped-table import.

#include "admin/import/rack2filer_import.h"

#include <map>
#include <optional>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include "admin/import/db_import_map.h"
#include "capture/invoice/invoice_xml.h"
#include "capture/pdf/pdf_page_operations.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/saved_dataset.h"
#include "foundation/addresses.h"
#include "foundation/date_text.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// The size of each column of the memory table. Values are cut to it when a row is written, and the
// existence check uses the cut file name too.
constexpr int kFieldSize = 254;

// The order is shared with rowOf, which returns its values by position. ImportRack2Filer also
// relies on the ends: the first field is the full structure path, the last the file name.
constexpr const char* kMemTableFields[] = {
    "RegalFachOrdnerRegister", "RegalFachOrdner", "RegalFach", "Ordnertitel1", "Ordnertitel2", "Registerblatt",
    "Name", "Referenz1", "Referenz2", "Suchbegriff1", "Suchbegriff2", "filename",
};

// A cancel in the progress window: ends the run silently.
struct TRunCancelled {};

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A Windows drive path ("C:\...") names nothing on this system.
bool isDrivePath(const QString& path)
{
    return path.size() >= 2 && path[1] == u':' && path[0].isLetter();
}

// A drive path counts as missing without the disk being asked.
bool fileExists(const QString& path) { return !isDrivePath(path) && QFileInfo(path).isFile(); }

// Throws on control characters and on the characters < > | and the double quote. Colon, asterisk
// and question mark pass.
void checkPathChars(const QString& path)
{
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c == u'<' || c == u'>' || c == u'|' || c == u'"')
            throw EZeError(LoadResString(rsR2FInvalidPath));
}

// A folder and a name below it, as the storage files put them together ("\" read as "/").
QString appendPath(const QString& folder, const QString& name)
{
    // No separator is added: the caller puts the slash into one of the two parts, as in
    // "/rk_lib.xml".
    QString path = folder + name;
    path.replace(u'\\', u'/');
    checkPathChars(path);
    return path;
}

// The file of a binder named in its "rk_pg.xml": the name in the given subfolder of the
// binder's folder. A name that leads out of the binder's folder, by ".." or through a symbolic
// link whose target lies elsewhere, names no file of the storage: empty.
QString binderFile(const TBinder& binder, const QString& subFolder, const QString& name)
{
    // cleanPath drops a trailing slash, and it is put back for the comparison below. Without it
    // the folder "/s/b1" would also match "/s/b10/x.pdf".
    QString folder = QDir::cleanPath(appendPath(binder.FilePath, QString()));
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // cleanPath resolves ".." in the text alone. In the folder "/s/b1/" the name "../../b2/x.pdf"
    // below "FILES/" becomes "/s/b2/x.pdf" and is refused, while "../x.pdf" becomes "/s/b1/x.pdf"
    // and stays.
    const QString path = QDir::cleanPath(appendPath(binder.FilePath, subFolder + name));
    if (!path.startsWith(folder))
        return {};
    const QFileInfo info(path);
    // A file that is simply missing is not refused here; its path is returned and the callers deal
    // with it. isSymLink is asked as well because exists() is false for a link without a target;
    // such a link has an empty canonical path and is refused.
    if (info.exists() || info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        // The folder is made canonical too, as the storage itself may be reached through a link;
        // comparing a resolved target with an unresolved folder would refuse its own files.
        QString realFolder = QDir(folder).canonicalPath();
        if (!realFolder.endsWith(u'/'))
            realFolder += u'/';
        if (target.isEmpty() || !target.startsWith(realFolder))
            return {};
    }
    return path;
}

// From the document element along the first children to the element of that name.
const TR2FXmlNode* firstChildPath(const TR2FXmlNode* node, const QString& name)
{
    // Looks only at the first child on each level, so an element behind a sibling is not found.
    // Gives null when the chain ends without a match.
    while (node && !sameName(node->name, name))
        node = node->children.empty() ? nullptr : node->children.front().get();
    return node;
}

// A folder and name read from one entry of a storage, cabinet or board list.
struct TListEntry {
    QString folder;
    QString name;
};

QString withoutTrailingBackslash(QString text)
{
    if (text.endsWith(u'\\'))
        text.chop(1);
    return text;
}

// The protocol's date of a binder: a binder without one holds -1, day 29 December 1899.
QString protocolDate(const QDate& date) { return DateToText(date.isValid() ? date : QDate(1899, 12, 29)); }

// One walk through a storage.
class TStorageWalk {
public:
    // Keeps references to the request and the progress window, so both must outlive the walk.
    TStorageWalk(const TRack2FilerRequest& request, IProgressWindow& progress, QString tmpPath)
        : m_request(request), m_progress(progress), m_tmpPath(std::move(tmpPath))
    {
    }

    void Run();

    QStringList protocol;
    int refused = 0;  // files named outside their binder's folder
    // Documents hold raw pointers to their binders. The binders lie behind unique_ptr, so these
    // pointers stay valid while the vector grows.
    std::vector<std::unique_ptr<TBinder>> binders;
    std::vector<std::unique_ptr<TRackDocument>> documents;

    // A heading of the protocol, after an empty line unless it is the first.
    void stage(const char* heading)
    {
        if (!protocol.isEmpty())
            protocol << QString();
        protocol << QString::fromLatin1(heading);
    }

private:
    // Each call is also a point where the user can cancel. The exception leaves the whole walk and
    // is caught in ImportRack2Filer.
    void label(const ResText& pattern, int position, int count)
    {
        m_progress.SetLabelBottom(SafeFormat(LoadResString(pattern), {position, count}));
        if (m_progress.CheckUserCancel())
            throw TRunCancelled();
    }
    // The list file of the folder, or null when it is missing (written to the protocol).
    std::unique_ptr<TR2FXmlNode> loadIfThere(const QString& fileName)
    {
        // Only a missing file gives null. A file that is there but cannot be read makes
        // LoadR2FXmlFile throw.
        if (!fileExists(fileName)) {
            protocol << LoadResString(rsR2FFileNotFound) + fileName;
            return nullptr;
        }
        return LoadR2FXmlFile(fileName);
    }
    std::vector<TListEntry> readEntries(const TR2FXmlNode* root, const char* listName, const char* entryName,
                                        const QString& folder);
    void readCabinets(const std::vector<TListEntry>& storages, std::vector<TListEntry>& cabinets);
    void readBinders(const TListEntry& board, const TR2FXmlNode& root);
    void readBinderPages(const TBinder& binder);
    void addPending(const TBinder& binder, QStringList& pending, const QString& caption);
    // The binder's file of that name, or empty when it is refused (written to the protocol).
    QString fileOf(const TBinder& binder, const QString& subFolder, const QString& name)
    {
        const QString file = binderFile(binder, subFolder, name);
        if (file.isEmpty()) {
            protocol << SafeFormat(LoadResString(rsR2FOutsideBinder),
                                   {appendPath(binder.FilePath, subFolder + name), binder.FilePath});
            // Refused files become no document, so they are counted here and added to the broken
            // links at the end.
            ++refused;
        }
        return file;
    }
    void addDocument(const TBinder& binder, const QString& fileName, const QString& sheet, const QString& name)
    {
        documents.push_back(std::make_unique<TRackDocument>(&binder, fileName, withoutTrailingBackslash(binder.NamePath),
                                                            sheet, name));
        protocol << fileName + u'=' + name;
    }

    const TRack2FilerRequest& m_request;
    IProgressWindow& m_progress;
    QString m_tmpPath;
};

// Reads one level of the storage: finds the list element from the root, then takes the children
// with the entry's name. Paths are resolved against the given folder. A missing list gives no
// entries and no error.
std::vector<TListEntry> TStorageWalk::readEntries(const TR2FXmlNode* root, const char* listName, const char* entryName,
                                                  const QString& folder)
{
    std::vector<TListEntry> entries;
    const TR2FXmlNode* list = firstChildPath(root, QLatin1String(listName));
    if (!list)
        return entries;
    for (const auto& entry : list->children)
        if (sameName(entry->name, QLatin1String(entryName)))
            entries.push_back({JoinR2FPath(folder, entry->ChildValue(QStringLiteral("Path"))),
                               entry->Attribute(QStringLiteral("Name"))});
    return entries;
}

void TStorageWalk::readCabinets(const std::vector<TListEntry>& storages, std::vector<TListEntry>& cabinets)
{
    // Cabinet names are qualified only when there are several storages: "Lib1" stays as it is with
    // one storage and becomes "Main\Lib1" with two, so equal names in different storages stay
    // apart.
    const bool prefix = storages.size() > 1;
    for (size_t i = 0; i < storages.size(); ++i) {
        const TListEntry& storage = storages[i];
        label(rsR2FStorage, int(i) + 1, int(storages.size()));
        if (m_request.StorageWaitMs > 0)
            QThread::msleep(ulong(m_request.StorageWaitMs));
        const QString fileName = appendPath(storage.folder, QStringLiteral("/rk_lib.xml"));
        std::unique_ptr<TR2FXmlNode> root;
        // An unreadable cabinet list leaves the user a choice: Ignore goes on with the next
        // storage, any other answer throws the same error on and ends the import. The lists of
        // boards and binders have no such question; their errors end the run directly.
        try {
            root = loadIfThere(fileName);
        } catch (const EZeError& e) {
            const int answer = MessageDlgText(
                m_request.Owner, SafeFormat(LoadResString(rsR2FCannotOpen), {fileName}) + u'\n' + e.message(),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbIgnore}, 0, TMsgDlgBtn::mbCancel);
            if (answer == mrIgnore)
                continue;
            throw;
        }
        if (!root)
            continue;
        for (TListEntry& cabinet : readEntries(root.get(), "Libs", "Lib", storage.folder)) {
            if (prefix)
                cabinet.name = storage.name + u'\\' + cabinet.name;
            // The protocol line has to come before the move, which takes the strings out of the
            // entry.
            protocol << cabinet.folder + u'=' + cabinet.name;
            cabinets.push_back(std::move(cabinet));
        }
    }
}

void TStorageWalk::readBinders(const TListEntry& board, const TR2FXmlNode& root)
{
    const TR2FXmlNode* list = firstChildPath(&root, QStringLiteral("Bdrs"));
    if (!list)
        return;
    // Matches "Bdr" and "Bdr2" to "Bdr9" in any case, but neither "Bdr1" nor "Bdr10".
    static const QRegularExpression binderName(QStringLiteral("^Bdr[2-9]?$"), QRegularExpression::CaseInsensitiveOption);
    for (const auto& entry : list->children) {
        if (!binderName.match(entry->name).hasMatch())
            continue;
        // A failure, such as a forbidden character in the path, costs this one binder and leaves a
        // line in the protocol. The binder joins the list as the last step, so a half-filled one
        // never gets there.
        try {
            auto binder = std::make_unique<TBinder>();
            // The trailing slash is needed later: readBinderPages and binderFile append names to
            // FilePath directly.
            binder->FilePath = WithTrailingSlash(JoinR2FPath(board.folder, entry->ChildValue(QStringLiteral("Path"))));
            binder->NamePath = board.name + u'\\';
            const TR2FXmlNode* e = entry.get();
            binder->Title1 = GetXmlNodeText(e, QStringLiteral("Title"), QStringLiteral("Pos"), QStringLiteral("1"));
            binder->Title2 = GetXmlNodeText(e, QStringLiteral("Title"), QStringLiteral("Pos"), QStringLiteral("2"));
            binder->Ref1 = GetXmlNodeText(e, QStringLiteral("MngInfo"), QStringLiteral("Pos"), QStringLiteral("1"));
            binder->Ref2 = GetXmlNodeText(e, QStringLiteral("MngInfo"), QStringLiteral("Pos"), QStringLiteral("2"));
            binder->KeyWord1 = GetXmlNodeText(e, QStringLiteral("Keywd"), QStringLiteral("Num"), QStringLiteral("1"));
            binder->KeyWord2 = GetXmlNodeText(e, QStringLiteral("Keywd"), QStringLiteral("Num"), QStringLiteral("2"));
            binder->BinderDate =
                R2FBinderDate(GetXmlNodeText(e, QStringLiteral("MngInfo"), QStringLiteral("Pos"), QStringLiteral("3")));
            protocol << binder->FilePath + u'=' + binder->Title1;
            binders.push_back(std::move(binder));
        } catch (const std::exception&) {
            protocol << LoadResString(rsR2FBinderError);
        }
    }
}

// Turns the image pages collected for one section into at most one document and empties the list
// for the next section. A single page gives a document even if its file is missing, which later
// counts as a broken link. Of three pages with one missing, the other two are merged; if several
// are all missing, the protocol lines are all that remains.
void TStorageWalk::addPending(const TBinder& binder, QStringList& pending, const QString& caption)
{
    if (pending.isEmpty())
        return;
    QStringList existing;
    for (const QString& file : std::as_const(pending)) {
        if (fileExists(file))
            existing << file;
        else
            protocol << SafeFormat(LoadResString(rsFileNotFound), {file});
    }
    // A single page is the document itself, found or not; of several, those found are merged.
    QString fileName;
    if (pending.size() == 1) {
        fileName = pending.first();
    } else if (!existing.isEmpty()) {
        fileName = m_tmpPath + QStringLiteral("Register.pdf");
        // Every merged section starts from the same name, so it is made unique before writing;
        // otherwise a later section would overwrite an earlier one.
        MakeFileNameUnique(fileName);
        MergePdfFiles(fileName, existing);
    }
    pending.clear();
    if (!fileName.isEmpty())
        addDocument(binder, fileName, caption, caption);
}

// Goes through the binder's page file twice. The first pass collects register and page names by
// source file ID; the second creates the documents, because the list of source files does not
// carry these names itself.
void TStorageWalk::readBinderPages(const TBinder& binder)
{
    const std::unique_ptr<TR2FXmlNode> root = loadIfThere(binder.FilePath + QStringLiteral("rk_pg.xml"));
    if (!root)
        return;
    m_progress.Step(3);

    // The registers and page names of the source files, by their "ID". They are this binder's
    // own: an "ID" of one binder says nothing of the pages of another.
    std::map<QString, QString> registers;
    std::map<QString, QString> pageNames;
    try {
        if (const TR2FXmlNode* pages = root->Child(QStringLiteral("Pages"))) {
            QString caption;
            for (const auto& page : pages->children) {
                const QString type = page->Attribute(QStringLiteral("Type"));
                // A page of type 11 starts a register, and its caption holds for the pages of type
                // 1 that follow. Pages before the first such page get an empty register.
                if (type == QLatin1String("11")) {
                    caption = page->ChildValue(QStringLiteral("Caption"));
                } else if (type == QLatin1String("1")) {
                    const TR2FXmlNode* parts = page->Child(QStringLiteral("Parts"));
                    const TR2FXmlNode* part = parts ? parts->Child(QStringLiteral("Part")) : nullptr;
                    const TR2FXmlNode* src = part ? part->Child(QStringLiteral("SrcFile")) : nullptr;
                    if (!src)
                        continue;
                    const QString id = src->Attribute(QStringLiteral("ID"));
                    // For a source file with several pages the last page decides the register, but
                    // the first caption that is not empty decides the name. With pages "A" in
                    // register 1 and "B" in register 2, the file goes to register 2 under the name
                    // "A".
                    registers[id] = caption;
                    QString& name = pageNames[id];
                    if (name.isEmpty())
                        name = page->ChildValue(QStringLiteral("Caption"));
                }
            }
        }
    } catch (const std::exception&) {
        // The names gathered before the error are kept, and the second pass still runs with them.
        protocol << LoadResString(rsR2FRegistersFailed);
    }

    for (const auto& child : root->children) {
        if (sameName(child->name, QStringLiteral("SrcFiles"))) {
            for (const auto& src : child->children) {
                if (!sameName(src->name, QStringLiteral("SrcFile")))
                    continue;
                const QString id = src->Attribute(QStringLiteral("ID"));
                const QString file = fileOf(binder, QStringLiteral("FILES/"), src->ChildValue(QStringLiteral("Name")));
                if (file.isEmpty())
                    continue;
                const auto named = pageNames.find(id);
                // Without a page caption the document takes the original file name from the source
                // file's entry.
                const QString name = named != pageNames.end() && !named->second.isEmpty()
                                         ? named->second
                                         : src->ChildValue(QStringLiteral("OrgName"));
                const auto reg = registers.find(id);
                addDocument(binder, file, reg != registers.end() ? reg->second : QString(), name);
            }
        } else if (sameName(child->name, QStringLiteral("Pages"))) {
            // The counter numbers the sections, including those with a caption. Pages before the
            // first section go under number 0, and a second section without a caption gets number
            // 2 even if the first had one.
            int counter = 0;
            QString caption = LoadResString(rsR2FRegister) + u'0';
            QStringList pending;
            for (const auto& page : child->children) {
                const QString type = page->Attribute(QStringLiteral("Type"));
                if (type == QLatin1String("1")) {
                    // Noted in the protocol only; the page is still taken with the image of part
                    // 1.
                    if (FindXmlNode(page.get(), QStringLiteral("Part"), QStringLiteral("Number"), QStringLiteral("2")))
                        protocol << LoadResString(rsR2FSeveralParts);
                    const TR2FXmlNode* src = FindXmlNode(page.get(), QStringLiteral("SrcFile"));
                    // A source file with an ID already became a document through the "SrcFiles"
                    // list. Only pages whose source has no ID are taken as single images here, so
                    // no content is imported twice.
                    if (!src || !src->Attribute(QStringLiteral("ID")).isEmpty() ||
                        !sameName(page->name, QStringLiteral("Page")))
                        continue;
                    // A page without its first part names no image file.
                    const TR2FXmlNode* part =
                        FindXmlNode(page.get(), QStringLiteral("Part"), QStringLiteral("Number"), QStringLiteral("1"));
                    const QString image = part ? part->ChildValue(QStringLiteral("ImgName")) : QString();
                    if (image.isEmpty())
                        continue;
                    const QString file = fileOf(binder, QStringLiteral("CONTENTS/"), image);
                    if (file.isEmpty())
                        continue;
                    pending << file;
                    protocol << file;
                } else if (type == QLatin1String("11")) {
                    // The collected pages belong to the section that ends here, so they are
                    // written out before the caption changes.
                    addPending(binder, pending, caption);
                    ++counter;
                    caption = page->ChildValue(QStringLiteral("Caption"));
                    if (caption.isEmpty())
                        caption = LoadResString(rsR2FRegister) + QString::number(counter);
                    protocol << LoadResString(rsR2FNewSection) + caption;
                } else {
                    protocol << SafeFormat(LoadResString(rsR2FPageIgnored),
                                           {page->Attribute(QStringLiteral("Num")), type});
                }
            }
            // No further section start follows the last pages, so they are written out here.
            addPending(binder, pending, caption);
        }
    }
}

// Descends level by level: storages, cabinets, boards, binders, then the binders' pages. Each
// level is read completely before the next begins, so the labels can show a total and the protocol
// is grouped by level.
void TStorageWalk::Run()
{
    // Storages.
    stage("Storages...");
    // Relative paths in the storage file count from the folder the file lies in.
    const QString listFolder = QFileInfo(m_request.StorageFile).absolutePath();
    std::vector<TListEntry> storages;
    {
        // The storage file is loaded without loadIfThere: without it there is nothing to walk, so
        // an error ends the run.
        const std::unique_ptr<TR2FXmlNode> root = LoadR2FXmlFile(m_request.StorageFile);
        storages = readEntries(root.get(), "Strs", "Str", listFolder);
    }
    for (const TListEntry& storage : storages)
        protocol << storage.folder + u'=' + storage.name;

    // Cabinets.
    stage("Cabinets...");
    std::vector<TListEntry> cabinets;
    readCabinets(storages, cabinets);

    // Boards.
    stage("Boards...");
    std::vector<TListEntry> boards;
    for (size_t i = 0; i < cabinets.size(); ++i) {
        label(rsR2FCabinet, int(i) + 1, int(cabinets.size()));
        const TListEntry& cabinet = cabinets[i];
        const std::unique_ptr<TR2FXmlNode> root = loadIfThere(appendPath(cabinet.folder, QStringLiteral("/rk_cab.xml")));
        if (!root)
            continue;
        for (TListEntry& board : readEntries(root.get(), "Cabs", "Cab", cabinet.folder)) {
            // The names grow into a path along the way: cabinet "Lib1" and board "Top" give
            // "Lib1\Top", which ends up as the project of the documents.
            board.name = cabinet.name + u'\\' + board.name;
            protocol << board.folder + u'=' + board.name;
            boards.push_back(std::move(board));
        }
    }

    // Binders.
    stage("Binders...");
    for (size_t i = 0; i < boards.size(); ++i) {
        label(rsR2FBoard, int(i) + 1, int(boards.size()));
        const std::unique_ptr<TR2FXmlNode> root = loadIfThere(appendPath(boards[i].folder, QStringLiteral("/rk_bdr.xml")));
        if (root)
            readBinders(boards[i], *root);
    }
    storages.clear();
    cabinets.clear();
    boards.clear();
    // The walk is given three quarters of the bar: each binder whose page file could be loaded
    // steps by 3 out of 4. The last quarter is left for filling the table.
    m_progress.SetNormalProgress(0, 4 * int(binders.size()));

    // The binders' files and pages.
    stage("Files...");
    for (size_t i = 0; i < binders.size(); ++i) {
        label(rsR2FBinder, int(i) + 1, int(binders.size()));
        readBinderPages(*binders[i]);
    }
}

// The memory table's values of a document, in field order, before cutting.
QStringList rowOf(const TRackDocument& doc)
{
    // Empty parts are left out together with their backslash. Project "Lib1\Top", title "2019" and
    // sheet "Bills" give the folder "Lib1\Top\2019" and the structure "Lib1\Top\2019\Bills";
    // without a sheet both are the same.
    const TBinder& b = *doc.pBinder;
    QString folder = doc.Project;
    if (!b.Title1.isEmpty())
        folder += u'\\' + b.Title1;
    QString structure = folder;
    if (!doc.Sheet.isEmpty())
        structure += u'\\' + doc.Sheet;
    return {structure, folder,  doc.Project, b.Title1,   b.Title2,   doc.Sheet,
            doc.DocName, b.Ref1, b.Ref2,      b.KeyWord1, b.KeyWord2, doc.FileName};
}

}  // namespace

// ---------------------------------------------------------------- the element tree

QString TR2FXmlNode::Attribute(const QString& attrName) const { return attributes.value(attrName).toString(); }

// Compares names with regard to case and looks at direct children only, unlike FindXmlNode, which
// ignores case and searches all levels.
const TR2FXmlNode* TR2FXmlNode::Child(const QString& childName) const
{
    for (const auto& child : children)
        if (child->name == childName)
            return child.get();
    return nullptr;
}

QString TR2FXmlNode::ChildValue(const QString& childName) const
{
    const TR2FXmlNode* child = Child(childName);
    return child ? child->text : QString();
}

// Builds the element tree from the reader's flat list of nodes, using their depth. "open" holds
// the path from the root to the current element as raw pointers; the tree itself owns the
// elements. Throws when the document has no element at all.
std::unique_ptr<TR2FXmlNode> LoadR2FXmlFile(const QString& fileName)
{
    const TInvoiceXml xml = ReadInvoiceXml(fileName);
    std::unique_ptr<TR2FXmlNode> root;
    std::vector<TR2FXmlNode*> open;
    for (const TInvoiceXmlNode& node : xml.nodes) {
        // Closes the elements that ended before this node. With depths counted from 1, a node of
        // depth 3 keeps the first two open elements, and the second of them is its parent.
        if (open.size() >= size_t(node.depth))
            open.resize(size_t(node.depth - 1));
        if (node.type == TXmlNodeType::ntElement) {
            auto element = std::make_unique<TR2FXmlNode>();
            element->name = node.localName;
            element->attributes = node.attributes;
            // The address is taken before the move, as the unique_ptr is empty afterwards.
            TR2FXmlNode* raw = element.get();
            if (open.empty()) {
                // Only the first top element becomes the root. A further one is not opened either,
                // so its descendants are skipped in the same way.
                if (root)
                    continue;
                root = std::move(element);
            } else {
                open.back()->children.push_back(std::move(element));
            }
            open.push_back(raw);
        } else if (node.type == TXmlNodeType::ntText || node.type == TXmlNodeType::ntCData) {
            // Text goes to every open element, so an element's text includes that of its
            // descendants: for <a>x<b>y</b></a>, "a" holds "xy" and "b" holds "y".
            for (TR2FXmlNode* element : open)
                element->text += node.value;
        }
    }
    if (!root)
        throw EZeError(SafeFormat(LoadResString(rsR2FCannotOpen), {fileName}));
    return root;
}

// Searches below the parent, not the parent itself, and depth first: the whole subtree of a child
// comes before its next sibling. Without an attribute name the element name alone decides. A null
// parent gives null, so calls can be nested.
const TR2FXmlNode* FindXmlNode(const TR2FXmlNode* parent, const QString& name, const QString& attrName,
                               const QString& attrValue)
{
    if (!parent)
        return nullptr;
    for (const auto& child : parent->children) {
        // hasAttribute keeps a missing attribute apart from an empty one: a search for an empty
        // value does not match an element without the attribute.
        if (sameName(child->name, name) &&
            (attrName.isEmpty() || (child->attributes.hasAttribute(attrName) && child->Attribute(attrName) == attrValue)))
            return child.get();
        if (const TR2FXmlNode* found = FindXmlNode(child.get(), name, attrName, attrValue))
            return found;
    }
    return nullptr;
}

QString GetXmlNodeText(const TR2FXmlNode* parent, const QString& name, const QString& attrName,
                       const QString& attrValue)
{
    // Two searches in one: the element with the attribute, then the first "Text" anywhere below
    // it. If either is missing, the result is empty.
    const TR2FXmlNode* text = FindXmlNode(FindXmlNode(parent, name, attrName, attrValue), QStringLiteral("Text"));
    return text ? text->text : QString();
}

// ---------------------------------------------------------------- binders and documents

QString JoinR2FPath(const QString& folder, const QString& path)
{
    // Backslashes are turned before the test for an absolute path, so a name starting with a
    // backslash counts as absolute too.
    QString second = path;
    second.replace(u'\\', u'/');
    checkPathChars(second);
    // An absolute path stands for itself and the folder is ignored. Otherwise "S/A" and "B1" give
    // "S/A/B1", and an empty path gives the folder unchanged.
    if (second.startsWith(u'/') || isDrivePath(second))
        return second;
    QString first = folder;
    first.replace(u'\\', u'/');
    checkPathChars(first);
    if (second.isEmpty())
        return first;
    return WithTrailingSlash(first) + second;
}

QDate R2FBinderDate(const QString& text)
{
    // Reads year, month and day at fixed positions and ignores the separators and whatever
    // follows: "2019-03-05T10:00" gives 5 March 2019. Shorter texts, parts that are no numbers and
    // impossible days such as 30 February give a null date.
    const QString t = text.left(10);
    if (t.size() < 10)
        return {};
    bool y = false, m = false, d = false;
    const QDate date(t.mid(0, 4).toInt(&y), t.mid(5, 2).toInt(&m), t.mid(8, 2).toInt(&d));
    return y && m && d && date.isValid() ? date : QDate();
}

TRackDocument::TRackDocument(const TBinder* ABinder, const QString& AFileName, const QString& AProject,
                             const QString& ASheet, const QString& ADocName)
    : FileName(AFileName), Project(AProject), Sheet(ASheet), DocName(ADocName), pBinder(ABinder)
{
}

// ---------------------------------------------------------------- the run

QStringList R2FMemTableFields()
{
    QStringList names;
    for (const char* name : kMemTableFields)
        names << QString::fromLatin1(name);
    return names;
}

// Runs the whole import: asks for the start, walks the storage, writes and opens the protocol,
// fills the memory table, warns about long paths and broken links, and finally hands the table to
// ImportTable. Each dialog not answered with OK ends the run early with the result so far.
TRack2FilerResult ImportRack2Filer(const TRack2FilerRequest& request)
{
    TRack2FilerResult result;
    // The table and the place for the temporary path are required. ImportTable, ShowTable and
    // Destination may be missing; their steps are then left out.
    if (!request.MemTable || !request.TmpPath)
        throw EDeveloperError(QStringLiteral("ImportRack2Filer"));
    const QString title = LoadResString(rsR2FTitle);
    if (MessageDlgTitled(request.Owner, title, LoadResString(rsR2FStep1), TMsgDlgType::mtConfirmation,
                         {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp}, kR2FHelpStart,
                         TMsgDlgBtn::mbOK) != mrOk)
        return result;

    QString tmp = QDir::cleanPath(GetProgramTempDir() + title);
    // The name is made unique before the folder is created, so each run gets a folder of its own
    // for its protocol and merged files.
    MakeFileNameUnique(tmp);
    if (!CreateFolderPath(tmp))
        throw EZeError(SafeFormat(LoadResString(rsFolderNotCreated), {tmp + u'/'}));
    // The slash is added last because the protocol's name and the merged files are appended to
    // this path directly. The caller receives it before the walk starts, and so knows the folder
    // even if the run is cancelled.
    tmp += u'/';
    *request.TmpPath = tmp;

    TFDMemTable& table = *request.MemTable;
    // The table is closed whatever ends the run.
    struct TableCloser {
        TFDMemTable& table;
        ~TableCloser() { table.Close(); }
    } closer{table};

    std::unique_ptr<IProgressWindow> progress =
        CreateProgressWindow(LoadResString(rsR2FStep1), QString(), 100, true, false, request.Owner);
    progress->SetCaption(title + QStringLiteral("..."));
    progress->SetMarqueeProgress();
    progress->Show();

    try {
        TStorageWalk walk(request, *progress, tmp);
        {
            // The wait cursor lasts for the walk alone and is also taken back when the walk
            // throws.
            std::optional<WaitCursor> wait(std::in_place);
            walk.Run();
        }

        progress->SetLabelBottom(LoadResString(rsR2FLog));
        walk.stage("Erfasste Daten...");
        for (const auto& doc : walk.documents) {
            const TBinder& b = *doc->pBinder;
            walk.protocol << QStringList{doc->DocName, doc->FileName, b.NamePath, b.Title1, b.Title2, b.Ref1, b.Ref2,
                                         b.KeyWord1, b.KeyWord2, protocolDate(b.BinderDate)}
                                 .join(QStringLiteral(" | "));
        }
        result.ProtocolFile = tmp + QLatin1String(kR2FProtocolFile);
        // Written as map files are: UTF-8 lines with byte-order mark, in one piece.
        SaveMapFile(result.ProtocolFile, walk.protocol);
        result.Protocol = walk.protocol;
        // Comes before the count is checked, so the protocol is opened even if no document was
        // found.
        OpenAddress(result.ProtocolFile);

        const int count = int(walk.documents.size());
        if (count == 0) {
            progress->Close();
            MessageDlgText(request.Owner, SafeFormat(LoadResString(rsR2FFilesFound), {0}), TMsgDlgType::mtInformation,
                           {TMsgDlgBtn::mbOK});
            return result;
        }

        std::vector<TFDFieldDef> defs;
        for (const QString& name : R2FMemTableFields())
            defs.push_back({name, ftWideString, kFieldSize});
        table.CreateDataSet(defs);
        // Takes the bar to three quarters and changes its unit from binders to documents.
        progress->SetNormalProgress(3 * count, 4 * count);
        const QStringList names = R2FMemTableFields();
        for (int i = 0; i < count; ++i) {
            // Updates the label and looks for a cancel at every 20th row and at each of the last
            // 99. With 250 documents these are the rows 0, 20 and so on up to 140, then each from
            // 151; up to 100 documents it is every row.
            if (i % 20 == 0 || i > count - 100) {
                progress->SetLabelBottom(LoadResString(rsR2FDocument) + QStringLiteral(" %1/%2").arg(i + 1).arg(count));
                if (progress->CheckUserCancel())
                    return result;
                progress->Step();
            }
            const QStringList values = rowOf(*walk.documents[size_t(i)]);
            // Measured on the structure path before it is cut, since it is compared with the size
            // of the destination's project field below.
            result.Longest = std::max(result.Longest, int(values.first().size()));
            table.Append();
            for (int f = 0; f < names.size(); ++f)
                table.FieldByName(names[f]).SetAsString(values[f].left(kFieldSize));
            table.Post();
            // Tests the name as it stands in the table. A path of 300 characters is stored with
            // 254 and counts as broken even if the full path exists.
            if (!fileExists(values.last().left(kFieldSize)))
                ++result.BrokenLinks;
        }
        // Refused files have no row in the table, so the loop above could not count them.
        result.BrokenLinks += walk.refused;
        // The progress window is closed and destroyed before the questions that follow.
        progress->Close();
        progress.reset();

        if (DevActive && request.ShowTable)
            request.ShowTable(table);

        const TField* project = request.Destination ? request.Destination->FindField(QStringLiteral("project")) : nullptr;
        // The warning needs a project field with a known size: with a size of 100 and a longest
        // path of 180 the user is asked, while a missing field or size 0 skips the question.
        if (project && project->Size() > 0 && project->Size() < result.Longest) {
            QString text = SafeFormat(LoadResString(rsR2FProjectTooShort), {result.Longest, project->Size()});
            // The additional hint appears only for project fields of up to 249 characters.
            if (project->Size() <= 249)
                text += u'\n' + LoadResString(rsR2FProjectHint);
            if (MessageDlgTitled(request.Owner, title, text, TMsgDlgType::mtWarning,
                                 {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp}, kR2FHelpProjectLength,
                                 TMsgDlgBtn::mbOK) != mrOk)
                return result;
        }
        if (result.BrokenLinks > 0 &&
            MessageDlgTitled(request.Owner, title, SafeFormat(LoadResString(rsR2FBrokenLinks), {result.BrokenLinks}),
                             TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp},
                             kR2FHelpBrokenLinks, TMsgDlgBtn::mbOK) != mrOk)
            return result;

        if (request.ImportTable) {
            // After the appends the table stands on its last row, so it is set back to the first
            // one for the import.
            table.First();
            request.ImportTable(table);
            // Set after the call, so an exception from ImportTable leaves the run unmarked.
            result.Imported = true;
        }
    } catch (const TRunCancelled&) {
        // The exception comes from the walk alone, before the protocol is saved, so the result
        // names no protocol file. Other exceptions are not caught here and reach the caller.
        return result;
    }
    return result;
}

}  // namespace zv
