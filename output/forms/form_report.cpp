/*
 * Runs the report dialog: it gathers report settings on three tab pages, hands them to
 * TReportBuilder and prints the result or saves it as PDF. The constructor builds the controls,
 * fills them with texts and defaults, then lays the stored options over these; the destructor
 * writes the options back. PropertyChange decides when OK is available, and OK leads through
 * BtnOkClick to CreateReport. While a report is built, events keep being processed, and
 * FCreatingReport and FCanceled link the Cancel button to the running build. Field names, captions
 * and check marks live only in the list items, so the item text is parsed again for saving and
 * reporting.
 */
#include "output/forms/form_report.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTabWidget>
#include <QVBoxLayout>

#include "archive/archive_db.h"
#include "archive/cached_documents.h"
#include "database/application/appl_database.h"
#include "database/dmodul.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "output/forms/file_dialog_filter.h"
#include "output/report/report_builder.h"

namespace zv {

namespace {

// Section names of the option file. LoadOptions and SaveOptions must use the same ones, and the
// key order inside Fields is the order of the field list.
const QString kOptions = QStringLiteral("Options");
const QString kFields = QStringLiteral("Fields");

// A list that takes drops only from itself and hands the drop's target index on: the index of
// the item under the point, or the number of items below the last one.
class TFieldListWidget : public QListWidget {
public:
    // Receives the target index of a drop, counted before anything is moved. It may be empty;
    // dropEvent tests it before the call.
    std::function<void(int)> dropped;

protected:
    // Both drag handlers compare the event's source with this list, so a drag from another widget
    // or program is refused here and while it moves.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->source() == this)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (event->source() == this)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    // Does not call the base class, so Qt moves nothing itself; the whole reordering is left to
    // the callback.
    void dropEvent(QDropEvent* event) override
    {
        if (event->source() != this)
            return;
        // The position is relative to the viewport, which is why it is tested against the
        // viewport's rectangle and can go straight to itemAt.
        const QPoint point = event->position().toPoint();
        if (!viewport()->rect().contains(point))
            return;
        const QListWidgetItem* under = itemAt(point);
        const int target = under ? row(under) : count();
        // After a drag that ends as a move, Qt's item view removes the selected rows from the
        // source. Reporting IgnoreAction prevents that; otherwise the items the callback has just
        // reinserted, still selected, would be deleted.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (dropped)
            dropped(target);
    }
};

// Puts the localized title and the option file extension into the filter pattern. The result still
// has to pass through QtFileDialogFilter before a QFileDialog can use it.
QString optionFilter()
{
    return SafeFormat(LoadResString(rsReportOptionFilter),
                      {LoadResString(rsReportOptionSets), QString::fromLatin1(kReportOptionExt)});
}

// Makes a combo box over checkable items a check list: a click on an enabled item toggles its
// check box and leaves the list open, instead of choosing the item and closing the list.
class TCheckListToggler : public QObject {
public:
    // The combo box becomes the parent and deletes this object, so the creator need not keep the
    // pointer.
    explicit TCheckListToggler(QComboBox* combo) : QObject(combo), m_combo(combo)
    {
        // Mouse events of an item view arrive at its viewport, not at the view. Calling view()
        // first makes the combo box set up its popup, and Qt runs the filter installed last first,
        // so this one sees the release before the popup does.
        combo->view()->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only button releases are taken over; all other events, such as moves and key presses,
        // keep their normal handling.
        if (event->type() != QEvent::MouseButtonRelease || watched != m_combo->view()->viewport())
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_combo->view()->indexAt(mouse->position().toPoint());
        // The item is null when the model is of another type or the click hits no row, and then
        // nothing is toggled.
        auto* model = qobject_cast<QStandardItemModel*>(m_combo->model());
        QStandardItem* item = model && index.isValid() ? model->itemFromIndex(index) : nullptr;
        if (item && item->isEnabled() && item->isCheckable())
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        // Swallows the release even when nothing was toggled, so a click on a disabled item or on
        // blank space does not close the list either.
        return true;
    }

private:
    QComboBox* m_combo;
};

}  // namespace

// Takes the given archive or, failing that, the module's document archive. The cast gives null for
// another archive type, so later code tests m_archive before using it.
TFormReport::TFormReport(QWidget* parent, TArchiveDB* archive) : QDialog(parent), m_archive(archive)
{
    setObjectName(QStringLiteral("FormReport"));
    if (!m_archive)
        if (TDModul* module = DModul())
            m_archive = dynamic_cast<TArchiveDB*>(module->DocArchive());
    buildControls();
    PageControl->setCurrentIndex(0);
    CoboxPrinter->setMaxVisibleItems(ConfigurationOrDefaults().DropDownCount);
    CoboxPrinter->addItems(QPrinterInfo::availablePrinterNames());
    // Adding names to an empty combo box selects the first one. Clearing the selection means a
    // printer counts as chosen only when the stored options or the user name it.
    CoboxPrinter->setCurrentIndex(-1);
    FOptionFileName.clear();
    // Must come before LoadOptions: it sets the default texts and indexes that LoadOptions keeps
    // for keys missing from the file. The logo below is such a default too.
    LocalizeControls();
    const QString logo = ConfigurationOrDefaults().CommonFilesPath + QString::fromLatin1(kReportLogoFile);
    if (QFileInfo(logo).isFile())
        EditLogo->setText(logo);
    PrepareForm(this);
    // Determined once and kept, so the destructor writes to the same store that was read here,
    // even if the user has meanwhile loaded or saved another option file.
    m_storeFileName = OptionStoreFileName();
    LoadOptions(m_storeFileName);
}

// Stores the options however the dialog was closed, Cancel included. The controls can still be
// read because Qt deletes child widgets only after this body. Exceptions are logged here, since
// one that left a destructor would end the program.
TFormReport::~TFormReport()
{
    try {
        SaveFormSettings(this);
        SaveOptions(m_storeFileName);
    } catch (const std::exception& error) {
        WriteErrorLog(QString::fromUtf8(error.what()));
    }
}

// Gives a separate file name only in terminal server mode. An empty result is no error:
// LoadOptions and SaveOptions then use the form's own settings file.
QString TFormReport::OptionStoreFileName() const
{
    const TConfiguration* config = Configuration();
    return config && config->TerminalServerMode ? config->GetRegistryIniFileName(QStringLiteral(".ini")) : QString();
}

// Creates the controls mostly without texts, which LocalizeControls supplies. That method finds
// tabs by position (0 general, 1 fields, 2 options) and several labels by object name, so page
// order and names must agree in both places.
void TFormReport::buildControls()
{
    setSizeGripEnabled(false);
    auto* main = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    main->addWidget(PageControl);

    auto* general = new QWidget;
    auto* generalLayout = new QVBoxLayout(general);
    RadioBtnPrint = new QRadioButton;
    LabelPrinter = new QLabel;
    CoboxPrinter = new QComboBox;
    BtnPrinterSetup = new QPushButton;
    RadioBtnFile = new QRadioButton;
    RadioBtnFile->setChecked(true);
    LabelFileName = new QLabel;
    EditPdfFile = new QLineEdit;
    // The user can change the destination only through the file dialog, so the places that set it
    // can also refresh the OK button.
    EditPdfFile->setReadOnly(true);
    BtnPdfFile = new QPushButton(QStringLiteral("..."));
    CBOpenFile = new QCheckBox;
    CBOpenFile->setChecked(true);
    ProgressBar = new QProgressBar;
    ProgressBar->setValue(0);
    // Both radio buttons end up with the same parent widget, which makes them exclusive: checking
    // one unchecks the other. LoadOptions relies on this and checks only one.
    generalLayout->addWidget(RadioBtnPrint);
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(LabelPrinter);
    printerRow->addWidget(CoboxPrinter, 1);
    printerRow->addWidget(BtnPrinterSetup);
    generalLayout->addLayout(printerRow);
    generalLayout->addWidget(RadioBtnFile);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(LabelFileName);
    fileRow->addWidget(EditPdfFile, 1);
    fileRow->addWidget(BtnPdfFile);
    generalLayout->addLayout(fileRow);
    generalLayout->addWidget(CBOpenFile);
    generalLayout->addStretch();
    generalLayout->addWidget(ProgressBar);
    PageControl->addTab(general, QString());

    auto* fieldsPage = new QWidget;
    auto* fieldsLayout = new QVBoxLayout(fieldsPage);
    auto* panel = new QLabel;
    panel->setObjectName(QStringLiteral("PanelFields"));
    auto* list = new TFieldListWidget;
    // Connects the drop to the reordering. The list is a descendant of the form, so the captured
    // pointer stays valid for as long as drops can arrive.
    list->dropped = [this](int target) { ListboxFieldsDragDrop(target); };
    ListboxFields = list;
    ListboxFields->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListboxFields->setDragEnabled(true);
    ListboxFields->setAcceptDrops(true);
    ListboxFields->setDropIndicatorShown(true);
    ListboxFields->setDragDropMode(QAbstractItemView::DragDrop);
    CBPrintEmptyFields = new QCheckBox;
    fieldsLayout->addWidget(panel);
    fieldsLayout->addWidget(ListboxFields, 1);
    fieldsLayout->addWidget(CBPrintEmptyFields);
    PageControl->addTab(fieldsPage, QString());

    auto* optionsPage = new QWidget;
    auto* form = new QFormLayout(optionsPage);
    CoboxIncluded = new QComboBox;
    CoboxIncluded->setEditable(true);
    // Editable but read-only: the line edit can show a text that is no list entry, such as several
    // checked items joined together, yet the user cannot type into it.
    CoboxIncluded->lineEdit()->setReadOnly(true);
    // This model object has to stay in place, because the itemChanged connection below is bound to
    // it. LocalizeControls therefore clears and refills it instead of setting a new one.
    CoboxIncluded->setModel(new QStandardItemModel(CoboxIncluded));
    new TCheckListToggler(CoboxIncluded);
    CoboxImgFormat = new QComboBox;
    CoboxImgResolution = new QComboBox;
    CoboxImgResolution->setEditable(true);
    CoboxImgSize = new QComboBox;
    CBPreviewBorder = new QCheckBox;
    CBRotateThumbnail = new QCheckBox;
    CBNewPagePerDoc = new QCheckBox;
    CBNewPagePerDoc->setChecked(true);
    EditHeadline = new QLineEdit;
    EditLogo = new QLineEdit;
    EditLogo->setReadOnly(true);
    auto* btnLogo = new QPushButton(QStringLiteral("..."));
    EditFontSize = new QLineEdit;
    EditFontSize->setMaxLength(2);
    // The pattern accepts zero to two digits, so an empty field is valid. A validator checks
    // typing only; text set by LoadOptions is not checked for digits, though the maximum length
    // still cuts it to two characters.
    EditFontSize->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), EditFontSize));
    EditLeftValuePos = new QLineEdit;
    EditLeftValuePos->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), EditLeftValuePos));
    BtnLoadOptions = new QPushButton;
    BtnSaveOptions = new QPushButton;
    // Adds a form row and gives its label the object name under which LocalizeControls and
    // imageControls look it up. The label is returned so that a caller can adjust it.
    const auto labelled = [&](const char* name, QWidget* field) {
        auto* label = new QLabel;
        label->setObjectName(QString::fromLatin1(name));
        label->setBuddy(field);
        form->addRow(label, field);
        return label;
    };
    labelled("LabelIncluded", CoboxIncluded);
    labelled("LabelImgFormat", CoboxImgFormat);
    labelled("LabelImgResolution", CoboxImgResolution);
    labelled("LabelImgSize", CoboxImgSize);
    form->addRow(CBPreviewBorder);
    form->addRow(CBRotateThumbnail);
    form->addRow(CBNewPagePerDoc);
    labelled("LabelHeadline", EditHeadline);
    auto* logoRow = new QWidget;
    auto* logoLayout = new QHBoxLayout(logoRow);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    logoLayout->addWidget(EditLogo, 1);
    logoLayout->addWidget(btnLogo);
    // The row's field is a container holding edit and button, so the label's buddy is changed from
    // the container to the edit.
    labelled("LabelLogo", logoRow)->setBuddy(EditLogo);
    labelled("LabelFontSize", EditFontSize);
    labelled("LabelLeftValuePos", EditLeftValuePos);
    auto* optionButtons = new QGroupBox;
    optionButtons->setObjectName(QStringLiteral("GroupOptions"));
    auto* optionLayout = new QHBoxLayout(optionButtons);
    optionLayout->addWidget(BtnLoadOptions);
    optionLayout->addWidget(BtnSaveOptions);
    form->addRow(optionButtons);
    PageControl->addTab(optionsPage, QString());

    auto* buttons = new QHBoxLayout;
    BtnOk = new QPushButton;
    BtnOk->setDefault(true);
    // Stays disabled until PropertyChange finds a usable destination.
    BtnOk->setEnabled(false);
    BtnCancel = new QPushButton;
    BtnHelp = new QPushButton;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnHelp);
    main->addLayout(buttons);

    // The clicked signal comes from the user only; setChecked does not emit it. Code that switches
    // the radio buttons must call PropertyChange itself, as LoadOptions does.
    connect(RadioBtnPrint, &QRadioButton::clicked, this, &TFormReport::PropertyChange);
    connect(RadioBtnFile, &QRadioButton::clicked, this, &TFormReport::PropertyChange);
    connect(CoboxPrinter, &QComboBox::currentIndexChanged, this, &TFormReport::PropertyChange);
    connect(BtnPrinterSetup, &QPushButton::clicked, this, &TFormReport::BtnPrinterSetupClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFormReport::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFormReport::BtnCancelClick);
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kReportHelpContext); });
    connect(static_cast<QStandardItemModel*>(CoboxIncluded->model()), &QStandardItemModel::itemChanged, this,
            &TFormReport::CoboxIncludedPropertiesChange);
    // The edit shows the checked items, never the text of a current item.
    connect(CoboxIncluded, &QComboBox::currentIndexChanged, this, &TFormReport::CoboxIncludedPropertiesChange);
    connect(BtnPdfFile, &QPushButton::clicked, this, [this] {
        const QString current = EditPdfFile->text();
        // The current file is preselected only while its folder still exists; otherwise the dialog
        // stays in the documents folder.
        const bool folderExists = !current.isEmpty() && QFileInfo(QFileInfo(current).path()).isDir();
        QFileDialog dialog(this, LoadResString(rsReportSaveDlgTitle),
                           QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                           QtFileDialogFilter(LoadResString(rsReportPdfFilter)));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        // The overwrite question is left to BtnOkClick, which also covers a name restored from the
        // options; asking here too would ask twice.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (folderExists)
            dialog.selectFile(current);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        EditPdfFile->setText(dialog.selectedFiles().first());
        // No signal of EditPdfFile is connected, so the OK button has to be refreshed by hand.
        PropertyChange();
    });
    connect(btnLogo, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, SafeFormat(LoadResString(rsReportChoose), {LoadResString(rsReportGraphic)}),
                           ConfigurationOrDefaults().CommonFilesPath, QtFileDialogFilter(LoadResString(rsReportBmpFilter)));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("bmp"));
        if (QFileInfo(EditLogo->text()).isFile())
            dialog.selectFile(EditLogo->text());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            EditLogo->setText(dialog.selectedFiles().first());
    });
    // Serves both loading and saving of option files. Each button's handler holds its own copy of
    // this lambda, so it remains usable after buildControls returns.
    const auto optionDialog = [this](bool save) {
        QFileDialog dialog(this, LoadResString(save ? rsReportSaveHint : rsReportLoadHint),
                           ConfigurationOrDefaults().UserSettingsPath(), QtFileDialogFilter(optionFilter()));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("repini"));
        if (!FOptionFileName.isEmpty())
            dialog.selectFile(FOptionFileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        // Remembered so the next load or save dialog preselects this file. It does not affect
        // m_storeFileName.
        FOptionFileName = dialog.selectedFiles().first();
        save ? SaveOptions(FOptionFileName) : LoadOptions(FOptionFileName);
    };
    connect(BtnLoadOptions, &QPushButton::clicked, this, [optionDialog] { optionDialog(false); });
    connect(BtnSaveOptions, &QPushButton::clicked, this, [optionDialog] { optionDialog(true); });
}

