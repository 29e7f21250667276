/*
 * Asks the user to confirm a deletion and keeps two choices for the caller: trash or permanent
 * removal, and whether the files go from the disk too. Execute stores the caller's permissions
 * through PrepareSingle or PrepareSeveral, then run shows the dialog modally and turns the pressed
 * button into mrYes or mrNo. SetLabel is the one place that derives texts, pictures and visible
 * boxes from the permissions and check boxes. It runs before the dialog shows, again in showEvent,
 * and after each click on a box. UseTrash and DeleteFiles are meant to be read after run has
 * returned, because showEvent sets part of what they depend on.
 */
#include "output/forms/form_delete_file_dlg.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/custom_ze_database.h"
#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

constexpr int kHelpContext = 1050;
constexpr int kImageSeveralDocuments = 13;
constexpr int kImageTrash = 12;
constexpr int kImagePermanent = 98;

// The label is cleared first so that without an image list it stays empty instead of keeping the
// picture of the previous confirmation.
void showPicture(QLabel* label, int index)
{
    label->clear();
    if (const TDModImages* images = DModImages())
        images->LoadImageFromSvgList(label, index);
}

}  // namespace

TFormDeleteFileDialog::TFormDeleteFileDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDeleteFileDlg"));
    PrepareForm(this);
    setWindowTitle(LoadResString(rsDelConfirmCaption));
    createControls();
}

TFormDeleteFileDialog::~TFormDeleteFileDialog()
{
    // The destructor body runs before the base class deletes the child widgets, so the form is
    // still complete when its settings are saved.
    SaveFormSettings(this);
}

void TFormDeleteFileDialog::createControls()
{
    auto* layout = new QGridLayout(this);
    ImageDocIcon = new QLabel(this);
    ImageDocIcon->setObjectName(QStringLiteral("ImageDocIcon"));
    ImageDocIcon->setFixedSize(32, 32);
    ImageWarning = new QLabel(this);
    ImageWarning->setObjectName(QStringLiteral("ImageWarning"));
    ImageWarning->setFixedSize(32, 32);
    LabelMessage = new QLabel(this);
    LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
    LabelMessage->setWordWrap(true);
    LabelDocDescription = new QLabel(this);
    LabelDocDescription->setObjectName(QStringLiteral("LabelDocDescription"));
    LabelDocDescription->setWordWrap(true);
    LabelDocDescription->setMinimumWidth(300);
    // The path is cut to the label's width in code, so a new width needs a new text; eventFilter
    // sees the resize through this registration.
    LabelDocDescription->installEventFilter(this);

    // The file box stands beside "Endgültig löschen" and takes its place while that one is
    // hidden: the row's layout leaves a hidden box out.
    auto* checkRow = new QWidget(this);
    auto* checkLayout = new QHBoxLayout(checkRow);
    checkLayout->setContentsMargins(0, 0, 0, 0);
    CBDeletePermanently = new QCheckBox(LoadResString(rsDelPermanently), checkRow);
    CBDeletePermanently->setObjectName(QStringLiteral("CBDeletePermanently"));
    CBDeletePermanently->setToolTip(LoadResString(rsDelPermanentlyHint));
    CBDeleteFiles = new QCheckBox(SafeFormat(LoadResString(rsDelDelete), {LoadResString(rsDelFileOrFiles)}), checkRow);
    CBDeleteFiles->setObjectName(QStringLiteral("CBDeleteFiles"));
    CBDeleteFiles->setToolTip(LoadResString(rsDelFilesHint));
    checkLayout->addWidget(CBDeletePermanently);
    checkLayout->addWidget(CBDeleteFiles);
    checkLayout->addStretch();
    // clicked is emitted for the user's action but not for setChecked, so code that sets a box
    // itself has to call SetLabel afterwards, as showEvent does.
    connect(CBDeletePermanently, &QCheckBox::clicked, this, [this] { SetLabel(); });
    connect(CBDeleteFiles, &QCheckBox::clicked, this, [this] { SetLabel(); });

    BtnYes = new QPushButton(LoadResString(rsDelYes), this);
    BtnYes->setObjectName(QStringLiteral("BtnYes"));
    BtnYes->setToolTip(SafeFormat(LoadResString(rsDelDelete), {LoadResString(rsDelDocumentOrDocuments)}));
    BtnNo = new QPushButton(LoadResString(rsDelNo), this);
    BtnNo->setObjectName(QStringLiteral("BtnNo"));
    BtnNo->setToolTip(LoadResString(rsDelNoHint));
    BtnHelp = new QPushButton(LoadResString(rsDelHelp), this);
    BtnHelp->setObjectName(QStringLiteral("BtnHelp"));
    BtnHelp->setToolTip(LoadResString(rsDelHelpHint));
    // Enter answers No wherever the focus stands; only a click or the accelerator deletes.
    BtnYes->setAutoDefault(false);
    BtnHelp->setAutoDefault(false);
    BtnNo->setDefault(true);
    connect(BtnYes, &QPushButton::clicked, this, [this] {
        // run looks at this flag and not at the dialog's result, so any way of closing that
        // bypasses this button counts as No.
        FYesPressed = true;
        done(mrYes);
    });
    connect(BtnNo, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });

    layout->addWidget(ImageDocIcon, 0, 0, Qt::AlignTop);
    layout->addWidget(LabelMessage, 0, 1);
    layout->addWidget(ImageWarning, 1, 0, Qt::AlignTop);
    layout->addWidget(LabelDocDescription, 1, 1);
    layout->addWidget(checkRow, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnYes);
    buttons->addWidget(BtnNo);
    buttons->addWidget(BtnHelp);
    layout->addLayout(buttons, 3, 0, 1, 2);
}

