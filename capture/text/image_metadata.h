#pragma once

// The EXIF and IPTC metadata of picture files, read and written through exiv2: the text of the
// fields for the full-text index, one value by name, one IPTC value written, and the recording
// date. IPTC texts are UTF-8 when the envelope's coded character set (1:90) says so, else
// Windows-1252; a value written is coded the same way. Metadata is written without re-encoding
// the picture.
//
// Thread rule: any thread, after InitImageMetadataLibrary (start-up; the routines call it too).

#include <QString>

namespace zv {

// Sets exiv2 up for use on several threads (a process-wide lock guards its tables of XMP
// namespaces, and metadata is read and written under it) and silences its console messages;
// once per process (start-up, on the main thread before any worker runs); later calls do nothing.
void InitImageMetadataLibrary();

// Record and dataset of an IPTC field; both -1 for an unknown field.
struct TIptcFieldCode {
    int Record = -1;
    int DataSet = -1;
};

// The IPTC field of a name (without case): record 2 and its dataset, by this system's table
// ("OBJECTNAME" 5, ..., "KEYWORDS" 25, ..., "CATEGRORY" 15 spelt so, ...).
TIptcFieldCode IptcFieldCode(const QString& fieldName);

// The metadata text of a picture: when it has EXIF data, the 8-bit EXIF text fields
// (ImageDescription, Make, Model, Software, Artist, DateTime, Copyright, DateTimeOriginal,
// DateTimeDigitized, SubsecTime, SubsecTimeOriginal, SubsecTimeDigitized, FlashPixVersion,
// RelatedSoundFile, UserCommentCode, ImageUniqueID, GPSVersionID, GPSLatitudeRef,
// GPSLongitudeRef, GPSAltitudeRef, GPSSatellites) joined by blanks, a blank and the wide ones
// (UserComment, XPTitle, XPComment, XPAuthor, XPKeywords, XPSubject) joined by blanks, all
// trimmed; then one blank and the text of each IPTC item in order (items that hold no text, as
// the record versions and the character-set marker, are skipped). A UNICODE user comment is
// UTF-16. Raises EZeError with exiv2's message when the file cannot be read as a picture.
QString GetImageMetaText(const QString& fileName);

// One value of a picture: for "IPTC_" + a field name (any case) the texts of that field's items
// joined by "; "; for "EXIF_" + one of the EXIF field names above (any case) that field's text.
// Empty for an unknown name, a field the picture lacks and a file whose format exiv2 does not
// read. Raises EZeError "Die Datei "<name>" wurde nicht gefunden." for a missing file, and with
// exiv2's message when a picture of a known format cannot be read.
QString GetImageMetaValue(const QString& fileName, const QString& valueName);

// Writes one IPTC value ("IPTC_" + a field name): the field's first item gets the value, or a new
// item is added. The metadata is written into a copy beside the file, which then replaces it, so
// the file is never half-written (a picture reached through a link is changed where it lies).
// False, with the file untouched, for a file whose format exiv2 does not read, a picture marked
// read-only or that we may not write, an unknown field, a name that is not an IPTC name (EXIF
// values are not written) and an item the picture cannot take. Raises EZeError "Die Datei
// "<name>" wurde nicht gefunden." for a missing file, and (exiv2's message, or the file error
// naming the picture) when the metadata cannot be written; the file is then left as it was.
bool SetImageMetaValue(const QString& fileName, const QString& valueName, const QString& value);

// The EXIF DateTimeOriginal as a day number (days since 30 December 1899, the time as fraction);
// -1 when the picture has none, or on any error.
double GetImageDateTimeOriginal(const QString& fileName);

}  // namespace zv
