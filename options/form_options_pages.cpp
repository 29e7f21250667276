// What each page of the options dialog holds, and the fixed item lists of its controls.

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/res_text.h"
#include "options/form_options_widgets.h"
#include "options/option_table.h"
#include "options/options_pages.h"

namespace zv {

namespace {

// The item texts of one control stand together here, but it is the order in OptionsControlItems,
// not the order of these lines, that fixes an item's index.
ZV_RESTEXT(rsOptGridModeUser, "Benutzerspezifisch für alle Archive gleich");
ZV_RESTEXT(rsOptGridModeUserDB, "Benutzer- und archivspezifisch");
ZV_RESTEXT(rsOptGridModeGlobal, "Global für alle Benutzer im Layout hinterlegt");
ZV_RESTEXT(rsOptChainAutomatic, "[automatisch]");
ZV_RESTEXT(rsOptChainLedgeron, "Ledgeron");
ZV_RESTEXT(rsOptChainLedgeronTest, "Ledgeron Testnet");
ZV_RESTEXT(rsOptArchOpCopy, "in das Archivverzeichnis kopieren");
ZV_RESTEXT(rsOptArchOpMove, "in das Archivverzeichnis verschieben");
ZV_RESTEXT(rsOptArchOpKeep, "im Dokumentenverzeichnis belassen");
ZV_RESTEXT(rsOptFtiNone, "kein Index");
ZV_RESTEXT(rsOptFtiDB, "Index über alle Datenfelder");
ZV_RESTEXT(rsOptFtiDbAttr, "Index über alle Datenfelder und Dateiattribute");
ZV_RESTEXT(rsOptFtiDbFile, "Index über alle Datenfelder und Dokumentinhalte");
ZV_RESTEXT(rsOptOcrNone, "keine");
ZV_RESTEXT(rsOptOcrWinRT, "Windows RT");
ZV_RESTEXT(rsOptOcrOmniPage, "Nuance OmniPage");
ZV_RESTEXT(rsOptOcrTesseract, "Tesseract Open Source OCR Engine");
ZV_RESTEXT(rsOptOcrScan2Pdf, "ABBYY FineReader for Fujitsu ScanSnap");
ZV_RESTEXT(rsOptOcrHotFolder, "ABBYY Hot Folder, OmniPage Agent, ReadIRIS u.ä.");
ZV_RESTEXT(rsOptOcrTransym, "Transym OCR (www.transym.com)");
ZV_RESTEXT(rsOptOcrAzure, "Azure Read Cloud-OCR/ICR");
ZV_RESTEXT(rsOptOcrKindParams, "Andere, Parametergesteuert");
ZV_RESTEXT(rsOptOcrMacro, "Andere, Makrogesteuert");
ZV_RESTEXT(rsOptOcrLangDefault, "Standard");
ZV_RESTEXT(rsOptOcrLangGerman, "Deutsch");
ZV_RESTEXT(rsOptOcrLangEnglish, "Englisch");
ZV_RESTEXT(rsOptFaxOff, "Deaktiviert");
ZV_RESTEXT(rsOptFaxManual, "Manuell auf neue Faxe prüfen");
ZV_RESTEXT(rsOptFaxAuto, "Neue Faxe automatisch importieren");
ZV_RESTEXT(rsOptFaxNoDialog, "Vollautomatisch ohne Eigenschaftendialog");
// The user rights come in pairs with the wider right first, so index 0 is the permissive choice
// and index 1 the restricted one in all three controls that use them.
ZV_RESTEXT(rsOptEditAll, "Benutzer darf alle Dokumente ändern");
ZV_RESTEXT(rsOptEditOwn, "Benutzer darf nur die eigenen Dokumente ändern");
ZV_RESTEXT(rsOptDeleteAll, "Benutzer darf alle Dokumente löschen");
ZV_RESTEXT(rsOptDeleteOwn, "Benutzer darf nur die eigenen Dokumente löschen");
ZV_RESTEXT(rsOptDeletePermanently, "Benutzer darf endgültig löschen");
ZV_RESTEXT(rsOptDeleteToTrash, "Benutzer darf nur in den Papierkorb verschieben");

// Turns resource texts into strings at the moment of the call, by running LoadResString on the
// entries in turn. The order is kept, so the position in the braces becomes the position in the
// result: rsOptFaxAuto, third in its list, ends up at index 2.
QStringList texts(std::initializer_list<ResText> list)
{
    QStringList result;
    for (const ResText& text : list)
        result << LoadResString(text);
    return result;
}

// ---- page 0 to 28
constexpr const char* kView[] = {"EditDropdownCount", "CBTreeAutoExpand", "CBMouseWheelPointedControl",
                                 "CBUsernameInTitle", "CBMenuSearchBox",  "CBSpellCheck",
                                 "EditErrorMessage"};
// Btn1GlobalOpt heads the error-message group (GroupheaderErrorMessage).
constexpr const char* kViewMarkers[] = {"Btn1UserOpt", "Btn1GlobalOpt"};

// Up to four arrays describe a page: its controls, and the arrays ending in Markers, Buttons and
// Labels. OptionsPageContent joins them and passes an empty list where a page has none of a kind.
// The entries are plain strings, so a misspelt name still compiles.
constexpr const char* kGrids[] = {"CBGridColumnFiltering", "SpinEditCellTextLineCount", "CBGridRecCountInGroup",
                                  "CBGridOddEven",         "CBGridPickItemsEx",         "CBScrollbarModeHybrid",
                                  "CoboxStoreGridMode"};
constexpr const char* kGridsMarkers[] = {"Btn1bUserOpt", "Btn1bGlobalOpt"};
constexpr const char* kGridsButtons[] = {"BtnStoreGridInLayout"};

constexpr const char* kOptimize[] = {"CBOptimShowIcon",         "CBShowRecordCount", "CBShowRecordCountAll",
                                     "CBOptimPrjPreselect",     "CBOptimAllowAllProjects",
                                     "CBSearchAfterOpen",       "EditMaxDocRecords", "CBTerminalServerMode"};
// The digits in the names do not follow the page index: this page is case 2 in OptionsPageContent
// but has Btn3 names, while case 3 has Btn2 names. Go by the switch to find out where an array
// belongs.
constexpr const char* kOptimizeMarkers[] = {"Btn3GlobalOpt", "Btn3LocalOpt"};
constexpr const char* kOptimizeLabels[] = {"ImageShield5"};

constexpr const char* kDatabase[] = {"EditComFiles", "EditApplDatabase", "EditDocDatabase", "EditContactDatabase",
                                     "CBOpenLastDB", "CBCreateProtocol"};
constexpr const char* kDatabaseMarkers[] = {"Btn2LocalOpt", "Btn2UserOpt", "Btn2GlobalOpt"};
constexpr const char* kDatabaseButtons[] = {"BtnComFiles", "BtnApplDatabase", "BtnDocDatabase",
                                            "BtnContactDatabase", "BtnSetDefaultDBs"};
// The ImageShield numbers run on across pages: 1 to 4 here, 5 on page 2, 6 to 8 on page 9. A new
// one needs a number that none of them has, or a search by object name can find the wrong label.
constexpr const char* kDatabaseLabels[] = {"LabelDbPath",  "LabelUsingLocalSynchronData", "ImageShield1",
                                           "ImageShield2", "ImageShield3",                "ImageShield4"};

// The first six names are the general settings. CBActive_TabSh4DocumentArchive follows, and then
// the settings that exist a second time with the suffix _Archive. Not all do:
// CBDocpathCreateSubDirs and EditFileNameSyntaxExport have no such twin, so code that adds the
// suffix to a name must allow for that.
constexpr const char* kDocument[] = {"EditDocumentPath",
                                     "CBDocpathCreateSubDirs",
                                     "EditFileNameSyntax",
                                     "EditFileNameSyntaxExport",
                                     "CBAllowEditFileName",
                                     "CBDefaultForExistingFile",
                                     "CBActive_TabSh4DocumentArchive",
                                     "EditDocumentPath_Archive",
                                     "EditFileNameSyntax_Archive",
                                     "CBAllowEditFileName_Archive",
                                     "CBDefaultForExistingFile_Archive"};
constexpr const char* kDocumentMarkers[] = {"Btn4GlobalOpt", "Btn4ArchiveOpt", "Btn4ArchiveOpt2"};
constexpr const char* kDocumentLabels[] = {"Label4ArchiveOpt", "Label4ArchiveOpt2"};
constexpr const char* kDocumentButtons[] = {"Btn4ArchiveOptEnableRetention"};

constexpr const char* kAudit[] = {"CBAuditJBig2Warning", "EditPrivacyAdmin", "CBRetentionPeriod"};
// Btn4aArchOpt on this page and Btn4aArchiveOpt on page 7 are different names, and so are
// Label4aArchOpt and Label4aArchiveOpt. Unifying the spelling would make the two pages clash.
constexpr const char* kAuditMarkers[] = {"Btn4aArchOpt", "Btn4aGlobOpt", "Btn4a2GlobOpt"};
constexpr const char* kAuditLabels[] = {"Label4aArchOpt", "Label4aAuditState", "Groupheader4aPrivacy"};
constexpr const char* kAuditButtons[] = {"Btn4aAuditActivate"};

constexpr const char* kBlockchain[] = {"Cobox4BBlockchain",    "CB4BWebAPI",         "Edit4BWebAPIURL",
                                       "Edit4BWebAPIAccount",  "Edit4BChainPublisher", "CB4BChainAutoStore",
                                       "CB4BChainShowRawdata", "Edit4BPort"};
constexpr const char* kBlockchainMarkers[] = {"Btn4BChainGlobOpt"};
constexpr const char* kBlockchainLabels[] = {"LinkLabel4BChainHint"};

constexpr const char* kDocArch[] = {"RGArchFileOperation",         "EditArchFilePath",
                                    "CBArchFileCompress",          "CBActive_TabSh4aDocArchArchive",
                                    "RGArchFileOperation_Archive", "EditArchFilePath_Archive",
                                    "CBArchFileCompress_Archive"};
constexpr const char* kDocArchMarkers[] = {"Btn5GlobalOpt", "Btn4aArchiveOpt"};
constexpr const char* kDocArchLabels[] = {"Label4aArchiveOpt"};

// The capital B in CoBoxFtiCreateMode matters. OptionsControlItems compares names with regard to
// case, and other names, such as CoboxOcrSoftware, are written with a small b.
constexpr const char* kFullText[] = {"CoBoxFtiCreateMode", "CBFtiIgnoreDigits", "EditIgnoreLength",
                                     "EditMaxFileSize"};
constexpr const char* kFullTextMarkers[] = {"Btn6GlobalOpt"};
constexpr const char* kFullTextButtons[] = {"BtnStopWords", "BtnFileExt", "BtnRewriteFullTextIndex",
                                           "BtnSqlServerFullTextIndex"};
constexpr const char* kFullTextLabels[] = {"LabelStopWords", "LabelFileExt", "LabelFtiSqlEngine", "LinkLabelBlogFTI"};

// Four names in this list have their items in OptionsControlItems: CoboxOcrSoftware,
// CoboxOcrLanguage, CoboxOcrValidFormats and CoboxOcrExecuteTime. Renaming one of them here alone
// leaves its control without items.
constexpr const char* kOcr[] = {"CoboxOcrSoftware",    "CoboxOcrLanguage", "EditOcrExeName",     "EditOcrMacroName",
                                "EditOcrPathName",     "CoboxOcrValidFormats", "CBOcrIndirectMode",
                                "CoboxOcrExecuteTime", "EditOcrOnComputer", "CBOcrAttachments"};
constexpr const char* kOcrMarkers[] = {"Btn6aLocalOpt", "Btn6aGlobalOpt"};
constexpr const char* kOcrButtons[] = {"BtnOcrMacro", "BtnOcrAzureOpt"};
constexpr const char* kOcrLabels[] = {"ImageShield6", "ImageShield7", "ImageShield8"};

// The links of the scanner overview are not listed here; TFormOptions::buildScannerPages creates
// them, as it does the grids tvScanProfile and tvPageFormat with their buttons.
constexpr const char* kScannerButtons[] = {"BtnDocScanHelpOverview"};

constexpr const char* kScanProfile[] = {"CBScanCreatePDFA"};
constexpr const char* kScanProfileMarkers[] = {"Btn7aGlobalOpt"};
constexpr const char* kPageFormatsMarkers[] = {"BtnPaperFormatOpt"};
constexpr const char* kNoTwainMarkers[] = {"Btn7bLocalOpt"};
// buildScannerPages and FillScanSnapProfileList look for the combo box under this name. Its items
// depend on the stored scan profiles, which is why OptionsControlItems has no entry for it.
constexpr const char* kScanSnap[] = {"CoboxScanSnapActiveProfile"};
constexpr const char* kScanSnapMarkers[] = {"BtnScanSnapLocalOpt"};
constexpr const char* kScanSnapButtons[] = {"BtnScanSnapHelpOverview"};

constexpr const char* kImport[] = {"EditImpSoundFile", "CBImpDlgCapture", "EditImportInterval"};
constexpr const char* kImportMarkers[] = {"Btn8GlobalOpt"};
constexpr const char* kDirectoriesMarkers[] = {"Btn8aGlobalOpt"};
constexpr const char* kDirectoriesLabels[] = {"LabelImpDirSettingsReadonly"};
constexpr const char* kEMailMarkers[] = {"Btn8cGlobalOpt"};
constexpr const char* kImpFilter[] = {"MemoImportFilter"};
constexpr const char* kFax[] = {"CoBoxFaxImport",     "EditFaxImpFileMask",  "CoBoxFaxImpUserOrComputer",
                                "CBFaxImpCreateTodo", "CBFaxExecuteOCR",     "CBFaxAllowCancel",
                                "CoBoxFaxImpApplName", "CoBoxFaxImpProject", "CoBoxFaxImpStatus"};
constexpr const char* kFaxMarkers[] = {"BtnFaxGlobalOpt"};
constexpr const char* kFaxLabels[] = {"LabelFaxOptReadonly"};
constexpr const char* kDirWatch[] = {"CBDirWatch", "RBtnDWPathPersonal", "RBtnDWPath", "EditDWPath",
                                     "CBDirwatchOnlyForMe"};
constexpr const char* kDirWatchMarkers[] = {"Btn9GlobalOpt"};
constexpr const char* kDirWatchLabels[] = {"LabelDwOptReadonly"};
constexpr const char* kDirWatchNT[] = {"CBWatchSubtrees", "TreeViewWatchedPath"};

constexpr const char* kAdmin[] = {"CBAllowEventScripting", "CBAllowDangerousZeAPI"};
constexpr const char* kAdminMarkers[] = {"Btn10GlobalOpt"};
constexpr const char* kAdminButtons[] = {"BtnPassword", "BtnOpenErrorLog"};
constexpr const char* kAdminLabels[] = {"LabelAdminPassword"};
constexpr const char* kUser[] = {"UsersMemo"};
constexpr const char* kActions[] = {"tvActions", "CBActive_TabSh10bActionsArchive", "tvActions_Archive"};
constexpr const char* kActionsMarkers[] = {"Btn10bGlobalOpt", "Btn10bArchiveOpt"};
constexpr const char* kActionsLabels[] = {"Label10bArchiveOpt"};
// Each of these three names stands for a whole choice with two items from OptionsControlItems.
// RBtnDWPath or UpdRBLan, in contrast, get no item list there.
constexpr const char* kSecureRules[] = {"RBSecureEditDocs", "RBSecureDeleteDocs", "RBSecureDeletePermanently"};
constexpr const char* kSecureRulesMarkers[] = {"Btn10cSecureRules"};
constexpr const char* kFileSecure[] = {"ListBoxFileAccess", "CBActive_TabSh10dFileSecureArchive",
                                       "ListBoxFileAccess_Archive"};
constexpr const char* kFileSecureMarkers[] = {"Btn10dGlobalOpt", "Btn10dArchiveOpt"};
constexpr const char* kFileSecureLabels[] = {"Label10dArchiveOpt"};
constexpr const char* kLinkMarkers[] = {"Btn11LocalOpt", "Btn11UserOpt1"};
constexpr const char* kUpdate[] = {"UpdRBStandard", "UpdRBLan", "UpdStandardCBAutoCheck"};
constexpr const char* kUpdateMarkers[] = {"Btn13GlobalOpt"};
constexpr const char* kUpdateButtons[] = {"UpdLanCreateINF"};

}  // namespace

// The position of a caption in items becomes the id of its button, which is what ItemIndex and
// SetItemIndex work with. Three captions give the ids 0, 1 and 2. An empty list gives an empty box
// whose ItemIndex is -1.
TOptionsRadioGroup::TOptionsRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this))
{
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        // The id is passed explicitly because QButtonGroup otherwise hands out negative ids of its
        // own, starting at -2, and the item index would be lost.
        m_buttons->addButton(button, i);
        layout->addWidget(button);
    }
}

