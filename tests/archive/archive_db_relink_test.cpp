// Units: archive_db_relink (renaming, linking and replacing the current document's file)

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/common_helpers.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_contents.h"
#include "foundation/platform/accounts.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::Engine;

// One raise of "OnDocumentFileMoved".
struct MovedEvent {
    QString oldName;
    QString newName;
    int role;
    int operation;
    bool operator==(const MovedEvent&) const = default;
};

// An open archive with the file type "Brief" (".pdf") and the note type "Notiz", the user's own
// documents, and recorders of "OnDocumentFileMoved" and of the names given to the folder watch.
class Relink : public ::testing::Test {
protected:
    explicit Relink(Engine engine = Engine::SQLite) : place(engine), archive(place.archive()) {}

    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        place.openApplDB();
        place.addDocumentType(QStringLiteral("Brief"), QStringLiteral("pdf"), "D");
        place.addDocumentType(QStringLiteral("Notiz"), QString(), "O");
        place.config.AllowEventScripting = true;
        archive->OnExecuteCommand = [this](TCustomZeDatabase*, bool scripting, const QString& name,
                                           const QVariantList& params, bool&) {
            if (!scripting || name != QLatin1String("OnDocumentFileMoved"))
                return;
            ASSERT_EQ(params.size(), 4);
            moved.push_back({params[0].toString(), params[1].toString(), params[2].toInt(), params[3].toInt()});
        };
        archive->DirWatchAddIgnoredFile = [this](TCustomZeDatabase*, const QString& name) { ignored << name; };
    }

    // The full name of a path in the place's folder.
    QString path(const QString& relative) const { return place.dir.filePath(relative); }
    // Writes the file (and its folder) with the content.
    QString file(const QString& relative, const QByteArray& content = "Inhalt")
    {
        const QString name = path(relative);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(name).path()));
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return name;
    }
    QByteArray content(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
    }
    void addDoc(const char* table, int docID, const QString& fileName, const char* applName = "Brief")
    {
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO %1 (docid, applname, doctype, storemode, name, filename, username) "
                           "VALUES (:parDocID, :parAppl, :parType, 'L', 'Angebot', :parFile, :parUser)")
                .arg(QLatin1String(table)),
            {docID, QString::fromLatin1(applName), QString::fromLatin1(qstrcmp(applName, "Notiz") ? "D" : "O"),
             fileName, GetWinUserName()});
    }
    void addVersion(int docID, int version, const QString& fileName)
    {
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO docvers (docid, docvers, name, filename) VALUES (:parDocID, :parVers, 'V', "
                           ":parFile)"),
            {docID, version, fileName});
    }
    // The file names of the table's rows, by docid.
    QStringList fileNames(const char* table)
    {
        TFDQuery q(&archive->Connection());
        q.Open(QStringLiteral("SELECT filename FROM %1 ORDER BY docid, %2")
                   .arg(QLatin1String(table), QLatin1String(qstrcmp(table, "docvers") ? "docid" : "docvers")));
        QStringList names;
        for (; !q.Eof(); q.Next())
            names << q.Fields(0).AsString();
        return names;
    }
    // The protocol entries of the document as "<type>|<text>|<hash>", sorted.
    QStringList history(int docID)
    {
        TFDQuery q(&archive->Connection());
        q.Open(QStringLiteral("SELECT fkguid, prtcltype, protocol, hash FROM history"));
        QStringList entries;
        for (; !q.Eof(); q.Next()) {
            if (QUuid::fromString(q.Fields(0).AsString()) == DocIDToGuid(docID))
                entries << QStringLiteral("%1|%2|%3").arg(q.Fields(1).AsInteger()).arg(q.Fields(2).AsString(),
                                                                                       q.Fields(3).AsString());
        }
        entries.sort();
        return entries;
    }
    static QString entry(TJournalType type, const QString& text, const QString& hash = {})
    {
        return QStringLiteral("%1|%2|%3").arg(int(type)).arg(text, hash);
    }
    void show(TDocTableSource source, int docID) { test::showDocumentRow(*archive, source, docID); }

    test::ArchivePlace place;
    std::unique_ptr<TArchiveDB> archive;
    std::vector<MovedEvent> moved;
    QStringList ignored;
};

