/*
 * Builds the default values grid of one archive, with its recognizer list, and moves values
 * between the grid, a name=value list and a text file. Loading runs from the document record
 * through the field definitions in m_fields to one grid row per definition, so a row number is
 * also an index into m_fields. The owner creates the frame, calls InitializeFrame for texts and
 * enabled recognizers, loads the list and later merges the grid back. Focusing a row computes the
 * presets that the value column's editor offers. The recognizer checks live in the item model, and
 * the closed text and the options button are derived from it.
 */
#include "options/frame_opt_default_fields.h"

#include "archive/archive_db.h"
#include "database/field_attrs.h"
#include "database/query_document.h"
#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace zv {

namespace {

// One hook shared by all frames. It is handed out by reference so that InstallOptRestApiDialogHook
// can swap it in place and a click sees the current one.
OptRestApiDialogHook& optRestApiDialog()
{
    static OptRestApiDialogHook hook;
    return hook;
}

QString withoutAccelerator(QString text)
{
    // Removes each "&" not followed by another: "&Fields" becomes "Fields", and the doubled mark
    // in "A && B" shrinks to the single "&" it stands for on screen.
    text.remove(QRegularExpression(u"&(?!&)"_s));
    return text;
}

int dropDownCount()
{
    return ConfigurationOrDefaults().DropDownCount;
}

// The value column's editor: an editable combo box of the focused row's presets.
class ValueDelegate : public QStyledItemDelegate {
public:
    // The grid owns the delegate and the frame owns the grid, so the frame is there for as long as
    // an editor can be opened.
    ValueDelegate(const TFrameOptDefaultFields& frame, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_frame(frame)
    {
    }

    // The index is ignored: the presets belong to the focused row. They must have been computed by
    // the row change before the editor opens, which tvDefaultFieldsFocusedRecordChanged does.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->setMaxVisibleItems(dropDownCount());
        box->addItems(m_frame.CurrentValuePresets());
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // On an editable box this sets the text itself, so a value that is not among the presets
        // is shown unchanged.
        static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Takes typed and picked texts alike. The write raises the grid's itemChanged, which
        // refreshes the hints.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    const TFrameOptDefaultFields& m_frame;
};

// Lets a click anywhere on an enabled row of the recognizer list toggle its check and keeps the
// list open for the next choice. The click is consumed, so that neither the item's own check
// handling toggles it a second time nor the list closes on it.
class RowToggleFilter : public QObject {
public:
    RowToggleFilter(QAbstractItemView* view, QStandardItemModel* model)
        : QObject(view)
        , m_view(view)
        , m_model(model)
    {
    }

    // Installed on the list's viewport, so the mouse position is already in the coordinates
    // indexAt expects.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return QObject::eventFilter(watched, event);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A click below the last row gives an invalid index and so no item; it is then handled as
        // usual.
        QStandardItem* item = m_model->itemFromIndex(m_view->indexAt(mouse->position().toPoint()));
        if (mouse->button() != Qt::LeftButton || !item)
            return QObject::eventFilter(watched, event);
        // A disabled row keeps its check, but its click is consumed too, so the list stays open
        // there as well.
        if (item->isEnabled())
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return true;
    }

private:
    QAbstractItemView* m_view;
    QStandardItemModel* m_model;
};

} // namespace

OptRestApiDialogHook InstallOptRestApiDialogHook(OptRestApiDialogHook hook)
{
    // Returns the hook it replaces, so a caller can put it back afterwards.
    return std::exchange(optRestApiDialog(), std::move(hook));
}

