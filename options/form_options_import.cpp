// The import pages of the options dialog: general import, import profiles, e-mail and fax.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidgetItem>
#include <QUrl>
#include <QVBoxLayout>

#include "archive/archive_db.h"
#include "capture/import/import_profiles.h"
#include "database/application/appl_database.h"
#include "database/dmodul.h"
#include "database/field_attrs.h"
#include "database/module_hooks.h"
#include "foundation/colour_text.h"
#include "foundation/common_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/automation.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/folder_dialog.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui_seams.h"
#include "options/form_opt_imp_dir.h"
#include "options/form_options.h"
#include "options/form_options_widgets.h"
#include "options/import_pages_rules.h"
#include "options/options_pages.h"

namespace zv {

namespace {

// Builds and runs the import pages: the sound file, the list of import profiles with its drop
// test, the way from the e-mail page to its profile, and the fax settings. The table
// tvImpDirSettings mirrors the profiles from importProfiles(), with the name in the cell as the
// key to the profile. While ImportListsEmpty() is false, the profile and fax pages are read-only.
// Profile changes set FMustRestartImportThreads in the model. The four profile actions go through
// executeAction, where an event script can take the place of the built-in handler.
ZV_RESTEXT(rsOptSoundDlgTitle, "Sounddatei öffnen");
ZV_RESTEXT(rsOptSoundDlgFilter, "Wavesound (*.wav)|*.wav");
ZV_RESTEXT(rsOptImpDirsNew, "Neues Importverzeichnis definieren");
ZV_RESTEXT(rsOptImpDirsEdit, "Markierten Eintrag bearbeiten");
ZV_RESTEXT(rsOptImpDirsDel, "Markierten Eintrag entfernen");
ZV_RESTEXT(rsOptImpDirsCaption, "Bezeichnung");
ZV_RESTEXT(rsOptImpDirsDuplicate, "Markierte Importdefinition duplizieren (Kopie erstellen)");
ZV_RESTEXT(rsOptDnDPanel, "Drag and Drop Testfeld");
ZV_RESTEXT(rsOptDnDHint, "Zeigt, welche Einstellung für die abgelegte Datei verwendet wird.");
ZV_RESTEXT(rsOptEMailImportSettings, "Import-&Einstellungen...");
ZV_RESTEXT(rsOptImpDirInfoHint, "Siehe auch Option \"%0:s\" in den %1:s auf Seite %2:s");
ZV_RESTEXT(rsOptSaveFirst, "Die Änderungen müssen zuvor gespeichert werden.");
ZV_RESTEXT(rsOptSaveFirstHow, "Klicken Sie dazu im Fenster \"%0:s\" bitte auf \"%1:s\"");
ZV_RESTEXT(rsOptDeleteQuestion, "\"%s\" löschen?");
ZV_RESTEXT(rsOptDropTestResult, "Datei \"%s\"\nwürde mit den Einstellungen von\n\"%s\" importiert.");
ZV_RESTEXT(rsOptArchiveAccessFailed, "Fehler beim Zugriff auf Dokumentenarchiv.");
ZV_RESTEXT(rsOptSelectWhat, "%s wählen");
ZV_RESTEXT(rsOptFaxInbox, "Faxeingangsverzeichnis");
ZV_RESTEXT(rsOptFaxNeedApplName, "Wählen Sie bitte einen Dokumentypen für eingehende Faxe.");
ZV_RESTEXT(rsOptFaxNeedUser, "Wählen Sie bitte einen zuständigen Mitarbeiter (Benutzer) für eingehende Faxe.");
ZV_RESTEXT(rsOptNotFound, "%s wurde nicht gefunden.");

// The drop target of the profile page: reports the files dropped on it.
class TDropTestPanel : public QLabel {
public:
    // Takes the text to show and the function that receives a dropped file; the function is kept
    // for the life of the panel.
    TDropTestPanel(const QString& text, QWidget* parent, std::function<void(const QStringList&)> dropped)
        : QLabel(text, parent), m_dropped(std::move(dropped))
    {
        setAcceptDrops(true);
        setAlignment(Qt::AlignCenter);
        setFrameShape(QFrame::StyledPanel);
        setMinimumHeight(48);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Qt delivers a drop only after the drag was accepted on entering, so drags without URLs,
        // such as plain text, are refused here.
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        // The first dropped item counts; one that is no local file is handed on empty.
        const QList<QUrl> urls = event->mimeData()->urls();
        // Accepted before the file is looked at, so the drop counts as taken even if no profile
        // fits it.
        event->acceptProposedAction();
        if (urls.isEmpty())
            return;
        const QStringList files{urls.first().isLocalFile() ? urls.first().toLocalFile() : QString()};
        // The callback is wrapped and called at once, because an exception must not pass through
        // Qt's event handling.
        CaughtSlot([this, files] { m_dropped(files); })();
    }

private:
    // Receives a list with exactly one entry, which is empty if the dropped item is not a local
    // file.
    std::function<void(const QStringList&)> m_dropped;
};

int pageIndex(const char* name)
{
    return FindPageIndex(QLatin1String(name));
}

void insertIntoPage(QWidget* page, QWidget* widget)
{
    // The cast is unchecked, so the page must have a QVBoxLayout. With five items the widget goes
    // in at index 4, before the last one; for an empty layout max() turns the index -1 into 0.
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    // Before the stretch that closes the page.
    layout->insertWidget(std::max(0, layout->count() - 1), widget);
}

}  // namespace

// ---------------------------------------------------------------- widgets

void TFormOptions::buildImportPages()
{

    // General import page: the sound file's buttons.
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("EditImpSoundFile"))) {
        // An action added this way is a child of the edit, which lets
        // EditImpSoundFilePropertiesChange find the play button by its object name.
        QAction* choose = edit->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
        choose->setObjectName(QStringLiteral("EditImpSoundFileButton0"));
        QAction* play = edit->addAction(style()->standardIcon(QStyle::SP_MediaPlay), QLineEdit::TrailingPosition);
        play->setObjectName(QStringLiteral("EditImpSoundFileButton1"));
        connect(choose, &QAction::triggered, this, CaughtSlot([this] { EditImpSoundFilePropertiesButtonClick(0); }));
        connect(play, &QAction::triggered, this, CaughtSlot([this] { EditImpSoundFilePropertiesButtonClick(1); }));
    }
    // A preset that stays the same for the life of the dialog; the click handler copies it and
    // adds folder and file name.
    OpenDlgSoundFile.owner = this;
    OpenDlgSoundFile.title = LoadResString(rsOptSoundDlgTitle);
    OpenDlgSoundFile.filter = LoadResString(rsOptSoundDlgFilter);
    OpenDlgSoundFile.defaultSuffix = QStringLiteral("wav");
    OpenDlgSoundFile.fileMustExist = true;

    // Profile page.
    QWidget* profilesPage = Pages[pageIndex("TabSh8aDirectories")];
    // The table and the actions have to exist before the signals are connected, since
    // ActImpDirsSelectedUpdate uses both without testing for null.
    tvImpDirSettings = new QTableWidget(0, 1, profilesPage);
    tvImpDirSettings->setObjectName(QStringLiteral("tvImpDirSettings"));
    tvImpDirSettings->setHorizontalHeaderLabels({LoadResString(rsOptImpDirsCaption)});
    tvImpDirSettings->horizontalHeader()->setStretchLastSection(true);
    tvImpDirSettings->verticalHeader()->hide();
    // Names are changed in the profile window only. Editing a cell would break the link to the
    // profile, which is looked up by the cell's text.
    tvImpDirSettings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvImpDirSettings->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvImpDirSettings->setSelectionMode(QAbstractItemView::SingleSelection);
    insertIntoPage(profilesPage, tvImpDirSettings);

    // New and edit share one method; the flag tells it whether to start without a profile or with
    // the current row.
    ActImpDirsNew = newDialogAction(
        "ActImpDirsNew", {}, LoadResString(rsOptImpDirsNew), [this] { ActImpDirsEditExecute(true); });
    ActImpDirsEdit = newDialogAction(
        "ActImpDirsEdit", {}, LoadResString(rsOptImpDirsEdit), [this] { ActImpDirsEditExecute(false); });
    ActImpDirsDel = newDialogAction(
        "ActImpDirsDel", {}, LoadResString(rsOptImpDirsDel), [this] { ActImpDirsDelExecute(); });
    ActImpDirsDuplicate = newDialogAction("ActImpDirsDuplicate", {}, LoadResString(rsOptImpDirsDuplicate),
        [this] { ActImpDirsDuplicateExecute(); });
    ActImpDirsNew->setText(QStringLiteral("&Neu..."));
    ActImpDirsEdit->setText(QStringLiteral("&Bearbeiten..."));
    ActImpDirsDel->setText(QStringLiteral("&Löschen"));
    ActImpDirsDuplicate->setText(QStringLiteral("&Duplizieren"));
    // The object names given here are the ones ActImpDirsSelectedUpdate uses to set the button
    // states in the model.
    QWidget* buttons = ActionButtonRow(profilesPage, {{"BtnImpDirsNew", ActImpDirsNew},
                                                      {"BtnImpDirsEdit", ActImpDirsEdit},
                                                      {"BtnImpDirsDel", ActImpDirsDel},
                                                      {"BtnImpDirsDuplicate", ActImpDirsDuplicate}});
    insertIntoPage(profilesPage, buttons);
    // The current cell and the selection can change independently of each other, so both signals
    // refresh the actions.
    connect(tvImpDirSettings, &QTableWidget::itemSelectionChanged, this, CaughtSlot([this] { ActImpDirsSelectedUpdate(); }));
    connect(tvImpDirSettings, &QTableWidget::currentCellChanged, this, CaughtSlot([this] { ActImpDirsSelectedUpdate(); }));
    EditOnEnterAndDoubleClick(tvImpDirSettings, ActImpDirsEdit);

    auto* dropPanel = new QWidget(profilesPage);
    dropPanel->setObjectName(QStringLiteral("PanelImpSettingDnDTest"));
    auto* dropLayout = new QVBoxLayout(dropPanel);
    dropLayout->setContentsMargins(0, 0, 0, 0);
    DnDImpSettingTest = new TDropTestPanel(LoadResString(rsOptDnDPanel), dropPanel,
                                           [this](const QStringList& files) { DnDImpSettingTestSetDataTarget(files); });
    DnDImpSettingTest->setObjectName(QStringLiteral("DnDImpSettingTest"));
    dropPanel->setToolTip(LoadResString(rsOptDnDHint));
    DnDImpSettingTest->setToolTip(LoadResString(rsOptDnDHint));
    dropLayout->addWidget(DnDImpSettingTest);
    insertIntoPage(profilesPage, dropPanel);
    PageOnShow[pageIndex("TabSh8aDirectories")] = [this] { TabSh8aDirectoriesShow(); };

    // E-mail page.
    QWidget* emailPage = Pages[pageIndex("TabSh8cEMail")];
    BtnEMailImportSettings = new QPushButton(LoadResString(rsOptEMailImportSettings), emailPage);
    BtnEMailImportSettings->setObjectName(QStringLiteral("BtnEMailImportSettings"));
    connect(BtnEMailImportSettings, &QPushButton::clicked, this, CaughtSlot([this] { BtnEMailImportSettingsClick(); }));
    insertIntoPage(emailPage, BtnEMailImportSettings);

    // Fax page.
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("EditFaxImpFileMask"))) {
        QAction* button = edit->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
        button->setObjectName(QStringLiteral("EditFaxImpFileMaskButton"));
        connect(button, &QAction::triggered, this, CaughtSlot([this] { EditFaxImpFileMaskPropertiesButtonClick(); }));
    }
    PageOnShow[pageIndex("TabSh8eFax")] = [this] { TabSh8eFaxShow(); };
    // Sets the first state: with an empty table, edit, delete and duplicate start disabled.
    ActImpDirsSelectedUpdate();
}

