#pragma once

// The MegaCAD set-up without widgets: the choices the wizard collects, the rules of its pages,
// the test that settles MegaCAD's DDE service, the command macros, and the writing of the two
// document types with their commands, extensions and building-services templates.
//
// MegaCAD is driven through DDE, which this system does not have: no conversation ever opens,
// so the test always ends with the user's answer, and the stored macros are data that only
// start programs here.
//
// Thread rule: main thread only.

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include "cad/setup/cad_setup_rows.h"

namespace zv {

inline constexpr char kMegaDrawingIntern[] = "MegaCAD Prt";
inline constexpr char kMegaPartIntern[] = "MegaCAD Mac";
// The DDE services of the 2D and the 3D edition.
inline constexpr char kMegaService2D[] = "MegaCAD";
inline constexpr char kMegaService3D[] = "MegaCAD_3D";
// How long the test gives a MegaCAD it started before asking again.
inline constexpr int kMegaStartWaitMs = 4000;

// What the wizard's pages collected.
struct TMegaSetupChoices {
    bool createDrawingType = true;
    QString drawingTypeName;
    bool createPartType = true;
    QString partTypeName;
    QString programFile;
    QString plotFile;
    bool createFrame = true;
    bool openNewWindow = false;
    QString ddeService = QString::fromLatin1(kMegaService2D);
    bool executedFromSetupAssist = false;
    QByteArray drawingImage;  // the pictures stored with the types (PNG); empty keeps the row's
    QByteArray partImage;
};

// ---- page rules

// Next on the names page: at least one type chosen and no chosen type without a name.
bool MegaNamesPageNext(bool drawing, const QString& drawingName, bool part, const QString& partName);
// Next on the programs page: both program files exist.
bool MegaProgramPageNext(const QString& programFile, const QString& plotFile);
// The folder of the program with trailing "/"; empty for no program.
QString MegaProgramFolder(const QString& programFile);
// The plot program after the MegaCAD program was chosen: an empty one becomes "plot/wplot32.exe"
// of the program's folder when that file exists.
QString MegaPlotProgramFor(const QString& programFile, const QString& plotFile);

// ---- the DDE test

// Settles the DDE service: tries both services; when neither answers, starts the program, waits
// and tries again, asking the user after each failed try (Yes 2D, No 3D, Retry again, Cancel
// gives up). Shows the closing message with the service. Empty when the user gave up.
class TMegaDdeTest {
public:
    TMegaDdeTest();
    std::optional<QString> Run(const QString& programFile);

    // Whether the service answers on the topic "System"; the platform's DDE client by default.
    std::function<bool(const QString& service)> tryService;
    // Starts the program as the shell's "open" does, errors shown.
    std::function<void(const QString& programFile)> startProgram;
    int startWaitMs = kMegaStartWaitMs;

private:
    std::optional<QString> tryBoth();
};

// ---- texts written

// The title-block template the "new" macro hands on: "Schriftkopf.cdl" when the common files'
// template folder has it, else "ZngKopf.cdl".
QString MegaFrameTemplateName(const QString& commonFilesPath);

enum class TMegaMacro { NewDrawing, OpenDrawing, InsertDrawing, PrintDrawing, SendTo, LoadPart, PrintPart, InsertPart };
// The macro text, lines ended by CR LF.
QString MegaMacro(TMegaMacro macro, const TMegaSetupChoices& choices, const QString& frameTemplate);

// The service of an edition's version description: the 2D one when it holds "2D".
QString MegaServiceFromDescription(const QString& fileDescription);
// The question of the automatic set-up.
QString MegaAutomaticSetupQuestion();

// ---- the set-up

// Writes the document types chosen, with their commands, the drawing type's extensions and,
// when the program folder has "HTVorlagen/", its type templates and the archive's document
// templates; sets the configuration flag and shows the CAD ribbon. The document-type table's
// before-post handler is back afterwards, also after a failure; a failing post raises with the
// rows before it kept.
void CreateMegaCADDocTypes(const TCadSetupContext& context, const TMegaSetupChoices& choices);

}  // namespace zv
