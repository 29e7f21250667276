/*
 * Builds the archive, files and macro expander that disc tests work with. DiscPlace creates and
 * opens a new database, addDocument puts a file and its row there, and documents() reads the rows
 * back as copies. The remaining helpers write the index template and read what a run left in the
 * work folder and the history table.
 */
#include "tests/output/disc_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include "archive/archive_document.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/dataset.h"
#include "foundation/ixa_types.h"
#include "foundation/settings/configuration.h"
#include "output/disc/disc_install_points.h"

namespace zv::test {

namespace {

// The comma operator turns the call into an initialiser, so registration happens during static
// initialisation and no test has to ask for it.
const bool kDiscPointsRegistered = (RegisterDiscInstallPoints(), true);

}  // namespace

DiscPlace::DiscPlace()
{
    // A constructor cannot end a test with ASSERT, so each failure returns early and leaves
    // ready() false; callers must check it before using the archive.
    if (!place.ready())
        return;
    place.keepProgramFoldersInside();
    archive = place.archive();
    if (!archive->CreateNewDatabase(nullptr))
        return;
    archive->Open();
    m_ready = true;
}

DiscPlace::~DiscPlace()
{
    m_documents.reset();
}

QString DiscPlace::addDocument(int docID, const QString& project, const QString& fileName, const QByteArray& content,
                               const QString& name)
{
    const QString folder = place.dir.filePath(QStringLiteral("Dateien/%1").arg(docID));
    QDir().mkpath(folder);
    const QString path = folder + u'/' + fileName;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    archive->Connection().ExecSQL(
        QStringLiteral("INSERT INTO document (docid, applname, docno, name, project, filename) "
                       "VALUES (:parDocID, 'Rechnung', :parDocNo, :parName, :parProject, :parFileName)"),
        {docID, QStringLiteral("R-%1").arg(docID), name.isEmpty() ? fileName : name, project, path});
    return path;
}

TCachedDocuments& DiscPlace::documents()
{
    // Each call destroys the previous list, so a reference from an earlier call must no longer be
    // used.
    m_documents = std::make_unique<TCachedDocuments>();
    m_documents->FreeObjectsOnDestroy = true;
    archive->QueryDoc().Open(QStringLiteral("SELECT * FROM document ORDER BY docid"));
    for (; !archive->QueryDoc().Eof(); archive->QueryDoc().Next())
        m_documents->Add(archive->CurrDocument(), true, false);
    return *m_documents;
}

void DiscPlace::writeTemplate(const QByteArray& text) const
{
    QFile file(place.config.CommonFilesPath + QStringLiteral("sendcd.html"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QStringList DiscPlace::temporaryFiles() const
{
    return QDir(WorkFolder).entryList({QStringLiteral("~sendcdindex*")}, QDir::Files, QDir::Name);
}

QStringList DiscPlace::sentToProtocols()
{
    auto q = archive->CreateFDQuery();
    q->SetSQL(QStringLiteral("SELECT fkguid, protocol FROM history WHERE prtcltype=:parType"));
    q->ParamByName(QStringLiteral("parType")).SetValue(static_cast<int>(jtFileSendTo));
    q->Open();
    QStringList texts;
    // The first 32-bit field of the GUID holds the document's number: 0000000C gives "12:".
    // Sorting is by text, so "10:" comes before "2:".
    for (; !q->Eof(); q->Next())
        texts << QString::number(QUuid(q->Fields(0).AsString()).data1) + u':' + q->Fields(1).AsString();
    texts.sort();
    return texts;
}

CachedDocExpander::CachedDocExpander()
{
    m_previous = InstallMacroLineExpander([](const QString& line) {
        static const QRegularExpression token(QStringLiteral("\\{cacheddoc:([^}]*)\\}"), QRegularExpression::CaseInsensitiveOption);
        QString result = line;
        QRegularExpressionMatch match;
        // The search starts again from the beginning after each replacement, so a token inside a
        // field's value is expanded too.
        while ((match = token.match(result)).hasMatch()) {
            const TCachedDocument* doc = MacroCachedDocument();
            result.replace(match.capturedStart(), match.capturedLength(),
                           doc ? doc->FieldValue(match.captured(1)) : QStringLiteral("<none>"));
        }
        return result;
    });
}

CachedDocExpander::~CachedDocExpander()
{
    // Expanders that overlap must end in reverse order, or an outdated one is put back.
    InstallMacroLineExpander(m_previous);
}

}  // namespace zv::test
