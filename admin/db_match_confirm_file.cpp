/*
 * Asks which of two differing document files a synchronisation takes and turns the answer into a
 * small number for the run. The constructor lays out the radio buttons and push buttons; Execute
 * fits the file names into their boxes, runs the dialog modally and reads the checked radio
 * button. The push buttons, Escape and the close button end in done, where FormCloseQuery may put
 * a further question and keep the dialog open. FOkForAll, the dialog result and the radio buttons
 * keep their state between calls, so a choice kept for all is answered later without showing the
 * dialog.
 */
#include "admin/db_match_confirm_file.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "foundation/res_text.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDBMatchConfirmFileCaption, "Gültige Datei festlegen");
ZV_RESTEXT(rsDBMatchConfirmLabel, "Welche Datei möchten Sie übernehmen?");
ZV_RESTEXT(rsDBMatchRBOpenedDB, "Datei des ge&öffneten Archivs:");
ZV_RESTEXT(rsDBMatchRBSyncDB, "Datei des &Synchronarchivs:");
ZV_RESTEXT(rsDBMatchRBDontCopy, "Datei nich&t synchronisieren");
ZV_RESTEXT(rsDBMatchRBNewFile, "Die &neuere Datei");
ZV_RESTEXT(rsDBMatchBtnAll, "&Alle");
ZV_RESTEXT(rsDBMatchHintOk, "Markierte Datei übernehmen");
ZV_RESTEXT(rsDBMatchHintAll, "Alle übernehmen");
ZV_RESTEXT(rsDBMatchHintCancel, "Synchronisierung abbrechen");
ZV_RESTEXT(rsDBMatchCancelPattern, "%s abbrechen");
ZV_RESTEXT(rsDBMatchCancelSubject, "Datensynchronisierung");
ZV_RESTEXT(rsDBMatchOkForAll, "Soll die Auswahl für alle zu synchronisierenden Dateien übernommen werden?");

// Help context numbers of the controls. A radio button and the edit box below it share one number,
// as the table at the end of the constructor pairs them.
enum : int {
    kHelpOk = 5681,
    kHelpAll = 5682,
    kHelpCancel = 5683,
    kHelpOpenedDB = 5685,
    kHelpSyncDB = 5686,
    kHelpNewFile = 5687,
    kHelpDontCopy = 5688,
};

// Returns the pointer it was given with its own type, so that a widget is created, named and
// stored in its typed member in one expression.
template <class T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Shows the file name shortened with an ellipsis to the box's width, in full as tool tip.
void showFileName(QLineEdit* box, const QString& fileName)
{
    // What the box cannot use for text is taken off its width: a box of 360 with a frame of 1 and
    // no text margins leaves 360 - 2 - 4 = 354 pixels.
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    const QMargins margins = box->textMargins();
    // The line edit keeps two pixels on each side of its text besides frame and margins.
    const int room = box->width() - 2 * frame - margins.left() - margins.right() - 4;
    // Shortening in the middle keeps both the start of the path and the file name at its end
    // readable.
    box->setText(box->fontMetrics().elidedText(fileName, Qt::ElideMiddle, room));
    // setText leaves the cursor at the end of the text; at 0 the box shows the beginning.
    box->setCursorPosition(0);
    box->setToolTip(fileName);
}

// Counts nothing but Yes as agreement, so a question ended in another way has the effect of No.
bool askYes(QWidget* owner, const QString& question)
{
    return MessageDlgText(owner, question, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                          TMsgDlgBtn::mbYes) == mrYes;
}

}  // namespace

