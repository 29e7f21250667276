// Units: archive_db_files (moving a document's files with the rows naming them, write protection
// with the retention stamp)

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/data_types.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/date_text.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

// One OnDocumentFileMoved event as the script sees it.
struct MovedEvent {
    QString oldName;
    QString newName;
    int role;
    bool operator==(const MovedEvent&) const = default;
};

// An open archive on the engine with the folders "alt/" (where the files lie) and "neu/", the
// script events recorded.
class FilesBase {
protected:
    explicit FilesBase(test::Engine engine) : place(engine), archive(place.archive()) {}

    void open()
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        place.config.AllowEventScripting = true;
        archive->OnExecuteCommand = [this](TCustomZeDatabase*, bool isScript, const QString& name,
                                           const QVariantList& params, bool&) {
            // The dataset's own script events come this way too.
            if (name != QStringLiteral("OnDocumentFileMoved"))
                return;
            ASSERT_TRUE(isScript);
            ASSERT_EQ(params.size(), 4);
            EXPECT_EQ(params[3].toInt(), 1);
            events.push_back({params[0].toString(), params[1].toString(), params[2].toInt()});
            if (failOnEvent)
                throw EZeError(QStringLiteral("Skriptfehler"));
        };
    }

    QString path(const QString& relative) const { return place.dir.filePath(relative); }

    QString file(const QString& relative, const QByteArray& contents = "Inhalt")
    {
        const QString name = path(relative);
        QDir().mkpath(QFileInfo(name).path());
        QFile out(name);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
        return name;
    }

    void exec(const QString& sql, const QVariantList& values) { archive->Connection().ExecSQL(sql, values); }

    void addDoc(const char* table, int docID, const QString& fileName)
    {
        exec(QStringLiteral("INSERT INTO %1 (docid, applname, doctype, filename) VALUES (:parID, 'Datei', 'D', "
                            ":parFile)")
                 .arg(QLatin1String(table)),
             {docID, fileName});
    }

    void addVersion(int docID, int version, const QString& fileName)
    {
        exec(QStringLiteral("INSERT INTO docvers (docid, docvers, filename) VALUES (:parID, :parVers, :parFile)"),
             {docID, version, fileName});
    }

    QString fileNameOf(const char* table, int docID)
    {
        return archive->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT filename FROM %1 WHERE docid=:parID").arg(QLatin1String(table)),
                           {docID})
            .toString();
    }

    QString versionFileOf(int docID, int version)
    {
        return archive->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT filename FROM docvers WHERE docid=:parID AND docvers=:parVers"),
                           {docID, version})
            .toString();
    }

    QStringList protocolOf(int docID)
    {
        archive->SelectProtocol(docID);
        QStringList texts;
        TFDQuery& history = archive->QueryHistory();
        for (history.First(); !history.Eof(); history.Next())
            texts << history.FieldByName(QStringLiteral("protocol")).AsString();
        return texts;
    }

    static bool exists(const QString& name) { return QFileInfo::exists(name); }

    void move(const QString& fileName, TImpFileOperation operation, TBoolEx readOnly = bxNone,
              const QDateTime& retentionDate = {}, bool exceptOnMissingMainFile = true)
    {
        archive->MoveDocumentFile(fileName, path(QStringLiteral("neu")), operation, readOnly, bxTrue, retentionDate,
                                  exceptOnMissingMainFile);
    }

    test::ArchivePlace place;
    std::unique_ptr<TArchiveDB> archive;
    std::vector<MovedEvent> events;
    bool failOnEvent = false;
};

class DocumentFiles : public FilesBase, public ::testing::Test {
protected:
    DocumentFiles() : FilesBase(test::Engine::SQLite) {}
    void SetUp() override { open(); }
};

