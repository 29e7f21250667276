/*
 * Turns an ELOoffice archive into a tree of folders and documents, shows single documents and
 * hands the found files to the importer. LoadEloArchiveTree first settles where the document files
 * lie, then a reader adds the folders level by level and after them the documents, each with its
 * file, path and keywords. The tree is the shared state: ImportEloDocuments later walks its nodes
 * and takes those that carry a document and the "found" image, without asking the database again.
 * Node and document pointers stay valid until the tree is cleared, which each new loading does
 * first.
 */
#include "admin/import/elo_import.h"

#include <algorithm>
#include <exception>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "admin/import/db_import_exchange.h"
#include "admin/import/db_import_map.h"
#include "admin/import/db_import_source.h"
#include "archive/archive_db.h"
#include "capture/import/importer.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/ansi_codec.h"
#include "foundation/exceptions.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kElo = QStringLiteral("ELOoffice");
// Byte position in the ".ept" file where the text of the document folder begins; a file of 282
// bytes or fewer counts as having none.
constexpr qint64 kEptFolderOffset = 282;
// The objtype of a record decides what it is: 1 to 253 is a folder and at the same time its level,
// 254 to 9989 a document. Both document bounds are used exclusively, so these three constants must
// be changed together.
constexpr int kFolderLevels = 253;
constexpr int kFirstDocType = 254;
constexpr int kEndDocType = 9990;

// Folder paths here end in "/", because file and folder names are appended to them directly.
QString withSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Cuts the last suffix only: "D:/a/x.old.mdb" gives "D:/a/x.old". A name without a suffix comes
// back unchanged.
QString withoutExtension(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.suffix().isEmpty() ? fileName : fileName.left(fileName.size() - info.suffix().size() - 1);
}