// Profiles handed in with the context win over those that already exist in the program. The result
// can be null, which the callers test for.
TImportProfiles* TFormOptions::importProfiles() const
{
    return m_context.importProfiles ? m_context.importProfiles : ExistingImportProfiles();
}

// Creates an action owned by the dialog whose trigger goes through executeAction. The object name
// also lets an event script tell the actions apart.
QAction* TFormOptions::newDialogAction(
    const char* name, const QString& text, const QString& hint, const std::function<void()>& execute)
{
    auto* action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    // The lambda holds its own copy of the function, since the parameter no longer exists when the
    // action is triggered.
    connect(action, &QAction::triggered, this,
        CaughtSlot([this, action, execute] { executeAction(action, execute); }));
    return action;
}

// Asks the event script first; the built-in handler runs only if the script has not cancelled the
// action.
void TFormOptions::executeAction(QAction* action, const std::function<void()>& execute)
{
    if (!ActionListOptExecute(action))
        execute();
}

// Returns true if the script has dealt with the action. With event scripting turned off no script
// is called and the answer is false, so the built-in handler runs.
bool TFormOptions::ActionListOptExecute(QAction* action)
{
    // Falls back to default settings, whereas config() would throw without a loaded configuration
    // and so block the action.
    const TConfiguration& config = ConfigurationOrDefaults();
    if (!config.AllowEventScripting)
        return false;
    const TEventScriptResult result = CallEventScript(
        QStringLiteral("OnExecuteAction"),
        {QVariant::fromValue<QObject*>(this), QVariant::fromValue<QObject*>(action)});
    return result.CancelAct;
}

