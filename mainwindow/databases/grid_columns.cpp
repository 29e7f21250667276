/*
 * Fills the document and the contact grid view with columns made from a query's fields and the
 * database's field definitions, and supplies their editors, display texts and input checks. Both
 * builds open one update block, clear the old columns, attach the query and run the same field
 * loop, steered by a small specification. The document build adds a hidden deletion-date column
 * and image editors for certain field names. The column pointers kept here point into the view, so
 * clearing its columns must also null them. Databases and menus are tested for null before use.
 */
#include "mainwindow/databases/grid_columns.h"

#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QRegularExpression>
#include <QScopeGuard>

#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/data_source.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/field_text.h"
#include "database/field_attrs.h"
#include "database/module_hooks.h"
#include "database/query_document.h"
#include "forms/form_db_edit_checks.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui_seams.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"

namespace zv {

namespace {

const QString kDocID = QStringLiteral("docid");
const QString kApplName = QStringLiteral("applname");
const QString kContactGuid = QStringLiteral("contactguid");
// Compared with StyleEx as a whole and case-sensitively; a longer style text that merely starts
// this way does not count as currency.
const QString kCurrencyStyle = QStringLiteral("Currency:");
// Stored for files of 2 GB or more: the largest 32-bit signed integer.
constexpr qint64 kFileSizeOver2GB = 2147483647;

// The special columns' image indexes in the image module's 16-pixel list.
constexpr int kImageStoreLink = 37;
constexpr int kImageStoreFile = 50;
constexpr int kImageStoreDB = 170;
constexpr int kImageAttachment = 161;
constexpr int kImageProtected = 90;
constexpr int kImageSignature = 91;

int dropDownCount()
{
    const TConfiguration* config = Configuration();
    // 20 rows apply only while there is no configuration; a configured number is taken unchecked.
    return config ? config->DropDownCount : 20;
}

// Decides whether a plain edit field gets a calculator or currency editor. Types not listed here
// fall back to a text editor.
bool isNumericEditType(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftAutoInc:
    case ftLargeint:
    case ftSingle:
        return true;
    default:
        return false;
    }
}

const TSvgImageList* images16()
{
    return DModImages() ? &DModImages()->ImagesSvg16() : nullptr;
}

QString withErrorMessageEx(QString text)
{
    // Adds the configured extra line to a message; with no configuration or an empty line the text
    // comes back unchanged.
    const TConfiguration* config = Configuration();
    if (config && !config->ErrorMessageEx.isEmpty())
        text += QStringLiteral("\r\n") + config->ErrorMessageEx;
    return text;
}

}  // namespace

// What differs between the document and the contact view's build.
struct TMainGridColumns::BuildSpec {
    // Filled by position in both builds, so the order of the members must match the braces there.
    // The references are good only for the one buildColumns call.
    TGridTableView& view;
    TAdaptableDatabase& database;
    TDataSet& query;
    QString prefix;
    const ResText& missingDefinition;
    // Fields that get a column even if their definition hides them. The contact build needs one
    // name and passes it twice.
    QString alwaysShown[2];
    QMenu* menu;
    const ResText& countNoun;
    QString keyField;
    bool document;
};

TMainGridColumns::TMainGridColumns(TMainGrid& grid) : m_grid(grid) {}

TMainGridColumns::~TMainGridColumns() = default;

// ---------------------------------------------------------------- clearing

void TMainGridColumns::ClearDocGridColumns()
{
    TGridTableView& view = m_grid.tvDocument();
    view.BeginUpdate();
    clearDocColumns();
    // The archive and its query may go after this: the view keeps no pointer to them.
    view.SetDataSet(nullptr);
    view.EndUpdate();
}

void TMainGridColumns::clearDocColumns()
{
    // The view destroys its columns, so both kept pointers would dangle if they were not reset
    // here. LoadApplCoboxItems relies on null meaning that there is no such column.
    m_grid.tvDocument().ClearColumns();
    m_applGridColumn = nullptr;
    m_trashDateColumn = nullptr;
}

