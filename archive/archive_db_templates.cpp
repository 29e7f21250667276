// The template of a document type and the file of a new document made from it, the change of a
// document's type, the gates the document commands ask before they act, the list of a
// document's files and the lookup of a document by its GUID.

#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/application/appl_database.h"
#include "database/document_templates.h"
#include "database/file_extensions.h"
#include "database/record_routines.h"
#include "database/sql_helpers.h"
#include "foundation/common_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/platform/shell_registration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

ZV_RESTEXT(rsArchiveTemplateDefaultTaken, "Die Windows-Vorgabe wurde übernommen.");
ZV_RESTEXT(rsArchiveTemplateNotCopied, "Die Vorlagedatei \"%s\" konnte nicht kopiert werden.");

namespace {

const QString kNullFile = QStringLiteral("NullFile");
const QString kData = QStringLiteral("Data");
const QString kFileName = QStringLiteral("filename");
const QString kApplName = QStringLiteral("applname");
const QString kDocType = QStringLiteral("doctype");
constexpr int kHelpTemplateNotCopied = 1109;

bool sameKind(const QString& text, const QString& kind)
{
    return text.compare(kind, Qt::CaseInsensitive) == 0;
}

// Whether the template indicator names a template file (not empty, no kind of its own).
bool namesTemplateFile(const QString& indicator)
{
    return !indicator.isEmpty() && !sameKind(indicator, kNullFile) && !sameKind(indicator, kData);
}

QString textOf(TDataSet& dataSet, const QString& fieldName)
{
    return dataSet.FieldByName(fieldName).AsString();
}

// The indicator that the type's own template columns give.
QString typeTemplate(TFDQuery& types)
{
    const QString value = textOf(types, QStringLiteral("shellnewvalue"));
    if (sameKind(value, kNullFile))
        return kNullFile;
    if (sameKind(value, QStringLiteral("FileName")))
        return textOf(types, QStringLiteral("shellnewdata"));
    if (sameKind(value, kData))
        return kData;
    return {};
}

}  // namespace

QString TArchiveDB::GetTemplateFileName()
{
    if (!m_applDB)
        return {};
    TFDQuery& types = m_applDB->TableAppl();
    const QString applName = textOf(types, kApplName);
    const QString templateName = textOf(*m_queryDoc, QStringLiteral("template"));
    // Only a full path names a file; anything else is the name of a template entry, never a file
    // of the program's working folder.
    if (!templateName.isEmpty() && QFileInfo(templateName).isAbsolute() && QFileInfo(templateName).isFile())
        return templateName;

    QString result;
    if (templateName.isEmpty()) {
        result = typeTemplate(types);
    } else if (m_applDB->LocateTemplate(templateName)) {
        result = textOf(m_applDB->TableTemplate(), QStringLiteral("templatefile"));
        if (!QFileInfo(result).isFile())
            ShowErrorMessage(SafeFormat(LoadResString(rsDocTemplateNotFound), {result}) + QStringLiteral("\r\n") +
                             FieldCaption(kApplName) + QStringLiteral(": ") + applName + QStringLiteral("\r\n") +
                             LoadResString(rsArchiveTemplateDefaultTaken));
    }
    if (!namesTemplateFile(result) || QFileInfo(result).isFile())
        return result;

    QString kind;
    QString value;
    if (!GetShellNewTemplate(u'.' + StripLeadingDot(textOf(types, QStringLiteral("fileext"))), kind, value)) {
        ShowErrorMessage(applName + QStringLiteral(": ") + SafeFormat(LoadResString(rsArchiveTemplateNotCopied), {result}),
                         {}, kHelpTemplateNotCopied);
        return {};
    }
    if (sameKind(kind, kNullFile))
        return kNullFile;
    if (sameKind(kind, kData))
        return kData;
    if (sameKind(kind, QStringLiteral("filename")))
        return value;
    return result;
}

bool TArchiveDB::CopyTemplateFileForCurrDoc(const QString& templateIndicator)
{
    if (!m_applDB || !DocTypeHasOwnFile(m_applDB->CurrDocType()))
        return false;
    const QString fileName = m_currDocument->FileName();
    if (fileName.isEmpty())
        return false;
    const QString folder = m_currDocument->FilePath();
    if (!folder.isEmpty())
        CreateFolderPath(folder);
    bool result = true;
    if (!templateIndicator.isEmpty() && !QFileInfo::exists(fileName)) {
        if (sameKind(templateIndicator, kNullFile)) {
            result = CreateEmptyFile(fileName, true);
        } else if (sameKind(templateIndicator, kData)) {
            // The desktop's templates are files: no data bytes are registered for an extension.
            return false;
        } else {
            result = CopyFileShowError(templateIndicator, fileName, false, false);
        }
    }
    if (result && m_currDocument->FileExists())
        m_currDocument->ProcessAfterFileCreated(true, false);
    return result;
}

