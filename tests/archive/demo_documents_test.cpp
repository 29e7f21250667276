// Units: demo_documents (sample documents and test documents on the archive)
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/demo_documents.h"
#include "database/dataaccess/data_source.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dmodul_demo.h"
#include "database/field_attrs.h"
#include "database/main_window_ops.h"
#include "foundation/date_text.h"
#include "foundation/platform/accounts.h"
#include "foundation/ze_error.h"
#include "tests/archive/archive_support.h"
#include "tests/database/dmodul_support.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// An open SQLite archive showing its documents, an application database with a type for PDF and
// text files, web addresses and notes, and the program folder of the built program, where the
// build placed the sample set.
class DemoDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        place.config.generalDocumentPath = documents + u'/';
        place.config.MakerWebAddress = QStringLiteral("https://www.example.org/");
        place.openApplDB();
        place.addDocumentType(QStringLiteral("PDF-Dokument"), QStringLiteral("pdf"), "D");
        place.addDocumentType(QStringLiteral("Textdatei"), QStringLiteral("txt"), "D");
        place.addDocumentType(QStringLiteral("Internetadresse"), QString(), "W");
        place.addDocumentType(QStringLiteral("Notiz"), QString(), "O");
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document"), semOpen);
        // The field defaults of a new archive read the creation date through the macro language.
        archive->OnConvertCmdStr = [](TCustomZeDatabase*, const QString& src, QString& value) {
            value = src;
            value.replace(QLatin1String("{Doc:CreateDate}"), DateToText(QDate::currentDate()));
        };
        m_identity = ProcessIdentity();
        setProgramFolder(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../../app")) + u'/');
    }
    void TearDown() override { SetProcessIdentity(m_identity); }

    void setProgramFolder(const QString& folder)
    {
        TProcessIdentity identity = m_identity;
        identity.ProgramPath = folder;
        SetProcessIdentity(identity);
    }
    // The column of every stored document as text, by docid.
    QStringList column(const char* name)
    {
        QStringList values;
        TFDQuery q;
        q.SetConnection(&archive->Connection());
        q.SetSQL(QStringLiteral("SELECT %1 FROM document ORDER BY docid").arg(QLatin1String(name)));
        q.Open();
        for (; !q.Eof(); q.Next())
            values << q.Fields(0).AsString();
        return values;
    }

    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    const QString documents = place.dir.filePath(QStringLiteral("Dokumente"));

private:
    TProcessIdentity m_identity;
};

TEST_F(DemoDocuments, SampleSetInsertedWithCopiedFiles)
{
    const QString examples = ProcessIdentity().ProgramPath + QStringLiteral("Examples/");
    EXPECT_EQ(GetDemoImportFileName(), examples + QStringLiteral("Import_DEU.xml"));
    test::RecordingMainWindow window;
    IMainWindowOps* previousWindow = InstallMainWindowOps(&window);
    InsertDemoDocuments(place.applDB, *archive);
    InstallMainWindowOps(previousWindow);
    EXPECT_EQ(window.calls.mid(0, 3), (QStringList{"ClearDocGridSelection", "SelectFocusedRecord(1)",
                                                    "SelectFocusedRecord(0)"}));

    const QStringList docNos = column("docno");
    EXPECT_EQ(docNos, (QStringList{"Bsp 1", "Bsp 2", "Bsp 3", "Bsp 4", "Bsp 5", "Bsp 6", "Bsp 7", "Bsp 19"}));
    const QStringList files = column("filename");
    const QStringList types = column("applname");
    const QStringList contacts = column("contactguid");
    const QStringList samples = {"Rechnung_2026-014.pdf", "Angebot_Bueroeinrichtung.pdf", "Lieferschein_4711.pdf",
                                 "Vertrag_Wartung.pdf", "Protokoll_Teamsitzung.txt", "", "", "Anfrage_Kunde.txt"};
    for (int i = 0; i < docNos.size(); ++i) {
        SCOPED_TRACE(docNos[i].toStdString());
        EXPECT_EQ(contacts[i], docNos[i] == QLatin1String("Bsp 19") ? QString() : QLatin1String(kDemoContactGuid));
        if (samples[i].isEmpty())
            continue;
        // The document's file is a copy inside the archive, not the sample itself.
        EXPECT_FALSE(files[i].startsWith(examples));
        EXPECT_EQ(test::bytesOf(files[i]), test::bytesOf(examples + samples[i]));
        EXPECT_EQ(types[i], samples[i].endsWith(QLatin1String(".pdf")) ? QStringLiteral("PDF-Dokument")
                                                                       : QStringLiteral("Textdatei"));
    }
    EXPECT_EQ(files[5], QStringLiteral("https://www.example.org/"));
    EXPECT_EQ(types[5], QStringLiteral("Internetadresse"));
    EXPECT_EQ(types[6], QStringLiteral("Notiz"));
    EXPECT_EQ(column("notes")[6],
              QStringLiteral("Frau Berger bittet um Rückruf wegen der Rechnung 2026-014.\r\nTelefon über die Zentrale."));
    EXPECT_EQ(archive->Connection()
                  .ExecSQLScalar(QStringLiteral("SELECT receiptdate FROM document WHERE docno='Bsp 1'"))
                  .toDateTime(),
              QFileInfo(examples + samples[0]).lastModified());

    // The file copies show windows of their own.
    const auto& windows = place.ui.progressWindows();
    const auto ours = std::find_if(windows.begin(), windows.end(), [](const auto& w) {
        return w->captions.value(0) == QStringLiteral("Beispiel-Dokumente... importieren");
    });
    ASSERT_NE(ours, windows.end());
    const test::ProgressRecord& progress = **ours;
    EXPECT_EQ(progress.topLabels.last(), QStringLiteral("8 von 8"));
    EXPECT_EQ(progress.maximum, 8);
    EXPECT_TRUE(progress.closed);
}

