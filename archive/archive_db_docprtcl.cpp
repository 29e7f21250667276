// Copying the protocol of old archives ("docprtcl") into the protocol table "history".

#include <memory>

#include <QDateTime>
#include <QUuid>

#include "archive/archive_db.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/history_writer.h"
#include "foundation/common_helpers.h"
#include "foundation/date_text.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsDocprtclProtocol, "Protokoll");
ZV_RESTEXT(rsDocprtclMove, "verschieben");
ZV_RESTEXT(rsDocprtclUpgradeEntryNotFound, "Update-Datensatz in history nicht gefunden, SQL:");
ZV_RESTEXT(rsDocprtclRepairQuestion, "Alle Protokoll-Datensätze in histrory bis zum Datenbankupdate vom %s werden "
                                     "gelöscht und aus der alten Tabelle docprtcl neu eingelesen.");
ZV_RESTEXT(rsDocprtclRepairSure, "Haben Sie eine Sicherung der geöffneten Archivdatenbank erstellt und sind Sie "
                                 "wirklich sicher,dass Sie fortfahren möchten?");
ZV_RESTEXT(rsDocprtclCounts, "Datensatzanzahl%1:sdocprtcl gesamt: %0:d%1:shistory bis %2:s: %3:d");
ZV_RESTEXT(rsDocprtclCountsAfterDelete,
           "Datensatzanzahl nach dem Löschen%1:sdocprtcl gesamt: %0:d%1:shistory bis %2:s: %3:d");
ZV_RESTEXT(rsDocprtclCountsDone, "Fertig. Datensatzanzahl%1:sdocprtcl gesamt: %0:d%1:shistory bis %2:s: %3:d");
ZV_RESTEXT(rsDocprtclRepaired, "RepairHistoryFromDocprtcl: %d Protokolleinträge erneut aus docprtcl gelesen");

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kProgressBottom = QStringLiteral("docprtcl => history");
// The protocol entry of the upgrade ends with its target version: "... DBVersion 14 -> 16".
const QString kUpgradeEntryPattern = QStringLiteral("%-> 16");
// Entries written during the upgrade itself may be some seconds older than its own entry; they
// are kept.
constexpr int kUpgradeMarginSecs = 10;

// The upgrade's own protocol entry (a database entry of type jtDataModified); its time. Raises
// with the statement unless exactly one entry matches.
QDateTime upgradeTime(TFDConnection& connection, TFieldType guidType)
{
    const QString sql = QStringLiteral("SELECT * FROM history WHERE prtcltype=:parType AND fkguid=:parGuid AND "
                                       "protocol LIKE :parText");
    TFDQuery query(&connection);
    query.SetSQL(sql);
    TFDParam& type = query.ParamByName(QStringLiteral("parType"));
    type.SetValue(int(jtDataModified));
    type.SetDataType(ftSmallint);
    TFDParam& guid = query.ParamByName(QStringLiteral("parGuid"));
    guid.SetDataType(guidType);
    guid.SetValue(GuidToText(QUuid()));
    query.ParamByName(QStringLiteral("parText")).SetAsWideString(kUpgradeEntryPattern);
    query.Open();
    if (query.RecordCount() != 1)
        throw EZeError(LoadResString(rsDocprtclUpgradeEntryNotFound) + kCrLf + sql);
    return query.FieldByName(QStringLiteral("createdate")).AsDateTime();
}

int historyEntriesBefore(TFDConnection& connection, const QDateTime& date)
{
    TFDQuery query(&connection);
    query.SetSQL(QStringLiteral("SELECT COUNT(*) FROM history WHERE createdate < :parDate"));
    query.ParamByName(QStringLiteral("parDate")).SetAsDateTime(date);
    query.Open();
    return query.Fields(0).AsInteger();
}

// The counts text of the repair: the rows of "docprtcl" and, under the upgrade's time, the
// history entries before `countBefore`.
QString countsText(TFDConnection& connection, const ResText& pattern, const QDateTime& upgraded,
                   const QDateTime& countBefore, int* docprtclRows = nullptr)
{
    const int rows = connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docprtcl")).toInt();
    if (docprtclRows)
        *docprtclRows = rows;
    return SafeFormat(LoadResString(pattern),
                      {rows, kCrLf, DateTimeToText(upgraded), historyEntriesBefore(connection, countBefore)});
}