// The document's file moves to another folder and name; the rows of "document" and "doctrash"
// follow, a version named after the document keeps that relation, another version only changes
// folder (numbered beside a file of its name), and each move is announced.
TEST_F(Relink, RenameMovesFileRowsAndVersionFiles)
{
    const QString oldName = file(QStringLiteral("Ablage/Brief.pdf"), "Brief");
    const QString namedVersion = file(QStringLiteral("Ablage/Brief_v1.pdf"), "v1");
    const QString otherVersion = file(QStringLiteral("Versionen/alt.pdf"), "v2");
    file(QStringLiteral("Neu/alt.pdf"), "fremd");
    addDoc("document", 1, oldName);
    addDoc("doctrash", 2, oldName);
    addDoc("document", 3, file(QStringLiteral("Ablage/Anderes.pdf")));
    addVersion(1, 1, namedVersion);
    addVersion(1, 2, otherVersion);
    show(dtsDocument, 1);
    const QString newName = path(QStringLiteral("Neu/Angebot.pdf"));

    EXPECT_TRUE(archive->RenameCurrDocumentFile(newName, true));

    EXPECT_FALSE(QFileInfo::exists(oldName));
    EXPECT_EQ(content(newName), "Brief");
    const QString newNamedVersion = path(QStringLiteral("Neu/Angebot_v1.pdf"));
    const QString newOtherVersion = path(QStringLiteral("Neu/alt1.pdf"));
    EXPECT_EQ(content(newNamedVersion), "v1");
    EXPECT_EQ(content(newOtherVersion), "v2");
    EXPECT_EQ(content(path(QStringLiteral("Neu/alt.pdf"))), "fremd");
    EXPECT_EQ(fileNames("document"), (QStringList{newName, path(QStringLiteral("Ablage/Anderes.pdf"))}));
    EXPECT_EQ(fileNames("doctrash"), QStringList{newName});
    EXPECT_EQ(fileNames("docvers"), (QStringList{newNamedVersion, newOtherVersion}));
    EXPECT_EQ(archive->CurrDocument().FileName(), newName) << "the query shows the stored row";
    EXPECT_EQ(history(1), QStringList{entry(jtRenamedFrom, oldName + QStringLiteral("\r\n") + newName)});
    EXPECT_EQ(ignored, QStringList{newName});
    const std::vector<MovedEvent> expected{{oldName, newName, 1, 1},
                                           {namedVersion, newNamedVersion, 2, 1},
                                           {otherVersion, newOtherVersion, 2, 1}};
    EXPECT_EQ(moved, expected);
}

// A name that differs only in case is another file here; the folder left empty goes only when
// the configuration says so.
TEST_F(Relink, RenameByCaseAndTheFolderLeftEmpty)
{
    const QString lower = file(QStringLiteral("Ablage/brief.pdf"));
    addDoc("document", 1, lower);
    show(dtsDocument, 1);
    const QString upper = path(QStringLiteral("Ablage/Brief.pdf"));
    EXPECT_TRUE(archive->RenameCurrDocumentFile(upper, false));
    EXPECT_FALSE(QFileInfo::exists(lower));
    EXPECT_TRUE(QFileInfo::exists(upper));
    EXPECT_EQ(fileNames("document"), QStringList{upper});

    for (const bool removeEmpty : {false, true}) {
        SCOPED_TRACE(removeEmpty);
        place.config.DeleteOrphanedFolder = removeEmpty;
        const QString current = archive->CurrDocument().FileName();
        const QString target = path(removeEmpty ? QStringLiteral("Zwei/Brief.pdf") : QStringLiteral("Eins/Brief.pdf"));
        ASSERT_TRUE(archive->RenameCurrDocumentFile(target, false));
        EXPECT_EQ(QFileInfo::exists(QFileInfo(current).path()), !removeEmpty);
    }
}

