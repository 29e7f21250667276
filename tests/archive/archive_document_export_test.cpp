// Units: archive_document_export (copies of the document's content outside the archive)

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/ze_error.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

constexpr int kPdf = 7;           // a file document whose file exists
constexpr int kMissing = 8;       // a file document whose file is missing
constexpr int kNote = 9;          // an internal note
constexpr int kWeb = 10;          // a web address
constexpr int kNoBaseName = 11;   // a file document whose file is named ".pdf"
constexpr int kMail = 12;         // an e-mail whose file is missing
constexpr int kWebFile = 13;      // a web address document kept as a shortcut file
constexpr int kUnknown = 14;      // a document of no known type without file
constexpr int kNotALink = 15;     // a web address document naming neither file nor address

const QByteArray kPdfBytes = "%PDF-1.4 Rechnung";
// The note's text; it is written in Windows-1252, "ü" as 0xFC and "ß" as 0xDF.
const QString kNoteText = QStringLiteral("{\\rtf1 Grüße}");
const QByteArray kNoteBytes = "{\\rtf1 Gr\xFC\xDF" "e}";

QByteArray contentOf(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An open SQLite archive with a document of every kind, their files in the place's folder, the
// program's work folder inside the place and an expander that fills tokens from the current row
// ("{Out}" stands for the test's target folder).
class DocumentExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        WorkFolder = place.dir.filePath(QStringLiteral("Arbeit")) + u'/';
        files = place.dir.filePath(QStringLiteral("Ablage"));
        writeFile(files + QStringLiteral("/rechnung.pdf"), kPdfBytes);
        writeFile(files + QStringLiteral("/.pdf"), kPdfBytes);
        writeFile(files + QStringLiteral("/seite.url"), "[InternetShortcut]\r\nURL=https://example.org/gespeichert\r\n");

        const QString insert = QStringLiteral(
            "INSERT INTO document (docid, applname, doctype, name, filename, rtftext) "
            "VALUES (:parDocID, 'Dokument', :parType, :parName, :parFileName, :parText)");
        TFDConnection& c = archive->Connection();
        c.ExecSQL(insert, {kPdf, "D", "Rechnung Meier", files + "/rechnung.pdf", QVariant()});
        c.ExecSQL(insert, {kMissing, "D", "Verloren", files + "/fehlt.pdf", QVariant()});
        c.ExecSQL(insert, {kNote, "O", "Notiz: a/b", QVariant(), kNoteText});
        c.ExecSQL(insert, {kWeb, "W", "Web Seite", "https://example.org/x", QVariant()});
        c.ExecSQL(insert, {kNoBaseName, "D", "Ohne Namen", files + "/.pdf", QVariant()});
        c.ExecSQL(insert, {kMail, "M", "Post", files + "/fehlt.eml", QVariant()});
        c.ExecSQL(insert, {kWebFile, "W", "Gespeichert", files + "/seite.url", QVariant()});
        c.ExecSQL(insert, {kUnknown, "X", "Unbekannt", QVariant(), QVariant()});
        c.ExecSQL(insert, {kNotALink, "W", "Kein Link", "kein Link", QVariant()});

        expander = [this](TCustomZeDatabase*, const QString& src, QString& value) {
            const TArchiveDocument& doc = archive->CurrDocument();
            value = src;
            value.replace(QLatin1String("{Out}"), out)
                .replace(QLatin1String("{Doc:DocID}"), QString::number(doc.DocID()))
                .replace(QLatin1String("{Doc:Name}"), doc.GetFieldValue(QStringLiteral("name")))
                .replace(QLatin1String("{Doc:Project}"), doc.GetFieldValue(QStringLiteral("project")));
        };
        archive->OnConvertCmdStr = expander;
    }

    void show(int docID, const QString& project = {})
    {
        archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET project=:parProject WHERE docid=:parDocID"),
                                      {project, docID});
        test::showDocumentRow(*archive, dtsDocument, docID);
    }

    TArchiveDocument& doc() { return archive->CurrDocument(); }

    test::ArchivePlace place{test::Engine::SQLite};
    test::RestoreInstallPoints points{"WorkFolder"};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    TGetValueExNotifyEvent expander;
    QString files;
    QString out;
};