// The document's file and its version file go to the new folder; the rows of both follow with
// their protocol entries, the script hears of each file, and the emptied folder is removed.
// A version file named elsewhere and one whose name holds a quote are found by the bound name.
TEST_F(DocumentFiles, MoveWithVersionFiles)
{
    place.config.DeleteOrphanedFolder = true;
    const QString doc = file(QStringLiteral("alt/O'Brien.pdf"), "Dokument");
    const QString vers = file(QStringLiteral("alt/O'Brien_Vers1.pdf"), "Version");
    addDoc("document", 1, doc);
    addVersion(1, 1, vers);
    test::showDocumentRow(*archive, dtsDocument, 1);

    move(doc, ifoMove);

    const QString newDoc = path(QStringLiteral("neu/O'Brien.pdf"));
    const QString newVers = path(QStringLiteral("neu/O'Brien_Vers1.pdf"));
    EXPECT_EQ(fileNameOf("document", 1), newDoc);
    EXPECT_EQ(versionFileOf(1, 1), newVers);
    EXPECT_TRUE(exists(newDoc) && exists(newVers));
    EXPECT_FALSE(exists(doc) || exists(vers));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("alt")))) << "the emptied folder goes";
    EXPECT_EQ(events, (std::vector<MovedEvent>{{doc, newDoc, 1}, {vers, newVers, 2}}));
    QStringList protocol = protocolOf(1);
    protocol.sort();
    EXPECT_EQ(protocol, (QStringList{doc + QStringLiteral("\r\n") + newDoc, vers + QStringLiteral("\r\n") + newVers}));
    EXPECT_FALSE(archive->Connection().InTransaction());
    EXPECT_TRUE(place.ui.dialogs().empty());
}

// A file named by a row of "document" and one of "doctrash": both rows follow, each with its
// entry; a target name that is taken gets a number. Without DeleteOrphanedFolder the old folder
// stays.
TEST_F(DocumentFiles, MoveSharedFile)
{
    const QString doc = file(QStringLiteral("alt/Rechnung.pdf"));
    file(QStringLiteral("alt/anderes.txt"));
    const QString taken = file(QStringLiteral("neu/Rechnung.pdf"), "schon da");
    addDoc("document", 1, doc);
    addDoc("document", 2, doc);
    addDoc("doctrash", 3, doc);
    addDoc("document", 4, path(QStringLiteral("alt/anderes.txt")));
    archive->SetDocTableSource(dtsDocument);
    archive->QueryDoc().Open(QStringLiteral("SELECT * FROM document ORDER BY docid"));

    move(doc, ifoMove);

    const QString newDoc = path(QStringLiteral("neu/Rechnung1.pdf"));
    for (const auto& [table, docID] : {std::pair{"document", 1}, std::pair{"document", 2}, std::pair{"doctrash", 3}}) {
        SCOPED_TRACE(docID);
        EXPECT_EQ(fileNameOf(table, docID), newDoc);
        EXPECT_EQ(protocolOf(docID), QStringList{doc + QStringLiteral("\r\n") + newDoc});
    }
    EXPECT_EQ(fileNameOf("document", 4), path(QStringLiteral("alt/anderes.txt")));
    EXPECT_EQ(archive->QueryDoc().FieldByName(QStringLiteral("filename")).AsString(), newDoc)
        << "the query showing two of the rows is read again";
    EXPECT_FALSE(exists(doc));
    EXPECT_TRUE(exists(taken) && exists(path(QStringLiteral("alt"))));
}

