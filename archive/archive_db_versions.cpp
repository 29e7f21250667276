// The version query of the archive: the versions of a document, positioning on one of them and
// the values of its current row.

#include "archive/archive_db.h"
#include "database/record_routines.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

// Runs and reads a query on the docvers table. SelectDocVersions or SelectDocVersionsAll opens the
// member m_queryDocVers, LocateDocVersion moves within the rows it loaded, and the two methods at
// the end read the row it then stands on, so a select has to come first. GetMaxDocVersion does not
// use that query.
ZV_RESTEXT(rsArchiveSelectVersionsFailed, "Fehler beim Abfragen der Dokumentversionen (Pos %s)");

namespace {

const QString kVersionsSql = QStringLiteral("SELECT * FROM docvers");

}  // namespace

int TArchiveDB::GetMaxDocVersion(int docID)
{
    // Here docvers is both the table and the column that holds the version number.
    return GetMaxFieldValue(Connection(), QStringLiteral("docvers"), QStringLiteral("docvers"),
                            QStringLiteral(" WHERE docid=") + QString::number(docID));
}

bool TArchiveDB::LocateDocVersion(int docID, int version)
{
    return m_queryDocVers->Locate(QStringLiteral("docid;docvers"), QVariantList{docID, version});
}

void TArchiveDB::SelectDocVersions(int docID, TFDQuery* query)
{
    // With a query passed in, the member keeps its own rows and position.
    TFDQuery& versions = query ? *query : *m_queryDocVers;
    // The step reached goes into the log line.
    QString position = QStringLiteral("1");
    try {
        versions.Close();
        position = QStringLiteral("3");
        versions.SetSQL(kVersionsSql + QStringLiteral("\nWHERE docid = ") + QString::number(docID));
        position = QStringLiteral("4");
        versions.Open();
    } catch (const EZeError& e) {
        // An EZeError ends here: the caller gets no exception, and position "4" in the log means
        // that Open failed.
        WriteErrorLog(SafeFormat(LoadResString(rsArchiveSelectVersionsFailed), {position}) + QStringLiteral("\r\n") +
                      e.message());
    }
}

void TArchiveDB::SelectDocVersionsAll()
{
    m_queryDocVers->Close();
    m_queryDocVers->SetSQL(kVersionsSql);
    m_queryDocVers->Open();
}

QString TArchiveDB::CurrDocVersionFileName()
{
    try {
        // A closed or empty query yields an empty name.
        if (!m_queryDocVers->Active() || m_queryDocVers->IsEmpty())
            return {};
        return m_queryDocVers->FieldByName(QStringLiteral("filename")).AsString();
    } catch (const std::exception&) {
        return {};
    }
}

int TArchiveDB::CurrDocVersID()
{
    return m_queryDocVers->FieldByName(QStringLiteral("docvers")).AsInteger();
}

}  // namespace zv
