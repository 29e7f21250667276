// Units: archive_db_data_import (the rows of a saved-dataset file imported as new documents).

#include <gtest/gtest.h>

#include <memory>

#include <QFile>

#include "archive/archive_db.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/saved_dataset.h"
#include "foundation/exceptions.h"
#include "foundation/date_text.h"
#include "foundation/ui_seams.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::Engine;

struct ImportRow {
    int docID;
    const char* name;
    const char* fileName;
};

// An open new archive on the engine and a folder for the import files.
class DataFileImport : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        // Texts of an import file are data: only the data expander may see them.
        archive->OnConvertCmdStr = [this](TCustomZeDatabase*, const QString& src, QString& value) {
            macroTexts << src;
            value = src;
            value.replace(QLatin1String("{Doc:CreateDate}"), DateToText(QDate(2024, 3, 5)));
        };
        archive->OnConvertDataStr = [this](TCustomZeDatabase*, const QString& src, QString& value) {
            if (src.contains(QStringLiteral("{Fehler}")))
                throw EZeError(QStringLiteral("Ausdruck nicht lesbar"));
            if (src.contains(QStringLiteral("{Abbruch}")))
                Abort();
            value = QString(src).replace(QStringLiteral("{Ablage}"), place.dir.path());
        };
    }

    // A saved-dataset file with the rows, written from a SQLite query as any dataset would be.
    QString importFile(const QString& name, const std::vector<ImportRow>& rows)
    {
        const QString path = place.dir.filePath(name + QStringLiteral(".adb"));
        TFDConnection c;
        c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        c.Params().SetValue(QStringLiteral("Database"), place.dir.filePath(name + QStringLiteral(".src")));
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE t (docid INTEGER, name VARCHAR(50), filename VARCHAR(254), "
                                 "notes TEXT, unknowncolumn VARCHAR(10))"));
        for (const ImportRow& row : rows)
            c.ExecSQL(QStringLiteral("INSERT INTO t VALUES (:id, :name, :file, 'Notiz', 'x')"),
                      {row.docID, QString::fromUtf8(row.name), QString::fromUtf8(row.fileName)});
        TFDQuery q(&c);
        q.Open(QStringLiteral("SELECT * FROM t"));
        SaveDataSetToFile(q, path);
        return path;
    }

    // name -> filename of the stored documents, ordered by docid; the docids of the file never
    // reach the archive.
    QStringList documents()
    {
        auto q = archive->CreateFDQuery();
        q->Open(QStringLiteral("SELECT docid, name, filename, notes FROM document ORDER BY docid"));
        QStringList rows;
        for (; !q->Eof(); q->Next()) {
            EXPECT_LT(q->FieldByName(QStringLiteral("docid")).AsInteger(), 500);
            rows << q->FieldByName(QStringLiteral("name")).AsString() + u'|' +
                        q->FieldByName(QStringLiteral("filename")).AsString() + u'|' +
                        q->FieldByName(QStringLiteral("notes")).AsString();
        }
        return rows;
    }

    // The import entries of the protocol, sorted (two written in one second have no order).
    QStringList protocol()
    {
        auto q = archive->CreateFDQuery();
        q->SetSQL(QStringLiteral("SELECT protocol FROM history WHERE prtcltype=:parType"));
        q->ParamByName(QStringLiteral("parType")).SetValue(static_cast<int>(jtInfo));
        q->Open();
        QStringList texts;
        for (; !q->Eof(); q->Next())
            texts << q->Fields(0).AsString();
        texts.sort();
        return texts;
    }

    QString importEntry(const QString& file, int count)
    {
        return QStringLiteral("Datenbankimport aus \"%1\", %2 Datensätze").arg(file).arg(count);
    }

    // No text of an import file reaches the macro expander.
    void TearDown() override
    {
        for (const QString& text : macroTexts)
            EXPECT_FALSE(text.contains(QStringLiteral("{Ablage}")) || text.contains(QStringLiteral("{Fehler}")) ||
                         text.contains(QStringLiteral("{Abbruch}")))
                << text.toStdString();
    }

    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    QStringList macroTexts;
};

// Every row becomes a new document under a new docid; the tokens of its texts (the file name and
// any other field) are expanded as data; the protocol counts the rows.
TEST_P(DataFileImport, ImportsEveryRowAsNewDocument)
{
    const QString file = importFile(QStringLiteral("zwei"), {{500, "Erster", "{Ablage}/a.pdf"}, {501, "Zweiter {Ablage}", "b.pdf"}});
    place.ui.answer(mrYes);
    archive->ImportDataFile(file);

    EXPECT_EQ(documents(), QStringList({QStringLiteral("Erster|%1/a.pdf|Notiz").arg(place.dir.path()),
                                        QStringLiteral("Zweiter %1|b.pdf|Notiz").arg(place.dir.path())}));
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    const TaskDialogRequest& question = place.ui.dialogs().front();
    EXPECT_EQ(question.title, QStringLiteral("Import"));
    EXPECT_EQ(question.text, QStringLiteral("Möchten Sie jetzt die 2 Datensätze aus \"%1\" importieren?").arg(file));
    EXPECT_EQ(question.helpContext, 5001);
    EXPECT_TRUE(question.buttons.contains(TMsgDlgBtn::mbHelp));
    ASSERT_EQ(place.ui.progressWindows().size(), 1u);
    const test::ProgressRecord& progress = *place.ui.progressWindows().front();
    EXPECT_EQ(progress.captions.value(0), QStringLiteral("Daten importieren..."));
    EXPECT_EQ(progress.maximum, 2);
    EXPECT_EQ(progress.bottomLabels.value(progress.bottomLabels.size() - 1), QStringLiteral("2 von 2"));
    EXPECT_EQ(protocol(), QStringList{importEntry(file, 2)});
    EXPECT_FALSE(archive->DBImportRunning());
}

