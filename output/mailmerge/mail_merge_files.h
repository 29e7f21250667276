#pragma once

// Serial-letter templates on disk: HTML (the editor's own kind), plain text, and the office
// kinds (".docx", ".doc", ".rtf", ".odt") converted by the office program. A template is only
// ever replaced by a complete file.
//
// Thread rule: main thread only.

#include <QString>

#include "foundation/res_text.h"

class QTextDocument;

namespace zv {

ZV_RESTEXT(rsMailMergeNoLibreOffice, "Dieses Dateiformat kann ohne LibreOffice nicht geöffnet werden.");
ZV_RESTEXT(rsMailMergeNoLibreOfficeSave, "Dieses Dateiformat kann ohne LibreOffice nicht gespeichert werden.");
ZV_RESTEXT(rsMailMergeTemplateNotOpened, "Die Vorlage \"%s\" konnte nicht geöffnet werden.");
ZV_RESTEXT(rsMailMergeTemplateNotSaved, "Die Vorlage \"%s\" konnte nicht gespeichert werden: %s");

// How long one conversion by the office program may take.
inline constexpr int kMailMergeOfficeTimeoutMs = 120 * 1000;

// True for the kinds that go through the office program.
bool IsOfficeMailMergeTemplate(const QString& fileName);

// Loads the template into the document: ".htm" and ".html" as HTML (in the charset the page
// names), ".txt" as text in the encoding the program detects, the office kinds converted to HTML;
// text of the form «name» from a text or converted file becomes a merge field again; relative
// addresses (pictures beside the template) point into the template's folder. Raises
// EZeError naming the file when it cannot be read or converted (the document is then unchanged).
void LoadMailMergeTemplate(QTextDocument& document, const QString& fileName);

// Saves the document under the file name by its extension: HTML for ".htm"/".html" (and any
// other), ODF for ".odt", ".docx"/".doc"/".rtf" converted from HTML by the office program. The
// file is replaced only by a complete one; raises EZeError naming the file when that fails.
void SaveMailMergeTemplate(const QTextDocument& document, const QString& fileName);

}  // namespace zv
