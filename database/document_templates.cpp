/*
 * Loads, lists, writes and deletes the "fldtempl" rows of the document kind. One query, made and
 * owned by the list class, serves both classes; the template object only borrows it, so one load
 * must be finished before the next begins. A lookup goes from caption to position to name, and
 * then fills the single template object from the row. The lists of names and captions run in
 * parallel, and both are rebuilt after a successful write or delete. Each use of the shared query
 * is guarded so that it is closed again even when an exception leaves the method.
 */
#include "database/document_templates.h"

#include <algorithm>
#include <iterator>

#include "database/adaptable_database.h"
#include "database/dataaccess/dataset.h"
#include "database/sql_helpers.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/files/file_security.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDocTemplateListIndex, "Listenindex überschreitet das Maximum (%d)");

const QString kSelectTemplate =
    QStringLiteral("SELECT * FROM fldtempl WHERE (templatetype=:parType) AND (templatename=:parName)");
const QString kDeleteTemplate =
    QStringLiteral("DELETE FROM fldtempl WHERE (templatetype=:parType) AND (templatename=:parName)");

// The columns a document template has beside those of the document table.
constexpr const char* kTemplateColumns[] = {"templatename", "templatetype", "secvisible",     "showdlg",
                                            "mcbeforeappend", "mcafterappend", "mcbeforepost", "mcafterpost"};

// The comparison ignores case because the name comes from a caller's "column=value" line, so
// "ShowDlg=1" is recognised just like "showdlg=1".
bool isTemplateColumn(const QString& name)
{
    return std::any_of(std::begin(kTemplateColumns), std::end(kTemplateColumns),
                       [&](const char* column) { return name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0; });
}

QString docType()
{
    return QString::fromLatin1(kDocTemplateType);
}

// Closes the query when the scope is left, also by a failure.
class TCloseQuery {
public:
    explicit TCloseQuery(TFDQuery& query) : m_query(query) {}
    ~TCloseQuery() { m_query.Close(); }
    TCloseQuery(const TCloseQuery&) = delete;
    TCloseQuery& operator=(const TCloseQuery&) = delete;

private:
    TFDQuery& m_query;
};

// The query may still carry the SQL of loadNames, so it is closed before text and parameters are
// replaced. The name goes in as a parameter, so quotes in it need no escaping. The query is left
// open on the result; the callers create their TCloseQuery before calling.
void openTemplateRow(TFDQuery& query, const QString& name)
{
    query.Close();
    query.SetSQL(kSelectTemplate);
    query.ParamByName(QStringLiteral("parType")).SetAsString(docType());
    query.ParamByName(QStringLiteral("parName")).SetAsString(name);
    query.Open();
}

// The noreturn mark lets ItemOfCaption end in its catch block without returning a reference.
[[noreturn]] void raiseNotFound(const QString& name)
{
    throw EZeError(SafeFormat(LoadResString(rsDocTemplateNotFound), {name}));
}

}  // namespace

// ---------------------------------------------------------------- TDocumentTemplate

TDocumentTemplate::TDocumentTemplate(TFDQuery* query) : m_query(query) {}

// Defaults are cleared before the row is read, so none of the previously loaded template remain.
// SELECT * brings every column of the table: the named ones go to their own settings and the rest
// become default values, so a column added to "fldtempl" is picked up without a change here.
void TDocumentTemplate::SetTemplateName(const QString& name)
{
    m_templateName = name;
    DefaultFields().clear();
    TCloseQuery closer(*m_query);
    openTemplateRow(*m_query, name);
    if (m_query->IsEmpty())
        raiseNotFound(name);
    // Duplicates are logged, not refused: with two rows of one name the log gets the count 2 and
    // the first row is loaded.
    if (m_query->RecordCount() > 1)
        WriteErrorLogFmt(LoadResString(rsDocTemplateDuplicates), {m_query->RecordCount(), name});
    m_query->First();
    for (int i = 0; i < m_query->FieldCount(); ++i) {
        const TField& field = m_query->Fields(i);
        const QString column = field.FieldName().toLower();
        // The two key columns must be skipped here, otherwise the last branch would make them
        // default values of the new document.
        if (column == u"templatename" || column == u"templatetype")
            continue;
        // A null flag counts as "no dialog", the same reading loadNames uses for the caption mark.
        if (column == u"showdlg")
            SetShowDlg(!field.IsNull() && field.AsBoolean());
        else if (column == u"secvisible")
            m_securityVal = field.AsString();
        else if (column == u"mcbeforeappend")
            SetMacroBeforeAppend(field.AsString());
        else if (column == u"mcafterappend")
            SetMacroAfterAppend(field.AsString());
        else if (column == u"mcbeforepost")
            SetMacroBeforePost(field.AsString());
        else if (column == u"mcafterpost")
            SetMacroAfterPost(field.AsString());
        else
            SetDefaultFieldValue(field.FieldName(), field.AsString());
    }
}

// ---------------------------------------------------------------- TDocumentTemplates

TDocumentTemplates::TDocumentTemplates(TAdaptableDatabase& owner)
    : m_owner(owner), m_query(owner.CreateFDQuery()), m_template(std::make_unique<TDocumentTemplate>(m_query.get()))
{
    // The member initialisers have already run, so m_loadAll is false and the first load offers
    // only what the current user may see.
    loadNames();
}

TDocumentTemplates::~TDocumentTemplates() = default;

