// The scanner pages of the options dialog: the overview links, the scan profile and page
// format lists, and the ScanSnap page. Profiles and formats are written to their files at once;
// OK and Cancel of the dialog leave them as they are.

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "options/form_opt_scan_profile.h"
#include "options/form_options.h"
#include "options/form_options_widgets.h"
#include "options/form_page_format.h"
#include "options/options_pages.h"
#include "scanning/scanners/custom_scanner.h"
#include "scanning/scanners/page_format.h"
#include "scanning/scanners/scan_profile.h"
#include "scanning/scanners/scansnap_sdk.h"

namespace zv {

namespace {

ZV_RESTEXT(rsOptGridName, "Bezeichnung");
ZV_RESTEXT(rsOptNew, "&Neu...");
ZV_RESTEXT(rsOptEdit, "&Bearbeiten...");
ZV_RESTEXT(rsOptDelete, "&Löschen");
ZV_RESTEXT(rsOptDuplicate, "&Duplizieren");
ZV_RESTEXT(rsOptEditSelected, "Markierten Eintrag bearbeiten");
ZV_RESTEXT(rsOptDeleteSelected, "Markierten Eintrag entfernen");
ZV_RESTEXT(rsOptScanProfileNew, "Neues Profil definieren");
ZV_RESTEXT(rsOptScanProfileDuplicate, "Markiertes Scanprofil duplizieren");
ZV_RESTEXT(rsOptScanProfile, "Scan-Profil");
ZV_RESTEXT(rsOptPageFormat, "Papierformat");
ZV_RESTEXT(rsOptEditWhat, "%s bearbeiten");
ZV_RESTEXT(rsOptAddWhat, "%s hinzufügen");
ZV_RESTEXT(rsOptCopyWhat, "%s kopieren");
ZV_RESTEXT(rsOptDeleteName, "\"%s\" löschen?");
ZV_RESTEXT(rsOptSavedAtOnce, "Diese Änderung wird sofort gespeichert.");
ZV_RESTEXT(rsOptProfilesSavedAtOnce, "Hinweis: die Änderungen der Profile werden sofort gespeichert.");
ZV_RESTEXT(rsOptChangesSavedAtOnce, "Hinweis: die Änderungen werden sofort gespeichert.");
ZV_RESTEXT(rsOptLastUsedProfile, "zuletzt verwendetes Profil");
ZV_RESTEXT(rsOptScanSnapSetup, "&ScanSnap-Anbindung einrichten");
ZV_RESTEXT(rsOptScanSnapExplained,
           "Mit einem ScanSnap-Scanner werden Dokumente auf Tastendruck mit dem gewählten Scanprofil "
           "eingelesen und archiviert.");
ZV_RESTEXT(rsOptDone, "Fertig");
// The overview's links (the target is the page's component name).
ZV_RESTEXT(rsOptLinkScanProfiles, "Scanprofile für TWAIN- und WIA-Scanner");
ZV_RESTEXT(rsOptLinkOcr, "OCR-Software für die Volltextsuche");
ZV_RESTEXT(rsOptLinkPageFormats, "Papierformate");
ZV_RESTEXT(rsOptLinkNoTwain, "Andere Scanner");
ZV_RESTEXT(rsOptLinkScanSnap, "ScanSnap-Scanner");

// The result is used directly as a subscript into Pages and PageOnShow, so the name has to be that
// of an existing page. LinkLabelScannerLinkClick, whose name comes from a link, calls
// FindPageIndex itself and checks for a negative result.
int pageIndex(const char* name)
{
    return FindPageIndex(QLatin1String(name));
}

// Puts the widget below those already on the page, so the order of calls is the order on screen.
// The page must have a QVBoxLayout that ends in a stretch; the cast does not check it. With two
// widgets and the stretch, count() is 3 and the new one goes in at 2, pushing the stretch to 3.
void addToPage(QWidget* page, QWidget* widget)
{
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    // Before the stretch that closes the page.
    layout->insertWidget(std::max(0, layout->count() - 1), widget);
}

QString scanIniFileName()
{
    return CurrentCommonFilesPath() + QLatin1String(kScanIniName);
}

// For a format named A4 this gives the line "A4" löschen? and below it, in brackets, the note that
// the change is saved at once.
QString deleteQuestion(const QString& name)
{
    return SafeFormat(LoadResString(rsOptDeleteName), {name}) + QLatin1Char('\n') + QLatin1Char('(') +
           LoadResString(rsOptSavedAtOnce) + QLatin1Char(')');
}

}  // namespace

// ---------------------------------------------------------------- widgets

void TFormOptions::buildScannerPages()
{
    // A grid of one column with its buttons and the note that changes are saved at once.
    const auto newGridPage = [this](const char* page, const char* name, const ResText& note,
                                    std::initializer_list<std::pair<const char*, QAction*>> actions,
                                    QAction* edit) {
        QWidget* parent = Pages[pageIndex(page)];
        // Starts with no rows. The page's show handler takes a row count of 0 as the sign that the
        // list has still to be loaded.
        auto* grid = new QTableWidget(0, 1, parent);
        grid->setObjectName(QLatin1String(name));
        grid->setHorizontalHeaderLabels({LoadResString(rsOptGridName)});
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->verticalHeader()->hide();
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        EditOnEnterAndDoubleClick(grid, edit);
        addToPage(parent, grid);
        QWidget* buttons = ActionButtonRow(parent, actions);
        addToPage(parent, buttons);
        auto* label = new QLabel(LoadResString(note), parent);
        // mid(2) cuts off the leading tv: tvScanProfile gives LabelScanProfileNote. A grid name
        // passed in needs a two-letter prefix for this.
        label->setObjectName(QStringLiteral("Label") + QLatin1String(name).mid(2) + QStringLiteral("Note"));
        label->setWordWrap(true);
        addToPage(parent, label);
        return grid;
    };

    // Overview.
    QWidget* overview = Pages[pageIndex("TabSh7Scanner")];
    for (const auto& [name, target, text] :
         {std::tuple{"LinkLabelScannerSetupTwain", "TabSh7aScanprofile", rsOptLinkScanProfiles},
          std::tuple{"LinkLabelScannerSetupOCR", "TabSh6aOCR", rsOptLinkOcr},
          std::tuple{"LinkLabelPageFormates", "TabSh7bPageFormats", rsOptLinkPageFormats},
          std::tuple{"LinkLabelScannerSetupNoTwain", "TabSh7cNoTwain", rsOptLinkNoTwain},
          std::tuple{"LinkLabelScannerSetupScanSnap", "TabSh7dScanSnap", rsOptLinkScanSnap}}) {
        // The href carries the target page's name, which linkActivated later hands to
        // LinkLabelScannerLinkClick. The visible text is escaped because the label reads its
        // content as HTML, and both parts go through one arg call so that a percent sign with a
        // digit in the text is not taken for a place marker.
        auto* label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                     .arg(QLatin1String(target), LoadResString(text).toHtmlEscaped()),
                                 overview);
        label->setObjectName(QLatin1String(name));
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(label, &QLabel::linkActivated, this,
                CaughtSlot([this](const QString& link) { LinkLabelScannerLinkClick(link); }));
        addToPage(overview, label);
    }

