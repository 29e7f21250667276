/*
 * A tabbed dialog loads one scan profile into controls and writes it back on OK. The constructor
 * builds and fills the controls, the first showing reads the profile named in EditName, and
 * InitScanner creates the chosen scanner and shapes the scanner page after its abilities.
 * FScanProfile holds the loaded profile and FScanner the active device, which is null while none
 * is chosen. m_loading holds back the change handlers while code fills controls, after which
 * PropertyChange and CoboxPixelTypeChange bring the dependent controls in line. BtnOkClick asks
 * its questions first and changes the profile only after the last one.
 */
#include "options/form_opt_scan_profile.h"

#include "archive/archive_db.h"
#include "database/application/appl_database.h"
#include "database/dmodul.h"
#include "database/module_links.h"
#include "database/secure_setting_text.h"
#include "forms/ze_action.h"
#include "foundation/common_helpers.h"
#include "foundation/exceptions.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "options/form_secure_user_rights.h"
#include "options/frame_opt_default_fields.h"
#include "options/frame_opt_stack_scan.h"
#include "options/options_main_window.h"
#include "options/profile_editor_common.h"
#include "scanning/scanners/page_format.h"
#include "scanning/scanners/sane_scanner.h"
#include "scanning/scanners/scanner_sources.h"
#include "scanning/scanners/scansnap_scanner.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

ZV_RESTEXT(rsScanProfPageScanner, "&Scanner");
ZV_RESTEXT(rsScanProfNameHint, "Bezeichnung des Scanprofils");
ZV_RESTEXT(rsScanProfOcr, "Volltextsuche e&rmöglichen");
ZV_RESTEXT(rsScanProfOcrHint, "OCR-Texterkennung");
ZV_RESTEXT(rsScanProfShowDialog, "&Eigenschaftendialog öffnen");
ZV_RESTEXT(rsScanProfShowDialogHint, "Ermöglicht die Eingabe von Dokumentattributen (Name, Projekt u.a.)");
// Starts in lower case because the caption is composed in buildControls: capital first letter and
// ampersand give "&Geraderücken".
ZV_RESTEXT(rsScanProfCorrectSkew, "geraderücken");
ZV_RESTEXT(rsScanProfCorrectSkewHint, "Schief eingezogene Seite korrigieren");
ZV_RESTEXT(rsScanProfSkewFast, "S&chnell");
ZV_RESTEXT(rsScanProfSkewFastHint, "Schneller, aber nicht so genau und zuverlässig");
ZV_RESTEXT(rsScanProfSign, "&Dokument signieren");
ZV_RESTEXT(rsScanProfEncryptFmt, "%s-Datei verschlüsseln");
ZV_RESTEXT(rsScanProfProtectHint, "Revisionssichere Archivierung");
ZV_RESTEXT(rsScanProfProtectHint2, "Diese Funktion kann nicht rückgängig gemacht werden.");
ZV_RESTEXT(rsScanProfHint, "&Hinweis");
ZV_RESTEXT(rsScanProfHintHint, "Kurzhilfe, die in der Statuszeile zu sehen ist");
ZV_RESTEXT(rsScanProfMenuImage, "&Menüsymbol");
ZV_RESTEXT(rsScanProfEmpty, "leer");
ZV_RESTEXT(rsScanProfShortCut, "&Kurztaste");
ZV_RESTEXT(rsScanProfShortCutHint, "Gewünschte Kurztaste drücken oder aus Liste wählen");
ZV_RESTEXT(rsScanProfScanner, "Scanner");
ZV_RESTEXT(rsScanProfResolution, "Auflösung");
ZV_RESTEXT(rsScanProfMode, "Modus");
ZV_RESTEXT(rsScanProfModeHint, "Farbmodus");
ZV_RESTEXT(rsScanProfPaper, "Papierformat");
ZV_RESTEXT(rsScanProfFeeder, "&Einzelblatteinzug");
ZV_RESTEXT(rsScanProfFeederHint, "Mit automatischem Dokumenteneinzug scannen");
ZV_RESTEXT(rsScanProfAutoFeed, "Au&tom. einziehen");
ZV_RESTEXT(rsScanProfDuplex, "Duple&x");
ZV_RESTEXT(rsScanProfDuplexHint, "Vorder- und Rückseite scannen");
ZV_RESTEXT(rsScanProfAutoRotate, "Automatische &Bilddrehung");
ZV_RESTEXT(rsScanProfAutoRotateHint, "Dreht das Bild entsprechend der Textausrichtung");
ZV_RESTEXT(rsScanProfXferMemory, "Speicher-Transfer");
ZV_RESTEXT(rsScanProfXferMemoryHint, "Schneller, aber nicht immer unterstützt");
ZV_RESTEXT(rsScanProfShowUI, "&Benutzeroberfläche des Scanners öffnen");
ZV_RESTEXT(rsScanProfShowUIHint, "Ermöglicht die Einstellung weiterer Scanparameter");
ZV_RESTEXT(rsScanProfOpenFmt, "%s öffnen");
ZV_RESTEXT(rsScanProfProgress, "S&canner-Fortschritt");
ZV_RESTEXT(rsScanProfProgressHint, "Den Fortschrittsbalken des Scanners anzeigen (nur TWAIN)");
ZV_RESTEXT(rsScanProfConvertBW, "In schwarz/weiß konvertieren");
ZV_RESTEXT(rsScanProfScanSnapManager, "<a href=\"scansnap:\">ScanSnap Manager öffnen</a>");
ZV_RESTEXT(rsScanProfUsers, "Das Profil gilt nur für folgende &Benutzer");
ZV_RESTEXT(rsScanProfComputer, "Das Profil gilt nur auf folgendem &Computer");
ZV_RESTEXT(rsScanProfArchive, "Das Profil gilt nur für folgendes Arch&iv");
ZV_RESTEXT(rsScanProfContinueScan, "Scan&vorgang nach dem aktuellen Scan fortsetzen");
ZV_RESTEXT(
    rsScanProfContinueScanHint, "Sie können Papier nachlegen, wenn der Einzelblatteinzug abgearbeitet ist");
ZV_RESTEXT(rsScanProfApplName, "Dokumen&ttyp");
ZV_RESTEXT(rsScanProfApplNameHint, "Anwendung, mit der dieses Dokument bearbeitet wird");
ZV_RESTEXT(rsScanProfImageFormat, "&Grafikformat");
ZV_RESTEXT(rsScanProfImageFormatHint, "Grafikformat für das gescannte Dokument");
ZV_RESTEXT(rsScanProfNotFoundFmt, "%s wurde nicht gefunden.");
ZV_RESTEXT(rsScanProfWord, "Scan-Profil");
ZV_RESTEXT(rsScanProfInitError, "Fehler beim Initialisieren von %s.");

// Input limit, in characters, of the name, the hint and the two macro line edits.
constexpr int kMaxTextLength = 255;

QComboBox* newCombo(QWidget* parent, const char* name, bool editable)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(editable);
    return combo;
}

QCheckBox* newCheck(QWidget* parent, const char* name, const QString& caption, const QString& hint = {})
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(hint);
    return box;
}

// The control must exist before its label, since it becomes the label's buddy and makes the
// ampersand shortcut work. A hint goes to both, so it appears over the caption and over the
// control; without a hint the control keeps the tooltip it has.
QLabel* newLabel(QWidget* parent, const QString& text, QWidget* buddy, const QString& hint = {})
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    label->setToolTip(hint);
    if (buddy && !hint.isEmpty())
        buddy->setToolTip(hint);
    return label;
}

// The hourglass for the lifetime of the object.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. That is why the
    // class cannot be copied: a copy would restore a second time.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void selectText(QComboBox* combo, const QString& text)
{
    // findText returns -1 for a text that is not in the list, which leaves the combo box without a
    // selection.
    combo->setCurrentIndex(combo->findText(text));
}

