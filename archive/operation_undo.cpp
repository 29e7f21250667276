/*
 * Records operations so that they can be taken back, and keeps these records in a short list with
 * the newest first. A producer fills an entry and passes it through AddToList to AddUndo, which
 * takes ownership and trims the list. Document values travel as text: AddDoc packs a document's
 * old field values into one line, and CopyOldValuesToDataset unpacks that line into the dataset.
 * The list itself comes from an installable factory, so an archive can also run without one.
 */
#include "archive/operation_undo.h"

#include <algorithm>
#include <utility>

#include "database/custom_create_doc_setting.h"
#include "database/dataaccess/dataset.h"
#include "foundation/comma_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// More entries of cleared search fields would push the other operations out too soon.
constexpr int kMaxClearSearchFieldsEntries = 3;

const QString kCheckedSuffix = QStringLiteral(".Checked");

// The static is built on first use, so the factory can be installed from other start-up code
// whatever the order of static initialisation.
TOperationUndoListFactory& factory()
{
    static TOperationUndoListFactory installed;
    return installed;
}

}  // namespace

// ---------------------------------------------------------------- TCustomOperationUndo

bool TCustomOperationUndo::ConfirmationDlg()
{
    return MessageDlgFull(nullptr, LoadResString(rsUndoCaption) + u'?', m_caption, m_hint, QString(),
                          TMsgDlgType::mtConfirmation,
                          TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                          TMsgDlgBtn::mbNo, kUndoHelpContext)
        == mrYes;
}

void TCustomOperationUndo::AddToList(std::unique_ptr<TCustomOperationUndo> undo, TOperationUndoList* list)
{
    // Without a list the unique_ptr parameter still owns the entry and frees it on return.
    if (list)
        list->AddUndo(std::move(undo));
}

// ---------------------------------------------------------------- TClearSearchFieldsOperationUndo

bool TClearSearchFieldsOperationUndo::IsFilledLine(const QStringList& lines, const QString& line)
{
    const QString name = NameOfValueLine(line);
    const QString value = ValueOfValueLine(line);
    if (value.isEmpty())
        return false;
    if (value == QLatin1String("F") && name.endsWith(kCheckedSuffix, Qt::CaseInsensitive))
        return false;
    // With the lines "From=x" and "From.Checked=F", the first line gets this far, finds "F" under
    // "From.Checked" and does not count. "Paid=F" counts, because its own name lacks the suffix
    // and no "Paid.Checked" line says "F".
    return ValueOfName(lines, name + kCheckedSuffix) != QLatin1String("F");
}

QStringList TClearSearchFieldsOperationUndo::filledValues() const
{
    QStringList values;
    for (const QString& line : m_searchFields) {
        if (IsFilledLine(m_searchFields, line))
            values << ValueOfValueLine(line);
    }
    return values;
}

bool TClearSearchFieldsOperationUndo::ConfirmationDlg()
{
    // The hint must be set before the base asks, since the base shows it as the expanded text. It
    // is rebuilt at each call, so later changes to the search fields show up.
    SetHint(filledValues().join(QStringLiteral(", ")));
    return TCustomOperationUndo::ConfirmationDlg();
}

bool TClearSearchFieldsOperationUndo::IsEmpty() const
{
    return std::none_of(m_searchFields.cbegin(), m_searchFields.cend(),
                        [this](const QString& line) { return IsFilledLine(m_searchFields, line); });
}

// ---------------------------------------------------------------- TEditDatasetOperationUndo

QList<int> TEditDatasetOperationUndo::DocIDs() const
{
    QList<int> docIDs;
    for (const QString& line : m_data)
        docIDs << NameOfValueLine(line).toInt();
    return docIDs;
}

void TEditDatasetOperationUndo::AddDoc(int docID, TDataSet& dataset)
{
    QStringList oldValues;
    for (int i = 0; i < dataset.FieldCount(); ++i) {
        const TField& field = dataset.Fields(i);
        // Calculated fields have no value of their own before the edit.
        if (field.FieldKind() != fkData)
            continue;
        // OldValue differs from Value only while the edit is pending, which is why this has to run
        // before the post.
        const QVariant oldValue = field.OldValue();
        if (oldValue.isNull() || oldValue == field.Value())
            continue;
        oldValues << field.FieldName() + u'=' + field.DisplayTextOf(oldValue);
    }
    if (oldValues.isEmpty())
        return;
    // The whole set becomes one value under the docid: document 12 with the old values Title=A and
    // Year=1999 gives the line "12=Title=A,Year=1999". The name ends at the first "=", so DocIDs
    // still reads 12.
    const QString commaText = JoinCommaText(oldValues);
    SetHint(Hint() + u'\n' + commaText);
    SetValueOfName(m_data, QString::number(docID), commaText);
}