// An empty path is no folder, so the empty result of EloFolderFromEptFile simply leads on to the
// next guess.
bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Trims blanks and control characters at both ends.
QString trimControls(const QString& text)
{
    // NUL lies below the blank and is trimmed as well. Text made of such characters alone ends
    // with begin == end and gives an empty string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1) <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

// Sets name=value in the list: an existing line of the name is replaced where it stands.
void setValue(QStringList& lines, const QString& name, const QString& value)
{
    // The "=" belongs to the compared prefix, so that setting "Name" leaves a line "Name2=..."
    // alone. The comparison is case-sensitive.
    const QString prefix = name + u'=';
    for (QString& line : lines)
        if (line.startsWith(prefix)) {
            line = prefix + value;
            return;
        }
    lines << prefix + value;
}

// The stars set this node apart from the folders that come from the archive.
QString undefinedFolderText()
{
    return QStringLiteral("* ") + LoadResString(rsEloFolder) + u' ' + LoadResString(rsEloNotDefined) +
           QStringLiteral(" *");
}

QString withoutFileText()
{
    return SafeFormat(LoadResString(rsEloWithout), {LoadResString(rsEloDocument), LoadResString(rsEloFile)});
}

// The UP folders of the document folder, by name, each with trailing "/".
QStringList upFolders(const QString& documentFolder)
{
    // The folder must be passed with its trailing "/". The order by name matters to
    // FindEloDocFile, where a hit in a later folder replaces one in an earlier folder.
    QStringList folders;
    const QDir dir(documentFolder);
    for (const QString& name : dir.entryList({QStringLiteral("UP*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        folders << documentFolder + name + u'/';
    return folders;
}

// One reading of the archive into the tree.
class EloReader {
public:
    // One object serves one Read: the counters and the undefined-folder node are set up at
    // construction and not reset afterwards. Tree and connection are held by reference and must
    // outlive the reader.
    EloReader(TEloTree& tree, TFDConnection& connection, QWidget* owner)
        : m_tree(tree), m_connection(connection), m_owner(owner)
    {
    }

    // Links the archive's objid to the node made for it. The node belongs to the tree, and its
    // address stays the same while the tree grows.
    struct Folder {
        int objID;
        QString caption;
        TEloNode* node;
    };

    // The node of a known folder, else the undefined-folder node (made first at the top on
    // first use), whose use is counted.
    TEloNode* FindEloFolderNode(int objID)
    {
        // With a duplicate objid the folder read first wins.
        for (const Folder& f : m_folders)
            if (f.objID == objID)
                return f.node;
        if (!m_undefined)
            m_undefined = m_tree.AddTop(undefinedFolderText(), true);
        // Counts folders and documents alike, so one missing folder with five direct entries adds
        // five.
        ++m_result.UndefinedUses;
        return m_undefined;
    }

    // Runs in a fixed order: count the records, collect the UP folders, read the folders, then the
    // documents. A stop by the user keeps what was read so far and is reported in Stopped.
    TEloLoadResult Read(const QString& databaseFile, const QString& documentFolder)
    {
        std::unique_ptr<IProgressWindow> progress = CreateProgressWindow(
            databaseFile, SafeFormat(LoadResString(rsEloOpenPattern), {LoadResString(rsEloDatabase)}), 100, true,
            true, m_owner);
        progress->SetCaption(UpperFirstChar(LoadResString(rsEloPrepare)) + QStringLiteral(": ") + kElo);
        // Cancelling stays disabled until the loops begin, since nothing before them asks for it.
        progress->SetCancelEnabled(false);
        WaitCursor wait;

        TFDQuery query(&m_connection);
        query.Open(QStringLiteral("SELECT * FROM objekte"));
        // The maximum covers folders and documents together, because both loops step the same
        // window. Records whose objtype is in neither range are never stepped, so the bar may end
        // below it.
        progress->SetMaximum(query.RecordCount());
        query.Close();
        progress->SetLabelBottom(LoadResString(rsEloSearchFolder));
        const QStringList folders = upFolders(documentFolder);
        progress->SetLabelBottom(QString());
        progress->SetCancelEnabled(true);

        query.Open(QStringLiteral("SELECT * FROM objekte WHERE objtype < %1").arg(kFirstDocType));
        const int folderCount = query.RecordCount();
        query.Close();

        // Going up level by level makes the parents exist before their children: a folder of level
        // 3 finds its parent of level 2 in m_folders. A parent that is missing, or of the same or
        // a deeper level, is not there yet, and the folder goes below the undefined-folder node.
        for (int level = 1; level <= kFolderLevels && !m_result.Stopped; ++level) {
            query.Open(QStringLiteral("SELECT * FROM objekte WHERE objtype = %1").arg(level));
            for (; !query.Eof(); query.Next()) {
                ++m_result.Folders;
                progress->SetLabelBottom(LoadResString(rsEloFolder) + SafeFormat(QStringLiteral(" (%d): "), {level}) +
                                         SafeFormat(LoadResString(rsProgressCount), {m_result.Folders, folderCount}));
                const QString caption = query.FieldByName(QStringLiteral("objshort")).AsString();
                // A level 1 folder goes to the top whatever its objparent says.
                TEloNode* node =
                    level == 1 ? m_tree.AddTop(caption)
                               : m_tree.AddChild(FindEloFolderNode(query.FieldByName(QStringLiteral("objparent")).AsInteger()),
                                                 caption);
                // Registered only after its parent was looked up, so a folder naming itself as
                // parent lands below the undefined-folder node instead of forming a cycle.
                m_folders.push_back({query.FieldByName(QStringLiteral("objid")).AsInteger(), caption, node});
                progress->Step();
                if (progress->CheckUserCancel()) {
                    // The break leaves only this level; the flag ends the outer loop and also
                    // keeps the documents from being read.
                    m_result.Stopped = true;
                    break;
                }
            }
            query.Close();
        }

        if (!m_result.Stopped)
            readDocuments(query, folders, *progress);

        progress->Close();
        progress.reset();
        m_folders.clear();
        // One document without its file is enough to ask for the images in the tree.
        m_result.ShowImages = m_result.NotFound > 0 || m_result.WithoutFile > 0;
        return m_result;
    }

private:
    void readDocuments(TFDQuery& query, const QStringList& folders, IProgressWindow& progress)
    {
        // A second query is needed for the keywords: the TEloDocument constructor runs a statement
        // for each document while the outer query is still being walked.
        TFDQuery objKeys(&m_connection);
        query.Open(QStringLiteral("SELECT * FROM objekte WHERE objtype < %1 AND objtype > %2")
                       .arg(kEndDocType)
                       .arg(kFolderLevels));
        const int count = query.RecordCount();
        int recNo = 0;
        for (; !query.Eof(); query.Next()) {
            ++recNo;
            progress.SetLabelBottom(LoadResString(rsEloDocuments) + QStringLiteral(": ") +
                                    SafeFormat(LoadResString(rsProgressCount), {recNo, count}));
            TEloNode* parent = FindEloFolderNode(query.FieldByName(QStringLiteral("objparent")).AsInteger());
            const int objDoc = query.FieldByName(QStringLiteral("objdoc")).AsInteger();
            // The file name is objdoc as eight hexadecimal digits in capitals: 26 becomes
            // "0000001A". The unsigned cast turns a negative number into eight digits as well (-1
            // gives "FFFFFFFF") instead of a minus sign.
            const QString baseName =
                QString::number(quint32(objDoc), 16).rightJustified(8, u'0').toUpper();
            const QString file = FindEloDocFile(folders, baseName, m_owner);
            // Lower case makes ".PDF" and ".pdf" one entry in the list of extensions.
            const QString ext = file.isEmpty() ? QString() : u'.' + QFileInfo(file).suffix().toLower();
            if (!file.isEmpty() && !m_result.Extensions.contains(ext)) {
                m_result.Extensions << ext;
                m_result.Extensions.sort();
            }
            const bool found = !file.isEmpty() && QFileInfo(file).isFile();
            QString status;
            // A file on disk counts as found whatever objdoc is. Without one, objdoc decides:
            // above 0 the archive names a file that is missing, otherwise the document has none.
            if (found) {
                ++m_result.Found;
                status = file;
            } else if (objDoc > 0) {
                ++m_result.NotFound;
                status = LoadResString(rsEloNotFound);
            } else {
                ++m_result.WithoutFile;
                status = withoutFileText() + QStringLiteral(", objdoc<1");
            }

            const QString caption = query.FieldByName(QStringLiteral("objshort")).AsString();
            QString text = caption;
            // The id of the unknown parent is shown, because the shared undefined-folder node no
            // longer tells which folder was meant.
            if (parent == m_undefined)
                text += QStringLiteral(" (") + query.FieldByName(QStringLiteral("objparent")).AsString() + u')';
            text += QStringLiteral(" (") + status + u')';
            // The node must exist below its parent before the document is made, since the
            // TEloDocument constructor climbs from it to build the folder path.
            TEloNode* node = m_tree.AddChild(parent, text);
            node->Data = std::make_unique<TEloDocument>(query.FieldByName(QStringLiteral("objid")).AsInteger(), caption,
                                                        found ? file : QString(), node, objKeys);
            node->ImageIndex = found ? kEloImageFound : kEloImageMissing;
            // The mark climbs to the top, so a gap deep in the tree is visible on closed folders
            // too. Nothing sets it back when a later document of the same folder is found.
            if (!found)
                for (TEloNode* up = parent; up; up = up->Parent)
                    up->ImageIndex = kEloImageMissing;
            progress.Step();
            if (progress.CheckUserCancel()) {
                m_result.Stopped = true;
                break;
            }
        }
        query.Close();
    }

    TEloTree& m_tree;
    TFDConnection& m_connection;
    QWidget* m_owner;
    std::vector<Folder> m_folders;
    // Null until the first record with an unknown parent; the node itself belongs to the tree.
    TEloNode* m_undefined = nullptr;
    TEloLoadResult m_result;
};

// The file-type warning's text for the extensions no application is known for; empty when
// there are none.
QString unknownTypesText(const QStringList& extensions, TApplDatabase& applDB)
{
    // Works on extensions with their dot, as the reader collects them. The German text is put
    // together from parts around a help link, other languages use one pattern with the list.
    QStringList unknown;
    for (const QString& ext : extensions)
        if (!ext.isEmpty() && applDB.GetApplNameForExt(ext).isEmpty())
            unknown << ext;
    if (unknown.isEmpty())
        return {};
    const QString list = unknown.join(QStringLiteral(", "));
    if (!TConfiguration::CurrUsingGermanResources())
        return SafeFormat(LoadResString(rsEloNoApplication), {list});
    return LoadResString(rsEloUnknownTypes) + list + u'\n' + LoadResString(rsEloRegisterBefore) +
           SafeFormat(QStringLiteral("<a href=\"helpcontext:%d\">%s</a>"),
                      {kEloHelpFileTypes, LoadResString(rsEloRegister)}) +
           u'.';
}

}  // namespace

// ---------------------------------------------------------------- tree

TEloTree::TEloTree() = default;
TEloTree::~TEloTree() = default;

TEloNode* TEloTree::AddTop(const QString& text, bool atFront)
{
    // The plain pointer is taken before ownership moves into the vector. It stays good when the
    // vector grows or when a node is inserted at the front, as only the owning pointers move.
    auto node = std::make_unique<TEloNode>();
    node->Text = text;
    TEloNode* raw = node.get();
    m_top.insert(atFront ? m_top.begin() : m_top.end(), std::move(node));
    return raw;
}

// The parent must not be null; top nodes are made by AddTop.
TEloNode* TEloTree::AddChild(TEloNode* parent, const QString& text)
{
    auto node = std::make_unique<TEloNode>();
    node->Text = text;
    node->Parent = parent;
    parent->Children.push_back(std::move(node));
    return parent->Children.back().get();
}

// Destroys the nodes with their children and documents, so pointers from AddTop, AddChild or Nodes
// must not be used afterwards.
void TEloTree::Clear()
{
    m_top.clear();
}

std::vector<TEloNode*> TEloTree::Nodes() const
{
    // Lists each node before its children, in display order, using its own stack instead of
    // recursion. Siblings are pushed backwards so that the first is popped first: top nodes A
    // (with children B and C) and D give A, B, C, D.
    std::vector<TEloNode*> nodes;
    std::vector<TEloNode*> stack;
    for (auto it = m_top.rbegin(); it != m_top.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        TEloNode* node = stack.back();
        stack.pop_back();
        nodes.push_back(node);
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
            stack.push_back(it->get());
    }
    return nodes;
}

// ---------------------------------------------------------------- documents

TEloDocument::TEloDocument(int objID, const QString& caption, const QString& fileName, TEloNode* node,
                           TFDQuery& objKeys)
    : ObjID(objID), Caption(caption), FileName(fileName), pNode(node)
{
    // Climbs from the parent to the top and puts each text in front, giving "Top\Middle\Parent"
    // without the document itself. A top node or a null node gives an empty path.
    QStringList above;
    for (TEloNode* up = node ? node->Parent : nullptr; up; up = up->Parent)
        above.prepend(up->Text);
    Project = above.join(u'\\');
    // The id is the archive's integer key: the statement holds a number, never outside text.
    objKeys.Close();
    // Keywords become "name=value" lines. Empty values are left out, and a name that occurs again
    // replaces the earlier value in its place.
    objKeys.Open(QStringLiteral("SELECT * FROM objkeys WHERE parentid=%1").arg(objID));
    for (; !objKeys.Eof(); objKeys.Next()) {
        const QString value = objKeys.FieldByName(QStringLiteral("okeydata")).AsString();
        if (!value.isEmpty())
            setValue(Props, objKeys.FieldByName(QStringLiteral("okeyname")).AsString(), value);
    }
    objKeys.Close();
}

// ---------------------------------------------------------------- folders and files

QString EloFolderFromEptFile(const QString& databaseFile)
{
    // Each failure here (no companion file, unreadable, too short, no text) gives an empty string
    // rather than an error, so the caller can try other places.
    const QString eptFile = CompanionFile(databaseFile, QStringLiteral(".ept"));
    if (eptFile.isEmpty())
        return {};
    QFile file(eptFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= kEptFolderOffset || !file.seek(kEptFolderOffset))
        return {};
    // Trimming comes before the cut at NUL: leading NULs would otherwise cut the text down to
    // nothing.
    QString text = trimControls(fromAnsi(file.readAll()));
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    text.replace(u'\\', u'/');
    // A leading "@" stands for the folder of the database: "@DOCS" beside "D:/a/x.mdb" becomes
    // "D:/a/DOCS/".
    if (text.startsWith(u'@'))
        text = QFileInfo(databaseFile).absolutePath() + u'/' + text.mid(1);
    // Must be tested before withSlash, which would turn an empty text into "/", the root folder.
    if (text.isEmpty())
        return {};
    return withSlash(QDir::cleanPath(text));
}

// Returns the folder that contains the UP folders, with trailing "/", or an empty string when the
// user cancels. The folder from the ".ept" file is taken without a question if it exists.
QString FindEloDocumentFolder(const QString& databaseFile)
{
    const QString ept = EloFolderFromEptFile(databaseFile);
    if (isFolder(ept))
        return ept;
    const QString base = withoutExtension(databaseFile);
    // For "D:/a/x.mdb" the guesses are "D:/a/x/UP000000/" and "D:/a/x_1/UP000000/". Only the first
    // is taken silently; the second, if it exists, is offered as the default of the question.
    QString folder = base + QStringLiteral("/UP000000/");
    if (!isFolder(folder)) {
        const QString second = base + QStringLiteral("_1/UP000000/");
        if (isFolder(second))
            folder = second;
        if (!InputQuery(kElo, LoadResString(rsEloDocFolder), folder))
            return {};
        if (!isFolder(folder))
            throw EZeError(SafeFormat(LoadResString(rsEloFolderMissing), {folder}));
    }
    // The path found or entered names an UP folder, and its parent is wanted. cleanPath has to
    // drop the trailing "/" first, else path() would return the UP folder itself:
    // "D:/a/x/UP000000/" gives "D:/a/x/".
    return withSlash(QFileInfo(QDir::cleanPath(folder)).path());
}

QString FindEloDocFile(const QStringList& folders, const QString& baseName, QWidget* owner)
{
    // All folders are searched even after a hit, so that duplicates are noticed. The result is the
    // first file by name in the last folder with a hit; two files in one folder and one in a later
    // folder give a count of 3 and the later file. No hit gives an empty string.
    QString result;
    int count = 0;
    for (const QString& folder : folders) {
        const QStringList files =
            QDir(folder).entryList({baseName + QStringLiteral(".*")}, QDir::Files | QDir::Hidden, QDir::Name);
        if (files.isEmpty())
            continue;
        count += int(files.size());
        result = withSlash(folder) + files.first();
    }
    // The user is asked only about duplicates. OK goes on with the chosen file; Cancel raises an
    // error that ends the whole reading, not just this document.
    if (count > 1 &&
        MessageDlgText(owner,
                       QString::number(count) + LoadResString(rsEloFilesFor) + baseName + LoadResString(rsEloFoundEnd),
                       TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) == mrCancel)
        throw EZeError(LoadResString(rsEloAbort));
    return result;
}

// ---------------------------------------------------------------- reading

QString EloSummaryText(const TEloLoadResult& r)
{
    QStringList lines;
    lines << QString::number(r.Folders) + u' ' + LoadResString(rsEloFolder);
    // Files are those the archive expects: 40 found and 2 not found give 42. Documents without a
    // file are not among them and get their own line.
    lines << QString::number(r.Found + r.NotFound) + u' ' + LoadResString(rsEloFiles);
    lines << QString::number(r.Found) + u' ' + LoadResString(rsEloFound);
    lines << QString::number(r.NotFound) + u' ' + LoadResString(rsEloNotFound);
    if (r.WithoutFile > 0)
        lines << SafeFormat(QStringLiteral("%d ") + LoadResString(rsEloWithout),
                            {r.WithoutFile, LoadResString(rsEloDocumentsOpt), LoadResString(rsEloFile)});
    if (r.UndefinedUses > 0)
        lines << QString::number(r.UndefinedUses) + QStringLiteral("x ") + LoadResString(rsEloFolder) + u' ' +
                     LoadResString(rsEloNotDefined);
    return lines.join(u'\n');
}

TEloLoadResult LoadEloArchiveTree(TEloTree& tree, TFDConnection& connection, const QString& databaseFile,
                                  TApplDatabase* applDB, QWidget* owner)
{
    // Cleared before the folder is looked for, so a cancelled question or an error there leaves an
    // empty tree and not the former archive.
    tree.Clear();
    const QString documentFolder = FindEloDocumentFolder(databaseFile);
    if (documentFolder.isEmpty()) {
        TEloLoadResult cancelled;
        cancelled.Cancelled = true;
        return cancelled;
    }
    TEloLoadResult result;
    try {
        EloReader reader(tree, connection, owner);
        result = reader.Read(databaseFile, documentFolder);
    } catch (...) {
        // A reading that failed leaves nothing the import could take.
        tree.Clear();
        throw;
    }
    // Nothing was read, so there is nothing to summarise. A reading stopped halfway still gets its
    // summary.
    if (tree.IsEmpty())
        return result;
    // Only missing files make this a warning; documents that never had a file do not.
    MessageDlgFull(owner, kElo, EloSummaryText(result), QString(), QString(),
                   result.NotFound > 0 ? TMsgDlgType::mtWarning : TMsgDlgType::mtInformation,
                   TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, TMsgDlgBtn::mbOK, DbImportHelpContext);
    // Without an application database the check of the file types is left out.
    if (applDB) {
        const QString types = unknownTypesText(result.Extensions, *applDB);
        if (!types.isEmpty())
            MessageDlgFull(owner, LoadResString(rsEloImportFiles), types, QString(), QString(), TMsgDlgType::mtWarning,
                           TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, TMsgDlgBtn::mbOK, kEloHelpFileTypes);
    }
    return result;
}

// ---------------------------------------------------------------- showing a document

QString CopyEloFileForViewing(const QString& fileName)
{
    // The desktop gets a copy in the process's temporary folder, so a program that changes the
    // opened file does not change the archive. The copy keeps the file's name, and showing it
    // again replaces the former copy.
    const QString folder = GetProcessTempDir(true) + QStringLiteral("ELO-Import/");
    QString reason;
    if (!CreateFolderPath(folder, &reason))
        throw EZeError(SafeFormat(LoadResString(rsFolderNotCreated), {folder}) + u' ' + reason);
    const QString target = folder + QFileInfo(fileName).fileName();
    // The new copy is written beside the old one and takes its place only when complete.
    const QString part = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a leftover of an interrupted run would make it fail.
    QFile::remove(part);
    QFile source(fileName);
    if (!source.copy(part))
        throw EZeError(SafeFormat(LoadResString(rsEloNotCopied), {fileName}) + u' ' + source.errorString());
    // rename does not overwrite either. If the old copy cannot be removed, the rename fails and
    // the error names the target.
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        throw EZeError(SafeFormat(LoadResString(rsEloNotCopied), {target}));
    }
    return target;
}

void ShowEloDocument(const TEloDocument& doc, QWidget* owner)
{
    QStringList lines{doc.Caption, doc.Project, doc.FileName};
    lines << doc.Props;
    QString text = lines.join(u'\n');
    // Checked again, as the file may have gone since the tree was read. Without it the user only
    // sees the details and gets no offer to open.
    const bool exists = !doc.FileName.isEmpty() && QFileInfo(doc.FileName).isFile();
    if (!exists) {
        MessageDlgText(owner, text, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    text += u'\n' + LoadResString(rsEloOpenFileNow);
    if (MessageDlgText(owner, text, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                       0, TMsgDlgBtn::mbYes) != mrYes)
        return;
    // A copy the desktop refuses to open is named in an error.
    ShellOpenDefault(CopyEloFileForViewing(doc.FileName));
}

// ---------------------------------------------------------------- import

QStringList EloFieldValues(const TEloDocument& doc, const QStringList& mappings)
{
    // The mapping lines read "source=destination". The first line with exactly this source counts;
    // no match gives an empty field, which put ignores.
    const auto destinationOf = [&](const QString& source) {
        for (const QString& line : mappings) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0 && QStringView(line).left(eq) == source)
                return line.mid(eq + 1);
        }
        return QString();
    };
    QStringList values;
    // When several sources are mapped to one field, the later call wins. The single keywords come
    // last, so a non-empty keyword replaces the description in a field both are mapped to.
    const auto put = [&](const QString& source, const QString& value) {
        const QString field = destinationOf(source);
        if (!field.isEmpty() && !value.isEmpty())
            setValue(values, field, value);
    };
    put(BracketedSourceName(rsDbImpFolderStructure), doc.Project);
    put(BracketedSourceName(rsDbImpDescription), doc.Caption);
    put(BracketedSourceName(rsDbImpAllTags), doc.Props.join(QStringLiteral("{Chr:13}")));
    for (const QString& line : doc.Props) {
        // A keyword without a name yields an empty source, which no mapping line can match, so it
        // is dropped here.
        const qsizetype eq = line.indexOf(u'=');
        put(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

// Queues the found files first and lets the importer run once over them. The tree must still be
// the one that was loaded, and the importer must already be set to the destination archive;
// otherwise an error is raised before anything starts.
TEloImportResult ImportEloDocuments(const TEloImportRequest& request)
{
    if (!request.Tree)
        throw EZeError(QStringLiteral("TreeView not assigned"));
    if (!request.Destination)
        throw EZeError(LoadResString(rsDeveloper) + QStringLiteral(": ImportEloDocuments"));
    TArchiveDB& archive = *request.Destination;
    TImporter& importer = request.Importer ? *request.Importer : Importer();
    if (importer.Archive() != &archive)
        throw EZeError(LoadResString(rsDeveloper) + QStringLiteral(": ImportEloDocuments 2"));

    TEloImportResult result;
    // A tree without documents (nothing read, or a reading that failed) imports nothing and
    // leaves no protocol entry.
    const std::vector<TEloNode*> nodes = request.Tree->Nodes();
    if (std::none_of(nodes.begin(), nodes.end(), [](const TEloNode* node) { return bool(node->Data); }))
        return result;
    // The items to withdraw if the run fails before the importer starts.
    std::vector<TCustomImportItem*> queued;
    // From here on EndDBImport has to follow on every path. That is why a failure is stored and
    // raised again only at the end.
    archive.BeginDBImport();
    std::exception_ptr failure;
    try {
        {
            // The inner block closes the progress window and restores the cursor before the
            // importer runs.
            std::unique_ptr<IProgressWindow> progress = CreateProgressWindow(
                request.DatabaseFile,
                LoadResString(rsExcHandedOver).remove(QStringLiteral("%d")).trimmed(), int(nodes.size()),
                true, true, request.Owner);
            WaitCursor wait;
            for (TEloNode* node : nodes) {
                // Folder nodes carry no document, and documents without a file carry the other
                // image; both are passed over but still step the progress.
                if (node->ImageIndex == kEloImageFound && node->Data) {
                    const TEloDocument& doc = *node->Data;
                    // A file that vanished after the loading stops the whole run: the files queued
                    // so far are withdrawn and none is imported.
                    if (!QFileInfo(doc.FileName).isFile())
                        throw EZeError(SafeFormat(LoadResString(rsEloFileVanished), {doc.FileName}));
                    const QStringList values = EloFieldValues(doc, request.Mappings);
                    // A file the admission event refuses counts as handed over and not imported:
                    // the protocol shows it as skipped.
                    ++result.HandedOver;
                    if (TCustomImportItem* item = importer.AddFile(doc.FileName, ipsEloOffice, &values))
                        queued.push_back(item);
                }
                progress->Step();
                // Cancelling only ends the handing over; the files queued up to here are still
                // imported and entered in the protocol.
                if (progress->CheckUserCancel())
                    break;
            }
            progress->Close();
        }
        // Once the importer runs, the items are its own affair. Emptying the list keeps the
        // clean-up below from deleting items the run may already have dealt with.
        queued.clear();
        result.Imported = importer.Execute(nullptr, iomItem, iomItem, {});
        // Reached only when the importer returned without an error. Skipped is the difference: 10
        // handed over and 8 imported give 2.
        archive.DBWriteProtocol(
            kElo + u' ' +
                SafeFormat(LoadResString(rsDbImpProtocol),
                           {request.DatabaseFile, result.HandedOver, LoadResString(rsEloDocuments)}) +
                QStringLiteral(", ") + SafeFormat(LoadResString(rsDbImpErrorCount), {0}) + QStringLiteral(", ") +
                LoadResString(rsExcSkipped) + u' ' + QString::number(result.HandedOver - result.Imported),
            jtInfo);
    } catch (...) {
        failure = std::current_exception();
    }
    // A run that ended before the importer ran leaves nothing of it queued.
    for (TCustomImportItem* item : queued) {
        // An exception while withdrawing one item must not keep the others queued, skip
        // EndDBImport or hide the original failure.
        try {
            importer.DeleteItem(item);
        } catch (const std::exception&) {
        }
    }
    archive.EndDBImport();
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

}  // namespace zv
