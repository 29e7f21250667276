#include "cad/acad_attributes_read.h"

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/fulltext_retrieval.h"
#include "cad/acad_settings.h"
#include "capture/text/drawing_text.h"
#include "database/doc_file_attributes.h"
#include "database/record_routines.h"
#include "foundation/ansi_codec.h"
#include "foundation/date_text.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

#include <QFileInfo>

namespace zv {

void SetListValue(QStringList& values, const QString& name, const QString& value)
{
    const QString prefix = name + QLatin1Char('=');
    for (QString& line : values)
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            line = prefix + value;
            return;
        }
    values << prefix + value;
}

bool FindListValue(const QStringList& values, const QString& name, QString& value)
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : values)
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            value = line.mid(prefix.size());
            return true;
        }
    return false;
}

namespace {

bool wordFilesMode()
{
    return Configuration() && Configuration()->FtiMode == fcmDbFile;
}

// The selection set of one search, deleted at its end in every case.
struct TempSelection {
    TCadSelectionSet set;
    ~TempSelection()
    {
        if (set) {
            try {
                set->Delete();
            } catch (const std::exception&) {
            }
        }
    }
};

// One search over a drawing: the settings it read, the values and the word list it gathers.
struct AttributeSearch {
    const TAttributeMap& map;
    bool ignoreEmpty;
    bool words;
    QStringList& values;
    QString wordList = QStringLiteral(".");

    void take(const QString& tag, const QString& fieldName, const QString& text)
    {
        if (ignoreEmpty && text.isEmpty())
            return;
        if (!fieldName.isEmpty())
            SetListValue(values, fieldName, text);
        if (words)
            TFullTextRetrieval::GetKeyWordsFromString(text, wordList, kwuUpdate);
        (void)tag;
    }
};

}  // namespace

