#pragma once

// The AutoCAD set-up without widgets: the choices the wizard collects, the rules of its pages,
// and the four steps that complete the set-up when the user finishes it (the title-block and
// layouts fields of the archive, the default acad.ini, the full-text settings of the dynamic
// interface, the two document types with their commands and extensions).
//
// Thread rule: main thread only.

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "cad/setup/cad_setup_rows.h"

namespace zv {

// The archive field of a document's title-block drawing and that of its layout names.
inline constexpr char kAcadFrameField[] = "dwngframe";
inline constexpr char kAcadLayoutsField[] = "acadlay";
// The internal names of the two document types.
inline constexpr char kAcadDrawingIntern[] = "AutoCAD.Drawing";
inline constexpr char kAcadBlockIntern[] = "AutoCAD.Block";
// Below the common files folder: the default template drawing and the default frame folder, both
// in the one template folder "Template/" (file names compare with case here).
inline constexpr char kAcadDefaultTemplate[] = "Template/template.dwg";
inline constexpr char kAcadDefaultFramePath[] = "Template/RodEdera/";

// What the wizard's pages collected.
struct TAcadSetupChoices {
    bool createDrawingType = true;
    QString drawingTypeName;
    bool createBlockType = true;
    QString blockTypeName;
    QString programFile;
    QString templateFile;
    QString framePath;       // the folder of the title-block drawings, usually ending with "/"
    bool dynamicInterface = false;
    bool executedFromSetupAssist = false;
    QByteArray drawingImage;  // the pictures stored with the types (PNG); empty keeps the row's
    QByteArray blockImage;
};

// ---- page rules

// Next on the names page: at least one type chosen, no chosen type without a name, and not both
// chosen under the same name (with case).
bool AcadNamesPageNext(bool drawing, const QString& drawingName, bool block, const QString& blockName);
// Next on the program page: the program file exists.
bool AcadProgramPageNext(const QString& programFile);
// Next on the template page: the frame folder is empty or exists, and the template is empty or
// an existing file.
bool AcadTemplatePageNext(const QString& framePath, const QString& templateFile);

// ---- texts written

// The location of the description of acad.ini, named in its first line and in the reset question.
QString AcadIniDescriptionAddress();
// The default acad.ini: BlockName from the title-block field when the archive has it; the
// mapping lines given, or the six defaults when there are none.
QStringList AcadIniDefaultLines(bool hasFrameField, const std::optional<QStringList>& mappings);
// The macro of the drawing type's "new" command for the frame folder.
QString AcadNewDrawingMacro(const QString& framePath, bool hasFrameField);
// The commented examples of the drawing type's "open" command (fifteen lines, CR LF).
QString AcadOpenExampleMacro();
// The two layout lines of the title-block field on the drawing page of the properties dialog, as
// (key, line).
QList<QPair<QString, QString>> AcadFrameLayoutLines();
// The question of the automatic set-up (program found, set up now?).
QString AcadAutomaticSetupQuestion();
// The closing message of a set-up of the program.
QString CadSetupDoneText(const QString& program);

// Puts a layout line into the drawing page of the properties dialog: the run's dialog creates
// the control and stores the line in the archive's layout file; without the dialog the line goes
// straight into that file.
using TDrawingLayoutInserter = std::function<void(TArchiveDB& archive, const QString& key, const QString& line)>;
TDrawingLayoutInserter InstallDrawingLayoutInserter(TDrawingLayoutInserter inserter);

// ---- the set-up

class TAcadSetup {
public:
    TAcadSetup(const TCadSetupContext& context, const TAcadSetupChoices& choices);

    // The four steps in their order.
    void ExecuteSetup();
    // The title-block field (added when missing, with its templates' default, its two layout
    // lines, and a reload of the archive due), its pick-list definition kept in step with the
    // frame folder, and the layouts field (added when missing). Raises "Es ist kein Archiv
    // geöffnet" without an archive, and the database errors.
    void CreateFrameField();
    // The default acad.ini in the common files folder, after the user agreed to replace one that
    // exists (which is kept as "acad.~ini"); the old file's mapping section survives. Raises when
    // the file cannot be written (the old one stays).
    void WriteDefaultAcadIni();
    // With the dynamic interface: full-text mode with file contents, ".dwg." among the indexed
    // types, and admin.ini saved.
    void SetupFullTextForDrawings();
    // The document types, their commands and the drawing type's extensions; the configuration
    // flag; the CAD ribbon. The document-type table's before-post handler is back afterwards,
    // also after a failure.
    void CreateAutoCADDocTypes();

    // A field was added to the archive: it must be reloaded when the wizard closes.
    bool MustReloadArchive() const { return m_mustReloadArchive; }

private:
    bool hasFrameField() const;

    TCadSetupContext m_context;
    TAcadSetupChoices m_choices;
    bool m_mustReloadArchive = false;
    bool m_frameFieldAdded = false;
};

}  // namespace zv
