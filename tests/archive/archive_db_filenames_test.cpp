// Units: archive_db_filenames (default folders and file names, kept inside their folders)

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/ze_error.h"
#include "tests/archive/archive_support.h"
#include "tests/database/dmodul_support.h"

namespace zv {
namespace {

// Runs the archive's default folder, file name and version name methods over one table of cases
// and compares the returned path, the raised message and the dialog shown. The fixture builds a
// temporary place with a one-row SQLite archive, and its expander stands in for the macro language
// by reading that row. For each case the test writes the syntaxes into the shared configuration
// and the values into the row, reads the row again, selects the document type and then makes the
// call chosen by this enum. Configuration, row and recorded dialogs are shared by all cases, so
// each turn sets what it depends on and counts dialogs from its own start.
enum class Call { Folder, Name, FullName, Version };

// An open SQLite archive with one document row, two document types, the user's documents folder
// in the place's folder and an expander that fills the tokens from the current row.
class DefaultFileNames : public ::testing::Test {
protected:
    // The order matters: the folders and the XDG file come before the archive, and the table must
    // exist and be open before the row is inserted. The expander is attached last, when the
    // folders it reads are already set.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        myFiles = place.dir.filePath(QStringLiteral("Eigene"));
        documents = place.dir.filePath(QStringLiteral("Dokumente"));
        ASSERT_TRUE(QDir().mkpath(myFiles) && QDir().mkpath(documents));
        // On Linux the user's documents folder is looked up in "user-dirs.dirs" below
        // XDG_CONFIG_HOME. Pointing that variable at a folder of the test makes "$D" a known path
        // instead of the one belonging to whoever runs the test.
        const QString xdg = place.dir.filePath(QStringLiteral("xdg"));
        test::ModuleEnvironment::writeFile(xdg + QStringLiteral("/user-dirs.dirs"),
                                           "XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
        xdgConfig = std::make_unique<test::EnvScope>("XDG_CONFIG_HOME", xdg);

        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        // The docid 7 shows up again in the cases: a name of only dots leaves nothing usable, and
        // the expected file name is then "7". The later UPDATE and SELECT address the row by this
        // same number.
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO document (docid, applname, name) VALUES (7, 'Brief', 'Brief an Meier')"));

        place.openApplDB();
        // The two types differ in their extension: "Brief" supplies "docx" when a case gives none,
        // while "Notiz" has none, so the name "Notiz 1" stays without a suffix.
        place.addDocumentType(QStringLiteral("Brief"), QStringLiteral("docx"), "D");
        place.addDocumentType(QStringLiteral("Notiz"), QString(), "O");

        archive->OnConvertCmdStr = [this](TCustomZeDatabase*, const QString& src, QString& value) {
            expand(src, value);
        };
    }

    // The macro language's part in this test: tokens filled from the current row, "{Fehler}"
    // failing as a broken macro does.
    void expand(const QString& src, QString& value)
    {
        // Checked before a token is replaced, so value is still untouched when the exception
        // leaves. The cases expect this text either raised to the caller or shown in a dialog,
        // depending on the call.
        if (src.contains(QLatin1String("{Fehler}")))
            throw EZeError(QStringLiteral("Makro fehlerhaft"));
        const TArchiveDocument& doc = archive->CurrDocument();
        // completeBaseName cuts only at the last dot and suffix returns what follows it without
        // the dot: "$M/Akte/brief.pdf" gives "brief" and "pdf". With an empty file name both are
        // empty.
        const QFileInfo file(doc.FileName());
        const std::pair<const char*, QString> tokens[] = {
            {"{OS:MyFiles}", myFiles},
            {"{Self:DocDB,Name}", QStringLiteral("Archiv")},
            {"{Doc:Project}", doc.GetFieldValue(QStringLiteral("project"))},
            {"{Doc:Name}", doc.GetFieldValue(QStringLiteral("name"))},
            {"{Doc:FileName,FilePath}", doc.FilePath()},
            {"{Doc:FileName,Name}", file.completeBaseName()},
            {"{Doc:FileName,FileExt}", file.suffix()},
            {"{DocVers:DocVers}", QStringLiteral("3")},
        };
        value = src;
        // Row values go in raw, without cleaning: the project "Kunden\Meier" in the standard
        // syntax gives ".../Zevara/Archiv/Kunden\Meier/". Turning the "\" into a folder level and
        // keeping the path inside its base is thus left to the methods under test. A token not
        // listed stays in the text as it is.
        for (const auto& [token, text] : tokens)
            value.replace(QLatin1String(token), text);
    }

