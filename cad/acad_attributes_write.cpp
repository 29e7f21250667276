#include "cad/acad_attributes_write.h"

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "cad/acad_attributes_read.h"
#include "cad/acad_settings.h"
#include "database/module_links.h"
#include "database/record_routines.h"
#include "foundation/ansi_codec.h"
#include "foundation/files/file_contents.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

struct SetSearch {
    const TAttributeMap& map;
    const QStringList& values;
    bool ignoreEmpty;

    void set(ICadAttribute& attribute)
    {
        const QString tag = attribute.TagString();
        const QString field = map.FieldOf(tag);
        QString value;
        if (field.isEmpty() || !FindListValue(values, field, value))
            return;
        if (ignoreEmpty && value.isEmpty())
            return;
        const QString text = value.isEmpty() ? QStringLiteral(" ") : value;
        CadTrace(SafeFormat(QStringLiteral("mpSpace set attr \"%s\" (DB field \"%s\") from value \"%s\" to \"%s\""),
                            {tag, field, attribute.TextString(), text}));
        attribute.SetTextString(text);
    }
};

}  // namespace

void AcadSetAttributes(const TCadDocument& document, const TCustomIniFile& ini, const QStringList& values)
{
    CadTrace(QStringLiteral("function AcadSetAttributes..."));
    const QString before = AcadCommandText(ini, "BeforeSetAttributes");
    if (!before.isEmpty())
        document->SendCommand(before);
    const bool matchesMask = AcadBool(ini, acadini::kOptions, "MatchesMask", false);
    const QString blockName = AcadBlockName(ini);
    const QString entityName = AcadText(ini, acadini::kOptions, "EntityName", QStringLiteral("AcDbBlockReference"));
    const TAttributeMap map(ini);
    SetSearch search{map, values, AcadBool(ini, acadini::kOptions, "SetIgnoreEmpty", false)};
    const TCadSelectionSet selection = document->AddSelectionSet(QLatin1String(acadini::kTempSelection));

    if (IsSpaceBlockName(blockName)) {
        CadTrace(QStringLiteral("Enum MODEL_SPACE / PAPER_SPACE ..."));
        const TCadSpace space = IsModelSpaceName(blockName) ? document->ModelSpace() : document->PaperSpace();
        const int count = space->Count();
        CadTrace(QStringLiteral("mpSpace.Count: ") + QString::number(count));
        for (int i = 0; i < count; ++i) {
            try {
                const TCadEntity entity = space->Item(i);
                if (entity->ObjectName().compare(QLatin1String("AcDbAttributeDefinition"), Qt::CaseInsensitive) == 0) {
                    CadTrace(QStringLiteral("Enter AcDbAttributeDefinition for item ") + entity->TagString());
                    search.set(*entity);
                }
            } catch (const std::exception& e) {
                CadTrace(QStringLiteral("Exception 1 in AcadSetAttributes: ") + ErrorMessageOf(e));
            }
            CadProcessMessages();
        }
    } else {
        CadTrace(QStringLiteral("Enum blocks: ") + blockName);
        const QStringList names = SplitBlockNames(blockName);
        const int blockCount = document->BlockCount();
        CadTrace(QStringLiteral("Blocks.Count: ") + QString::number(blockCount));
        for (int b = 0; b < blockCount; ++b) {
            const QString block = document->BlockName(b);
            for (const QString& name : names) {
                if (!BlockNameMatches(block, name, matchesMask))
                    continue;
                selection->Clear();
                selection->Select(kCadSelectAll, {{0, 2}, {QStringLiteral("INSERT"), block}});
                const int count = selection->Count();
                for (int j = 0; j < count; ++j) {
                    const TCadEntity entity = selection->Item(j);
                    if (entity->EntityName().compare(entityName, Qt::CaseInsensitive) != 0 || !entity->HasAttributes())
                        continue;
                    for (const TCadAttribute& attribute : entity->GetAttributes()) {
                        try {
                            search.set(*attribute);
                        } catch (const std::exception& e) {
                            CadTrace(QStringLiteral("Exception 2 in AcadSetAttributes: ") + ErrorMessageOf(e));
                        }
                    }
                }
            }
        }
    }
    selection->Delete();
    const QString after = AcadCommandText(ini, "AfterSetAttributes");
    if (!after.isEmpty())
        document->SendCommand(after);
}

