// Taking the postings of a bookkeeping program's export back into the receipts of the archive.

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QDateTime>
#include <QLocale>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/text_file_lines.h"
#include "database/audit_types.h"
#include "database/custom_ze_database.h"
#include "database/dataaccess/data_types.h"
#include "database/field_attrs.h"
#include "database/query_document.h"
#include "database/sql_helpers.h"
#include "foundation/comma_text.h"
#include "foundation/common_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_errors.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "foundation/date_text.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/shell_ops.h"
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
ZV_RESTEXT(rsDataSynchronisation, "Datensynchronisierung");
ZV_RESTEXT(rsOpenPattern, "%s öffnen");
ZV_RESTEXT(rsMappingProgress, "Mapping...");
ZV_RESTEXT(rsFindingMultiplePostings, "ermittle Mehrfachbuchungen...");
ZV_RESTEXT(rsMultiplePostingsFound, "%d Belege mit Mehrfachbuchungen:");
ZV_RESTEXT(rsPostingInfoDeleted, "Die Buchungsinformationen werden gelöscht und anschließend neu aus %s eingelesen.");
ZV_RESTEXT(rsDeletingOldPostingInfo, "Lösche alte Buchungsinformationen...");
ZV_RESTEXT(rsNumberOfPattern, "%0:s %1:d von %2:d");
ZV_RESTEXT(rsVoucherNumber, "Belegnummer");
ZV_RESTEXT(rsNumberWord, "Nummer");
ZV_RESTEXT(rsPostingTextCaption, "Buchungstext");
ZV_RESTEXT(rsOldValue, "alt");
ZV_RESTEXT(rsNewValue, "neu");
ZV_RESTEXT(rsPostingTo, "an");
// The text starts with a hyphen because the source description is put straight in front of it: a
// description "Fibu" gives "Fibu-Daten in das Archiv übernehmen?". rsSyncLogTitle works the same
// way.
ZV_RESTEXT(rsTakeOverData, "-Daten in das Archiv übernehmen?");
// The closing blank matters, since the source description is appended directly.
ZV_RESTEXT(rsSynchronisedWith, "Synchronisiert mit ");
ZV_RESTEXT(rsDocumentsWithNumber, "%d Dokumente mit Nummer %s gefunden.");
ZV_RESTEXT(rsSyncDone, "Fertig.");
ZV_RESTEXT(rsPostingsSynchronised, "%d Buchungen synchronisiert,");
ZV_RESTEXT(rsPostingsNotFound, "Belege zu %d Buchungen nicht gefunden.");
ZV_RESTEXT(rsOnlyChosenYear, "Hinweis: Es wird nur das gewählte Buchungsjahr synchronisert. Archivierte Dokumente werden nicht "
                             "berücksichtigt.");
ZV_RESTEXT(rsSyncLogTitle, "-Synchronisierung, Übernahme der Buchungsinformationen.");
ZV_RESTEXT(rsReceiptsNotFound, "Folgende Belege wurden im Archiv nicht gefunden:");
ZV_RESTEXT(rsExportLineTooShort, "Die Zeile %0:d der Datei \"%1:s\" hat keine Spalte %2:d.");
ZV_RESTEXT(rsFieldNotWritten, "Buchungsdaten: das Feld \"%s\" wird nicht beschrieben.");

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Goes to AddDocumentField for the fields flagged nobodyEdits; the others pass an empty string
// there.
const QString kNobody = QStringLiteral("(Nobody)");

// One row of the table below, holding what BookkeepingFieldsExists needs to test for a field and
// to create it. The name is read as Latin-1 and the caption as UTF-8.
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
    // Lets one receipt carry several voucher numbers, as in "100,101,102". findReceipts then also
    // searches inside such lists.
    bool commaSeparatedVoucherNo = false;
    bool trim = false;
    bool extractQuotedStr = false;
    // While this is false, a field called "name" that already holds a value is kept; an empty one
    // is still filled.
    bool overwriteName = false;
    bool confirmDatasetEdit = true;
    // A line whose column of this name holds exactly toggleAccountValue gets its debit and credit
    // accounts swapped in the posting text.
    QString toggleAccountField;
    QString toggleAccountValue;
    QChar separator = u'\t';
    // Stands in only when the export has no currency column at all; an empty cell in an existing
    // column stays empty.
    QString defaultCurrency;
    QString debitCreditField;
    // The lowest account number that is written into debitCreditField.
    int debitCreditStartValue = 10000;
    bool fieldNamesIn1Row = false;
    // The exact header line expected, with "#9" standing for a tab. Empty turns the check off.
    QString checkFieldsRow;
    // The column names as comma text, read only when the export has no header line of its own.
    QString fieldNames;
    // The export's columns are named like the archive fields, so the [Mapping] section is not
    // read.
    bool fieldNameFormatZE = false;
};

// Each key has a default, so an INI without the section still gives usable options. idFieldIsText
// comes from the field in the document query and keeps the comma lists off for a field that is not
// text, where the LIKE search of findReceipts would not fit.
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
    // Just the first character counts: "||" separates at a single "|".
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
    // Without the slash test a bare name would be looked up in the process's current directory and
    // could win over the file beside the export.
    if (iniFileName.contains(u'/') && QFileInfo::exists(iniFileName))
        return iniFileName;
    const QString beside = QFileInfo(sourceFileName).dir().filePath(iniFileName);
    if (QFileInfo::exists(beside))
        return beside;
    const TConfiguration* config = Configuration();
    // The folder and the name are joined as they are, so the setting has to end with a separator.
    // Without a configuration this place is left out.
    const QString common = (config ? config->CommonFilesPath : QString()) + iniFileName;
    if (config && QFileInfo::exists(common))
        return common;
    // No return follows, so this call has to throw.
    raiseFileError(rsFileNotFound, iniFileName);
}