int TOptionsRadioGroup::ItemIndex() const
{
    return m_buttons->checkedId();
}

// An index without a button, such as -1 or 3 in a group of three, clears the choice. Since
// ItemIndex yields -1 while nothing is checked, its result can be passed back here in that state
// too.
void TOptionsRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton* button = m_buttons->button(index)) {
        button->setChecked(true);
        return;
    }
    // No item: every button unchecked.
    m_buttons->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, hence the loop between the two
    // setExclusive calls. Leaving out the second call would allow several checked buttons
    // afterwards.
    for (QAbstractButton* button : m_buttons->buttons())
        button->setChecked(false);
    m_buttons->setExclusive(true);
}

namespace {

// Turns Return and Enter on a grid into the edit action. Other keys and other events go on to the
// base class and so reach the grid as usual.
class TEnterEditsFilter : public QObject {
public:
    TEnterEditsFilter(QObject* parent, QAction* edit) : QObject(parent), m_edit(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return QObject::eventFilter(watched, event);
        if (m_edit->isEnabled())
            m_edit->trigger();
        // The key is consumed even while the action is disabled. Otherwise the grid could pass it
        // on to the dialog, where Return presses the default button.
        return true;
    }

private:
    // Not owned. The filter belongs to the grid, so the action has to live as long as the grid can
    // receive key events.
    QAction* m_edit;
};

}  // namespace