// Creates and wires the widgets without captions; those are set in InitializeFrame, which has to
// run before the frame is shown.
TFrameOptDefaultFields::TFrameOptDefaultFields(TArchiveDB* archive, QWidget* parent)
    : QWidget(parent)
    , m_archive(archive)
{
    setObjectName(u"FrameOptDefaultFields"_s);
    LabelImportDefaults = new QLabel(this);
    BtnSearchField = new QToolButton(this);
    BtnSearchField->setIcon(QIcon::fromTheme(u"edit-find"_s));
    // Column 0 holds the field name, column 1 its default value; the code below relies on these
    // numbers.
    cxGridDefaultFields = new QTableWidget(0, 2, this);
    cxGridDefaultFields->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridDefaultFields->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridDefaultFields->horizontalHeader()->setStretchLastSection(true);
    cxGridDefaultFields->verticalHeader()->hide();
    cxGridDefaultFields->setItemDelegateForColumn(1, new ValueDelegate(*this, cxGridDefaultFields));
    cxGridDefaultFields->setContextMenuPolicy(Qt::CustomContextMenu);
    CBGetFieldsFromGrouping = new QCheckBox(this);
    BtnGridDefaultFields = new QToolButton(this);
    BtnGridDefaultFields->setPopupMode(QToolButton::MenuButtonPopup);
    PopupGridDefaultFields = new QMenu(this);
    MGridLoad = PopupGridDefaultFields->addAction(QString());
    MGridSave = PopupGridDefaultFields->addAction(QString());
    BtnGridDefaultFields->setMenu(PopupGridDefaultFields);
    LabelAutoCapture = new QLabel(this);
    CoboxAutoCapture = new QComboBox(this);
    m_recognizerModel = new QStandardItemModel(this);
    // InitializeFrame addresses the rows by the acr constants, so the texts must come in the order
    // of those values.
    for (const QString& text : RecognizerItemTexts()) {
        auto* item = new QStandardItem(text);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // An item without a check state is drawn without a check box, so the unchecked state has
        // to be set explicitly.
        item->setData(Qt::Unchecked, Qt::CheckStateRole);
        m_recognizerModel->appendRow(item);
    }
    CoboxAutoCapture->setModel(m_recognizerModel);
    // The box is editable only so that its closed text can be a summary of several checks, which
    // is no single item's text. The read-only line edit keeps the user from typing there.
    CoboxAutoCapture->setEditable(true);
    CoboxAutoCapture->setInsertPolicy(QComboBox::NoInsert);
    CoboxAutoCapture->lineEdit()->setReadOnly(true);
    // Asking for the view first makes the combo box create its list and its own filters. Qt calls
    // the filter installed last first, so this one sees the release before the box can close the
    // list.
    CoboxAutoCapture->view()->viewport()->installEventFilter(
        new RowToggleFilter(CoboxAutoCapture->view(), m_recognizerModel));
    LabelAutoCapture->setBuddy(CoboxAutoCapture);
    BtnOptRestApi = new QPushButton(this);

    auto* layout = new QGridLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(LabelImportDefaults);
    top->addSpacing(8);
    top->addWidget(BtnSearchField);
    top->addStretch();
    layout->addLayout(top, 0, 0, 1, 4);
    layout->addWidget(cxGridDefaultFields, 1, 0, 1, 4);
    layout->addWidget(CBGetFieldsFromGrouping, 2, 0);
    layout->addWidget(BtnGridDefaultFields, 2, 3);
    layout->addWidget(LabelAutoCapture, 3, 0);
    layout->addWidget(CoboxAutoCapture, 3, 1, 1, 2);
    layout->addWidget(BtnOptRestApi, 3, 3);

    connect(BtnSearchField, &QToolButton::clicked, this, CaughtSlot([this] { BtnSearchFieldClick(); }));
    connect(BtnGridDefaultFields, &QToolButton::clicked, this,
        CaughtSlot([this] { BtnGridDefaultFieldsClick(); }));
    connect(MGridLoad, &QAction::triggered, this, CaughtSlot([this] { MGridLoadClick(); }));
    connect(MGridSave, &QAction::triggered, this, CaughtSlot([this] { MGridSaveClick(); }));
    connect(BtnOptRestApi, &QPushButton::clicked, this, CaughtSlot([this] { BtnOptRestApiClick(); }));
    connect(cxGridDefaultFields, &QTableWidget::currentCellChanged, this,
        CaughtSlot([this](int row, int, int previousRow, int) {
            // Moving between the two columns of one row keeps the presets.
            if (row != previousRow)
                tvDefaultFieldsFocusedRecordChanged();
        }));
    connect(cxGridDefaultFields, &QTableWidget::itemChanged, this, CaughtSlot([this](QTableWidgetItem* item) {
        if (item->column() == 1)
            updateCellHints();
    }));
    connect(
        cxGridDefaultFields, &QWidget::customContextMenuRequested, this, CaughtSlot([this](const QPoint& at) {
            // The position counts from the viewport's corner, below the header, so it is the
            // viewport that maps it to the screen.
            PopupGridDefaultFields->popup(cxGridDefaultFields->viewport()->mapToGlobal(at));
        }));
    // A check, however made (a row click, the check box of an item, the space key), shows at
    // once in the closed text and the options button; the list may also close without a
    // choice, by a click outside or Escape.
    connect(m_recognizerModel, &QStandardItemModel::itemChanged, this, CaughtSlot([this] {
        CoboxAutoCapture->setEditText(RecognizerChoiceText(recognizerChoice()));
        updateOptionsButton();
    }));
    // Return on an item closes the list; the closed list shows the choice, not the item.
    connect(CoboxAutoCapture, qOverload<int>(&QComboBox::activated), this, CaughtSlot([this] {
        // Activating an item puts that item's text into the line edit; the summary has to be
        // written back over it.
        CoboxAutoCapture->setEditText(RecognizerChoiceText(recognizerChoice()));
        CoboxAutoCapturePropertiesCloseUp();
    }));
}