// The user's cancel, from the progress window or a dialog: the run ends without its summary.
struct RunCancelled {};

// The kind of a posting as its accounts show it: a plain posting from one account to another, or
// the head of a split posting whose other accounts follow on lines of their own.
enum TSplitKind { splitNone, splitCreditPartner, splitDebitPartner };

// The columns that the posting text and the matching read (-1 for a column the export lacks).
struct SpecialColumns {
    int postingText = -1;
    int postingDate = -1;
    int debitAccount = -1;
    int creditAccount = -1;
    int amount = -1;
    int currency = -1;
    // When the column is lacking, column() yields an empty text and the posting line gets no tax
    // part.
    int taxCode = -1;
    // A second voucher number on the same line. It has no default column name, so it stays -1
    // unless the INI names one.
    int docNo2 = -1;
    int toggleAccount = -1;
};

// One archive field filled from export columns.
struct MappingEntry {
    // With a [Mapping] section this name may be one the query does not have; synchronizeReceipt
    // skips such an entry.
    QString field;
    // Read in this order and joined without a separator. A source name the export lacks stands
    // here as -1 and adds nothing.
    QList<int> columns;
};

// Fields that decide a document's file, type, owner or rights; an export never writes them.
bool isProtectedField(const QString& fieldName)
{
    static const QStringList kProtected{QStringLiteral("filename"),  QStringLiteral("storemode"),
                                        QStringLiteral("doctype"),   QStringLiteral("applname"),
                                        QStringLiteral("username"),  QStringLiteral("accessrights"),
                                        QStringLiteral("state")};
    // The archive's own read-only fields come on top of the list. The comparison ignores case
    // because the names come from an INI or from an export's header.
    return TArchiveDB::FieldClass::IsReadonlyField(fieldName) || kProtected.contains(fieldName, Qt::CaseInsensitive);
}

