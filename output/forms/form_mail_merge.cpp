/*
 * Edits a letter template and merges it with contacts, either into one new window or into one PDF
 * per contact that is then imported into the archive. Execute turns the contact query into rows by
 * ContactRows, and the window keeps a copy of them; a window built without contacts is a plain
 * editor, which also shows merge results. FileName and the document's modified flag are the state
 * that loading, saving, merging and closing share, and UpdateDocumentName has to follow a change
 * of FileName to keep the title right. The printer object holds the page layout for printing and
 * PDF export alike.
 */
#include "output/forms/form_mail_merge.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QSignalBlocker>
#include <QFormLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <QSplitter>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>

#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "capture/import/import_profiles.h"
#include "capture/import/importer.h"
#include "database/custom_create_doc_setting.h"
#include "database/field_attrs.h"
#include "forms/form_db_edit.h"
#include "database/dataaccess/dataset.h"
#include "database/dmodul.h"
#include "database/dmodul_services.h"
#include "foundation/confirmations.h"
#include "foundation/date_text.h"
#include "foundation/files/file_paths.h"
#include "foundation/task_message_dlg.h"
#include "foundation/ui/context_help.h"
#include "foundation/ixa_types.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "output/forms/file_dialog_filter.h"
#include "output/report/report_builder.h"
#include "output/mailmerge/mail_merge_address.h"