    // Scan profiles.
    const QString editHint = LoadResString(rsOptEditSelected);
    const QString deleteHint = LoadResString(rsOptDeleteSelected);
    // The actions have to exist before newGridPage runs, since that call passes their pointers on
    // to the buttons and the event filter.
    ActScanProfileNew = newDialogAction("ActScanProfileNew", LoadResString(rsOptNew),
        LoadResString(rsOptScanProfileNew), [this] { ActScanProfileEditExecute(true); });
    ActScanProfileEdit = newDialogAction("ActScanProfileEdit", LoadResString(rsOptEdit), editHint,
        [this] { ActScanProfileEditExecute(false); });
    ActScanProfileDelete = newDialogAction("ActScanProfileDelete", LoadResString(rsOptDelete), deleteHint,
        [this] { ActScanProfileDeleteExecute(); });
    ActScanProfileDuplicate = newDialogAction("ActScanProfileDuplicate", LoadResString(rsOptDuplicate),
        LoadResString(rsOptScanProfileDuplicate), [this] { ActScanProfileDuplicateExecute(); });
    tvScanProfile = newGridPage("TabSh7aScanprofile", "tvScanProfile", rsOptProfilesSavedAtOnce,
                                {{"BtnScanProfileNew", ActScanProfileNew}, {"BtnScanProfileEdit", ActScanProfileEdit},
                                 {"BtnScanProfileDelete", ActScanProfileDelete},
                                 {"BtnScanProfileDuplicate", ActScanProfileDuplicate}},
                                ActScanProfileEdit);
    connect(tvScanProfile, &QTableWidget::currentCellChanged, this, CaughtSlot([this] { ActScanProfileSelectedUpdate(); }));
    // The list is filled when the page is shown, so building the dialog does not read the file.
    PageOnShow[pageIndex("TabSh7aScanprofile")] = [this] { TabSh7aScanprofileShow(); };