// Both lists are emptied before the database is asked, so an error leaves them empty rather than
// outdated. Each accepted row appends one name and one caption; ItemOfCaption depends on equal
// positions in the two lists.
void TDocumentTemplates::loadNames()
{
    m_templateNames.clear();
    m_templateCaptions.clear();
    TCloseQuery closer(*m_query);
    m_query->Close();
    m_query->SetSQL(QStringLiteral("SELECT templatename,secvisible,showdlg FROM fldtempl\r\nWHERE templatetype=")
                    + QuotedSqlStr(docType(), m_owner.DBDriver()));
    m_query->Open();
    // The field references are fetched once and deliver the values of whichever row the cursor
    // stands on.
    TField& name = m_query->FieldByName(QStringLiteral("templatename"));
    TField& visible = m_query->FieldByName(QStringLiteral("secvisible"));
    TField& showDlg = m_query->FieldByName(QStringLiteral("showdlg"));
    for (m_query->First(); !m_query->Eof(); m_query->Next()) {
        // A hidden row is skipped before either list grows, which keeps the positions equal.
        if (!m_loadAll && !SecureSettingAllowsUser(visible.AsString()))
            continue;
        m_templateNames.append(name.AsString());
        const bool withDialog = !showDlg.IsNull() && showDlg.AsBoolean();
        // A template "Letter" that shows the dialog gets the caption "Letter...", while its entry
        // in the name list stays "Letter".
        m_templateCaptions.append(withDialog ? name.AsString() + LoadResString(rsDocTemplateDialogMark)
                                             : name.AsString());
    }
}

void TDocumentTemplates::SetLoadAll(bool loadAll)
{
    // An unchanged value returns before the password question and without a reload. Switching off
    // is never refused, because only a change to true asks for the password.
    if (loadAll == m_loadAll)
        return;
    if (loadAll && AdminPasswordRequired())
        return;
    // Must be set before loadNames, which reads it to decide whether to filter.
    m_loadAll = loadAll;
    loadNames();
}

// With three templates the positions 0 to 2 are valid; -1 and 3 raise. The returned reference is
// to the shared template object, so the next call changes what an earlier caller still refers to.
TDocumentTemplate& TDocumentTemplates::GetItem(int index)
{
    if (index < 0 || index >= Count())
        throw EZeError(SafeFormat(LoadResString(rsDocTemplateListIndex), {index}));
    m_template->SetTemplateName(m_templateNames.at(index));
    return *m_template;
}

// The first matching caption wins. That matters when a template "A" with dialog and a template
// "A..." without one both have the caption "A...".
TDocumentTemplate& TDocumentTemplates::ItemOfCaption(const QString& caption)
{
    try {
        const auto it = std::find_if(m_templateCaptions.cbegin(), m_templateCaptions.cend(), [&](const QString& c) {
            return c.compare(caption, Qt::CaseInsensitive) == 0;
        });
        if (it == m_templateCaptions.cend())
            raiseNotFound(caption);
        return GetItem(static_cast<int>(std::distance(m_templateCaptions.cbegin(), it)));
    } catch (const std::exception&) {
        // Failures from GetItem would name the template or a position; this replaces them with the
        // caption the caller passed.
        raiseNotFound(caption);
    }
}

void TDocumentTemplates::StoreItem(const QString& oldName, const QString& newName, const QString& securityVal,
                                   const QString& mcBeforeAppend, const QString& mcAfterAppend,
                                   const QString& mcBeforePost, const QString& mcAfterPost, bool showDlg,
                                   const QStringList& defaultFields)
{
    {
        // The inner block ends the guard's life before loadNames reuses the query, and the early
        // return below closes it too.
        TCloseQuery closer(*m_query);
        openTemplateRow(*m_query, oldName);
        if (!oldName.isEmpty() && !m_query->IsEmpty()) {
            m_query->Edit();
            // Every column is emptied first, so a default that the new lines no longer mention
            // becomes null instead of keeping its old value. This also empties name and kind,
            // which is why both are written again below.
            for (int i = 0; i < m_query->FieldCount(); ++i)
                m_query->Fields(i).Clear();
        } else {
            m_query->Append();
        }
        m_query->FieldByName(QStringLiteral("templatename")).SetAsString(newName);
        m_query->FieldByName(QStringLiteral("templatetype")).SetAsString(docType());
        m_query->FieldByName(QStringLiteral("showdlg")).SetAsBoolean(showDlg);
        m_query->FieldByName(QStringLiteral("secvisible")).SetAsString(securityVal);
        m_query->FieldByName(QStringLiteral("mcbeforeappend")).SetAsString(mcBeforeAppend);
        m_query->FieldByName(QStringLiteral("mcafterappend")).SetAsString(mcAfterAppend);
        m_query->FieldByName(QStringLiteral("mcbeforepost")).SetAsString(mcBeforePost);
        m_query->FieldByName(QStringLiteral("mcafterpost")).SetAsString(mcAfterPost);
        for (const QString& line : defaultFields) {
            const QString column = NameOfValueLine(line);
            TField* field = m_query->FindField(column);
            // The template's own columns come from the arguments only: a default line must not
            // rename the template or change its kind.
            if (field && !isTemplateColumn(column))
                field->SetText(ValueOfValueLine(line));
        }
        // Only the write itself is guarded. The return skips loadNames, so the lists still match
        // the unchanged table.
        try {
            m_query->Post();
        } catch (const EZeError& error) {
            ShowErrorMessage(error.message() + QStringLiteral("\r\n\r\n") + LoadResString(rsDocTemplateEnterOtherName));
            return;
        }
    }
    loadNames();
}

// Runs on the connection, not on the shared query. The condition is kind and name, so duplicates
// of the name are deleted together.
void TDocumentTemplates::DeleteItem(const QString& templateName)
{
    m_owner.Connection().ExecSQL(kDeleteTemplate, {docType(), templateName});
    loadNames();
}

}  // namespace zv