TFormDBMatchConfirmFile::TFormDBMatchConfirmFile(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDBMatchConfirmFile"));
    // CustomizeWindowHint turns off the default title bar buttons, so the frame has just those
    // named here, without minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(LoadResString(rsDBMatchConfirmFileCaption));

    // The main panel without bevel on the window colour.
    PanelMain = named(new QFrame(this), "PanelMain");
    PanelMain->setFrameShape(QFrame::NoFrame);
    PanelMain->setAutoFillBackground(true);
    // The automatic fill paints with the Window role, so the Base colour is copied into that role
    // for this panel and its children.
    QPalette panelPalette = PanelMain->palette();
    panelPalette.setColor(QPalette::Window, panelPalette.color(QPalette::Base));
    PanelMain->setPalette(panelPalette);

    LabelConfirm = named(new QLabel(LoadResString(rsDBMatchConfirmLabel), PanelMain), "LabelConfirm");
    RBOpenedDB = named(new QRadioButton(LoadResString(rsDBMatchRBOpenedDB), PanelMain), "RBOpenedDB");
    EditOpenedDB = named(new QLineEdit(PanelMain), "EditOpenedDB");
    RBSyncDB = named(new QRadioButton(LoadResString(rsDBMatchRBSyncDB), PanelMain), "RBSyncDB");
    EditSyncDB = named(new QLineEdit(PanelMain), "EditSyncDB");
    RBDontCopy = named(new QRadioButton(LoadResString(rsDBMatchRBDontCopy), PanelMain), "RBDontCopy");
    RBNewFile = named(new QRadioButton(LoadResString(rsDBMatchRBNewFile), PanelMain), "RBNewFile");
    // One button is checked from the start, so pressing OK at once already gives a valid choice.
    // The four share PanelMain as parent and therefore exclude each other.
    RBOpenedDB->setChecked(true);
    for (QLineEdit* box : {EditOpenedDB, EditSyncDB}) {
        // The boxes just display names; the minimum width keeps room for a useful part of a long
        // path in a dialog sized by its layout.
        box->setEnabled(false);
        box->setMinimumWidth(360);
    }

    auto* panelLayout = new QVBoxLayout(PanelMain);
    panelLayout->addWidget(LabelConfirm);
    panelLayout->addWidget(RBOpenedDB);
    panelLayout->addWidget(EditOpenedDB);
    panelLayout->addWidget(RBSyncDB);
    panelLayout->addWidget(EditSyncDB);
    panelLayout->addWidget(RBDontCopy);
    panelLayout->addWidget(RBNewFile);

    // The shared captions are used with a "&" put in front, which makes their first letter the
    // access key.
    BtnOk = named(new QPushButton(u'&' + LoadResString(rsMsgDlgOK), this), "BtnOk");
    BtnOk->setToolTip(LoadResString(rsDBMatchHintOk));
    BtnOk->setDefault(true);
    BtnAll = named(new QPushButton(LoadResString(rsDBMatchBtnAll), this), "BtnAll");
    BtnAll->setToolTip(LoadResString(rsDBMatchHintAll));
    // A push button in a QDialog otherwise becomes the default when it gets the focus, and Enter
    // would then press it instead of OK.
    BtnAll->setAutoDefault(false);
    BtnCancel = named(new QPushButton(u'&' + LoadResString(rsMsgDlgCancel), this), "BtnCancel");
    BtnCancel->setToolTip(LoadResString(rsDBMatchHintCancel));
    BtnCancel->setAutoDefault(false);
    // The buttons pass their codes to done rather than to accept or reject, so that Execute can
    // tell OK from "&Alle" and FormCloseQuery sees which one was pressed.
    connect(BtnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BtnAll, &QPushButton::clicked, this, [this] { done(mrAll); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnAll);
    buttons->addWidget(BtnCancel);
    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);  // a dialog frame the user does not resize
    outer->setContentsMargins(0, 0, 0, 8);
    outer->addWidget(PanelMain);
    outer->addLayout(buttons);

    const std::pair<QWidget*, int> helpContexts[] = {
        {BtnOk, kHelpOk},          {BtnAll, kHelpAll},           {BtnCancel, kHelpCancel},
        {RBOpenedDB, kHelpOpenedDB}, {EditOpenedDB, kHelpOpenedDB}, {RBSyncDB, kHelpSyncDB},
        {EditSyncDB, kHelpSyncDB}, {RBNewFile, kHelpNewFile},     {RBDontCopy, kHelpDontCopy},
    };
    for (const auto& [control, helpContext] : helpContexts)
        SetHelpContext(control, helpContext);
    InstallContextHelp(this);
}

TFormDBMatchConfirmFile::~TFormDBMatchConfirmFile() = default;

// The radio buttons are not reset between calls, so the dialog for the next document opens with
// the previous choice still checked.
quint8 TFormDBMatchConfirmFile::Execute(const QString& fileOpenedDB, const QString& fileSyncDB)
{
    // Once FOkForAll is set, the dialog is skipped and result() is still the mrAll of the call
    // that set it. The check below therefore passes, and the unchanged radio buttons give the same
    // number again.
    if (!FOkForAll) {
        FFileOpenedDB = fileOpenedDB;
        FFileSyncDB = fileSyncDB;
        // The boxes get their widths from the layout before the names are fitted into them.
        ensurePolished();
        layout()->activate();
        showFileName(EditOpenedDB, FFileOpenedDB);
        showFileName(EditSyncDB, FFileSyncDB);
        exec();
    }
    // Only an answer counts as a choice: a dialog ended any other way (cancelled, or closed with the
    // session) copies nothing.
    if (result() != mrOk && result() != mrAll)
        return 0;
    // The numbers are the return values the run expects and do not follow the order on screen:
    // RBNewFile checked gives 3, although it stands last.
    const std::pair<const QRadioButton*, quint8> choices[] = {
        {RBOpenedDB, 1}, {RBSyncDB, 2}, {RBNewFile, 3}, {RBDontCopy, 4}};
    for (const auto& [button, choice] : choices) {
        if (button->isChecked())
            return choice;
    }
    return 255;
}

// When the query refuses, QDialog::done is not called, so exec goes on waiting and the user can
// choose again.
void TFormDBMatchConfirmFile::done(int modalResult)
{
    if (FormCloseQuery(modalResult))
        QDialog::done(modalResult);
}

// Escape and the window's close button arrive here; passing mrCancel on makes them ask the same
// question as the Cancel button.
void TFormDBMatchConfirmFile::reject()
{
    done(mrCancel);
}

// Returns whether the dialog may close with this result; OK and other codes close without a
// question.
bool TFormDBMatchConfirmFile::FormCloseQuery(int modalResult)
{
    switch (modalResult) {
    case mrCancel:
        return askYes(this, FormatQuestion(LoadResString(rsDBMatchCancelPattern),
                                           {LoadResString(rsDBMatchCancelSubject)}));
    case mrAll:
        // The answer is stored and returned at once: Yes closes the dialog and keeps the choice,
        // No leaves it open with FOkForAll false, so OK can still answer for this one file.
        FOkForAll = askYes(this, LoadResString(rsDBMatchOkForAll));
        return FOkForAll;
    default:
        return true;
    }
}

// A new form starts with FOkForAll false, so a choice kept for all does not outlast the form that
// holds it.
std::unique_ptr<ISyncFileChoice> CreateDBMatchConfirmFile()
{
    // Without an owner: the run frees the form itself, and a window that happens to be active now
    // (a progress window) may close before the run ends.
    return std::make_unique<TFormDBMatchConfirmFile>();
}

}  // namespace zv