void TMainGridColumns::ClearContactGridColumns()
{
    // No column pointers are kept for contacts, so clearing the view is enough. The data set is
    // released because the contact database may be closed next.
    TGridTableView& view = m_grid.tvContact();
    view.BeginUpdate();
    view.ClearColumns();
    view.SetDataSet(nullptr);
    view.EndUpdate();
}

// ---------------------------------------------------------------- building

void TMainGridColumns::CreateDocGridColumns()
{
    // Emptied before the column build because the menu's actions carry pointers to field
    // definitions, and buildColumns fills it anew.
    if (MSearchOtherDocFields)
        MSearchOtherDocFields->clear();
    TGridTableView& view = m_grid.tvDocument();
    {
        // Clearing and building make one rebuild of the view.
        view.BeginUpdate();
        // The key field is taken away while columns are replaced and set again at the end.
        view.SetKeyFieldNames({});
        // The guard runs on every way out of the block, also on the early return and on an
        // exception, so BeginUpdate is always matched. The key is restored before EndUpdate, so
        // the one rebuild already works with it.
        const auto resume = qScopeGuard([&] {
            view.SetKeyFieldNames(kDocID);
            view.EndUpdate();
        });
        // The view stays on the query it shows, so that the build is one rebuild of its rows.
        clearDocColumns();
        if (!Archive || !Archive->FieldAttrs()) {
            // Without an archive or its definitions the view ends up empty and without data, and
            // the event script below is not called.
            view.SetDataSet(nullptr);
            return;
        }
        view.SetDataSet(&Archive->QueryDoc());
        // Bound by the trash view to its deletion date; hidden and out of the column chooser.
        TGridColumn& trash = view.CreateColumn(QStringLiteral("DocGridCol_deletedate"));
        trash.Caption = LoadResString(rsGridDeleteDate);
        trash.ReadOnlyStyle = true;
        trash.HeaderAlignment = Qt::AlignCenter;
        // Only the view that shows deleted documents needs this column, so it starts hidden.
        trash.Visible = false;
        trash.VisibleForCustomization = false;
        trash.Width = 120;
        trash.GroupingAllowed = true;
        trash.DateTimeGrouping = TDateTimeGrouping::ByDate;
        auto props = std::make_unique<TGridEditProperties>();
        props->Kind = TGridEditorKind::DateTime;
        props->ReadOnly = true;
        props->ShowTime = true;
        props->SaveTime = false;
        props->WeekNumbers = true;
        trash.Properties = std::move(props);
        // Kept for later binding; valid until clearDocColumns.
        m_trashDateColumn = &trash;
        // The trailing true turns on the special image columns and the check for unique values,
        // which contacts do not get.
        buildColumns({view, *Archive, Archive->QueryDoc(), QStringLiteral("DocGridCol_"), rsGridNoFieldDefArchive,
                      {kDocID, kApplName}, MSearchOtherDocFields, rsArchiveDocuments, kDocID, true});
    }
    // Raised after the block, when the guard has ended the update, so that a script finds the
    // finished view.
    raiseAfterBuild(QStringLiteral("FormZeMain.AfterCreateDocGridColumns"));
}

void TMainGridColumns::CreateContactGridColumns()
{
    if (MSearchOtherContactFields)
        MSearchOtherContactFields->clear();
    TGridTableView& view = m_grid.tvContact();
    {
        view.BeginUpdate();
        view.SetKeyFieldNames({});
        // As for documents: key first, then EndUpdate, on every way out.
        const auto resume = qScopeGuard([&] {
            view.SetKeyFieldNames(kContactGuid);
            view.EndUpdate();
        });
        view.ClearColumns();
        if (!ContactDB || !ContactDB->FieldAttrs()) {
            view.SetDataSet(nullptr);
            return;
        }
        view.SetDataSet(&ContactDB->QueryContact());
        // The false at the end sends all fields through the general editor choice and leaves out
        // the uniqueness check.
        buildColumns({view, *ContactDB, ContactDB->QueryContact(), QStringLiteral("ContactGridCol_"),
                      rsGridNoFieldDefContact, {kContactGuid, kContactGuid}, MSearchOtherContactFields,
                      rsContactContacts, kContactGuid, false});
    }
    raiseAfterBuild(QStringLiteral("FormZeMain.AfterCreateContactGridColumns"));
}