// Version files that cannot go along are only reported, each by a message the user can switch
// off: one that is missing, one that is no file (a folder) and one that cannot be read (no
// process can read the start of its own /proc memory file); they keep their rows. The others
// move; ifoCopy leaves the source and its folder, and the rows name the copy.
TEST_F(DocumentFiles, CopyReportsVersionsThatCannotGoAlong)
{
    place.config.DeleteOrphanedFolder = true;
    const QString doc = file(QStringLiteral("alt/Brief.odt"));
    const QString missing = path(QStringLiteral("alt/Brief_Vers1.odt"));
    const QString vers = file(QStringLiteral("alt/Brief_Vers2.odt"));
    const QString folder = path(QStringLiteral("alt/Ordner"));
    QDir().mkpath(folder);
    const QString unreadable = QStringLiteral("/proc/self/mem");
    addDoc("document", 1, doc);
    addVersion(1, 1, missing);
    addVersion(1, 2, vers);
    addVersion(1, 3, folder);
    addVersion(1, 4, unreadable);
    test::showDocumentRow(*archive, dtsDocument, 1);
    for (int i = 0; i < 3; ++i)
        place.ui.answer(mrOk);

    move(doc, ifoCopy);

    QStringList reports;
    for (const TaskDialogRequest& r : place.ui.dialogs())
        reports << QStringLiteral("%1|%2|%3").arg(r.dialogName).arg(int(r.type)).arg(r.text);
    const QString notFound = QStringLiteral("Dokumentversion\nDie Datei \"%1\" wurde nicht gefunden.");
    const QString prefix = QStringLiteral("TArchiveDB.MoveDocumentFile-");
    const QString copyError = QStringLiteral("Dokumentversion\n\"%1\" konnte nicht nach \"%2\" kopiert werden.\n")
                                  .arg(unreadable, path(QStringLiteral("neu/mem")));
    ASSERT_EQ(reports.size(), 3) << reports.join(u'\n').toStdString();
    EXPECT_EQ(reports[0], prefix + QStringLiteral("FileNotExists|%1|").arg(int(TMsgDlgType::mtInformation)) +
                              notFound.arg(missing));
    EXPECT_EQ(reports[1], prefix + QStringLiteral("VersFileNotFound|%1|").arg(int(TMsgDlgType::mtWarning)) +
                              notFound.arg(folder));
    EXPECT_TRUE(reports[2].startsWith(prefix + QStringLiteral("VersFileCopyError|%1|").arg(int(TMsgDlgType::mtWarning)) +
                                      copyError))
        << reports[2].toStdString();
    EXPECT_FALSE(reports[2].endsWith(u'\n')) << "the system's reason follows";

    EXPECT_EQ(fileNameOf("document", 1), path(QStringLiteral("neu/Brief.odt")));
    EXPECT_EQ(versionFileOf(1, 1), missing);
    EXPECT_EQ(versionFileOf(1, 2), path(QStringLiteral("neu/Brief_Vers2.odt")));
    EXPECT_EQ(versionFileOf(1, 3), folder);
    EXPECT_EQ(versionFileOf(1, 4), unreadable);
    EXPECT_TRUE(exists(doc) && exists(vers)) << "a copy leaves the source";
    EXPECT_EQ(QDir(path(QStringLiteral("neu"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("Brief.odt"), QStringLiteral("Brief_Vers2.odt")}));
}

// The target folder is cleaned before it is made, and each file keeps its own name, cleaned as
// a name with its dots: a "\" in it makes no subfolder, and brackets neither vanish from the
// folder's name on the way nor leave a folder of the raw name behind.
TEST_F(DocumentFiles, TargetFolderAndNameAreCleanedOnce)
{
    struct Case {
        const char* name;
        const char* folder;
        const char* target;
    };
    const Case cases[] = {
        {"alt/a\\b.pdf", "neu", "neu/ab.pdf"},
        {"alt/Rechnung 2024.01 [2].pdf", "neu", "neu/Rechnung 2024.01 2.pdf"},
        {"alt/Brief.pdf", "Archiv [1]", "Archiv 1/Brief.pdf"},
    };
    int docID = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString doc = file(QString::fromUtf8(c.name));
        addDoc("document", ++docID, doc);
        test::showDocumentRow(*archive, dtsDocument, docID);

        archive->MoveDocumentFile(doc, path(QString::fromUtf8(c.folder)), ifoMove, bxNone, bxNone, {}, true);

        const QString target = path(QString::fromUtf8(c.target));
        EXPECT_EQ(fileNameOf("document", docID), target);
        EXPECT_TRUE(exists(target));
        EXPECT_FALSE(exists(doc));
    }
    EXPECT_FALSE(exists(path(QStringLiteral("Archiv [1]"))));
    QStringList moved = QDir(path(QStringLiteral("neu"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    moved.sort();
    EXPECT_EQ(moved, (QStringList{QStringLiteral("Rechnung 2024.01 2.pdf"), QStringLiteral("ab.pdf")}));
}

// Into the folder it already lies in: no file and no row changes, no event, but read-only is
// applied all the same.
TEST_F(DocumentFiles, MoveIntoItsOwnFolderOnlySetsReadOnly)
{
    const QString doc = file(QStringLiteral("neu/Brief.odt"));
    addDoc("document", 1, doc);
    test::showDocumentRow(*archive, dtsDocument, 1);

    move(doc, ifoMove, bxTrue);

    EXPECT_EQ(fileNameOf("document", 1), doc);
    EXPECT_TRUE(IsFileReadOnly(doc));
    EXPECT_EQ(QDir(path(QStringLiteral("neu"))).entryList(QDir::Files), QStringList{QStringLiteral("Brief.odt")});
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(protocolOf(1).isEmpty());

    archive->MoveDocumentFile(doc, QString(), ifoMove, bxFalse, bxNone, {}, true);
    EXPECT_FALSE(IsFileReadOnly(doc)) << "without a folder only the attributes change";
}

// The refusals: no row of "document" or "docarch" (a trash row does not count), a missing main
// file (raised when asked, else asked with OK going on and Cancel raising), a folder that cannot
// be made.
TEST_F(DocumentFiles, Refusals)
{
    const QString inTrash = file(QStringLiteral("alt/Papierkorb.pdf"));
    addDoc("doctrash", 1, inTrash);
    EXPECT_EQ(test::errorOf([&] { move(inTrash, ifoMove); }),
              QStringLiteral("Der Dokumentdatensatz wurde nicht gefunden.\nDateiname: ") + inTrash);

    const QString gone = path(QStringLiteral("alt/Weg.pdf"));
    const QString vers = file(QStringLiteral("alt/Weg_Vers1.pdf"));
    addDoc("document", 2, gone);
    addVersion(2, 1, vers);
    test::showDocumentRow(*archive, dtsDocument, 2);
    const QString notFound = QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(gone);
    EXPECT_EQ(test::errorOf([&] { move(gone, ifoMove); }), notFound);
    EXPECT_TRUE(place.ui.dialogs().empty());

    place.ui.answer(mrCancel);
    EXPECT_EQ(test::errorOf([&] { move(gone, ifoMove, bxNone, {}, false); }), notFound);
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].dialogName, QStringLiteral("TArchiveDB.MoveDocumentFile-FileNotFound"));
    EXPECT_EQ(place.ui.dialogs()[0].text, notFound);
    EXPECT_TRUE(exists(vers));

    place.ui.answer(mrOk);
    move(gone, ifoMove, bxNone, {}, false);
    EXPECT_EQ(fileNameOf("document", 2), gone) << "the missing file keeps its row";
    EXPECT_EQ(versionFileOf(2, 1), path(QStringLiteral("neu/Weg_Vers1.pdf"))) << "OK goes on with the versions";

    const QString doc = file(QStringLiteral("alt/Brief.pdf"));
    addDoc("document", 3, doc);
    file(QStringLiteral("Datei"));
    EXPECT_EQ(test::errorOf([&] {
                  archive->MoveDocumentFile(doc, path(QStringLiteral("Datei/Ordner")), ifoMove, bxNone, bxNone, {}, true);
              }),
              QStringLiteral("Verzeichnis \"%1\" konnte nicht erstellt werden.").arg(path(QStringLiteral("Datei/Ordner/"))));
    EXPECT_TRUE(exists(doc));
}

// A copy of the document's file that fails raises the copy message with the system's reason;
// the rows, the source and the version stay where they were.
TEST_F(DocumentFiles, FailedCopyOfTheMainFile)
{
    const QString doc = file(QStringLiteral("alt/Brief.pdf"));
    const QString vers = file(QStringLiteral("alt/Brief_Vers1.pdf"));
    addDoc("document", 1, doc);
    addVersion(1, 1, vers);
    test::showDocumentRow(*archive, dtsDocument, 1);
    // No file can be made in a process's folder of /proc, not even by root.
    const QString folder = QStringLiteral("/proc/self/");
    const QString error = test::errorOf(
        [&] { archive->MoveDocumentFile(doc, folder, ifoMove, bxTrue, bxNone, {}, true); });

    const QString message = QStringLiteral("\"%1\" konnte nicht nach \"%2Brief.pdf\" kopiert werden.\n").arg(doc, folder);
    ASSERT_TRUE(error.startsWith(message)) << error.toStdString();
    EXPECT_EQ(error.mid(message.size()), GetSystemErrorText(LastSystemErrorCode()));
    EXPECT_FALSE(error.mid(message.size()).isEmpty());
    EXPECT_EQ(fileNameOf("document", 1), doc);
    EXPECT_EQ(versionFileOf(1, 1), vers);
    EXPECT_TRUE(exists(doc) && exists(vers));
    EXPECT_FALSE(IsFileReadOnly(doc));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(archive->Connection().InTransaction());
}

// Under RDX retention write protection carries the retention end as the last-access time: an
// end in the future is stamped to the millisecond and the file made read-only; an end already
// reached leaves the file writable and says so. Both for moving (the given end) and for
// FileSetReadOnly (the current document's end from its receipt date).
TEST_F(DocumentFiles, RetentionStampUnderRdxRetention)
{
    archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("RdxRetention"));
    archive->Close();
    archive->Open();
    ASSERT_EQ(archive->WormMode(), wormRdxRetention);
    QStringList hints;
    archive->OnShowHintPopup = [&hints](TCustomZeDatabase*, const QString& text) { hints << text; };

    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime future(now.date().addYears(3), QTime(10, 11, 12, 345));
    const QDateTime past(QDate(2010, 3, 1), QTime(0, 0));
    struct Case {
        const char* label;
        bool viaMove;
        QDateTime receiptDate;  // the current document's, for FileSetReadOnly
        QDateTime retentionEnd;
    };
    const Case cases[] = {
        {"move, end ahead", true, now, future},
        {"move, end reached", true, now, past},
        {"move, no end", true, now, QDateTime()},
        {"FileSetReadOnly, end ahead", false, future.addYears(-10), future},
        {"FileSetReadOnly, end reached", false, past.addYears(-10), past},
    };
    int docID = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        hints.clear();
        ++docID;
        const QString doc = file(QStringLiteral("neu/Dok%1.pdf").arg(docID));
        addDoc("document", docID, doc);
        archive->Connection().ExecSQL(
            QStringLiteral("UPDATE document SET receiptdate=:parDate, category='Rechnung' WHERE docid=:parID"),
            {c.receiptDate, docID}, {ftDateTime, ftInteger});
        test::showDocumentRow(*archive, dtsDocument, docID);
        QDateTime end = c.retentionEnd;
        if (c.viaMove) {
            move(doc, ifoMove, bxTrue, end);
        } else {
            end = archive->CurrDocument().GetRetentionDate();
            ASSERT_EQ(end.date().year(), c.retentionEnd.date().year());
            archive->FileSetReadOnly(doc, true);
        }
        const bool ahead = end > now;
        EXPECT_EQ(IsFileReadOnly(doc), ahead);
        if (ahead) {
            EXPECT_EQ(GetFileLastAccessTime(doc).toMSecsSinceEpoch(), end.toMSecsSinceEpoch());
            EXPECT_TRUE(hints.isEmpty());
        } else {
            EXPECT_EQ(hints, QStringList{QStringLiteral("Der Schreibschutz für die revisionssichere Archivierung wird "
                                                        "nicht gesetzt, weil das Ende der Aufbewahrungsfrist (%1) "
                                                        "bereits erreicht ist.")
                                             .arg(DateToText(end.date()))});
        }
    }

    // Clearing the protection is never held back.
    const QString doc = path(QStringLiteral("neu/Dok1.pdf"));
    archive->FileSetReadOnly(doc, false);
    EXPECT_FALSE(IsFileReadOnly(doc));

    // An end the file system cannot hold (ext4 stops in 2446) does not read back: FileSetReadOnly
    // raises, moving goes on, and the file stays writable either way.
    const QString far = file(QStringLiteral("neu/Fern.pdf"));
    addDoc("document", 10, far);
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET receiptdate=:parDate WHERE docid=10"),
                                  {QDateTime(QDate(2590, 1, 1), QTime(0, 0))}, {ftDateTime});
    test::showDocumentRow(*archive, dtsDocument, 10);
    const QDateTime farEnd = archive->CurrDocument().GetRetentionDate();
    const QString probe = file(QStringLiteral("Probe"));
    if (SetFileLastAccessTime(probe, farEnd) && GetFileLastAccessTime(probe) == farEnd)
        GTEST_SKIP() << "this file system holds the year " << farEnd.date().year();
    EXPECT_EQ(test::errorOf([&] { archive->FileSetReadOnly(far, true); }),
              QStringLiteral("Archiviert bis (File Last Access) konnte nicht gespeichert werden."));
    EXPECT_FALSE(IsFileReadOnly(far));
    EXPECT_NO_THROW(move(far, ifoMove, bxTrue, farEnd));
    EXPECT_FALSE(IsFileReadOnly(far));
    EXPECT_EQ(place.ui.errorLogLines(),
              QStringList{QStringLiteral("TArchiveDB.MoveDocumentFile: %1: Archiviert bis (File Last Access) konnte "
                                         "nicht gespeichert werden.")
                              .arg(far)});
}