bool AcadGetTextAndAttributes(const TCadDocument& document, const QString& fileName, const QString& iniFileName,
                              QStringList& values)
{
    CadTrace(QStringLiteral("function AcadGetTextAndAttributes: ") + fileName + QStringLiteral("..."));
    if (!QFileInfo::exists(iniFileName)) {
        const QString line = QStringLiteral("AcadGetTextAndAttributes, ") +
                             SafeFormat(LoadResString(rsFileNotFound), {iniFileName});
        WriteErrorLog(line);
        CadTrace(line);
        return false;
    }
    WaitCursor cursor;
    const TMemIniFile ini(iniFileName);
    const bool matchesMask = AcadBool(ini, acadini::kOptions, "MatchesMask", false);
    const QString blockName = AcadBlockName(ini);
    const QString entityName = AcadText(ini, acadini::kOptions, "EntityName", QStringLiteral("AcDbBlockReference"));
    const TAttributeMap map(ini);
    AttributeSearch search{map, AcadBool(ini, acadini::kOptions, "GetIgnoreEmpty", true), wordFilesMode(), values};
    const QString before = AcadCommandText(ini, "BeforeGetAttributes");
    const QString after = AcadCommandText(ini, "AfterGetAttributes");

    CadTrace(QStringList{GetAcadComName(), blockName, entityName}.join(QStringLiteral(", ")));
    if (!before.isEmpty())
        document->SendCommand(before);

    TempSelection selection{document->AddSelectionSet(QLatin1String(acadini::kTempSelection))};
    if (IsSpaceBlockName(blockName)) {
        const TCadSpace space = IsModelSpaceName(blockName) ? document->ModelSpace() : document->PaperSpace();
        const int count = space->Count();
        CadTrace(QStringLiteral("ModelSpace/PaperSpace, ItemCount=") + QString::number(count));
        QString objectNames = QStringLiteral("Item ObjectNames: ");
        for (int i = 0; i < count; ++i) {
            try {
                const TCadEntity entity = space->Item(i);
                const QString objectName = entity->ObjectName();
                if (DevActive)
                    objectNames += objectName + QStringLiteral(", ");
                if (objectName.compare(entityName, Qt::CaseInsensitive) == 0) {
                    const QString tag = entity->TagString();
                    const QString field = map.FieldOf(tag);
                    if (DevActive)
                        CadTrace(SafeFormat(QStringLiteral("ObjectName=%s, TagString=%s"), {objectName, tag}));
                    search.take(tag, field, entity->TextString());
                }
            } catch (const std::exception& e) {
                CadTrace(QStringLiteral("Exception 1 in AcadGetTextAndAttributes: ") + ErrorMessageOf(e));
            }
            CadProcessMessages();
        }
        if (DevActive)
            CadTrace(objectNames);
    } else {
        CadTrace(SafeFormat(QStringLiteral("Suche Block/Blöcke \"%s\"..."), {blockName}));
        const QStringList names = SplitBlockNames(blockName);
        const int blockCount = document->BlockCount();
        for (int b = 0; b < blockCount; ++b) {
            const QString block = document->BlockName(b);
            CadTrace(block);
            bool lastMatched = false;
            for (const QString& name : names) {
                lastMatched = BlockNameMatches(block, name, matchesMask);
                if (!lastMatched)
                    continue;
                CadTrace(SafeFormat(QStringLiteral("Block \"%s\" bei Suche nach \"%s\" gefunden"), {block, name}));
                selection.set->Clear();
                selection.set->Select(kCadSelectAll, {{0, 2}, {QStringLiteral("INSERT"), block}});
                const int count = selection.set->Count();
                CadTrace(SafeFormat(QStringLiteral("Block-Selection.Count=%s, Suche EntityName \"%s\""),
                                    {QString::number(count), entityName}));
                CadTrace(QStringLiteral("Selection.Count=") + QString::number(count));
                for (int j = 0; j < count; ++j) {
                    try {
                        const TCadEntity entity = selection.set->Item(j);
                        if (entity->EntityName().compare(entityName, Qt::CaseInsensitive) != 0 ||
                            !entity->HasAttributes())
                            continue;
                        CadTrace(QStringLiteral("Lese Attribute von: ") + entity->ObjectName());
                        for (const TCadAttribute& attribute : entity->GetAttributes()) {
                            try {
                                const QString tag = attribute->TagString();
                                const QString text = attribute->TextString();
                                const QString field = map.FieldOf(tag);
                                CadTrace(field + QLatin1Char('=') + text + QStringLiteral("  (Tag ") + tag +
                                         QLatin1Char(')'));
                                search.take(tag, field, text);
                            } catch (const std::exception& e) {
                                CadTrace(QStringLiteral("Exception 2a in AcadGetTextAndAttributes: ") +
                                         ErrorMessageOf(e));
                            }
                        }
                    } catch (const std::exception& e) {
                        CadTrace(QStringLiteral("Exception 2b in AcadGetTextAndAttributes: ") + ErrorMessageOf(e));
                    }
                }
            }
            if (lastMatched && !matchesMask && names.size() == 1) {
                CadTrace(QStringLiteral("Schleife durch ACAD-Blöcke verlassen, weil gefunden"));
                break;
            }
        }
    }

    if (search.words && !TFullTextRetrieval::IgnoreDocFile(fileName)) {
        selection.set->Clear();
        selection.set->Select(kCadSelectAll, {{0, 67}, {QStringLiteral("TEXT"), QStringLiteral("0")}});
        const int count = selection.set->Count();
        CadTrace(QStringLiteral(".zefti-Datei für Volltextindex erstellen, ") + QString::number(count) +
                 QStringLiteral(" selektierte Elemente..."));
        for (int j = 0; j < count; ++j) {
            QString text = selection.set->Item(j)->TextString();
            CadTrace(QStringLiteral("FTI: ") + text);
            text.replace(QStringLiteral("\\P"), QStringLiteral(" "), Qt::CaseInsensitive);
            TFullTextRetrieval::GetKeyWordsFromString(text, search.wordList, kwuUpdate);
        }
        WriteExtractedText(fileName, search.wordList);
    }
    if (!after.isEmpty())
        document->SendCommand(after);
    return true;
}

namespace {

// The exchange file's lines as the value list; with acadNames the tags become field names and
// unmapped tags are dropped.
QStringList exchangeValues(const QString& fileName, const QString& section, bool acadNames, const TAttributeMap& map)
{
    const TMemIniFile exchange(fileName);
    QStringList values;
    for (const QString& line : exchange.ReadSectionValues(section)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (!acadNames) {
            values << name + QLatin1Char('=') + value;
            continue;
        }
        const QString field = map.FieldOf(name);
        if (!field.isEmpty())
            values << field + QLatin1Char('=') + value;
    }
    return values;
}

}  // namespace