// The cases in which nothing changes: the same name, a missing file, the archived view, a file an
// archived document names (no message), a target that exists (shown), and No to the question
// that names the three rows of the file.
TEST_F(Relink, RenameThatChangesNothing)
{
    const QString shared = file(QStringLiteral("Ablage/Geteilt.pdf"));
    addDoc("document", 1, shared);
    addDoc("docarch", 2, shared);
    const QString three = file(QStringLiteral("Ablage/Drei.pdf"));
    for (int docID : {3, 4, 5})
        addDoc("document", docID, three);
    addDoc("document", 6, path(QStringLiteral("Ablage/Fehlt.pdf")));
    const QString taken = file(QStringLiteral("Ablage/Belegt.pdf"));
    const QString target = path(QStringLiteral("Neu/Ziel.pdf"));

    struct Case {
        const char* label;
        TDocTableSource source;
        int docID;
        QString newName;
        bool confirm;
        bool result;
        QString dialog;  // the text of the one dialog shown, answered No
    };
    const Case cases[] = {
        {"the same name", dtsDocument, 1, shared, true, true, {}},
        {"shared with an archived document", dtsDocument, 1, target, true, false, {}},
        {"the archived view", dtsDocArchive, 2, target, true, false, {}},
        {"a missing file", dtsDocument, 6, target, true, false, {}},
        {"an existing target", dtsDocument, 3, taken, false, false,
         QStringLiteral("\"%1\" ist bereits vorhanden.").arg(taken)},
        {"three rows, No", dtsDocument, 3, target, true, false,
         QStringLiteral("Dokumentdatei umbenennen oder verschieben.\r\n3 Datensätze (z.B. Klone) sind mit der Datei "
                        "\"Drei.pdf\" verknüpft und werden angepasst.\r\n\r\nMöchten Sie fortfahren?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto dialogsBefore = place.ui.dialogs().size();
        if (!c.dialog.isEmpty())
            place.ui.answer(mrNo);
        show(c.source, c.docID);
        EXPECT_EQ(archive->RenameCurrDocumentFile(c.newName, c.confirm), c.result);
        ASSERT_EQ(place.ui.dialogs().size(), dialogsBefore + (c.dialog.isEmpty() ? 0 : 1));
        if (!c.dialog.isEmpty()) {
            EXPECT_EQ(place.ui.dialogs().back().text, c.dialog);
        }
        EXPECT_TRUE(QFileInfo::exists(shared));
        EXPECT_TRUE(QFileInfo::exists(three));
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(fileNames("document"), (QStringList{shared, three, three, three, path(QStringLiteral("Ablage/Fehlt.pdf"))}));
        EXPECT_EQ(fileNames("docarch"), QStringList{shared});
        EXPECT_TRUE(moved.empty());
    }
    // Yes renames every row of the file, each with its entry.
    place.ui.answer(mrYes);
    show(dtsDocument, 4);
    EXPECT_TRUE(archive->RenameCurrDocumentFile(target, true));
    EXPECT_EQ(fileNames("document"), (QStringList{shared, target, target, target, path(QStringLiteral("Ablage/Fehlt.pdf"))}));
    for (int docID : {3, 4, 5})
        EXPECT_EQ(history(docID), QStringList{entry(jtRenamedFrom, three + QStringLiteral("\r\n") + target)});
}

// From the trash view the rows of "document" naming the file follow as well; only the shown
// rows get their entries.
TEST_F(Relink, RenameFromTheTrashViewRenamesTheDocumentRowsToo)
{
    const QString oldName = file(QStringLiteral("Ablage/Brief.pdf"));
    addDoc("document", 1, oldName);
    addDoc("doctrash", 2, oldName);
    show(dtsDocTrash, 2);
    const QString newName = path(QStringLiteral("Neu/Brief.pdf"));

    EXPECT_TRUE(archive->RenameCurrDocumentFile(newName, false));

    EXPECT_TRUE(QFileInfo::exists(newName));
    EXPECT_EQ(fileNames("document"), QStringList{newName});
    EXPECT_EQ(fileNames("doctrash"), QStringList{newName});
    EXPECT_EQ(history(2), QStringList{entry(jtRenamedFrom, oldName + QStringLiteral("\r\n") + newName)});
    EXPECT_TRUE(history(1).isEmpty());
}

// A move that fails while the file is still there offers Retry until the user cancels; then
// nothing has changed.
TEST_F(Relink, RenameOffersRetryWhileTheMoveFails)
{
    const QString oldName = file(QStringLiteral("Ablage/Brief.pdf"), "Brief");
    addDoc("document", 1, oldName);
    show(dtsDocument, 1);
    // The target's folder would have to be the document's file itself.
    const QString target = oldName + QStringLiteral("/x.pdf");
    place.ui.answer(mrRetry);
    place.ui.answer(mrCancel);

    EXPECT_FALSE(archive->RenameCurrDocumentFile(target, false));

    ASSERT_EQ(place.ui.dialogs().size(), 2u) << "one warning per attempt, nothing else";
    for (const TaskDialogRequest& dialog : place.ui.dialogs()) {
        EXPECT_EQ(dialog.text, QStringLiteral("\"Brief.pdf\" konnte nicht umbenannt/verschoben werden.\r\nSchließen Sie "
                                              "bitte die Datei, falls sie noch geöffnet ist. Klicken Sie anschließend "
                                              "auf Wiederholen."));
        EXPECT_EQ(dialog.type, TMsgDlgType::mtWarning);
        EXPECT_EQ(dialog.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp}));
        EXPECT_EQ(dialog.helpContext, 90021);
        EXPECT_EQ(dialog.defaultButton, TMsgDlgBtn::mbRetry);
    }
    EXPECT_EQ(content(oldName), "Brief");
    EXPECT_EQ(fileNames("document"), QStringList{oldName});
    EXPECT_TRUE(history(1).isEmpty());
    EXPECT_TRUE(moved.empty());
}

