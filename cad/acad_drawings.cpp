/*
 * Runs the drawing program for archive documents: it builds a framed drawing, stores layout names,
 * activates a layout and rereads changed drawings. Apart from activating a layout, the operations
 * take their file from the archive's current record, so the position of the document query decides
 * which drawing is touched. The file date stamped into "ftiupdate" after a new drawing is saved is
 * the value the archive walk later compares to tell whether a drawing must be read again. A
 * drawing already open in a running instance is used in place by the two layout operations, and a
 * new instance is started only for one that is not.
 */
#include "cad/acad_drawings.h"

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "cad/acad_attributes_read.h"
#include "cad/acad_attributes_write.h"
#include "cad/acad_settings.h"
#include "cad/cad_automation.h"
#include "capture/text/drawing_text.h"
#include "database/record_routines.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

#include <QFileInfo>

namespace zv {

void AcadComNewDwg(TArchiveDB& archive, const QString& frameFile, double x, double y, double z, double scale,
                   const QString& iniFileName)
{
    CadTrace(QStringLiteral("function AcadComNewDwg..."));
    const QString iniName = LocateAcadIni(iniFileName);
    if (!QFileInfo::exists(iniName))
        WriteErrorLog(QStringLiteral("AcadSetAttributes: ") + SafeFormat(LoadResString(rsFileNotFound), {iniName}));
    const TMemIniFile ini(iniName);
    QStringList values;
    StoreFieldsInStringList(archive.QueryDoc(), values, true, true, true);

    // Locals go in reverse order, so the application and document references are released before
    // this object. Its destructor body then writes its line first, and the member filter writes
    // its own revoke line after it.
    struct Revoke {
        TMsgFilter filter{true};
        ~Revoke() { CadTrace(QStringLiteral("RevokeFilter...")); }
    } revoke;
    bool created = false;
    const TCadApplication application = GetOrCreateAcadOleObject(revoke.filter, created, true, false);
    application->SetVisible(true);
    const QString fileName = archive.CurrDocument().FileName();
    TCadDocument document;
    // Both branches leave the drawing bound to the document's file name. A new drawing needs
    // SaveAs here, because the plain Save further down has no name to pass.
    if (archive.CurrDocument().FileExists()) {
        document = application->Documents()->Open(fileName);
    } else {
        document = application->Documents()->Add(QString());
        document->SaveAs(fileName);
    }
    // Only "*MODEL_SPACE", in any case, sends the frame to model space; an absent FrameDest or any
    // other text means paper space.
    if (QFileInfo::exists(frameFile)) {
        const TCadSpace space = IsModelSpaceName(AcadText(ini, acadini::kOptions, "FrameDest"))
                                    ? document->ModelSpace()
                                    : document->PaperSpace();
        space->InsertBlock({x, y, z}, frameFile, scale, scale, scale, 0);
    }
    AcadSetAttributes(document, ini, values);
    document->Save();
    // The stamp reads the file's last-write time, so it has to follow Save. Taken earlier, it
    // would hold the old time and the archive walk would treat the drawing as changed.
    StoreDwgFileDate(archive);
}

void AcadGetLayoutNames(TArchiveDB& archive)
{
    if (!archive.HasDocField(QStringLiteral("acadlay")))
        return;
    TMsgFilter filter(true);
    const QString fileName = archive.CurrDocument().FileName();
    TCadDocument document;
    TCadApplication application;
    bool opened = false;
    // Undoes only what this call started. For a drawing found open in a running instance, opened
    // stays false and application stays empty, so the user's session is left alone. A failing
    // Close is swallowed so that Quit still runs and the first error is the one rethrown.
    const auto cleanUp = [&] {
        if (opened) {
            try {
                document->Close(false);
            } catch (const std::exception&) {
            }
        }
        if (application)
            QuitAcadOleObject(application);
    };
    try {
        if (!AcadDrawingAlreadyOpened(fileName, document)) {
            application = CreateCadObject(GetAcadComName());
            document = application->Documents()->Open(fileName);
            // Set only after Open returned, so a failed Open quits the new instance without
            // calling Close on an empty document.
            opened = true;
        }
        const QString names = AcadLayoutNames(document);
        TDataSet& query = archive.QueryDoc();
        // A record already being edited keeps its edit open: the names are put into the field and
        // posting is left to whoever began the edit.
        const bool edit = query.State() == dsBrowse;
        if (edit)
            query.Edit();
        query.FieldByName(QStringLiteral("acadlay")).SetAsString(names);
        if (edit)
            query.Post();
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

bool AcadOpenDwgLayout(const QString& fileName, const QString& layoutName)
{
    CadTrace(QStringLiteral("function AcadOpenDwgLayout..."));
    TMsgFilter filter(true);
    TCadDocument document;
    // An already open drawing keeps its window's visibility as it is; only the other road makes
    // the program visible. Errors on that road reach the caller, unlike those of the layout search
    // below.
    if (!AcadDrawingAlreadyOpened(fileName, document)) {
        bool created = false;
        const TCadApplication application = GetOrCreateAcadOleObject(filter, created, true, false);
        document = application->Documents()->Open(fileName);
        application->SetVisible(true);
    }
    bool result = false;
    try {
        const int count = document->LayoutCount();
        for (int i = 0; i < count; ++i)
            if (document->LayoutName(i).compare(layoutName, Qt::CaseInsensitive) == 0) {
                document->SetActiveLayout(i);
                // Reached only when the activation did not raise, so a layout that is found but
                // fails to activate still gives false.
                result = true;
                break;
            }
    } catch (const std::exception&) {
        // A layout that fails leaves the result as it stands.
    }
    return result;
}

void AcadArchiveUpdateAttributes(TArchiveDB& archive, const QString& iniFileName)
{
    CadTrace(QStringLiteral("function AcadArchiveUpdateAttributes..."));
    const QString iniName = LocateAcadIni(iniFileName);
    WaitCursor cursor;
    CadProcessMessages();
    TDataSet& query = archive.QueryDoc();
    // The walk moves the archive's own query, which makes each record the current document for the
    // read below and leaves the query at its end afterwards.
    query.First();
    while (!query.Eof()) {
        const QString fileName = query.FieldByName(QStringLiteral("filename")).AsString();
        if (fileExtension(fileName).compare(QLatin1String(".dwg"), Qt::CaseInsensitive) == 0 &&
            QFileInfo(fileName).isFile()) {
            const TField& stamp = query.FieldByName(QStringLiteral("ftiupdate"));
            // The null test comes first, so an empty stamp is never compared. With 5 seconds of
            // tolerance, a file 4 seconds off its stamp is skipped and one 10 seconds off is read.
            if (stamp.IsNull() || !FileDateMatches(fileName, stamp.AsDateTime(), 5, false))
                AcadUpdateFieldsFromDwg(archive, iniName);
        }
        CadProcessMessages();
        query.Next();
    }
}

}  // namespace zv