// The document types of the application database with what they own of "pdf" and "jpg".
TScanDocTypes applDocTypes()
{
    TScanDocTypes result;
    TDModul* module = DModul();
    // Without a connected application database the result stays empty: the document type list has
    // no entries and pdfType is empty.
    if (!module || !module->ApplDatabase().GetConnected())
        return result;
    TApplDatabase& appl = module->ApplDatabase();
    for (const QString& name : appl.ApplNameList()) {
        // Each type is stored with two flags, owns "pdf" and owns "jpg". PropertyChange later
        // passes the pdf flag on when it works out the control states.
        result.types.push_back({ name, appl.ApplicationHasExtension(name, QStringLiteral("pdf")) != extNone,
            appl.ApplicationHasExtension(name, QStringLiteral("jpg")) != extNone });
    }
    result.pdfType = appl.GetApplNameForExt(QStringLiteral("pdf"));
    return result;
}

// The main window's commands as the shortcut check sees them.
std::vector<TShortCutOwner> mainWindowShortCuts()
{
    std::vector<TShortCutOwner> owners;
    for (const TZeAction* action : OptionsMainActions())
        if (action)
            owners.push_back({ StripAccelerators(action->text()), action->shortcuts() });
    return owners;
}

} // namespace

// ---------------------------------------------------------------- creation

TFormOptScanProfile::TFormOptScanProfile(
    QWidget* popupParent, const TScanDocTypes& docTypes, TArchiveDB* archive)
    : QDialog(popupParent)
    , m_docTypes(docTypes)
    , m_archive(archive)
    , m_imageFormats(ScanImageFormatItems())
{
    setObjectName(QStringLiteral("FormOptScanProfile"));
    PrepareForm(this);
    // Filling combo boxes emits change signals, for example when the first item added becomes the
    // current one. The handlers connected in buildControls return at once while this flag is set;
    // otherwise they would run on a half-filled form without a profile.
    m_loading = true;
    buildControls();

    // FormCreate.
    PageControl->setCurrentIndex(0);
    const TConfiguration& config = ConfigurationOrDefaults();
    // A missing entry reads as false. The value is used twice: InitScanner passes it to the
    // capability check, and BtnOkClick hands it to UpdateIni when the profile is saved.
    FEnableAllTwainOptions
        = TMemIniFile(config.UserSettingsPath() + QLatin1String(kFrameTwainIniName))
              .ReadBool(QLatin1String(kFrameTwainSection), QLatin1String(kFrameTwainEnableAll), false);
    try {
        CoboxShortCut->addItems(ScanShortCutItems());
    } catch (const std::exception&) {
        // The list is a convenience; typing a key works without it.
    }
    try {
        // The "[Leer]" entry takes position 0, so the image with index i stands at entry i + 1:
        // image 4 is entry 5, and a stored index of -1 means the empty entry. The list must keep
        // this offset, because values() relies on it when it falls back to MenuImageIndex.
        CoboxMenuImage->addItem(
            QLatin1Char('[') + UpperFirstChar(LoadResString(rsScanProfEmpty)) + QLatin1Char(']'));
        if (TDModImages* images = DModImages()) {
            const TSvgImageList& list = images->DocImagesSvg();
            for (int i = 0; i < list.Count(); ++i)
                CoboxMenuImage->addItem(list.Icon(i), QString());
        }
    } catch (const std::exception&) {
        // Without images only the empty entry is offered.
    }
    FrameOptDefaultFields->InitializeFrame(odotScanProfile);
    FrameOptStackScan->InitializeFrame();
    // The embedded frame reports its changes through this callback, because the OK button also
    // depends on whether the stack settings are complete.
    FrameOptStackScan->OnPropertyChange = [this](QObject*) { PropertyChange(); };
    CoboxComputer->addItems(ProfileComputerItems(ProcessIdentity().WinComputerName));
    QStringList archives;
    ListDatabaseFiles(archives, true, true, false, false);
    CoboxArchive->addItems(ProfileArchiveItems(archives));
    // Runs after both frames have been created, since findChildren searches the whole tree and so
    // reaches the combo boxes inside them too. A configured count of 0 or less is raised to 1.
    for (QComboBox* combo : findChildren<QComboBox*>())
        combo->setMaxVisibleItems(std::max(1, config.DropDownCount));
    fillSources();
    CoboxApplName->addItems(m_docTypes.Names());
    CoboxImageFormat->addItems(m_imageFormats);
    // From here on a change in the controls reaches the handlers. FormShow sets the flag again
    // while it loads the profile.
    m_loading = false;
}

TFormOptScanProfile::~TFormOptScanProfile()
{
    // Each step alone, so that a failed save still frees the shared visibility dialog.
    try {
        // A destructor is noexcept by default, so an exception that left it would end the program.
        // Both steps therefore catch their errors and show them. The controls still exist at this
        // point, as the child widgets are destroyed after this body.
        SaveFormSettings(this);
    } catch (const std::exception& error) {
        ShowErrorMessage(QString::fromUtf8(error.what()));
    }
    try {
        FreeFormSecureUserRights();
    } catch (const std::exception& error) {
        ShowErrorMessage(QString::fromUtf8(error.what()));
    }
}

void TFormOptScanProfile::fillSources()
{
    QStringList sources;
    // ScanSnap Manager does not exist on this system: only the SANE devices are offered.
    GetScannerSourceList(sources, true, false);
    // Clearing and filling select the first item in a combo box that cannot be edited. Setting -1
    // afterwards keeps the dialog from showing a scanner that nobody chose.
    CoboxSource->clear();
    CoboxSource->addItems(sources);
    CoboxSource->setCurrentIndex(-1);
}