// An eight-digit date "DDMMYYYY" as "DD.MM.YYYY"; any other value unchanged, so that a date
// written with separators ("05.03.24") stays readable.
QString postingDateText(const QString& value)
{
    // "05032024" becomes "05.03.2024", while "5032024" with seven digits comes back as it is. The
    // range test admits the digits 0 to 9 only; QChar::isDigit would also accept digits of other
    // scripts.
    if (value.size() != 8 || !std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return value;
    return value.left(2) + u'.' + value.mid(2, 2) + u'.' + value.mid(4);
}

// Also used for tax codes. Just an empty text and "0" count as none; "00" is taken as an account.
bool isNoAccount(const QString& account)
{
    return account.isEmpty() || account == u"0";
}

// The account as a number; -1 when it is none.
int accountNumber(const QString& account)
{
    // Letters, an empty text and a number too large for int all end as -1, which lies below the
    // default start value of 10000 and so is not taken as an account to write.
    bool ok = false;
    const int number = account.toInt(&ok);
    return ok ? number : -1;
}

// One run of the synchronisation on the document query, from the options on.
class BookkeepingRun {
public:
    // Keeps references to the archive, its document query and the INI, so all three must outlive
    // the run. The texts are copied.
    BookkeepingRun(TArchiveDB& archive, TArchiveDB::TBookkeepingSoftware software, const QString& sourceFileName,
                   const QString& sourceDescription, const QString& idFieldName, const QString& project,
                   const TCustomIniFile& ini)
        : m_archive(archive),
          m_query(archive.QueryDoc()),
          m_software(software),
          m_sourceFileName(sourceFileName),
          m_sourceDescription(sourceDescription),
          m_idFieldName(idFieldName),
          m_project(project),
          m_ini(ini)
    {
    }

    // Raises on bad input; RunCancelled on the user's cancel.
    void Run();

private:
    void readExport();
    void findColumns();
    void buildMapping();
    void findMultiplePostings();
    bool emptyOldPostingTexts();
    void synchronizeLine(int index);
    void synchronizeReceipt(int index, const QStringList& values, const QString& voucherNo);
    void showSummary() const;
    void writeNotFoundLog() const;

    // Empty cells are kept, so a value's position matches the position of its name in
    // m_columnNames.
    QStringList splitLine(int index) const { return m_lines.at(index).split(m_options.separator); }
    QStringList cleanedValues(int index) const;
    QString column(const QStringList& values, int column, int index) const;
    QString mappedValue(const MappingEntry& entry, const QStringList& values, int index) const;
    QStringList voucherNumbers(const QStringList& values, int index) const;
    bool findReceipts(const QString& voucherNo);
    bool hasField(const QString& name) const { return m_query.FindField(name) != nullptr; }
    QString postingLine(const QStringList& values, int index, TSplitKind& kind, QString& partner) const;
    QString continuationLine(int index, TSplitKind kind, const QString& partner) const;
    // One line of posting text: the split head's form or the plain posting from debit to credit,
    // with the tax code.
    QString postingText(const QStringList& values, int index, const QString& debit, const QString& credit,
                        bool splitHead) const;
    void progressStep();
    void developerShows(const QString& text) const;

    TArchiveDB& m_archive;
    TFDQueryDocument& m_query;
    TArchiveDB::TBookkeepingSoftware m_software;
    QString m_sourceFileName;
    QString m_sourceDescription;
    QString m_idFieldName;
    QString m_project;
    const TCustomIniFile& m_ini;

    BookkeepingOptions m_options;
    std::unique_ptr<IProgressWindow> m_progress;
    QStringList m_columnNames;
    // Without the header line once readExport is done, so index 0 is the first posting.
    QStringList m_lines;
    SpecialColumns m_columns;
    // Switches on three things together: the question about the old texts, their clearing, and the
    // writing of new ones.
    bool m_buildPostingText = false;
    QList<MappingEntry> m_mapping;
    // Index into m_mapping. buildMapping raises when it finds no entry, so voucherNumbers may use
    // the index unchecked, but not before buildMapping has run.
    int m_idEntry = -1;
    // The text field whose value gets a leading "* " when the voucher number occurs more than
    // once.
    QString m_multiplePostingField;
    // Stays empty when the option is unset, the field does not exist or it is protected; no
    // account is written then.
    QString m_debitCreditField;
    QStringList m_voucherNumbers;       // distinct, sorted without case
    QSet<QString> m_knownNumbers;       // the same, lower case
    QSet<QString> m_multiplePostings;   // lower case
    QStringList m_multiplePostingList;  // as first seen again
    // Export lines as read, one entry for each voucher number without a receipt, so a line with
    // two such numbers stands here twice.
    QStringList m_notFound;
    bool m_confirm = true;
    // Counts stored receipts, not export lines: a line with two voucher numbers can add two.
    int m_synchronised = 0;
};

// The steps build on each other. The column names lead to the column indexes and the mapping, the
// mapping tells which cell holds the voucher number, and the scan for numbers yields the list
// whose old posting texts are cleared. Only then are the lines written one by one, because each
// posting appends to the text in its receipt. Every receipt is posted on its own, so a cancel or
// an error later in the run leaves the earlier ones stored.
void BookkeepingRun::Run()
{
    const TField* idField = m_query.FindField(m_idFieldName);
    // Checked first because the field's type decides on the comma lists, and before the progress
    // window opens.
    if (!idField)
        throw EZeError(SafeFormat(LoadResString(rsDbFieldNotFound), {m_idFieldName}));
    m_options = readOptions(m_ini, IsTextField(*idField));
    m_confirm = m_options.confirmDatasetEdit;

    m_progress = CreateProgressWindow(LoadResString(rsDataSynchronisation) + u' ' + m_sourceDescription +
                                          QStringLiteral(" \"") + m_project + u'"',
                                      SafeFormat(LoadResString(rsOpenPattern), {QFileInfo(m_sourceFileName).fileName()}),
                                      100, true, true);
    readExport();
    findColumns();
    m_progress->SetLabelBottom(LoadResString(rsMappingProgress));
    buildMapping();
    findMultiplePostings();
    // Declining the question ends the run with nothing changed. When no posting text can be built,
    // nothing is asked or cleared and the mapped fields are still written.
    if (m_buildPostingText && !emptyOldPostingTexts())
        return;

    // Logged before the first line, so a run cancelled midway still leaves this entry, while one
    // declined or cancelled earlier leaves none.
    m_archive.DBWriteProtocol(m_sourceDescription + u' ' + LoadResString(rsDataSynchronisation) + QStringLiteral(": ") +
                                  m_sourceFileName,
                              jtDataModified);
    m_progress->SetNormalProgress(0, int(m_lines.size()));
    for (int i = 0; i < m_lines.size(); ++i) {
        m_progress->SetLabelBottom(
            SafeFormat(LoadResString(rsNumberOfPattern), {LoadResString(rsNumberWord), i + 1, int(m_lines.size())}));
        synchronizeLine(i);
        progressStep();
    }
    // Closed before the summary dialog comes up.
    m_progress->Close();
    showSummary();
    if (!m_notFound.isEmpty())
        writeNotFoundLog();
}

void BookkeepingRun::readExport()
{
    m_lines = ReadAnsiTextLines(m_sourceFileName);
    if (m_options.fieldNamesIn1Row) {
        // value(0) gives an empty text for an empty file, where at(0) would be out of range.
        const QString firstLine = m_lines.value(0);
        // The whole line must match, including case and column order. "Nr#9Text" accepts just
        // "Nr", a tab and "Text". The copy is needed because replace changes the string it is
        // called on.
        if (!m_options.checkFieldsRow.isEmpty() &&
            firstLine != QString(m_options.checkFieldsRow).replace(QStringLiteral("#9"), QStringLiteral("\t")))
            throw EZeError(SafeFormat(LoadResString(rsNotAValidExport), {m_sourceFileName, m_sourceDescription}) + kCrLf +
                           LoadResString(rsExportWithProfile));
        // The names are neither unquoted nor trimmed, unlike the values, so the INI has to spell
        // them as the header does, quotes included.
        m_columnNames = firstLine.split(m_options.separator);
        // removeFirst must not be called on an empty list.
        if (!m_lines.isEmpty())
            m_lines.removeFirst();
    } else {
        m_columnNames = SplitCommaText(m_options.fieldNames);
    }
    developerShows(m_columnNames.join(kCrLf));
}

// Turns the column names into indexes once, so that the later steps work on positions. It needs
// the names from readExport and the options for the toggle column.
void BookkeepingRun::findColumns()
{
    const QString section = QStringLiteral("SpecialSourceFields");
    const auto columnOf = [&](const char* key, const QString& defaultName) {
        const QString name = m_ini.ReadString(section, QString::fromLatin1(key), defaultName);
        // An empty name is not searched for, since it would match an unnamed column: the header
        // "a;;b" has one at index 1. The search is exact and respects case; a name not found gives
        // -1 too.
        return name.isEmpty() ? -1 : int(m_columnNames.indexOf(name));
    };
    m_columns.postingText = columnOf("PostingText", QStringLiteral("Buchungstext"));
    m_columns.postingDate = columnOf("PostingDate", QStringLiteral("Belegdatum"));
    m_columns.debitAccount = columnOf("DebitAccount", QStringLiteral("Sollkonto"));
    m_columns.creditAccount = columnOf("CreditAccount", QStringLiteral("Habenkonto"));
    m_columns.amount = columnOf("Amount", QStringLiteral("Buchungsbetrag"));
    m_columns.currency = columnOf("Currency", QStringLiteral("Währung"));
    m_columns.taxCode = columnOf("TaxCode", QStringLiteral("Steuerschlüssel"));
    m_columns.docNo2 = columnOf("DocNo2", QString());
    m_columns.toggleAccount =
        m_options.toggleAccountField.isEmpty() ? -1 : int(m_columnNames.indexOf(m_options.toggleAccountField));
    // Text, both accounts and the amount are the least a posting line needs. Date, currency and
    // tax code may be lacking.
    m_buildPostingText = m_columns.postingText >= 0 && m_columns.debitAccount >= 0 && m_columns.creditAccount >= 0 &&
                         m_columns.amount >= 0 && hasField(QStringLiteral("postingtxt"));
}

void BookkeepingRun::buildMapping()
{
    // The voucher number's field is read, never written; any other field that decides a
    // document's file, type, owner or rights stays out of the mapping.
    const auto admitted = [this](const QString& field) {
        // The voucher field passes even when it is protected, because without its entry in the
        // mapping no receipt could be looked up. Refused fields are logged and the run goes on.
        if (field.compare(m_idFieldName, Qt::CaseInsensitive) == 0 || !isProtectedField(field))
            return true;
        WriteErrorLog(SafeFormat(LoadResString(rsFieldNotWritten), {field}));
        return false;
    };
    if (m_options.fieldNameFormatZE) {
        // A column named like an archive field maps to that field: "amount" at index 3 gives
        // amount from column 3. Other columns drop out unlogged, because hasField is tested first.
        for (int i = 0; i < m_columnNames.size(); ++i)
            if (hasField(m_columnNames.at(i)) && admitted(m_columnNames.at(i)))
                m_mapping.append({m_columnNames.at(i), {i}});
    } else {
        const QString postingTextName =
            m_ini.ReadString(QStringLiteral("SpecialSourceFields"), QStringLiteral("PostingText"), QStringLiteral("Buchungstext"));
        for (const QString& line : m_ini.ReadSectionValues(QStringLiteral("Mapping"))) {
            // Export columns stand left of the first "=", the archive field right of it:
            // "Belegkreis+Nummer=name" fills name from two columns. Lines without "=" are passed
            // over.
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0)
                continue;
            const QString sources = line.left(equals);
            const QString field = line.mid(equals + 1);
            if (!admitted(field))
                continue;
            QList<int> columns;
            // With "A+B", A at index 2 and B not in the export, the list is 2 and -1, and the
            // value is A's alone.
            for (const QString& source : sources.split(u'+'))
                columns.append(int(m_columnNames.indexOf(source)));
            m_mapping.append({field, columns});
            // Only a mapping from the posting text column by itself qualifies;
            // "Buchungstext+Nummer" does not. If several lines qualify, the last one wins.
            if (SameTextLocale(sources, postingTextName) && hasField(field))
                m_multiplePostingField = field;
        }
    }
    if (!m_options.debitCreditField.isEmpty() && hasField(m_options.debitCreditField) &&
        admitted(m_options.debitCreditField))
        m_debitCreditField = m_options.debitCreditField;

    QStringList shown;
    for (int i = 0; i < m_mapping.size(); ++i) {
        const MappingEntry& entry = m_mapping.at(i);
        QStringList columns;
        for (const int column : entry.columns)
            columns.append(QString::number(column));
        shown.append(entry.field + u'=' + columns.join(u'+'));
        // The first entry for the voucher field counts.
        if (m_idEntry < 0 && entry.field.compare(m_idFieldName, Qt::CaseInsensitive) == 0)
            m_idEntry = i;
    }
    developerShows(shown.join(kCrLf));
    if (m_idEntry < 0)
        throw EZeError(SafeFormat(LoadResString(rsDbFieldNotFound), {m_idFieldName}));
}

