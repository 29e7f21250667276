/*
 * Decides how the properties dialog behaves during an import, using only its arguments and the
 * resource texts, so the same input gives the same answer. One table row per source supplies
 * caption and help topic, and a switch adds the rules for the cancel buttons. The field functions
 * share one line format, "caption (fieldname)=text": ImpAllFieldKey builds the key, the two list
 * functions append the text, and ImpAllFieldNameOfKey takes the field name out again.
 */
#include "forms/form_db_edit_import_rules.h"

#include <QFileInfo>

#include "foundation/platform/shell_ops.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// The fixed part of the set-up table; the fax, watched-folder and scan-profile rows have more.
struct SourceRow {
    TImpSource source;
    const ResText* caption;
    int helpContext;
};
// A source without a row here gets an empty set-up from ImportSourceSetup, which leaves the dialog
// unchanged. A new source that needs its own caption or buttons therefore needs a row first; a
// case in the switch alone is not reached.
const SourceRow kSourceRows[] = {
    {ipsFilePaste, &rsImpCaptionFilePaste, 1000},
    {ipsEMailPaste, &rsImpCaptionEMailPaste, 1000},
    {ipsCaptureURL, &rsImpCaptionCaptureURL, 1000},
    {ipsMacro, &rsImpCaptionImport, 1000},
    {ipsScanProfile, &rsImpCaptionScanProfile, 1022},
    {ipsAutoImpDir, &rsImpCaptionAutoImpDir, 1000},
    {ipsFax, &rsImpCaptionFax, 1000},
    {ipsDirWatch, &rsImpCaptionDirWatch, 4001},
    {ipsImpPath, &rsImpCaptionImport, 2150},
    {ipsInternal, &rsImpCaptionInternal, 2150},
};

const QString kContactGuid = QStringLiteral("contactguid");

// Gives an emptied field a visible placeholder, so that its line in the list of changes does not
// end right after the "=".
QString valueText(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? LoadResString(rsImpLeer) : trimmed;
}

}  // namespace

TImportSourceSetup ImportSourceSetup(const TImportSourceFacts& facts)
{
    TImportSourceSetup setup;
    if (facts.source == ipsNone) {
        setup.errorLogLine = QStringLiteral("DBEdit.ImportSource not defined");
        return setup;
    }
    const SourceRow* row = nullptr;
    for (const SourceRow& candidate : kSourceRows)
        if (candidate.source == facts.source)
            row = &candidate;
    // File contents, the exchange folder and the other archive program keep the dialog as it is.
    if (!row)
        return setup;
    setup.caption = LoadResString(*row->caption);
    setup.helpContext = row->helpContext;
    switch (facts.source) {
    case ipsScanProfile:
        // The count is -1 when unknown, and the caption then stays bare. A count of 1 appends " (1
        // Seite)", 3 appends " (3 Seiten)" and 0 also takes the plural.
        if (facts.pdfPageCount >= 0)
            *setup.caption += SafeFormat(QStringLiteral(" (%d %s)"),
                                         {facts.pdfPageCount,
                                          LoadResString(facts.pdfPageCount == 1 ? rsImpPage : rsImpPages)});
        // cancelAllEnabled stays unset for a scan profile, so the dialog's present state of that
        // button is kept.
        setup.discardEnabled = true;
        break;
    case ipsFax:
    case ipsDirWatch: {
        // An active administrator may cancel whatever the settings say; otherwise each of the two
        // sources asks its own setting.
        const bool allowed =
            facts.adminActive || (facts.source == ipsFax ? facts.faxAllowsCancel : facts.dwAllowCancel);
        setup.discardEnabled = allowed;
        setup.cancelAllEnabled = allowed;
        if (!allowed)
            setup.cancelHelpContext = kHelpImportCancelForbidden;
        break;
    }
    default:
        setup.discardEnabled = true;
        setup.cancelAllEnabled = true;
        break;
    }
    return setup;
}

