#pragma once

#include <array>

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

namespace zv {

// What QueryAssociation reads for a file type.
enum class TAssocKind { Executable, FriendlyName };

// One entry of ListFilesWithIcons: the name, and with icons the entry's icon.
struct TNamedIcon {
    QString name;
    QIcon icon;
};

// The icon the desktop shows for an existing file (its MIME type's theme icon, or the generic
// one of its kind); a null icon for a missing file. The index is kept for callers that pass one.
QIcon GetAssociatedIcon(const QString& fileName, int iconIndex = 0);

// The desktop's icon of a path (file or folder), large (32 px) or small (16 px); false when
// the icon theme has none.
bool GetShellFileIcon(const QString& path, bool large, QIcon& icon);

// Draws the icon of a file, or of a file type given as an extension beginning with ".", into
// the pixmap (32 or 16 px); false when the text names neither an existing file nor a type, or
// when there is no icon.
bool GetFileTypeIconBitmap(const QString& fileOrExtension, bool large, QPixmap& bitmap);

// Adds the entries of a folder (files and folders) matching the masks, separated by ";",
// mask by mask in order: the name, or with fullPath the folder plus the name; without
// keepExtension the extension removed; withIcons adds each entry's small icon. An entry that
// matches two masks is listed twice. Nothing for a missing folder.
void ListFilesWithIcons(const QString& folder, const QString& masks, bool fullPath,
                        bool keepExtension, bool withIcons, QList<TNamedIcon>& target);

// The association of an extension (".pdf") or MIME type ("application/pdf"): the full path of
// the desktop's default program for it, or the type's description in the user's language;
// empty when there is none.
QString QueryAssociation(const QString& extensionOrType, TAssocKind kind);

// The program the desktop starts for the file's extension; empty when there is none.
QString GetAssociatedProgram(const QString& fileName);

// The description of the file's type as a file manager shows it; empty for an empty name and
// for a type without a description.
QString GetFileTypeName(const QString& fileName);

// Version numbers can only be read from this program's own file: any other file gives the
// "no version" results (empty text, false, 0).

// "major.minor", or with full all four numbers; empty when the file has no version.
QString GetFileVersionText(const QString& fileName, bool full);

// True and the four numbers (major, minor, release, build) when the file has a version.
bool GetFileVersionNumbers(const QString& fileName, std::array<quint16, 4>& numbers);

// The major number; 0 without a version.
int GetFileMajorVersion(const QString& fileName);

// A version string of the file ("CompanyName", "FileDescription", "FileVersion",
// "ProductName", "ProductVersion"); empty on any failure.
QString GetFileVersionInfoValue(const QString& fileName, const QString& key);

// True when version text a is higher than b, part by part as numbers ("1.10" > "1.9"); false
// when a runs out of parts first. Raises EZeError "Invalid File Version" for a part that is no
// integer, an empty one included (so also when b runs out first).
bool IsVersionGreater(const QString& a, const QString& b);

}  // namespace zv