// Wires a grid to its edit action: the filter handles the keyboard, the connection the mouse. Both
// look at isEnabled first, so nothing opens while the action is disabled.
void EditOnEnterAndDoubleClick(QTableWidget* grid, QAction* edit)
{
    grid->installEventFilter(new TEnterEditsFilter(grid, edit));
    // The action is also the context object, so the connection ends when the action is destroyed
    // and the lambda cannot run with a dead pointer.
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, edit, [edit] {
        if (edit->isEnabled())
            edit->trigger();
    });
}

// Builds one push button per pair, left to right in the given order. Text and tool tip are copied
// once; only the enabled state is followed, through the changed signal. A button starts enabled
// and takes on the action's state at the next change, so callers set the states after the row
// exists.
QWidget* ActionButtonRow(QWidget* parent, std::initializer_list<std::pair<const char*, QAction*>> buttons)
{
    auto* widget = new QWidget(parent);
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    for (const auto& [name, action] : buttons) {
        auto* button = new QPushButton(action->text(), widget);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(action->toolTip());
        QAction* bound = action;
        QObject::connect(button, &QPushButton::clicked, bound, &QAction::trigger);
        QObject::connect(bound, &QAction::changed, button, [button, bound] { button->setEnabled(bound->isEnabled()); });
        row->addWidget(button);
    }
    row->addStretch(1);
    return widget;
}

