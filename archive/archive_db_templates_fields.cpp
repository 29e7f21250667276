// Field-template rows of "fldtempl", the check of the file links of the loaded result and the
// search for the layout file of the field panels.

#include <array>
#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/doc_file_attributes.h"
#include "database/dataaccess/dataset.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/res_text.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsFieldTemplateNotCreated, "Datensatz %0:s konnte in %1:s nicht erstellt werden.");
ZV_RESTEXT(rsCheckingFileLinks, "Dateiverknüpfungen werden geprüft...");
ZV_RESTEXT(rsDocRecordsChecked, "%d Dokumentdatensätze überprüft");
ZV_RESTEXT(rsNoInvalidLinks, "Ok, keine ungültigen Verknüpfungen gefunden.");
ZV_RESTEXT(rsDocsWithInvalidVersions, "%d Dokumente enthalten Versionen mit ungültiger Datei.");
ZV_RESTEXT(rsAffectedDocsLoaded, "Die betroffenen Dokumente werden jetzt in die Tabelle geladen.");
ZV_RESTEXT(rsOnlyInvalidVersions,
           "Beachten Sie bitte, dass %d Dokumente nur ungültige Versionen beinhalten. Löschen Sie also nicht einfach "
           "die betroffenen Datensätze!");

namespace {

constexpr qsizetype kTemplateNameLength = 40;
constexpr int kHelpFileLinkCheck = 506;

struct TemplateKind {
    QLatin1String type;
    QLatin1String prefix;
};

const std::array<TemplateKind, 3> kTemplateKinds{{
    {QLatin1String("SEARCHEX"), QLatin1String("SearchEx.")},
    {QLatin1String("REPLACE"), QLatin1String("ReplaceValues.")},
    {QLatin1String("MAILMERGE"), QLatin1String("MailMerge.")},
}};

QString templatePrefix(const QString& templateType)
{
    for (const TemplateKind& kind : kTemplateKinds) {
        if (templateType.compare(kind.type, Qt::CaseInsensitive) == 0)
            return kind.prefix;
    }
    return {};
}

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The stored name: the kind's prefix before the name, cut to the column's key length.
QString fieldTemplateName(const QString& templateType, const QString& templateName)
{
    QString name = (templatePrefix(templateType) + templateName).left(kTemplateNameLength);
    // Never half a character.
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    return name;
}

}  // namespace

void TArchiveDB::SelectFieldTemplate(const QString& templateType, const QString& templateName, bool canCreate)
{
    const QString name = fieldTemplateName(templateType, templateName);
    TFDQuery& query = QueryFldTempl();
    query.Close();
    query.SetSQL(QStringLiteral("SELECT * FROM fldtempl WHERE (templatetype=:parType) AND (templatename=:parName)"));
    query.ParamByName(QStringLiteral("parType")).SetValue(templateType);
    query.ParamByName(QStringLiteral("parName")).SetValue(name);
    query.Open();
    if (canCreate && query.IsEmpty()) {
        query.Append();
        query.FieldByName(QStringLiteral("templatetype")).SetValue(templateType);
        query.FieldByName(QStringLiteral("templatename")).SetValue(name);
        try {
            query.Post();
        } catch (...) {
            query.Cancel();
            throw;
        }
    }
    if (query.IsEmpty() || !sameText(query.FieldByName(QStringLiteral("templatename")).AsString(), name) ||
        !sameText(query.FieldByName(QStringLiteral("templatetype")).AsString(), templateType))
        throw EZeError(SafeFormat(LoadResString(rsFieldTemplateNotCreated), {name, QStringLiteral("fldtempl")}));
}

void TArchiveDB::ClearFieldTemplate()
{
    TFDQuery& query = QueryFldTempl();
    for (int i = 0; i < query.FieldCount(); ++i) {
        TField& field = query.Fields(i);
        if (!IsSpecialFieldInTemplateTable(field.FieldName()))
            field.Clear();
    }
}