TFrameOptDefaultFields::~TFrameOptDefaultFields() = default;

// Sets everything that depends on the owner kind or the language. It also resets the e-mail
// variables flag and the label's tool tip, so the owner's own settings for these must follow this
// call.
void TFrameOptDefaultFields::InitializeFrame(TOptDefaultFieldsOwnerType ownerType)
{
    FOwnerType = ownerType;
    m_recognizerModel->item(acrInternal)->setEnabled(true);
    m_recognizerModel->item(acrAzure)->setEnabled(true);
    QStandardItem* zugferd = m_recognizerModel->item(acrZugferd);
    bool showRecognizers = true;
    switch (ownerType) {
    case odotImportProfile:
        zugferd->setEnabled(true);
        break;
    case odotScanProfile:
        zugferd->setEnabled(false);
        // Disabling alone would leave an earlier check standing, so it is removed as well.
        zugferd->setCheckState(Qt::Unchecked);
        break;
    case odotDocTemplate:
        zugferd->setEnabled(false);
        // A document template shows no recognizers: label, list and options button are hidden
        // together.
        showRecognizers = false;
        break;
    }
    LabelAutoCapture->setVisible(showRecognizers);
    CoboxAutoCapture->setVisible(showRecognizers);
    BtnOptRestApi->setVisible(showRecognizers);

    m_addEMailVariables = false;
    LabelImportDefaults->setText(LoadResString(rsDefFldLabel));
    LabelImportDefaults->setToolTip(LoadResString(rsDefFldLabelHint));
    cxGridDefaultFields->setToolTip(LoadResString(rsDefFldLabelHint));
    const QString searchCaption
        = SafeFormat(LoadResString(rsDefFldSearch), { LoadResString(rsDefFldDatabaseField) });
    BtnSearchField->setToolTip(searchCaption);
    cxGridDefaultFields->setHorizontalHeaderLabels(
        { LoadResString(rsDefFldColName), LoadResString(rsDefFldColValue) });
    CBGetFieldsFromGrouping->setText(LoadResString(rsDefFldGrouping));
    CBGetFieldsFromGrouping->setToolTip(LoadResString(rsDefFldGroupingHint));
    BtnGridDefaultFields->setText(LoadResString(rsDefFldTable));
    BtnGridDefaultFields->setToolTip(LoadResString(rsDefFldTableHint));
    MGridLoad->setText(LoadResString(rsDefFldLoad) + u"..."_s);
    MGridLoad->setToolTip(LoadResString(rsDefFldLoadTitle));
    MGridSave->setText(LoadResString(rsDefFldSave) + u"..."_s);
    MGridSave->setToolTip(LoadResString(rsDefFldSaveTitle));
    LabelAutoCapture->setText(LoadResString(rsDefFldAutoCapture));
    CoboxAutoCapture->setMaxVisibleItems(dropDownCount());
    BtnOptRestApi->setText(LoadResString(rsDefFldOptions));
    BtnOptRestApi->setToolTip(
        SafeFormat(LoadResString(rsDefFldConfigure), { LoadResString(rsDefFldRecAzureShort) }));
    // The item signal fires only when an item really changes. With nothing changed above, the text
    // and the button would otherwise keep their initial state.
    CoboxAutoCapture->setEditText(RecognizerChoiceText(recognizerChoice()));
    updateOptionsButton();
    FLastSearchForField.clear();
}