TEST_F(DemoDocuments, CancelStopsAfterTheCurrentRecord)
{
    place.ui.cancelProgressAtCheck(2);
    InsertDemoDocuments(place.applDB, *archive);
    EXPECT_EQ(column("docno"), (QStringList{"Bsp 1", "Bsp 2"}));
}

// A failing post is answered OK (go on) and then Cancel (end the run); the copy made for a
// document that was not stored is removed, so only the stored documents' files remain.
TEST_F(DemoDocuments, FailingPostAsksToGoOnOrEnd)
{
    QStringList refused;
    archive->BeforePostDocument = [&refused](TDataSet& ds) {
        const QString docNo = ds.FieldByName(QStringLiteral("docno")).AsString();
        if (docNo == QLatin1String("Bsp 2") || docNo == QLatin1String("Bsp 4")) {
            refused << ds.FieldByName(QStringLiteral("filename")).AsString();
            throw EZeError(QStringLiteral("abgelehnt"));
        }
    };
    place.ui.answer(mrOk);
    place.ui.answer(mrCancel);
    InsertDemoDocuments(place.applDB, *archive);
    EXPECT_EQ(column("docno"), (QStringList{"Bsp 1", "Bsp 3"}));
    ASSERT_EQ(refused.size(), 2);
    ASSERT_EQ(place.ui.dialogs().size(), 2u);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(place.ui.dialogs()[i].text, QStringLiteral("Fehler beim Import.\n") + refused[i]);
    EXPECT_EQ(test::filesBelow(documents).size(), 2);
}

// A definition of our own: a sample found nowhere and an unknown kind are skipped silently; a
// definition that is no recordset raises an error naming it and inserts nothing.
TEST_F(DemoDocuments, SkippedRecordsAndBadDefinition)
{
    const QString program = place.dir.filePath(QStringLiteral("programm")) + u'/';
    setProgramFolder(program);
    const QString definition = program + QStringLiteral("Examples/Import_DEU.xml");
    QDir().mkpath(program + QStringLiteral("Examples"));
    const QByteArray header =
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00805F9B34B0' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
        " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'><s:Schema id='RowsetSchema'>"
        "<s:ElementType name='row'>"
        "<s:AttributeType name='doctype'><s:datatype dt:type='string' dt:maxLength='1'/></s:AttributeType>"
        "<s:AttributeType name='filename'><s:datatype dt:type='string' dt:maxLength='255'/></s:AttributeType>"
        "<s:AttributeType name='docno'><s:datatype dt:type='string' dt:maxLength='20'/></s:AttributeType>"
        "<s:AttributeType name='receiptdate'><s:datatype dt:type='string' dt:maxLength='20'/></s:AttributeType>"
        "</s:ElementType></s:Schema><rs:data>";
    test::writeBytes(definition, header +
                                         "<z:row doctype='D' filename='fehlt.pdf' docno='A'/>"
                                         "<z:row doctype='X' filename='https://www.example.org/' docno='B'/>"
                                         "<z:row doctype='W' filename='https://www.example.org/' docno='C' "
                                         "receiptdate='kein Datum'/>"
                                         "</rs:data></xml>");
    InsertDemoDocuments(place.applDB, *archive);
    EXPECT_EQ(column("docno"), QStringList{"C"});
    EXPECT_TRUE(place.ui.dialogs().empty());
    // A column that does not fit is logged; the record is stored all the same.
    EXPECT_TRUE(place.ui.errorLogLines().contains(QStringLiteral("Fieldvalue from \"receiptdate\" could not be read.")))
        << place.ui.errorLogLines().join(u'\n').toStdString();

    test::writeBytes(definition, header + "<z:row doctype='W' filename='x' docno='D'/>");
    const QString message = test::errorOf([&] { InsertDemoDocuments(place.applDB, *archive); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Die Datei \"") + definition + u'"')) << message.toStdString();
    EXPECT_EQ(column("docno"), QStringList{"C"});

    QFile::remove(definition);
    place.ui.answer(mrOk);
    InsertDemoDocuments(place.applDB, *archive);
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text, QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(definition));
}

