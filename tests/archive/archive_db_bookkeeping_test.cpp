// Units: archive_db_bookkeeping (the bookkeeping fields and the synchronisation with a bookkeeping
// export)
#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>

#include <QStringList>

#include "archive/archive_db.h"
#include "archive/systask_thread.h"
#include "database/dataaccess/data_types.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attrs.h"
#include "database/query_document.h"
#include "foundation/ixa_types.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::Engine;

const QString kFieldsQuestion =
    QStringLiteral("Das Datenbankfeld \"receiptdate/amout/costcentre1/bcsyncdate/postingtxt\" wurde nicht gefunden. "
                   "Es wird jetzt neu erstellt.\r\nDas Archiv wird anschließend neu geöffnet.");

// A task worker that is busy or idle as the test says.
class BusyWorker : public TSysTaskThread {
public:
    explicit BusyWorker(const bool& busy) : m_busy(busy) {}
    void Wake() override {}
    void Terminate() override {}
    bool WaitFor(int) override { return true; }
    bool ExecutingTask() const override { return m_busy; }

private:
    const bool& m_busy;
};

// A new, open archive on the engine, with a task worker whose business the test sets.
class BookkeepingFields : public ::testing::TestWithParam<Engine> {
public:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        m_previousFactory =
            InstallSysTaskThreadFactory([this](TArchiveDB&) { return std::make_unique<BusyWorker>(workerBusy); });
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
    }
    void TearDown() override
    {
        archive->Close();
        InstallSysTaskThreadFactory(m_previousFactory);
    }
    TFDConnection& connection() { return archive->Connection(); }
    // The type of the column of "document"; ftUnknown when it has none.
    TFieldType columnType(const QString& column)
    {
        TFDQuery q(&connection());
        q.Open(QStringLiteral("SELECT * FROM document WHERE 1=0"));
        const TField* field = q.FindField(column);
        return field ? field->DataType() : ftUnknown;
    }
    int columnSize(const QString& column)
    {
        const auto defs = connection().GetFieldDefs(QStringLiteral("document"));
        for (const TFDFieldDef& def : defs)
            if (def.Name.compare(column, Qt::CaseInsensitive) == 0)
                return def.Size;
        return -1;
    }
    // "caption|editstyle|secvisible|seceditable|showinsearchmenu" of the field's definition as
    // the field table gives it when read again; empty without one.
    QString definition(const QString& fieldName)
    {
        TFieldAttrs reread(archive.get());
        const TFieldAttr* attr = reread.GetDBFieldByName(fieldName);
        if (!attr)
            return {};
        TFDQuery q(&connection());
        q.SetSQL(QStringLiteral("SELECT secvisible, seceditable, showinsearchmenu FROM docfld WHERE fieldname=:parName"));
        q.ParamByName(QStringLiteral("parName")).SetValue(fieldName);
        q.Open();
        return QStringList{reread.GetDBFieldCaption(fieldName), QString::number(int(attr->EditStyle)),
                           q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString()}
            .join(u'|');
    }
    void reopen()
    {
        archive->Close();
        archive->Open();
    }

    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    bool workerBusy = false;

private:
    TSysTaskThreadFactory m_previousFactory;
};