// Fills m_fields from the document record. The fields are collected in a local list first, so an
// exception on the way leaves m_fields empty and not half filled.
void TFrameOptDefaultFields::readFields()
{
    m_fields.clear();
    if (!m_archive)
        return;
    TDataSet& record = m_archive->QueryDoc();
    TFieldAttrs* attrs = m_archive->FieldAttrs();
    std::vector<TDefaultFieldDef> recordFields;
    for (int i = 0; i < record.FieldCount(); ++i) {
        TField& field = record.Fields(i);
        TDefaultFieldDef def { field.FieldName(), field.DataType(), {}, {} };
        // Without attributes for the field, or without any attributes at all, caption and pick
        // items stay empty; the field itself is still passed on.
        if (TFieldAttr* attr = attrs ? attrs->GetDBFieldByName(def.name) : nullptr) {
            def.caption = attr->GetCaption();
            if (attr->HasPickListStyle())
                def.pickItems = attr->PickItems.Texts();
        }
        recordFields.push_back(std::move(def));
    }
    m_fields = ValidDefaultFields(recordFields);
}

// Reads the fields before touching the grid, so an exception from the archive leaves the shown
// rows as they were.
void TFrameOptDefaultFields::LoadFieldsToGrid(const QStringList* defaultFields)
{
    readFields();
    // The rows must match m_fields in number and order: the loop below, the focus handler and the
    // search all use one index for both.
    const std::vector<TDefaultFieldRow> gridRows = DefaultFieldRows(m_fields, defaultFields);
    // Each cell set below would otherwise raise itemChanged and walk all rows for their hints. The
    // focus signal is silent too, which is why hints and presets are brought up to date by hand at
    // the end.
    const QSignalBlocker blocker(cxGridDefaultFields);
    cxGridDefaultFields->setUpdatesEnabled(false);
    // Going through zero rows discards the old items with their tool tips before the new ones are
    // made.
    cxGridDefaultFields->setRowCount(0);
    cxGridDefaultFields->setRowCount(static_cast<int>(gridRows.size()));
    for (int row = 0; row < static_cast<int>(gridRows.size()); ++row) {
        auto* name = new QTableWidgetItem(gridRows[row].name);
        // Names are fixed: they are the keys under which rows() hands the values on.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        const TDefaultFieldDef& def = m_fields[static_cast<size_t>(row)];
        if (!def.caption.isEmpty())
            name->setToolTip(SafeFormat(LoadResString(rsDefFldNameHint), { def.name, def.caption }));
        cxGridDefaultFields->setItem(row, 0, name);
        cxGridDefaultFields->setItem(row, 1, new QTableWidgetItem(gridRows[row].value));
    }
    cxGridDefaultFields->setUpdatesEnabled(true);
    updateCellHints();
    // The presets belonged to a row that is gone; the next focused row computes new ones.
    m_presets.clear();
}