// A script of the move event that fails sends the file back before any row changes, and the
// way back is announced too. When the file cannot go back, the error names both names and goes
// to the error log.
TEST_F(Relink, RenameThatFailsInTheMoveEvent)
{
    const QString oldName = file(QStringLiteral("Ablage/Brief.pdf"), "Brief");
    addDoc("document", 1, oldName);
    show(dtsDocument, 1);
    const QString newName = path(QStringLiteral("Neu/Brief.pdf"));
    const QString notBack =
        QStringLiteral("Die Datei \"%1\" konnte nicht wieder nach \"%2\" verschoben werden.").arg(newName, oldName);
    bool blockWayBack = false;
    archive->OnExecuteCommand = [&](TCustomZeDatabase*, bool scripting, const QString& name, const QVariantList& params,
                                    bool&) {
        if (!scripting || name != QLatin1String("OnDocumentFileMoved"))
            return;
        moved.push_back({params[0].toString(), params[1].toString(), params[2].toInt(), params[3].toInt()});
        if (params[1].toString() != newName)
            return;
        if (blockWayBack) {
            // A file where the old folder was leaves no folder to move back into.
            const QString folder = QFileInfo(oldName).path();
            QDir(folder).removeRecursively();
            QFile blocker(folder);
            blocker.open(QIODevice::WriteOnly);
        }
        throw EZeError(QStringLiteral("Skriptfehler"));
    };

    place.ui.answer(mrOk);
    EXPECT_FALSE(archive->RenameCurrDocumentFile(newName, false));
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs().back().text, QStringLiteral("Skriptfehler"));
    EXPECT_EQ(content(oldName), "Brief");
    EXPECT_FALSE(QFileInfo::exists(newName));
    const std::vector<MovedEvent> thereAndBack{{oldName, newName, 1, 1}, {newName, oldName, 1, 1}};
    EXPECT_EQ(moved, thereAndBack);

    blockWayBack = true;
    moved.clear();
    place.ui.allowUnscripted();
    EXPECT_FALSE(archive->RenameCurrDocumentFile(newName, false));
    EXPECT_EQ(place.ui.dialogs().back().text, QStringLiteral("Skriptfehler\r\n") + notBack);
    EXPECT_TRUE(place.ui.errorLogLines().join(u'\n').contains(notBack));
    EXPECT_EQ(content(newName), "Brief");
    EXPECT_EQ(fileNames("document"), QStringList{oldName});
    EXPECT_TRUE(history(1).isEmpty());
    EXPECT_EQ(moved.size(), 1u);
}