// Sets texts and also default values. A further call would put headline, font size, value position
// and image settings back to their defaults; only the check marks of the included parts are
// carried over.
void TFormReport::LocalizeControls()
{
    PageControl->setTabText(0, LoadResString(rsReportTabGeneral));
    PageControl->setTabText(1, LoadResString(rsReportTabFields));
    PageControl->setTabText(2, LoadResString(rsReportTabOptions));
    RadioBtnPrint->setText(LoadResString(rsReportPrint));
    LabelPrinter->setText(LoadResString(rsReportPrinter));
    BtnPrinterSetup->setText(LoadResString(rsReportPrinterSetup));
    BtnPrinterSetup->setToolTip(LoadResString(rsReportPrinterSetupHint));
    RadioBtnFile->setText(LoadResString(rsReportToFile));
    LabelFileName->setText(LoadResString(rsReportFileName));
    CBOpenFile->setText(LoadResString(rsReportOpenFile));
    ListboxFields->setToolTip(LoadResString(rsReportFieldsHint));
    findChild<QLabel*>(QStringLiteral("PanelFields"))->setText(LoadResString(rsReportFieldsPanel));
    CBPrintEmptyFields->setText(LoadResString(rsReportPrintEmpty));
    findChild<QLabel*>(QStringLiteral("LabelIncluded"))->setText(LoadResString(rsReportIncluded));
    auto* included = static_cast<QStandardItemModel*>(CoboxIncluded->model());
    // Read before the model is cleared. On the first call there are no rows yet, and 1 stands for
    // just the first item.
    const int bits = included->rowCount() ? IncludedValue() : 1;
    included->clear();
    // The position of an entry in the resource is its bit number: the first is bit 0, the second
    // bit 1. ReportSettings tests fixed bits, so a translation must keep the order of the entries.
    for (const QString& text : LoadResString(rsReportIncludedItems).split(u';')) {
        auto* item = new QStandardItem(text);
        item->setCheckable(true);
        item->setSelectable(false);
        item->setCheckState(Qt::Unchecked);
        included->appendRow(item);
    }
    // TCheckListToggler skips disabled items, so the user cannot uncheck the first one. The item
    // exists in any case, because splitting even an empty text yields one entry.
    included->item(0)->setEnabled(false);
    SetIncludedValue(bits);
    findChild<QLabel*>(QStringLiteral("LabelImgFormat"))->setText(LoadResString(rsReportImgFormat));
    CoboxImgFormat->clear();
    // The order matters: ReportSettings takes index 1 as JPEG, and the option file stores the
    // index rather than the text. The same storage applies to the resolution and size lists below.
    CoboxImgFormat->addItems({QStringLiteral("Bitmap"), QStringLiteral("JPeg")});
    CoboxImgFormat->setCurrentIndex(0);
    findChild<QLabel*>(QStringLiteral("LabelImgResolution"))->setText(LoadResString(rsReportResolution) + QStringLiteral(" [dpi]"));
    CoboxImgResolution->clear();
    CoboxImgResolution->addItems({QStringLiteral("72"), QStringLiteral("150"), QStringLiteral("200"), QStringLiteral("300")});
    // Index 1 makes 150 dpi the default.
    CoboxImgResolution->setCurrentIndex(1);
    auto* sizeLabel = findChild<QLabel*>(QStringLiteral("LabelImgSize"));
    sizeLabel->setText(LoadResString(rsReportImgSize));
    sizeLabel->setToolTip(LoadResString(rsReportImgSizeHint));
    CoboxImgSize->setToolTip(LoadResString(rsReportImgSizeHint));
    CoboxImgSize->clear();
    CoboxImgSize->addItems({LoadResString(rsReportImgSizeAuto), QStringLiteral("60x85mm"), QStringLiteral("80x113mm"),
                            QStringLiteral("100x141mm"), QStringLiteral("120x170mm")});
    CoboxImgSize->setCurrentIndex(0);
    CBPreviewBorder->setText(LoadResString(rsReportBorder));
    CBRotateThumbnail->setText(LoadResString(rsReportRotate));
    CBRotateThumbnail->setToolTip(LoadResString(rsReportRotateHint));
    CBNewPagePerDoc->setText(LoadResString(rsReportPagePerDoc));
    CBNewPagePerDoc->setToolTip(LoadResString(rsReportPagePerDocHint));
    findChild<QLabel*>(QStringLiteral("LabelHeadline"))->setText(LoadResString(rsReportHeadline));
    EditHeadline->setText(LoadResString(rsReportHeadlineDefault));
    findChild<QLabel*>(QStringLiteral("LabelLogo"))->setText(LoadResString(rsReportLogo));
    findChild<QLabel*>(QStringLiteral("LabelFontSize"))->setText(LoadResString(rsReportFontSize));
    EditFontSize->setText(QStringLiteral("10"));
    auto* leftLabel = findChild<QLabel*>(QStringLiteral("LabelLeftValuePos"));
    leftLabel->setText(LoadResString(rsReportLeftValuePos));
    leftLabel->setToolTip(LoadResString(rsReportLeftValuePosHint));
    EditLeftValuePos->setToolTip(LoadResString(rsReportLeftValuePosHint));
    EditLeftValuePos->setText(QStringLiteral("25"));
    BtnLoadOptions->setText(LoadResString(rsReportLoad) + QStringLiteral("..."));
    BtnLoadOptions->setToolTip(LoadResString(rsReportLoadHint));
    BtnSaveOptions->setText(LoadResString(rsReportSave) + QStringLiteral("..."));
    BtnSaveOptions->setToolTip(LoadResString(rsReportSaveHint));
    findChild<QGroupBox*>(QStringLiteral("GroupOptions"))->setTitle(LoadResString(rsReportOptionsHeading));
    BtnOk->setText(LoadResString(rsReportOk));
    BtnOk->setToolTip(LoadResString(rsReportOkHint));
    BtnCancel->setText(LoadResString(rsReportCancel));
    BtnCancel->setToolTip(LoadResString(rsReportCancelHint));
    BtnHelp->setText(LoadResString(rsReportHelp));
    BtnHelp->setToolTip(LoadResString(rsReportHelpHint));
    CoboxIncludedPropertiesChange();
}