    // Page formats.
    const QString format = LoadResString(rsOptPageFormat);
    ActPaperNew = newDialogAction("ActPaperNew", LoadResString(rsOptNew),
        SafeFormat(LoadResString(rsOptAddWhat), { format }), [this] { ActPaperEditExecute(true); });
    ActPaperDuplicate = newDialogAction("ActPaperDuplicate", LoadResString(rsOptDuplicate),
        SafeFormat(LoadResString(rsOptCopyWhat), { format }), [this] { ActPaperDuplicateExecute(); });
    ActPaperEdit = newDialogAction(
        "ActPaperEdit", LoadResString(rsOptEdit), editHint, [this] { ActPaperEditExecute(false); });
    ActPaperDelete = newDialogAction(
        "ActPaperDelete", LoadResString(rsOptDelete), deleteHint, [this] { ActPaperDeleteExecute(); });
    tvPageFormat = newGridPage("TabSh7bPageFormats", "tvPageFormat", rsOptChangesSavedAtOnce,
                               {{"BtnPaperNew", ActPaperNew}, {"BtnPaperDuplicate", ActPaperDuplicate},
                                {"BtnPaperEdit", ActPaperEdit}, {"BtnPaperDelete", ActPaperDelete}},
                               ActPaperEdit);
    connect(tvPageFormat, &QTableWidget::currentCellChanged, this, CaughtSlot([this] { ActPaperSelectedUpdate(); }));
    PageOnShow[pageIndex("TabSh7bPageFormats")] = [this] { TabSh7bPageFormatsShow(); };

    // ScanSnap: the picture with the explanation beside it, the set-up button.
    QWidget* scanSnap = Pages[pageIndex("TabSh7dScanSnap")];
    auto* picture = new QWidget(scanSnap);
    auto* pictureRow = new QHBoxLayout(picture);
    pictureRow->setContentsMargins(0, 0, 0, 0);
    pictureRow->setSpacing(8);
    auto* image = new QLabel(picture);
    image->setObjectName(QStringLiteral("ImageScanSnap"));
    image->setPixmap(QIcon::fromTheme(QStringLiteral("scanner"), style()->standardIcon(QStyle::SP_ComputerIcon))
                         .pixmap(48, 48));
    auto* explanation = new QLabel(LoadResString(rsOptScanSnapExplained), picture);
    explanation->setObjectName(QStringLiteral("Label7dDocScanner"));
    explanation->setWordWrap(true);
    pictureRow->addWidget(image, 0, Qt::AlignTop);
    pictureRow->addWidget(explanation, 1);
    addToPage(scanSnap, picture);
    BtnDocScanSetup = new QPushButton(LoadResString(rsOptScanSnapSetup), scanSnap);
    BtnDocScanSetup->setObjectName(QStringLiteral("BtnDocScanSetup"));
    connect(BtnDocScanSetup, &QPushButton::clicked, this, CaughtSlot([this] { BtnDocScanSetupClick(); }));
    addToPage(scanSnap, BtnDocScanSetup);
    // The combo box is not made here but belongs to the page's listed controls, so it must already
    // exist for the connection to be made.
    if (auto* combo = findChild<QComboBox*>(QStringLiteral("CoboxScanSnapActiveProfile")))
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            // Index changes while the configuration is loaded or values are copied are not the
            // user's and must not set FScanSnapOptModified.
            if (!m_model.FCfgLoading && !m_copying)
                CoboxScanSnapActiveProfileChange();
        });
    PageOnShow[pageIndex("TabSh7dScanSnap")] = [this] { TabSh7dScanSnapShow(); };

    // Both grids are empty now, so these calls disable the actions that need a chosen entry. The
    // changed signal carries that to the buttons, which were created enabled.
    ActScanProfileSelectedUpdate();
    ActPaperSelectedUpdate();
}

