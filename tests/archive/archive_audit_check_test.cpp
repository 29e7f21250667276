// Units: archive_document_check (the audit check of the current document), history_writer (its
// row clock)

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/audit_types.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/doc_file_attributes.h"
#include "database/history_writer.h"
#include "foundation/date_text.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::Engine;

// The fixture's clock starts at this time, and "{when}" in the expected lines expands to it. It
// has no milliseconds, so it reads back from the database unchanged.
const QDateTime kRowTime(QDate(2024, 3, 5), QTime(10, 15, 30));

// Upper-case hex, 32 digits. The expected lines compare hashes as text, so the case of the letters
// has to be the one the check prints.
QString md5Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// The hashes of the contents the cases give files, and one no file has.
const QString kA = md5Of("eins");
const QString kB = md5Of("zwei");
const QString kC = md5Of("drei");
// It has the length and alphabet of a real hash, so a row carrying it differs from the others in
// value but not in form.
const QString kZ = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
const QString kNote = md5Of("Notiz");

// The expected lines hold umlauts and signs such as ✔, ⚠ and ⓘ, which take several bytes each.
// Reading them as Latin-1 would break every comparison with them.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// One check's report.
struct Report {
    QStringList lines;
    TAuditStatus status = auditUnknown;
};

// A new audit-proof archive on the engine, open, with rows written at a fixed time that a test
// may move on. Each document gets a file "Akte/<docid><ext>" holding "eins".
class AuditCheck : public ::testing::TestWithParam<Engine> {
public:
    // The order matters: the database must exist before the mode can be stored in it, and the mode
    // must be in force before a test writes its first audit row. The clock is installed last, so
    // it governs the rows the tests write.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        setWormMode(QStringLiteral("AuditProof"));
        ASSERT_EQ(archive->WormMode(), wormAuditProof);
        QDir().mkpath(place.dir.filePath(QStringLiteral("Akte")));
        // The function reads the member at each call, so a test moves the time of later rows by
        // assigning to now, without installing the clock again.
        InstallRowClock([this] { return now; });
    }

    // Stores the mode between two reopenings; callers rely on it once the archive has been opened
    // afresh. An empty mode switches audit-proof operation off, which EarlyResults uses. A
    // document shown before has to be shown again afterwards.
    void setWormMode(const QString& mode)
    {
        archive->Close();
        archive->Open();
        archive->WriteOption(QStringLiteral("WORM-Mode"), mode);
        archive->Close();
        archive->Open();
    }

    // A failed ASSERT_TRUE leaves just this helper, not the calling test. The file is closed when
    // f goes out of scope, so the bytes are on disk before anything computes a hash from them.
    static void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // A document row in the table with its file, shown in the document query.
    QString addDocument(int docID, const QString& ext, TDocTableSource source = dtsDocument)
    {
        // Document 3 with ".txt" gives "Akte/3.txt"; an empty extension gives "Akte/3", a name
        // that can also serve as a folder.
        const QString file = place.dir.filePath(QStringLiteral("Akte/%1%2").arg(docID).arg(ext));
        writeFile(file, "eins");
        // Only the table name is put into the text, since it cannot be a bound parameter; the
        // values are bound. The same statement thus serves the document table and the archive
        // table.
        connection().ExecSQL(QStringLiteral("INSERT INTO %1 (docid, applname, name, doctype, filename) VALUES "
                                            "(:parDocID, 'Datei', 'Brief', 'D', :parFileName)")
                                 .arg(DocTableNameFromType(source)),
                             {docID, file});
        // Makes the new row the current document. write() takes the file name from there and
        // check() audits it, so both depend on this step.
        show(docID, source);
        return file;
    }

    // Has to be called again after a case changes the document's row by SQL, so that the current
    // document reflects the new values.
    void show(int docID, TDocTableSource source = dtsDocument) { test::showDocumentRow(*archive, source, docID); }

    // One revision row through the audit writer.
    void write(int docID, TAuditLogType type, const QString& hash, const QString& prev = {}, int docVers = 0)
    {
        // The hash is taken as given and not computed from the file, so a case can record a state
        // the file never had. The file name is passed only when docID is the shown document; a row
        // for another document gets an empty one.
        THistoryWriter::WriteDocAuditRecord(connection(), wormAuditProof, docID, type,
                                            doc().DocID() == docID ? doc().FileName() : QString(), hash, prev, {},
                                            {}, {}, docVers);
    }

    // A stored version of the document with its file "Akte/v<docid>-<number>.txt".
    QString addVersion(int docID, int number, const QByteArray& content, const QString& storedHash)
    {
        // Version 1 of document 13 becomes "Akte/v13-1.txt", the name the expected lines spell as
        // "v{id}-1.txt". Content and storedHash are independent: "drei" stored with the hash of
        // "eins" stands for a version altered after it was archived.
        const QString file = place.dir.filePath(QStringLiteral("Akte/v%1-%2.txt").arg(docID).arg(number));
        writeFile(file, content);
        connection().ExecSQL(QStringLiteral("INSERT INTO docvers (docid, docvers, name, filename, filehashmd5) "
                                            "VALUES (:parDocID, :parVers, 'Version', :parFileName, :parHash)"),
                             {docID, number, file, storedHash});
        return file;
    }

    Report check(int docID)
    {
        // A new query for each call, so a second check also sees a row that the first one added.
        // The order by revid presents the trail in the sequence in which it was written.
        TFDQuery log(&connection());
        log.Open(QStringLiteral("SELECT * FROM docaudit WHERE docid=%1 ORDER BY revid").arg(docID));
        Report report;
        report.status = doc().Auditing(report.lines, log);
        return report;
    }

    int auditRowCount(int docID)
    {
        // Lets the repair tests prove that a check which did not repair has left the trail with
        // its single row.
        return connection()
            .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docaudit WHERE docid=:parDocID"), {docID})
            .toInt();
    }

    TFDConnection& connection() { return archive->Connection(); }
    TArchiveDocument& doc() { return archive->CurrDocument(); }

    // place must be declared before archive, which is created from it. Members are destroyed in
    // reverse order, so the archive goes before the place it lives in.
    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    // These are the two install points the tests overwrite. The functions put there capture the
    // fixture or its paths and must not stay in use after it.
    test::RestoreInstallPoints points{"RowClock", "DocFileHooks"};
    QDateTime now = kRowTime;
};