void deleteHistoryBefore(TFDConnection& connection, const QDateTime& date)
{
    TFDQuery query(&connection);
    query.SetSQL(QStringLiteral("DELETE FROM history WHERE createdate < :parDate"));
    query.ParamByName(QStringLiteral("parDate")).SetAsDateTime(date);
    query.ExecSQL();
}

void showInformation(const QString& text)
{
    MessageDlgText(nullptr, text, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

}  // namespace

void TArchiveDB::CopyDocprtclToHistory(bool deleteBadRecords)
{
    std::unique_ptr<IProgressWindow> progress =
        CreateProgressWindow(LoadResString(rsDocprtclProtocol) + u' ' + LoadResString(rsDocprtclMove),
                             kProgressBottom, 0, false, false);
    TFDConnection& connection = Connection();
    THistoryWriter& writer = HistoryWriter();

    QDateTime upgraded;
    if (deleteBadRecords) {
        if (AdminPasswordRequired() && !AskAdminPassword(QString(), true))
            return;
        upgraded = upgradeTime(connection, writer.GuidType());
        const QString question =
            SafeFormat(LoadResString(rsDocprtclRepairQuestion), {DateTimeToText(upgraded)}) + kCrLf +
            LoadResString(rsDocprtclRepairSure) + kCrLf + kCrLf +
            countsText(connection, rsDocprtclCounts, upgraded, upgraded.addSecs(-kUpgradeMarginSecs));
        // Deleting is the answer that must be given on purpose.
        if (MessageDlgText(nullptr, question, TMsgDlgType::mtWarning,
                           TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbNo) != mrYes)
            return;
    }

    // The deleted entries come back with the copy, or not at all.
    OwnTransaction transaction(connection, QStringLiteral("TArchiveDB.CopyDocprtclToHistory"));
    if (deleteBadRecords) {
        deleteHistoryBefore(connection, upgraded.addSecs(-kUpgradeMarginSecs));
        showInformation(countsText(connection, rsDocprtclCountsAfterDelete, upgraded, upgraded));
    }

    TFDQuery query(&connection);
    query.Open(QStringLiteral("SELECT * FROM docprtcl"));
    progress->SetMaximum(query.RecordCount());
    progress->Show();
    const TField& docID = query.FieldByName(QStringLiteral("docid"));
    const TField& text = query.FieldByName(QStringLiteral("protocol"));
    const TField& type = query.FieldByName(QStringLiteral("prtcltype"));
    const TField& fileHash = query.FieldByName(QStringLiteral("filehashmd5"));
    const TField& date = query.FieldByName(QStringLiteral("createdate"));
    const TField& version = query.FieldByName(QStringLiteral("ixavers"));
    const TField& userName = query.FieldByName(QStringLiteral("username"));
    for (query.First(); !query.Eof(); query.Next()) {
        // Old entries keep their date, program version and user; the writer seals each row
        // with a digest of its own over the file hash of the time.
        // A repair deleted the entries these rows replace: a row that cannot be written takes the
        // deletion back. The upgrade deleted nothing and logs such a row.
        const auto write = deleteBadRecords ? &THistoryWriter::WriteProtocolOrRaise
                                            : &THistoryWriter::WriteProtocolRegardless;
        (writer.*write)(DocIDToGuid(docID.AsInteger()), text.AsString(), static_cast<TJournalType>(type.AsInteger()),
                        fileHash.AsString(), date.AsDateTime(), version.AsString(), QString(), userName.AsString());
        progress->Step();
    }
    query.Close();
    transaction.Commit();

    if (deleteBadRecords) {
        int rows = 0;
        showInformation(countsText(connection, rsDocprtclCountsDone, upgraded, upgraded, &rows));
        DBWriteProtocol(SafeFormat(LoadResString(rsDocprtclRepaired), {rows}), jtDataModified);
    }
}

}  // namespace zv
