/*
 * Builds a report as paragraphs at the end of a QTextDocument and turns the finished document into
 * RTF. Every paragraph starts in newParagraph, which resets its formats, so the order of calls is
 * the order of the text and nothing leaks from one line into the next. The Show functions read
 * databases and snapshots and write only through TSysInfoReport's Add methods. Two flags live
 * beside the document: whether its first paragraph is still unused, and whether a checked file was
 * missing. SysInfoRtfText later reads the tab stops, sizes and weights back from the document, so
 * what the Add methods set there also decides the saved file.
 */
#include "admin/sys_info_report.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUuid>

#include "database/custom_ze_database.h"
#include "database/dataaccess/connection_registry.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/fd_params.h"
#include "foundation/common_helpers.h"
#include "foundation/date_text.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

// State behind the report. The document belongs to the caller and must outlive the report, as
// every method works on it directly.
struct TSysInfoReport::Private {
    QTextDocument* document = nullptr;
    int baseFontSize = 10;
    int firstTabPos = 0;
    bool fileNotFound = false;
    // The first paragraph of a cleared document is already there; the first line fills it.
    bool empty = true;

    // Base format that the other text formats start from; headings and labels take a copy and
    // change weight or size.
    QTextCharFormat plainFormat() const
    {
        QTextCharFormat format;
        format.setFontWeight(QFont::Normal);
        format.setFontPointSize(baseFontSize);
        return format;
    }

    // A cursor at the start of a new paragraph at the end of the text, default attributes.
    QTextCursor newParagraph()
    {
        QTextCursor cursor(document);
        cursor.movePosition(QTextCursor::End);
        if (empty)
            empty = false;
        else
            cursor.insertBlock(QTextBlockFormat(), plainFormat());
        // Set again for both branches: the first paragraph of an empty document did not come from
        // insertBlock and would otherwise keep whatever format it had.
        cursor.setBlockFormat(QTextBlockFormat());
        // The block's own character format matters for blank lines: they hold no text, and
        // SysInfoRtfText takes their height from this size.
        cursor.setBlockCharFormat(plainFormat());
        cursor.setCharFormat(plainFormat());
        return cursor;
    }
};

TSysInfoReport::TSysInfoReport(QTextDocument* document, int baseFontSize, int firstTabPos)
    : d(std::make_unique<Private>())
{
    d->document = document;
    // A size of zero or less falls back to 10 points, which keeps heading sizes and the RTF sizes
    // positive for the levels used here.
    d->baseFontSize = baseFontSize > 0 ? baseFontSize : 10;
    d->firstTabPos = firstTabPos;
}

// Defined here because the unique_ptr can only delete Private where the struct is complete; the
// header merely declares it.
TSysInfoReport::~TSysInfoReport() = default;

void TSysInfoReport::Clear()
{
    d->document->clear();
    // A cleared QTextDocument still has one empty paragraph. Without this reset the next report
    // would begin with a surplus blank line.
    d->empty = true;
    d->fileNotFound = false;
}

// The blank line before the title comes from newParagraph too, so in an empty document it takes
// the first paragraph and the title stands in the second.
void TSysInfoReport::AddHeading(const QString& title, int level)
{
    AddBlankLine();
    QTextCursor cursor = d->newParagraph();
    QTextCharFormat bold = d->plainFormat();
    bold.setFontWeight(QFont::Bold);
    // Lower levels are larger: with a base of 10, level 1 gives 13 points and level 2 gives 12.
    bold.setFontPointSize(d->baseFontSize + 4 - level);
    cursor.insertText(QStringLiteral(" ") + UpperFirstChar(title), bold);
    AddBlankLine();
}

void TSysInfoReport::AddInfoLine(const QString& label, const QString& value, bool checkFile)
{
    QTextCursor cursor = d->newParagraph();
    QTextBlockFormat block;
    // The tab stop is set per paragraph, since newParagraph has just cleared the block format. It
    // lines up the values of all info lines whatever the label's length.
    block.setTabPositions({QTextOption::Tab(d->firstTabPos, QTextOption::LeftTab)});
    cursor.setBlockFormat(block);
    QTextCharFormat bold = d->plainFormat();
    bold.setFontWeight(QFont::Bold);
    // An empty label leaves just the tab, so the value still starts in the value column; error
    // messages and continuation lines rely on this.
    cursor.insertText(label.isEmpty() ? QStringLiteral("\t") : QStringLiteral(" ") + label + QStringLiteral("\t"), bold);
    QString text = value;
    // isFile is also false for a folder and for an empty value, so both count as missing. The flag
    // is only ever set here and stays set through later lines that pass, until Clear or
    // ClearFileNotFound.
    if (checkFile && !QFileInfo(value).isFile()) {
        d->fileNotFound = true;
        text += QStringLiteral(" ** ") + QStringLiteral("nicht vorhanden").toUpper() + QStringLiteral(" **");
    }
    cursor.insertText(text, d->plainFormat());
}