    // The text with "$M" for the place's own files folder and "$D" for the user's documents
    // folder.
    QString placed(const QString& text) const
    {
        // QString::replace changes the string it is called on, so the work is done on a copy. Text
        // without a mark comes back unchanged, which lets every expected value and message pass
        // through here, empty ones included.
        QString result = text;
        return result.replace(QLatin1String("$M"), myFiles).replace(QLatin1String("$D"), documents);
    }

    // Must stay declared before archive, whose initializer calls place.archive(). Members are
    // destroyed in reverse order, so the archive goes before the place it came from.
    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    std::unique_ptr<test::EnvScope> xdgConfig;
    QString myFiles;
    QString documents;
};

// Folders, names and version names from the syntaxes, with hostile values in the row. The
// cases that touch no folder come first: no folder below "$M" may exist after them.
TEST_F(DefaultFileNames, FromTheSyntaxes)
{
    // The project stands last, behind a fixed part. A project such as "..\..\etc" is therefore
    // expected to end as "$M/Zevara/Archiv/etc/", whereas the cases that put the project first
    // have no fixed part to hold it and are refused.
    const QString standard = QStringLiteral("{OS:MyFiles}/Zevara/{Self:DocDB,Name}/{Doc:Project}/");
    struct Case {
        const char* label;
        Call call;
        TDocTableSource table;
        QString pathSyntax;  // the folder syntax of the table, or the version syntax
        QString nameSyntax;
        // Decides whether dots survive in a name. With "." the name "Scan.2024" and the extension
        // "pdf" give "Scan.pdf", because ".2024" counts as the old extension; without it the dot
        // is dropped first and the result is "Scan2024.pdf".
        QString allowChars;
        QString project;
        QString name;
        QString fileName;
        QString docType;
        QString ext;
        QString expected;  // "$M", "$D" placed; empty when raised
        QString raised;
        // Text of the one dialog the case must show; empty means that no dialog may appear. It
        // goes with a filled expected value, since these cases report the bad folder and carry on
        // in "$D".
        QString shown;
    };
    const Case cases[] = {
        // ---- the name alone: no folder is made, a failing folder syntax is never expanded
        {"name with the type's extension", Call::Name, dtsDocument, "{Fehler}", "{Doc:Name}", "", "Kunden", "Brief an Meier",
         "", "Brief", "", "Brief an Meier.docx", "", ""},
        {"extension with its dot", Call::Name, dtsDocument, standard, "{Doc:Name}", ".", "", "Scan.2024", "", "Brief",
         ".pdf", "Scan.pdf", "", ""},
        {"extension without its dot", Call::Name, dtsDocument, standard, "{Doc:Name}", ".", "", "Scan.2024", "", "Brief",
         "pdf", "Scan.pdf", "", ""},
        {"dots removed unless allowed", Call::Name, dtsDocument, standard, "{Doc:Name}", "", "", "Scan.2024", "", "Brief",
         "pdf", "Scan2024.pdf", "", ""},
        {"empty syntax", Call::Name, dtsDocument, standard, "", "", "", "x", "", "Brief", "", "1.docx", "", ""},
        {"nothing but invalid characters", Call::Name, dtsDocument, standard, "*?<>|", "", "", "x", "", "Brief", "",
         "1.docx", "", ""},
        {"type without extension", Call::Name, dtsDocument, standard, "{Doc:Name}", "", "", "Notiz 1", "", "Notiz", "",
         "Notiz 1", "", ""},
        {"name of two dots allowed by the extra characters", Call::Name, dtsDocument, standard, "{Doc:Name}", ".", "",
         "..", "", "Notiz", "", "7", "", ""},
        {"name of one dot", Call::Name, dtsDocument, standard, "{Doc:Name}", ".", "", ".", "", "Notiz", "", "7", "", ""},
        {"extension that would climb out", Call::Name, dtsDocument, standard, "{Doc:Name}", "", "", "Scan", "", "Brief",
         "pdf/../../../tmp/x", "Scan.pdftmpx", "", ""},
        {"slashes in a name", Call::Name, dtsDocument, standard, "{Doc:Name}", ".", "", "..\\..\\etc/passwd", "", "Notiz",
         "", "etcpasswd", "", ""},
        // ---- folders
        {"standard folder, tree value", Call::Folder, dtsDocument, standard, "", "", "Kunden\\Meier", "", "", "Brief", "",
         "$M/Zevara/Archiv/Kunden/Meier/", "", ""},
        {"trash uses the document folder", Call::Folder, dtsDocTrash, standard, "", "", "Kunden", "", "", "Brief", "",
         "$M/Zevara/Archiv/Kunden/", "", ""},
        {"archive uses its own folder", Call::Folder, dtsDocArchive, "{OS:MyFiles}/Archiviert/{Doc:Project}/", "", "",
         "Kunden", "", "", "Brief", "", "$M/Archiviert/Kunden/", "", ""},
        {"project climbing up", Call::Folder, dtsDocument, standard, "", "", "..\\..\\etc", "", "", "Brief", "",
         "$M/Zevara/Archiv/etc/", "", ""},
        {"project climbing up, dots allowed", Call::Folder, dtsDocument, standard, "", ".", "..\\..\\..\\..\\etc", "", "",
         "Brief", "", "$M/Zevara/Archiv/etc/", "", ""},
        {"project from the root", Call::Folder, dtsDocument, standard, "", "", "\\etc", "", "", "Brief", "",
         "$M/Zevara/Archiv/etc/", "", ""},
        {"project first, climbing up", Call::Folder, dtsDocument, "{Doc:Project}/", "", "", "..\\..\\etc", "", "", "Brief",
         "", "", "Der Pfad \"/etc\" liegt außerhalb des Ordners \"$D\".", ""},
        {"project first, from the root", Call::Folder, dtsDocument, "{Doc:Project}\\", "", "", "\\etc", "", "", "Brief", "",
         "", "Der Pfad \"/etc\" liegt außerhalb des Ordners \"$D\".", ""},
        {"project first, inside the documents folder", Call::Folder, dtsDocument, "{Doc:Project}/Akten/", "", "",
         "$D/Kunden", "", "", "Brief", "", "$D/Kunden/Akten/", "", ""},
        {"base cut back to its level", Call::Folder, dtsDocument, "{OS:MyFiles}/Akte-{Doc:Project}/", "", "", "Kunden", "",
         "", "Brief", "", "$M/Akte-Kunden/", "", ""},
        {"failing expansion passes on", Call::Folder, dtsDocument, "{OS:MyFiles}/{Fehler}/", "", "", "", "", "", "Brief",
         "", "", "Makro fehlerhaft", ""},
        // ---- folder and name
        {"full name, folder made", Call::FullName, dtsDocument, standard, "{Doc:Name}", "", "Kunden\\Meier",
         "Brief an Meier", "", "Brief", "", "$M/Zevara/Archiv/Kunden/Meier/Brief an Meier.docx", "", ""},
        {"refused folder: documents folder", Call::FullName, dtsDocument, "{Doc:Project}/", "{Doc:Name}", "", "\\etc",
         "Brief", "", "Brief", "", "$D/Brief.docx", "", "Der Pfad \"/etc\" liegt außerhalb des Ordners \"$D\"."},
        {"failing folder: documents folder", Call::FullName, dtsDocument, "{Fehler}", "{Doc:Name}", "", "", "Brief", "",
         "Brief", "pdf", "$D/Brief.pdf", "", "Makro fehlerhaft"},
        {"folder that cannot be made", Call::FullName, dtsDocument, "{OS:MyFiles}/datei.txt/{Doc:Project}/", "{Doc:Name}",
         "", "Kunden", "Brief", "", "Brief", "", "",
         "Verzeichnis \"$M/datei.txt/Kunden/\" konnte nicht erstellt werden.", ""},
        // ---- versions
        {"version beside the document file", Call::Version, dtsDocument, "", "", "", "", "", "$M/Akte/brief.pdf", "Brief",
         "", "$M/Akte/brief_Vers3.pdf", "", ""},
        {"version beside a file whose folder the cleaning changes", Call::Version, dtsDocument, "", "", "", "", "",
         "$M/Akte [2024]/brief.pdf", "Brief", "", "$M/Akte 2024/brief_Vers3.pdf", "", ""},
        {"version made unique", Call::Version, dtsDocument, "", "", "", "", "", "$M/Akte/vorhanden.pdf", "Brief", "",
         "$M/Akte/vorhanden_Vers31.pdf", "", ""},
        {"version below the document folder, climbing up", Call::Version, dtsDocument,
         "{Doc:FileName,FilePath}{Doc:Project}/v{DocVers:DocVers}.pdf", "", "", "..\\..\\etc", "", "$M/Akte/brief.pdf",
         "Brief", "", "$M/Akte/etc/v3.pdf", "", ""},
        {"version from the root", Call::Version, dtsDocument, "{Doc:Project}/v{DocVers:DocVers}.pdf", "", "", "\\etc", "",
         "$M/Akte/brief.pdf", "Brief", "", "", "Der Pfad \"/etc/v3.pdf\" liegt außerhalb des Ordners \"$M/Akte\".", ""},
        {"version of a document without file", Call::Version, dtsDocument, "{Doc:Project}/v{DocVers:DocVers}.pdf", "", "",
         "Kunden", "", "", "Brief", "", "", "Der Pfad \"Kunden/v3.pdf\" liegt außerhalb des Ordners \"\".", ""},
        {"version in a fixed folder", Call::Version, dtsDocument, "{OS:MyFiles}/Versionen/{Doc:Project}/v.pdf", "", "",
         "Kunden", "", "$M/Akte/brief.pdf", "Brief", "", "$M/Versionen/Kunden/v.pdf", "", ""},
    };
    // This file takes the first choice for the version of "vorhanden.pdf", so the result must move
    // on to "vorhanden_Vers31.pdf", the taken name with a 1 added.
    test::ModuleEnvironment::writeFile(myFiles + QStringLiteral("/Akte/vorhanden_Vers3.pdf"), "PDF");
    // A plain file where the syntax wants a folder: nothing can be created below it, which forces
    // the error for "$M/datei.txt/Kunden/".
    test::ModuleEnvironment::writeFile(myFiles + QStringLiteral("/datei.txt"), "kein Ordner");
    // Kept before the loop overwrites the setting, so that version cases with an empty pathSyntax
    // run with the configuration's own default.
    const QString defaultVersSyntax = place.config.FileNameSyntaxVers;
    TFDQueryDocument& query = archive->QueryDoc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both folder settings first get a wrong value, then only the one belonging to the case's
        // table is replaced. A method reading the other setting would return a path below
        // "$M/Falsch/" and fail the comparison.
        place.config.generalDocumentPath = QStringLiteral("{OS:MyFiles}/Falsch/");
        place.config.generalArchFilePath = QStringLiteral("{OS:MyFiles}/Falsch/");
        (c.table == dtsDocArchive ? place.config.generalArchFilePath : place.config.generalDocumentPath) = c.pathSyntax;
        place.config.FileNameSyntaxVers = c.call == Call::Version && !c.pathSyntax.isEmpty() ? c.pathSyntax
                                                                                            : defaultVersSyntax;
        place.config.generalFileNameSyntax = c.nameSyntax;
        place.config.FileNameAllowCharEx = c.allowChars;
        // Bound parameters carry backslashes and slashes into the row unchanged. The name is not
        // passed through placed(), as no case uses a mark there.
        archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET project=:parProject, name=:parName, "
                                                     "filename=:parFileName WHERE docid=7"),
                                      {placed(c.project), c.name, placed(c.fileName)});
        // The open query still holds the previous case's values, so it is closed and read again
        // after the UPDATE. The trash and archive cases use this "document" row too; only the
        // table argument differs.
        query.Close();
        query.Open(QStringLiteral("SELECT * FROM document WHERE docid=7"));
        ASSERT_TRUE(place.applDB.LocateApplication(c.docType));
        if (!c.shown.isEmpty())
            place.ui.answer(mrOk);
        // Dialogs pile up over the whole test, so a case can only be judged by how many were added
        // since this point.
        const size_t dialogsBefore = place.ui.dialogs().size();

