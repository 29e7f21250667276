/*
 * Checks that a text document bound to the rtftext field of the current row loads, edits and
 * stores notes without loss and without unasked writes. Both tests create an archive, insert row 5
 * by plain SQL, make it the current row of QueryDoc and only then attach a TNoteTextLink. From
 * there edits flow from the QTextDocument through the link into the query, and field changes flow
 * back into the document. The round trip runs once per database engine, the write rules on SQLite
 * alone.
 */
#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>

#include "archive/archive_db.h"
#include "forms/note_text_link.h"
#include "forms/rtf_reader.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::Engine;

// A new archive on the engine holding the note 5.
class NoteTextOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        place.keepProgramFoldersInside();
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        archive->Connection().ExecSQL(QStringLiteral(
            "INSERT INTO document (docid, applname, doctype, name, rtftext) VALUES (5, 'Notiz', 'O', 'fünf', 'alt')"));
        test::showDocumentRow(*archive, dtsDocument, 5);
    }

    QString stored()
    {
        return archive->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT rtftext FROM document WHERE docid=5"))
            .toString();
    }

    // Must stay declared before archive, whose initialiser calls it; members are destroyed in
    // reverse order, so the archive goes first.
    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

// A note with characters beyond Latin-1 and a note of one megabyte are stored as rich text and
// read back as they were written.
TEST_P(NoteTextOnEngine, NotesRoundTripThroughTheColumn)
{
    QString large;
    // The size counts UTF-16 units, so the loop stops with the first whole line that reaches
    // 1,048,576. The text therefore ends in a line break, which has to survive the round trip too.
    for (int i = 0; large.size() < 1024 * 1024; ++i)
        large += QStringLiteral("Zeile %1: Grüße aus Łódź, 1 € — Ελληνικά\n").arg(i);
    for (const QString& text : {QStringLiteral("Łódź, Ελληνικά, 日本語, 😀 und {Klammern} \\"), large}) {
        SCOPED_TRACE(text.size());
        QTextDocument document;
        TNoteTextLink link(&document);
        link.SetDataSet(&archive->QueryDoc());
        EXPECT_EQ(document.toPlainText(), QStringLiteral("alt"));
        QTextCursor cursor(&document);
        cursor.select(QTextCursor::Document);
        // Replaces the selected "alt". The change alone must put the query into edit state, as the
        // test never calls Edit here.
        cursor.insertText(text);
        EXPECT_EQ(archive->QueryDoc().State(), dsEdit);
        link.Post();
        EXPECT_EQ(archive->QueryDoc().State(), dsBrowse);

        const QString rtf = stored();
        EXPECT_TRUE(IsRtfText(rtf));
        // Closing and loading the row again makes the second document show what the database
        // returned, not what the query still held.
        archive->QueryDoc().Close();
        test::showDocumentRow(*archive, dtsDocument, 5);
        QTextDocument again;
        TNoteTextLink reader(&again);
        reader.SetDataSet(&archive->QueryDoc());
        EXPECT_EQ(again.toPlainText(), text);
        // Loading must not count as a change by the user.
        EXPECT_FALSE(again.isModified());

        // Back to the old value for the next text.
        archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET rtftext='alt' WHERE docid=5"));
        archive->QueryDoc().Close();
        test::showDocumentRow(*archive, dtsDocument, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, NoteTextOnEngine,
                         ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// Reading does not write: the record stays as it was until the document changes.
TEST(NoteTextLink, WritesOnlyWhatChanged)
{
    test::ArchivePlace place{Engine::SQLite};
    ASSERT_TRUE(place.ready());
    std::unique_ptr<TArchiveDB> archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    archive->Connection().ExecSQL(QStringLiteral(
        "INSERT INTO document (docid, applname, doctype, name, rtftext) VALUES (5, 'Notiz', 'O', 'fünf', "
        "'{\\rtf1 kaputt {\\b fett')"));
    test::showDocumentRow(*archive, dtsDocument, 5);
    TFDQueryDocument& query = archive->QueryDoc();

    QTextDocument document;
    TNoteTextLink link(&document);
    link.SetDataSet(&query);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("kaputt fett"));
    EXPECT_EQ(query.State(), dsBrowse);
    // With the document untouched, neither call may start an edit or store anything.
    link.UpdateRecord();
    link.Post();
    EXPECT_EQ(query.State(), dsBrowse);
    // Both groups are still unclosed, so the text was not written anew from the document.
    EXPECT_EQ(query.FieldByName(QStringLiteral("rtftext")).AsString(), QStringLiteral("{\\rtf1 kaputt {\\b fett"));

    // Another value of the record shows at once; a cancelled edit brings the stored text back.
    query.Edit();
    query.FieldByName(QStringLiteral("rtftext")).SetAsString(QStringLiteral("schlichter Text"));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("schlichter Text"));
    query.Cancel();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("kaputt fett"));
}

}  // namespace
}  // namespace zv