// Packs the check marks into one number, item i as bit i. With items 0, 1 and 3 checked the result
// is 1 + 2 + 8 = 11.
int TFormReport::IncludedValue() const
{
    const auto* model = static_cast<const QStandardItemModel*>(CoboxIncluded->model());
    int bits = 0;
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->item(i)->checkState() == Qt::Checked)
            bits |= 1 << i;
    return bits;
}

// Reverse of IncludedValue. Bits without an item are lost: with five items, 33 (32 + 1) checks
// only the first, and IncludedValue then returns 1.
void TFormReport::SetIncludedValue(int bits)
{
    auto* model = static_cast<QStandardItemModel*>(CoboxIncluded->model());
    {
        // Without the blocker, each changed check mark would run CoboxIncludedPropertiesChange on
        // a half-set list. The display is updated once instead, after the loop.
        const QSignalBlocker blocker(model);
        for (int i = 0; i < model->rowCount(); ++i)
            model->item(i)->setCheckState((bits & (1 << i)) ? Qt::Checked : Qt::Unchecked);
    }
    CoboxIncludedPropertiesChange();
}

// Collects what makes sense only with the image included; the three labels are found by the object
// names given in buildControls.
QList<QWidget*> TFormReport::imageControls() const
{
    QList<QWidget*> controls{CoboxImgFormat, CoboxImgResolution, CoboxImgSize, CBPreviewBorder, CBRotateThumbnail};
    for (const char* name : {"LabelImgFormat", "LabelImgResolution", "LabelImgSize"})
        controls << findChild<QLabel*>(QString::fromLatin1(name));
    return controls;
}

