// Writing the current document's content to a file outside the archive: a copy under a given
// name, a copy into a folder under a name from a syntax, and a stand-in file for other programs.

#include <initializer_list>

#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/path_confinement.h"
#include "foundation/ansi_codec.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// A name that may come from field values, kept inside whatever folder it is joined to: joined
// under a stand-in folder, cleaned as a path there (so that ".." levels are dropped rather than
// turned into a root) and confined to it. The part below the folder; empty when nothing of the
// name is left ("..", "/" or blanks). A name of several levels stays several levels deep.
QString nameBelowFolder(const QString& name)
{
    static const QString kStandIn = QStringLiteral("/v");
    if (name.trimmed().isEmpty())
        return {};
    const QString path = ConfinePathToFolder(CleanFileName(kStandIn + QLatin1Char('/') + name, false), kStandIn);
    return path.mid(kStandIn.size() + 1);
}

// The full name in the folder for the first candidate of which a name is left, the docid for
// none, with the extension appended. The folder itself stays as it was given: cleaning would
// change names such as hidden folders (".cache") chosen on purpose.
QString fileNameInFolder(const QString& folder, std::initializer_list<QString> candidates, int docID,
                         const QString& ext)
{
    QString name;
    for (const QString& candidate : candidates) {
        name = nameBelowFolder(candidate);
        if (!name.isEmpty())
            break;
    }
    if (name.isEmpty())
        name = QString::number(docID);
    return WithTrailingSlash(folder) + name + ext;
}

// The extension a document without file gets for its content written by SaveFileAs.
QString contentExtension(TDocType type)
{
    switch (type) {
    case dctNote:
        return QStringLiteral(".rtf");
    case dctUrl:
        return QStringLiteral(".url");
    case dctFile:
    case dctEMail:
    case dctUnknown:
        break;
    }
    return {};
}

// The name of the file without its folder and extension.
QString baseNameOf(const QString& fileName)
{
    QString name = QFileInfo(fileName).fileName();
    name.chop(fileExtension(fileName).size());
    return name;
}

}  // namespace

bool TArchiveDocument::SaveFileAs(const QString& dstFileName, bool confirmExisting)
{
    if (confirmExisting && QFileInfo::exists(dstFileName) && ConfirmOverwrite(dstFileName) != mrYes)
        return false;

    const auto copyFile = [&] { return FileExists() && ShellCopyFile(FileName(), dstFileName, false, true); };
    switch (DocType()) {
    case dctFile:
    case dctEMail:
        return copyFile();
    case dctNote:
        try {
            WriteAnsiStringToFile(toAnsi(GetFieldValue(QStringLiteral("rtftext"))), dstFileName, true);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    case dctUrl:
        if (FileExists())
            return copyFile();
        return IsWebUrl(FileName()) && WriteUrlShortcut(dstFileName, FileName());
    case dctUnknown:
        break;
    }
    return false;
}

QString TArchiveDocument::CopyFileTo(const QString& dstPath, const QString& dstFileNameSyntax)
{
    QString syntaxName;
    if (!dstFileNameSyntax.isEmpty())
        m_owner.ExpandFieldMacros(dstFileNameSyntax, syntaxName);

    const bool fileExists = FileExists();
    const TDocType type = DocType();
    if (!fileExists && (type == dctFile || type == dctEMail))
        return {};
    const QString ext = fileExists ? FileExt() : contentExtension(type);

    // Field values in an expanded folder stay below the folder its text names before them.
    QString folder = dstPath;
    if (dstPath.contains(QLatin1Char('{')) && m_owner.OnConvertCmdStr) {
        const TSyntaxExpander expand = [this](const QString& text) {
            QString value = text;
            m_owner.ExpandFieldMacros(text, value);
            return value;
        };
        // A folder that begins with a value has nothing to hold it: refused.
        folder = ConfinedSyntaxPath(dstPath, expand, {});
    }
    // An empty folder would put the file at the root.
    if (folder.trimmed().isEmpty())
        throw EZeError(SafeFormat(LoadResString(rsFolderNotCreated), {folder}));

    const QString fallback = fileExists ? baseNameOf(FileName())
                                        : CleanFileName(GetFieldValue(QStringLiteral("name")), true);
    QString fileName = fileNameInFolder(folder, {syntaxName, fallback}, DocID(), ext);
    const QString fileFolder = QFileInfo(fileName).path();
    if (!QFileInfo(fileFolder).isDir() && !CreateFolderPath(fileFolder))
        throw EZeError(SafeFormat(LoadResString(rsFolderNotCreated), {WithTrailingSlash(fileFolder)}));
    MakeFileNameUnique(fileName);
    return SaveFileAs(fileName, true) ? fileName : QString();
}

QString TArchiveDocument::GetDocumentAsExternalFile(const QString& tempName, bool changeToNotExisting)
{
    if (FileExists())
        return FileName();
    const TDocType type = DocType();
    if (type != dctNote && type != dctUrl)
        return FileName();

    const QString docName = CleanFileName(GetFieldValue(QStringLiteral("name")), true);
    QString fileName =
        fileNameInFolder(GetProgramTempDir(), {tempName, docName}, DocID(), contentExtension(type));
    CreateFolderPath(QFileInfo(fileName).path());
    if (changeToNotExisting)
        MakeFileNameUnique(fileName);
    SaveFileAs(fileName, false);
    return fileName;
}

}  // namespace zv
