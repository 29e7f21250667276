/*
 * Builds the synchronisation dialog and passes the user's choices to TDbMatch, which does the run
 * and reports back through the private IDbMatchView overrides. Those overrides move the progress
 * bar, swap the Start and Stop buttons, show a pause and open the log window. EnableButtons
 * decides whether Start is offered, and it runs after a change of the copy's name or of a list,
 * and again after a run. BtnExecuteClick hands the run a snapshot of the controls, so later clicks
 * don't alter it. While m_logic reports a run, reject() keeps the window open. The choices are
 * read in the constructor and stored in the destructor.
 */
#include "admin/form_db_match.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

#include "archive/archive_db.h"
#include "database/dmodul.h"
#include "database/dmodul_services.h"
#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/info_form.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// A null argument falls back to the data module's archive. No module, no archive there and an
// object of another type all leave the pointer null and end in the same EZeError, so the
// constructor can work with a reference and needs no further test.
TArchiveDB& archiveOrModule(TArchiveDB* archive)
{
    if (!archive)
        if (TDModul* module = DModul())
            archive = dynamic_cast<TArchiveDB*>(module->DocArchive());
    if (!archive)
        throw EZeError(QStringLiteral("TFormDbMatch.Create: archive invalid"));
    return *archive;
}

// Without a configuration the name is empty. Loading and saving both take the name from here, so
// they agree on the file.
QString adminIniFileName()
{
    const TConfiguration* config = Configuration();
    return config ? config->CurrAdminIniFileName : QString();
}

QComboBox* dropDown(QWidget* parent, const char* name, const QStringList& items, int helpContext)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    // Filling an empty combo box selects its first item. Index -1 undoes this, so a list without a
    // stored choice counts as not chosen.
    box->setCurrentIndex(-1);
    SetHelpContext(box, helpContext);
    return box;
}

QLabel* label(QWidget* parent, const char* name, const ResText& caption, QWidget* buddy)
{
    auto* l = new QLabel(LoadResString(caption), parent);
    l->setObjectName(QLatin1String(name));
    // The buddy gets the focus for the caption's mnemonic. The constructor also uses it to reach a
    // list from its label.
    l->setBuddy(buddy);
    return l;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const ResText& caption, const ResText& hint, int helpContext)
{
    auto* box = new QCheckBox(LoadResString(caption), parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(LoadResString(hint));
    SetHelpContext(box, helpContext);
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* btn = new QPushButton(caption, parent);
    btn->setObjectName(QLatin1String(name));
    btn->setToolTip(hint);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the file name
    // field would then press one, such as Start.
    btn->setAutoDefault(false);
    return btn;
}

}  // namespace