void TEditDatasetOperationUndo::CopyOldValuesToDataset(int docID, TDataSet& dataset) const
{
    // Checked before the first write, so a wrong document keeps all its values.
    if (dataset.FieldByName(QStringLiteral("docid")).AsInteger() != docID)
        throw EZeError(QStringLiteral("Wrong document selected"));
    const QStringList oldValues = SplitCommaText(ValueOfName(m_data, QString::number(docID)));
    for (const QString& line : oldValues) {
        // A recorded field that this dataset does not have is skipped; the others are still
        // written.
        if (TField* field = dataset.FindField(NameOfValueLine(line)))
            field->SetText(ValueOfValueLine(line));
    }
}

void TEditDatasetOperationUndo::RemoveDoc(int docID)
{
    // A docid without a line leaves the entry as it is.
    const qsizetype i = IndexOfValueName(m_data, QString::number(docID));
    if (i >= 0)
        m_data.removeAt(i);
}

// ---------------------------------------------------------------- TRecycleDocOperationUndo

TRecycleDocOperationUndo::TRecycleDocOperationUndo() : TCustomOperationUndo(otRecycleDoc)
{
    SetHint(LoadResString(rsUndoRecoverFromTrash));
}

// ---------------------------------------------------------------- TOperationUndoList

TOperationUndoList::TOperationUndoList() : m_maxUndoSteps(ConfigurationOrDefaults().DropDownCount) {}

// Delegates to the default constructor, so the maximum is read from the configuration in one
// place.
TOperationUndoList::TOperationUndoList(TFDConnection& archiveConnection) : TOperationUndoList()
{
    m_archiveConnection = &archiveConnection;
}

TOperationUndoList::~TOperationUndoList() = default;

void TOperationUndoList::AddUndo(std::unique_ptr<TCustomOperationUndo> undo)
{
    if (!undo)
        return;
    // Read before the move, which leaves undo null.
    const TOperationType added = undo->OperationType();
    m_operations.insert(m_operations.begin(), std::move(undo));
    // This limit comes before the general one, so a further clearing replaces an old clearing and
    // not another operation. With a maximum of 8 and a full list holding 3 clearings, a fourth
    // makes 9 entries; the oldest clearing goes, and the other 5 operations stay.
    if (added == otClearSearchFields) {
        int seen = 0;
        auto oldest = m_operations.end();
        for (auto it = m_operations.begin(); it != m_operations.end(); ++it) {
            // The count runs from the newest entry, so the fourth clearing found is the oldest.
            // One erase is enough, because each insertion adds one entry and the limit held before
            // it.
            if ((*it)->OperationType() == otClearSearchFields && ++seen > kMaxClearSearchFieldsEntries)
                oldest = it;
        }
        if (oldest != m_operations.end())
            m_operations.erase(oldest);
    }
    // A negative maximum from a broken setting keeps nothing, as 0 does.
    const size_t maximum = static_cast<size_t>(std::max(m_maxUndoSteps, 0));
    // Shrinking cuts from the back, where the oldest entries are, and frees them.
    if (m_operations.size() > maximum)
        m_operations.resize(maximum);
}

void TOperationUndoList::Delete(int index)
{
    m_operations.erase(m_operations.begin() + index);
}

void TOperationUndoList::RemoveDocFromOperation(int docID, TOperationType operationType)
{
    // Runs backwards because Delete moves the later entries down by one; the indexes still to be
    // visited stay valid.
    for (int i = Count() - 1; i >= 0; --i) {
        TCustomOperationUndo& entry = Operation(i);
        if (operationType != otUnknown && operationType != entry.OperationType())
            continue;
        entry.RemoveDoc(docID);
        // The entry reference dangles after this deletion, so it must stay the last step of the
        // loop body.
        if (entry.IsEmpty())
            Delete(i);
    }
}

void TOperationUndoList::FillMenuItems(QStringList& menuItems) const
{
    menuItems.clear();
    for (const auto& entry : m_operations)
        menuItems << entry->Caption() + QStringLiteral("...");
}

// ---------------------------------------------------------------- factory

TOperationUndoListFactory InstallOperationUndoListFactory(TOperationUndoListFactory newFactory)
{
    return std::exchange(factory(), std::move(newFactory));
}

std::unique_ptr<TOperationUndoList> CreateOperationUndoList(TFDConnection& archiveConnection)
{
    if (!factory())
        return nullptr;
    return factory()(archiveConnection);
}

std::unique_ptr<TOperationUndoList> NewOperationUndoList(TFDConnection& archiveConnection)
{
    return std::make_unique<TOperationUndoList>(archiveConnection);
}

}  // namespace zv