// Brings the closed combo box and the image controls in line with the check marks. Checked items
// "A" and "C" show as "A; C"; with none checked, the first item's text is shown.
void TFormReport::CoboxIncludedPropertiesChange()
{
    const auto* model = static_cast<const QStandardItemModel*>(CoboxIncluded->model());
    QStringList checked;
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->item(i)->checkState() == Qt::Checked)
            checked << model->item(i)->text();
    const QString text = checked.isEmpty() && model->rowCount() ? model->item(0)->text() : checked.join(QStringLiteral("; "));
    CoboxIncluded->setEditText(text);
    // The second item, bit 1, stands for the image. The row count is tested because this method
    // can run while LocalizeControls is still filling the list, when item(1) would be null.
    const bool image = model->rowCount() > 1 && model->item(1)->checkState() == Qt::Checked;
    for (QWidget* control : imageControls())
        if (control)
            control->setEnabled(image);
}

// Enables the controls of the chosen destination and disables those of the other. It has to run
// after any change to the radio buttons, the printer or the file name.
void TFormReport::PropertyChange()
{
    const bool print = RadioBtnPrint->isChecked();
    LabelPrinter->setEnabled(print);
    CoboxPrinter->setEnabled(print);
    BtnPrinterSetup->setEnabled(print);
    const bool file = RadioBtnFile->isChecked();
    LabelFileName->setEnabled(file);
    EditPdfFile->setEnabled(file);
    BtnPdfFile->setEnabled(file);
    CBOpenFile->setEnabled(file);
    // Printing needs a selected printer, and index -1 means none; file output needs a name that is
    // not empty.
    BtnOk->setEnabled(print ? CoboxPrinter->currentIndex() >= 0 : !EditPdfFile->text().isEmpty());
}

