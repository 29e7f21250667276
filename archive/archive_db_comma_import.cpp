// Importing a comma text file as new documents, its columns mapped to fields by a map file.

#include <memory>
#include <optional>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include "archive/archive_db.h"
#include "archive/text_file_lines.h"
#include "database/letter_codes.h"
#include "database/sql_helpers.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/text_encoding.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

ZV_RESTEXT(rsCommaCheckingFields, "überprüfe: fehlen Felder, sind Felder groß genug?");
ZV_RESTEXT(rsCommaImportingData, "Importiere Daten...");
ZV_RESTEXT(rsCommaFieldTooShort, "Datenfeld zu kurz: ");
ZV_RESTEXT(rsCommaSourceData, "Daten aus Quelle: ");
ZV_RESTEXT(rsCommaFieldLength, "Feldlänge: ");
ZV_RESTEXT(rsCommaRecordNumber, "Datensatz-Nr.: ");
ZV_RESTEXT(rsCommaNoSourceData, "Daten in Quelle nicht gefunden.");
ZV_RESTEXT(rsCommaColumnNotMapped, "Feld %d=%s wird nicht übernommen, keine Zuordnung in .map");
ZV_RESTEXT(rsCommaOrNoArchiveField, " oder Datenfeld im Archiv nicht vorhanden.");
ZV_RESTEXT(rsCommaRecordNotImported, "Datensatz %s konnte nicht importiert werden.");

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kValueSeparator = QStringLiteral("\",\"");

// Ends the whole import: Cancel in a warning or in the progress window, or a missing handler.
struct ImportStopped {};

// One line of the map file: "name=value". A line without "=" has no name and no value.
struct MapLine {
    QString line;
    QString name;
    QString value;
};

QString mapFileName(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".map"));
}

std::vector<MapLine> parseMap(const QStringList& lines)
{
    std::vector<MapLine> map;
    map.reserve(lines.size());
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            map.push_back({line, {}, {}});
        else
            map.push_back({line, line.left(eq), line.mid(eq + 1)});
    }
    return map;
}

// The value of the first map line of the name (without case); empty when there is none.
QString mapValue(const std::vector<MapLine>& map, const QString& name)
{
    for (const MapLine& m : map)
        if (!m.name.isEmpty() && m.name.compare(name, Qt::CaseInsensitive) == 0)
            return m.value;
    return {};
}

// The column a map value names; -1 when it is no number. Blanks around the digits make it no
// number, as they make it no column number in the textual test of the check pass.
int columnNumber(const QString& value)
{
    if (value != value.trimmed())
        return -1;
    bool ok = false;
    const int column = value.toInt(&ok);
    return ok ? column : -1;
}

// The values of one line: enclosed in double quotes and separated by commas, without escapes.
QStringList splitValues(const QString& line)
{
    QString text = line;
    text.replace(kValueSeparator, QStringLiteral("\n"));
    text.remove(0, 1);
    text.chop(1);
    return text.split(u'\n');
}

// A warning with OK and Cancel; Cancel stops the import.
void warn(const QString& text)
{
    if (MessageDlgText(nullptr, text, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) == mrCancel)
        throw ImportStopped();
}

// Drops the record of the line at hand, whether the line failed or the import stops there.
void discardRecord(TDataSet& docs)
{
    try {
        if (docs.State() == TDataSetState::dsInsert)
            docs.Cancel();
    } catch (...) {
        // What went wrong with the line is the one thing to report.
    }
}

// Shows the internal error of a handler the import cannot do without and stops the import.
[[noreturn]] void stopForMissingHandler(const QString& handler)
{
    ShowErrorMessage(LoadResString(rsDbInternalError) + handler);
    throw ImportStopped();
}

QString recordNumberLine(int lineNumber)
{
    return kCrLf + LoadResString(rsCommaRecordNumber) + QString::number(lineNumber);
}

}  // namespace

