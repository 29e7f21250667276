/*
 * Writes document types, commands, extensions and templates into the application database for the
 * CAD set-ups. Each writer takes the same course: check that the database is open, call
 * CheckBrowseMode, locate the row, switch to edit or append, set the columns, post. The type row
 * has to be written first, because the other three writers take their "applname" from
 * CurrApplName. The database usually comes from CurrentCadSetupContext, which asks an installed
 * provider before the central data module.
 */
#include "cad/setup/cad_setup_rows.h"

#include <QCoreApplication>
#include <QStringList>

#include "cad/cad_macro_commands.h"
#include "cad/setup/cad_setup_texts.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dmodul.h"
#include "foundation/platform/file_types.h"
#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"
#include "archive/archive_db.h"

namespace zv {

namespace {

// A static inside the function is built on the first call, so a provider can be installed during
// start-up whatever the order of static initialisation. The reference lets the install function
// replace the value in place.
TCadApplDatabaseProvider& applProvider()
{
    static TCadApplDatabaseProvider installed;
    return installed;
}

TAssociatedProgramLookup& programLookup()
{
    static TAssociatedProgramLookup installed;
    return installed;
}

// Runs before a writer touches its table, so a closed database ends in EZeError with no edit
// begun.
void requireOpen(TApplDatabase& applDB)
{
    if (!applDB.GetConnected() || !applDB.TableAppl().Active())
        throw EZeError(LoadResString(rsCadSetupNoApplDB));
}

// Edit works on the row the cursor stands on, so this must directly follow the Locate whose result
// is passed in.
void editOrAppend(TDataSet& table, bool found)
{
    if (found)
        table.Edit();
    else
        table.Append();
}

void setText(TDataSet& table, const char* column, const QString& value)
{
    table.FieldByName(QLatin1String(column)).SetAsString(value);
}

void setBool(TDataSet& table, const char* column, bool value)
{
    table.FieldByName(QLatin1String(column)).SetAsBoolean(value);
}

// A failing post leaves no edit pending, so that the next row of the caller's run (or the
// user's next action) does not post it by accident.
void post(TDataSet& table)
{
    try {
        table.Post();
    } catch (...) {
        // The bare throw after Cancel passes the same exception on with its type unchanged.
        table.Cancel();
        throw;
    }
}

}  // namespace

TCadApplDatabaseProvider InstallCadApplDatabaseProvider(TCadApplDatabaseProvider provider)
{
    // Handing back the previous provider lets a caller put it back later by installing it again.
    // An empty provider switches back to the central data module.
    TCadApplDatabaseProvider previous = std::move(applProvider());
    applProvider() = std::move(provider);
    return previous;
}

TAssociatedProgramLookup InstallAssociatedProgramLookup(TAssociatedProgramLookup lookup)
{
    TAssociatedProgramLookup previous = std::move(programLookup());
    programLookup() = std::move(lookup);
    return previous;
}

QString CadAssociatedProgram(const QString& extension)
{
    if (programLookup())
        return programLookup()(extension);
    // The lookup is given a made-up file name: ".idw" becomes "x.idw".
    return GetAssociatedProgram(QStringLiteral("x") + extension);
}

TCadSetupContext CurrentCadSetupContext()
{
    TCadSetupContext context;
    context.archive = CadArchive();
    // An installed provider has the last word: if it returns null, applDB stays null and the data
    // module is not asked.
    if (applProvider())
        context.applDB = applProvider()();
    else if (TDModul* module = DModul())
        context.applDB = &module->ApplDatabase();
    context.config = Configuration();
    context.programFolder = WithTrailingSlash(QCoreApplication::applicationDirPath());
    return context;
}

TApplBeforePostDetached::TApplBeforePostDetached(TApplDatabase& applDB)
    : m_table(applDB.TableAppl()), m_saved(std::move(applDB.TableAppl().BeforePost))
{
    // A moved-from std::function holds an unspecified value, so moving alone does not guarantee
    // that the handler is gone; it has to be cleared explicitly.
    m_table.BeforePost = nullptr;
}

TApplBeforePostDetached::~TApplBeforePostDetached()
{
    m_table.BeforePost = std::move(m_saved);
}

void WriteDocTypeRow(TApplDatabase& applDB, const TDocTypeRow& row, bool exactCase)
{
    requireOpen(applDB);
    TDataSet& t = applDB.TableAppl();
    t.CheckBrowseMode();
    // If the table holds "MEGACAD Zeichnung" and the row says "MegaCAD Zeichnung", the exact
    // search misses it and a second type is appended; the search without case finds it and the
    // type is renamed below.
    const bool found = exactCase ? t.Locate(QStringLiteral("applname"), row.applName)
                                 : t.Locate(QStringLiteral("applname"), row.applName, loCaseInsensitive);
    // Read now, because setting "applname" below overwrites the only record of the old spelling.
    const QString oldName = found ? t.FieldByName(QStringLiteral("applname")).AsString() : QString();
    editOrAppend(t, found);
    setText(t, "applname", row.applName);
    setText(t, "applintern", row.applIntern);
    if (!row.applImage.isEmpty())
        t.FieldByName(QStringLiteral("applimage")).SetAsBytes(row.applImage);
    setText(t, "doctype", QStringLiteral("D"));
    setText(t, "fileext", row.fileExt);
    if (row.visibleCmds)
        setText(t, "visiblecmds", *row.visibleCmds);
    if (row.hasExecEvent)
        setBool(t, "hasexecevent", *row.hasExecEvent);
    if (row.templateName)
        setText(t, "template", *row.templateName);
    setText(t, "docpreview", QStringLiteral("A"));
    if (row.shellNewValue)
        setText(t, "shellnewvalue", *row.shellNewValue);
    if (row.shellNewData)
        setText(t, "shellnewdata", *row.shellNewData);
    if (row.iconFile)
        setText(t, "iconfile", *row.iconFile);
    if (row.accessRights)
        setText(t, "accessrights", *row.accessRights);
    if (row.editRights)
        setBool(t, "editrights", *row.editRights);
    post(t);
    // Done after the post, so that a failed post leaves the dependent rows under the old name.
    if (found && oldName != row.applName)
        applDB.UpdateNewApplName(oldName, row.applName);
}

void WriteCommandRow(TApplDatabase& applDB, const TCommandRow& row)
{
    requireOpen(applDB);
    TDataSet& t = applDB.TableCmd();
    t.CheckBrowseMode();
    // The search names the command but not its type. It relies on the table showing the current
    // type's commands; otherwise "open" of another type would be edited and given this type's
    // name.
    editOrAppend(t, t.Locate(QStringLiteral("cmdname"), row.cmdName, loCaseInsensitive));
    setText(t, "applname", applDB.CurrApplName());
    setText(t, "cmdname", row.cmdName);
    setText(t, "cmdcaption", row.cmdCaption);
    setBool(t, "changedir", row.changeDir);
    setBool(t, "visible", row.visible);
    t.FieldByName(QStringLiteral("swshow")).SetAsInteger(row.swShow);
    if (row.confirmMsg)
        setText(t, "confirmmsg", *row.confirmMsg);
    setText(t, "cmdtype", row.cmdType);
    setText(t, "applexe", row.applExe);
    setBool(t, "termwait", row.termWait);
    setBool(t, "fileasparam", row.fileAsParam);
    if (row.params)
        setText(t, "params", *row.params);
    setText(t, "macrolang", row.macroLang);
    if (row.zeMacro)
        setText(t, "zemacro", *row.zeMacro);
    if (row.execEvent)
        setText(t, "execevent", *row.execEvent);
    post(t);
}

void WriteFileExtRow(TApplDatabase& applDB, const QString& fileExt, const QString& dlgFilterName)
{
    requireOpen(applDB);
    TDataSet& t = applDB.TableFileExt();
    t.CheckBrowseMode();
    editOrAppend(t, t.Locate(QStringLiteral("fileext"), fileExt, loCaseInsensitive));
    setText(t, "applname", applDB.CurrApplName());
    setText(t, "fileext", fileExt);
    setText(t, "dlgfiltername", dlgFilterName);
    post(t);
}

void WriteTemplateRow(TApplDatabase& applDB, const QString& templateName, const QString& templateFile, bool active)
{
    requireOpen(applDB);
    TDataSet& t = applDB.TableTemplate();
    t.CheckBrowseMode();
    editOrAppend(t, t.Locate(QStringLiteral("templatename"), templateName, loCaseInsensitive));
    setText(t, "applname", applDB.CurrApplName());
    setText(t, "templatename", templateName);
    setText(t, "templatefile", templateFile);
    setBool(t, "templateactive", active);
    post(t);
}

void ShowCadRibbonBar(TCadToolbar toolbar)
{
    if (IMainWindowOps* window = MainWindowOps())
        window->ShowCadToolbar(toolbar);
}

QString CrLfText(const QStringList& lines)
{
    QString text;
    // {"a", "b"} becomes "a\r\nb\r\n"; an empty list gives an empty text.
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

}  // namespace zv
