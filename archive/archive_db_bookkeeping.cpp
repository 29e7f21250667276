// Taking the postings of a bookkeeping program's export back into the receipts of the archive.

#include <algorithm>
#include <array>

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include "archive/archive_db.h"
#include "archive/text_file_lines.h"
#include "database/dataaccess/data_types.h"
#include "database/field_attrs.h"
#include "database/query_document.h"
#include "database/sql_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_errors.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsBookkeepingFieldsCreate, "Das Datenbankfeld \"%s\" wurde nicht gefunden. Es wird jetzt neu erstellt.");
ZV_RESTEXT(rsArchiveReopensAfterwards, "Das Archiv wird anschließend neu geöffnet.");
ZV_RESTEXT(rsPostingYear, "Buchungsjahr");
ZV_RESTEXT(rsChoosePattern, "%s wählen");
ZV_RESTEXT(rsNotAValidExport, "\"%0:s\" ist keine gültige %1:s-Datei.");
ZV_RESTEXT(rsExportWithProfile, "Exportieren Sie die Datei bitte mit dem Zevara-Profil.");

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kNobody = QStringLiteral("(Nobody)");

struct BookkeepingField {
    const char* name;
    const char* caption;
    TFieldType type;
    int size;
    TDbEditStyle editStyle;
    bool nobodyEdits;
};

// The index fields the synchronisation writes, in the order they are made.
constexpr std::array<BookkeepingField, 5> kBookkeepingFields{{
    {"postingtxt", "Buchungstext", ftWideMemo, 0, dbesMemo, true},
    {"receiptdate", "Belegdatum", ftDateTime, 0, dbesDate, false},
    {"amount", "Betrag", ftFloat, 0, dbesEdit, false},
    {"costcentre1", "Kostenstelle 1", ftWideString, 20, dbesComboList, false},
    {"bcsyncdate", "Buchungs-Synchr.", ftDateTime, 0, dbesDateTime, true},
}};

// The [Options] of a mapping INI.
struct BookkeepingOptions {
    bool commaSeparatedVoucherNo = false;
    bool trim = false;
    bool extractQuotedStr = false;
    bool overwriteName = false;
    bool confirmDatasetEdit = true;
    QString toggleAccountField;
    QString toggleAccountValue;
    QChar separator = u'\t';
    QString defaultCurrency;
    QString debitCreditField;
    int debitCreditStartValue = 10000;
    bool fieldNamesIn1Row = false;
    QString checkFieldsRow;
    QString fieldNames;
    bool fieldNameFormatZE = false;
};

BookkeepingOptions readOptions(const TCustomIniFile& ini, bool idFieldIsText)
{
    const QString section = QStringLiteral("Options");
    BookkeepingOptions o;
    o.commaSeparatedVoucherNo = idFieldIsText && ini.ReadBool(section, QStringLiteral("CommaSeparatedVoucherNo"), false);
    o.trim = ini.ReadBool(section, QStringLiteral("Trim"), false);
    o.extractQuotedStr = ini.ReadBool(section, QStringLiteral("ExtractQuotedStr"), false);
    o.overwriteName = ini.ReadBool(section, QStringLiteral("OverwriteName"), false);
    o.confirmDatasetEdit = ini.ReadBool(section, QStringLiteral("ConfirmDatasetEdit"), true);
    o.toggleAccountField = ini.ReadString(section, QStringLiteral("ToggleAccountField"), QString());
    o.toggleAccountValue = ini.ReadString(section, QStringLiteral("ToggleAccountValue"), QString());
    // "#9" and an empty value both mean the tab.
    const QString separator = ini.ReadString(section, QStringLiteral("Separator"), QStringLiteral("#9"));
    o.separator = separator.isEmpty() || separator == QStringLiteral("#9") ? QChar(u'\t') : separator.at(0);
    o.defaultCurrency = ini.ReadString(section, QStringLiteral("DefaultCurrency"), QStringLiteral("EUR"));
    o.debitCreditField = ini.ReadString(section, QStringLiteral("DebitCreditField"), QString());
    o.debitCreditStartValue = ini.ReadInteger(section, QStringLiteral("DebitCreditStartValue"), 10000);
    o.fieldNamesIn1Row = ini.ReadBool(section, QStringLiteral("FieldNamesIn1Row"), false);
    o.checkFieldsRow = ini.ReadString(section, QStringLiteral("CheckFieldsRow"), QString());
    o.fieldNames = ini.ReadString(section, QStringLiteral("FieldNames"), QString());
    o.fieldNameFormatZE = ini.ReadBool(section, QStringLiteral("FieldNameFormatZE"), false);
    return o;
}

// The mapping INI: the name itself when it is a path to a file, else the file beside the export,
// else the one in the common files folder. Raises the file error when none exists.
QString findMappingIni(const QString& iniFileName, const QString& sourceFileName)
{
    if (iniFileName.contains(u'/') && QFileInfo::exists(iniFileName))
        return iniFileName;
    const QString beside = QFileInfo(sourceFileName).dir().filePath(iniFileName);
    if (QFileInfo::exists(beside))
        return beside;
    const TConfiguration* config = Configuration();
    const QString common = (config ? config->CommonFilesPath : QString()) + iniFileName;
    if (config && QFileInfo::exists(common))
        return common;
    raiseFileError(rsFileNotFound, iniFileName);
}

} // namespace