bool TArchiveDB::CheckFileLinks()
{
    MaxLoadedDocRecordsReached(true);
    TFDQueryDocument& docs = QueryDoc();
    TFDQuery& versions = QueryDocVers();
    int checked = 0;
    int badDocuments = 0;
    int badVersions = 0;
    QList<int> affected;
    {
        docs.DisableControls();
        versions.DisableControls();
        const auto enable = qScopeGuard([&] {
            versions.EnableControls();
            docs.EnableControls();
        });
        const WaitCursor wait;
        const int maximum = docs.RecordCount();
        const std::unique_ptr<IProgressWindow> progress =
            CreateProgressWindow(QStringLiteral(" "), QStringLiteral(" "), maximum, true, true);
        progress->SetCaption(LoadResString(rsCheckingFileLinks));
        TArchiveDocument& document = CurrDocument();
        const QStringList tempFolders = temporaryFolders();
        for (docs.First(); !docs.Eof(); docs.Next()) {
            ++checked;
            progress->SetLabelTop(SafeFormat(LoadResString(rsProgressCount), {checked, maximum}));
            progress->SetLabelBottom(SafeFormat(LoadResString(rsBrokenFileLinks), {badDocuments + badVersions}));
            const int docID = document.DocID();
            if (document.LinkOk()) {
                if (isTemporaryFile(document.FileName(), tempFolders))
                    showFileInTempFolder(document.FileName());
                const TDocType docType = document.DocType();
                SelectDocVersions(docID, nullptr);
                if (versions.Active()) {
                    for (versions.First(); !versions.Eof(); versions.Next()) {
                        const QString versionFile = versions.FieldByName(QStringLiteral("filename")).AsString();
                        if (DocFileExists(versionFile, docType)) {
                            if (isTemporaryFile(versionFile, tempFolders))
                                showFileInTempFolder(versionFile);
                        } else {
                            ++badVersions;
                            affected << docID;
                        }
                    }
                }
            } else {
                ++badDocuments;
                affected << docID;
            }
            progress->Step();
            if (progress->CheckUserCancel())
                break;
        }
    }

    const QString checkedText = SafeFormat(LoadResString(rsDocRecordsChecked), {checked});
    const TMsgDlgButtons okHelp{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp};
    if (affected.isEmpty()) {
        MessageDlgText(nullptr, checkedText + u'\n' + LoadResString(rsNoInvalidLinks), TMsgDlgType::mtInformation,
                       okHelp, kHelpFileLinkCheck);
        return true;
    }
    QString report = checkedText + u'\n' + SafeFormat(LoadResString(rsBrokenFileLinks), {badDocuments}) + u'\n' +
                     SafeFormat(LoadResString(rsDocsWithInvalidVersions), {badVersions}) + QStringLiteral("\n\n") +
                     LoadResString(rsAffectedDocsLoaded);
    if (badVersions > 0)
        report += QStringLiteral("\n\n") + SafeFormat(LoadResString(rsOnlyInvalidVersions), {badVersions});
    MessageDlgText(nullptr, report, TMsgDlgType::mtWarning, okHelp, kHelpFileLinkCheck);
    SearchDocuments(QStringLiteral("WHERE ") + DocIDsToSqlCondition(affected));
    return false;
}

void TArchiveDB::SearchLayoutFile()
{
    const QString layouts = GetLayoutsDir();
    QStringList candidates;
    if (const TConfiguration* config = Configuration();
        config && !config->LayoutFile.isEmpty() && !IsAutomaticMarker(config->LayoutFile, false))
        candidates << config->LayoutFile;
    const QString option = ReadOption(QStringLiteral("LayoutFile"));
    if (!option.isEmpty())
        candidates << option << layouts + QFileInfo(option).fileName();
    const QString& dbFile = DBFileName();
    if (!dbFile.isEmpty()) {
        const QFileInfo info(dbFile);
        const QString layoutName = info.completeBaseName() + QStringLiteral(".lay");
        candidates << info.dir().filePath(layoutName) << layouts + layoutName;
    }
    candidates << layouts + QStringLiteral("Layout_") + LoadResString(rsLanguageExt) + QStringLiteral(".lay")
               << layouts + QStringLiteral("Layout.lay");
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile()) {
            SetLayoutFileName(candidate);
            return;
        }
    }
    SetLayoutFileName(ProcessIdentity().ProgramPath + QStringLiteral("default.lay"));
}

}  // namespace zv