// Maps a page index to its lists in the fixed order controls, markers, buttons, labels. The arrays
// have the same element type, so a mix-up is easy to miss. Inserting a page in the middle means
// renumbering the cases after it.
TOptionsPageContent OptionsPageContent(int index)
{
    switch (index) {
    case 0: return {kView, kViewMarkers, {}, {}};
    case 1: return {kGrids, kGridsMarkers, kGridsButtons, {}};
    case 2: return {kOptimize, kOptimizeMarkers, {}, kOptimizeLabels};
    case 3: return {kDatabase, kDatabaseMarkers, kDatabaseButtons, kDatabaseLabels};
    case 4: return {kDocument, kDocumentMarkers, kDocumentButtons, kDocumentLabels};
    case 5: return {kAudit, kAuditMarkers, kAuditButtons, kAuditLabels};
    case 6: return {kBlockchain, kBlockchainMarkers, {}, kBlockchainLabels};
    case 7: return {kDocArch, kDocArchMarkers, {}, kDocArchLabels};
    case 8: return {kFullText, kFullTextMarkers, kFullTextButtons, kFullTextLabels};
    case 9: return {kOcr, kOcrMarkers, kOcrButtons, kOcrLabels};
    case 10: return {{}, {}, kScannerButtons, {}};
    case 11: return {kScanProfile, kScanProfileMarkers, {}, {}};
    case 12: return {{}, kPageFormatsMarkers, {}, {}};
    case 13: return {{}, kNoTwainMarkers, {}, {}};
    case 14: return {kScanSnap, kScanSnapMarkers, kScanSnapButtons, {}};
    case 15: return {kImport, kImportMarkers, {}, {}};
    case 16: return {{}, kDirectoriesMarkers, {}, kDirectoriesLabels};
    case 17: return {{}, kEMailMarkers, {}, {}};
    case 18: return {kImpFilter, {}, {}, {}};
    case 19: return {kFax, kFaxMarkers, {}, kFaxLabels};
    case 20: return {kDirWatch, kDirWatchMarkers, {}, kDirWatchLabels};
    case 21: return {kDirWatchNT, {}, {}, {}};
    case 22: return {kAdmin, kAdminMarkers, kAdminButtons, kAdminLabels};
    case 23: return {kUser, {}, {}, {}};
    case 24: return {kActions, kActionsMarkers, {}, kActionsLabels};
    case 25: return {kSecureRules, kSecureRulesMarkers, {}, {}};
    case 26: return {kFileSecure, kFileSecureMarkers, {}, kFileSecureLabels};
    case 27: return {{}, kLinkMarkers, {}, {}};
    case 28: return {kUpdate, kUpdateMarkers, kUpdateButtons, {}};
    // An index outside 0 to 28 yields four empty lists rather than an error.
    default: return {};
    }
}

