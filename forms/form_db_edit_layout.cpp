// The layout of the document properties dialog: its three field panels built from the layout
// file, the scan settings kept in the dialog's settings file, and the form sizes.

#include "archive/archive_db.h"
#include "database/application/appl_database.h"
#include "database/module_hooks.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_private.h"
#include "forms/layout_panel.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"

namespace zv {

namespace {

// LoadLayout reads and DestroyLayout writes with the same section and keys; changing a text loses
// the values already stored under the old one.
const QString kEditTextSection = QStringLiteral("Edit.Text");
const QString kImageFormatKey = QStringLiteral("CoBoxImageFormat.Text");
const QString kScanApplicationKey = QStringLiteral("ScanApplication");

}  // namespace

// Undoes the size changes of an earlier layout before loading the panels, so that a repeated load
// starts from the original form size.
void TFormDBEdit::LoadLayout(const QString& layoutFileName)
{
    const TConfiguration& config = ConfigurationOrDefaults();
    State.FMustInitSceyeSize = true;
    ResetFormSize();

    const QString dbFileName = m_databases.archive ? m_databases.archive->DBFileName() : QString();
    // All three panels read the same layout file, but only the main fields panel applies the form
    // properties, so they take effect once.
    for (TLayoutPanel* panel : {LayoutPanelMainFields, LayoutPanelDrawing, LayoutPanelOther}) {
        panel->LayoutFileName = layoutFileName;
        panel->ContactDataSource = m_databases.contactLookup;
        panel->LoadLayout(GetLayoutsDir(), config.SearchOR, dbFileName, config.DropDownCount, config.MultiSelectCB,
                          config.TerminalServerMode);
        if (panel == LayoutPanelMainFields)
            panel->LoadFormProperties();
    }
    if (config.AllowEventScripting)
        if (const auto& hook = FormDBEditExtensions().HookExitEvents)
            hook(*this);
    // Taken after the panels and the exit-event hook, so the stored normal size includes what they
    // did to the form.
    State.FNormalFormSize = StoreFormSize();

    const QString settings = GetFormSettingsFileName(this);
    if (!settings.isEmpty()) {
        const TMemIniFile ini(settings);
        State.FLastImageFormat = ini.ReadString(kEditTextSection, kImageFormatKey, QString());
        State.FLastScanAppl = ini.ReadString(kEditTextSection, kScanApplicationKey, QString());
    }
    // Set even when there is no settings file; from here on DestroyLayout may write the two
    // values.
    d->scanSettingsLoaded = true;
    // An empty setting falls back to the application known for "pdf". DestroyLayout stores
    // whatever value is current, so the fallback can become the saved setting.
    if (State.FLastScanAppl.isEmpty() && m_databases.applDB) {
        try {
            State.FLastScanAppl = m_databases.applDB->GetApplNameForExt(QStringLiteral("pdf"));
        } catch (const std::exception&) {
            // A failed lookup leaves the name empty and does not stop the loading of the layout.
            State.FLastScanAppl.clear();
        }
    }

    if (config.AllowEventScripting)
        CallEventScript(QStringLiteral("FormDBEdit.AfterLoadLayout"), {});
}

void TFormDBEdit::DestroyLayout()
{
    // Before any layout was loaded the scan settings hold nothing read from the file: writing
    // them would wipe the stored ones.
    const QString settings = d->scanSettingsLoaded ? GetFormSettingsFileName(this) : QString();
    if (!settings.isEmpty()) {
        TMemIniFile ini(settings);
        ini.WriteString(kEditTextSection, kImageFormatKey, State.FLastImageFormat);
        ini.WriteString(kEditTextSection, kScanApplicationKey, State.FLastScanAppl);
        ini.UpdateFile();
    }
    // Runs whether or not settings were written, since the panels must be cleared in either case.
    for (TLayoutPanel* panel : {LayoutPanelMainFields, LayoutPanelDrawing, LayoutPanelOther})
        panel->DestroyLayout();
}

// Restores the main panel's original height but keeps its present width, then applies the original
// form size.
void TFormDBEdit::ResetFormSize()
{
    LayoutPanelMainFields->resize(LayoutPanelMainFields->width(), State.FPanelMainOriHeight);
    RestoreFormSize(State.FOriFormSize);
}

}  // namespace zv