QString ImportFileLine(const QString& importFile, bool fileExists)
{
    if (fileExists)
        return SafeFormat(LoadResString(rsImpFileLine), {QFileInfo(importFile).fileName()});
    if (IsUrlPath(importFile))
        return SafeFormat(LoadResString(rsImpUrlLine), {LoadResString(rsImpInternetLink)});
    return LoadResString(rsImpAnyFileLine);
}

int ImportFileLineWidth(int textWidth, int bevelWidth, int left)
{
    // With a bevel of 400 and a left position of 10, a text of 300 gives 300, while a text of 500
    // gives 400 - 10 - 8 = 382.
    return textWidth <= bevelWidth ? textWidth : bevelWidth - left - 8;
}

QString ImpAllFieldKey(const QString& caption, const QString& fieldName)
{
    // The lines are split at their first "=", so the caption must not contain one: "a=b" with
    // field "x" becomes "a-b (x)".
    QString key = caption;
    key.replace(u'=', u'-');
    return key + QStringLiteral(" (") + fieldName + u')';
}

QStringList ImpAllModifiedFields(const QStringList& snapshot,
                                 const std::function<const TImpAllField*(const QString& name)>& fieldOf)
{
    QStringList lines = snapshot;
    // Running from the last line to the first keeps the indexes still to be visited valid when a
    // line is removed.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString& line = lines.at(i);
        // Only the first "=" separates, so the old text may contain more of them. A line without
        // "=" counts as a name whose old text was empty.
        const qsizetype separator = line.indexOf(u'=');
        const QString name = separator < 0 ? line : line.left(separator);
        const QString before = separator < 0 ? QString() : line.mid(separator + 1);
        const TImpAllField* field = fieldOf(name);
        // The comparison uses the untrimmed text, so a change in blanks alone still counts as a
        // change.
        if (!field || field->currentText == before || !field->mayTakeDefault) {
            lines.removeAt(i);
            continue;
        }
        lines[i] = ImpAllFieldKey(field->caption, field->fieldName) + u'=' + valueText(field->currentText);
    }
    return lines;
}

QStringList ImpAllFieldsWithList(const QList<TImpAllField>& fields, const QStringList& modified)
{
    // Keys rather than whole lines are compared below, because a changed field must be left out
    // whatever its text is.
    QStringList keys;
    for (const QString& line : modified)
        keys << line.left(line.indexOf(u'='));
    QStringList lines;
    for (const TImpAllField& field : fields) {
        if (!field.hasEditableList && field.fieldName.compare(kContactGuid, Qt::CaseInsensitive) != 0)
            continue;
        const QString key = ImpAllFieldKey(field.caption, field.fieldName);
        if (!keys.contains(key))
            lines << key + u'=' + field.currentText.trimmed();
    }
    return lines;
}

QString ImpAllFieldNameOfKey(const QString& key)
{
    // The search starts from the end because a caption may have parentheses of its own: "Betrag
    // (EUR) (amount)" gives "amount". Without "(" the whole key is returned, and without ")" the
    // rest of the text.
    const qsizetype open = key.lastIndexOf(u'(');
    if (open < 0)
        return key;
    qsizetype close = key.indexOf(u')', open + 1);
    if (close < 0)
        close = key.size();
    return key.mid(open + 1, close - open - 1);
}

TImportCloseStep ImportCloseStep(TImpSource source, bool cancelAllEnabled, int modalResult)
{
    if (source != ipsFax && source != ipsDirWatch)
        return TImportCloseStep::Allow;
    // Tested before the fax question, so a discarded fax is refused outright while cancelling is
    // forbidden.
    if (!cancelAllEnabled && modalResult != mrOk && modalResult != mrAll)
        return TImportCloseStep::RefuseForbidden;
    if (source == ipsFax && modalResult == mrNo)
        return TImportCloseStep::AskLaterImport;
    return TImportCloseStep::Allow;
}

}  // namespace zv