// ---------------------------------------------------------------- general import page

void TFormOptions::EditImpSoundFilePropertiesChange()
{
    auto* edit = findChild<QLineEdit*>(QStringLiteral("EditImpSoundFile"));
    if (!edit)
        return;
    // Reads the model and not the edit, so ControlsToModel has to run before this method when the
    // text was set from code.
    const QString file = m_model.Text(QStringLiteral("EditImpSoundFile"));
    const bool exists = !file.isEmpty() && QFileInfo(file).isFile();
    if (auto* play = edit->findChild<QAction*>(QStringLiteral("EditImpSoundFileButton1")))
        play->setEnabled(exists);
}

// Serves both buttons in the edit: 1 plays the file if it exists, another value opens the file
// dialog. A chosen file is entered as a modified text.
void TFormOptions::EditImpSoundFilePropertiesButtonClick(int button)
{
    auto* edit = findChild<QLineEdit*>(QStringLiteral("EditImpSoundFile"));
    if (!edit)
        return;
    const QString text = edit->text();
    const bool exists = !text.isEmpty() && QFileInfo(text).isFile();
    if (button == 1) {
        if (exists)
            PlaySoundFile(text);
        return;
    }
    TOpenFileDialogRequest request = OpenDlgSoundFile;
    if (exists) {
        const QFileInfo info(text);
        request.fileName = info.fileName();
        request.initialDir = WithTrailingSlash(info.absolutePath());
    } else {
        request.fileName.clear();
        // Keeps the text up to the last slash: "C:/sounds/x.wav" has it at index 9, so the first
        // ten characters, "C:/sounds/", remain. Without a slash, lastIndexOf gives -1, the folder
        // is empty and the dialog starts in the user's documents.
        const QString folder = text.left(text.lastIndexOf(QLatin1Char('/')) + 1);
        request.initialDir = WithTrailingSlash(!folder.isEmpty() && QFileInfo(folder).isDir()
                                                   ? folder
                                                   : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    }
    const QString chosen = ExecuteOpenFileDialog(request);
    if (chosen.isEmpty())
        return;
    edit->setText(chosen);
    // setText has reset the modified flag, so it is set again to make the choice count as a change
    // by the user.
    edit->setModified(true);
    // Brings the new text into the model, from which the next call decides whether the play button
    // is enabled.
    ControlsToModel();
    EditImpSoundFilePropertiesChange();
}

// ---------------------------------------------------------------- profile page

void TFormOptions::FillImportProfileList(const QString& focusName)
{
    // Starts from an empty table, so old rows, colours and the current cell do not carry over.
    // Without profiles the table stays empty.
    tvImpDirSettings->setRowCount(0);
    TImportProfiles* profiles = importProfiles();
    if (!profiles)
        return;
    tvImpDirSettings->setRowCount(profiles->Count());
    for (int row = 0; row < profiles->Count(); ++row) {
        const TImportProfile& profile = profiles->Items(row);
        auto* item = new QTableWidgetItem(profile.Name());
        // The content style of the name column: the disabled style for profiles that never import.
        try {
            if (profile.Mode() == imNone) {
                if (const TDModul* module = DModul()) {
                    const TGridStyle& style = module->GridStatusDisabled;
                    const QPalette palette = tvImpDirSettings->palette();
                    // clDefault means that the style sets no colour of its own; the cell then
                    // keeps the one of the table.
                    if (style.Color != clDefault)
                        item->setBackground(ColorToQColor(style.Color, palette));
                    if (style.TextColor != clDefault)
                        item->setForeground(ColorToQColor(style.TextColor, palette));
                }
                // Set even without a data module, so the mark does not depend on whether colours
                // were available.
                item->setData(Qt::UserRole, true);  // shown as disabled
            }
        } catch (const std::exception&) {
            // The row keeps the ordinary style.
        }
        // Placed outside the try block so that a row whose style failed still gets its cell; other
        // methods read item(row, 0) without testing it.
        tvImpDirSettings->setItem(row, 0, item);
    }
    // Makes the named profile the current row. An unknown name leaves the current cell as it is.
    if (!focusName.isEmpty()) {
        for (int row = 0; row < tvImpDirSettings->rowCount(); ++row) {
            if (tvImpDirSettings->item(row, 0)->text() == focusName) {
                tvImpDirSettings->setCurrentCell(row, 0);
                break;
            }
        }
    }
    ActImpDirsSelectedUpdate();
}

// Called when the page is shown: fills the list if it is empty and locks the page while the
// importer holds documents.
void TFormOptions::TabSh8aDirectoriesShow()
{
    // A filled list is kept, so coming back to the page does not lose the current row.
    if (tvImpDirSettings->rowCount() == 0)
        FillImportProfileList();
    const bool enabled = ImportListsEmpty();
    Pages[pageIndex("TabSh8aDirectories")]->setEnabled(enabled);
    // The read-only label and the other three controls exclude each other. The state goes to the
    // model and the widget, so that a later refresh from the model does not undo it.
    for (const auto& [name, shown] : {std::pair{"LabelImpDirSettingsReadonly", !enabled}, std::pair{"Btn8aGlobalOpt", enabled},
                                      std::pair{"Groupheader8aGlobalOpt", enabled},
                                      std::pair{"LabelImpDirSettings", enabled}}) {
        m_model.SetVisible(QLatin1String(name), shown);
        if (auto* widget = findChild<QWidget*>(QLatin1String(name)))
            widget->setVisible(shown);
    }
}

// Derives the state of edit, duplicate and delete from the current row. It has to run after a
// change of rows that may leave the current one different or gone.
void TFormOptions::ActImpDirsSelectedUpdate()
{
    const int row = tvImpDirSettings->currentRow();
    // The item is tested as well because a row can be current before its cell has been filled.
    const bool focused = row >= 0 && tvImpDirSettings->item(row, 0);
    ActImpDirsEdit->setEnabled(focused);
    ActImpDirsDuplicate->setEnabled(focused);
    const QString name = focused ? tvImpDirSettings->item(row, 0)->text() : QString();
    // The standard profile and the e-mail profile can be edited and duplicated but not deleted.
    ActImpDirsDel->setEnabled(focused && !SameTextLocale(name, QLatin1String(kStandardProfileName)) && !SameTextLocale(name, QLatin1String(kEMailProfileName)));
    // The buttons follow their actions also when the dialog refreshes its controls' states.
    for (const auto& [button, action] : {std::pair{"BtnImpDirsEdit", ActImpDirsEdit}, std::pair{"BtnImpDirsDel", ActImpDirsDel},
                                         std::pair{"BtnImpDirsDuplicate", ActImpDirsDuplicate}})
        m_model.SetEnabled(QLatin1String(button), action->isEnabled());
}

// Opens the profile window for a new profile or for the current row. Editing needs a current row,
// a new profile does not. After a confirmed change the list is filled again and the row in
// question becomes current.
void TFormOptions::ActImpDirsEditExecute(bool isNew)
{
    TImportProfiles* profiles = importProfiles();
    const int focused = tvImpDirSettings->currentRow();
    if (!profiles || (!isNew && focused < 0))
        return;
    QString checkBoxCaption;
    if (auto* box = findChild<QCheckBox*>(QStringLiteral("CBDefaultForExistingFile")))
        checkBoxCaption = StripAccelerators(box->text());
    // The hint names the option, this window and the document page by the captions the user sees.
    // A missing tree node leaves the page name empty.
    const QTreeWidgetItem* documentNode = PageNode(pageIndex("TabSh4Document"));
    const QString hint = SafeFormat(LoadResString(rsOptImpDirInfoHint),
                                    {checkBoxCaption, windowTitle(), documentNode ? documentNode->text(0) : QString()});
    // Kept from before the window opens, because refilling the table loses the current row.
    const int remembered = isNew ? -1 : focused;
    const QString name = isNew ? QString() : tvImpDirSettings->item(focused, 0)->text();
    // An empty name stands for a new profile. If the window is not confirmed, neither the list nor
    // the restart flag changes.
    if (!ShowOptImpDirForm(this, *profiles, name, hint))
        return;
    FillImportProfileList();
    m_model.FMustRestartImportThreads = true;
    // A new profile is expected at the end: if the list grew from four rows to five, row 4 becomes
    // current. An edited one is found by its old row, since its name may have changed.
    const int row = isNew ? tvImpDirSettings->rowCount() - 1 : remembered;
    if (row >= 0 && row < tvImpDirSettings->rowCount())
        tvImpDirSettings->setCurrentCell(row, 0);
}

// Returns true if the caller has to stop because profile changes are not yet saved; the user has
// then been told which button to press. Without profiles there is nothing unsaved and the answer
// is false.
bool TFormOptions::refuseWithUnsavedProfiles()
{
    TImportProfiles* profiles = importProfiles();
    if (!profiles || !profiles->Modified())
        return false;
    const QString text = LoadResString(rsOptSaveFirst) + QLatin1Char('\n') +
                         SafeFormat(LoadResString(rsOptSaveFirstHow),
                                    {StripAccelerators(windowTitle()), StripAccelerators(BtnApply->text())});
    MessageDlgText(this, text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return true;
}

// Copies the current profile after a confirmation and makes the copy the current row.
void TFormOptions::ActImpDirsDuplicateExecute()
{
    TImportProfiles* profiles = importProfiles();
    const int focused = tvImpDirSettings->currentRow();
    // The order matters: the message about unsaved changes appears only if there is a row to
    // duplicate.
    if (!profiles || focused < 0 || refuseWithUnsavedProfiles())
        return;
    const QString name = tvImpDirSettings->item(focused, 0)->text();
    if (ConfirmCopy(name) != mrYes)
        return;
    // The name is copied at once, because the list is refilled below and needs it to find the new
    // row.
    const QString copy = profiles->Duplicate(name).Name();
    FillImportProfileList(copy);
    m_model.FMustRestartImportThreads = true;
}

// Deletes the current profile after a question. The name is read before the row is removed, as it
// is the key for the profile.
void TFormOptions::ActImpDirsDelExecute()
{
    TImportProfiles* profiles = importProfiles();
    const int focused = tvImpDirSettings->currentRow();
    if (!profiles || focused < 0)
        return;
    const QString name = tvImpDirSettings->item(focused, 0)->text();
    if (MessageDlgText(this, SafeFormat(LoadResString(rsOptDeleteQuestion), {name}), TMsgDlgType::mtConfirmation,
                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbYes) != mrYes)
        return;
    profiles->Delete(name);
    // Removing the single row is enough, as the other profiles have not changed; the actions are
    // then updated for the row that is current now.
    tvImpDirSettings->removeRow(focused);
    m_model.FMustRestartImportThreads = true;
    ActImpDirsSelectedUpdate();
}

// Shows which profile would be used for a dropped file; nothing is imported. No usable file, a
// link without target and no matching profile all end in a beep.
void TFormOptions::DnDImpSettingTestSetDataTarget(const QStringList& fileNames)
{
    // Stands before the try block, so unsaved changes lead to a message and not to the beep.
    if (refuseWithUnsavedProfiles())
        return;
    try {
        TImportProfiles* profiles = importProfiles();
        // The exceptions here serve as jumps to the common handler below, which does not show
        // their texts.
        if (!profiles || fileNames.isEmpty() || fileNames.first().isEmpty())
            throw std::runtime_error("no local file");
        // The profile is looked up for the target of a link, and the result message names that
        // target too.
        const QString file = DroppedFileTarget(fileNames.first());
        if (file.isEmpty())
            throw std::runtime_error("link without target");
        const TImportProfile* profile = profiles->FindItemForFile(file);
        if (!profile)
            throw std::runtime_error("no profile");
        MessageDlgText(this, SafeFormat(LoadResString(rsOptDropTestResult), {file, profile->Name()}),
                       TMsgDlgType::mtCustom, {TMsgDlgBtn::mbOK});
    } catch (const std::exception&) {
        Beep();
    }
}

// ---------------------------------------------------------------- e-mail page

void TFormOptions::BtnEMailImportSettingsClick()
{
    // While the importer holds documents the profiles stay as they are.
    if (!ImportListsEmpty())
        return;
    // The profile page may not have been shown yet, in which case its list is still empty and has
    // to be filled for the search.
    if (tvImpDirSettings->rowCount() == 0)
        FillImportProfileList();
    for (int row = 0; row < tvImpDirSettings->rowCount(); ++row) {
        if (tvImpDirSettings->item(row, 0)->text() != QLatin1String(kEMailProfileName))
            continue;
        // The page and the row come first, because ActImpDirsEditExecute works on the current row.
        // It is called directly, so no event script runs for this action.
        SelectPage(pageIndex("TabSh8aDirectories"));
        tvImpDirSettings->setCurrentCell(row, 0);
        ActImpDirsEditExecute(false);
        return;
    }
}

// ---------------------------------------------------------------- fax page

void TFormOptions::TabSh8eFaxShow()
{
    // 1.
    const bool enabled = ImportListsEmpty();
    // Locks the page while the importer holds documents; the lists below are filled all the same,
    // so the page shows its values.
    Pages[pageIndex("TabSh8eFax")]->setEnabled(enabled);
    for (const auto& [name, shown] : {std::pair{"LabelFaxOptReadonly", !enabled}, std::pair{"BtnFaxGlobalOpt", enabled},
                                      std::pair{"GroupheaderFaxGlobalOpt", enabled}}) {
        m_model.SetVisible(QLatin1String(name), shown);
        if (auto* widget = findChild<QWidget*>(QLatin1String(name)))
            widget->setVisible(shown);
    }
    // 2. The combos keep the value they show.
    const auto fill = [this](const char* name, const QStringList& items) {
        auto* combo = findChild<QComboBox*>(QLatin1String(name));
        if (!combo)
            return;
        // Clearing and filling would otherwise report changes that the user has not made.
        const QSignalBlocker block(combo);
        // Read before clear(), which would lose it.
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(items);
        combo->setCurrentText(text);
    };
    if (m_context.applDB)
        fill("CoBoxFaxImpUserOrComputer", m_context.applDB->UserNameList());
    // The lists for status and project come from the archive's field definitions, so they need an
    // open archive; the user list above needs only the application database.
    if (m_context.archive && m_context.archive->GetConnected()) {
        try {
            if (TFieldAttrs* fields = m_context.archive->FieldAttrs()) {
                if (const TFieldAttr* state = fields->GetDBFieldByName(QStringLiteral("state"));
                    state && !state->PickItems.IsEmpty()) {
                    // Reached only when the field has entries. Without them the combo is not
                    // touched and keeps what it has.
                    QStringList items;
                    for (int i = 0; i < state->PickItems.Count(); ++i)
                        items << state->PickItems.Strings(i);
                    fill("CoBoxFaxImpStatus", items);
                }
                if (const TFieldAttr* project = fields->ProjectField(); project && !project->PickItems.IsEmpty()) {
                    QStringList items;
                    for (int i = 0; i < project->PickItems.Count(); ++i)
                        items << project->PickItems.Strings(i);
                    fill("CoBoxFaxImpProject", items);
                }
            }
        } catch (const std::exception&) {
            ShowErrorMessage(LoadResString(rsOptArchiveAccessFailed));
        }
    }
    // 3.
    CoBoxFaxImportChange();
    // Comes last because CoBoxFaxImportChange writes most of its states to the model, and this
    // brings them to the widgets.
    applyControlStates();
}

// Enables the fax controls according to the import mode. FaxControlsEnabling decides in four
// groups: the panel with its fields, the to-do box, the responsible user and the cancel box.
void TFormOptions::CoBoxFaxImportChange()
{
    const TFaxControlsEnabling enabling = FaxControlsEnabling(m_model.Int(QStringLiteral("CoBoxFaxImport")));
    for (const char* name : {"PanelFaxImp", "EditFaxImpFileMask", "LabelFaxImpFileMask", "CoBoxFaxImpApplName",
                             "LabelCoBoxFaxImpApplName", "CoBoxFaxImpStatus", "LabelCoBoxFaxImpStatus",
                             "CoBoxFaxImpProject", "LabelCoBoxFaxImpProject", "CBFaxExecuteOCR"})
        m_model.SetEnabled(QLatin1String(name), enabling.panel);
    m_model.SetEnabled(QStringLiteral("CBFaxImpCreateTodo"), enabling.createTodo);
    m_model.SetEnabled(QStringLiteral("CoBoxFaxImpUserOrComputer"), enabling.user);
    m_model.SetEnabled(QStringLiteral("LabelCoBoxFaxImpUserOrComputer"), enabling.user);
    m_model.SetEnabled(QStringLiteral("CBFaxAllowCancel"), enabling.allowCancel);
    // The button is an action inside the edit and is therefore switched directly, not through the
    // model.
    if (auto* button = findChild<QAction*>(QStringLiteral("EditFaxImpFileMaskButton")))
        button->setEnabled(enabling.panel);
}

void TFormOptions::EditFaxImpFileMaskPropertiesButtonClick()
{
    auto* edit = findChild<QLineEdit*>(QStringLiteral("EditFaxImpFileMask"));
    if (!edit)
        return;
    // Splits the text so that the dialog can start in the folder and the file mask survives the
    // change of folder.
    const TFaxFileMask parts = SplitFaxFileMask(edit->text());
    const QString folder =
        SelectFolder(SafeFormat(LoadResString(rsOptSelectWhat), {LoadResString(rsOptFaxInbox)}), parts.folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    edit->setText(WithTrailingSlash(folder) + parts.mask);
    edit->setModified(true);
    ControlsToModel();
}

// Returns true if the fax settings may be accepted. On false the fax page has been selected and,
// where possible, the control to correct has the focus. It reads the model, so the control values
// must have been moved there before.
bool TFormOptions::CheckFaxImportSettings()
{
    // A read-only fax page cannot have changed, and storing writes the fax settings only on a change.
    if (!ImportListsEmpty())
        return true;
    TFaxCheckInput input;
    input.mode = m_model.Int(QStringLiteral("CoBoxFaxImport"));
    // A combo without a selection has the index -1, so 0 already counts as a chosen document type.
    input.applNameSelected = m_model.Int(QStringLiteral("CoBoxFaxImpApplName")) >= 0;
    // The enabled state comes from CoBoxFaxImportChange, so the check can tell whether a user
    // applies in the chosen mode.
    input.userEnabled = m_model.Enabled(QStringLiteral("CoBoxFaxImpUserOrComputer"));
    input.userOrComputer = m_model.Text(QStringLiteral("CoBoxFaxImpUserOrComputer"));
    input.inboxFolder = SplitFaxFileMask(m_model.Text(QStringLiteral("EditFaxImpFileMask"))).folder;
    // The names the importer compares the responsible user or computer with.
    input.currentUserName = ProcessIdentity().WinUserName;
    input.computerName = ProcessIdentity().WinComputerName;
    // Returns false so that a case can show its message and leave with a single return statement.
    const auto correct = [this](const char* focus) {
        SelectPage(pageIndex("TabSh8eFax"));
        // The page has to be selected first, since a control on a hidden page cannot take the
        // focus. A disabled control is left out.
        if (auto* control = findChild<QWidget*>(QLatin1String(focus)); control && control->isEnabled())
            control->setFocus();
        return false;
    };
    switch (CheckFaxImportStep(input)) {
    case TFaxCheckStep::Accept:
        return true;
    case TFaxCheckStep::NeedApplName:
        MessageDlgText(this, LoadResString(rsOptFaxNeedApplName), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        return correct("CoBoxFaxImpApplName");
    case TFaxCheckStep::NeedUser:
        MessageDlgText(this, LoadResString(rsOptFaxNeedUser), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        return correct("CoBoxFaxImpUserOrComputer");
    // Leaves the switch for the question below, the one case that the user can override.
    case TFaxCheckStep::ConfirmMissingFolder:
        break;
    }
    const QString what = LoadResString(rsOptFaxInbox) + QStringLiteral(" \"") + input.inboxFolder + QLatin1Char('"');
    // Ignore accepts a folder that cannot be found at the moment; another answer leads back to the
    // edit.
    if (MessageDlgText(this, SafeFormat(LoadResString(rsOptNotFound), {what}), TMsgDlgType::mtWarning,
                       {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbIgnore}) == mrIgnore)
        return true;
    return correct("EditFaxImpFileMask");
}

}  // namespace zv