void TMainGridColumns::buildColumns(const BuildSpec& spec)
{
    // Precondition: the database has field definitions; both callers return early otherwise.
    TFieldAttrs& attrs = *spec.database.FieldAttrs();
    const QLocale locale;
    for (int i = 0; i < spec.query.FieldCount(); ++i) {
        TField& field = spec.query.Fields(i);
        // Names are compared in lower case from here on, since the always-shown names and the
        // special names are written that way.
        const QString name = locale.toLower(field.FieldName());
        TFieldAttr* definition = attrs.GetDBFieldByName(name);
        // A query field without a definition is logged and gets a default one, with its name as
        // caption, but no column in this pass.
        if (!definition) {
            WriteErrorLog(SafeFormat(LoadResString(spec.missingDefinition), {spec.database.DBFileName(), name}));
            TFieldDefValues defaults;
            defaults.FieldName = name;
            defaults.Caption = name;
            attrs.AddDBField(defaults, nullptr, slsoAscend);
            continue;
        }
        // A hidden field is skipped unless the build needs it: docid gets its column in the
        // document view even if its definition says invisible, because the rows are keyed by it.
        if (!definition->Visible() && name != spec.alwaysShown[0] && name != spec.alwaysShown[1])
            continue;
        // Formatted memos and OLE containers have no grid editor; SetGridColumnProperties returns
        // without one for them as well.
        if (definition->EditStyle == dbesFmtMemo || definition->EditStyle == dbesOleContainer)
            continue;
        TGridColumn& column = spec.view.CreateColumn(spec.prefix + name);
        column.Caption = definition->GetCaption();
        column.ReadOnlyStyle = definition->ReadOnlyInGrid();
        column.HeaderAlignment = Qt::AlignCenter;
        // If the view refuses the field, the half-made column is removed again and the build goes
        // on with the next field.
        try {
            spec.view.BindColumn(column, field.FieldName());
        } catch (const EZeError&) {
            spec.view.DeleteColumn(&column);
            continue;
        }
        if (spec.document)
            makeSpecialColumn(column, field, *definition);
        else
            SetGridColumnProperties(column, field, definition);
        // Every row has its own key, so grouping by it would give one group per row. This must
        // follow the editor choice, which sets GroupingAllowed to true for most styles.
        if (column.FieldName().compare(spec.keyField, Qt::CaseInsensitive) == 0)
            column.GroupingAllowed = false;
        // Asked after the editor is in place, because the answer concerns that editor. Columns
        // that cannot be edited need no check.
        if (column.HasEditableEditor())
            setValidation(column, *definition, spec.document);
        // The action carries the pointer to the definition itself, so the definitions must live as
        // long as the menu entry.
        if (definition->ShowInSearchMenu && spec.menu)
            spec.menu->addAction(definition->GetCaption() + QStringLiteral("..."))
                ->setData(QVariant::fromValue(definition));
    }
    // The closing entry carries no definition, which sets it apart from the field entries.
    if (spec.menu)
        spec.menu->addAction(LoadResString(rsGridOtherFields));
    const TConfiguration* config = Configuration();
    // Summary items survive a rebuild of the columns, so the count is added only if there is none
    // yet; otherwise each rebuild would add another.
    if (config && config->RecCountInGroup && spec.view.DefaultGroupSummaryItems().empty())
        spec.view.DefaultGroupSummaryItems().push_back(
            {TGroupSummaryKind::Count, QStringLiteral("0 ") + LoadResString(spec.countNoun)});
}

void TMainGridColumns::raiseAfterBuild(const QString& eventName)
{
    // No configuration means no scripts.
    const TConfiguration* config = Configuration();
    if (config && config->AllowEventScripting)
        CallEventScript(eventName, {});
}