void TSysInfoReport::AddLine(const QString& text)
{
    d->newParagraph().insertText(text, d->plainFormat());
}

void TSysInfoReport::AddBlankLine()
{
    d->newParagraph();
}

// Fetch settings always come first; the lock and update mode lines follow only on request. Enum
// values without a name table are printed as their numbers.
void TSysInfoReport::AddDataSetOptions(TDataSet& dataSet, bool withUpdateOptions)
{
    const TFDFetchOptions& fetch = dataSet.FetchOptions();
    const TFDDataSetUpdateOptions& update = dataSet.UpdateOptions();
    // This layer reads rows in row sets, with no separate read block or record buffer: both
    // figures are the row set size and 0.
    AddLine(QStringLiteral("  BlockReadSize: %1").arg(fetch.RowsetSize));
    AddLine(QStringLiteral("  CanModify: ") + YesNoText(!update.ReadOnly));
    AddLine(QStringLiteral("  MaxRecords: %1").arg(fetch.RecsMax));
    AddLine(QStringLiteral("  RowsetSize: %1").arg(fetch.RowsetSize));
    AddLine(QStringLiteral("  RecordSize: %1").arg(0));
    AddLine(QStringLiteral("  FetchMode: %1").arg(static_cast<int>(fetch.Mode)));
    AddLine(QStringLiteral("  RecCountMode: %1").arg(static_cast<int>(fetch.RecordCountMode)));
    if (!withUpdateOptions)
        return;
    // Lock mode and lock point are resolved separately: the dataset's own setting wins, then the
    // connection's, and without a connection None and Deferred remain. A dataset that sets only
    // Pessimistic therefore still takes its lock point from the connection.
    TFDLockMode lockMode = update.LockMode.value_or(lmNone);
    TFDLockPoint lockPoint = update.LockPoint.value_or(lpDeferred);
    if (TFDConnection* connection = dataSet.Connection()) {
        if (!update.LockMode)
            lockMode = connection->UpdateOptions().LockMode;
        if (!update.LockPoint)
            lockPoint = connection->UpdateOptions().LockPoint;
    }
    QString lock;
    switch (lockMode) {
    case lmNone: lock = QStringLiteral("None"); break;
    case lmPessimistic: lock = QStringLiteral("Pessimistic"); break;
    case lmOptimistic: lock = QStringLiteral("Optimistic"); break;
    }
    switch (lockPoint) {
    case lpImmediate: lock += QStringLiteral(", Immediate"); break;
    case lpDeferred: lock += QStringLiteral(", Deferred"); break;
    }
    AddLine(QStringLiteral("  LockMode: ") + lock);
    QString mode;
    switch (dataSet.EffectiveUpdateMode()) {
    case upWhereAll: mode = QStringLiteral("upWhereAll"); break;
    case upWhereChanged: mode = QStringLiteral("upWhereChanged"); break;
    case upWhereKeyOnly: mode = QStringLiteral("upWhereKeyOnly"); break;
    }
    AddLine(QStringLiteral("  UpdateMode: ") + mode);
}

void TSysInfoReport::AddDatabaseCreated(TCustomZeDatabase& database)
{
    // Reading the option of a closed database would open it; the report changes nothing.
    if (!database.GetConnected())
        return;
    try {
        // Read into a variable first, so that a failing read leaves no label without a value in
        // the report.
        const QString created = database.ReadOption(QStringLiteral("TableCreated"));
        AddInfoLine(QStringLiteral("Datenbank erstellt"), created);
    } catch (...) {
        // The line is left out.
    }
}