        // Stays empty when the call throws, which is why a case with a raised text has an empty
        // expected value and both comparisons can run for every case.
        QString result;
        QString raised;
        try {
            switch (c.call) {
            case Call::Folder:
                result = archive->GetDefaultFilePathForDocument(c.table);
                break;
            case Call::Name:
                result = archive->CreateDefaultFileNameForDocument(c.table, c.ext, false);
                break;
            case Call::FullName:
                result = archive->CreateDefaultFileNameForDocument(c.table, c.ext, true);
                break;
            case Call::Version:
                result = archive->CreateDefaultFileNameForDocVers();
                break;
            }
        } catch (const EZeError& e) {
            raised = e.message();
        }
        EXPECT_EQ(result, placed(c.expected));
        EXPECT_EQ(raised, placed(c.raised));
        if (c.shown.isEmpty()) {
            EXPECT_EQ(place.ui.dialogs().size(), dialogsBefore);
        } else {
            // ASSERT rather than EXPECT, because back() on an empty list would be undefined.
            ASSERT_EQ(place.ui.dialogs().size(), dialogsBefore + 1);
            EXPECT_EQ(place.ui.dialogs().back().text, placed(c.shown));
        }
        switch (c.call) {
        case Call::Name:
        case Call::Folder:
            EXPECT_FALSE(QFileInfo::exists(myFiles + QStringLiteral("/Zevara")));
            break;
        case Call::FullName:
        case Call::Version:
            // A raised error leaves no path to look at. Otherwise the folder part must exist as a
            // real directory, even though the file itself has not been written: "$M/Akte 2024/" is
            // checked for "$M/Akte 2024/brief_Vers3.pdf".
            if (!result.isEmpty()) {
                EXPECT_TRUE(QFileInfo(QFileInfo(result).path()).isDir());
            }
            break;
        }
    }
}

}  // namespace
}  // namespace zv