void TFormOptScanProfile::buildControls()
{
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The pages are created first and filled next. They become visible tabs only at the addTab
    // calls further down, and the order of those calls decides the position of each page.
    auto page = [this](const char* name) {
        auto* widget = new QWidget(PageControl);
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    TabShGeneral = page("TabShGeneral");
    TabShScanner = page("TabShScanner");
    TabShValidity = page("TabShValidity");
    TabShStackScan = page("TabShStackScan");
    TabShDefaultFields = page("TabShDefaultFields");
    TabShMacros = page("TabShMacros");

    // General.
    EditName = new QLineEdit(TabShGeneral);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setMaxLength(kMaxTextLength);
    CBExecuteOCR = newCheck(
        TabShGeneral, "CBExecuteOCR", LoadResString(rsScanProfOcr), LoadResString(rsScanProfOcrHint));
    CBShowDialog = newCheck(TabShGeneral, "CBShowDialog", LoadResString(rsScanProfShowDialog),
        LoadResString(rsScanProfShowDialogHint));
    // The resource "geraderücken" becomes "&Geraderücken": the first letter is made a capital and
    // the ampersand makes it the Alt key of the box.
    CBCorrectSkew = newCheck(TabShGeneral, "CBCorrectSkew",
        QLatin1Char('&') + UpperFirstChar(LoadResString(rsScanProfCorrectSkew)),
        LoadResString(rsScanProfCorrectSkewHint));
    CBCorrectSkewFast = newCheck(TabShGeneral, "CBCorrectSkewFast", LoadResString(rsScanProfSkewFast),
        LoadResString(rsScanProfSkewFastHint));
    // The same box has two captions. With the user signature enabled it reads "&Dokument
    // signieren", otherwise "PDF" is put into the format and gives "&PDF-Datei verschlüsseln".
    // AutomaticHint passes on the caption that is shown.
    const QString protectCaption = ConfigurationOrDefaults().UserSignatureOptions.Enabled
        ? LoadResString(rsScanProfSign)
        : QLatin1Char('&') + SafeFormat(LoadResString(rsScanProfEncryptFmt), { QStringLiteral("PDF") });
    CBProtectPDF = newCheck(TabShGeneral, "CBProtectPDF", protectCaption,
        LoadResString(rsScanProfProtectHint) + QStringLiteral(". \n")
            + LoadResString(rsScanProfProtectHint2));
    EditHint = new QLineEdit(TabShGeneral);
    EditHint->setObjectName(QStringLiteral("EditHint"));
    EditHint->setMaxLength(kMaxTextLength);
    // An empty hint field stands for the automatic hint, which BtnOkClick computes when the
    // profile is saved.
    EditHint->setPlaceholderText(LoadResString(rsAutomatic));
    CoboxMenuImage = newCombo(TabShGeneral, "CoboxMenuImage", false);
    // Must be editable, because lineEdit() is null for a fixed list and the next lines use it. It
    // also lets the field show a key combination that is not among the listed items.
    CoboxShortCut = newCombo(TabShGeneral, "CoboxShortCut", true);
    CoboxShortCut->lineEdit()->setPlaceholderText(LoadResString(rsScanProfShortCutHint));
    // Keys come through the filter alone; pasted or dropped text stays out.
    CoboxShortCut->lineEdit()->setReadOnly(true);
    // The read-only field still receives its key events, and eventFilter sees them first and turns
    // them into shortcut texts.
    CoboxShortCut->lineEdit()->installEventFilter(this);
    CoboxApplName = newCombo(TabShGeneral, "CoboxApplName", false);
    LabelApplName = newLabel(TabShGeneral, LoadResString(rsScanProfApplName), CoboxApplName,
        LoadResString(rsScanProfApplNameHint));
    CoboxImageFormat = newCombo(TabShGeneral, "CoboxImageFormat", false);
    LabelImageFormat = newLabel(TabShGeneral, LoadResString(rsScanProfImageFormat), CoboxImageFormat,
        LoadResString(rsScanProfImageFormatHint));
    auto* skewRow = new QHBoxLayout;
    skewRow->addWidget(CBCorrectSkew);
    skewRow->addWidget(CBCorrectSkewFast);
    skewRow->addStretch();
    auto* general = new QFormLayout(TabShGeneral);
    general->addRow(
        newLabel(TabShGeneral, LoadResString(rsProfileName), EditName, LoadResString(rsScanProfNameHint)),
        EditName);
    general->addRow(CBExecuteOCR);
    general->addRow(CBShowDialog);
    general->addRow(skewRow);
    general->addRow(CBProtectPDF);
    general->addRow(
        newLabel(TabShGeneral, LoadResString(rsScanProfHint), EditHint, LoadResString(rsScanProfHintHint)),
        EditHint);
    general->addRow(
        newLabel(TabShGeneral, LoadResString(rsScanProfMenuImage), CoboxMenuImage), CoboxMenuImage);
    general->addRow(newLabel(TabShGeneral, LoadResString(rsScanProfShortCut), CoboxShortCut,
                        LoadResString(rsScanProfShortCutHint)),
        CoboxShortCut);
    general->addRow(LabelApplName, CoboxApplName);
    general->addRow(LabelImageFormat, CoboxImageFormat);

    // Scanner.
    CoboxSource = newCombo(TabShScanner, "CoboxSource", false);
    LinkLabelHelp = new QLabel(TabShScanner);
    LinkLabelHelp->setObjectName(QStringLiteral("LinkLabelHelp"));
    LinkLabelHelp->setContentsMargins(16, 0, 16, 0);
    LinkLabelHelp->setWordWrap(true);
    // Stays hidden unless FormShow finds no scan source and has a help link to show.
    LinkLabelHelp->setVisible(false);
    PanelScannerTwainWia = new QWidget(TabShScanner);
    PanelScannerTwainWia->setObjectName(QStringLiteral("PanelScannerTwainWia"));
    // Editable, so that a resolution outside the scanner's list can be shown and typed. Its value
    // is therefore read as text in scannerValues, not as a list position.
    CoboxResolutionX = newCombo(PanelScannerTwainWia, "CoboxResolutionX", true);
    CoboxPixelType = newCombo(PanelScannerTwainWia, "CoboxPixelType", false);
    CoboxFrame = newCombo(PanelScannerTwainWia, "CoboxFrame", false);
    CBFeederEnabled = newCheck(PanelScannerTwainWia, "CBFeederEnabled", LoadResString(rsScanProfFeeder),
        LoadResString(rsScanProfFeederHint));
    CBAutoFeed = newCheck(PanelScannerTwainWia, "CBAutoFeed", LoadResString(rsScanProfAutoFeed));
    CBDuplex = newCheck(PanelScannerTwainWia, "CBDuplex", LoadResString(rsScanProfDuplex),
        LoadResString(rsScanProfDuplexHint));
    CBXferMemory = newCheck(PanelScannerTwainWia, "CBXferMemory", LoadResString(rsScanProfXferMemory),
        LoadResString(rsScanProfXferMemoryHint));
    CBShowUserInterface = newCheck(PanelScannerTwainWia, "CBShowUserInterface",
        LoadResString(rsScanProfShowUI), LoadResString(rsScanProfShowUIHint));
    CBShowScannerProgress = newCheck(PanelScannerTwainWia, "CBShowScannerProgress",
        SafeFormat(LoadResString(rsScanProfOpenFmt), { LoadResString(rsScanProfProgress) }),
        LoadResString(rsScanProfProgressHint));
    CBConvertToBW = newCheck(PanelScannerTwainWia, "CBConvertToBW", LoadResString(rsScanProfConvertBW));
    auto* twain = new QFormLayout(PanelScannerTwainWia);
    twain->addRow(newLabel(PanelScannerTwainWia,
                      LoadResString(rsScanProfResolution) + QStringLiteral(" (&dpi)"), CoboxResolutionX),
        CoboxResolutionX);
    twain->addRow(newLabel(PanelScannerTwainWia, LoadResString(rsScanProfMode), CoboxPixelType,
                      LoadResString(rsScanProfModeHint)),
        CoboxPixelType);
    twain->addRow(newLabel(PanelScannerTwainWia, LoadResString(rsScanProfPaper), CoboxFrame,
                      LoadResString(rsScanProfPaper)),
        CoboxFrame);
    for (QCheckBox* box : { CBFeederEnabled, CBAutoFeed, CBDuplex, CBXferMemory, CBShowUserInterface,
             CBShowScannerProgress, CBConvertToBW })
        twain->addRow(box);

    PanelScannerScanSnap = new QWidget(TabShScanner);
    PanelScannerScanSnap->setObjectName(QStringLiteral("PanelScannerScanSnap"));
    // A fixed list whose position is used as an index into the scanner's SupportedResolutions,
    // both when loading and when saving. Its items must stay in the order of that list.
    CoboxFSResolution = newCombo(PanelScannerScanSnap, "CoboxFSResolution", false);
    CoboxFSPixeltype = newCombo(PanelScannerScanSnap, "CoboxFSPixeltype", false);
    CoboxFSFrame = newCombo(PanelScannerScanSnap, "CoboxFSFrame", false);
    CBFSDuplex = newCheck(PanelScannerScanSnap, "CBFSDuplex", LoadResString(rsScanProfDuplex),
        LoadResString(rsScanProfDuplexHint));
    CBAutoRotate = newCheck(PanelScannerScanSnap, "CBAutoRotate", LoadResString(rsScanProfAutoRotate),
        LoadResString(rsScanProfAutoRotateHint));
    LinkLabelScanSnapManager = new QLabel(LoadResString(rsScanProfScanSnapManager), PanelScannerScanSnap);
    LinkLabelScanSnapManager->setObjectName(QStringLiteral("LinkLabelScanSnapManager"));
    auto* snap = new QFormLayout(PanelScannerScanSnap);
    snap->addRow(newLabel(PanelScannerScanSnap, LoadResString(rsScanProfResolution), CoboxFSResolution),
        CoboxFSResolution);
    snap->addRow(newLabel(PanelScannerScanSnap, LoadResString(rsScanProfMode), CoboxFSPixeltype,
                     LoadResString(rsScanProfModeHint)),
        CoboxFSPixeltype);
    snap->addRow(newLabel(PanelScannerScanSnap, LoadResString(rsScanProfPaper), CoboxFSFrame,
                     LoadResString(rsScanProfPaper)),
        CoboxFSFrame);
    snap->addRow(CBFSDuplex);
    snap->addRow(CBAutoRotate);
    snap->addRow(LinkLabelScanSnapManager);
    const QString sourceHint
        = SafeFormat(LoadResString(rsProfileChooseFmt), { LoadResString(rsScanProfScanner) });
    auto* scanner = new QVBoxLayout(TabShScanner);
    scanner->addWidget(newLabel(TabShScanner, LoadResString(rsScanProfScanner), CoboxSource, sourceHint));
    scanner->addWidget(CoboxSource);
    scanner->addWidget(LinkLabelHelp);
    scanner->addWidget(PanelScannerTwainWia);
    scanner->addWidget(PanelScannerScanSnap);
    scanner->addStretch();

    // Validity.
    EditUsers = new QLineEdit(TabShValidity);
    EditUsers->setObjectName(QStringLiteral("EditUsers"));
    // The user list is changed only through the rights dialog behind the button, which also
    // supplies the text in the form it is stored in.
    EditUsers->setReadOnly(true);
    BtnUsers = new QToolButton(TabShValidity);
    BtnUsers->setObjectName(QStringLiteral("BtnUsers"));
    BtnUsers->setText(QStringLiteral("..."));
    CoboxComputer = newCombo(TabShValidity, "CoboxComputer", true);
    CoboxArchive = newCombo(TabShValidity, "CoboxArchive", true);
    auto* usersRow = new QHBoxLayout;
    usersRow->addWidget(EditUsers, 1);
    usersRow->addWidget(BtnUsers);
    auto* validity = new QVBoxLayout(TabShValidity);
    validity->addWidget(newLabel(TabShValidity, LoadResString(rsScanProfUsers), EditUsers));
    validity->addLayout(usersRow);
    validity->addWidget(newLabel(TabShValidity, LoadResString(rsScanProfComputer), CoboxComputer));
    validity->addWidget(CoboxComputer);
    validity->addWidget(newLabel(TabShValidity, LoadResString(rsScanProfArchive), CoboxArchive));
    validity->addWidget(CoboxArchive);
    validity->addStretch();

    // Stack.
    auto* stackInfo = new QLabel(TabShStackScan);
    stackInfo->setObjectName(QStringLiteral("LabelStackInfo"));
    stackInfo->setWordWrap(true);
    SetupInfoLabel(stackInfo, -1, LoadResString(rsProfileStackInfo));
    FrameOptStackScan = new TFrameOptStackScan(TabShStackScan);
    CBContinueScan = newCheck(TabShStackScan, "CBContinueScan", LoadResString(rsScanProfContinueScan),
        LoadResString(rsScanProfContinueScanHint));
    // InitScanner shows this box for a ScanSnap scanner and hides it for any other type.
    CBContinueScan->setVisible(false);
    auto* stack = new QVBoxLayout(TabShStackScan);
    stack->addWidget(stackInfo);
    stack->addWidget(FrameOptStackScan, 1);
    stack->addWidget(CBContinueScan);

    // Field values.
    FrameOptDefaultFields = new TFrameOptDefaultFields(m_archive, TabShDefaultFields);
    (new QVBoxLayout(TabShDefaultFields))->addWidget(FrameOptDefaultFields);

    // Macros.
    auto* header = new QLabel(LoadResString(rsProfileMacroHeader), TabShMacros);
    header->setObjectName(QStringLiteral("LabelMacroHeader"));
    header->setToolTip(LoadResString(rsProfileMacroHeaderHint));
    SetHeaderFont(header);
    CoboxMacroBeforeAppend = newCombo(TabShMacros, "CoboxMacroBeforeAppend", true);
    EditMacroAfterAppend = new QLineEdit(TabShMacros);
    EditMacroAfterAppend->setObjectName(QStringLiteral("EditMacroAfterAppend"));
    EditMacroAfterAppend->setMaxLength(kMaxTextLength);
    CoboxMacroBeforePost = newCombo(TabShMacros, "CoboxMacroBeforePost", true);
    EditMacroAfterPost = new QLineEdit(TabShMacros);
    EditMacroAfterPost->setObjectName(QStringLiteral("EditMacroAfterPost"));
    EditMacroAfterPost->setMaxLength(kMaxTextLength);
    BtnImpMakroHelp = new QPushButton(LoadResString(rsProfileMacroHelp), TabShMacros);
    BtnImpMakroHelp->setObjectName(QStringLiteral("BtnImpMakroHelp"));
    BtnImpMakroHelp->setToolTip(LoadResString(rsProfileMacroHelpHint));
    auto* macros = new QFormLayout;
    // Paired by position with kProfileMacroRows: field 0 gets the caption and hint of row 0 and so
    // on. Changing the order here without changing that table would put captions on the wrong
    // fields.
    QWidget* const fields[]
        = { CoboxMacroBeforeAppend, EditMacroAfterAppend, CoboxMacroBeforePost, EditMacroAfterPost };
    for (int i = 0; i < int(std::size(fields)); ++i) {
        const TProfileMacroRow& row = kProfileMacroRows[i];
        macros->addRow(
            newLabel(TabShMacros, LoadResString(*row.caption), fields[i], LoadResString(*row.hint)), fields[i]);
    }
    auto* macroPage = new QVBoxLayout(TabShMacros);
    macroPage->addWidget(header);
    macroPage->addLayout(macros);
    auto* macroHelpRow = new QHBoxLayout;
    macroHelpRow->addWidget(BtnImpMakroHelp);
    macroHelpRow->addStretch();
    macroPage->addLayout(macroHelpRow);
    macroPage->addStretch();

    // CurrentPage maps the tab position to a page through a table in this same order, and the help
    // topic depends on it. Add or move a tab only together with that table.
    PageControl->addTab(TabShGeneral, LoadResString(rsProfilePageGeneral));
    PageControl->addTab(TabShScanner, LoadResString(rsScanProfPageScanner));
    PageControl->addTab(TabShValidity, LoadResString(rsProfilePageValidity));
    PageControl->addTab(TabShStackScan, LoadResString(rsProfilePageStack));
    PageControl->addTab(TabShDefaultFields, LoadResString(rsProfilePageFields));
    PageControl->addTab(TabShMacros, LoadResString(rsProfilePageMacros));

    QHBoxLayout* buttons = CreateOkCancelHelpRow(this, BtnOk, BtnCancel, BtnHelp);
    BtnOk->setText(LoadResString(rsProfileOk));
    BtnOk->setToolTip(LoadResString(rsProfileOkHint));
    BtnCancel->setText(LoadResString(rsProfileCancel));
    BtnCancel->setToolTip(LoadResString(rsProfileCancelHint));
    BtnHelp->setText(LoadResString(rsProfileHelp));
    BtnHelp->setToolTip(LoadResString(rsProfileHelpHint));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);

    // One handler serves the controls that can affect the state of others. It reads the current
    // control values itself, so it does not matter which signal started it.
    const auto change = CaughtSlot([this] { PropertyChange(); });
    connect(EditName, &QLineEdit::textChanged, this, change);
    connect(CBExecuteOCR, &QCheckBox::toggled, this, change);
    connect(CBCorrectSkew, &QCheckBox::toggled, this, change);
    connect(EditHint, &QLineEdit::textChanged, this, change);
    connect(EditUsers, &QLineEdit::textChanged, this, change);
    connect(CoboxComputer, &QComboBox::currentTextChanged, this, change);
    connect(CoboxArchive, &QComboBox::currentTextChanged, this, change);
    connect(CoboxApplName, &QComboBox::currentIndexChanged, this, change);
    connect(CoboxImageFormat, &QComboBox::currentIndexChanged, this, change);
    // Choosing a source activates the device, so it has a handler of its own, which calls
    // PropertyChange at its end.
    connect(CoboxSource, &QComboBox::currentIndexChanged, this, CaughtSlot([this] { CoboxSourceChange(); }));
    const auto pixel = CaughtSlot([this] { CoboxPixelTypeChange(); });
    for (QComboBox* combo : { CoboxPixelType, CoboxFSResolution, CoboxFSPixeltype, CoboxFSFrame })
        connect(combo, &QComboBox::currentIndexChanged, this, pixel);
    connect(BtnUsers, &QToolButton::clicked, this, CaughtSlot([this] { EditUsersPropertiesButtonClick(); }));
    connect(
        LinkLabelHelp, &QLabel::linkActivated, this, [](const QString& link) { ActivateDialogLink(link); });
    // The link text is not evaluated: activating the label opens the manager settings whatever the
    // href holds.
    connect(LinkLabelScanSnapManager, &QLabel::linkActivated, this,
        CaughtSlot([] { TScanSnapScanner::OpenManagerSettings(); }));
    connect(BtnImpMakroHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kScanProfHelpMacro); });
    connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    connect(BtnOk, &QPushButton::clicked, this, CaughtSlot([this] { BtnOkClick(); }));
    // Cancel closes the dialog without touching the stored profile, since the controls are
    // transferred to it only in BtnOkClick.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// ---------------------------------------------------------------- loading

