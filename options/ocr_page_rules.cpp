#include "options/ocr_page_rules.h"

#include <iterator>

#include "foundation/common_helpers.h"
#include "foundation/res_text.h"
#include "options/option_model.h"
#include "scanning/ocr/ocr_engines.h"

namespace zv {

namespace {

ZV_RESTEXT(rsOptOcrMacroDlgTitle, "Makrodatei");
ZV_RESTEXT(rsOptOcrScriptsFilter, "%s|*.zeac;*.pas;*.zeacen;*.pasen");
ZV_RESTEXT(rsOptOcrScripts, "Skripte");
ZV_RESTEXT(rsOptOcrMacroFilter, "Zevara-Makro (*.zeac)|*.zeac");
ZV_RESTEXT(rsOptOcrAllFilesFilter, "Alle Dateien (*.*)|*.*");
ZV_RESTEXT(rsOptOcrProgramTitle, "Programmdatei");
// Programs have no extension here: the program entries offer every file.
ZV_RESTEXT(rsOptOcrProgramFilter, "Anwendungen (*)|*");
ZV_RESTEXT(rsOptOcrScan2PdfFilter, "Scan to PDF|scan*pdf*|");
ZV_RESTEXT(rsOptOcrFolders, "Verzeichnisse");

// The software list's items in their order.
constexpr TOcrSoftware kOcrItems[] = {ocrNone,      ocrWinRT,   ocrOmniPage, ocrTesseract, ocrScan2Pdf,
                                      ocrHotFolder, ocrTransym, ocrAzure,    ocrExeName,   ocrMacro};

// The folder program files are chosen from first.
const char* const kProgramFolder = "/usr/bin/";

}  // namespace

TOcrSoftware OcrSoftwareOfItem(int item)
{
    return item >= 0 && item < int(std::size(kOcrItems)) ? kOcrItems[item] : ocrNone;
}

int OcrItemOfSoftware(TOcrSoftware software)
{
    for (int i = 0; i < int(std::size(kOcrItems)); ++i) {
        if (kOcrItems[i] == software)
            return i;
    }
    return 0;
}

TOcrSoftware GetSelectedOcrSoftware(const TOptionModel& model)
{
    return OcrSoftwareOfItem(model.Int(QStringLiteral("CoboxOcrSoftware")));
}

QString GetOcrProgramName(const TOptionModel& model, TOcrSoftware kind)
{
    return model.Text(kind == ocrMacro ? QStringLiteral("EditOcrMacroName") : QStringLiteral("EditOcrExeName"));
}

int GetOcrLanguageId(const TOptionModel& model)
{
    switch (model.Int(QStringLiteral("CoboxOcrLanguage"))) {
    case 1:
        return 7;
    case 2:
        return 9;
    default:
        return 2048;
    }
}

QString GetOcrValidFormats(const TOptionModel& model, TOcrSoftware kind)
{
    const QString fixed = OcrEngineExtensions(kind);
    if (!fixed.isEmpty())
        return fixed;
    return model.List(QStringLiteral("CoboxOcrValidFormats")).join(QString()) + u'.';
}

TOcrPageLayout OcrPageLayout(TOcrSoftware kind, int executeTimeItem)
{
    TOcrPageLayout l;
    const bool other = kind == ocrMacro || kind == ocrExeName;
    l.validFormatsCombo = other;
    l.validFormatsFixed = !other && kind != ocrNone;
    l.validFormatsLabel = l.validFormatsCombo || l.validFormatsFixed;
    l.language = kind == ocrTesseract;
    l.fileLabel = other || kind == ocrScan2Pdf;
    l.pathName = kind == ocrHotFolder;
    l.exeNameButton = l.fileLabel || l.pathName;
    l.exeName = kind == ocrExeName || kind == ocrScan2Pdf || kind == ocrOmniPage;
    l.macroName = kind == ocrMacro;
    l.indirectMode = kind == ocrOmniPage;
    l.shield7 = l.language || l.fileLabel || l.pathName;
    l.tesseractInfo = kind == ocrTesseract;
    l.azureOptions = kind == ocrAzure;
    l.common = kind != ocrNone;
    l.executeTimeEnabled = kind != ocrHotFolder;
    l.forcedExecuteTime = kind == ocrHotFolder ? 1 : -1;
    const int executeTime = l.forcedExecuteTime >= 0 ? l.forcedExecuteTime : executeTimeItem;
    l.onComputer = executeTime >= 1 && kind != ocrNone && kind != ocrHotFolder;
    return l;
}

void ApplyOcrPageLayout(TOptionModel& model, const TOcrPageLayout& l)
{
    const auto show = [&model](const char* control, bool visible) { model.SetVisible(QLatin1String(control), visible); };
    show("CoboxOcrValidFormats", l.validFormatsCombo);
    show("EditOcrValidFormatsDummy", l.validFormatsFixed);
    show("LabelOcrValidFormats", l.validFormatsLabel);
    show("CoboxOcrLanguage", l.language);
    show("LabelOcrLanguage", l.language);
    show("LabelOcrFileName", l.fileLabel);
    show("LabelOcrPathName", l.pathName);
    show("EditOcrPathName", l.pathName);
    show("EditOcrExeName", l.exeName);
    show("EditOcrMacroName", l.macroName);
    show("BtnOcrMacro", l.macroName);
    show("CBOcrIndirectMode", l.indirectMode);
    show("LinkLabelOCR", l.tesseractInfo);
    show("BtnOcrAzureOpt", l.azureOptions);
    for (const char* control : {"Btn6aGlobalOpt", "Groupheader6aGlobalOpt", "CoboxOcrExecuteTime",
                                "LabelOcrExecuteTime", "CBOcrAttachments", "BtnOcrTest"})
        show(control, l.common);
    show("LabelOcrOnComputer", l.onComputer);
    show("EditOcrOnComputer", l.onComputer);
    model.SetEnabled(QStringLiteral("CoboxOcrExecuteTime"), l.executeTimeEnabled);
    model.SetEnabled(QStringLiteral("LabelOcrExecuteTime"), l.executeTimeEnabled);
    if (l.forcedExecuteTime >= 0)
        model.SetInt(QStringLiteral("CoboxOcrExecuteTime"), l.forcedExecuteTime);
    if (model.Int(QStringLiteral("CoboxOcrLanguage")) < 0)
        model.SetInt(QStringLiteral("CoboxOcrLanguage"), 0);
}

void SetupOcrOpenDialog(TOpenFileDialogRequest& dialog, TOcrSoftware kind, const QString& commonFilesPath)
{
    switch (kind) {
    case ocrMacro:
        dialog.initialDir = commonFilesPath + QStringLiteral("macro/");
        dialog.title = LoadResString(rsOptOcrMacroDlgTitle);
        dialog.defaultSuffix = QStringLiteral("zeac");
        dialog.filter = SafeFormat(LoadResString(rsOptOcrScriptsFilter), {LoadResString(rsOptOcrScripts)}) + u'|' +
                        LoadResString(rsOptOcrMacroFilter) + u'|' + LoadResString(rsOptOcrAllFilesFilter);
        break;
    case ocrExeName:
        dialog.initialDir = QString::fromLatin1(kProgramFolder);
        dialog.title = QStringLiteral("OCR ") + LoadResString(rsOptOcrProgramTitle);
        // Programs here have no extension to add.
        dialog.defaultSuffix.clear();
        dialog.filter = LoadResString(rsOptOcrProgramFilter);
        break;
    case ocrScan2Pdf:
        dialog.filter = LoadResString(rsOptOcrScan2PdfFilter) + LoadResString(rsOptOcrProgramFilter);
        break;
    default:
        dialog.filter = LoadResString(rsOptOcrProgramFilter);
        break;
    }
}

QStringList OcrHotFolderSubfolders()
{
    return {QStringLiteral("Import"), QStringLiteral("Export")};
}

QString OcrHotFolderMessage(const QString& folder)
{
    QString text = LoadResString(rsOptOcrFolders) + u'\n';
    for (const QString& sub : OcrHotFolderSubfolders())
        text += sub + QStringLiteral(": ") + folder + sub + u'\n';
    return text;
}

bool OcrTestEnabled(TOcrSoftware kind, const QString& onComputer, const QString& computerName,
                    const QString& userName)
{
    if (kind != ocrTesseract && kind != ocrAzure)
        return false;
    return onComputer.isEmpty() || SameTextLocale(onComputer, computerName) ||
           SameTextLocale(onComputer, userName + u'@' + computerName);
}

bool OcrSoftwareMissingHere(TOcrSoftware kind)
{
    switch (kind) {
    case ocrWinRT:
    case ocrTransym:
    case ocrScan2Pdf:
        return true;
    case ocrOmniPage:
        return GetOmniPageComName().isEmpty();
    default:
        return false;
    }
}

bool OcrPdfAloneChosen(const QString& formatsText)
{
    return formatsText == QLatin1String(".pdf");
}

}  // namespace zv