// Gives the name in the current row, or an empty string when there is no current row or the cell
// has no item. The callers take the empty string as nothing chosen.
QString TFormOptions::focusedName(const QTableWidget* grid)
{
    const int row = grid->currentRow();
    const QTableWidgetItem* item = row >= 0 ? grid->item(row, 0) : nullptr;
    return item ? item->text() : QString();
}

// Rows outside the grid are ignored, so callers may pass rowCount() - 1 for an empty grid, which
// is -1, or a remembered row that no longer exists.
void TFormOptions::focusRow(QTableWidget* grid, int row)
{
    if (row >= 0 && row < grid->rowCount())
        grid->setCurrentCell(row, 0);
}

// ---------------------------------------------------------------- overview

void TFormOptions::LinkLabelScannerLinkClick(const QString& link)
{
    const int index = FindPageIndex(link);
    if (index >= 0)
        SelectPage(index);
}

// ---------------------------------------------------------------- scan profiles

void TFormOptions::TabSh7aScanprofileShow()
{
    // With rows present, a second visit keeps the list and its current row. If the file has no
    // sections, the count stays 0 and the next visit reads it again.
    if (tvScanProfile->rowCount() == 0) {
        // One section of the file is one profile, and the section name is the name shown in column
        // 0.
        LoadIniSectionsToGrid(tvScanProfile, 0, scanIniFileName());
        ActScanProfileSelectedUpdate();
    }
}

void TFormOptions::ActScanProfileSelectedUpdate()
{
    const bool focused = !focusedName(tvScanProfile).isEmpty();
    // The buttons follow their actions also when the dialog refreshes its controls' states.
    for (const auto& [button, action] : {std::pair{"BtnScanProfileEdit", ActScanProfileEdit},
                                         std::pair{"BtnScanProfileDuplicate", ActScanProfileDuplicate},
                                         std::pair{"BtnScanProfileDelete", ActScanProfileDelete}}) {
        action->setEnabled(focused);
        m_model.SetEnabled(QLatin1String(button), focused);
    }
}

void TFormOptions::ActScanProfileEditExecute(bool isNew)
{
    const QString name = isNew ? QString() : focusedName(tvScanProfile);
    if (!isNew && name.isEmpty())
        return;
    // Loading the grid again rebuilds its rows, so the current row is kept here to return to after
    // editing. For a new profile the last row is taken instead, where the newly written section is
    // expected.
    const int remembered = isNew ? -1 : tvScanProfile->currentRow();
    const QString caption =
        SafeFormat(LoadResString(isNew ? rsOptAddWhat : rsOptEditWhat), {LoadResString(rsOptScanProfile)});
    // On false the grid stays as it is. On true the list is read again, because the form may have
    // added a profile or changed its name.
    if (!ShowOptScanProfileForm(this, caption, name))
        return;
    LoadIniSectionsToGrid(tvScanProfile, 0, scanIniFileName());
    focusRow(tvScanProfile, isNew ? tvScanProfile->rowCount() - 1 : remembered);
    ActScanProfileSelectedUpdate();
}