void TFormOptScanProfile::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window also sends a show event, but a spontaneous one. Loading again
    // at that point would overwrite what the user has entered.
    if (event->spontaneous() || m_loaded)
        return;
    // Set before the loading, so that a failed FormShow is reported once and not repeated at the
    // next show event. The error is caught here because exceptions must not pass through Qt's
    // event handling.
    m_loaded = true;
    try {
        FormShow();
    } catch (const std::exception& error) {
        ShowErrorMessage(QString::fromUtf8(error.what()));
    }
}

void TFormOptScanProfile::FormShow()
{
    m_loading = true;
    // Ends the loading on every way out, also when a step throws. The order matters: m_loading
    // must be false before the two handlers run, since they return at once while it is set. They
    // then bring the OK button, the image format and the conversion box in line with what was
    // loaded.
    struct EndLoading {
        TFormOptScanProfile* form;
        bool cursor = false;
        ~EndLoading()
        {
            if (cursor)
                QApplication::restoreOverrideCursor();
            form->m_loading = false;
            form->PropertyChange();
            form->CoboxPixelTypeChange();
        }
    };
    // Created right after the flag is set, so that no statement in between can leave the handlers
    // blocked.
    EndLoading end { this };
    // 1.
    if (FFirstShow) {
        FFirstShow = false;
        LoadFormSettingsSafe(this);
        // Shown only when no source is offered and the German resources are in use, as the text is
        // composed of German words. The href carries the help topic's number as "helpcontext:"
        // followed by the number, and the label's linkActivated handler passes it to
        // ActivateDialogLink.
        if (CoboxSource->count() == 0 && TConfiguration::CurrUsingGermanResources()) {
            LinkLabelHelp->setText(
                SafeFormat(LoadResString(rsScanProfNotFoundFmt), { QStringLiteral("Fujitsu ScanSnap") })
                + QStringLiteral(" <a href=\"helpcontext:%1\">").arg(kScanProfHelpNoScanner)
                + LoadResString(rsProfileHelpWord) + QStringLiteral("</a>"));
            LinkLabelHelp->setVisible(true);
        }
    }
    // 2.
    PanelScannerTwainWia->setVisible(false);
    PanelScannerScanSnap->setVisible(false);
    QStringList formats;
    // The paper lists have to be filled before the scanner is activated below: InitScanner selects
    // an entry by its caption in the one and by its position in the other, and neither works on an
    // empty list.
    TCustomImageEnScanner::GetPageFormats(formats);
    CoboxFrame->clear();
    CoboxFrame->addItems(formats);
    TScanSnapScanner::GetPageFormats(formats);
    CoboxFSFrame->clear();
    CoboxFSFrame->addItems(formats);
    // 3.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Set only after the cursor has been overridden, so that the guard restores exactly the cursor
    // that was set here. An error in the steps before leaves the cursor stack alone.
    end.cursor = true;
    // The profile to load is taken from the name field, so the caller has to fill EditName before
    // showing the dialog.
    FOldName = EditName->text();
    FScanProfile = std::make_unique<TScanProfile>(QString(), FOldName);
    TScanProfile& profile = *FScanProfile;
    // Before an activation replaces the flag: whether the profile holds a colour mode of its own.
    m_keptPixelType = profile.ScanSettings.CanSetPixelType ? profile.ScanSettings.PixelTypeInt : -1;
    // 4.
    const int source = CoboxSource->findText(profile.SourceName);
    // The index change below does not activate the device, because CoboxSourceChange returns while
    // m_loading is set. InitScanner is therefore called directly, and when it fails the selection
    // is taken back, so that no source appears chosen without a scanner behind it.
    if (!profile.SourceName.isEmpty() && source >= 0) {
        CoboxSource->setCurrentIndex(source);
        if (!InitScanner())
            CoboxSource->setCurrentIndex(-1);
    }
    // 5. to 8.
    const TScanProfileValues v = ScanProfileValuesOf(profile, m_imageFormats, m_docTypes.pdfType);
    // A document type that is no longer in the list gives -1 and leaves the box without a
    // selection.
    CoboxApplName->setCurrentIndex(CoboxApplName->findText(v.docType));
    CoboxImageFormat->setCurrentIndex(v.imageFormatIndex);
    EditHint->setText(v.hint);
    // An image that the list does not offer selects nothing. With 30 entries and a stored image
    // 40, entry 41 is out of range and becomes -1; values() then returns 40 + 1 again, so saving
    // keeps the stored image.
    CoboxMenuImage->setCurrentIndex(v.menuImageEntry < CoboxMenuImage->count() ? v.menuImageEntry : -1);
    CoboxShortCut->setCurrentText(v.shortCut);
    CBProtectPDF->setChecked(v.protectPdf);
    CBExecuteOCR->setChecked(v.executeOcr);
    CBShowDialog->setChecked(v.showDlg);
    CBConvertToBW->setChecked(v.convertToBW);
    CBCorrectSkew->setChecked(v.skew.correctSkew);
    CBCorrectSkewFast->setChecked(v.skew.fast);
    EditUsers->setText(v.usersText);
    CoboxComputer->setCurrentText(v.computerText);
    CoboxArchive->setCurrentText(v.archiveText);
    // The frame reads its settings from the profile by itself and writes them back through
    // UpdateProfile when OK is pressed.
    FrameOptStackScan->LoadFromProfile(profile);
    CoboxMacroBeforeAppend->setCurrentText(v.macroBeforeAppend);
    EditMacroAfterAppend->setText(v.macroAfterAppend);
    CoboxMacroBeforePost->setCurrentText(v.macroBeforePost);
    EditMacroAfterPost->setText(v.macroAfterPost);
    FrameOptDefaultFields->SetAutoCaptureRecognizers(profile.AutoCaptureRecs());
    // The service settings have no controls on this form. They are kept on the field frame while
    // the dialog is open, and BtnOkClick copies them from there into the profile.
    FrameOptDefaultFields->AzureApiUrl = profile.AzureApiUrl();
    FrameOptDefaultFields->AzureApiKey = profile.AzureApiKey();
    FrameOptDefaultFields->AzureShowResults = profile.AutoCaptShowResults();
    // The field grid takes part only when there is an archive. Saving tests the same condition, so
    // without an archive the profile's stored fields are not replaced by an empty grid.
    if (m_archive)
        FrameOptDefaultFields->LoadFieldsToGrid(&profile.DefaultFields());
    // 9.
    EditName->setFocus();
}