TEST_F(DocumentFiles, FileExistsForDefaultName)
{
    EXPECT_TRUE(archive->FileExistsForDefaultName(file(QStringLiteral("alt/da.pdf"))));
    EXPECT_FALSE(archive->FileExistsForDefaultName(path(QStringLiteral("alt/fehlt.pdf"))));
    EXPECT_FALSE(archive->FileExistsForDefaultName(path(QStringLiteral("alt"))));
    EXPECT_FALSE(archive->FileExistsForDefaultName(QString()));
}

// ---------------------------------------------------------------- on every engine

class DocumentFilesOnEngine : public FilesBase, public ::testing::TestWithParam<test::Engine> {
protected:
    DocumentFilesOnEngine() : FilesBase(GetParam()) {}
    void SetUp() override { open(); }
};

// One transaction per file: a failure after the rows of the document's file were written takes
// them back and deletes only the new copy; a version whose step fails keeps its row while the
// document's file has moved for good. Inside a caller's transaction nothing is committed, and a
// move keeps the old file for the caller's rollback. The name holds a "\" and a quote, which a
// name written into the statement's text would not survive on every engine.
TEST_P(DocumentFilesOnEngine, OneTransactionPerFile)
{
    const QString doc = file(QStringLiteral("alt/Brief\\'s.pdf"));
    const QString vers = file(QStringLiteral("alt/Brief_Vers1.pdf"));
    addDoc("document", 1, doc);
    addDoc("docarch", 2, doc);
    addVersion(1, 1, vers);
    test::showDocumentRow(*archive, dtsDocument, 1);
    const QString newDoc = path(QStringLiteral("neu/Brief's.pdf"));
    const QString newVers = path(QStringLiteral("neu/Brief_Vers1.pdf"));

    failOnEvent = true;
    EXPECT_EQ(test::errorOf([&] { move(doc, ifoMove); }), QStringLiteral("Skriptfehler"));
    EXPECT_EQ(fileNameOf("document", 1), doc);
    EXPECT_EQ(fileNameOf("docarch", 2), doc);
    EXPECT_TRUE(protocolOf(1).isEmpty());
    EXPECT_TRUE(exists(doc) && exists(vers));
    EXPECT_FALSE(exists(newDoc)) << "the new copy is deleted again";
    EXPECT_FALSE(archive->Connection().InTransaction());

    // The version's step fails: the document's file is moved and committed.
    events.clear();
    failOnEvent = false;
    archive->OnExecuteCommand = [&, inner = archive->OnExecuteCommand](TCustomZeDatabase* sender, bool script,
                                                                        const QString& name, const QVariantList& params,
                                                                        bool& result) {
        failOnEvent = params[2].toInt() == 2;
        inner(sender, script, name, params, result);
    };
    EXPECT_EQ(test::errorOf([&] { move(doc, ifoMove); }), QStringLiteral("Skriptfehler"));
    EXPECT_EQ(fileNameOf("document", 1), newDoc);
    EXPECT_EQ(fileNameOf("docarch", 2), newDoc);
    EXPECT_EQ(versionFileOf(1, 1), vers);
    EXPECT_TRUE(exists(newDoc) && !exists(doc));
    EXPECT_TRUE(exists(vers) && !exists(newVers));
    EXPECT_FALSE(archive->Connection().InTransaction());

    // Back inside a transaction of the caller, who rolls back: the rows name the file again,
    // which is still there after a move too.
    failOnEvent = false;
    for (const auto& [operation, target] : {std::pair{ifoCopy, QStringLiteral("alt/Brief's.pdf")},
                                            std::pair{ifoMove, QStringLiteral("alt/Brief's1.pdf")}}) {
        SCOPED_TRACE(int(operation));
        archive->Connection().StartTransaction();
        archive->MoveDocumentFile(newDoc, path(QStringLiteral("alt")), operation, bxNone, bxNone, {}, true);
        EXPECT_TRUE(archive->Connection().InTransaction());
        EXPECT_EQ(fileNameOf("document", 1), path(target));
        archive->Connection().Rollback();
        EXPECT_EQ(fileNameOf("document", 1), newDoc);
        EXPECT_EQ(versionFileOf(1, 1), vers);
        EXPECT_TRUE(exists(newDoc));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DocumentFilesOnEngine,
                         ::testing::Values(test::Engine::SQLite, test::Engine::MariaDB, test::Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
