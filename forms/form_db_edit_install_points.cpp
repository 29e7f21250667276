/*
 * Describes the replaceable globals around the properties dialog as a table of named points, and
 * enters that table in the registry. The points written out with MakeInstallPoint combine a
 * getter, a setter and a fingerprint text by which two values can be compared.
 */
#include "forms/form_db_edit_install_points.h"

#include "forms/form_db_edit.h"
#include "forms/form_db_edit_doctype.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_main_window.h"
#include "forms/form_db_edit_scan_frames.h"
#include "forms/sql_query_window.h"
#include "forms/importer_access.h"
#include "forms/preview_install_points.h"

namespace zv {

TInstallPointTable FormDBEditInstallPoints()
{
    // The extension and factory getters return copies, so a value taken from them stays as it was
    // when the global changes later. The setters assign the whole structure, which brings back
    // every member at once.
    return {
        PointerInstallPoint("FormDBEditMainWindow", &FormDBEditMainWindow, &InstallFormDBEditMainWindow),
        PointerInstallPoint("FormDBEdit", &FormDBEdit, &SetFormDBEdit),
        MakeInstallPoint<TImporterAccess*>(
            "ProgramImporterAccess", &ProgramImporterAccess, [](TImporterAccess* importer) {
                InstallProgramImporterAccess(importer);
            },
            [](TImporterAccess* importer) { return PointerFingerprint(importer); }),
        MakeInstallPoint<TFormDBEditExtensions>(
            "FormDBEditExtensions", [] { return FormDBEditExtensions(); },
            [](const TFormDBEditExtensions& extensions) { FormDBEditExtensions() = extensions; },
            &FormDBEditExtensionsFingerprint),
        FunctionInstallPoint<TTemplateEditDialog>("TemplateEditDialog", &InstallTemplateEditDialog),
        MakeInstallPoint<TScanFrameFactories>(
            "ScanFrameFactories", [] { return ScanFrameFactories(); },
            [](const TScanFrameFactories& factories) { ScanFrameFactories() = factories; },
            [](const TScanFrameFactories& f) {
                // Each factory contributes to the text, so a change in a single one alters the
                // fingerprint. A new member of the structure has to be added here, or its changes
                // go unnoticed.
                return FunctionFingerprint(f.ImageFrame) + ';' + FunctionFingerprint(f.TwainFrame) + ';'
                    + FunctionFingerprint(f.SceyeFrame) + ';' + FunctionFingerprint(f.ExtFromFilterCaption) + ';'
                    + FunctionFingerprint(f.GetConfiguredOcrTime);
            }),
        FunctionInstallPoint("SqlQueryWindow", &InstallSqlQueryWindow),
        MakeInstallPoint<int>("DocEditTabIndex", &DocEditTabIndex, &SetDocEditTabIndex,
                              [](int index) { return std::to_string(index); }),
    };
}

void RegisterFormDBEditInstallPoints()
{
    // The preview's points are registered first, then the dialog's table under its own name.
    RegisterPreviewInstallPoints();
    RegisterInstallPoints("properties dialog", &FormDBEditInstallPoints);
}

}  // namespace zv
