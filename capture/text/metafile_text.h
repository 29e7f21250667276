#pragma once

// The text of Windows metafiles: the strings of their text records in reading order. Our own
// reader of the two formats: enhanced metafiles (".emf": the records EMR_EXTTEXTOUTA and
// EMR_EXTTEXTOUTW) and Windows metafiles (".wmf", with or without the placeable header: the
// records META_TEXTOUT and META_EXTTEXTOUT).
//
// Thread rule: any thread. Each call keeps its own text buffer, so extractions run side by side.

#include <QByteArray>
#include <QString>

#include "foundation/res_text.h"

class QIODevice;

namespace zv {

ZV_RESTEXT(rsNoMetafile, "\"%s\" ist keine gültige Metadatei.");
ZV_RESTEXT(rsStreamReadError, "Stream-Lesefehler");

// One metafile held as its bytes.
class TMetafile {
public:
    // Loads an enhanced metafile or a Windows metafile (by its content). Raises EZeError
    // ""<name>" ist keine gültige Metadatei." when the file is neither, and the file error when
    // it cannot be read; the metafile is then left as it was.
    void LoadFromFile(const QString& fileName);
    // Loads the enhanced metafile that begins at the stream's position (its header gives its
    // length); the stream stands behind it afterwards. Raises EZeError "Stream-Lesefehler" when
    // the stream ends before it does, or the metafile error (named "Stream") when the bytes are no
    // enhanced metafile.
    void LoadFromStream(QIODevice& stream);
    // Writes the metafile's bytes at the stream's position.
    void SaveToStream(QIODevice& stream) const;

    // True for an enhanced metafile, false for a Windows metafile or an empty object.
    bool Enhanced() const { return m_enhanced; }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    bool m_enhanced = false;
};

// The strings of the metafile's text records, one per line each followed by CR LF, sorted by
// their position (top to bottom, then left to right; ties by the text without case), after one
// empty line; empty for a metafile without text. Enhanced metafiles place a string by the top
// and left of its record's bounds; its text is UTF-16 (EMR_EXTTEXTOUTW) or, for EMR_EXTTEXTOUTA,
// every second byte from the string's offset, in Windows-1252. Windows metafiles place a string by
// its reference point (y, x); its bytes are Windows-1252. A string is read only as far as its
// record reaches; a damaged record ends the reading, keeping what came before.
QString GetMetafileText(const TMetafile& metafile);

}  // namespace zv
