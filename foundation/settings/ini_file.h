#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDate>
#include <QString>
#include <QStringList>

#include "foundation/files/text_encoding.h"
#include "foundation/ze_error.h"

namespace zv {

// A write to an INI file that failed ("In %s kann nicht geschrieben werden").
class EIniFileError : public EZeError {
public:
    using EZeError::EZeError;
};

// Raises EIniFileError ("Ungültiger Eintrag …") for a name or value that a write would refuse: an
// empty section or key, a key with "=" or beginning with ";" or "[", a line break anywhere. Lets a
// caller check a group of entries before it writes the first.
void CheckIniEntryWritable(const QString& section, const QString& ident, const QString& value);

// The section name of a header line as the file is read ("[ Name ]" names "Name"); nothing for
// every other line.
std::optional<QString> IniSectionNameOfLine(const QString& line);

// The first section name for a copy of `base` that `taken` does not report: "Kopie von <base>",
// then "Kopie (2) von <base>", "Kopie (3) von <base>", ...
QString FreeCopySectionName(const QString& base, const std::function<bool(const QString&)>& taken);

// Text encoding of an INI file, detected as for every outside text file (DetectTextEncoding).
using TIniEncoding = TTextEncoding;

// A Windows-style INI file: "[Section]" headers, "Key=Value" lines and ";" comments.
//
// Section and key names compare without case. The file's order of sections, keys, comments
// and blank lines is kept, and so is every line that no write touches (byte for byte, also
// lines the class does not understand). The encoding is decided by DetectTextEncoding (a
// byte-order mark for UTF-8 and UTF-16; without one UTF-8 when the bytes are valid UTF-8 with
// non-ASCII characters, else Windows-1252) and kept, also UTF-8 without mark; new files are
// UTF-8 with byte-order mark and CRLF line ends. A Windows-1252 file that must hold a value
// outside Windows-1252 is rewritten as UTF-8 with byte-order mark. Values are returned as they stand after blanks are
// trimmed: enclosing quotes are never removed. Booleans are written "1"/"0" and read as any
// integer, non-zero meaning true.
//
// A file that exists but cannot be read gives the defaults and one error-log line, and is
// never replaced by a save. Every save is atomic. Not thread-safe: one object per thread.
class TCustomIniFile {
public:
    virtual ~TCustomIniFile();

    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    // The file name given at creation (may be empty for an object that only lives in memory).
    const QString& FileName() const;
    // The encoding the next save writes.
    TIniEncoding Encoding() const;
    // Makes the next save write the whole file in `encoding` (a file some program must find in
    // one encoding). Nothing changes when the file is in it already.
    void SetEncoding(TIniEncoding encoding);

    // Whether the section exists.
    bool SectionExists(const QString& section) const;
    // Whether the key exists in the section.
    bool ValueExists(const QString& section, const QString& ident) const;

    // The value, trimmed, or `def` when the key is missing.
    QString ReadString(const QString& section, const QString& ident, const QString& def) const;
    // The value as a 32-bit integer: decimal, or hexadecimal after "0x" or "$";
    // `def` when the key is missing or holds no integer.
    int ReadInteger(const QString& section, const QString& ident, int def) const;
    // True when the value reads as a non-zero integer; `def` when missing or no integer.
    bool ReadBool(const QString& section, const QString& ident, bool def) const;
    // The value as a number in the locale's format; `def` when missing, empty or no number.
    double ReadFloat(const QString& section, const QString& ident, double def) const;
    // The value as a date by the rule of foundation/date_text.h (a time after it is passed over);
    // `def` when missing or no date.
    QDate ReadDate(const QString& section, const QString& ident, const QDate& def) const;

    // Stores the text. Raises EIniFileError when the name or value holds a line break (it
    // would break the file) or, in write-through mode, when the file cannot be written.
    void WriteString(const QString& section, const QString& ident, const QString& value);
    // Stores the text unless the key holds a non-empty value, and returns the value that stands
    // afterwards. A write-through object decides that after re-reading the file under its lock,
    // so that of several writers (threads, processes, computers sharing the file) the first
    // one's value stays. Raises as WriteString.
    QString WriteStringIfEmpty(const QString& section, const QString& ident, const QString& value);
    // Stores the integer in decimal.
    void WriteInteger(const QString& section, const QString& ident, int value);
    // Stores "1" or "0".
    void WriteBool(const QString& section, const QString& ident, bool value);
    // Stores the number with at most 15 significant digits and the locale's decimal separator.
    void WriteFloat(const QString& section, const QString& ident, double value);
    // Stores the date in the locale's day/month/year order with a four-digit year (DateToText).
    void WriteDate(const QString& section, const QString& ident, const QDate& value);

    // Removes the key; nothing happens when it does not exist.
    void DeleteKey(const QString& section, const QString& ident);
    // Removes the section with all its lines (up to the next section header).
    void EraseSection(const QString& section);
    // Adds the section without keys at the end when it does not exist; a write-through object
    // decides that after re-reading the file under its lock. Raises EIniFileError when the name
    // is empty or holds a line break, or in write-through mode when the file cannot be written.
    void AddSection(const QString& section);

    // The key names of the section, in file order.
    QStringList ReadSection(const QString& section) const;
    // The section names, in file order, each once.
    QStringList ReadSections() const;
    // The section's lines as "Name=Value", in file order.
    QStringList ReadSectionValues(const QString& section) const;

    // The whole content as lines of text.
    QStringList GetStrings() const;
    // Replaces the whole content by the lines (saved like any other change).
    void SetStrings(const QStringList& lines);

    // Writes pending changes to the file in one piece (atomic). Nothing happens when nothing
    // changed or the object has no file name. Raises EIniFileError naming the file when it
    // cannot be written, or when the file could not be read and so must not be replaced.
    virtual void UpdateFile();

protected:
    enum class Mode { InMemory, WriteThrough };
    TCustomIniFile(const QString& fileName, Mode mode);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// An INI file held in memory: read once at creation, changes reach the file on UpdateFile.
class TMemIniFile : public TCustomIniFile {
public:
    // Reads the file; a missing file gives an empty object.
    explicit TMemIniFile(const QString& fileName);
};

// An INI file that writes through: every write re-reads the file when it changed on disk,
// changes the one line and saves at once, under a lock file beside it, so that several
// objects or processes writing the same file keep each other's values. Reads see the file
// as it is on disk.
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const QString& fileName);
};

// The address under [InternetShortcut] URL of an Internet shortcut file; a name without
// extension is read with ".url" added. Empty when the file or value is missing.
QString ReadUrlShortcut(const QString& fileName);

// Replaces the file by an Internet shortcut holding [InternetShortcut] URL = the address.
// True when the file exists afterwards.
bool WriteUrlShortcut(const QString& fileName, const QString& url);

}  // namespace zv