// The document's file and the check.
struct Doc {
    // Both values are fixed when the document is added. The path stays the same even if a case
    // then changes or deletes the file, or puts a folder in its place.
    int id;
    QString file;
};

// One trail. The expected lines name the hashes as {A}, {B}, {C}, {Z} and {N} (the note's
// text), the document's file as {file} and {name}, the rows' time as {when}.
struct TrailCase {
    // The name labels a failure through SCOPED_TRACE, as all cases run within one test.
    const char* name;
    const char* ext;
    // Runs after the document has been added and shown. It works on the fixture from outside the
    // class, which is why the members of AuditCheck are public.
    std::function<void(AuditCheck&, const Doc&)> setUp;
    std::vector<const char*> history;  // after "Prüfe Dokumentenhistorie..."
    std::vector<const char*> current;  // after "Prüfe aktuelles Dokument..."
    const char* verdict;               // nullptr: the check ended without one
    TAuditStatus status;
};

// Names the last event that vouches for the document's file. Attribute changes and version rows do
// not take that place, so trails with such rows after the first still expect this line.
const char* const kOkSinceNew = "✔ Die Dokumentdatei wurde seit dem Ereignis \"Neues Dokument\" vom {when} nicht geändert.";
// Fits a file that now holds "zwei" while the last accepted row still vouches for "eins".
const char* const kFileChanged = "⚠ Dokumentdatei wurde verändert. Aktueller Hash: {B}, letzter gültiger Hash {A}";
// The number counts ⚠ lines. ⓘ lines do not add to it, so a trail can pass with 0 violations and
// still end with the status auditHint.
const char* const kPassed = "Fertig. Prüfung mit 0 Verstößen bestanden.";
const char* const kOneViolation = "Fertig. Prüfung mit 1 Verstößen fehlgeschlagen.";
// Arises when the history and the current file each contribute one violation.
const char* const kTwoViolations = "Fertig. Prüfung mit 2 Verstößen fehlgeschlagen.";

