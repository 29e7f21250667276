#pragma once

#include <QString>

namespace zv {

// Tests that tell a file's kind from its name; extensions compare without case. Only
// IsHtmlFile (MIME database), IsArchiveFile and HasArchiveExt (contents of archive-named files)
// and IsContainerFile (existence) look beyond the name. None of them reports anything.

bool IsPdfFile(const QString& fileName);
bool IsJpgFile(const QString& fileName);   // ".jpg" or ".jpeg"
bool IsJpegFile(const QString& fileName);  // the same rule as IsJpgFile
bool IsTiffFile(const QString& fileName);  // ".tif" or ".tiff"
bool IsJbig2File(const QString& fileName); // ".jbig2" or ".jb2"
bool IsIniFile(const QString& fileName);
bool IsLnkFile(const QString& fileName);
bool IsUrlFile(const QString& fileName);
bool IsMhtFile(const QString& fileName);   // ".mht" or ".mhtml"
// ".txt", ".ini", ".vcf" or ".zefti".
bool IsTextFile(const QString& fileName);
// ".eml", ".nws" or ".msg", and ".txt" when textCountsAsMail.
bool IsMailFile(const QString& fileName, bool textCountsAsMail);
// The name without folder is "winmail.dat" (without case).
bool IsWinmailDat(const QString& fileName);
bool IsOfficeOpenXmlFile(const QString& fileName);
bool IsOpenDocumentFile(const QString& fileName);
bool IsCadFile(const QString& fileName);
// The extension, lower-cased and followed by ".", occurs in a list of extensions each written
// with a leading and a trailing dot (".psd.ai."); a name without extension never matches.
bool ExtensionInDottedList(const QString& fileName, const QString& dottedList);
// The MIME database gives the name the type text/html.
bool IsHtmlFile(const QString& fileName);
// The text begins (without case) with "http://", "https://", "ftp://" or "ftps://".
bool IsWebUrl(const QString& text);
// An existing ".zip", ".jar", ".tar", ".gz", ".tgz", ".cab" or ".exe" file whose contents are
// an archive of a known type (a self-extracting program counts).
bool IsArchiveFile(const QString& fileName);
// ".zip", ".jar", ".tar", ".gz", ".tgz" or ".cab"; ".exe" only when IsArchiveFile holds.
bool HasArchiveExt(const QString& fileName);
// An existing file that carries attachments or packed files: ".eml", ".msg", winmail.dat, or
// HasArchiveExt.
bool IsContainerFile(const QString& fileName);

}  // namespace zv