// A pass over the whole export before anything is written, since the first posting of a receipt
// must already know whether more follow. The numbers 17, 18, 17, 17 give 17 and 18 as the distinct
// ones and 17 once as a multiple posting.
void BookkeepingRun::findMultiplePostings()
{
    m_progress->SetNormalProgress(0, int(m_lines.size()));
    m_progress->SetLabelBottom(LoadResString(rsFindingMultiplePostings));
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_progress->CheckUserCancel())
            throw RunCancelled();
        for (const QString& number : voucherNumbers(cleanedValues(i), i)) {
            // "re-1" and "RE-1" count as the same voucher. synchronizeReceipt builds its key in
            // the same way; the two must stay alike.
            const QString key = QLocale().toLower(number);
            if (!m_knownNumbers.contains(key)) {
                m_knownNumbers.insert(key);
                m_voucherNumbers.append(number);
            } else if (!m_multiplePostings.contains(key)) {
                m_multiplePostings.insert(key);
                m_multiplePostingList.append(number);
            }
        }
        progressStep();
    }
    std::sort(m_voucherNumbers.begin(), m_voucherNumbers.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    developerShows(SafeFormat(LoadResString(rsMultiplePostingsFound), {int(m_multiplePostingList.size())}) + kCrLf +
                   m_multiplePostingList.join(kCrLf));
}