// A new archive lacks fields of the five: without leave to create nothing is asked; Cancel makes nothing;
// OK makes the missing ones with their definitions, and the reopened archive has all five.
TEST_P(BookkeepingFields, AskedAndMadeWithTheirDefinitions)
{
    EXPECT_FALSE(archive->BookkeepingFieldsExists(false));
    EXPECT_TRUE(place.ui.dialogs().empty());

    place.ui.answer(mrCancel);
    EXPECT_FALSE(archive->BookkeepingFieldsExists(true));
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs().at(0).text, kFieldsQuestion);
    EXPECT_EQ(place.ui.dialogs().at(0).type, TMsgDlgType::mtInformation);
    EXPECT_EQ(columnType(QStringLiteral("postingtxt")), ftUnknown);

    place.ui.answer(mrOk);
    EXPECT_TRUE(archive->BookkeepingFieldsExists(true));

    EXPECT_TRUE(IsMemoType(columnType(QStringLiteral("postingtxt"))));
    EXPECT_TRUE(IsDateTimeType(columnType(QStringLiteral("receiptdate"))));
    EXPECT_TRUE(IsFloatType(columnType(QStringLiteral("amount"))));
    EXPECT_TRUE(IsStringType(columnType(QStringLiteral("costcentre1"))));
    EXPECT_EQ(columnSize(QStringLiteral("costcentre1")), 20);
    EXPECT_TRUE(IsDateTimeType(columnType(QStringLiteral("bcsyncdate"))));

    const struct {
        const char* field;
        QString definition;
    } cases[] = {
        {"postingtxt", QStringLiteral("Buchungstext|%1||(Nobody)|F").arg(int(dbesMemo))},
        {"receiptdate", QStringLiteral("Belegdatum|%1|||F").arg(int(dbesDate))},
        {"amount", QStringLiteral("Betrag|%1|||F").arg(int(dbesEdit))},
        {"costcentre1", QStringLiteral("Kostenstelle 1|%1|||F").arg(int(dbesComboList))},
        {"bcsyncdate", QStringLiteral("Buchungs-Synchr.|%1||(Nobody)|F").arg(int(dbesDateTime))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(definition(QString::fromLatin1(c.field)), c.definition) << c.field;

    reopen();
    EXPECT_TRUE(archive->BookkeepingFieldsExists(false));
    EXPECT_TRUE(archive->BookkeepingFieldsExists(true));
    EXPECT_EQ(place.ui.dialogs().size(), 2u);
}

// Fields the archive has already are left as they are; only the missing ones are made.
TEST_P(BookkeepingFields, OnlyTheMissingOnesAreMade)
{
    ASSERT_TRUE(archive->AddDocumentField(QStringLiteral("amount"), QStringLiteral("Summe"), ftWideString, 30, dbesEdit,
                                          QString(), QString(), true));
    reopen();
    place.ui.answer(mrOk);
    EXPECT_TRUE(archive->BookkeepingFieldsExists(true));
    EXPECT_TRUE(IsStringType(columnType(QStringLiteral("amount"))));
    EXPECT_TRUE(definition(QStringLiteral("amount")).startsWith(QStringLiteral("Summe|")));
    EXPECT_TRUE(IsDateTimeType(columnType(QStringLiteral("bcsyncdate"))));
    reopen();
    EXPECT_TRUE(archive->BookkeepingFieldsExists(false));
}

// While the task worker is busy the archive cannot close: OK raises and nothing is made.
TEST_P(BookkeepingFields, BusyArchiveMakesNothing)
{
    workerBusy = true;
    place.ui.answer(mrOk);
    try {
        archive->BookkeepingFieldsExists(true);
        ADD_FAILURE() << "no exception";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund."));
    }
    workerBusy = false;
    EXPECT_EQ(columnType(QStringLiteral("postingtxt")), ftUnknown);
    EXPECT_EQ(columnType(QStringLiteral("amount")), ftUnknown);
}

INSTANTIATE_TEST_SUITE_P(Engines, BookkeepingFields, ::testing::Values(Engine::SQLite, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- the synchronisation

// An open archive on SQLite whose project pick list holds two posting years; an export folder
// apart from the common files folder.
class BookkeepingSync : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        TFieldAttr* project = archive->FieldAttrs()->ProjectField();
        ASSERT_NE(project, nullptr);
        project->PickItems.Clear();
        project->PickItems.Add(QStringLiteral("2023"));
        project->PickItems.Add(QStringLiteral("2024"));
        exportDir = place.dir.filePath(QStringLiteral("Export"));
        ASSERT_TRUE(QDir().mkpath(exportDir));
        exportFile = exportDir + QStringLiteral("/buchungen.txt");
        write(exportFile, "Belegfeld 1\tBuchungstext\r\n");
    }
    static void write(const QString& fileName, const QByteArray& bytes)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void synchronize(const QString& iniName = QStringLiteral("DATEV.ini"))
    {
        archive->SynchronizeWithBookkeeping(TArchiveDB::bksDatev, exportFile, iniName, QStringLiteral("DATEV"),
                                            QStringLiteral("docno"));
    }
    QString raised(const std::function<void()>& run)
    {
        try {
            run();
        } catch (const EZeError& e) {
            return e.message();
        }
        return {};
    }

    // Voucher numbers from the first of the named columns.
    static constexpr const char* kMappedIni = "[Options]\r\nFieldNames=Belegfeld 1,Buchungstext\r\n[Mapping]\r\n"
                                              "Belegfeld 1=docno\r\n";

    test::ArchivePlace place{Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    QString exportDir;
    QString exportFile;
};

// The archived view and a mapping INI found nowhere are refused before the year is asked.
TEST_F(BookkeepingSync, RefusedBeforeTheYearIsAsked)
{
    EXPECT_EQ(raised([this] { synchronize(); }), QStringLiteral("Die Datei \"DATEV.ini\" wurde nicht gefunden."));
    write(exportDir + QStringLiteral("/DATEV.ini"), "[Options]\r\n");
    archive->ChangeDocTableSource(dtsDocArchive, false);
    EXPECT_EQ(raised([this] { synchronize(); }),
              QStringLiteral("Synchronisierung ist nicht möglich, weil die Ansicht \"Archivierte Dokumente\" "
                             "geöffnet ist."));
    EXPECT_TRUE(place.ui.selectRequests().empty());
}

// The mapping INI is found as a path, beside the export or in the common files folder; each time
// the year is then picked from the project pick list, one item and no free text. A cancelled
// choice and a run leave the document query as it was.
TEST_F(BookkeepingSync, FindsTheMappingIniAndAsksTheYear)
{
    const QString common = place.config.CommonFilesPath + QStringLiteral("LxBuchhalter.ini");
    write(common, kMappedIni);
    const QString elsewhere = place.dir.filePath(QStringLiteral("eigene.ini"));
    write(elsewhere, kMappedIni);
    const QString sqlBefore = archive->QueryDoc().SQL();
    const bool activeBefore = archive->QueryDoc().Active();

    for (const QString& iniName : {QStringLiteral("LxBuchhalter.ini"), elsewhere}) {
        SCOPED_TRACE(iniName.toStdString());
        place.ui.answerSelect(SelectStringAnswer{false, {}, -1});
        EXPECT_EQ(raised([&] { synchronize(iniName); }), QString());
    }
    write(exportDir + QStringLiteral("/DATEV.ini"), kMappedIni);
    place.ui.answerSelect(SelectStringAnswer{true, QStringLiteral("2024"), -1});
    EXPECT_EQ(raised([this] { synchronize(); }), QString());

    ASSERT_EQ(place.ui.selectRequests().size(), 3u);
    for (const SelectStringRequest& request : place.ui.selectRequests()) {
        EXPECT_EQ(request.strings, (QStringList{"2023", "2024"}));
        EXPECT_EQ(request.title, QStringLiteral("Buchungsjahr wählen"));
        EXPECT_FALSE(request.allowFreeEdit);
        EXPECT_FALSE(request.multiSelect);
    }
    EXPECT_EQ(archive->QueryDoc().SQL(), sqlBefore);
    EXPECT_EQ(archive->QueryDoc().Active(), activeBefore);
}

// The export's first line is checked against CheckFieldsRow ("#9" a tab), the column names come
// from it or from FieldNames, and the voucher number's field must be mapped, by [Mapping] or by a
// column named after it with FieldNameFormatZE. Each refusal leaves the document query as it was.
TEST_F(BookkeepingSync, HeaderAndIdMappingAreChecked)
{
    const QString notValid = QStringLiteral("\"%1\" ist keine gültige DATEV-Datei.\r\nExportieren Sie die Datei bitte "
                                            "mit dem Zevara-Profil.")
                                 .arg(exportFile);
    const QString noId = QStringLiteral("Das Datenbankfeld \"docno\" wurde nicht gefunden.");
    const struct {
        const char* header;
        const char* ini;
        QString error;
    } cases[] = {
        {"Belegfeld 1\tBuchungstext", "FieldNamesIn1Row=1\r\nCheckFieldsRow=Belegfeld 1#9Buchungstext#9Betrag\r\n"
                                      "[Mapping]\r\nBelegfeld 1=docno", notValid},
        {"Belegfeld 1;Buchungstext", "FieldNamesIn1Row=1\r\nCheckFieldsRow=Belegfeld 1#9Buchungstext\r\n"
                                     "[Mapping]\r\nBelegfeld 1=docno", notValid},
        {"Belegfeld 1\tBuchungstext", "FieldNamesIn1Row=1\r\nCheckFieldsRow=Belegfeld 1#9Buchungstext\r\n"
                                      "[Mapping]\r\nBuchungstext=name", noId},
        {"Belegfeld 1\tBuchungstext", "FieldNamesIn1Row=1\r\nCheckFieldsRow=Belegfeld 1#9Buchungstext\r\n"
                                      "[Mapping]\r\nBelegfeld 1=docno", QString()},
        {"Belegfeld 1;Buchungstext", "FieldNamesIn1Row=1\r\nSeparator=;\r\n[Mapping]\r\nBelegfeld 1+Buchungstext=docno",
         QString()},
        {"docno\tname", "FieldNamesIn1Row=1\r\nFieldNameFormatZE=1\r\n[Mapping]\r\nname=docno", QString()},
        {"Belegfeld 1\tname", "FieldNamesIn1Row=1\r\nFieldNameFormatZE=1\r\n[Mapping]\r\nBelegfeld 1=docno", noId},
        {"1\tMiete", "FieldNames=Belegfeld 1,Buchungstext\r\n[Mapping]\r\nBelegfeld 1=docno", QString()},
    };
    const QString sqlBefore = archive->QueryDoc().SQL();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        write(exportFile, QByteArray(c.header) + "\r\n1\tMiete\r\n");
        write(exportDir + QStringLiteral("/DATEV.ini"), QByteArray("[Options]\r\n") + c.ini + "\r\n");
        place.ui.answerSelect(SelectStringAnswer{true, QStringLiteral("2024"), -1});
        EXPECT_EQ(raised([this] { synchronize(); }), c.error);
        EXPECT_EQ(archive->QueryDoc().SQL(), sqlBefore);
        EXPECT_TRUE(archive->QueryDoc().Active());
    }
}

} // namespace
} // namespace zv
