#include "capture/text/drawing_text.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <QFile>
#include <QStringList>
#include <QVariantList>

#include "capture/text/converter_state.h"
#include "capture/text/text_lines.h"
#include "database/module_hooks.h"
#include "foundation/ansi_codec.h"
#include "foundation/settings/registry.h"
#include "foundation/settings/ze_registry.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// DXF: the entities whose text is read, the group code of their text (right-aligned in three
// characters) and how far after the entity's start it is looked for.
const QString kDxfText = QStringLiteral("TEXT");
const QString kDxfMText = QStringLiteral("MTEXT");
const QString kDxfGroupCodeText = QStringLiteral("  1");
constexpr int kDxfGroupCodeSearchLines = 50;

// Escaped characters of a DXF text value, kept aside while its codes are removed.
struct DxfEscape {
    const char* escaped;
    const char* placeholder;
    const char* character;
};
constexpr DxfEscape kDxfEscapes[] = {
    {"\\\\", "(XbACKsLASH)", "\\"},
    {"\\{", "(XrOUNDbRaKeOPEN)", "{"},
    {"\\}", "(XrOUNDbRaKeCLOSE)", "}"},
};
// Codes made blanks, without and with case.
constexpr const char* kDxfBlankCodesAnyCase[] = {"\\L", "\\O", "\\K"};
constexpr const char* kDxfBlankCodes[] = {"\\P", "\\pxi", "\\X", "\\~"};

// The drawing program's selection: every object (mode 5) of model space (group code 67 = "0")
// of an entity type (group code 0), in a named selection set.
constexpr int kSelectAll = 5;
const QString kSelectionSetName = QStringLiteral("RirTempTxtSel");
const QString kDrawingProgram = QStringLiteral("AutoCAD");

const QString kAcadClassName = QStringLiteral("AutoCAD.Application");
constexpr int kAcadNewestVersion = 30;
constexpr int kAcadOldestVersion = 11;

std::mutex g_acadNameLock;
QString g_acadName;


// Removes every code from a backslash to the next ";", from the last backslash to the first, in
// one pass: what stands behind the character reached is kept reversed, with where its ";" are.
void removeFormattingCodes(QString& text)
{
    std::vector<QChar> behind;
    std::vector<std::size_t> semicolons;
    behind.reserve(std::size_t(text.size()));
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == u'\\' && !semicolons.empty()) {
            behind.resize(semicolons.back());
            semicolons.pop_back();
            continue;
        }
        if (c == u';')
            semicolons.push_back(behind.size());
        behind.push_back(c);
    }
    std::reverse(behind.begin(), behind.end());
    text = QString(behind.data(), qsizetype(behind.size()));
}

void infoLog(const QString& text)
{
    AddInfoLogLine(text);
}

// Whatever closing the drawing or quitting the program raises is of no use any more.
void quietly(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception&) {
    }
}

int countOf(const TAutomationObject& collection)
{
    return collection->Get(QStringLiteral("Count")).toInt();
}

TAutomationObject itemOf(const TAutomationObject& collection, int index)
{
    return RequireAutomationObject(collection->Call(QStringLiteral("Item"), {index}), QStringLiteral("Item"));
}

TAutomationObject memberObject(const TAutomationObject& object, const QString& member)
{
    return RequireAutomationObject(object->Get(member), member);
}

// Steps 3 to 7 of the drawing route: the selected texts, model space and paper space.
void readDrawingText(const TAutomationObject& document, QString& text, const std::function<void(int)>& stepProgress)
{
    const QVariantList filterTypes{0, 67};
    const auto filterData = [](const QString& entityType) { return QVariantList{entityType, QStringLiteral("0")}; };

    stepProgress(100);
    const TAutomationObject selection = RequireAutomationObject(
        memberObject(document, QStringLiteral("SelectionSets"))->Call(QStringLiteral("Add"), {kSelectionSetName}),
        QStringLiteral("Add"));
    infoLog(QStringLiteral("Select TEXT"));
    selection->Call(QStringLiteral("Select"),
                    {kSelectAll, QVariant(), QVariant(), QVariant(filterTypes), QVariant(filterData(kDxfText))});
    infoLog(QStringLiteral("Select MTEXT"));
    selection->Call(QStringLiteral("Select"),
                    {kSelectAll, QVariant(), QVariant(), QVariant(filterTypes), QVariant(filterData(kDxfMText))});

    const int selected = countOf(selection);
    infoLog(QStringLiteral("Selection.Count=") + QString::number(selected) + QStringLiteral(" Text:"));
    for (int i = 0; i < selected; ++i) {
        QString value = itemOf(selection, i)->Get(QStringLiteral("TextString")).toString();
        value.replace(QStringLiteral("\\P"), QStringLiteral(" "), Qt::CaseInsensitive);
        infoLog(QStringLiteral("  ") + value);
        text += value + u' ';
    }

    stepProgress(100);
    infoLog(QStringLiteral("Attributes..."));
    const TAutomationObject modelSpace = memberObject(document, QStringLiteral("ModelSpace"));
    const int modelCount = countOf(modelSpace);
    infoLog(QStringLiteral("ModelSpace.Count ") + QString::number(modelCount));
    for (int i = 0; i < modelCount; ++i) {
        try {
            // An entity without a TextString is no text.
            const QString value = itemOf(modelSpace, i)->Get(QStringLiteral("TextString")).toString();
            if (value.isEmpty())
                continue;
            text += value + u' ';
            infoLog(QStringLiteral("  ") + value);
        } catch (const std::exception&) {
        }
    }

    stepProgress(100);
    const TAutomationObject paperSpace = memberObject(document, QStringLiteral("PaperSpace"));
    const int paperCount = countOf(paperSpace);
    infoLog(QStringLiteral("PaperSpace.Count ") + QString::number(paperCount));
    for (int i = 0; i < paperCount; ++i) {
        try {
            // Only attributes have a TagString.
            const TAutomationObject entity = itemOf(paperSpace, i);
            const QVariant tag = entity->Get(QStringLiteral("TagString"));
            if (!tag.isValid())
                continue;
            const QString value = entity->Get(QStringLiteral("TextString")).toString();
            infoLog(QStringLiteral("  ") + tag.toString() + u'=' + value);
            if (value.isEmpty())
                continue;
            text += value + u' ';
            infoLog(QStringLiteral("  ") + value);
        } catch (const std::exception&) {
        }
    }
    infoLog(QStringLiteral("End Text, FDocumentText: ") + text);
}

}  // namespace