// Reads the grid's items, so text in an open cell editor counts once the delegate has written it
// back. A missing item counts as empty text.
std::vector<TDefaultFieldRow> TFrameOptDefaultFields::rows() const
{
    std::vector<TDefaultFieldRow> gridRows;
    for (int row = 0; row < cxGridDefaultFields->rowCount(); ++row) {
        const QTableWidgetItem* name = cxGridDefaultFields->item(row, 0);
        const QTableWidgetItem* value = cxGridDefaultFields->item(row, 1);
        gridRows.push_back({ name ? name->text() : QString(), value ? value->text() : QString() });
    }
    return gridRows;
}

void TFrameOptDefaultFields::GetFieldsFromGrid(QStringList& defaultFields) const
{
    MergeDefaultFieldRows(rows(), defaultFields);
}

// Takes a snapshot of checks and enabled states together, as the rules need both. The limit of 3
// keeps the index in range should the model have more rows.
TRecognizerChoice TFrameOptDefaultFields::recognizerChoice() const
{
    TRecognizerChoice choice;
    for (int i = 0; i < m_recognizerModel->rowCount() && i < 3; ++i) {
        choice.checked[static_cast<size_t>(i)] = m_recognizerModel->item(i)->checkState() == Qt::Checked;
        choice.enabled[static_cast<size_t>(i)] = m_recognizerModel->item(i)->isEnabled();
    }
    return choice;
}