void TSysInfoReport::AddOptionTable(TCustomZeDatabase& database)
{
    if (!database.GetConnected())
        return;
    try {
        AddBlankLine();
        // Written before the query runs, so this title and any rows already added stay in the
        // report when the query or a later row fails.
        AddInfoLine(QStringLiteral("Tabelle") + QStringLiteral(" dboption"), {});
        auto query = database.CreateFDQuery();
        query->Open(QStringLiteral("SELECT * FROM dboption"));
        while (!query->Eof()) {
            // Both texts go into one arg call, which replaces the markers in a single pass: an
            // option name that itself contains "%2" is printed as it is.
            AddLine(QStringLiteral("  %1: %2").arg(query->FieldByName(QStringLiteral("optname")).AsString(),
                                                 query->FieldByName(QStringLiteral("optvalue")).AsString()));
            query->Next();
        }
    } catch (...) {
        // The block ends where it failed.
    }
}

QString MaskedParamLine(const QString& name, const QString& value)
{
    // The test is on a part of the name, so "Password" and "NewPassword" are both masked. The
    // number of stars is fixed and does not show the value's length. Parameters with other names
    // are printed in full.
    if (name.contains(QStringLiteral("password"), Qt::CaseInsensitive))
        return QStringLiteral("  ") + name + QStringLiteral("=******");
    return QStringLiteral("  ") + name + QLatin1Char('=') + value;
}

void TSysInfoReport::AddConnectionParams(const TFDConnectionParams& params)
{
    for (const QString& name : params.Names())
        AddLine(MaskedParamLine(name, params.Value(name)));
}

bool TSysInfoReport::FileNotFound() const
{
    return d->fileNotFound;
}

void TSysInfoReport::ClearFileNotFound()
{
    d->fileNotFound = false;
}

QString TSysInfoReport::PlainText() const
{
    return d->document->toPlainText();
}

QTextDocument* TSysInfoReport::Document() const
{
    return d->document;
}

// File name, GUID and folder are asked for in either state; what needs a query or the live
// connection comes after the connected check. The order matters for a closed database, whose page
// ends with the notice.
void ShowDatabaseInfo(TSysInfoReport& report, TCustomZeDatabase& database, const QString& heading)
{
    report.AddHeading(heading, 1);
    report.AddInfoLine(QStringLiteral("Treiber"), database.DriverInfo());
    report.AddInfoLine(QStringLiteral("Datenbankdatei"), database.DBFileName());
    report.AddInfoLine(QStringLiteral("GUID"), database.DBGuid().toString(QUuid::WithBraces).toUpper());
    report.AddInfoLine(QStringLiteral("Verzeichnis"), database.DBFilePath());
    report.AddDatabaseCreated(database);
    if (!database.GetConnected()) {
        report.AddLine(QStringLiteral("** ") + QStringLiteral("Die Datenbank ist nicht verbunden.") + QStringLiteral(" **"));
        return;
    }
    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("Datenverbindung") + QStringLiteral(" (Connection.Params)"), {});
    report.AddConnectionParams(database.Connection().Params());
    report.AddOptionTable(database);
}

// Looks the tag up in a small fixed table; the numbers have to match the tags the connections are
// given when they are set up. An unlisted tag gives a null string, and ConnectionListLines then
// prints nothing between the number and the colon.
QString ConnectionKindText(int tag)
{
    static const struct {
        int tag;
        const char* text;
    } kinds[] = {{1, "CustomZeDatabase"}, {2, "Anwendungsdatenbank"}, {3, "Dokumentenarchiv"}, {4, "CRM"},
                 {10, "CustomArchiveThread"}, {11, "FTI Thread"}, {12, "SysTask Thread"}};
    for (const auto& kind : kinds)
        if (kind.tag == tag)
            return QString::fromUtf8(kind.text);
    return {};
}