TFormDbMatch::TFormDbMatch(QWidget* parent, TArchiveDB* archive, std::unique_ptr<IDbMatchSurroundings> surroundings)
    : QDialog(parent)
{
    // Comes before any control is made. If it throws, the destructor of this class doesn't run, so
    // SaveSettings never reads controls that are still null.
    TArchiveDB& open = archiveOrModule(archive);
    setObjectName(QStringLiteral("FormDbMatch"));
    PrepareForm(this);
    setWindowTitle(LoadResString(rsDbMatchCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    SetHelpContext(this, kDbMatchHelpContext);

    PanelMain = new QFrame(this);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    EditOpenedDB = new QLineEdit(PanelMain);
    EditOpenedDB->setObjectName(QStringLiteral("EditOpenedDB"));
    EditOpenedDB->setReadOnly(true);
    EditOpenedDB->setEnabled(false);
    SetHelpContext(EditOpenedDB, kDbMatchOpenedDBHelpContext);
    LabelOpenedDB = label(PanelMain, "LabelOpenedDB", rsDbMatchOpenedDB, EditOpenedDB);
    EditSyncDB = new QLineEdit(PanelMain);
    EditSyncDB->setObjectName(QStringLiteral("EditSyncDB"));
    SetHelpContext(EditSyncDB, kDbMatchSyncDBHelpContext);
    EditSyncDBButton = EditSyncDB->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    EditSyncDBButton->setObjectName(QStringLiteral("EditSyncDBButton"));
    LabelSyncDB = label(PanelMain, "LabelSyncDB", rsDbMatchSyncDB, EditSyncDB);
    CoBoxData = dropDown(PanelMain, "CoBoxData", DbMatchDataItems(), kDbMatchDataHelpContext);
    LabelData = label(PanelMain, "LabelData", rsDbMatchData, CoBoxData);
    CoBoxFile = dropDown(PanelMain, "CoBoxFile", DbMatchFileItems(), kDbMatchFileHelpContext);
    LabelFile = label(PanelMain, "LabelFile", rsDbMatchFile, CoBoxFile);
    // The lists take the hints of their labels.
    for (const auto& [l, hint] : {std::pair{LabelData, &rsDbMatchDataHint}, std::pair{LabelFile, &rsDbMatchFileHint}}) {
        l->setToolTip(LoadResString(*hint));
        l->buddy()->setToolTip(l->toolTip());
    }
    CoBoxSyncMode = dropDown(PanelMain, "CoBoxSyncMode", DbMatchSyncModeItems(), 0);
    // Hidden, yet still filled: LoadSettings and SaveSettings carry its index, so the list must
    // keep its items.
    CoBoxSyncMode->setVisible(false);
    LabelSyncMode = label(PanelMain, "LabelSyncMode", rsDbMatchSyncMode, CoBoxSyncMode);
    LabelSyncMode->setVisible(false);
    LabelSyncMode->setEnabled(false);
    CBLogFile = checkBox(PanelMain, "CBLogFile", rsDbMatchLogFile, rsDbMatchLogFileHint, kDbMatchLogFileHelpContext);
    CBBackupFile =
        checkBox(PanelMain, "CBBackupFile", rsDbMatchBackupFile, rsDbMatchBackupFileHint, kDbMatchBackupHelpContext);
    CBBackupFile->setChecked(true);
    CBSyncTodos = checkBox(PanelMain, "CBSyncTodos", rsDbMatchSyncTodos, rsDbMatchSyncTodosHint, 0);
    CBSyncTodos->setChecked(true);
    CBSyncTodos->setVisible(false);
    ProgressBar = new QProgressBar(PanelMain);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setToolTip(LoadResString(rsDbMatchProgressHint));
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 100);  // an equal minimum and maximum would show the busy look
    ProgressBar->setValue(0);

    const QString subject = LoadResString(rsDbMatchSubject);
    BtnExecute = button(this, "BtnExecute", LoadResString(rsDbMatchExecute),
                        SafeFormat(LoadResString(rsDbMatchExecuteHint), {subject}));
    SetHelpContext(BtnExecute, kDbMatchExecuteHelpContext);
    BtnCancel = button(this, "BtnCancel", LoadResString(rsDbMatchCancel),
                       SafeFormat(LoadResString(rsDbMatchCancelHint), {subject}));
    // The idle state: Start visible, Stop hidden. SetRunning swaps the two.
    BtnCancel->setVisible(false);
    BtnClose = button(this, "BtnClose", LoadResString(rsDbMatchClose), LoadResString(rsDbMatchCloseHint));
    BtnHelp = button(this, "BtnHelp", LoadResString(rsDbMatchHelp), LoadResString(rsDbMatchHelpHint));

    auto* grid = new QGridLayout(PanelMain);
    grid->addWidget(LabelOpenedDB, 0, 0, 1, 2);
    grid->addWidget(EditOpenedDB, 1, 0, 1, 2);
    grid->addWidget(LabelSyncDB, 2, 0, 1, 2);
    grid->addWidget(EditSyncDB, 3, 0, 1, 2);
    grid->addWidget(LabelData, 4, 0);
    grid->addWidget(CoBoxData, 4, 1);
    grid->addWidget(LabelFile, 5, 0);
    grid->addWidget(CoBoxFile, 5, 1);
    grid->addWidget(LabelSyncMode, 6, 0);
    grid->addWidget(CoBoxSyncMode, 6, 1);
    grid->addWidget(CBBackupFile, 7, 0, 1, 2);
    grid->addWidget(CBLogFile, 8, 0, 1, 2);
    grid->addWidget(CBSyncTodos, 9, 0, 1, 2);
    grid->addWidget(ProgressBar, 10, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnExecute);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnClose);
    buttons->addWidget(BtnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PanelMain);
    layout->addLayout(buttons);
    resize(520, 340);

    // FormCreate: the run's object (with the copy's archive object and the document query's
    // SQL text), the settings, the two files, the log window.
    m_logic = std::make_unique<TDbMatch>(open, static_cast<IDbMatchView*>(this), std::move(surroundings));
    LoadSettings();
    EditOpenedDB->setText(m_logic->OpenedDBFileName());
    EditSyncDB->setText(m_logic->LastSyncDB());
    // One log window serves all runs. It is a child of the dialog and is deleted with it.
    m_infoForm = new TInfoForm(this);
    m_infoForm->SetCloseQuery(false);

    // Connected after the fields are filled, so loading the settings doesn't call EnableButtons
    // for each field. The single call at the end of the constructor sets the first state.
    connect(EditSyncDB, &QLineEdit::textChanged, this, CaughtSlot([this] { EnableButtons(); }));
    for (QComboBox* box : {CoBoxData, CoBoxFile, CoBoxSyncMode})
        connect(box, &QComboBox::currentIndexChanged, this, CaughtSlot([this] { EnableButtons(); }));
    connect(EditSyncDBButton, &QAction::triggered, this, CaughtSlot([this] { EditSyncDBPropertiesButtonClick(); }));
    // Needs no CaughtSlot: BtnExecuteClick catches by itself, because it has to go on to
    // EnableButtons after an error.
    connect(BtnExecute, &QPushButton::clicked, this, [this] { BtnExecuteClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, CaughtSlot([this] { CancelMatch(); }));
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    EnableButtons();
}

// The child widgets are still alive here, since the QWidget base deletes them after this body, so
// their states can still be read. An exception that left a destructor would end the program, so a
// failed save is shown here instead.
TFormDbMatch::~TFormDbMatch()
{
    SaveFormSettings(this);
    try {
        SaveSettings();
    } catch (const std::exception&) {
        ShowCaughtException();
    }
}

void TFormDbMatch::LoadSettings()
{
    const TDbMatchSettings s = LoadDbMatchSettings(adminIniFileName());
    CoBoxData->setCurrentIndex(s.dataPriority);
    CoBoxFile->setCurrentIndex(s.filePriority);
    CBSyncTodos->setChecked(s.syncTodo);
    CoBoxSyncMode->setCurrentIndex(s.syncMode);
    CBLogFile->setChecked(s.logFile);
    // The backup is switched on each time the dialog opens, whatever was stored. Unticking it
    // lasts for this dialog alone.
    CBBackupFile->setChecked(true);
}

void TFormDbMatch::SaveSettings()
{
    TDbMatchSettings s;
    s.dataPriority = CoBoxData->currentIndex();
    s.filePriority = CoBoxFile->currentIndex();
    s.backupFile = CBBackupFile->isChecked();
    s.syncTodo = CBSyncTodos->isChecked();
    s.syncMode = CoBoxSyncMode->currentIndex();
    s.logFile = CBLogFile->isChecked();
    SaveDbMatchSettings(adminIniFileName(), s);
}

void TFormDbMatch::EnableButtons()
{
    // Takes the text as typed, so the check runs at each keystroke. An index of -1 means that a
    // list has no choice.
    BtnExecute->setEnabled(DbMatchCanExecute(m_logic->OpenedDBFileName(), EditSyncDB->text(),
                                             CoBoxData->currentIndex(), CoBoxFile->currentIndex()));
}

void TFormDbMatch::EditSyncDBPropertiesButtonClick()
{
    TOpenFileDialogRequest request;
    request.owner = this;
    request.title = LoadResString(rsDbMatchOpenTitle);
    request.filter = LoadResString(rsDbMatchOpenFilter);
    request.fileMustExist = true;
    request.defaultSuffix = QStringLiteral("rir");
    request.helpContext = kDbMatchSyncDBHelpContext;
    const QString current = EditSyncDB->text();
    // An existing file opens its own folder with the name filled in: "D:/Copy/A.rir" gives the
    // folder "D:/Copy/" and the name "A.rir". An empty field, a folder or a missing file starts in
    // the documents folder.
    if (!current.isEmpty() && QFileInfo(current).isFile()) {
        request.initialDir = QFileInfo(current).absolutePath() + u'/';
        request.fileName = QFileInfo(current).fileName();
    } else {
        request.initialDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/';
    }
    const QString fileName = ExecuteOpenFileDialog(request);
    // An empty name means the user cancelled; it is tested first so that AcceptChosenFile isn't
    // asked about it. A refused file leaves the field as it was.
    if (fileName.isEmpty() || !m_logic->AcceptChosenFile(fileName))
        return;
    EditSyncDB->setText(fileName);
}

void TFormDbMatch::BtnExecuteClick()
{
    TDbMatchRun run;
    run.syncDB = EditSyncDB->text();
    run.dataPriority = CoBoxData->currentIndex();
    run.filePriority = CoBoxFile->currentIndex();
    run.backupFile = CBBackupFile->isChecked();
    run.logFile = CBLogFile->isChecked();
    try {
        m_logic->Execute(run, true);
    } catch (const std::exception&) {
        ShowCaughtException();
    }
    // Reached after a failed run too, because the catch block falls through.
    EnableButtons();
}

void TFormDbMatch::CancelMatch()
{
    m_logic->CancelMatch();
}

void TFormDbMatch::BtnHelpClick()
{
    ShowHelpContext(kDbMatchHelpContext);
}

// QDialog's handling of Esc and of the title bar's close button also ends in reject(), so
// swallowing the call here covers those ways out as well.
void TFormDbMatch::reject()
{
    if (!m_logic->Running())
        QDialog::reject();
}

void TFormDbMatch::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window returns.
    // Loading the stored position again then would undo the user's moves.
    if (event->spontaneous() || !FFirstShow)
        return;
    FFirstShow = false;
    LoadFormSettingsSafe(this);
    AdjustPanelToStyle(this, PanelMain);
}