namespace {

// The exchange file's content: the mapped tags with their fields' current texts, or the
// document's fields.
QStringList exchangeLines(TArchiveDB& archive, const TCustomIniFile& ini, bool acadNames, bool ignoreEmpty)
{
    QStringList lines;
    TDataSet& query = archive.QueryDoc();
    if (!acadNames) {
        StoreFieldsInStringList(query, lines, true, true, ignoreEmpty);
        return lines;
    }
    const TAttributeMap map(ini);
    for (const auto& [tag, fieldName] : map.Lines()) {
        const TField* field = query.FindField(fieldName);
        lines << tag + QLatin1Char('=') + (field ? field->AsString() : QString());
    }
    return lines;
}

}  // namespace

void AcadUpdateDwgFromFields(TArchiveDB& archive, const QString& dwgFileName, const QString& iniFileName)
{
    CadTrace(QStringLiteral("function AcadUpdateDwgFromFields..."));
    const QString iniName = LocateAcadIni(iniFileName);
    const QString fileName = dwgFileName.isEmpty() ? archive.CurrDocument().FileName() : dwgFileName;
    const TMemIniFile ini(iniName);
    if (!PassesExtensionGate(fileName, AcadText(ini, acadini::kOptions, "ValidExtSetAttributes", QStringLiteral(".dwg.")))) {
        CadTrace(QStringLiteral("File Extension not valid, INI [Options] ValidExtSetAttributes"));
        return;
    }
    const bool ignoreEmpty = AcadBool(ini, acadini::kOptions, "SetIgnoreEmpty", false);
    const bool useMdi = AcadBool(ini, acadini::kOptions, "UseMDI", false);
    const bool visible = AcadBool(ini, acadini::kOptions, "Visible", false);
    const TCadProgress progress(AcadBool(ini, acadini::kOptions, "ShowProgressBar", false),
                                LoadResString(rsCadWriteProgress), fileName);

    const bool useIni = AcadBool(ini, acadini::kSetToIni, "UseINI", false);
    bool openAndSave = false;
    if (useIni) {
        const bool acadNames = AcadBool(ini, acadini::kSetToIni, "UseAcadNames", true);
        const QString exchangeFile = ExpandExchangeText(AcadText(ini, acadini::kSetToIni, "FileName"), fileName);
        const QString section = ExpandExchangeText(AcadText(ini, acadini::kSetToIni, "SectionName"), fileName);
        QStringList lines = exchangeLines(archive, ini, acadNames, ignoreEmpty);
        lines.prepend(QLatin1Char('[') + section + QLatin1Char(']'));
        WriteAnsiStringToFile(toAnsi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")), exchangeFile, true);
        if (AcadBool(ini, acadini::kSetToIni, "OpenAndSaveDwgAfterWrite", false)) {
            TCadDocument open;
            if (AcadDrawingAlreadyOpened(fileName, open))
                MessageDlgText(nullptr, LoadResString(rsCadDrawingOpenInAcad) + QLatin1Char('\n') + fileName,
                               TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            else
                openAndSave = true;
        }
        const QString macro = AcadText(ini, acadini::kSetToIni, "MacroAfterWrite");
        if (!macro.isEmpty())
            ExecuteZeMacroLine(macro);
    }

    if (!useIni || openAndSave) {
        TMsgFilter filter(true);
        TCadDocument document;
        TCadApplication application;
        bool created = false;
        bool opened = false;
        const auto quitStarted = [&] {
            if (created && application)
                QuitAcadOleObject(application);
        };
        try {
            if (!AcadDrawingAlreadyOpened(fileName, document)) {
                application = GetOrCreateAcadOleObject(filter, created, visible, !useMdi);
                document = application->Documents()->Open(fileName);
                opened = true;
            }
        } catch (const std::exception& e) {
            const QString message = ErrorMessageOf(e);
            CadTrace(QStringLiteral("AcadUpdateDwgFromFields Exception: ") + message);
            WriteErrorLog(QStringLiteral("AcadUpdateDwgFromFields, Fehler: ") + message);
            quitStarted();
            return;
        }
        try {
            if (!useIni) {
                QStringList values;
                StoreFieldsInStringList(archive.QueryDoc(), values, true, true, ignoreEmpty);
                AcadSetAttributes(document, ini, values);
            }
            if (opened) {
                document->Save();
                document->Close(false);
            }
        } catch (...) {
            if (opened) {
                try {
                    document->Close(false);
                } catch (const std::exception&) {
                }
            }
            quitStarted();
            throw;
        }
        quitStarted();
    }
    StoreDwgFileDate(archive);
}

}  // namespace zv