// The rows of the renamed file are written in one transaction: when one cannot be written, the
// file goes back to its old name and no row or entry changes; the rename's own transaction ends
// in a shown error and false, a caller's transaction gets the error raised.
class RelinkOnEngine : public Relink, public ::testing::WithParamInterface<Engine> {
protected:
    RelinkOnEngine() : Relink(GetParam()) {}

    void refuseTrashUpdates()
    {
        TFDConnection& c = archive->Connection();
        switch (GetParam()) {
        case Engine::SQLite:
        case Engine::SQLiteEncrypted:
            c.ExecSQLRaw(QStringLiteral(
                "CREATE TRIGGER refuse BEFORE UPDATE ON doctrash BEGIN SELECT RAISE(ABORT, 'verweigert'); END"));
            break;
        case Engine::MariaDB:
            c.ExecSQLRaw(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON doctrash FOR EACH ROW "
                                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'verweigert'"));
            break;
        case Engine::Firebird:
            c.ExecSQLRaw(QStringLiteral("CREATE EXCEPTION verweigert 'verweigert'"));
            c.ExecSQLRaw(QStringLiteral("CREATE TRIGGER refuse FOR doctrash BEFORE UPDATE AS BEGIN EXCEPTION "
                                        "verweigert; END"));
            break;
        }
    }
};

TEST_P(RelinkOnEngine, RowsFollowTheFileOrTheFileGoesBack)
{
    const QString oldName = file(QStringLiteral("Ablage/Brief.pdf"));
    addDoc("document", 1, oldName);
    addDoc("doctrash", 2, oldName);
    const QString newName = path(QStringLiteral("Neu/Brief.pdf"));
    TFDConnection& connection = archive->Connection();

    // Committed by the rename itself.
    show(dtsDocument, 1);
    ASSERT_TRUE(archive->RenameCurrDocumentFile(newName, false));
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(fileNames("document"), QStringList{newName});
    EXPECT_EQ(fileNames("doctrash"), QStringList{newName});
    ASSERT_TRUE(archive->RenameCurrDocumentFile(oldName, false));
    const QStringList entriesBefore = history(1);

    refuseTrashUpdates();
    // The old folder goes as empty with the move; the file going back brings it back.
    place.config.DeleteOrphanedFolder = true;
    moved.clear();
    ignored.clear();
    place.ui.answer(mrOk);
    EXPECT_FALSE(archive->RenameCurrDocumentFile(newName, false));
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_TRUE(place.ui.dialogs().back().text.contains(QLatin1String("verweigert")));
    EXPECT_FALSE(connection.InTransaction());
    const std::vector<MovedEvent> thereAndBack{{oldName, newName, 1, 1}, {newName, oldName, 1, 1}};
    EXPECT_EQ(moved, thereAndBack);
    EXPECT_EQ(ignored, (QStringList{newName, oldName}));
    EXPECT_TRUE(QFileInfo::exists(oldName));
    EXPECT_FALSE(QFileInfo::exists(newName));
    EXPECT_EQ(fileNames("document"), QStringList{oldName});
    EXPECT_EQ(fileNames("doctrash"), QStringList{oldName});
    EXPECT_EQ(history(1), entriesBefore);

    connection.StartTransaction();
    EXPECT_THROW(archive->RenameCurrDocumentFile(newName, false), EZeError);
    EXPECT_TRUE(connection.InTransaction()) << "the caller's transaction is the caller's to end";
    connection.Rollback();
    EXPECT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(oldName));
    EXPECT_FALSE(QFileInfo::exists(newName));
    EXPECT_EQ(fileNames("document"), QStringList{oldName});
}

