#pragma once

// The system information report as a document without widgets: the four kinds of report lines,
// the blocks the pages share, the pages themselves, and the report as Rich Text Format (Qt
// writes none). The dialog shows the document; tests read its text.
//
// Thread rule: main thread only.

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

class QTextDocument;

namespace zv {

class TCustomZeDatabase;
class TDataSet;
class TFDConnectionParams;
struct TConnectionSnapshot;

class TSysInfoReport {
public:
    // Writes into the document (not owned). `baseFontSize` is the default point size of the
    // report's text; `firstTabPos` the tab stop of every info line, in pixels.
    TSysInfoReport(QTextDocument* document, int baseFontSize, int firstTabPos);
    ~TSysInfoReport();

    // Empties the document and clears the missing-file flag.
    void Clear();

    // An empty paragraph, the title bold at base size + 4 - level with its first letter upper
    // case, and another empty paragraph.
    void AddHeading(const QString& title, int level);
    // Bold label and TAB, then the value. With `checkFile` a value naming no existing file gets
    // " ** NICHT VORHANDEN **" and sets FileNotFound().
    void AddInfoLine(const QString& label, const QString& value, bool checkFile = false);
    // A paragraph of the text as it stands.
    void AddLine(const QString& text);
    void AddBlankLine();

    // The fetch (and with `withUpdateOptions` the write-back) settings of a dataset as plain
    // lines.
    void AddDataSetOptions(TDataSet& dataSet, bool withUpdateOptions);
    // "Datenbank erstellt" with the option TableCreated; nothing when it cannot be read.
    void AddDatabaseCreated(TCustomZeDatabase& database);
    // The rows of the option table of a connected database; an error ends the block silently.
    void AddOptionTable(TCustomZeDatabase& database);
    // Each parameter as "  name=value"; a parameter whose name holds "password" in any case as
    // "  name=******".
    void AddConnectionParams(const TFDConnectionParams& params);

    // A line with file check named a missing file since the last Clear.
    bool FileNotFound() const;
    void ClearFileNotFound();

    // The report's text, one line per paragraph (for tests and the clipboard).
    QString PlainText() const;

    QTextDocument* Document() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The pages without a dependency on the main window; each writes its lines at the end.
// A database object under its heading: driver, file, GUID, folder, creation date, then while
// connected the connection parameters (passwords masked) and the option table.
void ShowDatabaseInfo(TSysInfoReport& report, TCustomZeDatabase& database, const QString& heading);
// "geöffnete Datenbanken": the three database files, and from the connected application
// database the known databases of dblist (an error ends that block with its message). A null
// archive or contact database gives an empty file name.
void ShowOpenDatabases(TSysInfoReport& report, TCustomZeDatabase& applDatabase, TCustomZeDatabase* archive,
                       TCustomZeDatabase* contactDB);
// The kind text of a connection's tag ("Dokumentenarchiv", "FTI Thread", ...; empty when unknown).
QString ConnectionKindText(int tag);
// The plain lines of the connection list: per connection, numbered from 1, its kind, driver,
// datasets, last use, references and state, and under it one line per dataset (a query's SQL
// on one line between double quotes).
QStringList ConnectionListLines(const std::vector<TConnectionSnapshot>& connections);

// "Protokoll": the database-level protocol rows of the archive, newest first, or " leer".
void ShowProtocolInfo(TSysInfoReport& report, TCustomZeDatabase& archive);

// "%s" masked for every parameter whose name contains "password" in any case.
QString MaskedParamLine(const QString& name, const QString& value);

// The document as Rich Text Format: paragraphs with their size, bold, point sizes, the first tab
// stop, and every character beyond ASCII as \uN. `dpi` is the resolution the tab stop's pixels
// were measured at.
QByteArray SysInfoRtfText(const QTextDocument& document, int dpi = 96);

// Writes the RTF text atomically; raises EZeError naming the file when it cannot be written.
void SaveSysInfoRtf(const QTextDocument& document, const QString& fileName, int dpi = 96);

// The zoom in percent of a zoom list text ("120%" → 120; no positive whole number → 100).
int SysInfoZoomPercent(const QString& text);

}  // namespace zv
