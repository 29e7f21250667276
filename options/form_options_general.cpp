// The view, grid, optimisation and database pages of the options dialog.

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QTreeWidget>

#include "archive/archive_db.h"
#include "database/adaptable_database.h"
#include "foundation/exceptions.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/folder_dialog.h"
#include "foundation/ui_seams.h"
#include "options/form_options.h"
#include "options/form_options_widgets.h"
#include "options/general_pages_rules.h"
#include "options/options_main_window.h"
#include "options/options_pages.h"

namespace zv {

namespace {

// Keeps dependent controls of the view, grid, optimisation and database pages in step and carries
// out their buttons, such as storing grid layouts and choosing database files. Edited controls
// enter through generalControlEdited, button clicks through the connections made in
// buildGeneralPages. The handlers read values from m_model and write visible and enabled states
// back to it; applyControlStates then brings those states to the widgets. setGeneralCheck and
// setModifiedEditText write a value to widget and model together, so that the two do not drift
// apart.
ZV_RESTEXT(rsOptHintTitle, "Hinweis");
ZV_RESTEXT(rsOptGlobalGridHint,
           "Beachten Sie bei <a href=\"helpcontext:1957\">dieser Option</a> bitte, dass die Tabellenanpassungen der "
           "Anwender nicht gespeichert werden.");
ZV_RESTEXT(rsOptGlobalGridWhere, "Gewünschte Änderungen speichern Sie bitte hier in den Einstellungen.");
ZV_RESTEXT(rsOptStoredTitle, "Gespeichert");
ZV_RESTEXT(rsOptNothingStored, "Es wurden keine Tabelleneinstellungen gespeichert.");
ZV_RESTEXT(rsOptChoosePattern, "%s wählen");
ZV_RESTEXT(rsOptCommonFilesName, "Gemeinsame Dateien");
ZV_RESTEXT(rsOptQuotedNotFound, "\"%s\" wurde nicht gefunden.");
ZV_RESTEXT(rsOptContinueAnyway, "Möchten Sie trotzdem fortfahren?");
ZV_RESTEXT(rsOptFolderNotFound, "Das Verzeichnis \"%s\" wurde nicht gefunden.");
ZV_RESTEXT(rsOptChangePattern, "%s ändern");
ZV_RESTEXT(rsOptDatabases, "Datenbanken");
ZV_RESTEXT(rsOptNotFound, "%s wurde nicht gefunden.");
ZV_RESTEXT(rsOptTerminalServerRights, "Zum Ändern dieser Einstellungen benötigen Sie Administrator-Rechte.");
ZV_RESTEXT(rsOptTerminalServerLogin, "Möchten Sie sich als Administrator anmelden?");

constexpr int kHelpGridLayout = 1957;
constexpr int kHelpCommonFiles = 263;

// These names serve both to find the widget and to address its entry in the model, so they must
// match the object names exactly.
const QString kStoreGridButton = QStringLiteral("BtnStoreGridInLayout");
const QString kDefaultDBsButton = QStringLiteral("BtnSetDefaultDBs");
const QString kComFilesEdit = QStringLiteral("EditComFiles");
const QString kTerminalServerBox = QStringLiteral("CBTerminalServerMode");

// The three default databases: their edits and labels, in the order of the proposal.
constexpr const char* kDatabaseNames[] = {"ApplDatabase", "DocDatabase", "ContactDatabase"};

// The files a layout is stored for: those of the database while it is open.
TLayoutDatabase layoutDatabaseOf(const TAdaptableDatabase* database)
{
    // A missing or closed database gives an empty TLayoutDatabase, so the caller can pass on both
    // databases without testing them first.
    if (!database || !database->GetConnected())
        return {};
    return {database->DBFileName(), database->LayoutFileName()};
}

}  // namespace

void TFormOptions::buildGeneralPages()
{
    // Connects a button by its object name and skips one that the dialog does not have.
    const auto onClick = [this](const QString& button, void (TFormOptions::*handler)()) {
        if (auto* widget = findChild<QPushButton*>(button))
            connect(widget, &QPushButton::clicked, this, CaughtSlot([this, handler] { (this->*handler)(); }));
    };
    onClick(kStoreGridButton, &TFormOptions::BtnStoreGridInLayoutClick);
    onClick(QStringLiteral("BtnComFiles"), &TFormOptions::EditComFilesPropertiesButtonClick);
    onClick(kDefaultDBsButton, &TFormOptions::BtnSetDefaultDBsClick);
    onClick(QStringLiteral("BtnApplDatabase"), &TFormOptions::EditApplDatabasePropertiesButtonClick);
    onClick(QStringLiteral("BtnDocDatabase"), &TFormOptions::EditDocDatabasePropertiesButtonClick);
    onClick(QStringLiteral("BtnContactDatabase"), &TFormOptions::EditContactDatabasePropertiesButtonClick);
    // Shown only once the common files folder was edited.
    m_model.SetVisible(kDefaultDBsButton, false);
    // Tied to showing the page because the state depends on the configuration, which may have
    // changed since the dialog was built.
    PageOnShow[FindPageIndex(QStringLiteral("TabSh1bGrids"))] = [this] { TabSh1bGridsShow(); };
}

// Names the same seven controls that generalControlEdited branches on. A control added to one of
// the two methods has to be added to the other.
bool TFormOptions::isGeneralPageControl(const QString& name)
{
    for (const char* control : {"CBTreeAutoExpand", "CoboxStoreGridMode", "CBShowRecordCount", "CBOptimPrjPreselect",
                                "CBSearchAfterOpen", "CBTerminalServerMode", "EditComFiles"}) {
        if (name == QLatin1String(control))
            return true;
    }
    return false;
}

// Passes an edited control on to its handler by name; other names have no effect. The handlers
// read the model, so it must already hold the new value when this is called.
void TFormOptions::generalControlEdited(const QString& name)
{
    if (name == QLatin1String("CBTreeAutoExpand"))
        CBTreeAutoExpandClick();
    else if (name == QLatin1String("CoboxStoreGridMode"))
        CoboxStoreGridModeChange();
    else if (name == QLatin1String("CBShowRecordCount"))
        CBShowRecordCountClick();
    else if (name == QLatin1String("CBOptimPrjPreselect") || name == QLatin1String("CBSearchAfterOpen"))
        CBOptimPrjPreselectClick();
    else if (name == kTerminalServerBox)
        CBTerminalServerModeClick();
    else if (name == kComFilesEdit)
        EditComFilesPropertiesChange();
}

// Sets a check box from code, in the model and, if it exists, in the widget.
void TFormOptions::setGeneralCheck(const QString& name, bool checked)
{
    m_model.SetBool(name, checked);
    if (auto* box = findChild<QCheckBox*>(name)) {
        // With the signals blocked the change does not come back as a click by the user. That is
        // why the model is written directly above.
        const QSignalBlocker block(box);
        box->setChecked(checked);
    }
}

// Enters a text as if the user had typed it, so that it counts as a change in the widget and in
// the model.
void TFormOptions::setModifiedEditText(const QString& name, const QString& text)
{
    if (auto* edit = findChild<QLineEdit*>(name)) {
        edit->setText(text);
        // Has to follow setText, which resets the modified flag of a QLineEdit.
        edit->setModified(true);
    }
    m_model.SetText(name, text);
    m_model.SetModified(name, true);
}

// ---------------------------------------------------------------- view and grid pages

void TFormOptions::CBTreeAutoExpandClick()
{
    // Takes effect on the tree at once, without waiting for the settings to be stored.
    SetTreeAutoExpand(TreeViewOpt, m_model.Bool(QStringLiteral("CBTreeAutoExpand")));
}

void TFormOptions::TabSh1bGridsShow()
{
    // The state follows the LoadAllRecords value of the configuration, not a control of this
    // dialog.
    m_model.SetEnabled(QStringLiteral("CBGridColumnFiltering"), config().LoadAllRecords);
    applyControlStates();
}

void TFormOptions::CoboxStoreGridModeChange()
{
    // The combo's index is compared with the enum value, so the entries must stay in the order of
    // the enum.
    const bool global = m_model.Int(QStringLiteral("CoboxStoreGridMode")) == smgmGlobalLayout;
    m_model.SetVisible(kStoreGridButton, global);
    applyControlStates();
    // The hint's help topic exists in German only.
    if (global && TConfiguration::CurrUsingGermanResources())
        MessageDlgTitled(this, LoadResString(rsOptHintTitle),
                         LoadResString(rsOptGlobalGridHint) + QLatin1Char('\n') + LoadResString(rsOptGlobalGridWhere),
                         TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpGridLayout);
}

// Stores the grid layouts of the archive and the contact database and names the written files.
// After a success the button is disabled; after a failure it stays usable.
void TFormOptions::BtnStoreGridInLayoutClick()
{
    // A database that is not open goes in as an empty entry, so the other one can still be stored.
    const QStringList fileNames =
        StoreGlobalGridLayouts(layoutDatabaseOf(m_context.archive), layoutDatabaseOf(m_context.contactDB));
    // Nothing written (no main window, or it stored nothing): the user may try again.
    if (fileNames.isEmpty()) {
        MessageDlgText(this, LoadResString(rsOptNothingStored), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        return;
    }
    MessageDlgTitled(this, LoadResString(rsOptStoredTitle), GridLayoutsStoredText(fileNames),
                     TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpGridLayout);
    // Once per opening of the dialog.
    m_model.SetEnabled(kStoreGridButton, false);
    applyControlStates();
}

// ---------------------------------------------------------------- optimisation page

void TFormOptions::CBShowRecordCountClick()
{
    // The second box refines the first one, so it can be used only while the first is checked.
    m_model.SetEnabled(QStringLiteral("CBShowRecordCountAll"), m_model.Bool(QStringLiteral("CBShowRecordCount")));
}

// Without the preselection, showing all projects is the one choice left, so that box is checked
// and locked. Turning the preselection on again unlocks the box but leaves it checked; an earlier
// unchecked state is not brought back.
void TFormOptions::CBOptimPrjPreselectClick()
{
    const bool preselect = m_model.Bool(QStringLiteral("CBOptimPrjPreselect"));
    if (!preselect)
        setGeneralCheck(QStringLiteral("CBOptimAllowAllProjects"), true);
    m_model.SetEnabled(QStringLiteral("CBOptimAllowAllProjects"), preselect);
}

void TFormOptions::CBTerminalServerModeClick()
{
    // An administrator may change the box without a question. The flag covers the calls made while
    // this handler is still running.
    if (m_terminalServerClickDetached || AdminActive)
        return;
    // Neither the question nor putting the box back may run this handler again.
    const QScopedValueRollback<bool> detached(m_terminalServerClickDetached, true);
    const int answer = MessageDlgText(
        this, LoadResString(rsOptTerminalServerRights) + QLatin1Char('\n') + LoadResString(rsOptTerminalServerLogin),
        TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, kHelpTerminalServer,
        TMsgDlgBtn::mbYes);
    // Answering yes does not mean that the login succeeded, so AdminActive is read again below
    // instead of relying on the answer.
    if (answer == mrYes)
        OptionsExecuteAdminLogin();
    // Without administrator rights the box goes back to the configured value. If the configuration
    // says false and the user checked the box, it is unchecked again; a disabled box ends up
    // unchecked whatever the configuration says.
    if (!AdminActive)
        setGeneralCheck(kTerminalServerBox,
                        m_model.Enabled(kTerminalServerBox) && config().TerminalServerMode);
}

// ---------------------------------------------------------------- database page

void TFormOptions::EditComFilesPropertiesButtonClick()
{
    // Lets the user pick the common files folder and enters it as a modified text. The edit is
    // left alone if no existing folder comes back or the question about admin.ini is not answered
    // with yes.
    auto* edit = findChild<QLineEdit*>(kComFilesEdit);
    if (!edit)
        return;
    const QString commonFiles = LoadResString(rsOptCommonFilesName);
    QString folder = SelectFolder(SafeFormat(LoadResString(rsOptChoosePattern), {commonFiles}), edit->text());
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    folder = WithTrailingSlash(folder);
    // The slash was added above so that the file name can simply be appended. A folder without
    // admin.ini is allowed, but the preset answer is No.
    if (!QFileInfo::exists(folder + QStringLiteral("admin.ini"))) {
        const QString text = SafeFormat(LoadResString(rsOptQuotedNotFound), {QStringLiteral("admin.ini")}) +
                             QLatin1Char('\n') + LoadResString(rsOptContinueAnyway);
        if (MessageDlgTitled(this, commonFiles, text, TMsgDlgType::mtWarning,
                             {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, kHelpCommonFiles,
                             TMsgDlgBtn::mbNo) != mrYes)
            return;
    }
    setModifiedEditText(kComFilesEdit, folder);
    EditComFilesPropertiesChange();
}

// Reveals the button for the default databases once the folder counts as modified. A text set
// without the modified mark does not reveal it, and nothing here hides it again.
void TFormOptions::EditComFilesPropertiesChange()
{
    if (m_model.Modified(kComFilesEdit)) {
        m_model.SetVisible(kDefaultDBsButton, true);
        applyControlStates();
    }
}

// Proposes the three databases for the entered folder and takes them over after confirmation. The
// paths go into the edits only, marked as modified.
void TFormOptions::BtnSetDefaultDBsClick()
{
    const auto* comFiles = findChild<QLineEdit*>(kComFilesEdit);
    const QString folder = comFiles ? comFiles->text().trimmed() : QString();
    // An empty or unknown folder ends the handler with an exception before anything is proposed or
    // changed.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw EZeError(SafeFormat(LoadResString(rsOptFolderNotFound), {folder}));
    // Both arrays, the proposals and kDatabaseNames share one index, so their order and length
    // have to agree.
    TDefaultDatabases current;
    TDefaultDatabases captions;
    for (std::size_t i = 0; i < current.size(); ++i) {
        const QString name = QLatin1String(kDatabaseNames[i]);
        if (const auto* edit = findChild<QLineEdit*>(QStringLiteral("Edit") + name))
            current[i] = edit->text();
        const auto* label = findChild<QLabel*>(QStringLiteral("Label") + name);
        // The caption comes from the label beside the edit or, where there is none, from
        // OptionCaption. Accelerator marks are removed because the text appears in messages.
        captions[i] = StripAccelerators(label ? label->text() : OptionCaption(QStringLiteral("Edit") + name));
    }
    const TDefaultDatabases proposals = ProposeDefaultDatabases(folder, current);
    QStringList lines;
    for (std::size_t i = 0; i < proposals.size(); ++i)
        lines << captions[i] + QStringLiteral(": ") + proposals[i];
    if (MessageDlgTitled(this, SafeFormat(LoadResString(rsOptChangePattern), {LoadResString(rsOptDatabases)}),
                         lines.join(QLatin1Char('\n')), TMsgDlgType::mtConfirmation,
                         {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbYes) != mrYes)
        return;
    for (std::size_t i = 0; i < proposals.size(); ++i) {
        // An edit that already names the proposed database is skipped, so it is not marked as
        // modified and CBOpenLastDB is not touched on its account.
        if (NamesProposedDatabase(current[i], proposals[i]))
            continue;
        setModifiedEditText(QStringLiteral("Edit") + QLatin1String(kDatabaseNames[i]), proposals[i]);
        setGeneralCheck(QStringLiteral("CBOpenLastDB"), false);
        // A missing file is only reported: the path has been entered by now and stays, and the
        // loop goes on with the next database.
        if (!QFileInfo(proposals[i]).isFile())
            MessageDlgText(this, SafeFormat(LoadResString(rsOptNotFound), {captions[i]}), TMsgDlgType::mtCustom,
                           {TMsgDlgBtn::mbOK});
    }
}

void TFormOptions::EditApplDatabasePropertiesButtonClick()
{
    // The three database buttons differ only in the edit they fill and the dialog preset they
    // pass.
    chooseDefaultDatabase(QStringLiteral("EditApplDatabase"), OpenDialogApplDB);
}

void TFormOptions::EditDocDatabasePropertiesButtonClick()
{
    chooseDefaultDatabase(QStringLiteral("EditDocDatabase"), OpenDialogDocDB);
}

void TFormOptions::EditContactDatabasePropertiesButtonClick()
{
    chooseDefaultDatabase(QStringLiteral("EditContactDatabase"), OpenDialogContactDB);
}

// Opens the file dialog at the place the edit points to and enters the chosen file with its
// absolute path. An empty result leaves the edit unchanged.
void TFormOptions::chooseDefaultDatabase(const QString& editName, const TOpenFileDialogRequest& dialog)
{
    const auto* edit = findChild<QLineEdit*>(editName);
    if (!edit)
        return;
    const QString text = edit->text().trimmed();
    // Works on a copy, so the start folder and file name of this call do not stay behind in the
    // shared preset.
    TOpenFileDialogRequest request = dialog;
    // For "D:/data/docs.db" the dialog starts in "D:/data/". The name "docs.db" is filled in only
    // if that file exists; otherwise the name stays blank.
    const QFileInfo current(text);
    // An edit without a file name starts the dialog in the user's documents.
    request.initialDir = WithTrailingSlash(
        text.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : current.absolutePath());
    request.fileName = current.isFile() ? current.fileName() : QString();
    const QString chosen = ExecuteOpenFileDialog(request);
    if (chosen.isEmpty())
        return;
    setModifiedEditText(editName, QFileInfo(chosen).absoluteFilePath());
}

}  // namespace zv