void TFormOptions::ActScanProfileDuplicateExecute()
{
    const QString name = focusedName(tvScanProfile);
    if (name.isEmpty() || ConfirmCopy(name) != mrYes)
        return;
    {
        const TScanProfile profile(scanIniFileName(), name);
        profile.Duplicate();
    }
    LoadIniSectionsToGrid(tvScanProfile, 0, scanIniFileName());
    focusRow(tvScanProfile, tvScanProfile->rowCount() - 1);
    ActScanProfileSelectedUpdate();
}

void TFormOptions::ActScanProfileDeleteExecute()
{
    const QString name = focusedName(tvScanProfile);
    if (name.isEmpty() || !ConfirmDelete(this, deleteQuestion(name), TMsgDlgType::mtConfirmation, 0, true))
        return;
    // EraseSection changes the ini object and UpdateFile writes it out. Without the second call
    // the profile would be back the next time the list is loaded.
    TMemIniFile ini(scanIniFileName());
    ini.EraseSection(name);
    ini.UpdateFile();
    // Taking out the one row spares a reload. The current row moves to a neighbour or vanishes,
    // hence the update that follows.
    tvScanProfile->removeRow(tvScanProfile->currentRow());
    ActScanProfileSelectedUpdate();
}

// ---------------------------------------------------------------- page formats

void TFormOptions::FillPageFormatList()
{
    TPageFormats& formats = PageFormats();
    // The formats are read anew, so a change made before this call has to be in the file already,
    // or the grid will not show it.
    formats.LoadFromFile();
    // Going through 0 rows drops the old items and the current cell. Callers that want an entry
    // chosen after the refill use focusRow.
    tvPageFormat->setRowCount(0);
    tvPageFormat->setRowCount(formats.Count());
    for (int row = 0; row < formats.Count(); ++row)
        tvPageFormat->setItem(row, 0, new QTableWidgetItem(formats.GetItem(row)->Caption()));
    ActPaperSelectedUpdate();
}

void TFormOptions::TabSh7bPageFormatsShow()
{
    if (tvPageFormat->rowCount() == 0)
        FillPageFormatList();
}

void TFormOptions::ActPaperSelectedUpdate()
{
    const bool focused = !focusedName(tvPageFormat).isEmpty();
    for (const auto& [button, action] : {std::pair{"BtnPaperDuplicate", ActPaperDuplicate},
                                         std::pair{"BtnPaperEdit", ActPaperEdit},
                                         std::pair{"BtnPaperDelete", ActPaperDelete}}) {
        action->setEnabled(focused);
        m_model.SetEnabled(QLatin1String(button), focused);
    }
}

void TFormOptions::ActPaperEditExecute(bool isNew)
{
    const QString name = isNew ? QString() : focusedName(tvPageFormat);
    if (!isNew && name.isEmpty())
        return;
    const int remembered = isNew ? -1 : tvPageFormat->currentRow();
    const QString caption =
        SafeFormat(LoadResString(isNew ? rsOptAddWhat : rsOptEditWhat), {LoadResString(rsOptPageFormat)});
    if (!ShowPageFormatForm(this, caption, name, isNew))
        return;
    FillPageFormatList();
    focusRow(tvPageFormat, isNew ? tvPageFormat->rowCount() - 1 : remembered);
    ActPaperSelectedUpdate();
}

void TFormOptions::ActPaperDuplicateExecute()
{
    const QString name = focusedName(tvPageFormat);
    if (name.isEmpty() || ConfirmCopy(name) != mrYes)
        return;
    PageFormats().Duplicate(name);
    FillPageFormatList();
    focusRow(tvPageFormat, tvPageFormat->rowCount() - 1);
    ActPaperSelectedUpdate();
}

void TFormOptions::ActPaperDeleteExecute()
{
    const QString name = focusedName(tvPageFormat);
    if (name.isEmpty() || !ConfirmDelete(this, deleteQuestion(name), TMsgDlgType::mtConfirmation, 0, true))
        return;
    PageFormats().Delete(name);
    FillPageFormatList();
}