void TMainGridColumns::makeSpecialColumn(TGridColumn& column, const TField& field, const TFieldAttr& definition)
{
    const QString name = definition.FieldName;
    // Common start of the image editors. It also allows grouping on the column, so calling it
    // changes more than the returned properties.
    auto imageList = [&] {
        auto props = std::make_unique<TGridEditProperties>();
        props->Kind = TGridEditorKind::ImageCombo;
        props->ReadOnly = definition.ReadOnlyInGrid();
        props->ListStyle = lsEditFixedList;
        props->VertCentered = true;
        column.GroupingAllowed = true;
        return props;
    };
    if (name == kApplName) {
        auto props = imageList();
        props->ShowDescriptions = true;
        props->DropDownRows = dropDownCount();
        props->DefaultDescription = LoadResString(rsGridUnknownDocType);
        props->CharCase = definition.CharCase();
        // Properties and m_applGridColumn must both be set before LoadApplCoboxItems, which
        // returns at once if either is missing.
        column.Properties = std::move(props);
        m_applGridColumn = &column;
        LoadApplCoboxItems();
    } else if (name == u"storemode") {
        auto props = imageList();
        props->ShowDescriptions = true;
        props->Images = images16();
        // The letters of dsmLink, dsmFile and dsmDB; zipped documents have no entry.
        props->ImageItems = {{LoadResString(rsGridStoreLink), QStringLiteral("L"), kImageStoreLink},
                             {LoadResString(rsGridStoreFile), QStringLiteral("F"), kImageStoreFile},
                             {LoadResString(rsGridStoreDB), QStringLiteral("D"), kImageStoreDB}};
        column.Properties = std::move(props);
        LoadApplCoboxItems();
    } else if (name == u"mailattachico" || name == u"fileprotected") {
        const bool attachment = name == u"mailattachico";
        auto props = imageList();
        props->ShowDescriptions = false;
        // Any value without an entry below shows no picture, as -1 is no index in the list.
        props->DefaultImageIndex = -1;
        props->Images = images16();
        props->CharCase = definition.CharCase();
        if (attachment)
            props->ImageItems = {{LoadResString(rsGridAttachment), QStringLiteral("T"), kImageAttachment}};
        else
            props->ImageItems = {{LoadResString(rsGridProtected), QStringLiteral("T"), kImageProtected},
                                 {LoadResString(rsGridSignature), QStringLiteral("S"), kImageSignature}};
        column.Properties = std::move(props);
        // The narrow column shows a picture in its header; the caption set by buildColumns stays
        // available for other uses.
        column.HeaderCaptionVisible = false;
        column.HeaderImageIndex = attachment ? kImageAttachment : kImageProtected;
    } else {
        SetGridColumnProperties(column, field, &definition);
        if (name == u"filesize") {
            // The handler captures this object, so the view's columns must not ask for texts after
            // it is gone.
            column.OnGetDisplayText = [this](int record, QString& text) { ColumnFileSizeGetDisplayText(record, text); };
            // Sorting goes by the stored number. As text, "10" would come before "9".
            column.SortByDisplayText = TSortByDisplayText::Off;
        }
    }
}

void TMainGridColumns::setValidation(TGridColumn& column, const TFieldAttr& definition, bool uniqueAllowed)
{
    // The handler belongs to the column it points to, so the pointer is valid whenever the handler
    // runs.
    const TGridColumn* c = &column;
    // The first matching case wins. A unique document field that may not be empty gets both
    // checks, one that may be empty only the uniqueness check. For contacts uniqueness is ignored:
    // the same two fields get the required check and no check.
    if (uniqueAllowed && definition.UniqueVal && !definition.AllowEmpty)
        column.OnValidate = [this, c](int record, const QVariant& value, QString& errorText, bool& error) {
            ValidateRequiredUniqueValue(*c, record, value, errorText, error);
        };
    else if (uniqueAllowed && definition.UniqueVal)
        column.OnValidate = [this, c](int record, const QVariant& value, QString& errorText, bool& error) {
            ValidateUniqueValue(*c, record, value, errorText, error);
        };
    else if (!definition.AllowEmpty)
        column.OnValidate = [this](int, const QVariant& value, QString& errorText, bool& error) {
            ValidateRequiredValue(value, errorText, error);
        };
}