// Reads the options from the given file or, for an empty name, from the form's settings file. For
// most keys the control's current value is the default, so a file holding only some keys changes
// only those settings. Included parts, thumbnail rotation and page per document have fixed
// defaults instead.
void TFormReport::LoadOptions(const QString& fileName)
{
    const QString store = fileName.isEmpty() ? GetFormSettingsFileName(this) : fileName;
    TMemIniFile ini(store);
    const bool print = ini.ReadBool(kOptions, QStringLiteral("RadioBtnPrint"), RadioBtnPrint->isChecked());
    (print ? RadioBtnPrint : RadioBtnFile)->setChecked(true);
    // findText gives -1 for a printer that is not in the list. Then none is selected, and OK stays
    // disabled for printing.
    CoboxPrinter->setCurrentIndex(
        CoboxPrinter->findText(ini.ReadString(kOptions, QStringLiteral("PrinterName"), CoboxPrinter->currentText())));
    QString destination = ini.ReadString(kOptions, QStringLiteral("DstFileName"), EditPdfFile->text());
    if (!destination.isEmpty()) {
        const QFileInfo info(destination);
        // Drops a stored destination that cannot be used: one with a null character, one without a
        // file name such as "reports/", or one whose folder no longer exists. The user then has to
        // choose again before OK is enabled.
        if (destination.contains(QChar(0)) || info.fileName().isEmpty() || !QFileInfo(info.path()).isDir())
            destination.clear();
    }
    EditPdfFile->setText(destination);
    CBOpenFile->setChecked(ini.ReadBool(kOptions, QStringLiteral("OpenFile"), CBOpenFile->isChecked()));
    CBPrintEmptyFields->setChecked(ini.ReadBool(kOptions, QStringLiteral("PrintEmptyFields"), CBPrintEmptyFields->isChecked()));
    // Bit 0 is forced on because its item is disabled and the user could not check it. A stored 6
    // becomes 7, a missing key 1.
    SetIncludedValue(ini.ReadInteger(kOptions, QStringLiteral("IncludedRange"), 0) | 1);
    CoboxImgFormat->setCurrentIndex(ini.ReadInteger(kOptions, QStringLiteral("ImgFormat"), CoboxImgFormat->currentIndex()));
    CoboxImgResolution->setCurrentIndex(
        ini.ReadInteger(kOptions, QStringLiteral("Resolution"), CoboxImgResolution->currentIndex()));
    CoboxImgSize->setCurrentIndex(ini.ReadInteger(kOptions, QStringLiteral("ImgSize"), CoboxImgSize->currentIndex()));
    CBPreviewBorder->setChecked(ini.ReadBool(kOptions, QStringLiteral("PreviewBorder"), CBPreviewBorder->isChecked()));
    // The key contains the host name, so computers that share one option file each keep their own
    // rotation setting.
    CBRotateThumbnail->setChecked(
        ini.ReadBool(kOptions, QSysInfo::machineHostName() + QStringLiteral(".RotateThumbnail"), false));
    CBNewPagePerDoc->setChecked(ini.ReadBool(kOptions, QStringLiteral("PagePerDoc"), true));
    EditHeadline->setText(ini.ReadString(kOptions, QStringLiteral("Headline"), EditHeadline->text()));
    EditLogo->setText(ini.ReadString(kOptions, QStringLiteral("LogoFile"), EditLogo->text()));
    EditFontSize->setText(ini.ReadString(kOptions, QStringLiteral("FontSize"), EditFontSize->text()));
    EditLeftValuePos->setText(ini.ReadString(kOptions, QStringLiteral("LeftValuePos"), EditLeftValuePos->text()));

    // Lines have the form name=value, and their order becomes the order of the list.
    QStringList lines = ini.ReadSectionValues(kFields);
    TFieldAttrs* attrs = m_archive ? m_archive->FieldAttrs() : nullptr;
    // Adds the archive's fields that the file does not mention, so a new field shows up with old
    // options too. They go to the end and leave the stored order alone. Names are compared without
    // regard to case; the four names below start checked, all others unchecked.
    if (attrs) {
        QStringList names;
        for (const QString& line : lines)
            names << line.section(u'=', 0, 0).toLower();
        static const QStringList checkedByDefault{QStringLiteral("name"), QStringLiteral("project"),
                                                  QStringLiteral("category"), QStringLiteral("docno")};
        for (const QString& name : attrs->FieldNameList())
            if (!names.contains(name.toLower()))
                lines << name + (checkedByDefault.contains(name.toLower()) ? QStringLiteral("=1") : QStringLiteral("=0"));
    }
    ListboxFields->setUpdatesEnabled(false);
    ListboxFields->clear();
    for (const QString& line : lines) {
        const QString name = line.section(u'=', 0, 0);
        // Stored names that the archive does not know are left out. Without field attributes the
        // list stays empty.
        const TFieldAttr* field = attrs ? attrs->GetDBFieldByName(name) : nullptr;
        if (!field)
            continue;
        // The text has to read "name (caption)": SaveOptions takes the name up to the first space,
        // and ReportSettings splits at the first " (". A change to the resource's pattern, or a
        // name containing a space, would break both.
        auto* item = new QListWidgetItem(SafeFormat(LoadResString(rsReportFieldItem), {name, field->GetCaption()}));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(line.section(u'=', 1) == QStringLiteral("1") ? Qt::Checked : Qt::Unchecked);
        ListboxFields->addItem(item);
    }
    ListboxFields->setUpdatesEnabled(true);
    // Needed at the end: setting the printer above may already have triggered a refresh, but
    // before the file name was restored.
    PropertyChange();
}

