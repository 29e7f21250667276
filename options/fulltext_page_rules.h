#pragma once

// The full-text index page's rules without widgets: which controls the chosen creation mode and
// the archive's index engine enable, when leaving a content mode calls for the "OnFtiReadFile"
// warning, the rewriting of the word list from its editable copy, and the normalisation of the
// file-type list.
//
// Thread rule: main thread only, like the dialog's model.

#include <QString>
#include <QStringList>

#include "archive/fulltext_retrieval.h"
#include "foundation/ixa_types.h"

namespace zv {

class TOptionModel;

// ---- enabling by mode and engine

struct TFtiPageStates {
    bool wordControls = false;  // CBFtiIgnoreDigits, LabelIgnoreLength, EditIgnoreLength, LabelStopWords, BtnStopWords
    bool fileControls = false;  // LabelFileExt, BtnFileExt, LabelMaxFileSize1, EditMaxFileSize, LabelMaxFileSize2
    bool rebuild = false;       // BtnRewriteFullTextIndex
    QString engineLabel;        // LabelFtiSqlEngine's text; empty (hidden) for the built-in engine
};

// The states for the chosen mode on the archive's engine: the word controls only for an index
// on the built-in engine, the file controls only while file contents are indexed, the rebuild
// for any index.
TFtiPageStates FtiPageStates(TFtiCreateMode chosen, TFtiEngine engine);

// Copies the states into the model (enabled of the controls, visible of the engine label).
void ApplyFtiPageStates(TOptionModel& model, const TFtiPageStates& states);

// Whether changing from the configured mode to the chosen one leaves both modes that read the
// document files (the event "OnFtiReadFile" is raised only in those).
bool FtiLeavesFileModes(TFtiCreateMode configured, TFtiCreateMode chosen);

// ---- the word list

// The editable copy of a word list file: the same name with the extension ".txt".
QString FtiWordListCopyName(const QString& listFileName);

// The cleaned word list of the copy's lines: each trimmed, lower-cased, umlauts and "ß" spelled
// out, cut to 30 characters; lines shorter than minLength, empty lines and words with a
// character outside the index's word characters (no wildcards) left out; sorted.
QStringList CleanUpStopWords(const QStringList& lines, int minLength, const TFtiWordSettings& settings);

// Reads the copy, cleans its lines and writes them over the list file (in one piece). Raises
// EZeError naming the file that could not be read or written; the list file then keeps what
// it had.
void RewriteStopWordList(const QString& copyFileName, const QString& listFileName, int minLength,
                         const TFtiWordSettings& settings);

// The lines of a text file as the word list editor shows them (CR LF, LF or CR ends); none for
// an empty file. Raises EZeError naming the file when it cannot be read.
QStringList ReadWordListLines(const QString& fileName);

// ---- the file types

// One line per extension of the stored list (".pdf.doc." gives ".pdf", ".doc").
QStringList FtiFileTypeLines(const QString& fileTypes);

// The stored list of the edited lines: empty lines left out, each line trimmed and led by a
// point, joined, and a final point added (" .DOC " and "pdf" give ".DOC.pdf.").
QString NormalizeFtiFileTypes(const QStringList& lines);

// The hint of the file-type button: "Liste: " and the list in single quotes, inner single
// quotes doubled.
QString FtiFileTypesHint(const QString& fileTypes);

}  // namespace zv