// ---------------------------------------------------------------- the scanner

std::optional<TScannerType> TFormOptScanProfile::scannerType() const
{
    if (!FScanner)
        return std::nullopt;
    return FScanner->ScannerType();
}

bool TFormOptScanProfile::scanSnap() const
{
    // An empty optional never equals a value, so the answer is false while no scanner is active.
    return scannerType() == sctScanSnap;
}

bool TFormOptScanProfile::InitScanner()
{
    // 1.
    FScanner.reset();
    const QString source = CoboxSource->currentText();
    // No source counts as success: nothing needs to be activated, and callers show their error
    // only for false.
    if (source.isEmpty())
        return true;
    // 2.
    {
        // The block limits the wait cursor to the creation of the scanner. It is restored on
        // success, on the early return and before the error below is raised.
        WaitCursor hourglass;
        try {
            FScanner = TCustomScanner::CreateScanner(source, {}, this);
        } catch (const std::exception&) {
            return false;
        }
    }
    // A null result without an exception is reported as an error of its own, while an exception
    // from CreateScanner only gives false.
    if (!FScanner)
        throw EZeError(SafeFormat(LoadResString(rsScanProfInitError), { source })
            + QStringLiteral("\nCreateScanner = nil"));
    // Requires a loaded profile as soon as a source is chosen. FormShow creates it before its
    // call.
    TScanProfile& profile = *FScanProfile;
    const TScannerSettings& st = profile.ScanSettings;
    const TScannerType type = FScanner->ScannerType();
    // The capability flags still come from the profile at this point; the scanner's own flags
    // replace them further down. CoboxSourceChange depends on this order and runs the method
    // twice.
    const TScanCapabilityStates caps = ScanCapabilityStates(st, FEnableAllTwainOptions, type);
    QComboBox* pixelList = CoboxPixelType;
    if (type == sctScanSnap) {
        // 3.
        PanelScannerScanSnap->setVisible(true);
        CBContinueScan->setVisible(true);
        PanelScannerTwainWia->setVisible(false);
        CBContinueScan->setChecked(st.ContinueScan);
        CBFSDuplex->setChecked(st.Duplex);
        CBAutoRotate->setChecked(st.AutoRotate);
        // The stored value is a list position. One outside the list, for example after the formats
        // have changed, selects the first entry.
        CoboxFSFrame->setCurrentIndex(
            st.ImageFrameFS >= 0 && st.ImageFrameFS < CoboxFSFrame->count() ? st.ImageFrameFS : 0);
        CoboxFSResolution->clear();
        if (auto* snap = dynamic_cast<TScanSnapScanner*>(FScanner.get())) {
            QStringList items;
            snap->FillResolutionList(items);
            CoboxFSResolution->addItems(items);
        }
        CoboxFSResolution->setCurrentIndex(0);
        // The first entry is preselected and replaced only by a match. With 150, 200 and 300
        // supported, a stored 300 gives entry 2; a stored 400 gives -1 and the selection stays at
        // entry 0.
        const int entry = int(FScanner->SupportedResolutions().indexOf(st.ResolutionFS));
        if (entry >= 0 && entry < CoboxFSResolution->count())
            CoboxFSResolution->setCurrentIndex(entry);
        pixelList = CoboxFSPixeltype;
    } else {
        // 4.
        PanelScannerTwainWia->setVisible(true);
        PanelScannerScanSnap->setVisible(false);
        CBContinueScan->setVisible(false);
        CoboxResolutionX->clear();
        for (const int dpi : FScanner->SupportedResolutions())
            CoboxResolutionX->addItem(QString::number(dpi));
        // A stored resolution is shown even if the scanner does not list it, as the box is
        // editable. A value of 0 or less means none and leaves the text empty.
        CoboxResolutionX->setCurrentText(st.XRes > 0 ? QString::number(st.XRes) : QString());
        CBShowUserInterface->setChecked(profile.ShowUI);
        CBShowScannerProgress->setChecked(profile.ShowProgress);
        CBFeederEnabled->setEnabled(caps.feederEnabled);
        CBAutoFeed->setEnabled(caps.autoFeedEnabled);
        CBDuplex->setEnabled(caps.duplexEnabled);
        CBFeederEnabled->setChecked(st.FeederEnabled);
        CBAutoFeed->setChecked(st.AutoFeed);
        CBDuplex->setChecked(st.Duplex);
        // Goes by caption and not by position. A format without a matching caption leaves the box
        // without a selection.
        selectText(CoboxFrame, GetPageFormatCaption(st.ImageFrameMM));
        CBXferMemory->setChecked(st.TransferMode == sctmMemory);
    }
    // 5.
    pixelList->setEnabled(caps.pixelTypeEnabled);
    // Emptied also when the colour mode cannot be set. The list then has no current entry,
    // scannerValues sets no pixelType, and the mode remembered at loading goes along as
    // keptPixelType.
    pixelList->clear();
    if (caps.pixelTypeEnabled) {
        for (const int pixelType : FScanner->SupportedPixelTypes())
            pixelList->addItem(FScanner->GetPixelTypeString(pixelType));
        pixelList->setCurrentIndex(pixelList->count() > 0 ? 0 : -1);
        // Same pattern as for the resolution: entry 0 is the default, and the stored mode replaces
        // it only if the scanner supports it. The items are added in the order of
        // SupportedPixelTypes, so a position found there is also the list position.
        const int entry = int(FScanner->SupportedPixelTypes().indexOf(st.PixelTypeInt));
        if (entry >= 0)
            pixelList->setCurrentIndex(entry);
    }
    // 6.
    CBShowScannerProgress->setEnabled(caps.progressEnabled);
    // The tick is removed as well, because scannerValues reads the box without asking whether it
    // is enabled.
    if (!caps.progressEnabled)
        CBShowScannerProgress->setChecked(false);
    // 7.
    const TScannerSettings& own = FScanner->CurrSettings();
    // The flags of the device that was just created are stored in the profile, so the next
    // ScanCapabilityStates call and the saved profile describe this scanner and not the one
    // before. Only the abilities are copied; the user's choices in the profile stay as they are.
    TScannerSettings& flags = profile.ScanSettings;
    flags.CanScanWithoutUI = own.CanScanWithoutUI;
    flags.SetResolution = own.SetResolution;
    flags.CanSetPixelType = own.CanSetPixelType;
    flags.CanSetAutoFeed = own.CanSetAutoFeed;
    flags.CanSetFeederEnabled = own.CanSetFeederEnabled;
    flags.CanSetDuplex = own.CanSetDuplex;
    // 8.
    FrameOptStackScan->CBStackScan->setEnabled(type == sctScanSnap || CBFeederEnabled->isEnabled());
    // Called directly, because enabling or disabling a check box emits no toggled signal that
    // could inform the frame.
    FrameOptStackScan->StackPropertyChange(FrameOptStackScan->CBStackScan);
    return true;
}

