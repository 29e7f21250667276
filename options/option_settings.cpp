// Loading the options dialog's model from the configuration, checking and storing it back, and
// saving the scopes after OK or Apply.

#include <algorithm>
#include <iterator>
#include <limits>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include "archive/archive_db.h"
#include "capture/import/import_profiles.h"
#include "database/application/appl_database.h"
#include "database/db_engines.h"
#include "foundation/common_helpers.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/file_security.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/registry.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "options/dir_watch_rules.h"
#include "options/option_model.h"
#include "options/option_table.h"
#include "options/ocr_page_rules.h"
#include "scanning/ocr/ocr_engines.h"
#include "scanning/scanners/scansnap_sdk.h"

namespace zv {

namespace {

// The 8 is part of the text and has to agree with the value StoreSettings puts in place of a bad
// row count.
ZV_RESTEXT(rsOptValueCorrected, "Ungültiger Wert für %s wurde auf 8 korrigiert.");
ZV_RESTEXT(rsOptInvalidEntry, "Ungültige oder unvollständige Angabe in der Option \"%s\".");
ZV_RESTEXT(rsOptReadMacroConflict,
           "Die Option \"%s\" kann nicht aktiviert werden, weil der Dateiname mit einer Aufzählungsvariablen "
           "(z.B. ReadIdentNo) generiert wird.");
ZV_RESTEXT(rsOptNotFound, "%s wurde nicht gefunden.");
ZV_RESTEXT(rsOptNotFoundTitle, "Nicht gefunden");
ZV_RESTEXT(rsOptOcrSoftwareName, "OCR-Software");
ZV_RESTEXT(rsOptOcrSwitchedOff, "OCR (s.a. %s) wird deaktiviert.");
ZV_RESTEXT(rsOptOcrPageName, "Seite \"Volltextindex | OCR\"");
ZV_RESTEXT(rsOptMissingDataTitle, "Fehlende Daten");
ZV_RESTEXT(rsOptNotSaved, "%s konnte nicht gespeichert werden.");
// The numbered placeholders are filled in the order OptionsOkClick passes them: 0 is the scope's
// name, 1 the table's.
ZV_RESTEXT(rsOptSaveToTableFailed, "Fehler beim Speichern von \"%0:s\" in Tabelle \"%1:s\".");
ZV_RESTEXT(rsOptRestart, "Starten Sie das Programm bitte neu.");
ZV_RESTEXT(rsOptFaxNotStored,
           "Die Einstellungen des Faximports wurden nicht gespeichert. Auf diesem Rechner ist der "
           "Terminalserver-Modus aktiviert; sie werden nur gespeichert, wenn Sie als Zevara-Administrator "
           "angemeldet sind.");
ZV_RESTEXT(rsOptCommonFiles, "Gemeinsame Dateien");
ZV_RESTEXT(rsOptFolderInfoTip, "Zevara: ");
// The placeholder takes rsOptRebuildFtiLink, as a link or as plain words; AskRebuildFullTextIndex
// decides which.
ZV_RESTEXT(rsOptRebuildFtiAsk, "Möchten Sie den Volltextindex %s?");
ZV_RESTEXT(rsOptRebuildFtiLink, "jetzt neu erstellen");
ZV_RESTEXT(rsOptRebuildFtiNote,
           "Diese Funktion ist bei großen Datenbanken sehr zeitaufwändig und sollte im Netzwerkbetrieb z.B. nachts "
           "ausgeführt werden.");

constexpr int kHelpRebuildFti = 4528;
constexpr int kHelpOcrNotFound = 4550;
constexpr int kHelpWatchedFolder = 4000;

// Pages the refusals show.
const QString kPageDocument = QStringLiteral("TabSh4Document");
// These names serve as the page of a refusal, as the key of the model's sub-page index, or, like
// this one, as both. A changed name must change wherever the form uses it too.
const QString kPageDocArch = QStringLiteral("TabSh4aDocArch");
const QString kPageDirWatch = QStringLiteral("TabSh9DirWatch");
const QString kPageDatabase = QStringLiteral("TabSh3Database");
const QString kPageCommands = QStringLiteral("TabSh10bActions");
const QString kPageFileSecure = QStringLiteral("TabSh10dFileSecure");

// The context's own configuration wins over the run's, which lets a caller work on a separate
// object. With neither there is nothing sensible to load or store, so it throws instead of
// returning a default. The reference is only borrowed: the configuration must live as long as the
// routine using it.
TConfiguration& configOf(const TOptionContext& context)
{
    if (context.config)
        return *context.config;
    if (TConfiguration* config = Configuration())
        return *config;
    throw EZeError(QStringLiteral("Die Konfiguration ist nicht geladen."));
}

// The result can be null when neither the context nor the program has such an object. LoadSettings
// and StoreSettings test it before use; SaveArchiveSpecificCfg is handed it as it is.
TFileSecurity* fileSecurityOf(const TOptionContext& context)
{
    return context.fileSecurity ? context.fileSecurity : FileSecurity();
}

void run(const std::function<void()>& handler)
{
    // Calling an empty std::function throws, so this test is what lets a context leave handlers
    // out.
    if (handler)
        handler();
}

// The caption of a control or label without its accelerator.
QString plainCaption(const QString& control)
{
    return StripAccelerators(OptionCaption(control));
}

// A number typed into an edit; `fallback` when the text is no number.
int numberOf(const QString& text, int fallback)
{
    // The conversion also fails for numbers beyond the range of int, which then give the fallback
    // too. " 12 " gives 12, "12 MB" the fallback. Negative numbers pass, so callers with a lower
    // limit check it themselves.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// Stores a control whose row edits its field as it stands.
void storePlain(const TOptionModel& model, TConfiguration& config, const char* control)
{
    // Precondition: the control has a row in the option table and that row has a store function.
    // Controls whose storing converts or checks have none and must be handled in StoreSettings
    // directly.
    const TOptionDef* def = FindOptionDef(QLatin1String(control));
    Q_ASSERT(def && def->store);
    // A control that was never given a value keeps its configuration field; otherwise store would
    // receive an invalid QVariant and could wipe the setting.
    if (model.Contains(def->control))
        def->store(config, model.Value(def->control));
}

// Shows a refused entry and records where the dialog is to stay.
void refuse(TOptionModel& model, const TOptionContext& context, const TOptionRefusal& where,
            const QString& title = {}, int helpContext = 0)
{
    // This only shows and records the refusal. Keeping the old value is the caller's part: it must
    // not assign the field on this path. StoreSettings goes on afterwards, so one run can come
    // through here several times.
    TMsgDlgButtons buttons{TMsgDlgBtn::mbOK};
    if (helpContext > 0)
        buttons.insert(TMsgDlgBtn::mbHelp);
    if (title.isEmpty())
        MessageDlgText(context.owner, where.message, TMsgDlgType::mtWarning, buttons, helpContext);
    else
        MessageDlgTitled(context.owner, title, where.message, TMsgDlgType::mtWarning, buttons, helpContext);
    // OptionsOkClick derives its result from this flag; StoreSettings clears it at the start of
    // each run.
    model.ModalResultNone = true;
    model.Refusals << where;
    if (context.pages.SelectPage)
        context.pages.SelectPage(where);
}

QString invalidEntry(const QString& control)
{
    return SafeFormat(LoadResString(rsOptInvalidEntry), {plainCaption(control)});
}

// A folder typed with or without its trailing separator; empty stays empty.
QString folderText(const QString& text)
{
    return WithTrailingSlash(text.trimmed());
}

bool isLoneSeparatorOrEmpty(const QString& folder)
{
    // Compares the whole text, so callers pass it trimmed; a blank beside the "/" would make it
    // look like a real folder.
    return folder.isEmpty() || folder == QLatin1String("/");
}

// The full-text creation mode shown for a configured mode.
int ftiItemOf(TFtiCreateMode mode)
{
    // The reverse of FtiModeFromCombo; both switches must be changed together, or a mode would be
    // stored as another one. There is no default branch, so a compiler can warn about a new mode,
    // and the return below the switch catches values outside the enumeration.
    switch (mode) {
    case fcmDB:
        return 1;
    case fcmDbAttr:
        return 2;
    case fcmDbFile:
        return 3;
    case fcmNone:
        return 0;
    }
    return 0;
}

// The set of dotted extensions in a run-together format text (".pdf.bmp." -> {pdf, bmp}).
QSet<QString> formatSet(const QString& formats)
{
    // Order, case and repetition are dropped on purpose: ".PDF.bmp." and ".bmp.pdf.pdf." both give
    // {pdf, bmp}. An empty text gives the empty set.
    QSet<QString> set;
    for (const QString& ext : formats.split(u'.', Qt::SkipEmptyParts))
        set.insert(ext.toLower());
    return set;
}

// A watched folder typed by the user must begin at the file system's root; a relative one
// would depend on the working folder of whoever runs the watch.
bool beginsAtRoot(const QString& folder)
{
    return folder.startsWith(u'/');
}

QString userDocumentsFolder()
{
    return WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

// One save step of OK: a failure is reported and the next step runs.
void guardedSave(const std::function<void()>& save, const std::function<QString()>& failureText)
{
    // EZeError is caught first because it carries its message as a QString, while a std::exception
    // has only bytes, read in the local encoding. Any other exception type passes on to the
    // caller. The failure text comes as a function, so it is loaded only when a save has failed.
    try {
        save();
    } catch (const EZeError& e) {
        ShowErrorMessage(failureText() + u'\n' + e.message());
    } catch (const std::exception& e) {
        ShowErrorMessage(failureText() + u'\n' + QString::fromLocal8Bit(e.what()));
    }
}

QString notSaved(const ResText& what)
{
    return SafeFormat(LoadResString(rsOptNotSaved), {LoadResString(what)});
}

QString notSaved(const QString& what)
{
    return SafeFormat(LoadResString(rsOptNotSaved), {what});
}

}  // namespace

// ---------------------------------------------------------------- dialog state

void ResetDialogState(TOptionModel& model, const TOptionContext& context)
{
    const TConfiguration& config = configOf(context);
    model.FMustRestartImportThreads = false;
    model.FAdminWasActive = AdminActive;
    model.FScanSnapOptModified = false;
    model.FFtiOptModified = false;
    model.FSecActModified = false;
    model.FSecActModified_Archive = false;
    model.FSecFileModified = false;
    model.FSecFileModified_Archive = false;
    // Sorting and cleaning work on a copy; the configuration keeps its own order until
    // StoreSettings writes the working list back. Duplicates are found by exact comparison, so
    // "/a" and "/a/" remain two entries.
    QStringList folders = config.DwDirList;
    folders.sort();
    folders.removeDuplicates();
    model.FDirWatchDirList = folders;
    model.TvwpMustUpdate = true;
    // StoreSettings copies the working list into the configuration when this flag is set, so it
    // has to start cleared or an untouched list would be written back.
    model.TvwpModified = false;
}

// ---------------------------------------------------------------- loading

void LoadSettings(TOptionModel& model, const TOptionContext& context)
{
    // A scope guard: the destructor clears the flag on return and also while an exception unwinds,
    // so no exit needs a reset of its own. The page handlers called further down run while the
    // flag is set.
    struct LoadingFlag {
        TOptionModel& model;
        explicit LoadingFlag(TOptionModel& m) : model(m) { model.FCfgLoading = true; }
        ~LoadingFlag() { model.FCfgLoading = false; }
    } loading(model);

    const TConfiguration& config = configOf(context);

    // Every control that shows its field as it stands.
    for (const TOptionDef& def : OptionTable()) {
        // Runs before the numbered steps, so those can replace what a row has loaded and the page
        // handlers already find the plain values in the model. Rows without a load function are
        // filled below.
        if (def.load)
            model.SetValue(def.control, def.load(config));
    }

    // 1. View and grids.
    model.SetText(QStringLiteral("EditDropdownCount"), QString::number(config.DropDownCount));
    model.SetVisible(QStringLiteral("CBGridColumnFiltering"), config.AllowColumnFiltering);
    // Allowed and switched on are combined here and again in StoreSettings, so while filtering is
    // not allowed it is neither shown nor stored as on.
    model.SetBool(QStringLiteral("CBGridColumnFiltering"), config.ColumnFiltering && config.AllowColumnFiltering);
    model.SetBool(QStringLiteral("CBSpellCheck"), config.SpellCheck);
    model.SetBool(QStringLiteral("CBGridRecCountInGroup"), config.RecCountInGroup);
    model.SetVisible(QStringLiteral("BtnStoreGridInLayout"), config.StoreOptModeGrid == smgmGlobalLayout);

    // 2. Database and optimisation.
    const std::pair<const char*, const QString*> paths[] = {
        {"EditComFiles", &config.CommonFilesPath},
        {"EditApplDatabase", &config.DefaultApplDatabase},
        {"EditDocDatabase", &config.DefaultDocDatabase},
        {"EditContactDatabase", &config.DefaultContactDB},
    };
    for (const auto& [control, value] : paths) {
        model.SetText(QLatin1String(control), *value);
        // Filling the edit is no user input. The mark matters most for EditComFiles: StoreSettings
        // looks at that folder only when the mark is set.
        model.SetModified(QLatin1String(control), false);
    }
    model.SetEnabled(QStringLiteral("CBShowRecordCountAll"), config.ShowDocCount);
    model.SetEnabled(QStringLiteral("CBOptimAllowAllProjects"), config.ProjectPreselect);
    model.SetText(QStringLiteral("EditMaxDocRecords"), QString::number(config.DocMaxRecords));

    // 3. Archive overrides.
    model.SetSubPage(kPageDocument, config.ArchiveOpt_Document ? 1 : 0);
    // Index 0 is the general sub-page and 1 the archive's; the refusals of StoreSettings use the
    // same numbers.
    model.SetSubPage(kPageDocArch, config.ArchiveOpt_DocArch ? 1 : 0);
    model.SetSubPage(kPageCommands, config.ArchiveOpt_ProtectedActions ? 1 : 0);
    // General and archive values go into separate controls whether or not the override is on, so
    // both can be edited in one showing; here the override only picks the sub-page to show.
    model.SetText(QStringLiteral("EditDocumentPath"), config.generalDocumentPath);
    model.SetBool(QStringLiteral("CBDefaultForExistingFile"), config.generalDefaultForExistingFile);
    model.SetText(QStringLiteral("EditArchFilePath"), config.generalArchFilePath);
    model.SetText(QStringLiteral("EditArchFilePath_Archive"), config.archiveArchFilePath);

    // 4. Blockchain.
    model.SetBool(QStringLiteral("CB4BChainAutoStore"), config.BlockchainAutoStore != 0);
    model.SetEnabled(QStringLiteral("Edit4BWebAPIURL"), config.BlockchainWebAPI);
    model.SetEnabled(QStringLiteral("Edit4BWebAPIAccount"), config.BlockchainWebAPI);

    // 5. Full text.
    model.SetInt(QStringLiteral("CoBoxFtiCreateMode"), ftiItemOf(config.FtiMode));
    model.SetBool(QStringLiteral("CBFtiIgnoreDigits"), config.FtiIgnoreDigits);
    // Needs the mode chosen above. The two number edits are filled after it, so whatever the
    // handler might put there gives way to the configured values.
    run(context.pages.CoBoxFtiCreateModeChange);
    model.SetText(QStringLiteral("EditIgnoreLength"), QString::number(config.FtiIgnoreLength));
    model.SetText(QStringLiteral("EditMaxFileSize"), QString::number(config.FtiMaxFileSize));

    // 6. OCR.
    model.SetInt(QStringLiteral("CoboxOcrSoftware"), OcrItemOfSoftware(config.OcrSoftware));
    // The first of two calls: the page is laid out for the chosen software before its values are
    // filled in. The second call, at the end of this step, sees the filled values, among them the
    // language and execution time that a layout can change. The argument false keeps questions
    // away while loading.
    if (context.pages.UpdateOcrControls)
        context.pages.UpdateOcrControls(false);
    // Language id 7 shows item 1, id 9 item 2 and any other id item 0. GetOcrLanguageId makes the
    // way back.
    model.SetInt(QStringLiteral("CoboxOcrLanguage"),
                 config.OcrLanguage == 7 ? 1 : config.OcrLanguage == 9 ? 2 : 0);
    // One field, OcrExeName, serves two edits: it holds the macro's name for ocrMacro and a
    // program for the other kinds. The edit that does not apply is emptied, and GetOcrProgramName
    // picks the matching one again when storing.
    const bool macro = config.OcrSoftware == ocrMacro;
    model.SetText(QStringLiteral("EditOcrMacroName"), macro ? config.OcrExeName : QString());
    model.SetText(QStringLiteral("EditOcrExeName"), macro ? QString() : config.OcrExeName);
    model.SetBool(QStringLiteral("CBOcrIndirectMode"), !config.OcrPdfDirectMode);
    QStringList checkedFormats;
    // The configured formats run together and end with a dot, as in ".pdf.tiff.". Searching for
    // the extension plus a dot keeps ".tif" from being found inside ".tiff.".
    for (const QString& ext : OcrValidFormatExtensions()) {
        if (config.OcrValidFormats.contains(ext + u'.', Qt::CaseInsensitive))
            checkedFormats << ext;
    }
    model.SetList(QStringLiteral("CoboxOcrValidFormats"), checkedFormats);
    // Values 0 to 23 sit at items 2 to 25, 254 at item 1, and the rest at item 0, such as the 255
    // that StoreSettings writes for it. So 22 shows item 24. StoreSettings reverses this mapping,
    // and the two must stay in step.
    const int executeTime = config.OcrExecuteTime;
    model.SetInt(QStringLiteral("CoboxOcrExecuteTime"),
                 executeTime <= 23 ? executeTime + 2 : executeTime == 254 ? 1 : 0);
    model.SetText(QStringLiteral("EditOcrOnComputer"), config.OcrTaskOwner);
    model.SetEnabled(QStringLiteral("CBOcrAttachments"), config.FtiIndexAttachments);
    if (context.pages.UpdateOcrControls)
        context.pages.UpdateOcrControls(false);

    // 7. Import.
    run(context.pages.EditImpSoundFilePropertiesChange);
    // Milliseconds are shown as whole seconds: 2500 shows 2, and the next storing makes it 2000.
    model.SetText(QStringLiteral("EditImportInterval"), QString::number(config.ImpDirInterval / 1000));

    // 8. Fax.
    if (context.importProfiles) {
        const TImportFaxSetting& fax = context.importProfiles->FaxItem();
        // Keeps a mode outside the known range on an existing item. Item 3 is no mode of its own:
        // it is mode 2 with the dialog switched off, and StoreSettings takes it apart again.
        const int mode = std::clamp(int(fax.Mode()), 0, 2);
        model.SetInt(QStringLiteral("CoBoxFaxImport"), mode == 2 && !fax.ShowDlg() ? 3 : mode);
        run(context.pages.CoBoxFaxImportChange);
        model.SetText(QStringLiteral("EditFaxImpFileMask"), fax.FileMask());
        model.SetBool(QStringLiteral("CBFaxImpCreateTodo"), fax.CreateToDo());
        model.SetBool(QStringLiteral("CBFaxExecuteOCR"), fax.ExecuteOCR());
        model.SetBool(QStringLiteral("CBFaxAllowCancel"), fax.AllowCancel());
        model.SetText(QStringLiteral("CoBoxFaxImpUserOrComputer"), fax.UserOrComputer());
        QStringList applNames;
        if (context.applDB) {
            try {
                context.applDB->GetApplCoboxItems(applNames, nullptr);
            } catch (const std::exception&) {
                // The call may have added some names before it failed, and a partial list must not
                // pass for the whole one. With the empty list the index below becomes -1, and
                // StoreSettings then keeps the configured document type instead of erasing it.
                applNames.clear();
                WriteErrorLog(QStringLiteral("Options: error reading Application Database"));
            }
        }
        model.SetItems(QStringLiteral("CoBoxFaxImpApplName"), applNames);
        model.SetText(QStringLiteral("CoBoxFaxImpProject"), fax.DefaultFieldValue(QStringLiteral("project")));
        model.SetText(QStringLiteral("CoBoxFaxImpStatus"), fax.DefaultFieldValue(QStringLiteral("state")));
        const QString applName = fax.DefaultFieldValue(QStringLiteral("applname"));
        // The index is -1 both when no type is configured and when the configured one is not in
        // the list; StoreSettings keeps the stored name in either case.
        model.SetInt(QStringLiteral("CoBoxFaxImpApplName"), applName.isEmpty() ? -1 : int(applNames.indexOf(applName)));
    }

    // 9. Directory watch.
    model.SetBool(QStringLiteral("CBDirWatch"), config.DirWatch);
    model.SetBool(QStringLiteral("RBtnDWPathPersonal"), config.DwMyFiles);
    // The two radio buttons stand for one Boolean, so the second is always set to the opposite.
    // StoreSettings reads only the personal one.
    model.SetBool(QStringLiteral("RBtnDWPath"), !config.DwMyFiles);
    model.SetText(QStringLiteral("EditDWPath"), config.DwPathCmd);
    model.SetList(QStringLiteral("TreeViewWatchedPath"), config.DwDirList);
    run(context.pages.DirWatchEnableControls);

    // 10. Security.
    model.SetEnabled(QStringLiteral("BtnOpenErrorLog"),
                     QFileInfo::exists(config.GetGlobalLogFileName(false, QStringLiteral("Error"))));
    model.SetList(QStringLiteral("UsersMemo"), context.applDB ? context.applDB->UserNameList() : QStringList());
    model.SetModified(QStringLiteral("UsersMemo"), false);
    // Item 0 stands for a set flag and item 1 for a cleared one, here and in the two groups below;
    // StoreSettings tests for 0 to get the flags back.
    model.SetInt(QStringLiteral("RBSecureEditDocs"), config.AllowEditAll ? 0 : 1);
    model.SetInt(QStringLiteral("RBSecureDeleteDocs"), config.AllowDeleteAll ? 0 : 1);
    model.SetInt(QStringLiteral("RBSecureDeletePermanently"), config.AllowDeletePermanently ? 0 : 1);
    model.SetList(QStringLiteral("tvActions"), config.generalProtectedActions);
    model.SetList(QStringLiteral("tvActions_Archive"), config.archiveProtectedActions);
    // Made only when the model has none yet, so loading again keeps a working copy with its edits.
    // Because it is a copy, edited definitions do not reach the program's object until
    // StoreSettings copies them there.
    if (!model.FFileSecurity) {
        if (TFileSecurity* security = fileSecurityOf(context))
            model.FFileSecurity = std::make_unique<TFileSecurity>(*security);
    }
    if (TFileSecurity* working = model.FFileSecurity.get()) {
        model.SetSubPage(kPageFileSecure, working->UseArchiveOpt() ? 1 : 0);
        model.SetBool(QStringLiteral("CBActive_TabSh10dFileSecureArchive"), working->UseArchiveOpt());
        const auto names = [](const TAccessDefinitionList& list) {
            QStringList result;
            for (const auto& definition : list)
                result << definition->AccessName();
            return result;
        };
        // The list returned depends on the source selected just before, so each select and read
        // belong together; swapping them would fill a list box with the other source's names. The
        // source is set back to cfsAuto afterwards.
        working->SetCurrCfgSource(cfsGeneral);
        model.SetItems(QStringLiteral("ListBoxFileAccess"), names(working->GetAccessDefinitionList()));
        working->SetCurrCfgSource(cfsArchive);
        model.SetItems(QStringLiteral("ListBoxFileAccess_Archive"), names(working->GetAccessDefinitionList()));
        working->SetCurrCfgSource(cfsAuto);
        const QString general = QStringLiteral("ListBoxFileAccess");
        const int count = int(model.Items(general).size());
        const int selected = model.Contains(general) ? model.Int(general) : -1;
        // A reload keeps the earlier selection while it still names an entry. With 3 definitions,
        // an earlier item 2 stays, 5 or -1 becomes 0, and an empty list gives -1. The archive's
        // list below instead starts without a selection.
        model.SetInt(general, count == 0 ? -1 : selected >= 0 && selected < count ? selected : 0);
        if (!model.Contains(QStringLiteral("ListBoxFileAccess_Archive")))
            model.SetInt(QStringLiteral("ListBoxFileAccess_Archive"), -1);
    }

    // 11. Update page.
    model.SetBool(QStringLiteral("UpdRBLan"), config.wuLanUpdate);
    model.SetBool(QStringLiteral("UpdRBStandard"), !config.wuLanUpdate);
    run(context.pages.UpdateEnabledControls);
}

// ---------------------------------------------------------------- storing

int FtiModeFromCombo(const TOptionModel& model)
{
    // The way back from ftiItemOf. The default branch covers item 0, no selection (-1) and a
    // control without a value, which reads as 0.
    switch (model.Int(QStringLiteral("CoBoxFtiCreateMode"))) {
    case 1:
        return fcmDB;
    case 2:
        return fcmDbAttr;
    case 3:
        return fcmDbFile;
    default:
        return fcmNone;
    }
}

void WriteFtiModeToAccessFile(const TOptionContext& context)
{
    // The whole body is inside the try, also the lookup of the configuration, so nothing thrown
    // here reaches the caller and the saving steps after it still run.
    try {
        if (!context.archive)
            return;
        const QString fileName = context.archive->DBFileName();
        // Only a file that already exists is written, so no new access file appears at a path
        // whose file is away.
        if (!IsAccessFileName(fileName) || !QFileInfo::exists(fileName))
            return;
        TMemIniFile ini(fileName);
        // The mode comes from the configuration and not from the model, so StoreFtiSettings must
        // have run before.
        ini.WriteInteger(QStringLiteral("FullTextIndex"), QStringLiteral("CreateMode"), int(configOf(context).FtiMode));
        ini.UpdateFile();
    } catch (...) {
        // The access file keeps what it had; the archive's own setting is in admin.ini.
    }
}

void StoreFtiSettings(TOptionModel& model, const TOptionContext& context, bool saveNow)
{
    TConfiguration& config = configOf(context);
    const auto mode = static_cast<TFtiCreateMode>(FtiModeFromCombo(model));
    const bool ignoreDigits = model.Bool(QStringLiteral("CBFtiIgnoreDigits"));
    // A text that is no number is stored as 4 here and as 2 for the file size below. Only the
    // configuration gets the fallback; the model keeps the typed text.
    const int ignoreLength = numberOf(model.Text(QStringLiteral("EditIgnoreLength")), 4);
    const int maxFileSize = numberOf(model.Text(QStringLiteral("EditMaxFileSize")), 2);
    // Must stand before the assignments, which would make both sides equal. The flag is only ever
    // set here, so a change noted by an earlier Apply is not lost; ResetDialogState clears it.
    if (mode != config.FtiMode || ignoreDigits != config.FtiIgnoreDigits || ignoreLength != config.FtiIgnoreLength ||
        maxFileSize != config.FtiMaxFileSize)
        model.FFtiOptModified = true;
    config.FtiMode = mode;
    config.FtiIgnoreDigits = ignoreDigits;
    config.FtiIgnoreLength = ignoreLength;
    config.FtiMaxFileSize = maxFileSize;
    if (saveNow) {
        // If this save throws, the access file is not reached and keeps its old mode.
        config.SaveGlobalCfgToIni();
        WriteFtiModeToAccessFile(context);
    }
}

void StoreSettings(TOptionModel& model, const TOptionContext& context)
{
    // The steps write straight into the configuration, one after the other, and nothing is rolled
    // back. Their order matters: several checks read fields that an earlier step has just stored,
    // and some compare with the previous value before it is overwritten.
    TConfiguration& config = configOf(context);
    model.ModalResultNone = false;
    model.Refusals.clear();
    const auto text = [&](const char* control) { return model.Text(QLatin1String(control)); };
    const auto checked = [&](const char* control) { return model.Bool(QLatin1String(control)); };
    const auto item = [&](const char* control) { return model.Int(QLatin1String(control)); };

    // 1.
    storePlain(model, config, "EditErrorMessage");

    // 2. Visible rows of drop-down lists.
    config.DropDownCount = numberOf(text("EditDropdownCount"), 0);
    // The fallback 0 sends a text that is no number here too, along with 0 and negative numbers.
    // The entry is corrected and not refused: ModalResultNone stays clear, and the model gets the
    // 8 so that the edit shows what was stored.
    if (config.DropDownCount < 1) {
        MessageDlgText(context.owner,
                       SafeFormat(LoadResString(rsOptValueCorrected), {plainCaption(QStringLiteral("LabelDropdownCount"))}),
                       TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        config.DropDownCount = 8;
        model.SetText(QStringLiteral("EditDropdownCount"), QStringLiteral("8"));
    }

    // 3.
    for (const char* control : {"CBMouseWheelPointedControl", "CBUsernameInTitle", "CBTreeAutoExpand", "CBMenuSearchBox"})
        storePlain(model, config, control);

    // 4. to 6.
    if (checked("CBSpellCheck") != config.SpellCheck) {
        // The comparison comes before the assignment, since afterwards no difference would be left
        // to see. The same holds for the group record counts below. Setting the option back later
        // does not clear the restart flag.
        model.FMustRestart = true;
        config.SpellCheck = checked("CBSpellCheck");
    }
    config.ColumnFiltering = checked("CBGridColumnFiltering") && config.AllowColumnFiltering;
    if (checked("CBGridRecCountInGroup") != config.RecCountInGroup) {
        model.FMustRestart = true;
        config.RecCountInGroup = checked("CBGridRecCountInGroup");
    }

    // 7. and 8.
    for (const char* control : {"SpinEditCellTextLineCount", "CBGridOddEven", "CBGridPickItemsEx",
                                "CBScrollbarModeHybrid", "CoboxStoreGridMode", "CBCreateProtocol",
                                "CBShowRecordCount", "CBShowRecordCountAll", "CBOptimShowIcon", "CBOptimPrjPreselect",
                                "CBOptimAllowAllProjects", "CBSearchAfterOpen", "CBTerminalServerMode"})
        storePlain(model, config, control);

    // 9. Limit of returned documents: lifting it takes effect after a restart.
    const int maxRecords = numberOf(text("EditMaxDocRecords"), 0);
    // Going from 500 to 0 asks for a restart; 500 to 200 or 0 to 500 does not. A text that is no
    // number counts as 0 and so lifts the limit.
    if (config.DocMaxRecords != 0 && maxRecords == 0)
        model.FMustRestart = true;
    config.DocMaxRecords = maxRecords >= 1 ? maxRecords : 0;

    // 10. Document folder.
    const QString documentPath = text("EditDocumentPath").trimmed();
    // Only an empty text is refused. The folder need not exist, and it may hold the numbering
    // macros that the next step looks for.
    if (documentPath.isEmpty())
        refuse(model, context,
               {kPageDocument, 0, QStringLiteral("EditDocumentPath"), invalidEntry(QStringLiteral("LabelDocumentPath"))});
    else
        config.generalDocumentPath = folderText(documentPath);

    // 11. File names; moving existing files cannot follow a numbering macro.
    storePlain(model, config, "EditFileNameSyntax");
    storePlain(model, config, "CBAllowEditFileName");
    const bool previousDefaultForExisting = config.generalDefaultForExistingFile;
    config.generalDefaultForExistingFile = checked("CBDefaultForExistingFile");
    // Reads the file name syntax and the folder just stored, so it must follow both. When the
    // folder was refused, the previous one is tested.
    if (config.generalDefaultForExistingFile &&
        (ContainsReadMacros(config.generalFileNameSyntax) || ContainsReadMacros(config.generalDocumentPath))) {
        const QString message = SafeFormat(LoadResString(rsOptReadMacroConflict),
                                           {plainCaption(QStringLiteral("CBDefaultForExistingFile"))});
        // OK gives the option up, in the model and in the configuration, and storing counts as
        // accepted. Cancel puts the previous setting back into the configuration but leaves the
        // tick in the model, and the dialog stays open so that the user can change the file name
        // instead.
        if (MessageDlgText(context.owner, message, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) ==
            mrOk) {
            model.SetBool(QStringLiteral("CBDefaultForExistingFile"), false);
            config.generalDefaultForExistingFile = false;
        } else {
            config.generalDefaultForExistingFile = previousDefaultForExisting;
            // Recorded by hand and not through refuse(), because the message has already been
            // shown. The sub-page and the focus are left as they are.
            const TOptionRefusal where{kPageDocument, -1, {}, message};
            model.ModalResultNone = true;
            model.Refusals << where;
            if (context.pages.SelectPage)
                context.pages.SelectPage(where);
        }
    }

    // 12. The archive's own document settings. A refused folder keeps its previous value and the
    // override its previous state, so that the archive's new documents never go to a lone "/"
    // (a fresh archive's previous folder is one).
    const bool previousArchiveDocument = config.ArchiveOpt_Document;
    storePlain(model, config, "CBActive_TabSh4DocumentArchive");
    for (const char* control :
         {"CBAllowEditFileName_Archive", "CBDefaultForExistingFile_Archive", "EditFileNameSyntax_Archive"})
        storePlain(model, config, control);
    // The override has been stored just above, so this tests the new state. Ticking it for the
    // first time with "/" as the folder leaves it off and the old folder in place. While the
    // override is off, the folder is stored without this check.
    if (config.ArchiveOpt_Document && isLoneSeparatorOrEmpty(text("EditDocumentPath_Archive").trimmed())) {
        config.ArchiveOpt_Document = previousArchiveDocument;
        refuse(model, context,
               {kPageDocument, 1, QStringLiteral("EditDocumentPath_Archive"),
                invalidEntry(QStringLiteral("LabelDocumentPath_Archive"))});
    } else {
        storePlain(model, config, "EditDocumentPath_Archive");
    }

    // 13.
    for (const char* control : {"CBScanCreatePDFA", "CBAuditJBig2Warning", "CBActive_TabSh4aDocArchArchive",
                                "RGArchFileOperation", "RGArchFileOperation_Archive"})
        storePlain(model, config, control);

    // 14. and 15. Archive folders: copying or moving needs one. A refused folder keeps its
    // previous value, so that no document is moved to a lone "/".
    const QString archFilePath = folderText(text("EditArchFilePath"));
    // The file operation must already be stored, which the step before has done. With ifoNone an
    // empty folder is accepted and stored, since nothing is copied or moved.
    if (isLoneSeparatorOrEmpty(archFilePath) && config.generalArchFileOperation != ifoNone)
        refuse(model, context,
               {kPageDocArch, 0, QStringLiteral("EditArchFilePath"), invalidEntry(QStringLiteral("LabelArchFilePath"))});
    else
        config.generalArchFilePath = archFilePath;
    const QString archiveArchFilePath = folderText(text("EditArchFilePath_Archive"));
    // The archive's folder is tested only when its override is on and its operation needs a
    // folder; in the other cases the text is stored as typed, with its separator added.
    if (config.ArchiveOpt_DocArch && isLoneSeparatorOrEmpty(archiveArchFilePath) &&
        config.archiveArchFileOperation != ifoNone)
        refuse(model, context,
               {kPageDocArch, 1, QStringLiteral("EditArchFilePath_Archive"),
                invalidEntry(QStringLiteral("LabelArchFilePath_Archive"))});
    else
        config.archiveArchFilePath = archiveArchFilePath;

    // 16.
    for (const char* control : {"CBArchFileCompress", "CBArchFileCompress_Archive", "EditPrivacyAdmin",
                                "CBRetentionPeriod", "Cobox4BBlockchain", "CB4BWebAPI", "Edit4BWebAPIURL",
                                "Edit4BWebAPIAccount", "Edit4BChainPublisher", "CB4BChainShowRawdata"})
        storePlain(model, config, control);
    // The field is a number, but the check box knows two states: any value other than 0 shows as
    // ticked and is stored as 1.
    config.BlockchainAutoStore = checked("CB4BChainAutoStore") ? 1 : 0;

    // 17.
    StoreFtiSettings(model, context, false);

    // 18. OCR.
    config.OcrSoftware = GetSelectedOcrSoftware(model);
    config.OcrLanguage = GetOcrLanguageId(model);
    // Depends on the software stored two lines above: for ocrMacro the name comes from the macro
    // edit, otherwise from the program edit. The valid formats further down depend on it in the
    // same way.
    config.OcrExeName = GetOcrProgramName(model, config.OcrSoftware);
    storePlain(model, config, "EditOcrPathName");
    {
        // A kind with an extension list of its own replaces the stored text each time. For the
        // others, a stored ".bmp.pdf." stays when ".pdf.bmp." is ticked.
        const QString chosen = GetOcrValidFormats(model, config.OcrSoftware);
        // The same chosen formats in another order are no change: the stored text stays as it is.
        if (!OcrEngineExtensions(config.OcrSoftware).isEmpty() || formatSet(chosen) != formatSet(config.OcrValidFormats))
            config.OcrValidFormats = chosen;
    }
    config.OcrPdfDirectMode = !checked("CBOcrIndirectMode");
    // These three kinds need a file on disk. An empty name is no file either, so a missing entry
    // ends here as well. This is no refusal: OCR is switched off in both configuration and model
    // and the dialog may close, while the name and formats stored above remain.
    if ((config.OcrSoftware == ocrMacro || config.OcrSoftware == ocrExeName || config.OcrSoftware == ocrScan2Pdf) &&
        !QFileInfo(config.OcrExeName).isFile()) {
        const QString message = SafeFormat(LoadResString(rsOptNotFound), {LoadResString(rsOptOcrSoftwareName)}) +
                                u'\n' +
                                SafeFormat(LoadResString(rsOptOcrSwitchedOff), {LoadResString(rsOptOcrPageName)});
        MessageDlgTitled(context.owner, LoadResString(rsOptNotFoundTitle), message, TMsgDlgType::mtWarning,
                         {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpOcrNotFound);
        config.OcrSoftware = ocrNone;
        model.SetInt(QStringLiteral("CoboxOcrSoftware"), 0);
    }

    // 19. and 20.
    const int executeTime = item("CoboxOcrExecuteTime");
    // The reverse of the mapping in LoadSettings: item 24 gives 22, and items beyond 25 are held
    // at 23. A hidden combo box counts as no choice whatever item it still holds, so a kind that
    // does not show it gets 255.
    if (executeTime <= 0 || !model.Visible(QStringLiteral("CoboxOcrExecuteTime")))
        config.OcrExecuteTime = 255;
    else if (executeTime == 1)
        config.OcrExecuteTime = 254;
    else
        config.OcrExecuteTime = quint8(std::clamp(executeTime - 2, 0, 23));
    // For the hot folder the name in the edit is dropped. This uses the software left after the
    // file check above, which may have become ocrNone.
    config.OcrTaskOwner = config.OcrSoftware == ocrHotFolder ? QString() : text("EditOcrOnComputer");
    for (const char* control : {"CBOcrAttachments", "CBImpDlgCapture", "EditImpSoundFile"})
        storePlain(model, config, control);

    // 21. and 22. Import interval in seconds, at least one, at most what milliseconds hold.
    bool isNumber = false;
    // Parsed with 64 bits so that a large number can be limited instead of failing. 3000000
    // seconds become 2147483, which still fits an int as 2147483000 milliseconds. 0 and negative
    // numbers give 1, a text that is no number 30.
    const qint64 seconds = text("EditImportInterval").trimmed().toLongLong(&isNumber);
    config.ImpDirInterval =
        int(std::clamp<qint64>(isNumber ? seconds : 30, 1, std::numeric_limits<int>::max() / 1000) * 1000);
    // Shows the value really stored, so a limited or replaced entry is visible to the user.
    model.SetText(QStringLiteral("EditImportInterval"), QString::number(config.ImpDirInterval / 1000));
    storePlain(model, config, "MemoImportFilter");

    // 23. and 24. Fax import.
    const int faxItem = item("CoBoxFaxImport");
    // Item 3 is mode 2 again; the missing dialog is carried separately by showDlg below. No
    // selection (-1) becomes mode 0.
    const auto faxMode = static_cast<TImportMode>(faxItem == 3 ? 2 : std::clamp(faxItem, 0, 2));
    if (context.importProfiles) {
        TImportFaxSetting& fax = context.importProfiles->FaxItem();
        bool faxDropped = false;  // a change that could not be stored
        // Without a handler the check counts as passed, so the fax setting can also be stored when
        // no form is attached.
        const bool faxChecked = !context.pages.CheckFaxImportSettings || context.pages.CheckFaxImportSettings();
        if (faxChecked) {
            const QStringList applNames = model.Items(QStringLiteral("CoBoxFaxImpApplName"));
            const int applIndex = item("CoBoxFaxImpApplName");
            // Without a valid item the stored document type is taken, so a list that could not be
            // read neither erases the type nor counts as a change.
            const QString applName = applIndex >= 0 && applIndex < applNames.size()
                                         ? applNames.at(applIndex)
                                         : fax.DefaultFieldValue(QStringLiteral("applname"));
            const bool showDlg = faxItem != 3;
            // Compares every value with what is stored, so UpdateINI runs only for a real
            // difference, and the terminal server note does not appear on each OK.
            const bool changed =
                faxMode != fax.Mode() || showDlg != fax.ShowDlg() ||
                checked("CBFaxImpCreateTodo") != fax.CreateToDo() || checked("CBFaxExecuteOCR") != fax.ExecuteOCR() ||
                checked("CBFaxAllowCancel") != fax.AllowCancel() || text("EditFaxImpFileMask") != fax.FileMask() ||
                text("CoBoxFaxImpUserOrComputer") != fax.UserOrComputer() ||
                text("CoBoxFaxImpProject") != fax.DefaultFieldValue(QStringLiteral("project")) ||
                text("CoBoxFaxImpStatus") != fax.DefaultFieldValue(QStringLiteral("state")) ||
                applName != fax.DefaultFieldValue(QStringLiteral("applname"));
            // The fax setting lives in admin.ini, which a terminal server writes only in
            // administrator mode: there a change is dropped with a note.
            if (changed && config.TerminalServerMode && !AdminActive) {
                faxDropped = true;
                MessageDlgText(context.owner, LoadResString(rsOptFaxNotStored), TMsgDlgType::mtWarning,
                               {TMsgDlgBtn::mbOK});
            } else if (changed) {
                try {
                    fax.UpdateINI(faxMode, showDlg, checked("CBFaxImpCreateTodo"), checked("CBFaxExecuteOCR"),
                                  checked("CBFaxAllowCancel"), text("EditFaxImpFileMask"),
                                  text("CoBoxFaxImpUserOrComputer"), text("CoBoxFaxImpProject"),
                                  text("CoBoxFaxImpStatus"), applName);
                } catch (...) {
                    // The failure is shown and goes no further, so the steps after the fax import
                    // still run.
                    ShowCaughtException();
                }
            }
        } else {
            // The handler has shown its own message, and nothing is added to Refusals on this
            // path. Whoever wants to know whether storing was accepted must therefore ask
            // ModalResultNone and not whether Refusals is empty.
            model.ModalResultNone = true;
        }
        // The manual command should be blocked exactly when the mode is not imManual. After a
        // change from manual to another mode it is still unblocked, the two sides differ and a
        // restart is due. A dropped change is left out, as the stored mode has not moved.
        if (!faxDropped && context.mainWindow.FaxImportCommandBlocked &&
            context.mainWindow.FaxImportCommandBlocked() != (faxMode != imManual))
            model.FMustRestart = true;
    }

    // 25. Directory watch.
    if (checked("CBDirWatch") != config.DirWatch)
        model.FMustRestartImportThreads = true;
    storePlain(model, config, "CBDirwatchOnlyForMe");
    config.DirWatch = checked("CBDirWatch");
    config.DwMyFiles = checked("RBtnDWPathPersonal");
    // Kept for step 26, which compares it with the new path to decide whether the watch restarts
    // and the tree is rebuilt. A refused folder leaves both equal.
    const QString previousWatchPath = config.DwPathCmd;
    if (config.DwMyFiles) {
        // The folder is worked out at the time of storing; the text in EditDWPath is not looked at
        // and so cannot be refused.
        config.DwPathCmd = userDocumentsFolder();
    } else {
        const QString watchPath = text("EditDWPath").trimmed();
        // A text holding a "}" passes even if it does not begin at the root. Whether the folder
        // exists is not tested for either form.
        if (!watchPath.isEmpty() && (beginsAtRoot(watchPath) || watchPath.contains(u'}')))
            config.DwPathCmd = WithTrailingSlash(watchPath);
        else
            refuse(model, context, {kPageDirWatch, -1, QStringLiteral("EditDWPath"),
                                    SafeFormat(LoadResString(rsOptInvalidEntry), {LoadResString(rsOptWatchedFolder)})},
                   LoadResString(rsOptMissingDataTitle), kHelpWatchedFolder);
    }

    // 26. Watched sub-folders. The running watch takes its folder list and subfolder switch
    // when it starts, so a change of either restarts it as a new folder does.
    const bool previousSubTrees = config.DwSubTrees;
    // Both previous values must be taken before storePlain and the blocks below change the fields;
    // the comparison at the end of this step relies on them.
    const QStringList previousDirList = config.DwDirList;
    storePlain(model, config, "CBWatchSubtrees");
    // The sub-folders chosen so far belong to the old folder. The tree is rebuilt first, and the
    // flag then sends the working list through the next block into the configuration.
    if (config.DwPathCmd != previousWatchPath) {
        model.FMustRestartImportThreads = true;
        run(context.pages.FillWatchedPathTree);
        model.TvwpModified = true;
    }
    if (model.TvwpModified) {
        // Cleaning works on the model's list, so it has to come before the copy; the other way
        // round the configuration would get the uncleaned entries.
        run(context.pages.CleanDirWatchList);
        config.DwDirList = model.FDirWatchDirList;
    }
    // The tree is in use but no folder is chosen in it: the watched folder itself becomes the only
    // entry, in the working copy and the configuration alike, so the watch does not start with an
    // empty list.
    if (UseWatchedPathTree(model) && model.FDirWatchDirList.isEmpty()) {
        model.FDirWatchDirList = QStringList{config.DwPathCmd};
        config.DwDirList = model.FDirWatchDirList;
    }
    // Stands after both places that can change the list, so it judges the final result. The lists
    // are compared entry by entry, which makes a changed order count as a change too.
    if (config.DwSubTrees != previousSubTrees || config.DwDirList != previousDirList)
        model.FMustRestartImportThreads = true;
    model.SetList(QStringLiteral("TreeViewWatchedPath"), config.DwDirList);

    // 27. Security.
    for (const char* control : {"CBAllowEventScripting", "CBAllowDangerousZeAPI", "CBActive_TabSh10bActionsArchive"})
        storePlain(model, config, control);
    // The handler moves the grids into the model's lists and must run before those are read. Only
    // a list that was edited is copied. Clearing the flags keeps a later OK after Apply from
    // storing the same edits again.
    if (model.FSecActModified || model.FSecActModified_Archive) {
        run(context.pages.StoreProtectedActions);
        if (model.FSecActModified)
            config.generalProtectedActions = model.List(QStringLiteral("tvActions"));
        if (model.FSecActModified_Archive)
            config.archiveProtectedActions = model.List(QStringLiteral("tvActions_Archive"));
        model.FSecActModified = false;
        model.FSecActModified_Archive = false;
    }
    // A control without a value also reads 0 and would set the flag, so these three lines need a
    // model that LoadSettings has filled.
    config.AllowEditAll = item("RBSecureEditDocs") == 0;
    config.AllowDeleteAll = item("RBSecureDeleteDocs") == 0;
    config.AllowDeletePermanently = item("RBSecureDeletePermanently") == 0;

    // 28. File access.
    const bool useArchiveAccess = checked("CBActive_TabSh10dFileSecureArchive");
    // The override switch goes to the working copy and to the program's object on each run, even
    // when no definition was edited.
    TFileSecurity* security = fileSecurityOf(context);
    if (model.FFileSecurity)
        model.FFileSecurity->SetUseArchiveOpt(useArchiveAccess);
    if (security) {
        security->SetUseArchiveOpt(useArchiveAccess);
        // The definitions are copied over only after an edit; cfsAuto is then set whatever source
        // the page selected last. The modified flags stay set here because OptionsOkClick still
        // reads FSecFileModified to decide about access.ini.
        if ((model.FSecFileModified || model.FSecFileModified_Archive) && model.FFileSecurity) {
            security->CopyFrom(*model.FFileSecurity);
            security->SetCurrCfgSource(cfsAuto);
        }
    }

    // 29.
    storePlain(model, config, "CBOpenLastDB");

    // With UsingSynchronFiles set, steps 30 and 31 are skipped: the common files folder and the
    // default databases keep their configured paths and are not checked.
    if (!config.UsingSynchronFiles) {
        // 30. Common files folder.
        if (model.Modified(QStringLiteral("EditComFiles"))) {
            const QString folder = text("EditComFiles").trimmed();
            if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
                // Only a real move removes the old folder's desktop.ini; the same folder typed in
                // another form keeps it. This must come before the assignment below, as the path
                // to remove is built from the old value.
                if (!SamePath(folder, config.CommonFilesPath)) {
                    const QString oldIni = WithTrailingSlash(config.CommonFilesPath) + QStringLiteral("desktop.ini");
                    if (QFileInfo::exists(oldIni))
                        QFile::remove(oldIni);
                }
                config.CommonFilesPath = WithTrailingSlash(folder);
                if (!QFileInfo::exists(config.CommonFilesPath + QStringLiteral("desktop.ini"))) {
                    // The icon is for Windows clients of the shared folder; without it nothing is lost.
                    const QString programFolder = WithTrailingSlash(QCoreApplication::applicationDirPath());
                    SetFolderIcon(config.CommonFilesPath, programFolder + QStringLiteral("ixaFolder.ico"),
                                  LoadResString(rsOptFolderInfoTip) + LoadResString(rsOptCommonFiles),
                                  programFolder + QStringLiteral("logocompath.jpg"));
                }
            } else {
                refuse(model, context, {kPageDatabase, -1, QStringLiteral("EditComFiles"),
                                        LoadResString(rsCommonFilesFolderMissing)});
            }
        }
        // 31. Default databases.
        const std::pair<const char*, QString*> databases[] = {
            {"ApplDatabase", &config.DefaultApplDatabase},
            {"DocDatabase", &config.DefaultDocDatabase},
            {"ContactDatabase", &config.DefaultContactDB},
        };
        for (const auto& [name, field] : databases) {
            // One name yields both controls: "DocDatabase" gives EditDocDatabase for the text and
            // LabelDocDatabase for the message. Unlike the common files folder, these edits are
            // tested even when the user has not touched them, so a database file that has
            // disappeared is refused as well.
            const QString edit = QStringLiteral("Edit") + QLatin1String(name);
            const QString fileName = model.Text(edit).trimmed();
            if (!fileName.isEmpty() && QFileInfo(fileName).isFile())
                *field = fileName;
            else
                refuse(model, context, {kPageDatabase, -1, edit,
                                        SafeFormat(LoadResString(rsOptNotFound),
                                                   {plainCaption(QStringLiteral("Label") + QLatin1String(name))})});
        }
    }

    // 32. Updates.
    config.wuLanUpdate = checked("UpdRBLan");
    storePlain(model, config, "UpdStandardCBAutoCheck");
}

// ---------------------------------------------------------------- saving

bool AskRebuildFullTextIndex(QWidget* owner)
{
    // Works without a loaded configuration too. When no address is configured, the words of the
    // link appear as plain text and the question stays complete.
    const QString url = ConfigurationOrDefaults().MakerBlogUrl;
    const QString link = url.isEmpty() ? LoadResString(rsOptRebuildFtiLink)
                                       : QStringLiteral("<a href=\"%1\">%2</a>").arg(url, LoadResString(rsOptRebuildFtiLink));
    const QString text = SafeFormat(LoadResString(rsOptRebuildFtiAsk), {link}) + u'\n' + LoadResString(rsOptRebuildFtiNote);
    // Every result other than mrYes counts as no, so the lengthy rebuild needs an explicit Yes.
    return MessageDlgText(owner, text, TMsgDlgType::mtConfirmation,
                          {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, kHelpRebuildFti,
                          TMsgDlgBtn::mbNo) == mrYes;
}

bool OptionsOkClick(TOptionModel& model, const TOptionContext& context)
{
    // Throws before anything is stored when there is no configuration. After a refusal the saving
    // below still runs: what is written are the accepted entries together with the previous values
    // of the refused ones.
    TConfiguration& config = configOf(context);

    // 1.
    StoreSettings(model, context);

    // 2.
    if (config.TerminalServerMode && !config.CommonFilesPath.isEmpty())
        QDir().mkpath(WithTrailingSlash(config.CommonFilesPath) + QStringLiteral("TerminalServer"));

    // 3.
    run(context.mainWindow.SetDBGridOptions);
    run(context.mainWindow.SetPrjNavOptions);

    // 4. to 10., each on its own.
    guardedSave([&] { config.SaveUserSettings(); }, [] { return notSaved(rsOptScopeUser); });
    guardedSave([&] { config.SaveLocalCfgToRegistry(); }, [] { return notSaved(rsOptScopeLocal); });
    // Needs StoreSettings to have copied the edited definitions into the program's object, since
    // that object is what gets saved. Only the general definitions go to access.ini here; the
    // archive step below receives the same object.
    if (model.FSecFileModified) {
        guardedSave([&] {
            if (TFileSecurity* security = fileSecurityOf(context))
                security->SaveToIni_General();
        }, [] { return notSaved(QStringLiteral("access.ini")); });
    }
    if (context.importProfiles && context.importProfiles->Modified())
        guardedSave([&] { context.importProfiles->UpdateINI(); }, [] { return notSaved(QStringLiteral("import.ini")); });
    // Needs no guardedSave, as it swallows its own failures. It writes the mode StoreSettings has
    // just put into the configuration.
    WriteFtiModeToAccessFile(context);
    // An archive object can exist without a connection; its table is then left alone and no
    // failure is reported.
    if (context.archive && context.archive->GetConnected()) {
        guardedSave([&] { context.archive->SaveArchiveSpecificCfg(&config, fileSecurityOf(context)); }, [] {
            return SafeFormat(LoadResString(rsOptSaveToTableFailed),
                              {LoadResString(rsOptScopeArchive), QStringLiteral("dboption")});
        });
    }
    guardedSave([&] { config.SaveGlobalCfgToIni(); }, [] { return notSaved(rsOptScopeGlobal); });

    // 11. ScanSnap button profile.
    if (model.FScanSnapOptModified && QFileInfo::exists(TScanSnapSDK::ConfigurationFileName())) {
        guardedSave([&] {
            TScanSnapSDK& scanSnap = ScanSnapSDK();
            const int index = model.Int(QStringLiteral("CoboxScanSnapActiveProfile"));
            const QStringList profiles = model.Items(QStringLiteral("CoboxScanSnapActiveProfile"));
            // Item 0, no selection and an index past the list all mean the last used profile. With
            // 3 items, item 2 takes the third entry, while 0, -1 and 3 fall back. This test is
            // also what keeps the access by index below within the list.
            scanSnap.UseLastProfileAsDefault = index <= 0 || index >= profiles.size();
            if (!scanSnap.UseLastProfileAsDefault)
                scanSnap.DefaultProfile = profiles.at(index);
            scanSnap.ActivateDefaultProfile();
        }, [] { return notSaved(QStringLiteral("ScanSnap")); });
    }

    // 12. The flag stays set, so that a later Apply tells it again.
    if (model.FMustRestart)
        MessageDlgText(context.owner, LoadResString(rsOptRestart), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});

    // Tells about refused entries only: a save that failed has been reported above and still gives
    // true.
    return !model.ModalResultNone;
}

bool UseWatchedPathTree(const TOptionModel& model)
{
    // Reads the model and not the configuration, so it answers for what the dialog shows now. A
    // folder that StoreSettings accepts only for its "}" gives false here, because it does not
    // begin at the root. The disk is asked only after the cheaper tests have passed.
    const QString folder = model.Text(QStringLiteral("EditDWPath")).trimmed();
    return model.Bool(QStringLiteral("CBDirWatch")) && model.Bool(QStringLiteral("RBtnDWPath")) &&
           beginsAtRoot(folder) && QFileInfo(folder).isDir() && model.Bool(QStringLiteral("CBWatchSubtrees"));
}

bool LocalScopeWritable()
{
    const QFileInfo file(TRegistry::UserFileName(HKEY_LOCAL_MACHINE));
    // An existing file decides alone; the rights on its folder are not looked at. A folder of that
    // name gives false.
    if (file.exists())
        return file.isFile() && file.isWritable();
    // A missing file is made with its missing folders, in the nearest folder that exists.
    QString folder = file.absolutePath();
    // Climbs to the nearest folder that exists: for "/x/a/b/file" with only "/x" present it ends
    // at "/x". At the root the parent equals the folder itself, and without that test the loop
    // would not end.
    while (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return false;
        folder = parent;
    }
    const QFileInfo nearest(folder);
    // What exists up there may also be a plain file, in which no folder can be made, so being
    // writable is not enough.
    return nearest.isDir() && nearest.isWritable();
}

}  // namespace zv