namespace zv {

namespace {

// Whether the file lies in or below the folder: existing paths by their canonical form, file
// names with case.
bool isInFolder(const QString& fileName, const QString& folder)
{
    if (folder.isEmpty() || fileName.isEmpty())
        return false;
    // canonicalFilePath resolves links but returns an empty string for a path that does not exist;
    // such a path is compared in its cleaned absolute form.
    const auto canonical = [](const QString& path) {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        return resolved.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : resolved;
    };
    // The closing slash on both sides keeps a folder from matching one whose name merely begins
    // the same: "/a/Template2/" does not start with "/a/Template/". The file's folder is tested
    // and not the file, so the file itself need not exist yet.
    const QString folderPath = canonical(folder) + u'/';
    return canonical(QFileInfo(fileName).absolutePath()).append(u'/').startsWith(folderPath);
}

// The kinds a template can be saved in with its fields.
bool isWritableKind(const QString& suffix)
{
    static const QStringList kinds{"htm", "html", "docx", "doc", "rtf", "odt"};
    return kinds.contains(suffix.toLower());
}

// The save dialog's filter; its entries in this order.
const QString kSaveFilter = QStringLiteral(
    "HyperText (*.htm; *.html)|*.htm; *.html|Word (*.docx; *.doc)|*.docx; *.doc|Rich Text Format (*.rtf)|*.rtf|"
    "OpenDocument (*.odt)|*.odt");

// The save dialog's entry (from 1) of the kind.
int saveFilterIndex(const QString& suffix)
{
    // The numbers follow the entries of kSaveFilter and have to change with them. "DOC" becomes
    // "doc" and gives 2; "htm", "html" and unknown kinds fall through to 1.
    const QString kind = suffix.toLower();
    if (kind == QStringLiteral("docx") || kind == QStringLiteral("doc"))
        return 2;
    if (kind == QStringLiteral("rtf"))
        return 3;
    if (kind == QStringLiteral("odt"))
        return 4;
    return 1;
}

// The small paragraph dialog: left indent and the spacing before and after the paragraph.
class TParagraphDialog : public QDialog {
public:
    TParagraphDialog(const QTextBlockFormat& format, QWidget* parent) : QDialog(parent)
    {
        auto* layout = new QFormLayout(this);
        Indent = new QDoubleSpinBox(this);
        Indent->setRange(0, 20);
        Indent->setSingleStep(0.25);
        Indent->setValue(format.leftMargin() / kPixelsPerCm);
        Before = new QDoubleSpinBox(this);
        // The range has to be set before the value, because setValue cuts to the range in force: a
        // spacing of 150 points would end at the spin box's default maximum of 99.99.
        Before->setRange(0, 200);
        Before->setValue(format.topMargin() / kPixelsPerPoint);
        After = new QDoubleSpinBox(this);
        After->setRange(0, 200);
        After->setValue(format.bottomMargin() / kPixelsPerPoint);
        layout->addRow(LoadResString(rsMailMergeIndentLeft), Indent);
        layout->addRow(LoadResString(rsMailMergeSpaceBefore), Before);
        layout->addRow(LoadResString(rsMailMergeSpaceAfter), After);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addRow(buttons);
        // The menu caption serves as the title, without the dots that announce a dialog.
        setWindowTitle(QString(LoadResString(rsMailMergeParagraph)).remove(QStringLiteral("...")));
    }
    // Writes the three margins back in pixels and leaves the other properties of the format alone.
    // An indent of 2 cm becomes 2 * 96 / 2.54 = 75.6 pixels, a spacing of 12 points 12 * 96 / 72 =
    // 16 pixels, the reverse of the division in the constructor.
    void apply(QTextBlockFormat& format) const
    {
        format.setLeftMargin(Indent->value() * kPixelsPerCm);
        format.setTopMargin(Before->value() * kPixelsPerPoint);
        format.setBottomMargin(After->value() * kPixelsPerPoint);
    }

private:
    // The document's layout works in pixels of 96 per inch.
    static constexpr double kPixelsPerCm = 96.0 / 2.54;
    static constexpr double kPixelsPerPoint = 96.0 / 72.0;
    QDoubleSpinBox* Indent;
    QDoubleSpinBox* Before;
    QDoubleSpinBox* After;
};

}  // namespace

// The pointer, not the number of rows, decides the mode: null makes a plain editor, while an empty
// list still makes a merge window with its commands enabled. The rows are copied, so the caller's
// list may go once the constructor returns.
TFormMailMerge::TFormMailMerge(const QList<TMailMergeRow>* contacts, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMailMerge"));
    FMailMerge = contacts != nullptr;
    if (contacts)
        m_contacts = *contacts;
    // The path ends with a slash, and SaveProposal relies on that when it appends a file name
    // directly.
    FFilePath = ConfigurationOrDefaults().CommonFilesPath + QStringLiteral("Template/MailMerge/");
    QDir().mkpath(FFilePath);
    auto* splitter = new QSplitter(this);
    GridContacts = new QTreeWidget(splitter);
    GridContacts->setColumnCount(1);
    GridContacts->setRootIsDecorated(false);
    GridContacts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RichEditControl = new QTextEdit(splitter);
    RichEditControl->setAcceptRichText(true);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    for (const TMailMergeRow& row : m_contacts) {
        auto* item = new QTreeWidgetItem(GridContacts, QStringList{row.value(QStringLiteral("matchcode"))});
        item->setData(0, Qt::UserRole, row.value(QStringLiteral("contactguid")));
    }
    GridContacts->setVisible(FMailMerge);
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setPageLayout(MailMergeDefaultPageLayout());
    // Needs RichEditControl, to whose signals it connects. Many actions are made there without a
    // caption and get their text from LocalizeControls, so the two calls belong together in this
    // order.
    createActions();
    LocalizeControls();
    SetHelpContext(this, kMailMergeHelpContext);
    InstallContextHelp(this);
    connect(RichEditControl->document(), &QTextDocument::modificationChanged, this, &TFormMailMerge::updateTitle);
    RichEditControl->document()->setModified(false);
    UpdateDocumentName();
    // Without the data module, or with objects of another class in it, both pointers stay null.
    // Merging to PDF still works then, but writes no protocol and imports nothing.
    if (TDModul* module = DModul()) {
        DocArchive = dynamic_cast<TArchiveDB*>(module->DocArchive());
        ContactDB = dynamic_cast<TContactDB*>(module->ContactDB());
    }
}

void TFormMailMerge::createActions()
{
    // The object name comes from the resource's id and not from the translated title, so it is the
    // same in every language.
    const auto bar = [this](const ResText& title) {
        QToolBar* toolBar = addToolBar(LoadResString(title));
        toolBar->setObjectName(QString::fromLatin1(title.id));
        return toolBar;
    };
    QToolBar* start = bar(rsMailMergeTabStart);
    ActFileOpen = start->addAction(QString(), this, [this] { OpenDocument(); });
    ActFileSave = start->addAction(QString(), this, [this] { SaveDocument(); });
    ActFileSaveAs = start->addAction(QString(), this, [this] { SaveDocumentAs(); });
    ActFilePrint = start->addAction(QString(), this, [this] { printDocument(); });
    ActSaveAsPDF = start->addAction(QString());
    start->addSeparator();
    const auto format = [this, start](const ResText& caption, auto apply) {
        QAction* action = start->addAction(LoadResString(caption));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, apply](bool on) {
            // The format holds just the one property being switched, and merging leaves the others
            // as they are: making a selection bold keeps its fonts and colours. Without a
            // selection the change applies to the text typed next.
            QTextCharFormat change;
            apply(change, on);
            RichEditControl->mergeCurrentCharFormat(change);
        });
        return action;
    };
    QAction* bold = format(rsMailMergeBold, [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    QAction* italic = format(rsMailMergeItalic, [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
    QAction* underline = format(rsMailMergeUnderline, [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });
    // The way back: the three buttons show the format at the caret. setChecked emits toggled but
    // not triggered, to which the commands are connected, so following the caret does not change
    // the text.
    connect(RichEditControl, &QTextEdit::currentCharFormatChanged, this, [bold, italic, underline](const QTextCharFormat& f) {
        bold->setChecked(f.fontWeight() >= QFont::Bold);
        italic->setChecked(f.fontItalic());
        underline->setChecked(f.fontUnderline());
    });
    for (const auto& [caption, alignment] : {std::pair{rsMailMergeAlignLeft, Qt::AlignLeft},
                                             std::pair{rsMailMergeAlignCenter, Qt::AlignHCenter},
                                             std::pair{rsMailMergeAlignRight, Qt::AlignRight}}) {
        // A plain variable for the lambda to capture, in place of the structured binding.
        const Qt::Alignment align = alignment;
        start->addAction(LoadResString(caption), this, [this, align] { RichEditControl->setAlignment(align); });
    }
    auto* caseMenu = new QMenu(this);
    const auto changeCase = [this](bool upper) {
        QTextCursor cursor = RichEditControl->textCursor();
        if (!cursor.hasSelection())
            return;
        // selectedText marks paragraph ends with U+2029, which insertText turns into paragraphs
        // again, so a selection over several paragraphs keeps its breaks. The insertion replaces
        // the selection.
        const QString text = cursor.selectedText();
        cursor.insertText(upper ? text.toUpper() : text.toLower());
    };
    caseMenu->addAction(LoadResString(rsMailMergeUpperCase), this, [changeCase] { changeCase(true); });
    caseMenu->addAction(LoadResString(rsMailMergeLowerCase), this, [changeCase] { changeCase(false); });
    ActChangeCase = start->addAction(QString());
    ActChangeCase->setMenu(caseMenu);
    // The font-name and font-size boxes, as long as the configuration's drop-down lists.
    auto* fontName = new QFontComboBox(start);
    auto* fontSize = new QComboBox(start);
    fontSize->setEditable(true);
    for (const int size : QFontDatabase::standardSizes())
        fontSize->addItem(QString::number(size));
    for (QComboBox* box : {static_cast<QComboBox*>(fontName), fontSize})
        box->setMaxVisibleItems(ConfigurationOrDefaults().DropDownCount);
    start->addWidget(fontName);
    start->addWidget(fontSize);
    connect(fontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        QTextCharFormat change;
        change.setFontFamilies(font.families());
        RichEditControl->mergeCurrentCharFormat(change);
    });
    connect(fontSize, &QComboBox::textActivated, this, [this](const QString& text) {
        bool ok = false;
        // The box is editable, so the text may be anything: "abc", 0 and negative sizes leave the
        // document as it is.
        const double size = text.toDouble(&ok);
        if (!ok || size <= 0)
            return;
        QTextCharFormat change;
        change.setFontPointSize(size);
        RichEditControl->mergeCurrentCharFormat(change);
    });
    connect(RichEditControl, &QTextEdit::currentCharFormatChanged, this, [fontName, fontSize](const QTextCharFormat& f) {
        // Without the block, moving the caret into text of another font would make the name box
        // emit currentFontChanged, and its slot would write that font back into the document.
        const QSignalBlocker blockName(fontName);
        const QSignalBlocker blockSize(fontSize);
        fontName->setCurrentFont(f.font());
        fontSize->setEditText(QString::number(f.font().pointSizeF()));
    });
    ActFontDialog = start->addAction(QString(), this, [this] { showFontDialog(); });
    ActParagraphDialog = start->addAction(QString(), this, [this] { showParagraphDialog(); });

    QToolBar* insert = bar(rsMailMergeTabInsert);
    auto* breaksMenu = new QMenu(this);
    breaksMenu->addAction(LoadResString(rsMailMergePageBreak), this, [this] {
        QTextCursor cursor = RichEditControl->textCursor();
        // The new paragraph starts from the current one's format, so alignment and indents
        // continue after the break; only the break before it is added.
        QTextBlockFormat block = cursor.blockFormat();
        block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor.insertBlock(block);
        block.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    });
    ActBreaks = insert->addAction(QString());
    ActBreaks->setMenu(breaksMenu);

    QToolBar* layout = bar(rsMailMergeTabLayout);
    auto* marginsMenu = new QMenu(this);
    for (const auto& [caption, millimetres] : {std::pair{rsMailMergeMarginsNormal, 20.0},
                                               std::pair{rsMailMergeMarginsNarrow, 12.7},
                                               std::pair{rsMailMergeMarginsWide, 30.0}}) {
        const double margin = millimetres;
        marginsMenu->addAction(LoadResString(caption), this, [this, margin] {
            // Goes to the printer's page layout, which printing and PDF export use; the text in
            // the editor is not touched.
            m_printer->setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
        });
    }
    ActMargins = layout->addAction(QString());
    ActMargins->setMenu(marginsMenu);
    ActPageSetupDialog = layout->addAction(QString(), this, [this] { showPageSetupDialog(); });

    QToolBar* mailings = bar(rsMailMergeTabMailings);
    ActInsertMergeField = mailings->addAction(QString(), this, [this] {
        // Built at each call, because Execute fills MergeFields only after the constructor has
        // run. The labels keep the order of MergeFields, so the chosen index leads back to the
        // field's name; a negative index means that nothing was chosen.
        QStringList labels;
        for (const auto& field : MergeFields)
            labels << field.second;
        const int index = SelectStringFromList(labels, QString(LoadResString(rsMailMergeInsertField)));
        if (index >= 0)
            InsertFieldAtCaret(MergeFields.at(index).first);
    });
    ActMailMergeInsertAddress = mailings->addAction(QString(), this, [this] { InsertAddressAtCaret(); });
    ActMergeToNewDocument = mailings->addAction(QString(), this, [this] { MergeToNewDocument(); });
    ActMergeToPDFs = mailings->addAction(QString(), this, [this] { ActMergeToPDFsExecute(); });

    QToolBar* view = bar(rsMailMergeTabView);
    QAction* help = view->addAction(LoadResString(rsMailMergeHelp), this, [] { ShowHelpContext(kMailMergeHelpContext); });
    ActFileCloseWindow = view->addAction(QString(), this, &QWidget::close);
    SetHelpContext(help, kMailMergeHelpContext);

    // A result window or plain editor has no contacts, so the commands that need them are disabled
    // there.
    for (QAction* action : {ActMailMergeInsertAddress, ActInsertMergeField, ActMergeToNewDocument, ActMergeToPDFs})
        action->setEnabled(FMailMerge);
    // Gives the common topic to actions that have none yet. It has to run after the tool bars are
    // filled and after the help action has received its own topic, which would otherwise count as
    // missing.
    const QList<QToolBar*> bars = findChildren<QToolBar*>();
    for (QToolBar* toolBar : bars)
        for (QAction* action : toolBar->actions())
            if (HelpContextOf(action) == 0)
                SetHelpContext(action, kMailMergeItemHelpContext);

    // The application menu: the file commands and help.
    FileMenu = menuBar()->addMenu(LoadResString(rsMailMergeFileMenu));
    // The menu shares the tool bars' action objects, so captions set later and enabled states
    // apply in both places.
    FileMenu->addActions({ActFileOpen, ActFileSave, ActFileSaveAs, ActFilePrint, ActSaveAsPDF});
    FileMenu->addSeparator();
    FileMenu->addActions({help, ActFileCloseWindow});

    connect(ActSaveAsPDF, &QAction::triggered, this, [this] {
        QFileDialog dialog(this, QString(LoadResString(rsMailMergeSaveAsPdf)).remove(u'&'),
                           QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                           QtFileDialogFilter(QStringLiteral("Adobe Acrobat (*.pdf)|*.pdf")));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            ExportToPdf(dialog.selectedFiles().first(), QGuiApplication::keyboardModifiers() & Qt::ShiftModifier, true);
    });
}

void TFormMailMerge::InsertAddressAtCaret()
{
    // textCursor returns a copy. The insertion goes through that copy, so it has to be handed back
    // afterwards, or the visible caret would not follow to the copy's position.
    QTextCursor cursor = RichEditControl->textCursor();
    InsertAddressBlock(cursor);
    // The editor's own cursor goes on after the block, in the plain format.
    RichEditControl->setTextCursor(cursor);
    RichEditControl->setCurrentCharFormat(cursor.charFormat());
}

// Works like InsertAddressAtCaret, for a single field: the cursor is handed back and its format is
// taken over for what is typed next.
void TFormMailMerge::InsertFieldAtCaret(const QString& name)
{
    QTextCursor cursor = RichEditControl->textCursor();
    InsertMergeField(cursor, name);
    RichEditControl->setTextCursor(cursor);
    RichEditControl->setCurrentCharFormat(cursor.charFormat());
}

// Fills a fresh copy of the template for each contact and strings the letters together in a new
// window. That window is a child of this one, which closeEvent relies on to find it, and it
// deletes itself when closed. It gets no contacts, so it cannot be merged again.
TFormMailMerge* TFormMailMerge::MergeToNewDocument()
{
    auto* result = new TFormMailMerge(nullptr, this);
    result->setWindowFlag(Qt::Window);
    result->setAttribute(Qt::WA_DeleteOnClose);
    QTextDocument* target = result->RichEditControl->document();
    const QUrl base = RichEditControl->document()->baseUrl();
    // The base address has to be set here and in each letter before its content arrives, so that
    // relative references, such as pictures, resolve as they do in the template.
    target->setBaseUrl(base);
    QTextCursor cursor(target);
    const QString html = RichEditControl->toHtml();
    for (int i = 0; i < m_contacts.size(); ++i) {
        const TMailMergeRow& values = m_contacts.at(i);
        QTextDocument letter;
        letter.setBaseUrl(base);
        letter.setHtml(html);
        // ContactRows stores the keys in lower case, so the name is lowered before the lookup: the
        // field "calcSALUT" finds "calcsalut".
        MergeRecord(letter, [&values](const QString& name) { return values.value(name.toLower()); });
        // The break stands before the second and later letters, so three contacts give two breaks
        // and no blank page at the start.
        if (i > 0) {
            QTextBlockFormat block;
            block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.insertBlock(block);
        }
        cursor.insertFragment(QTextDocumentFragment(&letter));
    }
    // A result fresh from the merge counts as unchanged: it closes without a question until the
    // user edits it.
    target->setModified(false);
    result->show();
    return result;
}

void TFormMailMerge::showFontDialog()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, RichEditControl->currentFont(), this);
    if (!ok)
        return;
    QTextCharFormat change;
    // Takes over only the properties the chosen font sets explicitly, so the merge leaves the
    // remaining ones in the text alone.
    change.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    RichEditControl->mergeCurrentCharFormat(change);
}