INSTANTIATE_TEST_SUITE_P(Engines, RelinkOnEngine, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// Linking: a note, the same name, a declined question, a clone and another extension are
// refused; another file is stored with its entries and marked for indexing again.
TEST_F(Relink, LinkToAnotherFile)
{
    const QString oldName = file(QStringLiteral("Ablage/Brief.pdf"));
    const QString newName = file(QStringLiteral("Andere/Rechnung.PDF"));
    const QString wrongExt = file(QStringLiteral("Andere/Rechnung.txt"));
    addDoc("document", 1, oldName);
    addDoc("document", 2, QStringLiteral("(internes Dokument)"), "Notiz");
    archive->Connection().ExecSQL(QStringLiteral("ALTER TABLE document ADD clonegrp VARCHAR(20)"));
    addDoc("document", 3, oldName);
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET clonegrp='7' WHERE docid=3"));

    struct Case {
        const char* label;
        int docID;
        QString newName;
        bool confirm;
        int answer;  // mrNone: no dialog
        QString dialog;
    };
    const Case refusals[] = {
        {"a note", 2, newName, true, mrNone, {}},
        {"the same name", 1, oldName, true, mrNone, {}},
        {"declined", 1, newName, true, mrNo,
         QStringLiteral("Das Dokument ist derzeit mit \"%1\" verknüpft.\rMöchten Sie es jetzt mit der Datei \"%2\" "
                        "verknüpfen?")
             .arg(oldName, newName)},
        {"a clone", 3, newName, false, mrOk,
         QStringLiteral("Diese Funktion ist für <a href=\"helpcontext:1040\">geklonte Dokumente</a> nicht zulässig.")},
        {"another extension", 1, wrongExt, false, mrOk,
         QStringLiteral("Quell- und Zieldatei müssen die gleiche Dateiendung haben.")},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.label);
        const auto dialogsBefore = place.ui.dialogs().size();
        if (c.answer != mrNone)
            place.ui.answer(c.answer);
        show(dtsDocument, c.docID);
        EXPECT_FALSE(archive->LinkCurrDocumentToNewFile(c.newName, c.confirm));
        ASSERT_EQ(place.ui.dialogs().size(), dialogsBefore + (c.answer == mrNone ? 0 : 1));
        if (c.answer != mrNone) {
            EXPECT_EQ(place.ui.dialogs().back().text, c.dialog);
        }
        EXPECT_EQ(fileNames("document").at(0), oldName);
        EXPECT_TRUE(history(c.docID).isEmpty());
    }
    EXPECT_EQ(place.ui.dialogs().at(0).title, QStringLiteral("Verknüpfung ändern?"));
    EXPECT_EQ(place.ui.dialogs().at(1).title, QStringLiteral("Dokument-Klon"));

    place.config.CreateProtocol = true;
    place.ui.allowUnscripted();
    place.ui.answer(mrYes);
    // The processing of the new file posts again after the link, with the file's own time.
    QList<QDateTime> postedFtiUpdates;
    archive->BeforePostDocument = [&](TDataSet& record) {
        postedFtiUpdates << record.FieldByName(QStringLiteral("ftiupdate")).AsDateTime();
    };
    show(dtsDocument, 1);
    EXPECT_TRUE(archive->LinkCurrDocumentToNewFile(newName, true));
    EXPECT_EQ(archive->QueryDoc().State(), dsBrowse) << "its own edit is posted";
    EXPECT_EQ(fileNames("document").at(0), newName);
    ASSERT_FALSE(postedFtiUpdates.isEmpty());
    EXPECT_EQ(postedFtiUpdates.first(), QDateTime(QDate(1899, 12, 29), QTime(0, 0)));
    const QStringList entries = history(1);
    EXPECT_TRUE(entries.contains(entry(jtFileModified, QStringLiteral("Das Dokument wurde mit einer neuen Datei verknüpft"))));
    EXPECT_TRUE(entries.contains(entry(jtLinkChangedFrom, oldName + QStringLiteral("\r\n") + newName)));
}