// Counterpart of LoadOptions with the same keys. If neither the argument nor the form supplies a
// file name, nothing is saved.
void TFormReport::SaveOptions(const QString& fileName)
{
    const QString store = fileName.isEmpty() ? GetFormSettingsFileName(this) : fileName;
    if (store.isEmpty())
        return;
    TMemIniFile ini(store);
    ini.WriteBool(kOptions, QStringLiteral("RadioBtnPrint"), RadioBtnPrint->isChecked());
    ini.WriteString(kOptions, QStringLiteral("PrinterName"), CoboxPrinter->currentText());
    ini.WriteString(kOptions, QStringLiteral("DstFileName"), EditPdfFile->text());
    ini.WriteBool(kOptions, QStringLiteral("OpenFile"), CBOpenFile->isChecked());
    // LoadOptions does not read this key; the choice of fields is kept in the Fields section.
    ini.DeleteKey(kOptions, QStringLiteral("SelectedFields"));
    ini.WriteBool(kOptions, QStringLiteral("PrintEmptyFields"), CBPrintEmptyFields->isChecked());
    ini.WriteInteger(kOptions, QStringLiteral("IncludedRange"), IncludedValue());
    ini.WriteInteger(kOptions, QStringLiteral("ImgFormat"), CoboxImgFormat->currentIndex());
    // Only a listed resolution is kept; a typed one stores -1.
    ini.WriteInteger(kOptions, QStringLiteral("Resolution"), CoboxImgResolution->findText(CoboxImgResolution->currentText()));
    ini.WriteInteger(kOptions, QStringLiteral("ImgSize"), CoboxImgSize->currentIndex());
    ini.WriteBool(kOptions, QStringLiteral("PreviewBorder"), CBPreviewBorder->isChecked());
    ini.WriteBool(kOptions, QSysInfo::machineHostName() + QStringLiteral(".RotateThumbnail"), CBRotateThumbnail->isChecked());
    ini.WriteBool(kOptions, QStringLiteral("PagePerDoc"), CBNewPagePerDoc->isChecked());
    ini.WriteString(kOptions, QStringLiteral("Headline"), EditHeadline->text());
    ini.WriteString(kOptions, QStringLiteral("LogoFile"), EditLogo->text());
    ini.WriteString(kOptions, QStringLiteral("FontSize"), EditFontSize->text());
    ini.WriteString(kOptions, QStringLiteral("LeftValuePos"), EditLeftValuePos->text());
    // Emptied first, so that the keys are written anew in the present order of the list and fields
    // no longer listed disappear.
    ini.EraseSection(kFields);
    for (int i = 0; i < ListboxFields->count(); ++i) {
        const QListWidgetItem* item = ListboxFields->item(i);
        // The key is the text before the first space: "docno (Number)" is stored under "docno". On
        // loading, only the value 1 counts as checked.
        ini.WriteBool(kFields, item->text().section(u' ', 0, 0), item->checkState() == Qt::Checked);
    }
    ini.UpdateFile();
}

