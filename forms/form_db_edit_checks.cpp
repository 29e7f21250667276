#include "forms/form_db_edit_checks.h"

#include <QDateTime>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/sql_helpers.h"
#include "foundation/common_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_paths.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// A receipt date typed without a time stands for the end of the working day.
const QTime kReceiptTime(20, 0);

QString fieldText(TDataSet& dataSet, const char* name)
{
    const TField* field = dataSet.FindField(QLatin1String(name));
    return field ? field->AsString() : QString();
}

int fieldInteger(TDataSet& dataSet, const char* name)
{
    const TField* field = dataSet.FindField(QLatin1String(name));
    return field && !field->IsNull() ? field->AsInteger() : 0;
}

bool importPathRun(const TDBEditCheckContext& c)
{
    return c.mode == demImport && c.importSource == ipsImpPath;
}

// A field that must be filled and is not: the message, and whether the checks may go on (the
// user chose to ignore required fields in an import-path run).
bool requiredFieldMissing(const TDBEditCheckContext& c, const TFieldAttr& definition, bool& ignoreRequiredFields)
{
    const QString text = SafeFormat(LoadResString(rsDBEditRequired), {definition.GetCaption()});
    if (!importPathRun(c)) {
        MessageDlgFull(c.owner, LoadResString(rsDBEditRequiredTitle), text, {}, ErrorFooterText(),
                       TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, TMsgDlgBtn::mbOK,
                       kHelpRequiredField);
        return false;
    }
    const int answer = MessageDlgFull(c.owner, LoadResString(rsDBEditRequiredTitle), text, {}, ErrorFooterText(),
                                      TMsgDlgType::mtInformation,
                                      {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbIgnore, TMsgDlgBtn::mbHelp}, TMsgDlgBtn::mbOK,
                                      kHelpRequiredFieldImportPath);
    if (answer != mrIgnore)
        return false;
    ignoreRequiredFields = true;
    return true;
}

// Whether the text begins with the automatic file-name marker followed by a point.
bool beginsWithMarkerAndPoint(const QString& fileName)
{
    const qsizetype close = fileName.indexOf(u']');
    return close > 0 && IsAutomaticMarker(fileName.left(close + 1), false) && fileName.mid(close + 1).startsWith(u'.');
}

}  // namespace

bool ValidateDBEditFields(const TDBEditCheckContext& c, bool& ignoreRequiredFields)
{
    if (!c.dataSet || !c.dataSet->Active() || !c.archive)
        return true;
    TDataSet& ds = *c.dataSet;
    const TFieldAttrs* definitions = c.archive->FieldAttrs();
    for (int i = 0; definitions && i < ds.FieldCount(); ++i) {
        if (importPathRun(c) && ignoreRequiredFields)
            break;
        TField& field = ds.Fields(i);
        const TFieldAttr* definition = definitions->GetDBFieldByName(field.FieldName());
        if (!definition)
            continue;
        const QString text = field.AsString();
        const bool exempt = definition->FieldName == QLatin1String("template") && !c.templateBoxUsable;
        if (text.isEmpty() && !definition->AllowEmpty && !exempt) {
            if (!requiredFieldMissing(c, *definition, ignoreRequiredFields))
                return false;
            continue;
        }
        if (definition->UniqueVal && !text.isEmpty() && c.importSource != ipsImpPath
            && c.archive->FieldValueExistsInArchive(field, fieldText(ds, "project"), fieldInteger(ds, "docid"))) {
            MessageDlgFull(c.owner, LoadResString(rsDBEditUniqueTitle),
                           SafeFormat(LoadResString(rsDBEditUnique), {definition->GetCaption(), text}), {},
                           ErrorFooterText(), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                           TMsgDlgBtn::mbOK, kHelpUniqueValue);
            return false;
        }
    }
    return true;
}

void CompleteDBEditReceiptDate(const TDBEditCheckContext& c)
{
    if (!c.dataSet || !c.dataSet->Active() || c.dataSet->State() != dsInsert || !c.archive)
        return;
    TField* receipt = c.dataSet->FindField(QStringLiteral("receiptdate"));
    const TFieldAttrs* definitions = c.archive->FieldAttrs();
    const TFieldAttr* definition = definitions ? definitions->GetDBFieldByName(QStringLiteral("receiptdate")) : nullptr;
    if (!receipt || receipt->IsNull() || !IsDateTimeField(*receipt) || !definition || definition->EditStyle != dbesDate)
        return;
    QDateTime value = receipt->AsDateTime();
    if (value.time().msecsSinceStartOfDay() != 0)
        return;
    // The end of the working day on the clock, also on a day of 23 or 25 hours.
    value.setTime(kReceiptTime);
    receipt->SetAsDateTime(value);
}

bool CheckDBEditDocType(const TDBEditCheckContext& c)
{
    if (!c.dataSet || !c.dataSet->Active())
        return true;
    const QString applName = fieldText(*c.dataSet, "applname");
    const bool known = !applName.trimmed().isEmpty() && c.applDB && c.applDB->GetConnected()
        && c.applDB->LocateApplication(applName);
    if (!known) {
        MessageDlgText(c.owner, LoadResString(rsDBEditSelectDocType) + kCrLf + ErrorFooterText(), TMsgDlgType::mtError,
                       {TMsgDlgBtn::mbOK});
        return false;
    }
    const QString fileName = fieldText(*c.dataSet, "filename");
    if (IsAutomaticMarker(fileName, false) || (!IsFullFileName(fileName) && !beginsWithMarkerAndPoint(fileName)))
        return true;
    if (c.applDB->CurrApplLocateExtension(QFileInfo(fileName).suffix()) != extNone)
        return true;
    return ConfirmUnregisteredFileType(fileName, applName) == mrYes;
}

}  // namespace zv