// Changes the content without an entry in the trail. Where the change is meant to be accounted
// for, the case writes the matching row itself, usually right after this call.
void setFile(const Doc& d, const QByteArray& content)
{
    QFile f(d.file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// The position in this list decides the document number, so expected lines write "{id}" and no
// fixed number. The cases share one database and stay apart by their numbers; a case that needs a
// second document has to choose one beyond this range.
std::vector<TrailCase> trailCases()
{
    using F = AuditCheck;
    return {
        {"one new row, file unchanged", ".txt", [](F& f, const Doc& d) { f.write(d.id, adlNew, kA); }, {},
         {kOkSinceNew}, kPassed, auditOk},
        {"file changed afterwards", ".txt",
         [](F& f, const Doc& d) {
             // The trail ends with hash A and the file now gives B. No row explains the step, so
             // it counts as one violation.
             f.write(d.id, adlNew, kA);
             setFile(d, "zwei");
         },
         {}, {kFileChanged}, kOneViolation, auditViolation},
        {"OCR on the unchanged file", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             setFile(d, "zwei");
             // The row records B as the new state and A as the state before it. A equals the hash
             // of the previous row and B equals the file, so the chain is closed at both ends.
             f.write(d.id, adlOCR, kB, kA);
         },
         {"✔ Datei war vor Ausführung der Systemfunktion \"OCR-Texterkennung\" unverändert."},
         {"✔ Die Dokumentdatei wurde seit dem Ereignis \"OCR-Texterkennung\" vom {when} nicht geändert."}, kPassed,
         auditOk},
        {"OCR on a file changed before", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             setFile(d, "zwei");
             // The hash before the OCR is Z, while the previous row says A: something changed the
             // file in between. The file still matches the new state B, so the second section is
             // in order and one violation remains.
             f.write(d.id, adlOCR, kB, kZ);
         },
         {"⚠ Datei-Hash stimmt nicht mit vorherigem Wert überein. Unbekannte Dateiänderung vor Ausführung von "
          "\"OCR-Texterkennung\"."},
         {"✔ Die Dokumentdatei wurde seit dem Ereignis \"OCR-Texterkennung\" vom {when} nicht geändert."},
         kOneViolation, auditViolation},
        {"signing without the hash before", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             setFile(d, "zwei");
             // Without a previous hash the step from A to B can be neither confirmed nor refuted.
             // That yields a hint, and the verdict still counts 0 violations.
             f.write(d.id, adlSign, kB);
         },
         {"ⓘ Datei-Hash vor Ausführung von \"Signiert\" wurde nicht gespeichert. Es kann nicht geprüft werden, ob "
          "die Datei zuvor unverändert war."},
         {"✔ Die Dokumentdatei wurde seit dem Ereignis \"Signiert\" vom {when} nicht geändert."}, kPassed, auditHint},
        {"several attribute changes", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             f.write(d.id, adlAttrMod, kA);
             // This row has no file hash, which is no break in the chain for an attribute change.
             // Two such rows still give a single line in the report.
             f.write(d.id, adlAttrMod, QString());
         },
         {"ⓘ Dokumentattribute wurden geändert."}, {kOkSinceNew}, kPassed, auditHint},
        {"imported rows of a file change and of an unknown type", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             // The writer never writes these kinds; rows taken over from elsewhere, sealed as it does.
             const std::pair<int, int> imported[] = {{2, adlFileMod}, {3, 99}};
             // The numbers 2 and 3 follow on from row 1, so the log counts as complete. Neither
             // kind of row gets a line of its own; they show only in the status auditHint.
             for (const auto& [revID, type] : imported) {
                 // The seal is computed from the same time, hash, user, number and type that the
                 // row then stores. If the stored user or hash differed from the sealed one, the
                 // check would report the entry as not authentic.
                 const QString seal = THistoryWriter::ComputeAuditHash(
                     kRowTime, QString(), kA, QStringLiteral("import"), QString::number(revID), type, true);
                 f.connection().ExecSQL(
                     QStringLiteral("INSERT INTO docaudit (docid,revid,docvers,revtype,createdate,username,ixavers,"
                                    "filehashmd5,filehashprev,attrhashmd5,audithash,filename,fileinfo) VALUES "
                                    "(:parDocID,:parRevID,0,:parType,:parDate,'import','1',:parHash,'','',:parSeal,"
                                    "'','')"),
                     {d.id, revID, type, kRowTime, kA, seal});
             }
         },
         {}, {kOkSinceNew}, kPassed, auditHint},
        {"a row missing from the numbering", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             for (int i = 0; i < 3; ++i)
                 f.write(d.id, adlAttrMod, kA);
             // Rows 1 to 4 exist and 3 is taken out, leaving 1, 2, 4. A row from the middle is
             // chosen because the gap shows in the numbers of its neighbours.
             f.connection().ExecSQL(QStringLiteral("DELETE FROM docaudit WHERE docid=:parDocID AND revid=3"), {d.id});
         },
         {"ⓘ Dokumentattribute wurden geändert.", "⚠ Das Log ist unvollständig"}, {kOkSinceNew}, kOneViolation,
         auditViolation},
        {"two initial captures", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             // adlNew and adlExisting both count as an initial capture, hence 2 instead of 1. The
             // later row becomes the last valid state, so the second section names its event.
             f.write(d.id, adlExisting, kA);
         },
         {"⚠ Es sind 2 statt 1 initialen Dokumentenerfassung vorhanden."},
         {"✔ Die Dokumentdatei wurde seit dem Ereignis \"GoBD-Modus aktiviert\" vom {when} nicht geändert."},
         kOneViolation, auditViolation},
        {"a changed user name", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             f.write(d.id, adlAttrMod, kA);
             // The seal covers the user name, so changing it alone is noticed. The number in
             // brackets in the report is the row's revid, here 2. The row is still evaluated, as
             // the attribute line shows.
             f.connection().ExecSQL(
                 QStringLiteral("UPDATE docaudit SET username='jemand' WHERE docid=:parDocID AND revid=2"), {d.id});
         },
         {"⚠ Authentizität des Logeintrags kann nicht bestätigt werden (2).", "ⓘ Dokumentattribute wurden geändert."},
         {kOkSinceNew}, kOneViolation, auditViolation},
        {"a hash forged to match a changed file", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             setFile(d, "zwei");
             // With B in the row, the comparison with the file succeeds and the second section
             // reports no change. Only the seal, made over A, gives the alteration away.
             f.connection().ExecSQL(QStringLiteral("UPDATE docaudit SET filehashmd5=:parHash WHERE docid=:parDocID"),
                                    {kB, d.id});
         },
         {"⚠ Authentizität des Logeintrags kann nicht bestätigt werden (1)."}, {kOkSinceNew}, kOneViolation,
         auditViolation},
        {"a foreign row that breaks the chain", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             f.write(900 + d.id, adlNew, kZ);
             f.write(900 + d.id, adlOCR, kB, kZ);
             // For document 12, row 2 of document 912 is moved over. The numbering 1, 2 is
             // complete and the seal still fits, so the hashes must reveal it: its previous hash Z
             // differs from A, and its new hash B differs from the file, which still holds "eins".
             // That makes two violations.
             f.connection().ExecSQL(QStringLiteral("UPDATE docaudit SET docid=:parDocID WHERE docid=:parOther AND "
                                                   "revid=2"),
                                    {d.id, 900 + d.id});
         },
         {"⚠ Datei-Hash stimmt nicht mit vorherigem Wert überein. Unbekannte Dateiänderung vor Ausführung von "
          "\"OCR-Texterkennung\"."},
         {"⚠ Dokumentdatei wurde verändert. Aktueller Hash: {A}, letzter gültiger Hash {B}"}, kTwoViolations,
         auditViolation},
        {"file replaced, the old file kept as a version", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             f.addVersion(d.id, 1, "eins", kA);
             setFile(d, "zwei");
             // The previous hash A is found again in version 1, whose file still holds "eins". The
             // original is preserved, so the replacement is reported without a violation and B
             // becomes the valid state.
             f.write(d.id, adlFileReplaced, kB, kA);
         },
         {"ⓘ Dokumentdatei ersetzt. Unveränderte Version ist aber in \"v{id}-1.txt\" archiviert."},
         {"✔ Die Dokumentdatei wurde seit dem Ereignis \"Dokumentdatei ersetzt\" vom {when} nicht geändert."},
         kPassed, auditComprehens},
        {"file replaced, the kept version changed too", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             // The version's row claims A, but its file holds "drei". The file itself is examined,
             // so the claim alone does not save the replacement.
             f.addVersion(d.id, 1, "drei", kA);
             setFile(d, "zwei");
             // As the original is lost, this row is not accepted as a new valid state. A stays the
             // last valid hash, and the current file B counts as a second violation.
             f.write(d.id, adlFileReplaced, kB, kA);
         },
         {"⚠ Dokumentdatei ersetzt. Die archivierte Version in \"v{id}-1.txt\" ist ebenfalls verändert."},
         {kFileChanged}, kTwoViolations, auditViolation},
        {"file replaced without a version", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             setFile(d, "zwei");
             // With no stored version to fall back on, the replacement is rejected in the same
             // way: one violation in the history and one for the current file.
             f.write(d.id, adlFileReplaced, kB, kA);
         },
         {"⚠ Dokumentdatei ersetzt. Die ursprüngliche Datei ist auch nicht als Dokumentversion vorhanden."},
         {kFileChanged}, kTwoViolations, auditViolation},
        {"a version as archived", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             f.addVersion(d.id, 1, "eins", kA);
             // The hash in this row belongs to version 1. It is compared with the version's file
             // and does not replace adlNew as the event that vouches for the document.
             f.write(d.id, adlVersArch, kA, kA, 1);
         },
         {}, {kOkSinceNew}, kPassed, auditOk},
        {"a version changed on disk", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             f.addVersion(d.id, 1, "drei", kA);
             // Both the audit row and the version's row say A, while the file gives C. The content
             // on disk decides.
             f.write(d.id, adlVersArch, kA, kA, 1);
         },
         {"⚠ Dokumentversion wurde verändert. Aktueller Hash: {C}, letzter gültiger Hash {A}"}, {kOkSinceNew},
         kOneViolation, auditViolation},
        {"another file stored as a version, then OCR", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             f.addVersion(d.id, 1, "drei", kC);
             // C describes the version, not the document. If it were taken as the document's
             // state, the previous hash A of the following OCR row would no longer fit and an
             // intact trail would fail.
             f.write(d.id, adlVersDiff, kC, kA, 1);
             setFile(d, "zwei");
             f.write(d.id, adlOCR, kB, kA);
         },
         {"✔ Datei war vor Ausführung der Systemfunktion \"OCR-Texterkennung\" unverändert."},
         {"✔ Die Dokumentdatei wurde seit dem Ereignis \"OCR-Texterkennung\" vom {when} nicht geändert."}, kPassed,
         auditOk},
        {"a version found by its hash before its number", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             f.addVersion(d.id, 1, "drei", kC);
             f.addVersion(d.id, 2, "zwei", kB);
             // The row names hash C and number 2, but C is stored with version 1. The search by
             // hash comes first and finds "drei", which matches. Going by the number would compare
             // C with "zwei" and report a change.
             f.write(d.id, adlVersDiff, kC, kA, 2);
         },
         {}, {kOkSinceNew}, kPassed, auditOk},
        {"a version row without a hash goes by its number", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             f.addVersion(d.id, 1, "drei", QString());
             f.addVersion(d.id, 2, "zwei", kB);
             // Version 1 also has an empty hash, and two empty hashes must not count as a match.
             // The number leads to version 2, so the line shows B; had version 1 been taken, it
             // would show C. The valid hash is empty, so the expected line ends in a space.
             f.write(d.id, adlVersDiff, QString(), kA, 2);
         },
         {"⚠ Dokumentversion wurde verändert. Aktueller Hash: {B}, letzter gültiger Hash "}, {kOkSinceNew},
         kOneViolation, auditViolation},
        {"a version found by its number", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             f.addVersion(d.id, 2, "drei", QString());
             // No version is stored with hash C, so the search falls back to number 2. Its file
             // "drei" gives C, and the missing hash in the version's row does no harm.
             f.write(d.id, adlVersDiff, kC, kA, 2);
         },
         {}, {kOkSinceNew}, kPassed, auditOk},
        {"a version whose file is gone", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             // The version's row stays and only its file is removed, so the check knows a name to
             // report but finds nothing there.
             QFile::remove(f.addVersion(d.id, 1, "eins", kA));
             f.write(d.id, adlVersArch, kA, kA, 1);
         },
         {"⚠ Dokumentversion. Die Datei \"v{id}-1.txt\" wurde nicht gefunden."}, {kOkSinceNew}, kOneViolation,
         auditViolation},
        {"a version row without any stored version", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             // Calls the writer directly because write() would enter the document's own file name.
             // With no stored version, the name in the report comes from this audit row.
             THistoryWriter::WriteDocAuditRecord(f.connection(), wormAuditProof, d.id, adlVersArch,
                                                 f.place.dir.filePath(QStringLiteral("Akte/alt.txt")), kA, kA, {}, {},
                                                 {}, 1);
         },
         {"⚠ Dokumentversion. Die Datei \"alt.txt\" wurde nicht gefunden."}, {kOkSinceNew}, kOneViolation,
         auditViolation},
        {"the document's file is gone", ".txt",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             QFile::remove(d.file);
         },
         {}, {"⚠ Die Dokumentdatei \"{name}\" wurde nicht gefunden."}, kOneViolation, auditViolation},
        {"a link document naming a folder", "",
         [](F& f, const Doc& d) {
             // The file has to go first, since a folder cannot be created under a name that a file
             // holds. The path then exists, but a folder does not count as the document's file.
             QFile::remove(d.file);
             QDir().mkpath(d.file);
             f.connection().ExecSQL(QStringLiteral("UPDATE document SET doctype='W' WHERE docid=:parDocID"), {d.id});
             f.show(d.id);
             f.write(d.id, adlNew, kA);
         },
         {}, {"⚠ Die Dokumentdatei \"{name}\" wurde nicht gefunden."}, kOneViolation, auditViolation},
        {"no row vouches for a file state", ".txt",
         [](F& f, const Doc& d) { f.write(d.id, adlAttrMod, kA); },
         {"ⓘ Dokumentattribute wurden geändert.", "⚠ Es sind 0 statt 1 initialen Dokumentenerfassung vorhanden."},
         {"⚠ Der Datensatz mit Schlüsselnummer -1 wurde nicht gefunden."}, nullptr, auditUnknown},
        {"an internal note", "",
         [](F& f, const Doc& d) {
             // The content of such a document is its text in the row. The file is deleted to show
             // that the check hashes the text, and the audit row below carries the hash of
             // "Notiz".
             f.connection().ExecSQL(QStringLiteral("UPDATE document SET doctype='O', rtftext=:parText WHERE "
                                                   "docid=:parDocID"),
                                    {QStringLiteral("Notiz"), d.id});
             QFile::remove(d.file);
             f.show(d.id);
             f.write(d.id, adlNew, kNote);
         },
         {}, {kOkSinceNew}, kPassed, auditOk},
        {"a JBIG2 file", ".jb2",
         [](F& f, const Doc& d) {
             // The file holds just "eins" and the search function installed by the test answers
             // no, so the extension .jb2 alone leads to the hint.
             f.place.config.AuditJBig2Warning = true;
             f.write(d.id, adlNew, kA);
         },
         {}, {kOkSinceNew, "ⓘ Das JBIG2-Komprimierungsverfahren ist für die Dokumentenarchivierung ungeeignet."},
         kPassed, auditJBig2},
        {"a PDF with a JBIG2 image", ".pdf",
         [](F& f, const Doc& d) {
             f.place.config.AuditJBig2Warning = true;
             // Here the extension does not decide; the search function does, and it says yes for
             // this document's file alone. The path is captured by value, so the function does not
             // depend on d.
             DocFileHooks().PdfApi.ContainsJBig2Image = [file = d.file](const QString& name) { return name == file; };
             f.write(d.id, adlNew, kA);
         },
         {}, {kOkSinceNew, "ⓘ Das JBIG2-Komprimierungsverfahren ist für die Dokumentenarchivierung ungeeignet."},
         kPassed, auditJBig2},
        {"JBIG2 without the warning", ".jb2", [](F& f, const Doc& d) { f.write(d.id, adlNew, kA); }, {},
         {kOkSinceNew}, kPassed, auditOk},
        {"a PDF without the warning is not searched for JBIG2", ".pdf",
         [](F& f, const Doc& d) {
             // With the warning off, the file must not be searched at all. Returning true as well
             // makes a wrong call visible in the report, not only through the recorded failure.
             DocFileHooks().PdfApi.ContainsJBig2Image = [](const QString&) {
                 ADD_FAILURE() << "searched for JBIG2 with the warning off";
                 return true;
             };
             f.write(d.id, adlNew, kA);
         },
         {}, {kOkSinceNew}, kPassed, auditOk},
        {"a changed PDF outside the archive table", ".pdf",
         [](F& f, const Doc& d) {
             f.write(d.id, adlNew, kA);
             // Shown from the document table, a changed PDF is a plain violation. The test's own
             // PdfIsProtected function fails the test if the check asks about protection here.
             setFile(d, "zwei");
         },
         {}, {kFileChanged}, kOneViolation, auditViolation},
        {"a blockchain transaction", ".txt",
         [](F& f, const Doc& d) {
             // An entry in this column adds one line to the report but changes neither the verdict
             // nor the status.
             f.connection().ExecSQL(QStringLiteral("UPDATE document SET blockchain='0xabc' WHERE docid=:parDocID"),
                                    {d.id});
             f.show(d.id);
             f.write(d.id, adlNew, kA);
         },
         {}, {kOkSinceNew, "Blockchain-Transaktion hinterlegt, erweiterte Prüfung mit \"Blockchain-Revision\" möglich."},
         kPassed, auditOk},
    };
}

