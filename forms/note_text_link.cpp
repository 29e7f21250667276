/*
 * Couples a text document to one dataset field in both directions. Record events of the data
 * source run Load; a change of the document only opens the dataset for editing, and the text goes
 * back in UpdateRecord, which Post calls first. Two guards keep the directions apart: m_loading
 * mutes the document's change signal while Load fills it, and m_writing mutes the data source's
 * events during the link's own dataset calls.
 */
#include "forms/note_text_link.h"

#include <QTextDocument>

#include "database/dataaccess/dataset.h"
#include "forms/rtf_reader.h"
#include "forms/rtf_writer.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// Marks the link's own dataset calls, whose record events must not read the field back.
class Writing {
public:
    // The destructor takes the count back even when the dataset call throws.
    explicit Writing(int& counter) : m_counter(counter) { ++m_counter; }
    ~Writing() { --m_counter; }
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;

private:
    int& m_counter;
};

}  // namespace

TNoteTextLink::TNoteTextLink(QTextDocument* document, const QString& fieldName, QObject* parent)
    : QObject(parent), m_document(document), m_fieldName(fieldName)
{
    OnEditError = [](const QString& message) { ShowErrorMessage(message); };
    m_source.OnDataChange = [this](TDataSource&, TField* field) {
        if (m_writing > 0)
            return;
        if (!field || field->FieldName().compare(m_fieldName, Qt::CaseInsensitive) == 0)
            Load();
    };
    connect(m_document, &QTextDocument::contentsChanged, this, &TNoteTextLink::documentChanged);
}

TNoteTextLink::~TNoteTextLink()
{
    // Dropped before unbinding, which could otherwise run Load in the middle of destruction.
    m_source.OnDataChange = nullptr;
    m_source.SetDataSet(nullptr);
}

void TNoteTextLink::SetDataSet(TDataSet* dataSet)
{
    m_source.SetDataSet(dataSet);
    Load();
}

void TNoteTextLink::Load()
{
    m_loading = true;
    // Turning undo off clears the history, so nobody can undo back into the previous record's
    // text.
    m_document->setUndoRedoEnabled(false);
    TDataSet* ds = m_source.DataSet();
    TField* field = ds && ds->Active() && !ds->IsEmpty() ? ds->FindField(m_fieldName) : nullptr;
    const QString value = field ? field->AsString() : QString();
    if (IsRtfText(value))
        ReadRtf(value, *m_document);
    else
        m_document->setPlainText(value);
    m_document->setUndoRedoEnabled(true);
    // Filling the document may set its modified mark, and UpdateRecord would then write an
    // untouched note back.
    m_document->setModified(false);
    m_loading = false;
    emit loaded();
}

void TNoteTextLink::Edit()
{
    TDataSet* ds = m_source.DataSet();
    if (!ds || ds->State() != dsBrowse)
        return;
    const Writing writing(m_writing);
    ds->Edit();
}

void TNoteTextLink::UpdateRecord()
{
    TDataSet* ds = m_source.DataSet();
    if (!ds || !m_document->isModified())
        return;
    Edit();
    const Writing writing(m_writing);
    ds->FieldByName(m_fieldName).SetAsString(QString::fromLatin1(WriteRtf(*m_document)));
}

void TNoteTextLink::Post()
{
    TDataSet* ds = m_source.DataSet();
    if (!ds)
        return;
    UpdateRecord();
    const Writing writing(m_writing);
    ds->Post();
}

void TNoteTextLink::documentChanged()
{
    if (m_loading)
        return;
    try {
        // Runs for every change, but Edit returns at once unless the dataset is browsing.
        Edit();
    } catch (const EAbort&) {
        // A handler refused the edit without a message.
    } catch (const EZeError& e) {
        if (OnEditError)
            OnEditError(e.message());
    }
}

}  // namespace zv