// Returns false only when the user declines. Clearing is needed because synchronizeReceipt appends
// to the text, so a second run would otherwise repeat the old postings. A cancel during the loop
// throws, and the texts cleared until then stay cleared.
bool BookkeepingRun::emptyOldPostingTexts()
{
    const QString question = SafeFormat(LoadResString(rsPostingInfoDeleted), {m_sourceDescription}) + kCrLf +
                             LoadResString(rsContinueQuestion);
    if (MessageDlgText(nullptr, question, TMsgDlgType::mtConfirmation,
                       TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, 24101,
                       TMsgDlgBtn::mbYes) != mrYes)
        return false;
    m_progress->SetNormalProgress(0, int(m_voucherNumbers.size()));
    m_progress->SetLabelBottom(LoadResString(rsDeletingOldPostingInfo));
    for (const QString& number : std::as_const(m_voucherNumbers)) {
        // A receipt the user may not change keeps its old text.
        if (findReceipts(number) && m_archive.AllowUserToEditCurrDocAttr()) {
            // findReceipts has put the query on the first match; that row alone is cleared, and it
            // is also the row synchronizeReceipt writes to.
            m_query.Edit();
            m_query.FieldByName(QStringLiteral("postingtxt")).Clear();
            m_query.Post();
        }
        if (m_progress->CheckUserCancel())
            throw RunCancelled();
        progressStep();
    }
    return true;
}

// A line without a voucher number gives an empty list and does nothing here; for bksLexware it has
// been added to the receipt of the numbered line above it. The cancel button is read after the
// line's receipts are done, so it does not interrupt one halfway.
void BookkeepingRun::synchronizeLine(int index)
{
    const QStringList values = cleanedValues(index);
    for (const QString& number : voucherNumbers(values, index)) {
        if (findReceipts(number))
            synchronizeReceipt(index, values, number);
        else
            m_notFound.append(m_lines.at(index));
    }
    if (m_progress->CheckUserCancel())
        throw RunCancelled();
}