void AcadUpdateFieldsFromDwg(TArchiveDB& archive, const QString& iniFileName)
{
    CadTrace(QStringLiteral("function AcadUpdateFieldsFromDwg..."));
    const QString fileName = archive.CurrDocument().FileName();
    const int docID = archive.CurrDocument().DocID();
    CadTrace(QStringLiteral("DocFilename: ") + fileName);

    const QString iniName = LocateAcadIni(iniFileName);
    const TMemIniFile ini(iniName);
    if (!PassesExtensionGate(fileName, AcadText(ini, acadini::kOptions, "ValidExtGetAttributes", QStringLiteral(".dwg.")))) {
        CadTrace(QStringLiteral("File Extension not valid, INI [Options] ValidExtGetAttributes"));
        return;
    }
    const bool useMdi = AcadBool(ini, acadini::kOptions, "UseMDI", false);
    const bool visible = AcadBool(ini, acadini::kOptions, "Visible", false);
    const bool showProgress = AcadBool(ini, acadini::kOptions, "ShowProgressBar", false);
    const bool ignoreEmpty = AcadBool(ini, acadini::kOptions, "GetIgnoreEmpty", true);
    const int useIni = ini.ReadInteger(QLatin1String(acadini::kGetFromIni), QStringLiteral("UseINI"), 0);

    bool fromExchange = false;
    bool acadNames = true;
    QString exchangeFile;
    QString exchangeSection;
    if (useIni != 0) {
        acadNames = AcadBool(ini, acadini::kGetFromIni, "UseAcadNames", true);
        exchangeFile = ExpandExchangeText(AcadText(ini, acadini::kGetFromIni, "FileName"), fileName);
        exchangeSection = ExpandExchangeText(AcadText(ini, acadini::kGetFromIni, "SectionName"), fileName);
        const bool exists = !exchangeFile.isEmpty() && QFileInfo::exists(exchangeFile);
        switch (useIni) {
        case 1:
            CheckFileExists(exchangeFile);
            fromExchange = true;
            break;
        case 2:
            if (!exists)
                return;
            fromExchange = true;
            break;
        case 3:
            fromExchange = exists;
            break;
        default:
            throw EZeError(SafeFormat(LoadResString(rsCadInvalidOption), {QStringLiteral("GetAttributesFromINI: UseINI")}));
        }
    }

    const TCadProgress progress(showProgress, LoadResString(rsCadReadProgress), fileName);
    if (showProgress)
        CadProcessMessages();

    QStringList values;
    if (fromExchange) {
        values = exchangeValues(exchangeFile, exchangeSection, acadNames, TAttributeMap(ini));
    } else {
        TCadDocument document;
        const bool alreadyOpened = AcadDrawingAlreadyOpened(fileName, document);
        CadTrace(QStringLiteral("LAlreadyOpened: ") + (alreadyOpened ? QStringLiteral("True") : QStringLiteral("False")));
        std::unique_ptr<TMsgFilter> filter;
        TCadApplication application;
        bool created = false;
        bool opened = false;
        // Closes what this reading opened and quits what it started.
        const auto cleanUp = [&] {
            if (opened && document) {
                CadTrace(QStringLiteral("Doc.Close"));
                try {
                    document->Close(false);
                } catch (const std::exception&) {
                }
            }
            if (created && application) {
                CadTrace(QStringLiteral("QuitAcadOleObject"));
                QuitAcadOleObject(application);
            }
            filter.reset();
        };
        if (!alreadyOpened) {
            try {
                filter = std::make_unique<TMsgFilter>(false);
                application = GetOrCreateAcadOleObject(*filter, created, visible, !useMdi);
                CadTrace(QStringLiteral("LAcad.Documents.Open..."));
                document = application->Documents()->Open(fileName);
                opened = true;
            } catch (const std::exception& e) {
                const QString message = ErrorMessageOf(e);
                CadTrace(QStringLiteral("Exception: ") + message);
                WriteErrorLog(QStringLiteral("AcadUpdateFieldsFromDwg, Fehler: ") + message);
                cleanUp();
                return;
            }
        }
        try {
            CadTrace(QStringLiteral("AcadGetTextAndAttributes..."));
            AcadGetTextAndAttributes(document, fileName, iniName, values);
            CadTrace(QStringLiteral("Attribute: ") + values.join(QStringLiteral("\r\n")));
            const QFileInfo file(fileName);
            if (file.exists())
                values << QStringLiteral("FTIUPDATE=") + DateTimeToText(file.lastModified());
            if (archive.HasDocField(QStringLiteral("acadlay"))) {
                try {
                    values << QStringLiteral("acadlay=") + AcadLayoutNames(document);
                } catch (const std::exception&) {
                    CadTrace(QStringLiteral("Layoutnamen konnten nicht übernommen werden"));
                }
            }
        } catch (...) {
            cleanUp();
            throw;
        }
        cleanUp();
    }

    if (archive.CurrDocument().DocID() != docID) {
        MessageDlgText(nullptr, LoadResString(rsCadRecordChanged), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    SetFieldValuesFromList(archive.QueryDoc(), values, false, !ignoreEmpty);
}

}  // namespace zv