void TArchiveDB::CreateNewDocument()
{
    const QString templateIndicator = GetTemplateFileName();
    TField& fileName = m_queryDoc->FieldByName(kFileName);
    // The generated name takes its extension from the marker.
    if (IsAutomaticMarker(fileName.AsString(), false) && DocTypeHasOwnFile(m_applDB->CurrDocType()) &&
        !templateIndicator.isEmpty() && !sameKind(templateIndicator, kData))
        fileName.SetAsString(fileName.AsString() + fileExtension(templateIndicator));
    m_queryDoc->Post();
    AddNewDocIDToCurrentSearch();
    if (DirWatchAddIgnoredFile)
        DirWatchAddIgnoredFile(this, m_currDocument->FileName());
    CopyTemplateFileForCurrDoc(templateIndicator);
    if (m_currDocument->FileExists())
        m_currDocument->SetFileReadOnly(false);
}

bool TArchiveDB::CurrDocAllowChangeAppl(const QString& newApplName, bool confirm)
{
    if (!m_applDB || !m_applDB->LocateApplication(newApplName))
        return false;
    const TDocType newType = m_applDB->CurrDocType();
    bool allowed = m_currDocument->DocType() == newType;
    if (allowed && newType == dctFile) {
        const TExtType ext = m_applDB->CurrApplLocateExtension(m_currDocument->FileExt());
        allowed = ext == extDefault || ext == extAdditional;
    }
    if (!allowed && confirm)
        allowed = ConfirmUnregisteredFileType(m_currDocument->FileName(), newApplName) == mrYes;
    return allowed;
}

bool TArchiveDB::CurrDocChangeAppl(const QString& newApplName, bool confirm)
{
    if (!CurrDocAllowChangeAppl(newApplName, confirm))
        return false;
    const TDataSetState state = m_queryDoc->State();
    const bool ownEdit = state != dsEdit && state != dsInsert;
    if (ownEdit)
        m_queryDoc->Edit();
    TFDQuery& types = m_applDB->TableAppl();
    // The type as stored: it was found without case.
    m_queryDoc->FieldByName(kApplName).SetAsString(textOf(types, kApplName));
    m_queryDoc->FieldByName(kDocType).SetAsString(textOf(types, kDocType));
    if (ownEdit)
        m_queryDoc->Post();
    return true;
}

bool TArchiveDB::QueryDocCheckBrowseState(TDatasetOperation operation)
{
    return FinishDataSetEdit(m_queryDoc.get(), operation);
}

bool TArchiveDB::CanAppendNewDocument()
{
    return QueryDocCheckBrowseState(dsoNone) && m_docTableSource == dtsDocument;
}

bool TArchiveDB::CurrDocCanExecute(TCommandName cmd, const QString& otherCmd)
{
    if (ApplDBIsSynchron())
        return m_applDB->CurrApplCanExecute(cmd, otherCmd);
    switch (cmd) {
    case cmdtNew:
    case cmdtOpen:
    case cmdtPrint:
        return true;
    case cmdtUndefined:
    case cmdtPreview:
    case cmdtOther:
        return false;
    }
    return false;
}

void TArchiveDB::GetCurrDocFileNames(QStringList& list, bool inclVers)
{
    QStringList names{m_currDocument->FileName()};
    if (inclVers) {
        // A failed selection leaves the version query closed.
        SelectDocVersions(CurrDocID(), nullptr);
        if (m_queryDocVers->Active()) {
            for (m_queryDocVers->First(); !m_queryDocVers->Eof(); m_queryDocVers->Next())
                names << textOf(*m_queryDocVers, kFileName);
        }
    }
    names.sort();
    names.removeDuplicates();
    list = names;
}

bool TArchiveDB::SelectDocByGuid(const QString& guid)
{
    // The GUID as stored: rows taken over from other archives keep the spelling they came with.
    const QString sql = QStringLiteral("SELECT * FROM ") + m_docTableName + QStringLiteral(" WHERE docguid=") +
                        QuotedSqlStr(guid, DBDriver());
    ExecuteQueryDoc(sql, semOpen);
    // A failed search left the last one in the query.
    return m_queryDoc->SQL() == sql && m_queryDoc->Active() && !m_queryDoc->IsEmpty();
}

}  // namespace zv