// Replacing: the old file saved as "_Copy" first, the source's bytes in the document's file, the
// entries (the source's digest with the replacement); the document's own file under another
// name is linked instead, without entries; a note is refused.
TEST_F(Relink, OverwriteDocumentFile)
{
    const QString docName = file(QStringLiteral("Ablage/Brief.pdf"), "alt");
    const QString source = file(QStringLiteral("Eingang/Scan.pdf"), "neu");
    addDoc("document", 1, docName);
    addDoc("document", 2, QStringLiteral("(internes Dokument)"), "Notiz");
    place.ui.allowUnscripted();

    show(dtsDocument, 2);
    EXPECT_FALSE(archive->OverwriteDocumentFile(source, false, true));

    // No to replacing the file replaces nothing and writes nothing.
    show(dtsDocument, 1);
    place.ui.answer(mrNo);
    EXPECT_FALSE(archive->OverwriteDocumentFile(source, true, false));
    EXPECT_EQ(place.ui.dialogs().back().type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(content(docName), "alt");
    EXPECT_TRUE(history(1).isEmpty());

    ASSERT_TRUE(archive->OverwriteDocumentFile(source, false, true));
    const QString backup = path(QStringLiteral("Ablage/Brief_Copy.pdf"));
    EXPECT_EQ(content(backup), "alt");
    EXPECT_EQ(content(docName), "neu");
    EXPECT_EQ(content(source), "neu");
    EXPECT_EQ(fileNames("document").at(0), docName);
    // Only the important entries: the protocol is off.
    EXPECT_EQ(history(1), (QStringList{entry(jtFileModified, QStringLiteral("Dokumentdatei ersetzt"), FileMD5Hex(source)),
                                       entry(jtFileBackup, backup)}));

    // The document's own file by its exact name is no other file; by a link to it, it is linked.
    EXPECT_FALSE(archive->OverwriteDocumentFile(docName, false, true));
    const QString alias = path(QStringLiteral("Verweis.pdf"));
    ASSERT_TRUE(QFile::link(docName, alias));
    EXPECT_TRUE(archive->OverwriteDocumentFile(alias, false, true));
    EXPECT_EQ(fileNames("document").at(0), alias);
    EXPECT_EQ(history(1).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Ablage/Brief_Copy1.pdf"))));
}

// A state that locks only editing the file refuses replacing it, not linking to another one.
TEST_F(Relink, StateLockingTheFileRefusesOnlyReplacing)
{
    place.config.LockedDocuments = {QStringLiteral("freigegeben=.acthiddendoceditfile.")};
    const QString docName = file(QStringLiteral("Ablage/Brief.pdf"), "alt");
    const QString source = file(QStringLiteral("Eingang/Scan.pdf"), "neu");
    addDoc("document", 1, docName);
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET state='Freigegeben' WHERE docid=1"));
    show(dtsDocument, 1);
    place.ui.allowUnscripted();

    EXPECT_FALSE(archive->OverwriteDocumentFile(source, false, false));
    EXPECT_EQ(content(docName), "alt");
    EXPECT_TRUE(archive->LinkCurrDocumentToNewFile(source, false));
    EXPECT_EQ(fileNames("document"), QStringList{source});
}

}  // namespace
}  // namespace zv