// The replacements run one after another. For document 22, "v{id}-1.txt" becomes "v22-1.txt".
// "{when}" is the fixed start time, so a case that moved now could not use it.
QString expand(const char* text, const Doc& d)
{
    return u8(text)
        .replace(QStringLiteral("{A}"), kA)
        .replace(QStringLiteral("{B}"), kB)
        .replace(QStringLiteral("{C}"), kC)
        .replace(QStringLiteral("{Z}"), kZ)
        .replace(QStringLiteral("{N}"), kNote)
        .replace(QStringLiteral("{id}"), QString::number(d.id))
        .replace(QStringLiteral("{file}"), d.file)
        .replace(QStringLiteral("{name}"), QFileInfo(d.file).fileName())
        .replace(QStringLiteral("{when}"), DateTimeToText(kRowTime));
}

// Every trail gives exactly its lines and status, between the headings and the verdict.
TEST_P(AuditCheck, TrailsGiveTheirLinesAndStatus)
{
    const std::vector<TrailCase> cases = trailCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const TrailCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // A JBIG2 case switches the warning on and may install its own search function. Both are
        // reset before each case, or they would carry over into the next one.
        place.config.AuditJBig2Warning = false;
        DocFileHooks().PdfApi.ContainsJBig2Image = [](const QString&) { return false; };
        // The protection is asked only for a changed file shown from the archive table.
        DocFileHooks().PdfIsProtected = [](const QString&) {
            ADD_FAILURE() << "asked for the protection outside a repair";
            return true;
        };
        const int docID = int(i) + 1;
        Doc d{docID, addDocument(docID, QString::fromLatin1(c.ext))};
        c.setUp(*this, d);
        // Read after setUp because a case may change the row and show it again; the report's
        // heading names the file as it is known then.
        const QString shownFile = doc().FileName();
        QStringList expected{QStringLiteral("Revision für Dokument ") + shownFile, QString(),
                             QStringLiteral("Prüfe Dokumentenhistorie...")};
        for (const char* line : c.history)
            expected << expand(line, d);
        expected << QString() << QStringLiteral("Prüfe aktuelles Dokument...");
        for (const char* line : c.current)
            expected << expand(line, d);
        // A check that ended early has neither the blank line nor the verdict, so both are left
        // out together.
        if (c.verdict)
            expected << QString() << u8(c.verdict);
        const Report report = check(docID);
        // Comparing the joined text also pins the order and the number of the lines, and a failure
        // prints both reports whole.
        EXPECT_EQ(report.lines.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        EXPECT_EQ(report.status, c.status);
    }
}