// Works on the row findReceipts has selected. All changes are made in one edit, shown to the user
// as a list of old and new values, and then posted or dropped together. A refused receipt counts
// neither as synchronised nor as not found.
void BookkeepingRun::synchronizeReceipt(int index, const QStringList& values, const QString& voucherNo)
{
    if (!m_archive.AllowUserToEditCurrDocAttr()) {
        // OK passes over this receipt and continues; Cancel ends the whole run.
        if (MessageDlgText(nullptr, LoadResString(rsNoEditPermission) + kCrLf + voucherNo, TMsgDlgType::mtWarning,
                           TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk)
            throw RunCancelled();
        return;
    }
    const QLocale locale;
    const QString alt = LoadResString(rsOldValue);
    const QString neu = LoadResString(rsNewValue);
    QString changes;
    m_query.Edit();
    try {
        for (const MappingEntry& entry : std::as_const(m_mapping)) {
            TField* field = m_query.FindField(entry.field);
            if (!field)
                continue;
            const QString name = field->FieldName();
            // Protects a name that is already filled in, unless the INI allows overwriting it.
            if (!m_options.overwriteName && name.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0 &&
                !FieldIsEmpty(field))
                continue;
            // In this mode the receipt date is left as it is, even when the export has another
            // one.
            if (m_archive.WormMode() == wormAuditProof &&
                name.compare(QLatin1String("receiptdate"), Qt::CaseInsensitive) == 0)
                continue;
            QString value = mappedValue(entry, values, index);
            std::optional<QDate> date;
            if (IsDateOrTimeField(*field)) {
                value = postingDateText(value);
                date = TextToDate(value);
                if (!field->IsNull() && field->AsDateTime().date() == *date)
                    continue;
            } else if (IsNumericField(*field)) {
                const qsizetype separator = value.indexOf(locale.groupSeparator());
                if (separator >= 0 && !locale.groupSeparator().isEmpty())
                    value.remove(separator, locale.groupSeparator().size());
            } else if (!m_multiplePostingField.isEmpty() &&
                       name.compare(m_multiplePostingField, Qt::CaseInsensitive) == 0 &&
                       m_multiplePostings.contains(locale.toLower(voucherNo))) {
                // "Miete" becomes "* Miete" when the voucher number stands on more than one line.
                // Mapped fields are overwritten by each further posting, so the mark tells that
                // the text shown is not the only one.
                value = QStringLiteral("* ") + value;
            }
            if (name.compare(m_idFieldName, Qt::CaseInsensitive) == 0) {
                // The voucher number goes to the head of the list wherever it stands in the
                // mapping. Leaving the loop pass here is what keeps the field from being written.
                changes = LoadResString(rsVoucherNumber) + u' ' + field->AsString() + kCrLf + changes;
                continue;
            }
            changes += kCrLf + SafeFormat(QStringLiteral("%s: %s=%s, %s=%s"), {name, alt, field->AsString(), neu, value});
            if (date)
                field->SetAsDateTime(QDateTime(*date, QTime(0, 0)));
            else
                field->SetAsString(value);
        }

        // Appends to what the field holds, so several lines with the same voucher number add up in
        // one text. This relies on emptyOldPostingTexts having run before the first line.
        if (m_buildPostingText) {
            TField& postingText = m_query.FieldByName(QStringLiteral("postingtxt"));
            QString text = postingText.AsString();
            if (!text.isEmpty())
                text += kCrLf;
            TSplitKind kind = splitNone;
            QString partner;
            text += postingLine(values, index, kind, partner) + kCrLf;
            if (m_software == TArchiveDB::bksLexware) {
                for (int next = index + 1; next < m_lines.size() && voucherNumbers(cleanedValues(next), next).isEmpty();
                     ++next)
                    text += continuationLine(next, kind, partner) + kCrLf;
            }
            postingText.SetAsString(text);
            changes += QStringLiteral("\r\r") + LoadResString(rsPostingTextCaption) + QStringLiteral(":\r") + text;
        }

        if (!m_debitCreditField.isEmpty() && m_columns.debitAccount >= 0 && m_columns.creditAccount >= 0) {
            // The debit account is tried first, then the credit account. With a start value of
            // 10000, debit 1200 and credit 70001 store 70001; debit 10005 is stored whatever the
            // credit is. If neither reaches the start value, the field keeps its content.
            int account = accountNumber(column(values, m_columns.debitAccount, index));
            if (account < m_options.debitCreditStartValue)
                account = accountNumber(column(values, m_columns.creditAccount, index));
            if (account >= m_options.debitCreditStartValue) {
                TField& field = m_query.FieldByName(m_debitCreditField);
                changes += u'\r' + SafeFormat(QStringLiteral("%s: %s=%s, %s=%d"),
                                              {field.FieldName(), alt, field.AsString(), neu, account});
                field.SetAsString(QString::number(account));
            }
        }

        // The field is optional here. It is set before the question, so a "No" takes the new time
        // back as well, though the list of changes does not mention it.
        if (TField* syncDate = m_query.FindField(QStringLiteral("bcsyncdate")))
            syncDate->SetAsDateTime(QDateTime::currentDateTime());

        // Asked after all fields are set and before Post, so the answer covers exactly what would
        // be stored.
        if (m_confirm) {
            const int answer = MessageDlgText(
                nullptr, m_sourceDescription + LoadResString(rsTakeOverData) + kCrLf + changes, TMsgDlgType::mtConfirmation,
                TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbYesToAll}, 0,
                TMsgDlgBtn::mbYes);
            // The exception passes through the handler below, which drops the open edit, and then
            // ends the run.
            if (answer == mrCancel)
                throw RunCancelled();
            if (answer == mrNo) {
                m_query.Cancel();
                return;
            }
            // Holds for the remaining receipts of this run too.
            if (answer == mrYesToAll)
                m_confirm = false;
        }
        m_query.Post();
    } catch (...) {
        // Reached by errors and by RunCancelled alike. An edit left open would stay pending on the
        // query when the next statement closes it; the state is tested because the failure may
        // have come when no edit was open any more.
        if (m_query.State() == dsEdit)
            m_query.Cancel();
        throw;
    }
    // Written after Post, so the document's history names only changes that were stored.
    m_archive.CurrDocument().WriteProtocol(LoadResString(rsSynchronisedWith) + m_sourceDescription, jtDataModified, true);
    ++m_synchronised;
}