// ---------------------------------------------------------------- ScanSnap

void TFormOptions::TabSh7dScanSnapShow()
{
    // The order counts: filling the list sets the enabled states in the model, and
    // applyControlStates then brings them to the widgets.
    FillScanSnapProfileList();
    applyControlStates();
}

// Runs at each showing of the page, since profiles may have been added, renamed or deleted on the
// profile page in the meantime.
void TFormOptions::FillScanSnapProfileList()
{
    const QString combo = QStringLiteral("CoboxScanSnapActiveProfile");
    const bool enabled =
        ConfigurationOrDefaults().ScanSnapExists && QFileInfo::exists(TScanSnapSDK::ConfigurationFileName());
    m_model.SetEnabled(combo, enabled);
    m_model.SetEnabled(QStringLiteral("LabelScanSnapActiveProfile"), enabled);
    // When either condition fails, the items and the choice are left alone; only the combo box and
    // its label are marked disabled.
    if (!enabled)
        return;
    QStringList items{QLatin1Char('[') + LoadResString(rsOptLastUsedProfile) + QLatin1Char(']')};
    const TMemIniFile ini(scanIniFileName());
    // Only sections whose SourceName belongs to a ScanSnap are offered. The list can therefore be
    // shorter than tvScanProfile, and row numbers from there do not fit here.
    for (const QString& section : ini.ReadSections()) {
        if (TCustomScanner::ScannerTypeByName(ini.ReadString(section, QStringLiteral("SourceName"), QString())) ==
            sctScanSnap)
            items << section;
    }
    const TScanSnapSDK& scanSnap = ScanSnapSDK();
    // Entry 0 is the bracketed text, so profiles start at 1. With the ScanSnap profiles Brief and
    // Foto and DefaultProfile set to Foto the index is 2. A default that is not in the list gives
    // -1, which leaves the combo box without a choice.
    const int index = scanSnap.UseLastProfileAsDefault ? 0 : int(items.indexOf(scanSnap.DefaultProfile));
    m_model.SetItems(combo, items);
    m_model.SetInt(combo, index);
    if (auto* box = findChild<QComboBox*>(combo)) {
        // clear and addItems change the current index and would otherwise set FScanSnapOptModified
        // through the connection made in buildScannerPages, although the user has chosen nothing.
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(items);
        box->setCurrentIndex(index);
    }
}

void TFormOptions::CoboxScanSnapActiveProfileChange()
{
    // Only notes that there is a change; the chosen profile is neither read nor written here.
    m_model.FScanSnapOptModified = true;
}

void TFormOptions::BtnDocScanSetupClick()
{
    if (!TScanSnapSDK::Installed()) {
        MessageDlgTitled(this, LoadResString(rsScanSnapDriver),
                         ScanSnapNotInstalledText(),
                         TMsgDlgType::mtError, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpScanSnap);
        return;
    }
    // Set before the work begins, so it remains set also when AddDefaultScanSnapProfiles returns
    // false and the method ends early.
    m_model.FMustRestart = true;
    // This comes before the manager is ended and started, so the newly started manager comes up
    // with the entry already made.
    TScanSnapSDK::AddZEAsUserApp();
    TScanSnapSDK& scanSnap = ScanSnapSDK();
    scanSnap.ExitManager();
    // Leaves the ended manager some time before it is started again. The slot runs in the GUI
    // thread, so the dialog does not react for these 800 milliseconds.
    QThread::msleep(800);
    scanSnap.StartManager();
    if (!TScanProfile::AddDefaultScanSnapProfiles(false))
        return;
    // The profile grid is loaded here even if its page has not been shown yet; that page then
    // finds rows and does not load them again.
    LoadIniSectionsToGrid(tvScanProfile, 0, scanIniFileName());
    ActScanProfileSelectedUpdate();
    MessageDlgText(nullptr, LoadResString(rsOptDone), TMsgDlgType::mtCustom, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                   kHelpScanSnap);
}

}  // namespace zv