void TFormOptScanProfile::CoboxSourceChange()
{
    if (m_loading)
        return;
    // This first run still works out the control states from the flags of the previous scanner,
    // but it leaves the new scanner's flags in the profile. Its result is not needed, since the
    // run below activates the same source again and reports success or failure.
    InitScanner();
    // Both panels are hidden, so that a failure leaves neither of them open. A successful run
    // shows the one that fits the scanner.
    PanelScannerTwainWia->setVisible(false);
    PanelScannerScanSnap->setVisible(false);
    // The second activation enables the controls from the new scanner's own flags.
    if (!InitScanner()) {
        const QString source = CoboxSource->currentText();
        MessageDlgText(this,
            SafeFormat(
                LoadResString(rsScannerNotActivated), { QLatin1Char('\'') + source + QLatin1Char('\'') }),
            TMsgDlgType::mtError, { TMsgDlgBtn::mbOK });
        // Stays in force to the end of this block and so covers fillSources too. Without it,
        // clearing and refilling the list would start this handler again for entries that the user
        // did not choose.
        const QSignalBlocker blocker(CoboxSource);
        CoboxSource->setCurrentIndex(-1);
        fillSources();
    }
    // Runs after success and failure alike, because the states of other controls, the OK button
    // among them, depend on whether a source is chosen and on its type.
    PropertyChange();
    CoboxPixelTypeChange();
    // The menu image may follow the kind of scanner. The proposal is taken only if it differs from
    // the present entry and the list is long enough, as the images may not have been loaded.
    const int entry = ScanMenuImageEntryAfterSourceChange(CoboxMenuImage->currentIndex(), scanSnap());
    if (entry != CoboxMenuImage->currentIndex() && entry < CoboxMenuImage->count())
        CoboxMenuImage->setCurrentIndex(entry);
}