// Writes the checks only; which items are enabled remains the decision of InitializeFrame. Each
// check that changes updates the closed text through the item signal.
void TFrameOptDefaultFields::applyRecognizerChoice(const TRecognizerChoice& choice)
{
    for (int i = 0; i < m_recognizerModel->rowCount() && i < 3; ++i)
        m_recognizerModel->item(i)->setCheckState(
            choice.checked[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked);
}

TAutoCaptureRecognizers TFrameOptDefaultFields::AutoCaptureRecognizers() const
{
    return recognizerChoice().Get();
}

void TFrameOptDefaultFields::SetAutoCaptureRecognizers(TAutoCaptureRecognizers recognizers)
{
    // Starts from the current state because Set needs to know which items are enabled.
    // InitializeFrame therefore has to come first.
    TRecognizerChoice choice = recognizerChoice();
    choice.Set(recognizers);
    applyRecognizerChoice(choice);
    updateOptionsButton();
}

bool TFrameOptDefaultFields::RecognizerEnabled(int item) const
{
    // The model returns null for a row it does not have, so an item number out of range gives
    // false.
    return m_recognizerModel->item(item) && m_recognizerModel->item(item)->isEnabled();
}

bool TFrameOptDefaultFields::RecognizerListVisible() const
{
    // Asks for the explicit hiding, not for visibility: isVisible would be false for as long as
    // the frame's window is not shown.
    return !CoboxAutoCapture->isHidden();
}

void TFrameOptDefaultFields::updateOptionsButton()
{
    BtnOptRestApi->setEnabled(AutoCaptureRecognizers().contains(acrAzure));
}

void TFrameOptDefaultFields::CoboxAutoCapturePropertiesCloseUp()
{
    updateOptionsButton();
}

void TFrameOptDefaultFields::BtnOptRestApiClick()
{
    // Checked again here because the method is public and can be called without the button, which
    // is disabled in this case. A label "&Capture" gives the name "Capture Azure" in the message.
    if (!AutoCaptureRecognizers().contains(acrAzure))
        throw EZeError(SafeFormat(
            LoadResString(rsDefFldRequires), { withoutAccelerator(LabelAutoCapture->text()) + u" Azure"_s }));
    const OptRestApiDialogHook& dialog = optRestApiDialog();
    if (!dialog)
        return;
    // The dialog works on copies, so the values held for the owner change only after it returns
    // true.
    QString url = AzureApiUrl;
    QString key = AzureApiKey;
    bool showResults = AzureShowResults;
    if (dialog(window(), LoadResString(rsDefFldAzureCaption),
            QString::fromLatin1(AzureFormRecognizerProductPage), url, key, true, showResults)) {
        AzureApiUrl = url;
        AzureApiKey = key;
        AzureShowResults = showResults;
    }
}

// Recomputes the presets for the focused row, with the recognizers and the e-mail variables flag
// as they are at this moment.
void TFrameOptDefaultFields::tvDefaultFieldsFocusedRecordChanged()
{
    m_presets.clear();
    const int row = cxGridDefaultFields->currentRow();
    // The row is -1 while no cell is current; the upper bound covers m_fields being shorter than
    // the grid.
    if (row < 0 || row >= static_cast<int>(m_fields.size()))
        return;
    try {
        // The assignment takes place only if the call returns. When it throws, the list stays
        // empty as cleared above, and the value can still be typed by hand.
        m_presets = DefaultValuePresets(
            m_fields[static_cast<size_t>(row)], m_addEMailVariables, AutoCaptureRecognizers());
    } catch (const std::exception&) {
        // A field the record lacks leaves the list as far as it was built.
    }
}

// The hints are given with German resources only; otherwise the tool tips are emptied. All rows
// are redone, whichever cell changed.
void TFrameOptDefaultFields::updateCellHints()
{
    const bool german = TConfiguration::CurrUsingGermanResources();
    // Setting a tool tip is itself an item change. Without the blocker it would come back here
    // through itemChanged.
    const QSignalBlocker blocker(cxGridDefaultFields);
    for (int row = 0; row < cxGridDefaultFields->rowCount(); ++row)
        if (QTableWidgetItem* value = cxGridDefaultFields->item(row, 1))
            value->setToolTip(german ? DefaultValueHint(value->text()) : QString());
}

int TFrameOptDefaultFields::SearchField(const QString& text)
{
    // The trimmed text is remembered even if nothing is found, and becomes the next suggestion of
    // the search box: "  Name " is kept as "Name". Blank input forgets the last search and shows
    // no message.
    FLastSearchForField = text.trimmed();
    if (FLastSearchForField.isEmpty())
        return -1;
    const int row = FindDefaultFieldRow(m_fields, FLastSearchForField);
    if (row >= 0) {
        // Making the cell current also computes the row's presets through currentCellChanged.
        cxGridDefaultFields->setCurrentCell(row, 0);
        // A hidden or disabled grid is only positioned, without taking the keyboard focus; the row
        // is returned all the same.
        if (cxGridDefaultFields->isVisible() && cxGridDefaultFields->isEnabled())
            cxGridDefaultFields->setFocus();
        return row;
    }
    // The current row stays where it was; the message appears at the button's lower right corner
    // and disappears by itself.
    QToolTip::showText(BtnSearchField->mapToGlobal(BtnSearchField->rect().bottomRight()),
        SafeFormat(LoadResString(rsDefFldNotFound), { FLastSearchForField }), BtnSearchField, {},
        DefaultFieldsNotFoundMs);
    return -1;
}

void TFrameOptDefaultFields::BtnSearchFieldClick()
{
    const QString caption
        = SafeFormat(LoadResString(rsDefFldSearch), { LoadResString(rsDefFldDatabaseField) });
    const QString prompt = SafeFormat(LoadResString(rsDefFldSearchPrompt),
        { LoadResString(rsDefFldSearchName), LoadResString(rsDefFldSearchCaption) });
    // Edits a copy, so cancelling keeps the remembered search.
    QString text = FLastSearchForField;
    if (!InputQuery(caption, prompt, text))
        return;
    SearchField(text);
}

void TFrameOptDefaultFields::BtnGridDefaultFieldsClick()
{
    // Opens the menu at the button's lower left corner. This serves the button's main part; its
    // arrow opens the same menu by itself.
    PopupGridDefaultFields->popup(
        BtnGridDefaultFields->mapToGlobal(QPoint(0, BtnGridDefaultFields->height())));
}

void TFrameOptDefaultFields::SaveGridToFile(const QString& fileName) const
{
    SaveDefaultFieldsFile(fileName, rows());
}

void TFrameOptDefaultFields::LoadGridFromFile(const QString& fileName)
{
    // The file is read completely before the grid is touched. It supplies values only: the rows
    // are built anew from the archive's fields.
    const QStringList lines = LoadDefaultFieldsFile(fileName);
    LoadFieldsToGrid(&lines);
}

namespace {

QString qtFilter()
{
    // "Text|mask|Text|mask" as the file dialogs take it: ";;" between the entries. The mask
    // "*.*" would hide files without a dot here, so all files are "*".
    const QStringList parts = LoadResString(rsDefFldFileFilter).split(u'|');
    QStringList entries;
    // Steps through pairs of text and mask; a last text without a mask is dropped. "Text
    // (*.txt)|*.txt|All|*.*" becomes "Text (*.txt);;All (*)": the first already shows a mask in
    // brackets, the second gets one added.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString mask = parts.at(i + 1) == u"*.*" ? u"*"_s : parts.at(i + 1);
        entries << (parts.at(i).contains(u'(') ? parts.at(i) : parts.at(i) + u" ("_s + mask + u')');
    }
    return entries.join(u";;"_s);
}

// The chosen file of the grid's open or save dialog; empty when cancelled. Saving asks before
// it overwrites, opening takes only an existing file.
QString chooseGridFile(QWidget* parent, bool save)
{
    QFileDialog dialog(parent, LoadResString(save ? rsDefFldSaveTitle : rsDefFldLoadTitle));
    if (save)
        dialog.setAcceptMode(QFileDialog::AcceptSave);
    else
        dialog.setFileMode(QFileDialog::ExistingFile);
    // A name typed without a suffix is saved with one: "fields" becomes "fields.txt".
    dialog.setDefaultSuffix(u"txt"_s);
    dialog.setNameFilter(qtFilter());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

void TFrameOptDefaultFields::MGridSaveClick()
{
    const QString fileName = chooseGridFile(this, true);
    if (!fileName.isEmpty())
        SaveGridToFile(fileName);
}

void TFrameOptDefaultFields::MGridLoadClick()
{
    const QString fileName = chooseGridFile(this, false);
    if (fileName.isEmpty())
        return;
    // Asked after the file is chosen but before it is read. Any answer but Yes leaves the grid
    // untouched.
    if (MessageDlgText(this, LoadResString(rsDefFldOverwrite), TMsgDlgType::mtConfirmation,
            TMsgDlgButtons { TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo }, 0, TMsgDlgBtn::mbYes)
        != mrYes)
        return;
    LoadGridFromFile(fileName);
}

// The parent widget deletes the frame, not the adapter, so the adapter must not be used once the
// parent is gone.
TDefaultFieldsFrameAdapter::TDefaultFieldsFrameAdapter(QWidget* parent, TArchiveDB& archive)
    : m_frame(new TFrameOptDefaultFields(&archive, parent))
{
}

QWidget* TDefaultFieldsFrameAdapter::Widget()
{
    return m_frame;
}

void TDefaultFieldsFrameAdapter::InitializeFrame(TOptDefaultFieldsOwnerType ownerType)
{
    m_frame->InitializeFrame(ownerType);
}

void TDefaultFieldsFrameAdapter::LoadFieldsToGrid(const QStringList* fields)
{
    m_frame->LoadFieldsToGrid(fields);
}

void TDefaultFieldsFrameAdapter::GetFieldsFromGrid(QStringList& fields)
{
    m_frame->GetFieldsFromGrid(fields);
}

void TDefaultFieldsFrameAdapter::SetLabelHint(const QString& hint)
{
    // Replaces the label's tool tip only, not the grid's. InitializeFrame sets its own text there,
    // so this has to be called after it.
    m_frame->LabelImportDefaults->setToolTip(hint);
}

void TDefaultFieldsFrameAdapter::SetGroupingFieldsVisible(bool visible)
{
    m_frame->CBGetFieldsFromGrouping->setVisible(visible);
}

// The caller owns the returned adapter, while the frame belongs to the parent; releasing the
// adapter leaves the frame in place.
std::unique_ptr<IDefaultFieldsFrame> CreateOptDefaultFieldsFrame(QWidget* parent, TArchiveDB& archive)
{
    return std::make_unique<TDefaultFieldsFrameAdapter>(parent, archive);
}

} // namespace zv