void TFormDeleteFileDialog::PrepareSingle(const QString& docName, const QString& fileName, TZeMainDatasource source,
                                          bool canUseTrash, bool allowDeletePermanently, const QPixmap* picture)
{
    // The instance is reused, so a Yes from the previous confirmation must be cleared here, or
    // closing the window this time would still return mrYes.
    FYesPressed = false;
    FDocName = docName;
    FFileName = fileName;
    FSource = source;
    FCanUseTrash = canUseTrash;
    FAllowDeletePermanently = allowDeletePermanently;
    FSelectedCount = 1;
    ImageDocIcon->clear();
    if (picture)
        ImageDocIcon->setPixmap(*picture);
    setWindowTitle(SafeFormat(LoadResString(rsDelDelete), {LoadResString(rsDelDocument)}));
    CBDeleteFiles->setText(SafeFormat(LoadResString(rsDelDelete), {LoadResString(rsDelFile)}));
    CBDeleteFiles->setEnabled(!fileName.isEmpty() && QFileInfo::exists(fileName) && allowDeletePermanently);
}

void TFormDeleteFileDialog::PrepareSeveral(int docCount, TZeMainDatasource source, bool canUseTrash,
                                           bool allowDeletePermanently)
{
    FYesPressed = false;
    FDocName.clear();
    // Without a file name SetLabel and ShowDocDescription cannot show the path left over from an
    // earlier single document.
    FFileName.clear();
    FSource = source;
    FCanUseTrash = canUseTrash;
    FAllowDeletePermanently = allowDeletePermanently;
    FSelectedCount = docCount;
    showPicture(ImageDocIcon, kImageSeveralDocuments);
    setWindowTitle(SafeFormat(LoadResString(rsDelDelete), {LoadResString(rsDelDocuments)}));
    CBDeleteFiles->setText(SafeFormat(LoadResString(rsDelDelete), {LoadResString(rsDelFiles)}));
    // No paths are passed for several documents, so existence cannot be tested and the permission
    // alone decides.
    CBDeleteFiles->setEnabled(allowDeletePermanently);
}

int TFormDeleteFileDialog::Execute(const QString& docName, const QString& fileName, TZeMainDatasource source,
                                   bool canUseTrash, bool allowDeletePermanently, const QPixmap* picture)
{
    PrepareSingle(docName, fileName, source, canUseTrash, allowDeletePermanently, picture);
    return run();
}

int TFormDeleteFileDialog::Execute(int docCount, TZeMainDatasource source, bool canUseTrash,
                                   bool allowDeletePermanently)
{
    PrepareSeveral(docCount, source, canUseTrash, allowDeletePermanently);
    return run();
}

int TFormDeleteFileDialog::run()
{
    // A count below 1 raises here, to the caller, before the dialog shows.
    SetLabel();
    NotifyBeforeUserWait();
    exec();
    // The return value of exec is not used; closing by the window frame leaves the flag false and
    // gives mrNo.
    return FYesPressed ? mrYes : mrNo;
}

// The permissions are tested before the box, because the box keeps its tick between confirmations
// even while hidden. With a leftover tick and no permission for permanent deletion the answer is
// still the trash; with permission but no usable trash it is permanent deletion even without a
// tick.
bool TFormDeleteFileDialog::UseTrash() const
{
    if (!FAllowDeletePermanently)
        return true;
    if (!FCanUseTrash)
        return false;
    return !CBDeletePermanently->isChecked();
}