// Works on the copied snapshot values alone and touches no live connection. An empty list gives no
// lines.
QStringList ConnectionListLines(const std::vector<TConnectionSnapshot>& connections)
{
    const auto boolText = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    QStringList lines;
    int number = 0;
    for (const TConnectionSnapshot& connection : connections) {
        // With tag 3 the first entry begins "  1. Dokumentenarchiv: Driver ID ...". The dataset
        // count is the snapshot's own figure, not the number of dataset lines that follow.
        lines << QStringLiteral("  %1. %2: Driver ID \"%3\", Dataset count %4, Last used %5, Ref. count %6, Connected %7")
                     .arg(++number)
                     .arg(ConnectionKindText(connection.tag), connection.driverID)
                     .arg(connection.dataSetCount)
                     .arg(DateTimeToText(connection.lastUsed))
                     .arg(connection.refCount)
                     .arg(boolText(connection.connected));
        for (const TDataSetSnapshot& dataSet : connection.dataSets) {
            QString detail;
            switch (dataSet.kind) {
            case TDataSetSnapshot::Table: detail = QStringLiteral(", ") + QStringLiteral("Tabelle") + QLatin1Char(' ') + dataSet.tableName; break;
            case TDataSetSnapshot::Query:
                // The pair "\r\n" is replaced before the single "\n"; the other way round, each
                // Windows line break would leave a stray "\r" in the line. Blanks at both ends are
                // trimmed, inner runs of blanks stay.
                detail = QStringLiteral(", SQL=\"") +
                         dataSet.sql.trimmed().replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' ')) +
                         QLatin1Char('"');
                break;
            case TDataSetSnapshot::Other: break;
            }
            lines << QStringLiteral("    %1: Active %2%3").arg(dataSet.className, boolText(dataSet.active), detail);
        }
    }
    return lines;
}

// The connection list and the table of known databases have separate try blocks, so a failure in
// the first still lets the second be written. Exceptions not derived from std::exception pass on
// to the caller.
void ShowOpenDatabases(TSysInfoReport& report, TCustomZeDatabase& applDatabase, TCustomZeDatabase* archive,
                       TCustomZeDatabase* contactDB)
{
    report.AddHeading(QStringLiteral("geöffnete Datenbanken"), 1);
    report.AddInfoLine(QStringLiteral("Anwendungsdatenbank"), applDatabase.DBFileName());
    report.AddInfoLine(QStringLiteral("Dokumentenarchiv"), archive ? archive->DBFileName() : QString());
    report.AddInfoLine(QStringLiteral("CRM - Kontakte"), contactDB ? contactDB->DBFileName() : QString());
    report.AddBlankLine();
    report.AddInfoLine(QStringLiteral("Datenverbindungen"), {});
    try {
        // The lines are complete before the first is added, so an error while building the list
        // shows only its message and no partial list.
        for (const QString& line : ConnectionListLines(ConnectionRegistrySnapshot()))
            report.AddLine(line);
    } catch (const std::exception& error) {
        report.AddInfoLine({}, QString::fromUtf8(error.what()));
    }
    // The known databases are read from a table of the application database, so this half needs it
    // connected. Without that, the page ends here, without the second heading.
    if (!applDatabase.GetConnected())
        return;
    report.AddHeading(QStringLiteral("bekannte Datenbanken"), 1);
    report.AddLine(QStringLiteral("  %1, %2, GUID, %3").arg(QStringLiteral("Typ"), QStringLiteral("Version"), QStringLiteral("Dateiname")));
    try {
        auto query = applDatabase.CreateFDQuery();
        query->Open(QStringLiteral("SELECT %1 FROM %2").arg(QStringLiteral("*"), QStringLiteral("dblist")));
        while (!query->Eof()) {
            // The two numbers are filled in first and the two texts together in the last call, so
            // a "%4" inside the GUID text is not taken for a marker.
            report.AddLine(QStringLiteral("  %1, %2, %3, %4")
                               .arg(query->FieldByName(QStringLiteral("dbcategory")).AsInteger())
                               .arg(query->FieldByName(QStringLiteral("dbversion")).AsInteger())
                               .arg(query->FieldByName(QStringLiteral("dbguid")).AsString(),
                                    query->FieldByName(QStringLiteral("filename")).AsString()));
            query->Next();
        }
    } catch (const std::exception& error) {
        report.AddInfoLine({}, QString::fromUtf8(error.what()));
    }
}

