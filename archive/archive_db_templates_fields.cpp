// Field-template rows of "fldtempl" and the search for the layout file of the field panels.

#include <array>

#include <QDir>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "database/dataaccess/dataset.h"
#include "foundation/common_helpers.h"
#include "foundation/res_text.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsFieldTemplateNotCreated, "Datensatz %0:s konnte in %1:s nicht erstellt werden.");

namespace {

constexpr qsizetype kTemplateNameLength = 40;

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
    return (templatePrefix(templateType) + templateName).left(kTemplateNameLength);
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
        query.Post();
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
