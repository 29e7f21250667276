// Units: archive_db_templates (template choice, file creation, new documents, type change, the
// gates of the document commands, a document's files, the lookup by GUID)

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/date_text.h"
#include "tests/archive/archive_support.h"
#include "tests/database/dmodul_support.h"

namespace zv {
namespace {

// The expected message texts are compared whole, so their line breaks have to be exactly this
// pair.
const QString kCrLf = QStringLiteral("\r\n");

// An open SQLite archive with document 1 of type "Brief" (file "Akte/brief.docx", not made), an
// application database with the types below, a folder of the program's templates ("$T") and the
// desktop's templates folder ("$S", holding "Leer.txt" empty and "Folien.odp").
class ArchiveTemplates : public ::testing::Test {
protected:
    // The folders and the XDG file come first because the tables below store paths inside them.
    // The archive gets its document before the types are filled in, and the document is shown
    // last, once both databases are open.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        templates = place.dir.filePath(QStringLiteral("Vorlagen"));
        systemTemplates = place.dir.filePath(QStringLiteral("Systemvorlagen"));
        ASSERT_TRUE(QDir().mkpath(templates) && QDir().mkpath(systemTemplates));
        writeFile(templates + QStringLiteral("/Angebot.docx"), "Angebot");
        writeFile(templates + QStringLiteral("/Tabelle.ods"), "Tabelle");
        writeFile(systemTemplates + QStringLiteral("/Leer.txt"), "");
        writeFile(systemTemplates + QStringLiteral("/Folien.odp"), "Folien");
        // The XDG standard keeps the desktop's folder names in "user-dirs.dirs" below
        // XDG_CONFIG_HOME. Pointing the variable at a folder of the test makes "Systemvorlagen"
        // the templates folder, so results don't depend on what the machine's user has there.
        const QString xdg = place.dir.filePath(QStringLiteral("xdg"));
        writeFile(xdg + QStringLiteral("/user-dirs.dirs"),
                  "XDG_TEMPLATES_DIR=\"" + systemTemplates.toUtf8() + "\"\n");
        xdgConfig = std::make_unique<test::EnvScope>("XDG_CONFIG_HOME", xdg);

        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        // Only the path is stored. The tests need its extension "docx" and its text, and one that
        // needs the file itself makes it.
        docFile = place.dir.filePath(QStringLiteral("Akte/brief.docx"));
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO document (docid, applname, doctype, name, filename) "
                           "VALUES (1, 'Brief', 'D', 'Brief an Meier', :parFileName)"),
            {docFile});

