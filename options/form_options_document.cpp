// The document, archiving, audit and retention pages of the options dialog: the document folder
// with its project sub-path, the file-name templates, the archive folder, and the two buttons
// that switch the open archive into a write-once mode at once.

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "archive/archive_db.h"
#include "foundation/exceptions.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/folder_dialog.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/web_helpers.h"
#include "foundation/ze_error.h"
#include "options/document_pages_rules.h"
#include "options/form_options.h"
#include "options/options_main_window.h"
#include "options/options_pages.h"

namespace zv {

namespace {

// Handles the controls of these pages whose values depend on each other, and the commands that act
// on the open archive at once. Edits arrive by control name in documentControlEdited, and the
// handlers read the new value from the model, change dependent values or enabled states there, and
// update widgets directly where needed. Such widget updates run with signals blocked, so a handler
// must start any follow-up step itself. documentPagesLoaded derives the same states after loading.
// The write-once commands bypass the model's saving: they call the archive, then run the page's
// show handler again to read the mode anew.
ZV_RESTEXT(rsOptChooseDocumentFolder, "Dokumentenverzeichnis wählen");
ZV_RESTEXT(rsOptProjectSubDirs, "&Unterverzeichnisse für Projekte erstellen");
ZV_RESTEXT(rsOptAutoFileNameKey, "Schlüsselnummer");
ZV_RESTEXT(rsOptAutoFileNameNumber, "Dokumentnummer");
ZV_RESTEXT(rsOptAutoFileNameNumberHint, "Dokumentdateinamen aus der Dokumentnummer erzeugen");
ZV_RESTEXT(rsOptAutoFileNameKeyNumber, "Nummer und Schlüssel");
ZV_RESTEXT(rsOptAutoFileNameName, "Dokumentname");
ZV_RESTEXT(rsOptAutoFileNameNameHint, "Dokumentdateinamen aus dem Dokumentnamen erzeugen");
ZV_RESTEXT(rsOptRdxWormButton, "RDX WORM. Hinweise und Aktivierung...");
ZV_RESTEXT(rsOptAuditActivate, "&GoBD-Modus aktivieren...");
ZV_RESTEXT(rsOptWormDone, "Fertig");
ZV_RESTEXT(rsOptTimeServerTest,
           "Vor dem Löschen von Dokumenten wird das aktuelle Datum von einem Zeitserver geholt. Klicken Sie bitte auf "
           "OK, um jetzt den Zugriff zu testen.");
ZV_RESTEXT(rsOptTimeServerConnection, "Stellen Sie bitte sicher, dass eine Internet-Verbindung besteht.");

constexpr int kHelpAutoFileName = 1991;
constexpr int kHelpTimeServer = 1996;

const QString kDocumentPath = QStringLiteral("EditDocumentPath");
const QString kRetentionBox = QStringLiteral("CBRetentionPeriod");
const QString kRdxButton = QStringLiteral("Btn4ArchiveOptEnableRetention");
const QString kAuditButton = QStringLiteral("Btn4aAuditActivate");
const QString kAuditState = QStringLiteral("Label4aAuditState");

// A null archive and one that is not connected count as the same case.
bool archiveConnected(const TArchiveDB* archive)
{
    return archive && archive->GetConnected();
}

TWormMode wormModeOf(const TArchiveDB* archive)
{
    // The archive is asked for its mode only while connected; otherwise the callers get
    // wormUnknown and need no null test of their own for choosing the page state.
    return archiveConnected(archive) ? archive->WormMode() : wormUnknown;
}

}  // namespace

// ---------------------------------------------------------------- widgets

void TFormOptions::buildDocumentPages()
{
    // The project box stands below the document folder; it has no setting of its own.
    CBDocpathCreateSubDirs = findChild<QCheckBox*>(QStringLiteral("CBDocpathCreateSubDirs"));
    // Uses clicked, which setChecked does not emit, so setting the box from the folder text cannot
    // start the handler that edits that same text.
    if (CBDocpathCreateSubDirs) {
        CBDocpathCreateSubDirs->setText(LoadResString(rsOptProjectSubDirs));
        connect(CBDocpathCreateSubDirs, &QCheckBox::clicked, this, CaughtSlot([this] { CBDocpathCreateSubDirsClick(); }));
    }

    // Puts an icon button inside an edit and names it after the edit, for example
    // "EditDocumentPathButton". An edit that does not exist is skipped.
    const auto addButton = [this](const QString& editName, QStyle::StandardPixmap icon, const std::function<void()>& click) {
        auto* edit = findChild<QLineEdit*>(editName);
        if (!edit)
            return;
        QAction* button = edit->addAction(style()->standardIcon(icon), QLineEdit::TrailingPosition);
        button->setObjectName(editName + QStringLiteral("Button"));
        connect(button, &QAction::triggered, this, CaughtSlot(click));
    };
    for (const char* name : {"EditDocumentPath", "EditDocumentPath_Archive"})
        addButton(QLatin1String(name), QStyle::SP_DirOpenIcon, [this] { EditDocumentPathPropertiesButtonClick(); });
    for (const char* name : {"EditArchFilePath", "EditArchFilePath_Archive"})
        addButton(QLatin1String(name), QStyle::SP_DirOpenIcon, [this] { EditArchFilePathPropertiesButtonClick(); });
    for (const char* name : {"EditFileNameSyntax", "EditFileNameSyntaxExport", "EditFileNameSyntax_Archive"}) {
        // The lambda takes its own copy of the name, since it runs long after the loop has ended;
        // the name tells the handler which edit asked for the menu.
        const QString editName = QLatin1String(name);
        addButton(editName, QStyle::SP_FileDialogDetailedView,
                  [this, editName] { EditFileNameSyntaxPropertiesButtonClick(editName); });
    }

    PopupAutoFileName = new QMenu(this);
    PopupAutoFileName->setObjectName(QStringLiteral("PopupAutoFileName"));
    PopupAutoFileName->setToolTipsVisible(true);
    // The tag identifies the template and is all the click handler receives. It is independent of
    // the tag in m_popupAutoFileNameTag, which identifies the edit to be filled.
    const struct {
        const char* name;
        int tag;
        ResText caption;
        const ResText* hint;
    } items[] = {
        {"PopupAutoFileName_Key", 0, rsOptAutoFileNameKey, nullptr},
        {"PopupAutoFileName_Number", 1, rsOptAutoFileNameNumber, &rsOptAutoFileNameNumberHint},
        {"PopupAutoFileName_KeyNumber", 2, rsOptAutoFileNameKeyNumber, nullptr},
        {"PopupAutoFileName_Name", 3, rsOptAutoFileNameName, &rsOptAutoFileNameNameHint},
    };
    for (const auto& item : items) {
        QAction* action = PopupAutoFileName->addAction(LoadResString(item.caption));
        action->setObjectName(QLatin1String(item.name));
        action->setData(item.tag);
        if (item.hint)
            action->setToolTip(LoadResString(*item.hint));
        // Copied because the table is local to this function and gone by the time an item is
        // clicked.
        const int tag = item.tag;
        connect(action, &QAction::triggered, this, CaughtSlot([this, tag] { PopupAutoFileNameClick(tag); }));
    }
    PopupAutoFileName->addSeparator();
    QAction* help = PopupAutoFileName->addAction(LoadResString(rsMsgDlgHelp));
    help->setObjectName(QStringLiteral("PopupAutoFileName_Help"));
    connect(help, &QAction::triggered, this, CaughtSlot([] { ShowHelpContext(kHelpAutoFileName); }));

    if (auto* button = findChild<QPushButton*>(kRdxButton)) {
        button->setText(LoadResString(rsOptRdxWormButton));
        connect(button, &QPushButton::clicked, this, CaughtSlot([this] { Btn4ArchiveOptEnableRetentionClick(); }));
    }
    if (auto* button = findChild<QPushButton*>(kAuditButton)) {
        button->setText(LoadResString(rsOptAuditActivate));
        connect(button, &QPushButton::clicked, this, CaughtSlot([this] { Btn4aAuditActivateClick(); }));
    }

    const int documentPage = FindPageIndex(QStringLiteral("TabSh4Document"));
    // Two events need the refresh: the page being shown, whichever sub-page is in front, and a
    // switch to sub-page 1, the archive one, while the page is already showing.
    PageOnShow[documentPage] = [this] { TabSh4DocumentArchiveShow(); };
    if (QTabWidget* tabs = SubPageControl(documentPage))
        connect(tabs, &QTabWidget::currentChanged, this, CaughtSlot([this](int index) {
                    if (index == 1)
                        TabSh4DocumentArchiveShow();
                }));
    PageOnShow[FindPageIndex(QStringLiteral("TabSh4Audit"))] = [this] { TabSh4AuditShow(); };
}

void TFormOptions::documentPagesLoaded()
{
    // Loading sets the controls without their handlers: what the handlers keep consistent is set
    // here from the loaded values, without changing any of them.
    EditDocumentPathPropertiesChange();
    // The click handlers would not do here: with the allow box ticked they also untick the
    // existing-files box, and so would alter a loaded value. These calls set only the enabled
    // state.
    enableExistingFileBox(QStringLiteral("CBAllowEditFileName"), QStringLiteral("CBDefaultForExistingFile"));
    enableExistingFileBox(QStringLiteral("CBAllowEditFileName_Archive"),
                          QStringLiteral("CBDefaultForExistingFile_Archive"));
    enableArchFolder(QStringLiteral("RGArchFileOperation"), QStringLiteral("EditArchFilePath"));
    enableArchFolder(QStringLiteral("RGArchFileOperation_Archive"), QStringLiteral("EditArchFilePath_Archive"));
    m_model.SetEnabled(kRdxButton, RdxWormButtonEnabled(wormModeOf(m_context.archive)));
}

bool TFormOptions::documentControlEdited(const QString& name)
{
    // The handlers read the model, so the edited value must already be there when this is called.
    // True means that the name belongs to these pages, even if the handler then changed nothing.
    if (name == kDocumentPath)
        EditDocumentPathPropertiesChange();
    else if (name == QLatin1String("CBAllowEditFileName"))
        CBAllowEditFileNameClick();
    else if (name == QLatin1String("CBAllowEditFileName_Archive"))
        CBAllowEditFileName_ArchiveClick();
    else if (name == QLatin1String("RGArchFileOperation"))
        RGArchFileOperationClick();
    else if (name == QLatin1String("RGArchFileOperation_Archive"))
        RGArchFileOperation_ArchiveClick();
    else if (name == kRetentionBox)
        CBRetentionPeriodClick();
    else
        return false;
    return true;
}

// ---------------------------------------------------------------- document page

void TFormOptions::setEditText(const QString& edit, const QString& text)
{
    if (auto* widget = findChild<QLineEdit*>(edit)) {
        // No change signal leaves the widget, so the model is written below and callers run
        // follow-up steps themselves, as chooseFolder does for the project box.
        const QSignalBlocker block(widget);
        widget->setText(text);
        // Comes after setText, which resets the modified flag.
        widget->setModified(true);
    }
    // The export syntax has no setting behind it, so the model does not hold it.
    if (FindOptionDef(edit)) {
        m_model.SetText(edit, text);
        m_model.SetModified(edit, true);
    }
}

void TFormOptions::chooseFolder(const QString& pageControl, const QString& generalEdit, const QString& archiveEdit)
{
    // Maps sub-page 0 to the general edit and 1 to the archive edit; any other index gives an
    // empty name, which ends the operation. A missing tab control counts as sub-page 0.
    const auto editOf = [&]() -> QString {
        const auto* tabs = findChild<QTabWidget*>(pageControl);
        const int index = tabs ? tabs->currentIndex() : 0;
        return index == 0 ? generalEdit : index == 1 ? archiveEdit : QString();
    };
    const QString edit = editOf();
    if (edit.isEmpty())
        return;
    const auto* widget = findChild<QLineEdit*>(edit);
    const QString folder = SelectFolder(LoadResString(rsOptChooseDocumentFolder), widget ? widget->text() : QString());
    // Cancelling returns an empty folder, and a path that is not an existing directory is refused
    // in the same way, without a message.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // The sub-page may have changed while the dialog was open: the one active now gets it.
    const QString target = editOf();
    if (target.isEmpty())
        return;
    setEditText(target, WithTrailingSlash(folder));
    // Only the general document folder has the project box; the archive folder and the archiving
    // folders have nothing to update.
    if (target == kDocumentPath)
        EditDocumentPathPropertiesChange();
    applyControlStates();
}

void TFormOptions::EditDocumentPathPropertiesButtonClick()
{
    chooseFolder(QStringLiteral("PageControl4Document"), kDocumentPath, QStringLiteral("EditDocumentPath_Archive"));
}

void TFormOptions::EditDocumentPathPropertiesChange()
{
    if (!CBDocpathCreateSubDirs)
        return;
    // The box has no stored value: its tick and its enabled state are both derived from the folder
    // text in the model, so they have to be set again after each change of that text.
    const TProjectSubDirsState state = ProjectSubDirsState(m_model.Text(kDocumentPath));
    const QSignalBlocker block(CBDocpathCreateSubDirs);
    CBDocpathCreateSubDirs->setChecked(state.checked);
    CBDocpathCreateSubDirs->setEnabled(state.enabled);
}

void TFormOptions::CBDocpathCreateSubDirsClick()
{
    if (!CBDocpathCreateSubDirs)
        return;
    setEditText(kDocumentPath, WithProjectSubDirs(m_model.Text(kDocumentPath), CBDocpathCreateSubDirs->isChecked()));
    // setEditText blocks the edit's signals, so the box is brought in line with the new text here.
    // The text decides: if it does not show the sub-path, the tick goes back.
    EditDocumentPathPropertiesChange();
}

void TFormOptions::EditFileNameSyntaxPropertiesButtonClick(const QString& editName)
{
    // Stored before the menu opens, because popup returns at once and the item clicked later knows
    // only its own tag.
    m_popupAutoFileNameTag = FileNameSyntaxTagOfEdit(editName);
    PopupAutoFileName->popup(QCursor::pos());
}

void TFormOptions::PopupAutoFileNameClick(int itemTag)
{
    // Two different tags meet here: the remembered one picks the edit, the item's one picks the
    // template. With edit tag 1 and "Dokumentname" clicked, the edit of tag 1 receives the
    // template of tag 3.
    setEditText(FileNameSyntaxEditOfTag(m_popupAutoFileNameTag), FileNameTemplateOfTag(itemTag));
}

void TFormOptions::enableExistingFileBox(const QString& allowEditBox, const QString& existingFileBox)
{
    m_model.SetEnabled(existingFileBox, !m_model.Bool(allowEditBox));
}

void TFormOptions::CBAllowEditFileNameClick()
{
    allowEditFileNameClicked(QStringLiteral("CBAllowEditFileName"), QStringLiteral("CBDefaultForExistingFile"));
}

void TFormOptions::CBAllowEditFileName_ArchiveClick()
{
    allowEditFileNameClicked(QStringLiteral("CBAllowEditFileName_Archive"),
                             QStringLiteral("CBDefaultForExistingFile_Archive"));
}

void TFormOptions::allowEditFileNameClicked(const QString& allowEditBox, const QString& existingFileBox)
{
    // Files whose names the user may change cannot also be renamed after the default.
    if (m_model.Bool(allowEditBox)) {
        // Model and widget are changed together, or a later copy of the controls into the model
        // would bring the old tick back. Unticking the allow box enables this box again but does
        // not restore its former tick.
        m_model.SetBool(existingFileBox, false);
        if (auto* box = findChild<QCheckBox*>(existingFileBox)) {
            const QSignalBlocker block(box);
            box->setChecked(false);
        }
    }
    enableExistingFileBox(allowEditBox, existingFileBox);
}

// ---------------------------------------------------------------- archiving page

void TFormOptions::enableArchFolder(const QString& group, const QString& edit)
{
    const bool applies = ArchFolderApplies(m_model.Int(group));
    // The folder button sits inside the edit and follows it.
    m_model.SetEnabled(edit, applies);
    // Builds the label's name by replacing the four characters "Edit": "EditArchFilePath_Archive"
    // becomes "LabelArchFilePath_Archive". Edit names passed in must therefore start with "Edit",
    // and the label must carry the rest unchanged.
    m_model.SetEnabled(QStringLiteral("Label") + edit.mid(4), applies);
}

void TFormOptions::RGArchFileOperationClick()
{
    enableArchFolder(QStringLiteral("RGArchFileOperation"), QStringLiteral("EditArchFilePath"));
}

void TFormOptions::RGArchFileOperation_ArchiveClick()
{
    enableArchFolder(QStringLiteral("RGArchFileOperation_Archive"), QStringLiteral("EditArchFilePath_Archive"));
}

void TFormOptions::EditArchFilePathPropertiesButtonClick()
{
    chooseFolder(QStringLiteral("PageControl4aDocArch"), QStringLiteral("EditArchFilePath"),
                 QStringLiteral("EditArchFilePath_Archive"));
}

// ---------------------------------------------------------------- write-once modes

void TFormOptions::TabSh4DocumentArchiveShow()
{
    // The states go into the model first, since applyControlStates at the end is what works from
    // them.
    m_model.SetEnabled(kRdxButton, RdxWormButtonEnabled(wormModeOf(m_context.archive)));
    // The mode may have been switched from this page since the captions were set.
    SetupRdxWormStateCaption();
    applyControlStates();
}

void TFormOptions::Btn4ArchiveOptEnableRetentionClick()
{
    const TWormMode mode = wormModeOf(m_context.archive);
    // Tested again although the button is disabled in these modes, because the button's state
    // dates from the last showing of the page. The connection test also guarantees a usable
    // archive pointer for the calls below.
    if (!RdxWormButtonEnabled(mode) || !archiveConnected(m_context.archive))
        throw EZeError(LoadResString(rsWormNotPossible));
    // Fixed before the switch, as it selects both the question and the direction. If the mode was
    // wormRdxRetention, active is true, Deactivate is called, and the closing text gets !active,
    // that is false, for the state reached.
    const bool active = mode == wormRdxRetention;
    TaskDialogRequest question = RdxWormQuestion(active, AdminPasswordRequired());
    question.owner = this;
    if (ShowTaskDialog(question).modalResult != mrYes)
        return;
    // The archive routines ask for the administrator password themselves.
    const bool switched = active ? m_context.archive->DeactivateRdxWormRetentionMode()
                                 : m_context.archive->ActivateRdxWormRetentionMode();
    // A false result ends the command quietly: no restart is requested and no success message
    // appears.
    if (!switched)
        return;
    m_model.FMustRestart = true;
    MessageDlgTitled(this, LoadResString(rsOptWormDone),
                     RdxWormDoneText(!active, TConfiguration::CurrUsingGermanResources()), TMsgDlgType::mtInformation,
                     {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpRdxWorm);
    // Reads the mode from the archive again, so button and state text show what the archive now
    // reports.
    TabSh4DocumentArchiveShow();
}

void TFormOptions::TabSh4AuditShow()
{
    // Without a connected archive the mode is wormUnknown, so the page state is still defined and
    // no archive call is made.
    const TAuditPageState state = AuditPageState(wormModeOf(m_context.archive));
    m_model.SetEnabled(kAuditButton, state.activateEnabled);
    // An empty text means that there is no state to tell, and the label is hidden instead of
    // leaving a blank line.
    m_model.SetVisible(kAuditState, !state.stateText.isEmpty());
    // The label has no edit beside it, so the page shows or hides it itself.
    if (auto* label = findChild<QLabel*>(kAuditState)) {
        label->setText(state.stateText);
        label->setVisible(!state.stateText.isEmpty());
    }
    applyControlStates();
}

void TFormOptions::Btn4aAuditActivateClick()
{
    // Guards the call below, which needs a valid archive. An exception raised by the archive
    // itself is not caught here and reaches the caller, skipping the success message.
    if (!archiveConnected(m_context.archive))
        throw EZeError(LoadResString(rsWormNotPossible));
    // The archive asks its own confirmation and the administrator password.
    if (!m_context.archive->ActivateAuditProofMode())
        return;
    MessageDlgTitled(this, LoadResString(rsOptWormDone),
                     SafeFormat(LoadResString(rsWormActivated), {LoadResString(rsWormGoBDMode)}),
                     TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpGoBDMode);
    TabSh4AuditShow();
}

// ---------------------------------------------------------------- retention

void TFormOptions::CBRetentionPeriodClick()
{
    // Values set by loading are not the user's decision and must bring up neither a login nor the
    // time-server messages.
    if (m_model.FCfgLoading)
        return;
    const TConfiguration& config = m_context.config ? *m_context.config : ConfigurationOrDefaults();
    const bool checked = m_model.Bool(kRetentionBox);
    // The login is needed only when the box departs from the stored setting. With true stored,
    // unticking asks for it; ticking the box again matches the stored value and passes without
    // one, but still runs the time test below.
    if (AdminPasswordRequired() && checked != config.RetentionPeriod) {
        OptionsExecuteAdminLogin();
        // Asked a second time because the login may have been cancelled or failed; only this
        // answer tells whether the change may stand.
        if (AdminPasswordRequired()) {
            // Marks the reset as loading, so a handler started by it returns at once. The former
            // value comes back when the block is left, also through an exception.
            const QScopedValueRollback<bool> loading(m_model.FCfgLoading, true);
            // Both the model and the widget return to the stored value; resetting just one would
            // leave the dialog showing a different setting from the one it saves.
            m_model.SetBool(kRetentionBox, config.RetentionPeriod);
            if (auto* box = findChild<QCheckBox*>(kRetentionBox)) {
                const QSignalBlocker block(box);
                box->setChecked(config.RetentionPeriod);
            }
            return;
        }
    }
    // Switching retention off needs no time server, so the test is left out.
    if (!checked)
        return;
    const QString title = LoadResString(rsOptTimeServer);
    MessageDlgTitled(this, title,
                     LoadResString(rsOptTimeServerTest) + QStringLiteral("\r\n") + LoadResString(rsOptTimeServerConnection),
                     TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpTimeServer);
    // Taken once before the server is asked, so the success text and the error text are built with
    // the same local time.
    const QDateTime local = QDateTime::currentDateTime();
    QString result;
    TMsgDlgType type = TMsgDlgType::mtInformation;
    try {
        // Lives only inside the try block, so the wait cursor is gone before the result box opens,
        // whether the query succeeds or throws.
        const WaitCursor wait;
        // Uses the server of the configuration object, not a value read from the dialog's model.
        result = TimeServerResultText(local, GetSntpDateTimeFrom(config.TimeServer));
    } catch (const std::exception& error) {
        // The box stays ticked: the user sees why no time came and judges.
        result = TimeServerResultText(local, ErrorMessageOf(error));
        type = TMsgDlgType::mtWarning;
    }
    MessageDlgTitled(this, title, result, type, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpTimeServer);
}

}  // namespace zv