bool TFormDeleteFileDialog::DeleteFiles() const
{
    // Files of documents that go to the trash stay, also while the hidden box is checked.
    return FAllowDeleteFile && CBDeleteFiles->isChecked() && !UseTrash();
}

void TFormDeleteFileDialog::showEvent(QShowEvent* event)
{
    // An exception is reported here so that it does not leave an event handler and travel through
    // Qt's event loop.
    try {
        // The saved settings are loaded once per instance; later showings keep the state the form
        // has by then.
        if (FFirstShow) {
            FFirstShow = false;
            LoadFormSettingsSafe(this);
        }
        // DeleteFiles depends on this copy, so it does not answer true for a dialog that was
        // prepared but has not been shown.
        FAllowDeleteFile = FAllowDeletePermanently;
        const TConfiguration* config = Configuration();
        // The option only ever sets the tick. With the option off the box keeps the state of the
        // last confirmation; with it on, a tick the user removed last time comes back.
        if (config && config->DeleteFileDefault && FAllowDeletePermanently)
            CBDeleteFiles->setChecked(true);
        SetLabel();
    } catch (const std::exception&) {
        ShowCaughtException();
    }
    QDialog::showEvent(event);
    // Focus goes to No at each showing, since the reused form could otherwise still have it on the
    // control used last.
    BtnNo->setFocus();
}

bool TFormDeleteFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The file's path is shortened again to every new width of the label.
    if (watched == LabelDocDescription && event->type() == QEvent::Resize && FFilePathShown)
        ShowDocDescription();
    return QDialog::eventFilter(watched, event);
}

void TFormDeleteFileDialog::ShowDocDescription()
{
    QString description = FDocName;
    // The middle is left out, so the start of the path and the file name at its end stay readable.
    if (FFilePathShown)
        description += u'\n' + QFontMetrics(LabelDocDescription->font())
                                   .elidedText(FFileName, Qt::ElideMiddle, LabelDocDescription->width());
    LabelDocDescription->setText(description);
}

void TFormDeleteFileDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc both answer No, wherever the focus stands.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        done(mrNo);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TFormDeleteFileDialog::SetLabel()
{
    // The count is 0 until one of the Prepare methods has run, so calling this on a fresh form
    // raises as well.
    if (FSelectedCount < 1)
        throw EZeError(LoadResString(rsDbInternalError) + QStringLiteral(" (TFormDeleteFileDlg.SetLabel)"));
    const bool useTrash = UseTrash();
    // Reset before any text is set: a changed text can resize the label, and eventFilter would
    // then overwrite the description with the path version.
    FFilePathShown = false;
    if (useTrash) {
        if (FSelectedCount == 1) {
            LabelMessage->setText(LoadResString(rsDelTrashOne));
            LabelDocDescription->setText(FDocName);
        } else {
            LabelMessage->setText(SafeFormat(LoadResString(rsDelTrashSeveral), {FSelectedCount}));
            LabelDocDescription->setText(SafeFormat(LoadResString(rsDelCount), {FSelectedCount}));
        }
        LabelDocDescription->setVisible(true);
    } else if (FSelectedCount == 1) {
        LabelMessage->setText(LoadResString(rsDelPermanentOne));
        // The path appears only when that file is really about to go: box ticked, name known, file
        // present. The flag must be set before ShowDocDescription, which reads it.
        FFilePathShown = CBDeleteFiles->isChecked() && !FFileName.isEmpty() && QFileInfo::exists(FFileName);
        ShowDocDescription();
        LabelDocDescription->setVisible(true);
    } else {
        LabelMessage->setText(SafeFormat(LoadResString(rsDelPermanentSeveral), {FSelectedCount}));
        LabelDocDescription->setVisible(false);
    }

    FWarningImage = useTrash ? kImageTrash : kImagePermanent;
    showPicture(ImageWarning, FWarningImage);

    const bool permanentlyVisible = FCanUseTrash && FAllowDeletePermanently;
    CBDeletePermanently->setVisible(permanentlyVisible);
    // With trash and permission the file box appears only once permanent deletion is ticked.
    // Without a usable trash it shows at once, in place of the hidden permanent box. With trash
    // but no permission both boxes are hidden.
    CBDeleteFiles->setVisible(permanentlyVisible ? CBDeletePermanently->isChecked() : !FCanUseTrash);

    // With neither a usable trash nor permission for permanent deletion nothing can be done, so
    // only No and Help remain.
    BtnYes->setEnabled(FCanUseTrash || FAllowDeletePermanently);
}

}  // namespace zv