void TFormOptScanProfile::PropertyChange()
{
    if (m_loading)
        return;
    // Null when no document type is chosen or its name is not known. The ownsPdf flag is read only
    // behind the null test.
    const TScanDocType* type
        = CoboxApplName->currentIndex() >= 0 ? m_docTypes.Find(CoboxApplName->currentText()) : nullptr;
    const TScanPropertyStates s = ScanPropertyStates(
        { EditName->text(), type != nullptr, type && type->ownsPdf, CoboxSource->currentIndex() >= 0,
            scanSnap(), CBCorrectSkew->isChecked(), FrameOptStackScan->SettingsComplete() });
    CoboxImageFormat->setVisible(s.imageFormatVisible);
    LabelImageFormat->setVisible(s.imageFormatVisible);
    CBProtectPDF->setEnabled(s.protectPdfEnabled);
    // Disabling alone would keep the tick, and values() reads the box whatever its state. A
    // setting that is not available would then be saved.
    if (!s.protectPdfEnabled)
        CBProtectPDF->setChecked(false);
    CBCorrectSkewFast->setEnabled(s.correctSkewFastEnabled);
    // The button is touched only when its state really changes, since this method runs at every
    // keystroke in the name field.
    if (BtnOk->isEnabled() != s.okEnabled) {
        BtnOk->setEnabled(s.okEnabled);
        BtnOk->update();
    }
}

void TFormOptScanProfile::CoboxPixelTypeChange()
{
    if (m_loading)
        return;
    const int entry = CoboxPixelType->currentIndex();
    // Three conditions protect the index access: an active scanner, a selection, and a position
    // inside the supported list. The list position is translated into the mode's value first,
    // because the rule is asked about the value and the scanner type.
    const bool allowed = FScanner && entry >= 0 && entry < FScanner->SupportedPixelTypeCount()
        && ScanConvertToBWAllowed(FScanner->SupportedPixelTypes()[entry], FScanner->ScannerType());
    // Only the enabled state changes here. The tick stays, so choosing a suitable mode again
    // brings the earlier choice back into use.
    CBConvertToBW->setEnabled(allowed);
}

// ---------------------------------------------------------------- the shortcut field