int TFormDbMatch::Maximum() const
{
    return ProgressBar->maximum();
}

void TFormDbMatch::SetMaximum(int value)
{
    ProgressBar->setMaximum(qMax(1, value));  // an empty run shows an empty bar, not the busy look
}

// After a reset QProgressBar reports its minimum less one, here -1. Callers get 0 instead, so
// adding to the position starts at the right number.
int TFormDbMatch::Position() const
{
    return ProgressBar->value() < 0 ? 0 : ProgressBar->value();
}

void TFormDbMatch::SetPosition(int value)
{
    // QProgressBar ignores a value outside its range. With a maximum of 50, a value of 60 would
    // leave the old position standing; bound to the range it shows 50.
    ProgressBar->setValue(qBound(0, value, ProgressBar->maximum()));
}

// Qt stacks override cursors, so each call with true needs exactly one with false, or the wait
// cursor stays.
void TFormDbMatch::SetRunning(bool running)
{
    if (running)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    BtnExecute->setVisible(!running);
    BtnCancel->setVisible(running);
    // Paints at once, so the swapped buttons show without waiting for the event loop.
    repaint();
}

void TFormDbMatch::SetProgressPaused(bool paused)
{
    // There is no taskbar progress here; the bar shows the pause by its look.
    ProgressBar->setProperty("paused", paused);
    // The bar alone is disabled and looks grey; the Stop button is not its child and stays usable
    // during a pause.
    ProgressBar->setEnabled(!paused);
}

void TFormDbMatch::ShowLog(const QString& caption, const QStringList& lines, const QString& fileName)
{
    m_infoForm->setWindowTitle(caption);
    m_infoForm->MemoFileName = fileName;
    m_infoForm->SetLines(lines);
    m_infoForm->setWindowState(Qt::WindowMaximized);
    // Modal: the caller goes on when the user has closed the log.
    m_infoForm->exec();
}

}  // namespace zv