QString DXFTextToText(const QString& value)
{
    QString text;
    try {
        text = QString::fromUtf8(toAnsi(value));
        for (const DxfEscape& escape : kDxfEscapes)
            text.replace(QLatin1String(escape.escaped), QLatin1String(escape.placeholder));
        for (const char* code : kDxfBlankCodesAnyCase)
            text.replace(QLatin1String(code), QStringLiteral(" "), Qt::CaseInsensitive);
        for (const char* code : kDxfBlankCodes)
            text.replace(QLatin1String(code), QStringLiteral(" "));
        removeFormattingCodes(text);
        for (const DxfEscape& escape : kDxfEscapes)
            text.replace(QLatin1String(escape.placeholder), QLatin1String(escape.character));
    } catch (const std::exception& error) {
        WriteErrorLog(QStringLiteral("DXFTextToText(\"") + value + QStringLiteral("\"): ") + ErrorMessageOf(error));
    }
    return text;
}

bool ConvertDxf2Txt(const QString& fileName, QString& text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = TextLines(fromAnsi(file.readAll()));
    qsizetype i = 0;
    while (i < lines.size()) {
        const QString& line = lines.at(i++);
        if (line != kDxfText && line != kDxfMText)
            continue;
        for (int searched = 0; searched < kDxfGroupCodeSearchLines && i < lines.size(); ++searched) {
            if (lines.at(i++) != kDxfGroupCodeText)
                continue;
            if (i < lines.size())
                text += u' ' + DXFTextToText(lines.at(i++));
            break;
        }
    }
    return true;
}

bool ExtractTxtFromDwg(const QString& fileName, const TAutomationObject& document, QString& text,
                       const std::function<void(int)>& stepProgress)
{
    if (document) {
        readDrawingText(document, text, stepProgress);
        infoLog(QStringLiteral("ok, finally..."));
        return true;
    }

    const QString className = GetAcadComName();
    infoLog(QStringLiteral("TFileConverter.ExtractTxtFromDwg, CreateOleObject: ") + className);
    TAutomationObject program;
    try {
        program = CreateAutomationObject(className, kDrawingProgram);
    } catch (const std::exception&) {
        return false;
    }
    infoLog(QStringLiteral("Open: ") + fileName);
    TAutomationObject drawing;
    try {
        drawing = RequireAutomationObject(
            memberObject(program, QStringLiteral("Documents"))->Call(QStringLiteral("Open"), {fileName}),
            QStringLiteral("Open"));
    } catch (const std::exception&) {
        infoLog(QStringLiteral("Exception"));
        quietly([&] { program->Call(QStringLiteral("Quit")); });
        return false;
    }

    // The drawing is closed and the program quit also when reading raises.
    struct Closer {
        const TAutomationObject& program;
        const TAutomationObject& drawing;
        ~Closer()
        {
            infoLog(QStringLiteral("TFileConverter.ExtractTxtFromDwg, ACAD.Quit"));
            quietly([&] { drawing->Call(QStringLiteral("Close"), {false}); });
            quietly([&] { program->Call(QStringLiteral("Quit")); });
        }
    } closer{program, drawing};
    readDrawingText(drawing, text, stepProgress);
    infoLog(QStringLiteral("ok, finally..."));
    return true;
}

QString GetAcadComName()
{
    std::lock_guard lock(g_acadNameLock);
    if (!g_acadName.isEmpty())
        return g_acadName;
    try {
        g_acadName = kAcadClassName;
        TZeRegistry registry(HKEY_CLASSES_ROOT, false);
        if (registry.KeyExists(g_acadName + QStringLiteral("\\CLSID")))
            return g_acadName;
        for (int version = kAcadNewestVersion; version >= kAcadOldestVersion; --version) {
            g_acadName = kAcadClassName + u'.' + QString::number(version);
            if (registry.KeyExists(g_acadName + QStringLiteral("\\CLSID")))
                return g_acadName;
        }
        g_acadName = kAcadClassName;
    } catch (const std::exception&) {
        g_acadName = kAcadClassName;
        WriteErrorLog(QStringLiteral("Exception in GetAcadComName, auf AutoCAD.Application gesetzt"));
    }
    return g_acadName;
}

QString RememberedAcadComName()
{
    std::lock_guard lock(g_acadNameLock);
    return g_acadName;
}

void SetRememberedAcadComName(const QString& name)
{
    std::lock_guard lock(g_acadNameLock);
    g_acadName = name;
}

bool TConverterState::ExtractTxtFromDwg()
{
    if (!settings->FtiOleToTxt)
        return false;
    return zv::ExtractTxtFromDwg(FSrcFile, nullptr, FDocumentText, [this](int stepBy) { StepProgress(stepBy); });
}

bool TConverterState::ConvertDxf2Txt()
{
    return zv::ConvertDxf2Txt(FSrcFile, FDocumentText);
}

}  // namespace zv