void TArchiveDB::ImportCommaText(const QString& fileName)
{
    const std::unique_ptr<IProgressWindow> progress =
        CreateProgressWindow(LoadResString(rsCommaCheckingFields), QString(), 0, true, false);
    BeginDBImport();
    const auto endImport = qScopeGuard([this] { EndDBImport(); });

    const QStringList lines = ReadAnsiTextLines(fileName);
    const QStringList mapLines = ReadAnsiTextLines(mapFileName(fileName));
    const std::vector<MapLine> map = parseMap(mapLines);
    const QString mapText = mapLines.join(kCrLf);
    progress->SetMaximum(2 * static_cast<int>(lines.size()));
    progress->SetLabelBottomMinimize(fileName);
    progress->Show();

    TFDQueryDocument& docs = QueryDoc();
    try {
        // Check pass: values too long for their fields, and columns that nothing takes.
        for (int i = 0; i < lines.size(); ++i) {
            if (progress->CheckUserCancel())
                throw ImportStopped();
            const int lineNumber = i + 1;
            const QStringList values = splitValues(lines[i]);
            for (int j = 0; j < values.size(); ++j) {
                // The column counts as mapped only where a map value is its number as written
                // here: "03" does not name column 3 in this pass. The first line with that
                // value decides, whether its name is a field or not.
                const QString column = QString::number(j);
                TField* field = nullptr;
                for (const MapLine& m : map) {
                    if (m.value == column) {
                        field = docs.FindField(m.name);
                        break;
                    }
                }
                if (field) {
                    const int mapped = columnNumber(mapValue(map, field->FieldName()));
                    if (mapped < 0 || mapped >= values.size()) {
                        warn(LoadResString(rsCommaNoSourceData) + recordNumberLine(lineNumber));
                        continue;
                    }
                    // Memo fields take any length.
                    const QString& value = values[mapped];
                    if (IsTextField(*field) && !IsMemoField(*field) && field->Size() < value.size())
                        warn(LoadResString(rsCommaFieldTooShort) + field->FieldName() + kCrLf +
                             LoadResString(rsCommaSourceData) + u'"' + value + u'"' + kCrLf +
                             LoadResString(rsCommaFieldLength) + QString::number(field->Size()) +
                             recordNumberLine(lineNumber));
                    continue;
                }
                // A column that a map expression reads as private variable is taken, too.
                if (values[j].isEmpty() || mapText.contains(u':' + column + u'}') ||
                    mapText.contains(u':' + column + u','))
                    continue;
                warn(SafeFormat(LoadResString(rsCommaColumnNotMapped), {j, values[j]}) +
                     LoadResString(rsCommaOrNoArchiveField) + recordNumberLine(lineNumber));
            }
            progress->Step();
        }

        // Import pass: one new document per line.
        progress->SetLabelTop(LoadResString(rsCommaImportingData));
        const QString fileDocType(DocTypeToChar(dctFile));
        for (int i = 0; i < lines.size(); ++i) {
            if (progress->CheckUserCancel())
                throw ImportStopped();
            try {
                const QStringList values = splitValues(lines[i]);
                docs.Append();
                docs.FieldByName(QStringLiteral("doctype")).SetAsString(fileDocType);
                for (const MapLine& m : map) {
                    TField* field = m.name.isEmpty() ? nullptr : docs.FindField(m.name);
                    if (!field)
                        continue;
                    if (!m.line.contains(u'{')) {
                        const int column = columnNumber(mapValue(map, m.name));
                        if (column < 0 || column >= values.size())
                            warn(LoadResString(rsCommaNoSourceData));
                        else if (!values[column].isEmpty())
                            field->SetAsString(OemUmlautsToAnsi(values[column]));
                        continue;
                    }
                    // The map file's expression runs as macro; the values it reads are handed
                    // over as private variables, stored as they stand, so that a value from the
                    // comma text never runs a token of its own. Where a value finds no place the
                    // expression would read empty or stale variables: the import stops.
                    if (!OnConvertCmdStr)
                        stopForMissingHandler(QStringLiteral(" FOnConvertCmdStr = nil"));
                    for (int c = 0; c < values.size(); ++c) {
                        bool stored = false;
                        if (OnSetPrivVar)
                            OnSetPrivVar(this, QString::number(c), values[c], stored);
                        if (!stored)
                            stopForMissingHandler(QStringLiteral(" FOnSetPrivVar = nil"));
                    }
                    const QString expression = mapValue(map, m.name);
                    QString expanded = expression;
                    OnConvertCmdStr(this, expression, expanded);
                    field->SetAsString(OemUmlautsToAnsi(expanded));
                }
                docs.Post();
                progress->Step();
            } catch (const ImportStopped&) {
                discardRecord(docs);
                throw;
            } catch (...) {
                discardRecord(docs);
                ShowErrorMessageFmt(LoadResString(rsCommaRecordNotImported), {QString::number(i + 1)});
            }
        }
    } catch (const ImportStopped&) {
        // Records posted before stay stored; nothing more is shown.
    }
}

}  // namespace zv
