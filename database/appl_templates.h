#pragma once

#include <QList>
#include <QString>

namespace zv {

// The folder of template files below the common files folder.
inline constexpr char kTemplateFolderName[] = "Template";

// The file name (without extension) of a type's template for new files.
inline constexpr char kDefaultTemplateBaseName[] = "Default";

// The shellnewvalue of a type whose new files are copies of a template file.
inline constexpr char kShellNewFileName[] = "FileName";

// One template file of a type.
struct TTemplateFile {
    QString baseName;  // the file name without extension
    QString fullName;  // folder and file name
};

// What a template folder holds for one extension.
struct TTemplateFolderScan {
    QString defaultFile;  // full name of "Default.<ext>" (name compared without case); empty when none
    QList<TTemplateFile> templates;  // every other file "*.<ext>", folders excluded, in listing order
};

// The files of the folder with the extension; an empty scan when the folder or the extension is
// missing.
TTemplateFolderScan ScanTemplateFolder(const QString& folder, const QString& ext);

// The template folder of a common files folder ("<common>/Template").
QString TemplateFolderOf(const QString& commonFilesPath);

}  // namespace zv