// Outside audit-proof mode, for a web address and for a document the trail does not know the
// check ends at once; a web address leaves the trail's query alone (here: closed).
TEST_P(AuditCheck, EarlyResults)
{
    // The document is added without any audit row, so the query is open but empty. That is a
    // violation in itself, not a pass for lack of findings.
    addDocument(1, QStringLiteral(".txt"));
    Report report = check(1);
    EXPECT_EQ(report.lines, QStringList{u8("⚠ Das Dokument wurde im Revisions-Log nicht erfasst. GoBD-Test nicht möglich, "
                                           "die Unveränderbarkeit kann nicht bestätigt werden.")});
    EXPECT_EQ(report.status, auditViolation);

    // The scheme is in capitals to show that a web address is recognised regardless of case. The
    // message repeats the address as stored.
    connection().ExecSQL(QStringLiteral("UPDATE document SET filename='HTTPS://example.org/brief.pdf' WHERE docid=1"));
    show(1);
    TFDQuery closedLog(&connection());
    QStringList lines;
    EXPECT_EQ(doc().Auditing(lines, closedLog), auditNone);
    EXPECT_EQ(lines, QStringList{u8("Für einen Internetlink (URL HTTPS://example.org/brief.pdf) ist keine Revision "
                                    "möglich.")});

    // The row still holds the web address, yet the message is about the mode: the mode is examined
    // before the file name.
    setWormMode(QString());
    show(1);
    lines.clear();
    EXPECT_EQ(doc().Auditing(lines, closedLog), auditNone);
    EXPECT_EQ(lines, QStringList{QStringLiteral("GoBD-Modus nicht aktiviert.")});
}

