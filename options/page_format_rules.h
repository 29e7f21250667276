#pragma once

// What the page format editor reads from and writes to pagesize.ini, without widgets: the
// values of one format with the editor's defaults, the checks of OK and the writing.
//
// Thread rule: main thread only.

#include <QString>

#include "foundation/res_text.h"

namespace zv {

class TCustomIniFile;

ZV_RESTEXT(rsPageFormatExists, "\"%s\" ist bereits vorhanden.");
ZV_RESTEXT(rsPageFormatInvalidEdge, "Ungültige oder unvollständige Angabe in der Option \"%s\".");

// The fields of the editor, as texts.
struct TPageFormatEntry {
    QString Name;  // the caption as shown (built-in formats by their interface text)
    QString Hint;
    QString Left;
    QString Top;
    QString Right;
    QString Bottom;
};

// Which field a refused entry concerns.
enum class TPageFormatField { None, Name, Left, Top, Right, Bottom };

struct TPageFormatCheck {
    TPageFormatField Field = TPageFormatField::None;
    QString Message;
};

// The format of that caption (its section is the encoded caption) with the defaults "", "0",
// "0", "210", "297" for missing keys, so that a new format starts as the A4 page.
TPageFormatEntry ReadPageFormatEntry(const TCustomIniFile& ini, const QString& caption);

// The checks of OK in their order: a caption whose section exists already (without case) when the
// format is new or its caption differs from `oldName` exactly; then each edge in the order left,
// top, right, bottom must be a whole number (-99999 counts as not converted). `edgeCaptions` are
// the four label captions without accelerators, named in the message. Field None: accepted.
TPageFormatCheck CheckPageFormatEntry(const TCustomIniFile& ini, const TPageFormatEntry& entry, const QString& oldName,
                                      bool createNew, const QString (&edgeCaptions)[4]);

// Writes the entry into its section (the encoded caption) as typed; when an existing format was
// renamed, its old section is erased first. Does not save the file.
void WritePageFormatEntry(TCustomIniFile& ini, const TPageFormatEntry& entry, const QString& oldName, bool createNew);

}  // namespace zv