// Moves the selected items, as a block in their existing order, to the place of the drop. For A B
// C D E with B and D selected and a drop on E, the target is 4; removing D makes it 3, removing B
// makes it 2, and inserting into A C E gives A C B D E.
void TFormReport::ListboxFieldsDragDrop(int targetIndex)
{
    ListboxFields->setUpdatesEnabled(false);
    // Check marks are remembered by item text and set again after the move, so two items with the
    // same text would share one state.
    QHash<QString, Qt::CheckState> checks;
    for (int i = 0; i < ListboxFields->count(); ++i)
        checks.insert(ListboxFields->item(i)->text(), ListboxFields->item(i)->checkState());
    QList<QListWidgetItem*> moved;
    // Runs backwards so that removing an item does not shift those still to be visited; prepending
    // restores their original order.
    for (int i = ListboxFields->count() - 1; i >= 0; --i) {
        if (!ListboxFields->item(i)->isSelected())
            continue;
        // takeItem hands the item over to this method, and insertItem below gives it back to the
        // list. Leaving in between would leak the items.
        moved.prepend(ListboxFields->takeItem(i));
        // Each item removed from above the target moves the target up by one.
        if (i < targetIndex)
            --targetIndex;
    }
    targetIndex = std::clamp(targetIndex, 0, ListboxFields->count());
    for (int k = 0; k < moved.size(); ++k) {
        ListboxFields->insertItem(targetIndex + k, moved[k]);
        moved[k]->setSelected(true);
    }
    for (int i = 0; i < ListboxFields->count(); ++i)
        ListboxFields->item(i)->setCheckState(checks.value(ListboxFields->item(i)->text(), Qt::Unchecked));
    ListboxFields->setUpdatesEnabled(true);
}

// Lets the user set up printing. The printer object is local: only its name, page range and number
// of copies are taken over, for CreateReport to use later. Cancelling keeps the earlier values.
void TFormReport::BtnPrinterSetupClick()
{
    QPrinter printer(QPrinterInfo::printerInfo(CoboxPrinter->currentText()));
    QPrintDialog dialog(&printer, this);
    const int documents = FDocList ? FDocList->Count() : 0;
    // The page range is offered from 1 to the number of documents; the lower bound of 1 keeps it
    // valid for an empty or absent list.
    dialog.setMinMax(1, std::max(1, documents));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!printer.printerName().isEmpty())
        CoboxPrinter->setCurrentIndex(CoboxPrinter->findText(printer.printerName()));
    const bool range = printer.printRange() == QPrinter::PageRange;
    // From and to are both 0 when the user did not choose a page range.
    PrintFromPage = range ? printer.fromPage() : 0;
    PrintToPage = range ? printer.toPage() : 0;
    PrintCopies = printer.copyCount();
}

// Copies the state of the controls into a plain value for the builder. Only checked fields are
// included, in list order.
TReportSettings TFormReport::ReportSettings() const
{
    TReportSettings settings;
    settings.headline = EditHeadline->text();
    for (int i = 0; i < ListboxFields->count(); ++i) {
        const QListWidgetItem* item = ListboxFields->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        const QString text = item->text();
        // Splits at the first " (" and removes one closing bracket. "docno (Number)" gives "docno"
        // and "Number"; "size (Size (mm))" keeps the caption "Size (mm)". Without a bracket, the
        // whole text is the name and the caption is empty.
        const int open = text.indexOf(QStringLiteral(" ("));
        QString caption = open >= 0 ? text.mid(open + 2) : QString();
        if (caption.endsWith(u')'))
            caption.chop(1);
        settings.fields.append({open >= 0 ? text.left(open) : text, caption});
    }
    settings.printEmptyFields = CBPrintEmptyFields->isChecked();
    // The masks match the item positions: 2 is the second item, 16 the fifth. A value of 11 turns
    // on image and tasks but not versions. Bit 0 is not evaluated.
    const int included = IncludedValue();
    settings.image = included & 2;
    settings.versions = included & 4;
    settings.tasks = included & 8;
    settings.protocol = included & 16;
    settings.jpegImages = CoboxImgFormat->currentIndex() == 1;
    // Resolution, font size and value position are passed on as typed text, so they may be empty
    // or, for the resolution, not a number.
    settings.resolutionText = CoboxImgResolution->currentText();
    settings.imageSizeIndex = CoboxImgSize->currentIndex();
    settings.imageSizeText = CoboxImgSize->currentText();
    settings.previewBorder = CBPreviewBorder->isChecked();
    settings.rotateThumbnail = CBRotateThumbnail->isChecked();
    settings.newPagePerDoc = CBNewPagePerDoc->isChecked();
    settings.logoFile = EditLogo->text();
    settings.fontSizeText = EditFontSize->text();
    settings.leftValuePosText = EditLeftValuePos->text();
    return settings;
}