// Returns the fixed items of the control with the given name. The position in the list is the
// item's index, so a new item put in the middle shifts those after it: an entry before
// rsOptFaxAuto would move that one from 2 to 3. The names have to match the arrays above to the
// letter.
QStringList OptionsControlItems(const QString& control)
{
    if (control == QLatin1String("CoboxStoreGridMode"))
        return texts({rsOptGridModeUser, rsOptGridModeUserDB, rsOptGridModeGlobal});
    if (control == QLatin1String("Cobox4BBlockchain"))
        return texts({rsOptChainAutomatic, rsOptChainLedgeron, rsOptChainLedgeronTest});
    // A prefix test, so that RGArchFileOperation and RGArchFileOperation_Archive share one list. A
    // new control whose name begins the same way would get these items too.
    if (control.startsWith(QLatin1String("RGArchFileOperation")))
        return texts({rsOptArchOpCopy, rsOptArchOpMove, rsOptArchOpKeep});
    if (control == QLatin1String("CoBoxFtiCreateMode"))
        return texts({rsOptFtiNone, rsOptFtiDB, rsOptFtiDbAttr, rsOptFtiDbFile});
    if (control == QLatin1String("CoboxOcrSoftware"))
        return texts({rsOptOcrNone, rsOptOcrWinRT, rsOptOcrOmniPage, rsOptOcrTesseract, rsOptOcrScan2Pdf,
                      rsOptOcrHotFolder, rsOptOcrTransym, rsOptOcrAzure, rsOptOcrKindParams, rsOptOcrMacro});
    if (control == QLatin1String("CoboxOcrLanguage"))
        return texts({rsOptOcrLangDefault, rsOptOcrLangGerman, rsOptOcrLangEnglish});
    if (control == QLatin1String("CoboxOcrExecuteTime"))
        return OcrExecuteTimeItems();
    if (control == QLatin1String("CoboxOcrValidFormats"))
        return OcrValidFormatCaptions();
    if (control == QLatin1String("CoBoxFaxImport"))
        return texts({rsOptFaxOff, rsOptFaxManual, rsOptFaxAuto, rsOptFaxNoDialog});
    if (control == QLatin1String("RBSecureEditDocs"))
        return texts({rsOptEditAll, rsOptEditOwn});
    if (control == QLatin1String("RBSecureDeleteDocs"))
        return texts({rsOptDeleteAll, rsOptDeleteOwn});
    if (control == QLatin1String("RBSecureDeletePermanently"))
        return texts({rsOptDeletePermanently, rsOptDeleteToTrash});
    // An empty list is the normal answer for a control without fixed items, among them edit
    // fields, check boxes and combo boxes filled at run time.
    return {};
}

}  // namespace zv
