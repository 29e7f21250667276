#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zv {

// How a file extension belongs to a document type: not at all, as its main extension
// (appl.fileext) or as one of its additional extensions (rows of fileext).
enum TExtType { extNone, extDefault, extAdditional };

// The extension as it is stored: every "." removed, lower case (".PDF" -> "pdf",
// "tar.gz" -> "targz").
QString NormalizeFileExt(const QString& ext);

// The extension without one leading "."; callers may pass ".pdf" or "pdf".
QString StripLeadingDot(const QString& ext);

// The extensions of a "."-separated text such as ".pdf.doc.": one leading and one trailing "."
// removed, then split at every "."; empty items are left out.
QStringList SplitExtensionList(const QString& text);

// "WHERE fileext=:parFileExt1" for one extension, "WHERE fileext IN (:parFileExt1,:parFileExt2)"
// for several; the values to bind are appended to `values` in marker order. Never raises.
QString FileExtCondition(const QStringList& extensions, QVariantList& values);

// An additional extension of a type with the name its file-dialog filter shows.
struct TDlgExtension {
    QString fileExt;
    QString dlgFilterName;
};

// The extensions of a type as one file-dialog filter ("Word-Dokument (*.docx)|*.docx|Word
// (*.doc)|*.doc") when forOpenDlg, else as a pattern list ("*.docx;*.doc"). A type without main
// extension starts with its first additional extension, without a leading separator.
QString BuildApplExtList(const QString& applName, const QString& mainExt,
                         const QList<TDlgExtension>& additional, bool forOpenDlg);

// One filter pair: "<name> (*.<ext>)|*.<ext>".
QString BuildDlgFilter(const QString& displayName, const QString& ext);

// The display name of a file's extension when the current type does not name it: the extension
// in upper case followed by "-Datei" ("ABC-Datei").
QString UnknownExtDisplayName(const QString& ext);

// The filter a type offers when it does not exist: "Alle Dateien (*.*)|*.*".
QString AllFilesDlgFilter();

// Appends "<ext>." to a list text of the form ".pdf.doc." unless ".<ext>." is in it already.
void AppendExtToDottedList(QString& list, const QString& ext);

// The filter text that shows exactly the named types: "(applname='A') OR (applname='B')", each
// name quoted with inner quotes doubled (duplicates kept); empty for an empty list.
QString ApplNameFilterText(const QStringList& applNames);

}  // namespace zv