        TApplDatabase& appl = place.applDB;
        appl.SetDBFileName(place.dir.filePath(QStringLiteral("Anwendung.aplsl")));
        ASSERT_TRUE(appl.CreateNewDatabase(false));
        appl.Open();
        // Each row serves a branch: "Brief" and "Entwurf" share an extension, "Text" has an empty
        // desktop template to fall back on, "Zeichnung" has none, and "Mail" and "Notiz" are of
        // other kinds. The spellings "filename", "FileName" and "DATA" differ on purpose, to show
        // that case doesn't matter.
        const struct {
            const char* name;
            const char* docType;
            const char* ext;
            const char* shellNewValue;
            QString shellNewData;
            const char* visibleCmds;
        } types[] = {
            {"Brief", "D", "docx", "NullFile", {}, "O"},
            {"Entwurf", "D", "docx", "", {}, ""},
            {"Tabelle", "D", "ods", "filename", templates + QStringLiteral("/Tabelle.ods"), "NOP"},
            {"Text", "D", "txt", "FileName", templates + QStringLiteral("/fehlt.txt"), ""},
            {"Zeichnung", "D", "dxf", "FileName", templates + QStringLiteral("/fehlt.dxf"), ""},
            {"Rohdaten", "D", "bin", "DATA", {}, ""},
            {"Sonstiges", "D", "xyz", "", {}, ""},
            {"Präsentation", "D", "odp", "", {}, ""},
            {"Vertrag", "D", "pdf", "NullFile", {}, ""},
            {"Mail", "M", "eml", "NullFile", {}, ""},
            {"Notiz", "O", "", "NullFile", {}, ""},
        };
        for (const auto& t : types)
            applExec("INSERT INTO appl (applname, doctype, fileext, shellnewvalue, shellnewdata, visiblecmds, "
                     "docpreview) VALUES (:parName, :parDocType, :parExt, :parValue, :parData, :parCmds, 'A')",
                     {QString::fromUtf8(t.name), QLatin1String(t.docType), QLatin1String(t.ext),
                      QLatin1String(t.shellNewValue), t.shellNewData, QLatin1String(t.visibleCmds)});
        // The second extension of "Vertrag", whose main one is "pdf". It is what lets a ".docx"
        // document change to that type without a question.
        applExec("INSERT INTO fileext (applname, fileext) VALUES ('Vertrag', 'docx')", {});
        // An entry's name is its file's base name, so "Brief" knows "Angebot" and "fehlt". The two
        // files called "fehlt" are never written, which gives entries that are found but lead to
        // no file.
        const std::pair<const char*, QString> entries[] = {
            {"Brief", templates + QStringLiteral("/Angebot.docx")},
            {"Brief", templates + QStringLiteral("/fehlt.docx")},
            {"Präsentation", templates + QStringLiteral("/fehlt.odp")},
        };
        for (const auto& [type, file] : entries)
            applExec("INSERT INTO template (applname, templatename, templatefile) VALUES (:parType, :parName, :parFile)",
                     {QString::fromUtf8(type), QFileInfo(file).completeBaseName(), file});
        // The types went in by direct SQL while the database was open. Reopening it makes it read
        // them before a test looks for one.
        appl.Close();
        appl.Open();

        // Records each file reported as new, in order. Tests that check the list clear it before
        // each case.
        archive->AfterFileCreate = [this](TCustomZeDatabase*, const QString& name) { createdFiles << name; };
        showDocument();
    }

    // Makes the parent folder too and replaces old content. It returns void because ASSERT_TRUE
    // needs that; a failure there leaves only this helper, and the calling test goes on.
    static void writeFile(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(name).path());
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // No value means there is no such file, while an empty array means an empty one. The template
    // tests rely on the difference, as "NullFile" makes a file of zero bytes.
    static std::optional<QByteArray> readFile(const QString& name)
    {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return f.readAll();
    }

    void applExec(const char* sql, const QVariantList& params)
    {
        place.applDB.Connection().ExecSQL(QString::fromUtf8(sql), params);
    }
    // Asks the database and not the open query, so a change still waiting in an edited row isn't
    // seen. The column name is put into the text because SQL parameters can only stand for values.
    QVariant stored(const char* column, int docID = 1)
    {
        return archive->Connection().ExecSQLScalar(
            QStringLiteral("SELECT %1 FROM document WHERE docid=:parDocID").arg(QLatin1String(column)), {docID});
    }
    void showDocument() { test::showDocumentRow(*archive, dtsDocument, 1); }
    // Showing the document again after the UPDATE is needed, as the archive's methods work on the
    // current row of its query and not on the table.
    void setDocument(const char* column, const QString& value)
    {
        archive->Connection().ExecSQL(
            QStringLiteral("UPDATE document SET %1=:parValue WHERE docid=1").arg(QLatin1String(column)), {value});
        showDocument();
    }
    // Matters before each call that depends on the type, because the application database's
    // current row is shared by the whole test and stays where the last case left it.
    void standOnType(const QString& type) { ASSERT_TRUE(place.applDB.LocateApplication(type)) << type.toStdString(); }

    // "$T" for the program's templates folder, "$S" for the desktop's, "$A" for the document
    // folder "Akte".
    QString placed(const QString& text) const
    {
        QString result = text;
        return result.replace(QLatin1String("$T"), templates)
            .replace(QLatin1String("$S"), systemTemplates)
            .replace(QLatin1String("$A"), place.dir.filePath(QStringLiteral("Akte")));
    }

    // The order counts: the archive is made from the place, so the place has to be declared first,
    // and being destroyed in reverse order the archive goes before it.
    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    std::unique_ptr<test::EnvScope> xdgConfig;
    QString templates;
    QString systemTemplates;
    QString docFile;
    QStringList createdFiles;
};

