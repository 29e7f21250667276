#pragma once

// The package kinds of TFileConverter (Office Open XML, OpenDocument, XPS and, through
// epub_text.cpp, EPUB): ZIP packages whose entries are read straight from the file, in the order
// the archive lists them, without unpacking them to disk. Not for other callers.

#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

struct TConverterState;

ZV_RESTEXT(rsNoValidPackage, "\"%0:s\" ist keine gültige %1:s-Datei.");
ZV_RESTEXT(rsPackageNotReadable, "Das Paket konnte nicht gelesen werden: %s");
ZV_RESTEXT(rsPackageEntryNotReadable, "Der Eintrag \"%0:s\" konnte nicht gelesen werden: %1:s");

// A ZIP package opened for reading. Thread rule: one thread per object.
class TZipPackage {
public:
    // Opens the package. Raises EZeError "Das Paket konnte nicht gelesen werden: <reason>" when
    // the file is missing, no ZIP archive or damaged.
    explicit TZipPackage(const QString& fileName);
    ~TZipPackage();
    TZipPackage(const TZipPackage&) = delete;
    TZipPackage& operator=(const TZipPackage&) = delete;

    // The stored names of the entries, in archive order.
    const QStringList& EntryNames() const;
    // The index of the entry with the stored name (exact case); -1 when there is none.
    qsizetype IndexOf(const QString& name) const;
    // The entry's size as the archive states it.
    qint64 EntrySize(qsizetype index) const;
    // The entry's bytes, when they are at most maxBytes; false (nothing read) when they are more.
    // Raises EZeError naming the entry when it cannot be read (damaged, enciphered, a method
    // the reader lacks).
    bool Read(qsizetype index, qint64 maxBytes, QByteArray& bytes) const;

    // The reader's name and version ("libzip 1.7.3").
    static QString VersionText();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Reads the entry of the package for the converter, counting its bytes against the bound of
// what one top-level conversion unpacks; false (nothing read, the bound marked as reached) when it
// would pass it. Raises as TZipPackage::Read.
bool ReadPackageEntry(TConverterState& converter, const TZipPackage& package, qsizetype index, QByteArray& bytes);

// The text of the glyph runs of an XPS page: each "UnicodeString" value, "&quot;" (any case) made
// a double quote and trimmed (TrimLowCharacters), followed by one blank.
QString XpsPageText(QString page);

// The text without the characters up to and including the blank (control characters among
// them) at both ends; every other character stays, also the Unicode spaces beyond the blank.
QString TrimLowCharacters(const QString& text);

}  // namespace zv