// ---------------------------------------------------------------- editors by edit style

void TMainGridColumns::SetGridColumnProperties(TGridColumn& column, const TField& field,
                                               const TFieldAttr* definition)
{
    if (!definition)
        return;
    // Built on the side and moved into the column at the end; a style that returns early leaves
    // the column's properties as they were.
    auto props = std::make_unique<TGridEditProperties>();
    props->ReadOnly = definition->ReadOnlyInGrid();
    // Shared by the pick-list styles, which differ only in the list style passed in.
    const auto pickList = [&](TComboListStyle style) {
        props->Kind = TGridEditorKind::Combo;
        props->ListStyle = style;
        props->DropDownRows = dropDownCount();
        props->Items = definition->PickItems.Texts();
        props->CharCase = definition->CharCase();
        column.GroupingAllowed = true;
    };
    switch (definition->EditStyle) {
    case dbesEdit:
        column.GroupingAllowed = true;
        // An ftInteger field becomes a calculator, or a currency editor if its StyleEx is
        // "Currency:"; a string field becomes a text editor.
        if (!isNumericEditType(field.DataType())) {
            props->Kind = TGridEditorKind::Text;
            props->CharCase = definition->CharCase();
        } else if (definition->StyleEx == kCurrencyStyle) {
            props->Kind = TGridEditorKind::Currency;
            props->AllowEmptyValue = true;
        } else {
            props->Kind = TGridEditorKind::Calc;
            props->QuickClose = true;
        }
        break;
    case dbesCombo:
    case dbesTreeCombo:
    case dbesMacroFileList:
        pickList(lsEditList);
        break;
    case dbesComboList:
    case dbesTreeComboList:
    case dbesOutlookContacts:
    case dbesWinContacts:
        pickList(lsFixedList);
        break;
    case dbesCheckBox:
        props->Kind = TGridEditorKind::CheckBox;
        // The database holds the letters T and F. Null is shown as unchecked, and there is no
        // third state to choose.
        props->ValueChecked = QStringLiteral("T");
        props->ValueUnchecked = QStringLiteral("F");
        props->AllowGrayed = false;
        props->NullAsUnchecked = true;
        break;
    case dbesMemo:
        props->Kind = TGridEditorKind::Memo;
        column.GroupingAllowed = false;
        break;
    case dbesFmtMemo:
    case dbesOleContainer:
        return;
    case dbesDate:
        props->Kind = TGridEditorKind::Date;
        props->ShowTime = false;
        props->SaveTime = false;
        props->WeekNumbers = true;
        column.GroupingAllowed = true;
        column.DateTimeGrouping = TDateTimeGrouping::ByDate;
        break;
    case dbesTime:
        props->Kind = TGridEditorKind::Time;
        props->ShowDate = false;
        column.GroupingAllowed = true;
        // Times are grouped by hour, as a group per exact time would hardly gather any rows.
        column.DateTimeGrouping = TDateTimeGrouping::ByHour;
        break;
    case dbesDateTime:
        props->Kind = TGridEditorKind::DateTime;
        props->ShowTime = true;
        props->SaveTime = true;
        props->WeekNumbers = true;
        column.GroupingAllowed = true;
        column.DateTimeGrouping = TDateTimeGrouping::ByDate;
        break;
    case dbesImage:
        props->Kind = TGridEditorKind::Image;
        props->Stretch = false;
        props->ShowFocusRect = false;
        column.GroupingAllowed = false;
        break;
    case dbesContacts:
        props->Kind = TGridEditorKind::LookupCombo;
        props->ListStyle = lsFixedList;
        props->DropDownRows = dropDownCount();
        // Without a contact database the list has no source, but the column still gets its editor.
        props->ListSource = ContactDB ? ContactDB->DataSourceLookup().DataSet() : nullptr;
        props->KeyFieldNames = kContactGuid;
        // Syntax names the list fields, separated by semicolon or comma: "a; b,c" gives a, b and
        // c. Empty parts are dropped and blanks trimmed; index 0 then selects the first name.
        for (const QString& part : definition->Syntax.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
            props->ListFieldNames << part.trimmed();
        props->ListFieldIndex = 0;
        props->CharCase = definition->CharCase();
        column.GroupingAllowed = true;
        break;
    case dbesCalcEdit:
        props->Kind = TGridEditorKind::Calc;
        // The calculator has one button, which a read-only column does not offer.
        props->HideSingleButton = props->ReadOnly;
        if (definition->StyleEx == kCurrencyStyle)
            props->DisplayFormat = kCurrencyDisplayFormat;
        column.GroupingAllowed = true;
        break;
    // A style without a grid editor is reported, and the column stays without new properties.
    case dbesContactsEx:
    default:
        ShowErrorMessage(LoadResString(rsGridInvalidEditStyle));
        return;
    }
    column.Properties = std::move(props);
}

// ---------------------------------------------------------------- document types, file sizes

void TMainGridColumns::LoadApplCoboxItems()
{
    // Returns quietly if the document type column does not exist, for instance when its field is
    // not in the query.
    if (!m_applGridColumn || !m_applGridColumn->Properties)
        return;
    TGridEditProperties& props = *m_applGridColumn->Properties;
    // Emptied first so that a reload replaces the entries. Without an application database the
    // list stays empty, and cells fall back to the default description.
    props.ImageItems.clear();
    if (ApplDB) {
        try {
            QStringList values;
            QList<QImage> images;
            ApplDB->GetApplCoboxItems(values, &images);
            // The list is a member because the editor keeps only a pointer to it; it is started
            // afresh so that the indexes begin at 0 again.
            m_imageListAppl = TSvgImageList(16);
            for (const QImage& image : images)
                m_imageListAppl.Add(QIcon(QPixmap::fromImage(image)));
            // Values and images are paired by position: the value at 2 shows the image at 2. Each
            // value serves as both description and stored value.
            for (int i = 0; i < values.size(); ++i)
                props.ImageItems.push_back({values.at(i), values.at(i), i});
            props.Images = &m_imageListAppl;
        } catch (const EZeError&) {
            // After a failure no partly filled image list may stay attached.
            props.Images = nullptr;
            ShowErrorMessage(LoadResString(rsGridDocTypeImagesFailed));
        }
    }
    // Repaints the cells, also after a failure, so that no old pictures remain on screen.
    m_grid.tvDocument().viewport()->update();
}

void TMainGridColumns::ColumnFileSizeGetDisplayText(int recordIndex, QString& text)
{
    TDataSet* ds = m_grid.tvDocument().DataSet();
    const TConfiguration* config = Configuration();
    // In this mode the size comes from the file on disk each time a cell asks for its text, and "
    // *" marks it as measured. The stored size is not used.
    if (config && config->testRealFilesize) {
        try {
            const TGridColumn* fileColumn = m_grid.tvDocument().ColumnByFieldName(QStringLiteral("filename"));
            // Thrown only to reach the handler below: a beep, and the cell keeps the text it came
            // with.
            if (!ds || !fileColumn)
                throw EZeError(QStringLiteral("filename"));
            // FieldNo counts from 1 and the row's values from 0, hence the minus one here and in
            // the other RowValue calls.
            const QString fileName = ds->RowValue(recordIndex, ds->FieldByName(fileColumn->FieldName()).FieldNo() - 1).toString();
            const QFileInfo info(fileName);
            // An empty name or a missing file gives an empty cell instead of a size of 0.
            text = !fileName.isEmpty() && info.isFile() ? FileSizeText(0, info.size()) + QStringLiteral(" *") : QString();
        } catch (const EZeError&) {
            Beep();
        }
        return;
    }
    try {
        const TField* sizeField = ds ? ds->FindField(QStringLiteral("filesize")) : nullptr;
        const QVariant value = sizeField ? ds->RowValue(recordIndex, sizeField->FieldNo() - 1) : QVariant();
        // A stored 2147483647 shows the "over 2 GB" text, since the true size is unknown;
        // 2147483646 is still formatted as a number. Null or empty gives an empty cell.
        if (value.isNull() || value.toString().isEmpty())
            text.clear();
        else if (value.toLongLong() == kFileSizeOver2GB)
            text = LoadResString(rsGridFileSizeOver2GB);
        else
            text = FileSizeText(0, value.toLongLong());
    } catch (const EZeError&) {
        // The default text stays.
    }
}

// ---------------------------------------------------------------- validation

void TMainGridColumns::ValidateRequiredValue(const QVariant& value, QString& errorText, bool& error)
{
    // Only a truly empty text fails, and null counts as empty; a blank passes.
    if (!value.toString().isEmpty())
        return;
    error = true;
    errorText = withErrorMessageEx(LoadResString(rsGridRequiredValue));
}

void TMainGridColumns::ValidateUniqueValue(const TGridColumn& column, int recordIndex, const QVariant& value,
                                           QString& errorText, bool& error)
{
    const QString entered = value.toString();
    // An empty value is accepted here and left to the required check. Nothing is tested unless
    // documents are the main data source.
    if (entered.isEmpty() || !Archive || !MainDatasource || MainDatasource() != zedsDoc)
        return;
    TFDQueryDocument& query = Archive->QueryDoc();
    const TField* field = column.FieldName().isEmpty() ? nullptr : query.FindField(column.FieldName());
    // The record index must lie within the rows the query shows now; otherwise there is no row to
    // read project and docid from, and the value passes.
    if (!field || recordIndex < 0 || recordIndex >= query.ViewRowCount())
        return;
    QVariant stored = value;
    try {
        // The value as the field would store it; a text it cannot hold is refused with its reason.
        if (value.typeId() == QMetaType::QString)
            stored = FieldValueOfText(entered, field->DataType(), field->FieldName());
    } catch (const EZeError& e) {
        error = true;
        errorText = e.message();
        return;
    }
    bool exists = false;
    try {
        // The project field is optional and gives an empty text if absent, while a missing docid
        // raises an error. Both come from the edited row and tell the archive which document the
        // value belongs to.
        const TField* project = query.FindField(QStringLiteral("project"));
        const QString projectText = project ? query.RowValue(recordIndex, project->FieldNo() - 1).toString() : QString();
        const int docID = query.RowValue(recordIndex, query.FieldByName(kDocID).FieldNo() - 1).toInt();
        exists = Archive->FieldValueExistsInArchive(field->FieldName(), field->DataType(), stored, projectText, docID);
    } catch (const EZeError& e) {
        // If the search itself fails, the value is refused with the reason, so that an unchecked
        // duplicate cannot slip in.
        WriteErrorLog(e.message());
        error = true;
        errorText = e.message();
        return;
    }
    if (!exists)
        return;
    error = true;
    // The message names the column and the text as typed, not the converted value, and adds how to
    // leave the cell.
    errorText = withErrorMessageEx(SafeFormat(LoadResString(rsDBEditUnique), {column.Caption, entered}) + u' ' +
                                   LoadResString(rsGridEscCancelsEdit));
}

void TMainGridColumns::ValidateRequiredUniqueValue(const TGridColumn& column, int recordIndex, const QVariant& value,
                                                   QString& errorText, bool& error)
{
    // The empty case has to be caught first, because ValidateUniqueValue accepts an empty value.
    if (value.toString().isEmpty())
        ValidateRequiredValue(value, errorText, error);
    else
        ValidateUniqueValue(column, recordIndex, value, errorText, error);
}

// ---------------------------------------------------------------- grid options

void TMainGridColumns::SetDBGridOptions()
{
    const TConfiguration* config = Configuration();
    if (!config)
        return;
    // Both views get the same options, including the one not shown, so switching views needs no
    // second call.
    for (TGridTableView* view : {&m_grid.tvDocument(), &m_grid.tvContact()}) {
        view->SetLoadAllRecords(config->LoadAllRecords, config->ColumnFiltering);
        view->SetGroupsAlwaysExpanded(config->GroupsAlwaysExpand);
        ApplyGridViewOptions(view, true);
    }
    // Only the view on screen needs a repaint, and there may be none.
    if (TGridTableView* shown = m_grid.ActiveView())
        shown->viewport()->update();
}

}  // namespace zv