// The name of the copy: from the syntax (kept inside the folder, the document's extension
// always appended), else the file's base name, the docid or the cleaned document name.
TEST_F(DocumentExport, CopyFileToNamesTheCopy)
{
    struct Case {
        const char* label;
        int docID;
        QString project;
        QString path;  // empty: the case's own target folder; "{Out}" in a syntax stands for it
        QString syntax;
        bool handler;
        QString expected;  // below the target folder
    };
    const Case cases[] = {
        {"docid from the syntax", kPdf, "", "", "{Doc:DocID}", true, "7.pdf"},
        {"own extension after the syntax's", kPdf, "", "", "Rechnung.txt", true, "Rechnung.txt.pdf"},
        {"no syntax: the file's base name", kPdf, "", "", "", true, "rechnung.pdf"},
        {"syntax without handler gives no name", kPdf, "", "", "{Doc:DocID}", false, "rechnung.pdf"},
        {"file without base name: the docid", kNoBaseName, "", "", "", true, "11.pdf"},
        {"note: cleaned name without slash and colon", kNote, "", "", "", true, "Notiz ab.rtf"},
        {"web address: cleaned name", kWeb, "", "", "", true, "Web Seite.url"},
        {"web address kept as a shortcut file", kWebFile, "", "", "", true, "seite.url"},
        {"value climbing up stays inside", kNote, "..\\..\\etc", "", "{Doc:Project}", true, "etc.rtf"},
        {"value from the root stays inside", kNote, "/etc/passwd", "", "{Doc:Project}", true, "etc/passwd.rtf"},
        {"value with a drive", kPdf, "C:\\Daten", "", "{Doc:Project}", true, "C/Daten.pdf"},
        {"value of only dots counts as no name", kNote, "..", "", "{Doc:Project}", true, "Notiz ab.rtf"},
        {"value of only levels counts as no name", kPdf, "/../", "", "{Doc:Project}/", true, "rechnung.pdf"},
        {"folder from its syntax", kNote, "", "{Out}/Kunden {Doc:DocID}", "{Doc:DocID}", true, "Kunden 9/9.rtf"},
        {"folder value climbing up stays inside", kNote, "../../etc", "{Out}/{Doc:Project}", "", true,
         "etc/Notiz ab.rtf"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        out = place.dir.filePath(QStringLiteral("Ziel%1").arg(++n));
        show(c.docID, c.project);
        if (!c.handler)
            archive->OnConvertCmdStr = nullptr;
        archive->OnConvertCmdStr = c.handler ? expander : nullptr;
        const QString written = doc().CopyFileTo(c.path.isEmpty() ? out : c.path, c.syntax);
        EXPECT_EQ(written, out + u'/' + c.expected);
        EXPECT_TRUE(QFileInfo(written).isFile());
    }
}

// What each kind of document leaves in the file, and a second copy into the same folder
// numbered rather than replacing the first.
TEST_F(DocumentExport, CopyFileToWritesEachKind)
{
    out = place.dir.filePath(QStringLiteral("Ziel"));
    struct Case {
        int docID;
        QString expectedName;
        QByteArray expectedContent;  // empty: only the address is checked
    };
    const Case cases[] = {
        {kPdf, "7.pdf", kPdfBytes},
        {kPdf, "71.pdf", kPdfBytes},
        {kNote, "9.rtf", kNoteBytes},
        {kNote, "91.rtf", kNoteBytes},
        {kWeb, "10.url", {}},
        {kWebFile, "13.url", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedName.toStdString());
        show(c.docID);
        const QString written = doc().CopyFileTo(out, QStringLiteral("{Doc:DocID}"));
        ASSERT_EQ(written, out + u'/' + c.expectedName);
        if (!c.expectedContent.isEmpty()) {
            EXPECT_EQ(contentOf(written), c.expectedContent);
        }
    }
    EXPECT_TRUE(contentOf(out + QStringLiteral("/10.url")).contains("URL=https://example.org/x"));
    EXPECT_TRUE(contentOf(out + QStringLiteral("/13.url")).contains("URL=https://example.org/gespeichert"));
    EXPECT_TRUE(place.ui.dialogs().empty());
}

// Nothing to copy: a file or mail document whose file is missing gives no name and no folder;
// an empty folder is refused before anything is written.
TEST_F(DocumentExport, CopyFileToWithoutContent)
{
    const QString folder = place.dir.filePath(QStringLiteral("Neu/Ordner"));
    for (const int docID : {kMissing, kMail}) {
        show(docID);
        EXPECT_EQ(doc().CopyFileTo(folder, QStringLiteral("{Doc:DocID}")), QString()) << docID;
        EXPECT_FALSE(QFileInfo::exists(place.dir.filePath(QStringLiteral("Neu")))) << docID;
    }
    show(kUnknown);
    EXPECT_EQ(doc().CopyFileTo(folder, QString()), QString());

    show(kNote);
    EXPECT_EQ(test::errorOf([&] { doc().CopyFileTo(QString(), QStringLiteral("{Doc:DocID}")); }),
              QStringLiteral("Verzeichnis \"\" konnte nicht erstellt werden."));
    const QString blocked = place.dir.filePath(QStringLiteral("datei.txt"));
    writeFile(blocked, "kein Ordner");
    EXPECT_EQ(test::errorOf([&] { doc().CopyFileTo(blocked + QStringLiteral("/unten"), QString()); }),
              QStringLiteral("Verzeichnis \"%1/unten/\" konnte nicht erstellt werden.").arg(blocked));
    // A folder that begins with a value could be anywhere: refused before anything is written.
    show(kNote, QStringLiteral("..\\..\\..\\tmp\\weg"));
    EXPECT_TRUE(test::errorOf([&] { doc().CopyFileTo(QStringLiteral("{Doc:Project}/x"), QString()); })
                    .startsWith(QStringLiteral("Der Pfad ")));
    EXPECT_TRUE(place.ui.dialogs().empty());
}

// SaveFileAs onto an existing file: the overwrite question decides; without confirmation the
// file is replaced without a question.
TEST_F(DocumentExport, SaveFileAsOverExistingFile)
{
    struct Case {
        int docID;
        bool confirm;
        std::optional<int> answer;
        bool expected;
        QByteArray content;
    };
    const Case cases[] = {
        {kPdf, true, mrNo, false, "alt"},
        {kPdf, true, mrYes, true, kPdfBytes},
        {kPdf, false, std::nullopt, true, kPdfBytes},
        {kNote, true, mrNo, false, "alt"},
        {kNote, true, mrYes, true, kNoteBytes},
        {kNote, false, std::nullopt, true, kNoteBytes},
    };
    const QString target = place.dir.filePath(QStringLiteral("vorhanden.dat"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.docID << " confirm " << c.confirm << " answer " << c.answer.value_or(0));
        writeFile(target, "alt");
        show(c.docID);
        const size_t dialogsBefore = place.ui.dialogs().size();
        if (c.answer)
            place.ui.answer(*c.answer);
        EXPECT_EQ(doc().SaveFileAs(target, c.confirm), c.expected);
        EXPECT_EQ(contentOf(target), c.content);
        ASSERT_EQ(place.ui.dialogs().size(), dialogsBefore + (c.answer ? 1 : 0));
        if (c.answer) {
            EXPECT_EQ(place.ui.dialogs().back().text,
                      QStringLiteral("Soll die Datei \"%1\" überschrieben werden?").arg(target));
        }
    }
}

// SaveFileAs with nothing to write, or a target that cannot be written, is false and leaves no
// file.
TEST_F(DocumentExport, SaveFileAsFailures)
{
    struct Case {
        const char* label;
        int docID;
        QString target;  // below the place's folder
    };
    const Case cases[] = {
        {"missing file", kMissing, "a.pdf"},
        {"missing mail", kMail, "a.eml"},
        {"unknown type", kUnknown, "a.dat"},
        {"web address document naming no address", kNotALink, "a.url"},
        {"note into a missing folder", kNote, "fehlt/a.rtf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        show(c.docID);
        const QString target = place.dir.filePath(c.target);
        EXPECT_FALSE(doc().SaveFileAs(target, true));
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    EXPECT_TRUE(place.ui.dialogs().empty());
}

// The stand-in file: the document's own file when it exists, else a note or web address written
// into the work folder under the given or the cleaned document name, kept inside that folder.
TEST_F(DocumentExport, DocumentAsExternalFile)
{
    const QString work = GetProgramTempDir();
    show(kPdf);
    EXPECT_EQ(doc().GetDocumentAsExternalFile(QString(), true), files + QStringLiteral("/rechnung.pdf"));
    show(kMissing);
    EXPECT_EQ(doc().GetDocumentAsExternalFile(QString(), true), files + QStringLiteral("/fehlt.pdf"));
    EXPECT_EQ(QDir(work).entryList(QDir::Files), QStringList());

    show(kNote);
    const QString first = doc().GetDocumentAsExternalFile(QString(), true);
    const QString second = doc().GetDocumentAsExternalFile(QString(), true);
    EXPECT_EQ(first, work + QStringLiteral("Notiz ab.rtf"));
    EXPECT_EQ(second, work + QStringLiteral("Notiz ab1.rtf"));
    EXPECT_EQ(contentOf(second), kNoteBytes);
    writeFile(first, "alt");
    EXPECT_EQ(doc().GetDocumentAsExternalFile(QString(), false), first);
    EXPECT_EQ(contentOf(first), kNoteBytes);
    EXPECT_EQ(doc().GetDocumentAsExternalFile(QStringLiteral("..\\..\\Zug"), false), work + QStringLiteral("Zug.rtf"));
    EXPECT_EQ(doc().GetDocumentAsExternalFile(QStringLiteral(".."), false), first);

    show(kWeb);
    const QString url = doc().GetDocumentAsExternalFile(QStringLiteral("Link"), true);
    EXPECT_EQ(url, work + QStringLiteral("Link.url"));
    EXPECT_TRUE(contentOf(url).contains("URL=https://example.org/x"));
    EXPECT_TRUE(place.ui.dialogs().empty());
}

}  // namespace
}  // namespace zv