// Builds the report and sends it to the printer or the file. The result is false only if the build
// did not finish; a printing error is shown to the user and still gives true.
bool TFormReport::CreateReport()
{
    static const TCachedDocuments noDocuments;
    const TCachedDocuments& documents = FDocList ? *FDocList : noDocuments;
    ProgressBar->setValue(0);
    // With a maximum of 0, QProgressBar would show a busy animation instead of progress, hence at
    // least 1.
    ProgressBar->setMaximum(std::max(1, documents.Count()));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // From here on, Cancel asks for confirmation and sets FCanceled instead of closing the dialog.
    // The flag is cleared first so that an earlier cancelled run does not stop this one.
    FCreatingReport = true;
    FCanceled = false;
    // The build processes events, so the inputs and OK are locked to prevent changes or a second
    // start. Cancel lies outside the tab pages and stays usable.
    PageControl->setEnabled(false);
    BtnOk->setEnabled(false);
    // Restores cursor, controls and flag on every way out, including the early returns and an
    // exception.
    const auto cleanUp = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        PageControl->setEnabled(true);
        BtnOk->setEnabled(true);
        FCreatingReport = false;
    });
    TCustomZeDatabase* applDatabase = nullptr;
    if (TDModul* module = DModul())
        applDatabase = &module->ApplDatabase();
    TReportBuilder builder(ReportSettings(), ReportSectionsOf(m_archive, applDatabase));
    const bool built = builder.Build(documents, [this] {
        ProgressBar->setValue(ProgressBar->value() + 1);
        // Lets a click on Cancel be handled during the build. BtnCancelClick sets FCanceled, and
        // the value returned just below passes it to the builder.
        QApplication::processEvents();
        return FCanceled;
    });
    if (!built)
        return false;
    if (RadioBtnPrint->isChecked()) {
        QPrinter printer(QPrinterInfo::printerInfo(CoboxPrinter->currentText()), QPrinter::HighResolution);
        if (!builder.Print(printer, LoadResString(rsReportPrintJob) + windowTitle(), PrintFromPage, PrintToPage,
                           PrintCopies))
            MessageDlgText(this, SafeFormat(LoadResString(rsReportPrintError), {CoboxPrinter->currentText()}),
                           TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return true;
    }
    const QString fileName = EditPdfFile->text();
    // The file is opened only if saving succeeded and the user asked for it.
    if (builder.SaveWithRetry(fileName) && CBOpenFile->isChecked())
        ShellExecuteShowError(QStringLiteral("open"), fileName, QString(), 1, true);
    return true;
}

// Settles the target file before any work on the report: an existing file needs the user's
// consent, and refusing it returns to the dialog with nothing built.
void TFormReport::BtnOkClick()
{
    if (RadioBtnFile->isChecked()) {
        const QString fileName = EditPdfFile->text();
        if (QFileInfo::exists(fileName)) {
            if (ConfirmOverwrite(fileName) != mrYes)
                return;
        } else {
            CreateEmptyFile(fileName, true);
        }
    }
    // The dialog closes only after a completed run. After a cancelled one it stays open, so the
    // user can change settings and start again.
    if (CreateReport() && !FCanceled)
        accept();
}

// Closes the dialog when idle. During a build it only sets the flag that the progress callback
// returns, and the build ends from there.
void TFormReport::BtnCancelClick()
{
    if (!FCreatingReport) {
        // The base class must be named here: the form's own reject() calls this method, so calling
        // that would recurse without end.
        QDialog::reject();
        return;
    }
    if (ConfirmCancel() == mrYes)
        FCanceled = true;
}

void TFormReport::showEvent(QShowEvent* event)
{
    // Settings are loaded only on the first show, and before the size is fixed, so the fixed size
    // is the one in effect after loading.
    if (m_firstShow) {
        m_firstShow = false;
        LoadFormSettingsSafe(this);
        // The user cannot resize the dialog.
        setFixedSize(size());
    }
    FCreatingReport = false;
    QDialog::showEvent(event);
}

// Qt calls this for the Escape key and for closing the window, so both follow the same rules as
// the Cancel button during a build.
void TFormReport::reject()
{
    BtnCancelClick();
}

// Shows the dialog modally and returns the PDF file name, or an empty string if the user cancelled
// or printed. The form keeps just the pointer to the documents, which must stay valid during the
// call; a null pointer gives an empty report. The options are saved when the form goes out of
// scope here.
QString ShowReportDialog(const TCachedDocuments* docList, const QString& caption, QWidget* parent)
{
    TFormReport form(parent);
    form.setWindowTitle(caption);
    form.FDocList = docList;
    const bool ok = form.exec() == QDialog::Accepted;
    return ok && form.RadioBtnFile->isChecked() ? form.EditPdfFile->text() : QString();
}

}  // namespace zv