bool TFormOptScanProfile::eventFilter(QObject* watched, QEvent* event)
{
    // Composed text is typed text, which the field does not take.
    if (watched == CoboxShortCut->lineEdit() && event->type() == QEvent::InputMethod)
        return true;
    if (watched == CoboxShortCut->lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // key() carries no modifiers, so Shift+Tab and Ctrl+Return count as navigation too. These
        // keys are passed on, which lets the user leave the field and confirm or cancel the dialog
        // from it.
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return QDialog::eventFilter(watched, event);
        default:
            // The error is shown here because Qt does not support exceptions that pass through its
            // event handling.
            try {
                CoboxShortCutKeyDown(key);
            } catch (const std::exception& error) {
                ShowErrorMessage(QString::fromUtf8(error.what()));
            }
            // The event ends here whether or not the key was accepted, so no key reaches the edit
            // field or the dialog as ordinary input.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Turns one key press into the field's text. The key is normalised first and then sorted into
// three cases: clear the field, ignore the key, or test it against the main window's commands.
// True means that the text was changed; an ignored or taken key returns false and keeps the former
// shortcut.
bool TFormOptScanProfile::CoboxShortCutKeyDown(QKeyEvent* event)
{
    const QKeyCombination key = ScanShortCutKeyOf(event->keyCombination(), event->nativeScanCode());
    switch (ScanShortCutKeyAction(key)) {
    case TShortCutKeyAction::Clear:
        CoboxShortCut->setCurrentText(QString());
        return true;
    case TShortCutKeyAction::Ignore:
        return false;
    case TShortCutKeyAction::Test:
        break;
    }
    const QString text = ScanShortCutText(key);
    // The owners come from pMainFormActionList, which has to be filled before the dialog is shown.
    // With an empty list there is no command that could claim the key.
    if (const std::optional<QString> owner = ScanShortCutOwner(key, pMainFormActionList)) {
        MessageDlgTitled(this, UpperFirstChar(LoadResString(rsScanProfNotPossible)),
            SafeFormat(LoadResString(rsScanProfShortCutTaken), { text, *owner }), TMsgDlgType::mtWarning,
            { TMsgDlgBtn::mbOK });
        return false;
    }
    CoboxShortCut->setCurrentText(text);
    return true;
}

// ---------------------------------------------------------------- users, help, pages

void TFormOptScanProfile::EditUsersPropertiesButtonClick()
{
    // The dialog is a shared one, which stays allocated between calls and is released by this
    // form's destructor.
    TFormSecureUserRights& dialog = SharedFormSecureUserRights();
    const QString captionLong
        = LoadResString(rsScanProfWord) + QStringLiteral(" \"") + EditName->text() + QLatin1Char('"');
    // Anything other than OK leaves the user list as it is. The current text is passed in as the
    // starting value.
    if (dialog.ShowForm(UpperFirstChar(LoadResString(rsProfileValid)), captionLong, EditUsers->text(), this)
        != mrOk)
        return;
    PropertyChange();
    // The new text emits textChanged if it differs from the old one, which starts the change
    // handler again with the final value.
    EditUsers->setText(dialog.GetSecureSetting());
}

TScanProfilePage TFormOptScanProfile::CurrentPage() const
{
    // Must list the pages in the order in which buildControls adds the tabs.
    static constexpr TScanProfilePage kPages[]
        = { TScanProfilePage::General, TScanProfilePage::Scanner, TScanProfilePage::Validity,
              TScanProfilePage::StackScan, TScanProfilePage::DefaultFields, TScanProfilePage::Macros };
    const int index = PageControl->currentIndex();
    // No current tab gives index -1, and that, like an index beyond the table, is answered with
    // the general page.
    return index >= 0 && index < int(std::size(kPages)) ? kPages[index] : TScanProfilePage::General;
}

void TFormOptScanProfile::BtnHelpClick()
{
    ShowHelpContext(ScanProfileHelpContext(CurrentPage()));
}

// ---------------------------------------------------------------- OK

TScanScannerValues TFormOptScanProfile::scannerValues() const
{
    TScanScannerValues sc;
    // Empty when no scanner is active, so the receiver can tell that case from every real type.
    sc.type = scannerType();
    sc.showUI = CBShowUserInterface->isChecked();
    sc.showProgress = CBShowScannerProgress->isChecked();
    sc.resolutionText = CoboxResolutionX->currentText();
    const bool snap = scanSnap();
    // Both panels keep their controls at all times and only one is visible. Values that exist
    // twice, such as colour mode and duplex, have to be read from the panel of the active type, or
    // a leftover from the hidden one would be saved.
    const QComboBox* pixelList = snap ? CoboxFSPixeltype : CoboxPixelType;
    const int pixelEntry = pixelList->currentIndex();
    // Without a scanner or a valid selection pixelType keeps the default it was constructed with.
    if (FScanner && pixelEntry >= 0 && pixelEntry < FScanner->SupportedPixelTypeCount())
        sc.pixelType = FScanner->SupportedPixelTypes()[pixelEntry];
    // The mode the profile held at loading, or -1 if it had none of its own. FormShow notes it
    // before InitScanner replaces CanSetPixelType, so it remains known even if the new scanner
    // cannot set a mode.
    sc.keptPixelType = m_keptPixelType;
    sc.feederEnabled = CBFeederEnabled->isChecked();
    sc.autoFeed = CBAutoFeed->isChecked();
    sc.duplex = snap ? CBFSDuplex->isChecked() : CBDuplex->isChecked();
    sc.xferMemory = CBXferMemory->isChecked();
    sc.frameCaption = CoboxFrame->currentText();
    const int resolutionEntry = CoboxFSResolution->currentIndex();
    // The list position is turned back into a resolution: entry 2 of 150, 200 and 300 is 300. The
    // bounds test keeps an empty or foreign position from reaching the list.
    if (FScanner && resolutionEntry >= 0 && resolutionEntry < FScanner->SupportedResolutionCount())
        sc.resolutionFS = FScanner->SupportedResolutions()[resolutionEntry];
    sc.imageFrameFS = CoboxFSFrame->currentIndex();
    sc.autoRotate = CBAutoRotate->isChecked();
    sc.continueScan = CBContinueScan->isChecked();
    return sc;
}

TScanProfileValues TFormOptScanProfile::values() const
{
    // Collects the controls outside the scanner page, except for convertToBW, which comes from
    // there. The hint is the plain field text and may be empty; BtnOkClick puts the automatic one
    // in its place.
    TScanProfileValues v;
    v.hint = EditHint->text();
    // Without a chosen entry the stored image stays.
    v.menuImageEntry = CoboxMenuImage->currentIndex() >= 0
        ? CoboxMenuImage->currentIndex()
        : (FScanProfile ? FScanProfile->MenuImageIndex + 1 : 0);
    v.shortCut = CoboxShortCut->currentText();
    v.protectPdf = CBProtectPDF->isChecked();
    v.executeOcr = CBExecuteOCR->isChecked();
    v.showDlg = CBShowDialog->isChecked();
    v.convertToBW = CBConvertToBW->isChecked();
    v.skew = { CBCorrectSkew->isChecked(), CBCorrectSkewFast->isChecked() };
    v.usersText = EditUsers->text();
    v.computerText = CoboxComputer->currentText();
    v.archiveText = CoboxArchive->currentText();
    v.macroBeforeAppend = CoboxMacroBeforeAppend->currentText();
    v.macroAfterAppend = EditMacroAfterAppend->text();
    v.macroBeforePost = CoboxMacroBeforePost->currentText();
    v.macroAfterPost = EditMacroAfterPost->text();
    v.docType = CoboxApplName->currentText();
    // A position in m_imageFormats, the list that filled the box. The same list has to be passed
    // along when the value is applied.
    v.imageFormatIndex = CoboxImageFormat->currentIndex();
    return v;
}

QString TFormOptScanProfile::AutomaticHint() const
{
    // A scratch object receives the stack settings, so that composing the text does not change the
    // loaded profile.
    TCustomImportSetting stack;
    FrameOptStackScan->UpdateProfile(stack);
    TScanHintInput in;
    in.source = CoboxSource->currentText();
    in.scanSnap = scanSnap();
    // With splitting switched off the mode is reported as none, whatever mode the frame still has
    // selected.
    in.stackMode = FrameOptStackScan->Controls().SplittingOn() ? stack.StackScan.Mode : stscNone;
    in.pageCount = stack.StackScan.PageCount;
    // Paper, colour mode, resolution and duplex are taken from the panel that belongs to the
    // active scanner, in the same way as in scannerValues.
    in.paperText = in.scanSnap ? CoboxFSFrame->currentText() : CoboxFrame->currentText();
    in.pixelTypeText = in.scanSnap ? CoboxFSPixeltype->currentText() : CoboxPixelType->currentText();
    in.resolutionText = in.scanSnap ? CoboxFSResolution->currentText() : CoboxResolutionX->currentText();
    in.showUI = CBShowUserInterface->isChecked();
    in.duplex = in.scanSnap ? CBFSDuplex->isChecked() : CBDuplex->isChecked();
    in.autoRotate = CBAutoRotate->isChecked();
    in.protectPdf = CBProtectPDF->isEnabled() && CBProtectPDF->isChecked();
    in.protectPdfCaption = CBProtectPDF->text();
    in.ocr = CBExecuteOCR->isChecked();
    in.docType = CoboxApplName->currentText();
    return ScanAutomaticHint(in);
}

void TFormOptScanProfile::BtnOkClick()
{
    // Null if the loading failed before the profile was created. There is then nothing to save to,
    // and the dialog stays open.
    if (!FScanProfile)
        return;
    TScanProfile& profile = *FScanProfile;
    // 1.
    const QString name = EditName->text().trimmed();
    // Written back, so that the field shows the name that will be used: "  Post  " becomes "Post".
    EditName->setText(name);
    // A profile without a name would become a nameless section.
    if (name.isEmpty()) {
        // The name field may be on a page that is not in front, so its page is brought forward
        // before the focus is set.
        PageControl->setCurrentWidget(TabShGeneral);
        EditName->setFocus();
        return;
    }
    // 2.
    if (ScanOcrResolutionTooLow(scannerType(), CBExecuteOCR->isChecked(), CoboxResolutionX->currentText())) {
        // Only a question: Yes continues with the saving, any other answer returns to the dialog
        // with the profile still unchanged.
        const QString text = LoadResString(rsScanProfOcrResolution) + QLatin1Char('\n')
            + LoadResString(rsScanProfContinueQuestion);
        if (MessageDlgShowAgain(this, QLatin1String(kScanProfOcrInfoName),
                StripAccelerators(CBExecuteOCR->text()), text, QString(), TMsgDlgType::mtInformation,
                { TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo }, mrYes, 0, true)
            != mrYes)
            return;
    }
    // 3.
    if (!SameTextLocale(name, profile.ProfileName())
        && TScanProfile::ExistsInINI(profile.IniFileName(), name)) {
        // Asked only if the name differs from the loaded profile's and a profile of that name
        // exists. Saving under the loaded name replaces the profile's own entry and needs no
        // question; renaming "A" to an existing "B" does.
        const QString question = SafeFormat(LoadResString(rsProfileExists), { name }) + QLatin1Char(' ')
            + LoadResString(rsScanProfOverwrite);
        // No is the default button, so pressing Enter by habit does not overwrite the other
        // profile.
        if (MessageDlgText(this, question, TMsgDlgType::mtConfirmation,
                { TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo }, 0, TMsgDlgBtn::mbNo)
            != mrYes)
            return;
    }
    // 4. to 12.
    const QString hint = EditHint->text().isEmpty() ? AutomaticHint() : EditHint->text();
    const TScanDocType* type
        = CoboxApplName->currentIndex() >= 0 ? m_docTypes.Find(CoboxApplName->currentText()) : nullptr;
    // The first change to the loaded profile. The questions are all behind it, so each earlier
    // return leaves the profile as it was loaded.
    ApplyScanProfileValues(
        CoboxSource->currentText(), scannerValues(), values(), m_imageFormats, type, profile);
    FrameOptStackScan->UpdateProfile(profile);
    // 13.
    if (m_archive)
        FrameOptDefaultFields->GetFieldsFromGrid(profile.DefaultFields());
    // Written after the grid, so the document type chosen on the general page is the last value
    // set for this field. It is stored without an archive too.
    profile.SetDefaultFieldValue(QStringLiteral("applname"), CoboxApplName->currentText());
    profile.SetAutoCaptureRecs(FrameOptDefaultFields->AutoCaptureRecognizers());
    profile.SetAzureApiUrl(FrameOptDefaultFields->AzureApiUrl);
    profile.SetAzureApiKey(FrameOptDefaultFields->AzureApiKey);
    profile.SetAutoCaptShowResults(FrameOptDefaultFields->AzureShowResults);
    // 14.
    profile.Hint = hint;
    // 15.
    profile.UpdateIni(name, FEnableAllTwainOptions);
    // Comes last, so an error while the profile is written skips it and the dialog stays open with
    // the entries.
    accept();
}

bool ShowOptScanProfileForm(QWidget* popupParent, const QString& caption, const QString& profileName)
{
    // The document types are read from the database once for this dialog and do not change while
    // it is open.
    TFormOptScanProfile form(popupParent, applDocTypes(), OpenProfileArchive());
    // The shortcut owners and the name must be set before exec: the first showing loads the
    // profile that EditName names, and the shortcut check reads the owner list.
    form.pMainFormActionList = mainWindowShortCuts();
    form.setWindowTitle(caption);
    form.EditName->setText(profileName);
    return form.exec() == QDialog::Accepted;
}

} // namespace zv