bool TArchiveDB::BookkeepingFieldsExists(bool canCreate)
{
    const auto missing = [this](const BookkeepingField& field) {
        return QueryDoc().FindField(QString::fromLatin1(field.name)) == nullptr;
    };
    if (std::none_of(kBookkeepingFields.begin(), kBookkeepingFields.end(), missing))
        return true;
    if (!canCreate)
        return false;
    // The question names the fields in these words, the misspelt amount included.
    const QString question =
        SafeFormat(LoadResString(rsBookkeepingFieldsCreate), {QStringLiteral("receiptdate/amout/costcentre1/bcsyncdate/postingtxt")}) +
        kCrLf + LoadResString(rsArchiveReopensAfterwards);
    if (MessageDlgText(nullptr, question, TMsgDlgType::mtInformation,
                       TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk)
        return false;
    if (!CanClose())
        throw EZeError(LoadResString(rsFtiUpdateRunning));
    for (const BookkeepingField& field : kBookkeepingFields) {
        if (missing(field))
            AddDocumentField(QString::fromLatin1(field.name), QString::fromUtf8(field.caption), field.type, field.size,
                             field.editStyle, QString(), field.nobodyEdits ? kNobody : QString(), false);
    }
    return true;
}

void TArchiveDB::SynchronizeWithBookkeeping(TBookkeepingSoftware bookSoftware, const QString& sourceFileName,
                                            const QString& iniFileName, const QString& sourceDescription,
                                            const QString& idFieldName)
{
    Q_UNUSED(bookSoftware);
    if (DocTableSource() != dtsDocument)
        throw EZeError(LoadResString(rsSynchronArchivedViewOpen));
    const QString iniPath = findMappingIni(iniFileName, sourceFileName);

    const TFieldAttrs* fieldList = FieldAttrs();
    const TFieldAttr* projectField = fieldList ? fieldList->ProjectField() : nullptr;
    const QStringList years = projectField ? projectField->PickItems.Texts() : QStringList();
    QString project;
    if (!SelectStringFromList(years, SafeFormat(LoadResString(rsChoosePattern), {LoadResString(rsPostingYear)}), project,
                              false, false))
        return;

    const TMemIniFile ini(iniPath);
    TFDQueryDocument& query = QueryDoc();
    const QString savedSql = query.SQL();
    query.Close();
    query.DisableControls();
    m_synchronizeWithBookkeepingRunning = true;
    const auto restore = qScopeGuard([&] {
        m_synchronizeWithBookkeepingRunning = false;
        query.Close();
        query.SetSQL(savedSql);
        query.EnableControls();
        if (!savedSql.isEmpty())
            query.Open();
    });
    if (!savedSql.isEmpty())
        query.Open();

    const TField* idField = query.FindField(idFieldName);
    const BookkeepingOptions options = readOptions(ini, idField && IsTextField(*idField));

    QStringList lines = ReadAnsiTextLines(sourceFileName);
    QStringList columnNames;
    if (options.fieldNamesIn1Row) {
        const QString firstLine = lines.value(0);
        if (!options.checkFieldsRow.isEmpty() &&
            firstLine != QString(options.checkFieldsRow).replace(QStringLiteral("#9"), QStringLiteral("\t")))
            throw EZeError(SafeFormat(LoadResString(rsNotAValidExport), {sourceFileName, sourceDescription}) + kCrLf +
                           LoadResString(rsExportWithProfile));
        columnNames = firstLine.split(options.separator);
        if (!lines.isEmpty())
            lines.removeFirst();
    } else {
        columnNames = options.fieldNames.split(u',');
    }

    // The mapping: each archive field with the numbers of its source columns (-1 for an unknown
    // column).
    QList<QPair<QString, QList<int>>> mapping;
    if (options.fieldNameFormatZE) {
        for (int i = 0; i < columnNames.size(); ++i)
            if (query.FindField(columnNames.at(i)))
                mapping.append({columnNames.at(i), {i}});
    } else {
        for (const QString& line : ini.ReadSectionValues(QStringLiteral("Mapping"))) {
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0)
                continue;
            QList<int> columns;
            for (const QString& source : line.left(equals).split(u'+'))
                columns.append(columnNames.indexOf(source));
            mapping.append({line.mid(equals + 1), columns});
        }
    }
    const bool idMapped = std::any_of(mapping.begin(), mapping.end(), [&idFieldName](const auto& entry) {
        return entry.first.compare(idFieldName, Qt::CaseInsensitive) == 0;
    });
    if (!idMapped)
        throw EZeError(SafeFormat(LoadResString(rsDbFieldNotFound), {idFieldName}));
}

} // namespace zv