// Quotes go before blanks, so a cell with blanks inside its quotes is trimmed as well. The size
// test keeps a cell that is a single quote character from counting as both its opening and its
// closing one.
QStringList BookkeepingRun::cleanedValues(int index) const
{
    QStringList values = splitLine(index);
    for (QString& value : values) {
        if (m_options.extractQuotedStr && value.size() > 1 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        if (m_options.trim)
            value = value.trimmed();
    }
    return values;
}

// Two cases must stay apart: a column the export does not have at all (-1) reads as empty, while a
// line that is too short for a known column raises and ends the run.
QString BookkeepingRun::column(const QStringList& values, int column, int index) const
{
    if (column < 0)
        return {};
    if (column >= values.size())
        throw EZeError(SafeFormat(LoadResString(rsExportLineTooShort),
                                  {index + (m_options.fieldNamesIn1Row ? 2 : 1), m_sourceFileName, column + 1}));
    return values.at(column);
}

QString BookkeepingRun::mappedValue(const MappingEntry& entry, const QStringList& values, int index) const
{
    QString value;
    for (const int source : entry.columns)
        value += column(values, source, index);
    return value;
}

// Gives up to two numbers, the mapped one first. They are trimmed whatever the Trim option says,
// so a cell of blanks counts as no number. The empty list is also the sign for a continuation
// line.
QStringList BookkeepingRun::voucherNumbers(const QStringList& values, int index) const
{
    QStringList numbers;
    const QString first = mappedValue(m_mapping.at(m_idEntry), values, index).trimmed();
    if (!first.isEmpty())
        numbers.append(first);
    if (m_columns.docNo2 >= 0) {
        const QString second = column(values, m_columns.docNo2, index).trimmed();
        if (!second.isEmpty())
            numbers.append(second);
    }
    return numbers;
}

// Puts its own statement into the document query and leaves it on the first match, so each call
// moves the current row; SynchronizeWithBookkeeping brings the former statement back. Project and
// number go in as parameters, and the column name is the one the query itself reports.
bool BookkeepingRun::findReceipts(const QString& voucherNo)
{
    const QString id = m_query.FieldByName(m_idFieldName).FieldName();
    QString condition = QStringLiteral(" WHERE project = :parPrj AND (%1 = :parNo").arg(id);
    // For number 17 the three patterns find "17,20", "5,17,20" and "5,17". The commas in them keep
    // "170" and "5,117" out, which a plain "%17%" would find.
    if (m_options.commaSeparatedVoucherNo)
        condition += QStringLiteral(" OR %1 LIKE :parFirst ESCAPE '!' OR %1 LIKE :parInner ESCAPE '!'"
                                    " OR %1 LIKE :parLast ESCAPE '!'")
                         .arg(id);
    condition += u')';
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2").arg(m_query.FieldNamesForSelect(), m_archive.DocTableName()) + condition;
    developerShows(sql);
    m_query.Close();
    m_query.SetSQL(sql);
    m_query.ParamByName(QStringLiteral("parPrj")).SetAsWideString(m_project);
    m_query.ParamByName(QStringLiteral("parNo")).SetAsWideString(voucherNo);
    if (m_options.commaSeparatedVoucherNo) {
        // A "%" or "_" in the voucher number would otherwise act as a wildcard. The ESCAPE
        // character in the condition above belongs to this form; both have to change together.
        const QString literal = LikeLiteral(voucherNo, m_archive.DBDriver());
        m_query.ParamByName(QStringLiteral("parFirst")).SetAsWideString(literal + QStringLiteral(",%"));
        m_query.ParamByName(QStringLiteral("parInner")).SetAsWideString(QStringLiteral("%,") + literal + QStringLiteral(",%"));
        m_query.ParamByName(QStringLiteral("parLast")).SetAsWideString(QStringLiteral("%,") + literal);
    }
    m_query.Open();
    // Needed before RecordCount, which may otherwise count just the rows fetched so far.
    m_query.FetchAll();
    const int count = m_query.RecordCount();
    // OK goes on with the first document only; Cancel, the default button, ends the run.
    if (count > 1 &&
        MessageDlgText(nullptr, SafeFormat(LoadResString(rsDocumentsWithNumber), {count, voucherNo}),
                       TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}, 0,
                       TMsgDlgBtn::mbCancel) != mrOk)
        throw RunCancelled();
    m_query.First();
    return count > 0;
}

// Also tells through kind and partner how the lines after this one are to be read. Debit 4400 and
// credit 1200 is a plain posting; debit "0" and credit 1200 is a split head with credit partner
// 1200; debit 1200 and no credit is one with debit partner 1200. The debit is tested first, so a
// line with neither account is taken as the first kind of split, with an empty partner.
QString BookkeepingRun::postingLine(const QStringList& values, int index, TSplitKind& kind, QString& partner) const
{
    QString debit = column(values, m_columns.debitAccount, index);
    QString credit = column(values, m_columns.creditAccount, index);
    // Swapped before the kind is decided, so a toggled line can also change which side is the
    // partner.
    if (m_columns.toggleAccount >= 0 && column(values, m_columns.toggleAccount, index) == m_options.toggleAccountValue)
        std::swap(debit, credit);
    if (isNoAccount(debit)) {
        kind = splitCreditPartner;
        partner = credit;
    } else if (!isNoAccount(credit)) {
        kind = splitNone;
    } else {
        kind = splitDebitPartner;
        partner = debit;
    }
    return postingText(values, index, debit, credit, kind != splitNone);
}

// Completes a follow-up line with the account its head supplied: with credit partner 1200 and
// debit 4400 on this line, the text reads "4400 an 1200".
QString BookkeepingRun::continuationLine(int index, TSplitKind kind, const QString& partner) const
{
    // A plain posting leaves no partner to book against, so a line without a voucher number after
    // it is an error that ends the run.
    if (kind == splitNone)
        throw EZeError(LoadResString(rsDbInternalError) + QStringLiteral(" splitNone"));
    // The line's values as they stand in the export.
    const QStringList values = splitLine(index);
    const QString debit = kind == splitCreditPartner ? column(values, m_columns.debitAccount, index) : partner;
    const QString credit = kind == splitCreditPartner ? partner : column(values, m_columns.creditAccount, index);
    return postingText(values, index, debit, credit, false);
}

// "05032024", "Miete", 4210, 1200, "800,00" and EUR give "05.03.2024 Miete:" and, on an indented
// second line, "4210 an 1200  800,00 EUR". A split head names no accounts: "05.03.2024 Miete:
// Splittbuchung  800,00 EUR". The amount is taken over as text, without conversion.
QString BookkeepingRun::postingText(const QStringList& values, int index, const QString& debit, const QString& credit,
                                    bool splitHead) const
{
    const QString date = postingDateText(column(values, m_columns.postingDate, index));
    const QString text = column(values, m_columns.postingText, index);
    const QString amount = column(values, m_columns.amount, index);
    const QString currency =
        m_columns.currency >= 0 ? column(values, m_columns.currency, index) : m_options.defaultCurrency;
    QString line =
        splitHead ? SafeFormat(QStringLiteral("%s %s: Splittbuchung  %s %s"), {date, text, amount, currency})
                  : SafeFormat(QStringLiteral("%s %s:\r\n    %s ") + LoadResString(rsPostingTo) + QStringLiteral(" %s  %s %s"),
                               {date, text, debit, credit, amount, currency});
    const QString taxCode = column(values, m_columns.taxCode, index);
    // The codes "0" and empty add nothing; code 9 adds " USt 9".
    if (!isNoAccount(taxCode))
        line += QStringLiteral(" USt ") + taxCode;
    return line;
}