// Database errors are not caught here: they reach the caller with the heading already in the
// document. The archive has to be usable for queries when this is called.
void ShowProtocolInfo(TSysInfoReport& report, TCustomZeDatabase& archive)
{
    report.AddHeading(QStringLiteral("Protokoll"), 1);
    auto query = archive.CreateFDQuery();
    // Entries about the database as a whole carry the all-zero GUID in fkguid; entries that belong
    // to a single object are thereby left out. The archive formats the comparison itself, because
    // the way a GUID is stored depends on the database.
    query->Open(QStringLiteral("SELECT * FROM history WHERE ") +
                archive.FormatGuidSearchStr(QStringLiteral("fkguid"), QUuid().toString(QUuid::WithBraces)) +
                QStringLiteral(" ORDER BY CREATEDATE DESC"));
    // Counted by hand, so that " leer" depends on rows actually read and not on a record count of
    // the query.
    int rows = 0;
    while (!query->Eof()) {
        auto text = [&query](const char* name) { return query->FieldByName(QString::fromLatin1(name)).AsString(); };
        // The history table keeps the program version that wrote the entry in "ixavers".
        report.AddLine(QStringLiteral(" ") + text("createdate") + QStringLiteral("  ") + text("username") +
                       QStringLiteral(", ") + text("ixavers") + QStringLiteral(": ") + text("protocol") +
                       QStringLiteral("  (") + text("prtcltype") + QStringLiteral(")"));
        ++rows;
        query->Next();
    }
    if (rows == 0)
        report.AddLine(QStringLiteral(" leer"));
}

namespace {

// Text of one run as RTF: control characters escaped, non-ASCII as \uN with "?" as fallback.
void appendRtfText(QByteArray& out, const QString& text)
{
    for (QChar ch : text) {
        const ushort code = ch.unicode();
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}')) {
            out += '\\';
            out += char(code);
        } else if (ch == QLatin1Char('\t')) {
            // The blank ends the control word and is swallowed by the reader; without it,
            // following letters would be read as part of the word.
            out += "\\tab ";
        } else if (code == QChar::LineSeparator) {
            out += "\\line ";
        } else if (code < 0x80) {
            out += char(code);
        } else {
            out += "\\u" + QByteArray::number(static_cast<short>(code)) + '?';
        }
    }
}

// RTF measures tab stops in twips (1,440 per inch); the report's tab stop is in pixels of the
// screen it was measured on.
int pixelsToTwips(qreal pixels, int dpi)
{
    // For example, 120 pixels at 96 dpi are 1.25 inches, hence 1800 twips. A dpi of zero or less
    // counts as 96, which also avoids a division by zero.
    return qRound(pixels * 1440.0 / (dpi > 0 ? dpi : 96));
}

}  // namespace

// Each text block becomes one \pard ... \par paragraph and each run of equal format a group of its
// own. The result is pure ASCII as long as all text passes through appendRtfText, so the code page
// named in the header does not affect it.
QByteArray SysInfoRtfText(const QTextDocument& document, int dpi)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss ";
    appendRtfText(out, document.defaultFont().family());
    out += ";}}\r\n";
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // \pard drops the previous paragraph's settings; without it, tab stops would pile up from
        // one paragraph to the next.
        out += "\\pard";
        for (const QTextOption::Tab& tab : block.blockFormat().tabPositions())
            out += "\\tx" + QByteArray::number(pixelsToTwips(tab.position, dpi));
        // The paragraph's own size, which an empty paragraph's height comes from.
        if (const qreal size = block.charFormat().fontPointSize(); size > 0)
            out += "\\fs" + QByteArray::number(qRound(size * 2));
        out += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            // \fs counts half points: 10 points give 20, a 13-point heading gives 26. A run
            // without a point size is written as 20, that is 10 points.
            const int halfPoints = qRound(format.fontPointSize() > 0 ? format.fontPointSize() * 2 : 20);
            // The braces confine size and bold to this run, so no \b0 is needed afterwards.
            out += "{\\f0\\fs" + QByteArray::number(halfPoints);
            if (format.fontWeight() >= QFont::Bold)
                out += "\\b";
            out += ' ';
            appendRtfText(out, fragment.text());
            out += '}';
        }
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

// QSaveFile writes to a temporary file and replaces the target only in commit. If opening, writing
// or committing fails, an existing file of that name keeps its content.
void SaveSysInfoRtf(const QTextDocument& document, const QString& fileName, int dpi)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(SysInfoRtfText(document, dpi)) < 0 || !file.commit())
        throw EZeError(QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden.").arg(QDir::toNativeSeparators(fileName)));
}

// Works on a copy, as remove changes the string. "120 %" and " 120" give 120, while "0%", "-50%",
// "12.5%" and an empty text give 100, so the result is always positive.
int SysInfoZoomPercent(const QString& text)
{
    bool ok = false;
    const int percent = QString(text).remove(QLatin1Char('%')).trimmed().toInt(&ok);
    return ok && percent > 0 ? percent : 100;
}

}  // namespace zv