// A row the writer wrote at the clock's time carries that time and a seal of it.
TEST_P(AuditCheck, RowsCarryTheClocksTime)
{
    addDocument(1, QStringLiteral(".txt"));
    // The 700 milliseconds must be cut off, not rounded; rounding up would move the row into the
    // next year. The status auditOk below also requires the seal to fit the time as it was stored.
    now = QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 700));
    write(1, adlNew, kA);
    EXPECT_EQ(connection().ExecSQLScalar(QStringLiteral("SELECT createdate FROM docaudit WHERE docid=1")).toDateTime(),
              QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)));
    const Report report = check(1);
    EXPECT_EQ(report.status, auditOk);
    EXPECT_TRUE(report.lines.contains(u8("✔ Die Dokumentdatei wurde seit dem Ereignis \"Neues Dokument\" vom ") +
                                      DateTimeToText(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))) +
                                      QStringLiteral(" nicht geändert.")));
}

INSTANTIATE_TEST_SUITE_P(Engines, AuditCheck, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- repair of archived documents

// An archived document 1 whose trail vouches for "eins" and whose file now holds "zwei".
class AuditRepair : public AuditCheck {
protected:
    // One archived document with its protocol and the condition for a repair. shown selects both
    // the table the row is inserted into and the one it is displayed from.
    struct Variant {
        const char* name;
        const char* ext;
        TDocTableSource shown;
        bool marker;
        bool protectedPdf;
        // The protocol entries, oldest first: type, text, hash.
        std::vector<std::tuple<TJournalType, const char*, QString>> entries;
        bool repaired;
    };

    // Builds the history in order of time. With one entry, the trail starts at 10:15:30, the
    // protocol entry follows at 10:16:30, and the file changes with the clock at 10:17:30, where
    // it stays for the check. The entries must precede the change, since they vouch for the
    // earlier content.
    void prepare(const Variant& v)
    {
        file = addDocument(1, QString::fromLatin1(v.ext), v.shown);
        write(1, adlNew, kA);
        for (const auto& [type, text, hash] : v.entries) {
            now = now.addSecs(60);
            archive->WriteProtocol(1, u8(text), type, true, QString(), hash);
        }
        now = now.addSecs(60);
        writeFile(file, "zwei");
        // The marker is an empty file; its presence is what counts. It is removed when not wanted,
        // because the previous variant may have left it behind.
        const QString marker = place.config.CommonFilesPath + QStringLiteral("repairgobd.fix");
        if (v.marker)
            writeFile(marker, "");
        else
            QFile::remove(marker);
        // The answer is tied to this document's file. In one variant it is yes for a .txt file,
        // and the repair must still not happen.
        DocFileHooks().PdfIsProtected = [this, v](const QString& name) { return v.protectedPdf && name == file; };
    }

    QString file;
};

// The newest archiving entry repairs the trail when it agrees with it, for a protected PDF or
// while the marker is there, and only for a document shown from the archive table.
TEST_P(AuditRepair, ArchivedDocumentRepairedFromItsArchivingEntry)
{
    const auto archived = [](const char* text, const QString& hash) {
        return std::tuple<TJournalType, const char*, QString>{jtInfo, text, hash};
    };
    // Two variants set the limits of the search. With A and then Z, the newest entry decides and
    // the matching older one does not help. In the other, a warning and an entry with a longer
    // text also carry Z, but neither counts as an archiving entry, so the older A is used.
    const Variant variants[] = {
        {"marker", ".txt", dtsDocArchive, true, false, {archived("Dokument archiviert", kA)}, true},
        {"protected PDF", ".pdf", dtsDocArchive, false, true, {archived("Dokument archiviert", kA)}, true},
        {"English entry", ".txt", dtsDocArchive, true, false, {archived("Document stored", kA)}, true},
        {"neither marker nor protection", ".txt", dtsDocArchive, false, false,
         {archived("Dokument archiviert", kA)}, false},
        {"protection only counts for a PDF", ".txt", dtsDocArchive, false, true,
         {archived("Dokument archiviert", kA)}, false},
        {"the newest entry disagrees", ".txt", dtsDocArchive, true, false,
         {archived("Dokument archiviert", kA), archived("Dokument archiviert", kZ)}, false},
        {"other entries are passed over", ".txt", dtsDocArchive, true, false,
         {archived("Dokument archiviert", kA), {jtWarning, "Dokument archiviert", kZ},
          archived("Dokument archiviert erneut", kZ)},
         true},
        {"no archiving entry", ".txt", dtsDocArchive, true, false, {}, false},
        {"shown from the document table", ".txt", dtsDocument, true, false, {archived("Dokument archiviert", kA)},
         false},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        // All variants use document 1, so the trail, the protocol and both document tables are
        // emptied. Otherwise the new trail would not start at revid 1, and older entries could
        // take part in the repair.
        connection().ExecSQL(QStringLiteral("DELETE FROM docaudit"));
        connection().ExecSQL(QStringLiteral("DELETE FROM history"));
        connection().ExecSQL(QStringLiteral("DELETE FROM document"));
        connection().ExecSQL(QStringLiteral("DELETE FROM docarch"));
        // Back to the start, because the expected comment of the repair row is reckoned from
        // kRowTime.
        now = kRowTime;
        prepare(v);
        const Report report = check(1);
        // Guards the index size() - 3 below, which would be out of range for a shorter report.
        ASSERT_GE(report.lines.size(), 3);
        if (v.repaired) {
            EXPECT_EQ(report.status, auditOk);
            // The report ends with this line, a blank one and the verdict, so it is third from the
            // end. The repair row bears the clock's time: 10:17:30 with one protocol entry,
            // 10:19:30 with three.
            EXPECT_EQ(report.lines[report.lines.size() - 3],
                      u8("✔ Die Dokumentdatei wurde seit dem Ereignis \"Verschlüsselt\" vom ") + DateTimeToText(now) +
                          QStringLiteral(" nicht geändert."));
            TFDQuery row(&connection());
            row.Open(QStringLiteral("SELECT * FROM docaudit WHERE docid=1 AND revid=2"));
            ASSERT_FALSE(row.IsEmpty());
            // The repair is an ordinary row with number 2 that leads from the archived hash A to
            // the present hash B. It closes the chain without touching row 1.
            EXPECT_EQ(row.FieldByName(QStringLiteral("revtype")).AsInteger(), int(adlCrypt));
            EXPECT_EQ(row.FieldByName(QStringLiteral("filehashmd5")).AsString(), kB);
            EXPECT_EQ(row.FieldByName(QStringLiteral("filehashprev")).AsString(), kA);
            // The agreeing entry is the oldest one, written a minute after the trail.
            EXPECT_EQ(row.FieldByName(QStringLiteral("comment")).AsString(),
                      (QStringLiteral("Hash aus Protokoll ") + DateTimeToText(kRowTime.addSecs(60))).left(32));
            // The repaired trail passes a second check as it stands.
            const Report again = check(1);
            // Now the trail holds two rows, and the check finds A as the previous hash in row 2,
            // matching row 1. No further repair is needed.
            EXPECT_EQ(again.status, auditOk);
            EXPECT_TRUE(again.lines.contains(
                u8("✔ Datei war vor Ausführung der Systemfunktion \"Verschlüsselt\" unverändert.")));
        } else {
            EXPECT_EQ(report.status, auditViolation);
            EXPECT_TRUE(report.lines.contains(u8(kFileChanged).replace(QStringLiteral("{A}"), kA)
                                                  .replace(QStringLiteral("{B}"), kB)));
            // A refused repair must leave no trace: the trail still has just its first row.
            EXPECT_EQ(auditRowCount(1), 1);
        }
    }
}

// These tests belong to the derived fixture, so this instantiation does not run the tests of
// AuditCheck a second time.
INSTANTIATE_TEST_SUITE_P(Engines, AuditRepair,
                         ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// The repair with the audit table locked by a trigger (SQLite's form).
class AuditRepairLocked : public AuditRepair {};

// A repair row that cannot be written ends the check: the writer's message as a violation,
// auditUnknown and no verdict.
TEST_P(AuditRepairLocked, UnwritableRepairRowEndsTheCheck)
{
    prepare({"marker", ".txt", dtsDocArchive, true, false, {{jtInfo, "Dokument archiviert", kA}}, true});
    // The trigger is created after prepare(), which itself has to insert the first audit row. From
    // here on, every insert into the trail is aborted.
    connection().ExecSQL(
        QStringLiteral("CREATE TRIGGER docaudit_locked BEFORE INSERT ON docaudit BEGIN SELECT RAISE(ABORT, "
                       "'gesperrt'); END"));
    const Report report = check(1);
    // The last line reads as a violation, yet the status is auditUnknown: the check was broken off
    // and has reached no result.
    EXPECT_EQ(report.status, auditUnknown);
    ASSERT_FALSE(report.lines.isEmpty());
    // Only the beginning is compared, since the database's own error text follows it. The next
    // check looks for the trigger's word in that text.
    EXPECT_TRUE(report.lines.last().startsWith(
        u8("⚠ Der Revisionseintrag konnte nicht erstellt werden. DocID=1, Fehler=")))
        << report.lines.last().toStdString();
    EXPECT_TRUE(report.lines.last().contains(QStringLiteral("gesperrt")));
    EXPECT_FALSE(report.lines.join(u'\n').contains(QStringLiteral("Fertig.")));
    EXPECT_EQ(auditRowCount(1), 1);
    // The failure also goes to the error log, exactly once.
    EXPECT_EQ(place.ui.errorLogLines().filter(QStringLiteral("Der Revisionseintrag konnte nicht erstellt werden.")).size(),
              1);
}

// The statement that creates the trigger is written in SQLite's syntax, so the other engines are
// left out.
INSTANTIATE_TEST_SUITE_P(SQLite, AuditRepairLocked, ::testing::Values(Engine::SQLite),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
