/*
 * Sets up a temporary archive with an importer and stands in for the dialog, main window, macro
 * language, event scripts and info log around it. The constructor prepares folders and
 * configuration first, then creates and fills the database, then installs the hooks, and creates
 * the importer last. During an import these doubles append to plain lists, which tests read
 * afterwards together with the rows fetched by the query helpers. The hooks capture the fixture
 * itself, so they rely on it staying alive and in place.
 */
#include "tests/capture/import_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include "archive/archive_document.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attr.h"
#include "database/module_hooks.h"
#include "database/module_links.h"
#include "foundation/common_helpers.h"
#include "foundation/settings/configuration.h"

namespace zv::test {

QString md5Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

int RecordingImportDialog::ShowForImport(TImportDialogRequest& request)
{
    EXPECT_EQ(request.mode, demImport);
    EXPECT_NE(request.dataSet, nullptr);
    EXPECT_NE(request.importer, nullptr);
    // EXPECT only notes a failure and carries on, so a null data set still has to be handled here.
    const TField* name = request.dataSet ? request.dataSet->FindField(QStringLiteral("name")) : nullptr;
    // Recorded before whileOpen and chosenOperation touch the request, so the entry holds the
    // operation and name as offered.
    shown.push_back({ request.importSource, request.importSourceFile, request.fileOperation,
        name ? name->AsString() : QString() });
    if (whileOpen)
        whileOpen(request);
    // Applied after whileOpen, so this choice wins over a file operation set by the callback.
    if (chosenOperation)
        request.fileOperation = *chosenOperation;
    if (answers.empty())
        return 1;
    // With answers {2, 1} the first showing returns 2, the second 1, and later ones 1 from the
    // empty queue.
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

void RecordingImportMainWindow::SelectFocusedRecord(bool clearSelection)
{
    const bool inserting = archive && archive->QueryDoc().State() == dsInsert;
    calls << QStringLiteral("SelectFocusedRecord(%1)%2")
                 .arg(clearSelection ? 1 : 0)
                 .arg(inserting ? QStringLiteral(" einfügen") : QString());
}

void RecordingImportMainWindow::SetDocumentGridAttached(bool attached)
{
    calls << (attached ? QStringLiteral("Grid attached") : QStringLiteral("Grid detached"));
}

void RecordingImportMainWindow::SetGridLoadAllRecords(bool loadAll, bool columnFiltering)
{
    calls << QStringLiteral("SetGridLoadAllRecords(%1,%2)").arg(loadAll ? 1 : 0).arg(columnFiltering ? 1 : 0);
}

void RecordingImportMainWindow::PickListChanged(TFieldAttr* field)
{
    // A null field is logged as "PickListChanged()".
    calls << QStringLiteral("PickListChanged(%1)").arg(field ? field->FieldName : QString());
}

// The environment overrides need place.dir, which works because place is declared, and so
// constructed, before them.
ImportPlace::ImportPlace(Engine engine)
    : place(engine)
    , m_dataHome("XDG_DATA_HOME", place.dir.filePath(QStringLiteral("Daten")))
    , m_configHome("XDG_CONFIG_HOME", place.dir.filePath(QStringLiteral("Einstellungen")))
{
    // Leaves archive and importer null and ready() false. The query helpers dereference archive,
    // so check ready() before using them.
    if (!place.ready())
        return;
    QDir().mkpath(place.dir.filePath(QStringLiteral("Daten")));
    WorkFolder = place.dir.filePath(QStringLiteral("Arbeit")) + u'/';
    QDir().mkpath(WorkFolder);
    QDir().mkpath(documentFolder());
    place.config.generalDocumentPath = documentFolder();
    place.config.generalFileNameSyntax = QStringLiteral("{Doc:Name}");
    place.config.AllowEventScripting = true;

    archive = place.archive();
    if (!archive->CreateNewDatabase(nullptr))
        return;
    archive->Open();
    place.openApplDB();
    place.addDocumentType(QStringLiteral("PDF"), QStringLiteral("pdf"), "D");
    place.addDocumentType(QStringLiteral("Text"), QStringLiteral("txt"), "D");
    place.addDocumentType(QStringLiteral("Mail"), QStringLiteral("eml"), "M");
    place.addDocumentType(QStringLiteral("Link"), QString(), "W");
    place.addDocumentType(QStringLiteral("Notiz"), QString(), "O");
    // New documents are named by "{Doc:<column>}" of the record being posted.
    archive->OnConvertCmdStr = [this](TCustomZeDatabase*, const QString& src, QString& value) {
        static const QRegularExpression token(QStringLiteral("\\{Doc:(\\w+)\\}"));
        value = src;
        // Matches again from the start after each replacement because the text and its offsets
        // have changed. A field value that itself contains a token is therefore expanded too.
        for (QRegularExpressionMatch m = token.match(value); m.hasMatch(); m = token.match(value))
            value.replace(
                m.capturedStart(), m.capturedLength(), archive->CurrDocument().GetFieldValue(m.captured(1)));
    };
    archive->SearchDocuments(QString());

    InstallMacroLineExpander([this](const QString& line) {
        // Logged before anything below can throw, so a failing macro still appears in the list.
        // The existence check runs at expansion time and shows whether the source was still there
        // at that step.
        macros << line
                + (watchedSource.isEmpty()                 ? QString()
                        : QFileInfo::exists(watchedSource) ? QStringLiteral(" [Quelle da]")
                                                           : QStringLiteral(" [Quelle weg]"));
        if (line.contains(QLatin1String("{Fehler}")))
            throw EZeError(QStringLiteral("Makro fehlerhaft"));
        if (line.contains(QLatin1String("{Ziel belegen}"))) {
            // WriteOnly creates the file or truncates an existing one, so afterwards it holds just
            // "belegt".
            QFile target(archive->CurrDocument().FileName());
            if (target.open(QIODevice::WriteOnly))
                target.write("belegt");
        }
        QString text = line;
        // completeBaseName drops only the last suffix: "a.b.pdf" gives "a.b".
        text.replace(QLatin1String("{Source:Name}"), QFileInfo(MacroSource.FileName).completeBaseName());
        text.remove(QStringLiteral("{SearchField:*ProjectNavigator}"));
        return text;
    });
    InstallEventScriptCaller([this](const QString& name, const QVariantList& params) {
        QStringList args;
        for (const QVariant& param : params) {
            // Field lists arrive as pointers and are joined: a list of "a" and "b" followed by 5
            // is logged as "(a;b, 5)". A null list becomes "<keine>".
            if (param.canConvert<QStringList*>()) {
                const QStringList* values = param.value<QStringList*>();
                args << (values ? values->join(u';') : QStringLiteral("<keine>"));
            } else {
                args << param.toString();
            }
        }
        events << name + u'(' + args.join(QStringLiteral(", ")) + u')';
        TEventScriptResult result;
        result.FunctExists = true;
        // The event is already logged, so refused ones are listed too. The entry "X:7" refuses
        // X(7, 8) but not X(8, 7). For a field list, the part after the colon is its joined text.
        // Without parameters args.value(0) is an empty string, not an error.
        result.CancelAct
            = refusingEvents.contains(name) || refusingEvents.contains(name + u':' + args.value(0));
        return result;
    });
    InstallInfoLogLineHook([this](const QString& text) { infoLines << text; });
    InstallImportDocumentDialog(&dialog);
    mainWindow.archive = archive.get();
    InstallImportMainWindow(&mainWindow);
    importer = std::make_unique<TImporter>();
    importer->SetArchive(archive.get());
    // Set last, so ready() is true only once the archive, hooks and importer are in place.
    m_ready = true;
}

ImportPlace::~ImportPlace()
{
    // The importer was given a raw pointer to the archive, so it goes before the archive is
    // closed.
    importer.reset();
    SetImportProfiles(nullptr);
    // archive is null when the constructor stopped before creating it.
    if (archive)
        archive->Close();
}

QString ImportPlace::sourceFile(const QString& relative, const QByteArray& bytes)
{
    // relative may contain subfolders. Reusing a name overwrites the earlier content.
    const QString fileName = place.dir.filePath(QStringLiteral("Quelle/") + relative);
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(fileName);
    file.write(bytes);
    return fileName;
}

QString ImportPlace::documentFolder() const
{
    return place.dir.filePath(QStringLiteral("Ablage")) + u'/';
}

QString ImportPlace::workFolder() const
{
    return WorkFolder;
}

TImportProfile& ImportPlace::addProfile(const QString& name, const QString& relativeFolder)
{
    auto profile = std::make_unique<TImportProfile>(name);
    // The folder is taken below the place itself and is not created here. To cover files made by
    // sourceFile, relativeFolder has to start with "Quelle".
    profile->PathList() = { place.dir.filePath(relativeFolder) + u'/' };
    profile->DefaultFields().clear();
    profile->SetAutoCaptureRecs({});
    // Taken before the move empties the pointer. The object stays at the same address, now owned
    // by whatever Add passes it to.
    TImportProfile& added = *profile;
    ImportProfiles().Add(std::move(profile));
    return added;
}

int ImportPlace::importFile(const QString& fileName, TImpOptionMode showDlgMode,
    TImpOptionMode onlyNewFilesMode, const QStringList* fieldValues)
{
    importer->AddFile(fileName, ipsFilePaste, fieldValues);
    return importer->Execute(nullptr, showDlgMode, onlyNewFilesMode, {});
}

QList<int> ImportPlace::documents()
{
    return DocIDsIn(archive->Connection(), "document");
}

QString ImportPlace::stored(int docID, const QString& column)
{
    TFDQuery q(&archive->Connection());
    // column goes into the SQL text unquoted, so pass only a column name or SQL expression.
    q.Open(QStringLiteral("SELECT %1 FROM document WHERE docid=%2").arg(column).arg(docID));
    return q.IsEmpty() ? QStringLiteral("<kein Datensatz>") : q.Fields(0).AsString();
}

QDateTime ImportPlace::storedDate(int docID, const QString& column)
{
    TFDQuery q(&archive->Connection());
    q.Open(QStringLiteral("SELECT %1 FROM document WHERE docid=%2").arg(column).arg(docID));
    // A missing row gives an invalid QDateTime.
    return q.IsEmpty() ? QDateTime() : q.Fields(0).AsDateTime();
}

QStringList ImportPlace::history(int docID)
{
    TFDQuery q(&archive->Connection());
    q.Open(QStringLiteral("SELECT fkguid, prtcltype, protocol, hash FROM history"));
    QStringList entries;
    for (; !q.Eof(); q.Next()) {
        // Compared as QUuid values rather than text, so letter case and braces in the stored form
        // don't matter.
        if (QUuid(q.FieldByName(QStringLiteral("fkguid")).AsString()) != DocIDToGuid(docID))
            continue;
        entries << q.FieldByName(QStringLiteral("prtcltype")).AsString() + u'|'
                + q.FieldByName(QStringLiteral("protocol")).AsString() + u'|'
                + q.FieldByName(QStringLiteral("hash")).AsString();
    }
    // The query has no ORDER BY, so sorting makes the result stable. It is a text sort: "10|"
    // comes before "2|".
    entries.sort();
    return entries;
}

} // namespace zv::test