// The template of the document in the order of its sources, with the messages of missing ones.
TEST_F(ArchiveTemplates, TemplateChoice)
{
    const QString notFound = QStringLiteral("Die Dokumentvorlage \"%1\" wurde nicht gefunden.") + kCrLf +
                             QStringLiteral("Dokumenttyp: %2") + kCrLf +
                             QStringLiteral("Die Windows-Vorgabe wurde übernommen.");
    // Here the type comes before the file. Both texts can still be filled by the same call, as
    // arg() with two values goes by the placeholder's number and not by its position.
    const QString notCopied = QStringLiteral("%2: Die Vorlagedatei \"%1\" konnte nicht kopiert werden.");
    struct Message {
        QString text;  // %1 the file, %2 the type
        int helpContext;
    };
    struct Case {
        const char* label;
        const char* type;
        QString templateValue;  // the row's "template"
        QString expected;
        QString file;           // the file the messages name
        std::vector<Message> messages;
    };
    // A value in the row comes before the type's own setting. For "Präsentation" with "fehlt", the
    // entry leads to "$T/fehlt.odp", which isn't there, so the first message appears and the
    // desktop's "Folien.odp" is taken by extension. "Brief" has no ".docx" on the desktop, so a
    // second message follows and the result is empty. An unknown name gives an empty result as
    // well, without falling back to the type's "NullFile" and without a message.
    const Case cases[] = {
        {"existing file wins over the type's NullFile", "Brief", "$T/Tabelle.ods", "$T/Tabelle.ods", "", {}},
        {"template entry", "Brief", "Angebot", "$T/Angebot.docx", "", {}},
        {"template entry without file, no desktop template", "Brief", "fehlt", "", "$T/fehlt.docx",
         {{notFound, 0}, {notCopied, 1109}}},
        {"template entry without file, desktop template", "Präsentation", "fehlt", "$S/Folien.odp", "$T/fehlt.odp",
         {{notFound, 0}}},
        {"unknown template name", "Brief", "Rechnung", "", "", {}},
        {"type's NullFile", "Brief", "", "NullFile", "", {}},
        {"type's template file, kind without case", "Tabelle", "", "$T/Tabelle.ods", "", {}},
        {"type's missing file, empty desktop template", "Text", "", "NullFile", "", {}},
        {"type's missing file, no desktop template", "Zeichnung", "", "", "$T/fehlt.dxf", {{notCopied, 1109}}},
        {"type's data, kind without case", "Rohdaten", "", "Data", "", {}},
        {"type without template", "Sonstiges", "", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString type = QString::fromUtf8(c.type);
        setDocument("template", placed(c.templateValue));
        standOnType(type);
        // The list of dialogs grows over all cases, so each case counts from where the previous
        // one ended.
        const size_t before = place.ui.dialogs().size();
        // Answers have to be queued before the call, one for each message, because the dialogs
        // come up while it runs.
        for (size_t i = 0; i < c.messages.size(); ++i)
            place.ui.answer(mrOk);
        EXPECT_EQ(archive->GetTemplateFileName(), placed(c.expected));
        // Must stop the test on a wrong count, since the loop below indexes the list by the
        // expected number of messages.
        ASSERT_EQ(place.ui.dialogs().size() - before, c.messages.size());
        for (size_t i = 0; i < c.messages.size(); ++i) {
            const TaskDialogRequest& shown = place.ui.dialogs()[before + i];
            EXPECT_EQ(shown.text, c.messages[i].text.arg(placed(c.file), type));
            EXPECT_EQ(shown.helpContext, c.messages[i].helpContext);
        }
    }
}

// The document's file from the template indicator: made only for file and e-mail types, never
// over an existing file, and followed by the processing of a new file whenever it exists.
TEST_F(ArchiveTemplates, FileFromTheTemplate)
{
    struct Case {
        const char* label;
        const char* type;
        QString indicator;
        const char* existing;  // content of a document file made before; null: none
        bool result;
        const char* content;   // the document file's content afterwards; null: no file
        bool processed;
    };
    // An empty indicator is a success that makes nothing, while "Data" and a missing template file
    // are failures. An existing file counts as success and is processed as new although its
    // content stays "alt".
    const Case cases[] = {
        {"empty file", "Brief", "NullFile", nullptr, true, "", true},
        {"empty file, kind without case", "Mail", "nullfile", nullptr, true, "", true},
        {"copy of the template", "Brief", "$T/Angebot.docx", nullptr, true, "Angebot", true},
        {"existing document file left untouched", "Brief", "$T/Angebot.docx", "alt", true, "alt", true},
        {"no data bytes", "Rohdaten", "Data", nullptr, false, nullptr, false},
        {"template file missing", "Brief", "$T/fehlt.docx", nullptr, false, nullptr, false},
        {"no template", "Brief", "", nullptr, true, nullptr, false},
        {"not a file type", "Notiz", "NullFile", nullptr, false, nullptr, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A folder of its own for each case, "1" to "8", keeps a file made by one case from being
        // the existing file of the next. It is not made here, so that the last check can tell
        // whether the call did it.
        const QString folder = placed(QStringLiteral("$A/%1").arg(++n));
        const QString file = folder + QStringLiteral("/brief.docx");
        if (c.existing)
            writeFile(file, c.existing);
        setDocument("filename", file);
        standOnType(QString::fromUtf8(c.type));
        createdFiles.clear();
        EXPECT_EQ(archive->CopyTemplateFileForCurrDoc(placed(c.indicator)), c.result);
        EXPECT_EQ(readFile(file), c.content ? std::optional<QByteArray>(c.content) : std::nullopt);
        EXPECT_EQ(createdFiles, c.processed ? QStringList{file} : QStringList{});
        // The folder appears even when no file follows, as for "Data" or the missing template.
        // Only "Notiz" leaves none, which shows that the type is checked before anything is made
        // on disk.
        EXPECT_EQ(QFileInfo(folder).isDir(), QString::fromUtf8(c.type) != QStringLiteral("Notiz"));
    }
    EXPECT_TRUE(place.ui.dialogs().empty()) << "a failed copy shows nothing";
}

// A new document end to end: the generated name takes the template's extension, the file is a
// writable copy of a read-only template; with no template anywhere the row is stored without a
// file.
TEST_F(ArchiveTemplates, NewDocument)
{
    const QString documents = place.dir.filePath(QStringLiteral("Dokumente"));
    place.config.generalDocumentPath = documents + u'/';
    // Without placeholders in it, the generated name is fixed and only the extension depends on
    // the case.
    place.config.generalFileNameSyntax = QStringLiteral("Angebot Meier");
    const QString readOnlyTemplate = templates + QStringLiteral("/Vorlage.docx");
    writeFile(readOnlyTemplate, "Vorlage");
    // A plain file copy takes over the permissions of its source. With a read-only source, the
    // check for WriteOwner below passes only if the new document was made writable afterwards.
    ASSERT_TRUE(QFile::setPermissions(readOnlyTemplate, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QStringList ignored;
    archive->DirWatchAddIgnoredFile = [&](TCustomZeDatabase*, const QString& name) { ignored << name; };
    // The macro language's part: the receipt date's default value.
    archive->OnConvertCmdStr = [](TCustomZeDatabase*, const QString& src, QString& value) {
        value = src;
        value.replace(QLatin1String("{Doc:CreateDate}"), DateToText(QDate(2024, 3, 5)));
    };
    archive->UpdateIdentTable();

    struct Case {
        const char* label;
        QString shellNewData;  // of the type "Neu" (extension "doc", kind "FileName")
        QString fileName;
        const char* content;   // null: no file
        int messages;
    };
    // The type's extension is "doc", but the first template is a ".docx", and the new name follows
    // the template. In the second case neither the type's file nor a desktop template exists, so
    // the name ends in ".doc", one message is shown, and the row is still stored with that name.
    const Case cases[] = {
        {"template's extension", readOnlyTemplate, documents + QStringLiteral("/Angebot Meier.docx"), "Vorlage", 0},
        {"no template anywhere", templates + QStringLiteral("/fehlt.doc"),
         documents + QStringLiteral("/Angebot Meier.doc"), nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes the type of the previous case, so that just one "Neu" with the current template
        // path exists. The reopening below makes the change visible, and the type has to be
        // located again after it.
        applExec("DELETE FROM appl WHERE applname='Neu'", {});
        applExec("INSERT INTO appl (applname, doctype, fileext, shellnewvalue, shellnewdata) "
                 "VALUES ('Neu', 'D', 'doc', 'FileName', :parData)",
                 {c.shellNewData});
        place.applDB.Close();
        place.applDB.Open();
        standOnType(QStringLiteral("Neu"));
        ignored.clear();
        createdFiles.clear();
        const size_t before = place.ui.dialogs().size();
        for (int i = 0; i < c.messages; ++i)
            place.ui.answer(mrOk);

        archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document"), semOpen);
        TFDQueryDocument& query = archive->QueryDoc();
        // Only the type and the name are set by hand. CreateNewDocument has to supply the kind and
        // the file name and to post the row, which the browse state and the values read back from
        // the table prove.
        query.Append();
        query.FieldByName(QStringLiteral("applname")).SetAsString(QStringLiteral("Neu"));
        query.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Angebot"));
        archive->CreateNewDocument();

        EXPECT_EQ(query.State(), dsBrowse);
        const int docID = archive->NewDocID();
        EXPECT_EQ(archive->CurrDocID(), docID);
        EXPECT_EQ(stored("filename", docID).toString(), c.fileName);
        EXPECT_EQ(stored("doctype", docID).toString(), QStringLiteral("D"));
        // The name is given to the folder watch once in both cases, even in the one where no file
        // comes about. AfterFileCreate, in contrast, is called only for a file that exists.
        EXPECT_EQ(ignored, QStringList{c.fileName});
        EXPECT_EQ(readFile(c.fileName), c.content ? std::optional<QByteArray>(c.content) : std::nullopt);
        EXPECT_EQ(createdFiles, c.content ? QStringList{c.fileName} : QStringList{});
        if (c.content) {
            EXPECT_TRUE(QFileInfo(c.fileName).permissions() & QFileDevice::WriteOwner);
        }
        EXPECT_EQ(place.ui.dialogs().size() - before, size_t(c.messages));
    }
}

// The type change: allowed for the document's kind and registered extension, otherwise only
// after a Yes; posted only when the change started the edit.
TEST_F(ArchiveTemplates, TypeChange)
{
    struct Case {
        const char* label;
        const char* newType;
        bool confirm;
        int answer;        // mrNone: no question expected
        bool rowInEdit;
        bool result;
        const char* applName;  // of the row afterwards
        const char* docType;
    };
    // The document's file is a ".docx". "Vertrag" accepts it through its additional extension and
    // "Entwurf" through its main one; "entwurf" is stored in the registered spelling. "Tabelle"
    // knows only "ods", so it is refused silently without confirm and depends on the answer with
    // it. An unknown type is refused without a question even when confirm is set. A change to
    // "Notiz" also changes the kind to "O".
    const Case cases[] = {
        {"additional extension", "Vertrag", false, mrNone, false, true, "Vertrag", "D"},
        {"main extension, name without case", "entwurf", false, mrNone, false, true, "Entwurf", "D"},
        {"unregistered extension, no question", "Tabelle", false, mrNone, false, false, "Brief", "D"},
        {"unregistered extension, Yes", "Tabelle", true, mrYes, false, true, "Tabelle", "D"},
        {"unregistered extension, No", "Tabelle", true, mrNo, false, false, "Brief", "D"},
        {"other kind, Yes", "Notiz", true, mrYes, false, true, "Notiz", "O"},
        {"unknown type", "Unbekannt", true, mrNone, false, false, "Brief", "D"},
        {"row in edit is not posted", "Vertrag", false, mrNone, true, true, "Vertrag", "D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Earlier cases may have stored another type, so each one starts again from "Brief".
        archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET applname='Brief', doctype='D' WHERE docid=1"));
        showDocument();
        TFDQueryDocument& query = archive->QueryDoc();
        if (c.rowInEdit)
            query.Edit();
        const size_t before = place.ui.dialogs().size();
        if (c.answer != mrNone)
            place.ui.answer(c.answer);

        EXPECT_EQ(archive->CurrDocChangeAppl(QString::fromUtf8(c.newType), c.confirm), c.result);
        EXPECT_EQ(query.FieldByName(QStringLiteral("applname")).AsString(), QString::fromUtf8(c.applName));
        EXPECT_EQ(query.FieldByName(QStringLiteral("doctype")).AsString(), QLatin1String(c.docType));
        EXPECT_EQ(query.State(), c.rowInEdit ? dsEdit : dsBrowse);
        // With the row already in edit, the new type is only in the query and the table keeps
        // "Brief": posting is left to whoever began the edit.
        EXPECT_EQ(stored("applname").toString(),
                  c.rowInEdit ? QStringLiteral("Brief") : QString::fromUtf8(c.applName));
        // Has to be an ASSERT, because back() below must not be called on an empty list.
        ASSERT_EQ(place.ui.dialogs().size() - before, c.answer != mrNone ? 1u : 0u);
        if (c.answer != mrNone) {
            EXPECT_TRUE(place.ui.dialogs().back().text.startsWith(
                QStringLiteral("\".docx\"-Dateien sind für den Dokumenttyp \"%1\" nicht registriert.")
                    .arg(QString::fromUtf8(c.newType))));
        }
        if (c.rowInEdit)
            query.Cancel();
    }
}

// The gates of the document commands.
TEST_F(ArchiveTemplates, BrowseStateAndAppendGates)
{
    TFDQueryDocument& query = archive->QueryDoc();
    // With dsoNone the edit stays open, so the answer is no and the table keeps the old name. Post
    // stores "geändert" and Cancel drops it, and both leave the row in browse state, which is also
    // what appending asks for.
    const struct {
        TDatasetOperation operation;
        bool result;
        const char* storedName;
    } cases[] = {
        {dsoNone, false, "Brief an Meier"},
        {dsoPost, true, "geändert"},
        {dsoCancel, true, "Brief an Meier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.operation));
        archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET name='Brief an Meier' WHERE docid=1"));
        showDocument();
        query.Edit();
        query.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("geändert"));
        EXPECT_EQ(archive->QueryDocCheckBrowseState(c.operation), c.result);
        EXPECT_EQ(archive->CanAppendNewDocument(), c.result);
        EXPECT_EQ(stored("name").toString(), QString::fromUtf8(c.storedName));
        if (query.State() != dsBrowse)
            query.Cancel();
    }
    EXPECT_TRUE(archive->CanAppendNewDocument());
    // The browse state alone is not enough for appending: here the first gate passes and the
    // second refuses because of the table shown. With the query closed, both refuse.
    test::showDocumentRow(*archive, dtsDocArchive, 1);
    EXPECT_TRUE(archive->QueryDocCheckBrowseState(dsoNone));
    EXPECT_FALSE(archive->CanAppendNewDocument()) << "new documents go into \"document\" only";
    query.Close();
    EXPECT_FALSE(archive->QueryDocCheckBrowseState(dsoNone));
    EXPECT_FALSE(archive->CanAppendNewDocument());
}

// The commands of the document's type answer when the application database stands on it ("Brief"
// shows only Open); on another type only new, open and print may run, whatever that type allows.
TEST_F(ArchiveTemplates, CommandGate)
{
    // "Brief" has only "O" among its visible commands, so new and print fail on it. Preview passes
    // without being listed there, so it doesn't depend on that list, but it needs the document's
    // own type. The document stays "Brief" throughout; only the application database moves.
    const struct {
        TCommandName cmd;
        bool onDocumentType;
        bool onOtherType;
    } cases[] = {
        {cmdtUndefined, false, false}, {cmdtNew, false, true},     {cmdtOpen, true, true},
        {cmdtPrint, false, true},      {cmdtPreview, true, false}, {cmdtOther, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.cmd));
        standOnType(QStringLiteral("Brief"));
        EXPECT_EQ(archive->CurrDocCanExecute(c.cmd, QString()), c.onDocumentType);
        standOnType(QStringLiteral("Tabelle"));
        EXPECT_EQ(archive->CurrDocCanExecute(c.cmd, QString()), c.onOtherType);
    }
}

// The document's file and, with versions, theirs: sorted, each once, the old list replaced.
TEST_F(ArchiveTemplates, DocumentFileNames)
{
    const QString a = placed(QStringLiteral("$A/a_Vers1.docx"));
    const QString z = placed(QStringLiteral("$A/z_Vers2.docx"));
    // Four versions and the document name five files, of which three differ: one version repeats
    // the document's file and another repeats "z_Vers2". They are inserted out of order, so the
    // expected list shows both the sorting and the removal of duplicates.
    for (const auto& [vers, file] : {std::pair{1, z}, std::pair{2, a}, std::pair{3, docFile}, std::pair{4, z}})
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO docvers (docid, docvers, filename) VALUES (1, :parVers, :parFile)"), {vers, file});
    // The versions' query is already open for the first call too, so the single name returned
    // there is due to the flag and not to missing data.
    archive->QueryDocVers().Open(QStringLiteral("SELECT * FROM docvers WHERE docid=1"));
    QStringList list{QStringLiteral("alt")};
    archive->GetCurrDocFileNames(list, false);
    EXPECT_EQ(list, QStringList{docFile});
    archive->GetCurrDocFileNames(list, true);
    EXPECT_EQ(list, (QStringList{a, docFile, z}));
}

// The lookup by GUID replaces the search by that one row, on every engine; the GUID is a
// literal whatever it holds (a backslash before a quote on MariaDB included).
class GuidLookup : public ::testing::TestWithParam<test::Engine> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so it can be used in a
    // member's initializer. ready() is checked in the test body, where an ASSERT can end the test.
    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

TEST_P(GuidLookup, FindsTheRowOfTheGuid)
{
    ASSERT_TRUE(place.ready());
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    const QString guid = QStringLiteral("{0F8A3C2E-5B1D-4E7A-9C6F-2D4B8E1A7C30}");
    const QString lowerGuid = QStringLiteral("{5c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f}");
    const std::pair<int, QString> rows[] = {
        {1, guid}, {2, QStringLiteral("{X'Y}")}, {3, QStringLiteral("C:\\")}, {4, lowerGuid}};
    for (const auto& [docID, value] : rows)
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO document (docid, applname, docguid) VALUES (:parDocID, 'Brief', :parGuid)"),
            {docID, value});
    // The first four are found exactly as stored. The others would match each row or run a second
    // statement if their quotes ended the literal. Doubling quotes alone isn't enough on MariaDB:
    // in "\' OR 1=1 --" the backslash would take the first of the doubled quotes and the second
    // would close the literal. "C:\" tests the same with the closing quote.
    const struct {
        QString guid;
        int docID;  // 0: none found
    } cases[] = {
        {guid, 1},
        // Rows taken over from elsewhere keep their spelling and are found by it.
        {lowerGuid, 4},
        {QStringLiteral("{X'Y}"), 2},
        {QStringLiteral("C:\\"), 3},
        {QStringLiteral("' OR ''='"), 0},
        {QStringLiteral("\\' OR 1=1 --"), 0},
        {QStringLiteral("x'); DELETE FROM document; --"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guid.toStdString());
        EXPECT_EQ(archive->SelectDocByGuid(c.guid), c.docID > 0);
        // A failed lookup leaves an empty result and not the row found by the case before, so the
        // current ID is only compared when something was found.
        EXPECT_EQ(archive->DocRecordCount(), c.docID > 0 ? 1 : 0);
        if (c.docID > 0) {
            EXPECT_EQ(archive->CurrDocID(), c.docID);
        }
    }
    // All four rows must still be there after the value that contains a DELETE.
    EXPECT_EQ(archive->Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM document")).toInt(), 4);
}

// Runs the test once for each engine, with the engine's name in the test's name so that a failure
// shows where it happened. GoogleTest requires these names to be unique.
INSTANTIATE_TEST_SUITE_P(Engines, GuidLookup,
                         ::testing::Values(test::Engine::SQLite, test::Engine::MariaDB, test::Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
