// The OCR page of the options dialog: the recognition software and its parameters, the file
// and folder choosers, the macro and cloud buttons and the recognition test.

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "foundation/common_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/platform/accounts.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/ui/folder_dialog.h"
#include "foundation/ui_seams.h"
#include "options/form_opt_rest_api.h"
#include "options/form_options.h"
#include "options/form_options_widgets.h"
#include "options/ocr_page_rules.h"
#include "options/option_model.h"
#include "options/options_pages.h"
#include "options/script_editor_hook.h"
#include "scanning/frames/image_frame.h"
#include "scanning/ocr/ocr_engines.h"

namespace zv {

namespace {

ZV_RESTEXT(rsOptOcrNotFoundTitle, "Nicht gefunden");
// The single %s takes one text from SafeFormat: the item text of the chosen recognition software.
ZV_RESTEXT(rsOptOcrNotFound, "%s wurde nicht gefunden.");
ZV_RESTEXT(rsOptOcrNotExecutable, "\"%s\" ist keine ausführbare Programmdatei.");
// The ampersand marks T as the keyboard mnemonic. The action and the push button both show this
// text, so both carry it.
ZV_RESTEXT(rsOptOcrTest, "&Testen");
ZV_RESTEXT(rsOptOcrTestHint, "OCR-Software testen");
ZV_RESTEXT(rsOptOcrTesseractInfo,
           "<a href=\"https://github.com/tesseract-ocr/tesseract\">Tesseract</a> ist eine Open-Source-OCR-Engine, "
           "verfügbar unter der <a href=\"https://www.apache.org/licenses/LICENSE-2.0\">Apache-2.0-Lizenz</a>.");
ZV_RESTEXT(rsOptOcrPdfAlone,
           "Sie haben PDF als Format der OCR-Software gewählt. Markieren Sie bitte auch mindestens ein Grafikformat "
           "(jpg, bmp, tif o.a.) , um festzulegen, in welchem Format die Bilder im PDF-Dokument eingebettet werden.");
ZV_RESTEXT(rsOptOcrFolderTitle, "Zielverzeichnis wählen");
ZV_RESTEXT(rsOptOcrImportant, "Wichtig");
// The numbered placeholders fix which argument goes where, so a translation may swap their order:
// %0 is the program, %1 the name of the recommended setting.
ZV_RESTEXT(rsOptOcrRecommended, "Für %0:s ist die Einstellung \"%1:s\" empfohlen.");
ZV_RESTEXT(rsOptOcrIndirectOnly, "Nur OCR");
// Starts with its own line break because it is appended directly to the recommendation text.
ZV_RESTEXT(rsOptOcrIndirectGerman,
           "\nDeaktivieren Sie diese Option nur, wenn Sie OmniPage optimal für ihre Anforderungen eingestellt haben.");
ZV_RESTEXT(rsOptOcrContinueAnyway, "Möchten Sie trotzdem fortfahren?");
ZV_RESTEXT(rsOptOcrAttachmentsTitle, "Bitte beachten");
// This text, the link text and the two that follow are joined into one paragraph without
// separators, so the blanks at their ends and starts must stay.
ZV_RESTEXT(rsOptOcrAttachments1, "Normale Dateianlagen sind auch ohne ");
ZV_RESTEXT(rsOptOcrAttachmentsLink, "diese Option");
ZV_RESTEXT(rsOptOcrAttachments2, " durchsuchbar. Die Texterkennung ist nur nötig, wenn Sie regelmäßig gescannte ");
ZV_RESTEXT(rsOptOcrAttachments3, "Anlagen erhalten. Die Texterkennung verlangsamt den E-Mail-Import.");
ZV_RESTEXT(rsOptOcrTestResult,
           "Eine Grafik mit folgendem Inhalt wurde getestet:\n\"%0:s\"\n\nDie OCR-Software hat folgendes erkannt:\n"
           "\"%1:s\".");

// Help topics passed along with the message boxes and the file dialog of this page. The
// attachments topic is also written into a link inside a message.
constexpr int kHelpOcr = 4550;
constexpr int kHelpOcrIndirect = 4562;
constexpr int kHelpOcrHotFolder = 4564;
constexpr int kHelpOcrAttachments = 4566;

// The product page of the cloud recognition service.
const char* const kOcrCloudProductPage = "https://azure.microsoft.com/products/ai-services/ai-vision";

// Runs the handler when the drop-down list of a combo box closes.
class TPopupClosedFilter : public QObject {
public:
    // The parent owns the filter, so it lives as long as the combo box it is created for and needs
    // no explicit removal.
    TPopupClosedFilter(QObject* parent, std::function<void()> closed) : QObject(parent), m_closed(std::move(closed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter has to be installed on the popup window, not on the combo box itself: the
        // Hide event wanted here is the one sent to the drop-down list.
        if (event->type() == QEvent::Hide)
            CaughtSlot(m_closed)();
        // The base class does not consume the event, so the popup still receives its Hide event
        // after the handler has run.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_closed;
};

// Places a widget directly below the anchor. The anchor's parent must be laid out by a QVBoxLayout
// that holds the anchor itself: with the anchor at index 3 the new widget goes to index 4 and the
// rest moves down.
void insertAfter(QWidget* anchor, QWidget* widget)
{
    auto* layout = qobject_cast<QVBoxLayout*>(anchor->parentWidget()->layout());
    layout->insertWidget(layout->indexOf(anchor) + 1, widget);
}

}  // namespace

// ---------------------------------------------------------------- widgets

void TFormOptions::buildOcrPage()
{
    QWidget* page = Pages[FindPageIndex(QStringLiteral("TabSh6aOCR"))];
    // The page's own label names; one label serves the program and the macro edit.
    for (const auto& [from, to] : {std::pair{"LabelCoboxOcrLanguage", "LabelOcrLanguage"},
                                   std::pair{"LabelCoboxOcrValidFormats", "LabelOcrValidFormats"},
                                   std::pair{"LabelCoboxOcrExecuteTime", "LabelOcrExecuteTime"},
                                   std::pair{"LabelOcrExeName", "LabelOcrFileName"}}) {
        // Renaming must come before the lookups below, which already use the new names, such as
        // LabelOcrFileName.
        if (auto* label = page->findChild<QLabel*>(QLatin1String(from)))
            label->setObjectName(QLatin1String(to));
    }
    // Shown with either of two controls: the form shows them itself.
    for (const char* name : {"LabelOcrFileName", "LabelOcrValidFormats"}) {
        if (auto* label = page->findChild<QLabel*>(QLatin1String(name)))
            label->setBuddy(nullptr);
    }
    if (auto* label = page->findChild<QLabel*>(QStringLiteral("LabelOcrMacroName"))) {
        // deleteLater removes the label only once control returns to the event loop. Clearing the
        // name and hiding it at once keeps it from being found or seen until then.
        label->setObjectName(QString());
        label->hide();
        label->deleteLater();
    }

    if (auto* formats = page->findChild<QComboBox*>(QStringLiteral("CoboxOcrValidFormats"))) {
        auto* fixed = new QLineEdit(page);
        fixed->setObjectName(QStringLiteral("EditOcrValidFormatsDummy"));
        fixed->setReadOnly(true);
        insertAfter(formats, fixed);
        // The view's window is the popup container of the combo box, which is what gets hidden
        // when the list closes.
        formats->view()->window()->installEventFilter(
            new TPopupClosedFilter(formats, [this] { CoboxOcrValidFormatsPropertiesCloseUp(); }));
    }

    for (const char* name : {"EditOcrExeName", "EditOcrMacroName", "EditOcrPathName"}) {
        auto* edit = page->findChild<QLineEdit*>(QLatin1String(name));
        if (!edit)
            continue;
        QAction* button = edit->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
        // The action is named after its edit, giving for example EditOcrExeNameButton.
        // UpdateOcrControls looks it up under that name to show or hide it.
        button->setObjectName(QLatin1String(name) + QStringLiteral("Button"));
        // All three edits share one handler, which is not told which button was pressed and works
        // out the target edit from what is visible.
        connect(button, &QAction::triggered, this, CaughtSlot([this] { EditOcrFileNameButtonClick(); }));
    }

    auto* info = new QLabel(page);
    info->setObjectName(QStringLiteral("LinkLabelOCR"));
    info->setWordWrap(true);
    connect(info, &QLabel::linkActivated, this, CaughtSlot([](const QString& link) { LinkLabelLinkClick(link); }));
    // The info label belongs directly under the path edit; without that edit it goes to the end of
    // the page.
    if (auto* path = page->findChild<QLineEdit*>(QStringLiteral("EditOcrPathName")))
        insertAfter(path, info);
    else
        page->layout()->addWidget(info);

    ActOcrTest = new QAction(LoadResString(rsOptOcrTest), this);
    ActOcrTest->setObjectName(QStringLiteral("ActOcrTest"));
    ActOcrTest->setToolTip(LoadResString(rsOptOcrTestHint));
    connect(ActOcrTest, &QAction::triggered, this,
            CaughtSlot([this] { executeAction(ActOcrTest, [this] { ActOcrTestExecute(); }); }));
    BtnOcrTest = new QPushButton(ActOcrTest->text(), page);
    BtnOcrTest->setObjectName(QStringLiteral("BtnOcrTest"));
    BtnOcrTest->setToolTip(ActOcrTest->toolTip());
    // The button only triggers the action, so a click and the action itself take the same route
    // through executeAction, and a disabled action ignores the click.
    connect(BtnOcrTest, &QPushButton::clicked, ActOcrTest, &QAction::trigger);
    static_cast<QVBoxLayout*>(page->layout())->addWidget(BtnOcrTest);

    if (auto* button = page->findChild<QPushButton*>(QStringLiteral("BtnOcrMacro")))
        connect(button, &QPushButton::clicked, this, CaughtSlot([this] { BtnOcrMacroClick(); }));
    if (auto* button = page->findChild<QPushButton*>(QStringLiteral("BtnOcrAzureOpt")))
        connect(button, &QPushButton::clicked, this, CaughtSlot([this] { BtnOcrAzureOptClick(); }));

    // These are the fixed parts of the request. SetupOcrOpenDialog adjusts it for the chosen
    // software, and each click works on a copy.
    OpenDlgOcrFileName.owner = this;
    OpenDlgOcrFileName.fileMustExist = true;
    OpenDlgOcrFileName.helpContext = kHelpOcr;
}

// Gives the text the software list shows for a kind, so messages use the same wording as the combo
// box. An item that does not exist gives an empty text.
QString TFormOptions::ocrItemText(TOcrSoftware kind) const
{
    return OptionsControlItems(QStringLiteral("CoboxOcrSoftware")).value(OcrItemOfSoftware(kind));
}

// Writes a value into the model and into the visible edit, so the two cannot drift apart. The
// model is set even if the edit does not exist.
void TFormOptions::setOcrEditText(const QString& edit, const QString& text)
{
    m_model.SetText(edit, text);
    if (auto* widget = findChild<QLineEdit*>(edit)) {
        // The edit's change signal must stay silent here, otherwise setting the text from code
        // would look like typing by the user.
        const QSignalBlocker block(widget);
        widget->setText(text);
    }
}

// Dispatches a change by control name. The execution time shares the software handler because the
// page layout depends on both values. The test state is refreshed for every name, since it also
// depends on plain fields such as EditOcrOnComputer.
void TFormOptions::ocrControlEdited(const QString& name)
{
    if (name == QLatin1String("CoboxOcrSoftware") || name == QLatin1String("CoboxOcrExecuteTime"))
        CoboxOcrSoftwareChange();
    else if (name == QLatin1String("CBOcrIndirectMode"))
        CBOcrIndirectModeClick();
    else if (name == QLatin1String("CBOcrAttachments"))
        CBOcrAttachmentsClick();
    ActOcrTestUpdate();
}

// ---------------------------------------------------------------- controls

void TFormOptions::UpdateOcrControls(bool askQuestions)
{
    const TOcrSoftware kind = GetSelectedOcrSoftware(m_model);
    if (askQuestions) {
        SetupOcrOpenDialog(kind);
        // No converter exists here to put into the edit.
        if (kind == ocrScan2Pdf)
            setOcrEditText(QStringLiteral("EditOcrExeName"), QString());
        // The comparison ignores case: an entry beginning with "omnipage" is kept, while a path
        // left over from another program is replaced by the class name, if one is found.
        if (kind == ocrOmniPage &&
            !m_model.Text(QStringLiteral("EditOcrExeName")).toUpper().startsWith(QLatin1String("OMNIPAGE"))) {
            if (const QString className = GetOmniPageComName(); !className.isEmpty())
                setOcrEditText(QStringLiteral("EditOcrExeName"), className);
        }
        // A missing converter is only a warning: the user can still choose it by hand.
        if (OcrSoftwareMissingHere(kind))
            MessageDlgTitled(this, LoadResString(rsOptOcrNotFoundTitle),
                             SafeFormat(LoadResString(rsOptOcrNotFound), {ocrItemText(kind)}),
                             kind == ocrScan2Pdf ? TMsgDlgType::mtWarning : TMsgDlgType::mtError,
                             {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpOcr);
    }

    const TOcrPageLayout layout = OcrPageLayout(kind, m_model.Int(QStringLiteral("CoboxOcrExecuteTime")));
    ApplyOcrPageLayout(m_model, layout);
    // The script editor installs itself from above; without it the macro cannot be opened.
    m_model.SetEnabled(QStringLiteral("BtnOcrMacro"), ScriptEditorInstalled());
    // A negative forcedExecuteTime means the layout leaves the choice to the user. Otherwise the
    // combo is moved to that index with its signals blocked, so this update does not start another
    // one.
    if (auto* times = findChild<QComboBox*>(QStringLiteral("CoboxOcrExecuteTime"));
        times && layout.forcedExecuteTime >= 0) {
        const QSignalBlocker block(times);
        times->setCurrentIndex(layout.forcedExecuteTime);
    }
    // With nothing selected, the first language is shown. An empty list stays without a selection.
    if (auto* languages = findChild<QComboBox*>(QStringLiteral("CoboxOcrLanguage")); languages && languages->currentIndex() < 0) {
        const QSignalBlocker block(languages);
        languages->setCurrentIndex(0);
    }

    // The controls the model's states do not reach.
    const bool shields = !LocalScopeWritable();
    const auto show = [this](const char* name, bool visible) {
        if (auto* widget = findChild<QWidget*>(QLatin1String(name)))
            widget->setVisible(visible);
    };
    show("LabelOcrFileName", layout.fileLabel);
    show("LabelOcrValidFormats", layout.validFormatsLabel);
    show("EditOcrValidFormatsDummy", layout.validFormatsFixed);
    show("ImageShield6", shields && layout.validFormatsCombo);
    show("ImageShield7", shields && layout.shield7);
    show("Groupheader6aGlobalOpt", layout.common);
    if (auto* fixed = findChild<QLineEdit*>(QStringLiteral("EditOcrValidFormatsDummy")))
        fixed->setText(GetOcrValidFormats(m_model, kind));
    if (auto* button = findChild<QAction*>(QStringLiteral("EditOcrExeNameButton")))
        button->setVisible(layout.exeNameButton);
    if (auto* info = findChild<QLabel*>(QStringLiteral("LinkLabelOCR"))) {
        // Empties the label when it is not needed, so no text of the previously selected software
        // remains in it.
        info->setText(layout.tesseractInfo ? LoadResString(rsOptOcrTesseractInfo) : QString());
        info->setToolTip(QString());
        info->setVisible(layout.tesseractInfo);
    }
    auto* exeName = findChild<QLineEdit*>(QStringLiteral("EditOcrExeName"));
    auto* macroName = findChild<QLineEdit*>(QStringLiteral("EditOcrMacroName"));
    if (exeName && macroName) {
        // Beside the indirect-mode box the program edit takes half the width.
        const int full = std::max(macroName->width(), macroName->sizeHint().width());
        exeName->setMaximumWidth(layout.indirectMode ? full / 2 : QWIDGETSIZE_MAX);
    }

    SetupOcrOpenDialog(kind);
    ActOcrTestUpdate();
}

void TFormOptions::CoboxOcrSoftwareChange()
{
    UpdateOcrControls(true);
}

void TFormOptions::SetupOcrOpenDialog(TOcrSoftware kind)
{
    // The zv:: prefix is needed: without it the name would resolve to this member function, which
    // hides the free function of the same name.
    zv::SetupOcrOpenDialog(OpenDlgOcrFileName, kind, m_context.config->CommonFilesPath);
}

// Acts only when the box has been cleared while OmniPage is selected. Any answer but Yes,
// including closing the box, ticks it again; No is also the default button.
void TFormOptions::CBOcrIndirectModeClick()
{
    if (m_model.Bool(QStringLiteral("CBOcrIndirectMode")) || GetSelectedOcrSoftware(m_model) != ocrOmniPage)
        return;
    QString text = SafeFormat(LoadResString(rsOptOcrRecommended),
                              {QStringLiteral("OmniPage"), LoadResString(rsOptOcrIndirectOnly)});
    if (TConfiguration::CurrUsingGermanResources())
        text += LoadResString(rsOptOcrIndirectGerman);
    // The question comes last on its own line, after the German addition if there was one.
    text += u'\n' + LoadResString(rsOptOcrContinueAnyway);
    if (MessageDlgTitled(this, LoadResString(rsOptOcrImportant), text, TMsgDlgType::mtWarning,
                         {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, kHelpOcrIndirect,
                         TMsgDlgBtn::mbNo)
        == mrYes)
        return;
    // Model and check box are both set back, the box with its signals blocked so that the restored
    // tick does not call this handler again.
    m_model.SetBool(QStringLiteral("CBOcrIndirectMode"), true);
    if (auto* box = findChild<QCheckBox*>(QStringLiteral("CBOcrIndirectMode"))) {
        const QSignalBlocker block(box);
        box->setChecked(true);
    }
}

// Shown only when the option is switched on and the German resources are in use; switching it off
// is silent. It informs without asking, so the option stays set.
void TFormOptions::CBOcrAttachmentsClick()
{
    if (!TConfiguration::CurrUsingGermanResources() || !m_model.Bool(QStringLiteral("CBOcrAttachments")))
        return;
    const QString text = LoadResString(rsOptOcrAttachments1) +
                         QStringLiteral("<a href=\"helpcontext:%1\">").arg(kHelpOcrAttachments) +
                         LoadResString(rsOptOcrAttachmentsLink) + QStringLiteral("</a>") +
                         LoadResString(rsOptOcrAttachments2) + LoadResString(rsOptOcrAttachments3);
    MessageDlgTitled(this, LoadResString(rsOptOcrAttachmentsTitle), text, TMsgDlgType::mtWarning,
                     {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpOcrAttachments);
}

// Runs when the list closes rather than on each tick, so a user who marks PDF first and an image
// format next is not interrupted. The choice itself is left unchanged.
void TFormOptions::CoboxOcrValidFormatsPropertiesCloseUp()
{
    auto* formats = findChild<QComboBox*>(QStringLiteral("CoboxOcrValidFormats"));
    if (formats && OcrPdfAloneChosen(formats->currentText()))
        MessageDlgText(this, LoadResString(rsOptOcrPdfAlone), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// ---------------------------------------------------------------- buttons

void TFormOptions::EditOcrFileNameButtonClick()
{
    // Typed text must reach the model first, because the visibility checks, start folder and
    // selected software below are all read from there.
    ControlsToModel();
    const TOcrSoftware kind = GetSelectedOcrSoftware(m_model);
    // A visible path edit means a folder is wanted. Otherwise a file is chosen, for the program
    // edit if that is visible and else for the macro edit.
    if (m_model.Visible(QStringLiteral("EditOcrPathName"))) {
        const QString chosen =
            SelectFolder(LoadResString(rsOptOcrFolderTitle), m_model.Text(QStringLiteral("EditOcrPathName")));
        if (chosen.isEmpty())
            return;
        // The trailing slash lets the subfolder names be appended directly.
        const QString folder = WithTrailingSlash(chosen);
        // Does nothing for an existing folder, asks before creating one and reports a failure
        // without ending the whole operation.
        const auto offerFolder = [this](const QString& path, bool withParents) {
            if (QDir(path).exists() || !ConfirmCreateFolder(path))
                return;
            // A subfolder is made only inside an existing folder: a declined folder stays uncreated.
            if (!(withParents ? QDir().mkpath(path) : QDir().mkdir(path)))
                MessageDlgText(this, SafeFormat(LoadResString(rsFolderNotCreated), {path}), TMsgDlgType::mtError,
                               {TMsgDlgBtn::mbOK});
        };
        // The main folder comes first and may create its missing parents; the subfolders rely on
        // it being there.
        offerFolder(folder, true);
        for (const QString& sub : OcrHotFolderSubfolders())
            offerFolder(folder + sub, false);
        // The chosen path is entered even if the user declined to create folders.
        setOcrEditText(QStringLiteral("EditOcrPathName"), folder);
        MessageDlgTitled(this, ocrItemText(kind), OcrHotFolderMessage(folder), TMsgDlgType::mtInformation,
                         {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpOcrHotFolder);
        return;
    }
    const QString edit =
        m_model.Visible(QStringLiteral("EditOcrExeName")) ? QStringLiteral("EditOcrExeName") : QStringLiteral("EditOcrMacroName");
    // A copy, so the start folder and file name set for this call do not remain in the shared
    // request.
    TOpenFileDialogRequest request = OpenDlgOcrFileName;
    const QFileInfo current(m_model.Text(edit));
    // Only an existing file preselects folder and name. Otherwise the dialog starts with what
    // SetupOcrOpenDialog prepared.
    if (!current.filePath().isEmpty() && current.isFile()) {
        request.initialDir = WithTrailingSlash(current.absolutePath());
        request.fileName = current.fileName();
    }
    const QString chosen = ExecuteOpenFileDialog(request);
    if (chosen.isEmpty())
        return;
    // The programs' dialog offers every file: only one that can be run is taken.
    if ((kind == ocrExeName || kind == ocrScan2Pdf) && !QFileInfo(chosen).isExecutable()) {
        MessageDlgText(this, SafeFormat(LoadResString(rsOptOcrNotExecutable), {chosen}), TMsgDlgType::mtWarning,
                       {TMsgDlgBtn::mbOK});
        return;
    }
    setOcrEditText(edit, chosen);
}

void TFormOptions::BtnOcrMacroClick()
{
    IScriptEditor* editor = ScriptEditor();
    if (!editor)
        return;
    // Brings a macro name just typed into the model before it is handed to the editor.
    ControlsToModel();
    const QString macro = m_model.Text(QStringLiteral("EditOcrMacroName"));
    const QString saved = editor->EditFile(this, macro);
    // A macro saved anew: the edit takes its name.
    if (!QFileInfo(macro).isFile() && !saved.isEmpty() && QFileInfo(saved).isFile())
        setOcrEditText(QStringLiteral("EditOcrMacroName"), saved);
}

void TFormOptions::BtnOcrAzureOptClick()
{
    TConfiguration& config = *m_context.config;
    // The dialog call requires this variable, but its value is not used afterwards on this page.
    bool showResults = false;
    TFormOptRestApi::ShowFormOptRestApi(this, ocrItemText(ocrAzure), QString::fromLatin1(kOcrCloudProductPage),
                                        config.AzureOcrUrl, config.AzureOcrKey, false, showResults);
}

// ---------------------------------------------------------------- test

void TFormOptions::ActOcrTestUpdate()
{
    // The action exists only once buildOcrPage has run; the button is created right after it, so
    // this one check covers both.
    if (!ActOcrTest)
        return;
    const bool enabled = OcrTestEnabled(GetSelectedOcrSoftware(m_model), m_model.Text(QStringLiteral("EditOcrOnComputer")),
                                        GetWinComputerName(), GetWinUserName());
    ActOcrTest->setEnabled(enabled);
    m_model.SetEnabled(QStringLiteral("BtnOcrTest"), enabled);
    BtnOcrTest->setEnabled(enabled);
}

void TFormOptions::ActOcrTestExecute()
{
    ControlsToModel();
    const TOcrSoftware kind = GetSelectedOcrSoftware(m_model);
    // The test uses the values now on the page, not the saved configuration, so settings can be
    // tried before they are accepted.
    TOcrTestSettings tested{kind, GetOcrProgramName(m_model, kind), GetOcrLanguageId(m_model),
                            GetOcrValidFormats(m_model, kind)};
    // Also after an engine error: the program name the engine resolved.
    const auto copyBack = qScopeGuard([this, kind, &tested] {
        if (kind == ocrOmniPage)
            setOcrEditText(QStringLiteral("EditOcrExeName"), tested.program);
    });
    // The engine may change the program name in the settings passed in, which is why they are not
    // const. If it throws, the result message is skipped.
    const QString recognised = RunOcrSelfTest(tested);
    MessageDlgText(this,
                   SafeFormat(LoadResString(rsOptOcrTestResult), {OcrSelfTestLines().join(u'\n'), recognised}),
                   TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

}  // namespace zv
