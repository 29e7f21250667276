// Units: archive_db_bookkeeping (the bookkeeping fields and the synchronisation with a bookkeeping
// export)
#include <gtest/gtest.h>

#include <functional>

#include <QStringList>

#include "archive/archive_db.h"
#include "archive/systask_thread.h"
#include "database/dataaccess/data_types.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attrs.h"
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

} // namespace
} // namespace zv