// An empty file only informs; a "No" ends before anything is written.
TEST_P(DataFileImport, EmptyFileAndNoImportNothing)
{
    const QString empty = importFile(QStringLiteral("leer"), {});
    place.ui.answer(mrOk);
    archive->ImportDataFile(empty);
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs().back().text,
              QStringLiteral("Die Importdatei \"%1\" enthält keine Datensätze.").arg(empty));

    place.ui.answer(mrNo);
    archive->ImportDataFile(importFile(QStringLiteral("eins"), {{1, "Erster", ""}}));
    EXPECT_EQ(place.ui.dialogs().size(), 2u);
    EXPECT_TRUE(documents().isEmpty());
    EXPECT_TRUE(protocol().isEmpty());
    EXPECT_TRUE(place.ui.progressWindows().empty());
}

// Cancel stops after the current row, an error after the rows before it: those rows stay stored,
// the protocol counts them and the import mark ends.
TEST_P(DataFileImport, RowsBeforeCancelOrErrorStay)
{
    const QString three = importFile(QStringLiteral("drei"), {{1, "A", ""}, {2, "B", ""}, {3, "C", ""}});
    place.ui.answer(mrYes);
    place.ui.cancelProgressAtCheck(1);
    archive->ImportDataFile(three);
    EXPECT_EQ(documents(), QStringList{QStringLiteral("A||Notiz")});
    EXPECT_EQ(protocol(), QStringList{importEntry(three, 1)});

    const QString broken = importFile(QStringLiteral("kaputt"), {{1, "D", ""}, {2, "E", "{Fehler}"}, {3, "F", ""}});
    place.ui.cancelProgressAtCheck(0);
    place.ui.answer(mrYes);
    place.ui.answer(mrOk);
    archive->ImportDataFile(broken);
    EXPECT_EQ(documents(), QStringList({QStringLiteral("A||Notiz"), QStringLiteral("D||Notiz")}));
    EXPECT_EQ(protocol(), QStringList({importEntry(three, 1), importEntry(broken, 1)}));
    EXPECT_EQ(place.ui.dialogs().back().text, QStringLiteral("Fehler beim Import.\nAusdruck nicht lesbar"));
    EXPECT_NE(archive->QueryDoc().State(), dsInsert);
    EXPECT_FALSE(archive->DBImportRunning());
    EXPECT_FALSE(archive->QueryDoc().ControlsDisabled());

    // A silent abort ends the import the same way, without a message.
    const QString stopped = importFile(QStringLiteral("halt"), {{1, "G", "{Abbruch}"}});
    const size_t dialogs = place.ui.dialogs().size() + 1;
    place.ui.answer(mrYes);
    archive->ImportDataFile(stopped);
    EXPECT_EQ(place.ui.dialogs().size(), dialogs);
    EXPECT_EQ(documents().size(), 2);
    EXPECT_EQ(protocol().size(), 3);
    EXPECT_NE(archive->QueryDoc().State(), dsInsert);
    EXPECT_FALSE(archive->DBImportRunning());
    EXPECT_FALSE(archive->QueryDoc().ControlsDisabled());
}

INSTANTIATE_TEST_SUITE_P(Engines, DataFileImport,
                         ::testing::Values(Engine::SQLite, Engine::SQLiteEncrypted, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// A file that cannot be read or holds no dataset is reported and posts nothing.
TEST(DataFileImportErrors, UnreadableFilesAreReported)
{
    test::ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    place.ui.allowUnscripted();
    const QString text = place.dir.filePath(QStringLiteral("text.adb"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keine Datenbank");
    }
    const QString noTable = place.dir.filePath(QStringLiteral("leer.adb"));
    {
        TFDConnection c;
        c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        c.Params().SetValue(QStringLiteral("Database"), noTable);
        c.Open();
        c.ExecSQL(QStringLiteral("PRAGMA user_version=1"));
    }
    for (const QString& file : {text, noTable, place.dir.filePath(QStringLiteral("fehlt.adb"))}) {
        SCOPED_TRACE(file.toStdString());
        const size_t before = place.ui.dialogs().size();
        archive->ImportDataFile(file);
        ASSERT_EQ(place.ui.dialogs().size(), before + 1);
        EXPECT_TRUE(place.ui.dialogs().back().text.startsWith(QStringLiteral("Fehler beim Import.\n")));
        EXPECT_GT(place.ui.dialogs().back().text.size(), QStringLiteral("Fehler beim Import.\n").size());
    }
    EXPECT_EQ(archive->Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM document")).toInt(), 0);
}

}  // namespace
}  // namespace zv
