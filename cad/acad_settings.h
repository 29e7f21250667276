#pragma once

// What the drawing program's operations share: the place of acad.ini and its keys, the tag-to-field
// mapping, the extension gate, the trace lines, the block-name list, exchange-file names and the
// stamp of a drawing's file date in its document record.
//
// Thread rule: main thread only.

#include "cad/cad_automation.h"
#include "foundation/res_text.h"
#include "foundation/ui_seams.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace zv {

class TArchiveDB;
class TCustomIniFile;

ZV_RESTEXT(rsCadInvalidFileNameChars, "Ungültige Zeichen im Dateinamen");

// Section and key names of acad.ini.
namespace acadini {
inline constexpr char kOptions[] = "Options";
inline constexpr char kSendCommand[] = "SendCommand";
inline constexpr char kAttribute2Field[] = "Attribute2Field";
inline constexpr char kGetFromIni[] = "GetAttributesFromINI";
inline constexpr char kSetToIni[] = "SetAttributesToINI";
inline constexpr char kModelSpace[] = "*MODEL_SPACE";
inline constexpr char kPaperSpace[] = "*PAPER_SPACE";
inline constexpr char kTempSelection[] = "RirTempSel";
}  // namespace acadini

// The acad.ini to use: empty gives "acad.ini" in the common files folder, a name without "/" is
// taken relative to that folder, any other name is used unchanged.
QString LocateAcadIni(const QString& iniFileName);

// A key of acad.ini. Booleans are integers (a non-number counts as absent); texts are trimmed.
bool AcadBool(const TCustomIniFile& ini, const char* section, const char* key, bool def);
QString AcadText(const TCustomIniFile& ini, const char* section, const char* key, const QString& def = {});
// A command text of section SendCommand, every "#13" a carriage return.
QString AcadCommandText(const TCustomIniFile& ini, const char* key);
// BlockName (default "*MODEL_SPACE"), expanded as a macro line when it holds "{".
QString AcadBlockName(const TCustomIniFile& ini);

// The lines of section Attribute2Field: tag before the first "=", field name after it, both
// trimmed; tags looked up without case (the first line of a tag counts).
class TAttributeMap {
public:
    TAttributeMap() = default;
    explicit TAttributeMap(const TCustomIniFile& ini);
    // The field name of the tag; empty when the tag is not mapped.
    QString FieldOf(const QString& tag) const;
    // The lines in file order as (tag, field name).
    const QList<QPair<QString, QString>>& Lines() const { return m_lines; }

private:
    QList<QPair<QString, QString>> m_lines;
    QMap<QString, QString> m_byTag;
};

// The extension gate: the lower-cased extension of the file followed by "." must be a
// (case-sensitive) part of validExtensions. A control character in the name raises
// "Ungültige Zeichen im Dateinamen".
bool PassesExtensionGate(const QString& fileName, const QString& validExtensions);

// True for "*MODEL_SPACE" or "*PAPER_SPACE" without case.
bool IsSpaceBlockName(const QString& blockName);
bool IsModelSpaceName(const QString& blockName);
// The names of a block-name list: commas and blanks outside double quotes separate them.
QStringList SplitBlockNames(const QString& blockName);
// A block definition's name against a list name: a mask with "*" and "?" when matchesMask, else
// equality; both without case.
bool BlockNameMatches(const QString& block, const QString& listName, bool matchesMask);

// An exchange-file text of acad.ini: every "{DwgFileName}" (without case) stands for the
// drawing's path. The path is put in only after the text's macro tokens were expanded, so that
// braces in a file or folder name never run as tokens.
QString ExpandExchangeText(const QString& text, const QString& dwgFileName);

// The names of the drawing's layouts, each followed by a line break, trimmed at both ends.
QString AcadLayoutNames(const TCadDocument& document);

// The progress window of a reading or writing when asked: modeless, the top text, the drawing's
// name shortened as bottom text, a running marquee; closed when the object goes.
class TCadProgress {
public:
    TCadProgress(bool show, const QString& topText, const QString& fileName);
    ~TCadProgress();
    TCadProgress(const TCadProgress&) = delete;
    TCadProgress& operator=(const TCadProgress&) = delete;

private:
    std::unique_ptr<IProgressWindow> m_window;
};

// Lets pending window messages run.
void CadProcessMessages();

// Stamps the archive's current document with its file's last-write time in "ftiupdate" (only when
// the file exists): the query's before-post and after-post handlers detached meanwhile and put back
// in every case; edit opened unless editing or inserting already, and posted only then.
void StoreDwgFileDate(TArchiveDB& archive);

}  // namespace zv
