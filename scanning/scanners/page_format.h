#pragma once

// Page formats: named scan frames in millimetres on the scan bed (an A5 page in the middle of
// the glass, a bank statement strip). The list lives in pagesize.ini in the common files folder,
// one section per format in list order; the nine built-in formats store a language-neutral code
// "{resstr:<name>}" as their caption and show the resource text.
//
// Thread rule: main thread only. The file is shared by every computer of the common files
// folder; a save replaces it whole.

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"
#include "scanning/pages/image_list_item.h"

namespace zv {

ZV_RESTEXT(rsPageFormatNone, "Scannereinstellung beibehalten");
ZV_RESTEXT(rsPageFormatA4left, "A4");
ZV_RESTEXT(rsPageFormatA5cent, "A5 mittig");
ZV_RESTEXT(rsPageFormatA5left, "A5 links");
ZV_RESTEXT(rsPageFormatA5land, "A5 quer");
ZV_RESTEXT(rsPageFormatA6cent, "A6 mittig");
ZV_RESTEXT(rsPageFormatA6left, "A6 links");
ZV_RESTEXT(rsPageFormatThirdA4, "Kontoauszug (210x110)");
ZV_RESTEXT(rsPageFormatSalesSlip, "Kassenbon");
ZV_RESTEXT(rsPageFormatDefaultHint, "Standard");

// The file name of the list in the common files folder.
inline constexpr char kPageSizeIniName[] = "pagesize.ini";

class TPageFormat {
public:
    // Stores the caption as it stands (no encoding), the hint and the frame.
    TPageFormat(const QString& caption, const QString& hint, const TRect& frame);

    // The displayed caption: the resource text of a built-in code (its name compared without
    // case), any other stored caption unchanged.
    QString Caption() const;
    // Stores the displayed caption encoded (EncodePageFormatCaption).
    void SetCaption(const QString& caption);
    // The caption as stored in the file.
    QString StoredCaption() const { return m_caption; }
    QString Hint() const { return m_hint; }
    // Millimetres from the top-left corner of the scan bed; kNoImageFrame: the scanner's own area.
    TRect Frame() const { return m_frame; }
    // The format that keeps the scanner's setting cannot be edited.
    bool ReadOnly() const;

private:
    QString m_caption;
    QString m_hint;
    TRect m_frame;
};

class TPageFormats {
public:
    // An empty list, then LoadFromFile.
    TPageFormats();
    ~TPageFormats();
    TPageFormats(const TPageFormats&) = delete;
    TPageFormats& operator=(const TPageFormats&) = delete;

    void Clear();
    int Count() const;
    TPageFormat* GetItem(int index) const;
    // The first format whose displayed caption equals the text exactly; null when none.
    TPageFormat* ItemByName(const QString& caption) const;
    // Removes the first format with that displayed caption, then SaveToFile (also when none was
    // found).
    void Delete(const QString& caption);
    // Copies the format's section in the file under "Kopie von <caption>", "Kopie (2) von ...",
    // and returns the new section's name; the list stays as it is (the caller reloads it).
    // Raises EZeError ""<name>" wurde nicht gefunden." for a name no format has, and what
    // CopyIniSection raises.
    QString Duplicate(const QString& sourceName);

    // Reads the sections of the file in order, missing or unreadable values taking their
    // defaults. Without the file, the nine built-in formats are made and saved at once.
    void LoadFromFile();
    // Replaces the file by the list (after a tilde backup). A failure is shown ("Fehler beim
    // Erstellen der Datei ...", title "pagesize.ini") and never raised; the list stays.
    void SaveToFile();

    // The path of pagesize.ini in the current common files folder.
    static QString FileName();

private:
    std::vector<std::unique_ptr<TPageFormat>> m_formats;
};

// The program's list, created with its file read on first call.
TPageFormats& PageFormats();
// Frees the program's list (program end); the next PageFormats() reads the file again.
void FreePageFormats();

// The frame of the first format with that displayed caption; kNoImageFrame for an empty or
// unknown caption.
TRect GetPageFormatFrame(const QString& caption);
// The displayed caption of the first format with exactly that frame; "Scannereinstellung
// beibehalten" for no frame or an unknown one.
QString GetPageFormatCaption(const TRect& frame);
// "{resstr:<name>}" for a displayed caption equal to a built-in resource text, any other text
// unchanged.
QString EncodePageFormatCaption(const QString& caption);

}  // namespace zv