TEST_F(DemoDocuments, TestDocumentsCycleTypesAndProjects)
{
    TFieldAttr* project = archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("project"));
    ASSERT_NE(project, nullptr);
    project->PickItems.Add(QStringLiteral("Einkauf"));
    project->PickItems.Add(QStringLiteral("Verkauf"));
    project->PickItems.Add(QStringLiteral("Verwaltung"));
    place.addDocumentType(QStringLiteral("[alle]"), QString(), "D");
    place.config.CreateProtocol = true;
    TDataSource source;
    source.SetDataSet(&archive->QueryDoc());
    place.ui.answer(mrOk);
    InsertTestDocuments(place.applDB, *archive, source, 5);

    EXPECT_EQ(place.ui.dialogs().at(0).text, QStringLiteral("Erzeuge 5 Testdokumente"));
    EXPECT_EQ(column("docno"), (QStringList{"Test1", "Test2", "Test3", "Test4", "Test5"}));
    EXPECT_EQ(column("project"), (QStringList{"Einkauf", "Verkauf", "Verwaltung", "Einkauf", "Verkauf"}));
    // The types in table order, past the last to the first, never "[alle]".
    EXPECT_EQ(column("applname"), (QStringList{"PDF-Dokument", "Textdatei", "Internetadresse", "Notiz", "PDF-Dokument"}));
    for (const QString& name : column("name"))
        EXPECT_TRUE(name.startsWith(QStringLiteral("CreateTestDocs-"))) << name.toStdString();
    EXPECT_EQ(column("category"), QStringList(5, QStringLiteral("Testdaten (auto)")));
    for (const QString& docID : column("docid")) {
        archive->SelectProtocol(docID.toInt());
        TFDQuery& history = archive->QueryHistory();
        QStringList entries;
        for (history.First(); !history.Eof(); history.Next())
            if (history.FieldByName(QStringLiteral("prtcltype")).AsInteger() == int(jtCreated))
                entries << history.FieldByName(QStringLiteral("protocol")).AsString();
        EXPECT_TRUE(entries.contains(QStringLiteral("Dokument erstellt (Demo-Daten)"))) << entries.join(u'|').toStdString();
    }
    EXPECT_EQ(source.DataSet(), &archive->QueryDoc());
    EXPECT_EQ(place.ui.progressWindows().at(0)->request.topText, QStringLiteral("Test documents"));

    // Without projects nothing is made, and the grid's source is bound again.
    project->PickItems.Clear();
    place.ui.answer(mrOk);
    EXPECT_EQ(test::errorOf([&] { InsertTestDocuments(place.applDB, *archive, source, 2); }),
              QStringLiteral("\"Projekt\" ist leer"));
    EXPECT_EQ(column("docno").size(), 5);
    EXPECT_EQ(source.DataSet(), &archive->QueryDoc());

    // With projects but no document type other than "[alle]" nothing is made either.
    project->PickItems.Add(QStringLiteral("Einkauf"));
    place.applDB.Connection().ExecSQL(QStringLiteral("DELETE FROM appl WHERE applname<>'[alle]'"));
    place.applDB.Close();
    place.applDB.Open();
    place.ui.answer(mrOk);
    EXPECT_EQ(test::errorOf([&] { InsertTestDocuments(place.applDB, *archive, source, 2); }),
              QStringLiteral("\"Dokumenttyp\" ist leer"));
    EXPECT_EQ(column("docno").size(), 5);
}

// A document that fails during the run cancels its insert: the grid is bound again to a query
// that holds no half-filled record, and the documents made before it stay.
TEST_F(DemoDocuments, TestDocumentFailingMidRunLeavesNoPendingInsert)
{
    archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("project"))->PickItems.Add(QStringLiteral("Einkauf"));
    archive->BeforePostDocument = [](TDataSet& ds) {
        if (ds.FieldByName(QStringLiteral("docno")).AsString() == QLatin1String("Test2"))
            throw EZeError(QStringLiteral("abgelehnt"));
    };
    TDataSource source;
    source.SetDataSet(&archive->QueryDoc());
    place.ui.answer(mrOk);
    EXPECT_EQ(test::errorOf([&] { InsertTestDocuments(place.applDB, *archive, source, 3); }),
              QStringLiteral("abgelehnt"));
    EXPECT_EQ(archive->QueryDoc().State(), dsBrowse);
    EXPECT_EQ(source.DataSet(), &archive->QueryDoc());
    EXPECT_EQ(column("docno"), QStringList{"Test1"});
}

// A filtered document query makes the main window show all documents first.
TEST_F(DemoDocuments, TestDocumentsShowAllDocumentsOfAFilteredQuery)
{
    archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("project"))->PickItems.Add(QStringLiteral("Einkauf"));
    archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document WHERE docno='Test1'"), semOpen);
    ASSERT_TRUE(TCustomZeDatabase::QueryIsFiltered(archive->QueryDoc()));
    test::RecordingMainWindow window;
    IMainWindowOps* previousWindow = InstallMainWindowOps(&window);
    TDataSource source;
    place.ui.answer(mrOk);
    InsertTestDocuments(place.applDB, *archive, source, 1);
    InstallMainWindowOps(previousWindow);
    EXPECT_EQ(window.calls, QStringList{"SqlSelectAllDocs"});
    EXPECT_EQ(column("docno"), QStringList{"Test1"});
}

}  // namespace
}  // namespace zv
