/*
 * Gives the macro language its CAD commands: each entry function receives the split parameters,
 * fetches the archive through CadArchive() and passes both to the drawing functions. The text it
 * returns replaces the macro token, and commands that work only by their effect return an empty
 * one. Two replaceable hooks, the archive provider and the value formatter, are the only
 * changeable state here, and whatever is installed applies to all later calls. The table at
 * CadMacroCommands() is the link between a command's name and its function.
 */
#include "cad/cad_macro_commands.h"

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "cad/acad_attributes_read.h"
#include "cad/acad_attributes_write.h"
#include "cad/acad_drawings.h"
#include "cad/acad_settings.h"
#include "cad/title_block_frames.h"
#include "capture/automation/automation_object.h"
#include "database/application/appl_scheduler.h"
#include "database/dmodul.h"
#include "foundation/files/file_paths.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

#include <QLocale>

namespace zv {

namespace {

// The hook lives in a function-local static, so it is constructed on first use and can be
// installed at any point of start-up. An empty std::function means that nothing is installed.
TCadArchiveProvider& provider()
{
    static TCadArchiveProvider installed;
    return installed;
}

TMacroValueFormatter& formatter()
{
    static TMacroValueFormatter installed;
    return installed;
}

// Turns a null archive into an exception, so that the commands using it can work with a reference
// and need no check of their own.
TArchiveDB& requireArchive()
{
    TArchiveDB* archive = CadArchive();
    if (!archive)
        throw EZeError(LoadResString(rsNoArchiveOpen));
    return *archive;
}

// value() yields an empty string for an index beyond the list, so a parameter left out and a blank
// one look the same to the commands.
QString param(const QStringList& params, qsizetype index)
{
    return params.value(index).trimmed();
}

// Reads the number in the default locale's notation. A missing parameter arrives as empty text,
// fails the conversion and raises the same error as a malformed number.
double number(const QStringList& params, qsizetype index)
{
    const QString text = param(params, index);
    bool ok = false;
    const double value = QLocale().toDouble(text, &ok);
    if (!ok)
        throw EZeError(SafeFormat(LoadResString(rsNoFloat), {text}));
    return value;
}

// The template of a frame command: the text before the last comma, a doubled comma standing for
// one; the whole text when it holds no comma.
QString frameTemplate(const QStringList& params)
{
    if (params.size() <= 1)
        return params.value(0).trimmed();
    // The split turned ",," into an empty element, and joining restores it. For "a,,b.dxf,fmt" the
    // list is "a", "", "b.dxf", "fmt"; dropping the last and joining gives "a,,b.dxf", which
    // becomes "a,b.dxf".
    return params.mid(0, params.size() - 1).join(QLatin1Char(',')).replace(QStringLiteral(",,"), QStringLiteral(",")).trimmed();
}

}  // namespace

// Returns the hook that was active, so a caller can put it back later; installing an empty
// function removes the hook.
TCadArchiveProvider InstallCadArchiveProvider(TCadArchiveProvider installed)
{
    TCadArchiveProvider previous = std::move(provider());
    provider() = std::move(installed);
    return previous;
}

TArchiveDB* CadArchive()
{
    // An installed provider has the last word: when it returns null, the data module is not asked.
    if (provider())
        return provider()();
    TDModul* module = DModul();
    return module ? dynamic_cast<TArchiveDB*>(module->DocArchive()) : nullptr;
}

TMacroValueFormatter InstallMacroValueFormatter(TMacroValueFormatter installed)
{
    TMacroValueFormatter previous = std::move(formatter());
    formatter() = std::move(installed);
    return previous;
}

QString MacroAcadGetAttributes(const QStringList& params, const QString&)
{
    AcadUpdateFieldsFromDwg(requireArchive(), param(params, 0));
    return {};
}

QString MacroAcadSetAttributes(const QStringList& params, const QString&)
{
    AcadUpdateDwgFromFields(requireArchive(), QString(), param(params, 0));
    return {};
}

QString MacroAcadArchiveUpdateAttributes(const QStringList& params, const QString&)
{
    AcadArchiveUpdateAttributes(requireArchive(), param(params, 0));
    return {};
}

QString MacroAcadComNewDwg(const QStringList& params, const QString&)
{
    // Fetched in a statement of its own, so a missing archive is reported before any bad number.
    // C++ leaves the order of the conversions in the call below open, so with several bad numbers
    // it is not fixed which one is named.
    TArchiveDB& archive = requireArchive();
    AcadComNewDwg(archive, param(params, 0), number(params, 1), number(params, 2), number(params, 3),
                  number(params, 4), param(params, 5));
    return {};
}

QString MacroAcadGetLayoutNames(const QStringList&, const QString&)
{
    AcadGetLayoutNames(requireArchive());
    return {};
}

QString MacroDxfCreateFrame(const QStringList& params, const QString& lastPiece)
{
    const QString templateFile = frameTemplate(params);
    // The archive may be null here; unlike the commands using requireArchive(), this one leaves
    // that case to the callee.
    DxfCreateFrame(CadArchive(), templateFile);
    CadTrace(QStringLiteral("DXF-Schriftkopf \"") + templateFile + QStringLiteral("\" erzeugt"));
    const QString result = FrameCopyFileName(templateFile);
    // Only text with a comma has a format. Without one the last piece is not looked at and the
    // plain path is returned.
    if (params.size() > 1 && formatter())
        return formatter()(result, lastPiece);
    return result;
}

QString MacroMegaCreateFrame(const QStringList& params, const QString& lastPiece)
{
    const QString templateFile = frameTemplate(params);
    // Here the last piece is a switch and not a format, so the value formatter is not used. "
    // chartooem" also switches it on, because blanks and case are ignored.
    const bool charToOem = params.size() > 1 && lastPiece.trimmed().compare(QLatin1String("CharToOem"), Qt::CaseInsensitive) == 0;
    MegaCreateFrame(CadArchive(), templateFile, charToOem);
    CadTrace(QStringLiteral("MegaCAD CDL-Schriftkopf \"") + templateFile + QStringLiteral("\" erzeugt"));
    return FrameCopyFileName(templateFile);
}

const std::vector<TCadMacroCommand>& CadMacroCommands()
{
    static const std::vector<TCadMacroCommand> table{
        {"acadgetattributes", &MacroAcadGetAttributes},
        {"acadsetattributes", &MacroAcadSetAttributes},
        {"acadarchiveupdateattributes", &MacroAcadArchiveUpdateAttributes},
        {"acadcomnewdwg", &MacroAcadComNewDwg},
        {"acadgetlayoutnames", &MacroAcadGetLayoutNames},
        {"dxfcreateframe", &MacroDxfCreateFrame},
        {"megacreateframe", &MacroMegaCreateFrame},
        {"inventoriproperty", &MacroInventorIProperty},
    };
    return table;
}

QString InventorIProperty(const QString& fileName, const QString& propertySet, const QString& propertyName)
{
    Q_UNUSED(propertySet);
    Q_UNUSED(propertyName);
    CheckFileExists(fileName);
    throw EZeError(SafeFormat(LoadResString(rsAutomationNotAvailable), {QStringLiteral("Inventor")}));
}

QString RestoreMacroMarkers(const QString& text)
{
    QString result = text;
    result.replace(QLatin1String(kMacroBraceBegin), QStringLiteral("{"));
    result.replace(QLatin1String(kMacroBraceEnd), QStringLiteral("}"));
    result.replace(QLatin1String(kMacroComma), QStringLiteral(","));
    return result;
}

QString MacroInventorIProperty(const QStringList& params, const QString&)
{
    const QString propertySet = RestoreMacroMarkers(params.value(0));
    const QString propertyName = params.value(1);
    QString fileName = RestoreMacroMarkers(params.value(2));
    // The archive is needed only for this default; with a file given, the command gets by without
    // one.
    if (fileName.isEmpty()) {
        TArchiveDB* archive = CadArchive();
        if (!archive)
            throw EZeError(LoadResString(rsNoArchiveOpen));
        fileName = archive->CurrDocument().FileName();
    }
    return InventorIProperty(fileName, propertySet, propertyName);
}

}  // namespace zv