void TFormMailMerge::showParagraphDialog()
{
    QTextCursor cursor = RichEditControl->textCursor();
    // The dialog starts from the format at the caret, and the result replaces the format of all
    // paragraphs the selection touches, not just that of the first.
    QTextBlockFormat format = cursor.blockFormat();
    TParagraphDialog dialog(format, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.apply(format);
    cursor.setBlockFormat(format);
}

void TFormMailMerge::showPageSetupDialog()
{
    // The dialog changes m_printer itself, so the layout chosen here holds for later printing, PDF
    // export and merging in this window.
    QPageSetupDialog dialog(m_printer.get(), this);
    dialog.exec();
}

void TFormMailMerge::printDocument()
{
    QPrintDialog dialog(m_printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_printer->setDocName(LoadResString(rsMailMergeCaption));
    PrintMailMergeDocument(*RichEditControl->document(), *m_printer);
}

TFormMailMerge::~TFormMailMerge() = default;

void TFormMailMerge::LocalizeControls()
{
    GridContacts->setHeaderLabels({LoadResString(rsMailMergeContacts)});
    // An action without a hint keeps Qt's default tool tip, which is derived from its text.
    const auto set = [](QAction* action, const ResText& caption, const ResText* hint) {
        action->setText(LoadResString(caption));
        if (hint)
            action->setToolTip(LoadResString(*hint));
    };
    set(ActFileOpen, rsMailMergeOpen, nullptr);
    set(ActFileSave, rsMailMergeSave, nullptr);
    set(ActFileSaveAs, rsMailMergeSaveAs, nullptr);
    set(ActFilePrint, rsMailMergePrint, nullptr);
    set(ActInsertMergeField, rsMailMergeInsertField, nullptr);
    set(ActMergeToNewDocument, rsMailMergeToNewDocument, nullptr);
    set(ActChangeCase, rsMailMergeChangeCase, &rsMailMergeChangeCaseHint);
    set(ActBreaks, rsMailMergeBreaks, &rsMailMergeBreaksHint);
    set(ActMargins, rsMailMergeMargins, nullptr);
    set(ActFontDialog, rsMailMergeFont, &rsMailMergeFontHint);
    set(ActParagraphDialog, rsMailMergeParagraph, &rsMailMergeParagraphHint);
    set(ActPageSetupDialog, rsMailMergePageSetup, &rsMailMergePageSetupHint);
    set(ActMailMergeInsertAddress, rsMailMergeInsertAddress, &rsMailMergeInsertAddressHint);
    set(ActSaveAsPDF, rsMailMergeSaveAsPdf, &rsMailMergeSaveAsPdfHint);
    set(ActMergeToPDFs, rsMailMergeToPdfs, &rsMailMergeToPdfsHint);
    set(ActFileCloseWindow, rsMailMergeClose, &rsMailMergeCloseHint);
}

void TFormMailMerge::updateTitle()
{
    setWindowModified(RichEditControl->document()->isModified());
    // "[*]" is Qt's placeholder: it shows the modified mark when setWindowModified is true and
    // vanishes otherwise.
    setWindowTitle(DocumentName + QStringLiteral("[*] \u2013 ") +
                   LoadResString(FMailMerge ? rsMailMergeTemplateCaption : rsMailMergeResultCaption));
}

// Proposes where to save a document. A file already in or below the templates folder keeps its
// folder, others move to the templates folder; a kind that cannot be written becomes "htm". So
// "/home/x/Offer.pdf" gives the templates folder plus "Offer.htm", while "sub/Offer.docx" inside
// it stays where it is. The complete base name is kept, so "a.b.doc" does not lose its "b". An
// empty name gives an empty proposal.
QString TFormMailMerge::SaveProposal(const QString& fileName, const QString& templatesFolder)
{
    if (fileName.isEmpty())
        return {};
    const QFileInfo info(fileName);
    const QString folder = isInFolder(fileName, templatesFolder) ? info.absolutePath() + u'/' : templatesFolder;
    const QString suffix = isWritableKind(info.suffix()) ? info.suffix() : QStringLiteral("htm");
    return folder + info.completeBaseName() + u'.' + suffix;
}

QList<TMailMergeRow> TFormMailMerge::ContactRows(TFDQuery& source, QList<QPair<QString, QString>>* fields)
{
    // A query of its own on the same connection and text: the caller's keeps its row.
    TFDQuery query(source.Connection());
    query.SetSQL(source.SQL());
    // The values are copied by name once the text is set; a parameter the new query does not know
    // is passed over.
    for (int i = 0; i < source.Params().Count(); ++i)
        if (TFDParam* param = query.Params().FindParam(source.Params()[i].Name())) {
            param->SetDataType(source.Params()[i].DataType());
            param->SetValue(source.Params()[i].Value());
        }
    query.Open();
    if (fields) {
        fields->clear();
        TFieldAttrs* attrs = nullptr;
        if (TDModul* module = DModul())
            if (auto* contacts = dynamic_cast<TContactDB*>(module->ContactDB()))
                attrs = contacts->FieldAttrs();
        for (int i = 0; i < query.FieldCount(); ++i) {
            const QString name = query.Fields(i).FieldName();
            // The label shows caption and column name, as in "Ort (CITY)". Without field
            // attributes the column name stands in for the caption, giving "CITY (CITY)".
            fields->append({name, (attrs ? attrs->GetDBFieldCaption(name) : name) + QStringLiteral(" (") + name + u')'});
        }
        fields->append({QStringLiteral("calcSALUT"), LoadResString(rsMailMergeLabelSalut)});
        fields->append({QStringLiteral("calcSALUTATION"), LoadResString(rsMailMergeLabelSalutation)});
        fields->append({QStringLiteral("calcDATE"), LoadResString(rsMailMergeLabelDate)});
        // Offers calcADDRESS1 to calcADDRESS6, the same six lines that the loop over the rows
        // stores in lower case; both loops have to keep the same count.
        for (int i = 1; i <= 6; ++i)
            fields->append({QStringLiteral("calcADDRESS%1").arg(i), SafeFormat(LoadResString(rsMailMergeLabelAddress), {i})});
    }
    QList<TMailMergeRow> rows;
    const QString home = MailMergeHomeCountry();
    for (query.First(); !query.Eof(); query.Next()) {
        TMailMergeRow row;
        // Keys are stored in lower case, which the address lines below and the merge's lookup rely
        // on.
        for (int i = 0; i < query.FieldCount(); ++i)
            row.insert(query.Fields(i).FieldName().toLower(), query.Fields(i).AsString());
        // The calculated fields hold 60, 100 and 200 characters, the address lines 60 each.
        row.insert(QStringLiteral("calcdate"), DateToText(QDate::currentDate()).left(60));
        // Kept in a variable because the address lines take it as their fourth part, already cut
        // to 100 characters.
        const QString salut = TContactDB::FormatSalutation(query, false, true).left(100);
        row.insert(QStringLiteral("calcsalut"), salut);
        row.insert(QStringLiteral("calcsalutation"), TContactDB::FormatSalutation(query, true, true).left(200));
        const QStringList lines = MailMergeAddressLines(
            {row.value("company"), row.value("companyex"), row.value("department"), salut, row.value("street"),
             row.value("zip"), row.value("city"), row.value("country")},
            home);
        // Index 0 goes to "calcaddress1" and index 5 to "calcaddress6", so MailMergeAddressLines
        // has to deliver at least six lines.
        for (int i = 0; i < 6; ++i)
            row.insert(QStringLiteral("calcaddress%1").arg(i + 1), lines[i].left(60));
        rows << row;
    }
    return rows;
}

// Shows the editor and returns after it is closed. Without a query the window is a plain editor. A
// file name that is empty or names no existing file is passed over, and one that fails to load is
// reported; in these cases the window opens with a new document.
void TFormMailMerge::Execute(const QString& fileName, TFDQuery* queryContact)
{
    QList<QPair<QString, QString>> fields;
    const QList<TMailMergeRow> rows = queryContact ? ContactRows(*queryContact, &fields) : QList<TMailMergeRow>();
    TFormMailMerge form(queryContact ? &rows : nullptr);
    form.MergeFields = fields;
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile())
        form.LoadDocument(fileName);
    form.setWindowModality(Qt::ApplicationModal);
    LoadFormSettingsSafe(&form);
    form.show();
    // Modal: the caller waits until the window is closed.
    while (form.isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    SaveFormSettings(&form);
}

// FileName changes only after the template has been read. When reading fails the message is shown
// and the window goes on under its previous name.
bool TFormMailMerge::LoadDocument(const QString& fileName)
{
    try {
        LoadMailMergeTemplate(*RichEditControl->document(), fileName);
    } catch (const EZeError& error) {
        MessageDlgText(this, error.message(), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    }
    FileName = fileName;
    RichEditControl->document()->setModified(false);
    UpdateDocumentName();
    return true;
}

bool TFormMailMerge::SaveDocument()
{
    // SaveDocumentAs calls this method again, but only with a name of a writable kind, so the two
    // do not call each other endlessly. A template opened from a kind that cannot be written
    // always takes this way.
    if (FileName.isEmpty() || !isWritableKind(QFileInfo(FileName).suffix()))
        return SaveDocumentAs();
    try {
        SaveMailMergeTemplate(*RichEditControl->document(), FileName);
    } catch (const EZeError& error) {
        MessageDlgText(this, error.message(), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    }
    RichEditControl->document()->setModified(false);
    UpdateDocumentName();
    return true;
}

bool TFormMailMerge::OpenDocument()
{
    // Asked before the file dialog appears. Answering no does not discard anything yet: the
    // present document stays until another one has been loaded.
    if (!confirmDocumentClosing())
        return false;
    TOpenFileDialogRequest request;
    request.owner = this;
    request.title = LoadResString(rsMailMergeTemplateCaption);
    request.filter = GetOpenDlgFilter();
    request.initialDir = FFilePath;
    request.fileMustExist = true;
    request.defaultSuffix = QStringLiteral("docx");
    const QString chosen = ExecuteOpenFileDialog(request);
    return !chosen.isEmpty() && LoadDocument(chosen);
}

bool TFormMailMerge::SaveDocumentAs()
{
    // A template from outside the templates folder is proposed inside it, in the filter entry of
    // its kind.
    const QString proposal = SaveProposal(FileName, FFilePath);
    TOpenFileDialogRequest request;
    request.owner = this;
    request.filter = kSaveFilter;
    request.save = true;
    request.initialDir = FFilePath;
    request.defaultSuffix = QStringLiteral("htm");
    // Without a file name so far there is no proposal, and the dialog opens in the templates
    // folder with no name filled in.
    if (!proposal.isEmpty()) {
        const QFileInfo info(proposal);
        request.initialDir = info.absolutePath() + u'/';
        request.fileName = info.fileName();
        request.filterIndex = saveFilterIndex(info.suffix());
    }
    const TFileDialogAnswer answer = ExecuteFileDialog(request);
    if (answer.fileName.isEmpty())
        return false;
    QString chosen = answer.fileName;
    // The extension is appended and not exchanged, so a name with a dot such as "Offer.v2"
    // survives whole.
    if (!isWritableKind(QFileInfo(chosen).suffix())) {
        // A name of another kind gets the chosen entry's; the dialog asked only about the name
        // as it was typed.
        chosen += u'.' + GetFilterExt(kSaveFilter, answer.filterIndex);
        if (QFileInfo::exists(chosen) && ConfirmOverwrite(chosen) != mrYes)
            return false;
    }
    // SaveDocument writes to FileName, so the new name has to be in place before the call. If
    // saving fails the old name returns, and a later save does not go to the file that was
    // refused.
    const QString previous = FileName;
    FileName = chosen;
    if (!SaveDocument()) {
        FileName = previous;
        UpdateDocumentName();
        return false;
    }
    return true;
}

bool TFormMailMerge::ExportToPdf(const QString& fileName, bool, bool openAfterExport)
{
    // Tries until the export succeeds or the user gives up. Retry, the default button, starts
    // another round, which helps when the file is still open in a viewer; OK ends with false, and
    // nothing is opened.
    for (;;) {
        QString error;
        if (ExportDocumentToPdf(*RichEditControl->document(), fileName, &error, m_printer->pageLayout()))
            break;
        if (MessageDlgText(this, SafeFormat(LoadResString(rsReportFileError), {fileName}) + u'\n' + error,
                           TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbRetry}, 0,
                           TMsgDlgBtn::mbRetry) != mrRetry)
            return false;
    }
    if (openAfterExport)
        ShellOpenFile(fileName, true);
    return true;
}

void TFormMailMerge::UpdateDocumentName()
{
    QString name = FileName.isEmpty() ? LoadResString(rsMailMergeNewDocument) : FileName;
    if (isInFolder(name, FFilePath)) {
        // Files in the templates folder are shown without its path, as "sub/Offer.docx".
        // isInFolder resolves links, while relativeFilePath compares the paths as they are
        // written, so a file reached through a link may give a path starting with ".."; the full
        // name is shown then.
        const QString relative = QDir(FFilePath).relativeFilePath(name);
        name = relative.startsWith(QStringLiteral("..")) ? name : relative;
    }
    DocumentName = name;
    setWindowFilePath(name);
    updateTitle();
}

// Asks, saves the template if it was changed, merges to PDF files and imports these. True means
// that the whole run succeeded; declining the question, a failed save, a cancel or an error gives
// false.
bool TFormMailMerge::ActMergeToPDFsExecute()
{
    const int n = int(m_contacts.size());
    QString question = SafeFormat(LoadResString(rsMailMergeQuestion), {n});
    if (RichEditControl->document()->isModified())
        question += u'\n' + LoadResString(rsMailMergeSaveFirst);
    if (MessageDlgTitled(this, LoadResString(rsMailMergeCaption), question, TMsgDlgType::mtConfirmation,
                         TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                         kMailMergeQuestionHelpContext) != mrYes)
        return false;
    // A template that could not be saved is not merged: the letters would not be what it holds.
    if (RichEditControl->document()->isModified() && !SaveDocument())
        return false;
    // A template never saved cannot be merged.
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        return false;
    // The run carries its own copy of the text, contacts and page layout and works from these.
    TMailMergeRun run;
    run.templateFileName = FileName;
    run.templateHtml = RichEditControl->toHtml();
    run.baseUrl = RichEditControl->document()->baseUrl();
    run.rows = m_contacts;
    run.workFolder = QDir(GetProgramTempDir()).filePath(QStringLiteral("MailMerge"));
    run.pageLayout = m_printer->pageLayout();
    // A local copy of the pointer for the lambda, which so does not capture the window. Rows
    // without a proper contact guid get no protocol entry.
    TContactDB* contacts = ContactDB;
    run.writeProtocol = [contacts](const QString& guid, const QString& text) {
        if (contacts && IsMailMergeContactGuid(guid))
            contacts->WriteProtocol(QUuid(guid), text, jtInfo, true);
    };
    // Three steps per letter: with ten letters the scale reaches 30, and the import takes the last
    // ten.
    auto progress = CreateProgressWindow(LoadResString(rsMailMergeCaption), QString(), 3 * n, true, false, this);
    bool canceled = false;
    QStringList pdfs;
    try {
        pdfs = MergeToPdfFiles(run, *progress, canceled);
    } catch (const EZeError& error) {
        // The command's error; the progress window goes all the same.
        progress->Close();
        MessageDlgText(this, error.message(), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    }
    // Without an archive the PDF files stay in the work folder, and the run still counts as
    // successful below.
    TArchiveDB* archive = DocArchive;
    bool imported = false;
    if (!canceled && archive) {
        try {
            imported = ImportMailMergePdfs(*archive, pdfs, *progress);
        } catch (const std::exception& error) {
            // The letters not imported are still in the work folder: the user is told so, as
            // after a cancel.
            MessageDlgText(this, ErrorMessageOf(error), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        }
        // Reached after a cancel in the import, an unconfirmed field dialog or an error; the
        // folder is opened so that the user finds the letters left there. A cancel during the
        // merge itself does not come here.
        if (!imported) {
            MessageDlgText(this, LoadResString(rsMailMergeImportCanceled), TMsgDlgType::mtWarning,
                           TMsgDlgButtons{TMsgDlgBtn::mbOK});
            ShellOpenFile(run.workFolder, true);
        }
    }
    progress->Close();
    // The count is compared as well: nine files for ten contacts give false, even when those nine
    // were imported.
    return !canceled && pdfs.size() == n && (imported || !archive);
}

// Builds two profiles that differ in one default field: only the one for letters with a contact
// sets "contactguid". The files are imported by moving, so those that remain in the work folder
// were not imported.
TFormMailMerge::TMailMergeProfiles TFormMailMerge::MailMergeImportProfiles(const QStringList& defaultFields)
{
    TMailMergeProfiles profiles{std::make_shared<TImportProfile>(QStringLiteral("tmpmailmerge")),
                                std::make_shared<TImportProfile>(QStringLiteral("tmpmailmerge"))};
    for (TImportProfile* each : {profiles.withContact.get(), profiles.withoutContact.get()}) {
        each->DefaultFields() = defaultFields;
        each->SetDialogCaption(LoadResString(rsMailMergeCaption));
        each->SetHelpContext(QStringLiteral("1000"));
        each->SetOnlyNewFiles(false);
        each->SetImpFileMove(ifoMove);
        each->SetAutoCaptureRecs({});
    }
    SetValueOfName(profiles.withContact->DefaultFields(), QStringLiteral("contactguid"), QStringLiteral("{Source:Name}"));
    return profiles;
}

void TFormMailMerge::QueueMailMergePdfs(TImporter& importer, const QStringList& pdfs, const TMailMergeProfiles& profiles)
{
    // The base name of the PDF decides: when it is a contact guid the letter is linked to that
    // contact. The importer gets plain pointers, so the profiles have to live until its Execute
    // has finished.
    for (const QString& pdf : pdfs)
        importer.AddMailMerge(pdf, IsMailMergeContactGuid(QFileInfo(pdf).completeBaseName())
                                       ? profiles.withContact.get()
                                       : profiles.withoutContact.get());
}

bool TFormMailMerge::ImportMailMergePdfs(TArchiveDB& archive, const QStringList& pdfs, IProgressWindow& progress)
{
    const int n = int(pdfs.size());
    archive.SetDocTableSource(dtsDocument);
    progress.SetLabelTop(LoadResString(rsMailMergeImporting));
    TImporter importer;
    importer.SetArchive(&archive);
    QStringList defaults;
    // The index fields every letter receives, kept per template.
    archive.SelectFieldTemplate(QStringLiteral("MAILMERGE"), QFileInfo(FileName).fileName(), true);
    // Without the dialog nobody confirmed the index fields: nothing is imported.
    bool confirmed = false;
    {
        TFDQuery& fieldTemplate = archive.QueryFldTempl();
        TFormDBEdit* dialog = FormDBEdit();
        // Also when this raises: no pending change of the template row, the dialog bound to
        // nothing for its next user, the query closed.
        const auto release = qScopeGuard([&fieldTemplate, dialog] {
            // The guard runs in a destructor, where an exception leaving it would end the program;
            // an error is therefore written to the log.
            try {
                if (fieldTemplate.State() == dsEdit || fieldTemplate.State() == dsInsert)
                    fieldTemplate.Cancel();
                fieldTemplate.Close();
            } catch (const std::exception& error) {
                WriteErrorLog(ErrorMessageOf(error));
            }
            if (dialog)
                dialog->DBEditDataSource.SetDataSet(nullptr);
        });
        // Without the dialog confirmed stays false, and the method returns before anything is
        // imported.
        if (dialog) {
            dialog->DBEditDataSource.SetDataSet(&fieldTemplate);
            dialog->DBEditMode = demMailMerge;
            fieldTemplate.Edit();
            confirmed = dialog->exec() == mrOk;
        }
        if (confirmed) {
            // This call may already have ended the editing, so Post follows only if the row is
            // still not in browse state.
            archive.QueryDocCheckBrowseState(dsoPost);
            if (fieldTemplate.State() != dsBrowse)
                fieldTemplate.Post();
            // Has to run before the guard closes the query. Filled template fields that are not
            // special become lines of the form NAME=value; empty ones are left out, so the
            // profiles carry no blank defaults.
            for (int i = 0; i < fieldTemplate.FieldCount(); ++i) {
                TField& field = fieldTemplate.Fields(i);
                if (!field.AsString().isEmpty() && !TArchiveDB::IsSpecialFieldInTemplateTable(field.FieldName()) &&
                    archive.IsTemplateField(field.FieldName()))
                    defaults << field.FieldName() + u'=' + field.AsString();
            }
        }
    }
    if (!confirmed)
        return false;
    const TMailMergeProfiles profiles = MailMergeImportProfiles(defaults);
    QueueMailMergePdfs(importer, pdfs, profiles);
    bool userCanceled = false;
    // Runs inside importer.Execute. The merge has used the first 2 * n steps, so with ten letters
    // position 3 of the import shows as 23. A cancel is noted in userCanceled as well, because
    // that is what the method's result is taken from.
    importer.Execute(nullptr, iomNever, iomNever, [&](TImporter& sender, const QString&, int max, int pos) {
        if (max > 0)
            progress.SetPosition(pos + 2 * n);
        if (progress.CheckUserCancel()) {
            userCanceled = true;
            sender.CancelExecuting();
        }
    });
    return !userCanceled;
}

// Tells whether the document may be replaced or closed. Unchanged text needs no question. Yes
// depends on the save, so leaving the save dialog without a name also keeps the document open; an
// answer other than yes and cancel gives the changes up.
bool TFormMailMerge::confirmDocumentClosing()
{
    if (!RichEditControl->document()->isModified())
        return true;
    switch (ConfirmSaveChanges()) {
    case mrCancel:
        return false;
    case mrYes:
        return SaveDocument() && !RichEditControl->document()->isModified();
    default:
        return true;
    }
}

void TFormMailMerge::closeEvent(QCloseEvent* event)
{
    // The result windows go with this one: each asks about its own changes first.
    const QList<TFormMailMerge*> results = findChildren<TFormMailMerge*>(QString(), Qt::FindDirectChildrenOnly);
    // Hidden results are passed over. The first one that refuses to close stops the loop and keeps
    // this window open, while results closed before it stay closed.
    for (TFormMailMerge* result : results)
        if (result->isVisible() && !result->close()) {
            event->ignore();
            return;
        }
    if (!confirmDocumentClosing()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace zv