void BookkeepingRun::progressStep()
{
    m_progress->Step();
}

void BookkeepingRun::developerShows(const QString& text) const
{
    if (DevActive)
        MessageDlgText(nullptr, text, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

// Reached only when all lines have been worked through, not after a cancel. The note about the
// posting year comes up only when receipts were missing, as a possible reason.
void BookkeepingRun::showSummary() const
{
    QString text = LoadResString(rsSyncDone) + kCrLf +
                   SafeFormat(LoadResString(rsPostingsSynchronised), {m_synchronised}) + kCrLf +
                   SafeFormat(LoadResString(rsPostingsNotFound), {int(m_notFound.size())});
    if (!m_notFound.isEmpty())
        text += QStringLiteral("\r\r") + LoadResString(rsOnlyChosenYear);
    MessageDlgText(nullptr, text, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void BookkeepingRun::writeNotFoundLog() const
{
    // The list is a convenience: a failure to write or open it is not reported.
    try {
        const TConfiguration* config = Configuration();
        if (!config)
            return;
        const QString fileName = config->GetUserLogFileName(m_sourceDescription + QStringLiteral("Sync"), true);
        QStringList lines{GetSaveStamp(true), m_sourceDescription + LoadResString(rsSyncLogTitle), QString(),
                          LoadResString(rsReceiptsNotFound)};
        lines += m_notFound;
        // QSaveFile replaces the target only on commit, so a failed write leaves an earlier log
        // intact.
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write((lines.join(u'\n') + u'\n').toUtf8());
        // The file is opened for the user only once it is complete.
        if (!file.commit())
            return;
        ShellOpenFile(fileName, false);
    } catch (...) {
    }
}

} // namespace

// True means that all fields are there, whether found or just made. With canCreate false the user
// is not asked and nothing is created; false is also the answer when the user cancels.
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
    // Tested after the user agreed and before the first field is added, so a refusal leaves the
    // fields as they were.
    if (!CanClose())
        throw EZeError(LoadResString(rsFtiUpdateRunning));
    for (const BookkeepingField& field : kBookkeepingFields) {
        // Tested again for each field, so those already present keep their definition and only the
        // absent ones are added, in table order.
        if (missing(field))
            AddDocumentField(QString::fromLatin1(field.name), QString::fromUtf8(field.caption), field.type, field.size,
                             field.editStyle, QString(), field.nobodyEdits ? kNobody : QString(), false);
    }
    return true;
}

// Surrounds a BookkeepingRun with the state it needs: the year chosen as project, the INI loaded,
// the controls detached, and the document query free for the run's own statements. Whatever way
// the run ends, restore puts the former statement and the controls back.
void TArchiveDB::SynchronizeWithBookkeeping(TBookkeepingSoftware bookSoftware, const QString& sourceFileName,
                                            const QString& iniFileName, const QString& sourceDescription,
                                            const QString& idFieldName)
{
    // The run edits rows of the document table, so it refuses to start while another table is the
    // source.
    if (DocTableSource() != dtsDocument)
        throw EZeError(LoadResString(rsSynchronArchivedViewOpen));
    // Resolved before the user is asked and before the query is touched, so a missing INI changes
    // nothing.
    const QString iniPath = findMappingIni(iniFileName, sourceFileName);

    const TFieldAttrs* fieldList = FieldAttrs();
    const TFieldAttr* projectField = fieldList ? fieldList->ProjectField() : nullptr;
    // Without a project field the user gets an empty list to choose from.
    const QStringList years = projectField ? projectField->PickItems.Texts() : QStringList();
    QString project;
    if (!SelectStringFromList(years, SafeFormat(LoadResString(rsChoosePattern), {LoadResString(rsPostingYear)}), project,
                              false, false))
        return;

    const TMemIniFile ini(iniPath);
    TFDQueryDocument& query = QueryDoc();
    const QString savedSql = query.SQL();
    query.Close();
    // Keeps attached controls from following the many statements and row changes of the run.
    query.DisableControls();
    m_synchronizeWithBookkeepingRunning = true;
    const auto restore = [&] {
        m_synchronizeWithBookkeepingRunning = false;
        // The guard enables the controls even when reopening the query throws; otherwise they
        // would stay detached.
        const auto enable = qScopeGuard([&query] { query.EnableControls(); });
        query.Close();
        query.SetSQL(savedSql);
        if (!savedSql.isEmpty())
            query.Open();
    };
    try {
        // Opened again with the former statement, because the run looks up the archive fields in
        // this query before it sets a statement of its own.
        if (!savedSql.isEmpty())
            query.Open();
        BookkeepingRun run(*this, bookSoftware, sourceFileName, sourceDescription, idFieldName, project, ini);
        try {
            // A cancel ends here and is no error for the caller; the normal restore below follows.
            run.Run();
        } catch (const RunCancelled&) {
        }
    } catch (...) {
        // The caller gets the first error.
        try {
            // A failure while restoring is logged and not passed on, so that the throw below still
            // hands over the error that ended the run.
            restore();
        } catch (const EZeError& e) {
            WriteErrorLog(QStringLiteral("TArchiveDB.SynchronizeWithBookkeeping: ") + e.message());
        }
        throw;
    }
    restore();
}

} // namespace zv
