#include "mainwindow/commands/doc_new.h"

#include <QFileInfo>

#include "foundation/text_helpers.h"

namespace zv {

ZV_RESTEXT(rsDocNewCreated, "Dokument erstellt");
ZV_RESTEXT(rsDocNewCreatedAsCopy, "Dokument als Kopie erstellt");
ZV_RESTEXT(rsDocNewCloned, "Dokument geklont");
ZV_RESTEXT(rsDocNewCreatedFromTemplate, "Dokument erstellt, Vorlage: %s");

namespace {

struct TProtocolTextDef {
    TDocNewKind kind;
    const ResText* text;
};

constexpr TProtocolTextDef kProtocolTexts[] = {
    {TDocNewKind::New, &rsDocNewCreated},
    {TDocNewKind::Copy, &rsDocNewCreatedAsCopy},
    {TDocNewKind::Clone, &rsDocNewCloned},
    {TDocNewKind::FromTemplate, &rsDocNewCreatedFromTemplate},
};

}  // namespace

QString DocNewProtocolText(TDocNewKind kind, const QString& templateName)
{
    for (const TProtocolTextDef& def : kProtocolTexts)
        if (def.kind == kind)
            return kind == TDocNewKind::FromTemplate ? SafeFormat(LoadResString(*def.text), {templateName})
                                                     : LoadResString(*def.text);
    return {};
}

bool TemplateAllowedInGoBD(TDocType docType)
{
    switch (docType) {
    case dctNote:
    case dctUrl:
        return true;
    case dctUnknown:
    case dctFile:
    case dctEMail:
        return false;
    }
    return false;
}

QString GoBDTemplateQuestion(const QString& templateFile)
{
    return LoadResString(rsDocNewGoBDTemplate) + QStringLiteral("\n\n")
           + SafeFormat(LoadResString(rsDocNewGoBDCopyTemplate), {QFileInfo(templateFile).fileName()});
}

QString GroupValueRefusedText(const QString& fieldCaption, bool readOnly, const QStringList& menuPath)
{
    QString text = LoadResString(rsDocNewGroupValueTitle) + u'\n'
                   + SafeFormat(LoadResString(rsDocNewGroupValueRefused), {fieldCaption});
    if (readOnly) {
        FormatArgs steps;
        for (int i = 0; i < 4; ++i)
            steps.push_back(StripAccelerators(menuPath.value(i)));
        text += u' ' + SafeFormat(LoadResString(rsDocNewGroupValueMenuPath), steps);
    }
    return text;
}

QDateTime NewDocCreateDate(const QString& fileName, const QDateTime& now)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists())
        return now;
    const QDateTime written = info.lastModified();
    const QDateTime born = info.birthTime();
    return born.isValid() && born < written ? born : written;
}

}  // namespace zv
