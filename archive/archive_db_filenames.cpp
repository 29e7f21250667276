// Where the file of a document lives and what it is called by default.

#include <algorithm>

#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/path_confinement.h"
#include "database/application/appl_database.h"
#include "database/file_extensions.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// The syntax with its tokens expanded by the archive's handler; unchanged without one.
QString expandSyntax(TArchiveDB& archive, const QString& syntax)
{
    QString value = syntax;
    archive.ExpandFieldMacros(syntax, value);
    return value;
}

// The syntax expanded, cleaned as a path and kept inside its base, or inside `fallbackBase` when
// the syntax has none of its own.
QString confinedPathOf(TArchiveDB& archive, const QString& syntax, const QString& fallbackBase)
{
    return ConfinedSyntaxPath(
        syntax, [&archive](const QString& text) { return expandSyntax(archive, text); }, fallbackBase);
}

QString folderSyntaxOf(TDocTableSource table)
{
    const TConfiguration* config = Configuration();
    if (!config)
        return {};
    switch (table) {
    case dtsDocument:
    case dtsDocTrash:
        return config->DocumentPath();
    case dtsDocArchive:
        return config->ArchFilePath();
    }
    return {};
}

// The extension of the application database's current document type, without dot; empty when
// it has none or no type is current.
QString currentTypeFileExt(TApplDatabase* applDB)
{
    if (!applDB || !applDB->GetConnected())
        return {};
    TFDQuery& types = applDB->TableAppl();
    if (!types.Active() || types.IsEmpty())
        return {};
    const TField* ext = types.FindField(QStringLiteral("fileext"));
    return ext ? StripLeadingDot(ext->AsString().trimmed()) : QString();
}

// The name with `ext` (with or without its dot) in place of the text after its last ".", or
// appended when it has none.
QString withExtension(const QString& name, const QString& ext)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)) + QLatin1Char('.') + StripLeadingDot(ext);
}

void replaceAllRepeatedly(QString& text, const QString& from, const QString& to)
{
    while (text.contains(from))
        text.replace(from, to);
}

}  // namespace

QString TArchiveDB::GetDefaultFilePathForDocument(TDocTableSource forDocTable)
{
    return WithTrailingSlash(
        confinedPathOf(*this, folderSyntaxOf(forDocTable), GetSpecialFolder(CSIDL_PERSONAL)));
}

QString TArchiveDB::CreateDefaultFileNameForDocument(TDocTableSource forDocTable, const QString& ext,
                                                     bool withPath)
{
    QString folder;
    if (withPath) {
        try {
            folder = GetDefaultFilePathForDocument(forDocTable);
        } catch (const std::exception& e) {
            const auto* zeError = dynamic_cast<const EZeError*>(&e);
            ShowErrorMessage(zeError ? zeError->message() : QString::fromLocal8Bit(e.what()));
            folder = GetSpecialFolder(CSIDL_PERSONAL);
        }
    }

    const TConfiguration* config = Configuration();
    QString name = CleanFileName(expandSyntax(*this, config ? config->FileNameSyntax() : QString()), true).trimmed();
    // With "." among the allowed characters a value may be "." or "..", which would name a
    // folder, not a file.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QString::number(CurrDocID());
    // An extension is one name part: it can neither name a folder nor climb out of one.
    const QString cleanExt = ext.trimmed().isEmpty() ? QString() : CleanFileName(ext, true).trimmed();
    if (!cleanExt.isEmpty()) {
        name = withExtension(name, cleanExt);
    } else {
        const QString typeExt = currentTypeFileExt(ApplDB());
        if (!typeExt.isEmpty())
            name += QLatin1Char('.') + typeExt;
    }
    if (!withPath)
        return name;

    QString result = WithTrailingSlash(folder) + name;
    replaceAllRepeatedly(result, QStringLiteral("/ "), QStringLiteral("/"));
    replaceAllRepeatedly(result, QStringLiteral(" /"), QStringLiteral("/"));
    const QString resultFolder = WithTrailingSlash(QFileInfo(result).path());
    if (!CreateFolderPath(resultFolder))
        throw EZeError(SafeFormat(LoadResString(rsFolderNotCreated), {resultFolder}));
    return result;
}

QString TArchiveDB::CreateDefaultFileNameForDocVers()
{
    const TConfiguration* config = Configuration();
    // The shipped syntax begins with the document file's folder: the version lies beside it.
    QString fileName = confinedPathOf(*this, config ? config->FileNameSyntaxVers : QString(),
                                      CurrDocument().FilePath());
    MakeFileNameUnique(fileName);
    CreateFolderPath(QFileInfo(fileName).path());
    return fileName;
}

}  // namespace zv
