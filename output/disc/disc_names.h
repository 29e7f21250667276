#pragma once

// The names of the documents on a disc: one folder per project level, every part of a name at
// most 31 characters, no name twice (compared without case). The list holds "name=source"
// lines, the name relative to the disc's root with "\" between the folder names.
//
// Thread rule: main thread only (the file-name cleaning reads the configuration).

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsDiscNameCorrected, "Dateiname korrigiert");
ZV_RESTEXT(rsDiscFiles, "Dateien");

// The longest part of a name on the disc.
inline constexpr int kDiscNamePartMax = 31;

// Cuts every part of the "\"-separated path (empty parts dropped) that is longer than max: the
// last part keeps its extension and its base is cut to max minus the extension's length, the
// others are cut to max. True when a part was cut; then path holds the parts joined by "\",
// else it stays as it was.
bool ShortenPathParts(QString& path, int max);

class TDiscNames {
public:
    // Adds a line of its own name (an entry of the index page) as it stands.
    void AddFixed(const QString& name, const QString& source);

    // Adds the document: the project's levels as folders, then the file's name, cleaned as a
    // path without "!", its parts cut to 31 characters, and a number before the extension
    // while the name is taken. Returns the name on the disc; *message gets the line for the
    // message list when the name had to be corrected ("Dateiname korrigiert: <name>" for the
    // first 30, "Dateiname korrigiert: ..." for the 31st), else an empty text.
    QString AddDocument(const QString& project, const QString& fileName, QString* message);

    // "Dateiname korrigiert: <n> Dateien" after 30 or more corrections, else empty.
    QString CorrectionCountLine() const;

    bool Contains(const QString& name) const;
    const QStringList& Lines() const { return m_lines; }

private:
    QStringList m_lines;
    int m_corrections = 0;
};

}  // namespace zv
